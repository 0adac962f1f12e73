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
  // Whether the templates are expanded (from then on they never change).
  bool Built() const;

  std::int32_t SessionCount(const char* commodityNo, std::uint32_t date) const;
  const korvane::TTimeSlot* Session(const char* commodityNo, std::int32_t index, std::uint32_t date) const;
  std::int32_t MinuteCount(const char* commodityNo, std::uint32_t date) const;
  const korvane::TTimeSlot* Minute(const char* commodityNo, std::int32_t index, std::uint32_t date) const;
  // The commodity's template (date 0: its own, else the one in force on the
  // date); *dated tells whether a dated relation chose it. Templates never
  // move once built.
  const korvane::TTimeTemplate* TemplateOf(const char* commodityNo, std::uint32_t date, bool* dated) const;

  // A reversed companion commodity trades when the spread it mirrors does:
  // the questions about it are answered with that commodity's templates,
  // and its relation record is listed under the companion's code (once the
  // relations are in).
  void AddCompanion(const std::string& companion, const std::string& mirrored);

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
  // The code the questions use: a companion's mirrored commodity (lock held).
  std::string Resolve(const char* commodityNo) const;

  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<korvane::TTimeTemplate>> templates_;
  std::vector<std::unique_ptr<std::uint8_t[]>> records_;  // 17 bytes each
  std::map<std::string, const korvane::TTimeTemplate*> byCommodity_;
  std::map<std::string, std::unique_ptr<std::uint8_t[]>> commodityRecords_;  // 32 bytes each
  std::multimap<std::string, Dated> dated_;
  std::map<std::string, std::unique_ptr<std::uint8_t[]>> tempRecords_;  // 40 bytes each
  std::map<std::string, std::string> companions_;  // companion commodity -> mirrored one
  bool built_ = false;
};

// The trading times of the self-defined spreads: the minutes of the day in
// which every leg's commodity trades (by its own template), as sessions of
// consecutive minutes in the first leg's order (a night session first).
// An entry, once made, stays where it is (refreshed in place), so a
// session handed out stays readable.
class TSpreadTimes {
 public:
  static constexpr int kMaxSessions = 48;
  // Builds or refreshes the spread's entry from its legs' commodities;
  // false, and the entry emptied, when the templates are not expanded yet
  // or a leg's commodity has no template.
  bool Build(const std::string& spread, const std::vector<std::string>& legCommodities,
             const TTimeTemplates& templates);
  void Clear(const std::string& spread);
  bool Has(const std::string& spread) const;
  std::int32_t SessionCount(const std::string& spread) const;
  // Two u16: the first minute of the day and the minute after the last
  // (1440 for a session ending at midnight); null outside the count.
  const std::uint16_t* Session(const std::string& spread, std::int32_t index) const;
  // The session (period) a minute of the day falls in, -1 outside trading
  // or when the spread has no entry.
  int PeriodOf(const std::string& spread, int minuteOfDay) const;

 private:
  struct Entry {
    std::uint16_t sessions[kMaxSessions][2] = {};
    std::int32_t count = 0;
    std::int8_t period[1440] = {};
  };
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace marketfeed
