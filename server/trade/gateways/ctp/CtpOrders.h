// The order side of the CTP adapter that needs no session: the request
// records built from the hub's order request, the mapping of order returns
// into the hub's TOrder, the fill record and the order averages a fill
// moves, and the checks every broker quantity and price passes where it
// enters.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "ctp/CtpTraderApi.h"
#include "GatewayOrders.h"
#include "korvane/TradeApi.h"

namespace ctp {

class InstrumentExchangeMap;

// The hub's data lock for one block of writes.
class HubWrite {
 public:
  explicit HubWrite(korvane::ITradeData* data) : data_(data) {
    if (data_ != nullptr) data_->LockData();
  }
  ~HubWrite() {
    if (data_ != nullptr) data_->UnlockData();
  }
  HubWrite(const HubWrite&) = delete;
  HubWrite& operator=(const HubWrite&) = delete;

 private:
  korvane::ITradeData* data_;
};

// What every order request carries beside the order itself.
struct OrderContext {
  std::string brokerNo;   // TLogin.BrokerNo
  std::string loginUser;  // TLogin.UserNo (UserID)
  std::string ip;         // this host's address toward the broker
  std::string mac;
  bool bestPriceBuild = false;  // CtpGateway: BestPrice 1 sends CFFEX market orders as '3'
};

// "%012d" of the hub order id: the reference of every order-like request.
std::string order_ref(int orderId);
// 'O' -> '0'; 'C' -> '2' forced, else '1'; 'T' -> '3'; else 0.
char offset_to_ctp(char offset, bool forceClose);
// Back: '0' -> 'O'; '1', '2', '4' -> 'C'; '3' -> 'T'; else 'N'.
char offset_to_local(char ctpOffset);
char direction_to_local(char ctpDirection);

CThostFtdcInputOrderField build_input_order(const korvane::TOrderInsert& order, int orderId,
                                            const OrderContext& context);
CThostFtdcInputExecOrderField build_exec_order(const korvane::TOrderInsert& order, int orderId,
                                               const OrderContext& context);
CThostFtdcInputQuoteField build_quote(const korvane::TOrderInsert& order, int orderId, const OrderContext& context);
CThostFtdcInputForQuoteField build_for_quote(const korvane::TOrderInsert& order, int orderId,
                                             const OrderContext& context);
// Self-close requests carry no host address.
CThostFtdcInputOptionSelfCloseField build_self_close(const korvane::TOrderInsert& order, int orderId,
                                                     const OrderContext& context);
// Combine ('C') or split ('E'); DCE/GFEX combination names take the
// exchange's combine form.
CThostFtdcInputCombActionField build_comb_action(const korvane::TOrderInsert& order, int orderId,
                                                 const OrderContext& context);
using gateway::comb_hedge_of;

// Writes a request's answer into its order under the hub's data lock: the
// error code and text; an action's answer names userNo in UpdateNo, any other
// sets the state ('B' on an error, else successState) and names userNo in OperNo.
void write_order_answer(korvane::ITradeData* data, korvane::TOrder& order, const CThostFtdcRspInfoField& info,
                        bool isAction, char successState, std::string_view userNo);

// An enquiry's state once its request is sent ('3'), unless an answer
// already refused it ('B' stands); true when it was marked. The marked record
// goes into *report, copied under the same lock: the broker's thread may write
// the hub's record again as soon as the lock is let go.
bool mark_enquiry_sent(korvane::ITradeData* data, korvane::TOrder& order, std::string_view userNo,
                       korvane::TOrder* report = nullptr);
// The hub's exchange state of an instrument-status push: the exchange and
// commodity of its leg, the state letter, and the time on the exchange's
// clock (this host's time moved by `clockOffset` seconds).
korvane::TExchangeState exchange_state_of(std::string_view sign, std::string_view exchangeNo, char commodityType,
                                          std::string_view commodityNo, char instrumentStatus,
                                          std::int64_t clockOffset);
// The working quantity of an order before an event is applied to it.
std::int32_t working_qty(const korvane::TOrder& order);
// Table of CTP order statuses to the hub's order states.
using gateway::order_state_of;
// The hub order type of an order return.
char order_type_of(char priceType, char contingentCondition, char ctpOrderType);
// The hub valid type of an order return.
using gateway::valid_type_of;
// The hub's order number of an order return: the related order's system id,
// a conditional order's local id, the broker's sequence ("%019d" and 'o'),
// else the local id with leading '0's to 20 characters.
std::string order_no_of(const CThostFtdcOrderField& r);
// The state of an exercise or self-close order: the result first, then
// the submit status.
using gateway::exec_state_of;
// "%019d" of a broker sequence and the family letter ('o', 'e', 'f', 'p').
std::string sequence_no(int brokerSeq, char letter);
// The session a login answer or a return names: "broker^front^session".
std::string session_key(std::string_view brokerId, int frontId, int sessionId);
template <class Record>
std::string session_key(const Record& r) {
  return session_key(std::string_view(r.BrokerID, strnlen(r.BrokerID, sizeof r.BrokerID)), r.FrontID, r.SessionID);
}
// A combination action's order number: "C" and the local id, '0'-padded to 20.
std::string comb_action_no(std::string_view localId);
// Today's local date, "%Y-%m-%d".
std::string today_date_text();

// Every return's broker text (in the traditional script where the language
// wants it), the flags of a live order and the currencies.
void return_text_and_flags(korvane::TOrder& o, std::string_view statusMsg);
// An order return's number, local and exchange numbers, seat, user and
// insert time into the hub's order.
void order_return_origin(const CThostFtdcOrderField& r, korvane::TOrder& o);
// An order return's way, state, broker text, flags, currencies and sign, and
// the quantity still working once it is applied.
void order_return_state(const CThostFtdcOrderField& r, std::string_view sign, korvane::TOrder& o);

// The returns of the other order families into a hub order (the caller
// looked it up or zeroed it). sign and exchanges name the login's contracts.
void order_from_exec(const CThostFtdcExecOrderField& r, const char* sign, InstrumentExchangeMap* exchanges,
                     korvane::TOrder& o);
// A quote return's insert fields: type, validity and its two sides, the
// buy side in the first fields, the sell side in the second. hedge maps the
// broker's hedge flags (the futures and the stock-option brokers differ).
void quote_to_insert(const CThostFtdcQuoteField& r, char (*hedge)(char), korvane::TOrderInsert& in);
void order_from_quote(const CThostFtdcQuoteField& r, const char* sign, InstrumentExchangeMap* exchanges,
                      korvane::TOrder& o);
void order_from_comb_action(const CThostFtdcCombActionField& r, const char* sign, InstrumentExchangeMap* exchanges,
                            korvane::TOrder& o);
// orderNo: the hub's self-close number of the record.
void order_from_self_close(const CThostFtdcOptionSelfCloseField& r, const char* sign,
                           InstrumentExchangeMap* exchanges, std::string_view orderNo, korvane::TOrder& o);
// Whether a return of an exercise, quote or self-close order asks for the funds.
bool wants_funds(const korvane::TOrder& order);

// The strategy an order return's contingent condition names: strategy type,
// trigger condition and mode, and the stop price as trigger price.
void strategy_from_condition(char contingentCondition, double stopPrice, korvane::TOrderInsert& in);

// Checks of broker records where they enter; empty when the record is
// sound, else the reason for the log line (the record is then neither
// reported nor booked).
std::string order_return_problem(const CThostFtdcOrderField& record);
std::string exec_return_problem(const CThostFtdcExecOrderField& record);
std::string quote_return_problem(const CThostFtdcQuoteField& record);
std::string comb_action_problem(const CThostFtdcCombActionField& record);
std::string self_close_problem(const CThostFtdcOptionSelfCloseField& record);
std::string fill_problem(const CThostFtdcTradeField& record);
std::string position_detail_problem(const CThostFtdcInvestorPositionDetailField& record);

// "YYYY-MM-DD", a separator and the trade time: a blank before 21:00, the
// byte 0x01 from 21:00 (a night fill dated on the next trading day).
std::string match_datetime(const char* tradingDay, const char* tradeTime);
// The hub fill of a broker fill without its fee and links (false: the
// record failed fill_problem and stays untouched).
bool match_from_trade(const CThostFtdcTradeField& trade, const char* sign, InstrumentExchangeMap* exchanges,
                      korvane::TMatch& match);

// The hub's funds record of a broker funds answer (update time left to the caller).
void money_from_ctp(const CThostFtdcTradingAccountField& account, const char* sign, korvane::TMoney& money);

// Leg averages of spread orders by hub order id (an order's address may be
// used again by a later order, its id never).
class SpreadLegBook : public gateway::SpreadLegBook<std::int32_t> {
 public:
  using gateway::SpreadLegBook<std::int32_t>::ForgetEnded;
  // Forgets the order's legs once the order has ended and its legs stand level.
  void ForgetEnded(const korvane::TOrder& order);
};

// Moves the order's filled quantity and average price by one fill; false
// when the order is left as it was (a spread whose legs are not level yet).
// No average is divided by a zero quantity: the old value stays.
bool apply_fill(korvane::TOrder& order, const korvane::TMatch& fill, SpreadLegBook& legs);

// True for an order that will change no more: filled, cancelled, refused or deleted.
bool order_ended(const korvane::TOrder& order);

}  // namespace ctp
