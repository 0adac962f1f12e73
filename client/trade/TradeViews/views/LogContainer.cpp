/*
 * Files raw log rows as owned copies in an ordered map and hands out pointers into them.
 */
#include "LogContainer.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

namespace tradeviews {

int TLogContainer::Count() const { return static_cast<int>(rows_.size()); }

const void* TLogContainer::At(std::uint32_t index) const {
  if (index >= rows_.size()) throw std::out_of_range("TLogContainer::At: index past the rows");
  return std::next(rows_.begin(), index)->second->data();
}

void TLogContainer::Clear() { rows_.clear(); }

void TLogContainer::Add(const void* row) {
  if (row == nullptr) return;
  std::int32_t key = 0;
  std::memcpy(&key, static_cast<const std::uint8_t*>(row) + kKeyOffset, sizeof key);
  auto& copy = rows_[key];
  // A repeated number reuses its block, so a pointer from At stays valid until Clear but then
  // shows the new bytes.
  if (copy == nullptr) copy = std::make_unique<std::array<std::uint8_t, kRowSize>>();
  std::memcpy(copy->data(), row, kRowSize);
}

}  // namespace tradeviews
