/*
 * Turns the hub's position totals and working orders, and the spread lines of a callback, into
 * flat records for a chart. The list methods that hand out pointers fill a buffer of the calling
 * thread and point into it only after the last record is in. PositionDetails works from a record
 * ContractPositions made: its owner, contract and direction pick the stops, which go into the
 * caller's own memory. DragChange starts from an order id and only prepares the change; sending it
 * is left to the caller.
 */
#include "ChartLines.h"

#include <algorithm>
#include <cstring>

#include <korvane/ContractKey.h>
#include <korvane/DataContainer.h>

#include "TextFields.h"

namespace standin {

namespace {

// Stops the build if the layout of the shared order struct shifts and moves this field.
static_assert(offsetof(korvane::TOrderInsert, StrategyType) == 212);

// Condition orders with another trigger mode get no mark, as they would have no price to draw the
// line at.
bool HasPriceTrigger(const korvane::TOrderInsert& order) {
  return order.TriggerMode == 'L' || order.TriggerMode == 'B' || order.TriggerMode == 'A';
}

// A negative max counts as 0 before the cast, which would otherwise make it a huge size. So n 7
// with max 5 gives 5, and n 7 with max -1 gives 0.
std::int32_t Clamp(std::size_t n, std::int32_t max) {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, static_cast<std::size_t>(std::max(max, 0))));
}

// Points `out` at the records of the calling thread's buffer: their count.
template <class Record>
std::int32_t HandOut(const std::vector<Record>& buffer, const void** out) {
  // The addresses point into the vector's storage, so the buffer must be complete by now: a later
  // push_back could move every record. Callers stop filling at max, so `out` needs room for max
  // pointers.
  for (std::size_t i = 0; i < buffer.size(); ++i) out[i] = &buffer[i];
  return static_cast<std::int32_t>(buffer.size());
}

// Held by value, so that callers can go on with the order after the data lock is released.
struct HeldOrder {
  korvane::TOrderInsert insert;
  std::int32_t id;
  char state;
};

// The held orders of the hub that pass `take`, copied under its data lock.
template <class Take>
std::vector<HeldOrder> HeldOrders(korvane::ITradeData* data, Take take) {
  std::vector<HeldOrder> out;
  if (data == nullptr) return out;
  korvane::TDataContainer orders;
  data->LockData();
  data->GetWorkingOrders(&orders, 8, "");
  for (int i = 0; i < orders.Count(); ++i) {
    const auto* o = static_cast<const korvane::TOrder*>(orders.At(static_cast<std::uint32_t>(i)));
    // `take` comes last, so it sees only orders that are present, held and not deleted. It runs
    // while the data lock is held and should stay short.
    if (o == nullptr || !IsHeldState(o->OrderState) || o->IsDeleted == 'Y' || !take(*o)) continue;
    out.push_back({o->Insert, o->OrderId, o->OrderState});
  }
  data->UnlockData();
  return out;
}

}  // namespace

// strchr also finds the terminating zero of its string, so without the first test a kind of '\0'
// would count as a match.
bool IsChartConditionKind(char t) { return t != '\0' && std::strchr("DJX", t) != nullptr; }
bool IsChartStopKind(char t) { return t != '\0' && std::strchr("BEFHRS", t) != nullptr; }
// 'G' and 'L' are held kinds but belong to neither chart group, so they get no line here and
// DragChange turns them down.
bool IsHeldKind(char t) { return IsChartConditionKind(t) || IsChartStopKind(t) || t == 'G' || t == 'L'; }
bool IsHeldState(char s) { return s == '2' || s == 'D'; }

std::int32_t ChartLines::ContractPositions(const char* contract, const void** out, std::int32_t max) {
  // One buffer per thread, shared by all ChartLines objects. It is cleared before the arguments
  // are checked, so even a call that returns 0 ends the life of the thread's previous list.
  thread_local std::vector<korvane::TChartPositionRecord> buffer;
  buffer.clear();
  korvane::ITradeData* data = data_ ? data_() : nullptr;
  if (contract == nullptr || out == nullptr || max <= 0 || data == nullptr) return 0;
  const std::string wanted = FieldText(contract, 100);
  korvane::TDataContainer totals;
  data->LockData();
  data->GetPositionTotals(&totals, "");
  for (int i = 0; i < totals.Count() && buffer.size() < static_cast<std::size_t>(max); ++i) {
    const korvane::TPosition* p = static_cast<const korvane::TPosition*>(totals.At(static_cast<std::uint32_t>(i)));
    if (p == nullptr || p->PositionQty <= 0 || korvane::LegKeyText(p->Contract) != wanted) continue;
    korvane::TChartPositionRecord r{};
    // PositionDetails reads these two owner fields and the contract back to find the position's
    // stops, so both methods must agree on what goes where.
    PutField(r.Owner[0], FieldText(p->UserNo, sizeof p->UserNo));
    PutField(r.Owner[1], FieldText(p->Sign, sizeof p->Sign));
    PutField(r.ContractNo, wanted);
    r.Direct = p->Direct;
    r.Kind = p->Hedge == 'B' ? 'B' : 'T';
    r.OpenPrice = p->OpenPrice;
    // The cast cannot wrap, because totals without a positive quantity were skipped above.
    r.Quantity = static_cast<std::uint32_t>(p->PositionQty);
    r.Profit = p->FloatProfitTrade;
    buffer.push_back(r);
  }
  data->UnlockData();
  return HandOut(buffer, out);
}

std::int32_t ChartLines::PositionDetails(void* out, std::int32_t max, const void* position) {
  if (out == nullptr || position == nullptr || max <= 0) return 0;
  korvane::TChartPositionRecord p;
  // Copied into a local, so the caller's pointer needs no particular alignment.
  std::memcpy(&p, position, sizeof p);
  const std::string user = FieldText(p.Owner[0], 21), sign = FieldText(p.Owner[1], 21);
  const std::string contract = FieldText(p.ContractNo, 101);
  const std::vector<HeldOrder> stops = HeldOrders(data_ ? data_() : nullptr, [&](const korvane::TOrder& o) {
    // Trailing stops are not drawn: their price moves with the market.
    const korvane::TOrderInsert& i = o.Insert;
    // A stop closes its position, so it trades in the opposite direction: only orders whose Direct
    // differs from the position's belong to it.
    return IsChartStopKind(i.StrategyType) && i.Direct != p.Direct && FieldText(i.UserNo, 21) == user &&
           FieldText(i.Sign, 21) == sign && korvane::ContractKeyText(i.Contract) == contract;
  });
  const std::int32_t n = Clamp(std::min<std::size_t>(stops.size(), korvane::kPositionDetailsMax), max);
  auto* bytes = static_cast<std::uint8_t*>(out);
  for (std::int32_t k = 0; k < n; ++k) {
    const HeldOrder& stop = stops[static_cast<std::size_t>(k)];
    std::uint8_t* r = bytes + static_cast<std::size_t>(k) * korvane::kPositionDetailSize;
    // The fields below fill the first 20 bytes (4 + 4 + 4 + 8); the rest of the record stays zero.
    // Records follow each other without padding, so fields may be unaligned and are written with
    // memcpy.
    std::memset(r, 0, korvane::kPositionDetailSize);
    const std::uint32_t id = static_cast<std::uint32_t>(stop.id);
    const std::uint32_t sides = 0x01;  // the first price only
    const std::int32_t orderQty = stop.insert.OrderQty;  // a packed field: copied first
    // A negative quantity would turn into a huge unsigned one, so it is written as 0.
    const std::uint32_t qty = orderQty > 0 ? static_cast<std::uint32_t>(orderQty) : 0;
    const double price = stop.insert.ReqValue1;
    std::memcpy(r, &id, 4);
    std::memcpy(r + 4, &sides, 4);
    std::memcpy(r + 8, &qty, 4);
    std::memcpy(r + 12, &price, 8);
  }
  return n;
}

std::int32_t ChartLines::ConditionMarks(const char* contract, const void** out, std::int32_t max) {
  thread_local std::vector<korvane::TChartTradeRecord> buffer;
  buffer.clear();
  if (contract == nullptr || out == nullptr || max <= 0) return 0;
  const std::string wanted = FieldText(contract, 100);
  const std::vector<HeldOrder> orders = HeldOrders(data_ ? data_() : nullptr, [&](const korvane::TOrder& o) {
    return IsChartConditionKind(o.Insert.StrategyType) && HasPriceTrigger(o.Insert) &&
           korvane::ContractKeyText(o.Insert.Contract) == wanted;
  });
  for (const HeldOrder& o : orders) {
    if (buffer.size() >= static_cast<std::size_t>(max)) break;
    korvane::TChartTradeRecord r{};
    // Time carries the order id, not a time; it is the same id by which DragChange looks up an
    // order.
    r.Time = o.id;
    r.Price = o.insert.TriggerPrice;
    r.Quantity = o.insert.OrderQty;
    r.Direct = o.insert.Direct;
    r.Offset = o.insert.Offset;
    r.Kind = o.insert.StrategyType;
    r.State = o.state;
    buffer.push_back(r);
  }
  return HandOut(buffer, out);
}

std::int32_t ChartLines::SpreadMarks(const char* key, const void** out, std::int32_t max) {
  thread_local std::vector<korvane::TChartTradeRecord> buffer;
  buffer.clear();
  if (key == nullptr || out == nullptr || max <= 0 || !spreads_) return 0;
  const std::string wanted = FieldText(key, 100);
  for (const SpreadLine& s : spreads_()) {
    if (buffer.size() >= static_cast<std::size_t>(max)) break;
    if (s.key != wanted || !IsHeldState(s.state)) continue;
    korvane::TChartTradeRecord r{};
    // As in ConditionMarks, Time carries the id. Offset and Kind keep their zero, since a spread
    // line has neither.
    r.Time = static_cast<std::int32_t>(s.id);
    r.Price = s.triggerPrice;
    r.Quantity = s.quantity;
    r.Direct = s.direct;
    r.State = s.state;
    buffer.push_back(r);
  }
  return HandOut(buffer, out);
}

bool ChartLines::DragChange(std::uint32_t id, double price, std::int32_t quantity, korvane::TOrderModify& out) {
  korvane::ITradeData* data = data_ ? data_() : nullptr;
  if (data == nullptr) return false;
  bool held = false;
  data->LockData();
  if (const korvane::TOrder* o = data->GetOrder(id)) {
    // Checked again under the lock, since the order may have been filled, deleted or changed since
    // the chart drew its line. `out` is left untouched unless the order passes.
    held = o->IsDeleted != 'Y' && IsHeldState(o->OrderState) &&
           (IsChartConditionKind(o->Insert.StrategyType) || IsChartStopKind(o->Insert.StrategyType));
    if (held) {
      out = korvane::TOrderModify{};
      out.Insert = o->Insert;
      out.OrderId = o->OrderId;
    }
  }
  data->UnlockData();
  if (!held) return false;
  // The price goes where the line was read from: ReqValue1 for stops, as in PositionDetails, and
  // TriggerPrice for conditions, as in ConditionMarks.
  if (IsChartStopKind(out.Insert.StrategyType))
    out.Insert.ReqValue1 = price;
  else
    out.Insert.TriggerPrice = price;
  if (quantity > 0) out.Insert.OrderQty = quantity;
  // The hub changes an order in place when the change carries no offset of
  // its own; the cloud keeps the order's own offset and its pause.
  out.Insert.Offset = 'N';
  return true;
}

}  // namespace standin
