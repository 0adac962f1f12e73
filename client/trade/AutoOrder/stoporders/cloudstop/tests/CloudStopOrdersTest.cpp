// The cloud stop-loss window's stop orders: the request bytes of a new
// stop, the checks before it goes, the action button on a listed order
// (pause, resume, replace) and the order list following the query answer
// and the server's pushes.
#include <atomic>
#include <thread>

#include "CloudStopFixture.h"
#include "Globals.h"
#include "../../tests/StopBlock.h"

namespace autoorder_cloudstop_test {
namespace {

using autoorder::CloudStopLossWin;

// Drives the cloud stop-loss window against a recording link: a test stores settings, opens a
// copper position, feeds order frames in through the link, sets the window's controls and clicks
// its action button. What the window sent is then read back from the link's log, as raw request
// bytes or as short action texts, and what it said from the recorded message boxes. Frames must be
// followed by a run of the message loop before the list is read, which Frame does itself. The logs
// grow over a whole test, so loops compare against a count taken before the click.
class AutoOrderCloudStopOrders : public CloudStopFixture {
 protected:
  void SetUp() override {
    CloudStopFixture::SetUp();
    // The default loss pair is type 1 with 3 ticks and the profit pair type 3 with 2 ticks. With
    // copper's tick of 10, a stop built from the loss pair carries the order price 30.
    SetStopPairs(1, 3, 3, 2);
  }
  // Block 4's stop-loss and take-profit pairs (price type, ticks).
  static void SetStopPairs(std::int32_t lossType, std::int32_t lossTicks, std::int32_t profitType,
                           std::int32_t profitTicks) {
    autoorder_stop_test::StoreStopPairs(lossType, lossTicks, profitType, profitTicks);
  }
  void CloseTodayFlag(const char* contract, bool on) {
    std::string record(64, '\0');
    // The flag is one byte inside a per-contract record. With it on, the tests expect the offset
    // 'T' in a new stop, with it off 'C'.
    record[21] = on ? 1 : 0;
    link.SetConfigValue(0, contract, record);
  }
  // Copper long 2, last 69000.
  CloudStopLossWin* Copper(int mode = 0, char direct = 'B', bool lastValid = true) {
    CloudStopLossWin* w = Open(Position(kCopper, direct, 2), mode);
    // The position alone brings no last price; this pushed record does. A false lastValid is how
    // the tests reach the window's path for a missing last price.
    Push(Position(kCopper, direct, 2), 69000, 68500, lastValid);
    return w;
  }
  // A stop order of the copper position (its side the opposite of `position`).
  static korvane::TOrderData Order(std::int32_t id, char kind, char state, double value, std::int32_t qty = 1,
                                   char position = 'B') {
    korvane::TOrderData o{};
    std::strcpy(o.Insert.UserNo, "10001");
    std::strcpy(o.Insert.Sign, "S1");
    std::strcpy(o.Insert.ContractNo, kCopper);
    // A stop closes the position, so a long one ('B') is closed by a sell ('S'). An order on the
    // position's own side is not listed by the window.
    o.Insert.Direct = position == 'B' ? 'S' : 'B';
    o.Insert.StrategyType = kind;
    o.Insert.ReqValue1 = value;
    // Says how ReqValue1 is to be read: 'D' for a distance, as in a trailing stop of 50, and 'P'
    // for a price, as in a stop at 68000.
    o.Insert.ReqFlag8 = kind == 'G' || kind == 'L' ? 'D' : 'P';
    o.Insert.OrderQty = qty;
    o.Insert.ValidType = '0';
    o.Insert.OrderWay = 'g';
    o.OrderState = state;
    o.OrderId = id;
    return o;
  }
  // The sequence decides what the frame means to the window: its own query id makes it part of the
  // query's answer, while the tests pass 9999 for a push. An answer split over several frames sets
  // last on the final one.
  void Frame(const std::vector<korvane::TOrderData>& orders, std::uint32_t sequence, bool last) {
    link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) {
      spi->OnOrder(orders.data(), std::uint16_t(orders.size()), sequence, last);
    });
    // The callback's effects reach the list through the message loop, so the loop is drained here
    // and callers can check the list at once.
    vorntest::RunUntilIdle();
  }
  void Answer(CloudStopLossWin* w, const std::vector<korvane::TOrderData>& orders) {
    // Reads the query id at the moment of the call, so the window must already have sent its order
    // query.
    Frame(orders, w->OrderQueryId(), true);
  }
  static std::vector<std::int32_t> Ids(CloudStopLossWin* w) {
    std::vector<std::int32_t> ids;
    for (const korvane::TOrderData& o : w->ListedOrders()) ids.push_back(o.OrderId);
    return ids;
  }
  // Reduces the link's log to the four order actions, in the order sent, so a replacement reads as
  // "CancelOrder 8" followed by "InsertOrder E". Queries and other calls are dropped.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& call : link.TableCalls()) {
      if (call.op != "SuspendOrder" && call.op != "ResumeOrder" && call.op != "CancelOrder" && call.op != "InsertOrder")
        continue;
      std::uint32_t id = 0;
      // Suspend, resume and cancel requests begin with the four-byte order id. An insert has no id
      // yet, so its text takes the kind at byte 227 instead.
      if (call.op != "InsertOrder") std::memcpy(&id, call.bytes.data(), 4);
      out.push_back(call.op + (call.op != "InsertOrder" ? " " + std::to_string(id) : std::string(" ") + call.bytes[227]));
    }
    return out;
  }
  std::vector<std::string> Inserts() const { return link.OrderRequests("InsertOrder"); }
  std::wstring LastBox() const {
    const auto boxes = funcs.BoxTexts();
    return boxes.empty() ? L"" : boxes.back();
  }
  // Copies the value out instead of casting the pointer, because the request is packed: the
  // doubles at 170 and 318 are not on 8-byte boundaries. There is no length check, so the bytes
  // must reach offset plus the size of T.
  template <class T>
  static T At(const std::string& bytes, std::size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
};

TEST_F(AutoOrderCloudStopOrders, ANewStopLossCarriesTheStopFieldsAndTheSettingsPair) {
  CloseTodayFlag(kCopper, true);
  CloudStopLossWin* w = Copper();
  Set(w, CloudStopLossWin::kStopPair, L"68000");
  w->Ui().qty->SetText(L"1", true);
  w->ClickAction();
  // Stops the test here if nothing went out, since the next line indexes the first request. The
  // last box's text is printed to show which check refused.
  ASSERT_EQ(Inserts().size(), 1u) << autoorder::WStringToUtf8(LastBox());
  const std::string r = Inserts()[0];
  // Building the string from the pointer ends it at the first zero byte, which cuts the padding
  // off the fixed-width field.
  EXPECT_EQ(std::string(r.data()), "10001");
  EXPECT_EQ(std::string(r.data() + 42), kCopper);
  EXPECT_EQ(r[143], 'g');
  EXPECT_EQ(r[144], '2');
  EXPECT_EQ(r[145], '0');
  EXPECT_EQ(r[167], 'S');
  EXPECT_EQ(r[168], 'T');
  EXPECT_EQ(r[169], 'T');  // the position's hedge
  EXPECT_DOUBLE_EQ(At<double>(r, 170), 30);  // tick 10 x 3
  EXPECT_EQ(At<std::int32_t>(r, 178), 1);
  EXPECT_DOUBLE_EQ(At<double>(r, 217), 0);
  EXPECT_EQ(r[225], 'N');
  EXPECT_EQ(r[226], 'N');
  EXPECT_EQ(r[227], 'E');
  // The session flag stays zero for this contract; the Hong Kong test below expects 'N' or 'D' in
  // the same byte.
  EXPECT_EQ(r[279], '\0');
  EXPECT_EQ(r[295], 'M');
  EXPECT_EQ(r[317], 'P');
  EXPECT_DOUBLE_EQ(At<double>(r, 318), 68000);
  // A long position's stop at 68000 lies below the last price of 69000, so no question about the
  // wrong side comes up.
  EXPECT_TRUE(funcs.BoxTexts().empty());
  // The id stays pending because no insert answer has been fed in yet.
  EXPECT_NE(w->PendingInsertId(), 0u);
}

TEST_F(AutoOrderCloudStopOrders, TheKindsSidesAndSettingsOfNewStops) {
  struct Row {
    const char* name;
    int mode;
    char position;
    bool trailing, closeToday;
    std::int32_t lossType, profitType;
    const wchar_t* value;
    char kind, priceKind, direct, offset, priceMode;
    double orderPrice;
    int questions;  // the wrong-side question confirmed
  };
  // The order price is the tick of 10 times the ticks of the pair used. Modes 0 and 2 take the
  // loss pair, 10 x 3 = 30, and the take-profit the profit pair, 10 x 2 = 20. Type 3 is the market
  // case: price mode 'm' and price 0.
  const Row rows[] = {
      {"stop without close-today", 0, 'B', false, false, 1, 3, L"68000", 'E', 'P', 'S', 'C', 'M', 30, 0},
      {"short stop", 0, 'S', false, true, 1, 3, L"70000", 'E', 'P', 'B', 'T', 'M', 30, 0},
      {"market stop", 0, 'B', false, true, 3, 3, L"68000", 'E', 'P', 'S', 'T', 'm', 0, 0},
      {"trailing", 0, 'B', true, true, 2, 3, L"50", 'G', 'D', 'S', 'T', 'Q', 30, 0},
      {"take-profit", 1, 'B', false, true, 1, 0, L"70000", 'F', 'P', 'S', 'T', 'L', 20, 0},
      {"break-even", 2, 'B', false, true, 2, 3, L"70000", 'H', 'P', 'S', 'T', 'Q', 30, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetStopPairs(r.lossType, 3, r.profitType, 2);
    CloseTodayFlag(kCopper, r.closeToday);
    CloudStopLossWin* w = Copper(r.mode, r.position);
    // A second Open reloads the window already there, so the box may still hold the previous row's
    // state. It is changed just when it differs, and the handler is called by hand after setting
    // it from code.
    if ((w->Ui().trailing->GetChecked() != 0) != r.trailing) {
      w->Ui().trailing->SetChecked(r.trailing ? 1 : 0);
      w->OnTrailingCheck();
    }
    // The value has to go into the pair the mode reads: trailing distance, stop price, or the
    // target pair, which take-profit and break-even share.
    const auto pair = r.trailing ? CloudStopLossWin::kTrailingPair
                      : r.mode == 0 ? CloudStopLossWin::kStopPair : CloudStopLossWin::kTargetPair;
    Set(w, pair, r.value);
    w->Ui().qty->SetText(L"1", true);
    const std::size_t before = Inserts().size();
    w->ClickAction();
    ASSERT_EQ(Inserts().size(), before + 1) << autoorder::WStringToUtf8(LastBox());
    const std::string b = Inserts().back();
    EXPECT_EQ(b[227], r.kind);
    EXPECT_EQ(b[317], r.priceKind);
    EXPECT_EQ(b[167], r.direct);
    EXPECT_EQ(b[168], r.offset);
    EXPECT_EQ(b[295], r.priceMode);
    EXPECT_DOUBLE_EQ(At<double>(b, 170), r.orderPrice);
    // The typed number is sent unchanged for prices and distances alike; "50" arrives as 50, not
    // multiplied by the tick.
    EXPECT_DOUBLE_EQ(At<double>(b, 318), std::wcstod(r.value, nullptr));
  }
  EXPECT_TRUE(funcs.BoxTexts().empty());
}

TEST_F(AutoOrderCloudStopOrders, AHongKongContractTakesTheSessionFlag) {
  AddFutures("HKF|F|HSI", 0, 1, 1, 50, "HKF|F|HSI|2309", "HSI2309");
  link.SetCoverMode("HKF|F|HSI", 'N');
  unsigned char block0[61] = {};
  // A 16-bit setting at byte 37 of block 0 picks the session flag. Just the value 1 gives 'N'; 0
  // and 2 both give 'D'.
  for (std::uint16_t value : {0, 1, 2}) {
    std::memcpy(block0 + 37, &value, 2);
    autoorder::StoreConfigBlock(0, block0);
    CloudStopLossWin* w = Open(Position("HKF|F|HSI|2309", 'B', 2));
    Push(Position("HKF|F|HSI|2309", 'B', 2), 18000, 17900);
    Set(w, CloudStopLossWin::kStopPair, L"17500");
    w->ClickAction();
    ASSERT_FALSE(Inserts().empty());
    EXPECT_EQ(Inserts().back()[279], value == 1 ? 'N' : 'D') << value;
    // With the product's cover mode 'N' the offset is 'N' too, in place of the 'C' or 'T' copper
    // gets from its close-today flag.
    EXPECT_EQ(Inserts().back()[168], 'N');
  }
}

// Each check stops the send with its text; a question answered Cancel
// sends nothing, OK sends.
TEST_F(AutoOrderCloudStopOrders, TheChecksBeforeANewStop) {
  struct Row {
    const char* name;
    int mode;
    bool cloud, trailing, lastValid;
    const wchar_t* value;
    const wchar_t* qty;
    unsigned text;
    bool question;
  };
  // The held quantity is 2 and the last price 69000, so 3 lots and any stop not clearly below
  // 69000 raise a question. 68999.999999999 is under the last by just 1e-9, which a plain
  // comparison would let through; it has to count as equal.
  const Row rows[] = {
      {"no cloud session", 0, false, false, true, L"68000", L"1", 121, false},
      {"no quantity", 0, true, false, true, L"68000", L"0", 1922, false},
      {"more than held", 0, true, false, true, L"68000", L"3", 1923, true},
      {"no distance", 0, true, true, true, L"0", L"1", 1938, false},
      {"no stop price", 0, true, false, true, L"", L"1", 1936, false},
      {"no profit price", 1, true, false, true, L"", L"1", 1937, false},
      {"no break-even price", 2, true, false, true, L"", L"1", 1942, false},
      {"stop above the last", 0, true, false, true, L"69500", L"1", 1930, true},
      {"stop at the last", 0, true, false, true, L"69000", L"1", 1930, true},
      {"stop within 1e-8 of the last", 0, true, false, true, L"68999.999999999", L"1", 1930, true},
      {"take-profit below the last", 1, true, false, true, L"68000", L"1", 1930, true},
      {"no last price", 0, true, false, false, L"68000", L"1", 1939, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetCloud("10001", r.cloud);
    // Cancel (1) is tried before OK (0). A question sends nothing on the first pass and one insert
    // on the second; a plain refusal needs a single pass, hence the break below.
    for (int answer : {1, 0}) {
      CloudStopLossWin* w = Copper(r.mode, 'B', r.lastValid);
      if ((w->Ui().trailing->GetChecked() != 0) != r.trailing) {
        w->Ui().trailing->SetChecked(r.trailing ? 1 : 0);
        w->OnTrailingCheck();
      }
      const auto pair = r.trailing ? CloudStopLossWin::kTrailingPair
                        : r.mode == 0 ? CloudStopLossWin::kStopPair : CloudStopLossWin::kTargetPair;
      Set(w, pair, r.value);
      w->Ui().qty->SetText(r.qty, true);
      const std::size_t before = Inserts().size();
      // The answer is laid down before the click, because the box is raised and answered while the
      // click is being handled.
      funcs.ScriptBoxAnswer(answer);
      w->ClickAction();
      EXPECT_EQ(LastBox(), Text(r.text));
      EXPECT_EQ(Inserts().size(), before + (r.question && answer == 0 ? 1 : 0)) << answer;
      if (!r.question) break;
    }
  }
  // A trailing stop asks nothing without a last price.
  SetCloud("10001", true);
  CloudStopLossWin* w = Copper(0, 'B', false);
  w->Ui().trailing->SetChecked(1);
  w->OnTrailingCheck();
  Set(w, CloudStopLossWin::kTrailingPair, L"50");
  // Both logs already hold entries from the rows above, so the check is on their growth: no new
  // box and one new insert.
  const std::size_t boxes = funcs.BoxTexts().size(), before = Inserts().size();
  w->ClickAction();
  EXPECT_EQ(funcs.BoxTexts().size(), boxes);
  EXPECT_EQ(Inserts().size(), before + 1);
}

TEST_F(AutoOrderCloudStopOrders, AFailedWriteSaysSoAndKeepsNoPendingId) {
  CloudStopLossWin* w = Copper();
  Set(w, CloudStopLossWin::kStopPair, L"68000");
  link.FailOrderActions("InsertOrder", 1);
  w->ClickAction();
  EXPECT_EQ(LastBox(), Text(1894));
  // No insert answer will follow a write that failed, so no id may be left waiting for one.
  EXPECT_EQ(w->PendingInsertId(), 0u);
}

TEST_F(AutoOrderCloudStopOrders, TheActionButtonPausesResumesAndReplaces) {
  CloudStopLossWin* w = Copper();
  // State '1' is a running order. While it runs the button shows the pause glyph and the price
  // editor is locked on the stored price.
  Answer(w, {Order(7, 'S', '1', 68000, 1)});
  ASSERT_EQ(Ids(w), std::vector<std::int32_t>{7});
  EXPECT_EQ(w->ActionGlyph(), 0xE610);
  EXPECT_EQ(w->ActionColour(), 0x0DBBEFu);
  EXPECT_EQ(w->Price(CloudStopLossWin::kStopPair).Decimal()->GetEnabled(), 0);
  EXPECT_EQ(TextOf(w->Price(CloudStopLossWin::kStopPair).Decimal()), L"68000");
  w->ClickAction();
  EXPECT_EQ(Actions(), std::vector<std::string>{"SuspendOrder 7"});
  // Paused: the editors are the trader's again.
  Frame({Order(7, 'S', 'D', 68000, 1)}, 9999, false);
  EXPECT_EQ(w->ActionGlyph(), 0xE60C);
  EXPECT_EQ(w->ActionColour(), 0xF5A623u);
  EXPECT_NE(w->Price(CloudStopLossWin::kStopPair).Decimal()->GetEnabled(), 0);
  // Unchanged (the kind compared is the window's 'E': a paused 'S' is
  // replaced as an 'E' even unchanged otherwise).
  Frame({Order(8, 'E', 'D', 68000, 1)}, 9999, false);
  // The list is now 7, 8. Order 8 is an 'E' whose editors still match what is stored, so the click
  // resumes it rather than replacing it.
  w->Ui().orders->SetCurSel(1);
  w->ClickAction();
  EXPECT_EQ(Actions().back(), "ResumeOrder 8");
  w->Ui().orders->SetCurSel(0);
  w->ClickAction();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"SuspendOrder 7", "ResumeOrder 8", "CancelOrder 7", "InsertOrder E"}));
  // Changed price, quantity or validity: cancelled, then sent again.
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change);
    w->Ui().orders->SetCurSel(1);
    if (change == 0) Set(w, CloudStopLossWin::kStopPair, L"67990");
    if (change == 1) w->Ui().qty->SetText(L"2", true);
    if (change == 2) w->Ui().valid->SetCurSel(1);
    // No push reports order 8 as cancelled, so it stays in row 1 and each round cancels the same
    // id again. The two new entries are counted from here.
    const std::size_t before = Actions().size();
    w->ClickAction();
    const std::vector<std::string> a = Actions();
    ASSERT_EQ(a.size(), before + 2);
    EXPECT_EQ(a[before], "CancelOrder 8");
    EXPECT_EQ(a[before + 1], "InsertOrder E");
  }
  // The last round changed the validity, so this request carries the second choice, '1', where the
  // stored order had '0'.
  const std::string replaced = Inserts().back();
  EXPECT_EQ(replaced[143], 'g');  // kept from the stored order
  EXPECT_EQ(replaced[145], '1');
}

TEST_F(AutoOrderCloudStopOrders, AReplacementChecksValuesFirstAndSaysWhatAFailedWriteLeft) {
  CloudStopLossWin* w = Copper();
  Answer(w, {Order(8, 'E', 'D', 68000, 1)});
  Set(w, CloudStopLossWin::kStopPair, L"");
  // Price and quantity are both wrong at this point, so the text shown tells which check runs
  // first.
  w->Ui().qty->SetText(L"0", true);
  w->ClickAction();
  EXPECT_EQ(LastBox(), Text(1936));  // the value before the quantity
  Set(w, CloudStopLossWin::kStopPair, L"67000");
  w->ClickAction();
  EXPECT_EQ(LastBox(), Text(1922));
  w->Ui().qty->SetText(L"1", true);
  link.FailOrderActions("CancelOrder", 1);
  w->ClickAction();
  EXPECT_EQ(LastBox(), Text(1895));
  // With the cancel failed the old stop still stands, and an insert now would put a second one
  // beside it. The sequence has to end at the failed cancel.
  EXPECT_TRUE(Inserts().empty());
  link.FailOrderActions("InsertOrder", 1);
  w->ClickAction();
  EXPECT_EQ(LastBox(), Text(1896));
  EXPECT_TRUE(Inserts().empty());
  // Here the cancel did go out and the insert after it failed, so the position is left without
  // this stop. That is why the text differs from the one for a failed cancel.
  EXPECT_EQ(link.OrderCalls().back(), "CancelOrder 8");
}

TEST_F(AutoOrderCloudStopOrders, TheListFollowsTheQueryAndThePushes) {
  CloudStopLossWin* w = Copper();
  // Two frames: the list is rebuilt once the last came.
  Frame({Order(12, 'E', '1', 68000), Order(5, 'G', 'D', 50)}, w->OrderQueryId(), false);
  EXPECT_TRUE(Ids(w).empty());
  korvane::TOrderData sameSide = Order(13, 'E', '1', 68000);
  sameSide.Insert.Direct = 'B';
  korvane::TOrderData plain = Order(14, 'N', '1', 68000);
  korvane::TOrderData deleted = Order(15, 'E', '1', 68000);
  deleted.IsDeleted = 'Y';
  // The second frame completes the answer. Of the eight orders, 13 is on the position's own side,
  // 14 is of kind 'N', 15 is deleted and 20 belongs to the take-profit tab. The remaining 12, 5
  // and 9 are listed by id, not by arrival.
  Frame({Order(9, 'S', '0', 67000), Order(20, 'F', '1', 70000), sameSide, plain, deleted}, w->OrderQueryId(), true);
  EXPECT_EQ(Ids(w), (std::vector<std::int32_t>{5, 9, 12}));
  EXPECT_EQ(w->Ui().orders->GetCurSel(), 2);  // the last
  EXPECT_EQ(w->Ui().orders->GetCurText(),
            w->FormatRow(Order(12, 'E', '1', 68000)));
  // The tabs: each lists its own kinds.
  w->OnTabChange(1);
  EXPECT_EQ(Ids(w), std::vector<std::int32_t>{20});
  w->OnTabChange(2);
  EXPECT_TRUE(Ids(w).empty());
  // An empty list still has one row, a placeholder whose text depends on the tab.
  EXPECT_EQ(w->Ui().orders->GetCurText(), Text(1916));
  w->OnTabChange(0);
  // One frame of three updates changes three rows; a filled one leaves and
  // the selection moves up with it.
  w->Ui().orders->SetCurSel(2);
  // State '4' is the filled order 5, which drops out. Order 12 was selected at index 2 and is now
  // at index 1, so the selection must move with the order and not stay on the number.
  Frame({Order(5, 'G', '4', 50), Order(9, 'S', 'D', 67000), Order(12, 'E', '1', 68010)}, 9999, false);
  EXPECT_EQ(Ids(w), (std::vector<std::int32_t>{9, 12}));
  EXPECT_EQ(w->Ui().orders->GetCurSel(), 1);
  EXPECT_EQ(w->ListedOrders()[0].OrderState, 'D');
  // A new order after its insert answer: listed and selected when it comes.
  link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) { spi->OnOrderInsert(30, w->PendingInsertId(), 0); });
  Set(w, CloudStopLossWin::kStopPair, L"67500");
  w->Ui().orders->SetCurSel(2);  // the placeholder
  w->ClickAction();
  ASSERT_NE(w->PendingInsertId(), 0u);
  // The answer ties the pending request id to order id 30. The order itself comes in the next
  // frame, and the window has to remember 30 until then.
  link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) { spi->OnOrderInsert(30, w->PendingInsertId(), 0); });
  Frame({Order(30, 'E', '0', 67500)}, 9999, false);
  EXPECT_EQ(Ids(w), (std::vector<std::int32_t>{9, 12, 30}));
  EXPECT_EQ(w->Ui().orders->GetCurSel(), 2);
  // Once the row is selected the remembered id is cleared, so later rebuilds are not pulled back
  // to it.
  EXPECT_EQ(w->OrderToSelect(), 0u);
}

// The query's answer may come back before the call that sent it returns
// its id: the window takes it all the same, and its list offers the new
// order's row when the position has no stop yet (an empty answer), or
// lists the answer's orders.
TEST_F(AutoOrderCloudStopOrders, AQueryAnswerArrivingBeforeItsIdIsTaken) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "no order" : "one order");
    const std::vector<korvane::TOrderData> answer =
        empty ? std::vector<korvane::TOrderData>{} : std::vector<korvane::TOrderData>{Order(12, 'E', '1', 68000)};
    // The hook runs inside the sending call, which puts the whole answer ahead of the returned id.
    // The window cannot yet compare that id with one of its own.
    link.OnQuerySent([&](const std::string& op, std::uint32_t id) {
      if (op != "QryOrder") return;
      link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) {
        spi->OnOrder(answer.data(), std::uint16_t(answer.size()), id, true);
      });
    });
    CloudStopLossWin* w = Copper();
    // The hook holds a reference to this round's answer, so it is taken off before that vector
    // goes out of scope.
    link.OnQuerySent(nullptr);
    vorntest::RunUntilIdle();
    EXPECT_EQ(Ids(w), empty ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{12});
    EXPECT_EQ(w->Ui().orders->GetCurText(), empty ? Text(1926) : w->FormatRow(answer[0]));
  }
}

// Opened from a held take-profit (operation 8): tab 1, and that order is
// selected once the query answer lists it, not the last one; a tab away
// and back selects it again.
TEST_F(AutoOrderCloudStopOrders, AnOrderOpenedFromTheOrderViewIsSelectedOnceListed) {
  const korvane::TOrderData held = Order(21, 'F', '1', 71000, 1);
  autoorder::WindowArgs args;
  args.owner = form;
  auto* role = autoorder::SlotMade<autoorder::CloudStopRole>(autoorder::Window::kCloudStop, args);
  ASSERT_NE(role, nullptr);
  role->SetOrder(&held, 1);
  role->ShowDlg();
  vorntest::RunUntilIdle();
  CloudStopLossWin* w = Win();
  EXPECT_EQ(w->Mode(), 1);
  // The held order sits in the middle. The usual choice of the last row would give index 2, so
  // index 1 shows that the id was followed.
  Answer(w, {Order(20, 'F', '1', 70000), held, Order(25, 'R', 'D', 72000)});
  EXPECT_EQ(Ids(w), (std::vector<std::int32_t>{20, 21, 25}));
  EXPECT_EQ(w->Ui().orders->GetCurSel(), 1);
  EXPECT_EQ(TextOf(w->Price(CloudStopLossWin::kTargetPair).Decimal()), L"71000");
  w->OnTabChange(0);
  w->OnTabChange(1);
  EXPECT_EQ(w->Ui().orders->GetCurSel(), 1);
}

// A stop at a price loaded after a trailing one unchecks the box: it would
// otherwise be replaced as a trailing stop with its price as the distance.
TEST_F(AutoOrderCloudStopOrders, AStopAtAPriceLoadedAfterATrailingOneUnchecksTheBox) {
  CloudStopLossWin* w = Copper();
  Answer(w, {Order(5, 'G', 'D', 50), Order(9, 'E', 'D', 67000)});
  w->Ui().orders->SetCurSel(0);
  EXPECT_NE(w->Ui().trailing->GetChecked(), 0);
  EXPECT_EQ(TextOf(w->Price(CloudStopLossWin::kTrailingPair).Decimal()), L"50");
  w->Ui().orders->SetCurSel(1);
  EXPECT_EQ(w->Ui().trailing->GetChecked(), 0);
  EXPECT_EQ(TextOf(w->Price(CloudStopLossWin::kStopPair).Decimal()), L"67000");
  // A price different from the stored 67000 makes the click replace the paused order; unchanged,
  // it would be resumed and no insert would be there to inspect.
  Set(w, CloudStopLossWin::kStopPair, L"66990");
  w->ClickAction();
  ASSERT_FALSE(Inserts().empty());
  EXPECT_EQ(Inserts().back()[227], 'E');
  EXPECT_EQ(Inserts().back()[317], 'P');
}

// The row's template is the language's: conversions it adds show as text.
TEST_F(AutoOrderCloudStopOrders, TheRowShowsTheOrderAndItsStateWord) {
  CloudStopLossWin* w = Copper();
  const std::wstring running = w->FormatRow(Order(12, 'E', '1', 68000, 2));
  EXPECT_NE(running.find(L"12"), std::wstring::npos);
  // The running word is the stop rows' own, not the radar's start button.
  ASSERT_FALSE(Text(1977).empty());
  EXPECT_NE(running.find(Text(1977)), std::wstring::npos);
  EXPECT_EQ(running.find(Text(2033)), std::wstring::npos);
  EXPECT_NE(running.find(L"68000"), std::wstring::npos);
  EXPECT_NE(w->FormatRow(Order(12, 'E', 'D', 68000, 2)).find(Text(255)), std::wstring::npos);
  // A conversion the formatter does not take, such as %n, is kept as text and uses up no argument,
  // so the 7 still goes to %d.
  EXPECT_EQ(korvane::common::FormatChecked(L"%n %d", {7}), L"%n 7");
}

// As drawn: a running take-profit listed, the pause glyph in the running colour.
TEST_F(AutoOrderCloudStopOrders, ARunningOrderAsDrawn) {
  CloudStopLossWin* w = Copper(1);
  Answer(w, {Order(20, 'F', '1', 70000, 1), Order(21, 'R', 'D', 71000, 2)});
  w->Ui().orders->SetCurSel(0);
  vorntest::RunUntilIdle();
  w->Redraw();
  Shot(w, "running");
  EXPECT_EQ(w->ActionGlyph(), 0xE610);
  // Looks for the running colour among the pixels actually drawn in the button's area, since
  // ActionGlyph alone would not show that the glyph was painted.
  EXPECT_GT(Count(w, 282, 205, 307, 230, autoorder::MakeColorF(0x0DBBEF), 40), 20);
  EXPECT_EQ(w->Price(CloudStopLossWin::kTargetPair).Decimal()->GetEnabled(), 0);
}

// Pushes and insert answers from the fake's thread while the UI thread
// rebuilds and updates the list.
TEST_F(AutoOrderCloudStopOrders, PushesWhileTheListRebuilds) {
  CloudStopLossWin* w = Copper();
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    std::int32_t id = 100;
    while (!stop) {
      // Braced lists are evaluated left to right, so the first frame holds 100 as 'E' and 101 as
      // 'F'. Each frame therefore feeds both tabs the loop below switches between.
      const std::vector<korvane::TOrderData> frame = {Order(id++, 'E', '1', 68000), Order(id++, 'F', 'D', 70000)};
      link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) {
        spi->OnOrder(frame.data(), 2, 9999, false);
        spi->OnOrderInsert(std::uint32_t(id), 1, 0);
      });
    }
  });
  for (int i = 0; i < 20; ++i) {
    // The switching ends on tab 1, as 19 % 2 is 1, so the final check sees the 'F' orders.
    w->OnTabChange(i % 2);
    vorntest::RunUntilIdle();
  }
  stop = true;
  // The thread uses this function's locals by reference and must be joined before they go. The
  // loop is drained once more afterwards for what the last push left behind.
  pusher.join();
  vorntest::RunUntilIdle();
  EXPECT_FALSE(Ids(w).empty());
}

}  // namespace
}  // namespace autoorder_cloudstop_test
