/*
 * Builds the rows of one table from a source list of the TableCenter, then sorts, totals and sums
 * them up or queues trading calls for them. Rebuild chooses a filter walk by state_.kind and fills
 * state_.rows with pointers to the source's own records; nothing is copied. SortAndTotal then
 * reorders those pointers and, for some kinds, adds a total record, so it has to run after
 * Rebuild. PositionSummary, SelfMatchSummary and Action read the finished rows. Rows are untyped
 * pointers cast by kind, so kind and source must agree throughout.
 */
#include "RowBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <platform/Codepage.h>

#include "Texts.h"

namespace tradeledger {

namespace {

// Accepts 11-byte exchange fields only; a field of another length fails to compile here and has to
// go through Field.
std::string Exchange(const char (&field)[11]) { return Field(field); }

// Kinds whose source holds orders (the order filters, the order sort).
bool OrderKind(int kind) {
  switch (kind) {
    // For 21, 27 and 29 it is the rows that are orders: their source holds the parent records in
    // which ChildRows looks for the one asked for. Sort and Action cast the rows of all these
    // kinds to TOrder, so a kind added here must deliver orders.
    case 0: case 1: case 15: case 21: case 22: case 23: case 27: case 29: case 30: return true;
    default: return false;
  }
}
bool FillKind(int kind) { return kind >= 2 && kind <= 4; }
bool PositionKind(int kind) { return kind >= 5 && kind <= 7; }

const char* kFundTotalUser = "资金合计";

}  // namespace

// The row must be a non-null TSpreadOrderRecord, since nothing is checked here; ChildRows tests
// for null before it calls.
std::int32_t StrategyRowNumber(const void* row) { return static_cast<const TSpreadOrderRecord*>(row)->Id; }

// Turns a range "first/second" into a caret-separated list of the hub's users between the two,
// both included. With users A1, A2, A3 and A5 known, "A3/A1" becomes "^A1^A2^A3^". If just one end
// is a known user the list holds that user alone.
std::string ExpandUserRange(ITradeData* hub, const std::string& range) {
  const size_t slash = range.find('/');
  // Without a slash the position is npos, so substr takes the whole text as the first user and the
  // second stays empty.
  const std::string first = range.substr(0, slash);
  const std::string second = slash == std::string::npos ? std::string() : range.substr(slash + 1);
  // The set is sorted, which the walk from lower_bound needs, and it drops duplicate user numbers.
  std::set<std::string> users;
  if (hub != nullptr) {
    TContainer all;
    hub->GetUserInfos(&all, "");
    for (const void* p : all.items()) {
      if (p != nullptr) users.insert(Field(static_cast<const TUserInfo*>(p)->UserNo));
    }
  }
  const bool hasFirst = !first.empty() && users.count(first) != 0;
  const bool hasSecond = !second.empty() && users.count(second) != 0;
  if (hasFirst && hasSecond) {
    // The ends may come in either order. Both references point at the local strings first and
    // second, which outlive the loop.
    const std::string& low = std::min(first, second);
    const std::string& high = std::max(first, second);
    std::string list = "^";
    for (auto it = users.lower_bound(low); it != users.end() && *it <= high; ++it) list += *it + "^";
    return list;
  }
  if (hasFirst) return "^" + first + "^";
  if (hasSecond) return "^" + second + "^";
  // Neither end is a known user, or there is no hub: the text goes back unchanged, so a list that
  // is already caret-separated passes through as it is.
  return range;
}

const std::vector<const void*>& RowBuilder::Source() const {
  // Static because the function returns a reference: a table without a source list still needs an
  // empty vector that outlives the call.
  static const std::vector<const void*> kNone;
  return state_.source == kNoList ? kNone : center_.lists_[state_.source].items();
}

// True only for a user the hub finds and whose login has user type 't'. A missing hub, user or
// login gives false, so deleted records stay out when in doubt.
bool RowBuilder::ShowsHidden(const char* userNo, const char* sign) const {
  ITradeData* hub = center_.services_.tradeData;
  if (hub == nullptr || userNo == nullptr) return false;
  const TUserInfo* user = hub->FindUserInfo(userNo, sign);
  return user != nullptr && user->Login != nullptr && user->Login->UserType == 't';
}

// An order has to pass each test in turn; the first failure drops it. The hidden test is overruled
// by showHidden, which the caller works out once per table.
bool RowBuilder::PassOrder(const TOrder& o, bool showHidden, std::string*) const {
  if (order::Hidden(o) && !showHidden) return false;
  if (!InList(filter_.UserList, Field(o.Insert.UserNo))) return false;
  // For orders the contract filter matches any part of the contract text, while FillRows and
  // PositionRows hand theirs to InList as a list.
  if (!filter_.ContractFilter.empty() &&
      OrderContractText(o.Insert.Contract).find(filter_.ContractFilter) == std::string::npos) {
    return false;
  }
  if (!filter_.OrderTypeList.empty()) {
    const bool typed = CharInList(filter_.OrderTypeList, o.Insert.OrderType);
    const char type = o.Insert.OrderType;
    // A "0" in the type list also admits orders with a second contract, whatever their type,
    // except B, C and E. With "0" but not "8" listed, a type 8 order with a second contract
    // passes, while a type B one needs B itself in the list.
    const bool twoLeg = InList(filter_.OrderTypeList, "0") && o.Insert.Contract.ContractNo2[0] != '\0' &&
                        type != 'B' && type != 'C' && type != 'E';
    if (!typed && !twoLeg) return false;
  }
  if (!CharInList(filter_.OrderWayList, o.Insert.OrderWay)) return false;
  if (!CharInList(filter_.StateList, o.OrderState)) return false;
  if (!InList(filter_.ExchangeList, Exchange(o.Insert.Contract.ExchangeNo))) return false;
  if (!CharInList(filter_.DirectList, o.Insert.Direct)) return false;
  if (!CharInList(filter_.OffsetList, o.Insert.Offset)) return false;
  if (!InList(filter_.OperatorList, order::InsertNo(o))) return false;
  if (filter_.HideGatewayRejects) {
    ITradeData* hub = center_.services_.tradeData;
    const TUserInfo* user = hub != nullptr ? hub->FindUserInfo(o.Insert.UserNo, o.Insert.Sign) : nullptr;
    // An order whose user the hub does not know has no gateway name: kept.
    if (user != nullptr && user->Login != nullptr) {
      const std::string api = Field(user->Login->TradeApi);
      const int code = o.ErrorCode;
      // An error code counts only together with the gateway name of the order's user: code 31
      // drops an order under three of the names, and under another name the same code leaves it
      // in.
      if ((code == 20018 || code == 20019 || code == 60031) && api == "BrimdelGateway") return false;
      if (code == 31 && (api == "CtpClassicGateway" || api == "CtpGateway" || api == "CtpEftGateway")) return false;
      if (code == 60051 && api == "CindralGateway") return false;
    }
  }
  return InList(filter_.UserRange, Field(o.Insert.UserNo));
}

// Adds the orders that pass the filters, last source entry first, so a source of 1, 2, 3 gives
// rows 3, 2, 1. Null entries are skipped. Rebuild uses it on the source itself and ChildRows on
// the children it collected.
void RowBuilder::OrderRows(const std::vector<const void*>& orders, TContainer& rows) {
  rows.Reserve(static_cast<std::uint32_t>(orders.size()));
  if (orders.empty()) return;
  const auto* first = static_cast<const TOrder*>(orders.front());
  // Whether deleted orders show is decided once, from the user of the first entry, and holds for
  // the whole list. A null first entry keeps them hidden.
  const bool showHidden = first != nullptr && ShowsHidden(first->Insert.UserNo, first->Insert.Sign);
  for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
    const auto* o = static_cast<const TOrder*>(*it);
    if (o != nullptr && PassOrder(*o, showHidden, nullptr)) rows.Add(o);
  }
}

void RowBuilder::ChildRows() {
  ITradeData* hub = center_.services_.tradeData;
  ISharedServices* shared = center_.services_.shared;
  TContainer collected;
  switch (state_.kind) {
    case 21: {
      if (shared == nullptr || hub == nullptr) return;
      for (const void* p : Source()) {
        if (p == nullptr || StrategyRowNumber(p) != filter_.ParentId) continue;
        // The clamp keeps a negative or oversized count from the service from driving the loop: -1
        // becomes 0, and 20000 becomes 10000.
        const std::int32_t count = std::clamp(shared->LinkedOrderCount(filter_.ParentId), 0, 10000);
        for (std::int32_t i = 0; i < count; ++i) {
          const std::int32_t id = shared->LinkedOrderId(filter_.ParentId, i);
          // A linked id the hub has no order for is left out.
          if (const TOrder* o = hub->GetOrder(static_cast<std::uint32_t>(id))) collected.Add(o);
        }
      }
      break;
    }
    case 27:
      if (hub == nullptr) return;
      for (const void* p : Source()) {
        const auto* r = static_cast<const TExt1Record*>(p);
        if (r != nullptr && static_cast<std::int32_t>(r->Insert.RecordId) == filter_.ParentId) {
          hub->GetExt1Children(&collected, r->Insert.RecordId);
        }
      }
      break;
    case 29:
      if (hub == nullptr) return;
      for (const void* p : Source()) {
        const auto* r = static_cast<const TExt2Record*>(p);
        if (r != nullptr && static_cast<std::int32_t>(r->RecordId) == filter_.ParentId) {
          hub->GetExt2Children(&collected, r->RecordId);
        }
      }
      break;
    default:
      return;
  }
  // The filtered children go to a container of their own first, so state_.rows is cleared only
  // once the new rows are ready. OrderRows also reverses them here, as it does for plain order
  // tables.
  TContainer scratch;
  OrderRows(collected.items(), scratch);
  state_.rows.Clear();
  for (const void* p : scratch.items()) state_.rows.Add(p);
}

// Keeps the fills in source order, unlike the order tables. Deleted fills follow the same rule as
// deleted orders: the first entry's user decides for all.
void RowBuilder::FillRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  if (source.empty()) return;
  const auto* first = static_cast<const TMatch*>(source.front());
  const bool showHidden = first != nullptr && ShowsHidden(first->UserNo, first->Sign);
  for (const void* p : source) {
    if (p == nullptr) return;  // a null entry ends the walk
    const auto& m = *static_cast<const TMatch*>(p);
    if (fill::Hidden(m) && !showHidden) continue;
    if (!InList(filter_.UserList, Field(m.UserNo))) continue;
    // Built once because two filters use it: ContractFilter goes through InList, ContractSearch
    // matches any part. A search for "26" passes a contract text of "cu2602".
    const std::string contract = PositionContractText(m.Contract);
    if (!filter_.ContractFilter.empty() && !InList(filter_.ContractFilter, contract)) continue;
    if (!InList(filter_.ExchangeList, Exchange(m.Contract.ExchangeNo))) continue;
    if (!CharInList(filter_.DirectList, m.Direct) || !CharInList(filter_.OffsetList, m.Offset)) continue;
    if (!filter_.ContractSearch.empty() && contract.find(filter_.ContractSearch) == std::string::npos) continue;
    if (!InList(filter_.UserRange, Field(m.UserNo))) continue;
    state_.rows.Add(p);
  }
}

// Filters positions in source order. As with fills, a null entry ends the walk, so Sort and
// PositionTotal can dereference the rows without a check.
void RowBuilder::PositionRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    if (p == nullptr) return;
    const auto& r = *static_cast<const TPosition*>(p);
    if (!InList(filter_.UserList, Field(r.UserNo))) continue;
    if (!filter_.ContractFilter.empty() && !InList(filter_.ContractFilter, PositionContractText(r.Contract))) continue;
    if (!CharInList(filter_.CommodityTypeList, r.Contract.CommodityType)) continue;
    if (!InList(filter_.ExchangeList, Exchange(r.Contract.ExchangeNo))) continue;
    if (!CharInList(filter_.DirectList, r.Direct)) continue;
    if (!InList(filter_.UserRange, Field(r.UserNo))) continue;
    state_.rows.Add(p);
  }
}

void RowBuilder::FundRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    // Here a null entry is skipped and the walk goes on, unlike in FillRows and PositionRows.
    if (p == nullptr) continue;
    const auto& m = *static_cast<const TMoney*>(p);
    if (!InList(filter_.UserList, Field(m.UserNo)) || !InList(filter_.CurrencyList, Field(m.CurrencyNo)) ||
        !InList(filter_.UserRange, Field(m.UserNo))) {
      continue;
    }
    state_.rows.Add(p);
  }
}

// Serves two record types with the same two filters: kind 24 reads TExt1Record, and the other kind
// Rebuild sends here, 28, reads TExt2Record. Only the user and the state letter are taken out
// before the common tests.
void RowBuilder::StateRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    if (p == nullptr) continue;
    std::string user;
    char stateChar = 0;
    if (state_.kind == 24) {
      const auto& r = *static_cast<const TExt1Record*>(p);
      user = Field(r.Insert.Text21);  // the user behind the sign
      stateChar = r.State;
    } else {
      const auto& r = *static_cast<const TExt2Record*>(p);
      user = Field(r.Insert.UserNo);
      stateChar = r.State;
    }
    if (!InList(filter_.UserList, user)) continue;
    // An empty state list is settled here and lets all states through, without asking CharInList.
    if (!filter_.StateList.empty() && !CharInList(filter_.StateList, stateChar)) continue;
    state_.rows.Add(p);
  }
}

// Tells whether a strategy order's linked orders have matched anything, not how much in total: the
// loop stops once the sum is positive. Linked orders with 0, 3 and 5 matched return 3, not 8.
// Callers may therefore rely only on the result being above zero or not.
std::int32_t RowBuilder::LinkedMatchQty(std::uint32_t key) const {
  ISharedServices* shared = center_.services_.shared;
  ITradeData* hub = center_.services_.tradeData;
  if (shared == nullptr || hub == nullptr) return 0;
  const std::int32_t count = std::clamp(shared->LinkedOrderCount(static_cast<std::int32_t>(key)), 0, 10000);
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < count && sum <= 0; ++i) {
    const std::int32_t id = shared->LinkedOrderId(static_cast<std::int32_t>(key), i);
    if (const TOrder* o = hub->GetOrder(static_cast<std::uint32_t>(id))) sum += o->MatchQty;
  }
  return sum;
}

// State letter of the first linked order; later ones are not looked at. Zero stands for no
// service, no hub, no linked order or an order the hub does not hold, and StrategyAction treats it
// as a missing child.
char RowBuilder::ChildState(std::uint32_t key) const {
  ISharedServices* shared = center_.services_.shared;
  ITradeData* hub = center_.services_.tradeData;
  if (shared == nullptr || hub == nullptr) return 0;
  if (shared->LinkedOrderCount(static_cast<std::int32_t>(key)) <= 0) return 0;
  const TOrder* o = hub->GetOrder(static_cast<std::uint32_t>(shared->LinkedOrderId(static_cast<std::int32_t>(key), 0)));
  return o != nullptr ? o->OrderState : 0;
}

// Mode 0 passes all records and a mode outside 1 to 3 passes none. The state letters to test
// differ between records with legs and records without, so the leg count is looked at before the
// mode.
bool RowBuilder::PassStrategyMode(const TSpreadOrderRecord& r) const {
  const std::int32_t mode = filter_.StrategyStateMode;
  if (mode == 0) return true;
  if (mode < 1 || mode > 3) return false;
  const char state = strategy::State(r);
  if (strategy::LegCount(r) > 0) {
    if (mode == 1) return state == 'A';
    // Asked for only after mode 1 is settled, which spares the service calls. State E with
    // something matched passes mode 2, and with nothing matched mode 3; state C with nothing
    // matched passes neither.
    const std::int32_t matched = LinkedMatchQty(strategy::Id(r));
    if (mode == 2) return (state == 'E' || state == 'C') && matched > 0;
    return state == 'E' && matched <= 0;
  }
  if (mode == 1) return state == 'R';
  // Adds up all four slots because the leg count is zero on this path and cannot bound the loop.
  // The 64-bit sum cannot overflow with four 32-bit quantities. State T with 0, 0, 2, 0 remaining
  // passes mode 2, and with all zero mode 3.
  std::int64_t remaining = 0;
  for (int i = 0; i < 4; ++i) remaining += strategy::LegRemainQty(r, i);
  if (mode == 2) return state == 'T' && remaining != 0;
  return state == 'T' && remaining == 0;
}

void RowBuilder::StrategyRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    if (p == nullptr) return;
    const auto& r = *static_cast<const TSpreadOrderRecord*>(p);
    if (!PassStrategyMode(r)) continue;
    const std::uint16_t code = strategy::Code(r);
    // The codes fall into three groups that do not overlap, each with its own switch: 13 alone,
    // 11, 12 and 14 together, and the rest. With only ShowCode13 off, codes 12 and 20 show and 13
    // does not.
    const bool codeShown = (code == 13 && filter_.ShowCode13) || ((code < 11 || code > 14) && filter_.ShowOtherCodes) ||
                           ((code == 11 || code == 12 || code == 14) && filter_.ShowCodes11To14);
    if (!codeShown) continue;
    const char sub = strategy::SubStatus(r);
    // Each hide switch drops its own letters; a sub-status outside the three groups is untouched
    // by them.
    if (filter_.HideStatusGH && (sub == 'G' || sub == 'H')) continue;
    if (filter_.HideStatus9A && (sub == '9' || sub == 'A')) continue;
    if (filter_.HideStatusBFI && (sub == 'B' || sub == 'F' || sub == 'I')) continue;
    if (!InList(filter_.UserRange, strategy::UserNo(r))) continue;
    state_.rows.Add(p);
  }
}

void RowBuilder::SpreadPositionRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    if (p == nullptr) return;
    const auto& r = *static_cast<const TPositionSummary*>(p);
    if (!InList(filter_.UserList, Field(r.UserNo))) continue;
    if (!filter_.ContractFilter.empty() && !InList(filter_.ContractFilter, SpreadPositionContractText(r.Contract))) {
      continue;
    }
    // Flat positions are dropped by the total of both sides, not by their difference: 3 bought and
    // 3 sold make 6, and the row stays.
    if (spreadpos::BuyQty(r) + spreadpos::SellQty(r) == 0) continue;
    if (!InList(filter_.UserRange, Field(r.UserNo))) continue;
    if (!InList(filter_.ExchangeList, Exchange(r.Contract.ExchangeNo))) continue;
    state_.rows.Add(p);
  }
}

// Lists close records last source entry first. The contract filter matches any part of the text
// here, as it does for orders.
void RowBuilder::CloseRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (auto it = source.rbegin(); it != source.rend(); ++it) {
    if (*it == nullptr) continue;
    const auto& c = *static_cast<const TClose*>(*it);
    if (!filter_.ContractFilter.empty() &&
        PositionContractText(c.Key.Key).find(filter_.ContractFilter) == std::string::npos) {
      continue;
    }
    if (!InList(filter_.ExchangeList, Exchange(c.Key.Key.ExchangeNo))) continue;
    if (!CharInList(filter_.DirectList, closed::Direct(c))) continue;
    if (!InList(filter_.UserRange, Field(c.UserNo))) continue;
    state_.rows.Add(*it);
  }
}

// Keeps the summaries in source order and leaves out those with quantity zero. A null entry ends
// the walk.
void RowBuilder::SummaryRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  for (const void* p : source) {
    if (p == nullptr) return;
    const auto& s = *static_cast<const TCombPosition*>(p);
    if (summary::Qty(s) == 0) continue;
    if (!InList(filter_.UserList, Field(s.UserNo))) continue;
    if (!filter_.ContractFilter.empty() &&
        OrderContractText(s.Contract).find(filter_.ContractFilter) == std::string::npos) {
      continue;
    }
    if (!InList(filter_.ExchangeList, Exchange(s.Contract.ExchangeNo))) continue;
    if (!CharInList(filter_.DirectList, s.Direct)) continue;
    if (!InList(filter_.UserRange, Field(s.UserNo))) continue;
    state_.rows.Add(p);
  }
}

void RowBuilder::LocalSpreadRows() {
  const auto& source = Source();
  state_.rows.Reserve(static_cast<std::uint32_t>(source.size()));
  IVornApi* feed = center_.services_.feed;
  for (const void* p : source) {
    if (p == nullptr) continue;
    const auto& r = *static_cast<const TSpreadRow*>(p);
    // A spread without legs is not shown, whatever the filters say.
    if (r.LegCount == 0) continue;
    if (!InList(filter_.UserList, localspread::UserNo(r))) continue;
    if (!filter_.ContractFilter.empty()) {
      // The filter is matched against the feed's contract name, not the number in the record. The
      // buffer starts zeroed, so without a feed the name is empty and a filter that is set drops
      // the row.
      char name[101] = {};
      if (feed != nullptr) feed->GetContractName(localspread::ContractNo(r).c_str(), name);
      // Ends the name within the buffer even if all 101 bytes were filled, because the std::string
      // made from it reads up to the first zero.
      name[100] = '\0';
      if (std::string(name).find(filter_.ContractFilter) == std::string::npos) continue;
    }
    state_.rows.Add(p);
  }
}

// Fills state_.rows for the current kind. Each walk casts the source entries to its own record
// type without a check, so a new kind needs a branch that matches what its source list holds. A
// kind with no branch ends in the plain copy at the bottom, without filters.
void RowBuilder::Rebuild() {
  const int kind = state_.kind;
  // Leaves 0, 1, 15, 22 and 23 for the direct walk. 21, 27 and 29 list children of a parent, and
  // 30 falls through to the plain copy, although Sort still orders it as orders.
  if (OrderKind(kind) && kind != 21 && kind != 27 && kind != 29 && kind != 30) {
    OrderRows(Source(), state_.rows);
  } else if (kind == 21 || kind == 27 || kind == 29) {
    ChildRows();
  } else if (FillKind(kind)) {
    FillRows();
  } else if (PositionKind(kind)) {
    PositionRows();
  } else if (kind == 17) {
    FundRows();
  } else if (kind == 24 || kind == 28) {
    StateRows();
  } else if (kind == 13) {
    StrategyRows();
  } else if (kind == 8 || kind == 9) {
    SpreadPositionRows();
  } else if (kind == 10) {
    CloseRows();
  } else if (kind == 19) {
    SummaryRows();
  } else if (kind == 31 || kind == 32) {
    LocalSpreadRows();
  } else if (kind == 20) {
    state_.rows.Clear();
    for (const void* p : Source()) {
      if (p == nullptr) continue;
      const auto& g = *static_cast<const TConditionGroup*>(p);
      bool pass = filter_.TextSearch.empty();
      // The first text that contains the search ends the loop. The clamp bounds the record's own
      // count to five texts, and strnlen reads a text that fills its 128 bytes without running
      // past it.
      for (int i = 0; !pass && i < std::clamp(g.TextCount, 0, 5); ++i) {
        pass = std::string(g.Texts[i], strnlen(g.Texts[i], 128)).find(filter_.TextSearch) != std::string::npos;
      }
      if (pass) state_.rows.Add(p);
    }
    // The last group of the source comes first. SortAndTotal leaves kind 20 alone, so this order
    // is the one shown.
    std::reverse(state_.rows.items().begin(), state_.rows.items().end());
  } else if (kind == 14) {
    state_.rows.Clear();
    const auto& source = Source();
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
      if (*it == nullptr) continue;
      const auto& r = *static_cast<const TSelfMatchRecord*>(*it);
      if (!filter_.ContractFilter.empty() &&
          Field(r.CodeText).find(filter_.ContractFilter) == std::string::npos) {
        continue;
      }
      if (!InList(filter_.UserRange, Field(r.UserNo)) || !InList(filter_.ExchangeList, Field(r.ExchangeNo))) continue;
      state_.rows.Add(*it);
    }
  } else {
    // Plain copies (12, 16 newest first, 18, 25): the source as it stands.
    state_.rows.Clear();
    const auto& source = Source();
    if (kind == 16) {
      for (auto it = source.rbegin(); it != source.rend(); ++it) {
        if (*it != nullptr) state_.rows.Add(*it);
      }
    } else {
      for (const void* p : source) {
        if (p != nullptr) state_.rows.Add(p);
      }
    }
  }
}

// ---- Sort ------------------------------------------------------------------------

namespace {

int CompareText(const std::string& a, const std::string& b) {
  // One byte more than the shorter text is compared, so its terminator decides when it is a prefix
  // of the other: "ab" against "abc" compares zero with 'c' and comes first. Texts of equal length
  // end on two equal terminators and can return 0.
  return std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()) + 1);
}

// The sort itself is instantiated once per key type, not once per column:
// every column's key lambda would otherwise bring two copies of std::sort.
template <typename K>
void SortKeyed(std::vector<std::pair<K, const void*>>& keyed, bool descending) {
  auto less = [](const std::pair<K, const void*>& a, const std::pair<K, const void*>& b) {
    // Text keys go by their bytes through CompareText; numbers and the pair key of the strategy
    // orders use their own less-than.
    if constexpr (std::is_same_v<K, std::string>) {
      return CompareText(a.first, b.first) < 0;
    } else {
      return a.first < b.first;
    }
  };
  // Descending swaps the arguments instead of negating the result. With a negated test two equal
  // keys would each come before the other, which std::sort does not allow. The sort is not stable,
  // so rows with equal keys may end up in any order among themselves.
  if (descending) {
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(b, a); });
  } else {
    std::sort(keyed.begin(), keyed.end(), less);
  }
}

// Computes each row's key once, sorts pairs of key and pointer, and writes the pointers back into
// the same vector. The comparisons thus do not build contract texts again. The call key(nullptr)
// sits inside decltype and is never run.
template <typename Key>
void SortBy(std::vector<const void*>& rows, bool descending, Key key) {
  using K = std::decay_t<decltype(key(nullptr))>;
  std::vector<std::pair<K, const void*>> keyed;
  keyed.reserve(rows.size());
  for (const void* r : rows) keyed.emplace_back(key(r), r);
  SortKeyed(keyed, descending);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
}

// A zero character becomes an empty text, which sorts before any letter and adds nothing when
// joined to an exchange name.
std::string Ch(char c) { return c != '\0' ? std::string(1, c) : std::string(); }

}  // namespace

// Orders state_.rows in place. A column number has a meaning only together with the kind: 12 is
// the open price for positions and the average price for summaries. For most kinds an unknown
// column falls back to a default key. Total records have to be out of the rows by now, or they
// would be sorted in among the others.
void RowBuilder::Sort() {
  auto& rows = state_.rows.items();
  const int kind = state_.kind;
  const int column = entry_.req.SortColumn;
  const bool descending = entry_.req.SortDescending != 0;
  // The keys below dereference each row, so a single null entry leaves the whole table in its
  // present order.
  if (std::find(rows.begin(), rows.end(), nullptr) != rows.end()) return;
  if (OrderKind(kind)) {
    auto o = [](const void* r) -> const TOrder& { return *static_cast<const TOrder*>(r); };
    switch (column) {
      case 0: SortBy(rows, descending, [&](const void* r) { return Ch(o(r).Insert.Direct); }); return;
      case 1:
        SortBy(rows, descending, [&](const void* r) {
          return Field(o(r).Insert.Contract.ExchangeNo) + Ch(o(r).Insert.Hedge);
        });
        return;
      case 2: SortBy(rows, descending, [&](const void* r) { return OrderContractText(o(r).Insert.Contract); }); return;
      case 6: SortBy(rows, descending, [&](const void* r) { return Ch(o(r).Insert.Offset); }); return;
      case 33:
        SortBy(rows, descending, [&](const void* r) {
          // An order without an update time sorts by its insert time, so it takes its place among
          // the updated ones instead of gathering at one end.
          const std::string update = order::UpdateTime(o(r));
          return update.empty() ? order::InsertTime(o(r)) : update;
        });
        return;
      case 34: SortBy(rows, descending, [&](const void* r) { return Ch(order::Mark(o(r))); }); return;
      case 39: SortBy(rows, descending, [&](const void* r) { return order::InsertTime(o(r)); }); return;
      default: SortBy(rows, descending, [&](const void* r) { return o(r).OrderId; }); return;
    }
  }
  if (FillKind(kind)) {
    auto m = [](const void* r) -> const TMatch& { return *static_cast<const TMatch*>(r); };
    switch (column) {
      case 3: SortBy(rows, descending, [&](const void* r) { return Field(m(r).UserNo); }); return;
      case 0: SortBy(rows, descending, [&](const void* r) { return Ch(m(r).Direct); }); return;
      case 6: SortBy(rows, descending, [&](const void* r) { return Ch(m(r).Offset); }); return;
      case 60:
        SortBy(rows, descending, [&](const void* r) {
          // The first ten characters are the key. A shorter text gives an empty key, first when
          // ascending and last when descending.
          const std::string t = Field(m(r).MatchDateTime);
          return t.size() < 10 ? std::string() : t.substr(0, 10);
        });
        return;
      case 61: SortBy(rows, descending, [&](const void* r) { return Field(m(r).MatchDateTime); }); return;
      case 38: SortBy(rows, descending, [&](const void* r) { return Field(m(r).OrderNo); }); return;
      case 67: SortBy(rows, descending, [&](const void* r) { return Field(m(r).MatchNo); }); return;
      case 64: SortBy(rows, descending, [&](const void* r) { return m(r).MatchFee; }); return;
      case 70: SortBy(rows, descending, [&](const void* r) { return m(r).MatchQty; }); return;
      case 69: SortBy(rows, descending, [&](const void* r) { return fill::FillAmountA(m(r)); }); return;
      case 68: SortBy(rows, descending, [&](const void* r) { return fill::CoverProfit(m(r)); }); return;
      case 71: SortBy(rows, descending, [&](const void* r) { return fill::CoverProfitByTrade(m(r)); }); return;
      default: SortBy(rows, descending, [&](const void* r) { return PositionContractText(m(r).Contract); }); return;
    }
  }
  if (PositionKind(kind)) {
    auto p = [](const void* r) -> const TPosition& { return *static_cast<const TPosition*>(r); };
    switch (column) {
      case 0: SortBy(rows, descending, [&](const void* r) { return Ch(p(r).Direct); }); return;
      case 12: SortBy(rows, descending, [&](const void* r) { return p(r).OpenPrice; }); return;
      case 11: SortBy(rows, descending, [&](const void* r) { return p(r).PositionQty; }); return;
      case 19: SortBy(rows, descending, [&](const void* r) { return position::FloatProfit(p(r)); }); return;
      case 20: SortBy(rows, descending, [&](const void* r) { return position::DailyFloatProfit(p(r)); }); return;
      case 21:
        SortBy(rows, descending, [&](const void* r) {
          // Price gain from the holder's side, per unit and without the quantity: opened at 100
          // and marked at 105, a 'B' position gives 5 and any other -5.
          const double gain = position::MarkPrice(p(r)) - p(r).OpenPrice;
          return p(r).Direct == 'B' ? gain : -gain;
        });
        return;
      case 22: SortBy(rows, descending, [&](const void* r) { return position::AvailableQty(p(r)); }); return;
      case 8: SortBy(rows, descending, [&](const void* r) { return Ch(p(r).Contract.CommodityType); }); return;
      case 1:
        SortBy(rows, descending, [&](const void* r) { return Field(p(r).Contract.ExchangeNo) + Ch(p(r).Hedge); });
        return;
      case 5: SortBy(rows, descending, [&](const void* r) { return Field(p(r).Contract.ExchangeNo); }); return;
      case 23: SortBy(rows, descending, [&](const void* r) { return Ch(p(r).IsCombDerived); }); return;
      case 67: SortBy(rows, descending, [&](const void* r) { return Field(p(r).MatchNo); }); return;
      case 3: SortBy(rows, descending, [&](const void* r) { return Field(p(r).UserNo); }); return;
      case 25: SortBy(rows, descending, [&](const void* r) { return p(r).Deposit; }); return;
      case 36: case 37: {
        ITradeData* hub = center_.services_.tradeData;
        // With a capped order list in the hub the rows keep the order they have; no other column
        // is used in its place.
        if (hub != nullptr && hub->IsOrderShowCapped()) return;
        SortBy(rows, descending, [&](const void* r) {
          // The order is reached through the match that opened the position. If either link is
          // missing the key is empty, so such rows gather at one end.
          const TMatch* open = p(r).OpenMatch;
          const TOrder* ord = open != nullptr ? open->Order : nullptr;
          if (ord == nullptr) return std::string();
          return column == 36 ? Field(ord->OrderNo) : Field(ord->SystemNo);
        });
        return;
      }
      default: SortBy(rows, descending, [&](const void* r) { return PositionContractText(p(r).Contract); }); return;
    }
  }
  switch (kind) {
    case 24:
      if (column == 9) {
        SortBy(rows, descending, [](const void* r) { return Ch(static_cast<const TExt1Record*>(r)->State); });
      } else {
        SortBy(rows, descending, [](const void* r) { return static_cast<const TExt1Record*>(r)->Insert.RecordId; });
      }
      return;
    case 28:
      // Highest id first, whatever the direction asked.
      SortBy(rows, true, [](const void* r) { return static_cast<const TExt2Record*>(r)->RecordId; });
      return;
    case 14:
      SortBy(rows, descending, [](const void* r) { return Field(static_cast<const TSelfMatchRecord*>(r)->CodeText); });
      return;
    case 10:
      SortBy(rows, descending, [](const void* r) { return PositionContractText(static_cast<const TClose*>(r)->Key.Key); });
      return;
    case 8: case 9: {
      using namespace spreadpos;
      auto s = [](const void* r) -> const TPositionSummary& { return *static_cast<const TPositionSummary*>(r); };
      switch (column) {
        case 3: SortBy(rows, descending, [&](const void* r) { return Field(s(r).UserNo); }); return;
        case 13: SortBy(rows, descending, [&](const void* r) { return BuyQty(s(r)); }); return;
        case 14: SortBy(rows, descending, [&](const void* r) { return SellQty(s(r)); }); return;
        case 15:
          SortBy(rows, descending, [&](const void* r) {
            const auto& x = s(r);
            // Average price weighted by quantity over the two parts: 2 at 10 and 3 at 20 give 80 /
            // 5, about 16. The small addend makes an empty side 0 instead of 0 / 0, whose NaN
            // would break the ordering std::sort relies on.
            return (BuyPrice1(x) * BuyQty1(x) + BuyPrice2(x) * BuyQty2(x)) / (BuyQty1(x) + BuyQty2(x) + 1e-6);
          });
          return;
        case 16:
          SortBy(rows, descending, [&](const void* r) {
            const auto& x = s(r);
            return (SellPrice1(x) * SellQty1(x) + SellPrice2(x) * SellQty2(x)) / (SellQty1(x) + SellQty2(x) + 1e-6);
          });
          return;
        case 17:
          // Quantity less both frozen parts: 6 bought with 1 and 2 frozen sorts as 3. The next
          // column does the same for the sell side.
          SortBy(rows, descending,
                 [&](const void* r) { return BuyQty(s(r)) - BuyFrozen1(s(r)) - BuyFrozen2(s(r)); });
          return;
        case 18:
          SortBy(rows, descending,
                 [&](const void* r) { return SellQty(s(r)) - SellFrozen1(s(r)) - SellFrozen2(s(r)); });
          return;
        case 5: SortBy(rows, descending, [&](const void* r) { return Field(s(r).Contract.ExchangeNo); }); return;
        case 8: SortBy(rows, descending, [&](const void* r) { return Ch(s(r).Contract.CommodityType); }); return;
        default:
          SortBy(rows, descending, [&](const void* r) { return SpreadPositionContractText(s(r).Contract); });
          return;
      }
    }
    case 13:
      // By group, and within a group by id: a record without a group sorts
      // by its id, one in a group by the group and then its id.
      SortBy(rows, descending, [](const void* r) {
        const auto& s = *static_cast<const TSpreadOrderRecord*>(r);
        const std::int32_t group = strategy::GroupId(s);
        const double id = static_cast<double>(strategy::Id(s));
        // An id is below 4.3e9, so its share stays under 0.43 and never reaches the next group:
        // group 7 with id 120 gives 7.000000012. For a large group a double cannot hold that share
        // exactly, and at group 1000000000 ids 1 and 2 give the same number; the id as second part
        // of the pair then decides.
        return std::make_pair(group == 0 ? id : group + id / 1e10, strategy::Id(s));
      });
      return;
    case 19: {
      auto s = [](const void* r) -> const TCombPosition& { return *static_cast<const TCombPosition*>(r); };
      switch (column) {
        case 0: SortBy(rows, descending, [&](const void* r) { return Ch(s(r).Direct); }); return;
        case 12: SortBy(rows, descending, [&](const void* r) { return summary::AveragePrice(s(r)); }); return;
        case 11: SortBy(rows, descending, [&](const void* r) { return summary::Qty(s(r)); }); return;
        case 1:
          SortBy(rows, descending, [&](const void* r) { return Field(s(r).Contract.ExchangeNo) + Ch(s(r).Hedge); });
          return;
        case 3: SortBy(rows, descending, [&](const void* r) { return Field(s(r).UserNo); }); return;
        case 25: SortBy(rows, descending, [&](const void* r) { return summary::SecondPrice(s(r)); }); return;
        default: SortBy(rows, descending, [&](const void* r) { return OrderContractText(s(r).Contract); }); return;
      }
    }
    case 31: case 32:
      if (column == 1) {
        SortBy(rows, descending, [](const void* r) {
          const auto& s = *static_cast<const TSpreadRow*>(r);
          std::string flags;
          // Joins the first flag of each leg in leg order, so two legs flagged B and S sort under
          // "BS". LegCount caps the loop at the four legs the record holds.
          for (int i = 0; i < localspread::LegCount(s); ++i) flags += static_cast<char>(s.LegFlags1[i]);
          return flags;
        });
      } else {
        SortBy(rows, descending, [](const void* r) { return Ch(static_cast<char>(static_cast<const TSpreadRow*>(r)->Flag109)); });
      }
      return;
    // Kinds without a key of their own keep the order Rebuild gave them.
    default:
      return;
  }
}

// ---- Totals --------------------------------------------------------------------

double RowBuilder::RateOf(const char* currencyNo, const void* record) const {
  ITradeData* hub = center_.services_.tradeData;
  // Without a hub or a known currency the rate is 1, so amounts enter the sums unconverted instead
  // of vanishing.
  if (hub == nullptr) return 1.0;
  // The record's own address is passed as the second text, so whatever record comes in here has to
  // begin with the text the hub looks up.
  const TUserCurrency* currency = hub->FindCurrency(currencyNo, static_cast<const char*>(record));
  return currency != nullptr ? currency->ExchangeRate : 1.0;
}

// Takes the total out of the rows, sorts, adds up and appends it again. The order matters: a total
// left in from an earlier run would be sorted among the fills and added to itself. The rows hold
// its address, so the record has to outlive them. An empty table gets no total.
void RowBuilder::FillTotal(TMatch& total) {
  state_.rows.Remove(&total);
  Sort();
  auto& rows = state_.rows.items();
  if (rows.empty()) return;
  // Starts from a blank record, which clears the last sums and leaves all fields not set below
  // empty.
  total = TMatch{};
  double fee = 0, amount = 0, cover = 0, coverTrade = 0;
  std::int32_t qty = 0;
  for (const void* p : rows) {
    const auto& m = *static_cast<const TMatch*>(p);
    qty += m.MatchQty;
    fee += m.MatchFee;
    amount += fill::FillAmountA(m);
    cover += fill::CoverProfit(m);
    coverTrade += fill::CoverProfitByTrade(m);
  }
  total.MatchQty = qty;
  total.MatchFee = fee;
  total.Premium = amount;
  total.MatchValue2 = cover;
  total.MatchValue3 = coverTrade;
  // Added after the sort, so it stays last in both directions.
  state_.rows.Add(&total);
}

// Same steps as FillTotal, but the total lives in state_, one for each table state, and the money
// amounts are converted by each row's currency rate before they are added.
void RowBuilder::PositionTotal() {
  TPosition& total = state_.total;
  state_.rows.Remove(&total);
  Sort();
  auto& rows = state_.rows.items();
  if (rows.empty()) return;
  total = TPosition{};
  for (const void* p : rows) {
    const auto& r = *static_cast<const TPosition*>(p);
    const double rate = RateOf(r.CurrencyNo, &r);
    total.PositionQty += r.PositionQty;
    total.FloatProfit += r.FloatProfit * rate;
    total.FloatProfitTrade += r.FloatProfitTrade * rate;
    total.Deposit += r.Deposit * rate;
    total.Deposit2 += r.Deposit2 * rate;
    // Values 1 to 5 are added without the rate: at rate 7 a float profit of 10 adds 70 above,
    // while a value of 10 adds 10 here. Entry 0 stays zero.
    for (int i = 1; i <= 5; ++i) total.PositionValues[i] += r.PositionValues[i];
  }
  state_.rows.Add(&total);
}

void RowBuilder::FundTotal() {
  TMoney& total = center_.fundTotal_;
  // Comes before the early returns, so an old total disappears even when no new one is made.
  state_.rows.Remove(&total);
  ITradeData* hub = center_.services_.tradeData;
  IVornApi* feed = center_.services_.feed;
  if (hub == nullptr || feed == nullptr) return;
  const char source = feed->GetSourceType();
  if (source != 1 && source != 2 && source != 4) return;
  TContainer users;
  hub->GetUserInfos(&users, "");
  // With fewer than two users there is no total, and the rows keep their source order because the
  // sort comes after this check.
  if (users.Count() < 2) return;
  // Funds sort by user number whatever column was asked for; only the direction is taken from the
  // request.
  SortBy(state_.rows.items(), entry_.req.SortDescending != 0,
         [](const void* r) { return Field(static_cast<const TMoney*>(r)->UserNo); });
  total = TMoney{};
  const std::string name = platform::FromWide(L"资金合计");
  // Copies at most one byte less than the field holds. The record was just blanked, so the last
  // byte stays zero and ends the text.
  std::memcpy(total.UserNo, name.data(), std::min(name.size(), sizeof(total.UserNo) - 1));
  (void)kFundTotalUser;
  // Plain sums over the rows that passed the filters, with no currency rate applied. The total is
  // not among them, having been removed at the top.
  for (const void* p : state_.rows.items()) {
    const auto& m = *static_cast<const TMoney*>(p);
    total.PreBalance += m.PreBalance;
    total.PrevEquity += m.PrevEquity;
    total.PreAvailable += m.PreAvailable;
    total.CashIn += m.CashIn;
    total.CashOut += m.CashOut;
    total.FrozenFee += m.FrozenFee;
    total.FrozenDeposit += m.FrozenDeposit;
    total.Fee += m.Fee;
    total.CoverProfit += m.CoverProfit;
    total.CoverProfitTBT += m.CoverProfitTBT;
    total.FloatProfit += m.FloatProfit;
    total.FloatProfitTBT += m.FloatProfitTBT;
    total.Deposit += m.Deposit;
    total.StaticEquity += m.StaticEquity;
    total.Equity += m.Equity;
    total.Available += m.Available;
    total.ReserveBalance += m.ReserveBalance;
    total.NetProfit += m.NetProfit;
  }
  // Worked out from the sums, since ratios cannot be added up: 10 frozen deposit, 2 frozen fee and
  // 88 deposit over an equity of 200 give 0.5. With zero equity the rate keeps the 0 of the blank
  // record.
  if (total.Equity != 0) total.RiskRate = (total.FrozenDeposit + total.FrozenFee + total.Deposit) / total.Equity;
  // Previous balance plus money in less money out: 1000 + 50 - 250 is 800, and a net profit of 40
  // returns 0.05. A zero base leaves the rate at 0.
  const double base = total.CashIn + total.PreBalance - total.CashOut;
  if (base != 0) total.ReturnRate = total.NetProfit / base;
  // The fund total goes to the top, where the fill and position totals go to the end.
  state_.rows.AddFront(&total);
}

// Second step after Rebuild. The total methods do their own sorting, because the old total must
// leave the rows first and the new one must come in after. Kinds 3 and 6 are sorted like their
// neighbours but get no total.
void RowBuilder::SortAndTotal() {
  switch (state_.kind) {
    case 2: FillTotal(center_.fillTotal2_); return;
    case 4: FillTotal(center_.fillTotal4_); return;
    case 5: case 7: PositionTotal(); return;
    case 17: FundTotal(); return;
    case 20: case 12: case 16: case 18: case 25: case 26: return;
    default: Sort(); return;
  }
}

// ---- Summaries and actions --------------------------------------------------------

void RowBuilder::PositionSummary(TTablePositionSummary& out) {
  out = TTablePositionSummary{};
  for (const void* p : state_.rows.items()) {
    // The total is known by its address and skipped; counted as a row it would double each sum.
    if (p == nullptr || p == &state_.total) continue;
    const auto& r = *static_cast<const TPosition*>(p);
    // Rows without a position number do not count.
    if (r.PositionNo[0] == '\0') continue;
    const double rate = RateOf(r.CurrencyNo, &r);
    out.TotalQty += r.PositionQty;
    out.FloatProfit += position::FloatProfit(r) * rate;
    out.DailyFloatProfit += position::DailyFloatProfit(r) * rate;
    out.Margin += r.Deposit * rate;
    if (r.Contract.CommodityType == 'O') {
      if (r.Direct == 'S') out.OptionMarketValue += position::MarketValue(r) * rate;
      if (r.Direct == 'B') out.OptionMarketValue -= position::MarketValue(r) * rate;
    }
    // What is held but not available counts as frozen: 10 held with 7 available gives 3.
    const std::int32_t frozen = r.PositionQty - position::AvailableQty(r);
    if (r.Direct == 'B') {
      out.LongFrozenQty += frozen;
      out.LongQty += r.PositionQty;
    } else if (r.Direct == 'S') {
      out.ShortFrozenQty += frozen;
      out.ShortQty += r.PositionQty;
    }
  }
}

void RowBuilder::SelfMatchSummary(TSelfMatchSummary& out) {
  out = TSelfMatchSummary{};
  // The place in this table is the index in out.Counts, so DCE counts land in Counts[1].
  // Reordering it would move the counts to other slots; records of another exchange are not
  // counted.
  static const char* kExchanges[4] = {"ZCE", "DCE", "SHFE", "CFFEX"};
  for (const void* p : state_.rows.items()) {
    if (p == nullptr) continue;
    const auto& r = *static_cast<const TSelfMatchRecord*>(p);
    const std::string exchange = Field(r.ExchangeNo);
    for (int i = 0; i < 4; ++i) {
      if (exchange == kExchanges[i]) out.Counts[i] += r.SelfMatchCount;
    }
  }
}

// Action 2 writes a summary to out; the others send nothing themselves but push closures onto
// calls for the caller to run. So out must have room for a TTableSummary with action 2, and calls
// must not be null with the others.
bool RowBuilder::Action(std::uint8_t action, void* out, std::vector<std::function<void()>>* calls) {
  const auto& rows = state_.rows.items();
  const int kind = state_.kind;
  if (action == 2) {
    TTableSummary summary{};
    const std::string name = Field(entry_.req.TableName);
    // At most 20 bytes go into a summary that starts zeroed.
    std::memcpy(summary.TableName, name.data(), std::min<size_t>(name.size(), 20));
    summary.RowCount = static_cast<std::int32_t>(rows.size());
    // Books one row under its side and, when offsets is set, also as opening ('1' or 'O') or
    // closing ('2', 'C' or 'T'). Positions and summaries carry no offset and pass false.
    auto add = [&](char direct, char offset, std::int32_t qty, bool offsets) {
      if (direct == 'B') summary.BuyQty += qty;
      if (direct == 'S') summary.SellQty += qty;
      if (!offsets) return;
      if (offset == '1' || offset == 'O') summary.OpenQty += qty;
      if (offset == '2' || offset == 'C' || offset == 'T') summary.CloseQty += qty;
    };
    for (const void* p : rows) {
      if (p == nullptr) continue;
      if (kind == 0 || kind == 1 || kind == 15 || kind == 22 || kind == 23) {
        const auto& o = *static_cast<const TOrder*>(p);
        add(o.Insert.Direct, o.Insert.Offset, o.Insert.OrderQty, true);
      } else if (FillKind(kind)) {
        // The kind 2 and 4 totals sit in the rows as ordinary pointers; only their addresses tell
        // them from fills.
        if (p == &center_.fillTotal2_ || p == &center_.fillTotal4_) continue;
        const auto& m = *static_cast<const TMatch*>(p);
        add(m.Direct, m.Offset, m.MatchQty, true);
      } else if (PositionKind(kind)) {
        if (p == &state_.total) continue;
        const auto& r = *static_cast<const TPosition*>(p);
        add(r.Direct, 0, r.PositionQty, false);
      } else if (kind == 8) {
        const auto& r = *static_cast<const TPositionSummary*>(p);
        // One spread row can hold both sides, so it adds to both sums and does not go through add.
        summary.BuyQty += spreadpos::BuyQty1(r) + spreadpos::BuyQty2(r);
        summary.SellQty += spreadpos::SellQty1(r) + spreadpos::SellQty2(r);
      } else if (kind == 19) {
        const auto& r = *static_cast<const TCombPosition*>(p);
        add(r.Direct, 0, summary::Qty(r), false);
      } else if (kind == 10) {
        const auto& c = *static_cast<const TClose*>(p);
        add(closed::Direct(c), 0, closed::Qty(c), false);
        // A close record has no offset to read; its quantity counts as closed in addition to its
        // side.
        summary.CloseQty += closed::Qty(c);
      } else if (kind == 14) {
        const auto& r = *static_cast<const TSelfMatchRecord*>(p);
        add(r.Direct, 0, r.Qty, false);
      }
    }
    summary.TotalQty = summary.BuyQty + summary.SellQty;
    std::memcpy(out, &summary, sizeof(summary));
    return true;
  }
  // Strategy rows are not TOrder records and need their own path. Action 1 goes on to the loop
  // below, which skips them because 13 is not an order kind.
  if (kind == 13 && action != 1) return StrategyAction(action, calls);
  ITradeApi* api = center_.services_.tradeApi;
  ISharedServices* shared = center_.services_.shared;
  if (action == 0) {
    if (shared == nullptr) return true;
    // Shared because std::function copies its closure: all copies use one map, which lives until
    // the last is gone. The map holds pointers, so the orders themselves must still exist when the
    // call runs. Keyed by order id, an order listed twice is cancelled once.
    auto orders = std::make_shared<std::map<std::int32_t, const TOrder*>>();
    for (const void* p : rows) {
      if (p == nullptr || !OrderKind(kind)) continue;
      const auto& o = *static_cast<const TOrder*>(p);
      // The zero test has to come first: strchr also finds the terminator, so an order with no
      // state would count as one that can be cancelled.
      if (o.OrderState != '\0' && std::strchr("124578CDE", o.OrderState) != nullptr &&
          order::CancelExclusion(o) != 'Y') {
        (*orders)[o.OrderId] = &o;
      }
    }
    // One call covers all the orders collected; with none, nothing is queued.
    if (!orders->empty()) calls->push_back([shared, orders] { shared->CancelOrderMap(orders.get(), ""); });
    return true;
  }
  // 1: resume paused 'P' orders; 3: suspend working ones; 4: resume suspended ones.
  if (api == nullptr) return false;
  for (const void* p : rows) {
    // A null row ends the action with false, while calls queued for earlier rows stay in the list.
    if (p == nullptr) return false;
    if (!OrderKind(kind)) continue;
    const auto& o = *static_cast<const TOrder*>(p);
    // Deleted orders may be on show for some users but are neither suspended nor resumed.
    if (order::Hidden(o)) continue;
    const std::uint32_t id = static_cast<std::uint32_t>(o.OrderId);
    if (action == 1 && order::StrategyType(o) == 'P' && o.OrderState == '2') {
      // The closure keeps the id and not the record, so it does not depend on the row still being
      // there when it runs.
      calls->push_back([api, id] { api->ResumeOrder(id); });
    } else if (action == 3 && o.OrderState == '2') {
      calls->push_back([api, id] { api->SuspendOrder(id); });
    } else if (action == 4 && o.OrderState == 'D') {
      calls->push_back([api, id] { api->ResumeOrder(id); });
    }
  }
  return true;
}

// Strategy orders: 0 cancels the running ones whose child order (the first
// linked order) is missing or in state 'A', 3 suspends the running ones, 4
// resumes the suspended ones, through SharedServices.
bool RowBuilder::StrategyAction(std::uint8_t action, std::vector<std::function<void()>>* calls) {
  ISharedServices* shared = center_.services_.shared;
  const auto& rows = state_.rows.items();
  if (action == 0) {
    // Without SharedServices a cancel counts as done with nothing queued, while suspend and resume
    // below report false.
    if (shared == nullptr) return true;
    for (const void* p : rows) {
      if (p == nullptr) continue;
      const auto& r = *static_cast<const TSpreadOrderRecord*>(p);
      if (strategy::State(r) != 'R') continue;
      const char child = ChildState(strategy::Id(r));
      // Zero is ChildState's answer for no child order. Any other state than 'A' means the first
      // linked order is present and further along, and the strategy order is left alone.
      if (child != 0 && child != 'A') continue;
      const std::uint32_t id = strategy::Id(r);
      calls->push_back([shared, id] { shared->SpreadOrderCancel(id); });
    }
    return true;
  }
  if (shared == nullptr) return false;
  for (const void* p : rows) {
    if (p == nullptr) return false;
    const auto& r = *static_cast<const TSpreadOrderRecord*>(p);
    const std::uint32_t id = strategy::Id(r);
    // Suspend and resume go by the second state, not the one the cancel above tests. Its letters
    // are used as Action uses an order's state: '2' can be suspended and 'D' resumed.
    if (action == 3 && strategy::SecondState(r) == '2') {
      calls->push_back([shared, id] { shared->AutoOrderOp22(id, 2, ""); });
    } else if (action == 4 && strategy::SecondState(r) == 'D') {
      calls->push_back([shared, id] { shared->AutoOrderOp23(id, 2, ""); });
    }
  }
  return true;
}

}  // namespace tradeledger
