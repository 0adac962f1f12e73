// The stock-option counter's codes against the hub's keys: stock classes by
// exchange, option codes with their letters exchanged, combinations and
// their kinds, and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EtfCodes.h"
#include "GatewayText.h"

namespace {

using korvane::TContractSignKey;

// Joins eight key fields with bars, so one string comparison covers a converted key and a mismatch
// prints it whole. In "SSE|O|510050M|2406|C|02400||N" the empty place is the second contract. A
// zero second flag becomes '-', because appending it would put an invisible zero byte in the text.
std::string KeyText(const TContractSignKey& r) {
  const korvane::TContractKey& k = r.Key;
  return std::string(k.ExchangeNo) + "|" + k.CommodityType + "|" + k.CommodityNo + "|" + k.ContractNo1 + "|" +
         k.CallOrPutFlag1 + "|" + k.StrikePrice1 + "|" + k.ContractNo2 + "|" + (k.CallOrPutFlag2 ? k.CallOrPutFlag2 : '-');
}

TEST(EtfCodes, CodesIntoKeys) {
  struct Case {
    const char* exchange;
    const char* code;
    std::string key;  // exchange|type|commodity|contract|flag|strike|contract 2|flag 2
  };
  // The exchange takes part in choosing the class: 000001 is INDEX on SSE but ASHARES on SZSE. An
  // option's letters change places: 510050C2406M02400 gives commodity 510050M, contract 2406, flag
  // C and strike 02400 with its leading zero. Two legs that differ in strike give 'u', two that
  // differ in flag give 'd', and equal legs stay 'O'.
  const std::vector<Case> cases = {
      {"SSE", "600000", "SSE|T|ASHARES|600000|N|||N"},
      {"SSE", "510050", "SSE|T|FUNDS|510050|N|||N"},
      {"SSE", "000001", "SSE|T|INDEX|000001|N|||N"},
      {"SSE", "010504", "SSE|T|TRBONDS|010504|N|||N"},
      {"SSE", "580001", "SSE|T|WARRANTS|580001|N|||N"},
      {"SSE", "700001", "SSE|T|NTARDE|700001|N|||N"},
      {"SSE", "900901", "SSE|T|BSHARES|900901|N|||N"},
      {"SZSE", "300750", "SZSE|T|CHSHARE|300750|N|||N"},
      {"SZSE", "002594", "SZSE|T|SMESHARE|002594|N|||N"},
      {"SZSE", "000001", "SZSE|T|ASHARES|000001|N|||N"},
      {"SZSE", "399001", "SZSE|T|INDEX|399001|N|||N"},
      {"SZSE", "159919", "SZSE|T|FUNDS|159919|N|||N"},
      {"SZSE", "140001", "SZSE|T||140001|N|||N"},  // a stock code without a class
      {"SZSE", "300", "SZSE|T|CHSHARE|300|N|||N"},
      {"SZSE", "3400", "SZSE|F|3400||N|||N"},      // no stock code: an all-digit leg
      {"CFFEX", "IF2406", "CFFEX|T||IF2406|N|||N"},
      {"SSE", "510050C2406M02400", "SSE|O|510050M|2406|C|02400||N"},
      {"SZSE", "159919P2406A04000", "SZSE|O|159919A|2406|P|04000||N"},
      {"SSE", "10005001", "SSE|F|10005001||N|||N"},  // 8 digits: never a stock code
      {"DCE", "SP a2405&a2409", "DCE|m||a2405|N||a2409|N"},
      {"SSE", "510050C2406M02400&510050C2406M02500", "SSE|u|510050M|2406|C|02400|2406|C"},
      {"SSE", "510050C2406M02400&510050P2406M02400", "SSE|d|510050M|2406|C|02400|2406|P"},
      {"SSE", "510050C2406M02400&510050C2406M02400", "SSE|O|510050M|2406|C|02400|2406|C"},  // no 'J' here
  };
  for (const Case& c : cases) {
    TContractSignKey r{};
    std::string reason;
    ufxetf::code_to_key("etf", c.exchange, c.code, r, &reason);
    // The conversion's result is not asserted; its reason is printed beside the code when the keys
    // differ.
    EXPECT_EQ(KeyText(r), c.key) << c.code << " " << reason;
    // The sign lies outside the Key part that KeyText reads, so it needs its own check.
    EXPECT_STREQ(r.Sign, "etf");
  }
}

TEST(EtfCodes, SplitErrorsAndExchangeTypes) {
  TContractSignKey r{};
  // A marker planted beforehand shows that a failed split leaves the contract field as it was.
  gateway::copy_field(r.Key.ContractNo1, "kept");
  std::string reason;
  EXPECT_FALSE(ufxetf::code_to_key("etf", "DCE", "a&", r, &reason));
  EXPECT_STREQ(r.Key.ContractNo1, "kept");
  EXPECT_NE(reason.find("split error"), std::string::npos);

  // The pairs are one to one, so each is checked in both directions.
  for (const auto& [type, exchange] : std::vector<std::pair<std::string, std::string>>{
           {"1", "SSE"}, {"2", "SZSE"}, {"F1", "ZCE"}, {"F2", "DCE"}, {"F3", "SHFE"}, {"F4", "CFFEX"}, {"F5", "INE"}}) {
    EXPECT_EQ(ufxetf::exchange_from_type(type), exchange);
    EXPECT_EQ(ufxetf::exchange_to_type(exchange), type);
  }
  // An unknown type or exchange comes back unchanged, and the lookup minds case: "sse" is not
  // taken for SSE.
  EXPECT_EQ(ufxetf::exchange_from_type("F6"), "F6");
  EXPECT_EQ(ufxetf::exchange_to_type("GFEX"), "GFEX");
  EXPECT_EQ(ufxetf::exchange_to_type("sse"), "sse");
  EXPECT_EQ(ufxetf::code_commodity_part("510050M2406C02400"), "510050M");
  EXPECT_EQ(ufxetf::code_commodity_part("10005001"), "10005001");
}

// The way back is no exact inverse: an option returns with its letters in the hub's places, and a
// stock code gains its class in front.
TEST(EtfCodes, KeysBackToCodes) {
  for (const auto& [exchange, code, back] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"SSE", "510050C2406M02400", "510050M2406C02400"},
           {"DCE", "SP a2405&a2409", "SP a2405&a2409"},
           {"SSE", "600000", "ASHARES600000"}}) {  // a stock-form key: its class, then the code
    TContractSignKey r{};
    ufxetf::code_to_key("etf", exchange.c_str(), code, r, nullptr);
    EXPECT_EQ(ufxetf::key_to_code(r.Key), back) << code;
  }
  korvane::TContractKey option{};
  gateway::copy_field(option.ExchangeNo, "CFFEX");
  gateway::copy_field(option.CommodityNo, "IO");
  gateway::copy_field(option.ContractNo1, "2406");
  gateway::copy_field(option.StrikePrice1, "3600");
  option.CommodityType = 'O';
  option.CallOrPutFlag1 = 'C';
  // An option on CFFEX is written with dashes around its flag, unlike the SSE form above.
  EXPECT_EQ(ufxetf::key_to_code(option), "IO2406-C-3600");
  // Type F2 adds a 'D' after the side, type 1 adds nothing.
  EXPECT_EQ(ufxetf::make_code_direction_key("F2", "m2409", 'B'), "m2409BD");
  EXPECT_EQ(ufxetf::make_code_direction_key("1", "10005001", 'S'), "10005001S");
  // The "SP" of a combination is dropped but the space after it stays in the key.
  EXPECT_EQ(ufxetf::make_user_code_key("20001", "SP a2405&a2409"), "20001^ a2405&a2409");
  EXPECT_EQ(ufxetf::make_user_code_key("20001", "600000"), "20001^600000");
}

}  // namespace
