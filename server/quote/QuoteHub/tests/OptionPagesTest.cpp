// Option pages of QuoteHub on the shared MarketFeed fake: a chain of call and
// put contracts over one underlying (SHFE|F|CU|2405).
#include <cmath>
#include <thread>

#include "HubFixture.h"

namespace quotehub {
namespace {

const char kC1[] = "SHFE|O|CU|C1";
const char kP1[] = "SHFE|O|CU|P1";
const char kC2[] = "SHFE|O|CU|C2";
const char kP2[] = "SHFE|O|CU|P2";
const char kUnknown[] = "SHFE|O|CU|PX";

korvane::TOptionPageRow Row(const char* call, const char* put, std::int32_t tag) {
  korvane::TOptionPageRow row;
  std::memset(&row, 0, sizeof row);
  std::strcpy(row.StrikeText, "70000");
  std::strcpy(row.CallContract, call);
  std::strcpy(row.PutContract, put);
  row.RowTag = tag;
  return row;
}

double Value(const TGridCell& cell) {
  double v = 0;
  std::memcpy(&v, cell.Bytes + kCellValue + 1, 8);
  return v;
}
double Value(const korvane::TQuoteField& field) {
  double v = 0;
  std::memcpy(&v, field.Value, 8);
  return v;
}

class OptionPages : public HubFixture {
 protected:
  void SetUp() override {
    HubFixture::SetUp();
    for (const char* line :
         {"commodity SHFE|O|CU 0 1", "contract SHFE|O|CU SHFE|O|CU|C1", "contract SHFE|O|CU SHFE|O|CU|P1",
          "contract SHFE|O|CU SHFE|O|CU|C2", "contract SHFE|O|CU SHFE|O|CU|P2",
          "quote SHFE|O|CU|C1 4=11 17=50 9=110 10=5", "quote SHFE|O|CU|P1 4=21", "quote SHFE|O|CU|C2 4=12 112=5",
          "quote SHFE|O|CU|P2 4=22", "strike SER 70000 SHFE|O|CU|C1 SHFE|O|CU|P1",
          "strike SER 71000 SHFE|O|CU|C2 -"})
      ASSERT_TRUE(control_->Send(line));
    ASSERT_TRUE(control_->Sync());
  }
  // Page "OP" over the underlying and series SER, with these rows.
  void Chain(const std::vector<std::uint8_t>& fields, const std::vector<korvane::TOptionPageRow>& rows) {
    hub_->CreatePage('O', "OP");
    hub_->SetPageFields("OP", fields.data(), static_cast<std::int32_t>(fields.size()));
    hub_->SetOptionPageContracts("OP", kCu, "SER");
    hub_->SetOptionPage("OP", rows.data(), static_cast<std::int32_t>(rows.size()));
  }
  void Subscribe(const char* contract) {
    char keys[1][101] = {};
    std::strcpy(keys[0], contract);
    hub_->SubscribeQuote(keys, 1);
  }
  TGridCell CallCell(int row, int column) { return spi_.LastCell("OP", row, column); }
  TGridCell PutCell(int row, int column) {
    std::lock_guard<std::mutex> lock(spi_.mutex);
    return spi_.putPushes["OP"].back().at(static_cast<std::size_t>(row * 64 + column));
  }
};

TEST_F(OptionPages, NewRowsPushBothHalvesWithRedrawAndTheStrikeRowsOfTheSeries) {
  Chain({4, 17}, {Row(kC1, kP1, 1), Row(kC2, kP2, 2)});
  ASSERT_EQ(spi_.putPushes["OP"].size(), 1u);
  EXPECT_EQ(spi_.redraws["OP"].back(), true);
  EXPECT_EQ(spi_.redraws["OP/put"].back(), true);
  EXPECT_EQ(Value(CallCell(0, 0)), 11);
  EXPECT_EQ(Value(PutCell(1, 0)), 22);
  std::int32_t tag = 0;
  std::memcpy(&tag, PutCell(1, 0).Bytes + kCellRowTag, 4);
  EXPECT_EQ(tag, 2);
  ASSERT_EQ(spi_.optionRows["OP"].size(), 1u);
  const auto& strikes = spi_.optionRows["OP"].back();
  ASSERT_EQ(strikes.size(), 2u);
  EXPECT_EQ(Value(strikes[0].Fields[0]), 11);  // call Last
  EXPECT_EQ(Value(strikes[0].Fields[3]), 50);  // call BidPrice
  EXPECT_EQ(Value(strikes[0].Fields[4]), 21);  // put Last
  EXPECT_EQ(Value(strikes[1].Fields[0]), 12);
  EXPECT_EQ(strikes[1].Fields[4].Set, 0);  // the second strike has no put
}

TEST_F(OptionPages, AQuoteOfTheUnderlyingPushesTheHeaderAlone) {
  Chain({4}, {Row(kC1, kP1, 1)});
  Subscribe(kCu);
  const std::size_t calls = spi_.Pushes("OP"), infos = spi_.infos["OP"].size();
  Quote("4=105 1=101");
  std::lock_guard<std::mutex> lock(spi_.mutex);
  EXPECT_EQ(spi_.cellPushes["OP"].size(), calls);
  ASSERT_EQ(spi_.infos["OP"].size(), infos + 1);
  EXPECT_EQ(Value(spi_.infos["OP"].back().Fields[0]), 105);  // field 4
  EXPECT_EQ(Value(spi_.infos["OP"].back().Fields[9]), 101);  // field 1
}

TEST_F(OptionPages, AQuoteOfAPutUpdatesThePutSideOfItsRow) {
  Chain({4}, {Row(kC1, kP1, 1)});
  Subscribe(kP1);
  QuoteOf(kP1, "4=23");
  EXPECT_EQ(Value(PutCell(0, 0)), 23);
  EXPECT_EQ(PutCell(0, 0).Bytes[kCellHighlight], 1);
  EXPECT_NE(CallCell(0, 0).Bytes[kCellHighlight], 1);
  EXPECT_EQ(Value(spi_.optionRows["OP"].back()[0].Fields[4]), 23);  // the strike rows follow
}

// A side MarketFeed does not know is passed over; the rows after it are
// still marked (C2's net change is positive: its Last rises).
TEST_F(OptionPages, AnUnknownSideIsSkippedAndTheMarkPassGoesOn) {
  Chain({4}, {Row(kC1, kUnknown, 1), Row(kC2, kP2, 2)});
  EXPECT_EQ(CallCell(1, 0).Bytes[kCellMark], '0');
  EXPECT_EQ(PutCell(0, 0).Bytes[kCellMark], '2');
  EXPECT_EQ(PutCell(0, 0).Bytes[kCellValue], 0);
}

// Marks against the previous value; C1's limits are 110 and 5.
TEST_F(OptionPages, BidMarksFollowThePreviousValueAndTheLimits) {
  Chain({17, 4}, {Row(kC1, kP1, 1)});
  Subscribe(kC1);
  struct Case {
    const char* quote;
    int column;
    std::uint8_t mark;
  };
  const Case cases[] = {
      {"17=51", 0, '0'},         // rose
      {"17=51", 0, '2'},         // unchanged: level
      {"17=110", 0, '3'},        // at the upper limit although it rose
      {"4=10 112=-1", 1, '1'},   // other prices follow the net change
  };
  for (const Case& c : cases) {
    QuoteOf(kC1, c.quote);
    EXPECT_EQ(CallCell(0, c.column).Bytes[kCellMark], c.mark) << c.quote;
  }
}

// The header's figures come from the underlying's daily closes; too few
// bars or a close of 0 keep the figures the page had.
TEST_F(OptionPages, TheHeaderCarriesTheUnderlyingsVolatilityFromItsDailyBars) {
  struct Case {
    std::vector<double> closes;  // oldest first
    double mean, volatility;
  };
  const double step = std::log(1.01);
  std::vector<double> growing, withZero, tooFew;
  for (int i = 0; i < 12; ++i) growing.push_back(100 * std::pow(1.01, i));
  withZero = growing;
  withZero[3] = 0;
  tooFew.assign(growing.begin(), growing.begin() + 10);
  const Case cases[] = {{growing, step, 0}, {withZero, 0, 0.2}, {tooFew, 0, 0.2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(control_->Send(std::string("bars ") + kCu + " D 0"));
    for (double close : c.closes) ASSERT_TRUE(control_->Send(std::string("bar ") + kCu + " D c=" + std::to_string(close)));
    ASSERT_TRUE(control_->Sync());
    hub_->CreatePage('O', "V");
    hub_->SetOptionPageContracts("V", kCu, "SER");
    std::lock_guard<std::mutex> lock(spi_.mutex);
    ASSERT_FALSE(spi_.infos["V"].empty());
    const korvane::TOptionPageInfo info = spi_.infos["V"].back();
    EXPECT_NEAR(info.Figures[0], c.mean, 1e-6) << c.closes.size();
    EXPECT_NEAR(info.Figures[1], c.volatility, 1e-6) << c.closes.size();
    EXPECT_EQ(Value(info.Fields[0]), 100);  // the underlying's Last
    hub_->FreePage('O', "V");
  }
}

// The underlying is stored under the page lock while quotes of it arrive on
// MarketFeed's thread, and its bars are read with no lock of ours held (the
// fake has its thread push a quote of the underlying first).
TEST_F(OptionPages, SettingTheUnderlyingUnderAQuoteStormStallsNothing) {
  Chain({4}, {Row(kC1, kP1, 1)});
  Subscribe(kCu);
  ASSERT_TRUE(control_->Send(std::string("crossfire ") + kCu));
  ASSERT_TRUE(control_->Sync());
  std::atomic<bool> stop{false};
  std::thread storm([&] {
    for (int i = 0; i < 200 && !stop; ++i) control_->Send(std::string("quote ") + kCu + " 4=" + std::to_string(100 + i % 7));
  });
  for (int i = 0; i < 20 && control_->Calls("error").empty(); ++i) hub_->SetOptionPageContracts("OP", kCu, "SER");
  stop = true;
  storm.join();
  ASSERT_TRUE(control_->Send("crossfire -"));
  ASSERT_TRUE(control_->Sync());
  EXPECT_TRUE(control_->Calls("error").empty()) << control_->Calls("error").front();
  EXPECT_FALSE(control_->Calls("GetHisQuote").empty());
}

}  // namespace
}  // namespace quotehub
