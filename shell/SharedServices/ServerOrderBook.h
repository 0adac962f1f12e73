// The server-side orders that SharedServices holds for the session: stop
// orders on positions and spread orders (kept as the spread-order record;
// the order cloud works them and its pushes change them). Condition orders
// are the order cloud's.
// Results are the stand-in's own codes: 0 done, 1 refused or unknown.
#pragma once
#include <cstdint>
#include <deque>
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
  std::int32_t InsertStop(const korvane::TPosition& position);

  // A new spread order from the 751-byte insert record: its id, or 0.
  // The record is copied to *made when given.
  std::uint32_t InsertSpread(const void* record751, korvane::TSpreadOrderRecord* made = nullptr);
  // The order cloud holds the spread orders handed to it: an order it
  // holds changes only by its pushes; the others are worked here until
  // they are handed over.
  bool AtCloud(std::uint32_t id);
  // The order goes to the cloud (marked before it is sent: its push may
  // come before the send returns), or did not after all.
  void Handed(std::uint32_t id, bool handed = true);
  // A record the cloud pushed: SharedServices' fields and the request's
  // tail (a dragged trigger) taken over, the head kept as it was sent; an
  // id not known here (SharedServices started again) added whole, and the
  // next ids start above it. A waiting order of this run not yet handed
  // over that had the same id takes the next id (its record stays where
  // it is). False for a record without an id.
  bool FromCloud(const korvane::TSpreadOrderRecord& pushed);
  // The orders still waiting that were not handed to the cloud.
  std::vector<korvane::TSpreadOrderRecord> NotAtCloud();
  // A new trigger price, and quantity when not 0, of a waiting order.
  std::int32_t MoveSpread(std::uint32_t id, double price, std::uint32_t quantity);
  // A cancelled order stays listed and queried, finished; it cannot be
  // cancelled twice.
  std::int32_t CancelSpread(std::uint32_t id);
  // A waiting order suspended, or a suspended one resumed; refused for any
  // other state.
  std::int32_t SuspendSpread(std::uint32_t id, bool suspend);
  // A leg order the cloud placed for the order (its number in the leg's
  // account); false for an id not known or a number already listed.
  bool AddLegOrder(std::uint32_t id, int leg, const std::string& orderNumber);
  // The order's leg orders in the order they were placed: each one's number
  // and the sign of its leg's account.
  struct LegOrder {
    std::string number, sign;
  };
  std::vector<LegOrder> LegOrders(std::uint32_t id);
  // Up to max records after the record whose id is at 751 (null: first):
  // every order, working or finished, with its state letters.
  std::int32_t SpreadRows(const void* after, const void** out, std::int32_t max);
  // The order's record as the lists show it, working or finished; refused
  // (and outRecord left as it is) for an id never given out.
  std::int32_t QuerySpread(std::uint32_t id, void* outRecord);

 private:
  // A spread order: the record as it was sent, with its states.
  struct Spread {
    korvane::TSpreadOrderRecord record;
    // What SpreadRows hands out: a copy of record that is never written
    // again (readers take it without this book's lock); a change shows a
    // new copy.
    const korvane::TSpreadOrderRecord* shown = nullptr;
    std::vector<std::pair<int, std::string>> legOrders;  // leg, number
    bool cancelled = false;
    bool atCloud = false;
    bool handed = false;
  };
  static void SetSpreadState(korvane::TSpreadOrderRecord& r, char listState, char orderState);
  // Under mutex_: the record as it now is becomes the one handed out.
  void Show(Spread& s);

  std::mutex mutex_;  // guards every table and counter below
  std::vector<korvane::TPosition> stops_;
  std::uint32_t nextSpreadId_ = 1;
  std::map<std::uint32_t, Spread> spreads_;
  // Every copy handed out. They are never freed while the process runs:
  // TradeLedger keeps pointers to them and reads them on its own thread
  // until its next reload, which it does after the change's notice.
  std::deque<korvane::TSpreadOrderRecord> shown_;
};

}  // namespace standin
