/*
 * Converts both ways between the hub's order records and CTP's. Outbound, each build function
 * starts from a shared CTP builder or an empty record, points it at the contract through point_at,
 * and adds hedge and type codes. Inbound, each return is written over a TOrder that may already
 * hold data, with state and quantities set before the working quantity is computed. Fills take
 * their own path: trade_to_local makes a TMatch, and apply_fill moves the order's averages by it.
 * Nothing is kept here between calls; the contract table and the records belong to the caller.
 */
#include "EtfOrders.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "GatewayKeys.h"

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TOrder;
using korvane::TOrderInsert;

namespace {

// Views the start of the order as a TwoLeg without copying, so TOrderInsert must begin with the
// same bytes in the same layout. The reference is good only while the order lives.
const TwoLeg& pair_of(const TOrderInsert& order) { return *reinterpret_cast<const TwoLeg*>(&order); }

// Works for each CTP request type because they share the member names InstrumentID and ExchangeID.
// The builders call it after the record is created, so its contract is the one that goes out.
template <class Field>
void point_at(Field& request, const TOrderInsert& order, const EtfContracts& contracts) {
  copy_field(request.InstrumentID, contracts.contract_to_ctp(pair_of(order)));
  copy_field(request.ExchangeID, field_text(order.Contract.ExchangeNo));
}

// Takes the first non-empty time in the list, so callers must pass times in order of preference.
// With a blank cancel time and an update time of 10:15:00, the order gets today's date and
// 10:15:00. If all are blank, the earlier user and time stay.
void common_update(TOrder& o, std::string_view userId, std::initializer_list<std::string_view> times) {
  for (std::string_view t : times) {
    if (t.empty()) continue;
    // The newest return always wins: no later-time test here.
    copy_field(o.UpdateNo, userId);
    copy_field(o.UpdateDateTime, ctp::today_date_text() + " " + std::string(t));
    return;
  }
}

}  // namespace

// Order types other than '1' and '3' keep the price type that ctp::build_input_order chose; only
// those two are decided again here.
CThostFtdcInputOrderField build_order(const TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                      const EtfContracts& contracts) {
  CThostFtdcInputOrderField request = ctp::build_input_order(order, orderId, context);
  point_at(request, order, contracts);
  if (order.OrderType == '1' || order.OrderType == '3') {
    std::string_view exchange = field_text(order.Contract.ExchangeNo);
    // On CFFEX the order's BestPrice picks the code. Elsewhere the commodity type does: type 'T'
    // on SSE goes as 'G', while type 'O' on SSE goes as '3'.
    if (exchange == "CFFEX")
      request.OrderPriceType = order.BestPrice == 1 ? '3' : 'G';
    else
      request.OrderPriceType =
          order.Contract.CommodityType == 'T' && (exchange == "SSE" || exchange == "SZSE") ? 'G' : '3';
  }
  request.CombHedgeFlag[0] = hedge_to_ctp(order.Hedge);
  // The second hedge character is written only when the order names a second contract, and it
  // repeats the first leg's hedge.
  if (order.Contract.ContractNo2[0] != 0) request.CombHedgeFlag[1] = request.CombHedgeFlag[0];
  return request;
}

CThostFtdcInputExecOrderField build_exec(const TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                         const EtfContracts& contracts) {
  CThostFtdcInputExecOrderField request = ctp::build_exec_order(order, orderId, context);
  point_at(request, order, contracts);
  request.HedgeFlag = hedge_to_ctp(order.Hedge);
  return request;
}

CThostFtdcInputQuoteField build_quote(const TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                      const EtfContracts& contracts) {
  CThostFtdcInputQuoteField request = ctp::build_quote(order, orderId, context);
  point_at(request, order, contracts);
  // A quote has two sides with separate hedges: Hedge goes with the bid, Hedge2 with the ask.
  request.BidHedgeFlag = hedge_to_ctp(order.Hedge);
  request.AskHedgeFlag = hedge_to_ctp(order.Hedge2);
  return request;
}

CThostFtdcInputLockField build_lock(const TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                    const EtfContracts& contracts, const korvane::TLogin& login) {
  CThostFtdcInputLockField request{};
  // The cuts to 10, 12 and 15 characters leave room for the closing zero in CTP's 11, 13 and 16
  // byte fields.
  copy_field(request.BrokerID, std::string_view(context.brokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(order.UserNo).substr(0, 12));
  copy_field(request.UserID, std::string_view(context.loginUser).substr(0, 15));
  point_at(request, order, contracts);
  copy_field(request.LockRef, ctp::order_ref(orderId));
  request.Volume = order.OrderQty;
  request.RequestID = orderId;
  // Any type other than 'Q' goes out as an unlock, so the caller must pass only lock and unlock
  // orders.
  request.LockType = order.OrderType == 'Q' ? '1' : '2';
  copy_field(request.MacAddress, field_text(login.ClientMac).substr(0, 20));
  copy_field(request.IPAddress, field_text(login.ClientIp).substr(0, 32));
  return request;
}

CThostFtdcInputForQuoteField build_for_quote(const TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                            const EtfContracts& contracts) {
  // Starts from a zeroed record, so members not written below go out as zero. Unlike build_lock,
  // the machine addresses come from the session context, not from the login.
  CThostFtdcInputForQuoteField request{};
  copy_field(request.BrokerID, std::string_view(context.brokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(order.UserNo).substr(0, 12));
  copy_field(request.UserID, std::string_view(context.loginUser).substr(0, 15));
  point_at(request, order, contracts);
  copy_field(request.ForQuoteRef, ctp::order_ref(orderId));
  copy_field(request.MacAddress, context.mac);
  copy_field(request.IPAddress, context.ip);
  return request;
}

CThostFtdcInputCombActionField build_comb_action(const TOrderInsert& order, int orderId,
                                                 const ctp::OrderContext& context, const EtfContracts& contracts) {
  CThostFtdcInputCombActionField request{};
  copy_field(request.BrokerID, std::string_view(context.brokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(order.UserNo).substr(0, 12));
  copy_field(request.UserID, std::string_view(context.loginUser).substr(0, 15));
  point_at(request, order, contracts);
  copy_field(request.CombActionRef, ctp::order_ref(orderId));
  // A direction that is neither 'B' nor 'S' becomes a zero byte, not the character '0', which
  // would mean a buy.
  request.Direction = order.Direct == 'B' ? '0' : order.Direct == 'S' ? '1' : 0;
  request.Volume = order.OrderQty;
  request.CombDirection = order.OrderType == 'C' ? '0' : '1';
  // One side at 'B' is not enough: Hedge 'B' with Hedge2 'T' is sent as '1'.
  request.HedgeFlag = order.Hedge == 'B' && order.Hedge2 == 'B' ? '3' : '1';
  copy_field(request.MacAddress, context.mac);
  copy_field(request.IPAddress, context.ip);
  return request;
}

// For a BillDate of 2024-03-15, type 'M' gives 202403 and any other type gives 20240315. The date
// is copied into a std::string first because the parser needs a zero-terminated text and
// field_text returns a view.
std::string settlement_day(const korvane::TBillQry& query) {
  std::tm date{};
  gateway::parse_time(std::string(field_text(query.BillDate)).c_str(), "%Y-%m-%d", &date);
  char day[16] = {};
  std::strftime(day, sizeof day, query.BillType == 'M' ? "%Y%m" : "%Y%m%d", &date);
  return day;
}

// Status 'b' is also the one that lock_to_local counts as fully matched, so the two must be
// changed together. An unknown status gives 'N'.
char lock_state_of(char lockStatus) {
  switch (lockStatus) {
    case 'a': return '1';
    case 'b': return '6';
    case 'c': return 'B';
    default: return 'N';
  }
}

// Writes one order return over the hub's order. The type comes from price type and trigger
// condition together, and the strategy fields are derived only if the order has none yet.
void order_to_local(const CThostFtdcOrderField& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  TOrderInsert& in = o.Insert;
  auto& pair = *reinterpret_cast<TwoLeg*>(&in);
  contracts.contract_to_local(sign, field_text(r.ExchangeID), field_text(r.InstrumentID), pair);
  // Written after the contract lookup, so the hub's own exchange name is what stays in the record.
  // The lookup itself gets the exchange as CTP sent it.
  copy_field(in.Contract.ExchangeNo, ctp::exchange_to_local(field_text(r.ExchangeID)));
  copy_field(in.UserNo, field_text(r.InvestorID));
  // The trigger condition splits each price type further. Price type '2' gives 'I' with condition
  // '3', '4' with condition '2', and plain '2' otherwise; price type '3' gives '1' whatever the
  // condition.
  switch (r.OrderPriceType) {
    case '1': case 'G': in.OrderType = r.ContingentCondition == '2' ? '3' : '1'; break;
    case '2': in.OrderType = r.ContingentCondition == '3' ? 'I' : r.ContingentCondition == '2' ? '4' : '2'; break;
    case '3': in.OrderType = '1'; break;
    default: in.OrderType = 'N'; break;
  }
  // Must follow the switch, since it overrides whatever type the price gave.
  if (r.OrderType == '5') in.OrderType = 'B';
  in.ValidType = ctp::valid_type_of(r.TimeCondition, r.VolumeCondition);
  copy_field(in.ValidTime, field_text(r.GTDDate));
  in.ForceClose = r.UserForceClose != 0 ? 'Y' : 'N';
  in.Direct = ctp::direction_to_local(r.Direction);
  in.Offset = ctp::offset_to_local(r.CombOffsetFlag[0]);
  in.Hedge = hedge_to_local(r.CombHedgeFlag[0]);
  in.OrderPrice = r.LimitPrice;
  in.OrderQty = r.VolumeTotalOriginal;
  ctp::order_return_origin(r, o);
  // A strategy the order already holds is kept; only 'N' or zero lets the return's condition and
  // stop price fill it in.
  if (in.StrategyType == 'N' || in.StrategyType == 0) {
    ctp::strategy_from_condition(r.ContingentCondition, r.StopPrice, in);
  } else if (r.ContingentCondition == '1' && r.RelativeOrderSysID[0] != 0) {
    copy_field(o.UpdateNo, field_text(r.RelativeOrderSysID));
    copy_field(o.UpdateDateTime, "");
  }
  // Cancel time comes first and update time last, so a cancelled order shows when it was cancelled
  // even if the other times are filled too.
  common_update(o, field_text(r.UserID),
                {field_text(r.CancelTime), field_text(r.ActiveTime), field_text(r.SuspendTime), field_text(r.UpdateTime)});
  ctp::order_return_state(r, sign, o);
}

namespace {

// What every other order-like return writes the same way.
template <class Record>
void common_return(const Record& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  // Relies on the execution, quote and combination records naming these members alike.
  // lock_to_local makes the same writes itself, so a change here usually has to be repeated there.
  TOrderInsert& in = o.Insert;
  auto& pair = *reinterpret_cast<TwoLeg*>(&in);
  contracts.contract_to_local(sign, field_text(r.ExchangeID), field_text(r.InstrumentID), pair);
  copy_field(in.Contract.ExchangeNo, ctp::exchange_to_local(field_text(r.ExchangeID)));
  copy_field(in.UserNo, field_text(r.InvestorID));
  copy_field(o.OperNo, field_text(r.UserID));
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  ctp::return_text_and_flags(o, field_text(r.StatusMsg));
  copy_field(in.Sign, sign);
}

}  // namespace

// Applies an execution return. common_return must run first, because the DCE test below reads the
// hub exchange name it writes.
void exec_to_local(const CThostFtdcExecOrderField& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  common_return(r, o, contracts, sign);
  TOrderInsert& in = o.Insert;
  in.OrderWay = 'E';
  in.OrderType = r.ActionType == '1' ? '5' : '6';
  // On DCE a return with zero volume is type '6' whatever its ActionType says, so this has to come
  // after the line that reads ActionType.
  if (field_text(in.Contract.ExchangeNo) == "DCE" && r.Volume == 0) in.OrderType = '6';
  in.ValidType = '0';
  in.ForceClose = in.Direct = 'N';
  in.Offset = ctp::offset_to_local(r.OffsetFlag);
  in.Hedge = hedge_to_local(r.HedgeFlag);
  in.Offset2 = 'N';
  in.OrderQty = r.Volume;
  o.MatchQty = 0;
  // The letter passed with the broker's sequence differs by record: 'e' here, 'f' for quotes and
  // 'o' for the order a fill belongs to.
  copy_field(o.OrderNo, ctp::sequence_no(r.BrokerExecOrderSeq, 'e'));
  copy_field(o.LocalNo, field_text(r.ExecOrderLocalID));
  copy_field(o.SystemNo, field_text(r.ExecOrderSysID));
  copy_field(o.SystemNo2, field_text(r.ExecOrderSysID));
  copy_field(o.InsertDateTime, ctp::ctp_datetime_text(field_text(r.InsertDate), field_text(r.InsertTime)));
  common_update(o, field_text(r.UserID), {field_text(r.CancelTime)});
  // The state follows from the submit status alone. Three statuses, '4' to '6', share state 'B',
  // and an unknown one resets the state to 'N'.
  switch (r.OrderSubmitStatus) {
    case '0': o.OrderState = '1'; break;
    case '1': o.OrderState = '7'; break;
    case '2': o.OrderState = '8'; break;
    case '3': o.OrderState = 'E'; break;
    case '4': case '5': case '6': o.OrderState = 'B'; break;
    default: o.OrderState = 'N'; break;
  }
  // Computed once the return is applied: the quantity still working now.
  o.WorkingQty = ctp::working_qty(o);
}

void quote_to_local(const CThostFtdcQuoteField& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  common_return(r, o, contracts, sign);
  TOrderInsert& in = o.Insert;
  in.OrderWay = 'E';
  // The shared quote mapping is given this adapter's hedge_to_local as a function, so both sides
  // of the quote use the same hedge codes as orders here.
  ctp::quote_to_insert(r, hedge_to_local, in);
  copy_field(o.OrderNo, ctp::sequence_no(r.BrokerQuoteSeq, 'f'));
  copy_field(o.LocalNo, field_text(r.QuoteLocalID));
  copy_field(o.SystemNo, field_text(r.QuoteSysID));
  copy_field(o.SystemNo2, field_text(r.QuoteSysID));
  copy_field(o.InsertDateTime, ctp::ctp_datetime_text(field_text(r.InsertDate), field_text(r.InsertTime)));
  common_update(o, field_text(r.UserID), {field_text(r.CancelTime)});
  o.OrderState = order_state_of(r.QuoteStatus, 0);
  // Computed once the return is applied: the quantity still working now.
  o.WorkingQty = ctp::working_qty(o);
}

// Applies a combination return. It has no call to common_update, so the order's update user and
// time stay as they were.
void comb_to_local(const CThostFtdcCombActionField& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  common_return(r, o, contracts, sign);
  TOrderInsert& in = o.Insert;
  // An order way already set survives; only 'U' or zero is replaced.
  if (in.OrderWay == 'U' || in.OrderWay == 0) in.OrderWay = 'E';
  // Two separate tests, so an unknown CombDirection leaves the type the order already had.
  if (r.CombDirection == '0') in.OrderType = 'C';
  if (r.CombDirection == '1') in.OrderType = 'E';
  in.ValidType = '0';
  in.Direct = ctp::direction_to_local(r.Direction);
  // The record carries one hedge flag for both sides: '3' reads back as 'B' on both, anything else
  // as 'T' on both.
  in.Hedge = in.Hedge2 = r.HedgeFlag == '3' ? 'B' : 'T';
  in.OrderQty = r.Volume;
  copy_field(o.OrderNo, ctp::comb_action_no(field_text(r.ActionLocalID)));
  copy_field(o.LocalNo, field_text(r.ActionLocalID));
  copy_field(o.InsertDateTime, ctp::ctp_date_text(field_text(r.TradingDay)));
  // Unlike the execution mapping, an unknown status keeps the state the order already had.
  switch (r.ActionStatus) {
    case 'a': o.OrderState = '1'; break;
    case 'b': o.OrderState = '3'; break;
    case 'c': o.OrderState = 'B'; break;
    default: break;
  }
  // Computed once the return is applied: the quantity still working now.
  o.WorkingQty = ctp::working_qty(o);
}

// Applies a lock or unlock return. Locks have no price, direction, offset or hedge, so those
// members are reset instead of keeping what the order held.
void lock_to_local(const CThostFtdcLockField& r, TOrder& o, EtfContracts& contracts, std::string_view sign) {
  TOrderInsert& in = o.Insert;
  auto& pair = *reinterpret_cast<TwoLeg*>(&in);
  contracts.contract_to_local(sign, field_text(r.ExchangeID), field_text(r.InstrumentID), pair);
  copy_field(in.Contract.ExchangeNo, ctp::exchange_to_local(field_text(r.ExchangeID)));
  copy_field(in.UserNo, field_text(r.InvestorID));
  in.OrderType = r.LockType == '1' ? 'Q' : 'R';
  in.OrderWay = 'E';
  in.ValidType = 'N';
  in.ForceClose = in.Direct = in.Offset = in.Hedge = in.Offset2 = in.Hedge2 = 'N';
  in.OrderPrice = 0;
  in.OrderQty = r.Volume;
  in.OrderPrice2 = 0;
  in.OrderQty2 = 0;
  // A lock matches wholly or not at all: volume 500 gives a matched quantity of 500 in status 'b'
  // and 0 in any other.
  o.MatchQty = r.LockStatus == 'b' ? r.Volume : 0;
  // The order number is the lock's local number itself, with no broker sequence behind it.
  copy_field(o.OrderNo, field_text(r.LockLocalID));
  copy_field(o.LocalNo, field_text(r.LockLocalID));
  copy_field(o.SystemNo, field_text(r.LockSysID));
  copy_field(o.SystemNo2, field_text(r.LockSysID));
  copy_field(o.ParticipantNo, field_text(r.ParticipantID));
  copy_field(o.TraderNo, field_text(r.TraderID));
  copy_field(o.OperNo, field_text(r.UserID));
  copy_field(o.InsertDateTime, ctp::ctp_datetime_text(field_text(r.InsertDate), field_text(r.InsertTime)));
  common_update(o, field_text(r.UserID), {field_text(r.CancelTime)});
  o.OrderState = lock_state_of(r.LockStatus);
  ctp::return_text_and_flags(o, field_text(r.StatusMsg));
  copy_field(in.Sign, sign);
  // Computed once the return is applied: the quantity still working now.
  o.WorkingQty = ctp::working_qty(o);
}

// Reads the hour from the leading digits and stops at the first other character. 20240315 with
// 09:30:00 gives 2024-03-15 09:30:00; an empty time counts as hour 0 and leaves the date and a
// blank.
std::string match_datetime(std::string_view tradeDate, std::string_view tradeTime) {
  int hour = 0;
  size_t i = 0;
  while (i < tradeTime.size() && tradeTime[i] >= '0' && tradeTime[i] <= '9') hour = hour * 10 + (tradeTime[i++] - '0');
  std::string out = ctp::ctp_date_text(tradeDate);
  // In a plain byte comparison 0x01 sorts before a blank, so fills from 22:00 on come ahead of
  // that date's earlier hours.
  out += hour >= 22 ? '\x01' : ' ';
  out += tradeTime;
  return out;
}

// The caller must test the result, since a refused record leaves no fill to use. The checks run
// before the first write to m.
bool trade_to_local(const CThostFtdcTradeField& r, TMatch& m, EtfContracts& contracts, std::string_view sign) {
  std::string problem = ctp::fill_problem(r);
  if (!problem.empty()) return false;
  SingleLeg leg{};
  contracts.leg_to_local(sign, field_text(r.ExchangeID), field_text(r.InstrumentID), leg);
  // Holds the copy below to its premise: a SingleLeg is exactly as large as the Sign and Contract
  // that open a TMatch.
  static_assert(sizeof(SingleLeg) == sizeof(m.Sign) + sizeof(m.Contract));
  std::memcpy(&m, &leg, sizeof leg);
  copy_field(m.UserNo, field_text(r.InvestorID));
  m.Direct = ctp::direction_to_local(r.Direction);
  m.Offset = ctp::offset_to_local(r.OffsetFlag);
  m.Hedge = hedge_to_local(r.HedgeFlag);
  copy_field(m.OrderNo, ctp::sequence_no(r.BrokerOrderSeq, 'o'));
  // Needs the exchange from the copied leg and the direction set above, so both have to be in
  // place first.
  copy_field(m.MatchNo, gateway::fill_no(field_text(r.TradeDate), field_text(r.TradeID),
                                         field_text(m.Contract.ExchangeNo), m.Direct));
  copy_field(m.SystemNo, field_text(r.TradeID));
  std::string when = match_datetime(field_text(r.TradeDate), field_text(r.TradeTime));
  copy_field(m.MatchDateTime, when);
  copy_field(m.MatchDateTime2, when);
  copy_field(m.ParticipantNo, field_text(r.ParticipantID));
  m.MatchPrice = r.Price;
  m.MatchQty = r.Volume;
  m.MatchWay = 'E';
  m.MatchFlag1 = m.MatchFlag3 = m.MatchFlag4 = 'N';
  copy_field(m.CurrencyNo, "CNY");
  copy_field(m.CurrencyNo2, "CNY");
  return true;
}

korvane::TEnquiryNotice enquiry_notice(const CThostFtdcForQuoteRspField& r, EtfContracts& contracts,
                                       std::string_view sign) {
  korvane::TEnquiryNotice notice{};
  // Stops the build if the two-leg head no longer ends where EnquiryNo begins, since the copy
  // below would then overwrite it or leave a gap.
  static_assert(sizeof(TwoLeg) == offsetof(korvane::TEnquiryNotice, EnquiryNo));
  TwoLeg pair{};
  contracts.contract_to_local(sign, field_text(r.ExchangeID), field_text(r.InstrumentID), pair);
  std::memcpy(&notice, &pair, sizeof pair);
  copy_field(notice.EnquiryNo, field_text(r.ForQuoteSysID));
  notice.Flag1 = 'A';
  notice.Flag2 = 'P';
  copy_field(notice.EnquiryTime,
             std::string(field_text(r.TradingDay)) + " " + std::string(field_text(r.ForQuoteTime)));
  return notice;
}

// Order type '8' is a quote with separate averages for bid and ask; other orders have one. Call it
// once for each fill, as a repeated fill would be counted again.
void apply_fill(TOrder& order, const TMatch& fill) {
  const double qty = fill.MatchQty;
  if (order.Insert.OrderType == '8') {
    // Packed fields: read and written by value.
    const bool ask = fill.Direct == 'S';
    const double price = ask ? order.MatchPrice2 : order.MatchPrice;
    const std::int32_t held = ask ? order.MatchQty2 : order.MatchQty;
    const double total = qty + held;
    // Weights both prices by quantity: 2 held at 10 and a fill of 3 at 12 give 56 / 5 = 11.2. The
    // quantity is raised only afterwards, because the average needs the old one.
    const double average = total > 0 ? (qty * fill.MatchPrice + held * price) / total : price;
    if (ask) {
      order.MatchPrice2 = average;
      order.MatchQty2 = held + fill.MatchQty;
    } else {
      order.MatchPrice = average;
      order.MatchQty = held + fill.MatchQty;
    }
    order.WorkingQty = ctp::working_qty(order);
    return;
  }
  if (fill.Direct == order.Insert.Direct) {
    const double total = qty + order.MatchQty;
    if (total > 0) order.MatchPrice = (qty * fill.MatchPrice + order.MatchQty * order.MatchPrice) / total;
    order.MatchQty += fill.MatchQty;
  } else if (order.MatchQty != 0) {
    // The matched quantity stays as it is and only the price moves. With 5 bought at 100, a sell
    // of 5 at 90 gives (500 - 450) / 5 = 10.
    order.MatchPrice = (order.MatchQty * order.MatchPrice - qty * fill.MatchPrice) / order.MatchQty;
  }
  // Has to come last, since it is computed from the order as the fill has left it.
  order.WorkingQty = ctp::working_qty(order);
}

}  // namespace ctpetf
