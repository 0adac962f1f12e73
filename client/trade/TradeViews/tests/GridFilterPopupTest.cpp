// The grid's header filter button over the real filter pop-up: it opens over
// the column's rows, a checked row turns the header's dashed filter line
// solid and tells the owner, and a grid freed, or rows rebuilt, while the
// pop-up is open leave nothing that writes into freed memory.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "FilterList.h"
#include "GridFixture.h"
#include "LiveRegistry.h"
#include "TestForms.h"
#include "View.h"

namespace tvtest {
namespace {

using namespace tradeviews;

constexpr int kFilterColumn = 2;

TFilterRow ValueRow(const char* name, const char* value) {
  TFilterRow row{};
  std::strncpy(row.name, name, sizeof row.name - 1);
  std::strncpy(row.value, value, sizeof row.value - 1);
  return row;
}

// A select-all row, then one row per exchange.
std::vector<TFilterRow> ExchangeRows(int count) {
  static const char* const kNames[] = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX", "SGE", "CZCE", "HKEX", "LME"};
  std::vector<TFilterRow> rows{ValueRow("All", "")};
  for (int i = 0; i < count; ++i) rows.push_back(ValueRow(kNames[i % 10], kNames[i % 10]));
  return rows;
}

class GridFilterPopupTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    SetGridFilterProvider(FilterListGridProvider());
  }
  void TearDown() override {
    if (HasFailure() && popup_ != nullptr && vorn::IsFormAlive(popupForm_, popupSerial_) && popup_->IsShown()) {
      popup_->Form()->Redraw();
      vorntest::BackBuffer(popup_->Form())->SavePng(vorntest::InstallDir() + "/grid-filter-popup.png");
    }
    GridFixture::TearDown();
  }

  // A grid of 5 columns with `rows` filtering column 2 (header filter mode).
  void Make(void* items, int filterMode) {
    grid_ = new TGridCtrl(false);
    Place(grid_, 5, 5, 500, 200);
    grid_->SetHeaderFilter(kFilterColumn, filterMode, items);
    popup_ = FilterListOf(grid_->FilterList);
    ASSERT_NE(popup_, nullptr) << "the grid made the real pop-up when it was bound to the form";
    popupForm_ = popup_->Form();
    popupSerial_ = vorn::FormSerial(popupForm_);
  }
  // A click on the filter button of the filter column's header.
  void ClickFilterButton() { Click(ButtonRight() - 10, 14); }
  // The right edge of the filter column's header in grid coordinates.
  int ButtonRight() const { return 1 + (kFilterColumn + 1) * kColWidth; }
  // A click on the pop-up's row at a shown position (below its search box).
  void ClickPopupRow(int shown) {
    const int y = 25 + 25 * shown + 12;
    vorntest::MouseMove(popupForm_, 50, y);
    vorntest::MouseDown(popupForm_, 50, y);
    vorntest::MouseUp(popupForm_, 50, y);
    vorntest::RunUntilIdle();
  }
  // The most pixels on one pixel row of the header's filter line band that
  // differ from the button's own background (dashed: gaps; solid: none).
  int FilterLineInk() {
    auto image = Paint(grid_);
    const int right = ButtonRight();
    const std::uint32_t under = image->ReadPixel(right - 10, 21);
    int most = 0;
    for (int y = 3; y <= 11; ++y) {
      int inked = 0;
      for (int x = right - 19; x < right - 2; ++x) inked += image->ReadPixel(x, y) == under ? 0 : 1;
      most = std::max(most, inked);
    }
    KeepOnFailure(*image, "filter-line");
    return most;
  }

  TGridCtrl* grid_ = nullptr;
  TFilterList* popup_ = nullptr;
  VLForm* popupForm_ = nullptr;
  vorn::Serial popupSerial_{};
};

TEST_F(GridFilterPopupTest, TheFilterButtonOpensThePopupOverTheColumnsRows) {
  std::vector<TFilterRow> rows = ExchangeRows(3);
  Make(&rows, 3);
  ASSERT_FALSE(popup_->IsShown());
  ClickFilterButton();
  ASSERT_TRUE(popup_->IsShown());
  EXPECT_EQ(popup_->Mode(), 2) << "header filter mode 3 opens list mode 2";
  EXPECT_EQ(popup_->ShownRows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(popup_->SearchBox()->IsFocus()) << "the search box takes the focus";
  // Under the header cell, on the screen.
  const POINT origin = grid_->ScreenOrigin();
  const D2D_RECT_F cell = grid_->GetCellRect({0, kFilterColumn});
  int x = 0, y = 0;
  popupForm_->GetPos(x, y);
  EXPECT_EQ(x, origin.x + int(cell.left));
  EXPECT_EQ(y, origin.y + int(cell.bottom));
  EXPECT_TRUE(Codes(kGridClick).empty()) << "the button took the press";
  EXPECT_TRUE(Codes(kGridFilterChanged).empty()) << "opening changes no filter";
}

TEST_F(GridFilterPopupTest, ACheckedRowTurnsTheFilterLineSolidAndTellsTheOwner) {
  std::vector<TFilterRow> rows = ExchangeRows(3);
  Make(&rows, 3);
  const int dashed = FilterLineInk();
  EXPECT_FALSE(GridFilterActive(&rows, 3));
  ClickFilterButton();
  ASSERT_TRUE(popup_->IsShown());
  ClickPopupRow(2);  // DCE
  EXPECT_EQ(TFilterList::GetChecked(rows), "^DCE^");
  ASSERT_EQ(Codes(kGridFilterChanged).size(), 1u);
  EXPECT_TRUE(GridFilterActive(&rows, 3));
  const int solid = FilterLineInk();
  EXPECT_GE(solid, 10);
  EXPECT_LT(dashed, solid) << "the dashed line has gaps";
  // Unchecked again: no choice, dashed once more.
  ClickPopupRow(2);
  EXPECT_EQ(Codes(kGridFilterChanged).size(), 2u);
  EXPECT_FALSE(GridFilterActive(&rows, 3));
  EXPECT_LT(FilterLineInk(), solid);
}

TEST_F(GridFilterPopupTest, ATextFilterTakesTheTypedTextOnReturn) {
  wchar_t text[49] = {};
  Make(text, 1);
  ClickFilterButton();
  ASSERT_TRUE(popup_->IsShown());
  EXPECT_EQ(popup_->Mode(), 1);
  vorntest::TypeText(popupForm_, L"cu2405");
  vorntest::KeyDown(popupForm_, 13);
  vorntest::KeyUp(popupForm_, 13);
  vorntest::RunUntilIdle();
  EXPECT_STREQ(text, L"cu2405");
  EXPECT_FALSE(popup_->IsShown());
  EXPECT_EQ(Codes(kGridFilterChanged).size(), 1u);
  EXPECT_TRUE(GridFilterActive(text, 1));
}

TEST_F(GridFilterPopupTest, AGridFreedWhileItsPopupIsOpenTakesThePopupWithIt) {
  std::vector<TFilterRow> rows = ExchangeRows(3);
  Make(&rows, 3);
  ClickFilterButton();
  ASSERT_TRUE(popup_->IsShown());
  form_->DelInline(grid_);
  delete grid_;
  grid_ = nullptr;
  vorntest::RunUntilIdle();
  EXPECT_FALSE(vorn::IsFormAlive(popupForm_, popupSerial_)) << "no pop-up is left to call back into the freed grid";
  EXPECT_TRUE(Codes(kGridFilterChanged).empty());
  popup_ = nullptr;
}

// The view rebuilds the rows the open pop-up shows (in the same vector or
// a new one) and hands them to the grid again: the pop-up closes first, so
// input at the old rows' places reaches none.
TEST_F(GridFilterPopupTest, RowsRebuiltWhileThePopupIsOpenCloseItFirst) {
  for (bool sameVector : {true, false}) {
    SCOPED_TRACE(sameVector ? "same vector" : "another vector");
    std::vector<TFilterRow> rows = ExchangeRows(10), other;
    Make(&rows, 3);
    ClickFilterButton();
    ASSERT_TRUE(popup_->IsShown());
    ASSERT_EQ(popup_->ShownRows().size(), 11u);
    std::vector<TFilterRow>& rebuilt = sameVector ? rows : other;
    rebuilt = ExchangeRows(1);
    rebuilt.shrink_to_fit();
    if (!sameVector) rows = std::vector<TFilterRow>();  // the old rows freed too
    grid_->SetHeaderFilter(kFilterColumn, 3, &rebuilt);
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_TRUE(popup_->ShownRows().empty());
    // Drawing and clicks that still reach the pop-up's form touch no row.
    popupForm_->Show();
    ClickPopupRow(3);
    popupForm_->Redraw();
    vorntest::RunUntilIdle();
    EXPECT_EQ(TFilterList::GetChecked(rebuilt), "");
    EXPECT_TRUE(Codes(kGridFilterChanged).empty());
    // Opened again, it shows the rebuilt rows.
    popupForm_->Hide();
    ClickFilterButton();
    EXPECT_EQ(popup_->ShownRows().size(), 2u);
    form_->DelInline(grid_);
    delete grid_;
    grid_ = nullptr;
    notes_.clear();
  }
}

// A list view whose grid filters a column over the accounts it keeps, and
// rebuilds them when the logged-in accounts change.
class AccountsView final : public TDataInfo {
 public:
  explicit AccountsView(int accounts) : TDataInfo(0), accounts_(ExchangeRows(accounts)) {}
  void AttachGrid(TGridCtrl* grid) {
    grid_ = grid;
    AddChild(grid);
  }
  void Rebuild(int accounts) {
    ReleaseFilterRows(&accounts_);
    accounts_ = ExchangeRows(accounts);
    accounts_.shrink_to_fit();
  }
  std::vector<TFilterRow>* Accounts() { return &accounts_; }

 private:
  std::vector<TFilterRow> accounts_;
};

TEST_F(GridFilterPopupTest, AViewRebuildingTheRowsOfItsOpenPopupClosesItFirst) {
  auto* view = new AccountsView(8);
  form_->AddInline(view);
  view->SetPos(0, 0);
  view->SetSize(600, 300);
  grid_ = new TGridCtrl(false);
  grid_->ColCount = 5;
  grid_->FixedRows = 1;
  grid_->NotifyUser = this;
  grid_->NotifyCallback = &GridFixture::Record;
  for (int c = 0; c < 5; ++c) grid_->SetColumnWidth(c, kColWidth);
  view->AttachGrid(grid_);
  grid_->SetPos(kGridX, kGridY);
  grid_->SetSize(500, 200);
  Fill(grid_, 5);
  grid_->SetHeaderFilter(kFilterColumn, 3, view->Accounts());
  popup_ = FilterListOf(grid_->FilterList);
  ASSERT_NE(popup_, nullptr);
  popupForm_ = popup_->Form();
  popupSerial_ = vorn::FormSerial(popupForm_);
  ClickFilterButton();
  ASSERT_TRUE(popup_->IsShown());
  ASSERT_EQ(popup_->ShownRows().size(), 9u);
  view->Rebuild(1);
  EXPECT_FALSE(popup_->IsShown());
  popupForm_->Show();
  ClickPopupRow(6);
  popupForm_->Redraw();
  vorntest::RunUntilIdle();
  EXPECT_EQ(TFilterList::GetChecked(*view->Accounts()), "");
  EXPECT_TRUE(Codes(kGridFilterChanged).empty());
  // The view goes with its grid and the grid's pop-up.
  form_->DelInline(view);
  delete view;
  grid_ = nullptr;
  EXPECT_FALSE(vorn::IsFormAlive(popupForm_, popupSerial_));
  popup_ = nullptr;
}

}  // namespace
}  // namespace tvtest
