// Contract code texts: short codes, display names, code maps, the main
// contract, the English month form and price texts.
#include <gtest/gtest.h>

#include <cstring>

#include "RefTestRecords.h"
#include "korvane/ClientLinkApi.h"
#include "refdata/ContractCodes.h"
#include "refdata/RefData.h"

using namespace korvane;
using clientlink::TRefData;
using reftest::Commodity;
using reftest::Contract;

namespace {

// Checks the texts made from contract codes against a small table set filled by hand, with no link
// or frames involved. SetUp loads exchanges, commodities and contracts and then links them; the
// tests add code maps, virtual contracts or quote rights on top and compare both the result number
// and the output buffer. The buffer matters as much as the result, because some failing calls
// leave it alone and others copy the code into it. The free functions for prices, text patterns
// and formulas are tested at the end without any tables.
class RefContractCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records go in from the top down, as their codes nest: ZCE, then ZCE|F|AP, then
    // ZCE|F|AP|605. LinkPass runs last, when all of them are present.
    for (const char* x : {"DCE", "SPD", "SSE", "ZCE"}) ref.AddExchange(reftest::Exchange(x));
    ref.AddCommodity(Commodity("ZCE|F|AP", {.name = "苹果"}));
    ref.AddCommodity(Commodity("ZCE|F|SR", {.name = "白糖"}));
    ref.AddCommodity(Commodity("ZCE|Z|SR", {.name = "白糖"}));
    ref.AddCommodity(Commodity("ZCE|O|SR", {.name = "白糖期权"}));
    ref.AddCommodity(Commodity("DCE|F|M", {.name = "豆粕"}));
    ref.AddCommodity(Commodity("DCE|Z|M", {.name = "豆粕"}));
    ref.AddCommodity(Commodity("SSE|T|INDEX", {.name = "上证"}));
    ref.AddCommodity(Commodity("SPD|s|SR", {.operators = "-"}));
    for (const char* c : {"ZCE|F|AP|605", "ZCE|F|AP|610", "ZCE|F|SR|605", "ZCE|F|SR|609", "ZCE|Z|SR|SUM",
                          "ZCE|Z|SR|SUMX", "ZCE|Z|SR|INDEX", "DCE|F|M|2109", "DCE|Z|M|MAINF", "DCE|Z|M|NEAR",
                          "SSE|T|INDEX|000001", "ZCE|O|SR|605C5000"})
      ref.AddContract(Contract(c));
    // An exchange spread is stored as a contract of its own under SPD|s|SR, although its code is
    // made of the two leg codes and does not start with SPD.
    ref.AddContract(reftest::ContractOf("SPD|s|SR", "ZCE|F|SR|605-ZCE|F|SR|609"));
    ref.AddContractName(reftest::Pair("ZCE|F|AP|610", "苹果十月"));
    ref.LinkPass();
  }
  // The buffer starts as "untouched" so that a failing call shows whether it wrote:
  // "FAIL:untouched" means it did not, "FAIL:" with the code means it copied its input.
  std::string Short(const char* code, int* result = nullptr) {
    char out[101] = "untouched";
    const int r = ref.GetContractShortCode(code, out);
    if (result) *result = r;
    return r ? out : std::string("FAIL:") + out;
  }
  std::string Name(const char* code) {
    char out[101] = {};
    return ref.GetContractDisplayName(code, out) ? out : std::string("FAIL:") + out;
  }
  TRefData ref;
};

TEST_F(RefContractCodesTest, ShortCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"ZCE|F|AP|605", "AP605"},
      {"SSE|T|INDEX|000001", "000001"},
      {"DCE|Z|M|MAINF", "M_MAINF"},
      {"ZCE|B|AP|605", "AP605TAS"},
      {"ZCE|F|AP", "FAIL:untouched"},
      {"AP605", "FAIL:untouched"},
      {"ZCE|F|SR|605-ZCE|F|SR|609", "SR605-SR609"},  // exchange spread through its definition
  };
  // ZCE|B|AP was not added as a commodity, so "AP605TAS" is made from the code text alone. A code
  // without a contract part, such as ZCE|F|AP, fails.
  for (auto [code, expected] : cases) EXPECT_EQ(Short(code), expected) << code;
  int r = -1;
  EXPECT_EQ(Short("AP605-AP610", &r), "FAIL:AP605-AP610");  // copied, result 0
}

TEST_F(RefContractCodesTest, EnglishShortCodesUseMonthNames) {
  ref.SetLanguage(1033);
  // The last two digits are the month and the digits before them the year, kept as written: 605
  // splits into 6 and 05 and gives MAY6, 2109 gives SEP21.
  EXPECT_EQ(Short("ZCE|F|AP|605"), "AP MAY6");
  EXPECT_EQ(Short("DCE|F|M|2109"), "M SEP21");
}

TEST(EnglishMonthFormTest, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"2105", " MAY21"},         {"605", " MAY6"},           {"2113", "2113"},
      {"2105|2109", " MAY21 SEP21"}, {"2105|21", "2105|21"}, {"2105C3000", " MAY21C3000"},
      {"605P5000", " MAY6P5000"}, {"MAIN", "MAIN"},           {"123456789012345678901", "123456789012345678901"},
  };
  // The form brings its own leading blank, which separates it from the commodity in "AP MAY6". A
  // text is converted whole or not at all: 2113 has no month 13, and in "2105|21" the bad second
  // part keeps the first from being converted too. What follows the digits of an option, such as
  // C3000, is kept.
  for (auto [in, out] : cases) EXPECT_EQ(clientlink::EnglishMonthForm(in), out) << in;
}

TEST_F(RefContractCodesTest, DisplayNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"ZCE|F|AP|605", "苹果605"},
      {"ZCE|F|AP|610", "苹果十月"},  // from the contract-name table
      {"DCE|Z|M|MAINF", "豆粕主连F"},
      {"DCE|Z|M|NEAR", "豆粕近月"},
      {"ZCE|Z|SR|INDEX", "白糖指数"},
      {"ZCE|Z|SR|SUM", "白糖总量"},
      {"ZCE|Z|SR|SUMX", "FAIL:ZCE|Z|SR|SUMX"},
      {"ZCE|F|XX|605", "FAIL:ZCE|F|XX|605"},
      {"ZCE|F|SR|605-ZCE|F|SR|609", "白糖605-白糖609"},
  };
  // The suffix must match exactly: SUM has a text, SUMX fails although the contract exists. A
  // failing call still copies the code into the buffer.
  for (auto [code, expected] : cases) EXPECT_EQ(Name(code), expected) << code;
  ref.SetLanguage(1033);
  // In English the suffix stays MAINF, after a blank, instead of being translated.
  EXPECT_EQ(Name("DCE|Z|M|MAINF"), "豆粕 MAINF");
  // Traditional Chinese: the index text is written as in Simplified.
  ref.SetLanguage(1028);
  const std::pair<const char*, const char*> traditional[] = {
      {"DCE|Z|M|MAINF", "豆粕主連 F"},
      {"ZCE|Z|SR|INDEX", "白糖指数"},
      {"ZCE|Z|SR|SUM", "白糖總量"},
  };
  for (auto [code, expected] : traditional) EXPECT_EQ(Name(code), expected) << code;
}

TEST_F(RefContractCodesTest, MainContract) {
  ref.UpdateVirtualContract(reftest::Pair("DCE|Z|M|MAIN", "DCE|F|M|2109"));
  char out[101] = {};
  // The result is 1 when the contract is itself the main one, 0 when another contract is, and -1
  // when there is none to give.
  EXPECT_EQ(ref.GetMainContract("DCE|F|M|2109", out), 1);
  EXPECT_STREQ(out, "DCE|F|M|2109");
  EXPECT_EQ(ref.GetMainContract("ZCE|O|SR|605C5000", out), -1);  // not a futures contract
  EXPECT_EQ(ref.GetMainContract("ZCE|F|AP|605", out), -1);       // no main contract
  // Neither ZCE|Z|AP nor its MAIN contract was added in SetUp; the pair alone is enough to answer
  // for AP605.
  ref.UpdateVirtualContract(reftest::Pair("ZCE|Z|AP|MAIN", "ZCE|F|AP|610"));
  EXPECT_EQ(ref.GetMainContract("ZCE|F|AP|605", out), 0);
  EXPECT_STREQ(out, "ZCE|F|AP|610");
}

TEST_F(RefContractCodesTest, CodeInfoAppliesTheCodeTablesAndTheCommodityMap) {
  TCommodityMapPair map{};
  reftest::Put(map.CommodityNo, "ZCE|F|SR");
  reftest::Put(map.MappedNo, "CZCE|F|SR");
  ref.AddCommodityMap(map);
  ref.AddSpreadContractCode(reftest::Pair("ZCE|F|AP|605", "AP-SPREAD"));
  ref.AddOptionContractCode(reftest::Pair("ZCE|O|SR|605C5000", "ZCE|F|SR|605C5000X"));
  char out[101];
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|AP|605", out), 1);
  EXPECT_STREQ(out, "AP-SPREAD");
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|SR|609", out), 1);
  EXPECT_STREQ(out, "CZCE|F|SR|609");
  // Two steps apply in order: the option table turns the code into ZCE|F|SR|605C5000X, then the
  // commodity map replaces ZCE|F|SR by CZCE|F|SR.
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|O|SR|605C5000", out), 1);
  EXPECT_STREQ(out, "CZCE|F|SR|605C5000X");
  // Result 0 means that no table applied; the buffer still receives the code unchanged.
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|AP|610", out), 0);
  EXPECT_STREQ(out, "ZCE|F|AP|610");
  // The exchange spread is a contract itself: its commodity part is mapped.
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|SR|605-ZCE|F|SR|609", out), 1);
  // The map is applied to the leading commodity only, so the second leg keeps ZCE.
  EXPECT_STREQ(out, "CZCE|F|SR|605-ZCE|F|SR|609");
  // A local spread definition: both legs mapped, then turned into short codes.
  TSpreadConfig cfg{};
  reftest::Put(cfg.LegContract[0], "ZCE|F|SR|605");
  reftest::Put(cfg.LegContract[1], "ZCE|F|SR|609");
  cfg.LegCount = 2;
  reftest::Put(cfg.Formula, "A/B");
  // The definition's code is the formula with its letters replaced by the legs: A/B becomes
  // ZCE|F|SR|605/ZCE|F|SR|609, the code asked for next.
  ASSERT_TRUE(ref.MakeLocalSpreadDef(&cfg));
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|SR|605/ZCE|F|SR|609", out), 1);
  EXPECT_STREQ(out, "SR605/SR609");
  EXPECT_EQ(ref.GetContractCodeInfo("ZCE|F|AP|605/ZCE|F|AP|610", out), 0);
  // The lookup also runs backwards, from the text AP-SPREAD to the contract ZCE|F|AP|605.
  EXPECT_EQ(ref.FindSpreadContract("AP-SPREAD")->Commodity->Core.CommodityType, 'F');
  EXPECT_EQ(ref.FindSpreadContract("nothing"), nullptr);
}

TEST_F(RefContractCodesTest, OutsideQuoteRights) {
  ref.AddQuoteRight("ZCE|F|AP|605");
  EXPECT_EQ(ref.IsOutsideQuoteRights("ZCE|F|AP|605", "0001"), 0);
  EXPECT_EQ(ref.IsOutsideQuoteRights("ZCE|F|AP|610", "0001"), 1);
  // The list binds company 0001 but not 0101. The index contract and a text that is no contract
  // code count as inside the rights even for 0001.
  EXPECT_EQ(ref.IsOutsideQuoteRights("ZCE|F|AP|610", "0101"), 0);
  EXPECT_EQ(ref.IsOutsideQuoteRights("SSE|T|INDEX|000001", "0001"), 0);
  EXPECT_EQ(ref.IsOutsideQuoteRights("A-B", "0001"), 0);
  ref.ClearQuoteRights();
  // An empty list grants nothing: the contract that was inside the rights before the clearing is
  // now outside.
  EXPECT_EQ(ref.IsOutsideQuoteRights("ZCE|F|AP|605", "0001"), 1);
}

TEST_F(RefContractCodesTest, SeriesNameAndContractPrice) {
  ref.BuildOptionSeries();
  char out[101] = "same";
  EXPECT_EQ(ref.GetOptionSeriesName("ZCE|O|SR|999", out), 0);
  EXPECT_STREQ(out, "same");
}

// With a denominator the fraction is counted in its parts: 0.375 x 8 = 3, so 12.375 gives
// "12+3/8", and a negative price repeats its sign as "-12-3/8". Precision is capped at 8, so 9
// gives "1.50000000". Grouping is dropped at precision 0 and where the commas would make the text
// too long.
TEST(FormatPriceTest, Cases) {
  struct Case {
    double price;
    int precision, denominator;
    bool showDen, group;
    const char* text;
    int result;
  } cases[] = {
      {1234567.891, 2, 1, false, true, "1,234,567.89", 1},
      {1234567.891, 0, 1, false, true, "1234568", 1},
      {1234567.891, 2, 1, false, false, "1234567.89", 1},
      {1.5, 9, 1, false, false, "1.50000000", 1},
      {12.375, 0, 8, true, false, "12+3/8", 1},
      {-12.375, 0, 8, true, false, "-12-3/8", 1},
      {-0.375, 0, 8, false, false, "-3", 1},
      {-0.375, 0, 8, true, false, "-3/8", 1},
      {0.0, 0, 8, false, false, "0", 1},
      {0.0, 0, 8, true, false, "0/8", 1},
      {-0.0, 2, 1, false, false, "0.00", 1},
      {0.0, 2, 1, false, false, "0.00", 1},
      {-2.5, 1, 1, false, false, "-2.5", 1},
      {1e16, 2, 1, false, false, "", 0},
      {1e-17, 2, 1, false, false, "", 0},
      {1234567890.5, 8, 1, false, true, "1234567890.50000000", 1},  // grouped text would reach 21
  };
  for (const Case& c : cases) {
    // The buffer starts as "xx", so the rejected prices 1e16 and 1e-17 must clear it and not just
    // return 0.
    char out[clientlink::kPriceTextSize + 8] = "xx";
    EXPECT_EQ(clientlink::FormatPrice(c.price, c.precision, c.denominator, out, c.showDen, c.group), c.result)
        << c.price;
    EXPECT_EQ(std::string(out), std::string(c.text).substr(0, 20)) << c.price;
  }
}

TEST(FormatPriceTest, LargestPriceStaysWithinTwentyCharacters) {
  char out[clientlink::kPriceTextSize + 8];
  std::memset(out, 'x', sizeof out);
  ASSERT_EQ(clientlink::FormatPrice(9007199254740991.0, 8, 1, out, false, true), 1);
  // The full text would take 16 + 1 + 8 = 25 characters and is cut to 20, leaving three decimals.
  // As the buffer was filled with x, strlen also proves that the end mark was written.
  EXPECT_EQ(std::strlen(out), 20u);
  EXPECT_EQ(std::string(out).substr(0, 17), "9007199254740991.");
}

TEST(FormatTextArgsTest, OnlyPercentSTakesArguments) {
  EXPECT_EQ(clientlink::FormatTextArgs("%s moved %s->%s", {"SR", "605", "609"}), "SR moved 605->609");
  EXPECT_EQ(clientlink::FormatTextArgs("%n%x %d 100%%", {"a"}), "%n%x %d 100%");
  // Missing arguments become empty, which leaves the two blanks of the pattern after the a.
  EXPECT_EQ(clientlink::FormatTextArgs("%s %s %s", {"a"}), "a  ");
  EXPECT_EQ(clientlink::FormatTextArgs("end%", {}), "end%");
}

TEST(FillFormulaTest, LettersReplacedOthersCopied) {
  EXPECT_EQ(clientlink::FillFormula("A*2.00-B", {"X", "Y", "", ""}), "X*2.00-Y");
  EXPECT_EQ(clientlink::FillFormula("A-E", {"X", "", "", ""}), "X-E");
  // 90 + 1 + 90 = 181 characters are cut to 100, which fits a 101-byte code field with its end
  // mark.
  EXPECT_EQ(clientlink::FillFormula("A+B", {std::string(90, 'x'), std::string(90, 'y'), "", ""}).size(), 100u);
}

}  // namespace
