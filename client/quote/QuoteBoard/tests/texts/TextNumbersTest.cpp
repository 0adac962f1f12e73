// Every text number QuoteBoard's code asks LangPack for (the plates, grids,
// panels, charts and the option-strategy panel) has a text in each language
// of the shipped LangPack.QuoteBoard.txt.
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

// Calls whose number the scan cannot read: computed numbers and tables.
const std::vector<korvane_test::ComputedTexts>& Computed();

korvane_test::PluginTexts QuoteBoardTexts() {
  korvane_test::PluginTexts p;
  p.section = "QuoteBoard";
  p.sourceFile = "client/quote/QuoteBoard/config/LangPack.QuoteBoard.txt";
  p.folders = {"client/quote/QuoteBoard", "client/quote/grids", "client/quote/panels", "client/quote/chart",
               "client/quote/strategy"};
  // Text(n) and the chart's FormatLangText(n, ...), and the helpers that
  // pass a number on to them.
  p.lookups = {{"Text", 0},        {"FormatLangText", 0}, {"AddChartItem", 1}, {"AddTicked", 1},
               {"AddItem", 1},     {"AddMenuItem", 1},    {"Tell", 0},         {"MessageBox", 0},
               {"confirmed", 0},   {"label", 0},          {"header", 1},       {"ToggleStatusFlag", 1},
               {"AddStatusText", 0, -1, true}};
  p.computed = Computed();
  return p;
}

#include "ComputedTexts.inc"

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(QuoteBoardTexts, QuoteBoardTexts)

// The tool bar's drawing-tool buttons are captioned with text 376 + tool
// type, while FuncPanels' chooser, where the trader ticks them, names each
// tool with its text 1500 + tool type: in each language both name the same
// tool, so the button of the ticked 线段 reads 线段.
TEST(QuoteBoardTexts, ToolBarDrawingToolCaptionsNameTheChoosersTools) {
  const korvane_test::PluginTexts board = QuoteBoardTexts();
  const std::string panels = "client/trade/FuncPanels/config/LangPack.FuncPanels.txt";
  const korvane_test::ShippedTexts captions(board.StagedFile(KORVANE_DIST),
                                            std::string(KORVANE_SOURCE_DIR) + "/" + board.sourceFile,
                                            std::string(KORVANE_TEST_BINARY_DIR) + "/QuoteBoardToolCaptions");
  const korvane_test::ShippedTexts chooser(std::string(KORVANE_DIST) + "/config/LangPack/LangPack.FuncPanels.txt",
                                           std::string(KORVANE_SOURCE_DIR) + "/" + panels,
                                           std::string(KORVANE_TEST_BINARY_DIR) + "/FuncPanelsToolNames");
  ASSERT_TRUE(captions.loaded()) << captions.file();
  ASSERT_TRUE(chooser.loaded()) << chooser.file();
  for (int type = 0; type <= 33; ++type) {
    for (int language = 0; language < 3; ++language) {
      EXPECT_FALSE(captions.Text(376 + type, language).empty()) << "tool " << type << ", language " << language;
      EXPECT_TRUE(captions.Text(376 + type, language) == chooser.Text(1500 + type, language))
          << "tool " << type << ", language " << language;
    }
  }
}
