/*
 * Builds the settings window from a title bar and a frame, and wraps it in a role object that runs
 * it modally. Role and window share one flag: the window's destructor sets it, and the role tests
 * it before using the form. The title bar tracks its own close box, while dragging it calls back
 * into the window, where OnDragBegin accepts or refuses, OnDragOver moves and OnDragEnd resets.
 * RegisterSettingsWindow has to run before the window factory can make any of this.
 */
#include "ConfigModalWin.h"

#include <cmath>
#include <cstdlib>

#include "ConfigBaseCtrl.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {

constexpr wchar_t kSettingsTitleGlyph = 0xE622;
constexpr wchar_t kSettingsCloseGlyph = 0xE64B;

// The role the plug-in object holds for one menu pick: the window and
// whether it is still there (it deletes itself when it closes).
class SettingsWindow final : public ConfigModalRole {
 public:
  // The window keeps a pointer to gone_, a member of this role, so the role must stay at one
  // address while the window holds it. A size is applied only when both width and height are
  // positive.
  explicit SettingsWindow(const WindowArgs& args) : form_(new ConfigModalWin(args.owner, args.mode)) {
    form_->SetGoneFlag(&gone_);
    if (args.width > 0 && args.height > 0) form_->SetSize(unsigned(args.width), unsigned(args.height));
  }
  ~SettingsWindow() override {
    if (gone_) return;
    // Takes the flag back first: a window that outlives this role would otherwise write into freed
    // memory from its destructor.
    form_->SetGoneFlag(nullptr);
    // A window that was shown closes through the toolkit, which deletes it;
    // one never run is ours.
    if (!ran_) delete form_;
  }
  VLForm* Form() override { return gone_ ? nullptr : form_; }
  void ApplyTheme() override {}
  int ShowModal(int) override {
    if (gone_) return 0;
    ran_ = true;
    // The result is a local, and nothing after ShowModal touches form_, because the window may be
    // gone by then.
    int64_t result = 0;
    form_->ShowModal(result);
    return int(result);
  }

 private:
  ConfigModalWin* form_;
  bool gone_ = false;
  bool ran_ = false;
};

}  // namespace

// ---- Title bar ---------------------------------------------------------------

ConfigTitlePanel::ConfigTitlePanel(ConfigModalWin* window) : window_(window) {}

char ConfigTitlePanel::SetText(const wchar_t* text) {
  title_ = text != nullptr ? text : L"";
  return 1;
}

// The weight argument is ignored and the normal weight is always passed on.
void ConfigTitlePanel::SetFont(const wchar_t* family, float size, DWRITE_FONT_WEIGHT) {
  VCPanel::SetFont(family, size, DWRITE_FONT_WEIGHT_NORMAL);
}

void ConfigTitlePanel::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  D2dPainter painter(renderTarget);
  const D3DCOLORVALUE white = ThemeColors::Color(1);
  const wchar_t icon[1] = {kSettingsTitleGlyph};
  // The glyph in (13, 7.5, 28, 22.5) and the title in (34, 7.5, 100, 22.5),
  // each vertically centred: drawn in boxes of the bar's height around the
  // same middle, so a descender is not clipped.
  painter.DrawText(icon, 1, ThemeTextFormats::GetIcon14(), {13, 0, 28, 30}, 0x08, white, false);
  painter.DrawText(title_.c_str(), title_.size(), ThemeTextFormats::Get(6), {34, 0, 100, 30}, 0x08, white, false);
  // Insets the cross by a quarter of the close box on each side, rounded down: a box 30 wide gives
  // 7, leaving 16 for the glyph.
  const float dx = std::floor((close_.right - close_.left) / 4), dy = std::floor((close_.bottom - close_.top) / 4);
  const wchar_t cross[1] = {kSettingsCloseGlyph};
  painter.DrawText(cross, 1, ThemeTextFormats::GetIcon14(),
                   {close_.left + dx, close_.top + dy, close_.right - dx, close_.bottom - dy}, 0x0A,
                   ThemeColors::Color(hover_ ? 1 : 3), false);
}

// The close box is a square as high as the bar at its right end: 800 by 30 gives x from 770 to
// 800.
void ConfigTitlePanel::MsgSize(float w, float h) { close_ = {w - h, 0, w, h}; }

void ConfigTitlePanel::MsgMouseMove(unsigned short, int x, int y) {
  hover_ = PtInRectF(close_, x, y);
  RedrawLater();
}

// Also set on the press, so the release has a current answer even if no move came before it.
void ConfigTitlePanel::MsgMouseDown(unsigned short, int x, int y) { hover_ = PtInRectF(close_, x, y); }

void ConfigTitlePanel::MsgMouseLeave() {
  hover_ = false;
  RedrawLater();
}

// The window closes on release, and only if the pointer is still over the box, so sliding off it
// cancels. Close comes last because the window deletes itself when it closes.
void ConfigTitlePanel::MsgMouseUp(unsigned short, int, int) {
  window_->EndPress();
  if (hover_) window_->Close();
}

// ---- Window --------------------------------------------------------------------

ConfigModalWin::ConfigModalWin(VLForm* owner, int firstGroup)
    : VLForm(owner), frame_(new ConfigBaseCtrl(this)), title_(new ConfigTitlePanel(this)) {
  AddInline(frame_);
  AddInline(title_);
  const D3DCOLORVALUE titleColour = ThemeColors::Color(2);
  title_->SetBackColor(titleColour, VC_STATUS_ALL);
  title_->VLCtrl::SetPos(0, 0);
  title_->SetFrameWeight(0);
  title_->SetText(GetLangText(700));
  title_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  title_->SetOnDragBegin(this, static_cast<VCOnDragBegin>(&ConfigModalWin::OnDragBegin));
  title_->SetOnDragOver(this, static_cast<VCOnPoint>(&ConfigModalWin::OnDragOver));
  title_->SetOnDragEnd(this, static_cast<VCOnPoint>(&ConfigModalWin::OnDragEnd));
  frame_->VLCtrl::SetPos(float(kMargin), float(kTitleHeight));
  frame_->SetBackColor(titleColour, VC_STATUS_ALL);
  frame_->SetFrameColor(titleColour, VC_STATUS_ALL);
  frame_->SetFrameWeight(0);
  frame_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  // A group outside the registry makes ShowPage return early, and the frame then starts without a
  // page.
  frame_->ShowPage(firstGroup, 0);
  SetInlineBgColor(titleColour);
  // Paired with RemoveFrameEventSink in the destructor; without that the shell would keep a
  // pointer to a deleted window.
  if (korvane::IMainShellApi* shell = GetServices().mainShell) shell->AddFrameEventSink(this);
}

ConfigModalWin::~ConfigModalWin() {
  if (korvane::IMainShellApi* shell = GetServices().mainShell) shell->RemoveFrameEventSink(this);
  if (gone_ != nullptr) *gone_ = true;
}

int ConfigModalWin::OnFrameEvent(int, int64_t, int64_t) { return 0; }

void ConfigModalWin::OnSize(unsigned int width, unsigned int height) {
  title_->SetSize(float(width), float(kTitleHeight));
  frame_->SetSize(float(double(width) - 2 * kMargin), float(double(height) - kTitleHeight - kMargin));
}

void ConfigModalWin::OnDragBegin(void*, int dx, int dy, int x, int y, char& dragging) {
  float w = 0, h = 0;
  title_->GetSize(w, h);
  // x - dx is where the button went down: a press in the close box.
  if (x - dx >= w - kTitleHeight) {
    // Holds OnDragOver off until OnDragEnd allows it again, so a press that began on the close box
    // cannot move the window.
    dragAllowed_ = false;
    return;
  }
  // Movement of up to 8 either way still counts as a click; 9 starts the drag. The grab point is
  // where the button went down: x = 110 with dx = 10 gives 100.
  if (std::abs(dx) > 8 || std::abs(dy) > 8) {
    dragging = 1;
    grabX_ = x - dx;
    grabY_ = y - dy;
  }
}

void ConfigModalWin::OnDragOver(void*, int x, int y) {
  if (!dragAllowed_) return;
  int wx = 0, wy = 0;
  GetPos(wx, wy);
  // The pointer is measured from the window itself: grabbed at 100 and now at 130, the window
  // moves 30 right, which brings the pointer back to 100. Hence the grab point stays fixed through
  // the drag.
  SetPos(wx + x - grabX_, wy + y - grabY_);
}

void ConfigModalWin::OnDragEnd(void*, int, int) { dragAllowed_ = true; }

void RegisterSettingsWindow() {
  // The lambda captures nothing and makes a new role, with its own window, on each call.
  SetWindowFactory(Window::kConfigModal, [](const WindowArgs& args) -> WindowRole* { return new SettingsWindow(args); });
}

}  // namespace autoorder
