// Test helper: trading-time templates expanded as the history link expands
// them, and snapshots with flagged fields, for the history tests.
#pragma once
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "TimeTemplates.h"
#include "korvane/VornApi.h"

namespace marketfeed::histest {

// Builds trading-time templates, flagged-field snapshots and timestamps for the tests. A list of
// open and close times, written as HHMMSSmmm, becomes pairs of slots which `ExpandTemplate` then
// completes. Snapshots are filled by chained setters that copy the raw 8 bytes of a value, so the
// argument type decides how those bytes must be read back.
struct Period {
  std::uint32_t open, close;
  char openDay = '1', closeDay = '1';
};

inline std::unique_ptr<korvane::TTimeTemplate> MakeTemplate(std::initializer_list<Period> periods) {
  auto t = std::make_unique<korvane::TTimeTemplate>();
  std::memset(t.get(), 0, sizeof *t);
  int n = 0;
  for (const Period& p : periods) {
    // Each period takes two slots, an open and a close: the first period gets indexes 0 and 1, the
    // second 2 and 3, so three periods give a point count of 6.
    korvane::TTimeSlot& o = t->Sessions[n];
    o.Index = static_cast<std::uint16_t>(n++);
    o.Begin = p.open;
    o.Kind = '3';
    o.DayFlag = p.openDay;
    korvane::TTimeSlot& c = t->Sessions[n];
    c.Index = static_cast<std::uint16_t>(n++);
    c.Begin = p.close;
    c.End = p.close;
    c.Kind = '4';
    c.DayFlag = p.closeDay;
  }
  t->SessionPointCount = static_cast<std::uint16_t>(n);
  ExpandTemplate(t.get());
  return t;
}

// Copper's day: 09:00-10:15, 10:30-11:30, 13:30-15:00.
inline std::unique_ptr<korvane::TTimeTemplate> DayTemplate() {
  return MakeTemplate({{90000000, 101500000}, {103000000, 113000000}, {133000000, 150000000}});
}

// A night period over midnight (21:00-01:00) and the day periods.
inline std::unique_ptr<korvane::TTimeTemplate> NightTemplate() {
  // The close is numerically smaller than the open, so the day flags have to tell the two apart.
  return MakeTemplate({{210000000, 10000000, '0', '1'},
                       {90000000, 101500000},
                       {103000000, 113000000},
                       {133000000, 150000000}});
}

struct Snap {
  korvane::TQuoteSnapshot s{};
  Snap& Price(int field, double v) {
    s.Fields[field].Set = 1;
    std::memcpy(s.Fields[field].Value, &v, 8);
    return *this;
  }
  Snap& Qty(int field, std::uint64_t v) {
    s.Fields[field].Set = 1;
    std::memcpy(s.Fields[field].Value, &v, 8);
    return *this;
  }
};

constexpr std::uint64_t At(std::uint32_t date, std::uint32_t hhmmss, std::uint32_t ms = 0) {
  // The ull factor forces 64-bit arithmetic, since a date times 1e9 overflows 32 bits:
  // At(20240301, 90010) gives 20240301090010000.
  return date * 1000000000ull + hhmmss * 1000ull + ms;
}

}  // namespace marketfeed::histest
