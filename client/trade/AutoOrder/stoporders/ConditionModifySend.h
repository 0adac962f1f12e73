// Changing a held condition order: the modify dialog's edited fields are
// checked as the condition window checks its own, then the old order is
// cancelled by its id and the edited one inserted anew (a plain strategy
// order, or a condition order record with one stop entry). A failed cancel
// write inserts nothing and keeps the dialog (text 1895); a failed insert
// after the cancel tells the trader the old order is gone (text 1896).
#pragma once
#include <cstdint>
#include <functional>

#include "CommodityCopy.h"
#include "ConditionSend.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

// The dialog's fields, as codes.
struct TModifyInputs {
  korvane::TOrderData order{};  // the order as the server delivered it
  TCommodityCopy commodity;
  std::uint32_t qty = 0;
  char priceMode = 'A';  // 'A', 'Q', 'M', 'L', 'm'
  double orderPrice = 0;
  double ticks = 0;
  bool priceTrigger = true;  // else the order's time trigger
  char condition = 'G';
  double triggerPrice = 0;
  int hour = 0, minute = 0, second = 0;
  bool secondTrigger = false;
  char mode2 = 'L', condition2 = 'L';
  double triggerPrice2 = 0;
  bool stop = false;
  int stopKind = 0;  // 0 'E', 1 'G', 2 'F', 3 'H'
  double stopValue = 0;
};

struct TModifyEnv {
  korvane::IClientLink* link = nullptr;
  TCheckPrompts prompts;
  AskText askCode;  // question text k; 0 confirmed
  SessionPointSource sessions;
  int now = 0;            // HHMMSS
  TPriceSource prices;    // from the dialog's snapshot copy
};

enum class ModifyOutcome {
  kStopped,      // a check stopped it: nothing sent, the order still suspended
  kCancelFailed, // the cancel was not written: nothing else sent, the dialog stays
  kSent,         // cancelled and inserted: the dialog closes
  kInsertFailed, // cancelled, the new order not written: the dialog closes, nothing to resume
};

// The request the edited fields give (the checks not run).
korvane::TOrderInsertReq EditedRequest(const TModifyInputs& in);

ModifyOutcome SubmitModify(const TModifyInputs& in, const TModifyEnv& env);

}  // namespace autoorder
