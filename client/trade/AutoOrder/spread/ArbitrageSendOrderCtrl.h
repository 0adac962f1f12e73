// The arbitrage panel docked in the main window (panel type 3, zone
// "ArbitrageSendOrder"): a bar of three tabs (repair, local arbitrage, stop
// profit and loss) over the tab shown. It hears the quote frames' contract
// changes and quote clicks and the trade views' spread rows on the command
// bus, looks the spread and its configuration up in ClientLink and hands
// them to the tab shown, or switches to the tab a row belongs to. Rows come
// as ids of MainShell's board: the panel takes its copy of the record and
// drops it; no address is ever read from a command text. One panel per
// process; UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "SpreadTab.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace autoorder {

class ManualRepairCtrl;
class StopProfitLossCtrl;

inline constexpr float kArbitrageTabBar = 25;

class ArbitrageSendOrderCtrl : public korvane::IConfigSpi,
                               public VLCtrlZone,
                               public VCBaseCtrl,
                               public PanelRole {
 public:
  // The panel type (3) the frame asked for: the panel listens to every
  // group whatever the type.
  explicit ArbitrageSendOrderCtrl(int type);
  ~ArbitrageSendOrderCtrl() override;
  // The one panel of the process, null while there is none.
  static ArbitrageSendOrderCtrl* Instance();

  // PanelRole
  void ApplyTheme() override;
  VLCtrl* Ctrl() override { return static_cast<VCBaseCtrl*>(this); }
  VLCtrlZone* Zone() override { return this; }
  void FillUserList() override;
  void ReloadOptions() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VCBaseCtrl::Hide(); }

  // VLCtrlZone
  // Lays the tabs out itself: the frame may have set the control's size
  // already, and then no size message follows.
  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"ArbitrageSendOrder"; }
  VLCtrl* GetCtrl() override { return static_cast<VCBaseCtrl*>(this); }

  // Shows tab 0, 1 or 2 and hides the other two.
  void SwitchTab(int index);
  int CurrentTab() const { return current_; }
  SpreadTab* Tab(int index) const;
  ManualRepairCtrl* RepairTab() const { return repair_; }
  LocalArbitrageTab* LocalTab() const { return local_; }
  StopProfitLossCtrl* StopTab() const { return stop_; }

  // The command bus's receiver.
  static void OnLinkMessage(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                            const char* text);
  void OnCommand(const char* sender, const char* command, const char* text);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  void OnContractChange(const std::string& text);
  void OnQuoteClick(const std::string& text);
  void OnRow(const std::string& command, const std::string& text);
  // The spread of a contract id handed to the tab shown; `quote` with the
  // side and price of a click.
  void LookUp(const std::string& contract, bool quote, char direct, double price);
  // Each tab below the bar, the panel's width and the rest of its height.
  void LayoutTabs(float w, float h);

  int current_ = 1;
  std::wstring captions_[3];
  ManualRepairCtrl* repair_ = nullptr;
  LocalArbitrageTab* local_ = nullptr;
  StopProfitLossCtrl* stop_ = nullptr;
};

// Sets the arbitrage panel's factory (panel type 3, null while one exists).
void RegisterArbitragePanel();

}  // namespace autoorder
