// The menu model: inserting, finding and naming items, choosing items with
// auto-check and radio groups, separator trimming, and the shared themes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/vorn/VCMenu.h"

namespace {

class Commands : public VCCallback {
 public:
  std::vector<std::pair<void*, unsigned>> got;
  void OnCommand(void* sender, unsigned id) { got.push_back({sender, id}); }
};

std::wstring Texts(const VCMenu& m) {
  std::wstring out;
  for (unsigned i = 0; i < m.GetCount(); ++i) {
    wchar_t buf[64];
    m.GetMenuName(int(i), buf, 64);
    out += buf;
    out += L' ';
  }
  return out;
}

TEST(MenuTest, InsertPositions) {
  struct Case {
    int index;
    std::wstring expect;
  } cases[] = {
      {0, L"X A B C "}, {1, L"A X B C "}, {2, L"A B X C "}, {3, L"A B C X "}, {5, L"A B C X "}, {-1, L"A B C X "},
  };
  for (const Case& c : cases) {
    VCMenu m(nullptr, VC_MENUTEMP_0);
    m.InsertMenu(-1, L"A", 1);
    m.InsertMenu(-1, L"B", 2);
    m.InsertMenu(-1, L"C", 3);
    m.InsertMenu(c.index, L"X", 9);
    EXPECT_EQ(Texts(m), c.expect) << c.index;
    int x = m.GetMenuInd(9u);
    EXPECT_TRUE(m.GetEnabled(x));
    EXPECT_TRUE(m.GetVisible(x));
    EXPECT_FALSE(m.GetChecked(x));
    EXPECT_EQ(m.GetSubMenu(x), nullptr);
  }
}

TEST(MenuTest, GettersAndOutOfRange) {
  VCMenu m(nullptr, VC_MENUTEMP_1);
  m.InsertMenu(-1, L"Open", 7, VC_HOTKEY_CTRL | 'O', 1, 3);
  m.InsertMenu(-1, L"-", 0);
  EXPECT_EQ(m.GetCount(), 2u);
  EXPECT_EQ(m.GetMenuInd(7u), 0);
  EXPECT_EQ(m.GetMenuInd(8u), -1);
  EXPECT_EQ(m.GetMenuInd(L"Open"), 0);
  EXPECT_EQ(m.GetMenuInd(L"Ope"), -1);
  EXPECT_EQ(m.GetMenuInd(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(m.GetMenuId(0), 7u);
  EXPECT_EQ(m.GetHotKey(0), VC_HOTKEY_CTRL | 'O');
  EXPECT_EQ(m.GetAutoCheck(0), 1);
  EXPECT_EQ(m.GetGroupId(0), 3);
  EXPECT_TRUE(m.IsSeparator(1));
  EXPECT_FALSE(m.IsSeparator(0));
  EXPECT_EQ(m.GetMenuTempNo(), VC_MENUTEMP_1);

  wchar_t buf[8] = {L'z', L'z'};
  EXPECT_EQ(m.GetMenuName(0, buf, 1), 4u);  // size 1: empty string, full length
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(m.GetMenuName(0, buf, 3), 4u);
  EXPECT_EQ(std::wstring(buf), L"Op");
  EXPECT_EQ(m.GetMenuName(0, nullptr, 8), 0u);

  for (int bad : {-1, 2, 100}) {
    EXPECT_EQ(m.GetMenuId(bad), 0u);
    EXPECT_EQ(m.GetMenuName(bad, buf, 8), 0u);
    EXPECT_EQ(m.GetHotKey(bad), 0);
    EXPECT_EQ(m.GetEnabled(bad), 0);
    EXPECT_EQ(m.GetVisible(bad), 0);
    EXPECT_EQ(m.CreateSubMenu(bad), nullptr);
    m.SetChecked(bad, 1);
    m.SetEnabled(bad, 0);
    m.DeleteMenu(bad);
    m.ModityMenu(bad, L"Q", 1);
  }
  EXPECT_EQ(m.GetCount(), 2u);
}

TEST(MenuTest, ModifyKeepsFlagsAndSubMenu) {
  VCMenu m(nullptr, VC_MENUTEMP_0);
  m.InsertMenu(-1, L"A", 1);
  m.SetChecked(0, 1);
  m.SetEnabled(0, 0);
  VCMenu* sub = m.CreateSubMenu(0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(m.CreateSubMenu(0), sub);
  EXPECT_EQ(sub->GetParent(), &m);
  EXPECT_EQ(sub->GetMenuTempNo(), VC_MENUTEMP_0);
  m.ModityMenu(0, L"B", 2, 0x41, 1, 4);
  EXPECT_EQ(m.GetMenuId(0), 2u);
  EXPECT_EQ(m.GetGroupId(0), 4);
  EXPECT_TRUE(m.GetChecked(0));
  EXPECT_FALSE(m.GetEnabled(0));
  EXPECT_EQ(m.GetSubMenu(0), sub);
}

TEST(MenuTest, ExistSubMenuNeedsAVisibleItem) {
  VCMenu m(nullptr, VC_MENUTEMP_0);
  Commands cmds;
  m.SetOnCommand(&cmds, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
  m.InsertMenu(-1, L"More", 5);
  EXPECT_FALSE(m.ExistSubMenu(0));
  VCMenu* sub = m.CreateSubMenu(0);
  EXPECT_FALSE(m.ExistSubMenu(0));  // empty sub-menu
  sub->InsertMenu(-1, L"Hidden", 6);
  sub->SetVisible(0, 0);
  EXPECT_FALSE(m.ExistSubMenu(0));
  m.DoMsgCommand(5);  // chosen like a plain item
  ASSERT_EQ(cmds.got.size(), 1u);
  sub->SetVisible(0, 1);
  EXPECT_TRUE(m.ExistSubMenu(0));
  m.DoMsgCommand(5);  // a real sub-menu: not chosen
  EXPECT_EQ(cmds.got.size(), 1u);
}

TEST(MenuTest, ChoosingTogglesChecksAndRadioGroups) {
  struct Case {
    const char* name;
    std::vector<int> checkedBefore;  // indexes of the group of three (group 1)
    int choose;
    std::vector<int> checkedAfter;
  } cases[] = {
      {"unchecked second of three", {0}, 1, {1}},
      {"none checked", {}, 2, {2}},
      {"checked item of the group", {1}, 1, {0, 2}},
  };
  for (const Case& c : cases) {
    VCMenu m(nullptr, VC_MENUTEMP_0);
    for (int i = 0; i < 3; ++i) m.InsertMenu(-1, L"R", 10 + i, 0, 1, 1);
    m.InsertMenu(-1, L"Other", 20, 0, 1, 2);
    m.SetChecked(3, 1);
    for (int i : c.checkedBefore) m.SetChecked(i, 1);
    Commands cmds;
    m.SetOnCommand(&cmds, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
    m.DoMsgCommand(10 + c.choose);
    std::vector<int> after;
    for (int i = 0; i < 3; ++i)
      if (m.GetChecked(i)) after.push_back(i);
    EXPECT_EQ(after, c.checkedAfter) << c.name;
    EXPECT_TRUE(m.GetChecked(3)) << c.name;  // another group is left alone
    ASSERT_EQ(cmds.got.size(), 1u);
    EXPECT_EQ(cmds.got[0].first, &m);
    EXPECT_EQ(cmds.got[0].second, unsigned(10 + c.choose));
  }
  // A group of two: choosing the checked one moves the check to the other.
  VCMenu two(nullptr, VC_MENUTEMP_0);
  two.InsertMenu(-1, L"a", 1, 0, 1, 7);
  two.InsertMenu(-1, L"b", 2, 0, 1, 7);
  two.SetChecked(0, 1);
  two.DoMsgCommand(1);
  EXPECT_FALSE(two.GetChecked(0));
  EXPECT_TRUE(two.GetChecked(1));
}

TEST(MenuTest, ChoosingRulesOutDisabledUnknownAndUnsetHandler) {
  VCMenu m(nullptr, VC_MENUTEMP_0);
  m.InsertMenu(-1, L"A", 1, 0, 1);
  m.InsertMenu(-1, L"B", 2, 0, 1);
  m.SetEnabled(1, 0);
  Commands cmds;
  m.SetOnCommand(&cmds, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
  m.DoMsgCommand(99);
  m.DoMsgCommand(2);
  EXPECT_TRUE(cmds.got.empty());
  EXPECT_FALSE(m.GetChecked(1));
  m.SetOnCommand(nullptr, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
  m.DoMsgCommand(1);  // checks, but no handler runs without an owner
  EXPECT_TRUE(m.GetChecked(0));
  EXPECT_TRUE(cmds.got.empty());
}

TEST(MenuTest, SubMenuCommandGoesToItsOwnMenu) {
  VCMenu top(nullptr, VC_MENUTEMP_0);
  top.InsertMenu(-1, L"More", 1);
  VCMenu* sub = top.CreateSubMenu(0);
  sub->InsertMenu(-1, L"Leaf", 2);
  Commands topCmds, subCmds;
  top.SetOnCommand(&topCmds, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
  sub->SetOnCommand(&subCmds, static_cast<VCOnMenuCommand>(&Commands::OnCommand));
  sub->DoMsgCommand(2);
  EXPECT_TRUE(topCmds.got.empty());
  ASSERT_EQ(subCmds.got.size(), 1u);
  EXPECT_EQ(subCmds.got[0].first, sub);
}

TEST(MenuTest, DeleteAndClearFreeSubMenus) {
  // Under AddressSanitizer a leaked or doubly freed sub-menu shows here.
  VCMenu m(nullptr, VC_MENUTEMP_0);
  m.InsertMenu(-1, L"A", 1);
  m.InsertMenu(-1, L"B", 2);
  m.CreateSubMenu(0)->InsertMenu(-1, L"A1", 3);
  m.CreateSubMenu(0)->CreateSubMenu(0)->InsertMenu(-1, L"A11", 4);
  m.CreateSubMenu(1);
  m.DeleteMenu(0);
  EXPECT_EQ(Texts(m), L"B ");
  m.Clear();
  EXPECT_EQ(m.GetCount(), 0u);
  m.InsertMenu(-1, L"C", 5);
  m.CreateSubMenu(0);
}

TEST(MenuTest, TrimSeparator) {
  struct Case {
    std::vector<const wchar_t*> in;
    std::wstring out;
  } cases[] = {
      {{L"-", L"-", L"A", L"-", L"-", L"B", L"-"}, L"A - B - "},
      {{L"-"}, L""},
      {{L"A", L"B"}, L"A B "},
      {{L"A", L"-", L"-", L"-", L"B"}, L"A - B "},
  };
  for (const Case& c : cases) {
    VCMenu m(nullptr, VC_MENUTEMP_0);
    for (const wchar_t* t : c.in) m.InsertMenu(-1, t, 0);
    m.TrimSeparator();
    EXPECT_EQ(Texts(m), c.out);
  }
}

TEST(MenuThemeTest, DefaultsAndFont) {
  VCMenuTheme* t3 = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_3);
  ASSERT_NE(t3, nullptr);
  EXPECT_EQ(VCMenuTheme::GetMenuTheme(VC_MENUTEMP_3), t3);
  EXPECT_EQ(VCMenuTheme::GetMenuTheme(static_cast<VC_MENUTEMP_NO>(9)), VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0));
  VC_MARGIN m;
  t3->GetMargin(m);
  EXPECT_EQ(m.left + m.top + m.right + m.bottom, 8);
  EXPECT_EQ(t3->GetItemHeight(), 25);
  EXPECT_EQ(t3->GetSeparatorHeight(), 5);
  EXPECT_EQ(t3->GetIcoLeft(), 10);
  EXPECT_EQ(t3->GetTxtLeft(), 34);
  EXPECT_EQ(t3->GetArrowIndent(), 26);
  EXPECT_EQ(t3->GetSubmenuIndent(), 0);
  EXPECT_EQ(t3->GetTxtShortkeyGap(), 36);
  D3DCOLORVALUE c;
  t3->GetSelBackColor(c);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.47f);
  wchar_t buf[16];
  EXPECT_EQ(t3->GetFont(buf, 16), 11);
  EXPECT_EQ(std::wstring(buf), L"Times");
  EXPECT_EQ(t3->GetFont(buf, 3), 11);
  EXPECT_EQ(std::wstring(buf), L"Ti");
  t3->SetFont(nullptr, 13);
  EXPECT_EQ(t3->GetFont(buf, 16), 13);
  EXPECT_EQ(std::wstring(buf), L"");
  t3->SetFont(L"Times", 11);
}

TEST(MenuThemeTest, AutoThemeSharesTheRecord) {
  VCMenuTheme* t0 = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0);
  float before = t0->GetItemHeight();
  VCMenuTheme::VCSetAutoThemeNo(VC_MENUTEMP_0);  // nothing for 0
  VCMenuTheme::VCSetAutoThemeNo(static_cast<VC_MENUTEMP_NO>(7));
  EXPECT_EQ(t0->GetItemHeight(), before);

  VCMenuTheme* t2 = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_2);
  t2->SetItemHeight(31);
  VCMenuTheme::VCSetAutoThemeNo(VC_MENUTEMP_2);
  EXPECT_EQ(VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0)->GetItemHeight(), 31);
  t2->SetItemHeight(33);
  EXPECT_EQ(t0->GetItemHeight(), 33);
  t0->SetSeparatorHeight(7);
  EXPECT_EQ(t2->GetSeparatorHeight(), 7);
  // Later tests draw with the defaults.
  t2->SetItemHeight(25);
  t2->SetSeparatorHeight(5);
}

}  // namespace
