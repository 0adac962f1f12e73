#include "BaseDlg.h"

#include <algorithm>

#include "CtrlGeometry.h"
#include "Globals.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "platform/WinTypes.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

constexpr D3DCOLORVALUE kOwnerDim = {0, 0, 0, 0.15f};

// Paints the owner's pop-up layer colour over the whole owner while a modal
// dialog runs on it (the toolkit draws only a layer's controls).
class DimCtrl final : public VLCtrl {
 protected:
  void OnDraw(void* renderTarget, char) override {
    VLForm* form = GetOwnerForm();
    if (!form) return;
    D3DCOLORVALUE colour;
    form->GetPopupBgColor(colour);
    float w = 0, h = 0;
    GetSize(w, h);
    TPainter(renderTarget).FillRect({0, 0, w, h}, colour);
  }
};

// The owner dimmed for one modal run; its pop-up layer and colour put back
// afterwards, unless the owner went during the run.
class OwnerDim {
 public:
  explicit OwnerDim(VLForm* owner)
      : owner_(owner), layer_(owner->GetPopup()), layerSerial_(VL_CtrlSerial(layer_)) {
    wasShown_ = layer_->IsShow() != 0;
    owner_->GetPopupBgColor(colour_);
    unsigned w = 0, h = 0;
    owner_->GetSize(w, h);
    dim_ = new DimCtrl();
    dim_->SetPos(0, 0);
    dim_->SetSize(float(w), float(h));
    if (!owner_->AddPopup(dim_)) {
      delete dim_;
      dim_ = nullptr;
    }
    owner_->SetPopupBgColor(kOwnerDim);
    layer_->Show();
    owner_->Redraw();
  }
  ~OwnerDim() {
    if (VL_CtrlSerial(layer_) != layerSerial_) return;
    if (dim_ && owner_->DelPopup(dim_)) delete dim_;
    owner_->SetPopupBgColor(colour_);
    if (wasShown_)
      layer_->Show();
    else
      layer_->Hide();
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
  DimCtrl* dim_ = nullptr;
};

}  // namespace

// ---- BaseDlgCtrl ----

void BaseDlgCtrl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  whole_ = {0, 0, w, h};
  titleBar_ = {0, 0, w, 30};
  iconRect_ = {0, 0, 26, 30};
  textRect_ = {35, 0, w, 30};
  closeRect_ = {w - 26, 0, w - 12, 30};
}

void BaseDlgCtrl::SetTitle(const wchar_t* text) {
  title_ = text ? text : L"";
  if (title_.size() > 20) title_.resize(20);
}

void BaseDlgCtrl::OnDraw(void* renderTarget, char) {
  QuantGlobals& g = Globals();
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(whole_, QuantColour(kRoleDialogBack));
  DrawFrameInset(painter, w, h, QuantColour(kRoleAccent));
  painter.FillRect(titleBar_, QuantColour(kRoleAccent));
  const D3DCOLORVALUE light = QuantColour(kRoleLightFill);
  painter.untrimmed = false;
  if (icon) {
    const wchar_t glyph[2] = {icon, 0};
    painter.DrawText(glyph, iconRect_, light, g.icon15, 1, 2);
  }
  painter.DrawText(title_.c_str(), textRect_, light, g.text14, 0, 2);
  painter.DrawText(L"\xE64B", closeRect_, light, g.icon14, 1, 2);
}

void BaseDlgCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  if (!(keys & 1) || !PointInRect(titleBar_, x, y)) return;
  dragX_ = x;
  dragY_ = y;
  dragging_ = true;
  SetCapture();
}

void BaseDlgCtrl::OnMouseMove(unsigned short, int x, int y) {
  if (dragging_) {
    VLForm* form = GetOwnerForm();
    if (!form) return;
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    KillCapture();
    form->SetPos(fx + x - dragX_, fy + y - dragY_);
    SetCapture();
    return;
  }
  const bool hover = PointInRect(closeRect_, x, y);
  if (hover != closeHover_) {
    closeHover_ = hover;
    Redraw();
  }
}

void BaseDlgCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  if (!(keys & 2) && PointInRect(closeRect_, x, y)) {
    dragging_ = false;
    KillCapture();
    BaseDlg* dialog = dialog_;
    dialog->OnClose();
    dialog->EndDialog(1);
    return;
  }
  if (dragging_) {
    dragging_ = false;
    KillCapture();
  }
}

void BaseDlgCtrl::OnMouseLeave() {
  if (!closeHover_) return;
  closeHover_ = false;
  Redraw();
}

// ---- BaseDlg ----

BaseDlg::BaseDlg(VLForm* owner) : VLForm(owner), owner_(owner), titleBar_(new BaseDlgCtrl(this)) {
  if (!AddInline(titleBar_)) {
    delete titleBar_;
    titleBar_ = nullptr;
  }
}

BaseDlg::~BaseDlg() = default;

POINT BaseDlg::CentredPosition(int ox, int oy, int ow, int oh, int w, int h, int screenW, int screenH) {
  int x = std::max(0, ox + (ow - w) / 2);
  int y = std::max(0, oy + (oh - h) / 2);
  if (screenW > 0 && x + w > screenW) x = screenW - w;
  if (screenH > 0 && y + h > screenH) y = screenH - h;
  return POINT{x, y};
}

bool BaseDlg::DoModal(BaseDlg* dialog) {
  if (!dialog) return false;
  // Not shown: nothing was decided, so the caller must not act as on OK.
  if (!dialog->owner_ || !dialog->titleBar_) {
    dialog->Close();
    return false;
  }
  VLForm* const owner = dialog->owner_;
  int ox = 0, oy = 0;
  owner->GetPos(ox, oy);
  unsigned ow = 0, oh = 0;
  owner->GetSize(ow, oh);
  BaseDlgCtrl* bar = dialog->titleBar_;
  bar->SetPos(0, 0);
  bar->SetSize(float(dialog->width), float(dialog->height));
  bar->Layout();
  bar->Show();
  dialog->SetSize(unsigned(dialog->width), unsigned(dialog->height));
  const double dpi = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  const int screenW = int(ComGetSystemMetrics(SM_CXSCREEN) / dpi);
  const int screenH = int(ComGetSystemMetrics(SM_CYSCREEN) / dpi);
  const POINT at = CentredPosition(ox, oy, int(ow), int(oh), dialog->width, dialog->height, screenW, screenH);
  dialog->SetPos(int(at.x), int(at.y));
  bool accepted = false;
  dialog->accepted_ = &accepted;
  dialog->InitCtrls();
  int64_t result = 1;
  {
    OwnerDim dim(owner);
    // The dialog deletes itself when the run ends: only `result` after this.
    dialog->ShowModal(result);
  }
  return result == 0 && accepted;
}

}  // namespace quantdesk
