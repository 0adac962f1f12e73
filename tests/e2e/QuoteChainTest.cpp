// The quote chain of a whole installation, with no fake in the path:
// simfront's quote and history servers -> MarketFeed (source 0) ->
// ServiceHost -> ClientLink in the client program -> the probe plug-in.
// One installation serves every test of this program, in their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "Chain.h"
#include "PriceWalk.h"

namespace {

using e2e::Installation;
using e2e::PriceText;
using e2e::ShippedSeed;
using e2e::g_ticks;
using QuoteChain = e2e::Chain;

// Each answer belongs to its command: an earlier command's answer of the
// same prefix that was never read (sent without waiting, or come after its
// asker gave up) is not taken for the answer of the next one.
TEST_F(QuoteChain, AnAnswerIsTakenOnlyFromItsOwnCommand) {
  inst.Send("lk mark unread");
  EXPECT_EQ(Ask("lk mark first", "lk mark"), "lk mark first");
  EXPECT_EQ(inst.Ask("lk mark late", "lk mark", std::chrono::milliseconds(0)), "(nothing)") << "no time to answer";
  EXPECT_EQ(Ask("lk mark second", "lk mark"), "lk mark second");
  EXPECT_EQ(AskUntil("lk mark third", "lk mark", [](const std::string& l) { return l == "lk mark third"; }, 1),
            "lk mark third");
}

TEST_F(QuoteChain, BaseDataOfTheEightExchangesReachesTheClient) {
  // CZCE is ZCE inside the system.
  const std::string exchanges = Ask("lk exchanges", "lk exchanges");
  for (const char* exchange : {"CFFEX", "DCE", "GFEX", "INE", "SHFE", "SSE", "SZSE", "ZCE"})
    EXPECT_NE(("," + exchanges.substr(exchanges.rfind(' ') + 1) + ",").find(std::string(",") + exchange + ","),
              std::string::npos)
        << exchange << ": " << exchanges;
  EXPECT_EQ(exchanges.find("CZCE"), std::string::npos) << exchanges;

  // One futures commodity of each futures exchange, its contracts exactly as
  // simfront lists them for the pinned day.
  struct Case {
    const char* commodity;
    const char* contracts;
  } cases[] = {
      {"SHFE|F|CU", "2 SHFE|F|CU|2309,SHFE|F|CU|2310"},
      {"INE|F|SC", "1 INE|F|SC|2309"},
      {"DCE|F|M", "1 DCE|F|M|2309"},
      {"ZCE|F|SR", "1 ZCE|F|SR|401"},
      {"CFFEX|F|IF", "1 CFFEX|F|IF|2306"},
      {"GFEX|F|SI", "1 GFEX|F|SI|2309"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(std::string("lk contracts ") + c.commodity, "lk contracts"),
              std::string("lk contracts ") + c.commodity + " " + c.contracts);
  }

  // The option series of listed futures options and of the 510050 fund
  // option: one strike each (a call and a put), on their underlying.
  EXPECT_EQ(Ask("lk series SHFE|O|CU", "lk series"), "lk series SHFE|O|CU 1 SHFE|O|CU|2309:1:SHFE|F|CU|2309");
  EXPECT_EQ(Ask("lk series ZCE|O|SR", "lk series"), "lk series ZCE|O|SR 1 ZCE|O|SR|401:1:ZCE|F|SR|401");
  // The 510050 option's series, on the fund.
  EXPECT_EQ(Ask("lk series SSE|O|510050M", "lk series"), "lk series SSE|O|510050M 1 SSE|O|510050M|2306:1:SSE|T|FUNDS|510050");
  EXPECT_EQ(Ask("lk contracts SSE|T|FUNDS", "lk contracts"), "lk contracts SSE|T|FUNDS 1 SSE|T|FUNDS|510050");

  // Trading-time templates: simfront trades around the clock, so copper's
  // template opens at 00:00:00.000 and closes at 24:00:00.000.
  EXPECT_EQ(Ask("lk times SHFE|F|CU", "lk times"), "lk times SHFE|F|CU 2 0-0,240000000-0");
}

TEST_F(QuoteChain, QuoteLoginWithTheShippedAccountAndAWrongPassword) {
  std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk qlogin demo not-the-password", "lk qlogin"), "lk qlogin 0");
  EXPECT_TRUE(inst.WaitFor("lk quotelogin 1 10001", since)) << inst.Logs();
  since = inst.Seen().size();
  EXPECT_EQ(Ask("lk qlogin demo demo1234", "lk qlogin"), "lk qlogin 0");
  EXPECT_TRUE(inst.WaitFor("lk quotelogin 1 0", since)) << inst.Logs();
}

TEST_F(QuoteChain, SubscribedQuotesFollowSimfrontsWalkAndOthersDoNotArrive) {
  // Prices stand at the fixed list's base prices until the test ticks; a
  // futures contract that has not traded yet shows no last price.
  const std::size_t subscribed = inst.Seen().size();
  EXPECT_EQ(Ask("lk sub SHFE|F|CU|2309", "lk sub"), "lk sub SHFE|F|CU|2309 1");
  EXPECT_EQ(Ask("lk sub SHFE|F|CU|2310", "lk sub"), "lk sub SHFE|F|CU|2310 1");
  ASSERT_TRUE(inst.WaitFor("lk quote SHFE|F|CU|2309 " + std::string(g_ticks == 0 ? "0" : "1"), subscribed, true))
      << Recent() << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk quote SHFE|F|CU|2310 " + std::string(g_ticks == 0 ? "0" : "1"), subscribed, true))
      << Recent() << inst.Logs();
  EXPECT_EQ(Ask("lk unsub SHFE|F|CU|2310", "lk unsub"), "lk unsub SHFE|F|CU|2310 1");
  const std::size_t unsubscribed = inst.Seen().size();

  // Each tick moves every contract one step of its walk; cu2309's quotes
  // carry the walk's prices (copper: tick 10, base 68000).
  simfront::PriceWalk walk(ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  double previous = g_ticks == 0 ? 68000 : double(walk.price()) * 10;
  int moves = 0;
  for (int step = 0; step < 6 && moves < 3; ++step) {
    const std::size_t since = inst.Seen().size();
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++g_ticks;
    const double price = double(walk.Step()) * 10;
    if (price == previous) continue;  // no change, no push
    ASSERT_TRUE(inst.WaitFor("lk quote SHFE|F|CU|2309 1 " + PriceText(price), since))
        << "step " << step << " expected " << price << "\n" << Recent() << inst.Logs();
    previous = price;
    ++moves;
  }
  EXPECT_EQ(moves, 3);

  // Nothing of the unsubscribed contract, nor of any never subscribed.
  for (std::size_t i = unsubscribed; i < inst.Seen().size(); ++i) {
    const std::string& line = inst.Seen()[i];
    if (line.rfind("lk quote ", 0) == 0) {
      EXPECT_EQ(line.rfind("lk quote SHFE|F|CU|2309 ", 0), 0u) << line;
    }
  }
  for (const std::string& line : inst.Seen()) {
    if (line.rfind("lk quote ", 0) == 0) {
      EXPECT_TRUE(line.rfind("lk quote SHFE|F|CU|2309 ", 0) == 0 || line.rfind("lk quote SHFE|F|CU|2310 ", 0) == 0)
          << line;
    }
  }
}

// PriceWatch on the server evaluates the alert on simfront's quotes; its
// message (0x5A14) reaches the client's alert subscribers.
TEST_F(QuoteChain, APriceAlertFiresOnTheSimfrontQuoteThatCrossesIt) {
  simfront::PriceWalk walk(ShippedSeed(inst), "cu2309", 6800);
  for (int i = 0; i < g_ticks; ++i) walk.Step();
  const double current = g_ticks == 0 ? 68000 : double(walk.price()) * 10;
  // The level: the first later price of the walk above the current one.
  int steps = 0;
  double upper = 0;
  while (upper == 0 && steps < 100) {
    const double price = double(walk.Step()) * 10;
    ++steps;
    if (price > current) upper = price;
  }
  ASSERT_GT(upper, 0);
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk alert SHFE|F|CU|2309 " + PriceText(upper), "lk alert "), "lk alert SHFE|F|CU|2309 0");
  // PriceWatch holds it (its answer lists the alert) before prices move.
  ASSERT_TRUE(inst.WaitFor("lk pricealert SHFE|F|CU|2309 " + PriceText(upper), since)) << inst.Logs();
  for (int i = 0; i < steps; ++i) {
    ASSERT_EQ(inst.Control("tick"), "OK");
    ++g_ticks;
  }
  const auto lines = inst.Until("lk alertmessage ");
  ASSERT_FALSE(lines.empty()) << inst.Logs();
  const std::string& message = lines.back();
  const std::string level = ">=" + PriceText(upper) + "]";
  EXPECT_EQ(message.substr(message.size() - level.size()), level) << message;
}

// A trade login through ClientLink to the CTP futures gateway on simfront's
// shipped account, to the gateway's ready state, then the four queries.
using TradeChain = QuoteChain;

// A password the broker refuses: the client hears the login answer as a
// failure, with the broker's code and text, and the login never becomes
// ready. Runs before the good login, on the same account.
TEST_F(TradeChain, ALoginWithAWrongPasswordReachesTheClientAsTheBrokersRefusal) {
  const std::size_t since = inst.Seen().size();
  EXPECT_EQ(Ask("lk tlogin SIM SimFront 10001 not-the-password", "lk tlogin"), "lk tlogin 0");
  std::string answer;
  for (std::size_t i = since; answer.empty(); ++i) {
    if (i == inst.Seen().size() && inst.Until("lk loginstate 10001 ").empty()) break;
    if (i >= inst.Seen().size()) break;
    const std::string& line = inst.Seen()[i];
    if (line.rfind("lk loginstate 10001 ", 0) != 0) continue;
    std::istringstream in(line.substr(20));
    std::string sign;
    int state = -1;
    in >> sign >> state;
    EXPECT_NE(state, 8) << line;  // never ready
    if (state == 2) answer = line.substr(20 + sign.size());
  }
  ASSERT_FALSE(answer.empty()) << Recent() << inst.Logs();
  // simfront's text for error 3, "CTP:不合法的登录", as the client gets it (UTF-8).
  EXPECT_EQ(answer, " 2 ready 0 ok 0 error 3 CTP:\xE4\xB8\x8D\xE5\x90\x88\xE6\xB3\x95\xE7\x9A\x84\xE7\x99\xBB\xE5\xBD\x95")
      << Recent();
}

TEST_F(TradeChain, ALoginOnTheShippedAccountReachesStateEightAndTheFourQueriesAnswer) {
  const std::size_t since = inst.Seen().size();
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  EXPECT_EQ(Ask("lk tquery 10001 " + sign, "lk tquery"), "lk tquery 0 0 0 0");
  for (const char* what : {"orders", "fills", "positions", "funds"}) {
    bool last = false;
    for (std::size_t i = since; !last; ++i) {
      if (i == inst.Seen().size() && inst.Until(std::string("lk answer ") + what).empty()) break;
      if (i >= inst.Seen().size()) break;
      const std::string& line = inst.Seen()[i];
      last = line.rfind(std::string("lk answer ") + what + " ", 0) == 0 &&
             line.substr(line.size() - 7) == " last 1";
    }
    EXPECT_TRUE(last) << what << "\n" << Recent();
  }
}

}  // namespace
