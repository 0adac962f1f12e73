// The chart's trade-line tables (condition orders, positions and their stop
// orders), at most kTradeLinesMax entries each, built from the records
// ClientLink hands the chart's page: the data holder builds them on the
// reader thread into its own copy, the chart takes that copy when it paints.
#pragma once
#include <cstdint>
#include <vector>

namespace quoteboard {

inline constexpr int kTradeLinesMax = 128;
inline constexpr int kPositionDataSize = 144;  // AutoOrder's position data, direction last
inline constexpr int kPositionItemSize = 169;
inline constexpr int kStopRecordSize = 29;

struct ConditionLine {
  std::int32_t orderNo = 0;
  double price = 0;
  std::int32_t quantity = 0;
  char direction = 0;  // 'B' buy, else sell
  std::uint8_t kind = 0;
  bool movable = false;
  std::int32_t y = 0;  // set by painting
  bool selected = false;
  bool second = false;
};

struct PositionLine {
  double price = 0;
  std::uint32_t quantity = 0;
  char direction = 0;  // 'B' long, else short
  std::int32_t y = 0;
  double result = 0;
  std::uint8_t data[kPositionDataSize] = {};
  std::uint8_t kind = 0;
};

struct StopLine {
  std::uint32_t orderNo = 0;
  double price = 0;
  std::int32_t side = 0;  // 0 first price, 1 second
  std::int32_t y = 0;
  std::int32_t positionY = 0;
  std::int32_t positionIndex = 0;
  std::uint32_t quantity = 0;
  double positionPrice = 0;
  std::uint8_t data[kPositionDataSize] = {};
  std::uint8_t kind = 0;
  std::uint8_t mark = 0;
};

struct TradeLineTables {
  std::vector<ConditionLine> conditions;
  std::vector<PositionLine> positions;
  std::vector<StopLine> stops;
};

// From `count` 21-byte condition records (TChartMark); true when records
// past the table's size were dropped.
bool BuildConditionLines(const void* records, std::uint32_t count, std::vector<ConditionLine>& out);
// From `count` TPageItemSlot items with their 29-byte stop records; true
// when positions or stops past the tables' size were dropped.
bool BuildPositionLines(const void* items, std::uint32_t count, std::vector<PositionLine>& positions,
                        std::vector<StopLine>& stops);

}  // namespace quoteboard
