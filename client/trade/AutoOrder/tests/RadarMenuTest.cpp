// The contract selection menu over FuncPanels' recording selector and
// ClientLink's fake: the exchange tree, the contract list, the chosen list
// and what reaches the owner.
#include "RadarFixture.h"

namespace autoorder_radar_test {
namespace {

using autoorder::CodeSelectMenu;
using fakes::FakeSelContract;

const char kShanghaiGbk[] = "\xc9\xcf\xc6\xda\xcb\xf9";  // 上期所
const char kCopperGbk[] = "\xcd\xad";                      // 铜
const char kSugarGbk[] = "\xb0\xd7\xcc\xc7";              // 白糖

class AutoOrderRadarMenu : public RadarFixture {
 protected:
  void SetUp() override {
    RadarFixture::SetUp();
    // SHFE: a named future and option; SPD: a listed spread exchange; DCE:
    // spreads only; ZCE: a future without a name; an empty line and an
    // exchange ClientLink does not know.
    ShipExchanges({"SHFE", "SPD", "DCE", "ZCE", "", "XYZ"});
    link.AddExchange("SHFE", kShanghaiGbk);
    link.AddCommodity("SHFE|F|CU", 'F', kCopperGbk);
    link.AddCommodity("SHFE|O|CU", 'O', kCopperGbk);
    // A named spread on a listed exchange that still gets no node: under SHFE the tree test
    // expects only the future and the option.
    link.AddCommodity("SHFE|S|CU", 'S', kCopperGbk);
    link.AddSeries("SHFE|O|CU|2105", "SHFE|O|CU");
    // The higher strike is added first, so the ascending order expected of the series list cannot
    // come from insertion order.
    link.AddStrike("SHFE|O|CU|2105", 70000, "70000", "SHFE|O|CU|2105|C|70000", "SHFE|O|CU|2105|P|70000");
    link.AddStrike("SHFE|O|CU|2105", 69000, "69000", "SHFE|O|CU|2105|C|69000", "SHFE|O|CU|2105|P|69000");
    for (const char* c : {"SHFE|F|CU|2105", "SHFE|F|CU|2106"}) {
      link.AddContract(c);
      // c + 10 steps over "SHFE|F|CU|", ten characters, and leaves the date: the first contract's
      // text is the copper name followed by " 2105".
      link.SetContractTexts(c, std::string(kCopperGbk) + " " + (c + 10), "");
    }
    link.AddExchange("SPD", "SPD");
    link.AddCommodity("SPD|F|X", 'F', "X");
    link.AddExchange("DCE", "DCE");
    link.AddCommodity("DCE|S|A", 'S', "A");
    link.AddCommodity("DCE|M|B", 'M', "B");
    link.AddExchange("ZCE", "ZCE");
    link.AddCommodity("ZCE|F|SR", 'F', "");
    // Each menu needs a selector offered before it is built. A test that builds another menu
    // offers again first, so that selector points at the one the new menu fills.
    selector = funcs.OfferSelContract();
  }
  // The menu takes its starting list from owner.codes, so a test sets those before calling this.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  std::unique_ptr<CodeSelectMenu> Menu() {
    auto menu = std::make_unique<CodeSelectMenu>(form, &owner, folder.string());
    EXPECT_TRUE(menu->Build());
    return menu;
  }
  std::vector<std::wstring> TreeTexts() const {
    std::vector<std::wstring> out;
    for (const auto& n : selector->tree) out.push_back(std::to_wstring(n.level) + L":" + n.text);
    return out;
  }
  std::vector<std::wstring> ListTexts(const std::vector<korvane::SelContractItem>& items) const {
    std::vector<std::wstring> out;
    for (const auto& i : items) out.push_back(FakeSelContract::TextOf(i));
    return out;
  }
  // The three fields are what the menu's handler sees when event 0 reports a tree selection, so
  // they are set before Fire.
  void SelectNode(const std::string& key, int level, const std::string& parent) {
    selector->selectedKey = key;
    selector->selectedLevel = level;
    selector->parentKey = parent;
    selector->Fire(0);
  }
  FakeSelContract* selector = nullptr;
  MenuOwner owner;
};

// The tree: SPD never, spreads-only and unnamed-only exchanges absent, GBK
// names shown as their characters, option series below their commodity;
// with show-codes the tree is rebuilt with keys and no series.
TEST_F(AutoOrderRadarMenu, TheTreeListsNamedListableCommoditiesAndRebuildsWithCodes) {
  auto menu = Menu();
  EXPECT_EQ(selector->title, Text(1040));
  EXPECT_EQ(selector->treeEnds, 1);
  // Both nodes carry the same commodity name; only the appended text tells the future from the
  // option.
  const std::wstring future = std::wstring(L"\u94dc") + Text(1826), option = std::wstring(L"\u94dc") + Text(42);
  EXPECT_EQ(TreeTexts(), (std::vector<std::wstring>{L"1:SHFE[\u4e0a\u671f\u6240]", L"2:" + future, L"2:" + option,
                                                    L"3:2105"}));
  ASSERT_EQ(selector->tree.size(), 4u);
  EXPECT_EQ(selector->tree[0].key, "SHFE");
  EXPECT_EQ(selector->tree[1].key, "SHFE|F|CU");
  // The node shows just "2105" but carries its whole key, the form in which a series is later
  // selected.
  EXPECT_EQ(selector->tree[3].key, "SHFE|O|CU|2105");

  // The selector empties its tree before it tells of the box.
  selector->tree.clear();
  selector->showCodes = true;
  selector->Fire(12);
  // ZCE appears now because a key needs no name, while DCE stays out since it still has only
  // spreads. Exchanges keep their bracketed names; only the commodities change to keys.
  EXPECT_EQ(TreeTexts(), (std::vector<std::wstring>{L"1:SHFE[\u4e0a\u671f\u6240]", L"2:SHFE|F|CU", L"2:SHFE|O|CU",
                                                    L"1:ZCE[ZCE]", L"2:ZCE|F|SR"}));
}

TEST_F(AutoOrderRadarMenu, ContractListsOfAnExchangeACommodityAndASeries) {
  link.AddCommodity("SHFE|M|AL", 'M', "AL");
  link.SetCoverMode("SHFE|M|AL", 'N');
  link.AddContract("SHFE|M|AL|2105");
  auto menu = Menu();
  struct Case {
    std::string key, parent;
    int level;
    std::vector<std::string> codes;
  } cases[] = {
      // Futures and the spread whose cover mode is 'N'; never the options.
      {"SHFE", "", 1, {"SHFE|F|CU|2105", "SHFE|F|CU|2106", "SHFE|M|AL|2105"}},
      {"SHFE|F|CU", "SHFE", 2, {"SHFE|F|CU|2105", "SHFE|F|CU|2106"}},
      // Strikes ascending, each call then put.
      {"SHFE|O|CU|2105", "SHFE|O|CU", 3,
       {"SHFE|O|CU|2105|C|69000", "SHFE|O|CU|2105|P|69000", "SHFE|O|CU|2105|C|70000", "SHFE|O|CU|2105|P|70000"}},
  };
  for (const Case& c : cases) {
    SelectNode(c.key, c.level, c.parent);
    std::vector<std::string> codes;
    // The comparison is exact, so an entry left over from the previous case would fail it.
    for (const auto& item : selector->list) codes.push_back(autoorder::ItemContractText(item));
    EXPECT_EQ(codes, c.codes) << c.key;
    EXPECT_EQ(selector->currentList, 0) << c.key;
  }
  SelectNode("SHFE|F|CU", 2, "SHFE");
  EXPECT_EQ(ListTexts(selector->list),
            (std::vector<std::wstring>{L"\u94dc 2105", L"\u94dc 2106"}));
  // With no key the list is emptied, not left with the futures just shown.
  selector->selectedKey.clear();
  selector->Fire(0);
  EXPECT_TRUE(selector->list.empty());
}

TEST_F(AutoOrderRadarMenu, AddingKeepsOneCopyAndAddAllStopsAtFiveHundred) {
  auto menu = Menu();
  SelectNode("SHFE|F|CU", 2, "SHFE");
  // The checked values are row indices: row 0 is the 2105 contract. Event 2 adds the checked rows.
  selector->checkedList = {0};
  selector->Fire(2);
  selector->Fire(6);  // the same contract by a double click
  EXPECT_EQ(menu->ChosenCodes(), (std::vector<std::string>{"SHFE|F|CU|2105"}));
  // The menu's codes and the selector's rows are two lists that must stay in step, so both are
  // checked after a change.
  EXPECT_EQ(selector->chosen.size(), 1u);

  link.AddCommodity("SHFE|F|ZN", 'F', "ZN");
  std::vector<std::string> all;
  // More than one page of ClientLink's 1,024.
  for (int i = 0; i < 1100; ++i) {
    char code[40];
    // Zero padding makes text order and number order agree, so all[i] is the code expected in row
    // i.
    std::snprintf(code, sizeof code, "SHFE|F|ZN|%04d", i);
    link.AddContract(code);
    all.emplace_back(code);
  }
  for (std::size_t already : {std::size_t(100), std::size_t(500)}) {
    owner.codes.assign(all.begin(), all.begin() + long(already));
    selector = funcs.OfferSelContract();
    auto again = Menu();
    EXPECT_EQ(again->ChosenCodes().size(), already);
    SelectNode("SHFE|F|ZN", 2, "SHFE");
    ASSERT_EQ(selector->list.size(), 1100u);
    selector->Fire(4);
    // Codes already chosen are skipped and do not count. From 100, rows 100 to 499 are added and
    // the list stops at 500. From 500, the first 500 rows are duplicates and row 500 still goes
    // in, giving 501: the limit ends the run after an addition and does not prevent the first one.
    const std::size_t expected = already == 100 ? 500 : 501;
    ASSERT_EQ(again->ChosenCodes().size(), expected) << already;
    EXPECT_EQ(selector->chosen.size(), expected) << already;
    // Nothing twice, in list order.
    EXPECT_EQ(again->ChosenCodes().back(), all[expected - 1]) << already;
  }
}

TEST_F(AutoOrderRadarMenu, MovingItemsToTheTopKeepsTheirOrderAndSelectsThem) {
  for (int i = 1; i <= 6; ++i) {
    const std::string code = "SHFE|F|CU|210" + std::to_string(i);
    link.AddContract(code);
    owner.codes.push_back(code);
  }
  owner.codes.push_back("SHFE|F|CU|GONE");  // a code ClientLink no longer knows
  auto menu = Menu();
  // Rows 2, 4 and 6 are 2103, 2105 and GONE. They move to the front in that order, and the four
  // others close up behind them in theirs.
  selector->checkedChosen = {2, 4, 6};
  selector->Fire(11);
  const std::vector<std::string> order = {"SHFE|F|CU|2103", "SHFE|F|CU|2105", "SHFE|F|CU|GONE", "SHFE|F|CU|2101",
                                          "SHFE|F|CU|2102", "SHFE|F|CU|2104", "SHFE|F|CU|2106"};
  EXPECT_EQ(menu->ChosenCodes(), order);
  std::vector<std::string> shown;
  for (const auto& item : selector->chosen) shown.push_back(autoorder::ItemContractText(item));
  EXPECT_EQ(shown, order);
  // The checks follow the moved items to their new rows instead of staying on 2, 4 and 6, where
  // other contracts now stand.
  EXPECT_EQ(selector->checkedChosen, (std::vector<int>{0, 1, 2}));
  // Removing takes the code out of the duplicate check too.
  selector->checkedChosen = {0};
  selector->Fire(7);
  // Row 0 was 2103, so its removal brings 2105 to the front.
  EXPECT_EQ(menu->ChosenCodes().front(), "SHFE|F|CU|2105");
  // Event 1 is OK. The owner gets the six remaining codes in their shown order, including the one
  // ClientLink does not know.
  selector->Fire(1);
  ASSERT_EQ(owner.confirmed.size(), 1u);
  EXPECT_EQ(owner.confirmed[0], std::vector<std::string>(order.begin() + 1, order.end()));
}

TEST_F(AutoOrderRadarMenu, OkReportsTheChosenListAndCancelNothing) {
  owner.codes = {"SHFE|F|CU|2106"};
  {
    auto menu = Menu();
    // The callback plays the user while Run has the selector open, so its events arrive before Run
    // returns.
    selector->whileModal = [&](FakeSelContract& s) {
      SelectNode("SHFE|F|CU", 2, "SHFE");
      s.checkedList = {0};
      s.Fire(2);
      // Closed without OK.
    };
    menu->Run();
  }
  EXPECT_TRUE(owner.confirmed.empty());
  selector = funcs.OfferSelContract();
  auto menu = Menu();
  selector->whileModal = [&](FakeSelContract& s) {
    SelectNode("SHFE|F|CU", 2, "SHFE");
    // Rows 0 and 1 are 2105 and 2106. The owner's 2106 is already chosen and keeps its place, so
    // only 2105 is appended, which gives 2106, 2105.
    s.checkedList = {0, 1};
    s.Fire(2);
    s.Fire(1);
  };
  menu->Run();
  ASSERT_EQ(owner.confirmed.size(), 1u);
  EXPECT_EQ(owner.confirmed[0], (std::vector<std::string>{"SHFE|F|CU|2106", "SHFE|F|CU|2105"}));
}

TEST_F(AutoOrderRadarMenu, TheStatusTellsOfContractsOutsideTheQuoteRights) {
  // The right is set on the commodity key, yet the status of its contract 2105 must reflect it.
  link.SetOutsideQuoteRights("SHFE|F|CU");
  link.AddCommodity("SHFE|F|AU", 'F', "AU");
  link.AddContract("SHFE|F|AU|2106");
  link.SetContractTexts("SHFE|F|AU|2106", "AU 2106", "");
  auto menu = Menu();
  SelectNode("SHFE|F|CU", 2, "SHFE");
  selector->checkedList = {0};
  selector->Fire(8);
  EXPECT_EQ(selector->status, L"\u94dc 2105(" + Text(1830) + L")");
  // Nothing selected: the text stays.
  selector->checkedList.clear();
  selector->Fire(8);
  EXPECT_EQ(selector->status, L"\u94dc 2105(" + Text(1830) + L")");
  SelectNode("SHFE|F|AU", 2, "SHFE");
  // A contract within the rights clears the earlier text, unlike an empty selection, which leaves
  // it.
  selector->checkedList = {0};
  selector->Fire(8);
  EXPECT_EQ(selector->status, L"");
}

// For 1033 a key ending in three or four digits is read as year then two-digit month: 2105 gives "
// MAY21" and 605 gives " MAY6". Month 13 has no name, so 2113 leaves just "21", without the space.
// Endings of two or five digits, and the other languages tried here, return the digits unchanged.
TEST(AutoOrderRadarSeries, TheSeriesTextByLanguage) {
  struct Case {
    const char* key;
    int language;
    const wchar_t* text;
  } cases[] = {
      {"SHFE|O|CU|2105", 1033, L" MAY21"}, {"DCE|O|M|605", 1033, L" MAY6"},   {"SHFE|O|CU|2112", 1033, L" DEC21"},
      {"SHFE|O|CU|2113", 1033, L"21"},     {"SHFE|O|CU|2105", 2052, L"2105"}, {"SHFE|O|CU|2105", 1028, L"2105"},
      {"SHFE|O|CU|21050", 1033, L"21050"}, {"SHFE|O|CU|05", 1033, L"05"},
  };
  for (const Case& c : cases) EXPECT_EQ(autoorder::SeriesDisplayText(c.key, c.language), c.text) << c.key;
}

}  // namespace
}  // namespace autoorder_radar_test
