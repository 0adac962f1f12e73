// The option frame and the option-strategy frame: the chain on the option
// plates, its chart and panel, the stored record, and the pair's exchange
// through the strategy panel's requests and the bus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrameCommands.h"
#include "FramesContext.h"
#include "FramesFixture.h"
#include "OptionFrames.h"
#include "korvane/ClientLinkRefData.h"

namespace qftest {
namespace {

using quoteframes::Context;
using quoteframes::OptionFrame;
using quoteframes::OptionStrategyFrame;

constexpr const char* kCall = "ZCE|O|SR|401C6000";

class OptionFrameTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    AddRows({kCall, "ZCE|O|SR|401P6000"});
  }
  OptionFrame* OpenOption(const std::string* record = nullptr) {
    static int handle;
    void* layout = nullptr;
    if (record) {
      layout = &handle;
      shell_.handles[layout] = *record;
    }
    VLCtrlZone* zone = quoteframes::CreateOptionFrame(nullptr, 7, layout, 0);
    auto* frame = zone ? dynamic_cast<OptionFrame*>(zone) : nullptr;
    if (frame) frame->SetZoneSize(1000, 600);
    return frame;
  }
  OptionStrategyFrame* OpenStrategy() {
    VLCtrlZone* zone = quoteframes::CreateOptionStrategyFrame(nullptr, 7, nullptr, 0);
    return zone ? dynamic_cast<OptionStrategyFrame*>(zone) : nullptr;
  }
};

TEST_F(OptionFrameTest, ANewFrameShowsTheGridAloneOnTheOptionPlates) {
  Start();
  OptionFrame* frame = OpenOption();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(board_.Called("grid.PlateCommand 3"));
  EXPECT_TRUE(frame->grid().IsGridShown());
  EXPECT_FALSE(frame->IsPanelShown());
  EXPECT_FALSE(frame->splitBar().IsShow());
  EXPECT_FALSE(frame->chart().IsChartShown());
  EXPECT_EQ(Grid()->width, 1000);
  EXPECT_EQ(OpenOption(), frame) << "one frame for the program";
}

// A frame no wider than its panel keeps the panel just beyond its right
// edge and gives the grid all of it but the split bar.
TEST_F(OptionFrameTest, AFrameNarrowerThanThePanelShowsTheGridAndPutsThePanelBeyondItsEdge) {
  Start();
  OptionFrame* frame = OpenOption();
  frame->SetPanelMode(quoteframes::kPanelFive);
  ASSERT_TRUE(frame->IsPanelShown());
  for (float width : {300.0f, 250.0f}) {
    SCOPED_TRACE(width);
    frame->SetZoneSize(width, 600);
    float x = 0, y = 0;
    Panel()->GetPos(x, y);
    EXPECT_EQ(x, width) << "the panel is out of sight";
    EXPECT_EQ(Grid()->x, 0);
    EXPECT_EQ(Grid()->width, static_cast<int>(width) - 1);
    EXPECT_TRUE(frame->grid().IsGridShown());
  }
}

TEST_F(OptionFrameTest, TheStoredRecordIsNotReplacedBeforeItWasRead) {
  Start();
  std::string record = R"({"frame":-1,"contractid":"ZCE|O|SR|401C6000","panel":50300,"OptionAsc":true})";
  OpenOption(&record);
  // One save: the factory's, after the record was applied (the frame's own
  // first layout and the controls' first callbacks store nothing).
  EXPECT_EQ(shell_.saves, 1);
  EXPECT_NE(shell_.saved.begin()->second.find("401C6000"), std::string::npos);
  EXPECT_TRUE(Grid()->optionAsc);
}

TEST_F(OptionFrameTest, AWeeklyPeriodOpensTheRowsChartAndThePanelTakesTheRow) {
  Start();
  OptionFrame* frame = OpenOption();
  shell_.bus.Send(7, nullptr, "TOOLBAR_SENDER", "KLINE", "d7");
  EXPECT_TRUE(frame->chart().IsChartShown());
  EXPECT_FALSE(frame->grid().IsGridShown());
  EXPECT_TRUE(board_.Called(std::string("chart.SetContract ") + kCall + " D 7 K 0 1 1 1"));
  EXPECT_EQ(Panel()->contract, kCall);
}

TEST_F(OptionFrameTest, TheUnderlyingFieldIsZeroWhileTheChartShows) {
  Start();
  OptionFrame* frame = OpenOption();
  Grid()->underlying = 6012.5;
  korvane::UnderlyingField shown = frame->GetUnderlyingField(4);
  EXPECT_EQ(shown.Valid, 1);
  EXPECT_EQ(shown.Value, 6012.5);
  frame->OpenKLine();
  korvane::UnderlyingField hidden = frame->GetUnderlyingField(4);
  EXPECT_EQ(hidden.Valid, 0);
  EXPECT_EQ(hidden.Value, 0.0);
}

TEST_F(OptionFrameTest, ThePairReachesEachOtherOnlyWhileBothLive) {
  Start();
  OptionFrame* frame = OpenOption();
  korvane::QGridSpi* chain = Grid()->spi;
  ASSERT_NE(chain, nullptr);
  // Without the strategy frame: nothing reaches a panel, page 1 answered.
  board_.ClearCalls();
  EXPECT_EQ(chain->GetStrategyPage(), 1);
  EXPECT_FALSE(chain->IsStrategyEmpty());
  chain->SetStrategyDistribution(1, 2);
  EXPECT_TRUE(board_.CallsOf("strategy.").empty());
  // The strategy frame asks the chain for its series and option.
  OptionStrategyFrame* strategy = OpenStrategy();
  ASSERT_NE(strategy->strategy(), nullptr);
  EXPECT_TRUE(board_.Called("grid.SyncOptionTarget"));
  EXPECT_EQ(chain->GetStrategyPage(), 2);
  EXPECT_TRUE(chain->IsStrategyEmpty());
  // Its requests reach the chain.
  board_.ClearCalls();
  board_.strategies.back()->spi->PrepareStrikeTables();
  EXPECT_TRUE(board_.Called("grid.ReloadOptionSeries"));
  shell_.bus.Send(7, nullptr, "QuoteFrames", "FreshStrategyGraph", "");
  EXPECT_TRUE(board_.Called("strategy.Refresh"));
  // Without the option frame the panel's requests do nothing.
  delete static_cast<VLCtrlZone*>(frame);
  board_.ClearCalls();
  korvane::StrategyRecord record{};
  board_.strategies.back()->spi->GetStrategy(&record, 0);
  board_.strategies.back()->spi->PrepareStrikeTables();
  EXPECT_TRUE(board_.calls.empty());
}

TEST_F(OptionFrameTest, APositionInAnOptionShowsItsSeriesOnPageSeven) {
  struct Row {
    const char* code;
    const char* series;  // null: not an option series text
  };
  const Row rows[] = {{kCall, "ZCE|O|SR|401"},
                      {"ZCE|O|SR|401P6000", "ZCE|O|SR|401"},
                      {"SSE|O|510050|2312C2600", "SSE|O|510050|2312"},
                      {"ZCE|F|SR|401", nullptr},
                      {"ZCE|O|SR|4016000", nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    char series[51] = "x";
    const korvane::TContractEntry* c = link_.AddContract(r.code);
    EXPECT_EQ(quoteframes::OptionSeriesText(c, series), r.series != nullptr);
    if (r.series) {
      EXPECT_STREQ(series, r.series);
    }
  }
  Start();
  OpenOption();
  shell_.activeGroup = 7;
  shell_.bus.Send(7, nullptr, "TradeViews", "PosContract", "contractid=ZCE|O|SR|401P6000;");
  EXPECT_TRUE(board_.Called("grid.SetOptionTarget ZCE|O|SR|401"));
  EXPECT_EQ(shell_.pagesShown.back(), 7);
  EXPECT_EQ(Grid()->current, 1);
  // An option link uses the first 50 characters of its series.
  std::string sixty(60, 'S');
  shell_.bus.Send(7, nullptr, "OptionLink", "", sixty.c_str());
  EXPECT_TRUE(board_.Called("grid.SetOptionTarget " + std::string(50, 'S')));
  EXPECT_FALSE(board_.Called("grid.SetOptionTarget " + std::string(51, 'S')));
}

}  // namespace
}  // namespace qftest
