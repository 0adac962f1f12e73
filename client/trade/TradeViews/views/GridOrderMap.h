// TGridOrderMap: the price ladder's map of an account's working orders, by
// account, login key and contract, with the sums the ladder shows per price
// and the ids its cancels take. It also remembers which accounts belong to
// which login (by the login's user and login key: ClientLink publishes a new
// login record on every change), so a dropped session empties them.
// Not locked itself: its owner guards it (TGridOrder::mapLock_).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
struct TOrderData;
}

namespace tradeviews {

// The 48 bytes the ladder keeps of a 959-byte order row.
struct OrderSummary {
  std::uint32_t id = 0;
  char direction = 0;
  char offset = 0;
  char hedge = 'N';
  double price = 0;
  std::int32_t quantity = 0;
  std::int32_t filled = 0;
  char kind = 0;         // the strategy kind of the row
  char state = 0;
  char triggerKind = 0;  // the order type of the row
  double triggerPrice = 0;
  std::uint8_t remote = 0;
};

OrderSummary SummarizeOrder(const korvane::TOrderData& order);
// 'B', 'D', 'E', 'F', 'G', 'H', 'J', 'L', 'R', 'S', 'X'.
bool IsSpecialKind(char kind);
// The trigger price for special kinds and trigger kinds '3' and '4', else
// the order price.
double OrderLadderPrice(const OrderSummary& order);
// A working order: state '1', '2', '4' or '5' and not marked deleted.
bool IsWorkingOrder(const korvane::TOrderData& order);

// An account: account number and login key.
using AccountId = std::pair<std::string, std::string>;

// Remaining quantities of one side.
struct LadderQty {
  std::int32_t buyPlain = 0, buySpecial = 0, sellPlain = 0, sellSpecial = 0;
  std::int32_t buyPending = 0, sellPending = 0;  // states '0' and '1' (price rows only)
};

class TGridOrderMap {
 public:
  // "^account^login key^contract"; with an empty contract the prefix of
  // all the account's keys.
  static std::string MakeOrderMapKey(const AccountId& account, const std::string& contract);

  // The row of an account that belongs to `login`.
  void Update(const AccountId& account, const AccountId& login, const korvane::TOrderData& order);
  // Every key of the account.
  void Remove(const AccountId& account);
  // Every account seen for the login.
  void RemoveLogin(const AccountId& login);
  // Ids at the ladder price (both directions).
  std::vector<std::uint32_t> GetOrders(const AccountId& account, const std::string& contract, char hedge,
                                       double price) const;
  // Ids of one direction, or both for 'A'.
  std::vector<std::uint32_t> OrdersOfSide(const AccountId& account, const std::string& contract, char hedge,
                                          char direction) const;
  LadderQty GetOpenQty(const AccountId& account, const std::string& contract, char hedge) const;
  // Orders at the price, not remote and not of kind 'G'.
  LadderQty GetQtyAtPrice(const AccountId& account, const std::string& contract, char hedge, double price) const;

  std::size_t KeyCount() const { return keys_.size(); }
  const OrderSummary* Find(const AccountId& account, const std::string& contract, std::uint32_t id) const;

 private:
  std::map<std::string, std::map<std::uint32_t, OrderSummary>> keys_;
  std::map<AccountId, std::set<AccountId>> logins_;
};

}  // namespace tradeviews
