#include "OptionPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "FixedText.h"

namespace quotehub {

using korvane::text::CopyFixedText;
using korvane::TGridCell;
using korvane::TQuoteSnapshot;

namespace {

int InfoSlot(int fieldId) {
  for (int i = 0; i < 13; ++i)
    if (kOptionInfoFields[i] == fieldId) return i;
  return -1;
}

}  // namespace

korvane::TOptionPageInfo OptionInfo(const TQuoteSnapshot& snapshot, double meanLogReturn, double volatility) {
  korvane::TOptionPageInfo info{};
  for (int i = 0; i < 13; ++i) info.Fields[i] = snapshot.Fields[kOptionInfoFields[i]];
  info.Figures[0] = meanLogReturn;
  info.Figures[1] = volatility;
  return info;
}

bool DailyVolatility(const korvane::CltHisQuoteData* newestFirst, std::int32_t count, double* meanLogReturn,
                     double* volatility) {
  if (newestFirst == nullptr || count <= 10) return false;
  std::vector<double> returns;
  returns.reserve(static_cast<std::size_t>(count));
  // Oldest first: each close over the one before it.
  for (std::int32_t i = count - 2; i >= 0; --i) {
    const double before = newestFirst[i + 1].Close, now = newestFirst[i].Close;
    if (!(before > 0) || !(now > 0)) return false;
    returns.push_back(std::log(now / before));
  }
  if (returns.size() < 2) return false;
  double sum = 0;
  for (double r : returns) sum += r;
  const double mean = sum / static_cast<double>(returns.size());
  double squares = 0;
  for (double r : returns) squares += (r - mean) * (r - mean);
  *meanLogReturn = mean;
  *volatility = std::sqrt(squares / static_cast<double>(returns.size() - 1)) * std::sqrt(250.0);
  return true;
}

OptionPage::OptionPage(korvane::IVornApi* feed, const char* key, Clock clock) : GridPage(feed, key, std::move(clock)) {
  std::memset(optionRows_, 0, sizeof optionRows_);
  std::memset(putCells_, 0, sizeof putCells_);
  for (TGridCell& c : putCells_) c.Bytes[kCellMark] = '2';
  std::memset(putPrevious_, 0, sizeof putPrevious_);
  info_.Figures[1] = kDefaultVolatility;
}

void OptionPage::SetOptionRows(const korvane::TOptionPageRow* rows, std::int32_t count, int colourRef) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count >= 0 && count <= kPageRows && (count == 0 || rows != nullptr)) {
      optionCount_ = static_cast<std::uint32_t>(count);
      std::memset(optionRows_, 0, sizeof optionRows_);
      std::memcpy(optionRows_, rows, sizeof(korvane::TOptionPageRow) * static_cast<std::size_t>(count));
      for (korvane::TOptionPageRow& r : optionRows_) {
        r.CallContract[100] = '\0';
        r.PutContract[100] = '\0';
      }
    }
    ClearCells();
  }
  Recompute(colourRef);
}

void OptionPage::SetUnderlying(const char* underlying101, const char* series51, const korvane::TOptionPageInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  CopyFixedText(underlying_, sizeof underlying_, underlying101);
  CopyFixedText(series_, sizeof series_, series51);
  info_ = info;
}

korvane::TOptionPageInfo OptionPage::Info() {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

std::string OptionPage::Underlying() {
  std::lock_guard<std::mutex> lock(mutex_);
  return underlying_;
}

std::string OptionPage::Series() {
  std::lock_guard<std::mutex> lock(mutex_);
  return series_;
}

bool OptionPage::SideSnapshot(int side, int row, TQuoteSnapshot* out, const korvane::TContract** contract) const {
  const korvane::TContract* found = nullptr;
  const char* text = SideText(side, row);
  if (text[0] == '\0' || feed_->GetContracts("", text, &found, 1, false) < 1 || found == nullptr) return false;
  if (contract != nullptr) *contract = found;
  if (feed_->GetSnapshot(text, out) < 1) std::memset(out, 0, sizeof *out);
  return true;
}

void OptionPage::UpdateOptionCell(int side, int row, int column, std::uint8_t highlight) {
  TQuoteSnapshot snapshot;
  const korvane::TContract* contract = nullptr;
  if (!SideSnapshot(side, row, &snapshot, &contract)) return;
  TGridCell& cell = SideCell(side, row, column);
  std::memcpy(cell.Bytes + kCellRowTag, &optionRows_[row].RowTag, 4);
  cell.Bytes[kCellHighlight] = highlight;
  const std::uint8_t field = columnFields_[column];
  cell.Bytes[kCellField] = field;
  if (field >= korvane::kQuoteFieldCount) return;
  std::memcpy(cell.Bytes + kCellValue, &snapshot.Fields[field], sizeof(korvane::TQuoteField));
  if (field >= 17 && field <= 20) {
    korvane::TQuoteField depth{};
    if (feed_->GetDepthField(contract, field, &depth)) std::memcpy(cell.Bytes + kCellValue, &depth, sizeof depth);
  }
}

void OptionPage::UpdateOptionField(int side, int row, int fieldId, std::uint8_t highlight) {
  if (fieldId < 0 || fieldId >= 128 || fieldColumn_[fieldId] == 0) return;
  UpdateOptionCell(side, row, fieldColumn_[fieldId] - 1, highlight);
}

void OptionPage::ClearCells() {
  std::memset(cells_, 0, sizeof cells_);
  std::memset(putCells_, 0, sizeof putCells_);
  for (TGridCell& c : cells_) c.Bytes[kCellMark] = '2';
  for (TGridCell& c : putCells_) c.Bytes[kCellMark] = '2';
  for (std::uint32_t r = 0; r < optionCount_; ++r)
    for (std::uint32_t c = 0; c < columnCount_; ++c)
      for (int side = 0; side < 2; ++side) UpdateOptionCell(side, static_cast<int>(r), static_cast<int>(c), 2);
}

void OptionPage::RefreshInfo(const korvane::TQuoteChange& change) {
  TQuoteSnapshot snapshot;
  if (feed_->GetSnapshot(underlying_, &snapshot) < 1) return;
  auto refresh = [&](int fieldId) {
    const int slot = InfoSlot(fieldId);
    if (slot >= 0) info_.Fields[slot] = snapshot.Fields[fieldId];
  };
  for (int i = 0; i < change.Count; ++i) {
    const int f = change.Items[i].FieldId;
    switch (f) {
      case 1: case 3: case 4: case 5: case 6: case 11: case 12: case 17: case 19:
        refresh(f);
        break;
      default:
        break;
    }
    if (f == 1 || f == 4) {
      refresh(112);
      refresh(113);
    }
    if (f == 12) refresh(114);
    refresh(0);
  }
}

bool OptionPage::ApplyQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr || change == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  quotedUnderlying_ = false;
  if (underlying_[0] != '\0' && std::strncmp(underlying_, contract->ContractNo, 101) == 0) {
    RefreshInfo(*change);
    quotedUnderlying_ = true;
    return true;
  }
  int row = -1, side = 0;
  for (std::uint32_t r = 0; r < optionCount_ && row < 0; ++r) {
    for (int s = 0; s < 2 && row < 0; ++s) {
      if (std::strncmp(SideText(s, static_cast<int>(r)), contract->ContractNo, 101) == 0) {
        row = static_cast<int>(r);
        side = s;
      }
    }
  }
  if (row < 0) return false;
  UpdateOptionField(side, row, korvane::kFieldUpdateTime, 2);
  for (int i = 0; i < change->Count; ++i) {
    int f = change->Items[i].FieldId;
    if (f >= 128) continue;
    switch (f) {
      case 1: case 4: UpdateOptionField(side, row, 112, 1); UpdateOptionField(side, row, 113, 1); break;
      case 2: case 12: case 16: UpdateOptionField(side, row, 114, 1); UpdateOptionField(side, row, 115, 1); break;
      case 21: UpdateOptionField(side, row, 18, 1); f = 17; break;
      case 22: f = 18; break;
      case 23: UpdateOptionField(side, row, 20, 1); f = 19; break;
      case 24: f = 20; break;
      case 30: case 37: UpdateOptionField(side, row, 111, 1); break;
      default: break;
    }
    UpdateOptionField(side, row, f, 1);
  }
  return true;
}

void OptionPage::SavePrevious(bool all) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::uint32_t c = 0; c < columnCount_; ++c) {
    const int f = columnFields_[c];
    if (f != 17 && f != 19) continue;
    const int slot = f == 17 ? 0 : 1;
    for (int r = 0; r < kPageRows; ++r) {
      previous_[slot][r] = cells_[r * kPageColumns + static_cast<int>(c)];
      putPrevious_[slot][r] = putCells_[r * kPageColumns + static_cast<int>(c)];
      if (all) {
        const std::int32_t stale = -1;
        std::memcpy(previous_[slot][r].Bytes + kCellRowTag, &stale, 4);
        std::memcpy(putPrevious_[slot][r].Bytes + kCellRowTag, &stale, 4);
      }
    }
  }
}

void OptionPage::Recompute(int colourRef) {
  for (std::uint32_t r = 0; r < optionCount_; ++r) {
    for (int side = 0; side < 2; ++side) {
      TQuoteSnapshot snapshot;
      // A side MarketFeed does not know is left as it is; the rest of the
      // page is still marked.
      if (!SideSnapshot(side, static_cast<int>(r), &snapshot, nullptr)) continue;
      const double settle = FieldValue(snapshot.Fields[1]);
      const double upper = FieldValue(snapshot.Fields[9]);
      const double lower = FieldValue(snapshot.Fields[10]);
      const double net = FieldValue(snapshot.Fields[112]);
      for (std::uint32_t c = 0; c < columnCount_; ++c) {
        const int f = columnFields_[c];
        if (CellKind(f) != 1) continue;  // only prices are judged
        TGridCell& cell = SideCell(side, static_cast<int>(r), static_cast<int>(c));
        std::uint8_t mark = cell.Bytes[kCellMark];
        const bool bidAsk = f == 17 || f == 19;
        auto compare = [](double d) -> std::uint8_t { return d > 0 ? '0' : d < 0 ? '1' : '2'; };
        if (colourRef == 1) {
          if (bidAsk && IsSet(cell) && settle != 0) mark = compare(CellDouble(cell) - settle);
          else mark = net != 0 ? (net > 0 ? '0' : '1') : '2';
        } else if (colourRef == 0) {
          const TGridCell* saved = nullptr;
          if (bidAsk) saved = side == 0 ? &previous_[f == 17 ? 0 : 1][r] : &putPrevious_[f == 17 ? 0 : 1][r];
          if (saved != nullptr && IsSet(cell) && RowTag(cell) == RowTag(*saved))
            mark = compare(CellDouble(cell) - CellDouble(*saved));
          else if (net != 0)
            mark = net > 0 ? '0' : '1';
        }
        mark = LimitMark(cell, f, (f >= 4 && f <= 6) || bidAsk, upper, lower, mark);
        StoreMark(cell, f, mark);
      }
    }
  }
}

void OptionPage::OnTimer(bool clear) {
  const bool fade = StartFade();
  for (std::uint32_t r = 0; r < optionCount_; ++r)
    for (std::uint32_t c = 0; c < columnCount_; ++c)
      for (int side = 0; side < 2; ++side)
        FadeCell(SideCell(side, static_cast<int>(r), static_cast<int>(c)), columnFields_[c], fade, clear);
}

std::int32_t OptionPage::BuildOptionRows(korvane::TOptionRow* out, std::int32_t count) {
  if (out == nullptr || count <= 0) return 0;
  const std::int32_t max = std::min<std::int32_t>(count, 1024);
  std::vector<const korvane::TStrike*> strikes(static_cast<std::size_t>(max), nullptr);
  const std::string series = Series();
  const std::int32_t n = std::clamp(feed_->GetStrikes(series.c_str(), 0, strikes.data(), max), 0, max);
  static constexpr int kFirst[4] = {4, 1, 19, 17};
  static constexpr int kSecond[2] = {12, 31};
  for (std::int32_t i = 0; i < n; ++i) {
    std::memset(&out[i], 0, sizeof out[i]);
    if (strikes[static_cast<std::size_t>(i)] == nullptr) continue;
    const korvane::TContract* sides[2] = {strikes[static_cast<std::size_t>(i)]->Call,
                                          strikes[static_cast<std::size_t>(i)]->Put};
    for (int side = 0; side < 2; ++side) {
      TQuoteSnapshot snapshot;
      if (sides[side] == nullptr || feed_->GetSnapshot(sides[side]->ContractNo, &snapshot) < 1) continue;
      for (int k = 0; k < 4; ++k) out[i].Fields[side * 4 + k] = snapshot.Fields[kFirst[k]];
      for (int k = 0; k < 2; ++k) out[i].Fields[8 + side * 2 + k] = snapshot.Fields[kSecond[k]];
    }
  }
  return n;
}

}  // namespace quotehub
