// The checks a window runs on its price triggers before it sends: whether a
// trigger already holds at the current price (the trader is asked text 1930
// then), and whether two triggers on the same price describe a band that can
// hold both at once (text 1860 otherwise). The current prices come from the
// window's copy of the pushed prices or of a snapshot.
#pragma once
#include <functional>

namespace autoorder {

// Last, bid and ask as the window last received them (0 when never set;
// the checks read the value whatever its flag).
struct TPriceSource {
  double last = 0, bid = 0, ask = 0;
};

// A trigger as the request carries it: mode 'L', 'B', 'A' ('N' none),
// condition 'G' >=, 'L' <=, 'g' >, 'l' <.
struct TTrigger {
  char mode = 'N';
  char condition = 'N';
  double price = 0;
};

// How a check talks to the trader: an error shows text k; a question shows
// text k and answers true when the trader goes on.
struct TCheckPrompts {
  std::function<void(unsigned text)> error;
  std::function<bool(unsigned text)> ask;
};

struct TCommodityTraits {
  bool combo = false;      // a combination commodity ('S', 'M', 'U', 'E', 'D', 'G')
  bool hasOffset = false;  // its orders carry open/close
  double tick = 0;
};

// 1 the condition holds now, 0 not, -1 stop: a last-price trigger on a
// combination commodity with open/close (646), a current price of 0 on
// another commodity and the trader declined 645.
int FiresNow(const TTrigger& trigger, const TPriceSource& prices, const TCommodityTraits& traits,
             const TCheckPrompts& prompts);

// Both triggers on one price: false when no price can satisfy both
// (strict conditions move their bound by a tick first).
bool BandHolds(const TTrigger& first, const TTrigger& second, double tick);

// The whole check over the shown triggers (null: not shown): fires-now of
// each, the band when both watch the same price, then text 1930 when the
// first holds already and the second is hidden or holds too. 0 go on, -1 stop.
int CheckTriggers(const TTrigger* first, const TTrigger* second, const TPriceSource& prices,
                  const TCommodityTraits& traits, const TCheckPrompts& prompts);

}  // namespace autoorder
