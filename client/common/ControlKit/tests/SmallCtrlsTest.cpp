// The kit's small controls and its message box on real forms: check boxes
// and radios telling their owner, a tip that keeps its height, a split bar
// reporting its drag, and the message box's layout and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsgBox.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "KitFormTest.h"

namespace {

using namespace korvane::kit;

// Keeps the message numbers in order of arrival and drops both parameters, so a test can compare
// the whole sequence at once.
class SmallRecorder : public baseproc {
 public:
  std::vector<int> got;
  void OnMessage(int msg, std::int64_t, std::int64_t) override { got.push_back(msg); }
};

class SmallCtrlsTest : public KitFormTest {};

TEST_F(SmallCtrlsTest, ADoubleClickOnACheckBoxIsASecondClick) {
  auto* check = new TCheck();
  check->SetPos(10, 10);
  check->SetSize(120, 20);
  check->SetText(L"Confirm");
  form->AddInline(check);
  SmallRecorder owner;
  check->Owner = &owner;
  Click(20, 20);
  // The double click must act as a full second click: it toggles the box back and sends the same
  // pair of messages again, 1361 before 1329.
  Click(20, 20, 2);
  EXPECT_EQ(owner.got, (std::vector<int>{1361, 1329, 1361, 1329}));
  EXPECT_FALSE(check->GetChecked()) << "toggled twice";
}

TEST_F(SmallCtrlsTest, ACheckedRadioStaysSilent) {
  auto* radio = new TRadio();
  radio->SetPos(10, 40);
  radio->SetSize(120, 20);
  form->AddInline(radio);
  SmallRecorder owner;
  radio->Owner = &owner;
  int clicks = 0;
  radio->ClickOwner = &clicks;
  radio->OnClick = [](void* o, TRadio*) { ++*static_cast<int*>(o); };
  Click(20, 50);
  EXPECT_TRUE(radio->GetChecked());
  // The second click finds the radio already checked. It neither unchecks it nor tells anyone: the
  // owner's list stays at one pair and the callback's count at 1.
  Click(20, 50);
  EXPECT_TRUE(radio->GetChecked());
  EXPECT_EQ(owner.got, (std::vector<int>{1361, 1329}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SmallCtrlsTest, ATipKeepsItsTallerHeight) {
  InstallIconFont(GetMouseIconFont(), vorntest::InstallDir());
  auto* tip = new TTipForm(form, true);
  tip->ShowTip(L"first line\nsecond line", 100, 100);
  vorntest::RunUntilIdle();
  const int tall = tip->TipHeight;
  EXPECT_GT(tall, 24);
  // The same tip is shown again with less text. Its height must not shrink to one line, so the
  // value noted after the two-line text still holds.
  tip->ShowTip(L"one line", 100, 100);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tip->TipHeight, tall);
  EXPECT_GT(tip->TipWidth, 10);
  tip->HideTip();
}

TEST_F(SmallCtrlsTest, ASplitBarDraggedRightReportsANegativeOffset) {
  struct Spi : SplitSpi {
    int total = 0, calls = 0;
    // Sums the offsets and counts the calls, which together tell steps from distances: offsets
    // measured from the press would add up to -5 - 10 = -15, not -10.
    void OnSplitMove(SplitBar*, int offset) override { total += offset, ++calls; }
  } spi;
  auto* bar = new SplitBar();
  bar->SetPos(100, 0);
  bar->SetSize(4, 300);
  bar->Spi = &spi;
  form->AddInline(bar);
  vorntest::MouseMove(form, 101, 100);
  vorntest::MouseDown(form, 101, 100);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(bar->Dragging);
  // Two moves of 5 to the right are queued without an idle run between them, and each is still
  // reported by its own call.
  vorntest::MouseMove(form, 106, 100);
  vorntest::MouseMove(form, 111, 100);
  vorntest::RunUntilIdle();
  vorntest::MouseUp(form, 111, 100);
  vorntest::RunUntilIdle();
  EXPECT_EQ(spi.total, -10);
  EXPECT_EQ(spi.calls, 2);
  EXPECT_FALSE(bar->Dragging);
}

// A fixed width in place of real text measuring keeps the expected rectangles independent of the
// installed fonts.
float FixedWidth(const std::wstring&) { return 100; }

TEST(MsgBoxLayoutTest, OneLineOneButtonAndTheOtherRows) {
  // A width of 100 fits one row of 24, from 45 to 69. The button follows 20 below the text, at 89,
  // is 23 high, and the box ends 17 under it: 112 + 17 = 129.
  const MsgBoxLayout one = LayoutMsgBox(L"Order sent", 0, 0, &FixedWidth);
  EXPECT_EQ(one.TextRect.left, 19);
  EXPECT_EQ(one.TextRect.top, 45);
  EXPECT_EQ(one.TextRect.right, 230);
  EXPECT_EQ(one.TextRect.bottom, 69);
  EXPECT_EQ(one.LeftButtonRect.left, 88);
  EXPECT_EQ(one.LeftButtonRect.top, 89);
  EXPECT_EQ(one.LeftButtonRect.right, 160);
  EXPECT_EQ(one.LeftButtonRect.bottom, 112);
  EXPECT_EQ(one.BoxHeight, 129);
  EXPECT_EQ(one.RightButtonRect.right, 0) << "no right button";

  // Two lines (the second empty), two buttons, a check row and 3 options.
  const MsgBoxLayout full = LayoutMsgBox(L"Close both?\n", 0x11, 3, &FixedWidth);
  // The empty second line still takes its 24, so the text ends at 40 + 2 * 24 = 88, and the rows
  // below are counted from there.
  EXPECT_EQ(full.TextRect.top, 40);
  EXPECT_EQ(full.TextRect.bottom, 88);
  EXPECT_EQ(full.CheckRect.top, 88 + 20 + 25 + 15);
  EXPECT_EQ(full.LeftButtonRect.top, 88 + 20 + 25 + 46);
  EXPECT_EQ(full.RightButtonRect.left, 140);
  // A long line wraps: 24 for each 230 units begun.
  const MsgBoxLayout wide = LayoutMsgBox(L"x", 0, 0, [](const std::wstring&) { return 500.0f; });
  // 500 / 230 is a little over 2, so a third row is begun: 3 * 24 = 72.
  EXPECT_EQ(wide.TextRect.bottom - wide.TextRect.top, 72);
}

TEST_F(SmallCtrlsTest, EscEndsTheBoxByItsButtons) {
  TCoverBothBox launcher;
  launcher.Texts = {L"Buy", L"Sell"};
  struct Case {
    int flags;
    int key;
    int result;
  } cases[] = {{0x1, VK_ESCAPE, 1}, {0x0, VK_ESCAPE, 0}, {0x1, VK_RETURN, 0}};
  // With two buttons Esc gives 1 and Return gives 0; with one button Esc gives 0, the left
  // button's result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    VornMsgBoxCtrl* box = launcher.Build(form, L"Close the position?", L"Confirm", nullptr, c.flags, nullptr, 0);
    int x = 0, y = 0;
    box->Form->GetPos(x, y);
    // The division is done in integers: 249 / 2 = 124, so x = 250 - 124 = 126.
    EXPECT_EQ(x, 50 + 200 - 249 / 2) << "centred on the owner form";
    // Queued now, taken by the modal run once the left button has the focus.
    vorntest::KeyDown(box->Form, c.key);
    vorntest::KeyUp(box->Form, c.key);
    EXPECT_EQ(TCoverBothBox::Run(box), c.result);
    // Lets the finished box's remaining messages run out before the next case builds its own.
    vorntest::RunUntilIdle();
  }
}

}  // namespace
