// Every text number TradeViews' code asks LangPack for has a text in each
// language of the shipped LangPack.TradeViews.txt. The code asks by number,
// by SelfDefine number and by (section, n); the sections' first numbers are
// read from TDisplayLang's own tables, and the column titles every view asks
// for from the views' own InitView calls.
#include <gtest/gtest.h>

#include <regex>

#include "korvane_test/TextNumbers.h"

namespace {

const char* const kFolder = "client/trade/TradeViews";

// Calls whose number the scan cannot read: computed numbers and tables.
std::vector<korvane_test::ComputedTexts> Computed();

// Each section's first number: the record of first numbers (kBases) at the
// section's slot (kSections); SelfDefine is slot 18. "base[n]" names slot n
// itself, for the code that adds a slot's first number by hand.
std::map<std::string, int> SectionBases() {
  std::map<std::string, int> bases;
  for (const korvane_test::ScannedSource& s :
       korvane_test::ReadSources(KORVANE_SOURCE_DIR, {"client/trade/TradeViews/core/DisplayLang.cpp"})) {
    const auto first = korvane_test::ArrayInitializer(s.text, "kBases");
    const auto sections = korvane_test::ArrayInitializer(s.text, "kSections");
    if (!first || !sections) continue;
    const std::vector<int> slots = korvane_test::ArrayIntegers(*first, -1);
    static const std::regex kEntry(R"re(\{\s*L"(\w+)"\s*,\s*(\d+)\s*\})re");
    for (auto it = std::sregex_iterator(sections->begin(), sections->end(), kEntry); it != std::sregex_iterator();
         ++it) {
      const size_t slot = std::stoul((*it)[2]);
      if (slot < slots.size()) bases[(*it)[1]] = slots[slot];
    }
    if (slots.size() > 18) bases["SelfDefine"] = slots[18];
    for (size_t slot = 0; slot < slots.size(); ++slot) bases["base[" + std::to_string(slot) + "]"] = slots[slot];
  }
  return bases;
}

// A view's columns: the section its titles are asked from, how many, and
// those its view marks as never shown (its kNeverShown table: such columns
// stay out of the header and of the column dialog, so they need no title).
struct ViewColumns {
  std::string section;
  int count = 0;
  std::set<int> neverShown = {};
};

// The section names an InitView call's computed first argument can take.
struct ComputedSection {
  std::string file;
  std::string argument;
  std::vector<std::string> sections;
};
const ComputedSection kComputedSections[] = {
    {"OrderInfo.cpp", "OrderSectionOf(viewType)", {"OrderInfo", "PendInfo", "NewCondition", "NewStopLoss"}},
    {"MatchInfo.cpp", "name.c_str()", {"DetailInfo", "SubTotalInfo", "TotalInfo"}},
    {"HoldInfo.cpp", "section", {"HoldInfo", "HoldDetail", "HoldGroup"}},
    {"LocalHoldCmb.cpp", "title", {"LocalHoldCmb"}},
};

// Sections a view lays out under that hold no texts: the single-account
// fund card keeps its layout under "FundInfo" and draws its labels itself
// (texts 141-168); it has no header row and offers no column setup, so its
// column titles are never shown.
const char* const kUntitledSections[] = {"FundInfo"};

struct ColumnScan {
  std::vector<ViewColumns> views;
  std::vector<std::string> unread;  // InitView calls neither read nor listed
  std::vector<std::string> stale;   // listed sections no call names
};

// The count argument: a literal, or a constant of the file, its header or
// the named class's header ("TSpdHoldInfo::kColumns" in SpdHoldInfo.h).
std::optional<int> ColumnCount(const std::string& argument, const korvane_test::ScannedSource& source,
                               const std::vector<korvane_test::ScannedSource>& sources) {
  if (auto n = korvane_test::text_numbers_detail::Integer(argument)) return n;
  static const std::regex kName(R"(^(?:T(\w+)::)?(k\w+)$)");
  std::smatch m;
  if (!std::regex_match(argument, m, kName)) return std::nullopt;
  const std::string stem = source.name.substr(0, source.name.rfind('.'));
  const std::set<std::string> files = {source.name, stem + ".h", m[1].matched ? m[1].str() + ".h" : source.name};
  const std::regex definition("\\b" + m[2].str() + R"(\s*=\s*(\d+)\s*;)");
  for (const korvane_test::ScannedSource& s : sources) {
    if (files.count(s.name) == 0) continue;
    std::smatch d;
    if (std::regex_search(s.text, d, definition)) return std::stoi(d[1]);
  }
  return std::nullopt;
}

ColumnScan ScanViewColumns() {
  using korvane_test::text_numbers_detail::Collapse;
  using korvane_test::text_numbers_detail::IsWordChar;
  using korvane_test::text_numbers_detail::SkipGroup;
  using korvane_test::text_numbers_detail::SplitTopLevel;
  const std::vector<korvane_test::ScannedSource> sources = korvane_test::ReadSources(KORVANE_SOURCE_DIR, {kFolder});
  ColumnScan scan;
  std::set<std::string> computedUsed, untitledUsed;
  static const std::regex kLiteral(R"re(^L"(\w*)"$)re");
  for (const korvane_test::ScannedSource& s : sources) {
    const std::string f = "InitView";
    for (size_t at = s.text.find(f); at != std::string::npos; at = s.text.find(f, at + 1)) {
      if ((at > 0 && IsWordChar(s.text[at - 1])) || IsWordChar(s.text[at + f.size()])) continue;
      const size_t open = at + f.size();
      if (open >= s.text.size() || s.text[open] != '(') continue;
      const size_t close = SkipGroup(s.text, open);
      if (close == std::string::npos) continue;
      const std::vector<std::string> args = SplitTopLevel(s.text.substr(open + 1, close - open - 2));
      if (args.size() != 2) continue;
      // Declarations, and overrides handing their own arguments on.
      if (args[1] == "columnCount" || args[1].rfind("int", 0) == 0 || args[0].rfind("const ", 0) == 0) continue;
      const std::string where = s.path + ":" + std::to_string(std::count(s.text.begin(), s.text.begin() + long(at), '\n') + 1) +
                                " InitView(" + Collapse(args[0] + ", " + args[1]) + ")";
      const std::optional<int> count = ColumnCount(args[1], s, sources);
      if (!count) {
        scan.unread.push_back(where + "  (column count not read)");
        continue;
      }
      std::vector<std::string> sections;
      std::smatch m;
      if (std::regex_match(args[0], m, kLiteral)) {
        sections.push_back(m[1]);
      } else {
        for (const ComputedSection& c : kComputedSections)
          if (c.file == s.name && c.argument == args[0]) {
            sections = c.sections;
            computedUsed.insert(c.file + ": " + c.argument);
          }
        if (sections.empty()) scan.unread.push_back(where + "  (section not read)");
      }
      for (const std::string& section : sections) {
        if (std::find(std::begin(kUntitledSections), std::end(kUntitledSections), section) !=
            std::end(kUntitledSections)) {
          untitledUsed.insert(section);
          continue;
        }
        auto same = std::find_if(scan.views.begin(), scan.views.end(),
                                 [&](const ViewColumns& v) { return v.section == section; });
        std::set<int> neverShown;
        if (auto table = korvane_test::ArrayInitializer(s.text, "kNeverShown"))
          for (int id : korvane_test::ArrayIntegers(*table, -1)) neverShown.insert(id);
        if (same == scan.views.end()) {
          scan.views.push_back({section, *count, neverShown});
        } else {
          same->count = std::max(same->count, *count);
          std::set<int> both;
          std::set_intersection(same->neverShown.begin(), same->neverShown.end(), neverShown.begin(), neverShown.end(),
                                std::inserter(both, both.begin()));
          same->neverShown = both;
        }
      }
    }
  }
  for (const ComputedSection& c : kComputedSections)
    if (computedUsed.count(c.file + ": " + c.argument) == 0) scan.stale.push_back(c.file + ": " + c.argument);
  for (const char* section : kUntitledSections)
    if (untitledUsed.count(section) == 0) scan.stale.push_back(std::string("untitled section ") + section);
  return scan;
}

// The position menu's texts by section: its table's entries
// {column, L"section", text, command id}; separators name no section.
std::map<std::string, std::set<int>> HoldMenuTexts() {
  std::map<std::string, std::set<int>> texts;
  for (const korvane_test::ScannedSource& s :
       korvane_test::ReadSources(KORVANE_SOURCE_DIR, {"client/trade/TradeViews/views/HoldCommands.cpp"})) {
    const auto table = korvane_test::ArrayInitializer(s.text, "kHoldMenu");
    if (!table) continue;
    static const std::regex kItem(R"re(\{\s*\d+\s*,\s*L"(\w+)"\s*,\s*(\d+)\s*,)re");
    for (auto it = std::sregex_iterator(table->begin(), table->end(), kItem); it != std::sregex_iterator(); ++it)
      texts[(*it)[1]].insert(std::stoi((*it)[2]));
  }
  return texts;
}

korvane_test::PluginTexts TradeViewsTexts() {
  korvane_test::PluginTexts p;
  p.section = "TradeViews";
  p.sourceFile = "client/trade/TradeViews/config/LangPack.TradeViews.txt";
  p.folders = {kFolder};
  // TDisplayLang's Text(number), GetText(section, n) and SelfDefineText(n),
  // called on the module's one instance, the helpers bound to SelfDefine
  // and the functions that hand a number on to one of them.
  p.lookups = {{"Text", 0}, {"lang.Text", 0}, {"GetDisplayLang().Text", 0},
               {"lang.GetText", 1, 0}, {"GetDisplayLang().GetText", 1, 0}, {"ShowFailure", 0}};
  for (const char* helper : {"SelfDefineText", "lang.SelfDefineText", "GetDisplayLang().SelfDefineText", "FastText",
                             "Self", "DialogText", "OrderText", "T", "HoldSelfText", "SelfDefine"})
    p.lookups.push_back({helper, 0, -1, false, "SelfDefine"});
  for (const char* helper : {"AskAboutPosition", "TypedQuantity", "OrderAction"})
    p.lookups.push_back({helper, 1, -1, false, "SelfDefine"});
  p.lookups.push_back({"LegColumnTitle", 0, -1, false, "SpreadSub"});
  p.computed = Computed();
  p.sectionBase = korvane_test::SectionBasesFrom(SectionBases());
  return p;
}

std::vector<korvane_test::ComputedTexts> Computed() {
  std::vector<korvane_test::ComputedTexts> computed = {
      // TDisplayLang itself: the helpers passing their caller's number on.
      {"DisplayLang.h", "base[18] + n", {}, "SelfDefineText's text"},
      {"DisplayLang.cpp", "n", {}, "GetText's SelfDefine text"},
      {"DisplayLang.cpp", "base[entry.slot] + n", {}, "GetText's text"},
      // Its code tables.
      {"DisplayLang.cpp", "entry.number", {}, "ParseBy's texts", "kParseState,kParse145,kParseFlag,kParsePos", 1},
      {"DisplayLang.cpp", "FindNumber(kDirect, c, kEmpty)", {}, "DirectText", "kDirect", 1},
      {"DisplayLang.cpp", "FindNumber(kOffset, c, kNoneText)", {{505, 505}}, "OffsetText", "kOffset", 1},
      {"DisplayLang.cpp", "FindNumber(kSide, c, kNoneText)", {{505, 505}}, "SideText", "kSide", 1},
      {"DisplayLang.cpp", "530 + code", {{530, 534}}, "TriggerTypeText, codes 0-4"},
      {"DisplayLang.cpp", "n == 14 ? 974 : 534 + n", {{534, 549}, {974, 974}}, "SpreadStateText"},
      {"DisplayLang.cpp", "FindNumber(kHedge, hedge[0], kEmpty)", {}, "HedgeText", "kHedge", 1},
      {"DisplayLang.cpp", "FindNumber(kState, state, kEmpty)", {}, "OrderStateText", "kState", 1},
      {"DisplayLang.cpp", "FindNumber(kKind, c, kEmpty)", {}, "OrderKindText", "kKind", 1},
      {"DisplayLang.cpp", "FindNumber(kTriggerCond, c, kEmpty)", {}, "TriggerCondText", "kTriggerCond", 1},
      {"DisplayLang.cpp", "FindNumber(kYesNo, c, kEmpty)", {}, "YesNoText", "kYesNo", 1},
      {"DisplayLang.cpp", "FindNumber(kPriceSide, c, kEmpty)", {}, "PriceSideText", "kPriceSide", 1},
      {"DisplayLang.cpp", "FindNumber(kOrderType, c, kEmpty)", {}, "OrderTypeText", "kOrderType", 1},
      {"DisplayLang.cpp", "FindNumber(kTriggerPrice, c, kEmpty)", {}, "TriggerPriceText", "kTriggerPrice", 1},
      {"DisplayLang.cpp", "FindNumber(kOrderFlag, c, kEmpty)", {}, "OrderFlagText", "kOrderFlag", 1},
      {"DisplayLang.cpp", "FindNumber(kValid, c, kEmpty)", {}, "ValidTypeText", "kValid", 1},
      {"DisplayLang.cpp", "FindNumber(kPriceType, c, kEmpty)", {}, "OrderPriceTypeText", "kPriceType", 1},
      {"DisplayLang.cpp", "FindNumber(kStrategy, c, kEmpty)", {}, "StrategyText", "kStrategy", 1},
      {"DisplayLang.cpp", "FindNumber(kWay, c, kEmpty)", {}, "OrderWayText", "kWay", 1},
      // Helpers bound to SelfDefine, passing their caller's number on.
      {"OrderActions.cpp", "n", {}, "SelfDefine's text"},
      {"FastModify.cpp", "n", {}, "FastText's text"},
      {"HoldCommands.cpp", "n", {}, "HoldSelfText's text"},
      {"HoldCommands.cpp", "text", {}, "AskAboutPosition's text"},
      {"HoldMenu.cpp", "n", {}, "Self's text"},
      {"ModifyDialogs.cpp", "n", {}, "DialogText's text"},
      {"ModifyDialogs.cpp", "textNumber", {}, "ShowFailure's text"},
      {"OrderCommands.cpp", "n", {}, "OrderText's text"},
      {"OrderCommands.cpp", "prompt", {}, "OrderAction's text"},
      {"SpreadOrderLines.cpp", "n", {}, "T's text"},
      {"StrategicInfo.cpp", "n", {}, "T's text"},
      {"StrategicReport.cpp", "n", {}, "T's text"},
      {"StrategicReport.cpp", "L\"SpreadSub\", column", {}, "LegColumnTitle's text"},
      {"Factory.cpp", "keepLight", {}, "MakePage's new T(keepLight): a constructor, no text"},
      // Numbers chosen in the calling function or by a table.
      {"Startup.cpp", "c.caption", {}, "the frame classes' captions", "kFrameClasses", 3},
      {"ThemeControls.cpp", "L\"HoldMenu\", number", {}, "the position dialogs' titles", "kTitles", -1},
      {"FundInfo.cpp", "141 + c / 2 + 3 * r", {{141, 168}}, "the fund card's 28 labels"},
      {"FundSummary.cpp", "kSummarySection, item.id", {{0, 14}}, "the fund summary's 15 items", "", -1,
       "FundSummaryCfg"},
      {"GridOrder.cpp", "text", {{112, 112}, {471, 472}, {480, 480}}, "ConfirmCancel's questions"},
      {"HoldCommands.cpp", "row, rule.question", {{314, 314}, {469, 469}}, "the close rules' questions"},
      {"HoldInfo.cpp", "lang.base[32] + n", {}, "the commodity types of the type filter", "kHoldTypeTexts", -1,
       "base[32]"},
      {"HoldInfo.cpp", "lang.base[30] + (p.PositionValue2 > 0 ? 0 : p.PositionValue2 < 0 ? 1 : 2)", {{0, 2}},
       "the moneyness texts", "", -1, "base[30]"},
      // One name for two numbers: the option's moneyness, and TypedQuantity's
      // text passed on (its callers' numbers are read at their calls).
      {"HoldMenu.cpp", "text", {{142, 144}}, "the option's moneyness"},
      {"HoldMenu.cpp", "zeroText", {}, "the dialogs' zero-quantity texts", "kQuantityZeroText", -1},
      {"HoldMenu.cpp", "price_, zeroText", {}, "the dialogs' zero-quantity texts", "kQuantityZeroText", -1},
      {"MatchInfo.cpp", "title", {}, "the fill views' titles", "=title"},
      {"ModifyDialogs.cpp", "l.text", {}, "the dialog's labels", "labels", 0},
      // The opener's title text, else the kind's own (the strategy view
      // opens with 335).
      {"SpdSubDetail.cpp", "text", {{229, 229}, {271, 271}, {335, 335}, {344, 344}}, "the detail panels' titles"},
      {"SpreadPicker.cpp", "s.text", {}, "the kind suffixes", "kSuffixes", 1},
      {"StrategicInfo.cpp", "number", {{145, 145}}, "the strategy order states", "kStates", 1},
      {"TradeParamPages.cpp", "94 + r.Value1", {{94, 98}}, "the price-seek modes 0-4"},
      {"View.cpp", "entry.title", {}, "the list views' titles", "kTable", 2},
  };
  // The position menu's items, each with its section.
  for (const auto& [section, ids] : HoldMenuTexts())
    for (int id : ids)
      computed.push_back({"HoldCommands.cpp", "item.section, item.text", {{id, id}}, "the position menu", "", -1, section});
  // Every view's column titles, by its section and column count.
  for (const ViewColumns& v : ScanViewColumns().views) {
    std::vector<korvane_test::IdRange> titled;
    for (int id = 0; id < v.count; ++id)
      if (v.neverShown.count(id) == 0) titled.push_back({id, id});
    for (const char* call : {"section_.c_str(), e.id", "section_.c_str(), entry.id"})
      computed.push_back({"ColumnOps.cpp", call, titled, "column titles of " + v.section, "", -1, v.section});
  }
  return computed;
}

}  // namespace

TEST(TradeViewsTexts, TheSectionTablesAreRead) {
  const std::map<std::string, std::set<int>> menu = HoldMenuTexts();
  ASSERT_EQ(menu.count("HoldMenu"), 1u);
  EXPECT_EQ(menu.at("HoldMenu").size(), 23u);
  EXPECT_EQ(menu.count("OrderMenu"), 1u);
  EXPECT_EQ(menu.count("SelfDefine"), 1u);
  const std::map<std::string, int> bases = SectionBases();
  EXPECT_EQ(bases.count("SelfDefine"), 1u);
  EXPECT_EQ(bases.count("OrderInfo"), 1u);
  EXPECT_EQ(bases.count("base[37]"), 1u);
  EXPECT_GE(bases.size(), 30u + 38u);
}

// The column titles are listed from the views' InitView calls: each call is
// read, every view's section has its count, and the fund views' sections
// are among them.
TEST(TradeViewsTexts, EveryViewsColumnsAreRead) {
  const ColumnScan scan = ScanViewColumns();
  EXPECT_TRUE(scan.unread.empty()) << "InitView calls not read:\n" << korvane_test::JoinLines(scan.unread);
  EXPECT_TRUE(scan.stale.empty()) << "listed sections no call names:\n" << korvane_test::JoinLines(scan.stale);
  std::map<std::string, int> counts;
  for (const ViewColumns& v : scan.views) counts[v.section] = v.count;
  EXPECT_EQ(counts["OrderInfo"], 43);
  for (const ViewColumns& v : scan.views) {
    if (v.section == "PendInfo") {
      EXPECT_EQ(v.neverShown, (std::set<int>{16, 17, 30, 31}));
    }
  }
  EXPECT_EQ(counts["MultiFundInfo"], 28);
  EXPECT_EQ(counts["SpdHoldInfo"], 11);
  EXPECT_EQ(counts.count("FundInfo"), 0u);
  EXPECT_GE(counts.size(), 25u);
}

// The position menu's option items (their dialogs take the same texts as
// titles) read as the order each sends: order type '5' exercises, '6'
// abandons the exercise, 'F' and 'G' set the self-close of a bought and of
// a sold option, in each language of the installation.
TEST(TradeViewsTexts, ThePositionMenusOptionItemsNameTheOrderTheySend) {
  struct Item {
    int number;  // HoldMenu's base 355 plus the item's text number
    const wchar_t* texts[3];
  };
  const Item items[] = {
      {355 + 17, {L"行权", L"行權", L"Exercise"}},
      {355 + 18, {L"放弃行权", L"放棄行權", L"Abandon exercise"}},
      {355 + 21, {L"期权自对冲", L"期權自對沖", L"Self-close the option"}},
      {355 + 22, {L"履约自对冲", L"履約自對沖", L"Self-close after assignment"}},
  };
  std::vector<korvane_test::TextUse> uses;
  for (const Item& item : items) uses.push_back({item.number, "position menu"});
  for (int type = 0; type < 3; ++type) {
    const std::map<int, std::wstring> shipped = korvane_test::InstalledTexts(KORVANE_DIST, "TradeViews", uses, type);
    for (const Item& item : items) {
      SCOPED_TRACE(testing::Message() << "text " << item.number << ", language " << type);
      EXPECT_TRUE(shipped.at(item.number) == item.texts[type]);
    }
  }
}

KORVANE_TEXT_NUMBER_TESTS(TradeViewsTexts, TradeViewsTexts)
