// The store's derived tables as the fake adapter reports into the real hub:
// fill totals, sub positions and totals, closable quantities, summaries,
// combination totals, funds ratios and the profit calculator's price events
// driven by the shared MarketFeed fake's quotes.
#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HubFixture.h"
#include "MarketFeedFixture.h"
#include "platform/TraditionalChinese.h"

namespace korvane::hub::test {
namespace {

namespace fs = std::filesystem;

// Collects what a listing operation adds.
struct List : IDataContainer {
  std::vector<const void*> items;
  int Count() const override { return static_cast<int>(items.size()); }
  const void* At(std::uint32_t i) const override { return items.at(i); }
  void Clear() override { items.clear(); }
  void Add(const void* p) override { items.push_back(p); }
  void Reserve(std::uint32_t) override {}
};

class PositionTest : public WithMarketFeed<HubTest> {
 protected:
  void Start(const char* gateway = "CtpTestGateway", HubTiming timing = HubTiming()) {
    gateway_ = gateway;
    for (const char* c : {"DCE|F|m", "SHFE|F|cu", "ZCE|F|SR", "CFFEX|F|IF", "DCE|O|m"})
      ASSERT_TRUE(feed->Send(std::string("commodity ") + c + " 0"));
    ASSERT_TRUE(feed->Send("commodity-set DCE|F|m size=10 cover=N currency=CNY"));
    ASSERT_TRUE(feed->Send("commodity-set SHFE|F|cu size=5 cover=T currency=CNY"));
    ASSERT_TRUE(feed->Send("commodity-set DCE|O|m size=10 currency=CNY"));
    ASSERT_TRUE(feed->Send("contract DCE|F|m DCE|F|m|2409"));
    ASSERT_TRUE(feed->Sync());
    Services().logServer = &log;
    Services().channel = log.OpenLog(L"NativeGateway", false, false, false);
    MakeHub(timing);
    ASSERT_EQ(OpenSession("u1", gateway), 0);
    Ready(1, gateway);
    sign = SignOf(gateway);
  }
  template <class T>
  void Send(int code, const T& record, char last = 'Y') {
    Cmd(FormatText("raw 1 %d %zu %c 0 ", code, sizeof record, last) + Hex(&record, sizeof record), gateway_);
  }
  void Flush() {
    const int before = recorder.Count(52);
    TErrorInfo e{};
    std::snprintf(e.ErrorText, sizeof e.ErrorText, "flush %d", before);
    Send(52, e);
    ASSERT_TRUE(recorder.WaitCount(52, before + 1));
  }
  TLegKey Leg(const char* exchange, char type, const char* commodity, const char* contract) {
    TLegKey k{};
    Put(k.ExchangeNo, exchange);
    k.CommodityType = type;
    Put(k.CommodityNo, commodity);
    Put(k.ContractNo1, contract);
    k.CallOrPutFlag1 = 'N';
    return k;
  }
  TMatch Fill(const char* no, char direct, std::int32_t qty, double price, const TLegKey& leg) {
    TMatch m{};
    Put(m.Sign, sign);
    m.Contract = leg;
    Put(m.MatchNo, no);
    Put(m.UserNo, "u1");
    m.Direct = direct;
    m.Offset = 'O';
    m.Hedge = 'T';
    m.MatchQty = qty;
    m.MatchPrice = price;
    m.Deleted = 'N';
    return m;
  }
  TPosition Detail(const char* no, char direct, std::int32_t qty, double price, const TLegKey& leg) {
    TPosition p{};
    Put(p.Sign, sign);
    p.Contract = leg;
    Put(p.PositionNo, no);
    Put(p.UserNo, "u1");
    p.Direct = direct;
    p.Hedge = 'T';
    p.OpenPrice = price;
    p.PositionQty = qty;
    p.PositionType = 'D';
    return p;
  }
  TContractSignKey Key(const TLegKey& leg) {
    TContractSignKey k{};
    Put(k.Sign, sign);
    std::memcpy(&k.Key, &leg, sizeof leg);
    return k;
  }
  const TPositionSummary* ContractSummary(const TLegKey& leg) {
    TLegSignKey r{};
    Put(r.Sign, sign);
    r.Key = leg;
    return static_cast<const TPositionSummary*>(trade->GetTradeData()->FindContractSummary(&r, "u1"));
  }
  bool Logged(const std::string& text) {
    for (const auto& e : log.Entries())
      if (e.bytes.find(text) != std::string::npos) return true;
    return false;
  }
  ITradeData* Data() { return trade->GetTradeData(); }

  std::string sign;
  const char* gateway_ = "CtpTestGateway";
};

TEST_F(PositionTest, FillTotalsTakeRepeatsAsDifferencesWithdrawalsNeverGoBelowZeroAndEmptyTotalsKeepPriceZero) {
  Start();
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  const TContractSignKey key = Key(m2409);
  auto total = [&] { return static_cast<const TMatch*>(Data()->FindMatchTotal("u1", &key, 'B', 'O', 'T')); };

  Send(29, Fill("F1", 'B', 2, 100, m2409));
  Flush();
  ASSERT_NE(total(), nullptr);
  const TPositionSummary* summary = ContractSummary(m2409);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->MatchQtyBuyT, 2);
  // The same fill again with a larger quantity: totals take the difference
  // only; summaries, the fill's publication and its order list stay alone.
  Send(29, Fill("F1", 'B', 3, 100, m2409));
  Flush();
  EXPECT_EQ(total()->MatchQty, 3);
  EXPECT_EQ(summary->MatchQtyBuyT, 2);
  EXPECT_EQ(recorder.Count(29), 1);
  EXPECT_EQ(Data()->FindMatch("F1", sign.c_str())->MatchQty, 3);

  Send(29, Fill("F2", 'B', 1, 104, m2409));
  Flush();
  EXPECT_EQ(total()->MatchQty, 4);
  EXPECT_DOUBLE_EQ(total()->MatchPrice, 101);
  // A withdrawn fill larger than what is left empties the total.
  TMatch withdrawn = Fill("F1", 'B', 5, 100, m2409);
  withdrawn.Deleted = 'Y';
  Send(29, withdrawn);
  Flush();
  EXPECT_EQ(total()->MatchQty, 0);
  EXPECT_DOUBLE_EQ(total()->MatchPrice, 0);
  // A zero-quantity fill into the empty total: price 0, never NaN.
  Send(29, Fill("F3", 'B', 0, 120, m2409));
  Flush();
  EXPECT_EQ(total()->MatchQty, 0);
  EXPECT_FALSE(std::isnan(total()->MatchPrice));
  EXPECT_DOUBLE_EQ(total()->MatchPrice, 0);
  // The same into the summary's empty sell side: price 0, never NaN.
  Send(29, Fill("Z1", 'S', 0, 120, m2409));
  Flush();
  EXPECT_EQ(summary->MatchQtySellT, 0);
  const double sellPrice = summary->MatchPriceSellT;  // packed: by value
  EXPECT_FALSE(std::isnan(sellPrice));
  EXPECT_DOUBLE_EQ(sellPrice, 0);
  List subTotals;
  Data()->GetMatchSubTotals(&subTotals, sign.c_str());
  for (const void* p : subTotals.items) EXPECT_GE(static_cast<const TMatch*>(p)->MatchQty, 0);
}

TEST_F(PositionTest, DetailsMakeSubPositionsAndTotalsAndRefuseToCreateThemFromANonPositiveChange) {
  Start();
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  // Quantity 0 never seen: nothing stored, nothing published.
  Send(31, Detail("P0", 'B', 0, 100, m2409));
  Flush();
  EXPECT_EQ(Data()->FindPosition("P0", sign.c_str()), nullptr);
  EXPECT_EQ(recorder.Count(31), 0);

  Send(31, Detail("P1", 'B', 2, 100, m2409));
  Flush();
  const TContractSignKey key = Key(m2409);
  const TPosition* total = Data()->FindPositionTotal("u1", &key, 'B', 'T');
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->PositionType, 'T');
  EXPECT_EQ(total->PositionQty, 2);
  EXPECT_EQ(total->PositionNumber2, 2);  // nothing working against it
  ASSERT_NE(Data()->FindSubPosition("u1", &key, 'B', 'T', 100), nullptr);
  EXPECT_EQ(recorder.Count(32), 1);
  EXPECT_EQ(recorder.Count(33), 1);
  // The same detail at another open price shrinking: its sub position at
  // that price does not exist and is not made.
  const int subs = recorder.Count(32);
  Send(31, Detail("P1", 'B', 1, 105, m2409));
  Flush();
  EXPECT_TRUE(Logged("position sub key error, inc_qty: -1"));
  EXPECT_EQ(recorder.Count(32), subs);
  List list;
  Data()->GetSubPositions(&list, sign.c_str());
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_DOUBLE_EQ(static_cast<const TPosition*>(list.items[0])->OpenPrice, 100);
  EXPECT_EQ(total->PositionQty, 1);
}

TEST_F(PositionTest, ClosableQuantityTakesWorkingClosesByTheCommoditysCloseMode) {
  Start();
  struct Case {
    const char* exchange;
    const char* commodity;
    std::int32_t closable;  // of a long total of 5
  } cases[] = {
      {"SHFE", "cu", 5 - 1 - 2},  // close mode T: close and close-today orders only
      {"DCE", "m", 5 - 4},        // no close mode: every working sell
  };
  std::int32_t orderId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exchange);
    const TLegKey leg = Leg(c.exchange, 'F', c.commodity, "2409");
    Send(31, Detail(FormatText("L%s", c.commodity).c_str(), 'B', 5, 100, leg));
    for (const auto& [offset, qty] : std::vector<std::pair<char, int>>{{'C', 1}, {'T', 2}, {'O', 1}}) {
      TOrder o{};
      Put(o.Insert.Sign, sign);
      std::memcpy(&o.Insert.Contract, &leg, sizeof leg);
      Put(o.Insert.UserNo, "u1");
      o.Insert.OrderType = '1';
      o.Insert.Direct = 'S';
      o.Insert.Offset = offset;
      o.Insert.Hedge = 'T';
      o.Insert.OrderQty = qty;
      o.OrderId = ++orderId;
      Put(o.OrderNo, FormatText("O%d", orderId));
      o.OrderState = '4';
      Send(28, o);
    }
    Flush();
    const TContractSignKey key = Key(leg);
    const TPosition* total = Data()->FindPositionTotal("u1", &key, 'B', 'T');
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->PositionNumber2, c.closable);
    const auto* w = static_cast<const TWorkingQty*>(Data()->FindWorkingQty("u1", &key, 'T'));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SellQty, 4);
    EXPECT_EQ(w->SellCoverTodayQty, 2);
  }
  // An order that stops working gives its quantity back.
  TOrder o{};
  const TLegKey cu = Leg("SHFE", 'F', "cu", "2409");
  Put(o.Insert.Sign, sign);
  std::memcpy(&o.Insert.Contract, &cu, sizeof cu);
  Put(o.Insert.UserNo, "u1");
  o.Insert.OrderType = '1';
  o.Insert.Direct = 'S';
  o.Insert.Offset = 'T';
  o.Insert.Hedge = 'T';
  o.Insert.OrderQty = 2;
  o.OrderId = 2;
  Put(o.OrderNo, "O2");
  o.OrderState = '9';
  o.WorkingQty = 2;
  Send(28, o);
  Flush();
  const TContractSignKey key = Key(cu);
  EXPECT_EQ(Data()->FindPositionTotal("u1", &key, 'B', 'T')->PositionNumber2, 4);
  // Orders 1 to 6 came from the adapter with their ids: the next one is 7.
  EXPECT_EQ(Data()->NextOrderId(), 7u);
}

// The CTP adapters write WorkingQty after applying an event: the store
// counts the change against what it counted itself, so a resting close takes
// its lot off the closable quantity, a cancel gives it back, and an exercise
// in state 3 (never counted) leaves nothing behind.
TEST_F(PositionTest, WorkingQuantitiesAreTheStoresOwnCountWhateverTheAdapterWrites) {
  Start();
  const TLegKey leg = Leg("DCE", 'F', "m", "2409");
  const TContractSignKey key = Key(leg);
  Send(31, Detail("L1", 'B', 2, 100, leg));
  auto order = [&](std::int32_t id, char type, char state, std::int32_t matched) {
    TOrder o{};
    Put(o.Insert.Sign, sign);
    std::memcpy(&o.Insert.Contract, &leg, sizeof leg);
    Put(o.Insert.UserNo, "u1");
    o.Insert.OrderType = type;
    o.Insert.Direct = 'S';
    o.Insert.Offset = 'C';
    o.Insert.Hedge = 'T';
    o.Insert.OrderQty = 1;
    o.OrderId = id;
    Put(o.OrderNo, FormatText("W%d", id));
    o.OrderState = state;
    o.MatchQty = matched;
    // As the CTP adapters write it: the quantity still working after the event.
    o.WorkingQty = std::strchr("34578CDEG", state) != nullptr ? 1 - matched : 0;
    return o;
  };
  auto closable = [&] {
    Flush();
    return Data()->FindPositionTotal("u1", &key, 'B', 'T')->PositionNumber2;
  };
  ASSERT_EQ(closable(), 2);
  Send(28, order(1, '2', '4', 0));
  EXPECT_EQ(closable(), 1);
  Send(28, order(1, '2', '4', 0));  // the same state again changes nothing
  EXPECT_EQ(closable(), 1);
  Send(28, order(1, '2', '9', 0));
  EXPECT_EQ(closable(), 2);
  Send(28, order(2, '2', '4', 0));
  EXPECT_EQ(closable(), 1);
  Send(28, order(2, '2', '6', 1));
  EXPECT_EQ(closable(), 2);  // filled: no longer working (the detail moves on its own report)
  // An exercise in state 3 is not working: the account's sell side stays 0.
  Send(28, order(3, '5', '3', 0));
  Flush();
  const auto* w = static_cast<const TWorkingQty*>(Data()->FindWorkingQty("u1", &key, 'T'));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->SellQty, 0);
  EXPECT_EQ(w->SellCoverQty, 0);
  EXPECT_EQ(closable(), 2);
}

// Which orders count as working, and the second leg of a spread: reversed
// direction, its own contract (the first leg's when the order names none),
// and the offset of type B inverted.
TEST_F(PositionTest, WorkingQuantitiesSkipTheirOrderKindsAndCountBothLegsOfASpread) {
  Start();
  for (const char* c : {"DCE|F|y", "DCE|M|SP"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c));
  ASSERT_TRUE(feed->Send("legs DCE|M|SP DCE|F|m DCE|F|y"));
  ASSERT_TRUE(feed->Sync());
  const TLegKey m = Leg("DCE", 'F', "m", "2501"), y = Leg("DCE", 'F', "y", "2505"), y2501 = Leg("DCE", 'F', "y", "2501");
  std::int32_t id = 0;
  auto send = [&](const TLegKey& leg, char type, char strategy, std::int32_t ref, char offset = 'O',
                  const char* second = nullptr, char commodityType = 'F') {
    TOrder o{};
    Put(o.Insert.Sign, sign);
    std::memcpy(&o.Insert.Contract, &leg, sizeof leg);
    o.Insert.Contract.CommodityType = commodityType;
    if (commodityType == 'c') Put(o.Insert.Contract.CommodityNo, "SP");
    if (second != nullptr) Put(o.Insert.Contract.ContractNo2, second);
    o.Insert.Contract.CallOrPutFlag2 = 'N';
    Put(o.Insert.UserNo, "u1");
    o.Insert.OrderType = type;
    o.Insert.StrategyType = strategy;
    o.Insert.RefOrderId = ref;
    o.Insert.Direct = 'B';
    o.Insert.Offset = offset;
    o.Insert.Hedge = 'T';
    o.Insert.OrderQty = 1;
    o.OrderId = ++id;
    Put(o.OrderNo, FormatText("K%d", id));
    o.OrderState = '4';
    Send(28, o);
    Flush();
  };
  auto working = [&](const TLegKey& leg) {
    const TContractSignKey key = Key(leg);
    return static_cast<const TWorkingQty*>(Data()->FindWorkingQty("u1", &key, 'T'));
  };
  struct Case {
    char type, strategy;
    std::int32_t ref;
    bool counted;
  } cases[] = {
      {'2', 'N', 0, true},  {'7', 'N', 0, false}, {'C', 'N', 0, false}, {'D', 'N', 0, false},
      {'9', 'N', 0, false}, {'9', 'N', 5, true},  {'A', 'N', 0, false}, {'2', 'B', 0, false},
      {'2', 'X', 0, false}, {'2', 'I', 0, true},  {'2', 'A', 0, true},
  };
  std::int32_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + c.strategy);
    send(m, c.type, c.strategy, c.ref);
    expected += c.counted ? 1 : 0;
    const TWorkingQty* w = working(m);
    EXPECT_EQ(w != nullptr ? w->BuyQty : 0, expected);
  }
  // A spread: the first leg buys m 2501, the second sells y 2505.
  send(m, '2', 'N', 0, 'O', "2505", 'c');
  ASSERT_NE(working(m), nullptr);
  EXPECT_EQ(working(m)->BuyQty, expected + 1);
  ASSERT_NE(working(y), nullptr);
  EXPECT_EQ(working(y)->SellQty, 1);
  EXPECT_EQ(working(y)->SellOpenQty, 1);
  // Type B: opens the first leg, closes the second; no second contract: the first's.
  send(m, 'B', 'N', 0, 'O', nullptr, 'c');
  ASSERT_NE(working(y2501), nullptr);
  EXPECT_EQ(working(y2501)->SellQty, 1);
  EXPECT_EQ(working(y2501)->SellCoverQty, 1);
}

TEST_F(PositionTest, DetailFedSummaryNetsYesterdayAgainstTodayWithAWholeMultiplier) {
  Start();
  ASSERT_TRUE(feed->Send("commodity-set DCE|F|m size=10.7"));
  ASSERT_TRUE(feed->Sync());
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  Send(48, Detail("H1", 'B', 3, 100, m2409));
  Send(29, Fill("S1", 'S', 1, 110, m2409));
  Flush();
  const TPositionSummary* s = ContractSummary(m2409);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->PositionQty, 2);
  EXPECT_DOUBLE_EQ(s->PositionPrice, 100);
  EXPECT_DOUBLE_EQ(s->CoverProfit, (110 - 100) * 1 * 10.0);
  EXPECT_EQ(s->HisNetQty, 3);
  // The commodity summary carries the same net.
  TLegSignKey r{};
  Put(r.Sign, sign);
  r.Key = m2409;
  const auto* c = static_cast<const TPositionSummary*>(Data()->FindCommoditySummary(&r, "u1"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PositionQty, 2);
  EXPECT_DOUBLE_EQ(c->CoverProfit, 100);
  EXPECT_EQ(c->Contract.ContractNo1[0], '\0');
  EXPECT_GE(recorder.Count(71), 2);
  EXPECT_GE(recorder.Count(72), 1);
}

TEST_F(PositionTest, TotalFedSummaryFollowsTheTotalsAndFillsOnlyTodaysPair) {
  Start("DolveGateway");
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  Send(31, Detail("D1", 'B', 4, 100, m2409));
  Send(29, Fill("B1", 'B', 1, 102, m2409));
  Flush();
  const TPositionSummary* s = ContractSummary(m2409);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->PositionQty, 4);
  EXPECT_EQ(s->TotalQtyBuyT, 4);
  EXPECT_EQ(s->MatchQtyBuyT, 1);
  EXPECT_EQ(s->HisPosQtyBuy, 0);
}

TEST_F(PositionTest, CombinationTotalsRefuseANegativeFirstRecord) {
  Start();
  TCombPosition c{};
  Put(c.Sign, sign);
  Put(c.Contract.ExchangeNo, "DCE");
  c.Contract.CommodityType = 'm';
  Put(c.Contract.CommodityNo, "SP");
  Put(c.CombNo, "C1");
  Put(c.UserNo, "u1");
  c.Direct = 'B';
  c.Hedge = 'T';
  c.CombQty = -1;
  Send(37, c);
  Flush();
  EXPECT_TRUE(Logged("positioncmb total key error: inc_qty: -1"));
  EXPECT_EQ(recorder.Count(91), 0);
  c.CombQty = 2;
  c.CombPrice = 5;
  Send(37, c);
  Flush();
  EXPECT_EQ(recorder.Count(91), 1);
  List totals;
  Data()->GetCombTotals(&totals, sign.c_str());
  ASSERT_EQ(totals.items.size(), 1u);
  const std::int32_t qty = static_cast<const TCombPosition*>(totals.items[0])->CombQty;  // packed: by value
  EXPECT_EQ(qty, 2);
}

TEST_F(PositionTest, CurrenciesOfOneAccountAreListedAndFoundEach) {
  Start();
  for (const char* currency : {"CNY", "USD"}) {
    TUserCurrency c{};
    Put(c.Sign, sign);
    Put(c.UserNo, "u1");
    Put(c.CurrencyNo, currency);
    Send(18, c);
  }
  Flush();
  List list;
  Data()->GetCurrencies(&list, sign.c_str());
  EXPECT_EQ(list.items.size(), 2u);
  for (const char* currency : {"CNY", "USD"}) {
    const TUserCurrency* c = Data()->FindCurrency(currency, sign.c_str());
    ASSERT_NE(c, nullptr) << currency;
    EXPECT_EQ(Text(c->CurrencyNo), currency);
  }
  EXPECT_EQ(Data()->FindCurrency("CN", sign.c_str()), nullptr);
}

TEST_F(PositionTest, ThreePositionsOfAContractGetOnePassPerPriceQuoteAndOnlyTheThirdEndsIt) {
  Start();
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  TCalcParam param{};
  Put(param.Sign, sign);
  param.Contract = m2409;
  Put(param.UserNo, "u1");
  param.SpecLongMarginRate = 0.1;
  Send(59, param);
  for (const char* no : {"P1", "P2", "P3"}) Send(31, Detail(no, 'B', 1, 100, m2409));
  for (const char* no : {"P1", "P2", "P3"}) {
    TPositionPrice r{};
    r.Kind = 1;
    Put(r.Sign, sign);
    Put(r.PositionNo, no);
    Send(38, r);  // a registration: price 0
  }
  Flush();
  ASSERT_TRUE(feed->WaitFor([](const std::string& l) { return l == "SubscribeQuote DCE|F|m|2409"; }));
  const int before38 = recorder.Count(38);
  const std::size_t from = recorder.Events().size();
  ASSERT_TRUE(feed->Send("quote DCE|F|m|2409 17=101"));  // bid only
  ASSERT_TRUE(feed->Send("quote DCE|F|m|2409 4=105"));
  ASSERT_TRUE(feed->Sync());
  ASSERT_TRUE(recorder.WaitCount(38, before38 + 1));
  // Every detail took the price; the pass was ended once, by the third.
  for (const char* no : {"P1", "P2", "P3"}) {
    const TPosition* p = Data()->FindPosition(no, sign.c_str());
    EXPECT_DOUBLE_EQ(p->ProfitCalcPrice, 105) << no;
    EXPECT_DOUBLE_EQ(p->FloatProfitTrade, (105 - 100) * 10.0) << no;
    EXPECT_DOUBLE_EQ(p->Deposit, 10 * 100 * 0.1 * 1) << no;  // at the open price: no previous position
  }
  // The totals took the details' margins.
  const TContractSignKey key = Key(m2409);
  EXPECT_DOUBLE_EQ(Data()->FindPositionTotal("u1", &key, 'B', 'T')->Deposit, 300);
  Flush();
  const auto events = recorder.Events();
  int passes = 0;
  for (std::size_t i = from; i < events.size(); ++i)
    if (const auto& e = events[i]; e.code == 38 && e.record != nullptr && Text(static_cast<const TPositionPrice*>(e.record)->PositionNo) == "P3")
      ++passes;
  EXPECT_EQ(recorder.Count(38) - before38, 1);  // the bid-only quote sent nothing
  EXPECT_EQ(passes, 1);
}

// A total shows the broker's margin whatever order today's lot, its margin
// rate and the broker's position answer (written into the total in place, as
// the Ctp adapter does) come in: two earlier lots at 68,000 and today's lot,
// 34,005 at a rate of 0.1, make 102,005. The lot's closing still moves the
// total until the next answer.
//
// Steps after the lot opens unpriced: A the broker's answer, R the rate,
// P the hub's pricing of the lot (none while its rate is unknown), G the
// adapter's own pricing of it.
class MarginOrderTest : public PositionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MarginOrderTest, ATotalKeepsTheBrokersMarginWhateverOrderTheRateThePricingAndTheAnswerComeIn) {
  const std::string order = GetParam();
  Start();
  const TLegKey cu = Leg("SHFE", 'F', "cu", "2309");
  const TContractSignKey key = Key(cu);
  TPosition earlier = Detail("E1", 'B', 2, 68000, cu);
  earlier.PrePositionQty = 2;
  earlier.Deposit = 68000;
  Send(31, earlier);
  TPosition lot = Detail("T1", 'B', 1, 68010, cu);
  Send(31, lot);
  Flush();
  for (const char step : order) {
    if (step == 'A') {
      Data()->LockData();
      Data()->FindPositionTotal("u1", &key, 'B', 'T')->Deposit = 102005;
      Data()->UnlockData();
    } else if (step == 'R') {
      TCalcParam param{};
      Put(param.Sign, sign);
      param.Contract = cu;
      Put(param.UserNo, "u1");
      param.SpecLongMarginRate = 0.1;
      Send(59, param);
    } else if (step == 'P') {
      TPositionPrice r{};
      r.Kind = 1;
      Put(r.Sign, sign);
      Put(r.PositionNo, "T1");
      r.CalcPrice = 68020;
      Send(38, r);
    } else {
      TPosition priced = lot;
      priced.Deposit = priced.Deposit2 = 34005;
      Send(31, priced);
    }
    Flush();
  }
  EXPECT_DOUBLE_EQ(Data()->FindPositionTotal("u1", &key, 'B', 'T')->Deposit, 102005);
  if (order.find('P') != std::string::npos) {
    EXPECT_DOUBLE_EQ(Data()->FindPosition("T1", sign.c_str())->Deposit, 34005);
  }
  TPosition closed = lot;
  closed.PositionQty = 0;
  Send(31, closed);
  Flush();
  EXPECT_DOUBLE_EQ(Data()->FindPositionTotal("u1", &key, 'B', 'T')->Deposit, 68000);
}

INSTANTIATE_TEST_SUITE_P(Orders, MarginOrderTest, ::testing::Values("APRP", "ARP", "RAP", "RPA", "AG", "GA"));

// Option details: sensitivities from the option's snapshot and intrinsic
// values from the underlying's when merged; at a price update the market
// value, a writer's margin by its exchange's rule, the value term.
TEST_F(PositionTest, OptionDetailsTakeSensitivitiesIntrinsicValuesAndWriterMargins) {
  Start();
  for (const char* c : {"CFFEX|O|IO", "CFFEX|F|IO"}) ASSERT_TRUE(feed->Send(std::string("commodity ") + c + " 0"));
  ASSERT_TRUE(feed->Send("commodity-set DCE|O|m size=10 strike=1 currency=CNY"));
  ASSERT_TRUE(feed->Send("commodity-set CFFEX|O|IO size=100 strike=1 currency=CNY"));
  ASSERT_TRUE(feed->Send("commodity-set CFFEX|F|IO size=100 currency=CNY"));
  for (const char* c : {"DCE|O|m|2409C3200", "DCE|O|m|2409P3000", "DCE|O|m|2501C3000", "CFFEX|O|IO|2409P3800",
                        "CFFEX|F|IO|2409"}) {
    const std::string text(c);
    ASSERT_TRUE(feed->Send("contract " + text.substr(0, text.rfind('|')) + " " + text));
  }
  ASSERT_TRUE(feed->Send("quote DCE|O|m|2409C3200 32=0.5 33=0.01 34=0.02 35=0.03 36=0.04"));
  ASSERT_TRUE(feed->Send("quote DCE|O|m|2409P3000 32=-0.4 33=0.01 34=0.02 35=0.03 36=0.04"));
  ASSERT_TRUE(feed->Send("quote CFFEX|O|IO|2409P3800 32=-0.3"));
  ASSERT_TRUE(feed->Send("quote DCE|F|m|2409 4=3100 1=3050"));
  ASSERT_TRUE(feed->Send("quote CFFEX|F|IO|2409 4=4010 1=4000"));
  ASSERT_TRUE(feed->Sync());
  for (const TLegKey& underlying : {Leg("DCE", 'F', "m", "2409"), Leg("CFFEX", 'F', "IO", "2409")}) {
    TCalcParam param{};
    Put(param.Sign, sign);
    param.Contract = underlying;
    Put(param.UserNo, "u1");
    param.SpecShortMarginRate = 0.1;
    Send(59, param);
  }
  auto option = [&](const char* exchange, const char* commodity, const char* contract, const char* strike, char flag) {
    TLegKey k = Leg(exchange, 'O', commodity, contract);
    Put(k.StrikePrice1, strike);
    k.CallOrPutFlag1 = flag;
    return k;
  };
  struct Case {
    const char* no;
    TLegKey contract;
    char direct;
    std::int32_t qty;
    double open, calc;
    double delta;           // PositionValues[1] after the merge
    double intrinsic;       // PositionValue2
    double marketValue;     // PositionValue1 after the price update
    double deposit;         // after the price update
    double valueTerm;       // PositionValues[0]
  };
  const Case cases[] = {
      // A written call out of the money on DCE: premium 1,000 + 6,100 - 0.5 * min(3,000, 6,100).
      {"C1", option("DCE", "m", "2409", "3200", 'C'), 'S', 2, 50, 60, -1.0, 3100 - 3200, -1200, 5600, 1000},
      // A bought put: no margin, no intrinsic part in the value term.
      {"P1", option("DCE", "m", "2409", "3000", 'P'), 'B', 1, 40, 45, -0.4, -(3100 - 3000), 450, 0, -400},
      // A written put on CFFEX: premium 2,000 + max(40,000 - 20,000, 19,000); value term 2,000 + 210 * 100.
      {"I1", option("CFFEX", "IO", "2409", "3800", 'P'), 'S', 1, 20, 25, 0.3, -(4010 - 3800), -2500, 22000, 23000},
  };
  for (const Case& c : cases) {
    TPosition d = Detail(c.no, c.direct, c.qty, c.open, c.contract);
    d.Deposit = 123;  // as the broker reported it
    Send(31, d);
  }
  // An option whose underlying has no quote yet keeps the intrinsic value reported.
  TPosition noQuote = Detail("N1", 'B', 1, 10, option("DCE", "m", "2501", "3000", 'C'));
  noQuote.PositionValue2 = 7;
  Send(31, noQuote);
  Flush();
  for (const Case& c : cases) {
    const TPosition* p = Data()->FindPosition(c.no, sign.c_str());
    ASSERT_NE(p, nullptr) << c.no;
    EXPECT_NEAR(p->PositionValues[1], c.delta, 1e-9) << c.no;
    EXPECT_DOUBLE_EQ(p->PositionValue2, c.intrinsic) << c.no;
  }
  const TPosition* c1 = Data()->FindPosition("C1", sign.c_str());
  const double expected[5] = {-1.0, -0.02, -0.06, -0.04, -0.08};  // Delta, 33, 35, 34, 36; negated for the short
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(c1->PositionValues[i + 1], expected[i], 1e-12) << i;
  EXPECT_DOUBLE_EQ(Data()->FindPosition("N1", sign.c_str())->PositionValue2, 7);
  EXPECT_TRUE(feed->WaitFor([](const std::string& l) { return l == "SubscribeQuote DCE|F|m|2501"; }));

  for (const Case& c : cases) {
    TPositionPrice r{};
    r.Kind = 1;
    Put(r.Sign, sign);
    Put(r.PositionNo, c.no);
    r.CalcPrice = c.calc;
    r.PreSettlePrice = c.calc;
    Send(38, r);
  }
  Flush();
  for (const Case& c : cases) {
    const TPosition* p = Data()->FindPosition(c.no, sign.c_str());
    EXPECT_DOUBLE_EQ(p->PositionValue1, c.marketValue) << c.no;
    EXPECT_DOUBLE_EQ(p->Deposit, c.deposit) << c.no;
    EXPECT_DOUBLE_EQ(p->PositionValues[0], c.valueTerm) << c.no;
    EXPECT_DOUBLE_EQ(p->PositionValue2, c.intrinsic) << c.no;
    EXPECT_NEAR(p->PositionValues[1], c.delta, 1e-9) << c.no;
  }
  // The writer's margin reached its total.
  const TContractSignKey key = Key(cases[0].contract);
  EXPECT_DOUBLE_EQ(Data()->FindPositionTotal("u1", &key, 'S', 'T')->Deposit, 5600);
}

// ---- session purge and login merge ----

TEST_F(PositionTest, ASameSessionReconnectRestoresItsOrdersWithoutFillsAndReloadsTheRest) {
  Start();
  TLogin login = *Data()->GetLogin("u1", sign.c_str());
  login.UserType = 'c';
  Send(5, login);  // the session now carries several accounts
  TUserInfo account{};
  Put(account.Sign, sign);
  Put(account.UserNo, "u1");
  Put(account.BrokerUserNo, "u1");
  Send(11, account);
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  TOrder o{};
  Put(o.Insert.Sign, sign);
  std::memcpy(&o.Insert.Contract, &m2409, sizeof m2409);
  Put(o.Insert.UserNo, "u1");
  o.OrderId = 1;
  Put(o.OrderNo, "N1");
  o.OrderState = '6';
  o.MatchQty = 2;
  Send(28, o);
  Send(29, Fill("F1", 'B', 2, 100, m2409));
  Send(31, Detail("P1", 'B', 2, 100, m2409));
  TMoney money{};
  Put(money.Sign, sign);
  Put(money.UserNo, "u1");
  Put(money.CurrencyNo, "CNY");
  Send(35, money);
  Flush();
  ASSERT_NE(Data()->FindOrderByNo("N1", sign.c_str()), nullptr);

  Send(3, *Data()->GetLogin("u1", sign.c_str()));  // disconnect: orders parked
  Flush();
  EXPECT_EQ(Data()->FindOrderByNo("N1", sign.c_str()), nullptr);
  Send(5, *Data()->GetLogin("u1", sign.c_str()));  // the same session again
  Flush();
  const TOrder* back = Data()->FindOrderByNo("N1", sign.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->MatchQty, 0);  // a "Ctp" adapter reports its fills again
  EXPECT_EQ(Data()->FindMatch("F1", sign.c_str()), nullptr);
  EXPECT_EQ(Data()->FindPosition("P1", sign.c_str()), nullptr);
  EXPECT_EQ(Data()->FindMoney("u1", "CNY", sign.c_str()), nullptr);
  List totals;
  Data()->GetPositionTotals(&totals, sign.c_str());
  EXPECT_TRUE(totals.items.empty());
  int resets = 0;
  for (const auto& e : recorder.Events()) resets += e.code == 53 && e.error == 53;
  EXPECT_EQ(resets, 3);  // the type change, the disconnect and the reconnect
}

TEST_F(PositionTest, ALoginOfAnotherUserTypeBesideAReadyActiveOneIsClosedWithReason10) {
  Start();
  TLogin other = *Data()->GetLogin("u1", sign.c_str());
  Put(other.UserNo, "u2");
  other.UserType = 'c';
  other.LoginState = 0;
  Flush();  // the first login's own result is delivered
  const int logins = recorder.Count(5);
  Send(5, other);
  Flush();
  EXPECT_EQ(recorder.Count(5), logins);  // its result is not published
  EXPECT_EQ(Data()->GetLogin("u2", sign.c_str()), nullptr);
  EXPECT_NE(Data()->GetLogin("u1", sign.c_str()), nullptr);
  // The same user type is no conflict.
  other.UserType = Data()->GetLogin("u1", sign.c_str())->UserType;
  Send(5, other);
  Flush();
  EXPECT_EQ(recorder.Count(5), logins + 1);
}

// The refusal's close reaches the refused session's adapter from the hub's
// worker, never while that adapter is still inside its own report.
TEST_F(PositionTest, ARefusedLoginIsClosedOnTheHubsWorkerNotInsideItsAdaptersCallback) {
  Start();
  Cmd("progress 1 25");  // not ready for a moment: a second session may open
  ASSERT_EQ(OpenSession("u2"), 0);  // adapter 2
  Cmd("progress 1 26");
  TLogin other = *Data()->GetLogin("u1", sign.c_str());
  Put(other.UserNo, "u2");
  other.UserType = 'c';
  other.LoginState = 0;
  other.Status = 0;
  Cmd(FormatText("raw 2 5 %zu Y 0 ", sizeof other) + Hex(&other, sizeof other));
  ASSERT_TRUE(WaitTrace("#2 Close 10"));
  EXPECT_EQ(Occurrences(Trace(), "inside its callback"), 0) << Trace();
  EXPECT_EQ(Data()->GetLogin("u2", sign.c_str()), nullptr);
}

// A login result after a password change carries the new password into the
// session's record (as the connection event does); the client checks the
// current password against it.
TEST_F(PositionTest, LoginResultsAndConnectionsCarryTheSessionsPasswords) {
  Start();
  for (int code : {5, 6, 2}) {
    SCOPED_TRACE(code);
    TLogin l = *Data()->GetLogin("u1", sign.c_str());
    const std::string password = FormatText("pw-%d", code), fresh = FormatText("new-%d", code);
    Put(l.Password, password);
    Put(l.NewPassword, fresh);
    Send(code, l);
    Flush();
    const TLogin* stored = Data()->GetLogin("u1", sign.c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(Text(stored->Password)), password);
    EXPECT_EQ(std::string(Text(stored->NewPassword)), fresh);
  }
}

TEST_F(PositionTest, ACloudSessionIsReopenedEachPeriodUntilItsCloudLoginSucceeds) {
  HubTiming timing;
  timing.store.cloudReopenMs = 300;  // ten seconds in service
  Start("CtpTestGateway", timing);
  TLogin login = *Data()->GetLogin("u1", sign.c_str());
  ASSERT_EQ(login.LoginOk, 'Y');
  login.UserType = 'c';
  login.Cloud = 'N';
  Send(5, login);
  TLogin cloud = login;
  cloud.Cloud = 'N';
  Send(80, cloud);
  const int opens = Occurrences(Trace(), "Open u1");
  ASSERT_TRUE(WaitTrace("Open u1", opens + 2));  // two periods, two reopens
  cloud.Cloud = 'Y';
  Send(80, cloud);
  Flush();
  const int after = Occurrences(Trace(), "Open u1");
  // No event marks a reopen that does not happen: four periods pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(4 * 300));
  EXPECT_LE(Occurrences(Trace(), "Open u1"), after + 1);  // at most one pass was under way
}

TEST_F(PositionTest, ABrokersPositionValueReachesItsTotal) {
  Start();
  const TLegKey m2409 = Leg("DCE", 'F', "m", "2409");
  Send(31, Detail("P1", 'B', 2, 100, m2409));
  Flush();
  std::vector<char> r(119, 0);
  std::memcpy(r.data(), sign.data(), sign.size());
  std::memcpy(r.data() + 21, &m2409, sizeof m2409);
  std::memcpy(r.data() + 88, "u1", 2);
  r[109] = 'B';
  r[110] = 'T';
  const double value = 12.5;
  std::memcpy(r.data() + 111, &value, 8);
  const int totals = recorder.Count(33);
  Cmd(FormatText("raw 1 100 119 Y 0 ") + Hex(r.data(), r.size()));
  Flush();
  const TContractSignKey key = Key(m2409);
  EXPECT_DOUBLE_EQ(Data()->FindPositionTotal("u1", &key, 'B', 'T')->PositionValue4, 12.5);
  EXPECT_EQ(recorder.Count(33), totals + 1);
  r[110] = 'S';  // no such total: nothing published
  Cmd(FormatText("raw 1 100 119 Y 0 ") + Hex(r.data(), r.size()));
  Flush();
  EXPECT_EQ(recorder.Count(33), totals + 1);
}

TEST_F(PositionTest, Event27ReachesSubscribersInTraditionalCharactersOnTraditionalInstallations) {
  Start();
  Services().languageId = 1028;
  const std::string gbk = "\xBC\xF2\xCC\xE5";  // simplified "jian ti"
  const std::string big5 = platform::SimplifiedToTraditionalBig5(gbk);
  ASSERT_NE(big5, gbk);
  std::vector<char> r(832, 0);
  std::memcpy(r.data(), sign.data(), sign.size());
  std::memcpy(r.data() + 21, "u1", 2);
  std::memcpy(r.data() + 63, gbk.data(), gbk.size());
  std::memcpy(r.data() + 630, gbk.data(), gbk.size());
  Cmd(FormatText("raw 1 27 832 Y 0 ") + Hex(r.data(), r.size()));
  ASSERT_TRUE(recorder.WaitCount(27, 1));
  const char* got = static_cast<const char*>(recorder.Events().back().record);
  for (const auto& e : recorder.Events())
    if (e.code == 27) got = static_cast<const char*>(e.record);
  EXPECT_EQ(std::string(FieldText(got + 63, 167)), big5);
  EXPECT_EQ(std::string(FieldText(got + 630, 202)), big5);
}

TEST_F(PositionTest, OrderListsFilterByKindAndWholeSignTexts) {
  Start();
  struct Order {
    int id;
    char strategy, deleted, state;
  } orders[] = {{1, 'N', 'N', '4'}, {2, 'N', 'Y', '4'}, {3, 'B', 'N', '4'}, {4, 'N', 'N', '6'}};
  for (const Order& o : orders) {
    TOrder r{};
    Put(r.Insert.Sign, sign);
    Put(r.Insert.UserNo, "u1");
    r.Insert.StrategyType = o.strategy;
    r.OrderId = o.id;
    Put(r.OrderNo, FormatText("N%d", o.id));
    r.OrderState = o.state;
    r.IsDeleted = o.deleted;
    Send(28, r);
  }
  Flush();
  auto ids = [](const List& list) {
    std::vector<int> out;
    for (const void* p : list.items) out.push_back(static_cast<const TOrder*>(p)->OrderId);
    return out;
  };
  struct Case {
    int flags;
    bool working;
    std::string filter;
    std::vector<int> expected;
  } cases[] = {
      {5, false, "", {1, 4}},           // visible ordinary orders
      {4, false, sign, {1, 2, 4}},      // ordinary, hidden ones too
      {8, false, sign, {3}},            // strategy orders
      {0, false, "nothing", {1, 2, 3, 4}},  // every order, no text test
      {5, false, sign.substr(0, 3), {}},    // a prefix of a sign matches nothing
      {5, true, sign, {1}},             // working ordinary orders
      {8, true, sign, {3}},             // working strategy orders
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatText("flags %d working %d filter %s", c.flags, c.working, c.filter.c_str()));
    List list;
    if (c.working) Data()->GetWorkingOrders(&list, c.flags, c.filter.c_str());
    else Data()->GetOrders(&list, c.flags, c.filter.c_str());
    EXPECT_EQ(ids(list), c.expected);
  }
}

TEST_F(PositionTest, ContractCodesFillTheirTemplatesVariables) {
  Start();
  TContractSignKey k{};
  Put(k.Key.ExchangeNo, "DCE");
  k.Key.CommodityType = 'O';
  Put(k.Key.CommodityNo, "m");
  Put(k.Key.ContractNo1, "2409");
  Put(k.Key.StrikePrice1, "3000");
  k.Key.CallOrPutFlag1 = 'C';
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"%c%%m1%", "m2409"},
      {nullptr, "m2409C3000"},  // an option's exchange code form
      {"%e%.%c%%zz%", "DCE.m%zz%"},
  };
  for (const Case& c : cases) {
    char out[32];
    EXPECT_EQ(Data()->FormatContractCode(&k, out, sizeof out, c.pattern), 0);
    EXPECT_STREQ(out, c.expected);
  }
  char small[4];
  Data()->FormatContractCode(&k, small, sizeof small, "%c%%m1%");
  EXPECT_STREQ(small, "m24");
}

// ---- rows and calls into the hub ----

TEST_F(PositionTest, TradableRowsStopAtTheCallersRoom) {
  Start();
  for (const char* commodity : {"a", "b", "c"}) {
    TTradeExchange r{};
    Put(r.Sign, sign);
    Put(r.ExchangeNo, "DCE");
    Put(r.CommodityNo, commodity);
    r.CommodityType = 'F';
    Send(20, r);
  }
  Flush();
  EXPECT_EQ(Data()->CountTradable("DCE"), 3);
  std::vector<char> rows(4 * 53, '\x7f');
  EXPECT_EQ(Data()->GetTradableRows("DCE", rows.data(), 2), 2);
  EXPECT_EQ(rows[2 * 53], '\x7f');  // nothing written past the room
  EXPECT_EQ(std::string(FieldText(rows.data() + 21, 11)), "DCE");
  EXPECT_EQ(std::string(FieldText(rows.data() + 32, 21)), "DCE|F|a");
  EXPECT_EQ(Data()->GetTradableRows("", rows.data(), 4), 0);
}

TEST_F(PositionTest, SystemInfoThroughTheStoreIsAskedWithoutTheDataLock) {
  Start();
  Cmd("result GetSystemInfoReports 1");
  std::uint8_t request[64] = {};
  // The adapter answers from its own report, which needs the data lock.
  EXPECT_EQ(Data()->CallTrade66("u1", sign.c_str(), request), 0);
  EXPECT_TRUE(WaitTrace("GetSystemInfo reported"));
}

// ---- estimates ----

class EstimateTest : public PositionTest {
 protected:
  void Prepare() {
    Start();
    for (const char* c : {"DCE|F|m|2409", "SHFE|F|cu|2409", "ZCE|F|SR|2409"}) {
      const std::string text(c);
      ASSERT_TRUE(feed->Send("contract " + text.substr(0, text.rfind('|')) + " " + text));
    }
    ASSERT_TRUE(feed->Send("commodity-set ZCE|F|SR size=10 currency=CNY"));
    ASSERT_TRUE(feed->Send("commodity-set SHFE|F|cu size=10"));
    ASSERT_TRUE(feed->Send("contract DCE|O|m DCE|O|m|2409C3000"));
    ASSERT_TRUE(feed->Sync());
    for (const char* e : {"DCE|m", "SHFE|cu", "ZCE|SR"}) {
      const std::string text(e);
      TCalcParam p{};
      Put(p.Sign, sign);
      p.Contract = Leg(text.substr(0, text.find('|')).c_str(), 'F', text.substr(text.find('|') + 1).c_str(), "2409");
      Put(p.UserNo, "u1");
      p.SpecLongMarginRate = p.SpecShortMarginRate = 0.1;
      Send(59, p);
    }
    TMoney money{};
    Put(money.Sign, sign);
    Put(money.UserNo, "u1");
    Put(money.CurrencyNo, "CNY");
    money.Available = 10000;
    money.Equity = 10000;
    Send(35, money);
    Flush();
  }
  TOrderInsert Order(const TLegKey& leg, char direct, char offset, std::int32_t qty, double price) {
    TOrderInsert o{};
    Put(o.Sign, sign);
    std::memcpy(&o.Contract, &leg, sizeof leg);
    Put(o.UserNo, "u1");
    o.OrderType = '2';
    o.Direct = direct;
    o.Offset = offset;
    o.Hedge = 'T';
    o.OrderQty = qty;
    o.OrderPrice = price;
    return o;
  }
  int MaxOpen(const TOrderInsert& o, int* qty) { return Data()->CalcMaxOpenQty(&o, qty); }
  int Frozen(const TOrderInsert& o, double* frozen) { return Data()->CalcOrderFrozen(&o, frozen); }
  double Margin(const TOrderInsert& o) {
    double margin = -1;
    EXPECT_EQ(Data()->CalcOrderMargin(&o, &margin), 0);
    return margin;
  }
};

TEST_F(EstimateTest, FuturesMarginFollowsEachExchangesOffsetRule) {
  Prepare();
  const TLegKey m = Leg("DCE", 'F', "m", "2409"), cu = Leg("SHFE", 'F', "cu", "2409"), sr = Leg("ZCE", 'F', "SR", "2409");
  EXPECT_DOUBLE_EQ(Margin(Order(m, 'B', 'O', 2, 3000)), 6000);
  // SHFE charges the larger side only.
  TPosition shortCu = Detail("CU1", 'S', 1, 3000, cu);
  shortCu.Deposit = 10000;
  Send(31, shortCu);
  Flush();
  EXPECT_DOUBLE_EQ(Margin(Order(cu, 'B', 'O', 2, 3000)), 0);
  shortCu.Deposit = 5000;
  Send(31, shortCu);
  Flush();
  EXPECT_DOUBLE_EQ(Margin(Order(cu, 'B', 'O', 2, 3000)), 6000);
  // ZCE charges the lots beyond the larger side.
  TPosition shortSr = Detail("SR1", 'S', 3, 3000, sr);
  shortSr.Hedge = 'N';
  Send(31, shortSr);
  Flush();
  EXPECT_DOUBLE_EQ(Margin(Order(sr, 'B', 'O', 2, 3000)), 0);
  shortSr.PositionQty = 1;
  Send(31, shortSr);
  Flush();
  EXPECT_DOUBLE_EQ(Margin(Order(sr, 'B', 'O', 2, 3000)), 3000);
}

TEST_F(EstimateTest, OptionBuyerPaysThePremiumOnlyAndQuantitiesOfClosesAreRefused) {
  Prepare();
  TLegKey option = Leg("DCE", 'O', "m", "2409");
  Put(option.StrikePrice1, "3000");
  option.CallOrPutFlag1 = 'C';
  EXPECT_DOUBLE_EQ(Margin(Order(option, 'B', 'O', 1, 50)), 500);
  int qty = 7;
  const TLegKey m = Leg("DCE", 'F', "m", "2409");
  EXPECT_EQ(MaxOpen(Order(m, 'S', 'C', 1, 3000), &qty), -1);
  double frozen = 1;
  EXPECT_EQ(Frozen(Order(m, 'S', 'T', 1, 3000), &frozen), -1);
  // 10,000 available, 3,000 a lot: three lots.
  EXPECT_EQ(MaxOpen(Order(m, 'B', 'O', 1, 3000), &qty), 0);
  EXPECT_EQ(qty, 3);
}

// A call and put pair: the price times the size, and for the writer the
// larger of the two legs' underlying margins less half their out-of-the-money part.
TEST_F(EstimateTest, OptionPairsChargeTheLargerLegOfTheWriter) {
  Prepare();
  ASSERT_TRUE(feed->Send("quote DCE|F|m|2409 1=3050"));
  ASSERT_TRUE(feed->Sync());
  for (char type : {'d', 'g'}) {
    TLegKey leg = Leg("DCE", type, "m", "2409");
    Put(leg.StrikePrice1, "3200");
    leg.CallOrPutFlag1 = 'C';
    TOrderInsert o = Order(leg, 'B', 'O', 1, 80);
    Put(o.Contract.ContractNo2, "2409");
    Put(o.Contract.StrikePrice2, "3000");
    o.Contract.CallOrPutFlag2 = 'P';
    EXPECT_DOUBLE_EQ(Margin(o), 800) << type;  // 80 x 10
    // Each leg 3,050; out of the money 1,500 (call) and 500 (put):
    // 800 + max(3,050 - 750, 3,050 - 250).
    o.Direct = 'S';
    EXPECT_DOUBLE_EQ(Margin(o), 3600) << type;
    int qty = 0;
    EXPECT_EQ(MaxOpen(o, &qty), 0);
    EXPECT_EQ(qty, 2) << type;  // 10,000 / 3,600
    o.Offset = 'N';
    double margin = 1;
    EXPECT_EQ(Data()->CalcOrderMargin(&o, &margin), -1) << type;
  }
}

TEST_F(EstimateTest, AFailingOneLotEstimateOpensNothing) {
  Prepare();
  // An option of a commodity the quote source does not know: the one-lot
  // estimate fails, which must give 0 lots (not a division by 0).
  TLegKey unknown = Leg("ZCE", 'O', "CF", "2409");
  Put(unknown.StrikePrice1, "15000");
  unknown.CallOrPutFlag1 = 'P';
  int qty = 7;
  EXPECT_EQ(MaxOpen(Order(unknown, 'S', 'O', 1, 10), &qty), 0);
  EXPECT_EQ(qty, 0);
}

TEST_F(EstimateTest, CommodityLevelParametersAreFoundWithoutAskingTheBroker) {
  Prepare();
  TCalcParam p{};
  Put(p.Sign, sign);
  p.Contract = Leg("DCE", 'F', "y", "");
  Put(p.UserNo, "u1");
  p.OpenFeePerLot = 2;
  Send(59, p);
  Flush();
  TCalcParamKey key{};
  Put(key.Sign, sign);
  key.Contract = Leg("DCE", 'F', "y", "2501");
  Put(key.UserNo, "u1");
  const TCalcParam* found = Data()->FindCalcParam(&key, true);
  ASSERT_NE(found, nullptr);
  EXPECT_DOUBLE_EQ(found->OpenFeePerLot, 2);
  EXPECT_EQ(Occurrences(Trace(), "QryCalcParam"), 0);
  // A contract without any parameters is asked for.
  key.Contract = Leg("DCE", 'F', "c", "2501");
  EXPECT_EQ(Data()->FindCalcParam(&key, true), nullptr);
  EXPECT_TRUE(WaitTrace("QryCalcParam"));
}

// ---- funds, with the AccessGateway stand-in's Global.RiskMode switch ----

class FundsTest : public PositionTest {
 protected:
  void LoadAccess(int mode) {
    const std::string config = root + "/config/AccessGateway";
    fs::create_directories(config);
    if (mode != 0) {
      std::ofstream(config + "/AccessGateway.pub") << "[Switch.1]\nKey=Global.RiskMode\nValue=" << mode << "\nFlag=1\n";
    }
    const std::string folder = root + "/plugins/AccessGateway";
    fs::create_directories(folder);
    fs::copy_file(ACCESSGATEWAY_SO, folder + "/AccessGateway.so", fs::copy_options::overwrite_existing);
    handle_ = ::dlopen((folder + "/AccessGateway.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(handle_, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(handle_, "CreatePluginApi"));
    free_ = reinterpret_cast<OnPluginFreeFn>(::dlsym(handle_, "OnPluginFree"));
    ASSERT_TRUE(init && create);
    init(&loader);
    Services().access = static_cast<IAccessGateway*>(create(L"9.5.1.1"));
    ASSERT_NE(Services().access, nullptr);
  }
  void TearDown() override {
    PositionTest::TearDown();
    if (free_ != nullptr) free_();
  }
  TMoney Money(double equity) {
    TMoney m{};
    Put(m.Sign, sign);
    Put(m.UserNo, "u1");
    Put(m.CurrencyNo, "CNY");
    m.Equity = equity;
    m.Deposit = 30;
    m.FrozenDeposit = 10;
    m.FrozenFee = 10;
    return m;
  }
  void* handle_ = nullptr;
  OnPluginFreeFn free_ = nullptr;
};

struct RiskCase {
  int mode;
  double rate, inverse;
};

class RiskModeTest : public FundsTest, public ::testing::WithParamInterface<RiskCase> {};

TEST_P(RiskModeTest, RiskRatesFollowTheAccessServicesRiskMode) {
  LoadAccess(GetParam().mode);
  Start();
  Send(35, Money(100));
  Flush();
  const TMoney* m = Data()->FindMoney("u1", "CNY", sign.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->RiskRate, GetParam().rate, 1e-12);
  EXPECT_NEAR(m->RiskRateInverse, GetParam().inverse, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Modes, RiskModeTest,
                         ::testing::Values(RiskCase{0, 0.5, 2.0},        // plain: (frozen + margin) / equity
                                           RiskCase{1, 2.0, 0.5},        // inverted
                                           RiskCase{2, 0.3, 1 / 0.3},    // margin only
                                           RiskCase{3, 1 / 0.3, 0.3}));  // margin only, swapped

TEST_F(FundsTest, ZeroEquityGivesTheLargestRiskRateAndNoNaN) {
  LoadAccess(0);
  Start();
  Send(35, Money(0));
  Flush();
  const TMoney* m = Data()->FindMoney("u1", "CNY", sign.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->RiskRate, 1.7976931348623157e308);
  EXPECT_FALSE(std::isnan(m->RiskRateInverse));
}

// Orders a cloud adapter numbers itself and orders the store numbers on
// arrival share one id space: an adapter's order reported under an id the
// store already gave another order (the store's counter follows the
// adapter's highest id, so its next number is the one the adapter gives
// next) is kept beside it, never written over it.
TEST_F(PositionTest, AnOrderReportedUnderAnIdAnotherOrderHoldsLeavesThatOrderStored) {
  Start();
  const TLegKey cu = Leg("SHFE", 'F', "cu", "2309");
  auto order = [&](std::int32_t id, const char* no, char state, char direct) {
    TOrder o{};
    Put(o.Insert.Sign, sign);
    std::memcpy(&o.Insert.Contract, &cu, sizeof cu);
    Put(o.Insert.UserNo, "u1");
    o.Insert.OrderType = '1';
    o.Insert.Direct = direct;
    o.Insert.Offset = 'T';
    o.Insert.Hedge = 'T';
    o.Insert.OrderQty = 1;
    o.OrderId = id;
    Put(o.OrderNo, no);
    o.OrderState = state;
    return o;
  };
  auto idOf = [&](const char* no) {
    const TOrder* o = Data()->FindOrderByNo(no, sign.c_str());
    return o != nullptr ? static_cast<std::uint32_t>(o->OrderId) : 0u;
  };
  auto noOf = [&](std::uint32_t id) {
    const TOrder* o = Data()->GetOrder(id);
    return o != nullptr ? std::string(o->OrderNo) : std::string();
  };
  // The cloud's held order 1900000000 raises the counter; the exchange's
  // sell (no id of its own) takes the next number, the one the cloud then
  // gives its stop.
  Send(28, order(1900000000, "CLD00000000000000001", '2', 'B'));
  Send(28, order(0, "0000000000000000003o", '4', 'S'));
  Flush();
  const std::uint32_t sell = idOf("0000000000000000003o");
  ASSERT_EQ(sell, 1900000001u);
  Send(28, order(1900000001, "CLD00000000000000002", '2', 'S'));
  Send(28, order(0, "0000000000000000003o", '6', 'S'));  // the sell fills
  Flush();
  EXPECT_EQ(noOf(1900000001), "CLD00000000000000002");
  const std::uint32_t moved = idOf("0000000000000000003o");
  EXPECT_NE(moved, 0u);
  EXPECT_NE(moved, 1900000001u);
  ASSERT_NE(Data()->GetOrder(moved), nullptr);
  EXPECT_EQ(Data()->GetOrder(moved)->OrderState, '6');
  EXPECT_EQ(noOf(1900000000), "CLD00000000000000001");
  // The stop's later report updates the stop, the sell stays as it is.
  Send(28, order(1900000001, "CLD00000000000000002", 'H', 'S'));
  Flush();
  EXPECT_EQ(Data()->GetOrder(1900000001)->OrderState, 'H');
  EXPECT_EQ(Data()->GetOrder(moved)->OrderState, '6');
  EXPECT_EQ(std::string(Data()->GetOrder(moved)->OrderNo), "0000000000000000003o");

  // Two adapters' orders on one id: the first keeps it, the second lives
  // under a number of the store's and its later reports find it there.
  Send(28, order(500, "X500", '4', 'B'));
  Send(28, order(500, "Y500", '4', 'S'));
  Flush();
  EXPECT_EQ(noOf(500), "X500");
  const std::uint32_t second = idOf("Y500");
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, 500u);
  Send(28, order(500, "Y500", '6', 'S'));
  Flush();
  EXPECT_EQ(Data()->GetOrder(500)->OrderState, '4');
  EXPECT_EQ(idOf("Y500"), second);
  EXPECT_EQ(Data()->GetOrder(second)->OrderState, '6');
}

}  // namespace
}  // namespace korvane::hub::test
