// Trading-time templates: the period boundaries of each template, the
// regular and temporary relations from commodities to templates, and the
// one-time expansion of a template into trading minutes. Loaded on the quote
// reader thread, read on any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/ClientLinkRefData.h"

namespace clientlink {

inline constexpr int kMaxSegments = 16;
inline constexpr int kMinutesPerDay = 1440;

struct TTimeTemplate {
  korvane::TTimeSegment Segments[kMaxSegments] = {};
  std::int16_t SegmentCount = 0;
  korvane::TTimeSegment Minutes[kMinutesPerDay] = {};
  std::int16_t MinuteCount = 0;
  const korvane::TTimeSegment* MinuteIndex[kMinutesPerDay] = {};  // hour * 60 + minute
  korvane::TTimeSegment Openings[2] = {};
  std::int16_t OpeningCount = 0;
};

// Builds the minute entries, minute index and opening points of a template.
void ExpandTemplate(TTimeTemplate& t);

// One of the eight domestic exchanges (text before the first '|').
bool IsDomesticCode(std::string_view code);

class TTimeTemplates {
 public:
  // Reply records; each returns the size of its table after the frame.
  int AddTemplateRecords(const korvane::TTimeTemplateRecord* records, int n);
  int AddCommodityRecords(const korvane::TCommodityTimeRecord* records, int n);
  int AddTemporaryRecords(const korvane::TCommodityTempTimeRecord* records, int n);

  int GetTimeSegmentCount(std::string_view commodity, std::uint32_t date);                         // 40
  const korvane::TTimeSegment* GetTimeSegment(std::string_view commodity, int index, std::uint32_t date,
                                              int* flag);                                          // 41
  int GetTradingMinuteCount(std::string_view commodity, std::uint32_t date);                       // 42
  int GetTradingTimes(std::string_view commodity, korvane::TTimeSegment* out16);                   // 207

  // Calls read with the commodity's regular template, holding the lock
  // throughout (read must not call back into this object); false without a
  // regular template. Its minutes exist only once GetTradingMinuteCount has
  // built them: before that the template holds no minute.
  bool ReadRegularTemplate(std::string_view commodity, const std::function<void(const TTimeTemplate&)>& read);

 private:
  struct TTemporary {
    TTimeTemplate* Template;
    std::uint32_t FirstDate;
    std::uint32_t LastDate;
  };
  // The template in force; *temporary tells whether a temporary relation gave it.
  TTimeTemplate* InForce(std::string_view commodity, std::uint32_t date, bool* temporary);

  // Guards the tables and the expansion of every template.
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<TTimeTemplate>, std::less<>> templates_;
  std::map<std::string, TTimeTemplate*, std::less<>> regular_;
  std::map<std::string, std::vector<TTemporary>, std::less<>> temporary_;
  int temporaryCount_ = 0;
};

}  // namespace clientlink
