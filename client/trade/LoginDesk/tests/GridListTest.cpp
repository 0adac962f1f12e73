// The grid list on a real form: the thumb and the wheel by row count, the
// first cell selected, cell clicks following the drawn columns, what a
// click outside the cells sends (nothing), and the cell text limit.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "GridList.h"
#include "platform/gfx/TextRunWatch.h"

namespace logintest {
namespace {

using logindesk::TList;

class GridListTest : public ControlsTest {
 protected:
  // A list of two 100-pixel columns whose rows fit exactly 13 high.
  TList* MakeList(int rows) {
    auto* list = new TList();
    list->RowCount = rows;
    list->ColumnCount = 2;
    list->SetColumnWidth(0, 100);
    list->SetColumnWidth(1, 100);
    fw = static_cast<int>(list->GetFrameWeight());
    Put(list, kX, kY, 300, static_cast<float>(13 * 25 + 2 * fw));
    return list;
  }
  void ClickCell(int x, int y, int clicks = 1) { ClickOn(login, kX + x, kY + y, clicks); }
  static constexpr int kX = 10, kY = 10;
  int fw = 0;
};

TEST_F(GridListTest, TheThumbShowsOnlyWhenTheRowsDoNotFit) {
  TList* list = MakeList(25);
  EXPECT_EQ(list->VisibleRows, 13);
  EXPECT_TRUE(list->ScrollVisible) << "after the first resize";
  EXPECT_TRUE(vorntest::ColorNear(Px(login, kX + static_cast<int>(list->ThumbRect.left) + 4, kY + 20),
                                  Entry(13)));
  WheelOn(login, kX + 150, kY + 100, -1);
  EXPECT_EQ(list->TopRow, 1);
  WheelOn(login, kX + 150, kY + 100, 1);
  WheelOn(login, kX + 150, kY + 100, 1);
  EXPECT_EQ(list->TopRow, 0) << "never above the first row";

  list->RowCount = 13;
  list->UpdateScroll();
  EXPECT_FALSE(list->ScrollVisible);
  WheelOn(login, kX + 150, kY + 100, -1);
  EXPECT_EQ(list->TopRow, 0) << "the wheel does nothing without a thumb";
}

TEST_F(GridListTest, TheFirstCellStartsSelectedInTheSelectionColour) {
  TList* list = MakeList(5);
  list->SetCell(0, 0, L"MMMM", 1);
  list->SetCell(0, 1, L"MMMM", 2);
  list->RedrawLater();
  vorntest::RunUntilIdle();
  const int y0 = kY + fw, y1 = kY + fw + 25;
  const int x0 = kX + fw + 10, x1 = kX + fw + 100;
  EXPECT_GT(CountNear(login, x0, y0, x1, y1, Entry(12), 40), 3) << "cell (0, 0) in entry 12";
  EXPECT_EQ(CountNear(login, x0 + 101, y0, x1 + 101, y1, Entry(12), 40), 0) << "cell (0, 1) not";
  EXPECT_GT(CountNear(login, x0 + 101, y0, x1 + 101, y1, Entry(9), 40), 3);
}

TEST_F(GridListTest, ClicksFollowTheDrawnColumnsAndOnlyCellsNotify) {
  TList* list = MakeList(5);
  const int y = fw + 25 + 12;  // row 1
  struct Case {
    int x;
    int column;  // -1: nothing sent
  } cases[] = {
      {fw, 0},       {fw + 99, 0},         // column 0's first and last drawn pixels
      {fw + 100, -1},                      // the line between the columns
      {fw + 101, 1}, {fw + 200, 1},        // column 1 starts one pixel later
      {fw + 201, -1}, {fw + 250, -1},      // right of the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    login->got.clear();
    ClickCell(c.x, y);
    if (c.column < 0) {
      EXPECT_TRUE(login->got.empty());
    } else {
      ASSERT_EQ(login->got.size(), 1u);
      EXPECT_EQ(login->got[0].event, 1025);
      EXPECT_EQ(login->got[0].value, (c.column << 16) | 1);
      EXPECT_EQ(list->SelectedCell, (c.column << 16) | 1);
    }
  }
  login->got.clear();
  ClickCell(fw + 50, fw + 25 * 7 + 5);
  EXPECT_TRUE(login->got.empty()) << "below the last row";

  ClickCell(fw + 150, fw + 25 * 2 + 5);
  ClickCell(fw + 150, fw + 25 * 2 + 5, 2);
  EXPECT_EQ(login->Count(1026), 1);
  EXPECT_EQ(login->got.back().value, (1 << 16) | 2);
  EXPECT_EQ(list->HitTestRow(fw + 150, fw + 25 * 2 + 5), 2);
  EXPECT_EQ(list->HitTestRow(fw + 250, fw + 25 * 2 + 5), -1);
}

TEST_F(GridListTest, CellsKeepFiftyCharactersAndOnlyRowsOfTheList) {
  TList* list = MakeList(5);
  list->SetCell(1, 0, std::wstring(60, L'x').c_str(), 7);
  ASSERT_NE(list->GetCell(1, 0), nullptr);
  EXPECT_EQ(list->GetCell(1, 0)->text.size(), 50u);
  list->SetCell(1, 0, L"again", 8);
  EXPECT_EQ(list->GetCell(1, 0)->text, L"again");
  EXPECT_EQ(list->GetCell(1, 0)->value, 8);
  list->SetCell(5, 0, L"outside", 9);
  list->SetCell(-1, 0, L"outside", 9);
  EXPECT_EQ(list->GetCell(5, 0), nullptr);
  list->ClearCells();
  EXPECT_EQ(list->GetCell(1, 0), nullptr);
}

// A text wider than its column (a site group's company and group names in
// the site picker) stays on its row's one line, drawn from its start and
// cut at the column's end: wrapped into lines and centred on the row, its
// first words rose out of the row, out of sight.
TEST_F(GridListTest, ATextWiderThanItsColumnStaysOnItsRowFromItsStart) {
  TList* list = MakeList(5);
  const std::wstring name = L"Simulated exchangeSimulated exchange";
  list->SetCell(1, 1, name.c_str(), 1);
  platform::gfx::StartTextRunWatch();
  login->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  const platform::gfx::CutTextRun* drawn = nullptr;
  for (const platform::gfx::CutTextRun& run : runs)
    if (run.text == name) drawn = &run;
  ASSERT_NE(drawn, nullptr) << vorntest::DescribeCutTexts(runs);
  const float rowTop = float(kY + fw + 25), rowBottom = rowTop + 25, columnLeft = float(kX + fw + 101);
  EXPECT_GE(drawn->ink.top, rowTop) << vorntest::DescribeCutTexts(runs);
  EXPECT_LE(drawn->ink.bottom, rowBottom) << vorntest::DescribeCutTexts(runs);
  EXPECT_LE(drawn->ink.right, columnLeft + 100 + 1) << "cut at the column's end";
  EXPECT_LT(drawn->ink.left, columnLeft + 14) << "from its start, after the cell's margin";
}

}  // namespace
}  // namespace logintest
