/*
 * Checks the translation between CTP instrument names and the gateway's contract records. One
 * table drives the main test: a name is split into a record whose fields are compared, then that
 * record is joined back and must give the same name. The remaining tests take what a table row
 * cannot show, such as a record moved to another exchange, a refused name, an empty name and the
 * small code, date and time conversions. Records and maps are created inside the tests, so no
 * state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CtpContract.h"

using namespace ctp;
using gateway::field_text;

namespace {

// The first two members are the input, the rest the fields the record must hold afterwards. A leg
// that is not an option has an empty strike and the flag 'N', and so has a missing second leg.
struct RoundTrip {
  const char* ctpExchange;
  const char* instrument;
  const char* exchangeNo;
  char type;
  const char* commodity;
  const char* contract1;
  const char* strike1;
  char flag1;
  const char* contract2;
  const char* strike2;
  char flag2;
  const char* back;  // nullptr: the instrument itself
};

// The record holds the commodity in capitals whatever the exchange writes, so the way back has to
// restore the case: cu2309C60000 is stored as CU and returns as cu. The prefix alone does not
// settle the type either: CAS with two calls is 'l' and with two puts 'r', while SP with the same
// month twice is 'J'.
const RoundTrip kRoundTrips[] = {
    {"SHFE", "cu2309C60000", "SHFE", 'O', "CU", "2309", "60000", 'C', "", "", 'N', nullptr},
    {"CZCE", "SR401C6000", "ZCE", 'O', "SR", "401", "6000", 'C', "", "", 'N', nullptr},
    {"DCE", "m2309-C-3000", "DCE", 'O', "M", "2309", "3000", 'C', "", "", 'N', nullptr},
    {"CFFEX", "IO2306-C-3800", "CFFEX", 'O', "IO", "2306", "3800", 'C', "", "", 'N', nullptr},
    {"INE", "lu2309TAS", "INE", 'B', "LU", "2309", "", 'N', "", "", 'N', nullptr},
    {"SHFE", "rb2405", "SHFE", 'F', "RB", "2405", "", 'N', "", "", 'N', nullptr},
    {"GFEX", "si2309-C-13000", "GFEX", 'O', "SI", "2309", "13000", 'C', "", "", 'N', nullptr},
    {"DCE", "SP a2305&a2309", "DCE", 'm', "A", "2305", "", 'N', "2309", "", 'N', nullptr},
    {"CZCE", "SPD SR401&SR405", "ZCE", 'm', "SR", "401", "", 'N', "405", "", 'N', nullptr},
    {"DCE", "SPC a2309&m2309", "DCE", 'c', "A&M", "2309", "", 'N', "2309", "", 'N', nullptr},
    {"CZCE", "IPS SR401&CF401", "ZCE", 'c', "SR&CF", "401", "", 'N', "401", "", 'N', nullptr},
    {"DCE", "STD m2309-C-3000&m2309-P-3000", "DCE", 'd', "M", "2309", "3000", 'C', "2309", "3000", 'P', nullptr},
    {"DCE", "STG m2309-C-3000&m2309-P-3100", "DCE", 'g', "M", "2309", "3000", 'C', "2309", "3100", 'P', nullptr},
    {"DCE", "BUL m2309-C-3000&m2309-C-3100", "DCE", 'u', "M", "2309", "3000", 'C', "2309", "3100", 'C', nullptr},
    {"DCE", "BER m2309-P-3000&m2309-P-3100", "DCE", 'e', "M", "2309", "3000", 'P', "2309", "3100", 'P', nullptr},
    {"DCE", "CAS m2309-C-3000&m2401-C-3000", "DCE", 'l', "M", "2309", "3000", 'C', "2401", "3000", 'C', nullptr},
    {"SHFE", "BLT cu2309C60000&cu2310C60000", "SHFE", 'l', "CU", "2309", "60000", 'C', "2310", "60000", 'C', nullptr},
    {"SHFE", "BRT cu2309P60000&cu2310P60000", "SHFE", 'r', "CU", "2309", "60000", 'P', "2310", "60000", 'P', nullptr},
    {"DCE", "CAS m2309-P-3000&m2401-P-3000", "DCE", 'r', "M", "2309", "3000", 'P', "2401", "3000", 'P', nullptr},
    {"DCE", "OPL m2309-C-3000&m2309-C-3000", "DCE", 'J', "M", "2309", "3000", 'C', "2309", "3000", 'C', nullptr},
    {"DCE", "BFO m2309-C-3000&m2309", "DCE", 'P', "M", "2309", "3000", 'C', "2309", "", 'N', nullptr},
    {"DCE", "SP a2305&a2305", "DCE", 'J', "A", "2305", "", 'N', "2305", "", 'N', nullptr},
};

}  // namespace

TEST(CtpContract, RoundTrips) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.instrument);
    // A new map for every row, so the entry checked at the end can only come from this row's
    // conversion.
    InstrumentExchangeMap map;
    TwoLeg record{};
    ASSERT_TRUE(contract_to_local(&map, "sign1", c.ctpExchange, c.instrument, record));
    EXPECT_STREQ(record.Sign, "sign1");
    EXPECT_STREQ(record.ExchangeNo, c.exchangeNo);
    EXPECT_EQ(record.CommodityType, c.type);
    EXPECT_STREQ(record.CommodityNo, c.commodity);
    EXPECT_STREQ(record.ContractNo1, c.contract1);
    EXPECT_STREQ(record.StrikePrice1, c.strike1);
    EXPECT_EQ(record.CallOrPutFlag1, c.flag1);
    EXPECT_STREQ(record.ContractNo2, c.contract2);
    EXPECT_STREQ(record.StrikePrice2, c.strike2);
    EXPECT_EQ(record.CallOrPutFlag2, c.flag2);
    EXPECT_EQ(contract_to_ctp(record), c.back ? c.back : c.instrument);
    // The map is keyed by the letters of the first leg, which in a combination start after the
    // blank: "SPD SR401&SR405" is looked up as SR. The value is CTP's own exchange code, CZCE, and
    // not the record's ZCE.
    EXPECT_EQ(map.Get(commodity_prefix(std::string_view(c.instrument).substr(
                  std::string_view(c.instrument).find(' ') == std::string_view::npos
                      ? 0
                      : std::string_view(c.instrument).find(' ') + 1))),
              c.ctpExchange);
  }
}

TEST(CtpContract, ZceSpreadsTakeTheirOwnPrefixes) {
  TwoLeg record{};
  ASSERT_TRUE(contract_to_local(nullptr, "s", "DCE", "SP a2305&a2309", record));
  // Changing the exchange alone must change the prefix and the letter case, since the name is
  // built from the record and not remembered: SP becomes SPD and SPC becomes IPS.
  gateway::copy_field(record.ExchangeNo, "ZCE");
  EXPECT_EQ(contract_to_ctp(record), "SPD A2305&A2309");
  ASSERT_TRUE(contract_to_local(nullptr, "s", "DCE", "SPC a2309&m2309", record));
  gateway::copy_field(record.ExchangeNo, "ZCE");
  EXPECT_EQ(contract_to_ctp(record), "IPS A2309&M2309");
}

TEST(CtpContract, OneLegCombinationIsRefusedAndLogged) {
  TwoLeg record{};
  std::memset(&record, 0, sizeof record);
  // A marker in an otherwise zeroed record: if it survives and Sign stays empty, the refusal
  // happened before anything was written.
  gateway::copy_field(record.CommodityNo, "keep");
  std::vector<std::string> lines;
  EXPECT_FALSE(contract_to_local(nullptr, "s", "DCE", "SP a2305&", record,
                                 [&](const std::string& line) { lines.push_back(line); }));
  EXPECT_STREQ(record.CommodityNo, "keep");
  EXPECT_EQ(record.Sign[0], 0);
  ASSERT_EQ(lines.size(), 1u);
  // The logged code is the name without its "SP " prefix.
  EXPECT_EQ(lines[0], "spreda split error, code: a2305& split: &");
}

TEST(CtpContract, EmptyInstrumentWritesOnlySignExchangeAndFlag) {
  SingleLeg leg{};
  // These two values are set beforehand to show that an empty instrument leaves them alone.
  gateway::copy_field(leg.ContractNo, "2405");
  leg.CommodityType = 'F';
  InstrumentExchangeMap map;
  leg_to_local(&map, "sg", "CZCE", "", leg);
  EXPECT_STREQ(leg.Sign, "sg");
  EXPECT_STREQ(leg.ExchangeNo, "ZCE");
  EXPECT_EQ(leg.CallOrPutFlag, 'N');
  EXPECT_STREQ(leg.ContractNo, "2405");
  // An empty name must not be registered, so looking it up gives the map's "NONE".
  EXPECT_EQ(map.Get(""), "NONE");
}

TEST(CtpContract, LegToCtpIgnoresTheSecondLeg) {
  SingleLeg leg{};
  leg_to_local(nullptr, "s", "DCE", "m2309-P-3000", leg);
  EXPECT_EQ(leg_to_ctp(leg), "m2309-P-3000");
}

TEST(CtpContract, ExchangeHedgeAndTimeTexts) {
  EXPECT_EQ(exchange_to_local("CZCE"), "ZCE");
  EXPECT_EQ(exchange_to_ctp("ZCE"), "CZCE");
  EXPECT_EQ(exchange_to_local("GFEX"), "GFEX");
  EXPECT_EQ(exchange_to_ctp("SHFE"), "SHFE");
  // Pairs of local code and CTP code, each tried in both directions. They are two plain characters
  // without a terminator, so they must not be used as strings.
  const char hedges[][2] = {{'T', '1'}, {'S', '2'}, {'B', '3'}};
  for (const auto& h : hedges) {
    EXPECT_EQ(hedge_to_ctp(h[0]), h[1]);
    EXPECT_EQ(hedge_to_local(h[1]), h[0]);
  }
  // Unknown codes end differently by direction: 0 towards CTP, 'N' towards the local side.
  EXPECT_EQ(hedge_to_ctp('x'), 0);
  EXPECT_EQ(hedge_to_local('9'), 'N');
  EXPECT_EQ(ctp_datetime_text("20230504", "21:03:07"), "2023-05-04 21:03:07");
  // A date that is too short is not refused; the missing month and day just leave their dashes.
  EXPECT_EQ(ctp_date_text("2023"), "2023--");
  EXPECT_EQ(commodity_prefix("SR401"), "SR");
  EXPECT_EQ(commodity_prefix("1ab"), "");

  // The order is that of a trading session and not of the clock: with equal dates, 22:10 comes
  // before 09:00. Equal texts are not less than each other, and a text too short to be a time must
  // still be compared without failing.
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"2023-05-04 22:10:00", "2023-05-04 09:00:00", true},
      {"2023-05-04 21:10:00", "2023-05-04 09:00:00", false},
      {"2023-05-04 09:00:00", "2023-05-04 09:00:01", true},
      {"2023-05-04 09:00:01", "2023-05-04 09:00:01", false},
      {"short", "2023-05-04 00:00:01", true},
  };
  for (const Case& c : cases) EXPECT_EQ(session_time_less(c.a, c.b), c.less) << c.a << " " << c.b;
}
