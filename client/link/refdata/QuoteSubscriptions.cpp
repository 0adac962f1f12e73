// Quote and history subscriptions and the routing of their answers.
#include "QuoteSubscriptions.h"

#include <algorithm>
#include <cstring>

#include "Paging.h"

namespace clientlink {
using namespace korvane;

TQuoteSubscriptions::TQuoteSubscriptions(TQuoteSend send, std::function<std::uint32_t()> nextSequence,
                                         std::function<bool(std::string_view)> isContract)
    : send_(std::move(send)), nextSequence_(std::move(nextSequence)), isContract_(std::move(isContract)) {}

int TQuoteSubscriptions::SendCodes(std::uint16_t id, const std::vector<std::string>& codes, std::uint32_t sequence) {
  std::vector<char> body;
  int sent = 0;
  for (std::size_t first = 0; first < codes.size(); first += kCodesPerFrame) {
    const std::size_t count = std::min<std::size_t>(kCodesPerFrame, codes.size() - first);
    body.assign(count * kCodeSize, 0);
    for (std::size_t i = 0; i < count; ++i) WriteText(body.data() + i * kCodeSize, kCodeSize, codes[first + i]);
    const int r = send_('Q', id, body.data(), std::uint32_t(body.size()), kCodeSize, std::uint16_t(count), sequence);
    if (r != 0) return r < 0 ? r : -3;
    sent += int(count);
  }
  return sent;
}

int TQuoteSubscriptions::QrySnapshots(const char* codes, int n, ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  if (!codes || !spi || n < 0) return -1;
  std::vector<std::string> wanted;
  for (int i = 0; i < n; ++i) {
    const std::string_view code = ArgText(codes + std::size_t(i) * kCodeSize, kCodeSize - 1);
    if (!isContract_(code)) continue;
    {
      std::lock_guard g(lock_);
      realtime_[std::string(code)].insert(spi);
    }
    wanted.emplace_back(code);
  }
  const std::uint32_t seq = nextSequence_();
  if (sequence) *sequence = seq;
  if (wanted.empty()) return 0;
  return SendCodes(0x1033, wanted, seq);
}

int TQuoteSubscriptions::UnsubscribeQuote(const char* codes, int n, ISwtQuoteSpi* spi) {
  if (!codes || n < 0) return -1;
  std::vector<std::string> dropped;
  {
    std::unique_lock g(lock_);
    for (int i = 0; i < n; ++i) {
      const std::string_view code = ArgText(codes + std::size_t(i) * kCodeSize, kCodeSize - 1);
      if (!isContract_(code)) continue;
      auto it = realtime_.find(code);
      if (it != realtime_.end()) {
        it->second.erase(spi);
        if (!it->second.empty()) continue;  // another subscriber keeps it
        realtime_.erase(it);
      }
      dropped.emplace_back(code);
    }
    WaitForCalls(g, spi);
  }
  if (dropped.empty()) return 0;
  return SendCodes(0x1035, dropped, nextSequence_());
}

int TQuoteSubscriptions::UnsubscribeAllQuotes(ISwtQuoteSpi* spi) {
  if (!spi) return 0;
  std::vector<std::string> alone;
  bool othersRemain = false;
  {
    std::unique_lock g(lock_);
    for (auto it = realtime_.begin(); it != realtime_.end();) {
      if (it->second.erase(spi) && it->second.empty()) {
        alone.push_back(it->first);
        it = realtime_.erase(it);
      } else {
        ++it;
      }
    }
    othersRemain = !realtime_.empty();
    WaitForCalls(g, spi);
  }
  if (alone.empty()) return 0;
  // The empty code makes the server drop every real-time subscription of
  // this client, those of the other subscribers too; while others still
  // hold codes, only this subscriber's own codes are released.
  if (othersRemain) {
    const int r = SendCodes(0x1035, alone, nextSequence_());
    return r < 0 ? r : 0;
  }
  const char empty[kCodeSize] = {};
  return send_('Q', 0x1035, empty, kCodeSize, kCodeSize, 1, nextSequence_());
}

int TQuoteSubscriptions::QryHisQuote(const void* request119, ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  if (!request119 || !spi) return -1;
  const std::string_view code = ArgText(static_cast<const char*>(request119), kCodeSize - 1);
  {
    std::lock_guard g(lock_);
    history_[std::string(code)].insert(spi);
  }
  const std::uint32_t seq = nextSequence_();
  if (sequence) *sequence = seq;
  return send_('H', 0x1201, request119, kHisRequestSize, kHisRequestSize, 1, seq);
}

int TQuoteSubscriptions::UnsubscribeHisQuote(const char* code, ISwtQuoteSpi* spi) {
  const std::string_view c = ArgText(code, kCodeSize - 1);
  if (!c.empty()) {
    std::unique_lock g(lock_);
    auto it = history_.find(c);
    if (it != history_.end()) {
      it->second.erase(spi);
      const bool kept = !it->second.empty();
      if (!kept) history_.erase(it);
      WaitForCalls(g, spi);
      if (kept) return 0;
    }
  }
  char body[kCodeSize] = {};
  WriteText(body, kCodeSize, c);
  return send_('H', 0x1206, body, kCodeSize, kCodeSize, 1, nextSequence_());
}

template <typename Call>
void TQuoteSubscriptions::Deliver(TTable& table, std::string_view code, Call call) {
  const std::thread::id self = std::this_thread::get_id();
  std::vector<ISwtQuoteSpi*> snapshot;
  {
    std::lock_guard g(lock_);
    auto it = table.find(code);
    if (it == table.end()) return;
    snapshot.assign(it->second.begin(), it->second.end());
    calls_.push_back(TCall{self, nullptr});
  }
  // This thread's entry in calls_ (deliveries nest only on their own thread,
  // so the innermost entry of this thread is ours); removed however the
  // calls end.
  auto mine = [&]() -> TCall& {
    for (auto c = calls_.rbegin(); c != calls_.rend(); ++c)
      if (c->thread == self) return *c;
    return calls_.back();  // not reached: the entry stays until the end below
  };
  struct TEnd {
    TQuoteSubscriptions* subs;
    std::thread::id self;
    ~TEnd() {
      {
        std::lock_guard g(subs->lock_);
        for (auto c = subs->calls_.rbegin(); c != subs->calls_.rend(); ++c) {
          if (c->thread == self) {
            subs->calls_.erase(std::next(c).base());
            break;
          }
        }
      }
      subs->callsChanged_.notify_all();
    }
  } end{this, self};
  for (ISwtQuoteSpi* spi : snapshot) {
    {
      std::lock_guard g(lock_);
      auto it = table.find(code);
      if (it == table.end() || it->second.count(spi) == 0) continue;  // removed meanwhile
      mine().spi = spi;
    }
    call(spi);
    {
      std::lock_guard g(lock_);
      mine().spi = nullptr;
    }
    callsChanged_.notify_all();
  }
}

void TQuoteSubscriptions::WaitForCalls(std::unique_lock<std::mutex>& held, ISwtQuoteSpi* spi) {
  if (!spi) return;
  const std::thread::id self = std::this_thread::get_id();
  removers_.push_back(self);
  callsChanged_.notify_all();  // a thread waiting for this one stops waiting
  callsChanged_.wait(held, [&] {
    for (const TCall& c : calls_) {
      if (c.thread == self || c.spi != spi) continue;
      if (std::find(removers_.begin(), removers_.end(), c.thread) != removers_.end()) continue;
      return false;
    }
    return true;
  });
  removers_.erase(std::find(removers_.begin(), removers_.end(), self));
}

void TQuoteSubscriptions::RouteQuote(const void* record, std::uint32_t sequence) {
  const std::string_view code = ArgText(static_cast<const char*>(record), kCodeSize - 1);
  Deliver(realtime_, code, [&](ISwtQuoteSpi* spi) { spi->OnQuote(record, sequence); });
}

void TQuoteSubscriptions::RouteHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence,
                                        bool last) {
  Deliver(history_, ArgText(code, kCodeSize - 1),
          [&](ISwtQuoteSpi* spi) { spi->OnHisQuote(code, bars, n, sequence, last); });
}

int TQuoteSubscriptions::RealtimeCount(std::string_view code) {
  std::lock_guard g(lock_);
  auto it = realtime_.find(code);
  return it == realtime_.end() ? 0 : int(it->second.size());
}

int TQuoteSubscriptions::HistoryCount(std::string_view code) {
  std::lock_guard g(lock_);
  auto it = history_.find(code);
  return it == history_.end() ? 0 : int(it->second.size());
}

}  // namespace clientlink
