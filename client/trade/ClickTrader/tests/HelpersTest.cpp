// Price texts, contract keys, splitting, patterns, the record container and
// the records that cross plug-ins and pipes.
#include <cstring>

#include "ClickTraderFixture.h"
#include "Helpers.h"
#include "KitContractKey.h"
#include "MatchPattern.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/DataContainer.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktest {
namespace {

using clicktrader::PriceToText;
using clicktrader::TPriceFormat;

TEST(PriceText, FractionsAndDecimals) {
  TPriceFormat quarters;
  quarters.fraction = 1;
  quarters.denominator = 4;
  TPriceFormat decimals;
  decimals.denominator = 2;
  struct Case {
    double price;
    const TPriceFormat* format;
    bool withDenominator;
    const char* text;
  };
  const Case cases[] = {
      {3.25, &quarters, true, "3+1/4"},  {0.5, &quarters, true, "0+2/4"},   {-1.25, &quarters, true, "-1-1/4"},
      {3.25, &quarters, false, "3+1"},   {-1.25, &quarters, false, "-1-1"}, {2.0, &quarters, true, "2+0/4"},
      // Between -1 and 0 the sign stays on the text.
      {-0.5, &quarters, true, "-0-2/4"}, {3.256, &decimals, true, "3.26"},  {-7.0, &decimals, false, "-7.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(PriceToText(c.price, *c.format, c.withDenominator), c.text) << c.price;
}

TEST(ContractKeys, TextsParseAndFormatByType) {
  using korvane::common::ContractKeyToText;
  struct Case {
    const char* text;
    char type;
    const char* contract1;
    const char* contract2;
    char flag1;
    const char* back;
  };
  const Case cases[] = {
      {"SHFE|F|cu|2501", 'F', "2501", "", 'N', "SHFE|F|cu|2501"},
      {"ZCE|M|SR|505|509", 'M', "505", "509", 'N', "ZCE|M|SR|505|509"},
      {"ZCE|M|SR|505", 'M', "505", "505", 'N', "ZCE|M|SR|505"},
      {"SSE|T|600000|X", 'T', "X", "", 'N', "SSE|T|600000|"},
      {"DCE|O|m|2505C3000", 'O', "2505", "", 'C', "DCE|O|m|2505C3000"},
      {"DCE|S|m|2505|2509", 'S', "2505", "2509", 'N', "DCE|S|m|2505|2509"},
      {"CFFEX|J|IF|2501", 'J', "2501", "2501", 'N', "Unknown Contract:J"},  // no text form of its own
      {"X|R|c|2505C3000|2509", 'R', "2505", "2509", 'C', ""},
      {"X|Q|c|1", 'Q', "", "", 'N', "Unknown Contract:Q"},
      {"A|F", 'N', "", "", 'N', "Unknown Contract:N"},
  };
  for (const Case& c : cases) {
    korvane::TContractKey key;
    std::memset(&key, 0x55, sizeof key);
    korvane::common::ContractTextToKey(c.text, key);
    EXPECT_EQ(key.CommodityType, c.type) << c.text;
    EXPECT_STREQ(key.ContractNo1, c.contract1) << c.text;
    EXPECT_STREQ(key.ContractNo2, c.contract2) << c.text;
    EXPECT_EQ(key.CallOrPutFlag1, c.flag1) << c.text;
    EXPECT_EQ(ContractKeyToText(key), c.back) << c.text;
  }
  korvane::TContractKey two;
  korvane::common::ContractTextToKey("A|F", two);
  EXPECT_EQ(two.ExchangeNo[0], '\0');
  EXPECT_EQ(two.CallOrPutFlag2, 'N');
  EXPECT_EQ(korvane::common::ContractTypeOf("A|F"), 'N');
  EXPECT_EQ(korvane::common::ContractTypeOf("SHFE|F|cu|2501"), 'F');
}

TEST(ContractKeys, OptionLegsSplitAtTheLaterLetter) {
  struct Case {
    const char* text;
    bool split;
    const char* contract;
    char flag;
    const char* strike;
  };
  const Case cases[] = {{"2505C3000", true, "2505", 'C', "3000"},
                        {"C2505P3000", true, "C2505", 'P', "3000"},
                        {"2505P3000", true, "2505", 'P', "3000"},
                        {"2505", false, "keep", 'k', "keep"}};
  for (const Case& c : cases) {
    char contract[11] = "keep", strike[11] = "keep";
    char flag = 'k';
    EXPECT_EQ(korvane::common::SplitOptionText(c.text, contract, flag, strike), c.split) << c.text;
    EXPECT_STREQ(contract, c.contract) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
    EXPECT_STREQ(strike, c.strike) << c.text;
  }
}

TEST(Splitting, BarsSemicolonsAndLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(korvane::common::SplitByBar("A||B|"), (V{"A", "", "B"}));
  EXPECT_EQ(korvane::common::SplitByBar("|A"), (V{"", "A"}));
  EXPECT_TRUE(korvane::common::SplitByBar("").empty());
  EXPECT_EQ(korvane::common::SplitLines(L"a\nb"), (std::vector<std::wstring>{L"a", L"b"}));
  V parts;
  clicktrader::SplitString("a;b;", ';', parts);
  EXPECT_EQ(parts, (V{"a", "b", ""}));
  clicktrader::SplitString("ab", ';', parts);
  EXPECT_EQ(parts, V{"ab"});
  korvane::common::TCommodityKey commodity;
  korvane::common::CommodityTextToKey("SHFE|F|cu|2501", commodity);
  EXPECT_STREQ(commodity.ExchangeNo, "SHFE");
  EXPECT_EQ(commodity.CommodityType, 'F');
  EXPECT_STREQ(commodity.CommodityNo, "cu");
}

TEST(Patterns, WholeTextMatch) {
  using korvane::kit::MatchPattern;
  EXPECT_TRUE(MatchPattern("^[0-9]{1,6}$", "123456"));
  EXPECT_FALSE(MatchPattern("^[0-9]{1,6}$", "1234567"));
  EXPECT_FALSE(MatchPattern("[0-9]+", "12a"));  // the whole text must match
  EXPECT_TRUE(MatchPattern(L"^-?[0-9]*\\.?[0-9]*$", L"-12.5"));
  EXPECT_FALSE(MatchPattern("([", "x"));  // a broken pattern matches nothing
}

TEST(Container, KeepsEachPointerOnceInOrder) {
  korvane::TContainer list;
  int a = 0, b = 0, c = 0;
  list.Reserve(8);
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  list.Add(&c);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0), &a);
  EXPECT_EQ(list.At(1), &b);
  EXPECT_EQ(list.At(2), &c);
  int absent = 0;
  list.Remove(&absent);
  EXPECT_EQ(list.Count(), 3);
  list.Remove(&b);
  EXPECT_EQ(list.At(1), &c);
  EXPECT_THROW(list.At(2), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// ---- Records (golden bytes) ------------------------------------------------------

template <class T>
const std::uint8_t* Bytes(const T& record) {
  return reinterpret_cast<const std::uint8_t*>(&record);
}

TEST(Records, OrderRequestAndAnswerLayouts) {
  korvane::TOrderInsertExRsp answer{};
  std::strcpy(answer.Request.Insert.ContractNo, "SHFE|F|cu|2501");
  answer.Request.Insert.Direct = 'B';
  answer.Request.Insert.OrderPrice = 1.5;
  answer.Request.SendFlags = 0x30;
  answer.Result = 2;
  std::strcpy(answer.Text, "ok");
  const std::uint8_t* b = Bytes(answer);
  EXPECT_EQ(std::memcmp(b + 42, "SHFE|F|cu|2501", 14), 0);
  EXPECT_EQ(b[167], 'B');
  double price;
  std::memcpy(&price, b + 170, 8);
  EXPECT_EQ(price, 1.5);
  EXPECT_EQ(b[361], 0x30);
  EXPECT_EQ(b[437], 2);
  EXPECT_EQ(std::memcmp(b + 441, "ok", 3), 0);
}

TEST(Records, ContractDataAndNoticeLayouts) {
  korvane::TContractData data{};
  std::strcpy(data.Key.Tag, "T1");
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2505");
  data.Key.Hedge = 'T';
  data.Last = {1, 3050.0};
  data.AskQty = {1, 12};
  data.LongQty = 7;
  data.BidDepth[1] = {3049.0, 5};
  data.AskDepth[9] = {3060.0, 9};
  data.References[0] = {1, 10.5};
  const std::uint8_t* b = Bytes(data);
  EXPECT_EQ(std::memcmp(b + 63, "DCE|F|m|2505", 12), 0);
  EXPECT_EQ(b[164], 'T');
  EXPECT_EQ(b[183], 1);
  double v;
  std::memcpy(&v, b + 184, 8);
  EXPECT_EQ(v, 3050.0);
  EXPECT_EQ(b[229], 12);
  EXPECT_EQ(b[237], 7);
  std::memcpy(&v, b + 350 + 16, 8);
  EXPECT_EQ(v, 3049.0);
  EXPECT_EQ(b[350 + 16 + 8], 5);
  std::memcpy(&v, b + 510 + 9 * 16, 8);
  EXPECT_EQ(v, 3060.0);
  std::memcpy(&v, b + 687, 8);
  EXPECT_EQ(v, 10.5);

  korvane::TOrderNotice notice{};
  notice.Number = 0x01020304;
  notice.Kind = 'F';
  notice.Direct = 'S';
  notice.SecondPrice = 2.0;
  const std::uint8_t* n = Bytes(notice);
  EXPECT_EQ(n[164], 4);
  EXPECT_EQ(n[172], 'F');
  EXPECT_EQ(n[182], 'S');
  std::memcpy(&v, n + 187, 8);
  EXPECT_EQ(v, 2.0);

  korvane::TGridClickRec click{};
  click.kind = 2;
  click.direction = 'S';
  click.last = {1, 99.5};
  const std::uint8_t* g = Bytes(click);
  EXPECT_EQ(g[0], 2);
  EXPECT_EQ(g[4], 'S');
  EXPECT_EQ(g[31], 1);
  std::memcpy(&v, g + 32, 8);
  EXPECT_EQ(v, 99.5);
}

TEST_F(ClickTraderTest, QuoteFieldsComeOnlyFromTheContractsOwnRecord) {
  Start();
  link_.AddContract("DCE|F|m|2505", 'F');
  const korvane::TContractEntry* contract = nullptr;
  ASSERT_EQ(link_.Api()->GetContracts("", "DCE|F|m|2505", &contract, 1, false), 1);
  korvane::TContractData data{};
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2505");
  data.Last = {1, 10.0};
  data.Bid = {1, 9.0};
  data.Ask = {1, 11.0};
  data.LimitUp = {1, 20.0};
  data.BidQty = {1, 3};
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 4), 10.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 17), 9.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 19), 11.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 9), 20.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 5), 0.0);
  EXPECT_EQ(clicktrader::GetQuoteField(contract, &data, 18), 3);
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2509");
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 4), 0.0);
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F|m|2505"), contract->Commodity);
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F|m|2601"), contract->Commodity);  // by its commodity
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F"), nullptr);
}

TEST_F(ClickTraderTest, MainContractsAreThoseTheMainCodeMapsTo) {
  Start();
  link_.AddContract("DCE|F|m|2505", 'F');
  link_.AddContract("DCE|F|m|2509", 'F');
  link_.SetVirtual("DCE|Z|m|MAIN", "DCE|F|m|2509");
  EXPECT_TRUE(clicktrader::IsMainContract("DCE|F|m|2509"));
  EXPECT_FALSE(clicktrader::IsMainContract("DCE|F|m|2505"));
  EXPECT_FALSE(clicktrader::IsMainContract("DCE|F|m|2601"));  // unknown contract
}

}  // namespace
}  // namespace clicktest
