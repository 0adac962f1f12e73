// Stock-option requests built from the hub's orders, order, lock and fill
// returns read into the hub's records, and the averages a fill moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "EtfOrders.h"

using ctpetf::EtfContracts;
using gateway::copy_field;
using korvane::TMatch;
using korvane::TOrder;
using korvane::TOrderInsert;

namespace {

class EtfOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    CThostFtdcInstrumentField option{};
    copy_field(option.ExchangeID, "SSE");
    copy_field(option.InstrumentID, "10005001");
    copy_field(option.InstrumentCode, "510050C2306M02700");
    contracts.AddInstrument(option);
    context.brokerNo = "2001";
    context.loginUser = "20001";
  }
  TOrderInsert Request(const char* exchange, const char* id, char type) {
    TOrderInsert in{};
    auto& key = *reinterpret_cast<gateway::TwoLeg*>(&in);
    EXPECT_TRUE(contracts.contract_to_local("S1", exchange, id, key));
    copy_field(in.UserNo, "20001");
    in.OrderType = type;
    in.Direct = 'B';
    in.Offset = 'O';
    in.Hedge = 'T';
    in.OrderQty = 3;
    in.OrderPrice = 0.15;
    in.ValidType = '0';
    return in;
  }
  EtfContracts contracts;
  ctp::OrderContext context;
};

}  // namespace

TEST_F(EtfOrders, RequestsByRoute) {
  // Market orders: an SSE stock as 'G', an option as '3'.
  TOrderInsert stock = Request("SSE", "600000", '1');
  auto stockOrder = ctpetf::build_order(stock, 7, context, contracts);
  EXPECT_EQ(stockOrder.OrderPriceType, 'G');
  EXPECT_STREQ(stockOrder.InstrumentID, "600000");
  TOrderInsert option = Request("SSE", "10005001", '1');
  auto optionOrder = ctpetf::build_order(option, 8, context, contracts);
  EXPECT_EQ(optionOrder.OrderPriceType, '3');
  EXPECT_STREQ(optionOrder.InstrumentID, "10005001");
  EXPECT_STREQ(optionOrder.ExchangeID, "SSE");
  EXPECT_STREQ(optionOrder.OrderRef, "000000000008");
  EXPECT_EQ(optionOrder.CombHedgeFlag[0], '1');
  // A covered sale carries hedge code '4'.
  option.OrderType = '2';
  option.Hedge = 'R';
  option.Direct = 'S';
  auto covered = ctpetf::build_order(option, 9, context, contracts);
  EXPECT_EQ(covered.CombHedgeFlag[0], '4');
  EXPECT_EQ(covered.OrderPriceType, '2');
  EXPECT_EQ(covered.Direction, '1');

  // A quote of order 100: references 100, 101 (ask) and 102 (bid).
  TOrderInsert quote = Request("SSE", "10005001", '8');
  quote.Hedge2 = 'R';
  auto q = ctpetf::build_quote(quote, 100, context, contracts);
  EXPECT_STREQ(q.QuoteRef, "000000000100");
  EXPECT_STREQ(q.AskOrderRef, "000000000101");
  EXPECT_STREQ(q.BidOrderRef, "000000000102");
  EXPECT_EQ(q.AskHedgeFlag, '4');
  EXPECT_STREQ(q.InstrumentID, "10005001");

  // Lock of the underlying with the client's own address from the login.
  korvane::TLogin login{};
  copy_field(login.ClientIp, "10.1.2.3");
  copy_field(login.ClientMac, "00-11-22-33-44-55");
  TOrderInsert lock = Request("SSE", "510050", 'Q');
  lock.OrderQty = 10000;
  auto l = ctpetf::build_lock(lock, 12, context, contracts, login);
  EXPECT_EQ(l.LockType, '1');
  EXPECT_STREQ(l.InstrumentID, "510050");
  EXPECT_STREQ(l.ExchangeID, "SSE");
  EXPECT_STREQ(l.LockRef, "000000000012");
  EXPECT_EQ(l.Volume, 10000);
  EXPECT_STREQ(l.IPAddress, "10.1.2.3");
  EXPECT_STREQ(l.MacAddress, "00-11-22-33-44-55");
  lock.OrderType = 'R';
  EXPECT_EQ(ctpetf::build_lock(lock, 13, context, contracts, login).LockType, '2');
}

TEST_F(EtfOrders, OrderReturnsIntoTheHubOrder) {
  struct Case {
    const char* name;
    char priceType;
    char contingent;
    double stopPrice;
    int brokerSeq;
    char hedge;
    char wantType;
    const char* wantNo;
    char wantHedge;
  } cases[] = {
      {"local id in 20 zeros", '2', '1', 0, 0, '1', '2', "00000000000000000123", 'T'},
      {"broker sequence", '2', '1', 0, 45, '1', '2', "0000000000000000045o", 'T'},
      {"stop 1.0 keeps the sequence rule", '2', '5', 1.0, 0, '1', '2', "00000000000000000123", 'T'},
      {"stop 1.01 takes the local id", '2', '5', 1.01, 45, '1', '2', "123", 'T'},
      {"best price as market", '3', '1', 0, 0, '4', '1', "00000000000000000123", 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CThostFtdcOrderField r{};
    copy_field(r.ExchangeID, "SSE");
    copy_field(r.InstrumentID, "10005001");
    copy_field(r.InvestorID, "20001");
    copy_field(r.OrderLocalID, "123");
    r.OrderPriceType = c.priceType;
    r.ContingentCondition = c.contingent;
    r.StopPrice = c.stopPrice;
    r.BrokerOrderSeq = c.brokerSeq;
    r.CombHedgeFlag[0] = c.hedge;
    r.CombOffsetFlag[0] = '0';
    r.Direction = '0';
    r.OrderStatus = '0';
    r.VolumeTraded = 1;
    r.VolumeTotalOriginal = 1;
    r.TimeCondition = '3';
    TOrder o{};
    o.OrderId = 77;
    ctpetf::order_to_local(r, o, contracts, "S1");
    EXPECT_EQ(o.Insert.OrderType, c.wantType);
    EXPECT_STREQ(o.OrderNo, c.wantNo);
    EXPECT_EQ(o.Insert.Hedge, c.wantHedge);
    EXPECT_EQ(o.OrderState, '6');
    EXPECT_EQ(+o.OrderId, 77);  // a return never overwrites the hub's id
    EXPECT_STREQ(o.Insert.Sign, "S1");
    EXPECT_EQ(o.Insert.Contract.CommodityType, 'O');
    EXPECT_STREQ(o.Insert.Contract.CommodityNo, "510050M");
  }
}

TEST_F(EtfOrders, LockReturnAsOrderQ) {
  CThostFtdcLockField r{};
  copy_field(r.ExchangeID, "SSE");
  copy_field(r.InstrumentID, "510050");
  copy_field(r.InvestorID, "20001");
  copy_field(r.LockLocalID, "L1");
  copy_field(r.LockSysID, "S77");
  r.LockType = '1';
  r.Volume = 10000;
  r.LockStatus = 'b';
  TOrder o{};
  ctpetf::lock_to_local(r, o, contracts, "S1");
  EXPECT_EQ(o.Insert.OrderType, 'Q');
  EXPECT_EQ(o.OrderState, '6');
  EXPECT_EQ(+o.MatchQty, 10000);
  EXPECT_EQ(+o.Insert.OrderQty, 10000);
  EXPECT_STREQ(o.OrderNo, "L1");
  EXPECT_STREQ(o.SystemNo, "S77");
  EXPECT_EQ(o.Insert.Contract.CommodityType, 'T');
  r.LockStatus = 'a';
  r.LockType = '2';
  ctpetf::lock_to_local(r, o, contracts, "S1");
  EXPECT_EQ(o.Insert.OrderType, 'R');
  EXPECT_EQ(o.OrderState, '1');
  EXPECT_EQ(+o.MatchQty, 0);
}

TEST_F(EtfOrders, FillTimesSwitchSeparatorAt22) {
  EXPECT_EQ(ctpetf::match_datetime("20230601", "22:05:00"), std::string("2023-06-01\x01" "22:05:00"));
  EXPECT_EQ(ctpetf::match_datetime("20230601", "21:59:59"), "2023-06-01 21:59:59");
  CThostFtdcTradeField t{};
  copy_field(t.ExchangeID, "SSE");
  copy_field(t.InstrumentID, "10005001");
  copy_field(t.InvestorID, "20001");
  copy_field(t.TradeID, "12345");
  copy_field(t.TradeDate, "20230601");
  copy_field(t.TradeTime, "10:00:00");
  t.Direction = '1';
  t.OffsetFlag = '1';
  t.HedgeFlag = '4';
  t.Price = 0.2;
  t.Volume = 3;
  t.BrokerOrderSeq = 9;
  TMatch m{};
  ASSERT_TRUE(ctpetf::trade_to_local(t, m, contracts, "S1"));
  EXPECT_EQ(m.Hedge, 'R');
  EXPECT_EQ(m.Direct, 'S');
  EXPECT_EQ(m.Offset, 'C');
  EXPECT_STREQ(m.OrderNo, "0000000000000000009o");
  EXPECT_STREQ(m.Contract.CommodityNo, "510050M");
  EXPECT_STREQ(m.MatchDateTime, "2023-06-01 10:00:00");
  t.Volume = 0;  // checked where it enters
  TMatch untouched{};
  EXPECT_FALSE(ctpetf::trade_to_local(t, untouched, contracts, "S1"));
  EXPECT_EQ(untouched.Sign[0], 0);
}

TEST_F(EtfOrders, FillAveragesNeverDivideByZero) {
  TOrder order{};
  order.Insert.Direct = 'B';
  order.Insert.OrderType = '2';
  order.Insert.OrderQty = 8;
  order.OrderState = '5';
  TMatch fill{};
  fill.Direct = 'B';
  fill.MatchQty = 2;
  fill.MatchPrice = 100;
  ctpetf::apply_fill(order, fill);
  EXPECT_EQ(+order.WorkingQty, 6);  // what still works once the fill is applied
  fill.MatchQty = 3;
  fill.MatchPrice = 99;
  ctpetf::apply_fill(order, fill);
  EXPECT_EQ(+order.WorkingQty, 3);
  EXPECT_EQ(+order.MatchQty, 5);
  EXPECT_DOUBLE_EQ(+order.MatchPrice, 99.4);
  // A fill of the other side takes its part out of the average.
  fill.Direct = 'S';
  fill.MatchQty = 1;
  fill.MatchPrice = 97;
  ctpetf::apply_fill(order, fill);
  EXPECT_EQ(+order.MatchQty, 5);
  EXPECT_DOUBLE_EQ(+order.MatchPrice, (5 * 99.4 - 97) / 5);
  // Nothing filled yet: the other side leaves the price as it was.
  TOrder fresh{};
  fresh.Insert.Direct = 'B';
  ctpetf::apply_fill(fresh, fill);
  EXPECT_EQ(+fresh.MatchPrice, 0);
  EXPECT_TRUE(std::isfinite(+fresh.MatchPrice));
  // A quote's sell fills go to its ask side.
  TOrder quote{};
  quote.Insert.OrderType = '8';
  fill.MatchQty = 2;
  fill.MatchPrice = 0.3;
  ctpetf::apply_fill(quote, fill);
  EXPECT_EQ(+quote.MatchQty2, 2);
  EXPECT_DOUBLE_EQ(+quote.MatchPrice2, 0.3);
  EXPECT_EQ(+quote.MatchQty, 0);
}

TEST_F(EtfOrders, OtherReturnsAndRequests) {
  // Exercise: the submit status alone gives the state.
  CThostFtdcExecOrderField exec{};
  copy_field(exec.ExchangeID, "SSE");
  copy_field(exec.InstrumentID, "10005001");
  exec.ActionType = '1';
  exec.Volume = 2;
  exec.HedgeFlag = '4';
  exec.BrokerExecOrderSeq = 5;
  const char states[][2] = {{'0', '1'}, {'1', '7'}, {'2', '8'}, {'3', 'E'}, {'4', 'B'}, {'6', 'B'}, {'9', 'N'}};
  for (auto& s : states) {
    exec.OrderSubmitStatus = s[0];
    TOrder o{};
    ctpetf::exec_to_local(exec, o, contracts, "S1");
    EXPECT_EQ(o.OrderState, s[1]) << s[0];
    EXPECT_EQ(o.Insert.OrderType, '5');
    EXPECT_EQ(o.Insert.Hedge, 'R');
    EXPECT_STREQ(o.OrderNo, "0000000000000000005e");
  }
  // A quote: bid side first, ask second.
  CThostFtdcQuoteField quote{};
  copy_field(quote.ExchangeID, "SSE");
  copy_field(quote.InstrumentID, "10005001");
  quote.BidPrice = 0.14;
  quote.AskPrice = 0.16;
  quote.BidVolume = 3;
  quote.AskVolume = 4;
  quote.QuoteStatus = '3';
  TOrder q{};
  ctpetf::quote_to_local(quote, q, contracts, "S1");
  EXPECT_EQ(q.Insert.OrderType, '8');
  EXPECT_EQ(q.Insert.Direct, 'A');
  EXPECT_EQ(+q.Insert.OrderQty, 3);
  EXPECT_EQ(+q.Insert.OrderQty2, 4);
  EXPECT_EQ(q.OrderState, '4');
  // A combination action from another connection: numbered with a leading C.
  CThostFtdcCombActionField comb{};
  copy_field(comb.ExchangeID, "SSE");
  copy_field(comb.InstrumentID, "10005001");
  copy_field(comb.ActionLocalID, "42");
  comb.CombDirection = '0';
  comb.HedgeFlag = '3';
  comb.ActionStatus = 'b';
  TOrder c{};
  ctpetf::comb_to_local(comb, c, contracts, "S1");
  EXPECT_STREQ(c.OrderNo, "C0000000000000000042");
  EXPECT_EQ(c.Insert.OrderType, 'C');
  EXPECT_EQ(c.Insert.Hedge2, 'B');
  EXPECT_EQ(c.OrderState, '3');

  TOrderInsert split = Request("SSE", "10005001", 'E');
  split.Hedge = split.Hedge2 = 'B';
  auto action = ctpetf::build_comb_action(split, 21, context, contracts);
  EXPECT_EQ(action.CombDirection, '1');
  EXPECT_EQ(action.HedgeFlag, '3');
  EXPECT_STREQ(action.CombActionRef, "000000000021");
  auto enquiry = ctpetf::build_for_quote(Request("SSE", "10005001", '7'), 22, context, contracts);
  EXPECT_STREQ(enquiry.ForQuoteRef, "000000000022");
  EXPECT_STREQ(enquiry.InstrumentID, "10005001");

  korvane::TBillQry bill{};
  bill.BillType = 'M';
  copy_field(bill.BillDate, "2021-03-15");
  EXPECT_EQ(ctpetf::settlement_day(bill), "202103");
  bill.BillType = 'D';
  EXPECT_EQ(ctpetf::settlement_day(bill), "20210315");
}

TEST_F(EtfOrders, QuoteRequestNoticeNamesTheOptionAndTheTime) {
  CThostFtdcForQuoteRspField r{};
  copy_field(r.TradingDay, "20230601");
  copy_field(r.InstrumentID, "10005001");
  copy_field(r.ForQuoteSysID, "000000000042");
  copy_field(r.ForQuoteTime, "10:15:30");
  copy_field(r.ExchangeID, "SSE");
  const korvane::TEnquiryNotice notice = ctpetf::enquiry_notice(r, contracts, "S1");
  EXPECT_STREQ(notice.Sign, "S1");
  EXPECT_STREQ(notice.Contract.ExchangeNo, "SSE");
  EXPECT_EQ(notice.Contract.CommodityType, 'O');
  EXPECT_STREQ(notice.Contract.CommodityNo, "510050M");
  EXPECT_STREQ(notice.Contract.ContractNo1, "2306");
  EXPECT_STREQ(notice.Contract.StrikePrice1, "02700");
  EXPECT_EQ(notice.Contract.CallOrPutFlag1, 'C');
  EXPECT_STREQ(notice.EnquiryNo, "000000000042");
  EXPECT_EQ(notice.Flag1, 'A');
  EXPECT_EQ(notice.Flag2, 'P');
  EXPECT_STREQ(notice.EnquiryTime, "20230601 10:15:30");
}
