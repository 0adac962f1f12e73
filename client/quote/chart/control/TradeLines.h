// The chart's trade-line tables (condition orders, positions and their stop
// orders), at most kTradeLinesMax entries each, built from the records
// ClientLink hands the chart's page: the data holder builds them on the
// reader thread into its own copy, the chart takes that copy when it paints.
#pragma once
#include <cstdint>
#include <map>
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

// The hit rows of the trade lines, one entry per pixel row of the control
// (the tables follow its height): for the condition, position and stop
// kinds the line that owns the row, and for those and the price alerts the
// owner's weight there (9 on the line, one less per pixel away, 0 free).
// Rebuilt at every paint; read by the mouse between paints.
enum TradeRowKind : int { kRowCondition = 0, kRowPosition = 1, kRowStop = 2, kRowAlert = 3 };

struct TradeLineRows {
  int rows = 0;
  std::vector<std::int16_t> owner[3];  // line index, -1 none
  std::vector<std::uint8_t> weight[4];
  std::vector<std::uint8_t> alertTaken;
  std::map<int, double> alertRows;  // row -> the price of the alert owning it

  void Reset(int rowCount);
  // Offers rows y - 9 .. y + 8 to a line of `kind`: a row takes the weight
  // 9 - |d - 9| when it holds less (equal weights keep the earlier line);
  // the line owns the rows it takes only when `own`. For an alert the rows
  // taken map to `alertPrice` and every row is flagged.
  void Place(int kind, int index, int y, bool own, double alertPrice = 0);
  int Weight(int kind, int row) const;
  int Owner(int kind, int row) const;  // -1 none or no such row
  bool AlertAt(int row) const;
};

// From `count` 21-byte condition records (TChartMark); true when records
// past the table's size were dropped.
bool BuildConditionLines(const void* records, std::uint32_t count, std::vector<ConditionLine>& out);
// From `count` TPageItemSlot items with their 29-byte stop records; true
// when positions or stops past the tables' size were dropped.
bool BuildPositionLines(const void* items, std::uint32_t count, std::vector<PositionLine>& positions,
                        std::vector<StopLine>& stops);

}  // namespace quoteboard
