// The condition order window: the trader sets up an order the server holds
// and places when a price (last, bid or ask against a trigger) or a time of
// day is reached, optionally with a second price trigger and one stop that
// the server attaches to the position the order opens. One window lives as
// long as the plug-in (the condition slot); it follows the account and
// contract the other plug-ins select and shows the contract's live prices,
// pushed on ClientLink's reader thread and copied under the window's lock.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "CommodityCopy.h"
#include "ConditionSend.h"
#include "PricePair.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr unsigned kCondMsgPrices = 1034;
inline constexpr int kCondWidth = 482, kCondHeight = 367, kCondTallHeight = 437;

class ConditionOrderWin : public BasePopDlg,
                          public ComboBoxSpi,
                          public korvane::ICommonUISpi,
                          public VCCallback,
                          public ConditionRole {
 public:
  // The four price fields.
  enum Field { kTriggerField, kOrderField, kSecondField, kStopField, kFieldCount };
  // The lists' ids.
  enum ListId { kCompareList = 1, kOffsetList, kPriceModeList, kValidList, kHedgeList, kKindList, kKind2List,
                kCompare2List, kStopKindList };

  // folder: the installation (its config/ holds the settings file); empty:
  // the host program's folder.
  explicit ConditionOrderWin(VLForm* owner, const std::string& folder = "");
  ~ConditionOrderWin() override;

  // ConditionRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  void SetAccount(const korvane::TAutoOrderUser& user) override;
  void UpdateContract(const char* contractId) override;
  void ShowWin() override;
  void ToggleShow() override;

  // The close operation: ends the price pushes and hides.
  void HideDlg() override;
  // The send button's work (0, -1 or InsertOrder's result).
  int SendConditionOrder();
  // The More button's work.
  void ToggleMore();
  // A condition box's click (price, time, second trigger, stop order).
  void ClickBox(CFCheckBoxCtrl* box);
  void ClickDirection(bool buy);
  // The link's click: MainShell's help.
  void ClickLink();

  // What the window shows, for its tests and the probe.
  struct Controls {
    CFStaticCtrl* panels[5] = {};  // contract, prices, order, stop, buttons
    CFStaticCtrl* contractLabel = nullptr;
    CFStaticCtrl* mainMarker = nullptr;
    CFCheckBoxCtrl* priceBox = nullptr;
    CFCheckBoxCtrl* timeBox = nullptr;
    CFCheckBoxCtrl* secondBox = nullptr;
    CFCheckBoxCtrl* stopBox = nullptr;
    CFComboBoxCtrl* kind = nullptr;
    CFComboBoxCtrl* compare = nullptr;
    CFComboBoxCtrl* offset = nullptr;
    CFComboBoxCtrl* priceMode = nullptr;
    CFComboBoxCtrl* valid = nullptr;
    CFComboBoxCtrl* hedge = nullptr;
    CFComboBoxCtrl* kind2 = nullptr;
    CFComboBoxCtrl* compare2 = nullptr;
    CFComboBoxCtrl* stopKind = nullptr;
    CFStaticCtrl* timeLabel = nullptr;
    CFTimeEditCtrl* time = nullptr;
    CFStaticCtrl* lastValue = nullptr;
    CFStaticCtrl* bidValue = nullptr;
    CFStaticCtrl* askValue = nullptr;
    CFStaticCtrl* bidLabel = nullptr;
    CFStaticCtrl* askLabel = nullptr;
    VCButton* buy = nullptr;
    VCButton* sell = nullptr;
    CFStaticCtrl* plus = nullptr;
    VCSpinEdit* ticks = nullptr;
    CFStaticCtrl* ticksUnit = nullptr;
    VCSpinEdit* qty = nullptr;
    CFStaticCtrl* stopLabel = nullptr;
    VCButton* more = nullptr;
    VCButton* send = nullptr;
    VCButton* close = nullptr;
    VCGroupBox* separator = nullptr;
    CFStaticCtrl* note = nullptr;
    CFStaticCtrl* link = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  PricePair& Price(Field f) { return *fields_[f]; }
  bool Buy() const { return buy_; }
  const std::string& ContractNo() const { return contract_; }
  const TCommodityCopy& Commodity() const { return commodity_; }
  TPriceSource DisplayPrices() const { return displayPrices_; }
  std::string SettingsPath() const { return settingsPath_; }
  // The choices as the send reads them.
  TConditionInputs Inputs() const;
  // The clock the time condition and the session check read (HHMMSS);
  // the local time when none is set.
  void SetClock(std::function<int()> now) { clock_ = std::move(now); }

  // ICommonUISpi: the contract's prices (reader thread).
  void OnCommonNtf6512(const void* body) override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ComboBoxSpi
  void OnSelChange(int id, int index) override;

 private:
  void Build();
  void LoadSettings();
  void SaveSettings();
  void LoadContract();
  void RefreshTitle();
  void ShowPrices();
  void ApplyDirectionColours();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void EndSubscription();
  int Now() const;

  korvane::IClientLink* link_;
  Controls ui_;
  std::vector<CFStaticCtrl*> statics_;  // every label, for the palette
  std::unique_ptr<PricePair> fields_[kFieldCount];
  korvane::TAutoOrderUser account_{};
  std::string contract_;
  TCommodityCopy commodity_;
  bool buy_ = true;
  std::string settingsPath_;
  std::function<int()> clock_;
  TPriceSource displayPrices_;  // UI thread

  std::mutex lock_;  // guards sharedPrices_, subscribed_ and subscribing_
  korvane::TContractPrices sharedPrices_{};
  std::string subscribed_;  // the contract whose pushes are taken
  bool subscribing_ = false;
};

void RegisterConditionOrderWindow();

}  // namespace autoorder
