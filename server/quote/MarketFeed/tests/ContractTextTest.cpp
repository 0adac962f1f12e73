/*
 * Checks the conversion between bar-separated contract codes and the fixed-field key record, in
 * both directions. Each code is parsed, its fields are compared, and the record is formatted
 * again, which gives the same text unless the case names another. The type letter differs between
 * the two forms, so the letter table is tested on its own first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ContractText.h"

using namespace marketfeed;

// The same letter can mean different types on each side: protocol 'P' becomes record 'G', while
// record 'P' stands for protocol 'R'. Converting a letter twice therefore gives a wrong type.
TEST(ContractText, LettersMapBothWays) {
  const char pairs[][2] = {{'D', 'd'}, {'E', 'e'}, {'G', 'g'}, {'L', 'l'}, {'M', 'c'}, {'P', 'G'},
                           {'Q', 'r'}, {'R', 'P'}, {'S', 'm'}, {'U', 'u'}, {'X', 'D'}, {'F', 'F'},
                           {'O', 'O'}, {'Z', 'Z'}, {'T', 'T'}};
  for (const auto& p : pairs) {
    EXPECT_EQ(ToRecordLetter(p[0]), p[1]) << p[0];
    EXPECT_EQ(ToProtocolLetter(p[1]), p[0]) << p[1];
  }
}

TEST(ContractText, ParsesAndFormatsTheKeyForms) {
  struct Case {
    const char* text;
    char letter;
    const char* commodity;
    const char* contract;
    char type;
    const char* strike;
    const char* contract2;
    const char* formatted;  // null: the same text
  } cases[] = {
      {"ZCE|F|AP|605", 'F', "AP", "605", 'N', "", "", nullptr},
      {"DCE|O|m|2405C3000", 'O', "m", "2405", 'C', "3000", "", nullptr},
      {"DCE|O|m|2405-P-3000", 'O', "m", "2405-", 'P', "-3000", "", nullptr},
      {"ZCE|S|SR|605|609", 'm', "SR", "605", 'N', "", "609", nullptr},
      {"ZCE|M|SR&CF|605", 'c', "SR&CF", "605", 'N', "", "605", nullptr},
      {"SSE|T|INDEX|000001", 'T', "INDEX", "", 'N', "", "", "SSE|T|INDEX|"},
      {"CFFEX|X|IO", 'D', "IO", "", 'N', "", "", "CFFEX|X|IO|"},
      {"DCE|D|m|2405C3000|2409P2900", 'd', "m", "2405", 'C', "3000", "2409", nullptr},
      {"SHFE|F|cu|12345678901234", 'F', "cu", "1234567890", 'N', "", "", "SHFE|F|cu|1234567890"},
  };
  // An option code is split at its C or P and dashes stay with their parts, so 2405-P-3000 gives
  // "2405-" and "-3000". A two-commodity spread gets its one month in both contract fields, and a
  // contract number is cut to ten characters.
  for (const Case& c : cases) {
    korvane::TContractSignKey rec;
    ASSERT_TRUE(ParseContractText(c.text, &rec)) << c.text;
    EXPECT_EQ(rec.Key.CommodityType, c.letter) << c.text;
    EXPECT_STREQ(rec.Key.CommodityNo, c.commodity) << c.text;
    EXPECT_STREQ(rec.Key.ContractNo1, c.contract) << c.text;
    EXPECT_EQ(rec.Key.CallOrPutFlag1, c.type) << c.text;
    EXPECT_STREQ(rec.Key.StrikePrice1, c.strike) << c.text;
    EXPECT_STREQ(rec.Key.ContractNo2, c.contract2) << c.text;
    EXPECT_EQ(rec.Sign[0], 0);
    char out[101];
    FormatContractText(rec, out, sizeof out);
    EXPECT_STREQ(out, c.formatted ? c.formatted : c.text);
  }
}

TEST(ContractText, RefusalsAndUnknownLetters) {
  korvane::TContractSignKey rec;
  EXPECT_FALSE(ParseContractText("no bar at all", &rec));
  EXPECT_FALSE(ParseContractText(nullptr, &rec));
  std::memset(&rec, 0, sizeof rec);
  std::strcpy(rec.Key.ExchangeNo, "X");
  rec.Key.CommodityType = 'l';
  char out[101];
  FormatContractText(rec, out, sizeof out);
  EXPECT_STREQ(out, "Unknown Contract:L");
  rec.Key.CommodityType = 'P';
  FormatContractText(rec, out, sizeof out);
  EXPECT_STREQ(out, "");
  char contract[11], strike[11];
  char type = 0;
  // Without a C or P there is nothing to split at, and the type keeps its zero.
  EXPECT_FALSE(SplitOptionCode("2405-3000", contract, &type, strike));
  EXPECT_EQ(type, 0);
}
