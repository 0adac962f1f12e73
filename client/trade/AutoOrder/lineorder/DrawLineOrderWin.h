// The line-order window: the small pop-up in which the trader arms a line
// order in a K-line chart. Up to four account lists (the first for plain
// line orders, all four for the legs of a spread line), a quantity box, the
// validity button and five mode buttons: buy, sell, two kinds of close and
// delete. A mode button tells the chart over the command bus to wait for
// the click of a line; the chart then reports the click through the
// plug-in object (InsertLineOrder, LineOrderOp) and ends the drawing state
// (EndLineDrawing). One window lives as long as the plug-in (the line-order
// slot), registered as a global command-bus receiver. UI thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFComboBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "LineOrderProtocol.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kLineWinWidth = 356, kLineWinHeight = 95;
// The plug-in object's messages to the window.
inline constexpr unsigned kLineMsgUsers = 1025, kLineMsgAdvanced = 1026, kLineMsgLogin = 1027;
inline constexpr int kLineListCount = 4;
// The mode buttons' colours while their mode is on.
inline constexpr unsigned kLineModeColours[5] = {0xFF3C38, 0x0BA325, 0x4968E0, 0xF579E4, 0x969696};

class DrawLineOrderWin : public BasePopDlg, public ComboBoxSpi, public VCCallback, public LineOrderRole {
 public:
  struct Account {
    char UserNo[21] = {};
    char Sign[21] = {};
  };

  explicit DrawLineOrderWin(VLForm* owner);
  ~DrawLineOrderWin() override;

  // LineOrderRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  bool ShowWin() override;
  void ToggleShow() override;
  int QueryLineState() override;
  int SendLineOrder(const korvane::TLineOrderReq& record) override;
  int SendSpreadOrder(const korvane::TLineOrderReq& record) override;
  int LineOrderOp(const korvane::TLineOpReq& record) override;

  // The pop-up's size, then the validity button to (width - 55, 5).
  void SetSize(int width, int height);
  // A ready trade login exists (any login record with its ready flag).
  bool HasTradeLogin();
  // Rebuilds the accounts and the lists; false only without ClientLink.
  bool FillAccountLists();
  // The account of list k into out (GBK, at most 20 characters) and into
  // the list's entry; message boxes when `show` (an empty choice always).
  bool GetLineUser(char (&out)[21], int k, bool show);
  // The same for a leg of a spread line order (the login ready is enough).
  bool GetLegUser(char (&out)[21], int k, bool show);
  // The spread line order's quantity: the box's, 1 while it is hidden;
  // false (text 123) for none.
  bool GetSpreadQty(std::uint32_t& out);
  // Places the lists and buttons; compact (without the quantity box) when
  // asked and at most one list shows.
  void Layout(bool compact);
  void UpdateTitle();
  void UpdateModeButtons();
  // A button's click (null: none, which only clears the mode).
  void OnClick(VCBaseCtrl* control);
  // A command-bus message addressed to the window.
  void OnLinkCommand(const char* sender, const char* command);

  // What the window shows, for its tests and the probe.
  struct Controls {
    CFComboBoxCtrl* lists[kLineListCount] = {};
    VCButton* add = nullptr;
    VCButton* validity = nullptr;
    CFStaticCtrl* bottomRow = nullptr;
    CFStaticCtrl* qtyLabel = nullptr;
    VCSpinEdit* qty = nullptr;
    VCButton* modes[4] = {};
    CFIconButton* del = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  int Mode() const { return lineMode_; }
  bool SingleReady() const { return singleReady_; }
  bool Stale() const { return stale_; }
  bool LongTime() const { return longTime_; }
  // The last line order's result and ClientLink's request id (0: none).
  int LastSendResult() const { return lastSendResult_; }
  // The text of the last refusal the window showed (0: none yet).
  unsigned LastRefusal() const { return lastRefusal_; }
  std::uint32_t LastRequestId() const { return lastRequestId_; }
  const std::map<std::string, Account>& Accounts() const { return accounts_; }
  const std::string& LineUser(int k) const { return lineUsers_[k & 3]; }
  const std::string& LineSign(int k) const { return lineSigns_[k & 3]; }
  std::wstring Title() const { return titleCtrl_->GetTitle(); }
  // The items of list k as they were added.
  const std::vector<std::wstring>& ListItems(int k) const { return listItems_[k & 3]; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ComboBoxSpi
  void OnSelChange(int id, int index) override;

 private:
  void CreateControls();
  void PlaceControls();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  // Asks LoginDesk for a trade login when none is ready; false when still none.
  bool EnsureTradeLogin();
  void ToggleValidity();
  // The account lists' user and sign, checked with ClientLink.
  bool ResolveUser(char (&out)[21], int k, bool show, bool leg);
  bool UseDefaultQty() const;
  // Shows refusal text `text` (caption 100) and keeps its number.
  void Refuse(unsigned text);
  void ReadLongTime();
  static void LinkCallback(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                           const char* text);

  korvane::IClientLink* link_;
  std::map<std::string, Account> accounts_;
  std::string lineUsers_[kLineListCount];
  std::string lineSigns_[kLineListCount];
  int lineMode_ = kLineNone;
  bool singleReady_ = false;
  bool stale_ = false;
  // The validity button's state: block 4's bLongTimeType as last read or
  // written (its text only shows it).
  bool longTime_ = false;
  bool registered_ = false;
  int lastSendResult_ = 0;
  unsigned lastRefusal_ = 0;
  std::uint32_t lastRequestId_ = 0;
  std::vector<std::wstring> listItems_[kLineListCount];
  Controls ui_;
};

void RegisterLineOrderWindow();

// 'S' for 'B', 'B' for anything else.
char OppositeDirect(char direct);

}  // namespace autoorder
