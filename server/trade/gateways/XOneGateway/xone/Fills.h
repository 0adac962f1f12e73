// The fill, holding and funds side of XOneGateway that needs no session:
// the API's trade, position-detail and trading-account records mapped into
// the hub's fill, holding and funds records, and the position book with
// X-One's keys (the skeleton's book: holdings from before today and those
// opened by today's fills, closed first in, first out).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "GatewayPositions.h"
#include "korvane/TradeApi.h"
#include "xone/Contract.h"
#include "xone/XOneTraderApi.h"

namespace xone {

// The fill number of a trade or a holding: the trimmed date and trade id
// "%8s%8s", or the id alone "%16s" from 9 characters on, then the direction
// and the first two letters of the local exchange.
std::string fill_number(std::string_view date, std::string_view tradeId, char direct, std::string_view exchange);

// The API trade record as the hub's fill (MatchFee is the caller's).
void fill_to_local(korvane::TMatch& fill, const XOneTradePlatform::CThostFtdcTradeField& record,
                   std::string_view sign, CommodityExchanges* exchanges);

// A position detail from before today as a holding: -1 (nothing written)
// for one opened on the trading day itself. number is the position-number
// counter after adding one; multiplier the contract size (1 without a
// commodity record); now the local "%H:%M:%S".
int position_to_local(korvane::TPosition& holding, const XOneTradePlatform::CThostFtdcInvestorPositionDetailField& record,
                      std::string_view sign, CommodityExchanges* exchanges, int number, double multiplier,
                      std::string_view now);
// The number of a holding opened by a fill.
std::string opened_position_no(const korvane::TMatch& fill);

// The API funds record as the hub's funds.
void funds_to_local(korvane::TMoney& money, const XOneTradePlatform::CThostFtdcTradingAccountField& record,
                    std::string_view sign, std::string_view now);
// The currency record of a funds record.
korvane::TUserCurrency currency_of(const korvane::TMoney& money, std::string_view currency);

// The holding keys of X-One's book. Buckets: on SHFE and INE 'C' for
// holdings from before today and 'T' for today's (a fill's offset, an open
// written 'T'), then the hedge except on ZCE, then the direction (a close
// looks at the opposite one), then the contract's description text.
// Entries: "0" loaded, "1" opened by a fill; on ZCE a second character ('2'
// methanol hedge, '1' from a combination, else '0'); then the open fill's number.
std::string holding_bucket(const korvane::TPosition& holding);
std::string fill_bucket(const korvane::TMatch& fill);
std::string holding_entry(const korvane::TPosition& holding);
std::string fill_entry(const korvane::TMatch& fill, bool spreadOrder);
// The 8 characters of a fill number that end two before its end.
std::string close_tail(const std::string& matchNo);

class PositionBook : public gateway::PositionBook {
 public:
  PositionBook();
};

}  // namespace xone
