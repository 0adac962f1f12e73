// The tab strip model: inserting several tabs at once, switching, closing
// with a veto or a redirected next tab, the add-button event on a real
// mouse press, and the strip geometry for the four positions and two layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCTabCtrl.h"

namespace {

class TabOwner : public VCCallback {
 public:
  std::vector<std::string> log;
  VCTabCtrl* tabs = nullptr;
  int redirect = -2;  // -2: leave newTab alone
  bool veto = false;
  void Switch(void*, int index) {
    log.push_back("switch " + std::to_string(index) + " from " + std::to_string(tabs->GetTab()));
  }
  void Close(void*, int index, int& newTab, char& allow) {
    log.push_back("close " + std::to_string(index) + " next " + std::to_string(newTab));
    if (redirect != -2) newTab = redirect;
    if (veto) allow = 0;
  }
  void Add(void*) { log.push_back("add"); }
};

class Tabs : public VCTabCtrl {
 public:
  using VCTabCtrl::GetAddBtnRect;
  using VCTabCtrl::GetAddBtnStatus;
  using VCTabCtrl::GetMenuBtnRect;
  using VCTabCtrl::GetPathParam;
  using VCTabCtrl::GetTabRect;
  using VCTabCtrl::IsOutTab;
  int closeHooks = 0;
  bool hookVeto = false;

 protected:
  void MsgCloseTab(int, int&, char& allow) override {
    ++closeHooks;
    if (hookVeto) allow = 0;
  }
};

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    tabs = new Tabs();
    owner.tabs = tabs;
    tabs->SetOnSwitchTab(&owner, static_cast<VCOnSwitchTab>(&TabOwner::Switch));
    tabs->SetOnCloseTab(&owner, static_cast<VCOnCloseTab>(&TabOwner::Close));
    tabs->SetOnAddTabClick(&owner, static_cast<VCOnNotify>(&TabOwner::Add));
  }
  void TearDown() override { delete tabs; }
  std::wstring Text(int i) {
    wchar_t buf[32];
    tabs->GetTabText(i, buf, 32);
    return buf;
  }
  Tabs* tabs;
  TabOwner owner;
  int data = 0;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(TabTest, InsertingThreeLinesMakesThreeTabsAndOneSwitch) {
  tabs->InsertTab(0, L"Quotes\r\nOrders\r\nFills", &data);
  EXPECT_EQ(tabs->GetTabCount(), 3u);
  EXPECT_EQ(owner.log, (Log{"switch 0 from -1"}));
  EXPECT_EQ(tabs->GetTab(), 0);
  EXPECT_EQ(Text(2), L"Fills");
  EXPECT_EQ(tabs->GetTabData(1), &data);
  EXPECT_EQ(tabs->GetTabData(3), nullptr);
  EXPECT_EQ(tabs->FindTab(L"Orders"), 1);
  EXPECT_EQ(tabs->FindTab(L"Order"), -1);
  EXPECT_EQ(tabs->FindTab(nullptr), -1);
}

TEST_F(TabTest, InsertPositionsAndSeparators) {
  struct Case {
    const char* name;
    int index;
    const wchar_t* text;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {"negative index inserts first", -3, L"X", {L"X", L"A", L"B"}},
      {"middle", 1, L"X\nY", {L"A", L"X", L"Y", L"B"}},
      {"past the end appends", 9, L"X", {L"A", L"B", L"X"}},
      {"a run of breaks is one separator", 2, L"X\r\n\r\nY", {L"A", L"B", L"X", L"Y"}},
      {"a leading break gives an empty tab first", 0, L"\nX", {L"", L"X", L"A", L"B"}},
      {"an empty text gives one empty tab", 2, L"", {L"A", L"B", L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tabs t;
    t.InsertTab(0, L"A\nB", nullptr);
    t.InsertTab(c.index, c.text, nullptr);
    std::vector<std::wstring> got;
    for (unsigned i = 0; i < t.GetTabCount(); ++i) {
      wchar_t buf[16];
      t.GetTabText(static_cast<int>(i), buf, 16);
      got.push_back(buf);
    }
    EXPECT_EQ(got, c.expected);
  }
  tabs->InsertTab(0, nullptr, nullptr);
  EXPECT_EQ(tabs->GetTabCount(), 0u);
}

TEST_F(TabTest, GetTabTextCopiesWithinTheBuffer) {
  tabs->InsertTab(0, L"Positions", nullptr);
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(tabs->GetTabText(0, buf, 4), 9u);
  EXPECT_EQ(std::wstring(buf), L"Pos");
  EXPECT_EQ(tabs->GetTabText(0, nullptr, 0), 9u);
  EXPECT_EQ(tabs->GetTabText(1, buf, 4), 0u);
}

TEST_F(TabTest, CloseRules) {
  struct Case {
    const char* name;
    int current, close;
    int redirect;
    bool veto, hookVeto;
    Log log;
    unsigned count;
    int currentAfter;
  };
  const Case cases[] = {
      {"closing the current first tab reports the new first", 0, 0, -2, false, false,
       {"close 0 next 0", "switch 0 from -1"}, 2, 0},
      {"closing tab 2 while 0 is current switches to 1", 0, 2, -2, false, false,
       {"close 2 next 1", "switch 1 from 0"}, 2, 1},
      {"the handler redirects to the current tab: no switch", 0, 2, 0, false, false, {"close 2 next 1"}, 2, 0},
      {"a veto keeps the tab and the current one", 1, 0, -2, true, false, {"close 0 next 0"}, 3, 1},
      {"the virtual reaction can veto too", 2, 0, -2, false, true, {"close 0 next 0"}, 3, 2},
      {"out of range does nothing", 0, 3, -2, false, false, {}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tabs t;
    TabOwner o;
    o.tabs = &t;
    t.InsertTab(0, L"A\nB\nC", nullptr);
    t.SetTab(c.current);
    t.SetOnSwitchTab(&o, static_cast<VCOnSwitchTab>(&TabOwner::Switch));
    t.SetOnCloseTab(&o, static_cast<VCOnCloseTab>(&TabOwner::Close));
    o.redirect = c.redirect;
    o.veto = c.veto;
    t.hookVeto = c.hookVeto;
    t.CloseTab(c.close);
    EXPECT_EQ(o.log, c.log);
    EXPECT_EQ(t.GetTabCount(), c.count);
    EXPECT_EQ(t.GetTab(), c.currentAfter);
    EXPECT_EQ(t.closeHooks, c.veto || c.close == 3 ? 0 : 1);
  }
}

TEST_F(TabTest, ClosingTheOnlyTabSwitchesToNone) {
  tabs->InsertTab(0, L"Only", nullptr);
  owner.log.clear();
  tabs->CloseTab(0);
  EXPECT_EQ(owner.log, (Log{"close 0 next -1", "switch -1 from 0"}));
  EXPECT_EQ(tabs->GetTab(), -1);
  EXPECT_EQ(tabs->GetTabCount(), 0u);
}

TEST_F(TabTest, SetTabRules) {
  tabs->InsertTab(0, L"A\nB", nullptr);
  owner.log.clear();
  tabs->SetTab(0);   // already current
  tabs->SetTab(-1);  // tabs exist
  EXPECT_TRUE(owner.log.empty());
  tabs->SetTab(1);
  EXPECT_EQ(owner.log, (Log{"switch 1 from 0"}));
  EXPECT_EQ(tabs->GetTab(), 1);
}

TEST_F(TabTest, EveryPressOnTheControlFiresAdd) {
  VLForm* form = new VLForm(nullptr);
  form->SetSize(300, 100);
  form->AddInline(tabs);
  tabs->SetPos(0, 0);
  tabs->SetSize(300, 60);
  form->Show();
  vorntest::RunUntilIdle();
  for (int x : {20, 150, 280}) {
    vorntest::MouseMove(form, x, 40);
    vorntest::MouseDown(form, x, 40);
    vorntest::MouseUp(form, x, 40);
  }
  vorntest::RunUntilIdle();
  EXPECT_EQ(owner.log, (Log{"add", "add", "add"}));
  EXPECT_NE(tabs->GetAddBtnStatus(), 0);
  form->DelInline(tabs);  // TearDown deletes the strip
  delete form;
}

TEST_F(TabTest, ButtonsAndSettings) {
  EXPECT_EQ(tabs->IsShowCloseButton(), 1);
  tabs->HideCloseButton();
  EXPECT_EQ(tabs->IsShowCloseButton(), 0);
  EXPECT_EQ(tabs->IsShowAddButton(), 1);
  tabs->HideAddButton();
  EXPECT_EQ(tabs->IsShowAddButton(), 0);
  EXPECT_EQ(tabs->GetTabPosition(), VC_TAB_POS_TOP);
  EXPECT_EQ(tabs->GetTabStyle(), VC_TAB_STYLE_SLANT_ROUND);
  EXPECT_EQ(tabs->GetTabLayout(), VC_TAB_LAYOUT_START);
  float w, h;
  tabs->GetTabSize(w, h);
  EXPECT_EQ(w, 75);
  EXPECT_EQ(h, 30);
  tabs->GetTabMargin(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(tabs->GetWordWarp(), 1);
}

TEST_F(TabTest, StripGeometry) {
  tabs->SetSize(400, 200);
  tabs->InsertTab(0, L"A\nB", nullptr);
  struct Case {
    const char* name;
    VC_TAB_POSITION pos;
    VC_TAB_LAYOUT layout;
    VC_TAB_STYLE style;
    D2D_RECT_F tab1, add;
  };
  // s = 30, q = 7.5; two tabs.
  const Case cases[] = {
      {"top, from the start", VC_TAB_POS_TOP, VC_TAB_LAYOUT_START, VC_TAB_STYLE_STRAIGHT, {83, 0, 158, 30},
       {165.5f, 7.5f, 180.5f, 22.5f}},
      {"bottom, slanted add button is longer", VC_TAB_POS_BOTTOM, VC_TAB_LAYOUT_START, VC_TAB_STYLE_SLANT,
       {83, 170, 158, 200}, {165.5f, 177.5f, 188, 192.5f}},
      {"right side runs along y", VC_TAB_POS_RIGHT, VC_TAB_LAYOUT_START, VC_TAB_STYLE_STRAIGHT,
       {325, 38, 400, 68}, {377.5f, 75.5f, 392.5f, 90.5f}},
      // Packed: add starts at 200 - 8 - 2 x 15 - 7.5 = 154.5 along y; tab 1
      // starts at 154.5 - 7.5 - 2 x 30 = 87.
      {"right side packed moves along y, not x", VC_TAB_POS_RIGHT, VC_TAB_LAYOUT_PACKED, VC_TAB_STYLE_STRAIGHT,
       {325, 87, 400, 117}, {377.5f, 154.5f, 392.5f, 169.5f}},
      {"top packed", VC_TAB_POS_TOP, VC_TAB_LAYOUT_PACKED, VC_TAB_STYLE_STRAIGHT, {197, 0, 272, 30},
       {354.5f, 7.5f, 369.5f, 22.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tabs->SetTabPosition(c.pos);
    tabs->SetTabLayout(c.layout);
    tabs->SetTabStyle(c.style);
    D2D_RECT_F r;
    tabs->GetTabRect(1, r);
    EXPECT_FLOAT_EQ(r.left, c.tab1.left);
    EXPECT_FLOAT_EQ(r.top, c.tab1.top);
    EXPECT_FLOAT_EQ(r.right, c.tab1.right);
    EXPECT_FLOAT_EQ(r.bottom, c.tab1.bottom);
    tabs->GetAddBtnRect(r);
    EXPECT_FLOAT_EQ(r.left, c.add.left);
    EXPECT_FLOAT_EQ(r.top, c.add.top);
    EXPECT_FLOAT_EQ(r.right, c.add.right);
    EXPECT_FLOAT_EQ(r.bottom, c.add.bottom);
  }
  D2D_RECT_F r;
  tabs->GetTabRect(-1, r);
  EXPECT_EQ(r.right, 0);
}

TEST_F(TabTest, MenuButtonOutTabAndPathParameters) {
  tabs->SetSize(400, 200);
  tabs->SetTabStyle(VC_TAB_STYLE_STRAIGHT);
  D2D_RECT_F r;
  tabs->GetMenuBtnRect(r);
  EXPECT_FLOAT_EQ(r.right, 392.5f);
  EXPECT_FLOAT_EQ(r.left, 392 - 15 - 0.5f);
  EXPECT_FLOAT_EQ(r.top, 7);
  // a = 15, limit = 15 + 8 + 15 = 38: a tab ending beyond 362 is out.
  D2D_RECT_F in{280, 0, 355, 30}, out{290, 0, 365, 30};
  EXPECT_EQ(tabs->IsOutTab(in), 0);
  EXPECT_EQ(tabs->IsOutTab(out), 1);

  float slant, a, b, radius;
  D2D_SIZE_F arc;
  D2D_RECT_F t{0, 0, 75, 30};
  tabs->SetTabStyle(VC_TAB_STYLE_SLANT_ROUND);
  tabs->GetPathParam(slant, a, b, radius, arc, t);
  EXPECT_NEAR(slant, 0.2310f * 30, 0.02f);
  EXPECT_NEAR(a, 1.6778f, 0.001f);
  EXPECT_NEAR(b, 3.6311f, 0.001f);
  EXPECT_NEAR(arc.width, 6.2546f, 0.001f);
  EXPECT_NEAR(t.left, 4 + slant, 0.001f);
  tabs->SetTabStyle(VC_TAB_STYLE_ROUND);
  t = {0, 0, 75, 30};
  tabs->GetPathParam(slant, a, b, radius, arc, t);
  EXPECT_EQ(slant, 0);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(t.left, 4);
}
