// The timed order dialog: closes a position at a chosen time of day with a
// time-triggered order the server holds ('i', 'D'), the opposite side of
// the position at a given price or a reference price plus ticks. Modal,
// made for each request from the position view; frees itself when closed.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "BaseDlg.h"
#include "CFComboBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
#include "CommodityCopy.h"
#include "ConditionSend.h"
#include "PricePair.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kTimedWidth = 482, kTimedHeight = 300;

// The dialog's fields, as the send reads them.
struct TTimedInputs {
  korvane::TPositionData position{};
  TCommodityCopy commodity;
  int hour = 0, minute = 0, second = 0;
  std::uint32_t qty = 0;
  char priceMode = 'A';
  double price = 0;
  double ticks = 0;
  int validChoice = 0;  // 0 day, 1 good till cancelled
};

struct TTimedEnv {
  korvane::IClientLink* link = nullptr;
  TCheckPrompts prompts;
  AskText askCode;
  SessionPointSource sessions;
  int now = 0;
};

// 0 when the request was written (the dialog closes), -1 when a check
// stopped it, the write's result after text 1894 when it failed.
int SendTimedRequest(const TTimedInputs& in, const TTimedEnv& env);

class OpenPositionRegularlyWin : public BaseDlg, public ComboBoxSpi, public VCCallback {
 public:
  explicit OpenPositionRegularlyWin(VLForm* owner);
  ~OpenPositionRegularlyWin() override;

  void SetPosition(const korvane::TPositionData& row);
  // The plug-in object's records: the 457-byte position row; an order is
  // not for this dialog (logged once).
  void TakePosition(const void* position);
  void TakeOrder(const void*);
  // The send button's work: closes the dialog once written.
  int SendTimedOrder();
  void SetGoneFlag(bool* gone) { gone_ = gone; }
  void SetClock(std::function<int()> now) { clock_ = std::move(now); }
  // The dialog open now (the newest one alive), for the test build's
  // read-out; null when none. UI thread.
  static OpenPositionRegularlyWin* Current();

  struct Controls {
    CFStaticCtrl* contract = nullptr;
    CFTimeEditCtrl* time = nullptr;
    CFStaticCtrl* direct = nullptr;
    CFStaticCtrl* offset = nullptr;
    CFComboBoxCtrl* priceMode = nullptr;
    CFStaticCtrl* plus = nullptr;
    VCSpinEdit* ticks = nullptr;
    CFStaticCtrl* ticksUnit = nullptr;
    VCSpinEdit* qty = nullptr;
    CFComboBoxCtrl* valid = nullptr;
    VCButton* send = nullptr;
    VCButton* close = nullptr;
    CFStaticCtrl* link = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  PricePair& Price() { return *price_; }
  TTimedInputs Inputs() const;

 protected:
  void OnSelChange(int id, int index) override;

 private:
  void Build();
  void OnTimedButton(void* sender, unsigned short keys, int x, int y);

  Controls ui_;
  std::vector<CFStaticCtrl*> labels_;
  std::unique_ptr<PricePair> price_;
  korvane::TPositionData row_{};
  TCommodityCopy commodity_;
  bool known_ = false;
  bool* gone_ = nullptr;
  std::function<int()> clock_;
};

void RegisterTimedOrderWindow();

}  // namespace autoorder
