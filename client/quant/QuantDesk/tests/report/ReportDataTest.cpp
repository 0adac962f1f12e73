// The report data files as the pages read them: each writer's document,
// the combination merges with their figures, the text rules and the file
// replacement that never leaves half a file.
#include <atomic>
#include <thread>

#include "ReportFixture.h"

namespace qdtest {
namespace {

using nlohmann::json;

class ReportDataTest : public ReportTest {};

TEST_F(ReportDataTest, SummaryRowsTakeTheirFormsAndThePeriodText) {
  struct Case {
    char kind;
    std::uint32_t length;
    std::string period;
  };
  const std::vector<Case> cases = {
      {'M', 5, "5" + Text(77)}, {'T', 0, Text(75)}, {'T', 3, "3" + Text(76)},
      {'D', 0, ""},             {'D', 2, "2" + Text(78)}, {'X', 5, ""},
  };
  for (const Case& c : cases) {
    korvane::BacktestReport r = ReportSummary(100000, c.kind, c.length);
    r.WinRatio = 0.4567f;
    r.Trips = 7;
    r.MaxDrawdownBarTime = 20240105093000000ULL;
    std::snprintf(r.AboveStreak.Dates, sizeof r.AboveStreak.Dates, "%s", "20240102 - 20240105");
    quantdesk::WriteReportJson(&r, false);
    const json doc = Doc("ReportInfo.json");
    ASSERT_EQ(doc.size(), 57u);
    EXPECT_EQ(doc[0]["name"], Text(116));
    EXPECT_EQ(doc[0]["value"], "100000.00");
    EXPECT_EQ(doc[2]["name"], Text(74));
    EXPECT_EQ(doc[2]["value"], c.period) << c.kind << c.length;
    EXPECT_EQ(doc[28]["value"], "45.67%");
    EXPECT_EQ(doc[36]["value"], 7);
    EXPECT_EQ(doc[14]["value"], 20240105093000000ULL);
    EXPECT_EQ(doc[45]["value"], "20240102 - 20240105");
  }
  EXPECT_FALSE(Has("CombReportInfo.json"));
  quantdesk::WriteReportJson(nullptr, true);
  EXPECT_FALSE(Has("CombReportInfo.json"));
  // Compact, keys in byte order, on one line.
  const std::string raw = Raw("ReportInfo.json");
  EXPECT_EQ(raw.find('\n'), std::string::npos);
  EXPECT_EQ(raw.substr(0, 17), "getJson([{\"name\":");
}

TEST_F(ReportDataTest, MergedSummaryWeighsByCapitalAndRecomputesFromTotals) {
  korvane::BacktestReport a = ReportSummary(100000, 'M', 5), b = ReportSummary(300000, 'M', 5);
  a.AnnualReturn = 0.10f;
  b.AnnualReturn = 0.20f;
  a.FirstDate = 20240110;
  b.FirstDate = 20240102;
  a.LastDate = 20240301;
  b.LastDate = 20240201;
  a.Trips = 4, a.WinTrips = 1, a.LossTrips = 3;
  b.Trips = 3, b.WinTrips = 2, b.LossTrips = 1;
  a.GrossProfit = 600, a.GrossLoss = 300;
  b.GrossProfit = 400, b.GrossLoss = 100;
  a.WinRatio = 0.2f, b.WinRatio = 0.6f;
  a.LowestEquity = 90000, b.LowestEquity = 280000;
  a.PeakEquity = -5, b.PeakEquity = -1;  // a maximum of negatives is 0
  std::snprintf(a.Contracts, sizeof a.Contracts, "SHFE|F|CU|2405");
  std::snprintf(b.Contracts, sizeof b.Contracts, "SHFE|F|CU|2405");
  korvane::BacktestReport c = ReportSummary(0, 'M', 5);
  std::snprintf(c.Contracts, sizeof c.Contracts, "DCE|F|M|2409");
  c.FirstDate = 20240105;
  c.LowestEquity = 1;
  quantdesk::MergeCombReport({a, b, c});
  const json doc = Doc("CombReportInfo.json");
  ASSERT_EQ(doc.size(), 57u);
  EXPECT_EQ(doc[0]["value"], "400000.00");
  EXPECT_EQ(doc[1]["value"], "SHFE|F|CU|2405,DCE|F|M|2409");
  EXPECT_EQ(doc[2]["value"], "") << "the period of a combination is empty";
  EXPECT_EQ(doc[3]["value"], 20240102);
  EXPECT_EQ(doc[4]["value"], 20240301);
  EXPECT_EQ(doc[24]["value"], "17.50%");
  EXPECT_EQ(doc[28]["value"], "26.67%") << "mean of 0.2, 0.6 and 0";
  EXPECT_EQ(doc[36]["value"], 7);
  EXPECT_EQ(doc[37]["value"], "42.86%") << "3 winning trades out of 7";
  EXPECT_EQ(doc[32]["value"], "1000.00");
  EXPECT_EQ(doc[33]["value"], "400.00");
  EXPECT_EQ(doc[34]["value"], "2.50");                  // 1000 / 400
  EXPECT_EQ(doc[41]["value"], "85.71");                 // 600 / 7
  EXPECT_EQ(doc[42]["value"], "333.33");                // 1000 / 3
  EXPECT_EQ(doc[43]["value"], "100.00");                // 400 / 4
  EXPECT_EQ(doc[12]["value"], "0.86");                  // (600 / 7) / (400 / 4)
  EXPECT_EQ(doc[52]["value"], "0.00");
  EXPECT_EQ(doc[53]["value"], "1.00");
  EXPECT_EQ(doc[14]["value"], 0);

  // No capital, no trades: every ratio stays 0.
  quantdesk::MergeCombReport({ReportSummary(0, 'M', 1), ReportSummary(0, 'M', 1)});
  const json zero = Doc("CombReportInfo.json");
  for (int row : {0, 9, 12, 24, 34, 37, 41, 42, 43})
    EXPECT_TRUE(zero[row]["value"] == "0.00" || zero[row]["value"] == "0.00%") << row << zero[row];
}

TEST_F(ReportDataTest, TheCombinedContractListStopsAtTheTextThatDoesNotFit) {
  // Four texts of 99 take 399 characters; the fifth (120) does not fit,
  // and the short sixth that would is not taken after it.
  std::vector<korvane::BacktestReport> records;
  for (int i = 0; i < 6; ++i) {
    korvane::BacktestReport r = ReportSummary(1, 'M', 1);
    const std::string contract(i == 4 ? 120 : i == 5 ? 1 : 99, char('A' + i));
    std::snprintf(r.Contracts, sizeof r.Contracts, "%s", contract.c_str());
    records.push_back(r);
  }
  const korvane::BacktestReport merged = quantdesk::MergeReports(records);
  const std::string list = merged.Contracts;
  EXPECT_EQ(list.size(), 4u * 99 + 3);
  EXPECT_EQ(list.find('E'), std::string::npos);
  EXPECT_EQ(list.find('F'), std::string::npos);
}

TEST_F(ReportDataTest, EquityCurveHoldsNineParallelArraysOrNulls) {
  quantdesk::EquityBlock block{7, {EquityPoint(20240105, 93000000, 100500.5), EquityPoint(20240105, 93100000, 100400)}};
  block.records[0].Return = 0.25f;
  block.records[1].ClosedEquity = 99999;
  quantdesk::WriteCurveJson(&block);
  const json doc = Doc("EquityCurve.json");
  EXPECT_EQ(doc["Time"], json({20240105093000ULL, 20240105093100ULL}));
  EXPECT_EQ(doc["TDate"], json({20240105, 20240105}));
  EXPECT_EQ(doc["Dynamic"], json({100500.5, 100400.0}));
  EXPECT_EQ(doc["Yield"][0], 0.25);
  EXPECT_EQ(doc["Statric"][1], 99999.0);
  EXPECT_EQ(doc.size(), 9u);

  const quantdesk::EquityBlock none{7, {}};
  quantdesk::WriteCurveJson(&none);
  const json empty = Doc("EquityCurve.json");
  ASSERT_EQ(empty.size(), 9u);
  for (const auto& [key, value] : empty.items()) EXPECT_TRUE(value.is_null()) << key;
  // Empty stage and order answers write the null documents.
  const quantdesk::StageBlock noStages;
  const quantdesk::OrderBlock noOrders;
  quantdesk::WriteStageJson(&noStages);
  quantdesk::WriteOrderJson(&noOrders);
  EXPECT_EQ(Raw("StageStatis.json"), "getJson(null)");
  EXPECT_EQ(Raw("OrderInfo.json"), "getJson(null)");
  quantdesk::MergeCombEquity({});
  EXPECT_EQ(Raw("CombEquityCurve.json"), "getJson({\"DataList\":null,\"NameList\":null,\"Time\":null,\"length\":0})");
  quantdesk::MergeCombStage({});
  EXPECT_FALSE(Has("CombStageStatis.json")) << "no rows write no file";
}

TEST_F(ReportDataTest, CombinedEquityCarriesValuesForwardAndTotalsEachKey) {
  const quantdesk::EquityBlock s12{12, {EquityPoint(20240105, 93000000, 100), EquityPoint(20240105, 93200000, 130)}};
  const quantdesk::EquityBlock s15{15, {EquityPoint(20240105, 93100000, 50)}};
  const quantdesk::EquityBlock s20{20, {}};  // no point at all: counts 0
  quantdesk::MergeCombEquity({s12, s15, s20});
  const json doc = Doc("CombEquityCurve.json");
  EXPECT_EQ(doc["Time"], json({20240105093000ULL, 20240105093100ULL, 20240105093200ULL}));
  EXPECT_EQ(doc["length"], 4);
  EXPECT_EQ(doc["DataList"][0], json({100.0, 100.0, 130.0})) << "12 carries 09:30 forward";
  EXPECT_EQ(doc["DataList"][1], json({50.0, 50.0, 50.0})) << "15 takes its first point at 09:30";
  EXPECT_EQ(doc["DataList"][2], json({0.0, 0.0, 0.0}));
  EXPECT_EQ(doc["DataList"][3], json({150.0, 150.0, 180.0}));
  EXPECT_EQ(doc["NameList"], json({U(L"策略:12"), U(L"策略:15"), U(L"策略:20"), U(L"组合")}));
}

TEST_F(ReportDataTest, StagesMergeByKindAndDateAndSortStably) {
  korvane::StageRecord a1 = StagePeriod(2, 202402, 110, 10), a2 = StagePeriod(2, 202401, 100, 5);
  korvane::StageRecord b1 = StagePeriod(2, 202402, 330, 30), b2 = StagePeriod(4, 202402, 7, 1);
  a1.Period.WinRatio = 0.5f, b1.Period.WinRatio = 0.7f;
  a1.Period.Return = 0.1f, b1.Period.Return = 0.1f;
  a1.Period.Trips = 2, b1.Period.Trips = 3;
  a1.Period.GrossLoss = 1.5, b1.Period.GrossLoss = 2;
  const auto rows = quantdesk::MergeStages({{a1, a2}, {b1, b2}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].stage.Period.Key, 202401u);
  // Equal dates keep their arrival order: kind 2 came before kind 4.
  EXPECT_EQ(rows[1].stage.List, 2);
  EXPECT_EQ(rows[2].stage.List, 4);
  EXPECT_EQ(rows[1].count, 2u);
  EXPECT_DOUBLE_EQ(rows[1].stage.Period.Equity, 440);
  EXPECT_DOUBLE_EQ(rows[1].startEquity, 400);
  EXPECT_NEAR(rows[1].stage.Period.WinRatio, 0.6, 1e-6);
  EXPECT_NEAR(rows[1].stage.Period.Return, 0.2, 1e-6);
  EXPECT_EQ(rows[1].stage.Period.Trips, 5u);

  quantdesk::MergeCombStage({{a1, a2}, {b1, b2}});
  const json doc = Doc("CombStageStatis.json");
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[1]["type"], 2);
  EXPECT_EQ(doc[1]["Equity"], "440.00");
  EXPECT_EQ(doc[1]["WinRate"], "60.00%");
  EXPECT_EQ(doc[1]["TradeTimes"], 5);
  EXPECT_EQ(doc[1]["TotalLose"], 3.5);
  EXPECT_EQ(doc[2]["Date"], "202402") << "kind 4 is the plain number";
}

TEST_F(ReportDataTest, StageDatesAndOrderKindsComeFromTheTexts) {
  texts_[244] = L"%d year";
  texts_[245] = L"%d Q%d";
  texts_[246] = L"%d-%02d";
  texts_[247] = L"%s%n W%d";  // a language file's wrong conversions show as text
  EXPECT_EQ(quantdesk::FormatStageDate(0, 2024), L"2024 year");
  EXPECT_EQ(quantdesk::FormatStageDate(1, 202403), L"2024 Q3");
  EXPECT_EQ(quantdesk::FormatStageDate(2, 202407), L"2024-07");
  EXPECT_EQ(quantdesk::FormatStageDate(3, 202412), L"%s%n W2024");
  EXPECT_EQ(quantdesk::FormatStageDate(4, 20240105), L"20240105");
  EXPECT_EQ(quantdesk::FormatStageDate(5, 1), L"");
  EXPECT_EQ(quantdesk::FormatStageDate(-1, 1), L"");
  texts_.clear();
  const std::vector<std::pair<char, int>> kinds = {{'1', 229}, {'7', 235}, {'9', 237}, {'A', 238}, {'D', 241},
                                                   {'F', 242}, {'G', 243}, {'U', 228}, {'E', 0},   {'H', 0},
                                                   {'0', 0},   {0, 0}};
  for (const auto& [letter, id] : kinds)
    EXPECT_EQ(korvane::common::WideToUtf8String(quantdesk::OrderKindText(letter)), id ? Text(id) : "") << letter;
  EXPECT_FALSE(Text(235).empty());
}

TEST_F(ReportDataTest, OrdersShowDateHourMinuteAndTheContractsPrecision) {
  precisions_["SHFE|F|CU|2405"] = 0;
  precisions_["DCE|F|I|2409"] = 3;
  const quantdesk::OrderBlock block = {
      OrderFill("SHFE|F|CU|2405", '2', 'B', 'O', 70120, 2, 20240105093127500ULL),
      OrderFill("DCE|F|I|2409", '1', 'S', 'T', 812.5, 1, 20240105140000000ULL),
      OrderFill("CZCE|F|SR|2409", 'E', 'S', 'N', 6010.256, 3, 20240106210500000ULL),
  };
  quantdesk::WriteOrderJson(&block);
  const json doc = Doc("OrderInfo.json");
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[0]["DateTime"], "20240105 09:31");
  EXPECT_EQ(doc[0]["Cont"], "SHFE|F|CU|2405");
  EXPECT_EQ(doc[0]["TradeType"], Text(224));
  EXPECT_EQ(doc[0]["OrderType"], Text(230));
  EXPECT_EQ(doc[0]["OrderPrice"], "70120");
  EXPECT_EQ(doc[0]["MarketQty"], 2);
  EXPECT_EQ(doc[0]["OrderQty"], 2);
  EXPECT_EQ(doc[1]["TradeType"], Text(227)) << "close today is a close";
  EXPECT_EQ(doc[1]["OrderPrice"], "812.500");
  EXPECT_EQ(doc[2]["TradeType"], "");
  EXPECT_EQ(doc[2]["OrderType"], "");
  EXPECT_EQ(doc[2]["OrderPrice"], "6010.26") << "unknown contract: 2 decimals";
  EXPECT_EQ(doc[2]["DateTime"], "20240106 21:05");
}

TEST_F(ReportDataTest, BrokenTextsAndLineSeparatorsStillLoadAsAScript) {
  texts_[116] = L"资金\u2028line\u2029";
  korvane::BacktestReport r = ReportSummary(1, 'M', 1);
  const char contract[] = "a\"b\\c\xe2\x80\xa8" "d\xff\xfe";
  std::memcpy(r.Contracts, contract, sizeof contract);
  quantdesk::WriteReportJson(&r, false);
  const std::string raw = Raw("ReportInfo.json");
  EXPECT_EQ(raw.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_EQ(raw.find("\xe2\x80\xa9"), std::string::npos);
  EXPECT_NE(raw.find("\\u2028"), std::string::npos);
  const json doc = Doc("ReportInfo.json");
  EXPECT_EQ(doc[0]["name"], U(L"资金\u2028line\u2029"));
  EXPECT_EQ(doc[1]["value"], U(L"a\"b\\c\u2028d\ufffd\ufffd"));
}

TEST_F(ReportDataTest, TwoWritersNeverLeaveHalfAFile) {
  // Two threads replace the same file with documents of different sizes
  // while a reader parses whatever lies there.
  std::atomic<bool> stop{false};
  auto writer = [&](std::size_t points) {
    quantdesk::EquityBlock block{1, std::vector<korvane::EquityRecord>(points, EquityPoint(20240105, 93000000, 1.5))};
    for (int i = 0; i < 20; ++i) quantdesk::WriteCurveJson(&block);
  };
  quantdesk::WriteCurveJson(nullptr);
  {
    quantdesk::EquityBlock first{1, {EquityPoint(20240105, 93000000, 1)}};
    quantdesk::WriteCurveJson(&first);
  }
  int reads = 0;
  std::thread reader([&] {
    while (!stop.load()) {
      const std::string raw = Raw("EquityCurve.json");
      if (raw.size() < 9 || raw.back() != ')') {
        ADD_FAILURE() << "half a file: " << raw.size() << " bytes";
        break;
      }
      const json doc = json::parse(raw.substr(8, raw.size() - 9));
      EXPECT_EQ(doc["Time"].size(), doc["Dynamic"].size());
      ++reads;
    }
  });
  std::thread a(writer, 10), b(writer, 3000);
  a.join();
  b.join();
  stop = true;
  reader.join();
  EXPECT_GT(reads, 0);
  for (const auto& entry : std::filesystem::directory_iterator(data_))
    EXPECT_EQ(entry.path().extension(), ".json") << "left behind: " << entry.path();
  // A folder that cannot be written keeps nothing half-made and reports it.
  EXPECT_FALSE(quantdesk::WriteDataFile(data_ + "missing/", "X.json", "getJson(null)"));
}

TEST_F(ReportDataTest, CopiedBlocksKeepAtMostTheLimitAndNothingOfABrokenBlock) {
  std::vector<korvane::EquityRecord> many(quantdesk::kMaxEquityPoints + 5, EquityPoint(20240105, 93000000, 2));
  const korvane::ReplyBlock block{3, std::uint32_t(many.size()), many.data()};
  EXPECT_EQ(quantdesk::CopyEquityBlock(block, 9).records.size(), quantdesk::kMaxEquityPoints);
  EXPECT_EQ(quantdesk::CopyEquityBlock(block, 9).strategyId, 9u);
  const korvane::ReplyBlock broken{3, 12, nullptr};
  EXPECT_TRUE(quantdesk::CopyStageBlock(broken).empty());
  EXPECT_TRUE(quantdesk::CopyOrderBlock(broken).empty());
}

}  // namespace
}  // namespace qdtest
