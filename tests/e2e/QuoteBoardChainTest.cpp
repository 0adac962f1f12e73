// QuoteBoard in the whole chain: the shipped plate tree of the access
// settings (AccessGateway) -> ServiceHost -> ClientLink -> QuoteBoard, loaded
// once ClientLink's data is ready; the quote settings block set through
// ClientLink reaches QuoteBoard; a drawing-tool glyph on MainShell's tool bar
// is drawn from the icon font QuoteBoard loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace {

using QuoteBoardChain = e2e::Chain;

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

}  // namespace
