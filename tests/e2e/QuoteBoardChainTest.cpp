// QuoteBoard in the whole chain: the shipped plate tree of the access
// settings (AccessGateway) -> ServiceHost -> ClientLink -> QuoteBoard, loaded
// once ClientLink's data is ready; the quote settings block set through
// ClientLink reaches QuoteBoard; a drawing-tool glyph on MainShell's tool bar
// is drawn from the icon font QuoteBoard loaded; a quote grid from
// QuoteBoard's factory shows simfront's contracts and passes the user's
// picks on through MainShell's command bus.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "PriceWalk.h"

namespace {

using QuoteBoardChain = e2e::Chain;
using e2e::g_ticks;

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

TEST_F(QuoteBoardChain, EachPlateClassHoldsTheShippedTreesPlates) {
  // By the class rules: self plates; the domestic futures exchanges and
  // the main-contract plates of group CHN; options; securities; the
  // built-in news and history plates.
  const std::map<int, std::string> expected = {
      {1, "SELF"},
      {2, "MAININDEX,MAIN,SHFE,INE,DCE,ZCE,CFFEX,GFEX"},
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

TEST_F(QuoteBoardChain, MainIndexHoldsTheContractsOfTheMainPlatesVirtualItems) {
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
}

TEST_F(QuoteBoardChain, BlockFiveSetThroughClientLinkReachesQuoteBoard) {
  EXPECT_EQ(Ask("qb block5 2", "qb block5"), "qb block5 0");
  EXPECT_TRUE(WaitForLog(inst, "quote settings block: enter 2")) << BoardLog(inst) << inst.Logs();
}

TEST_F(QuoteBoardChain, ToolBarGlyphShowsTheIconFontsInk) {
  ASSERT_EQ(Ask("qb glyph", "qb glyph"), "qb glyph 1");
  // The bar is rebuilt and the main window shown on the UI loop's own time:
  // ask until the button shows.
  std::string line;
  for (int i = 0; i < 400; ++i) {
    line = Ask("qb glyphink", "qb glyphink");
    if (line != "qb glyphink none") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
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
// fourth after the 15-pixel mark column (catalogue widths 40, 90, 80), 112's
// the fifth; the first row starts below the 28-pixel header.
constexpr int kLastX = 260, kChangeX = 340, kHeaderY = 14, kFirstRowY = 31;

TEST_F(QuoteBoardChain, AGridFromTheFactoryShowsSimfrontsContractsAndLinksThePicks) {
  // The domestic futures class, plate SHFE: simfront's SHFE futures. The
  // plate tree is loaded once ClientLink's data is ready: open the plate
  // after that, or there is no plate SHFE to open yet.
  ASSERT_TRUE(WaitForLog(inst, "plate class 10:")) << BoardLog(inst);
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

  // After a tick, a click on cu2309's last price carries simfront's price.
  simfront::PriceWalk walk(e2e::ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  ASSERT_EQ(inst.Control("tick"), "OK");
  ++g_ticks;
  const std::string last = e2e::PriceText(double(walk.Step()) * 10);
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
  const std::string bid = LinkValue(linkage, "BidP"), ask = LinkValue(linkage, "AskP");
  if (!bid.empty() && !ask.empty()) {
    EXPECT_LT(std::stod(bid), std::stod(ask)) << linkage;
  }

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

  // A click on the change column's title: the server sorts the plate; the
  // rows stay simfront's SHFE contracts.
  since = inst.Seen().size();
  ASSERT_EQ(Ask("qb gridclick " + std::to_string(kChangeX) + " " + std::to_string(kHeaderY) + " 1", "qb gridclick"),
            "qb gridclick");
  EXPECT_TRUE(inst.WaitFor("rx0 QuoteFrames ContractsSort [field=112]", since)) << Recent();
  // The rows follow the server's answer when it arrives.
  std::vector<std::string> sorted = GridCodes(Ask("qb gridrows", "qb gridrows"));
  for (int i = 0; i < 50 && sorted.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sorted = GridCodes(Ask("qb gridrows", "qb gridrows"));
  }
  EXPECT_EQ(std::set<std::string>(sorted.begin(), sorted.end()), expected) << Recent();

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

}  // namespace
