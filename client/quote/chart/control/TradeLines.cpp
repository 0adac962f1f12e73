/*
 * Turns raw condition-order and position records into the line structs the chart draws, and keeps
 * a table by pixel row of which line is nearest. The builders clear their output first and return
 * true when the kTradeLinesMax cap left something out. The table must be Reset to the view's
 * height before lines are Placed; Weight, Owner and AlertAt then answer for a row, with neutral
 * values outside the table.
 */
#include "TradeLines.h"

#include <cstring>

#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteHubApi.h"

namespace quoteboard {
namespace {

// Fields sit at odd offsets such as 145, where a direct double read would be misaligned. The
// offset is not checked, so the record must be long enough.
template <class T>
T ReadAt(const std::uint8_t* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof(T));
  return value;
}

}  // namespace

// A negative count becomes 0 rows. Owner -1 means none and weight 0 a free row.
void TradeLineRows::Reset(int rowCount) {
  rows = rowCount < 0 ? 0 : rowCount;
  const std::size_t n = static_cast<std::size_t>(rows);
  for (auto& o : owner) o.assign(n, -1);
  for (auto& w : weight) w.assign(n, 0);
  alertTaken.assign(n, 0);
  alertRows.clear();
}

void TradeLineRows::Place(int kind, int index, int y, bool own, double alertPrice) {
  if (kind < 0 || kind > kRowAlert) return;
  for (int d = 0; d < 18; ++d) {
    const int row = y + d - 9;
    if (row < 0 || row >= rows) continue;
    const std::size_t r = static_cast<std::size_t>(row);
    // Row y gets 9, falling by one per row: y - 9 gets 0 and y + 8 gets 1.
    const std::uint8_t w = static_cast<std::uint8_t>(9 - (d > 9 ? d - 9 : 9 - d));
    if (kind == kRowAlert) alertTaken[r] = 1;
    std::uint8_t& held = weight[kind][r];
    // The nearer line wins and a tie keeps the earlier one. With lines at 100 and then 104, row
    // 102 stays with the first (7 against 7) and row 103 goes to the second (8 against 6).
    if (!(held < 1 || held < w)) continue;
    held = w;
    if (kind == kRowAlert) {
      alertRows[row] = alertPrice;
    } else if (own) {
      // Without own the weight rises but the owner stays. The index must fit 16 bits.
      owner[kind][r] = static_cast<std::int16_t>(index);
    }
  }
}

int TradeLineRows::Weight(int kind, int row) const {
  if (kind < 0 || kind > kRowAlert || row < 0 || row >= rows) return 0;
  return weight[kind][static_cast<std::size_t>(row)];
}

// Alerts are refused here because they are kept by price in alertRows.
int TradeLineRows::Owner(int kind, int row) const {
  if (kind < 0 || kind >= kRowAlert || row < 0 || row >= rows) return -1;
  return owner[kind][static_cast<std::size_t>(row)];
}

bool TradeLineRows::AlertAt(int row) const {
  return row >= 0 && row < rows && alertTaken[static_cast<std::size_t>(row)] != 0;
}

// Null records give an empty list and false.
bool BuildConditionLines(const void* records, std::uint32_t count, std::vector<ConditionLine>& out) {
  out.clear();
  const auto* marks = static_cast<const korvane::TChartMark*>(records);
  if (!marks) return false;
  const std::uint32_t taken = count < std::uint32_t(kTradeLinesMax) ? count : std::uint32_t(kTradeLinesMax);
  out.reserve(taken);
  for (std::uint32_t i = 0; i < taken; ++i) {
    korvane::TChartMark m;
    std::memcpy(&m, &marks[i], sizeof(m));
    ConditionLine line;
    line.orderNo = m.Time;
    line.price = m.Price;
    line.quantity = m.Quantity;
    line.direction = static_cast<char>(m.Direction);
    line.kind = m.Kind;
    line.movable = m.SecondList != 0;
    line.selected = m.Done != 0;
    line.second = m.KindJ != 0;
    out.push_back(line);
  }
  return taken < count;
}

bool BuildPositionLines(const void* items, std::uint32_t count, std::vector<PositionLine>& positions,
                        std::vector<StopLine>& stops) {
  positions.clear();
  stops.clear();
  const auto* slots = static_cast<const korvane::TPageItemSlot*>(items);
  if (!slots) return false;
  bool dropped = count > std::uint32_t(kTradeLinesMax);
  const std::uint32_t taken = dropped ? std::uint32_t(kTradeLinesMax) : count;
  for (std::uint32_t i = 0; i < taken; ++i) {
    const std::uint8_t* item = slots[i].Item;
    PositionLine line;
    std::memcpy(line.data, item, kPositionDataSize);
    line.direction = static_cast<char>(item[kPositionDataSize - 1]);
    line.kind = item[144];
    line.price = ReadAt<double>(item, 145);
    line.quantity = ReadAt<std::uint32_t>(item, 153);
    line.result = ReadAt<double>(item, 157);
    positions.push_back(line);
    const std::uint32_t stopCount = ReadAt<std::uint32_t>(item, 165);
    const auto* sub = static_cast<const std::uint8_t*>(slots[i].SubRecords);
    for (std::uint32_t s = 0; sub && s < stopCount; ++s) {
      const std::uint8_t* r = sub + std::size_t(s) * kStopRecordSize;
      const std::uint32_t flags = ReadAt<std::uint32_t>(r, 4);
      // One record yields up to two stops that share order number and quantity, which is how the
      // partner line is found while dragging.
      for (int side = 0; side < 2; ++side) {
        if (!(flags & (side == 0 ? 0x01u : 0x10u))) continue;
        if (stops.size() >= std::size_t(kTradeLinesMax)) {
          // Goes on instead of stopping, so the remaining positions are still collected.
          dropped = true;
          continue;
        }
        StopLine stop;
        stop.orderNo = ReadAt<std::uint32_t>(r, 0);
        stop.quantity = ReadAt<std::uint32_t>(r, 8);
        stop.price = ReadAt<double>(r, side == 0 ? 12 : 20);
        stop.side = side;
        // Valid as an index because each item adds exactly one position.
        stop.positionIndex = static_cast<std::int32_t>(i);
        stop.positionPrice = line.price;
        std::memcpy(stop.data, line.data, kPositionDataSize);
        stop.kind = line.kind;
        stop.mark = r[28];
        stops.push_back(stop);
      }
    }
  }
  return dropped;
}

}  // namespace quoteboard
