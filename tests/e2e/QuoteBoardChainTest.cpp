// QuoteBoard in the whole chain: the shipped plate tree of the access
// settings (AccessGateway) -> ServiceHost -> ClientLink -> QuoteBoard, loaded
// once ClientLink's data is ready; the quote settings block set through
// ClientLink reaches QuoteBoard; a drawing-tool glyph on MainShell's tool bar
// is drawn from the icon font QuoteBoard loaded; a quote grid from
// QuoteBoard's factory shows simfront's contracts and passes the user's
// picks on through MainShell's command bus.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Chain.h"
#include "CtpMdLastPrice.h"
#include "DrawnChart.h"
#include "DrawnList.h"
#include "Instruments.h"
#include "PriceWalk.h"

namespace {

// The suites that make charts from QuoteBoard's factory through the probe.
class ChartChain : public e2e::Chain {
 protected:
  // A chart from "qb chart <arguments>": its number, -1 when none was made.
  int MakeChart(const std::string& arguments) {
    std::istringstream in(Ask("qb chart " + arguments, "qb chart"));
    std::string qb, verb;
    int index = -1;
    in >> qb >> verb >> index;
    return in ? index : -1;
  }
  // The state of chart `index` once `ready` holds for it (what it waits for
  // is on its way from simfront); as it is after a minute without.
  std::string ChartStateWhen(int index, const std::function<bool(const std::string&)>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string state;
    for (;;) {
      state = Ask("qb chartstate " + std::to_string(index), "qb chartstate");
      if (ready(state) || std::chrono::steady_clock::now() >= until) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
};

// The charts' indicators come from the installation's IndicatorHub and its
// shipped scripts.
class QuoteBoardChain : public ChartChain {
 public:
  static void SetUpTestSuite() {
    StartSuite(nullptr);
  }
};
using e2e::g_ticks;

// One market step of simfront that the CTP stand-in `ctp` on copper sees
// pushed: copper's last price after it (its walk from the steps before),
// empty when the step was refused or the stand-in got no push.
std::string CopperStepSeenBy(e2e::Installation& inst, CtpMdLastPrice& ctp) {
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  const int pushes = ctp.Updates();
  if (inst.Control("tick") != "OK") return {};
  ++g_ticks;
  if (!ctp.WaitUpdateAfter(pushes)) return {};
  return e2e::PriceText(double(walk.Step()) * 10);
}

std::string BoardLog(const e2e::Installation& inst) {
  std::ifstream in(inst.root() / "log/QuoteBoard.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a text in QuoteBoard's log (the log is written as things happen;
// there is no event to wait on from outside the process).
bool WaitForLog(const e2e::Installation& inst, const std::string& text) {
  for (int i = 0; i < 600; ++i) {
    if (BoardLog(inst).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The plates QuoteBoard builds from the shipped tree, the quote settings
// block it is given and the glyph it lends the main tool bar, on the
// installation's own plug-ins: read from QuoteBoard's log, its published
// factory, the main window's quote grid as drawn and the tool bar's ink.
class QuoteBoardPlatesChain : public e2e::Chain {};

TEST_F(QuoteBoardPlatesChain, EachPlateClassHoldsTheShippedTreesPlates) {
  // By the class rules: self plates; the domestic futures exchanges and
  // the main-contract plates of group CHN, the hot-spot plate last; options;
  // securities; the built-in news and history plates.
  const std::map<int, std::string> expected = {
      {1, "SELF"},
      {2, "MAININDEX,MAIN,SHFE,INE,DCE,ZCE,CFFEX,GFEX,HOTSPOT"},
      {3, "OPTION"},
      {7, "SSE,SZSE"},
      {8, "NEWS"},
      {10, "HISDATA"},
  };
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const std::string log = BoardLog(inst);
  for (const auto& [cls, keys] : expected)
    EXPECT_NE(log.find("plate class " + std::to_string(cls) + ": " + keys + "\n"), std::string::npos)
        << "class " << cls << "\n" << log;
  EXPECT_EQ(Ask("qb plates", "qb plates"), "qb plates 6 1,2,3,7,8,10");
  // Loaded once, whatever the later ready states.
  std::size_t loads = 0;
  for (std::size_t at = log.find("plate class 1:"); at != std::string::npos; at = log.find("plate class 1:", at + 1))
    ++loads;
  EXPECT_EQ(loads, 1u);
}

TEST_F(QuoteBoardPlatesChain, MainIndexHoldsTheContractsOfTheMainPlatesVirtualItems) {
  // The access settings' MAIN plate lists these main index contracts (kind
  // 'V'); ClientLink knows each, and MAININDEX holds them in this order.
  const std::vector<std::string> expected = {
      "SHFE|Z|CU|MAIN", "SHFE|Z|AU|MAIN", "SHFE|Z|RB|MAIN", "INE|Z|SC|MAIN",   "DCE|Z|M|MAIN",   "DCE|Z|A|MAIN",
      "DCE|Z|I|MAIN",   "ZCE|Z|SR|MAIN",  "ZCE|Z|CF|MAIN",  "CFFEX|Z|IF|MAIN", "CFFEX|Z|T|MAIN", "GFEX|Z|SI|MAIN"};
  ASSERT_TRUE(WaitForLog(inst, "plate MAININDEX: ")) << BoardLog(inst);
  const std::string log = BoardLog(inst);
  const std::size_t at = log.find("plate MAININDEX: ");
  std::string line = log.substr(at, log.find('\n', at) - at);
  const std::size_t list = line.find("contracts: ");
  ASSERT_NE(list, std::string::npos) << line;
  std::vector<std::string> codes;
  std::string rest = line.substr(list + 11);
  for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
    codes.push_back(rest.substr(0, comma));
  if (!rest.empty()) codes.push_back(rest);
  EXPECT_EQ(codes, expected) << line;

  // The plate's tab clicked at the foot of page 1's grid: the grid draws
  // the rows in that order, each code as "<commodity>_MAIN".
  ShowPageByItsTab(1);
  ASSERT_EQ(ChoosePlate("MAININDEX"), "qf platetab 1 MAININDEX") << Recent();
  std::vector<std::string> shown;
  for (const std::string& code : expected) {
    const std::size_t commodity = code.find("|Z|") + 3;
    shown.push_back(code.substr(commodity, code.rfind('|') - commodity) + "_MAIN");
  }
  const std::string head = e2e::Utf8(u8"代码");
  std::vector<std::string> drawn;
  std::string described;
  for (int i = 0; i < 200 && drawn != shown; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
    drawn.clear();
    for (const e2e::DrawnList::Row& row : rows.rows) drawn.push_back(rows.Cell(row, head));
    described = rows.Describe();
  }
  EXPECT_EQ(drawn, shown) << described;
}

TEST_F(QuoteBoardPlatesChain, BlockFiveSetThroughClientLinkReachesQuoteBoard) {
  EXPECT_EQ(Ask("qb block5 2", "qb block5"), "qb block5 0");
  EXPECT_TRUE(WaitForLog(inst, "quote settings block: enter 2")) << BoardLog(inst) << inst.Logs();
}

TEST_F(QuoteBoardPlatesChain, ToolBarGlyphShowsTheIconFontsInk) {
  ASSERT_EQ(Ask("qb glyph", "qb glyph"), "qb glyph 1");
  // The bar is rebuilt and the main window shown on the UI loop's own time:
  // ask until the button shows.
  const std::string line =
      AskUntil("qb glyphink", "qb glyphink", [](const std::string& l) { return l != "qb glyphink none"; });
  std::istringstream in(line.substr(std::string("qb glyphink ").size()));
  std::string family, ref;
  int width = 0, height = 0, count = 0, refWidth = 0, refHeight = 0, refCount = 0;
  in >> family >> width >> height >> count >> ref >> refWidth >> refHeight >> refCount;
  ASSERT_EQ(ref, "ref") << line << "\n" << Recent();
  // The desktop finds the code point in QuoteBoard's font, not in a fallback.
  EXPECT_EQ(family, "iconfont") << line;
  // What shows is that glyph's shape: the box and amount of its ink match the
  // glyph drawn alone (a missing-glyph box or another font's glyph would not).
  ASSERT_GT(refCount, 10) << line;
  EXPECT_NEAR(width, refWidth, 2) << line;
  EXPECT_NEAR(height, refHeight, 2) << line;
  EXPECT_NEAR(count, refCount, refCount / 4) << line;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

// "qb grid <n> <codes>" / "qb gridrows <n> <codes>": the codes.
std::vector<std::string> GridCodes(const std::string& line) {
  std::istringstream in(line);
  std::string qb, verb, codes;
  int n = 0;
  in >> qb >> verb >> n >> codes;
  return Split(codes);
}

// The value of `key=` in a linkage text, up to its ';'.
std::string LinkValue(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(";" + key + "=");
  if (at == std::string::npos) return "?";
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find(';', from) - from);
}

// The grid sits alone on a form of the probe: field 4's column is the
// fourth after the 15-pixel mark column (catalogue widths 44, 170, 110, then
// 80 for field 4), 112's the fifth; the first row starts below the 28-pixel
// header. Each x is the middle of its column.
constexpr int kLastX = 15 + 44 + 170 + 110 + 40, kChangeX = 15 + 44 + 170 + 110 + 80 + 38, kHeaderY = 14,
              kFirstRowY = 31;

// simfront's own listing of the installation's fixed instruments, by the
// quote key the client knows a contract by.
std::map<std::string, simfront::InstrumentSpec> ListedByKey(const e2e::Installation& inst) {
  simfront::InstrumentCatalog catalog;
  std::string error;
  std::map<std::string, simfront::InstrumentSpec> out;
  if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog, &error))
    return out;
  simfront::AssignQuoteCodes(&catalog);
  for (const simfront::InstrumentSpec& s : catalog.instruments) out[s.quoteCode] = s;
  return out;
}

// A futures contract's change against its previous settlement after
// `steps` market steps, as simfront's quote port sorts by it: the walk's
// price against the listed base price.
double ChangeAfter(const simfront::InstrumentSpec& s, std::uint64_t seed, int steps) {
  const double tick = s.record.PriceTick;
  simfront::PriceWalk walk(seed, s.record.InstrumentID, std::llround(s.basePrice / tick));
  std::int64_t mid = walk.price();
  for (int i = 0; i < steps; ++i) mid = walk.Step();
  const double last = double(mid) * tick;
  return steps > 0 && s.basePrice > 0 && last > 0 ? (last - s.basePrice) / s.basePrice * 100 : 0;
}

// "qb gridorder <codes>[ answer <code=value,...>]": the rows and the answer.
void ParseOrder(const std::string& line, std::vector<std::string>* rows,
                std::vector<std::pair<std::string, double>>* answer) {
  std::istringstream in(line);
  std::string qb, verb, codes, word, pairs;
  in >> qb >> verb >> codes >> word >> pairs;
  *rows = Split(codes);
  answer->clear();
  if (word != "answer") return;
  for (const std::string& pair : Split(pairs)) {
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) answer->emplace_back(pair.substr(0, eq), std::atof(pair.c_str() + eq + 1));
  }
}

// A failing grid case leaves a picture of the grid's form beside the test.
class GridPictureOnFailure {
 public:
  GridPictureOnFailure(std::function<std::string(const std::string&)> ask, std::string name,
                       std::string verb = "qb gridpng")
      : ask_(std::move(ask)), name_(std::move(name)), verb_(std::move(verb)) {}
  ~GridPictureOnFailure() {
    if (!::testing::Test::HasFailure()) return;
    const std::string path = (std::filesystem::current_path() / (name_ + "-failed.png")).string();
    std::cerr << ask_(verb_ + " " + path) << " " << path << "\n";
  }

 private:
  std::function<std::string(const std::string&)> ask_;
  std::string name_;
  std::string verb_;
};

TEST_F(QuoteBoardChain, AGridFromTheFactoryShowsSimfrontsContractsAndLinksThePicks) {
  // The domestic futures class, plate SHFE: simfront's SHFE futures. The
  // plate tree is loaded once ClientLink's data is ready: open the plate
  // after that, or there is no plate SHFE to open yet.
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const GridPictureOnFailure picture([this](const std::string& c) { return Ask(c, "qb gridpng"); }, "quoteboard-chain-grid");
  std::vector<std::string> rows = GridCodes(Ask("qb grid 2 SHFE", "qb grid "));
  for (int i = 0; i < 50 && rows.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = GridCodes(Ask("qb gridrows", "qb gridrows"));
  }
  EXPECT_EQ(Ask("qb gridplate", "qb gridplate"), "qb gridplate SHFE");
  ASSERT_FALSE(rows.empty()) << Recent() << BoardLog(inst);
  ASSERT_EQ(rows[0], "SHFE|F|CU|2309") << Recent();
  std::set<std::string> expected;
  for (const char* commodity : {"SHFE|F|CU", "SHFE|F|AU", "SHFE|F|RB"}) {
    const std::string line = Ask(std::string("lk contracts ") + commodity, "lk contracts");
    std::istringstream in(line);
    std::string lk, verb, key, codes;
    int n = 0;
    in >> lk >> verb >> key >> n >> codes;
    for (const std::string& code : Split(codes)) expected.insert(code);
  }
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), expected) << Recent();

  // Each row's name column shows the name simfront lists for its contract.
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  ASSERT_FALSE(listed.empty());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto found = listed.find(rows[row]);
    ASSERT_NE(found, listed.end()) << rows[row];
    EXPECT_EQ(Ask("qb gridcell " + std::to_string(row) + " 122", "qb gridcell"), "qb gridcell " + found->second.names[0])
        << rows[row];
  }

  // The CTP market-data stand-in on simfront's front sees the same book.
  char flowFolder[] = "/tmp/e2e-ctpflow-XXXXXX";
  ASSERT_NE(::mkdtemp(flowFolder), nullptr);
  CtpMdLastPrice ctp;
  const std::string problem =
      ctp.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", inst.FrontPort(), std::string(flowFolder) + "/", "cu2309");
  struct RemoveFolder {
    const char* path;
    ~RemoveFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeFlow{flowFolder};
  ASSERT_EQ(problem, "") << "the stand-in";

  // After a tick, a click on cu2309's last price carries simfront's price
  // and the stand-in's first book level.
  const std::string last = CopperStepSeenBy(inst, ctp);
  ASSERT_FALSE(last.empty()) << "the stand-in's pushes " << ctp.Updates() << ", connection lost " << ctp.Disconnects()
                             << " times\n" << inst.Logs();
  EXPECT_EQ(e2e::PriceText(ctp.Last()), last);
  std::string linkage;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::size_t since = inst.Seen().size();
    ASSERT_EQ(Ask("qb gridclick " + std::to_string(kLastX) + " " + std::to_string(kFirstRowY) + " 1", "qb gridclick"),
              "qb gridclick");
    ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames LButtonDown [", since, true)) << Recent();
    for (std::size_t i = since; i < inst.Seen().size(); ++i)
      if (inst.Seen()[i].rfind("rx0 QuoteFrames LButtonDown [", 0) == 0) linkage = inst.Seen()[i];
    if (LinkValue(linkage, "LastP") == last) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the page's push is on its way
  }
  EXPECT_EQ(linkage.rfind("rx0 QuoteFrames LButtonDown [contractid=SHFE|F|CU|2309;field=4;src=grid;LastP=", 0), 0u)
      << linkage;
  EXPECT_EQ(LinkValue(linkage, "LastP"), last) << linkage;
  EXPECT_EQ(LinkValue(linkage, "BidP"), e2e::PriceText(ctp.Bid())) << linkage;
  EXPECT_EQ(LinkValue(linkage, "BidV"), std::to_string(ctp.BidVolume())) << linkage;
  EXPECT_EQ(LinkValue(linkage, "AskP"), e2e::PriceText(ctp.Ask())) << linkage;
  EXPECT_EQ(LinkValue(linkage, "AskV"), std::to_string(ctp.AskVolume())) << linkage;
  ctp.Stop();

  // Down: the next contract goes to the bus.
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("qb gridkey 40 0", "qb gridkey"), "qb gridkey");
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames VK_DOWN [contractid=" + rows[1] + ";field=126;src=grid]", since))
      << Recent();
  EXPECT_EQ(Ask("qb gridselected", "qb gridselected"), "qb gridselected " + rows[1]);

  // Alt+1: the selected contract into the user plate's row file.
  since = inst.Seen().size();
  ASSERT_EQ(Ask("qb gridkey 49 1", "qb gridkey"), "qb gridkey");
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []", since)) << Recent();
  std::ifstream selfRows(inst.root() / "config/QuoteFrames/QuoteFrames.PlateRow.SELF.pri", std::ios::binary);
  const std::string selfText((std::istreambuf_iterator<char>(selfRows)), {});
  EXPECT_NE(selfText.find("\"" + rows[1] + "\"\r\n"), std::string::npos) << selfText;

  // A click on the change column's title: simfront's quote port sorts the
  // plate by change against the previous settlement, largest first, ties
  // in the plate's order; the rows follow that answer when it arrives.
  since = inst.Seen().size();
  ASSERT_EQ(Ask("qb gridclick " + std::to_string(kChangeX) + " " + std::to_string(kHeaderY) + " 1", "qb gridclick"),
            "qb gridclick");
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames ContractsSort [field=112]", since)) << Recent();
  std::vector<std::pair<double, std::string>> changes;
  for (const std::string& code : rows) {
    const auto found = listed.find(code);
    ASSERT_NE(found, listed.end()) << code;
    changes.emplace_back(ChangeAfter(found->second, e2e::ShippedSeed(inst), g_ticks), code);
  }
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> sortedExpected;
  for (const auto& c : changes) sortedExpected.push_back(c.second);
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, double>> answer;
  for (int i = 0; i < 100; ++i) {
    ParseOrder(Ask("qb gridorder", "qb gridorder"), &shown, &answer);
    if (!answer.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the answer is on its way
  }
  ASSERT_EQ(answer.size(), changes.size()) << Recent();
  for (std::size_t i = 0; i < answer.size(); ++i) {
    EXPECT_EQ(answer[i].first, changes[i].second) << i;
    EXPECT_NEAR(answer[i].second, changes[i].first, 1e-7) << answer[i].first;
  }
  EXPECT_EQ(shown, sortedExpected);
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), expected) << Recent();

  // A right click opens the menu: one more window shown.
  const std::string before = Ask("qb gridwindows", "qb gridwindows");
  ASSERT_EQ(Ask("qb gridclick " + std::to_string(kLastX) + " " + std::to_string(kFirstRowY) + " 2", "qb gridclick"),
            "qb gridclick");
  std::string after;
  for (int i = 0; i < 100 && (after = Ask("qb gridwindows", "qb gridwindows")) == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(std::stoi(after.substr(15)), std::stoi(before.substr(15)) + 1) << before << " / " << after;
  ASSERT_EQ(Ask("qb gridkey 27 0", "qb gridkey"), "qb gridkey");  // Esc closes it
}

// "qb chartstate ... bars=<n> ...": the value of `key`.
std::string PanelValue(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "?";
}


// "qb chartstate ... newest=<date>/<close> ...": the newest bar's close.
double ChartClose(const std::string& line) {
  const std::string newest = PanelValue(line, "newest");
  const std::size_t slash = newest.find('/');
  return slash == std::string::npos ? -1 : std::atof(newest.c_str() + slash + 1);
}

// Two daily charts of simfront's copper: each asks its own page, gets the
// history bars, says its contract once on the command bus, and its newest
// bar closes at simfront's last price after a market step; freeing one
// leaves the other following the market.
TEST_F(QuoteBoardChain, ChartsFromTheFactoryGetTheirBarsAndFollowSimfrontsTicks) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const std::size_t since = inst.Seen().size();
  const std::string first = Ask("qb chart SHFE|F|CU|2309 D 1 K 5", "qb chart");
  ASSERT_EQ(first.rfind("qb chart 0 ", 0), 0u) << Recent();
  const std::string announced = "rx0 QuoteFrames SetContract [contractid=SHFE|F|CU|2309;field=126;src=kline]";
  EXPECT_TRUE(inst.WaitFor(announced, since)) << Recent();
  const std::string state =
      ChartStateWhen(0, [](const std::string& s) { return std::atoi(PanelValue(s, "bars").c_str()) > 0; });
  ASSERT_GT(std::atoi(PanelValue(state, "bars").c_str()), 1) << state;
  EXPECT_EQ(PanelValue(state, "kind"), "K") << state;
  EXPECT_EQ(PanelValue(state, "period"), "D1") << state;
  const std::string second = Ask("qb chart SHFE|F|CU|2309 D 1 K 5", "qb chart");
  ASSERT_EQ(second.rfind("qb chart 1 ", 0), 0u) << Recent();
  EXPECT_NE(second.substr(11), first.substr(11));  // each chart its own page key

  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  const auto stepAndWait = [&](const std::vector<int>& charts) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++g_ticks;
    const double last = double(walk.Step()) * 10;
    for (int chart : charts) {
      const std::string line = ChartStateWhen(chart, [&](const std::string& s) { return ChartClose(s) == last; });
      EXPECT_EQ(ChartClose(line), last) << chart << ": " << line;
    }
  };
  stepAndWait({0, 1});
  ASSERT_EQ(Ask("qb chartfree 0", "qb chartfree"), "qb chartfree");
  stepAndWait({1});
  EXPECT_EQ(Ask("qb chartstate 0", "qb chartstate"), "qb chartstate none");
  // The contract was said once: the second chart had nothing new to say.
  EXPECT_EQ(Lines(announced, since).size(), 2u) << Recent();
}

// simfront's fixed list with the exchanges' hours, its clock set at
// 2023-06-01 10:00: a daily chart of copper at zoom 5 asks 500 bars and gets
// them, the newest of the day shown, the one before closing at the listed
// reference price.
class QuoteBoardExchangeHoursChain : public ChartChain {
 public:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.SetSimfrontOptions({"--sessions", "exchange", "--start-time", "20230601100000"});
    });
  }
};

// Copper's chart in page 1's quote frame on the installation's own
// plug-ins, opened and read as a trader does: the SHFE plate's tab, a
// double click on the grid's row (the time-sharing chart), the tool bar's
// day button; the legends, the span text and the figures column the cross
// brings.
class FrameChartReads : public e2e::Chain {
 protected:
  std::string BoardText(int number) {
    return Ask("seen text QuoteBoard " + std::to_string(number), "seen text").substr(10);
  }
  e2e::AskProbe Asker() {
    return [this](const std::string& command, const std::string& answer) { return Ask(command, answer); };
  }
  // The day chart's figures column: open, high, low, close, volume.
  std::vector<std::string> DayCaptions() {
    return {BoardText(55), BoardText(56), BoardText(57), BoardText(513), BoardText(50)};
  }
  // The texts a shown window besides the main one draws, the first that
  // draws `text` (its title): none while there is no such window.
  std::vector<e2e::Seen> WindowRuns(const std::string& text) {
    return e2e::SeenItems(Ask("seenwith runs " + text, "seenwith runs"), "seenwith runs ");
  }
  // Those texts once the window shows (20 s at most).
  std::vector<e2e::Seen> WindowRunsUntilShown(const std::string& text) {
    std::vector<e2e::Seen> runs;
    for (int i = 0; i < 200 && runs.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      runs = WindowRuns(text);
    }
    return runs;
  }
  // Copper's row in page 1's grid on the SHFE plate (chosen by its tab):
  // the middle of its name cell as drawn ("<x> <y>"), empty without one.
  std::string CopperRowSpot() { return GridRowSpot("SHFE", "cu2309"); }
  // The row whose name cell draws `name` in page 1's grid on plate `plate`
  // (chosen by its tab): the middle of that cell as drawn, as above.
  std::string GridRowSpot(const std::string& plate, const std::string& name) {
    EXPECT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
    ShowPageByItsTab(1);
    EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []")) << Recent();
    // A chart an earlier case of the suite left in the grid's place: the
    // tool bar's 报价 brings the grid back.
    if (Ask("seen quotegrid", "seen quotegrid") == "seen quotegrid none") {
      inst.Send("open " + e2e::Utf8(u8"报价"));
      AskUntil("seen quotegrid", "seen quotegrid", [](const std::string& l) { return l != "seen quotegrid none"; });
    }
    EXPECT_EQ(ChoosePlate(plate), "qf platetab 1 " + plate) << Recent();
    const std::string head = e2e::Utf8(u8"名称");
    const std::string spot = e2e::SettledCellSpot(
        [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); },
        [&](const e2e::DrawnList& l) { return l.RowWith(head, name); }, head);
    EXPECT_FALSE(spot.empty()) << Recent();
    return spot;
  }
  // Page 1's frame on copper's time-sharing chart (a double click on the
  // grid's row): the chart once its title names copper (20 s at most).
  e2e::DrawnChart CopperTimeSharing() {
    const std::string spot = CopperRowSpot();
    if (spot.empty()) return {};
    EXPECT_EQ(Ask("dblclick " + spot, "dblclick"), "dblclick sent");
    e2e::DrawnChart chart = e2e::ChartTitledUntil(Asker(), "cu2309", "");
    EXPECT_TRUE(e2e::ChartTitleShows(chart, "cu2309", "")) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
    return chart;
  }
  // The chart after a click on the tool bar's button `button` ("1日"), once
  // its title names copper and `period` (20 s at most).
  e2e::DrawnChart ChartByItsButton(const std::string& button, const std::string& period) {
    inst.Send("open " + button);
    return e2e::ChartTitledUntil(Asker(), "cu2309", period);
  }
  // Page 1's frame on copper's daily chart: the chart once its title names
  // copper and the day period (20 s at most).
  e2e::DrawnChart CopperDailyChart() {
    if (CopperTimeSharing().box.w <= 0) return {};
    return ChartByItsButton("1" + e2e::Utf8(u8"日"), BoardText(231));
  }
  // The time axis at a time-sharing chart's foot shows copper's sessions
  // from the time template (09:00-10:15, 10:30-11:30, 13:30-15:00: 225
  // minutes): the first label starts at the axis' left end, the last ends at
  // its right end, the session breaks centre on their minute. The axis'
  // ends (`left`, `right`) when given.
  static void ExpectCoppersSessions(const std::vector<e2e::Seen>& runs, double* left = nullptr,
                                    double* right = nullptr) {
    const std::vector<std::pair<std::string, int>> labels = {
        {"09:00:00", 0}, {"10:15/10:30", 75}, {"11:30/13:30", 135}, {"15:00:00", 225}};
    std::map<std::string, e2e::Seen> drawn;
    std::vector<std::string> texts;
    for (const e2e::Seen& run : runs) {
      texts.push_back(run.text);
      for (const auto& label : labels)
        if (run.text == label.first) drawn[label.first] = run;
    }
    ASSERT_EQ(drawn.size(), labels.size()) << e2e::JoinedTexts(texts);
    const double from = drawn["09:00:00"].x, to = drawn["15:00:00"].x + drawn["15:00:00"].w;
    const double minute = (to - from) / 225;
    for (const auto& [text, at] : labels) {
      if (at != 0 && at != 225) {
        EXPECT_NEAR(drawn[text].x + drawn[text].w / 2.0, from + at * minute, 1.5 * minute) << text;
      }
    }
    if (left != nullptr) *left = from;
    if (right != nullptr) *right = to;
  }
  // The bars the price pane's span text in its lower left counts ("<n>天",
  // QuoteBoard's text 259 after the count); 0 without one.
  int SpanOf(const e2e::DrawnChart& chart) {
    const std::string unit = BoardText(259);
    for (const e2e::Seen& run : chart.runs)
      if (run.text.size() > unit.size() && run.text.compare(run.text.size() - unit.size(), unit.size(), unit) == 0 &&
          std::isdigit(static_cast<unsigned char>(run.text[0])))
        return std::atoi(run.text.c_str());
    return 0;
  }
  // The span once the Down arrow no longer zooms out (the whole history in
  // view), after a click on the price pane gave the chart the keyboard (the
  // cross that click may bring taken away by Esc).
  int ZoomedOutSpan() {
    const e2e::DrawnChart chart = e2e::SeenChart(Asker());
    if (chart.box.w <= 0) return 0;
    inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " +
              std::to_string(chart.box.y + chart.box.h / 3));
    const std::vector<std::string> captions = DayCaptions();
    if (!e2e::FiguresUntil(Asker(), captions, true).stamp.empty()) {
      Ask("press 27", "press");  // Esc
      e2e::FiguresUntil(Asker(), captions, false);
    }
    int span = SpanOf(e2e::SeenChart(Asker()));
    for (int i = 0; i < 40; ++i) {
      Ask("press 40", "press");  // Down: zoomed out
      int now = span;
      // The key comes before the probe's next command: a few reads suffice.
      for (int k = 0; k < 5 && now == span; ++k) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = SpanOf(e2e::SeenChart(Asker()));
      }
      if (now == span) break;
      span = now;
    }
    return span;
  }
};

// The same market on the installation's own plug-ins, the quote grid,
// page 1's chart and AutoOrder's price alert window read as a trader sees
// them.
class QuoteBoardAlertWindowChain : public FrameChartReads {
 public:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.SetSimfrontOptions({"--sessions", "exchange", "--start-time", "20230601100000"});
    });
  }

 protected:
  // The price alert window as the desktop shows it ("seen window exists 1
  // shown <0|1>"), once it is `want` (20 s at most).
  std::string AlertWindowUntil(const std::string& want) {
    return AskUntil("seen window " + kAlertWindow, "seen window", [&](const std::string& l) { return l == want; });
  }
  // A right click on the spot and the drawn "价格预警" of the menu it opens.
  std::string PriceAlertFromTheMenu(const std::string& spot) {
    EXPECT_EQ(Ask("rclick " + spot, "rclick"), "rclick sent");
    return AskUntil("drawnmenu " + e2e::Utf8(u8"价格预警"), "drawnmenu",
                    [](const std::string& l) { return l != "drawnmenu none"; });
  }
  // AutoOrder's text 1500 begins the window's title.
  const std::string kAlertWindow = "AutoOrder 1500";
};

// A chart that holds its bars and the snapshot of simfront's quote: the
// history and the quote come on links of their own, and before the day's
// first trade the quote brings no bar along.
bool BarsAndQuote(const std::string& state) {
  return std::atoi(PanelValue(state, "bars").c_str()) > 0 && PanelValue(state, "quote") == "1";
}

// How many minute bars the time-sharing chart holds before the day's first
// trade and ClientLink's length of copper's day (its 09:00 opening point
// counted too): nothing on the screen counts them (the cross finds no bar
// to stand on before the first trade), so they are read on the chart build.
// The day and its sessions as drawn: QuoteBoardAlertWindowChain.
TEST_F(QuoteBoardExchangeHoursChain, TimeSharingHoldsTheTradingDaysMinutes) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const int index = MakeChart("SHFE|F|CU|2309 M 1 D 5");
  ASSERT_GE(index, 0) << Recent();
  const std::string state = ChartStateWhen(index, BarsAndQuote);
  ASSERT_TRUE(BarsAndQuote(state)) << state;
  EXPECT_EQ(PanelValue(state, "kind"), "D") << state;
  EXPECT_EQ(PanelValue(state, "period"), "M1") << state;
  EXPECT_EQ(PanelValue(state, "day"), "20230601") << state;
  EXPECT_EQ(PanelValue(state, "minutes"), "226") << state;
  EXPECT_EQ(PanelValue(state, "bars"), "225") << state;
  EXPECT_EQ(PanelValue(state, "newest").rfind("20230601/", 0), 0u) << state;
}

// The same chart painted with a host that shows no side panel: its title
// carries the code ClientLink gives for the key and the last price (copper's
// tick is 10: no decimals), and the newest bar's column between its high and
// low holds a candle colour, not the background.
TEST_F(QuoteBoardExchangeHoursChain, TheDailyChartsTitleAndNewestCandle) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  // The suite's client keeps its charts: this one's number is in the answer.
  const std::string made = Ask("qb chart SHFE|F|CU|2309 D 1 K 5", "qb chart");
  ASSERT_EQ(made.rfind("qb chart ", 0), 0u) << Recent();
  ASSERT_NE(made, "qb chart none") << Recent();
  const int n = std::atoi(made.c_str() + 9);
  const std::string daily = ChartStateWhen(n, BarsAndQuote);
  ASSERT_TRUE(BarsAndQuote(daily)) << daily;
  ASSERT_EQ(PanelValue(daily, "newest").rfind("20230601/", 0), 0u) << daily;
  const std::string last = PanelValue(daily, "newest").substr(9);
  ASSERT_EQ(Ask("qb chartside " + std::to_string(n), "qb chartside"), "qb chartside 1");
  const std::string picture = Ask("qb chartpicture " + std::to_string(n), "qb chartpicture");
  const std::string title = PanelValue(picture, "title");
  const std::string code = PanelValue(picture, "code");
  ASSERT_FALSE(code.empty()) << picture;
  EXPECT_EQ(title.rfind(code + "|", 0), 0u) << picture;
  EXPECT_NE(title.find("|" + last + "~"), std::string::npos) << picture;
  EXPECT_EQ(last.find('.'), std::string::npos) << last;
  const std::string pixel = PanelValue(picture, "pixel");
  EXPECT_NE(pixel, PanelValue(picture, "back")) << picture;
  EXPECT_TRUE(pixel == PanelValue(picture, "up") || pixel == PanelValue(picture, "down") ||
              pixel == PanelValue(picture, "flat"))
      << picture;
}

// Keys and a click on a daily chart of copper as the window delivers them:
// Left shows the cross-hair on the newest bar, labelled with its date and
// weekday; F8 goes on to the week and tells the bus; PageDown asks the host
// for the next contract; a click on a chart its host calls inactive makes
// it the active one and says so on the bus.
TEST_F(QuoteBoardExchangeHoursChain, KeysAndAClickOnTheDailyChart) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const int index = MakeChart("SHFE|F|CU|2309 D 1 K 5");
  ASSERT_GE(index, 0) << Recent();
  const std::string n = std::to_string(index);
  const std::string loaded =
      ChartStateWhen(index, [](const std::string& s) { return std::atoi(PanelValue(s, "bars").c_str()) > 0; });
  ASSERT_EQ(PanelValue(loaded, "newest").rfind("20230601/", 0), 0u) << loaded;

  ASSERT_EQ(Ask("qb chartkey " + n + " 37", "qb chartkey"), "qb chartkey 1");  // Left
  const std::string cross = ChartStateWhen(index, [](const std::string& s) {
    return PanelValue(s, "cross") == "1" && PanelValue(s, "crosstime") != "-";
  });
  EXPECT_EQ(PanelValue(cross, "cursor"), PanelValue(cross, "last")) << cross;
  const std::string label = PanelValue(cross, "crosstime");
  EXPECT_EQ(label.rfind("2023/06/01~", 0), 0u) << cross;
  EXPECT_GT(label.size(), std::string("2023/06/01~").size()) << cross;  // the weekday's text follows

  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("qb chartkey " + n + " 119", "qb chartkey"), "qb chartkey 1");  // F8
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames  [type=D;slice=7;mainchart=K;src=kline]", since)) << Recent();
  const std::string week = ChartStateWhen(index, [](const std::string& s) { return PanelValue(s, "period") == "D7"; });
  EXPECT_EQ(PanelValue(week, "period"), "D7") << week;

  since = inst.Seen().size();
  ASSERT_EQ(Ask("qb chartkey " + n + " 34", "qb chartkey"), "qb chartkey 1");  // PageDown
  EXPECT_TRUE(inst.WaitFor("qb chartnext", since)) << Recent();

  since = inst.Seen().size();
  ASSERT_EQ(Ask("qb chartinactive " + n, "qb chartinactive"), "qb chartinactive 1");
  ASSERT_EQ(Ask("qb chartpress " + n + " 300 200", "qb chartpress"), "qb chartpress 1");
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames SetActiveWindow [false]", since)) << Recent();
}

// The history time-sharing window's bars as the chart holds them (its
// minutes, ClientLink's day length, every minute laid out): nothing on the
// screen counts them, so they are read on the chart build. The window as
// drawn: QuoteBoardAlertWindowChain.
TEST_F(QuoteBoardExchangeHoursChain, EnterOnTheDayBeforeHoldsItsMinutesInTheHistoryWindow) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const int index = MakeChart("SHFE|F|CU|2309 D 1 K 5");
  ASSERT_GE(index, 0) << Recent();
  const std::string n = std::to_string(index);
  const std::string loaded =
      ChartStateWhen(index, [](const std::string& s) { return std::atoi(PanelValue(s, "bars").c_str()) > 1; });
  ASSERT_EQ(PanelValue(loaded, "prev"), "20230531/68000") << loaded;
  ASSERT_EQ(Ask("qb chartkey " + n + " 37", "qb chartkey"), "qb chartkey 1");  // Left: the newest bar
  ASSERT_EQ(Ask("qb chartkey " + n + " 37", "qb chartkey"), "qb chartkey 1");  // Left: the day before
  const std::string cross = ChartStateWhen(index, [](const std::string& s) {
    return PanelValue(s, "cross") == "1" && PanelValue(s, "crosstime").rfind("2023/05/31", 0) == 0;
  });
  ASSERT_EQ(PanelValue(cross, "crosstime").rfind("2023/05/31", 0), 0u) << cross;
  ASSERT_EQ(Ask("qb chartkey " + n + " 13", "qb chartkey"), "qb chartkey 1");  // Enter
  std::string window;
  for (int i = 0; i < 100; ++i) {
    window = Ask("qb charthistory " + n, "qb charthistory");
    if (PanelValue(window, "shown") == "1" && PanelValue(window, "newest").rfind("20230531/", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the day's page is on its way
  }
  EXPECT_EQ(PanelValue(window, "shown"), "1") << window;
  EXPECT_EQ(PanelValue(window, "kind"), "D") << window;
  EXPECT_EQ(PanelValue(window, "period"), "M1") << window;
  EXPECT_EQ(PanelValue(window, "day"), "20230531") << window;
  EXPECT_EQ(PanelValue(window, "minutes"), "226") << window;
  // Every minute of the day up to its close (15:00), which ends at the
  // reference price the day after opens with.
  EXPECT_EQ(PanelValue(window, "bars"), "225") << window;
  EXPECT_EQ(PanelValue(window, "newest"), "20230531/68000") << window;
  EXPECT_EQ(std::atoi(PanelValue(window, "last").c_str()), std::atoi(PanelValue(window, "bars").c_str()) - 1)
      << "every minute held is laid out: " << window;
}

// A price alert of copper at 68000 set by the trader in the price alert
// window of the installation's own AutoOrder (Shift+F2, copper typed into
// its contract edit and taken from its list, 68000 as its first lower
// price, saved) comes back from PriceWatch into AutoOrder's alert list and
// is drawn on the daily chart's main pane at the row of that price: the row
// the alert owns (weight 9) lies where the pane's range puts 68000.
TEST_F(QuoteBoardExchangeHoursChain, APriceAlertOfAutoOrderIsDrawnAtItsPrice) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const int before = Windows();  // what the suite's earlier cases left open
  inst.Send("key 113");  // Shift+F2
  inst.Send("keyup 113");
  // Places in the window (its controls in DIPs of the form): the contract
  // edit at 100, 40; the condition area at 20, 75 with LowerPrice1's edit at
  // 310, 0 in it; the save button at 160, 105 of the options at 20, 250.
  // An edit clicked, emptied (it may hold what the window filled in: the
  // main window's contract, the reference price; at most 25 characters) by
  // Delete and Backspace, and the text typed.
  auto typeInto = [&](int x, int y, const std::string& text) {
    ASSERT_EQ(Ask("winclick " + std::to_string(x) + " " + std::to_string(y), "winclick"), "winclick sent")
        << "the alert window has the keyboard" << Recent();
    for (const char* key : {"46", "8"})
      for (int i = 0; i < 25; ++i) ASSERT_EQ(Ask(std::string("winkey ") + key, "winkey"), "winkey sent");
    EXPECT_EQ(Ask("wintype " + text, "wintype"), "wintype sent");
  };
  typeInto(150, 52, "CU2309");
  EXPECT_EQ(Ask("winkey 13", "winkey"), "winkey sent");  // the list's code taken
  typeInto(370, 87, "68000");
  EXPECT_EQ(Ask("winclick 220 365", "winclick"), "winclick sent");
  EXPECT_EQ(Windows(), before + 1) << "the alert window alone: no refusal stands over it" << Recent();
  inst.Send("key 113");  // hidden again
  inst.Send("keyup 113");
  EXPECT_EQ(Windows(before), before) << Recent();

  const int index = MakeChart("SHFE|F|CU|2309 D 1 K 5");
  ASSERT_GE(index, 0) << Recent();
  const std::string state = ChartStateWhen(index, [](const std::string& s) {
    return std::atoi(PanelValue(s, "bars").c_str()) > 1 && PanelValue(s, "alerts") != "-";
  });
  const std::string alerts = PanelValue(state, "alerts");
  ASSERT_NE(alerts, "-") << state << Recent() << inst.Logs();
  const std::string pane = Ask("qb chartdraw " + std::to_string(index), "qb chartdraw");
  const double top = std::atof(PanelValue(pane, "top").c_str()), bottom = std::atof(PanelValue(pane, "bottom").c_str());
  const double vtop = std::atof(PanelValue(pane, "vtop").c_str()), vbottom = std::atof(PanelValue(pane, "vbottom").c_str());
  ASSERT_GT(vtop, vbottom) << pane;
  ASSERT_TRUE(68000 < vtop && 68000 > vbottom) << "the alert lies in the shown range: " << pane;
  const double expected = top + (vtop - 68000) / (vtop - vbottom) * (bottom - top);
  const int row = std::atoi(alerts.c_str());
  EXPECT_NEAR(row, expected, 1.5) << alerts << " " << pane;
  EXPECT_EQ(alerts.substr(alerts.find(':') + 1), "68000") << alerts;

  // Dragged 30 rows down, the line moves the alert's lower price on the
  // server: PriceWatch's echo reaches AutoOrder's list, whose change the
  // charts are told of, and the line is drawn at the new price.
  const std::string n = std::to_string(index);
  for (const auto& [what, y] : std::vector<std::pair<std::string, int>>{
           {"move", row + 3}, {"down", row + 3}, {"move", row + 15}, {"move", row + 30}, {"up", row + 30}})
    ASSERT_EQ(Ask("qb chartmouse " + n + " " + what + " 300 " + std::to_string(y), "qb chartmouse"),
              "qb chartmouse 1");
  const std::string moved = ChartStateWhen(index, [](const std::string& s) {
    const std::string a = PanelValue(s, "alerts");
    return a != "-" && a.find(',') == std::string::npos && a.substr(a.find(':') + 1) != "68000";
  });
  const std::string line = PanelValue(moved, "alerts");
  ASSERT_NE(line, "-") << moved;
  const double price = std::atof(line.substr(line.find(':') + 1).c_str());
  EXPECT_LT(price, 68000) << moved << Recent();
  EXPECT_GT(price, 60000) << moved;
  EXPECT_GT(std::atoi(line.c_str()), row) << "drawn lower down: " << moved;
}

// The quote grid's price alert command, picked from the menu a right click
// on a row opens, shows AutoOrder's price alert window on that row's
// contract; picked again, it hides the window.
TEST_F(QuoteBoardAlertWindowChain, TheGridsPriceAlertCommandOpensTheWindowOnItsContract) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  ShowPageByItsTab(1);
  ASSERT_EQ(ChoosePlate("SHFE"), "qf platetab 1 SHFE") << Recent();
  const std::string name = e2e::Utf8(u8"名称");
  auto rows = [&] { return e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid")); };
  const std::string spot = e2e::SettledCellSpot(
      rows, [&](const e2e::DrawnList& l) { return l.RowWith(name, "cu2309"); }, name);
  ASSERT_FALSE(spot.empty()) << rows().Describe();
  ASSERT_NE(Ask("seen window " + kAlertWindow, "seen window"), "seen window exists 1 shown 1");

  inst.Send("click " + spot);
  const std::string chosen = AskUntil("qf row", "qf row", [](const std::string& l) {
    return l.rfind("qf row SHFE|F|CU|2309 ", 0) == 0;
  });
  ASSERT_EQ(chosen.rfind("qf row SHFE|F|CU|2309 ", 0), 0u) << chosen << "\n" << Recent();
  ASSERT_EQ(PriceAlertFromTheMenu(spot), "drawnmenu sent") << Recent();
  EXPECT_EQ(AlertWindowUntil("seen window exists 1 shown 1"), "seen window exists 1 shown 1") << Recent();
  // Its contract box shows the row's contract (its exchange, commodity and
  // month, as the window names contracts).
  const std::string copper = "=SHFE CU 2309";
  const std::string edits = AskUntil("seen edits " + kAlertWindow, "seen edits", [&](const std::string& l) {
    return l.find(copper) != std::string::npos;
  });
  EXPECT_NE(edits.find(copper), std::string::npos) << edits;
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0') {
    const std::string path = (std::filesystem::path(folder) / "price-alert-window.png").string();
    EXPECT_EQ(Ask("seen png " + kAlertWindow + " " + path, "seen png"), "seen png 1");
  }

  ASSERT_EQ(PriceAlertFromTheMenu(spot), "drawnmenu sent") << Recent();
  EXPECT_EQ(AlertWindowUntil("seen window exists 1 shown 0"), "seen window exists 1 shown 0") << Recent();
}

// Page 1's time-sharing chart of copper at 2023-06-01 10:00, before the
// day's first trade, shows that trading day (the quote's, not the newest
// minute bar's of the day before) in its title, with copper's sessions from
// the time template on its time axis, and announces its contract once.
TEST_F(QuoteBoardAlertWindowChain, TimeSharingShowsTheTradingDaysMinutes) {
  const std::size_t since = inst.Seen().size();
  e2e::DrawnChart chart = CopperTimeSharing();
  ASSERT_FALSE(HasFailure());
  const std::vector<std::string> title = e2e::ChartTitleTexts(chart);
  EXPECT_NE(std::find(title.begin(), title.end(), BoardText(202)), title.end()) << e2e::JoinedTexts(title);
  EXPECT_NE(std::find(title.begin(), title.end(), "20230601"), title.end()) << e2e::JoinedTexts(title);
  ExpectCoppersSessions(chart.runs);
  const std::string announced = "rx0 QuoteFrames SetContract [contractid=SHFE|F|CU|2309;field=126;src=kline]";
  EXPECT_TRUE(inst.WaitFor(announced, since)) << Recent();
  EXPECT_EQ(Lines(announced, since).size(), 1u) << Recent();
}

// Page 1's tick chart of copper (the tool bar's 分笔) holds the day's trades:
// none before simfront's first market step (no trade stamped on the time
// axis), then the step's trade on the day: the axis stamps it with the
// trading day, and the cross on it shows simfront's price.
TEST_F(QuoteBoardAlertWindowChain, TheTickChartHoldsSimfrontsTradesOfTheDay) {
  ASSERT_GT(CopperTimeSharing().box.w, 0);
  const std::string ticks = BoardText(203);
  e2e::DrawnChart chart = ChartByItsButton(ticks, ticks);
  ASSERT_TRUE(e2e::ChartTitleShows(chart, "cu2309", ticks)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
  const auto stamped = [](const e2e::DrawnChart& c) {
    return std::any_of(c.runs.begin(), c.runs.end(), [](const e2e::Seen& r) { return r.text.rfind("2023/06/01 ", 0) == 0; });
  };
  EXPECT_FALSE(stamped(chart)) << "a trade on the time axis before the first step";
  const std::vector<std::string> captions = {BoardText(79)};

  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++g_ticks;
  const std::string last = e2e::PriceText(double(walk.Step()) * 10);
  // The trade reaches the chart (stamped on its axis), then the cross on it.
  for (int i = 0; i < 200 && !stamped(chart); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chart = e2e::SeenChart(Asker());
  }
  EXPECT_TRUE(stamped(chart)) << "the trade's stamp on the time axis";
  // A click on the price pane gives the chart the keyboard and shows the
  // cross; Left puts it on the newest trade.
  inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " + std::to_string(chart.box.y + chart.box.h / 3));
  e2e::FiguresUntil(Asker(), captions, true);
  Ask("press 37", "press");
  const e2e::FiguresColumn newest = e2e::FiguresUntil(Asker(), captions, true);
  ASSERT_EQ(newest.figures.size(), 1u) << "no trade under the cross: " << e2e::JoinedTexts([&] {
    std::vector<std::string> texts;
    for (const e2e::Seen& r : e2e::SeenChart(Asker()).runs) texts.push_back(r.text);
    return texts;
  }());
  EXPECT_EQ(newest.figures[0], last);
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    Ask("qf png " + std::string(folder) + "/quoteboard-tick-exchange-hours.png", "qf png");
}

// Enter with the cross on 31 May 2023, the day before simfront's trading
// day, on page 1's daily chart of copper opens the history time-sharing
// window: its title names the day (QuoteBoard's text 307), its time axis
// shows copper's sessions, and its last minute (a click at the axis' right
// end puts the cross there) closes at the reference price the day after
// opens with.
TEST_F(QuoteBoardAlertWindowChain, EnterOnTheDayBeforeShowsItsMinutesInTheHistoryWindow) {
  ASSERT_GT(CopperDailyChart().box.w, 0);
  const std::vector<std::string> captions = DayCaptions();
  // A click on the price pane gives the chart the keyboard (Esc takes away
  // the cross it brings), Left puts the cross on the newest bar, Left again
  // on the day before, Enter.
  const e2e::DrawnChart chart = e2e::SeenChart(Asker());
  inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " +
            std::to_string(chart.box.y + chart.box.h / 3));
  if (!e2e::FiguresUntil(Asker(), captions, true).stamp.empty()) {
    Ask("press 27", "press");
    e2e::FiguresUntil(Asker(), captions, false);
  }
  Ask("press 37", "press");
  EXPECT_EQ(e2e::FiguresUntil(Asker(), captions, true).stamp, "20230601");
  Ask("press 37", "press");
  e2e::FiguresColumn dayBefore;
  for (int k = 0; k < 5 && dayBefore.stamp != "20230531"; ++k) {
    if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dayBefore = e2e::ReadFiguresColumn(e2e::SeenChart(Asker()), captions);
  }
  if (dayBefore.stamp == "20230531") Ask("press 13", "press");  // Enter
  ASSERT_EQ(dayBefore.stamp, "20230531");
  std::string title = BoardText(307);
  title.replace(title.find("%d"), 2, "20230531");
  const std::vector<e2e::Seen> runs = WindowRunsUntilShown(title);
  ASSERT_FALSE(runs.empty()) << "no window drawing " << title << "\n" << Ask("seenwin titles", "seenwin");
  EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const e2e::Seen& r) { return r.text == title; }));
  double left = 0, right = 0;
  ExpectCoppersSessions(runs, &left, &right);
  ASSERT_FALSE(HasFailure());
  // The price pane's middle row: the middle of the price labels at its left.
  int top = 1 << 30, bottom = 0;
  for (const e2e::Seen& r : runs)
    if (r.x < left && !r.text.empty() && std::isdigit(static_cast<unsigned char>(r.text[0])) && r.text.size() == 5) {
      top = std::min(top, r.y);
      bottom = std::max(bottom, r.y + r.h);
    }
  ASSERT_LT(top, bottom);
  const std::vector<std::string> price = {BoardText(79)};
  e2e::DrawnChart window;
  ASSERT_EQ(Ask("seenwith click " + std::to_string(int(right) - 2) + " " + std::to_string((top + bottom) / 2) + " " +
                    title,
                "seenwith click"),
            "seenwith click sent");
  e2e::FiguresColumn last;
  for (int i = 0; i < 30 && last.figures.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window.runs = WindowRuns(title);
    last = e2e::ReadFiguresColumn(window, price);
  }
  ASSERT_EQ(last.figures.size(), 1u) << e2e::JoinedTexts([&] {
    std::vector<std::string> texts;
    for (const e2e::Seen& r : window.runs) texts.push_back(r.text);
    return texts;
  }());
  EXPECT_EQ(last.stamp, "15:00:00") << "the day's last minute";
  EXPECT_EQ(last.figures[0], "68000");
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    Ask("winpng " + std::string(folder) + "/quoteboard-history-window.png", "winpng");
}

// Page 1's daily chart of copper zoomed out as far as it goes asks more
// bars than simfront holds and gets them all (the span text counts them with
// the whole history in view; a day's bar of the chart's own for the trading
// day when the history has none), the newest of the day shown, the one
// before closing at the listed reference price (the figures column with the
// cross on each). (At zoom 5 the chart asks 500 bars, more than its window
// shows at that zoom: the widest zoom's ask is the one a trader can count.)
TEST_F(QuoteBoardAlertWindowChain, DailyBarsAsAskedWithTheListedReferenceClose) {
  const e2e::DrawnChart chart = CopperDailyChart();
  ASSERT_TRUE(e2e::ChartTitleShows(chart, "cu2309", BoardText(231))) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
  const std::string history = inst.Control("history-bars cu2309 D 1");
  ASSERT_EQ(history.rfind("OK ", 0), 0u) << history;
  const int held = std::atoi(history.c_str() + 3);
  ASSERT_GT(held, 500) << history;
  const int own = history.find(" 20230601") == std::string::npos ? 1 : 0;
  EXPECT_EQ(ZoomedOutSpan(), held + own) << history;
  const std::vector<std::string> captions = DayCaptions();
  e2e::FiguresColumn before;
  const e2e::FiguresColumn newest =
      e2e::CrossOnNewestBar(Asker(), [this](const std::string& c) { inst.Send(c); }, captions, [&] {
        Ask("press 37", "press");  // Left: the day before
        for (int k = 0; k < 5 && (before.stamp.empty() || before.stamp == "20230601"); ++k) {
          if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          before = e2e::ReadFiguresColumn(e2e::SeenChart(Asker()), captions);
        }
      });
  EXPECT_EQ(newest.stamp, "20230601");
  EXPECT_EQ(before.stamp, "20230531");
  ASSERT_EQ(before.figures.size(), captions.size()) << before.stamp;
  EXPECT_EQ(before.figures[3], "68000") << "the close";
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    Ask("qf png " + std::string(folder) + "/quoteboard-daily-exchange-hours.png", "qf png");
}

// One shape of "qb chartdraw": its kind, the pieces its last paint
// recorded, and per griper its bar (from the data's first), time and value.
struct DrawnShape {
  int type = -1, segments = 0, selected = 0;
  std::vector<int> bars;
  std::vector<std::string> times, values;
};

DrawnShape ShapeIn(const std::string& line, int i) {
  DrawnShape shape;
  const std::string value = PanelValue(line, "s" + std::to_string(i));
  std::istringstream in(value);
  std::string field;
  std::vector<std::string> fields;
  for (int k = 0; k < 3 && std::getline(in, field, ':'); ++k) fields.push_back(field);
  if (fields.size() < 3) return shape;
  shape.type = std::atoi(fields[0].c_str());
  shape.segments = std::atoi(fields[1].c_str());
  shape.selected = std::atoi(fields[2].c_str());
  std::string rest;
  std::getline(in, rest);
  for (const std::string& griper : Split(rest)) {
    std::istringstream g(griper);
    std::string bar, time, v;
    std::getline(g, bar, '/');
    std::getline(g, time, '/');
    std::getline(g, v, '/');
    shape.bars.push_back(std::atoi(bar.c_str()));
    shape.times.push_back(time);
    shape.values.push_back(v);
  }
  return shape;
}

// Drawing on the daily chart of copper with the pointer and keys as the
// window delivers them: tool 3 and two clicks make a segment whose
// gripers sit on the daily bars under the clicks (their dates as times);
// a press on its middle and a drag of three bars moves both gripers three
// bars; Escape while placing ends the pen; Ctrl while placing puts the
// point on one of its bar's open, high, low and close.
TEST_F(QuoteBoardExchangeHoursChain, ASegmentDrawnMovedCancelledAndSnappedOnTheDailyChart) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const int index = MakeChart("SHFE|F|CU|2309 D 1 K 5");
  ASSERT_GE(index, 0) << Recent();
  const std::string n = std::to_string(index);
  ChartStateWhen(index, [](const std::string& s) { return std::atoi(PanelValue(s, "bars").c_str()) > 0; });
  const auto draw = [&] { return Ask("qb chartdraw " + n, "qb chartdraw"); };
  const auto drawWhen = [&](const std::function<bool(const std::string&)>& ready) {
    std::string line;
    for (int i = 0; i < 100; ++i) {
      line = draw();
      if (ready(line)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the injected input is on its way
    }
    return line;
  };
  const auto mouse = [&](const char* what, int x, int y) {
    ASSERT_EQ(Ask("qb chartmouse " + n + " " + what + " " + std::to_string(x) + " " + std::to_string(y), "qb chartmouse"),
              "qb chartmouse 1");
  };
  const auto click = [&](int x, int y) {
    mouse("move", x, y);
    mouse("down", x, y);
    mouse("up", x, y);
  };
  const auto tool = [&](int t) {
    ASSERT_EQ(Ask("qb charttool " + n + " " + std::to_string(t), "qb charttool"), "qb charttool 1");
  };

  const std::string layout = draw();
  const int left = std::atoi(PanelValue(layout, "left").c_str());
  const int top = std::atoi(PanelValue(layout, "top").c_str());
  const int bottom = std::atoi(PanelValue(layout, "bottom").c_str());
  const int barw = std::atoi(PanelValue(layout, "barw").c_str());
  const int first = std::atoi(PanelValue(layout, "first").c_str());
  const std::vector<std::string> bars = Split(PanelValue(layout, "bars"));
  ASSERT_GE(bars.size(), 20u) << layout;
  ASSERT_GT(barw, 2) << layout;
  const auto barField = [&](int bar, int field) {
    std::istringstream in(bars[static_cast<std::size_t>(bar - first)]);
    std::string item;
    for (int k = 0; k <= field; ++k) std::getline(in, item, ':');
    return item;
  };
  const auto dayTime = [&](int bar) { return barField(bar, 0) + "000000000"; };
  const auto barX = [&](int bar) { return left + (bar - first) * barw + barw / 2; };
  const int count = static_cast<int>(bars.size());
  const int a = first + count / 3, b = first + count / 2;
  const int y1 = top + (bottom - top) / 3, y2 = top + 2 * (bottom - top) / 3;

  tool(3);
  click(barX(a), y1);
  ASSERT_EQ(PanelValue(drawWhen([](const std::string& s) { return PanelValue(s, "placing") == "1"; }), "placing"), "1");
  click(barX(b), y2);
  std::string line = drawWhen([](const std::string& s) { return ShapeIn(s, 0).segments > 0; });
  DrawnShape segment = ShapeIn(line, 0);
  ASSERT_EQ(segment.type, 3) << line;
  ASSERT_EQ(segment.bars, (std::vector<int>{a, b})) << line;
  EXPECT_EQ(segment.times, (std::vector<std::string>{dayTime(a), dayTime(b)})) << line;
  EXPECT_EQ(PanelValue(line, "tool"), "-1") << line;
  EXPECT_EQ(PanelValue(line, "pen"), "-1") << line;

  // A press on its middle picks it; the drag moves both gripers 3 bars.
  const int mx = (barX(a) + barX(b)) / 2, my = (y1 + y2) / 2;
  mouse("move", mx, my);
  mouse("down", mx, my);
  mouse("move", mx + 3 * barw, my);
  mouse("up", mx + 3 * barw, my);
  if (PanelValue(line, "hold") == "0") click(mx + 3 * barw, my);  // it follows until the next click
  line = drawWhen([&](const std::string& s) {
    const DrawnShape moved = ShapeIn(s, 0);
    return moved.bars == std::vector<int>{a + 3, b + 3} && moved.selected == 0;
  });
  segment = ShapeIn(line, 0);
  EXPECT_EQ(segment.bars, (std::vector<int>{a + 3, b + 3})) << line;
  EXPECT_EQ(segment.times, (std::vector<std::string>{dayTime(a + 3), dayTime(b + 3)})) << line;

  // Escape while placing ends the pen: nothing is made.
  tool(3);
  click(barX(a), y2);
  drawWhen([](const std::string& s) { return PanelValue(s, "placing") == "1"; });
  ASSERT_EQ(Ask("qb chartkey " + n + " 27", "qb chartkey"), "qb chartkey 1");
  line = drawWhen([](const std::string& s) { return PanelValue(s, "pen") == "-1"; });
  EXPECT_EQ(PanelValue(line, "pen"), "-1") << line;
  EXPECT_EQ(PanelValue(line, "tool"), "-1") << line;
  EXPECT_EQ(PanelValue(line, "shapes"), "1") << line;

  // Ctrl while placing: the point lands on the row of the nearest of its
  // bar's open, high, low and close (its value is that row's).
  const double vtop = std::atof(PanelValue(layout, "vtop").c_str());
  const double vbottom = std::atof(PanelValue(layout, "vbottom").c_str());
  const double perPixel = (vtop - vbottom) / (bottom - top);
  ASSERT_GT(perPixel, 0) << layout;
  const int c = first + count / 4;
  std::vector<double> prices;
  for (int field = 1; field <= 4; ++field) prices.push_back(std::atof(barField(c, field).c_str()));
  const auto pixelsToNearest = [&](double value) {
    double best = 1e9;
    for (double p : prices) best = std::min(best, std::fabs(value - p) / perPixel);
    return best;
  };
  // The press far below the bar, near the pane's bottom.
  const int pressY = bottom - 4;
  ASSERT_GT(pixelsToNearest(vtop - (pressY - top) * perPixel), 4) << layout;
  tool(3);
  mouse("move", barX(c), pressY);
  ASSERT_EQ(Ask("qb chartkeydown " + n + " 17", "qb chartkeydown"), "qb chartkeydown 1");
  mouse("down", barX(c), pressY);
  mouse("up", barX(c), pressY);
  drawWhen([](const std::string& s) { return PanelValue(s, "placing") == "1"; });
  ASSERT_EQ(Ask("qb chartkeyup " + n + " 17", "qb chartkeyup"), "qb chartkeyup 1");
  click(barX(b), y2);
  line = drawWhen([](const std::string& s) { return PanelValue(s, "shapes") == "2"; });
  const DrawnShape snapped = ShapeIn(line, 1);
  ASSERT_EQ(snapped.bars.size(), 2u) << line;
  EXPECT_EQ(snapped.bars[0], c) << line;
  EXPECT_LE(pixelsToNearest(std::atof(snapped.values[0].c_str())), 1.5) << line;
}

// A segment drawn on the 5-minute chart of copper is saved with the
// drawings (as a chart frame saves them) and, after a client restart, a new
// chart of the same contract and period that loads them (as a chart frame
// starts) shows it at the same bar times.
TEST_F(QuoteBoardExchangeHoursChain, ASegmentOnTheFiveMinuteChartSurvivesAClientRestart) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const auto chart = [&] {
    const int index = MakeChart("SHFE|F|CU|2309 M 5 K 5");
    ChartStateWhen(index, [](const std::string& s) { return std::atoi(PanelValue(s, "bars").c_str()) > 0; });
    return std::to_string(index);
  };
  const auto drawWhen = [&](const std::string& n, const std::function<bool(const std::string&)>& ready) {
    std::string line;
    for (int i = 0; i < 100; ++i) {
      line = Ask("qb chartdraw " + n, "qb chartdraw");
      if (ready(line)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the injected input is on its way
    }
    return line;
  };
  std::string n = chart();
  const auto click = [&](int x, int y) {
    for (const char* what : {"move", "down", "up"})
      ASSERT_EQ(Ask("qb chartmouse " + n + " " + what + " " + std::to_string(x) + " " + std::to_string(y),
                    "qb chartmouse"),
                "qb chartmouse 1");
  };
  const std::string layout = Ask("qb chartdraw " + n, "qb chartdraw");
  const int left = std::atoi(PanelValue(layout, "left").c_str()), barw = std::atoi(PanelValue(layout, "barw").c_str());
  const int top = std::atoi(PanelValue(layout, "top").c_str()), bottom = std::atoi(PanelValue(layout, "bottom").c_str());
  const int count = static_cast<int>(Split(PanelValue(layout, "bars")).size());
  ASSERT_GE(count, 20) << layout;
  const auto barX = [&](int offset) { return left + offset * barw + barw / 2; };
  ASSERT_EQ(Ask("qb charttool " + n + " 3", "qb charttool"), "qb charttool 1");
  click(barX(count / 3), top + (bottom - top) / 3);
  drawWhen(n, [](const std::string& s) { return PanelValue(s, "placing") == "1"; });
  click(barX(count / 2), top + 2 * (bottom - top) / 3);
  const DrawnShape drawn = ShapeIn(drawWhen(n, [](const std::string& s) { return ShapeIn(s, 0).segments > 0; }), 0);
  ASSERT_EQ(drawn.type, 3) << Recent();
  ASSERT_EQ(drawn.times.size(), 2u);
  ASSERT_NE(drawn.times[0], drawn.times[1]);
  ASSERT_EQ(Ask("qb chartdrawings " + n + " save", "qb chartdrawings"), "qb chartdrawings 1");
  std::ifstream in(inst.root() / "config/QuoteFrames/QuoteFrames.DrawObject.pri", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(file.find(R"("mapShapeId":"SHFE|F|CU|2309_5_M_K")"), std::string::npos) << file;

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t beforeRestart = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", beforeRestart)) << inst.Logs();
  n = chart();
  ASSERT_EQ(Ask("qb chartdrawings " + n + " load 1", "qb chartdrawings"), "qb chartdrawings 1");
  const std::string after = drawWhen(n, [](const std::string& s) { return ShapeIn(s, 0).segments > 0; });
  const DrawnShape loaded = ShapeIn(after, 0);
  EXPECT_EQ(loaded.type, 3) << after;
  EXPECT_EQ(loaded.times, drawn.times) << after;
  EXPECT_EQ(PanelValue(after, "shapes"), "1") << after;
}

// A contract's last price after `steps` market steps: its walk from the
// listed base price.
double LastAfter(const simfront::InstrumentSpec& s, std::uint64_t seed, int steps) {
  const double tick = s.record.PriceTick;
  simfront::PriceWalk walk(seed, s.record.InstrumentID, std::llround(s.basePrice / tick));
  std::int64_t mid = walk.price();
  for (int i = 0; i < steps; ++i) mid = walk.Step();
  return double(mid) * tick;
}

// "key=a,b,..." of a probe line, as numbers.
std::vector<double> Numbers(const std::string& line, const std::string& key) {
  std::vector<double> out;
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return out;
  const std::size_t from = at + key.size() + 2;
  for (const std::string& item : Split(line.substr(from, line.find(' ', from) - from)))
    if (!item.empty()) out.push_back(std::atof(item.c_str()));
  return out;
}

TEST_F(QuoteBoardChain, TheStrategyPanelPricesSimfrontsOptionSeriesWithClientLinksModel) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  const std::uint64_t seed = e2e::ShippedSeed(inst);
  struct Case {
    const char* series;
    const char* underlying;  // its quote key
    const char* call;
    const char* put;
  };
  // A straddle on a futures-option series and on a 510050 series.
  const Case cases[] = {
      {"SHFE|O|CU|2309", "SHFE|F|CU|2309", "SHFE|O|CU|2309C60000", "SHFE|O|CU|2309P60000"},
      {"SSE|O|510050M|2306", "SSE|T|FUNDS|510050", "SSE|O|510050M|2306C02700", "SSE|O|510050M|2306P02700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    const auto call = listed.find(c.call), put = listed.find(c.put);
    ASSERT_NE(call, listed.end());
    ASSERT_NE(put, listed.end());
    const auto under = listed.find(c.underlying);
    const double underlying = under != listed.end() ? LastAfter(under->second, seed, g_ticks)
                                                    : call->second.record.StrikePrice;
    const double strike = call->second.record.StrikePrice;
    const double callPremium = call->second.basePrice, putPremium = put->second.basePrice;
    char legs[512];
    std::snprintf(legs, sizeof legs, "3:%s:%.10g:1,5:%s:%.10g:1", c.call, callPremium, c.put, putPremium);
    char command[768];
    std::snprintf(command, sizeof command, "qb strategy %s %.10g %s", c.series, underlying, legs);
    // The first command also turns the panel to its profit page.
    std::string line;
    for (int i = 0; i < 50; ++i) {
      line = Ask(command, "qb strategy");
      if (line.find(" legs=2 ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(line.find(" legs=2 "), std::string::npos) << line << Recent();

    // Break-evens at the strike less and plus both premiums; the graph
    // spans them once more on each side.
    const std::vector<double> breakEvens = Numbers(line, "breakevens");
    ASSERT_EQ(breakEvens.size(), 2u) << line;
    const double both = callPremium + putPremium;
    EXPECT_NEAR(breakEvens[0], strike - both, 1e-6) << line;
    EXPECT_NEAR(breakEvens[1], strike + both, 1e-6) << line;
    const std::vector<double> graph = Numbers(line, "graph");
    ASSERT_EQ(graph.size(), 2u) << line;
    EXPECT_NEAR(graph[0], strike - 3 * both, 1e-6) << line;
    EXPECT_NEAR(graph[1], strike + 3 * both, 1e-6) << line;

    // Before expiry, at each strike of the series and at the underlying's
    // price: the sum of ClientLink's call and put prices less the premiums.
    const std::vector<double> prices = Numbers(line, "prices");
    const std::vector<double> profit = Numbers(line, "profit");
    const std::size_t modelAt = line.find(" model=");
    ASSERT_NE(modelAt, std::string::npos) << line;
    const std::vector<std::string> perLeg = [&] {
      std::vector<std::string> out;
      std::istringstream in(line.substr(modelAt + 7));
      for (std::string leg; std::getline(in, leg, ';');) out.push_back(leg);
      return out;
    }();
    ASSERT_EQ(perLeg.size(), 2u) << line;
    const std::vector<std::string> callModel = Split(perLeg[0]), putModel = Split(perLeg[1]);
    ASSERT_GE(prices.size(), 2u) << line;
    ASSERT_EQ(profit.size(), prices.size()) << line;
    ASSERT_EQ(callModel.size(), prices.size()) << line;
    ASSERT_EQ(putModel.size(), prices.size()) << line;
    auto leg = [](double value) { return value > -0.01 && value < 0.01 ? 0.0 : value; };
    for (std::size_t i = 0; i < prices.size(); ++i) {
      const double expected = leg(std::atof(callModel[i].c_str()) - callPremium) + leg(std::atof(putModel[i].c_str()) - putPremium);
      EXPECT_NEAR(profit[i], expected, 1e-6 * std::max(1.0, std::fabs(expected))) << "at " << prices[i] << "\n" << line;
    }
    if (HasFailure()) Ask("qb strategypng " + (std::filesystem::current_path() / "quoteboard-chain-strategy-failed.png").string(),
                          "qb strategypng");
  }
}

// One "<a>:<b>[:<c>]" item of a hot-spot read-out list, split at ':'.
std::vector<std::string> HotItem(const std::string& item) {
  std::vector<std::string> out;
  std::istringstream in(item);
  for (std::string part; std::getline(in, part, ':');) out.push_back(part);
  return out;
}

// The items of `key=` in a "qb hotspotpanels" line.
std::vector<std::vector<std::string>> HotList(const std::string& line, const std::string& key) {
  std::vector<std::vector<std::string>> out;
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return out;
  const std::size_t from = at + key.size() + 2;
  for (const std::string& item : Split(line.substr(from, line.find(' ', from) - from)))
    if (!item.empty()) out.push_back(HotItem(item));
  return out;
}

TEST_F(QuoteBoardChain, TheHotSpotPlateRanksSimfrontsFundFlowsAndNamesEachBarAfterItsCommodity) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const GridPictureOnFailure picture([this](const std::string& c) { return Ask(c, "qb hotspotpng"); },
                                     "quoteboard-chain-hotspot", "qb hotspotpng");
  // simfront's futures commodities, in key order (C01 ...), and its
  // futures exchanges in the markets' fixed order (M1 ...).
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  std::set<std::string> commoditySet;
  for (const auto& [key, spec] : listed)
    if (spec.record.ProductClass == '1' && key.find("|F|") != std::string::npos)
      commoditySet.insert(key.substr(0, key.rfind('|')));
  const std::vector<std::string> commodities(commoditySet.begin(), commoditySet.end());
  ASSERT_GE(commodities.size(), 12u);
  std::vector<std::string> markets;
  for (const char* exchange : {"SHFE", "INE", "DCE", "ZCE", "CFFEX", "GFEX"})
    for (const std::string& c : commodities)
      if (c.rfind(std::string(exchange) + "|", 0) == 0 && std::find(markets.begin(), markets.end(), exchange) == markets.end())
        markets.push_back(exchange);
  ASSERT_EQ(markets.size(), 6u);

  // Two market steps: every contract has traded and moved.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++g_ticks;
  }
  // The plate opened by a click on its tab among the grid's plate tabs.
  const std::string opened = AskUntil("qb hotspot", "qb hotspot", [](const std::string& l) {
    return l.rfind("qb hotspot 1 ", 0) == 0 || l.rfind("qb hotspot 0 ", 0) == 0 || l == "qb hotspot none";
  });
  ASSERT_EQ(opened, "qb hotspot 1 HOTSPOT") << Recent();
  // The ranking arrives, then the page's quotes: ask until every panel
  // row and every ranked row holds its amount.
  std::string panels;
  auto whole = [&] {
    for (const char* key : {"markets", "pairs", "bars", "ranked"})
      for (const auto& item : HotList(panels, key))
        if (item.size() < 2 || item[1] == "-") return false;
    return HotList(panels, "markets").size() == 6 && HotList(panels, "bars").size() == 12 &&
           !HotList(panels, "ranked").empty();
  };
  for (int i = 0; i < 200 && !whole(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the answer and the quotes are on their way
    panels = Ask("qb hotspotpanels", "qb hotspotpanels");
  }
  ASSERT_TRUE(whole()) << panels << "\n" << Recent() << BoardLog(inst);
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, double>> answer;
  ParseOrder(Ask("qb hotspotorder", "qb hotspotorder"), &shown, &answer);

  // The grid keeps simfront's answer of the ranked group: one code per
  // commodity, largest flow first.
  ASSERT_EQ(answer.size(), commodities.size()) << Recent();
  for (std::size_t i = 1; i < answer.size(); ++i) EXPECT_GE(answer[i - 1].second, answer[i].second) << i;
  std::map<std::string, double> value(answer.begin(), answer.end());
  auto code = [](const std::string& key) { return key.substr(key.rfind('|') + 1); };
  std::vector<std::string> rankedOrder;
  for (const auto& [key, amount] : answer) {
    ASSERT_EQ(code(key).size(), 3u) << key;
    rankedOrder.push_back(key);
  }

  // Market boxes: each market code once, in the answer's (descending) order.
  const auto boxes = HotList(panels, "markets");
  std::set<std::string> boxCodes;
  for (std::size_t i = 0; i < 6; ++i) {
    ASSERT_EQ(boxes[i].size(), 2u) << panels;
    const std::string c = code(boxes[i][0]);
    EXPECT_TRUE(c.size() == 6 && c[0] == 'M' && c[1] >= '1' && c[1] <= '6' && c.substr(2) == "0000") << c;
    boxCodes.insert(c);
    if (i > 0) EXPECT_GE(std::atof(boxes[i - 1][1].c_str()), std::atof(boxes[i][1].c_str())) << panels;
  }
  EXPECT_EQ(boxCodes.size(), 6u) << panels;
  std::vector<std::string> marketOrder;
  for (const auto& box : boxes) marketOrder.push_back(box[0]);
  // Each pair names the commodity that leads its market, as fields 38/29
  // give it: one of that exchange's commodities, with its own flow.
  std::map<std::string, double> flowOf;  // commodity key -> amount of its ranked code
  for (const auto& [key, amount] : answer) {
    const std::string c = code(key);
    if (c.size() == 3) flowOf[commodities.at(std::size_t(std::stoi(c.substr(1)) - 1))] = amount;
  }
  const auto pairs = HotList(panels, "pairs");
  for (std::size_t i = 0; i < 6; ++i) {
    ASSERT_EQ(pairs[i].size(), 2u) << panels;
    const std::string exchange = markets.at(std::size_t(code(marketOrder[i])[1] - '1'));
    EXPECT_EQ(pairs[i][0].rfind(exchange + "|F|", 0), 0u) << pairs[i][0] << " for " << marketOrder[i];
    ASSERT_TRUE(flowOf.count(pairs[i][0])) << pairs[i][0];
    EXPECT_NEAR(std::atof(pairs[i][1].c_str()), flowOf[pairs[i][0]], 1e-6) << pairs[i][0];
    for (const auto& [commodity, flow] : flowOf)
      if (commodity.rfind(exchange + "|", 0) == 0) EXPECT_GE(std::fabs(flowOf[pairs[i][0]]), std::fabs(flow)) << commodity;
  }
  // Sector bars: the first six and the last six sectors of the answer,
  // named by the short names simfront gives in field 29.
  std::set<std::string> sectorNames;  // UTF-8, as the probe writes them (narrow literals are GBK here)
  for (const char8_t* name : {u8"有色", u8"贵金属", u8"黑色", u8"能化", u8"油料", u8"软商品", u8"新能源", u8"股指",
                              u8"国债", u8"农产品", u8"工业品", u8"金属", u8"商品", u8"金融"})
    sectorNames.insert(reinterpret_cast<const char*>(name));
  const auto bars = HotList(panels, "bars");
  std::set<std::string> barNames;
  for (std::size_t k = 0; k < 12; ++k) {
    ASSERT_EQ(bars[k].size(), 2u) << panels;
    EXPECT_TRUE(sectorNames.count(bars[k][0])) << bars[k][0];
    barNames.insert(bars[k][0]);
    if (k > 0) EXPECT_GE(std::atof(bars[k - 1][1].c_str()), std::atof(bars[k][1].c_str())) << panels;
  }
  EXPECT_EQ(barNames.size(), 12u) << panels;
  // Ranked rows (those the page has room for): largest flow first (equal
  // flows in either order), each shown by the commodity it stands for (its
  // key: ClientLink has no code text for a commodity).
  const auto ranked = HotList(panels, "ranked");
  ASSERT_LE(ranked.size(), rankedOrder.size()) << panels;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    ASSERT_EQ(ranked[i].size(), 3u) << panels;
    EXPECT_NEAR(std::atof(ranked[i][1].c_str()), value[rankedOrder[i]], 1e-6) << i;
    EXPECT_NEAR(std::atof(ranked[i][1].c_str()), value[ranked[i][0]], 1e-6) << ranked[i][0];
    const std::string commodity = commodities.at(std::size_t(std::stoi(code(ranked[i][0]).substr(1)) - 1));
    EXPECT_EQ(ranked[i][2], commodity) << ranked[i][0];
  }
  // Some money moved.
  EXPECT_TRUE(std::any_of(answer.begin(), answer.end(), [](const auto& a) { return a.second != 0; })) << Recent();
  const std::string png = (std::filesystem::current_path() / "quoteboard-chain-hotspot.png").string();
  EXPECT_EQ(Ask("qb hotspotpng " + png, "qb hotspotpng"), "qb hotspotpng 1");
}

// "qb optionchain key=value ...": the value of `key` ("?" when absent).
std::string ChainValue(const std::string& line, const std::string& key) { return PanelValue(line, key); }

// The option series simfront lists first for an exchange (by the quote
// key's exchange): its options by strike, calls and puts, and the series'
// underlying.
struct ListedSeries {
  std::string key, underlying;
  std::map<double, std::pair<std::string, std::string>> byStrike;  // strike -> call, put
  std::map<std::string, std::string> instrumentOf;                 // quote key -> simfront's instrument id
};
ListedSeries FirstListedSeries(const e2e::Installation& inst, const std::string& exchange,
                               const std::string& product = "") {
  simfront::InstrumentCatalog catalog;
  std::string error;
  ListedSeries out;
  if (!simfront::LoadInstruments((inst.root() / "config/simfront/instruments-fixed.csv").string(), &catalog, &error))
    return out;
  simfront::AssignQuoteCodes(&catalog);
  for (const simfront::InstrumentSpec& s : catalog.instruments) {
    if (!s.isOption() || s.quoteCode.rfind(exchange + "|", 0) != 0) continue;
    if (!product.empty() && s.seriesCode.find("|" + product) == std::string::npos) continue;
    if (out.key.empty()) {
      out.key = s.seriesCode;
      out.underlying = s.underlyingCode;
    }
    if (s.seriesCode != out.key) continue;
    auto& pair = out.byStrike[s.record.StrikePrice];
    (s.record.OptionsType == '1' ? pair.first : pair.second) = s.quoteCode;
    out.instrumentOf[s.quoteCode] = s.record.InstrumentID;
  }
  return out;
}

// The option grid's chain, asked until `ready` holds for it (the series
// and the pushes come on ClientLink's time).
std::string WaitChain(const std::function<bool(const std::string&)>& ready,
                      const std::function<std::string(const std::string&, const std::string&)>& ask) {
  std::string line;
  for (int i = 0; i < 150; ++i) {
    line = ask("qb optionchain", "qb optionchain");
    if (ready(line)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return line;
}

TEST_F(QuoteBoardChain, TheOptionPlateShowsSimfrontsSeriesWithBothHalvesAndLinksTheClickedOption) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const auto ask = [this](const std::string& c, const std::string& a) { return Ask(c, a); };
  struct Picture {
    std::function<std::string(const std::string&, const std::string&)> ask;
    ~Picture() {
      if (!::testing::Test::HasFailure()) return;
      const std::string path = (std::filesystem::current_path() / "quoteboard-chain-option-failed.png").string();
      std::cerr << ask("qb optionpng " + path, "qb optionpng") << " " << path << "\n";
    }
  } picture{ask};

  // The option plate opens on the first series of ZCE's first option
  // product as simfront lists them, its strikes ascending, each row the
  // strike's call on the left and put on the right.
  const ListedSeries zce = FirstListedSeries(inst, "ZCE");
  ASSERT_FALSE(zce.key.empty());
  ASSERT_EQ(Ask("qb option 0", "qb option").rfind("qb option series=", 0), 0u) << Recent();
  std::string chain = WaitChain([&](const std::string& l) { return ChainValue(l, "series") == zce.key &&
                                                                          !ChainValue(l, "strikes").empty(); }, ask);
  ASSERT_EQ(ChainValue(chain, "series"), zce.key) << chain << "\n" << Recent();
  EXPECT_EQ(ChainValue(chain, "underlying"), zce.underlying) << chain;
  std::vector<std::string> strikes, calls, puts;
  for (const auto& [strike, pair] : zce.byStrike) {
    strikes.push_back(e2e::PriceText(strike));
    calls.push_back(pair.first);
    puts.push_back(pair.second);
  }
  EXPECT_EQ(Split(ChainValue(chain, "calls")), calls) << chain;
  EXPECT_EQ(Split(ChainValue(chain, "puts")), puts) << chain;
  std::vector<double> shownStrikes;
  for (const std::string& text : Split(ChainValue(chain, "strikes"))) shownStrikes.push_back(std::atof(text.c_str()));
  ASSERT_EQ(shownStrikes.size(), strikes.size()) << chain;
  for (std::size_t i = 0; i < strikes.size(); ++i) EXPECT_EQ(e2e::PriceText(shownStrikes[i]), strikes[i]) << chain;
  EXPECT_TRUE(std::is_sorted(shownStrikes.begin(), shownStrikes.end())) << chain;

  // A market step: the call's last-price cell shows what the CTP
  // market-data stand-in sees for it, the strip the underlying's walk.
  const std::string call = calls.front(), put = puts.front();
  char flowFolder[] = "/tmp/e2e-ctpflow-XXXXXX";
  ASSERT_NE(::mkdtemp(flowFolder), nullptr);
  struct RemoveFolder {
    const char* path;
    ~RemoveFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeFlow{flowFolder};
  CtpMdLastPrice ctp;
  ASSERT_EQ(ctp.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", inst.FrontPort(), std::string(flowFolder) + "/",
                      zce.instrumentOf.at(call).c_str()),
            "")
      << "the stand-in";
  const int pushes = ctp.Updates();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++g_ticks;
  ASSERT_TRUE(ctp.WaitUpdateAfter(pushes));
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  const auto underlying = listed.find(zce.underlying);
  ASSERT_NE(underlying, listed.end()) << zce.underlying;
  const double underlyingLast = LastAfter(underlying->second, e2e::ShippedSeed(inst), g_ticks);
  std::string cell;
  for (int i = 0; i < 150; ++i) {
    cell = Ask("qb optioncell 0 0 4", "qb optioncell").substr(14);
    chain = Ask("qb optionchain", "qb optionchain");
    if (std::fabs(std::atof(cell.c_str()) - ctp.Last()) < 1e-9 &&
        std::fabs(std::atof(ChainValue(chain, "last").c_str()) - underlyingLast) < 1e-9)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the page's push is on its way
  }
  ctp.Stop();
  EXPECT_NEAR(std::atof(cell.c_str()), ctp.Last(), 1e-9) << cell << "\n" << chain;
  EXPECT_NEAR(std::atof(ChainValue(chain, "last").c_str()), underlyingLast, 1e-9) << chain;

  // A click on the call's cell selects and links it; one on the put's the put.
  for (const auto& [side, option] : {std::pair<int, std::string>{0, call}, {1, put}}) {
    const std::size_t since = inst.Seen().size();
    ASSERT_EQ(Ask("qb optionclick " + std::to_string(side) + " 0 4 1", "qb optionclick"), "qb optionclick 1");
    EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames LButtonDown [contractid=" + option + ";field=4;src=grid;LastP=", since,
                             true))
        << Recent();
    EXPECT_TRUE(inst.WaitFor("qb spi option " + option + " " + strikes.front(), since)) << Recent();
    chain = Ask("qb optionchain", "qb optionchain");
    EXPECT_EQ(ChainValue(chain, "selected"), option) << chain;
    EXPECT_EQ(ChainValue(chain, "side"), side ? "put" : "call") << chain;
  }

  // The exchange list: choosing SSE shows 510050's first series.
  const ListedSeries sse = FirstListedSeries(inst, "SSE", "510050");
  ASSERT_FALSE(sse.key.empty());
  const std::string lists = Ask("qb optionlists", "qb optionlists");
  const std::vector<std::string> exchanges = [&] {
    const std::string first = lists.substr(std::string("qb optionlists ").size(), lists.find(' ', 15) - 15);
    std::vector<std::string> out;
    std::istringstream in(first.substr(first.find(':') + 1));
    for (std::string item; std::getline(in, item, '|');) out.push_back(item);
    return out;
  }();
  const auto sseItem = std::find(exchanges.begin(), exchanges.end(), "SSE");
  ASSERT_NE(sseItem, exchanges.end()) << lists;
  ASSERT_EQ(Ask("qb optionclick 3 0 0 1", "qb optionclick"), "qb optionclick 1");
  const std::string pick = "qb optionclick 4 0 " + std::to_string(sseItem - exchanges.begin()) + " 1";
  std::string picked;
  for (int i = 0; i < 100 && (picked = Ask(pick, "qb optionclick")) != "qb optionclick 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the list opens on the UI loop's time
  ASSERT_EQ(picked, "qb optionclick 1") << lists;
  chain = WaitChain([&](const std::string& l) { return ChainValue(l, "series") == sse.key; }, ask);
  EXPECT_EQ(ChainValue(chain, "series"), sse.key) << chain << "\n" << Recent();
  EXPECT_EQ(ChainValue(chain, "underlying"), sse.underlying) << chain;
  std::vector<std::string> sseCalls;
  for (const auto& [strike, pair] : sse.byStrike) sseCalls.push_back(pair.first);
  EXPECT_EQ(Split(ChainValue(chain, "calls")), sseCalls) << chain;
}

TEST_F(QuoteBoardChain, TheOptionStrategyVariantTakesALegFromItsBoxAndHandsTheOrderOn) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const auto ask = [this](const std::string& c, const std::string& a) { return Ask(c, a); };
  const ListedSeries zce = FirstListedSeries(inst, "ZCE");
  ASSERT_FALSE(zce.byStrike.empty());
  const std::string call = zce.byStrike.begin()->second.first;
  ASSERT_EQ(Ask("qb option 1", "qb option").rfind("qb option series=", 0), 0u) << Recent();
  const std::string chain = WaitChain([&](const std::string& l) { return ChainValue(l, "series") == zce.key; }, ask);
  ASSERT_EQ(ChainValue(chain, "series"), zce.key) << chain;
  // The free strategy: a tick in the buy-call box of the first strike.
  std::string clicked;
  const std::size_t since = inst.Seen().size();
  for (int i = 0; i < 100 && (clicked = Ask("qb optionclick 2 0 3 1", "qb optionclick")) != "qb optionclick 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the boxes are placed by the first paint
  ASSERT_EQ(clicked, "qb optionclick 1") << Recent();
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames OptionOrder [TYPE&16;" + call + "&B;]", since)) << Recent();
  // One buy-call leg on that call (its quantity is AutoOrder's to fill).
  const std::string legs = Ask("qb optionlegs", "qb optionlegs");
  EXPECT_EQ(legs.rfind("qb optionlegs 1 3:" + call + ":", 0), 0u) << legs << Recent();
  if (HasFailure())
    Ask("qb optionpng " + (std::filesystem::current_path() / "quoteboard-chain-legs-failed.png").string(), "qb optionpng");
}

// One "<level>:<key>:<label>" item of a "qb pickertree" line (the label may
// hold ':').
struct PickerItem {
  int level = 0;
  std::string key;
  std::string label;
};

std::vector<PickerItem> PickerItems(const std::string& line, int* nodes) {
  std::vector<PickerItem> out;
  const std::string head = "qb pickertree nodes=";
  *nodes = -1;
  if (line.rfind(head, 0) != 0) return out;
  *nodes = std::atoi(line.c_str() + head.size());
  const std::size_t space = line.find(' ', head.size());
  if (space == std::string::npos) return out;
  for (const std::string& item : Split(line.substr(space + 1))) {
    const std::size_t first = item.find(':'), second = item.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    out.push_back({std::atoi(item.substr(0, first).c_str()), item.substr(first + 1, second - first - 1),
                   item.substr(second + 1)});
  }
  return out;
}

TEST_F(QuoteBoardChain, TheContractPickerListsSimfrontsExchangesCommoditiesAndSeries) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  // The dialog runs modally over the main form; the probe's commands go on
  // inside its loop until it closes.
  ASSERT_EQ(Ask("qb picker", "qb picker"), "qb picker 1") << Recent();
  int nodes = 0;
  const std::string line = Ask("qb pickertree", "qb pickertree");
  const std::vector<PickerItem> items = PickerItems(line, &nodes);
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("qb pickerclose", "qb pickerclose"), "qb pickerclose 1");
  EXPECT_TRUE(inst.WaitFor("qb picker closed", since)) << Recent();
  ASSERT_FALSE(items.empty()) << line << Recent();
  // The dialog's tree shows every item the picker gave it.
  EXPECT_EQ(nodes, int(items.size())) << line;
  // Each label reads as the name ClientLink gives: no undecodable bytes.
  for (const PickerItem& item : items) {
    EXPECT_NE(item.label, "?") << item.key;
    EXPECT_EQ(item.label.find("\xEF\xBF\xBD"), std::string::npos) << item.key << " " << item.label;
  }

  // simfront's exchanges and commodities, by the keys the client knows.
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  ASSERT_FALSE(listed.empty());
  std::map<std::string, std::set<std::string>> commoditiesOf;  // exchange -> commodity keys
  std::set<std::string> srSeries;
  for (const auto& [key, spec] : listed) {
    const std::string exchange = key.substr(0, key.find('|'));
    const char type = key.size() > exchange.size() + 1 ? key[exchange.size() + 1] : 0;
    if (type != 'F' && type != 'O' && type != 'T') continue;  // futures, options, securities
    // An option's commodity key is its series' without the month.
    const std::string& series = spec.seriesCode;
    const std::string commodity = type == 'O' ? series.substr(0, series.rfind('|')) : key.substr(0, key.rfind('|'));
    if (commodity == "ZCE|O|SR") srSeries.insert(series);
    commoditiesOf[exchange].insert(commodity);
  }
  ASSERT_FALSE(srSeries.empty());

  // The roots: the vendor's spreads, simfront's futures and securities
  // exchanges in the picker's fixed order, the fund-flow index exchange last.
  std::vector<std::string> roots;
  for (const PickerItem& item : items)
    if (item.level == 1) roots.push_back(item.key);
  std::vector<std::string> expectedRoots = {"SPD"};
  for (const char* exchange : {"ZCE", "SHFE", "DCE", "CFFEX", "INE", "GFEX", "SSE", "SZSE"})
    if (commoditiesOf.count(exchange)) expectedRoots.push_back(exchange);
  ASSERT_EQ(expectedRoots.size(), 9u);
  expectedRoots.push_back("TVFI");
  EXPECT_EQ(roots, expectedRoots) << line;

  // Under each root, each of simfront's commodities of that exchange once
  // (a futures commodity and its index twin are one item); an option
  // commodity's series follow it one level deeper.
  std::map<std::string, std::vector<std::string>> shownUnder;
  std::string root, optionCommodity;
  std::vector<std::pair<std::string, std::string>> srShown;  // key, label
  for (const PickerItem& item : items) {
    if (item.level == 1) root = item.key;
    if (item.level == 2) {
      shownUnder[root].push_back(item.key);
      optionCommodity = item.key.find("|O|") != std::string::npos ? item.key : "";
    }
    if (item.level == 3 && optionCommodity == "ZCE|O|SR") srShown.emplace_back(item.key, item.label);
  }
  for (const auto& [exchange, commodities] : commoditiesOf) {
    const std::vector<std::string>& shown = shownUnder[exchange];
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << exchange << "\n" << line;
    for (const std::string& commodity : commodities)
      EXPECT_EQ(std::count(shown.begin(), shown.end(), commodity), 1) << commodity << "\n" << line;
  }
  // The spreads' root holds the vendor's soybean calendar spread.
  EXPECT_EQ(shownUnder["SPD"], std::vector<std::string>{"SPD|s|A"}) << line;
  // SR's option series, by month.
  std::vector<std::string> srKeys;
  for (const auto& [key, label] : srShown) srKeys.push_back(key);
  EXPECT_EQ(srKeys, std::vector<std::string>(srSeries.begin(), srSeries.end())) << line;
  for (std::size_t i = 1; i < srShown.size(); ++i) EXPECT_LT(srShown[i - 1].second, srShown[i].second) << line;
}

// A folder of its own under /tmp for the CTP stand-ins' flow files, removed
// with everything in it at the end of the scope; an empty path when it
// could not be made.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/e2e-ctpflow-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// "<text>:<name>:<bid>/<qty>:<ask>/<qty>" of the card whose spread text is
// `text` in a "qb spreadcards" line; empty when no card shows it.
std::string SpreadCard(const std::string& line, const std::string& text) {
  std::istringstream in(line);
  std::string qb, verb, rows, cards;
  in >> qb >> verb >> rows >> cards;
  for (const std::string& card : Split(cards))
    if (card.rfind(text + ":", 0) == 0) return card;
  return {};
}

// The bid price text of a card ("<text>:<name>:<bid>/<qty>:...").
std::string CardBid(const std::string& card) {
  const std::size_t name = card.find(':');
  const std::size_t bid = name == std::string::npos ? name : card.find(':', name + 1);
  return bid == std::string::npos ? std::string("?") : card.substr(bid + 1, card.find('/', bid) - bid - 1);
}

// A user spread of two copper months added as AutoOrder's spread window adds
// it (ClientLink slot 111): both open spread grids show its card and the
// spread row file lists it; after a market step its bid is the first leg's
// bid less the second leg's ask as the CTP market-data front gives them;
// deleted, it leaves ClientLink's copy of the server's list, both grids and
// the row file.
TEST_F(QuoteBoardChain, AUserSpreadShowsInEverySpreadGridFollowsItsLegsAndGoesWhenDeleted) {
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
  const GridPictureOnFailure picture([this](const std::string& c) { return Ask(c, "qb spreadpng"); },
                                     "quoteboard-chain-spread", "qb spreadpng 0");
  ASSERT_EQ(Ask("qb spreadgrid 0", "qb spreadgrid"), "qb spreadgrid 0 1") << Recent();
  ASSERT_EQ(Ask("qb spreadgrid 1", "qb spreadgrid"), "qb spreadgrid 1 1") << Recent();

  // The legs' books as the CTP market-data front gives them.
  const TempFolder flow;
  ASSERT_FALSE(flow.path().empty());
  CtpMdLastPrice first, second;
  ASSERT_EQ(first.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", inst.FrontPort(), flow.path() + "/a-", "cu2309"), "")
      << "the stand-in";
  ASSERT_EQ(second.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", inst.FrontPort(), flow.path() + "/b-", "cu2310"), "")
      << "the stand-in";

  const std::string key = "SHFE|F|CU|2309-SHFE|F|CU|2310";
  ASSERT_EQ(Ask("qb spreadadd SHFE|F|CU|2309 SHFE|F|CU|2310 CuCal 0", "qb spreadadd"), "qb spreadadd 0 " + key)
      << Recent();
  const auto cardIn = [&](int grid, const std::function<bool(const std::string&)>& ready) {
    std::string card;
    for (int i = 0; i < 100; ++i) {
      card = SpreadCard(Ask("qb spreadcards " + std::to_string(grid), "qb spreadcards"), key);
      if (ready(card)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server's answer is on its way
    }
    return card;
  };
  for (int grid : {0, 1})
    EXPECT_EQ(cardIn(grid, [](const std::string& c) { return !c.empty(); }).rfind(key + ":CuCal:", 0), 0u)
        << grid << "\n" << Recent();
  const std::filesystem::path rowFile = inst.root() / "config/QuoteFrames/QuoteFrames.PlateRow.SELFSPREAD.pri";
  const auto fileText = [&] {
    std::ifstream in(rowFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(fileText(), "\"" + key + "\"\r\n");
  EXPECT_EQ(Ask("qb spreadconfigs", "qb spreadconfigs"), "qb spreadconfigs 1 " + key);

  // A market step: the bid follows the legs' books.
  const int pushesA = first.Updates(), pushesB = second.Updates();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++g_ticks;
  ASSERT_TRUE(first.WaitUpdateAfter(pushesA));
  ASSERT_TRUE(second.WaitUpdateAfter(pushesB));
  const std::string bid = e2e::PriceText(first.Bid() - second.Ask());
  for (int grid : {0, 1}) {
    const std::string card = cardIn(grid, [&](const std::string& c) { return CardBid(c) == bid; });
    EXPECT_EQ(CardBid(card), bid) << grid << ": " << card << " legs " << first.Bid() << " " << second.Ask();
  }
  first.Stop();
  second.Stop();

  // Deleted on the server: gone from ClientLink's list, both grids and the file.
  ASSERT_EQ(Ask("qb spreaddel " + key, "qb spreaddel"), "qb spreaddel 0");
  for (int grid : {0, 1})
    EXPECT_EQ(cardIn(grid, [](const std::string& c) { return c.empty(); }), "") << grid << "\n" << Recent();
  EXPECT_EQ(Ask("qb spreadconfigs", "qb spreadconfigs"), "qb spreadconfigs 0");
  EXPECT_EQ(fileText(), "");
}


// Copper's daily chart in page 1's quote frame on the installation's own
// plug-ins, opened and read as a trader does: a double click on the grid's
// row, the tool bar's day button, the legends and the figures column the
// cross brings.
class QuoteBoardFrameChartChain : public FrameChartReads {
 protected:
  // The grid draws its selected row framed: the ink ("RRGGBB") page 1's
  // grid draws between the foot of the name cell showing `name` and the
  // foot of its row (`pitch` the rows' spacing, 0 to take it from the rows
  // drawn), once it is `want` (any when empty; 10 s at most); empty without
  // the row. `pitch` is set when 0.
  std::string RowFootInkUntil(const std::string& name, const std::string& want, int* pitch) {
    const std::string head = e2e::Utf8(u8"名称");
    std::string ink;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
      const e2e::DrawnList::Row* row = rows.RowWith(head, name);
      if (row == nullptr || row->cells.count(head) == 0) continue;
      const e2e::Seen& cell = row->cells.at(head);
      if (*pitch == 0 && rows.rows.size() >= 2 && rows.rows[0].cells.count(head) && rows.rows[1].cells.count(head))
        *pitch = rows.rows[1].cells.at(head).y - rows.rows[0].cells.at(head).y;
      if (*pitch <= 0) continue;
      const int top = cell.y + cell.h + 3, foot = cell.y + cell.h / 2 + (*pitch + 1) / 2 + 1;
      const std::string seen = Ask("seenink " + std::to_string(cell.x) + " " + std::to_string(top) + " " +
                                       std::to_string(cell.w) + " " + std::to_string(std::max(1, foot - top)),
                                   "seenink");
      ink = seen.size() > 8 ? seen.substr(8, seen.find(' ', 8) - 8) : std::string();
      if (!ink.empty() && ink != "none" && (want.empty() || ink == want)) break;
    }
    return ink;
  }
  // The value the volume indicator's legend shows ("VOL <value>").
  static std::string VolumeLegend(const e2e::DrawnChart& chart) {
    for (const e2e::Seen& run : chart.runs)
      if (run.text.rfind("VOL ", 0) == 0) return run.text.substr(4);
    return {};
  }
};

// The volume indicator's legend shows the bar's volume under the cross: on
// the newest bar after a market step that traded (not 0), and on the oldest
// (the indicator has a value for every bar).
TEST_F(QuoteBoardFrameChartChain, TheVolumeIndicatorShowsTheNewestBarsVolume) {
  e2e::DrawnChart chart = CopperDailyChart();
  ASSERT_FALSE(HasFailure());
  const std::string daily = BoardText(231);
  ASSERT_TRUE(e2e::ChartTitleShows(chart, "cu2309", daily)) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
  const auto drawn = [&](const std::string& text) {
    return std::any_of(chart.runs.begin(), chart.runs.end(), [&](const e2e::Seen& r) { return r.text == text; });
  };
  EXPECT_TRUE(drawn("MA(5,10,20)")) << "the price pane's MA legend";
  EXPECT_TRUE(drawn("VOL(5,10)")) << "the volume pane's legend";

  // A market step trades, so the newest bar has a volume of its own.
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++g_ticks;
  const std::vector<std::string> captions = DayCaptions();
  const auto send = [this](const std::string& command) { inst.Send(command); };
  e2e::FiguresColumn newest, oldest;
  std::string newestLegend, oldestLegend;
  for (int i = 0; i < 50 && (newest.figures.size() < 5 || newest.figures[4] == "0" || newestLegend != newest.figures[4]);
       ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    newest = e2e::CrossOnNewestBar(Asker(), send, captions,
                                   [&] { newestLegend = VolumeLegend(e2e::SeenChart(Asker())); });
  }
  // Ctrl+Left moves the cross five bars at a time, to the oldest bar.
  e2e::CrossOnNewestBar(Asker(), send, captions, [&] {
    oldest = e2e::ReadFiguresColumn(e2e::SeenChart(Asker()), captions);
    for (int step = 0; step < 400 && !oldest.stamp.empty(); ++step) {
      Ask("ctrlpress 37", "ctrlpress");
      e2e::FiguresColumn next;
      for (int k = 0; k < 5 && (next.stamp.empty() || next.stamp == oldest.stamp); ++k) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        next = e2e::ReadFiguresColumn(e2e::SeenChart(Asker()), captions);
      }
      Ask("ctrlup", "ctrlup");
      if (next.stamp.empty() || next.stamp == oldest.stamp) break;
      oldest = next;
    }
    oldestLegend = VolumeLegend(e2e::SeenChart(Asker()));
  });
  ASSERT_EQ(newest.figures.size(), 5u) << "no cross on the daily chart\n" << e2e::JoinedTexts([&] {
    std::vector<std::string> texts;
    for (const e2e::Seen& r : e2e::SeenChart(Asker()).runs) texts.push_back(r.text);
    return texts;
  }());
  EXPECT_NE(newest.figures[4], "0") << newest.stamp;
  EXPECT_EQ(newestLegend, newest.figures[4]) << newest.stamp;
  ASSERT_EQ(oldest.figures.size(), 5u);
  EXPECT_NE(oldest.stamp, newest.stamp) << "more than one bar";
  EXPECT_EQ(oldestLegend, oldest.figures[4]) << oldest.stamp;
  if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
    Ask("qf png " + std::string(folder) + "/quoteboard-frame-daily.png", "qf png");
}

// A fresh installation's daily chart of copper in page 1's frame shows the
// shipped indicators' scripts: the moving averages over the price pane, the
// volume in the second pane and MACD in a third pane the Insert key adds,
// each legend with its computed figures; the volume legend with the cross
// on the newest bar is that bar's volume in the figures column.
TEST_F(QuoteBoardFrameChartChain, AFreshInstallationsChartShowsTheShippedIndicatorsScripts) {
  e2e::DrawnChart chart = CopperDailyChart();
  ASSERT_TRUE(e2e::ChartTitleShows(chart, "cu2309", BoardText(231))) << e2e::JoinedTexts(e2e::ChartTitleTexts(chart));
  const std::vector<std::string> captions = DayCaptions();
  // A click on the price pane gives the chart the keyboard (Esc takes away
  // the cross it brings); Insert adds a pane.
  inst.Send("click " + std::to_string(chart.box.x + chart.box.w / 2) + " " +
            std::to_string(chart.box.y + chart.box.h / 3));
  if (!e2e::FiguresUntil(Asker(), captions, true).stamp.empty()) {
    Ask("press 27", "press");
    e2e::FiguresUntil(Asker(), captions, false);
  }
  Ask("press 45", "press");
  const auto run = [&](const std::string& text) -> const e2e::Seen* {
    for (const e2e::Seen& r : chart.runs)
      if (r.text == text) return &r;
    return nullptr;
  };
  for (int i = 0; i < 50 && run("MACD(12,26,9)") == nullptr; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chart = e2e::SeenChart(Asker());
  }
  const std::vector<std::string> legends = {"MA(5,10,20)", "VOL(5,10)", "MACD(12,26,9)"};
  std::vector<int> rows;
  for (const std::string& legend : legends) {
    const e2e::Seen* found = run(legend);
    EXPECT_NE(found, nullptr) << legend;
    if (found != nullptr) rows.push_back(found->y);
  }
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "the panes top down: price, volume, MACD";
  // Each line's figure beside its legend: the scripts computed them.
  for (const char* figure : {"MA5 ", "MAVOL5 ", "DIF ", "DEA ", "MACD "})
    EXPECT_TRUE(std::any_of(chart.runs.begin(), chart.runs.end(),
                            [&](const e2e::Seen& r) {
                              return r.text.rfind(figure, 0) == 0 && r.text.size() > std::strlen(figure) &&
                                     r.text.find_first_of("0123456789") != std::string::npos;
                            }))
        << figure;

  std::string legend;
  const e2e::FiguresColumn newest = e2e::CrossOnNewestBar(
      Asker(), [this](const std::string& c) { inst.Send(c); }, captions,
      [&] { legend = VolumeLegend(e2e::SeenChart(Asker())); });
  ASSERT_EQ(newest.figures.size(), captions.size()) << "no cross on the daily chart";
  EXPECT_EQ(legend, newest.figures[4]) << newest.stamp;
  const std::string png = (std::filesystem::current_path() / "quoteboard-chain-indicators.png").string();
  EXPECT_EQ(Ask("qf png " + png, "qf png"), "qf png 1");
}

// A drawing tool put on the main tool bar by the draw-tools setting
// dialog (the tool bar's 画线工具: 线段 ticked, 确定): its command id
// is 201 + the tool's position, and a click on it reaches the bus as
// MainShell's tool-bar sender with the owner "DrawTools" and the tool type.
TEST_F(QuoteBoardFrameChartChain, AChartsToolBarToolReachesTheBusWhenPressed) {
  ASSERT_GT(CopperDailyChart().box.w, 0);
  inst.Send("open " + e2e::Utf8(u8"画线工具"));  // MainShell's text 20
  const std::string title = e2e::Utf8(u8"工具栏画线工具");  // FuncPanels' text 1412
  const std::vector<e2e::Seen> runs = WindowRunsUntilShown(title);
  ASSERT_FALSE(runs.empty()) << "no dialog " << title << "\n" << Ask("seenwin titles", "seenwin");
  const auto clickOn = [&](const std::string& text) {
    for (const e2e::Seen& r : runs)
      if (r.text == text)
        return Ask("seenwith click " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + " " +
                       title,
                   "seenwith click");
    return std::string("no " + text);
  };
  const std::string segment = e2e::Utf8(u8"线段");
  ASSERT_EQ(clickOn(segment), "seenwith click sent");
  ASSERT_EQ(clickOn(e2e::Utf8(u8"确定")), "seenwith click sent");
  // The bar is rebuilt on the UI loop's own time: the button once it shows.
  const std::string tools = AskUntil("tools", "tools", [](const std::string& l) { return l.find(" last 205") != std::string::npos; });
  EXPECT_NE(tools.find(" last 205"), std::string::npos) << tools;  // tool 3 is at position 4
  // Its caption: the tool's glyph and name.
  std::string button;
  const std::string captions = AskUntil("buttons", "buttons", [&](const std::string& line) {
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '|');)
      if (c.size() > segment.size() && c.compare(c.size() - segment.size(), segment.size(), segment) == 0) button = c;
    return !button.empty();
  });
  ASSERT_FALSE(button.empty()) << captions;
  const std::size_t since = inst.Seen().size();
  inst.Send("open " + button);
  EXPECT_TRUE(inst.WaitFor("rx0 TOOLBAR_SENDER DrawTools [3]", since)) << Recent();
}

// Copper's row clicked in page 1's grid shows it in the quote panel beside
// the grid; after a market step the panel's last price is simfront's, its
// first book level on each side the CTP market-data stand-in's, and the
// step's trade heads its tick list.
TEST_F(QuoteBoardFrameChartChain, APanelFromTheFactoryShowsSimfrontsLastBookAndTicks) {
  const std::string spot = CopperRowSpot();
  ASSERT_FALSE(spot.empty());
  inst.Send("click " + spot);
  const auto panelRuns = [&] { return e2e::SeenItems(Ask("seen quotepanel", "seen quotepanel"), "seen quotepanel "); };
  const auto read = [&] { return e2e::ReadQuotePanel(panelRuns(), BoardText(48), BoardText(62), BoardText(63)); };

  const TempFolder flow;
  ASSERT_FALSE(flow.path().empty());
  CtpMdLastPrice ctp;
  ASSERT_EQ(ctp.Start(std::string(KORVANE_DIST) + "/sim/thostmduserapi_se.so", inst.FrontPort(), flow.path() + "/", "cu2309"),
            "")
      << "the stand-in";

  // A market step: the panel's last price is simfront's, its first book
  // level the stand-in's, and the step's trade heads its tick list.
  const std::string last = CopperStepSeenBy(inst, ctp);
  ASSERT_FALSE(last.empty()) << "the stand-in's pushes " << ctp.Updates() << ", connection lost " << ctp.Disconnects()
                             << " times\n" << inst.Logs();
  const std::string ask = e2e::PriceText(ctp.Ask()) + "/" + std::to_string(ctp.AskVolume());
  const std::string bid = e2e::PriceText(ctp.Bid()) + "/" + std::to_string(ctp.BidVolume());
  ctp.Stop();
  e2e::PanelShown panel;
  for (int i = 0; i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the page's push is on its way
    panel = read();
    if (panel.last == last && panel.ask1 == ask && panel.bid1 == bid && !panel.ticks.empty() &&
        panel.ticks.front().rfind(last + "/", 0) == 0)
      break;
  }
  const std::string said = Ask("seen quotepanel", "seen quotepanel");
  EXPECT_EQ(panel.last, last) << said;
  EXPECT_EQ(panel.ask1, ask) << said;
  EXPECT_EQ(panel.bid1, bid) << said;
  ASSERT_FALSE(panel.ticks.empty()) << said;
  EXPECT_EQ(panel.ticks.front().rfind(last + "/", 0), 0u) << said;
  const std::string png = (std::filesystem::current_path() / "quoteboard-chain-panel.png").string();
  EXPECT_EQ(Ask("qf png " + png, "qf png"), "qf png 1");
}

// The second copper month put into the self plate from the SHFE plate
// (Alt+1 on its row), then replaced on the self plate by the main
// contract from the row's menu: the plate and its row file then hold
// simfront's main copper contract (its listed month expiring first); on
// the main contract itself the item changes nothing.
TEST_F(QuoteBoardFrameChartChain, ASelfRowReplacedByTheMainContractBecomesSimfrontsMainTarget) {
  const std::map<std::string, simfront::InstrumentSpec> listed = ListedByKey(inst);
  std::vector<std::pair<std::string, const simfront::InstrumentSpec*>> months;  // expiry, contract
  for (const auto& [key, spec] : listed)
    if (key.rfind("SHFE|F|CU|", 0) == 0)
      months.emplace_back(std::string(spec.record.ExpireDate, strnlen(spec.record.ExpireDate, sizeof spec.record.ExpireDate)),
                          &spec);
  std::sort(months.begin(), months.end());
  ASSERT_GE(months.size(), 2u);
  const simfront::InstrumentSpec &main = *months[0].second, &second = *months[1].second;

  const std::string secondSpot = GridRowSpot("SHFE", second.names[0]);
  ASSERT_FALSE(secondSpot.empty()) << Recent();
  // A click picks the row: the grid frames it, which no row off the
  // selection shows (the row under it read for that).
  inst.Send("click " + secondSpot);
  int pitch = 0;
  const std::string picked = RowFootInkUntil(second.names[0], "", &pitch);
  std::string below;  // the name of the row drawn under the second month's
  {
    const std::string head = e2e::Utf8(u8"名称");
    const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
    for (std::size_t i = 0; i + 1 < rows.rows.size() && below.empty(); ++i)
      if (rows.Cell(rows.rows[i], head) == second.names[0]) below = rows.Cell(rows.rows[i + 1], head);
  }
  ASSERT_FALSE(below.empty()) << Recent();
  const std::string unpicked = RowFootInkUntil(below, "", &pitch);
  EXPECT_NE(picked, unpicked) << Recent();
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("altpress 49", "altpress"), "altpress sent");
  ASSERT_EQ(Ask("altup", "altup"), "altup sent");
  ASSERT_TRUE(inst.WaitFor("rx0 QuoteFrames Switch_Plate []", since)) << Recent();

  // On the self plate: a right click on the row, then the menu's
  // main-contract item (QuoteBoard's text 439) where it is drawn.
  const std::string replace = BoardText(439);
  const std::string selfSpot = GridRowSpot("SELF", second.names[0]);
  ASSERT_FALSE(selfSpot.empty()) << Recent();
  EXPECT_EQ(Ask("rclick " + selfSpot, "rclick"), "rclick sent");
  ASSERT_EQ(AskUntil("drawnmenu " + replace, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }),
            "drawnmenu sent")
      << Recent();
  const std::string head = e2e::Utf8(u8"名称");
  const auto names = [&] {
    std::vector<std::string> out;
    const e2e::DrawnList rows = e2e::QuoteGridRows(Ask("seen quotegrid", "seen quotegrid"));
    for (const e2e::DrawnList::Row& row : rows.rows) out.push_back(rows.Cell(row, head));
    return out;
  };
  const std::vector<std::string> onlyMain = {main.names[0]};
  std::vector<std::string> shown;
  for (int i = 0; i < 200 && (shown = names()) != onlyMain; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(shown, onlyMain) << Recent();
  // The main contract's row is the grid's selected one.
  EXPECT_EQ(RowFootInkUntil(main.names[0], picked, &pitch), picked) << Recent();
  // The row file holds the main target in the row's place.
  std::ifstream selfRows(inst.root() / "config/QuoteFrames/QuoteFrames.PlateRow.SELF.pri", std::ios::binary);
  const std::string selfText((std::istreambuf_iterator<char>(selfRows)), {});
  EXPECT_EQ(selfText, "\"" + main.quoteCode + "\"\r\n") << selfText;

  // On the main contract itself the item changes nothing.
  const std::string mainSpot = GridRowSpot("SELF", main.names[0]);
  ASSERT_FALSE(mainSpot.empty()) << Recent();
  EXPECT_EQ(Ask("rclick " + mainSpot, "rclick"), "rclick sent");
  ASSERT_EQ(AskUntil("drawnmenu " + replace, "drawnmenu", [](const std::string& l) { return l != "drawnmenu none"; }),
            "drawnmenu sent")
      << Recent();
  // The item is drawn greyed out there and the menu stays open: Esc in it.
  EXPECT_EQ(Ask("winkey 27", "winkey"), "winkey sent");
  EXPECT_EQ(names(), onlyMain) << Recent();
}

}  // namespace
