/*
 * Grows one contract's tick, day and minute series from records fed one at a time, and reads them
 * back through the shared aggregation. The first accepted key creates the entry that all later
 * feeds write to; Clear drops it so that the next Feed can choose again. Bars are not stored as
 * fed but pass through the live update functions as a small made-up snapshot, while ticks are
 * appended directly.
 */
#include "ReplayStore.h"

#include <cstring>

namespace marketfeed {

using korvane::CltHisQuoteData;

namespace {

// Copies eight raw bytes, so value must point to an 8-byte object such as the double and the
// uint64 used below.
void SetField(korvane::TQuoteSnapshot& s, int field, const void* value) {
  s.Fields[field].Set = 1;
  std::memcpy(s.Fields[field].Value, value, 8);
}

}  // namespace

TReplayStore::TReplayStore(TemplateOf templateOf, std::int64_t tickMax, TemplateForDate templateForDate)
    : templateOf_(std::move(templateOf)), tickMax_(tickMax > 0 ? tickMax : 1),
      templateForDate_(std::move(templateForDate)) {}

std::int32_t TReplayStore::Feed(const std::string& key, const CltHisQuoteData& record, char kind, std::int32_t slice,
                                std::int32_t skip, bool returnData) {
  // Checked before the entry is made, so an unknown kind cannot fix the replay contract.
  if (kind != 'B' && kind != 'M' && kind != 'D' && kind != 'T') return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!entry_) {
    if (key.empty()) return -1;
    const korvane::TTimeTemplate* tmpl = templateOf_ ? templateOf_(key) : nullptr;
    if (tmpl == nullptr || tmpl->MinuteCount == 0) return -1;
    entry_ = std::make_unique<TKLineEntry>();
    entry_->key = key.substr(0, 100);
    entry_->tmpl = tmpl;
    // Never asked of the server: the series grow from fed records alone.
    for (char k : {'T', 'D', 'M', 'B'}) {
      entry_->Series(k)->requestId = -1;
      entry_->Series(k)->keyText = entry_->key;
    }
  }
  TKLineEntry& e = *entry_;
  // The record is read by value: the caller's buffer may be unaligned.
  CltHisQuoteData r;
  std::memcpy(&r, &record, sizeof r);
  int placement = 0;
  const korvane::TTimeSlot* bucket = FindMinuteBucket(r.DateTimeStamp, e.tmpl, &placement);
  // The slot is required for ticks too, although only the bar updates use it. A first record
  // refused here still leaves its key as the replay contract.
  if (bucket == nullptr) return -1;
  if (kind == 'T') {
    // The oldest ticks go first: with a limit of 3, the fourth tick pushes out the first. The
    // constructor keeps the limit at 1 or more, so the newest tick stays.
    e.ticks.bars.push_back(r);
    while (static_cast<std::int64_t>(e.ticks.bars.size()) > tickMax_) e.ticks.bars.pop_front();
  } else {
    // Only the close and the position are marked as set; the total quantity and the time go as
    // arguments.
    korvane::TQuoteSnapshot s{};
    const double close = r.Close;
    const std::uint64_t position = r.PositionQty;
    SetField(s, korvane::kFieldLast, &close);
    SetField(s, korvane::kFieldPositionQty, &position);
    if (kind == 'D') UpdateDayBar(e, r.TotalQty, r.DateTimeStamp, s, *bucket, true);
    else UpdateMinuteBar(e, r.TotalQty, r.DateTimeStamp, s, *bucket);
  }
  if (!returnData) return 0;
  CltHisQuoteData newest{};
  // Get would lock the non-recursive mutex again and deadlock. The caller's key is compared here,
  // so a record fed under another key is stored but answers 0.
  return GetLocked(key, kind, slice, skip, &newest, 1);
}

std::int32_t TReplayStore::Get(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                               CltHisQuoteData* out, std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return GetLocked(key, kind, slice, skip, out, max);
}

// The caller must hold mutex_.
std::int32_t TReplayStore::GetLocked(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                                     CltHisQuoteData* out, std::int32_t max) {
  if (!entry_ || key != entry_->key) return 0;
  const char series = kind == 'B' ? 'M' : kind;
  const THisSeries* s = entry_->Series(series);
  if (s == nullptr) return 0;
  return AggregateBars(entry_->tmpl, s->bars, s->bars.size(), series, slice, skip, 0, 0, out, max, entry_->key,
                       false, templateForDate_);
}

void TReplayStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entry_.reset();
}

std::string TReplayStore::Key() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entry_ ? entry_->key : std::string();
}

std::size_t TReplayStore::SeriesSize(char kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!entry_) return 0;
  const THisSeries* s = entry_->Series(kind == 'B' ? 'M' : kind);
  return s == nullptr ? 0 : s->bars.size();
}

}  // namespace marketfeed
