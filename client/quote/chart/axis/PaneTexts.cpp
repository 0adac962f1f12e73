// The texts a price pane writes besides its labels: the last-price marker,
// the information panel of the bar under the cross-hair, the span and
// countdown row, and the line about overlaid contracts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "ContractText.h"
#include "D2dPainter.h"
#include "KLineControl.h"
#include "PriceSeries.h"
#include "QuoteSettings.h"

namespace quoteboard {
namespace {

using korvane::CltHisQuoteData;

// Both edges count as inside, and only the vertical position is tested.
bool Inside(const D2D_RECT_F& r, float y) { return y >= r.top && y <= r.bottom; }

std::wstring PrintfOne(const wchar_t* format, double a) {
  wchar_t out[64];
  std::swprintf(out, 64, format, a);
  return out;
}

// A change of less than half a tick counts as none, which absorbs floating-point residue. With a
// tick of 0.2, a change of 0.05 is neutral, 0.2 is up and -0.2 is down.
ChartRole ChangeRole(double e, double tick) {
  if (std::fabs(e) < tick / 2) return ChartRole::kLabelText;
  return e > 0 ? ChartRole::kUp : ChartRole::kDown;
}

}  // namespace

// Leading units that would be zero are left out. Seconds have two digits, while hours and minutes
// are not padded: 3725 gives 1, 2 and 05, 65 gives 1 and 05, and 9 gives 09, each followed by its
// unit text.
std::wstring CountdownText(std::int64_t s) {
  wchar_t out[128];
  const long long h = s / 3600, minutes = s % 3600 / 60, seconds = s % 60;
  if (s >= 3600)
    std::swprintf(out, 128, L"%lld%ls%lld%ls%02lld%ls", h, Text(264), minutes, Text(263), seconds, Text(266));
  else if (s >= 60)
    std::swprintf(out, 128, L"%lld%ls%02lld%ls", minutes, Text(263), seconds, Text(266));
  else
    std::swprintf(out, 128, L"%02lld%ls", static_cast<long long>(s), Text(266));
  return out;
}

void ChartArea::DrawPriceMarker(D2dPainter& painter, bool isTimeSharing) {
  // An empty range has high below low, so the last test also stops a pane that has no values yet.
  if (!owner_ || owner_->hisTLine() || !axis_ || !(mainAxis.high > mainAxis.low)) return;
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  const korvane::TChartSnapshot& snapshot = owner_->snapshot();
  const SnapshotSlot last = SnapshotSlotAt(snapshot, 0);
  const float y = static_cast<float>(mainAxis.ValueToY(last.value, true, isTimeSharing));
  const std::uint32_t marker = ChartColour(ChartRole::kPriceMarker);
  const float R = rcDraw.right;
  const bool kline = ChartKind() == 'K';
  const std::wstring price = FormatPrice(last.value);
  const D2D_RECT_F strip = owner_->rightAxisRect();
  // On a K chart with its axis on the right the price goes into the axis strip, in a box whose
  // left side is replaced by two slanted lines meeting at the price level. With strip.left 500, y
  // 200 and a text 14 high, the box starts at x 510 and spans y 194 to 206, and the tip is at
  // (500, 200). Spreads and other layouts take the branch below.
  if (kline && owner_->showYAxis() && settings.cKlineYAxis != 0 && !axis_->IsSpread()) {
    if (last.present && Inside(rcDraw, y) && strip.right > strip.left) {
      const D2D_SIZE_F size = ChartMeasure(price, ChartFont::kSmall);
      const float left = strip.left + 10;
      const D2D_RECT_F box{left, y - (size.height - 2) / 2, std::min(strip.right, left + size.width + 2),
                           y + (size.height - 2) / 2};
      ChartText(painter, price, ChartFont::kSmall, box, 1 | 4, ChartRole::kPriceMarker);
      const D2D_POINT_2F tip{strip.left, y};
      painter.DrawLine(tip, D2D_POINT_2F{box.left, box.top}, marker);
      painter.DrawLine(tip, D2D_POINT_2F{box.left, box.bottom}, marker);
      painter.DrawLine(D2D_POINT_2F{box.left, box.top}, D2D_POINT_2F{box.right, box.top}, marker);
      painter.DrawLine(D2D_POINT_2F{box.left, box.bottom}, D2D_POINT_2F{box.right, box.bottom}, marker);
      painter.DrawLine(D2D_POINT_2F{box.right, box.top}, D2D_POINT_2F{box.right, box.bottom}, marker);
      // Types 1 and 3 add a line across the whole plot; other types leave just the box.
      if (settings.cLastPriceLineType == 1 || settings.cLastPriceLineType == 3)
        painter.DrawDashDotLine(D2D_POINT_2F{rcDraw.left, y}, D2D_POINT_2F{R, y}, marker, 1);
    }
  } else if (last.present && Inside(rcDraw, y)) {
    const int c = settings.cLastPriceLineType;
    // The text keeps a few pixels off the right edge: the plot ends there
    // against its neighbour, and a digit drawn up to it reads as cut.
    constexpr float kTagInset = 4;
    const D2D_RECT_F above{rcDraw.left, y - 18, R - kTagInset, y};
    // Without the boxed price, the line type chooses between a 30-pixel stub at the right edge (2,
    // or 0 on a K chart) and a line across the plot (3, or 1 on a K chart). On other charts types
    // 0 and 1 draw nothing.
    if ((c == 0 && kline) || c == 2) {
      if (settings.bShowKLinePrice) ChartText(painter, price, ChartFont::kSmall, above, 2 | 8, ChartRole::kPriceMarker);
      painter.DrawLine(D2D_POINT_2F{R - 30, y}, D2D_POINT_2F{R, y}, marker);
    } else if (c == 3 || (c == 1 && kline)) {
      if (settings.bShowKLinePrice) {
        // With the price over the plot switched off, it moves into the left axis strip, centred on
        // the line, provided the chart is time-sharing or the K axis is not set to the right.
        ChartText(painter, price, ChartFont::kSmall, above, 2 | 8, ChartRole::kPriceMarker);
      } else if (isTimeSharing || settings.cKlineYAxis == 0) {
        const D2D_RECT_F left = owner_->leftAxisRect();
        ChartText(painter, price, ChartFont::kSmall, D2D_RECT_F{left.left, y - 9, left.right - 5, y + 9}, 2 | 4,
                  ChartRole::kPriceMarker);
      }
      painter.DrawDashDotLine(D2D_POINT_2F{rcDraw.left, y}, D2D_POINT_2F{R, y}, marker, 1);
    }
  }
  // A spread gets two further stubs, independent of the last price and its line type; each needs
  // its own slot to be present and its level to lie within the plot.
  if (axis_->IsSpread()) {
    for (const auto& [offset, role] : {std::pair{196, ChartRole::kCandleUp}, std::pair{187, ChartRole::kCandleDown}}) {
      const SnapshotSlot slot = SnapshotSlotAt(snapshot, static_cast<std::size_t>(offset));
      const float ys = static_cast<float>(mainAxis.ValueToY(slot.value, true, isTimeSharing));
      if (slot.present && Inside(rcDraw, ys))
        painter.DrawLine(D2D_POINT_2F{R - 30, ys}, D2D_POINT_2F{R, ys}, ChartColour(role));
    }
  }
  // These stubs are half as long as the 30-pixel ones, which keeps them apart from the last-price
  // mark.
  if (settings.bShowUpDownLine) {
    for (std::size_t offset : {std::size_t(36), std::size_t(45)}) {
      const SnapshotSlot slot = SnapshotSlotAt(snapshot, offset);
      const float yl = static_cast<float>(mainAxis.ValueToY(slot.value, true, isTimeSharing));
      if (slot.present && Inside(rcDraw, yl)) painter.DrawLine(D2D_POINT_2F{R - 15, yl}, D2D_POINT_2F{R, yl}, marker);
    }
  }
}

void ChartArea::DrawSpanText(D2dPainter& painter, bool isTimeSharing) {
  if (!owner_ || !axis_ || isTimeSharing) return;
  const D2D_RECT_F row{rcPane.left + 5, rcPane.bottom - 18, rcPane.right - 5, rcPane.bottom};
  const char period = PeriodKind();
  // The visible range may reach past the data, so the end is held to the last existing bar. With
  // no bars it becomes -1, and the last >= first test below keeps the loops from reading any.
  const int first = axis_->firstBar, last = std::min(axis_->lastBar, axis_->BarCount() - 1);
  // A low-price label in the pane's lower left corner keeps the span text away.
  if (ChartKind() == 'K' && mainSeries && mainSeries->cornerFree && last >= first) {
    int number = 0, unit = 259;
    if (period == 'M') {
      // Many bars share a trade date, so the set counts distinct dates rather than bars.
      std::set<std::uint32_t> dates;
      for (int i = first; i <= last; ++i) dates.insert(axis_->BarAt(i).TradeDate);
      number = static_cast<int>(dates.size());
    } else if (period == 'D') {
      // Here the bars themselves are counted, both ends included: bars 10 to 29 give 20. The
      // period length only picks the unit text.
      number = last - first + 1;
      const int length = owner_->AxisPeriodValue();
      unit = length == 7 ? 260 : length == 30 ? 261 : length == 365 ? 262 : 259;
    } else {
      // Dividing by 100000 drops the seconds and milliseconds, so bars within the same minute
      // count once: a time part of 93015500 becomes 930, as does 93045000.
      std::set<std::uint64_t> minutes;
      for (int i = first; i <= last; ++i) minutes.insert(axis_->BarAt(i).DateTimeStamp / 100000);
      number = static_cast<int>(minutes.size());
      unit = 265;
    }
    wchar_t text[96];
    std::swprintf(text, 96, L"%d%ls", std::max(1, number), Text(unit));
    ChartText(painter, text, ChartFont::kNote, row, 4, ChartRole::kLabelText);
  }
  // The countdown shares the row with the span text but is aligned to its other end, and it does
  // not depend on cornerFree.
  if (QuoteSettings().Base.bShowTimeOut && owner_->countdownRunning() && period != 'D' && ChartKind() != 'T')
    ChartText(painter, CountdownText(owner_->countdownBase()), ChartFont::kNote, row, 2 | 4, ChartRole::kLabelText);
}

// Shows the bar under the cross-hair as a column of 18-pixel rows. The rows are collected first,
// then the panel is widened to fit them, and only then is anything painted. The cursor must lie
// within the visible bars.
void ChartArea::DrawInfoPanel(D2dPainter& painter, bool isTimeSharing) {
  if (!owner_ || !axis_ || !owner_->crossShown() || !mainSeries || mainSeries->bars().GetCount() == 0) return;
  const int cursor = axis_->cursorBar;
  if (cursor < axis_->firstBar || cursor > axis_->lastBar) return;
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  const char kind = ChartKind(), period = PeriodKind();
  const bool tick = kind == 'T', kline = kind == 'K';
  const CltHisQuoteData& b = mainSeries->bars().GetAt(static_cast<unsigned>(cursor));
  // The first bar has no predecessor and stands in for its own, so its quantity and position
  // changes come out as 0.
  const CltHisQuoteData& prev = mainSeries->bars().GetAt(static_cast<unsigned>(cursor > 0 ? cursor - 1 : 0));
  D2D_RECT_F panel;
  bool onRight = false;
  // With axes shown the panel covers the strip that holds the price axis, right or left. Without
  // them it takes a fixed width at the pane's left edge, below rcStrip.
  if (owner_->showYAxis()) {
    onRight = kline && settings.cKlineYAxis != 0;
    const D2D_RECT_F strip = onRight ? owner_->rightAxisRect() : owner_->leftAxisRect();
    panel = D2D_RECT_F{strip.left, rcPane.top, strip.right, rcPane.top};
  } else {
    panel = D2D_RECT_F{rcPane.left, rcStrip.bottom, rcPane.left + kInfoPanelWidth, rcStrip.bottom};
  }
  // The height is fixed by chart kind, not taken from the rows: 144 is 8 rows of 18, 252 is 14 and
  // 342 is 19. Adding or removing a row below means changing these figures too.
  panel.bottom = panel.top + (tick ? 144.0f : kline ? 342.0f : 252.0f);
  if (panel.right <= panel.left) return;
  // The rows are gathered first: the column is as wide as its widest row
  // (a date is wider than a short price axis), reaching over the plot.
  struct Row {
    std::wstring text;
    ChartFont font;
    ChartRole role;
  };
  std::vector<Row> rows;
  const auto row = [&](const std::wstring& text, bool word, ChartRole role) {
    rows.push_back({text, word ? ChartFont::kNote : ChartFont::kSmall, role});
  };
  const double tickSize = axis_->tick;
  // The stamp is decimal digits, with the last nine holding hours, minutes, seconds and
  // milliseconds. A clock of 93015500 yields 9, 30 and 15, and the %02d formats put back the
  // leading zero.
  const std::uint64_t date = b.DateTimeStamp / 1000000000ULL, clock = b.DateTimeStamp % 1000000000ULL;
  wchar_t text[64];
  if (!tick) {
    // Daily bars show the full trade date, intraday K bars month, day, hour and minute, and other
    // charts the time to the second.
    if (period == 'D' && kline)
      std::swprintf(text, 64, L"%04u%02u%02u", b.TradeDate / 10000, b.TradeDate / 100 % 100, b.TradeDate % 100);
    else if (kline)
      std::swprintf(text, 64, L"%02d%02d%02d%02d", int(date / 100 % 100), int(date % 100), int(clock / 10000000),
                    int(clock / 100000 % 100));
    else
      std::swprintf(text, 64, L"%02d:%02d:%02d", int(clock / 10000000), int(clock / 100000 % 100),
                    int(clock / 1000 % 100));
    row(text, false, ChartRole::kLabelText);
  }
  // The close is coloured by its move within the bar, from open to close, while the change rows
  // below use the base chosen further down.
  const ChartRole closeRole = kline ? ChangeRole(b.Close - b.Open, tickSize) : ChartRole::kLabelText;
  if (kline) {
    row(Text(55), true, ChartRole::kLabelText);
    row(FormatPrice(b.Open), false, ChartRole::kLabelText);
    row(Text(56), true, ChartRole::kLabelText);
    row(FormatPrice(b.High), false, ChartRole::kUp);
    row(Text(57), true, ChartRole::kLabelText);
    row(FormatPrice(b.Low), false, ChartRole::kDown);
  }
  row(Text(kline ? 513 : 88), true, ChartRole::kLabelText);
  row(FormatPrice(b.Close), false, closeRole);
  if (isTimeSharing) {
    row(Text(59), true, ChartRole::kLabelText);
    row(FormatPrice(b.Average), false, ChartRole::kAverageText);
  }
  double base = 0;
  // The base is what the change and percentage are measured from. On a K chart the setting picks
  // the previous average (1), this bar's open (2) or the previous close; the first bar uses its
  // own open because it has no previous bar.
  if (kline) {
    const int refer = settings.cKLineReferType;
    base = cursor == 0 ? b.Open : refer == 1 ? prev.Average : refer == 2 ? b.Open : prev.Close;
  } else if (tick) {
    base = cursor == 0 ? b.Close : prev.Close;
  } else if (owner_->hisTLine()) {
    // In the historical time line the base is the close of the first visible bar, so scrolling
    // changes the figures.
    base = axis_->BarAt(axis_->firstBar).Close;
  } else {
    // ReferencePrice is in scaled units and is brought back to a plain price: 35000 with a
    // multiplier of 100 gives 350. A multiplier of 0 is replaced by 1 to avoid dividing by zero.
    base = static_cast<double>(ReferencePrice()) / static_cast<double>(mainAxis.multiplier ? mainAxis.multiplier : 1);
  }
  const double e = b.Close - base;
  if (isTimeSharing) row(Text(53), true, ChartRole::kLabelText);
  row((e > 0 ? L"+" : L"") + FormatPrice(e), false, ChangeRole(e, tickSize));
  if (!tick) {
    const bool plain = isTimeSharing && !owner_->hisTLine();
    // A zero base would divide by zero, and a zero close in a live time-sharing chart would read
    // as -100%, so both show dashes. Otherwise a close of 105 on a base of 100 gives +5.00%.
    if (base == 0 || (plain && b.Close == 0))
      row(L"--", false, ChartRole::kLabelText);
    else
      row(PrintfOne(e / base * 100 > 0 ? L"+%.2f%%" : L"%.2f%%", e / base * 100), false, ChangeRole(e, tickSize));
  }
  const bool ticks = period == 'T';
  const auto changeRow = [&](double change) {
    row((change > 0 ? L"+" : L"") + std::to_wstring(static_cast<long long>(change)), false,
        change >= 1 ? ChartRole::kUp : ChartRole::kDown);
  };
  row(Text(ticks ? 49 : 120), true, ChartRole::kLabelText);
  row(std::to_wstring(static_cast<unsigned long long>(b.Qty)), false, ChartRole::kVolumeText);
  // Both sides become doubles before the subtraction, so a fall from 500 to 300 gives -200 instead
  // of wrapping around.
  if (!ticks) changeRow(static_cast<double>(b.Qty) - static_cast<double>(prev.Qty));
  row(Text(ticks ? 64 : 372), true, ChartRole::kLabelText);
  if (!ticks) {
    row(std::to_wstring(static_cast<unsigned long long>(b.PositionQty)), false, ChartRole::kVolumeText);
    changeRow(static_cast<double>(b.PositionQty) - static_cast<double>(prev.PositionQty));
  } else {
    // For tick data the change and the quantity are read from fixed byte positions in the bar,
    // signed at 44 and unsigned at 40. A change to the layout of CltHisQuoteData would silently
    // break both reads.
    std::int32_t change = 0;
    std::memcpy(&change, reinterpret_cast<const std::uint8_t*>(&b) + 44, 4);
    changeRow(change);
    std::uint32_t q = 0;
    std::memcpy(&q, reinterpret_cast<const std::uint8_t*>(&b) + 40, 4);
    // k selects one of the texts 69 to 77 and stays 0 for a blank record. Full matches are tested
    // first: quantity 10 with change 10 gives 3, and with change -10 gives 6. Otherwise the sign
    // of the change picks the pair and the price against the midpoint m picks within it: with m
    // 100, change 4 gives 4 at price 101 and 5 at 99, while change -4 gives 8 at 101 and 7 at 99.
    int k = 0;
    if (b.DateTimeStamp != 0 || q != 0) {
      const double m = (b.Open + b.High) / 2, price = b.Close;
      // Widening to a signed 64-bit type lets the sum qq + c reach 0 for a negative change without
      // mixing signed and unsigned arithmetic.
      const long long c = change, qq = q;
      if (qq == c)
        k = 3;
      else if (qq + c == 0)
        k = 6;
      else if (c == 0)
        k = m <= price ? 1 : 2;
      else if (c > 0)
        k = m <= price ? 4 : 5;
      else
        k = m >= price ? 7 : 8;
    }
    const bool down = k == 2 || k == 3 || k == 5 || k == 6 || k == 7;
    row(Text(69 + k), true, down ? ChartRole::kDown : ChartRole::kUp);
  }
  if (kline) {
    row(Text(423), true, ChartRole::kLabelText);
    row(FormatPrice(b.Average), false, closeRole);
  }
  float widest = 0;
  for (const Row& r : rows) widest = std::max(widest, ChartMeasure(r.text, r.font).width);
  const float need = std::ceil(widest) + 4;  // 3 before the text, 1 after it
  // The panel only grows, and always toward the plot: leftward from a right-hand strip, rightward
  // otherwise. A widest text of 57.2 needs 62 pixels.
  if (panel.right - panel.left < need) {
    if (onRight)
      panel.left = panel.right - need;
    else
      panel.right = panel.left + need;
  }
  painter.FillRect(panel, ChartColour(ChartRole::kInfoBack));
  painter.DrawRect(panel, ChartColour(ChartRole::kChartFrame));
  float y = panel.top;
  for (const Row& r : rows) {
    ChartText(painter, r.text, r.font, D2D_RECT_F{panel.left + 3, y, panel.right - 1, y + 18}, 4, r.role);
    y += 18;
  }
}

// Builds one line for the overlaid contracts that have a bar at the cursor; contracts without one
// are left out, and with none nothing is drawn.
void ChartArea::DrawOverlayInfo(D2dPainter& painter, bool isTimeSharing) {
  if (!owner_ || !axis_ || ChartKind() == 'T') return;
  const int cursor = axis_->cursorBar;
  if (cursor < axis_->firstBar || cursor > axis_->lastBar) return;
  std::wstring line;
  const CltHisQuoteData& mainBar = axis_->BarAt(cursor);
  for (auto& [id, series] : seriesMap) {
    if (id <= 0 || !series || !series->isOverlay || series->bars().GetCount() == 0) continue;
    const CltHisQuoteData* bar = nullptr;
    // An overlay's bars may have gaps against the main contract, so the bar is found by its Index
    // and not by its position in the list.
    for (const CltHisQuoteData& b : series->bars().items())
      if (static_cast<int>(b.Index) == cursor) bar = &b;
    if (!bar) continue;
    wchar_t code[101] = {};
    GetContractCodeW(series->code.c_str(), code);
    line += std::wstring(Text(327)) + code;
    if (isTimeSharing) {
      // The second figure is the overlay's close minus the main contract's close at the same bar.
      line += std::wstring(L"  ") + Text(88) + FormatPrice(bar->Close) + L"  " + Text(328) +
              FormatPrice(bar->Close - mainBar.Close);
    } else {
      // Takes the last stored bar with a smaller Index, which relies on the bars being in
      // ascending order. With indices 3, 4 and 7 and the cursor at 7, that is bar 4.
      const CltHisQuoteData* before = nullptr;
      for (const CltHisQuoteData& b : series->bars().items())
        if (static_cast<int>(b.Index) < cursor) before = &b;
      const int refer = QuoteSettings().Base.cKLineReferType;
      // Follows the same reference setting as the K chart base in DrawInfoPanel, so both
      // percentages are measured alike.
      const double base = !before ? bar->Open : refer == 1 ? before->Average : refer == 2 ? bar->Open : before->Close;
      line += std::wstring(L"  ") + Text(55) + L":" + FormatPrice(bar->Open) + L"  " + Text(56) + L":" +
              FormatPrice(bar->High) + L"  " + Text(57) + L":" + FormatPrice(bar->Low) + L"  " + Text(48) + L":" +
              FormatPrice(bar->Close) + L"  " + Text(54) + L":" +
              (base == 0 ? std::wstring(L"--") : PrintfOne(L"%.2f%%", (bar->Close - base) / base * 100));
    }
    line += L"  ";
  }
  if (line.empty()) return;
  // The insets leave the ends of this bottom row to the span text and countdown of DrawSpanText.
  const D2D_RECT_F row{rcPane.left + 50, rcPane.bottom - 18, rcPane.right - 100, rcPane.bottom};
  ChartText(painter, line, ChartFont::kNote, row, 4,
            isTimeSharing && mainSeries ? ChartRole::kOverlayTextMain : ChartRole::kOverlayText);
}

}  // namespace quoteboard
