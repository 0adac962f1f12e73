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
