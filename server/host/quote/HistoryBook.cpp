#include "HistoryBook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <korvane/QuotePipeRecords.h>
#include <korvane/VornApi.h>

#include "QuoteFrames.h"
#include "QuoteSession.h"
#include "ServerManager.h"

namespace servicehost {

namespace {

constexpr uint32_t kHistoryHead = korvane::kFrameHeaderSize + sizeof(korvane::THisPrefix);  // 137
constexpr uint32_t kPerFrame = 800;

void WritePrefix(OutFrame& frame, const std::string& contract, char kind, int32_t period) {
  korvane::THisPrefix prefix{};
  std::strncpy(prefix.ContractNo, contract.c_str(), sizeof(prefix.ContractNo) - 1);
  prefix.KLineType = kind;
  prefix.KLineSlice = period;
  std::memcpy(frame.body(), &prefix, sizeof(prefix));
}

}  // namespace

HistoryBook::HistoryBook(QuoteSession& session) : session_(session), worker_(std::make_unique<Worker>(*this)) {
  worker_->Start();
}

HistoryBook::~HistoryBook() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.Set();
  worker_->StopAndJoin(TThread::kDestructorJoinMs);
}

uint64_t HistoryBook::Begin(bool minutes, const std::string& contract, const PendingHisRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t token = nextToken_++;
  entries_[token] = Entry{minutes, true, contract, request};
  ++provisional_;
  return token;
}

uint64_t HistoryBook::BeginHistory(const std::string& contract, const PendingHisRequest& request) {
  return Begin(false, contract, request);
}

uint64_t HistoryBook::BeginMinutes(const std::string& contract, const PendingHisRequest& request) {
  return Begin(true, contract, request);
}

void HistoryBook::Complete(uint64_t token, int32_t requestId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(token);
  if (it == entries_.end() || !it->second.provisional) return;
  it->second.provisional = false;
  it->second.request.requestId = requestId;
  --provisional_;
  RequeueDeferredLocked();
}

void HistoryBook::Drop(uint64_t token) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(token);
  if (it == entries_.end()) return;
  if (it->second.provisional) --provisional_;
  entries_.erase(it);
  RequeueDeferredLocked();
}

void HistoryBook::RequeueDeferredLocked() {
  if (provisional_ != 0 || deferred_.empty()) return;
  while (!deferred_.empty()) {
    tasks_.push_front(std::move(deferred_.back()));
    deferred_.pop_back();
  }
  wake_.Set();
}

size_t HistoryBook::PendingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

void HistoryBook::AddKLinePush(const std::string& contract, char kind, int32_t period) {
  std::lock_guard<std::mutex> lock(mutex_);
  klinePushes_[contract][kind].insert(period);
}

void HistoryBook::AddTimeLinePush(const std::string& contract, char kind, int32_t period) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeLinePushes_[contract][kind].insert(period);
}

std::vector<std::string> HistoryBook::RemoveKLinePushes(const std::string& contract) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> removed;
  if (contract.empty()) {
    for (const auto& [name, kinds] : klinePushes_) removed.push_back(name);
    klinePushes_.clear();
  } else if (klinePushes_.erase(contract) != 0) {
    removed.push_back(contract);
  }
  return removed;
}

void HistoryBook::Enqueue(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.Set();
}

void HistoryBook::PostHisQuote(const char* contract, int32_t requestId) {
  if (contract == nullptr) return;
  Enqueue(Task{Task::kHisQuote, std::string(contract, strnlen(contract, 100)), requestId, {}});
}

void HistoryBook::PostTimeLine(const char* contract, int32_t requestId) {
  if (contract == nullptr) return;
  Enqueue(Task{Task::kTimeLine, std::string(contract, strnlen(contract, 100)), requestId, {}});
}

void HistoryBook::Post(std::function<void()> work) { Enqueue(Task{Task::kWork, {}, 0, std::move(work)}); }

void HistoryBook::RunWorker() {
  for (;;) {
    wake_.Wait(1000);
    for (;;) {
      Task task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || worker_->IsStopped()) return;
        if (tasks_.empty()) break;
        task = std::move(tasks_.front());
        tasks_.pop_front();
        // A history answer waits while a request's handle is still unknown.
        if (task.kind != Task::kWork && provisional_ != 0) {
          deferred_.push_back(std::move(task));
          continue;
        }
      }
      // Each task runs MarketFeed's and our own code: an exception costs that
      // task only.
      char failure[256] = {};
      try {
        switch (task.kind) {
          case Task::kHisQuote: AnswerHisQuote(task); break;
          case Task::kTimeLine: AnswerTimeLine(task); break;
          case Task::kWork: task.work(); break;
        }
      } catch (const std::exception& e) {
        std::snprintf(failure, sizeof(failure), "%s", *e.what() != '\0' ? e.what() : "exception");
      } catch (...) {
        std::snprintf(failure, sizeof(failure), "unknown exception");
      }
      if (failure[0] != '\0') {
        try {
          session_.manager().log().LogFormat("历史行情任务异常(%d %s 句柄 %d): %s，该任务已丢弃",
                                             static_cast<int>(task.kind), task.contract.c_str(), task.requestId, failure);
        } catch (...) {
        }
      }
    }
  }
}

void HistoryBook::AnswerHisQuote(const Task& task) {
  korvane::IVornApi* feed = session_.plugins().marketFeed;
  if (feed == nullptr) return;
  TServerManager& manager = session_.manager();
  std::vector<PendingHisRequest> answers;
  std::map<char, std::set<int32_t>> pushes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
      const Entry& e = it->second;
      if (!e.minutes && !e.provisional && e.request.requestId == task.requestId) {
        answers.push_back(e.request);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    auto found = klinePushes_.find(task.contract);
    if (found != klinePushes_.end()) pushes = found->second;
  }
  const uint32_t capacity = session_.capacity();
  bars_.resize(size_t{capacity} * sizeof(korvane::CltHisQuoteData));
  auto* bars = reinterpret_cast<korvane::CltHisQuoteData*>(bars_.data());
  OutFrame frame;
  for (const PendingHisRequest& entry : answers) {
    BuildNotification(manager, frame, korvane::kKindHistory, 0x1202, 96, 0);
    korvane::TFrameHeader h = frame.header();
    h.Sequence = entry.sequence;
    frame.SetHeader(h);
    WritePrefix(frame, task.contract, entry.kind, entry.period);
    int32_t max = static_cast<int32_t>(capacity);
    int32_t n = 0;
    if (capacity > 0) {
      if (entry.start != 0) {
        n = feed->GetHisQuoteFrom(task.contract.c_str(), entry.kind, entry.start, 0, entry.period, 1, bars, max, 1);
      } else {
        max = std::min(max, entry.count);
        n = max > 0 ? feed->GetHisQuote(task.contract.c_str(), entry.kind, entry.period, 1, 0, bars, max, 1) : 0;
      }
    }
    n = std::clamp(n, 0, max);
    SendRecordPages(manager, frame, kHistoryHead, bars, static_cast<uint32_t>(n), 96, kPerFrame);
  }
  // Then the latest bar of every type and period the client follows.
  size_t remaining = 0;
  for (const auto& [kind, periods] : pushes) remaining += periods.size();
  for (const auto& [kind, periods] : pushes) {
    for (int32_t period : periods) {
      --remaining;
      korvane::CltHisQuoteData bar{};
      if (feed->GetHisQuote(task.contract.c_str(), kind, period, 1, 0, &bar, 1, 1) <= 0) continue;
      frame.ClearBody(106 + 106);
      BuildNotification(manager, frame, korvane::kKindHistory, 0x1203, 106, 1);
      WritePrefix(frame, task.contract, kind, period);
      std::memcpy(frame.body() + 106, &bar, sizeof(bar));
      frame.SetMoreFollows(remaining != 0);
      SendBuilt(manager, frame, 243);
    }
  }
}

void HistoryBook::AnswerTimeLine(const Task& task) {
  korvane::IVornApi* feed = session_.plugins().marketFeed;
  if (feed == nullptr) return;
  TServerManager& manager = session_.manager();
  bool answered = false;
  PendingHisRequest entry;
  std::map<char, std::set<int32_t>> pushes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      const Entry& e = it->second;
      if (e.minutes && !e.provisional && e.request.requestId == task.requestId) {
        entry = e.request;
        entries_.erase(it);
        answered = true;
        break;
      }
    }
    if (!answered) {
      auto found = timeLinePushes_.find(task.contract);
      if (found != timeLinePushes_.end()) pushes = found->second;
    }
  }
  OutFrame frame;
  if (answered) {
    const uint32_t capacity = session_.capacity();
    points_.resize(size_t{capacity} * sizeof(korvane::TTimeLinePoint));
    auto* points = reinterpret_cast<korvane::TTimeLinePoint*>(points_.data());
    const int32_t max = std::min(static_cast<int32_t>(capacity), entry.count);
    int32_t n = max > 0 ? feed->GetTimeLine(task.contract.c_str(), entry.kind, entry.period, 1, 0, 0, points, max) : 0;
    n = std::clamp(n, 0, std::max(max, 0));
    BuildNotification(manager, frame, korvane::kKindHistory, 0x1212, 72, 0);
    korvane::TFrameHeader h = frame.header();
    h.Sequence = entry.sequence;
    frame.SetHeader(h);
    SendRecordPages(manager, frame, korvane::kFrameHeaderSize, points, static_cast<uint32_t>(n), 72, kPerFrame);
    return;
  }
  size_t remaining = 0;
  for (const auto& [kind, periods] : pushes) remaining += periods.size();
  for (const auto& [kind, periods] : pushes) {
    for (int32_t period : periods) {
      --remaining;
      korvane::TTimeLinePoint point{};
      if (feed->GetTimeLine(task.contract.c_str(), kind, period, 1, 0, 0, &point, 1) <= 0) continue;
      frame.ClearBody(106 + 106);
      BuildNotification(manager, frame, korvane::kKindHistory, 0x1213, 106, 1);
      WritePrefix(frame, task.contract, kind, period);
      std::memcpy(frame.body() + 106, &point, sizeof(point));
      frame.SetMoreFollows(remaining != 0);
      SendBuilt(manager, frame, 243);
    }
  }
}

}  // namespace servicehost
