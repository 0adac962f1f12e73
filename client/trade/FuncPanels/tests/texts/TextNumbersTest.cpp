// Every text number FuncPanels' code asks LangPack for has a text in each
// language of the shipped LangPack.FuncPanels.txt (its Text(n, fallback)
// shows the English fallback only when the file lacks the text).
#include <gtest/gtest.h>

#include "korvane_test/TextNumbers.h"

namespace {

korvane_test::PluginTexts FuncPanelsTexts() {
  korvane_test::PluginTexts p;
  p.section = "FuncPanels";
  p.sourceFile = "client/trade/FuncPanels/config/LangPack.FuncPanels.txt";
  p.folders = {"client/trade/FuncPanels"};
  // Text(n, fallback), and the file chooser's Say(n, fallback).
  p.lookups = {{"Text", 0}, {"Say", 0}};
  // Calls whose number the scan cannot read, in the call's own words.
  p.computed = {
      {"FileChooserForm.h", "id, fallback", {}, "Say's text"},
      {"FileChooserForm.h", "refused, refused == 1020 ? L\"Please enter a file name.\" : L\"This file name cannot be used.\"",
       {{1020, 1021}}, "RefusedNameText's numbers"},
      {"CustomPeriod.cpp", "kUnits[p.Kind].text, kUnits[p.Kind].fallback", {}, "period units", "kUnits", 0},
      {"CustomPeriod.cpp", "kUnits[kind].text, kUnits[kind].fallback", {}, "period units", "kUnits", 0},
      {"OptionStrategy.cpp", "n.text, n.fallback", {}, "strategy names", "names", 1},
      {"PenDialogs.cpp", "1500 + tool, kNames[tool]", {{1500, 1533}}, "drawing tools 0-33"},
      {"QuoteSkin.cpp", "kNames[row].text, kNames[row].fallback", {}, "colour names", "kNames", 0},
      {"SelContract.cpp", "d.text, d.fallback", {}, "the buttons", "defs", 4},
      {"TickStatistics.cpp", "Kind(r.Kind).text, Kind(r.Kind).fallback", {}, "tick kinds", "kinds", 0},
  };
  return p;
}

}  // namespace

KORVANE_TEXT_NUMBER_TESTS(FuncPanelsTexts, FuncPanelsTexts)
