#include "QuoteIntake.h"

#include <cmath>
#include <cstring>

#include "QuoteSource.h"

namespace marketfeed {

using korvane::QuoteFieldKind;
using korvane::TQuoteField;
using korvane::TQuoteSnapshot;

namespace {

double GetD(const TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, 8);
  return v;
}
std::uint64_t GetU(const TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, 8);
  return v;
}
void SetD(TQuoteField& f, double v) {
  f.Set = 1;
  std::memcpy(f.Value, &v, 8);
}
void SetU(TQuoteField& f, std::uint64_t v) {
  f.Set = 1;
  std::memcpy(f.Value, &v, 8);
}
void Clear(TQuoteField& f) { std::memset(&f, 0, sizeof f); }

// The change list being built: stamp, count, items.
class ChangeList {
 public:
  ChangeList(std::uint8_t* buffer, std::uint64_t stamp) : b_(buffer) {
    std::memcpy(b_, &stamp, 8);
    b_[8] = 0;
  }
  void Add(std::uint8_t id, const std::uint8_t value[8]) {
    if (b_[8] >= 128) return;
    std::uint8_t* item = b_ + 9 + 9 * b_[8];
    item[0] = id;
    std::memcpy(item + 1, value, 8);
    ++b_[8];
  }
  int Count() const { return b_[8]; }

 private:
  std::uint8_t* b_;
};

void WriteDepth(const IntakeTarget& t, int id, const std::uint8_t value[8]) {
  auto price = [&](korvane::TDepth* d, int level) { std::memcpy(&d->Levels[level].Price, value, 8); };
  auto qty = [&](korvane::TDepth* d, int level) { std::memcpy(&d->Levels[level].Qty, value, 8); };
  if (id >= 17 && id <= 26) price(t.bid, id - 17);
  else if (id >= 37 && id <= 46) qty(t.bid, id - 37);
  else if (id >= 57 && id <= 66) price(t.ask, id - 57);
  else if (id >= 77 && id <= 86) qty(t.ask, id - 77);
}

int MapCompactId(int id) {
  if (id >= 0 && id <= 16) return id;
  switch (id) {
    case 17: return 25;
    case 18: return 26;
    case 20: return 116;
    case 21: return 117;
    case 22: return 17;
    case 32: return 18;
    case 42: return 19;
    case 52: return 20;
    default: return -1;
  }
}

}  // namespace

int ApplyChangeItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                     std::uint8_t* change) {
  TQuoteSnapshot& s = *t.snapshot;
  SetU(s.Fields[korvane::kFieldUpdateTime], stamp);
  ChangeList list(change, stamp);
  bool lastQtyGiven = false;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* item = items + 9 * i;
    const int wire = item[0];
    WriteDepth(t, wire, item + 1);
    const int id = MapWireId(wire);
    if (id < 0) continue;
    if (id == korvane::kFieldLastQty) lastQtyGiven = true;
    TQuoteField& f = s.Fields[id];
    if (f.Set && std::memcmp(f.Value, item + 1, 8) == 0) continue;
    const std::uint64_t oldTotal = id == korvane::kFieldTotalQty && f.Set ? GetU(f) : 0;
    f.Set = 1;
    std::memcpy(f.Value, item + 1, 8);
    list.Add(static_cast<std::uint8_t>(id), item + 1);
    if (id == korvane::kFieldTotalQty && !lastQtyGiven && oldTotal != 0) {
      const std::uint64_t now = GetU(f);
      if (now > oldTotal) {
        const std::uint64_t diff = now - oldTotal;
        SetU(s.Fields[korvane::kFieldLastQty], diff);
        std::uint8_t v[8];
        std::memcpy(v, &diff, 8);
        list.Add(korvane::kFieldLastQty, v);
      }
    }
  }
  return list.Count();
}

int ApplySnapshotItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                       const korvane::TDepth* bid, const korvane::TDepth* ask, std::uint8_t* change) {
  TQuoteSnapshot& s = *t.snapshot;
  SetU(s.Fields[korvane::kFieldUpdateTime], stamp);
  ChangeList list(change, stamp);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* item = items + 9 * i;
    if (item[0] >= korvane::kQuoteFieldCount) continue;
    s.Fields[item[0]].Set = 1;
    std::memcpy(s.Fields[item[0]].Value, item + 1, 8);
    list.Add(item[0], item + 1);
  }
  if (bid != nullptr) *t.bid = *bid;
  if (ask != nullptr) *t.ask = *ask;
  return list.Count();
}

int ApplyCompactItems(const IntakeTarget& t, std::uint64_t stamp, const std::uint8_t* items, int count,
                      std::uint8_t* change) {
  TQuoteSnapshot& s = *t.snapshot;
  SetU(s.Fields[korvane::kFieldUpdateTime], stamp);
  ChangeList list(change, stamp);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* item = items + 5 * i;
    const int wire = item[0];
    std::int32_t raw;
    std::memcpy(&raw, item + 1, 4);
    if (wire == 19) {
      *t.divisor = raw;
      continue;
    }
    const double scale = *t.divisor > 1 ? static_cast<double>(*t.divisor) : 1.0;
    const auto quantity = static_cast<std::uint64_t>(static_cast<std::int64_t>(raw));
    if (wire >= 22 && wire <= 31) t.bid->Levels[wire - 22].Price = raw / scale;
    else if (wire >= 42 && wire <= 51) t.ask->Levels[wire - 42].Price = raw / scale;
    else if (wire >= 32 && wire <= 41) t.bid->Levels[wire - 32].Qty = quantity;
    else if (wire >= 52 && wire <= 61) t.ask->Levels[wire - 52].Qty = quantity;
    const int id = MapCompactId(wire);
    if (id < 0) continue;
    TQuoteField& f = s.Fields[id];
    if (QuoteFieldKind(id) == korvane::kKindPrice) SetD(f, raw / scale);
    else SetU(f, quantity);
    list.Add(static_cast<std::uint8_t>(id), f.Value);
    if (id == 116 || id == 117) {
      const std::uint64_t high = s.Fields[116].Set ? GetU(s.Fields[116]) : 0;
      const std::uint64_t low = s.Fields[117].Set ? GetU(s.Fields[117]) : 0;
      TQuoteField& turnover = s.Fields[korvane::kFieldTurnover];
      const double value = static_cast<double>(high) * 1e9 + static_cast<double>(low);
      std::memcpy(turnover.Value, &value, 8);
      if (id == 117) {
        turnover.Set = 1;
        list.Add(korvane::kFieldTurnover, turnover.Value);
      }
    }
  }
  return list.Count();
}

void DeriveFields(TQuoteSnapshot* snap, double contractSize, const std::string& exchange) {
  auto& F = snap->Fields;
  auto qtyZero = [&](int id) { return !F[id].Set || GetU(F[id]) == 0; };
  auto near = [&](int a, int b) { return F[b].Set && std::fabs(GetD(F[a]) - GetD(F[b])) < 1e-8; };
  if (qtyZero(korvane::kFieldBidQty) && !near(korvane::kFieldBidPrice, korvane::kFieldLimitDown))
    Clear(F[korvane::kFieldBidPrice]);
  if (qtyZero(korvane::kFieldAskQty) && !near(korvane::kFieldAskPrice, korvane::kFieldLimitUp))
    Clear(F[korvane::kFieldAskPrice]);
  if (qtyZero(korvane::kFieldTotalQty)) {
    Clear(F[korvane::kFieldLast]);
    Clear(F[korvane::kFieldHigh]);
    Clear(F[korvane::kFieldLow]);
  } else if (F[korvane::kFieldTurnover].Set && contractSize > 0 && exchange != "ZCE" && exchange != "DCE") {
    SetD(F[korvane::kFieldAveragePrice],
         GetD(F[korvane::kFieldTurnover]) / static_cast<double>(GetU(F[korvane::kFieldTotalQty])) / contractSize);
  }
  if (F[korvane::kFieldImpliedVolatility].Set && GetD(F[korvane::kFieldImpliedVolatility]) > 10000.99999)
    Clear(F[korvane::kFieldImpliedVolatility]);
  if (F[korvane::kFieldDelta].Set) {
    const double delta = GetD(F[korvane::kFieldDelta]);
    if (delta > 1 || delta < -1)
      for (int id = 32; id <= 36; ++id) Clear(F[id]);
  }
  if (F[korvane::kFieldOptionValue].Set && F[korvane::kFieldIntrinsicValue].Set)
    SetD(F[korvane::kFieldTimeValue],
         std::max(0.0, GetD(F[korvane::kFieldOptionValue]) - GetD(F[korvane::kFieldIntrinsicValue])));
  const bool ref = F[korvane::kFieldPreSettle].Set;
  const bool last = F[korvane::kFieldLast].Set;
  if (exchange == "SPD") {
    if (!ref) {
      Clear(F[korvane::kFieldNetChange]);
      Clear(F[korvane::kFieldChangeRate]);
    } else if (last) {
      SetD(F[korvane::kFieldNetChange], GetD(F[korvane::kFieldLast]) - GetD(F[korvane::kFieldPreSettle]));
      Clear(F[korvane::kFieldChangeRate]);
    }
  } else if (ref && last && GetD(F[korvane::kFieldPreSettle]) > 0 && GetD(F[korvane::kFieldLast]) > 0) {
    const double r = GetD(F[korvane::kFieldPreSettle]);
    const double change = GetD(F[korvane::kFieldLast]) - r;
    SetD(F[korvane::kFieldNetChange], change);
    SetD(F[korvane::kFieldChangeRate], change * 100 / std::fabs(r));
  } else {
    Clear(F[korvane::kFieldNetChange]);
    Clear(F[korvane::kFieldChangeRate]);
  }
  if (F[korvane::kFieldPrePositionQty].Set && F[korvane::kFieldPositionQty].Set)
    SetU(F[korvane::kFieldPositionChange], GetU(F[korvane::kFieldPositionQty]) - GetU(F[korvane::kFieldPrePositionQty]));
  else
    Clear(F[korvane::kFieldPositionChange]);
  if (F[korvane::kFieldPositionQty].Set && GetU(F[korvane::kFieldPositionQty]) != 0 && F[korvane::kFieldTotalQty].Set)
    SetD(F[korvane::kFieldVolumeRatio], static_cast<double>(GetU(F[korvane::kFieldTotalQty])) * 100 /
                                            static_cast<double>(GetU(F[korvane::kFieldPositionQty])));
  else
    Clear(F[korvane::kFieldVolumeRatio]);
}

int BuildSnapshotMessage(std::uint8_t* out, int size, const char* code, std::uint64_t stamp,
                         const korvane::TQuoteChangeItem* items, int count) {
  const int codeLength = static_cast<int>(::strnlen(code, 255));
  const int total = kSnapshotHeadSize + 1 + codeLength + 9 + 9 * count;
  if (count < 0 || count > 255 || total > size) return 0;
  std::memset(out, 0, static_cast<std::size_t>(total));
  const std::uint16_t four = 4, command = 369, recordSize = 51, one = 1;
  std::memcpy(out + 4, &four, 2);
  std::memcpy(out + 20, &command, 2);
  out[30] = '0';
  std::memcpy(out + 31, &recordSize, 2);
  std::memcpy(out + kSnapshotCountAt, &one, 2);
  out[60] = static_cast<std::uint8_t>(codeLength);
  std::memcpy(out + 61, code, static_cast<std::size_t>(codeLength));
  std::memcpy(out + 61 + codeLength, &stamp, 8);
  out[69 + codeLength] = static_cast<std::uint8_t>(count);
  std::memcpy(out + 70 + codeLength, items, 9 * static_cast<std::size_t>(count));
  return total;
}

}  // namespace marketfeed
