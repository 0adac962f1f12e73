/*
 * Translates between the hub's orders and the API's records in both directions. The build
 * functions make insert and cancel requests from a hub order, starting from a zeroed record and
 * passing one-letter codes through small mapping functions. The to_local functions write an API
 * report over an existing hub order: a shared head sets quantity, contract and user, then come the
 * fields of the kind, and a shared tail sets text and flags. Outgoing references carry the hub's
 * order id, while reports are filed under a key made of local id, trader and kind. The mappings of
 * the two directions must stay in step, or an order comes back as another type.
 */
#include "xone/Orders.h"

#include <cstring>

#include "GatewayText.h"
#include "xone/Keys.h"
#include "xone/Text.h"

namespace xone {

using korvane::TOrder;
using korvane::TOrderInsert;

// An unknown direction gives the zero byte, not the character '0', which would mean a buy.
char direction_to_api(char direct) { return direct == 'B' ? '0' : direct == 'S' ? '1' : 0; }

// forceClose matters for 'C' alone: a forced 'T' still gives '3'.
char offset_to_api(char offset, bool forceClose) {
  switch (offset) {
    case 'O': return '0';
    case 'C': return forceClose ? '2' : '1';
    case 'T': return '3';
    default: return 0;
  }
}

char hedge_to_api(char hedge) {
  switch (hedge) {
    case 'T': return '1';
    case 'S': return '2';
    case 'B': return '3';
    default: return 0;
  }
}

// The tests run by priority: strategy 'A' beats a market order, and both beat ValidType. ValidType
// '3' and '4' share the code '1', and build_insert tells them apart through VolumeCondition.
char time_condition_of(const TOrderInsert& order) {
  if (order.StrategyType == 'A') return '6';
  if (order.OrderType == '1') return '1';
  switch (order.ValidType) {
    case '0': return '3';
    case '1': return '5';
    case '2': return '4';
    case '3':
    case '4': return '1';
    case '5': return '2';
    default: return 0;
  }
}

// Order types '3' and '4' win over strategy 'A', which wins over the trigger fields. Mode 'L' with
// condition 'G' gives '6'; a mode without a known condition falls back to '1', the same as no
// trigger. trigger_mode_of and trigger_condition_of undo these codes, so a change here needs one
// there.
char contingent_condition_of(const TOrderInsert& order) {
  if (order.OrderType == '3' || order.OrderType == '4') return '2';
  if (order.StrategyType == 'A') return '4';
  const char mode = order.TriggerMode, condition = order.TriggerCondition;
  if (mode == 'L') return condition == 'G' ? '6' : condition == 'L' ? '8' : '1';
  if (mode == 'A') return condition == 'G' ? 'A' : condition == 'L' ? 'C' : '1';
  if (mode == 'B') return condition == 'G' ? 'E' : condition == 'L' ? 'H' : '1';
  return '1';
}

char direction_to_local(char direction) { return direction == '0' ? 'B' : direction == '1' ? 'S' : 'N'; }

// Three close codes fold into 'C'. What set '2' apart survives in ForceClose, which order_to_local
// reads from the raw flag.
char offset_to_local(char offset) {
  switch (offset) {
    case '0': return 'O';
    case '3': return 'T';
    case '1':
    case '2':
    case '4': return 'C';
    default: return 'N';
  }
}

char hedge_to_local(char hedge) {
  switch (hedge) {
    case '1': return 'T';
    case '2': return 'S';
    case '3': return 'B';
    default: return 'N';
  }
}

// The reverse of the price type and contingent choice in build_insert. Both '1' and 'G' are market
// prices, since CFFEX orders go out with 'G' and others with '1'. Contingent '2' turns type '1'
// into '3' and '2' into '4'. The swap test comes first because a swap also carries price type '2'.
char order_type_of(char priceType, char contingent, int swapOrder) {
  if (swapOrder != 0) return 'B';
  if (priceType == '1' || priceType == 'G') return contingent == '2' ? '3' : '1';
  if (priceType == '2') return contingent == '2' ? '4' : '2';
  return 'N';
}

// Puts dashes into an eight-character date; other lengths, the empty text among them, come back
// unchanged.
std::string api_date_text(std::string_view date) {
  if (date.size() != 8) return std::string(date);
  return std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" + std::string(date.substr(6, 2));
}

std::string api_date_time(std::string_view date, std::string_view time) {
  return api_date_text(date) + " " + std::string(time);
}

// The record starts zeroed, so a code that has no translation reaches the API as a zero byte
// instead of stale memory. The instrument arrives ready from the caller, and the hub order itself
// is not changed.
XOneTradePlatform::CThostFtdcInputOrderField build_insert(const TOrderInsert& order, int orderId,
                                                          const std::string& instrument, const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputOrderField request{};
  copy_field(request.BrokerID, context.brokerNo);
  copy_field(request.InvestorID, field_text(order.UserNo));
  copy_field(request.InstrumentID, instrument);
  // FindHubOrderByNo reads this number back from the reports of own sessions, so it has to be the
  // hub's order id.
  OrderRef(request.OrderRef, orderId);
  copy_field(request.UserID, context.loginUser);
  const bool cffex = field_text(order.Contract.ExchangeNo) == "CFFEX";
  const bool market = order.OrderType == '1' || order.OrderType == '3';
  if (market)
    request.OrderPriceType = cffex ? 'G' : '1';
  else if (order.OrderType == '2' || order.OrderType == '4' || order.OrderType == 'B')
    request.OrderPriceType = '2';
  request.Direction = direction_to_api(order.Direct);
  // A forced close is stated in three places, the offset, the reason and UserForceClose, and they
  // have to agree. One flag drives them all.
  const bool forced = order.ForceClose == 'Y';
  request.CombOffsetFlag[0] = offset_to_api(order.Offset, forced);
  request.CombHedgeFlag[0] = hedge_to_api(order.Hedge);
  // An opening swap closes its second leg with '1', or '2' when forced; a closing swap opens it
  // with '0'. The second slot stays zero for a single contract.
  if (order.Contract.ContractNo2[0] != 0) {
    // A swap order opens one leg and closes the other.
    if (order.OrderType == 'B') request.CombOffsetFlag[1] = order.Offset == 'O' ? (forced ? '2' : '1') : '0';
    request.CombHedgeFlag[1] = request.CombHedgeFlag[0];
  }
  request.LimitPrice = order.OrderPrice;
  request.VolumeTotalOriginal = order.OrderQty;
  request.TimeCondition = time_condition_of(order);
  copy_field(request.GTDDate, field_text(order.ValidTime));
  // The order of tests matters: a market order on CFFEX takes '1' even with ValidType '4', which
  // elsewhere gives '3'.
  if (cffex && market)
    request.VolumeCondition = '1';
  else if (order.ValidType == '4')
    request.VolumeCondition = '3';
  else
    request.VolumeCondition = order.ReqQty1 < 1 ? '1' : '2';
  request.MinVolume = order.ReqQty2;
  request.ContingentCondition = contingent_condition_of(order);
  request.StopPrice = order.TriggerPrice;
  request.ForceCloseReason = forced ? '1' : '0';
  request.IsAutoSuspend = 0;
  request.RequestID = orderId;
  request.UserForceClose = forced ? 1 : 0;
  request.IsSwapOrder = order.OrderType == 'B' ? 1 : 0;
  copy_field(request.ExchangeID, exchange_to_api(field_text(order.Contract.ExchangeNo)));
  copy_field(request.IPAddress, context.ip);
  copy_field(request.MacAddress, context.mac);
  return request;
}

namespace {

// Broker, investor, instrument, login user, exchange and terminal of a request.
template <class Request>
void address_request(Request& r, const TOrderInsert& order, const std::string& instrument,
                     const OrderContext& context) {
  // Works by field name, so it takes any request type that has these seven fields. The record
  // should come in zeroed, as it does from the builders below.
  copy_field(r.BrokerID, context.brokerNo);
  copy_field(r.InvestorID, field_text(order.UserNo));
  copy_field(r.InstrumentID, instrument);
  copy_field(r.UserID, context.loginUser);
  copy_field(r.ExchangeID, exchange_to_api(field_text(order.Contract.ExchangeNo)));
  copy_field(r.IPAddress, context.ip);
  copy_field(r.MacAddress, context.mac);
}

}  // namespace

// Carries the contract and the reference but no price, quantity or side.
XOneTradePlatform::CThostFtdcInputForQuoteField build_for_quote(const TOrderInsert& order, int orderId,
                                                                const std::string& instrument,
                                                                const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputForQuoteField r{};
  address_request(r, order, instrument, context);
  OrderRef(r.ForQuoteRef, orderId);
  return r;
}

XOneTradePlatform::CThostFtdcInputQuoteField build_quote(const TOrderInsert& order, int orderId,
                                                         const std::string& instrument, const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputQuoteField r{};
  address_request(r, order, instrument, context);
  OrderRef(r.QuoteRef, orderId);
  r.RequestID = orderId;
  r.BidPrice = order.OrderPrice;
  r.BidVolume = order.OrderQty;
  // Quotes go out without the forced form, so 'C' gives '1' on either side.
  r.BidOffsetFlag = offset_to_api(order.Offset, false);
  r.BidHedgeFlag = hedge_to_api(order.Hedge);
  r.AskPrice = order.OrderPrice2;
  r.AskVolume = order.OrderQty2;
  r.AskOffsetFlag = offset_to_api(order.Offset2, false);
  // A missing second hedge, 'N' or the zero byte, takes over the first: Hedge 'T' with Hedge2 'N'
  // sends '1' on both sides.
  r.AskHedgeFlag = hedge_to_api(order.Hedge2 != 'N' && order.Hedge2 != 0 ? order.Hedge2 : order.Hedge);
  return r;
}

namespace {

// Compares with the hub's exchange code, before exchange_to_api.
bool at_exchange(const TOrderInsert& order, std::string_view exchange) {
  return field_text(order.Contract.ExchangeNo) == exchange;
}

}  // namespace

// GFEX is left out although build_exec_order groups it with DCE for the close flag, because it
// gives up an exercise through an ordinary exercise request.
bool is_auto_exec_cancel(const TOrderInsert& order) { return order.OrderType == '6' && at_exchange(order, "DCE"); }

// Covers both exercising and giving up, with type '6' meaning the latter. The exchange decides how
// offset, close flag and reserve flag are filled, so a new exchange needs a look at each of the
// tests below.
XOneTradePlatform::CThostFtdcInputExecOrderField build_exec_order(const TOrderInsert& order, int orderId,
                                                                  const std::string& instrument,
                                                                  const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputExecOrderField r{};
  address_request(r, order, instrument, context);
  OrderRef(r.ExecOrderRef, orderId);
  const bool abandon = order.OrderType == '6';
  const bool shfe = at_exchange(order, "SHFE") || at_exchange(order, "INE");
  const bool dce = at_exchange(order, "DCE") || at_exchange(order, "GFEX");
  const bool cffex = at_exchange(order, "CFFEX");
  // GFEX gives an exercise up as an exercise of nothing; DCE has its own
  // request, which carries the quantity given up.
  const bool zeroExercise = abandon && at_exchange(order, "GFEX");
  // Type '6' for 5 lots on GFEX sends Volume 0 with ActionType '1'; on SHFE it sends Volume 5 with
  // ActionType '2'.
  r.Volume = zeroExercise ? 0 : static_cast<int>(order.OrderQty);
  r.RequestID = orderId;
  // SHFE and INE tell older holdings from today's: 'C' gives '4' and anything else '3', which
  // offset_to_local reads back as 'C' and 'T'. Other exchanges get '1' whatever the order says.
  r.OffsetFlag = shfe ? (order.Offset == 'C' ? '4' : '3') : '1';
  r.HedgeFlag = hedge_to_api(order.Hedge);
  r.ActionType = abandon && !zeroExercise ? '2' : '1';
  r.PosiDirection = '2';
  r.ReservePositionFlag = cffex ? '1' : '0';
  // AutoClose counts on SHFE, INE, DCE and GFEX, where a value other than 'Y' gives '1'. Elsewhere
  // the flag is fixed by exchange.
  if (shfe || dce)
    r.CloseFlag = order.AutoClose == 'Y' ? '0' : '1';
  else
    r.CloseFlag = cffex ? '0' : '1';
  return r;
}

XOneTradePlatform::CThostFtdcInputCombActionField build_comb_action(const TOrderInsert& order, int orderId,
                                                                    const std::string& instrument,
                                                                    const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputCombActionField r{};
  address_request(r, order, instrument, context);
  OrderRef(r.CombActionRef, orderId);
  r.Direction = direction_to_api(order.Direct);
  r.Volume = static_cast<int>(order.OrderQty);
  // comb_to_local reads '0' back as type 'C' and '1' as type 'E'.
  r.CombDirection = order.OrderType == 'C' ? '0' : '1';
  // The record has one hedge field for two legs, so both letters are merged into one code, which
  // comb_to_local splits again.
  r.HedgeFlag = gateway::comb_hedge_of(order.Hedge, order.Hedge2);
  return r;
}

// Copies the common fields itself and, unlike address_request, sets no IP or MAC address.
XOneTradePlatform::CThostFtdcInputOptionSelfCloseField build_self_close(const TOrderInsert& order, int orderId,
                                                                        const std::string& instrument,
                                                                        const OrderContext& context) {
  XOneTradePlatform::CThostFtdcInputOptionSelfCloseField r{};
  copy_field(r.BrokerID, context.brokerNo);
  copy_field(r.InvestorID, field_text(order.UserNo));
  copy_field(r.InstrumentID, instrument);
  copy_field(r.UserID, context.loginUser);
  copy_field(r.ExchangeID, exchange_to_api(field_text(order.Contract.ExchangeNo)));
  OrderRef(r.OptionSelfCloseRef, orderId);
  r.Volume = static_cast<int>(order.OrderQty);
  r.RequestID = orderId;
  r.HedgeFlag = hedge_to_api(order.Hedge);
  // The way back is self_close_to_local, where '1' becomes 'F' and other values 'G'.
  r.OptSelfCloseFlag = order.OrderType == 'F' ? '1' : '3';
  return r;
}

// Names the order in two ways: by front, session and reference, and by exchange and system number.
// The reference has a meaning just within the session that sent it, so frontId and sessionId must
// belong to that session. actionRef numbers the request itself, and flag is the caller's choice,
// where the other kinds fix it at '0'.
XOneTradePlatform::CThostFtdcInputOrderActionField build_action(const TOrder& order, const OrderContext& context,
                                                                int actionRef, int frontId, int sessionId,
                                                                char flag) {
  XOneTradePlatform::CThostFtdcInputOrderActionField request{};
  copy_field(request.BrokerID, context.brokerNo);
  copy_field(request.InvestorID, field_text(order.Insert.UserNo));
  request.OrderActionRef = actionRef;
  OrderRef(request.OrderRef, order.OrderId);
  request.RequestID = order.OrderId;
  request.FrontID = frontId;
  request.SessionID = sessionId;
  copy_field(request.ExchangeID, exchange_to_api(field_text(order.Insert.Contract.ExchangeNo)));
  copy_field(request.OrderSysID, field_text(order.SystemNo));
  request.ActionFlag = flag;
  copy_field(request.UserID, context.loginUser);
  copy_field(request.IPAddress, context.ip);
  copy_field(request.MacAddress, context.mac);
  return request;
}

namespace {

// What the cancel bodies of the other kinds share; ref is the kind's own
// reference field, sys its system-number field.
template <class Action, size_t RefN, size_t SysN>
void other_action(Action& a, char (&ref)[RefN], char (&sys)[SysN], const TOrder& order, const OrderContext& context,
                  int frontId, int sessionId) {
  copy_field(a.BrokerID, context.brokerNo);
  copy_field(a.InvestorID, field_text(order.Insert.UserNo));
  // ref is passed as an array, not a pointer, so its size reaches OrderRef and bounds the write.
  OrderRef(ref, order.OrderId);
  a.RequestID = order.OrderId;
  a.FrontID = frontId;
  a.SessionID = sessionId;
  copy_field(a.ExchangeID, exchange_to_api(field_text(order.Insert.Contract.ExchangeNo)));
  copy_field(sys, field_text(order.SystemNo));
  copy_field(a.UserID, context.loginUser);
  a.ActionFlag = '0';
}

}  // namespace

XOneTradePlatform::CThostFtdcInputExecOrderActionField build_exec_action(const TOrder& order,
                                                                        const OrderContext& context, int actionRef,
                                                                        int frontId, int sessionId) {
  XOneTradePlatform::CThostFtdcInputExecOrderActionField a{};
  other_action(a, a.ExecOrderRef, a.ExecOrderSysID, order, context, frontId, sessionId);
  a.ExecOrderActionRef = actionRef;
  return a;
}

// Does not go through other_action: this request gets no system number and no login user, so
// front, session and reference have to identify the order. auto_exec_to_local leaves out the
// system number in the same way.
XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionActionField build_auto_exec_cancel_action(
    const TOrder& order, const OrderContext& context, int actionRef, int frontId, int sessionId) {
  XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionActionField a{};
  copy_field(a.BrokerID, context.brokerNo);
  copy_field(a.InvestorID, field_text(order.Insert.UserNo));
  a.RequestID = order.OrderId;
  a.FrontID = frontId;
  a.SessionID = sessionId;
  copy_field(a.ExchangeID, exchange_to_api(field_text(order.Insert.Contract.ExchangeNo)));
  OrderRef(a.ExecOrderRef, order.OrderId);
  a.ExecOrderActionRef = actionRef;
  a.ActionFlag = '0';
  return a;
}

XOneTradePlatform::CThostFtdcInputQuoteActionField build_quote_action(const TOrder& order,
                                                                     const OrderContext& context, int actionRef,
                                                                     int frontId, int sessionId) {
  XOneTradePlatform::CThostFtdcInputQuoteActionField a{};
  other_action(a, a.QuoteRef, a.QuoteSysID, order, context, frontId, sessionId);
  a.QuoteActionRef = actionRef;
  return a;
}

// The one cancel here that also names the instrument.
XOneTradePlatform::CThostFtdcInputOptionSelfCloseActionField build_self_close_action(
    const TOrder& order, const OrderContext& context, int actionRef, int frontId, int sessionId,
    const std::string& instrument) {
  XOneTradePlatform::CThostFtdcInputOptionSelfCloseActionField a{};
  other_action(a, a.OptionSelfCloseRef, a.OptionSelfCloseSysID, order, context, frontId, sessionId);
  a.OptionSelfCloseActionRef = actionRef;
  copy_field(a.InstrumentID, instrument);
  return a;
}

namespace {

// Contingent '2' gives 'N' because order_type_of already expresses it through types '3' and '4'.
// 'G' is in neither range, so it gives 'N' as well.
char strategy_of(char contingent) {
  if (contingent == '4') return 'A';
  if ((contingent >= '5' && contingent <= '9') || (contingent >= 'A' && contingent <= 'F') || contingent == 'H')
    return 'C';
  return 'N';
}

// Knows more codes than contingent_condition_of sends, since reports may stem from other programs.
// Each code that function sends for a trigger comes back as it was: '6' is mode 'L' with 'G', 'H'
// is mode 'B' with 'L'.
char trigger_condition_of(char contingent) {
  switch (contingent) {
    case '5': case '6': case '9': case 'A': case 'D': case 'E': return 'G';
    case '7': case '8': case 'B': case 'C': case 'F': case 'H': return 'L';
    default: return 'N';
  }
}

// '9' and 'A' are not neighbours in the character set, so the digits and the letters need separate
// tests.
char trigger_mode_of(char contingent) {
  if (contingent >= '5' && contingent <= '8') return 'L';
  if (contingent == '9' || (contingent >= 'A' && contingent <= 'C')) return 'A';
  if ((contingent >= 'D' && contingent <= 'F') || contingent == 'H') return 'B';
  return 'N';
}

}  // namespace


namespace {

// What the other records share, read from each record by its own names.
struct OtherFields {
  // These views own no text, so the struct serves a single conversion while the API record is
  // still there. The message and the order number are built texts and are therefore held as
  // strings.
  std::string_view exchange, instrument, investor, localId, systemId, participant, trader, user;
  std::string_view insertDate, insertTime, cancelTime;
  std::string message;
  std::string orderNo;
  bool numbers = true;  // system numbers, seat and the changing user (not on automatic-exercise cancellations)
};

// The fields of the exercise, quote and self-close records of one name;
// the local and system ids are each kind's own.
template <class Record, size_t L, size_t S>
OtherFields fields_of(const Record& r, const char (&localId)[L], const char (&systemId)[S]) {
  OtherFields f;
  f.exchange = field_text(r.ExchangeID);
  f.instrument = field_text(r.InstrumentID);
  f.investor = field_text(r.InvestorID);
  f.localId = field_text(localId);
  f.systemId = field_text(systemId);
  f.participant = field_text(r.ParticipantID);
  f.trader = field_text(r.TraderID);
  f.user = field_text(r.UserID);
  f.insertDate = field_text(r.InsertDate);
  f.insertTime = field_text(r.InsertTime);
  f.cancelTime = field_text(r.CancelTime);
  f.message = ApiField(r.StatusMsg);
  return f;
}

// Working quantity before the update, sign, exchange, contract and investor.
void head_to_local(TOrder& o, std::string_view sign, std::string_view exchange, std::string_view instrument,
                   std::string_view investor, CommodityExchanges* exchanges, const LogLine& log) {
  TOrderInsert& in = o.Insert;
  // Has to come first: it is taken from the order as it stood, and the callers overwrite quantity
  // and state later on.
  o.WorkingQty = working_qty(o);
  copy_field(in.Sign, sign);
  copy_field(in.Contract.ExchangeNo, exchange_to_local(exchange));
  gateway::TwoLeg pair;
  // The insert must begin with the layout of TwoLeg. Sign and exchange are set before the copy
  // out, so the copy back cannot bring their old values back; UserNo is written after it for the
  // same reason.
  std::memcpy(&pair, &in, sizeof pair);
  contract_to_local(exchanges, sign, exchange, instrument, pair, log);
  std::memcpy(&in, &pair, sizeof pair);
  copy_field(in.UserNo, investor);
}

// The status text, the flags and the currencies.
void tail_to_local(TOrder& o, const std::string& message) {
  // Clears the whole field first, so nothing of a longer earlier message is left behind a shorter
  // one.
  std::memset(o.ErrorText, 0, sizeof o.ErrorText);
  copy_field(o.ErrorText, message);
  o.IsDeleted = 'N';
  o.StateFlag1 = 'N';
  copy_field(o.OrderCurrencyNo, "CNY");
  copy_field(o.OrderCurrencyNo2, "CNY");
}

// The common path of exercise, quote and self-close reports. The caller must have built orderNo,
// since each kind has its own key, and afterwards sets type, quantity and state itself. With
// numbers off, the system numbers, participant and UpdateNo keep what they held.
void other_to_local(TOrder& o, const OtherFields& r, std::string_view sign, CommodityExchanges* exchanges,
                    std::string_view today, const LogLine& log) {
  TOrderInsert& in = o.Insert;
  head_to_local(o, sign, r.exchange, r.instrument, r.investor, exchanges, log);
  copy_field(o.OrderNo, r.orderNo);
  copy_field(o.LocalNo, r.localId);
  if (r.numbers) {
    copy_field(o.SystemNo, r.systemId);
    copy_field(o.SystemNo2, r.systemId);
    copy_field(o.ParticipantNo, r.participant);
  }
  copy_field(o.TraderNo, r.trader);
  copy_field(o.OperNo, r.user);
  copy_field(o.InsertDateTime, api_date_time(r.insertDate, r.insertTime));
  // The record gives a time without a date, so the caller's today is put in front. Without a
  // cancel time the last update stays as it was.
  if (!r.cancelTime.empty()) {
    if (r.numbers) copy_field(o.UpdateNo, r.user);
    copy_field(o.UpdateDateTime, std::string(today) + " " + std::string(r.cancelTime));
  }
  // A known origin is kept; just 'U' or an unset byte is replaced.
  if (in.OrderWay == 'U' || in.OrderWay == 0) in.OrderWay = 'E';
  tail_to_local(o, r.message);
}

// The kind keeps the two users of this function apart: local id 57 of trader "T1" gives a key
// ending in "57T1e" for an exercise and "57T1a" for an automatic-exercise cancellation.
template <class Record>
OtherFields exec_fields(const Record& r, char kind) {
  OtherFields f = fields_of(r, r.ExecOrderLocalID, r.ExecOrderSysID);
  f.orderNo = OrderSystemKey(f.localId, f.trader, kind);
  return f;
}

}  // namespace

// Writes over the hub order in place, so fields that the record does not carry keep their values.
// This matters for the strategy and origin fields, which later reports may no longer state.
void order_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcOrderField& r, std::string_view sign,
                    CommodityExchanges* exchanges, std::string_view today, const LogLine& log) {
  TOrderInsert& in = o.Insert;
  head_to_local(o, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID), exchanges,
                log);
  in.OrderType = order_type_of(r.OrderPriceType, r.ContingentCondition, r.IsSwapOrder);
  in.ValidType = valid_type_of(r.TimeCondition, r.VolumeCondition);
  copy_field(in.ValidTime, field_text(r.GTDDate));
  // Either mark is enough. The offset below turns '2' into a plain 'C', so this flag is where the
  // forced close is remembered.
  in.ForceClose = r.UserForceClose != 0 || r.CombOffsetFlag[0] == '2' ? 'Y' : 'N';
  in.Direct = direction_to_local(r.Direction);
  in.Offset = offset_to_local(r.CombOffsetFlag[0]);
  in.Hedge = hedge_to_local(r.CombHedgeFlag[0]);
  in.OrderPrice = r.LimitPrice;
  in.OrderQty = r.VolumeTotalOriginal;
  // fill_to_local builds the same key with 'o', which is how a fill leads to its order.
  copy_field(o.OrderNo, OrderSystemKey(field_text(r.OrderLocalID), field_text(r.TraderID), 'o'));
  in.Offset2 = 'N';
  copy_field(o.LocalNo, field_text(r.OrderLocalID));
  copy_field(o.SystemNo, field_text(r.OrderSysID));
  copy_field(o.SystemNo2, field_text(r.OrderSysID));
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  copy_field(o.OperNo, field_text(r.UserID));
  const std::string inserted = api_date_time(field_text(r.InsertDate), field_text(r.InsertTime));
  copy_field(o.InsertDateTime, inserted);
  // The strategy is taken from the report when the hub knows none. One already stored is kept, so
  // a later report with contingent '1' does not wipe the trigger data.
  if (in.StrategyType == 'N' || in.StrategyType == 0) {
    in.StrategyType = strategy_of(r.ContingentCondition);
    in.TriggerCondition = trigger_condition_of(r.ContingentCondition);
    in.TriggerMode = trigger_mode_of(r.ContingentCondition);
    in.TriggerPrice = r.StopPrice;
  } else if (r.ContingentCondition == '1' && r.RelativeOrderSysID[0] != 0) {
    // The related order's number stands here provisionally: if the report has a cancel or an
    // active time, the block below writes the user and that time over both fields.
    copy_field(o.UpdateNo, field_text(r.RelativeOrderSysID));
    copy_field(o.UpdateDateTime, inserted);
  }
  std::string changed;
  // The cancel time wins over the active time. With neither, changed stays empty and the update
  // fields are left alone.
  if (r.CancelTime[0] != 0)
    changed = std::string(today) + " " + std::string(field_text(r.CancelTime));
  else if (r.ActiveTime[0] != 0)
    changed = std::string(today) + " " + std::string(field_text(r.ActiveTime));
  if (!changed.empty()) {
    copy_field(o.UpdateNo, field_text(r.UserID));
    copy_field(o.UpdateDateTime, changed);
  }
  // Source '1' gives 'P', anything else 'E', and an origin already known is not touched.
  if (in.OrderWay == 'U' || in.OrderWay == 0) in.OrderWay = r.OrderSource == '1' ? 'P' : 'E';
  o.OrderState = order_state_of(r.OrderStatus, r.VolumeTraded);
  tail_to_local(o, ApiField(r.StatusMsg));
}

// The id is cut to 19 characters first, so the count of zeros cannot go below zero and wrap. "123"
// gives 'C', 16 zeros and "123", 20 characters in total.
std::string CombinationNo(std::string_view localId) {
  std::string id(localId.substr(0, 19));
  return "C" + std::string(19 - id.size(), '0') + id;
}

// The test for zero is needed because strchr also finds the terminating zero, which would make an
// order without a state look finished.
bool order_finished(const TOrder& order) {
  return order.IsDeleted == 'Y' || (order.OrderState != 0 && std::strchr("369ABFI", order.OrderState) != nullptr);
}

// The shared part runs first, then the fields of an exercise are set over it. An exercise has no
// side and no matched quantity, so Direct is 'N' and MatchQty 0.
void exec_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcExecOrderField& r, std::string_view sign,
                   CommodityExchanges* exchanges, std::string_view today, const LogLine& log) {
  other_to_local(o, exec_fields(r, 'e'), sign, exchanges, today, log);
  TOrderInsert& in = o.Insert;
  // On DCE a record with no volume is a give-up whatever its action type: ActionType '1' with
  // Volume 0 gives '6', with Volume 3 gives '5'.
  const bool dceAbandon = field_text(r.ExchangeID) == "DCE" && r.Volume == 0;
  in.OrderType = r.ActionType == '1' && !dceAbandon ? '5' : '6';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.Offset = offset_to_local(r.OffsetFlag);
  in.Hedge = hedge_to_local(r.HedgeFlag);
  in.OrderQty = r.Volume;
  o.MatchQty = 0;
  o.OrderState = exec_state_of(r.OrderSubmitStatus, r.ExecResult);
}

void auto_exec_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcCancelAutoExecOptionField& r,
                        std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                        const LogLine& log) {
  OtherFields f = exec_fields(r, 'a');
  // Must be set before other_to_local, which otherwise writes the system numbers, the participant
  // and the changing user.
  f.numbers = false;
  other_to_local(o, f, sign, exchanges, today, log);
  TOrderInsert& in = o.Insert;
  in.OrderType = '6';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.Offset = 'N';
  in.Hedge = hedge_to_local(r.HedgeFlag);
  // This kind carries no quantity, so an earlier one is reset to zero.
  in.OrderQty = 0;
  o.MatchQty = 0;
  o.OrderState = exec_state_of(r.OrderSubmitStatus, r.ExecResult);
}

// One hub order holds both sides, with Direct 'A' in place of 'B' or 'S'. The key takes the kind
// 'f', so a quote and an order with the same local id stay apart.
void quote_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcQuoteField& r, std::string_view sign,
                    CommodityExchanges* exchanges, std::string_view today, const LogLine& log) {
  OtherFields f = fields_of(r, r.QuoteLocalID, r.QuoteSysID);
  f.orderNo = OrderSystemKey(f.localId, f.trader, 'f');
  other_to_local(o, f, sign, exchanges, today, log);
  // The first side is the bid (buy), the second the ask (sell).
  TOrderInsert& in = o.Insert;
  in.OrderType = '8';
  in.ValidType = '0';
  in.Direct = 'A';
  in.Offset = offset_to_local(r.BidOffsetFlag);
  in.Hedge = hedge_to_local(r.BidHedgeFlag);
  in.OrderPrice = r.BidPrice;
  in.OrderQty = r.BidVolume;
  in.Offset2 = offset_to_local(r.AskOffsetFlag);
  in.Hedge2 = hedge_to_local(r.AskHedgeFlag);
  in.OrderPrice2 = r.AskPrice;
  in.OrderQty2 = r.AskVolume;
  // No traded quantity is passed on, so the quote's status alone has to decide the state.
  o.OrderState = order_state_of(r.QuoteStatus, 0);
}

void self_close_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcOptionSelfCloseField& r, std::string_view sign,
                         CommodityExchanges* exchanges, std::string_view today, const LogLine& log) {
  OtherFields f = fields_of(r, r.OptionSelfCloseLocalID, r.OptionSelfCloseSysID);
  // This key leaves out the trader id, unlike those of the other kinds, so a lookup has to use
  // SelfCloseKey too.
  f.orderNo = SelfCloseKey(f.localId, 'p');
  other_to_local(o, f, sign, exchanges, today, log);
  TOrderInsert& in = o.Insert;
  in.OrderType = r.OptSelfCloseFlag == '1' ? 'F' : 'G';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.Hedge = hedge_to_local(r.HedgeFlag);
  in.OrderQty = r.Volume;
  o.MatchQty = 0;
  o.OrderState = exec_state_of(r.OrderSubmitStatus, r.ExecResult);
}

// Uses the shared head and tail but not other_to_local: the number comes from CombinationNo, no
// system number is written, and InsertDateTime holds a date without a time.
void comb_to_local(TOrder& o, const XOneTradePlatform::CThostFtdcCombActionField& r, std::string_view sign,
                   CommodityExchanges* exchanges, const LogLine& log) {
  TOrderInsert& in = o.Insert;
  head_to_local(o, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID), exchanges,
                log);
  copy_field(o.OrderNo, CombinationNo(field_text(r.ActionLocalID)));
  copy_field(o.LocalNo, field_text(r.ActionLocalID));
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  copy_field(o.OperNo, field_text(r.UserID));
  copy_field(o.InsertDateTime, api_date_text(field_text(r.TradingDay)));
  // An unknown direction leaves OrderType as it was.
  if (r.CombDirection == '0') in.OrderType = 'C';
  else if (r.CombDirection == '1') in.OrderType = 'E';
  in.ValidType = '0';
  in.Direct = direction_to_local(r.Direction);
  // Splits the single hedge code into the two legs: '6' is 'T' then 'B', '7' the reverse, '3' is
  // 'B' twice, and whatever else comes counts as 'T' twice.
  switch (r.HedgeFlag) {
    case '3': in.Hedge = 'B'; in.Hedge2 = 'B'; break;
    case '6': in.Hedge = 'T'; in.Hedge2 = 'B'; break;
    case '7': in.Hedge = 'B'; in.Hedge2 = 'T'; break;
    default: in.Hedge = 'T'; in.Hedge2 = 'T'; break;
  }
  in.OrderQty = r.Volume;
  // An unknown status keeps the present state. Of the three results, order_finished counts '3' and
  // 'B' as finished, but not '1'.
  switch (r.ActionStatus) {
    case 'a': o.OrderState = '1'; break;
    case 'b': o.OrderState = '3'; break;
    case 'c': o.OrderState = 'B'; break;
    default: break;
  }
  tail_to_local(o, ApiField(r.StatusMsg));
}

}  // namespace xone
