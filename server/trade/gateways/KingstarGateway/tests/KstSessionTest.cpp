// KstTrade against a simfront process over real sockets through the Kingstar
// kit stand-in: the chain to ready, authentication and login answers, the
// connection timeout, password changes; and the helpers without a kit (the
// widened contract years, error maps, flow folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GatewayErrorMap.h"
#include "KstSessionFixture.h"

namespace {

TEST_F(KstSession, LoginReachesReadyThroughTheChain) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  EXPECT_EQ(spi_.Count("connect"), 1);
  auto logins = spi_.All("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].code, 0);
  EXPECT_EQ(logins[0].context, 'Y');
  // The combination switch of the stand-in hub is off: money follows positions.
  // Settled yesterday: the confirmation is sent (a second 11), then the
  // position step goes straight to money (23).
  EXPECT_EQ(Statuses(spi_), (std::vector<int>{11, 11, 21, 23, 26}));
  EXPECT_EQ(RequestCount("10001", "ReqSettlementInfoConfirm"), 1);
  std::vector<std::string> exchanges;
  for (const Event& e : spi_.All("exchange")) exchanges.push_back(e.text);
  EXPECT_EQ(exchanges, (std::vector<std::string>{"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"}));
  EXPECT_EQ(loader_.hub.data.login.Status, 26);
  EXPECT_EQ(trade.GetLogin()->UserType, 'c');
  // Money comes again on the timer (period 0: every tick).
  Event money;
  ASSERT_TRUE(spi_.WaitFor("money", &money));
  const size_t mark = spi_.Mark();
  EXPECT_TRUE(spi_.WaitSince(mark, "money", 2, 20));
}

TEST_F(KstSession, AuthenticationAnswersAndLoginCodes) {
  struct Case {
    const char* control;
    int loginCode;
    char loginOk;
    bool ready;
  } cases[] = {
      {"refuse-auth 10001 987", 0, 'Y', true},
      {"refuse-auth 10001 63", 63, 0, false},
      {"kingstar-login-code 10001 132 x", 0, 'Y', true},
      {"refuse-login 10001 131", 131, 'N', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // A simfront of its own per case: the faults stay set.
    simtest::SimFrontProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    ASSERT_EQ(sim.Control(c.control).rfind("OK", 0), 0u);
    spi_.~RecordingSpi();
    new (&spi_) RecordingSpi;
    TLogin login = LoginFor("10001");
    login.Port = static_cast<uint16_t>(sim.ports().kingstar);
    auto& trade = Make(login);
    ASSERT_EQ(trade.Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi_.WaitFor("login", &event));
    EXPECT_EQ(event.code, c.loginCode);
    if (c.loginOk != 0) EXPECT_EQ(event.context, c.loginOk);
    if (c.ready) EXPECT_TRUE(WaitReady());
    if (std::string(c.control).rfind("refuse-login", 0) == 0) EXPECT_EQ(event.text, "131|Y");
    if (std::string(c.control).rfind("kingstar-login-code", 0) == 0) {
      EXPECT_EQ(event.text, "132|N");
      // One notice of the login's code ('U'); the broker's own notices ('I'),
      // asked once the login is ready, may come beside it.
      int loginNotices = 0;
      for (const Event& e : spi_.All("notice")) loginNotices += e.code == 'U';
      EXPECT_EQ(loginNotices, 1);
    }
    trade_.reset();
  }
}

TEST_F(KstSession, FrontThatNeverConnectsTimesOutWithTheMapsText) {
  ASSERT_TRUE(Control("no-connect 8000"));
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi_.WaitFor("disconnect", &event, 30));
  EXPECT_EQ(event.code, 3);
  EXPECT_EQ(event.text, "The front did not connect in time");
}

TEST_F(KstSession, PasswordChangesOnTheSessionAndTheNextLoginUsesIt) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  TLogin change = login;
  gateway::scramble(change.NewPassword, "sim654321");
  ASSERT_EQ(trade.Open(&change), 0);  // a change, no new connection
  Event event;
  ASSERT_TRUE(spi_.WaitFor("psw", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.context, 'T');
  EXPECT_EQ(spi_.Count("connect"), 1);
  // The next login sends the new password (the old one is refused).
  spi_.~RecordingSpi();
  new (&spi_) RecordingSpi;
  ASSERT_EQ(trade.Close(4), 0);
  TLogin again = LoginFor("10001", "sim654321");
  loader_.hub.data.login = again;
  ASSERT_EQ(trade.Open(&again), 0);
  ASSERT_TRUE(spi_.WaitFor("login", &event));
  EXPECT_EQ(event.code, 0);
}

TEST_F(KstSession, FreshAdapterCannotChangeAPassword) {
  TLogin login = LoginFor("10001");
  gateway::scramble(login.NewPassword, "sim654321");
  auto& trade = Make(login);
  EXPECT_EQ(trade.Open(&login), -1);
}

TEST(KstHelpers, ContractYearsAreTheDecadeAroundTheTradingYear) {
  struct Case {
    const char* month;
    int year;
    const char* expected;
  } cases[] = {{"605", 2019, "2605"}, {"905", 2019, "1905"}, {"905", 2026, "2905"}, {"505", 2026, "2505"},
               {"405", 2026, "3405"}, {"901", 2029, "2901"}, {"", 2026, ""}};
  for (const Case& c : cases) EXPECT_EQ(kingstar::ExpandYearDigit(c.month, c.year), c.expected) << c.month;
}

TEST(KstHelpers, ErrorMapsByLanguageAndFlowFolders) {
  EXPECT_EQ(kingstar::error_map_for("/p/", 1028), "/p/config/tradeapi/kstradeapi.errormap.cht.pub");
  EXPECT_EQ(kingstar::error_map_for("/p/", 2052), "/p/config/tradeapi/kstradeapi.errormap.chs.pub");
  EXPECT_EQ(kingstar::error_map_for("/p/", 1033), "/p/config/tradeapi/kstradeapi.errormap.enu.pub");
  EXPECT_EQ(kingstar::error_map_for("/p/", 7), "/p/config/tradeapi/kstradeapi.errormap.enu.pub");
  EXPECT_EQ(kingstar::flow_folder("/p/", "U1", "9999"), "/p/log/kingstargateway/U1_9999/");
  const std::string unsafe = kingstar::flow_folder("/p/", "../x", "9999");
  // The user's text is one folder below kingstargateway, never a way up.
  EXPECT_EQ(unsafe.rfind("/p/log/kingstargateway/", 0), 0u);
  EXPECT_EQ(unsafe.find('/', std::string("/p/log/kingstargateway/").size()), unsafe.size() - 1) << unsafe;
  for (const char* lang : {"chs", "cht", "enu"}) {
    std::string path = std::string(KST_CONFIG_DIR) + "/kstradeapi.errormap." + lang + ".pub";
    for (int code : {-4, -2, -1, 3}) EXPECT_FALSE(gateway::error_text(path, L"KingstarGateway", code).empty()) << lang << code;
  }
}

}  // namespace

namespace {

TEST(KstHelpers, NoticeHtmlBecomesPlainText) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<P class=\"x\">word<BR>second&nbsp;line &amp; more</P>", "word\rsecond line & more"},
      {"a/nb\nc", "a b\nc"},
      {"<head><title>t</title></head>body", "body"},
      {"<SCRIPT type=x>var a=1;</script>kept<style a>p{}</STYLE>", "kept"},
      {"<table><tr><td>1</td><td a=b>2</td></tr></table>", "1 2"},
      {"x &copy; y &lt;z&gt; &#12345678;", "x  y <z> &#12345678;"},
      {"<li>one<li >two", "one\rtwo"},
      // An unclosed '<' and entities too short or too long stay.
      {"1 < 2 and 3 > 2 <b", "1  2 <b"},
      {"a&b;c &toolong; &ab; kept &abcdef;x", "a&b;c &toolong;  kept x"},
      // Blocks in either case, the last closing tag of the line; a line
      // without one keeps its opening tag's text.
      {"<HEAD>a</Head>b</head>c\n<head>d\n</head>e", "c\nd\ne"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(kingstar::CleanHtmlText(c.html), c.text) << c.html;
  // A megabyte on one line: same result, no deep recursion.
  std::string huge = "<p>" + std::string(1 << 20, 'a') + "<br>";
  EXPECT_EQ(kingstar::CleanHtmlText(huge), std::string(1 << 20, 'a'));
  std::string tags;
  for (int i = 0; i < 100000; ++i) tags += "<b>x</b>&amp;<script>";
  EXPECT_EQ(kingstar::CleanHtmlText(tags).size(), 200000u);
}

}  // namespace

namespace {

// simfront with an account of its own settings: no mobile number, a money
// password of its own, the settlement confirmed on the trading day.
class KstAccount : public KstSession {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(kingstar::load_kit(KST_KIT_DIR, &error)) << error;
    root_ = simtest::MakeTempDir();
    fs::create_directories(root_ + "/config/tradeapi");
    fs::copy_file(std::string(KST_CONFIG_DIR) + "/kstradeapi.errormap.enu.pub",
                  root_ + "/config/tradeapi/kstradeapi.errormap.enu.pub");
    gateway::set_exe_dir(root_ + "/");
    gateway::set_module_language(1033);
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    std::ofstream(root_ + "/simfront.ini") << "[Account.10001]\nBrokerID=9999\nPassword=sim123456\nName=Sim One\n"
                                           << "Mobile=\nTelephone=010-12345678\nFundPassword=fund123\n";
    sim2_ = std::make_unique<simtest::SimFrontProcess>(
        "", std::vector<std::string>{"--settings", root_ + "/simfront.ini", "--kingstar-port", "0"});
    ASSERT_TRUE(sim2_->Start(&error)) << error;
  }
  void TearDown() override {
    trade_.reset();
    sim2_.reset();
    gateway::set_exe_dir("");
    simtest::RemoveTree(root_);
  }
  TLogin Login() {
    TLogin login = LoginFor("10001");
    login.Port = static_cast<uint16_t>(sim2_->ports().kingstar);
    return login;
  }
  int Count(const std::string& request) {
    std::string answer = sim2_->Control("request-count 10001 " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  std::unique_ptr<simtest::SimFrontProcess> sim2_;
};

// The broker's banks are asked before the account's registrations: the
// registered account carries the bank's name.
TEST_F(KstSession, TheRegisteredBankAccountCarriesItsBanksName) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(spi_.WaitSince(0, "bankaccount", 1));
  Event account = spi_.All("bankaccount")[0];
  EXPECT_EQ(account.text, "Simulated Bank|1|CNY");
  EXPECT_EQ(account.code, 0);
}

// Without the position details the book would miss the carried positions:
// the chain stops there with the error, short of ready.
TEST_F(KstSession, APositionDetailErrorStopsTheChain) {
  ASSERT_TRUE(Control("query-error ReqQryInvestorPositionDetail 31 1"));
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  Event stopped;
  do {
    ASSERT_TRUE(spi_.WaitFor("progress", &stopped));
  } while (stopped.code != 0);
  EXPECT_EQ(stopped.context, 31);
  const std::vector<int> statuses = Statuses(spi_);
  EXPECT_EQ(statuses.back(), 0);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 26), 0);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 23), 0);
}

TEST_F(KstAccount, ConfirmedTodayInvestorPhoneAndAStepError) {
  ASSERT_EQ(sim2_->Control("confirm-date 10001 20230601").rfind("OK", 0), 0u);
  ASSERT_EQ(sim2_->Control("rsp-error 10001 ReqQryInvestor").rfind("OK", 0), 0u);
  TLogin login = Login();
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  EXPECT_EQ(Statuses(spi_), (std::vector<int>{11, 21, 23, 26}));
  EXPECT_EQ(Count("ReqSettlementInfoConfirm"), 0);
  // The investor answer failed: its error names the chain's step.
  bool stepError = false;
  for (const Event& e : spi_.All("error"))
    if (e.context == 52 && e.text.size() >= 9 && e.text.compare(e.text.size() - 9, 9, ", Step:21") == 0)
      stepError = true;
  EXPECT_TRUE(stepError);
}

TEST_F(KstAccount, InvestorWithoutMobileReportsTheTelephone) {
  TLogin login = Login();
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  // The login's own user record comes first, without a phone.
  ASSERT_TRUE(spi_.WaitSince(0, "user", 2));
  auto users = spi_.All("user");
  EXPECT_EQ(users[0].text, "");
  EXPECT_EQ(users[1].text, "010-12345678");
}

TEST_F(KstAccount, MoneyPasswordChangeWrongThenRight) {
  TLogin login = Login();
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  TLogin change = login;
  change.PswState = 'M';
  gateway::scramble(change.Password, "wrong");
  gateway::scramble(change.NewPassword, "fund456");
  ASSERT_EQ(trade.ChangePsw(&change), 0);
  Event event;
  ASSERT_TRUE(spi_.WaitFor("psw", &event));
  EXPECT_NE(event.code, 0);
  EXPECT_EQ(event.context, 'M');
  gateway::scramble(change.Password, "fund123");
  ASSERT_EQ(trade.ChangePsw(&change), 0);
  ASSERT_TRUE(spi_.WaitFor("psw", &event));
  EXPECT_EQ(event.code, 0);
}

}  // namespace

namespace {

TEST_F(KstSession, ExchangeClocksOfTheLoginAnswer) {
  // SHFE an hour ahead of this machine, INE without a time.
  std::time_t ahead = std::time(nullptr) + 3600;
  std::tm local{};
  localtime_r(&ahead, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  const bool sameDay = local.tm_hour >= 1;  // an hour ahead stays on today's date
  ASSERT_TRUE(Control(std::string("kingstar-exchange-time SHFE ") + text));
  ASSERT_TRUE(Control("kingstar-exchange-time INE --:--:--"));
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi_.WaitFor("login", &event));
  EXPECT_EQ(trade.ExchangeClockOffset("INE"), 0);
  if (sameDay) {
    EXPECT_NEAR(static_cast<double>(trade.ExchangeClockOffset("SHFE")), 3600.0, 5.0);
  }
}

TEST_F(KstSession, CloseReportsTheLinkUnlessTheHubClosesForAReopen) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  ASSERT_EQ(trade.Close(4), 0);
  EXPECT_EQ(spi_.Count("disconnect"), 0);
  loader_.hub.data.login.Status = 0;
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  ASSERT_EQ(trade.Close(1), 0);
  auto closes = spi_.All("disconnect");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].code, 1);  // the link event while connected
}

}  // namespace

namespace {

TEST_F(KstSession, OneMarginAndOneCommissionQueryAContractMonth) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  const int margins = RequestCount("10001", "ReqQryInstrumentMarginRate");
  const int commissions = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  EXPECT_GE(margins, 1);
  EXPECT_EQ(margins, commissions);
  // Asked again (a later position answer, an order): nothing more is sent,
  // and a spread is never asked for.
  EXPECT_EQ(trade.QryMargin("cu2309", 'N'), 0);
  EXPECT_EQ(trade.QryCommission("SP a2309&a2401"), 0);
  EXPECT_EQ(trade.QryMargin("SP a2309&a2401", 'N'), 0);
  const int before = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  EXPECT_EQ(trade.QryCommission("m2309"), 0);
  EXPECT_EQ(trade.QryCommission("m2309"), 0);
  EXPECT_EQ(trade.QryCommission("zn2401"), 0);  // behind them on the link
  ASSERT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentCommissionRate", before + 1));
  EXPECT_LE(RequestCount("10001", "ReqQryInstrumentCommissionRate"), before + 2);
}

TEST_F(KstSession, AQueryNotSentIsAskedAgain) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  // No kit instance yet: nothing goes out, and the code is not taken as asked.
  EXPECT_EQ(trade.QryMargin("ru2401", 'N'), 0);
  EXPECT_EQ(trade.QryCommission("ru2401"), 0);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  const int margins = RequestCount("10001", "ReqQryInstrumentMarginRate");
  const int commissions = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  EXPECT_EQ(trade.QryMargin("ru2401", 'N'), 0);
  EXPECT_EQ(trade.QryCommission("ru2401"), 0);
  EXPECT_EQ(trade.QryMargin("ru2401", 'N'), 0);
  EXPECT_EQ(trade.QryCommission("ru2401"), 0);
  // Another code behind them on the same link: once it is there, so is
  // anything sent before it.
  EXPECT_EQ(trade.QryMargin("zn2401", 'N'), 0);
  EXPECT_EQ(trade.QryCommission("zn2401"), 0);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentMarginRate", margins + 2));
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentCommissionRate", commissions + 2));
  EXPECT_EQ(RequestCount("10001", "ReqQryInstrumentMarginRate"), margins + 2);
  EXPECT_EQ(RequestCount("10001", "ReqQryInstrumentCommissionRate"), commissions + 2);
}

}  // namespace
