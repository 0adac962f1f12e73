// The plate's contract editor on FuncPanels' contract-selection window: the
// exchange tree from ClientLink, the middle list by tree item and tab, the
// right list from the plate, and each button's effect on the selection and,
// on OK, on the plate.
#include <cstring>
#include <tuple>

#include "BoardFixture.h"
#include "CommodityPicker.h"
#include "korvane/ClientLinkRefData.h"

namespace boardtest {
namespace {

using fakes::FakeSelContract;
using quoteboard::CommodityPicker;
using quoteboard::PlateInfo;
using quoteboard::PlateRow;

std::string Code(const korvane::SelContractItem& item) { return std::string(item.Code, strnlen(item.Code, 101)); }

std::string RowText(const PlateRow& row) {
  if (row.IsSpread) return "spread " + std::string(row.SpreadCode);
  return static_cast<const korvane::TContractEntry*>(row.Contract)->ContractNo;
}

std::vector<std::string> RowTexts(const std::vector<PlateRow>& rows) {
  std::vector<std::string> out;
  for (const PlateRow& r : rows) out.push_back(RowText(r));
  return out;
}

class CommodityPickerTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    for (int id : {110, 117, 121, 122, 124, 135}) lang_.texts[id] = L"t" + std::to_wstring(id);
    link_.AddExchange("ZCE", "\xe9\x83\x91\xe5\x95\x86\xe6\x89\x80");  // UTF-8
    link_.AddExchange("SHFE", "Shanghai");
    link_.AddExchange("SPD", "Spreads");
    link_.AddExchange("SGE", "Gold");
    link_.AddExchange("SZSE", "Shenzhen");
    link_.AddExchange("CHN", "Index");
    link_.AddExchange("XYZ", "Elsewhere");
    link_.AddExchange("ABC*", "Late");
    link_.AddExchange("EMPTY", "Nothing");
    link_.AddCommodity("ZCE|F|AP", 'F', "\xe8\x8b\xb9\xe6\x9e\x9c");
    link_.AddCommodity("ZCE|O|AP", 'O', "AP options");
    link_.SetCommodityFlags("ZCE|O|AP", 8);  // not shown
    link_.AddCommodity("ZCE|Z|AP", 'Z', "AP main");
    link_.SetCommodityFlags("ZCE|Z|AP", 8);  // shown: only bit 0 hides a 'Z'
    link_.AddCommodity("ZCE|D|XX", 'D', "never");
    link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
    link_.AddCommodity("SGE|F|AU", 'F', "Gold");
    link_.AddCommodity("SZSE|F|00", 'F', "Shares");
    link_.AddCommodity("SPD|s|CU", 's', "CU spread", "SHFE|F|CU");
    link_.AddCommodity("SPD|m|AP", 'm', "AP spread", "ZCE|F|AP");
    link_.AddCommodity("SPD|s|NL", 's', "no leg");
    link_.AddCommodity("SPD|s|SZ", 's', "SZ spread", "SZSE|F|00");
    link_.AddCommodity("SPD|s|AU", 's', "AU spread", "SGE|F|AU");
    link_.AddCommodity("CHN|I|IDX", 'I', "Index");
    link_.AddCommodity("XYZ|F|Q", 'F', "Q");
    link_.AddCommodity("ABC*|F|R", 'F', "R");
    for (int i = 0; i < 600; ++i) ap_.push_back(link_.AddContract("ZCE|F|AP|" + std::to_string(1000 + i)));
    link_.SetMainContract("ZCE|F|AP", "ZCE|F|AP|1005");
    cu_ = link_.AddContract("SHFE|F|CU|2607");
    link_.SetSimulated("SHFE|F|CU");
    link_.AddSpreadDef("SPD|s|CU|2607&2608");
    link_.AddSpreadDef("SPD|s|CU|2608&2609");
    Start();
    window_ = panels_.OfferSelContract();
  }
  // Selects a tree item and reports it, as a click in the tree does.
  void Select(const std::string& key, int level, const std::string& parent) {
    window_->selectedKey = key;
    window_->selectedLevel = level;
    window_->parentKey = parent;
    window_->Fire(0);
  }
  std::vector<std::string> ChosenCodes() const {
    std::vector<std::string> out;
    for (const auto& item : window_->chosen) out.push_back(Code(item) + (item.IsSpread ? " s" : ""));
    return out;
  }
  std::vector<const korvane::TContractEntry*> ap_;
  const korvane::TContractEntry* cu_ = nullptr;
  FakeSelContract* window_ = nullptr;
  PlateInfo plate_;
};

TEST_F(CommodityPickerTest, TheTreeListsTheExchangesInTheirOrderThenOthersDelayedAndIndexes) {
  link_.SetAllExchange(true);
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  EXPECT_EQ(window_->title, L"#5");
  EXPECT_EQ(window_->treeEnds, 1);
  std::vector<std::string> tree;
  for (const auto& node : window_->tree) tree.push_back(std::to_string(node.level) + " " + node.key);
  EXPECT_EQ(tree, (std::vector<std::string>{
                      "1 SPD", "2 Local Spread",
                      // by the first leg's exchange order, then 's' before 'm': ZCE 0, SHFE 2, SGE and SZSE 6
                      "2 SPD|m|AP", "2 SPD|s|CU", "2 SPD|s|AU", "2 SPD|s|SZ", "2 SPD|s|NL",
                      "1 ZCE", "2 ZCE|F|AP", "2 ZCE|Z|AP",
                      "1 SHFE", "2 SHFE|F|CU",
                      "1 SGE", "2 SGE|F|AU",
                      "1 SZSE", "2 SZSE|F|00",
                      "1 Other Exchange", "2 XYZ", "3 XYZ|F|Q",
                      "1 Delayed Market", "2 ABC*", "3 ABC*|F|R",
                      "1 CHN", "2 CHN|I|IDX"}));
  EXPECT_EQ(window_->tree[0].text, L"t121");
  EXPECT_EQ(window_->tree[1].text, L"t110");
  EXPECT_EQ(window_->tree[7].text, L"\u90d1\u5546\u6240 ZCE");  // the UTF-8 name and the code
  EXPECT_EQ(window_->tree[8].text, L"\u82f9\u679c AP");
  EXPECT_EQ(window_->tree[16].text, L"t117");
  // Without all exchanges the others are left out; with code-only texts the code shows.
  window_->tree.clear();
  link_.SetAllExchange(false);
  window_->showCodes = true;
  window_->Fire(12);
  EXPECT_EQ(window_->tree.size(), tree.size() - 3);
  EXPECT_EQ(window_->tree[8].text, L"ZCE|F|AP");
}

TEST_F(CommodityPickerTest, TheMiddleListFollowsTheTreeItemAndTheTab) {
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  Select("ZCE|F|AP", 2, "ZCE");
  ASSERT_EQ(window_->list.size(), 600u);  // read in pages of 1024 and fewer
  EXPECT_EQ(window_->currentList, 0);
  EXPECT_EQ(Code(window_->list[5]), "1");  // the main contract
  EXPECT_EQ(Code(window_->list[6]), "0");
  EXPECT_EQ(window_->list[5].Value, reinterpret_cast<std::uint64_t>(ap_[5]));
  EXPECT_EQ(FakeSelContract::TextOf(window_->list[0]), L"ZCE|F|AP|1000");  // no short name: the code
  // A tab of option kinds lists that kind of the commodity (none here).
  window_->tab = 2;
  Select("ZCE|F|AP", 2, "ZCE");
  EXPECT_TRUE(window_->list.empty());
  EXPECT_EQ(window_->currentList, -1);
  window_->tab = 0;
  // Exchange items and the other-exchange and delayed groups list nothing.
  for (const auto& [key, level, parent] : std::vector<std::tuple<std::string, int, std::string>>{
           {"ZCE", 1, ""}, {"XYZ", 2, "Other Exchange"}, {"ABC*", 2, "Delayed Market"}}) {
    Select(key, level, parent);
    EXPECT_TRUE(window_->list.empty()) << key;
  }
  // The local spreads, with their suffix text.
  Select("Local Spread", 2, "SPD");
  ASSERT_EQ(window_->list.size(), 2u);
  EXPECT_EQ(Code(window_->list[1]), "SPD|s|CU|2608&2609");
  EXPECT_EQ(FakeSelContract::TextOf(window_->list[1]), L"SPD|s|CU|2608&2609t122");
  EXPECT_EQ(window_->list[1].Value, 0u);
}

TEST_F(CommodityPickerTest, TheRightListComesFromThePlateWithoutUnknownSpreads) {
  PlateRow known{}, unknown{}, contract{};
  std::strcpy(known.SpreadCode, "SPD|s|CU|2607&2608");
  known.IsSpread = 1;
  std::strcpy(unknown.SpreadCode, "SPD|s|CU|1&2");
  unknown.IsSpread = 1;
  contract.Contract = ap_[5];
  plate_.Rows = {known, unknown, contract};
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  EXPECT_EQ(ChosenCodes(), (std::vector<std::string>{"SPD|s|CU|2607&2608 s", "1"}));
  EXPECT_EQ(RowTexts(picker.selection()), (std::vector<std::string>{"spread SPD|s|CU|2607&2608", "ZCE|F|AP|1005"}));
  // OK drops the unknown spread from the plate too.
  window_->Fire(1);
  EXPECT_EQ(RowTexts(plate_.Rows), RowTexts(picker.selection()));
  EXPECT_EQ(plate_.Rows[1].Index, 1u);
}

TEST_F(CommodityPickerTest, ButtonsAddRemoveMoveAndClearTheSelectionAndOkReplacesThePlatesRows) {
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  Select("ZCE|F|AP", 2, "ZCE");
  window_->checkedList = {1, 3};
  window_->Fire(2);
  window_->Fire(6);  // the same items again: nothing new
  EXPECT_EQ(RowTexts(picker.selection()), (std::vector<std::string>{"ZCE|F|AP|1001", "ZCE|F|AP|1003"}));
  EXPECT_EQ(window_->checkedChosen, (std::vector<int>{0, 1}));
  // Spreads beside a contract while the local spreads are shown.
  Select("Local Spread", 2, "SPD");
  window_->list.push_back(FakeSelContract::Item(L"AP 1001", reinterpret_cast<std::uint64_t>(ap_[1]), "0", false));
  window_->list.push_back(FakeSelContract::Item(L"AP 1002", reinterpret_cast<std::uint64_t>(ap_[2]), "0", false));
  window_->checkedList = {0, 2, 3};
  window_->Fire(2);
  EXPECT_EQ(RowTexts(picker.selection()),
            (std::vector<std::string>{"ZCE|F|AP|1001", "ZCE|F|AP|1003", "spread SPD|s|CU|2607&2608", "ZCE|F|AP|1002"}));
  EXPECT_EQ(window_->checkedChosen, (std::vector<int>{2, 3}));
  // Two checked rows to the top, in the order handed back.
  window_->checkedChosen = {3, 1};
  window_->Fire(11);
  EXPECT_EQ(RowTexts(picker.selection()),
            (std::vector<std::string>{"ZCE|F|AP|1002", "ZCE|F|AP|1003", "ZCE|F|AP|1001", "spread SPD|s|CU|2607&2608"}));
  EXPECT_EQ(ChosenCodes(), (std::vector<std::string>{"0", "0", "0", "SPD|s|CU|2607&2608 s"}));
  EXPECT_EQ(window_->checkedChosen, (std::vector<int>{0, 1}));
  // Removing the checked rows.
  window_->checkedChosen = {0, 3};
  window_->Fire(3);
  EXPECT_EQ(RowTexts(picker.selection()), (std::vector<std::string>{"ZCE|F|AP|1003", "ZCE|F|AP|1001"}));
  EXPECT_EQ(window_->chosen.size(), 2u);
  // OK: the plate's rows are the right list's, indexed by position.
  window_->Fire(1);
  ASSERT_EQ(RowTexts(plate_.Rows), (std::vector<std::string>{"ZCE|F|AP|1003", "ZCE|F|AP|1001"}));
  EXPECT_EQ(plate_.Rows[0].Contract, ap_[3]);
  EXPECT_EQ(plate_.Rows[1].Index, 1u);
  // Clearing empties both; the plate keeps its rows until the next OK.
  window_->Fire(5);
  EXPECT_TRUE(picker.selection().empty());
  EXPECT_TRUE(window_->chosen.empty());
  EXPECT_EQ(plate_.Rows.size(), 2u);
}

TEST_F(CommodityPickerTest, AddingAllItemsStopsAtFiveHundredRows) {
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  Select("ZCE|F|AP", 2, "ZCE");
  window_->Fire(4);
  EXPECT_EQ(picker.selection().size(), 500u);
  EXPECT_EQ(window_->chosen.size(), 500u);
  EXPECT_TRUE(window_->checkedChosen.empty());
}

TEST_F(CommodityPickerTest, TheStatusLineNamesASimulatedCommodity) {
  CommodityPicker picker(&plate_, nullptr);
  picker.Show();
  window_->status = L"before";
  Select("SHFE|F|CU", 2, "SHFE");
  EXPECT_EQ(window_->status, L"before");  // nothing checked: unchanged
  window_->checkedList = {0};
  window_->Fire(8);
  EXPECT_EQ(window_->status, L"SHFE|F|CU|2607(t135)");
  Select("ZCE|F|AP", 2, "ZCE");
  window_->checkedList = {0};
  window_->Fire(8);
  EXPECT_EQ(window_->status, L"");  // an ordinary commodity
  window_->currentList = -1;
  window_->status = L"before";
  window_->Fire(8);
  EXPECT_EQ(window_->status, L"");
}

TEST_F(CommodityPickerTest, WithoutTheWindowNothingIsShown) {
  CommodityPicker first(&plate_, nullptr);  // takes the one window offered
  CommodityPicker picker(&plate_, nullptr);
  EXPECT_FALSE(picker.HasPopup());
  picker.Show();
  picker.DoModal();
  EXPECT_EQ(window_->shown, 0);
  EXPECT_TRUE(window_->tree.empty());
}

}  // namespace
}  // namespace boardtest
