// Rolling futures codes and formulas one year ahead.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ContractYearRoll.h"

using namespace clientlink;

namespace {

struct Tables {
  std::set<std::string, std::less<>> commodities{"DCE|F|M", "ZCE|F|SR", "SHFE|F|RB", "DCE|O|M"};
  std::set<std::string, std::less<>> contracts{"DCE|F|M|2509-DCE|F|M|2601", "SHFE|F|RB|2610*2"};
  CodeKnown IsCommodity() const {
    return [this](std::string_view c) { return commodities.count(c) > 0; };
  }
  CodeKnown IsContract() const {
    return [this](std::string_view c) { return contracts.count(c) > 0; };
  }
};

struct Case {
  const char* code;
  bool rolled;
  const char* after;
};

TEST(RollContractYear, Table) {
  const Tables tables;
  const Case cases[] = {
      {"DCE|F|M|2405", true, "DCE|F|M|2505"},
      {"ZCE|F|SR|905", true, "ZCE|F|SR|005"},  // three-digit year rolls by decade
      {"ZCE|F|SR|605", true, "ZCE|F|SR|705"},
      {"DCE|F|M|2905", true, "DCE|F|M|3005"},
      {"DCE|O|M|2405-C-3000", false, "DCE|O|M|2405-C-3000"},
      {"DCE|O|M|2405", false, "DCE|O|M|2405"},  // options are not rolled
      {"CZCE|F|XX|2405", false, "CZCE|F|XX|2405"},  // unknown commodity
      {"DCE|F|M|24051", false, "DCE|F|M|24051"},   // contract field of 5
      {"DCE|F|M|A405", false, "DCE|F|M|A405"},
      {"DCE|F|M|9905", false, "DCE|F|M|9905"},    // no next decade
      {"DCE|F|M|2409-DCE|F|M|2501", true, "DCE|F|M|2509-DCE|F|M|2601"},
      {"DCE|F|M|2409-DCE|F|M|2412", false, "DCE|F|M|2409-DCE|F|M|2412"},  // rolled formula unknown
      {"SHFE|F|RB|2510*2", true, "SHFE|F|RB|2610*2"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    char code[101] = {};
    std::strncpy(code, c.code, 100);
    EXPECT_EQ(RollContractYear(code, tables.IsCommodity(), tables.IsContract()), c.rolled) << c.code;
    EXPECT_STREQ(code, c.rolled ? c.after : c.code) << c.code;
  }
}

TEST(RollContractYear, FormulaOfTheSameLegTwice) {
  Tables tables;
  tables.contracts.insert("DCE|F|M|2505+DCE|F|M|2505");
  char code[101] = "DCE|F|M|2405+DCE|F|M|2405";
  ASSERT_TRUE(RollContractYear(code, tables.IsCommodity(), tables.IsContract()));
  EXPECT_STREQ(code, "DCE|F|M|2505+DCE|F|M|2505");
}

TEST(RollContractYear, CodeFillingTheWholeBuffer) {
  Tables tables;
  std::string longCode = "DCE|F|M|2405";
  longCode.resize(100, '-');
  char code[101];
  std::memcpy(code, longCode.data(), 100);
  code[100] = '\0';
  EXPECT_FALSE(RollContractYear(code, tables.IsCommodity(), tables.IsContract()));
  EXPECT_EQ(std::string(code), longCode);
  EXPECT_FALSE(RollContractYear(nullptr, tables.IsCommodity(), tables.IsContract()));
}

TEST(RollCommodityOf, CutAtTheThirdBar) {
  EXPECT_EQ(RollCommodityOf("DCE|F|M|2405"), "DCE|F|M");
  EXPECT_EQ(RollCommodityOf("DCE|F|M"), "DCE|F|M");
  EXPECT_EQ(RollCommodityOf(std::string(120, 'x')), std::string(100, 'x'));
}

}  // namespace
