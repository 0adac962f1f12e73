// The quote panel's paint: header, order book, quote block, the three lower
// views, the tab strip and the folded strip, from a copy of the pushed data
// taken under the panel's lock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "PanelControl.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

using korvane::TDealStat;

constexpr int kLeft = 4, kCentre = 5, kRight = 6, kRightBottom = 10;

std::uint32_t Slot(int slot) { return QuoteSkinConfig::Instance().Colour(slot); }
platform::gfx::TextFormat* Fmt(int index) { return QuoteSkinConfig::Instance().Format(index); }

// The size is tested before the character, so a field filled to its last unit without a terminator
// is not read past its end.
std::wstring W(const char16_t* text, std::size_t size = 21) {
  std::wstring out;
  for (std::size_t i = 0; i < size && text[i]; ++i) out += wchar_t(text[i]);
  return out;
}

// The codes are characters, not numbers: '0' takes the rise colour, '1' the fall colour, and
// anything else, including the zero byte of an empty record, the plain colour.
std::uint32_t DirectionColour(std::uint8_t code) { return Slot(code == '0' ? 19 : code == '1' ? 20 : 18); }

// The colour set's depth price colours: +212 bid, +216 ask.
std::uint32_t SetColour(int offset) {
  korvane::QuoteColourSet set{};
  QuoteSkinConfig::Instance().GetColourSet(&set);
  std::uint32_t colour = 0;
  // Copies four bytes from a byte offset into the set, so the offset needs no alignment but must
  // leave four bytes before the end. The mask on return drops the top byte and keeps a 24-bit
  // colour.
  std::memcpy(&colour, reinterpret_cast<const char*>(&set) + offset, 4);
  return colour & 0xFFFFFF;
}

// A caller that draws with an explicit font size has to pass the same size here, as PaintDepth
// does with fonts_[0]; otherwise the column is measured for another face than the one drawn.
float TextWidth(const std::wstring& text, int format, float size = 0) {
  D2D_SIZE_F s{0, 0};
  MeasureText(text, Fmt(format), s, size);
  return s.width;
}

// Takes a fraction, not a percentage: 0.256 becomes "25.6%".
std::wstring Percent(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.1f%%", value * 100);
  return text;
}

double S(const std::array<std::uint8_t, kPanelTickStatSize>& stat, int i) { return TickStatValue(stat, i); }

}  // namespace

// memcpy is needed because values from byte 113 on are not aligned for a double. The index is not
// checked and must be 0-17: 13 ends at byte 111, 14 starts at 113, and 17 covers bytes 137-144,
// still inside the 148.
double TickStatValue(const std::array<std::uint8_t, kPanelTickStatSize>& stat, int i) {
  double v;
  std::memcpy(&v, stat.data() + (i < 14 ? i * 8 : 113 + (i - 14) * 8), 8);
  return std::isfinite(v) ? v : 0;
}

// Unfolded it answers a fixed 62. Folded it takes the widest of 62 and two of the strip's texts,
// measured in format 11 as PaintFolded draws them, and adds 10 for that strip's margins of 5 on
// both sides, so the result is at least 72.
int PanelControl::FoldedWidth(const PanelData& d) {
  if (!folded_) return 62;
  const float a = TextWidth(W(d.snapshot.Texts[korvane::kStatPreSettle]), 11);
  const float b = TextWidth(W(d.snapshot.Texts[korvane::kStatTotalQty]), 11);
  return int(std::max({62.f, a, b})) + 10;
}

// Copies the pushed data once and hands that copy to the painters, so one frame shows one state
// and the reader thread is not held up while drawing. Layout has to run before the painters
// because they take their areas from rects_; the folded path leaves early and PaintFolded calls
// Layout itself.
void PanelControl::OnDraw(void* renderTarget, char) {
  D2dPainter p(renderTarget);
  PanelData d = CopyData();
  if (folded_) {
    PaintFolded(p, d);
    return;
  }
  Layout();
  Invalidate();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    dirty_[0] = dirty_[1] = dirty_[2] = false;
  }
  PaintHeader(p);
  PaintDepth(p, d);
  PaintQuoteBlock(p, d);
  // Clears the lower area before a view draws on it. The quote block is painted earlier because
  // the volume-by-price view starts at D, not Q, and paints over the block's area.
  p.FillRect(rects_.lower, Slot(41));
  PaintTabStrip(p);
  if (tab_ == 0) PaintTickLists(p, d);
  if (tab_ == 1) PaintVolumeByPrice(p, d);
  if (tab_ == 2) PaintTradeStat(p, d);
  if (dragging_ && dragY_ >= 0)
    p.DrawDashDotLine({rects_.quote.left, float(dragY_)}, {rects_.quote.right, float(dragY_)}, Slot(86), 1);
  if (linkEnabled_ && spi_ && spi_->IsFrameActive()) p.FillCornerTriangle(rects_.header, Slot(106));
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // PaintVolumeByPrice changes the copy, so its choice is written back here under the lock. The
  // next copy then starts with that row, which stays on show when neither the mouse nor the last
  // price picks another.
  if (tab_ == 1) data_.chosenRow = d.chosenRow;
}

void PanelControl::PaintHeader(D2dPainter& p) {
  const D2D_RECT_F& h = rects_.header;
  p.FillRect(h, Slot(42));
  if (linkEnabled_) {
    // White is the default when there is no shell to ask. The components are fractions packed as
    // 0xRRGGBB, so 1, 1, 1 becomes 0xFFFFFF.
    float rgba[4] = {1, 1, 1, 1};
    if (korvane::IMainShellApi* shell = Context().mainShell) shell->GetThemeColour(rgba, reinterpret_cast<void*>(client_));
    const std::uint32_t colour = (std::uint32_t(rgba[0] * 255) << 16) | (std::uint32_t(rgba[1] * 255) << 8) |
                                 std::uint32_t(rgba[2] * 255);
    const D2D_RECT_F& r = rects_.linkMark;
    const float cx = float(int((r.right - r.left + 9) * 0.5f + r.left)), yt = r.top + 7, yb = r.bottom - 7;
    p.DrawPolyline({{cx - 2, yt}, {r.left + 9, yt}, {r.left + 9, yb}, {cx - 2, yb}}, colour, 1, false, false, 1, 0);
    p.DrawPolyline({{cx + 2, yt}, {r.right, yt}, {r.right, yb}, {cx + 2, yb}}, colour, 1, false, false, 1, 0);
    const float mid = (yt + yb) / 2;
    // Two open brackets face each other with a gap at cx. A horizontal bar bridges the gap when
    // linked; a vertical one stands in it when not.
    if (linked_) p.DrawLine({cx - 3, mid}, {cx + 3, mid}, colour);
    else p.DrawLine({cx, yt - 3}, {cx, yb + 3}, colour);
  }
  // In key mode the title comes from contractKey_, otherwise from the contract record, whose
  // number is read with a bound of 101 bytes in case it has no terminator. With neither, the title
  // stays empty.
  std::string code;
  if (keyMode_) code = contractKey_;
  else if (contract_) code.assign(contract_->ContractNo, strnlen(contract_->ContractNo, 101));
  if (!code.empty()) {
    wchar_t shortCode[101] = {}, name[101] = {};
    D2D_RECT_F t = rects_.title;
    // A code that yields no short code is shown raw in the name's style. Otherwise the name starts
    // 10 pixels after the measured short code, so both share one rectangle without overlapping.
    if (GetContractCodeW(code.c_str(), shortCode) && shortCode[0]) {
      p.DrawText(shortCode, Fmt(6), t, kLeft, Slot(44));
      t.left += TextWidth(shortCode, 6) + 10;
      GetContractNameW(code.c_str(), name);
      p.DrawText(name, Fmt(7), t, kLeft, Slot(45));
    } else {
      p.DrawText(std::wstring(code.begin(), code.end()), Fmt(7), t, kLeft, Slot(45));
    }
  }
  const D2D_RECT_F& b = rects_.levelsButton;
  // Refills the button's strip, out to the panel's right edge, after the title is drawn, so the
  // end of a long name does not show behind the triangle.
  p.FillRect({b.left - 5, h.top, b.right + 13, h.bottom}, Slot(42));
  if (hover_) p.FillRect(b, Slot(6));
  p.FillTriangle({b.left + 5, b.top + 6, b.right - 5, b.bottom - 6}, 3, Slot(7));
}

// Draws either the one-level view or the mirrored five- or ten-level book, as LayoutPanel decided
// in oneLevel, then a thin bar comparing the bid and ask totals. Each branch sets a, the height
// from which that bar is placed. Row positions must agree with DepthHit, which computes them
// separately from the same metrics.
void PanelControl::PaintDepth(D2dPainter& p, const PanelData& d) {
  const PanelMetrics& m = SharedPanelMetrics();
  const D2D_RECT_F& area = rects_.depth;
  const float Wd = area.right;
  const TDealStat& s = d.snapshot;
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  // Settings are read as raw bytes by offset. The pointer refers to the local copy, so block has
  // to live as long as settings is used.
  const auto* settings = reinterpret_cast<const std::uint8_t*>(&block);
  p.FillRect(area, Slot(41));
  p.PushClip(area);
  float a = 0;
  if (rects_.oneLevel) {
    const D2D_RECT_F ask{0, 24, Wd, float(26 + m.h1)}, bid{0, float(26 + m.h1), Wd, float(28 + m.h1 + m.h2)};
    p.DrawText(Text(26), Fmt(8), {13, ask.top, Wd, ask.bottom}, kLeft, Slot(44));
    p.DrawText(Text(27), Fmt(8), {13, bid.top, Wd, bid.bottom}, kLeft, Slot(44));
    const std::wstring askPrice = W(s.Rows[0].Price), bidPrice = W(s.Rows[10].Price);
    // Both prices share one right edge, set by the wider of them and by a minimum of 40, so the
    // quantities line up below each other. With short prices priceRight is 40 + 40 + 13 = 93.
    const float priceRight =
        40 + std::max({40.f, TextWidth(askPrice, 9, float(fonts_[0])), TextWidth(bidPrice, 9, float(fonts_[0]))}) + 13;
    // With this setting on, both sides take the direction of the net change; otherwise ask and bid
    // follow their own marks.
    const bool byLast = settings[0] != 0;
    const std::uint32_t askColour = DirectionColour(byLast ? s.NetChangeSign : s.AskMark);
    const std::uint32_t bidColour = DirectionColour(byLast ? s.NetChangeSign : s.BidMark);
    if (settings[8]) {
      // The packed record's floats are read by value (no reference to a
      // misaligned field).
      const float askShare = s.Rows[0].Share, bidShare = s.Rows[10].Share;
      // Bars are scaled to the larger side: shares of 0.2 and 0.5 give bars of 40% and 100% of the
      // span. The test for a positive maximum avoids dividing by zero in an empty book.
      const float most = std::max(askShare, bidShare);
      if (most > 0) {
        const float span = Wd - priceRight - 39;
        p.FillRect({Wd - askShare / most * span, ask.top, Wd, ask.bottom}, bidColour, 0.5f);
        p.FillRect({Wd - bidShare / most * span, bid.top, Wd, bid.bottom}, bidColour, 0.5f);
      }
    }
    p.DrawText(askPrice, Fmt(9), {40, ask.top, priceRight, ask.bottom}, kRight, askColour, false, false, float(fonts_[0]));
    p.DrawText(bidPrice, Fmt(9), {40, bid.top, priceRight, bid.bottom}, kRight, bidColour, false, false, float(fonts_[0]));
    p.DrawText(W(s.Rows[0].Quantity), Fmt(10), {priceRight + 39, ask.top, Wd, ask.bottom}, kLeft, Slot(18), false,
               false, float(fonts_[1]));
    p.DrawText(W(s.Rows[10].Quantity), Fmt(10), {priceRight + 39, bid.top, Wd, bid.bottom}, kLeft, Slot(18), false,
               false, float(fonts_[1]));
    a = float(24 + m.h1);
  } else {
    const int mid = rects_.m, D = rects_.D;
    const bool cumulative = settings[51] != 0;
    // The price column ends one quantity column before the right margin, or two when cumulative
    // quantities are shown. At width 320 with k 70 that is 224 or 154.
    const float pRight = Wd - 26 - (cumulative ? 2 : 1) * m.k;
    // The area cannot hold a first row on both sides of the middle, so the best bid alone is
    // drawn, provided one row of r0 fits. With r0 25 this happens when the depth is less than 50
    // high.
    if (mid - m.r0 < 24) {
      if (D - m.r0 >= 24) {
        const D2D_RECT_F row{66, 24, Wd - 166, float(D)};
        p.DrawText(Text(38), Fmt(8), {13, row.top, row.right, row.bottom}, kLeft, Slot(49));
        p.DrawText(W(s.Rows[10].Price), Fmt(14), row, kRight, SetColour(212), false, false, float(fonts_[1]));
        p.DrawText(W(s.Rows[10].Quantity), Fmt(14), {66, row.top, Wd - (cumulative ? 96 : 26), row.bottom}, kRight,
                   Slot(51));
        if (cumulative) p.DrawText(W(s.Rows[10].Cumulative), Fmt(14), {66, row.top, Wd - 26, row.bottom}, kRight, Slot(51));
      }
    } else {
      const D2D_RECT_F band{0, float(mid - m.r0), Wd, float(mid + m.r0)};
      p.FillRect(band, Slot(53));
      p.DrawDashDotRect(band, Slot(8));
      for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < levels_; ++i) {
          const int height = i == 0 ? m.r0 : m.r;
          D2D_RECT_F row;
          if (side == 0) {
            // Ask rows grow upward from the middle and bid rows downward. With mid 133, r0 25 and
            // r 20, ask 0 covers 108-133, ask 1 covers 88-108, and bid 1 covers 158-178.
            const float bottom = float(i == 0 ? mid : mid - m.r0 - (i - 1) * m.r);
            row = {0, bottom - height, Wd, bottom};
            // A row that would cross the area's edge ends its side, so a short panel loses the
            // levels farthest from the middle first. The bid side does the same against D.
            if (row.top < 24) break;
          } else {
            const float rowTop = float(i == 0 ? mid : mid + m.r0 + (i - 1) * m.r);
            row = {0, rowTop, Wd, rowTop + height};
            if (row.bottom > D) break;
          }
          // Asks are rows 0-9 of the record and bids 10-19. selectedRow_ is compared by the same
          // numbering, which is also how DepthHit fills its select value.
          const korvane::TDealStatRow& level = s.Rows[side * 10 + i];
          const int labelFmt = i == 0 ? 13 : 14, valueFmt = i == 0 ? 13 : 14;
          const float size = float(i == 0 ? fonts_[1] : fonts_[2]);
          D2D_RECT_F label{13, row.top, Wd, row.bottom};
          if (side == 0 && i == 0) label.bottom -= 2;
          p.DrawText(Text((side == 0 ? 28 : 38) + i), Fmt(labelFmt), label, kLeft, Slot(49));
          const std::uint32_t priceColour = SetColour(side == 0 ? 216 : 212);
          // Here the share is used as it stands, as a fraction of the width from pRight to the
          // right margin, without scaling to the largest row. The bar is drawn before the texts so
          // that they stay on top of it.
          if (settings[8] && level.Share > 0)
            p.FillRect({Wd - 13 - (Wd - 13 - pRight) * level.Share, row.top, Wd - 13, row.bottom}, priceColour, 0.5f);
          p.DrawText(W(level.Price), Fmt(valueFmt), {66, row.top, pRight, row.bottom}, cumulative ? kRight : kCentre,
                     priceColour, false, false, size);
          p.DrawText(W(level.Quantity), Fmt(valueFmt), {66, row.top, Wd - 26 - (cumulative ? m.k : 0), row.bottom},
                     kRight, Slot(side == 0 ? 52 : 51), false, false, size);
          if (cumulative)
            p.DrawText(W(level.Cumulative), Fmt(valueFmt), {66, row.top, Wd - 26, row.bottom}, kRight,
                       Slot(side == 0 ? 52 : 51), false, false, size);
          if (selectedRow_ == side * 10 + i) {
            D2D_RECT_F mark{1, row.top, Wd, row.bottom};
            // The outline of a first row stops 2 pixels short of the middle, which leaves room for
            // the totals bar drawn later across mid - 2 to mid + 1.
            if (i == 0 && side == 0) mark.bottom -= 2;
            if (i == 0 && side == 1) mark.top += 2;
            p.DrawRect(mark, Slot(26));
          }
        }
      }
    }
    a = float(mid - 4);
  }
  const std::uint32_t bidTotal = std::uint32_t(s.BidTotal), askTotal = std::uint32_t(s.AskTotal);
  const std::uint64_t sum = std::uint64_t(bidTotal) + askTotal;
  if (std::uint32_t(sum) != 0) {
    // The bid total takes its proportion from the left and the ask total the rest: 300 bid against
    // 100 ask fills three quarters of the width in the rise colour. With both totals zero there is
    // no bar and no division.
    const float share = float(double(bidTotal) / double(sum)) * (Wd - 26);
    if (share > 0) p.FillRect({13, a + 2, 13 + share, a + 5}, Slot(19));
    p.FillRect({13 + share, a + 2, Wd - 13, a + 5}, Slot(20));
  }
  p.PopClip();
  p.DrawLine({0, float(rects_.D)}, {Wd, float(rects_.D)}, Slot(43));
}

// Lays out a table of label and value pairs chosen by the style byte. The background and lower
// line are drawn even when the fields are not, because the volume-by-price view covers this area
// and a hidden block has no height.
void PanelControl::PaintQuoteBlock(D2dPainter& p, const PanelData& d) {
  const D2D_RECT_F& q = rects_.quote;
  p.FillRect(q, Slot(41));
  p.DrawLine({0, q.bottom}, {q.right, q.bottom}, Slot(43));
  if (tab_ == 1 || !showDetail_) return;
  if (tab_ == 2) p.FillRect({13, q.bottom, q.right - 13, q.bottom + 18}, Slot(41));
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  const int style = reinterpret_cast<const std::uint8_t*>(&block)[78];
  // 1033 is the Windows language id of US English; its longer labels get a larger offset before
  // the value.
  const bool english = Context().langPack && Context().langPack->GetLangId() == 1033;
  const float Wd = q.right;
  const int columns = style == 2 ? 3 : 2;
  // Cell sizes are cut to whole pixels. At width 320 three columns are 94 wide and two are 142,
  // with 5 pixels between neighbours.
  const float L = style == 2 ? float(int((Wd - 36) / 3)) : float(int((Wd - 36) * 0.5f));
  const float g = style == 2 ? (english ? 45.f : 32.f) : (english ? 55.f : 40.f);
  const float b = style == 2 ? float(int((Wd - 36) / 3 - g)) : float(int((Wd - 31) * 0.5f - g));
  const TDealStat& s = d.snapshot;
  const std::uint32_t D = DirectionColour(s.NetChangeSign), N = Slot(28), plain = Slot(18), rise = Slot(19),
                      fall = Slot(20);
  struct Cell {
    int label, text;
    std::uint32_t colour;
  };
  // Text 18 is the previous close; 0-17 are the record's texts.
  std::vector<std::vector<Cell>> rows;
  // The table can be one row longer than DetailRowsFor answers: style 2 draws six rows against 5.
  // The 25 pixels LayoutPanel adds to the rows hold that extra row of 18 and the 3 pixels above
  // the first, so adding rows here means changing both.
  if (style == 2) {
    rows = {{{48, 0, D}, {53, 1, D}, {58, 2, plain}},
            {{49, 3, N}, {54, 4, D}, {59, 5, D}},
            {{50, 6, N}, {55, 7, D}, {60, 8, rise}},
            {{51, 9, N}, {56, 10, D}, {61, 11, fall}}};
    if (zceContract_) {
      rows.push_back({{52, 12, N}, {57, 13, D}, {62, 16, N}});
      rows.push_back({{421, 14, N}, {422, 15, N}, {63, 17, N}});
    } else {
      rows.push_back({{52, 12, N}, {57, 13, D}});
      rows.push_back({{62, 16, N}, {63, 17, N}});
    }
  } else {
    rows = {{{48, 0, D}, {53, 1, D}},      {{49, 3, N}, {54, 4, D}},      {{50, 6, N}, {55, 7, D}},
            {{51, 9, N}, {56, 10, D}},     {{52, 12, N}, {57, 13, D}},    {{58, 2, plain}, {59, 5, D}},
            {{60, 8, rise}, {61, 11, fall}}, {{62, 16, N}, {63, 17, N}}};
    if (zceContract_) rows.push_back({{421, 14, N}, {422, 15, N}});
    // The cut comes after the contract-specific row is appended, so style 0 keeps five rows
    // whatever the contract.
    if (style == 0) rows.resize(5);
  }
  p.PushClip(q);
  float top = q.top + 3;
  for (const auto& row : rows) {
    float x = 13;
    for (int c = 0; c < int(row.size()) && c < columns; ++c) {
      const Cell& cell = row[std::size_t(c)];
      const D2D_RECT_F r{x, top, x + L, top + 18};
      p.DrawText(Text(cell.label), Fmt(style == 2 ? 12 : 4), r, kLeft, Slot(49));
      const std::wstring value = cell.text < korvane::kStatTextCount ? W(s.Texts[cell.text]) : W(s.PreClose);
      // A label wider than the value's offset (a longer text or a larger
      // face) pushes the value right instead of under it.
      const float valueLeft = std::max(x + g, x + TextWidth(Text(cell.label), style == 2 ? 12 : 4) + 4);
      p.DrawText(value, Fmt(style == 2 ? 16 : 9), {valueLeft, top, x + g + b, top + 18}, kLeft, cell.colour);
      x += L + 5;
    }
    top += 18;
  }
  p.PopClip();
}

// Draws rows already limited by the caller to what fits; nothing here stops at the lower edge.
// Index 0 is the newest tick, and its row gets the chevron in either order. The columns are the
// ones the header in PaintTickLists draws, so a change of widths has to be made in both.
void PanelControl::PaintTickRows(D2dPainter& p, const korvane::TDealTick* rows, int count, float top, float bottom) {
  const PanelMetrics& m = SharedPanelMetrics();
  float w = 0, h = 0;
  GetSize(w, h);
  const bool interest = IsDomesticFutures();
  const int n = interest ? 3 : 2;
  const float priceRight = w - n * m.c;
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  const bool newestLow = reinterpret_cast<const std::uint8_t*>(&block)[44] != 0;
  const float f4 = float(fonts_[3]);
  for (int i = 0; i < count; ++i) {
    (void)bottom;
    const float rowTop = top + float(i) * m.t, rowBottom = rowTop + m.t;
    // With the newest at the bottom and count 5, the first line shows rows[4] and the last shows
    // rows[0]. Reversing within count keeps the newest ticks on screen when the list is longer
    // than the space.
    const korvane::TDealTick& t = rows[newestLow ? count - 1 - i : i];
    wchar_t text[32];
    // Drops the last three digits and keeps the next six: a stamp ending in 093015123 gives 93015,
    // shown as 09:30:15. The zero padding restores the leading digit.
    const unsigned hms = unsigned((t.DateTimeStamp / 1000) % 1000000);
    std::swprintf(text, 32, L"%02u:%02u:%02u", hms / 10000, hms / 100 % 100, hms % 100);
    p.DrawText(text, Fmt(15), {13, rowTop, 93, rowBottom}, kLeft, Slot(18), false, false, f4);
    wchar_t price[21] = {};
    FormatTickPrice(t.Price, price);
    p.DrawText(price, Fmt(15), {80, rowTop, priceRight, rowBottom}, kCentre, DirectionColour(t.PriceMark), false,
               false, f4);
    std::swprintf(text, 32, L"%d", t.Volume);
    const std::uint32_t volumeColour = DirectionColour(t.Side);
    p.DrawText(text, Fmt(15), {priceRight, rowTop, priceRight + m.c, rowBottom}, kCentre, volumeColour, false, false, f4);
    float x = priceRight + m.c;
    if (interest) {
      std::swprintf(text, 32, L"%d", t.InterestChange);
      p.DrawText(text, Fmt(15), {x, rowTop, x + m.c, rowBottom}, kCentre, Slot(28), false, false, f4);
      x += m.c;
    }
    // The class is a character, so '1' (49) plus 21 is text 70 and '8' is text 77, the same texts
    // PaintTradeStat uses as labels. Any other class leaves the column blank.
    if (t.Class >= '1' && t.Class <= '8')
      p.DrawText(Text(t.Class + 21), Fmt(8), {x, rowTop, x + m.c, rowBottom}, kCentre, volumeColour);
    p.DrawLine({0, rowBottom}, {w, rowBottom}, Slot(43));
    if ((newestLow ? count - 1 - i : i) == 0) p.DrawChevron({-5, rowTop, 11, rowBottom}, 1, Slot(49));
  }
}

// The content setting picks the lists: 1 shows big orders alone, 2 shows big orders above the
// ticks, and other values show ticks alone. Each list gets its own header of one tick row, and the
// clip keeps both off the tab strip.
void PanelControl::PaintTickLists(D2dPainter& p, const PanelData& d) {
  const PanelMetrics& m = SharedPanelMetrics();
  float w = 0, h = 0;
  GetSize(w, h);
  const korvane::QuoteSettingsBlock block = QuoteSettings();
  const int content = reinterpret_cast<const std::uint8_t*>(&block)[74];
  const bool interest = IsDomesticFutures();
  const int n = interest ? 3 : 2;
  auto header = [&](float top, int volumeText) {
    const float bottom = top + m.t;
    p.FillRect({0, top, w, bottom}, Slot(42));
    p.DrawLine({0, bottom}, {w, bottom}, Slot(43));
    p.DrawText(Text(78), Fmt(8), {0, top, 80, bottom}, kCentre, Slot(50));
    const float priceRight = w - n * m.c;
    p.DrawText(Text(79), Fmt(8), {80, top, priceRight, bottom}, kCentre, Slot(50));
    float x = priceRight;
    p.DrawText(Text(volumeText), Fmt(8), {x, top, x + m.c, bottom}, kCentre, Slot(50));
    x += m.c;
    if (interest) {
      p.DrawText(Text(64), Fmt(8), {x, top, x + m.c, bottom}, kCentre, Slot(50));
      x += m.c;
    }
    p.DrawText(Text(65), Fmt(8), {x, top, x + m.c, bottom}, kCentre, Slot(50));
  };
  const float Q = float(rects_.Q), stripTop = h - 26;
  p.PushClip({0, Q, w, stripTop});
  float tickTop = Q;
  if (content == 1 || content == 2) {
    // Big orders get 35% of the space left under their header when both lists are shown. With Q
    // 300, t 26 and the strip at 600, S is int(274 * 0.35 + 326) = 421, which leaves room for
    // three rows.
    const float S = content == 2 ? float(int((stripTop - (Q + m.t)) * 0.35f + (Q + m.t))) : stripTop;
    header(Q, 425);
    if (d.bigOrderCount > 0) {
      const int rows = std::min(d.bigOrderCount, int((S - (Q + m.t)) / m.t));
      PaintTickRows(p, d.bigOrders.data(), rows, Q + m.t, S);
    }
    if (content == 2) p.DrawLine({0, S}, {w, S}, Slot(43));
    tickTop = S;
  }
  if (content != 1) {
    header(tickTop, 49);
    if (d.tickCount > 0) {
      // Subtracts one row for the header and one for the tab strip, since h reaches to the panel's
      // bottom. With h 626, tickTop 300 and t 26 this gives int(12.5 - 2) = 10; a small panel can
      // give zero or less, hence the test below.
      const int rows = std::min(d.tickCount, int((h - tickTop) / m.t - 2));
      if (rows > 0) PaintTickRows(p, d.ticks.data(), rows, tickTop + m.t, stripTop);
    }
  }
  p.PopClip();
}

// Draws one horizontal bar per price row against a price scale, then the figures of one chosen
// row. The rows must run from the highest price to the lowest, since the first and last entries
// set the ends of the scale. The copy is changed here: chosenRow carries the choice back to
// OnDraw.
void PanelControl::PaintVolumeByPrice(D2dPainter& p, PanelData& d) {
  D2D_RECT_F area = rects_.tab1Area;
  const float Wd = area.right;
  const auto& rows = d.priceRows;
  if (area.bottom - area.top > 35 && !rows.empty()) {
    p.FillRect(area, Slot(41));
    p.PushClip(area);
    const float left = 13;
    wchar_t first[21] = {}, last[21] = {};
    FormatTickPrice(rows.front().Price, first);
    FormatTickPrice(rows.back().Price, last);
    const float w = std::max(TextWidth(first, 15), TextWidth(last, 15));
    const int n = std::min<int>(int(rows.size()), 10);
    const float o = (area.bottom - area.top) / float(n);
    // Labels are spread evenly between the first and last price, at most ten, and need not match
    // rows: prices from 130 down to 100 with ten labels step by 3.33. A single label uses no step,
    // as its index is 0.
    const double step = n > 1 ? (rows.front().Price - rows.back().Price) / (n - 1) : o;
    D2D_SIZE_F textSize{0, 0};
    MeasureText(first, Fmt(15), textSize);
    float y0 = 0, y1 = 0;
    for (int i = 0; i < n; ++i) {
      wchar_t label[21] = {};
      FormatTickPrice(rows.front().Price - i * step, label);
      const float top = area.top + i * o, height = std::max(textSize.height, o);
      p.DrawText(label, Fmt(15), {left, top, left + w, top + height}, kCentre, Slot(18));
      // The bars are placed between the centres of the first and last labels, so y0 and y1 must
      // come from this loop before yOf is used.
      if (i == 0) y0 = top + height / 2;
      if (i == n - 1) y1 = top + height / 2;
    }
    const float x0 = left + w, A = Wd - 13 - 20;
    p.DrawLine({x0, area.top}, {x0, area.bottom}, Slot(75));
    p.DrawLine({x0, area.bottom - 1}, {Wd, area.bottom - 1}, Slot(75));
    const double firstPrice = rows.front().Price, lastPrice = rows.back().Price;
    auto yOf = [&](double price) {
      // With a single price the range is zero, so everything goes to the first label's centre
      // instead of dividing by it.
      return firstPrice == lastPrice ? y0 : float((firstPrice - price) / (firstPrice - lastPrice) * (y1 - y0) + y0);
    };
    const korvane::QuoteSettingsBlock block = QuoteSettings();
    const int refKind = reinterpret_cast<const std::uint8_t*>(&block)[48];
    const std::wstring refText = refKind == 0 ? W(d.snapshot.Texts[korvane::kStatPreSettle])
                                 : refKind == 2 ? W(d.snapshot.Texts[korvane::kStatOpen])
                                                : W(d.snapshot.PreClose);
    const double lastPriceValue = std::wcstod(W(d.snapshot.Texts[korvane::kStatLast]).c_str(), nullptr);
    // The reference and last-price marks appear when their value lies within the listed prices,
    // which keeps them on the scale. An empty text parses as 0 and so draws nothing while all
    // prices are positive.
    if (rows.size() >= 2) {
      const double ref = std::wcstod(refText.c_str(), nullptr);
      if (ref <= firstPrice && ref >= lastPrice) p.DrawLine({A + 10, yOf(ref)}, {Wd, yOf(ref)}, Slot(18));
      if (lastPriceValue <= firstPrice && lastPriceValue >= lastPrice)
        p.DrawLine({A + 5, yOf(lastPriceValue)}, {Wd, yOf(lastPriceValue)}, Slot(18));
    }
    // Starting at 1 keeps the divisions below valid when all volumes are zero.
    std::uint64_t maxTotal = 1;
    for (const auto& r : rows) maxTotal = std::max(maxTotal, std::uint64_t{r.Volume});
    const bool mouseInside = StrictlyInArea(area);
    bool chosen = false;
    for (const auto& r : rows) {
      const float y = yOf(r.Price);
      const std::uint64_t total = r.Volume, firstVolume = r.BidVolume;
      // The two parts of a bar add up to the row's total. With volume 200, bid volume 80, a
      // maximum of 400 and 200 pixels, they are 60 and 40 long. The min stops the unsigned
      // subtraction from wrapping when the bid volume exceeds the total.
      const float second = float(double(total - std::min(total, firstVolume)) / double(maxTotal)) * (A - x0);
      const float firstSide = float(double(r.BidVolume) / double(maxTotal)) * (A - x0);
      // A bar counts as hovered within one pixel of the mouse. Where rows lie closer than that,
      // several are highlighted and the last one in the list becomes the chosen row.
      const bool hovered = mouseInside && std::abs(float(mouseY_) - y) <= 1;
      std::uint32_t c20 = Slot(20), c19 = Slot(19);
      if (hovered) {
        d.chosenRow = r;
        chosen = true;
        p.DrawLine({x0, y}, {A, y}, Slot(86), 2);
        // Inverts the bar's colours so it stands out from its highlight line; the mask clears the
        // top byte the inversion would set.
        c20 = ~c20 & 0xFFFFFF;
        c19 = ~c19 & 0xFFFFFF;
      }
      p.DrawLine({x0, y}, {x0 + second, y}, c20, 2);
      p.DrawLine({x0 + second, y}, {x0 + second + firstSide, y}, c19, 2);
    }
    // Without a hovered bar the row at the last price is chosen. The prices are compared with a
    // tolerance because one of them was parsed from text. If no row matches, the earlier choice
    // stays.
    if (!chosen)
      for (const auto& r : rows)
        if (std::abs(r.Price - lastPriceValue) < 1e-6) d.chosenRow = r;
    p.PopClip();
  }
  // The chosen row's figures.
  D2D_RECT_F info = rects_.tab1Info;
  p.FillRect(info, Slot(41));
  const float left = info.left + 13, right = info.right - 13, mid = (left + right) / 2;
  const korvane::TPriceLevel& c = d.chosenRow;
  wchar_t text[64];
  float top = info.top;
  p.DrawText(Text(88), Fmt(8), {left, top, right, top + 26}, kLeft, Slot(49));
  wchar_t price[21] = {};
  // A chosen row without volume shows a blank price, which also covers the state before any row
  // was chosen.
  if (c.Volume) FormatTickPrice(c.Price, price);
  p.DrawText(price, Fmt(11), {left + 65, top, mid, top + 26}, kLeft, DirectionColour(d.snapshot.NetChangeSign));
  p.DrawText(Text(359), Fmt(8), {mid, top, right, top + 26}, kLeft, Slot(49));
  std::swprintf(text, 64, L"%llu", static_cast<unsigned long long>(c.Volume));
  p.DrawText(text, Fmt(11), {mid, top, right, top + 26}, kRight, Slot(28));
  const std::uint64_t chosenTotal = c.Volume, chosenFirst = c.BidVolume;
  const std::uint64_t secondVolume = chosenTotal - std::min(chosenTotal, chosenFirst);
  const struct {
    int label;
    std::uint64_t volume, count;
    int slot;
  } sides[2] = {{360, c.BidVolume, c.BidTicks, 19}, {361, secondVolume, c.AskTicks, 20}};
  for (const auto& side : sides) {
    top += 26;
    p.DrawText(Text(side.label), Fmt(8), {left, top, right, top + 26}, kLeft, Slot(49));
    // Zero volume gets fixed text, as the percentage would divide by it. Otherwise a volume of 200
    // with bid volume 80 reads "80/40.00%" and "120/60.00%".
    if (c.Volume == 0) std::swprintf(text, 64, L"0/0.00%%");
    else std::swprintf(text, 64, L"%d/%.2f%%", int(side.volume), double(side.volume) * 100.0 / double(c.Volume));
    p.DrawText(text, Fmt(11), {left + 65, top, right, top + 26}, kLeft, Slot(side.slot));
    std::swprintf(text, 64, L"%d%ls", int(side.count), Text(362));
    p.DrawText(text, Fmt(11), {mid, top, right, top + 26}, kRight, Slot(28));
  }
}

// Points on the edges do not count, so the initial mouse position of -1, -1 is outside any area
// starting at 0.
bool PanelControl::StrictlyInArea(const D2D_RECT_F& r) const {
  return r.left < mouseX_ && mouseX_ < r.right && r.top < mouseY_ && mouseY_ < r.bottom;
}

// Draws mirrored bars around the panel's centre in two blocks: rise and fall shares with two
// prices above, trade kinds below. The values are fractions taken by index from the statistic
// record, where non-finite entries already read 0.
void PanelControl::PaintTradeStat(D2dPainter& p, const PanelData& d) {
  const auto& st = d.tickStat;
  // Upper part: rise and fall shares.
  D2D_RECT_F up = rects_.tab2Upper;
  up.left += 13;
  up.right -= 13;
  p.DrawLine({up.left, up.bottom}, {up.right, up.bottom}, Slot(75));
  p.PushClip(up);
  const float c = (up.left + up.right) / 2;
  // Four rows of 26 and a gap of 15 are placed from the bottom up; this is the 119 LayoutPanel
  // reserves above U.
  float top = float(int(up.bottom - 104 - 15));
  const struct {
    int label;
    double left, right;
  } shares[3] = {{363, S(st, 0), S(st, 1)}, {364, S(st, 2), S(st, 3)}, {365, S(st, 0) + S(st, 2), S(st, 1) + S(st, 3)}};
  // q is the length of a full bar. Starting 20 pixels from the centre, a share of 1 ends 70 pixels
  // from the panel's edge, beside the percent text. At width 320 q is 70, so a share of 0.5 is 35
  // long.
  const float q = c - 90;
  for (const auto& row : shares) {
    const float mid = top + 13;
    p.FillRect({float(c - 20 - q * row.left), mid - 6, c - 20, mid + 6}, Slot(19));
    p.FillRect({c + 20, mid - 6, float(c + 20 + q * row.right), mid + 6}, Slot(20));
    p.DrawText(Percent(row.left), Fmt(11), {up.left, top, up.right, top + 26}, kLeft, Slot(28));
    p.DrawText(Text(row.label), Fmt(8), {c - 20, top, c + 20, top + 26}, kCentre, Slot(49));
    p.DrawText(Percent(row.right), Fmt(11), {up.left, top, up.right, top + 26}, kRight, Slot(28));
    top += 26;
  }
  wchar_t price[21] = {};
  p.DrawText(Text(366), Fmt(8), {up.left, top, up.right, top + 26}, kLeft, Slot(49));
  FormatTickPrice(S(st, 4), price);
  p.DrawText(price, Fmt(11), {up.left + 65, top, up.right, top + 26}, kLeft, Slot(28));
  p.DrawText(Text(367), Fmt(8), {up.left, top, up.right, top + 26}, kRight, Slot(49));
  FormatTickPrice(S(st, 5), price);
  p.DrawText(price, Fmt(11), {up.left, top, up.right - 65, top + 26}, kRight, Slot(28));
  p.PopClip();

  // Lower part: trade kinds.
  D2D_RECT_F low = rects_.tab2Lower;
  low.left += 13;
  low.right -= 13;
  p.PushClip(low);
  const float cl = (low.left + low.right) / 2, scale = cl - 120;
  const int labels[4][2] = {{70, 71}, {72, 75}, {73, 74}, {77, 76}};
  top = low.top;
  for (int row = 0; row < 4; ++row) {
    // Row 0 reads values 6 and 7, row 3 reads 12 and 13; values 14-17 extend the bars of the last
    // two rows.
    const double lv = S(st, 6 + 2 * row), rv = S(st, 7 + 2 * row);
    const float mid = top + 13;
    p.DrawText(Text(labels[row][0]), Fmt(8), {low.left, top, low.right, top + 26}, kLeft, Slot(49));
    p.DrawText(Text(labels[row][1]), Fmt(8), {low.left, top, low.right, top + 26}, kRight, Slot(49));
    p.DrawText(Percent(lv), Fmt(11), {low.left + 55, top, low.right, top + 26}, kLeft, Slot(28));
    p.DrawText(Percent(rv), Fmt(11), {low.left, top, low.right - 55, top + 26}, kRight, Slot(28));
    const std::uint32_t leftColour = row == 1 ? Slot(28) : Slot(19), rightColour = row == 1 ? Slot(28) : Slot(20);
    float lLen = float(lv) * scale, rLen = float(rv) * scale;
    // Values of this row can be negative or above 1, so its bars use the magnitude, capped at the
    // full scale; the percent texts still show the value as it is.
    if (row == 2) {
      lLen = float(std::min(1.0, std::abs(lv))) * scale;
      rLen = float(std::min(1.0, std::abs(rv))) * scale;
    }
    p.FillRect({cl - 2 - lLen, mid - 6, cl - 2, mid + 6}, leftColour);
    p.FillRect({cl + 2, mid - 6, cl + 2 + rLen, mid + 6}, rightColour);
    float extraL = 0, extraR = 0;
    if (row == 2) {
      // The second segment takes value 14's magnitude as its length, but from 1 on it fills what
      // the first bar left. With lv 0.6, a value of 0.3 adds 0.3 of the scale and 1.2 adds the
      // remaining 0.4.
      extraL = std::abs(S(st, 14)) >= 1 ? float(1 - std::min(1.0, std::abs(lv))) * scale
                                         : float(std::min(1.0, std::abs(S(st, 14)))) * scale;
      extraR = std::abs(S(st, 15)) >= 1 ? float(1 - std::min(1.0, std::abs(rv))) * scale
                                         : float(std::min(1.0, std::abs(S(st, 15)))) * scale;
    } else if (row == 3) {
      // In this row a negative value adds no segment, unlike the row before, which uses its
      // magnitude.
      extraL = S(st, 16) >= 0 ? float(S(st, 16)) * scale : 0;
      extraR = S(st, 17) >= 0 ? float(S(st, 17)) * scale : 0;
    }
    if (extraL > 0) p.FillRect({cl - 2 - lLen - extraL, mid - 6, cl - 2 - lLen, mid + 6}, Slot(28));
    if (extraR > 0) p.FillRect({cl + 2 + rLen, mid - 6, cl + 2 + rLen + extraR, mid + 6}, Slot(28));
    top += 26;
  }
  p.PopClip();
  // After the loop top is U + 104. With U at H - 156 that equals the check box's top, H - 52, so
  // the box just fits; when the quote block has pushed U lower, the box is left out instead of
  // overlapping the rows.
  if (top <= rects_.checkBox.top) {
    const D2D_RECT_F& area = rects_.checkBox;
    const D2D_RECT_F box{area.left, area.top + 7, area.left + 12, area.top + 19};
    p.DrawRect(box, Slot(49));
    if (largeOnly_) p.DrawCheckMark(box, Slot(49));
    p.DrawText(Text(368), Fmt(8), {box.right + 4, area.top, area.right, area.bottom}, kLeft, Slot(49));
  }
}

void PanelControl::PaintTabStrip(D2dPainter& p) {
  const D2D_RECT_F& s = rects_.tabStrip;
  p.FillRect(s, Slot(41));
  // Widths are cut to whole pixels, so up to 3 pixels stay free at the right: 323 gives four cells
  // of 80. The first three cells stand for the views of tab_; the fourth is not drawn as selected.
  const float d = float(int(s.right * 0.25f));
  const int texts[4] = {347, 357, 358, 348};
  for (int i = 0; i < 4; ++i) {
    const D2D_RECT_F cell{s.left + i * d, s.top, s.left + (i + 1) * d, s.bottom};
    p.FillRect(cell, Slot(i < 3 && i == tab_ ? 17 : 3));
    p.DrawRect(cell, Slot(41));
    p.DrawText(Text(texts[i]), Fmt(15), cell, kCentre, Slot(50));
  }
}

// Stacks label and value pairs down one narrow column. The two lambdas share y, which moves on
// with each call, so the order of the calls is the order on screen and leaving a field out closes
// the gap.
void PanelControl::PaintFolded(D2dPainter& p, const PanelData& d) {
  float w = 0, h = 0;
  GetSize(w, h);
  Layout();
  p.FillRect({0, 0, w, h}, Slot(41));
  const D2D_RECT_F& box = rects_.unfold;
  if (hover_) p.FillRect(box, Slot(6));
  p.FillTriangle({box.left + 6, box.top + 5, box.right - 6, box.bottom - 5}, 0, Slot(7));
  const TDealStat& s = d.snapshot;
  const std::uint32_t D = DirectionColour(s.NetChangeSign);
  float y = box.bottom;
  auto label = [&](int id) {
    y += 10;
    p.DrawText(Text(id), Fmt(12), {5, y, w - 5, y + 12}, kRightBottom, Slot(49));
    y += 12;
  };
  auto value = [&](const std::wstring& text, std::uint32_t colour, int format = 11) {
    p.DrawText(text, Fmt(format), {5, y, w - 5, y + 12}, kRight, colour);
    y += 12;
  };
  label(26), value(W(s.Rows[0].Price), D), value(W(s.Rows[0].Quantity), Slot(28));
  label(27), value(W(s.Rows[10].Price), D), value(W(s.Rows[10].Quantity), Slot(28));
  label(48), value(W(s.Texts[korvane::kStatLast]), D), value(W(s.Texts[korvane::kStatNetChange]), D),
      value(W(s.Texts[korvane::kStatChangeRate]), D);
  label(49), value(W(s.Texts[korvane::kStatLastQty]), Slot(28));
  label(120), value(W(s.Texts[korvane::kStatTotalQty]), Slot(28));
  if (keyMode_) return;
  // Comparing four characters includes the terminator, so the commodity number has to be exactly
  // "SPD" and not merely start with it.
  const bool spd = contract_ && contract_->Commodity &&
                   std::strncmp(contract_->Commodity->Core.CommodityNo, "SPD", 4) == 0;
  if (IsDomesticFutures() || spd) {
    label(64);
    // Tick 0 is the newest. Without ticks the value is blank but still takes its line, so the
    // fields below keep their places.
    value(d.tickCount > 0 ? std::to_wstring(d.ticks[0].InterestChange) : L"", Slot(28));
  }
  label(65);
  const int kind = d.tickCount > 0 ? d.ticks[0].Class : 0;
  value(kind >= '1' && kind <= '8' ? Text(kind + 21) : L"", Slot(28), 12);
  label(512), value(W(s.Texts[korvane::kStatLimitUp]), Slot(19)), value(W(s.Texts[korvane::kStatLimitDown]), Slot(20));
}

}  // namespace quoteboard
