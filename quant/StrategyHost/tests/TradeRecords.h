// QuantLink's trade records as the StrategyHost tests build them.
#pragma once
#include <cstdio>
#include <cstring>

#include "korvane/StrategyPipe.h"

namespace korvane::strategyhost::testing {

// Zeroing the whole record first gives every byte a known value, which matters because
// SendTradeRecords sends records as raw memory. A push meant to become an event needs an orderNo:
// the event test pushes id 12 with the default empty orderNo and session 0 and expects none.
inline LiveOrderRecord Order(std::uint32_t id, char state, const char* account, const char* contract,
                             char direct = 'B', char offset = 'O', std::uint32_t qty = 1, std::uint32_t matched = 0,
                             const char* orderNo = "", std::uint32_t session = 0) {
  LiveOrderRecord r;
  std::memset(&r, 0, sizeof r);
  r.SessionId = session;
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
  std::snprintf(r.Cont, sizeof r.Cont, "%s", contract);
  r.OrderType = '2';
  r.Direct = direct;
  r.Offset = offset;
  r.Hedge = 'T';
  r.OrderQty = qty;
  r.MatchQty = matched;
  r.OrderState = state;
  r.OrderId = id;
  std::snprintf(r.OrderNo, sizeof r.OrderNo, "%s", orderNo);
  return r;
}

// Sets the three identifying texts; quantities and prices stay zero. snprintf cuts a text that is
// too long and still ends it with a NUL.
inline StrategyFillRecord Fill(const char* matchNo, const char* account, const char* contract) {
  StrategyFillRecord r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.MatchNo, sizeof r.MatchNo, "%s", matchNo);
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
  std::snprintf(r.Cont, sizeof r.Cont, "%s", contract);
  return r;
}

// The optional price and hedge come before preQty, so a caller with a previous quantity must spell
// out both, as in 5, 3500, 'T', 2.
inline StrategyPositionRecord Position(const char* account, const char* contract, char direct, std::int32_t qty,
                                       double price = 0, char hedge = 'T', std::int32_t preQty = 0) {
  StrategyPositionRecord r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
  std::snprintf(r.Cont, sizeof r.Cont, "%s", contract);
  r.Direct = direct;
  r.Hedge = hedge;
  r.PositionQty = qty;
  r.PrePositionQty = preQty;
  r.PositionPrice = price;
  return r;
}

// Available is the one amount set, and it is what the AccountMoney look-up prints: 8 comes back as
// "CNY 8".
inline StrategyMoneyRecord Money(const char* account, const char* currency, double available) {
  StrategyMoneyRecord r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
  std::snprintf(r.CurrencyNo, sizeof r.CurrencyNo, "%s", currency);
  r.Available = available;
  return r;
}

// An empty commodity makes the record count for the exchange as a whole. A given one is the full
// prefix, "ZCE|F|AP", not the bare "AP".
inline ExchangeStateRecord ExchangeState(const char* exchange, const char* commodity, char state,
                                         const char* exchangeTime = "", const char* localTime = "") {
  ExchangeStateRecord r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.ExchangeNo, sizeof r.ExchangeNo, "%s", exchange);
  std::snprintf(r.CommodityNo, sizeof r.CommodityNo, "%s", commodity);
  std::snprintf(r.ExchangeDateTime, sizeof r.ExchangeDateTime, "%s", exchangeTime);
  std::snprintf(r.LocalDateTime, sizeof r.LocalDateTime, "%s", localTime);
  r.TradeState = state;
  return r;
}

// The tests use server 'T' with an account and 'Q' with an empty one. Event 1 on 'T' lets the
// start go on, event 2 purges that account's records.
inline ServerStateRecord ServerState(char server, std::uint8_t event, const char* account) {
  ServerStateRecord r;
  std::memset(&r, 0, sizeof r);
  r.ServerType = server;
  r.EventType = event;
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", account);
  return r;
}

}  // namespace korvane::strategyhost::testing
