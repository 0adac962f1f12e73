#include "QMenuForm.h"

#include <algorithm>
#include <cmath>

#include "Globals.h"
#include "CtrlGeometry.h"
#include "Painter.h"
#include "QuantPalette.h"

namespace quantdesk {

namespace {

using korvane::kit::TPainter;

}  // namespace

// ---- QMenuCtrl ----

int QMenuCtrl::VisibleCount() const {
  const int n = int(items.size()) - firstVisible;
  return std::max(0, std::min(n, kRowsPerColumn));
}

D2D_RECT_F QMenuCtrl::ThumbRect() const {
  float w = 0, h = 0;
  GetSize(w, h);
  return {w - kTrackWidth, thumbPos, w, thumbPos + thumbLength};
}

void QMenuCtrl::PlaceThumb() {
  const float content = float(items.size()) * kRowHeight;
  thumbLength = content > 0 ? std::min(itemHeight, itemHeight * itemHeight / content) : itemHeight;
  if (thumbPos < 1) thumbPos = 1;
}

void QMenuCtrl::MsgDraw(void* renderTarget) {
  QuantGlobals& g = Globals();
  TPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect({0, 0, w, h}, QuantColour(kSlotMenuBack));
  DrawFrameInset(painter, w, h, QuantColour(kSlotMenuFrame));
  painter.untrimmed = false;
  for (int i = 0; i < VisibleCount(); ++i) {
    const QMenuItem& item = *items[std::size_t(firstVisible + i)];
    const D2D_RECT_F row = RowRect(itemWidth, i);
    if (item.highlight) painter.FillRect(row, QuantColour(kSlotMenuHighlight));
    const D3DCOLORVALUE text = QuantColour(item.highlight ? kSlotMenuHighlightText : kSlotMenuText);
    float textLeft = row.left + 10;
    if (checkColumn) {
      if (item.checked) painter.DrawRect({row.left + 7, row.top + 4, row.left + 23, row.bottom - 4}, text, true);
      textLeft = row.left + 30;
    }
    painter.DrawText(item.text.c_str(), {textLeft, row.top, row.right, row.bottom}, text, g.text13, 0, 2);
  }
  if (HasThumb()) painter.FillRect(ThumbRect(), QuantColour(kSlotMenuThumb));
}

void QMenuCtrl::MsgMouseMove(unsigned short, int x, int y) {
  const int n = int(items.size());
  if (!menuMode && thumbDrag) {
    const float top = 1, bottom = 1 + itemHeight - thumbLength;
    thumbPos = std::clamp(float(y) - dragOffset_, top, std::max(top, bottom));
    firstVisible = std::max(0, int(std::floor(float(n) * (thumbPos - 1) / itemHeight)));
    firstVisible = std::min(firstVisible, std::max(0, n - kRowsPerColumn));
    Redraw();
    return;
  }
  bool lit = false;
  for (int i = 0; i < VisibleCount(); ++i) {
    QMenuItem& item = *items[std::size_t(firstVisible + i)];
    const bool under = PointInRect(RowRect(itemWidth, i), x, y);
    if (under && !item.highlight) lit = true;
    item.highlight = under;
  }
  if (lit) Redraw();
}

void QMenuCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  if (!menuMode && (keys & 1) && HasThumb() && PointInRect(ThumbRect(), x, y)) {
    thumbDrag = true;
    dragOffset_ = float(y) - thumbPos;
    SetCapture();
    return;
  }
  if (spi && (keys & 1)) {
    QMenuSpi* receiver = spi;
    std::vector<QMenuItem*> chosen;
    for (int i = 0; i < VisibleCount(); ++i)
      if (PointInRect(RowRect(itemWidth, i), x, y)) chosen.push_back(items[std::size_t(firstVisible + i)].get());
    for (QMenuItem* item : chosen) receiver->OnMenuItem(item);
    receiver->OnMenuClose();
  }
  EndMenu();
}

void QMenuCtrl::MsgMouseUp(unsigned short, int, int) {
  if (menuMode || !thumbDrag) return;
  thumbDrag = false;
  KillCapture();
}

void QMenuCtrl::OnKey(unsigned vkey) {
  if (menuMode) return;
  const int n = int(items.size());
  if (vkey == 0x0D) {
    if (selected < 0 || selected >= n) return;
    if (spi) {
      QMenuSpi* receiver = spi;
      receiver->OnMenuItem(items[std::size_t(selected)].get());
      receiver->OnMenuClose();
    }
    EndMenu();
    return;
  }
  int step = 0;
  if (vkey == 0x26 && selected > 0) step = -1;
  if (vkey == 0x28 && selected + 1 < n) step = 1;
  if (vkey != 0x26 && vkey != 0x28) return;
  selected += step;
  if (step != 0 && firstVisible + selected >= kRowsPerColumn) {
    const int next = firstVisible + step;
    if (next >= 0 && next <= n - kRowsPerColumn) {
      firstVisible = next;
      thumbPos = float(firstVisible) / float(n) * itemHeight + 1;
    }
  }
  for (int i = 0; i < n; ++i) items[std::size_t(i)]->highlight = i == selected;
  Redraw();
}

void QMenuCtrl::EndMenu() {
  KillCapture();
  if (VLForm* form = GetOwnerForm()) form->Close();
}

// ---- QMenuForm ----

QMenuForm::QMenuForm(VLForm* owner, QMenuSpi* spi) : VLForm(owner), list_(new QMenuCtrl()) {
  list_->spi = spi;
  if (!AddInline(list_)) {
    delete list_;
    list_ = nullptr;
  }
}

void QMenuForm::AddItem(int id, const wchar_t* text, void* data) {
  if (!list_) return;
  auto item = std::make_unique<QMenuItem>();
  item->id = id;
  item->text = text ? text : L"";
  if (item->text.size() > 50) item->text.resize(50);
  item->data = data;
  const int k = int(list_->items.size());
  if (list_->menuMode) {
    item->x = float(k / QMenuCtrl::kRowsPerColumn) * list_->itemWidth + 1;
    item->y = float(k % QMenuCtrl::kRowsPerColumn) * list_->itemHeight + 1;
  }
  list_->items.push_back(std::move(item));
}

void QMenuForm::Popup(int x, int y) {
  if (!list_) return;
  const int n = int(list_->items.size());
  float w = 0, h = 0;
  if (list_->menuMode) {
    const int columns = (n + QMenuCtrl::kRowsPerColumn - 1) / QMenuCtrl::kRowsPerColumn;
    w = float(columns) * list_->itemWidth;
    h = float(std::min(n, QMenuCtrl::kRowsPerColumn)) * list_->itemHeight;
  } else {
    w = list_->itemWidth;
    h = list_->itemHeight;
    list_->PlaceThumb();
  }
  SetPos(x, y);
  SetSize(unsigned(w + 2), unsigned(h + 2));
  list_->SetPos(0, 0);
  list_->SetSize(w + 2, h + 2);
  ShowTop(0, nullptr);
  list_->SetCapture();
}

}  // namespace quantdesk
