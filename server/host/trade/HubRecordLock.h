// The trade hub's data lock around reads of its records. The hub hands its
// own records over (events, lists, the ledger's rows) and its intake keeps
// updating them in place under this lock: they are copied or converted under
// it, or a copy could mix two updates (a state of one event with the
// quantities of the next). Held only while copying, never while sending or
// calling another plug-in.
#pragma once
#include <korvane/TradeApi.h>

namespace servicehost {

class HubRecordLock {
 public:
  explicit HubRecordLock(korvane::ITradeData* hub) : hub_(hub) {
    if (hub_ != nullptr) hub_->LockData();
  }
  ~HubRecordLock() {
    if (hub_ != nullptr) hub_->UnlockData();
  }
  HubRecordLock(const HubRecordLock&) = delete;
  HubRecordLock& operator=(const HubRecordLock&) = delete;

 private:
  korvane::ITradeData* hub_;
};

}  // namespace servicehost
