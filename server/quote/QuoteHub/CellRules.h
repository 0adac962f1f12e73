// The field tables and cell readers shared by grid and option pages.
#pragma once
#include <cstdint>
#include <cstring>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

namespace quotehub {

// Bytes of a TGridCell (kCellValue is the value-kind byte; the value follows it).
inline constexpr int kCellHighlight = korvane::kGridCellChanged, kCellValue = korvane::kGridCellValueKind,
                     kCellMark = korvane::kGridCellDirection, kCellRowTag = korvane::kGridCellRowTag,
                     kCellField = korvane::kGridCellFieldId;
static_assert(kCellValue + 1 == korvane::kGridCellValue);

// 1 price (compared as doubles), 2 quantity (compared as integers), else 0
// (kinds 3, 4 and 8 are not used by the pages).
inline int CellKind(int f) {
  if (f == 0 || f == 1 || (f >= 3 && f <= 10) || (f >= 13 && f <= 15) || f == 17 || f == 19 || f == 21 || f == 23 ||
      (f >= 27 && f <= 30) || f == 37 || (f >= 39 && f <= 50) || f == 106 || f == 108 || (f >= 110 && f <= 113) ||
      f == 115)
    return 1;
  if (f == 2 || f == 11 || f == 12 || f == 16 || f == 18 || f == 20 || f == 22 || (f >= 24 && f <= 26) || f == 107 ||
      f == 109 || f == 114)
    return 2;
  return 0;
}

// A changed cell of a fading field fades from 1 to 2.
inline bool Fading(int f) {
  return (f >= 3 && f <= 10) || (f >= 13 && f <= 15) || (f >= 17 && f <= 36) || (f >= 57 && f <= 76) || f == 97 ||
         f == 99;
}

// A change of mark lights the cell.
inline bool MarkLights(int f) { return Fading(f) || f == 112 || f == 113; }

inline double AsDouble(const std::uint8_t* value8) {
  double d;
  std::memcpy(&d, value8, 8);
  return d;
}
inline double FieldValue(const korvane::TQuoteField& f) { return f.Set ? AsDouble(f.Value) : 0; }
inline bool IsSet(const korvane::TGridCell& c) { return c.Bytes[kCellValue] != 0; }
inline double CellDouble(const korvane::TGridCell& c) { return AsDouble(c.Bytes + kCellValue + 1); }
inline std::int32_t CellLow32(const korvane::TGridCell& c) {
  std::int32_t v;
  std::memcpy(&v, c.Bytes + kCellValue + 1, 4);
  return v;
}
inline std::int32_t RowTag(const korvane::TGridCell& c) {
  std::int32_t v;
  std::memcpy(&v, c.Bytes + kCellRowTag, 4);
  return v;
}

// The marks a price cell takes whatever the colour reference: a banded field
// at or past the day's limits is '3' (upper) or '4' (lower); the limit
// prices themselves are '0' and '1', the settlements '2'.
inline std::uint8_t LimitMark(const korvane::TGridCell& cell, int f, bool banded, double upper, double lower,
                              std::uint8_t mark) {
  if (banded && upper != 0 && lower != 0 && IsSet(cell)) {
    if (CellDouble(cell) >= upper) mark = '3';
    else if (CellDouble(cell) <= lower) mark = '4';
  }
  if (f == 9) mark = '0';
  if (f == 10) mark = '1';
  if (f == 0 || f == 1) mark = '2';
  return mark;
}

// Stores a recomputed mark; a change lights the cell when its field does.
inline void StoreMark(korvane::TGridCell& cell, int f, std::uint8_t mark) {
  if (mark == cell.Bytes[kCellMark]) return;
  cell.Bytes[kCellMark] = mark;
  if (MarkLights(f) && cell.Bytes[kCellHighlight] == 0) cell.Bytes[kCellHighlight] = 2;
}

}  // namespace quotehub
