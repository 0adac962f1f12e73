// QuoteBoard's quant chart against the real QuantLink in the whole chain: a
// copper strategy (the test script host's scenario) gets simfront's minute
// history, bids for one lot on its first live bar, and simfront fills the
// bid at its price once the book comes down to it; a quant chart from QuoteBoard's factory bound to the
// strategy shows the strategy's bars and its trade mark at the fill price,
// as drawn on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QuantChain.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace fs = std::filesystem;
using e2e::Field;
using e2e::MarkBox;
using e2e::MarkBoxes;
using platform::gfx::Bitmap;

unsigned ChartRgb(const Bitmap& b, int x, int y) { return b.PixelAt(x, y) & 0xFFFFFF; }

// The up candles' red or the down candles' green.
bool CandleColour(unsigned rgb) {
  const int r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
  return (r > 150 && g < 100 && b < 100) || (g > 110 && g - r > 60 && g - b > 30);
}

// The pixels of a box that differ from the chart's background.
int InkIn(const Bitmap& b, const MarkBox& box, unsigned background) {
  int ink = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ink += ChartRgb(b, x, y) != background ? 1 : 0;
  return ink;
}

// The strategy's bid, ten ticks under copper's book; the book as the test
// then sets it, its best ask at that bid.
constexpr const char* kChartAsk = "67900";
constexpr const char* kChartBid = "67890";
constexpr const char* kChartLast = "67900";

// On QuoteBoard's chain build: how many bars the chart holds and how many
// series it draws show nowhere a person reads them (the cross shows one bar
// at a time), and the case checks them against QuantLink's.
class QuantChartChain : public e2e::QuantLinkChain {
 protected:
  static void SetUpTestSuite() { StartSuite(&e2e::UseTestHost); }
};

TEST_F(QuantChartChain, AChartBoundToARunningStrategyShowsItsBarsAndItsMarkAtTheFillPrice) {
  ASSERT_FALSE(TradeLogin("10001", "sim123456").empty()) << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  // The strategy bids for one lot below the book on its first live bar;
  // the test then moves copper's book down to the bid, which fills at its
  // own price.
  const std::string scenario = std::string("[K]\nonce\nSendOrder 10001 ") + e2e::kCopper + " 2 B O T " + kChartAsk +
                               " 1\n";
  const std::uint32_t id = CreateStrategy("chart", scenario,
                                          std::string("Contract=") + e2e::kCopper +
                                              "\nKLineType=M\nKLineSlice=1\nStartType=Q\nCount=50\nRunMode=7\n"
                                              "TriggerWay=0x25\nUser=10001\n");
  ASSERT_NE(id, 0u) << Recent();
  const std::string info = AskUntil("qt info " + std::to_string(id), "qt info",
                                    [](const std::string& l) { return Field(l, "phase") == "C"; });
  ASSERT_EQ(Field(info, "phase"), "C") << info << Recent() << Dump(Trace());

  // The next minute's bar, the bid placed, then the book at its price.
  ASSERT_EQ(inst.Control("tick"), "OK");
  ASSERT_TRUE(inst.WaitFor("lk inserted ", since, true)) << Recent() << Dump(Trace());
  // One lot trades at the new last, as a market does when a bid fills: the
  // live bar takes the price as a tick (a last without volume makes none),
  // so the fill lies inside the bar the mark stands on.
  ASSERT_EQ(inst.Control(std::string("price cu2309 ") + kChartLast + " " + kChartBid + " " + kChartAsk + " 1"), "OK");
  // simfront's fill, then QuantLink's mark of the order.
  ASSERT_TRUE(inst.WaitFor("lk fillrow push ", since, true)) << Recent() << Dump(Trace());
  const std::string fillPrice = Field(Lines("lk fillrow push ", since)[0], "price");
  ASSERT_EQ(std::atof(fillPrice.c_str()), std::atof(kChartAsk)) << Recent();
  EXPECT_EQ(Ask("qt marks " + std::to_string(id), "qt marks"), "qt marks 1") << Recent();
  const std::string mark = inst.Line("qt mark ");
  EXPECT_NE(mark.find(std::string(" BO ") + kChartAsk + " 1"), std::string::npos) << mark;

  // The chart bound to the strategy: its bars and the mark, drawn.
  ASSERT_EQ(Ask("qt chart " + std::to_string(id), "qt chart"), "qt chart " + std::to_string(id)) << Recent();
  // The marks are those of the chart's last paint and the price's row is
  // read on the scale of now: while live prices move the scale, the two
  // agree once a paint has followed the move.
  const std::string state = AskUntil("qt chartstate " + fillPrice, "qt chartstate", [](const std::string& l) {
    if (l.find(" marks=") == std::string::npos || l.find(" marks=-") != std::string::npos) return false;
    const std::vector<MarkBox> drawn = MarkBoxes(e2e::Assigned(l, "marks"));
    const int row = std::atoi(e2e::Assigned(l, "y").c_str());
    return drawn.size() == 1 && row >= drawn[0].top - 2 && row <= drawn[0].bottom + 2;
  });
  // simfront's 50 history bars and the live one, as QuantLink holds them.
  const std::string held = Ask("qt bars " + std::to_string(id), "qt bars");
  EXPECT_EQ(held.rfind("qt bars 51 ", 0), 0u) << held;
  EXPECT_EQ(e2e::Assigned(state, "bars"), "51") << state << Recent();
  // The chart's newest bar is the strategy's: its close, as QuantLink's
  // newest bar ends the line.
  const std::string newest = e2e::Assigned(state, "newest");
  const std::string close = held.substr(held.rfind(' ') + 1);
  EXPECT_EQ(newest.substr(newest.find('/') + 1), close) << state << "\n" << held;
  EXPECT_EQ(e2e::Assigned(state, "strategy"), std::to_string(id)) << state;
  EXPECT_EQ(e2e::Assigned(state, "series"), "1") << state;
  const std::vector<MarkBox> boxes = MarkBoxes(e2e::Assigned(state, "marks"));
  ASSERT_EQ(boxes.size(), 1u) << state;
  const MarkBox box = boxes[0];
  // The mark stands at the fill price's row: the row falls within the box
  // or on one of its edges (an arrow points at the price from below).
  const int y = std::atoi(e2e::Assigned(state, "y").c_str());
  EXPECT_GE(y, box.top - 2) << state;
  EXPECT_LE(y, box.bottom + 2) << state;

  const char* folder = std::getenv("KORVANE_SCREENSHOTS");
  const fs::path png = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                       "quantchart-strategy.png";
  ASSERT_EQ(Ask("qt chartpng " + png.string(), "qt chartpng"), "qt chartpng 1");
  std::cerr << "picture: " << png.string() << "\n";
  std::unique_ptr<Bitmap> picture = Bitmap::FromPngFile(png.string());
  ASSERT_NE(picture, nullptr);
  // The background is what the chart's top-left corner shows; the mark is
  // drawn in other colours.
  const unsigned background = ChartRgb(*picture, 2, 2);
  EXPECT_GT(InkIn(*picture, box, background), 0) << "no mark drawn at " << e2e::Assigned(state, "marks");
  // The bars left of the mark: the up candles' red and the down candles'
  // green fill the pane's columns from its left edge on (an empty pane has
  // none; the gaps between candles and the flat bars' ticks leave some out).
  int first = -1, coloured = 0;
  for (int x = 0; x < box.left; ++x) {
    bool candle = false;
    for (int row = 20; row < picture->Height() - 20 && !candle; ++row) candle = CandleColour(ChartRgb(*picture, x, row));
    if (candle && first < 0) first = x;
    coloured += candle ? 1 : 0;
  }
  std::cerr << "candle colours in " << coloured << " of " << box.left - first << " columns from x " << first << "\n";
  ASSERT_GE(first, 0) << "no bar drawn";
  EXPECT_LT(first, picture->Width() / 8) << "the oldest bar is not at the pane's left edge";
  EXPECT_GT(coloured * 10, (box.left - first) * 6) << coloured << " of " << box.left - first << " columns";
}

}  // namespace
