// What the quote controls show, read by name from outside the plug-in: an
// end-to-end test's probe, loaded into the same client, finds these entry
// points in QuoteBoard.so and reports the texts to its test. Each takes a
// control QuoteBoard's factory made and writes one line of UTF-8 text, cut
// to size - 1 and terminated; it answers the length written, or -1 for a
// null control or buffer. UI thread only, as the controls are.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChartFacade.h"
#include "ChartSkin.h"
#include "ContractText.h"
#include "DrawLayer.h"
#include "DrawToolsHolder.h"
#include "GridControl.h"
#include "GridSkin.h"
#include "HisTLineFrm.h"
#include "HotSpotGridControl.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "MsgRelay.h"
#include "NameDecoder.h"
#include "OptionGridControl.h"
#include "OptionStrategyCtrl.h"
#include "PanelControl.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QMenuForm.h"
#include "QuotationControl.h"
#include "RelayIds.h"
#include "SpreadGridControl.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PluginApi.h"
#include "korvane/QuoteBoardApi.h"
#include "platform/gfx/Gfx.h"

namespace {

int ReadoutAnswer(const std::string& text, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

std::string ReadoutNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string ReadoutPanelText(const char16_t* text) {
  std::wstring wide;
  for (int i = 0; i < 21 && text[i] != 0; ++i) wide += static_cast<wchar_t>(text[i]);
  return korvane::common::WideToUtf8String(wide);
}

quoteboard::GridControl* ReadoutGrid(korvane::QGridCtrlApi* api) {
  return api ? static_cast<quoteboard::QuotationControl*>(api)->grid() : nullptr;
}

quoteboard::OptionGridControl* ReadoutOptionGrid(korvane::QGridCtrlApi* api) {
  return dynamic_cast<quoteboard::OptionGridControl*>(ReadoutGrid(api));
}

std::string ReadoutCode(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof c->ContractNo)) : std::string("-");
}

// The on-screen column showing quote field `field`; -1 for none.
int ReadoutColumnOf(const quoteboard::GridControl& grid, int field) {
  const std::vector<korvane::PlateColumn> columns = grid.PageColumns();
  for (std::size_t c = 0; c < columns.size(); ++c)
    if ((columns[c].FieldId & 0x7F) == field) return static_cast<int>(c);
  return -1;
}

}  // namespace

// "<code>,<code>,..." in the order the grid lists its rows; when the rows
// follow a sort answer, then " answer <code>=<value>,..." as it was taken.
KORVANE_EXPORT int QuoteBoardGridRows(korvane::QGridCtrlApi* api, char* out, int size) {
  quoteboard::GridControl* grid = ReadoutGrid(api);
  if (grid == nullptr) return -1;
  const int kept = grid->selectedRow();
  grid->SetSelectedRow(0);
  std::vector<korvane::QGridContractEntry> rows(4096);
  const int n = grid->GetNextContracts(rows.data(), static_cast<int>(rows.size()));
  grid->SetSelectedRow(kept);
  std::string text;
  for (int i = 0; i < n; ++i) {
    const korvane::QGridContractEntry& e = rows[static_cast<std::size_t>(i)];
    if (i > 0) text += ',';
    if (e.IsText)
      text.append(e.Text, strnlen(e.Text, sizeof e.Text));
    else if (e.Contract)
      text.append(e.Contract->ContractNo, strnlen(e.Contract->ContractNo, sizeof e.Contract->ContractNo));
  }
  const std::vector<korvane::TSortRow> answer = grid->SortAnswer();
  if (!answer.empty()) {
    text += " answer ";
    for (std::size_t i = 0; i < answer.size(); ++i) {
      double value = 0;
      std::memcpy(&value, answer[i].Value, sizeof value);
      if (i > 0) text += ',';
      text.append(answer[i].ContractNo, strnlen(answer[i].ContractNo, sizeof answer[i].ContractNo));
      text += '=' + ReadoutNumber(value);
    }
  }
  return ReadoutAnswer(text, out, size);
}

// Opens a top-level plate by key over the whole control, as plate command
// 9 opens "SELFSPREAD": 1, or 0 when QuoteBoard has no such plate.
KORVANE_EXPORT int QuoteBoardGridOpenPlate(korvane::QGridCtrlApi* api, const char* key) {
  if (api == nullptr || key == nullptr) return -1;
  quoteboard::PlateInfo* plate = quoteboard::PlateManager::Instance().FindPlate(key);
  if (plate == nullptr) return 0;
  static_cast<quoteboard::QuotationControl*>(api)->ShowPlateAlone(plate);
  return 1;
}

// The user's own plates read again from their row files, as the self-plate
// editor does once the user saved the lists: every grid on a user plate
// shows the new rows. The number of rows the user plates hold.
KORVANE_EXPORT int QuoteBoardReloadUserPlates() {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  if (!manager.loaded()) return -1;
  manager.ReloadSelfRows();
  quoteboard::RelayBroadcast(quoteboard::kMsgPlatesChanged, nullptr, 0);
  int rows = 0;
  for (const auto& plate : manager.plates())
    if (plate->IsUserRows) rows += static_cast<int>(plate->Rows.size());
  return rows;
}

// A byte of the quote settings block as QuoteBoard holds it now (the copy
// ClientLink's pushes of block 5 replace); -1 past the block.
KORVANE_EXPORT int QuoteBoardQuoteSettingsByte(int offset) {
  if (offset < 0 || offset >= int(sizeof(korvane::QuoteSettingsBlock))) return -1;
  const korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
  return reinterpret_cast<const unsigned char*>(&block)[offset];
}

// The hot-spot grid's panels and ranked rows as they are painted:
// "rows=<page rows> markets=<contract>:<amount>,... (page rows 0-5)
// pairs=<commodity key>:<amount>,... (6-11) bars=<name>:<amount>,... (12-23)
// ranked=<contract>:<amount>:<code shown>,... (24 on)"; an amount without a
// value is "-". -1 when the grid is not the hot-spot grid.
KORVANE_EXPORT int QuoteBoardHotSpotPanels(korvane::QGridCtrlApi* api, char* out, int size) {
  auto* grid = dynamic_cast<quoteboard::HotSpotGridControl*>(ReadoutGrid(api));
  if (grid == nullptr) return -1;
  grid->CopyIncomingCells();
  const std::vector<quoteboard::GridRowEntry> rows = grid->PageRows();
  auto amount = [&](int row) {
    bool held = false;
    const double v = grid->RowAmount(row, &held);
    return held ? ReadoutNumber(v) : std::string("-");
  };
  auto contract = [&](int row) {
    const korvane::TContractEntry* c = row < static_cast<int>(rows.size()) ? rows[row].contract : nullptr;
    return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof c->ContractNo)) : std::string("-");
  };
  const int count = static_cast<int>(rows.size());
  std::string text = "rows=" + std::to_string(count);
  const char* const names[] = {" markets=", " pairs=", " bars=", " ranked="};
  const int starts[] = {0, 6, 12, 24}, ends[] = {6, 12, 24, count};
  for (int part = 0; part < 4; ++part) {
    text += names[part];
    for (int row = starts[part]; row < std::min(ends[part], count); ++row) {
      if (row > starts[part]) text += ',';
      if (part == 0) text += contract(row) + ":" + amount(row);
      if (part == 1) text += grid->RowCommodityKey(row) + ":" + amount(row);
      if (part == 2) text += korvane::common::WideToUtf8String(grid->RowCommodityName(row)) + ":" + amount(row);
      if (part == 3)
        text += contract(row) + ":" + amount(row) + ":" + korvane::common::WideToUtf8String(grid->RowCode(row));
    }
  }
  return ReadoutAnswer(text, out, size);
}

// The spread grid's cards from the top as they are painted: "rows=<page
// rows> <spread text>:<name>:<bid>/<bid quantity>:<ask>/<ask quantity>,...".
// -1 when the grid is not the spread grid.
KORVANE_EXPORT int QuoteBoardSpreadCards(korvane::QGridCtrlApi* api, char* out, int size) {
  auto* grid = dynamic_cast<quoteboard::SpreadGridControl*>(ReadoutGrid(api));
  if (grid == nullptr) return -1;
  static_cast<quoteboard::GridControl*>(grid)->CopyIncomingCells();  // the spread grid's own copy, virtually
  const std::vector<quoteboard::SelfGridRow> rows = grid->SelfRows();
  std::string text = "rows=" + std::to_string(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const quoteboard::SelfGridRow& row = rows[i];
    const quoteboard::SpreadGridControl::CardQuotes quotes = grid->CardQuotesOf(static_cast<int>(i), row);
    const auto utf8 = [](const std::wstring& w) { return korvane::common::WideToUtf8String(w); };
    text += (i ? "," : " ") + row.spreadText + ":" +
            utf8(korvane::common::DecodeName(row.spreadInfo.Name, sizeof row.spreadInfo.Name)) + ":" +
            utf8(quotes.bid) + "/" + utf8(quotes.bidQuantity) + ":" + utf8(quotes.ask) + "/" +
            utf8(quotes.askQuantity);
  }
  return ReadoutAnswer(text, out, size);
}

// The text the grid draws in page row `row` (0 the top row shown) under
// field `field`'s column; -1 when no column shows that field.
KORVANE_EXPORT int QuoteBoardGridCell(korvane::QGridCtrlApi* api, int row, int field, char* out, int size) {
  quoteboard::GridControl* grid = ReadoutGrid(api);
  if (grid == nullptr) return -1;
  grid->CopyIncomingCells();
  const std::vector<korvane::PlateColumn> columns = grid->PageColumns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if ((columns[c].FieldId & 0x7F) != field) continue;
    return ReadoutAnswer(korvane::common::WideToUtf8String(grid->CellText(row, static_cast<int>(c))), out, size);
  }
  return -1;
}

// The centre of page row `row` (0 the top row shown) of the grid's first
// column on the grid's form, in DIPs: where a user clicks to pick the row.
// 1, or 0 when the row is not on the grid's shown part.
KORVANE_EXPORT int QuoteBoardGridRowSpot(korvane::QGridCtrlApi* api, int row, int* x, int* y) {
  quoteboard::GridControl* grid = ReadoutGrid(api);
  if (grid == nullptr || x == nullptr || y == nullptr) return -1;
  float w = 0, h = 0, fx = 0, fy = 0;
  grid->GetSize(w, h);
  const int rowHeight = std::max(1, quoteboard::GridRowHeight());
  const float top = quoteboard::kHeaderHeight + float(row * rowHeight);
  if (row < 0 || top + float(rowHeight) > h - 8 || row >= int(grid->PageRows().size()) || !grid->GetFormPos(fx, fy))
    return 0;
  *x = int(fx + std::min(40.0f, w / 4));
  *y = int(fy + top + float(rowHeight) / 2);
  return 1;
}

// "last=<text> ask1=<price>/<qty> bid1=<price>/<qty> ticks=<n>
// tick0=<price>/<volume> outer=<text> inner=<text>": the panel's last price,
// its first book level, its newest live tick and its outer and inner
// market (外盘, 内盘) as held for painting.
KORVANE_EXPORT int QuoteBoardPanelState(korvane::QPanelCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  const quoteboard::PanelData d = static_cast<quoteboard::PanelControl*>(api)->CopyData();
  const korvane::TDealStat& s = d.snapshot;
  std::string text = "last=" + ReadoutPanelText(s.Texts[korvane::kStatLast]);
  text += " ask1=" + ReadoutPanelText(s.Rows[0].Price) + "/" + ReadoutPanelText(s.Rows[0].Quantity);
  text += " bid1=" + ReadoutPanelText(s.Rows[10].Price) + "/" + ReadoutPanelText(s.Rows[10].Quantity);
  text += " ticks=" + std::to_string(d.tickCount);
  if (d.tickCount > 0) text += " tick0=" + ReadoutNumber(d.ticks[0].Price) + "/" + std::to_string(d.ticks[0].Volume);
  text += " outer=" + ReadoutPanelText(s.Texts[korvane::kStatAskCounter]) +
          " inner=" + ReadoutPanelText(s.Texts[korvane::kStatBidCounter]);
  return ReadoutAnswer(text, out, size);
}

// "legs=<n> breakevens=<x>,... graph=<low>,<high> profit=<p>,...
// expiry=<p>,... volatility=<v>,... offset=<days>": the strategy's
// break-evens and graph range; its theoretical profit before expiry and its
// profit at expiry at each of the `count` underlying prices given (per
// unit, without the multiplier); each leg's volatility and the day offset
// the theoretical values are taken with.
KORVANE_EXPORT int QuoteBoardStrategyState(korvane::QOptionStrategyApi* api, const double* prices, int count,
                                           char* out, int size) {
  if (api == nullptr) return -1;
  auto* ctrl = static_cast<quoteboard::QOptionStrategyCtrl*>(api);
  const quoteboard::QOptionStrategyCtrl::View view = ctrl->state();
  const korvane::StrategyRecord& strategy = ctrl->strategy();
  std::string text = "legs=" + std::to_string(strategy.Count) + " breakevens=";
  for (int i = 0; view.breakEvens != nullptr && i < view.breakEvenCount; ++i)
    text += (i ? "," : "") + ReadoutNumber(view.breakEvens[i]);
  text += " graph=" + ReadoutNumber(view.graphLow) + "," + ReadoutNumber(view.graphHigh) + " profit=";
  for (int i = 0; prices != nullptr && i < count; ++i)
    text += (i ? "," : "") + ReadoutNumber(ctrl->TheoreticalProfit(prices[i], false));
  text += " expiry=";
  for (int i = 0; prices != nullptr && i < count; ++i) text += (i ? "," : "") + ReadoutNumber(ctrl->ExpiryProfit(prices[i]));
  text += " volatility=";
  for (int i = 0; i < strategy.Count && i < korvane::kStrategyLegMax; ++i)
    text += (i ? "," : "") + ReadoutNumber(strategy.Legs[i].Volatility);
  text += " offset=" + std::to_string(ctrl->DayOffset());
  return ReadoutAnswer(text, out, size);
}

// "<left> <top> <right> <bottom>": the profit plot of the strategy page (the
// panel's page 2) in the coordinates of the form the panel is on.
KORVANE_EXPORT int QuoteBoardStrategyPlot(korvane::QOptionStrategyApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  auto* ctrl = static_cast<quoteboard::QOptionStrategyCtrl*>(api);
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  const quoteboard::PanelRect r = ctrl->profitPlot();
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  return ReadoutAnswer(std::to_string(x + r.left) + " " + std::to_string(y + r.top) + " " + std::to_string(x + r.right) +
                           " " + std::to_string(y + r.bottom),
                       out, size);
}

// "bars=<n> newest=<date>/<close> prev=<date>/<close> kind=<chart kind>
// period=<kind><length> key=<page key> day=<date> minutes=<n> cross=<0|1>
// cursor=<bar> last=<bar> crosstime=<label, '~' for blanks>
// alerts=<row>:<price>,... (- none) quote=<0|1> lastbar=<stamp>/<close>":
// what the chart holds since its last paint (its bars, the time axis' first
// day and that day's trading minutes, the cross-hair and its time label, the
// price alerts drawn, whether its snapshot was read from a quote: it carries
// the quote's time, and the bar the axis holds as its newest, "-" for none).
KORVANE_EXPORT int QuoteBoardChartState(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  auto* facade = static_cast<quoteboard::QChartControl*>(api);
  quoteboard::KLineControl* chart = facade->chart();
  if (chart == nullptr) return -1;
  const quoteboard::CCandleSeries* series = chart->mainSeries();
  const int n = series ? series->bars().GetCount() : 0;
  const auto bar = [&](int i) {
    if (i < 0) return std::string("-");
    const korvane::CltHisQuoteData& b = series->bars().GetAt(static_cast<unsigned>(i));
    return std::to_string(b.TradeDate) + "/" + ReadoutNumber(b.Close);
  };
  char key[21] = {};
  facade->GetPageKey(key);
  std::string text = "bars=" + std::to_string(n) + " newest=" + bar(n - 1) + " prev=" + bar(n - 2);
  text += std::string(" kind=") + facade->GetChartKind() + " period=" + facade->GetPeriodKind() +
          std::to_string(facade->GetPeriodValue()) + " key=" + key;
  text += " day=" + std::to_string(chart->axis().tradeDates[0]) + " minutes=" + std::to_string(chart->axis().dayBarCounts[0]);
  std::string crossTime = korvane::common::WideToUtf8String(chart->crossTime());
  std::replace(crossTime.begin(), crossTime.end(), ' ', '~');
  text += std::string(" cross=") + (chart->crossShown() ? "1" : "0") + " cursor=" + std::to_string(chart->axis().cursorBar) +
          " last=" + std::to_string(chart->axis().lastBar) + " crosstime=" + (crossTime.empty() ? "-" : crossTime);
  // The rows on which the last paint drew a price alert: <row>:<price>,...
  std::string alerts;
  const quoteboard::TradeLineRows& rows = chart->tradeRows();
  for (const auto& [row, price] : rows.alertRows)
    if (rows.Weight(quoteboard::kRowAlert, row) == 9)
      alerts += (alerts.empty() ? "" : ",") + std::to_string(row) + ":" + ReadoutNumber(price);
  text += " alerts=" + (alerts.empty() ? std::string("-") : alerts);
  text += std::string(" quote=") + (chart->snapshot().UpdateTime.Set != 0 ? "1" : "0");
  const int lastBar = chart->axis().lastBar;
  text += " lastbar=" + (lastBar >= 0 && lastBar < n ? std::to_string(series->bars().GetAt(unsigned(lastBar)).DateTimeStamp) +
                                                           "/" + ReadoutNumber(series->bars().GetAt(unsigned(lastBar)).Close)
                                                     : std::string("-"));
  return ReadoutAnswer(text, out, size);
}

// A quant chart after its last paint: "strategy=<id> series=<n> y=<row>
// marks=<left>:<top>:<right>:<bottom>,..." (- none): the strategy it shows,
// its main pane's trade-point series, the pixel row of `price` on the main
// pane's value axis, and where the last paint drew the marks whose tips it
// holds, in the chart's coordinates.
KORVANE_EXPORT int QuoteBoardQuantChart(korvane::QChartCtrlApi* api, double price, char* out, int size) {
  if (api == nullptr) return -1;
  auto* facade = static_cast<quoteboard::QChartControl*>(api);
  quoteboard::KLineControl* chart = facade->chart();
  if (chart == nullptr || chart->Area(0) == nullptr) return -1;
  std::string marks;
  for (const quoteboard::HoverItem& item : chart->hoverItems())
    marks += (marks.empty() ? "" : ",") + std::to_string(static_cast<int>(item.rect.left)) + ":" +
             std::to_string(static_cast<int>(item.rect.top)) + ":" + std::to_string(static_cast<int>(item.rect.right)) +
             ":" + std::to_string(static_cast<int>(item.rect.bottom));
  const double y = chart->Area(0)->ValueToY(price, false);
  return ReadoutAnswer("strategy=" + std::to_string(facade->GetStrategyId()) +
                           " series=" + std::to_string(chart->Area(0)->TradePointCount()) +
                           " y=" + std::to_string(static_cast<int>(y + 0.5)) + " marks=" + (marks.empty() ? "-" : marks),
                       out, size);
}

// The chart's three trade-line tables after a paint: "conditions=<number>:
// <price>:<quantity>:<flags>,... positions=... stops=..." (each "-" when
// empty; a position line's number is its index). Flags: a condition line's m (movable), s (selected), j (second
// kind); a position line's direction letter and kind letter; a stop line's
// side (0 first price, 1 second) and the index of its position line.
KORVANE_EXPORT int QuoteBoardChartLines(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  quoteboard::KLineControl* chart = static_cast<quoteboard::QChartControl*>(api)->chart();
  if (chart == nullptr) return -1;
  chart->PaintTo(nullptr, true);
  const quoteboard::TradeLineTables& lines = chart->tradeLines();
  const auto join = [](std::string& text, const std::string& item) { text += (text.empty() ? "" : ",") + item; };
  std::string conditions, positions, stops;
  for (const quoteboard::ConditionLine& c : lines.conditions) {
    std::string flags = std::string(c.movable ? "m" : "") + (c.selected ? "s" : "") + (c.second ? "j" : "");
    join(conditions, std::to_string(c.orderNo) + ":" + ReadoutNumber(c.price) + ":" + std::to_string(c.quantity) +
                         ":" + (flags.empty() ? "-" : flags));
  }
  for (std::size_t i = 0; i < lines.positions.size(); ++i) {
    const quoteboard::PositionLine& p = lines.positions[i];
    join(positions, std::to_string(i) + ":" + ReadoutNumber(p.price) + ":" + std::to_string(p.quantity) +
                        ":" + std::string(1, p.direction != 0 ? p.direction : '-') +
                        std::string(1, p.kind != 0 ? static_cast<char>(p.kind) : '-'));
  }
  for (const quoteboard::StopLine& t : lines.stops)
    join(stops, std::to_string(t.orderNo) + ":" + ReadoutNumber(t.price) + ":" + std::to_string(t.quantity) + ":" +
                    std::to_string(t.side) + "/" + std::to_string(t.positionIndex));
  const auto shown = [](const std::string& t) { return t.empty() ? std::string("-") : t; };
  return ReadoutAnswer("conditions=" + shown(conditions) + " positions=" + shown(positions) + " stops=" + shown(stops),
                       out, size);
}

// The chart row (its own coordinates) on which its last paint drew
// position line `index`; -1 without that line or when its price lay
// outside the price area (not drawn).
KORVANE_EXPORT int QuoteBoardChartPositionRow(korvane::QChartCtrlApi* api, int index) {
  quoteboard::KLineControl* chart = api != nullptr ? static_cast<quoteboard::QChartControl*>(api)->chart() : nullptr;
  if (chart == nullptr) return -1;
  chart->PaintTo(nullptr, true);
  const auto& positions = chart->tradeLines().positions;
  const int row = index >= 0 && std::size_t(index) < positions.size() ? positions[std::size_t(index)].y : -1;
  return row > 0 ? row : -1;
}

// The chart row (its own coordinates) on which its last paint drew the
// condition line of order `orderNo`; -1 without that line or when its price
// lay outside the price area (not drawn).
KORVANE_EXPORT int QuoteBoardChartConditionRow(korvane::QChartCtrlApi* api, int orderNo) {
  quoteboard::KLineControl* chart = api != nullptr ? static_cast<quoteboard::QChartControl*>(api)->chart() : nullptr;
  if (chart == nullptr) return -1;
  chart->PaintTo(nullptr, true);
  for (const quoteboard::ConditionLine& c : chart->tradeLines().conditions)
    if (c.orderNo == orderNo) return c.y > 0 ? c.y : -1;
  return -1;
}

// "bars=<n> oldest=<stamp> <stamp>:<open>/<high>/<low>/<close>,...": how
// many bars the chart holds, its oldest one's stamp (0 for none) and its
// newest `count` bars, newest first.
KORVANE_EXPORT int QuoteBoardChartBars(korvane::QChartCtrlApi* api, int count, char* out, int size) {
  if (api == nullptr) return -1;
  quoteboard::KLineControl* chart = static_cast<quoteboard::QChartControl*>(api)->chart();
  if (chart == nullptr) return -1;
  const quoteboard::CCandleSeries* series = chart->mainSeries();
  const int n = series ? static_cast<int>(series->bars().GetCount()) : 0;
  std::string text = "bars=" + std::to_string(n) + " oldest=" +
                     std::to_string(n > 0 ? series->bars().GetAt(0).DateTimeStamp : 0);
  for (int i = n - 1, k = 0; i >= 0 && k < count; --i, ++k) {
    const korvane::CltHisQuoteData& b = series->bars().GetAt(static_cast<unsigned>(i));
    text += (k == 0 ? " " : ",") + std::to_string(b.DateTimeStamp) + ":" + ReadoutNumber(b.Open) + "/" +
            ReadoutNumber(b.High) + "/" + ReadoutNumber(b.Low) + "/" + ReadoutNumber(b.Close);
  }
  return ReadoutAnswer(text, out, size);
}

// The history time-sharing window: "shown=<0|1> title=<its title, '~' for
// blanks> " then its chart as QuoteBoardChartState gives it; -1 before the
// window exists. The chart given only finds this library.
KORVANE_EXPORT int QuoteBoardHistoryWindow(korvane::QChartCtrlApi* any, char* out, int size) {
  (void)any;
  quoteboard::HisTLineFrm* window = quoteboard::HisTLineFrm::Existing();
  if (window == nullptr || window->facade() == nullptr) return -1;
  if (window->chart()) window->chart()->PaintTo(nullptr, true);  // the data that came, laid out
  std::string title = korvane::common::WideToUtf8String(window->title());
  std::replace(title.begin(), title.end(), ' ', '~');
  std::string text = std::string("shown=") + (window->frame()->IsShow() ? "1" : "0") +
                     " title=" + (title.empty() ? "-" : title) + " ";
  std::vector<char> state(4096);
  if (QuoteBoardChartState(window->facade(), state.data(), static_cast<int>(state.size())) < 0) return -1;
  return ReadoutAnswer(text + state.data(), out, size);
}

// Indicators: "panes=<n> pane<i>=<title>,<title>... vol=<the volume
// column at the newest bar computed, - without one> volbars=<bars it
// holds>", titles with '~' for blanks.
KORVANE_EXPORT int QuoteBoardChartIndicators(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  quoteboard::KLineControl* chart = static_cast<quoteboard::QChartControl*>(api)->chart();
  if (chart == nullptr) return -1;
  std::string text = "panes=" + std::to_string(chart->AreaCount());
  std::string vol = "-";
  int volBars = 0;
  for (int p = 0; p < chart->AreaCount(); ++p) {
    std::vector<int> keys;
    chart->Area(p)->CollectIndicatorKeys(keys);
    std::string titles;
    for (int key : keys) {
      quoteboard::CIndicatorGroup* group = chart->Area(p)->FindIndicator(key);
      if (!group) continue;
      std::string title = korvane::common::WideToUtf8String(group->FormatTitle());
      std::replace(title.begin(), title.end(), ' ', '~');
      titles += (titles.empty() ? "" : ",") + title;
      if (group->name == L"VOL" && !group->series.empty() && group->series[0]->GetCount() > 0) {
        volBars = group->series[0]->GetCount();
        vol = std::to_string(static_cast<long long>(group->series[0]->GetAt(static_cast<unsigned>(volBars - 1)).Value));
      }
    }
    text += " pane" + std::to_string(p) + "=" + (titles.empty() ? "-" : titles);
  }
  text += " vol=" + vol + " volbars=" + std::to_string(volBars);
  return ReadoutAnswer(text, out, size);
}

// Indicator values: "bars=<n> closes=<close,...> vols=<volume,...>" of
// every bar the chart holds, oldest first, then per indicator line of every
// pane " <group>.<line>=<its value at the newest bar, nan for none>/<points>".
KORVANE_EXPORT int QuoteBoardChartIndicatorValues(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  quoteboard::KLineControl* chart = static_cast<quoteboard::QChartControl*>(api)->chart();
  if (chart == nullptr) return -1;
  const quoteboard::CCandleSeries* series = chart->mainSeries();
  const int n = series ? static_cast<int>(series->bars().GetCount()) : 0;
  std::string closes, vols;
  for (int i = 0; i < n; ++i) {
    const korvane::CltHisQuoteData& b = series->bars().GetAt(static_cast<unsigned>(i));
    closes += (i == 0 ? "" : ",") + ReadoutNumber(b.Close);
    vols += (i == 0 ? "" : ",") + std::to_string(b.Qty);
  }
  std::string text = "bars=" + std::to_string(n) + " closes=" + (n ? closes : "-") + " vols=" + (n ? vols : "-");
  for (int p = 0; p < chart->AreaCount(); ++p) {
    std::vector<int> keys;
    chart->Area(p)->CollectIndicatorKeys(keys);
    for (int key : keys) {
      quoteboard::CIndicatorGroup* group = chart->Area(p)->FindIndicator(key);
      if (!group) continue;
      for (const auto& line : group->series) {
        const int points = static_cast<int>(line->GetCount());
        char value[64] = "nan";
        if (points > 0) std::snprintf(value, sizeof value, "%.17g", line->GetAt(static_cast<unsigned>(points - 1)).Value);
        text += " " + korvane::common::WideToUtf8String(group->name) + "." +
                korvane::common::WideToUtf8String(line->name) + "=" + value + "/" + std::to_string(points);
      }
    }
  }
  return ReadoutAnswer(text, out, size);
}

// "pen=<kind, -1 none> placing=<0|1> tool=<the tool bar's tool> hold=<drag
// hold setting> left=<pane 0's left> top=<its plot top> bottom=<its plot
// bottom> vtop=<the value at top> vbottom=<the value at bottom>
// barw=<whole-pixel bar width> first=<first shown bar> bars=<date>:
// <open>:<high>:<low>:<close>,... (the shown bars) shapes=<n> then per
// shape s<i>=<type>:<segments painted>:<selected>:<bar>/<time>/<value>,...
// (gripers, their bars counted from the first bar of the data)": the
// chart's drawing layer.
KORVANE_EXPORT int QuoteBoardChartDrawings(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  auto* facade = static_cast<quoteboard::QChartControl*>(api);
  quoteboard::KLineControl* chart = facade->chart();
  if (chart == nullptr || chart->Area(0) == nullptr) return -1;
  auto& layer = static_cast<quoteboard::DrawLayer&>(chart->drawLayer());
  const quoteboard::BarAxis& axis = chart->axis();
  const quoteboard::ChartArea& pane = *chart->Area(0);
  std::string text = "pen=" + std::to_string(layer.GetPenType()) + " placing=" + (layer.IsPlacing() ? "1" : "0") +
                     " tool=" + std::to_string(quoteboard::nToolBarTool) +
                     " hold=" + std::to_string(quoteboard::QuoteSettings().Base.bMouseDragHold) +
                     " left=" + std::to_string(static_cast<int>(pane.rcPane.left)) +
                     " top=" + std::to_string(static_cast<int>(pane.rcDraw.top)) +
                     " bottom=" + std::to_string(static_cast<int>(pane.rcDraw.bottom)) +
                     " vtop=" + ReadoutNumber(pane.YToValue(static_cast<int>(pane.rcDraw.top), false)) +
                     " vbottom=" + ReadoutNumber(pane.YToValue(static_cast<int>(pane.rcDraw.bottom), false)) +
                     " barw=" + std::to_string(static_cast<int>(axis.BarWidth())) +
                     " first=" + std::to_string(axis.firstBar) + " bars=";
  for (int i = axis.firstBar; i <= axis.lastBar && i < axis.BarCount(); ++i) {
    const korvane::CltHisQuoteData& b = axis.BarAt(i);
    text += (i == axis.firstBar ? "" : ",") + std::to_string(b.TradeDate) + ":" + ReadoutNumber(b.Open) + ":" +
            ReadoutNumber(b.High) + ":" + ReadoutNumber(b.Low) + ":" + ReadoutNumber(b.Close);
  }
  text += " shapes=" + std::to_string(layer.shapes().size());
  for (std::size_t i = 0; i < layer.shapes().size(); ++i) {
    const quoteboard::TShape& shape = *layer.shapes()[i];
    text += " s" + std::to_string(i) + "=" + std::to_string(shape.Type) + ":" +
            std::to_string(shape.HitSegments.size()) + ":" + std::to_string(shape.Selected) + ":";
    for (std::size_t g = 0; g < shape.vGriper.size(); ++g) {
      const quoteboard::ShapePoint& p = shape.vGriper[g];
      text += (g ? "," : "") + std::to_string(axis.firstBar + p.X) + "/" + std::to_string(p.Tm) + "/" +
              ReadoutNumber(p.Y);
    }
  }
  return ReadoutAnswer(text, out, size);
}

// "title=<texts of the title row, '|' between them, '~' for blanks>
// code=<ClientLink's short code of the chart's contract> pixel=<colour in
// the newest bar's column between its high and low that is not the
// background, else the background> back=<> up=<> down=<> flat=<>" (colours
// 0xRRGGBB in hex): the chart painted afresh to an image of its size.
KORVANE_EXPORT int QuoteBoardChartPicture(korvane::QChartCtrlApi* api, char* out, int size) {
  if (api == nullptr) return -1;
  auto* facade = static_cast<quoteboard::QChartControl*>(api);
  quoteboard::KLineControl* chart = facade->chart();
  if (chart == nullptr) return -1;
  float w = 0, h = 0;
  chart->GetSize(w, h);
  auto target = platform::gfx::RenderTarget::CreateImageTarget(std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h)));
  std::vector<quoteboard::ChartTextRecord> texts;
  quoteboard::SetChartTextHook([&texts](const quoteboard::ChartTextRecord& r) { texts.push_back(r); });
  target->BeginDraw();
  chart->PaintTo(target.get(), true);
  target->EndDraw();
  quoteboard::SetChartTextHook(nullptr);
  std::string title;
  for (const auto& r : texts) {
    if (r.rect.bottom > chart->titleRect().bottom) continue;
    std::string t = korvane::common::WideToUtf8String(r.text);
    std::replace(t.begin(), t.end(), ' ', '~');
    title += (title.empty() ? "" : "|") + t;
  }
  wchar_t code[101] = {};
  quoteboard::GetContractCodeW(chart->axis().Code(), code);
  const auto hex = [](std::uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c & 0xFFFFFF);
    return std::string(text);
  };
  const std::uint32_t back = quoteboard::ChartColour(facade->IsActiveChart() ? quoteboard::ChartRole::kChartBackActive
                                                                            : quoteboard::ChartRole::kChartBack);
  std::uint32_t pixel = back;
  const quoteboard::CCandleSeries* series = chart->mainSeries();
  if (series && series->bars().GetCount() > 0 && chart->Area(0)) {
    const quoteboard::BarAxis& axis = chart->axis();
    const int newest = series->bars().GetCount() - 1;
    const korvane::CltHisQuoteData& bar = series->bars().GetAt(static_cast<unsigned>(newest));
    const int x = static_cast<int>(axis.band[0]) + axis.BarsToPixels(newest - axis.firstBar) +
                  static_cast<int>(axis.BarWidth()) / 2;
    const int top = static_cast<int>(chart->Area(0)->ValueToY(bar.High, false));
    const int bottom = static_cast<int>(chart->Area(0)->ValueToY(bar.Low, false));
    // One row more on each side: a one-pixel line may fall on either row of its edge.
    for (int y = std::min(top, bottom) - 1; y <= std::max(top, bottom) + 1 && pixel == back; ++y)
      for (int dx = -1; dx <= 1 && pixel == back; ++dx)
        if (x + dx >= 0 && x + dx < static_cast<int>(w) && y >= 0 && y < static_cast<int>(h))
          pixel = target->ReadPixel(x + dx, y) & 0xFFFFFF;
  }
  std::string text = "title=" + (title.empty() ? std::string("-") : title) + " code=" +
                     korvane::common::WideToUtf8String(code) + " pixel=" + hex(pixel) + " back=" + hex(back) +
                     " up=" + hex(quoteboard::ChartColour(quoteboard::ChartRole::kCandleUp)) +
                     " down=" + hex(quoteboard::ChartColour(quoteboard::ChartRole::kCandleDown)) +
                     " flat=" + hex(quoteboard::ChartColour(quoteboard::ChartRole::kCandleFlat));
  return ReadoutAnswer(text, out, size);
}

// The option chain as the option grid shows it: "series=<key>
// underlying=<contract> last=<the strip's last price> selected=<contract>
// side=<call|put> top=<first row> rows=<strikes in the view>
// strikes=<strike column texts> calls=<contract,...> puts=<contract,...>",
// the lists one item per page row from the top; "-" for what is not there.
// -1 when the facade shows no option grid.
KORVANE_EXPORT int QuoteBoardOptionChain(korvane::QGridCtrlApi* api, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  const korvane::TSeriesEntry* series = grid->series();
  std::string text = "series=" + (series ? std::string(series->SeriesNo, strnlen(series->SeriesNo, sizeof series->SeriesNo))
                                         : std::string("-"));
  text += " underlying=" + ReadoutCode(grid->GetOptionSeriesUnderlying());
  const std::wstring last = grid->UnderlyingStripText(0);
  text += " last=" + (last.empty() ? std::string("-") : korvane::common::WideToUtf8String(last));
  text += " selected=" + ReadoutCode(grid->GetSelectedContract());
  text += std::string(" side=") + (grid->putSideSelected() ? "put" : "call");
  text += " top=" + std::to_string(grid->topRow()) +
          " rows=" + std::to_string(grid->plate() ? grid->plate()->OptionRowCount : 0u);
  const std::vector<quoteboard::StrikeRow> rows = grid->StrikeRows();
  std::string strikes, calls, puts;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const char* comma = i ? "," : "";
    strikes += comma + korvane::common::WideToUtf8String(grid->StrikeColumnText(static_cast<int>(i)));
    calls += comma + ReadoutCode(rows[i].call);
    puts += comma + ReadoutCode(rows[i].put);
  }
  text += " strikes=" + strikes + " calls=" + calls + " puts=" + puts + " fields=";
  const std::vector<korvane::PlateColumn> columns = grid->PageColumns();
  for (std::size_t c = 0; c < columns.size(); ++c) text += (c ? "," : "") + std::to_string(columns[c].FieldId & 0x7F);
  return ReadoutAnswer(text, out, size);
}

// The text the option grid draws in page row `row` of a side (0 call, 1
// put) under field `field`'s column; -1 when no column shows that field.
KORVANE_EXPORT int QuoteBoardOptionCell(korvane::QGridCtrlApi* api, int side, int row, int field, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  grid->CopyOptionCells();
  const int column = ReadoutColumnOf(*grid, field);
  if (column < 0) return -1;
  return ReadoutAnswer(korvane::common::WideToUtf8String(grid->OptionCellText(side, row, column)), out, size);
}

// The colour (RRGGBB) of the position marker the option grid draws beside
// page row `row`'s call (side 0) or put (1), "0" without one; the grid
// reads AutoOrder's legs when it paints.
KORVANE_EXPORT int QuoteBoardOptionLegMarker(korvane::QGridCtrlApi* api, int side, int row, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  const std::uint32_t colour = grid->LegMarkerColour(row, side);
  char text[16] = "0";
  if (colour != 0) std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFF);
  return ReadoutAnswer(text, out, size);
}

// Where to click, as "<x> <y>": `what` 0 and 1 the call's and the put's
// cell of page row `a` under field `b`'s column, 2 the leg box of kind `b`
// (3 buy call to 6 sell put) in page row `a`, 3 the drop-down button of
// list `a` (0 exchange, 1 product, 2 series), all in the grid's form's
// coordinates; 4 item `b` of list `a`'s open drop-down, as "<x> <y> <left>
// <top>": the point in the drop-down's form and that form's place on the
// screen. -1 when there is no such place.
KORVANE_EXPORT int QuoteBoardOptionSpot(korvane::QGridCtrlApi* api, int what, int a, int b, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  float fx = 0, fy = 0;
  grid->GetFormPos(fx, fy);
  D2D_RECT_F r{};
  if (what == 0 || what == 1) {
    const int column = ReadoutColumnOf(*grid, b);
    if (column < 0) return -1;
    r = grid->OptionCellRect(what, a, column);
  } else if (what == 2) {
    if (b < quoteboard::kBuyCall || b > quoteboard::kSellPut) return -1;
    r = grid->legSelector().GetCell(grid->topRow() + a, b).rect;
  } else if (what == 3 || what == 4) {
    quoteboard::ComboBoxCtrl* combo = a >= 0 && a <= 2 ? grid->combo(a) : nullptr;
    if (combo == nullptr) return -1;
    if (what == 3) {
      float cx = 0, cy = 0;
      combo->GetFormPos(cx, cy);
      r = combo->buttonRect();
      r = {r.left + cx - fx, r.top + cy - fy, r.right + cx - fx, r.bottom + cy - fy};
    } else {
      quoteboard::QMenuForm* popup = combo->popup();
      if (popup == nullptr || b < 0 || b >= static_cast<int>(popup->ctrl()->items().size())) return -1;
      r = popup->ctrl()->ItemRect(b);
      int left = 0, top = 0;
      popup->GetPos(left, top);
      const std::string text = std::to_string(static_cast<int>((r.left + r.right) / 2)) + " " +
                               std::to_string(static_cast<int>((r.top + r.bottom) / 2)) + " " + std::to_string(left) +
                               " " + std::to_string(top);
      return ReadoutAnswer(text, out, size);
    }
  } else {
    return -1;
  }
  if (r.right <= r.left || r.bottom <= r.top) return -1;
  const std::string text = std::to_string(static_cast<int>(fx + (r.left + r.right) / 2)) + " " +
                           std::to_string(static_cast<int>(fy + (r.top + r.bottom) / 2));
  return ReadoutAnswer(text, out, size);
}

// The option grid's drop-down lists: "<selected>:<item>|<item>|..." for
// the exchange list (exchange codes), the product and the series lists
// (their texts, spaces as '_'), joined by " ".
KORVANE_EXPORT int QuoteBoardOptionLists(korvane::QGridCtrlApi* api, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  std::string text;
  for (int id = 0; id < 3; ++id) {
    quoteboard::ComboBoxCtrl* combo = grid->combo(id);
    text += id ? " " : "";
    if (combo == nullptr) {
      text += "-";
      continue;
    }
    text += std::to_string(combo->selected()) + ":";
    for (int i = 0; i < combo->ItemCount(); ++i) {
      quoteboard::ComboItem item;
      combo->GetItem(i, &item);
      std::string name = korvane::common::WideToUtf8String(item.text);
      if (id == 0 && item.data != nullptr) {
        const auto* exchange = static_cast<const korvane::TExchangeEntry*>(item.data);
        name.assign(exchange->Info.ExchangeNo, strnlen(exchange->Info.ExchangeNo, sizeof exchange->Info.ExchangeNo));
      }
      std::replace(name.begin(), name.end(), ' ', '_');
      text += (i ? "|" : "") + name;
    }
  }
  return ReadoutAnswer(text, out, size);
}

// The legs the option grid holds, "<count> <kind>:<contract>:<quantity>,...",
// the unconfirmed ones among them.
KORVANE_EXPORT int QuoteBoardOptionLegs(korvane::QGridCtrlApi* api, char* out, int size) {
  quoteboard::OptionGridControl* grid = ReadoutOptionGrid(api);
  if (grid == nullptr) return -1;
  korvane::StrategyRecord record{};
  grid->GetStrategyLegs(&record, true);
  std::string text = std::to_string(record.Count) + " ";
  for (int i = 0; i < record.Count && i < korvane::kStrategyLegMax; ++i) {
    const korvane::StrategyLeg& leg = record.Legs[i];
    text += (i ? "," : "") + std::to_string(leg.Kind) + ":" + std::string(leg.Code, strnlen(leg.Code, sizeof leg.Code)) +
            ":" + std::to_string(leg.Quantity);
  }
  return ReadoutAnswer(text, out, size);
}
