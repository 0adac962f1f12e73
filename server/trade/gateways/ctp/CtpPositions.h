// The CTP adapter's own position book. The broker reports positions once,
// as details at login, and afterwards only fills: the book loads the details
// of earlier days, opens a position for every opening fill and consumes
// positions for every closing fill, first in, first out, each list in the
// byte order of its entry keys. Every change is handed back for the caller
// to report to the hub (positions, notices, close details).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CtpContract.h"
#include "GatewayDelivery.h"
#include "GatewayPositions.h"
#include "ctp/CtpTraderApi.h"
#include "korvane/RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace ctp {

// List keys: on SHFE/INE the loaded positions ('C') and today's ('T') stay
// apart; ZCE keeps no hedge in the key.
std::string position_list_key(const korvane::TPosition& position);
std::string fill_list_key(const korvane::TMatch& fill);
// Entry keys: loaded positions ("0...") close before today's ("1..."), on
// ZCE ordinary before spread legs before hedge positions.
std::string position_entry_key(const korvane::TPosition& position);
std::string fill_entry_key(const korvane::TMatch& fill, bool spreadOrder);

// The hub position of a position detail of an earlier day; false (p left
// untouched) for a detail opened on the current trading day, whose position
// the fills rebuild. multiplier gives the commodity's multiplier of the
// contract filled in p (1.0 when unknown).
bool position_from_detail(const CThostFtdcInvestorPositionDetailField& detail, const char* sign,
                          InstrumentExchangeMap* exchanges, int sequence,
                          const std::function<double(const korvane::TPosition&)>& multiplier,
                          korvane::TPosition& p);

// The funds answer's account currency as the hub keeps it.
korvane::TUserCurrency currency_of(const korvane::TMoney& money);

using gateway::DeliveryMemory;
using gateway::fill_memory_key;

// Key of the position memory: the detail's open date and trade id with the
// position's exchange, direction and quantity.
std::string position_memory_key(const CThostFtdcInvestorPositionDetailField& detail,
                                const korvane::TPosition& position);

// Whether a closing fill touches a leg of one of the user's combined positions.
bool fill_hits_combination(const korvane::TMatch& fill, const std::vector<korvane::TCombPosition>& combinations);

// CTP's book: its keys, the close number's tails of 8 characters ending 3
// before the end, the margin scaled by what is left.
class PositionBook : public gateway::PositionBook {
 public:
  PositionBook();
  using gateway::PositionBook::OpenFromFill;
  // The new position of an opening fill, numbered by position_no and priced
  // from the fill.
  bool OpenFromFill(const korvane::TMatch& fill, bool spreadOrder,
                    const std::function<double(const korvane::TPosition&)>& margin, korvane::TPosition* out);
};

}  // namespace ctp
