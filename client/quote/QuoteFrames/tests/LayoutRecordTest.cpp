// The layout record's stored text: compact, sorted, no double quote, a
// dollar sign that survives, type errors and numbers out of range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "FramesContext.h"
#include "FramesFixture.h"
#include "LayoutRecord.h"

namespace qftest {
namespace {

using quoteframes::LayoutRecord;

TEST(LayoutRecordText, IsCompactSortedAndHoldsNoDoubleQuote) {
  LayoutRecord r;
  r.frame = -1;
  r.zoneId = 1;
  r.contractid = "DCE|F|M|2401";
  r.panelShowQuote = true;
  r.panel = 1050300;
  EXPECT_EQ(quoteframes::FormatLayoutRecord(r),
            "{$PanelShowQuote$:true,$ZoneId$:1,$contractid$:$DCE|F|M|2401$,$frame$:-1,$panel$:1050300}");
}

TEST(LayoutRecordText, ADollarSignAndAQuoteInAValueSurviveTheRoundTrip) {
  LayoutRecord r;
  r.maincfg = R"({"name":"MA$5","price":"$"})";
  std::string stored = quoteframes::FormatLayoutRecord(r);
  EXPECT_EQ(stored.find('"'), std::string::npos);
  LayoutRecord back;
  std::string error;
  ASSERT_TRUE(quoteframes::ParseLayoutRecord(stored.c_str(), back, &error)) << error;
  EXPECT_EQ(back.maincfg, r.maincfg);
}

TEST(LayoutRecordText, OldRecordsStillLoad) {
  LayoutRecord r;
  ASSERT_TRUE(quoteframes::ParseLayoutRecord("{$frame$:1,$gridtype$:3,$plateno$:$P7$}", r, nullptr));
  EXPECT_EQ(r.frame, 1);
  EXPECT_EQ(r.gridtype, 3);
  EXPECT_EQ(r.plateno, "P7");
  EXPECT_FALSE(r.contractid.has_value());
}

TEST(LayoutRecordText, WrongTypesAndBrokenTextFailWithTheReason) {
  struct Row {
    const char* stored;
    const char* reason;
  };
  const Row rows[] = {
      {"{$panel$:$x$}", "type must be number, but is string"},
      {"{$bNatural$:1}", "type must be boolean, but is number"},
      {"{$contractid$:5}", "type must be string, but is number"},
      {"{$ZoneId$:null}", "type must be number, but is null"},
      {"{$frame$:1", "parse"},
      {"", "parse"},
  };
  for (const Row& row : rows) {
    LayoutRecord r;
    r.frame = 7;
    std::string error;
    EXPECT_FALSE(quoteframes::ParseLayoutRecord(row.stored, r, &error)) << row.stored;
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.stored << ": " << error;
    EXPECT_EQ(r.frame, 7) << "a failed read leaves the record as it was";
  }
}

TEST(LayoutRecordText, NumbersTakeTheirIntegralPartClampedToTheKeysRange) {
  LayoutRecord r;
  ASSERT_TRUE(quoteframes::ParseLayoutRecord(
      "{$ksType$:1e300,$panel$:-1e300,$ZoneId$:-5,$frame$:true,$kcType$:75.9,$gridtype$:4294967296,"
      "$FilterType$:-2.5}",
      r, nullptr));
  EXPECT_EQ(r.ksType, UINT32_MAX);
  EXPECT_EQ(r.panel, INT32_MIN);
  EXPECT_EQ(r.zoneId, 0u);
  EXPECT_EQ(r.frame, 1);
  EXPECT_EQ(r.kcType, 75);
  EXPECT_EQ(r.gridtype, INT32_MAX);
  EXPECT_EQ(r.filterType, -2);
}

TEST(LayoutRecordText, LongStringsAreCutToTheirKeysLength) {
  LayoutRecord r;
  std::string stored = "{$contractid$:$" + std::string(150, 'C') + "$,$plateno$:$" + std::string(30, 'P') + "$}";
  ASSERT_TRUE(quoteframes::ParseLayoutRecord(stored.c_str(), r, nullptr));
  EXPECT_EQ(r.contractid->size(), 100u);
  EXPECT_EQ(r.plateno->size(), 20u);
}

class LayoutStoreTest : public FramesTest {};

TEST_F(LayoutStoreTest, ARecordOf8000BytesOrMoreIsNotStored) {
  Start();
  int frameKey = 0;
  auto* frame = reinterpret_cast<VLCtrlZone*>(&frameKey);
  LayoutRecord r;
  r.maincfg = std::string(7990, 'x');  // 8005 bytes with its key and braces
  EXPECT_FALSE(quoteframes::StoreLayoutRecord(frame, r));
  EXPECT_EQ(shell_.saves, 0);
  EXPECT_EQ(LogLines("not stored"), 1);
  r.maincfg = std::string(7900, 'x');
  EXPECT_TRUE(quoteframes::StoreLayoutRecord(frame, r));
  EXPECT_EQ(shell_.saves, 1);
}

}  // namespace
}  // namespace qftest
