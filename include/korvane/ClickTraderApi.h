// ClickTrader's interface for other plug-ins, fetched as "ClickTrader"
// "9.5.0.1": AutoOrder borrows its price-seek page, adds settings pages and
// shows the click-order window; TradeViews opens the combination builder.
// Every CreatePluginApi call returns a new object; all of them act on the
// one dispatcher behind them. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

class VLCtrl;

namespace korvane {

inline constexpr const wchar_t* kClickTraderName = L"ClickTrader";
inline constexpr const wchar_t* kClickTraderVersion = L"9.5.0.1";

// View message a price-seek page sends the parameter view it embeds: w 0,
// l the page's id. The view then names that id as "ctrl=%lld;" in its
// "PriceSeekParam" commands, so the answer reaches the page that asked (an id,
// never an address, crosses the command bus).
inline constexpr unsigned int kViewMsgPriceSeekPageId = 1248;

// An order-parameter entry handed to SetOrderParam (copied; text may be
// released when the call returns). The display lists read keys 0 to 3.
struct TOrderParamEntry {
  std::int32_t key;
  const wchar_t* text;
  std::int64_t value;
  std::int32_t flag;
};

#pragma pack(push, 1)
// A price of a ladder row and whether it is known.
struct TGridPriceSlot {
  std::uint8_t valid;
  double price;
};
static_assert(sizeof(TGridPriceSlot) == 9);

// A click on the price ladder (kind 0) or on a grid window's market button
// (kind 2), handed to the ladder's owner.
struct TGridClickRec {
  std::uint32_t kind;
  char direction;  // 'B' or 'S'
  double price;    // the clicked row's price
  TGridPriceSlot ask;
  TGridPriceSlot bid;
  TGridPriceSlot last;
};
static_assert(sizeof(TGridClickRec) == 40);
static_assert(offsetof(TGridClickRec, price) == 5 && offsetof(TGridClickRec, ask) == 13 &&
              offsetof(TGridClickRec, bid) == 22 && offsetof(TGridClickRec, last) == 31);
#pragma pack(pop)

// A panel another plug-in hands to the click-order window (AddPanel).
class IClickTraderPanel {
 public:
  virtual VLCtrl* GetPanelCtrl() = 0;                   // 0
  virtual void Reserved1() = 0;                          // 1
  virtual void SetContract(const char* contract) = 0;   // 2 a narrow contract text
 protected:
  ~IClickTraderPanel() = default;
};

// Slot order is the plug-in interface.
class IClickTraderParam {
 public:
  // flag 0: a new price-seek settings page, registered so that the
  // parameter commands reach it; the caller owns and places it. Otherwise null.
  virtual VLCtrl* CreatePriceSeekPage(int flag) = 0;                                 // 0
  // name: UTF-8 (read only; ClickTrader converts a copy). true.
  virtual bool AddSettingsPage(char* name, VLCtrl* page) = 0;                        // 1
  // false, adding nothing, when an entry with that key and text exists.
  virtual bool SetOrderParam(TOrderParamEntry entry) = 0;                            // 2
  virtual bool RemoveOrderParam(int key, const wchar_t* text) = 0;                   // 3
  // name: GBK; contracts are passed on to the panel as they are chosen.
  virtual bool AddPanel(const char* name, IClickTraderPanel* panel) = 0;             // 4
  // A 437-byte TOrderInsertExReq sent through ClientLink. ClickTrader keeps
  // the request and acts on the server's answer itself, whether or not its
  // click-order window exists, over MainShell's main form:
  // - sent with 0x10 (check; 0x20 adds the confirmation): the request is a
  //   check, not an order. A refusal's text is shown; a warning (result 2)
  //   is asked; with 0x20 the order text is confirmed; then ClickTrader
  //   sends the request once more with 0x10 and 0x20 cleared, and that is
  //   the order. The caller may read the answers its own ClientLink sink
  //   hears (to show a state), but must never send the request again on an
  //   answer: the order would be placed twice. A warning or confirmation
  //   that cannot be asked (no FuncPanels) places nothing.
  // - sent with neither flag: the request is the order; a refusal is shown.
  // A write that fails shows the "order not sent" message and keeps nothing;
  // without ClientLink nothing is sent.
  virtual void InsertOrder(const void* request437) = 0;                              // 5
  virtual void ToggleOrderWindow() = 0;                                              // 6
  // A 457-byte option-view row: the combination builder, modal.
  virtual void OpenComboBuilder(const void* row457) = 0;                             // 7

  // Handed back through FreePluginApi, never deleted by the caller.
 protected:
  ~IClickTraderParam() = default;
};

}  // namespace korvane
