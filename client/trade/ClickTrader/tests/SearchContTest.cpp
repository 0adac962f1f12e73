// The grid window's contract box: typing opens the contract list under it,
// the arrows and Enter take an entry, a click opens FuncPanels' selector,
// and every accepted contract shows its name and reaches the owner once.
#include <memory>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "ContractDownList.h"
#include "Edits.h"
#include "SearchCont.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"

namespace clicktest {
namespace {

using clicktrader::TSearchCont;

// Drives one contract box on the fixture's main form through its edit, its drop-down list and the
// mouse. SetUp seeds an exchange, a commodity and three contracts, hands the box a user record and
// collects every change callback in changes_, so a test can compare the shown text, the held
// contract and the reported codes. Keys go straight to the edit's handlers, while the click test
// sends mouse messages to the form and pumps them before it looks.
class SearchContTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    link_.AddExchange("DCE", "Dalian");
    link_.AddCommodity("DCE|F|M", 'F', "Soybean meal");
    link_.AddGroupMember("SIM", "DCE", "DCE|F|M");
    link_.SetCommodityTerms("DCE|F|M", 0, 1.0, 1.0f, 10.0, 1);
    for (const char* code : {"DCE|F|M|2309", "DCE|F|M|2401", "DCE|F|M|2405"}) {
      link_.AddContract(code);
      // The offset 8 skips the prefix "DCE|F|M|", so "DCE|F|M|2309" gets the name "MEAL 2309".
      // Name and code differ, which lets Shown() tell which of the two the box displays.
      link_.SetContractTexts(code, std::string("MEAL ") + (code + 8), code);
    }
    link_.SetUser("10001", "SIM", true);
    const void* record = nullptr;
    link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
    box_ = new TSearchCont();
    box_->Owner = &changes_;
    // The callback captures nothing and gets changes_ back through the untyped owner pointer, so
    // Owner has to be that very vector for the cast to hold.
    box_->OnChange = [](void* owner, TSearchCont* box) {
      static_cast<std::vector<std::string>*>(owner)->push_back(box->Contract());
    };
    mainForm_->AddInline(box_);
    box_->SetPos(10, 10);
    box_->SetSize(135, 25);
    box_->SetUser(static_cast<const korvane::TUserRecord*>(record));
  }
  void TearDown() override {
    mainForm_->DelInline(box_);
    ClickTraderTest::TearDown();
  }
  std::wstring Shown() const {
    wchar_t text[128] = {};
    box_->Edit()->GetText(text, 128);
    return text;
  }
  void Key(unsigned char vkey) {
    unsigned int flags = 0;
    box_->Edit()->DoMsgKeyDown(vkey, flags);
  }

  TSearchCont* box_ = nullptr;
  std::vector<std::string> changes_;
};

TEST_F(SearchContTest, TypingOpensTheListAndTheArrowsAndEnterTakeAnEntry) {
  box_->Edit()->SetFocus();
  wchar_t typed = L'm';
  box_->Edit()->DoMsgKeyChar(typed);
  EXPECT_EQ(Shown(), L"M");  // upper case
  clicktrader::ContractDownList* list = box_->List();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsShow());
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->Selected(), 0);
  // Entry 0 is selected as soon as the list opens, so two Down keys reach index 2, the 2405
  // contract.
  Key(0x28);
  Key(0x28);
  EXPECT_EQ(list->Selected(), 2);
  Key(0x0D);
  EXPECT_FALSE(list->IsShow());
  EXPECT_EQ(box_->Contract(), "DCE|F|M|2405");
  EXPECT_EQ(Shown(), L"MEAL 2405");  // the name, not the typed code
  EXPECT_EQ(changes_, std::vector<std::string>{"DCE|F|M|2405"});
  // With the list closed the arrows and Enter do nothing here.
  for (unsigned char k : {0x26, 0x28, 0x0D}) Key(k);
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_EQ(box_->Contract(), "DCE|F|M|2405");
}

TEST_F(SearchContTest, EveryAcceptedContractIsToldAndAnUnknownOneShowsNoName) {
  box_->SetContract("DCE|F|M|2309");
  // Setting the contract already held still counts as an acceptance, so the owner is expected to
  // hear the same code twice.
  box_->SetContract("DCE|F|M|2309");
  box_->SetContract("DCE|F|M|9999");
  EXPECT_EQ(changes_, (std::vector<std::string>{"DCE|F|M|2309", "DCE|F|M|2309", "DCE|F|M|9999"}));
  EXPECT_EQ(box_->Contract(), "DCE|F|M|9999");
  EXPECT_EQ(Shown(), L"");
}

TEST_F(SearchContTest, AClickOpensTheSelectorUnderTheEditAndADoubleClickToo) {
  panels_.OfferTradeSelContract();
  int fx = 0, fy = 0;
  mainForm_->GetPos(fx, fy);
  // The box spans x 10 to 145 and y 10 to 35 on the form, so this point, 133 and 22, lies 12
  // pixels inside its right edge.
  const int x = 10 + 135 - 12, y = 22;  // the search glyph
  vorntest::MouseMove(mainForm_, x, y);
  vorntest::MouseDown(mainForm_, x, y);
  vorntest::MouseUp(mainForm_, x, y);
  Pump();
  ASSERT_EQ(panels_.TradeSelectors().size(), 1u);
  fakes::FakeTradeSelContract* selector = panels_.TradeSelectors()[0];
  EXPECT_EQ(selector->shown, 1);
  EXPECT_GT(selector->treeEnds, 0);
  EXPECT_EQ(selector->shownY, fy + 11 + 23);  // just below the edit
  // The double click is given to the edit directly and asks for a second selector; the first one
  // is not reused.
  box_->Edit()->DoMsgMouseDbClk(0, 3, 3);
  EXPECT_EQ(panels_.TradeSelectors().size(), 2u);
}

}  // namespace
}  // namespace clicktest
