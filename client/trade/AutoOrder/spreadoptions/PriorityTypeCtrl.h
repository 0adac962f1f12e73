// The spread-order options pop-up: a small modeless form whose three
// groups edit the options of every spread order (TSpreadOptions), kept in
// section [Spread] of the user's SettingsStore.pri, and three values the
// server keeps in trading-settings block 4 (offsets 67, 87 and 71). One
// pop-up per process (the spread-options slot), created hidden at start-up;
// block 4's first arrival (message 1026) loads it. It hides and saves on a
// press outside it (its title control, see BaseDlg.h) and when it loses the
// focus to another window. UI thread only, the record included.
#pragma once
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "SpreadOptions.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kSpreadOptionsWidth = 420, kSpreadOptionsHeight = 377;
// Block 4's server-held values shown in group 3, in their rows' order.
inline constexpr int kSpreadBlockOffsets[3] = {67, 87, 71};

class PriorityTypeCtrl : public BasePopDlg,
                         public ComboBoxSpi,
                         public IEditCtrlSpi,
                         public VCCallback,
                         public PriorityTypeRole {
 public:
  enum ListId { kAutoCancelList = 0, kPriceTypeList = 1 };
  // The eight numeric edits.
  enum Edit { kCancelIntervalEdit, kCoverIntervalEdit, kIncTickEdit, kDecTickEdit, kValidRangeEdit,
              kTrigLimitEdit, kCancelCountEdit, kQuoteQtyEdit, kEditCount };
  // The seven check boxes.
  enum Box { kCoverBox, kSplitBox, kFishingBox, kLongTimeBox, kValidTimeBox, kSameDirectBox, kLockQtyBox,
             kBoxCount };

  // folder: the installation (its config/ holds SettingsStore.pri); empty:
  // the host program's folder.
  explicit PriorityTypeCtrl(VLForm* owner, const std::string& folder = "");
  ~PriorityTypeCtrl() override;

  // PriorityTypeRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { HidePopup(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  // Writes the controls to the record and the section, and the changed
  // server values to block 4; then the local arbitrage tab reloads them.
  void SaveConfig() override;

  // The settings read once per process, shown and saved.
  void LoadConfig();
  // The whole record taken (its AutoCancelMode may be replaced by the list
  // item chosen before, in the caller's record too), shown and saved; true.
  bool ApplyOptions(TSpreadOptions* options);
  void ShowPopup();
  void HidePopup();
  // The close operation of the title control's press outside.
  void HideDlg() override { HidePopup(); }

  TSpreadOptions& Options() { return options_; }
  bool Loaded() const { return loaded_; }
  int RememberedCancelItem() const { return rememberedCancel_; }
  std::string SettingsPath() const { return settingsPath_; }

  // What the pop-up shows, for its tests and the probe.
  struct Controls {
    VCFrameCtrl* groups[3] = {};
    CFComboBoxCtrl* autoCancel = nullptr;
    CFComboBoxCtrl* priceType = nullptr;
    CFEditCtrl* edits[kEditCount] = {};
    VCSpinEdit* overPrice = nullptr;
    CFCheckBoxCtrl* boxes[kBoxCount] = {};
    CFTimeEditCtrl* begin[4] = {};
    CFTimeEditCtrl* end[4] = {};
    std::vector<CFStaticCtrl*> labels;
  };
  const Controls& Ui() const { return ui_; }
  // The edit's text as it stands.
  static std::wstring TextOf(const VCEdit* edit);

  // ComboBoxSpi: the enabled states follow the lists.
  void OnSelChange(int id, int index) override;
  // IEditCtrlSpi: the fishing steps never fall below 1.
  void OnEditChange(void* sender, const wchar_t* text) override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void Build();
  void ShowRecord(const unsigned char* block);
  void OnWheel(void* sender, unsigned short keys, short delta);
  void OnFocusLost(void* sender);
  void OnGroup3Drawn(void* sender, void* renderTarget);

  korvane::IClientLink* link_;
  std::string settingsPath_;
  Controls ui_;
  TSpreadOptions options_{};
  int rememberedCancel_ = 0;
  bool loaded_ = false;
};

// The pop-up through its slot; null when none exists.
PriorityTypeCtrl* SpreadOptionsPopup();
void RegisterSpreadOptionsPopup();

}  // namespace autoorder
