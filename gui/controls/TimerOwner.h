// VFTimerOwner: one hidden form that adopts the carrier controls of running
// VCTimers, widening its tree with plain sub-hosts as timers are added (a
// control holds at most 16 children), and destroys itself when the last
// timer stops.
#pragma once
#include <set>
#include <unordered_map>
#include <vector>

#include "korvane/VornLib.h"

class VFTimerOwner : public VLForm {
 public:
  ~VFTimerOwner() override;
  void AddTimerCtrl(VLCtrl* carrier);
  // May destroy the owner (when no carrier is left).
  void DelTimerCtrl(VLCtrl* carrier);

  // Tests: the owner while it exists, and its bookkeeping.
  static VFTimerOwner* Current();
  size_t CarrierCount() const { return carriers_.size(); }
  size_t HostsWithRoom() const { return hostsWithRoom_.size(); }
  VLCtrl* HostOf(VLCtrl* carrier) const;

 private:
  friend VFTimerOwner* GetTimerOwner();
  VFTimerOwner();
  std::vector<VLCtrl*> subHosts_;
  std::set<VLCtrl*> hostsWithRoom_;
  std::unordered_map<VLCtrl*, VLCtrl*> carriers_;  // carrier -> host
};

// The owner form, created on first use.
VFTimerOwner* GetTimerOwner();
