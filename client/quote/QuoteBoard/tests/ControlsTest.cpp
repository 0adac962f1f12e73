// The pop-up menu and the drop-down list on real forms: geometry, choices,
// closing, and what they look like (a PNG of the open list is saved).
#include <filesystem>

#include "BoardFixture.h"
#include "EditControls.h"
#include "QMenuForm.h"
#include "QuoteSkin.h"
#include "SmallControls.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::ComboBoxCtrl;
using quoteboard::QMenuForm;

struct MenuProbe final : quoteboard::QMenuSpi, quoteboard::ComboBoxSpi {
  std::vector<int> chosen;
  int closed = 0, changes = 0, dropDowns = 0;
  void OnMenuItem(const quoteboard::QMenuItem* item) override { chosen.push_back(item ? item->Id : -1); }
  void OnMenuClose() override { ++closed; }
  void OnSelChange(int, int) override { ++changes; }
  void OnDropDown() override { ++dropDowns; }
};

class ControlsTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    shell_.skinId = 1;
    Start();
  }
  void Save(VLForm* form, const std::string& name) {
    vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/" + name + ".png");
  }
};

TEST_F(ControlsTest, MenuColumnsScrollAndAPressOutsideCloses) {
  MenuProbe probe;
  QMenuForm* menu = new QMenuForm(nullptr, &probe);
  for (int i = 0; i < 60; ++i) menu->AddItem(i, (L"Item " + std::to_wstring(i)).c_str(), nullptr, false, false);
  menu->Popup(600, 500, 0);
  vorntest::RunUntilIdle();
  unsigned w = 0, h = 0;
  menu->GetSize(w, h);
  EXPECT_EQ(menu->ctrl()->Columns(), 6);
  EXPECT_EQ(w, 5u * 134 + 2);  // five columns shown
  EXPECT_EQ(h, 10u * 25 + 10);  // room for the scroll bar
  int x = 0, y = 0;
  menu->GetPos(x, y);
  EXPECT_EQ(x, 600 - int(w));  // kind 0: up and to the left of the point
  EXPECT_EQ(y, 500 - int(h));
  // The wheel never shows a first column past columns - 5.
  menu->DoMouseMove(0, 100, 100);
  for (int i = 0; i < 4; ++i) menu->DoMouseWheel(0, -120);
  vorntest::RunUntilIdle();
  EXPECT_EQ(menu->ctrl()->firstColumn(), 1);
  // A right press outside the items: closed without a report.
  vorntest::MouseDown(menu, int(w) - 3, 2, 2);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(probe.chosen.empty());
  EXPECT_EQ(probe.closed, 0);  // only a left press reports the close
}

TEST_F(ControlsTest, APressOnTheMenusScrollBarNeitherChoosesNorCloses) {
  MenuProbe probe;
  QMenuForm* menu = new QMenuForm(nullptr, &probe);
  for (int i = 0; i < 60; ++i) menu->AddItem(i, (L"Item " + std::to_wstring(i)).c_str(), nullptr, false, false);
  menu->Popup(100, 100, 3);
  vorntest::RunUntilIdle();
  unsigned w = 0, h = 0;
  menu->GetSize(w, h);
  // The bar runs along the bottom (y = h - 9 .. h - 2); its thumb covers the
  // first 670 x 670 / 804 = 558 units from x = 1, the track the rest.
  const int barY = int(h) - 5;
  const struct {
    const char* what;
    int x, button;
  } presses[] = {{"the track past the thumb", int(w) - 10, 1},
                 {"the track's last unit", int(w) - 2, 1},
                 {"the thumb", 200, 1},
                 {"the track, right button", int(w) - 10, 2}};
  for (const auto& p : presses) {
    vorntest::MouseDown(menu, p.x, barY, p.button);
    vorntest::MouseUp(menu, p.x, barY, p.button);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(probe.chosen.empty()) << p.what;
    EXPECT_EQ(probe.closed, 0) << p.what;
  }
  // Still open: the next press on an item chooses it.
  vorntest::MouseDown(menu, 20, 12);
  vorntest::RunUntilIdle();
  EXPECT_EQ(probe.chosen, std::vector<int>{0});
  EXPECT_EQ(probe.closed, 1);
}

TEST_F(ControlsTest, MenuChoiceReportsTheItemThenClosesAndGoesAway) {
  MenuProbe probe;
  QMenuForm* menu = new QMenuForm(nullptr, &probe);
  for (int i = 0; i < 23; ++i) menu->AddItem(100 + i, L"A long item text that is cut at fifty characters, not later", nullptr, false, false);
  EXPECT_EQ(std::wcslen(menu->ctrl()->items()[0]->Text), 50u);
  EXPECT_EQ(menu->ctrl()->Columns(), 3);
  menu->Popup(50, 60, 3);
  vorntest::RunUntilIdle();
  // Second column, third row.
  vorntest::MouseDown(menu, 134 + 20, 2 * 25 + 12);
  vorntest::RunUntilIdle();
  EXPECT_EQ(probe.chosen, std::vector<int>{112});
  EXPECT_EQ(probe.closed, 1);  // the form is deleted after the press (ASan sees any later use)
}

TEST_F(ControlsTest, DropDownOpensOnlyInsideItsButtonAndTakesTheChoice) {
  MenuProbe probe;
  VLForm* form = new VLForm(nullptr);
  form->SetPos(100, 100);
  form->SetSize(320, 200);
  form->SetInlineBgColor({0.1f, 0.1f, 0.12f, 1});
  auto* combo = new ComboBoxCtrl(7, &probe);
  form->AddInline(combo);
  combo->SetPos(20, 20);
  combo->SetSize(200, 24);
  const quoteboard::QuoteSkinConfig& skin = quoteboard::QuoteSkinConfig::Instance();
  combo->SetBackColour(skin.Colour(4));
  combo->SetFrameColour(skin.Colour(6));
  combo->AddItem(0, L"Call", nullptr, false);
  combo->AddItem(7, L"Put", nullptr, true);  // appended as item 1
  combo->AddItem(5, L"Both", nullptr, false);
  ASSERT_EQ(combo->ItemCount(), 3);
  form->Show();
  vorntest::RunUntilIdle();
  const D2D_RECT_F b = combo->buttonRect();
  vorntest::MouseDown(form, 20 + int(b.left), 30);  // on the left edge: nothing
  vorntest::MouseUp(form, 20 + int(b.left), 30);
  vorntest::RunUntilIdle();
  EXPECT_EQ(combo->popup(), nullptr);
  vorntest::MouseDown(form, 20 + int(b.left) + 10, 30);
  vorntest::MouseUp(form, 20 + int(b.left) + 10, 30);
  vorntest::RunUntilIdle();
  QMenuForm* popup = combo->popup();
  ASSERT_NE(popup, nullptr);
  vorntest::RunUntilIdle();
  Save(popup, "quoteboard-dropdown-list");
  Save(form, "quoteboard-dropdown");
  vorntest::MouseDown(popup, 30, 25 + 12);  // the second item
  vorntest::RunUntilIdle();
  EXPECT_EQ(combo->selected(), 1);
  EXPECT_EQ(probe.changes, 1);
  EXPECT_EQ(combo->popup(), nullptr);
  combo->listMode = false;
  vorntest::MouseDown(form, 20 + int(b.left) + 10, 30);
  vorntest::MouseUp(form, 20 + int(b.left) + 10, 30);
  vorntest::RunUntilIdle();
  EXPECT_EQ(probe.dropDowns, 1);
  form->Close();
  vorntest::RunUntilIdle();
}

TEST_F(ControlsTest, TipShowsAtMostOneHundredCharacters) {
  quoteboard::QTipWindow* tip = new quoteboard::QTipWindow();
  tip->ShowTip(300, 200, std::wstring(150, L'x'));
  vorntest::RunUntilIdle();
  EXPECT_EQ(tip->ctrl()->text.size(), 100u);
  int x = 0, y = 0;
  tip->GetPos(x, y);
  EXPECT_EQ(x, 300);
  tip->ShowTip(10, 10, L"Open interest 12,345");
  vorntest::RunUntilIdle();
  Save(tip, "quoteboard-tip");
  tip->Close();
  vorntest::RunUntilIdle();
}

struct ChangeCount {
  int calls = 0;
  static void Note(void* context, quoteboard::SpainEdit*) { ++static_cast<ChangeCount*>(context)->calls; }
};

TEST_F(ControlsTest, SpinEditKeepsItsLimitsAndTellsEachTypedCharacter) {
  VLForm* form = new VLForm(nullptr);
  form->SetSize(200, 60);
  auto* edit = new quoteboard::SpainEdit(nullptr);
  form->AddInline(edit);
  edit->SetPos(10, 10);
  edit->SetSize(120, 26);
  edit->SetLimitValue(1, 10);
  quoteboard::ApplySpinEditColours(edit);
  ChangeCount count;
  edit->SetChangeCallback(&count, ChangeCount::Note);
  form->Show();
  vorntest::RunUntilIdle();
  edit->SetFocus();
  vorntest::TypeText(form, L"25");
  vorntest::RunUntilIdle();
  EXPECT_EQ(edit->GetValue(), 10);
  EXPECT_EQ(count.calls, 2);
  vorntest::KeyDown(form, 0x25);  // left arrow: no change call
  vorntest::KeyUp(form, 0x25);
  vorntest::RunUntilIdle();
  EXPECT_EQ(count.calls, 2);
  form->Close();
  vorntest::RunUntilIdle();
}

}  // namespace
}  // namespace boardtest
