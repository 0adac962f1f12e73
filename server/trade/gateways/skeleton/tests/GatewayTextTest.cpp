#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "GatewayKeys.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"

using namespace gateway;

namespace {

TwoLeg pair_of(const char* exchange, char type, const char* commodity, const char* c1, const char* s1, char f1,
               const char* c2 = "", const char* s2 = "", char f2 = 'N') {
  TwoLeg p{};
  copy_field(p.Sign, "S1");
  copy_field(p.ExchangeNo, exchange);
  p.CommodityType = type;
  copy_field(p.CommodityNo, commodity);
  copy_field(p.ContractNo1, c1);
  copy_field(p.StrikePrice1, s1);
  p.CallOrPutFlag1 = f1;
  copy_field(p.ContractNo2, c2);
  copy_field(p.StrikePrice2, s2);
  p.CallOrPutFlag2 = f2;
  return p;
}

SingleLeg leg_of(char type, const char* commodity, const char* contract, const char* strike, char flag) {
  SingleLeg l{};
  copy_field(l.Sign, "S1");
  copy_field(l.ExchangeNo, "DCE");
  l.CommodityType = type;
  copy_field(l.CommodityNo, commodity);
  copy_field(l.ContractNo, contract);
  copy_field(l.StrikePrice, strike);
  l.CallOrPutFlag = flag;
  return l;
}

}  // namespace

TEST(GatewayText, JoinTexts) {
  struct Case {
    std::vector<std::string_view> texts;
    const char* want;
  } cases[] = {
      {{"A", "", "C"}, "A^^C"},
      {{"", "", ""}, ""},
      {{"", "B"}, "^B"},
      {{"A"}, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_texts("^", c.texts), c.want);
  // A joined text beyond the buffer is cut, never overflows.
  std::string big(2000, 'x');
  EXPECT_EQ(join_texts("^", {big, "y"}).size(), 1023u);
}

TEST(GatewayText, SplitAndTrim) {
  EXPECT_EQ(split_amp("a&&b&"), (std::vector<std::string>{"a", "", "b"}));
  std::vector<std::string> parts{"stale"};
  split_text("a,,b,", ",", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "", "b"}));
  split_text("", ",", parts);
  EXPECT_TRUE(parts.empty());
  split_text(",a", ",", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"", "a"}));

  struct Case {
    const char* in;
    const char* want;
  } trims[] = {{"  12  ", "12"}, {"7", "7"}, {" 7 ", "7"}, {"   ", ""}, {"\t\r\nx\x01", "x"}};
  for (const Case& c : trims) {
    std::string s = c.in;
    trim_text(s);
    EXPECT_EQ(s, c.want) << c.in;
  }
  EXPECT_EQ(remove_asterisks("a*b**c"), "abc");
  std::string up = "ab1Z-x";
  upper_ascii(up);
  EXPECT_EQ(up, "AB1Z-X");
  EXPECT_EQ(digits_value("12 3"), 1203);
  EXPECT_EQ(digits_value(nullptr), 0);
  EXPECT_EQ(digits_value("123"), 123);
  EXPECT_EQ(right8("20240105123", 8), "20240105");
  EXPECT_EQ(right8("abc", 99), "ab");  // short text: what precedes the end, no overrun
}

TEST(GatewayText, UnderlyingCode) {
  struct Case {
    const char* code;
    const char* want;
  } cases[] = {
      {"IO2405-C-3800", "IO2405"}, {"m2405-C-3000", "m2405"}, {"SR405C5000", "SR405"},
      {"rb2405", "rb2405"},        {"SP a2305&b2305", "a2305&b2305"}, {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(underlying_code(c.code), c.want) << c.code;
    char out[51];
    std::memset(out, 'z', sizeof out);
    underlying_code(c.code, out);
    EXPECT_STREQ(out, c.want);
  }
  std::string longCode(80, '1');
  EXPECT_EQ(underlying_code(longCode).size(), 50u);
}

TEST(GatewayText, StripHtml) {
  EXPECT_EQ(strip_html("a&nbsp;b&quot;c</p>d<br>e"), "a bc\rde");
  EXPECT_EQ(strip_html("&AMP;"), "&");
  EXPECT_EQ(strip_html("&amp;lt;"), "<");
  EXPECT_EQ(strip_html("x<y"), "x<y");  // no closing '>': the rest stays text
}

TEST(GatewayText, ParseTimeAndTimeOf) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  std::tm want = today;
  want.tm_hour = 9;
  want.tm_min = 30;
  want.tm_sec = 0;
  want.tm_isdst = -1;
  EXPECT_EQ(time_of("09:30:00", "%H:%M:%S"), static_cast<int64_t>(std::mktime(&want)));

  std::tm jan5{};
  jan5.tm_year = 124;
  jan5.tm_mday = 5;
  jan5.tm_isdst = -1;
  EXPECT_EQ(time_of("20240105", "%Y%m%d"), static_cast<int64_t>(std::mktime(&jan5)));

  std::tm parsed{};
  EXPECT_TRUE(parse_time("2024-01-xx", "%Y-%m-%d", &parsed));  // a mismatch still answers true
  EXPECT_EQ(parsed.tm_year, 124);
  EXPECT_EQ(parsed.tm_mday, 0);
  EXPECT_EQ(today_text().size(), 10u);
}

TEST(GatewayText, ExpandTemplate) {
  SingleLeg fut = leg_of('F', "m", "2405", "", 'N');
  SingleLeg opt = leg_of('O', "m", "2405", "3000", 'C');
  struct Case {
    const SingleLeg* leg;
    const char* templ;
    const char* want;
  } cases[] = {
      {&fut, "%c%%m1%", "m2405"},
      {&opt, "%c%%m1%%ot1%%p1%", "m2405C3000"},
      {&fut, "%x%", "%x%"},
      {&fut, "%c", "%c"},
      {&fut, "", ""},
      {&fut, "%m2%", "%m2%"},
      {&fut, "%c2%%e%", "DCE"},
      {&fut, "\\%c%", "\\%c%"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_template(*c.leg, c.templ), c.want) << c.templ;
  EXPECT_EQ(leg_code(fut), "m2405");
  EXPECT_EQ(leg_code(opt), "m2405C3000");
}

TEST(GatewayText, PairCode) {
  struct Case {
    TwoLeg pair;
    const char* templ;
    const char* want;
  } cases[] = {
      {pair_of("SHFE", 'm', "rb", "2405", "", 'N', "2410"), "", "rb2405/2410"},
      {pair_of("SHFE", 'F', "rb", "2405", "", 'N'), "", "rb2405"},
      {pair_of("CFFEX", 'O', "IO", "2405", "3800", 'C'), "", "IO2405C3800"},
      {pair_of("DCE", 'd', "m", "2405", "3000", 'C', "2405", "3100", 'C'), "", "m2405C3000/2405C3100"},
      {pair_of("DCE", 'e', "m", "2405", "3000", 'C', "2409"), "", "m2405C3000/2409"},
      {pair_of("DCE", 'e', "m", "2405", "", 'N', "2409", "3100", 'P'), "", "m2405/2409P3100"},
      {pair_of("DCE", 'm', "m", "2405", "", 'N', "2409"), "SP %c%%m1%&%c2%%m2%", "SP m2405&m2409"},
  };
  for (const Case& c : cases) EXPECT_EQ(pair_code(c.pair, c.templ), c.want) << c.want;
}

TEST(GatewayText, SplitLegs) {
  struct Case {
    TwoLeg pair;
    const char* commodity1;
    const char* commodity2;
    char type1, type2;
  } cases[] = {
      {pair_of("SHFE", 'm', "rb", "2405", "", 'N', "2410"), "rb", "rb", 'F', 'F'},
      {pair_of("DCE", 's', "m&y", "2405", "", 'N', "2405"), "m", "y", 'F', 'F'},
      {pair_of("DCE", 'd', "m", "2405", "3000", 'C', "2405", "3000", 'P'), "m", "m", 'O', 'F'},
      {pair_of("DCE", 's', "m&", "2405", "", 'N', "2405"), "m", "m", 'F', 'F'},
  };
  for (const Case& c : cases) {
    SingleLeg legs[2];
    split_legs(c.pair, legs);
    EXPECT_STREQ(legs[0].CommodityNo, c.commodity1);
    EXPECT_STREQ(legs[1].CommodityNo, c.commodity2);
    EXPECT_EQ(legs[0].CommodityType, c.type1);
    EXPECT_EQ(legs[1].CommodityType, c.type2);
    EXPECT_STREQ(legs[0].ContractNo, c.pair.ContractNo1);
    EXPECT_STREQ(legs[1].ContractNo, c.pair.ContractNo2);
    EXPECT_STREQ(legs[1].Sign, "S1");
    EXPECT_STREQ(legs[1].ExchangeNo, c.pair.ExchangeNo);
  }
}

TEST(GatewayText, ContractText) {
  EXPECT_EQ(contract_text(pair_of("SHFE", 'F', "rb", "2405", "", 'N')), "SHFE|F|rb|2405");
  EXPECT_EQ(contract_text(pair_of("SHFE", 'm', "rb", "2405", "", 'N', "2410")), "SHFE|S|rb|2405|2410");
  EXPECT_EQ(contract_text(pair_of("DCE", 'O', "m", "2405", "3000", 'C')), "DCE|O|m|2405C3000");
  EXPECT_EQ(contract_text(pair_of("DCE", 'D', "m", "", "", 'N')), "DCE|X|m|");
  EXPECT_EQ(contract_text(pair_of("DCE", 'P', "m", "", "", 'N')), "");
  EXPECT_EQ(contract_text(pair_of("DCE", 'q', "m", "", "", 'N')), "Unknown Contract:q");
}

TEST(GatewayText, TraditionalOnlyForTraditionalLanguage) {
  const char simplified[] = "\xB9\xFA";  // GBK for the simplified "country"
  char text[201] = {};
  std::memcpy(text, simplified, sizeof simplified);
  set_module_language(2052);
  to_traditional(text);
  EXPECT_STREQ(text, simplified);
  set_module_language(1028);
  to_traditional(text);
  EXPECT_STREQ(text, "\xB0\xEA");  // Big5 for the traditional form
  // A long text is cut at a whole Big5 character within 200 bytes.
  std::memset(text, 0, sizeof text);
  for (int i = 0; i + 1 < 200; i += 2) std::memcpy(text + i, simplified, 2);
  text[199] = 'x';
  to_traditional(text);
  EXPECT_LE(std::strlen(text), 200u);
  EXPECT_EQ(text[200], 0);
  set_module_language(1033);
}

TEST(ModuleLanguage, FromLocale) {
  struct Case {
    const char* locale;
    uint16_t want;
  } cases[] = {
      {"zh_CN.UTF-8", 2052}, {"zh_SG", 2052}, {"zh_TW.UTF-8", 1028}, {"zh_HK", 1028}, {"zh", 1028},
      {"en_US.UTF-8", 1033}, {"C", 1033},     {"", 1033},            {nullptr, 1033}, {"zhx_CN", 1033},
  };
  for (const Case& c : cases) EXPECT_EQ(language_from_locale(c.locale), c.want) << (c.locale ? c.locale : "null");
  EXPECT_EQ(fix_module_language(1028), 1028);
  EXPECT_EQ(module_language(), 1028);
  set_module_language(1033);
}

TEST(GatewayKeys, FillNumbers) {
  EXPECT_EQ(fill_no("20240105", "     12345", "SHFE", 'B'), "20240105   12345BSH");
  EXPECT_EQ(fill_no("20240105", "1234567890", "DCE", 'S'), "      1234567890SDC");
  char out[21];
  std::memset(out, 'z', sizeof out);
  fill_no(out, "20240105", "123456789012345678901234", "CZCE", 'B');
  EXPECT_EQ(std::strlen(out), 20u);  // a long id is cut within the field
}

TEST(GatewayKeys, PositionNumber) {
  std::string no = position_no('F', "20240105", "12345", "DCE", 'S', 'T', 7);
  EXPECT_EQ(no, "F20240105" + std::string(15, '0') + "12345STDC00000007");
  EXPECT_EQ(no.size(), 41u);
  char out[51];
  position_no(out, 'F', "20240105", std::string(60, '9').c_str(), "DCE", 'S', 'T', 7);
  EXPECT_EQ(std::strlen(out), 50u);
}

TEST(GatewayKeys, CaretKey) {
  EXPECT_EQ(contract_caret_key(leg_of('O', "m", "2405", "3000", 'C')), "S1^DCE^m^O^2405^3000^C");
  EXPECT_EQ(contract_caret_key(leg_of('F', "m", "2405", "", 'N')), "S1^DCE^m^F^2405^^N");
}
