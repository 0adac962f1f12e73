// KstTrade's orders against simfront through the Kingstar kit stand-in:
// what each order kind sends, refusals without a kit call, fills and the
// position book, modifies and cancels, pushes held until ready, orders of
// another session, and the error answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostIdentity.h"
#include "KstSessionFixture.h"
#include "korvane/TradeApi.h"

namespace {

using gateway::copy_field;
using gateway::field_text;
using korvane::TOrder;
using korvane::TOrderInsert;

TOrderInsert KstInsert(const char* exchange, char type, const char* commodity, const char* month, char orderType,
                       char direct, char offset, double price, int qty) {
  TOrderInsert in{};
  copy_field(in.Sign, "kst");
  copy_field(in.Contract.ExchangeNo, exchange);
  in.Contract.CommodityType = type;
  copy_field(in.Contract.CommodityNo, commodity);
  copy_field(in.Contract.ContractNo1, month);
  in.Contract.CallOrPutFlag1 = 'N';
  in.Contract.CallOrPutFlag2 = 'N';
  copy_field(in.UserNo, "10001");
  in.OrderType = orderType;
  in.ValidType = '0';
  in.Direct = direct;
  in.Offset = offset;
  in.Hedge = 'T';
  in.OrderPrice = price;
  in.OrderQty = qty;
  in.StrategyType = 'N';
  return in;
}

TOrderInsert SrInsert(char direct, char offset, double price, int qty) {
  return KstInsert("ZCE", 'F', "SR", "401", '2', direct, offset, price, qty);
}

// One field of a request as simfront decoded it.
std::string FieldOf(const std::string& shown, const std::string& name) {
  const std::string key = " " + name + "=";
  const size_t at = shown.find(key);
  if (at == std::string::npos) return "<none>";
  const size_t from = at + key.size();
  return shown.substr(from, shown.find(' ', from) - from);
}

class KstOrders : public KstSession {
 protected:
  void ReadyFor(const char* user = "10001") {
    login_ = LoginFor(user);
    auto& trade = Make(login_);
    ASSERT_EQ(trade.Open(&login_), 0);
    ASSERT_TRUE(WaitReady());
  }
  // Sends the order the hub made under that id; the kit's result.
  int Insert(std::uint32_t id, const TOrderInsert& in) {
    loader_.hub.data.NewOrder(id, in);
    TOrder order = *loader_.hub.data.GetOrder(id);
    return trade_->InsertOrder(&order, id);
  }
  // The request's fields once simfront has taken count of them.
  std::string SentFields(const std::string& request, int count) {
    if (!WaitRequestCount("10001", request, count)) return "<not sent>";
    return sim_.Control("kingstar-fields 10001 " + request);
  }
  // The fields of a request simfront hands on under another name.
  std::string WaitFields(const std::string& request) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      std::string shown = sim_.Control("kingstar-fields 10001 " + request);
      if (shown != "NONE" || std::chrono::steady_clock::now() > until) return shown;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  template <class Check>
  bool WaitOrder(std::uint32_t id, Check check, TOrder* out = nullptr) {
    return loader_.hub.data.WaitOrder(id, check, out);
  }
  TLogin login_{};
};

TEST_F(KstOrders, EachOrderKindSendsItsFields) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  struct Case {
    const char* name;
    TOrderInsert insert;
    std::vector<std::pair<const char*, const char*>> fields;
  };
  TOrderInsert market = KstInsert("CFFEX", 'F', "IF", "2306", '1', 'B', 'O', 3900, 1);
  market.BestPrice = 1;
  TOrderInsert zceMarket = KstInsert("ZCE", 'F', "SR", "401", '1', 'B', 'O', 6000, 1);
  TOrderInsert forced = SrInsert('S', 'C', 5000, 1);
  forced.ForceClose = 'Y';
  TOrderInsert gtd = SrInsert('B', 'O', 5000, 1);
  gtd.ValidType = '5';
  copy_field(gtd.ValidTime, "2023-06-30");
  std::vector<Case> cases = {
      {"limit order",
       SrInsert('B', 'O', 5000, 2),
       {{"OrderRef", "0000000042"}, {"InstrumentID", "SR2401"}, {"OrderPriceType", "2"}, {"Direction", "0"},
        {"CombOffsetFlag", "0"}, {"CombHedgeFlag", "1"}, {"LimitPrice", "5000"}, {"VolumeTotalOriginal", "2"},
        {"TimeCondition", "3"}, {"RequestID", "42"}, {"UserID", "10001"}}},
      {"CFFEX best price", market, {{"OrderPriceType", "3"}, {"LimitPrice", "0"}, {"InstrumentID", "IF2306"}}},
      {"ZCE market", zceMarket, {{"OrderPriceType", "1"}, {"TimeCondition", "1"}}},
      {"forced close",
       forced,
       {{"CombOffsetFlag", "2"}, {"ForceCloseReason", "1"}, {"UserForceClose", "1"}}},
      {"good till a date", gtd, {{"TimeCondition", "2"}, {"GTDDate", "20230630"}}},
  };
  int sent = 0;
  std::uint32_t id = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Insert(id, c.insert), 0);
    const std::string shown = SentFields("ReqOrderInsert", ++sent);
    for (const auto& [name, value] : c.fields) EXPECT_EQ(FieldOf(shown, name), value) << name << " in " << shown;
    ++id;
  }
  // A quote with id n: the quote n, the ask n + 1, the bid n + 2.
  TOrderInsert quote = KstInsert("DCE", 'O', "M", "2309", '8', 'A', 'O', 100, 1);
  copy_field(quote.Contract.StrikePrice1, "3000");
  quote.Contract.CallOrPutFlag1 = 'C';
  quote.Offset2 = 'O';
  quote.OrderPrice2 = 110;
  quote.OrderQty2 = 1;
  ASSERT_EQ(Insert(60, quote), 0);
  const std::string quoted = SentFields("ReqQuoteInsert", 1);
  EXPECT_EQ(FieldOf(quoted, "QuoteRef"), "0000000060") << quoted;
  EXPECT_EQ(FieldOf(quoted, "AskOrderRef"), "0000000061");
  EXPECT_EQ(FieldOf(quoted, "BidOrderRef"), "0000000062");
  EXPECT_EQ(FieldOf(quoted, "InstrumentID"), "m2309-C-3000");
  // A DCE abandon: an exercise of volume 0; its cancel goes through the option extension.
  TOrderInsert abandon = KstInsert("DCE", 'O', "M", "2309", '6', 'N', 'C', 0, 2);
  copy_field(abandon.Contract.StrikePrice1, "3000");
  abandon.Contract.CallOrPutFlag1 = 'C';
  ASSERT_EQ(Insert(61, abandon), 0);
  const std::string exec = SentFields("ReqExecOrderInsert", 1);
  EXPECT_EQ(FieldOf(exec, "ActionType"), "1") << exec;
  EXPECT_EQ(FieldOf(exec, "Volume"), "0");
  TOrder abandoned;
  ASSERT_TRUE(WaitOrder(61, [](const TOrder& o) { return o.OrderNo[0] != 0; }, &abandoned));
  EXPECT_EQ(abandoned.Insert.OrderType, '6');
  EXPECT_EQ(field_text(abandoned.Insert.Contract.ExchangeNo), "DCE");  // kept: the refusal names no exchange
  ASSERT_EQ(trade_->CancelOrder(61), 0);
  const std::string cancel = WaitFields("OptionCancel");
  EXPECT_EQ(FieldOf(cancel, "Flag"), "1") << cancel;
  EXPECT_EQ(FieldOf(cancel, "InvestorID"), "10001");
}

TEST_F(KstOrders, RefusedBeforeTheKitWhenNotReadyOrUnsupported) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  // Not logged in: -2, the order reported refused at once.
  TOrder order{};
  order.Insert = SrInsert('B', 'O', 5000, 1);
  ASSERT_EQ(trade.InsertOrder(&order, 7), 0);
  Event refused;
  ASSERT_TRUE(spi_.WaitFor("order", &refused));
  EXPECT_EQ(refused.code, 'B');
  EXPECT_EQ(refused.context, -2);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  order.Insert.StrategyType = 'A';
  ASSERT_EQ(trade.InsertOrder(&order, 8), 0);
  ASSERT_TRUE(spi_.WaitFor("order", &refused));
  EXPECT_EQ(refused.code, 'B');
  EXPECT_EQ(refused.context, -1);
  EXPECT_NE(loader_.hub.data.GetOrder(8), nullptr);
  EXPECT_EQ(RequestCount("10001", "ReqOrderInsert"), 0);
  // A modify of an order the hub does not know: -1; a cancel of one: 0, nothing sent.
  korvane::TOrderModify modify{};
  modify.OrderId = 999;
  EXPECT_EQ(trade.ModifyOrder(&modify), -1);
  EXPECT_EQ(trade.CancelOrder(999), 0);
  EXPECT_EQ(RequestCount("10001", "ReqOrderAction"), 0);
}

TEST_F(KstOrders, FillsFoldIntoTheOrderAndTheBook) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ASSERT_TRUE(Control("price SR401 6000 5999 6001"));
  const size_t mark = spi_.Mark();
  ASSERT_EQ(Insert(42, SrInsert('B', 'O', 6001, 1)), 0);
  TOrder filled;
  ASSERT_TRUE(WaitOrder(42, [](const TOrder& o) { return o.MatchQty == 1 && o.OrderState == '6'; }, &filled));
  EXPECT_DOUBLE_EQ(filled.MatchPrice, 6001);
  EXPECT_EQ(field_text(filled.Insert.Contract.ContractNo1), "401");
  ASSERT_TRUE(spi_.WaitSince(mark, "position", 1));
  EXPECT_EQ(spi_.Since(mark, "match").size(), 1u);  // an opening fill: one report
  EXPECT_EQ(spi_.Since(mark, "position")[0].code, 1);
  // The closing fill is reported twice, the second time with its close profit.
  const size_t closing = spi_.Mark();
  ASSERT_EQ(Insert(43, SrInsert('S', 'C', 5999, 1)), 0);
  ASSERT_TRUE(spi_.WaitSince(closing, "match", 2));
  ASSERT_TRUE(spi_.WaitSince(closing, "close", 1));
  EXPECT_EQ(spi_.Since(closing, "close")[0].code, 1);
  EXPECT_TRUE(WaitOrder(43, [](const TOrder& o) { return o.MatchQty == 1; }));
}

TEST_F(KstOrders, AFillDeliveredTwiceMovesItsOrderAndTheBookOnce) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  TOrderInsert in = SrInsert('B', 'O', 6000, 4);
  loader_.hub.data.NewOrder(70, in);
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    copy_field(loader_.hub.data.orders[70].OrderNo, "      9001");
    loader_.hub.data.orders[70].OrderState = '4';
  }
  KingstarAPI::CThostFtdcTradeField trade{};
  copy_field(trade.InvestorID, "10001");
  copy_field(trade.InstrumentID, "SR2401");
  copy_field(trade.ExchangeID, "CZCE");
  copy_field(trade.TradeID, "55");
  copy_field(trade.OrderLocalID, "      9001");
  copy_field(trade.TradeDate, "20230601");
  copy_field(trade.TradeTime, "09:31:00");
  trade.Direction = '0';
  trade.OffsetFlag = '0';
  trade.HedgeFlag = '1';
  trade.Price = 6000;
  trade.Volume = 2;
  const size_t mark = spi_.Mark();
  trade_->OnRtnTrade(&trade);
  trade_->OnRtnTrade(&trade);
  ASSERT_TRUE(spi_.WaitSince(mark, "match", 2));
  TOrder order;
  ASSERT_TRUE(WaitOrder(70, [](const TOrder& o) { return o.MatchQty > 0; }, &order));
  EXPECT_EQ(order.MatchQty, 2);
  EXPECT_EQ(order.WorkingQty, 4);  // as it stood before the fill
  EXPECT_EQ(spi_.Since(mark, "position").size(), 1u);
}

TEST_F(KstOrders, AModifyRestsAtTheNewPriceAndVolume) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ASSERT_TRUE(Control("price SR401 6000 5999 6001"));
  ASSERT_EQ(Insert(44, SrInsert('B', 'O', 5900, 1)), 0);
  ASSERT_TRUE(WaitOrder(44, [](const TOrder& o) { return o.OrderState == '4'; }));
  korvane::TOrderModify modify{};
  modify.Insert = SrInsert('B', 'O', 5910, 3);
  modify.OrderId = 44;
  ASSERT_EQ(trade_->ModifyOrder(&modify), 0);
  const std::string shown = SentFields("ReqOrderAction", 1);
  EXPECT_EQ(FieldOf(shown, "ActionFlag"), "3") << shown;
  EXPECT_EQ(FieldOf(shown, "OrderRef"), "0000000044");
  TOrder order;
  EXPECT_TRUE(WaitOrder(44, [](const TOrder& o) { return o.Insert.OrderPrice == 5910 && o.Insert.OrderQty == 3; },
                        &order))
      << order.Insert.OrderPrice << " " << order.Insert.OrderQty;
  // Cancelled: the state the push brings.
  ASSERT_EQ(trade_->CancelOrder(44), 0);
  EXPECT_TRUE(WaitOrder(44, [](const TOrder& o) { return o.OrderState == '9'; }));
}

TEST_F(KstOrders, PushesBeforeReadyReachTheHubAfterItInArrivalOrder) {
  // An earlier session of the day left orders: the next login replays them.
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ASSERT_TRUE(Control("price SR401 6000 5999 6001"));
  ASSERT_EQ(Insert(42, SrInsert('B', 'O', 5900, 1)), 0);
  ASSERT_EQ(Insert(43, SrInsert('B', 'O', 6001, 1)), 0);
  ASSERT_TRUE(WaitOrder(43, [](const TOrder& o) { return o.MatchQty == 1; }));
  ASSERT_TRUE(WaitOrder(42, [](const TOrder& o) { return o.OrderState == '4'; }));
  trade_.reset();
  spi_.~RecordingSpi();
  new (&spi_) RecordingSpi;
  const int marginsBefore = RequestCount("10001", "ReqQryInstrumentMarginRate");
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  std::vector<Event> all = spi_.Everything();
  size_t ready = all.size(), firstOrder = all.size(), firstMatch = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind == "progress" && all[i].code == 26 && ready == all.size()) ready = i;
    if (all[i].kind == "order" && firstOrder == all.size()) firstOrder = i;
    if (all[i].kind == "match" && firstMatch == all.size()) firstMatch = i;
  }
  ASSERT_LT(ready, all.size());
  ASSERT_TRUE(spi_.WaitSince(0, "match", 1));
  all = spi_.Everything();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind == "order" && firstOrder == all.size()) firstOrder = i;
    if (all[i].kind == "match" && firstMatch == all.size()) firstMatch = i;
  }
  EXPECT_GT(firstOrder, ready);
  EXPECT_GT(firstMatch, ready);
  // Arrival order: order 42 was placed first.
  EXPECT_EQ(spi_.All("order")[0].text.substr(0, 3), "42|");
  // The hub knew the fill already; the new session's book still holds its
  // position (numbered as a fill's, "F 2023-...", not as a carried one's).
  EXPECT_TRUE(spi_.WaitSince(0, "position", 1));
  auto fillPosition = [&] {
    for (const korvane::TPosition& p : spi_.Positions())
      if (std::string(field_text(p.PositionNo)).rfind("F ", 0) == 0) return true;
    return false;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fillPosition() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fillPosition());
  // The orders' rate queries went out at once (the contract had been asked
  // by the first session: once a day per adapter, so this one asks again).
  EXPECT_GE(RequestCount("10001", "ReqQryInstrumentMarginRate"), marginsBefore);
}

}  // namespace

namespace {

namespace ks = KingstarAPI;

// Another Kingstar session of the same account, driven by the test through
// the kit: its orders reach the adapter as another session's.
class OtherSession : public ks::CThostFtdcTraderSpi {
 public:
  bool Open(int port, const std::string& flow, std::string* error) {
    using Factory = ks::CThostFtdcTraderApi* (*)(const char*);
    auto factory = reinterpret_cast<Factory>(simtest::LoadStandIn(
        "KSTradeAPI", "_ZN11KingstarAPI19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc", error));
    if (factory == nullptr) return false;
    fs::create_directories(flow);
    api_ = factory(flow.c_str());
    api_->RegisterSpi(this);
    api_->SubscribePrivateTopic(ks::KS_TERT_QUICK);
    api_->SubscribePublicTopic(ks::KS_TERT_QUICK);
    std::string front = "tcp://127.0.0.1:" + std::to_string(port);
    api_->RegisterFront(front.data());
    api_->Init();
    return Wait([&] { return loggedIn_; });
  }
  ~OtherSession() override {
    if (api_ != nullptr) {
      api_->RegisterSpi(nullptr);
      api_->Release();
    }
  }
  int Insert(const char* ref, double price) {
    ks::CThostFtdcInputOrderField r{};
    copy_field(r.BrokerID, "9999");
    copy_field(r.InvestorID, "10001");
    copy_field(r.UserID, "10001");
    copy_field(r.InstrumentID, "SR2401");
    copy_field(r.OrderRef, ref);
    r.OrderPriceType = '2';
    r.Direction = '0';
    r.CombOffsetFlag[0] = '0';
    r.CombHedgeFlag[0] = '1';
    r.LimitPrice = price;
    r.VolumeTotalOriginal = 1;
    r.TimeCondition = '3';
    r.VolumeCondition = '1';
    r.ContingentCondition = '1';
    return api_->ReqOrderInsert(&r, 1);
  }
  int front = 0, session = 0;

 private:
  void OnFrontConnected() override {
    ks::CThostFtdcReqAuthenticateField a{};
    copy_field(a.BrokerID, "9999");
    copy_field(a.UserID, "10001");
    copy_field(a.AppID, "hlxhfqyu_lilhlwv_6.5");
    api_->ReqAuthenticate(&a, 1);
  }
  void OnRspAuthenticate(ks::CThostFtdcRspAuthenticateField*, ks::CThostFtdcRspInfoField*, int, bool) override {
    ks::CThostFtdcReqUserLoginField l{};
    copy_field(l.BrokerID, "9999");
    copy_field(l.UserID, "10001");
    copy_field(l.Password, "sim123456");
    api_->ReqUserLogin(&l, 2);
  }
  void OnRspUserLogin(ks::CThostFtdcRspUserLoginField* r, ks::CThostFtdcRspInfoField* info, int, bool) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (r != nullptr && (info == nullptr || info->ErrorID == 0)) {
      front = r->FrontID;
      session = r->SessionID;
      loggedIn_ = true;
    }
    changed_.notify_all();
  }
  template <class Check>
  bool Wait(Check check) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), check);
  }
  ks::CThostFtdcTraderApi* api_ = nullptr;
  std::mutex lock_;
  std::condition_variable changed_;
  bool loggedIn_ = false;
};

TEST_F(KstOrders, AnOrderOfAnotherSessionIsKeptByItsLocalIdAndCancelledWithItsSession) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ASSERT_TRUE(Control("price SR401 6000 5999 6001"));
  OtherSession other;
  std::string error;
  ASSERT_TRUE(other.Open(sim_.ports().kingstar, root_ + "/other/", &error)) << error;
  ASSERT_EQ(other.Insert("777", 5900), 0);
  // The stand-in hub numbers the order it was told of 1000.
  TOrder seen;
  ASSERT_TRUE(WaitOrder(1000, [](const TOrder& o) { return o.OrderState == '4'; }, &seen));
  EXPECT_NE(field_text(seen.OrderNo), "");
  ASSERT_EQ(trade_->CancelOrder(1000), 0);
  const std::string shown = SentFields("ReqOrderAction", 1);
  EXPECT_EQ(FieldOf(shown, "OrderRef"), "777") << shown;
  EXPECT_EQ(FieldOf(shown, "FrontID"), std::to_string(other.front));
  EXPECT_EQ(FieldOf(shown, "SessionID"), std::to_string(other.session));
  // Its next return updates that same hub order.
  EXPECT_TRUE(WaitOrder(1000, [](const TOrder& o) { return o.OrderState == '9'; }));
  EXPECT_EQ(loader_.hub.data.GetOrder(1001), nullptr);
}

TEST_F(KstOrders, ACombinationOfAnotherSessionUpdatesTheOrderItsFirstPushMade) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ks::CThostFtdcCombActionField action{};
  copy_field(action.BrokerID, "9999");
  copy_field(action.InvestorID, "10001");
  copy_field(action.InstrumentID, "SP a2305&a2309");
  copy_field(action.ExchangeID, "DCE");
  copy_field(action.ActionLocalID, "12");
  action.FrontID = 77;  // not a session of this adapter
  action.SessionID = 5;
  action.CombDirection = '0';
  action.Volume = 1;
  action.ActionStatus = 'a';
  const size_t mark = spi_.Mark();
  trade_->OnRtnCombAction(&action);
  action.ActionStatus = 'b';
  trade_->OnRtnCombAction(&action);
  std::vector<Event> orders = spi_.Since(mark, "order");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].code, '1');
  EXPECT_EQ(orders[1].code, '3');
  TOrder order;
  ASSERT_TRUE(WaitOrder(1000, [](const TOrder& o) { return o.OrderState == '3'; }, &order));
  EXPECT_EQ(field_text(order.OrderNo), "C0000000000000000012");
  EXPECT_EQ(order.Insert.OrderType, 'C');
  EXPECT_EQ(loader_.hub.data.GetOrder(1001), nullptr);  // one hub order
}

TEST_F(KstOrders, RefusedCancelsSelfClosesAndQuoteRequests) {
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  // A refused cancel leaves an exercise as it was and ends an abandon.
  TOrderInsert exercise = KstInsert("SHFE", 'O', "CU", "2309", '5', 'N', 'C', 0, 1);
  copy_field(exercise.Contract.StrikePrice1, "60000");
  exercise.Contract.CallOrPutFlag1 = 'C';
  TOrderInsert abandon = exercise;
  abandon.OrderType = '6';
  for (auto [id, in] : {std::pair<std::uint32_t, TOrderInsert>{50, exercise}, {51, abandon}}) {
    loader_.hub.data.NewOrder(id, in);
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    loader_.hub.data.orders[id].OrderState = '4';
  }
  // Neither is known to the exchange: both cancels are refused.
  ASSERT_EQ(trade_->CancelOrder(50), 0);
  ASSERT_EQ(trade_->CancelOrder(51), 0);
  ASSERT_TRUE(WaitOrder(51, [](const TOrder& o) { return o.OrderState == 'B'; }));
  ASSERT_TRUE(WaitOrder(50, [](const TOrder& o) { return o.ErrorCode != 0; }));
  EXPECT_EQ(loader_.hub.data.GetOrder(50)->OrderState, '4');
  EXPECT_GE(spi_.Count("error"), 2);  // each refused cancel is an error report

  // A refused self-close: the error report and the order ended.
  TOrderInsert close = KstInsert("DCE", 'O', "M", "2309", 'F', 'N', 'C', 0, 1);
  copy_field(close.Contract.StrikePrice1, "3000");
  close.Contract.CallOrPutFlag1 = 'C';
  ASSERT_TRUE(Control("query-error ReqOptionSelfCloseInsert 31 1"));
  const size_t mark = spi_.Mark();
  ASSERT_EQ(Insert(52, close), 0);
  ASSERT_TRUE(WaitOrder(52, [](const TOrder& o) { return o.OrderState == 'B'; }));
  ASSERT_TRUE(spi_.WaitSince(mark, "error", 1));
  EXPECT_EQ(spi_.Since(mark, "error")[0].context, 52);

  // A quote request's error return naming another contract changes nothing.
  TOrderInsert ask = KstInsert("DCE", 'O', "M", "2309", '7', 'N', 'N', 0, 0);
  copy_field(ask.Contract.StrikePrice1, "3000");
  ask.Contract.CallOrPutFlag1 = 'C';
  loader_.hub.data.NewOrder(53, ask);
  ks::CThostFtdcInputForQuoteField returned{};
  copy_field(returned.ForQuoteRef, "0000000053");
  copy_field(returned.InvestorID, "10001");
  copy_field(returned.InstrumentID, "m2309-P-3000");
  ks::CThostFtdcRspInfoField info{};
  info.ErrorID = 15;
  // (Pushes of the orders above may still arrive: only order 53's reports count.)
  const size_t before = spi_.Mark();
  auto reportsOf53 = [&] {
    size_t n = 0;
    for (const Event& e : spi_.Since(before, "order")) n += e.text.rfind("53|", 0) == 0;
    return n;
  };
  trade_->OnErrRtnForQuoteInsert(&returned, &info);
  EXPECT_EQ(reportsOf53(), 0u);
  copy_field(returned.InstrumentID, "m2309-C-3000");
  trade_->OnErrRtnForQuoteInsert(&returned, &info);
  ASSERT_EQ(reportsOf53(), 1u);
  EXPECT_EQ(loader_.hub.data.GetOrder(53)->OrderState, 'B');
}

}  // namespace

namespace {

// The terminal's address in the login request and the orders: the login
// record's when the access settings gave one, else this host's.
TEST_F(KstOrders, TheLoginAndTheOrdersCarryTheTerminalsAddress) {
  std::string hostIp;
  gateway::local_ip(hostIp, 15);
  const std::string hostMac = gateway::mac_for_ip(hostIp, gateway::exe_dir()).substr(0, 20);
  struct Case {
    const char* ip;
    const char* mac;
    std::string wantIp, wantMac;
  } cases[] = {{"10.1.2.3", "00-11-22-33-44-55", "10.1.2.3", "00-11-22-33-44-55"}, {"", "", hostIp, hostMac}};
  int logins = 0, orders = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    login_ = LoginFor("10001");
    copy_field(login_.ClientIp, c.ip);
    copy_field(login_.ClientMac, c.mac);
    auto& trade = Make(login_);
    ASSERT_EQ(trade.Open(&login_), 0);
    ASSERT_TRUE(WaitReady());
    const std::string login = SentFields("ReqUserLogin", ++logins);
    EXPECT_EQ(FieldOf(login, "ClientIPAddress"), c.wantIp) << login;
    EXPECT_EQ(FieldOf(login, "MacAddress"), c.wantMac) << login;
    TOrderInsert in{};
    copy_field(in.Sign, "kst");
    copy_field(in.UserNo, "10001");
    copy_field(in.Contract.ExchangeNo, "ZCE");
    in.Contract.CommodityType = 'F';
    copy_field(in.Contract.CommodityNo, "SR");
    copy_field(in.Contract.ContractNo1, "401");
    in.Contract.CallOrPutFlag1 = in.Contract.CallOrPutFlag2 = 'N';
    in.OrderType = '2';
    in.ValidType = '0';
    in.Direct = 'B';
    in.Offset = 'O';
    in.Hedge = 'T';
    in.OrderPrice = 5000;
    in.OrderQty = 1;
    in.StrategyType = 'N';
    ASSERT_EQ(Insert(80 + std::uint32_t(orders), in), 0);
    const std::string order = SentFields("ReqOrderInsert", ++orders);
    EXPECT_EQ(FieldOf(order, "MacAddress"), c.wantMac) << order;
    trade.Close(4);
  }
}

// An order push the rule takes asks simfront for the funds at once, far
// from the timer's own refresh.
TEST_F(KstOrders, AnOrderPushWithoutFillAsksForTheFunds) {
  loader_.hub.data.switches[2] = 1000;  // the timer's money refresh far apart
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  // The timer's first refresh comes on its third tick after ready.
  ASSERT_TRUE(WaitRequestCount("10001", "ReqQryTradingAccount", 2));
  const int asked = RequestCount("10001", "ReqQryTradingAccount");
  KingstarAPI::CThostFtdcOrderField r = ForeignOrder("M1", '3');  // queued, nothing filled
  trade_->OnRtnOrder(&r);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryTradingAccount", asked + 1));
}

TEST_F(KstOrders, ACombinationFillRefreshesTheCombinationsAtTheNextTick) {
  loader_.hub.data.switches[0] = 1;  // the hub keeps combination positions
  loader_.hub.data.switches[2] = 1000;  // money far apart: the ticks are the refresh's
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  const int asked = RequestCount("10001", "ReqQryInvestorPositionCombineDetail");
  ASSERT_GE(asked, 1);  // the chain's combination step
  KingstarAPI::CThostFtdcTradeField trade{};
  copy_field(trade.InvestorID, "10001");
  copy_field(trade.InstrumentID, "a2305");
  copy_field(trade.ExchangeID, "DCE");
  copy_field(trade.TradeID, "901");
  copy_field(trade.TradeDate, "20230601");
  trade.Direction = '0';
  trade.OffsetFlag = '0';
  trade.HedgeFlag = '1';
  trade.Volume = 1;
  trade.Price = 5000;
  trade.TradeType = '4';  // a leg of a combination
  trade_->OnRtnTrade(&trade);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInvestorPositionCombineDetail", asked + 1));
}

// The carried positions enter the book at login with their rates asked;
// a closing fill consumes the carried one with its close profit against the
// last settlement price; fees and the new position's margin follow the rates
// simfront answered.
TEST_F(KstOrders, CarriedPositionsFeesAndMarginsFromTheBrokersRates) {
  loader_.hub.data.AddCommodity("DCE", "M", 10, 'C');
  loader_.hub.data.AddCommodity("SHFE", "CU", 5, 'T');
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  // 10001 holds from earlier days cu long 2 and m short 5 (and a spread's legs).
  korvane::TPosition carried{};
  bool haveCu = false;
  for (const korvane::TPosition& p : spi_.Positions()) {
    const std::string commodity(field_text(p.Contract.CommodityNo));
    if (commodity == "M" && p.IsCombDerived != 'Y') carried = p;
    if (commodity == "CU") {
      haveCu = true;
      EXPECT_EQ(p.PositionQty, 2);
      EXPECT_EQ(p.PrePositionQty, 2);
      EXPECT_EQ(p.Direct, 'B');
    }
  }
  ASSERT_TRUE(haveCu);
  ASSERT_EQ(carried.PositionQty, 5);
  EXPECT_EQ(carried.PrePositionQty, 5);
  EXPECT_EQ(carried.Direct, 'S');
  EXPECT_GT(carried.PreSettlePrice, 0);
  EXPECT_EQ(std::string(field_text(carried.PositionNo)).rfind("F10001", 0), 0u);
  EXPECT_GE(spi_.Count("hisposition"), 2);
  const std::string month(field_text(carried.Contract.ContractNo1));
  const std::string code = "M" + month;
  // The month's rates complete (fee, speculation and hedging parts) reach the hub.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  korvane::TCalcParam rates{};
  while (!spi_.Param(code, &rates) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(spi_.Param(code, &rates)) << code;
  EXPECT_EQ(field_text(rates.Contract.ExchangeNo), "DCE");
  EXPECT_EQ(field_text(rates.UserNo), "10001");
  EXPECT_GT(rates.SpecShortMarginRate + rates.SpecShortMarginPerLot, 0);
  EXPECT_GT(rates.CloseFeeRate + rates.CloseFeePerLot, 0);

  // Buy 2 to close: the carried short goes from 5 to 3.
  ASSERT_TRUE(Control("price m" + month + " 3800 3799 3801"));
  const size_t closing = spi_.Mark();
  // Above the ask (the market moves on): filled at whatever the ask is then.
  ASSERT_EQ(Insert(81, KstInsert("DCE", 'F', "M", month.c_str(), '2', 'B', 'C', 3850, 2)), 0);
  ASSERT_TRUE(spi_.WaitSince(closing, "close", 1));
  ASSERT_TRUE(spi_.WaitSince(closing, "match", 2));
  EXPECT_EQ(spi_.Since(closing, "close")[0].code, 2);
  std::vector<Event> moved = spi_.Since(closing, "position");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].code, 3);
  EXPECT_EQ(moved[0].text, std::string(field_text(carried.PositionNo)));
  korvane::TMatch close{};
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    for (auto& [number, match] : loader_.hub.data.matches)
      if (match.Offset == 'C' && field_text(match.Contract.CommodityNo) == "M") close = match;
  }
  ASSERT_EQ(close.MatchQty, 2);
  const double price = close.MatchPrice;
  EXPECT_NEAR(close.MatchFee, (price * rates.CloseFeeRate * 10 + rates.CloseFeePerLot) * 2, 1e-6);
  // Against the last settlement price, a short: (settlement - price) per unit.
  EXPECT_NEAR(close.MatchValue2, (carried.PreSettlePrice - price) * 2 * 10, 1e-6);
  EXPECT_NEAR(close.MatchValue3, (carried.OpenPrice - price) * 2 * 10, 1e-6);

  // Buy 1 to open: its fee at the open rates, its margin at the long ones.
  const size_t opening = spi_.Mark();
  ASSERT_EQ(Insert(82, KstInsert("DCE", 'F', "M", month.c_str(), '2', 'B', 'O', 3850, 1)), 0);
  ASSERT_TRUE(spi_.WaitSince(opening, "position", 1));
  korvane::TPosition opened = spi_.Positions().back();
  EXPECT_EQ(opened.PositionQty, 1);
  EXPECT_NEAR(opened.Deposit, (opened.OpenPrice * 10 * rates.SpecLongMarginRate + rates.SpecLongMarginPerLot) * 1,
              1e-6);
  EXPECT_GT(opened.Deposit, 0);
  korvane::TMatch open{};
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    for (auto& [number, match] : loader_.hub.data.matches)
      if (match.Offset == 'O' && field_text(match.Contract.CommodityNo) == "M") open = match;
  }
  ASSERT_EQ(open.MatchQty, 1);
  EXPECT_NEAR(open.MatchFee, open.MatchPrice * rates.OpenFeeRate * 10 + rates.OpenFeePerLot, 1e-6);
  EXPECT_GT(open.MatchFee, 0);
}

// With the combination switch on, the chain asks for the combinations: each
// is reported with its first leg's side and quantity and the legs' margins,
// then one closing report without a record.
TEST_F(KstOrders, CarriedCombinationsReachTheHubWithTheirLegs) {
  loader_.hub.data.switches[0] = 1;
  ASSERT_NO_FATAL_FAILURE(ReadyFor());
  ASSERT_TRUE(spi_.WaitSince(0, "comb", 2));
  std::vector<Event> reports = spi_.All("comb");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].context, 'N');
  EXPECT_EQ(reports[0].code, 2);
  EXPECT_EQ(reports[0].text.rfind("^10001^", 0), 0u);
  EXPECT_EQ(reports[1].context, 'Y');
  EXPECT_EQ(reports[1].text, "");
  korvane::TCombPosition combo;
  {
    std::lock_guard<std::mutex> guard(spi_.recordsLock);
    ASSERT_EQ(spi_.combos.size(), 1u);
    combo = spi_.combos[0];
  }
  EXPECT_EQ(field_text(combo.Contract.ExchangeNo), "DCE");
  EXPECT_EQ(field_text(combo.Contract.CommodityNo), "A");
  EXPECT_EQ(combo.Contract.CommodityType, 'm');  // two months of one commodity
  EXPECT_NE(field_text(combo.Contract.ContractNo1), field_text(combo.Contract.ContractNo2));
  EXPECT_EQ(combo.Direct, 'B');
  EXPECT_EQ(combo.Hedge, 'T');
  EXPECT_EQ(combo.Hedge2, 'T');
  EXPECT_EQ(field_text(combo.UserNo), "10001");
  EXPECT_GT(combo.CombAmount, 0);
}

}  // namespace
