// Review training on the ClientLink and FuncPanels fakes with a chart
// double: the session's one owner, the replay notifications from the fake's
// thread, the dialog's events, the report file; and the F10 window's
// request, title and record.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "InfoWindows.h"
#include "ReviewTraining.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using fakes::FakeClientLink;
using quoteboard::ReviewTrainingCtrl;

// Takes the place of the chart a review control works on. It records calls by name in order, so a
// test can look at the last one, and keeps the SetStartBar values apart because their numbers
// matter.
class ChartDouble final : public quoteboard::IReviewChart {
 public:
  std::vector<std::string> calls;
  std::vector<int> startBars;
  const korvane::TContractEntry* contract = nullptr;
  bool hasBar = true;
  VLForm* form = nullptr;

  // strncpy fills the rest of the 20 bytes with zeros, so out must have room for 20. The id has 14
  // characters and is therefore terminated.
  void GetContractId(char* out) override { std::strncpy(out, "SHFE|F|CU|2405", 20); }
  // Fills two fields of the 96-byte bar record, the time at offset 0 and the price at offset 32,
  // and leaves the other bytes as they were. Both values come back in the order that DialogEvents
  // checks.
  bool GetCursorBar(void* out96) override {
    if (!hasBar) return false;
    std::int32_t time = 930;
    double price = 70010.5;
    std::memcpy(out96, &time, 4);
    std::memcpy(static_cast<char*>(out96) + 32, &price, 8);
    return true;
  }
  std::uint32_t GetStartTime() override { return 20240102; }
  void SetStartBar(int n) override { startBars.push_back(n); }
  void ReloadData() override { calls.push_back("ReloadData"); }
  void AddTradePoints() override { calls.push_back("AddTradePoints"); }
  void RemoveTradePoints() override { calls.push_back("RemoveTradePoints"); }
  void ClearSignals() override { calls.push_back("ClearSignals"); }
  void GetPanelPageKey(char* out) override { std::strncpy(out, "7d", 20); }
  const korvane::TContractEntry* GetContract() override { return contract; }
  VLForm* GetChartForm() override { return form; }
};

class ReviewTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    dialog_ = panels_.OfferReviewTraining();
    // The report looks up its texts by number. This one has a conversion that fits, so a LongAfter
    // of 2 gives "long 2".
    lang_.texts[579] = L"long %d";
    lang_.texts[580] = L"short %s";  // a wrong conversion in the user's text
    lang_.texts[524] = L"Fills";
  }
  void TearDown() override {
    quoteboard::FreeInfoWindows();
    Pump();
    BoardTest::TearDown();
  }
  // Keeps the order of the calls, so back() is the latest one; take it only where a call is known
  // to have been made.
  std::vector<FakeClientLink::PageCall> Calls(const std::string& op) {
    std::vector<FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == op) out.push_back(c);
    return out;
  }
  // The notification comes in from the fake's thread and its effect is due on the UI thread, so
  // the pump is needed before a test looks at the result.
  void Push(const std::function<void(korvane::IQuoteDataCenterSpi*)>& fn) {
    link_.PushQuote(fn);
    Pump();
  }
  // Compares whole entries, the argument included, and counts from the start of the test. Where
  // earlier steps may have logged the same entry, compare with a count taken before.
  int Count(const std::string& entry) { return int(std::count(dialog_->log.begin(), dialog_->log.end(), entry)); }

  fakes::FakeReviewDlg* dialog_ = nullptr;
};

TEST_F(ReviewTest, StartingAsksTheServerAndPreparesTheReplay) {
  ChartDouble chart;
  chart.contract = link_.AddContract("SHFE|F|CU|2405");
  ReviewTrainingCtrl review(&chart);
  review.StartReview(0);
  ASSERT_EQ(Calls("StartReview").size(), 1u);
  // The items are the contract id, the chart's page key and the mode passed to StartReview.
  EXPECT_EQ(Calls("StartReview")[0].items, (std::vector<std::string>{"SHFE|F|CU|2405", "7d", "0"}));
  // The day prepared is not the chart's start time: 20240102 goes to the dialog, and 20240105 to
  // the server.
  EXPECT_EQ(Calls("PrepareReview")[0].items[0], "20240105");
  EXPECT_EQ(Count("SetDate 20240102"), 1);
  EXPECT_EQ(Count("Show"), 1);
  EXPECT_EQ(dialog_->contractName, L"SHFE|F|CU|2405");
  EXPECT_TRUE(review.active());
  EXPECT_EQ(quoteboard::ReviewSessionOwner(), &review);
}

TEST_F(ReviewTest, OnlyTheSessionOwnersDialogActsAndASecondStartEndsTheFirst) {
  ChartDouble a, b;
  ReviewTrainingCtrl first(&a), second(&b);
  first.StartReview(1);
  // Both controls write to the same fake dialog, so if the one without the session acted too, the
  // count would be 2.
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewNtf5B23("", 12.5); });
  EXPECT_EQ(Count("SetProfit 12.500000"), 1);  // two controls heard it, one acted

  second.StartReview(0);
  EXPECT_EQ(Calls("StopReview").size(), 1u);  // the first session ended before the second began
  EXPECT_EQ(first.dialog(), nullptr);
  EXPECT_FALSE(first.active());
  EXPECT_EQ(a.calls.back(), "RemoveTradePoints");
  EXPECT_EQ(quoteboard::ReviewSessionOwner(), &second);
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewNtf5B23("", 3); });
  EXPECT_EQ(Count("SetProfit 3.000000"), 1);
}

TEST_F(ReviewTest, AChartEndedMidSessionStopsTheReplayOnceAndItsDialogReachesNothing) {
  ChartDouble chart;
  auto review = std::make_unique<ReviewTrainingCtrl>(&chart);
  review->StartReview(0);
  // A notification on its way while the chart goes.
  link_.PushQuote([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewBarCount("", 10); });
  // The bar count pushed above has not been pumped yet, so it is still on its way when the control
  // is destroyed. The Pump below must then not reach the dead object.
  review.reset();
  EXPECT_EQ(Calls("StopReview").size(), 1u);
  EXPECT_FALSE(dialog_->HasCallback());
  // With the callback gone these events must do nothing. Event 1, for one, would otherwise start a
  // replay.
  for (int event : {1, 2, 4, 5, 10, 11}) dialog_->Fire(event);
  Pump();
  EXPECT_EQ(Calls("StopReview").size(), 1u);
  EXPECT_EQ(Calls("StartReplay").size(), 0u);
  EXPECT_EQ(quoteboard::ReviewSessionOwner(), nullptr);
}

TEST_F(ReviewTest, ReplayNotificationsOnTheUiThread) {
  ChartDouble chart;
  ReviewTrainingCtrl review(&chart);
  review.StartReview(0);
  // A bar count of 0 never divides.
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewState("", 1); });
  // The position is kept even before a bar count is known, but no start bar is worked out from it.
  EXPECT_EQ(review.currentBar(), 1u);
  EXPECT_TRUE(chart.startBars.empty());
  Push([](korvane::IQuoteDataCenterSpi* s) {
    s->OnReviewBarCount("", 3);
    s->OnReviewState("", 1);
  });
  EXPECT_EQ(Count("SetProgress 33"), 1);  // single precision: 1 of 3 is 33
  // The value is the number of bars still to come, count less position: 3 - 1 = 2.
  EXPECT_EQ(chart.startBars.back(), 2);
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewState("", 5); });
  // 3 - 5 would be negative, or huge if unsigned, so the result is held at 0.
  EXPECT_EQ(chart.startBars.back(), 0);  // past the count: nothing hidden
  EXPECT_TRUE(review.finished() == false);

  korvane::TReviewOrder orders[2]{};
  orders[0].Direction = 'B';
  orders[1].Direction = 'S';
  Push([&](korvane::IQuoteDataCenterSpi* s) { s->OnReviewOrders("", orders, 2); });
  EXPECT_EQ(dialog_->orders.size(), 2u);
  // An empty list at a frame's end clears the orders (and reads nothing).
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewOrders("", nullptr, 0); });
  EXPECT_TRUE(dialog_->orders.empty());

  // Neither the largest 32-bit value nor 0 is taken as a bar position here: between them they give
  // one ShowNoData and one OnReplayFinished.
  Push([](korvane::IQuoteDataCenterSpi* s) {
    s->OnReviewState("", std::uint32_t(-1));
    s->OnReviewRsp5B13("", 4, 20240105093000000ULL);
    s->OnReviewState("", 0);
  });
  EXPECT_EQ(Count("ShowNoData"), 1);
  EXPECT_EQ(Count("SetSeekTime 20240105093000000"), 1);
  EXPECT_EQ(Count("OnReplayFinished"), 1);
  EXPECT_EQ(Calls("GetReviewBarCount").size(), 1u);

  Push([](korvane::IQuoteDataCenterSpi* s) {
    s->OnReviewOrderRsp("", '1');
    s->OnReviewOrderRsp("", '2');
    s->OnReviewOrderRsp("", '3');
  });
  // Three answers bring two boxes, so one of the codes passes without a message.
  EXPECT_EQ(panels_.BoxTexts(), (std::vector<std::wstring>{L"#557", L"#558"}));
}

TEST_F(ReviewTest, ModeOneNeverHidesBars) {
  ChartDouble chart;
  ReviewTrainingCtrl review(&chart);
  review.StartReview(1);
  Push([](korvane::IQuoteDataCenterSpi* s) {
    s->OnReviewBarCount("", 4);
    s->OnReviewState("", 1);
    s->OnReviewState("", 2);
  });
  // In mode 0 the same states would give 4 - 1 = 3 and 4 - 2 = 2.
  EXPECT_EQ(chart.startBars, (std::vector<int>{0, 0}));
}

TEST_F(ReviewTest, DialogEvents) {
  ChartDouble chart;
  ReviewTrainingCtrl review(&chart);
  review.StartReview(0);
  Push([](korvane::IQuoteDataCenterSpi* s) { s->OnReviewBarCount("", 10); });
  // Seeking to the end finishes; the next play starts afresh.
  dialog_->progress = 100;
  dialog_->Fire(11);
  // The seek target is the bar count times the percentage: 10 bars at 100 percent is bar 10. The
  // second item is 0 here and 1 for the preview seek below, where 50 percent gives bar 5.
  EXPECT_EQ(Calls("ReviewSeek").back().items, (std::vector<std::string>{"10", "0"}));
  EXPECT_TRUE(review.finished());
  // Starting the review may already have cleared the orders, so the test looks for one more clear
  // rather than for a total.
  const int clears = Count("ClearOrders");
  dialog_->Fire(1);
  EXPECT_EQ(Count("ClearOrders"), clears + 1);
  EXPECT_FALSE(review.finished());
  EXPECT_EQ(Calls("ReviewParams").back().items[0], "1000");
  EXPECT_EQ(Calls("StartReplay").size(), 1u);
  dialog_->preview = 50;
  dialog_->Fire(12);
  EXPECT_EQ(Calls("ReviewSeek").back().items, (std::vector<std::string>{"5", "1"}));

  // An order while playing goes at the cursor bar's price and time.
  dialog_->Fire(6);
  ASSERT_EQ(Calls("ReviewOrder").size(), 1u);
  // Price and time are those ChartDouble::GetCursorBar wrote, 70010.5 and 930.
  EXPECT_EQ(Calls("ReviewOrder")[0].items, (std::vector<std::string>{"70010.500000", "2", "930", "1"}));
  // While the replay is not playing, an order event sends nothing and shows a message box instead.
  dialog_->playing = false;
  dialog_->Fire(5);
  EXPECT_EQ(Calls("ReviewOrder").size(), 1u);
  EXPECT_EQ(panels_.BoxTexts(), (std::vector<std::wstring>{L"#556"}));

  // A tab change puts the replay back to its start.
  review.ResetReplay();
  EXPECT_EQ(Calls("ReviewSeek").back().items, (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Count("SetProgress 100"), 1);
  review.CloseFrame();
  EXPECT_FALSE(review.active());
  EXPECT_EQ(Calls("StopReview").size(), 1u);
  EXPECT_EQ(chart.calls.back(), "RemoveTradePoints");
}

TEST_F(ReviewTest, ReportColumnsAndTexts) {
  // Worked sizes: "abcd" at width 20 gets 20 - 6 + 10 = 24 spaces. "abc" at width 30 gets 30 - 4 +
  // 10 = 36, since 9 / 2 is cut to 4. Forty bytes at width 20 would give -30, so none are added.
  struct Pad {
    std::string text;
    int width;
    std::size_t size;
  };
  // n bytes are followed by w - (3n)/2 + 10 spaces, never fewer than none.
  for (const Pad& p : {Pad{"", 20, 30}, Pad{"abcd", 20, 4 + 24}, Pad{"abc", 30, 3 + 36}, Pad{std::string(40, 'x'), 20, 40}})
    EXPECT_EQ(quoteboard::PadColumn(p.text, p.width).size(), p.size) << p.text;

  korvane::TReviewStat stat{};
  stat.Fills = 7;
  // A ratio without a finite value must be shown as "--" and not as a number.
  stat.WinLossRatio = std::numeric_limits<float>::infinity();
  stat.NotLossShare = 0.5f;
  stat.Wins = 3;
  stat.Losses = 1;
  EXPECT_EQ(quoteboard::ReviewStatText(stat, 0, false), L"7");
  EXPECT_EQ(quoteboard::ReviewStatText(stat, 2, false), L"50.00%");
  EXPECT_EQ(quoteboard::ReviewStatText(stat, 4, false), L"--");
  // With the flag set, row 15 shows the 1 of Losses and not the 3 of Wins.
  EXPECT_EQ(quoteboard::ReviewStatText(stat, 15, true), L"1");

  korvane::TReviewOrder order{};
  // The time is one decimal number, the date followed by nine digits for hours, minutes, seconds
  // and milliseconds. 93005000 is 09:30:05.000 with its leading zero lost. The product needs 64
  // bits, hence ULL.
  order.BarTime = 20240105ULL * 1000000000ULL + 93005000;
  order.Direction = 'B';
  order.Offset = 'O';
  order.Price = 70010;
  order.LongAfter = 2;
  std::vector<korvane::TReviewOrder> orders{order};
  // The second order holds a short position and no long one, so that the report has to use text
  // 580 as well.
  order.LongAfter = 0;
  order.ShortAfter = 3;
  order.BarTime = 20240105ULL * 1000000000ULL;
  orders.push_back(order);
  const std::string report = quoteboard::BuildReport(&stat, &orders, L"CU2405");
  // rfind with position 0 tests whether the report begins with this text.
  EXPECT_EQ(report.rfind(quoteboard::PadColumn("Fills", 30) + quoteboard::PadColumn("7", 20), 0), 0u);
  EXPECT_NE(report.find("2024/01/05 09:30:05"), std::string::npos);
  EXPECT_NE(report.find("long 2"), std::string::npos);
  EXPECT_NE(report.find("short %s"), std::string::npos);  // the mismatched conversion stays text
  EXPECT_NE(report.find("2024/01/05 "), std::string::npos);
  // Without orders the statistic block alone.
  const std::string alone = quoteboard::BuildReport(nullptr, nullptr, L"");
  // Both pointers may be null: the statistic block then still has its 21 lines.
  EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), 21);
}

TEST_F(ReviewTest, SavingFromTheReportAfterItsChartIsGoneWritesTheStatistic) {
  shell_.mainForm = vorntest::KeepAliveForm();
  ChartDouble chart;
  chart.form = vorntest::KeepAliveForm();
  auto review = std::make_unique<ReviewTrainingCtrl>(&chart);
  review->StartReview(0);
  korvane::TReviewStat stat{};
  stat.Fills = 42;
  // The statistic has to arrive while the session is alive; the report opened next must hold its
  // own copy, because the control is destroyed before Save.
  Push([&](korvane::IQuoteDataCenterSpi* s) { s->OnReviewStat("", &stat); });
  quoteboard::ReviewReport* report = quoteboard::ReviewReport::Open(nullptr);
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->frame()->IsShow());
  EXPECT_EQ(report->ctrl()->report().Fills, 42);
  review.reset();  // the chart that opened the report is gone

  const std::string path = folder_ + "/report.txt";
  // Gives the path chooser one answer, which the first Save uses up; the second Save then finds
  // the chooser cancelled. Widening char by char is right for an ASCII path.
  panels_.ScriptPath(std::wstring(path.begin(), path.end()));
  report->ctrl()->Save();
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.rfind(quoteboard::PadColumn("Fills", 30) + quoteboard::PadColumn("42", 20), 0), 0u);
  EXPECT_EQ(written.find("#582"), std::string::npos);  // no order block without a session
  // No temporary file may stay beside the report once the save is done.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A cancelled chooser writes nothing.
  std::filesystem::remove(path);
  report->ctrl()->Save();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ReviewTest, CommodityInformationOfAnIndexAsksForItsFutures) {
  shell_.mainForm = vorntest::KeepAliveForm();
  korvane::TCommodityF10 record{};
  std::memcpy(record.Data, "copper", 6);
  // Row 1 starts at byte 101 and is 51 bytes wide. Filled to the end, it has no zero to stop at,
  // so RowText must stop at the field's width.
  std::memset(record.Data + 101, 'A', 51);  // a field without terminator
  std::memcpy(record.CommodityKey, "SHFE|F|CU", 9);
  link_.SetCommodityF10("SHFE|F|CU", &record);
  // An index has no record of its own here: type Z in the key is replaced by F, so the request
  // goes out for SHFE|F|CU.
  quoteboard::OpenCommodityInfo("SHFE|Z|CU", 'Z');
  quoteboard::CommodityInfoFrm* info = quoteboard::CommodityInfoFrm::Instance();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(Calls("QryCommodityF10").size(), 1u);
  EXPECT_EQ(Calls("QryCommodityF10")[0].key, "SHFE|F|CU");
  EXPECT_TRUE(info->frame()->IsShow());
  const auto copy = info->ctrl()->record();
  EXPECT_EQ(quoteboard::CommodityInfoCtrl::RowText(copy.data(), 0), L"copper");
  EXPECT_EQ(quoteboard::CommodityInfoCtrl::RowText(copy.data(), 1), std::wstring(51, L'A'));

  // A notification for another commodity is not taken; ours is, without a
  // new request.
  korvane::TCommodityF10 other{};
  std::memcpy(other.Data, "zinc", 4);
  std::memcpy(other.CommodityKey, "SHFE|F|ZN", 9);
  link_.PushEvent([&](korvane::IClientEventSpi* s) { s->OnNotify(2, &other); });
  EXPECT_EQ(quoteboard::CommodityInfoCtrl::RowText(info->ctrl()->record().data(), 0), L"copper");
  std::memcpy(record.Data, "copper!", 7);
  // The record is read back right after the push with no Pump between, so the control must take it
  // as the notification arrives. Its key matches the one asked for, unlike the zinc record's.
  link_.PushEvent([&](korvane::IClientEventSpi* s) { s->OnNotify(2, &record); });
  EXPECT_EQ(quoteboard::CommodityInfoCtrl::RowText(info->ctrl()->record().data(), 0), L"copper!");
  EXPECT_EQ(Calls("QryCommodityF10").size(), 1u);
  Pump();
}

}  // namespace
}  // namespace boardtest
