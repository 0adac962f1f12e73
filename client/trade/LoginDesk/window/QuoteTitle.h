// The quote authentication's state outside the login window: TQuoteTitle,
// the quote button in MainShell's header (header control 1), shows the quote
// user with a badge coloured by the authentication state and opens the quote
// login window; TQuoteUnlink is the notice shown over the main window while
// the quote link is disconnected. UI thread.
#pragma once
#include <string>

#include "HeaderTitle.h"
#include "Modal.h"
#include "korvane/VornCtrl.h"

namespace logindesk {

class TQuoteTitle final : public THeaderTitle {
 public:
  TQuoteTitle();
  // The quote user, or text 139 without one.
  std::wstring TitleText() const;
  // The title's width + 55, also handed to MainShell as header 1's width.
  int UpdateWidth();
  // A point inside the badge (clear of its glyph), control coordinates.
  D2D_POINT_2F BadgePoint() const;

 protected:
  void MsgDraw(void* renderTarget) override;
};

// 258 x 146, centred over the main form; it has no close button and goes
// when the link is ready again (1046 with 0).
class TQuoteUnlink final : public TModal {
 public:
  TQuoteUnlink();
  void Show(bool show) override;
  void Close() override { Show(false); }
  void OnUserMsg(unsigned int id, uint64_t wParam, uint64_t lParam) override;

 protected:
  void OnPaint(void* sender, void* renderTarget) override;
};

}  // namespace logindesk
