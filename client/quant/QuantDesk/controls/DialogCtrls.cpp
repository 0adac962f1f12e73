#include "DialogCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "CtrlGeometry.h"
#include "Globals.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "platform/gfx/Gfx.h"

namespace quantdesk {

namespace {

namespace gfx = platform::gfx;
using korvane::kit::TPainter;

struct FocusFrameHandler : VCCallback {
  void Draw(void* sender, void* renderTarget) {
    auto* ctrl = static_cast<VCBaseCtrl*>(sender);
    if (!ctrl || !ctrl->IsFocus()) return;
    float w = 0, h = 0;
    ctrl->GetSize(w, h);
    TPainter painter(renderTarget);
    DrawFrameInset(painter, w, h, QuantColour(kRoleFocusFrame));
  }
};

FocusFrameHandler g_focusFrame;

}  // namespace

void InstallFocusFrame(VCBaseCtrl* button) {
  if (button) button->SetOnDrawAfter(&g_focusFrame, static_cast<VCOnDraw>(&FocusFrameHandler::Draw));
}

// ---- ComboBoxCtrl ----

ComboBoxCtrl::ComboBoxCtrl(int controlId, ComboBoxSpi* owner) : id_(controlId), owner_(owner) {}

ComboBoxCtrl::~ComboBoxCtrl() {
  if (menu_) {
    if (menu_->List()) menu_->List()->spi = nullptr;
    menu_->Close();
  }
}

void ComboBoxCtrl::SetItem(int index, const wchar_t* text, void* data) {
  Item item{text ? text : L"", data};
  if (index >= 0 && std::size_t(index) < items_.size())
    items_[std::size_t(index)] = std::move(item);
  else
    items_.push_back(std::move(item));
}

void ComboBoxCtrl::SetSize(float w, float h) {
  VCBaseCtrl::SetSize(w, h);
  arrow_ = {w - 24, 1, w - 1, h - 1};
}

void ComboBoxCtrl::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, enabled_ ? backColour : QuantColour(kRoleDisabledFill));
  if (enabled_) DrawFrameInset(painter, w, h, hover_ ? QuantColour(kRoleHoverFrame) : frameColour);
  if (selected >= 0 && std::size_t(selected) < items_.size()) {
    painter.untrimmed = false;
    painter.DrawText(items_[std::size_t(selected)].text.c_str(), {5, 0, arrow_.left, h}, QuantColour(kRoleText),
                     Globals().text13, 0, 2);
  }
  painter.FillRect(arrow_, frameColour);
  const float cx = (arrow_.left + arrow_.right) / 2, cy = (arrow_.top + arrow_.bottom) / 2;
  if (painter.CreatePath() && painter.MakeTriangle({cx - 2.5f, cy - 1.5f, cx + 2.5f, cy + 1.5f}, 2))
    painter.FillPath(enabled_ ? QuantColour(kRoleArrow) : QuantColour(kRoleDisabledFill));
}

void ComboBoxCtrl::MsgMouseMove(unsigned short, int, int) {
  if (!enabled_ || hover_) return;
  hover_ = true;
  Redraw();
}

void ComboBoxCtrl::MsgMouseLeave() {
  if (!enabled_ || !hover_ || menu_) return;
  hover_ = false;
  Redraw();
}

void ComboBoxCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  if (!enabled_) return;
  SetFocus();
  if (!(keys & 1) || !PointInRect(arrow_, x, y)) return;
  if (!ownList) {
    if (owner_) owner_->OnDropDown(id_);
    return;
  }
  VLForm* form = GetOwnerForm();
  if (!form) return;
  if (menu_) {
    // A second press on the arrow shuts the open list (it may have lost the
    // pointer to another window).
    if (menu_->List()) menu_->List()->spi = nullptr;
    menu_->Close();
    OnMenuClose();
    return;
  }
  float w = 0, h = 0, fx = 0, fy = 0;
  GetSize(w, h);
  GetFormPos(fx, fy);
  int sx = 0, sy = 0;
  form->GetPos(sx, sy);
  menu_ = new QMenuForm(form, this);
  if (menu_->List()) menu_->List()->itemWidth = w - 2;
  for (std::size_t i = 0; i < items_.size(); ++i) menu_->AddItem(int(i), items_[i].text.c_str(), items_[i].data);
  menu_->Popup(sx + int(fx), sy + int(fy + h));
}

void ComboBoxCtrl::OnMenuItem(QMenuItem* item) {
  if (!item) return;
  selected = item->id;
  if (owner_) owner_->OnSelect(id_, selected, item->data);
  Redraw();
}

void ComboBoxCtrl::OnMenuClose() {
  menu_ = nullptr;
  if (hover_) {
    hover_ = false;
    Redraw();
  }
}

// ---- QCheckBoxCtrl and QRadioBox ----

QCheckBoxCtrl::QCheckBoxCtrl() {
  SetBackColor(QuantColour(kRoleDialogBack), VC_STATUS_ALL);
  SetTextColor(QuantColour(kRoleLabelText), VC_STATUS_ALL);
  SetFont(L"SimSun", 13.0f, DWRITE_FONT_WEIGHT_NORMAL);
}

D2D_RECT_F QCheckBoxCtrl::BoxRect() const {
  float w = 0, h = 0;
  GetSize(w, h);
  const float b = float(boxSize);
  const float top = h > b ? float(int(h - b) / 2) : 0;
  return {2, top, b + 2, float(int(h + b) / 2)};
}

void QCheckBoxCtrl::MsgDraw(void* renderTarget) {
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  D3DCOLORVALUE back;
  GetBgColor(back);
  painter.FillRect({0, 0, w, h}, back);
  const D2D_RECT_F box = BoxRect();
  DrawBox(renderTarget, box, GetChecked() != 0);
  wchar_t text[101] = {};
  GetText(text, 101);
  D3DCOLORVALUE colour;
  GetTextColor(colour, VC_STATUS_NORMAL);
  gfx::TextFormat* format = GetTxtFormat() ? GetTxtFormat() : Globals().text13;
  painter.untrimmed = false;
  painter.DrawText(text, {float(boxSize + 12), box.top, w, box.bottom}, colour, format, 0, 2);
}

void QCheckBoxCtrl::DrawBox(void* renderTarget, const D2D_RECT_F& box, bool checked) {
  TPainter painter(renderTarget);
  const bool enabled = GetEnabled() != 0;
  if (enabled) {
    gfx::SolidBrush frame(QuantColour(GetStatus() == VC_STATUS_HOVER ? kRoleHoverFrame : kRoleFrame));
    painter.Target()->DrawRectangle({box.left + 0.5f, box.top + 0.5f, box.right - 0.5f, box.bottom - 0.5f}, frame,
                                    1.0f);
  } else {
    painter.FillRect(box, QuantColour(kRoleDisabledFill));
  }
  if (!checked) return;
  painter.FillRect(box, QuantColour(enabled ? kRoleAccent : kRoleDisabledFill));
  if (box.right - box.left < 5) return;
  D2D_POINT_2F points[3];
  korvane::kit::CheckMarkPoints({box.left + 2.5f, box.top + 2.5f, box.right - 2.5f, box.bottom - 4}, 0.4f, points);
  painter.DrawLine(points[0].x, points[0].y, points[1].x, points[1].y, QuantColour(kRoleDialogBack), 1.5f);
  painter.DrawLine(points[1].x, points[1].y, points[2].x, points[2].y, QuantColour(kRoleDialogBack), 1.5f);
}

void QRadioBox::MsgClick(unsigned short keys, int x, int y) {
  if (GetChecked()) return;
  VCCheckBox::MsgClick(keys, x, y);
  if (onGroup) onGroup(groupContext, this);
}

void QRadioBox::MsgDBClick(unsigned short keys, int x, int y) {
  if (!GetEnabled()) VCCheckBox::MsgClick(keys, x, y);
}

void QRadioBox::DrawBox(void* renderTarget, const D2D_RECT_F& box, bool checked) {
  if (squareStyle) {
    QCheckBoxCtrl::DrawBox(renderTarget, box, checked);
    return;
  }
  TPainter painter(renderTarget);
  const D3DCOLORVALUE colour = QuantColour(GetEnabled() ? kRoleFrame : kRoleDisabledFill);
  const D2D_POINT_2F centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const float radius = std::max(0.0f, std::min(box.right - box.left, box.bottom - box.top) / 2 - 2.5f);
  gfx::SolidBrush brush(colour);
  painter.Target()->DrawEllipse(gfx::Ellipse(centre, radius, radius), brush, 1.0f);
  if (checked && radius > 2) painter.Target()->FillEllipse(gfx::Ellipse(centre, radius - 2, radius - 2), brush);
}

// ---- QEditCtrl ----

QEditCtrl::QEditCtrl() {
  SetBackColor(QuantColour(kRoleLightFill), VC_STATUS_NORMAL);
  SetFrameColor(QuantColour(kRoleHoverFrame), VC_STATUS_HOVER);
  SetFrameColor(QuantColour(kRoleFrame), VC_STATUS_NORMAL);
  SetTextColor(QuantColour(kRoleText), VC_STATUS_NORMAL);
}

void QEditCtrl::SetPlaceholder(const wchar_t* text) {
  placeholder_ = text ? text : L"";
  if (placeholder_.size() > 30) placeholder_.resize(30);
}

void QEditCtrl::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  if (IsFocus() || placeholder_.empty() || GetText(nullptr, 0) != 0) return;
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.untrimmed = false;
  painter.DrawText(placeholder_.c_str(), {GetFrameWeight() + 2, 0, w, h}, QuantColour(kRolePlaceholder),
                   Globals().text13, 0, 2);
}

void SetQEditColours(VCEdit* edit, bool primary) {
  if (!edit) return;
  edit->SetBackColor(QuantColour(primary ? kRoleLightFill : kRoleAltEditBack), VC_STATUS_NORMAL);
  edit->SetFrameColor(QuantColour(primary ? kRoleListFrame : kRoleHoverFrame), VC_STATUS_HOVER);
  edit->SetFrameColor(QuantColour(kRoleFrame), VC_STATUS_NORMAL);
  edit->SetTextColor(QuantColour(primary ? kRoleText : kRoleAltText), VC_STATUS_NORMAL);
}

// ---- NumEdit ----

NumEdit::NumEdit(int id) : controlId(id) {
  SetBackColor(QuantColour(kRoleDialogBack), VC_STATUS_NORMAL);
  SetFrameColor(QuantColour(kRoleAccent), VC_STATUS_HOVER);
  SetFrameColor(QuantColour(kRoleEditFrame), VC_STATUS_NORMAL);
  SetTextColor(QuantColour(kRoleLabelText), VC_STATUS_NORMAL);
}

void NumEdit::MsgKeyChar(wchar_t& ch) {
  const bool digit = ch >= L'0' && ch <= L'9';
  // Control characters (Backspace) keep working; other printable ones stop.
  if (digit || ch < 0x20) VCEdit::MsgKeyChar(ch);
  if (digit && rangeCheck) {
    wchar_t text[21] = {};
    GetText(text, 21);
    const double value = std::wcstod(text, nullptr);
    const double bound = value > maximum ? maximum : value < minimum ? minimum : value;
    if (bound != value) {
      wchar_t out[64];
      std::swprintf(out, 64, L"%.f", bound);
      SetText(out);
    }
  }
  if (onChange) onChange(changeContext, controlId);
}

// ---- SpinEdit ----

void ApplyQSpinEditColours(VCSpinEdit* spin) {
  if (!spin) return;
  spin->SetBackColor(QuantColour(kRoleAltEditBack), VC_STATUS_NORMAL);
  spin->SetTextColor(QuantColour(kRoleText), VC_STATUS_NORMAL);
  spin->SetBtnBackColor(QuantColour(kRoleFrame), VC_STATUS_NORMAL);
  spin->SetBtnForeColor(QuantColour(kRoleArrow), VC_STATUS_NORMAL);
  spin->SetFrameColor(QuantColour(kRoleHoverFrame), VC_STATUS_HOVER);
  spin->SetFrameColor(QuantColour(kRoleFrame), VC_STATUS_NORMAL);
  const D3DCOLORVALUE disabled = QuantColour(kRoleDisabledFill);
  spin->SetBackColor(disabled, VC_STATUS_DISABLE);
  spin->SetFrameColor(disabled, VC_STATUS_DISABLE);
  spin->SetBtnBackColor(disabled, VC_STATUS_DISABLE);
  spin->SetBtnForeColor(disabled, VC_STATUS_DISABLE);
}

// ---- StaticCtrl ----

void StaticCtrl::SetText(const wchar_t* text) {
  text_ = text ? text : L"";
  if (text_.size() > 127) text_.resize(127);
}

void StaticCtrl::OnDraw(void* renderTarget, char) {
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, backColour);
  gfx::TextFormat* f = format ? format : Globals().text13;
  if (!f || text_.empty()) return;
  gfx::TextLayout layout(text_, *f, w, h);
  layout.SetTextAlignment(align & kCentre ? gfx::TextAlignment::Center
                          : align & kRight ? gfx::TextAlignment::Trailing
                                           : gfx::TextAlignment::Leading);
  layout.SetParagraphAlignment(align & kMiddle ? gfx::ParagraphAlignment::Center
                               : align & kBottom ? gfx::ParagraphAlignment::Far
                                                 : gfx::ParagraphAlignment::Near);
  layout.SetWordWrapping(gfx::WordWrapping::Wrap);
  layout.SetUnderline(true, {0, std::uint32_t(text_.size())});
  painter.Target()->DrawTextLayout({0, 0}, layout, gfx::SolidBrush(textColour));
}

}  // namespace quantdesk
