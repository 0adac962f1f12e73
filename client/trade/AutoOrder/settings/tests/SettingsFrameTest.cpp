// The settings frame: the navigation column's rows and colours, choosing an
// item scrolls the page to its section, the scroll bar's thumb and drag, and
// the page following a resize.
#include "SettingsFixture.h"

namespace settings_test {
namespace {

using autoorder::ConfigBaseScrollCtrl;

class AutoOrderSettingsFrame : public SettingsFixture {};

TEST_F(AutoOrderSettingsFrame, RowsUnderThePointerAreItemsNeverHeadersOrTheSpaceBelow) {
  OpenWindow();
  struct Case {
    int y;
    bool hit;
    int group, index;
  };
  // Group 0 takes rows 1-4 (header 0..36), group 1 rows 5-11 (header
  // 144..180); the last item ends at 396.
  const Case cases[] = {{10, false, 0, 0},  {40, true, 0, 0},  {120, true, 0, 2},  {143, true, 0, 2},
                        {150, false, 0, 0}, {190, true, 1, 0}, {395, true, 1, 5},  {396, false, 0, 0},
                        {470, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    int group = -1, index = -1;
    EXPECT_EQ(Frame()->HitTest(c.y, group, index), c.hit);
    if (c.hit) {
      EXPECT_EQ(group, c.group);
      EXPECT_EQ(index, c.index);
    }
  }
  // A click on a header changes nothing; one on an item shows it.
  Press(win, 60, 30 + 160);
  Release(win, 60, 30 + 160);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(0)));
  EXPECT_EQ(PageY(), 0);
  Press(win, 60, 30 + 200);
  Release(win, 60, 30 + 200);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(0)));
  EXPECT_EQ(PageY(), 5 - 752);
}

TEST_F(AutoOrderSettingsFrame, AnItemPutsItsSectionAtTheTopFiveBelowExceptTheFirst) {
  OpenWindow();
  ConfigBaseScrollCtrl* view = Frame()->ScrollView();
  EXPECT_EQ(PageY(), 0) << "a fresh window shows section 0 with no gap";
  EXPECT_EQ(view->Position(), 0);
  EXPECT_EQ(view->Range(), 3697);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(0)));

  Frame()->ShowPage(1, 2);
  EXPECT_EQ(PageY(), 5 - 2190);
  EXPECT_EQ(view->Position(), 2185);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(2)));
  autoorder::GeneralConfigCtrl* page = Page();

  // An index outside the table keeps the page and lights no row; a group
  // the registry has not does nothing at all.
  Frame()->ShowPage(0, 9);
  EXPECT_EQ(PageY(), 5 - 2190);
  EXPECT_EQ(view->Position(), 2185);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(9)));
  Frame()->ShowPage(2, 0);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(9)));
  Frame()->ShowPage(0, 0);
  EXPECT_EQ(PageY(), 0);
  EXPECT_EQ(Page(), page) << "one page for every item";
}

TEST_F(AutoOrderSettingsFrame, TheThumbShowsTheVisibleShareAndARangeOfZeroGivesNone) {
  auto* bar = new ConfigBaseScrollCtrl(8.0);
  main->AddInline(bar);
  bar->SetSize(20, 400);
  EXPECT_EQ(bar->Track().left, 12);
  EXPECT_EQ(bar->Track().bottom, 400);
  bar->SetRange(0);
  EXPECT_EQ(bar->Thumb().top, 0);
  EXPECT_EQ(bar->Thumb().bottom, 0);
  bar->SetRange(1600);
  bar->SetPos(800);
  EXPECT_EQ(bar->Thumb().top, 200);
  EXPECT_EQ(bar->Thumb().bottom, 300);
  main->DelInline(bar);
  delete bar;
}

TEST_F(AutoOrderSettingsFrame, DraggingTheThumbMovesThePageAndTheHighlightFollowsAStepPastTheEndIsDropped) {
  OpenWindow();
  ConfigBaseScrollCtrl* view = Frame()->ScrollView();
  // The thumb's track is the scroll view's last 8 pixels: form x 690..698.
  const int x = 2 + 120 + 572, top = 30;
  ASSERT_EQ(view->Thumb().top, 0);
  Press(win, x, top + 20);
  ASSERT_TRUE(view->Dragging());
  MoveTo(win, x, top + 120);
  EXPECT_EQ(view->Thumb().top, 100);
  // 100 of the 478-pixel track is 773 of the 3697-pixel page: section 3.
  EXPECT_EQ(PageY(), -773);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(0)));
  EXPECT_EQ(view->Position(), 0) << "dragging leaves the stored position";
  const float thumbTop = view->Thumb().top;
  MoveTo(win, x, top + 500);
  EXPECT_EQ(view->Thumb().top, thumbTop) << "a step past the track's end is dropped whole";
  EXPECT_EQ(PageY(), -773);
  MoveTo(win, x, top + 120 + 300);
  EXPECT_EQ(view->Thumb().top, 400);
  EXPECT_EQ(PageY(), -3093);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(4))) << "page at 3093: section 7";
  Release(win, x, top + 420);
  EXPECT_FALSE(view->Dragging());
}

TEST_F(AutoOrderSettingsFrame, AResizePastTheContentPutsThePageBottomAtTheViewBottom) {
  OpenWindow();
  Frame()->ShowPage(1, 5);
  EXPECT_EQ(PageY(), 5 - 3197);
  win->SetSize(700, 732);  // the frame 700 high: the view would reach past the page's end
  vorntest::RunUntilIdle();
  EXPECT_EQ(PageY(), 700 - 3697);
  EXPECT_EQ(Frame()->ScrollView()->Position(), 3697 - 700);
  float w = 0, h = 0;
  Page()->GetSize(w, h);
  EXPECT_EQ(w, 696 - 128);
  EXPECT_EQ(h, 3697);
}

TEST_F(AutoOrderSettingsFrame, TheNavigationColumnTakesTheSkinsColours) {
  struct Case {
    int skin;
    uint32_t back, lit, text;
  };
  for (const Case& c : {Case{0, 0xE3E6E9, 0xFFFFFF, 0x282828}, Case{2, 0x1D1E28, 0x31323C, 0xFFFFFF}}) {
    SCOPED_TRACE(c.skin);
    UseSkin(c.skin);
    OpenWindow();
    // Frame at (2, 30): the group header row, the lit first item, another item.
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 2 + 5, 30 + 5), autoorder::MakeColorF(c.back)))
        << vorntest::Describe(Px(win, 7, 35));
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 2 + 3, 30 + 40), autoorder::MakeColorF(c.lit)))
        << vorntest::Describe(Px(win, 5, 70));
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 2 + 3, 30 + 76), autoorder::MakeColorF(c.back)));
    EXPECT_TRUE(vorntest::ColorNear(Px(win, 2 + 60, 30 + 470), autoorder::MakeColorF(c.back))) << "below the items";
    // The item's title is written in the text colour.
    bool text = false;
    win->Redraw();
    for (int x = 2; x < 122 && !text; ++x)
      for (int y = 30 + 36; y < 30 + 72 && !text; ++y)
        text = vorntest::ColorNear(vorntest::Pixel(win, x, y), autoorder::MakeColorF(c.text), 24);
    EXPECT_TRUE(text);
    Shot(win, "skin" + std::to_string(c.skin));
    CloseWindow();
  }
  UseSkin(0);
}

}  // namespace
}  // namespace settings_test
