// Every text number QuoteFrames' code asks LangPack for (frame captions, the
// quote frame's plate tabs, period units) has a text in each language of
// the shipped LangPack.QuoteFrames.txt.
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

korvane_test::PluginTexts QuoteFramesTexts() {
  korvane_test::PluginTexts p;
  p.section = "QuoteFrames";
  p.sourceFile = "client/quote/QuoteFrames/config/LangPack.QuoteFrames.txt";
  p.folders = {"client/quote/QuoteFrames"};
  p.lookups = {{"Text", 0}};
  // Calls whose number the scan cannot read, in the call's own words.
  p.computed = {
      {"QuoteFrame.cpp", "t.text", {}, "the plate tabs", "kTabCaptions", 1},
      {"CustomPeriods.cpp", "15 + p.Kind", {{15, 18}}, "period units of kinds 0-3"},
  };
  return p;
}

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(QuoteFramesTexts, QuoteFramesTexts)
