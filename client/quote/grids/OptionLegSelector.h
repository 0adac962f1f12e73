// The option chain's strategy legs: the strategy catalogue of the strategy
// bar, the four check boxes per strike (buy call, sell call, buy put, sell
// put) with the rules that preselect, enable and move them, the legs
// AutoOrder's option order panel announces, and the two hand-offs (the
// strategy record and the "OptionOrder" text). Pure data and rules; the
// grid (OptionGridControl) owns one selector and runs it on the UI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korvane/QuoteBoardApi.h"
#include "korvane/VornApi.h"
#include "platform/WinTypes.h"

namespace korvane {
struct TContractEntry;
struct TStrikeEntry;
struct TOptionRow;
struct TOptionPageInfo;
}  // namespace korvane

namespace quoteboard {

class D2dPainter;

// Leg kinds of the check boxes (the record adds 1 and 2, the underlying).
enum LegKind : int { kBuyCall = 3, kSellCall = 4, kBuyPut = 5, kSellPut = 6 };

struct StrategyDef {
  int id = 16;
  int legA = 0, legB = 0;
  int relation = 0;  // 1 A's strike below B's, 2 the same strike, 3 above
  int type = 2;      // 0 one leg, 1 two related legs, 2 free
  int nameText = 267;
  float buttonWidth = 0;  // written by the strategy bar's drawing
};

// The strategies in the bar's order (the first nine are shown).
const std::vector<StrategyDef>& StrategyCatalogue();
// The icon of the strategy bar's strip for ids 0 to 11; -1 for others.
int StrategyIconIndex(int id);

struct LegCheckCell {
  D2D_RECT_F rect{};
  bool isSell = false;
  bool selected = false;
  bool enabled = true;
  double strikeValue = 0;
  const korvane::TContractEntry* option = nullptr;

  void Draw(D2dPainter& painter, std::uint32_t enabledColour, std::uint32_t disabledColour,
            std::uint32_t tickColour) const;
};

// One leg of AutoOrder's option order panel, from a "Sync&" text.
struct SyncedLeg {
  bool confirmed = false;
  char contract[101] = {};
  bool isBuy = false;
  std::int32_t quantity = 0;
  std::int32_t priceType = 0;
  double price = 0;
};

// "Sync&<n>" then n items ";Y&contract&B&qty&priceType&price"; reading
// stops at the first item lacking its ';' or one of its five '&'.
std::vector<SyncedLeg> ParseSyncedLegs(const char* text);

// The strike rows of a series as the selector takes them.
struct LegStrike {
  double strikeValue = 0;
  const korvane::TContractEntry* call = nullptr;
  const korvane::TContractEntry* put = nullptr;
};

class OptionLegSelector {
 public:
  void Rebuild(const std::vector<LegStrike>& strikes);
  void ClearSelection();
  void ClearEnabled();
  void EnableAll();
  void DisableUnselected();
  bool HasSelection() const;
  // An empty cell for a row or kind outside the vectors.
  LegCheckCell& GetCell(int row, int kind);
  const LegCheckCell& GetCell(int row, int kind) const;
  int GetKindRow(int kind) const;
  void SelectLeg(int kind, int row);
  void ToggleLeg(int kind, int row);
  void SwapDirections(bool moveEnabled);
  void SelectFromSyncedLegs(const std::vector<SyncedLeg>& legs);
  int rowCount() const { return rowCount_; }

  // Rules of a strategy (ascending: the rows' strikes rise with the row).
  void EnableFor(const StrategyDef& def, bool ascending);
  // The strategy's preselection around row r.
  void SelectDefaults(const StrategyDef& def, int r, bool ascending);

  // Ticked cells in row order, kinds 3 to 6 within a row, into the record's
  // legs (at most 10); the count is stored in the record. rowOf gives the
  // strike's option row (null when the strike has none).
  using RowLookup = std::function<const korvane::TOptionRow*(double strikeValue)>;
  int CollectLegs(korvane::StrategyRecord* record, const std::vector<SyncedLeg>& synced, bool includeUnconfirmed,
                  const RowLookup& rowOf) const;

 private:
  static int Slot(int kind) { return kind >= 3 && kind <= 6 ? kind - 3 : -1; }
  std::vector<LegCheckCell> cells_[4];
  int rowCount_ = 0;
  int kindRow_[4] = {};
  LegCheckCell empty_{};
};

// The underlying leg AutoOrder asked for ("AddTarget"): appended when a
// synced leg carries the underlying's number; false when none does or the
// record is full.
bool AddUnderlyingLeg(korvane::StrategyRecord* record, const std::vector<SyncedLeg>& synced,
                      const char* underlying, const korvane::TOptionPageInfo& summary);

// "TYPE&<id>;" and "<contract>&B;" or "&S;" per option leg of the record.
std::string OptionOrderText(int strategyId, const korvane::StrategyRecord& record);

}  // namespace quoteboard
