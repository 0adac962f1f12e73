// TLogContainer: the strategy log view's rows. Unlike the ordinary
// container it owns a copy of every 272-byte row, keyed by the row's log
// number (the i32 at byte 67), in ascending order; a row that comes again
// under its number replaces the copy. The container takes no lock itself:
// the owning view serialises filling and reading with `lock`.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "korvane/DataContainer.h"

namespace tradeviews {

class TLogContainer final : public korvane::IDataContainer {
 public:
  static constexpr std::size_t kRowSize = 272;
  static constexpr std::size_t kKeyOffset = 67;

  int Count() const override;
  // The row at a position in ascending log number (walked from the first);
  // an index at or past the count throws std::out_of_range.
  const void* At(std::uint32_t index) const override;
  void Clear() override;
  // Puts a copy of the row under its log number; null is ignored.
  void Add(const void* row) override;
  // Rows are kept one by one: nothing to reserve.
  void Reserve(std::uint32_t) override {}

  std::mutex lock;  // the owning view's

 private:
  std::map<std::int32_t, std::unique_ptr<std::array<std::uint8_t, kRowSize>>> rows_;
};

}  // namespace tradeviews
