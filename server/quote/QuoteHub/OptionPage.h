// An option page: the server's model of one option chain of the client. Each
// series row has a call and a put contract, each side with its own 64 x 64
// cell array built like a grid page's (the base array is the call side),
// plus the underlying's header (TOptionPageInfo) and the strike rows of the
// series (TOptionRow).
#pragma once
#include <cstdint>
#include <string>

#include "GridPage.h"

namespace quotehub {

class OptionPage final : public GridPage {
 public:
  OptionPage(korvane::IVornApi* feed, const char* key, Clock clock);

  bool IsOption() const override { return true; }

  // Series rows (more than 64 keep the old ones); then both cell arrays are
  // rebuilt and the marks recomputed.
  void SetOptionRows(const korvane::TOptionPageRow* rows, std::int32_t count, int colourRef);
  // The underlying, the series and the header built from them.
  void SetUnderlying(const char* underlying101, const char* series51, const korvane::TOptionPageInfo& info);
  korvane::TOptionPageInfo Info();
  std::string Underlying();
  std::string Series();

  // A quote of the underlying refreshes the header only (QuotedUnderlying
  // then tells the hub to push it alone); a quote of a call or put updates
  // the first row showing it.
  bool ApplyQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  bool QuotedUnderlying() const { return quotedUnderlying_; }
  void SavePrevious(bool all) override;
  // Marks of both sides; a side whose contract MarketFeed does not know is
  // skipped and the pass goes on with the next.
  void Recompute(int colourRef) override;
  void OnTimer(bool clear) override;
  // Zeroes both arrays and refills every used cell of both sides.
  void ClearCells();

  const korvane::TGridCell* PutCells() const { return putCells_; }
  // Up to count strike rows of the series (at most 1,024), one per strike;
  // a side whose contract or snapshot is missing stays zero.
  std::int32_t BuildOptionRows(korvane::TOptionRow* out, std::int32_t count);

 private:
  const char* SideText(int side, int row) const {
    return side == 0 ? optionRows_[row].CallContract : optionRows_[row].PutContract;
  }
  korvane::TGridCell& SideCell(int side, int row, int column) {
    return (side == 0 ? cells_ : putCells_)[row * kPageColumns + column];
  }
  bool SideSnapshot(int side, int row, korvane::TQuoteSnapshot* out, const korvane::TContract** contract) const;
  void UpdateOptionCell(int side, int row, int column, std::uint8_t highlight);
  void UpdateOptionField(int side, int row, int fieldId, std::uint8_t highlight);
  void RefreshInfo(const korvane::TQuoteChange& change);

  korvane::TOptionPageRow optionRows_[kPageRows];
  std::uint32_t optionCount_ = 0;
  korvane::TGridCell putCells_[kPageRows * kPageColumns];
  korvane::TGridCell putPrevious_[2][kPageRows];  // fields 17 and 19 of the put side
  char underlying_[101] = {};
  char series_[51] = {};
  korvane::TOptionPageInfo info_{};
  bool quotedUnderlying_ = false;
};

// The header's slots in order of field ids.
inline constexpr std::uint8_t kOptionInfoFields[13] = {4, 112, 113, 11, 12, 114, 3, 5, 6, 1, 17, 19, 0};
inline constexpr double kDefaultVolatility = 0.2;

// The header from the underlying's snapshot and the page's two figures.
korvane::TOptionPageInfo OptionInfo(const korvane::TQuoteSnapshot& snapshot, double meanLogReturn, double volatility);

// Mean daily log return and annualised volatility (sample deviation x
// sqrt 250) of daily bars given newest first; false (values untouched) with
// 10 bars or fewer or a close of 0 or below.
bool DailyVolatility(const korvane::CltHisQuoteData* newestFirst, std::int32_t count, double* meanLogReturn,
                     double* volatility);

}  // namespace quotehub
