// The quote frame drawn on a form: the tab strip in the theme's colours,
// the split bar between grid and panel, the bars of a multi-chart view. A picture of each case goes to
// shots/ for a look (and stays there when a check fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FramesContext.h"
#include "FramesFixture.h"
#include "QuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "TestForms.h"
#include "TextDraw.h"

namespace qftest {
namespace {

// Draws real frames on a 1000 x 600 form and compares single pixels of the back buffer with the
// colours expected there. Each test sets the board's rows before Start, puts the frame on the
// form, shows it and lets the message loop run dry before a pixel is read. Shot saves the picture
// before the checks, so its path can be part of a failure message. At the end the frame is taken
// off the form and deleted before the form.
class FrameDrawTest : public FramesTest {
 protected:
  std::string Shot(VLForm* form, const std::string& name) {
    form->Redraw();
    // The redraw is carried out by the message loop, so the loop has to finish before the back
    // buffer is saved.
    vorntest::RunUntilIdle();
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    vorntest::BackBuffer(form)->SavePng(path);
    return path;
  }
};

TEST_F(FrameDrawTest, TabsAndSplitBarInBothThemes) {
  struct Row {
    int skin;
    int lang;
    const char* name;
    D3DCOLORVALUE tabBack, split;
  };
  const Row rows[] = {
      {0, 2052, "quoteframe_light_chs", {0xE3 / 255.f, 0xE6 / 255.f, 0xE9 / 255.f, 1}, {0x97 / 255.f, 0x97 / 255.f, 0x97 / 255.f, 1}},
      {1, 1033, "quoteframe_dark_enu", {0x23 / 255.f, 0x26 / 255.f, 0x2A / 255.f, 1}, {0x0F / 255.f, 0x0F / 255.f, 0x0F / 255.f, 1}},
  };
  AddRows({"DCE|F|M|2401", "DCE|F|M|2405"});
  board_.plateIds = {1, 3, 8};
  for (const Row& r : rows) {
    // Both rows run in one test, so the plugin is reset for each. Skin, language and texts are set
    // before Start and before the frame is made, and nothing of the light round carries over into
    // the dark one.
    quoteframes::ResetForTest(folder_);
    shell_.skin = r.skin;
    lang_.langId = r.lang;
    bool chinese = r.lang == 2052;
    lang_.SetText(1, chinese ? L"期货" : L"Futures");
    lang_.SetText(11, chinese ? L"期权" : L"Options");
    lang_.SetText(14, chinese ? L"资讯" : L"News");
    Start();
    auto* form = new VLForm(nullptr);
    form->SetSize(1000, 600);
    OpenQuoteFrame();
    form->AddInline(frame_);
    form->Show();
    vorntest::RunUntilIdle();
    std::string shot = Shot(form, r.name);
    // Three tabs, each 90 high from y 15, would end at 285, so y 500 is on the bare strip below
    // them. The second probe, x 699, is the split bar: 1000 - 300 for the panel - 1 for the bar.
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 13, 500), r.tabBack))
        << vorntest::Describe(vorntest::Pixel(form, 13, 500)) << " " << shot;
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 699, 300), r.split))
        << vorntest::Describe(vorntest::Pixel(form, 699, 300)) << " " << shot;
    form->DelInline(frame_);
    delete static_cast<VLCtrlZone*>(frame_);
    frame_ = nullptr;
    delete form;
  }
}

TEST_F(FrameDrawTest, AMultiChartViewDrawsItsBarsBetweenTheCharts) {
  AddRows({"DCE|F|M|2401", "DCE|F|M|2405", "DCE|F|M|2409", "DCE|F|M|2501", "DCE|F|M|2505", "DCE|F|M|2509",
           "DCE|F|Y|2401", "DCE|F|Y|2405", "DCE|F|Y|2409", "DCE|F|Y|2501", "DCE|F|Y|2505", "DCE|F|Y|2509"});
  shell_.skin = 1;
  Start();
  auto* form = new VLForm(nullptr);
  form->SetSize(1000, 600);
  OpenQuoteFrame();
  form->AddInline(frame_);
  form->Show();
  frame_->ShowMultiContractCharts(12, false);
  ASSERT_EQ(frame_->tree().Charts().size(), 12u);
  vorntest::RunUntilIdle();
  std::string shot = Shot(form, "quoteframe_twelve_charts_dark");
  // The expected colour is read from the context after Start, so it follows the skin chosen above.
  // The view fills the form, which lets the tree's own positions serve as form positions.
  const std::uint32_t fill = quoteframes::Context().colours.chartSplitFill;
  D3DCOLORVALUE bar = quoteframes::ColourValue(fill, 1.0f);
  // The column bar between the halves (x 499, 500) and a row bar (y 197).
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 499, 100), bar))
      << vorntest::Describe(vorntest::Pixel(form, 499, 100)) << " " << shot;
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 100, 198), bar))
      << vorntest::Describe(vorntest::Pixel(form, 100, 198)) << " " << shot;
  form->DelInline(frame_);
  delete static_cast<VLCtrlZone*>(frame_);
  frame_ = nullptr;
  delete form;
}

TEST_F(FrameDrawTest, TheSpreadFramesChartHasThePanelBehindTheBar) {
  AddRows({"DCE|S|SP M|2401"});
  Start();
  auto* form = new VLForm(nullptr);
  form->SetSize(1000, 600);
  VLCtrlZone* zone = quoteframes::CreateSpreadQuoteFrame(nullptr, 1, nullptr, 0);
  auto* frame = dynamic_cast<quoteframes::SpreadQuoteFrame*>(zone);
  ASSERT_NE(frame, nullptr);
  form->AddInline(frame);
  // This frame is made without OpenQuoteFrame, which would have sized it, so the test gives it its
  // size itself.
  frame->SetZoneSize(1000, 600);
  form->Show();
  frame->OpenKLine();
  vorntest::RunUntilIdle();
  std::string shot = Shot(form, "spreadframe_chart_light");
  D3DCOLORVALUE split = quoteframes::ColourValue(quoteframes::Context().colours.splitLine, 1.0f);
  // The bar is one unit wide and lies directly left of the panel; with a panel width of 300 this
  // would be 699.
  int barX = 1000 - quoteframes::Context().defaultPanelWidth - 1;
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, barX, 300), split))
      << vorntest::Describe(vorntest::Pixel(form, barX, 300)) << " " << shot;
  form->DelInline(frame);
  delete zone;
  delete form;
}

}  // namespace
}  // namespace qftest
