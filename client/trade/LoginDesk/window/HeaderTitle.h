// THeaderTitle: what the two login buttons of MainShell's header share (the
// trade user's, header control 0, and the quote user's, header control 1):
// the hover state their drawing shows, and a release inside the button
// opening its login window. UI thread.
#pragma once
#include "korvane/VornCtrl.h"

namespace logindesk {

class THeaderTitle : public VCBaseCtrl {
 public:
  // `loginWindow`: the ShowLoginWindow kind the button opens (0 trade, 1 quote).
  explicit THeaderTitle(int loginWindow) : loginWindow_(loginWindow) {}
  bool Hovered() const { return hover_; }

 protected:
  void MsgMouseEnter() override;
  void MsgMouseLeave() override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  int loginWindow_;
  bool hover_ = false;
};

// The header controls while they live; null before initialisation, after
// teardown and once MainShell's header freed them.
class TUserTitle;
class TQuoteTitle;
TUserTitle* TradeTitle();
TQuoteTitle* QuoteTitle();

}  // namespace logindesk
