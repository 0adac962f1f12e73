/*
 * Runs a pop-up dialog and a tab strip through toolkit callbacks. Create builds the form and its
 * content control, hooks the content's events to the dialog and then sizes it; painting, hovering
 * and dragging arrive through those hooks. Close removes the hooks and resets both pointers, which
 * later calls test for null. The strip selects a tab by its position in a map ordered by id,
 * hidden tabs counted, while drawing and clicking place it by its position among the shown ones.
 */
#include "Popup.h"

#include <algorithm>

#include "Painter.h"
#include "ScreenRects.h"
#include "SmallCtrls.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

constexpr float kTitleHeight = 30;

// -1 for a code that is not in the table, which DrawCode turns into drawing nothing.
int IconIndex(std::uint16_t code) {
  const MouseIconFont* icons = GetMouseIconFont();
  for (int i = 0; i < kIconGlyphCount; ++i)
    if (icons->Glyphs[i] == code) return i;
  return -1;
}

// An icon-font glyph by code point (TPainter draws them by table index).
void DrawCode(TPainter& painter, std::uint16_t code, const D2D_RECT_F& r, const D3DCOLORVALUE& colour,
              platform::gfx::TextFormat* format) {
  const int index = IconIndex(code);
  if (index >= 0) painter.DrawIcon(index, r, colour, format, GetMouseIconFont());
}

}  // namespace

// ---- TModal ------------------------------------------------------------------

TModal::TModal() { TitleColor = Colors.Accent; }

TModal::~TModal() { Unhook(); }

// Clears each handler that Create sets, so a hook added there needs its counterpart here, or the
// content could call a destroyed dialog. Does nothing while content_ is null, before Create and
// after Close.
void TModal::Unhook() {
  if (content_ == nullptr) return;
  content_->SetOnSize(nullptr, nullptr);
  content_->SetOnMouseMove(nullptr, nullptr);
  content_->SetOnDrawAfter(nullptr, nullptr);
  content_->SetOnMouseLeave(nullptr, nullptr);
  content_->SetOnMouseUp(nullptr, nullptr);
  content_->SetOnDragBegin(nullptr, nullptr);
  content_->SetOnDragOver(nullptr, nullptr);
}

bool TModal::Create(VLForm* owner, const wchar_t* title, int width, int height) {
  owner_ = owner;
  popup_ = NewPopup(owner);
  RECT area{};
  GetCursorWorkRect(&area, ExcludeTaskbar);
  // An area from 0 to 1920 and a width of 400 give left = 760. A dialog wider than the area starts
  // left of it.
  popup_->SetPos(area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2);
  content_ = new VCBaseCtrl();
  content_->SetPos(0, 0);
  content_->SetBackColor(Colors.White);
  popup_->AddInline(content_);
  closeRect_ = CloseRectFor(static_cast<float>(width));
  // A pointer to a virtual method still reaches a derived class's override; OnContentSize forwards
  // to the virtual OnSize for the same effect.
  auto* self = static_cast<VCCallback*>(this);
  content_->SetOnSize(self, static_cast<VCOnSize>(&TModal::OnContentSize));
  content_->SetOnMouseMove(self, static_cast<VCOnMouse>(&TModal::OnMouseMove));
  content_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TModal::OnPaint));
  content_->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TModal::OnMouseLeave));
  content_->SetOnMouseUp(self, static_cast<VCOnMouse>(&TModal::OnMouseUp));
  content_->SetOnDragBegin(self, static_cast<VCOnDragBegin>(&TModal::OnDragBegin));
  content_->SetOnDragOver(self, static_cast<VCOnPoint>(&TModal::OnDragOver));
  // Child controls are made before SetSize, so the OnSize it calls finds them in place. Title is
  // assigned afterwards and replaces whatever CreateContent stored in it.
  CreateContent(content_);
  SetSize(width, height);
  Title = title != nullptr ? title : L"";
  return true;
}

void TModal::SetSize(int width, int height) {
  if (popup_ == nullptr) return;
  popup_->SetSize(static_cast<unsigned>(std::max(width, 0)), static_cast<unsigned>(std::max(height, 0)));
  content_->SetSize(static_cast<float>(width), static_cast<float>(height));
  OnSize(content_, static_cast<float>(width), static_cast<float>(height));
  closeRect_ = CloseRectFor(static_cast<float>(width));
}

void TModal::OnContentSize(void* sender, float width, float height) { OnSize(sender, width, height); }

bool TModal::ShowModal() {
  if (popup_ == nullptr) return false;
  popup_->SetCaption(Title.c_str());  // the desktop names the window by it
  // Stays 0, and so false, unless the form stores another value. Only this local is read after the
  // call, so Close may reset popup_ meanwhile.
  std::int64_t result = 0;
  popup_->ShowModal(result);
  return result != 0;
}

void TModal::Show(bool show) {
  if (popup_ == nullptr) return;
  if (!show) {
    popup_->Hide();
    return;
  }
  popup_->SetCaption(Title.c_str());  // the desktop names the window by it
  if (!popup_->IsShow()) ShowOnTop ? popup_->ShowTop(1, nullptr) : popup_->Show();
}

// Unhook needs content_, so the pointers are cleared last; a second Close then returns at the null
// test.
void TModal::Close() {
  if (popup_ == nullptr) return;
  Unhook();  // nothing of the closing content calls this object again
  popup_->Close();
  popup_ = nullptr;
  content_ = nullptr;
}

// Both horizontal insets count from the right edge, both vertical ones from the top: with the
// defaults a width of 400 gives left 377, top 7, right 392, bottom 22.
D2D_RECT_F TModal::CloseRectFor(float width) const {
  return {width - CloseInsets.left, CloseInsets.top, width - CloseInsets.right, CloseInsets.bottom};
}

bool TModal::InClose(int x, int y) const {
  return x >= closeRect_.left && x <= closeRect_.right && y >= closeRect_.top && y <= closeRect_.bottom;
}

void TModal::OnPaint(void*, void* renderTarget) {
  if (popup_ == nullptr || !popup_->IsShow() || renderTarget == nullptr) return;
  float w = 0, h = 0;
  content_->GetSize(w, h);
  TPainter painter(renderTarget);
  const MouseIconFont* icons = GetMouseIconFont();
  painter.DrawRect({0, 0, w, h}, TitleColor, false);
  painter.FillRect({0, 0, w, kTitleHeight}, TitleColor);
  painter.DrawText(Title.c_str(), {37, 0, w, kTitleHeight}, Colors.White, icons->Text15, 0, 2);
  DrawCode(painter, IconGlyph, {10, 5, 30, 22}, Colors.White, icons->Text17);
  D2D_RECT_F close = closeRect_;
  if (closeHover_) close = {close.left - 1, close.top - 1, close.right + 1, close.bottom + 1};
  DrawCode(painter, 0xE64B, close, closeHover_ ? D3DCOLORVALUE{0.5922f, 0.5922f, 0.5922f, 1} : Colors.White,
           icons->Text15);
  // Comes last, so a derived class paints over the frame and title bar.
  DrawContent(painter, w, h);
}

void TModal::OnMouseMove(void*, unsigned short, int x, int y) {
  const bool hover = InClose(x, y);
  if (hover == closeHover_) return;
  closeHover_ = hover;
  if (content_ != nullptr) content_->RedrawLater();
}

void TModal::OnMouseLeave(void*) {
  if (!closeHover_) return;
  closeHover_ = false;
  if (content_ != nullptr) content_->RedrawLater();
}

void TModal::OnMouseUp(void*, unsigned short, int x, int y) {
  if (InClose(x, y)) Close();
}

void TModal::OnDragBegin(void*, int dx, int dy, int x, int y, char& dragging) {
  if (popup_ == nullptr || popup_->IsMax()) return;
  dragging = 1;
  // The anchor is the point of the content to keep under the cursor: x = 45 with dx = 5 gives 40.
  anchorX_ = x - dx;
  anchorY_ = y - dy;
}

void TModal::OnDragOver(void*, int x, int y) {
  if (popup_ == nullptr) return;
  int left = 0, top = 0;
  popup_->GetPos(left, top);
  // The anchor stays fixed while the form moves: at left = 100 with anchor 40, x = 55 moves the
  // form to 115, and the resting cursor then reads 40 and adds nothing.
  popup_->SetPos(left + x - anchorX_, top + y - anchorY_);
}

// ---- TabButton ---------------------------------------------------------------

TabButton::TabButton() { SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TabButton::OnClickTab)); }

TabButton::~TabButton() = default;  // the tip lives on its own form, freed with the strip's form

// The first tab of an id wins and a repeat is ignored. Tabs stand in ascending id order, whatever
// the order of the calls, and text beyond 50 characters is cut. The data pointer is only stored,
// not freed here.
void TabButton::AddTab(int id, const wchar_t* text, void* data) {
  if (items_.count(id) != 0) return;
  Item item;
  item.text = text != nullptr ? std::wstring(text).substr(0, 50) : L"";
  item.data = data;
  items_.emplace(id, item);
}

// Replaces any earlier look. Drawing and hit-testing match the key with a tab's position in id
// order, which equals the id when ids run 0, 1, 2 without gaps.
void TabButton::SetTab(int id, const Appearance& appearance) { appearances_[id] = appearance; }

void* TabButton::GetTabData(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return std::next(items_.begin(), index)->second.data;
}

int TabButton::GetShownCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const auto& e) { return e.second.shown; }));
}

void TabButton::SetShown(int id, bool shown) {
  auto found = items_.find(id);
  if (found != items_.end()) found->second.shown = shown;
}

void TabButton::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  D3DCOLORVALUE back{}, selectedBack{}, text{}, selectedText{};
  GetBackColor(back, VC_STATUS_NORMAL);
  GetBackColor(selectedBack, VC_STATUS_DOWN);
  GetTextColor(text, VC_STATUS_NORMAL);
  GetTextColor(selectedText, VC_STATUS_DOWN);
  const D3DCOLORVALUE frame = GetFrameColor();
  painter.FillRect({0, 0, w, h + 1}, back);
  painter.DrawRect({0, 0, w, h + 1}, frame, false);
  const int n = GetShownCount();
  // The small addend keeps the division defined when no tab is shown.
  const float cell = static_cast<float>(w / (n + 0.0001));
  int k = 0, position = 0;
  for (const auto& [id, item] : items_) {
    // index counts hidden tabs too and is compared with selected_; k counts shown ones and gives
    // the place. With the second of three tabs hidden, the third has index 2 but is drawn in cell
    // 1.
    const int index = position++;
    if (!item.shown) continue;
    const D2D_RECT_F r{k * cell, 0, (k + 1) * cell, h + 1};
    ++k;
    const bool selected = index == selected_;
    if (selected) painter.FillRect(r, selectedBack);
    painter.DrawRect(r, frame, false);
    painter.DrawText(item.text.c_str(), r, selected ? selectedText : text, GetMouseIconFont()->Text13, 2, 2);
    auto look = appearances_.find(index);
    if (look != appearances_.end() && look->second.code != 0)
      DrawCode(painter, look->second.code, {r.right - 3 - (h + 1), 0, r.right - 3, h + 1},
               selected ? look->second.glyphSelected : look->second.glyph, GetMouseIconFont()->Text19);
  }
}

void TabButton::MsgMouseMove(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseMove(keys, x, y);
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  if (tip_ == nullptr) tip_ = new TTipForm(form, false);
  float w = 0, h = 0;
  GetSize(w, h);
  const float cell = static_cast<float>(w / (GetShownCount() + 0.0001));
  for (const auto& [id, look] : appearances_) {
    if (id >= static_cast<int>(items_.size()) || !std::next(items_.begin(), id)->second.shown) continue;
    const D2D_RECT_F square{(id + 1) * cell - 3 - h, 0, (id + 1) * cell - 3, h};
    if (x < square.left || x > square.right || y < square.top || y > square.bottom) continue;
    if (!tipShown_) {
      int fx = 0, fy = 0;
      float sx = 0, sy = 0;
      form->GetPos(fx, fy);
      GetFormPos(sx, sy);
      tip_->ShowTip(look.tip.c_str(), fx + static_cast<int>(sx + square.left), fy + static_cast<int>(sy + h));
      tipShown_ = true;
    }
    return;
  }
  if (tipShown_) tip_->HideTip();
  tipShown_ = false;
}

void TabButton::MsgMouseLeave() {
  VCPanel::MsgMouseLeave();
  if (tip_ != nullptr && tipShown_) tip_->HideTip();
  tipShown_ = false;
}

void TabButton::OnClickTab(void*, unsigned short, int x, int) {
  float w = 0, h = 0;
  GetSize(w, h);
  const int n = GetShownCount();
  if (n == 0) return;
  // With w = 300 and three shown tabs, x = 150 gives cell 1. The addend keeps x = w in the last
  // cell, since just under 3 truncates to 2.
  const int visible = static_cast<int>(x * n / (w + 0.0001));
  int k = 0, position = 0, index = -1;
  for (const auto& [id, item] : items_) {
    if (item.shown && k++ == visible) {
      index = position;
      break;
    }
    ++position;
  }
  if (index < 0 || index == selected_) return;
  // Stored before OnSelect, so the callback already reads the new selection. The strip is used
  // again after the call, so the callback must not destroy it.
  selected_ = index;
  if (Owner != nullptr && OnSelect != nullptr) OnSelect(Owner, index);
  RedrawLater();
}

}  // namespace korvane::kit
