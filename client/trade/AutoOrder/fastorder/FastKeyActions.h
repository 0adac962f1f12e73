// The fast order window's key road: a key MainShell hands to the window
// finds its action in the window's bindings (kept in memory, see
// FastOrder::HotKeys; a press reads no file) and either
// changes the window's mode or ratio, asks the quote board for the
// neighbouring contract, asks the server to cancel or close
// (IClientLink::QuickOperation), or builds a 447-byte order check
// (OrderCheckReq) from the window's contract, account, hedge and ratio and
// sends it (IClientLink::InsertOrderCheck). The server prices, sizes and
// places the order; its refusal comes back to the window (message 1035).
//
// UI thread. Keeps no state between presses; the window's reference
// record is read through its lock.
#pragma once
#include <cstdint>
#include <string>

#include "HotKeyTable.h"
#include "korvane/PipeRecords.h"

class VLForm;
namespace korvane {
class IClientLink;
}

namespace autoorder {

class FastOrder;

// What a bound action does.
enum class FastKeyKind {
  kModeStep,    // the open/close mode counter
  kSwitch,      // the quote board's neighbouring contract
  kRatio,       // one ratio step
  kQuick,       // a cancellation or clear on the server
  kOrder,       // an order of a fixed direction
  kCover,       // a close of the position held
  kProfit,      // a take-profit of the position held
  kBackHand,    // the position closed and opened the other way
};

// The price part of an order action.
enum class FastPrice { kQueue, kCounter, kLatest, kMarket, kOverPrice };

struct FastKeyAction {
  const char* name;    // the binding's key in the settings
  FastKeyKind kind;
  int value = 0;       // kSwitch/kRatio: +1 or -1; kQuick: the operation; kProfit: ticks (0: ProfitN)
  char direct = 0;     // kOrder: 'B' or 'S'
  FastPrice price = FastPrice::kLatest;
  int ticks = 0;       // with kQueue and kCounter
  bool withContract = false;  // kQuick
};

// The action bound to the key code, in the order of tests (the first
// match decides); null when none is bound to it.
const FastKeyAction* FindFastKeyAction(const HotKeyMap& bindings, int code);

// The whole key road after the window's own checks (shown, neither Alt
// nor Shift): true when the key was handled or the trader declined a
// confirmation.
bool RunFastKey(FastOrder& window, int code);

// A cancellation or clear of the window's account (with the contract: only
// that contract's); false without an account or contract, or declined.
bool FastQuickOperation(FastOrder& window, std::uint32_t operation, bool withContract);

// The contract's commodity is of a type fast orders trade (P, Y, F, O, S,
// M); texts 168 (empty) and 169 shown otherwise, in a box owned by `owner`.
bool CheckContractType(korvane::IClientLink* link, const std::string& contract, VLForm* owner);
// The commodity is open to the account's sign, or the trader goes on after
// question 1943; an unknown commodity ends silently.
bool CheckAccountRight(korvane::IClientLink* link, const std::string& contract, const char* sign, VLForm* owner);

}  // namespace autoorder
