// The plate bar on a real form: presses give the grid facade's calls, and
// a PNG of the bar is saved to look at.
#include "BoardFixture.h"
#include "D2dPainter.h"
#include "PlateControl.h"
#include "PlateManager.h"
#include "QuoteSkin.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::PlateControl;
using quoteboard::PlateManager;

struct RecordingHost final : quoteboard::IPlateHost {
  std::vector<std::string> calls;
  bool active = false;
  void Relayout(bool apply) override { calls.push_back(std::string("Relayout ") + (apply ? "1" : "0")); }
  void ApplyPlate() override { calls.push_back("ApplyPlate"); }
  void SortByField(int field) override { calls.push_back("Sort " + std::to_string(field)); }
  void SetGridOption(int mode) override { calls.push_back("Option " + std::to_string(mode)); }
  bool QueryFrameState() override { return active; }
  void SetFrameState(bool a) override {
    active = a;
    calls.push_back(std::string("FrameState ") + (a ? "1" : "0"));
  }
  void SendLinkMsg(const char* command, const char* text, bool group) override {
    calls.push_back(std::string("Link ") + command + " " + text + (group ? " group" : ""));
  }
};

class PlateControlTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    shell_.skinId = 1;
    lang_.texts[470] = L"Main";
    lang_.texts[471] = L"Second";
    lang_.texts[53] = L"Open int";
    for (const char* key : {"SHFE", "INE", "DCE", "ZCE", "CFFEX", "GFEX"}) link_.AddPlate(key, key, "CHN");
    link_.AddPlate("MAIN", "Main contracts", "CHN");
    Start();
    PlateManager::Instance().SetDataReady();
    PlateManager::Instance().LoadPlates();
    form_ = new VLForm(nullptr);
    form_->SetSize(620, 50);
    bar_ = new PlateControl(&host_);
    form_->AddInline(bar_);
    bar_->SetSize(620, 50);
    form_->Show();
  }
  void TearDown() override {
    if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/plate-bar-failed.png");
    form_->Close();
    vorntest::RunUntilIdle();
    BoardTest::TearDown();
  }
  void Click(int x, int y) {
    vorntest::MouseDown(form_, x, y);
    vorntest::MouseUp(form_, x, y);
    vorntest::RunUntilIdle();
  }
  RecordingHost host_;
  VLForm* form_ = nullptr;
  PlateControl* bar_ = nullptr;
};

TEST_F(PlateControlTest, PressesGiveTheFacadesCalls) {
  bar_->SwitchPlate(2, nullptr, nullptr);
  vorntest::RunUntilIdle();
  ASSERT_GE(bar_->firstRow().size(), 3u);
  // The first press finds the frame inactive.
  const float first = bar_->firstRow()[0]->NameWidth + 20;
  Click(int(first) + 5, 25 + 12);  // the second plate tab
  EXPECT_EQ(bar_->current(), bar_->firstRow()[1]);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"FrameState 1", "Link SetActiveWindow false group", "Relayout 1"}));
  // The main-contract plate: sort tabs.
  host_.calls.clear();
  bar_->SetCurrent(PlateManager::Instance().FindPlate("MAIN"), 0);
  vorntest::RunUntilIdle();
  bar_->Redraw();
  vorntest::RunUntilIdle();
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-plate-bar.png");
  Click(25 + 2, 12);  // sort tab 0
  // The second sort tab starts after the first one's text width + 24.
  D2D_SIZE_F size{};
  quoteboard::MeasureText(L"Main", quoteboard::QuoteSkinConfig::Instance().Format(3), size);
  Click(25 + int(size.width) + 24 + 3, 12);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Option 2", "Sort 113", "Option 1", "Sort 113"}));
  EXPECT_EQ(bar_->subIndex(), 1);
  // A press right of every tab does nothing.
  host_.calls.clear();
  Click(600, 12);
  EXPECT_TRUE(host_.calls.empty());
}

}  // namespace
}  // namespace boardtest
