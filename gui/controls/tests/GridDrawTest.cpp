// The grid painted into a form's back buffer: header and cell fills, grid
// lines on and off, the selection colour, the owner's text colour, cell and
// header alignment, the sort mark, a hidden fixed column, and that only the
// visible cells are asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCGridCtrl.h"

using vorntest::Describe;
using vorntest::Pixel;

namespace {

const D3DCOLORVALUE kGridBack{0.18f, 0.18f, 0.19f, 1};
const D3DCOLORVALUE kHead{0.5f, 0.0f, 0.0f, 1};
const D3DCOLORVALUE kLine{0.0f, 1.0f, 0.0f, 1};
const D3DCOLORVALUE kSel{0.0f, 0.0f, 1.0f, 1};
const D3DCOLORVALUE kYellow{1.0f, 1.0f, 0.0f, 1};

class Owner : public VCCallback {
 public:
  std::vector<std::wstring> texts;  // per column, the same on every row
  D3DCOLORVALUE color{0, 0, 0, 0};
  int calls = 0;
  unsigned maxRow = 0;
  void GetCell(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& d) {
    ++calls;
    maxRow = std::max(maxRow, row);
    if (col < texts.size() && !texts[col].empty()) {
      d.text = texts[col].c_str();
      d.textLen = static_cast<unsigned>(texts[col].size());
    }
    d.textColor = color;
  }
};

VC_COLUMN_INFO Info(int id, unsigned width, int cellAlign = 0, int headAlign = 0) {
  VC_COLUMN_INFO i{};
  i.id = id;
  i.width = width;
  i.cellAlign = static_cast<VC_H_ALIGN>(cellAlign);
  i.headAlign = static_cast<VC_H_ALIGN>(headAlign);
  return i;
}

// Grid at (10, 10), 300 x 200 on the form: page from (12, 12), header rows
// 12..36, body rows of 24 from 36.
class GridDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(400, 300);
    grid = new VCGridCtrl();
    grid->SetPos(10, 10);
    grid->SetSize(300, 200);
    form->AddInline(grid);
    grid->SetHeadBackColor(kHead);
    grid->SetLineColor(kLine);
    grid->SetSelBackColor(kSel);
    grid->SetOnGetCellData(&owner, static_cast<VCOnGetCellData>(&Owner::GetCell));
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override { delete form; }
  void Paint() {
    form->Redraw();
    vorntest::RunUntilIdle();
  }
  bool Is(int x, int y, const D3DCOLORVALUE& c) { return vorntest::ColorNear(Pixel(form, x, y), c, 3); }
  // Pixels in the box that are far from `bg`.
  int Ink(int x0, int y0, int x1, int y1, const D3DCOLORVALUE& bg) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!vorntest::ColorNear(Pixel(form, x, y), bg, 40)) ++n;
    return n;
  }
  VLForm* form;
  VCGridCtrl* grid;
  Owner owner;
};

}  // namespace

TEST_F(GridDrawTest, HeaderCellsLinesAndBackground) {
  grid->InsertColumn(0, nullptr, Info(1, 80));
  grid->InsertColumn(1, nullptr, Info(2, 100));
  grid->SetRowCount(3);
  Paint();
  EXPECT_TRUE(Is(20, 20, kHead)) << Describe(Pixel(form, 20, 20));
  // Column 0 spans 12..92: its vertical line is the pixel column 91.
  EXPECT_TRUE(Is(91, 50, kLine)) << Describe(Pixel(form, 91, 50));
  EXPECT_TRUE(Is(91, 20, kLine));
  // Row 0 spans 36..60: horizontal line on pixel row 59.
  EXPECT_TRUE(Is(40, 59, kLine)) << Describe(Pixel(form, 40, 59));
  EXPECT_TRUE(Is(40, 50, kGridBack)) << Describe(Pixel(form, 40, 50));
  // Right of the last column the page keeps the control's background.
  EXPECT_TRUE(Is(250, 50, kGridBack));

  grid->HideLine(1);
  Paint();
  EXPECT_TRUE(Is(91, 50, kGridBack)) << Describe(Pixel(form, 91, 50));
  EXPECT_TRUE(Is(91, 20, kHead));
  EXPECT_TRUE(Is(40, 59, kLine));
  grid->HideLine(0);
  Paint();
  EXPECT_TRUE(Is(40, 59, kGridBack));
  EXPECT_TRUE(Is(40, 35, kHead));
  EXPECT_EQ(grid->IsShowLine(0), 0);
}

TEST_F(GridDrawTest, SelectedRowsAndTheOwnersTextColour) {
  grid->InsertColumn(0, nullptr, Info(1, 150));
  grid->SetRowCount(4);
  owner.texts = {L"\x2588\x2588\x2588\x2588"};  // full blocks: plenty of ink
  grid->SelectCell(1, 0);
  Paint();
  EXPECT_TRUE(Is(155, 70, kSel)) << Describe(Pixel(form, 155, 70));  // row 1, right of the text
  EXPECT_TRUE(Is(155, 45, kGridBack));
  // A text colour with alpha wins on selected rows too.
  owner.color = kYellow;
  Paint();
  int yellow = 0;
  for (int x = 15; x < 100; ++x)
    if (Is(x, 72, kYellow)) ++yellow;
  EXPECT_GT(yellow, 3);
}

TEST_F(GridDrawTest, CellAndHeaderAlignment) {
  grid->InsertColumn(0, L"\x2588\x2588", Info(1, 200, 0, 2));
  grid->SetRowCount(1);
  owner.texts = {L"\x2588\x2588"};
  Paint();
  // Cell text from the left, header title from the right.
  EXPECT_GT(Ink(15, 40, 60, 56, kGridBack), 20);
  EXPECT_EQ(Ink(150, 40, 205, 56, kGridBack), 0);
  EXPECT_EQ(Ink(15, 16, 60, 32, kHead), 0);
  EXPECT_GT(Ink(150, 16, 209, 32, kHead), 20);

  VC_COLUMN_INFO info = Info(1, 200, 2, 0);
  grid->SetColumnInfo(0, L"\x2588\x2588", info);
  Paint();
  EXPECT_EQ(Ink(15, 40, 60, 56, kGridBack), 0);
  EXPECT_GT(Ink(150, 40, 209, 56, kGridBack), 20);
  EXPECT_GT(Ink(15, 16, 60, 32, kHead), 20);
}

TEST_F(GridDrawTest, SortMarkTwoDrawsAChevron) {
  VC_COLUMN_INFO info = Info(1, 100);
  info.sortMark = 1;
  grid->InsertColumn(0, nullptr, info);
  Paint();
  // Box (cx - 8, t - 1, cx + 8, t + 7) with cx = 62, t = 12.
  EXPECT_EQ(Ink(54, 12, 70, 19, kHead), 0);
  info.sortMark = 2;
  grid->SetColumnInfo(0, nullptr, info);
  Paint();
  // Wide enough to read: ink across at least 10 of the box's 16 columns.
  int inkColumns = 0;
  for (int x = 54; x < 70; ++x) inkColumns += Ink(x, 12, x + 1, 19, kHead) > 0;
  EXPECT_GE(inkColumns, 10);
  EXPECT_GE(Ink(54, 12, 70, 19, kHead), 25);
  if (const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR"))
    vorntest::BackBuffer(form)->SavePng(std::string(dir) + "/grid-sort-mark.png");
}

TEST_F(GridDrawTest, HiddenFixedColumnKeepsHeaderAndBodyAligned) {
  VC_COLUMN_INFO hidden = Info(1, 60);
  hidden.hidden = 1;
  grid->InsertColumn(0, nullptr, hidden);
  grid->InsertColumn(1, nullptr, Info(2, 50));
  grid->InsertColumn(2, nullptr, Info(3, 70));
  grid->SetFixColCount(2);
  grid->SetRowCount(2);
  Paint();
  // Column 1 is first: 12..62 in header and body alike.
  EXPECT_TRUE(Is(61, 20, kLine));
  EXPECT_TRUE(Is(61, 45, kLine));
  EXPECT_TRUE(Is(131, 20, kLine));
  EXPECT_TRUE(Is(131, 45, kLine));
  owner.calls = 0;
  Paint();
  EXPECT_EQ(owner.calls, 2 * 2) << "no cell is asked for in the hidden column";
}

TEST_F(GridDrawTest, OnlyVisibleCellsAreAskedFor) {
  for (int c = 0; c < 30; ++c) grid->InsertColumn(c, nullptr, Info(c, 50));
  grid->SetRowCount(100000);
  owner.calls = 0;
  Paint();
  // 172 body units show rows 0..7; 296 units show 6 columns (the sixth in part).
  EXPECT_EQ(owner.maxRow, 7u);
  EXPECT_EQ(owner.calls, 8 * 6);
  // Scrolled by 10 rows and 3 columns: column 2's right edge now touches
  // the page's left edge, which still counts as reaching into the page.
  grid->SetScrollPos(1, 240, 0);
  grid->SetScrollPos(0, 150, 0);
  owner.calls = 0;
  owner.maxRow = 0;
  Paint();
  EXPECT_EQ(owner.maxRow, 17u);
  EXPECT_EQ(owner.calls, 8 * 7);
}

TEST_F(GridDrawTest, EmptyCellsWithoutAnOwner) {
  grid->SetOnGetCellData(nullptr, nullptr);
  grid->InsertColumn(0, nullptr, Info(1, 100));
  grid->SetRowCount(2);
  Paint();
  EXPECT_EQ(Ink(14, 38, 90, 58, kGridBack), 0);
}

// The body kept from paint to paint (only cells whose content changed are
// drawn again) must look exactly like a paint from scratch after each kind
// of change: a text, a colour, a check mark, the selection and with it the
// menu chevron, a scroll under a fixed column, and a move to another spot
// of the target.
namespace {

class Table : public VCCallback {
 public:
  std::map<std::pair<unsigned, unsigned>, std::wstring> texts;
  std::map<std::pair<unsigned, unsigned>, D3DCOLORVALUE> colors;
  std::map<std::pair<unsigned, unsigned>, char> checks;
  void GetCell(void*, unsigned row, unsigned col, int, VC_GRID_CELL_DATA& d) {
    auto key = std::make_pair(row, col);
    auto t = texts.find(key);
    if (t != texts.end()) {
      d.text = t->second.c_str();
      d.textLen = static_cast<uint32_t>(t->second.size());
    }
    auto c = colors.find(key);
    if (c != colors.end()) d.textColor = c->second;
    auto k = checks.find(key);
    if (k != checks.end()) d.checked = k->second;
  }
};

std::unique_ptr<VCGridCtrl> MakeGrid(Table& table) {
  auto grid = std::make_unique<VCGridCtrl>();
  grid->SetSize(260, 170);
  for (unsigned c = 0; c < 6; ++c) {
    VC_COLUMN_INFO info = Info(int(c), 60, c % 3, 1);
    info.type = c == 2 ? 1 : c == 3 ? 2 : 0;
    grid->InsertColumn(c, (L"C" + std::to_wstring(c)).c_str(), info);
  }
  grid->SetFixColCount(1);
  grid->SetRowCount(40);
  grid->SetLineColor(kLine);
  grid->SetSelBackColor(kSel);
  grid->SetOnGetCellData(&table, static_cast<VCOnGetCellData>(&Table::GetCell));
  return grid;
}

struct Placed {
  unsigned vPos = 0, hPos = 0;
  std::vector<std::pair<int, int>> selections{{0, 1}};  // every SelectCell so far
  float dx = 0, dy = 0;  // where the grid is drawn on the target
};

// Selections from `from` on are made before painting.
void PaintAt(VCGridCtrl* grid, platform::gfx::RenderTarget* target, const Placed& p, size_t from = 0) {
  grid->SetScrollPos(1, p.vPos, 0);
  grid->SetScrollPos(0, p.hPos, 0);
  for (size_t i = from; i < p.selections.size(); ++i) grid->SelectCell(p.selections[i].first, p.selections[i].second);
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  D2D_MATRIX_3X2_F move{};
  move._11 = move._22 = 1;
  move._31 = p.dx;
  move._32 = p.dy;
  target->SetTransform(move);
  grid->DoMsgDraw(target);
  target->EndDraw();
}

TEST(GridKeptBody, EveryChangeLooksLikeAPaintFromScratch) {
  vorntest::Prepare();
  Table table;
  for (unsigned r = 0; r < 40; ++r)
    for (unsigned c = 0; c < 6; ++c) table.texts[{r, c}] = std::to_wstring(3800 + r * 10 + c);
  auto kept = MakeGrid(table);
  auto target = platform::gfx::RenderTarget::CreateImageTarget(300, 220);
  Placed at;
  PaintAt(kept.get(), target.get(), at);

  struct Step {
    const char* what;
    void (*change)(Table&, Placed&);
  } steps[] = {
      {"text", [](Table& t, Placed&) { t.texts[{2, 4}] = L"9999.5"; }},
      {"colour", [](Table& t, Placed&) { t.colors[{3, 1}] = {0.9f, 0.2f, 0.2f, 1}; }},
      {"check", [](Table& t, Placed&) { t.checks[{1, 2}] = 1; }},
      {"selection and chevron", [](Table&, Placed& p) { p.selections.push_back({4, 1}); }},
      {"text cleared", [](Table& t, Placed&) { t.texts.erase({4, 5}); }},
      {"scroll under the fixed column", [](Table&, Placed& p) { p.hPos = 37; }},
      {"text under the fixed column", [](Table& t, Placed&) { t.texts[{1, 1}] = L"1234567.25"; }},
      {"scroll down", [](Table&, Placed& p) { p.vPos = 48; }},
      {"moved on the target", [](Table&, Placed& p) {
         p.dx = 13;
         p.dy = 7;
       }},
      {"text after the move", [](Table& t, Placed&) { t.texts[{5, 3}] = L"x"; }},
  };
  for (const Step& step : steps) {
    const size_t made = at.selections.size();
    step.change(table, at);
    PaintAt(kept.get(), target.get(), at, made);
    auto fresh = MakeGrid(table);
    auto expected = platform::gfx::RenderTarget::CreateImageTarget(300, 220);
    PaintAt(fresh.get(), expected.get(), at);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 300; ++x)
        if (target->ReadPixel(x, y) != expected->ReadPixel(x, y) && differing++ == 0) {
          firstX = x;
          firstY = y;
        }
    EXPECT_EQ(differing, 0) << step.what << ": first at " << firstX << "," << firstY << " "
                            << Describe(target->ReadPixel(firstX, firstY)) << " vs "
                            << Describe(expected->ReadPixel(firstX, firstY));
  }
}

}  // namespace
