// ClientLink against a real ServiceHost whose MarketFeed holds base data:
// the quote stages lead to the base-data and template requests, the ready
// state comes once, and every table MarketFeed holds reads back through the
// IClientLink getters (exchanges, commodities, contracts, option chains,
// spread definitions, trading-time templates, names and virtual contracts).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <korvane/ClientLinkRefData.h>

#include "BaseData.h"
#include "DataManager.h"
#include "FeedLink.h"

namespace clientlink {
namespace {

using namespace e2efeed;

class BaseDataEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(feed.ConnectReady(&why)) << why;
  }
  test::FeedLink feed;
  TDataManagerApi& link = feed.Link();
};

std::vector<std::string> Codes(const korvane::TContractEntry* const* entries, int n) {
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) codes.emplace_back(entries[i]->ContractNo);
  return codes;
}

TEST_F(BaseDataEndToEnd, StagesLoadTheBaseDataAndRaiseReadyOnce) {
  const std::string log = feed.DataLog();
  for (const char* line : {"行情初始化阶段 3", "行情初始化阶段 10", "行情初始化阶段 13", "币种查询结束",
                           "合约代码查询结束", "虚拟合约代码查询结束", "套利合约代码查询结束", "品种映射代码查询结束",
                           "期权系列查询结束", "行情数据准备就绪", "接入数据请求完成!"}) {
    EXPECT_NE(log.find(std::string("] ") + line + "\r\n"), std::string::npos) << line;
  }
  // Whichever side finished second raised the ready state, with its line.
  EXPECT_TRUE(log.find("] 接入数据和行情数据准备就绪!\r\n") != std::string::npos ||
              log.find("] 行情和接入数据准备就绪\r\n") != std::string::npos);
  // The templates asked for at stage 13 arrive beside the ready state.
  EXPECT_TRUE(feed.WaitLogLine("时间模板查询结束 个数:2"));
  EXPECT_TRUE(feed.WaitLogLine("品种与时间模板关系查询结束 个数:3"));
  EXPECT_TRUE(feed.WaitLogLine("品种与临时时间模板关系查询结束 个数:1"));
  EXPECT_EQ(feed.Events().CountOf("state 10"), 1);
  EXPECT_EQ(feed.Events().CountOf("state 3"), 1);
  EXPECT_EQ(feed.Events().CountOf("state 11"), 0);
  EXPECT_EQ(test::CountLines(feed.Trace(), "Open"), 1);
  // The real-time address came with the link's connection.
  korvane::TQuoteAddr address{};
  EXPECT_EQ(link.GetQuoteServerAddress(&address, false), 1);
  EXPECT_EQ(std::uint16_t{address.Port}, 7100);
  EXPECT_STREQ(address.Ip, "127.0.0.1");
}

TEST_F(BaseDataEndToEnd, AQuoteReconnectionRaisesReadyAgainWithoutReloading) {
  ASSERT_TRUE(feed.Command("stage 11"));
  ASSERT_TRUE(feed.Events().WaitFor("state 11"));
  EXPECT_TRUE(feed.WaitLogLine("行情已断线，重连中 "));
  ASSERT_TRUE(feed.Command("stage 12"));
  ASSERT_TRUE(feed.Events().WaitFor("state 12"));
  ASSERT_TRUE(feed.Command("stage 10"));
  ASSERT_TRUE(feed.Events().WaitFor("state 10", 2));
  EXPECT_TRUE(feed.WaitLogLine("行情重连成功"));
  // The base data was asked for once; the tables still hold it.
  EXPECT_EQ(test::CountLines(feed.Trace(), "GetExchangeCount"), 1);
  EXPECT_EQ(link.GetExchangeCount(), kExchangeCount);
  EXPECT_EQ(link.GetContractCount(""), kContractCount);
  EXPECT_EQ(feed.Events().CountOf("state 10"), 2);
}

TEST_F(BaseDataEndToEnd, StageFifteenLoadsTheQuoteRightsOverSeveralFrames) {
  EXPECT_EQ(link.IsOutsideQuoteRights("ZCE|F|SR"), 1);  // none loaded yet
  ASSERT_TRUE(feed.Command("stage 15"));
  const std::string last = ExtraRight(kExtraRights - 1);
  ASSERT_TRUE(feed.WaitUntil([&] { return link.IsOutsideQuoteRights(last.c_str()) == 0; }));
  EXPECT_EQ(link.IsOutsideQuoteRights("ZCE|F|SR"), 0);
  EXPECT_EQ(link.IsOutsideQuoteRights(ExtraRight(198).c_str()), 0);  // either side of the frame boundary
  EXPECT_EQ(link.IsOutsideQuoteRights(ExtraRight(199).c_str()), 0);
  EXPECT_EQ(link.IsOutsideQuoteRights("ZCE|F|AP"), 1);
  EXPECT_EQ(link.IsOutsideQuoteRights("SPD|S|SR"), 0);
  EXPECT_EQ(feed.Events().CountOf("state 15"), 0);
}

TEST_F(BaseDataEndToEnd, ExchangesAndCommoditiesPageInKeyOrder) {
  ASSERT_EQ(link.GetExchangeCount(), kExchangeCount);
  const korvane::TExchangeEntry* exchanges[10] = {};
  ASSERT_EQ(link.GetExchanges("", exchanges, 10, true), kExchangeCount);
  std::vector<std::string> numbers;
  for (int i = 0; i < kExchangeCount; ++i) numbers.emplace_back(exchanges[i]->Info.ExchangeNo);
  EXPECT_EQ(numbers, (std::vector<std::string>{"DCE", "SHFE", "SPD", "ZCE"}));
  EXPECT_STREQ(exchanges[3]->Info.ExchangeName, "郑州商品交易所");
  ASSERT_EQ(link.GetExchanges("SHFE", exchanges, 10, true), 2);
  EXPECT_STREQ(exchanges[0]->Info.ExchangeNo, "SPD");
  ASSERT_EQ(link.GetExchanges("SHFE", exchanges, 10, false), 1);
  EXPECT_STREQ(exchanges[0]->Info.ExchangeNo, "SHFE");
  EXPECT_EQ(link.GetExchanges("NOPE", exchanges, 10, true), 0);

  EXPECT_EQ(link.GetCommodityCount(""), kCommodityCount);
  EXPECT_EQ(link.GetCommodityCount("ZCE"), 4);
  EXPECT_EQ(link.GetCommodityCount("NOPE"), 0);
  const korvane::TCommodityEntry* commodities[10] = {};
  ASSERT_EQ(link.GetCommodities("ZCE", "", commodities, 10, true), 4);
  std::vector<std::string> codes;
  for (int i = 0; i < 4; ++i) codes.emplace_back(commodities[i]->Core.CommodityNo);
  EXPECT_EQ(codes, (std::vector<std::string>{"ZCE|F|AP", "ZCE|F|SR", "ZCE|O|SR", "ZCE|S|SR"}));
  const korvane::TCommodityEntry* sugar = commodities[1];
  EXPECT_STREQ(sugar->Core.Name, kSugarName);
  ASSERT_NE(sugar->Exchange, nullptr);
  EXPECT_STREQ(sugar->Exchange->Info.ExchangeNo, "ZCE");
  ASSERT_NE(sugar->Currency, nullptr);
  EXPECT_STREQ(sugar->Currency->CurrencyNo, "CNY");
  EXPECT_EQ(sugar->ContractCount, 2u);
  // Every commodity kind of one exchange and number shares one type mask.
  EXPECT_EQ(link.GetCommodityTypeMask("ZCE|F|SR"), 1 | 2 | 4);
  // The option commodity's underlying came as a related code.
  EXPECT_EQ(commodities[2]->Related[0], sugar);
}

TEST_F(BaseDataEndToEnd, ContractsOfManyFramesAndTheirLookups) {
  EXPECT_EQ(link.GetContractCount(""), kContractCount);
  // 620 copper contracts came in two reply frames; page through them.
  ASSERT_EQ(link.GetContractCount("SHFE|F|CU"), kCopperContracts);
  const korvane::TContractEntry* page[100] = {};
  std::vector<std::string> all;
  int n = link.GetContracts("SHFE|F|CU", nullptr, page, 100, true);
  while (n > 0) {
    for (const std::string& code : Codes(page, n)) all.push_back(code);
    n = link.GetContracts("SHFE|F|CU", all.back().c_str(), page, 100, true);
  }
  ASSERT_EQ(all.size(), std::size_t(kCopperContracts));
  for (int i = 0; i < kCopperContracts; ++i) EXPECT_EQ(all[i], CopperContract(i)) << i;

  // Sugar's contracts skip the spread contract that sorts between them.
  ASSERT_EQ(link.GetContracts("ZCE|F|SR", nullptr, page, 10, true), 2);
  EXPECT_EQ(Codes(page, 2), (std::vector<std::string>{"ZCE|F|SR|605", "ZCE|F|SR|609"}));
  EXPECT_STREQ(page[0]->Commodity->Core.Name, kSugarName);
  // An exact lookup across commodities.
  ASSERT_EQ(link.GetContracts("", "DCE|F|M|2509", page, 1, false), 1);
  EXPECT_STREQ(page[0]->ContractNo, "DCE|F|M|2509");
  // The spread commodity lists only its own contract.
  ASSERT_EQ(link.GetContracts("SPD|S|SR", nullptr, page, 10, true), 1);
  EXPECT_STREQ(page[0]->ContractNo, kSpreadCode);

  // Names and the virtual (main) contract.
  char text[101] = {};
  EXPECT_EQ(link.GetContractDisplayName(kNamedContract, text), 1);
  EXPECT_STREQ(text, kContractName);
  EXPECT_EQ(link.GetContractShortCode("ZCE|F|SR|609", text), 1);
  EXPECT_STREQ(text, "SR609");
  const korvane::TContractEntry* real = link.GetVirtualContract(kMainCode);
  ASSERT_NE(real, nullptr);
  EXPECT_STREQ(real->ContractNo, "ZCE|F|SR|605");
  EXPECT_EQ(link.GetMainContract("ZCE|F|SR|605", text), 1);
  EXPECT_EQ(link.GetMainContract("ZCE|F|SR|609", text), 0);
  EXPECT_STREQ(text, "ZCE|F|SR|605");
  EXPECT_EQ(link.GetMainContract("ZCE|O|SR|605C5000", text), -1);
}

TEST_F(BaseDataEndToEnd, OptionChainsComeFromContractsStrikesAndSeries) {
  ASSERT_EQ(link.GetOptionExchangeCount(), 1);
  const korvane::TExchangeEntry* exchange = nullptr;
  ASSERT_EQ(link.GetOptionExchanges("", &exchange, 1, true), 1);
  EXPECT_STREQ(exchange->Info.ExchangeNo, "ZCE");
  ASSERT_EQ(link.GetOptionCommodityCount("ZCE"), 1);
  const korvane::TCommodityEntry* option = nullptr;
  ASSERT_EQ(link.GetOptionCommodities("ZCE", "", &option, 1, true), 1);
  EXPECT_STREQ(option->Core.Name, kSugarOptionName);

  ASSERT_EQ(link.GetOptionSeriesCount("ZCE|O|SR"), 2);
  const korvane::TSeriesEntry* series[4] = {};
  ASSERT_EQ(link.GetOptionSeries("ZCE|O|SR", nullptr, series, 4, true), 2);
  EXPECT_STREQ(series[0]->SeriesNo, kSeries605);
  EXPECT_STREQ(series[1]->SeriesNo, kSeries609);
  // The series records of the server completed them.
  EXPECT_EQ(series[0]->ExpiryDate, kExpiry605);
  EXPECT_EQ(series[0]->Days, kDays605);
  EXPECT_EQ(series[1]->ExpiryDate, kExpiry609);
  ASSERT_NE(series[0]->Underlying, nullptr);
  EXPECT_STREQ(series[0]->Underlying->ContractNo, "ZCE|F|SR|605");
  ASSERT_NE(series[1]->Underlying, nullptr);
  EXPECT_STREQ(series[1]->Underlying->ContractNo, "ZCE|F|SR|609");
  const korvane::TContractEntry* underlying = nullptr;
  ASSERT_EQ(link.GetOptionUnderlying(kSeries605, nullptr, &underlying, 1, true), 1);
  EXPECT_STREQ(underlying->ContractNo, "ZCE|F|SR|605");
  ASSERT_EQ(link.GetOptionUnderlying(kSeries609, nullptr, &underlying, 1, true), 1);
  EXPECT_STREQ(underlying->ContractNo, "ZCE|F|SR|609");
  char name[101] = {};
  EXPECT_EQ(link.GetOptionSeriesName(kSeries605, name), 0);
  EXPECT_EQ(std::string(name), std::string(kSugarOptionName) + "605");

  // 605 has two strikes with a call and a put each; 609 only a call.
  ASSERT_EQ(link.GetOptionStrikeCount(kSeries605), 2);
  EXPECT_EQ(link.GetOptionStrikeCount(kSeries609), 0);
  const korvane::TStrikeEntry* strikes[3] = {};
  ASSERT_EQ(link.GetOptionStrikes(kSeries605, nullptr, strikes, 3, true), 2);
  EXPECT_EQ(strikes[0]->StrikeValue, 5000.0);
  EXPECT_STREQ(strikes[0]->StrikeText, "5000");
  EXPECT_STREQ(strikes[0]->Call->ContractNo, "ZCE|O|SR|605C5000");
  EXPECT_STREQ(strikes[0]->Put->ContractNo, "ZCE|O|SR|605P5000");
  EXPECT_EQ(strikes[1]->StrikeValue, 5100.0);
  ASSERT_EQ(link.GetOptionStrikes(kSeries605, "5000", strikes, 3, true), 1);
  EXPECT_STREQ(strikes[0]->Put->ContractNo, "ZCE|O|SR|605P5100");
  ASSERT_EQ(link.GetOptionContractsByIndex(kSeries605, 0, strikes, 3, false), 2);
  EXPECT_EQ(strikes[0]->StrikeValue, 5100.0);
  EXPECT_EQ(strikes[1]->StrikeValue, 5000.0);
}

TEST_F(BaseDataEndToEnd, ExchangeSpreadDefinitionFromTheSpreadCommodity) {
  EXPECT_EQ(link.GetSpreadDefCount('E'), 1);
  EXPECT_EQ(link.GetSpreadDefCount('S'), 0);
  EXPECT_EQ(link.GetSpreadDefCount('N'), 1);
  korvane::TSpreadDefEntry defs[2] = {};
  ASSERT_EQ(link.GetSpreadDefs("", defs, 2, true, 'E'), 1);
  const korvane::TSpreadDefEntry& d = defs[0];
  EXPECT_STREQ(d.Code, kSpreadCode);
  EXPECT_STREQ(d.Formula, "A-B");
  EXPECT_EQ(std::uint64_t{d.LegCount}, 2u);
  ASSERT_NE(d.Legs[0], nullptr);
  ASSERT_NE(d.Legs[1], nullptr);
  EXPECT_STREQ(d.Legs[0]->ContractNo, "ZCE|F|SR|605");
  EXPECT_STREQ(d.Legs[1]->ContractNo, "ZCE|F|SR|609");
  EXPECT_EQ(d.LegDirect[0], 'B');
  EXPECT_EQ(d.LegDirect[1], 'S');
  EXPECT_EQ(std::uint64_t{d.LegQty[0]}, 1u);
  EXPECT_EQ(d.TradeMode, 'T');
  // The same-commodity spread contract is listed by the exchange.
  EXPECT_EQ(link.IsSpreadListed(kSpreadCode), 1);
  EXPECT_EQ(link.HasContract(kSpreadCode), 1);
  char text[101] = {};
  EXPECT_EQ(link.GetContractShortCode(kSpreadCode, text), 1);
  EXPECT_STREQ(text, "SR605-SR609");
}

TEST_F(BaseDataEndToEnd, TradingTimeTemplatesAndTheirMinutes) {
  ASSERT_TRUE(feed.WaitLogLine("品种与临时时间模板关系查询结束 个数:1")) << feed.DataLog();
  constexpr std::uint32_t kMarch = 20260310, kNewYear = 20260105;

  korvane::TTimeSegment regular[16] = {};
  ASSERT_EQ(link.GetTradingTimes("ZCE|F|AP", regular), 4);
  EXPECT_EQ(std::uint32_t{regular[0].Start}, 90000000u);
  EXPECT_EQ(std::uint32_t{regular[1].Start}, 101500000u);
  EXPECT_EQ(regular[1].Kind, '4');
  EXPECT_EQ(link.GetTradingTimes("NOPE|F|X", regular), 0);

  struct Case {
    const char* code;
    std::uint32_t date;
    int minutes;
  };
  // Domestic codes count their opening points; a ZCE code with two counts one.
  for (const Case& c : {Case{"ZCE|F|AP", kMarch, kT1Minutes + 1}, Case{"ZCE|F|AP", kNewYear, kT2Minutes + 1},
                        Case{"ZCE|F|AP", kTempFirst, kT2Minutes + 1}, Case{"ZCE|F|AP", kTempLast + 1, kT1Minutes + 1},
                        Case{"ZCE|F|SR", kMarch, kT2Minutes + 1}, Case{"DCE|F|M", kMarch, kT2Minutes + 2},
                        Case{"SHFE|F|CU", kMarch, 0}}) {
    EXPECT_EQ(link.GetTradingMinuteCount(c.code, c.date), c.minutes) << c.code << " " << c.date;
  }

  // The temporary template is in force in the first week of the year.
  int flag = -1;
  const korvane::TTimeSegment* s = link.GetTimeSegment("ZCE|F|AP", 0, kNewYear, &flag);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::uint32_t{s->Start}, 210000000u);
  EXPECT_EQ(flag, 0);
  // Regular templates, once expanded, flag the segments after opening.
  s = link.GetTimeSegment("ZCE|F|SR", 2, kMarch, &flag);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::uint32_t{s->Start}, 90000000u);
  EXPECT_EQ(s->Day, '1');
  EXPECT_EQ(flag, 1);
  ASSERT_NE(link.GetTimeSegment("DCE|F|M", 3, kMarch, &flag), nullptr);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(link.GetTimeSegment("ZCE|F|SR", 4, kMarch, &flag), nullptr);
  EXPECT_EQ(link.GetTimeSegmentCount("ZCE|F|SR", kMarch), 4);
}

}  // namespace
}  // namespace clientlink
