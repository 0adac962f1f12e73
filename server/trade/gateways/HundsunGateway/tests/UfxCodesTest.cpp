// The UFX contract codes both ways, the tradable-code rule, the rate and
// fill keys, dates and times, the exchange states and the margins of
// positions: each rule's edge cases in one table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UfxCodes.h"

namespace {

using korvane::TContractKey;
using korvane::TContractSignKey;

std::string LegText(const TContractKey& k) {
  std::string out = std::string(k.ExchangeNo) + "|" + (k.CommodityType ? std::string(1, k.CommodityType) : "") + "|" +
                    k.CommodityNo + "|" + k.ContractNo1 + "|" + k.StrikePrice1 + "|" + k.CallOrPutFlag1;
  if (k.ContractNo2[0] != 0 || k.CallOrPutFlag2 != 'N') out += std::string("|") + k.ContractNo2 + "|" + k.StrikePrice2 + "|" + k.CallOrPutFlag2;
  return out;
}

TEST(UfxCodes, CodesToKeysAndBack) {
  struct Case {
    const char* exchange;
    const char* code;
    const char* key;   // exchange|type|commodity|contract|strike|flag[|contract2|strike2|flag2]
    const char* back;  // key_to_code of the key; null: not asked
  };
  const Case cases[] = {
      {"SHFE", "ag2406", "SHFE|F|AG|2406||N", "ag2406"},
      {"CFFEX", "IF2406", "CFFEX|F|IF|2406||N", "IF2406"},
      {"ZCE", "SR409C5000", "ZCE|O|SR|409|5000|C", "SR409C5000"},
      {"DCE", "m2409-C-3000", "DCE|O|M|2409|3000|C", "m2409-C-3000"},
      {"SHFE", "cu2406C70000", "SHFE|O|CU|2406|70000|C", "cu2406C70000"},
      // The DCE pattern wants dashes: the scan stops after the contract.
      {"DCE", "m2409C3000", "DCE|O|M|2409||N", nullptr},
      {"SHFE", "cu2409TAS", "SHFE|B|CU|2409||N", "cu2409TAS"},
      {"DCE", "SP m2409&m2501", "DCE|m|M|2409||N|2501||N", "SP m2409&m2501"},
      {"DCE", "SPC a2409&m2409", "DCE|c|A&M|2409||N|2409||N", "SPC a2409&m2409"},
      {"ZCE", "SR409&CF409", "ZCE|c|SR&CF|409||N|409||N", "SR409&CF409"},
      // Two calls of one contract at two strikes.
      {"DCE", "m2409-C-3000&m2409-C-3100", "DCE|u|M|2409|3000|C|2409|3100|C", nullptr},
      // A joined commodity longer than its field is cut at the field.
      {"DCE", "SPC abcdefg2409&hijklm2409", "DCE|c|ABCDEFG&HI|2409||N|2409||N", nullptr},
      // An exchange outside the six: upper case, dashes, no leading word.
      {"XEX", "ab2409-C-10", "XEX|O|AB|240|-C-10|9", nullptr},
  };
  for (const Case& c : cases) {
    TContractSignKey k{};
    std::string reason;
    ufx::spread_code_to_key("S", c.exchange, c.code, k, &reason);
    EXPECT_EQ(LegText(k.Key), c.key) << c.code << " " << reason;
    EXPECT_STREQ(k.Sign, "S");
    if (c.back != nullptr) EXPECT_EQ(ufx::key_to_code(k.Key), c.back) << c.code;
  }
  // A key of another exchange keeps upper case and uses dashes.
  TContractKey other{};
  std::strcpy(other.ExchangeNo, "XEX");
  other.CommodityType = 'O';
  std::strcpy(other.CommodityNo, "AB");
  std::strcpy(other.ContractNo1, "2409");
  other.CallOrPutFlag1 = 'P';
  std::strcpy(other.StrikePrice1, "10");
  EXPECT_EQ(ufx::key_to_code(other), "AB2409-P-10");
}

TEST(UfxCodes, SplitsAndTheirErrors) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  for (const Case& c : {Case{"a&&b", {"a", "", "b"}}, Case{"a&", {"a"}}, Case{"&b", {"", "b"}}, Case{"", {}},
                        Case{"m2409&", {"m2409"}}})
    EXPECT_EQ(ufx::split_amp(c.text), c.parts) << c.text;
  // One part is a split error: nothing is written.
  for (const char* code : {"SP m2409&", "m2409&"}) {
    TContractSignKey k{};
    std::string reason;
    EXPECT_FALSE(ufx::spread_code_to_key("S", "DCE", code, k, &reason)) << code;
    EXPECT_NE(reason.find("spreda split error"), std::string::npos);
    EXPECT_EQ(k.Key.CommodityType, 0);
    EXPECT_EQ(k.Sign[0], 0);
  }
  // "&m2409" has two parts, the first empty.
  TContractSignKey k{};
  std::string reason;
  EXPECT_TRUE(ufx::spread_code_to_key("S", "DCE", "&m2409", k, &reason)) << reason;
  EXPECT_EQ(LegText(k.Key), "DCE|m|&M|||N|2409||N");
  // Two legs alike but for the commodity are no spread the classifier knows.
  TContractSignKey f{};
  EXPECT_FALSE(ufx::spread_code_to_key("S", "DCE", "a&m", f, &reason));
  EXPECT_NE(reason.find("unvalid contract"), std::string::npos);
  EXPECT_EQ(f.Key.CommodityType, 'F');
  // An empty code: sign, exchange and the flags only.
  TContractSignKey empty{};
  empty.Key.CommodityType = 'Z';
  EXPECT_TRUE(ufx::spread_code_to_key("S", "SHFE", "", empty, nullptr));
  EXPECT_EQ(LegText(empty.Key), "SHFE|Z||||N");
}

TEST(UfxCodes, TextsKeysAndRules) {
  TContractSignKey cu{};
  ufx::code_to_key("ufx", "SHFE", "cu2409", cu);
  EXPECT_EQ(ufx::commodity_key_text(cu.Key), "SHFE|F|CU");
  EXPECT_EQ(ufx::contract_text(cu), "SHFE|F|CU|2409");
  TContractSignKey sp{};
  ufx::spread_code_to_key("ufx", "DCE", "SP m2409&m2501", sp, nullptr);
  EXPECT_EQ(ufx::commodity_key_text(sp.Key), "DCE|S|M");  // the host's letter of 'm'

  struct Tradable {
    const char* code;
    const char* exchange;
    bool ok;
  };
  for (const Tradable& t : {Tradable{"m2409", "F2", true}, Tradable{"m888", "F2", false}, Tradable{"SR409", "F1", true},
                            Tradable{"SR888", "F1", false}, Tradable{"cu2409&cu2410", "F3", false},
                            Tradable{"SP m2409&m2501", "F2", true}, Tradable{"IF", "F4", false}})
    EXPECT_EQ(ufx::is_tradable_code(t.code, t.exchange), t.ok) << t.code;

  EXPECT_EQ(ufx::underlying_key("U1", "m2409-C-3000"), "U1^m2409");
  EXPECT_EQ(ufx::underlying_key("U1", "SR409C5000"), "U1^SR409");
  EXPECT_EQ(ufx::underlying_key("U1", "CF409P5000"), "U1^CF409");
  EXPECT_EQ(ufx::underlying_key("U1", "SP m2409&m2501"), "U1^ m2409&m2501");
  EXPECT_EQ(ufx::underlying_key("U", std::string(60, 'a') + "1"), "U^" + std::string(50, 'a'));

  EXPECT_EQ(ufx::ufx_match_no("F6", "123", 'B'), "123BF6");
  EXPECT_EQ(ufx::ufx_match_no("XX", "123", 'S'), "123S");
  EXPECT_EQ(ufx::ufx_match_no("F2", "0000000000000000000012", 'B'), "12BD");
  EXPECT_EQ(ufx::ufx_match_no("F6", "123456789012345678", 'B').size(), 20u);  // cut at the field

  EXPECT_EQ(ufx::date_text_to_int("2024-03-15"), 20240315);
  EXPECT_EQ(ufx::date_text_to_int(""), 19000100);
  EXPECT_EQ(ufx::time_int_to_text(93005), "09:30:05");
  EXPECT_EQ(ufx::currency_of("2"), "HKD");
  EXPECT_EQ(ufx::currency_of("1"), "USD");
  EXPECT_EQ(ufx::currency_of("7"), "CNY");
  EXPECT_EQ(ufx::exchange_of_ufx("F6"), "GFEX");
  EXPECT_EQ(ufx::exchange_of_ufx("F9"), "F9");
  EXPECT_EQ(ufx::ufx_of_exchange("INE"), "F5");
  EXPECT_EQ(ufx::trade_state_of('3'), '6');
  EXPECT_EQ(ufx::trade_state_of('9'), 'X');

  TContractKey k{};
  std::strcpy(k.CommodityNo, "SR");
  std::strcpy(k.ContractNo1, "409");
  std::strcpy(k.ContractNo2, "501");
  k.CallOrPutFlag1 = 'C';
  std::strcpy(k.StrikePrice1, "5000");
  EXPECT_EQ(ufx::expand_template(k, "%c%%m1%%ot1%%p1%", false), "SR409C5000");
  EXPECT_EQ(ufx::expand_template(k, "%c%%m1%/%m2%", true), "SR409/501");
  EXPECT_EQ(ufx::expand_template(k, "%c%%m2%", false), "SR%m2%");
  EXPECT_EQ(ufx::expand_template(k, "\\%c%x%zz%", false), "\\%c%x%zz%");
  EXPECT_EQ(ufx::expand_template(k, "a%c1", false), "a%c1");
}

TEST(UfxCodes, PositionMargins) {
  struct Case {
    const char* exchange;
    bool option;
    char direct, callPut;
    double price, size;
    uint32_t qty;
    double ratio, fixed, underlying, strike, margin;
  };
  const Case cases[] = {
      // Futures: (size × price × ratio + fixed) × qty.
      {"SHFE", false, 'B', 'N', 68000, 5, 2, 0.1, 0, 0, 0, 68000.0},
      {"DCE", false, 'S', 'N', 3000, 10, 5, 0.1, 2, 0, 0, 15010.0},
      // A long option has none.
      {"ZCE", true, 'B', 'C', 100, 10, 1, 0.1, 0, 5000, 5000, 0},
      // Short ZCE calls: F 1000 with out 300 → premium + 850; out 3000 → + 500.
      {"ZCE", true, 'S', 'C', 20, 10, 1, 0.01, 0, 10000, 10030, 200 + 850},
      {"ZCE", true, 'S', 'C', 20, 10, 1, 0.01, 0, 10000, 10300, 200 + 500},
      // CFFEX put: the floor is half the strike-based margin.
      {"CFFEX", true, 'S', 'P', 10, 100, 1, 0.1, 0, 4000, 3000, 1000 + 15000},
      // SHFE call: max(F − out/2, F/2).
      {"SHFE", true, 'S', 'C', 10, 10, 1, 0.1, 0, 1000, 1100, 100 + 500},
      {"XEX", true, 'S', 'C', 10, 10, 1, 0.1, 0, 1000, 1100, 100},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ufx::position_margin(c.exchange, c.option, c.direct, c.callPut, c.price, c.size, c.qty, c.ratio,
                                     c.fixed, c.underlying, c.strike),
                c.margin, 1e-9)
        << c.exchange << " " << c.price;
}

}  // namespace
