// TradeLedger's three event sinks: the trade hub's ITradeSpi and
// SharedServices' two notice interfaces. They only post to the center; its
// update thread applies (the one field the order sink reads to choose its
// message is read under the hub's lock, as the center reads hub records).
#pragma once
#include <atomic>

#include "TableCenter.h"

namespace tradeledger {

class Sinks {
 public:
  explicit Sinks(TableCenter& center);
  ~Sinks();
  Sinks(const Sinks&) = delete;
  Sinks& operator=(const Sinks&) = delete;

  // Registers with the hub and SharedServices of the center's services.
  void Register();
  // Undoes the registrations; no sink call runs after the hub's returns.
  void Unregister();

  struct Impl;

 private:
  TableCenter& center_;
  Impl* impl_;
};

}  // namespace tradeledger
