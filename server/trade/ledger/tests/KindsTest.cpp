// The strategy, close, summary, spread-position, local spread-position,
// self-match and algorithm-order kinds: their rows, sorts, actions and export
// lines.
#include <cstdlib>
#include <deque>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/TradeTabApi.h>

#include "FakeMarketFeedControl.h"

#include "LedgerFixture.h"

namespace tradeledger::test {
namespace {

using namespace korvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
namespace f = strategy_order;

// Writes a value at a byte offset of the record, with memcpy because the offset need not suit the
// type's alignment. T decides how many bytes are written, so callers name it where a literal would
// have another size: a plain 20 written at f::kCode would be an int and would overwrite the two
// bytes behind the 16-bit code.
template <class T>
void Set(TSpreadOrderRecord& r, size_t offset, T value) {
  std::memcpy(reinterpret_cast<char*>(&r) + offset, &value, sizeof(value));
}

// Builds the key of a futures leg, type 'F'. Fields not set here stay zero, so an empty contract
// text gives a key that names the commodity alone.
TLegKey Leg(const char* commodity, const char* contract, const char* exchange = "ZCE") {
  TLegKey key{};
  Put(key.ExchangeNo, exchange);
  key.CommodityType = 'F';
  Put(key.CommodityNo, commodity);
  Put(key.ContractNo1, contract);
  return key;
}

// A strategy order of `legs` legs (AP2405 and AP2409), code 20, user U000.
TSpreadOrderRecord Strategy(std::int32_t id, char state, int legs) {
  // The record starts zeroed, and the tests build on that: fields they don't set read as zero, and
  // the four bytes copied to the user number below need no closing zero of their own.
  TSpreadOrderRecord r{};
  r.Id = id;
  Set(r, f::kState, state);
  // The leg count is a 64-bit field, so the int has to be widened first; writing four bytes would
  // leave its upper half to chance in a record that was not zeroed.
  Set<std::uint64_t>(r, f::kLegCount, static_cast<std::uint64_t>(legs));
  Set<std::uint16_t>(r, f::kCode, 20);
  std::memcpy(reinterpret_cast<char*>(&r) + f::kUserNo, "U000", 4);
  for (int i = 0; i < legs; ++i) r.Legs[i].Key = Leg("AP", i == 0 ? "2405" : "2409");
  return r;
}

std::vector<std::int32_t> StrategyIds(const std::vector<const TSpreadOrderRecord*>& rows) {
  std::vector<std::int32_t> ids;
  // The unary plus turns the field into a plain value, so push_back takes a reference to a copy
  // and not to a member inside the record.
  for (const auto* r : rows) ids.push_back(+r->Id);
  return ids;
}

// The change-notice keys of a table (the buffers freed as the caller does).
std::vector<std::string> KeysOf(TableCenter& center, const char* table) {
  TContainer out;
  center.GetTableKeys(table, 0, &out);
  std::vector<std::string> keys;
  for (const void* p : out.items()) {
    keys.emplace_back(static_cast<const char*>(p));
    delete[] static_cast<const char*>(p);
  }
  return keys;
}

// Fixture for tables of strategy orders. Each test sets its environment and its records' states
// first, and the library path set in SetUp takes effect when the test calls Build.
class Strategies : public Ledger {
 protected:
  void SetUp() override {
    Ledger::SetUp();
    sharedPath = SHARED_FAKE_SO;  // ServiceHost's SharedServices fake: it traces the actions
  }
  // The linked orders are passed through the process environment, which outlives a test. Without
  // the unsetenv the next test would find child orders it did not ask for.
  void TearDown() override {
    ::unsetenv("FAKE_LINKED_ORDERS");
    Ledger::TearDown();
  }
  // Posts the address of the stored copy, not of the argument, which may be a temporary. Adding to
  // the end of a deque leaves the earlier elements where they are, so addresses posted before stay
  // valid.
  void Add(const TSpreadOrderRecord& r) {
    records.push_back(r);
    center->Post(1044, &records.back(), Origin::kShared);
  }
  std::deque<TSpreadOrderRecord> records;  // kept in place while listed
};

// Walks through the modes that configuration item 20 can have. Records in state A or R count as
// working; the others are finished and are divided by whether something was filled, which is
// learned from the linked hub orders or from the record's own remaining quantities.
TEST_F(Strategies, TheStateModeKeepsRecordsByStateFillsAndRemainingQuantities) {
  // Linked orders: 2 and 4 lead to a filled order, 3 to an unfilled one.
  ::setenv("FAKE_LINKED_ORDERS", "2:30,20;3:30;4:20", 1);
  Build();
  Open("strategies", 13);
  // Order 20 has a filled quantity and order 30 has none. Record 2 is linked to both, with the
  // unfilled one first, so the search must go on past the first order to find the fill.
  TOrder filled = MakeOrder(20, '6');
  filled.MatchQty = 2;
  PlaceOrder(filled, false);
  PlaceOrder(MakeOrder(30, '3'), false);
  Add(Strategy(1, 'A', 1));
  Add(Strategy(2, 'E', 1));
  Add(Strategy(3, 'E', 1));
  Add(Strategy(4, 'C', 1));
  Add(Strategy(5, 'R', 0));
  TSpreadOrderRecord remaining = Strategy(6, 'T', 0);
  // Four bytes behind the start is the second leg's quantity. Record 6 has neither a linked order
  // nor a leg count, so this 3 alone places it among the finished records with fills; record 7,
  // the same without it, goes to those without.
  Set<std::int32_t>(remaining, f::kLegRemainQty + 4, 3);
  Add(remaining);
  Add(Strategy(7, 'T', 0));
  Sync();
  // The mode is the value of the first character, not a digit: "\x01" lists the working records,
  // "\x02" the finished ones with fills, "\x03" those without. An empty text lists everything and
  // a mode outside these lists nothing.
  const struct {
    const char* mode;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7}},
      {"\x01", {1, 5}},
      {"\x02", {2, 4, 6}},
      {"\x03", {3, 7}},
      {"\x04", {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Configure("strategies", {{20, c.mode}}));
    EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ::testing::ElementsAreArray(c.ids))
        << "mode " << +c.mode[0];
  }
}

TEST_F(Strategies, CodesAndSubStatesAreHiddenAsConfigured) {
  Build();
  Open("strategies", 13);
  // Three records have codes of their own with the same sub-state, and four share code 20 with
  // different sub-states, so a filter on the code and one on the sub-state each leave a list that
  // can be told from the other.
  const struct {
    std::int32_t id;
    std::uint16_t code;
    char sub;
  } made[] = {{1, 13, '1'}, {2, 11, '1'}, {3, 14, '1'}, {4, 20, '1'}, {5, 20, 'G'}, {6, 20, 'A'}, {7, 20, 'F'}};
  for (const auto& m : made) {
    TSpreadOrderRecord r = Strategy(m.id, 'R', 1);
    Set(r, f::kCode, m.code);
    Set(r, f::kSubStatus, m.sub);
    Add(r);
  }
  Sync();
  // Items 21, 22 and 23 work by being present, even with an empty value: 21 hides code 13, 22
  // hides code 20, 23 hides codes 11 and 14. Items 25 to 27 together hide the sub-states G, A and
  // F. Each Configure replaces the one before it: record 1, hidden by the second case, is back in
  // the third.
  const struct {
    std::vector<std::pair<std::uint32_t, std::string>> items;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {{}, {1, 2, 3, 4, 5, 6, 7}},
      {{{21, ""}}, {2, 3, 4, 5, 6, 7}},
      {{{22, ""}}, {1, 2, 3}},
      {{{23, ""}}, {1, 4, 5, 6, 7}},
      {{{25, "1"}, {26, "1"}, {27, "1"}}, {1, 2, 3, 4}},
      {{{15, "U001"}}, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Configure("strategies", c.items));
    EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ::testing::ElementsAreArray(c.ids));
  }
}

TEST_F(Strategies, StrategyOrdersSortByGroupThenIdAndGiveTheirIdsAsKeys) {
  Build();
  Open("strategies", 13);
  // Pairs of id and group. A record without a group sorts as if its own id were its group: the
  // sort values are 5, 3, 3, 1 and 7, which gives 1, then 2 and 9 of group 3 by id, then 5, then
  // 8.
  const std::pair<std::int32_t, std::int32_t> made[] = {{5, 0}, {9, 3}, {2, 3}, {1, 0}, {8, 7}};
  for (const auto& [id, group] : made) {
    TSpreadOrderRecord r = Strategy(id, 'R', 1);
    Set(r, f::kGroupId, group);
    Add(r);
  }
  Sync();
  EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ElementsAre(1, 2, 9, 5, 8));
  EXPECT_THAT(KeysOf(*center, "strategies"), ElementsAre("1", "2", "9", "5", "8"));
}

// Runs the three actions on the same four records and reads from the trace which of them reached
// SharedServices. Cancelling depends on the state and on the child order, suspending and resuming
// on the second state.
TEST_F(Strategies, ActionsCancelSuspendAndResumeThroughSharedServices) {
  ::setenv("FAKE_LINKED_ORDERS", "2:40;3:50", 1);
  Build();
  Open("strategies", 13);
  PlaceOrder(MakeOrder(40, 'A'), false);
  PlaceOrder(MakeOrder(50, '5'), false);
  // Record 1 is working and has no child order, so it can be cancelled; its second state '2' also
  // lets it be suspended.
  TSpreadOrderRecord running = Strategy(1, 'R', 1);  // no child order
  Set(running, f::kSecondState, '2');
  // A child order in state A does not stand in the way of cancelling. With second state 'D' the
  // record counts as suspended, so it is resumed and not suspended again.
  TSpreadOrderRecord childDone = Strategy(2, 'R', 1);  // its child in state A
  Set(childDone, f::kSecondState, 'D');
  // Its child order 50 is in state '5', still working, so the cancel passes this record over.
  // Record 4 is passed over because its own state E is already final.
  TSpreadOrderRecord childWorking = Strategy(3, 'R', 1);
  TSpreadOrderRecord other = Strategy(4, 'E', 1);
  for (const auto& r : {running, childDone, childWorking, other}) Add(r);
  Sync();
  Query("strategies");
  // Action 0 cancels, 3 suspends and 4 resumes; in the trace these appear as SpreadOrderCancel,
  // AutoOrderOp22 and AutoOrderOp23, followed by the record's id.
  ASSERT_TRUE(center->TableAction("strategies", 0, nullptr));
  ASSERT_TRUE(center->TableAction("strategies", 3, nullptr));
  ASSERT_TRUE(center->TableAction("strategies", 4, nullptr));
  const std::string trace = Trace();
  // The line end belongs to the search text, so that id 1 is not found in a longer id such as 12.
  EXPECT_NE(trace.find("SpreadOrderCancel 1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SpreadOrderCancel 2\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SpreadOrderCancel 3\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SpreadOrderCancel 4\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("AutoOrderOp22 1 2\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("AutoOrderOp22 2"), std::string::npos) << trace;
  EXPECT_NE(trace.find("AutoOrderOp23 2 2\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("AutoOrderOp23 1"), std::string::npos) << trace;
  // The search for "CancelOrder" does not meet the lines above, which say "OrderCancel".
  EXPECT_EQ(trace.find("CancelOrder"), std::string::npos) << "no hub order is touched: " << trace;
}

TEST_F(Strategies, TheStrategyLineShowsEveryLegJoinedBySlashes) {
  Build();
  Open("strategies", 13);
  TSpreadOrderRecord r = Strategy(12, 'R', 2);
  Set(r, f::kLegDirect, 'B');
  // Fields kept per leg lie one behind the other, so the step to the second leg is the size of the
  // element: 1 for these characters, 4 for quantities, 8 for the prices below.
  Set(r, f::kLegDirect + 1, 'S');
  Set(r, f::kLegOffset, 'O');
  Set(r, f::kLegOffset + 1, 'C');
  Set(r, f::kLegHedge, 'T');
  Set(r, f::kLegHedge + 1, 'B');
  Set<std::uint16_t>(r, f::kCode, 13);
  Set<std::int32_t>(r, f::kFirstNumber, 4);
  Set<double>(r, f::kAmount, 1234.5);
  // The first leg's quantity alone is set. The second prints as 0 and not as a blank, which gives
  // "1/0" in the last cell.
  Set<std::int32_t>(r, f::kLegRemainQty, 1);
  Set<double>(r, f::kLegPrice, 1.5);
  Set<double>(r, f::kLegPrice + 8, 2);
  Set(r, f::kSubStatus, 'A');
  Set<std::int32_t>(r, f::kSecondNumber, 6);
  std::memcpy(reinterpret_cast<char*>(&r) + f::kFinalText, "done", 4);
  Add(r);
  Sync();
  Query("strategies");
  auto lines = ExportLines(*center, folder + "/strategies.csv", "strategies");
  ASSERT_EQ(lines.size(), 2u);
  // Two legs still give 15 cells: the two contracts have a cell each, while sides, offsets,
  // hedges, prices and remaining quantities are joined by a slash within one cell.
  EXPECT_EQ(CsvCells(lines[0]).size(), 15u);
  EXPECT_EQ(CsvCells(lines[1]),
            (std::vector<std::string>{"12", "U000", "#574", "AP2405", "AP2409", "#506/#507", "#509/#510", "1234.50",
                                      "4", "6", "#557/#558", "#772", "done", "1.50/2.00", "1/0"}));
}

// A strategy order as SharedServices keeps what the client sent (0x6250):
// the order's head and tail bytes as they stand, the legs as keys, its
// states behind the id. The table reads the client's own fields there.
TSpreadOrderRecord FromClientOrder(const TSpreadOrder& order, std::int32_t id, char listState, char orderState) {
  TSpreadOrderRecord r{};
  // The head is copied byte for byte, so a field that lies in it keeps the offset it has in the
  // client's order. The legs cannot be copied that way, because the record holds them as contract
  // keys.
  std::memcpy(&r, &order, kSpreadOrderHeadSize);
  for (int i = 0; i < 2; ++i) r.Legs[i].Key = Leg("AP", i == 0 ? "2405" : "2409");
  // The size of the record's Tail decides how much is copied, so the order must have at least that
  // many bytes from kSpreadOrderTail on.
  std::memcpy(r.Tail, reinterpret_cast<const char*>(&order) + kSpreadOrderTail, sizeof r.Tail);
  // The id and both states are set after the block copies, so that no copied byte can overwrite
  // them.
  r.Id = id;
  r.ListState = listState;
  r.OrderState = orderState;
  return r;
}

TEST_F(Strategies, AClientsSpreadOrderIsReadAtTheFieldsItWasSentIn) {
  Build();
  Open("strategies", 13);
  TSpreadOrder order{};
  Put(order.SpreadNo, "SP AP2405&AP2409");
  order.Direct = 'B';
  order.LegDirect[0] = 'B';
  order.LegDirect[1] = 'S';
  // The account is given for the first leg; the order's own user number is not set. The user
  // number read from the record and the filter on item 15 must both find it there.
  Put(order.LegUserNo[0], "U001");
  order.LegOffset[0] = 'O';
  order.LegOffset[1] = 'C';
  order.LegHedge[0] = 'T';
  order.LegHedge[1] = 'T';
  order.LegCount = 2;
  order.SpreadMode = 13;
  order.OrderQty = 4;
  order.TriggerPrice = 12.5;
  // The same order is listed twice, under two ids and with different states, so what separates the
  // two below comes from the list state and the order state and not from the order's content.
  const TSpreadOrderRecord working = FromClientOrder(order, 21, 'A', '2');
  Add(working);
  Add(FromClientOrder(order, 22, 'E', '9'));
  Sync();
  EXPECT_EQ(strategy::UserNo(working), "U001");
  EXPECT_EQ(std::string(working.SpreadNo), "SP AP2405&AP2409") << "the states stay out of the contract text";

  ASSERT_TRUE(Configure("strategies", {{20, "\x01"}}));
  EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ElementsAre(21)) << "working: list state A";
  // No linked orders are set in this test, so the finished record has no fill to show and falls
  // under mode 3, not mode 2.
  ASSERT_TRUE(Configure("strategies", {{20, "\x03"}}));
  EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ElementsAre(22)) << "finished without fills";
  ASSERT_TRUE(Configure("strategies", {{20, ""}, {15, "^U001^"}}));
  EXPECT_THAT(StrategyIds(Rows<TSpreadOrderRecord>("strategies")), ElementsAre(21, 22)) << "the first leg's account";

  // Order state '2' is the second state that allows suspending, so 21 is suspended and 22, in
  // state 9, is not.
  ASSERT_TRUE(center->TableAction("strategies", 3, nullptr));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("AutoOrderOp22 21 2\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("AutoOrderOp22 22"), std::string::npos) << trace;

  auto lines = ExportLines(*center, folder + "/client-strategies.csv", "strategies");
  ASSERT_EQ(lines.size(), 3u);
  // The trigger price 12.5 and the order quantity 4 stand where the line of the test before showed
  // its amount and first number. Numbers the client did not send print as 0 or 0.00, the final
  // text as an empty cell.
  EXPECT_EQ(CsvCells(lines[1]),
            (std::vector<std::string>{"21", "U001", "#0", "AP2405", "AP2409", "#506/#507", "#509/#510", "12.50",
                                      "4", "0", "#557/#557", "#772", "", "0.00/0.00", "0/0"}));
}

// ---- Close records and position summaries ----------------------------------------

TClose Close(const char* user, const char* contract, char direct, std::int32_t qty) {
  TClose c{};
  Put(c.Key.Sign, "S000");
  c.Key.Key = Leg("AP", contract);
  Put(c.UserNo, user);
  // The side is kept as the character's code in a byte. Zero stands for a close without a side,
  // which the tests below use on purpose.
  c.Flag151 = static_cast<std::uint8_t>(direct);
  c.Flag152 = 'T';
  c.Value169 = qty;
  return c;
}

// Two tables of one kind receive the same events and differ in configuration alone. The order
// checked is that of the contract text: 2401 is posted last and comes first.
TEST_F(Ledger, CloseRowsComeNewestFirstAndLeaveAtZeroQuantity) {
  Build();
  Open("closes", 10);
  Open("sells", 10);
  std::deque<TClose> closes = {Close("U000", "2405", 'B', 2), Close("U001", "2409", 'S', 3),
                               Close("U000", "2401", '\0', 1)};
  for (auto& c : closes) center->Post(1045, &c, Origin::kHub);
  Sync();
  // Item 7 is the list of sides. It is set for one table and must not change what the other shows.
  ASSERT_TRUE(Configure("sells", {{7, "^S^"}}));
  auto contracts = [&](const std::string& table) {
    std::vector<std::string> texts;
    for (const TClose* c : Rows<TClose>(table)) texts.push_back(Field(c->Key.Key.ContractNo1));
    return texts;
  };
  EXPECT_THAT(contracts("closes"), ElementsAre("2401", "2405", "2409")) << "sorted by contract text";
  EXPECT_THAT(contracts("sells"), ElementsAre("2409")) << "a close without a direction passes no direction list";
  TTableSummary summary{};
  ASSERT_TRUE(center->TableAction("closes", 2, &summary));
  EXPECT_EQ(+summary.BuyQty, 2);
  EXPECT_EQ(+summary.SellQty, 3);
  // The total counts the close without a side too, 2 + 3 + 1 = 6, so it can be more than the
  // bought and sold quantities together.
  EXPECT_EQ(+summary.CloseQty, 6);
  // The stored record itself is set to zero and posted again; a quantity of zero takes its row out
  // of the table.
  closes[1].Value169 = 0;
  center->Post(1045, &closes[1], Origin::kHub);
  Sync();
  EXPECT_THAT(contracts("closes"), ElementsAre("2401", "2405"));
}

TEST_F(Ledger, TheCloseLineShowsTheReferenceTextsAndTheFillTime) {
  Build();
  Open("closes", 10);
  TMatch fill = MakeFill("M9", 2);
  Put(fill.MatchDateTime, "2026-05-01 09:31:02");
  TClose c = Close("U000", "2405", 'S', 2);
  Put(c.Text67, "C1");
  Put(c.Text88, "OPEN1");
  Put(c.Text109, "M9");
  c.Value173 = 1;
  c.Values200[1] = 10;
  c.Values200[3] = -2.5;
  // The fill time is not part of the close: it is read through this pointer from the fill. The
  // fill must therefore stay alive as long as the close is listed and exported.
  c.Match = &fill;
  center->Post(1045, &c, Origin::kHub);
  Sync();
  Query("closes");
  auto lines = ExportLines(*center, folder + "/closes.csv", "closes");
  ASSERT_EQ(lines.size(), 2u);
  auto header = CsvCells(lines[0]);
  auto cells = CsvCells(lines[1]);
  ASSERT_EQ(header.size(), 15u);  // codes 11 and 12 are left out
  ASSERT_EQ(cells.size(), 15u);
  std::map<std::string, std::string> byTitle;
  // Cells are looked up by the text of their title, so these checks hold even if the columns
  // change places.
  for (size_t i = 0; i < header.size(); ++i) byTitle[header[i]] = cells[i];
  EXPECT_EQ(byTitle["#320"], "U000");
  EXPECT_EQ(byTitle["#321"], "C1");
  EXPECT_EQ(byTitle["#322"], "AP2405");
  EXPECT_EQ(byTitle["#323"], "#507");
  EXPECT_EQ(byTitle["#324"], "2");
  EXPECT_EQ(byTitle["#327"], "10.00");
  EXPECT_EQ(byTitle["#328"], "-2.50");
  EXPECT_EQ(byTitle["#329"], "2026-05-01 09:31:02");
  EXPECT_EQ(byTitle["#330"], "ZCE");
  EXPECT_EQ(byTitle["#333"], "OPEN1");
  EXPECT_EQ(byTitle["#334"], "M9");
  EXPECT_EQ(byTitle["#335"], "1");
  EXPECT_EQ(byTitle["#336"], "#557");
}

TCombPosition Summary(const char* user, const char* contract, char direct, std::int32_t qty, double price) {
  TCombPosition s{};
  Put(s.Sign, "S000");
  Put(s.Contract.ExchangeNo, "ZCE");
  s.Contract.CommodityType = 'F';
  Put(s.Contract.CommodityNo, "AP");
  Put(s.Contract.ContractNo1, contract);
  Put(s.UserNo, user);
  s.Direct = direct;
  s.Hedge = 'T';
  s.CombQty = qty;
  s.CombPrice = price;
  // The amount is twice the price whatever the quantity, so it must not be used to check a product
  // of price and quantity.
  s.CombAmount = price * 2;
  return s;
}

TEST_F(Ledger, PositionSummariesFilterSortAndSumAsTheirOwnRecords) {
  Build();
  // Column 11 is the quantity, sorted here with the highest first: U001's 5 stands before U000's 2
  // although it was posted later.
  Open("summaries", 19, /*sortColumn=*/11, /*descending=*/true);
  std::deque<TCombPosition> made = {Summary("U000", "2405", 'B', 2, 3000), Summary("U001", "2409", 'S', 5, 3100),
                                    Summary("U000", "2401", 'B', 0, 2900)};
  for (auto& s : made) center->Post(1051, &s, Origin::kHub);
  Sync();
  auto qtys = [&] {
    std::vector<std::int32_t> out;
    for (const TCombPosition* s : Rows<TCombPosition>("summaries")) out.push_back(+s->CombQty);
    return out;
  };
  EXPECT_THAT(qtys(), ElementsAre(5, 2)) << "a zero quantity is not listed; by quantity, highest first";
  TTableSummary summary{};
  ASSERT_TRUE(center->TableAction("summaries", 2, &summary));  // a 185-byte record read as itself (ASan)
  EXPECT_EQ(+summary.RowCount, 2);
  EXPECT_EQ(+summary.BuyQty, 2);
  EXPECT_EQ(+summary.SellQty, 5);
  // Item 0 is matched against the contract, which leaves the summary of 2409.
  ASSERT_TRUE(Configure("summaries", {{0, "2409"}}));
  EXPECT_THAT(qtys(), ElementsAre(5));
  made[1].CombQty = 0;
  center->Post(1051, &made[1], Origin::kHub);
  Sync();
  EXPECT_THAT(qtys(), IsEmpty());
  // An empty configuration lifts the filter. Row 2405 was hidden, not removed, and is back for the
  // export, while 2409 stays out because its quantity is now zero.
  ASSERT_TRUE(Configure("summaries", {}));
  auto lines = ExportLines(*center, folder + "/summaries.csv", "summaries");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CsvCells(lines[0]), (std::vector<std::string>{"#46", "#48", "#49", "#50", "#54", "#55", "#59"}));
  auto cells = CsvCells(lines[1]);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0], "U000");
  EXPECT_EQ(cells[1], "AP2405");
  EXPECT_EQ(cells[2], "#506");
  EXPECT_EQ(cells[3], "2");
  EXPECT_EQ(cells[6], "#557");
}

// ---- Spread positions (the hub's contract and commodity summaries) ---------------

TPositionSummary SpreadPosition(const char* user, const char* contract, std::int32_t buy, std::int32_t sell) {
  TPositionSummary s{};
  Put(s.Sign, "S000");
  s.Contract = Leg("AP", contract);
  Put(s.UserNo, user);
  s.TotalQtyBuyT = buy;
  // The prices are set even when both quantities are zero, so a summary left out of the table
  // shows that the quantities decide and not the prices.
  s.TotalPriceBuyT = 3000;
  s.TotalQtySellT = sell;
  s.TotalPriceSellT = 3100;
  return s;
}

TEST_F(Ledger, SpreadPositionsOfTheHubFillKindsEightAndNineWithTheirKeys) {
  Build();
  Open("spreads", 8);
  Open("commodities", 9);
  Open("positions", 5);
  Open("keys", 26);
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, SpreadPosition("U000", "2405", 2, 1)), 0);
  // A summary without any quantity gets no row in the table, but its contract still appears among
  // the keys below.
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, SpreadPosition("U000", "2409", 0, 0)), 0);
  // A commodity summary has an empty contract number, which is why its key is "AP" and not
  // "AP2405".
  ASSERT_EQ(hub.Place(hubfake::kCommoditySummary, SpreadPosition("U000", "", 3, 0)), 0);
  Sync();
  auto rows = Rows<TPositionSummary>("spreads");
  ASSERT_EQ(rows.size(), 1u) << "no quantity, no row";
  EXPECT_EQ(Field(rows[0]->Contract.ContractNo1), "2405");
  EXPECT_EQ(Rows<TPositionSummary>("commodities").size(), 1u);
  EXPECT_THAT(KeysOf(*center, "spreads"), ElementsAre("AP2405", "AP2409"));
  EXPECT_THAT(KeysOf(*center, "positions"), ElementsAre("AP2405", "AP2409")) << "positions share the spread keys";
  EXPECT_THAT(KeysOf(*center, "commodities"), ElementsAre("AP"));
  // A key of kind 26 holds the user, the contract and then four quantities, with 2 bought and 1
  // sold here in the first two places. A changed quantity thus changes the text of the key too.
  EXPECT_THAT(KeysOf(*center, "keys"), ElementsAre("^U000^ZCE|F|AP|2405^2^1^0^0^", "^U000^ZCE|F|AP|2409^0^0^0^0^"));
  // A later record of the same user and contract replaces its key.
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, SpreadPosition("U000", "2405", 4, 1)), 0);
  Sync();
  EXPECT_THAT(KeysOf(*center, "keys"), ElementsAre("^U000^ZCE|F|AP|2405^4^1^0^0^", "^U000^ZCE|F|AP|2409^0^0^0^0^"));
  TTableSummary summary{};
  Query("spreads");
  ASSERT_TRUE(center->TableAction("spreads", 2, &summary));
  // The later summary replaces the earlier one; the two are not added, which would give 2 + 4 = 6.
  EXPECT_EQ(+summary.BuyQty, 4);
  EXPECT_EQ(+summary.SellQty, 1);
  // The full reload lists them from the hub again, with their keys.
  ASSERT_EQ(hub.Raise(5, 26), 0);
  Sync();
  EXPECT_EQ(Rows<TPositionSummary>("spreads").size(), 1u);
  EXPECT_THAT(KeysOf(*center, "keys"), ElementsAre("^U000^ZCE|F|AP|2405^4^1^0^0^", "^U000^ZCE|F|AP|2409^0^0^0^0^"));
}

TEST_F(Ledger, TheSpreadPositionLineShowsFirstPartsAndAvailableQuantities) {
  Build();
  Open("spreads", 8);
  TPositionSummary s = SpreadPosition("U000", "2405", 5, 4);
  // The buy side has two parts, 5 and 2, and one frozen; the sell side has 4 and three frozen.
  s.TotalQtyBuy = 2;
  s.TotalPreQtyBuyT = 1;
  s.TotalPreQtySellT = 3;
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, s), 0);
  Sync();
  Query("spreads");
  auto lines = ExportLines(*center, folder + "/spreads.csv", "spreads");
  ASSERT_EQ(lines.size(), 2u);
  auto cells = CsvCells(lines[1]);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0], "U000");
  EXPECT_EQ(cells[1], "AP2405");
  // The quantity cell shows the first part alone, 5, and not the 7 of both parts.
  EXPECT_EQ(cells[2], "5");
  EXPECT_EQ(cells[3], "4");
  // What is available counts both parts: 5 + 2 - 1 = 6 bought, and 4 + 0 - 3 = 1 sold in the next
  // cell.
  EXPECT_EQ(cells[6], "6") << "both buy parts less the frozen";
  EXPECT_EQ(cells[7], "1");
  EXPECT_EQ(cells[9], "ZCE");
}

// ---- Local spread positions, self-match records, algorithm orders ----------------

TSpreadRow LocalSpread(std::uint32_t first, const char* user, std::uint64_t legs) {
  TSpreadRow r{};
  r.Value0 = first;
  r.Value4 = 7;
  Put(r.Text8, "SPD AP2405&AP2409");
  r.Flag109 = 'B';
  Put(r.Text418, user);
  r.LegCount = legs;
  // The leg count is stored as given, but no more than four legs are filled in, so a larger count
  // cannot write past them here.
  for (std::uint64_t i = 0; i < legs && i < 4; ++i) {
    r.LegFlags1[i] = i == 0 ? 'B' : 'S';
    r.Legs[i].Key = Leg("AP", i == 0 ? "2405" : "2409");
    const std::int64_t number = static_cast<std::int64_t>(i + 1) * 10;
    // The leg's number is copied as eight raw bytes, 10 for the first leg and 20 for the second;
    // they appear as "10:20" in the export.
    std::memcpy(r.LegValues[i], &number, 8);
    r.LegFlags2[i] = 'T';
  }
  r.Value468 = 3;
  return r;
}

TEST_F(Ledger, LocalSpreadPositionsOfTheFirstKindLeaveOutTheSecondNumber) {
  Build();
  Open("first", 31);
  Open("second", 32);
  // The second record has no legs and is listed in neither table. The third belongs to another
  // user and drops out where the user filter is set.
  std::deque<TSpreadRow> made = {LocalSpread(1, "U000", 2), LocalSpread(2, "U000", 0), LocalSpread(3, "U001", 2)};
  for (auto& r : made) {
    // The two kinds are fed by different events, so each record is posted twice; the tables then
    // differ by their columns and by the filter on "first".
    center->Post(1062, &r, Origin::kShared);
    center->Post(1063, &r, Origin::kShared);
  }
  Sync();
  ASSERT_TRUE(Configure("first", {{2, "^U000^"}}));
  EXPECT_EQ(Rows<TSpreadRow>("first").size(), 1u) << "no legs, or another user: no row";
  EXPECT_EQ(Rows<TSpreadRow>("second").size(), 2u);
  auto first = ExportLines(*center, folder + "/first.csv", "first");
  auto second = ExportLines(*center, folder + "/second.csv", "second");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(CsvCells(first[0]).size(), 11u);
  EXPECT_EQ(CsvCells(second[0]).size(), 12u);
  // The additional column comes second and holds Value4, which moves the cells behind it one place
  // on compared with the first kind.
  EXPECT_EQ(CsvCells(second[0])[1], "#461");
  auto cells = CsvCells(first[1]);
  ASSERT_EQ(cells.size(), 11u);
  EXPECT_EQ(cells[0], "00000001");
  EXPECT_EQ(cells[1], "SPD AP2405&AP2409") << "no display code: the code itself";
  EXPECT_EQ(cells[3], "#506/#507");
  EXPECT_EQ(cells[4], "AP2405/AP2409");
  EXPECT_EQ(cells[5], "10:20");
  EXPECT_EQ(cells[8], "2");
  EXPECT_EQ(CsvCells(second[1])[1], "00000007");
}

TEST_F(Ledger, TheSelfMatchLineShowsTheCodeItselfWithoutADisplayCode) {
  Build();
  Open("selfmatch", 14);
  TSelfMatchRecord r{};
  Put(r.UserNo, "U000");
  Put(r.ExchangeNo, "ZCE");
  Put(r.CodeText, "AP2405");
  r.Qty = 3;
  r.Price = 3050.5;
  r.SelfMatchCount = 1;
  Put(r.Texts[0], "a");
  // The text between these two stays empty and keeps its own cell, so "c" does not move forward
  // into the second place.
  Put(r.Texts[2], "c");
  center->Post(1047, &r, Origin::kShared);
  Sync();
  Query("selfmatch");
  auto lines = ExportLines(*center, folder + "/selfmatch.csv", "selfmatch");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CsvCells(lines[1]), (std::vector<std::string>{"U000", "", "AP2405", "3", "3050.50", "a", "", "c"}));
}

TEST_F(Ledger, TheSelfMatchLineFindsTheExchangeOfItsContractThroughMarketFeed) {
  // The table needs a MarketFeed here, and the commodity and the contract must have arrived, which
  // Sync waits for, before the line is exported.
  Build(true, /*withFeed=*/true);
  korvane::testing::FakeMarketFeedControl feed(folder);
  ASSERT_TRUE(feed.Send("commodity ZCE|F|AP 1 1"));
  ASSERT_TRUE(feed.Send("contract ZCE|F|AP ZCE|F|AP|2405"));
  ASSERT_TRUE(feed.Sync());
  Open("selfmatch", 14);
  std::deque<TSelfMatchRecord> made(2);
  for (size_t i = 0; i < made.size(); ++i) {
    Put(made[i].UserNo, "U000");
    // Both records name the exchange themselves, yet the second ends with an empty exchange cell:
    // the cell is filled from the contract MarketFeed finds for the code, not from this field.
    Put(made[i].ExchangeNo, "ZCE");
    Put(made[i].CodeText, i == 0 ? "ZCE|F|AP|2405" : "ZCE|F|AP|2401");
    made[i].SelfMatchCount = 1;
    center->Post(1047, &made[i], Origin::kShared);
  }
  Sync();
  Query("selfmatch");
  auto lines = ExportLines(*center, folder + "/selfmatch.csv", "selfmatch");
  ASSERT_EQ(lines.size(), 3u);
  std::map<std::string, std::string> exchangeOf;
  // Maps each code to its exchange cell, so the order of the two rows does not matter.
  for (size_t i = 1; i < lines.size(); ++i) exchangeOf[CsvCells(lines[i])[2]] = CsvCells(lines[i])[1];
  EXPECT_EQ(exchangeOf["ZCE|F|AP|2405"], "ZCE");
  EXPECT_EQ(exchangeOf["ZCE|F|AP|2401"], "") << "a code MarketFeed does not know";
}

TExt2Record Algorithm(std::uint32_t id, char type, char priceKind, double price) {
  TExt2Record r{};
  Put(r.Insert.UserNo, "U000");
  Put(r.Insert.Text1, "ZCE|F|AP|2405");
  r.Insert.Flag4 = 'B';
  r.Insert.Flag5 = 'O';
  r.Insert.Flag6 = 'T';
  r.Insert.ParamKind = type;
  r.Insert.Flag7 = priceKind;
  r.Insert.Value = price;
  // Two times as hhmmss, then three numbers. They take the first twenty bytes of Params, and the
  // algorithm's type decides how they are read.
  const std::int32_t params[5] = {93000, 100000, 0, 25, 4};
  std::memcpy(r.Insert.Params, params, sizeof(params));
  r.RecordId = id;
  r.State = 'R';
  return r;
}

TEST_F(Ledger, TheAlgorithmLineCountsTicksAndWritesItsCondition) {
  Build();
  Open("algorithms", 28);
  std::deque<TExt2Record> made = {Algorithm(1, 'E', 'L', -3), Algorithm(2, 'C', 'L', 2), Algorithm(3, 'Z', 'Q', 0),
                                  Algorithm(4, 'G', 'L', 0)};
  // Byte 20 is the first one behind the five numbers that Algorithm() copies in, so setting it
  // leaves them unchanged. It appears as the last part, "#784:#590", of the condition.
  made[3].Insert.Params[20] = 'Y';
  made[3].Value335 = 12;
  Put(made[3].Text339, "refused");
  for (auto& r : made) center->Post(1060, &r, Origin::kHub);
  Sync();
  Query("algorithms");
  auto lines = ExportLines(*center, folder + "/algorithms.csv", "algorithms");
  ASSERT_EQ(lines.size(), 5u);
  ASSERT_EQ(CsvCells(lines[0]).size(), 15u);
  std::map<std::string, std::vector<std::string>> byId;
  // Rows are collected by their id, written with eight digits, and the count afterwards makes sure
  // that no two rows shared one.
  for (size_t i = 1; i < lines.size(); ++i) {
    auto cells = CsvCells(lines[i]);
    byId[cells[0]] = cells;
  }
  ASSERT_EQ(byId.size(), 4u);
  EXPECT_EQ(byId["00000001"][2], "#733");
  EXPECT_EQ(byId["00000001"][3], "#739");
  EXPECT_EQ(byId["00000001"][7], "#712-3");
  // Type E writes the start time as the bare number and 25 as a percentage. Type G below reads the
  // same parameters as a time window and a plain 25.
  EXPECT_EQ(byId["00000001"][14], "#748:93000;#751:25%");
  EXPECT_EQ(byId["00000002"][7], "#712+2");
  // A type without a text leaves its cell empty and the condition as well, though the parameters
  // are filled in.
  EXPECT_EQ(byId["00000003"][2], "");
  EXPECT_EQ(byId["00000003"][7], "#714") << "a zero price: the price-mode text alone";
  EXPECT_EQ(byId["00000003"][14], "");
  // The error cell joins number and text with a comma; without a text the number stands alone, as
  // the "0" of the first record shows.
  EXPECT_EQ(byId["00000004"][13], "12,refused");
  EXPECT_EQ(byId["00000004"][14], "#783:09:30:00 - 10:00:00;#752 #746:25;#784:#590");
  EXPECT_EQ(byId["00000001"][13], "0");
}

// ---- The hub's data lock --------------------------------------------------------

TEST_F(Ledger, HubRecordsAreReadUnderTheHubsDataLock) {
  Build();
  Open("all", 0);
  PlaceOrder(MakeOrder(1, '1'));
  Sync();
  Query("all");
  center->ExportTable("all", (folder + "/all.csv").c_str(), 0);
  const std::string trace = Trace();
  size_t locks = 0, unlocks = 0;
  // The search moves on by one character after a hit, so two lock lines in a row, which share a
  // line end, are both counted.
  for (size_t at = 0; (at = trace.find("\nLockData\n", at)) != std::string::npos; ++at) ++locks;
  for (size_t at = 0; (at = trace.find("UnlockData\n", at)) != std::string::npos; ++at) ++unlocks;
  // Three is a lower bound, one lock for each of the three steps. The equal counts then show that
  // each lock was released again.
  EXPECT_GE(locks, 3u) << "the intake, the query and the export: " << trace;
  EXPECT_EQ(locks, unlocks) << trace;
}

}  // namespace
}  // namespace tradeledger::test
