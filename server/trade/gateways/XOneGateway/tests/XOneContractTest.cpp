// The contract mapping both ways: the exchanges' own code forms, options,
// TAS, spreads and combinations, the legs' order, the split error, the types
// an exchange does not serve, the commodity memory and the contract parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "xone/Contract.h"

namespace {

using namespace xone;

TwoLeg Local(const char* exchange, char type, const char* commodity, const char* n1, const char* s1, char o1,
             const char* n2 = "", const char* s2 = "", char o2 = 'N') {
  TwoLeg r{};
  copy_field(r.Sign, "xone");
  copy_field(r.ExchangeNo, exchange);
  r.CommodityType = type;
  copy_field(r.CommodityNo, commodity);
  copy_field(r.ContractNo1, n1);
  copy_field(r.StrikePrice1, s1);
  r.CallOrPutFlag1 = o1;
  copy_field(r.ContractNo2, n2);
  copy_field(r.StrikePrice2, s2);
  r.CallOrPutFlag2 = o2;
  return r;
}

std::string Fields(const TwoLeg& r) {
  return std::string(field_text(r.ExchangeNo)) + "|" + std::string(1, r.CommodityType ? r.CommodityType : '0') + "|" +
         std::string(field_text(r.CommodityNo)) + "|" + std::string(field_text(r.ContractNo1)) + "|" +
         std::string(field_text(r.StrikePrice1)) + "|" + std::string(1, r.CallOrPutFlag1 ? r.CallOrPutFlag1 : '0') +
         "|" + std::string(field_text(r.ContractNo2)) + "|" + std::string(field_text(r.StrikePrice2)) + "|" +
         std::string(1, r.CallOrPutFlag2 ? r.CallOrPutFlag2 : '0');
}

// API -> local, and for the round-trip rows local -> API with the direction given.
TEST(XOneContract, MappingTableBothWays) {
  struct Case {
    const char* apiExchange;
    const char* code;
    const char* local;  // Fields() of the result
    const char* back;   // the code sent again ("" = not a round trip)
    char direction;
  } cases[] = {
      {"SHFE", "cu2405C70000", "SHFE|O|CU|2405|70000|C|||N", "cu2405C70000", 'N'},
      {"CZCE", "SR405C6000", "ZCE|O|SR|405|6000|C|||N", "SR405C6000", 'N'},
      {"CFFEX", "IO2405-C-3800", "CFFEX|O|IO|2405|3800|C|||N", "IO2405-C-3800", 'N'},
      {"DCE", "m2405-C-3000", "DCE|O|M|2405|3000|C|||N", "m2405-C-3000", 'N'},
      {"CFFEX", "IC2405", "CFFEX|F|IC|2405||N|||N", "IC2405", 'N'},
      {"CZCE", "SR405TAS", "ZCE|B|SR|405||N|||N", "SR405TAS", 'N'},
      {"CZCE", "SPD SR405&SR409", "ZCE|m|SR|405||N|409||N", "SPD SR405&SR409", 'N'},
      {"DCE", "SPC a2405&m2405", "DCE|c|A&M|2405||N|2405||N", "SPC a2405&m2405", 'N'},
      {"DCE", "SP m2405&m2409", "DCE|m|M|2405||N|2409||N", "SP m2405&m2409", 'N'},
      {"CZCE", "IPS SR405&CF405", "ZCE|c|SR&CF|405||N|405||N", "IPS SR405&CF405", 'N'},
      // A futures-option combination: the option leg stands first, also when
      // the API names it second.
      {"DCE", "BFO m2405-C-3000&m2405", "DCE|P|M|2405|3000|C|2405||N", "BFO m2405-C-3000&m2405", 'B'},
      {"DCE", "SFO m2405&m2405-P-3000", "DCE|P|M|2405|3000|P|2405||N", "SFO m2405-P-3000&m2405", 'S'},
      {"DCE", "STD m2405-C-3000&m2405-P-3000", "DCE|d|M|2405|3000|C|2405|3000|P", "STD m2405-C-3000&m2405-P-3000",
       'N'},
      {"SHFE", "STG cu2405C70000&cu2405P69000", "SHFE|g|CU|2405|70000|C|2405|69000|P",
       "STG cu2405C70000&cu2405P69000", 'N'},
      {"DCE", "BLS m2405-C-3000&m2405-C-3100", "DCE|u|M|2405|3000|C|2405|3100|C", "BLS m2405-C-3000&m2405-C-3100",
       'N'},
      {"DCE", "BES m2405-P-3000&m2405-P-3100", "DCE|e|M|2405|3000|P|2405|3100|P", "BES m2405-P-3000&m2405-P-3100",
       'N'},
      {"CZCE", "CAS SR405C6000&SR409C6000", "ZCE|l|SR|405|6000|C|409|6000|C", "CAS SR405-C-6000&SR409-C-6000", 'N'},
      {"SZSE", "000001", "SZSE|F||000001||N|||N", "000001", 'N'},
      {"INE", "sc2406", "INE|F|SC|2406||N|||N", "sc2406", 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CommodityExchanges memory;
    TwoLeg r{};
    ASSERT_TRUE(contract_to_local(&memory, "xone", c.apiExchange, c.code, r));
    EXPECT_STREQ(r.Sign, "xone");
    EXPECT_EQ(Fields(r), c.local);
    if (c.back[0] != 0) {
      EXPECT_EQ(contract_to_api(r, c.direction), c.back);
    }
  }
}

TEST(XOneContract, LocalToApiByType) {
  struct Case {
    TwoLeg record;
    char direction;
    const char* code;
  } cases[] = {
      {Local("SHFE", 'F', "CU", "2405", "", 'N'), 'N', "cu2405"},
      {Local("ZCE", 'F', "SR", "405", "", 'N'), 'N', "SR405"},
      {Local("SHFE", 'B', "CU", "2405", "", 'N'), 'N', "cu2405TAS"},
      {Local("GFEX", 'O', "SI", "2405", "5000", 'P'), 'N', "si2405-P-5000"},
      {Local("SSE", 'O', "510050", "2405", "2.5", 'C'), 'N', "5100502405C2.5"},
      {Local("ZCE", 'J', "SR", "405", "", 'N', "409"), 'N', "SPD SR405&SR409"},
      {Local("DCE", 'J', "M", "2405", "", 'N', "2409"), 'N', "SPL m2405&m2409"},
      {Local("DCE", 'J', "M", "2405", "3000", 'C', "2409"), 'N', "OPL m2405-C-3000&m2405-C-3000"},
      {Local("DCE", 'P', "M", "2405", "3000", 'C', "2405"), 'B', "BFO m2405-C-3000&m2405"},
      {Local("DCE", 'P', "M", "2405", "3000", 'C', "2405"), 'S', "SFO m2405-C-3000&m2405"},
      {Local("ZCE", 'c', "SR", "405", "", 'N', "405"), 'N', "IPS 405&405"},  // no '&': both commodities empty
      {Local("ZCE", 'd', "SR", "405", "6000", 'C', "405", "6000", 'P'), 'N', "STD SR405C6000&SR405P6000"},
      // Types the exchange does not serve give an empty code.
      {Local("DCE", 'P', "M", "2405", "3000", 'C', "2405"), 'N', ""},
      {Local("ZCE", 'P', "SR", "405", "6000", 'C', "405"), 'B', ""},
      {Local("ZCE", 'e', "SR", "405", "6000", 'P', "405", "6100", 'P'), 'N', ""},
      {Local("SHFE", 'u', "CU", "2405", "70000", 'C', "2405", "71000", 'C'), 'N', ""},
      {Local("DCE", 'l', "M", "2405", "3000", 'C', "2409", "3000", 'C'), 'N', ""},
      {Local("DCE", 'r', "M", "2405", "3000", 'P', "2409", "3000", 'P'), 'N', ""},
      {Local("SZSE", 'F', "", "000001", "", 'N'), 'N', "000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Fields(c.record));
    EXPECT_EQ(contract_to_api(c.record, c.direction), c.code);
  }
  SingleLeg head{};
  copy_field(head.Sign, "xone");
  copy_field(head.ExchangeNo, "DCE");
  head.CommodityType = 'O';
  copy_field(head.CommodityNo, "M");
  copy_field(head.ContractNo, "2405");
  copy_field(head.StrikePrice, "3000");
  head.CallOrPutFlag = 'C';
  EXPECT_EQ(contract_head_to_api(head, 'N'), "m2405-C-3000");
  EXPECT_EQ(exchange_to_api("ZCE"), "CZCE");
  EXPECT_EQ(exchange_to_api("SZSE"), "SZSE");
  EXPECT_EQ(exchange_to_api("INE"), "INE");
  EXPECT_EQ(exchange_to_local("CZCE"), "ZCE");
}

TEST(XOneContract, AFailedSplitLeavesTheRecordAndLogsOneLine) {
  CommodityExchanges memory;
  TwoLeg r = Local("SHFE", 'F', "CU", "2405", "", 'N');
  const TwoLeg before = r;
  std::vector<std::string> lines;
  EXPECT_FALSE(contract_to_local(&memory, "xone", "CZCE", "SPD SR405&", r,
                                 [&](const std::string& line) { lines.push_back(line); }));
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("spreda split error, code: SPD SR405& split: & at xone_trade(", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("func XOneTrade::contract_to_local"), std::string::npos);
  // A second leg without a contract is a future, logged and kept.
  lines.clear();
  EXPECT_TRUE(contract_to_local(&memory, "xone", "DCE", "SP m2405&m", r,
                                [&](const std::string& line) { lines.push_back(line); }));
  EXPECT_EQ(r.CommodityType, 'F');
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("unvalid contract in ctpclassicgateway, code: M2405 at xone_trade(", 0), 0u) << lines[0];
}

TEST(XOneContract, SpreadTypes) {
  struct Case {
    TwoLeg record;
    char type;
  } cases[] = {
      {Local("DCE", 'm', "M", "2405", "", 'N', "2405"), 'm'},  // a type already set is kept
      {Local("DCE", 'N', "M", "2405", "", 'N'), 'F'},
      {Local("DCE", 0, "M", "2405", "3000", 'C'), 'O'},
      {Local("DCE", 'N', "A&M", "2405", "", 'N', "2405"), 'c'},
      {Local("DCE", 'N', "M", "2405", "", 'N', "2409"), 'm'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2405"), 'P'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2405", "3100", 'C'), 'u'},
      {Local("DCE", 'N', "M", "2405", "3000", 'P', "2405", "3100", 'P'), 'e'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2409", "3000", 'C'), 'l'},
      {Local("DCE", 'N', "M", "2405", "3000", 'P', "2409", "3000", 'P'), 'r'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2409", "3100", 'P'), 'O'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2405", "3000", 'C'), 'O'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2405", "3000", 'P'), 'd'},
      {Local("DCE", 'N', "M", "2405", "3000", 'C', "2405", "3100", 'P'), 'g'},
  };
  for (const Case& c : cases) EXPECT_EQ(spread_type(c.record), c.type) << Fields(c.record);
}

TEST(XOneContract, CommodityMemoryAndContractParts) {
  CommodityExchanges memory;
  EXPECT_EQ(memory.Get("cu"), "NONE");
  SingleLeg leg{};
  code_to_local(&memory, "xone", "SHFE", "cu2405", leg);
  code_to_local(&memory, "xone", "CZCE", "SPD", leg);
  TwoLeg pair{};
  contract_to_local(&memory, "xone", "DCE", "SPC a2405&m2405", pair);
  EXPECT_EQ(memory.Get("cu"), "SHFE");
  EXPECT_EQ(memory.Get("a"), "DCE");
  EXPECT_EQ(memory.Get("m"), "DCE");
  EXPECT_EQ(memory.Get("CU"), "NONE");  // the letters exactly as the API writes them
  code_to_local(&memory, "xone", "INE", "cu2405", leg);  // a later answer overwrites
  EXPECT_EQ(memory.Get("cu"), "INE");
  memory.Clear();
  EXPECT_EQ(memory.Get("cu"), "NONE");
  // An empty code sets only the sign, the exchange and the flag.
  SingleLeg empty{};
  code_to_local(&memory, "xone", "CZCE", "", empty);
  EXPECT_STREQ(empty.ExchangeNo, "ZCE");
  EXPECT_EQ(empty.CallOrPutFlag, 'N');
  EXPECT_EQ(empty.CommodityType, 0);
  EXPECT_EQ(contract_part("m2405-C-3000"), "m2405");
  EXPECT_EQ(contract_part("SR405C6000"), "SR405");
  EXPECT_EQ(contract_part("IC2405"), "IC2405");
  EXPECT_EQ(commodity_letters("SR405"), "SR");
  EXPECT_EQ(commodity_letters("abc"), "abc");
}

}  // namespace
