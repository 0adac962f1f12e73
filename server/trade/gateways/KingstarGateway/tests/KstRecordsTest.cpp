// The Kingstar conversions without a kit: contract codes both ways, the
// order-like records into hub orders, the bank records, the position book's
// keys and its first-in first-out closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GatewayTransfer.h"
#include "KstCodes.h"
#include "KstOrderRecords.h"
#include "KstTrade.h"
#include "RawTradeSpiStubs.h"

namespace {

using gateway::copy_field;
using gateway::field_text;
using korvane::TOrder;
namespace ks = KingstarAPI;

// The context handed to the order conversions below. Its day equals the insert date in KitOrder,
// so an expected change time such as 2023-06-01 09:31:00 does not tell which of the two supplied
// the date.
kingstar::RecordContext RecordsContext() {
  kingstar::RecordContext context;
  context.sign = "kst";
  context.today = "2023-06-01";
  // Only code 31 is translated and other codes return the message unchanged. A record text of
  // "31:no money" must therefore end up as "mapped 31", while "accepted", which has no leading
  // code, never shows a mapped text.
  context.mapLeadingCode = [](int code, const std::string& message) {
    return code == 31 ? std::string("mapped 31") : message;
  };
  return context;
}

// Which reported orders ask for the funds again: no fill yet, a state of
// 3, 6, 9, A, B, F, I, or the auxiliary flag.
TEST(KstMoneyRefresh, TheRuleByFillsStateAndFlag) {
  // The rows isolate one reason at a time. The first has no fill but a state outside the list, the
  // next seven have a fill and a listed state, and {1, '4', 'Y'} has only the flag. The rows that
  // want nothing have a fill, an unlisted state and no flag.
  struct Case {
    int matched;
    char state;
    char flag;
    bool wants;
  } cases[] = {
      {0, '4', 'N', true},  {1, '3', 'N', true},  {1, '6', 'N', true},  {1, '9', 'N', true},
      {1, 'A', 'N', true},  {1, 'B', 'N', true},  {1, 'F', 'N', true},  {1, 'I', 'N', true},
      {1, '4', 'Y', true},  {1, '4', 'N', false}, {2, '5', 'N', false}, {1, 'C', 'N', false},
      {1, '0', 'N', false},
  };
  for (const Case& c : cases) {
    korvane::TOrder order{};
    order.MatchQty = c.matched;
    order.OrderState = c.state;
    order.StateFlag2 = c.flag;
    EXPECT_EQ(kingstar::OrderWantsMoney(order), c.wants) << c.matched << " " << c.state << " " << c.flag;
  }
}

// Each code is split into a key and the key is written back as a code. The two codes match except
// for "a2605&a2605", which has no prefix going in and gets "SPL " coming out, so a spread of equal
// months is recognised without one.
TEST(KstCodes, KitCodesAndKeysBothWays) {
  struct Case {
    const char* exchange;
    const char* code;
    char type;
    const char* commodity;
    const char* month1;
    const char* month2;
    char option;
    const char* strike;
    const char* back;  // the kit code written from the key
  } cases[] = {
      {"DCE", "m2605-C-3000", 'O', "M", "2605", "", 'C', "3000", "m2605-C-3000"},
      {"DCE", "a2605", 'F', "A", "2605", "", 'N', "", "a2605"},
      {"CZCE", "SR2605", 'F', "SR", "605", "", 'N', "", "SR2605"},
      {"CZCE", "SR2401-C-6000", 'O', "SR", "401", "", 'C', "6000", "SR2401-C-6000"},
      {"DCE", "SP a2605&a2609", 'm', "A", "2605", "2609", 'N', "", "SP a2605&a2609"},
      {"DCE", "SPC a2605&m2605", 'c', "A&M", "2605", "2605", 'N', "", "SPC a2605&m2605"},
      {"DCE", "a2605&a2605", 'J', "A", "2605", "2605", 'N', "", "SPL a2605&a2605"},
      {"CFFEX", "IF2606", 'F', "IF", "2606", "", 'N', "", "IF2606"},
      // Dashless options with "MS" outside SHFE, DCE, CFFEX, INE and GFEX.
      {"CZCE", "SR2605MSC5000", 'O', "SR", "605MS", "", 'C', "5000", "SR2605MSC5000"},
      {"CZCE", "SR2605MSP4800", 'O', "SR", "605MS", "", 'P', "4800", "SR2605MSP4800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new map for each case, so the exchange looked up at the end of the loop can only have been
    // learned from this one conversion.
    kingstar::CommodityExchanges exchanges;
    gateway::TwoLeg key{};
    ASSERT_TRUE(kingstar::ContractToLocal(&exchanges, "kst", c.exchange, c.code, key));
    EXPECT_EQ(key.CommodityType, c.type);
    EXPECT_EQ(field_text(key.CommodityNo), c.commodity);
    EXPECT_EQ(field_text(key.ContractNo1), c.month1);
    EXPECT_EQ(field_text(key.ContractNo2), c.month2);
    EXPECT_EQ(key.CallOrPutFlag1, c.option);
    EXPECT_EQ(field_text(key.StrikePrice1), c.strike);
    // The year supplies the decade digit that ZCE keys lack: with 2023, "605" becomes 2605 and
    // "401" becomes 2401. Keys of the other exchanges already hold four digits.
    EXPECT_EQ(kingstar::KeyToKitCode(key, 2023), c.back);
    // For two commodities, as in "A&M", only the first is looked up. Without an '&', find returns
    // npos and substr keeps the whole name.
    EXPECT_EQ(exchanges.Get(std::string(c.commodity).substr(0, std::string(c.commodity).find('&'))),
              kingstar::ToHubExchange(c.exchange));
  }
  // ZCE months take the decade of the trading year; a ZCE spread is an SPD one.
  gateway::TwoLeg zce{};
  // The key is filled by hand with months on both sides of a decade. With trading year 2019, "905"
  // becomes 1905, but "001" must become 2001 and not 1001, so the decade cannot simply be copied
  // from the year.
  copy_field(zce.ExchangeNo, "ZCE");
  zce.CommodityType = 'm';
  copy_field(zce.CommodityNo, "SR");
  copy_field(zce.ContractNo1, "905");
  copy_field(zce.ContractNo2, "001");
  EXPECT_EQ(kingstar::KeyToKitCode(zce, 2019), "SPD SR1905&SR2001");
  copy_field(zce.ExchangeNo, "SSE");
  EXPECT_EQ(kingstar::KeyToKitCode(zce, 2019), "");  // not an exchange of this kit
  gateway::TwoLeg bad{};
  std::string log;
  // Nothing follows the '&', so the second leg is empty and the conversion must return false and
  // say why in the log. The exchange map is null here, as this call has nothing to learn.
  EXPECT_FALSE(kingstar::ContractToLocal(nullptr, "kst", "DCE", "SP a2605&", bad, &log));
  EXPECT_NE(log.find("spreda split error"), std::string::npos);
  // The call or put letter and the strike are cut off, whether or not dashes separate them, which
  // leaves the code of the underlying month.
  EXPECT_EQ(kingstar::CalcParamCode("m2605-C-3000"), "m2605");
  EXPECT_EQ(kingstar::CalcParamCode("SR605C5000"), "SR605");
}

TEST(KstOrderRecords, StatusTablesAndTheCombinationNumber) {
  const std::pair<char, char> statuses[] = {{'0', '6'}, {'1', '5'}, {'2', 'A'}, {'3', '4'}, {'4', 'B'},
                                            {'a', '1'}, {'b', '2'}, {'c', 'H'}, {'x', 'N'}};
  for (auto [kit, hub] : statuses) EXPECT_EQ(kingstar::MapOrderStatus(kit, 0), hub) << kit;
  // Kit status '5' is the one status here whose result depends on the second argument, the traded
  // quantity: 0 gives '9' and 2 gives 'A'.
  EXPECT_EQ(kingstar::MapOrderStatus('5', 0), '9');  // cancelled untraded
  EXPECT_EQ(kingstar::MapOrderStatus('5', 2), 'A');  // cancelled after a fill
  // For submit status '3' the second argument, an execution result, decides the state. The
  // exercise order further down goes through the same pair, '3' with 'c', and also ends in '9'.
  EXPECT_EQ(kingstar::MapSubmitStatus('3', 'c'), '9');
  EXPECT_EQ(kingstar::MapSubmitStatus('3', 'x'), 'E');
  EXPECT_EQ(kingstar::MapSubmitStatus('5', 0), 'B');
  // The number is 'C' followed by the local id padded with zeros to 19 digits, so "12" gets 17
  // zeros and the whole is 20 characters long.
  EXPECT_EQ(kingstar::CombActionNo("12"), "C0000000000000000012");
  EXPECT_EQ(kingstar::CombActionNo("12").size(), 20u);
}

// The base record for the plain order cases: a resting limit order to sell 3 at 6500, closing
// today's position, valid for the day. Each case changes only the fields it is about, so a change
// here shifts the expectations of all of them.
ks::CThostFtdcOrderField KitOrder() {
  ks::CThostFtdcOrderField r{};
  copy_field(r.InvestorID, "10001");
  copy_field(r.InstrumentID, "SR2401");
  copy_field(r.ExchangeID, "CZCE");
  copy_field(r.OrderLocalID, "       12");
  copy_field(r.OrderSysID, "777");
  r.OrderPriceType = '2';
  r.ContingentCondition = '1';
  r.TimeCondition = '3';
  r.VolumeCondition = '1';
  r.Direction = '1';
  r.CombOffsetFlag[0] = '3';
  r.CombHedgeFlag[0] = '1';
  r.LimitPrice = 6500;
  r.VolumeTotalOriginal = 3;
  r.OrderStatus = '3';
  copy_field(r.InsertDate, "20230601");
  copy_field(r.InsertTime, "09:30:01");
  return r;
}

TEST(KstOrderRecords, PlainOrdersIntoHubOrders) {
  struct Case {
    const char* name;
    // The change may touch the order as well as the record, because ConvertOrder updates an order
    // in place and some results depend on what the order held before.
    void (*change)(ks::CThostFtdcOrderField&, TOrder&);
    void (*check)(const TOrder&);
  } cases[] = {
      {"limit order resting",
       [](ks::CThostFtdcOrderField&, TOrder&) {},
       [](const TOrder& o) {
         EXPECT_EQ(o.Insert.OrderType, '2');
         EXPECT_EQ(o.Insert.ValidType, '0');
         EXPECT_EQ(field_text(o.Insert.Contract.ExchangeNo), "ZCE");
         // The hub's ZCE months have three digits, so SR2401 is stored as 401.
         EXPECT_EQ(field_text(o.Insert.Contract.ContractNo1), "401");
         EXPECT_EQ(o.Insert.Direct, 'S');
         EXPECT_EQ(o.Insert.Offset, 'T');
         EXPECT_EQ(o.Insert.Hedge, 'T');
         EXPECT_EQ(o.OrderState, '4');
         EXPECT_EQ(field_text(o.InsertDateTime), "2023-06-01 09:30:01");
         EXPECT_EQ(o.Insert.OrderWay, 'E');
         EXPECT_EQ(field_text(o.OrderCurrencyNo), "CNY");
       }},
      {"touched limit", [](ks::CThostFtdcOrderField& r, TOrder&) { r.ContingentCondition = '2'; },
       [](const TOrder& o) { EXPECT_EQ(o.Insert.OrderType, '4'); }},
      {"touched market",
       [](ks::CThostFtdcOrderField& r, TOrder&) {
         // The trigger condition and the price type are read together: a touched order with price
         // type '2' becomes '4', and with price type '1' it becomes '3'.
         r.ContingentCondition = '2';
         r.OrderPriceType = '1';
       },
       [](const TOrder& o) { EXPECT_EQ(o.Insert.OrderType, '3'); }},
      {"fill and kill of all",
       [](ks::CThostFtdcOrderField& r, TOrder&) {
         r.TimeCondition = '1';
         r.VolumeCondition = '3';
       },
       [](const TOrder& o) { EXPECT_EQ(o.Insert.ValidType, '4'); }},
      {"valid type already set keeps its time",
       [](ks::CThostFtdcOrderField& r, TOrder& o) {
         o.Insert.ValidType = '5';
         copy_field(o.Insert.ValidTime, "2023-06-30");
         // The record now carries another time condition than the base one, yet the type and the
         // date the order already had must both survive.
         r.TimeCondition = '1';
       },
       [](const TOrder& o) {
         EXPECT_EQ(o.Insert.ValidType, '5');
         EXPECT_EQ(field_text(o.Insert.ValidTime), "2023-06-30");
       }},
      {"leading error code", [](ks::CThostFtdcOrderField& r, TOrder&) { copy_field(r.StatusMsg, "31:no money"); },
       [](const TOrder& o) { EXPECT_EQ(field_text(o.ErrorText), "mapped 31"); }},
      {"plain message kept", [](ks::CThostFtdcOrderField& r, TOrder&) { copy_field(r.StatusMsg, "accepted"); },
       [](const TOrder& o) { EXPECT_EQ(field_text(o.ErrorText), "accepted"); }},
      {"cancel time is the change time",
       [](ks::CThostFtdcOrderField& r, TOrder& o) {
         // Both times are present and the cancel time wins over the update time. The operator
         // already on the order is carried into UpdateNo.
         copy_field(r.CancelTime, "09:31:00");
         copy_field(r.UpdateTime, "09:30:30");
         copy_field(o.OperNo, "10001");
       },
       [](const TOrder& o) {
         EXPECT_EQ(field_text(o.LastDateTime), "2023-06-01 09:31:00");
         EXPECT_EQ(field_text(o.UpdateNo), "10001");
       }},
      {"working quantity from the order before the update",
       [](ks::CThostFtdcOrderField&, TOrder& o) {
         // The record's own traded volume is left at zero, so the one unit filled is known only
         // from the order: 3 − 1 leaves 2 working.
         o.OrderState = '5';
         o.Insert.OrderQty = 3;
         o.MatchQty = 1;
       },
       [](const TOrder& o) { EXPECT_EQ(o.WorkingQty, 2); }},
      {"a forced close by the broker", [](ks::CThostFtdcOrderField& r, TOrder&) { r.UserForceClose = 1; },
       [](const TOrder& o) { EXPECT_EQ(o.Insert.ForceClose, 'Y'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Record and order are rebuilt for each case, so no change leaks into the next. A failed
    // ASSERT_EQ leaves the whole test, so later cases do not run after it.
    ks::CThostFtdcOrderField r = KitOrder();
    TOrder order{};
    c.change(r, order);
    ASSERT_EQ(kingstar::ConvertOrder(order, r, RecordsContext()), 0);
    c.check(order);
  }
}

TEST(KstOrderRecords, TheOtherOrderKinds) {
  const kingstar::RecordContext context = RecordsContext();
  ks::CThostFtdcCombActionField comb{};
  copy_field(comb.InvestorID, "10001");
  copy_field(comb.ExchangeID, "DCE");
  copy_field(comb.InstrumentID, "SP a2305&a2309");
  copy_field(comb.ActionLocalID, "12");
  comb.CombDirection = '1';
  // One hedge flag of the record describes both legs: '7' is split into 'T' for the first and 'B'
  // for the second.
  comb.HedgeFlag = '7';
  // A combination action has its own status table: 'b' gives '3' here, while MapOrderStatus turns
  // the same letter into '2'.
  comb.ActionStatus = 'b';
  TOrder combined{};
  kingstar::ConvertCombAction(combined, comb, context);
  EXPECT_EQ(field_text(combined.OrderNo), "C0000000000000000012");
  EXPECT_EQ(combined.Insert.OrderType, 'E');
  EXPECT_EQ(combined.Insert.Hedge, 'T');
  EXPECT_EQ(combined.Insert.Hedge2, 'B');
  EXPECT_EQ(combined.OrderState, '3');
  comb.ActionStatus = 'z';  // unknown: the state stays
  // The same order is converted again, so the '3' checked next is the state left by the first
  // conversion and not a default.
  kingstar::ConvertCombAction(combined, comb, context);
  EXPECT_EQ(combined.OrderState, '3');

  ks::CThostFtdcExecOrderField exec{};
  copy_field(exec.ExchangeID, "DCE");
  copy_field(exec.InstrumentID, "m2309-C-3000");
  exec.ActionType = '1';
  // The zero volume matters: on DCE it marks an abandon, although the action type is '1'.
  exec.Volume = 0;
  exec.OrderSubmitStatus = '3';
  exec.ExecResult = 'c';
  // The flag runs against the usual reading of digits: '0' yields AutoClose 'Y'.
  exec.CloseFlag = '0';
  TOrder exercise{};
  kingstar::ConvertExecOrder(exercise, exec, context);
  EXPECT_EQ(exercise.Insert.OrderType, '6');  // DCE, volume 0: an abandon
  EXPECT_EQ(exercise.OrderState, '9');
  EXPECT_EQ(exercise.Insert.AutoClose, 'Y');

  ks::CThostFtdcQuoteField quote{};
  copy_field(quote.ExchangeID, "DCE");
  copy_field(quote.InstrumentID, "m2309-C-3000");
  // The bid side goes into the order's first set of price, quantity, offset and hedge, and the ask
  // side into the second. The single direction 'A' stands for both, so the sides differ in each
  // value to reveal a swap.
  quote.BidPrice = 100;
  quote.BidVolume = 2;
  quote.AskPrice = 110;
  quote.AskVolume = 3;
  quote.BidOffsetFlag = '0';
  quote.AskOffsetFlag = '1';
  quote.BidHedgeFlag = '1';
  quote.AskHedgeFlag = '3';
  quote.QuoteStatus = '3';
  TOrder quoted{};
  kingstar::ConvertQuote(quoted, quote, context);
  EXPECT_EQ(quoted.Insert.Direct, 'A');
  EXPECT_EQ(quoted.Insert.OrderPrice, 100);
  EXPECT_EQ(quoted.Insert.OrderQty, 2);
  EXPECT_EQ(quoted.Insert.Offset, 'O');
  EXPECT_EQ(quoted.Insert.Hedge, 'T');
  EXPECT_EQ(quoted.Insert.OrderPrice2, 110);
  EXPECT_EQ(quoted.Insert.OrderQty2, 3);
  EXPECT_EQ(quoted.Insert.Offset2, 'C');
  EXPECT_EQ(quoted.Insert.Hedge2, 'B');

  ks::CThostFtdcOptionSelfCloseField close{};
  copy_field(close.ExchangeID, "DCE");
  copy_field(close.InstrumentID, "m2309-C-3000");
  close.OptSelfCloseFlag = '1';
  close.OrderSubmitStatus = '4';
  TOrder selfClose{};
  // The order number is passed in by the caller and stored as given, unlike the combination
  // action, whose number is built from its local id.
  kingstar::ConvertSelfClose(selfClose, close, context, "7_1_m2309-C-3000");
  EXPECT_EQ(selfClose.Insert.OrderType, 'F');
  EXPECT_EQ(field_text(selfClose.OrderNo), "7_1_m2309-C-3000");
  EXPECT_EQ(selfClose.OrderState, 'B');
}

// ---- bank records ------------------------------------------------------------

class TransferLog : public korvane::stubs::IRawTradeSpiStub {
 public:
  // A call without a record still stores an empty one, so the three lists stay equally long and
  // their last elements belong to the same call. The record is copied, so later checks do not
  // depend on the caller's object.
  void OnBankTransfer(korvane::IRawTradeApi*, const korvane::TBankTransfer* t, int error, char last) override {
    records.push_back(t != nullptr ? *t : korvane::TBankTransfer{});
    errors.push_back(error);
    lasts.push_back(last);
  }
  std::vector<korvane::TBankTransfer> records;
  std::vector<int> errors;
  std::vector<char> lasts;
};

TEST(KstBankRecords, TransferListNoticesAndAnswers) {
  TransferLog spi;
  gateway::TransferSink sink;
  // The sink keeps a plain pointer, so the log is declared before it and outlives it.
  sink.spi = &spi;
  sink.sign = "kst";
  sink.currency = [](std::string_view kit) { return kingstar::ToHubCurrency(kit); };
  struct Serial {
    // In these rows the first digit of the trade code gives the initiator (2 is 'F', 1 is 'B') and
    // the last digit the direction (1 is 'I', 2 is 'O'). The state comes from the availability
    // flag first: '0' is 'T' and '2' is 's'. Only for '1' does the error decide between 'S' and
    // 'F'.
    const char* code;
    char availability;
    int error;
    const char* bankSerial;
    char initiator, direction, state;
    int bankNo;
  } serials[] = {
      {"202001", '1', 0, "88", 'F', 'I', 'S', 88},
      {"202002", '0', 0, "", 'F', 'O', 'T', 0},  // an empty bank serial leaves 0
      {"102001", '1', 5, "1", 'B', 'I', 'F', 1},
      {"202001", '2', 5, "1", 'F', 'I', 's', 1},  // repealed whatever the error
  };
  for (const Serial& s : serials) {
    ks::CThostFtdcTransferSerialField r{};
    copy_field(r.TradeCode, s.code);
    r.AvailabilityFlag = s.availability;
    r.ErrorID = s.error;
    copy_field(r.BankSerial, s.bankSerial);
    copy_field(r.CurrencyID, "RMB");
    copy_field(r.TradeDate, "20230601");
    copy_field(r.TradeTime, "10:00:00");
    gateway::transfer_from_serial(sink, &r, false);
    // The reference points into a vector that grows with each report, so it is taken anew in each
    // round and not kept past it.
    const korvane::TBankTransfer& t = spi.records.back();
    SCOPED_TRACE(s.code);
    EXPECT_EQ(t.TransferSource, s.initiator);
    EXPECT_EQ(t.TransferDirect, s.direction);
    EXPECT_EQ(t.TransferState, s.state);
    EXPECT_EQ(t.BankSerialNo, s.bankNo);
    EXPECT_EQ(field_text(t.CurrencyNo), "CNY");
    EXPECT_EQ(field_text(t.TransferTime), "2023-06-01 10:00:00");
  }
  ks::CThostFtdcRspRepealField repeal{};
  repeal.TransferStatus = '1';
  // The error number is set on purpose: the transfer status '1' alone must give 's'. The initiator
  // and direction come from the two arguments of the call, and the notice is reported as last.
  repeal.ErrorID = 9;
  gateway::transfer_from_notice(sink, &repeal, 'B', 'I');
  EXPECT_EQ(spi.records.back().TransferState, 's');
  EXPECT_EQ(spi.lasts.back(), 'Y');
  ks::CThostFtdcRspInfoField info{};
  info.ErrorID = 12;
  // The cast gives the null pointer its record type, which a plain nullptr does not carry. The
  // error must still reach the receiver, and false for the last answer arrives as 'N'.
  gateway::transfer_from_request(sink, static_cast<ks::CThostFtdcReqRepealField*>(nullptr), &info, 'O', false);
  EXPECT_EQ(spi.errors.back(), 12);  // reported without a record
  EXPECT_EQ(spi.lasts.back(), 'N');
}

// ---- the position book ---------------------------------------------------------

korvane::TMatch Fill(const char* exchange, const char* no, char direct, char offset, int qty, double price) {
  korvane::TMatch m{};
  copy_field(m.Sign, "kst");
  copy_field(m.Contract.ExchangeNo, exchange);
  m.Contract.CommodityType = 'F';
  copy_field(m.Contract.CommodityNo, "CU");
  copy_field(m.Contract.ContractNo1, "2309");
  copy_field(m.MatchNo, no);
  copy_field(m.UserNo, "10001");
  copy_field(m.MatchDateTime, "2023-06-01 09:30:00");
  m.Direct = direct;
  m.Offset = offset;
  m.Hedge = 'T';
  m.MatchQty = qty;
  m.MatchPrice = price;
  return m;
}

korvane::TPosition Loaded(const char* exchange, const char* no, char direct, int qty, double price) {
  korvane::TPosition p{};
  korvane::TMatch m = Fill(exchange, no, direct, 'O', qty, price);
  // Copies the leading bytes that hold the key, which relies on both structures beginning with the
  // fields of SingleLeg in the same layout. If one of them changes at its start, the copy still
  // compiles but fills the wrong fields. What lies beyond the key is set by hand below.
  std::memcpy(&p, &m, sizeof(gateway::SingleLeg));
  p.Direct = direct;
  p.Hedge = 'T';
  copy_field(p.MatchNo, no);
  p.PositionQty = qty;
  // The start-of-day quantity equals the current one, which makes this a position carried over
  // from before today.
  p.PrePositionQty = qty;
  p.OpenPrice = price;
  return p;
}

TEST(KstPositionBook, ClosesConsumeTheirGroupOldestFirst) {
  gateway::PositionBook book(kingstar::KstTrade::PositionRules());
  // SHFE: a close takes start-of-day positions, a close-today the day's.
  book.AddLoaded(Loaded("SHFE", "20230531 1BSH", 'B', 4, 60000));
  ASSERT_TRUE(book.OpenFromFill(Fill("SHFE", "20230601 2BSH", 'B', 'O', 2, 61000), false, "p1", 0, {}, nullptr));
  // Asks for 3 although only 2 were opened today. The missing unit must not be taken from the 4
  // carried ones, so a single close of 2 comes back.
  korvane::TMatch today = Fill("SHFE", "20230601 3SSH", 'S', 'T', 3, 62000);
  // CloseByFill also writes the profit into the fill, so the fill has to be a variable of its own.
  // The other arguments are the settlement price and the contract multiplier.
  auto closed = book.CloseByFill(today, 60500, 5);
  ASSERT_EQ(closed.size(), 1u);  // only the day's 2
  EXPECT_EQ(closed[0].close.Value169, 2);
  // Measured from the open price: 1000 × 2 × 5 = 10000. The quantity is the 2 really closed, not
  // the 3 asked for.
  EXPECT_DOUBLE_EQ(today.MatchValue3, (62000 - 61000) * 2 * 5);
  korvane::TMatch old = Fill("SHFE", "20230601 4SSH", 'S', 'C', 1, 62000);
  closed = book.CloseByFill(old, 60500, 5);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(std::string(field_text(closed[0].position.MatchNo)), "20230531 1BSH");
  // The position comes back as it stands after the close: 4 − 1 = 3. That it is still 4 before
  // this also shows that the close-today left it alone.
  EXPECT_EQ(closed[0].position.PositionQty, 3);
  // Gives 1500 × 5 = 7500; measured from the open price of 60000 it would be 10000.
  EXPECT_DOUBLE_EQ(old.MatchValue2, (62000 - 60500) * 1 * 5);  // by date: against the settlement

  // Elsewhere one group holds both: a close of 3 against 2 and 5 closes 2, then 1.
  gateway::PositionBook dce(kingstar::KstTrade::PositionRules());
  ASSERT_TRUE(dce.OpenFromFill(Fill("DCE", "20230601 5BDC", 'B', 'O', 2, 100), false, "a", 0, {}, nullptr));
  // The second open has a later number and another price, so both the quantities and the profit
  // show which position was used first.
  ASSERT_TRUE(dce.OpenFromFill(Fill("DCE", "20230601 6BDC", 'B', 'O', 5, 110), false, "b", 0, {}, nullptr));
  korvane::TMatch close = Fill("DCE", "20230601 7SDC", 'S', 'C', 3, 120);
  closed = dce.CloseByFill(close, 0, 10);
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].close.Value169, 2);
  // A position used up is still returned, with quantity 0, so the caller can report it, although
  // the book itself no longer holds it, as the size at the end shows.
  EXPECT_EQ(closed[0].position.PositionQty, 0);
  EXPECT_EQ(closed[1].close.Value169, 1);
  EXPECT_EQ(closed[1].position.PositionQty, 4);
  // Each part is priced from its own open: 20 × 2 × 10 = 400 plus 10 × 1 × 10 = 100, together 500.
  // The settlement price of 0 plays no part in this figure.
  EXPECT_DOUBLE_EQ(close.MatchValue3, (120 - 100) * 2 * 10 + (120 - 110) * 1 * 10);
  EXPECT_EQ(dce.size(), 1u);
}

}  // namespace
