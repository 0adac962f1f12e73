// The quantity prompt of a position-line stop: how much of the position the
// stop shall close. It shows the position's quantity as default and
// maximum, names the stop's kind and warns when the line lies on the
// unexpected side of the average price. Modal; the form deletes itself once
// it closed, so a caller makes one for each question (AskLineQty) and keeps
// only the answer. UI thread.
#pragma once
#include "BaseDlg.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

inline constexpr int kLineQtyWidth = 400, kLineQtyHeight = 145;
// Posted to the prompt: closes it (answer -1).
inline constexpr unsigned kLineQtyMsgClose = 1034;

class DrawLineQtyModalWin : public BaseDlg, public VCCallback {
 public:
  explicit DrawLineQtyModalWin(VLForm* owner);
  ~DrawLineQtyModalWin() override;

  // The quantity chosen (1 to maximum) or -1; -1 at once without an owner
  // (the prompt then stays for its maker to delete).
  int ShowQty(int maximum, bool lossKind, bool lossSide);
  // A button's click: Cancel answers -1; OK checks the quantity typed.
  void OnClick(VCBaseCtrl* control);
  // The wheel on the quantity: one up or down, held within 1..maximum.
  void OnQtyWheel(short delta);

  // The prompt whose modal run is going on now; null when none.
  static DrawLineQtyModalWin* Running();

  struct Controls {
    CFStaticCtrl* info = nullptr;
    CFEditCtrl* qty = nullptr;
    CFStaticCtrl* hint = nullptr;
    VCButton* cancel = nullptr;
    VCButton* ok = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  int MaxQty() const { return maxQty_; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnWheel(void* sender, unsigned short keys, short delta);
  int TypedQty() const;
  void Finish(int result);

  Controls ui_;
  int maxQty_ = 0;
};

// One question: a new prompt over the owner, its answer (-1 without an owner
// or when cancelled).
int AskLineQty(VLForm* owner, int maximum, bool lossKind, bool lossSide);

}  // namespace autoorder
