// EtfTrade's order answers: the entry, withdrawal and lock answers, the
// day's order and fill lists, the order (33012) and fill (33011) pushes, the
// pushes held while the day loads and their replay.
//
// Everything here runs on the T2 link thread. The hub's records change only
// under the hub's data lock; the copy taken there is what the hub is told,
// after the lock is let go. The held pushes are the link thread's.
#include <cstring>
#include <ctime>

#include "EtfCodes.h"
#include "EtfFieldCodes.h"
#include "EtfRecords.h"
#include "EtfTrade.h"
#include "GatewayOrders.h"
#include "GatewayText.h"
#include "UfxHelpers.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;
using korvane::TMatch;
using korvane::TOrder;

namespace {

// The entry answer's "entrust_status" as the order's state.
char EntryState(char status) {
  // A status outside the cases falls to '1' instead of being refused, so an entry answer gives the
  // order a state whatever it carries.
  switch (status) {
    case '0': case '1': return '2';
    case '2': return '4';
    case '3': return '7';
    case '5': return 'A';
    case '6': return '9';
    case '7': return '5';
    case '8': return '6';
    case '9': return 'B';
    default: return '1';  // '4' among them
  }
}

// The code of a listed row: "optcontract_id", or "stock_code" when that is
// absent, empty or one blank.
bool ContractCodeOfRow(CWrapperUnPackerInterface* u, std::string* code) {
  // The result tells which field the code came from: true for "optcontract_id", false for
  // "stock_code". OnEtfOrderQryRsp picks the exchange for the contract key by it; the fill list
  // ignores it.
  const std::string id = Text(u, "optcontract_id");
  if (!id.empty() && id != " ") {
    *code = id;
    return true;
  }
  *code = Text(u, "stock_code");
  return false;
}

// The average of what was filled before and the fill; with nothing filled
// on either side it stays.
double FillAverage(double oldPrice, std::int32_t oldQty, double price, std::int32_t qty) {
  // Weighted by quantity: 2 filled at 1.0 and 6 more at 2.0 give (2 + 12) / 8 = 1.75. The sum is
  // made in doubles, so two large counts cannot overflow, and the a + b test keeps the division
  // off zero.
  const double a = static_cast<std::uint32_t>(oldQty), b = static_cast<std::uint32_t>(qty);
  return a + b > 0 ? (a * oldPrice + b * price) / (a + b) : oldPrice;
}

// Today's date by this machine's local clock, as year-month-day. The ten characters and the
// closing zero fit the buffer, and localtime_r fills the caller's own struct rather than a shared
// one.
std::string LocalDayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &local);
  return out;
}

}  // namespace

// ---- the hub's records ------------------------------------------------------------

bool EtfTrade::ChangeHubOrder(std::int32_t id, const std::string& no, const std::function<void(TOrder&)>& change,
                              TOrder* out) {
  // An id of zero or more picks the order by id and the number is ignored. A negative id picks it
  // by number and sign, and an empty number then finds nothing. On false neither the hub nor *out
  // has been touched.
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return false;
  const std::string sign = FieldText(Snapshot().Sign);
  data->LockData();
  TOrder* o = id >= 0 ? data->GetOrder(static_cast<std::uint32_t>(id))
                      : no.empty() ? nullptr : data->FindOrderByNo(no.c_str(), sign.c_str());
  if (o != nullptr) {
    // The change runs with the hub's lock held, so callers look up error texts and contract keys
    // before they get here. The copy is taken after it, still under the lock, so it shows exactly
    // the changed record.
    change(*o);
    *out = *o;
  }
  data->UnlockData();
  return o != nullptr;
}

// Runs the change once, either on the hub's record or on a new one, and fills *out both ways. The
// flag given to the change, and the return value, say whether the hub held the order. With look
// false the hub is not asked at all.
bool EtfTrade::ChangeOrderOrFresh(bool look, std::int32_t id, const std::string& no,
                                  const std::function<void(TOrder&, bool)>& change, TOrder* out) {
  if (look && ChangeHubOrder(id, no, [&](TOrder& o) { change(o, true); }, out)) return true;
  // Starts from zeros, so whatever the change leaves alone stays zero. The push handlers count on
  // that when they test ValidType for 0 to see that it was not set yet.
  TOrder fresh{};
  // The hub files what it is told by number and sign.
  Copy(fresh.Insert.Sign, FieldText(Snapshot().Sign));
  change(fresh, false);
  *out = fresh;
  return false;
}

void EtfTrade::AnswerOrderRequest(int handle, int error, const std::string& text, int unknownKind,
                                  const std::function<void(TOrder&)>& change) {
  std::int32_t id = 0;
  // An answer whose handle has no request on record cannot be tied to an order. An error then
  // still goes out as an event of the caller's kind, while a success is dropped.
  if (!RequestOf(handle, &id)) {
    if (error != 0) SendErrorEvent(error, text, unknownKind);
    return;
  }
  TOrder copy{};
  // The order is picked by the id noted with the request, not by number: before the entry answer
  // it need not have a number yet.
  if (!ChangeHubOrder(id, "", change, &copy)) {
    log_if(true, "order not exist, orderid: %08d", id);
    return;
  }
  Report(copy, error);
}

// Keyed by order number, so a later push for the same order replaces the earlier one and the
// replay reports just the latest state.
void EtfTrade::HoldOrder(const TOrder& order) { orderPushes_[FieldText(order.OrderNo)] = order; }

// The mapped text goes into the order's record, while the raw text is passed on for the event sent
// when the handle is unknown. The state becomes 'B' only with refused set; otherwise the order
// keeps its state and gets just the error.
void EtfTrade::RefuseOrderRequest(int handle, int error, const std::string& text, int unknownKind, bool refused) {
  const std::string mapped = ufx::cut_gbk(LookupErrorText(error, text), 200);
  AnswerOrderRequest(handle, error, text, unknownKind, [&](TOrder& o) {
    o.ErrorCode = error;
    Copy(o.ErrorText, mapped);
    if (refused) o.OrderState = 'B';
  });
}

bool EtfTrade::NextPage(int cursor, const std::string& position, int rows, int task) {
  // A page of fewer than 50 rows counts as the last one even when it carries a position: 50 rows
  // with a position ask for more, 49 end the list. A list ending exactly on a full page can
  // therefore cost one further query.
  if (position.empty() || rows < 50) return false;
  SetPaging(cursor, position);
  // True is returned even when nothing may be posted, so the caller does not take the list as
  // finished and move the login on.
  if (MayPost()) PostTask(task);
  return true;
}

korvane::TContractSignKey EtfTrade::KeyOfCode(const std::string& exchange, const std::string& code) {
  korvane::TContractSignKey key{};
  std::string reason;
  // A code that cannot be turned into a key is logged, not refused. The caller gets the key as
  // code_to_key left it, begun from zeros, and carries on with the order.
  if (!code_to_key(FieldText(Snapshot().Sign), exchange.c_str(), code, key, &reason)) log_if(true, "%s", reason.c_str());
  return key;
}

bool EtfTrade::HubHasFill(const std::string& matchNo) {
  korvane::ITradeData* data = trade_data();
  // Without hub data the fill counts as unknown, so callers treat it as new.
  if (data == nullptr) return false;
  const std::string sign = FieldText(Snapshot().Sign);
  data->LockData();
  const bool known = data->FindMatch(matchNo.c_str(), sign.c_str()) != nullptr;
  data->UnlockData();
  return known;
}

// ---- entry, withdrawal and lock answers -----------------------------------------

void EtfTrade::OnOrderEntryRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text,
                               bool lock) {
  const korvane::TLogin l = Snapshot();
  if (error != 0) {
    // A refused entry ends the order in state 'B'. The last number is the event kind used when the
    // handle is unknown: 0 for a lock request, 28 for an order.
    RefuseOrderRequest(handle, error, text, lock ? 0 : 28, true);
    return;
  }
  const int no = u != nullptr ? u->GetInt("entrust_no") : 0;
  const int time = u != nullptr ? u->GetInt("entrust_time") : 0;
  const char status = Char(u, "entrust_status");
  std::string when;
  // A time of 0, which a missing answer also gives, means no usable time came. The local clock
  // then supplies the hour, minute and second, but the day is the login's trade date in both
  // branches.
  if (time == 0) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    when = gateway::format_text("%s %02d:%02d:%02d", l.TradeDate, local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    when = FieldText(l.TradeDate) + " " + time_number_to_text(time);
  }
  const std::string mapped = ufx::cut_gbk(LookupErrorText(0, text), 200);
  AnswerOrderRequest(handle, 0, text, 0, [&](TOrder& o) {
    // Padded to ten digits, so 12345 becomes 0000012345. The lists and pushes build the number the
    // same way, and the hub finds orders by this text, so the formats must stay equal. With no
    // number in the answer the record keeps what it had.
    if (no != 0) Copy(o.OrderNo, numbered("%010d", no));
    Copy(o.OperNo, FieldText(l.UserNo));
    // A lock request takes '1' whatever status came with the answer; its later state arrives
    // through the "OTU" branch of OnEtfFillPush.
    o.OrderState = lock ? '1' : EntryState(status);
    Copy(o.InsertDateTime, when);
    o.ErrorCode = 0;
    Copy(o.ErrorText, mapped);
    Copy(o.Insert.Sign, FieldText(l.Sign));
  });
}

void EtfTrade::OnOrderWithdrawRsp(CWrapperUnPackerInterface* u, int handle, int error, const std::string& text) {
  if (error != 0) {
    const std::string mapped = ufx::cut_gbk(LookupErrorText(error, text), 200);
    // A failed withdrawal leaves OrderState alone, since the order itself still stands; only the
    // error and the working quantity are written. That is why 'B' is not set here as it is for a
    // refused entry.
    AnswerOrderRequest(handle, error, text, 0, [&](TOrder& o) {
      o.WorkingQty = gateway::working_qty(o, gateway::kUfxWorkingStates);
      o.ErrorCode = error;
      Copy(o.ErrorText, mapped);
    });
    return;
  }
  const int no = u != nullptr ? u->GetInt("entrust_no") : 0;
  const std::string day = FieldText(Snapshot().TradeDate);
  AnswerOrderRequest(handle, 0, text, 0, [&](TOrder& o) {
    // Worked out from the order as it stood, so it has to come before the state is changed below.
    o.WorkingQty = gateway::working_qty(o, gateway::kUfxWorkingStates);
    Copy(o.OrderNo, numbered("%010d", no));
    // Only '2' and '4' move to '9'. An order that a push has already taken to another state, say
    // '5', keeps it when the withdrawal answer comes late.
    if (o.OrderState == '2' || o.OrderState == '4') o.OrderState = '9';
    Copy(o.UpdateDateTime, day);
  });
}

// ---- the day's orders and fills ---------------------------------------------------

void EtfTrade::OnEtfOrderQryRsp(CWrapperUnPackerInterface* u) {
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    if (!Has(u, "entrust_no")) return;  // the row of an empty answer
    TOrder r{};
    Copy(r.OrderNo, numbered("%010d", u->GetInt("entrust_no")));
    // The listed order is built from the row alone; the hub's copy, if there is one, lends just
    // the working quantity and, for some rows, the exchange used to build the key.
    TOrder known{};
    const bool held = HubOrderByNo(FieldText(r.OrderNo), &known);
    r.WorkingQty = held ? gateway::working_qty(known, gateway::kUfxWorkingStates) : 0;
    korvane::TOrderInsert& in = r.Insert;
    const std::string exchange = exchange_from_type(Text(u, "exchange_type"));
    std::string code;
    const bool option = ContractCodeOfRow(u, &code);
    // When the code came from "stock_code" and the hub knows the order, the key is built with the
    // known order's exchange. The row's own exchange is still what ends up in the contract, as it
    // is written over the key's afterwards.
    const std::string keyExchange = option || !held ? exchange : FieldText(known.Insert.Contract.ExchangeNo);
    const korvane::TContractSignKey key = KeyOfCode(keyExchange, code);
    std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    if (Has(u, "fund_account")) Copy(in.UserNo, Text(u, "fund_account"));
    const std::string prop = Text(u, "entrust_prop");
    const char bs = Char(u, "entrust_bs");
    in.OrderType = order_type_from_prop(prop, bs);
    in.ValidType = '0';
    Copy(in.ValidTime, ufx::date_int_to_text(u->GetInt("init_date")));
    r.OrderState = order_state_from_status(Char(u, "entrust_status"), u->GetInt("business_amount"));
    in.Direct = direct_from_bs(bs);
    in.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
    in.Hedge = prop == "OTU" ? 'N' : hedge_from_covered(Char(u, "covered_flag"));
    in.OrderPrice = u->GetDouble("opt_entrust_price");
    in.OrderQty = u->GetInt("entrust_amount");
    r.MatchQty = u->GetInt("business_amount");
    Copy(r.InsertDateTime, FieldText(l.TradeDate) + " " + time_number_to_text(u->GetInt("entrust_time")));
    in.OrderWay = 'E';
    mark_order_fixed(r);
    Copy(in.Sign, sign);
    Report(r, 0);
  });
  // The login moves on only after the last page, so the steps behind it find all the listed orders
  // already reported.
  if (!NextPage(kPOrders, position, rows, 19)) LoginStep(12, 0);
}

void EtfTrade::SendFill(TMatch& f) {
  // OnMatch gets a pointer it can write through. The leading bytes, as many as a TLegSignKey
  // takes, are saved and put back, so that what runs next, such as BookFill, sees them as they
  // were built.
  unsigned char head[sizeof(korvane::TLegSignKey)];
  std::memcpy(head, &f, sizeof head);
  if (spi() != nullptr) spi()->OnMatch(this, &f, 0, 'Y');
  std::memcpy(&f, head, sizeof head);
}

void EtfTrade::BookFill(TMatch& f) {
  // A contract with no settlement price on record is booked with 0. The opening and closing calls
  // both get the same fill and price.
  auto s = settlePrices_.find(contract_key_text(f.Contract));
  const double settle = s != settlePrices_.end() ? s->second : 0;
  OpenPositionFromMatch(f, settle);
  ClosePositionsFromMatch(f, settle);
}

void EtfTrade::OnEtfFillQryRsp(CWrapperUnPackerInterface* u) {
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  // The time is read from each row but the day is not, so it is taken from the local clock, once
  // for the whole page.
  const std::string day = LocalDayText();
  korvane::ITradeData* data = trade_data();
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    // Rows of other kinds and "OTU" rows are not booked as fills. The callback returns nothing, so
    // EachRow cannot tell a skipped row from a used one.
    if (Char(u, "real_type") != '0' || Text(u, "entrust_prop") == "OTU") return;
    TMatch f{};
    const std::string type = Text(u, "exchange_type");
    const std::string exchange = exchange_from_type(type);
    Copy(f.Sign, sign);
    f.Direct = direct_from_bs(Char(u, "entrust_bs"));
    f.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
    Copy(f.OrderNo, numbered("%010d", u->GetInt("entrust_no")));
    const std::string id = Text(u, "business_id");
    // Built from exchange type, business id and direction, exactly as in OnEtfFillPush. The equal
    // number is what lets HubHasFill recognise a fill that comes both in this list and as a push.
    Copy(f.MatchNo, make_code_direction_key(type, id, f.Direct));
    Copy(f.SystemNo, id);
    std::string code;
    ContractCodeOfRow(u, &code);
    korvane::TContractSignKey key{};
    code_to_key_leg(sign, exchange.c_str(), code, key);
    std::memcpy(&f.Contract, &key.Key, sizeof f.Contract);
    const std::string time = time_number_to_text(u->GetInt("business_time"));
    Copy(f.MatchDateTime, day + " " + time);
    Copy(f.MatchDateTime2, time);
    f.MatchQty = u->GetInt("business_amount");
    f.MatchPrice = u->GetDouble("opt_business_price");
    f.Hedge = hedge_from_covered(Char(u, "covered_flag"));
    mark_fill_fixed(f);
    if (data != nullptr) {
      // The hub's lock covers the search and the reads from the order found. A fill whose order is
      // unknown still goes out, without the order's user number and links.
      data->LockData();
      const TOrder* o = data->FindOrderByNo(FieldText(f.OrderNo).c_str(), sign.c_str());
      if (o != nullptr) {
        std::memcpy(f.UserNo, o->Insert.UserNo, sizeof f.UserNo);
        f.Order = o;
        if (o->Insert.Contract.ContractNo2[0] == 0) f.Commodity = o->Commodity;
      }
      data->UnlockData();
    }
    // Estimated after the order and commodity are linked, and before SendFill, so that the hub is
    // told the fee with the fill.
    f.MatchFee = EstimateMatchFee(f);
    SendFill(f);
    UpdateCoveredLock(f.Hedge, f.Direct, type, Text(u, "stock_code"), f.MatchQty);
    BookFill(f);
  });
  if (NextPage(kPFills, position, rows, 20)) return;
  // Only after the last page: by then the hub has been told every listed fill, and the replay can
  // drop the held pushes that repeat one of them.
  ReplayBufferedPushes();
  LoginStep(13, 0);
}

// ---- pushes -------------------------------------------------------------------------

void EtfTrade::OnEtfOrderPush(CWrapperUnPackerInterface* u) {
  // A push without an option code, or with one blank for it, is dropped before any record is
  // touched.
  if (!Has(u, "option_code") || Text(u, "option_code") == " ") return;
  if (Char(u, "entrust_type") == '2') return;
  const std::string no = numbered("%010d", u->GetInt("entrust_no"));
  const std::string exchange = exchange_from_type(Text(u, "exchange_type"));
  const std::string code = CodeOfOption(Text(u, "option_code"));
  const std::string sign = FieldText(Snapshot().Sign);
  const korvane::TContractSignKey key = KeyOfCode(exchange, code);
  // Read once, so the lookup and the choice between reporting and holding go by the same value.
  // Before the replay the hub's record is neither sought nor changed here: a fresh order is built
  // and held.
  const bool live = pushLive_.load();
  TOrder copy{};
  ChangeOrderOrFresh(live, -1, no, [&](TOrder& r, bool held) {
    korvane::TOrderInsert& in = r.Insert;
    // A held order keeps its contract when the code is not listed.
    if (!held || !code.empty()) std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
    Copy(in.Contract.ExchangeNo, exchange);
    if (Has(u, "fund_account")) Copy(in.UserNo, Text(u, "fund_account"));
    Copy(r.OrderNo, no);
    r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
    const char bs = Char(u, "entrust_bs");
    in.OrderType = order_type_from_prop(Text(u, "entrust_prop"), bs);
    // The filled count is given as 0 and MatchQty is left alone. ApplyFill adds the quantities
    // fill by fill, so taking a total here as well would count them twice.
    r.OrderState = order_state_from_status(Char(u, "entrust_status"), 0);
    if (in.ValidType == 0) in.ValidType = '0';
    in.Direct = direct_from_bs(bs);
    in.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
    in.Hedge = hedge_from_covered(Char(u, "covered_flag"));
    in.OrderPrice = u->GetDouble("opt_entrust_price");
    in.OrderQty = u->GetInt("entrust_amount");
    settle_order_way(r);
    mark_order_fixed(r);
  }, &copy);
  // Tested on the copy once the hub's lock is released, so the two queries are not sent from
  // inside it.
  if (copy.Insert.Hedge == 'R') {
    QryLockable("");
    QryUnlockable("");
  }
  if (live)
    Report(copy, 0);
  else
    HoldOrder(copy);
}

bool EtfTrade::ApplyFill(TMatch& f, char status, std::int32_t qty, char* hedge) {
  korvane::ITradeData* data = trade_data();
  // False means that no order took the fill, either for want of hub data or because the number is
  // unknown. OnEtfFillPush notes the result with a held fill, and the replay tries again only for
  // those not applied.
  if (data == nullptr) return false;
  const std::string sign = FieldText(Snapshot().Sign);
  TOrder copy{};
  data->LockData();
  TOrder* o = data->FindOrderByNo(FieldText(f.OrderNo).c_str(), sign.c_str());
  if (o != nullptr) {
    // A sell fill of an order of type '8' goes to the second price and quantity, so the two
    // directions are averaged apart. The working quantity is not worked out again for it.
    if (o->Insert.OrderType == '8' && f.Direct == 'S') {
      // The average must be taken before the quantity grows. With 2 at 1.0 and 6 at 2.0, adding
      // first would weigh the old price with 8 and give 20 / 14, about 1.43, in place of 1.75.
      o->MatchPrice2 = FillAverage(o->MatchPrice2, o->MatchQty2, f.MatchPrice, f.MatchQty);
      o->MatchQty2 += f.MatchQty;
    } else {
      o->WorkingQty = gateway::working_qty(*o, gateway::kUfxWorkingStates);
      o->MatchPrice = FillAverage(o->MatchPrice, o->MatchQty, f.MatchPrice, f.MatchQty);
      o->MatchQty += f.MatchQty;
    }
    o->OrderState = order_state_from_status(status, qty);
    copy = *o;
    f.Order = o;
    if (o->Insert.Contract.ContractNo2[0] == 0) f.Commodity = o->Commodity;
  }
  data->UnlockData();
  // Past the unlock the pointer is only tested for null; the report and the hedge use the copy.
  if (o == nullptr) return false;
  if (hedge != nullptr) *hedge = copy.Insert.Hedge;
  Report(copy, 0);
  return true;
}

void EtfTrade::OnEtfFillPush(CWrapperUnPackerInterface* u) {
  const char real = Char(u, "real_type"), status = Char(u, "entrust_status");
  const std::string prop = Text(u, "entrust_prop");
  const bool lock = prop == "OTU";
  // Sorts the push into three kinds: an order change, a lock result ("OTU") or a plain fill.
  // Status '9' makes a change of an ordinary order, but an "OTU" push with '9' stays a lock unless
  // real_type is '2'. Anything else must have real_type '0' to go on as a fill.
  const bool change = real == '2' || (status == '9' && !lock);
  if (!change && !lock && real != '0') return;
  const korvane::TLogin l = Snapshot();
  const std::string sign = FieldText(l.Sign);
  const std::string type = Text(u, "exchange_type");
  const std::string exchange = exchange_from_type(type);
  const std::string no = numbered("%010d", u->GetInt("entrust_no"));
  const int date = u->GetInt("init_date");
  const char bs = Char(u, "entrust_bs");
  const std::int32_t amount = u->GetInt("business_amount");
  // Changes and lock results alter the order only: no fill is built, held or booked. They look in
  // the hub and report at once, even while the day is still loading.
  if (change || lock) {
    const int reported = u->GetInt("report_time");
    const std::string code = change ? CodeOfOption(Text(u, "option_code")) : Text(u, "stock_code");
    const korvane::TContractSignKey key = KeyOfCode(exchange, code);
    TOrder copy{};
    ChangeOrderOrFresh(true, -1, no, [&](TOrder& r, bool held) {
      korvane::TOrderInsert& in = r.Insert;
      r.WorkingQty = gateway::working_qty(r, gateway::kUfxWorkingStates);
      if (!held || !code.empty()) std::memcpy(&in.Contract, &key.Key, sizeof in.Contract);
      Copy(in.Contract.ExchangeNo, exchange);
      if (Has(u, "fund_account")) Copy(in.UserNo, Text(u, "fund_account"));
      Copy(r.OrderNo, no);
      in.Direct = direct_from_bs(bs);
      in.OrderQty = u->GetInt("entrust_amount");
      if (change) {
        in.OrderType = order_type_from_prop(prop, bs);
        // A held order is judged by what it has already filled, a fresh one by the amount in the
        // push. With 3 filled on record and 5 in the push, the held order's state is worked out
        // from 3.
        r.OrderState = order_state_from_status(status, held ? r.MatchQty : amount);
        if (in.ValidType == 0) in.ValidType = '0';
        in.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
        in.Hedge = hedge_from_covered(Char(u, "covered_flag"));
        in.OrderPrice = u->GetDouble("opt_entrust_price");
      } else {
        in.OrderType = bs == '1' ? 'Q' : 'R';
        r.OrderState = order_state_from_status(status, amount);
        in.Offset = in.Hedge = 'N';
        // Set, not added, so the same lock push arriving twice leaves the same quantity.
        r.MatchQty = amount;
      }
      // Both date and time must be there; otherwise the order keeps the insert time it had.
      if (date != 0 && reported != 0)
        Copy(r.InsertDateTime, ufx::date_int_to_text(date) + " " + time_number_to_text(reported));
      mark_order_flags(r);
    }, &copy);
    if (lock && !change) {
      QryLockable("");
      QryUnlockable("");
    }
    Report(copy, 0);
    return;
  }
  if (!Has(u, "option_code") || Text(u, "option_code").empty()) return;
  TMatch f{};
  Copy(f.Sign, sign);
  Copy(f.UserNo, Text(u, "fund_account"));
  Copy(f.OrderNo, no);
  f.Direct = direct_from_bs(bs);
  const std::string id = Text(u, "business_id");
  Copy(f.MatchNo, make_code_direction_key(type, id, f.Direct));
  Copy(f.SystemNo, id);
  korvane::TContractSignKey key{};
  code_to_key_leg(sign, exchange.c_str(), CodeOfOption(Text(u, "option_code")), key);
  std::memcpy(&f.Contract, &key.Key, sizeof f.Contract);
  f.Offset = offset_from_entrust_oc(Char(u, "entrust_oc"));
  f.Hedge = hedge_from_covered(Char(u, "covered_flag"));
  f.MatchPrice = u->GetDouble("opt_business_price");
  f.MatchQty = amount;
  mark_fill_fixed(f);
  const int time = u->GetInt("business_time");
  if (date != 0 && time != 0) {
    const std::string when = ufx::date_int_to_text(date) + " " + time_number_to_text(time);
    Copy(f.MatchDateTime, when);
    Copy(f.MatchDateTime2, when);
  }
  // Checked before any quantity, position or covered lock is touched, so a repeat of a fill the
  // hub knows changes nothing.
  if (HubHasFill(FieldText(f.MatchNo))) {
    log_if(true, "MatchNo：%s Repeat Received", f.MatchNo);
    return;
  }
  // A fill held already (the hub cannot know it yet) is not counted again.
  const bool live = pushLive_.load();
  auto heldBefore = live ? matchPushes_.end() : matchPushes_.find(FieldText(f.MatchNo));
  const bool again = heldBefore != matchPushes_.end();
  char hedge = 0;
  // A repeat of a held fill takes over the earlier result, since the replay needs to know whether
  // the order has already counted it. Its hedge stays 0, so it sends no new queries either.
  const bool applied = again ? heldBefore->second.applied : ApplyFill(f, status, amount, &hedge);
  // Done as the push arrives, also for a fill that is then held; the replay does not do it again.
  if (!again) UpdateCoveredLock(f.Hedge, f.Direct, type, Text(u, "stock_code"), amount);
  if (applied && hedge == 'R') {
    QryLockable("");
    QryUnlockable("");
  }
  if (!live) {
    HeldFill h;
    h.fill = f;
    h.status = status;
    h.qty = amount;
    h.applied = applied;
    // A repeat replaces the held fill only if the record, status or quantity differs, so the
    // replay works with the latest content.
    if (!again || std::memcmp(&heldBefore->second.fill, &h.fill, sizeof h.fill) != 0 ||
        heldBefore->second.status != h.status || heldBefore->second.qty != h.qty)
      matchPushes_[FieldText(f.MatchNo)] = h;
    return;
  }
  SendFill(f);
  BookFill(f);
}

// ---- the replay and the resets -------------------------------------------------------

void EtfTrade::ReplayBufferedPushes() {
  // Set before the replay, so later pushes go straight to the hub. As pushes come on this same
  // thread, none can slip in between the flag and the clearing of the maps.
  pushLive_.store(true);
  QryLockable("");
  QryUnlockable("");
  // Orders go before fills, because ApplyFill below can only add a fill to an order the hub
  // already has.
  for (const auto& [no, order] : orderPushes_) Report(order, 0);
  const std::string sign = FieldText(Snapshot().Sign);
  korvane::ITradeData* data = trade_data();
  for (auto& [no, h] : matchPushes_) {
    TMatch& f = h.fill;
    // A fill that also came in the day's list was sent and booked there; doing it again would
    // double the position.
    if (HubHasFill(no)) {
      log_if(true, "Cache MatchNo：%s Repeat Received", no.c_str());
      continue;
    }
    // A fill the hub's order took when it came is not counted again; the
    // fill links to the hub's record either way.
    if (!h.applied) {
      // No hedge is asked for, as the lockable and unlockable queries were already sent at the
      // start of the replay.
      ApplyFill(f, h.status, h.qty, nullptr);
    } else if (data != nullptr) {
      data->LockData();
      const TOrder* o = data->FindOrderByNo(FieldText(f.OrderNo).c_str(), sign.c_str());
      f.Order = o;
      f.Commodity = o != nullptr && o->Insert.Contract.ContractNo2[0] == 0 ? o->Commodity : nullptr;
      data->UnlockData();
    }
    SendFill(f);
    BookFill(f);
  }
  // Everything held has now been reported or dropped as a repeat, so the next load starts with
  // empty maps.
  orderPushes_.clear();
  matchPushes_.clear();
}

void EtfTrade::ResetSessionState() {
  std::vector<std::function<void()>> resets;
  {
    std::lock_guard<std::mutex> g(etfLock_);
    // The list is copied under the lock and run outside it. A std::mutex cannot be taken twice by
    // one thread, so a reset that needs etfLock_ itself would otherwise hang.
    resets = sessionResets_;
  }
  for (auto& reset : resets) reset();
}

void EtfTrade::ResetReferenceData() {
  std::vector<std::function<void()>> resets;
  {
    std::lock_guard<std::mutex> g(etfLock_);
    // Copied and run the same way as the session resets, but from a separate list, so either set
    // can be run without the other.
    resets = referenceResets_;
  }
  for (auto& reset : resets) reset();
}

// Gives an empty text for a code that is not listed. The push handlers test for that to keep a
// held order's contract rather than overwrite it with a key built from nothing.
std::string EtfTrade::CodeOfOption(const std::string& optionCode) const {
  std::lock_guard<std::mutex> g(etfLock_);
  auto it = optionCodes_.find(optionCode);
  return it != optionCodes_.end() ? it->second : std::string();
}

}  // namespace ufxetf
