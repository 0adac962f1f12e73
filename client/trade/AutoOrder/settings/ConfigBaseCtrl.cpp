/*
 * Draws the navigation column and turns presses on it into positions of one shared settings page.
 * A press goes through HitTest to ShowPage, which moves the page, records the selection and asks
 * for a redraw; MsgDraw paints from that selection. HitTest and MsgDraw walk the groups in the
 * same order with the same row height, so they must change together. The page's vertical offset
 * and the scroll position are the same distance with opposite signs, and code here that sets one
 * also sets the other.
 */
#include "ConfigBaseCtrl.h"

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "GeneralConfigCtrl.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {

// The skin the colour table was last built for.
int NavigationSkin() { return ThemeColors::CachedSkin(); }

}  // namespace

// groups_ points into the settings store and is not a copy, so the store's list must outlive this
// control.
ConfigBaseCtrl::ConfigBaseCtrl(ConfigModalWin*)
    : groups_(&TheSettingsStore().GetGroups()), scroll_(new ConfigBaseScrollCtrl(kBarWidth)) {
  AddChild(scroll_);
  scroll_->SetPos(float(kNavWidth), 0);
  ApplyScrollBarTheme(&scroll_, 1);
}

void ConfigBaseCtrl::ShowPage(int group, int index) {
  if (groups_ == nullptr || group < 0 || group >= int(groups_->size())) return;
  if (page_ == nullptr) {
    page_ = new GeneralConfigCtrl();
    scroll_->AddChild(page_);
    scroll_->SetPos(0.0);
    // width_ is 0 until the first MsgSize, which sets the page's width again.
    page_->SetSize(float(double(width_) - kNavWidth - kBarWidth), float(page_->GetContentHeight()));
    page_->VCBaseCtrl::SetPos(0, 0);
    page_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    page_->SetFrameWeight(0);
    page_->SetOnMouseWheel(this, static_cast<VCOnMouseWheel>(&ConfigBaseCtrl::OnPageMouseWheel));
  }
  contentHeight_ = page_->GetContentHeight();
  scroll_->SetTarget(page_);
  scroll_->SetRange(contentHeight_);
  const int section = SectionOfItem(group, index);
  // A negative section leaves the page where it is, though the selection below is still recorded.
  // Sections after the first stop 5 short of the top: a section top of 400 puts the page at -395
  // and the bar at 395.
  if (section >= 0) {
    const double top = page_->SectionTop(section);
    if (section == 0) {
      page_->VCBaseCtrl::SetPos(0, float(-top));
      scroll_->SetPos(top);
    } else {
      page_->VCBaseCtrl::SetPos(0, float(5 - top));
      scroll_->SetPos(top - 5);
    }
  }
  scroll_->RedrawLater();
  page_->SetFocus();
  if (!page_->IsShow()) page_->Show();
  // Done last, so the chosen item ends up lit even if moving the page reported another one.
  SetCurSel(group, index);
}

void ConfigBaseCtrl::SetCurSel(int group, int index) {
  curGroup_ = group;
  curIndex_ = index;
  RedrawLater();
}

bool ConfigBaseCtrl::HitTest(int y, int& group, int& index) const {
  if (groups_ == nullptr) return false;
  // Rows count from 1 and each group header takes one. With two items in the first group, y = 80
  // gives row 3, hence index 3 - 0 - 2 = 1, the second item. The outputs are left untouched when
  // the result is false.
  const int row = int(y / kRowHeight) + 1;
  int before = 0;
  for (int g = 0; g < int(groups_->size()); ++g) {
    const int rows = 1 + int((*groups_)[size_t(g)].items.size());
    if (row <= before + rows) {
      if (row == before + 1) return false;
      group = g;
      index = row - before - 2;
      return true;
    }
    before += rows;
  }
  return false;
}

void ConfigBaseCtrl::OnPageMouseWheel(void* sender, unsigned short keys, short delta) {
  // The page is converted to VCBaseCtrl before the comparison, since a pointer to another base
  // could hold a different address.
  if (page_ != nullptr && sender == static_cast<void*>(static_cast<VCBaseCtrl*>(page_)))
    page_->DoMsgMouseWheel(keys, delta);
}

void ConfigBaseCtrl::MsgMouseDown(unsigned short, int, int y) {
  int group = 0, index = 0;
  if (HitTest(y, group, index)) ShowPage(group, index);
}

void ConfigBaseCtrl::MsgSize(float w, float h) {
  width_ = unsigned(w > 0 ? w : 0);
  height_ = unsigned(h > 0 ? h : 0);
  scroll_->SetSize(float(w - kNavWidth), h);
  if (page_ == nullptr) return;
  page_->SetSize(float(w - kNavWidth - kBarWidth), float(contentHeight_));
  float px = 0, py = 0;
  page_->GetPos(px, py);
  // Growing the view must not leave a gap under the page. With h = 600, content 1000 and the page
  // at -500, its bottom would sit at 500, so the page moves to -400 and the bar to 400.
  if (h - py > contentHeight_) {
    page_->VCBaseCtrl::SetPos(0, float(h - contentHeight_));
    scroll_->SetPos(contentHeight_ - h);
  }
}

void ConfigBaseCtrl::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  // Fetched at the first draw and kept; while it is null, items use GetText13 instead.
  if (format_ == nullptr) format_ = GetTxtFormat();
  D3DCOLORVALUE back, highlight, text;
  if (NavigationSkin() == 2) {
    back = MakeColorF(0x1D1E28);
    highlight = MakeColorF(0x31323C);
    text = ThemeColors::Color(32);
  } else {
    back = ThemeColors::Color(110);
    highlight = ThemeColors::Color(111);
    text = ThemeColors::Color(112);
  }
  back.a = highlight.a = text.a = 1.0f;
  D2dPainter painter(renderTarget);
  const float navW = float(kNavWidth), rowH = float(kRowHeight);
  float y = 0;
  if (groups_ != nullptr) {
    for (size_t g = 0; g < groups_->size(); ++g) {
      const SettingsGroup& group = (*groups_)[g];
      painter.FillRect({0, y, navW, y + rowH}, back);
      painter.DrawText(group.title.c_str(), group.title.size(), ThemeTextFormats::GetBold13(), {20, y, navW, y + rowH},
                       0x08, text, false);
      y += rowH;
      for (const SettingsPageEntry& item : group.items) {
        const bool lit = curGroup_ == int64_t(g) && curIndex_ == item.index;
        painter.FillRect({0, y, navW, y + rowH}, lit ? highlight : back);
        painter.DrawText(item.title.c_str(), item.title.size(), format_ != nullptr ? format_ : ThemeTextFormats::GetText13(),
                         {0, y, navW, y + rowH}, 0x01, text, false);
        y += rowH;
      }
    }
  }
  if (y < float(height_)) painter.FillRect({0, y, navW, float(height_)}, back);
}

}  // namespace autoorder
