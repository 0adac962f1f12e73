// Source 0's replay store: which contract a replay takes, how fed ticks
// become minute and day bars and tick records, the reads by slice, and the
// clearing.
#include <gtest/gtest.h>

#include "HisTemplates.h"
#include "ReplayStore.h"

namespace marketfeed {
namespace {

using korvane::CltHisQuoteData;
using namespace histest;

constexpr const char* kCopper = "SHFE|F|CU|2405";
constexpr const char* kZinc = "SHFE|F|ZN|2405";
constexpr std::uint32_t kDay = 20240301;  // a Friday

CltHisQuoteData Tick(std::uint64_t at, double close, std::uint64_t volume, std::uint64_t position = 0) {
  CltHisQuoteData r{};
  r.DateTimeStamp = at;
  r.Index = static_cast<std::uint32_t>(at % kDateScale / 1000);  // a sequence: the time in seconds
  r.TradeDate = static_cast<std::uint32_t>(at / kDateScale);
  r.Close = close;
  r.TotalQty = volume;
  r.PositionQty = position;
  return r;
}

class ReplayStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<korvane::TTimeTemplate> tmpl_ = DayTemplate();
  // Only copper's and zinc's commodities have a template.
  TReplayStore store_{[this](const std::string& key) -> const korvane::TTimeTemplate* {
                        return key.rfind("SHFE|F|CU|", 0) == 0 || key.rfind("SHFE|F|ZN|", 0) == 0 ? tmpl_.get()
                                                                                                    : nullptr;
                      },
                      3};
};

TEST_F(ReplayStoreTest, TheFirstKeyWithATemplateBecomesTheReplayContract) {
  const CltHisQuoteData t = Tick(At(kDay, 90010), 70000, 5);
  EXPECT_EQ(store_.Feed("", t, 'M', 1, 0, false), -1);                    // no replay to feed
  EXPECT_EQ(store_.Feed("DCE|F|M|2405", t, 'M', 1, 0, false), -1);        // no template
  EXPECT_EQ(store_.Key(), "");
  EXPECT_EQ(store_.Feed(kCopper, t, 'X', 1, 0, false), -1);              // unknown kind
  EXPECT_EQ(store_.Key(), "");
  EXPECT_EQ(store_.Feed(kCopper, t, 'M', 1, 0, false), 0);
  EXPECT_EQ(store_.Key(), kCopper);

  // Later feeds go to the replay whatever key they name; reads answer the
  // replay contract only.
  EXPECT_EQ(store_.Feed(kZinc, Tick(At(kDay, 90110), 70010, 9), 'M', 1, 0, false), 0);
  EXPECT_EQ(store_.Key(), kCopper);
  EXPECT_EQ(store_.SeriesSize('M'), 2u);
  CltHisQuoteData out[4];
  EXPECT_EQ(store_.Get(kZinc, 'M', 1, 0, out, 4), 0);
  EXPECT_EQ(store_.Get(kCopper, 'M', 1, 0, out, 4), 2);
  EXPECT_EQ(store_.Get(kCopper, 'M', 1, 0, nullptr, 4), 0);
  EXPECT_EQ(store_.Get(kCopper, 'M', 1, 0, out, 0), 0);
}

TEST_F(ReplayStoreTest, FedTicksBuildMinuteBarsReadBySlice) {
  // Three ticks in 09:00 and one in 09:01, cumulative volumes.
  struct Fed {
    std::uint32_t hhmmss;
    double close;
    std::uint64_t volume;
  } fed[] = {{90010, 100, 5}, {90030, 104, 7}, {90050, 98, 8}, {90105, 99, 12}};
  for (const Fed& f : fed) ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, f.hhmmss), f.close, f.volume, 40), 'B', 1, 0, false), 0);

  CltHisQuoteData out[4];
  ASSERT_EQ(store_.Get(kCopper, 'M', 1, 0, out, 4), 2);
  // Newest first; a minute bar is stamped with the end of its minute.
  EXPECT_EQ(out[0].DateTimeStamp, At(kDay, 90200));
  EXPECT_DOUBLE_EQ(out[0].Close, 99);
  EXPECT_EQ(out[0].Qty, 4u);
  EXPECT_EQ(out[1].DateTimeStamp, At(kDay, 90100));
  EXPECT_DOUBLE_EQ(out[1].Open, 100);
  EXPECT_DOUBLE_EQ(out[1].High, 104);
  EXPECT_DOUBLE_EQ(out[1].Low, 98);
  EXPECT_DOUBLE_EQ(out[1].Close, 98);
  EXPECT_EQ(out[1].Qty, 8u);
  EXPECT_EQ(out[1].PositionQty, 40u);

  // Kind 'B' reads the same minute series; five minutes make one bar.
  ASSERT_EQ(store_.Get(kCopper, 'B', 5, 0, out, 4), 1);
  EXPECT_EQ(out[0].Qty, 12u);
  EXPECT_DOUBLE_EQ(out[0].High, 104);
  EXPECT_DOUBLE_EQ(out[0].Close, 99);
  // Skipping the newest minute leaves the 09:00 bar.
  ASSERT_EQ(store_.Get(kCopper, 'M', 1, 1, out, 4), 1);
  EXPECT_EQ(out[0].DateTimeStamp, At(kDay, 90100));
}

TEST_F(ReplayStoreTest, TheReturnFlagAnswersWhetherTheSeriesGivesABar) {
  EXPECT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90010), 100, 5), 'M', 1, 0, true), 1);
  // Asked to pass over more bars than there are: nothing to give.
  EXPECT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90020), 101, 6), 'M', 1, 1, true), 0);
  // A key other than the replay's reads nothing, though its record is fed.
  EXPECT_EQ(store_.Feed(kZinc, Tick(At(kDay, 90030), 102, 7), 'M', 1, 0, true), 0);
  CltHisQuoteData bar{};
  ASSERT_EQ(store_.Get(kCopper, 'M', 1, 0, &bar, 1), 1);
  EXPECT_DOUBLE_EQ(bar.Close, 102);
  EXPECT_EQ(bar.Qty, 7u);
}

TEST_F(ReplayStoreTest, DayBarsMergeTheClosesOfTheirTradeDate) {
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90010), 100, 5), 'D', 1, 0, false), 0);
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 100000), 107, 9), 'D', 1, 0, false), 0);
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 140000), 95, 20), 'D', 1, 0, false), 0);
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(20240304, 90500), 96, 3), 'D', 1, 0, false), 0);
  CltHisQuoteData out[3];
  ASSERT_EQ(store_.Get(kCopper, 'D', 1, 0, out, 3), 2);
  EXPECT_EQ(out[0].TradeDate, 20240304u);
  EXPECT_EQ(out[1].TradeDate, kDay);
  EXPECT_DOUBLE_EQ(out[1].Open, 100);
  EXPECT_DOUBLE_EQ(out[1].High, 107);
  EXPECT_DOUBLE_EQ(out[1].Low, 95);
  EXPECT_DOUBLE_EQ(out[1].Close, 95);
  EXPECT_EQ(out[1].Qty, 20u);
  EXPECT_EQ(store_.SeriesSize('M'), 0u);  // day feeds leave the minutes alone
}

TEST_F(ReplayStoreTest, TicksAreKeptAsFedUpToTheHistoryMaximum) {
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90010 + i), 100 + i, 5 + i), 'T', 0, 0, false), 0);
  EXPECT_EQ(store_.SeriesSize('T'), 3u);  // the oldest dropped first
  CltHisQuoteData out[5];
  ASSERT_EQ(store_.Get(kCopper, 'T', 0, 0, out, 5), 3);
  EXPECT_DOUBLE_EQ(out[0].Close, 104);
  EXPECT_DOUBLE_EQ(out[2].Close, 102);
}

TEST_F(ReplayStoreTest, ARecordOutsideTradingTimeIsRefused) {
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90010), 100, 5), 'M', 1, 0, false), 0);
  // 12:00 lies in the midday pause, more than five minutes from any slot.
  EXPECT_EQ(store_.Feed(kCopper, Tick(At(kDay, 120000), 101, 9), 'M', 1, 0, false), -1);
  EXPECT_EQ(store_.Feed(kCopper, Tick(At(kDay, 120000), 101, 9), 'T', 1, 0, false), -1);
  EXPECT_EQ(store_.SeriesSize('M'), 1u);
  EXPECT_EQ(store_.SeriesSize('T'), 0u);
}

TEST_F(ReplayStoreTest, ClearingEndsTheReplaySoAnotherContractCanStart) {
  ASSERT_EQ(store_.Feed(kCopper, Tick(At(kDay, 90010), 100, 5), 'M', 1, 0, false), 0);
  store_.Clear();
  CltHisQuoteData out[2];
  EXPECT_EQ(store_.Get(kCopper, 'M', 1, 0, out, 2), 0);
  EXPECT_EQ(store_.Key(), "");
  ASSERT_EQ(store_.Feed(kZinc, Tick(At(kDay, 90010), 20000, 2), 'M', 1, 0, false), 0);
  EXPECT_EQ(store_.Key(), kZinc);
  ASSERT_EQ(store_.Get(kZinc, 'M', 1, 0, out, 2), 1);
  EXPECT_DOUBLE_EQ(out[0].Close, 20000);
  store_.Clear();
  store_.Clear();  // clearing twice is harmless
  EXPECT_EQ(store_.SeriesSize('M'), 0u);
}

}  // namespace
}  // namespace marketfeed
