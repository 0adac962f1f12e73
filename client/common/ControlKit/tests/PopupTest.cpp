// The pop-up base and the tab strip on real forms: the close glyph's
// rectangle (its border inside), closing by it, and which clicks on the
// strip select and call back.
#include <string>
#include <vector>

#include "Popup.h"
#include "KitFormTest.h"

namespace {

using korvane::kit::TabButton;
using korvane::kit::TModal;

class PopupTest : public KitFormTest {};

TEST_F(PopupTest, TheCloseGlyphsBorderCountsAndClosesThePopup) {
  TModal modal;
  ASSERT_TRUE(modal.Create(form, L"Quantity", 300, 200));
  const D2D_RECT_F r = modal.CloseRect();
  EXPECT_EQ(r.left, 277);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 292);
  EXPECT_EQ(r.bottom, 22);
  modal.Show(true);
  vorntest::RunUntilIdle();
  VLForm* popup = modal.Popup();
  vorntest::MouseMove(popup, 277, 7);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(modal.CloseHover()) << "the border is inside";
  vorntest::MouseMove(popup, 150, 100);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(modal.CloseHover());
  ClickOn(popup, 292, 22);
  EXPECT_EQ(modal.Popup(), nullptr);
  vorntest::RunUntilIdle();
}

// The desktop lists a shown pop-up by its window's title: the pop-up's own
// title as it stands when shown, never the toolkit's class name.
TEST_F(PopupTest, TheShownPopupsWindowIsTitledByItsTitle) {
  TModal modal;
  ASSERT_TRUE(modal.Create(form, L"Quantity", 300, 200));
  modal.Title = L"Build a combination";
  modal.Show(true);
  vorntest::RunUntilIdle();
  wchar_t caption[64] = {};
  modal.Popup()->GetCaption(caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Build a combination");
  modal.Close();
  vorntest::RunUntilIdle();
}

TEST_F(PopupTest, TabClicksSelectOnceAndAnEmptyStripDoesNothing) {
  auto* strip = new TabButton();
  strip->SetPos(0, 0);
  strip->SetSize(300, 24);
  form->AddInline(strip);
  std::vector<int> selected;
  strip->Owner = &selected;
  strip->OnSelect = [](void* owner, int index) { static_cast<std::vector<int>*>(owner)->push_back(index); };
  Click(10, 10);
  EXPECT_TRUE(selected.empty()) << "no tab";

  int views[3];
  strip->AddTab(0, L"Positions", &views[0]);
  strip->AddTab(1, L"Orders", &views[1]);
  strip->AddTab(2, L"Fills", &views[2]);
  strip->AddTab(1, L"Again", &views[2]);
  EXPECT_EQ(strip->GetTabData(1), &views[1]) << "an id present keeps its text and data";
  EXPECT_EQ(strip->GetTabData(3), nullptr);
  Click(10, 10);
  EXPECT_TRUE(selected.empty()) << "the current tab calls nothing";
  Click(250, 10);
  EXPECT_EQ(selected, std::vector<int>{2});
  strip->SetShown(1, false);
  Click(10, 10);
  Click(250, 10);  // the second shown tab is the third item
  EXPECT_EQ(selected, (std::vector<int>{2, 0, 2}));
}

}  // namespace
