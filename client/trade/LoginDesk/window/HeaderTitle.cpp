#include "HeaderTitle.h"

#include "Startup.h"

namespace logindesk {

void THeaderTitle::MsgMouseEnter() {
  if (hover_) return;
  hover_ = true;
  Redraw();
}

void THeaderTitle::MsgMouseLeave() {
  if (!hover_) return;
  hover_ = false;
  Redraw();
}

void THeaderTitle::MsgMouseUp(unsigned short, int x, int y) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (x >= 0.5f && y >= 0.5f && x <= w - 0.5f && y <= h - 0.5f) ShowLoginWindow(loginWindow_);
}

}  // namespace logindesk
