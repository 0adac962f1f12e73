// The copper main-index row (主连) in the whole chain: simfront quotes
// SHFE|Z|CU|MAIN as its main copper month, MarketFeed builds the row's
// ticks and bars, QuoteHub pushes its panel and chart pages, ClientLink
// carries them to QuoteBoard's panel and charts. A click on the row in the
// quote frame's main-index plate shows it in the panel, which then follows
// simfront's main month trade by trade; its time-sharing chart has a time
// axis and the current minute's bar, its daily candle the day's last price.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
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

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, by);) out.push_back(item);
  return out;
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

// A bar's stamp YYYYMMDDhhmmssmmm as local time.
std::time_t StampTime(unsigned long long stamp) {
  std::tm t{};
  const unsigned long long s = stamp / 1000;
  t.tm_year = int(s / 10000000000ull) - 1900;
  t.tm_mon = int(s / 100000000ull % 100) - 1;
  t.tm_mday = int(s / 1000000ull % 100);
  t.tm_hour = int(s / 10000 % 100);
  t.tm_min = int(s / 100 % 100);
  t.tm_sec = int(s % 100);
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class MainIndexChain : public e2e::Chain {
 protected:

  // A chart of the main-index row from QuoteBoard's factory: its number.
  int MakeChart(const std::string& arguments) {
    std::istringstream in(Ask(std::string("qb chart ") + kMainCopper + " " + arguments, "qb chart"));
    std::string qb, verb;
    int index = -1;
    in >> qb >> verb >> index;
    return in ? index : -1;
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

// A click on the copper row of the main-index plate shows it in the panel;
// at each of two successive trades of simfront's main copper month the
// panel's last price is that trade's, its newest tick is that trade (price
// and quantity), one tick more than before, and its outer and inner market
// add up to the day's volume. The row's time-sharing chart has the
// trading day's minutes on its axis and its newest bar is the current
// minute's, closing at the trade; the daily chart's newest candle closes
// there too.
TEST_F(MainIndexChain, TheCopperRowFollowsSimfrontsMainMonthInThePanelAndCharts) {
  std::string error;
  const std::string month = MainCopperMonth(inst, &error);
  ASSERT_FALSE(month.empty()) << error;

  ASSERT_EQ(Ask("page 1", "page"), "page 1");
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
  // The futures tab's main-index plate, chosen by a click on its tab at the
  // grid's foot.
  ASSERT_EQ(ChoosePlate("MAININDEX"), "qf platetab 1 MAININDEX") << Recent();
  const std::string shown =
      AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "plate") == "MAININDEX"; });
  ASSERT_EQ(Value(shown, "plate"), "MAININDEX") << shown;
  const std::vector<std::string> rows = Split(Ask("qf rows", "qf rows").substr(8), ',');
  int row = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == kMainCopper) row = int(i);
  ASSERT_GE(row, 0) << "no copper row";
  const std::string at = std::to_string(row);
  EXPECT_EQ(Ask("qf cell " + at + " 124", "qf cell"), "qf cell CU_MAIN");
  EXPECT_EQ(Ask("qf cell " + at + " 122", "qf cell"), "qf cell \xE9\x93\x9C\xE4\xB8\xBB\xE8\xBF\x9E");  // 铜主连
  ASSERT_EQ(Ask("qf rowclick " + at, "qf rowclick"), "qf rowclick 1");
  const std::string clicked =
      AskUntil("qf row", "qf row", [](const std::string& l) { return Value(l, "panel") == kMainCopper; });
  ASSERT_EQ(Value(clicked, "panel"), kMainCopper) << clicked;

  const int timeSharing = MakeChart("M 1 D 5");
  const int daily = MakeChart("D 1 K 5");
  ASSERT_GE(timeSharing, 0) << Recent();
  ASSERT_GE(daily, 0) << Recent();

  int ticks = std::atoi(Value(Ask("qf panelvalues", "qf panelvalues"), "ticks").c_str());
  for (int trade = 0; trade < 2; ++trade) {
    SCOPED_TRACE("trade " + std::to_string(trade + 1));
    Trade t;
    std::time_t before = 0;
    std::string why;
    ASSERT_TRUE(StepWithATrade(month, &t, &before, &why)) << why;
    const std::string price = e2e::PriceText(t.price);
    const std::string newest = price + "/" + std::to_string(t.quantity);
    const int wantTicks = ticks + 1;
    const auto followed = [&](const std::string& l) {
      return Value(l, "last") == price && Value(l, "tick0") == newest &&
             std::atoi(Value(l, "ticks").c_str()) == wantTicks &&
             Counter(Value(l, "outer")) + Counter(Value(l, "inner")) == t.volume;
    };
    const std::string panel = AskUntil("qf panelvalues", "qf panelvalues", followed);
    EXPECT_EQ(Value(panel, "last"), price) << panel << "\nsimfront " << why;
    EXPECT_EQ(Value(panel, "tick0"), newest) << panel << "\nsimfront " << why;
    EXPECT_EQ(std::atoi(Value(panel, "ticks").c_str()), wantTicks) << panel;
    EXPECT_EQ(Counter(Value(panel, "outer")) + Counter(Value(panel, "inner")), t.volume)
        << "outer and inner market: " << panel << "\nsimfront " << why;
    ticks = std::atoi(Value(panel, "ticks").c_str());

    const std::string chart = AskUntil("qb chartstate " + std::to_string(timeSharing), "qb chartstate",
                                       [&](const std::string& l) {
                                         const std::string bar = Value(l, "lastbar");
                                         return bar.size() > 1 && bar.substr(bar.find('/') + 1) == price;
                                       });
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(Value(chart, "kind"), "D") << chart;
    EXPECT_GT(std::atoi(Value(chart, "minutes").c_str()), 0) << "no time axis: " << chart;
    EXPECT_GT(std::atoi(Value(chart, "bars").c_str()), 0) << chart;
    const std::string bar = Value(chart, "lastbar");
    ASSERT_NE(bar.find('/'), std::string::npos) << chart;
    EXPECT_EQ(bar.substr(bar.find('/') + 1), price) << chart;
    // A minute bar is stamped at its minute's end: after the step, and at
    // most a minute after the read-out.
    const std::time_t end = StampTime(std::strtoull(bar.c_str(), nullptr, 10));
    EXPECT_GT(end, before) << chart;
    EXPECT_LE(end, after + 60) << chart;

    const std::string candle = AskUntil("qb chartstate " + std::to_string(daily), "qb chartstate",
                                        [&](const std::string& l) {
                                          const std::string n = Value(l, "newest");
                                          return n.size() > 1 && n.substr(n.find('/') + 1) == price;
                                        });
    const std::string n = Value(candle, "newest");
    EXPECT_EQ(n.substr(n.find('/') + 1), price) << candle;
  }
  // The frame's own chart of the row, from a double click.
  ASSERT_EQ(Ask("qf rowdbl " + at, "qf rowdbl"), "qf rowdbl 1");
  const std::string framed = AskUntil("qf chart", "qf chart", [](const std::string& l) {
    return l.rfind(std::string("qf chart ") + kMainCopper + " ", 0) == 0;
  });
  ASSERT_EQ(framed.rfind(std::string("qf chart ") + kMainCopper + " ", 0), 0u) << framed;
  const std::string held =
      AskUntil("qf chartbars 1", "qf chartbars", [](const std::string& l) { return Value(l, "bars") != "0"; });
  EXPECT_GT(std::atoi(Value(held, "bars").c_str()), 0) << held;
}

}  // namespace
