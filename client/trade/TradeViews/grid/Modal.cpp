/*
 * Themes, places and paints the trade views' small popups on top of the kit's pop-up. ShowModal
 * positions the form before handing over to the kit's modal run; painting then draws frame, title
 * bar and glyphs and leaves the rest to DrawContent. Close hides a modeless form so that it can be
 * shown again, while the destructor ends it. The drag image replaces the painting and is moved
 * about instead of being run modally.
 */
#include "Modal.h"

#include <algorithm>

#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "Painter.h"

namespace tradeviews {

TModal::TModal() {
  IconGlyph = GetIconFont().glyphs[1];
  CloseInsets = {27, 7, 12, 22};
  ExcludeTaskbar = true;
  ShowOnTop = true;
}

// Names the kit's Close, because the override below would only hide a modeless form and leave it
// alive after this object.
TModal::~TModal() {
  // The kit's Close: the form deletes itself and its content.
  if (Popup() != nullptr) korvane::kit::TModal::Close();
}

D3DCOLORVALUE TModal::Colour(int id) const {
  const Rgba c = GetThemeColor(id, LightColours);
  return {c.r, c.g, c.b, c.a};
}

void TModal::CreateContent(VCBaseCtrl* content) { content->SetBackColor(Colour(3)); }

RECT TModal::CloseRect() const {
  const D2D_RECT_F& r = korvane::kit::TModal::CloseRect();
  return {std::int32_t(r.left), std::int32_t(r.top), std::int32_t(r.right), std::int32_t(r.bottom)};
}

// A 300 x 200 popup over an 800 x 600 form at (1700, 100) first gets (1950, 300). On a monitor of
// 0..1920 by 0..1080 its right edge, 2250, lies outside, so x becomes 810 while y stays 300.
POINT PlaceOverForm(int x, int y, int w, int h, int pw, int ph, const RECT& m) {
  POINT p{pw < w ? x + (w - pw) / 2 : x, ph < h ? y + (h - ph) / 2 : y};
  if (m.bottom < p.y + ph || p.y - ph < m.top) p.y = m.top + (m.bottom - m.top - ph) / 2;
  if (m.right < p.x + pw || p.x - pw < m.left) p.x = m.left + (m.right - m.left - pw) / 2;
  return p;
}

bool TModal::ShowModal(VLForm* form) {
  VLForm* popup = Popup();
  if (popup == nullptr) return false;
  if (form != nullptr) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0, pw = 0, ph = 0;
    form->GetPos(x, y);
    form->GetSize(w, h);
    popup->GetSize(pw, ph);
    RECT monitor{};
    GetCursorMonitorRect(&monitor);
    const POINT at = PlaceOverForm(x, y, int(w), int(h), int(pw), int(ph), monitor);
    popup->SetPos(at.x, at.y);
  }
  return korvane::kit::TModal::ShowModal();
}

void TModal::Close() {
  VLForm* popup = Popup();
  if (popup != nullptr && !popup->IsModal()) return popup->Hide();
  korvane::kit::TModal::Close();
}

void TModal::OnPaint(void*, void* renderTarget) {
  VLForm* popup = Popup();
  if (popup == nullptr || !popup->IsShow() || renderTarget == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const TIconFont& icons = GetIconFont();
  const D3DCOLORVALUE bar = Colour(9), text = Colour(3);
  const float title = float(TitleHeight);
  painter.DrawRect({0, 0, w, h}, bar, false);
  painter.FillRect({0, 0, w, title}, bar);
  painter.DrawText(Title.c_str(), {37, 0, w, title}, text, icons.formats[3], 0, 2);
  if (icons.fontFile) {
    painter.DrawGlyph(IconGlyph, {15, 5, 30, 22}, text, icons.formats[4]);
    // A copy is enlarged, so the kit's own rectangle does not grow with every hovered paint.
    D2D_RECT_F close = korvane::kit::TModal::CloseRect();
    if (CloseHover()) close = {close.left - 1, close.top - 1, close.right + 1, close.bottom + 1};
    painter.DrawGlyph(icons.glyphs[6], close, CloseHover() ? Colour(7) : text, icons.formats[3]);
  }
  DrawContent(painter, w, h);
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
  // A negative size is raised to 0 first, since -1 converted to unsigned would ask for a huge
  // window.
  form->SetSize(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
  Content()->SetSize(float(width), float(height));
  if (!form->IsShow()) form->ShowTop(0, nullptr);
}

void TGridCursor::OnPaint(void*, void* renderTarget) {
  if (Form() == nullptr || !Form()->IsShow() || renderTarget == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, Colour(3));
  painter.DrawText(text_.c_str(), {0.5f, 0.5f, w - 0.5f, h - 0.5f}, Colour(7), GetIconFont().formats[1], 2, 2);
}

}  // namespace tradeviews
