// The order side of XOneGateway that needs no session: the X-One order-insert
// and order-action requests built from the hub's order, the code
// translations both ways, and the mapping of the API's plain order record
// into the hub's TOrder. The adapter object calls these with its login's
// fields; the tests call them directly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "GatewayOrders.h"
#include "korvane/TradeApi.h"
#include "xone/Contract.h"
#include "xone/XOneTraderApi.h"

namespace xone {

// The states in which an X-One order still works ('3', accepted, does not).
inline constexpr std::string_view kWorkingStates = gateway::kUfxWorkingStates;
inline std::int32_t working_qty(const korvane::TOrder& order) { return gateway::working_qty(order, kWorkingStates); }

// What every order request carries beside the order.
struct OrderContext {
  std::string brokerNo;   // the login's broker number
  std::string loginUser;  // the login's user number (UserID)
  std::string ip;         // this host's first IPv4 address, dotted
  std::string mac;        // the MAC of the adapter holding it
};

// Translations: hub -> API.
char direction_to_api(char direct);               // 'B' '0', 'S' '1', else 0
char offset_to_api(char offset, bool forceClose);  // 'O' '0'; 'C' '2' forced, else '1'; 'T' '3'
char hedge_to_api(char hedge);                    // 'T' '1', 'S' '2', 'B' '3'
char time_condition_of(const korvane::TOrderInsert& order);
char contingent_condition_of(const korvane::TOrderInsert& order);
// API -> hub.
char direction_to_local(char direction);  // '0' 'B', '1' 'S', else 'N'
char offset_to_local(char offset);        // '0' 'O', '3' 'T', '1' '2' '4' 'C', else 'N'
char hedge_to_local(char hedge);          // '1' 'T', '2' 'S', '3' 'B', else 'N'
char order_type_of(char priceType, char contingent, int swapOrder);
using gateway::valid_type_of;
using gateway::order_state_of;
// YYYYMMDD as YYYY-MM-DD (other texts unchanged), joined with a time by a blank.
std::string api_date_text(std::string_view date);
std::string api_date_time(std::string_view date, std::string_view time);

// The plain order-insert request of an order; instrument is the API code
// (contract_to_api with direction 'N').
XOneTradePlatform::CThostFtdcInputOrderField build_insert(const korvane::TOrderInsert& order, int orderId,
                                                          const std::string& instrument, const OrderContext& context);
// The order-action request on a stored order: flag '0' cancels, '3' modifies.
XOneTradePlatform::CThostFtdcInputOrderActionField build_action(const korvane::TOrder& order,
                                                                const OrderContext& context, int actionRef,
                                                                int frontId, int sessionId, char flag);

// The request for quote and the quote of an order ('7', '8'); instrument
// is the API code (contract_to_api with direction 'N'). A quote's first
// side is its bid, the second its ask.
XOneTradePlatform::CThostFtdcInputForQuoteField build_for_quote(const korvane::TOrderInsert& order, int orderId,
                                                                const std::string& instrument,
                                                                const OrderContext& context);
XOneTradePlatform::CThostFtdcInputQuoteField build_quote(const korvane::TOrderInsert& order, int orderId,
                                                         const std::string& instrument, const OrderContext& context);

// The exercise and abandon request of an order ('5', '6'). On DCE an
// abandonment goes as the cancellation of automatic exercise, which names
// the quantity given up; everywhere else it is an exercise request with the
// abandon action. instrument as above.
XOneTradePlatform::CThostFtdcInputExecOrderField build_exec_order(const korvane::TOrderInsert& order, int orderId,
                                                                  const std::string& instrument,
                                                                  const OrderContext& context);
// Whether an order goes as the DCE cancellation of automatic exercise.
bool is_auto_exec_cancel(const korvane::TOrderInsert& order);
// The combination request of an order ('C' combine, 'E' split); instrument
// is the API code built with the order's direction.
XOneTradePlatform::CThostFtdcInputCombActionField build_comb_action(const korvane::TOrderInsert& order, int orderId,
                                                                    const std::string& instrument,
                                                                    const OrderContext& context);
using gateway::comb_hedge_of;
// The self-close request of an order ('F' close, 'G' keep).
XOneTradePlatform::CThostFtdcInputOptionSelfCloseField build_self_close(const korvane::TOrderInsert& order,
                                                                        int orderId, const std::string& instrument,
                                                                        const OrderContext& context);

// The cancel requests of the other kinds, from the stored order: exercise
// and abandon requests, quotes and self-close requests (instrument is the
// API code of the order's contract, which only that body carries).
XOneTradePlatform::CThostFtdcInputExecOrderActionField build_exec_action(const korvane::TOrder& order,
                                                                        const OrderContext& context, int actionRef,
                                                                        int frontId, int sessionId);
// The cancellation of a DCE abandonment of automatic exercise.
XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionActionField build_auto_exec_cancel_action(
    const korvane::TOrder& order, const OrderContext& context, int actionRef, int frontId, int sessionId);
XOneTradePlatform::CThostFtdcInputQuoteActionField build_quote_action(const korvane::TOrder& order,
                                                                     const OrderContext& context, int actionRef,
                                                                     int frontId, int sessionId);
XOneTradePlatform::CThostFtdcInputOptionSelfCloseActionField build_self_close_action(
    const korvane::TOrder& order, const OrderContext& context, int actionRef, int frontId, int sessionId,
    const std::string& instrument);

// The API's plain order record into the hub's order (fields the record does
// not carry keep their values). today is "%Y-%m-%d" of the local clock.
void order_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcOrderField& record,
                    std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                    const LogLine& log = {});

// The other order-like records of the API into the hub's order, alike but
// for their kinds: exercise and abandon requests ('e'), cancellations of
// automatic exercise ('a'), quotes ('f'), option self-close requests ('p')
// and combination requests. Fields a record does not carry keep their values.
void exec_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcExecOrderField& record,
                   std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                   const LogLine& log = {});
void auto_exec_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcCancelAutoExecOptionField& record,
                        std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                        const LogLine& log = {});
void quote_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcQuoteField& record,
                    std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                    const LogLine& log = {});
void self_close_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcOptionSelfCloseField& record,
                         std::string_view sign, CommodityExchanges* exchanges, std::string_view today,
                         const LogLine& log = {});
void comb_to_local(korvane::TOrder& order, const XOneTradePlatform::CThostFtdcCombActionField& record,
                   std::string_view sign, CommodityExchanges* exchanges, const LogLine& log = {});
// The state of an exercise-like record: by its result, else its submit status.
using gateway::exec_state_of;
// "C" and the combination request's local id, right-aligned in 20 characters padded with '0'.
std::string CombinationNo(std::string_view localId);
// An order a push left in one of these states, or removed, is finished.
bool order_finished(const korvane::TOrder& order);

}  // namespace xone
