// The batch order groups page on the ClientLink fake's accounts: groups
// named and renamed, members added, removed, reordered and re-weighted, the
// default member followed through each change, every change saved as its
// group, and a save the link refuses answered with the server's groups.
#include <cstring>
#include <string>

#include "BatchOrderCfg.h"
#include "KitText.h"
#include "SettingsPageFixture.h"

namespace clicktest {
namespace {

using clicktrader::TBatchOrderCfg;
using korvane::TBatchGroupRow;

// The row is zeroed and each copy stops one byte short of its field, so both texts end in a null
// and a longer one is cut. The bytes of the whole struct are returned, the form in which
// SetConfigList takes a row.
std::string GroupBytes(const std::string& number, const std::string& name) {
  TBatchGroupRow row{};
  std::strncpy(row.GroupNo, number.c_str(), sizeof row.GroupNo - 1);
  std::strncpy(row.GroupName, name.c_str(), sizeof row.GroupName - 1);
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// Gives the same group as a struct for AcceptGroup. It has no members and no default account,
// which matters when a known number is accepted again.
TBatchGroupRow Named(const std::string& number, const std::string& name) {
  TBatchGroupRow row{};
  std::memcpy(&row, GroupBytes(number, name).data(), sizeof row);
  return row;
}

// Three accounts are on offer before any page is made. Tests act on the page through its own
// methods and judge the result by the rows the link was sent for list 5.
class BatchPageTest : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    for (const char* user : {"10001", "10002", "10003"}) link_.SetUser(user, "SIMSIGN", true);
    link_.SetUser("20001", "SIMSIGN", false);  // logged out: never offered
  }
  TBatchOrderCfg* Page() { return Host(new TBatchOrderCfg(), 720, 340); }
  // The group as last saved.
  TBatchGroupRow LastSaved() {
    // The newest save counts. Before any save the row stays zeroed, so its MemberCount is 0 and
    // Members() gives an empty list.
    const auto saves = Sent("save", 5);
    TBatchGroupRow row{};
    if (!saves.empty()) std::memcpy(&row, saves.back().bytes.data(), sizeof row);
    return row;
  }
  static std::vector<std::string> Members(const TBatchGroupRow& g) {
    std::vector<std::string> out;
    for (int i = 0; i < g.MemberCount; ++i) out.push_back(clicktrader::Field(g.Members[i].Text1, 21));
    return out;
  }
  static std::vector<std::string> Accounts(const std::vector<TBatchOrderCfg::Account>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(clicktrader::Field(a.user.User, 21));
    return out;
  }
  // Joins account and row index, because the two must move together: "10003@2" is account 10003 in
  // the third row.
  static std::string Default(const TBatchGroupRow& g) {
    return clicktrader::Field(g.CurrentText1, 21) + "@" + std::to_string(g.CurrentIndex);
  }
};

TEST_F(BatchPageTest, MembersComeFromTheLoggedInAccountsAndLeaveTheAccountList) {
  TBatchOrderCfg* page = Page();
  EXPECT_EQ(Accounts(page->AllAccounts()), (std::vector<std::string>{"10001", "10002", "10003"}));
  page->AddOne(0);  // no group yet
  EXPECT_EQ(panels_.BoxTexts().back(), L"#642");  // ("SelfDefine", 141)
  EXPECT_TRUE(Sent("save", 5).empty());

  page->AcceptGroup(Named("G1", "First"));
  ASSERT_EQ(Sent("save", 5).size(), 1u);
  EXPECT_EQ(page->CurrentGroup(), 0);
  page->AddOne(1);  // 10002
  TBatchGroupRow saved = LastSaved();
  EXPECT_EQ(Members(saved), std::vector<std::string>{"10002"});
  EXPECT_EQ(Default(saved), "10002@0");  // the first member becomes the default
  EXPECT_STREQ(saved.CurrentText3, "SIMSIGN");
  EXPECT_STREQ(saved.Members[0].Text2, "10002");  // the login's user number
  // A member just added starts with quantity 1.
  EXPECT_EQ(saved.Members[0].IntValue, 1);
  EXPECT_EQ(Accounts(page->Available()), (std::vector<std::string>{"10001", "10003"}));
  page->AddAll();
  // AddAll appends the accounts still on offer behind the members already there, so 10002 keeps
  // the first place.
  EXPECT_EQ(Members(LastSaved()), (std::vector<std::string>{"10002", "10001", "10003"}));
  EXPECT_TRUE(page->Available().empty());
}

// The page is made with the click-order window, before any login is
// ready: shown later, it offers the accounts logged in since.
TEST_F(BatchPageTest, ShownAgainThePageOffersTheAccountsLoggedInSinceItWasMade) {
  TBatchOrderCfg* page = Page();
  // The page is hidden before the new login, so it is the next Show() that has to read the
  // accounts again.
  page->Hide();
  link_.SetUser("10004", "SIMSIGN", true);
  page->Show();
  Pump();
  EXPECT_EQ(Accounts(page->Available()), (std::vector<std::string>{"10001", "10002", "10003", "10004"}));
  EXPECT_EQ(page->accountGrid->GetRowCount(), 4u);
}

TEST_F(BatchPageTest, ANumberAddedAgainRenamesTheGroupAndKeepsItsMembers) {
  TBatchOrderCfg* page = Page();
  page->AcceptGroup(Named("G1", "First"));
  page->AddAll();
  // Row 2 is 10003, and the next line gives row 1, 10002, the quantity 4. Both differ from what
  // AddAll leaves, so a rename that rebuilt the members would show up below.
  page->SetDefault(2);
  page->SetQuantity(1, L"4");
  // The row passed in has no members. For a number the page already has, the name is taken over
  // while members, default and quantities stay.
  page->AcceptGroup(Named("G1", "Renamed"));
  ASSERT_EQ(page->Groups().size(), 1u);
  const TBatchGroupRow saved = LastSaved();
  EXPECT_STREQ(saved.GroupName, "Renamed");
  EXPECT_EQ(Members(saved), (std::vector<std::string>{"10001", "10002", "10003"}));
  EXPECT_EQ(Default(saved), "10003@2");
  EXPECT_EQ(saved.Members[1].IntValue, 4);
}

TEST_F(BatchPageTest, RemovingMembersKeepsTheDefaultAccount) {
  struct Case {
    int defaultRow, removed;
    std::string after;
  };
  // Each case starts from 10001, 10002, 10003. In the second, the default is 10003@2; removing row
  // 0 moves that account to row 1, so the index must drop by one to keep naming it.
  const Case cases[] = {
      {0, 0, "10002@0"},  // the default goes: the new first member
      {2, 0, "10003@1"},  // one above the default: the same account, one place up
      {0, 2, "10001@0"},  // one below: nothing moves
  };
  TBatchOrderCfg* page = Page();
  page->AcceptGroup(Named("G1", ""));
  for (const Case& c : cases) {
    // Emptying the group first restores the starting order. With AddAll alone, the account removed
    // in the case before would come back at the end.
    page->ClearAll();
    page->AddAll();
    page->SetDefault(c.defaultRow);
    page->RemoveOne(c.removed);
    EXPECT_EQ(Default(LastSaved()), c.after) << c.defaultRow << " " << c.removed;
    EXPECT_EQ(LastSaved().MemberCount, 2);
    EXPECT_EQ(page->Available().size(), 1u);  // the removed account is offered again
  }
}

TEST_F(BatchPageTest, MovingAMemberKeepsTheDefaultAndOntoItselfChangesNothing) {
  TBatchOrderCfg* page = Page();
  page->AcceptGroup(Named("G1", ""));
  page->AddAll();
  page->SetDefault(0);
  // Counted after the set-up steps, which save too, so that the comparison covers MoveMember
  // alone.
  const std::size_t saves = Sent("save", 5).size();
  page->MoveMember(1, 1);
  EXPECT_EQ(Sent("save", 5).size(), saves);
  // 10001 goes from row 0 to row 2 and the other two move up one. The default index follows it
  // from 0 to 2.
  page->MoveMember(0, 2);
  const TBatchGroupRow saved = LastSaved();
  EXPECT_EQ(Members(saved), (std::vector<std::string>{"10002", "10003", "10001"}));
  EXPECT_EQ(Default(saved), "10001@2");
}

TEST_F(BatchPageTest, AnEmptyQuantityIsStoredAsZero) {
  TBatchOrderCfg* page = Page();
  page->AcceptGroup(Named("G1", ""));
  page->AddOne(0);
  // The quantity was 1 after AddOne, so the 0 below shows that the empty text was stored and not
  // ignored.
  page->SetQuantity(0, L"");
  EXPECT_EQ(LastSaved().Members[0].IntValue, 0);
}

TEST_F(BatchPageTest, AGroupTakesTenMembersAtMost) {
  // Nine more accounts join the three from SetUp. From 10 on the names have six digits, "100010"
  // to "100012". They must be logged in before Page() so that the new page lists them.
  for (int i = 4; i <= 12; ++i) link_.SetUser("1000" + std::to_string(i), "SIMSIGN", true);  // 12 in all
  TBatchOrderCfg* page = Page();
  ASSERT_EQ(page->AllAccounts().size(), 12u);
  page->AcceptGroup(Named("G1", ""));
  page->AddAll();
  // Of the 12 accounts the first ten go in and two stay on offer, which leaves AddOne below an
  // account it could take if there were room.
  EXPECT_EQ(LastSaved().MemberCount, 10);
  EXPECT_EQ(page->Available().size(), 2u);
  const std::size_t saves = Sent("save", 5).size();
  page->AddOne(0);
  EXPECT_EQ(Sent("save", 5).size(), saves);  // full: nothing happens
}

TEST_F(BatchPageTest, DeletingTheLastGroupOffersEveryAccountAgain) {
  TBatchOrderCfg* page = Page();
  page->AcceptGroup(Named("G1", ""));
  page->AddAll();
  page->DeleteCurrentGroup();
  ASSERT_EQ(Sent("delete", 5).size(), 1u);
  // A delete carries the group number alone, filled with nulls to 11 bytes: "G1" and nine nulls.
  // The explicit length is needed because std::string would otherwise end at the first null.
  EXPECT_EQ(Sent("delete", 5)[0].bytes, std::string("G1\0\0\0\0\0\0\0\0\0", 11));
  EXPECT_TRUE(page->Groups().empty());
  // -1 stands for no current group; the first group has index 0.
  EXPECT_EQ(page->CurrentGroup(), -1);
  EXPECT_EQ(page->Available().size(), 3u);
}

TEST_F(BatchPageTest, ARefusedSaveShowsTheServersGroups) {
  link_.SetConfigList(5, sizeof(TBatchGroupRow), {GroupBytes("S1", "Server")});
  TBatchOrderCfg* page = Page();
  ASSERT_EQ(page->Groups().size(), 1u);
  // Set after the page has loaded S1, so that the save of G9 is what gets refused. G9 is not in
  // the link's list, so the reload drops it.
  link_.SetConfigResult(-2);
  page->AcceptGroup(Named("G9", "Local"));
  EXPECT_EQ(NotSavedBoxes(), 1);
  ASSERT_EQ(page->Groups().size(), 1u);  // reloaded: what the server keeps
  EXPECT_STREQ(page->Groups()[0].GroupNo, "S1");
}

TEST_F(BatchPageTest, AGroupSavedElsewhereAppearsWhenClientLinkReportsIt) {
  TBatchOrderCfg* page = Page();
  EXPECT_TRUE(page->Groups().empty());
  link_.SetConfigList(5, sizeof(TBatchGroupRow), {GroupBytes("P1", "Probe")});
  // The test calls the page's handler directly. The visible page reloads at once and, having had
  // no group selected, selects the first.
  page->OnGroupsReported();
  ASSERT_EQ(page->Groups().size(), 1u);
  EXPECT_STREQ(page->Groups()[0].GroupNo, "P1");
  EXPECT_EQ(page->CurrentGroup(), 0);
  page->Hide();  // a hidden page waits for its next showing
  link_.SetConfigList(5, sizeof(TBatchGroupRow), {});
  page->OnGroupsReported();
  // The link's list is empty by now, but the hidden page still holds P1 because it did not reload.
  EXPECT_EQ(page->Groups().size(), 1u);
}

}  // namespace
}  // namespace clicktest
