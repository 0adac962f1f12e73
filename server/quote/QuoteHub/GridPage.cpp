#include "GridPage.h"

#include <chrono>
#include <cstring>

namespace quotehub {

using korvane::TGridCell;
using korvane::TQuoteField;
using korvane::TQuoteSnapshot;

std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}


GridPage::GridPage(korvane::IVornApi* feed, const char* key, Clock clock) : feed_(feed), clock_(std::move(clock)) {
  if (key != nullptr) std::strncpy(key_, key, 20);
  std::memset(cells_, 0, sizeof cells_);
  for (TGridCell& c : cells_) c.Bytes[kCellMark] = '2';
  std::memset(previous_, 0, sizeof previous_);
  std::memset(rows_, 0, sizeof rows_);
}

int GridPage::SavedSlot(int f) {
  switch (f) {
    case 17: return 0;
    case 19: return 1;
    case 18: return 2;
    case 20: return 3;
    case 106: return 4;
    case 108: return 5;
    default: return -1;
  }
}

void GridPage::SetFields(const std::uint8_t* fields, std::int32_t count) {
  if (count < 0 || count > kPageColumns || (count > 0 && fields == nullptr)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  columnCount_ = 0;
  std::memset(fieldColumn_, 0, sizeof fieldColumn_);
  std::memset(columnFields_, 0, sizeof columnFields_);
  for (std::int32_t i = 0; i < count; ++i) {
    columnFields_[columnCount_] = fields[i];
    if (fields[i] < 128) fieldColumn_[fields[i]] = static_cast<std::int32_t>(columnCount_) + 1;
    ++columnCount_;
  }
}

void GridPage::SetRows(const korvane::TPageRow* rows, std::int32_t count, int colourRef) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count >= 0 && count <= kPageRows && (count == 0 || rows != nullptr)) {
      rowCount_ = static_cast<std::uint32_t>(count);
      std::memset(rows_, 0, sizeof rows_);
      std::memcpy(rows_, rows, sizeof(korvane::TPageRow) * static_cast<std::size_t>(count));
      for (korvane::TPageRow& r : rows_) r.ContractNo[100] = '\0';
    }
    std::memset(cells_, 0, sizeof cells_);
    for (std::uint32_t r = 0; r < rowCount_; ++r) {
      for (std::uint32_t c = 0; c < columnCount_; ++c) {
        UpdateCell(static_cast<int>(r), static_cast<int>(c), 2);
        Cell(static_cast<int>(r), static_cast<int>(c)).Bytes[kCellMark] = '2';
      }
    }
  }
  SavePrevious(true);
  Recompute(colourRef);
}

bool GridPage::Snapshot(int row, TQuoteSnapshot* out, const korvane::TContract** contract) const {
  const korvane::TContract* found = nullptr;
  const char* text = rows_[row].ContractNo;
  if (rows_[row].StockFlag != 0) {
    // Read through the detail record; its snapshot is taken as a copy.
    korvane::TContractDetail detail;
    if (text[0] == '\0' || feed_->GetContractDetails(text, &detail, 1, false, 'S') < 1 || detail.Snapshot == nullptr)
      return false;
    if (contract != nullptr) *contract = nullptr;
    if (feed_->GetSnapshot(text, out) < 1) std::memset(out, 0, sizeof *out);
    return true;
  }
  if (text[0] == '\0' || feed_->GetContracts("", text, &found, 1, false) < 1 || found == nullptr) return false;
  if (contract != nullptr) *contract = found;
  // The snapshot is read as a copy: MarketFeed's threads write it.
  if (feed_->GetSnapshot(text, out) < 1) std::memset(out, 0, sizeof *out);
  return true;
}

void GridPage::UpdateStockCell(int row, int column, std::uint8_t highlight) {
  if (rows_[row].StockFlag == 0) return;
  TQuoteSnapshot snapshot;
  if (!Snapshot(row, &snapshot, nullptr)) return;
  TGridCell& cell = Cell(row, column);
  std::memcpy(cell.Bytes + kCellRowTag, &rows_[row].RowTag, 4);
  cell.Bytes[kCellHighlight] = highlight;
  const std::uint8_t field = columnFields_[column];
  cell.Bytes[kCellField] = field;
  if (field < korvane::kQuoteFieldCount)
    std::memcpy(cell.Bytes + kCellValue, &snapshot.Fields[field], sizeof(korvane::TQuoteField));
}

bool GridPage::ApplyStockQuote(const void* record, const korvane::TQuoteChange* change) {
  if (record == nullptr || change == nullptr) return false;
  const char* text = static_cast<const char*>(record) + 51;
  std::lock_guard<std::mutex> lock(mutex_);
  int row = -1;
  for (std::uint32_t r = 0; r < rowCount_ && row < 0; ++r) {
    if (rows_[r].StockFlag != 0 && std::strncmp(rows_[r].ContractNo, text, 101) == 0) row = static_cast<int>(r);
  }
  if (row < 0) return false;
  ApplyChange(row, *change, true);
  return true;
}

void GridPage::UpdateCell(int row, int column, std::uint8_t highlight) {
  if (rows_[row].StockFlag != 0) {
    UpdateStockCell(row, column, highlight);
    return;
  }
  TQuoteSnapshot snapshot;
  const korvane::TContract* contract = nullptr;
  if (!Snapshot(row, &snapshot, &contract)) return;
  TGridCell& cell = Cell(row, column);
  std::memcpy(cell.Bytes + kCellRowTag, &rows_[row].RowTag, 4);
  cell.Bytes[kCellHighlight] = highlight;
  const std::uint8_t field = columnFields_[column];
  cell.Bytes[kCellField] = field;
  if (field >= korvane::kQuoteFieldCount) return;
  std::memcpy(cell.Bytes + kCellValue, &snapshot.Fields[field], sizeof(TQuoteField));
  if (field >= 17 && field <= 20) {
    TQuoteField depth{};
    if (feed_->GetDepthField(contract, field, &depth)) std::memcpy(cell.Bytes + kCellValue, &depth, sizeof depth);
  }
}

void GridPage::UpdateField(int row, int fieldId, std::uint8_t highlight) {
  if (fieldId < 0 || fieldId >= 128 || fieldColumn_[fieldId] == 0) return;
  UpdateCell(row, fieldColumn_[fieldId] - 1, highlight);
}

bool GridPage::ApplyQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr || change == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  int row = -1;
  for (std::uint32_t r = 0; r < rowCount_ && row < 0; ++r) {
    if (std::strncmp(rows_[r].ContractNo, contract->ContractNo, 101) == 0) row = static_cast<int>(r);
  }
  if (row < 0) return false;
  UpdateField(row, korvane::kFieldUpdateTime, 2);
  ApplyChange(row, *change, false);
  return true;
}

void GridPage::ApplyChange(int row, const korvane::TQuoteChange& change, bool stock) {
  for (int i = 0; i < change.Count; ++i) {
    const int f = change.Items[i].FieldId;
    if (f >= 128) continue;
    switch (f) {
      case 1: case 4: for (int d : {112, 113, 118}) UpdateField(row, d, 1); break;
      case 2: case 12: case 16:
        for (int d : {114, 115}) UpdateField(row, d, 1);
        if (!stock) UpdateField(row, 110, 1);
        break;
      case 21: UpdateField(row, 18, 1); UpdateField(row, 17, 1); break;
      case 22: UpdateField(row, 18, 1); break;
      case 23: UpdateField(row, 20, 1); UpdateField(row, 19, 1); break;
      case 24: UpdateField(row, 20, 1); break;
      default: break;
    }
    UpdateField(row, f, 1);
  }
}

void GridPage::SavePrevious(bool all) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::uint32_t c = 0; c < columnCount_; ++c) {
    const int slot = SavedSlot(columnFields_[c]);
    if (slot < 0) continue;
    for (int r = 0; r < kPageRows; ++r) {
      previous_[slot][r] = Cell(r, static_cast<int>(c));
      if (all) {
        const std::int32_t stale = -1;
        std::memcpy(previous_[slot][r].Bytes + kCellRowTag, &stale, 4);
      }
    }
  }
}

void GridPage::Recompute(int colourRef) {
  for (std::uint32_t r = 0; r < rowCount_; ++r) {
    TQuoteSnapshot snapshot;
    if (!Snapshot(static_cast<int>(r), &snapshot, nullptr)) continue;
    const double settle = FieldValue(snapshot.Fields[1]);
    const double upper = FieldValue(snapshot.Fields[9]);
    const double lower = FieldValue(snapshot.Fields[10]);
    const double net = FieldValue(snapshot.Fields[112]);
    for (std::uint32_t c = 0; c < columnCount_; ++c) {
      TGridCell& cell = Cell(static_cast<int>(r), static_cast<int>(c));
      const int f = columnFields_[c];
      std::uint8_t mark = cell.Bytes[kCellMark];
      const bool bidAsk = f == 17 || f == 19 || f == 106 || f == 108;
      const int slot = SavedSlot(f);
      const TGridCell* saved = slot >= 0 ? &previous_[slot][r] : nullptr;
      const bool comparable = saved != nullptr && IsSet(cell) && RowTag(cell) == RowTag(*saved);
      if (CellKind(f) == 1) {
        if (colourRef == 1) {
          if (IsSet(cell) && bidAsk && settle != 0) {
            const double d = CellDouble(cell) - settle;
            if (d > 0) mark = '0';
            else if (d < 0) mark = '1';
          } else if (net != 0) {
            mark = net > 0 ? '0' : '1';
          } else {
            mark = '2';
          }
        } else if (colourRef == 0) {
          if (bidAsk && comparable) {
            const double d = CellDouble(cell) - CellDouble(*saved);
            if (d > 0) mark = '0';
            else if (d < 0) mark = '1';
          } else if (net != 0) {
            mark = net > 0 ? '0' : '1';
          }
        }
        mark = LimitMark(cell, f, (f >= 3 && f <= 6) || f == 17 || f == 19, upper, lower, mark);
      }
      if ((f == 18 || f == 20) && comparable) {
        const std::int32_t now = CellLow32(cell), before = CellLow32(*saved);
        if (now > before) mark = '0';
        else if (now < before) mark = '1';
      }
      StoreMark(cell, f, mark);
    }
  }
}

bool GridPage::StartFade() {
  const std::uint64_t now = clock_();
  const bool fade = now - lastFade_ > 200;
  if (fade) lastFade_ = now;
  hasHighlight_ = false;
  return fade;
}

void GridPage::FadeCell(TGridCell& cell, int field, bool fade, bool clear) {
  std::uint8_t& h = cell.Bytes[kCellHighlight];
  if (h == 1 && Fading(field)) {
    if (fade) h = 2;
    hasHighlight_ = true;
  } else if (h != 0 && clear) {
    h = 0;
  }
}

void GridPage::OnTimer(bool clear) {
  const bool fade = StartFade();
  for (std::uint32_t r = 0; r < rowCount_; ++r)
    for (std::uint32_t c = 0; c < columnCount_; ++c)
      FadeCell(Cell(static_cast<int>(r), static_cast<int>(c)), columnFields_[c], fade, clear);
}

void GridPage::CopyBlock(TGridCell* out, std::int32_t rows, std::int32_t columns) const {
  if (out == nullptr || rows < 1 || rows > kPageRows || columns < 1 || columns > kPageColumns) return;
  for (int r = 0; r < rows; ++r) std::memcpy(out + r * columns, cells_ + r * kPageColumns, sizeof(TGridCell) * columns);
}

}  // namespace quotehub
