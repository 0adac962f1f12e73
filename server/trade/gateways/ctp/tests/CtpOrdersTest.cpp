// Order requests, order-return tables, fill records and averages, and the
// checks on broker quantities and prices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CtpContract.h"
#include "CtpOrders.h"
#include "CtpctTrade.h"
#include "HeldReturns.h"
#include "GatewayKeys.h"
#include "RawTradeSpiStubs.h"

namespace ctp {
namespace {

using korvane::TMatch;
using korvane::TOrder;
using korvane::TOrderInsert;

// The base the request tests adjust: a buy to open of 2 lots at 68000, valid type '0'. Everything
// not set here is zero, so the second contract is empty and the order has one leg. The texts are
// copied without a length check and must fit their fields.
TOrderInsert make_order(const char* exchange, char type, const char* commodity, const char* contract, char orderType) {
  TOrderInsert order{};
  std::strcpy(order.Sign, "sim");
  std::strcpy(order.Contract.ExchangeNo, exchange);
  order.Contract.CommodityType = type;
  std::strcpy(order.Contract.CommodityNo, commodity);
  std::strcpy(order.Contract.ContractNo1, contract);
  order.Contract.CallOrPutFlag1 = 'N';
  order.Contract.CallOrPutFlag2 = 'N';
  std::strcpy(order.UserNo, "10001");
  order.OrderType = orderType;
  order.ValidType = '0';
  order.Direct = 'B';
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderPrice = 68000;
  order.OrderQty = 2;
  return order;
}

// Shared by the request tests and therefore constant; a test that needs another setting changes a
// copy.
const OrderContext kContext{"9999", "10001", "127.0.0.1", "00-11-22-33-44-55", false};

// Each row changes the order type, valid type or trigger and checks the four CTP codes that follow
// from them. The valid type fills two of them: '4' becomes time condition '1' with volume
// condition '3', and '3' with a minimum of 2 lots becomes '1' with '2'.
TEST(CtpOrderRequests, OrdinaryOrderFieldsByExchangeAndType) {
  struct Case {
    const char* exchange;
    char type;
    char validType;
    int minQty;
    char triggerMode, triggerCondition;
    char priceType, timeCondition, volumeCondition, contingent;
  } cases[] = {
      {"CFFEX", '1', '0', 0, 0, 0, 'G', '3', '1', '1'},  // market at CFFEX
      {"SHFE", '1', '0', 0, 0, 0, '1', '3', '1', '1'},   // market elsewhere
      {"SHFE", '2', '4', 0, 0, 0, '2', '1', '3', '1'},   // immediate and complete
      {"SHFE", '2', '3', 2, 0, 0, '2', '1', '2', '1'},   // minimum quantity
      {"SHFE", '2', '1', 0, 0, 0, '2', '5', '1', '1'},   // good till cancelled
      {"SHFE", '4', '2', 0, 0, 0, '2', '4', '1', '2'},   // stop limit, good till date
      {"DCE", '2', '5', 0, 'B', 'L', '2', '2', '1', 'H'},  // bid trigger, this section
      {"DCE", 'I', '0', 0, 0, 0, 0, '3', '1', '3'},      // take-profit: no price type of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.type + " " + c.validType);
    TOrderInsert order = make_order(c.exchange, 'F', "cu", "2309", c.type);
    order.ValidType = c.validType;
    order.ReqQty1 = c.minQty;
    // For order types '4' and 'I' the contingent code follows from the type itself. The DCE row
    // has the plain type '2', so there the trigger pair decides: 'B' with 'L' gives 'H'.
    order.TriggerMode = c.triggerMode;
    order.TriggerCondition = c.triggerCondition;
    CThostFtdcInputOrderField request = build_input_order(order, 41, kContext);
    EXPECT_EQ(request.OrderPriceType, c.priceType);
    EXPECT_EQ(request.TimeCondition, c.timeCondition);
    EXPECT_EQ(request.VolumeCondition, c.volumeCondition);
    EXPECT_EQ(request.ContingentCondition, c.contingent);
    // The request number is sent twice, as the number 41 and as text padded to 12 digits. Equal
    // width makes the text order of references agree with their numeric order.
    EXPECT_STREQ(request.OrderRef, "000000000041");
    EXPECT_EQ(request.RequestID, 41);
    EXPECT_STREQ(request.InstrumentID, "cu2309");
    EXPECT_STREQ(request.InvestorID, "10001");
    EXPECT_STREQ(request.BrokerID, "9999");
  }
}

// Covers how the offset is chosen when a force close is asked for, and how a swap fills the second
// position of the combined flags.
TEST(CtpOrderRequests, OffsetsHedgesAndSwapLegs) {
  TOrderInsert order = make_order("SHFE", 'F', "cu", "2309", '2');
  order.Offset = 'C';
  order.ForceClose = 'Y';
  order.Hedge = 'B';
  order.Direct = 'S';
  CThostFtdcInputOrderField request = build_input_order(order, 7, kContext);
  EXPECT_EQ(request.Direction, '1');
  // '2' is CTP's force close. ForceClose 'Y' takes precedence over the plain close that the offset
  // 'C' would give, and the reason and the user flag have to be sent along with it.
  EXPECT_EQ(request.CombOffsetFlag[0], '2');
  EXPECT_EQ(request.CombHedgeFlag[0], '3');
  EXPECT_EQ(request.ForceCloseReason, '1');
  EXPECT_EQ(request.UserForceClose, 1);

  // A swap of two months closes the second while it opens the first.
  TOrderInsert swap = make_order("SHFE", 'F', "cu", "2309", 'B');
  std::strcpy(swap.Contract.ContractNo2, "2310");
  // Replaces the 'F' given to make_order; together with the second contract this makes the order a
  // two-leg one.
  swap.Contract.CommodityType = 's';
  CThostFtdcInputOrderField swapRequest = build_input_order(swap, 8, kContext);
  EXPECT_EQ(swapRequest.OrderPriceType, '2');
  EXPECT_EQ(swapRequest.IsSwapOrder, 1);
  // The order's own offset 'O' applies to the first leg and its opposite to the second, while the
  // single hedge 'T' is used for both legs.
  EXPECT_EQ(swapRequest.CombOffsetFlag[0], '0');
  EXPECT_EQ(swapRequest.CombOffsetFlag[1], '1');
  EXPECT_EQ(swapRequest.CombHedgeFlag[1], '1');
}

TEST(CtpOrderRequests, BestPriceOnlyInTheOlderBuildAtCffex) {
  TOrderInsert order = make_order("CFFEX", 'F', "IF", "2309", '1');
  order.BestPrice = 1;
  OrderContext older = kContext;
  // With this flag the BestPrice request is honoured as price type '3'. Without it the same order
  // goes out as an ordinary CFFEX market order, 'G'.
  older.bestPriceBuild = true;
  EXPECT_EQ(build_input_order(order, 1, older).OrderPriceType, '3');
  EXPECT_EQ(build_input_order(order, 1, kContext).OrderPriceType, 'G');
}

TEST(CtpOrderRequests, ExerciseAndAbandonmentByExchange) {
  // DCE and GFEX have abandonment sent as an exercise, action '1', with volume 0, although the
  // order asks for 3. INE takes a real abandonment, action '2', and keeps the 3 lots. The close
  // offset 'C' also differs: '4' at SHFE and '1' in the DCE, GFEX, CFFEX and ZCE rows.
  struct Case {
    const char* exchange;
    char type, offset, autoClose;
    int volume;
    char action, offsetFlag, closeFlag, reserve;
  } cases[] = {
      {"DCE", '6', 'C', 'N', 0, '1', '1', '1', '0'},   // abandon by exercising nothing
      {"GFEX", '6', 'C', 'Y', 0, '1', '1', '0', '0'},
      {"SHFE", '5', 'C', 'Y', 3, '1', '4', '0', '0'},
      {"INE", '6', 'O', 'N', 3, '2', '3', '1', '0'},
      {"CFFEX", '5', 'C', 'N', 3, '1', '1', '0', '1'},
      {"ZCE", '5', 'C', 'N', 3, '1', '1', '1', '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.type);
    TOrderInsert order = make_order(c.exchange, 'O', "m", "2309", c.type);
    order.OrderQty = 3;
    order.Offset = c.offset;
    order.AutoClose = c.autoClose;
    CThostFtdcInputExecOrderField request = build_exec_order(order, 12, kContext);
    EXPECT_EQ(request.Volume, c.volume);
    EXPECT_EQ(request.ActionType, c.action);
    EXPECT_EQ(request.OffsetFlag, c.offsetFlag);
    // AutoClose 'Y' gives '0' and 'N' gives '1', except at CFFEX: its row has 'N' and still
    // expects '0', with the wish to keep the position carried by the reserve flag '1' instead.
    EXPECT_EQ(request.CloseFlag, c.closeFlag);
    EXPECT_EQ(request.ReservePositionFlag, c.reserve);
    // '2' is CTP's long position: an option is exercised by its holder, whatever the offset of the
    // order.
    EXPECT_EQ(request.PosiDirection, '2');
    EXPECT_STREQ(request.ExecOrderRef, "000000000012");
  }
}

// A quote is one order with two sides: the order's first set of price, quantity, offset and hedge
// is the bid, the set ending in 2 is the ask.
TEST(CtpOrderRequests, QuoteSidesAndReferences) {
  TOrderInsert order = make_order("SHFE", 'O', "cu", "2309", '8');
  order.OrderPrice = 100;
  order.OrderQty = 1;
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderPrice2 = 101;
  order.OrderQty2 = 2;
  order.Offset2 = 'C';
  order.Hedge2 = 'B';
  std::strcpy(order.QuoteRequestNo, "FQ77");
  CThostFtdcInputQuoteField request = build_quote(order, 41, kContext);
  // One request number uses up three references: 41 for the quote, 42 for the ask and 43 for the
  // bid. The numbers that follow a quote must therefore not be given to another order.
  EXPECT_STREQ(request.QuoteRef, "000000000041");
  EXPECT_STREQ(request.AskOrderRef, "000000000042");
  EXPECT_STREQ(request.BidOrderRef, "000000000043");
  EXPECT_EQ(request.BidPrice, 100);
  EXPECT_EQ(request.BidVolume, 1);
  EXPECT_EQ(request.BidOffsetFlag, '0');
  EXPECT_EQ(request.BidHedgeFlag, '1');
  EXPECT_EQ(request.AskPrice, 101);
  EXPECT_EQ(request.AskVolume, 2);
  EXPECT_EQ(request.AskOffsetFlag, '1');
  EXPECT_EQ(request.AskHedgeFlag, '3');
  // Ties the quote to the enquiry it answers.
  EXPECT_STREQ(request.ForQuoteSysID, "FQ77");
}

TEST(CtpOrderRequests, EnquirySelfCloseAndCombinationRequests) {
  TOrderInsert ask = make_order("SHFE", 'O', "cu", "2309C60000", '7');
  CThostFtdcInputForQuoteField enquiry = build_for_quote(ask, 41, kContext);
  EXPECT_STREQ(enquiry.ForQuoteRef, "000000000041");
  EXPECT_STREQ(enquiry.ExchangeID, "SHFE");
  EXPECT_STREQ(enquiry.IPAddress, "127.0.0.1");

  // Self-close: the flag by order type, and no host address (the record has none).
  for (char type : {'F', 'G'}) {
    TOrderInsert order = make_order("DCE", 'O', "m", "2309", type);
    order.OrderQty = 4;
    order.Hedge = 'B';
    CThostFtdcInputOptionSelfCloseField request = build_self_close(order, 7, kContext);
    // Type 'F' gives flag '1' and 'G' gives '3'. order_from_self_close must read the same pairs
    // back, or an order would change its type on its return.
    EXPECT_EQ(request.OptSelfCloseFlag, type == 'F' ? '1' : '3');
    EXPECT_EQ(request.Volume, 4);
    EXPECT_EQ(request.HedgeFlag, '3');
    EXPECT_EQ(request.RequestID, 7);
    EXPECT_STREQ(request.OptionSelfCloseRef, "000000000007");
    EXPECT_STREQ(request.UserID, "10001");
  }

  // One code covers the hedges of both legs, and their order counts: 'T' then 'B' is '6', 'B' then
  // 'T' is '7'. The pair 'S' and 'T' gives '1', the same as two 'T' legs.
  struct Hedge {
    char first, second, code;
  } hedges[] = {{'T', 'T', '1'}, {'T', 'B', '6'}, {'B', 'B', '3'}, {'B', 'T', '7'}, {'S', 'T', '1'}};
  for (const Hedge& h : hedges) EXPECT_EQ(comb_hedge_of(h.first, h.second), h.code) << h.first << h.second;

  // Combine and split; DCE names a combination the exchange's way.
  struct Comb {
    const char* exchange;
    char commodityType, orderType, direct;
    const char* prefix;  // the first three characters sent ('?' as built)
    char combDirection;
  } combs[] = {
      {"DCE", 'u', 'C', 'B', "?LS", '0'},  {"DCE", 'u', 'E', 'S', "?ES", '1'},  {"GFEX", 'e', 'C', 'S', "?ES", '0'},
      {"DCE", 'P', 'C', 'S', "PRT", '0'},  {"DCE", 'P', 'C', 'B', nullptr, '0'}, {"ZCE", 'u', 'C', 'B', nullptr, '0'},
  };
  // The renaming follows the direction and not the order type: a buy takes "LS" and a sell "ES"
  // after the first letter. A DCE bull spread is built as BUL, so it is sent as BLS when bought
  // and BES when sold. Type 'P' is renamed to PRT for a sell only, and ZCE names stay as built.
  for (const Comb& c : combs) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.commodityType + c.direct);
    TOrderInsert order = make_order(c.exchange, c.commodityType, "a", "2305", c.orderType);
    std::strcpy(order.Contract.ContractNo2, "2309");
    order.Direct = c.direct;
    order.Hedge = 'T';
    order.Hedge2 = 'B';
    order.OrderQty = 3;
    // Reads the start of the order as a two-leg record. This holds only while Sign and the
    // contract fields lie at the same offsets in both types, so a field inserted in one of them
    // breaks it.
    const std::string plain = contract_to_ctp(*reinterpret_cast<const gateway::TwoLeg*>(&order));
    // The comparisons below index the first three characters, so a shorter name has to end the
    // test here.
    ASSERT_GE(plain.size(), 3u);
    CThostFtdcInputCombActionField request = build_comb_action(order, 9, kContext);
    EXPECT_EQ(request.CombDirection, c.combDirection);
    EXPECT_EQ(request.Direction, c.direct == 'B' ? '0' : '1');
    // The hedges 'T' and 'B' set above, joined into one code as in the hedge table.
    EXPECT_EQ(request.HedgeFlag, '6');
    EXPECT_EQ(request.Volume, 3);
    EXPECT_STREQ(request.CombActionRef, "000000000009");
    const std::string sent = request.InstrumentID;
    // The prefix is overwritten in place: the length and everything after the third character must
    // stay the same.
    ASSERT_EQ(sent.size(), plain.size());
    std::string expected = plain.substr(0, 3);
    // Starts from the name as built and replaces the characters the mask spells out. A null mask
    // expects no change at all.
    for (int i = 0; c.prefix != nullptr && i < 3; ++i)
      if (c.prefix[i] != '?') expected[i] = c.prefix[i];
    EXPECT_EQ(sent.substr(0, 3), expected);
    EXPECT_EQ(sent.substr(3), plain.substr(3));
  }
}

// The broker's refusal of an enquiry can come back before the send returns:
// marking the enquiry sent afterwards must not hide the refusal.
TEST(CtpOrderReturns, AnEnquiryRefusedBeforeItsSendReturnedStaysRefused) {
  // The order has no state yet, so marking succeeds: it moves to '3', takes the operator and is
  // copied into the report.
  TOrder sent{};
  TOrder report{};
  EXPECT_TRUE(mark_enquiry_sent(nullptr, sent, "10001", &report));
  EXPECT_EQ(sent.OrderState, '3');
  EXPECT_STREQ(sent.OperNo, "10001");
  EXPECT_EQ(report.OrderState, '3');
  EXPECT_STREQ(report.OperNo, "10001");
  TOrder refused{};
  // A refusal that has already been recorded. State 'B' must make the marking return false and
  // leave the state, the error code and the text as they are.
  refused.OrderState = 'B';
  refused.ErrorCode = 16;
  std::strcpy(refused.ErrorText, "refused");
  EXPECT_FALSE(mark_enquiry_sent(nullptr, refused, "10001"));
  EXPECT_EQ(refused.OrderState, 'B');
  EXPECT_EQ(refused.ErrorCode, 16);
  EXPECT_STREQ(refused.ErrorText, "refused");
}

TEST(CtpOrderReturns, ExerciseReturnsAndTheirStates) {
  // The result is looked at first. 'n' means there is none yet, and then the submit status
  // decides: submit '1' is '7' with 'n', but '9' once the result is 'c'.
  struct State {
    char submit, result, state;
  } states[] = {{'0', '0', '3'}, {'1', 'c', '9'}, {'0', 'n', '1'}, {'1', 'n', '7'}, {'2', 'n', '8'},
                {'3', 'n', 'E'}, {'4', 'n', 'B'}, {'5', 'n', 'B'}, {'6', 'n', 'B'}, {'9', 'n', 'N'}};
  for (const State& s : states) EXPECT_EQ(exec_state_of(s.submit, s.result), s.state) << s.submit << s.result;

  // The reverse of build_exec_order. At DCE and GFEX an exercise of 0 lots is an abandonment, type
  // '6', while 2 lots are a real exercise, '5'. At SHFE the action decides, so volume 0 with
  // action '1' is still '5'.
  struct Case {
    const char* exchange;
    char action;
    int volume;
    char type;
  } cases[] = {{"DCE", '1', 0, '6'}, {"GFEX", '1', 0, '6'}, {"DCE", '1', 2, '5'}, {"SHFE", '2', 2, '6'},
               {"SHFE", '1', 0, '5'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.action + std::to_string(c.volume));
    CThostFtdcExecOrderField r{};
    std::strcpy(r.ExchangeID, c.exchange);
    std::strcpy(r.InstrumentID, "m2309-C-3000");
    std::strcpy(r.InvestorID, "10001");
    std::strcpy(r.UserID, "10001");
    std::strcpy(r.ExecOrderSysID, "E1");
    std::strcpy(r.ExecOrderLocalID, "L1");
    std::strcpy(r.InsertDate, "20230911");
    std::strcpy(r.InsertTime, "10:01:02");
    std::strcpy(r.CancelTime, "10:05:00");
    r.ActionType = c.action;
    r.Volume = c.volume;
    r.OffsetFlag = '1';
    r.HedgeFlag = '1';
    r.CloseFlag = '0';
    r.OrderSubmitStatus = '3';
    r.ExecResult = 'n';
    r.BrokerExecOrderSeq = 12;
    TOrder o{};
    // A leftover value, to show that the conversion sets the filled quantity back to 0 instead of
    // keeping it.
    o.MatchQty = 5;
    order_from_exec(r, "sim", nullptr, o);
    EXPECT_EQ(o.Insert.OrderType, c.type);
    EXPECT_EQ(o.Insert.OrderQty, c.volume);
    EXPECT_EQ(o.MatchQty, 0);
    // The broker's sequence 12 padded with zeros, plus a letter for the family: 'e' here, 'f' for
    // a quote and 'o' for the order of a fill. The letter keeps equal sequences of different
    // families apart.
    EXPECT_STREQ(o.OrderNo, "0000000000000000012e");
    EXPECT_EQ(o.OrderState, 'E');
    EXPECT_EQ(o.Insert.Direct, 'N');
    EXPECT_EQ(o.Insert.Offset, 'C');
    EXPECT_EQ(o.Insert.Hedge, 'T');
    EXPECT_EQ(o.Insert.AutoClose, 'Y');
    EXPECT_EQ(o.Insert.OrderWay, 'E');
    EXPECT_STREQ(o.Insert.Contract.ExchangeNo, c.exchange);
    EXPECT_STREQ(o.InsertDateTime, "2023-09-11 10:01:02");
    EXPECT_STREQ(o.UpdateNo, "10001");
    // The return is given no date to go with its cancel time, so only the part after the ten date
    // characters is compared.
    EXPECT_EQ(std::string(o.LastDateTime).substr(10), " 10:05:00");
    EXPECT_EQ(o.WorkingQty, c.volume);  // accepted: all of it still works
    EXPECT_TRUE(wants_funds(o));
  }
}

// The bid goes to the first set of fields and the ask to the second, as in build_quote. If the
// sides were swapped here, later fills would be added to the wrong one.
TEST(CtpOrderReturns, QuoteReturnPutsTheAskSideInTheSecondFields) {
  CThostFtdcQuoteField r{};
  std::strcpy(r.ExchangeID, "SHFE");
  std::strcpy(r.InstrumentID, "cu2309");
  std::strcpy(r.InvestorID, "10001");
  std::strcpy(r.QuoteSysID, "Q9");
  r.BidPrice = 68000;
  r.BidVolume = 1;
  r.BidOffsetFlag = '0';
  r.BidHedgeFlag = '1';
  r.AskPrice = 68100;
  r.AskVolume = 2;
  // '3' is CTP's close today and becomes 'T', not the 'C' of a plain close.
  r.AskOffsetFlag = '3';
  r.AskHedgeFlag = '3';
  r.QuoteStatus = '3';
  r.BrokerQuoteSeq = 41;
  TOrder o{};
  order_from_quote(r, "sim", nullptr, o);
  EXPECT_EQ(o.Insert.OrderType, '8');
  // A quote both buys and sells, so its direction is neither 'B' nor 'S'.
  EXPECT_EQ(o.Insert.Direct, 'A');
  EXPECT_EQ(o.Insert.OrderPrice, 68000);
  EXPECT_EQ(o.Insert.OrderQty, 1);
  EXPECT_EQ(o.Insert.Offset, 'O');
  EXPECT_EQ(o.Insert.Hedge, 'T');
  EXPECT_EQ(o.Insert.OrderPrice2, 68100);
  EXPECT_EQ(o.Insert.OrderQty2, 2);
  EXPECT_EQ(o.Insert.Offset2, 'T');
  EXPECT_EQ(o.Insert.Hedge2, 'B');
  EXPECT_STREQ(o.OrderNo, "0000000000000000041f");
  EXPECT_STREQ(o.SystemNo2, "Q9");
  EXPECT_EQ(o.OrderState, '4');
  EXPECT_EQ(o.WorkingQty, 3);  // both sides work
  EXPECT_STREQ(o.OrderCurrencyNo2, "CNY");
}

TEST(CtpOrderReturns, CombinationReturnsAndSelfCloses) {
  // The single hedge code is split into one hedge per leg, the reverse of comb_hedge_of: '6' is
  // 'T' and 'B', '7' is 'B' and 'T'. The last row has an unknown direction and status, for which
  // the values already in the order must remain.
  struct Case {
    char hedgeFlag, combDirection, actionStatus;
    char hedge, hedge2, type, state;
  } cases[] = {{'3', '0', 'a', 'B', 'B', 'C', '1'}, {'6', '1', 'b', 'T', 'B', 'E', '3'},
               {'7', '0', 'c', 'B', 'T', 'C', 'B'}, {'1', '9', 'z', 'T', 'T', 'X', 'Q'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.hedgeFlag) + c.combDirection + c.actionStatus);
    CThostFtdcCombActionField r{};
    std::strcpy(r.ExchangeID, "DCE");
    std::strcpy(r.InstrumentID, "SP a2305&a2309");
    std::strcpy(r.InvestorID, "10001");
    std::strcpy(r.ActionLocalID, "123");
    std::strcpy(r.TradingDay, "20230911");
    r.Direction = '1';
    r.Volume = 2;
    r.HedgeFlag = c.hedgeFlag;
    r.CombDirection = c.combDirection;
    r.ActionStatus = c.actionStatus;
    TOrder o{};
    o.Insert.OrderType = 'X';  // unchanged by an unknown direction
    o.OrderState = 'Q';        // and by an unknown status
    order_from_comb_action(r, "sim", nullptr, o);
    EXPECT_EQ(o.Insert.Hedge, c.hedge);
    EXPECT_EQ(o.Insert.Hedge2, c.hedge2);
    EXPECT_EQ(o.Insert.OrderType, c.type);
    EXPECT_EQ(o.OrderState, c.state);
    EXPECT_EQ(o.Insert.Direct, 'S');
    EXPECT_EQ(o.Insert.OrderQty, 2);
    // This number comes from the local action id, with the letter in front, unlike the sequence
    // numbers of the other families.
    EXPECT_STREQ(o.OrderNo, "C0000000000000000123");
    // The return is given no time, so the text ends with the date and has no trailing blank.
    EXPECT_STREQ(o.InsertDateTime, "2023-09-11");
    EXPECT_STREQ(o.Insert.Contract.ContractNo2, "2309");
  }
  // An id longer than 19 digits loses its end: of these 23 digits the last four are cut. Two ids
  // that differ only there would get the same order number.
  EXPECT_EQ(comb_action_no("12345678901234567890123"), "C123456789012345678" "9");

  for (char flag : {'1', '3'}) {
    CThostFtdcOptionSelfCloseField r{};
    std::strcpy(r.ExchangeID, "DCE");
    std::strcpy(r.InstrumentID, "m2309-C-3000");
    std::strcpy(r.InvestorID, "10001");
    std::strcpy(r.OptionSelfCloseSysID, "S1");
    r.OptSelfCloseFlag = flag;
    r.Volume = 3;
    r.HedgeFlag = '1';
    r.OrderSubmitStatus = '0';
    r.ExecResult = 'n';
    TOrder o{};
    // The order number of a self-close is handed in by the caller and stored unchanged, not
    // derived from a broker sequence.
    order_from_self_close(r, "sim", nullptr, "1_" + std::string(1, flag) + "_m2309-C-3000", o);
    EXPECT_EQ(o.Insert.OrderType, flag == '1' ? 'F' : 'G');
    // Submit status '0' without a result gives '1', the same as for an exercise.
    EXPECT_EQ(o.OrderState, '1');
    EXPECT_EQ(o.Insert.OrderQty, 3);
    EXPECT_EQ(std::string(o.OrderNo), "1_" + std::string(1, flag) + "_m2309-C-3000");
    EXPECT_STREQ(o.SystemNo, "S1");
  }
}

// Orders and enquiries as "<kind>:<order type>", in report order.
class FamilySpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnOrder(korvane::IRawTradeApi*, const TOrder* order, int, char) override {
    reports.push_back(std::string("order:") + order->Insert.OrderType);
  }
  void OnEnquiry(korvane::IRawTradeApi*, const void*, int, char) override { reports.push_back("enquiry"); }
  std::vector<std::string> reports;
};

// Calls the broker's callbacks directly, without a connection, and watches what reaches the SPI
// before and after the login is ready.
TEST(CtpOrderReturns, FamiliesHeldUntilReadyExceptCombinations) {
  CtpctTrade adapter(CtpBuild{true, "CtpV6Gateway", "none.so"});
  FamilySpi spi;
  adapter.SetSpi(&spi);
  gateway::copy_field(adapter.GetLogin()->Sign, "sim");
  CThostFtdcQuoteField quote{};
  std::strcpy(quote.ExchangeID, "SHFE");
  std::strcpy(quote.InstrumentID, "cu2309");
  CThostFtdcExecOrderField exec{};
  std::strcpy(exec.ExchangeID, "DCE");
  std::strcpy(exec.InstrumentID, "m2309-C-3000");
  exec.ActionType = '1';
  exec.Volume = 1;
  CThostFtdcForQuoteRspField enquiry{};
  std::strcpy(enquiry.ExchangeID, "SHFE");
  std::strcpy(enquiry.InstrumentID, "cu2309C60000");
  CThostFtdcCombActionField comb{};
  std::strcpy(comb.ExchangeID, "DCE");
  std::strcpy(comb.InstrumentID, "SP a2305&a2309");
  comb.CombDirection = '1';
  // A copy of the good exercise that differs in its negative volume alone, so nothing else can be
  // the reason why it is not reported.
  CThostFtdcExecOrderField broken = exec;
  broken.Volume = -1;

  // The order of these calls is the order expected after the replay. The combination comes third
  // but is reported first, because it does not wait.
  adapter.OnRtnQuote(&quote);
  adapter.OnRtnExecOrder(&broken);
  adapter.OnRtnCombAction(&comb);  // at once, before the login is ready
  adapter.OnRtnExecOrder(&exec);
  adapter.OnRtnForQuoteRsp(&enquiry);
  // A null return must be ignored: it adds no report now and none in the replay.
  adapter.OnRtnQuote(nullptr);
  EXPECT_EQ(spi.reports, (std::vector<std::string>{"order:E"}));
  EXPECT_EQ(adapter.query_list().pending_count(), 0u);  // and it asked for nothing
  // Readiness replays the held ones in arrival order; the broken one is skipped.
  adapter.hooks().Run(SessionPoint::kReadyReplay);
  EXPECT_EQ(spi.reports, (std::vector<std::string>{"order:E", "order:8", "order:5", "enquiry"}));
  // From then on at once.
  adapter.OnRtnQuote(&quote);
  EXPECT_EQ(spi.reports.back(), "order:8");
}

TEST(CtpOrderReturns, StatusTypeAndValidityTables) {
  // The filled quantity matters for a cancelled order, status '5': with nothing filled it ends as
  // '9', with 3 lots filled as 'A'. An unknown status becomes 'N' instead of being taken for a
  // known one.
  struct State {
    char status;
    int traded;
    char state;
  } states[] = {{'0', 2, '6'}, {'1', 1, '5'}, {'2', 1, 'A'}, {'3', 0, '4'}, {'4', 0, 'B'}, {'5', 0, '9'},
                {'5', 3, 'A'}, {'a', 0, '1'}, {'b', 0, '2'}, {'c', 0, 'H'}, {'x', 0, 'N'}};
  for (const State& s : states) EXPECT_EQ(order_state_of(s.status, s.traded), s.state) << s.status << s.traded;

  // The price type alone is not enough. '2' is a limit order '2', a stop limit '4' when the
  // contingent code is '2', 'I' when that is '3', and a swap 'B' when the CTP order type is '5'.
  struct Type {
    char priceType, contingent, ctpType, type;
  } types[] = {{'1', '1', '0', '1'}, {'G', '2', '0', '3'}, {'2', '3', '0', 'I'}, {'2', '2', '0', '4'},
               {'2', '1', '0', '2'}, {'2', '1', '5', 'B'}, {'9', '1', '0', 'N'}};
  for (const Type& t : types) EXPECT_EQ(order_type_of(t.priceType, t.contingent, t.ctpType), t.type) << t.priceType;

  // The volume condition is what separates the two immediate kinds, time condition '1': '3' gives
  // '4' and '1' gives '3'. Time conditions '3' and '6' both become '0', so this mapping cannot be
  // reversed exactly.
  struct Valid {
    char time, volume, valid;
  } valids[] = {{'1', '3', '4'}, {'1', '1', '3'}, {'2', '1', '5'}, {'3', '1', '0'},
                {'4', '1', '2'}, {'5', '1', '1'}, {'6', '1', '0'}, {'9', '1', 'N'}};
  for (const Valid& v : valids) EXPECT_EQ(valid_type_of(v.time, v.volume), v.valid) << v.time << v.volume;
}

TEST(CtpOrderReturns, WorkingQuantityOnlyWhileWorking) {
  TOrder order{};
  order.Insert.OrderQty = 5;
  order.MatchQty = 2;
  order.OrderState = '5';
  EXPECT_EQ(working_qty(order), 3);
  // The quantities still leave 5 - 2 = 3 lots and the state is unchanged, but this flag alone
  // brings the working quantity to 0.
  order.StateFlag1 = 'Y';
  EXPECT_EQ(working_qty(order), 0);
  order.StateFlag1 = 'N';
  // A filled order has nothing working, even though the quantities here would still give 3.
  order.OrderState = '6';
  EXPECT_EQ(working_qty(order), 0);
}

// Every part starts from a record that passes, or from a zeroed one, and breaks one field at a
// time. An empty problem text means that the record is accepted.
TEST(CtpBrokerChecks, NegativeOrNonFiniteFiguresAreRefused) {
  CThostFtdcTradeField fill{};
  fill.Volume = 1;
  fill.Price = 100;
  EXPECT_TRUE(fill_problem(fill).empty());
  // A fill of 0 lots is refused as well as a negative one, whereas the other returns below accept
  // a volume of 0.
  for (int volume : {0, -1}) {
    fill.Volume = volume;
    EXPECT_FALSE(fill_problem(fill).empty()) << volume;
  }
  // Put back to a good volume, so that the price is the only fault in the next loop.
  fill.Volume = 1;
  for (double price : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    fill.Price = price;
    EXPECT_FALSE(fill_problem(fill).empty());
    TMatch match{};
    // The conversion refuses the same fills by itself and leaves the record untouched, so a caller
    // has to look at its result before using the match.
    EXPECT_FALSE(match_from_trade(fill, "sim", nullptr, match));
    EXPECT_EQ(match.MatchQty, 0);
  }

  CThostFtdcOrderField order{};
  EXPECT_TRUE(order_return_problem(order).empty());
  order.VolumeTraded = -1;
  EXPECT_FALSE(order_return_problem(order).empty());
  // Cleared again, so that the next refusal is due to the original quantity alone.
  order.VolumeTraded = 0;
  order.VolumeTotalOriginal = -5;
  EXPECT_FALSE(order_return_problem(order).empty());

  CThostFtdcInvestorPositionDetailField detail{};
  EXPECT_TRUE(position_detail_problem(detail).empty());
  detail.CloseVolume = -1;
  EXPECT_FALSE(position_detail_problem(detail).empty());
  detail.CloseVolume = 0;
  // NaN is neither below nor above 0, so a plain test for negative figures would let it through.
  detail.Margin = std::nan("");
  EXPECT_FALSE(position_detail_problem(detail).empty());

  // The other order families: a negative volume or a broken quote price is skipped.
  CThostFtdcExecOrderField exec{};
  EXPECT_TRUE(exec_return_problem(exec).empty());
  exec.Volume = -1;
  EXPECT_FALSE(exec_return_problem(exec).empty());
  CThostFtdcQuoteField quote{};
  EXPECT_TRUE(quote_return_problem(quote).empty());
  quote.AskVolume = -2;
  EXPECT_FALSE(quote_return_problem(quote).empty());
  quote.AskVolume = 0;
  quote.BidPrice = std::nan("");
  EXPECT_FALSE(quote_return_problem(quote).empty());
  CThostFtdcCombActionField comb{};
  comb.Volume = -1;
  EXPECT_FALSE(comb_action_problem(comb).empty());
  CThostFtdcOptionSelfCloseField close{};
  EXPECT_TRUE(self_close_problem(close).empty());
  close.Volume = -1;
  EXPECT_FALSE(self_close_problem(close).empty());
}

// A night fill whose calendar date and trading day differ: traded on 4 May at 21:05, it belongs to
// 5 May. The fill number is built from the trade date and the time text from the trading day, so
// the two must not be exchanged.
TEST(CtpFills, RecordFromBrokerFill) {
  CThostFtdcTradeField trade{};
  std::strcpy(trade.InvestorID, "10001");
  std::strcpy(trade.ExchangeID, "SHFE");
  std::strcpy(trade.InstrumentID, "cu2309");
  std::strcpy(trade.TradeID, "77");
  std::strcpy(trade.TradeDate, "20230504");
  std::strcpy(trade.TradingDay, "20230505");
  std::strcpy(trade.TradeTime, "21:05:00");
  trade.Direction = '0';
  trade.OffsetFlag = '3';
  trade.HedgeFlag = '1';
  trade.Price = 68000;
  trade.Volume = 2;
  trade.BrokerOrderSeq = 41;
  TMatch match{};
  ASSERT_TRUE(match_from_trade(trade, "sim", nullptr, match));
  EXPECT_STREQ(match.Sign, "sim");
  EXPECT_STREQ(match.Contract.CommodityNo, "CU");
  EXPECT_EQ(match.Direct, 'B');
  EXPECT_EQ(match.Offset, 'T');
  EXPECT_EQ(match.Hedge, 'T');
  EXPECT_STREQ(match.OrderNo, "0000000000000000041o");
  EXPECT_EQ(std::string(match.MatchNo), gateway::fill_no("20230504", "77", "SHFE", 'B'));
  // The byte 1 stands where a daytime fill has a blank. The literal is split because a hex escape
  // runs on over following hex digits and would swallow the 21 of the hour.
  EXPECT_EQ(std::string(match.MatchDateTime), std::string("2023-05-05\x01" "21:05:00"));
  EXPECT_EQ(match.MatchQty, 2);
  EXPECT_STREQ(match.CurrencyNo, "CNY");
}

TEST(CtpFills, NightSeparatorFromTheHour) {
  // The change to the night separator lies between 20:59:59 and 21:05:00. Byte 1 sorts below a
  // blank, so in a plain text comparison the night fills of a trading day come before its daytime
  // fills, as they do in the session.
  struct Case {
    const char* time;
    std::string text;
  } cases[] = {{"14:59:59", "2023-05-05 14:59:59"},
               {"21:05:00", std::string("2023-05-05\x01" "21:05:00")},
               {"20:59:59", "2023-05-05 20:59:59"},
               {"23:30:00", std::string("2023-05-05\x01" "23:30:00")},
               {"09:00:00", "2023-05-05 09:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(match_datetime("20230505", c.time), c.text) << c.time;
}

TEST(CtpFunds, RecordFromBrokerFunds) {
  // The risk is the share of the balance that is tied up: (100 + 1 + 250) / 1000 = 0.351, and 1000
  // / 2000 = 0.5 for the dollar account. With a balance of 0 there is nothing to divide by, and
  // the full rate 1.0 is expected.
  struct Case {
    const char* currency;
    double balance, frozenMargin, frozenFee, margin, risk, pre;
  } cases[] = {
      {"CNY", 1000, 100, 1, 250, 0.351, 900},
      {"CNY", 0, 0, 0, 0, 1.0, 900},  // an empty account: no division by zero
      {"USD", 2000, 0, 0, 1000, 0.5, 700},  // dollar accounts take the earlier deposit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    CThostFtdcTradingAccountField account{};
    std::strcpy(account.AccountID, "10001");
    std::strcpy(account.CurrencyID, c.currency);
    // The two earlier figures are kept different to show which one was taken: 900 for CNY, 700 for
    // USD.
    account.PreBalance = 900;
    account.PreDeposit = 700;
    account.Balance = c.balance;
    account.FrozenMargin = c.frozenMargin;
    account.FrozenCommission = c.frozenFee;
    account.CurrMargin = c.margin;
    account.PositionProfit = 30;
    account.Deposit = 50;
    account.Withdraw = 20;
    korvane::TMoney money{};
    money_from_ctp(account, "sim", money);
    EXPECT_NEAR(money.RiskRate, c.risk, 1e-12);
    EXPECT_EQ(money.PreBalance, c.pre);
    EXPECT_STREQ(money.CurrencyNo, c.currency);
    // The floating profit of 30 is taken out of the balance, so the empty account ends at -30; the
    // result is not held at 0.
    EXPECT_EQ(money.StaticEquity, c.balance - 30);
    // Paid in less paid out: 50 - 20.
    EXPECT_EQ(money.NetCashInOut, 30);
    // Despite its name, this field takes the current margin and not the 50 paid in.
    EXPECT_EQ(money.Deposit, c.margin);
  }
}

// Leaves the contract empty. Spread tests that use it unchanged can tell the legs apart by the
// direction of the fill alone.
TMatch fill_of(char direct, int qty, double price) {
  TMatch fill{};
  fill.Direct = direct;
  fill.MatchQty = qty;
  fill.MatchPrice = price;
  return fill;
}

TEST(CtpFills, AveragesOfPlainAndQuoteOrders) {
  SpreadLegBook legs;
  TOrder order{};
  order.Insert.Direct = 'B';
  order.Insert.OrderType = '2';
  order.Insert.OrderQty = 6;
  order.OrderState = '5';
  order.MatchQty = 3;
  order.MatchPrice = 99;
  // The average is weighted by quantity: (3 * 99 + 2 * 100) / 5 = 99.4.
  ASSERT_TRUE(apply_fill(order, fill_of('B', 2, 100), legs));
  EXPECT_EQ(order.MatchQty, 5);
  EXPECT_NEAR(order.MatchPrice, 99.4, 1e-9);
  EXPECT_EQ(order.WorkingQty, 1);  // what still works once the fill is applied (6 - 5)

  // The other side of an order with nothing filled: the price stays (no division by zero).
  TOrder empty{};
  empty.Insert.Direct = 'B';
  empty.MatchPrice = 5;
  apply_fill(empty, fill_of('S', 1, 10), legs);
  EXPECT_EQ(empty.MatchPrice, 5);
  EXPECT_EQ(empty.MatchQty, 0);

  TOrder quote{};
  // Type '8' keeps two averages, chosen by the direction of the fill. The sells go to the second
  // set, (2 * 101 + 2 * 103) / 4 = 102, and the buy to the first, so neither side disturbs the
  // other.
  quote.Insert.OrderType = '8';
  apply_fill(quote, fill_of('S', 2, 101), legs);
  apply_fill(quote, fill_of('S', 2, 103), legs);
  apply_fill(quote, fill_of('B', 1, 99), legs);
  EXPECT_EQ(quote.MatchQty2, 4);
  EXPECT_EQ(quote.MatchPrice2, 102);
  EXPECT_EQ(quote.MatchQty, 1);
  EXPECT_EQ(quote.MatchPrice, 99);
}

TEST(CtpFills, SpreadLegsLevelBeforeTheOrderMoves) {
  for (char direct : {'B', 'S'}) {
    SCOPED_TRACE(direct);
    SpreadLegBook legs;
    TOrder order{};
    // The book finds an order's legs by this id.
    order.OrderId = 41;
    order.Insert.Direct = direct;
    // A second contract number is what makes this a spread order: its fills then go through the
    // leg book before they count.
    std::strcpy(order.Insert.Contract.ContractNo2, "2310");
    // One leg alone is no spread lot yet: the call returns false and the order stays at 0. The
    // fill of the other leg completes the lot and moves the order by 1.
    EXPECT_FALSE(apply_fill(order, fill_of('B', 1, 10), legs));
    EXPECT_EQ(order.MatchQty, 0);
    EXPECT_TRUE(apply_fill(order, fill_of('S', 1, 4), legs));
    EXPECT_EQ(order.MatchQty, 1);
    // The price is the leg in the order's own direction less the other one: 10 - 4 = 6 for a buy,
    // 4 - 10 = -6 for a sell. A negative spread price is therefore valid.
    EXPECT_EQ(order.MatchPrice, direct == 'S' ? -6 : 6);
  }
}

// After a new login the hub sets the order's filled quantity back to 0 and
// the broker replays the day's leg fills: counted from a cleared book they
// give the one lot again, never two.
TEST(CtpFills, ReplayedLegFillsCountOnceAfterTheBookIsCleared) {
  SpreadLegBook legs;
  TOrder order{};
  order.OrderId = 7;
  order.Insert.Direct = 'B';
  order.Insert.OrderQty = 1;
  order.OrderState = '5';
  std::strcpy(order.Insert.Contract.ContractNo2, "2309");
  // One lot on each leg; run twice to act as the original fills and their replay.
  auto day = [&] {
    apply_fill(order, fill_of('B', 1, 10), legs);
    apply_fill(order, fill_of('S', 1, 4), legs);
  };
  day();
  ASSERT_EQ(order.MatchQty, 1);
  order.MatchQty = 0;  // the hub's reset at the login answer
  // Has to go with the reset of the filled quantity: with the old legs left in place, each leg
  // would stand at 2 after the replay.
  legs.Clear();
  day();
  EXPECT_EQ(order.MatchQty, 1);
  // MatchPrice was not reset, yet the 6 left from the first run has no weight because the filled
  // quantity was 0.
  EXPECT_EQ(order.MatchPrice, 6);
}

TEST(CtpFills, EndedOrdersLeaveTheBookOnceTheirLegsAreLevel) {
  SpreadLegBook legs;
  TOrder order{};
  order.OrderId = 8;
  order.Insert.Direct = 'B';
  order.Insert.OrderQty = 2;
  order.OrderState = '5';
  std::strcpy(order.Insert.Contract.ContractNo2, "2309");
  apply_fill(order, fill_of('B', 1, 10), legs);
  order.OrderState = '9';  // cancelled while its other leg's fill is on its way
  // The order has ended, but its legs stand at 1 and 0, so the entry has to stay. If it were
  // removed, the late fill would find empty legs and the lot would never be counted.
  legs.ForgetEnded(order);
  EXPECT_EQ(legs.size(), 1u);
  apply_fill(order, fill_of('S', 1, 4), legs);
  EXPECT_EQ(order.MatchQty, 1);
  // Now both legs stand at 1 and the order is over, so no half lot is lost by removing the entry.
  legs.ForgetEnded(order);
  EXPECT_EQ(legs.size(), 0u);
  // A working order keeps its legs.
  order.OrderId = 9;
  order.OrderState = '5';
  apply_fill(order, fill_of('B', 1, 10), legs);
  apply_fill(order, fill_of('S', 1, 4), legs);
  legs.ForgetEnded(order);
  // Level legs are not enough for removal while the state is '5', since more fills can follow.
  EXPECT_EQ(legs.size(), 1u);
}

TEST(CtpHeldReturns, KeptUpToTheLimitWithOneDropNotice) {
  // Room for two records of 40 bytes: the third would bring the total to 120, past the limit of
  // 100.
  HeldReturns<int> held(100);
  const char record[40] = {};
  bool first = false;
  EXPECT_TRUE(held.hold(1, record, sizeof record, &first));
  EXPECT_TRUE(held.hold(2, record, sizeof record, &first));
  EXPECT_FALSE(first);
  EXPECT_TRUE(held.hold(3, record, sizeof record, &first));  // past 100 bytes: dropped
  EXPECT_TRUE(first);
  // Dropped like the third, yet still answered with true, so the caller does not handle it itself.
  // The flag is written again at every drop, which turns it back to false here.
  EXPECT_TRUE(held.hold(4, record, sizeof record, &first));
  EXPECT_FALSE(first);
  std::vector<int> replayed;
  // The first round hands over the two kept records, the second finds the list empty and sets the
  // ready state.
  held.replay([&](int kind, const std::vector<char>&) { replayed.push_back(kind); });
  EXPECT_EQ(replayed, (std::vector<int>{1, 2}));
  EXPECT_FALSE(held.hold(5, record, sizeof record));  // ready: handled at once
  held.reset();
  // The reset ended the ready state and cleared the byte count, so the record is kept again. A
  // kept record does not write the flag.
  EXPECT_TRUE(held.hold(6, record, sizeof record, &first));
  EXPECT_FALSE(first);  // a new session counts again
}

TEST(CtpFills, StraddleLegsByStrikeAndLegsByOrderId) {
  SpreadLegBook legs;
  TOrder order{};
  order.OrderId = 5;
  order.Insert.Direct = 'B';
  // In this type both legs can be bought, so the direction cannot tell them apart. The strike and
  // the call or put flag of the fill are compared with the order's first leg instead.
  order.Insert.Contract.CommodityType = 'd';
  std::strcpy(order.Insert.Contract.StrikePrice1, "560");
  order.Insert.Contract.CallOrPutFlag1 = 'C';
  std::strcpy(order.Insert.Contract.ContractNo2, "2309");
  TMatch call = fill_of('B', 1, 10);
  std::strcpy(call.Contract.StrikePrice1, "560");
  call.Contract.CallOrPutFlag1 = 'C';
  TMatch put = fill_of('B', 1, 4);  // bought too, but the other leg
  std::strcpy(put.Contract.StrikePrice1, "560");
  put.Contract.CallOrPutFlag1 = 'P';
  EXPECT_FALSE(apply_fill(order, call, legs));
  EXPECT_TRUE(apply_fill(order, put, legs));
  EXPECT_EQ(order.MatchPrice, 6);

  // A new order in the same memory but with another id starts with empty legs.
  order = TOrder{};
  // The legs belong to the id and not to the address of the order, so a reused object cannot
  // inherit the legs of the order before it.
  order.OrderId = 6;
  order.Insert.Direct = 'B';
  std::strcpy(order.Insert.Contract.ContractNo2, "2310");
  EXPECT_FALSE(apply_fill(order, fill_of('S', 1, 4), legs));
  EXPECT_EQ(order.MatchQty, 0);
  // The entry of order 5 is still there beside the new one: entries stay until ForgetEnded or
  // Clear removes them.
  EXPECT_EQ(legs.size(), 2u);
}

}  // namespace
}  // namespace ctp
