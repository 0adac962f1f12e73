/*
 * Builds and runs the pop-up dialogs: a form with a draggable title bar over a body, shown modally
 * while its owner is dimmed. Keys reach OnKey from hooked controls through OnCtrlKey and from the
 * body through BodyBox; Esc, the close mark and the form's close query all meet in OnCloseMark.
 * RunModal blocks in ShowModal until EndModal sets the result and hides the form. FreeLater posts
 * a message to the form, so the delete happens in OnUserMsg and not inside the callback that asked
 * for it. The list of live forms, the shown hook and the dimming count are shared by all forms.
 */
#include "DialogForm.h"

#include <algorithm>

#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

constexpr unsigned kMsgFree = 0x5F00;  // the form is freed by its own message

// The mark layer draws only while the toolkit's mark flag is on: it is on
// while any owner is dimmed, and as it was before once none is.
int g_dims = 0;
// Holds a meaningful value only while g_dims is above zero.
bool g_markWas = false;
void DimBegin() {
  // With a dialog opened from a dialog the count runs 1, 2, 1, 0. Only the first step saves the
  // flag; saving again at 2 would record the true set here, and the flag would stay on for good.
  if (g_dims++ == 0) {
    g_markWas = ComGetDrawMark();
    ComSetDrawMark(true);
  }
}
void DimEnd() {
  // The test for a positive count keeps an unmatched call from pushing it below zero, which would
  // make the next DimBegin skip its save.
  if (g_dims > 0 && --g_dims == 0) ComSetDrawMark(g_markWas);
}

std::vector<DialogForm*>& Live() {
  static std::vector<DialogForm*> forms;  // UI thread only
  return forms;
}
void (*g_shownHook)(DialogForm*) = nullptr;

const gfx::TextFormat& TitleFormat() {
  static const gfx::TextFormat format = [] {
    gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_SEMI_BOLD, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 13.f);
    f.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    f.SetWordWrapping(gfx::WordWrapping::NoWrap);
    f.SetTrimming({gfx::TrimmingGranularity::Character, true});
    return f;
  }();
  return format;
}

}  // namespace

// Returns a copy, so a caller can walk it while forms come and go; a pointer in it still dangles
// once its form is freed.
std::vector<DialogForm*> LiveDialogs() { return Live(); }
void SetShownHook(void (*hook)(DialogForm*)) { g_shownHook = hook; }
void NotifyShown(DialogForm* form) {
  if (g_shownHook != nullptr) g_shownHook(form);
}

void Box::OnDraw(void* target, char) {
  float w, h;
  GetSize(w, h);
  D3DCOLORVALUE c;
  GetBgColor(c);
  static_cast<gfx::RenderTarget*>(target)->FillRectangle({0, 0, w, h}, gfx::SolidBrush(c));
}

void DimCtrl::OnDraw(void* target, char) {
  float w, h;
  GetSize(w, h);
  static_cast<gfx::RenderTarget*>(target)->FillRectangle({0, 0, w, h}, gfx::SolidBrush({0, 0, 0, 0.15f}));
}

D2D_RECT_F TitleBar::MarkRect(int mark) const {
  float w, h;
  GetSize(w, h);
  // Marks are counted from the right edge, 4 in from it and 30 wide. On a bar 300 wide, close
  // spans 266 to 296, maximise 236 to 266 and minimise 206 to 236.
  const float right = w - 4 - 30 * float(mark);
  return {right - 30, 0, right, h};
}

int TitleBar::MarkAt(int x, int y) const {
  for (int m = 0; m < marks_; ++m) {
    const D2D_RECT_F r = MarkRect(m);
    // Right and bottom edges are exclusive, so the border between two marks belongs to one of
    // them: x 266 in a bar 300 wide is close, not maximise.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return m;
  }
  return -1;
}

void TitleBar::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  const D3DCOLORVALUE back = own_ ? back_ : p.title, text = own_ ? text_ : p.titleText;
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(back));
  // The title ends 6 short of the leftmost mark: at 260 in a bar 300 wide with one mark, at 200
  // with three.
  rt->DrawText(title_, TitleFormat(), {12, 0, MarkRect(marks_ - 1).left - 6, h}, gfx::SolidBrush(text),
               gfx::kDrawTextClip);
  for (int m = 0; m < marks_; ++m) {
    const D2D_RECT_F c = MarkRect(m);
    if (hover_ == m) rt->FillRectangle(c, gfx::SolidBrush(m == kClose ? Rgb(0xE0352B) : p.buttonHover));
    const float cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2, r = 5;
    const gfx::SolidBrush mark(hover_ == m && m == kClose ? Rgb(0xFFFFFF) : text);
    if (m == kClose) {
      rt->DrawLine({cx - r, cy - r}, {cx + r, cy + r}, mark, 1.4f);
      rt->DrawLine({cx - r, cy + r}, {cx + r, cy - r}, mark, 1.4f);
    } else if (m == kMaximise) {
      rt->DrawRectangle({cx - r, cy - r, cx + r, cy + r}, mark, 1.2f);
    } else {
      rt->DrawLine({cx - r, cy + 3}, {cx + r, cy + 3}, mark, 1.4f);
    }
  }
}

void TitleBar::OnMouseDown(unsigned short keys, int x, int y) {
  if (!(keys & 1) || MarkAt(x, y) >= 0) return;  // marks act on release
  dragging_ = true;
  // The start is taken from ComGetCursorPos and not from x and y, which are relative to the bar
  // and would shift as the form follows the cursor.
  ComGetCursorPos(&dragStart_);
  form_->GetPos(formX_, formY_);
  // Capture keeps the moves and the release coming here when the cursor leaves the bar during a
  // drag.
  SetCapture();
}

void TitleBar::OnMouseMove(unsigned short, int x, int y) {
  if (dragging_) {
    POINT now{};
    ComGetCursorPos(&now);
    // Always computed from the start of the drag, so no error builds up: a form that began at 100
    // with the cursor at 500 sits at 120 when the cursor is at 520.
    form_->SetPos(formX_ + now.x - dragStart_.x, formY_ + now.y - dragStart_.y);
    return;
  }
  const int hover = MarkAt(x, y);
  if (hover != hover_) {
    hover_ = hover;
    Redraw();
  }
}

void TitleBar::OnMouseUp(unsigned short, int x, int y) {
  // A release that ends a drag returns here, so it can't also press a mark it happens to land on.
  if (dragging_) {
    dragging_ = false;
    KillCapture();
    return;
  }
  const int mark = MarkAt(x, y);
  if (mark >= 0 && onMark_) onMark_(mark);  // may free the form: nothing after this
}

void TitleBar::OnMouseLeave() {
  if (hover_ >= 0) {
    hover_ = -1;
    Redraw();
  }
}

void TitleBar::OnMouseDbClk(unsigned short, int x, int y) {
  // A bar with one mark ignores double clicks. That matters for DialogForm, whose callback takes
  // any mark number as a close.
  if (marks_ > 1 && MarkAt(x, y) < 0 && onMark_) onMark_(kMaximise);
}

void BodyBox::OnKeyDown(uint64_t vkey, uint64_t, char) { form_->OnKey(unsigned(vkey)); }

DialogForm::DialogForm(VLForm* owner, int width, int height)
    : VLForm(owner), owner_(owner), title_(this, [this](int) { OnCloseMark(); }), body_(this) {
  Live().push_back(this);
  const Palette& p = Colours();
  root_.SetBgColor(p.frame);
  body_.SetBgColor(p.window);
  AddInline(&root_);
  root_.AddChild(&title_);
  root_.AddChild(&body_);
  SetSize(unsigned(width), unsigned(height));
  // Lays the parts out now, without relying on SetSize to call OnSize.
  OnSize(unsigned(width), unsigned(height));
}

DialogForm::~DialogForm() {
  // Still dimmed here means the form goes before RunModal cleaned up. dim_ is a member, so the
  // owner has to let go of it before it is destroyed, and the count must be given back.
  if (dimmed_ && owner_ != nullptr) {
    owner_->DelMark(&dim_);
    DimEnd();
  }
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // The controls still exist at this point. Members are destroyed after this body, kept_ first
  // because it is declared last, before the body and root its controls may sit in.
  ClearCtrls(this);
  for (auto& c : kept_) ClearChilds(c.get());
}

void DialogForm::OnSize(unsigned int width, unsigned int height) {
  // One-pixel frame round the title bar and body.
  root_.SetPos(0, 0);
  root_.SetSize(float(width), float(height));
  title_.SetPos(1, 1);
  title_.SetSize(float(width) - 2, kTitleHeight - 1);
  body_.SetPos(1, kTitleHeight);
  // A form of 300 by 200 gets a body of 298 by 169 at y 30, which ends at 199 and leaves the last
  // row to the frame.
  body_.SetSize(float(width) - 2, float(height) - kTitleHeight - 1);
}

void DialogForm::SetTitle(const std::wstring& title) {
  title_.SetTitle(title);
  SetCaption(title.c_str());
  title_.Redraw();
}

VCButton* DialogForm::PlaceButton(VLCtrl* parent, float x, float y, float w, float h, const std::wstring& text,
                                  bool accent, VCOnMouse handler) {
  VCButton* b = Place<VCButton>(parent, x, y, w, h);
  StyleButton(b, accent);
  b->SetText(text.c_str());
  // A null handler leaves the button without a click action; any other is called on this form, so
  // it must be one of its methods.
  if (handler != nullptr) b->SetOnClick(static_cast<VCCallback*>(this), handler);
  return b;
}

VCLabel* DialogForm::PlaceLabel(VLCtrl* parent, float x, float y, float w, float h, const std::wstring& text,
                                bool dim) {
  VCLabel* l = Place<VCLabel>(parent, x, y, w, h);
  StyleLabel(l, dim);
  l->SetVAlign(VC_V_ALIGN_CENTER);
  l->SetText(text.c_str());
  return l;
}

void DialogForm::PlaceCentred(const POINT* point) {
  unsigned w = 0, h = 0;
  GetSize(w, h);
  int cx, cy;
  if (point != nullptr) {
    cx = point->x;
    cy = point->y;
  } else if (owner_ != nullptr) {
    int ox = 0, oy = 0;
    unsigned ow = 0, oh = 0;
    owner_->GetPos(ox, oy);
    owner_->GetSize(ow, oh);
    cx = ox + int(ow) / 2;
    cy = oy + int(oh) / 2;
  } else {
    cx = ComGetSystemMetrics(SM_CXSCREEN) / 2;
    cy = ComGetSystemMetrics(SM_CYSCREEN) / 2;
  }
  // For a form of 300 by 200 and an owner of 800 by 600 at (100, 100), the centre is (500, 400)
  // and the form goes to (350, 300).
  SetPos(cx - int(w) / 2, cy - int(h) / 2);
}

int64_t DialogForm::RunModal() {
  if (owner_ != nullptr && !dimmed_) {
    unsigned ow = 0, oh = 0;
    owner_->GetSize(ow, oh);
    dim_.SetPos(0, 0);
    dim_.SetSize(float(ow), float(oh));
    // Counted only when AddMark reports success, so that each DimBegin has one DimEnd.
    dimmed_ = owner_->AddMark(&dim_) != 0;
    if (dimmed_) DimBegin();
    owner_->Redraw();
  }
  running_ = true;
  // Starts as the close value, which is what the caller gets if ShowModal leaves it untouched.
  int64_t result = CloseResult();
  // Must come before ShowModal, which holds this call until the run is over. running_ is already
  // true, so a hook that closes the form takes the modal path.
  NotifyShown(this);
  ShowModal(result);
  running_ = false;
  if (dimmed_ && owner_ != nullptr) {
    owner_->DelMark(&dim_);
    dimmed_ = false;
    DimEnd();
    owner_->Redraw();
  }
  return result;
}

void DialogForm::EndModal(int64_t result) {
  SetModalResult(result);
  HideModal();
}

bool DialogForm::OnKey(unsigned vkey) {
  if (vkey != VK_ESCAPE) return false;
  OnCloseMark();
  return true;
}

void DialogForm::HookKeys(VCBaseCtrl* ctrl) {
  ctrl->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&DialogForm::OnCtrlKey));
}

void DialogForm::OnCtrlKey(void* sender, unsigned char& vkey, unsigned int&) {
  // Enter on a focused button is that button's click.
  if (vkey == VK_RETURN && dynamic_cast<VCButton*>(static_cast<VCBaseCtrl*>(sender)) != nullptr) return;
  // Zeroing the key marks it as used. Other keys, and those OnKey declines, go on to the control
  // unchanged.
  if ((vkey == VK_RETURN || vkey == VK_ESCAPE || vkey == VK_TAB) && OnKey(vkey)) vkey = 0;
}

void DialogForm::OnCloseMark() {
  // Outside a modal run the form is only hidden; it stays alive and can be shown again.
  if (running_) {
    EndModal(CloseResult());
  } else {
    Hide();
  }
}

void DialogForm::FreeLater() {
  // One message at most is posted, since a second one would mean a second delete.
  if (freeing_) return;
  freeing_ = true;
  Hide();
  PostUserMsg(kMsgFree, 0, 0);
}

void DialogForm::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  // Needs a form made with new, and nothing may touch the form after this.
  if (id == kMsgFree) delete this;
}

char DialogForm::OnCloseQuery() {
  // Both paths answer 0, leaving the closing to OnCloseMark; a form already waiting to be freed
  // doesn't run it again.
  if (freeing_) return 0;  // freed by its own message
  OnCloseMark();
  return 0;
}

}  // namespace funcpanels
