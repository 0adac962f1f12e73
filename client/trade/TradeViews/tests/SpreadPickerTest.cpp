// The spread contract picker on FuncPanels' fake selection dialog and the
// ClientLink fake: the tree's branches (local spreads, delayed markets,
// other exchanges), English series months, the chosen pane's limits and
// order, and the quote view's command 43 (the picked list on OK only).
#include <string>
#include <vector>

#include "CombQuote.h"
#include "DataView.h"
#include "Globals.h"
#include "SpreadPicker.h"
#include "TradeViewsFixture.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using fakes::FakeSelContract;
using tradeviews::SpreadPicker;

// The helpers flatten the fake dialog's contents to strings, so a test compares a whole tree or
// pane at once and a failure shows the order as well as the missing entry.
class SpreadPickerTest : public TradeViewsTest {
 protected:
  // The tree as "level:key" lines, in order.
  static std::vector<std::string> Tree(const FakeSelContract& dialog) {
    std::vector<std::string> out;
    for (const auto& node : dialog.tree) out.push_back(std::to_string(node.level) + ":" + node.key);
    return out;
  }
  // Reads what the dialog displays. Picker.Chosen() is the picker's own list, and the tests
  // compare both because they must stay in step.
  static std::vector<std::string> ChosenCodes(const FakeSelContract& dialog) {
    std::vector<std::string> out;
    for (const auto& item : dialog.chosen) out.emplace_back(item.Code);
    return out;
  }
};

TEST_F(SpreadPickerTest, TheTreePlacesSpreadsDelayedMarketsAndOtherExchangesInTheirBranches) {
  // Each entry tests one placement rule. SPD needs no commodity to get its branch, the type 'D'
  // commodity is dropped, the asterisk sends CME* under the delayed markets, ASX goes under the
  // other exchanges, TERVANIC keeps a branch of its own, and KRX has no commodities and so no
  // node.
  link_.AddExchange("SPD", "Spreads");
  link_.AddCommodity("SHFE|F|CU", 'F', "copper");
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddCommodity("SHFE|D|XX", 'D', "left out");
  link_.AddCommodity("ABC|F|AB", 'F', "abc");
  link_.AddCommodity("CME*|F|ES", 'F', "delayed e-mini");
  link_.AddCommodity("ASX|F|AP", 'F', "asx");
  link_.AddCommodity("TERVANIC|F|TV", 'F', "tervanic");
  link_.AddExchange("KRX", "no commodities");
  Start();
  FakeSelContract* dialog = panels_.OfferSelContract();
  // The picker holds on to this list, so it must outlive the picker.
  std::vector<std::string> result;
  SpreadPicker picker(dialog, result);
  picker.FillTree();
  // A commodity sits at level 2 below a top-level exchange, but at level 3 where a grouping branch
  // comes in between, as for "3:ASX|F|AP".
  const std::vector<std::string> expected = {
      "1:SPD",            "2:Local Spread", "1:SHFE",       "2:SHFE|F|CU",    "1:ABC",
      "2:ABC|F|AB",       "1:Delayed Market", "2:CME*",     "3:CME*|F|ES",    "1:Other Exchange",
      "2:ASX",            "3:ASX|F|AP",     "1:TERVANIC",   "2:TERVANIC|F|TV"};
  EXPECT_EQ(Tree(*dialog), expected);
  // Stops the test before the index checks below if the tree came out too short.
  ASSERT_GE(dialog->tree.size(), 4u);
  EXPECT_EQ(dialog->tree[0].text, L"#760");
  // The caption joins the code and the exchange's name, while the node's key stays the bare code.
  EXPECT_EQ(dialog->tree[2].text, L"SHFE【Shanghai】");
  EXPECT_EQ(dialog->tree[3].text, L"copper#766");
}

TEST_F(SpreadPickerTest, WithoutAnSpdExchangeThereIsNoSpreadBranch) {
  link_.AddCommodity("SHFE|F|CU", 'F', "copper");
  Start();
  FakeSelContract* dialog = panels_.OfferSelContract();
  std::vector<std::string> result;
  // The picker is gone after this line. The tree can still be read because it belongs to the fake
  // dialog.
  SpreadPicker(dialog, result).FillTree();
  EXPECT_EQ(Tree(*dialog), (std::vector<std::string>{"1:SHFE", "2:SHFE|F|CU"}));
}

TEST_F(SpreadPickerTest, EnglishSeriesShowTheMonthThenTheYearsDigits) {
  // In English (1033) the last two digits are the month and those before it the year: "2409" gives
  // " SEP24" and "409" gives " SEP4", leading space included. Month 13 does not exist and "12409"
  // has too many digits, so both stay as they are, as does everything under Chinese (2052).
  struct Case {
    int language;
    const char* key;
    const wchar_t* text;
  } const cases[] = {
      {1033, "DCE|O|M|2409", L" SEP24"}, {1033, "DCE|O|M|409", L" SEP4"},   {2052, "DCE|O|M|2409", L"2409"},
      {1033, "DCE|O|M|2413", L"2413"},   {1033, "DCE|O|M|12409", L"12409"}, {1033, "DCE|O|M|2401", L" JAN24"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpreadPicker::SeriesText(c.key, c.language), c.text) << c.key;
}

TEST_F(SpreadPickerTest, AddingAllOfEightHundredContractsStopsAtFiveHundred) {
  for (int i = 0; i < 800; ++i) link_.AddContract("SHFE|F|CU|" + std::to_string(3000 + i));
  Start();
  FakeSelContract* dialog = panels_.OfferSelContract();
  std::vector<std::string> result;
  SpreadPicker picker(dialog, result);
  // The fake has no real tree to click, so the selected key, its level and its parent are set by
  // hand before the picker is asked for the node's contracts.
  dialog->selectedKey = "SHFE|F|CU";
  dialog->selectedLevel = 2;
  dialog->parentKey = "SHFE";
  picker.ShowNodeItems();
  // The limit applies to the chosen pane only; the node's list still shows all 800 contracts.
  ASSERT_EQ(dialog->list.size(), 800u);
  EXPECT_EQ(dialog->currentList, 0) << "the first row is selected";
  picker.AddAllChosen();
  // The picker's keys and the dialog's rows must stop at the same number, or row indexes would no
  // longer point at the right keys.
  EXPECT_EQ(picker.Chosen().size(), 500u);
  EXPECT_EQ(dialog->chosen.size(), 500u);
  // A key chosen already is refused.
  dialog->checkedList = {0};
  picker.AddChosen();
  EXPECT_EQ(picker.Chosen().size(), 500u);
}

TEST_F(SpreadPickerTest, MovingTheThirdAndFifthToTheTopKeepsTheRestInOrder) {
  Start();
  FakeSelContract* dialog = panels_.OfferSelContract();
  std::vector<std::string> result = {"k1", "k2", "k3", "k4", "k5", "k6"};
  SpreadPicker picker(dialog, result);
  // Copies the caller's list into the picker and fills the pane. Without it there would be nothing
  // to move.
  picker.LoadChosen();
  // Row indexes count from zero, so these are k3 and k5.
  dialog->checkedChosen = {2, 4};
  picker.MoveChosenToTop();
  const std::vector<std::string> expected = {"k3", "k5", "k1", "k2", "k4", "k6"};
  EXPECT_EQ(picker.Chosen(), expected);
  EXPECT_EQ(ChosenCodes(*dialog), expected);
  // The checks follow the moved rows to 0 and 1, so pressing the button again would act on the
  // same keys.
  EXPECT_EQ(dialog->checkedChosen, (std::vector<int>{0, 1}));
  EXPECT_EQ(result.front(), "k1") << "the caller's list changes on OK only";
  // Removing takes the key out of the pane and the list.
  dialog->checkedChosen = {0};
  picker.RemoveChosen();
  EXPECT_EQ(picker.Chosen().front(), "k5");
  EXPECT_EQ(ChosenCodes(*dialog).front(), "k5");
}

TEST_F(SpreadPickerTest, TheQuoteViewTakesThePickedListOnOkAndKeepsItsOwnOnCancel) {
  link_.AddContract("SHFE|F|CU|2309");
  link_.AddContract("SHFE|F|CU|2310");
  // Written before the view is made, because the view loads its list when it is constructed.
  WriteFile("TradeViews.SelfSpread.pri", "SHFE|F|CU|2309\n");
  Start();
  tradeviews::TCombQuote view(0);
  ASSERT_EQ(view.Keys(), (std::vector<std::string>{"SHFE|F|CU|2309"}));
  VCMenu* menu = view.Menu();
  EXPECT_NE(menu->GetEnabled(menu->GetMenuInd(43u)), 0);
  // The user adds CU2310 and cancels: nothing changes.
  auto addSecond = [](FakeSelContract& d) {
    // Plays the user through the dialog's events: event 0 lists the selected node's contracts, row
    // 1 of them is CU2310, and event 2 adds the checked row. The list must be filled before the
    // row is checked.
    d.selectedKey = "SHFE|F|CU";
    d.selectedLevel = 2;
    d.parentKey = "SHFE";
    d.Fire(0);
    d.checkedList = {1};
    d.Fire(2);
  };
  FakeSelContract* cancelled = panels_.OfferSelContract();
  // RunCommand returns only after the dialog has closed, so the user's part has to run from inside
  // the modal call.
  cancelled->whileModal = addSecond;
  view.RunCommand(43);
  EXPECT_EQ(cancelled->shown, 1);
  EXPECT_EQ(cancelled->title, L"#759");
  // The pane did hold both keys, which shows that cancelling threw away a real change.
  EXPECT_EQ(ChosenCodes(*cancelled), (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));
  EXPECT_EQ(view.Keys(), (std::vector<std::string>{"SHFE|F|CU|2309"}));
  EXPECT_EQ(ReadFile("TradeViews.SelfSpread.pri"), "SHFE|F|CU|2309\n");
  // The same with OK: the view's list and its file.
  FakeSelContract* confirmed = panels_.OfferSelContract();
  // Event 1 is OK. It comes after the same steps as before, so the confirmation is the only
  // difference between the two runs.
  confirmed->whileModal = [&](FakeSelContract& d) {
    addSecond(d);
    d.Fire(1);
  };
  view.RunCommand(43);
  EXPECT_EQ(view.Keys(), (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));
  EXPECT_EQ(ReadFile("TradeViews.SelfSpread.pri"), "SHFE|F|CU|2309\nSHFE|F|CU|2310\n");
  // The view lives on the stack, so the data view must forget its address before the test returns.
  tradeviews::GetDataView().RemoveView(&view);
}

}  // namespace
}  // namespace tvtest
