// The panel's layout: the defaults and the file's keys, the caps of the two
// split bars, the drag distance of a real bar, the merged writes of a drag
// and the file's exact text.
#include <thread>

#include "PanelFixture.h"

namespace qdtest {
namespace {

using quantdesk::PanelLayout;

class LayoutTest : public PanelTest {};

TEST_F(LayoutTest, WithoutAFileTheDefaultsHoldAndTheFirstPassWritesThem) {
  ASSERT_FALSE(std::filesystem::exists(ConfigPath()));
  OpenPanel(1200, 700);
  const PanelLayout& l = panel_->Layout();
  EXPECT_EQ(l.nListLeft, 200);
  EXPECT_EQ(l.nListBottom, 390);
  EXPECT_EQ(l.nPosWidth, 260);
  EXPECT_FALSE(l.bMulCharts);
  EXPECT_EQ(l.dSizeRate, 0.5);
  EXPECT_EQ(l.nParall, 2);
  float w = 0, h = 0;
  panel_->List()->GetSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 700);
  EXPECT_EQ(panel_->GridRect().bottom - panel_->GridRect().top, 390);
  EXPECT_EQ(panel_->PositionRect().left, 1200 - 260);
  // The middle column: from the list's bar to one pixel before the position monitor.
  EXPECT_EQ(panel_->GridRect().left, 203);
  EXPECT_EQ(panel_->GridRect().right, 1200 - 260 - 1);
  EXPECT_EQ(panel_->MonitorRect().top, 393);
  EXPECT_EQ(panel_->MonitorRect().bottom, 700);

  // The file after the first pass: the layout keys and the store's, compact,
  // keys in byte order, exactly as written here.
  nlohmann::json expected = {{"bMulCharts", false}, {"nListLeft", 200}, {"nListBottom", 390}, {"nPosWidth", 260},
                             {"bFold", false},      {"dSizeRate", 0.5}, {"nParall", 2}};
  manager_.WriteStrategies(expected);
  EXPECT_EQ(FileText(), expected.dump());
  EXPECT_EQ(FileText().find(' '), std::string::npos);
  EXPECT_NE(FileText().find("\"dSizeRate\":0.5,"), std::string::npos);
  Shot("panel-default");
  // The position monitor's empty list shows the grid background, the
  // empty running grid its stripes; the bars their fill.
  form_->RedrawFull();
  vorntest::RunUntilIdle();
  using quantdesk::QuantColour;
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 1100, 200), QuantColour(13)))
      << vorntest::Describe(vorntest::Pixel(form_, 1100, 200));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 600, 200), QuantColour(58)) ||
              vorntest::ColorNear(vorntest::Pixel(form_, 600, 200), QuantColour(59)))
      << vorntest::Describe(vorntest::Pixel(form_, 600, 200));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 201, 300), QuantColour(quantdesk::kSlotSplitBar)))
      << vorntest::Describe(vorntest::Pixel(form_, 201, 300));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 600, 391), QuantColour(quantdesk::kSlotSplitBar)))
      << vorntest::Describe(vorntest::Pixel(form_, 600, 391));
}

TEST_F(LayoutTest, AFileWithOneKeyChangesThatValueOnly) {
  WriteFile(R"({"nListLeft":300})");
  OpenPanel(1200, 700);
  float w = 0, h = 0;
  panel_->List()->GetSize(w, h);
  EXPECT_EQ(w, 300);
  const PanelLayout& l = panel_->Layout();
  EXPECT_EQ(l.nListBottom, 390);
  EXPECT_EQ(l.nPosWidth, 260);
  EXPECT_EQ(l.nParall, 2);
  EXPECT_EQ(l.dSizeRate, 0.5);
  EXPECT_EQ(FileJson()["nListLeft"], 300);
}

TEST_F(LayoutTest, KeysOfTheWrongTypeKeepTheirDefaultsAndOthersStillRead) {
  struct Case {
    const char* text;
    int listLeft, listBottom;
    bool multi;
  } cases[] = {
      {R"({"nListLeft":"wide","nListBottom":250})", 200, 250, false},
      {R"({"nListLeft":250.9,"bMulCharts":1})", 250, 390, false},
      {R"({"nListLeft":true,"bMulCharts":true})", 1, 390, true},
      {R"({"nListLeft":-40})", 200, 390, false},
      {R"({"nListLeft":1e300})", 200, 390, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(c.text);
    quantdesk::QuantDesk panel(&manager_, &poster_);
    ASSERT_TRUE(panel.LoadConfig());
    EXPECT_EQ(panel.Layout().nListLeft, c.listLeft);
    EXPECT_EQ(panel.Layout().nListBottom, c.listBottom);
    EXPECT_EQ(panel.Layout().bMulCharts, c.multi);
  }
}

TEST_F(LayoutTest, ALowPanelCapsTheGridAndEnlargingKeepsTheCap) {
  OpenPanel(1200, 400);
  EXPECT_EQ(panel_->GridRect().bottom, 300);
  EXPECT_EQ(panel_->Layout().nListBottom, 300);
  EXPECT_EQ(FileJson()["nListBottom"], 300);
  panel_->SetZoneSize(1200, 900);
  EXPECT_EQ(panel_->GridRect().bottom, 300);
  EXPECT_EQ(panel_->Layout().nListBottom, 300);
}

TEST_F(LayoutTest, SplitMovesStopAtTheirBounds) {
  OpenPanel(1000, 800);
  struct Case {
    int bar, distance, listLeft, listBottom;
  } cases[] = {
      {0, 10, 190, 390},      // left by 10
      {0, 100000, 50, 390},   // far past the left edge
      {0, -100000, 500, 390}, // at most half the width
      {1, 100000, 500, 50},   // far up
      {1, -100000, 500, 600}, // at most three quarters of the height
      {7, 50, 500, 600},      // no such bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bar " << c.bar << " distance " << c.distance);
    panel_->OnSplitMove(c.bar, c.distance);
    EXPECT_EQ(panel_->Layout().nListLeft, c.listLeft);
    EXPECT_EQ(panel_->Layout().nListBottom, c.listBottom);
  }
  panel_->OnSplitEnd(1);
  EXPECT_EQ(FileJson()["nListLeft"], 500);
  EXPECT_EQ(FileJson()["nListBottom"], 600);
}

// A bar that reports to a recording listener, dragged by the pointer.
struct Recorder : quantdesk::SplitBarSpi {
  std::vector<int> moves;
  int ends = 0;
  void OnSplitMove(int, int distance) override { moves.push_back(distance); }
  void OnSplitEnd(int) override { ++ends; }
};

TEST_F(LayoutTest, ABarDraggedLeftByTenReportsPlusTen) {
  OpenPanel(1200, 700);
  Recorder recorder;
  quantdesk::SplitBar* bar = panel_->Bar(0);
  bar->SetListener(&recorder);
  float x = 0, y = 0;
  bar->GetFormPos(x, y);
  const int bx = int(x) + 1, by = 300;
  vorntest::MouseMove(form_, bx, by);
  vorntest::MouseDown(form_, bx, by);
  vorntest::MouseMove(form_, bx - 10, by);
  vorntest::MouseMove(form_, bx - 4, by);
  vorntest::MouseUp(form_, bx - 4, by);
  vorntest::RunUntilIdle();
  bar->SetListener(panel_);
  EXPECT_EQ(recorder.moves, (std::vector<int>{10, -6}));
  EXPECT_EQ(recorder.ends, 1);
  EXPECT_FALSE(bar->Dragging());
}

TEST_F(LayoutTest, FiftyMovesOfOneDragWriteSeldomAndTheLastValuesLand) {
  OpenPanel(1200, 700);
  const auto start = std::chrono::steady_clock::now();
  ino_t last = FileInode();
  int writes = 0;
  for (int i = 0; i < 50; ++i) {
    panel_->OnSplitMove(0, -2);
    vorntest::RunUntilIdle();
    const ino_t now = FileInode();
    if (now != last) ++writes, last = now;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(writes, 1 + ms / 500) << ms << " ms";
  panel_->OnSplitEnd(0);
  EXPECT_EQ(FileJson()["nListLeft"], 300);
  // A pass after the drag, held back by the interval, still reaches the file
  // when the timer runs out.
  panel_->OnSplitMove(0, 20);
  std::string path = ConfigPath();
  EXPECT_TRUE(vorntest::RunUntil(
      [](void* p) {
        std::ifstream in(*static_cast<std::string*>(p), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("\"nListLeft\":280") != std::string::npos;
      },
      &path, 5000));
}

TEST_F(LayoutTest, TheDestructorWritesWhatWasLastShown) {
  OpenPanel(1200, 700);
  panel_->OnSplitMove(1, 40);  // within 500 ms of the first pass: held back
  ClosePanel();
  EXPECT_EQ(FileJson()["nListBottom"], 350);
}

}  // namespace
}  // namespace qdtest
