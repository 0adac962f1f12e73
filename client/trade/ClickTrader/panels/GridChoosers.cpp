/*
 * Draws and drives an account drop-down with a search edit, a flat drop-down box and a
 * half-transparent cover. The account box keeps its own items and its list holds a copy, refreshed
 * when the drop-down opens, so a row number fits both only while the two agree. A click on a row
 * or Enter in the search edit ends in Pick, which sets the selection, closes the drop-down and
 * then tells the owner. Typing removes no rows; it scrolls to the first match. Wheel, thumb drag
 * and type-ahead change TopRow and then call PlaceThumb, which moves the thumb to match.
 */
#include "GridChoosers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "Factories.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "Theme.h"
#include <platform/Codepage.h>
#include <platform/gfx/Gfx.h>

namespace clicktrader {

namespace {

constexpr int kLegelPicked = 1039;
constexpr float kLegelThumbWidth = 8;

// Compares character by character with towlower, so the result follows the C locale; texts of
// different length never match.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// a-z as A-Z, nothing else changed (the type-ahead's rule).
std::wstring LegelUpperAscii(std::wstring text) {
  // The length stays the same, which lets OnSearchChange compare exactly search.size() characters
  // of the shown text.
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
  return text;
}

std::wstring LegelBatchText(int n) { return TMouseLang::GetText("BatchCfg", n); }

// The right-hand text of a row: the holder's name, or the group's.
std::wstring LegelSecondColumn(const TAccountChoice* account) {
  // A missing account, group or user gives an empty column rather than an error, so a row can be
  // drawn with its left text alone.
  if (account == nullptr) return L"";
  if (account->kind == 2) {
    if (account->group == nullptr) return L"";
    const auto& name = account->group->GroupName;
    // The name is a fixed array that may be filled to its last byte, so strnlen bounds the read.
    // The group's name is converted with ToWide's default code page, the user's name below as
    // UTF-8.
    return LegelBatchText(12) + L": " + platform::ToWide(std::string(name, strnlen(name, sizeof name)));
  }
  if (account->user == nullptr) return L"";
  const auto& name = account->user->Name;
  const std::size_t n = strnlen(name, sizeof name);
  std::wstring wide = platform::ToWide(std::string(name, n), platform::kCodePageUtf8);
  // A name of more than 100 wide characters is left out altogether, not cut.
  return wide.size() <= 100 ? wide : L"";
}

}  // namespace

// ---- TLegelList ------------------------------------------------------------------

TLegelList::TLegelList() {
  Search = NewEdit(this);
  Search->SetFrameWeight(1);
  BindMouseHandlers();
}

void TLegelList::BindMouseHandlers() {
  // The wheel is bound on the search edit too, so the list also scrolls when the edit is the one
  // that receives the wheel.
  Search->SetOnMouseWheel(static_cast<VCCallback*>(this), static_cast<VCOnMouseWheel>(&TLegelList::OnListWheel));
}

// Takes the rows over but not the accounts they point at, which must outlive them here. A
// selection still in range is kept by number, even if that row now holds another account;
// otherwise it becomes -1.
void TLegelList::SetItems(std::vector<Item> items) {
  Items = std::move(items);
  ItemCount = int(Items.size());
  if (SelectedRow >= ItemCount) SelectedRow = -1;
  HoverValid = false;
  ResetScroll();
}

// The height left for rows and thumb. With a frame of 1 and a height of 159 it is 159 - 2 - 32 =
// 125, just five rows of 25.
float TLegelList::Track() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return std::max(0.0f, h - 2 * GetFrameWeight() - kSearchBand);
}

void TLegelList::ResetScroll() {
  TopRow = 0;
  if (ItemCount <= VisibleRows) {
    ThumbShown = false;
    ThumbRect.top = ThumbRect.bottom = 0;
    return;
  }
  // The thumb takes the visible share of the track: 5 of 10 rows on a track of 125 gives 62.499,
  // cut to 62. The small addend keeps the divisor above zero and makes the result a hair smaller.
  ThumbHeight = int(VisibleRows / (ItemCount + 0.0001) * Track());
  ThumbRect.top = GetFrameWeight() + kSearchBand;
  ThumbRect.bottom = ThumbRect.top + float(ThumbHeight);
  ThumbShown = true;
}

// Must follow each change of TopRow. With 10 rows, a track of 125 and TopRow 5 the thumb starts
// 62.5 below the search band and, being 62 high, ends just inside the track.
void TLegelList::PlaceThumb() {
  if (!ThumbShown) return;
  ThumbRect.top = float(GetFrameWeight() + kSearchBand + TopRow / (ItemCount + 0.0001) * Track());
  ThumbRect.bottom = ThumbRect.top + float(ThumbHeight);
}

// With duplicate texts the first row wins. No match leaves SelectedRow at -1, and neither the
// scroll position nor the owner is touched.
void TLegelList::SelectByText(const std::wstring& text) {
  SelectedRow = -1;
  for (int i = 0; i < ItemCount; ++i)
    if (Items[std::size_t(i)].text == text) {
      SelectedRow = i;
      break;
    }
  HoverRow = -1;
  HoverValid = false;
}

int TLegelList::HitRow(int x, int y) const {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  const float top = fw + kSearchBand;
  // Points in the search band belong to no row. The test has to come first, because the cast below
  // rounds towards zero and would turn a point slightly above the rows into the first one.
  if (RowHeight <= 0 || y < top || !(x > fw && x < w)) return -1;
  // With a frame of 1, y = 60 and TopRow 3, (60 - 33) / 25 is 1.08, so the hit is row 1 + 3 = 4.
  const int row = int((y - top) / float(RowHeight)) + TopRow;
  if (row >= ItemCount || row >= TopRow + VisibleRows) return -1;
  return row;
}

void TLegelList::OnListWheel(void*, unsigned short, short delta) {
  if (!ThumbShown) return;
  // One message moves one row, whatever the size of delta. The lower limit is the last full page:
  // 8 items with 5 visible stop at TopRow 3.
  if (delta < 0) TopRow = std::min(TopRow + 1, std::max(0, ItemCount - VisibleRows));
  else TopRow = std::max(0, TopRow - 1);
  PlaceThumb();
  Redraw();
}

void TLegelList::MsgMouseWheel(unsigned short keys, short delta) { OnListWheel(this, keys, delta); }

void TLegelList::DragTo(int y) {
  // The inverse of PlaceThumb: the thumb's top over the track gives the row.
  const float track = Track();
  if (track <= 0) return;
  // dragDY_ is the distance from the thumb's middle at which it was gripped; taking it off keeps
  // the thumb from jumping to the pointer when the drag starts.
  const float top = float(y) - dragDY_ - float(ThumbHeight) / 2 - (GetFrameWeight() + kSearchBand);
  const double exact = double(top) * ItemCount / track;
  // Rounds to the nearest row with halves going down: 2.5 gives ceil(2.0) = 2. The limit at 0
  // comes last, so it also holds when there are fewer items than visible rows.
  int row = int(std::ceil(exact - 0.5));
  row = std::min(row, ItemCount - VisibleRows);
  TopRow = std::max(row, 0);
  PlaceThumb();
  Redraw();
}

void TLegelList::MsgMouseDown(unsigned short, int x, int y) {
  // The thumb is tested before the rows because HitRow accepts its column as part of a row. The
  // capture keeps moves coming when the pointer leaves the list during a drag; MsgMouseUp releases
  // it.
  if (ThumbShown && x >= ThumbRect.left && x <= ThumbRect.right && y >= ThumbRect.top && y <= ThumbRect.bottom) {
    dragging_ = true;
    dragDX_ = float(x) - (ThumbRect.left + ThumbRect.right) / 2;
    dragDY_ = float(y) - (ThumbRect.top + ThumbRect.bottom) / 2;
    SetCapture();
    return;
  }
  const int row = HitRow(x, y);
  if (row < 0) return;
  SelectedRow = row;
  Redraw();
  // Called last, with SelectedRow already set, since the owner may close the drop-down from here.
  if (OnPick != nullptr) OnPick(PickOwner, this, row);
}

void TLegelList::MsgMouseMove(unsigned short, int x, int y) {
  if (dragging_) {
    DragTo(y);
    return;
  }
  HoverValid = false;
  const int row = HitRow(x, y);
  if (row >= 0) {
    HoverRow = row;
    HoverValid = true;
  }
  Redraw();
}

void TLegelList::MsgMouseUp(unsigned short, int, int y) {
  if (!dragging_) return;
  // The release point counts as the last step of the drag, so the list ends where the button came
  // up even without a move just before.
  DragTo(y);
  dragging_ = false;
  KillCapture();
}

void TLegelList::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  Search->SetPos(5, 5);
  Search->SetSize(std::max(w - 10, 0.0f), 22);
  // The thumb's left and right edges are set only here. ResetScroll then renews its height for the
  // new track, which also takes the list back to the top row.
  ThumbRect.right = w - GetFrameWeight() - 1;
  ThumbRect.left = ThumbRect.right - kLegelThumbWidth;
  ResetScroll();
}

void TLegelList::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Theme(BaseBack));
  D3DCOLORVALUE normal{}, down{};
  GetTextColor(normal, VC_STATUS_NORMAL);
  GetTextColor(down, VC_STATUS_DOWN);
  // While the thumb is shown the rows' text ends 2 pixels before it, so the right-hand names are
  // not covered.
  const float right = ThumbShown ? w - fw - kLegelThumbWidth - 2 : w - fw - 2;
  for (int i = TopRow, drawn = 0; i < ItemCount && drawn < VisibleRows; ++i, ++drawn) {
    const float y = fw + kSearchBand + float(RowHeight) * float(i - TopRow);
    const bool hover = HoverValid && i == HoverRow;
    if (hover) {
      D3DCOLORVALUE fill = HoverColor;
      fill.a = 0.5f;
      painter.FillRect({fw + 1, y, w - fw, y + float(RowHeight)}, fill);
    }
    const Item& item = Items[std::size_t(i)];
    const D3DCOLORVALUE colour = hover ? down : normal;
    painter.DrawText(item.text.c_str(), {fw + 3, y, right, y + float(RowHeight)}, colour, GetTxtFormat(), 0, 2);
    painter.DrawText(LegelSecondColumn(item.account).c_str(), {fw + 3, y, right, y + float(RowHeight)}, colour,
                     GetTxtFormat(), 1, 2);
  }
  painter.DrawRect({1, 1, w, h}, Theme(LineColor), false);
  if (ThumbShown) painter.FillRect(ThumbRect, Theme(ScrollBarColor));
}

// ---- TLegelCombox ----------------------------------------------------------------

TLegelCombox::TLegelCombox() {
  SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  ListTextColor = Theme(TextColor);
  // The list has to exist before ApplyColours runs, which writes to it and to its search edit.
  list_ = new TLegelList();
  list_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  list_->OnPick = &TLegelCombox::OnListPick;
  list_->PickOwner = this;
  list_->Search->Owner = this;
  list_->Search->OnNotify = &TLegelCombox::OnSearchNotify;
  list_->Search->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&TLegelCombox::OnSearchKey));
  SetDownCtrl(list_);
  list_->SetSize(187, 159);
  ApplyColours();
}

TLegelCombox::~TLegelCombox() {
  SetDownCtrl(nullptr);  // the box hosts the list; it stays ours to free
  delete list_;
}

void TLegelCombox::AddAccount(const std::wstring& text, const TAccountChoice* account) {
  TLegelList::Item item;
  // Text is limited to 259 characters. The account pointer is only borrowed, so its entry must
  // stay alive until ClearAccounts.
  item.text = text.size() < 260 ? text : text.substr(0, 259);
  item.account = account;
  items_.push_back(std::move(item));
  ItemsChanged = true;
}

void TLegelCombox::ClearAccounts() {
  // The list's copy points at the entries being replaced: it goes now, not
  // at the next opening (the opening paints before the copy is refreshed).
  list_->SetItems({});
  items_.clear();
  CurSel = -1;
  Text.clear();
  ItemsChanged = true;
  RedrawLater();
}

std::wstring TLegelCombox::DisplayText(int index) const {
  if (index < 0 || std::size_t(index) >= items_.size()) return L"";
  const TLegelList::Item& item = items_[std::size_t(index)];
  if (item.account != nullptr && item.account->kind == 2) return LegelBatchText(0) + L":" + item.text;
  return item.text;
}

void TLegelCombox::SetCurSel(int index) {
  if (index < 0 || std::size_t(index) >= items_.size()) return;
  Text = DisplayText(index);
  CurSel = index;
  // The list is searched by the plain text, without the group prefix. With duplicate texts it
  // marks the first such row while CurSel keeps the exact index. The owner is not told here, only
  // in Pick.
  list_->SelectByText(items_[std::size_t(index)].text);
  RedrawLater();
}

bool TLegelCombox::SelectByText(const std::wstring& text) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Compares the text with its prefix, so a batch group and an account of the same number stay
    // apart.
    if (!SameIgnoringCase(DisplayText(int(i)), text)) continue;
    SetCurSel(int(i));
    return true;
  }
  return false;
}

const TAccountChoice* TLegelCombox::CurrentAccount() const {
  if (CurSel < 0 || std::size_t(CurSel) >= items_.size()) return nullptr;
  return items_[std::size_t(CurSel)].account;
}

void TLegelCombox::ApplyColours() {
  // The call for all states comes first and the single states after it; the other way round it
  // would overwrite them.
  SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  SetTextColor(Theme(DisabledTextColor), VC_STATUS_DISABLE);
  SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  ListTextColor = Theme(TextColor);
  list_->SetTextColor(ListTextColor, VC_STATUS_NORMAL);
  list_->SetTextColor(ListTextColor, VC_STATUS_DOWN);
  list_->HoverColor = Theme(AccentColor);
  list_->Search->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  list_->Search->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  list_->Search->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  RedrawLater();
}

void TLegelCombox::MsgShowDown(VCFrameCtrl*) {
  list_->Search->SetText(L"");
  list_->Search->SetFocus();
  if (!ItemsChanged) return;
  // Until this copy is made the list may still hold older rows. The selection is set again because
  // SetItems keeps only a row number.
  list_->SetItems(items_);
  if (CurSel >= 0) list_->SelectByText(items_[std::size_t(CurSel)].text);
  ItemsChanged = false;
  list_->Redraw();
}

void TLegelCombox::DoMsgTimer() {
  // The base class's timer work is held back while the drop-down is open and the search edit has
  // the focus.
  if (IsDown() && list_->Search->IsFocus()) return;
  korvane::kit::TDownBox::DoMsgTimer();
}

void TLegelCombox::MsgSize(float w, float h) {
  korvane::kit::TDownBox::MsgSize(w, h);
  list_->SetTextColor(ListTextColor, VC_STATUS_NORMAL);
  list_->HoverColor = Theme(AccentColor);
  list_->OnPick = &TLegelCombox::OnListPick;
  list_->PickOwner = this;
  list_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  list_->SetSize(187, 159);
}

void TLegelCombox::Pick(int row) {
  // Enter passes SelectedRow unchecked, so -1 for no selection arrives here and ends without
  // closing or telling anyone.
  if (row < 0 || std::size_t(row) >= items_.size()) return;
  SetCurSel(row);
  if (IsDown()) HideDown(0);
  // Sent last, so the owner already reads the new CurSel and CurrentAccount when it hears of the
  // pick. Picking the current row again is told again.
  if (Owner != nullptr) Owner->OnMessage(kLegelPicked, reinterpret_cast<std::int64_t>(this), 0);
}

void TLegelCombox::OnListPick(void* owner, TLegelList*, int row) { static_cast<TLegelCombox*>(owner)->Pick(row); }

void TLegelCombox::OnSearchNotify(void* owner, korvane::kit::TEdit*, int code) {
  if (code == 13) return;
  static_cast<TLegelCombox*>(owner)->OnSearchChange();
}

void TLegelCombox::OnSearchKey(void*, unsigned char& vkey, unsigned int&) {
  if (vkey == VK_ESCAPE) {
    // Esc closes without a pick: the selection stays and the owner hears nothing.
    if (IsDown()) HideDown(1);
  } else if (vkey == VK_RETURN) {
    Pick(list_->SelectedRow);
  }
}

void TLegelCombox::OnSearchChange() {
  wchar_t typed[101] = {};
  list_->Search->GetText(typed, 101);
  const std::wstring search = LegelUpperAscii(typed);
  const int count = int(list_->Items.size());
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i) {
    const TLegelList::Item& item = list_->Items[std::size_t(i)];
    std::wstring shown = item.account != nullptr && item.account->kind == 2 ? LegelBatchText(0) + L":" + item.text : item.text;
    // Matches from the start of the shown text, so a group is found by its prefix first. An empty
    // search matches the first row, which brings the list back to its top.
    if (LegelUpperAscii(shown).compare(0, search.size(), search) == 0) found = i;
  }
  if (found < 0) return;
  // The match becomes the top row unless that would leave blank rows below: with 8 items a match
  // at 6 gives TopRow 3 and stands fourth in view.
  list_->TopRow = std::max(0, std::min(found, count - list_->VisibleRows));
  list_->SelectedRow = found;
  list_->PlaceThumb();
  list_->Redraw();
  Redraw();
}

TGridCombox::TGridCombox() {
  SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TGridCombox::OnClick));
}

void TGridCombox::OnClick(void*, unsigned short, int, int) { ShowDown(); }

void TGridCombox::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, GetBackColor());
  painter.DrawText(Text.c_str(), {0, 0, w, h}, GetTextColor(), korvane::kit::GetMouseIconFont()->Text13, 2, 2);
  // Without a path the box keeps its back and text and lacks only the corner mark.
  if (!painter.CreatePath()) return;
  platform::gfx::PathGeometry* path = painter.Path();
  path->SetFillMode(platform::gfx::FillMode::Winding);
  // A triangle with legs of 5 in the lower right corner; in a box of 63 by 25 its points are (60,
  // 22), (55, 22) and (60, 17).
  path->BeginFigure({w - 3, h - 3}, platform::gfx::FigureBegin::Filled);
  path->AddLine({w - 8, h - 3});
  path->AddLine({w - 3, h - 8});
  path->EndFigure(platform::gfx::FigureEnd::Closed);
  path->Close();
  painter.FillPath(GetTextColor());
}

TGridCombox* NewGridCombox(VLCtrl* parent) {
  auto* box = new TGridCombox();
  AddComBox(parent, box);
  box->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
  box->SetBackColor(Theme(GreyColor), VC_STATUS_HOVER);
  box->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  box->SetFrameWeight(0);
  box->TextAlign = 2;
  return box;
}

void TDisableView::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  D3DCOLORVALUE grey = Theme(GreyColor);
  // The alpha of one half lets the page beneath show through.
  grey.a = 0.5f;
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, grey);
}

}  // namespace clicktrader
