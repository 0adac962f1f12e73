// TLogView: the spread log, the server's table of row kind 20 (one row per
// log event: a time and up to five message lines) in a shaped grid, with a
// search box in the header row whose text filters the log on the server
// (filter type 24). The spread tab makes it (mode 1) and registers it with
// the data view. UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "View.h"

namespace tradeviews {

class TShapedGrid;
class TSearchBox;

// A log row (row kind 20) as the server delivers it.
#pragma pack(push, 1)
struct TSpreadLogRow {
  std::uint8_t Reserved0[4];
  char Time[21];           // GBK
  std::uint32_t PartCount;  // 0 to 5 (more is read as 5)
  char Parts[5][128];      // GBK
};
#pragma pack(pop)
static_assert(sizeof(TSpreadLogRow) == 669);

class TLogView : public TSpreadView {
 public:
  TLogView();
  ~TLogView() override;

  static constexpr std::uint8_t kRowKind = 20;
  static constexpr int kMaxParts = 5;

  void ApplySkin() override;
  void UpdateRows(const void* rows) override;
  int GetVisibleRowCount() override;
  int GetTopRow() override;
  void ResetScroll() override;
  virtual void OnGridNotify(std::int32_t type, std::int64_t a, std::int32_t b, std::int32_t c);

  // Sends the search box's text as the log filter and returns to row 1.
  void OnSearchChanged();
  TShapedGrid* Grid() const { return grid_; }
  TSearchBox* SearchBox() const { return search_; }
  const std::wstring& SearchText() const { return searchText_; }

 protected:
  void MsgSize(float w, float h) override;

 private:
  static void GridNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);
  void ApplyGridColours();
  void FillHeader();
  void FillRows();
  void PlaceSearchBox();

  TShapedGrid* grid_ = nullptr;   // a child of the view
  TSearchBox* search_ = nullptr;  // a child of the grid
  std::wstring searchText_;
};

}  // namespace tradeviews
