/*
 * Turns trade signals into marks on the price pane. Signals arrive either in pages from QuantLink,
 * which are stored oldest first and then paired, or as review records, which are copied in the
 * order given. Pairing uses up quantities in working copies, so labels and tips still show each
 * signal's full quantity. Drawing walks the signals in ascending bar order, finds each one's place
 * from its distance to the first visible bar, and lays the pair lines over the marks.
 */
#include "TradePointSeries.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "QuantSource.h"
#include "Utf8Codec.h"
#include "korvane/QuoteHubApi.h"

namespace quoteboard {
namespace {

// The language text of a signal's direction and offset (0: none).
int TradeTipText(char direction, char offset) {
  // Any direction but 'B' is worded as a sale. An offset outside the four cases gives 0, and
  // FormatTip then leaves the first row empty.
  const bool buy = direction == 'B';
  switch (offset) {
    case 'O': return buy ? 250 : 252;
    case 'C': return buy ? 251 : 253;
    case 'T': return buy ? 410 : 411;
    case 'N': return buy ? 27 : 26;
    default: return 0;
  }
}

// A price outside its bar's range is shown at the bar's close.
double InsideBar(double price, const korvane::CltHisQuoteData& bar) {
  // With Low 10, High 12 and Close 11, a price of 13 gives 11, while 12 stays 12 because the
  // limits count as inside.
  return price < bar.Low || price > bar.High ? bar.Close : price;
}

}  // namespace

int CTradePointSeries::X(int bar, int firstVisible) const {
  return axis->BarsToPixels(bar - firstVisible) + static_cast<int>(axis->band[0]);
}

void CTradePointSeries::LoadSignals(std::uint32_t strategyId, bool flag, std::uint32_t fromBar) {
  korvane::IQuantApi* quant = QuantLink();
  if (!quant) return;
  std::string k = korvane::common::WideToUtf8String(key);
  if (k.size() > 100) k.resize(100);
  std::vector<korvane::QuaSignalItem> list;
  std::vector<korvane::QuaSignalItem> page(kSignalPage);
  std::uint32_t n = quant->GetTradeMarks(strategyId, flag ? 1 : 0, k.c_str(), fromBar, page.data(), kSignalPage);
  // The reported count is held to the page size, because the insert below would otherwise read
  // past the buffer.
  n = std::min<std::uint32_t>(n, kSignalPage);
  list.insert(list.end(), page.begin(), page.begin() + n);
  while (n == static_cast<std::uint32_t>(kSignalPage)) {
    // A full page: the oldest bar in it may go on in the next page, so its
    // signals are asked for again from that bar. A page that lies wholly on
    // one bar would come back the same for ever: it is kept and ends the
    // paging.
    const std::int32_t bar = list.back().BarIndex;
    if (page.front().BarIndex == bar) {
      LogOnce("chart-signal-page", "chart: a page of %d signals on bar %d ends the signal paging", kSignalPage, bar);
      break;
    }
    while (!list.empty() && list.back().BarIndex == bar) list.pop_back();
    // If a full page runs from bar 900 down to bar 500, the signals of bar 500 were just dropped
    // and come back here from the start, so none is lost or doubled.
    n = quant->GetTradeMarks(strategyId, flag ? 1 : 0, k.c_str(), static_cast<std::uint32_t>(bar), page.data(),
                             kSignalPage);
    n = std::min<std::uint32_t>(n, kSignalPage);
    list.insert(list.end(), page.begin(), page.begin() + n);
  }
  // The pages come newest first. Reversing them gives the ascending order that the early break in
  // Draw and the matching in PairSignals rely on.
  signals_.SetData(list.data(), static_cast<int>(list.size()), true);
  PairSignals();
}

void CTradePointSeries::SetSignals(const korvane::TReviewTrade* records, int count) {
  std::vector<korvane::QuaSignalItem> list;
  const char* code = axis && axis->contract ? axis->Code() : "";
  for (int i = 0; records && i < count; ++i) {
    const korvane::TReviewTrade& r = records[i];
    korvane::QuaSignalItem s{};
    s.BarIndex = r.Bar;
    s.Direction = r.Direction;
    s.Offset = r.Offset;
    s.Price = r.Price;
    s.Qty = r.Quantity;
    // The record starts zeroed and the last byte is never written, so a code that is too long is
    // cut but still ends in NUL.
    std::strncpy(s.ContractNo, code ? code : "", sizeof s.ContractNo - 1);
    list.push_back(s);
  }
  signals_.SetData(list.data(), static_cast<int>(list.size()), false);
}

void CTradePointSeries::PairSignals() {
  const auto& items = signals_.items();
  if (items.size() < pairWork_.size()) {
    pairWork_.clear();
    pairs_.clear();
    firstOpen_ = 0;
  }
  // Only signals beyond those already copied are added. The earlier copies keep their reduced
  // quantities, so a repeated pass does not match the same quantity twice.
  pairWork_.insert(pairWork_.end(), items.begin() + static_cast<std::ptrdiff_t>(pairWork_.size()), items.end());
  const int count = static_cast<int>(pairWork_.size());
  for (int j = firstOpen_; j < count; ++j) {
    korvane::QuaSignalItem& p = pairWork_[static_cast<std::size_t>(j)];
    if (p.Qty == 0) {
      // Only a leading run of used-up signals is passed over for good: an
      // opening signal before it may still have quantity for a later close.
      if (j == firstOpen_) firstOpen_ = j + 1;
      continue;
    }
    if (p.Offset == 'O') continue;
    // Every offset but 'O' closes, and it takes the oldest open quantity of the opposite direction
    // first. Buys opening 3 and 2 followed by a sell closing 4 give two pairs, using 3 and then 1,
    // and leave 1 open on the second buy.
    for (int l = firstOpen_; l < j && p.Qty != 0; ++l) {
      korvane::QuaSignalItem& open = pairWork_[static_cast<std::size_t>(l)];
      if (open.Offset != 'O' || open.Direction == p.Direction || open.Qty == 0) continue;
      // An opening and a closing on the same bar still use up each other's quantity but get no
      // joining line.
      if (open.BarIndex != p.BarIndex) pairs_.push_back({l, j, p.Direction == 'B'});
      const std::uint64_t openQty = open.Qty, closeQty = p.Qty;  // packed fields, by value
      const std::uint64_t used = std::min(openQty, closeQty);
      open.Qty -= used;
      p.Qty -= used;
    }
  }
}

void CTradePointSeries::FormatTip(const korvane::QuaSignalItem& s, wchar_t* out, int size) const {
  if (!out || size <= 0) return;
  std::wstring tip;
  if (const int id = TradeTipText(s.Direction, s.Offset)) tip += Text(id);
  tip += L"#";
  tip += Text(254);
  // The field may be filled without a closing NUL, so the length is bounded at 100.
  tip += korvane::common::Utf8ToWideString(std::string_view(s.ContractNo, strnlen(s.ContractNo, 100)));
  tip += L"#";
  tip += Text(256);
  tip += axis ? axis->PriceText(s.Price) : std::to_wstring(s.Price);
  tip += L"#";
  tip += Text(255);
  tip += std::to_wstring(s.Qty);
  tip += L"#";
  const std::size_t n = std::min<std::size_t>(tip.size(), static_cast<std::size_t>(size - 1));
  std::wmemcpy(out, tip.data(), n);
  out[n] = 0;
}

void CTradePointSeries::Draw(D2dPainter& painter) {
  if (!axis || axis->BarCount() == 0 || signals_.GetCount() == 0) return;
  const int first = axis->firstBar;
  // k0 and k1 are bar indexes, whereas first is a position on the axis. Adding s.BarIndex - k0 to
  // first gives the signal's bar, which needs indexes that rise by one per bar.
  const int k0 = static_cast<int>(axis->BarAt(first).Index);
  const int k1 = static_cast<int>(axis->BarAt(axis->lastBar).Index);
  const int w = static_cast<int>(axis->BarWidth());
  const bool tick = axis->kind == 'T';
  const std::uint32_t up = ChartColour(ChartRole::kUp);
  const std::uint32_t down = ChartColour(ChartRole::kDown);
  const float top = valueAxis.band[1], bottom = valueAxis.band[3];
  int lastBar = INT_MIN;
  int buys = 0, sells = 0;
  bool buyOn = true, sellOn = true;
  for (const korvane::QuaSignalItem& s : signals_.items()) {
    if (s.BarIndex != lastBar) {
      lastBar = s.BarIndex;
      buys = sells = 0;
      buyOn = sellOn = true;
    }
    if (s.BarIndex < k0) continue;
    if (s.BarIndex > k1) break;
    if (!buyOn && !sellOn) continue;
    const int c = X(s.BarIndex, k0) + w / 2;
    const korvane::CltHisQuoteData& bar = axis->BarAt(first + (s.BarIndex - k0));
    wchar_t label[32];
    std::swprintf(label, 32, L"[%d]", static_cast<int>(s.Qty));
    const D2D_SIZE_F size = ChartMeasure(label, ChartFont::kSmall);
    const float lw = size.width, lh = size.height;
    // A tick chart takes the price as it is and hangs both arrows from the bar's Close, not from
    // its High and Low.
    const double price = tick ? s.Price : InsideBar(s.Price, bar);
    const float yp = static_cast<float>(Y(price));
    const float cx = static_cast<float>(c);
    painter.FillTriangle({cx + w / 2 - 2, yp, cx + w / 2 + 2, yp + 4}, 0, down);
    const float yHigh = static_cast<float>(Y(tick ? bar.Close : bar.High));
    const float yLow = static_cast<float>(Y(tick ? bar.Close : bar.Low));
    D2D_RECT_F arrow{}, text{}, hover{};
    int kind = 2;
    std::uint32_t colour = down;
    if (s.Direction == 'B') {
      if (!buyOn) continue;
      // Buys on one bar stack downwards in steps of 30: the third starts 60 below the bar's low.
      // Sells stack upwards from the high in the same way.
      const float y0 = yLow + 30.0f * static_cast<float>(buys);
      arrow = {cx - 5, y0, cx + 5, y0 + 12};
      text = {cx - lw / 2, y0 + 12, cx + lw / 2, y0 + 10 + lh};
      hover = {cx - 6, y0 - 6, cx + 6, y0 + 10 + lh};
      // Tested after placing, so the first arrow to pass the limit is still drawn and later buys
      // on this bar are skipped.
      buyOn = y0 < bottom + 20;
      ++buys;
      colour = s.Offset == 'O' ? up : down;
    } else {
      if (!sellOn) continue;
      const float y0 = yHigh - 30.0f * static_cast<float>(sells);
      arrow = {cx - 5, y0 - 10, cx + 5, y0 + 2};
      text = {cx - lw / 2, y0 - 10 - lh, cx + lw / 2, y0 - 10};
      hover = {cx - 6, y0 - 10 - lh, cx + 6, y0 - 4};
      kind = 3;
      sellOn = y0 - 10 > top - 20;
      ++sells;
      // Opening buys and closing sells share the up colour, opening sells and closing buys the
      // down colour, so both ends of a trade match.
      colour = s.Offset != 'O' ? up : down;
    }
    painter.DrawBlockArrow(arrow, kind, colour, s.Offset == 'O');
    if (area) {
      wchar_t tip[201];
      FormatTip(s, tip, 201);
      area->ForwardHover(hover, tip);
    }
    ChartText(painter, label, ChartFont::kSmall, text, 1 | 4, ChartRole::kUp, colour);
  }
  DrawPairs(painter, k0, k1);
}

void CTradePointSeries::DrawPairs(D2dPainter& painter, int k0, int k1) {
  const int first = axis->firstBar;
  const float half = static_cast<float>(static_cast<int>(axis->BarWidth() * 0.5));
  for (const TradePair& pair : pairs_) {
    const korvane::QuaSignalItem& o = signals_.GetAt(static_cast<unsigned>(pair.openIndex));
    const korvane::QuaSignalItem& cl = signals_.GetAt(static_cast<unsigned>(pair.closeIndex));
    // A line is drawn only when both its ends are on visible bars.
    if (o.BarIndex < k0 || cl.BarIndex > k1) continue;
    const double openPrice = InsideBar(o.Price, axis->BarAt(first + (o.BarIndex - k0)));
    const double closePrice = InsideBar(cl.Price, axis->BarAt(first + (cl.BarIndex - k0)));
    const D2D_POINT_2F a{static_cast<float>(X(o.BarIndex, k0)) + half, static_cast<float>(Y(openPrice))};
    const D2D_POINT_2F b{static_cast<float>(X(cl.BarIndex, k0)) + half, static_cast<float>(Y(closePrice))};
    // Gain or loss is judged on the raw prices, not on those moved to the close for drawing. A
    // long trade from 100 to 98 is lost; equal prices count as a gain.
    const bool lost = pair.shortTrade ? o.Price < cl.Price : o.Price > cl.Price;
    painter.DrawDashDotLine(a, b, lost ? ChartColour(ChartRole::kDown) : ChartColour(ChartRole::kUp), 2);
  }
}

}  // namespace quoteboard
