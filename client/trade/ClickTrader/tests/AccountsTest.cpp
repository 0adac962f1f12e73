// The accounts the order panels offer, as ClientLink's users, logins,
// batch groups and rights change.
#include <cstring>

#include "ClickTraderFixture.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "korvane/SettingsStoreApi.h"

namespace clicktest {
namespace {

using clicktrader::GetMouseContainer;
using clicktrader::TAccountChoice;

// A test changes the fake link and then reads the outcome through Offered(), which refreshes the
// container first. The dispatcher test at the end leaves Offered() out, so there a change can only
// come in through a pumped notice.
class AccountsTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
  }
  // What is offered, as "user" for users and "group:user" for groups.
  std::vector<std::string> Offered() {
    // The refresh comes before the read, so a test can change link_ and call this without pushing
    // a notice or pumping.
    GetMouseContainer().Refresh();
    std::vector<std::string> out;
    for (const TAccountChoice* c : GetMouseContainer().Accounts()) {
      const std::string user = c->user != nullptr ? c->user->User : "?";
      // Kind 2 marks a batch group, and c->group is read for that kind alone. Group G1 with
      // default account 10001 gives "G1:10001"; a choice without a user record shows "?" in the
      // user's place.
      out.push_back(c->kind == 2 ? std::string(c->group->GroupNo) + ":" + user : user);
    }
    return out;
  }
  // Builds one list row as the raw bytes of the whole struct. CurrentText1 and CurrentText3 hold
  // the default account and its sign, which together decide whose login the group depends on.
  static std::string Group(const char* number, const char* account, const char* sign, int members) {
    korvane::TBatchGroupRow row{};
    std::strcpy(row.GroupNo, number);
    std::strcpy(row.CurrentText1, account);
    std::strcpy(row.CurrentText3, sign);
    // The member count is set while Members stays zeroed: the tests vary the count and leave the
    // member rows out.
    row.MemberCount = members;
    return std::string(reinterpret_cast<const char*>(&row), sizeof row);
  }
};

TEST_F(AccountsTest, LoggedInUsersAreOfferedInOrderAndLoggedOutOnesKept) {
  link_.SetUser("10001", "S1", true);
  link_.SetUser("10002", "S1", true);
  link_.SetUser("10003", "S1", false);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"10001", "10002"}));
  link_.SetUser("10002", "S1", false);
  EXPECT_EQ(Offered(), std::vector<std::string>{"10001"});
  EXPECT_EQ(GetMouseContainer().Entries().size(), 2u);  // 10002 kept, not offered
  link_.SetUser("10002", "S1", true);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"10001", "10002"}));
  EXPECT_EQ(GetMouseContainer().Entries().size(), 2u);
}

TEST_F(AccountsTest, ARepublishedRecordKeepsOneEntryAndFollowsItsLogin) {
  link_.SetUser("10001", "S1", true);
  EXPECT_EQ(Offered(), std::vector<std::string>{"10001"});
  const TAccountChoice* choice = GetMouseContainer().Accounts().at(0);
  // A login change publishes new copies of the user and login records.
  link_.SetUser("10001", "S1", true);
  EXPECT_EQ(Offered(), std::vector<std::string>{"10001"});
  EXPECT_EQ(GetMouseContainer().Entries().size(), 1u);
  EXPECT_EQ(GetMouseContainer().Accounts().at(0), choice);  // the panels' pointer stays good
  // The kept entry must point at the record the link holds now. A stale pointer would still show
  // the right user name, so the addresses are compared.
  const void* current = nullptr;
  ASSERT_EQ(link_.Api()->GetUsers("10001", "S1", &current, 1, false), 1);
  EXPECT_EQ(choice->user, current);
  link_.SetUser("10001", "S1", false);
  EXPECT_TRUE(Offered().empty());
}

TEST_F(AccountsTest, BatchGroupsNeedTheRightMembersAndALoggedInDefaultAccount) {
  link_.SetUser("10001", "S1", true);
  link_.SetUser("10002", "S1", false);
  // G1 meets every condition but the right. G2 has no members, and the default account of G3 is
  // logged out, so each of them fails one condition more.
  link_.SetConfigList(5, 759,
                      {Group("G1", "10001", "S1", 2), Group("G2", "10001", "S1", 0), Group("G3", "10002", "S1", 1)});
  EXPECT_EQ(Offered(), std::vector<std::string>{"10001"});  // no batch right
  // With the right 0x10 given, G1 appears alone: G2 is held back by its count of 0 and G3 by the
  // login of 10002.
  link_.SetFunctionRights(0x10);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"10001", "G1:10001"}));
  link_.SetUser("10002", "S1", true);
  // Logging in 10002 adds two choices, the user and G3. Groups come after all users.
  EXPECT_EQ(Offered(), (std::vector<std::string>{"10001", "10002", "G1:10001", "G3:10002"}));
  // A group removed on the server is no longer offered.
  link_.SetConfigList(5, 759, {Group("G3", "10002", "S1", 1)});
  EXPECT_EQ(Offered(), (std::vector<std::string>{"10001", "10002", "G3:10002"}));
}

TEST_F(AccountsTest, ChangesReachTheContainerThroughTheDispatcher) {
  link_.SetUser("10001", "S1", true);
  // No Refresh() is called in this test, so Accounts() shows what the notice and the pump brought
  // in.
  link_.PushUserInfoUpdate();
  Pump();
  ASSERT_EQ(GetMouseContainer().Accounts().size(), 1u);
  link_.SetUser("10002", "S1", true);
  auto* rights = static_cast<korvane::ICommonSpi*>(&clicktrader::GetMouseGlobals().commonSpi);
  // 10002 was logged in without a notice of its own. The rights notice, sent from another thread,
  // must therefore make the container read the users again for the count to reach 2.
  link_.PushFromThread([rights] { rights->OnFunctionRights(0x10); });
  Pump();
  EXPECT_EQ(GetMouseContainer().Accounts().size(), 2u);
}

}  // namespace
}  // namespace clicktest
