// The grid tests' fixture: a shown form with the trade views' colour table
// and icon font, grids placed on it and filled the way views fill them,
// painting onto an off-screen image, a recording notify callback and a
// test header filter behind the grid's filter seam.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "GridFilter.h"
#include "platform/gfx/Gfx.h"

namespace tvtest {

struct Note {
  std::int32_t code;
  std::int64_t value;
  std::int32_t x, y;
};

// Stands in for the filter list: records what the grid hands it.
class TestFilterList final : public tradeviews::IGridFilterList {
 public:
  void SetSource(void* items, int listMode) override {
    source = items;
    mode = listMode;
  }
  void Popup(int x, int y) override {
    ++popups;
    popupX = x;
    popupY = y;
  }
  void Release(const void* items) override { released.push_back(items); }
  void* source = nullptr;
  std::vector<const void*> released;
  int mode = -1;
  int popups = 0;
  int popupX = 0, popupY = 0;
};

// The test filter store: a row list whose choice the test sets.
struct TestFilterStore {
  bool checked = false;
};

class GridFixture : public ::testing::Test {
 protected:
  static constexpr int kGridX = 10, kGridY = 10, kColWidth = 80;

  void SetUp() override;
  void TearDown() override;

  // Sets the grid up as the list views do (one header row, `cols` columns
  // of 80, selection on, this fixture's callback), places it on the form
  // at (10, 10) in w x h and fills it for `rows` rows including the header.
  void Place(tradeviews::TGridCtrl* grid, int rows, int cols, float w, float h);
  // The owner's fill as the list views make it: header records (sort mark
  // 1) and right-aligned "r<row>c<col>" texts (flags 465) for the visible
  // range.
  void Fill(tradeviews::TGridCtrl* grid, int rows);
  // The grid painted alone on an image of its size, cleared to `under`.
  std::unique_ptr<platform::gfx::RenderTarget> Paint(tradeviews::TGridCtrl* grid,
                                                     D3DCOLORVALUE under = {1, 0, 1, 1});
  // Saves the image under the test's name when the test has failed.
  void KeepOnFailure(const platform::gfx::RenderTarget& image, const std::string& tag);

  // Input at grid-local points, through the form's real event path.
  void Move(int x, int y);
  void Press(int x, int y, int button = 1);
  void Release(int x, int y, int button = 1);
  void Click(int x, int y, int button = 1);

  std::vector<Note> Codes(std::int32_t code) const;
  static void Record(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);

  VLForm* form_ = nullptr;
  std::vector<Note> notes_;
  TestFilterList filter_;
  tradeviews::GridFilterProvider provider_;
  static TestFilterList* currentFilter_;
};

// The 8-bit channels of a pixel near those of a colour.
bool PixelIs(std::uint32_t argb, const D3DCOLORVALUE& c, int tol = 3);
// A colour blended over another at an alpha.
D3DCOLORVALUE Blend(const D3DCOLORVALUE& under, const D3DCOLORVALUE& over, float alpha);

}  // namespace tvtest
