// The option grid's input: keys, the mirrored scroll bars, clicks on the
// underlying strip, the rows, the header and the strategy bar, double
// clicks, hover over the strike header, the three drop-down lists and the
// messages the pushes and AutoOrder's listener post. UI thread only, except
// OnOptionLegs (any thread), which only posts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "BoardContext.h"
#include "BoardLog.h"
#include "GridSkin.h"
#include "GridUtils.h"
#include "OptionGridControl.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

// A null contract gives an empty code. strnlen stops at the array's size, so a number that fills
// ContractNo without a terminator is still read within bounds.
std::string InputCode(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

// A price of the click linkage in the contract's own format.
std::string OptionLinkPrice(double value, const korvane::TContractEntry* contract) {
  // Without ClientLink or the contract's commodity the price falls back to plain %g. Otherwise a
  // Denominator of 2 or more takes FormatPrice with the commodity's precision, and the rest take
  // the contract's own format.
  korvane::IClientLink* link = Context().clientLink;
  char out[64] = {};
  if (!link || !contract || !contract->Commodity) {
    std::snprintf(out, sizeof(out), "%g", value);
    return out;
  }
  const auto& core = contract->Commodity->Core;
  if (core.Denominator >= 2)
    link->FormatPrice(value, core.Precision, 1, out, false, false);
  else
    link->FormatContractPrice(value, contract->Commodity, out, false, false);
  // The last byte is forced to zero so that building the string from the buffer ends inside it.
  out[sizeof(out) - 1] = 0;
  return out;
}

// An unset field gives an empty text, so the linkage command then carries "LastP=;" rather than a
// zero price. The value is held as raw bytes and is copied into a double instead of being read
// through a cast pointer.
std::string HeldPrice(const korvane::TQuoteField& f, const korvane::TContractEntry* contract) {
  if (!f.Set) return {};
  double v;
  std::memcpy(&v, f.Value, sizeof(v));
  return OptionLinkPrice(v, contract);
}

// Right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool InRect(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The option strategy dialog's answer finds its grid by generation.
std::map<std::uint64_t, OptionGridControl*>& StrategyDialogGrids() {
  // Keyed by generation rather than by pointer: the dialog can answer after its grid has gone, and
  // the lookup then fails instead of yielding a dead pointer.
  static std::map<std::uint64_t, OptionGridControl*> grids;
  return grids;
}

}  // namespace

void OptionGridControl::ForgetDialogLink() { StrategyDialogGrids().erase(generation_); }

// ---- Keys ----------------------------------------------------------------------------

void OptionGridControl::OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) {
  // Without a series no key is handled at all, not even those the base grid would take.
  if (!series_) return;
  // count is the number of strikes in the whole series, shown the number of rows now on the page.
  // topRow_ and selectedRow_ index the whole series.
  const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
  const int shown = static_cast<int>(StrikeRows().size());
  switch (vkey) {
    case VK_UP:
    case VK_DOWN:
      if (!StepStrike(vkey == VK_UP ? -1 : 1)) return;
      Redraw();
      SendContractCommand(vkey == VK_UP ? "VK_UP" : "VK_DOWN", GetSelectedContract());
      return;
    case VK_PRIOR:
    case VK_NEXT: {
      // At least one row, so that a page without rows still gives a step.
      const int step = std::max(1, shown);
      const int target = vkey == VK_PRIOR ? topRow_ - step : topRow_ + step;
      // Paging stops once the edge is on screen: with 40 strikes, 15 shown and topRow_ 25, 25 + 15
      // reaches 40 and Page Down does nothing. An overshooting target is left to ScrollToStrike,
      // which keeps it within the strikes.
      if ((vkey == VK_PRIOR && topRow_ < 1) || (vkey == VK_NEXT && topRow_ + shown >= count)) return;
      ScrollToStrike(target);
      RefreshOptionRows(false, false);
      InvalidateAll();
      Redraw();
      return;
    }
    case VK_LEFT:
    case VK_RIGHT:
      break;
    default:
      GridControl::OnKeyDown(vkey, lParam, sys);
      return;
  }
  if (!plate_) return;
  if (vkey == VK_LEFT) {
    if (firstColumn_ <= 0) return;
    --firstColumn_;
  } else {
    // Moving right ends when the last visible column is already the first one shown, or earlier
    // when the thumb has reached the end of its track.
    if (firstColumn_ >= plate_->VisibleColumnCount() - 1 || hScroll_.IsAtEnd()) return;
    ++firstColumn_;
  }
  ColumnsMoved();
  Redraw();
}

bool OptionGridControl::StepStrike(int delta) {
  if (!series_) return false;
  const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
  const int shown = static_cast<int>(StrikeRows().size());
  // With nothing selected (-1), a step down lands on row 0, while a step up gives -2 and is
  // refused.
  const int next = selectedRow_ + delta;
  if (next < 0 || next >= count) return false;
  selectedRow_ = next;
  if (next < topRow_) ScrollToStrike(next);
  // Scrolls just far enough to make the new row the last one shown: with topRow_ 10, 15 rows shown
  // and next 25, the top becomes 25 - 15 + 1 = 11.
  if (next >= topRow_ + shown) ScrollToStrike(next - shown + 1);
  RefreshOptionRows(false, false);
  if (korvane::QGridSpi* spi = FrameSpi()) {
    if (const korvane::TContractEntry* c = GetSelectedContract()) {
      char strike[11] = {};
      GetSelectedStrikeText(strike);
      spi->OnOptionSelected(c, strike);
    }
    // Sent even when the selected side has no contract at this strike; OnOptionSelected above
    // needs one.
    spi->OnSelectionChanged();
  }
  InvalidateAll();
  return true;
}

// Places the call thumb as far left of the strike column as the put thumb lies right of it. With
// putLeft 500, callRight 350 and the put thumb at 560, the call thumb goes to 290. It reads
// hScroll_, so that bar must be set first.
void OptionGridControl::MirrorCallBar() {
  const float putLeft = layout_.putRows.left;
  const float callRight = layout_.callRows.right;
  callHScroll_.SetThumbPos(callRight - (hScroll_.thumbPos() - putLeft));
}

// Follows a change of firstColumn_ made without a drag: sets the put thumb, mirrors it, then
// rebuilds the page for the new columns.
void OptionGridControl::ColumnsMoved() {
  const int all = plate_ ? plate_->VisibleColumnsWidth() : 0;
  const float track = layout_.putRows.right - layout_.putRows.left;
  // Guards the division when no column is visible; the put thumb then stays put. The cast to float
  // keeps the ratio from being cut to an integer: 200 of 1000 on a track of 400 puts the thumb 80
  // right of the put half's edge.
  if (all > 0)
    hScroll_.SetThumbPos(static_cast<float>(plate_->VisibleColumnsWidthFrom(firstColumn_)) / all * track +
                         layout_.putRows.left);
  MirrorCallBar();
  backgroundDirty_ = true;
  RebuildPage();
}

// ---- Mouse ---------------------------------------------------------------------------

void OptionGridControl::OnMouseDown(unsigned short keys, int x, int y) {
  SetFocus();
  if (!series_) return;
  // The rightmost 8 units are left out of the rows, the same strip that OnOptionRowClick and
  // SendOptionLinkage subtract before they halve the width.
  const bool inRows = x >= rowsRect_.left && x < rowsRect_.right - 8 && y >= headerRect_.bottom && y < rowsRect_.bottom;
  if (keys & MK_RBUTTON) {
    if (inRows) OnOptionRowClick(x, y);
    return;
  }
  if (!(keys & MK_LBUTTON)) return;
  if (InRect(layout_.topPanel, x, y)) {
    OnUnderlyingClick(x);
    return;
  }
  // The three thumbs are tested before the rows, so a press on a thumb starts a drag and does not
  // select the strike at that point. The capture keeps the drag going outside the control until
  // OnMouseUp releases it.
  if (hScroll_.HitThumb(x, y)) {
    hThumbDrag_ = true;
    SetCapture();
    return;
  }
  if (callHScroll_.HitThumb(x, y)) {
    callThumbDrag_ = true;
    SetCapture();
    return;
  }
  if (vScroll_.HitThumb(x, y)) {
    vThumbDrag_ = true;
    SetCapture();
    return;
  }
  if (inRows) {
    OnOptionRowClick(x, y);
    return;
  }
  if (y >= headerRect_.top && y < headerRect_.bottom && plate_) {
    // A press on a column edge starts a resize (dragMode_ 2); elsewhere in the header it only
    // notes the column, and OnMouseMove turns that into a move later. The resize remembers the
    // field id, not the index, because the page is rebuilt while the drag goes on.
    const int edge = OptionHitColumnEdge(x);
    leftDown_ = true;
    pressX_ = x;
    pressY_ = y;
    dragPoint_ = {x, y};
    if (edge >= 0) {
      dragMode_ = 2;
      resizingField_ = columns_[edge].FieldId;
    } else {
      pressedColumn_ = OptionHitColumn(x);
    }
    SetCapture();
    return;
  }
  if (!InRect(layout_.strategyBar, x, y) || !legColumnsShown_) return;
  float left = layout_.strategyBar.left;
  // At most nine strategies have a button here. They lie side by side with their own widths: for
  // 80 and 90, a press 100 from the left falls in the second, which covers 80 to 170.
  const std::size_t shown = std::min<std::size_t>(9, strategies_.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const float right = left + strategies_[i].buttonWidth;
    if (x >= left && x < right) {
      SelectStrategy(strategies_[i]);
      InvalidateAll();
      Redraw();
      return;
    }
    left = right;
  }
  // The 110 units after the last button belong to "More"; the rest of the bar does nothing.
  if (x < left || x >= left + 110) return;
  // "More": the whole catalogue in FuncPanels' dialog.
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IMainShellApi* shell = Context().mainShell;
  korvane::IOptionStrategyDlg* dialog = panels && shell ? panels->GetOptionStrategyDlg(shell->GetMainForm()) : nullptr;
  if (!dialog) {
    LogOnce("option-strategy-dialog", "option grid: FuncPanels gives no option strategy dialog; \"more\" does nothing");
    return;
  }
  StrategyDialogGrids()[generation_] = this;
  // The callback's context is the generation number cast to a pointer and is never dereferenced.
  // The callback casts it back and looks the grid up, so an answer after ForgetDialogLink is
  // dropped.
  const std::uint64_t generation = generation_;
  dialog->SetCallback(reinterpret_cast<void*>(static_cast<std::uintptr_t>(generation)), [](void* context, int id) {
    auto found = StrategyDialogGrids().find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(context)));
    if (found != StrategyDialogGrids().end()) found->second->SelectStrategyById(id);
  });
  dialog->Show();
}

// True means the move belongs to a bar drag, also when the bar reports nothing new, and
// OnMouseMove must then stop. The coordinates are unused; the position comes from the bar's own
// Drag.
bool OptionGridControl::DragBars(int x, int y) {
  (void)x;
  (void)y;
  float pos = 0;
  const int all = plate_ ? plate_->VisibleColumnsWidth() : 0;
  const float track = layout_.putRows.right - layout_.putRows.left;
  if (hThumbDrag_ || callThumbDrag_) {
    GridScrollBar& bar = hThumbDrag_ ? hScroll_ : callHScroll_;
    if (!bar.Drag(&pos)) return true;
    // The call bar's thumb measures from the strike column outwards.
    const float offset = hThumbDrag_ ? pos - layout_.putRows.left : layout_.callRows.right - pos;
    // A drag of the call bar is carried over to the put bar, from which MirrorCallBar then sets
    // the call bar again. With callRight 350, putLeft 500 and the call thumb at 290, the offset is
    // 60 and the put thumb goes to 560.
    if (callThumbDrag_) hScroll_.SetThumbPos(layout_.putRows.left + offset);
    // Scales the thumb's offset to the full column width: 60 on a track of 400 with 1000 of
    // columns is 150, and the column lying there becomes the first. A negative answer counts as
    // column 0.
    if (plate_ && track > 0) firstColumn_ = std::max(0, plate_->ColumnAtOffset(static_cast<int>(offset * all / track)));
    MirrorCallBar();
    backgroundDirty_ = true;
    RebuildPage();
    Redraw();
    return true;
  }
  if (vThumbDrag_) {
    if (!vScroll_.Drag(&pos)) return true;
    const float height = rowsRect_.bottom - rowsRect_.top;
    const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
    // The thumb's share of the height becomes a strike index, rounded up: 100 strikes, height 500
    // and an offset of 61 give 12.2, so row 13. A zero height gives row 0.
    topRow_ = height > 0 ? std::max(0, static_cast<int>(std::ceil(count * (pos - rowsRect_.top) / height))) : 0;
    InvalidateAll();
    RefreshOptionRows(true, true);
    Redraw();
    return true;
  }
  return false;
}

void OptionGridControl::OnMouseMove(unsigned short, int x, int y) {
  if (!series_) return;
  if (DragBars(x, y)) return;
  if (dragMode_ == 2 && plate_) {
    const int delta = OptionDragDelta(x);
    for (int i = 0; i < plate_->ColumnCount; ++i) {
      korvane::PlateColumn& c = plate_->Columns[i];
      if (c.FieldId != resizingField_) continue;
      const int width = c.Width + delta;
      // Accepts widths from 15 to 800 (15 + 785), which also fit the 16-bit field. A refused width
      // returns before dragPoint_ moves on and before anything is rebuilt or saved.
      if (width < 15 || width - 15 > 785) return;  // refused without a message
      c.Width = static_cast<std::uint16_t>(width);
    }
    dragPoint_.x = x;
    RebuildPage();
    plate_->SaveQuoteFields();
    Redraw();
    return;
  }
  // The pointer must travel more than 3 from the press before a column starts to move, so a
  // slightly shaky click on the header moves nothing.
  if (leftDown_ && pressedColumn_ >= 0 && std::abs(x - pressX_) > 3) movingColumn_ = true;
  if (movingColumn_) {
    dropColumn_ = OptionHitColumn(x);
    headerDirty_ = true;
    Redraw();
    return;
  }
  // Set on every move that gets this far, so the resize cursor goes away once the pointer leaves a
  // column edge.
  if (y >= headerRect_.top && y < headerRect_.bottom)
    ComSetCursor(OptionHitColumnEdge(x) >= 0 ? 1 : 0);
  else
    ComSetCursor(0);
  if (loginPromptShown_ || UpdateHover(x, y)) Redraw();
}

void OptionGridControl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & MK_RBUTTON) {
    GridControl::OnMouseUp(keys, x, y);
    return;
  }
  if (callThumbDrag_) callHScroll_.EndDrag();
  if (hThumbDrag_) hScroll_.EndDrag();
  if (vThumbDrag_) vScroll_.EndDrag();
  callThumbDrag_ = hThumbDrag_ = vThumbDrag_ = false;
  // Must come before the resets below: DropColumn takes no arguments, and the pressed and target
  // columns are in the members cleared next. A release where no column was hit drops nothing.
  if (movingColumn_ && pressedColumn_ >= 0 && dropColumn_ >= 0) {
    DropColumn();
    RebuildPage();
  }
  movingColumn_ = false;
  pressedColumn_ = dropColumn_ = -1;
  dragMode_ = 0;
  resizingField_ = -1;
  leftDown_ = false;
  KillCapture();
  InvalidateAll();
  Redraw();
}

// Only tells whether the hover state differs from expiryTipShown_; it does not write the flag. The
// zone reaches 30 to either side of the strike header's middle, so a centre of 400 gives 370 to
// 430.
bool OptionGridControl::UpdateHover(int x, int y) {
  const D2D_RECT_F& header = layout_.middleHeader;
  const float centre = (header.left + header.right) / 2;
  const bool inside = std::fabs(x - centre) <= 30 && y >= header.top && y < header.bottom;
  return inside != expiryTipShown_;
}

void OptionGridControl::OnMouseDbClk(unsigned short, int x, int y) {
  SetFocus();
  korvane::QGridSpi* spi = FrameSpi();
  const bool dayChart = QuoteSettings().Base.cQuoteDBClickEnterOper != 0;
  if (InRect(layout_.topPanel, x, y)) {
    if (spi) dayChart ? spi->ShowSeriesDayChart() : spi->ShowSeriesMinuteChart();
    SendCommand("FreshStrategyGraph", "");
    return;
  }
  if (!(x >= rowsRect_.left && x < rowsRect_.right - 8 && y >= rowsRect_.top && y < rowsRect_.bottom)) return;
  const int R = std::max(1, GridRowHeight());
  // Page row plus topRow_ gives the strike's index in the series: 45 below the top with rows of 20
  // is page row 2, and with topRow_ 10 it is strike 12.
  const int row = static_cast<int>((y - rowsRect_.top) / R) + topRow_;
  const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
  if (!series_ || row >= count || OptionHitColumn(x) < 0) return;
  if (spi) dayChart ? spi->ShowDayChart() : spi->ShowMinuteChart();
  SendCommand("FreshStrategyGraph", "");
}

void OptionGridControl::OnUnderlyingClick(int x) {
  if (!plate_ || !series_ || !series_->Underlying) return;
  const korvane::TContractEntry* u = series_->Underlying;
  const float w = u->Commodity && u->Commodity->Core.Denominator >= 2 ? 120.0f : 90.0f;
  const std::string exchange = series_->Commodity && series_->Commodity->Exchange
                                   ? std::string(series_->Commodity->Exchange->Info.ExchangeNo)
                                   : std::string();
  // On the Chinese futures exchanges other than CFFEX the click zones start at the left of the
  // underlying box, so the box itself is covered by them; elsewhere they start at its right edge.
  const float x0 = IsChinaFuturesExchange(exchange.c_str()) && exchange != "CFFEX" ? layout_.underlyingBox.left
                                                                                   : layout_.underlyingBox.right;
  static const int kZoneFields[9] = {4, 112, 113, 11, 12, 3, 5, 6, 1};
  // Field 4 stands for a click left of the zones or beyond the ninth. With x0 300 and a width of
  // 90, x 500 gives k = 2 and so field 113. The test against x0 is needed because the cast would
  // turn a small negative quotient into zone 0.
  int field = 4;
  if (x >= x0) {
    const int k = static_cast<int>((x - x0) / w);
    if (k >= 0 && k < 9) field = kZoneFields[k];
  }
  // One copy serves all three prices. The command carries no volumes for the underlying; both are
  // sent as 0.
  const korvane::TOptionPageInfo info = Underlying();
  const std::string text = "contractid=" + InputCode(u) + ";field=" + std::to_string(field) +
                           ";src=grid;LastP=" + HeldPrice(info.Fields[0], u) + ";BidP=" + HeldPrice(info.Fields[10], u) +
                           ";BidV=0;AskP=" + HeldPrice(info.Fields[11], u) + ";AskV=0;";
  SendCommand("LButtonDown", text);
}

void OptionGridControl::OnOptionRowClick(int x, int y) {
  // While the login prompt is up, its box swallows the click so that no strike beneath is
  // selected; only the button inside it asks for the login.
  if (loginPromptShown_ && InRect(loginBoxRect_, x, y)) {
    if (InRect(loginButtonRect_, x, y)) SendCommand("ShowQuoteLogin", "");
    return;
  }
  const int R = std::max(1, GridRowHeight());
  const int row = static_cast<int>((y - rowsRect_.top) / R) + topRow_;
  const float L = static_cast<float>(strikeColumnWidth_);
  // The width is split into two equal halves around the strike column. With right 1158 and L 150,
  // m is 500: x up to 500 is the call, up to 650 the strike, beyond that the put.
  const float m = (rowsRect_.right - 8 - L) * 0.5f;
  const bool put = x > m + L;
  const bool strike = !put && x > m;
  const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
  if (row >= count) {
    selectedRow_ = -1;
    InvalidateAll();
    Redraw();
    return;
  }
  // A click in the strike column works on the leg boxes alone: the selected row and side stay, and
  // no linkage command goes out.
  if (strike) {
    ClickLegBox(row, x, y);
    InvalidateAll();
    Redraw();
    return;
  }
  // Row and side are stored first, since GetSelectedContract and GetSelectedStrikeText take
  // neither as an argument.
  selectedRow_ = row;
  putSideSelected_ = put;
  korvane::QGridSpi* spi = FrameSpi();
  if (const korvane::TContractEntry* c = GetSelectedContract()) {
    if (spi) {
      char text[11] = {};
      GetSelectedStrikeText(text);
      spi->OnOptionSelected(c, text);
    }
  }
  SendOptionLinkage(x, y);
  InvalidateAll();
  if (spi) spi->OnSelectionChanged();
  Redraw();
}

// pageRow counts from the top of the page, not of the series. Null means the row is outside the
// page or the strike has no contract on that side. The lock is needed because strikeRows_ is
// shared with the reader thread.
const korvane::TContractEntry* OptionGridControl::PageOption(int pageRow, int side) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (pageRow < 0 || pageRow >= static_cast<int>(strikeRows_.size())) return nullptr;
  return side == 0 ? strikeRows_[static_cast<std::size_t>(pageRow)].call
                   : strikeRows_[static_cast<std::size_t>(pageRow)].put;
}

void OptionGridControl::SendOptionLinkage(int x, int y) {
  const int R = std::max(1, GridRowHeight());
  // topRow_ is not added here, unlike in OnOptionRowClick: the cells and strikeRows_ hold just the
  // rows on the page.
  const int pageRow = static_cast<int>((y - rowsRect_.top) / R);
  const int column = OptionHitColumn(x);
  const float L = static_cast<float>(strikeColumnWidth_);
  const int side = x > (rowsRect_.right - 8 - L) * 0.5f + L ? 1 : 0;
  const korvane::TContractEntry* option = PageOption(pageRow, side);
  if (!option || column < 0 || column >= columnCount_) return;
  std::string values[5];  // last, bid, bid volume, ask, ask volume
  const int fields[5] = {4, 17, 18, 19, 20};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::vector<korvane::TGridCell>& half = side == 0 ? cells_ : putCells_;
    for (int k = 0; k < 5; ++k) {
      // fieldColumn_ counts from 1, with 0 for a field not on the page. Such a field is skipped
      // and its value stays empty in the command.
      const int j = fieldColumn_[fields[k]] - 1;
      if (j < 0) continue;
      const korvane::TGridCell& c = half[static_cast<std::size_t>(pageRow * kPageColumns + j)];
      // A cell names the field it holds, so one filled for another column, or with value kind 0,
      // is passed over rather than sent under the wrong name.
      if (c.Bytes[korvane::kGridCellFieldId] != fields[k] || c.Bytes[korvane::kGridCellValueKind] == 0) continue;
      // The two volumes are 64-bit integers and the other three values doubles, all in the same
      // bytes; reading one as the other would give nonsense.
      if (fields[k] == 18 || fields[k] == 20) {
        std::int64_t v;
        std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
        values[k] = std::to_string(v);
      } else {
        double v;
        std::memcpy(&v, c.Bytes + korvane::kGridCellValue, sizeof(v));
        values[k] = OptionLinkPrice(v, option);
      }
    }
  }
  // The field is that of the clicked column, while the five values are the same set whichever
  // column was hit.
  const std::string text = "contractid=" + InputCode(option) + ";field=" + std::to_string(columns_[column].FieldId) +
                           ";src=grid;LastP=" + values[0] + ";BidP=" + values[1] + ";BidV=" + values[2] +
                           ";AskP=" + values[3] + ";AskV=" + values[4] + ";";
  SendCommand("LButtonDown", text);
}

// ---- Lists, messages, AutoOrder -------------------------------------------------------------

void OptionGridControl::OnSelChange(int controlId, int index) {
  ComboBoxCtrl* list = combo(controlId);
  ComboItem item;
  korvane::IClientLink* link = Context().clientLink;
  if (!list || !link || !list->GetItem(index, &item) || !item.data) {
    FillCombos();
    return;
  }
  const korvane::TSeriesEntry* chosen = nullptr;
  auto first = [link](const char* key) {
    const korvane::TSeriesEntry* s = nullptr;
    // Asks for a single entry, so this is the first series ClientLink gives for the key, or null
    // when there is none.
    return link->GetOptionSeries(key, nullptr, &s, 1, true) > 0 ? s : nullptr;
  };
  // The type behind item.data depends on the list: an exchange for 0, a commodity for 1, a series
  // otherwise. The casts rely on FillCombos storing exactly these.
  if (controlId == 0) {
    const auto* exchange = static_cast<const korvane::TExchangeEntry*>(item.data);
    const std::string code(exchange->Info.ExchangeNo, strnlen(exchange->Info.ExchangeNo, 11));
    const bool stock = code == "SSE" || code == "SZSE";
    std::vector<const korvane::TCommodityEntry*> products(kStrikeListMax);
    const int n = link->GetOptionCommodities(code.c_str(), nullptr, products.data(), kStrikeListMax, true);
    // Takes the first product that has a series, so an exchange whose first products have none
    // still leads somewhere. On SSE and SZSE, products whose number ends in 'A' are passed over.
    for (int i = 0; i < n && !chosen; ++i) {
      const std::string key(products[i]->Core.CommodityNo, strnlen(products[i]->Core.CommodityNo, 21));
      if (stock && !key.empty() && key.back() == 'A') continue;
      chosen = first(key.c_str());
    }
  } else if (controlId == 1) {
    const auto* product = static_cast<const korvane::TCommodityEntry*>(item.data);
    chosen = first(product->Core.CommodityNo);
  } else {
    chosen = static_cast<const korvane::TSeriesEntry*>(item.data);
  }
  if (chosen) SwitchSeries(chosen);
  FillCombos();
}

void OptionGridControl::OnMessage(unsigned int id, const void* block) {
  korvane::QGridSpi* spi = FrameSpi();
  switch (id) {
    case kMsgOptionGridRefresh: {
      korvane::TOptionPageInfo info{};
      {
        // The summary is taken over under the lock, but the frame is called with the local copy
        // after the lock is released, so the reader thread is not held up by another plug-in.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        underlying_ = incomingUnderlying_;
        info = underlying_;
      }
      if (spi) spi->SetStrategyDistribution(info.Figures[0], info.Figures[1]);
      UpdateAtmIndex();
      CenterOnUnderlying();
      ApplyViewMode(false);
      RedrawLater();
      return;
    }
    case kMsgOptionGridRows:
      SendCommand("FreshStrategyGraph", "");
      return;
    case kMsgGridSort:
      RedrawLater();
      return;
    case kMsgOptionChainQuote:
      FollowRanking();
      return;
    case kMsgOptionChainPage: {
      // One byte more than is copied, all zeroed, so the text ends even when the block fills its
      // 100 bytes. A null block gives an empty contract.
      char contract[101] = {};
      if (block) std::memcpy(contract, block, 100);
      {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        pendingNotices_.erase(contract);
      }
      // The contract goes to the frame as the address of this local buffer, valid only during the
      // call.
      if (spi && spi->StrategyHasLeg(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(contract))))
        SendCommand("FreshStrategyGraph", "");
      return;
    }
    case kMsgOptionChainUnderlying: {
      {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        rowsPending_ = false;
      }
      // Without a frame the page counts as 1, so nothing is sent; the graph is refreshed on
      // strategy page 2 alone.
      if ((spi ? spi->GetStrategyPage() : 1) == 2) SendCommand("FreshStrategyGraph", "");
      return;
    }
    default:
      return;
  }
}

// Reuses the sort message because its handler does nothing but ask for a repaint. The record is
// ignored, since painting reads the positions from AutoOrder itself.
void OptionGridControl::OnOptionLegs(const void*) {
  // Possibly a ClientLink thread: the repaint is the UI thread's.
  RelayPost(kMsgGridSort, this, nullptr, 0);
}

}  // namespace quoteboard
