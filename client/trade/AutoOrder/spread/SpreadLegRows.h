// The four leg rows the arbitrage panel's repair and stop tabs show for a
// spread (price choice, offset, leg option and its number, ratio, hedge,
// account), with the accounts offered on them: built on the tab, filled
// from a spread and its configuration, and read back for the send. The tab
// keeps its own controls below the rows. UI thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "SpreadTabRequest.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr float kSpreadLegRowHeight = 70;

struct SpreadTabLegRow {
  VCBaseCtrl* row = nullptr;
  CFStaticCtrl* title = nullptr;
  CFComboBoxCtrl* price = nullptr;    // list id 2·leg
  VCSpinEdit* offset = nullptr;
  CFCheckBoxCtrl* flag = nullptr;
  CFStaticCtrl* hint = nullptr;
  CFEditCtrl* ticks = nullptr;        // the option number
  VCSpinEdit* ratio = nullptr;
  CFButton* hedge = nullptr;
  CFComboBoxCtrl* account = nullptr;  // list id 2·leg + 1
};

// Where the rows' controls report to: the tab.
struct SpreadLegHandlers {
  ComboBoxSpi* lists = nullptr;
  IEditCtrlSpi* edits = nullptr;
  ICFButtonSpi* buttons = nullptr;
  VCCallback* self = nullptr;
  VCOnMouse onCheck = nullptr;       // the option box, click and double click
  VCOnMouseWheel onWheel = nullptr;  // the option number
};

// The handlers of a tab whose check and wheel handlers are its members.
template <class Tab>
SpreadLegHandlers LegHandlersOf(Tab* tab, void (Tab::*onCheck)(void*, unsigned short, int, int),
                                void (Tab::*onWheel)(void*, unsigned short, short)) {
  SpreadLegHandlers h;
  h.lists = tab;
  h.edits = tab;
  h.buttons = tab;
  h.self = static_cast<VCCallback*>(tab);
  h.onCheck = static_cast<VCOnMouse>(onCheck);
  h.onWheel = static_cast<VCOnMouseWheel>(onWheel);
  return h;
}

// A row below the leg rows (620 × 25) with its label at x 20, 40 wide (60
// in English); the row's field starts at SpreadTabField().
VCBaseCtrl* AddSpreadTabRow(VLCtrl* tab, unsigned text, std::vector<CFStaticCtrl*>& labels);
float SpreadTabField();
// The open/close list (texts 18, 19, 20; the first chosen) on its row.
CFComboBoxCtrl* AddOpenCloseList(VCBaseCtrl* row, int id, ComboBoxSpi* spi);

// The send button (592 × 30 at x 20, text 35).
VCButton* AddSpreadSendButton(VLCtrl* tab, VCCallback* self, VCOnMouse onClick);

class SpreadLegRows {
 public:
  // The rows on `tab` (rows C and D hidden); their labels go to `labels`.
  void Create(VLCtrl* tab, const SpreadLegHandlers& handlers, std::vector<CFStaticCtrl*>& labels);

  // Every leg's price choice 0, offset 0, option unticked, number "0",
  // ratio 1.
  void Reset();
  // A spread shown: titles and colours by the legs' sides and, unless the
  // spread is the one already shown, ratios, hedge flags (block 0's
  // default where the commodity takes open/close) and the configuration's
  // leg inputs; rows beyond the spread's legs hidden.
  void ShowSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, bool same);
  // The hint beside a ticked option (hidden otherwise).
  void ShowHint(int leg, const korvane::TSpreadDefEntry& spread, const std::wstring& number);
  // The option hint of the leg whose option box or number `sender` is.
  bool RefreshHint(const void* sender, const korvane::TSpreadDefEntry& spread, const wchar_t* number = nullptr);

  // 'B' text 1714, 'T' 1713, 'N' 1805.
  void SetHedge(int leg, char hedge);
  char Hedge(int leg) const { return hedge_[leg]; }
  // A hedge button's click: 'T' and 'B' swap. False for another control.
  bool ToggleHedge(const VLCtrl* sender);
  // Enables or disables the hedge buttons and account lists together.
  void SetEditable(bool editable);

  // Rebuilds the accounts from ClientLink's logged-in users and tells the
  // command bus about them ("UserNoChange", `sender` as the window). False
  // only without ClientLink.
  bool FillAccounts(void* sender);
  // A list change of the rows: the price choice enables or disables the
  // offset, an account list chooses its leg's account (leg A's choice goes
  // to every further shown leg below `legs`). False for another list.
  bool OnListChange(int id, int index, int legs);
  // The leg's account list selects `text`, notifying as a trader's choice.
  void SelectAccount(int leg, const std::wstring& text);

  const std::string& LegAccount(int leg) const { return legAccount_[leg]; }
  const std::string& LegSign(int leg) const { return legSign_[leg]; }
  const std::map<std::string, SpreadStopAccount>& Accounts() const { return accounts_; }

  // What the send reads of the rows.
  void Read(SpreadTabInput& in) const;

  // The rows' controls for the palette appliers, and the titles' colours.
  void CollectThemed(std::vector<CFStaticCtrl*>& statics, std::vector<VCEdit*>& edits,
                     std::vector<VCSpinEdit*>& spins, std::vector<CFComboBoxCtrl*>& lists,
                     std::vector<CFCheckBoxCtrl*>& boxes, std::vector<VCPanel*>& buttons,
                     const D3DCOLORVALUE& back);
  void ColourTitles(const korvane::TSpreadDefEntry& spread);
  // Leg rows the tab's width (B and D two more).
  void Size(float w);
  // A wheel step on an option number edit (0..99999). False for another edit.
  bool Wheel(const void* sender, short delta);

  SpreadTabLegRow legs[4];

 private:
  void TakeAccount(const std::wstring& text, int leg);

  std::map<std::string, SpreadStopAccount> accounts_;
  std::string legAccount_[4];
  std::string legSign_[4];
  char hedge_[4] = {'T', 'T', 'T', 'T'};
};

// 'B' text 1714, 'T' 1713, 'N' 1805, anything else empty.
const wchar_t* HedgeButtonText(char flag);
// Kind 0 text 178, 1 179, 2 180, else empty.
const wchar_t* TicksHintFormat(int kind);
// A count edit's integer moved by one step of `delta`'s sign, written back
// only within 0..99999.
void WheelSpreadCount(CFEditCtrl* edit, short delta);
// An edit's text, at most `chars` characters.
std::wstring LegEditText(const VCEdit* edit, std::size_t chars);

}  // namespace autoorder
