// The order side of the stock-option adapter that needs no session: request
// records from the hub's order request, the mapping of order, lock and fill
// returns into the hub's TOrder and TMatch, and the averages a fill moves.
#pragma once
#include <cstdint>
#include <string>

#include "CtpOrders.h"
#include "EtfContract.h"
#include "korvane/RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace ctpetf {

// Ordinary orders: market orders go as '3' (best price), stocks on SSE and
// SZSE as 'G'; hedge 'R' (covered) as '4'.
CThostFtdcInputOrderField build_order(const korvane::TOrderInsert& order, int orderId,
                                      const ctp::OrderContext& context, const EtfContracts& contracts);
CThostFtdcInputExecOrderField build_exec(const korvane::TOrderInsert& order, int orderId,
                                         const ctp::OrderContext& context, const EtfContracts& contracts);
// References: the quote order id, its ask id + 1, its bid id + 2.
CThostFtdcInputQuoteField build_quote(const korvane::TOrderInsert& order, int orderId,
                                      const ctp::OrderContext& context, const EtfContracts& contracts);
// Lock 'Q' ('1') and unlock 'R' ('2') of the underlying, with the client's
// own address from the login.
CThostFtdcInputLockField build_lock(const korvane::TOrderInsert& order, int orderId, const ctp::OrderContext& context,
                                    const EtfContracts& contracts, const korvane::TLogin& login);

CThostFtdcInputForQuoteField build_for_quote(const korvane::TOrderInsert& order, int orderId,
                                            const ctp::OrderContext& context, const EtfContracts& contracts);
// Combine 'C' ('0') or split 'E' ('1'); hedge '3' when both sides are 'B'.
CThostFtdcInputCombActionField build_comb_action(const korvane::TOrderInsert& order, int orderId,
                                                 const ctp::OrderContext& context, const EtfContracts& contracts);

// The day a settlement statement is asked for: "%Y%m" of a monthly ('M')
// query's date, "%Y%m%d" of any other.
std::string settlement_day(const korvane::TBillQry& query);

// An order's or quote's status as the hub's order state: the futures table.
using ctp::order_state_of;
char lock_state_of(char lockStatus);

// Writes an order return into the hub's order (fields not named by the
// return keep what the order held).
void order_to_local(const CThostFtdcOrderField& r, korvane::TOrder& o, EtfContracts& contracts, std::string_view sign);
void exec_to_local(const CThostFtdcExecOrderField& r, korvane::TOrder& o, EtfContracts& contracts,
                   std::string_view sign);
void quote_to_local(const CThostFtdcQuoteField& r, korvane::TOrder& o, EtfContracts& contracts, std::string_view sign);
void comb_to_local(const CThostFtdcCombActionField& r, korvane::TOrder& o, EtfContracts& contracts,
                   std::string_view sign);
void lock_to_local(const CThostFtdcLockField& r, korvane::TOrder& o, EtfContracts& contracts, std::string_view sign);

// "YYYY-MM-DD" of the trade date, a separator and the trade time: a blank up
// to 21:59:59, the byte 0x01 from 22:00.
std::string match_datetime(std::string_view tradeDate, std::string_view tradeTime);
// The hub fill of a broker fill (without fee); false when the record fails
// the entry checks and stays untouched.
bool trade_to_local(const CThostFtdcTradeField& r, korvane::TMatch& m, EtfContracts& contracts,
                    std::string_view sign);
// A request for quotes seen on the market: the contract from the exchange
// and InstrumentID, the request's number, flags 'A' and 'P', and the time
// as the trading day (YYYYMMDD), a blank and the request's time.
korvane::TEnquiryNotice enquiry_notice(const CThostFtdcForQuoteRspField& r, EtfContracts& contracts,
                                       std::string_view sign);
// Moves the order's averages by one fill: a quote's ask side by a sell; an
// order's own side adds, the other side takes its part out of the average.
// No average is divided by a zero quantity: the old value stays.
void apply_fill(korvane::TOrder& order, const korvane::TMatch& fill);

}  // namespace ctpetf
