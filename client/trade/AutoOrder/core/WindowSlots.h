// The plug-in's windows as the object sees them: one abstract role per
// window, filled by the window's own class, and a slot per long-lived window
// that holds the one instance. Each window kind has a factory that its
// library sets (SetWindowFactory); a kind without one makes nothing, logs
// once and leaves its slot empty, so the operations that need it take their
// missing-window path. A role clears its slot (under the state lock) when it
// is destroyed, so nobody reaches a freed window through a slot.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "korvane/AutoOrderApi.h"

class VLCtrl;
class VLCtrlZone;
class VLForm;

namespace autoorder {

class IGridDataUpdate;

enum class Window : int {
  // Long-lived, one slot each.
  kLineOrder,
  kCondition,
  kStopLossOpen,
  kCloudStop,
  kFastOrder,
  kChurningHotKey,
  kPriorityType,
  kAccountReport,
  kPriceAlert,
  kRadarAlert,
  kRadarResult,
  kBankTransfer,
  kQueryBill,
  kMessageManagerBar,
  kMessageManager,
  kTradeStateBar,
  kQuoteAddrBar,
  kRadarStatusBar,
  kArbitragePanel,
  kOptionPanel,
  kSlotCount,
  // New for each call, never in a slot.
  kConditionModify = kSlotCount,
  kTimedOrder,
  kSpreadConfig,
  kConfigModal,
  kAbout,
  kKindCount,
};

const char* WindowName(Window kind);

// What a factory is given: the owner form (null: none), the size and title
// text the window is to have (0: its own), the mode or panel type.
struct WindowArgs {
  VLForm* owner = nullptr;
  int width = 0, height = 0;
  unsigned titleText = 0;
  int mode = 0;
};

class WindowRole {
 public:
  WindowRole() = default;
  WindowRole(const WindowRole&) = delete;
  WindowRole& operator=(const WindowRole&) = delete;
  // Clears every slot that holds this window.
  virtual ~WindowRole();
  // The window's form; null for panels and status-bar items.
  virtual VLForm* Form() = 0;
  // Gives the window its colours from the current palette and table.
  virtual void ApplyTheme() = 0;
  virtual bool IsShown();
  virtual void Hide();
  // A user message (both parameters 0) to the window's form; any thread.
  virtual void Post(unsigned id);
  // Frees a window made for one call (modal dialogs).
  virtual void Release() { delete this; }
};

class LineOrderRole : public WindowRole {
 public:
  // The first show; false when it failed (it runs again next time).
  virtual bool ShowWin() = 0;
  virtual void ToggleShow() = 0;
  // Leaves line drawing; 0.
  virtual int QueryLineState() = 0;
  virtual int SendLineOrder(const korvane::TLineOrderReq& record) = 0;
  virtual int SendSpreadOrder(const korvane::TLineOrderReq& record) = 0;
  virtual int LineOrderOp(const korvane::TLineOpReq& record) = 0;
};

class ConditionRole : public WindowRole {
 public:
  virtual void SetAccount(const korvane::TAutoOrderUser& user) = 0;
  virtual void UpdateContract(const char* contractId) = 0;
  virtual void ShowWin() = 0;
  // Shown where it was when hidden, hidden when shown.
  virtual void ToggleShow() = 0;
};

class StopLossOpenRole : public ConditionRole {
 public:
  virtual void SetOrderData(const korvane::TStopLossOpenRecord& record) = 0;
};

class CloudStopRole : public WindowRole {
 public:
  virtual void SetData(const void* record, int mode, int flag) = 0;
  virtual void SetOrder(const void* order, int mode) = 0;
  virtual int ShowDlg() = 0;
};

// The condition-order modify dialog and the timed-order window.
class OrderDialogRole : public WindowRole {
 public:
  virtual void SetOrder(const void* order) = 0;
  virtual void SetPosition(const void* position) = 0;
  // Modal; the dialog's result.
  virtual int ShowDlg() = 0;
};

class SpreadConfigRole : public WindowRole {
 public:
  virtual void NewDefinition() = 0;
  virtual void LoadDefinition(const char* definition) = 0;
  virtual int ShowDlg() = 0;
};

class FastOrderRole : public WindowRole {
 public:
  virtual void SetUser(const korvane::TAutoOrderUser& user) = 0;
  virtual void ShowWin() = 0;
  // Writes its position to the settings file.
  virtual void StorePosition() = 0;
  // The window's listener of hot-key binding changes (null: none).
  virtual IGridDataUpdate* HotKeyListener() = 0;
  // Whether the virtual-key code is one of its ratio keys.
  virtual bool IsRatioKey(int code) = 0;
  // A new ratio table (code -> ratio) and step: the old ratio keys go, the
  // new ones are registered, the step is taken unless it is 0.
  virtual void ReplaceRatioKeys(const std::map<int, double>& ratios, double step) = 0;
  // Takes its hot keys off MainShell (at the plug-in's end, while MainShell
  // is still there).
  virtual void UnregisterKeys() {}
};

class ChurningHotKeyRole : public WindowRole {
 public:
  virtual VLCtrl* Page() = 0;
  // The hot-key map's "iOpenClose" key, 0 when none.
  virtual int OpenCloseKey() = 0;
  virtual void EnablePage(bool enable) = 0;
  // Its listener becomes the window's (null: none).
  virtual void SetFastOrder(FastOrderRole* window) = 0;
  virtual void SetListener(IGridDataUpdate* listener) = 0;
  virtual void ClearListener() = 0;
  // The drop-downs and check boxes from an 89-byte fast-key block.
  virtual void ApplyFastKeyConfig(const void* block) = 0;
  // ProfitN as last loaded or saved by the page.
  virtual int GetProfitN() = 0;
  virtual int KeyCodeOfIndex(int index) = 0;
  virtual int IndexOfKeyCode(int code) = 0;
  // Adds the label of every bound key (the file read anew).
  virtual void CollectUsedKeyNames(std::set<std::wstring>& names) = 0;
};

class PriorityTypeRole : public WindowRole {
 public:
  virtual void SaveConfig() = 0;
};

// Menu command 33 fills the account list of a window it made, applies the
// theme and shows it modally; messages 1025 (accounts) and 1028 (a CTP
// login ready: the menu command) reach it through Post.
class AccountReportRole : public WindowRole {
 public:
  // False without ClientLink.
  virtual bool FillUserList() = 0;
  virtual int ShowDlg() = 0;
};

class PriceAlertRole : public WindowRole {
 public:
  virtual bool AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) = 0;
  virtual bool RemovePriceAlert(const char* contractId, double price) = 0;
  virtual bool MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                              VLForm* owner) = 0;
  virtual int GetPriceAlert(const char* contractId, korvane::TPriceAlert* out) = 0;
  virtual void ShowWin() = 0;
  // Between its compact and its full layout.
  virtual void ToggleLayout() = 0;
};

// Windows shown and hidden only: radar settings and results, the bank
// transfer dialog, the message manager window.
class PlainWindowRole : public WindowRole {
 public:
  virtual void ShowWin() = 0;
  // The first-display work of the message manager window.
  virtual void FirstDisplay() {}
};

class QueryBillRole : public WindowRole {
 public:
  virtual void ShowWin() = 0;
  // The content control's user-information notice (a direct call).
  virtual void OnUserInfo() = 0;
};

// Status-bar items and frame panels: controls, not forms.
class ControlRole : public WindowRole {
 public:
  VLForm* Form() override { return nullptr; }
  virtual VLCtrl* Ctrl() = 0;
  // The trade state bar's start (settings and its timer); the others: none.
  virtual void Start() {}
  // The trade state bar writes its settings (at the plug-in's end); the
  // others: none.
  virtual void SaveSettings() {}
};

class PanelRole : public ControlRole {
 public:
  virtual VLCtrlZone* Zone() = 0;
  virtual void FillUserList() = 0;
  // The arbitrage panel's local arbitrage tab takes the spread options
  // anew (after every save of them); the other panels: nothing.
  virtual void ReloadOptions() {}
  virtual int GetLegCount() { return 0; }
  virtual int GetLegs(korvane::TOptionLegPosition* out, int capacity) { return 0; }
};

class ConfigModalRole : public WindowRole {
 public:
  // page: command id − 41. Esc closes it; placed on the main form; modal.
  virtual int ShowModal(int page) = 0;
};

class AboutRole : public WindowRole {
 public:
  virtual void Run() = 0;
};

using WindowFactory = std::function<WindowRole*(const WindowArgs&)>;
// Set by each window's library (a null function removes it).
void SetWindowFactory(Window kind, WindowFactory factory);
bool HasWindowFactory(Window kind);

// Makes a window of the kind through its factory: null, logged once, when
// the kind has none or it made nothing of the role.
WindowRole* MakeWindow(Window kind, const WindowArgs& args);
template <class Role>
Role* Make(Window kind, const WindowArgs& args) {
  WindowRole* made = MakeWindow(kind, args);
  Role* role = dynamic_cast<Role*>(made);
  if (made != nullptr && role == nullptr) delete made;
  return role;
}

// The slot's window or null. UI thread.
WindowRole* SlotOf(Window kind);
template <class Role>
Role* Slot(Window kind) {
  return dynamic_cast<Role*>(SlotOf(kind));
}
void SetSlot(Window kind, WindowRole* window);
// The slot's window made with the args when the slot is empty; the slot's
// window (or null) either way.
template <class Role>
Role* SlotMade(Window kind, const WindowArgs& args) {
  if (SlotOf(kind) == nullptr) SetSlot(kind, Make<Role>(kind, args));
  return Slot<Role>(kind);
}
// The message to the slot's window, under the state lock; any thread.
void PostToSlot(Window kind, unsigned id);
// Destroys the slot's window (the slot clears itself).
void DestroySlot(Window kind);
// Empties every slot without destroying (tests, after their windows went).
void ClearSlots();

}  // namespace autoorder
