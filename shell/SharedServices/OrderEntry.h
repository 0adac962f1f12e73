// The extended order request (0x6150) as the stand-in answers it: a request
// with the check flag (0x10) is checked and never placed; one with the
// confirmation flag alone (0x20) is echoed for the client to confirm; one
// with neither is checked again and placed through the trade hub. Closes
// that ask for it (and QuantLink's orders) are priced from the live quote;
// QuantLink's kind is the position monitor's (0 counterparty, 1 last, 2
// queue, 3 market), the others' that of PriceOfKind (3 market, 4 the price
// given).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

namespace standin {

struct QuotePrices {
  double last = 0, bid = 0, ask = 0;
  bool hasLast = false, hasBid = false, hasAsk = false;
};

// The price of price kind `kind` for a buy or a sell: 0 the last, 1 the
// opposite best, 2 the own side's best; false for another kind. `has` says
// whether the quote holds that price.
inline bool PriceOfKind(const QuotePrices& q, int kind, bool buy, double& price, bool& has) {
  switch (kind) {
    case 0: price = q.last, has = q.hasLast; return true;
    case 1: price = buy ? q.ask : q.bid, has = buy ? q.hasAsk : q.hasBid; return true;
    case 2: price = buy ? q.bid : q.ask, has = buy ? q.hasBid : q.hasAsk; return true;
    default: return false;
  }
}


class OrderEntry {
 public:
  // The contract's current prices, false without a quote.
  using QuoteSource = std::function<bool(const std::string& contract, QuotePrices& out)>;
  // Places the order with the hub: its new order id, or 0 without a hub.
  using Placer = std::function<std::int32_t(const korvane::TOrderInsert& order)>;

  // The order's commodity cover mode (0 when unknown) and the lots the user
  // holds on the side opposite to the order's at the hub: all of them and
  // those from earlier days.
  struct HeldLots {
    std::int32_t total = 0;
    std::int32_t earlier = 0;
  };
  using OffsetSource = std::function<void(const korvane::TOrderInsert& order, char& coverMode, HeldLots& opposite)>;

  // Hands an order with stops attached (0x40) to the order cloud, which
  // places it and makes the stops from its fills: false when it could not.
  using Attacher = std::function<bool(const korvane::TOrderInsert& order, const void* stops72)>;

  OrderEntry(QuoteSource quote, Placer place, OffsetSource offsets = nullptr, Attacher attach = nullptr)
      : quote_(std::move(quote)), place_(std::move(place)), offsets_(std::move(offsets)), attach_(std::move(attach)) {}

  // Quantities above it are asked about with code 2; 0 asks nothing.
  void SetWarnQty(std::int32_t qty) { warnQty_ = qty; }

  struct Outcome {
    std::int32_t code = 0;
    std::u16string text;
    std::int32_t placedId = 0;  // the hub's id when the order was placed
  };
  // extra: the request's 80 bytes from offset 357 (order flags, send flags,
  // attached order, price rule at +72); the order and extra are changed
  // where the answer echoes a change.
  Outcome Handle(korvane::TOrderInsert& order, std::uint8_t* extra, std::int32_t priceRule);

  static constexpr std::int32_t kRefused = 1;
  static constexpr std::int32_t kAsk = 2;

 private:
  // Writes the price the rule gives; a problem text when it cannot.
  std::u16string ResolvePrice(korvane::TOrderInsert& order, std::int32_t rule);

  // Order flag 0x100 on a commodity that opens and closes ('C', 'T'): an
  // offset other than 'O' or 'C' closes what the user holds opposite, else opens.
  void ResolveOffset(korvane::TOrderInsert& order, std::uint32_t orderFlags) const;

  QuoteSource quote_;
  Placer place_;
  OffsetSource offsets_;
  Attacher attach_;
  std::int32_t warnQty_ = 0;
};

// Why the stand-in cannot place the order (what it does not serve, a price
// of nothing), or empty. orderFlags: the request's word at 357; an order
// with stops attached (0x40) is a limit or market order. A request for
// quote (type '7', way 'q') whose 80-byte extension is all zero names only
// its contract: it goes to the hub as it stands.
std::u16string InsertExProblem(const korvane::TOrderInsert& order, std::uint32_t orderFlags,
                               bool zeroExtension = false);

}  // namespace standin
