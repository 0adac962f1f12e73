// The price ladder: its order map, rows and prices around the reference of
// each price mode, clicks handed to a probe host or turned into cancels,
// the host's messages, ClientLink's order answers and login changes on a
// reader thread, and the ladder drawn on a form.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "Factory.h"
#include "GridOrder.h"
#include "GridOrderMap.h"
#include "KitBuild.h"
#include "Numbers.h"
#include "QuoteGrid.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/PipeRecords.h"

namespace tvtest {
namespace {

using tradeviews::AccountId;
using tradeviews::LadderQty;
using tradeviews::TGridOrder;
using tradeviews::TGridOrderMap;

constexpr const char* kLadderContract = "SHFE|F|CU|2309";

struct LadderOrderSpec {
  std::uint32_t id;
  char direction;
  double price;
  std::int32_t quantity;
  char state = '4';
  char kind = 0;
  char orderType = '2';
  double trigger = 0;
  std::int32_t filled = 0;
  bool remote = false;
  char deleted = 'N';
};

korvane::TOrderData LadderOrderRow(const LadderOrderSpec& s, const char* user = "10001", const char* sign = "S") {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, user);
  std::strcpy(o.Insert.Sign, sign);
  std::strcpy(o.Insert.ContractNo, kLadderContract);
  o.Insert.Direct = s.direction;
  o.Insert.Hedge = 'T';
  o.Insert.OrderPrice = s.price;
  o.Insert.OrderQty = s.quantity;
  o.Insert.StrategyType = s.kind;
  o.Insert.OrderType = s.orderType;
  o.Insert.TriggerPrice = s.trigger;
  if (s.remote) std::strcpy(o.Insert.ReqCode1, "R1");
  o.OrderState = s.state;
  o.OrderId = std::int32_t(s.id);
  o.MatchQty = s.filled;
  o.IsDeleted = s.deleted;
  return o;
}

// ---- The order map ----------------------------------------------------------------

TEST(LadderOrderMap, TheRecordsOffsetsAreTheOnesTheLadderReads) {
  korvane::TOrderData o = LadderOrderRow({7, 'S', 101.5, 3, '5', 'E', '2', 0, 1, true});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&o);
  EXPECT_EQ(bytes[167], 'S');
  EXPECT_EQ(bytes[227], 'E');
  EXPECT_EQ(bytes[357], '5');
  EXPECT_EQ(bytes[296], 'R');
  std::uint32_t id = 0;
  std::memcpy(&id, bytes + 358, 4);
  EXPECT_EQ(id, 7u);
  std::int32_t filled = 0;
  std::memcpy(&filled, bytes + 548, 4);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(bytes[774], 'N');
  // Kinds E, F and H trigger at the price at 318.
  o.Insert.ReqValue1 = 99.5;
  EXPECT_EQ(tradeviews::SummarizeOrder(o).triggerPrice, 99.5);
  EXPECT_EQ(tradeviews::OrderLadderPrice(tradeviews::SummarizeOrder(o)), 99.5);
}

TEST(LadderOrderMap, WorkingOrdersComeAndGoByTheirState) {
  TGridOrderMap map;
  const AccountId account{"10001", "S"}, login{"10001", "S"};
  struct Step {
    LadderOrderSpec order;
    std::int32_t buyAt100;  // plain buy quantity the row of 100 shows after it
  };
  const Step steps[] = {
      {{1, 'B', 100, 5, '6'}, 0},                    // a finished order makes no key
      {{1, 'B', 100, 5, '4'}, 5},                    // working: added
      {{1, 'B', 100, 5, '4', 0, '2', 0, 2}, 3},      // partly filled: its summary replaced
      {{1, 'B', 100, 5, '5', 0, '2', 0, 2, false, 'Y'}, 0},  // marked deleted: gone
      {{2, 'B', 100, 4, '2'}, 4},                    // another working one
      {{2, 'B', 100, 4, '6'}, 0},                    // reaching '6' leaves the map
  };
  for (const Step& step : steps) {
    map.Update(account, login, LadderOrderRow(step.order));
    EXPECT_EQ(map.GetQtyAtPrice(account, kLadderContract, 'T', 100).buyPlain, step.buyAt100) << step.order.id;
  }
}

TEST(LadderOrderMap, SumsByKindStateAndPrice) {
  TGridOrderMap map;
  const AccountId account{"10001", "S"};
  const LadderOrderSpec orders[] = {
      {1, 'B', 100, 5},                       // plain buy at 100
      {2, 'B', 90, 2, '4', 'S', '2', 100},    // special: at its trigger price 100
      {3, 'B', 95, 1, '4', 0, '3', 100},      // trigger kind 3: at 100
      {4, 'B', 100, 7, '1'},                  // pending: bracketed
      {5, 'S', 100, 6, '4', 0, '2', 0, 1},    // sell with one filled
      {6, 'S', 100, 9, '4', 0, '2', 0, 0, true},  // remote: not on the price row
      {7, 'S', 80, 8, '4', 'G', '2', 100},    // kind G: not on the price row
  };
  for (const LadderOrderSpec& o : orders) map.Update(account, account, LadderOrderRow(o));
  const LadderQty at100 = map.GetQtyAtPrice(account, kLadderContract, 'T', 100);
  EXPECT_EQ(at100.buyPlain, 6);
  EXPECT_EQ(at100.buySpecial, 2);
  EXPECT_EQ(at100.buyPending, 7);
  EXPECT_EQ(at100.sellPlain, 5);
  EXPECT_EQ(at100.sellSpecial, 0);
  EXPECT_EQ(map.GetQtyAtPrice(account, kLadderContract, 'S', 100).buyPlain, 0);  // another hedge
  const LadderQty open = map.GetOpenQty(account, kLadderContract, 'T');
  EXPECT_EQ(open.buyPlain, 5 + 1 + 7);
  EXPECT_EQ(open.buySpecial, 2);
  EXPECT_EQ(open.sellPlain, 5 + 9);
  EXPECT_EQ(open.sellSpecial, 8);
  // Both directions at a price; one direction, or all.
  EXPECT_EQ(map.GetOrders(account, kLadderContract, 'T', 100).size(), 7u);
  EXPECT_EQ(map.OrdersOfSide(account, kLadderContract, 'T', 'B').size(), 4u);
  EXPECT_EQ(map.OrdersOfSide(account, kLadderContract, 'T', 'A').size(), 7u);
}

TEST(LadderOrderMap, ALoginTakesItsOwnAccountsOnly) {
  TGridOrderMap map;
  const AccountId a{"10001", "S"}, b{"10002", "S"}, other{"20001", "T"};
  map.Update(a, a, LadderOrderRow({1, 'B', 100, 1}, "10001"));
  map.Update(b, a, LadderOrderRow({2, 'B', 100, 1}, "10002"));
  map.Update(other, other, LadderOrderRow({3, 'B', 100, 1}, "20001", "T"));
  map.RemoveLogin(a);
  EXPECT_TRUE(map.GetOrders(a, kLadderContract, 'T', 100).empty());
  EXPECT_TRUE(map.GetOrders(b, kLadderContract, 'T', 100).empty());
  EXPECT_EQ(map.GetOrders(other, kLadderContract, 'T', 100).size(), 1u);
  // The account's prefix does not take a longer account number.
  map.Update(AccountId{"100011", "S"}, a, LadderOrderRow({4, 'B', 100, 1}, "100011"));
  map.Remove(a);
  EXPECT_EQ(map.GetOrders(AccountId{"100011", "S"}, kLadderContract, 'T', 100).size(), 1u);
}

// ---- The view ------------------------------------------------------------------------

// The host window of the ladder: its parent control, told of every click.
class ProbeHost final : public VCBaseCtrl {
 public:
  std::vector<korvane::TGridClickRec> clicks;
  std::vector<void*> owners;
  static void OnClick(void* owner, const korvane::TGridClickRec* click) {
    auto* host = static_cast<ProbeHost*>(static_cast<VCBaseCtrl*>(static_cast<VLCtrl*>(owner)));
    host->owners.push_back(owner);
    host->clicks.push_back(*click);
  }
};

class LadderTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    link_.SetCommodityTerms("SHFE|F|CU", 1, 0.5, 1, 5);
    link_.AddContract(kLadderContract);
    link_.SetUser("10001", "S", true);
    Start();
  }
  void TearDown() override {
    if (ladder_ != nullptr) {
      host_->DelChild(ladder_);
      delete ladder_;
    }
    if (host_ != nullptr) {
      mainForm_->DelInline(host_);
      delete host_;
    }
    TradeViewsTest::TearDown();
  }
  // A ladder of `rows` rows of 20 on a probe host on the main form.
  TGridOrder& Make(int rows = 12) {
    host_ = new ProbeHost();
    mainForm_->AddInline(host_);
    host_->SetPos(20, 20);
    host_->SetSize(400, float(rows * 20 + 2));
    ladder_ = new TGridOrder(&ProbeHost::OnClick, 0);
    host_->AddChild(ladder_);
    ladder_->SetPos(0, 0);
    ladder_->SetSize(400, float(rows * 20 + 2));
    mainForm_->Show();
    Pump();
    return *ladder_;
  }
  static korvane::TContractPriceSlot Price(double v) { return {1, v}; }
  korvane::TContractData Quote() const {
    korvane::TContractData q{};
    std::strcpy(q.Key.UserNo, "10001");
    std::strcpy(q.Key.Sign, "S");
    std::strcpy(q.Key.ContractNo, kLadderContract);
    q.Key.Hedge = 'T';
    return q;
  }
  void Send(TGridOrder& ladder, const korvane::TContractData& q, char openCover = 'N') {
    ladder.OnMessage(korvane::kViewMsgShowPositions, openCover, std::int64_t(reinterpret_cast<std::intptr_t>(&q)));
  }
  // A 12-row ladder with an account chosen, its quote's last price 100.
  TGridOrder& TradingLadderAt100() {
    TGridOrder& ladder = Make(12);
    SelectAccount(ladder);
    korvane::TContractData q = Quote();
    q.Last = Price(100.0);
    Send(ladder, q);
    return ladder;
  }
  void SelectAccount(TGridOrder& ladder, const char* user = "10001") {
    ladder.OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>(user)));
  }
  void PushOrders(const std::vector<korvane::TOrderData>& rows, std::uint32_t sequence, bool last) {
    link_.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) {
      spi->OnOrder(rows.data(), std::uint16_t(rows.size()), sequence, last);
    });
  }
  void PushLogin(const char* user, std::uint8_t state) {
    korvane::TLoginInfo login{};
    std::strcpy(login.UserNo, user);
    std::strcpy(login.Sign, "S");
    login.LoginState = state;
    link_.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) { spi->OnLogin(&login); });
  }
  void SetConfirmCancel(bool on) {
    std::uint8_t block[92] = {};
    block[82] = on ? 1 : 0;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  int Position(TGridOrder& ladder, int id) const { return ladder.ColumnPosition(id); }
  std::wstring Text(TGridOrder& ladder, int row, int id) { return ladder.DrawnCell(row, Position(ladder, id)).text; }
  // The grid row showing a price.
  int RowOf(TGridOrder& ladder, double price) {
    for (int r = 2; r < ladder.LadderRows(); ++r)
      if (tradeviews::IsNearlyEqual(ladder.LadderPrice(r), price, 1e-9)) return r;
    return -1;
  }
  void Click(TGridOrder& ladder, int row, int id) {
    ladder.OnCellClick(tradeviews::GridPair(row, Position(ladder, id)));
  }
  std::vector<std::string> Cancels() const {
    std::vector<std::string> out;
    for (const std::string& call : link_.OrderCalls())
      if (call.rfind("CancelOrder ", 0) == 0) out.push_back(call.substr(12));
    return out;
  }
  std::vector<std::string> Queries() const {
    std::vector<std::string> out;
    for (const std::string& call : link_.OrderCalls())
      if (call.rfind("QryOrder ", 0) == 0) out.push_back(call.substr(9));
    return out;
  }

  ProbeHost* host_ = nullptr;
  TGridOrder* ladder_ = nullptr;
};

TEST_F(LadderTest, RowsHoldStepsAroundTheReference) {
  TGridOrder& ladder = Make(12);
  EXPECT_EQ(ladder.LadderRows(), 12);
  EXPECT_FALSE(ladder.HasReference());
  korvane::TContractData q = Quote();
  q.Last = Price(100.0);
  Send(ladder, q);
  ASSERT_TRUE(ladder.HasReference());
  EXPECT_EQ(ladder.PriceStep(), 0.5);
  EXPECT_EQ(Text(ladder, 2, 2), L"102.5");
  EXPECT_EQ(Text(ladder, 6, 2), L"100.5");
  EXPECT_EQ(Text(ladder, 7, 2), L"100.0");
  EXPECT_EQ(Text(ladder, 11, 2), L"98.0");
  // The last price's row is framed and carries the last volume, or "--".
  const tradeviews::TGridTripleData last = ladder.DrawnCell(7, Position(ladder, 2));
  EXPECT_NE(last.flags & tradeviews::kCellFrame, 0u);
  EXPECT_STREQ(last.second, L"--");
  q.LastQty = {1, 12};
  Send(ladder, q);
  EXPECT_STREQ(ladder.DrawnCell(7, Position(ladder, 2)).second, L"12");
  // The wheel moves the rows one step per notch.
  ladder.OnWheel(-120);
  EXPECT_EQ(ladder.CentreOffset(), 1);
  EXPECT_EQ(Text(ladder, 6, 2), L"100.0");
}

TEST_F(LadderTest, EachPriceModeCentresOnItsReference) {
  TGridOrder& ladder = Make(12);
  struct Case {
    int mode;
    bool last, settle, bid, ask;
    double expected;  // 0: no reference
  };
  const Case cases[] = {
      {0, true, true, true, true, 100.0}, {0, false, true, true, true, 99.0},  // "S" without a last price
      {0, false, false, true, true, 98.5}, {0, false, false, false, true, 101.0},
      {0, false, false, false, false, 0}, {1, true, true, true, true, 98.5},
      {2, true, true, true, true, 101.0}, {1, true, true, false, true, 0},
  };
  for (const Case& c : cases) {
    ladder.OnMessage(korvane::kViewMsgCentring, 0, c.mode);
    korvane::TContractData q = Quote();
    if (c.last) q.Last = Price(100.0);
    if (c.settle) q.References[0] = Price(99.0);
    if (c.bid) q.Bid = Price(98.5);
    if (c.ask) q.Ask = Price(101.0);
    Send(ladder, q);
    if (c.expected == 0) {
      EXPECT_FALSE(ladder.HasReference()) << c.mode;
      EXPECT_EQ(Text(ladder, 7, 2), L"");
      continue;
    }
    ASSERT_TRUE(ladder.HasReference()) << c.mode;
    EXPECT_EQ(*ladder.GetReference(), c.expected) << c.mode;
    EXPECT_EQ(ladder.LadderPrice(7), c.expected) << c.mode;
  }
}

TEST_F(LadderTest, AFrozenLadderKeepsItsQuoteAndTheMarksShow) {
  TGridOrder& ladder = Make(12);
  korvane::TContractData q = Quote();
  q.Last = Price(100.0);
  q.References[0] = Price(100.0);  // S
  q.References[3] = Price(101.0);  // H
  Send(ladder, q);
  ladder.OnMessage(korvane::kViewMsgCentring, 0, 3);
  q.Last = Price(103.0);
  Send(ladder, q);
  EXPECT_EQ(*ladder.GetReference(), 100.0);
  // H, L, O, C, S in turn: the last that matches shows.
  EXPECT_STREQ(ladder.DrawnCell(RowOf(ladder, 100.0), Position(ladder, 2)).second, L"S");
  EXPECT_STREQ(ladder.DrawnCell(RowOf(ladder, 101.0), Position(ladder, 2)).second, L"H");
  ladder.OnMessage(korvane::kViewMsgCentring, 0, 0);
  EXPECT_EQ(*ladder.GetReference(), 103.0);
}

TEST_F(LadderTest, TheLadderRecentresUnlessTheMouseHoldsIt) {
  TGridOrder& ladder = Make(12);
  korvane::TContractData q = Quote();
  q.Last = Price(100.0);
  Send(ladder, q);
  ladder.AfterDraw();
  ladder.OnWheel(120);
  ladder.OnWheel(120);
  EXPECT_EQ(ladder.CentreOffset(), -2);
  // A new reference re-centres.
  q.Last = Price(100.5);
  Send(ladder, q);
  ladder.BeforeDraw();
  ladder.AfterDraw();
  EXPECT_EQ(ladder.CentreOffset(), 0);
  // Under the mouse the rows keep their prices.
  ladder.OnHoverCell(tradeviews::GridPair(4, Position(ladder, 1)));
  ASSERT_TRUE(ladder.Hovering());
  const double before = ladder.LadderPrice(4);
  q.Last = Price(101.5);
  Send(ladder, q);
  ladder.BeforeDraw();
  ladder.AfterDraw();
  EXPECT_EQ(ladder.CentreOffset(), 2);
  EXPECT_EQ(ladder.LadderPrice(4), before);
  // The price column is no hover place; leaving the grid ends it too.
  ladder.OnHoverCell(tradeviews::GridPair(4, Position(ladder, 2)));
  EXPECT_FALSE(ladder.Hovering());
  ladder.OnHoverCell(tradeviews::GridPair(4, Position(ladder, 0)));
  ladder.OnGridLeave();
  EXPECT_FALSE(ladder.Hovering());
}

TEST_F(LadderTest, ADepthClickGoesToTheHostAndNeedsAReference) {
  TGridOrder& ladder = Make(12);
  SelectAccount(ladder);
  korvane::TContractData q = Quote();
  Send(ladder, q);
  panels_.ScriptBoxAnswer(0);
  Click(ladder, 5, 1);
  EXPECT_TRUE(host_->clicks.empty());
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#823");
  q.Last = Price(100.0);
  q.Bid = Price(99.5);
  q.Ask = Price(100.5);
  Send(ladder, q);
  Click(ladder, 5, 1);  // 101.0 in the bid column
  Click(ladder, 9, 3);  // 99.0 in the ask column
  ASSERT_EQ(host_->clicks.size(), 2u);
  EXPECT_EQ(host_->owners[0], static_cast<void*>(static_cast<VLCtrl*>(host_)));
  const korvane::TGridClickRec& buy = host_->clicks[0];
  // The record is packed: its fields are compared as copies.
  EXPECT_EQ(std::uint32_t(buy.kind), 0u);
  EXPECT_EQ(char(buy.direction), 'B');
  EXPECT_EQ(double(buy.price), 101.0);
  EXPECT_EQ(int(buy.ask.valid), 1);
  EXPECT_EQ(double(buy.ask.price), 100.5);
  EXPECT_EQ(double(buy.bid.price), 99.5);
  EXPECT_EQ(double(buy.last.price), 100.0);
  EXPECT_EQ(char(host_->clicks[1].direction), 'S');
  EXPECT_EQ(double(host_->clicks[1].price), 99.0);
  // Header rows, the price column and a column past the fifth do nothing.
  Click(ladder, 1, 1);
  Click(ladder, 5, 2);
  ladder.OnCellClick(tradeviews::GridPair(5, 5));
  EXPECT_EQ(host_->clicks.size(), 2u);
  EXPECT_TRUE(Cancels().empty());
}

TEST_F(LadderTest, AnOrderClickCancelsBothSidesAtThePrice) {
  TGridOrder& ladder = TradingLadderAt100();
  ASSERT_EQ(Queries().size(), 1u);
  PushOrders({LadderOrderRow({11, 'B', 100.0, 2}), LadderOrderRow({12, 'S', 100.0, 3}), LadderOrderRow({13, 'B', 99.5, 1})},
             ladder.OrderQueryId(), true);
  EXPECT_EQ(Text(ladder, 7, 0), L"2");
  EXPECT_EQ(Text(ladder, 7, 4), L"3");
  // Asked first when the setting wants it; "no" cancels nothing.
  SetConfirmCancel(true);
  panels_.ScriptBoxAnswer(1);
  Click(ladder, 7, 0);
  EXPECT_TRUE(Cancels().empty());
  SetConfirmCancel(false);
  Click(ladder, 7, 4);
  EXPECT_EQ(Cancels(), (std::vector<std::string>{"11", "12"}));
  // The cancel buttons of the host: one side, after the question by side.
  link_.ClearOrderCalls();
  SetConfirmCancel(true);
  panels_.ScriptBoxAnswer(0);
  ladder.OnMessage(korvane::kViewMsgCancelSide, 0, 'B');
  EXPECT_EQ(Cancels(), (std::vector<std::string>{"11", "13"}));
  EXPECT_EQ(panels_.BoxTexts().back(), L"#972");
}

// The host switches the ladder to another contract while the question of
// a side's cancel is open: the cancel takes the side of the contract the
// trader was asked about.
TEST_F(LadderTest, ASideCancelKeepsTheContractItAskedAbout) {
  link_.AddContract("SHFE|F|CU|2310");
  TGridOrder& ladder = TradingLadderAt100();
  PushOrders({LadderOrderRow({11, 'B', 100.0, 2}), LadderOrderRow({13, 'B', 99.5, 1})}, ladder.OrderQueryId(), true);
  link_.ClearOrderCalls();
  SetConfirmCancel(true);
  panels_.ScriptBoxAnswer(0);
  panels_.WhileBoxShown([&] {
    korvane::TContractData q = Quote();
    std::strcpy(q.Key.ContractNo, "SHFE|F|CU|2310");
    q.Last = Price(101.0);
    Send(ladder, q);
    korvane::TOrderData other = LadderOrderRow({21, 'B', 101.0, 1});
    std::strcpy(other.Insert.ContractNo, "SHFE|F|CU|2310");
    PushOrders({other}, ladder.OrderQueryId(), true);
  });
  ladder.OnMessage(korvane::kViewMsgCancelSide, 0, 'B');
  panels_.WhileBoxShown(nullptr);
  EXPECT_EQ(Cancels(), (std::vector<std::string>{"11", "13"}));
}

// The ladder's rows are prices: the selection stays on the chosen price
// while the ladder re-centres under it, and a click acts on the price its
// row showed when drawn, even when a quote has moved the ladder since.
TEST_F(LadderTest, TheSelectionAndClicksGoByThePriceTheRowShowed) {
  TGridOrder& ladder = TradingLadderAt100();
  PushOrders({LadderOrderRow({11, 'B', 100.0, 2}), LadderOrderRow({12, 'B', 100.5, 1})}, ladder.OrderQueryId(), true);
  auto draw = [&]() {
    ladder.BeforeDraw();
    ladder.AfterDraw();
  };
  draw();
  korvane::TContractData q = Quote();
  tradeviews::TQuoteGrid* grid = ladder.LadderGrid();
  grid->SelectRow(7);  // 100.0
  draw();
  ASSERT_TRUE(ladder.SelectedPrice().has_value());
  EXPECT_EQ(*ladder.SelectedPrice(), 100.0);
  struct Step {
    double last;
    int row;  // the grid row selected after the draw, 0 for none
  };
  for (const Step& s : {Step{101.0, 9}, Step{110.0, 0}, Step{99.5, 6}, Step{100.0, 7}}) {
    q.Last = Price(s.last);
    Send(ladder, q);
    draw();
    EXPECT_EQ(grid->CurrentRow, s.row) << s.last;
    EXPECT_EQ(grid->Selection, s.row > 0 ? std::vector<std::int32_t>{s.row} : std::vector<std::int32_t>{}) << s.last;
    if (s.row > 0) EXPECT_EQ(ladder.LadderPrice(s.row), 100.0) << s.last;
  }
  // A quote after the last draw: row 7 still shows 100.0 until the next one.
  q.Last = Price(100.5);
  Send(ladder, q);
  Click(ladder, 7, 0);
  EXPECT_EQ(Cancels(), std::vector<std::string>{"11"});
  Click(ladder, 7, 1);
  ASSERT_EQ(host_->clicks.size(), 1u);
  EXPECT_EQ(double(host_->clicks[0].price), 100.0);
  // Another contract: nothing stays chosen.
  std::strcpy(q.Key.ContractNo, "SHFE|F|CU|2310");
  Send(ladder, q);
  draw();
  EXPECT_FALSE(ladder.SelectedPrice().has_value());
  EXPECT_TRUE(grid->Selection.empty());
}

TEST_F(LadderTest, OrderAnswersAndPushesKeepTheMap) {
  TGridOrder& ladder = TradingLadderAt100();
  const std::uint32_t asked = ladder.OrderQueryId();
  ASSERT_EQ(Queries(), (std::vector<std::string>{"10001|S|SHFE|F|CU|2309"}));
  // An answer of another query is not this ladder's.
  PushOrders({LadderOrderRow({21, 'B', 100.0, 2})}, asked + 7, true);
  EXPECT_EQ(Text(ladder, 7, 0), L"");
  PushOrders({LadderOrderRow({21, 'B', 100.0, 2})}, asked, true);
  EXPECT_EQ(Text(ladder, 7, 0), L"2");
  // Pushes (id 0): a partial fill updates, state 6 removes.
  PushOrders({LadderOrderRow({21, 'B', 100.0, 2, '4', 0, '2', 0, 1})}, 0, false);
  EXPECT_EQ(Text(ladder, 7, 0), L"1");
  PushOrders({LadderOrderRow({21, 'B', 100.0, 2, '6'})}, 0, false);
  EXPECT_EQ(Text(ladder, 7, 0), L"");
  // Special kinds are bracketed in round brackets, pending ones in square.
  PushOrders({LadderOrderRow({22, 'B', 90.0, 4, '4', 'S', '2', 100.0}), LadderOrderRow({23, 'B', 100.0, 5, '1'}),
              LadderOrderRow({24, 'B', 100.0, 6})},
             0, false);
  const tradeviews::TGridTripleData cell = ladder.DrawnCell(7, Position(ladder, 0));
  EXPECT_STREQ(cell.text, L"6(4)");
  EXPECT_STREQ(cell.second, L"[5]");
  EXPECT_EQ(cell.kind, tradeviews::kCellTriple9);
  // The totals row: remaining plain(special) per side.
  EXPECT_EQ(Text(ladder, 1, 0), L"11(4)");
  EXPECT_EQ(Text(ladder, 1, 4), L"0(0)");
}

TEST_F(LadderTest, ADroppedSessionEmptiesItsOrdersAndTheNextReadyAsksAgain) {
  TGridOrder& ladder = TradingLadderAt100();
  PushOrders({LadderOrderRow({31, 'B', 100.0, 2})}, ladder.OrderQueryId(), true);
  ASSERT_EQ(Text(ladder, 7, 0), L"2");
  // ClientLink publishes a new login record with every change: the ladder
  // knows the login by its user and login key, not by the record.
  link_.SetUser("10001", "S", true);
  PushLogin("20001", 10);
  EXPECT_EQ(Text(ladder, 7, 0), L"2");
  PushLogin("10001", 10);
  EXPECT_EQ(Text(ladder, 7, 0), L"");
  link_.ClearOrderCalls();
  PushLogin("10001", 8);
  Pump();
  EXPECT_EQ(Queries(), (std::vector<std::string>{"10001|S|SHFE|F|CU|2309"}));
  PushOrders({LadderOrderRow({31, 'B', 100.0, 2})}, ladder.OrderQueryId(), true);
  EXPECT_EQ(Text(ladder, 7, 0), L"2");
}

TEST_F(LadderTest, TheHostsMessagesSetAccountRowsAndHeight) {
  link_.SetUser("10009", "A", false);
  link_.SetUser("10009", "B", true);
  TGridOrder& ladder = Make(12);
  SelectAccount(ladder, "10009");
  EXPECT_EQ(ladder.Account(), (AccountId{"10009", "B"}));
  SelectAccount(ladder, "77777");  // no such account: kept
  EXPECT_EQ(ladder.Account(), (AccountId{"10009", "B"}));
  struct Step {
    int change, height;
  };
  for (const Step& s : {Step{-5, 15}, Step{-5, 13}, Step{30, 40}, Step{1, 40}, Step{-20, 20}}) {
    ladder.OnMessage(korvane::kViewMsgRowHeightStep, 0, s.change);
    EXPECT_EQ(ladder.LadderRowHeight(), s.height) << s.change;
    EXPECT_EQ(ladder.LadderRows(), (12 * 20) / s.height);
  }
}

TEST_F(LadderTest, TheTotalsRowSumsTheDepthAndShowsTheChange) {
  TGridOrder& ladder = Make(12);
  korvane::TContractData q = Quote();
  q.Last = Price(100.0);
  q.References[0] = Price(98.0);  // S
  q.References[1] = Price(99.0);  // C
  q.References[2] = Price(97.5);  // O
  for (int i = 0; i < 10; ++i) {
    q.BidDepth[i] = {99.5 - 0.5 * i, std::uint64_t(i + 1)};
    q.AskDepth[i] = {100.5 + 0.5 * i, std::uint64_t(2 * (i + 1))};
  }
  Send(ladder, q);
  EXPECT_EQ(Text(ladder, 1, 1), L"55");
  EXPECT_EQ(Text(ladder, 1, 3), L"110");
  struct Case {
    std::uint8_t base;
    const wchar_t* change;
  };
  for (const Case& c : {Case{0, L"2.0"}, Case{1, L"1.0"}, Case{7, L"2.5"}}) {
    std::uint8_t block[154] = {};
    block[48] = c.base;
    link_.SetConfigBlock(5, block, sizeof block);
    EXPECT_EQ(Text(ladder, 1, 2), c.change) << int(c.base);
  }
  // Depth rows: the level's quantity on its price row.
  EXPECT_EQ(Text(ladder, RowOf(ladder, 99.0), 1), L"2");
  EXPECT_EQ(Text(ladder, RowOf(ladder, 101.0), 3), L"4");
}

TEST_F(LadderTest, TheFactoryMakesTheLadderWithItsSink) {
  tradeviews::TDisplayFactory factory;
  korvane::ITradeView* handle = factory.CreateView(korvane::kViewPriceLadder, 1, &ProbeHost::OnClick, 0);
  auto* ladder = dynamic_cast<TGridOrder*>(handle);
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ(ladder->ViewType(), 19);
  EXPECT_EQ(ladder->RowKind(), 255);
  EXPECT_EQ(ladder->ColumnCount(), 5);
  EXPECT_EQ(link_.Registered(korvane::kSpiSwtTrade).size(), 1u);
  factory.DestroyView(korvane::kViewPriceLadder, handle);
  delete ladder;
  EXPECT_TRUE(link_.Registered(korvane::kSpiSwtTrade).empty());
}

TEST_F(LadderTest, TheLadderDrawsItsRowsOnTheForm) {
  TGridOrder& ladder = Make(14);
  SelectAccount(ladder);
  korvane::TContractData q = Quote();
  q.Last = Price(100.0);
  q.LastQty = {1, 3};
  q.Bid = Price(99.5);
  q.Ask = Price(100.5);
  q.References[0] = Price(99.0);
  for (int i = 0; i < 10; ++i) {
    q.BidDepth[i] = {99.5 - 0.5 * i, std::uint64_t(10 + i)};
    q.AskDepth[i] = {100.5 + 0.5 * i, std::uint64_t(20 + i)};
  }
  Send(ladder, q);
  PushOrders({LadderOrderRow({41, 'B', 99.0, 2}), LadderOrderRow({42, 'S', 101.0, 4}), LadderOrderRow({43, 'B', 99.0, 1, '1'})},
             ladder.OrderQueryId(), true);
  mainForm_->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-price-ladder.png");
  // The best bid's depth cell is filled in the rise colour itself.
  const int row = RowOf(ladder, 99.5);
  ASSERT_GE(row, 2);
  float gridX = 0, gridY = 0;
  ladder.LadderGrid()->GetFormPos(gridX, gridY);
  const D2D_RECT_F cell = ladder.LadderGrid()->GetCellFormRect({row, Position(ladder, 1)});
  const std::uint32_t pixel = vorntest::Pixel(mainForm_, int(gridX + cell.left) + 4, int(gridY + cell.bottom) - 4);
  // Every row fits: the last one ends inside the ladder.
  const int last = ladder.LadderRows() - 1;
  EXPECT_LE(ladder.LadderGrid()->GetCellFormRect({last, 0}).bottom, 14 * 20 + 2);
  EXPECT_TRUE(vorntest::ColorNear(pixel, tradeviews::ThemeColour(4, false), 3)) << vorntest::Describe(pixel);
}

}  // namespace
}  // namespace tvtest
