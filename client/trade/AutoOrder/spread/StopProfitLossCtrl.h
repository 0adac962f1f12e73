// The arbitrage panel's stop tab: a clicked (or chosen) spread shown as one
// row per leg (price choice, offset, leg flag and ticks, ratio, hedge,
// account), with the open/close choice, the quantity, the condition on the
// spread price, the trigger and, for a trailing stop-loss, the distance by
// which the trigger follows the reference prices the server pushes for the
// spread. The send builds one spread stop request (SpreadStopRequest). The
// tab lives on the UI thread; ClientLink's reader thread only stores the
// rights word and copies reference records under the tab's lock, and the
// trigger is recomputed on the UI thread (message 2024).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFFractEdit.h"
#include "CFStaticCtrl.h"
#include "SpreadLegRows.h"
#include "SpreadStopRequest.h"
#include "SpreadTab.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr unsigned kStopTriggerMsg = 2024;
inline constexpr char kStopRequester[] = "StopProfitLossCtrl";

class StopProfitLossCtrl : public VCBaseCtrl,
                           public ComboBoxSpi,
                           public korvane::ICommonSpi,
                           public IEditCtrlSpi,
                           public ICFButtonSpi,
                           public korvane::ICommonUISpi,
                           public VCCallback,
                           public SpreadTab {
 public:
  StopProfitLossCtrl();
  ~StopProfitLossCtrl() override;

  // A spread clicked on a quote view (side 'B', 'S' or 'N'; its leg sides
  // may be inverted in place); the two lookups' kinds act alike.
  void OnSpreadClick(korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config, char side, double price);
  void OnServerSpreadClick(korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config, char side,
                           double price) {
    OnSpreadClick(spread, config, side, price);
  }
  // A spread chosen as the panel's contract.
  void SetSpread(const korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config);
  void SetServerSpread(const korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config) {
    SetSpread(spread, config);
  }
  // False only without ClientLink.
  bool RefreshAccounts();
  void ApplyTheme() override;

  // The arbitrage panel's entries.
  VCBaseCtrl* TabCtrl() override { return this; }
  void SetSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config) override {
    SetSpread(&spread, config);
  }
  void SetDefinedSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config) override {
    SetServerSpread(&spread, &config);
  }
  void SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, char direct,
                      double price) override;
  void SetDefinedSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config, char direct,
                             double price) override;
  bool FillUserList() override { return RefreshAccounts(); }
  // The send button's work.
  bool Send();
  // What the send reads of the tab.
  SpreadStopInput Input() const;

  using LegRow = SpreadTabLegRow;
  struct Controls {
    SpreadTabLegRow* legs = nullptr;  // the leg rows' controls
    VCBaseCtrl* panelA = nullptr;
    VCBaseCtrl* panelB = nullptr;
    VCBaseCtrl* panelC = nullptr;
    CFComboBoxCtrl* openClose = nullptr;
    CFEditCtrl* quantity = nullptr;
    CFStaticCtrl* spreadName = nullptr;
    CFComboBoxCtrl* condition = nullptr;
    CFEditCtrl* trigger = nullptr;
    CFFractEdit* triggerFraction = nullptr;
    CFStaticCtrl* mode = nullptr;
    CFCheckBoxCtrl* trailing = nullptr;
    CFEditCtrl* distance = nullptr;
    CFFractEdit* distanceFraction = nullptr;
    VCButton* send = nullptr;
    std::vector<CFStaticCtrl*> labels;
  };
  const Controls& Ui() const { return ui_; }
  const korvane::TSpreadDefEntry& Current() const { return current_; }
  char StopSide() const { return stopSide_; }
  bool StopLossMode() const { return stopLoss_; }
  char LegHedge(int leg) const { return rows_.Hedge(leg); }
  const std::string& LegAccount(int leg) const { return rows_.LegAccount(leg); }
  const std::string& LegSign(int leg) const { return rows_.LegSign(leg); }

  // Callbacks (ClientLink's from its reader thread).
  void OnFunctionRights(std::uint32_t rights) override { rights_.store(rights); }
  void OnCommonNtf6532(const void* body) override;
  void OnSelChange(int id, int index) override;
  void OnEditChange(void* sender, const wchar_t* text) override;
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void OnCheckClick(void* sender, unsigned short keys, int x, int y);
  void OnNumberWheel(void* sender, unsigned short keys, short delta);
  void OnSendClick(void* sender, unsigned short keys, int x, int y);
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 protected:
  void OnBindOwnerForm() override;
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void CreateControls();
  void Layout();
  void RefreshPriceFormat();
  void FillFromSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, bool same,
                      char side, double price);
  void OnConditionChange(int index);
  void RecomputeTrigger(bool roundReference);
  void PlacePanels(int legs);
  int LegCount() const;

  Controls ui_;
  SpreadLegRows rows_;
  std::atomic<std::uint32_t> rights_{0};
  korvane::TSpreadDefEntry current_{};
  double tick_ = 0.0001;
  std::uint8_t precision_ = 4;
  std::uint16_t denominator_ = 1;
  char cover_ = 0;
  char stopSide_ = 'N';
  bool stopLoss_ = false;
  bool requested_ = false;
  float nameWidth_ = 0;
  // The reference record and the posting state: the reader thread's.
  mutable std::mutex refLock_;
  korvane::TContractData reference_{};
  VLForm* postForm_ = nullptr;
  bool posted_ = false;
};

}  // namespace autoorder
