// Trading-time templates of quote source 0: the history server's template
// records (2818), commodity relations (2824) and dated relations (2898), the
// expansion of every template into its trading minutes and opening points
// once the history link is ready, and the questions the chart code asks
// (periods and minutes of a commodity on a date).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint32_t kEndOfDay = 240000000;  // 24:00, allowed as an end only

// A time of day HHMMSSmmm; end times may also be 24:00.
bool IsTimeOfDay(std::uint32_t time, bool asEnd);

// Expands the template's sessions into minute slots and opening points.
void ExpandTemplate(korvane::TTimeTemplate* t);

class TTimeTemplates {
 public:
  std::function<void(const std::string&)> log;

  // The records of one reply (record size checked); false for a malformed
  // reply (nothing of it kept).
  bool OnTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count, std::uint16_t recordSize);
  bool OnCommodityTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count,
                            std::uint16_t recordSize);
  bool OnTempTemplates(const std::uint8_t* body, std::size_t length, std::uint16_t count, std::uint16_t recordSize);
  // Expands every template (once).
  void Build();

  std::int32_t SessionCount(const char* commodityNo, std::uint32_t date) const;
  const korvane::TTimeSlot* Session(const char* commodityNo, std::int32_t index, std::uint32_t date) const;
  std::int32_t MinuteCount(const char* commodityNo, std::uint32_t date) const;
  const korvane::TTimeSlot* Minute(const char* commodityNo, std::int32_t index, std::uint32_t date) const;
  // The commodity's template (date 0: its own, else the one in force on the
  // date); *dated tells whether a dated relation chose it. Templates never
  // move once built.
  const korvane::TTimeTemplate* TemplateOf(const char* commodityNo, std::uint32_t date, bool* dated) const;

  // The raw records, as the server sent them.
  std::int32_t RecordCount() const;
  std::int32_t Records(std::int32_t first, const void** out, std::int32_t max, bool next) const;
  std::int32_t CommodityRecordCount() const;
  std::int32_t CommodityRecords(const char* fromKey, const void** out, std::int32_t max, bool next) const;
  std::int32_t TempRecordCount() const;
  std::int32_t TempRecords(const char* fromKey, const void** out, std::int32_t max, bool next) const;

 private:
  struct Dated {
    const korvane::TTimeTemplate* tmpl;
    std::uint32_t first, last;
  };
  // The template for the date; *dated tells whether a dated relation chose it.
  const korvane::TTimeTemplate* Choose(const char* commodityNo, std::uint32_t date, bool* dated) const;

  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<korvane::TTimeTemplate>> templates_;
  std::vector<std::unique_ptr<std::uint8_t[]>> records_;  // 17 bytes each
  std::map<std::string, const korvane::TTimeTemplate*> byCommodity_;
  std::map<std::string, std::unique_ptr<std::uint8_t[]>> commodityRecords_;  // 32 bytes each
  std::multimap<std::string, Dated> dated_;
  std::map<std::string, std::unique_ptr<std::uint8_t[]>> tempRecords_;  // 40 bytes each
  bool built_ = false;
};

}  // namespace marketfeed
