// The menu view on real pop-up forms: layout and fitting, hot-key labels from
// the window layer's key names, keyboard and pointer navigation through
// sub-menus, choosing, closing on focus loss and on a close request, and
// the drawn rows.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCMenuView.h"
#include "platform/window/Window.h"

namespace window = platform::window;

namespace {

class ViewCommands : public VCCallback {
 public:
  std::vector<std::pair<void*, unsigned>> got;
  void OnCommand(void* sender, unsigned id) { got.push_back({sender, id}); }
};

VLForm* FormOf(VCMenu* m) { return m->GetView() ? m->GetView()->GetOwnerForm() : nullptr; }

bool HasView(void* m) { return static_cast<VCMenu*>(m)->GetView() != nullptr; }
bool HasNoView(void* m) { return static_cast<VCMenu*>(m)->GetView() == nullptr; }

void Key(VLForm* form, unsigned vkey) {
  vorntest::KeyDown(form, vkey);
  vorntest::KeyUp(form, vkey);
  vorntest::RunUntilIdle();
}

class MenuViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    menu = new VCMenu(nullptr, VC_MENUTEMP_0);
    menu->InsertMenu(-1, L"Alpha", 1, 0, 1);     // 0
    menu->InsertMenu(-1, L"-", 0);               // 1
    menu->InsertMenu(-1, L"Beta", 2);            // 2, disabled below
    menu->InsertMenu(-1, L"Gamma", 3);           // 3
    menu->InsertMenu(-1, L"More", 4);            // 4, sub-menu
    menu->InsertMenu(-1, L"Hidden", 5);          // 5, hidden
    menu->SetEnabled(2, 0);
    menu->SetVisible(5, 0);
    sub = menu->CreateSubMenu(4);
    sub->InsertMenu(-1, L"Sub one", 41, 0, 1, 1);
    sub->InsertMenu(-1, L"Sub two", 42, 0, 1, 1);
    sub->SetChecked(0, 1);
    menu->SetOnCommand(&topCmds, static_cast<VCOnMenuCommand>(&ViewCommands::OnCommand));
    sub->SetOnCommand(&subCmds, static_cast<VCOnMenuCommand>(&ViewCommands::OnCommand));
  }
  void TearDown() override {
    delete menu;
    vorntest::RunUntilIdle();
  }
  void ShowMenu() {
    menu->Show(100, 100);
    vorntest::RunUntilIdle();
    ASSERT_NE(menu->GetView(), nullptr);
  }
  // Row tops as the view draws them: top margin 2, items 25, separators 5.
  static int RowMiddle(int visibleRowsBefore, int separatorsBefore) {
    return 2 + 25 * visibleRowsBefore + 5 * separatorsBefore + 12;
  }
  VCMenu* menu = nullptr;
  VCMenu* sub = nullptr;
  ViewCommands topCmds, subCmds;
};

// A menu shown right after a form first appears stays open: the desktop's
// late notice that the form got the focus must not take it from the menu.
TEST_F(MenuViewTest, MenuShownRightAfterItsFormAppearsStaysOpen) {
  auto* owner = new VLForm(nullptr);
  owner->SetSize(200, 150);
  owner->SetPos(300, 300);
  owner->Show();
  menu->Show(320, 320);  // before the loop has run
  struct Wait {
    int64_t until;
    static int64_t Now() {
      timespec ts;
      clock_gettime(CLOCK_MONOTONIC, &ts);
      return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
  } wait{Wait::Now() + 300};
  vorntest::RunUntil([](void* a) { return Wait::Now() >= static_cast<Wait*>(a)->until; }, &wait);
  ASSERT_NE(menu->GetView(), nullptr) << "the menu closed itself";
  EXPECT_TRUE(FormOf(menu)->IsShow());
  EXPECT_TRUE(FormOf(menu)->GetHwnd()->HasFocus());
  menu->Hide();
  delete owner;
}

TEST_F(MenuViewTest, LayoutHeightWidthAndPosition) {
  VCMenu small(nullptr, VC_MENUTEMP_0);
  small.InsertMenu(-1, L"A", 1);
  small.InsertMenu(-1, L"-", 0);
  small.InsertMenu(-1, L"B", 2);
  small.Show(50, 60);
  vorntest::RunUntilIdle();
  VCMenuView* view = small.GetView();
  ASSERT_NE(view, nullptr);
  float w, h;
  view->GetSize(w, h);
  EXPECT_EQ(h, 2 + 25 + 5 + 25 + 2);
  EXPECT_GT(w, 96);
  EXPECT_LT(w, 140);
  int x, y;
  view->GetOwnerForm()->GetPos(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_TRUE(view->IsFocus());
  EXPECT_EQ(view->GetHover(), -1);
  small.Hide();
  EXPECT_EQ(small.GetView(), nullptr);
}

TEST_F(MenuViewTest, OpensLeftAndUpNearTheWorkAreaEdge) {
  auto monitors = window::GetMonitors();
  ASSERT_FALSE(monitors.empty());
  double scale = ComGetDPIMulti(1);
  int right = int(monitors[0].work.right / scale);
  int bottom = int(monitors[0].work.bottom / scale);
  menu->Show(right - 5, bottom - 5);
  vorntest::RunUntilIdle();
  float w, h;
  menu->GetView()->GetSize(w, h);
  int x, y;
  FormOf(menu)->GetPos(x, y);
  // The fitting uses the measured width, the form its whole part.
  EXPECT_NEAR(x, right - 5 - w, 1);
  EXPECT_NEAR(y, bottom - 5 - h, 1);
}

TEST_F(MenuViewTest, SubMenuNearTheRightEdgeOpensOnTheParentsLeft) {
  auto monitors = window::GetMonitors();
  ASSERT_FALSE(monitors.empty());
  double scale = ComGetDPIMulti(1);
  int right = int(monitors[0].work.right / scale);
  float tw, th;
  menu->Show(100, 100);
  menu->GetView()->GetSize(tw, th);
  menu->Show(right - int(tw) - 1, 100);  // the top menu just fits
  vorntest::RunUntilIdle();
  Key(FormOf(menu), VK_END);
  Key(FormOf(menu), VK_RIGHT);
  ASSERT_NE(sub->GetView(), nullptr);
  int tx, ty, sx, sy;
  FormOf(menu)->GetPos(tx, ty);
  FormOf(sub)->GetPos(sx, sy);
  float sw, sh;
  sub->GetView()->GetSize(sw, sh);
  EXPECT_LT(sx, tx);
  EXPECT_NEAR(sx + sw, tx + 2, 1);  // overlapping the parent by the margins
}

TEST_F(MenuViewTest, HotKeyLabelsUseTheWindowLayerKeyNames) {
  struct Case {
    unsigned short hotKey;
    std::wstring expect;
  } cases[] = {
      {0, L""},
      {VC_HOTKEY_CTRL | 'O', L"Ctrl+O"},
      {VC_HOTKEY_SHIFT | VC_HOTKEY_CTRL | VC_HOTKEY_ALT | VK_F5, L"Shift+Ctrl+Alt+F5"},
      {VK_HOME, L"Home"},  // 0x21-0x2F take the extended bit by themselves
      {VC_HOTKEY_CTRL | VK_DELETE, L"Ctrl+Delete"},
  };
  for (const Case& c : cases) {
    wchar_t buf[64];
    unsigned n = VCMenuView::FormatHotKey(c.hotKey, buf, 64);
    EXPECT_EQ(std::wstring(buf), c.expect) << c.hotKey;
    EXPECT_EQ(n, c.expect.size());
  }
  EXPECT_EQ(std::wstring(L"Ctrl+") + window::KeyName('O'), L"Ctrl+O");
  wchar_t tiny[3];
  EXPECT_EQ(VCMenuView::FormatHotKey(VC_HOTKEY_CTRL | 'O', tiny, 3), 6u);
  EXPECT_EQ(std::wstring(tiny), L"Ct");
}

TEST_F(MenuViewTest, KeyboardNavigation) {
  // Visible rows: Alpha, -, Beta (disabled), Gamma, More; Hidden takes no row.
  struct Step {
    unsigned key;
    int hover;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"down from none, skipping separator and disabled, wrapping",
       {{VK_DOWN, 0}, {VK_DOWN, 3}, {VK_DOWN, 4}, {VK_DOWN, 0}}},
      {"up from none takes the last visible", {{VK_UP, 4}, {VK_UP, 3}, {VK_UP, 0}, {VK_UP, 4}}},
      {"home and end", {{VK_END, 4}, {VK_HOME, 0}}},
      {"other keys do nothing", {{'A', -1}, {VK_TAB, -1}}},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    VLForm* form = FormOf(menu);
    for (const Step& s : c.steps) {
      Key(form, s.key);
      ASSERT_NE(menu->GetView(), nullptr) << c.name;
      EXPECT_EQ(menu->GetView()->GetHover(), s.hover) << c.name << " key " << s.key;
    }
    menu->Hide();
    vorntest::RunUntilIdle();
  }
}

TEST_F(MenuViewTest, RightLeftEscAndEnterThroughASubMenu) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VLForm* form = FormOf(menu);
  Key(form, VK_END);  // More
  Key(form, VK_RIGHT);
  ASSERT_NE(sub->GetView(), nullptr);
  EXPECT_EQ(sub->GetView()->GetHover(), 0);  // opened by keyboard: first visible item
  EXPECT_TRUE(sub->GetView()->IsFocus());
  int sx, sy, tx, ty;
  FormOf(sub)->GetPos(sx, sy);
  FormOf(menu)->GetPos(tx, ty);
  float tw, th;
  menu->GetView()->GetSize(tw, th);
  EXPECT_EQ(sx, tx + int(tw - 2));
  EXPECT_EQ(sy, ty + 25 + 5 + 25 + 25);  // rows before More

  Key(FormOf(sub), VK_LEFT);
  EXPECT_EQ(sub->GetView(), nullptr);
  ASSERT_NE(menu->GetView(), nullptr);
  EXPECT_EQ(menu->GetView()->GetHover(), 4);
  EXPECT_TRUE(menu->GetView()->IsFocus());

  Key(form, VK_RETURN);  // Enter on a sub-menu row opens it
  ASSERT_NE(sub->GetView(), nullptr);
  Key(FormOf(sub), VK_ESCAPE);  // only that level closes
  EXPECT_EQ(sub->GetView(), nullptr);
  ASSERT_NE(menu->GetView(), nullptr);

  Key(form, VK_RIGHT);
  Key(FormOf(sub), VK_DOWN);
  Key(FormOf(sub), VK_RETURN);  // choose "Sub two" from the timer
  ASSERT_TRUE(vorntest::RunUntil(HasNoView, menu, 3000));
  EXPECT_EQ(sub->GetView(), nullptr);
  ASSERT_EQ(subCmds.got.size(), 1u);
  EXPECT_EQ(subCmds.got[0].first, sub);
  EXPECT_EQ(subCmds.got[0].second, 42u);
  EXPECT_TRUE(topCmds.got.empty());
  EXPECT_FALSE(sub->GetChecked(0));  // radio group moved to the chosen item
  EXPECT_TRUE(sub->GetChecked(1));
}

TEST_F(MenuViewTest, EscInTheTopMenuClosesIt) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  Key(FormOf(menu), VK_LEFT);  // nothing in a top menu
  EXPECT_NE(menu->GetView(), nullptr);
  Key(FormOf(menu), VK_ESCAPE);
  EXPECT_EQ(menu->GetView(), nullptr);
}

TEST_F(MenuViewTest, PointerHoverOpensAndClosesSubMenus) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VLForm* form = FormOf(menu);
  VCMenuView* view = menu->GetView();
  // Hit rows are measured from 0, not from the top margin.
  vorntest::MouseMove(form, 20, 10);
  vorntest::RunUntilIdle();
  EXPECT_EQ(view->GetHover(), 0);
  vorntest::MouseMove(form, 20, RowMiddle(3, 1));  // More
  vorntest::RunUntilIdle();
  EXPECT_EQ(view->GetHover(), 4);
  ASSERT_TRUE(vorntest::RunUntil(HasView, sub, 3000));
  EXPECT_EQ(sub->GetView()->GetHover(), -1);  // opened by the pointer: no row highlighted
  vorntest::MouseMove(form, 20, RowMiddle(2, 1));  // Gamma
  vorntest::RunUntilIdle();
  EXPECT_EQ(view->GetHover(), 3);
  ASSERT_TRUE(vorntest::RunUntil(HasNoView, sub, 3000));
  EXPECT_NE(menu->GetView(), nullptr);
}

TEST_F(MenuViewTest, HitTestEdges) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VCMenuView* view = menu->GetView();
  float w, h;
  view->GetSize(w, h);
  struct Case {
    int x, y, expect;
  } cases[] = {
      {1, 10, -1},                  // left margin
      {20, 1, -1},                  // top margin
      {20, 25, 0},                  // last unit of Alpha's hit range
      {20, 26, -1},                 // separator
      {20, 40, -1},                 // Beta is disabled
      {20, 58, 3},                  // Gamma
      {20, int(h) - 3, -1},         // lowest units of the last row hit nothing
      {int(w) - 1, 10, -1},         // right margin
  };
  for (const Case& c : cases) EXPECT_EQ(view->HitTest(c.x, c.y), c.expect) << c.x << "," << c.y;
}

TEST_F(MenuViewTest, ClickingDisabledOrSeparatorChoosesNothing) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VLForm* form = FormOf(menu);
  for (int y : {RowMiddle(1, 0) - 8, RowMiddle(1, 1)}) {  // separator, Beta
    vorntest::MouseMove(form, 20, y);
    vorntest::MouseDown(form, 20, y);
    vorntest::MouseUp(form, 20, y);
    vorntest::RunUntilIdle();
    EXPECT_EQ(menu->GetView()->GetHover(), -1);
  }
  window::WaitMessage(30);
  vorntest::RunUntilIdle();
  EXPECT_NE(menu->GetView(), nullptr);
  EXPECT_TRUE(topCmds.got.empty());
}

TEST_F(MenuViewTest, ClickChoosesAndTogglesBeforeTheHandler) {
  struct Checker : ViewCommands {
    VCMenu* m = nullptr;
    bool checkedAtCall = false;
    bool viewAtCall = true;
    void OnCmd(void* s, unsigned id) {
      checkedAtCall = m->GetChecked(0);
      viewAtCall = m->GetView() != nullptr;
      OnCommand(s, id);
    }
  } checker;
  checker.m = menu;
  menu->SetOnCommand(&checker, static_cast<VCOnMenuCommand>(&Checker::OnCmd));
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VLForm* form = FormOf(menu);
  vorntest::MouseMove(form, 20, 12);
  vorntest::MouseDown(form, 20, 12);
  vorntest::MouseUp(form, 20, 12);
  ASSERT_TRUE(vorntest::RunUntil(HasNoView, menu, 3000));
  ASSERT_EQ(checker.got.size(), 1u);
  EXPECT_EQ(checker.got[0].second, 1u);
  EXPECT_TRUE(checker.checkedAtCall);
  EXPECT_FALSE(checker.viewAtCall);
}

TEST_F(MenuViewTest, FocusLeavingClosesEveryLevel) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  Key(FormOf(menu), VK_END);
  Key(FormOf(menu), VK_RIGHT);
  ASSERT_NE(sub->GetView(), nullptr);
  // Another window takes the focus, as a click outside the menus does (a
  // shown one: a hidden window never holds the keyboard).
  auto* other = new VLForm(nullptr);
  other->SetPos(600, 400);
  other->SetSize(80, 60);
  other->Show();
  other->GetHwnd()->SetFocus();
  const bool closed = vorntest::RunUntil(HasNoView, menu, 3000);
  other->Close();
  ASSERT_TRUE(closed);
  EXPECT_EQ(sub->GetView(), nullptr);
  EXPECT_TRUE(topCmds.got.empty());
}

TEST_F(MenuViewTest, CloseRequestToTheMenuWindowDropsTheLevel) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::Close;
  e.window = FormOf(menu)->GetHwnd();
  window::InjectEvent(e);
  ASSERT_TRUE(vorntest::RunUntil(HasNoView, menu, 3000));
  ASSERT_NO_FATAL_FAILURE(ShowMenu());  // a new view and form
  menu->Hide();
}

TEST_F(MenuViewTest, DrawsHighlightSeparatorAndBackground) {
  ASSERT_NO_FATAL_FAILURE(ShowMenu());
  VLForm* form = FormOf(menu);
  Key(form, VK_DOWN);  // Alpha highlighted
  form->Redraw();
  VCMenuTheme* theme = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0);
  D3DCOLORVALUE back, selBack, sep;
  theme->GetBackColor(back);
  theme->GetSelBackColor(selBack);
  theme->GetSeparatorColor(sep);
  D3DCOLORVALUE blended{back.r + (selBack.r - back.r) * selBack.a, back.g + (selBack.g - back.g) * selBack.a,
                        back.b + (selBack.b - back.b) * selBack.a, 1};
  float w, h;
  menu->GetView()->GetSize(w, h);
  int right = int(w) - 6;
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, right, 4), blended, 3))
      << vorntest::Describe(vorntest::Pixel(form, right, 4));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, right, RowMiddle(2, 1)), back, 3))
      << vorntest::Describe(vorntest::Pixel(form, right, RowMiddle(2, 1)));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, right, 2 + 25 + 2), sep, 3))
      << vorntest::Describe(vorntest::Pixel(form, right, 2 + 25 + 2));

  // The tick of a checked auto-check item, in the row's text colour.
  auto tickPixels = [&](const D3DCOLORVALUE& c) {
    int n = 0;
    for (int y = 2; y < 27; ++y)
      for (int x = 10; x <= 24; ++x) n += vorntest::ColorNear(vorntest::Pixel(form, x, y), c, 20) ? 1 : 0;
    return n;
  };
  D3DCOLORVALUE selText;
  theme->GetSelTextColor(selText);
  EXPECT_EQ(tickPixels(selText), 0);
  menu->SetChecked(0, 1);
  form->Redraw();
  EXPECT_GT(tickPixels(selText), 4);
}

}  // namespace
