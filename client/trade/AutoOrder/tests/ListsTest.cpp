// The drop-down lists and their pop-up list on shown forms: the box's
// rectangles and arrow by pixel, which presses and releases open a list,
// the operations' tables (selection, search, free text, items), the list's
// columns and its placement by the room on the display (below, above, or
// below again when neither fits), the order of what one choice does, the
// releases that close without a choice, a combo deleted while its list
// is open, and one its owner deletes in its OnSelChange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFComboBoxCtrl.h"
#include "CFMenuForm.h"
#include "ControlsForm.h"

namespace autoorder_lists_test {

using autoorder::CFMenuForm;
using autoorder::CFMenuItem;
using autoorder::MakeColorF;
using autoorder::ThemeColors;
using autoorder_controls_test::Box;
using autoorder_controls_test::Combo;
using autoorder_controls_test::ComboEx;
using autoorder_controls_test::ControlsForm;

const D3DCOLORVALUE kRed = MakeColorF(0xFF0000), kBlue = MakeColorF(0x0000FF), kGreen = MakeColorF(0x00C000);

// What reaches a list's owner, in order, shared with the combo's draws.
class Journal : public autoorder::ComboBoxSpi, public autoorder::CFMenuFormSpi {
 public:
  std::vector<std::string> lines;
  CFMenuForm* menu = nullptr;  // whose visibility a notice records
  void OnSelChange(int id, int index) override {
    std::string line = "sel " + std::to_string(id) + " " + std::to_string(index);
    if (menu) line += menu->IsShow() ? " menu-shown" : " menu-hidden";
    lines.push_back(line);
  }
  void OnMenuSelect(const CFMenuItem* item) override {
    lines.push_back("select " + std::to_string(item->id) + " " + std::to_string(std::wcslen(item->text)));
  }
  void OnMenuClose() override { lines.push_back("close"); }
};

// A combo that writes each draw into a journal: the selection shown and
// whether its frame is the hover frame.
class JournalCombo : public Combo {
 public:
  JournalCombo(int id, Journal* journal) : Combo(id, journal), journal_(journal) {}

 protected:
  void OnDraw(void* target, char full) override {
    Combo::OnDraw(target, full);
    if (journal_ && target)
      journal_->lines.push_back("draw " + std::to_string(GetCurSel()) + (hover_ ? " hover" : " plain"));
  }

 private:
  Journal* journal_;
};

// A list control on its own, with its items read back.
class ItemsMenu : public autoorder::CFMenuCtrl {
 public:
  using CFMenuCtrl::CFMenuCtrl;
  using CFMenuCtrl::GetItem;
};

class AutoOrderLists : public ControlsForm {
 protected:
  template <class List = Combo>
  List* AddCombo(int x, int y, Journal* journal, int id = 7) {
    auto* combo = new List(id, journal);
    combo->SetPos(float(x), float(y));
    combo->SetSize(100u, 24u);
    form->AddInline(combo);
    return combo;
  }
  static void Fill(Combo* combo, int n) {
    for (int i = 0; i < n; ++i) combo->AddItem((L"IF24" + std::to_wstring(i)).c_str());
  }
  // The lowest screen row on a display at x.
  static int ScreenBottom(int x) {
    int lo = 0, hi = 100000;
    while (lo + 1 < hi) {
      const int mid = (lo + hi) / 2;
      (ComIsInFullScreen(x, mid) ? lo : hi) = mid;
    }
    return lo;
  }
};

TEST_F(AutoOrderLists, TheBoxRectanglesAndTheArrowTriangle) {
  Journal journal;
  Combo* combo = AddCombo(50, 40, &journal);
  const D2D_RECT_F text = combo->TextRect(), arrow = combo->ArrowRect();
  EXPECT_EQ(text.left, 10);
  EXPECT_EQ(text.top, 1);
  EXPECT_EQ(text.right, 76);
  EXPECT_EQ(text.bottom, 23);
  EXPECT_EQ(arrow.left, 76);
  EXPECT_EQ(arrow.top, 1);
  EXPECT_EQ(arrow.right, 99);
  EXPECT_EQ(arrow.bottom, 23);
  combo->SetArrowBkColor(kBlue);
  combo->SetTextColor(kRed);
  combo->SetFrameColor(kGreen);
  form->Redraw();
  Shot(form, "box");
  // The triangle (84.5, 10.5, 89.5, 13.5): its ink lies in those pixels
  // and nowhere else in the arrow area.
  Box ink;
  const int red = Count(form, 50 + 76, 40 + 1, 50 + 99, 40 + 23, kRed, 120, &ink);
  EXPECT_GT(red, 3);
  EXPECT_GE(ink.left - 50, 84);
  EXPECT_LE(ink.right - 50, 90);
  EXPECT_GE(ink.top - 40, 10);
  EXPECT_LE(ink.bottom - 40, 14);
  EXPECT_TRUE(Near(form, 50 + 78, 40 + 3, kBlue)) << "the arrow area's fill";
  EXPECT_TRUE(Near(form, 50 + 97, 40 + 21, kBlue));
  EXPECT_TRUE(Near(form, 50 + 40, 40 + 0, kGreen)) << "the frame";
  EXPECT_TRUE(Near(form, 50 + 40, 40 + 23, kGreen));
  EXPECT_TRUE(Near(form, 50 + 0, 40 + 12, kGreen));
  EXPECT_TRUE(Near(form, 50 + 40, 40 + 12, ThemeColors::Color(6))) << "the back in entry 6";
}

TEST_F(AutoOrderLists, OnlyALeftPressAndReleaseInsideTheTextOrArrowAreaOpensTheList) {
  Journal journal;
  Combo* combo = AddCombo(50, 40, &journal);
  Fill(combo, 3);
  vorntest::RunUntilIdle();
  const struct {
    const char* what;
    int x, y, button;
    bool opens;
  } cases[] = {
      {"left of the text area", 5, 12, 1, false},   {"on the arrow's left edge", 76, 12, 1, false},
      {"on the top line", 40, 1, 1, false},         {"right button in the text", 40, 12, 2, false},
      {"in the text", 40, 12, 1, true},             {"on the arrow", 87, 12, 1, true},
  };
  for (const auto& c : cases) {
    Click(form, 50 + c.x, 40 + c.y, c.button);
    CFMenuForm* menu = combo->GetOpenMenu();
    EXPECT_EQ(menu != nullptr, c.opens) << c.what;
    if (menu) {
      vorntest::MouseUp(menu, -30, -30);
      vorntest::RunUntilIdle();
      EXPECT_EQ(combo->GetOpenMenu(), nullptr) << c.what << ": a release closes it";
    }
  }
  // A press elsewhere released over the box opens nothing.
  vorntest::MouseMove(form, 300, 300);
  vorntest::MouseDown(form, 300, 300);
  vorntest::MouseMove(form, 90, 52);
  vorntest::MouseUp(form, 90, 52);
  vorntest::RunUntilIdle();
  EXPECT_EQ(combo->GetOpenMenu(), nullptr);
  // A disabled box opens nothing.
  combo->SetEnabled(0);
  Click(form, 90, 52);
  EXPECT_EQ(combo->GetOpenMenu(), nullptr);
}

TEST_F(AutoOrderLists, SelectionSearchFreeTextAndItemOperations) {
  Journal journal;
  Combo combo(3, &journal);
  combo.AddItem(L"IF2406");
  combo.AddItem(L"IF2409");
  EXPECT_EQ(combo.GetCurSel(), 0) << "the first item shows without a notice";
  EXPECT_EQ(combo.GetCurText(), L"IF2406");
  for (int bad : {-1, 2, 99}) {
    combo.SetCurSel(bad);
    EXPECT_EQ(combo.GetCurSel(), 0) << bad;
  }
  EXPECT_TRUE(journal.lines.empty()) << "an invalid index notifies nothing";
  combo.SetCurSel(1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sel 3 1"}));

  const struct {
    const wchar_t* text;
    bool notify;
    int result, selection;
    const char* notice;  // "" for none
  } search[] = {{L"2409", true, 1, 1, "sel 3 1"}, {L"IF24", true, 0, 0, "sel 3 0"}, {L"2412", true, -1, 0, ""},
                {L"if24", true, -1, 0, ""},       {L"2409", false, 1, 1, ""},        {L"", true, 0, 0, "sel 3 0"}};
  for (const auto& s : search) {
    journal.lines.clear();
    EXPECT_EQ(combo.SelectByText(s.text, s.notify), s.result);
    EXPECT_EQ(combo.GetCurSel(), s.selection);
    EXPECT_EQ(journal.lines.empty() ? std::string() : journal.lines[0], s.notice);
  }
  combo.SetText(L"free");
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.GetCurText(), L"") << "the free text is not an item";

  combo.AddItem(L"IF2412");
  combo.DeleteItem(-1);
  EXPECT_EQ(combo.Count(), 2);
  combo.AddItem(L"IF2412");
  combo.AddItem(L"IF2503", 1);
  EXPECT_EQ(combo.Count(), 3) << "an index in range replaces";
  combo.SetCurSel(1);
  EXPECT_EQ(combo.GetCurText(), L"IF2503");
  combo.AddItem(L"IF2506", 7);
  EXPECT_EQ(combo.Count(), 4) << "past the end appends";
  combo.DeleteItem(9);
  EXPECT_EQ(combo.Count(), 4);
  combo.DeleteItem(0);
  EXPECT_EQ(combo.Count(), 3);
  EXPECT_EQ(combo.GetCurSel(), 1) << "the selection is kept as it is";
  EXPECT_EQ(combo.GetCurText(), L"IF2412");
  combo.SetCurSel(2);
  combo.DeleteItem(-1);
  combo.DeleteItem(-1);
  EXPECT_EQ(combo.GetCurText(), L"") << "a selection past the end reads as none";
  combo.ResetContent();
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.Count(), 0);
  combo.DeleteItem(-1);
  EXPECT_EQ(combo.SelectByText(L"", true), -1) << "nothing to match";

  // The Ex list: any index taken and notified; readers test the range.
  journal.lines.clear();
  ComboEx ex(4, &journal);
  int a = 1, b = 2;
  ex.AddItem(L"ICBC 6222", &a);
  ex.AddItem(L"BOC 6217", &b);
  EXPECT_EQ(ex.GetCurItem()->data, &a);
  ex.SetCurSel(-1);
  EXPECT_EQ(ex.GetCurSel(), -1);
  EXPECT_EQ(ex.GetCurItem(), nullptr);
  ex.SetCurSel(5);
  EXPECT_EQ(ex.GetCurItem(), nullptr) << "no item read past the end";
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sel 4 -1", "sel 4 5"}));
  journal.lines.clear();
  EXPECT_EQ(ex.SelectByText(L"6217"), 1);
  EXPECT_EQ(ex.GetCurItem()->data, &b);
  EXPECT_EQ(ex.SelectByText(L"CCB"), 2) << "no match: the item count";
  EXPECT_EQ(ex.GetCurSel(), 1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sel 4 1"}));
  ex.AddItem(L"CCB 6227", &a, 0);
  EXPECT_EQ(ex.Count(), 2);
  EXPECT_EQ(ex.SelectByText(L"CCB"), 0);
}

TEST_F(AutoOrderLists, TheExBoxShowsTheFreeTextForMinusOneAndNothingForAnotherInvalidIndex) {
  Journal journal;
  auto* ex = new ComboEx(4, &journal);
  ex->SetPos(50, 40);
  ex->SetSize(160u, 24u);
  ex->SetTextColor(kRed);
  ex->SetArrowBkColor(kBlue);
  form->AddInline(ex);
  int data = 0;
  ex->AddItem(L"ICBC", &data);
  ex->SetText(L"WWWW");
  const struct {
    int selection;
    bool ink;
  } cases[] = {{-1, true}, {7, false}, {-5, false}, {0, true}};
  for (const auto& c : cases) {
    ex->SetCurSel(c.selection);
    form->Redraw();
    EXPECT_EQ(Count(form, 50 + 10, 40 + 1, 50 + 130, 40 + 23, kRed, 120) > 5, c.ink) << c.selection;
  }
  ex->SetText(L"WWWW");
  form->Redraw();
  Shot(form, "free-text");
}

TEST_F(AutoOrderLists, TheMenuLaysItemsInColumnsOfTenAndCutsTextsToFifty) {
  Journal journal;
  ItemsMenu items(&journal);
  auto* menu = new CFMenuForm(&journal, form);
  for (int i = 0; i < 12; ++i) {
    items.AddItem(i, (L"IF24" + std::to_wstring(i)).c_str(), 0, false);
    menu->AddItem(i, (L"IF24" + std::to_wstring(i)).c_str(), 0, false);
  }
  int w = 0, h = 0;
  items.GetMenuSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 250);
  EXPECT_EQ(items.GetItem(9)->x, 0);
  EXPECT_EQ(items.GetItem(9)->y, 225);
  EXPECT_EQ(items.GetItem(10)->x, 160);
  EXPECT_EQ(items.GetItem(10)->y, 0);
  EXPECT_EQ(items.GetItem(11)->x, 160);
  EXPECT_EQ(items.GetItem(11)->y, 25);
  const std::wstring sixty(60, L'8');
  items.AddItem(12, sixty.c_str(), 0, false);
  menu->AddItem(12, sixty.c_str(), 0, false);
  EXPECT_EQ(std::wstring(items.GetItem(12)->text), sixty.substr(0, 50));
  EXPECT_EQ(items.GetItem(13), nullptr);
  ItemsMenu empty(&journal);
  empty.GetMenuSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // A later item width places the items added after it.
  items.SetItemWidth(100);
  items.AddItem(13, L"IF2506", 0, false);
  EXPECT_EQ(items.GetItem(13)->x, 100);
  EXPECT_EQ(items.GetItem(13)->y, 75);
  const struct {
    int placement, x, y;
  } placements[] = {{0, 500 - 320, 300 - 250}, {1, 500 - 320, 300}, {2, 500, 300 - 250}, {3, 500, 299}, {9, 500, 299}};
  for (const auto& p : placements) {
    menu->ShowAt(500, 300, p.placement);
    vorntest::RunUntilIdle();
    int x = 0, y = 0;
    menu->GetPos(x, y);
    EXPECT_EQ(x, p.x) << p.placement;
    EXPECT_EQ(y, p.y) << p.placement;
  }
  unsigned fw = 0, fh = 0;
  menu->GetSize(fw, fh);
  EXPECT_EQ(fw, 320u);
  EXPECT_EQ(fh, 250u);
  Shot(menu, "columns");
  delete menu;
}

TEST_F(AutoOrderLists, TheListOpensBelowAboveOrBelowAgainByTheRoomOnTheDisplay) {
  const int bottom = ScreenBottom(kFormX + 20);
  ASSERT_GT(bottom, 600) << "a display to place on";
  const struct {
    const char* what;
    int items;
    int comboTop;  // screen row of the combo's top
    bool above;
  } cases[] = {
      {"room below", 12, 100, false},
      {"near the bottom: above", 12, bottom - 150, true},
      {"neither point on the display: below", 60, bottom / 2, false},
  };
  for (const auto& c : cases) {
    Journal journal;
    form->SetPos(kFormX, c.comboTop - 20);
    vorntest::RunUntilIdle();
    Combo* combo = AddCombo(20, 20, &journal);
    Fill(combo, c.items);
    vorntest::RunUntilIdle();
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    ASSERT_EQ(fy, c.comboTop - 20) << c.what;
    Click(form, 60, 32);
    CFMenuForm* menu = combo->GetOpenMenu();
    ASSERT_NE(menu, nullptr) << c.what;
    const int sx = fx + 20, sy = fy + 20 + 24;  // the combo's bottom-left corner
    const int room = c.items * 25;
    int x = 0, y = 0;
    menu->GetPos(x, y);
    EXPECT_EQ(x, sx) << c.what;
    EXPECT_EQ(y, c.above ? sy - room - 24 - 1 : sy - 1) << c.what;
    unsigned w = 0, h = 0;
    menu->GetSize(w, h);
    EXPECT_EQ(h, 250u) << c.what << ": ten rows whatever the count";
    vorntest::MouseUp(menu, -50, -50);
    vorntest::RunUntilIdle();
    form->DelInline(combo);
    delete combo;
  }
}

TEST_F(AutoOrderLists, OneChoiceClosesTheListNotifiesRedrawsTheTextThenDropsTheHoverFrame) {
  Journal journal;
  JournalCombo* combo = AddCombo<JournalCombo>(50, 40, &journal, 11);
  Fill(combo, 3);
  vorntest::RunUntilIdle();
  Click(form, 90, 52);
  CFMenuForm* menu = combo->GetOpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(combo->Hovered()) << "the box keeps its hover frame while its list is open";
  journal.menu = menu;
  vorntest::RunUntilIdle();
  Shot(menu, "open");
  // The pointer over item 2 (y 50..75), hover drawn, then released.
  vorntest::MouseMove(menu, 40, 60);
  vorntest::RunUntilIdle();
  EXPECT_GT(Count(menu, 0, 50, 160, 75, ThemeColors::Color(18), 4), 2000) << "the hover fill";
  Shot(menu, "hover");
  journal.lines.clear();
  vorntest::MouseUp(menu, 40, 60);
  vorntest::RunUntilIdle();
  // (A desktop may draw the box again once the list's window is gone.)
  ASSERT_GE(journal.lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(journal.lines.begin(), journal.lines.begin() + 3),
            (std::vector<std::string>{"sel 11 2 menu-hidden", "draw 2 hover", "draw 2 plain"}));
  for (size_t i = 3; i < journal.lines.size(); ++i) EXPECT_EQ(journal.lines[i], "draw 2 plain");
  EXPECT_EQ(combo->GetCurText(), L"IF242");
  EXPECT_EQ(combo->GetOpenMenu(), nullptr);
  journal.menu = nullptr;
  Shot(form, "chosen");

  // The selected item chosen again notifies again.
  Click(form, 90, 52);
  menu = combo->GetOpenMenu();
  ASSERT_NE(menu, nullptr);
  journal.lines.clear();
  vorntest::MouseMove(menu, 40, 60);
  vorntest::MouseUp(menu, 40, 60);
  vorntest::RunUntilIdle();
  ASSERT_FALSE(journal.lines.empty());
  EXPECT_EQ(journal.lines[0], "sel 11 2");
  form->DelInline(combo);
  delete combo;
}

TEST_F(AutoOrderLists, ARightReleaseOrOneOutsideEveryItemClosesWithoutAChoice) {
  const struct {
    const char* what;
    int x, y, button;
    std::vector<std::string> lines;
  } cases[] = {
      {"left over item 1", 40, 30, 1, {"select 1 5", "close"}},
      {"right over item 1", 40, 30, 2, {"close"}},
      {"left over the empty item", 40, 90, 1, {"select 3 0", "close"}},
      {"left right of the items", 130, 30, 1, {"close"}},
      {"left below the items", 40, 105, 1, {"close"}},
      {"left outside the window", 400, -40, 1, {"close"}},
      {"left on item 2's top edge", 40, 50, 1, {"select 2 5", "close"}},
  };
  for (const auto& c : cases) {
    Journal journal;
    auto* menu = new CFMenuForm(&journal, form);
    menu->SetItemWidth(120);
    for (int i = 0; i < 3; ++i) menu->AddItem(i, (L"IF24" + std::to_wstring(i)).c_str(), 0, false);
    menu->AddItem(3, L"", 0, false);
    menu->ShowAt(300, 200, 3);
    vorntest::RunUntilIdle();
    autoorder::CFMenuCtrl* ctrl = menu->GetMenuCtrl();
    if (c.button == 2) {
      vorntest::MouseDown(menu, c.x, c.y, 2);
    }
    vorntest::MouseMove(menu, c.x, c.y);
    vorntest::MouseUp(menu, c.x, c.y, c.button);
    vorntest::RunUntilIdle();
    EXPECT_EQ(journal.lines, c.lines) << c.what;
    EXPECT_EQ(VL_CtrlSerial(ctrl), 0u) << c.what << ": the form deleted itself";
  }
}

TEST_F(AutoOrderLists, TheTickColumnShowsTheCheckedItemsTick) {
  Journal journal;
  auto* menu = new CFMenuForm(&journal, form);
  menu->SetShowCheck(true);
  menu->AddItem(0, L"Shift+F2", 0, true);
  menu->AddItem(1, L"Shift+F3", 0, false);
  menu->ShowAt(300, 200, 3);
  vorntest::RunUntilIdle();
  menu->Redraw();
  Shot(menu, "ticks");
  const D3DCOLORVALUE text = ThemeColors::Color(14);
  EXPECT_GT(Count(menu, 7, 4, 23, 21, text, 60), 3) << "the tick of the checked item";
  EXPECT_EQ(Count(menu, 7, 29, 23, 46, text, 60), 0) << "none for the unchecked one";
  Box ink;
  Count(menu, 24, 0, 160, 50, text, 60, &ink);
  EXPECT_GE(ink.left, 30) << "the text after the tick column";
  EXPECT_LT(ink.left, 34);
  delete menu;
}

TEST_F(AutoOrderLists, AComboDeletedWhileItsListIsOpenLeavesTheListReportingToNobody) {
  // Each list kind, deleted by itself or with its whole form.
  for (const int how : {0, 1, 2, 3}) {
    const bool ex = how % 2 == 1, withForm = how >= 2;
    Journal journal;
    VLForm* owner = form;
    if (withForm) {
      owner = new VLForm(nullptr);
      owner->SetPos(kFormX, kFormY + 420);
      owner->SetSize(300, 120);
      owner->Show();
      vorntest::RunUntilIdle();
    }
    VLCtrl* combo = nullptr;
    CFMenuForm* menu = nullptr;
    auto open = [&](auto* c) {
      c->SetPos(50, 40);
      c->SetSize(100u, 24u);
      owner->AddInline(c);
      vorntest::RunUntilIdle();
      Click(owner, 90, 52);
      menu = c->GetOpenMenu();
      combo = c;
    };
    if (ex) {
      auto* c = new ComboEx(5, &journal);
      c->AddItem(L"ICBC", nullptr);
      c->AddItem(L"BOC", nullptr);
      open(c);
    } else {
      auto* c = new Combo(5, &journal);
      Fill(c, 2);
      open(c);
    }
    ASSERT_NE(menu, nullptr) << how;
    autoorder::CFMenuCtrl* ctrl = menu->GetMenuCtrl();
    if (withForm) {
      delete owner;
    } else {
      owner->DelInline(combo);
      delete combo;
    }
    // The release that would have chosen, then a click anywhere.
    if (VL_CtrlSerial(ctrl) != 0) {
      vorntest::MouseMove(menu, 40, 10);
      vorntest::MouseUp(menu, 40, 10);
    }
    Click(form, 300, 300);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(journal.lines.empty()) << how;
    EXPECT_EQ(VL_CtrlSerial(ctrl), 0u) << how << ": the list closed and deleted itself";
  }
}

// An owner that deletes the combo when it hears the choice.
class DeletingOwner : public autoorder::ComboBoxSpi {
 public:
  VLForm* form = nullptr;
  VLCtrl* combo = nullptr;
  std::vector<std::string> lines;
  void OnSelChange(int id, int index) override {
    lines.push_back("sel " + std::to_string(id) + " " + std::to_string(index));
    form->DelInline(combo);
    delete combo;
    combo = nullptr;
  }
};

TEST_F(AutoOrderLists, AComboItsOwnerDeletesInOnSelChangeTouchesNothingAfterwards) {
  // Each list kind: the choice notifies once, the combo is gone and the
  // list closed itself (ASan reports any touch of the freed combo).
  for (const bool ex : {false, true}) {
    DeletingOwner owner;
    owner.form = form;
    autoorder::CFMenuForm* menu = nullptr;
    auto open = [&](auto* c) {
      owner.combo = c;
      c->SetPos(50, 40);
      c->SetSize(100u, 24u);
      form->AddInline(c);
      vorntest::RunUntilIdle();
      Click(form, 90, 52);
      menu = c->GetOpenMenu();
    };
    if (ex) {
      auto* c = new ComboEx(9, &owner);
      c->AddItem(L"ICBC", nullptr);
      c->AddItem(L"BOC", nullptr);
      open(c);
    } else {
      auto* c = new Combo(9, &owner);
      Fill(c, 2);
      open(c);
    }
    ASSERT_NE(menu, nullptr) << ex;
    autoorder::CFMenuCtrl* ctrl = menu->GetMenuCtrl();
    vorntest::MouseMove(menu, 40, 30);
    vorntest::MouseUp(menu, 40, 30);
    vorntest::RunUntilIdle();
    EXPECT_EQ(owner.lines, std::vector<std::string>{"sel 9 1"}) << ex;
    EXPECT_EQ(owner.combo, nullptr) << ex;
    EXPECT_EQ(VL_CtrlSerial(ctrl), 0u) << ex << ": the list closed and deleted itself";
    form->Redraw();
    vorntest::RunUntilIdle();
  }
}

}  // namespace autoorder_lists_test
