// The account answers and notices handed to the trade callbacks: trade
// errors, password change, bills (gathered over their frames), the futures
// market monitoring token, bank balance and transfers, verification and QR
// codes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "LinkCore.h"
#include "LoginPart.h"
#include "LoginRecords.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kCfmmcTokenSize = sizeof(korvane::TCfmmcTokenNtf);
// The bill (0x30A1): a head whose TextLength counts the text piece after it.
// A bill is gathered up to this many text bytes; a longer one is dropped.
constexpr std::size_t kMaxBillText = 16u << 20;
constexpr std::uint32_t kBillHeadSize = sizeof(korvane::TBillNtfHead);
constexpr std::uint32_t kBillLengthAt = offsetof(korvane::TBillNtfHead, TextLength);
constexpr std::uint32_t kBankBalanceSize = 338;
constexpr std::uint32_t kBankTransferSize = 386;
constexpr std::uint32_t kVerificationCodeSize = 55;
constexpr std::uint32_t kQRCodeSize = 243;

// The record a subscriber gets from an answer that is delivered even without
// a whole record: the frame's record when it is whole, else a zeroed record
// of the expected size with the account texts that are present and the
// error field set to -1, so it never reads as a success.
template <class Record>
Record DeliveredRecord(const TFrame& frame, std::size_t errorAt, bool* whole) {
  Record record{};
  *whole = frame.RecordCount() > 0 && frame.RecordSize() >= sizeof record && frame.bodySize >= sizeof record;
  if (*whole) {
    std::memcpy(&record, frame.body, sizeof record);
    return record;
  }
  std::memcpy(&record, frame.body, std::min<std::size_t>(frame.bodySize, 42));  // user and sign
  TerminateText(reinterpret_cast<char*>(&record), 21);
  TerminateText(reinterpret_cast<char*>(&record) + 21, 21);
  const std::int32_t failed = -1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + errorAt, &failed, sizeof failed);
  return record;
}

}  // namespace

void TLoginPart::OnTradeError(const TFrame& frame) {
  bool whole = false;
  const auto record =
      DeliveredRecord<korvane::TTradeErrorNtf>(frame, offsetof(korvane::TTradeErrorNtf, ErrorCode), &whole);
  if (!whole) core_.LogFormat("交易错误通知无完整记录 记录数:%u 数据长度:%u", frame.RecordCount(), frame.bodySize);
  const void* body = whole ? static_cast<const void*>(frame.body) : &record;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnError(body); });
}

void TLoginPart::OnChangePasswordRsp(const TFrame& frame) {
  bool whole = false;
  const auto record = DeliveredRecord<korvane::TChangePswRsp>(frame, offsetof(korvane::TChangePswRsp, Error), &whole);
  if (!whole) core_.LogFormat("修改密码应答无完整记录 记录数:%u 数据长度:%u", frame.RecordCount(), frame.bodySize);
  const void* body = whole ? static_cast<const void*>(frame.body) : &record;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnChangePassword(body); });
}

void TLoginPart::OnBill(const TFrame& frame) {
  std::uint32_t length = 0;
  if (frame.bodySize >= kBillHeadSize) std::memcpy(&length, frame.body + kBillLengthAt, 4);
  if (frame.bodySize < kBillHeadSize || length > frame.bodySize - kBillHeadSize) {
    core_.LogFormat("账单帧长度异常,丢弃 数据长度:%u 文本长度:%u", frame.bodySize, length);
    return;
  }
  const char* piece = reinterpret_cast<const char*>(frame.body + kBillHeadSize);
  std::vector<std::uint8_t> whole;
  {
    std::lock_guard<std::mutex> lock(billMutex_);
    if (frame.Sequence() != billSequence_) {
      billSequence_ = frame.Sequence();
      billText_.clear();
      billTooLong_ = false;
    }
    if (!billTooLong_ && billText_.size() + length > kMaxBillText) {
      core_.LogFormat("账单过长,丢弃 请求号:%u 已收:%zu", billSequence_, billText_.size());
      billTooLong_ = true;
      billText_.clear();
      billText_.shrink_to_fit();
    }
    if (billTooLong_) {
      // The rest of that bill is dropped; its last frame ends the drop.
      if (frame.IsLast()) billTooLong_ = false;
      return;
    }
    if (!frame.IsLast()) {
      billText_.append(piece, length);
      return;
    }
    if (!billText_.empty()) {
      billText_.append(piece, length);
      // The head of the last frame with the total length, then the whole
      // text (and a terminating zero for readers that take it as a string).
      const auto total = static_cast<std::uint32_t>(billText_.size());
      whole.assign(kBillHeadSize + total + 1, 0);
      std::memcpy(whole.data(), frame.body, kBillLengthAt);
      std::memcpy(whole.data() + kBillLengthAt, &total, 4);
      std::memcpy(whole.data() + kBillHeadSize, billText_.data(), total);
      billText_.clear();
    }
  }
  const void* bill = whole.empty() ? static_cast<const void*>(frame.body) : whole.data();
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnBills(bill); });
}

void TLoginPart::OnCfmmcToken(const TFrame& frame) {
  if (!RecordsFit(frame, kCfmmcTokenSize)) return;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    const void* record = frame.Record(i);
    core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                           [&](korvane::IClientTradeSpi* spi) { spi->OnTradeEvent(1, record); });
  }
}

void TLoginPart::OnBankBalance(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, kBankBalanceSize)) return;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnBankBalance(frame.body); });
}

void TLoginPart::OnBankTransfer(const TFrame& frame) {
  if (!RecordsFit(frame, kBankTransferSize)) return;
  const std::uint16_t count = frame.RecordCount();
  const std::uint32_t sequence = frame.Sequence();
  for (std::uint32_t i = 0; i < count; ++i) {
    const void* record = frame.Record(i);
    core_.Notify<korvane::IClientTradeSpi>(
        korvane::kSpiClientTrade, [&](korvane::IClientTradeSpi* spi) { spi->OnBankTransfer(record, count, sequence); });
  }
}

void TLoginPart::OnVerificationCode(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, kVerificationCodeSize)) return;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnVerificationCode(frame.body); });
}

void TLoginPart::OnQRCode(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, kQRCodeSize)) return;
  core_.Notify<korvane::IClientTradeSpi>(korvane::kSpiClientTrade,
                                         [&](korvane::IClientTradeSpi* spi) { spi->OnQRCode(frame.body); });
}

}  // namespace clientlink
