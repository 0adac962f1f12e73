// A trader's drawing tools on the installation as shipped, by mouse input
// alone: a row of the main-index plate opens its chart, the tool bar's
// 1-minute button makes it a K-line chart, 画线工具 opens the chooser of the
// tool bar's drawing tools, the first twelve tools are ticked and
// confirmed; each shows as a button of its own name on the main window
// (more than the main tool bar has room for beside its own buttons), a
// click on 线段 and two clicks on the chart draw a segment, which the
// drawings file keeps; after the client is started anew the buttons are
// there again and the chart shows the segment.
//
// On a display (DISPLAY set, as the test command's Xvfb screen) the client
// draws through SDL's x11 driver, so that the main window fills that screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "platform/gfx/Gfx.h"

namespace drawingtools {

namespace fs = std::filesystem;
using platform::gfx::Bitmap;

void ShippedStart(e2e::Installation& inst) {
  // As shipped: the login window first.
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);
}

std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (std::string word; in >> word;) {
    if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-'))
      out.push_back(std::atoi(word.c_str()));
  }
  return out;
}

unsigned Rgb(const Bitmap& b, int x, int y) { return b.PixelAt(x, y) & 0xFFFFFF; }

struct Point {
  int x, y;
};

// The colours within two pixels of the segment's points from a fifth to
// four fifths of its length (its ends lie under the cursor's marks), each
// with the number of sample points it is seen at.
std::map<unsigned, int> ColoursAlong(const Bitmap& b, Point a, Point c) {
  std::map<unsigned, int> seen;
  constexpr int kSamples = 40;
  for (int i = kSamples / 5; i <= kSamples * 4 / 5; ++i) {
    const int x = a.x + (c.x - a.x) * i / kSamples, y = a.y + (c.y - a.y) * i / kSamples;
    std::map<unsigned, bool> here;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) here[Rgb(b, x + dx, y + dy)] = true;
    for (const auto& [rgb, _] : here) ++seen[rgb];
  }
  return seen;
}

// How many pixels of the plot band hold `rgb`.
int PixelsOf(const Bitmap& b, unsigned rgb, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Rgb(b, x, y) == rgb ? 1 : 0;
  return n;
}

// The chooser's list: three columns of cells 186 x 30 from (13, 42) of its
// window, the tools in the tool bar's order; its OK button's middle.
constexpr int kCellX = 13 + 93, kCellY = 42 + 15, kCellW = 186, kCellH = 30;
constexpr int kOkX = 435, kOkY = 400;
// The chooser's first twelve tools, in its order, as their buttons name
// them (after the glyph and a blank).
const char* const kFirstTools[] = {
    "\xE6\xB0\xB4\xE5\xB9\xB3\xE7\xBA\xBF",              // 水平线
    "\xE5\x9E\x82\xE7\x9B\xB4\xE7\xBA\xBF",              // 垂直线
    "\xE7\x9B\xB4\xE7\xBA\xBF",                          // 直线
    "\xE5\xB0\x84\xE7\xBA\xBF",                          // 射线
    "\xE7\xBA\xBF\xE6\xAE\xB5",                          // 线段
    "\xE7\xAE\xAD\xE5\xA4\xB4",                          // 箭头
    "\xE5\xB9\xB3\xE8\xA1\x8C\xE9\x80\x9A\xE9\x81\x93",  // 平行通道
    "\xE6\x8A\x98\xE7\xBA\xBF",                          // 折线
    "\xE4\xB8\x89\xE8\xA7\x92\xE5\xBD\xA2",              // 三角形
    "\xE7\x9F\xA9\xE5\xBD\xA2",                          // 矩形
    "\xE6\xAD\xA3\xE5\xBC\xA6\xE7\xBA\xBF",              // 正弦线
    "\xE9\xBB\x84\xE9\x87\x91\xE5\x88\x86\xE5\x89\xB2",  // 黄金分割
};

class DrawingToolsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&ShippedStart); }

  // The main window as drawn now, kept beside the test's output.
  std::unique_ptr<Bitmap> Picture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path path = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                          ("drawingtools-" + name + ".png");
    EXPECT_EQ(Ask("qf png " + path.string(), "qf png"), "qf png 1");
    std::cerr << "picture: " << path.string() << "\n";
    return Bitmap::FromPngFile(path.string());
  }
  // The window that has the keyboard (the chooser), kept beside the output.
  void WindowPicture(const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOTS");
    const fs::path path = fs::path(folder != nullptr && *folder != '\0' ? folder : fs::current_path().string()) /
                          ("drawingtools-" + name + ".png");
    EXPECT_EQ(Ask("winpng " + path.string(), "winpng"), "winpng 1");
    std::cerr << "picture: " << path.string() << "\n";
  }
  void LogIn() { LogInThroughTheWindow(); }
  // The tool button whose caption ends with `caption`, as the main window
  // shows it: its rectangle, or empty when it is hidden or missing.
  std::vector<int> ShownButton(const std::string& caption) {
    const std::string answer = Ask("button " + caption, "button ");
    if (answer.rfind("button shown ", 0) != 0) return {};
    return Numbers(answer.substr(13));
  }
  // Every one of kFirstTools as a shown button, inside the window's width,
  // once the tool bar was built again (it is rebuilt from a posted message).
  void ExpectToolButtons(int width) {
    std::vector<int> last;
    for (int i = 0; i < 50 && last.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      last = ShownButton(std::string(" ") + kFirstTools[std::size(kFirstTools) - 1]);
    }
    for (const char* tool : kFirstTools) {
      const std::vector<int> r = ShownButton(std::string(" ") + tool);
      ASSERT_EQ(r.size(), 4u) << tool << ": " << Ask("button  " + std::string(tool), "button ") << "\n"
                              << Ask("buttons", "buttons");
      EXPECT_LE(r[0] + r[2], width) << tool;
    }
  }
  // A left click in the middle of that button.
  void ClickButton(const std::string& caption) {
    const std::vector<int> r = ShownButton(caption);
    ASSERT_EQ(r.size(), 4u) << caption << ": " << Ask("button " + caption, "button ") << "\n" << Recent();
    inst.Send("click " + std::to_string(r[0] + r[2] / 2) + " " + std::to_string(r[1] + r[3] / 2));
  }
};


TEST_F(DrawingToolsChain, ASegmentPickedOnTheToolBarIsDrawnKeptAndShownAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const std::string segment = std::string(" ") + kFirstTools[4];  // 线段
  for (const char* tool : kFirstTools)
    ASSERT_TRUE(ShownButton(std::string(" ") + tool).empty()) << tool << ": no drawing tool on the shipped tool bar";

  // ---- The main-index plate's first row opens its chart; 1分钟 makes it a K-line chart.
  std::unique_ptr<Bitmap> grid = Picture("grid");
  ASSERT_NE(grid, nullptr);
  const int width = grid->Width(), height = grid->Height();
  inst.Send("dblclick 200 " + std::to_string(30 + 24 + 28 + 28 + 10));
  ASSERT_EQ(inst.Line("dblclick"), "dblclick sent");
  ASSERT_NO_FATAL_FAILURE(ClickButton("1\xE5\x88\x86\xE9\x92\x9F"));  // "1分钟"

  // ---- 画线工具 opens the chooser; twelve tools are ticked and confirmed.
  ASSERT_NO_FATAL_FAILURE(ClickButton("\xE7\x94\xBB\xE7\xBA\xBF\xE5\xB7\xA5\xE5\x85\xB7"));  // "画线工具"
  for (int i = 0; i < static_cast<int>(std::size(kFirstTools)); ++i) {
    const int x = kCellX + i % 3 * kCellW, y = kCellY + i / 3 * kCellH;
    EXPECT_EQ(Ask("winclick " + std::to_string(x) + " " + std::to_string(y), "winclick"), "winclick sent") << i;
  }
  WindowPicture("chooser");
  EXPECT_EQ(Ask("winclick " + std::to_string(kOkX) + " " + std::to_string(kOkY), "winclick"), "winclick sent");
  EXPECT_EQ(Windows(0), 0) << "the chooser closes";

  // ---- Each ticked tool's button is on the main window, none behind ».
  ASSERT_NO_FATAL_FAILURE(ExpectToolButtons(width));
  Picture("toolbar");

  // ---- Its button, then two clicks on the chart: a segment from a to c.
  const Point a{width / 4, height * 2 / 5}, c{width / 2, height * 3 / 5};
  std::unique_ptr<Bitmap> before = Picture("before");
  ASSERT_NE(before, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickButton(segment));
  inst.Send("click " + std::to_string(a.x) + " " + std::to_string(a.y));
  inst.Send("click " + std::to_string(c.x) + " " + std::to_string(c.y));
  inst.Send("click " + std::to_string(width * 3 / 5) + " " + std::to_string(height / 2));  // away from it
  // The pen's colour: along the segment now, at few of its points before
  // (the window is presented a moment after the clicks: a few pictures).
  const std::map<unsigned, int> was = ColoursAlong(*before, a, c);
  unsigned pen = 0;
  int best = 0;
  for (int i = 0; i < 10 && best < 20; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::unique_ptr<Bitmap> drawn = Picture("drawn");
    ASSERT_NE(drawn, nullptr);
    for (const auto& [rgb, n] : ColoursAlong(*drawn, a, c)) {
      const auto it = was.find(rgb);
      const int before_n = it == was.end() ? 0 : it->second;
      if (n - before_n > best) best = n - before_n, pen = rgb;
    }
  }
  EXPECT_GE(best, 20) << "a line along the segment's points (of 25)";
  // Around the segment: the pen's pixels, none there before the drawing.
  const auto around = [&](const Bitmap& b) { return PixelsOf(b, pen, a.x - 60, c.x + 60, a.y - 60, c.y + 60); };
  EXPECT_LT(around(*before), 20) << std::hex << pen;

  // ---- The drawings file keeps it.
  inst.Stop();
  std::ifstream file(inst.root() / "config/QuoteFrames/QuoteFrames.DrawObject.pri");
  const std::string text(std::istreambuf_iterator<char>(file), {});
  EXPECT_NE(text.find("_1_M_K"), std::string::npos) << "the 1-minute K-line chart's key: " << text;

  // ---- Shown again after the client starts anew.
  std::string why;
  ASSERT_TRUE(inst.Start(&why)) << why;
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(ExpectToolButtons(width));
  // The chart comes back with the frame; its bars and range may have moved
  // a little meanwhile, so the segment is looked for around its place.
  int againPixels = 0;
  for (int i = 0; i < 30 && againPixels <= (c.x - a.x) / 2; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::unique_ptr<Bitmap> again = Picture("restarted");
    ASSERT_NE(again, nullptr);
    againPixels = around(*again);
  }
  EXPECT_GT(againPixels, (c.x - a.x) / 2) << "pixels of " << std::hex << pen << " around the segment";
}

}  // namespace drawingtools
