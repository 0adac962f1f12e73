// The copper main-index row (主连) in the whole chain: simfront quotes
// SHFE|Z|CU|MAIN as its main copper month, MarketFeed builds the row's
// ticks and bars, QuoteHub pushes its panel and chart pages, ClientLink
// carries them to QuoteBoard's panel and charts. A click on the row in the
// quote frame's main-index plate shows it in the panel, which then follows
// simfront's main month trade by trade; its time-sharing chart has a time
// axis and the current minute's bar, its daily candle the day's last price.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnChart.h"
#include "Instruments.h"

namespace {

constexpr const char* kMainCopper = "SHFE|Z|CU|MAIN";

// The value of `key=` in a probe line, "?" when absent.
std::string Value(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}

// simfront's main copper contract: the first listed month of SHFE copper
// on the test installation's fixed list (its InstrumentID).
std::string MainCopperMonth(const e2e::Installation& inst, std::string* error) {
  simfront::InstrumentCatalog catalog;
  if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog, error))
    return {};
  std::string month;
  int expiry = 0;
  for (const simfront::InstrumentSpec& s : catalog.instruments) {
    const std::string exchange = s.record.ExchangeID, product = s.record.ProductID;
    const int date = std::atoi(s.record.ExpireDate);
    if (exchange == "SHFE" && product == "cu" && s.record.ProductClass == '1' && (month.empty() || date < expiry)) {
      month = s.record.InstrumentID;
      expiry = date;
    }
  }
  if (month.empty()) *error = "no copper futures on the fixed list";
  return month;
}

// simfront's last trade of a contract ("last <id>": "OK <price> <quantity>
// <day volume>").
struct Trade {
  double price = 0;
  long long quantity = 0, volume = 0;
};
bool LastTrade(e2e::Installation& inst, const std::string& id, Trade* out, std::string* answer) {
  *answer = inst.Control("last " + id);
  std::istringstream in(*answer);
  std::string ok;
  return in >> ok >> out->price >> out->quantity >> out->volume && ok == "OK";
}

// "<number>/<share>%" of the panel's outer and inner market: the number.
long long Counter(const std::string& text) { return text == "?" || text.empty() ? -1 : std::atoll(text.c_str()); }

class MainIndexChain : public e2e::Chain {
 protected:
  // QuoteBoard's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string BoardText(int number) {
    return Ask("seen text QuoteBoard " + std::to_string(number), "seen text").substr(10);
  }
  // With KORVANE_SCREENSHOTS set to a folder, the main window as drawn now.
  void Screenshot(const std::string& name) {
    if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
      Ask("qf png " + std::string(folder) + "/" + name + ".png", "qf png");
  }
  e2e::DrawnChart ChartSeen() {
    return e2e::SeenChart([this](const std::string& command, const std::string& answer) { return Ask(command, answer); });
  }
  std::vector<e2e::Seen> PanelSeen() {
    return e2e::SeenItems(Ask("seen quotepanel", "seen quotepanel"), "seen quotepanel ");
  }

  // The panel as a trader reads it (DrawnChart.h).
  using PanelShown = e2e::PanelShown;
  PanelShown ReadPanel() { return e2e::ReadQuotePanel(PanelSeen(), BoardText(48), BoardText(62), BoardText(63)); }

  // The bar the chart's cross shows on its newest bar (DrawnChart.h).
  e2e::FiguresColumn NewestByTheCross(const std::vector<std::string>& captions) {
    return e2e::CrossOnNewestBar([this](const std::string& c, const std::string& a) { return Ask(c, a); },
                                 [this](const std::string& command) { inst.Send(command); }, captions);
  }

  // The frame's chart once its title names the main copper row with the
  // period text `period` (20 s at most), after a click on the tool bar's
  // button `button`.
  e2e::DrawnChart ChartByItsButton(const std::string& button, const std::string& period) {
    inst.Send("open " + button);
    return e2e::ChartTitledUntil([this](const std::string& c, const std::string& a) { return Ask(c, a); },
                                 e2e::Utf8(u8"铜主连"), period);
  }

  // One market step of simfront that trades its main copper month: the
  // trade, and the local time just before the step.
  bool StepWithATrade(const std::string& month, Trade* trade, std::time_t* before, std::string* why) {
    Trade was;
    if (!LastTrade(inst, month, &was, why)) return false;
    for (int i = 0; i < 20; ++i) {
      *before = std::time(nullptr);
      if (inst.Control("tick") != "OK") return *why = "tick refused", false;
      ++e2e::g_ticks;
      if (!LastTrade(inst, month, trade, why)) return false;
      if (trade->volume > was.volume) return true;
    }
    *why = "twenty steps without a trade of " + month;
    return false;
  }
};

// The local time of a clock text "hh:mm:ss" the chart shows on the day of
// `near` (the nearest such moment: a bar ending at midnight is the next day's).
std::time_t ShownTime(const std::string& clock, std::time_t near) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return 0;
  std::tm t = *std::localtime(&near);
  t.tm_hour = h, t.tm_min = m, t.tm_sec = s, t.tm_isdst = -1;
  std::time_t at = std::mktime(&t);
  if (at + 12 * 3600 < near) at += 24 * 3600;
  return at;
}

// Whether a chart text is a clock "hh:mm:ss".
bool IsClock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char rest = 0;
  return text.size() == 8 && std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &rest) == 3;
}

// A click on the copper row of the main-index plate shows it in the panel;
// at each of two successive trades of simfront's main copper month the
// panel's last price is that trade's, its newest tick is that trade (price
// and quantity), one tick more than before, and its outer and inner market
// add up to the day's volume. The row's time-sharing chart (from a double
// click on the row) has the trading day's clock on its time axis and its
// newest bar is the current minute's, closing at the trade; the daily
// chart's newest candle closes there too. All of it read off the screen:
// the grid's and the panel's drawn texts, the charts' figures column the
// cross brings.
TEST_F(MainIndexChain, TheCopperRowFollowsSimfrontsMainMonthInThePanelAndCharts) {
  std::string error;
  const std::string month = MainCopperMonth(inst, &error);
  ASSERT_FALSE(month.empty()) << error;

  ShowPageByItsTab(1);
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  // The futures tab's main-index plate, chosen by a click on its tab at the
  // grid's foot.
  ASSERT_EQ(ChoosePlate("MAININDEX"), "qf platetab 1 MAININDEX") << Recent();
  const std::string shown =
      AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "plate") == "MAININDEX"; });
  ASSERT_EQ(Value(shown, "plate"), "MAININDEX") << shown;
  // The copper row as the grid draws it: its code and name.
  const std::string name = e2e::Utf8(u8"名称"), code = e2e::Utf8(u8"代码"), copper = e2e::Utf8(u8"铜主连");
  auto gridRows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
  const std::string spot =
      e2e::SettledCellSpot(gridRows, [&](const e2e::DrawnList& l) { return l.RowWith(code, "CU_MAIN"); }, name);
  const e2e::DrawnList drawn = gridRows();
  ASSERT_FALSE(spot.empty()) << "no copper row\n" << drawn.Describe();
  const e2e::DrawnList::Row* row = drawn.RowWith(code, "CU_MAIN");
  ASSERT_NE(row, nullptr) << drawn.Describe();
  EXPECT_EQ(drawn.Cell(*row, name), copper) << drawn.Describe();
  inst.Send("click " + spot);
  const std::string clicked =
      AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "panel") == kMainCopper; });
  ASSERT_EQ(Value(clicked, "panel"), kMainCopper) << clicked;
  std::vector<e2e::Seen> panelRuns = PanelSeen();
  EXPECT_TRUE(std::any_of(panelRuns.begin(), panelRuns.end(), [](const e2e::Seen& r) { return r.text == "CU_MAIN"; }))
      << Ask("seen quotepanel", "seen quotepanel");

  // The frame's own chart of the row, from a double click: the
  // time-sharing chart, bars drawn.
  ASSERT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  const std::string timeSharing = BoardText(202), daily = BoardText(231);
  const std::vector<std::string> minuteCaptions = {BoardText(79)};
  const std::vector<std::string> dayCaptions = {BoardText(55), BoardText(56), BoardText(57), BoardText(513)};
  e2e::DrawnChart chart = e2e::ChartTitledUntil(
      [this](const std::string& c, const std::string& a) { return Ask(c, a); }, copper, timeSharing);
  ASSERT_TRUE(e2e::ChartTitleShows(chart, copper, timeSharing)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
  Screenshot("mainindex-timesharing-first");

  std::size_t ticks = ReadPanel().ticks.size();
  for (int trade = 0; trade < 2; ++trade) {
    SCOPED_TRACE("trade " + std::to_string(trade + 1));
    Trade t;
    std::time_t before = 0;
    std::string why;
    ASSERT_TRUE(StepWithATrade(month, &t, &before, &why)) << why;
    const std::string price = e2e::PriceText(t.price);
    const std::string newest = price + "/" + std::to_string(t.quantity);
    const std::size_t wantTicks = ticks + 1;
    PanelShown panel;
    const auto followed = [&](const PanelShown& p) {
      return p.last == price && !p.ticks.empty() && p.ticks.front() == newest && p.ticks.size() == wantTicks &&
             Counter(p.outer) + Counter(p.inner) == t.volume;
    };
    for (int i = 0; i < 200 && !followed(panel); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      panel = ReadPanel();
    }
    const std::string said = Ask("seen quotepanel", "seen quotepanel") + "\nsimfront " + why;
    EXPECT_EQ(panel.last, price) << said;
    ASSERT_FALSE(panel.ticks.empty()) << said;
    EXPECT_EQ(panel.ticks.front(), newest) << said;
    EXPECT_EQ(panel.ticks.size(), wantTicks) << said;
    EXPECT_EQ(Counter(panel.outer) + Counter(panel.inner), t.volume) << "outer and inner market: " << said;
    ticks = panel.ticks.size();

    // The time-sharing chart: clocks on its time axis; its newest bar the
    // trade's minute (a minute bar is stamped at its minute's end: after
    // the step, and at most a minute after the read), closing at the trade.
    chart = ChartByItsButton(timeSharing, timeSharing);
    ASSERT_TRUE(e2e::ChartTitleShows(chart, copper, timeSharing)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
    const auto clocksOnTheAxis = [&](const e2e::DrawnChart& c) {
      return int(std::count_if(c.runs.begin(), c.runs.end(), [&](const e2e::Seen& r) {
        return IsClock(r.text) && r.y > c.box.y + c.box.h * 3 / 4;
      }));
    };
    // The title shows as soon as the chart is switched; its axis once the
    // minutes it asked for have come (5 s at most).
    for (int i = 0; i < 50 && clocksOnTheAxis(chart) < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      chart = ChartSeen();
    }
    EXPECT_GE(clocksOnTheAxis(chart), 2) << "no time axis";
    e2e::FiguresColumn bar;
    // The trade's minute and price once the chart has them (a trade at the
    // previous bar's close shows that price on that bar already).
    for (int i = 0; i < 50 && (bar.figures.empty() || bar.figures[0] != price || ShownTime(bar.stamp, before) <= before);
         ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      bar = NewestByTheCross(minuteCaptions);
    }
    const std::time_t after = std::time(nullptr);
    ASSERT_FALSE(bar.stamp.empty()) << "no cross on the time-sharing chart";
    EXPECT_EQ(bar.figures[0], price) << bar.stamp;
    const std::time_t end = ShownTime(bar.stamp, before);
    EXPECT_GT(end, before) << bar.stamp;
    EXPECT_LE(end, after + 60) << bar.stamp;
    Screenshot("mainindex-timesharing-" + std::to_string(trade + 1));

    // The daily chart's newest candle closes at the trade.
    chart = ChartByItsButton(e2e::Utf8(u8"1日"), daily);
    ASSERT_TRUE(e2e::ChartTitleShows(chart, copper, daily)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
    e2e::FiguresColumn candle;
    for (int i = 0; i < 50 && (candle.figures.size() < 4 || candle.figures[3] != price); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      candle = NewestByTheCross(dayCaptions);
    }
    ASSERT_EQ(candle.figures.size(), 4u) << "no cross on the daily chart";
    EXPECT_EQ(candle.figures[3], price) << candle.stamp;
  }
  Screenshot("mainindex-daily");
}

}  // namespace
