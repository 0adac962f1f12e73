// The label and the tab strip on a shown form: the text cut to 255, a
// hyperlink's underline two units above the bottom in the text colour and
// in the hover colour (with the hand cursor) under the pointer, hover
// disabled keeping the text's colour; the tabs' titles split at '|', CR
// and LF, both layouts' rectangles with the remainder on the last tab,
// presses strictly inside another tab, and a second SetItems replacing the
// tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFStaticCtrl.h"
#include "CFTabCtrl.h"
#include "ControlsForm.h"

namespace autoorder_static_tabs_test {

using autoorder::CFStaticCtrl;
using autoorder::CFTabCtrl;
using autoorder::MakeColorF;
using autoorder_controls_test::Box;
using autoorder_controls_test::ControlsForm;

class AutoOrderStaticTabs : public ControlsForm {
 protected:
  CFStaticCtrl* AddLabel(const wchar_t* text, float x, float y, float w, float h) {
    auto* label = new CFStaticCtrl;
    label->SetPos(x, y);
    label->SetSize(w, h);
    label->SetBkColor(kBack);
    label->SetTextColor(kInk);
    label->SetHoverColor(kHover);
    label->SetText(text);
    form->AddInline(label);
    vorntest::RunUntilIdle();
    return label;
  }
  // The one row of rows 58-63 whose 200 pixels all have the colour, else -1.
  int LineRow(const D3DCOLORVALUE& colour) {
    int found = -1;
    for (int y = 58; y < 64; ++y) {
      const int n = Count(form, 40, y, 240, y + 1, colour, 8);
      if (n == 200) {
        found = found == -1 ? y : -2;
      } else {
        EXPECT_LT(n, 20) << "row " << y << ": a partial line";
      }
    }
    return found < 0 ? -1 : found;
  }
  const D3DCOLORVALUE kBack = MakeColorF(0xFFFFFF), kInk = MakeColorF(0x0000FF), kHover = MakeColorF(0xFF0000);
};

class TabJournal : public autoorder::CFTabSpi {
 public:
  std::vector<int> changes;
  void OnTabChange(int index) override { changes.push_back(index); }
};

TEST_F(AutoOrderStaticTabs, TextIsCutTo255Characters) {
  std::wstring text;
  for (int i = 0; i < 300; ++i) text.push_back(wchar_t(L'a' + i % 26));
  CFStaticCtrl* label = AddLabel(text.c_str(), 20, 20, 300, 24);
  EXPECT_EQ(std::wstring(label->GetText()), text.substr(0, 255));
  label->SetText(nullptr);
  EXPECT_STREQ(label->GetText(), L"");
}

TEST_F(AutoOrderStaticTabs, HyperlinkUnderlineAndHoverColoursWithTheHandCursor) {
  const struct {
    const char* what;
    bool hyperlink, hoverDisabled;
    // Under the pointer: the underline and the text in the hover colour,
    // and the hand cursor.
    bool hoverLine, hoverText;
  } cases[] = {
      {"plain label", false, false, false, false},
      {"hyperlink", true, false, true, true},
      {"hyperlink, hover disabled", true, true, true, false},
  };
  for (const auto& c : cases) {
    CFStaticCtrl* label = AddLabel(L"Link text", 40, 40, 200, 24);
    label->SetAlign(0);
    label->SetHyperlink(c.hyperlink);
    label->SetHoverDisabled(c.hoverDisabled);
    Move(form, 600, 300);
    form->Redraw();
    // Away from the pointer: a hyperlink's one-unit underline in the text
    // colour across the whole width, at h - 2 (form row 62; the rasteriser
    // may put a line on a whole coordinate one row up); nothing else there.
    const int row = LineRow(kInk);
    EXPECT_EQ(row >= 0, c.hyperlink) << c.what;
    if (c.hyperlink) {
      EXPECT_TRUE(row == 61 || row == 62) << c.what << ": row " << row;
    }
    EXPECT_GT(Count(form, 40, 40, 140, 60, kInk, 60), 0) << c.what << ": the text in the text colour";

    Move(form, 60, 50);
    form->Redraw();
    EXPECT_EQ(label->IsHovered(), c.hyperlink) << c.what;
    EXPECT_EQ(LineRow(kHover) >= 0, c.hoverLine) << c.what;
    if (c.hoverLine) {
      EXPECT_EQ(LineRow(kInk), -1) << c.what;
    }
    EXPECT_EQ(Count(form, 40, 40, 140, 60, kHover, 60) > 0, c.hoverText) << c.what;
    EXPECT_EQ(Count(form, 40, 40, 140, 60, kInk, 60) > 0, !c.hoverText) << c.what;
    EXPECT_EQ(ComGetCursor() == 5, c.hoverText) << c.what << ": the hand cursor";
    if (c.hoverText) Shot(form, "hovered");
    Move(form, 600, 300);
    EXPECT_FALSE(label->IsHovered()) << c.what;
    form->DelInline(label);
    delete label;
  }
}

TEST_F(AutoOrderStaticTabs, TheExplicitUnderlineRunsBetweenItsPoints) {
  CFStaticCtrl* label = AddLabel(L"Link", 40, 40, 200, 30);
  label->SetAlign(2);  // the text at the right end, clear of the line
  label->SetHyperlink(true);
  label->SetUnderline({10, 20}, {90, 20});
  form->Redraw();
  Box line;
  EXPECT_GT(Count(form, 40, 40, 200, 70, kInk, 8, &line), 70);
  EXPECT_EQ(line.bottom - line.top, 1) << "one unit";
  EXPECT_TRUE(line.top == 59 || line.top == 60) << line.top;
  EXPECT_NEAR(line.left, 50, 1);
  EXPECT_NEAR(line.right, 130, 1);
  EXPECT_EQ(Count(form, 40, 61, 240, 64, kInk, 8), 0) << "no line along h - 2";
}

TEST_F(AutoOrderStaticTabs, TitlesSplitAtBarsAndLineBreaksAndCutTo50) {
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> titles;
  } cases[] = {
      {L"A|B|C", {L"A", L"B", L"C"}},  {L"A||B\r\nC", {L"A", L"B", L"C"}}, {L"|A", {L"", L"A"}},
      {L"", {L""}},                    {L"A|\n", {L"A"}},                   {L"\u6B62\u635F|\u6B62\u76C8", {L"\u6B62\u635F", L"\u6B62\u76C8"}},
  };
  TabJournal spi;
  for (const auto& c : cases) {
    CFTabCtrl tabs(&spi);
    tabs.SetSize(300, 24);
    tabs.SetItems(c.text, 0);
    EXPECT_EQ(tabs.Titles(), c.titles);
    EXPECT_EQ(tabs.TabRects().size(), c.titles.size());
  }
  CFTabCtrl tabs(&spi);
  tabs.SetSize(300, 24);
  tabs.SetItems((std::wstring(60, L'x') + L"|y").c_str(), 0);
  ASSERT_EQ(tabs.Titles().size(), 2u);
  EXPECT_EQ(tabs.Titles()[0], std::wstring(50, L'x'));
}

TEST_F(AutoOrderStaticTabs, NormalAndFlushLayoutsGiveTheRemainderToTheLastTab) {
  const struct {
    bool flush;
    std::vector<D2D_RECT_F> rects;
  } cases[] = {
      {false, {{1, 1, 100, 23}, {101, 1, 200, 23}, {201, 1, 300, 23}}},
      {true, {{0, 0, 99, 23}, {100, 0, 199, 23}, {200, 0, 301, 23}}},
  };
  TabJournal spi;
  for (const auto& c : cases) {
    CFTabCtrl tabs(&spi);
    tabs.SetSize(301, 24);
    if (c.flush) tabs.SetEqualWidth(false);  // the argument is not read
    tabs.SetItems(L"A|B|C", 0);
    ASSERT_EQ(tabs.TabRects().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const D2D_RECT_F& r = tabs.TabRects()[i];
      EXPECT_EQ(r.left, c.rects[i].left) << i << (c.flush ? " flush" : " normal");
      EXPECT_EQ(r.top, c.rects[i].top) << i;
      EXPECT_EQ(r.right, c.rects[i].right) << i;
      EXPECT_EQ(r.bottom, c.rects[i].bottom) << i;
    }
  }
}

TEST_F(AutoOrderStaticTabs, APressStrictlyInsideAnotherTabSelectsItOnce) {
  TabJournal spi;
  auto* tabs = new CFTabCtrl(&spi);
  tabs->SetPos(50, 100);
  tabs->SetSize(301, 24);
  const D3DCOLORVALUE strip = MakeColorF(0x202020), tab = MakeColorF(0x606060), sel = MakeColorF(0x2060C0),
                      ink = MakeColorF(0xFFFFFF);
  tabs->SetBkColor(strip);
  tabs->SetTabBkColor(tab);
  tabs->SetSelTabBkColor(sel);
  tabs->SetTextColor(ink);
  form->AddInline(tabs);
  tabs->SetItems(L"\u6B62\u635F\u5355|\u6B62\u76C8\u5355|\u4FDD\u672C\u5355", 0);
  vorntest::RunUntilIdle();
  form->Redraw();
  // The selected tab, the others, the one-unit gaps in the strip colour,
  // and each title's ink centred in its tab.
  EXPECT_TRUE(Near(form, 50 + 10, 100 + 20, sel));
  EXPECT_TRUE(Near(form, 50 + 110, 100 + 20, tab));
  EXPECT_TRUE(Near(form, 50 + 100, 100 + 12, strip)) << "the gap";
  EXPECT_TRUE(Near(form, 50 + 150, 100, strip)) << "the top margin";
  for (int i = 0; i < 3; ++i) {
    Box ink;
    EXPECT_GT(Count(form, 50 + 1 + 100 * i, 101, 50 + 100 + 100 * i, 123, MakeColorF(0xFFFFFF), 80, &ink), 10) << i;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 50 + 50.5 + 100 * i, 3) << i;
  }
  const struct {
    const char* what;
    int x, y;
    std::vector<int> changes;
    int current;
  } cases[] = {
      {"tab 1's left edge", 101, 12, {}, 0},   {"the gap's right edge", 100, 12, {}, 0},
      {"tab 1's top edge", 150, 1, {}, 0},     {"the current tab", 50, 12, {}, 0},
      {"inside tab 2", 250, 12, {2}, 2},       {"tab 2 again", 260, 10, {}, 2},
      {"inside tab 0, right button", 20, 12, {0}, 0},
  };
  for (const auto& c : cases) {
    spi.changes.clear();
    Click(form, 50 + c.x, 100 + c.y, std::string(c.what).find("right") != std::string::npos ? 2 : 1);
    EXPECT_EQ(spi.changes, c.changes) << c.what;
    EXPECT_EQ(tabs->GetCurSel(), c.current) << c.what;
  }
  Click(form, 50 + 150, 100 + 12);
  EXPECT_TRUE(Near(form, 50 + 110, 100 + 20, sel)) << "redrawn with the new selection";
  EXPECT_TRUE(Near(form, 50 + 10, 100 + 20, tab));
  Shot(form, "tabs");
}

TEST_F(AutoOrderStaticTabs, ASecondSetItemsShowsOnlyItsOwnTabs) {
  TabJournal spi;
  auto* tabs = new CFTabCtrl(&spi);
  tabs->SetPos(50, 100);
  tabs->SetSize(301, 24);
  const D3DCOLORVALUE tab = MakeColorF(0x606060), sel = MakeColorF(0x2060C0);
  tabs->SetTabBkColor(tab);
  tabs->SetSelTabBkColor(sel);
  form->AddInline(tabs);
  tabs->SetItems(L"A|B|C", 0);
  tabs->SetItems(L"X|Y", 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(tabs->Titles(), (std::vector<std::wstring>{L"X", L"Y"}));
  ASSERT_EQ(tabs->TabRects().size(), 2u);
  EXPECT_EQ(tabs->TabRects()[1].left, 151);
  EXPECT_EQ(tabs->TabRects()[1].right, 300);
  form->Redraw();
  EXPECT_TRUE(Near(form, 50 + 250, 100 + 20, sel)) << "tab Y covers the old third tab";
  EXPECT_TRUE(Near(form, 50 + 20, 100 + 20, tab));
  spi.changes.clear();
  Click(form, 50 + 250, 100 + 12);
  EXPECT_TRUE(spi.changes.empty());
  Click(form, 50 + 20, 100 + 12);
  EXPECT_EQ(spi.changes, std::vector<int>{0});
}

}  // namespace autoorder_static_tabs_test
