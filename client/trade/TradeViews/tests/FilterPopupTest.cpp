// The filter pop-up over rows a view owns: the search that narrows without
// a rescan, the select-all row, the single choice of mode 3, the wheel, the
// "^" text in both directions and a view freed while its pop-up is open.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "Edits.h"
#include "FilterList.h"

namespace tvtest {
namespace {

using tradeviews::TFilterList;
using tradeviews::TFilterRow;

// The row starts zeroed and each copy stops one short of the field, so both texts stay terminated;
// a longer text is cut.
TFilterRow Row(const char* name, const char* value, bool checked = false) {
  TFilterRow row{};
  std::strncpy(row.name, name, sizeof row.name - 1);
  std::strncpy(row.value, value, sizeof row.value - 1);
  row.checked = checked ? 1 : 0;
  return row;
}

// With selectAll, index 0 is the select-all row, told apart by its empty value, and the named rows
// start at index 1. Without it they start at 0.
std::vector<TFilterRow> FilterRows(std::initializer_list<const char*> names, bool selectAll) {
  std::vector<TFilterRow> rows;
  if (selectAll) rows.push_back(Row("All", ""));
  for (const char* name : names) rows.push_back(Row(name, name));
  return rows;
}

// Gives indices into the source vector, not shown positions, so a search or scrolling does not
// change the numbers. The select-all row counts as index 0 when it is checked.
std::vector<int> Checked(const std::vector<TFilterRow>& rows) {
  std::vector<int> out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].checked != 0) out.push_back(int(i));
  return out;
}

class FilterPopupTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The base SetUp has to run first, because the list is created on its form.
    list = TFilterList::Create(form);
    list->Owner = &changes;
    // The list hands Owner back as a bare pointer, so the cast must match the type of changes.
    // Tests read that counter to see how often the owner was told.
    list->OnChanged = [](void* owner, TFilterList*) { ++*static_cast<int*>(owner); };
  }
  void TearDown() override {
    // A picture is kept only after a failure, and the redraw comes first so that it shows the
    // current state.
    if (HasFailure() && list->IsShown()) {
      list->Form()->Redraw();
      vorntest::BackBuffer(list->Form())->SavePng("tradeviews-filter-list.png");
    }
    delete list;
    ControlsTest::TearDown();
  }
  // The list keeps the pointer and writes the checked flags into these rows, so the vector must
  // outlive its use or be given up through Release.
  void Open(std::vector<TFilterRow>* rows, int mode) {
    list->SetSource(rows, mode);
    list->Popup(300, 200);
    list->ShowTop();
    Pump();
  }
  void TypeInto(const std::wstring& text) {
    vorntest::TypeText(list->Form(), text);
    Pump();
  }
  // A press on the row at a shown position (below the search box in modes 2 and 3).
  void ClickRow(int shown) {
    // Rows are 25 pixels high and the search box takes another 25. Row 9 with row 6 first in view
    // is pressed at 25 + 25 * 3 + 12 = 112, the middle of the fourth visible row.
    const int top = list->Mode() == 2 || list->Mode() == 3 ? 25 : 0;
    ClickOn(list->Form(), 50, top + 25 * (shown - list->FirstVisible()) + 12);
  }
  TFilterList* list = nullptr;
  int changes = 0;
};

TEST_F(FilterPopupTest, TheSearchNarrowsWhileItGrowsAndRescansWhenItShrinks) {
  std::vector<TFilterRow> rows = FilterRows({"ab1", "abc2", "abd3", "abc4", "b5"}, false);
  Open(&rows, 2);
  ASSERT_TRUE(list->IsShown());
  // Opening may scan too, so later counts are measured from here.
  const int scans = list->FullScans();
  TypeInto(L"a");
  EXPECT_EQ(list->FullScans(), scans + 1);
  TypeInto(L"b");
  TypeInto(L"c");
  EXPECT_EQ(list->FullScans(), scans + 1) << "ab and abc only narrow";
  EXPECT_EQ(list->ShownRows(), (std::vector<int>{1, 3}));
  KeyOn(list->Form(), VK_BACK);
  KeyOn(list->Form(), VK_BACK);
  // Two backspaces turn "abc" into "a", which brings back every row but b5.
  EXPECT_EQ(list->ShownRows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(list->FullScans(), scans + 3) << "each shorter text scans all rows";
}

TEST_F(FilterPopupTest, SpacesAndCaseDoNotMatterButTheStartDoes) {
  // "cu 2" is compared as CU2 and so finds CU2405. "U2" occurs inside that name but not at its
  // start, and an empty search shows all rows.
  struct Case {
    const wchar_t* search;
    std::vector<int> found;
  } cases[] = {
      {L"cu 2", {0}},
      {L"CU2405", {0}},
      {L"U2", {}},
      {L"", {0, 1}},
  };
  std::vector<TFilterRow> rows = {Row("CU2405", "CU2405"), Row("AL2406", "AL2406")};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search, c.search + std::wcslen(c.search)));
    // Each case opens the list again and relies on an empty search box; text left from the case
    // before would stand in front of the new text.
    Open(&rows, 3);
    TypeInto(c.search);
    EXPECT_EQ(list->ShownRows(), c.found);
  }
}

TEST_F(FilterPopupTest, TheSelectAllRowFollowsTheOthers) {
  std::vector<TFilterRow> rows = FilterRows({"ZCE", "DCE", "SHFE"}, true);
  Open(&rows, 0);
  ClickRow(1);
  ClickRow(2);
  EXPECT_EQ(Checked(rows), (std::vector<int>{1, 2}));
  // The third click completes the exchanges, so row 0 is checked without being pressed; unchecking
  // DCE next clears row 0 along with it.
  ClickRow(3);
  EXPECT_EQ(Checked(rows), (std::vector<int>{0, 1, 2, 3})) << "all others checked";
  ClickRow(2);
  EXPECT_EQ(Checked(rows), (std::vector<int>{1, 3}));
  ClickRow(0);
  EXPECT_EQ(Checked(rows), (std::vector<int>{0, 1, 2, 3})) << "the select-all row sets all";
  ClickRow(0);
  EXPECT_TRUE(Checked(rows).empty());
  // Six clicks make six calls, although a click on the select-all row changes four flags at once.
  EXPECT_EQ(changes, 6) << "every toggle tells the owner";
}

TEST_F(FilterPopupTest, ModeThreeChoosesOneRowAndAClickOnItLeavesNone) {
  std::vector<TFilterRow> rows = FilterRows({"ZCE", "DCE", "SHFE"}, false);
  Open(&rows, 3);
  ClickRow(0);
  ClickRow(2);
  EXPECT_EQ(Checked(rows), std::vector<int>{2});
  ClickRow(2);
  EXPECT_TRUE(Checked(rows).empty());
}

TEST_F(FilterPopupTest, TheWheelStopsAtTheLastRows) {
  std::vector<TFilterRow> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Row(("row" + std::to_string(i)).c_str(), std::to_string(i).c_str()));
  Open(&rows, 2);
  EXPECT_EQ(list->VisibleRows(), 4);
  EXPECT_TRUE(list->ScrollShown());
  // With ten rows and four visible, the first visible row can be at most 10 - 4 = 6. The ten
  // notches are there to run into that stop.
  for (int i = 0; i < 10; ++i) WheelOn(list->Form(), 50, 60, -1);
  EXPECT_EQ(list->FirstVisible(), 6);
  ClickRow(9);
  EXPECT_EQ(Checked(rows), std::vector<int>{9}) << "the last row, scrolled into view";
  for (int i = 0; i < 10; ++i) WheelOn(list->Form(), 50, 60, 1);
  EXPECT_EQ(list->FirstVisible(), 0);
}

TEST_F(FilterPopupTest, ReturnInTheTextModeFillsTheViewsBuffer) {
  wchar_t buffer[49] = L"old";
  list->SetTextSource(buffer);
  list->Popup(300, 200);
  list->ShowTop();
  Pump();
  EXPECT_EQ(TextOf(list->SearchBox()), L"old");
  // The box opens with the buffer's text, so "old" is emptied before typing.
  list->SearchBox()->SetText(L"");
  TypeInto(L"1001");
  KeyOn(list->Form(), VK_RETURN);
  EXPECT_STREQ(buffer, L"1001");
  EXPECT_FALSE(list->IsShown());
  EXPECT_EQ(changes, 1);
}

// A caret stands before the first value and after each one. With nothing checked the text is
// empty, not a lone caret.
TEST_F(FilterPopupTest, TheCaretTextOfCheckedValues) {
  struct Case {
    const char* what;
    std::vector<TFilterRow> rows;
    std::string text;
  } cases[] = {
      {"two of three", {Row("ZCE", "ZCE", true), Row("DCE", "DCE"), Row("SHFE", "SHFE", true)}, "^ZCE^SHFE^"},
      {"none", {Row("ZCE", "ZCE"), Row("DCE", "DCE")}, ""},
      {"a checked select-all row adds nothing", {Row("All", "", true), Row("DCE", "DCE", true)}, "^DCE^"},
  };
  for (const Case& c : cases) EXPECT_EQ(TFilterList::GetChecked(c.rows), c.text) << c.what;

  std::vector<TFilterRow> rows = FilterRows({"ZCE", "DCE", "SHFE"}, true);
  // DCE is checked beforehand to show that SetChecked replaces the earlier choice instead of
  // adding to it.
  rows[2].checked = 1;
  TFilterList::SetChecked(rows, "^ZCE^");
  EXPECT_EQ(Checked(rows), (std::vector<int>{0, 1})) << "the leading ^ names the select-all row";
  // The piece after the last caret matches no row and is ignored.
  TFilterList::SetChecked(rows, "^DCE^SHFE^tail");
  EXPECT_EQ(Checked(rows), (std::vector<int>{0, 2, 3}));

  // A long choice is not cut: 12 accounts of 10 digits make 133 characters.
  std::vector<TFilterRow> accounts;
  for (int i = 0; i < 12; ++i) accounts.push_back(Row("acc", std::to_string(1000000000 + i).c_str(), true));
  const std::string text = TFilterList::GetChecked(accounts);
  EXPECT_EQ(text.size(), 1u + 12 * 11);
  // The default piece length is 100: one caret plus nine accounts of 11 characters fill the first
  // piece, and 33 characters remain.
  const std::vector<std::string> pieces = TFilterList::SplitCheckedText(text);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 100u);
  EXPECT_EQ(pieces[0] + pieces[1], text) << "the pieces join back";
  std::vector<TFilterRow> again = accounts;
  TFilterList::SetChecked(again, pieces[0] + pieces[1]);
  EXPECT_EQ(Checked(again).size(), 12u);
  // With a limit of 6 the second piece has no leading caret, so pieces have to be joined before
  // they are read back.
  EXPECT_EQ(TFilterList::SplitCheckedText("^1001^1002^", 6), (std::vector<std::string>{"^1001^", "1002^"}));
}

// A view that owns the rows its filter pop-up shows, and closes the pop-up
// before it frees them.
class RowsView final {
 public:
  explicit RowsView(TFilterList* popup) : popup_(popup), rows(FilterRows({"ZCE", "DCE", "SHFE"}, true)) {}
  // The destructor body runs before the members are destroyed, so the rows still exist while the
  // list lets go of them.
  ~RowsView() { popup_->Release(&rows); }

 private:
  // Not owned; the list must outlive the view, whose destructor calls it.
  TFilterList* popup_;

 public:
  std::vector<TFilterRow> rows;
};

TEST_F(FilterPopupTest, AViewFreedWhileItsPopupIsOpenLeavesNothingBehind) {
  auto* view = new RowsView(list);
  Open(&view->rows, 0);
  ASSERT_TRUE(list->IsShown());
  std::vector<TFilterRow> other = FilterRows({"X"}, false);
  // Release compares the vector it is given with the one on show, so a view can call it without
  // knowing whose rows are open.
  list->Release(&other);
  EXPECT_TRUE(list->IsShown()) << "another view's rows leave it open";
  delete view;
  EXPECT_FALSE(list->IsShown());
  EXPECT_TRUE(list->ShownRows().empty());
  // Input and drawing that still reach the form touch no freed row.
  list->Form()->Show();
  ClickOn(list->Form(), 50, 12);
  WheelOn(list->Form(), 50, 12, -1);
  list->Form()->Redraw();
  Pump();
  // The click lands where the first row was; a count of zero shows that it toggled nothing.
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace tvtest
