/*
 * Puts a grid on a real form, fills it, sends it mouse input and keeps what it reports. SetUp
 * shows the form and installs the filter provider; a test then calls Place, which configures the
 * grid, adds it to the form and calls Fill for the visible rows. The input helpers shift
 * grid-local points to form coordinates and run the loop until idle, so effects can be checked
 * once they return. Notifications pass through Record into notes_, which Codes filters by code,
 * while filter calls reach filter_ through currentFilter_.
 */
#include "GridFixture.h"

#include <cmath>
#include <cwchar>

#include "Globals.h"
#include "IconFont.h"
#include "TestForms.h"

namespace tvtest {

// The create lambda in SetUp captures nothing, so it finds the running test's recorder here.
// TearDown sets it back to null.
TestFilterList* GridFixture::currentFilter_ = nullptr;

namespace {

// What a grid gets from the test provider: it owns and deletes it, while the
// fixture's recorder outlives it.
class FixtureFilterHandle final : public tradeviews::IGridFilterList {
 public:
  explicit FixtureFilterHandle(TestFilterList* recorder) : recorder_(recorder) {}
  void SetSource(void* items, int listMode) override { recorder_->SetSource(items, listMode); }
  void Popup(int x, int y) override { recorder_->Popup(x, y); }
  void Release(const void* items) override { recorder_->Release(items); }

 private:
  TestFilterList* recorder_;
};

}  // namespace

bool PixelIs(std::uint32_t argb, const D3DCOLORVALUE& c, int tol) { return vorntest::ColorNear(argb, c, tol); }

// Each channel moves from `under` towards `over` by the share a, and the result is opaque: blue
// over white at 0.4 gives {0.6, 0.6, 1, 1}.
D3DCOLORVALUE Blend(const D3DCOLORVALUE& under, const D3DCOLORVALUE& over, float a) {
  return {under.r * (1 - a) + over.r * a, under.g * (1 - a) + over.g * a, under.b * (1 - a) + over.b * a, 1};
}

void GridFixture::SetUp() {
  vorntest::Prepare();
  if (tradeviews::GetColorTable().Size() == 0) tradeviews::GetColorTable().Fill();
  tradeviews::LoadIconFont(tradeviews::GetIconFont(), KORVANE_DIST);
  currentFilter_ = &filter_;
  provider_.create = [](VLForm*, void*, tradeviews::GridFilterChanged) -> tradeviews::IGridFilterList* {
    return new FixtureFilterHandle(currentFilter_);
  };
  // The store arrives as an untyped pointer and is cast unchecked, so a test may hang only a
  // TestFilterStore on a header.
  provider_.active = [](const void* items, int) { return static_cast<const TestFilterStore*>(items)->checked; };
  tradeviews::SetGridFilterProvider(&provider_);
  form_ = new VLForm(nullptr);
  form_->SetPos(200, 150);
  form_->SetSize(700, 500);
  form_->Show();
  vorntest::RunUntilIdle();
}

void GridFixture::TearDown() {
  tradeviews::SetGridFilterProvider(nullptr);
  form_->Close();
  vorntest::RunUntilIdle();
  currentFilter_ = nullptr;
}

void GridFixture::Place(tradeviews::TGridCtrl* grid, int rows, int cols, float w, float h) {
  grid->ColCount = cols;
  grid->FixedRows = 1;
  grid->SelectEnabled = true;
  grid->NotifyUser = this;
  grid->NotifyCallback = &GridFixture::Record;
  grid->Style.selection = {0, 0, 1, 1};
  for (int c = 0; c < cols; ++c) grid->SetColumnWidth(c, kColWidth);
  form_->AddInline(grid);
  grid->SetPos(kGridX, kGridY);
  grid->SetSize(w, h);
  grid->SetRowCount(rows);
  Fill(grid, rows);
  vorntest::RunUntilIdle();
}

void GridFixture::Fill(tradeviews::TGridCtrl* grid, int rows) {
  grid->Updating = true;
  grid->SetRowCount(rows);
  tradeviews::TGridRange range;
  // Data rows outside the visible range get no cells, so after a scroll the grid must be filled
  // again. With no rows the range is 1 to -1 and neither loop below runs.
  grid->GetVisibleRange(range, false);
  for (int c = 0; c < grid->ColCount && rows > 0; ++c) {
    tradeviews::TGridHeaderData header;
    header.row = 0;
    header.column = c;
    header.kind = tradeviews::kCellHeader;
    header.flags = tradeviews::kCellDrawText | tradeviews::kCellFillBack | tradeviews::kCellOwnColour |
                   tradeviews::kCellIndent;
    header.indent = 4;
    header.backColour = grid->Style.back;
    header.textColour = {0.2f, 0.2f, 0.2f, 1};
    header.sortMark = 1;
    std::swprintf(header.text, 260, L"H%d", c);
    grid->SetCell(header);
  }
  for (int r = range.first; r <= range.last; ++r)
    for (int c = 0; c < grid->ColCount; ++c) {
      tradeviews::TGridCellData cell;
      cell.row = r;
      cell.column = c;
      cell.flags = 465;  // text, background, own colour, indent, separator
      // Right alignment keeps the left part of the cell clear of text, which is where the tests
      // read plain background.
      cell.alignment = tradeviews::kAlignRight;
      cell.indent = 10;
      cell.backColour = grid->Style.back;
      cell.textColour = {0.2f, 0.2f, 0.2f, 1};
      std::swprintf(cell.text, 260, L"r%dc%d", r, c);
      grid->SetCell(cell);
    }
  grid->Updating = false;
  grid->RedrawLater();
}

std::unique_ptr<platform::gfx::RenderTarget> GridFixture::Paint(tradeviews::TGridCtrl* grid, D3DCOLORVALUE under) {
  float w = 0, h = 0;
  grid->GetSize(w, h);
  auto image = platform::gfx::RenderTarget::CreateImageTarget(int(w), int(h));
  image->BeginDraw();
  image->Clear(under);
  // The grid draws on the image directly, so pixel (0, 0) is its own corner, and a spot it leaves
  // unpainted still shows `under`.
  grid->DoMsgDraw(image.get());
  image->EndDraw();
  return image;
}

void GridFixture::KeepOnFailure(const platform::gfx::RenderTarget& image, const std::string& tag) {
  if (!HasFailure()) return;
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  image.SavePng(vorntest::InstallDir() + "/grid-" + name + "-" + tag + ".png");
  // This runs only in a test that has already failed, so it turns no pass into a failure and just
  // puts the path in the output.
  ADD_FAILURE() << "image kept as " << vorntest::InstallDir() << "/grid-" << name << "-" << tag << ".png";
}

void GridFixture::Move(int x, int y) {
  vorntest::MouseMove(form_, kGridX + x, kGridY + y);
  vorntest::RunUntilIdle();
}

void GridFixture::Press(int x, int y, int button) {
  vorntest::MouseDown(form_, kGridX + x, kGridY + y, button);
  vorntest::RunUntilIdle();
}

void GridFixture::Release(int x, int y, int button) {
  vorntest::MouseUp(form_, kGridX + x, kGridY + y, button);
  vorntest::RunUntilIdle();
}

void GridFixture::Click(int x, int y, int button) {
  Move(x, y);
  Press(x, y, button);
  Release(x, y, button);
}

std::vector<Note> GridFixture::Codes(std::int32_t code) const {
  std::vector<Note> out;
  for (const Note& n : notes_)
    if (n.code == code) out.push_back(n);
  return out;
}

void GridFixture::Record(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  static_cast<GridFixture*>(user)->notes_.push_back({code, value, x, y});
}

}  // namespace tvtest
