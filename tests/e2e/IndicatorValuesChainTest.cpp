// The shipped indicators on a fresh installation's K-line chart: page 1's
// quote frame shows copper's day chart (a double click on its row, the
// tool bar's day button), its Insert key adds a pane with MACD, and the
// chart's MA, VOL and MACD lines, which IndicatorHub's shipped
// scripts compute, hold at the newest bar the values their formulas give
// over the chart's bars, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Chain.h"

namespace {

std::vector<double> NumbersOf(const std::string& list) {
  std::vector<double> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atof(item.c_str()));
  return out;
}

// "qf chartvalues ..." read: the closes, the volumes and every line's
// newest value with its point count.
struct ChartValues {
  std::vector<double> closes, vols;
  std::map<std::string, std::pair<double, int>> lines;
};

ChartValues ReadChartValues(const std::string& answer) {
  ChartValues v;
  std::istringstream in(answer);
  for (std::string word; in >> word;) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "closes" && value != "-") v.closes = NumbersOf(value);
    else if (key == "vols" && value != "-") v.vols = NumbersOf(value);
    else if (key.find('.') != std::string::npos) {
      const std::size_t slash = value.find('/');
      v.lines[key] = {std::strtod(value.substr(0, slash).c_str(), nullptr),
                      slash == std::string::npos ? 0 : std::atoi(value.c_str() + slash + 1)};
    }
  }
  return v;
}

// The indicators' formulas: the mean of the last n values; the
// exponential average seeded with the first value, (2·v + (n−1)·prev)/(n+1).
double LastMean(const std::vector<double>& x, std::size_t n) {
  if (x.size() < n || n == 0) return NAN;
  double sum = 0;
  for (std::size_t i = x.size() - n; i < x.size(); ++i) sum += x[i];
  return sum / double(n);
}

std::vector<double> Ema(const std::vector<double>& x, int n) {
  std::vector<double> out;
  for (std::size_t i = 0; i < x.size(); ++i)
    out.push_back(i == 0 ? x[0] : (2.0 * x[i] + (n - 1) * out.back()) / (n + 1));
  return out;
}

class IndicatorValuesChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UseQuoteReadoutBuilds();
      ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // page 1 as shipped: the client inherits it
    });
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
};

TEST_F(IndicatorValuesChain, MaVolAndMacdOfTheDayChartFollowTheirFormulas) {
  const std::string mainShown = AskUntil("mainstate", "mainstate",
                                         [](const std::string& l) { return l.rfind("mainstate shown 1", 0) == 0; }, 600);
  ASSERT_EQ(mainShown.rfind("mainstate shown 1", 0), 0u) << mainShown << Recent();

  // Copper of the futures' SHFE plate, double-clicked: its chart.
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const std::string copper = "SHFE|F|CU|2309";
  std::vector<std::string> rows;
  for (int i = 0; i < 100 && std::find(rows.begin(), rows.end(), copper) == rows.end(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows.clear();
    std::istringstream in(Ask("qf rows", "qf rows").substr(8));
    for (std::string code; std::getline(in, code, ',');) rows.push_back(code);
  }
  const auto at = std::find(rows.begin(), rows.end(), copper);
  ASSERT_NE(at, rows.end()) << Recent();
  ASSERT_EQ(Ask("qf rowdbl " + std::to_string(at - rows.begin()), "qf rowdbl"), "qf rowdbl 1");
  const std::string chart = AskUntil("qf chart", "qf chart",
                                     [&](const std::string& l) { return l.rfind("qf chart " + copper + " ", 0) == 0; });
  ASSERT_EQ(chart.rfind("qf chart " + copper + " ", 0), 0u) << chart << Recent();
  // The tool bar's day button, "1日".
  inst.Send("open 1\xE6\x97\xA5");
  const std::string day = AskUntil("qf chart", "qf chart", [&](const std::string& l) {
    return l.rfind("qf chart " + copper + " ", 0) == 0 && (l.substr(l.size() - 2) == "D1" || l.substr(l.size() - 2) == "d1");
  });
  ASSERT_NE(day, chart) << day;

  // A click on the chart and its Insert key: a new pane, which takes the
  // first shipped indicator the chart does not show yet, MACD.
  ASSERT_EQ(Ask("qf chartclick 50 30", "qf chartclick"), "qf chartclick 1") << Recent();
  ASSERT_EQ(Ask("qf key 45", "qf key"), "qf key");
  const auto complete = [](const ChartValues& v) {
    if (v.closes.size() < 2) return false;
    for (const char* line : {"MA.MA5", "VOL.VOL", "MACD.DIF", "MACD.DEA", "MACD.MACD"}) {
      const auto found = v.lines.find(line);
      if (found == v.lines.end() || found->second.second != int(v.closes.size())) return false;
    }
    return true;
  };
  ChartValues values;
  const std::string answer = AskUntil("qf chartvalues", "qf chartvalues", [&](const std::string& l) {
    values = ReadChartValues(l);
    return complete(values);
  });
  ASSERT_TRUE(complete(values)) << answer << "\n" << Recent();
  const char* folder = std::getenv("KORVANE_SCREENSHOTS");  // the README's pictures, when asked for
  const std::filesystem::path place =
      folder != nullptr && *folder != '\0' ? std::filesystem::path(folder) : std::filesystem::current_path();
  const std::string png = (place / "indicator-values-chain.png").string();
  EXPECT_EQ(Ask("qf png " + png, "qf png"), "qf png 1");

  // At the newest bar: each line against its formula over the chart's bars.
  const std::vector<double> dif = [&] {
    const std::vector<double> fast = Ema(values.closes, 12), slow = Ema(values.closes, 26);
    std::vector<double> out;
    for (std::size_t i = 0; i < fast.size(); ++i) out.push_back(fast[i] - slow[i]);
    return out;
  }();
  const double dea = Ema(dif, 9).back();
  const struct {
    const char* line;
    double want;
  } expected[] = {
      {"MA.MA5", LastMean(values.closes, 5)},     {"MA.MA10", LastMean(values.closes, 10)},
      {"MA.MA20", LastMean(values.closes, 20)},   {"VOL.VOL", values.vols.back()},
      {"VOL.MAVOL5", LastMean(values.vols, 5)},   {"VOL.MAVOL10", LastMean(values.vols, 10)},
      {"MACD.DIF", dif.back()},                   {"MACD.DEA", dea},
      {"MACD.MACD", 2.0 * (dif.back() - dea)},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.line);
    const auto found = values.lines.find(e.line);
    ASSERT_NE(found, values.lines.end()) << answer;
    if (std::isnan(e.want)) {
      EXPECT_TRUE(std::isnan(found->second.first)) << "too few bars: nothing drawn " << answer;
      continue;
    }
    EXPECT_NEAR(found->second.first, e.want, 1e-9 * std::max(1.0, std::fabs(e.want))) << answer;
  }
}

}  // namespace
