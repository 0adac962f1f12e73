// The base grid's keys, wheel and mouse on the ClientLink fake: selection
// and scrolling, chart and view requests to the frame, column resizing and
// moving with the plate's column file, header clicks that sort, and the
// linkage messages with the quote values a click carries.
#include <cstring>
#include <filesystem>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "GridControl.h"
#include "GridFrameRecorders.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "TestForms.h"
#include "platform/WinTypes.h"

namespace boardtest {
namespace {

using quoteboard::GridControl;
using quoteboard::PlateInfo;

korvane::TGridCell ValueCell(std::uint32_t rowTag, int field, double price, std::int64_t quantity, bool isQuantity) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellValueKind] = 1;
  if (isQuantity)
    std::memcpy(c.Bytes + korvane::kGridCellValue, &quantity, 8);
  else
    std::memcpy(c.Bytes + korvane::kGridCellValue, &price, 8);
  c.Bytes[korvane::kGridCellDirection] = '2';
  std::memcpy(c.Bytes + korvane::kGridCellRowTag, &rowTag, 4);
  c.Bytes[korvane::kGridCellFieldId] = static_cast<std::uint8_t>(field);
  return c;
}

class GridInputTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    UseRowHeight20();
    link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
    for (int i = 0; i < 30; ++i) AddRow("SHFE|F|CU|" + std::to_string(2000 + i));
    quoteboard::CopyKey(plate_.Key, sizeof(plate_.Key), "SHFE");
    // On screen from x = 15: 4 [15,95) 17 [95,155) 18 [155,205) 19 [205,265)
    // 20 [265,315) 12 [315,375) 27 [375,435) 122 [435,735).
    for (auto c : {GridColumn(4, 80), GridColumn(17, 60), GridColumn(18, 50), GridColumn(19, 60),
                   GridColumn(20, 50), GridColumn(12, 60), GridColumn(27, 60), GridColumn(122, 300)})
      plate_.Columns[plate_.ColumnCount++] = c;
  }
  void TearDown() override {
    if (form_) {
      if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/grid-input-failed.png");
      form_->Close();
    }
    delete grid_;
    grid_ = nullptr;
    Pump();
    quoteboard::QuoteSkinConfig::Instance().SetDefaults();
    quoteboard::QuoteSkinConfig::Instance().ApplyActive();
    BoardTest::TearDown();
  }
  void AddRow(const std::string& code) {
    quoteboard::PlateRow row{};
    row.Contract = link_.AddContract(code);
    row.Index = plate_.Rows.size();
    plate_.Rows.push_back(row);
  }
  // 236 high: the rows area is 208 (10 whole rows, 11 on the page).
  void MakeGrid(float width = 600, float height = 236) {
    grid_ = GridControl::Make<GridControl>('G', &frame_);
    frame_.grid = grid_;
    quoteboard::SetCtrlSize(grid_, width, height);
    grid_->SetPlate(&plate_, false);
  }
  void ShowOnForm() {
    form_ = new VLForm(nullptr);
    form_->SetSize(600.0f, 236.0f);
    form_->AddInline(grid_);
    form_->Show();
    Pump();
    grid_->SetFocus();
  }
  void Settings(int enterOper, int doubleClickOper) {
    korvane::QuoteSettingsBlock block = quoteboard::DefaultQuoteSettings();
    block.Base.cQuoteEnterOper = static_cast<std::int8_t>(enterOper);
    block.Base.cQuoteDBClickEnterOper = static_cast<std::int8_t>(doubleClickOper);
    quoteboard::SetQuoteSettings(&block);
  }
  std::string Selected() {
    const korvane::TContractEntry* c = grid_->GetSelectedContract();
    return c ? c->ContractNo : "";
  }
  int SortPages() {
    int n = 0;
    for (const auto& c : link_.PageCalls()) n += c.op == "SortPage";
    return n;
  }
  void Click(int x, int y, unsigned short button = MK_LBUTTON) {
    grid_->OnMouseDown(button, x, y);
    grid_->OnMouseUp(button, x, y);
  }
  void AnswerSort() {
    std::vector<korvane::TSortRow> rows(plate_.Rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::memset(&rows[i], 0, sizeof(rows[i]));
      std::strncpy(rows[i].ContractNo, static_cast<const korvane::TContractEntry*>(plate_.Rows[i].Contract)->ContractNo,
                   100);
    }
    link_.PushGridRows(grid_->pageKey(), rows.data(), static_cast<std::uint32_t>(rows.size()));
    Pump();
  }

  PlateInfo plate_;
  FrameRecorder frame_;
  GridControl* grid_ = nullptr;
  VLForm* form_ = nullptr;
};

TEST_F(GridInputTest, UpAndDownWrapAtTheEndsAndScrollTheSelectionIn) {
  MakeGrid();
  grid_->OnKeyDown(VK_UP, 0, 0);
  EXPECT_EQ(grid_->selectedRow(), 29);
  EXPECT_EQ(grid_->topRow(), 30 + 1 - 11);  // the last page in view
  EXPECT_EQ(grid_->PageRows().back().rowTag, 29);
  ASSERT_EQ(frame_.Named("VK_UP").size(), 1u);
  EXPECT_EQ(frame_.Named("VK_UP")[0].text, "contractid=SHFE|F|CU|2029;field=126;src=grid");
  EXPECT_EQ(frame_.spi.Count("OnSelectionChanged"), 1);

  grid_->OnKeyDown(VK_DOWN, 0, 0);
  EXPECT_EQ(grid_->selectedRow(), 0);
  EXPECT_EQ(grid_->topRow(), 0);
  ASSERT_EQ(frame_.Named("VK_DOWN").size(), 1u);
  EXPECT_EQ(frame_.Named("VK_DOWN")[0].text, "contractid=SHFE|F|CU|2000;field=126;src=grid");

  // Down within the page moves the selection only; at the page's last
  // whole row it scrolls one row.
  for (int i = 0; i < 9; ++i) grid_->OnKeyDown(VK_DOWN, 0, 0);
  EXPECT_EQ(grid_->selectedRow(), 9);
  EXPECT_EQ(grid_->topRow(), 0);
  grid_->OnKeyDown(VK_DOWN, 0, 0);
  EXPECT_EQ(grid_->selectedRow(), 10);
  EXPECT_EQ(grid_->topRow(), 1);
  EXPECT_EQ(Selected(), "SHFE|F|CU|2010");

  // A plate that fits: Down on its last row wraps to the first.
  plate_.Rows.resize(4);
  grid_->SetPlate(&plate_, false);
  grid_->SetSelectedRow(3);
  grid_->OnKeyDown(VK_DOWN, 0, 0);
  EXPECT_EQ(grid_->selectedRow(), 0);
  EXPECT_EQ(grid_->topRow(), 0);
}

TEST_F(GridInputTest, PagesAndTheWheelStopAtTheEnds) {
  MakeGrid();
  struct Step {
    const char* what;
    int startTop;  // -1: where the step before left it
    unsigned key;  // 0: the wheel
    short delta;
    int top;
  } steps[] = {
      {"Page Up on the first page", 0, VK_PRIOR, 0, 0},
      {"Page Up", 15, VK_PRIOR, 0, 5},
      {"Page Up past the top", 4, VK_PRIOR, 0, 0},
      {"Page Down", 0, VK_NEXT, 0, 10},
      {"Page Down near the end", 15, VK_NEXT, 0, 20},
      {"Page Down on the last page", 20, VK_NEXT, 0, 20},
      {"wheel 30: one row up", 5, 0, 30, 4},
      {"wheel -300: two rows down", 5, 0, -300, 7},
      {"wheel 240: two rows up", 5, 0, 240, 3},
      {"wheel -30 to the last row", 19, 0, -30, 20},
      {"wheel -30 at the end", -1, 0, -30, 20},
      {"wheel 120 at the top", 0, 0, 120, 0},
  };
  for (const Step& s : steps) {
    const int start = s.startTop < 0 ? grid_->topRow() : s.startTop;
    if (s.startTop >= 0) {
      grid_->ScrollToRow(s.startTop);
      grid_->RefreshRows(false);
    }
    ASSERT_EQ(grid_->topRow(), start) << s.what;
    link_.ClearPageCalls();
    if (s.key)
      grid_->OnKeyDown(s.key, 0, 0);
    else
      grid_->OnMouseWheel(0, s.delta);
    EXPECT_EQ(grid_->topRow(), s.top) << s.what;
    const auto calls = link_.PageCalls();
    const bool paged = std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.op == "SetPageContracts"; });
    EXPECT_EQ(paged, s.top != start) << s.what;
  }
}

TEST_F(GridInputTest, LeftAndRightMoveTheFirstColumnAndTheThumb) {
  MakeGrid(300);
  EXPECT_EQ(grid_->firstColumn(), 0);
  grid_->OnKeyDown(VK_LEFT, 0, 0);  // nothing left of the first
  EXPECT_EQ(grid_->firstColumn(), 0);
  grid_->OnKeyDown(VK_RIGHT, 0, 0);
  EXPECT_EQ(grid_->firstColumn(), 1);
  // 60 of the 720 pixels of visible columns scrolled out of 300.
  EXPECT_FLOAT_EQ(grid_->horizontalBar().thumbPos(), 60.0f / 720 * 300);
  const auto columns = grid_->PageColumns();
  ASSERT_GE(columns.size(), 2u);
  EXPECT_EQ(columns[0].FieldId, 4);  // the fixed column stays
  EXPECT_EQ(columns[1].FieldId, 18);
  grid_->OnKeyDown(VK_LEFT, 0, 0);
  EXPECT_EQ(grid_->firstColumn(), 0);
  EXPECT_FLOAT_EQ(grid_->horizontalBar().thumbPos(), 0);
}

TEST_F(GridInputTest, EnterF8AndDoubleClickOpenTheChartTheSettingsName) {
  MakeGrid();
  struct Case {
    int enterOper, doubleClickOper;
    const char *enter, *doubleClick;
  } cases[] = {{0, 0, "ShowMinuteChart", "ShowMinuteChart"}, {1, 1, "ShowDayChart", "ShowDayChart"},
               {2, 0, "ShowDayChart", "ShowMinuteChart"}};
  for (const Case& c : cases) {
    Settings(c.enterOper, c.doubleClickOper);
    frame_.spi.calls.clear();
    grid_->OnKeyDown(VK_RETURN, 0, 0);
    grid_->OnKeyDown(VK_F8, 0, 0);
    grid_->OnMouseDbClk(MK_LBUTTON, 50, 40);
    grid_->OnMouseDbClk(MK_LBUTTON, 50, 20);  // the header: nothing
    EXPECT_EQ(frame_.spi.calls, (std::vector<std::string>{c.enter, "ShowDayChart", c.doubleClick}))
        << c.enterOper << " " << c.doubleClickOper;
  }
  frame_.spi.calls.clear();
  for (unsigned key : {VK_F3, VK_F4, VK_F6}) grid_->OnKeyDown(key, 0, 0);
  EXPECT_EQ(frame_.spi.calls, (std::vector<std::string>{"ShowSseIndex", "ShowSzseIndex", "ShowUserPlates"}));
}

TEST_F(GridInputTest, OtherKeysGoToTheBusUpTo135) {
  MakeGrid();
  for (unsigned key : {unsigned('Q'), 135u, 136u, 0xBAu, unsigned(VK_F5), unsigned(VK_ESCAPE), unsigned('F')})
    grid_->OnKeyDown(key, 0, 0);
  const auto keys = frame_.Named("OnKeyDown");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].text, "81");
  EXPECT_EQ(keys[1].text, "135");
  EXPECT_FALSE(keys[0].toGroup);
}

TEST_F(GridInputTest, ModifiedKeysThroughTheWindow) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  PlateInfo* self = manager.AddPlate("SELF1", L"Mine", "", true);
  ASSERT_NE(self, nullptr);
  ASSERT_TRUE(self->IsUserRows);
  manager.classes()[quoteboard::kClassSelf] = {self};
  MakeGrid();
  ShowOnForm();
  Settings(1, 0);

  // Ctrl+M before any multi-chart choice: 6 contracts.
  vorntest::KeyDown(form_, VK_CONTROL);
  vorntest::KeyDown(form_, 'M');
  vorntest::KeyUp(form_, 'M');
  vorntest::KeyDown(form_, 'X');
  vorntest::KeyUp(form_, 'X');
  Pump();  // the modifier's state is read when a key is handled
  vorntest::KeyUp(form_, VK_CONTROL);
  Pump();
  EXPECT_EQ(frame_.spi.Count("ShowMultiContractCharts 6 1"), 1);
  EXPECT_EQ(frame_.spi.Count("ShowMultiPeriodCharts 6 1"), 1);

  // Alt+2 with one top-level user plate (no sub-plates) adds to it.
  grid_->SetSelectedRow(3);
  vorntest::KeyDown(form_, VK_MENU);
  vorntest::KeyDown(form_, '2');
  vorntest::KeyUp(form_, '2');
  Pump();
  ASSERT_EQ(self->Rows.size(), 1u);
  EXPECT_EQ(self->Rows[0].Contract, plate_.Rows[3].Contract);
  EXPECT_EQ(ReadFile(quoteboard::RowFilePath(*self)), "\"SHFE|F|CU|2003\"\r\n");
  EXPECT_EQ(frame_.Named("Switch_Plate").size(), 1u);

  // Alt+F twice: the commodity is hidden and saved once.
  const std::string hiddenFile = quoteboard::PlateManager::ConfigFile("HideCommodity.pri");
  const std::vector<quoteboard::PlateRow> rows = plate_.Rows;
  vorntest::KeyDown(form_, 'F');
  vorntest::KeyUp(form_, 'F');
  Pump();
  ASSERT_TRUE(std::filesystem::exists(hiddenFile)) << hiddenFile;
  EXPECT_EQ(manager.hiddenCommodities()["SHFE"], std::vector<std::string>{"SHFE|F|CU"});
  EXPECT_TRUE(plate_.Rows.empty());  // reloaded without the commodity
  // The same commodity selected again (rows put back by hand): nothing saved.
  plate_.Rows = rows;
  grid_->SetPlate(&plate_, false);
  std::filesystem::remove(hiddenFile);
  vorntest::KeyDown(form_, 'F');
  vorntest::KeyUp(form_, 'F');
  vorntest::KeyUp(form_, VK_MENU);
  Pump();
  EXPECT_FALSE(std::filesystem::exists(hiddenFile));
  EXPECT_EQ(manager.hiddenCommodities()["SHFE"].size(), 1u);
  EXPECT_TRUE(frame_.Named("OnKeyDown").empty());
}

TEST_F(GridInputTest, ColumnWidthsStayWithin15And800AndAreSaved) {
  MakeGrid();
  const std::string file = quoteboard::ColumnFilePath(plate_, false);
  grid_->OnMouseDown(MK_LBUTTON, 95, 10);  // the right edge of field 4's column
  grid_->OnMouseMove(MK_LBUTTON, 95 - 66, 10);  // 14: refused
  EXPECT_EQ(plate_.Columns[0].Width, 80);
  EXPECT_FALSE(std::filesystem::exists(file));
  grid_->OnMouseMove(MK_LBUTTON, 95 + 721, 10);  // 801: refused
  EXPECT_EQ(plate_.Columns[0].Width, 80);
  grid_->OnMouseMove(MK_LBUTTON, 95 + 720, 10);  // 800
  EXPECT_EQ(plate_.Columns[0].Width, 800);
  grid_->OnMouseUp(MK_LBUTTON, 95 + 720, 10);
  EXPECT_EQ(ReadFile(file).substr(0, 23), "\"4\",\"800\",\"2\",\"1\"\r\n\"17\"");
  EXPECT_EQ(SortPages(), 0);  // the release after a resize is no header click
}

TEST_F(GridInputTest, HeaderClicksSortDescendingThenAscending) {
  MakeGrid();
  link_.ClearPageCalls();
  Click(345, 10);  // field 12
  ASSERT_EQ(SortPages(), 1);
  EXPECT_EQ(link_.PageCalls().back().sortKey, '2');
  ASSERT_EQ(frame_.Named("ContractsSort").size(), 1u);
  EXPECT_EQ(frame_.Named("ContractsSort")[0].text, "field=12");
  EXPECT_EQ(grid_->HeaderText(5), L"T\u2193 ");
  Click(345, 10);  // the answer is still out: ignored
  EXPECT_EQ(SortPages(), 1);
  EXPECT_EQ(frame_.Named("ContractsSort").size(), 1u);
  AnswerSort();
  Click(345, 10);
  EXPECT_EQ(SortPages(), 2);
  EXPECT_EQ(grid_->HeaderText(5), L"T\u2191 ");
  AnswerSort();

  // Field 27 sorts under plate-bar kinds 1 and 2 only; field 4 never.
  frame_.barKind = 3;
  Click(405, 10);
  Click(50, 10);
  EXPECT_EQ(SortPages(), 2);
  frame_.barKind = 2;
  Click(405, 10);
  EXPECT_EQ(SortPages(), 3);
  EXPECT_EQ(link_.PageCalls().back().sortKey, '1');
}

TEST_F(GridInputTest, AMovedColumnIsWrittenBackInPlateOrder) {
  MakeGrid();
  grid_->OnMouseDown(MK_LBUTTON, 125, 10);  // field 17
  grid_->OnMouseMove(MK_LBUTTON, 235, 10);  // over field 19
  grid_->OnMouseUp(MK_LBUTTON, 235, 10);
  std::vector<int> order;
  for (int i = 0; i < plate_.ColumnCount; ++i) order.push_back(plate_.Columns[i].FieldId);
  EXPECT_EQ(order, (std::vector<int>{4, 18, 19, 17, 20, 12, 27, 122}));
  const std::string saved = ReadFile(quoteboard::ColumnFilePath(plate_, false));
  EXPECT_NE(saved.find("\"19\",\"60\",\"2\",\"1\"\r\n\"17\",\"60\""), std::string::npos) << saved;
  EXPECT_EQ(grid_->PageColumns()[3].FieldId, 17);
  EXPECT_EQ(SortPages(), 0);
}

TEST_F(GridInputTest, AClickSendsTheRowsQuoteValuesOnScreen) {
  MakeGrid();
  grid_->OnKeyDown(VK_RIGHT, 0, 0);  // field 17 (the bid) scrolls out
  ASSERT_EQ(grid_->firstColumn(), 1);
  const auto columns = grid_->PageColumns();
  std::vector<korvane::TGridCell> cells(korvane::kGridCells);
  for (std::size_t j = 0; j < columns.size(); ++j) {
    const int f = columns[j].FieldId;
    const bool quantity = f == 18 || f == 20;
    const double price = f == 4 ? 71230 : f == 19 ? 71240 : 0;
    const std::int64_t qty = f == 18 ? 5 : 7;
    if (f == 4 || f == 18 || f == 19 || f == 20) cells[1 * 64 + j] = ValueCell(1, f, price, qty, quantity);
  }
  link_.PushGridCells(grid_->pageKey(), cells.data(), korvane::kGridCells, false);
  grid_->CopyIncomingCells();
  frame_.spi.calls.clear();
  Click(50, 28 + 20 + 5);  // row 1, field 4
  EXPECT_EQ(grid_->selectedRow(), 1);
  ASSERT_EQ(frame_.Named("LButtonDown").size(), 1u);
  EXPECT_EQ(frame_.Named("LButtonDown")[0].text,
            "contractid=SHFE|F|CU|2001;field=4;src=grid;LastP=71230;BidP=;BidV=5;AskP=71240;AskV=7;");
  EXPECT_EQ(frame_.spi.Count("OnSelectionChanged"), 1);
  // A row without values: the fields are empty; the clicked column's field.
  Click(120, 28 + 5);
  ASSERT_EQ(frame_.Named("LButtonDown").size(), 2u);
  EXPECT_EQ(frame_.Named("LButtonDown")[1].text,
            "contractid=SHFE|F|CU|2000;field=18;src=grid;LastP=;BidP=;BidV=;AskP=;AskV=;");
  // Below the plate's rows: nothing.
  plate_.Rows.resize(2);
  grid_->SetPlate(&plate_, false);
  Click(50, 28 + 20 * 5 + 5);
  EXPECT_EQ(frame_.Named("LButtonDown").size(), 2u);
}

TEST_F(GridInputTest, APressInAnInactiveFrameActivatesItAndTellsTheGroup) {
  MakeGrid();
  frame_.spi.active = false;
  Click(50, 40);
  EXPECT_EQ(frame_.spi.Count("Activate 1"), 1);
  const auto told = frame_.Named("SetActiveWindow");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "false");
  EXPECT_TRUE(told[0].toGroup);
  frame_.spi.active = true;
  Click(50, 40);
  EXPECT_EQ(frame_.Named("SetActiveWindow").size(), 1u);
}

TEST_F(GridInputTest, TheLoginPromptsLinkAsksForTheQuoteLogin) {
  link_.SetOutsideQuoteRights("SHFE|F|CU");
  grid_ = GridControl::Make<GridControl>('G', &frame_);
  ShowOnForm();
  quoteboard::SetCtrlSize(grid_, 600, 236);
  grid_->SetPlate(&plate_, false);
  grid_->Redraw();
  Pump();
  ASSERT_TRUE(grid_->loginPromptShown());
  // The link sits at the box's lower right; the box's middle is consumed.
  const int boxLeft = (600 - 220) / 2, boxTop = 28 + (236 - 28 - 130) / 2;
  Click(boxLeft + 110, boxTop + 40);
  EXPECT_TRUE(frame_.Named("ShowQuoteLogin").empty());
  EXPECT_TRUE(frame_.Named("LButtonDown").empty());
  Click(boxLeft + 220 - 15, boxTop + 130 - 12);
  EXPECT_EQ(frame_.Named("ShowQuoteLogin").size(), 1u);
}

}  // namespace
}  // namespace boardtest
