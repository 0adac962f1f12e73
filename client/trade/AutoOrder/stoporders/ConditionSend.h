// Checking and sending a condition order: the condition window's choices
// are checked in a fixed order, turned into an order request that carries
// the trigger ('D', or 'J' for the fourth open/close choice) and handed to
// ClientLink; with a stop attached the request is wrapped in a condition
// order with one stop entry ('X'). A failed write tells the trader (text
// 1894) and leaves the window as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CommodityCopy.h"
#include "SessionCheck.h"
#include "TriggerChecks.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/PipeRecords.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

// The window's choices as list indexes and values (lists of the window).
struct TConditionInputs {
  korvane::TAutoOrderUser account{};
  std::string contract;
  TCommodityCopy commodity;
  bool buy = true;
  int offsetChoice = 0;     // 0 open, 1 close, 2 close today, 3 close (held as 'J')
  int priceModeChoice = 0;  // 0 'A', 1 'Q', 2 'M', 3 'L', 4 'm'
  double orderPrice = 0;    // the price field (mode 'A')
  double ticks = 0;         // the ticks spin's text as a number (modes 'L', 'M', 'Q')
  std::uint32_t qty = 0;
  int validChoice = 0;  // 0 day, 1 good till cancelled
  int hedgeChoice = 0;  // 0 speculation, 1 hedge
  bool priceCondition = true;  // else the time condition
  int triggerKind = 0, compare = 0;  // 0 last / 1 bid / 2 ask; 0 >=, 1 <=, 2 >, 3 <
  double triggerPrice = 0;
  int hour = 0, minute = 0, second = 0;  // the time condition's time
  bool stopPanelShown = false;
  bool secondTrigger = false;
  int triggerKind2 = 0, compare2 = 0;
  double triggerPrice2 = 0;
  bool stopOrder = false;
  int stopKind = 0;  // 0 'E', 1 'G', 2 'F', 3 'H'
  double stopValue = 0;
};

struct TConditionEnv {
  korvane::IClientLink* link = nullptr;
  TCheckPrompts prompts;
  // Question text k; 0 when the trader confirmed (the session check's form).
  AskText askCode;
  SessionPointSource sessions;
  int now = 0;  // HHMMSS, for the session check
  TPriceSource prices;
  // After a request was written: the window hides, ClickTrader's order
  // window toggles.
  std::function<void()> sent;
};

// Codes of the choices.
char TriggerModeOf(int choice);  // 1 'B', 2 'A', else 'L'
char CompareOf(int choice);      // 0 'G', 1 'L', 2 'g', 3 'l', else 'G'
char PriceModeOf(int choice);    // 0 'A', 1 'Q', 2 'M', 3 'L', 4 'm'

// "hh:mm:ss", two digits each, into a request's trigger time field.
void WriteTriggerTime(char (&out)[11], int hour, int minute, int second);

// The condition order record of a finished request with one stop entry:
// StopVersion 64, StopCount 1, entry 0 of the stop kind choice (0 'E', 1
// 'G' a distance, 2 'F' with the take-profit defaults, 3 'H') at the value.
void FillConditionOrder(const korvane::TOrderInsertReq& order, int stopKind, double value,
                        korvane::TConditionOrder& out);

// 0 after a condition order with a stop was written, -1 when a check
// stopped it, otherwise InsertOrder's result; a failed write returns its
// result after text 1894.
int SendConditionOrder(const TConditionInputs& in, const TConditionEnv& env);

}  // namespace autoorder
