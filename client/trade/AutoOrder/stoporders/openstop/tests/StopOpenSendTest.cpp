// The stop-loss-on-open window's send: the condition order's bytes, the
// checks in their order (the text shown, nothing sent, the window as it
// was), the side questions and their answers, the stop entries by kind and
// stop defaults, and what a failed write leaves.
#include "Globals.h"
#include "StopBlock.h"
#include "StopOpenFixture.h"

namespace autoorder_stopopen_test {
namespace {

using AutoOrderStopOpenRequest = StopOpenFixture;
using AutoOrderStopOpenChecks = StopOpenFixture;

using autoorder_stop_test::PutText;
using autoorder_stop_test::PutValue;

// A fresh window is already a buy stop-loss of one lot, so just the two prices are typed. A stop
// equal to the price counts as lying on the wrong side: 100 against 100 raises question 145, and
// the scripted answer 0 lets the order go out.
TEST_F(AutoOrderStopOpenRequest, ABuyWithAStopLossAtItsPriceIsAskedAboutThenSentByteForByte) {
  // A stop-loss uses the first pair: the 2 comes out as 'Q' at byte 409 and the 5 as the count at
  // byte 413. The second pair, 3 and 4, must leave no trace in this order.
  autoorder_stop_test::StoreStopPairs(2, 5, 3, 4);
  Open();
  TypePrice(L"100");
  TypeStop(L"100");
  funcs.ScriptBoxAnswer(0);
  EXPECT_EQ(open->SendOrder(), 0);
  ASSERT_EQ(funcs.BoxTexts().size(), 1u);
  EXPECT_EQ(funcs.BoxTexts()[0], Text(145) + Text(144));
  EXPECT_EQ(funcs.BoxTitles()[0], Text(113));
  EXPECT_EQ(funcs.BoxStyles()[0], korvane::kBoxOkCancel);
  const std::vector<std::string> sent = Sent("InsertConditionOrder");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 429u);
  // The expected order starts as zeros and is filled by offset, so a byte written outside the
  // listed fields fails too. A field that moves or changes size shifts the offsets behind it, and
  // they have to follow here.
  std::string expected(429, '\0');
  for (std::size_t at : {182u, 195u, 225u, 226u, 227u, 280u, 315u, 316u}) expected[at] = 'N';
  PutText(expected, 0, "10001");
  PutText(expected, 21, "S1");
  PutText(expected, 42, kCu);
  expected[143] = 's';
  expected[144] = '2';
  expected[145] = '0';
  expected[167] = 'B';
  expected[168] = 'O';
  expected[169] = 'T';
  PutValue(expected, 170, 100.0);
  PutValue(expected, 178, std::int32_t(1));
  expected[279] = 'D';
  PutValue(expected, 357, std::int32_t(64));
  PutValue(expected, 365, std::int32_t(1));
  expected[369] = 'S';
  PutValue(expected, 373, 100.0);
  expected[405] = 'P';
  expected[409] = 'Q';
  PutValue(expected, 413, std::int32_t(5));
  // EXPECT and not ASSERT, so that one run lists every differing offset; the casts print each byte
  // as a number.
  for (std::size_t i = 0; i < 429; ++i)
    EXPECT_EQ(int(std::uint8_t(sent[0][i])), int(std::uint8_t(expected[i]))) << "byte " << i;
  EXPECT_EQ(sent[0][295], '\0');  // no price mode
  EXPECT_FALSE(open->IsShown());  // hidden, the pushes go on
  for (const std::string& call : Pushes()) EXPECT_NE(call, "Req6503");
}

// Fields set, then the text the send shows (0: none) and whether it wrote.
TEST_F(AutoOrderStopOpenChecks, EachCheckShowsItsTextAndSendsNothing) {
  // Some rows break more than one rule, and the single box tells which check comes first. Price 0
  // with stop 90 is also a buy stop above its price, yet text 143 shows and not question 145. An
  // empty take-profit stop reads as 0, below 100, yet 1937 shows and not 146. Of the answers tried
  // on a question, 2 sends, while 1 and 4 send nothing.
  struct Case {
    const char* name;
    bool buy;
    int kind;
    const wchar_t *qty, *price, *stop;
    int answer;  // the question's answer
    unsigned text;
    unsigned follow;  // the text that follows it in the same box
    bool sent;
  } const cases[] = {
      {"qty abc", true, 0, L"abc", L"100", L"90", 0, 1922, 0, false},
      {"qty 0", true, 0, L"0", L"100", L"90", 0, 1922, 0, false},
      {"qty below 0", true, 0, L"-2", L"100", L"90", 0, 1922, 0, false},
      {"price 0", true, 0, L"1", L"0", L"90", 0, 143, 0, false},
      {"stop-loss 0", true, 0, L"1", L"100", L"0", 0, 1936, 0, false},
      {"trailing 0", true, 1, L"1", L"100", L"0", 0, 1938, 0, false},
      {"take-profit 0", true, 2, L"1", L"100", L"", 0, 1937, 0, false},
      {"break-even 0", true, 3, L"1", L"100", L"0", 0, 1937, 0, false},
      {"buy stop-loss above", true, 0, L"1", L"100", L"101", 1, 145, 144, false},
      {"buy take-profit below", true, 2, L"1", L"100", L"99", 4, 146, 144, false},
      {"buy break-even at", true, 3, L"1", L"100", L"100", 1, 153, 144, false},
      {"sell stop-loss below", false, 0, L"1", L"100", L"99", 1, 147, 144, false},
      {"sell take-profit at", false, 2, L"1", L"100", L"100", 1, 148, 144, false},
      {"sell break-even above", false, 3, L"1", L"100", L"101", 1, 154, 144, false},
      {"sell take-profit above, answered 2", false, 2, L"1", L"100", L"110", 2, 148, 144, true},
      {"trailing 5 on a buy", true, 1, L"1", L"100", L"5", 1, 0, 0, true},
      {"buy stop-loss below", true, 0, L"1", L"100", L"90", 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    Open();
    // The order matters: a side click can put a default price over a typed one, and picking the
    // trailing kind sets the stop to 0, so the price and the stop are typed last.
    open->ClickDirection(c.buy);
    PickKind(c.kind);
    TypeQty(c.qty);
    TypePrice(c.price);
    TypeStop(c.stop);
    // The box log runs on from case to case, so each case counts from where the last one ended.
    // The sent orders are cleared at the end of the loop body instead.
    const std::size_t boxesBefore = funcs.BoxTexts().size();
    if (c.text != 0) funcs.ScriptBoxAnswer(c.answer);
    open->SendOrder();
    const std::vector<std::wstring> boxes = funcs.BoxTexts();
    if (c.text == 0) {
      EXPECT_EQ(boxes.size(), boxesBefore) << c.name;
    } else {
      ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.name;
      EXPECT_EQ(boxes.back(), Text(c.text) + (c.follow != 0 ? Text(c.follow) : L"")) << c.name;
      EXPECT_EQ(funcs.BoxStyles().back(), c.follow != 0 ? 1 : 0) << c.name;
    }
    const std::vector<std::string> sent = Sent("InsertConditionOrder");
    EXPECT_EQ(!sent.empty(), c.sent) << c.name;
    EXPECT_EQ(open->IsShown(), !c.sent) << c.name;
    if (!c.sent) {
      EXPECT_EQ(open->Buy(), c.buy) << c.name;
      EXPECT_EQ(open->KindIndex(), c.kind) << c.name;
      EXPECT_EQ(EditText(open->Ui().qty), c.qty) << c.name;
    }
    // A trailing stop goes out as the typed distance, 5.0, and not as a price worked out from it
    // such as 95.
    if (c.sent && c.kind == 1) {
      EXPECT_EQ(sent.back()[369], 'L');
      EXPECT_EQ(sent.back()[405], 'D');
      EXPECT_EQ(At<double>(sent.back(), 373), 5.0);
      EXPECT_EQ(sent.back()[143], 's');
    }
    // Open overwrites the fixture's pointer without deleting the window it held, and TearDown
    // deletes whatever the pointer still holds, so the window is deleted here and the pointer
    // nulled. After a failed ASSERT the pointer stays set, and TearDown takes a picture before
    // deleting.
    delete open;
    open = nullptr;
    link.ClearTableCalls();
  }
}

TEST_F(AutoOrderStopOpenChecks, ALoginNotReadyIsRefusedOnTheMainFormWithTitle100) {
  Open();
  TypePrice(L"100");
  TypeStop(L"90");
  // Both prices are valid by now, so the refusal comes from the login: ready, but with its other
  // fields zero.
  korvane::TLoginInfo login{};
  login.IsReady = 1;  // the cloud session is not up
  link.SetUserLogin("10001", "S1", login);
  open->SendOrder();
  ASSERT_EQ(funcs.BoxTexts().size(), 1u);
  EXPECT_EQ(funcs.BoxTexts()[0], Text(121));
  EXPECT_EQ(funcs.BoxTitles()[0], Text(100));
  EXPECT_TRUE(Sent("InsertConditionOrder").empty());
  EXPECT_TRUE(open->IsShown());
  // An account ClientLink does not list: the same refusal.
  korvane::TAutoOrderUser stranger = user;
  std::strcpy(stranger.UserNo, "99999");
  open->SetAccount(stranger);
  open->SendOrder();
  EXPECT_EQ(funcs.BoxTexts().back(), Text(121));
  EXPECT_TRUE(Sent("InsertConditionOrder").empty());
}

// Exchange, Hong Kong next-session setting, commodity type, the login's
// commodity list and its answer.
TEST_F(AutoOrderStopOpenRequest, ExchangeTypeAndListDecideWhatGoesOut) {
  // The next-session setting counts for the Hong Kong contract: 1 gives 'N' and 0 gives 'D', while
  // copper keeps 'D' even with 1. That contract, of cover mode 'N', goes out with offset 'N', the
  // others that are sent with 'O'. The index is refused outright. A commodity missing from the
  // login's list is asked about, and of the answers 0, 1 and 4 only 0 sends it.
  struct Case {
    const char* contract;
    std::uint16_t hkSetting;
    int listAnswer;
    unsigned text;     // the last box (0: none)
    bool sent;
    char addOne, offset;
  } const cases[] = {
      {kHkex, 1, 0, 0, true, 'N', 'N'},   {kHkex, 0, 0, 0, true, 'D', 'N'},
      {kCu, 1, 0, 0, true, 'D', 'O'},     {kIf, 0, 0, 0, true, 'D', 'O'},
      {kOption, 0, 0, 0, true, 'D', 'O'}, {kIndex, 0, 0, 1870, false, 0, 0},
      {kLoose, 0, 0, 1943, true, 'D', 'O'}, {kLoose, 0, 1, 1943, false, 0, 0},
      {kLoose, 0, 4, 1943, false, 0, 0},
  };
  for (const Case& c : cases) {
    unsigned char block0[61] = {};
    std::memcpy(block0 + 37, &c.hkSetting, 2);
    autoorder::StoreConfigBlock(0, block0);
    Open(c.contract);
    TypePrice(L"100");
    TypeStop(L"90");
    const std::size_t boxesBefore = funcs.BoxTexts().size();
    if (c.text != 0) funcs.ScriptBoxAnswer(c.listAnswer);
    open->SendOrder();
    const std::vector<std::wstring> boxes = funcs.BoxTexts();
    if (c.text == 0) {
      EXPECT_EQ(boxes.size(), boxesBefore) << c.contract;
    } else {
      ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.contract;
      EXPECT_EQ(boxes.back(), Text(c.text)) << c.contract;
    }
    const std::vector<std::string> sent = Sent("InsertConditionOrder");
    // This one has to stop the test, because the checks below read sent.back(), which is undefined
    // on an empty vector.
    ASSERT_EQ(!sent.empty(), c.sent) << c.contract << " " << c.listAnswer;
    if (c.sent) {
      EXPECT_EQ(sent.back()[279], c.addOne) << c.contract << " " << c.hkSetting;
      EXPECT_EQ(sent.back()[168], c.offset) << c.contract;
    }
    delete open;
    open = nullptr;
    link.ClearTableCalls();
  }
}

TEST_F(AutoOrderStopOpenRequest, TheStopEntryTakesItsKindsPairOfTheStopDefaults) {
  autoorder_stop_test::StoreStopPairs(1, 2, 3, 4);
  unsigned char block0[61] = {};
  block0[4] = 1;  // the hedge choice
  autoorder::StoreConfigBlock(0, block0);
  // Of the pairs (1, 2) and (3, 4) the take-profit takes the second, giving 'm' and 4 ticks; the
  // stop-loss, the trailing stop and the break-even take the first, giving 'M' and 2. The
  // break-even still shares 'o' at byte 143 with the take-profit. Each stop price lies on the
  // proper side of 100, so no question interrupts the send.
  struct Case {
    bool buy;
    int kind;
    const wchar_t* stop;
    char way, stopKind, priceKind, priceMode;
    std::int32_t ticks;
  } const cases[] = {
      {true, 0, L"90", 's', 'S', 'P', 'M', 2},  {true, 1, L"5", 's', 'L', 'D', 'M', 2},
      {true, 2, L"110", 'o', 'R', 'P', 'm', 4}, {true, 3, L"110", 'o', 'B', 'P', 'M', 2},
      {false, 2, L"90", 'o', 'R', 'P', 'm', 4},
  };
  for (const Case& c : cases) {
    Open();
    open->ClickDirection(c.buy);
    PickKind(c.kind);
    TypeQty(L"3");
    TypePrice(L"100");
    TypeStop(c.stop);
    EXPECT_EQ(open->SendOrder(), 0) << c.kind;
    const std::vector<std::string> sent = Sent("InsertConditionOrder");
    ASSERT_EQ(sent.size(), 1u) << c.kind;
    const std::string& b = sent[0];
    EXPECT_EQ(b[143], c.way) << c.kind;
    EXPECT_EQ(b[167], c.buy ? 'B' : 'S');
    EXPECT_EQ(b[169], 'B');  // the hedge choice 1
    EXPECT_EQ(At<std::int32_t>(b, 178), 3);
    EXPECT_EQ(b[369], c.stopKind) << c.kind;
    EXPECT_EQ(b[405], c.priceKind) << c.kind;
    EXPECT_EQ(b[409], c.priceMode) << c.kind;
    EXPECT_EQ(At<std::int32_t>(b, 413), c.ticks) << c.kind;
    EXPECT_EQ(At<double>(b, 373), std::wcstod(c.stop, nullptr)) << c.kind;
    delete open;
    open = nullptr;
    link.ClearTableCalls();
  }
}

TEST_F(AutoOrderStopOpenRequest, AFailedWriteTellsTheTraderAndKeepsTheWindowShown) {
  Open();
  TypePrice(L"100");
  TypeStop(L"90");
  link.FailOrderActions("InsertConditionOrder", 1);
  EXPECT_NE(open->SendOrder(), 0);
  ASSERT_EQ(funcs.BoxTexts().size(), 1u);
  EXPECT_EQ(funcs.BoxTexts()[0], Text(1894));
  EXPECT_TRUE(open->IsShown());
  EXPECT_EQ(EditText(open->Price().Decimal()), L"100");
  // Sent again without retyping, from the fields the failed try left in place. The failed write is
  // not among the recorded calls, so the count below is 1.
  EXPECT_EQ(open->SendOrder(), 0);  // the next write goes through
  EXPECT_FALSE(open->IsShown());
  EXPECT_EQ(Sent("InsertConditionOrder").size(), 1u);
}

}  // namespace
}  // namespace autoorder_stopopen_test
