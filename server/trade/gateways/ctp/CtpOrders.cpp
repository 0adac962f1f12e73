// Order requests, order-return tables, fill records and fill averages.
#include "CtpOrders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "CtpContract.h"
#include "GatewayKeys.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using korvane::TMatch;
using korvane::TOrder;
using korvane::TOrderInsert;

namespace {

// Reads the order's leading Sign and Contract members as one TwoLeg without copying. The cast
// starts at the order's own address, so those two must stay first and keep TwoLeg's layout; the
// assert checks their combined size, not the order of the fields inside. The reference is valid
// only as long as the order.
const gateway::TwoLeg& pair_of(const TOrderInsert& order) {
  static_assert(sizeof(gateway::TwoLeg) == sizeof(order.Sign) + sizeof(order.Contract));
  return *reinterpret_cast<const gateway::TwoLeg*>(&order);
}

// Compares with the exchange number as the order holds it, before exchange_to_ctp translates it
// for a request.
bool at_exchange(const TOrderInsert& order, std::string_view exchange) {
  return field_text(order.Contract.ExchangeNo) == exchange;
}

// These two exchanges share the abandon-by-zero-volume rule in build_exec_order and the
// combination names in build_comb_action.
bool dce_like(const TOrderInsert& order) { return at_exchange(order, "DCE") || at_exchange(order, "GFEX"); }

// For these two, build_exec_order tells closing today's position from closing an older one.
bool shfe_like(const TOrderInsert& order) { return at_exchange(order, "SHFE") || at_exchange(order, "INE"); }

// The fields every request shares, for records that name them alike.
template <class Field>
void fill_common(Field& request, const TOrderInsert& order, const OrderContext& context) {
  copy_field(request.BrokerID, context.brokerNo);
  // InvestorID is the account the order is for, UserID the login that sends it; the two come from
  // different places and may differ.
  copy_field(request.InvestorID, field_text(order.UserNo));
  copy_field(request.UserID, context.loginUser);
  copy_field(request.InstrumentID, contract_to_ctp(pair_of(order)));
  copy_field(request.ExchangeID, exchange_to_ctp(field_text(order.Contract.ExchangeNo)));
  copy_field(request.IPAddress, context.ip);
  copy_field(request.MacAddress, context.mac);
}

// Stop types '3' and '4' and type 'I' decide the code by themselves; only for other types are the
// trigger mode and condition looked up. Mode 'B' with condition 'L' gives 'H', and a pair not in
// the table gives '1', an immediate order. strategy_from_condition reads these codes back.
char contingent_of(const TOrderInsert& order) {
  if (order.OrderType == '3' || order.OrderType == '4') return '2';
  if (order.OrderType == 'I') return '3';
  struct Pair {
    char mode, condition, code;
  };
  static constexpr Pair kTriggers[] = {{'L', 'G', '6'}, {'L', 'L', '8'}, {'B', 'G', 'E'},
                                       {'B', 'L', 'H'}, {'A', 'G', 'A'}, {'A', 'L', 'C'}};
  for (const Pair& pair : kTriggers)
    if (pair.mode == order.TriggerMode && pair.condition == order.TriggerCondition) return pair.code;
  return '1';
}

char time_condition_of(char validType) {
  switch (validType) {
    case '0': return '3';
    case '1': return '5';
    case '2': return '4';
    // Both types go out as immediate-or-cancel. What tells them apart is VolumeCondition in
    // build_input_order, where '4' demands the complete volume.
    case '3':
    case '4': return '1';
    case '5': return '2';
    // An unknown validity leaves the request field at zero, as in the zeroed record.
    default: return 0;
  }
}

// The leading fields every family's return writes: the contract, the
// investor and the login's sign.
void return_head(TOrder& o, const char* sign, InstrumentExchangeMap* exchanges, std::string_view exchange,
                 std::string_view instrument, std::string_view investor) {
  // Covers Sign and Contract inside the order, so contract_to_local writes straight into it.
  // ExchangeNo and Sign are set after that call, so the values written here are the ones that
  // stay.
  auto& pair = *reinterpret_cast<gateway::TwoLeg*>(&o.Insert);
  contract_to_local(exchanges, sign != nullptr ? sign : "", exchange, instrument, pair);
  copy_field(o.Insert.Contract.ExchangeNo, exchange_to_local(exchange));
  copy_field(o.Insert.UserNo, investor);
  copy_field(o.Insert.Sign, sign != nullptr ? sign : "");
}

}  // namespace

void return_text_and_flags(TOrder& o, std::string_view statusMsg) {
  copy_field(o.ErrorText, statusMsg);
  // Converts in place, so the text has to be in the field first.
  gateway::to_traditional(o.ErrorText);
  o.StateFlag1 = 'N';
  o.IsDeleted = 'N';
  copy_field(o.OrderCurrencyNo, "CNY");
  copy_field(o.OrderCurrencyNo2, "CNY");
}

namespace {

// The trailing fields: a cancel time names its user, the way, the broker's
// text, the flags and the currencies.
void return_tail(TOrder& o, std::string_view userId, std::string_view cancelTime, std::string_view statusMsg) {
  // Without a cancel time, UpdateNo and LastDateTime keep what the order already held.
  if (!cancelTime.empty()) {
    copy_field(o.UpdateNo, userId);
    // Only a time of day is passed in, so the machine's current local date is put in front of it.
    copy_field(o.LastDateTime, today_date_text() + " " + std::string(cancelTime));
  }
  // Fills the way only when it is unknown or unset; one already recorded survives the return.
  if (o.Insert.OrderWay == 'U' || o.Insert.OrderWay == 0) o.Insert.OrderWay = 'E';
  return_text_and_flags(o, statusMsg);
}

// Where an exercise, quote or self-close return was entered: its local and
// exchange numbers, the seat, the user and the insert time.
template <class Record>
void return_origin(TOrder& o, const Record& r, std::string_view localId, std::string_view systemId) {
  // The two ids are parameters because each record type names them differently; the members read
  // from r below are named alike in all of them.
  copy_field(o.LocalNo, localId);
  copy_field(o.SystemNo, systemId);
  copy_field(o.SystemNo2, systemId);
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  copy_field(o.OperNo, field_text(r.UserID));
  copy_field(o.InsertDateTime, ctp_datetime_text(field_text(r.InsertDate), field_text(r.InsertTime)));
}

// False as soon as one value is NaN or infinite; an empty list passes.
bool finite_all(std::initializer_list<double> values) {
  for (double value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

// Pads with zeros to twelve digits, so 42 becomes "000000000042". The buffer has room for every
// int, the sign included.
std::string order_ref(int orderId) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "%012d", orderId);
  return text;
}

char offset_to_ctp(char offset, bool forceClose) {
  switch (offset) {
    case 'O': return '0';
    // Force only changes a plain close. 'T' stays '3' and an open stays '0' even when the order is
    // marked as forced.
    case 'C': return forceClose ? '2' : '1';
    case 'T': return '3';
    default: return 0;
  }
}

// Not an exact inverse of offset_to_ctp: a forced close '2' and a close of yesterday's position
// '4' both come back as 'C', so the distinction is lost in the local order.
char offset_to_local(char ctpOffset) {
  switch (ctpOffset) {
    case '0': return 'O';
    case '1':
    case '2':
    case '4': return 'C';
    case '3': return 'T';
    default: return 'N';
  }
}

// Any code other than '0' or '1' gives 'N', the value for no side.
char direction_to_local(char ctpDirection) {
  return ctpDirection == '0' ? 'B' : ctpDirection == '1' ? 'S' : 'N';
}

CThostFtdcInputOrderField build_input_order(const TOrderInsert& order, int orderId, const OrderContext& context) {
  CThostFtdcInputOrderField request{};
  fill_common(request, order, context);
  copy_field(request.OrderRef, order_ref(orderId));
  const bool cffex = at_exchange(order, "CFFEX");
  const bool market = order.OrderType == '1' || order.OrderType == '3';
  // Outside CFFEX a market order is sent as any-price '1'. CFFEX gets the five-level price 'G', or
  // best price '3' when both the build setting and the order ask for it.
  if (market)
    request.OrderPriceType = !cffex ? '1' : (context.bestPriceBuild && order.BestPrice == 1) ? '3' : 'G';
  else if (order.OrderType == '2' || order.OrderType == '4' || order.OrderType == 'B')
    request.OrderPriceType = '2';
  request.Direction = order.Direct == 'B' ? '0' : order.Direct == 'S' ? '1' : 0;
  const bool forced = order.ForceClose == 'Y';
  request.CombOffsetFlag[0] = offset_to_ctp(order.Offset, forced);
  request.CombHedgeFlag[0] = hedge_to_ctp(order.Hedge);
  // A second contract number means two legs, and the second leg takes the first one's hedge flag.
  // Only a swap, type 'B', also sets a second offset, the opposite of the first: an unforced open
  // gives "01", an unforced close "10".
  if (order.Contract.ContractNo2[0] != 0) {
    request.CombHedgeFlag[1] = request.CombHedgeFlag[0];
    if (order.OrderType == 'B') request.CombOffsetFlag[1] = order.Offset == 'O' ? (forced ? '2' : '1') : '0';
  }
  request.LimitPrice = order.OrderPrice;
  request.VolumeTotalOriginal = order.OrderQty;
  request.TimeCondition = time_condition_of(order.ValidType);
  copy_field(request.GTDDate, field_text(order.ValidTime));
  // Tested first, so a CFFEX market order accepts any volume even when its ValidType is '4'. For
  // the other orders '4' then asks for the complete volume.
  if (cffex && market)
    request.VolumeCondition = '1';
  else if (order.ValidType == '4')
    request.VolumeCondition = '3';
  else
    request.VolumeCondition = order.ReqQty1 < 1 ? '1' : '2';
  request.MinVolume = order.ReqQty2;
  request.ContingentCondition = contingent_of(order);
  request.StopPrice = order.TriggerPrice;
  // The reason and the user flag follow ForceClose whatever the offset is, while the offset code
  // itself changes only for 'C'.
  request.ForceCloseReason = forced ? '1' : '0';
  request.UserForceClose = forced ? 1 : 0;
  request.IsAutoSuspend = 0;
  request.IsSwapOrder = order.OrderType == 'B' ? 1 : 0;
  // The same number as in OrderRef, so an answer can be matched to the order by either of them.
  request.RequestID = orderId;
  return request;
}

CThostFtdcInputExecOrderField build_exec_order(const TOrderInsert& order, int orderId, const OrderContext& context) {
  CThostFtdcInputExecOrderField request{};
  fill_common(request, order, context);
  copy_field(request.ExecOrderRef, order_ref(orderId));
  const bool abandon = order.OrderType == '6';
  // DCE and GFEX have no separate abandon action: an abandon there is an exercise, ActionType '1',
  // of volume 0. Elsewhere it keeps its quantity and is sent as ActionType '2'. order_from_exec
  // applies the same rule in reverse, so change both together.
  request.Volume = abandon && dce_like(order) ? 0 : order.OrderQty;
  request.ActionType = !abandon || dce_like(order) ? '1' : '2';
  // SHFE and INE separate old positions, '4', from today's, '3'; here 'C' means the old one and
  // any other offset today's. The remaining exchanges take the plain close '1'.
  request.OffsetFlag = shfe_like(order) ? (order.Offset == 'C' ? '4' : '3') : '1';
  // The order's AutoClose choice counts only on these four exchanges. Elsewhere the flag is fixed
  // by exchange and AutoClose is ignored. order_from_exec reads '0' back as 'Y'.
  if (shfe_like(order) || dce_like(order))
    request.CloseFlag = order.AutoClose == 'Y' ? '0' : '1';
  else
    request.CloseFlag = at_exchange(order, "CFFEX") ? '0' : '1';
  request.HedgeFlag = hedge_to_ctp(order.Hedge);
  // An option is exercised by its holder, so the position is the long one.
  request.PosiDirection = '2';
  request.ReservePositionFlag = at_exchange(order, "CFFEX") ? '1' : '0';
  request.RequestID = orderId;
  return request;
}

// A two-sided quote uses three consecutive references: orderId for the quote, the next for the ask
// order and the one after for the bid order. With orderId 100 these end in 100, 101 and 102, so
// the caller must not give the next two ids to other requests.
CThostFtdcInputQuoteField build_quote(const TOrderInsert& order, int orderId, const OrderContext& context) {
  CThostFtdcInputQuoteField request{};
  fill_common(request, order, context);
  copy_field(request.QuoteRef, order_ref(orderId));
  copy_field(request.AskOrderRef, order_ref(orderId + 1));
  copy_field(request.BidOrderRef, order_ref(orderId + 2));
  request.BidPrice = order.OrderPrice;
  request.BidVolume = order.OrderQty;
  // The bid comes from the order's first set of fields and the ask from the second, the layout
  // quote_to_insert restores. One ForceClose applies to both sides.
  request.BidOffsetFlag = offset_to_ctp(order.Offset, order.ForceClose == 'Y');
  request.BidHedgeFlag = hedge_to_ctp(order.Hedge);
  request.AskPrice = order.OrderPrice2;
  request.AskVolume = order.OrderQty2;
  request.AskOffsetFlag = offset_to_ctp(order.Offset2, order.ForceClose == 'Y');
  request.AskHedgeFlag = hedge_to_ctp(order.Hedge2);
  copy_field(request.ForQuoteSysID, field_text(order.QuoteRequestNo));
  request.RequestID = orderId;
  return request;
}

// Asks the market for a quote, so only the shared fields and a reference are filled; price, volume
// and side of the order are not sent.
CThostFtdcInputForQuoteField build_for_quote(const TOrderInsert& order, int orderId, const OrderContext& context) {
  CThostFtdcInputForQuoteField request{};
  fill_common(request, order, context);
  copy_field(request.ForQuoteRef, order_ref(orderId));
  return request;
}

// Sets the shared fields itself instead of calling fill_common, so a field added there does not
// reach this request. The IP and MAC addresses are not written here.
CThostFtdcInputOptionSelfCloseField build_self_close(const TOrderInsert& order, int orderId,
                                                     const OrderContext& context) {
  CThostFtdcInputOptionSelfCloseField request{};
  copy_field(request.BrokerID, context.brokerNo);
  copy_field(request.InvestorID, field_text(order.UserNo));
  copy_field(request.UserID, context.loginUser);
  copy_field(request.InstrumentID, contract_to_ctp(pair_of(order)));
  copy_field(request.ExchangeID, exchange_to_ctp(field_text(order.Contract.ExchangeNo)));
  copy_field(request.OptionSelfCloseRef, order_ref(orderId));
  request.Volume = order.OrderQty;
  request.HedgeFlag = hedge_to_ctp(order.Hedge);
  // Type 'F' gives '1' and every other type '3'. order_from_self_close reverses this with 'F' for
  // '1' and 'G' for the rest.
  request.OptSelfCloseFlag = order.OrderType == 'F' ? '1' : '3';
  request.RequestID = orderId;
  return request;
}

CThostFtdcInputCombActionField build_comb_action(const TOrderInsert& order, int orderId,
                                                 const OrderContext& context) {
  CThostFtdcInputCombActionField request{};
  fill_common(request, order, context);
  copy_field(request.CombActionRef, order_ref(orderId));
  request.Direction = order.Direct == 'B' ? '0' : order.Direct == 'S' ? '1' : 0;
  request.Volume = order.OrderQty;
  // 'C' builds the combination and any other type takes it apart. order_from_comb_action maps '0'
  // and '1' back to 'C' and 'E'.
  request.CombDirection = order.OrderType == 'C' ? '0' : '1';
  // One flag carries the hedge of both legs; order_from_comb_action splits it again.
  request.HedgeFlag = gateway::comb_hedge_of(order.Hedge, order.Hedge2);
  const char type = order.Contract.CommodityType;
  // The length test keeps the edits below inside the name: they write positions 0 to 2 and must
  // not run past the terminator of a shorter one.
  if (dce_like(order) && std::strlen(request.InstrumentID) >= 3) {
    // The exchange combines under its own names: SP/SPC become SL/SE with an
    // 'S' third, a sold option-future pair is named PRT.
    if (type == 'u' || type == 'e') {
      // Bought, a name starting with "SPC" becomes "SLS"; sold, it becomes "SES". The rest of the
      // name is kept.
      request.InstrumentID[1] = order.Direct == 'B' ? 'L' : 'E';
      request.InstrumentID[2] = 'S';
    } else if (type == 'P' && order.Direct == 'S') {
      // Copies three characters and no terminator, so the contracts after the prefix stay in
      // place.
      std::memcpy(request.InstrumentID, "PRT", 3);
    }
  }
  return request;
}

void write_order_answer(korvane::ITradeData* data, TOrder& order, const CThostFtdcRspInfoField& info, bool isAction,
                        char successState, std::string_view userNo) {
  // Created before the first change and alive until the function returns, so every write to the
  // order falls within its scope. Keep it first.
  HubWrite write(data);
  order.ErrorCode = info.ErrorID;
  copy_field(order.ErrorText, field_text(info.ErrorMsg));
  gateway::to_traditional(order.ErrorText);
  // A refused cancel or change must not alter the order's state: an action records only the error
  // and who asked for it. An insert moves to 'B' on an error and to the caller's successState
  // otherwise.
  if (isAction) {
    copy_field(order.UpdateNo, userNo);
  } else {
    order.OrderState = info.ErrorID != 0 ? 'B' : successState;
    copy_field(order.OperNo, userNo);
  }
}

korvane::TExchangeState exchange_state_of(std::string_view sign, std::string_view exchangeNo, char commodityType,
                                          std::string_view commodityNo, char instrumentStatus,
                                          std::int64_t clockOffset) {
  korvane::TExchangeState record{};
  copy_field(record.Sign, sign);
  copy_field(record.ExchangeNo, exchangeNo);
  record.CommodityType = commodityType;
  // Longer commodity numbers are cut to nine characters.
  copy_field(record.CommodityNo, commodityNo.substr(0, 9));
  // The local codes run in a different order from the broker's, so they cannot be computed by an
  // offset: '2' becomes '3', while '3' becomes '1'. An unknown status gives 0.
  switch (instrumentStatus) {
    case '0': record.State = 'R'; break;
    case '1': record.State = '4'; break;
    case '2': record.State = '3'; break;
    case '3': record.State = '1'; break;
    case '4': record.State = '6'; break;
    case '5': record.State = '2'; break;
    case '6': record.State = '5'; break;
    default: record.State = 0; break;
  }
  // The time is taken from this machine's clock at the moment of the call and shifted by
  // clockOffset seconds: with an offset of 5, 09:00:00 is recorded as 09:00:05.
  const std::time_t at = std::time(nullptr) + clockOffset;
  std::tm local{};
  localtime_r(&at, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  copy_field(record.StateTime, text);
  return record;
}

// Turns an enquiry into the sent state '3' unless it was already refused. False means the order
// and the report were left untouched.
bool mark_enquiry_sent(korvane::ITradeData* data, TOrder& order, std::string_view userNo, TOrder* report) {
  HubWrite write(data);
  if (order.OrderState == 'B') return false;
  order.ErrorCode = 0;
  std::memset(order.ErrorText, 0, sizeof order.ErrorText);
  order.OrderState = '3';
  copy_field(order.OperNo, userNo);
  // Copied while the write scope is still open, so the report shows exactly the state set here. A
  // null report means the caller wants no copy.
  if (report != nullptr) *report = order;
  return true;
}

// Works from the order as it stands, so callers set the state and the quantities before asking for
// it.
std::int32_t working_qty(const TOrder& order) { return gateway::working_qty(order, gateway::kCtpWorkingStates); }

// The reverse of the trigger table in contingent_of, but it also takes the strict comparisons. 'E'
// gives strategy 'C', condition 'G' and mode 'B'. 'D' gives the same three, so an order that
// arrived as 'D' would go out again as 'E'.
void strategy_from_condition(char c, double stopPrice, TOrderInsert& in) {
  in.StrategyType = c == '4' ? 'A' : ((c >= '5' && c <= '9') || (c >= 'A' && c <= 'F') || c == 'H') ? 'C' : 'N';
  // A zero code is not found in either list and ends as 'N', since a string_view search does not
  // see the literal's terminator.
  in.TriggerCondition = std::string_view("569ADE").find(c) != std::string_view::npos   ? 'G'
                        : std::string_view("78BCFH").find(c) != std::string_view::npos ? 'L'
                                                                                       : 'N';
  in.TriggerMode = (c >= '5' && c <= '8')                 ? 'L'
                   : (c == '9' || (c >= 'A' && c <= 'C')) ? 'A'
                   : ((c >= 'D' && c <= 'F') || c == 'H') ? 'B'
                                                          : 'N';
  // Stored for every condition, even when the three fields above say there is no trigger.
  in.TriggerPrice = stopPrice;
}

char order_type_of(char priceType, char contingentCondition, char ctpOrderType) {
  char type = 'N';
  if (priceType == '1' || priceType == 'G')
    type = contingentCondition == '2' ? '3' : '1';
  else if (priceType == '2')
    type = contingentCondition == '3' ? 'I' : contingentCondition == '2' ? '4' : '2';
  // A swap is recognised by the broker's own order type and overrides whatever the price type
  // suggested.
  return ctpOrderType == '5' ? 'B' : type;
}

// Nineteen digits and a letter make twenty characters. The letter keeps the families apart:
// exercise 57 and quote 57 end in "57e" and "57f" and cannot be confused.
std::string sequence_no(int brokerSeq, char letter) { return gateway::format_text("%019d%c", brokerSeq, letter); }

std::string session_key(std::string_view brokerId, int frontId, int sessionId) {
  // The view may lack a terminator, so it is copied before %s reads it. The session id is printed
  // unsigned: -1 appears as 4294967295, and a key built elsewhere must do the same to match.
  return gateway::format_text("%s^%d^%u", std::string(brokerId).c_str(), frontId, static_cast<unsigned>(sessionId));
}

std::string comb_action_no(std::string_view localId) {
  std::string number = "C0000000000000000000";
  // At most nineteen characters are taken, so the replacement below starts at position 1 or later
  // and the leading 'C' survives.
  std::string_view id = localId.substr(0, 19);
  number.replace(20 - id.size(), id.size(), id);
  return number;
}

// The date is that of the machine's local time zone, not the broker's trading day.
std::string today_date_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

void order_return_origin(const CThostFtdcOrderField& r, TOrder& o) {
  copy_field(o.OrderNo, order_no_of(r));
  o.Insert.Offset2 = 'N';
  return_origin(o, r, field_text(r.OrderLocalID), field_text(r.OrderSysID));
}

// The order family's counterpart of return_tail. An order without a known way gets 'P' when the
// broker gives source '1' and 'E' otherwise, and no cancel time is handled here.
void order_return_state(const CThostFtdcOrderField& r, std::string_view sign, TOrder& o) {
  TOrderInsert& in = o.Insert;
  if (in.OrderWay == 'U' || in.OrderWay == 0) in.OrderWay = r.OrderSource == '1' ? 'P' : 'E';
  o.OrderState = order_state_of(r.OrderStatus, r.VolumeTraded);
  return_text_and_flags(o, field_text(r.StatusMsg));
  copy_field(in.Sign, sign);
  // Computed once the return is applied: the quantity still working now.
  o.WorkingQty = working_qty(o);
}

void order_from_exec(const CThostFtdcExecOrderField& r, const char* sign, InstrumentExchangeMap* exchanges,
                     TOrder& o) {
  TOrderInsert& in = o.Insert;
  // Has to run before the type is settled, because the DCE and GFEX test below compares the local
  // exchange number this call writes.
  return_head(o, sign, exchanges, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  // A first answer from the action alone; the zero-volume check below can still turn an exercise
  // into an abandon.
  in.OrderType = r.ActionType == '1' ? '5' : '6';
  in.Offset = offset_to_local(r.OffsetFlag);
  in.Hedge = hedge_to_local(r.HedgeFlag);
  in.OrderQty = r.Volume;
  // DCE and GFEX abandon by exercising nothing.
  if (r.Volume == 0 && (field_text(in.Contract.ExchangeNo) == "DCE" || field_text(in.Contract.ExchangeNo) == "GFEX"))
    in.OrderType = '6';
  o.MatchQty = 0;
  copy_field(o.OrderNo, sequence_no(r.BrokerExecOrderSeq, 'e'));
  in.Offset2 = 'N';
  return_origin(o, r, field_text(r.ExecOrderLocalID), field_text(r.ExecOrderSysID));
  o.OrderState = exec_state_of(r.OrderSubmitStatus, r.ExecResult);
  return_tail(o, field_text(r.UserID), field_text(r.CancelTime), field_text(r.StatusMsg));
  in.AutoClose = r.CloseFlag == '0' ? 'Y' : 'N';
  // Last, after the quantity, the filled amount and the state it depends on have been written.
  o.WorkingQty = working_qty(o);
}

// The hedge translation is passed in, so callers with different hedge codes can share this
// mapping. Only the insert part is filled; order numbers and states are left to the caller.
void quote_to_insert(const CThostFtdcQuoteField& r, char (*hedge)(char), TOrderInsert& in) {
  in.OrderType = '8';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'A';
  // The buy side in the first fields, the sell side in the second.
  in.Offset = offset_to_local(r.BidOffsetFlag);
  in.Offset2 = offset_to_local(r.AskOffsetFlag);
  in.Hedge = hedge(r.BidHedgeFlag);
  in.Hedge2 = hedge(r.AskHedgeFlag);
  in.OrderPrice = r.BidPrice;
  in.OrderQty = r.BidVolume;
  in.OrderPrice2 = r.AskPrice;
  in.OrderQty2 = r.AskVolume;
}

void order_from_quote(const CThostFtdcQuoteField& r, const char* sign, InstrumentExchangeMap* exchanges, TOrder& o) {
  TOrderInsert& in = o.Insert;
  return_head(o, sign, exchanges, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  quote_to_insert(r, hedge_to_local, in);
  copy_field(o.OrderNo, sequence_no(r.BrokerQuoteSeq, 'f'));
  return_origin(o, r, field_text(r.QuoteLocalID), field_text(r.QuoteSysID));
  // No traded volume is passed, so the state comes from the quote's status alone. The filled
  // quantities are not reset here; apply_fill maintains them for each side.
  o.OrderState = order_state_of(r.QuoteStatus, 0);
  return_tail(o, field_text(r.UserID), field_text(r.CancelTime), field_text(r.StatusMsg));
  o.WorkingQty = working_qty(o);
}

void order_from_comb_action(const CThostFtdcCombActionField& r, const char* sign, InstrumentExchangeMap* exchanges,
                            TOrder& o) {
  TOrderInsert& in = o.Insert;
  return_head(o, sign, exchanges, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  // A direction other than '0' or '1' leaves the order type as it was.
  if (r.CombDirection == '0') in.OrderType = 'C';
  if (r.CombDirection == '1') in.OrderType = 'E';
  in.ValidType = '0';
  in.Direct = direction_to_local(r.Direction);
  // Splits one flag into the hedge of each leg, the first leg first: '6' means 'T' then 'B', '7'
  // the reverse. Codes not listed count as 'T' on both.
  switch (r.HedgeFlag) {
    case '3': in.Hedge = 'B', in.Hedge2 = 'B'; break;
    case '6': in.Hedge = 'T', in.Hedge2 = 'B'; break;
    case '7': in.Hedge = 'B', in.Hedge2 = 'T'; break;
    default: in.Hedge = 'T', in.Hedge2 = 'T'; break;
  }
  in.OrderQty = r.Volume;
  copy_field(o.OrderNo, comb_action_no(field_text(r.ActionLocalID)));
  in.Offset2 = 'N';
  copy_field(o.LocalNo, field_text(r.ActionLocalID));
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  copy_field(o.OperNo, field_text(r.UserID));
  // Only the trading day is used, so the insert time has no time of day.
  copy_field(o.InsertDateTime, ctp_date_text(field_text(r.TradingDay)));
  // Three statuses are translated; any other leaves the order in its previous state.
  if (r.ActionStatus == 'a') o.OrderState = '1';
  if (r.ActionStatus == 'b') o.OrderState = '3';
  if (r.ActionStatus == 'c') o.OrderState = 'B';
  // An empty cancel time is passed, so UpdateNo and LastDateTime stay untouched.
  return_tail(o, field_text(r.UserID), {}, field_text(r.StatusMsg));
  o.WorkingQty = working_qty(o);
}

// The order number comes from the caller, where the exercise, quote and combination returns derive
// theirs from the record.
void order_from_self_close(const CThostFtdcOptionSelfCloseField& r, const char* sign,
                           InstrumentExchangeMap* exchanges, std::string_view orderNo, TOrder& o) {
  TOrderInsert& in = o.Insert;
  return_head(o, sign, exchanges, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  in.OrderType = r.OptSelfCloseFlag == '1' ? 'F' : 'G';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.Hedge = hedge_to_local(r.HedgeFlag);
  in.OrderQty = r.Volume;
  o.MatchQty = 0;
  copy_field(o.OrderNo, orderNo);
  in.Offset2 = 'N';
  return_origin(o, r, field_text(r.OptionSelfCloseLocalID), field_text(r.OptionSelfCloseSysID));
  o.OrderState = exec_state_of(r.OrderSubmitStatus, r.ExecResult);
  return_tail(o, field_text(r.UserID), field_text(r.CancelTime), field_text(r.StatusMsg));
  o.WorkingQty = working_qty(o);
}

// False only for an order that has fills, is in none of the listed states and does not have
// StateFlag1 set to 'Y'. A partly filled order that is still working is the usual case.
bool wants_funds(const TOrder& order) {
  return order.MatchQty == 0 || std::string_view("69ABFI").find(order.OrderState) != std::string_view::npos ||
         order.StateFlag1 == 'Y';
}

// The first rule that applies gives the number, so their order matters. A related system id wins,
// so such an order takes the number of the one it refers to. With no broker sequence yet, the
// local id serves instead, and the number can change once a sequence arrives.
std::string order_no_of(const CThostFtdcOrderField& r) {
  if (r.RelativeOrderSysID[0] != 0) return std::string(field_text(r.RelativeOrderSysID));
  // Conditional orders, those with a code above the immediate '1' and a stop price over 1, use the
  // local id as it is, without padding.
  if (r.StopPrice > 1.0 && r.ContingentCondition > '1') return std::string(field_text(r.OrderLocalID));
  // match_from_trade builds the same text from the fill's sequence, which is how a fill finds its
  // order. Both formats have to change together.
  if (r.BrokerOrderSeq != 0) return gateway::format_text("%019d%c", r.BrokerOrderSeq, 'o');
  std::string local20(20, '0');
  // Cut to twenty characters so that the start position below cannot go below zero. An id of "77"
  // ends up as eighteen zeros and 77.
  std::string_view id = field_text(r.OrderLocalID).substr(0, 20);
  local20.replace(20 - id.size(), id.size(), id);
  return local20;
}

// An empty result means the record can be used; otherwise it is the message to log. The precision
// in %.13s bounds the read of a fixed-size field, and the checks below work the same way.
std::string order_return_problem(const CThostFtdcOrderField& record) {
  if (record.VolumeTotalOriginal < 0 || record.VolumeTraded < 0)
    return gateway::format_text("order return %.13s with volume %d and traded %d skipped", record.OrderRef,
                                record.VolumeTotalOriginal, record.VolumeTraded);
  return {};
}

std::string exec_return_problem(const CThostFtdcExecOrderField& record) {
  // Zero is allowed, since it is how an abandon on DCE and GFEX arrives.
  if (record.Volume < 0)
    return gateway::format_text("exercise return %.12s with volume %d skipped", record.ExecOrderRef, record.Volume);
  return {};
}

std::string quote_return_problem(const CThostFtdcQuoteField& record) {
  // The prices are tested as well as the volumes, because a NaN or an infinity would be copied
  // straight into the order.
  if (record.BidVolume < 0 || record.AskVolume < 0 || !finite_all({record.BidPrice, record.AskPrice}))
    return gateway::format_text("quote return %.12s with volumes %d/%d skipped", record.QuoteRef, record.BidVolume,
                                record.AskVolume);
  return {};
}

std::string comb_action_problem(const CThostFtdcCombActionField& record) {
  if (record.Volume < 0)
    return gateway::format_text("combination return %.12s with volume %d skipped", record.CombActionRef,
                                record.Volume);
  return {};
}

std::string self_close_problem(const CThostFtdcOptionSelfCloseField& record) {
  if (record.Volume < 0)
    return gateway::format_text("self-close return %.12s with volume %d skipped", record.OptionSelfCloseRef,
                                record.Volume);
  return {};
}

std::string fill_problem(const CThostFtdcTradeField& record) {
  // Stricter than the return checks: a fill of zero is refused too, and the price must be finite
  // because apply_fill averages it.
  if (record.Volume < 1 || !std::isfinite(record.Price))
    return gateway::format_text("fill %.20s with volume %d and price %g neither reported nor booked",
                                record.TradeID, record.Volume, record.Price);
  return {};
}

std::string position_detail_problem(const CThostFtdcInvestorPositionDetailField& record) {
  // Every amount listed must be finite; one NaN among them rejects the whole record.
  if (record.Volume < 0 || record.CloseVolume < 0 ||
      !finite_all({record.OpenPrice, record.Margin, record.ExchMargin, record.LastSettlementPrice,
                   record.SettlementPrice}))
    return gateway::format_text("position detail %.20s of %.80s with volume %d, closed %d skipped", record.TradeID,
                                record.InstrumentID, record.Volume, record.CloseVolume);
  return {};
}

std::string match_datetime(const char* tradingDay, const char* tradeTime) {
  std::string day = ctp_date_text(tradingDay != nullptr ? tradingDay : "");
  // Reads at most eight characters, the length of "21:05:00", even if no terminator follows. A
  // null time counts as empty.
  std::string_view time = tradeTime != nullptr ? std::string_view(tradeTime, strnlen(tradeTime, 8)) : "";
  int hour = 0;
  for (char c : time.substr(0, time.find(':'))) {
    // Stops at the first character that is not a digit, and past 99, so a malformed time cannot
    // overflow the hour.
    if (c < '0' || c > '9' || hour > 99) break;
    hour = hour * 10 + (c - '0');
  }
  // From 21 o'clock on, the date and time are joined by the character 0x01 instead of a space, so
  // "21:05:00" gets the marker while "09:05:00" and "01:30:00" get a space. Code that splits this
  // text must accept both.
  return day + (hour >= 21 ? '\x01' : ' ') + std::string(time);
}

bool match_from_trade(const CThostFtdcTradeField& trade, const char* sign, InstrumentExchangeMap* exchanges,
                      TMatch& match) {
  // Checked before anything is written, so a refused fill leaves match unchanged.
  if (!fill_problem(trade).empty()) return false;
  // The same view as in pair_of, here for a single leg: Sign and Contract must remain the first
  // members of the fill record.
  static_assert(sizeof(gateway::SingleLeg) == sizeof(match.Sign) + sizeof(match.Contract));
  auto& leg = *reinterpret_cast<gateway::SingleLeg*>(&match);
  leg_to_local(exchanges, sign != nullptr ? sign : "", field_text(trade.ExchangeID), field_text(trade.InstrumentID),
               leg);
  copy_field(match.Sign, sign != nullptr ? sign : "");
  copy_field(match.UserNo, field_text(trade.InvestorID));
  match.Direct = direction_to_local(trade.Direction);
  match.Offset = offset_to_local(trade.OffsetFlag);
  match.Hedge = hedge_to_local(trade.HedgeFlag);
  copy_field(match.OrderNo, gateway::format_text("%019d%c", trade.BrokerOrderSeq, 'o'));
  // Needs the local exchange number and the direction set above, so it cannot move before them.
  copy_field(match.MatchNo, gateway::fill_no(field_text(trade.TradeDate), field_text(trade.TradeID),
                                             field_text(match.Contract.ExchangeNo), match.Direct));
  copy_field(match.SystemNo, field_text(trade.TradeID));
  std::string when = match_datetime(trade.TradingDay, trade.TradeTime);
  copy_field(match.MatchDateTime, when);
  copy_field(match.MatchDateTime2, when);
  copy_field(match.ParticipantNo, field_text(trade.ParticipantID));
  match.MatchPrice = trade.Price;
  match.MatchQty = trade.Volume;
  match.MatchWay = 'E';
  match.MatchFlag1 = match.MatchFlag3 = match.MatchFlag4 = 'N';
  copy_field(match.CurrencyNo, "CNY");
  copy_field(match.CurrencyNo2, "CNY");
  return true;
}

void money_from_ctp(const CThostFtdcTradingAccountField& a, const char* sign, korvane::TMoney& m) {
  copy_field(m.Sign, sign != nullptr ? sign : "");
  copy_field(m.UserNo, field_text(a.AccountID));
  copy_field(m.CurrencyGroupNo, "CTP");
  copy_field(m.CurrencyNo, field_text(a.CurrencyID));
  m.ExchangeRate = 1.0;
  m.MoneyFlags[0] = '1';
  m.MoneyFlags[1] = '2';
  // For a currency containing "USD" the opening figure is the previous deposit, otherwise the
  // previous balance. It then fills all three opening fields.
  const double pre = field_text(a.CurrencyID).find("USD") != std::string_view::npos ? a.PreDeposit : a.PreBalance;
  m.PreBalance = m.PrevEquity = m.PreAvailable = pre;
  m.CashIn = a.Deposit;
  m.CashOut = a.Withdraw;
  m.FrozenFee = a.FrozenCommission;
  m.FrozenDeposit = a.FrozenMargin;
  m.Fee = a.Commission;
  m.CoverProfit = a.CloseProfit;
  m.FloatProfit = a.PositionProfit;
  m.Deposit = m.Deposit2 = a.CurrMargin;
  // The balance without the open positions' profit: 100000 with a floating profit of 2000 gives
  // 98000.
  m.StaticEquity = a.Balance - a.PositionProfit;
  m.Equity = a.Balance;
  m.Available = a.Available;
  m.CanCashOut = a.WithdrawQuota;
  m.NetCashInOut = a.Deposit - a.Withdraw;
  m.ReserveBalance = a.ReserveBalance;
  // Readers find these values by position, so their order is part of the record's meaning. The
  // arrays are copied whole below, and each destination must hold six doubles.
  const double mortgage[6] = {a.PreFundMortgageIn, a.PreFundMortgageOut,     a.FundMortgageIn,
                              a.FundMortgageOut,   a.FundMortgageAvailable, a.MortgageableFund};
  const double special[6] = {a.SpecProductMargin,     a.SpecProductFrozenMargin,   a.SpecProductCommission,
                             a.SpecProductFrozenCommission, a.SpecProductPositionProfit, a.SpecProductCloseProfit};
  std::memcpy(m.MortgageValues, mortgage, sizeof mortgage);
  std::memcpy(m.SpecProductValues, special, sizeof special);
  // An empty account has no risk to divide: it counts as fully used.
  m.RiskRate = a.Balance != 0 ? (a.FrozenMargin + a.FrozenCommission + a.CurrMargin) / a.Balance : 1.0;
}

// Passes on the order's id together with whether it has ended, as order_ended decides.
void SpreadLegBook::ForgetEnded(const TOrder& order) { ForgetEnded(order.OrderId, order_ended(order)); }

bool order_ended(const TOrder& order) {
  // The test for 0 is needed because strchr also finds the string's terminator: an order without a
  // state would otherwise count as ended. Unlike the list in wants_funds this one includes '3',
  // the state mark_enquiry_sent writes.
  return order.IsDeleted == 'Y' || (order.OrderState != 0 && std::strchr("369ABFI", order.OrderState) != nullptr);
}

// Books one fill on its order and says whether there is something to report. Spread orders go
// through the leg book and change only when both legs are level; other orders keep a running
// average price per side. The fill is expected to have passed fill_problem.
bool apply_fill(TOrder& order, const TMatch& fill, SpreadLegBook& legs) {
  const double fillQty = static_cast<std::uint32_t>(fill.MatchQty);
  if (order.Insert.Contract.ContractNo2[0] != 0) {
    const char type = order.Insert.Contract.CommodityType;
    // Normally the fill's side tells the leg: bought is the first, sold the second. For types 'g'
    // and 'd' the strike and the call or put flag decide instead.
    int leg = fill.Direct == 'B' ? 0 : 1;
    if (type == 'g' || type == 'd') {
      const bool first = field_text(fill.Contract.StrikePrice1) == field_text(order.Insert.Contract.StrikePrice1) &&
                         fill.Contract.CallOrPutFlag1 == order.Insert.Contract.CallOrPutFlag1;
      leg = first ? 0 : 1;
    }
    SpreadLegBook::Leg both[2];
    legs.Add(order.OrderId, leg, fill.MatchQty, fill.MatchPrice, both);
    const std::int32_t level = std::min(both[0].qty, both[1].qty);
    // Nothing is reported while the legs differ, when both are empty or when the level has not
    // moved. With 5 filled on one leg and 3 on the other the result is false; once the second
    // reaches 5, the order moves to 5.
    if (level == order.MatchQty || level == 0 || both[0].qty != both[1].qty) return false;
    // Both quantities equal level here and level is not zero, so this is the first leg's price
    // less the second's: 3200 and 3150 give 50, stored as -50 for a sold spread.
    double price = (both[0].qty * both[0].price - both[1].qty * both[1].price) / level;
    order.MatchPrice = order.Insert.Direct == 'S' ? -price : price;
    // Assigned, not added: level is already the total filled on both legs.
    order.MatchQty = level;
    order.WorkingQty = working_qty(order);
    return true;
  }
  // A quote's sell fills go to the second price and quantity; its buy fills fall through to the
  // first pair below.
  if (order.Insert.OrderType == '8' && fill.Direct == 'S') {
    const double total = fillQty + static_cast<std::uint32_t>(order.MatchQty2);
    if (total > 0)
      order.MatchPrice2 = (fillQty * fill.MatchPrice + static_cast<std::uint32_t>(order.MatchQty2) * order.MatchPrice2) /
                          total;
    // Raised only after the average, which weights the old price by the old quantity.
    order.MatchQty2 += fill.MatchQty;
    order.WorkingQty = working_qty(order);
    return true;
  }
  if (order.Insert.OrderType == '8' || order.Insert.Direct == fill.Direct) {
    const double total = fillQty + static_cast<std::uint32_t>(order.MatchQty);
    // Weighted by quantity: 4 filled at 10.0 and a new fill of 6 at 11.0 give (66 + 40) / 10 =
    // 10.6.
    if (total > 0)
      order.MatchPrice = (fillQty * fill.MatchPrice + static_cast<std::uint32_t>(order.MatchQty) * order.MatchPrice) /
                         total;
    order.MatchQty += fill.MatchQty;
    order.WorkingQty = working_qty(order);
    return true;
  }
  // A fill on the other side of a one-sided order (a self-close leg): its
  // amount leaves the average; an order with nothing filled keeps its price.
  if (order.MatchQty != 0)
    order.MatchPrice = (order.MatchPrice * static_cast<std::uint32_t>(order.MatchQty) - fillQty * fill.MatchPrice) /
                       static_cast<std::uint32_t>(order.MatchQty);
  // Reported as a change although the filled and working quantities stay as they were; only the
  // price can have moved.
  return true;
}

}  // namespace ctp
