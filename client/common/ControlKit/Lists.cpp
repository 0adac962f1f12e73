#include "Lists.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

void CopyCut(wchar_t* out, const wchar_t* text, std::size_t room) {
  std::size_t n = 0;
  if (text != nullptr)
    for (; n + 1 < room && text[n] != 0; ++n) out[n] = text[n];
  out[n] = 0;
}

}  // namespace

// ---- TListCtrl ---------------------------------------------------------------

TListCtrl::TListCtrl() = default;

void TListCtrl::SetStrings(std::vector<std::wstring> strings) {
  Strings = std::move(strings);
  RowCount = static_cast<int>(Strings.size());
  RecomputeThumb();
}

void TListCtrl::AddString(const std::wstring& text) {
  Strings.push_back(text);
  RowCount = static_cast<int>(Strings.size());
  RecomputeThumb();
}

void TListCtrl::AddText(const std::wstring& text) {
  if (std::find(Strings.begin(), Strings.end(), text) == Strings.end()) AddString(text);
}

void TListCtrl::GetCurText(wchar_t* buffer) const {
  if (buffer == nullptr) return;
  std::fill(buffer, buffer + 260, L'\0');
  if (CurRow >= 0 && CurRow < static_cast<int>(Strings.size()))
    CopyCut(buffer, Strings[static_cast<std::size_t>(CurRow)].c_str(), 260);
}

void TListCtrl::ClearStrings() {
  Strings.clear();
  RowCount = 0;
  CurRow = -1;
  HoverValid = false;
  RecomputeThumb();
}

void TListCtrl::RecomputeThumb() {
  TopRow = 0;
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  if (VisibleRows >= RowCount) {
    ThumbShown = false;
    ThumbRect.top = ThumbRect.bottom = 0;
    return;
  }
  ThumbLength = static_cast<int>(VisibleRows / (RowCount + 0.0001) * (h - 2 * fw));
  ThumbRect.top = fw;
  ThumbRect.bottom = fw + ThumbLength;
  ThumbShown = true;
}

void TListCtrl::PlaceThumb() {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  ThumbRect.top = static_cast<float>(fw + TopRow / (RowCount + 0.0001) * (h - 2 * fw));
  ThumbRect.bottom = ThumbRect.top + ThumbLength;
}

void TListCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  ThumbRect.right = w - GetFrameWeight() - 1;
  ThumbRect.left = ThumbRect.right - ThumbWidth;
  RecomputeThumb();
}

void TListCtrl::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Colors.White);
  D3DCOLORVALUE normal{}, down{};
  GetTextColor(normal, VC_STATUS_NORMAL);
  GetTextColor(down, VC_STATUS_DOWN);
  for (int i = TopRow, drawn = 0; i < RowCount && drawn < VisibleRows; ++i, ++drawn) {
    const float y = fw + static_cast<float>(RowHeight) * static_cast<float>(i - TopRow);
    const bool hover = HighlightSelected ? i == CurRow : HoverValid && i == HoverRow;
    if (hover) painter.FillRect({fw + 1, y, w - fw, y + RowHeight}, Colors.Accent);
    painter.DrawText(Strings[static_cast<std::size_t>(i)].c_str(), {fw + 3, y, w - fw, y + RowHeight},
                     hover ? down : normal, GetTxtFormat(), 0, 2);
  }
  painter.DrawRect({1, 1, w, h}, Colors.Line, false);
  if (ThumbShown) painter.FillRect(ThumbRect, Colors.ScrollBar);
}

int TListCtrl::RowAt(int x, int y) const {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  if (RowHeight <= 0) return -1;
  const int row = static_cast<int>((y - fw) / RowHeight) + TopRow;
  if (y < fw || row >= RowCount || !(fw < x && x < w)) return -1;
  return row;
}

void TListCtrl::ScrollTo(float y) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (h <= 0) return;
  const double v = (y - ThumbLength / 2.0) * RowCount / h;
  int top = static_cast<int>(std::floor(v + 0.5));
  top = std::min(top, RowCount - VisibleRows);
  TopRow = std::max(top, 0);
  PlaceThumb();
  RedrawLater();
}

void TListCtrl::MsgMouseDown(unsigned short, int x, int y) {
  if (ThumbShown && x >= ThumbRect.left && x <= ThumbRect.right && y >= ThumbRect.top && y <= ThumbRect.bottom) {
    dragging_ = true;
    dragDX_ = x - (ThumbRect.left + ThumbRect.right) / 2;
    dragDY_ = y - (ThumbRect.top + ThumbRect.bottom) / 2;
    SetCapture();
    return;
  }
  const int row = RowAt(x, y);
  if (row < 0) return;
  CurRow = row;
  RedrawLater();
  if (OnSelect != nullptr) OnSelect(SelectOwner, this, row);
}

void TListCtrl::MsgMouseMove(unsigned short, int x, int y) {
  HoverValid = false;
  if (dragging_) {
    ScrollTo(y - dragDY_);
    return;
  }
  if (HighlightSelected) return;
  const int row = RowAt(x, y);
  if (row >= 0) {
    HoverRow = row;
    HoverValid = true;
  }
  RedrawLater();
}

void TListCtrl::MsgMouseUp(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseUp(keys, x, y);
  if (!dragging_) return;
  ScrollTo(y - dragDY_);
  dragging_ = false;
  KillCapture();
}

void TListCtrl::MsgMouseWheel(unsigned short, short delta) {
  if (!ThumbShown) return;
  if (delta < 0) TopRow = std::min(TopRow + 1, RowCount - VisibleRows);
  else TopRow = std::max(TopRow - 1, 0);
  PlaceThumb();
  RedrawLater();
}

// ---- TDownBox ----------------------------------------------------------------

TDownBox::TDownBox() { HideButton(); }

void TDownBox::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  TPainter painter(renderTarget);
  const VC_CTRL_STATUS status = NormalStateColours ? VC_STATUS_NORMAL : GetStatus();
  D3DCOLORVALUE colour{};
  GetTextColor(colour, status);
  const float f = h - 2 - 2 * static_cast<int>(fw);
  const float g = w - 2 - ArrowInset - f / 4;
  if (OneLineText || WrapText) {
    painter.bold = BoldText;
    painter.wrapped = !OneLineText;
    painter.DrawTextEx(Text.c_str(), {2, 1, w - 1, h - 1}, colour, GetTxtFormat(), TextAlign, 2);
  } else {
    painter.untrimmed = false;
    painter.DrawText(Text.c_str(), {2, 1, g - 2, h - 1}, colour, GetTxtFormat(), TextAlign, 2);
  }
  if (!DrawArrow) return;
  const float t = (f - f / 7) / 2 + static_cast<int>(fw) + 1;
  D3DCOLORVALUE arrow{};
  GetBtnForeColor(arrow, status);
  if (painter.MakeTriangle({g, t, w - 2 - ArrowInset, t + f / 7}, 2)) {
    painter.FillPath(arrow);
    painter.StrokePath(arrow, 1);
  }
}

// ---- TComBox -----------------------------------------------------------------

TComBox::TComBox() {
  SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  List = new TListCtrl();
  List->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  List->OnSelect = &TComBox::OnListSelect;
  List->SelectOwner = this;
  SetDownCtrl(List);
}

TComBox::~TComBox() {
  SetDownCtrl(nullptr);  // the box hosts the list; it stays ours to free
  delete List;
}

void TComBox::AddItem(const wchar_t* text, std::uint64_t data, const wchar_t* text2) {
  Item item{};
  CopyCut(item.text, text, 260);
  CopyCut(item.text2, text2, 260);
  item.data = data;
  const std::wstring key(item.text);
  List->AddText(key);
  byText_.emplace(key, item);  // the first item of a text stays
  items_.push_back(item);
}

void TComBox::Clear() {
  byText_.clear();
  items_.clear();
  List->ClearStrings();
  Text.clear();
  CurSel = -1;
  RedrawLater();
}

void TComBox::SetCurSel(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  Text = items_[static_cast<std::size_t>(index)].text;
  CurSel = index;
  RedrawLater();
}

void TComBox::SelectText(const wchar_t* text) {
  if (text == nullptr) return;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (std::wcscmp(items_[i].text, text) == 0) {
      Text = items_[i].text;
      CurSel = static_cast<int>(i);
    }
  RedrawLater();
}

void TComBox::FindByText(wchar_t* out) const { GetCurValue(out, 101); }

void TComBox::GetCurValue(wchar_t* buffer, std::size_t length) const {
  if (buffer == nullptr || length == 0) return;
  std::fill(buffer, buffer + length, L'\0');
  auto found = byText_.find(Text);
  if (found != byText_.end()) CopyCut(buffer, found->second.text2, length);
}

int TComBox::GetListWidth() const {
  if (items_.empty()) return 0;
  platform::gfx::TextFormat* format = MeasureFormat != nullptr ? MeasureFormat : GetMouseIconFont()->Text13;
  float widest = 0;
  for (const Item& item : items_) widest = std::max(widest, MeasureText(item.text, format).width);
  return static_cast<int>(widest) + (items_.size() >= 4 ? 15 : 0);
}

void TComBox::ResizeList() {
  const int rows = static_cast<int>(List->Strings.size());
  List->SetSize(static_cast<float>(GetListWidth()),
                static_cast<float>(std::min(List->RowHeight * rows + 2, List->RowHeight * List->VisibleRows + 2)));
}

void TComBox::MsgSize(float w, float h) {
  TDownBox::MsgSize(w, h);
  List->SetTextColor(ListTextColor, VC_STATUS_NORMAL);
  List->OnSelect = &TComBox::OnListSelect;
  List->SelectOwner = this;
  List->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  if (ListAtBoxWidth) List->SetSize(w, 80);
  else ResizeList();
}

void TComBox::OnListSelect(void* owner, TListCtrl*, int row) {
  auto* box = static_cast<TComBox*>(owner);
  if (box->Owner != nullptr && box->AnnounceBeforeChoice) box->Owner->OnMessage(1360, reinterpret_cast<std::int64_t>(box), 0);
  box->SetCurSel(row);
  box->HideDown(1);
  if (box->Owner != nullptr) box->Owner->OnMessage(1039, reinterpret_cast<std::int64_t>(box), 0);
}

}  // namespace korvane::kit
