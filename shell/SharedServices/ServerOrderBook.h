// The server-side orders that SharedServices holds for the session: condition
// orders (kept with their condition part and listed as 450-byte rows), stop
// orders on positions and spread orders (kept as the spread-order record).
// Results are the stand-in's own codes: 0 done, 1 refused or unknown.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

namespace standin {

inline constexpr std::int32_t kServerOk = 0;
inline constexpr std::int32_t kServerRefused = 1;

#pragma pack(push, 1)
// A condition order as the strategy-order queries list it; the paging key
// (the id as ten digits, so that text order is id order) lies at 202.
struct TConditionRow {
  std::uint32_t OrderId;
  char State;  // 'N' waiting for its condition
  std::uint8_t ConditionPart[72];
  char UserNo[21];
  char Sign[21];
  korvane::TContractKey Contract;
  char Direct;
  char Offset;
  char Hedge;
  char OrderType;
  double OrderPrice;
  std::uint8_t Reserved200[2];
  char Key[21];
  std::int32_t OrderQty;
  double TriggerPrice;
  char TriggerMode;
  char TriggerCondition;
  std::uint8_t Reserved237[213];
};
static_assert(sizeof(TConditionRow) == 450);
static_assert(offsetof(TConditionRow, Key) == 202);
#pragma pack(pop)

inline constexpr std::size_t kConditionPartSize = 72;
inline constexpr std::uint32_t kFirstConditionId = 1000000000;

// A spread order's list state (TSpreadOrderRecord::ListState), where the
// lists of strategy orders read it: working, then finished once cancelled;
// and the order state (OrderState) a cancelled order shows.
inline constexpr char kSpreadWorking = 'A';
inline constexpr char kSpreadFinished = 'E';
inline constexpr char kSpreadCancelled = '9';
// The order state of a working spread order: waiting for its trigger, or
// suspended by the trader.
inline constexpr char kSpreadWaiting = '2';
inline constexpr char kSpreadSuspended = 'D';

// Why an order cannot be taken (UTF-16, for the out blocks), or empty.
std::u16string OrderProblem(const korvane::TOrderInsert& order);

class ServerOrderBook {
 public:
  // A new condition order: its id, or 0 with *problem set.
  std::uint32_t InsertCondition(const korvane::TOrderInsert& order, const void* conditionPart,
                                std::u16string* problem);
  std::int32_t ModifyCondition(const korvane::TOrderModify& modify);
  // True when the id is one of the condition orders held here (the others
  // are the trade hub's working orders).
  bool HasCondition(std::uint32_t id);
  // Removes the ids it knows; refused when one of them is unknown.
  std::int32_t DeleteConditions(const std::set<std::int32_t>& ids);
  // Up to max rows after the key (empty: from the first). The rows stay
  // valid until the book changes.
  std::int32_t ConditionRows(const std::string& afterKey, const void** out, std::int32_t max);
  std::size_t ConditionCount();

  std::int32_t InsertStop(const korvane::TPosition& position);

  // A new spread order from the 751-byte insert record: its id, or 0.
  std::uint32_t InsertSpread(const void* record751);
  // A cancelled order stays listed and queried, finished; it cannot be
  // cancelled twice.
  std::int32_t CancelSpread(std::uint32_t id);
  // A waiting order suspended, or a suspended one resumed; refused for any
  // other state.
  std::int32_t SuspendSpread(std::uint32_t id, bool suspend);
  // Up to max records after the record whose id is at 751 (null: first):
  // every order, working or finished, with its state letters.
  std::int32_t SpreadRows(const void* after, const void** out, std::int32_t max);
  // The order's record as the lists show it, working or finished; refused
  // (and outRecord left as it is) for an id never given out.
  std::int32_t QuerySpread(std::uint32_t id, void* outRecord);

 private:
  struct Condition {
    korvane::TOrderInsert order;
    TConditionRow row;
  };
  // A spread order: the record as it was sent, with its states.
  struct Spread {
    korvane::TSpreadOrderRecord record;
    bool cancelled = false;
  };
  static void FillRow(std::uint32_t id, const korvane::TOrderInsert& order, TConditionRow& row);
  static void SetSpreadState(korvane::TSpreadOrderRecord& r, char listState, char orderState);

  std::mutex mutex_;  // guards every table and counter below
  // Condition ids begin far above the hub's order ids, so that one id names
  // one order whichever of the two holds it.
  std::uint32_t nextConditionId_ = kFirstConditionId;
  std::map<std::uint32_t, Condition> conditions_;
  std::vector<korvane::TPosition> stops_;
  std::uint32_t nextSpreadId_ = 1;
  // Spread records are never freed while the process runs: TradeLedger keeps
  // pointers to them until its next reload.
  std::map<std::uint32_t, Spread> spreads_;
};

}  // namespace standin
