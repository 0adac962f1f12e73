// The modal dialog that changes a condition order the server holds ('D',
// 'J' or 'X'): the order is suspended while the dialog is open; OK cancels
// it and inserts the edited order (ConditionModifySend), Cancel resumes it,
// the title's close mark ends with -1 (the plug-in object resumes it then).
// The contract's snapshot, asked under a key of the dialog's own, is the
// price source of its checks; it arrives on ClientLink's reader thread and
// is copied under the dialog's lock.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "CommodityCopy.h"
#include "ConditionModifySend.h"
#include "PricePair.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kModifyWidth = 482, kModifyHeight = 300;

class ConditionOrderModifyWin : public BaseDlg, public ComboBoxSpi, public korvane::ICommonUISpi, public VCCallback {
 public:
  enum Pair { kTriggerPair, kOrderPair, kSecondPair, kStopPair, kPairCount };
  enum ListId { kModifyCompareList = 1, kModifyPriceModeList = 3, kModifyKind2List = 7, kModifyCompare2List = 8,
                kModifyStopKindList = 9 };

  explicit ConditionOrderModifyWin(VLForm* owner);
  ~ConditionOrderModifyWin() override;

  // Suspends the order and fills the dialog from it.
  void SetOrder(const korvane::TOrderData& order);
  // The plug-in object's records: the 959-byte order row; a position is
  // not for this dialog (logged once).
  void TakeOrder(const void* order);
  void TakePosition(const void*);
  // OK: the checks, then cancel and insert; the dialog closes once sent.
  ModifyOutcome SubmitModify();
  // Cancel: the order resumed, the dialog closed.
  void CancelModify();
  void ClickBox(CFCheckBoxCtrl* box);
  // Set while the form lives; it is set true when the form is deleted.
  void SetGoneFlag(bool* gone) { gone_ = gone; }
  // The snapshot request's key ("aom" and a number of the process).
  const std::string& RequestKey() const { return key_; }
  void SetClock(std::function<int()> now) { clock_ = std::move(now); }
  // The dialog open now (the newest one alive), for the test build's
  // read-out; null when none. UI thread.
  static ConditionOrderModifyWin* Current();

  struct Controls {
    CFStaticCtrl* contract = nullptr;
    CFStaticCtrl* caption = nullptr;
    CFStaticCtrl* mode = nullptr;
    CFComboBoxCtrl* compare = nullptr;
    CFStaticCtrl* timeLabel = nullptr;
    CFTimeEditCtrl* time = nullptr;
    CFStaticCtrl* direct = nullptr;
    CFStaticCtrl* offset = nullptr;
    CFComboBoxCtrl* priceMode = nullptr;
    CFStaticCtrl* plus = nullptr;
    VCSpinEdit* ticks = nullptr;
    CFStaticCtrl* ticksLabel = nullptr;
    VCSpinEdit* qty = nullptr;
    CFCheckBoxCtrl* secondBox = nullptr;
    CFComboBoxCtrl* kind2 = nullptr;
    CFComboBoxCtrl* compare2 = nullptr;
    CFCheckBoxCtrl* stopBox = nullptr;
    CFComboBoxCtrl* stopKind = nullptr;
    CFStaticCtrl* stopLabel = nullptr;
    VCButton* ok = nullptr;
    VCButton* cancel = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  PricePair& Price(Pair p) { return *pairs_[p]; }
  const TCommodityCopy& Commodity() const { return commodity_; }
  TPriceSource SnapshotPrices();
  TModifyInputs Inputs();

  // ICommonUISpi: the snapshot (reader thread).
  void OnCommonNtf6532(const void* body) override;

 protected:
  void OnSelChange(int id, int index) override;

 private:
  void Build();
  void ApplyModifyTheme();
  void OnModifyButton(void* sender, unsigned short keys, int x, int y);
  void OnModifyBox(void* sender, unsigned short keys, int x, int y);
  void PutPrice(Pair p, double value);

  korvane::IClientLink* link_;
  Controls ui_;
  std::vector<CFStaticCtrl*> labels_;
  std::unique_ptr<PricePair> pairs_[kPairCount];
  korvane::TOrderData order_{};
  TCommodityCopy commodity_;
  bool known_ = false;
  std::string key_;
  bool* gone_ = nullptr;
  std::function<int()> clock_;
  std::mutex lock_;  // guards snapshot_
  korvane::TContractData snapshot_{};
};

void RegisterConditionModifyWindow();

}  // namespace autoorder
