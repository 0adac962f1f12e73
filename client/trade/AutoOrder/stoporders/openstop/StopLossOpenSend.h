// Checking and sending the stop-loss-on-open window's order: the fields are
// checked in a fixed order, then one condition order goes to ClientLink, a
// limit order that opens the position with one stop entry that the server
// attaches to it. A failed write tells the trader (text 1894) and leaves
// the window shown, as every other failed check does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CommodityCopy.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/PipeRecords.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

// The window's fields as the send reads them.
struct TStopOpenInputs {
  korvane::TAutoOrderUser account{};
  std::string contract;
  TCommodityCopy commodity;
  bool buy = true;
  int kind = 0;          // 0 stop-loss 'S', 1 trailing 'L', 2 take-profit 'R', 3 break-even 'B'
  std::int64_t qty = 0;  // the quantity text read as an integer
  double price = 0;
  double stop = 0;  // a price, or for the trailing stop-loss a distance
};

// How the send talks to the trader.
struct TStopOpenPrompts {
  // Information text k over the window (title 113).
  std::function<void(unsigned text)> info;
  // Information text k, title 100, on the main form.
  std::function<void(unsigned text)> refuse;
  // A question of the texts joined (title 113): the box's answer, 0 when
  // the trader confirmed, 1 declined, 4 closed with the title's mark.
  std::function<int(const std::wstring& text)> ask;
};

// The stop entry's letters of a kind, and whether it takes the
// take-profit pair of the stop defaults.
struct TStopOpenKindRow {
  char stopKind;
  char priceKind;
  bool takeProfit;
};
const TStopOpenKindRow& StopOpenKindRow(int kind);

// The side check's question text for the inputs (0: none; the trailing
// stop-loss is never checked).
unsigned StopOpenSideQuestion(bool buy, int kind, double price, double stop);

// 0 when the record was written, -1 when a check stopped it, otherwise
// InsertConditionOrder's result (after text 1894). `sent` runs after a
// written record.
int SendStopLossOpen(const TStopOpenInputs& in, korvane::IClientLink* link, const TStopOpenPrompts& prompts,
                     const std::function<void()>& sent);

}  // namespace autoorder
