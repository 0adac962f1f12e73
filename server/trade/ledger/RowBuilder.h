// RowBuilder: a table's rows from its source list (filters by kind), the
// sort of the rows, the total rows, the summaries and the bulk actions. Made
// for one call while the caller holds the data lock and the table's lock.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "TableCenter.h"

namespace tradeledger {

// The user numbers from the first to the second of "first/second" among the
// hub's users, as a list; see SetTableConfig.
std::string ExpandUserRange(ITradeData* hub, const std::string& range);
// The number of a strategy-order row (its id).
std::int32_t StrategyRowNumber(const void* row);

class RowBuilder {
 public:
  RowBuilder(TableCenter& center, TableState& state, const RegistryEntry& entry)
      : center_(center), state_(state), entry_(entry), filter_(entry.filter) {}

  // Child kinds follow their parents' orders, which change without a mark.
  static bool RebuildsEveryQuery(int kind) { return kind == 21 || kind == 27 || kind == 29; }

  void Rebuild();
  // The sort of the query, then the kind's total row.
  void SortAndTotal();
  void PositionSummary(TTablePositionSummary& out);
  void SelfMatchSummary(TSelfMatchSummary& out);
  // Collects the order calls (run by the caller after its locks) or fills
  // the summary; the action's result.
  bool Action(std::uint8_t action, void* out, std::vector<std::function<void()>>* calls);

 private:
  const std::vector<const void*>& Source() const;
  bool ShowsHidden(const char* userNo, const char* sign) const;
  bool PassOrder(const TOrder& o, bool showHidden, std::string* gatewayOfFirst) const;
  void OrderRows(const std::vector<const void*>& orders, TContainer& rows);
  void ChildRows();
  void FillRows();
  void PositionRows();
  void FundRows();
  void StateRows();
  void StrategyRows();
  bool PassStrategyMode(const TSpreadOrderRecord& r) const;
  // The matched quantity of a strategy order's linked orders, up to the
  // first that has one.
  std::int32_t LinkedMatchQty(std::uint32_t key) const;
  // The state of a strategy order's first linked order; 0 without one.
  char ChildState(std::uint32_t key) const;
  void SpreadPositionRows();
  void CloseRows();
  void SummaryRows();
  void LocalSpreadRows();
  bool StrategyAction(std::uint8_t action, std::vector<std::function<void()>>* calls);
  double RateOf(const char* currencyNo, const void* record) const;
  void Sort();
  void FillTotal(TMatch& total);
  void PositionTotal();
  void FundTotal();

  TableCenter& center_;
  TableState& state_;
  const RegistryEntry& entry_;
  const TTableFilter& filter_;
};

}  // namespace tradeledger
