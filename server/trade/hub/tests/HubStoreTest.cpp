// Store rules reached through adapter events: sessions found by user and
// sign, currencies by currency and sign, the broker's commodity and contract
// lists handed to the quote source, the terminal fields of an open.
#include <filesystem>
#include <fstream>
#include <thread>

#include "HubFixture.h"
#include "MarketFeedFixture.h"
#include "platform/NetInfo.h"

namespace korvane::hub::test {
namespace {

// The shared MarketFeed fake, a fresh copy loaded into this process.
class FeedTest : public WithMarketFeed<HubTest> {
 protected:
  std::vector<std::string> BaseDataCalls() {
    std::vector<std::string> calls;
    for (const auto& l : feed->Lines())
      if (l.rfind("AddCommodity ", 0) == 0 || l.rfind("SaveContract ", 0) == 0) calls.push_back(l);
    return calls;
  }
};

TEST_F(HubTest, OpenFillsTheTerminalFields) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  std::string ip;
  for (const auto& nic : platform::ListInterfaces())
    if (!nic.loopback && !nic.ipv4.empty()) {
      ip = nic.ipv4.front();
      break;
    }
  EXPECT_NE(Trace().find("pass=pw-123 ip=" + ip + "\n"), std::string::npos) << Trace();
}

TEST_F(HubTest, SessionsAreFoundByUserAndSignOrTheOneLoggedIn) {
  MakeHub();
  ASSERT_EQ(OpenSession("u1"), 0);
  ASSERT_EQ(OpenSession("u2", "DolveGateway"), 0);
  Cmd("connect 1");
  Cmd("connect 1", "DolveGateway");
  ITradeData* data = trade->GetTradeData();
  EXPECT_NE(data->GetLogin("u1", SignOf().c_str()), nullptr);
  EXPECT_EQ(data->GetLogin("u1", SignOf("DolveGateway").c_str()), nullptr);
  EXPECT_EQ(data->GetLogin("", ""), nullptr);  // two sessions, none logged in
  Cmd("login 1 0", "DolveGateway");
  const TLogin* any = data->GetLogin("", "");
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(std::string(any->UserNo), "u2");
}

// A second sign of the same 'c' user replaces the first login in the map;
// the account record of the first keeps no link to the retired login (which
// GetLogin would otherwise fall back on).
TEST_F(HubTest, ASecondSignOfACloudUserLeavesNoAccountOnTheDiscardedLogin) {
  MakeHub();
  ASSERT_EQ(OpenSession("u1", "CtpTestGateway", 'c'), 0);
  Cmd("login 1 0");  // logged in, not ready yet: a second open of the user is taken
  ITradeData* data = trade->GetTradeData();
  TUserInfo u{};
  Put(u.Sign, SignOf().c_str());
  Put(u.UserNo, "u1");
  Put(u.BrokerUserNo, "a1");
  Cmd("raw 1 11 " + std::to_string(sizeof u) + " Y 0 " + Hex(&u, sizeof u));  // stored before it returns
  data->LockData();
  const TUserInfo* account = data->FindUserInfo("a1", SignOf().c_str());
  const bool linked = account != nullptr && account->Login == data->GetLogin("u1", SignOf().c_str());
  data->UnlockData();
  ASSERT_TRUE(linked);

  ASSERT_EQ(OpenSession("u1", "DolveGateway", 'c'), 0);
  const int logins = recorder.Count(5);
  Cmd("login 1 0", "DolveGateway");
  ASSERT_TRUE(recorder.WaitCount(5, logins + 1));
  data->LockData();
  EXPECT_EQ(data->GetLogin("u1", SignOf().c_str()), nullptr);
  account = data->FindUserInfo("a1", SignOf().c_str());
  EXPECT_TRUE(account == nullptr || account->Login == nullptr);
  EXPECT_EQ(data->GetLogin("a1", SignOf().c_str()), nullptr);
  EXPECT_NE(data->GetLogin("u1", SignOf("DolveGateway").c_str()), nullptr);
  data->UnlockData();
}

TEST_F(HubTest, CurrenciesAreKeptPerAccountAndFoundByCurrencyAndSign) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  for (const char* user : {"u1", "u9"}) {
    TUserCurrency c{};
    Put(c.Sign, SignOf().c_str());
    Put(c.UserNo, user);
    Put(c.CurrencyNo, "CNY");
    c.ExchangeRate = user[1] == '1' ? 1.0 : 2.0;
    Cmd("raw 1 18 83 Y 0 " + Hex(&c, sizeof c));
  }
  TDataContainer all;
  trade->GetTradeData()->GetCurrencies(&all, "");
  EXPECT_EQ(all.Count(), 2);  // one per account, not one per sign
  const TUserCurrency* found = trade->GetTradeData()->FindCurrency("CNY", SignOf().c_str());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(trade->GetTradeData()->FindCurrency("USD", SignOf().c_str()), nullptr);
}

TEST_F(FeedTest, BrokerListsGoToTheQuoteSourceOnTheLastRecord) {
  ASSERT_TRUE(feed->Send("company0101 1"));
  ASSERT_TRUE(feed->Sync());
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  for (const char* key : {"SHFE|F|cu", "DCE|F|m"}) {
    TTradeCommodity c{};
    Put(c.CommodityKey, key);
    Cmd(std::string("raw 1 73 77 ") + (key[0] == 'D' ? "Y" : "N") + " 0 " + Hex(&c, sizeof c));
  }
  Cmd("rawnull 1 74 234 Y 0");  // an empty contract list
  EXPECT_EQ(BaseDataCalls(), (std::vector<std::string>{"AddCommodity SHFE|F|cu", "AddCommodity DCE|F|m",
                                                       "SaveContract - last"}));
  // Handed over once: later lists are not kept.
  Cmd("rawnull 1 74 234 Y 0");
  EXPECT_EQ(BaseDataCalls().size(), 3u);
}

// Records carry key letters ('m' calendar spread, 'c' cross-commodity
// spread); the quote source keys its commodities by the text letters.
TEST_F(FeedTest, CommoditiesAreFoundUnderTheQuoteSourcesTextLetters) {
  for (const char* c : {"DCE|S|m", "DCE|M|SP", "DCE|F|m", "DCE|O|m"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c));
  ASSERT_TRUE(feed->Sync());
  MakeHub();
  struct Case {
    char letter;
    const char* commodity;
    const char* found;
  } cases[] = {{'m', "m", "DCE|S|m"}, {'c', "SP", "DCE|M|SP"}, {'F', "m", "DCE|F|m"}, {'O', "m", "DCE|O|m"}};
  for (const Case& c : cases) {
    TContractSignKey k{};
    Put(k.Key.ExchangeNo, "DCE");
    k.Key.CommodityType = c.letter;
    Put(k.Key.CommodityNo, c.commodity);
    const TCommodity* found = trade->GetTradeData()->GetCommodity(&k);
    ASSERT_NE(found, nullptr) << c.letter;
    EXPECT_EQ(FieldText(found->Core.CommodityNo, sizeof found->Core.CommodityNo), c.found);
  }
}

TEST_F(FeedTest, BrokerListsAreNotKeptWhenTheQuoteSourceHasItsOwnBaseData) {
  MakeHub();  // the fake answers IsCompany0101 false
  ASSERT_EQ(OpenSession(), 0);
  TTradeCommodity c{};
  Put(c.CommodityKey, "SHFE|F|cu");
  Cmd("raw 1 73 77 Y 0 " + Hex(&c, sizeof c));
  EXPECT_TRUE(BaseDataCalls().empty());
}

}  // namespace
}  // namespace korvane::hub::test

namespace korvane::hub::test {
namespace {

TEST_F(HubTest, SmLibraryIsCopiedWholeOnlyWhenTheChoiceChanges) {
  MakeHub();
  for (const char* name : {"CtpV6Gateway", "KingstarGateway"}) {
    std::filesystem::create_directories(root + "/plugins/" + name);
    std::ofstream(root + "/plugins/" + name + "/smk_sdk.so") << name;
  }
  const std::string target = root + "/smk_sdk.so";
  auto content = [&] {
    std::ifstream in(target);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  trade->CopySmLibrary("tcp", "CtpV6Gateway");  // no "sm": nothing
  EXPECT_FALSE(std::filesystem::exists(target));
  trade->CopySmLibrary("sm2", "CtpV6Gateway");
  EXPECT_EQ(content(), "CtpV6Gateway");
  std::ofstream(target) << "x";
  trade->CopySmLibrary("sm2", "CtpV6Gateway");  // same choice: left alone
  EXPECT_EQ(content(), "x");
  trade->CopySmLibrary("sm2", "KingstarGateway");
  EXPECT_EQ(content(), "KingstarGateway");
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST_F(HubTest, ChildListsLinkKnownOrdersAndLaterOnesAtMostThirtyFour) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  const std::string sign = SignOf();
  TExt1Record parent{};
  std::snprintf(parent.Insert.Text0, sizeof parent.Insert.Text0, "%s", sign.c_str());
  parent.Insert.RecordId = 7;
  std::snprintf(parent.KeyText, sizeof parent.KeyText, "P1");
  std::string hex;
  for (std::size_t i = 0; i < sizeof parent; ++i) hex += FormatText("%02x", reinterpret_cast<std::uint8_t*>(&parent)[i]);
  Cmd("raw 1 86 1057 Y 0 " + hex);
  std::vector<char> list(764, 0);
  std::snprintf(list.data(), 21, "P1");
  std::snprintf(list.data() + 21, 21, "%s", sign.c_str());
  const std::uint16_t count = 60;  // more than the record holds
  std::memcpy(list.data() + 42, &count, 2);
  for (int i = 0; i < 34; ++i) std::snprintf(list.data() + 44 + 21 * i, 21, "C%d", i);
  hex.clear();
  for (char c : list) hex += FormatText("%02x", static_cast<std::uint8_t>(c));
  Cmd("raw 1 87 764 Y 0 " + hex);
  // A child order arriving later is linked to its parent.
  TOrder child{};
  std::snprintf(child.Insert.Sign, sizeof child.Insert.Sign, "%s", sign.c_str());
  std::snprintf(child.OrderNo, sizeof child.OrderNo, "C5");
  child.OrderState = '4';
  hex.clear();
  for (std::size_t i = 0; i < sizeof child; ++i) hex += FormatText("%02x", reinterpret_cast<std::uint8_t*>(&child)[i]);
  Cmd("raw 1 28 " + std::to_string(sizeof child) + " Y 0 " + hex);
  TDataContainer children;
  trade->GetTradeData()->GetExt1Children(&children, 7);
  ASSERT_EQ(children.Count(), 1);
  EXPECT_EQ(std::string(children.Get<TOrder>(0).OrderNo), "C5");
}

}  // namespace
}  // namespace korvane::hub::test
