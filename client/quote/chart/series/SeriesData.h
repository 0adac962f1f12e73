// What every plotted series of a chart shares: the item store CSeriesData
// (records in ascending bar order, index 0 the oldest) and the SeriesObject
// base, bound to its chart's BarAxis. The records themselves are the
// exchange formats of the providers: CltHisQuoteData bars and ticks
// (VornApi.h), SeriesItem points and QuaSignalItem signals (QuoteBoardApi.h).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

namespace quoteboard {

class BarAxis;
class D2dPainter;

template <class T>
class CSeriesData {
  static_assert(std::is_trivially_copyable_v<T>, "series records are copied as bytes");

 public:
  CSeriesData() { std::memset(static_cast<void*>(&emptyItem_), 0, sizeof(T)); }
  virtual ~CSeriesData() = default;
  CSeriesData(const CSeriesData&) = delete;
  CSeriesData& operator=(const CSeriesData&) = delete;

  // The item at index; an index at or past the end (a negative one too, as
  // it compares unsigned) gives the last item, an empty store an all-zero
  // record. UI thread, no lock: the store changes only on the UI thread.
  const T& GetAt(unsigned index) const {
    if (items_.empty()) return emptyItem_;
    return index >= items_.size() ? items_.back() : items_[index];
  }
  int GetCount() const { return static_cast<int>(items_.size()); }

  // Replaces the items with a copy of `count` records; with `reverse` the
  // caller's array is newest first and is stored reversed. count < 1 (or
  // no data) leaves the store empty.
  void SetData(const T* data, int count, bool reverse) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.clear();
    if (count < 1 || !data) return;
    items_.resize(static_cast<std::size_t>(count));
    std::memcpy(static_cast<void*>(items_.data()), data, sizeof(T) * static_cast<std::size_t>(count));
    if (reverse) std::reverse(items_.begin(), items_.end());
  }

  const std::vector<T>& items() const { return items_; }
  // The items for a series that writes into its own records (UI thread).
  std::vector<T>& MutableItems() { return items_; }

 private:
  std::mutex lock_;  // held while the items change
  std::vector<T> items_;
  T emptyItem_;
};

// The base of every series a pane plots.
class SeriesObject {
 public:
  virtual ~SeriesObject() = default;
  // The base draws nothing; each series kind paints itself.
  virtual void Draw(D2dPainter& painter) { (void)painter; }
  // The base has no range: false, outputs untouched.
  virtual bool GetValueRange(double& low, double& high) {
    (void)low;
    (void)high;
    return false;
  }

  BarAxis* axis = nullptr;  // the chart's, not owned; set before the first draw
  bool onSecondAxis = false;
  bool useSkinColour = true;
  std::int32_t colour = 0;  // 0xRRGGBB, used when useSkinColour is false
};

}  // namespace quoteboard
