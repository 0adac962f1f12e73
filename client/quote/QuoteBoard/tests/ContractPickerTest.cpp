// The contract picker on FuncPanels' contract-choice dialog (the fake) and
// the ClientLink fake: the tree's order and labels, the list of each kind
// of tree item, the confirmations it refuses, a cancelled choice and long
// contract lists.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "ContractPicker.h"

namespace boardtest {
namespace {

using quoteboard::ContractPicker;
using quoteboard::PickerResult;

// Each test fills the fake link first, then builds a ContractPicker, calls Show and acts on
// dialog_ as a user would. The tree and list are read back from the fake dialog, so the expected
// values are what the picker put there.
class ContractPickerTest : public BoardTest {
 protected:
  // The dialog is offered before a test body builds its picker, because the picker takes it in its
  // constructor: the confirmation test reads dialog_->mode before it calls Show.
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    dialog_ = panels_.OfferAppendKLine();
  }
  // Keeps the tree's own order, so a comparison with the result checks the order of the roots as
  // well as their keys.
  std::vector<std::string> Roots() const {
    std::vector<std::string> keys;
    for (const auto& n : dialog_->tree)
      if (n.level == 1) keys.push_back(n.key);
    return keys;
  }
  // Returns a pointer into dialog_->tree, which holds only until the tree changes, or null for an
  // unknown key. Tests use the null to prove that an item is absent.
  const fakes::FakeAppendKLine::Node* Node(const std::string& key) const {
    for (const auto& n : dialog_->tree)
      if (n.key == key) return &n;
    return nullptr;
  }
  // An item's Value is the address of a contract entry stored as an integer, so it is cast back
  // here. The entries must outlive the list, which holds what the last SelectTree put there.
  std::vector<std::string> ListCodes() const {
    std::vector<std::string> codes;
    for (const auto& item : dialog_->list)
      codes.push_back(reinterpret_cast<const korvane::TContractEntry*>(item.Value)->ContractNo);
    return codes;
  }

  // Borrowed from panels_ and set again for each test by SetUp; never deleted here.
  fakes::FakeAppendKLine* dialog_ = nullptr;
};

// The index commodity and its contract are added last, so MAIN at the head of the list cannot come
// from the order of adding.
TEST_F(ContractPickerTest, AFuturesCommodityAndItsIndexTwinAreOneItemListingTheIndexFirst) {
  link_.AddExchange("ZCE", "Zhengzhou");
  link_.AddCommodity("ZCE|F|AP", 'F', "Apple");
  link_.AddCommodity("ZCE|Z|AP", 'Z', "Apple");
  link_.AddContract("ZCE|F|AP|2410");
  link_.AddContract("ZCE|F|AP|2501");
  link_.AddContract("ZCE|Z|AP|MAIN");
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 1);
  picker.Show();
  // The constructor's last argument picks the title: 1 gives #5 here, 0 gives #326 in the test of
  // the roots.
  EXPECT_EQ(dialog_->title, L"#5");
  EXPECT_EQ(dialog_->rebuilds, 1);
  ASSERT_NE(Node("ZCE|F|AP"), nullptr);
  EXPECT_EQ(Node("ZCE|Z|AP"), nullptr);
  EXPECT_EQ(Node("ZCE|F|AP")->label, L"Apple#18");
  EXPECT_EQ(Node("ZCE|F|AP")->level, 2);
  dialog_->SelectTree("ZCE|F|AP");
  EXPECT_EQ(ListCodes(), (std::vector<std::string>{"ZCE|Z|AP|MAIN", "ZCE|F|AP|2410", "ZCE|F|AP|2501"}));
  // Code is the same for each row, so only Value tells the contracts apart.
  for (const auto& item : dialog_->list) EXPECT_STREQ(item.Code, "0");
}

TEST_F(ContractPickerTest, ExchangeAndCommodityNamesAreReadAsTheGbkClientLinkHandsOut) {
  // "上海" and "铜" in GBK: read as UTF-8 they would come out as
  // replacement characters.
  link_.AddExchange("SHFE", "\xC9\xCF\xBA\xA3");
  link_.AddCommodity("SHFE|F|CU", 'F', "\xCD\xAD");
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 0);
  picker.Show();
  ASSERT_NE(Node("SHFE"), nullptr);
  // The bytes C9 CF become U+4E0A and BA A3 become U+6D77; the exchange's code follows after one
  // space.
  EXPECT_EQ(Node("SHFE")->label, L"\u4E0A\u6D77 SHFE");
  ASSERT_NE(Node("SHFE|F|CU"), nullptr);
  EXPECT_EQ(Node("SHFE|F|CU")->label, L"\u94DC#18");
}

TEST_F(ContractPickerTest, TheRootsFollowTheFixedOrderWithDelayedAndIndexExchangesLast) {
  // ClientLink lists them in this order; the tree shows SPD, ZCE, then the
  // others, the delayed exchanges under their root, TVCI and TVFI last.
  for (const char* code : {"TVFI", "XYZ", "TVCI", "CME*", "ZCE", "SPD", "EMPTY"}) link_.AddExchange(code, code);
  link_.AddCommodity("TVFI|F|FUNDS", 'F', "Funds");
  link_.AddCommodity("XYZ|F|AA", 'F', "Aa");
  link_.AddCommodity("TVCI|Z|IDX", 'Z', "Index");
  link_.AddCommodity("CME*|F|ES", 'F', "Es");
  link_.AddCommodity("ZCE|F|SR", 'F', "Sugar");
  link_.AddCommodity("SPD|s|CU", 's', "Cu spread");
  link_.AddContract("CME*|F|ES|2412");
  link_.AddContract("CME*|F|ES|2503");
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 0);
  picker.Show();
  EXPECT_EQ(dialog_->title, L"#326");
  // Seven exchanges give six roots: EMPTY is dropped, and CME* moves down to level 2 under the
  // added Delayed Market root.
  EXPECT_EQ(Roots(), (std::vector<std::string>{"SPD", "ZCE", "XYZ", "Delayed Market", "TVCI", "TVFI"}));
  EXPECT_EQ(Node("SPD")->label, L"#121");
  EXPECT_EQ(Node("ZCE")->label, L"ZCE ZCE");
  EXPECT_EQ(Node("Delayed Market")->label, L"#124");
  EXPECT_EQ(Node("CME*")->level, 2);
  EXPECT_EQ(Node("CME*|F|ES")->level, 3);
  EXPECT_EQ(Node("EMPTY"), nullptr);  // an exchange without commodities
  dialog_->SelectTree("CME*");
  EXPECT_EQ(ListCodes(), (std::vector<std::string>{"CME*|F|ES|2412", "CME*|F|ES|2503"}));
}

TEST_F(ContractPickerTest, AnExchangeRootListsTheContractsOfItsOtherCommodities) {
  link_.AddExchange("DCE", "Dalian");
  link_.AddCommodity("DCE|F|M", 'F', "Meal");
  link_.AddCommodity("DCE|O|M", 'O', "Meal options");
  link_.AddContract("DCE|F|M|2501");
  link_.AddContract("DCE|O|M|2501C3000");
  link_.AddSeries("DCE|O|M|2501", "DCE|O|M");
  // The strike names both its call and its put; the put's code is given nowhere else in this test,
  // yet the series must list it.
  link_.AddStrike("DCE|O|M|2501", 3000, "3000", "DCE|O|M|2501C3000", "DCE|O|M|2501P3000");
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 0);
  picker.Show();
  dialog_->SelectTree("DCE");
  // The option 2501C3000 belongs to the same exchange but is left out of the root's list; it is
  // reached through its series.
  EXPECT_EQ(ListCodes(), std::vector<std::string>{"DCE|F|M|2501"});
  // A series lists each strike's call, then its put.
  ASSERT_NE(Node("DCE|O|M|2501"), nullptr);
  EXPECT_EQ(Node("DCE|O|M|2501")->level, 3);
  dialog_->SelectTree("DCE|O|M|2501");
  EXPECT_EQ(ListCodes(), (std::vector<std::string>{"DCE|O|M|2501C3000", "DCE|O|M|2501P3000"}));
}

// Covers one refusal for a missing row and one for a missing tick, then a confirmation that meets
// both conditions. Fire returns false when the picker refuses.
TEST_F(ContractPickerTest, ConfirmationsWithoutAValidChoiceKeepTheDialogOpen) {
  link_.AddExchange("ZCE", "Zhengzhou");
  link_.AddCommodity("ZCE|F|SR", 'F', "Sugar");
  const korvane::TContractEntry* sugar = link_.AddContract("ZCE|F|SR|2501");
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 1, 0);
  EXPECT_EQ(dialog_->mode, 1);
  EXPECT_TRUE(dialog_->secondBoxTicked);
  picker.Show();
  dialog_->SelectTree("ZCE|F|SR");
  dialog_->showChecked = true;  // shown, nothing chosen
  EXPECT_FALSE(dialog_->Fire(1));
  dialog_->showChecked = false;  // chosen, not shown, and the mode needs it
  dialog_->selectedRow = 0;
  EXPECT_FALSE(dialog_->Fire(6));
  // One box for each refusal, in order: #490 for no chosen row, #491 for the missing tick. The
  // result must still be empty afterwards.
  EXPECT_EQ(panels_.BoxTexts(), (std::vector<std::wstring>{L"#490", L"#491"}));
  EXPECT_EQ(result.contract, nullptr);
  dialog_->showChecked = true;
  dialog_->optionFlag = true;
  EXPECT_TRUE(dialog_->Fire(1));
  EXPECT_EQ(result.contract, sugar);
  EXPECT_EQ(result.optionFlag, 1);
  EXPECT_EQ(picker.GetResultFlag(), 1);
}

TEST_F(ContractPickerTest, ACancelledChoiceKeepsThePresetContract) {
  link_.AddExchange("ZCE", "Zhengzhou");
  link_.AddCommodity("ZCE|F|SR", 'F', "Sugar");
  const korvane::TContractEntry* preset = link_.AddContract("ZCE|F|SR|2501");
  link_.AddContract("ZCE|F|SR|2505");
  PickerResult result{};
  // Set before the picker is built, because the constructor already passes the preset on to the
  // dialog.
  result.contract = preset;
  ContractPicker picker(&result, nullptr, 1, 0);
  EXPECT_TRUE(dialog_->presetContract);
  // The flag is 1 before the dialog has even run, so here it does not tell a confirmed choice from
  // a cancelled one.
  EXPECT_EQ(picker.GetResultFlag(), 1);
  picker.Show();
  // Runs inside DoModal. It selects the second row, 2505, but fires no event, so the picker has no
  // confirmation to act on and 2501 must stay.
  dialog_->whileModal = [](fakes::FakeAppendKLine& d) {
    d.SelectTree("ZCE|F|SR");
    d.selectedRow = 1;  // then Cancel: no event
  };
  picker.DoModal();
  EXPECT_EQ(dialog_->modalRuns, 1);
  EXPECT_EQ(result.contract, preset);
  EXPECT_FALSE(picker.HasDialog());  // FuncPanels frees it after its run
}

TEST_F(ContractPickerTest, ContractsAreListedPastOnePage) {
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
  for (int i = 0; i < 1030; ++i) link_.AddContract("SHFE|F|CU|" + std::to_string(10000 + i));
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 1);
  picker.Show();
  dialog_->SelectTree("SHFE|F|CU");
  const auto codes = ListCodes();
  ASSERT_EQ(codes.size(), 1030u);
  EXPECT_EQ(codes.back(), "SHFE|F|CU|11029");
  // The size alone would miss a page read twice in place of another; the set shows that all 1030
  // codes, 10000 to 11029, differ.
  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 1030u);
}

TEST_F(ContractPickerTest, WithoutFuncPanelsThePickerShowsNothing) {
  // Cleared before the constructor runs, since that is where the picker would take its dialog.
  // Show and DoModal must then return without one.
  quoteboard::Context().funcPanels = nullptr;
  PickerResult result{};
  ContractPicker picker(&result, nullptr, 0, 0);
  EXPECT_FALSE(picker.HasDialog());
  picker.Show();
  picker.DoModal();
  EXPECT_EQ(result.contract, nullptr);
}

}  // namespace
}  // namespace boardtest
