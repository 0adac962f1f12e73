// The answers of the strategy-order family that ClientLink delivers: the
// order-with-check answers, the function rights and the spread-order detail.
// Every length and count is checked against the frame before it is used.
#include <cstring>

#include <korvane/DataContainer.h>

#include "LinkCore.h"
#include "StrategyPart.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kAnswerTextSize = 201;

}  // namespace

void TStrategyPart::OnOrderWithCheck(const TFrame& frame, std::uint32_t requestSize, bool check) {
  const std::uint32_t size = requestSize + 4 + kAnswerTextSize;
  if (frame.bodySize < size) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  std::uint32_t value;
  std::memcpy(&value, frame.body + requestSize, sizeof value);
  // The server writes at most 200 bytes and a NUL; a text without one still
  // reaches the subscriber terminated.
  char text[kAnswerTextSize + 1];
  std::memcpy(text, frame.body + requestSize + 4, kAnswerTextSize);
  text[kAnswerTextSize] = '\0';
  const std::uint32_t sequence = frame.Sequence();
  core_.Notify<korvane::ICommonUISpi>(korvane::kSpiCommonUI, [&](korvane::ICommonUISpi* spi) {
    if (check) spi->OnOrderCheck(frame.body, sequence, value, text);
    else spi->OnOrderInsertEx(frame.body, sequence, value, text);
  });
}

void TStrategyPart::OnFunctionRights(const TFrame& frame) {
  std::uint32_t rights;
  if (frame.bodySize < sizeof rights) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  std::memcpy(&rights, frame.body, sizeof rights);
  // Stored first: a subscriber that asks for the rights inside its callback
  // already reads the new word.
  rights_.store(rights);
  core_.Notify<korvane::ICommonSpi>(korvane::kSpiCommon,
                                    [&](korvane::ICommonSpi* spi) { spi->OnFunctionRights(rights); });
}

void TStrategyPart::OnSpreadOrder(const TFrame& frame) {
  const bool none = frame.RecordCount() == 0;
  if (!none && (frame.RecordCount() != 1 || frame.RecordSize() != kSpreadOrderSize ||
                frame.bodySize < kSpreadOrderSize)) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x6261 记录数:%u 记录大小:%u 数据长度:%u", frame.RecordCount(),
                    frame.RecordSize(), frame.bodySize);
    return;
  }
  std::lock_guard<std::mutex> lock(detailMutex_);
  legs_.clear();
  if (none) detailRecord_.fill(0);
  else std::memcpy(detailRecord_.data(), frame.body, kSpreadOrderSize);
}

void TStrategyPart::OnSpreadOrderLegs(const TFrame& frame) {
  if (!frame.HasRecordSize(kSpreadLegSize)) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x6262 记录大小:%u", frame.RecordSize());
    return;
  }
  korvane::TDataContainer legs;
  const char* record = nullptr;
  {
    std::lock_guard<std::mutex> lock(detailMutex_);
    if (legs_.size() + frame.RecordCount() > kMaxSpreadLegs)
      core_.LogFormat("价差单腿数超限,丢弃 已有:%zu 本帧:%u", legs_.size(), frame.RecordCount());
    for (std::uint32_t i = 0; i < frame.RecordCount() && legs_.size() < kMaxSpreadLegs; ++i) {
      auto leg = std::make_unique<TLeg>();
      std::memcpy(leg->data(), frame.Record(i), kSpreadLegSize);
      legs_.push_back(std::move(leg));
    }
    if (!frame.IsLast()) return;
    legs.Reserve(static_cast<std::uint32_t>(legs_.size()));
    for (const auto& leg : legs_) legs.Add(leg->data());
    record = reinterpret_cast<const char*>(detailRecord_.data());
  }
  const std::uint32_t sequence = frame.Sequence();
  core_.Notify<korvane::ICommonUISpi>(korvane::kSpiCommonUI,
                                      [&](korvane::ICommonUISpi* spi) { spi->OnSpreadOrder(record, &legs, sequence); });
}

}  // namespace clientlink
