// What a K-line chart draws of the session's trades (QuoteHub's chart
// look-ups): the position totals of a contract, the held stops on each of
// them, the held condition orders of a plain contract and the working spread
// orders of a spread key; and the change a dragged condition or stop line
// asks of its held order. Read from the hub's data under its lock, into
// buffers of the calling thread: a list stays valid until the same thread
// asks the same list again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

namespace standin {

// Strategy kinds of orders the order cloud holds: condition orders drawn as
// condition lines, and stops on a position drawn as stop lines.
bool IsChartConditionKind(char strategyType);
bool IsChartStopKind(char strategyType);
// Every held kind whose changes reach the chart pages (trailing stops too).
bool IsHeldKind(char strategyType);
// A held order the cloud waits with ('2') or keeps suspended ('D').
bool IsHeldState(char orderState);

// A spread order as the spread key's chart draws it.
struct SpreadLine {
  std::uint32_t id = 0;
  std::string key;  // the spread contract text
  double triggerPrice = 0;
  std::int32_t quantity = 0;
  char direct = 0;
  char state = 0;  // '2' working, 'D' suspended, other: finished
};

class ChartLines {
 public:
  using DataSource = std::function<korvane::ITradeData*()>;
  using SpreadSource = std::function<std::vector<SpreadLine>()>;

  ChartLines(DataSource data, SpreadSource spreads) : data_(std::move(data)), spreads_(std::move(spreads)) {}

  // TChartPositionRecord of each position total of the contract with lots.
  std::int32_t ContractPositions(const char* contract, const void** out, std::int32_t max);
  // The 29-byte records of the held stops of a position that ContractPositions listed.
  std::int32_t PositionDetails(void* out, std::int32_t max, const void* position);
  // TChartTradeRecord of the working spread orders of a spread key.
  std::int32_t SpreadMarks(const char* key, const void** out, std::int32_t max);
  // TChartTradeRecord of the held condition orders of a contract with a price trigger.
  std::int32_t ConditionMarks(const char* contract, const void** out, std::int32_t max);

  // The hub's change of held order `id` to the dragged line's price (its
  // trigger, a stop's price) and quantity (a quantity below 1 keeps the
  // order's), made in place; false when `id` is no held order.
  bool DragChange(std::uint32_t id, double price, std::int32_t quantity, korvane::TOrderModify& out);

 private:
  DataSource data_;
  SpreadSource spreads_;
};

}  // namespace standin
