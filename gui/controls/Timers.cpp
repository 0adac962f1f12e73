// Timers for objects that hang in no form: VCTimer and its hidden owner form.
#include "TimerOwner.h"
#include "korvane/VornCtrl.h"

namespace {
VFTimerOwner* g_timerOwner = nullptr;  // UI thread
}  // namespace

VFTimerOwner::VFTimerOwner() : VLForm(nullptr) {}

VFTimerOwner::~VFTimerOwner() {
  ClearChilds(GetInline());
  ClearChilds(GetPopup());
  for (auto it = subHosts_.rbegin(); it != subHosts_.rend(); ++it) delete *it;
  subHosts_.clear();
  if (g_timerOwner == this) g_timerOwner = nullptr;
}

VFTimerOwner* VFTimerOwner::Current() { return g_timerOwner; }

VLCtrl* VFTimerOwner::HostOf(VLCtrl* carrier) const {
  auto it = carriers_.find(carrier);
  return it == carriers_.end() ? nullptr : it->second;
}

VFTimerOwner* GetTimerOwner() {
  if (!g_timerOwner) {
    auto* owner = new VFTimerOwner();
    owner->hostsWithRoom_.insert(owner->GetInline());
    owner->hostsWithRoom_.insert(owner->GetPopup());
    owner->SetPos(0, 0);
    owner->SetSize(0, 0);
    owner->Hide();
    g_timerOwner = owner;
  }
  return g_timerOwner;
}

void VFTimerOwner::AddTimerCtrl(VLCtrl* carrier) {
  if (!carrier || carriers_.count(carrier) || hostsWithRoom_.empty()) return;
  VLCtrl* host = *hostsWithRoom_.begin();
  if (host->GetChildCtrls(nullptr, 16) == 0) {
    // Every host gives its first slot to a new sub-host, so the tree grows.
    auto* sub = new VLCtrl();
    subHosts_.push_back(sub);
    hostsWithRoom_.insert(sub);
    host->AddChild(sub);
  }
  if (!host->AddChild(carrier)) return;
  carriers_[carrier] = host;
  if (host->GetChildCtrls(nullptr, 16) >= 16) hostsWithRoom_.erase(host);
}

void VFTimerOwner::DelTimerCtrl(VLCtrl* carrier) {
  auto it = carriers_.find(carrier);
  if (it == carriers_.end()) return;
  VLCtrl* host = it->second;
  bool wasFull = host->GetChildCtrls(nullptr, 16) >= 16;
  host->DelChild(carrier);
  if (wasFull && host->GetChildCtrls(nullptr, 16) == 15) hostsWithRoom_.insert(host);
  carriers_.erase(it);
  if (carriers_.empty()) {
    g_timerOwner = nullptr;
    delete this;
  }
}

// ---- VCTimer ------------------------------------------------------------------------

struct VCTimer::Carrier {
  VCBaseCtrl ctrl;
  VCOnNotify fn = nullptr;
  void* owner = nullptr;
  bool working = false;
};

VCTimer::VCTimer() : carrier_(new Carrier()) {
  // VCTimer is a VCCallback, so its own member binds without a cast.
  carrier_->ctrl.SetOnTimer(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&VCTimer::OnTimer));
}

VCTimer::~VCTimer() {
  carrier_->ctrl.VLCtrl::SetTimer(0);
  if (carrier_->working) {
    if (VFTimerOwner* owner = g_timerOwner) owner->DelTimerCtrl(&carrier_->ctrl);
  }
  delete carrier_;
}

void VCTimer::SetTimer(unsigned int ms) {
  if (ms != 0) {
    if (!carrier_->working) GetTimerOwner()->AddTimerCtrl(&carrier_->ctrl);
    carrier_->ctrl.VLCtrl::SetTimer(ms);
    carrier_->working = true;
    return;
  }
  carrier_->ctrl.VLCtrl::SetTimer(0);
  if (carrier_->working) {
    carrier_->working = false;
    if (VFTimerOwner* owner = g_timerOwner) owner->DelTimerCtrl(&carrier_->ctrl);
  }
}

char VCTimer::IsWorking() const { return carrier_->working ? 1 : 0; }

void VCTimer::SetOnTimer(void* owner, VCOnNotify fn) {
  carrier_->owner = owner;
  carrier_->fn = fn;
}

void VCTimer::OnTimer(void*) {
  if (carrier_->fn && carrier_->owner) (static_cast<VCCallback*>(carrier_->owner)->*carrier_->fn)(this);
}
