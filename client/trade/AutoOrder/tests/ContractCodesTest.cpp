// The contract forms: splitting, contract text to key, display code to
// contract text and back, the commodity predicates and the order request's
// default bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ContractCodes.h"
#include "Texts.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(AutoOrderSplitText, PiecesBetweenSeparators) {
  // Longer than any contract field, to show that splitting itself cuts nothing; the limit of ten
  // characters is applied when a key is filled.
  const std::string long200(200, 'x');
  struct Case {
    std::string text;
    char separator;
    Pieces pieces;
  } cases[] = {
      {"", '|', {}},
      {"A|", '|', {"A"}},
      {"|A", '|', {"", "A"}},
      {"A|B||C|", '|', {"A", "B", "", "C"}},
      {long200 + "|B", '|', {long200, "B"}},
      {"ZCE SR 105", ' ', {"ZCE", "SR", "105"}},
      {"ZCE|SR 105", ' ', {"ZCE|SR", "105"}},
  };
  // A separator other than the one asked for is ordinary text, which is why "ZCE|SR 105" split at
  // blanks keeps "ZCE|SR" whole.
  for (const Case& c : cases) EXPECT_EQ(autoorder::SplitText(c.text, c.separator), c.pieces) << c.text;
}

// A key as its fields name it: zero everywhere else.
struct KeyFields {
  const char* exchange;
  char type;
  const char* commodity;
  const char* contract1;
  // 'C' or 'P' when the leg was read as an option, otherwise 'N'. The tables below expect 'N' and
  // never zero, even for a text that could not be read.
  char flag1;
  const char* strike1;
  const char* contract2;
  char flag2;
  const char* strike2;
};

// Builds the expected key over zeroed memory, because the test compares whole structs byte by
// byte, including what follows each terminator. The copies do not check lengths, so the table has
// to give texts already cut to ten characters.
autoorder::TContractKey MakeKey(const KeyFields& k) {
  autoorder::TContractKey key;
  std::memset(&key, 0, sizeof(key));
  std::strcpy(key.ExchangeNo, k.exchange);
  key.CommodityType = k.type;
  std::strcpy(key.CommodityNo, k.commodity);
  std::strcpy(key.ContractNo1, k.contract1);
  key.CallOrPutFlag1 = k.flag1;
  std::strcpy(key.StrikePrice1, k.strike1);
  std::strcpy(key.ContractNo2, k.contract2);
  key.CallOrPutFlag2 = k.flag2;
  std::strcpy(key.StrikePrice2, k.strike2);
  return key;
}

// Used only for the failure message. A flag of zero is printed as \0, since a zero byte put into
// the text would not be visible.
std::string Describe(const autoorder::TContractKey& k) {
  auto flag = [](char c) { return c ? std::string(1, c) : std::string("\\0"); };
  return std::string(k.ExchangeNo) + "|" + flag(k.CommodityType) + "|" + k.CommodityNo + "|" + k.ContractNo1 + "," +
         flag(k.CallOrPutFlag1) + "," + k.StrikePrice1 + "|" + k.ContractNo2 + "," + flag(k.CallOrPutFlag2) + "," +
         k.StrikePrice2;
}

// The commodity type decides how the fields after the commodity are read. 'M' puts the whole rest,
// "105|109", into both contract numbers, 'X' and 'C' fill only the first, and 'P' ignores it. An
// option leg that does not split, or a missing second leg for 'D', leaves both contracts empty.
TEST(AutoOrderContractKey, FieldsByCommodityType) {
  struct Case {
    const char* text;
    KeyFields key;
  } cases[] = {
      {"ZCE|F", {"", 'N', "", "", 'N', "", "", 'N', ""}},
      {"", {"", 'N', "", "", 'N', "", "", 'N', ""}},
      {"SHFE|F|cu|2501", {"SHFE", 'F', "cu", "2501", 'N', "", "", 'N', ""}},
      {"ZCE|M|SR&CF|105|109", {"ZCE", 'M', "SR&CF", "105|109", 'N', "", "105|109", 'N', ""}},
      {"ZCE|M|SR&CF|105", {"ZCE", 'M', "SR&CF", "105", 'N', "", "105", 'N', ""}},
      {"FOREX|X|USDJPY|1", {"FOREX", 'X', "USDJPY", "1", 'N', "", "", 'N', ""}},
      {"FOREX|C|EURJPY|7", {"FOREX", 'C', "EURJPY", "7", 'N', "", "", 'N', ""}},
      {"DCE|J|M|2105C3000|2105", {"DCE", 'J', "M", "2105", 'C', "3000", "2105", 'N', ""}},
      {"DCE|J|M|2105|2109", {"DCE", 'J', "M", "2105", 'N', "", "2109", 'N', ""}},
      {"ZCE|O|SR|105C5000", {"ZCE", 'O', "SR", "105", 'C', "5000", "", 'N', ""}},
      {"ZCE|O|SR|105X5000", {"ZCE", 'O', "SR", "", 'N', "", "", 'N', ""}},
      {"DCE|D|M|2105C3000|2105P3000", {"DCE", 'D', "M", "2105", 'C', "3000", "2105", 'P', "3000"}},
      {"DCE|L|M|2105C3000|2109C3000", {"DCE", 'L', "M", "2105", 'C', "3000", "2109", 'C', "3000"}},
      {"DCE|Q|M|2105P3000|2109P3000", {"DCE", 'Q', "M", "2105", 'P', "3000", "2109", 'P', "3000"}},
      {"DCE|D|M|2105C3000", {"DCE", 'D', "M", "", 'N', "", "", 'N', ""}},
      {"CBOT|S|ZC|2107|2109", {"CBOT", 'S', "ZC", "2107", 'N', "", "2109", 'N', ""}},
      {"ZCE|P|SR|105", {"ZCE", 'P', "SR", "", 'N', "", "", 'N', ""}},
      // Every field takes ten characters at most.
      {"ABCDEFGHIJKL|F|ABCDEFGHIJKL|123456789012", {"ABCDEFGHIJ", 'F', "ABCDEFGHIJ", "1234567890", 'N', "", "", 'N', ""}},
      {"ZCE|M|SR&CF|105678|109678", {"ZCE", 'M', "SR&CF", "105678|109", 'N', "", "105678|109", 'N', ""}},
  };
  for (const Case& c : cases) {
    autoorder::TContractKey key;
    // Fills the key with a non-zero pattern, so that any byte ContractTextToKey fails to write
    // shows up in the comparison.
    std::memset(&key, 0x5A, sizeof(key));
    autoorder::ContractTextToKey(c.text, key);
    const autoorder::TContractKey expected = MakeKey(c.key);
    // memcmp is stricter than comparing the strings: leftovers behind a terminator count as a
    // difference too.
    EXPECT_EQ(std::memcmp(&key, &expected, sizeof(key)), 0) << c.text << ": " << Describe(key);
  }
}

TEST(AutoOrderContractKey, CommodityKeyOfAContractText) {
  autoorder::TCommodityKey key;
  std::memset(&key, 0x5A, sizeof(key));
  // The fourth field is ignored, so a full contract text can be used to get the key of its
  // commodity.
  autoorder::CommodityTextToKey("ZCE|O|SR|105C5000", key);
  EXPECT_STREQ(key.ExchangeNo, "ZCE");
  EXPECT_EQ(key.CommodityType, 'O');
  EXPECT_STREQ(key.CommodityNo, "SR");
  // Reuses the key filled above on purpose of the check: with fewer than three fields every byte
  // must become zero, including the type, whereas a contract key gets 'N' there.
  autoorder::CommodityTextToKey("ZCE|O", key);
  const autoorder::TCommodityKey zero{};
  EXPECT_EQ(std::memcmp(&key, &zero, sizeof(key)), 0);
}

TEST(AutoOrderOptionLeg, SplitsAtTheLaterOfTheFirstCAndP) {
  // Known contents make it visible whether a call has written to the buffers.
  char contract[11] = "keep", strike[11] = "keep";
  char flag = '?';
  EXPECT_TRUE(autoorder::SplitOptionLeg("2106C3000", contract, flag, strike));
  EXPECT_STREQ(contract, "2106");
  EXPECT_EQ(flag, 'C');
  EXPECT_STREQ(strike, "3000");
  // The first C is at 0 and the first P at 1, so the split is at 1. The second P, at 6, is not
  // looked at and stays in the strike, "2106P3000".
  EXPECT_TRUE(autoorder::SplitOptionLeg("CP2106P3000", contract, flag, strike));
  EXPECT_STREQ(contract, "C");
  EXPECT_EQ(flag, 'P');
  EXPECT_STREQ(strike, "2106P3000");
  std::strcpy(contract, "keep");
  // Without a C or a P nothing is split, and the contract buffer keeps what it held.
  EXPECT_FALSE(autoorder::SplitOptionLeg("2106", contract, flag, strike));
  EXPECT_STREQ(contract, "keep");
}

TEST(AutoOrderDisplayCode, CodesToContractTexts) {
  // The type comes from the shape of the code. For two option legs, call and put of one month give
  // 'D' for equal strikes and 'G' for a higher call; two calls or two puts give 'L' or 'Q' across
  // months and 'U' or 'E' within one. For FOREX, USD in front gives 'X', at the end 'I', and
  // absent 'C'.
  struct Case {
    const char* code;
    const char* text;  // nullptr: not understood
  } cases[] = {
      {"ZCE SR 105", "ZCE|F|SR|105"},
      {"ZCE SR 105 ", "ZCE|F|SR|105"},
      {"ZCE SR 105 C5000", "ZCE|O|SR|105C5000"},
      {"FOREX USDJPY", "FOREX|X|USDJPY|"},
      {"FOREX EURUSD", "FOREX|I|EURUSD|"},
      {"FOREX EURJPY", "FOREX|C|EURJPY|"},
      {"SHFE cu", "SHFE|P|cu|"},
      {"HKEX HSI(1)", "HKEX|Y|HSI(1)|"},
      {"CBOT ZC 2107/2109", "CBOT|S|ZC|2107|2109"},
      {"ZCE SR&CF 105/109", "ZCE|M|SR&CF|105|109"},
      {"ZCE SR&CF 105", "ZCE|M|SR&CF|105"},
      {"SSE STOCK 600000", "SSE|T|STOCK|600000"},
      {"SZSE STOCK 000001", "SZSE|T|STOCK|000001"},
      {"CFFEX INDEX 300", "CFFEX|T|INDEX|300"},
      {"DCE C MAIN", "DCE|Z|C|MAIN"},
      {"DCE C main", "DCE|F|C|main"},
      {"DCE M 2105 C3000/2105 P3000", "DCE|D|M|2105C3000|2105P3000"},
      {"DCE M 2105 C3200/2105 P3000", "DCE|G|M|2105C3200|2105P3000"},
      {"DCE M 2105 C3000/2105 P3200", nullptr},
      {"DCE M 2105 C900/2105 P1000", "DCE|G|M|2105C900|2105P1000"},  // '900' > '1000' as texts
      {"DCE M 2105 C3000/2109 C3000", "DCE|L|M|2105C3000|2109C3000"},
      {"DCE M 2105 P3000/2109 P3000", "DCE|Q|M|2105P3000|2109P3000"},
      {"DCE M 2105 P3200/2105 P3000", "DCE|E|M|2105P3200|2105P3000"},
      {"DCE M 2105 C3000/2105 C3200", "DCE|U|M|2105C3000|2105C3200"},
      {"DCE M 2105 C3000 P3000", nullptr},
      {"ZCE  SR 105", nullptr},
      {" ZCE SR 105", nullptr},
      {"ZCE SR 105  ", nullptr},
      {"ZCE", nullptr},
      {"", nullptr},
      {"A B C D E F", nullptr},
  };
  for (const Case& c : cases) {
    char out[autoorder::kCodeSize];
    // The pattern shows two things: an understood code must write its own terminator, and a
    // refused one must leave all kCodeSize bytes alone.
    std::memset(out, '#', sizeof(out));
    const bool understood = autoorder::CodeToContractKey(c.code, out);
    EXPECT_EQ(understood, c.text != nullptr) << "'" << c.code << "'";
    if (c.text) {
      EXPECT_STREQ(out, c.text) << "'" << c.code << "'";
    } else {
      EXPECT_EQ(std::string(out, sizeof(out)), std::string(sizeof(out), '#')) << "'" << c.code << "' wrote";
    }
  }
}

TEST(AutoOrderDisplayCode, LongWordsAreCutToTheirFields) {
  const std::string w(40, 'W');
  char out[autoorder::kCodeSize] = {};
  // The second strike is one character longer than the first, so uncut they differ. Cut to ten
  // they are the same, and the type becomes 'D' as for equal strikes, which shows that the
  // comparison comes after the cut.
  ASSERT_TRUE(autoorder::CodeToContractKey(w + " " + w + " " + w + " C" + w + "/" + w + " P" + w + "9", out));
  EXPECT_STREQ(out, "WWWWWWWWWW|D|WWWWWWWWWW|WWWWWWWWWWCWWWWWWWWWW|WWWWWWWWWWPWWWWWWWWWW") << "strikes equal once cut";
  std::string code;
  // The way back cuts each field to ten as well, although the text handed in has 40 characters in
  // each, so the longest code of this form has 67 characters.
  autoorder::ContractIdToCode(w + "|D|" + w + "|" + w + "C" + w + "|" + w + "P" + w, code);
  EXPECT_EQ(code, "WWWWWWWWWW WWWWWWWWWW WWWWWWWWWW CWWWWWWWWWW/WWWWWWWWWW PWWWWWWWWWW");
  // Less than, not equal, so that the terminator still fits into a buffer of kCodeSize.
  EXPECT_LT(code.size(), autoorder::kCodeSize);
}

TEST(AutoOrderDisplayCode, ContractTextsToCodes) {
  // Missing parts are not refused: a future without a contract keeps the blank, "ZCE SR ", and a
  // spread without both contracts keeps the slash. The types 'J' and 'R' give an empty code.
  struct Case {
    const char* text;
    const char* code;
  } cases[] = {
      {"ZCE|F|SR|105", "ZCE SR 105"},
      {"ZCE|F|SR", "ZCE SR "},
      {"SHFE|S|AB", "SHFE AB /"},
      {"ZCE|O|SR|105P5000", "ZCE SR 105 P5000"},
      {"ZCE|M|SR&CF", "ZCE SR&CF "},
      {"ZCE|M|SR&CF|105", "ZCE SR&CF 105"},
      {"FOREX|I|EURUSD|1", "FOREX EURUSD"},
      {"SHFE|P|cu", "SHFE cu"},
      {"DCE|E|M|2105P3200|2105P3000", "DCE M 2105 P3200/2105 P3000"},
      {"DCE|Q|M|2105P3000|2109P3000", "DCE M 2105 P3000/2109 P3000"},
      {"DCE|J|M|2105|2109", ""},
      {"ZCE|R|SR|105", ""},
  };
  for (const Case& c : cases) {
    // A starting text tells the two outcomes apart: a type without a display form empties the
    // output, while a text with too few fields, checked at the end, leaves it.
    std::string code = "before";
    autoorder::ContractIdToCode(c.text, code);
    EXPECT_EQ(code, c.code) << c.text;
  }
  std::string kept = "before";
  autoorder::ContractIdToCode("ZCE|F", kept);
  EXPECT_EQ(kept, "before") << "fewer than three fields leave the output";
}

// Both directions have to agree for each form of code. The type is not part of a display code, so
// it is worked out on the way there and has to lead back to the same layout.
TEST(AutoOrderDisplayCode, CodesReadBackAsTyped) {
  for (const char* code : {"ZCE SR 105", "ZCE SR 105 C5000", "DCE M 2105 C3000/2105 P3000", "CBOT ZC 2107/2109",
                           "ZCE SR&CF 105/109", "FOREX USDJPY", "DCE C MAIN", "DCE M 2105 C3000/2109 C3000"}) {
    char text[autoorder::kCodeSize] = {};
    ASSERT_TRUE(autoorder::CodeToContractKey(code, text)) << code;
    std::string back;
    autoorder::ContractIdToCode(text, back);
    EXPECT_EQ(back, code) << "via " << text;
  }
}

TEST(AutoOrderCommodity, Predicates) {
  std::string combos;
  // Collects every capital letter that is accepted, so a type wrongly added shows up as well as
  // one missing. 'J', 'L' and 'Q' are not among them, though their keys can hold two contracts.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (autoorder::IsComboCommodity(c)) combos += c;
  EXPECT_EQ(combos, "DEGMSU");
  EXPECT_TRUE(autoorder::HasOffset('C'));
  EXPECT_TRUE(autoorder::HasOffset('T'));
  EXPECT_FALSE(autoorder::HasOffset('U'));
  EXPECT_FALSE(autoorder::HasOffset('N'));
  EXPECT_TRUE(autoorder::IsLme("LME"));
  // The name has to match as a whole and in capitals, and a null pointer is answered with false.
  EXPECT_FALSE(autoorder::IsLme("lme"));
  EXPECT_FALSE(autoorder::IsLme("LMEX"));
  EXPECT_FALSE(autoorder::IsLme(nullptr));
}

TEST(AutoOrderOrderRequest, InitGivesTheDefaultFlagBytes) {
  autoorder::TOrderReq req;
  // The fill makes every byte differ from its expected value, so Init has to set the whole struct,
  // the zeros included.
  std::memset(&req, 0xA5, sizeof(req));
  req.Init();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&req);
  // Asserted before the loop, which reads exactly 357 bytes; with another size the offsets below
  // would not fit the fields either.
  ASSERT_EQ(sizeof(req), 357u);
  std::string expected(357, '\0');
  // The expected bytes are given by offset and not by field name, so a field that is moved,
  // resized or inserted fails here even if Init still sets it by name.
  expected[143] = expected[144] = 'U';
  expected[279] = 'D';
  for (int at : {145, 167, 168, 169, 182, 195, 225, 226, 227, 280, 315, 316}) expected[at] = 'N';
  for (std::size_t i = 0; i < 357; ++i)
    EXPECT_EQ(bytes[i], static_cast<unsigned char>(expected[i])) << "byte " << i;
}

}  // namespace
