// The list control on an off-screen form: splitting inserted text into rows,
// lookups, the selection rules under plain, Shift and Ctrl clicks, check
// boxes, the scroll bar's appearance, wheel and keyboard moves, and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Internals.h"
#include "ControlFormTest.h"
#include "TestForms.h"
#include "korvane/vorn/VCListCtrl.h"
#include "platform/window/Window.h"

using vorntest::ColorNear;
using vorntest::Describe;
using vorntest::Pixel;

namespace {

class List : public VCListCtrl {
 public:
  explicit List(char autoCheck = 0) : VCListCtrl(autoCheck) {}
  using VCListCtrl::GetViewCount;
};

std::vector<std::wstring> Rows(const VCListCtrl& list) {
  std::vector<std::wstring> out;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    wchar_t buf[64];
    list.GetString(i, buf, 64);
    out.emplace_back(buf);
  }
  return out;
}

std::vector<int> ListSelected(const VCListCtrl& list) {
  std::vector<int> out(list.GetSelecteds(nullptr, 0));
  list.GetSelecteds(out.data(), unsigned(out.size()));
  return out;
}

class ListCtrlTest : public ControlFormTest {
 protected:
  ListCtrlTest() : ControlFormTest(300, 300) {}
  // A list at (10, 10); its page starts at (12, 12).
  List* Make(float w, float h, char autoCheck = 0, int rows = 0) {
    List* list = new List(autoCheck);
    list->SetPos(10, 10);
    list->SetSize(w, h);
    form->AddInline(list);
    owned.push_back(list);
    for (int i = 0; i < rows; ++i) list->InsertString(unsigned(i), (L"row " + std::to_wstring(i)).c_str(), nullptr);
    vorntest::RunUntilIdle();
    return list;
  }
  // Clicks the middle of a row (row height 24, no scrolling), with modifiers held.
  void ClickRow(int row, std::vector<unsigned> modifiers = {}, int x = 60) {
    for (unsigned m : modifiers) vorntest::KeyDown(form, m);
    int y = 12 + row * 24 + 12;
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
    for (unsigned m : modifiers) vorntest::KeyUp(form, m);
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  void Wheel(int x, int y, int notches) {
    vorntest::MouseMove(form, x, y);  // the wheel goes to the control under the cursor
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::MouseWheel;
    e.window = form->GetHwnd();
    e.x = int(x * vorn::ScaleX());
    e.y = int(y * vorn::ScaleY());
    e.wheelY = notches;
    platform::window::InjectEvent(e);
    vorntest::RunUntilIdle();
  }
};

TEST_F(ListCtrlTest, InsertSplitsLines) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> rows;
  };
  const Case cases[] = {
      {L"a\r\n\r\nb", {L"a", L"b"}},
      {L"", {L""}},
      {L"\nx", {L"", L"x"}},
      {L"a\r\n", {L"a"}},
      {L"one\rtwo\nthree", {L"one", L"two", L"three"}},
  };
  for (const Case& c : cases) {
    VCListCtrl list;
    list.InsertString(0, c.text, nullptr);
    EXPECT_EQ(Rows(list), c.rows);
  }
  VCListCtrl list;
  list.InsertString(0, nullptr, nullptr);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(ListCtrlTest, InsertPositionsLookupsAndData) {
  VCListCtrl list;
  int a = 0, b = 0;
  list.InsertString(0, L"alpha\nbeta\ngamma", &a);
  list.InsertString(10, L"omega", &b);
  list.InsertString(1, L"alps", &b);
  EXPECT_EQ(Rows(list), (std::vector<std::wstring>{L"alpha", L"alps", L"beta", L"gamma", L"omega"}));
  EXPECT_EQ(list.GetData(0), &a);
  EXPECT_EQ(list.GetData(2), &a);
  EXPECT_EQ(list.GetData(1), &b);
  EXPECT_EQ(list.GetData(5), nullptr);
  EXPECT_EQ(list.GetData(-1), nullptr);
  struct Lookup {
    const wchar_t* text;
    int find, like;
  };
  const Lookup lookups[] = {{L"alps", 1, 1}, {L"al", -1, 0}, {L"", -1, 0}, {L"gam", -1, 3}, {L"zeta", -1, -1},
                            {nullptr, -1, -1}};
  for (const Lookup& l : lookups) {
    EXPECT_EQ(list.FindIndex(l.text), l.find);
    EXPECT_EQ(list.LikeIndex(l.text), l.like);
  }
  wchar_t buf[4] = L"xyz";
  EXPECT_EQ(list.GetString(0, buf, 3), 5u);
  EXPECT_STREQ(buf, L"al");
  EXPECT_EQ(list.GetString(9, buf, 4), 0u);
  list.DeleteString(9);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCount(), 4u);
  EXPECT_EQ(list.FindIndex(L"alps"), 0);
}

TEST_F(ListCtrlTest, SelectionRules) {
  List* list = Make(150, 260, 0, 10);
  ASSERT_EQ(list->GetScrollBar()->IsShow(), 0);
  struct Step {
    int row;
    std::vector<unsigned> mods;
    std::vector<int> selected;
  };
  const Step steps[] = {
      {5, {}, {5}},
      {8, {VK_SHIFT}, {5, 6, 7, 8}},
      {6, {VK_CONTROL}, {5, 7, 8}},       // removed; the anchor stays at 5
      {3, {VK_SHIFT}, {3, 4, 5}},          // ranges from the anchor 5
      {9, {VK_CONTROL}, {3, 4, 5, 9}},     // added: the anchor becomes 9
      {7, {VK_SHIFT}, {7, 8, 9}},
      {2, {}, {2}},
  };
  for (const Step& s : steps) {
    ClickRow(s.row, s.mods);
    EXPECT_EQ(ListSelected(*list), s.selected) << "row " << s.row;
  }
  ClickRow(5);
  ClickRow(8, {VK_SHIFT});
  int two[2] = {-1, -1};
  EXPECT_EQ(list->GetSelecteds(two, 2), 4u);
  EXPECT_EQ(two[0], 5);
  EXPECT_EQ(two[1], 6);

  list->SetMulitSel(0);
  ClickRow(2, {VK_SHIFT});
  EXPECT_EQ(ListSelected(*list), std::vector<int>{2});
  ClickRow(4, {VK_CONTROL});
  EXPECT_EQ(ListSelected(*list), std::vector<int>{4});
}

TEST_F(ListCtrlTest, NumbersSurviveDeletion) {
  List* list = Make(150, 260, 0, 10);
  ClickRow(5);
  list->DeleteString(2);
  EXPECT_EQ(list->IsSelected(5), 1);
  wchar_t buf[16];
  list->GetString(5, buf, 16);
  EXPECT_STREQ(buf, L"row 6");
}

TEST_F(ListCtrlTest, CheckBoxColumnTogglesWithoutSelecting) {
  List* list = Make(150, 260, 1, 5);
  EXPECT_EQ(list->IsAutoCheck(), 1);
  ClickRow(1, {}, 12 + 5);
  EXPECT_EQ(list->IsChecked(1), 1);
  EXPECT_TRUE(ListSelected(*list).empty());
  ClickRow(3, {}, 12 + 5);
  ClickRow(1, {}, 12 + 5);
  std::vector<int> checked(list->GetCheckeds(nullptr, 0));
  list->GetCheckeds(checked.data(), unsigned(checked.size()));
  EXPECT_EQ(checked, std::vector<int>{3});
  ClickRow(1, {}, 12 + 30);  // beyond the box column: selects
  EXPECT_EQ(ListSelected(*list), std::vector<int>{1});
  EXPECT_EQ(list->IsChecked(1), 0);
}

TEST_F(ListCtrlTest, ScrollBarShowsOnlyWhileNeeded) {
  List* list = Make(150, 104, 0, 3);  // page 100; content 3 * 24 + 8 = 80
  VCScrollBar* bar = list->GetScrollBar();
  EXPECT_EQ(bar->IsShow(), 0);
  float w, h;
  list->GetPageSize(w, h);
  EXPECT_EQ(w, 146);
  list->InsertString(3, L"row 3", nullptr);  // content 104
  EXPECT_EQ(bar->IsShow(), 1);
  list->GetPageSize(w, h);
  EXPECT_EQ(w, 138);
  float x, y;
  bar->GetPos(x, y);
  EXPECT_EQ(x, 141);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(bar->GetCanvasSize(), 104);
  EXPECT_EQ(bar->GetPageSize(), 100);
  list->DeleteString(0);
  EXPECT_EQ(bar->IsShow(), 0);
}

TEST_F(ListCtrlTest, WheelMovesOneRowPerMessage) {
  List* list = Make(150, 104, 0, 20);  // max position 20 * 24 + 8 - 100 = 388
  struct Step {
    int notches;
    float pos;
  };
  const Step steps[] = {{-1, 24}, {-3, 48}, {1, 24}, {1, 0}, {1, 0}};
  for (const Step& s : steps) {
    Wheel(60, 50, s.notches);
    EXPECT_EQ(list->GetScrollPos(), s.pos);
  }
  list->SetScrollPos(380);
  Wheel(60, 50, -1);
  EXPECT_EQ(list->GetScrollPos(), 388) << "limited by the bar";
  list->SetScrollPos(10);
  Wheel(60, 50, 1);
  EXPECT_EQ(list->GetScrollPos(), 0);
}

TEST_F(ListCtrlTest, KeyboardMoves) {
  List* list = Make(150, 104, 0, 50);
  EXPECT_EQ(list->GetViewCount(), 5u);
  list->SetFocus();
  vorntest::RunUntilIdle();
  struct Step {
    unsigned vkey;
    int selected;
    float pos;
  };
  const Step steps[] = {
      {VK_NEXT, 5, 44},     // (5 + 1) * 24 - 100
      {VK_NEXT, 10, 164},
      {VK_DOWN, 11, 188},
      {VK_UP, 10, 188},
      {VK_PRIOR, 5, 120},
      {VK_PRIOR, 0, 0},
      {VK_PRIOR, 0, 0},
      {VK_UP, 0, 0},
      {VK_END, 49, 1100},
      {VK_DOWN, 49, 1100},
      {VK_HOME, 0, 0},
      {VK_RIGHT, 1, 0},
      {VK_LEFT, 0, 0},
  };
  for (const Step& s : steps) {
    Key(s.vkey);
    EXPECT_EQ(ListSelected(*list), std::vector<int>{s.selected}) << s.vkey;
    EXPECT_EQ(list->GetScrollPos(), s.pos) << s.vkey;
  }
  vorntest::KeyDown(form, VK_SHIFT);
  vorntest::RunUntilIdle();
  Key(VK_DOWN);
  Key(VK_DOWN);
  vorntest::KeyUp(form, VK_SHIFT);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ListSelected(*list), (std::vector<int>{0, 1})) << "Shift ranges from the anchor, which stays";
}

TEST_F(ListCtrlTest, TopRow) {
  List* list = Make(150, 104, 0, 20);
  EXPECT_EQ(list->GetTopRow(), 0);
  list->SetTopRow(3);
  EXPECT_EQ(list->GetScrollPos(), 72);
  EXPECT_EQ(list->GetTopRow(), 3);
  EXPECT_EQ(ListSelected(*list), std::vector<int>{3});
  list->SetTopRow(19);
  EXPECT_EQ(list->GetScrollPos(), 388) << "limited to the maximum";
  list->SetTopRow(20);
  EXPECT_EQ(ListSelected(*list), std::vector<int>{19});
  VCListCtrl empty;
  EXPECT_EQ(empty.GetTopRow(), -1);
}

TEST_F(ListCtrlTest, DrawsSelectedRowsAndCheckBoxes) {
  Make(150, 104, 1, 3);
  ClickRow(1, {}, 60);
  ClickRow(2, {}, 12 + 5);
  form->Redraw();
  // Boxes: filled with the background (black), lines in the foreground colour.
  const D3DCOLORVALUE black{0, 0, 0, 1}, selBack{0.15f, 0.31f, 0.47f, 1}, grey{0.85f, 0.85f, 0.85f, 1};
  auto expect = [&](int x, int y, const D3DCOLORVALUE& c, int tol = 2) {
    EXPECT_TRUE(ColorNear(Pixel(form, x, y), c, tol)) << x << "," << y << ": " << Describe(Pixel(form, x, y));
  };
  expect(140, 12 + 2, black);            // row 0, plain
  expect(140, 12 + 24 + 2, selBack);     // row 1, selected across the page
  expect(140, 12 + 48 + 2, black);
  // Row 1's box: its black fill stands out on the selected background.
  expect(18, 12 + 24 + 12, black);
  // Row 2's box is checked: its mark crosses the box's lower middle.
  int ink = 0;
  for (int y = 12 + 48; y < 12 + 72; ++y)
    for (int x = 14; x < 30; ++x)
      if (ColorNear(Pixel(form, x, y), grey, 40)) ++ink;
  int inkUnchecked = 0;
  for (int y = 12; y < 12 + 24; ++y)
    for (int x = 14; x < 30; ++x)
      if (ColorNear(Pixel(form, x, y), grey, 40)) ++inkUnchecked;
  EXPECT_GT(ink, inkUnchecked + 5);
  // Some text ink in row 0 after the box column.
  int text = 0;
  for (int y = 12; y < 12 + 24; ++y)
    for (int x = 40; x < 130; ++x)
      if (!ColorNear(Pixel(form, x, y), black, 30)) ++text;
  EXPECT_GT(text, 5);
}

}  // namespace

namespace {

// A form deletes the controls still attached to it: two lists (one focused)
// and their scroll bars go without touching freed memory (ASan).
TEST(ListCtrlLifetime, FormDeletesAttachedListsAndBars) {
  vorntest::Prepare();
  VLForm* form = new VLForm(nullptr);
  form->SetSize(200, 200);
  for (int i = 0; i < 2; ++i) {
    auto* list = new VCListCtrl(char(i));
    list->SetPos(10, 10 + 90 * i);
    list->SetSize(100, 80);
    list->InsertString(0, L"a\nb\nc\nd\ne", nullptr);
    form->AddInline(list);
    if (i == 0) list->SetFocus();
  }
  form->Show();
  vorntest::RunUntilIdle();
  delete form;
  // A detached bar is freed by the list itself.
  auto* list = new VCListCtrl();
  list->DelChild(list->GetScrollBar());
  delete list;
}

}  // namespace
