// The stock-option counter's order field codes and time texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EtfFieldCodes.h"
#include "GatewayText.h"
#include "UfxCodes.h"

namespace {

// The codes are checked from the counter to the hub and back in two tables, because the mapping is
// not one to one: hub types '2' and 'B' both give "0" for an SSE option.
TEST(EtfFieldCodes, OrderTypesAndProperties) {
  struct Case {
    const char* prop;
    char bs, type;
  };
  // "OTU" stands here with both sides, since the side decides its type: '1' gives Q and '2' gives
  // R.
  for (const Case& c : {Case{"0", '6', 'B'}, Case{"OTU", '1', 'Q'}, Case{"OTU", '2', 'R'}, Case{"F7", '1', '2'},
                        Case{"4", '2', '4'}, Case{"FG", '1', '1'}, Case{"H", '1', '1'}, Case{"2", '1', '3'},
                        Case{"FA", '1', 'C'}, Case{"B", '2', 'D'}, Case{"OTE", '1', 'N'}})
    EXPECT_EQ(ufxetf::order_type_from_prop(c.prop, c.bs), c.type) << c.prop << " " << c.bs;

  struct Prop {
    const char* exchange;
    char kind, type;
    std::uint8_t best;
    std::string prop;
  };
  // Exchange, commodity type and BestPrice can all change the code. Type '1' on CFFEX gives FH for
  // a best price of 1, FG for 5 and F1 for 0. Type '9' has no code here and gives an empty text.
  for (const Prop& p : {Prop{"SSE", 'O', '2', 0, "0"}, Prop{"DCE", 'm', '2', 0, "F0"}, Prop{"ZCE", 'm', 'C', 0, "FA"},
                        Prop{"ZCE", 'c', '2', 0, "F7"}, Prop{"SSE", 'O', '9', 0, ""}, Prop{"CFFEX", 'O', '1', 1, "FH"},
                        Prop{"CFFEX", 'O', '1', 5, "FG"}, Prop{"CFFEX", 'O', '1', 0, "F1"}, Prop{"SSE", 'O', '5', 0, "OTE"},
                        Prop{"SSE", 'O', '6', 0, "FE"}, Prop{"SSE", 'O', 'B', 0, "0"}}) {
    // A zeroed order with four fields set, so the code can rest on nothing else.
    korvane::TOrderInsert o{};
    gateway::copy_field(o.Contract.ExchangeNo, p.exchange);
    o.Contract.CommodityType = p.kind;
    o.OrderType = p.type;
    o.BestPrice = p.best;
    EXPECT_EQ(ufxetf::prop_from_order_type(o), p.prop) << p.exchange << " " << p.kind << " " << p.type;
  }
}

TEST(EtfFieldCodes, OffsetsAndStates) {
  EXPECT_EQ(ufxetf::offset_from_entrust_oc('4'), 'T');
  EXPECT_EQ(ufxetf::offset_from_entrust_oc('C'), 'C');
  EXPECT_EQ(ufxetf::offset_from_entrust_oc('O'), 'O');
  EXPECT_EQ(ufxetf::offset_from_entrust_oc('X'), 'N');
  // The two strings are read in parallel: status '7' at index 7 pairs with state '5', and the
  // unknown 'x' with 'N'.
  const std::string statuses = "0123456789x";
  const std::string states = "2247NA956BN";
  for (size_t i = 0; i < statuses.size(); ++i) {
    // These two are checked below with the second argument spelled out, because it changes the
    // state of '6': 0 gives '9' and 3 gives 'A'.
    if (statuses[i] != '5' && statuses[i] != '6') {
      EXPECT_EQ(ufxetf::order_state_from_status(statuses[i], 0), states[i]) << statuses[i];
    }
  }
  EXPECT_EQ(ufxetf::order_state_from_status('5', 0), 'A');
  EXPECT_EQ(ufxetf::order_state_from_status('6', 0), '9');
  EXPECT_EQ(ufxetf::order_state_from_status('6', 3), 'A');
  // The index itself is the status digit, so '2' gives 'E' and '6' gives '9'.
  const std::string exercise = "22E7NN9NNB";
  for (size_t i = 0; i < exercise.size(); ++i)
    EXPECT_EQ(ufxetf::exercise_state_from_status(static_cast<char>('0' + i)), exercise[i]) << i;
}

TEST(EtfFieldCodes, TimesAndDates) {
  EXPECT_EQ(ufxetf::time_number_to_text(0), "00:00:00");
  // The number has lost its leading zero, so the hour must be padded. Both the form ending in
  // seconds and the one ending in thousandths are taken, and the thousandths are dropped.
  EXPECT_EQ(ufxetf::time_number_to_text(93015), "09:30:15");
  EXPECT_EQ(ufxetf::time_number_to_text(93015123), "09:30:15");
  EXPECT_EQ(ufxetf::time_number_to_text(143015123), "14:30:15");
  EXPECT_EQ(ufxetf::time_number_to_text(143015), "14:30:15");
  // Year * 10000 + month * 100 + day.
  EXPECT_EQ(ufx::date_text_to_int("2025-01-09"), 20250109);
  EXPECT_EQ(ufx::date_text_to_int(""), 19000100);
}

}  // namespace
