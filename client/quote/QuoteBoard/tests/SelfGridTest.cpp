// The self-selected grid on the ClientLink fake: deleting rows (plate order
// and sorted), dragging a row to a new place, selecting a spread by its
// text, the spread rows' texts, a spread deleted elsewhere, the page's
// subscriptions when the grid goes, and the main-contract replacement with
// its message.
#include <cstdio>
#include <cstring>
#include <optional>
#include <map>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "GridFrameRecorders.h"
#include "PlateManager.h"
#include "SelfGridControl.h"
#include "korvane/QuoteHubApi.h"

namespace boardtest {
namespace {

using quoteboard::PlateInfo;
using quoteboard::SelfGridControl;

// Builds one cell in the byte layout ClientLink pushes. The number goes in as eight bytes, so
// values above 32 bits survive, and the row tag as four. Bytes not set here stay zero. The row tag
// has to match the cell's place in the pushed block, as in the quantities test.
korvane::TGridCell SelfIntCell(std::uint32_t rowTag, int field, std::uint8_t valueKind, std::int64_t value) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellValueKind] = valueKind;
  std::memcpy(c.Bytes + korvane::kGridCellValue, &value, 8);
  c.Bytes[korvane::kGridCellDirection] = '2';
  std::memcpy(c.Bytes + korvane::kGridCellRowTag, &rowTag, 4);
  c.Bytes[korvane::kGridCellFieldId] = static_cast<std::uint8_t>(field);
  return c;
}

// A test fills plate_->Rows first, then calls MakeGrid, acts on the grid and reads the outcome
// from three places: the plate's rows, the row file on disk and the calls ClientLink recorded.
// Plate and grid share the same row list, so what the grid deletes or moves shows in plate_ at
// once.
class SelfGridTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    frame_.emplace();
    UseRowHeight20();
    link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
    plate_ = quoteboard::PlateManager::Instance().AddPlate("SELF", L"Self", "", true);
    ASSERT_TRUE(plate_->IsUserRows);
    // Name 120 (0-40), code 124 (40-120), last 4 (120-200), volume 11, 32.
    for (auto c : {GridColumn(120, 40), GridColumn(124, 80), GridColumn(4, 80), GridColumn(11, 100), GridColumn(32, 80)})
      plate_->Columns[plate_->ColumnCount++] = c;
  }
  // The order matters. The frame forgets the grid before the grid is deleted, then Pump delivers
  // what is still queued while the frame exists, and only then does the frame go. A test that
  // deletes the grid itself must null grid_, or it would be deleted twice here.
  void TearDown() override {
    if (frame_) frame_->grid = nullptr;  // a notice still queued finds no grid
    delete grid_;
    grid_ = nullptr;
    Pump();
    frame_.reset();
    BoardTest::TearDown();
  }
  void AddContractRow(const std::string& code) {
    quoteboard::PlateRow row{};
    row.Contract = link_.AddContract(code);
    // Taken before the push, the size is the new row's own position, so serials start at 0 without
    // gaps, as ExpectSerials demands.
    row.Index = plate_->Rows.size();
    plate_->Rows.push_back(row);
  }
  // With known false the row enters the plate but ClientLink gets no definition, which is how a
  // stale spread is made. Contract stays null in a spread row; the code text alone identifies it.
  void AddSpreadRow(const std::string& text, bool known = true) {
    if (known) link_.AddSpreadDef(text);
    quoteboard::PlateRow row{};
    std::snprintf(row.SpreadCode, sizeof(row.SpreadCode), "%s", text.c_str());
    row.IsSpread = 1;
    row.Index = plate_->Rows.size();
    plate_->Rows.push_back(row);
  }
  // Call it after the rows are added: SetPlate gives the grid the plate as it stands, and later
  // changes to the rows need a RefreshRows.
  SelfGridControl* MakeGrid(float height = 236) {
    grid_ = quoteboard::GridControl::Make<SelfGridControl>(&*frame_);
    frame_->grid = grid_;
    quoteboard::SetCtrlSize(grid_, 600, height);
    grid_->SetPlate(plate_, false);
    return grid_;
  }
  std::string RowFile() { return ReadFile(ConfigFile("PlateRow.SELF.pri")); }
  // The IsSpread flag decides before the Contract pointer is followed, since that pointer is null
  // in the spread rows made here.
  std::vector<std::string> PlateTexts() {
    std::vector<std::string> out;
    for (const auto& r : plate_->Rows)
      out.push_back(r.IsSpread ? r.SpreadCode : static_cast<const korvane::TContractEntry*>(r.Contract)->ContractNo);
    return out;
  }
  void ExpectSerials() {
    for (std::size_t i = 0; i < plate_->Rows.size(); ++i) EXPECT_EQ(plate_->Rows[i].Index, i);
  }
  // Every code's subscriptions less its unsubscriptions, over all calls.
  std::map<std::string, int> SubscriptionBalance() {
    // A code that was subscribed and released stays in the map with the count 0, so size() tells
    // how many codes were ever touched. A negative count would mean more releases than
    // subscriptions.
    std::map<std::string, int> balance;
    for (const auto& c : link_.PageCalls()) {
      if (c.op == "Subscribe")
        for (const auto& i : c.items) ++balance[i];
      if (c.op == "Unsubscribe")
        for (const auto& i : c.items) --balance[i];
    }
    return balance;
  }

  std::optional<FrameRecorder> frame_;  // made once the relay runs
  PlateInfo* plate_ = nullptr;
  SelfGridControl* grid_ = nullptr;
};

TEST_F(SelfGridTest, AltDDeletesTheSelectedRowRewritesTheFileAndSwitchesThePlate) {
  for (int i = 0; i < 3; ++i) AddContractRow("SHFE|F|CU|200" + std::to_string(i));
  MakeGrid();
  grid_->SetSelectedRow(1);
  grid_->OnKeyDown('D', 0, 1);
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2000", "SHFE|F|CU|2002"}));
  ExpectSerials();
  // The file holds one quoted code per line, each ended by CR LF, in plate order.
  EXPECT_EQ(RowFile(), "\"SHFE|F|CU|2000\"\r\n\"SHFE|F|CU|2002\"\r\n");
  EXPECT_EQ(frame_->Named("Switch_Plate").size(), 1u);
  EXPECT_GE(frame_->spi.Count("OnSelectionChanged"), 1);
  // Deleting the last row moves the selection to the new last row.
  grid_->SetSelectedRow(1);
  // Two rows are left and row 1 is the last, so after the deletion index 1 no longer exists and
  // the selection falls back to 0.
  EXPECT_TRUE(grid_->DeleteSelectedRow());
  EXPECT_EQ(grid_->selectedRow(), 0);
}

TEST_F(SelfGridTest, DeletingTheOnlyRowLeavesNoSelection) {
  AddContractRow("SHFE|F|CU|2000");
  MakeGrid();
  grid_->SetSelectedRow(0);
  EXPECT_TRUE(grid_->DeleteSelectedRow());
  EXPECT_TRUE(plate_->Rows.empty());
  EXPECT_EQ(grid_->selectedRow(), -1);
  EXPECT_EQ(grid_->topRow(), 0);
  EXPECT_EQ(RowFile(), "");
  EXPECT_FALSE(grid_->DeleteSelectedRow());  // nothing left to delete
}

// In a sorted view the selected index counts sort rows, not plate rows, so the deletion goes by
// contract code. 2000 stands in plate rows 0 and 2, and both go although one sort row was
// selected.
TEST_F(SelfGridTest, ASortedViewDeletesEveryRowOfTheContract) {
  AddContractRow("SHFE|F|CU|2000");
  AddContractRow("SHFE|F|CU|2001");
  AddContractRow("SHFE|F|CU|2000");
  MakeGrid();
  ASSERT_TRUE(grid_->SortBy(12));
  grid_->SetSortState(2);
  const char* codes[3] = {"SHFE|F|CU|2000", "SHFE|F|CU|2001", "SHFE|F|CU|2000"};
  std::vector<korvane::TSortRow> rows(3);
  for (int i = 0; i < 3; ++i) {
    std::memset(&rows[i], 0, sizeof(rows[i]));
    std::snprintf(rows[i].ContractNo, sizeof(rows[i].ContractNo), "%s", codes[i]);
    // Gives the values 3, 2, 1, so the rows are pushed in descending order.
    const double v = 3 - i;
    std::memcpy(rows[i].Value, &v, 8);
  }
  link_.PushGridRows(grid_->pageKey(), rows.data(), 3);
  Pump();
  grid_->SetSelectedRow(0);  // the first sort row: 2000
  EXPECT_TRUE(grid_->DeleteSelectedRow());
  EXPECT_EQ(PlateTexts(), std::vector<std::string>{"SHFE|F|CU|2001"});
  EXPECT_EQ(RowFile(), "\"SHFE|F|CU|2001\"\r\n");
}

// Rows are 20 pixels high, so y 38 lies in row 0 and y 78, 40 pixels lower, in row 2. The dragged
// row is taken out and put back at the target's index, the rows between moving up or down by one.
TEST_F(SelfGridTest, ADragStartsOnlyOnTheNameOrCodeAndKeepsTheSerials) {
  for (int i = 0; i < 3; ++i) AddContractRow("SHFE|F|CU|200" + std::to_string(i));
  MakeGrid();
  // A press on the last price (x 150) and a move: no drag.
  grid_->OnMouseDown(MK_LBUTTON, 150, 38);
  grid_->OnMouseMove(MK_LBUTTON, 150, 78);
  grid_->OnMouseUp(MK_LBUTTON, 150, 78);
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2000", "SHFE|F|CU|2001", "SHFE|F|CU|2002"}));
  // From the code column (x 60): row 0 dropped on row 2.
  grid_->OnMouseDown(MK_LBUTTON, 60, 38);
  grid_->OnMouseMove(MK_LBUTTON, 60, 78);
  grid_->OnMouseUp(MK_LBUTTON, 60, 78);
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2001", "SHFE|F|CU|2002", "SHFE|F|CU|2000"}));
  ExpectSerials();
  EXPECT_EQ(RowFile(), "\"SHFE|F|CU|2001\"\r\n\"SHFE|F|CU|2002\"\r\n\"SHFE|F|CU|2000\"\r\n");
  // And back up: row 2 onto row 0.
  grid_->SetSelectedRow(2);
  grid_->OnMouseDown(MK_LBUTTON, 60, 78);
  grid_->OnMouseMove(MK_LBUTTON, 60, 38);
  grid_->OnMouseUp(MK_LBUTTON, 60, 38);
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2000", "SHFE|F|CU|2001", "SHFE|F|CU|2002"}));
  ExpectSerials();
}

// The page shows 11 rows and the spread is plate row 25. Landing at page index 9 means the page
// starts at row 16 and ends at row 26, so one row stays visible below the selection.
TEST_F(SelfGridTest, ASpreadBelowThePageSelectedByTextLandsOnTheSecondToLastRow) {
  for (int i = 0; i < 30; ++i) {
    if (i == 25)
      AddSpreadRow("SPD|s|CU|2001|2002");
    else
      AddContractRow("SHFE|F|CU|" + std::to_string(2000 + i));
  }
  MakeGrid(236);  // 11 page rows
  ASSERT_TRUE(grid_->SelectContractText("SPD|s|CU|2001|2002"));
  const auto rows = grid_->SelfRows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[9].entry.rowTag, 25);
  EXPECT_TRUE(rows[9].isSpread);
  EXPECT_EQ(grid_->selectedRow(), 25);
  // Contract 2000 is plate row 0, yet the call refuses it and leaves the selection on the spread,
  // as the text read next shows.
  EXPECT_FALSE(grid_->SelectContractText("SHFE|F|CU|2000"));  // only spread rows go by text
  char text[101] = {};
  EXPECT_TRUE(grid_->GetSelectedContractText(text));
  EXPECT_STREQ(text, "SPD|s|CU|2001|2002");
}

TEST_F(SelfGridTest, QuantitiesPrintInFullAndSpreadRowsShowNoStar) {
  AddContractRow("SHFE|F|CU|2000");
  AddSpreadRow("SPD|s|CU|2001|2002");
  MakeGrid();
  // Cells come in blocks of 64 per row whatever the number of columns, so row 1, column 3 is index
  // 64 + 3 = 67. Untouched cells stay zero and count as having no value.
  std::vector<korvane::TGridCell> cells(64 * 2);
  cells[3] = SelfIntCell(0, 11, 1, 3000000000LL);          // row 0, column 3 (field 11)
  // 4294967296 is 2 to the 32nd; cut to 32 bits it would print as 0. The 3000000000 above exceeds
  // a signed 32-bit number.
  cells[64 + 3] = SelfIntCell(1, 11, 2, 4294967296LL);     // row 1: a spread's "*" value
  link_.PushGridCells(grid_->pageKey(), cells.data(), static_cast<std::uint32_t>(cells.size()), false);
  grid_->CopyIncomingCells();
  EXPECT_EQ(grid_->CellText(0, 3), L"3000000000");
  EXPECT_EQ(grid_->CellText(1, 3), L"4294967296");
  EXPECT_EQ(grid_->CellText(1, 1), L"SPD|s|CU|2001|2002#122");  // the code column marks a spread
  EXPECT_EQ(grid_->CellText(0, 4), L"----");                    // field 32 without a value
}

TEST_F(SelfGridTest, AStaleSpreadIsDroppedOnlyOnceClientLinkIsReady) {
  AddContractRow("SHFE|F|CU|2000");
  AddSpreadRow("SPD|s|CU|2001|2002", false);  // ClientLink does not know it
  AddContractRow("SHFE|F|CU|2001");
  MakeGrid();
  // Before ClientLink's spreads are loaded every spread is unknown: kept.
  EXPECT_EQ(plate_->Rows.size(), 3u);
  EXPECT_EQ(RowFile(), "");
  // From here on an unknown spread counts as gone rather than not loaded yet, so the next refresh
  // may remove it from plate and file.
  quoteboard::PlateManager::Instance().SetDataReady();
  // Drops the calls made while the grid was set up, so the page found below can only come from
  // this refresh.
  link_.ClearPageCalls();
  grid_->RefreshRows(false);
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2000", "SHFE|F|CU|2001"}));
  ExpectSerials();
  EXPECT_EQ(RowFile(), "\"SHFE|F|CU|2000\"\r\n\"SHFE|F|CU|2001\"\r\n");
  std::vector<std::string> page;
  for (const auto& c : link_.PageCalls())
    if (c.op == "SetPageContracts") page = c.items;
  EXPECT_EQ(page, (std::vector<std::string>{"SHFE|F|CU|2000", "SHFE|F|CU|2001"}));
}

TEST_F(SelfGridTest, LeavingThePlateTakesBackEverySubscription) {
  AddContractRow("SHFE|F|CU|2000");
  AddSpreadRow("SPD|s|CU|2001|2002");
  AddSpreadRow("SPD|s|CU|2002|2003");
  MakeGrid();
  EXPECT_EQ(SubscriptionBalance()["SPD|s|CU|2001|2002"], 1);
  delete grid_;
  grid_ = nullptr;
  for (const auto& [code, count] : SubscriptionBalance()) EXPECT_EQ(count, 0) << code;
  // Guards the loop above, which would pass on an empty map: the contract and both spreads must
  // really have been subscribed.
  EXPECT_EQ(SubscriptionBalance().size(), 3u);
}

TEST_F(SelfGridTest, TheMainContractReplacesTheSelectedRowOrNamesItselfThroughTheCheckedFormat) {
  AddContractRow("SHFE|F|CU|2000");
  AddContractRow("SHFE|F|CU|2002");
  link_.AddContract("SHFE|F|CU|2001");
  link_.SetMainContract("SHFE|F|CU", "SHFE|F|CU|2001");
  // Only %s is to be filled in. The %d and %n before it must reach the message as plain text,
  // which a printf-style call would not do.
  lang_.texts[440] = L"%d%n%s";
  MakeGrid();
  grid_->SetSelectedRow(0);
  // 2001 is known to ClientLink but not yet in the plate, so it takes the place of 2000 in row 0
  // and the file is rewritten.
  grid_->EditSelectedContract();
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2001", "SHFE|F|CU|2002"}));
  EXPECT_EQ(RowFile(), "\"SHFE|F|CU|2001\"\r\n\"SHFE|F|CU|2002\"\r\n");
  // 2002 is replaced by 2001 again, which the plate holds now: the message.
  grid_->SetSelectedRow(1);
  grid_->EditSelectedContract();
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"%d%nSHFE|F|CU|2001");
  EXPECT_EQ(PlateTexts(), (std::vector<std::string>{"SHFE|F|CU|2001", "SHFE|F|CU|2002"}));
}

TEST_F(SelfGridTest, ANoteIsStoredUnderTheSelectedContract) {
  AddContractRow("SHFE|F|CU|2000");
  MakeGrid();
  fakes::FakeContractNotes* notes = panels_.OfferContractNotes();
  grid_->SetSelectedRow(0);
  grid_->ShowContractNote();
  EXPECT_EQ(notes->shown, 1);
  EXPECT_EQ(notes->title, L"#479");
  // The note is stored when the panel finishes, under the contract's code, not when the panel is
  // shown.
  notes->Finish(L"watch the spread");
  EXPECT_EQ(quoteboard::PlateManager::Instance().contractNotes()["SHFE|F|CU|2000"], L"watch the spread");
}

}  // namespace
}  // namespace boardtest
