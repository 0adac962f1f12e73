#include "NotifyManage.h"

#include <algorithm>
#include <chrono>

#include "HubSupport.h"
#include "korvane/StageStamps.h"

namespace korvane::hub {

namespace {
thread_local int tDelivering = 0;  // > 0 while this thread calls subscribers
}

void DispatchToSpi(ITradeSpi* spi, const TRawEvent& e) {
  if (spi == nullptr) return;
  const void* r = e.Record;
  auto login = static_cast<const TLogin*>(r);
  switch (e.Code) {
    case 2: spi->OnConnect(login); break;
    case 3: spi->OnDisconnect(e.Error, login); break;
    case 5: spi->OnLogin(e.Error, login); break;
    case 6: spi->OnLogoutResult(login); break;
    case 4: spi->OnLogout(e.Error, login); break;
    case 8: spi->OnInitProgress(e.Error, static_cast<signed char>(e.IsLast), login); break;
    case 28: spi->OnOrder(static_cast<const TOrder*>(r)); break;
    case 29: spi->OnMatch(static_cast<const TMatch*>(r)); break;
    case 62: spi->OnEvent62(r); break;
    case 63: spi->OnEvent63(r); break;
    case 31: spi->OnPosition(static_cast<const TPosition*>(r)); break;
    case 32: spi->OnPositionSubTotal(static_cast<const TPosition*>(r)); break;
    case 33: spi->OnPositionTotal(static_cast<const TPosition*>(r)); break;
    case 34: spi->OnEvent34(r); break;
    case 35: spi->OnMoney(static_cast<const TMoney*>(r)); break;
    case 36: spi->OnNotice(static_cast<const TNotice*>(r)); break;
    case 41: spi->OnChangePsw(e.Error, login); break;
    case 25: spi->OnBill(static_cast<const TBillHead*>(r)); break;
    case 45: spi->OnHisOrder(static_cast<const TOrder*>(r)); break;
    case 46: spi->OnHisOrderProc(static_cast<const TOrder*>(r)); break;
    case 47: spi->OnHisMatch(static_cast<const TMatch*>(r)); break;
    case 50: spi->OnHisCash(r); break;
    case 27: spi->OnEvent27(r); break;
    case 52: spi->OnError(static_cast<const TErrorInfo*>(r)); break;
    // The code of the answer that ended travels in the record's place.
    case 53: spi->OnQueryEnd(static_cast<char>(reinterpret_cast<std::uintptr_t>(r))); break;
    case 14: spi->OnBankBalance(static_cast<const TBankBalance*>(r)); break;
    case 15: spi->OnBankTransfer(static_cast<const TBankTransfer*>(r)); break;
    case 89: spi->OnCfmmcToken(static_cast<const TCfmmcToken*>(r)); break;
    case 48: spi->OnEvent48(static_cast<const TPosition*>(r)); break;
    case 23: spi->OnEvent23(r); break;
    case 58: spi->OnExchangeState(static_cast<const TExchangeState*>(r)); break;
    case 65: spi->OnVerificationCode(r); break;
    case 66: spi->OnQRCode(r); break;
    case 67: spi->OnEvent67(r); break;
    case 70: spi->OnEvent70(r); break;
    case 71: spi->OnEvent71(r); break;
    case 72: spi->OnEvent72(r); break;
    case 59: spi->OnCalcParam(static_cast<const TCalcParam*>(r)); break;
    case 85: spi->OnEvent85(r); break;
    case 91: spi->OnEvent91(r); break;
    case 86: spi->OnExt1(static_cast<const TExt1Record*>(r)); break;
    case 87: spi->OnEvent87(r); break;
    case 88: spi->OnEvent88(static_cast<const TEvent88Record*>(r)); break;
    case 92: spi->OnExt2(static_cast<const TExt2Record*>(r)); break;
    case 93: spi->OnEvent93(r); break;
    case 94: spi->OnEvent94(r); break;
    default: spi->OnOtherEvent(e.Code, r); break;
  }
}

NotifyManage::NotifyManage() = default;

NotifyManage::~NotifyManage() { Shutdown(); }

void NotifyManage::StartThread() { Start(); }

void NotifyManage::Shutdown() {
  closing_.store(true);
  queueWake_.notify_all();
  StopAndWait();  // nothing of this object goes while its thread runs
}

void NotifyManage::Post(const TRawEvent& event, bool now) {
  if (closing_.load()) return;
  if (now) {
    Deliver(event);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    writeQueue_.emplace_back(posted_.fetch_add(1) + 1, event);
  }
  queueWake_.notify_one();
}

void NotifyManage::Register(ITradeSpi* spi) {
  if (spi == nullptr) return;
  std::lock_guard<std::mutex> lock(spiLock_);
  auto at = std::lower_bound(subscribers_.begin(), subscribers_.end(), spi,
                             [](const std::shared_ptr<Subscriber>& s, ITradeSpi* p) {
                               return std::less<ITradeSpi*>()(s->spi, p);
                             });
  if (at != subscribers_.end() && (*at)->spi == spi) return;
  subscribers_.insert(at, std::make_shared<Subscriber>(spi));
}

void NotifyManage::Unregister(ITradeSpi* spi) {
  std::unique_lock<std::mutex> lock(spiLock_);
  for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
    if ((*it)->spi == spi) {
      (*it)->removed.store(true);
      subscribers_.erase(it);
      break;
    }
  }
  if (tDelivering > 0) return;  // called back from a delivery: never wait on ourselves
  spiIdle_.wait(lock, [this] { return running_ == 0; });
}

std::vector<std::shared_ptr<NotifyManage::Subscriber>> NotifyManage::Snapshot() {
  std::lock_guard<std::mutex> lock(spiLock_);
  ++running_;
  return subscribers_;
}

void NotifyManage::Deliver(const TRawEvent& event) {
  auto subscribers = Snapshot();
  ++tDelivering;
  for (const auto& s : subscribers) {
    if (s->removed.load()) continue;
    try {
      DispatchToSpi(s->spi, event);
    } catch (...) {
      LogError("subscriber failed on event %d", event.Code);
    }
  }
  --tDelivering;
  {
    std::lock_guard<std::mutex> lock(spiLock_);
    --running_;
  }
  spiIdle_.notify_all();
}

void NotifyManage::Run() {
  std::deque<std::pair<std::uint64_t, TRawEvent>> readQueue;
  std::set<std::pair<std::uint8_t, const void*>> batch;  // whole addresses
  while (!IsStopped() && !closing_.load()) {
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      if (writeQueue_.empty()) {
        // Post and Shutdown wake the wait; the bound only re-checks a stop
        // asked of the thread itself. An idle hub no longer wakes a thousand
        // times a second.
        queueWake_.wait_for(lock, std::chrono::milliseconds(200),
                            [this] { return !writeQueue_.empty() || closing_.load() || IsStopped(); });
        if (writeQueue_.empty()) continue;
      }
      readQueue.swap(writeQueue_);
    }
    while (!readQueue.empty() && !closing_.load()) {
      const auto [seq, event] = readQueue.front();
      readQueue.pop_front();
      bool drop = false;
      if (event.Code < 8 && event.Code != 4) drop = !batch.emplace(event.Code, event.Record).second;
      if (!drop) {
        korvane::stamps::Stamp(korvane::stamps::kHubNotify, event.Code);
        try {
          Deliver(event);
        } catch (...) {
          LogError("notification of event %d failed", event.Code);
        }
      }
      delivered_.store(seq);
    }
    batch.clear();
  }
}

RecycleThread::RecycleThread(NotifyManage& notify, std::uint32_t minAgeMs, std::uint32_t periodMs)
    : notify_(notify), minAgeMs_(minAgeMs), periodMs_(periodMs == 0 ? 1 : periodMs) {}

RecycleThread::~RecycleThread() { Shutdown(); }

void RecycleThread::StartThread() { Start(); }

void RecycleThread::Shutdown() {
  Stop();
  wake_.notify_all();
  StopAndWait();  // nothing of this object goes while its thread runs
}

void RecycleThread::Put(std::shared_ptr<void> record) {
  if (!record) return;
  std::lock_guard<std::mutex> lock(lock_);
  entries_.push_back(Entry{TickCount(), notify_.PostedSeq(), std::move(record)});
}

std::size_t RecycleThread::Pending() {
  std::lock_guard<std::mutex> lock(lock_);
  return entries_.size();
}

void RecycleThread::Walk() {
  std::vector<std::shared_ptr<void>> released;
  {
    std::lock_guard<std::mutex> lock(lock_);
    const std::uint32_t now = TickCount();
    const std::uint64_t delivered = notify_.DeliveredSeq();
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
      if (now - e.handedAt < minAgeMs_ || delivered < e.seq) return false;
      released.push_back(std::move(e.record));
      return true;
    });
    entries_.erase(keep, entries_.end());
  }
  // Released outside the lock.
}

void RecycleThread::Run() {
  while (!IsStopped()) {
    {
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait_for(lock, std::chrono::milliseconds(periodMs_), [this] { return IsStopped(); });
    }
    if (IsStopped()) break;
    try {
      Walk();
    } catch (...) {
      LogError("record release failed");
    }
  }
}

}  // namespace korvane::hub
