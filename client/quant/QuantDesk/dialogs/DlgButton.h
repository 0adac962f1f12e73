// What QuantDesk's small dialogs share: the dialog button (a themed push
// button that reports its click, Enter and Escape to its dialog and draws
// the focus frame while it has the focus), the message box over a dialog,
// the logged-in accounts of ClientLink, and the numbered strategy name that
// never grows past the name field. UI thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"

namespace korvane {
class IClientLink;
struct TUserRecord;
namespace kit {
class TPainter;
}
}  // namespace korvane
namespace platform::gfx {
class TextFormat;
}

namespace quantdesk {

class StrategyManager;

class DlgButton : public VCButton {
 public:
  enum Action { kClick, kEscape };
  using Handler = std::function<void(DlgButton* button, Action action)>;

  // Text, "SimSun" 13, 70 x 25 at (x, y), tab stop, the button colours of
  // the normal and hover states and the focus frame.
  DlgButton(const wchar_t* text, Handler handler);
  void Place(float x, float y);

 protected:
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  Handler handler_;
};

// A drawn label of a dialog row: its text number and rectangle.
struct DlgLabel {
  int text;
  D2D_RECT_F rect;
};
// Fills the control with the dialog background and draws the labels in the
// label text colour, left-aligned, vertically centred, cut at their
// rectangles.
void DrawDialogLabels(korvane::kit::TPainter& painter, VLCtrl* ctrl, const std::vector<DlgLabel>& labels,
                      platform::gfx::TextFormat* format);

// The screen point right below a control's left edge (where its drop-down
// windows open).
POINT ScreenBelow(VLCtrl* ctrl);

// FuncPanels' message box over the form with QuantDesk's text `textId` (an
// empty message for 0) and caption 139; nothing without a box.
void ShowDialogMessage(VLForm* owner, int textId);

// At most `max` characters of an edit's text.
std::wstring EditText(const VCEdit* edit, unsigned max);

// ClientLink's user records (GetUsers, at most 101) whose login is logged
// in, in ClientLink's order; none without ClientLink.
std::vector<const korvane::TUserRecord*> LoggedInUsers(korvane::IClientLink* link);
// The user number of a record for the screen.
std::wstring UserNumberText(const korvane::TUserRecord* record);

// The name under which a strategy of that base is kept: the base, or the
// base with the lowest free "(N)"; the base is cut so that the whole name
// fits the strategy name field, and the number is held under the cut base.
std::wstring AllocStrategyName(StrategyManager& manager, std::wstring base);

}  // namespace quantdesk
