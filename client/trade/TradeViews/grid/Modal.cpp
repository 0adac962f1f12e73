#include "Modal.h"

#include <algorithm>

#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "Painter.h"

namespace tradeviews {

TModal::TModal() : TitleGlyph(GetIconFont().glyphs[1]) {}

TModal::~TModal() {
  if (content_ != nullptr) {
    content_->SetOnMouseMove(nullptr, nullptr);
    content_->SetOnDrawAfter(nullptr, nullptr);
    content_->SetOnMouseLeave(nullptr, nullptr);
    content_->SetOnMouseUp(nullptr, nullptr);
    content_->SetOnDragBegin(nullptr, nullptr);
    content_->SetOnDragOver(nullptr, nullptr);
  }
  if (form_ != nullptr) form_->Close();  // the form deletes itself and its content
}

D3DCOLORVALUE TModal::Colour(int id) const {
  const Rgba c = GetThemeColor(id, LightColours);
  return {c.r, c.g, c.b, c.a};
}

bool TModal::Create(VLForm* owner, const wchar_t* title, int width, int height) {
  owner_ = owner;
  form_ = new VLForm(owner);
  RECT area{};
  GetCursorMonitorRect(&area);
  form_->SetPos(area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2);
  form_->SetSize(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
  content_ = new VCBaseCtrl();
  content_->SetPos(0, 0);
  content_->SetSize(float(width), float(height));
  content_->SetBackColor(Colour(3));
  form_->AddInline(content_);
  closeRect_ = {width - 27, 7, width - 12, 22};
  auto* self = static_cast<VCCallback*>(this);
  content_->SetOnMouseMove(self, static_cast<VCOnMouse>(&TModal::OnContentMouseMove));
  content_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TModal::OnContentDrawAfter));
  content_->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TModal::OnContentMouseLeave));
  content_->SetOnMouseUp(self, static_cast<VCOnMouse>(&TModal::OnContentMouseUp));
  content_->SetOnDragBegin(self, static_cast<VCOnDragBegin>(&TModal::OnContentDragBegin));
  content_->SetOnDragOver(self, static_cast<VCOnPoint>(&TModal::OnContentDragOver));
  OnCreateContent(content_);
  OnLayout(content_, width, height);
  Title = title != nullptr ? title : L"";
  return true;
}

void TModal::Show(bool show) {
  if (form_ == nullptr) return;
  if (!show) form_->Hide();
  else if (!form_->IsShow()) form_->ShowTop(1, nullptr);
}

POINT PlaceOverForm(int x, int y, int w, int h, int pw, int ph, const RECT& m) {
  POINT p{pw < w ? x + (w - pw) / 2 : x, ph < h ? y + (h - ph) / 2 : y};
  if (m.bottom < p.y + ph || p.y - ph < m.top) p.y = m.top + (m.bottom - m.top - ph) / 2;
  if (m.right < p.x + pw || p.x - pw < m.left) p.x = m.left + (m.right - m.left - pw) / 2;
  return p;
}

bool TModal::ShowModal(VLForm* form) {
  if (form_ == nullptr) return false;
  if (form != nullptr) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0, pw = 0, ph = 0;
    form->GetPos(x, y);
    form->GetSize(w, h);
    form_->GetSize(pw, ph);
    RECT monitor{};
    GetCursorMonitorRect(&monitor);
    const POINT at = PlaceOverForm(x, y, int(w), int(h), int(pw), int(ph), monitor);
    form_->SetPos(at.x, at.y);
  }
  std::int64_t result = 0;
  form_->ShowModal(result);
  return result != 0;
}

void TModal::Close() {
  if (form_ == nullptr) return;
  if (!form_->IsModal()) return form_->Hide();
  content_->SetOnDrawAfter(nullptr, nullptr);
  form_->Close();  // deletes the form and the content with it
  form_ = nullptr;
  content_ = nullptr;
}

void TModal::OnPaint(void* renderTarget) {
  if (form_ == nullptr || !form_->IsShow() || renderTarget == nullptr) return;
  float w = 0, h = 0;
  content_->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const TIconFont& icons = GetIconFont();
  const D3DCOLORVALUE bar = Colour(9), text = Colour(3);
  const float title = float(TitleHeight);
  painter.DrawRect({0, 0, w, h}, bar, false);
  painter.FillRect({0, 0, w, title}, bar);
  painter.DrawText(Title.c_str(), {37, 0, w, title}, text, icons.formats[3], 0, 2);
  if (icons.fontFile) {
    painter.DrawGlyph(TitleGlyph, {15, 5, 30, 22}, text, icons.formats[4]);
    D2D_RECT_F close{float(closeRect_.left), float(closeRect_.top), float(closeRect_.right), float(closeRect_.bottom)};
    if (closeHovered_) close = {close.left - 1, close.top - 1, close.right + 1, close.bottom + 1};
    painter.DrawGlyph(icons.glyphs[6], close, closeHovered_ ? Colour(7) : text, icons.formats[3]);
  }
  OnPaintContent(painter, w, h);
}

bool TModal::InClose(int x, int y) const {
  return x >= closeRect_.left && x <= closeRect_.right && y >= closeRect_.top && y <= closeRect_.bottom;
}

void TModal::OnContentMouseMove(void*, unsigned short, int x, int y) {
  const bool hovered = InClose(x, y);
  if (hovered == closeHovered_) return;
  closeHovered_ = hovered;
  if (content_ != nullptr) content_->RedrawLater();
}

void TModal::OnContentMouseLeave(void*) {
  if (!closeHovered_) return;
  closeHovered_ = false;
  if (content_ != nullptr) content_->RedrawLater();
}

void TModal::OnContentMouseUp(void*, unsigned short, int x, int y) {
  if (InClose(x, y)) Close();
}

void TModal::OnContentDrawAfter(void*, void* renderTarget) { OnPaint(renderTarget); }

void TModal::OnContentDragBegin(void*, int dx, int dy, int x, int y, char& dragging) {
  if (form_ == nullptr || form_->IsMax()) return;
  dragging = 1;
  dragX_ = x - dx;
  dragY_ = y - dy;
}

void TModal::OnContentDragOver(void*, int x, int y) {
  if (form_ == nullptr) return;
  int left = 0, top = 0;
  form_->GetPos(left, top);
  form_->SetPos(left + x - dragX_, top + y - dragY_);
}

// ---- TGridCursor ----------------------------------------------------------------------

void TGridCursor::SetDragImage(float width, float height, const wchar_t* text) {
  width_ = width;
  height_ = height;
  text_ = text != nullptr ? text : L"";
}

void TGridCursor::MoveTo(int x, int y, int width, int height) {
  VLForm* form = Form();
  if (form == nullptr) return;
  form->SetPos(x, y);
  form->SetSize(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
  Content()->SetSize(float(width), float(height));
  if (!form->IsShow()) form->ShowTop(0, nullptr);
}

void TGridCursor::OnPaint(void* renderTarget) {
  if (Form() == nullptr || !Form()->IsShow() || renderTarget == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, Colour(3));
  painter.DrawText(text_.c_str(), {0.5f, 0.5f, w - 0.5f, h - 0.5f}, Colour(7), GetIconFont().formats[1], 2, 2);
}

}  // namespace tradeviews
