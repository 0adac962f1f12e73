// The hot-spot grid on the ClientLink fake: the code patterns, how a sort
// answer is split into the panels' page rows and the ranked rows, sorting
// by field 27 only, the re-ranking asked when the panels fall out of order
// (one at a time), the commodity texts of fields 29 and 38, and the sort
// icon's hover on a real form.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "D2dPainter.h"
#include "GridFrameRecorders.h"
#include "GridSkin.h"
#include "HotSpotGridControl.h"
#include "PlateManager.h"
#include "TestForms.h"
#include "korvane/QuoteHubApi.h"

namespace boardtest {
namespace {

using quoteboard::HotSpotGridControl;
using quoteboard::PlateInfo;

// Feeds the hot-spot grid sort answers and cells through the link fake and checks page rows,
// ranks, texts and new ranking requests. Where a case makes a grid, it first fills plate_ with
// codes; MakeGrid then hands over the plate, which makes the grid ask for a sort, and Answer
// replies with falling values in plate order. Pushed cells count after CopyIncomingCells, the step
// a paint takes, and Pump runs what the grid posted to its own thread.
korvane::TGridCell AmountCell(int rowTag, int field, double value) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellValueKind] = 1;
  std::memcpy(c.Bytes + korvane::kGridCellValue, &value, 8);
  c.Bytes[korvane::kGridCellDirection] = '2';
  const std::uint32_t tag = static_cast<std::uint32_t>(rowTag);
  std::memcpy(c.Bytes + korvane::kGridCellRowTag, &tag, 4);
  c.Bytes[korvane::kGridCellFieldId] = static_cast<std::uint8_t>(field);
  return c;
}

// The text is copied without a terminating zero, and the bytes behind it are set to letters, so a
// reader that runs past the value returns extra characters. The length must not exceed the eight
// value bytes.
korvane::TGridCell TextCell(const char* text, std::size_t length) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellValueKind] = 1;
  std::memcpy(c.Bytes + korvane::kGridCellValue, text, length);
  c.Bytes[korvane::kGridCellDirection] = 'X';  // what follows the value bytes
  c.Bytes[korvane::kGridCellRowTag] = 'Y';
  return c;
}

// Group 0 is S, a digit from 1 to 8 and 0000; group 1 is the same ending in 0001; group 2 is S, a
// letter, a digit from 1 to 8 and 000. The rest falls into group 3, including 9 as the digit, a
// code one character short and a key without its prefix.
TEST(HotSpotKeys, CodesFallIntoTheirGroupsByPattern) {
  struct Case {
    const char* key;
    int group;
  } cases[] = {
      {"TVFI|F|FUNDS|S10000", 0}, {"TVFI|F|FUNDS|S80000", 0}, {"TVFI|F|FUNDS|S10001", 1},
      {"TVFI|F|FUNDS|SA1000", 2}, {"TVFI|F|FUNDS|SA8000", 2}, {"TVFI|F|FUNDS|S90000", 3},
      {"TVFI|F|FUNDS|SA9000", 3}, {"TVFI|F|FUNDS|SA1001", 3}, {"TVFI|F|FUNDS|CU1", 3},
      {"TVFI|F|FUNDS|S1000", 3},  {"S10000", 3},              {"", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteboard::ClassifyHotSpotKey(c.key), c.group) << c.key;
  char out[101];
  // Marking turns the final 0 of a market code into 1, which gives the key of its pair. A sector
  // code is copied unchanged.
  EXPECT_FALSE(quoteboard::MarkHotSpotKey("TVFI|F|FUNDS|S30000", out));
  EXPECT_STREQ(out, "TVFI|F|FUNDS|S30001");
  quoteboard::MarkHotSpotKey("TVFI|F|FUNDS|SA1000", out);
  EXPECT_STREQ(out, "TVFI|F|FUNDS|SA1000");
}

TEST(HotSpotKeys, ACellTextOfEightLettersStopsAtTheValueBytes) {
  EXPECT_EQ(quoteboard::CellValueText(TextCell("ABCDEFGH", 8)), "ABCDEFGH");
  EXPECT_EQ(quoteboard::CellValueText(TextCell("CU\0\0\0\0\0\0", 8)), "CU");
}

class HotSpotGridTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The installation's icon font, for the strip's and the panels' glyphs.
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    frame_.emplace();
    UseRowHeight20();
    link_.AddCommodity("TVFI|F|FUNDS", "FUNDS", 0);
    plate_ = quoteboard::PlateManager::Instance().AddPlate("HOTSPOT", L"Hot", "", true);
    ASSERT_TRUE(plate_->IsHotSpot);
    // 120 (15-55), 124 (55-155), 27 (155-275): three columns shown.
    for (auto c : {GridColumn(120, 40), GridColumn(124, 100), GridColumn(27, 120)})
      plate_->Columns[plate_->ColumnCount++] = c;
  }
  // The recorder is released after the last Pump because a queued notice may still reach it. Its
  // grid pointer is cleared before the grid is deleted, so such a notice does not touch freed
  // memory.
  void TearDown() override {
    if (form_) {
      if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/hotspot-grid-failed.png");
      form_->Close();
    }
    if (frame_) frame_->grid = nullptr;  // a notice still queued finds no grid
    delete grid_;
    grid_ = nullptr;
    Pump();
    frame_.reset();
    BoardTest::TearDown();
  }
  void AddCodes(const std::string& prefix, int from, int count, const std::string& suffix) {
    for (int i = from; i < from + count; ++i) Add("TVFI|F|FUNDS|" + prefix + std::to_string(i) + suffix);
  }
  void Add(const std::string& code) {
    quoteboard::PlateRow row{};
    row.Contract = link_.AddContract(code);
    // Index is read before the row is appended, so it equals the row's position in the plate.
    row.Index = plate_->Rows.size();
    plate_->Rows.push_back(row);
  }
  // The size is set before the plate, because SetPlate already sends the first sort request and
  // the page should know its room by then.
  HotSpotGridControl* MakeGrid() {
    grid_ = GridControl::Make<HotSpotGridControl>(&*frame_);
    frame_->grid = grid_;
    quoteboard::SetCtrlSize(grid_, 1200, 800);
    grid_->SetPlate(plate_, false);
    return grid_;
  }
  // The answer: every plate row, value 1000 - its index.
  void Answer(int rows = -1) {
    // A negative count answers for the whole plate; Answer(5) sends the first five rows, for cases
    // about an answer that does not match the plate. Values fall by one per row, so plate order is
    // also descending order.
    std::vector<korvane::TSortRow> answer;
    for (std::size_t i = 0; i < plate_->Rows.size() && (rows < 0 || static_cast<int>(i) < rows); ++i) {
      korvane::TSortRow r{};
      std::snprintf(r.ContractNo, sizeof(r.ContractNo), "%s",
                    static_cast<const korvane::TContractEntry*>(plate_->Rows[i].Contract)->ContractNo);
      const double v = 1000.0 - static_cast<double>(i);
      std::memcpy(r.Value, &v, 8);
      answer.push_back(r);
    }
    link_.PushGridRows(grid_->pageKey(), answer.data(), static_cast<std::uint32_t>(answer.size()));
    Pump();
  }
  std::vector<std::string> PageTexts() {
    std::vector<std::string> out;
    for (const auto& r : grid_->PageRows()) out.push_back(r.contract ? r.contract->ContractNo : "");
    return out;
  }
  int SortRequests() {
    int n = 0;
    for (const auto& c : link_.PageCalls()) n += c.op == "SortPage";
    return n;
  }
  // Amounts into the field-27 value column of the first `rows` page rows.
  void PushAmounts(const std::vector<double>& amounts) {
    // The buffer covers a full page of cells with 64 columns to a row, so row r starts at r * 64.
    // Cells left at zero carry no value, and amounts beyond the page's rows are dropped. Each cell
    // takes the tag of its row, which ties it to the page it was made for.
    std::vector<korvane::TGridCell> cells(korvane::kGridCells);
    const auto rows = grid_->PageRows();
    for (std::size_t r = 0; r < amounts.size() && r < rows.size(); ++r)
      cells[r * 64 + grid_->valueColumn()] = AmountCell(static_cast<int>(rows[r].rowTag), 27, amounts[r]);
    link_.PushGridCells(grid_->pageKey(), cells.data(), static_cast<std::uint32_t>(cells.size()), false);
  }

  std::optional<FrameRecorder> frame_;  // made once the relay runs
  PlateInfo* plate_ = nullptr;
  HotSpotGridControl* grid_ = nullptr;
  VLForm* form_ = nullptr;
};

// The page holds four blocks of six rows: markets, their pairs, the first six sectors and the last
// six. With fourteen sectors the last block starts at the ninth, so G and H appear in neither.
// Ranked rows follow from row 24, and their rank text starts at 1 again.
TEST_F(HotSpotGridTest, SixMarketsAndFourteenSectorsFillThePanelRowsThenTheRankedRows) {
  AddCodes("S", 1, 6, "0000");   // markets S10000 .. S60000
  AddCodes("S", 1, 6, "0001");   // their pairs, dropped from the answer's use
  for (char c = 'A'; c < 'A' + 14; ++c) Add(std::string("TVFI|F|FUNDS|S") + c + "1000");
  AddCodes("R", 10, 5, "");      // ranked: three-character codes
  MakeGrid();
  EXPECT_EQ(SortRequests(), 1);
  Answer();
  const auto texts = PageTexts();
  ASSERT_EQ(texts.size(), 24u + 5u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(texts[i], "TVFI|F|FUNDS|S" + std::to_string(i + 1) + "0000") << i;
    EXPECT_EQ(texts[6 + i], "TVFI|F|FUNDS|S" + std::to_string(i + 1) + "0001") << i;
    EXPECT_EQ(texts[12 + i], std::string("TVFI|F|FUNDS|S") + char('A' + i) + "1000") << i;
    EXPECT_EQ(texts[18 + i], std::string("TVFI|F|FUNDS|S") + char('A' + 8 + i) + "1000") << i;  // C 9-14
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(texts[24 + i], "TVFI|F|FUNDS|R" + std::to_string(10 + i)) << i;
    EXPECT_EQ(grid_->PageRows()[24 + i].rowTag, 24 + i);
    // Column 0 is field 120, the row number: the rank, from 1.
    EXPECT_EQ(grid_->CellText(24 + i, 0, nullptr), std::to_wstring(1 + i)) << i;
  }
  EXPECT_EQ(plate_->HotSpotRowCount, 5u);
  EXPECT_EQ(frame_->refreshFlags, std::vector<int>{0});  // never flagged
}

// No pairs are added to the plate here, yet rows 6 to 11 still exist, since the pair keys are
// derived from the markets. Four sectors take rows 12 to 15, so ranking begins at row 16.
TEST_F(HotSpotGridTest, FourSectorsLeaveTheLastSixEmptyAndRankFromSixteen) {
  AddCodes("S", 1, 6, "0000");
  for (char c = 'A'; c < 'A' + 4; ++c) Add(std::string("TVFI|F|FUNDS|S") + c + "1000");
  AddCodes("R", 10, 3, "");
  MakeGrid();
  Answer();
  const auto texts = PageTexts();
  ASSERT_EQ(texts.size(), 6u + 6u + 4u + 3u);
  EXPECT_EQ(texts[12], "TVFI|F|FUNDS|SA1000");
  EXPECT_EQ(texts[15], "TVFI|F|FUNDS|SD1000");
  EXPECT_EQ(texts[16], "TVFI|F|FUNDS|R10");
  EXPECT_EQ(grid_->PageRows()[16].rowTag, 16);
  EXPECT_EQ(grid_->CellText(16, 0, nullptr), L"1");
  EXPECT_EQ(grid_->CellText(18, 0, nullptr), L"3");
}

TEST_F(HotSpotGridTest, TheShippedCodeColumnHoldsACommodityKey) {
  // The shipped default columns (the language's file) and the plate's own.
  for (const char* name : {"QuoteFrames.QuoteField.CHS.pub", "QuoteFrames.QuoteField.HOTSPOT.pub"})
    std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR) + "/config/QuoteFrames/" + name,
                               folder_ + "/config/QuoteFrames/" + name, std::filesystem::copy_options::overwrite_existing);
  quoteboard::PlateManager::Instance().ReadDefaultColumns();
  // The count is reset so that loading fills the plate from the shipped file instead of adding to
  // the three columns from SetUp.
  plate_->ColumnCount = 0;
  plate_->LoadQuoteFields(true);
  int width = 0;
  for (std::uint32_t i = 0; i < plate_->ColumnCount; ++i)
    if ((plate_->Columns[i].FieldId & 0x7F) == 124) width = plate_->Columns[i].Width;
  ASSERT_GT(width, 0);
  // A key the column shows when no code is known, in the cells' font.
  D2D_SIZE_F size{};
  quoteboard::MeasureText(L"TVFI|F|FUNDS", quoteboard::CurrentGridFonts().number, size);
  ASSERT_GT(size.width, 0.0f);
  EXPECT_GE(static_cast<float>(width), size.width + 8) << "text " << size.width;
}

// The second answer has five rows for a plate of nine. It is not used: the sort state falls back
// to 0, and the six market rows from the first answer stay.
TEST_F(HotSpotGridTest, AnAnswerOfAnotherCountReturnsToPlateOrderAndKeepsTheGroups) {
  AddCodes("S", 1, 6, "0000");
  AddCodes("R", 10, 3, "");
  MakeGrid();
  Answer();
  ASSERT_EQ(grid_->marketRows().size(), 6u);
  grid_->RequestHotSpotSort();
  Answer(5);
  EXPECT_EQ(grid_->sortState(), 0);
  EXPECT_EQ(grid_->marketRows().size(), 6u);
}

TEST_F(HotSpotGridTest, OnlyField27SortsAndTheFirstClickIsAscending) {
  AddCodes("R", 10, 3, "");
  MakeGrid();
  Answer();
  const int before = SortRequests();
  const int header = 494;  // the header: 480 to 508
  grid_->OnMouseDown(MK_LBUTTON, 100, header);  // field 124 (the mark column takes 0-15)
  grid_->OnMouseUp(MK_LBUTTON, 100, header);
  EXPECT_EQ(SortRequests(), before);
  // At x = 200 the click lies between 155 and 275, the column of field 27. The click at 100 fell
  // on field 124 and sent no request.
  grid_->OnMouseDown(MK_LBUTTON, 200, header);  // field 27
  grid_->OnMouseUp(MK_LBUTTON, 200, header);
  EXPECT_EQ(SortRequests(), before + 1);
  EXPECT_EQ(grid_->sortState(), 1);
  ASSERT_EQ(frame_->Named("ContractsSort").size(), 1u);
  EXPECT_EQ(frame_->Named("ContractsSort")[0].text, "field=27");
  // The values still arrive falling, 1000, 999 and 998, so the grid has to turn the order itself
  // to put R12 first.
  Answer();
  const auto ranked = grid_->rankedRows();
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_STREQ(ranked[0].ContractNo, "TVFI|F|FUNDS|R12");  // ascending: the smallest first
}

TEST_F(HotSpotGridTest, PanelsOutOfOrderAskOneNewRankingAtATime) {
  AddCodes("S", 1, 6, "0000");
  AddCodes("S", 1, 6, "0001");
  for (char c = 'A'; c < 'A' + 12; ++c) Add(std::string("TVFI|F|FUNDS|S") + c + "1000");
  MakeGrid();
  Answer();
  ASSERT_EQ(grid_->PageRows().size(), 24u);
  std::vector<double> amounts;
  for (int r = 0; r < 24; ++r) amounts.push_back(1000.0 - r);
  PushAmounts(amounts);
  grid_->CopyIncomingCells();
  Pump();
  EXPECT_EQ(frame_->reSortRequests, 0);  // in order: nothing asked
  const int before = SortRequests();
  // Box 3 now holds 999 against 998 in box 2, which breaks the falling order inside the panel.
  // Three paints see this state, but a request already waiting for its answer blocks further ones.
  amounts[3] = amounts[2] + 1;  // box 3 above box 2
  PushAmounts(amounts);
  for (int paint = 0; paint < 3; ++paint) grid_->CopyIncomingCells();
  Pump();
  EXPECT_EQ(frame_->reSortRequests, 1);
  EXPECT_EQ(SortRequests(), before + 1);
  // While that ranking is out, more paints ask nothing.
  for (int paint = 0; paint < 3; ++paint) grid_->CopyIncomingCells();
  Pump();
  EXPECT_EQ(frame_->reSortRequests, 1);
  EXPECT_EQ(SortRequests(), before + 1);
  // Its answer lost: once the time-out has passed the next paint asks again.
  grid_->SetSortTimeout(std::chrono::milliseconds(0));
  grid_->CopyIncomingCells();
  Pump();
  EXPECT_EQ(frame_->reSortRequests, 2);
  EXPECT_EQ(SortRequests(), before + 2);
}

TEST_F(HotSpotGridTest, TheRowsCommodityComesFromFields38And29) {
  AddCodes("S", 1, 1, "0000");
  AddCodes("R", 10, 1, "");
  MakeGrid();
  Answer();
  std::vector<korvane::TGridCell> cells(korvane::kGridCells);
  // Field 29 after the three columns shown, then 38.
  cells[0 * 64 + 3] = TextCell("CU\0\0\0\0\0\0", 8);
  cells[0 * 64 + 4] = TextCell("SHFE\0\0\0\0", 8);
  link_.PushGridCells(grid_->pageKey(), cells.data(), static_cast<std::uint32_t>(cells.size()), false);
  grid_->CopyIncomingCells();
  EXPECT_EQ(grid_->valueColumn(), 5);
  EXPECT_EQ(grid_->RowCommodityKey(0), "SHFE|F|CU");
  EXPECT_EQ(grid_->RowCommodityKey(1), "");  // no texts and no code information
}

TEST_F(HotSpotGridTest, HoveringTheSortIconDimsItAndLeavingRestoresIt) {
  AddCodes("S", 1, 6, "0000");
  AddCodes("S", 1, 6, "0001");
  for (char c = 'A'; c < 'A' + 12; ++c) Add(std::string("TVFI|F|FUNDS|S") + c + "1000");
  MakeGrid();
  Answer();
  form_ = new VLForm(nullptr);
  form_->SetSize(1200, 800);
  form_->AddInline(grid_);
  form_->Show();
  Pump();
  const D2D_RECT_F icon = grid_->sortIconRect();
  // The icon's ink: how far its pixels lie from the panel's background.
  const auto ink = [&] {
    grid_->Redraw();
    Pump();
    auto* buffer = vorntest::BackBuffer(form_);
    const std::uint32_t back = buffer->ReadPixel(static_cast<int>(icon.left) + 1, static_cast<int>(icon.top) + 1) & 0xFFFFFF;
    long total = 0;
    for (int y = static_cast<int>(icon.top); y < static_cast<int>(icon.bottom); ++y)
      for (int x = static_cast<int>(icon.left); x < static_cast<int>(icon.right); ++x) {
        const std::uint32_t p = buffer->ReadPixel(x, y) & 0xFFFFFF;
        for (int shift : {0, 8, 16}) total += std::abs(int((p >> shift) & 0xFF) - int((back >> shift) & 0xFF));
      }
    return total;
  };
  const long plain = ink();
  ASSERT_GT(plain, 0);
  grid_->OnMouseMove(0, static_cast<int>((icon.left + icon.right) / 2), static_cast<int>((icon.top + icon.bottom) / 2));
  const long hovered = ink();
  EXPECT_TRUE(grid_->iconHover());
  EXPECT_LT(hovered, plain * 3 / 4);
  grid_->OnMouseLeave();
  // The sum must return to exactly the first value, so leaving may keep no trace of the dimmed
  // state.
  EXPECT_EQ(ink(), plain);
  EXPECT_FALSE(grid_->iconHover());
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-hotspot.png");
}

}  // namespace
}  // namespace boardtest
