// Trading-time arithmetic and the contract-year roll through the IClientLink
// slots, on templates, commodities, contracts and a local spread loaded by
// the server's replies: bars counted and offset across the lunch break and
// a weekend, trading days of night minutes, and the fallbacks.
#include <gtest/gtest.h>

#include <cstring>

#include "DataManager.h"
#include "LinkCore.h"
#include "RefReplies.h"
#include "RefTestRecords.h"
#include "korvane/QuotePipeRecords.h"

namespace clientlink {
namespace {

using namespace korvane;
using reftest::Reply;

TTimeTemplateRecord Seg(const char* no, std::uint32_t time, char kind, char day) {
  TTimeTemplateRecord r{};
  reftest::Put(r.TemplateNo, no);
  r.Time = time;
  r.Kind = kind;
  r.Day = day;
  return r;
}

TCommodityTimeRecord Rel(const char* commodity, const char* no) {
  TCommodityTimeRecord r{};
  reftest::Put(r.CommodityNo, commodity);
  reftest::Put(r.TemplateNo, no);
  return r;
}

// 2026-01-09 is a Friday, 2026-01-12 the Monday after it.
constexpr std::uint64_t kFriday = 20260109ull * 1000000000ull;
constexpr std::uint64_t kMonday = 20260112ull * 1000000000ull;

class TimeSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    Deliver(Reply<TExchangeInfo>(0x1012, {reftest::Exchange("DCE"), reftest::Exchange("SHFE")}));
    Deliver(Reply<TCommodityInfo>(0x1022, {reftest::Commodity("DCE|F|M"), reftest::Commodity("DCE|F|Y"),
                                           reftest::Commodity("SHFE|F|AU")}));
    Deliver(Reply<TContractInfo>(0x1032, {reftest::Contract("DCE|F|M|2609"), reftest::Contract("DCE|F|Y|2609"),
                                          reftest::Contract("DCE|F|M|2709"), reftest::Contract("SHFE|F|AU|2612"),
                                          reftest::Contract("DCE|F|M|2705"),
                                          reftest::ContractOf("DCE|F|M", "DCE|F|M|2709-DCE|F|Y|2709")}));
    // 09:00-11:30 and 13:30-15:00: 240 trading minutes on the calendar day;
    // 21:00-02:30 trading for the next weekday.
    Deliver(Reply<TTimeTemplateRecord>(0x1222, {Seg("DAY", 90000000, '3', '1'), Seg("DAY", 113000000, '4', '1'),
                                                Seg("DAY", 133000000, '3', '1'), Seg("DAY", 150000000, '5', '1'),
                                                Seg("NIGHT", 210000000, '3', '0'),
                                                Seg("NIGHT", 23000000, '5', '1')}));
    Deliver(Reply<TCommodityTimeRecord>(0x1224, {Rel("DCE|F|M", "DAY"), Rel("SHFE|F|AU", "NIGHT")}));
    // A local spread whose first leg is an M contract; Y has no template.
    TSpreadConfig config{};
    reftest::Put(config.SpreadKey, "k1");
    reftest::Put(config.LegContract[0], "DCE|F|M|2609");
    reftest::Put(config.LegContract[1], "DCE|F|Y|2609");
    std::memcpy(config.LegDirection, "BS", 2);
    config.LegValue[0] = config.LegValue[1] = 1;
    config.LegCount = 2;
    reftest::Put(config.Formula, "A-B");
    Deliver(test::MakeFrame({.kind = 'T', .id = 0x60A1, .recordSize = sizeof config, .recordCount = 1,
                             .body = test::RecordBytes(config)}));
  }
  void Deliver(const test::Bytes& bytes) {
    ASSERT_EQ(link->Core().OnRecvData(bytes.data(), std::uint32_t(bytes.size()), 3, 0), int(bytes.size()));
  }
  IClientLink& Api() { return *link; }
  // The minute tables exist only once GetTradingMinuteCount has built them.
  void BuildMinutes() {
    Api().GetTradingMinuteCount("DCE|F|M", 20260109);
    Api().GetTradingMinuteCount("SHFE|F|AU", 20260109);
  }

  test::TempInstall install;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(TimeSlots, BeforeTheMinutesAreBuiltNoMinuteIsFound) {
  std::uint32_t n = 1;
  EXPECT_EQ(Api().CountBars("DCE|F|M|2609", 'M', 5, kFriday + 90500000, kFriday + 93000000, false), 0);
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'M', 5, kFriday + 90500000, &n, false), 0u);
  EXPECT_EQ(Api().GetTradingDay("SHFE|F|AU|2612", kFriday + 213000000), kFriday);
  BuildMinutes();
  EXPECT_EQ(Api().CountBars("DCE|F|M|2609", 'M', 5, kFriday + 90500000, kFriday + 93000000, false), 5);
  EXPECT_EQ(Api().GetTradingDay("SHFE|F|AU|2612", kFriday + 213000000), kMonday);
}

TEST_F(TimeSlots, MinuteBarsCountedAcrossTheLunchBreakAndTheWeekend) {
  BuildMinutes();
  struct {
    const char* code;
    std::uint64_t from;
    std::uint64_t to;
    int bars;
  } cases[] = {
      {"DCE|F|M|2609", kFriday + 90500000, kFriday + 93000000, 5},
      {"DCE|F|M|2609", kFriday + 112500000, kFriday + 133500000, 2},  // 11:24 -> bar 28, 13:34 -> bar 30
      {"DCE|F|M|2609", kFriday + 145500000, kMonday + 90500000, 2},
      {"DCE|F|M|2609-DCE|F|Y|2609", kFriday + 112500000, kFriday + 133500000, 2},  // first leg's template
      {"DCE|F|M|2609", kFriday + 93000000, kFriday + 90500000, 0},                  // to before from
      {"DCE|F|Y|2609", kFriday + 90500000, kFriday + 93000000, 0},                  // no template
      {"DCE|F|M|9999", kFriday + 90500000, kFriday + 93000000, 0},                  // unknown contract
  };
  for (const auto& c : cases) EXPECT_EQ(Api().CountBars(c.code, 'M', 5, c.from, c.to, false), c.bars) << c.code << " " << c.from;
}

TEST_F(TimeSlots, MinuteBarOffsetEndsAfterTheBreak) {
  BuildMinutes();
  std::uint32_t n = 1;
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'M', 5, kFriday + 90500000, &n, false), kFriday + 91000000);
  n = 1;
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'M', 5, kFriday + 113000000, &n, false), kFriday + 133500000);
  n = 0;
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'M', 5, kFriday + 113000000, &n, false), kFriday + 113000000);
  n = 3;  // no template: from unchanged
  EXPECT_EQ(Api().OffsetBars("DCE|F|Y|2609", 'M', 5, kFriday + 113000000, &n, false), kFriday + 113000000);
  n = 100;  // months are capped at 60 and the cap written back
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'D', 30, kFriday, &n, true), 203101ull * 100000000000ull);
  EXPECT_EQ(n, 60u);
  EXPECT_EQ(Api().OffsetBars("DCE|F|M|2609", 'M', 5, kFriday + 90500000, nullptr, false), kFriday + 90500000);
}

TEST_F(TimeSlots, TradingDayOfNightAndDayMinutes) {
  BuildMinutes();
  EXPECT_EQ(Api().GetTradingDay("SHFE|F|AU|2612", kFriday + 213000000), kMonday);
  EXPECT_EQ(Api().GetTradingDay("DCE|F|M|2609", kFriday + 100000000), kFriday);
  EXPECT_EQ(Api().GetTradingDay("DCE|F|M|2609", kFriday + 170000000), kFriday);      // no trading minute
  EXPECT_EQ(Api().GetTradingDay("DCE|F|Y|2609", kFriday + 213000000), kFriday);      // no template
  EXPECT_EQ(Api().GetTradingDay(nullptr, kFriday + 213000000), kFriday);
}

TEST_F(TimeSlots, ContractYearRollOnKnownCommoditiesAndContracts) {
  struct {
    const char* code;
    bool rolled;
    const char* after;
  } cases[] = {
      {"DCE|F|M|2405", true, "DCE|F|M|2505"},
      {"DCE|F|M|2905", true, "DCE|F|M|3005"},
      {"DCE|F|Q|2405", false, "DCE|F|Q|2405"},  // unknown commodity
      {"DCE|F|M|2609-DCE|F|Y|2609", true, "DCE|F|M|2709-DCE|F|Y|2709"},
      {"DCE|F|M|2609-DCE|F|M|2705", false, "DCE|F|M|2609-DCE|F|M|2705"},  // rolled formula is no contract
  };
  for (const auto& c : cases) {
    char code[101] = {};
    std::strncpy(code, c.code, 100);
    EXPECT_EQ(Api().RollContractYear(code), c.rolled) << c.code;
    EXPECT_STREQ(code, c.after);
  }
  EXPECT_FALSE(Api().RollContractYear(nullptr));
}

}  // namespace
}  // namespace clientlink
