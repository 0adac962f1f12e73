// The fast order window: a narrow pop-up bar from which the trader places
// and cancels orders on one contract with single key presses. It follows
// the contract picked on the quote board and the position picked in
// TradeViews' position lists (unless unlinked), keeps the account of its
// drop-down, the open/close mode and a quantity ratio, and shows the
// account's position and working orders in the contract in its title
// (ClientLink's reference replies to its own requester name). The order
// view of TradeViews unfolds below the bar.
//
// One window for the plug-in's life (the fast order slot). Everything runs
// on the UI thread except OnCommonNtf6532 and OnOrderCheck, which ClientLink
// calls on its reader thread: they copy record and refusal into the
// window's two slots under its lock and post 1036 or 1035; OnConfigBlock
// copies a fast-key block there and posts 1037 for the settings page.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFComboBoxCtrl.h"
#include "CFSpinDouEditCtrl.h"
#include "CFStaticCtrl.h"
#include "HotKeyTable.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/VornCtrl.h"

namespace korvane {
class ITradeView;
}
namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

inline constexpr int kFastWinWidth = 392, kFastFoldedHeight = 39, kFastUnfoldedHeight = 239;
inline constexpr char kFastRequester[] = "AOFastOrder";
inline constexpr char kFastWinSection[] = "FastOrderWin";
// The window's own user messages besides the plug-in's 1025 and 1029.
inline constexpr unsigned kFastMsgRefusal = 1035, kFastMsgReference = 1036, kFastMsgFastKeys = 1037;
// TradeViews' order view: the filter message and its record.
inline constexpr unsigned kOrderViewFilterMsg = 1525;
struct TOrderViewFilter {
  char UserNo[21];
  char ContractName[101];
};
static_assert(sizeof(TOrderViewFilter) == 122);

// The title the window shows for a reference record: hedge, position and
// working parts joined by two blanks, and the closable part for hedge 'T'
// or 'B'.
std::wstring FastOrderTitle(const korvane::TContractData& record);

// The ratio edit's next value after a wheel notch: delta below 1 steps
// down, else up; a value at or below 0 becomes the step, at or above 100
// becomes 100.
double NextRatio(double value, double step, int delta);

// The open/close mode counter shared with the key actions: modulo 3 it is
// 0 automatic, 1 open, 2 close.
int& FastModeCounter();

class FastOrder : public BasePopDlg,
                  public IGridDataUpdate,
                  public korvane::ICommonUISpi,
                  public korvane::IConfigSpi,
                  public ComboBoxSpi,
                  public VCCallback,
                  public FastOrderRole {
 public:
  explicit FastOrder(VLForm* owner);
  ~FastOrder() override;

  // FastOrderRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  // The plug-in's account notice: the window keeps its own drop-down.
  void SetUser(const korvane::TAutoOrderUser&) override {}
  void ShowWin() override;
  void StorePosition() override { SavePos(); }
  IGridDataUpdate* HotKeyListener() override { return this; }
  bool IsRatioKey(int code) override { return ratioKeys_.count(code) != 0; }
  void ReplaceRatioKeys(const std::map<int, double>& ratios, double step) override;
  // The bound action keys and the ratio keys.
  void UnregisterKeys() override;

  // IGridDataUpdate
  void OnHotKeyChanged(int action, int oldCode, int newCode, bool changed) override;

  // MainShell's hot-key callback: reaches the window through its slot
  // (none: false); hidden, or with Alt or Shift held: false. The bound
  // action runs (FastKeyActions), else a ratio key sets the ratio.
  static bool OnHotKey(int f1, int f2, int f3, int vkey);

  void SavePos();
  void FollowContract(const std::string& text);
  void SyncPosition(const std::string& text);
  void OnLinkMessage(const char* sender, const char* command, const char* text);
  void ReloadAccounts();
  void Refresh();
  // false without an account; the number and sign of the drop-down's one.
  bool GetAccount(char (&number)[21], char (&sign)[21]);
  // As GetAccount with the number written "^number^"; text 120 without any.
  bool GetQuickAccount(char (&number)[21], char (&sign)[21]);
  bool UpdateModeText(int counter);
  void SetNoOffset(bool flag);
  double GetRatio();
  void OnRatioWheel(void* sender, unsigned short keys, short delta);
  // 0 sets "1", +1 and -1 one notch.
  void StepRatio(int direction);
  bool ApplyRatioKey(int code);
  // A link or fold button click (the control pressed).
  void OnButtonClick(void* sender, unsigned short keys, int x, int y);
  // The last reference record (under the lock).
  korvane::TContractData Reference();

  // What the window shows, for its tests and the probe.
  struct Controls {
    VCBaseCtrl* bar = nullptr;
    CFComboBoxCtrl* accounts = nullptr;
    CFStaticCtrl* name = nullptr;
    CFIconButton* link = nullptr;
    CFStaticCtrl* mode = nullptr;
    CFStaticCtrl* qty = nullptr;
    CFSpinDouEditCtrl* ratio = nullptr;
    CFIconButton* fold = nullptr;
    VLCtrl* view = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  const std::string& Contract() const { return contract_; }
  const std::string& PendingContract() const { return pending_; }
  bool Unlinked() const { return unlinked_; }
  bool NoOffset() const { return noOffset_; }
  bool Folded() const { return Height() == kFastFoldedHeight; }
  std::wstring Title() const { return titleCtrl_->GetTitle(); }
  const std::map<int, double>& RatioKeys() const { return ratioKeys_; }
  // The 55 bindings the keys act on: read from the settings file when the
  // window is made, then changed by the hot-key page's reports
  // (OnHotKeyChanged), so a key press reads no file.
  const HotKeyMap& HotKeys() const { return hotKeys_; }
  const std::map<std::string, korvane::TUserRecord>& Accounts() const { return accounts_; }
  int Height() const { return height_; }
  korvane::ITradeView* View() const { return view_; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ComboBoxSpi
  void OnSelChange(int id, int index) override;
  // ICommonUISpi: the reader thread.
  void OnCommonNtf6532(const void* body) override;
  void OnOrderCheck(const void* record, std::uint32_t sequence, std::uint32_t value, const void* data) override;
  // IConfigSpi
  void OnConfigBlock(std::uint8_t type, const void* block) override;

 private:
  class Bar;
  void EnsureControls();
  bool HasTradeLogin();
  void CentreOnMain();
  void ApplyFold(int state);
  void SetNameCell(const std::string& contract);
  void ApplyCoverMode(char cover);
  void RequestReference(const std::string& user, const std::string& sign, char hedge, std::int32_t flags);
  void ShowRefusalBox();
  static void LinkCallback(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                           const char* text);

  korvane::IClientLink* link_;
  std::string contract_;
  std::wstring savedAccount_;
  std::string pending_;
  bool unlinked_ = false;
  bool noOffset_ = false;
  std::map<std::string, korvane::TUserRecord> accounts_;
  HotKeyMap hotKeys_;
  std::map<int, double> ratioKeys_;
  int savedLeft_ = 100, savedTop_ = 100;
  bool firstShow_ = true;
  bool registered_ = false;
  korvane::ITradeView* view_ = nullptr;
  Controls ui_;
  // The cells' and buttons' fonts; the controls only borrow them.
  std::unique_ptr<platform::gfx::TextFormat> titleFont_, cellFont_, iconFont_;

  // Written on ClientLink's reader thread, read on the UI thread.
  std::mutex lock_;
  korvane::TContractData reference_{};
  std::int32_t refusalCode_ = 0;
  char refusalText_[201] = {};
  unsigned char fastKeys_[89] = {};
};

void RegisterFastOrderWindow();

}  // namespace autoorder
