// Orders from the trade views: confirming and cancelling working orders,
// the checked sending with its one placing re-send, and the close defaults.
#include <cstring>

#include "DataView.h"
#include "OrderActions.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;

// Drives order sending, cancelling and two request helpers against a fake link and scripted boxes,
// then reads the sent bytes back. A test calls Start, sets its config bytes, scripts the box
// answers, pushes the server's reply through Answer and runs Pump, which lets the UI loop handle
// the reply before the checks. An order goes out first as a check; a good answer or an accepted
// question leads to a second sending with the flags at 0, which is the real placing. Box texts and
// sent orders add up over a test, so several checks compare running totals.
class OrderActionsTest : public TradeViewsTest {
 protected:
  // Changes one byte and keeps the bytes set earlier in the same test, because the whole block is
  // handed over again. Block 0 goes out with 92 bytes and the others with 91, so a higher offset
  // fits the 160-byte buffer but would not reach the link.
  void SetBlock(std::uint8_t type, std::size_t offset, std::uint8_t value) {
    std::uint8_t block[160] = {};
    std::memcpy(block, blocks_[type], sizeof block);
    block[offset] = value;
    std::memcpy(blocks_[type], block, sizeof block);
    link_.SetConfigBlock(type, block, type == 0 ? 92 : 91);
  }
  // Builds a row by raw offsets: the account at 0, the state at 357, the order id in 358 to 361
  // and the lock character at 773. The rest stays zero, which also ends the account text after its
  // five characters.
  static std::string OrderRow(char state, std::uint32_t id, char locked = 'N') {
    std::string row(959, '\0');
    std::memcpy(row.data(), "U1001", 5);
    row[357] = state;
    std::memcpy(row.data() + 358, &id, 4);
    row[773] = locked;
    return row;
  }
  // Price and quantity stay 0 here; a test that needs them sets them on the returned copy.
  static korvane::TOrderInsertReq Request(char orderType, char direct) {
    korvane::TOrderInsertReq r{};
    std::strcpy(r.UserNo, "U1001");
    std::strcpy(r.ContractNo, "SHFE|F|CU|2309");
    r.OrderType = orderType;
    r.Direct = direct;
    return r;
  }
  // Copied out instead of cast, as a byte string promises no alignment for the record. The string
  // must hold at least the size of the record.
  static korvane::TOrderInsertExReq Sent(const fakes::FakeClientLink::SentOrder& s) {
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, s.bytes.data(), sizeof r);
    return r;
  }
  // The server's answer to a sent request: the request echoed with the
  // check flag cleared, a result kind and a text.
  void Answer(std::uint32_t id, korvane::TOrderInsertExReq echoed, std::uint32_t kind, const char* text) {
    // Works on the by-value copy, so the caller's record keeps its flags. Other bits, such as the
    // confirm flag, stay in the echo.
    echoed.SendFlags &= ~korvane::kSendFlagCheck;
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&echoed, id, kind, text); });
  }
  std::vector<std::string> DeleteCalls() const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls())
      if (call.op == "DeleteConditionOrders") out.push_back(call.bytes);
    return out;
  }
  // Indexed by block type, 0 to 7. It starts as zeros in each test, because the test library makes
  // a new fixture object for every one.
  std::uint8_t blocks_[8][160] = {};
};

// Answer 0 is a yes, while 1 and 4 both refuse. State '5' with the question on and answer 0 gives
// one box and one delete call; 'C' with answer 1 gives one box and no call, so the running box
// total is then 2.
TEST_F(OrderActionsTest, OnlyWorkingStatesAreActedOnAndByte82AsksFirst) {
  Start();
  struct Case {
    char state;
    std::uint8_t ask;    // byte 82 of block 0
    int answer;          // the box's answer when asked
    bool sent;
    std::size_t boxes;
  };
  const Case cases[] = {
      {'3', 0, 0, false, 0}, {'9', 1, 0, false, 0},  // not working: silently nothing
      {'4', 0, 0, true, 0},                          // no question: cancelled at once
      {'5', 1, 0, true, 1}, {'C', 1, 1, false, 1}, {'E', 1, 4, false, 1},
  };
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    SetBlock(0, 82, c.ask);
    // Answers wait in line until a box takes them, so one is scripted just where a box is
    // expected. A spare one could answer the box of a later case.
    if (c.boxes != 0) panels_.ScriptBoxAnswer(c.answer);
    const std::string row = OrderRow(c.state, 77);
    EXPECT_EQ(tradeviews::CancelOrderConfirmed(nullptr, row.data()), c.sent) << c.state;
    const auto deletes = DeleteCalls();
    ASSERT_EQ(deletes.size(), c.sent ? 1u : 0u) << c.state;
    if (c.sent) {
      EXPECT_STREQ(deletes[0].data(), "U1001");
      std::int32_t count;
      std::uint32_t id;
      // The request holds the account in its first 21 bytes, the number of ids at 21 and the ids
      // from 25 on.
      std::memcpy(&count, deletes[0].data() + 21, 4);
      std::memcpy(&id, deletes[0].data() + 25, 4);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(id, 77u);
    }
    boxes += c.boxes;
    EXPECT_EQ(panels_.BoxTexts().size(), boxes) << c.state;
  }
}

// Another plug-in hands over a list's row (its page buffer): the page the
// box's modal loop brings in refills that buffer with another order, yet
// the cancel names the order the row held when it was handed over.
TEST_F(OrderActionsTest, TheCancelNamesTheOrderTheRowHeldBeforeTheBox) {
  Start();
  SetBlock(0, 82, 1);
  std::string row = OrderRow('4', 501);
  const std::string other = OrderRow('4', 504);
  panels_.ScriptBoxAnswer(0);
  // The hook overwrites the bytes behind the pointer the call was given, so a cancel that read the
  // id after the box would send 504 in place of 501.
  panels_.WhileBoxShown([&] { row = other; });
  link_.ClearTableCalls();
  EXPECT_TRUE(tradeviews::CancelOrderConfirmed(nullptr, row.data()));
  // The hook refers to locals of this test, so it is taken off before they go.
  panels_.WhileBoxShown(nullptr);
  const auto deletes = DeleteCalls();
  ASSERT_EQ(deletes.size(), 1u);
  std::uint32_t id = 0;
  std::memcpy(&id, deletes[0].data() + 25, 4);
  EXPECT_EQ(id, 501u);
}

// State '4' alone would allow the action; the 'Y' at byte 773 refuses it with a notice instead of
// the question. A null row is refused as well.
TEST_F(OrderActionsTest, AnOrderThatRefusesActionsOnlyTellsSo) {
  Start();
  const std::string row = OrderRow('4', 5, 'Y');
  EXPECT_FALSE(tradeviews::ConfirmOrderAction(nullptr, row.data(), L"?"));
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#612");  // SelfDefine 111
  EXPECT_FALSE(tradeviews::ConfirmOrderAction(nullptr, nullptr, L"?"));
}

// Order type '1' replaces the passed 7 and 9 by 3 and 0, while type '2' passes them through. Both
// carry the check flag and nothing else, as the last argument is false.
TEST_F(OrderActionsTest, AMarketTypeOneGoesWithValuesThreeAndZero) {
  Start();
  GetDataView().InsertOrder(Request('1', 'B'), 7, 9, nullptr, false);
  GetDataView().InsertOrder(Request('2', 'B'), 7, 9, nullptr, false);
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Sent(sent[0]).Value429, 3u);
  EXPECT_EQ(Sent(sent[0]).Value433, 0u);
  EXPECT_EQ(Sent(sent[1]).Value429, 7u);
  EXPECT_EQ(Sent(sent[1]).Value433, 9u);
  for (const auto& s : sent) EXPECT_EQ(Sent(s).SendFlags, korvane::kSendFlagCheck);
}

TEST_F(OrderActionsTest, AnAcceptedQuestionIsConfirmedAndPlacedOnceWithFlagsClear) {
  Start();
  SetBlock(0, 65, 1);  // confirm orders
  korvane::TOrderInsertReq req = Request('2', 'B');
  GetDataView().InsertOrder(req, 0, 0, nullptr, true);
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  korvane::TOrderInsertExReq first = Sent(sent[0]);
  // The confirm flag joins the check flag here, with the last argument true and byte 65 of block 0
  // set.
  EXPECT_EQ(first.SendFlags, korvane::kSendFlagCheck | korvane::kSendFlagConfirm);
  // The check resolved the price: the echo carries it, the re-send too.
  korvane::TOrderInsertExReq echoed = first;
  echoed.Insert.OrderPrice = 60000;
  panels_.ScriptBoxAnswer(0);  // the question: yes
  panels_.ScriptBoxAnswer(0);  // the confirmation: yes
  Answer(sent[0].requestId, echoed, 2, "Margin is low. Go on?");
  Pump();
  const auto styles = panels_.BoxStyles();
  // The server's question comes first and the confirmation second, so index 0 and index 1 are
  // checked in that order.
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"Margin is low. Go on?");
  EXPECT_EQ(styles[1], 0x10001);  // the buy confirmation
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  const korvane::TOrderInsertExReq placed = Sent(sent[1]);
  EXPECT_EQ(placed.SendFlags, 0u);
  EXPECT_EQ(placed.Insert.OrderPrice, 60000);

  // The placing request's own question is only shown: nothing is sent again.
  Answer(sent[1].requestId, placed, 2, "Over the limit");
  Pump();
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  ASSERT_EQ(panels_.BoxTexts().size(), 3u);
  EXPECT_EQ(panels_.BoxTexts()[2], L"Over the limit");
  EXPECT_EQ(panels_.BoxStyles()[2], korvane::kBoxOk);
  // And an answer of nobody's request does nothing.
  Answer(999, placed, 2, "stray");
  Pump();
  EXPECT_EQ(panels_.BoxTexts().size(), 3u);
  EXPECT_EQ(link_.SentOrders().size(), 2u);
}

// The four cases show 1, 1, 2 and 2 boxes, which makes the 6 checked at the end. The sent count
// grows by one per case: the check itself, with no placing request after it.
TEST_F(OrderActionsTest, RefusedQuestionsAndConfirmationsPlaceNothing) {
  Start();
  SetBlock(0, 65, 1);
  // The answers given: to the question, then (when it was accepted) to the confirmation.
  const std::vector<std::vector<int>> cases = {{1}, {4}, {0, 1}, {0, 4}};
  for (const auto& answers : cases) {
    const std::size_t before = link_.SentOrders().size();
    GetDataView().InsertOrder(Request('2', 'S'), 0, 0, nullptr, true);
    const auto sent = link_.SentOrders();
    for (int a : answers) panels_.ScriptBoxAnswer(a);
    Answer(sent.back().requestId, Sent(sent.back()), 2, "sure?");
    Pump();
    EXPECT_EQ(link_.SentOrders().size(), before + 1) << answers.size() << answers.back();
  }
  EXPECT_EQ(panels_.BoxTexts().size(), 6u);
}

TEST_F(OrderActionsTest, RowsArriveWhileAnOrderQuestionIsOpen) {
  Start();
  TestView view(9);
  GetDataView().AddView(&view);
  // The page is asked for before the question opens, so its delivery inside the box answers a
  // pending request.
  GetDataView().RequestTable(view.TableName(), false);
  // While the trader looks at the question, ClientLink's reader delivers a
  // page (Deliver waits until the reader thread is done with it).
  bool delivered = false;
  panels_.WhileBoxShown([&] {
    Deliver(view.TableName(), 0, Rows(0, 20, 959), 20);
    delivered = true;
  });
  GetDataView().InsertOrder(Request('2', 'B'), 0, 0, nullptr, false);
  const auto sent = link_.SentOrders();
  // Refusing the question keeps a second order out of the way; the test is about the page alone.
  panels_.ScriptBoxAnswer(1);
  Answer(sent.back().requestId, Sent(sent.back()), 2, "sure?");
  Pump();
  panels_.WhileBoxShown(nullptr);
  EXPECT_TRUE(delivered);
  // Lets whatever the page left in the message queue run before the refresh count is read.
  Pump();
  EXPECT_EQ(view.refreshed, 1);
  EXPECT_EQ(view.Page().count, 20u);
  // The view is a local, so the data view must let go of it before the test returns.
  GetDataView().RemoveView(&view);
}

// Answer runs inside InsertOrder here, so the request must be known by its id before the write
// returns; otherwise the reply would count as nobody's and no placing request would follow. Result
// kind 0 places without a box.
TEST_F(OrderActionsTest, AnAnswerBeforeInsertOrderExReturnsIsHandled) {
  Start();
  // The server answers while the request is still being written.
  link_.OnOrderSent([this](std::uint32_t id, const std::string& bytes) {
    // Just the first request, the check, is answered. The hook also sees the placing re-send,
    // which must not be answered the same way.
    if (id != 1) return;
    korvane::TOrderInsertExReq echoed;
    std::memcpy(&echoed, bytes.data(), sizeof echoed);
    Answer(id, echoed, 0, "");
  });
  GetDataView().InsertOrder(Request('2', 'B'), 0, 0, nullptr, false);
  Pump();
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);  // the check, then the placing re-send
  EXPECT_EQ(Sent(sent[1]).SendFlags, 0u);
  EXPECT_TRUE(panels_.BoxTexts().empty());
}

// The box is checked without a Pump, so the failed write has to be told before InsertOrder
// returns.
TEST_F(OrderActionsTest, ANotSentOrderIsLoggedAndShown) {
  Start();
  link_.FailOrderWrites(1);
  GetDataView().InsertOrder(Request('2', 'B'), 0, 0, nullptr, false);
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#990");
}

TEST_F(OrderActionsTest, TheCloseDefaultOfKindTwoIsTheCommodityOrTheLastDefault) {
  Start();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.AddContract("DCE|F|M|2309", 'F');
  // A 109-byte record: the name from 0, the buy default at 101 and the sell default at 105.
  auto entry = [](const char* name, std::int32_t buy, std::int32_t sell) {
    std::string r(109, '\0');
    std::memcpy(r.data(), name, std::strlen(name));
    std::memcpy(r.data() + 101, &buy, 4);
    std::memcpy(r.data() + 105, &sell, 4);
    return r;
  };
  // With two "Default" entries the last one counts. Copper finds its commodity entry and gives 11
  // or 12; the meal contract and the unknown one have none and fall to 21 or 22, not to 1 or 2.
  link_.SetConfigList(2, 109, {entry("Default", 1, 2), entry("SHFE|F|CU", 11, 12), entry("Default", 21, 22)});
  auto* config = static_cast<korvane::IConfigSpi*>(&tradeviews::GetDisplaySinks().config);
  link_.PushFromThread([&] { config->OnConfigList(2); });
  Pump();
  struct Case {
    const char* contract;
    char direct;
    int result;
  };
  const Case cases[] = {{"SHFE|F|CU|2309", 'B', 11}, {"SHFE|F|CU|2309", 'S', 12}, {"DCE|F|M|2309", 'B', 21},
                        {"DCE|F|M|2309", 'S', 22},   {"NOPE|F|X|1", 'B', 21}};
  for (const Case& c : cases) {
    korvane::TOrderInsertReq r = Request('2', c.direct);
    std::strcpy(r.ContractNo, c.contract);
    int out = -1;
    EXPECT_EQ(tradeviews::GetCloseOrderDefault(r, 2, &out), c.result) << c.contract << c.direct;
  }
  int out = -1;
  // Kind 0 does not use the list: it returns 0 and puts 2 in out, while byte 86 of block 4 is
  // still 0.
  EXPECT_EQ(tradeviews::GetCloseOrderDefault(Request('2', 'B'), 0, &out), 0);
  EXPECT_EQ(out, 2);
  SetBlock(4, 86, 1);
  // This list has no "Default" entry, so an unknown contract runs through both lookups and ends at
  // the config byte.
  link_.SetConfigList(2, 109, {entry("SHFE|F|CU", 11, 12)});
  link_.PushFromThread([&] { config->OnConfigList(2); });
  Pump();
  korvane::TOrderInsertReq unknown = Request('2', 'B');
  std::strcpy(unknown.ContractNo, "NOPE|F|X|1");
  EXPECT_EQ(tradeviews::GetCloseOrderDefault(unknown, 2, &out), 0);  // no match and no "Default"
  EXPECT_EQ(out, 1);  // block 4's byte 86
}

TEST_F(OrderActionsTest, AnOrderFromAPositionCarriesItsAccountAndContract) {
  Start();
  std::string pos(457, '\0');
  std::memcpy(pos.data() + 51, "U1001", 5);
  std::memcpy(pos.data() + 72, "S1", 2);
  std::memcpy(pos.data() + 93, "SHFE|F|CU|2309", 14);
  pos[195] = 'T';
  korvane::TOrderInsertReq r;
  // Filled with 0x55 so that a field the call leaves unwritten shows up. The text checks need this
  // too: without a written zero at the end, the filler would follow the text.
  std::memset(&r, 0x55, sizeof r);
  tradeviews::MakeOrderReqFromPos(pos.data(), 'C', &r);
  const auto* b = reinterpret_cast<const char*>(&r);
  EXPECT_STREQ(b, "U1001");
  EXPECT_STREQ(b + 21, "S1");
  EXPECT_STREQ(b + 42, "SHFE|F|CU|2309");
  // Offsets in the request with their expected characters. The 'C' passed in lands at 168, and the
  // 'T' from byte 195 of the position is expected at 169.
  const std::pair<int, char> fields[] = {{143, 'm'}, {144, '2'}, {145, '0'}, {167, 'N'}, {168, 'C'}, {169, 'T'},
                                         {182, 'N'}, {195, 'N'}, {279, 'D'}, {280, 'N'}, {300, '\0'}};
  for (const auto& [at, value] : fields) EXPECT_EQ(b[at], value) << at;
}

}  // namespace
}  // namespace tvtest
