// What the chart's reports become: a line order (a price-triggered order the
// server holds and places when the last price crosses the line, with the
// automatic stops of the trading settings attached to an opening line) and
// a position-line stop (a server stop order for the position whose line was
// dragged). Settings come from the plug-in's copies of blocks 0 and 4 and
// ClientLink's per-contract lists; messages go through FuncPanels' box on
// the main form. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkRefData.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

// The window's part of a line order.
struct TLineOrderInputs {
  int mode = -1;           // 0 buy, 1 sell, 2 and 3 the two closes
  std::string user, sign;  // list 0's account, resolved
  bool qtyBoxShown = true;
  long qtyBox = 0;  // the quantity box's text as a number
};

// The contract a record names: the real contract of a main contract, else
// the listed contract of that text; null when neither.
const korvane::TContractEntry* ResolveLineContract(korvane::IClientLink* link, const char* contractNo);

// A price on the commodity's tick grid (a commodity of fractions keeps it).
double LineTickGrid(double price, const korvane::TCommodityEntry* commodity);

// SendLineOrder after the account was resolved: 0 when a request was handed
// to ClientLink (a plain one: accepted; `accepted` set then), ClientLink's
// non-zero answer when it refused, -1 when a check stopped it.
int SendLineRequest(korvane::IClientLink* link, const korvane::TLineOrderReq& record, const TLineOrderInputs& in,
                    bool& accepted, std::uint32_t& requestId);

// LineOrderOp: 0 once a request was handed to ClientLink (whatever it
// answered), -1 an account or contract problem, -2 the quantity prompt
// cancelled, -3 no current price.
int SendPositionLineStop(korvane::IClientLink* link, const korvane::TLineOpReq& record);

}  // namespace autoorder
