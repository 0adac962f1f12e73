// The timed order dialog: what it proposes for a position row, the request
// bytes its send writes, its checks and a failed write.
#include "ConditionWindowFixture.h"
#include "TimedOrderWin.h"

namespace autoorder_condition_test {
namespace {

class AutoOrderTimedOrder : public ConditionWindowFixture {
 protected:
  // A set gone flag means the dialog has already been destroyed, so deleting it again would free
  // it twice. Otherwise it is deleted here, and pending messages are run, before the base class
  // tears down.
  void TearDown() override {
    if (dialog != nullptr && !gone) delete dialog;
    dialog = nullptr;
    vorntest::RunUntilIdle();
    ConditionWindowFixture::TearDown();
  }
  // Value initialisation zeroes the fields not set here, so requests built from a row do not vary
  // between runs.
  static korvane::TPositionData Row(const char* contract, char direct, int qty, double price) {
    korvane::TPositionData r{};
    std::strcpy(r.UserNo, "10001");
    std::strcpy(r.Sign, "S1");
    std::strcpy(r.ContractNo, contract);
    r.Direct = direct;
    r.Hedge = 'T';
    r.PositionQty = qty;
    r.OpenPrice = price;
    return r;
  }
  autoorder::OpenPositionRegularlyWin* Open(const korvane::TPositionData& row) {
    if (dialog != nullptr && !gone) delete dialog;
    gone = false;
    dialog = new autoorder::OpenPositionRegularlyWin(form);
    dialog->SetGoneFlag(&gone);
    // The clock reads the fixture's now at each call, so a test can change the time after the
    // dialog is open.
    dialog->SetClock([this] { return now; });
    dialog->SetPosition(row);
    vorntest::RunUntilIdle();
    return dialog;
  }
  autoorder::OpenPositionRegularlyWin* dialog = nullptr;
  bool gone = false;
};

// The row's average price 3521.3 is off the grid and is proposed as 3521, the nearest multiple of
// the tick 1. The proposed quantity is 1, not the whole position of 3.
TEST_F(AutoOrderTimedOrder, ALongPositionIsClosedBySellingAtTheChosenTime) {
  link.AddCommodity("SHFE|F|AL", "SHFE|F|AL", 0);
  link.SetCommodityTerms("SHFE|F|AL", 0, 1, 0, 5, 1);
  link.SetCoverMode("SHFE|F|AL", 'N');
  link.AddContract("SHFE|F|AL|2309");
  Open(Row("SHFE|F|AL|2309", 'B', 3, 3521.3));
  EXPECT_EQ(std::wstring(dialog->Ui().direct->GetText()), Text(37));  // sell
  EXPECT_EQ(std::wstring(dialog->Ui().offset->GetText()), Text(86));
  EXPECT_EQ(dialog->Price().Value(), 3521.0);  // on the tick
  EXPECT_EQ(dialog->Ui().qty->GetValue(), 1);
  dialog->Ui().time->SetTimeValue(90507);
  now = 85000;
  // Session times here carry milliseconds, 90000000 being 09:00:00. The chosen 09:05:07 lies
  // inside 09:00 to 15:00 and ahead of the clock's 08:50:00, which is why no message box is
  // expected at the end.
  link.SetSessions("SHFE|F|AL", {korvane::TTimeSegment{0, 90000000, 0, 0, 0, 0}, korvane::TTimeSegment{0, 150000000, 0, 0, 0, 0}}, 360);
  EXPECT_EQ(dialog->SendTimedOrder(), 0);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(gone);  // closed after the send
  dialog = nullptr;
  const auto sent = Sent("InsertOrder");
  ASSERT_EQ(sent.size(), 1u);
  const std::string& b = sent[0];
  // Building a string from the pointer stops at the first zero byte, so this compares the text in
  // a fixed-width field without its padding.
  EXPECT_EQ(std::string(b.data()), "10001");
  EXPECT_EQ(std::string(b.data() + 21), "S1");
  EXPECT_EQ(std::string(b.data() + 42), "SHFE|F|AL|2309");
  EXPECT_EQ(b[143], 'i');
  EXPECT_EQ(b[144], '2');
  EXPECT_EQ(b[145], '0');
  EXPECT_EQ(b[167], 'S');
  EXPECT_EQ(b[168], 'N');
  EXPECT_EQ(b[169], 'T');
  // The price is a raw double inside the byte string; its 8 bytes end at 178, where the quantity
  // starts.
  EXPECT_EQ(At<double>(b, 170), 3521.0);
  EXPECT_EQ(At<std::int32_t>(b, 178), 1);
  EXPECT_EQ(b[227], 'D');
  EXPECT_EQ(b[295], 'A');
  EXPECT_EQ(std::string(b.data() + 296), "09:05:07");
  EXPECT_TRUE(funcs.BoxTexts().empty());
}

TEST_F(AutoOrderTimedOrder, ChoicesAndChecksOfTheSend) {
  autoorder::TTimedEnv env;
  env.link = link.Api();
  std::vector<unsigned> errors, asked;
  // Both ways of asking confirm, by true here and by 0 in askCode, and write to the same list, so
  // a case sees its questions in order whichever way they came.
  env.prompts = {[&](unsigned t) { errors.push_back(t); }, [&](unsigned t) { return asked.push_back(t), true; }};
  env.askCode = [&](unsigned t) { return asked.push_back(t), 0; };
  env.sessions = [](const std::string&) { return std::vector<std::uint32_t>{90000000, 150000000}; };
  env.now = 100000;
  korvane::TLoginInfo login{};
  login.IsReady = login.IsCloud = 1;
  std::string closeToday(128, '\0');
  closeToday[21] = 1;
  link.SetConfigValue(0, "SHFE|F|CU", closeToday);
  struct Case {
    const char* name;
    std::function<void(autoorder::TTimedInputs&)> set;
    int result;
    std::vector<unsigned> errors, asked;
    std::function<void(const std::string&)> check;
  };
  // Each case changes one thing in a request that would otherwise pass: short 3, close 1 at 68000,
  // trigger 14:00 with the clock at 10:00. In modes Q and L the price field carries the offset,
  // ticks times the tick size: 2 x 0.5 = 1.0 and -5 x 0.5 = -2.5. Market mode writes 0 whatever
  // the ticks. Hour 9 has passed and asks 1932, but not when good till cancelled.
  const Case cases[] = {
      {"more than the position", [](auto& i) { i.qty = 4; }, -1, {1923}, {}, nullptr},
      {"nothing", [](auto& i) { i.qty = 0; }, -1, {1922}, {}, nullptr},
      {"queue price plus two ticks", [](auto& i) { i.priceMode = 'Q', i.ticks = 2; }, 0, {}, {},
       [](const std::string& b) { EXPECT_EQ(b[295], 'Q'); EXPECT_EQ(At<double>(b, 170), 1.0); }},
      {"minus five ticks", [](auto& i) { i.priceMode = 'L', i.ticks = -5; }, 0, {}, {},
       [](const std::string& b) { EXPECT_EQ(At<double>(b, 170), -2.5); }},
      {"market", [](auto& i) { i.priceMode = 'm', i.ticks = 7; }, 0, {}, {},
       [](const std::string& b) { EXPECT_EQ(At<double>(b, 170), 0.0); }},
      {"close today preferred", [](auto&) {}, 0, {}, {},
       [](const std::string& b) { EXPECT_EQ(b[168], 'T'); }},
      {"price 0", [](auto& i) { i.price = 0; }, -1, {1935}, {}, nullptr},
      {"a spread at price 0", [](auto& i) { i.price = 0, i.commodity.Core.CommodityType = 'S'; }, 0, {}, {}, nullptr},
      {"GTC at any session time", [](auto& i) { i.validChoice = 1, i.hour = 9; }, 0, {}, {},
       [](const std::string& b) { EXPECT_EQ(b[145], '1'); }},
      {"passed in the day, confirmed", [](auto& i) { i.hour = 9; }, 0, {}, {1932}, nullptr},
      {"not logged in", [](auto& i) { std::strcpy(i.position.Sign, "S9"); }, -1, {121}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases' writes are dropped, so the count below covers this request alone.
    link.ClearTableCalls();
    link.SetUserLogin("10001", "S1", login);
    autoorder::TTimedInputs in;
    in.position = Row(kCu, 'S', 3, 68000);
    std::strcpy(in.commodity.Core.CommodityNo, "SHFE|F|CU");
    in.commodity.Core.CommodityType = 'F';
    in.commodity.Core.CoverMode = 'T';
    in.commodity.Core.TickSize = 0.5;
    in.hour = 14;
    in.qty = 1;
    in.price = 68000;
    // The case's change must come after the defaults above, or they would overwrite it.
    c.set(in);
    errors.clear(), asked.clear();
    EXPECT_EQ(autoorder::SendTimedRequest(in, env), c.result);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(asked, c.asked);
    const auto sent = Sent("InsertOrder");
    EXPECT_EQ(sent.size(), c.result == 0 ? 1u : 0u);
    // EXPECT_EQ does not stop the test, so a missing request must not be indexed.
    if (!sent.empty()) {
      EXPECT_EQ(sent[0][167], 'B');  // closes the short
      if (c.check) c.check(sent[0]);
    }
  }
  // A failed write: text 1894, the write's result.
  link.FailOrderActions("InsertOrder", 1);
  // The login set in the loop still stands, so this request gets past the login check and reaches
  // the write that was told to fail.
  autoorder::TTimedInputs in;
  in.position = Row(kCu, 'S', 3, 68000);
  std::strcpy(in.commodity.Core.CommodityNo, "SHFE|F|CU");
  in.commodity.Core.CommodityType = 'F';
  in.hour = 14;
  in.qty = 1;
  in.price = 68000;
  errors.clear();
  EXPECT_EQ(autoorder::SendTimedRequest(in, env), -1);
  EXPECT_EQ(errors, std::vector<unsigned>{1894});
}

TEST_F(AutoOrderTimedOrder, AFailedWriteKeepsTheDialogAndModesSwitchTheFields) {
  Open(Row(kIf, 'B', 2, 3300.2));
  EXPECT_EQ(std::wstring(dialog->Ui().offset->GetText()), Text(19));
  dialog->Ui().priceMode->SetCurSel(4);
  EXPECT_TRUE(dialog->Ui().ticks->IsShow());
  // In this mode the ticks field stays visible but locked, while the price field is hidden; mode 0
  // brings the price back.
  EXPECT_EQ(dialog->Ui().ticks->GetEnabled(), 0);
  EXPECT_FALSE(dialog->Price().IsShown());
  dialog->Ui().priceMode->SetCurSel(0);
  EXPECT_TRUE(dialog->Price().IsShown());
  dialog->Ui().valid->SetCurSel(1);
  link.FailOrderActions("InsertOrder", 1);
  EXPECT_EQ(dialog->SendTimedOrder(), -1);
  // Pending messages are run first, so a close that was only posted would have set the flag by
  // now. The dialog stays open and TearDown deletes it.
  vorntest::RunUntilIdle();
  EXPECT_FALSE(gone);
  EXPECT_EQ(LastBox(), Text(1894));
}

}  // namespace
}  // namespace autoorder_condition_test
