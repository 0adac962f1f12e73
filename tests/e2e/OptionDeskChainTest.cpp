// The option calculator in the whole chain: the trader opens the option
// quotes from the Window menu (page 7), picks a call of simfront's first
// series with a click, and the grid's right-click menu starts OptionDesk
// on that option. The calculator opens on the European model with the
// option's underlying price, strike, days and market prices, and shows
// prices and Greeks; its "Calc" button finds the implied volatilities.
// Every figure is checked against Black's formula for an option on a
// future, computed here from the inputs the calculator shows. OptionDesk
// runs in its test build, which reads out its boxes and takes the clicks.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

namespace fs = std::filesystem;

// The value of `key=` in a line of words, "?" when absent.
std::string DeskValue(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}

std::vector<std::string> DeskList(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

// Whether the process runs (an ended one its parent has not waited for yet
// counts as ended).
bool Running(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Black's model of an option on a future (carry 0), as a trader's desk
// computes it: N from the error function, n at full precision.
struct Black {
  double s, x, r, sigma, t;
  double D() const { return std::exp(-r * t); }
  double D1() const { return (std::log(s / x) + sigma * sigma / 2 * t) / (sigma * std::sqrt(t)); }
  double D2() const { return D1() - sigma * std::sqrt(t); }
  static double N(double v) { return 0.5 * std::erfc(-v / std::sqrt(2.0)); }
  static double n(double v) { return std::exp(-v * v / 2) / std::sqrt(2 * M_PI); }
  double Price(bool call) const {
    return call ? D() * (s * N(D1()) - x * N(D2())) : D() * (x * N(-D2()) - s * N(-D1()));
  }
  double Delta(bool call) const { return call ? N(D1()) * D() : -N(-D1()) * D(); }
  double Gamma() const { return n(D1()) * D() / s / std::sqrt(t) / sigma; }
  double Vega() const { return n(D1()) * s * D() * std::sqrt(t) / 100; }
  // Per year.
  double Theta(bool call) const {
    const double decay = -n(D1()) * s * sigma * D() / (2 * std::sqrt(t));
    return call ? decay + N(D1()) * s * r * D() - N(D2()) * x * r * D()
                : decay - N(-D1()) * s * r * D() + N(-D2()) * x * r * D();
  }
  double Rho(bool call) const { return -t * Price(call) / 100; }
  // The volatility at which the price is `target`, by bisection to the
  // last bit; -2 when no volatility up to 1e10 reaches it.
  double Implied(bool call, double target) const {
    Black b = *this;
    double lo = 1e-9, hi = 1;
    for (b.sigma = hi; b.Price(call) < target; b.sigma = hi) {
      hi *= 2;
      if (hi > 1e10) return -2;
    }
    for (int i = 0; i < 200; ++i) {
      b.sigma = (lo + hi) / 2;
      (b.Price(call) < target ? lo : hi) = b.sigma;
    }
    return (lo + hi) / 2;
  }
};

class OptionDeskChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UseQuoteReadoutBuilds();
      // simfront lists its shipped products on a trading day that follows
      // the clock, as in a trader's installation: the option series expire
      // after today, and the calculator counts their days from today.
      inst.SetSimfrontOptions(
          {"--instruments", (inst.root() / "config/simfront/instruments.csv").string(), "--trading-day", ""});
      inst.UseProgramBuild("OptionDesk", OPTIONDESK_CHAIN);
    });
  }
  void TearDown() override {
    // The calculator closed by its close box; ended by its id if it stays.
    if (pid_ <= 0) return;
    Desk("close");
    for (int i = 0; i < 100 && Running(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Running(pid_)) {
      ADD_FAILURE() << "OptionDesk stayed open after a click on its close box";
      ::kill(pid_, SIGTERM);
    }
  }
  // A command to the calculator's read-out, which takes its file.
  void Desk(const std::string& command) {
    const fs::path file = inst.root() / "optiondesk.cmd";
    for (int i = 0; i < 100 && fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(inst.root() / "optiondesk.cmd.part", std::ios::trunc) << command << "\n";
    fs::rename(inst.root() / "optiondesk.cmd.part", file);
  }
  // What the calculator's boxes show, once `done` holds for it (30 s at most).
  template <class Done>
  std::string BoxesUntil(Done done) {
    std::string line;
    for (int i = 0; i < 150; ++i) {
      const std::string tag = std::to_string(++asked_);
      Desk("boxes " + tag);
      for (int j = 0; j < 100; ++j) {
        std::ifstream in(inst.root() / "optiondesk.boxes");
        std::getline(in, line);
        if (line.rfind(tag + " ", 0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (line.rfind(tag + " ", 0) == 0 && done(line)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return line;
  }
  // The calculator's window as presented, beside the test's output (in the
  // folder KORVANE_SCREENSHOTS names, when it is set).
  void Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path place = folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::current_path();
    const std::string path = (place / name).string();
    const std::string tag = std::to_string(++asked_);
    Desk("png " + tag + " " + path);
    std::string line;
    for (int i = 0; i < 300 && line.rfind(tag + " ", 0) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(inst.root() / "optiondesk.png");
      std::getline(in, line);
    }
    EXPECT_EQ(line, tag + " 1") << path;
  }
  // The option frame's chain ("qf of OptionQuote 0 chain"), once `done`.
  template <class Done>
  std::string ChainUntil(Done done) {
    const std::string line = AskUntil("qf of OptionQuote 0 chain", "qf of", [&](const std::string& l) {
      return l.size() > 6 && done(l.substr(6));
    }, 300);
    return line.size() > 6 ? line.substr(6) : line;
  }
  int pid_ = 0;
  int asked_ = 0;
};

// A box's value as the calculator shows it.
double BoxNumber(const std::string& boxes, int id) { return std::atof(DeskValue(boxes, std::to_string(id)).c_str()); }

TEST_F(OptionDeskChain, ACallOfTheQuotesOpensTheCalculatorWithItsFiguresAndBlacksValues) {
  // The option quotes from the Window menu: they open on page 7.
  const std::string mainShown = AskUntil("mainstate", "mainstate",
                                     [](const std::string& l) { return l.rfind("mainstate shown 1", 0) == 0; }, 600);
  ASSERT_EQ(mainShown.rfind("mainstate shown 1", 0), 0u) << mainShown << Recent();
  ASSERT_TRUE(OpenOptionQuotes()) << Recent();
  const auto listed = [](const std::string& a) {
    const std::string calls = DeskValue(a, "calls");
    return calls != "?" && !calls.empty() && calls.front() != '-';
  };
  // Priced, and scrolled where the grid centres a series once its
  // underlying's price has come (the first strike at or above the price in
  // the middle row, unless the list ends first): the click below aims at
  // the first row the grid shows.
  const auto priced = [](const std::string& a) {
    const std::string last = DeskValue(a, "last");
    if (last == "?" || last == "-" || last.empty()) return false;
    const std::vector<std::string> shown = DeskList(DeskValue(a, "strikes"));
    const int visible = static_cast<int>(shown.size());
    const int top = std::atoi(DeskValue(a, "top").c_str());
    const int rows = std::atoi(DeskValue(a, "rows").c_str());
    if (visible == 0) return false;
    if (visible >= rows) return true;
    const double price = std::atof(last.c_str());
    int above = 0;
    while (above < visible && std::atof(shown[above].c_str()) < price) ++above;
    const int middle = (visible + 1) / 2;
    return above == middle || (top == 0 && above < middle) || (top + visible >= rows && above > middle);
  };
  std::string chain = ChainUntil(listed);
  ASSERT_TRUE(listed(chain)) << chain << "\n" << Recent();
  for (int step = 0; step < 5 && !priced(chain); ++step) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    chain = ChainUntil([&](const std::string& a) { return listed(a) && priced(a); });
  }
  ASSERT_TRUE(priced(chain)) << chain << "\n" << Recent();

  // A click on the first strike's call selects it; the right-click menu's
  // "期权计算器" starts the calculator.
  const std::vector<std::string> fields = DeskList(DeskValue(chain, "fields"));
  const std::vector<std::string> calls = DeskList(DeskValue(chain, "calls"));
  const std::vector<std::string> strikes = DeskList(DeskValue(chain, "strikes"));
  ASSERT_FALSE(fields.empty() || calls.empty() || strikes.empty()) << chain;
  const std::string call = calls.front();
  ASSERT_EQ(Ask("qf optionclick 0 0 " + fields.front(), "qf optionclick"), "qf optionclick 1") << Recent();
  chain = ChainUntil([&](const std::string& a) { return DeskValue(a, "selected") == call; });
  ASSERT_EQ(DeskValue(chain, "selected"), call) << chain << "\n" << Recent();
  ASSERT_EQ(Ask("qf optionclick 0 0 " + fields.front() + " 2", "qf optionclick"), "qf optionclick 1");
  ASSERT_EQ(Ask("pickitem " + e2e::Utf8(u8"期权计算器"), "pickitem"), "pickitem sent") << Recent();

  // The calculator says what it was given: the grid's fourteen entries.
  std::string started;
  for (int i = 0; i < 600 && started.empty(); ++i) {
    std::ifstream in(inst.root() / "log/OptionDesk.log");
    std::getline(in, started);
    if (started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(started.find("OptionDesk started with 14 entries"), std::string::npos) << started << inst.Logs();
  EXPECT_NE(started.find("all entries taken"), std::string::npos) << started;

  const std::string boxes = BoxesUntil([](const std::string& l) { return DeskValue(l, "1013") != "_" && DeskValue(l, "1013") != ""; });
  pid_ = std::atoi(DeskValue(boxes, "pid").c_str());
  Picture("optiondesk-chain-opened.png");
  ASSERT_NE(DeskValue(boxes, "1013"), "?") << boxes;
  // The option's own figures: the underlying's last price and the strike as
  // the quotes show them, the European model, the days ticked as given.
  EXPECT_EQ(BoxNumber(boxes, 1000), std::atof(DeskValue(chain, "last").c_str())) << boxes << "\n" << chain;
  EXPECT_EQ(BoxNumber(boxes, 1002), std::atof(strikes.front().c_str())) << boxes << "\n" << chain;
  EXPECT_EQ(DeskValue(boxes, "1001"), e2e::Utf8(u8"欧式Black-Scholes")) << boxes;
  EXPECT_EQ(DeskValue(boxes, "validdays"), "1") << boxes;
  EXPECT_EQ(DeskValue(boxes, "1003"), "3");
  EXPECT_EQ(DeskValue(boxes, "1004"), "20");
  const int days = std::atoi(DeskValue(boxes, "1009").c_str());
  EXPECT_GT(days, 0) << boxes;

  // Prices and Greeks: Black's values at the shown inputs, to the shown
  // four decimals (the calculator's normal distribution is a polynomial
  // good to about 1e-7).
  const Black black{BoxNumber(boxes, 1000), BoxNumber(boxes, 1002), BoxNumber(boxes, 1003) / 100,
                    BoxNumber(boxes, 1004) / 100, days / 365.0};
  const double near = 0.00006 + 2e-7 * (black.s + black.x);
  const struct {
    int id;
    double want;
    const char* what;
  } shown[] = {
      {1013, black.Price(true), "call price"},  {1014, black.Price(false), "put price"},
      {1017, black.Delta(true), "call delta"},  {1016, black.Delta(false), "put delta"},
      {1015, black.Gamma(), "call gamma"},      {1020, black.Gamma(), "put gamma"},
      {1019, black.Theta(true), "call theta"},  {1022, black.Theta(false), "put theta"},
      {1021, black.Vega(), "call vega"},        {1018, black.Vega(), "put vega"},
      {1023, black.Rho(true), "call rho"},      {1024, black.Rho(false), "put rho"},
  };
  // The polynomial's error reaches the prices through S and X, theta
  // through r·S and r·X; the other figures only by the last shown digit.
  for (const auto& box : shown) {
    const double within = box.id == 1013 || box.id == 1014   ? near
                          : box.id == 1019 || box.id == 1022 ? 0.00006 + black.r * (near - 0.00006)
                                                             : 0.00006;
    EXPECT_NEAR(BoxNumber(boxes, box.id), box.want, within) << box.what << " in " << boxes;
  }

  // "Calc": the implied volatilities of the market prices the grid gave,
  // and each side's values at its own volatility.
  const double callMarket = BoxNumber(boxes, 1026), putMarket = BoxNumber(boxes, 1030);
  Desk("click 1029");
  const std::string implied = BoxesUntil([](const std::string& l) {
    const std::string v = DeskValue(l, "1027");
    return v != "_" && !v.empty() && v != "?";
  });
  Picture("optiondesk-chain-implied.png");
  for (const auto& [id, isCall, market] : {std::tuple{1027, true, callMarket}, std::tuple{1031, false, putMarket}}) {
    const double want = black.Implied(isCall, market);
    const double got = BoxNumber(implied, id);
    if (want < 0) {
      EXPECT_EQ(DeskValue(implied, std::to_string(id)), "-200.0000") << market << " " << implied;
      continue;
    }
    // The calculator's search ends once its price is within 1e-5 of the
    // market's: the volatility then within 1e-5 over vega (per unit).
    Black at = black;
    at.sigma = want;
    const double slack = 100 * 1e-5 / (at.Vega() * 100) + 0.00006;
    EXPECT_NEAR(got, want * 100, slack) << (isCall ? "call" : "put") << " at " << market << " in " << implied;
    at.sigma = got / 100;
    EXPECT_NEAR(BoxNumber(implied, isCall ? 1013 : 1014), market, 0.0002 + at.Vega() * 100 * 0.00006)
        << "priced at its implied volatility: " << implied;
  }
}

}  // namespace
