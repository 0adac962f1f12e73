// Quote source 0 against simfront's quote and history servers over real
// TCP, with the AccessGateway stand-in (loaded from a temporary
// installation) handing out their addresses.
#include <atomic>
#include <memory>
#include <thread>

#include "QuoteLinkFixture.h"

namespace {

using namespace mftest;

TEST_F(QuoteLink, NamedUserLoadsTheBaseDataThroughEveryStage) {
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump() << Logs() << sim_->Output();
  for (int stage : {3, 4, 6, 13, 15}) EXPECT_TRUE(events_.WaitFor(Stage(stage))) << stage << " " << events_.Dump();
  EXPECT_GE(events_.Count(LoginOf("demo", 0)), 1) << events_.Dump();
  EXPECT_TRUE(events_.WaitFor(LoginOf("", 1, 'H'))) << events_.Dump();
  EXPECT_TRUE(api_->IsReady());
  EXPECT_EQ(api_->IsLinksReady(), 1);
  korvane::TQuoteAddr addr;
  std::memset(&addr, 0x7E, sizeof addr);
  ASSERT_EQ(api_->GetQuoteAddr(&addr), 1);
  EXPECT_STREQ(addr.User, "demo");
  EXPECT_EQ(addr.Port, sim_->quotePort());
  // The password stays inside the source: the caller's bytes are untouched.
  for (std::size_t i = offsetof(korvane::TQuoteAddr, Password); i < sizeof addr; ++i)
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&addr)[i], 0x7E) << i;
}

// Before the links are up the history side asks nothing and answers 0.
TEST_F(QuoteLink, HistoryCallsBeforeTheLinksAreReadyAnswerNothing) {
  std::int32_t id = -7;
  EXPECT_EQ(api_->RequestHisData("SHFE|F|CU|2309", 'M', &id), 0);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(api_->SubscribeHisQuote("SHFE|F|CU|2309", 'M', 1, 10, &id, nullptr, 0), 0);
  korvane::CltHisQuoteData bars[2];
  EXPECT_EQ(api_->GetHisQuote("SHFE|F|CU|2309", 'M', 1, 0, 0, bars, 2, 0), 0);
  EXPECT_EQ(api_->GetHisQuote(nullptr, 'M', 1, 0, 0, bars, 2, 0), 0);
  EXPECT_EQ(api_->GetSortCount(1), 0);
  EXPECT_EQ(api_->CountHisQuoteEx("SHFE|F|CU|2309", 'D', 1, 0), 0);
}

TEST_F(QuoteLink, AUserArrivingDuringTheLoadLogsOnAfterIt) {
  // The first (anonymous) logon answer: the user arrives while loading.
  // Both links' threads call the handler: it stays as set, and logs on once.
  auto asked = std::make_shared<std::atomic<bool>>(false);
  events_.onLogin = [this, asked](const std::string& user, int error, char link) {
    if (link == 'Q' && user.empty() && error == 0 && !api_->IsReady() && !asked->exchange(true))
      api_->Login("demo", "demo1234");
  };
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 0))) << events_.Dump();
  EXPECT_NE(Logs().find("Switch UserNo !!!"), std::string::npos);
  const std::string all = Logs() + sim_->Output();
  EXPECT_EQ(all.find("demo1234"), std::string::npos);
  std::string shifted = "demo1234";
  for (char& c : shifted) c = static_cast<char>(c + 17);
  EXPECT_EQ(all.find(shifted), std::string::npos);
}

TEST_F(QuoteLink, RefusalsAndForcedLogoutReachTheSubscribers) {
  api_->Login("demo", "wrong-password");
  api_->Open(0, 0);
  // 1004 from the server is 10001 here; a new session without user follows.
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 10001))) << events_.Dump();
  ASSERT_TRUE(events_.WaitFor(LoginOf("", 0))) << events_.Dump();
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  api_->Login("demo", "demo1234");
  ASSERT_TRUE(events_.WaitFor(LoginOf("demo", 0))) << events_.Dump();
  EXPECT_EQ(Answer("kick demo"), "OK kicked 1");
  EXPECT_TRUE(events_.WaitFor(LoginOf("demo", 10006))) << events_.Dump();
  EXPECT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; }));
  EXPECT_EQ(Answer("quote-refuse-login * 1003"), "OK");
  api_->Login("demo", "demo1234");  // reconnects (the link is down): refused
  EXPECT_TRUE(events_.WaitFor(LoginOf("demo", 10005), 1, 30s)) << events_.Dump();
}

TEST_F(QuoteLink, HeartbeatsOnBothLinksAndARelogonAfterADrop) {
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  // Both links beat within the five-second period (HeartbeatMs 1000).
  const auto start = std::chrono::steady_clock::now();
  std::string beats;
  while (std::chrono::steady_clock::now() - start < 15s) {
    beats = Answer("heartbeats");
    if (beats.find("quote=0") == std::string::npos && beats.find("history=0") == std::string::npos) break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(beats.find("quote=0"), std::string::npos) << beats;
  EXPECT_EQ(beats.find("history=0"), std::string::npos) << beats;
  const int contractsAsked = events_.Count(Stage(3));
  EXPECT_EQ(Answer("quote-drop demo").rfind("OK dropped", 0), 0u);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; }));
  // Reopened by the housekeeping thread after the pause: a relogon that
  // completes again without asking for the contracts.
  ASSERT_TRUE(events_.WaitFor(IsInit, 2, 30s)) << events_.Dump();
  EXPECT_EQ(events_.Count(Stage(3)), contractsAsked);
  EXPECT_GE(events_.Count(LoginOf("demo", 0)), 2);
}

TEST_F(QuoteLink, AGarbledKeyAnswerLogsAndSendsNoLogon) {
  EXPECT_EQ(Answer("garble-key quote"), "OK");
  api_->Login("demo", "demo1234");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'C' && e.link == 'Q'; })) << events_.Dump();
  const auto start = std::chrono::steady_clock::now();
  while (Logs().find("TalloOnAuth2 error(OnAuthRspQ)") == std::string::npos &&
         std::chrono::steady_clock::now() - start < 10s)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(Logs().find("Authentication failed\xA3\xBATalloOnAuth2 error(OnAuthRspQ)"), std::string::npos) << Logs();
  EXPECT_EQ(events_.Count([](const Event& e) { return e.what == 'L' && e.link == 'Q'; }), 0) << events_.Dump();
}

}  // namespace

namespace {

// Address choice: a saved selection that answers is used without probing the
// list; a black-listed list address is never probed.
class QuoteAddresses : public QuoteLink {};

TEST_F(QuoteAddresses, ASavedSelectionIsUsedWithoutProbingTheList) {
  std::ofstream(server_ + "/config/VornApi.QuoteAddr.pri") << "[SelectAddr]\nCompanyNo=SIM\nSiteAddrNo=Q1\n";
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor(IsInit)) << events_.Dump();
  EXPECT_EQ(Logs().find("Test quoteaddr("), std::string::npos) << Logs();
  EXPECT_NE(Logs().find("OpenQLink(127.0.0.1:" + std::to_string(sim_->quotePort()) + ") spe:1"), std::string::npos)
      << Logs();
}

TEST_F(QuoteAddresses, ABlackListedAddressIsNeverProbed) {
  // The list's one quote address is excluded: nothing is probed or opened.
  WriteRootConfig("DavevudiDezid.BlackAddr.pri", "\"SIM\",\"Q1\"\r\n");
  api_->Open(0, 0);
  ASSERT_TRUE(events_.WaitFor([](const Event& e) { return e.what == 'D' && e.link == 'Q'; })) << events_.Dump();
  EXPECT_EQ(Logs().find("Test quoteaddr("), std::string::npos) << Logs();
  EXPECT_EQ(events_.Count([](const Event& e) { return e.what == 'C' && e.link == 'Q'; }), 0) << events_.Dump();
}

}  // namespace
