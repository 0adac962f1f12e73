// XOneGateway's order requests and order records without a session: the
// insert table (price type, time and volume conditions, offsets, the swap
// order's second leg, contingent conditions, force close), the action body,
// and the API's order record mapped into the hub's order (states, order way,
// numbers, dates, strategy fields).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "GatewayText.h"
#include "xone/Orders.h"

using gateway::copy_field;
using gateway::field_text;
using korvane::TOrder;
using korvane::TOrderInsert;

namespace {

// Builds the baseline the insert and request tests start from: buy, open, two lots at 68000, no
// force close, no trigger, no strategy. The braces zero the rest, so ContractNo2, ReqQty1,
// AutoClose and the second side's fields stay empty until a test sets them. Changing a default
// here shifts the expected values of many rows below.
TOrderInsert Order(const char* exchange, const char* commodity, const char* contract, char type) {
  TOrderInsert in{};
  copy_field(in.Sign, "xone");
  copy_field(in.Contract.ExchangeNo, exchange);
  in.Contract.CommodityType = 'F';
  copy_field(in.Contract.CommodityNo, commodity);
  copy_field(in.Contract.ContractNo1, contract);
  in.Contract.CallOrPutFlag1 = 'N';
  in.Contract.CallOrPutFlag2 = 'N';
  copy_field(in.UserNo, "10001");
  in.OrderType = type;
  in.OrderWay = 'U';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'B';
  in.Offset = 'O';
  in.Hedge = 'T';
  in.OrderPrice = 68000;
  in.OrderQty = 2;
  in.TriggerMode = 'N';
  in.TriggerCondition = 'N';
  in.StrategyType = 'N';
  return in;
}

// Initialised by position, so the order of members in OrderContext matters: the checks below find
// the first value in BrokerID, the second in both InvestorID and UserID, then IPAddress and
// MacAddress.
xone::OrderContext Context() { return {"9999", "10001", "10.1.2.3", "00-11-22-33-44-55"}; }

// One row: the hub order that goes in and the request flags expected out. The members are filled
// by position, and the mix of types matters: the char flags are written as characters such as '0',
// a plain 0 in the offset1 column means the zero byte, and userForce and swap are integers.
struct InsertCase {
  const char* name;
  TOrderInsert order;
  char priceType, timeCondition, volumeCondition, contingent, offset0, offset1, forceReason;
  int userForce, swap;
};

// Most rows change one or two fields of the baseline order, so a failing row points at the rule
// that changed. An unmodified SHFE limit order (type '2') would read '2', '3', '1', '1', '0', 0,
// '0', 0, 0; compare a row with that to see what its change did.
TEST(XOneOrderInsert, TheRequestTable) {
  // Takes the order by value and returns the changed copy, which lets a row adjust its order
  // inside the initialiser. The parameter change is auto because each lambda has a type of its
  // own.
  auto with = [](TOrderInsert in, auto change) {
    change(in);
    return in;
  };
  // Some rules cross fields. A market order gets time condition '1' although its ValidType is the
  // baseline '0', which gives '3' on a limit order, and its price type depends on the exchange:
  // 'G' on CFFEX, '1' on SHFE. ReqQty1 of 1 turns the volume condition from '1' to '2'.
  // StrategyType 'A' moves two flags at once, time to '6' and contingent to '4'.
  const InsertCase cases[] = {
      {"CFFEX market", Order("CFFEX", "IF", "2406", '1'), 'G', '1', '1', '1', '0', 0, '0', 0, 0},
      {"SHFE market", Order("SHFE", "cu", "2406", '1'), '1', '1', '1', '1', '0', 0, '0', 0, 0},
      {"fill or kill", with(Order("SHFE", "cu", "2406", '2'), [](TOrderInsert& o) { o.ValidType = '4'; }), '2', '1',
       '3', '1', '0', 0, '0', 0, 0},
      {"day limit with a minimum", with(Order("SHFE", "cu", "2406", '2'), [](TOrderInsert& o) { o.ReqQty1 = 1; }),
       '2', '3', '2', '1', '0', 0, '0', 0, 0},
      {"forced close", with(Order("SHFE", "cu", "2406", '2'),
                            [](TOrderInsert& o) {
                              // With ForceClose 'Y' the close goes out with offset flag '2', not
                              // as an ordinary close, and the reason and UserForceClose both
                              // become 1, the first as a character and the second as a number.
                              o.Offset = 'C';
                              o.ForceClose = 'Y';
                            }),
       '2', '3', '1', '1', '2', 0, '1', 1, 0},
      {"close today", with(Order("SHFE", "cu", "2406", '2'), [](TOrderInsert& o) { o.Offset = 'T'; }), '2', '3', '1',
       '1', '3', 0, '0', 0, 0},
      {"swap of two legs", with(Order("DCE", "m", "2409", 'B'), [](TOrderInsert& o) { copy_field(o.Contract.ContractNo2, "2501"); }),
       '2', '3', '1', '1', '0', '1', '0', 0, 1},
      {"two legs, not a swap", with(Order("DCE", "m", "2409", '2'), [](TOrderInsert& o) { copy_field(o.Contract.ContractNo2, "2501"); }),
       '2', '3', '1', '1', '0', 0, '0', 0, 0},
      {"good till date", with(Order("SHFE", "cu", "2406", '2'),
                              [](TOrderInsert& o) {
                                // This table checks just the time condition '4'; that the date
                                // itself reaches GTDDate is checked in ExchangeDateAndAction.
                                o.ValidType = '2';
                                copy_field(o.ValidTime, "20240620");
                              }),
       '2', '4', '1', '1', '0', 0, '0', 0, 0},
      {"stop limit", Order("SHFE", "cu", "2406", '4'), '2', '3', '1', '2', '0', 0, '0', 0, 0},
      {"last price greater", with(Order("SHFE", "cu", "2406", '2'),
                                  [](TOrderInsert& o) {
                                    // Mode and condition together pick one contingent code: 'L'
                                    // with 'G' gives '6'. StrategyType is still 'N' here, so the
                                    // trigger alone moves the flag away from '1'.
                                    o.TriggerMode = 'L';
                                    o.TriggerCondition = 'G';
                                  }),
       '2', '3', '1', '6', '0', 0, '0', 0, 0},
      {"bid less", with(Order("SHFE", "cu", "2406", '2'),
                        [](TOrderInsert& o) {
                          // The same rule with another pair: 'B' with 'L' gives 'H'.
                          // TypesValidityAndStrategy reads such codes back into a mode and a
                          // condition.
                          o.TriggerMode = 'B';
                          o.TriggerCondition = 'L';
                        }),
       '2', '3', '1', 'H', '0', 0, '0', 0, 0},
      {"parked", with(Order("SHFE", "cu", "2406", '2'), [](TOrderInsert& o) { o.StrategyType = 'A'; }), '2', '6', '1',
       '4', '0', 0, '0', 0, 0},
      {"good till cancelled", with(Order("SHFE", "cu", "2406", '2'), [](TOrderInsert& o) { o.ValidType = '1'; }), '2',
       '5', '1', '1', '0', 0, '0', 0, 0},
  };
  // EXPECT checks do not stop the loop, so one run reports the mismatches of all rows, and the
  // trace names the row each belongs to.
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The instrument name is passed in ready-made. The DCE and CFFEX rows use "cu2406" as well,
    // which does no harm because this loop does not check InstrumentID.
    const auto r = xone::build_insert(c.order, 1234, "cu2406", Context());
    EXPECT_EQ(r.OrderPriceType, c.priceType);
    EXPECT_EQ(r.TimeCondition, c.timeCondition);
    EXPECT_EQ(r.VolumeCondition, c.volumeCondition);
    EXPECT_EQ(r.ContingentCondition, c.contingent);
    EXPECT_EQ(r.CombOffsetFlag[0], c.offset0);
    // The second offset is filled for a swap and closes where the first leg opens: '0' then '1'.
    // That takes type 'B'; the row with the same ContractNo2 but type '2' expects the zero byte
    // here and IsSwapOrder 0.
    EXPECT_EQ(r.CombOffsetFlag[1], c.offset1);
    EXPECT_EQ(r.ForceCloseReason, c.forceReason);
    EXPECT_EQ(r.UserForceClose, c.userForce);
    EXPECT_EQ(r.IsSwapOrder, c.swap);
    // The order id serves twice: as the number in RequestID and, padded with zeros to twelve
    // digits, as the text in OrderRef. The other request kinds below pad their references the same
    // way.
    EXPECT_EQ(field_text(r.OrderRef), "000000001234");
    EXPECT_EQ(r.RequestID, 1234);
    EXPECT_EQ(r.Direction, '0');
    EXPECT_EQ(r.CombHedgeFlag[0], '1');
    EXPECT_EQ(field_text(r.BrokerID), "9999");
    EXPECT_EQ(field_text(r.InvestorID), "10001");
    EXPECT_EQ(field_text(r.UserID), "10001");
    EXPECT_EQ(field_text(r.IPAddress), "10.1.2.3");
    EXPECT_EQ(field_text(r.MacAddress), "00-11-22-33-44-55");
  }
}

// A quote is one order with two sides: the plain fields become the bid and the fields ending in 2
// become the ask. Here 8000 for 1, opening, is the bid and 8100 for 2, closing, is the ask. The
// request for a quote at the end carries no price or quantity checks.
TEST(XOneOrderInsert, RequestForQuoteAndQuote) {
  TOrderInsert in = Order("SHFE", "CU", "2406", '8');
  in.OrderPrice = 8000;
  in.OrderQty = 1;
  in.Offset = 'O';
  in.Hedge = 'T';
  in.OrderPrice2 = 8100;
  in.OrderQty2 = 2;
  in.Offset2 = 'C';
  in.Hedge2 = 'N';  // the second side takes the first's hedge
  // The option's name comes from the caller and not from the contract fields, which here hold just
  // CU and 2406.
  const auto q = xone::build_quote(in, 31, "cu2406C70000", Context());
  EXPECT_EQ(field_text(q.BrokerID), "9999");
  EXPECT_EQ(field_text(q.InvestorID), "10001");
  EXPECT_EQ(field_text(q.UserID), "10001");
  EXPECT_EQ(field_text(q.InstrumentID), "cu2406C70000");
  EXPECT_EQ(field_text(q.ExchangeID), "SHFE");
  EXPECT_EQ(field_text(q.QuoteRef), "000000000031");
  EXPECT_EQ(q.RequestID, 31);
  EXPECT_EQ(q.BidPrice, 8000);
  EXPECT_EQ(q.BidVolume, 1);
  EXPECT_EQ(q.BidOffsetFlag, '0');
  EXPECT_EQ(q.BidHedgeFlag, '1');
  EXPECT_EQ(q.AskPrice, 8100);
  EXPECT_EQ(q.AskVolume, 2);
  // A close on SHFE is '1' in a quote, while the exercise table below expects '4' for the same
  // offset on the same exchange, so the two mappings cannot be merged.
  EXPECT_EQ(q.AskOffsetFlag, '1');
  EXPECT_EQ(q.AskHedgeFlag, '1');
  EXPECT_EQ(field_text(q.IPAddress), "10.1.2.3");
  EXPECT_EQ(field_text(q.MacAddress), "00-11-22-33-44-55");

  in = Order("ZCE", "SR", "409", '7');
  // The hub's exchange name ZCE becomes CZCE in the request. The other exchange names checked in
  // these tests pass through unchanged.
  const auto a = xone::build_for_quote(in, 32, "SR409C6000", Context());
  EXPECT_EQ(field_text(a.ForQuoteRef), "000000000032");
  EXPECT_EQ(field_text(a.InstrumentID), "SR409C6000");
  EXPECT_EQ(field_text(a.ExchangeID), "CZCE");
  EXPECT_EQ(field_text(a.InvestorID), "10001");
  EXPECT_EQ(field_text(a.IPAddress), "10.1.2.3");
}

// Exercise and abandon bodies by exchange: the offset, the close flag and
// the reservation follow the exchange; GFEX gives an exercise up as an
// exercise of nothing, DCE through its own request with the quantity.
TEST(XOneOrderInsert, ExerciseAndAbandonBodies) {
  // The first four members describe the order: exchange, type ('5' exercise, '6' abandon), offset
  // and AutoClose. The remaining ones are the expected body.
  struct Case {
    const char* exchange;
    char type, offset, autoClose;
    // The order asks for 2 lots in each row. The abandon on GFEX expects 0 and also action type
    // '1', the exercise code, since that exchange is told to exercise nothing; the abandon on DCE
    // keeps its 2.
    int volume;
    // A close is '4' on SHFE and INE and '1' on the other exchanges listed, and an open on SHFE is
    // '3'. The close flag is '1' for AutoClose 'N' and '0' for 'Y', with two exceptions: CFFEX
    // expects '0' for both values, and ZCE expects '1' even for 'Y'. The reservation is '1' just
    // for CFFEX.
    char offsetFlag, actionType, closeFlag, reserve;
    bool autoExecCancel;
  } cases[] = {
      {"SHFE", '5', 'C', 'N', 2, '4', '1', '1', '0', false},  {"SHFE", '5', 'O', 'Y', 2, '3', '1', '0', '0', false},
      {"INE", '6', 'C', 'N', 2, '4', '2', '1', '0', false},   {"CFFEX", '5', 'C', 'N', 2, '1', '1', '0', '1', false},
      {"CFFEX", '6', 'C', 'Y', 2, '1', '2', '0', '1', false}, {"ZCE", '6', 'C', 'Y', 2, '1', '2', '1', '0', false},
      {"DCE", '5', 'C', 'Y', 2, '1', '1', '0', '0', false},   {"DCE", '6', 'C', 'N', 2, '1', '2', '1', '0', true},
      {"GFEX", '6', 'C', 'N', 0, '1', '1', '1', '0', false},  {"GFEX", '5', 'C', 'Y', 2, '1', '1', '0', '0', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.type);
    TOrderInsert in = Order(c.exchange, "X", "2409", c.type);
    in.Contract.CommodityType = 'O';
    in.Offset = c.offset;
    in.AutoClose = c.autoClose;
    in.Hedge = 'B';
    const auto r = xone::build_exec_order(in, 77, "x2409-C-100", Context());
    // This is asked of the hub's order, not of the body: the DCE abandon still builds an ordinary
    // body, and the answer tells the caller which request applies. It is true for DCE with type
    // '6' and false for DCE with type '5'.
    EXPECT_EQ(xone::is_auto_exec_cancel(in), c.autoExecCancel);
    EXPECT_EQ(r.Volume, c.volume);
    EXPECT_EQ(r.OffsetFlag, c.offsetFlag);
    EXPECT_EQ(r.ActionType, c.actionType);
    EXPECT_EQ(r.CloseFlag, c.closeFlag);
    EXPECT_EQ(r.ReservePositionFlag, c.reserve);
    EXPECT_EQ(r.PosiDirection, '2');
    EXPECT_EQ(r.HedgeFlag, '3');
    EXPECT_EQ(r.RequestID, 77);
    EXPECT_EQ(field_text(r.ExecOrderRef), "000000000077");
    EXPECT_EQ(field_text(r.InstrumentID), "x2409-C-100");
    EXPECT_EQ(field_text(r.BrokerID), "9999");
    EXPECT_EQ(field_text(r.InvestorID), "10001");
    EXPECT_EQ(field_text(r.UserID), "10001");
    EXPECT_EQ(field_text(r.IPAddress), "10.1.2.3");
  }
}

TEST(XOneOrderInsert, CombinationAndSelfCloseBodies) {
  // A combination carries one hedge flag for two legs, so the pair of hub hedges folds into a
  // single code: T and T give '1', T and B '6', B and B '3', B and T '7'. The order of the legs
  // matters. The pair S and N ends up as '1'. Type 'C' gives combination direction '0' and 'E'
  // gives '1', independent of buy or sell.
  struct Case {
    char type, direct, hedge, hedge2;
    char direction, combDirection, hedgeFlag;
  } cases[] = {
      {'C', 'B', 'T', 'T', '0', '0', '1'}, {'C', 'S', 'T', 'B', '1', '0', '6'}, {'E', 'B', 'B', 'B', '0', '1', '3'},
      {'E', 'S', 'B', 'T', '1', '1', '7'}, {'C', 'B', 'S', 'N', '0', '0', '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + c.direct + c.hedge + c.hedge2);
    TOrderInsert in = Order("DCE", "M", "2409", c.type);
    in.Direct = c.direct;
    in.Hedge = c.hedge;
    in.Hedge2 = c.hedge2;
    in.OrderQty = 3;
    // One instrument name stands for both legs, although the hub order built here has no second
    // contract.
    const auto r = xone::build_comb_action(in, 41, "SP m2409&m2501", Context());
    EXPECT_EQ(r.Direction, c.direction);
    EXPECT_EQ(r.CombDirection, c.combDirection);
    EXPECT_EQ(r.HedgeFlag, c.hedgeFlag);
    EXPECT_EQ(r.Volume, 3);
    EXPECT_EQ(field_text(r.CombActionRef), "000000000041");
    EXPECT_EQ(field_text(r.InstrumentID), "SP m2409&m2501");
    EXPECT_EQ(field_text(r.ExchangeID), "DCE");
    EXPECT_EQ(field_text(r.MacAddress), "00-11-22-33-44-55");
  }

  // On ZCE type 'F' goes out as flag '1' and 'G' as '3'. The SHFE records read back further down
  // have '2' for 'G', so do not take one direction as the plain inverse of the other.
  for (char type : {'F', 'G'}) {
    TOrderInsert in = Order("ZCE", "SR", "409", type);
    in.OrderQty = 4;
    in.Hedge = 'S';
    const auto r = xone::build_self_close(in, 42, "SR409C6000", Context());
    EXPECT_EQ(r.OptSelfCloseFlag, type == 'F' ? '1' : '3');
    EXPECT_EQ(r.Volume, 4);
    // Hedge 'S' has its own code '2' in this body, unlike the combination above, where it fell
    // together with T as '1'.
    EXPECT_EQ(r.HedgeFlag, '2');
    EXPECT_EQ(r.RequestID, 42);
    EXPECT_EQ(field_text(r.OptionSelfCloseRef), "000000000042");
    EXPECT_EQ(field_text(r.InstrumentID), "SR409C6000");
    EXPECT_EQ(field_text(r.ExchangeID), "CZCE");
    EXPECT_EQ(field_text(r.InvestorID), "10001");
  }
}

// Follows one order from its insert to its cancel: the same hub order is stored and then used to
// build the cancel bodies of all four kinds.
TEST(XOneOrderInsert, ExchangeDateAndAction) {
  TOrderInsert in = Order("ZCE", "SR", "409", '2');
  in.ValidType = '2';
  copy_field(in.ValidTime, "20240920");
  const auto r = xone::build_insert(in, 7, "SR409", Context());
  EXPECT_EQ(field_text(r.ExchangeID), "CZCE");
  EXPECT_EQ(field_text(r.GTDDate), "20240920");
  EXPECT_EQ(field_text(r.InstrumentID), "SR409");

  // The stored id 77 differs from the 7 used for the insert above, so the checks show that the
  // references of a cancel come from the stored order's OrderId.
  TOrder stored{};
  stored.Insert = in;
  stored.OrderId = 77;
  // The leading blanks are part of the number: the cancel must return SystemNo exactly as it was
  // stored, so trimming it would fail the OrderSysID checks below.
  copy_field(stored.SystemNo, "  123456");
  // The numbers are the action's own reference 15, then front 3 and session 99. RequestID still
  // carries the order id, 77, and not the action reference.
  const auto a = xone::build_action(stored, Context(), 15, 3, 99, '0');
  EXPECT_EQ(field_text(a.OrderRef), "000000000077");
  EXPECT_EQ(a.RequestID, 77);
  EXPECT_EQ(a.OrderActionRef, 15);
  EXPECT_EQ(a.FrontID, 3);
  EXPECT_EQ(a.SessionID, 99);
  EXPECT_EQ(field_text(a.ExchangeID), "CZCE");
  EXPECT_EQ(field_text(a.OrderSysID), "  123456");
  EXPECT_EQ(a.ActionFlag, '0');

  // The other kinds' cancel bodies carry the same fields under their names.
  const auto e = xone::build_exec_action(stored, Context(), 16, 3, 99);
  const auto q = xone::build_quote_action(stored, Context(), 17, 3, 99);
  // The self-close cancel takes the instrument name as a further argument and carries it; the
  // exercise cancel leaves InstrumentID empty, as checked below.
  const auto p = xone::build_self_close_action(stored, Context(), 18, 3, 99, "SR409C6000");
  EXPECT_EQ(field_text(e.ExecOrderRef), "000000000077");
  EXPECT_EQ(field_text(q.QuoteRef), "000000000077");
  EXPECT_EQ(field_text(p.OptionSelfCloseRef), "000000000077");
  EXPECT_EQ(e.ExecOrderActionRef, 16);
  EXPECT_EQ(q.QuoteActionRef, 17);
  EXPECT_EQ(p.OptionSelfCloseActionRef, 18);
  EXPECT_EQ(field_text(e.ExecOrderSysID), "  123456");
  EXPECT_EQ(field_text(q.QuoteSysID), "  123456");
  EXPECT_EQ(field_text(p.OptionSelfCloseSysID), "  123456");
  EXPECT_EQ(field_text(p.InstrumentID), "SR409C6000");
  EXPECT_EQ(field_text(e.InstrumentID), "");
  // The braced list needs its three tuples to have one and the same type, so the loop compiles
  // just as long as the shared fields have matching types in all three bodies. The account fields
  // are compared with those of the order's cancel, so the four kinds must agree.
  for (const auto& [request, front, session, flag, exchange, broker, investor, user] :
       {std::tuple{e.RequestID, e.FrontID, e.SessionID, e.ActionFlag, field_text(e.ExchangeID), field_text(e.BrokerID),
                   field_text(e.InvestorID), field_text(e.UserID)},
        std::tuple{q.RequestID, q.FrontID, q.SessionID, q.ActionFlag, field_text(q.ExchangeID), field_text(q.BrokerID),
                   field_text(q.InvestorID), field_text(q.UserID)},
        std::tuple{p.RequestID, p.FrontID, p.SessionID, p.ActionFlag, field_text(p.ExchangeID), field_text(p.BrokerID),
                   field_text(p.InvestorID), field_text(p.UserID)}}) {
    EXPECT_EQ(request, 77);
    EXPECT_EQ(front, 3);
    EXPECT_EQ(session, 99);
    EXPECT_EQ(flag, '0');
    EXPECT_EQ(exchange, "CZCE");
    EXPECT_EQ(broker, field_text(a.BrokerID));
    EXPECT_EQ(investor, field_text(a.InvestorID));
    EXPECT_EQ(user, field_text(a.UserID));
  }
}

// The baseline record from the API: a limit order to sell and close 3 lots, day validity, with the
// status and the traded volume left to the test. Fields not set here stay empty, among them
// CancelTime and RelativeOrderSysID, and the mapping's choice of update time and number depends on
// that.
XOneTradePlatform::CThostFtdcOrderField Record(char status, int traded) {
  XOneTradePlatform::CThostFtdcOrderField r{};
  copy_field(r.BrokerID, "9999");
  copy_field(r.InvestorID, "10001");
  copy_field(r.InstrumentID, "cu2406");
  copy_field(r.ExchangeID, "SHFE");
  copy_field(r.UserID, "10001");
  copy_field(r.OrderRef, "000000000012");
  r.OrderPriceType = '2';
  r.Direction = '1';
  r.CombOffsetFlag[0] = '1';
  r.CombHedgeFlag[0] = '1';
  r.LimitPrice = 68010;
  r.VolumeTotalOriginal = 3;
  r.TimeCondition = '3';
  r.VolumeCondition = '1';
  r.ContingentCondition = '1';
  // The blanks in front matter: LocalNo keeps them, while OrderNo drops them and pads the 42 with
  // zeros.
  copy_field(r.OrderLocalID, "       42");
  copy_field(r.TraderID, "T01");
  copy_field(r.ParticipantID, "0001");
  copy_field(r.OrderSysID, "      8801");
  copy_field(r.InsertDate, "20240610");
  copy_field(r.InsertTime, "09:01:02");
  r.OrderStatus = status;
  r.VolumeTraded = traded;
  r.OrderSource = '0';
  return r;
}

// The status alone is not enough for '5': with nothing traded it becomes '9', with 2 traded it
// becomes 'A', the state that status '2' also gives. The unknown status 'x' becomes 'N'.
TEST(XOneOrderRecord, StatesByStatusAndTradedVolume) {
  struct Case {
    char status;
    int traded;
    char state;
  } cases[] = {{'0', 3, '6'}, {'1', 1, '5'}, {'2', 1, 'A'}, {'3', 0, '4'}, {'4', 0, 'B'}, {'5', 0, '9'},
               {'5', 2, 'A'}, {'a', 0, '1'}, {'b', 0, '2'}, {'c', 0, 'H'}, {'x', 0, 'N'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.status) + "/" + std::to_string(c.traded));
    // A fresh order for each row, because the mapping also reads what the order held before.
    TOrder o{};
    xone::order_to_local(o, Record(c.status, c.traded), "xone", nullptr, "2024-06-10");
    EXPECT_EQ(o.OrderState, c.state);
  }
}

// Maps two records in a row into the same order. The fields the hub fills itself are set
// beforehand, to show which ones a record overwrites and which it leaves alone.
TEST(XOneOrderRecord, FieldsAndWhatAnUpdateKeeps) {
  TOrder o{};
  o.OrderId = 12;
  o.MatchQty = 1;
  o.MatchPrice = 68005;
  auto r = Record('3', 0);
  r.OrderSource = '1';
  xone::order_to_local(o, r, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(field_text(o.Insert.Sign), "xone");
  EXPECT_EQ(field_text(o.Insert.Contract.ExchangeNo), "SHFE");
  // The instrument "cu2406" is split into commodity and contract, and the commodity is put into
  // upper case.
  EXPECT_EQ(field_text(o.Insert.Contract.CommodityNo), "CU");
  EXPECT_EQ(field_text(o.Insert.Contract.ContractNo1), "2406");
  EXPECT_EQ(field_text(o.Insert.UserNo), "10001");
  EXPECT_EQ(o.Insert.OrderType, '2');
  EXPECT_EQ(o.Insert.ValidType, '0');
  EXPECT_EQ(o.Insert.Direct, 'S');
  EXPECT_EQ(o.Insert.Offset, 'C');
  EXPECT_EQ(o.Insert.Hedge, 'T');
  EXPECT_EQ(o.Insert.ForceClose, 'N');
  EXPECT_EQ(o.Insert.OrderQty, 3);
  EXPECT_EQ(o.Insert.OrderWay, 'P');
  // Built from three parts: the local number padded to twelve digits, the trader T01, and a letter
  // for the kind of record, 'o' for an order.
  EXPECT_EQ(field_text(o.OrderNo), "000000000042T01o");
  EXPECT_EQ(field_text(o.LocalNo), "       42");
  EXPECT_EQ(field_text(o.SystemNo), "      8801");
  EXPECT_EQ(field_text(o.SystemNo2), "      8801");
  EXPECT_EQ(field_text(o.ParticipantNo), "0001");
  EXPECT_EQ(field_text(o.TraderNo), "T01");
  EXPECT_EQ(field_text(o.OperNo), "10001");
  EXPECT_EQ(field_text(o.InsertDateTime), "2024-06-10 09:01:02");
  EXPECT_EQ(field_text(o.OrderCurrencyNo), "CNY");
  EXPECT_EQ(o.IsDeleted, 'N');
  // Not in the record: kept.
  EXPECT_EQ(o.OrderId, 12);
  // The record says 0 traded, yet the 1 matched stays: the mapping does not take the matched
  // quantity from the record.
  EXPECT_EQ(o.MatchQty, 1);
  EXPECT_EQ(o.MatchPrice, 68005);
  EXPECT_EQ(o.WorkingQty, 0);  // nothing worked before the first record

  // The next record: the way stays, the working quantity is the one before
  // it, the cancel time names the change.
  auto cancelled = Record('5', 1);
  cancelled.OrderSource = '0';
  copy_field(cancelled.CancelTime, "09:05:00");
  // WorkingQty must be worked out before the new state is written, since it describes the order as
  // the first record left it. Computed afterwards it would see the state 'A'. The source '0' in
  // this record does not replace the way 'P' set by the first one.
  xone::order_to_local(o, cancelled, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(o.Insert.OrderWay, 'P');
  EXPECT_EQ(o.WorkingQty, 2);  // state '4': 3 ordered less 1 filled
  EXPECT_EQ(o.OrderState, 'A');
  // With no related order in the record, the user's number stands here.
  EXPECT_EQ(field_text(o.UpdateNo), "10001");
  EXPECT_EQ(field_text(o.UpdateDateTime), "2024-06-10 09:05:00");
}

// The way back from the API's flags to the hub's type, validity, strategy and trigger, for records
// that differ in one or a few flags.
TEST(XOneOrderRecord, TypesValidityAndStrategy) {
  struct Case {
    // Price type and contingent condition decide the order type together: '1' is a market order,
    // but 'G' with '2' gives '3' and '2' with '2' gives '4'. Time and volume do the same for the
    // validity: time '1' gives '3', and with volume '3' it gives '4'.
    char price, contingent, time, volume;
    // A swap flag overrides the price type: price '2' with swap 1 becomes type 'B'.
    int swap, forced;
    // Two things lead to ForceClose 'Y': the forced flag with an ordinary close '1', or the offset
    // flag '2' without it.
    char offset;
    // The expected hub fields. Contingent '4' gives strategy 'A' with no trigger, while '6', 'C'
    // and 'E' give strategy 'C' and split into mode and condition, for example '6' into 'L' and
    // 'G'. Price type '3' has no hub type in this table and gives 'N'.
    char type, valid, strategy, mode, condition, force;
  } cases[] = {
      {'1', '1', '1', '1', 0, 0, '0', '1', '3', 'N', 'N', 'N', 'N'},
      {'G', '2', '3', '1', 0, 0, '0', '3', '0', 'N', 'N', 'N', 'N'},
      {'2', '2', '4', '1', 0, 0, '0', '4', '2', 'N', 'N', 'N', 'N'},
      {'2', '1', '1', '3', 0, 0, '0', '2', '4', 'N', 'N', 'N', 'N'},
      {'2', '1', '2', '1', 1, 0, '0', 'B', '5', 'N', 'N', 'N', 'N'},
      {'2', '1', '5', '1', 0, 1, '1', '2', '1', 'N', 'N', 'N', 'Y'},
      {'2', '1', '3', '1', 0, 0, '2', '2', '0', 'N', 'N', 'N', 'Y'},
      {'2', '4', '6', '1', 0, 0, '0', '2', '0', 'A', 'N', 'N', 'N'},
      {'2', '6', '3', '1', 0, 0, '0', '2', '0', 'C', 'L', 'G', 'N'},
      {'2', 'C', '3', '1', 0, 0, '0', '2', '0', 'C', 'A', 'L', 'N'},
      {'2', 'E', '3', '1', 0, 0, '0', '2', '0', 'C', 'B', 'G', 'N'},
      {'3', '1', '3', '1', 0, 0, '0', 'N', '0', 'N', 'N', 'N', 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((std::string{c.price, c.contingent, c.time, c.volume}));
    auto r = Record('3', 0);
    r.OrderPriceType = c.price;
    r.ContingentCondition = c.contingent;
    r.TimeCondition = c.time;
    r.VolumeCondition = c.volume;
    r.IsSwapOrder = c.swap;
    r.UserForceClose = c.forced;
    r.CombOffsetFlag[0] = c.offset;
    // Expected as TriggerPrice in each row, also where the record has no trigger condition.
    r.StopPrice = 67000;
    TOrder o{};
    xone::order_to_local(o, r, "xone", nullptr, "2024-06-10");
    EXPECT_EQ(o.Insert.OrderType, c.type);
    EXPECT_EQ(o.Insert.ValidType, c.valid);
    EXPECT_EQ(o.Insert.StrategyType, c.strategy);
    EXPECT_EQ(o.Insert.TriggerMode, c.mode);
    EXPECT_EQ(o.Insert.TriggerCondition, c.condition);
    EXPECT_EQ(o.Insert.ForceClose, c.force);
    EXPECT_EQ(o.Insert.TriggerPrice, 67000);
  }
  // A strategy set by the hub stays; a related order names the change.
  auto r = Record('3', 0);
  r.ContingentCondition = '1';
  copy_field(r.RelativeOrderSysID, "5566");
  TOrder o{};
  // On a fresh order contingent '1' gives 'N', as in the table above; a value already present must
  // survive, or a later record would wipe out the hub's own strategy. The update time falls back
  // to the insert time, because this record has no cancel time.
  o.Insert.StrategyType = 'C';
  xone::order_to_local(o, r, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(o.Insert.StrategyType, 'C');
  EXPECT_EQ(field_text(o.UpdateNo), "5566");
  EXPECT_EQ(field_text(o.UpdateDateTime), "2024-06-10 09:01:02");
}

// The exercise-like records share their fields; each test row sets a few.
template <class Record>
Record ExerciseLike(const char* exchange, const char* instrument, char action, int volume, char submit, char result) {
  // Record is the template parameter here and hides the function of that name above. A type used
  // with this helper must have all the members set below. CancelTime stays empty unless the test
  // fills it.
  Record r{};
  copy_field(r.BrokerID, "9999");
  copy_field(r.InvestorID, "10001");
  copy_field(r.InstrumentID, instrument);
  copy_field(r.ExchangeID, exchange);
  copy_field(r.UserID, "10001");
  copy_field(r.ExecOrderRef, "000000000015");
  copy_field(r.ExecOrderLocalID, "77");
  copy_field(r.ExecOrderSysID, "E77");
  copy_field(r.TraderID, "T02");
  copy_field(r.ParticipantID, "0002");
  copy_field(r.InsertDate, "20240610");
  copy_field(r.InsertTime, "14:50:00");
  r.ActionType = action;
  r.Volume = volume;
  r.OffsetFlag = '1';
  r.HedgeFlag = '1';
  r.OrderSubmitStatus = submit;
  r.ExecResult = result;
  return r;
}

TEST(XOneOrderRecord, ExerciseAndAbandonRecords) {
  // The exchange's result and the submit status decide the state together. With submit '3', result
  // 'n' gives 'E', '0' gives '3' and 'c' gives '9'. The rows with another submit status all have
  // result 'n' and take their state from the submit status: '1' gives '7', '4' and '6' give 'B'.
  struct Case {
    const char* exchange;
    const char* instrument;
    char action;
    // The volume can change the type: on DCE action '1' with 0 lots is read as an abandon, '6',
    // and with 1 lot as an exercise, '5'.
    int volume;
    char submit, result;
    char type, state;
  } cases[] = {
      {"SHFE", "cu2406C70000", '1', 2, '3', 'n', '5', 'E'},  // accepted, not yet exercised
      {"SHFE", "cu2406C70000", '1', 2, '3', '0', '5', '3'},  // exercised
      {"SHFE", "cu2406C70000", '1', 2, '3', 'c', '5', '9'},  // cancelled
      {"SHFE", "cu2406C70000", '2', 2, '0', 'n', '6', '1'},  // an abandon, sent
      {"SHFE", "cu2406C70000", '1', 2, '1', 'n', '5', '7'},
      {"SHFE", "cu2406C70000", '1', 2, '2', 'n', '5', '8'},
      {"SHFE", "cu2406C70000", '1', 2, '4', 'n', '5', 'B'},  // refused
      {"SHFE", "cu2406C70000", '1', 2, '6', 'n', '5', 'B'},
      {"DCE", "m2409-C-3000", '1', 0, '3', 'n', '6', 'E'},   // a DCE exercise of nothing abandons
      {"DCE", "m2409-C-3000", '1', 1, '3', 'n', '5', 'E'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.instrument) + " " + c.action + c.submit + c.result);
    const auto r = ExerciseLike<XOneTradePlatform::CThostFtdcExecOrderField>(c.exchange, c.instrument, c.action,
                                                                             c.volume, c.submit, c.result);
    TOrder o{};
    // Set to a value that must disappear: an exercise record resets the matched quantity to 0,
    // whereas an order record keeps it.
    o.MatchQty = 5;
    xone::exec_to_local(o, r, "xone", nullptr, "2024-06-10");
    EXPECT_EQ(o.Insert.OrderType, c.type);
    EXPECT_EQ(o.OrderState, c.state);
    EXPECT_EQ(o.Insert.OrderQty, c.volume);
    EXPECT_EQ(o.MatchQty, 0);
    EXPECT_EQ(o.Insert.ValidType, '0');
    EXPECT_EQ(o.Insert.Direct, 'N');
    EXPECT_EQ(o.Insert.ForceClose, 'N');
    EXPECT_EQ(o.Insert.Offset, 'C');
    EXPECT_EQ(o.Insert.Hedge, 'T');
    EXPECT_EQ(o.Insert.OrderWay, 'E');
    EXPECT_EQ(field_text(o.Insert.Contract.ExchangeNo), c.exchange);
    EXPECT_EQ(field_text(o.OrderNo), "000000000077T02e");
    EXPECT_EQ(field_text(o.SystemNo), "E77");
    EXPECT_EQ(field_text(o.ParticipantNo), "0002");
    EXPECT_EQ(field_text(o.InsertDateTime), "2024-06-10 14:50:00");
    EXPECT_EQ(field_text(o.OrderCurrencyNo2), "CNY");
  }
  // The contract of a DCE option by the mapping of the other records.
  TOrder dce{};
  // The name "m2409-C-3000" has to come apart into commodity M, contract 2409, call flag 'C' and
  // strike 3000, with the type set to option.
  xone::exec_to_local(dce,
                      ExerciseLike<XOneTradePlatform::CThostFtdcExecOrderField>("DCE", "m2409-C-3000", '1', 1, '3', 'n'),
                      "xone", nullptr, "2024-06-10");
  EXPECT_EQ(field_text(dce.Insert.Contract.CommodityNo), "M");
  EXPECT_EQ(dce.Insert.Contract.CommodityType, 'O');
  EXPECT_EQ(field_text(dce.Insert.Contract.ContractNo1), "2409");
  EXPECT_EQ(dce.Insert.Contract.CallOrPutFlag1, 'C');
  EXPECT_EQ(field_text(dce.Insert.Contract.StrikePrice1), "3000");
}

TEST(XOneOrderRecord, CancelledAutomaticExerciseCarriesNoExchangeNumbers) {
  // The record is filled like an exercise, with 3 lots, an offset flag, a system number and a
  // participant, so that the checks below show the mapping leaving these out: quantity 0, offset
  // 'N' and empty numbers.
  auto r = ExerciseLike<XOneTradePlatform::CThostFtdcCancelAutoExecOptionField>("DCE", "m2409-C-3000", '2', 3, '3',
                                                                                 'n');
  copy_field(r.CancelTime, "15:01:00");
  TOrder o{};
  o.Insert.OrderWay = 'C';  // an order of this terminal keeps its way
  xone::auto_exec_to_local(o, r, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(o.Insert.OrderType, '6');
  EXPECT_EQ(o.Insert.Offset, 'N');
  EXPECT_EQ(o.Insert.Hedge, 'T');
  EXPECT_EQ(o.Insert.OrderQty, 0);
  EXPECT_EQ(o.Insert.OrderWay, 'C');
  EXPECT_EQ(o.OrderState, 'E');
  // Same local number and trader as the exercise records above; the last letter, 'a' against 'e',
  // is what keeps the two order numbers apart.
  EXPECT_EQ(field_text(o.OrderNo), "000000000077T02a");
  EXPECT_EQ(field_text(o.SystemNo), "");
  EXPECT_EQ(field_text(o.ParticipantNo), "");
  EXPECT_EQ(field_text(o.UpdateNo), "");
  EXPECT_EQ(field_text(o.UpdateDateTime), "2024-06-10 15:01:00");
}

// Three more kinds of record, each with its own mapping function and its own form of order number.
TEST(XOneOrderRecord, QuotesSelfClosesAndCombinations) {
  XOneTradePlatform::CThostFtdcQuoteField q{};
  copy_field(q.InvestorID, "10001");
  copy_field(q.InstrumentID, "cu2406C70000");
  copy_field(q.ExchangeID, "SHFE");
  copy_field(q.QuoteLocalID, "9");
  copy_field(q.QuoteSysID, "Q9");
  copy_field(q.TraderID, "T02");
  q.BidPrice = 100;
  q.BidVolume = 1;
  q.BidOffsetFlag = '0';
  q.BidHedgeFlag = '1';
  q.AskPrice = 110;
  q.AskVolume = 2;
  q.AskOffsetFlag = '1';
  // Differs from the bid's flag on purpose: a record's ask side is read by its own hedge flag,
  // while the quote request sent out gives both sides the first hedge.
  q.AskHedgeFlag = '3';
  q.QuoteStatus = '3';
  TOrder quote{};
  xone::quote_to_local(quote, q, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(quote.Insert.OrderType, '8');
  EXPECT_EQ(quote.Insert.Direct, 'A');
  EXPECT_EQ(quote.Insert.OrderPrice, 100);
  EXPECT_EQ(quote.Insert.OrderQty, 1);
  EXPECT_EQ(quote.Insert.Offset, 'O');
  EXPECT_EQ(quote.Insert.Hedge, 'T');
  EXPECT_EQ(quote.Insert.OrderPrice2, 110);
  EXPECT_EQ(quote.Insert.OrderQty2, 2);
  EXPECT_EQ(quote.Insert.Offset2, 'C');
  EXPECT_EQ(quote.Insert.Hedge2, 'B');
  EXPECT_EQ(quote.OrderState, '4');
  EXPECT_EQ(xone::working_qty(quote), 3);  // both sides work
  EXPECT_EQ(field_text(quote.OrderNo), "000000000009T02f");
  q.QuoteStatus = '5';
  // Maps into the same quote again: the working quantity 3 is the 1 and 2 lots that were open
  // before this record ended it.
  xone::quote_to_local(quote, q, "xone", nullptr, "2024-06-10");
  EXPECT_EQ(quote.OrderState, '9');  // a quote's traded volume counts as 0
  EXPECT_EQ(quote.WorkingQty, 3);

  XOneTradePlatform::CThostFtdcOptionSelfCloseField c{};
  copy_field(c.InvestorID, "10001");
  copy_field(c.InstrumentID, "cu2406C70000");
  copy_field(c.ExchangeID, "SHFE");
  copy_field(c.OptionSelfCloseLocalID, "31");
  c.Volume = 4;
  c.HedgeFlag = '1';
  c.OrderSubmitStatus = '3';
  c.ExecResult = '0';
  // The record is reused and just its flag changes, while the hub order starts empty each time.
  for (auto [flag, type] : {std::pair{'1', 'F'}, std::pair{'2', 'G'}}) {
    c.OptSelfCloseFlag = flag;
    TOrder o{};
    xone::self_close_to_local(o, c, "xone", nullptr, "2024-06-10");
    EXPECT_EQ(o.Insert.OrderType, type);
    EXPECT_EQ(o.Insert.OrderQty, 4);
    EXPECT_EQ(o.OrderState, '3');
    // This record has no trader, so the number has no trader part and is padded to a longer run of
    // digits before the letter 'p'.
    EXPECT_EQ(field_text(o.OrderNo), "0000000000000000031p");
  }

  XOneTradePlatform::CThostFtdcCombActionField comb{};
  copy_field(comb.InvestorID, "10001");
  copy_field(comb.InstrumentID, "SPD m2409&m2501");
  copy_field(comb.ExchangeID, "DCE");
  copy_field(comb.ActionLocalID, "123");
  copy_field(comb.TradingDay, "20240610");
  comb.Direction = '0';
  comb.Volume = 2;
  // Undoes the folding of build_comb_action: hedge flag '6' splits into T and B, '7' into B and T,
  // and combination direction '0' and '1' become types 'C' and 'E'.
  struct Case {
    char direction, hedge, status;
    char type, hedge1, hedge2, state;
  } cases[] = {{'0', '3', 'a', 'C', 'B', 'B', '1'},
               {'1', '6', 'b', 'E', 'T', 'B', '3'},
               {'0', '7', 'c', 'C', 'B', 'T', 'B'},
               {'0', '1', 'x', 'C', 'T', 'T', '4'}};  // another status leaves the state
  for (const Case& k : cases) {
    SCOPED_TRACE((std::string{k.direction, k.hedge, k.status}));
    comb.CombDirection = k.direction;
    comb.HedgeFlag = k.hedge;
    comb.ActionStatus = k.status;
    TOrder o{};
    // Starts from a state the three known statuses do not give, so the last row can show it
    // unchanged.
    o.OrderState = '4';
    xone::comb_to_local(o, comb, "xone", nullptr);
    EXPECT_EQ(o.Insert.OrderType, k.type);
    EXPECT_EQ(o.Insert.Hedge, k.hedge1);
    EXPECT_EQ(o.Insert.Hedge2, k.hedge2);
    EXPECT_EQ(o.OrderState, k.state);
    EXPECT_EQ(o.Insert.Direct, 'B');
    EXPECT_EQ(o.Insert.OrderQty, 2);
    // Here the letter of the kind stands in front and not at the end, and there is no trader part.
    EXPECT_EQ(field_text(o.OrderNo), "C0000000000000000123");
    EXPECT_EQ(field_text(o.LocalNo), "123");
    // A date without a time: this mapping takes no date argument, and the trading day of the
    // record supplies it.
    EXPECT_EQ(field_text(o.InsertDateTime), "2024-06-10");
    EXPECT_EQ(o.Insert.OrderWay, 0);  // the push sets the way of a new record
    EXPECT_EQ(field_text(o.SystemNo), "");
  }
}

}  // namespace
