// The trade answers and pushes: orders, fills, positions, funds, exchange
// states, calculation parameters and the smaller trade notices, handed in
// place to the ISwtTradeSpi (8) and IClientTradeSpi (1) subscribers.
// The intake has checked that count x record size fits the body; each
// handler also checks the record size it expects and drops other frames.
// List callbacks are called also for an empty answer (that is how a
// subscriber learns a query found nothing), then with a null record pointer.
#include <cstring>

#include <korvane/StageStamps.h>

#include "LinkCore.h"
#include "OrderPart.h"
#include "OrderRecords.h"
#include "login/LoginPart.h"
#include "refdata/Paging.h"

namespace clientlink {

using namespace orders;
using korvane::IClientTradeSpi;
using korvane::ISwtTradeSpi;
using korvane::kSpiClientTrade;
using korvane::kSpiSwtTrade;
using korvane::kTrade30B0HeadSize;
using korvane::kTrade30B0LengthOffset;

namespace {

const void* Records(const TFrame& frame) { return frame.RecordCount() ? frame.body : nullptr; }

}  // namespace

void TOrderPart::RegisterHandlers() {
  TDispatchTable& d = core_.Dispatch();
  d.Register(0x3033, [this](const TFrame& f) { OnOrderInsertRsp(f); });
  d.Register(0x3031, [this](const TFrame& f) { OnOrders(f, true); });
  d.Register(0x3042, [this](const TFrame& f) { OnOrders(f, false); });
  d.Register(0x3051, [this](const TFrame& f) { OnMatches(f, true); });
  d.Register(0x3052, [this](const TFrame& f) { OnMatches(f, false); });
  d.Register(0x3061, [this](const TFrame& f) { OnPositions(f, true); });
  d.Register(0x3062, [this](const TFrame& f) { OnPositions(f, false); });
  d.Register(0x3021, [this](const TFrame& f) { OnMoney(f, true); });
  d.Register(0x3022, [this](const TFrame& f) { OnMoney(f, false); });
  d.Register(0x3081, [this](const TFrame& f) { OnExchangeStates(f); });
  d.Register(0x3082, [this](const TFrame& f) { OnExchangeStates(f); });
  d.Register(0x3141, [this](const TFrame& f) { OnCalcParam(f); });
  d.Register(0x30B1, [this](const TFrame& f) { OnTrade30B0(f); });
  d.Register(0x30B2, [this](const TFrame& f) { OnTrade30B0(f); });
  d.Register(0x30D1, [this](const TFrame& f) { OnTrade30D0(f); });
  d.Register(0x3197, [this](const TFrame& f) { OnTrade3196(f, true); });
  d.Register(0x3198, [this](const TFrame& f) { OnTrade3196(f, false); });
  d.Register(0x3181, [this](const TFrame& f) {
    if (!HasRecords(f, kTradeNtf3181Size) || f.RecordCount() == 0) return;
    core_.Notify<IClientTradeSpi>(kSpiClientTrade, [&](IClientTradeSpi* spi) { spi->OnTradeNtf3181(f.body); });
  });
  d.Register(0x304E, [this](const TFrame& f) { OnFirstRecord(f, kTradeNtf304ESize, 3); });
  d.Register(0x31A1, [this](const TFrame& f) { OnEachRecord(f, kDirectQrySize, 2); });
  d.Register(0x31B1, [this](const TFrame& f) { OnFirstRecord(f, kTradeNtf31B1Size, 4); });
  d.Register(0x31C1, [this](const TFrame& f) { OnFirstRecord(f, kTradeNtf31C1Size, 5); });
  d.Register(0x31C3, [this](const TFrame& f) { OnFirstRecord(f, kDirectQrySize, 6); });
  // Close data: read and dropped.
  d.Register(0x3071, [](const TFrame&) {});
  d.Register(0x3072, [](const TFrame&) {});
}

bool TOrderPart::HasRecords(const TFrame& frame, std::uint16_t size) {
  if (frame.HasRecordSize(size)) return true;
  core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录大小:%u 应为:%u", frame.Id(), frame.RecordSize(), size);
  return false;
}

// An answer without its record still reaches the subscribers, as a failed
// insert: order id 0 and error -1 (never a result read past the frame).
void TOrderPart::OnOrderInsertRsp(const TFrame& frame) {
  if (!HasRecords(frame, sizeof(korvane::TReqResult))) return;
  korvane::TReqResult result{0, static_cast<std::uint32_t>(-1)};
  if (frame.RecordCount() > 0) {
    std::memcpy(&result, frame.body, sizeof result);
  } else {
    core_.LogFormat("下单应答无记录 请求号:%u", frame.Sequence());
  }
  const std::uint32_t sequence = frame.Sequence();
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnOrderInsert(static_cast<std::uint32_t>(result.Result), sequence, result.Reserved);
  });
}

// Answers mark their last frame; pushes are never last.
void TOrderPart::OnOrders(const TFrame& frame, bool answer) {
  if (!HasRecords(frame, sizeof(korvane::TOrderData))) return;
  const bool last = answer && frame.IsLast();
  korvane::stamps::Stamp(korvane::stamps::kLinkTradeCallback);
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnOrder(Records(frame), frame.RecordCount(), frame.Sequence(), last);
  });
}

void TOrderPart::OnMatches(const TFrame& frame, bool answer) {
  if (!HasRecords(frame, sizeof(korvane::TMatchData))) return;
  const bool last = answer && frame.IsLast();
  korvane::stamps::Stamp(korvane::stamps::kLinkFillCallback);
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnMatch(Records(frame), frame.RecordCount(), frame.Sequence(), last);
  });
}

void TOrderPart::OnPositions(const TFrame& frame, bool answer) {
  if (!HasRecords(frame, sizeof(korvane::TPositionData))) return;
  const bool last = answer && frame.IsLast();
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnPosition(Records(frame), frame.RecordCount(), frame.Sequence(), last);
  });
}

// The funds answer goes record by record to category 1 first; the push
// reaches category 8 only.
void TOrderPart::OnMoney(const TFrame& frame, bool answer) {
  if (!HasRecords(frame, sizeof(korvane::TMoneyData))) return;
  auto& login = static_cast<TLoginPart&>(core_.Part(TPartKind::Login));
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TMoneyData money;
    std::memcpy(&money, frame.Record(i), sizeof money);
    login.OnFundCurrency(Field(money.Sign), Field(money.CurrencyNo));
  }
  if (answer) {
    for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
      const void* record = frame.Record(i);
      core_.Notify<IClientTradeSpi>(kSpiClientTrade, [&](IClientTradeSpi* spi) { spi->OnMoney(record); });
    }
  }
  const bool last = answer && frame.IsLast();
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnMoney(Records(frame), frame.RecordCount(), frame.Sequence(), last);
  });
}

// Both ids carry the continuation byte as the last flag.
void TOrderPart::OnExchangeStates(const TFrame& frame) {
  if (!HasRecords(frame, kExchangeStateSize)) return;
  const void* records = Records(frame);
  const std::uint16_t count = frame.RecordCount();
  const std::uint32_t sequence = frame.Sequence();
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnExchangeState(records, count, sequence, frame.IsLast());
  });
  if (count == 0) return;
  core_.Notify<IClientTradeSpi>(kSpiClientTrade,
                                [&](IClientTradeSpi* spi) { spi->OnExchangeState(records, count, sequence); });
}

void TOrderPart::OnCalcParam(const TFrame& frame) {
  if (!HasRecords(frame, sizeof(korvane::TCalcParamData))) return;
  core_.Notify<ISwtTradeSpi>(kSpiSwtTrade, [&](ISwtTradeSpi* spi) {
    spi->OnCalcParam(Records(frame), frame.RecordCount(), frame.Sequence(), frame.IsLast());
  });
}

// Each record is a 207-byte head whose i32 at 202 counts the bytes that
// follow it; the next record starts after them. A record whose length runs
// past the frame (or is negative) ends the walk with a log line.
void TOrderPart::OnTrade30B0(const TFrame& frame) {
  if (!HasRecords(frame, kTrade30B0HeadSize)) return;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    std::int32_t length = -1;
    if (frame.bodySize - at >= kTrade30B0HeadSize) {
      std::memcpy(&length, frame.body + at + kTrade30B0LengthOffset, sizeof length);
    }
    if (length < 0 || static_cast<std::size_t>(length) > frame.bodySize - at - kTrade30B0HeadSize) {
      core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 第%u条记录长度:%d", frame.Id(), i, length);
      return;
    }
    const void* record = frame.body + at;
    const std::uint32_t sequence = frame.Sequence();
    core_.Notify<IClientTradeSpi>(kSpiClientTrade, [&](IClientTradeSpi* spi) { spi->OnTrade30B0(record, sequence); });
    at += kTrade30B0HeadSize + static_cast<std::size_t>(length);
  }
}

void TOrderPart::OnTrade30D0(const TFrame& frame) {
  if (!HasRecords(frame, kTrade30D0Size) || frame.RecordCount() == 0) return;
  core_.Notify<IClientTradeSpi>(kSpiClientTrade, [&](IClientTradeSpi* spi) {
    spi->OnTrade30D0(frame.body, frame.RecordCount(), frame.Sequence());
  });
}

void TOrderPart::OnTrade3196(const TFrame& frame, bool answer) {
  if (!HasRecords(frame, sizeof(korvane::TTrade3196Data))) return;
  const bool last = answer && frame.IsLast();
  core_.Notify<IClientTradeSpi>(kSpiClientTrade, [&](IClientTradeSpi* spi) {
    spi->OnTrade3196(Records(frame), frame.RecordCount(), frame.Sequence(), last);
  });
}

void TOrderPart::OnFirstRecord(const TFrame& frame, std::uint16_t size, std::uint8_t eventKind) {
  if (!HasRecords(frame, size) || frame.RecordCount() == 0) return;
  core_.Notify<IClientTradeSpi>(kSpiClientTrade,
                                [&](IClientTradeSpi* spi) { spi->OnTradeEvent(eventKind, frame.body); });
}

void TOrderPart::OnEachRecord(const TFrame& frame, std::uint16_t size, std::uint8_t eventKind) {
  if (!HasRecords(frame, size)) return;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    const void* record = frame.Record(i);
    core_.Notify<IClientTradeSpi>(kSpiClientTrade,
                                  [&](IClientTradeSpi* spi) { spi->OnTradeEvent(eventKind, record); });
  }
}

}  // namespace clientlink
