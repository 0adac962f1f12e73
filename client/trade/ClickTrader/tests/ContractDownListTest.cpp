// The contract list under an order panel's contract box, on the login
// site's group from the ClientLink fake: typing narrows, deleting searches
// afresh, exchange-qualified codes, the thumb, keys and the pick.
#include "ClickTraderFixture.h"
#include "ContractDownList.h"
#include "Globals.h"
#include "TestForms.h"

namespace clicktest {
namespace {

using clicktrader::ContractDownList;

// Fills the ClientLink fake with two exchanges, their commodities and contracts, and puts these
// commodities into login site S1's group. S2 gets nothing, which one test relies on. The list is
// made after the data, and its filter is set last, when the group is already there to be indexed.
class ContractDownListTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    link_.AddExchange("SHFE", "Shanghai");
    link_.AddExchange("LME", "London");
    link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
    link_.AddCommodity("SHFE|F|AL", 'F', "Aluminium");
    link_.AddCommodity("SHFE|O|CU", 'O', "Copper option");
    link_.AddCommodity("LME|F|CA", 'F', "Copper");
    for (const char* c : {"SHFE|F|CU|2412", "SHFE|F|CU|2501", "SHFE|F|CU|2502", "SHFE|F|CU|2503", "SHFE|F|AL|2501",
                          "LME|F|CA|3M", "LME|F|CA|2412"})
      link_.AddContract(c);
    link_.AddContract("SHFE|O|CU|2501C70000");
    for (const char* c : {"SHFE|F|CU", "SHFE|F|AL", "SHFE|O|CU"}) link_.AddGroupMember("S1", "SHFE", c);
    link_.AddGroupMember("S1", "LME", "LME|F|CA");
    list = new ContractDownList(mainForm_);
    list->SetSize(180, 80);
    list->SetFilter("S1");
  }
  // The list was created on the main form, so it goes before the base fixture takes its own
  // objects down.
  void TearDown() override {
    delete list;
    ClickTraderTest::TearDown();
  }
  // Stands for the box's text changing as a whole, not for a single key press. It pumps before
  // reading, so the codes returned belong to this text.
  std::vector<std::string> Type(const char* text) {
    list->SelectText(text);
    Pump();
    return list->ShownCodes();
  }
  ContractDownList* list = nullptr;
};

TEST_F(ContractDownListTest, ADigitNarrowsTheSameCandidatesAndDeletingSearchesAfresh) {
  // SHFE|O|CU|2501C70000 is in the group as well and its code begins with CU, yet it is missing
  // here because it is an option.
  const std::vector<std::string> all = {"SHFE|F|CU|2412", "SHFE|F|CU|2501", "SHFE|F|CU|2502", "SHFE|F|CU|2503"};
  EXPECT_EQ(Type("CU"), all) << "options are not offered";
  EXPECT_TRUE(list->IsShow());
  EXPECT_EQ(Type("CU2"), all);
  EXPECT_EQ(Type("CU25"), (std::vector<std::string>{"SHFE|F|CU|2501", "SHFE|F|CU|2502", "SHFE|F|CU|2503"}));
  EXPECT_EQ(Type("CU2"), all) << "a shorter text searches again";
  EXPECT_EQ(Type("CU 2412"), std::vector<std::string>{"SHFE|F|CU|2412"}) << "spaces do not count";
  EXPECT_TRUE(Type("cu").empty()) << "the box types upper case; a lower-case start finds nothing";
  EXPECT_TRUE(Type("").empty());
  EXPECT_TRUE(Type("XYZ").empty());
}

// The login's site lists came after the list was told the login: the
// first typing builds the indexes the filter could not.
TEST_F(ContractDownListTest, SiteListsThatCameAfterTheLoginAreFoundWhenTyping) {
  list->SetFilter("S2");
  EXPECT_TRUE(Type("CU").empty()) << "S2 lists nothing yet";
  link_.AddGroupMember("S2", "SHFE", "SHFE|F|AL");
  EXPECT_EQ(Type("AL"), std::vector<std::string>{"SHFE|F|AL|2501"});
  EXPECT_TRUE(list->IsShow());
}

TEST_F(ContractDownListTest, LmeCopperOffersItsThreeMonthContractAlone) {
  // LME|F|CA|2412 is in the group too and matches the text, but it is held back in favour of 3M.
  EXPECT_EQ(Type("CA"), std::vector<std::string>{"LME|F|CA|3M"});
  EXPECT_EQ(Type("C"), (std::vector<std::string>{"LME|F|CA|3M", "SHFE|F|CU|2412", "SHFE|F|CU|2501", "SHFE|F|CU|2502",
                                                  "SHFE|F|CU|2503"}))
      << "sorted by sort key";
}

TEST_F(ContractDownListTest, ExchangeQualifiedCodesWhenNoCodeMatches) {
  // No commodity code begins with SHFEAL, so the text is read as the exchange SHFE followed by the
  // code AL.
  EXPECT_EQ(Type("SHFEAL"), std::vector<std::string>{"SHFE|F|AL|2501"});
  EXPECT_EQ(Type("LMECA"), std::vector<std::string>{"LME|F|CA|3M"});
}

TEST_F(ContractDownListTest, ThumbKeysAndThePick) {
  Type("CU");
  ASSERT_EQ(list->GetCount(), 4);
  EXPECT_TRUE(list->ScrollShown());
  // The list is 80 high, which leaves a track of 78 and room for three rows of 25. Three of four
  // rows give a thumb of about 58.5.
  EXPECT_NEAR(list->ThumbHeight(), 3 / 4.0001 * 78, 0.01) << "four rows: three quarters of the track";
  Type("CU24");
  EXPECT_FALSE(list->ScrollShown());
  Type("CU2");
  // 38 and 40 are the key codes of Up and Down.
  list->MoveSelection(38);
  EXPECT_EQ(list->Selected(), 0) << "Up on row 0 stays";
  // Three presses reach row 3 and the other two change nothing. Three rows fit, so the top moves
  // to 1 to keep row 3 in view.
  for (int i = 0; i < 5; ++i) list->MoveSelection(40);
  EXPECT_EQ(list->Selected(), 3) << "Down on the last row stays";
  EXPECT_EQ(list->Top(), 1);
  char code[260];
  list->GetCurText(code);
  EXPECT_STREQ(code, "SHFE|F|CU|2503");

  std::string picked;
  // The callback captures nothing and finds its target through Owner, so Owner has to be set
  // before a pick can happen.
  list->Owner = &picked;
  list->OnPick = [](void* owner, ContractDownList*, const char* contract) { *static_cast<std::string*>(owner) = contract; };
  // Typing again puts the list back at its top. The click at y 37 falls into the second row, 37 /
  // 25 = 1, which is 2501; with the top still at 1 it would pick 2502.
  Type("CU2");
  float x = 0, y = 0;
  list->Content()->GetFormPos(x, y);
  vorntest::MouseMove(list, 40, 25 + 12);
  vorntest::MouseDown(list, 40, 25 + 12);
  vorntest::MouseUp(list, 40, 25 + 12);
  Pump();
  EXPECT_EQ(picked, "SHFE|F|CU|2501");
  list->Close();
  EXPECT_FALSE(list->IsShow());
}

}  // namespace
}  // namespace clicktest
