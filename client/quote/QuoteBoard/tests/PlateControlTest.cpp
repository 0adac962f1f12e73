// The plate bar on a real form: presses give the grid facade's calls, and
// a PNG of the bar is saved to look at.
#include "BoardFixture.h"
#include <algorithm>

#include "D2dPainter.h"
#include "EditControls.h"
#include "PlateControl.h"
#include "PlateManager.h"
#include "QuoteSkin.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::PlateControl;
using quoteboard::PlateInfo;
using quoteboard::PlateManager;

// Stands in for the grid facade and writes each command the bar gives it as one line of text, with
// flags as 0 or 1. Tests compare the whole list, so an extra, missing or reordered call fails
// them. QueryFrameState is not recorded, as it only asks.
struct RecordingHost final : quoteboard::IPlateHost {
  std::vector<std::string> calls;
  bool active = false;
  void Relayout(bool apply) override { calls.push_back(std::string("Relayout ") + (apply ? "1" : "0")); }
  void ApplyPlate() override { calls.push_back("ApplyPlate"); }
  void SortByField(int field) override { calls.push_back("Sort " + std::to_string(field)); }
  void SetGridOption(int mode) override { calls.push_back("Option " + std::to_string(mode)); }
  bool QueryFrameState() override { return active; }
  // Keeps the state as well as recording it, so QueryFrameState answers true from then on and
  // later presses no longer activate the frame.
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
    // The label of the first sort tab; the press test measures this same text to find where the
    // second tab starts.
    lang_.texts[470] = L"Main";
    lang_.texts[471] = L"Second";
    lang_.texts[53] = L"Open int";
    for (const char* key : {"SHFE", "INE", "DCE", "ZCE", "CFFEX", "GFEX"}) link_.AddPlate(key, key, "CHN");
    link_.AddPlate("MAIN", "Main contracts", "CHN");
    link_.AddPlate("SELF", "Self", "SELF");
    // Has to be in place before the plates are loaded: the rename tests count on exactly these two
    // visible sub-plates, in this order.
    WriteFile(ConfigFile("CustomSelfPlate.pri"),
              R"({"nCustomPlateSize":2,"vSelfPlate":[{"PlateNo":"SELF1","PlateName":"Alpha","Visible":true},)"
              R"({"PlateNo":"SELF2","PlateName":"Beta","Visible":true}]})");
    Start();
    PlateManager::Instance().SetDataReady();
    PlateManager::Instance().LoadPlates();
    form_ = new VLForm(nullptr);
    // The bar fills the form, so form coordinates serve as bar coordinates. Its two rows are 25
    // high: y 12 hits the sub-plate or sort tabs, y 37 the plate tabs.
    form_->SetSize(620, 50);
    bar_ = new PlateControl(&host_);
    form_->AddInline(bar_);
    bar_->SetSize(620, 50);
    form_->Show();
  }
  void TearDown() override {
    // The picture must be taken before Close, while the form still has something drawn.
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
  // A whole single click goes first, so the tab under the pointer is already selected when the
  // second press arrives.
  void DoubleClick(int x, int y) {
    Click(x, y);
    vorntest::MouseDown(form_, x, y, 1, 2);
    vorntest::MouseUp(form_, x, y);
    vorntest::RunUntilIdle();
  }
  // The self plate current, its second sub-plate ("Beta") opened for a rename.
  void OpenRenameOfSecondSubPlate() {
    bar_->SwitchPlate(1, nullptr, nullptr);
    vorntest::RunUntilIdle();
    PlateInfo* self = PlateManager::Instance().FindPlate("SELF");
    ASSERT_EQ(bar_->current(), self);
    ASSERT_EQ(self->SubPlates.size(), 2u);
    // Tabs start at 25 and are 24 wider than their text. With a first name 31.5 wide, the second
    // tab starts at 80.5 and the press lands at 84.
    secondLeft_ = 25 + self->SubPlates[0]->NameWidth + 24;
    DoubleClick(int(secondLeft_) + 4, 12);
    ASSERT_EQ(bar_->subIndex(), 1);
    ASSERT_EQ(bar_->renameIndex(), 1);
  }
  std::wstring EditText() const {
    // Zero-filled, and far longer than the 20 characters a name may have.
    wchar_t text[64] = {};
    bar_->renameEdit()->GetText(text, 64);
    return text;
  }
  float secondLeft_ = 0;
  RecordingHost host_;
  VLForm* form_ = nullptr;
  PlateControl* bar_ = nullptr;
};

TEST_F(PlateControlTest, PressesGiveTheFacadesCalls) {
  bar_->SwitchPlate(2, nullptr, nullptr);
  vorntest::RunUntilIdle();
  // The lines below index the first two plates, and the press needs a second tab to hit.
  ASSERT_GE(bar_->firstRow().size(), 3u);
  // The first press finds the frame inactive.
  const float first = bar_->firstRow()[0]->NameWidth + 20;
  Click(int(first) + 5, 25 + 12);  // the second plate tab
  EXPECT_EQ(bar_->current(), bar_->firstRow()[1]);
  // The list has not been cleared since the fixture was built, so the exact match also shows that
  // SwitchPlate alone tells the host nothing.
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
  // Must use the format the tabs are drawn with, or the computed start drifts from the real one. A
  // width of 28.6 puts the second tab at 77.6 and the press at 80; the extra 3 outweighs the
  // fraction cut off.
  quoteboard::MeasureText(L"Main", quoteboard::QuoteSkinConfig::Instance().Format(3), size);
  Click(25 + int(size.width) + 24 + 3, 12);
  // Both tabs sort by the same field and differ only in the grid option, which is set before the
  // sort. No FrameState appears, because the first press left the frame active.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Option 2", "Sort 113", "Option 1", "Sort 113"}));
  EXPECT_EQ(bar_->subIndex(), 1);
  // A press right of every tab does nothing.
  host_.calls.clear();
  Click(600, 12);
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(PlateControlTest, DoubleClickRenamesASelfSubPlateInPlaceAndSavesTheName) {
  OpenRenameOfSecondSubPlate();
  // Held across the rename, which works only because the rename changes this plate in place and
  // does not rebuild the list.
  PlateInfo* beta = PlateManager::Instance().FindPlate("SELF")->SubPlates[1].get();
  quoteboard::QuoteEdit* edit = bar_->renameEdit();
  EXPECT_TRUE(edit->IsShow());
  EXPECT_TRUE(edit->IsFocus());
  float x = 0, y = 0, w = 0, h = 0;
  edit->GetPos(x, y);
  edit->GetSize(w, h);
  // The edit covers the tab exactly: same left edge, same width including the 24 of padding, full
  // row height.
  EXPECT_FLOAT_EQ(x, secondLeft_);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FLOAT_EQ(w, beta->NameWidth + 24);
  EXPECT_FLOAT_EQ(h, 25);
  EXPECT_EQ(EditText(), L"Beta");
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-plate-rename.png");
  // The name was selected whole: typing replaces it; at most 20 characters are taken.
  vorntest::TypeText(form_, L"Metals and energy 2026");
  vorntest::RunUntilIdle();
  // Read before the press, since ending the rename measures the new name and overwrites the width.
  const float oldWidth = beta->NameWidth;
  Click(600, 12);  // the bar takes the focus: the rename ends
  EXPECT_FALSE(edit->IsShow());
  EXPECT_EQ(std::wstring(beta->Name), L"Metals and energy 20");
  EXPECT_GT(beta->NameWidth, oldWidth);
  EXPECT_EQ(bar_->renameIndex(), -1);
  const auto& list = PlateManager::Instance().selfPlates();
  // The manager's own list must carry the new name too, not just the plate shown in the bar.
  const auto entry = std::find_if(list.begin(), list.end(), [](const auto& e) { return quoteboard::EntryKey(e) == "SELF2"; });
  ASSERT_NE(entry, list.end());
  EXPECT_EQ(quoteboard::EntryName(*entry), L"Metals and energy 20");
  // Matches the text exactly, without spaces and with PlateName before PlateNo; on a mismatch the
  // file's content is printed.
  EXPECT_NE(ReadFile(ConfigFile("SelfPlateName.pri")).find(R"({"PlateName":"Metals and energy 20","PlateNo":"SELF2"})"),
            std::string::npos)
      << ReadFile(ConfigFile("SelfPlateName.pri"));
  EXPECT_NE(ReadFile(ConfigFile("CustomSelfPlate.pri")).find("Metals and energy 20"), std::string::npos);
}

TEST_F(PlateControlTest, RenamingToAnEmptyTextSavesAnEmptyName) {
  OpenRenameOfSecondSubPlate();
  // One key empties the edit because the whole name is selected when the rename opens.
  vorntest::KeyDown(form_, VK_DELETE);
  vorntest::KeyUp(form_, VK_DELETE);
  vorntest::RunUntilIdle();
  ASSERT_EQ(EditText(), L"");
  bar_->SwitchPlate(1, "SELF1", nullptr);  // a switch ends the rename too
  vorntest::RunUntilIdle();
  // An empty name is taken as it is; the old one does not come back.
  EXPECT_EQ(std::wstring(PlateManager::Instance().FindPlate("SELF")->SubPlates[1]->Name), L"");
  EXPECT_NE(ReadFile(ConfigFile("SelfPlateName.pri")).find(R"({"PlateName":"","PlateNo":"SELF2"})"), std::string::npos)
      << ReadFile(ConfigFile("SelfPlateName.pri"));
}

TEST_F(PlateControlTest, ARenameWhoseSubPlateIsGoneChangesNothing) {
  OpenRenameOfSecondSubPlate();
  vorntest::TypeText(form_, L"Lost");
  vorntest::RunUntilIdle();
  // Meanwhile the bar shows a plate with no second sub-plate.
  bar_->SetCurrent(PlateManager::Instance().FindPlate("SHFE"), 0);
  bar_->renameEdit()->KillFocus();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(bar_->renameEdit()->IsShow());  // left as it is
  EXPECT_EQ(std::wstring(PlateManager::Instance().FindPlate("SELF")->SubPlates[1]->Name), L"Beta");
  // An empty text here means that no name was saved.
  EXPECT_EQ(ReadFile(ConfigFile("SelfPlateName.pri")), "");
}

TEST_F(PlateControlTest, DoubleClicksOutsideASelfSubPlateOpenNoRename) {
  struct Case {
    const char* what;
    int plateClass;
    const char* key;
    int x, y;
  };
  const Case cases[] = {
      {"a main-contract plate's sort tab", 2, "MAIN", 30, 12},
      {"the self plate's \"...\" tab", 1, nullptr, -1, 12},
      {"the self plate's plate row", 1, nullptr, 30, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs for each case, so the plate left current by the case before has no effect.
    bar_->SwitchPlate(c.plateClass, nullptr, nullptr);
    if (c.key) bar_->SetCurrent(PlateManager::Instance().FindPlate(c.key), 0);
    vorntest::RunUntilIdle();
    int x = c.x;
    if (x < 0) {  // just past the last sub-plate
      x = 25;
      // Each width is cut to a whole number, so the sum can fall short by almost 1 per tab. Widths
      // 30.6 and 25.7 give 128 instead of 129.3; the 4 added below still lands past the last
      // sub-plate.
      for (const auto& sub : bar_->current()->SubPlates) x += int(sub->NameWidth + 24);
      x += 4;
    }
    DoubleClick(x, c.y);
    EXPECT_FALSE(bar_->renameEdit()->IsShow());
    EXPECT_EQ(bar_->renameIndex(), -1);
  }
}

}  // namespace
}  // namespace boardtest
