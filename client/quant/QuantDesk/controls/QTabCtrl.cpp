#include "QTabCtrl.h"

#include "CtrlGeometry.h"
#include "Globals.h"
#include "Painter.h"
#include "QuantPalette.h"
#include "korvane/LangPackApi.h"
#include "platform/gfx/Gfx.h"

namespace quantdesk {

QTabCtrl::QTabCtrl(float tabWidth, float tabHeight, int controlId, bool vertical, bool iconStyle)
    : tabWidth_(tabWidth), tabHeight_(tabHeight), controlId_(controlId), vertical_(vertical), iconStyle_(iconStyle) {}

void QTabCtrl::AddTab(int tabId, const wchar_t* text) {
  auto tab = std::make_unique<QTab>();
  tab->text = text ? text : L"";
  if (tab->text.size() > 49) tab->text.resize(49);
  const float k = float(tabs_.size());
  tab->x = vertical_ ? 0 : k * tabWidth_;
  tab->y = vertical_ ? k * tabHeight_ : 0;
  tab->id = tabId;
  if (tabs_.empty()) {
    tab->selected = true;
    current_ = tabId;
  }
  tabs_.push_back(std::move(tab));
}

void QTabCtrl::SelectTab0() {
  bool found = false;
  for (auto& tab : tabs_) {
    tab->selected = tab->id == 0;
    found = found || tab->selected;
  }
  if (!found) return;
  current_ = 0;
  if (spi) spi->OnTabSelect(controlId_, 0);
  Redraw();
}

bool QTabCtrl::RotatesText() const {
  if (!vertical_ || iconStyle_) return false;
  ::ILangPack* lang = Globals().lang;
  const int id = lang ? lang->GetLangId() : 2052;
  return id != 2052 && id != 1028;
}

void QTabCtrl::OnDraw(void* renderTarget, char) {
  QuantGlobals& g = Globals();
  korvane::kit::TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const D3DCOLORVALUE back = QuantColour(iconStyle_ ? kSlotTabIconBack : kSlotTabBack);
  const D3DCOLORVALUE line = QuantColour(iconStyle_ ? kSlotTabIconLine : kSlotTabLine);
  painter.FillRect({0, 0, w, h}, back);
  DrawFrameInset(painter, w, h, line);
  painter.DrawLine(0, h - 0.5f, w, h - 0.5f, line, 1);
  const bool rotate = RotatesText();
  painter.untrimmed = false;
  for (const auto& tab : tabs_) {
    D2D_RECT_F r = TabRect(*tab);
    D2D_RECT_F fill = r;
    if (tabWidth_ >= 2 && tabHeight_ >= 2) fill = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    painter.FillRect(fill, tab->selected ? QuantColour(kSlotTabSelected) : back);
    const int textSlot = iconStyle_ ? (tab->selected ? kSlotTabIconSelectedText : kSlotTabIconText)
                                    : (tab->selected ? kSlotTabSelectedText : kSlotTabText);
    const D3DCOLORVALUE text = QuantColour(textSlot);
    if (iconStyle_) {
      painter.DrawText(tab->text.substr(0, 1).c_str(), r, text, g.icon20, 2, 2);
    } else if (rotate) {
      // Turned about the tab's centre: the text runs along the tab's height.
      platform::gfx::RenderTarget* target = painter.Target();
      D2D_MATRIX_3X2_F saved;
      target->GetTransform(saved);
      const D2D_POINT_2F centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      target->SetTransform(platform::gfx::Multiply(platform::gfx::RotationMatrix(-90, centre), saved));
      const float hw = tabHeight_ / 2, hh = tabWidth_ / 2;
      painter.DrawText(tab->text.c_str(), {centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh}, text, g.text13,
                       2, 2);
      target->SetTransform(saved);
    } else {
      painter.DrawText(tab->text.c_str(), r, text, g.text13, 2, 2);
    }
    painter.DrawLine(r.left, r.bottom - 0.5f, r.right, r.bottom - 0.5f, line, 1);
  }
}

void QTabCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if (!(keys & 1)) return;
  QTab* hit = nullptr;
  for (auto& tab : tabs_) {
    const D2D_RECT_F r = TabRect(*tab);
    if (PointInRect(r, x, y)) hit = tab.get();
  }
  if (!hit || hit->selected) return;
  for (auto& tab : tabs_) tab->selected = tab.get() == hit;
  current_ = hit->id;
  if (spi) spi->OnTabSelect(controlId_, hit->id);
  Redraw();
}

}  // namespace quantdesk
