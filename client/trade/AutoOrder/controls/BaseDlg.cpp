#include "BaseDlg.h"

#include "D2dPainter.h"
#include "IconFont.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {

BasePopDlg* g_spreadOptionsPopup = nullptr;

constexpr D3DCOLORVALUE kModalDim = {0, 0, 0, 0.15f};
constexpr std::uint8_t kAlignRightMiddle = 0x0A;
constexpr std::uint8_t kAlignLeftMiddle = 0x08;

// Paints the owner's pop-up layer colour over the whole owner while a modal
// dialog runs on it: the toolkit keeps the layer's colour but draws only its
// controls.
class ModalDimCtrl : public VLCtrl {
 protected:
  void OnDraw(void* renderTarget, char) override {
    VLForm* form = GetOwnerForm();
    if (!form) return;
    D3DCOLORVALUE colour;
    form->GetPopupBgColor(colour);
    float w = 0, h = 0;
    GetSize(w, h);
    D2dPainter(renderTarget).FillRect({0, 0, w, h}, colour);
  }
};

// The owner's pop-up layer as it was before a modal run: shown dimmed for
// the run, visibility and colour put back after it. A run nested in another
// on the same owner finds the outer run's dimming and leaves it in place.
class OwnerDim {
 public:
  explicit OwnerDim(VLForm* owner) : owner_(owner), layer_(owner->GetPopup()), layerSerial_(VL_CtrlSerial(layer_)) {
    VLCtrl* layer = layer_;
    wasShown_ = layer->IsShow() != 0;
    owner_->GetPopupBgColor(colour_);
    VLCtrl* children[16];
    const int count = layer->GetChildCtrls(children, 16);
    bool dimmed = false;
    for (int i = 0; i < count; ++i) dimmed = dimmed || dynamic_cast<ModalDimCtrl*>(children[i]) != nullptr;
    if (!dimmed) {
      auto* dim = new ModalDimCtrl();
      unsigned w = 0, h = 0;
      owner_->GetSize(w, h);
      dim->SetPos(0, 0);
      dim->SetSize(float(w), float(h));
      if (owner_->AddPopup(dim)) {
        added_ = dim;
      } else {
        delete dim;
      }
    }
    owner_->SetPopupBgColor(kModalDim);
    layer->Show();
    owner_->Redraw();
  }
  ~OwnerDim() {
    // An owner deleted during the run took its layer (and the dim) with it.
    if (VL_CtrlSerial(layer_) != layerSerial_) return;
    VLCtrl* layer = layer_;
    if (added_ && owner_->DelPopup(added_)) delete added_;
    owner_->SetPopupBgColor(colour_);
    if (wasShown_) {
      layer->Show();
    } else {
      layer->Hide();
    }
    owner_->Redraw();
  }
  OwnerDim(const OwnerDim&) = delete;
  OwnerDim& operator=(const OwnerDim&) = delete;

 private:
  VLForm* owner_;
  VLCtrl* layer_;
  std::uint64_t layerSerial_;
  bool wasShown_ = false;
  D3DCOLORVALUE colour_{};
  ModalDimCtrl* added_ = nullptr;
};

bool CentreOn(VLForm* form, VLForm* owner, int width, int height) {
  int ox = 0, oy = 0;
  owner->GetPos(ox, oy);
  unsigned ow = 0, oh = 0;
  owner->GetSize(ow, oh);
  form->SetPos((int(ow) - width) / 2 + ox, (int(oh) - height) / 2 + oy);
  form->SetSize(unsigned(width), unsigned(height));
  return true;
}

}  // namespace

// ---- Title controls ---------------------------------------------------------------

void TitleCtrlBase::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  const float H = float(TitleHeight());
  whole_ = {0, 0, w, h};
  titleBar_ = {0, 0, w, H};
  iconCell_ = {0, 0, kIconCellWidth, H};
  textCell_ = {kTextLeft, 0, w, H};
  closeCell_ = HasClose() ? D2D_RECT_F{w - kCloseFromRight, 0, w - kCloseToRight, H} : D2D_RECT_F{};
}

D3DCOLORVALUE TitleCtrlBase::TitleFill() const { return ThemeColors::Color(2); }
D3DCOLORVALUE TitleCtrlBase::IconColour() const { return ThemeColors::Color(1); }

void TitleCtrlBase::OnDraw(void* renderTarget, char) {
  if (!renderTarget) return;
  D2dPainter painter(renderTarget);
  painter.FillRect(whole_, ThemeColors::Color(2));
  D2D_RECT_F body = whole_;
  if (InflateRectF(&body, -2 * kFrameWidth, -2 * kFrameWidth)) {
    D3DCOLORVALUE back;
    GetBgColor(back);
    painter.FillRect(body, back);
  }
  painter.FillRect(titleBar_, TitleFill());
  if (icon_ != 0 && IconShown())
    painter.DrawText(&icon_, 1, ThemeTextFormats::Get(12), iconCell_, kAlignRightMiddle, IconColour(), false);
  painter.DrawText(title_.c_str(), title_.size(), TitleFont(), textCell_, kAlignLeftMiddle, ThemeColors::Color(1),
                   false);
  if (HasClose()) {
    const wchar_t close = kGlyphClose;
    D3DCOLORVALUE ink = ThemeColors::Color(1);
    ink.a = closeHot_ ? 1.0f : 0.5f;
    painter.DrawText(&close, 1, ThemeTextFormats::Get(11), closeCell_, kAlignRightMiddle, ink, false);
  }
}

void TitleCtrlBase::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  if (keys != 1) return;  // the left button alone
  if (SpecialPress(x, y)) return;
  if (!Draggable() || !PtInRectF(titleBar_, x, y) || PtInRectF(closeCell_, x, y)) return;
  dragging_ = true;
  dragX_ = x;
  dragY_ = y;
  SetCapture();
}

void TitleCtrlBase::OnMouseMove(unsigned short, int x, int y) {
  if (dragging_) {
    VLForm* form = GetOwnerForm();
    if (!form) return;
    int px = 0, py = 0;
    form->GetPos(px, py);
    KillCapture();
    form->SetPos(px + x - dragX_, py + y - dragY_);
    SetCapture();
    return;
  }
  const bool hot = PtInRectF(closeCell_, x, y);
  if (hot == closeHot_) return;
  closeHot_ = hot;
  Redraw();
}

void TitleCtrlBase::OnMouseUp(unsigned short keys, int x, int y) {
  // The right button's release: keys 2, or 3 while the left one is still
  // held (the toolkit ORs the released button into the held ones).
  if (keys == 2 || (keys == 3 && ComGetAsyncKeyState(VK_LBUTTON))) return;
  if (HasClose() && PtInRectF(closeCell_, x, y)) {
    CloseFromGlyph();
    EndDrag();
    return;
  }
  if (dragging_) EndDrag();
}

void TitleCtrlBase::OnMouseLeave() {
  if (!closeHot_) return;
  closeHot_ = false;
  Redraw();
}

void TitleCtrlBase::EndDrag() {
  dragging_ = false;
  KillCapture();
}

platform::gfx::TextFormat* BaseDlgCtrl::TitleFont() const { return ThemeTextFormats::Get(6); }

void BaseDlgCtrl::CloseFromGlyph() {
  VLForm* form = GetOwnerForm();
  if (!form) return;
  form->SetModalResult(-1);
  form->Close();  // hides now; the form is deleted when the request comes round
}

platform::gfx::TextFormat* BasePopDlgCtrl::TitleFont() const {
  return titleFont_ ? titleFont_ : ThemeTextFormats::Get(6);
}

D3DCOLORVALUE BasePopDlgCtrl::TitleFill() const {
  return whiteTitle_ ? MakeColorF(0xFFFFFF) : TitleCtrlBase::TitleFill();
}

D3DCOLORVALUE BasePopDlgCtrl::IconColour() const {
  return iconState_ == 1 ? ThemeColors::Color(0) : ThemeColors::Color(1);
}

BasePopDlg* BasePopDlgCtrl::Dialog() const { return dynamic_cast<BasePopDlg*>(GetOwnerForm()); }

void BasePopDlgCtrl::CloseFromGlyph() {
  if (BasePopDlg* dialog = Dialog()) dialog->HideDlg();
}

bool BasePopDlgCtrl::SpecialPress(int x, int y) {
  BasePopDlg* dialog = Dialog();
  if (dialog == nullptr || dialog != g_spreadOptionsPopup) return false;
  if (PtInRectF(whole_, x, y)) {
    // Kept, so that the next press reaches this control wherever it falls.
    SetCapture();
    return true;
  }
  KillCapture();
  dialog->HideDlg();
  dialog->SaveConfig();
  return true;
}

bool BasePopDlgCtrl::Draggable() const {
  BasePopDlg* dialog = Dialog();
  return dialog == nullptr || dialog != g_spreadOptionsPopup;
}

// ---- BaseDlg ------------------------------------------------------------------------

BaseDlg::BaseDlg(VLForm* owner, bool modal) : VLForm(owner), titleCtrl_(new BaseDlgCtrl()), owner_(owner), modal_(modal) {
  if (!AddInline(titleCtrl_)) {
    delete titleCtrl_;
    titleCtrl_ = nullptr;
  }
}

BaseDlg::~BaseDlg() = default;

void BaseDlg::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  VLForm::SetSize(unsigned(width), unsigned(height));
}

// The title band draws the text; the window's own caption carries it too,
// so the desktop names the dialog as its band does.
void BaseDlg::SetTitle(const wchar_t* text) {
  if (text != nullptr) SetCaption(text);
  if (titleCtrl_) titleCtrl_->SetTitle(text);
}

void BaseDlg::SetTitleIcon(wchar_t glyph) {
  if (titleCtrl_) titleCtrl_->SetIconGlyph(glyph);
}

int BaseDlg::ShowDlg() {
  // Copies: a modal run that ends through the close glyph deletes this form
  // before ShowModal returns.
  VLForm* const owner = owner_;
  const bool modal = modal_;
  if (owner == nullptr || titleCtrl_ == nullptr) return 0;
  CentreOn(this, owner, width_, height_);
  titleCtrl_->SetPos(0, 0);
  titleCtrl_->SetSize(float(width_), float(height_));
  titleCtrl_->Layout();
  if (!modal) {
    Show();
    return 0;
  }
  int64_t result = 0;
  {
    OwnerDim dim(owner);
    ShowModal(result);
    // From here on only the copies: the form may be gone.
  }
  return int32_t(result);
}

// ---- BasePopDlg -----------------------------------------------------------------------

BasePopDlg::BasePopDlg(VLForm* owner) : VLForm(owner), titleCtrl_(new BasePopDlgCtrl()), owner_(owner) {
  if (!AddInline(titleCtrl_)) {
    delete titleCtrl_;
    titleCtrl_ = nullptr;
  }
}

BasePopDlg::~BasePopDlg() {
  if (g_spreadOptionsPopup == this) g_spreadOptionsPopup = nullptr;
}

void BasePopDlg::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  VLForm::SetSize(unsigned(width), unsigned(height));
}

void BasePopDlg::OnSize(unsigned int width, unsigned int height) {
  if (!titleCtrl_) return;
  titleCtrl_->SetSize(float(width), float(height));
  titleCtrl_->Layout();
}

void BasePopDlg::SetTitle(const wchar_t* text) {
  if (!titleCtrl_) return;
  titleCtrl_->SetTitle(text);
  titleCtrl_->RedrawLater();
}

void BasePopDlg::SetTitleIcon(wchar_t glyph, std::uint8_t state) {
  if (!titleCtrl_) return;
  titleCtrl_->SetIconGlyph(glyph);
  titleCtrl_->SetIconState(state);
}

void BasePopDlg::ShowTitleButton(bool shown) {
  if (titleCtrl_) titleCtrl_->SetIconShown(shown);
}

void BasePopDlg::SetCloseHidden(bool hidden) {
  if (!titleCtrl_) return;
  titleCtrl_->SetCloseHidden(hidden);
  titleCtrl_->Layout();
}

void BasePopDlg::SetWhiteTitle(bool white) {
  if (titleCtrl_) titleCtrl_->SetWhiteTitle(white);
}

int BasePopDlg::GetTitleHeight() const { return titleCtrl_ ? titleCtrl_->GetTitleHeight() : 30; }

bool BasePopDlg::ShowDlg() {
  if (owner_ == nullptr || titleCtrl_ == nullptr) return false;
  CentreOn(this, owner_, width_, height_);
  titleCtrl_->SetPos(0, 0);
  titleCtrl_->SetSize(float(width_), float(height_));
  titleCtrl_->Layout();
  Show();
  RedrawLater();
  return true;
}

bool BasePopDlg::ToggleShow() {
  if (owner_ == nullptr || titleCtrl_ == nullptr) return true;
  if (IsShow()) {
    HideDlg();
  } else {
    Show();
  }
  return true;
}

void BasePopDlg::HideDlg() { Hide(); }

void SetSpreadOptionsPopup(BasePopDlg* popup) { g_spreadOptionsPopup = popup; }
BasePopDlg* GetSpreadOptionsPopup() { return g_spreadOptionsPopup; }

}  // namespace autoorder
