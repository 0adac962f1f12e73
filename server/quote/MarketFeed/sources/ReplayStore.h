// The replay store of quote source 0: one contract whose bars and ticks a
// review replay feeds in record by record (minute bars for kinds 'B' and
// 'M', day bars 'D', ticks 'T'), built with the same updates that keep the
// live history current, and read back aggregated by slice as the history
// reads are. The store lives from the first feed to Clear.
//
// Locks: one lock over the store; nothing is called back, so a caller may
// hold its own locks (QuoteHub and ReplayFeed hold none).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "HisBars.h"
#include "korvane/VornApi.h"

namespace marketfeed {

class TReplayStore {
 public:
  // The trading-time template of a contract key's commodity; null when the
  // commodity has none.
  using TemplateOf = std::function<const korvane::TTimeTemplate*(const std::string& key)>;
  TReplayStore(TemplateOf templateOf, std::int64_t tickMax, TemplateForDate templateForDate = {});
  TReplayStore(const TReplayStore&) = delete;
  TReplayStore& operator=(const TReplayStore&) = delete;

  // Feeds one record of a kind. The first call with a non-empty key while
  // no replay is set takes that key as the replay contract; later calls
  // feed the current replay whatever key they name. -1 when there is no
  // replay to feed, the contract has no template, the kind is unknown or
  // the record's time lies in no minute slot of the template. With
  // `returnData` the result is that of Get(key, kind, slice, skip) into one
  // bar (1 when the series gives a bar, else 0); without it 0.
  std::int32_t Feed(const std::string& key, const korvane::CltHisQuoteData& record, char kind, std::int32_t slice,
                    std::int32_t skip, bool returnData);
  // Copies a replay series aggregated by slice, newest first, after `skip`
  // bars (kinds 'B' and 'M' read the minute series); 0 for any key other
  // than the replay contract's.
  std::int32_t Get(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                   korvane::CltHisQuoteData* out, std::int32_t max);
  // Empties the three series and forgets the replay contract.
  void Clear();

  std::string Key();
  std::size_t SeriesSize(char kind);

 private:
  std::int32_t GetLocked(const std::string& key, char kind, std::int32_t slice, std::int32_t skip,
                         korvane::CltHisQuoteData* out, std::int32_t max);

  TemplateOf templateOf_;
  std::int64_t tickMax_;
  TemplateForDate templateForDate_;
  std::mutex mutex_;
  std::unique_ptr<TKLineEntry> entry_;  // null while no replay is set
};

}  // namespace marketfeed
