#include <atomic>
#include <thread>

#include "Numbers.h"
#include "ReportFixture.h"
#include "Texts.h"

namespace report_test {
namespace {

using autoorder::BillInfo;
using autoorder::DBillReport;

const char* const kWeek[] = {"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02",
                             "2027-01-03", "2027-01-04", "2027-01-05"};
constexpr const char* kToday = "2027-01-05";

// A statement of the labels a broker writes, the start balance given.
std::string Statement(const std::string& balance, const std::string& cash = "0.00") {
  return "settlement statement\nBalance b/f: " + balance + "\nDeposit/Withdrawal: " + cash +
         "\nMTM P/L: 10.00\nRealized P/L: -4.00\nExercise P/L: 0.00\nDelivery P/L: 0.00\nCommission: 2.50\n"
         "Exercise Fee: 0.00\nDelivery Fee: 0.00\nBalance c/f: 1000003.50\nMargin Occupied: 800.00\n"
         "Fund Avail.: 999203.50\n";
}

class AutoOrderBillReport : public ReportFixture {
 protected:
  std::unique_ptr<DBillReport> Collector(const std::vector<std::string>& dates, const std::string& today = kToday) {
    auto report = std::make_unique<DBillReport>(&form, 7, [today] { return today; });
    for (const std::string& d : dates) report->AddDate(d);
    return report;
  }
  // The messages the form received so far, once the UI loop ran.
  std::vector<MessageForm::Message> Messages() {
    vorntest::RunUntilIdle();
    return form.messages;
  }
  int Completions() {
    int n = 0;
    for (const auto& m : Messages()) n += m.id == DBillReport::kMsgComplete && m.a == 7 ? 1 : 0;
    return n;
  }
  MessageForm form;
};

TEST_F(AutoOrderBillReport, SevenDaysToTodayAskOneAfterAnotherThenTheFundsComplete) {
  auto report = Collector(std::vector<std::string>(std::begin(kWeek), std::end(kWeek)));
  report->SendBillRequest("10001", "CTP1");
  ASSERT_EQ(AskedDates(), std::vector<std::string>{kWeek[0]});
  // One request per answer: the next goes out only when one is answered.
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(AskedDates().size(), std::size_t(i) + 1);
    const std::string date = AskedDates().back();
    EXPECT_EQ(date, kWeek[i]);
    PushBill(BillRecord("10001", "CTP1", date, Statement(std::to_string(1000 + i) + ".00")));
  }
  ASSERT_EQ(AskedDates().size(), 7u);
  EXPECT_TRUE(FundsCalls().empty());
  PushBill(BillRecord("10001", "CTP1", kToday, ""));  // today has no statement: the funds are asked
  EXPECT_EQ(FundsCalls(), std::vector<std::string>{"10001|CTP1|CNY"});
  EXPECT_EQ(Completions(), 0);
  PushFunds(Funds());
  EXPECT_EQ(Completions(), 1);
  const auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  // The progress before the completion: full.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2].id, DBillReport::kMsgProgress);
  EXPECT_EQ(messages[messages.size() - 2].a, 7u);
  EXPECT_EQ(messages[messages.size() - 2].b, 7u);
  const auto figures = report->Figures();
  ASSERT_EQ(figures.size(), 7u);
  const BillInfo today = figures.at(kToday);
  const BillInfo expected{{"1000000.00", "3000.00", "120.50", "-20.25", "", "", "12.50", "", "", "1003098.00",
                           "8000.00", "301.50", "994786.50"}};
  EXPECT_EQ(today, expected);
  EXPECT_EQ(figures.at(kWeek[2]).figure[0], "1002.00");
  EXPECT_EQ(figures.at(kWeek[2]).figure[11], "0.00");

  autoorder::ReportSummary summary;
  autoorder::BuildReportSummary(*report, summary);
  EXPECT_EQ(summary.period, std::string(kWeek[0]) + "/" + kToday);
  EXPECT_EQ(summary.info.figure[0], "1000.00");
  EXPECT_EQ(summary.info.figure[9], "1003098.00");
  EXPECT_EQ(summary.info.figure[12], "994786.50");
  EXPECT_EQ(summary.info.figure[1], "3000.00");
  // Six days of 10 - 4 and today's 120.50 - 20.25; six fees of 2.50 and 12.50.
  EXPECT_EQ(summary.info.figure[2], "136.25");
  EXPECT_EQ(summary.info.figure[6], "27.50");
  EXPECT_EQ(summary.balances.size(), 7u);
}

TEST_F(AutoOrderBillReport, TheRangeDecidesWhetherTheFundsEndTheReport) {
  {
    // Ending before today: the last statement completes it.
    auto report = Collector({"2027-01-01", "2027-01-02", "2027-01-03"});
    report->SendBillRequest("10001", "CTP1");
    AnswerStatements([](const std::string&) { return Statement("500.00"); });
    EXPECT_EQ(AskedDates().size(), 3u);
    EXPECT_TRUE(FundsCalls().empty());
    EXPECT_EQ(Completions(), 1);
  }
  form.messages.clear();
  link.ClearTradeCalls();
  answered_ = 0;
  {
    // Ending after today: today's funds complete it, the later dates are never asked.
    auto report = Collector({"2027-01-04", kToday, "2027-01-06", "2027-01-07"});
    report->SendBillRequest("10001", "CTP1");
    AnswerStatements([](const std::string&) { return Statement("500.00"); });
    EXPECT_EQ(AskedDates(), (std::vector<std::string>{"2027-01-04", kToday}));
    ASSERT_EQ(FundsCalls().size(), 1u);
    PushFunds(Funds());
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(AskedDates().size(), 2u);
    EXPECT_EQ(report->Figures().size(), 2u);
  }
}

TEST_F(AutoOrderBillReport, EmptyAndUnlabelledStatementsAndOtherAccountsAnswers) {
  auto report = Collector({"2027-01-01", "2027-01-02", "2027-01-03", "2027-01-04"});
  report->SendBillRequest("10001", "CTP1");
  // Another account's answer for a listed date (the bill window's), and one
  // of another login of this account: neither is taken, nothing is asked.
  PushBill(BillRecord("10002", "CTP1", "2027-01-01", Statement("1.00")));
  PushBill(BillRecord("10001", "CTP9", "2027-01-01", Statement("1.00")));
  EXPECT_TRUE(report->Answered().empty());
  EXPECT_EQ(AskedDates().size(), 1u);
  // An answer in another format and one for an unlisted date are ignored.
  PushBill(BillRecord("10001", "CTP1", "2027-01-01", Statement("1.00"), 'H'));
  PushBill(BillRecord("10001", "CTP1", "2026-01-01", Statement("1.00")));
  EXPECT_TRUE(report->Answered().empty());
  AnswerStatements([](const std::string& date) -> std::string {
    if (date == "2027-01-02") return "";                               // a weekend: no statement
    if (date == "2027-01-03") return "no settlement on a holiday\n";   // no labels
    return Statement("700.00");
  });
  EXPECT_EQ(Completions(), 1);
  const auto figures = report->Figures();
  EXPECT_EQ(report->Answered().size(), 4u);
  EXPECT_EQ(figures.count("2027-01-02"), 0u);
  ASSERT_EQ(figures.count("2027-01-03"), 1u);
  EXPECT_EQ(figures.at("2027-01-03"), (BillInfo{{"0"}}));
  autoorder::ReportSummary summary;
  autoorder::BuildReportSummary(*report, summary);
  EXPECT_EQ(summary.balances, (std::map<std::string, std::string>{
                                  {"2027-01-01", "700.00"}, {"2027-01-03", "0"}, {"2027-01-04", "700.00"}}));
  // Funds while none are asked, and another account's funds, change nothing.
  PushFunds(Funds());
  PushFunds(Funds("10002"));
  EXPECT_EQ(report->Figures().size(), 3u);
  // A further answer finds the report complete and says so again.
  PushBill(BillRecord("10001", "CTP1", "2027-01-04", Statement("9.00")));
  EXPECT_EQ(Completions(), 2);
  EXPECT_EQ(report->Figures().at("2027-01-04").figure[0], "700.00");  // the first figures stay
}

TEST(AutoOrderBillStatement, LabelsAreFoundWithoutRegardToCaseAtTheirFirstOccurrence) {
  const struct {
    std::string text;
    const char* label;
    bool found;
    std::string out;
  } cases[] = {
      {"Commission\xA3\xBA 1,234.00", "Commission", true, "1"},  // a full-width colon (GBK), a thousands separator
      {"COMMISSION: 12.50 commission: 9", "Commission", true, "12.50"},
      {"fund avail.:-3.5x", "Fund Avail.", true, "-3.5"},
      {"Commission:", "Commission", true, ""},
      {"no such label", "Commission", false, "0"},
      {"", "Commission", false, "0"},
  };
  for (const auto& c : cases) {
    std::string out = "unset";
    EXPECT_EQ(autoorder::FindLabeledAmount(c.text, c.label, out), c.found) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
  // "Balance c/f" is not "Balance b/f"; without the start balance nothing else is read.
  EXPECT_EQ(autoorder::ParseStatement("Balance c/f: 5.00\nCommission: 1.00"), (BillInfo{{"0"}}));
  const BillInfo all = autoorder::ParseStatement(Statement("12.00", "-500.00"));
  EXPECT_EQ(all, (BillInfo{{"12.00", "-500.00", "10.00", "-4.00", "0.00", "0.00", "2.50", "0.00", "0.00",
                            "1000003.50", "800.00", "0.00", "999203.50"}}));
}

TEST(AutoOrderBillStatement, AmountsAndSums) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1.0049, "1.01"}, {-1.0049, "-1.01"}, {0.0004, "0.00"}, {0, "0.00"}, {2e20, "2.000000e+20"},
               {-2e20, "-2.000000e+20"}, {1234567.891, "1234567.89"}};
  for (const auto& c : cases) EXPECT_EQ(autoorder::FormatAmountText(c.value), c.text) << c.value;
  for (const auto& [text, value] : std::vector<std::pair<std::string, double>>{
           {"", 0}, {"-", 0}, {"1.2.3", 1.2}, {"-500.00", -500}, {"1000", 1000}})
    EXPECT_DOUBLE_EQ(autoorder::FigureValue(text), value) << text;
}

TEST_F(AutoOrderBillReport, CashIsTheSumOfTheDaysTexts) {
  auto report = Collector({"2027-01-01", "2027-01-02"});
  report->SendBillRequest("10001", "CTP1");
  AnswerStatements([](const std::string& date) {
    return date == "2027-01-01" ? Statement("100.00", "-500.00") : Statement("100.00", "1000");
  });
  autoorder::ReportSummary summary;
  autoorder::BuildReportSummary(*report, summary);
  EXPECT_EQ(summary.info.figure[1], "500.00");
}

TEST_F(AutoOrderBillReport, AStatementThatIsNotUtf8IsReadInTheLanguagesCodePage) {
  // "權益 Balance b/f：100.00" in Big5, and its GBK form.
  const std::string big5 = "\xC5\x76\xAF\x71 Balance b/f\xA1\x47" "100.00";
  const std::string gbk = "\x99\xE0\xD2\xE6 Balance b/f\xA3\xBA" "100.00";
  EXPECT_EQ(autoorder::StatementText(big5.c_str(), big5.size(), 1), gbk);
  EXPECT_EQ(autoorder::StatementText(big5.c_str(), big5.size(), 0), big5);  // GBK as it is
  // UTF-8 in any language; the text ends at a zero byte within the length.
  const std::string utf8 = "\xE6\xAC\x8A\xE7\x9B\x8A Balance b/f\xEF\xBC\x9A" "100.00";
  EXPECT_EQ(autoorder::StatementText(utf8.c_str(), utf8.size(), 1), gbk);
  const std::string cut = std::string("ab\0cd", 5);
  EXPECT_EQ(autoorder::StatementText(cut.c_str(), cut.size(), 0), "ab");

  // Through the collector under the Traditional Chinese texts.
  UseLanguage(1028);
  ASSERT_EQ(autoorder::GetLangType(), 1);
  auto report = Collector({"2027-01-01"});
  report->SendBillRequest("10001", "CTP1");
  AnswerStatements([&](const std::string&) { return big5; });
  EXPECT_EQ(report->Figures().at("2027-01-01").figure[0], "100.00");
}

// ClientLink's answers on its reader thread while the UI thread reads the
// figures: every map is read under the collector's lock.
TEST_F(AutoOrderBillReport, LateAnswersWhileTheWindowReads) {
  std::vector<std::string> dates;
  for (int d = 1; d <= 28; ++d) dates.push_back("2027-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
  auto report = Collector(dates);
  report->SendBillRequest("10001", "CTP1");
  std::atomic<bool> done{false};
  std::thread answers([&] {
    AnswerStatements([](const std::string& date) { return Statement(date.substr(8) + ".00"); });
    // Late, repeated answers after the completion.
    for (int i = 0; i < 20; ++i) PushBill(BillRecord("10001", "CTP1", "2027-02-03", Statement("1.00")));
    done = true;
  });
  autoorder::ReportSummary summary;
  while (!done) {
    autoorder::BuildReportSummary(*report, summary);
    (void)report->Answered();
  }
  answers.join();
  autoorder::BuildReportSummary(*report, summary);
  EXPECT_EQ(summary.balances.size(), 28u);
  EXPECT_EQ(summary.info.figure[0], "01.00");
  EXPECT_GE(Completions(), 21);
}

}  // namespace
}  // namespace report_test
