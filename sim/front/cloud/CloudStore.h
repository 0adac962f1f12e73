// The order cloud's store, <data>/cloud.dat: every held order with its
// state, SharedServices' spread orders, the server stops switched on, the
// strategy orders' log lines and the counters (stores of the two earlier
// layouts still read). Rewritten whole after each change (temporary
// file, fsync, rename); a file that does not read is set aside as
// cloud.dat.broken-<time> and the cloud starts empty.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CloudWire.h"

namespace simfront::cloud {

// Offsets in the 325-byte order request (the trade hub's order record).
namespace req {
constexpr size_t kContract = 21;     // ExchangeNo[11], CommodityType, CommodityNo[11], ContractNo1[11] ...
constexpr size_t kUserNo = 90;       // [21]
constexpr size_t kOrderWay = 112;
constexpr size_t kValidType = 113;   // '0' day, '1' good till cancelled
constexpr size_t kDirect = 136;      // 'B', 'S'
constexpr size_t kOffset = 137;      // 'O', 'C', 'T'
constexpr size_t kHedge = 138;
constexpr size_t kOrderPrice = 139;  // f64
constexpr size_t kTriggerPrice = 147;
constexpr size_t kTriggerMode = 155;       // 'L' last, 'B' bid, 'A' ask
constexpr size_t kTriggerCondition = 156;  // 'G' >=, 'L' <=, 'g' >, 'l' <
constexpr size_t kOrderQty = 157;          // i32
constexpr size_t kStrategyType = 212;
constexpr size_t kPriceMode = 271;   // 'A', 'L', 'Q', 'M', 'm'
constexpr size_t kTriggerTime = 272; // [11] "HH:MM:SS"
constexpr size_t kSecondPrice = 283; // f64
constexpr size_t kSecondMode = 291;
constexpr size_t kSecondCondition = 292;
constexpr size_t kPriceKind = 293;   // 'P' a price, 'D' a trailing distance
constexpr size_t kValue1 = 294;      // f64: a stop's price or distance
}  // namespace req

constexpr size_t kStopPartBytes = 72;

struct Item {
  std::string user;
  uint32_t run = 0;      // the client run its order id belongs to
  uint32_t orderId = 0;  // the hub's order id
  uint32_t number = 0;   // the cloud's own
  uint32_t tradingDay = 0;
  uint8_t insert[kInsertBytes] = {};
  char state = '2';
  std::string insertTime, updateTime, systemNo;
  int32_t matchQty = 0;
  double matchPrice = 0;
  int32_t errorCode = 0;
  std::string errorText;
  int32_t firedSeq = 0;    // the placed order's BrokerOrderSeq
  uint32_t fromDay = 0;    // a time trigger holds from this trading day on
  // A stop on a position: a trailing stop's best last since it was held; a
  // break-even stop armed once the last reached its price.
  double best = 0;
  bool armed = false;
  // An opening order's stops (the 72-byte stop part: version, count, then
  // up to four entries), made or topped up by its fills; a stop made so
  // names its opening order's number and entry.
  uint8_t stops[kStopPartBytes] = {};
  uint32_t parent = 0;
  uint8_t entry = 0;
  bool Held() const { return state == '2' || state == 'D'; }
  char Kind() const { return static_cast<char>(insert[req::kStrategyType]); }
  // An opening order placed at once for SharedServices ('N') is heard by
  // the account's sessions as it is placed; it is no held order to report.
  bool Reported() const { return Kind() != 'N' || (stops[8] | stops[9] | stops[10] | stops[11]) == 0; }
};

// A held strategy order record (request 36).
struct ExtItem {
  std::string user;
  uint32_t run = 0;
  uint32_t recordId = 0;
  uint32_t tradingDay = 0;
  uint8_t record[kExt1Bytes] = {};
  // A spread order of SharedServices: its 1,424-byte record as the cloud
  // keeps it under SharedServices' id (empty for a client's record), each
  // leg's account, and a trailing stop's best spread price since held.
  std::vector<uint8_t> service;
  std::string legUsers[4];
  double best = 0;
  // Each leg order placed for a service spread order (the leg, its number),
  // told to the service links.
  std::vector<std::pair<int, std::string>> legOrders;
  char State() const { return static_cast<char>(record[kExt1State]); }
  bool Held() const { return State() == '2' || State() == 'D'; }
  bool Service() const { return !service.empty(); }
  const std::string& LegUser(int leg) const { return Service() && !legUsers[leg].empty() ? legUsers[leg] : user; }
};

// A server stop switched on: its record and the best reference price of
// each side ('0' long, '1' short) since then.
struct ServerStopEntry {
  uint8_t record[kServerStopBytes] = {};
  double best[2] = {0, 0};
};

// A strategy order (request 42): its record and the log lines of its work.
struct Ext2Item {
  std::string user;
  uint32_t run = 0;
  uint32_t recordId = 0;
  uint32_t tradingDay = 0;
  uint8_t record[kExt2Bytes] = {};
  std::vector<std::string> lines;  // the log of its work, UTF-8
  char State() const { return static_cast<char>(record[ext2::kState]); }
  bool Working() const { return State() == 'L' || State() == 'R' || State() == 'S'; }
};

struct Store {
  uint32_t nextNumber = 1;
  uint32_t nextOrderId = 1900000000;  // ids for items of an earlier run
  std::vector<Item> items;
  std::vector<ExtItem> extItems;
  std::vector<Ext2Item> ext2Items;
  std::map<std::string, ServerStopEntry> serverStops;  // by "user^sign^contract"
};

// false with the reason when the file is there but does not read (the
// caller sets it aside); a missing file reads as an empty store.
bool LoadStore(const std::string& path, Store* out, std::string* error);
bool SaveStore(const std::string& path, const Store& store, std::string* error);
// The bytes of a store as SaveStore writes them (for the tests).
std::vector<uint8_t> StoreBytes(const Store& store);

}  // namespace simfront::cloud
