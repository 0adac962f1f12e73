// A trader's first session on the installation as the start command leaves
// it: the login window comes before the main window, with simfront's site
// and account 10001 filled in; the password typed and the login button
// pressed log the account in and open the default workspace on page 1. The
// quote frame lists simfront's futures of the plate whose tab is clicked
// (SHFE) at simfront's
// prices, a click on a row shows it in the panel and a double click in the
// chart, whose bars are simfront's history; page 2 holds the account's
// views: the space bar brings the click-order window, copper typed into its
// panel and the buy button clicked buy 1 lot at the counter-party price
// (one order at simfront, its fill in the fills tab, the lot in the
// positions tab, simfront's margin and fee in the funds view), a typed
// price far below the market (the day's lower limit) makes a resting buy, and a double click on it
// in the working orders cancels it. Closing the main
// window by its close control ends the client, and the next start brings the pages, the plate
// and the chart's contract back. Input goes in as a user gives it: pointer
// and keys through the toolkit's input path; the trade views and the
// click-order window are read as a trader reads them, off what they draw.
//
// With KORVANE_SCREENSHOTS set to a folder, the steps leave login.png,
// page1.png, clickorder.png and page2.png there (scripts/screenshots.sh).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "DrawnChart.h"
#include "DrawnList.h"
#include "Instruments.h"
#include "OrderWindowChain.h"

namespace firstsession {

namespace fs = std::filesystem;
using e2e::AmountOf;
using e2e::DrawnList;
using e2e::ReadDrawnList;
using e2e::Seen;
using e2e::SeenItems;

// The installation as shipped: the login window at start (no options file),
// no frame, menu command or tool button of the probe's in the windows, its
// own LoginDesk, ClickTrader and TradeViews (their windows found on the
// desktop by their titles, page 2's frames by the zone names MainShell
// gives them, read through their control trees and the texts they draw).
// The quote frame's chart is read off what it draws as well: its title row
// (contract and period) and its figures column, the bar under the cross
// chosen by a click on the chart and the arrow keys, as a trader reads a
// bar's open, high, low and close.
void ShippedStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it (until the suite ends)
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

// The value of `key=` in a read-out line; "?" when absent.
std::string Value(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}

// The column heads and texts of TradeViews' and QuoteBoard's lists the case
// reads (the system's own texts).
const std::string kContractHead = e2e::Utf8(u8"合约"), kSideHead = e2e::Utf8(u8"买卖"),
                  kHeldHead = e2e::Utf8(u8"持仓量"), kMarginHead = e2e::Utf8(u8"保证金"),
                  kFeeHead = e2e::Utf8(u8"手续费"), kOrderIdHead = e2e::Utf8(u8"委托号"),
                  kOrderNumberHead = e2e::Utf8(u8"委托编号"), kStateHead = e2e::Utf8(u8"状态"),
                  kFillNumberHead = e2e::Utf8(u8"成交号"), kFillPriceHead = e2e::Utf8(u8"成交价"),
                  kFillLotsHead = e2e::Utf8(u8"成交量"), kAccountHead = e2e::Utf8(u8"资金账号"),
                  kCurrencyHead = e2e::Utf8(u8"币种"), kBuyText = e2e::Utf8(u8"买"),
                  kNameHead = e2e::Utf8(u8"名称"), kLastHead = e2e::Utf8(u8"最新价"),
                  kCancelledText = e2e::Utf8(u8"已撤单");

// A bar as "<stamp>:<open>/<high>/<low>/<close>".
struct Bar {
  std::string stamp;
  double open = 0, high = 0, low = 0, close = 0;
};

std::vector<Bar> ParseBars(const std::string& list) {
  std::vector<Bar> bars;
  for (const std::string& item : SplitOn(list, ',')) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    Bar b;
    b.stamp = item.substr(0, colon);
    const std::vector<std::string> v = SplitOn(item.substr(colon + 1), '/');
    if (v.size() != 4) continue;
    b.open = std::atof(v[0].c_str());
    b.high = std::atof(v[1].c_str());
    b.low = std::atof(v[2].c_str());
    b.close = std::atof(v[3].c_str());
    bars.push_back(b);
  }
  return bars;
}

// simfront's own listing of the installation: its fixed test instruments,
// as quote codes, with their instrument ids.
std::map<std::string, std::string> SimfrontListing(const e2e::Installation& inst, std::string* error) {
  simfront::InstrumentCatalog catalog;
  std::map<std::string, std::string> out;
  if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog, error))
    return out;
  simfront::AssignQuoteCodes(&catalog);
  for (const simfront::InstrumentSpec& s : catalog.instruments)
    if (!s.quoteCode.empty()) out[s.quoteCode] = s.record.InstrumentID;
  return out;
}

// A bar as the chart's figures column shows it for the bar under its
// cross: the trading day (YYYYMMDD) and the four prices.
struct ShownBar {
  std::string date;
  double open = 0, high = 0, low = 0, close = 0;
};

class FirstSessionChain : public e2e::OrderWindowChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&ShippedStart); }
  // The suites after this one start their clients without the variable.
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }

  // QuoteBoard's text `number` (UTF-8), as the probe reads it from LangPack.
  std::string BoardText(int number) {
    return Ask("seen text QuoteBoard " + std::to_string(number), "seen text").substr(10);
  }
  // The quote frame's chart as the main window draws it (DrawnChart.h).
  using DrawnChart = e2e::DrawnChart;
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  DrawnChart ChartSeen() { return e2e::SeenChart(Asker()); }
  static std::vector<std::string> TitleTexts(const DrawnChart& chart) { return e2e::ChartTitleTexts(chart); }
  static std::string Joined(const std::vector<std::string>& texts) { return e2e::JoinedTexts(texts); }
  static bool TitleShows(const DrawnChart& chart, const std::string& name, const std::string& period) {
    return e2e::ChartTitleShows(chart, name, period);
  }
  DrawnChart ChartTitledUntil(const std::string& name, const std::string& period) {
    return e2e::ChartTitledUntil(Asker(), name, period);
  }
  // The bar the chart's figures column shows (the column a shown cross
  // brings): the run before the open's caption (QuoteBoard's text 55) is
  // the day, the run after each caption (55, 56, 57, 513) its price. No
  // date while the column does not show.
  ShownBar FiguresColumn(const DrawnChart& chart) {
    static std::vector<std::string> captions;
    if (captions.empty())
      for (int number : {55, 56, 57, 513}) captions.push_back(BoardText(number));
    const e2e::FiguresColumn column = e2e::ReadFiguresColumn(chart, captions);
    ShownBar bar;
    if (column.stamp.empty()) return bar;
    double* prices[] = {&bar.open, &bar.high, &bar.low, &bar.close};
    for (std::size_t k = 0; k < 4; ++k) *prices[k] = AmountOf(column.figures[k]);
    bar.date = column.stamp;
    return bar;
  }
  // The figures column once it shows a day other than `than` (the cursor
  // moved); the last read when it stays (the cursor at the end of the
  // bars): the key's events come before the probe's next command, so a few
  // reads suffice.
  ShownBar FiguresAfterKey(const std::string& than) {
    ShownBar bar;
    for (int i = 0; i < 5; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      bar = FiguresColumn(ChartSeen());
      if (!bar.date.empty() && bar.date != than) break;
    }
    return bar;
  }
  // The figures column once it shows (`shown`) or no longer shows: 10 s at most.
  ShownBar FiguresUntil(bool shown) {
    ShownBar bar;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      bar = FiguresColumn(ChartSeen());
      if (bar.date.empty() != shown) break;
    }
    return bar;
  }
  // The number of bars the price pane's span text in its lower left shows
  // ("<n>天", QuoteBoard's text 259 after the count); 0 without one.
  int SpanOf(const DrawnChart& chart) {
    const std::string unit = BoardText(259);
    for (const Seen& run : chart.runs)
      if (run.text.size() > unit.size() && run.text.compare(run.text.size() - unit.size(), unit.size(), unit) == 0 &&
          std::isdigit(static_cast<unsigned char>(run.text[0])))
        return std::atoi(run.text.c_str());
    return 0;
  }
  // The span text once it shows another count than `than`; the last read
  // when it stays (a few reads: the key comes before the next command).
  int SpanAfterKey(int than) {
    int span = 0;
    for (int i = 0; i < 5; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      span = SpanOf(ChartSeen());
      if (span != than) break;
    }
    return span;
  }
  // The chart's history as the figures column shows it: the newest `count`
  // bars (newest first), the oldest bar, and the bars the chart spans then.
  // A click on the chart's price pane brings the keyboard to the chart with
  // the cross (and the column); Esc takes the cross away again; the Down
  // arrow zooms out until the span stops growing (the whole history in
  // view); the Left arrow brings the cross back on the newest bar and moves
  // it bar by bar; Ctrl+Left moves it five bars at a time, to the oldest, as
  // a trader reads a chart.
  struct ChartHistory {
    std::vector<ShownBar> newest;
    ShownBar oldest;
    int span = 0;
  };
  ChartHistory HistoryByTheCross(std::size_t count) {
    ChartHistory history;
    const DrawnChart chart = ChartSeen();
    if (chart.box.w <= 0) return history;
    inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " +
              std::to_string(chart.box.y + chart.box.h / 3));
    if (!FiguresUntil(true).date.empty()) {
      EXPECT_EQ(Ask("press 27", "press"), "press sent");  // Esc
      EXPECT_EQ(FiguresUntil(false).date, "") << "Esc takes the cross away";
    }
    for (int span = SpanOf(ChartSeen()), i = 0; i < 40; ++i) {
      EXPECT_EQ(Ask("press 40", "press"), "press sent");  // Down: zoomed out
      const int now = SpanAfterKey(span);
      if (now == span) break;
      span = now;
    }
    EXPECT_EQ(Ask("press 37", "press"), "press sent");  // Left: the cross on the newest bar
    ShownBar shown = FiguresUntil(true);
    while (!shown.date.empty()) {
      history.newest.push_back(shown);
      if (history.newest.size() == count) break;
      EXPECT_EQ(Ask("press 37", "press"), "press sent");
      const ShownBar next = FiguresAfterKey(shown.date);
      if (next.date == shown.date || next.date.empty()) break;
      shown = next;
    }
    for (int i = 0; i < 400 && !shown.date.empty(); ++i) {
      EXPECT_EQ(Ask("ctrlpress 37", "ctrlpress"), "ctrlpress sent");
      const ShownBar next = FiguresAfterKey(shown.date);
      EXPECT_EQ(Ask("ctrlup", "ctrlup"), "ctrlup sent");
      if (next.date == shown.date || next.date.empty()) break;
      shown = next;
    }
    history.oldest = shown;
    history.span = SpanOf(ChartSeen());
    return history;
  }

  // No login window on the desktop any more (20 s at most): the probe's last answer.
  std::string LoginWindowGone() {
    return AskUntil("ld form", "ld form", [](const std::string& l) { return l == "ld form none"; });
  }

  // The password typed into the single panel's password edit, then the
  // login button pressed (the edit lies at (159, 236) of the window, 338 x
  // 34; the button at (159, 334), 336 x 31).
  void TypePasswordAndPressLogin(const std::string& password) {
    EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text " + password, "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld click 327 349", "ld click"), "ld click sent");
  }

  // The main window's read-out once it is shown.
  std::string ShownMainWindow() {
    return AskUntil("mainstate", "mainstate", [](const std::string& l) { return l.rfind("mainstate shown 1", 0) == 0; });
  }

  // A real click on the tab of page `page`, then its read-out once it is the
  // page shown.
  std::string ClickPageTab(int page) { return ShowPageByItsTab(page); }

  // The main window (and the login window while it is open) as PNG files
  // named after `name`, in `folder`.
  void Pictures(const fs::path& folder, const std::string& name) {
    if (Ask("ld form", "ld form") != "ld form none")
      Ask("ld png " + (folder / (name + "-login.png")).string(), "ld png");
    if (Ask("mainstate", "mainstate").rfind("mainstate shown 1", 0) == 0)
      Ask("qf png " + (folder / (name + ".png")).string(), "qf png");
    Ask("seen png " + kOrderWindow + " " + (folder / (name + "-clickorder.png")).string(), "seen png");
  }
  // A picture for the README's folder, when the run is asked for one.
  void Screenshot(const std::string& name, bool login) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const std::string path = (fs::path(folder) / (name + ".png")).string();
    EXPECT_EQ(Ask((login ? "ld png " : "qf png ") + path, login ? "ld png" : "qf png"), login ? "ld png 1" : "qf png 1");
  }

  // A list of a page-2 frame as a trader reads it off the screen (the probe's
  // "seen frame": the texts the main window draws in the frame).
  DrawnList FrameList(const std::string& zone) { return ReadDrawnList(Ask("seen frame " + zone, "seen frame")); }
  // The list's rows once `want` holds for them (30 s at most): the last read.
  DrawnList FrameListUntil(const std::string& zone, const std::function<bool(const DrawnList&)>& want) {
    DrawnList list;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      list = FrameList(zone);
      if (want(list)) break;
    }
    return list;
  }
  // The long lots of a contract the positions tab's list shows, once `done`
  // holds for them (about 20 s at most): the last count.
  int AskUntilLots(const std::string& code, const std::function<bool(int)>& done) {
    int lots = 0;
    FrameListUntil("HoldTab", [&](const DrawnList& list) {
      lots = 0;
      for (const DrawnList::Row& row : list.rows)
        if (list.Cell(row, kContractHead) == code && list.Cell(row, kSideHead) == kBuyText)
          lots += std::atoi(list.Cell(row, kHeldHead).c_str());
      return done(lots);
    });
    return lots;
  }
  // The fill rows of the fills tab: those with a fill number (the list's
  // sum row has none).
  static std::vector<DrawnList::Row> Fills(const DrawnList& list) {
    std::vector<DrawnList::Row> rows;
    for (const DrawnList::Row& row : list.rows)
      if (!list.Cell(row, kFillNumberHead).empty()) rows.push_back(row);
    return rows;
  }
  int FillCount() { return int(Fills(FrameList("MatchTab")).size()); }
  // The page rows of the first quote grid the main window shows, as it
  // draws them (QuoteBoard's columns: the rows are those numbered in 序号).
  // Whether the main window shows a quote grid (the quote frame's grid view).
  bool QuoteGridShown() { return Ask("seen quotegrid", "seen quotegrid") != "seen quotegrid none"; }
  DrawnList QuoteRows() { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); }
  // The names the quote grid's page rows show, in order.
  std::vector<std::string> QuoteNames() {
    const DrawnList list = QuoteRows();
    std::vector<std::string> names;
    for (const DrawnList::Row& row : list.rows) names.push_back(list.Cell(row, kNameHead));
    return names;
  }
  // The middle of page row `row`'s name cell ("<x> <y>"), empty past the rows.
  std::string QuoteRowSpot(std::size_t row) {
    const DrawnList list = QuoteRows();
    if (row >= list.rows.size()) return {};
    const auto cell = list.rows[row].cells.find(kNameHead);
    if (cell == list.rows[row].cells.end()) return {};
    return std::to_string(cell->second.x + cell->second.w / 2) + " " + std::to_string(cell->second.y + cell->second.h / 2);
  }
  // The last price page row `row` shows once `done` holds for it (20 s at most).
  std::string QuoteLastUntil(std::size_t row, const std::function<bool(const std::string&)>& done) {
    std::string last;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const DrawnList list = QuoteRows();
      last = row < list.rows.size() ? list.Cell(list.rows[row], kLastHead) : std::string();
      if (done(last)) break;
    }
    return last;
  }
  // The margin and fee cells of an account's currency row in the funds
  // view (NaN while it shows no such row).
  struct FundCells {
    double margin = std::nan(""), fee = std::nan("");
  };
  FundCells FundRow(const std::string& user, const std::string& currency) {
    const DrawnList list = FrameList("MultiFund");
    FundCells cells;
    for (const DrawnList::Row& row : list.rows)
      if (list.Cell(row, kAccountHead) == user && list.Cell(row, kCurrencyHead) == currency)
        cells = {AmountOf(list.Cell(row, kMarginHead)), AmountOf(list.Cell(row, kFeeHead))};
    return cells;
  }
  // simfront's count of a request of 10001 once it is `want` (20 s at
  // most), a question box that shows on the way confirmed (what it answered
  // in `asked`).
  int WaitRequests(const std::string& request, int want, int windows, std::string* asked) {
    int count = -1;
    for (int i = 0; i < 200 && count != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Windows() > windows) *asked = Ask("box enter", "box ");
      count = Requests(request);
    }
    return count;
  }
  int Requests(const std::string& request) {
    const std::string answer = inst.Control("request-count 10001 " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // The login at start: the window first, the main window held back; the
  // password and the login button; the login's sign once it is ready.
  std::string LogInFromTheStartWindow(std::size_t since) {
    // The site box (after the company box) shows simfront's site, the user
    // edit the shipped account.
    const std::string window = SingleTradeLoginWindow();
    EXPECT_TRUE(IsSingleTradeLogin(window)) << window << "\n" << Recent();
    const std::vector<std::string> boxes = SplitOn(e2e::Field(window, "boxes"), '|');
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const std::string& b) { return b.find("SimFront") != std::string::npos; }))
        << window;
    EXPECT_EQ(SplitOn(e2e::Field(window, "edits"), '|')[0], "10001") << window;
    EXPECT_EQ(Ask("mainstate", "mainstate").rfind("mainstate shown 0", 0), 0u) << "the login window comes first";
    TypePasswordAndPressLogin("sim123456");
    const std::string sign = ReadySignAfter("10001", since);
    EXPECT_FALSE(sign.empty()) << Recent() << inst.Logs();
    EXPECT_EQ(LoginWindowGone(), "ld form none");
    return sign;
  }
};

// What a failing step leaves beside the test's output: the screen's windows.
class PicturesOnFailure {
 public:
  PicturesOnFailure(std::function<void(const fs::path&, const std::string&)> take, std::string name)
      : take_(std::move(take)), name_(std::move(name)) {}
  ~PicturesOnFailure() {
    if (!::testing::Test::HasFailure()) return;
    take_(fs::current_path(), name_ + "-failed");
    std::cerr << "pictures of the screen: " << (fs::current_path() / (name_ + "-failed*.png")).string() << "\n";
  }

 private:
  std::function<void(const fs::path&, const std::string&)> take_;
  std::string name_;
};

TEST_F(FirstSessionChain, LogInWatchTheMarketCancelAnOrderAndComeBackToTheSameWorkspace) {
  const PicturesOnFailure pictures([this](const fs::path& f, const std::string& n) { Pictures(f, n); },
                                   "first-session");
  std::string error;
  const std::map<std::string, std::string> listing = SimfrontListing(inst, &error);
  ASSERT_FALSE(listing.empty()) << error;

  // ---- The login window first, then the workspace on page 1.
  std::size_t since = 0;
  SingleTradeLoginWindow();
  Screenshot("login", true);
  const std::string sign = LogInFromTheStartWindow(since);
  ASSERT_FALSE(sign.empty());
  std::string main = ShownMainWindow();
  EXPECT_EQ(main, "mainstate shown 1 page 1");
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  EXPECT_TRUE(QuoteGridShown()) << "the quote frame shows its grid";

  // ---- The futures tab's SHFE plate, chosen by a click on its tab at the
  // grid's foot, lists exactly simfront's SHFE futures.
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const std::string row = AskUntil("qf row", "qf row", [](const std::string& l) {
    return Value(l, "plate") == "SHFE" && Value(l, "panel").rfind("SHFE|F|", 0) == 0;
  });
  ASSERT_EQ(Value(row, "plate"), "SHFE") << Recent();
  // (The grid names its rows by simfront's instrument ids.)
  std::set<std::string> futures;
  std::map<std::string, std::string> codeOf;
  for (const auto& [code, id] : listing)
    if (code.rfind("SHFE|F|", 0) == 0) futures.insert(id), codeOf[id] = code;
  const std::vector<std::string> rows = QuoteNames();
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), futures) << QuoteRows().Describe();
  EXPECT_EQ(rows.size(), futures.size()) << "each once";

  // A trade moves copper: the row's last price is simfront's last trade
  // before the next one.
  const auto copper = std::find(rows.begin(), rows.end(), "cu2309");
  ASSERT_NE(copper, rows.end());
  const int copperRow = int(copper - rows.begin());
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++e2e::g_ticks;
  const std::string last = inst.Control("last " + listing.at("SHFE|F|CU|2309"));
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
  const double simfrontLast = std::atof(SplitOn(last, ' ')[1].c_str());
  const std::string cell = QuoteLastUntil(std::size_t(copperRow), [&](const std::string& l) {
    return std::abs(AmountOf(l) - simfrontLast) < 1e-6;
  });
  EXPECT_NEAR(AmountOf(cell), simfrontLast, 1e-6) << cell << " against simfront's " << last << "\n"
                                                  << QuoteRows().Describe();

  // ---- A click on another row shows it in the panel; a double click in the chart.
  const int otherRow = copperRow == 0 ? 1 : 0;
  ASSERT_LT(otherRow, int(rows.size()));
  const std::string other = codeOf[rows[std::size_t(otherRow)]];
  const std::string otherSpot = QuoteRowSpot(std::size_t(otherRow));
  ASSERT_FALSE(otherSpot.empty()) << QuoteRows().Describe();
  inst.Send("click " + otherSpot);
  const std::string clicked = AskUntil("qf row", "qf row", [&](const std::string& l) {
    return l.rfind("qf row " + other + " ", 0) == 0 && Value(l, "panel") == other;
  });
  EXPECT_EQ(Value(clicked, "panel"), other) << clicked;
  Screenshot("page1", false);
  ASSERT_EQ(Ask("dblclick " + otherSpot, "dblclick"), "dblclick sent");
  // The chart's title names the contract as the grid does.
  const std::string otherName = rows[std::size_t(otherRow)];
  const DrawnChart chart = ChartTitledUntil(otherName, "");
  ASSERT_TRUE(TitleShows(chart, otherName, "")) << "the chart of " << other << ": " << Joined(TitleTexts(chart))
                                                << "\n" << Ask("seenchart box", "seenchart box");
  EXPECT_FALSE(QuoteGridShown()) << "the chart in the grid's place";
  Screenshot("page1-chart", false);
  // The tool bar's day button: the chart's bars are simfront's day bars,
  // as many, and the last complete ones (all but the newest, the day's
  // own) with the same open, high, low and close.
  const std::size_t clickedAt = inst.Seen().size();
  inst.Send("open 1\xE6\x97\xA5");  // the tool bar's day button (d1), "1日" in UTF-8
  const std::string dayPeriod = BoardText(231);  // the day bars' period, "日线"
  const DrawnChart dayChart = ChartTitledUntil(otherName, dayPeriod);
  ASSERT_TRUE(TitleShows(dayChart, otherName, dayPeriod))
      << "the day chart's title: " << Joined(TitleTexts(dayChart)) << " (" << dayPeriod << ")\n" << [&] {
           std::string said;
           for (const std::string& l : Lines("no button", clickedAt)) said += l + "\n";
           return said;
         }();
  const ChartHistory shownHistory = HistoryByTheCross(4);
  const std::vector<ShownBar>& chartBars = shownHistory.newest;
  const int chartCount = shownHistory.span;
  auto listed = [&] {
    std::string out;
    for (const ShownBar& b : chartBars)
      out += b.date + ":" + e2e::PriceText(b.open) + "/" + e2e::PriceText(b.high) + "/" + e2e::PriceText(b.low) +
             "/" + e2e::PriceText(b.close) + " ";
    return out + "oldest " + shownHistory.oldest.date + " span " + std::to_string(chartCount);
  };
  ASSERT_EQ(chartBars.size(), 4u) << listed() << "\nthe chart's texts: " << [&] {
    std::string runs;
    for (const Seen& r : ChartSeen().runs) runs += r.text + "|";
    return runs;
  }();
  ASSERT_GT(chartCount, 1) << listed();
  const std::string oldest = shownHistory.oldest.date;
  const std::string history = inst.Control("history-bars " + other + " D 50 " + oldest + "000000000");
  ASSERT_EQ(history.rfind("OK ", 0), 0u) << history;
  const std::vector<std::string> historyParts = SplitOn(history, ' ');
  ASSERT_GE(historyParts.size(), 3u) << history;
  // simfront's bars by their day (the stamp's first eight digits).
  std::map<std::string, Bar> simfrontBars;
  for (const Bar& b : ParseBars(historyParts[2])) simfrontBars[b.stamp.substr(0, 8)] = b;
  // The chart adds a bar of its own for the trading day the client counts
  // from the clock, when simfront's pinned trading day of the test
  // installation is another one: it is no bar of the history.
  const int ownBars = simfrontBars.count(chartBars[0].date) == 0 ? 1 : 0;
  EXPECT_EQ(chartCount - ownBars, std::atoi(historyParts[1].c_str())) << listed() << "\n" << history;
  for (std::size_t i = 1; i < chartBars.size(); ++i) {
    SCOPED_TRACE(chartBars[i].date);
    const auto found = simfrontBars.find(chartBars[i].date);
    ASSERT_NE(found, simfrontBars.end()) << listed() << "\n" << history;
    EXPECT_NEAR(chartBars[i].open, found->second.open, 1e-6);
    EXPECT_NEAR(chartBars[i].high, found->second.high, 1e-6);
    EXPECT_NEAR(chartBars[i].low, found->second.low, 1e-6);
    EXPECT_NEAR(chartBars[i].close, found->second.close, 1e-6);
  }

  // ---- Page 2: the space bar brings the click-order window over the page;
  // copper typed into its panel's contract box and its buy button clicked
  // buy 1 lot at the counter-party price: one order reaches simfront, its
  // fill shows in the fills tab and the positions tab holds 1 lot long more.
  main = ClickPageTab(2);
  ASSERT_EQ(main, "mainstate shown 1 page 2") << Recent();
  // The frames MainShell names: the working orders, all orders, the
  // positions tab, the fills tab and the accounts' funds, each read off the
  // screen as the list it draws.
  const std::string working = "PendInfo", all = "OrderInfo", holdTab = "HoldTab", fillTab = "MatchTab";
  for (const std::string& zone : {working, all, holdTab, fillTab, std::string("MultiFund")})
    ASSERT_FALSE(FrameListUntil(zone, [](const DrawnList& l) { return !l.heads.empty(); }).heads.empty())
        << "page 2 shows " << zone << "\n" << Ask("seen frame " + zone, "seen frame");
  const std::string copperCode = "cu2309";
  const int heldBefore = AskUntilLots(copperCode, [](int lots) { return lots > 0; });
  EXPECT_EQ(heldBefore, 2) << "simfront's earlier-day copper of 10001\n" << FrameList(holdTab).Describe();
  const int fillsBefore = FillCount();
  const int inserts = Requests("ReqOrderInsert");
  ASSERT_EQ(inserts, 0);
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  const std::string shownWindow = AskUntil("seen window " + kOrderWindow, "seen window",
                                           [](const std::string& l) { return l == "seen window exists 1 shown 1"; });
  ASSERT_EQ(shownWindow, "seen window exists 1 shown 1") << "the space bar shows the click-order window\n" << Recent();
  // The contract box takes copper: it shows the contract in capitals, the
  // panel's quote line its code, and the buy button a price.
  ASSERT_TRUE(TypeIntoOrderWindow(502, "cu2309", true)) << Ask("seen edits " + kOrderWindow, "seen edits") << "\n"
                                                        << Ask("seen runs " + kOrderWindow, "seen runs");
  BuyButton buy;
  for (int i = 0; i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    buy = OrderWindowBuyButton();
    if (OrderWindowBox(502).text == "CU2309" && !buy.price.empty() && OrderWindowDraws("cu2309")) break;
  }
  EXPECT_EQ(OrderWindowBox(502).text, "CU2309") << Ask("seen edits " + kOrderWindow, "seen edits");
  EXPECT_TRUE(OrderWindowDraws("cu2309")) << Ask("seen runs " + kOrderWindow, "seen runs");
  ASSERT_GT(std::atof(buy.price.c_str()), 0) << "the buy button's price: " << Ask("seen runs " + kOrderWindow, "seen runs");
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    EXPECT_EQ(Ask("seen png " + kOrderWindow + " " + (fs::path(folder) / "clickorder.png").string(), "seen png"),
              "seen png 1");
  const int beside = Windows();  // the click-order window among them
  ASSERT_TRUE(PressBuy()) << Recent();
  std::string question = "no question";
  EXPECT_EQ(WaitRequests("ReqOrderInsert", inserts + 1, beside, &question), inserts + 1)
      << "one order reached simfront (" << question << ")\n" << Recent();
  const DrawnList fills = FrameListUntil(fillTab, [&](const DrawnList& l) {
    return Fills(l).size() == std::size_t(fillsBefore + 1);
  });
  const std::vector<DrawnList::Row> fillRows = Fills(fills);
  ASSERT_EQ(fillRows.size(), std::size_t(fillsBefore + 1)) << "its fill in the fills tab: " << fills.Describe();
  EXPECT_EQ(fills.Cell(fillRows.back(), kContractHead), copperCode) << fills.Describe();
  EXPECT_GT(std::atof(fills.Cell(fillRows.back(), kFillPriceHead).c_str()), 0) << fills.Describe();
  EXPECT_EQ(fills.Cell(fillRows.back(), kFillLotsHead), "1") << fills.Describe();
  EXPECT_EQ(AskUntilLots(copperCode, [&](int lots) { return lots == heldBefore + 1; }), heldBefore + 1)
      << "1 lot long more: " << FrameList(holdTab).Describe();
  EXPECT_EQ(Requests("ReqOrderInsert"), inserts + 1) << "exactly one order";
  // The fill names its order by the order's number (委托号 in the fills
  // list): the number the order view shows under 委托编号, so the two are
  // matched by it (the order view's 委托号 is the hub's own id, another number).
  std::vector<std::string> fillOrderNumbers;
  for (const DrawnList::Row& row : fillRows)
    if (!fills.Cell(row, kOrderIdHead).empty()) fillOrderNumbers.push_back(fills.Cell(row, kOrderIdHead));
  ASSERT_EQ(fillOrderNumbers.size(), std::size_t(fillsBefore + 1)) << "an order number on every fill:\n"
                                                                    << fills.Describe();
  // The order view's order numbers, until it shows every fill's (10 s at most).
  const DrawnList orders = FrameListUntil(all, [&](const DrawnList& l) {
    return std::all_of(fillOrderNumbers.begin(), fillOrderNumbers.end(), [&](const std::string& n) {
      return std::any_of(l.rows.begin(), l.rows.end(),
                         [&](const DrawnList::Row& r) { return l.Cell(r, kOrderNumberHead) == n; });
    });
  });
  for (const std::string& number : fillOrderNumbers)
    EXPECT_TRUE(std::any_of(orders.rows.begin(), orders.rows.end(),
                            [&](const DrawnList::Row& r) { return orders.Cell(r, kOrderNumberHead) == number; }))
        << "the fill's order number " << number << " in the order view\n" << orders.Describe();
  // The positions tab's margin of the copper longs is simfront's for the
  // three lots, today's and the earlier days' together.
  const std::string copperAtSimfront = inst.Control("position 10001 cu2309");
  ASSERT_EQ(copperAtSimfront.rfind("OK long 3 margin ", 0), 0u) << copperAtSimfront;
  const double copperMargin = std::atof(copperAtSimfront.c_str() + std::strlen("OK long 3 margin "));
  auto copperMarginShown = [&](const DrawnList& l) {
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kContractHead) == copperCode && l.Cell(row, kSideHead) == kBuyText)
        return AmountOf(l.Cell(row, kMarginHead));
    return std::nan("");
  };
  const DrawnList heldList = FrameListUntil(holdTab, [&](const DrawnList& l) {
    return std::abs(copperMarginShown(l) - copperMargin) < 0.01;
  });
  EXPECT_NEAR(copperMarginShown(heldList), copperMargin, 0.01) << heldList.Describe() << "\nagainst simfront's "
                                                           << copperAtSimfront;

  // ---- A buy far below the market through the panel's price box (at the
  // day's lower limit: simfront refuses a price beyond it) rests in the
  // working orders; a double click cancels it.
  ASSERT_TRUE(TypeIntoOrderWindow(504, "61200", false)) << Ask("seen edits " + kOrderWindow, "seen edits");
  std::string priced;
  for (int i = 0; i < 100 && priced != "61200"; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    priced = OrderWindowBox(504).text;
  }
  ASSERT_EQ(priced, "61200") << Ask("seen edits " + kOrderWindow, "seen edits");
  ASSERT_TRUE(PressBuy()) << Recent();
  EXPECT_EQ(WaitRequests("ReqOrderInsert", inserts + 2, beside, &question), inserts + 2)
      << "the resting order reached simfront (" << question << ")\n" << Recent();
  auto resting = [&](const DrawnList& l) {
    for (const DrawnList::Row& row : l.rows)
      if (l.Cell(row, kContractHead) == copperCode && l.Cell(row, kStateHead) != kCancelledText &&
          !l.Cell(row, kOrderIdHead).empty())
        return l.Cell(row, kOrderIdHead);
    return std::string();
  };
  const DrawnList workingNow = FrameListUntil(working, [&](const DrawnList& l) { return !resting(l).empty(); });
  const std::string id = resting(workingNow);
  ASSERT_FALSE(id.empty()) << workingNow.Describe() << "\n" << Recent();
  // The click-order window hidden again (the space bar), the page shows whole.
  EXPECT_EQ(Ask("focus", "focused"), "focused");
  EXPECT_EQ(Ask("press 32", "press"), "press sent");
  EXPECT_EQ(AskUntil("seen window " + kOrderWindow, "seen window",
                     [](const std::string& l) { return l == "seen window exists 1 shown 0"; }),
            "seen window exists 1 shown 0");
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0') {
    // The picture waits for what the gateway's query list brings a few
    // seconds after the fill: the fill's fee and the funds after it.
    for (int i = 0; i < 100; ++i) {
      const std::string funds = inst.Control("funds 10001");
      const FundCells shown = FundRow("10001", "CNY");
      const std::size_t at = funds.find(" margin ");
      if (at != std::string::npos && std::abs(shown.margin - std::atof(funds.c_str() + at + 8)) < 0.0051 &&
          shown.fee > 0)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  Screenshot("page2", false);
  // The row's place once the page's layout has settled (the same three
  // answers running; the frames were made when the page first showed).
  // (The contract cell's middle as the list draws it.)
  std::string spot;
  for (int same = 0, i = 0; same < 3 && i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const DrawnList list = FrameList(working);
    const DrawnList::Row* row = list.RowWith(kOrderIdHead, id);
    const auto cell = row != nullptr ? row->cells.find(kContractHead) : std::map<std::string, Seen>::const_iterator();
    const std::string now = row != nullptr && cell != row->cells.end()
                                ? std::to_string(cell->second.x + cell->second.w / 2) + " " +
                                      std::to_string(cell->second.y + cell->second.h / 2)
                                : std::string();
    same = now == spot && !now.empty() ? same + 1 : 0;
    spot = now;
  }
  ASSERT_FALSE(spot.empty()) << FrameList(working).Describe();
  const int cancels = Requests("ReqOrderAction");
  const int windows = Windows();
  EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
  // With the cancel question switched on, the trader confirms it. The
  // working list shows the order cancelled (or drops it).
  std::string confirmed = "no question";
  auto stateOf = [&](const DrawnList& l) {
    const DrawnList::Row* row = l.RowWith(kOrderIdHead, id);
    return row != nullptr ? l.Cell(*row, kStateHead) : std::string("gone");
  };
  const DrawnList workingAfter = FrameListUntil(working, [&](const DrawnList& l) {
    if (Windows() > windows) confirmed = Ask("box enter", "box ");
    return stateOf(l) == "gone" || stateOf(l) == kCancelledText;
  });
  EXPECT_TRUE(stateOf(workingAfter) == "gone" || stateOf(workingAfter) == kCancelledText)
      << "cancelled (" << confirmed << ", " << spot << ")\n" << workingAfter.Describe() << "\n" << Recent();
  const DrawnList allAfter = FrameListUntil(all, [&](const DrawnList& l) { return stateOf(l) == kCancelledText; });
  EXPECT_EQ(stateOf(allAfter), kCancelledText) << "cancelled in the order view\n" << allAfter.Describe();
  EXPECT_EQ(Requests("ReqOrderAction"), cancels + 1) << "one cancel reached simfront";
  EXPECT_EQ(Requests("ReqOrderInsert"), inserts + 2) << "and nothing else";

  // ---- Page 2's funds view shows the account's funds as simfront holds
  // them after the fill: its margin and fee of the CNY row are simfront's
  // figures (its control port's).
  const std::size_t asked = inst.Seen().size();
  EXPECT_EQ(Ask("lk tquery 10001 " + sign, "lk tquery"), "lk tquery 0 0 0 0");
  ASSERT_TRUE(inst.WaitFor("lk fundsrow answer CNY ", asked, true)) << Recent();
  auto after = [](const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? std::nan("") : std::atof(line.c_str() + at + key.size() + 2);
  };
  const std::string answered = Lines("lk fundsrow answer CNY ", asked).back();
  // simfront's own account figures after the fill: the margin of the three
  // copper lots and the five meal lots, and the fill's fee.
  const std::string simfrontFunds = inst.Control("funds 10001");
  ASSERT_EQ(simfrontFunds.rfind("OK ", 0), 0u) << simfrontFunds;
  const double margin = after(simfrontFunds, "margin"), fee = after(simfrontFunds, "fee");
  ASSERT_FALSE(std::isnan(margin) || std::isnan(fee)) << simfrontFunds;
  EXPECT_GT(fee, 0) << "the fill's fee: " << simfrontFunds;
  auto shows = [&](const FundCells& cells) {
    // The cells show cents: half a cent off at most.
    return std::abs(cells.margin - margin) < 0.0051 && std::abs(cells.fee - fee) < 0.0051;
  };
  FundCells fundRow;
  for (int i = 0; i < 200 && !shows(fundRow); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fundRow = FundRow("10001", "CNY");
  }
  EXPECT_TRUE(shows(fundRow)) << FrameList("MultiFund").Describe() << "\nagainst simfront's " << simfrontFunds
                              << " (ServiceHost's funds answer: " << answered << ")";
  // A funds query answers the same figures once the trade hub holds them
  // (the gateway asks simfront after the fill through its query list, which
  // sends one query a second).
  std::string current = answered;
  for (int i = 0; i < 100; ++i) {
    const double m = after(current, "deposit"), f = after(current, "fee");
    if (std::abs(m - margin) < 0.0051 && std::abs(f - fee) < 0.0051) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::size_t again = inst.Seen().size();
    Ask("lk tquery 10001 " + sign, "lk tquery");
    if (!inst.WaitFor("lk fundsrow answer CNY ", again, true)) break;
    current = Lines("lk fundsrow answer CNY ", again).back();
  }
  EXPECT_NEAR(after(current, "deposit"), margin, 0.0051) << current << " against simfront's " << simfrontFunds;
  EXPECT_NEAR(after(current, "fee"), fee, 0.0051) << current << " against simfront's " << simfrontFunds;
  // The fill's fee in the fills list is simfront's; the sum row that ends
  // the list shows the summed figures only: no contract name or direction.
  auto feeShown = [&](const DrawnList& l) {
    return std::any_of(l.rows.begin(), l.rows.end(), [&](const DrawnList::Row& r) {
      return !l.Cell(r, kFillNumberHead).empty() && std::abs(AmountOf(l.Cell(r, kFeeHead)) - fee) < 0.0051;
    });
  };
  const DrawnList feeList = FrameListUntil(fillTab, feeShown);
  EXPECT_TRUE(feeShown(feeList)) << "the fill's fee " << fee << " in the fills list:\n" << feeList.Describe();
  // The sum row under the fills (the list scrolled down by the wheel when
  // the frame shows no room for it).
  const DrawnList::Row* sum = nullptr;
  DrawnList sums;
  for (int i = 0; i < 50 && sum == nullptr; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sums = FrameList(fillTab);
    for (const DrawnList::Row& row : sums.rows)
      if (sums.Cell(row, kFillNumberHead).empty() && !sums.Cell(row, kFillLotsHead).empty()) sum = &row;
    if (sum == nullptr && !sums.heads.empty())
      Ask("seen wheel " + std::to_string(sums.heads.front().x + 20) + " " +
              std::to_string(sums.heads.front().y + sums.heads.front().h + 12) + " -3",
          "seen wheel");
  }
  ASSERT_NE(sum, nullptr) << "the fills list's sum row\n" << sums.Describe();
  for (const std::string& head : {kContractHead, kSideHead, e2e::Utf8(u8"开平")})
    EXPECT_EQ(sums.Cell(*sum, head), "") << head << " of the sum row\n" << sums.Describe();
  EXPECT_EQ(sums.Cell(*sum, kFillLotsHead), std::to_string(fillsBefore + 1)) << "the sum row's lots\n"
                                                                              << sums.Describe();

  // ---- Page 1 again, then the main window closed by its close control:
  // the client ends.
  ASSERT_EQ(ClickPageTab(1), "mainstate shown 1 page 1");
  inst.Stop();
  EXPECT_TRUE(inst.ClosedByControl()) << inst.CloseAnswer();
  EXPECT_TRUE(inst.ClientEndedItself()) << "closing the main window ends the client";
  std::ifstream saved(inst.root() / "config/MainShell/Workspace.dat");
  const std::string workspace(std::istreambuf_iterator<char>(saved), {});
  EXPECT_NE(workspace.find("active 1\n"), std::string::npos) << workspace;
  for (const char* frame : {"frame PendInfo 2 ", "frame OrderInfo 2 ", "frame HoldTab 2 ", "frame MatchTab 2 ",
                            "frame MultiFund 2 "})
    EXPECT_NE(workspace.find(frame), std::string::npos) << frame << " in\n" << workspace;

  // ---- The next start: the login window again, then the same pages, plate
  // and chart.
  since = inst.Seen().size();
  ASSERT_TRUE(inst.Start(&error)) << error << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk state 10", since)) << inst.Logs();
  ASSERT_FALSE(LogInFromTheStartWindow(since).empty());
  EXPECT_EQ(ShownMainWindow(), "mainstate shown 1 page 1");
  const DrawnChart back = ChartTitledUntil(otherName, dayPeriod);
  EXPECT_TRUE(TitleShows(back, otherName, dayPeriod)) << Joined(TitleTexts(back)) << "\n" << [&] {
    std::string said;
    for (const std::string& l : Lines("rx", since)) said += l + "\n";
    return said;
  }() << workspace;
  main = ClickPageTab(2);
  EXPECT_EQ(main, "mainstate shown 1 page 2");
  EXPECT_FALSE(FrameListUntil("PendInfo", [](const DrawnList& l) { return !l.heads.empty(); }).heads.empty())
      << "page 2 keeps its views";

  // ---- The main-index plate (the first plate tab at the grid's foot):
  // prices with the quote login of the installation, no login notice.
  ASSERT_EQ(ClickPageTab(1), "mainstate shown 1 page 1");
  // The tool bar's grid button (GRID, "报价" in UTF-8): the chart gives the frame back to the grid.
  inst.Send("open \xE6\x8A\xA5\xE4\xBB\xB7");
  for (int i = 0; i < 100 && !QuoteGridShown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The grid comes back on the plate of the last session.
  EXPECT_EQ(Value(AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "plate") == "SHFE"; }),
                  "plate"),
            "SHFE");
  ASSERT_EQ(ChoosePlate("MAININDEX"), "qf platetab 1 MAININDEX") << Recent();
  const std::string mainIndex =
      AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "plate") == "MAININDEX"; });
  ASSERT_EQ(Value(mainIndex, "plate"), "MAININDEX") << mainIndex;
  const std::vector<std::string> mains = QuoteNames();
  ASSERT_FALSE(mains.empty()) << QuoteRows().Describe();
  for (std::size_t i = 0; i < mains.size() && i < 3; ++i) {
    SCOPED_TRACE(mains[i]);
    const std::string price = QuoteLastUntil(i, [](const std::string& l) { return AmountOf(l) > 0; });
    EXPECT_GT(AmountOf(price), 0) << price << "\n" << QuoteRows().Describe();
  }
  Screenshot("page1-mainindex", false);

  // ---- No log holds the password typed at the two logins (each log read
  // in its own encoding once the processes have ended).
  ExpectNoSecretInLogs({"sim123456"}, false);
}

}  // namespace firstsession
