// VCTabCtrl: the tab list, switching and closing with their events, the add
// button's press, the hover close button, and the strip geometry.
#include "korvane/vorn/VCTabCtrl.h"
#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Buttons.h"
#include "GridModel.h"
#include "TextPanel.h"

namespace {

struct Tab {
  void* data;
  std::wstring text;
};

}  // namespace

struct VCTabState : VCCallback {
  explicit VCTabState(VCTabCtrl* tab) : self(tab) {}

  VCTabCtrl* self;
  int current = -1;
  std::vector<Tab> tabs;
  int hoverTab = -1;
  int shownCount = 2147483647;
  bool addShown = true;
  int addStatus = VC_STATUS_NORMAL;
  VCDrawBtn* closeBtn = nullptr;
  VCDrawBtn* hoverCloseBtn = nullptr;
  VCDrawBtn* menuBtn = nullptr;
  VC_TAB_POSITION position = VC_TAB_POS_TOP;
  VC_TAB_STYLE style = VC_TAB_STYLE_SLANT_ROUND;
  VC_TAB_LAYOUT layout = VC_TAB_LAYOUT_START;
  float tabWidth = 75, tabHeight = 30;
  float leadMargin = 8, trailMargin = 8;
  D3DCOLORVALUE selBack{0.15f, 0.31f, 0.47f, 1.0f};
  D3DCOLORVALUE selText{0.85f, 0.85f, 0.85f, 1.0f};

  void* addOwner = nullptr;
  VCOnNotify addFn = nullptr;
  void* closeOwner = nullptr;
  VCOnCloseTab closeFn = nullptr;
  void* switchOwner = nullptr;
  VCOnSwitchTab switchFn = nullptr;

  bool Horizontal() const { return position == VC_TAB_POS_BOTTOM || position == VC_TAB_POS_TOP; }

  void CloseBtnClick(void* sender, unsigned short keys, int x, int y) {
    float bx = 0, by = 0;
    static_cast<VLCtrl*>(sender)->GetPos(bx, by);
    self->CloseTab(self->HitTestTab(static_cast<int>(bx) + x, static_cast<int>(by) + y));
  }
  // The menu button has no action of its own in this toolkit.
  void MenuBtnClick(void*, unsigned short, int, int) {}
};

namespace {

// Start and end of a rectangle along the strip, and moving it along.
float Start(const VCTabState* s, const D2D_RECT_F& r) { return s->Horizontal() ? r.left : r.top; }
float End(const VCTabState* s, const D2D_RECT_F& r) { return s->Horizontal() ? r.right : r.bottom; }
float Length(const VCTabState* s, const D2D_RECT_F& r) { return End(s, r) - Start(s, r); }
float Thickness(const VCTabState* s, const D2D_RECT_F& r) {
  return s->Horizontal() ? r.bottom - r.top : r.right - r.left;
}
void MoveAlong(const VCTabState* s, D2D_RECT_F& r, float d) {
  if (s->Horizontal()) {
    r.left += d;
    r.right += d;
  } else {
    r.top += d;
    r.bottom += d;
  }
}

}  // namespace

// ---- Life cycle -------------------------------------------------------------------------

VCTabCtrl::VCTabCtrl() : tab_(new VCTabState(this)) {
  VCTabState* s = tab_;
  s->closeBtn = new VCDrawBtn();
  s->hoverCloseBtn = new VCDrawBtn();
  s->menuBtn = new VCDrawBtn();
  s->closeBtn->SetGlyph(5);
  s->hoverCloseBtn->SetGlyph(5);
  s->menuBtn->SetGlyph(1);
  s->closeBtn->SetFrameWeight(0);
  s->hoverCloseBtn->SetFrameWeight(0);
  auto click = static_cast<VCOnMouse>(&VCTabState::CloseBtnClick);
  for (VCDrawBtn* b : {s->closeBtn, s->hoverCloseBtn, s->menuBtn}) {
    b->SetTabStop(0);
    AddChild(b);
  }
  s->closeBtn->SetOnClick(s, click);
  s->hoverCloseBtn->SetOnClick(s, click);
  s->menuBtn->SetOnClick(s, static_cast<VCOnMouse>(&VCTabState::MenuBtnClick));
  s->hoverCloseBtn->VCBaseCtrl::Hide();
  s->menuBtn->VCBaseCtrl::Hide();
  D3DCOLORVALUE c;
  VCFrameCtrl::GetBackColor(c, VC_STATUS_DOWN);
  s->closeBtn->SetBackColor(c, VC_STATUS_NORMAL);
  VCFrameCtrl::GetBackColor(c, VC_STATUS_HOVER);
  s->closeBtn->SetBackColor(c, VC_STATUS_HOVER);
  VCFrameCtrl::GetBackColor(c, VC_STATUS_NORMAL);
  s->closeBtn->SetBackColor(c, VC_STATUS_DOWN);
  VCBaseCtrl::SetTabStop(0);
  SetUseFocus(0);
  SetWordWarp(1);
}

VCTabCtrl::~VCTabCtrl() {
  VCBaseCtrl::ClearChilds();
  delete tab_->closeBtn;
  delete tab_->hoverCloseBtn;
  delete tab_->menuBtn;
  delete tab_;
  tab_ = nullptr;
}

void VCTabCtrl::MsgDraw(void* renderTarget) { VCFrameCtrl::MsgDraw(renderTarget); }

unsigned VCTabCtrl::ShownCount() {
  tab_->shownCount = std::min<int>(tab_->shownCount, static_cast<int>(tab_->tabs.size()));
  return static_cast<unsigned>(tab_->shownCount);
}

// ---- Tabs -------------------------------------------------------------------------------

void VCTabCtrl::InsertTab(int index, const wchar_t* text, void* data) {
  VCTabState* s = tab_;
  if (!text) return;
  std::vector<std::wstring> lines = vorn::SplitLines(text);
  size_t pos = index < 0 ? 0 : static_cast<size_t>(index);
  if (pos > s->tabs.size()) pos = s->tabs.size();
  for (auto& line : lines) {
    s->tabs.insert(s->tabs.begin() + static_cast<std::ptrdiff_t>(pos++), Tab{data, std::move(line)});
    if (s->tabs.size() == 1 && s->current < 0) {
      DoMsgSwitchTab(0);
      s->current = 0;
      VLCtrl::Redraw();
    }
  }
  VLCtrl::Redraw();
}

void VCTabCtrl::CloseTab(int index) {
  VCTabState* s = tab_;
  if (index < 0 || static_cast<size_t>(index) >= s->tabs.size()) return;
  const int before = s->current;
  int newTab = index - 1;
  if (newTab < 0 && s->tabs.size() > 1) {
    s->current = -1;  // so that the switch to the new first tab is reported
    newTab = 0;
  }
  char allow = 1;
  Call_OnCloseTab(index, newTab, allow);
  if (allow) MsgCloseTab(index, newTab, allow);
  if (!allow) {
    // A vetoed close leaves everything as it was, the current tab included.
    s->current = before;
    return;
  }
  s->tabs.erase(s->tabs.begin() + index);
  s->hoverCloseBtn->VCBaseCtrl::Hide();
  if (newTab == s->current)
    VLCtrl::Redraw();
  else
    SetTab(newTab);
}

void VCTabCtrl::SetTab(int index) {
  VCTabState* s = tab_;
  if (index == s->current || (index < 0 && !s->tabs.empty())) return;
  DoMsgSwitchTab(index);
  s->current = index;
  VLCtrl::Redraw();
}

int VCTabCtrl::GetTab() { return tab_->current; }
unsigned VCTabCtrl::GetTabCount() { return static_cast<unsigned>(tab_->tabs.size()); }

unsigned VCTabCtrl::GetTabText(int index, wchar_t* buf, unsigned size) {
  if (index < 0 || static_cast<size_t>(index) >= tab_->tabs.size()) return 0;
  const std::wstring& t = tab_->tabs[static_cast<size_t>(index)].text;
  if (buf && size > 0) {
    size_t n = std::min<size_t>(t.size(), size - 1);
    std::wmemcpy(buf, t.data(), n);
    buf[n] = 0;
  }
  return static_cast<unsigned>(t.size());
}

int VCTabCtrl::FindTab(const wchar_t* text) {
  if (!text) return -1;
  for (size_t i = 0; i < tab_->tabs.size(); ++i)
    if (tab_->tabs[i].text == text) return static_cast<int>(i);
  return -1;
}

void* VCTabCtrl::GetTabData(int index) {
  if (index < 0 || static_cast<size_t>(index) >= tab_->tabs.size()) return nullptr;
  return tab_->tabs[static_cast<size_t>(index)].data;
}

// ---- Settings ---------------------------------------------------------------------------

void VCTabCtrl::ShowCloseButton() {
  if (!tab_->closeBtn->IsShow()) tab_->closeBtn->VCBaseCtrl::Show();
}

void VCTabCtrl::HideCloseButton() {
  if (tab_->closeBtn->IsShow()) tab_->closeBtn->VCBaseCtrl::Hide();
}

char VCTabCtrl::IsShowCloseButton() { return tab_->closeBtn->IsShow(); }

void VCTabCtrl::ShowAddButton() {
  if (tab_->addShown) return;
  tab_->addShown = true;
  VLCtrl::Redraw();
}

void VCTabCtrl::HideAddButton() {
  if (!tab_->addShown) return;
  tab_->addShown = false;
  VLCtrl::Redraw();
}

char VCTabCtrl::IsShowAddButton() { return tab_->addShown; }

void VCTabCtrl::SetTabPosition(VC_TAB_POSITION position) {
  if (tab_->position == position) return;
  tab_->position = position;
  VLCtrl::Redraw();
}

VC_TAB_POSITION VCTabCtrl::GetTabPosition() { return tab_->position; }

void VCTabCtrl::SetTabStyle(VC_TAB_STYLE style) {
  if (tab_->style == style) return;
  tab_->style = style;
  VLCtrl::Redraw();
}

VC_TAB_STYLE VCTabCtrl::GetTabStyle() { return tab_->style; }

void VCTabCtrl::SetTabLayout(VC_TAB_LAYOUT layout) {
  if (tab_->layout == layout) return;
  tab_->layout = layout;
  VLCtrl::Redraw();
}

VC_TAB_LAYOUT VCTabCtrl::GetTabLayout() { return tab_->layout; }

void VCTabCtrl::SetTabSize(float w, float h) {
  if (tab_->tabWidth == w && tab_->tabHeight == h) return;
  tab_->tabWidth = w;
  tab_->tabHeight = h;
  VLCtrl::Redraw();
}

void VCTabCtrl::GetTabSize(float& w, float& h) {
  w = tab_->tabWidth;
  h = tab_->tabHeight;
}

void VCTabCtrl::SetTabMargin(float lead, float trail) {
  if (tab_->leadMargin == lead && tab_->trailMargin == trail) return;
  tab_->leadMargin = lead;
  tab_->trailMargin = trail;
  VLCtrl::Redraw();
}

void VCTabCtrl::GetTabMargin(float& lead, float& trail) {
  lead = tab_->leadMargin;
  trail = tab_->trailMargin;
}

void VCTabCtrl::SetSelBackColor(const D3DCOLORVALUE& c) {
  if (vorn::SameColor(tab_->selBack, c)) return;
  tab_->selBack = c;
  VLCtrl::Redraw();
}

void VCTabCtrl::SetSelTextColor(const D3DCOLORVALUE& c) {
  if (vorn::SameColor(tab_->selText, c)) return;
  tab_->selText = c;
  VLCtrl::Redraw();
}

void VCTabCtrl::GetSelBackColor(D3DCOLORVALUE& c) { c = tab_->selBack; }
void VCTabCtrl::GetSelTextColor(D3DCOLORVALUE& c) { c = tab_->selText; }

// ---- Events -----------------------------------------------------------------------------

void VCTabCtrl::SetOnAddTabClick(void* owner, VCOnNotify fn) {
  tab_->addOwner = owner;
  tab_->addFn = fn;
}

void VCTabCtrl::SetOnCloseTab(void* owner, VCOnCloseTab fn) {
  tab_->closeOwner = owner;
  tab_->closeFn = fn;
}

void VCTabCtrl::SetOnSwitchTab(void* owner, VCOnSwitchTab fn) {
  tab_->switchOwner = owner;
  tab_->switchFn = fn;
}

void VCTabCtrl::Call_OnAddTabClick() {
  if (tab_->addOwner && tab_->addFn) (static_cast<VCCallback*>(tab_->addOwner)->*tab_->addFn)(this);
}

void VCTabCtrl::Call_OnCloseTab(int index, int& newTab, char& allow) {
  if (tab_->closeOwner && tab_->closeFn)
    (static_cast<VCCallback*>(tab_->closeOwner)->*tab_->closeFn)(this, index, newTab, allow);
}

void VCTabCtrl::Call_OnSwitchTab(int index) {
  if (tab_->switchOwner && tab_->switchFn) (static_cast<VCCallback*>(tab_->switchOwner)->*tab_->switchFn)(this, index);
}

void VCTabCtrl::DoMsgAddTabClick() {
  Call_OnAddTabClick();
  MsgAddTabClick();
}

void VCTabCtrl::DoMsgSwitchTab(int index) {
  Call_OnSwitchTab(index);
  MsgSwitchTab(index);
}

void VCTabCtrl::DoMsgCloseTab(int index, int& newTab, char& allow) {
  Call_OnCloseTab(index, newTab, allow);
  if (allow) MsgCloseTab(index, newTab, allow);
}

// ---- Mouse ------------------------------------------------------------------------------

int VCTabCtrl::HitTestTab(int, int) {
  ShownCount();
  return -1;
}

char VCTabCtrl::HitTestAddBtn(int, int) { return 1; }
int VCTabCtrl::GetAddBtnStatus() { return tab_->addStatus; }
VCDrawBtn* VCTabCtrl::GetCloseBtn(char hover) { return hover ? tab_->hoverCloseBtn : tab_->closeBtn; }
VCDrawBtn* VCTabCtrl::GetMenuBtn() { return tab_->menuBtn; }

char VCTabCtrl::AddBtnChangeStatus(VC_CTRL_STATUS status) {
  if (tab_->addStatus == status) return 0;
  tab_->addStatus = status;
  VLCtrl::Redraw();
  return 1;
}

char VCTabCtrl::UpdateHOverTab(int, int) {
  VCTabState* s = tab_;
  if (!s->closeBtn->IsShow()) return 0;
  ShownCount();
  if (s->hoverTab != -1 && s->hoverCloseBtn->IsShow()) {
    s->hoverCloseBtn->VCBaseCtrl::Hide();
    s->hoverTab = -1;
    return 1;
  }
  return 0;
}

void VCTabCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  ShownCount();
  if (HitTestTab(x, y) >= 0) return;
  if (!HitTestAddBtn(x, y)) return;
  AddBtnChangeStatus(VC_STATUS_DOWN);
  DoMsgAddTabClick();
}

void VCTabCtrl::MsgMouseMove(unsigned short keys, int x, int y) {
  char changed = UpdateHOverTab(x, y);
  if (!AddBtnChangeStatus(VC_STATUS_HOVER) && changed) VLCtrl::Redraw();
}

void VCTabCtrl::MsgMouseLeave() {
  VCFrameCtrl::MsgMouseLeave();
  VLCtrl* entered = GetEnterCtrl();
  VCTabState* s = tab_;
  if (entered == s->closeBtn || entered == s->hoverCloseBtn || entered == s->menuBtn) return;
  if (UpdateHOverTab(-1, -1)) VLCtrl::Redraw();
}

// ---- Geometry ---------------------------------------------------------------------------

void VCTabCtrl::GetAddBtnRect(D2D_RECT_F& r) {
  VCTabState* s = tab_;
  float W, H;
  GetSize(W, H);
  const float n = static_cast<float>(ShownCount());
  const float side = std::min(s->tabWidth, s->tabHeight), q = side / 4;
  switch (s->position) {
    case VC_TAB_POS_BOTTOM: r = {n * s->tabWidth + s->leadMargin, H - side, 0, 0}; break;
    case VC_TAB_POS_TOP: r = {n * s->tabWidth + s->leadMargin, 0, 0, 0}; break;
    case VC_TAB_POS_RIGHT: r = {W - side, n * s->tabHeight + s->leadMargin, 0, 0}; break;
    case VC_TAB_POS_LEFT: r = {0, n * s->tabHeight + s->leadMargin, 0, 0}; break;
    default: r = {0, 0, 0, 0}; return;
  }
  r.right = r.left + side - q;
  r.bottom = r.top + side - q;
  r.left += q;
  r.top += q;
  if (s->style == VC_TAB_STYLE_SLANT || s->style == VC_TAB_STYLE_SLANT_ROUND) {
    if (s->Horizontal())
      r.right += q;
    else
      r.bottom += q;
  }
  if (s->layout == VC_TAB_LAYOUT_PACKED) {
    const float strip = s->Horizontal() ? W : H;
    MoveAlong(s, r, strip - s->trailMargin - 2 * Length(s, r) - q - Start(s, r));
  }
}

void VCTabCtrl::GetTabRect(int index, D2D_RECT_F& r) {
  VCTabState* s = tab_;
  r = {0, 0, 0, 0};
  if (index < 0) return;
  float W, H;
  GetSize(W, H);
  const float i = static_cast<float>(index);
  float x, y;
  switch (s->position) {
    case VC_TAB_POS_BOTTOM: x = i * s->tabWidth + s->leadMargin, y = H - s->tabHeight; break;
    case VC_TAB_POS_TOP: x = i * s->tabWidth + s->leadMargin, y = 0; break;
    case VC_TAB_POS_RIGHT: x = W - s->tabWidth, y = i * s->tabHeight + s->leadMargin; break;
    case VC_TAB_POS_LEFT: x = 0, y = i * s->tabHeight + s->leadMargin; break;
    default: return;
  }
  r = {x, y, x + s->tabWidth, y + s->tabHeight};
  if (s->layout == VC_TAB_LAYOUT_PACKED) {
    D2D_RECT_F add;
    GetAddBtnRect(add);
    const float tabLen = s->Horizontal() ? s->tabWidth : s->tabHeight;
    MoveAlong(s, r, Start(s, add) - Length(s, add) / 2 - (i + 1) * tabLen - Start(s, r));
  }
}

void VCTabCtrl::GetMenuBtnRect(D2D_RECT_F& r) {
  VCTabState* s = tab_;
  D2D_RECT_F add;
  GetAddBtnRect(add);
  float W, H;
  GetSize(W, H);
  const float side = std::min(add.right - add.left, add.bottom - add.top);
  const float end = (s->Horizontal() ? W : H) - s->trailMargin;
  if (s->Horizontal())
    r = {end - side, add.top, end, add.top + side};
  else
    r = {add.left, end - side, add.left + side, end};
  r = {r.left - 0.5f, r.top - 0.5f, r.right + 0.5f, r.bottom + 0.5f};
}

void VCTabCtrl::ShowMenuBtn(char show) {
  VCDrawBtn* b = tab_->menuBtn;
  if (show) {
    D2D_RECT_F r;
    GetMenuBtnRect(r);
    b->SetPos(r.left, r.top);
    b->SetSize(r.right - r.left, r.bottom - r.top);
    if (!b->IsShow()) b->VCBaseCtrl::Show();
  } else if (b->IsShow()) {
    b->VCBaseCtrl::Hide();
  }
}

char VCTabCtrl::IsOutTab(D2D_RECT_F& r) {
  VCTabState* s = tab_;
  float W, H;
  GetSize(W, H);
  const float a = std::min(r.right - r.left, r.bottom - r.top) / 2;
  float limit = a + s->trailMargin;
  if (s->addShown) limit += s->style == VC_TAB_STYLE_SLANT || s->style == VC_TAB_STYLE_SLANT_ROUND ? 2 * a : a;
  const float strip = s->Horizontal() ? W : H;
  return End(s, r) > strip - limit || End(s, r) < 0;
}

void VCTabCtrl::GetPathParam(float& slant, float& cornerA, float& cornerB, float& radius, D2D_SIZE_F& arc,
                             D2D_RECT_F& r) {
  VCTabState* s = tab_;
  const bool slanted = s->style == VC_TAB_STYLE_SLANT || s->style == VC_TAB_STYLE_SLANT_ROUND;
  slant = slanted ? std::sin(0.43284172f) * Thickness(s, r) / std::sin(1.1379546f) / 2 : 0;
  switch (s->style) {
    case VC_TAB_STYLE_ROUND:
      cornerA = 0, cornerB = 4, radius = 4, arc = {4, 4};
      break;
    case VC_TAB_STYLE_SLANT_ROUND:
      cornerA = vorn::kTabSlantA, cornerB = vorn::kTabSlantB, radius = 4, arc = {vorn::kTabSlantC, vorn::kTabSlantC};
      break;
    default:
      cornerA = cornerB = radius = 0, arc = {0, 0};
      break;
  }
  MoveAlong(s, r, radius + slant);
}

void VCTabCtrl::MoveCloseBtn(char current, D2D_RECT_F& tabRect) {
  VCTabState* s = tab_;
  if (!s->closeBtn->IsShow()) return;
  const float t = Thickness(s, tabRect), side = t / 2;
  D2D_RECT_F b;
  if (s->Horizontal()) {
    float right = tabRect.right - t / 8, cy = (tabRect.top + tabRect.bottom) / 2;
    b = {right - side, cy - side / 2, right, cy + side / 2};
  } else {
    float bottom = tabRect.bottom - t / 8, cx = (tabRect.left + tabRect.right) / 2;
    b = {cx - side / 2, bottom - side, cx + side / 2, bottom};
  }
  VCDrawBtn* btn = current ? s->closeBtn : s->hoverCloseBtn;
  if (current && s->current == s->hoverTab && s->hoverCloseBtn->IsShow()) s->hoverCloseBtn->VCBaseCtrl::Hide();
  btn->SetPos(b.left, b.top);
  btn->SetSize(side, side);
  btn->SetRoundRadius(side / 2);
  if (!current && !btn->IsShow()) btn->VCBaseCtrl::Show();
}
