// The condition order window's send: the bytes of the order and condition
// order requests, the checks in their order (the text shown, nothing sent),
// and what a failed write leaves.
#include <cmath>

#include "ConditionWindowFixture.h"
#include "Globals.h"
#include "StopBlock.h"

namespace autoorder_condition_test {
namespace {

using Win = autoorder::ConditionOrderWin;
using AutoOrderConditionRequests = ConditionWindowFixture;
using AutoOrderConditionChecks = ConditionWindowFixture;

// The order request as a sender clears it, by offset.
std::string ClearedRequest() {
  std::string b(357, '\0');
  b[143] = b[144] = 'U';
  for (std::size_t at : {145u, 167u, 168u, 169u, 182u, 195u, 225u, 226u, 227u, 280u, 315u, 316u}) b[at] = 'N';
  b[279] = 'D';
  return b;
}
using autoorder_stop_test::PutText;
using autoorder_stop_test::PutValue;

TEST_F(AutoOrderConditionRequests, APriceConditionOrderByteForByte) {
  Make();
  Prices(kCu, 3400, 3400, 3401);
  Select(Ui().kind, 1);     // bid
  Select(Ui().compare, 0);  // >=
  Type(Win::kTriggerField, L"3500");
  Type(Win::kOrderField, L"3501");
  Ui().qty->SetText(L"2");
  Select(Ui().valid, 1);
  Select(Ui().hedge, 1);
  EXPECT_EQ(win->SendConditionOrder(), 0);
  const auto sent = Sent("InsertOrder");
  ASSERT_EQ(sent.size(), 1u);
  std::string expected = ClearedRequest();
  PutText(expected, 0, "10001");
  PutText(expected, 21, "S1");
  PutText(expected, 42, kCu);
  expected[143] = 'g';
  expected[144] = '2';
  expected[145] = '1';
  expected[167] = 'B';
  expected[168] = 'O';
  expected[169] = 'B';
  PutValue(expected, 170, 3501.0);
  PutValue(expected, 178, std::int32_t(2));
  PutValue(expected, 217, 3500.0);
  expected[225] = 'B';
  expected[226] = 'G';
  expected[227] = 'D';
  expected[279] = '\0';  // no Hong Kong exchange
  expected[295] = 'A';
  ASSERT_EQ(sent[0].size(), 357u);
  for (std::size_t i = 0; i < 357; ++i)
    EXPECT_EQ(int(std::uint8_t(sent[0][i])), int(std::uint8_t(expected[i]))) << "byte " << i;
  EXPECT_FALSE(win->IsShown());        // hidden after the send
  EXPECT_EQ(clickTrader.toggles, 1);   // ClickTrader's order window toggled
  EXPECT_TRUE(Sent("InsertConditionOrder").empty());
}

// One choice a row, each on a fresh window; the fields named are read
// from the request sent.
TEST_F(AutoOrderConditionRequests, ChoicesAndTheFieldsTheyWrite) {
  unsigned char block0[92] = {};
  block0[37] = 1;  // uiHkexAddOneType: next-session orders 'N'
  autoorder::StoreConfigBlock(0, block0);
  korvane::TTimeSegment session[2] = {};
  session[0].Start = 90000000;
  session[1].Start = 150000000;
  link.SetSessions("SHFE|F|CU", {session[0], session[1]}, 360);
  struct Case {
    const char* name;
    const char* contract;
    std::function<void(ConditionWindowFixture&)> set;
    std::function<void(const std::string&)> check;
  };
  const Case cases[] = {
      {"time condition", kCu,
       [](ConditionWindowFixture& f) {
         f.now = 85000;
         f.Tick(f.Ui().timeBox, true);
         f.Ui().time->SetTimeValue(90507);
       },
       [](const std::string& b) {
         EXPECT_EQ(b[143], 'i');
         EXPECT_EQ(std::string(b.data() + 296), "09:05:07");
         EXPECT_EQ(b[225], 'N');
         EXPECT_EQ(b[226], 'N');
       }},
      {"the fourth open/close choice", kCu, [](ConditionWindowFixture& f) { f.Select(f.Ui().offset, 3); },
       [](const std::string& b) {
         EXPECT_EQ(b[168], 'C');
         EXPECT_EQ(b[227], 'J');
       }},
      {"close today", kCu, [](ConditionWindowFixture& f) { f.Select(f.Ui().offset, 2); },
       [](const std::string& b) { EXPECT_EQ(b[168], 'T'); }},
      {"last price less two ticks", kIf,
       [](ConditionWindowFixture& f) {
         f.Select(f.Ui().priceMode, 3);
         f.Ui().ticks->SetText(L"-2");
       },
       [](const std::string& b) {
         EXPECT_EQ(b[295], 'L');
         EXPECT_NEAR(At<double>(b, 170), -0.4, 1e-12);
       }},
      {"market price", kIf, [](ConditionWindowFixture& f) { f.Select(f.Ui().priceMode, 4); },
       [](const std::string& b) {
         EXPECT_EQ(b[295], 'm');
         EXPECT_EQ(At<double>(b, 170), 0.0);
       }},
      {"no open/close", kZb, [](ConditionWindowFixture& f) { f.win->Price(Win::kOrderField).Fraction()->SetValue(101.5); },
       [](const std::string& b) {
         EXPECT_EQ(b[168], 'N');
         EXPECT_EQ(b[169], 'N');
         EXPECT_EQ(At<double>(b, 170), 101.5);  // read from the fraction edit
       }},
      {"Hong Kong", kHsi, [](ConditionWindowFixture&) {}, [](const std::string& b) { EXPECT_EQ(b[279], 'N'); }},
      {"sell with a second trigger", kIf,
       [](ConditionWindowFixture& f) {
         f.win->ClickDirection(false);
         f.win->ToggleMore();
         f.Tick(f.Ui().secondBox, true);
         f.Select(f.Ui().kind2, 2);
         f.Select(f.Ui().compare2, 3);
         f.Type(Win::kSecondField, L"3700");
       },
       [](const std::string& b) {
         EXPECT_EQ(b[167], 'S');
         EXPECT_EQ(b[315], 'A');
         EXPECT_EQ(b[316], 'l');
         EXPECT_EQ(At<double>(b, 307), 3700.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearTableCalls();
    now = 100000;
    Make(c.contract);
    Prices(c.contract, 3600, 3600, 3601);
    Type(Win::kTriggerField, L"3500");
    Type(Win::kOrderField, L"3501");
    Select(Ui().compare, 1);  // <= 3500: not met at 3600
    c.set(*this);
    EXPECT_EQ(win->SendConditionOrder(), 0);
    const auto sent = Sent("InsertOrder");
    ASSERT_EQ(sent.size(), 1u);
    c.check(sent[0]);
    Release();
  }
  EXPECT_TRUE(funcs.BoxTexts().empty());
  autoorder::ResetGlobals();
}

TEST_F(AutoOrderConditionRequests, AnAttachedStopSendsTheConditionOrderRecord) {
  autoorder_stop_test::StoreStopPairs(1, 3, 2, 7);
  struct Case {
    int kind;
    char stop, priceKind, mode;
    std::int32_t ticks;
  } cases[] = {{1, 'G', 'D', 'M', 3}, {0, 'E', 'P', 'M', 3}, {2, 'F', 'P', 'Q', 7}, {3, 'H', 'P', 'M', 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    link.ClearTableCalls();
    Make();
    Prices(kCu, 3400, 3400, 3401);
    Type(Win::kTriggerField, L"3500");
    Type(Win::kOrderField, L"3501");
    win->ToggleMore();
    Tick(Ui().stopBox, true);
    Select(Ui().stopKind, c.kind);
    Type(Win::kStopField, L"5");
    EXPECT_EQ(win->SendConditionOrder(), 0);
    EXPECT_TRUE(Sent("InsertOrder").empty());
    const auto sent = Sent("InsertConditionOrder");
    ASSERT_EQ(sent.size(), 1u);
    const std::string& b = sent[0];
    ASSERT_EQ(b.size(), 429u);
    EXPECT_EQ(b[143], 'g');
    EXPECT_EQ(b[227], 'X');
    EXPECT_EQ(At<std::int32_t>(b, 357), 64);
    EXPECT_EQ(At<std::int32_t>(b, 361), 0);
    EXPECT_EQ(At<std::int32_t>(b, 365), 1);
    EXPECT_EQ(b[369], c.stop);
    EXPECT_EQ(At<double>(b, 373), 5.0);
    EXPECT_EQ(b[405], c.priceKind);
    EXPECT_EQ(b[409], c.mode);
    EXPECT_EQ(At<std::int32_t>(b, 413), c.ticks);
    for (std::size_t i : {370u, 381u, 389u, 397u, 406u, 410u, 417u, 421u, 425u}) EXPECT_EQ(b[i], '\0') << i;  // unused entries
    EXPECT_FALSE(win->IsShown());
    Release();
  }
  EXPECT_EQ(clickTrader.toggles, 4);
  autoorder::ResetGlobals();
}

// The failure table, row by row: the text shown, nothing sent, -1.
TEST_F(AutoOrderConditionChecks, EachFailedCheckShowsItsTextAndSendsNothing) {
  korvane::TTimeSegment session[4] = {};
  session[0].Start = 90000000;
  session[1].Start = 101500000;
  session[2].Start = 133000000;
  session[3].Start = 150000000;
  link.SetSessions("SHFE|F|CU", {session[0], session[1], session[2], session[3]}, 210);
  struct Case {
    const char* name;
    const char* contract;
    std::function<void(ConditionWindowFixture&)> set;
    unsigned text;
  };
  const Case cases[] = {
      {"no contract", "DCE|F|XX|2309", [](ConditionWindowFixture&) {}, 1042},
      {"quantity 0", kCu, [](ConditionWindowFixture& f) { f.Ui().qty->SetText(L"0"); }, 1922},
      {"a commodity type outside the list, declined", kStock, [](ConditionWindowFixture&) {}, 1934},
      {"not in the account's group, declined", kCu,
       [](ConditionWindowFixture& f) {
         f.user.Sign[0] = 'X';  // a login whose group lists nothing
         f.Link().SetUserLogin("10001", "X1", korvane::TLoginInfo{});
         f.win->SetAccount(f.user);
       },
       1943},
      {"account not logged in", kCu,
       [](ConditionWindowFixture& f) { f.Link().SetUserLogin("10001", "S1", korvane::TLoginInfo{}); }, 121},
      {"given price 0", kCu, [](ConditionWindowFixture& f) { f.Type(Win::kOrderField, L"0"); }, 1935},
      {"trigger price 0, declined", kCu, [](ConditionWindowFixture& f) { f.Type(Win::kTriggerField, L""); }, 107},
      {"trigger time passed, declined", kCu,
       [](ConditionWindowFixture& f) {
         f.Tick(f.Ui().timeBox, true);
         f.Ui().time->SetTimeValue(95000);
       },
       1932},
      {"trigger time outside the sessions, declined", kCu,
       [](ConditionWindowFixture& f) {
         f.Tick(f.Ui().timeBox, true);
         f.Ui().time->SetTimeValue(120000);
       },
       1931},
      {"last price of a combination with open/close", kSpread, [](ConditionWindowFixture&) {}, 646},
      {"no current price, declined", kIf, [](ConditionWindowFixture& f) { f.Select(f.Ui().kind, 1); }, 645},
      {"triggers that never hold together", kCu,
       [](ConditionWindowFixture& f) {
         f.Select(f.Ui().compare, 0);  // last >= 3700
         f.Type(Win::kTriggerField, L"3700");
         f.win->ToggleMore();
         f.Tick(f.Ui().secondBox, true);
         f.Select(f.Ui().compare2, 1);  // last <= 3690
         f.Type(Win::kSecondField, L"3690");
       },
       1860},
      {"trigger already met, declined", kCu, [](ConditionWindowFixture& f) { f.Select(f.Ui().compare, 0); }, 1930},
      {"stop on a combination commodity", kSpread,
       [](ConditionWindowFixture& f) {
         f.Select(f.Ui().kind, 2);  // ask: no 646
         f.win->ToggleMore();
         f.Tick(f.Ui().stopBox, true);
         f.Type(Win::kStopField, L"5");
       },
       1220},
      {"stop value 0", kCu,
       [](ConditionWindowFixture& f) {
         f.win->ToggleMore();
         f.Tick(f.Ui().stopBox, true);
       },
       1872},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearTableCalls();
    korvane::TLoginInfo login{};
    login.IsReady = login.IsCloud = 1;
    link.SetUserLogin("10001", "S1", login);
    std::strcpy(user.Sign, "S1");
    now = 100000;
    Make(c.contract);
    if (std::string(c.name) != "no current price, declined") Prices(c.contract, 3600, 3600, 3601);
    Type(Win::kTriggerField, L"3500");
    Type(Win::kOrderField, L"3501");
    Select(Ui().compare, 1);  // <= 3500: not met at 3600
    c.set(*this);
    funcs.ScriptBoxAnswer(1);  // the one question declined
    const std::size_t before = funcs.BoxTexts().size();
    EXPECT_EQ(win->SendConditionOrder(), -1);
    EXPECT_EQ(LastBox(), Text(c.text));
    EXPECT_EQ(funcs.BoxTexts().size(), before + 1);
    EXPECT_TRUE(Sent("InsertOrder").empty());
    EXPECT_TRUE(Sent("InsertConditionOrder").empty());
    EXPECT_TRUE(win->IsShown());
    Release();
  }
  EXPECT_EQ(clickTrader.toggles, 0);
}

TEST_F(AutoOrderConditionChecks, ConfirmedQuestionsGoOnToTheSend) {
  Make(kIf);  // no prices yet: 645
  Select(Ui().kind, 1);
  Type(Win::kTriggerField, L"3500");
  Type(Win::kOrderField, L"3501");
  EXPECT_EQ(win->SendConditionOrder(), 0);
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{Text(645)}));
  EXPECT_EQ(Sent("InsertOrder").size(), 1u);
}

TEST_F(AutoOrderConditionChecks, AFailedWriteTellsTheTraderAndKeepsTheWindow) {
  for (const char* op : {"InsertOrder", "InsertConditionOrder"}) {
    SCOPED_TRACE(op);
    Make();
    Prices(kCu, 3400, 3400, 3401);
    Type(Win::kTriggerField, L"3500");
    Type(Win::kOrderField, L"3501");
    if (std::string(op) == "InsertConditionOrder") {
      win->ToggleMore();
      Tick(Ui().stopBox, true);
      Type(Win::kStopField, L"3300");
    }
    link.FailOrderActions(op, 1);
    EXPECT_EQ(win->SendConditionOrder(), -1);  // the write's result
    EXPECT_EQ(LastBox(), Text(1894));
    EXPECT_TRUE(win->IsShown());
    EXPECT_EQ(clickTrader.toggles, 0);
    EXPECT_TRUE(Sent(op).empty());
    // The next press goes out.
    EXPECT_EQ(win->SendConditionOrder(), 0);
    EXPECT_EQ(Sent(op).size(), 1u);
    EXPECT_EQ(clickTrader.toggles, 1);
    clickTrader.toggles = 0;
    link.ClearTableCalls();
    Release();
  }
}

}  // namespace
}  // namespace autoorder_condition_test
