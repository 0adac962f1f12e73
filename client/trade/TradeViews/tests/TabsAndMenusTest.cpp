// The tab strip and the multi-column menu on shown forms: tab order, the
// clicks that change nothing, the English vertical tabs turned a quarter,
// the menu's hover, greyed items, insertion and its place on the monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "Format.h"
#include "Globals.h"
#include "KitBuild.h"
#include "Menu.h"
#include "TabButton.h"
#include "platform/gfx/Gfx.h"

namespace tvtest {
namespace {

using tradeviews::TabButton;
using tradeviews::TMenu;
using tradeviews::TMenuItem;

struct TabSeen {
  std::vector<int> positions;
};

void NoteTab(void* owner, int position) { static_cast<TabSeen*>(owner)->positions.push_back(position); }

class TabsAndMenusTest : public ControlsTest {
 protected:
  TabButton* Strip(int vertical, float x, float y, float w, float h) {
    auto* strip = new TabButton(vertical);
    strip->SetPos(x, y);
    strip->SetSize(w, h);
    form->AddInline(strip);
    strip->Owner = &seen;
    strip->OnChange = &NoteTab;
    return strip;
  }
  // The box around the pixels of a colour inside a rectangle of the form.
  D2D_RECT_F InkOf(const D3DCOLORVALUE& colour, int left, int top, int right, int bottom, int near = 60) {
    form->Redraw();
    D2D_RECT_F ink{1e9f, 1e9f, -1, -1};
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (vorntest::ColorNear(vorntest::Pixel(form, x, y), colour, near)) {
          ink.left = std::min(ink.left, float(x));
          ink.top = std::min(ink.top, float(y));
          ink.right = std::max(ink.right, float(x));
          ink.bottom = std::max(ink.bottom, float(y));
        }
    return ink;
  }
  TabSeen seen;
};

TEST_F(TabsAndMenusTest, TabsOrderByIdAndOnlyAnotherTabIsAChange) {
  TabButton* empty = Strip(0, 10, 200, 300, 28);
  Click(100, 210);
  EXPECT_TRUE(seen.positions.empty()) << "a strip without tabs ignores clicks";
  EXPECT_EQ(empty->GetTabData(0), nullptr);

  int pages[3] = {};
  TabButton* strip = Strip(0, 10, 10, 300, 28);
  strip->AddTab(2, L"Total", &pages[2]);
  strip->AddTab(0, L"Detail", &pages[0]);
  strip->AddTab(1, L"Subtotal", &pages[1]);
  strip->AddTab(1, L"Again", nullptr);
  EXPECT_EQ(strip->TabCount(), 3) << "a second tab of one id is dropped";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strip->GetTabData(i), &pages[i]) << i;
  EXPECT_EQ(strip->GetTabData(3), nullptr);

  Click(50, 20);  // the selected first tab
  EXPECT_TRUE(seen.positions.empty());
  Click(250, 20);
  EXPECT_EQ(seen.positions, std::vector<int>{2});
  EXPECT_EQ(strip->Selected, 2);
  Click(150, 20);
  EXPECT_EQ(seen.positions, (std::vector<int>{2, 1}));

  TabButton* vertical = Strip(1, 400, 10, 30, 300);
  vertical->AddTab(0, L"A", nullptr);
  vertical->AddTab(1, L"B", nullptr);
  Click(415, 250);
  EXPECT_EQ(vertical->Selected, 1) << "positions along the height";
}

TEST_F(TabsAndMenusTest, VerticalTabsTurnTheirTextForEnglishOnly) {
  TabButton* strip = Strip(1, 20, 20, 40, 240);
  strip->AddTab(0, L"Statistics", nullptr);
  strip->AddTab(1, L"Ledger", nullptr);
  strip->Selected = 1;
  strip->SetTextColor({0, 0, 0, 1}, VC_STATUS_ALL);
  const D3DCOLORVALUE black{0, 0, 0, 1};
  for (int language : {1033, 2052}) {
    SCOPED_TRACE(language);
    tradeviews::GetDisplayGlobals().languageId = language;
    const D2D_RECT_F ink = InkOf(black, 22, 22, 58, 138);
    ASSERT_GE(ink.right, ink.left) << "the first tab's text is drawn";
    const float w = ink.right - ink.left, h = ink.bottom - ink.top;
    if (language == 1033) {
      EXPECT_GT(h, w) << "turned along the tab";
    } else {
      EXPECT_GT(w, h) << "laid out across the tab";
    }
  }
  tradeviews::GetDisplayGlobals().languageId = 2052;
}

// The side tabs of the positions and fills lists (汇总/明细/组合 and
// 明细/小计/汇总, their words standing one character a line down the 25-pixel
// strip): from tabs too short for two characters at the font's size (a
// short list frame) up to roomy ones, every character is drawn whole
// inside its own tab, none cut by the strip's end or spilling into the next
// tab; the characters stay in order down the tab.
TEST_F(TabsAndMenusTest, StackedSideTabWordsStayWholeInsideTheirTabs) {
  const std::vector<std::vector<std::wstring>> strips = {{L"汇总", L"明细", L"组合"}, {L"明细", L"小计", L"汇总"}};
  const D3DCOLORVALUE black{0, 0, 0, 1};
  float x = 20;
  for (const auto& words : strips)
    for (float tab : {20.0f, 22.0f, 24.0f, 28.0f, 30.0f, 34.0f, 40.0f, 60.0f}) {
      TabButton* strip = Strip(1, x, 20, 25, tab * float(words.size()));
      for (int i = 0; i < int(words.size()); ++i) strip->AddTab(i, words[std::size_t(i)].c_str(), nullptr);
      strip->SetTextColor(black, VC_STATUS_ALL);
      x += 40;
    }
  const auto cut = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  // Each tab's ink lies inside it, two characters high (not one squeezed line).
  x = 20;
  for (const auto& words : strips)
    for (float tab : {20.0f, 22.0f, 24.0f, 28.0f, 30.0f, 34.0f, 40.0f, 60.0f}) {
      SCOPED_TRACE(tab);
      for (int i = 0; i < int(words.size()); ++i) {
        const int top = int(20 + tab * float(i)), bottom = int(20 + tab * float(i + 1));
        // (small characters draw lighter: grey ink counts)
        const D2D_RECT_F ink = InkOf(black, int(x) + 2, top + 1, int(x) + 25, bottom - 1, 150);
        ASSERT_GE(ink.right, ink.left) << "tab " << i << " shows its word";
        EXPECT_GT(ink.bottom - ink.top, std::min(20.0f, tab - 6)) << "two characters one under the other";
      }
      x += 40;
    }
}

struct MenuSeen {
  std::vector<int> ids;
};

class MenuTest : public TabsAndMenusTest {
 protected:
  void SetUp() override {
    TabsAndMenusTest::SetUp();
    menu = new TMenu(false);
    menu->AddItem(0, 0, 0, L"Close", 8);
    menu->AddItem(0, 1, 1, L"", 38);
    menu->AddItem(0, 2, 0, L"Export", 6);
    menu->AddItem(1, 0, 0, L"Close", 15);
    menu->AddItem(1, 1, 0, L"Stop loss", 11);
    menu->Owner = &seen;
    menu->OnCommand = [](void* owner, const TMenuItem* item) { static_cast<MenuSeen*>(owner)->ids.push_back(item->id); };
  }
  void TearDown() override {
    if (HasFailure() && menu->IsShow()) vorntest::BackBuffer(menu)->SavePng("tradeviews-menu.png");
    delete menu;
    TabsAndMenusTest::TearDown();
  }
  void ShowAt(int x, int y) {
    menu->SetPos(x, y);
    menu->Show(true);
    Pump();
  }
  TMenu* menu = nullptr;
  MenuSeen seen;
};

TEST_F(MenuTest, ItemsOfEqualTextLightTogetherAndGreyedOnesSendNothing) {
  RECT area{};
  tradeviews::GetCursorMonitorRect(&area);
  ShowAt(area.left + 50, area.top + 50);
  ASSERT_TRUE(menu->IsShow());
  const int second = menu->Width() - 30;  // inside column 1
  vorntest::MouseMove(menu, second, 2 + 12);
  Pump();
  EXPECT_TRUE(menu->Hovering());
  EXPECT_EQ(menu->HoverText(), L"Close");
  // Both "Close" rows are filled with the hover colour.
  menu->Redraw();
  const D3DCOLORVALUE hover = tradeviews::ThemeColour(19, false);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(menu, 6, 4), hover, 3)) << vorntest::Describe(vorntest::Pixel(menu, 6, 4));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(menu, second, 4), hover, 3));
  EXPECT_FALSE(vorntest::ColorNear(vorntest::Pixel(menu, second, 2 + 25 + 4), hover, 3)) << "Stop loss is not lit";

  menu->SetItemState(1, 11, false);
  menu->SetItemState(7, 11, false);  // no such column: nothing
  vorntest::MouseMove(menu, second, 2 + 25 + 12);
  Pump();
  EXPECT_FALSE(menu->Hovering()) << "a greyed item does not light";
  vorntest::MouseDown(menu, second, 2 + 25 + 12);
  vorntest::MouseUp(menu, second, 2 + 25 + 12);
  Pump();
  EXPECT_FALSE(menu->IsShow()) << "a greyed item closes the menu";
  EXPECT_TRUE(seen.ids.empty());

  ShowAt(area.left + 50, area.top + 50);
  vorntest::MouseMove(menu, 20, 2 + 25 + 5 + 12);
  vorntest::MouseDown(menu, 20, 2 + 25 + 5 + 12);
  vorntest::MouseUp(menu, 20, 2 + 25 + 5 + 12);
  Pump();
  EXPECT_EQ(seen.ids, std::vector<int>{6}) << "below the separator";
}

TEST_F(MenuTest, NearTheLowerRightCornerItOpensUpAndLeft) {
  RECT area{};
  tradeviews::GetCursorMonitorRect(&area);
  ShowAt(area.right - 10, area.bottom - 10);
  int x = 0, y = 0;
  menu->GetPos(x, y);
  EXPECT_EQ(x, area.right - 10 - menu->Width());
  EXPECT_EQ(y, area.bottom - 10 - menu->Height());
  // Two columns: each its widest text plus 40, 5 between, 2 around.
  EXPECT_EQ(menu->Height(), 25 + 5 + 25 + 4);
}

TEST_F(MenuTest, InsertingPastTheEndAppends) {
  menu->AddItem(1, 99, 0, L"Last", 30);
  menu->AddItem(1, 0, 0, L"First", 31);
  menu->AddItem(1, 2, 0, L"Third", 32);
  std::vector<int> ids;
  for (const TMenuItem& item : menu->Columns().at(1)) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{31, 15, 32, 11, 30}));
}

}  // namespace
}  // namespace tvtest
