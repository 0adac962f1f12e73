/*
 * Lays out, paints and drives a pop-up menu whose items run down columns of rowsPerColumn_ rows.
 * The form fills the control's item list and sizes the window in Popup; from then on the control
 * holds the mouse capture and works from firstColumn_, the leftmost column shown. Painting and hit
 * testing share ItemRect, so both follow a scroll at once. Set the rows per column before adding
 * items, and add the items before Popup, which derives the size from them.
 */
#include "QMenuForm.h"

#include <algorithm>
#include <cwchar>

#include "D2dPainter.h"
#include "QuoteSkin.h"

namespace quoteboard {
namespace {
// The skin's slots for the menu.
constexpr int kBackSlot = 42, kBorderSlot = 6, kTextSlot = 7, kHighTextSlot = 2, kHighFillSlot = 8;
constexpr int kTextFormat = 3, kIconFormat = 27;
constexpr std::uint32_t kMarkColour = 0xBE140A;
constexpr int kVisibleColumns = 5;
}  // namespace

QMenuForm::QMenuForm(VLForm* owner, QMenuSpi* receiver) : VLForm(owner), ctrl_(new QMenuCtrl(this, receiver)) {
  AddInline(ctrl_);
}

void QMenuForm::AddItem(int id, const wchar_t* text, void* data, bool checked, bool hasSubMenu) {
  auto item = std::make_unique<QMenuItem>();
  item->Id = id;
  // Copies at most 50 characters; the zeroed 51st ends a longer text.
  if (text) std::wcsncpy(item->Text, text, 50);
  const int index = static_cast<int>(ctrl_->items_.size());
  // Top is fixed from the row count in force now and is not recomputed later. With 10 rows of
  // height 25, item 13 is in row 3 and gets 3 * 25 + 1 = 76.
  item->Top = (index % ctrl_->rowsPerColumn_) * ctrl_->itemHeight_ + 1;
  item->Data = data;
  item->Checked = checked;
  item->HasSubMenu = hasSubMenu;
  ctrl_->items_.push_back(std::move(item));
}

void QMenuForm::SetCheckStyle(int style) { ctrl_->checkStyle_ = style; }
void QMenuForm::SetColumnWidth(int width) { ctrl_->columnWidth_ = width; }
// At least 1, because the row count is a divisor in AddItem, Columns and ItemRect.
void QMenuForm::SetRowsPerColumn(int rows) { ctrl_->rowsPerColumn_ = std::max(1, rows); }

void QMenuForm::Popup(int x, int y, int placement) {
  QMenuCtrl& c = *ctrl_;
  const int n = static_cast<int>(c.items_.size());
  const int total = c.columnWidth_ * c.Columns();
  const int width = std::min(kVisibleColumns * c.columnWidth_ + 2, total + 2);
  // Past five columns the form grows by 8 for the scroll bar. 60 items in 10 rows make 6 columns
  // of 134: total is 804, width 672, height 250 + 10 = 260, and the bar starts at 251.
  const int height = c.itemHeight_ * std::min(n, c.rowsPerColumn_) + (total > width - 2 ? 10 : 2);
  c.scrollBar_.Place(1, height - 9, static_cast<unsigned>(width - 2), 8);
  c.scrollBar_.SetRange(float(total), float(width - 2));
  switch (placement) {
    case 0: SetPos(x - width, y - height); break;
    case 1: SetPos(x - width, y); break;
    case 2: SetPos(x, y - height); break;
    case 3: SetPos(x, y); break;
    default: break;
  }
  SetSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
  c.SetPos(0, 0);
  c.SetSize(float(width), float(height));
  ShowTop(0, nullptr);
  // With the capture held, a press outside the menu also reaches OnMouseDown, which closes it.
  c.SetCapture();
}

QMenuCtrl::QMenuCtrl(QMenuForm* form, QMenuSpi* receiver) : form_(form), receiver_(receiver) {}

int QMenuCtrl::Columns() const {
  const int n = static_cast<int>(items_.size());
  // Rounds up: 23 items in 10 rows give 32 / 10 = 3 columns, and an empty menu gives 0.
  return (n + rowsPerColumn_ - 1) / rowsPerColumn_;
}

D2D_RECT_F QMenuCtrl::ItemRect(int i) const {
  // Callers start at the first shown column; for an earlier item the division would round towards
  // zero and misplace it.
  const float x = float(columnWidth_ * ((i - rowsPerColumn_ * firstColumn_) / rowsPerColumn_) + 1);
  const float y = float(items_[i]->Top);
  return {x, y, x + float(columnWidth_), y + float(itemHeight_)};
}

QMenuItem* QMenuCtrl::ItemAt(int x, int y) const {
  for (int i = firstColumn_ * rowsPerColumn_; i < static_cast<int>(items_.size()); ++i) {
    const D2D_RECT_F r = ItemRect(i);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return items_[i].get();
  }
  return nullptr;
}

void QMenuCtrl::OnDraw(void* target, char) {
  D2dPainter painter(target);
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  float w, h;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, skin.Colour(kBackSlot));
  painter.DrawRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, skin.Colour(kBorderSlot), 1, 0, false, false);
  for (int i = firstColumn_ * rowsPerColumn_; i < static_cast<int>(items_.size()); ++i) {
    const QMenuItem& item = *items_[i];
    const D2D_RECT_F r = ItemRect(i);
    // Items are in column order, so once one starts past the right edge the rest do too.
    if (r.left >= w) break;
    if (item.Highlighted) painter.FillRect(r, skin.Colour(kHighFillSlot));
    const std::uint32_t text = skin.Colour(item.Highlighted ? kHighTextSlot : kTextSlot);
    float indent = 10;
    if (checkStyle_) {
      indent = 30;
      if (item.Checked) painter.DrawCheckMark({r.left + 7, r.top + 4, r.left + 30 - 7, r.bottom - 4}, text);
    }
    const D2D_RECT_F textRect{r.left + indent, r.top, r.right, r.bottom};
    painter.DrawText(item.Text, skin.Format(kTextFormat), textRect, 4, text);
    if (item.HasSubMenu) {
      D2D_SIZE_F size{};
      MeasureText(item.Text, skin.Format(kTextFormat), size);
      painter.DrawText(L"\xE743", skin.Format(kIconFormat), {textRect.left + size.width + 2, r.top, r.right, r.bottom},
                       4, kMarkColour);
    }
  }
  scrollBar_.Draw(painter);
}

void QMenuCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  KillCapture();
  if (closing_) return;
  // A press on the scroll bar, on its track as on its thumb, with any
  // button, keeps the menu open; a left press on the thumb drags it.
  if (scrollBar_.OnTrack(x, y)) {
    if (keys & MK_LBUTTON) scrollBar_.HitThumb(x, y);
    SetCapture();
    return;
  }
  // A left press outside every item still reports OnMenuClose; a press with another button closes
  // the menu without telling the receiver.
  if (receiver_ && (keys & MK_LBUTTON)) {
    if (QMenuItem* item = ItemAt(x, y)) {
      form_->Hide();
      receiver_->OnMenuItem(item);
    }
    receiver_->OnMenuClose();
  }
  // Closed, not deleted here: the form (and this control) go once this
  // press's handling is over.
  closing_ = true;
  form_->Close();
}

void QMenuCtrl::OnMouseMove(unsigned short, int x, int y) {
  float w, h;
  GetSize(w, h);
  float pos = 0;
  if (scrollBar_.Drag(&pos)) {
    // Inverse of the thumb position set in OnMouseWheel: with 8 columns and w 672, column 2 puts
    // the thumb at 168.5, and 167.5 / 670 * 8 gives 2 again.
    firstColumn_ = std::max(0, static_cast<int>((pos - 1) / (w - 2) * Columns()));
    Redraw();
    return;
  }
  bool newly = false;
  for (int i = firstColumn_ * rowsPerColumn_; i < static_cast<int>(items_.size()); ++i) {
    const D2D_RECT_F r = ItemRect(i);
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    if (inside && !items_[i]->Highlighted) newly = true;
    items_[i]->Highlighted = inside;
  }
  if (newly) Redraw();
}

void QMenuCtrl::OnMouseUp(unsigned short keys, int, int) {
  if (keys & MK_LBUTTON) scrollBar_.EndDrag();
}

void QMenuCtrl::OnMouseWheel(unsigned short, short delta) {
  if (delta == 0) return;
  int d = delta;
  // Smaller turns count as one full notch, as the division by 120 would otherwise drop them.
  if (d > 0 && d < 120) d = 120;
  if (d < 0 && d > -120) d = -120;
  const int next = firstColumn_ - d / 120;
  // A step beyond either end is ignored whole, not shortened: from column 1, a delta of 240 asks
  // for -1 and nothing moves. Below five columns no step passes.
  if (next >= 0 && next <= Columns() - kVisibleColumns) {
    firstColumn_ = next;
    float w, h;
    GetSize(w, h);
    scrollBar_.SetThumbPos(1 + (w - 2) * float(next) / float(Columns()));
  }
  Redraw();
}

}  // namespace quoteboard
