// A grid page: the server's model of one quote grid of the client, 64 rows
// (contracts) by 64 columns (quote field ids) of 16-byte cells. The hub hands
// it every quote, asks it to recompute its colour marks and pushes its cells.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

#include "CellRules.h"

namespace quotehub {

// Milliseconds of a monotonic clock; tests drive their own.
using Clock = std::function<std::uint64_t()>;
std::uint64_t SteadyMs();

inline constexpr int kPageRows = 64;
inline constexpr int kPageColumns = 64;


class GridPage {
 public:
  GridPage(korvane::IVornApi* feed, const char* key, Clock clock);
  virtual ~GridPage() = default;
  GridPage(const GridPage&) = delete;
  GridPage& operator=(const GridPage&) = delete;

  virtual bool IsOption() const { return false; }

  const char* Key() const { return key_; }
  bool HasHighlight() const { return hasHighlight_; }
  std::mutex& Lock() { return mutex_; }

  // Column field ids; more than 64 leaves the page unchanged.
  void SetFields(const std::uint8_t* fields, std::int32_t count);
  // Rows (more than 64 keep the old ones), then every cell rebuilt, the
  // previous store invalidated and the marks recomputed.
  void SetRows(const korvane::TPageRow* rows, std::int32_t count, int colourRef);

  // The fading step: a changed cell of a fading field goes from 1 to 2 when
  // more than 200 ms have passed since the last step; clear resets the rest.
  virtual void OnTimer(bool clear);
  // Updates the cells of the first row showing the contract; false when no
  // row does.
  virtual bool ApplyQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change);
  // The same for a quote of a detail record (its text at byte 51), on the
  // rows read through their detail record only.
  bool ApplyStockQuote(const void* record, const korvane::TQuoteChange* change);
  // Saves the bid/ask-like cells of every row before a quote; all marks the
  // saved cells stale (their RowTag -1).
  virtual void SavePrevious(bool all);
  // Colour marks of every used cell against the colour reference (0: the
  // previous value, 1: the previous settlement).
  virtual void Recompute(int colourRef);

  const korvane::TGridCell* Cells() const { return cells_; }
  // The top-left rows x columns block into out (rows x columns cells).
  void CopyBlock(korvane::TGridCell* out, std::int32_t rows, std::int32_t columns) const;

 protected:
  korvane::TGridCell& Cell(int row, int column) { return cells_[row * kPageColumns + column]; }
  void UpdateCell(int row, int column, std::uint8_t highlight);
  void UpdateStockCell(int row, int column, std::uint8_t highlight);
  // The cell of the field on the row (a stock row's read through its detail
  // record), when a column shows the field.
  void UpdateField(int row, int fieldId, std::uint8_t highlight);
  // Every changed field of the change on the row and the columns derived
  // from it; field 110 is derived on a futures row only.
  void ApplyChange(int row, const korvane::TQuoteChange& change, bool stock);
  bool Snapshot(int row, korvane::TQuoteSnapshot* out, const korvane::TContract** contract) const;
  static int SavedSlot(int fieldId);
  // One fading step: StartFade says whether this step fades (and forgets the
  // page's highlight), FadeCell steps one cell of the given field.
  bool StartFade();
  void FadeCell(korvane::TGridCell& cell, int field, bool fade, bool clear);

  korvane::IVornApi* feed_;
  Clock clock_;
  char key_[21] = {};
  korvane::TGridCell cells_[kPageRows * kPageColumns];
  korvane::TGridCell previous_[6][kPageRows];
  std::uint8_t columnFields_[kPageColumns] = {};
  korvane::TPageRow rows_[kPageRows];
  std::int32_t fieldColumn_[128] = {};
  std::uint32_t columnCount_ = 0;
  std::uint32_t rowCount_ = 0;
  std::mutex mutex_;
  bool hasHighlight_ = false;
  std::uint64_t lastFade_ = 0;
};

}  // namespace quotehub
