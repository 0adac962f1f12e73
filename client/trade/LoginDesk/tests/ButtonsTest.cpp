// The login windows' buttons and tab strip drawn on a real form: the link
// underline, the disabled look, the caption beside a triangle, and which
// clicks on the strip reach the form.
#include "Buttons.h"
#include "ControlsFixture.h"

namespace logintest {
namespace {

using logindesk::TButton;

class ButtonsTest : public ControlsTest {
 protected:
  // The underline row (y = h - 1) of a button at (bx, by), either pixel row
  // the aliased line may fall on, near the caption colour at x.
  bool UnderlinedAt(int bx, int by, int h, int x, const D3DCOLORVALUE& caption) {
    return vorntest::ColorNear(Px(login, bx + x, by + h - 1), caption, 8) ||
           vorntest::ColorNear(Px(login, bx + x, by + h - 2), caption, 8);
  }
};

TEST_F(ButtonsTest, ALinkUnderlinesItsCaptionOnlyWhileHovered) {
  struct Case {
    int align;
    int inside;   // x in the button that the underline covers
    int outside;  // x it leaves alone (-1: none, the whole width)
  } cases[] = {{0, 3, 150}, {2, 196, 40}, {1, 3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    TButton* link = logindesk::NewButton(nullptr, L"LOGIN", TButton::kLink);
    link->Align = c.align;
    Put(link, 10, 100, 200, 30);
    vorntest::MouseMove(login, 400, 300);
    vorntest::RunUntilIdle();
    EXPECT_FALSE(UnderlinedAt(10, 100, 30, c.inside, Entry(19))) << "not hovered";

    vorntest::MouseMove(login, 110, 110);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(link->Hover);
    EXPECT_TRUE(UnderlinedAt(10, 100, 30, c.inside, Entry(19)));
    if (c.outside >= 0) EXPECT_FALSE(UnderlinedAt(10, 100, 30, c.outside, Entry(19))) << "only the caption's width";
    else EXPECT_TRUE(UnderlinedAt(10, 100, 30, 196, Entry(19))) << "a centred caption: the whole width";

    vorntest::MouseMove(login, 400, 300);
    vorntest::RunUntilIdle();
    EXPECT_FALSE(link->Hover);
    EXPECT_FALSE(UnderlinedAt(10, 100, 30, c.inside, Entry(19)));
    login->DelInline(link);
    delete link;
  }
}

TEST_F(ButtonsTest, ADisabledButtonOfAnyKindShowsTheDisabledColours) {
  for (int kind : {TButton::kPlain, TButton::kLink, TButton::kTriangle}) {
    SCOPED_TRACE(kind);
    TButton* button = logindesk::NewButton(nullptr, L"LOGIN", kind);
    button->TriangleRect = {2, 10, 12, 20};
    Put(button, 10, 10, 200, 30);
    button->SetEnabled(0);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(PxNear(login, 205, 12, Entry(18)))
        << vorntest::Describe(Px(login, 205, 12));
    EXPECT_GT(CountNear(login, 60, 12, 170, 38, Entry(3), 30), 5) << "the caption in entry 3";
    EXPECT_EQ(CountNear(login, 60, 12, 170, 38, Entry(19), 2), 0);
    login->DelInline(button);
    delete button;
  }
}

TEST_F(ButtonsTest, ATriangleOnTheRightKeepsTheCaptionTwoPixelsLeftOfIt) {
  TButton* button = logindesk::NewButton(nullptr, L"LOGIN", TButton::kTriangle);
  button->TriangleDirection = 3;
  button->TriangleRect = {170, 10, 180, 20};
  button->Align = 2;
  Put(button, 10, 10, 200, 30);
  EXPECT_TRUE(PxNear(login, 10 + 172, 10 + 15, Entry(4), 8)) << "the triangle";
  // Caption pixels are dark; the grey triangle blended into the yellow is not.
  EXPECT_GT(CountNear(login, 10 + 120, 10, 10 + 168, 40, Entry(19), 80), 10) << "the caption ends left of it";
  EXPECT_EQ(CountNear(login, 10 + 168, 10, 10 + 200, 40, Entry(19), 80), 0) << "two pixels before the triangle";
}

TEST_F(ButtonsTest, TheTabStripTellsItsFormOnlyAboutANewTab) {
  auto* strip = new logindesk::TabButton();
  strip->SetFrameColor(Entry(1), VC_STATUS_ALL);
  Put(strip, 10, 10, 301, 30);
  EXPECT_TRUE(PxNear(login, 10 + 150, 10 + 15, Entry(3))) << "background only";
  ClickOn(login, 10 + 150, 10 + 15);
  EXPECT_TRUE(login->got.empty());

  int data[3];
  strip->AddTab(0, L"Single", &data[0]);
  strip->AddTab(1, L"Several", &data[1]);
  strip->AddTab(1, L"Again", &data[2]);
  ASSERT_EQ(strip->Tabs().size(), 2u);
  EXPECT_EQ(strip->Tabs().at(1).text, L"Several") << "an existing id changes nothing";
  EXPECT_EQ(strip->GetTabData(1), &data[1]);
  strip->RedrawLater();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(PxNear(login, 10 + 4, 10 + 26, Entry(14))) << "the selected tab";
  EXPECT_TRUE(PxNear(login, 10 + 154, 10 + 26, Entry(3)));

  ClickOn(login, 10 + 40, 10 + 15);
  EXPECT_TRUE(login->got.empty()) << "the selected tab again";
  ClickOn(login, 10 + 250, 10 + 15);
  ASSERT_EQ(login->got.size(), 1u);
  EXPECT_EQ(login->got[0].event, 1028);
  EXPECT_EQ(login->got[0].value, 1);
  EXPECT_EQ(login->got[0].sender, static_cast<void*>(strip));
  EXPECT_EQ(strip->Selected(), 1);
}

}  // namespace
}  // namespace logintest
