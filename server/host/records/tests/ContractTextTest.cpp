/*
 * Parses contract texts such as ZCE|F|AP|605 into fixed-width keys and prints the keys back,
 * checking both directions. Two case tables drive the round trips, one for keys with room for two
 * contracts and one for leg keys with room for one; a text that loses parts on its way into the
 * key prints differently from how it was read. The remaining tests cover the letter mapping, the
 * splitters, the cutting of long fields, keys without terminators and pseudo-random input.
 */
#include "korvane/ContractKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace korvane {
namespace {

// strnlen stops at the field's size, so a field filled to its last byte without a terminator still
// yields a bounded string.
std::string S(const char* field, std::size_t n) { return std::string(field, strnlen(field, n)); }
// Needs a real array: for a pointer, sizeof would give the pointer's size and cut the text there.
#define F(x) S(x, sizeof(x))

TEST(ContractText, CommodityTypeLettersMapBothWays) {
  // Paired by index, and the same letter can mean different things on the two sides: text P
  // becomes key G, while key P prints as R.
  const char text[] = "ABCDEFGIJLMNOPQRSTUXYZ";
  const char key[] = "ABCdeFgIJlcNOGrPmTuDYZ";
  for (std::size_t i = 0; i < sizeof text - 1; ++i) {
    EXPECT_EQ(CommodityTypeFromText(text[i]), key[i]) << text[i];
    EXPECT_EQ(CommodityTypeToText(key[i]), text[i]) << key[i];
  }
  EXPECT_EQ(CommodityTypeFromText('0'), '0');
  EXPECT_EQ(CommodityTypeToText('K'), 'K');
}

TEST(ContractText, SplitKeepsInnerEmptyFieldsAndDropsTrailingOne) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitContractText("A||B"), (V{"A", "", "B"}));
  EXPECT_EQ(SplitContractText("A|B|"), (V{"A", "B"}));
  EXPECT_EQ(SplitContractText("|A"), (V{"", "A"}));
  EXPECT_EQ(SplitContractText("A||"), (V{"A", ""}));
  EXPECT_EQ(SplitContractText(""), V{});
  EXPECT_EQ(SplitContractText("ZCE"), V{"ZCE"});
}

TEST(ContractText, SplitOptionLegAtFirstCallThenPut) {
  char c[11], s[11], flag = 0;
  ASSERT_TRUE(SplitOptionText("2109C3000", c, flag, s));
  EXPECT_EQ(F(c), "2109");
  EXPECT_EQ(flag, 'C');
  EXPECT_EQ(F(s), "3000");
  ASSERT_TRUE(SplitOptionText("2109P3000", c, flag, s));
  EXPECT_EQ(flag, 'P');
  // A put whose contract part holds a 'C' is split at that 'C'.
  ASSERT_TRUE(SplitOptionText("AC01P50", c, flag, s));
  EXPECT_EQ(F(c), "A");
  EXPECT_EQ(flag, 'C');
  EXPECT_EQ(F(s), "01P50");
  // Long parts are cut to 10 characters.
  ASSERT_TRUE(SplitOptionText("123456789012C123456789012", c, flag, s));
  EXPECT_EQ(F(c), "1234567890");
  EXPECT_EQ(F(s), "1234567890");

  // Marks the outputs so that a failed split can be seen to leave the contract part and the flag
  // as they were.
  std::memset(c, 'x', sizeof c);
  flag = 'x';
  EXPECT_FALSE(SplitOptionText("2109", c, flag, s));
  EXPECT_EQ(c[0], 'x');
  EXPECT_EQ(flag, 'x');
}

struct KeyCase {
  const char* text;       // parsed
  const char* exchange;
  char type;              // key letter
  const char* commodity;
  const char* c1;
  char f1;
  const char* s1;
  const char* c2;
  char f2;
  const char* s2;
  const char* printed;    // key printed back
};

// The type letter decides which contracts are kept. S wants two, so with SR101 alone both stay
// empty and the text prints as ZCE|S|SPD||. M with one contract stores a2109 in both places and
// prints it once. R keeps its first option even when the second contract is absent, and A drops
// the fourth field.
const KeyCase kKeyCases[] = {
    {"ZCE|F|AP|605", "ZCE", 'F', "AP", "605", 'N', "", "", 'N', "", "ZCE|F|AP|605"},
    {"SSE|T|INDEX|000001", "SSE", 'T', "INDEX", "000001", 'N', "", "", 'N', "", "SSE|T|INDEX|000001"},
    {"DCE|O|M|2109C3000", "DCE", 'O', "M", "2109", 'C', "3000", "", 'N', "", "DCE|O|M|2109C3000"},
    {"DCE|O|M|2109P3000", "DCE", 'O', "M", "2109", 'P', "3000", "", 'N', "", "DCE|O|M|2109P3000"},
    {"SHFE|F|CU", "SHFE", 'F', "CU", "", 'N', "", "", 'N', "", "SHFE|F|CU|"},
    {"SHFE|X|CU|2109", "SHFE", 'D', "CU", "2109", 'N', "", "", 'N', "", "SHFE|X|CU|2109"},
    {"SGE|A|AU|2109", "SGE", 'A', "AU", "", 'N', "", "", 'N', "", "SGE|A|AU|"},
    {"CME|P|ES", "CME", 'G', "ES", "", 'N', "", "", 'N', "", "CME|P|ES|"},
    {"CME|P|ES|2109", "CME", 'G', "ES", "", 'N', "", "", 'N', "", "CME|P|ES|"},
    {"ZCE|Y|SPD", "ZCE", 'Y', "SPD", "", 'N', "", "", 'N', "", "ZCE|Y|SPD|"},
    {"ZCE|S|SPD|SR101", "ZCE", 'm', "SPD", "", 'N', "", "", 'N', "", "ZCE|S|SPD||"},
    {"ZCE|S|SPD|SR101|SR105", "ZCE", 'm', "SPD", "SR101", 'N', "", "SR105", 'N', "", "ZCE|S|SPD|SR101|SR105"},
    {"DCE|M|SP|a2109", "DCE", 'c', "SP", "a2109", 'N', "", "a2109", 'N', "", "DCE|M|SP|a2109"},
    {"DCE|M|SP|a2109|a2201", "DCE", 'c', "SP", "a2109", 'N', "", "a2201", 'N', "", "DCE|M|SP|a2109|a2201"},
    {"CFFEX|J|IO|2109C4000|2109P4000", "CFFEX", 'J', "IO", "2109", 'C', "4000", "2109", 'P', "4000",
     "CFFEX|J|IO|2109C4000|2109P4000"},
    {"CFFEX|J|IO|2109|2112", "CFFEX", 'J', "IO", "2109", 'N', "", "2112", 'N', "", "CFFEX|J|IO|2109|2112"},
    {"CFFEX|J|IO|2109C4000", "CFFEX", 'J', "IO", "", 'N', "", "", 'N', "", "CFFEX|J|IO||"},
    {"DCE|R|M|2109C3000|2201", "DCE", 'P', "M", "2109", 'C', "3000", "2201", 'N', "", "DCE|R|M|2109C3000|2201"},
    {"DCE|R|M|2109C3000", "DCE", 'P', "M", "2109", 'C', "3000", "", 'N', "", "DCE|R|M|2109C3000|"},
    {"DCE|D|M|2109C3000|2109P3000", "DCE", 'd', "M", "2109", 'C', "3000", "2109", 'P', "3000",
     "DCE|D|M|2109C3000|2109P3000"},
    {"DCE|Q|M|2109C3000|2109C3100", "DCE", 'r', "M", "2109", 'C', "3000", "2109", 'C', "3100",
     "DCE|Q|M|2109C3000|2109C3100"},
    {"DCE|U|M|2109C3000", "DCE", 'u', "M", "", 'N', "", "", 'N', "", "DCE|U|M|N|N"},
    {"DCE|N|M|2109", "DCE", 'N', "M", "", 'N', "", "", 'N', "", "Unknown Contract:N"},
    {"DCE|K|M|2109", "DCE", 'K', "M", "", 'N', "", "", 'N', "", "Unknown Contract:K"},
};

TEST(ContractText, TextToKeyAndBack) {
  for (const auto& c : kKeyCases) {
    SCOPED_TRACE(c.text);
    TContractSignKey k;
    // 0x5A is a printable Z, so a byte the parse leaves unwritten shows up in fields expected to
    // be empty.
    std::memset(&k, 0x5A, sizeof k);
    ContractTextToKey("Q001", c.text, k);
    EXPECT_EQ(F(k.Sign), "Q001");
    EXPECT_EQ(F(k.Key.ExchangeNo), c.exchange);
    EXPECT_EQ(k.Key.CommodityType, c.type);
    EXPECT_EQ(F(k.Key.CommodityNo), c.commodity);
    EXPECT_EQ(F(k.Key.ContractNo1), c.c1);
    EXPECT_EQ(k.Key.CallOrPutFlag1, c.f1);
    EXPECT_EQ(F(k.Key.StrikePrice1), c.s1);
    EXPECT_EQ(F(k.Key.ContractNo2), c.c2);
    EXPECT_EQ(k.Key.CallOrPutFlag2, c.f2);
    EXPECT_EQ(F(k.Key.StrikePrice2), c.s2);
    EXPECT_EQ(ContractKeyText(k), c.printed);
  }
}

// Even the exchange and type that were given are discarded, so SHFE|F yields the same key as an
// empty text.
TEST(ContractText, FewerThanThreeFieldsLeaveOnlySignAndFlags) {
  for (const char* text : {"", "SHFE|F", "SHFE", "|"}) {
    TContractSignKey k;
    ContractTextToKey("S", text, k);
    TContractSignKey expected{};
    expected.Sign[0] = 'S';
    expected.Key.CommodityType = expected.Key.CallOrPutFlag1 = expected.Key.CallOrPutFlag2 = 'N';
    // Compares raw bytes of a key that started uninitialised, so the conversion has to write the
    // zero bytes after each text too.
    EXPECT_EQ(0, std::memcmp(&k, &expected, sizeof k)) << text;
  }
}

TEST(ContractText, LongFieldsAreCutToTheirRoom) {
  TContractSignKey k;
  ContractTextToKey(std::string(40, 's'), "EXCHANGE12345|F|COMMODITY12345|CONTRACT12345", k);
  EXPECT_EQ(F(k.Sign), std::string(20, 's'));
  EXPECT_EQ(F(k.Key.ExchangeNo), "EXCHANGE12");
  EXPECT_EQ(F(k.Key.CommodityNo), "COMMODITY1");
  EXPECT_EQ(F(k.Key.ContractNo1), "CONTRACT12");
  EXPECT_EQ(k.Sign[20], '\0');
  // A sign holding a NUL stops there.
  ContractTextToKey(std::string_view("ab\0cd", 5), "ZCE|F|AP|605", k);
  // The view's length of 5 carries the NUL and cd into the conversion; a plain literal would have
  // ended at ab before the call.
  EXPECT_EQ(F(k.Sign), "ab");
}

TEST(ContractText, KeyWithoutTerminatorsPrintsBoundedText) {
  TContractSignKey k;
  std::memset(&k, 'W', sizeof k);
  k.Key.CommodityType = 'J';  // the longest form: both legs written together
  char out[kContractTextSize];
  std::memset(out, 0x7F, sizeof out);
  ContractKeyToText(k, out);
  // Without terminators each text field is read to its full 11 bytes, and a leg is contract, flag
  // and strike, 11 + 1 + 11 = 23. The whole text is 11 + 3 + 11 + 1 + 23 + 1 + 23 = 73 characters.
  const std::string expected = std::string(11, 'W') + "|J|" + std::string(11, 'W') + "|" + std::string(23, 'W') +
                               "|" + std::string(23, 'W');
  EXPECT_EQ(std::string(out), expected);

  char small[8];
  ContractKeyToText(k, small, sizeof small);
  EXPECT_EQ(std::string(small), "WWWWWWW");
  ContractKeyToText(k, small, 0);  // no room: nothing written, no crash
}

struct LegCase {
  const char* text;
  char type;
  const char* c1;
  char f1;
  const char* s1;
  const char* printed;
};

// A leg key has room for a single contract. The two-leg types here keep their key letter but no
// contract, and print as unknown with the text letter: S is stored as m and printed as Unknown
// Contract:S.
const LegCase kLegCases[] = {
    {"ZCE|F|AP|605", 'F', "605", 'N', "", "ZCE|F|AP|605"},
    {"DCE|O|M|2109C3000", 'O', "2109", 'C', "3000", "DCE|O|M|2109C3000"},
    {"CME|P|ES|2109", 'G', "", 'N', "", "CME|P|ES|"},
    {"SGE|A|AU|2109", 'A', "", 'N', "", "SGE|A|AU|"},
    {"ZCE|S|SPD|SR101|SR105", 'm', "", 'N', "", "Unknown Contract:S"},
    {"DCE|D|M|2109C3000|2109P3000", 'd', "", 'N', "", "Unknown Contract:D"},
    {"SHFE|F", 'N', "", 'N', "", "Unknown Contract:N"},
};

TEST(ContractText, LegTextToKeyAndBack) {
  for (const auto& c : kLegCases) {
    SCOPED_TRACE(c.text);
    TLegSignKey k;
    ContractTextToLegKey("Q001", c.text, k);
    EXPECT_EQ(F(k.Sign), "Q001");
    EXPECT_EQ(k.Key.CommodityType, c.type);
    EXPECT_EQ(F(k.Key.ContractNo1), c.c1);
    EXPECT_EQ(k.Key.CallOrPutFlag1, c.f1);
    EXPECT_EQ(F(k.Key.StrikePrice1), c.s1);
    char out[kContractTextSize];
    LegKeyToText(k, out);
    EXPECT_STREQ(out, c.printed);
  }
}

TEST(ContractText, LegKeyIsTheContractKeyPrefix) {
  TContractSignKey full;
  TLegSignKey leg;
  ContractTextToKey("S1", "DCE|O|M|2109C3000", full);
  ContractTextToLegKey("S1", "DCE|O|M|2109C3000", leg);
  // The leg key's bytes must equal the start of the full key, so the two layouts have to change
  // together.
  EXPECT_EQ(0, std::memcmp(&full, &leg, sizeof leg));
  // 21 sign + 11 exchange + 1 type + 11 commodity + 11 contract + 11 strike = 66: the flag is
  // stored after the strike, although the text has it in between.
  EXPECT_EQ(offsetof(TContractSignKey, Key) + offsetof(TContractKey, CallOrPutFlag1), 66u);
  EXPECT_EQ(offsetof(TContractKey, CallOrPutFlag2), 68u);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Arbitrary bytes, with and without separators, never break the routines.
TEST(ContractText, ArbitraryInputStaysInBounds) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const char alphabet[] = "|||CPN0123456789ABCDEFGIJLMNOPQRSTUXYZcdeglmru\x81\xFE";
  for (int round = 0; round < 2000; ++round) {
    std::string text(next() % 300, '\0');
    // About one character in five is an arbitrary byte, NUL included; the others come from the
    // alphabet without its own terminator.
    for (char& c : text) c = (next() % 5 == 0) ? static_cast<char>(next()) : alphabet[next() % (sizeof alphabet - 1)];
    TContractSignKey key;
    ContractTextToKey(text, text, key);
    EXPECT_EQ(key.Sign[20], '\0');
    EXPECT_EQ(key.Key.ExchangeNo[10], '\0');
    EXPECT_EQ(key.Key.ContractNo2[10], '\0');
    char out[kContractTextSize];
    ContractKeyToText(key, out);
    EXPECT_LT(std::strlen(out), kContractTextSize);
    TLegSignKey leg;
    ContractTextToLegKey(text, text, leg);
    LegKeyToText(leg, out);
    EXPECT_LT(std::strlen(out), kContractTextSize);
  }
}

}  // namespace
}  // namespace korvane
