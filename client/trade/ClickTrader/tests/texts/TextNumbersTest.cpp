// Every text number ClickTrader's code asks LangPack for has a text in each
// language of the shipped LangPack.ClickTrader.txt. The code asks by
// (section, n); the sections' bases are read from the plug-in's own table.
#include <gtest/gtest.h>

#include <regex>

#include "korvane_test/TextNumbers.h"

namespace {

// Calls whose number the scan cannot read: computed numbers and tables.
const std::vector<korvane_test::ComputedTexts>& Computed();

// The bases of TMouseLang's sections, as the plug-in's table gives them.
std::map<std::string, int> SectionBases() {
  // A section listed twice would keep the number read last, since each match assigns to the same
  // key.
  std::map<std::string, int> bases;
  // One path is asked for, but the result is walked as a list. If nothing comes back the map stays
  // empty without an error, and it is TheSectionTableIsRead that then fails.
  for (const korvane_test::ScannedSource& s :
       korvane_test::ReadSources(KORVANE_SOURCE_DIR, {"client/trade/ClickTrader/entry/Globals.cpp"})) {
    const auto table = korvane_test::ArrayInitializer(s.text, "kSections");
    // A source without a kSections initializer is skipped, so renaming that table also ends in an
    // empty map.
    if (!table) continue;
    // An entry is a quoted word and a plain decimal number alone in braces: {"Abc", 200} gives
    // bases["Abc"] = 200. An entry with a third field, a hex number or a named constant does not
    // match and is left out silently.
    static const std::regex kEntry(R"re(\{\s*"(\w+)"\s*,\s*(\d+)\s*\})re");
    // The iterator points into the table's text and at the pattern, so both must outlive the loop.
    // std::stoi throws if a number does not fit an int.
    for (auto it = std::sregex_iterator(table->begin(), table->end(), kEntry); it != std::sregex_iterator(); ++it)
      bases[(*it)[1]] = std::stoi((*it)[2]);
  }
  return bases;
}

// Tells the shared scan which calls carry a text number and where in the call it stands. In
// GetText("PriceType", 3) the section is argument 0 and the number argument 1, hence {"GetText",
// 1, 0}. Functions are listed by name, so a new helper that takes a text number needs its own
// entry here, and if it passes that number on through a variable, a row in Computed() as well.
korvane_test::PluginTexts ClickTraderTexts() {
  korvane_test::PluginTexts p;
  p.section = "ClickTrader";
  p.sourceFile = "client/trade/ClickTrader/config/LangPack.ClickTrader.txt";
  p.folders = {"client/trade/ClickTrader"};
  // TMouseLang::GetText(section, n), the option page's OptionText(section, n),
  // and each file's helper bound to one section.
  p.lookups = {{"GetText", 1, 0}, {"OptionText", 1, 0}};
  // These take the number as argument 0 and have no section argument, which -1 says; the section
  // is fixed by the last field. HoldText(12) thus counts as number 12 of SelfDefine.
  for (const char* helper : {"Text", "SelfDefine", "KindTag", "GridText", "LoginHeading", "PanelText", "TitleText",
                             "HoldText", "ListText", "TabPageText", "ClientText", "HorzText", "ExText",
                             "SettingsWindowText", "LegsText", "CloudText", "SelfText", "GridClientText",
                             "StrategyText", "RequestText", "StrategicText"})
    p.lookups.push_back({helper, 0, -1, false, "SelfDefine"});
  // Helpers and lambdas that pass a SelfDefine number on.
  for (const char* helper : {"MakeSetButton", "NewSubPageButton", "addPair", "addEdit", "NewTitle", "NewRightLabel",
                             "ShowPageMessage", "NewSeekLabel", "NewRiskLabel", "NewFundCheck", "NewStopLabel"})
    p.lookups.push_back({helper, 1, -1, false, "SelfDefine"});
  // Here the number comes first, unlike in MakeSetButton and its group, where it is argument 1
  // because another argument goes before it.
  for (const char* helper : {"side", "make", "tagged", "has"}) p.lookups.push_back({helper, 0, -1, false, "SelfDefine"});
  p.lookups.push_back({"ShowText", 0, -1, true, "SelfDefine"});
  // The section matters as much as the number, because each section counts its own numbers: 0 is
  // in use in PriceType, OrderButton and MarketLimit alike. A helper listed under the wrong
  // section would be checked against other texts.
  p.lookups.push_back({"LegelBatchText", 0, -1, false, "BatchCfg"});
  p.lookups.push_back({"BatchText", 0, -1, false, "BatchCfg"});
  p.lookups.push_back({"ButtonText", 0, -1, false, "OrderButton"});
  p.lookups.push_back({"SpdText", 0, -1, false, "SpdType"});
  p.computed = Computed();
  // The bases are read from Globals.cpp when the test runs, so a base changed there needs no edit
  // here.
  p.sectionBase = korvane_test::SectionBasesFrom(SectionBases());
  return p;
}

// A row gives the file, the call's arguments as source text, the ranges of numbers they can take,
// and a reason. Ranges include both ends: 59 + mode with modes 0-4 is {59, 63}, and {0, 4}, {6, 6}
// leaves out 5. Rows without ranges mostly belong to helpers whose callers are looked up instead,
// or name a table and its column, or a variable after "=", as the source of the numbers. When a
// computed number can take a new value, its range must grow with it.
const std::vector<korvane_test::ComputedTexts>& Computed() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The same file and argument text may stand in several rows: "spec.section, item" of
  // OptionSet.cpp has five, one for each section its items come from, told apart by the last
  // field.
  static const std::vector<korvane_test::ComputedTexts> kComputed = {
      // The helpers bound to one section, passing their caller's number on.
      {"GroupLists.cpp", "\"SelfDefine\", n", {}, "KindTag's text"},
      {"GroupLists.cpp", "n", {}, "tagged's and has' text"},
      {"OrderText.cpp", "\"SelfDefine\", text", {}, "side's text"},
      {"Choosers.cpp", "\"SelfDefine\", text", {}, "make's text"},
      {"CloudSpdOrder.cpp", "\"SelfDefine\", n", {}, "CloudText's text"},
      {"CloudSpdOrder.cpp", "\"SpdType\", n", {}, "SpdText's text"},
      {"CloudSpdOrder.cpp", "number", {}, "ShowText's text"},
      {"ConstructCmb.cpp", "\"SelfDefine\", n", {}, "Text's text"},
      {"ConstructCmb.cpp", "\"OrderButton\", n", {}, "ButtonText's text"},
      {"CoverSet.cpp", "\"SelfDefine\", n", {}, "SettingsWindowText's text"},
      {"CoverSet.cpp", "text", {}, "MakeSetButton's text"},
      {"DisplayList.cpp", "\"SelfDefine\", n", {}, "ListText's text"},
      {"GridChoosers.cpp", "\"BatchCfg\", n", {}, "LegelBatchText's text"},
      {"GridClient.cpp", "\"SelfDefine\", n", {}, "Text's text"},
      {"GridClient.cpp", "number", {}, "ShowText's text"},
      {"GridRequest.cpp", "\"SelfDefine\", n", {}, "GridText's text"},
      {"HoldView.cpp", "\"SelfDefine\", n", {}, "HoldText's text"},
      {"HorzOrder.cpp", "\"SelfDefine\", n", {}, "HorzText's text"},
      {"LoginInfoDetail.cpp", "\"SelfDefine\", n", {}, "LoginHeading's text"},
      {"MouseClient.cpp", "\"SelfDefine\", n", {}, "ClientText's text"},
      {"MouseTitle.cpp", "\"SelfDefine\", n", {}, "TitleText's text"},
      {"OrderReplyBox.cpp", "\"SelfDefine\", n", {}, "SelfDefine's text"},
      {"SelfOrder.cpp", "\"SelfDefine\", n", {}, "SelfText's text"},
      {"SpreadPanels.cpp", "\"SelfDefine\", n", {}, "LegsText's text"},
      {"SpreadParams.cpp", "\"SelfDefine\", n", {}, "TabPageText's text"},
      {"StrategicOrder.cpp", "\"SelfDefine\", n", {}, "Text's text"},
      {"StrategicRequest.cpp", "\"SelfDefine\", n", {}, "Text's text"},
      {"StrategyPanels.cpp", "\"SelfDefine\", n", {}, "Text's text"},
      {"ThreeBtnOrder.cpp", "\"SelfDefine\", n", {}, "PanelText's text"},
      {"ThreeOrderEx.cpp", "\"SelfDefine\", n", {}, "ExText's text"},
      {"BatchOrderCfg.cpp", "\"BatchCfg\", n", {}, "BatchText's text"},
      {"OptionSet.cpp", "section, n", {}, "OptionText's text"},
      {"OptionSet.cpp", "\"SelfDefine\", labelText", {}, "addPair's text"},
      {"OptionSet.cpp", "parent, labelText, at", {}, "addEdit's text"},
      {"OverSet.cpp", "\"SelfDefine\", text", {}, "NewTitle's and NewRightLabel's text"},
      {"PageKit.cpp", "\"SelfDefine\", selfDefineText", {}, "ShowPageMessage's text"},
      {"PriceSeekSet.cpp", "\"SelfDefine\", text", {}, "NewSeekLabel's text"},
      {"RiskSet.cpp", "\"SelfDefine\", text", {}, "NewRiskLabel's and NewFundCheck's text"},
      {"StopLoss.cpp", "\"SelfDefine\", text", {}, "NewStopLabel's text"},
      // TMouseLang's own tables.
      {"Globals.cpp", "\"PriceType\", kText[type]", {{0, 4}, {6, 6}}, "order-button types 1-6 (-1 is no type)"},
      {"Globals.cpp", "\"PriceType\", number", {}, "order-button texts read back", "kOrder", 0},
      {"Globals.cpp", "\"SelfDefine\", 59 + mode", {{59, 63}}, "modes 0-4"},
      {"Helpers.cpp", "\"OrderButton\", directionText", {{5, 8}}, "buy/sell open, buy/sell close"},
      // Numbers chosen in the calling function or by a table.
      {"ClickOrderCore.cpp", "\"SelfDefine\", kindText", {}, "server-order kinds", "=kindText"},
      {"HorzOrder.cpp", "positionText", {}, "the position line", "=positionText"},
      {"CloudSpdOrder.cpp", "refused", {{225, 226}, {252, 252}, {399, 399}, {452, 452}},
       "BuildRequest's refusals and the write that did not go out"},
      {"CloudSpdOrder.cpp", "4 + i", {{4, 7}}, "open/close choices of two legs (two of one leg)"},
      {"CloudSpdOrder.cpp", "9 + i", {{9, 13}}, "order types of up to four legs"},
      {"GridClient.cpp", "refused", {{102, 102}, {288, 290}, {323, 323}}, "BuildGridRequest's refusals"},
      {"MouseClient.cpp", "n", {{118, 123}, {161, 162}}, "the page kinds' node texts and the settings pages",
       "kTexts", 0},
      {"StrategicOrder.cpp", "k.choice", {}, "strategy kinds", "kKinds", 0},
      {"StrategicOrder.cpp", "kKinds[index].tip", {}, "strategy kinds' tips", "kKinds", 1},
      {"StrategicRequest.cpp", "n", {{3, 3}, {339, 340}, {345, 346}, {354, 355}, {362, 370}, {381, 381}, {429, 432}},
       "Joined's numbers: the parameter checks' error parts"},
      {"StrategyPanels.cpp", "\"PriceType\", n", {{0, 3}}, "price's types"},
      {"StrategyPanels.cpp", "n", {{255, 262}}, "order types (255-260, 262 with every kind)"},
      {"ThreeBtnOrder.cpp", "\"OrderButton\", buyCaption", {{0, 0}, {2, 2}, {4, 4}, {7, 7}},
       "SetCaptions' buy captions"},
      {"ThreeBtnOrder.cpp", "\"OrderButton\", sellCaption", {{1, 1}, {3, 4}, {8, 8}}, "SetCaptions' sell captions"},
      {"ThreeBtnOrder.cpp", "\"OrderButton\", closeCaption", {{5, 6}, {9, 9}}, "SetCaptions' close captions"},
      {"ThreeBtnOrder.cpp", "b", {}, "a button's own caption read back: no text number"},
      {"BatchOrderCfg.cpp", "text", {{0, 1}, {3, 6}, {8, 8}}, "the grids' columns and the two links"},
      {"OptionSet.cpp", "\"SelfDefine\", text", {}, "the check boxes (and NewSubPageButton's text)", "kChecks", 0},
      {"OptionSet.cpp", "parent, spec.label, at", {{231, 231}}, "the drop-downs' labels", "kRightCombos", 0},
      {"OptionSet.cpp", "spec.section, item", {{56, 57}, {144, 144}, {228, 230}, {232, 234}}, "SelfDefine items",
       "", -1, "SelfDefine"},
      {"OptionSet.cpp", "spec.section, item", {{0, 2}}, "cancel-when-close items", "", -1, "CancelWhenClose"},
      {"OptionSet.cpp", "spec.section, item", {{0, 2}}, "market-limit items", "", -1, "MarketLimit"},
      {"OptionSet.cpp", "spec.section, item", {{0, 1}}, "hedge items", "", -1, "HedgeType"},
      {"OptionSet.cpp", "spec.section, item", {{0, 1}}, "HKEX T+1 items", "", -1, "HKEXT1"},
      {"OptionSet.cpp", "\"PriceType\", item", {{0, 4}}, "ItemsOf's price types"},
      {"RiskSet.cpp", "group, text", {}, "cancel rows", "kCancelRows", 0, "SelfDefine"},
      {"RiskSet.cpp", "group, text", {}, "self-match rows", "kSelfMatchRows", 0, "SelfDefine"},
  };
  return kComputed;
}

}  // namespace

// Guards the reading itself: SectionBases reports no error when the table is renamed or written in
// another form, it only returns fewer entries.
TEST(ClickTraderTexts, TheSectionTableIsRead) {
  const std::map<std::string, int> bases = SectionBases();
  // A map's count is 0 or 1, so this asks that the section most helpers are bound to was found.
  EXPECT_EQ(bases.count("SelfDefine"), 1u);
  // A lower bound, so that sections can be added to the plug-in's table without touching this
  // test.
  EXPECT_GE(bases.size(), 10u);
}

// The function has the same name as the test suite. They do not clash, because gtest builds longer
// class names from the suite's name. The line must stay below the function, which is visible only
// in this file.
KORVANE_TEXT_NUMBER_TESTS(ClickTraderTexts, ClickTraderTexts)
