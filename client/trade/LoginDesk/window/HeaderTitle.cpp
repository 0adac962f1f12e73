#include "HeaderTitle.h"

#include "Globals.h"
#include "LoginWindow.h"
#include "QuoteTitle.h"
#include "UserTitle.h"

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

TUserTitle* TradeTitle() {
  LoginGlobals& g = GetLoginGlobals();
  return g.tradeTitle != nullptr && VL_CtrlSerial(g.tradeTitle) == g.tradeTitleSerial ? g.tradeTitle : nullptr;
}

TQuoteTitle* QuoteTitle() {
  LoginGlobals& g = GetLoginGlobals();
  return g.quoteTitle != nullptr && VL_CtrlSerial(g.quoteTitle) == g.quoteTitleSerial ? g.quoteTitle : nullptr;
}

}  // namespace logindesk
