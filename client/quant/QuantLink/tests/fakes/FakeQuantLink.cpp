#include "FakeQuantLink.h"

#include <cwchar>

#include <algorithm>
#include <cstring>

namespace fakes {
namespace {

void CopyText(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

class FakeQuantLink::Api_ final : public korvane::IQuantApi {
 public:
  explicit Api_(FakeQuantLink* fake) : f_(fake) {}

  int AddSpi(korvane::IQuantSpi* spi) override {
    f_->Count("AddSpi");
    if (!spi) return 0;
    std::lock_guard<std::recursive_mutex> guard(f_->callbackLock_);
    if (std::find(f_->spis_.begin(), f_->spis_.end(), spi) == f_->spis_.end()) f_->spis_.push_back(spi);
    return 1;
  }
  int RemoveSpi(korvane::IQuantSpi* spi) override {
    f_->Count("RemoveSpi");
    if (!spi) return 0;
    std::lock_guard<std::recursive_mutex> guard(f_->callbackLock_);
    f_->spis_.erase(std::remove(f_->spis_.begin(), f_->spis_.end(), spi), f_->spis_.end());
    return 1;
  }
  std::uint32_t GetStrategyBars(std::uint32_t id, std::uint32_t skip, korvane::CltHisQuoteData* out,
                                std::uint32_t max) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetStrategyBars"];
    f_->barRequests_.emplace_back(skip, max);
    auto it = f_->strategies_.find(id);
    if (it == f_->strategies_.end() || !out) return 0;
    const auto& bars = it->second.bars;
    std::uint32_t n = 0;
    for (std::size_t i = bars.size(); i-- > 0 && n < max;) {
      if (bars.size() - 1 - i < skip) continue;
      out[n++] = bars[i];
    }
    return n;
  }
  std::uint32_t GetPlotPoints(std::uint32_t id, char, const char* name, std::uint32_t skip,
                              korvane::SeriesItem* out, std::int32_t max) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetPlotPoints"];
    auto it = f_->strategies_.find(id);
    if (it == f_->strategies_.end() || !name || !out || max <= 0) return 0;
    auto line = it->second.plotPoints.find(name);
    if (line == it->second.plotPoints.end()) return 0;
    const auto& points = line->second;
    std::uint32_t n = 0;
    for (std::size_t i = points.size(); i-- > 0 && n < static_cast<std::uint32_t>(max);) {
      if (points.size() - 1 - i < skip) continue;
      out[n++] = points[i];
    }
    return n;
  }
  std::uint32_t GetTradeMarks(std::uint32_t id, char, const char*, std::uint32_t barIndex,
                              korvane::QuaSignalItem* out, std::int32_t max) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetTradeMarks"];
    f_->markRequests_.push_back(barIndex);
    auto it = f_->strategies_.find(id);
    if (it == f_->strategies_.end() || !out || max <= 0) return 0;
    const auto& signals = it->second.signals;
    std::uint32_t n = 0;
    for (std::size_t i = signals.size(); i-- > 0 && n < static_cast<std::uint32_t>(max);)
      if (static_cast<std::uint32_t>(signals[i].BarIndex) <= barIndex) out[n++] = signals[i];
    return n;
  }
  std::uint32_t GetPlotDefs(std::uint32_t id, std::uint32_t skip, korvane::QuantPlotRecord* out,
                            std::uint32_t max) override {
    return Defs("GetPlotDefs", id, skip, out, max, false);
  }
  std::uint32_t GetSignalDefs(std::uint32_t id, std::uint32_t skip, korvane::QuantPlotRecord* out,
                              std::uint32_t max) override {
    return Defs("GetSignalDefs", id, skip, out, max, true);
  }
  std::uint32_t GetStrategyStatusCount() override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetStrategyStatusCount"];
    return static_cast<std::uint32_t>(f_->strategies_.size());
  }
  std::int32_t GetStrategyStatuses(std::uint32_t fromId, korvane::StrategyStatus* out, std::int32_t max,
                                   bool after) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetStrategyStatuses"];
    if (!out || max <= 0) return 0;
    auto it = fromId == 0 ? f_->strategies_.begin() : f_->strategies_.find(fromId);
    if (it == f_->strategies_.end()) return 0;
    if (fromId != 0 && after) ++it;
    std::int32_t n = 0;
    for (; it != f_->strategies_.end() && n < max; ++it) out[n++] = it->second.status;
    return n;
  }
  std::uint32_t GetBarCount(std::uint32_t id) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetBarCount"];
    auto it = f_->strategies_.find(id);
    return it == f_->strategies_.end() ? 0 : static_cast<std::uint32_t>(it->second.bars.size());
  }
  bool HasStrategy(std::uint32_t id) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["HasStrategy"];
    return f_->strategies_.count(id) != 0;
  }
  void NotifyAllSpi(const korvane::QuantEventHead* head, const void* data) override {
    f_->Count("NotifyAllSpi");
    if (head) f_->Raise(*head, data);
  }

  // QuantDesk's operations: scripted and journalled.
  std::uint32_t CreateStrategy(const wchar_t* path, korvane::StrategyConfig* config) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["CreateStrategy"];
    const std::uint32_t id = f_->nextId_++;
    FakeQuantLink::Call call;
    call.operation = "CreateStrategy";
    call.id = id;
    f_->journal_.push_back(call);
    f_->created_.push_back(Created(id, path, config));
    return id;
  }
  int OperateStrategy(std::uint32_t id, char letter) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["OperateStrategy"];
    FakeQuantLink::Call call;
    call.operation = "OperateStrategy";
    call.id = id;
    call.letter = letter;
    f_->journal_.push_back(call);
    return 0;
  }
  bool GetStrategyInfo(std::uint32_t id, korvane::StrategyInfo* out) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetStrategyInfo"];
    auto it = f_->infos_.find(id);
    if (it == f_->infos_.end() || !out) return false;
    *out = it->second;
    return true;
  }
  std::uint32_t GetLogCount(std::uint32_t, char) override { return Zero("GetLogCount"); }
  std::uint32_t GetLogs(std::uint32_t id, std::int32_t skip, korvane::QuantLogRecord* out, std::int32_t max,
                        char list) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetLogs"];
    FakeQuantLink::Call call;
    call.operation = "GetLogs";
    call.id = id;
    call.letter = list;
    call.skip = skip;
    call.max = max;
    f_->journal_.push_back(call);
    auto it = f_->logs_.find({id, list == 'S'});
    if (it == f_->logs_.end() || !out || skip < 0 || max <= 0) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(skip); i < it->second.size() && n < static_cast<std::uint32_t>(max);
         ++i)
      out[n++] = it->second[i];
    return n;
  }
  std::uint32_t GetPositionSummaryCount() override { return Zero("GetPositionSummaryCount"); }
  std::uint32_t GetPositionSummaries(std::int32_t skip, korvane::PositionSummary* out, std::int32_t max) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetPositionSummaries"];
    FakeQuantLink::Call call;
    call.operation = "GetPositionSummaries";
    call.skip = skip;
    call.max = max;
    f_->journal_.push_back(call);
    if (!out || skip < 0 || max <= 0) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(skip);
         i < f_->summaries_.size() && n < static_cast<std::uint32_t>(max); ++i)
      out[n++] = f_->summaries_[i];
    return n;
  }
  std::int32_t QueryReport(std::uint32_t id, char letter) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["QueryReport"];
    FakeQuantLink::Call call;
    call.operation = "QueryReport";
    call.id = id;
    call.letter = letter;
    f_->journal_.push_back(call);
    return 0;
  }
  std::uint32_t ReloadStrategy(std::uint32_t id, korvane::StrategyConfig* config) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["ReloadStrategy"];
    const std::uint32_t newId = f_->nextId_++;
    FakeQuantLink::Call call;
    call.operation = "ReloadStrategy";
    call.id = id;
    f_->journal_.push_back(call);
    f_->created_.push_back(Created(newId, nullptr, config));
    return newId;
  }
  int SyncPositions(const korvane::PositionSyncSettings* settings, bool enabled) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["SyncPositions"];
    FakeQuantLink::Call call;
    call.operation = "SyncPositions";
    call.enabled = enabled;
    if (settings) call.bytes.assign(reinterpret_cast<const char*>(settings), sizeof *settings);
    f_->journal_.push_back(call);
    return 0;
  }
  std::int32_t SwitchAccount(std::uint32_t id, const char* userNo, const char* sign) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["SwitchAccount"];
    FakeQuantLink::Call call;
    call.operation = "SwitchAccount";
    call.id = id;
    call.userNo = userNo ? userNo : "";
    call.sign = sign ? sign : "";
    f_->journal_.push_back(call);
    return 0;
  }
  std::uint32_t LoadStrategyFile(const wchar_t*, korvane::StrategyConfig* config) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["LoadStrategyFile"];
    FakeQuantLink::Call call;
    call.operation = "LoadStrategyFile";
    f_->journal_.push_back(call);
    if (!config || !f_->strategyFile_) return 0;
    *config = *f_->strategyFile_;
    return f_->strategyFileAnswer_;
  }
  int StartWorker(std::uint32_t id, korvane::OptimizeRequest* request) override {
    Record("StartWorker", id, 0, request);
    return 0;
  }
  void ControlOptimization(char letter) override { Record("ControlOptimization", 0, letter, nullptr); }
  std::uint32_t GetOptimizationProgress(std::uint32_t) override { return Zero("GetOptimizationProgress"); }
  std::uint32_t GetOptimizationResults(std::uint32_t id, std::int32_t skip, korvane::OptimizeResult* out,
                                       std::int32_t max) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["GetOptimizationResults"];
    FakeQuantLink::Call call;
    call.operation = "GetOptimizationResults";
    call.id = id;
    call.skip = skip;
    call.max = max;
    f_->journal_.push_back(call);
    auto it = f_->results_.find(id);
    if (it == f_->results_.end() || !out || skip < 0 || max <= 0) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(skip); i < it->second.size() && n < static_cast<std::uint32_t>(max);
         ++i)
      out[n++] = it->second[i];
    return n;
  }
  std::uint32_t CountCombinations(korvane::OptimizeRequest* request) override {
    Record("CountCombinations", 0, 0, request);
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    return f_->combinations_;
  }
  // Counts and journals an optimisation call with the block as passed.
  void Record(const char* operation, std::uint32_t id, char letter, const korvane::OptimizeRequest* request) {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_[operation];
    FakeQuantLink::Call call;
    call.operation = operation;
    call.id = id;
    call.letter = letter;
    if (request) call.bytes.assign(reinterpret_cast<const char*>(request), sizeof *request);
    f_->journal_.push_back(call);
  }
  int ClearLogs(std::uint32_t id, char list) override {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_["ClearLogs"];
    FakeQuantLink::Call call;
    call.operation = "ClearLogs";
    call.id = id;
    call.letter = list;
    f_->journal_.push_back(call);
    f_->logs_.erase({id, list == 'S'});
    return 0;
  }
  std::int32_t GetQuantPath(wchar_t* out, std::int32_t size) override {
    Zero("GetQuantPath");
    const std::wstring& path = f_->quantPath_;
    if (out && size > 0) {
      const std::size_t n = std::min(path.size(), static_cast<std::size_t>(size - 1));
      std::wmemcpy(out, path.data(), n);
      out[n] = 0;
    }
    return static_cast<std::int32_t>(path.size());
  }
  void UpdateStrategyStatus(const korvane::StrategyInfo*) override { Zero("UpdateStrategyStatus"); }
  std::int32_t ClientLinkPassThrough(const void*) override {
    return static_cast<std::int32_t>(Zero("ClientLinkPassThrough"));
  }
  void UpdateStrategyPosition(const korvane::StrategyInfo*, const korvane::PositionSummary*) override {
    Zero("UpdateStrategyPosition");
  }

 private:
  static FakeQuantLink::Created Created(std::uint32_t id, const wchar_t* path, const korvane::StrategyConfig* config) {
    FakeQuantLink::Created created;
    created.id = id;
    if (path) created.modulePath = path;
    if (config)
      created.config = *config;
    else
      std::memset(&created.config, 0, sizeof created.config);
    return created;
  }
  std::uint32_t Zero(const char* operation) {
    f_->Count(operation);
    return 0;
  }
  std::uint32_t Defs(const char* operation, std::uint32_t id, std::uint32_t skip, korvane::QuantPlotRecord* out,
                     std::uint32_t max, bool signals) {
    std::lock_guard<std::mutex> guard(f_->dataLock_);
    ++f_->calls_[operation];
    auto it = f_->strategies_.find(id);
    if (it == f_->strategies_.end() || !out) return 0;
    const auto& defs = signals ? it->second.signalDefs : it->second.plots;
    std::uint32_t n = 0;
    for (std::size_t i = skip; i < defs.size() && n < max; ++i) out[n++] = defs[i];
    return n;
  }
  FakeQuantLink* f_;
};

FakeQuantLink::FakeQuantLink() : api_(std::make_unique<Api_>(this)) {}

FakeQuantLink::~FakeQuantLink() { StopStream(); }

korvane::IQuantApi* FakeQuantLink::Api() { return api_.get(); }

void FakeQuantLink::Count(const char* operation) {
  std::lock_guard<std::mutex> guard(dataLock_);
  ++calls_[operation];
}

void FakeQuantLink::SetStrategy(const Strategy& strategy) {
  std::lock_guard<std::mutex> guard(dataLock_);
  strategies_[strategy.status.StrategyId] = strategy;
}

korvane::StrategyStatus FakeQuantLink::Status(std::uint32_t id, const std::string& name, const std::string& contract,
                                              char periodKind, std::uint32_t period) {
  korvane::StrategyStatus s{};
  s.StrategyId = id;
  CopyText(s.Name, sizeof s.Name, name);
  CopyText(s.ContractNo, sizeof s.ContractNo, contract);
  s.PeriodKind = periodKind;
  s.Period = period;
  s.State = 'R';
  return s;
}

std::vector<korvane::CltHisQuoteData> FakeQuantLink::Bars(int count, double base) {
  std::vector<korvane::CltHisQuoteData> bars(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    korvane::CltHisQuoteData& b = bars[static_cast<std::size_t>(i)];
    b.Index = static_cast<std::uint32_t>(i);
    // 300 one-minute bars a day from 09:00, days from 2023-09-01.
    const int day = i / 300, minute = 9 * 60 + i % 300;
    b.TradeDate = 20230901u + static_cast<std::uint32_t>(day);
    b.DateTimeStamp = static_cast<std::uint64_t>(b.TradeDate) * 1000000000ull +
                      static_cast<std::uint64_t>(minute / 60 * 10000 + minute % 60 * 100) * 1000ull;
    b.Close = base + i;
    b.Open = base + i - 0.5;
    b.High = base + i + 2;
    b.Low = base + i - 2;
    b.Qty = 10 + static_cast<std::uint64_t>(i);
    b.TotalQty = b.Qty;
  }
  return bars;
}

korvane::QuaSignalItem FakeQuantLink::Signal(int bar, char direction, char offset, double price, std::uint64_t qty) {
  korvane::QuaSignalItem s{};
  s.BarIndex = bar;
  CopyText(s.ContractNo, sizeof s.ContractNo, "SHFE|F|CU|2309");
  s.Direction = direction;
  s.Offset = offset;
  s.Price = price;
  s.Qty = qty;
  return s;
}

korvane::QuantPlotRecord FakeQuantLink::Plot(const std::string& name, char paneKey, char mainPane) {
  korvane::QuantPlotRecord p{};
  CopyText(p.Name, sizeof p.Name, name);
  CopyText(p.GroupName, sizeof p.GroupName, name);
  p.DrawType = 1;
  p.Colour = 0xFF8000;
  p.Width = 1;
  p.Axis = '1';
  p.PaneKey = paneKey;
  p.MainPane = mainPane;
  return p;
}

void FakeQuantLink::SetBars(std::uint32_t id, const std::vector<korvane::CltHisQuoteData>& bars) {
  std::lock_guard<std::mutex> guard(dataLock_);
  strategies_[id].bars = bars;
}

void FakeQuantLink::AppendBar(std::uint32_t id, const korvane::CltHisQuoteData& bar) {
  std::lock_guard<std::mutex> guard(dataLock_);
  strategies_[id].bars.push_back(bar);
}

korvane::QuantEventHead FakeQuantLink::Head(std::int32_t type, std::uint32_t id) const {
  korvane::QuantEventHead head{};
  head.EventType = type;
  std::lock_guard<std::mutex> guard(dataLock_);
  auto it = strategies_.find(id);
  if (it != strategies_.end())
    head.Status = it->second.status;
  else
    head.Status.StrategyId = id;
  return head;
}

void FakeQuantLink::Raise(const korvane::QuantEventHead& head, const void* data) {
  std::lock_guard<std::recursive_mutex> guard(callbackLock_);
  for (korvane::IQuantSpi* spi : spis_) spi->OnQuantNotify(&head, data);
}

void FakeQuantLink::StartStream(const std::vector<korvane::QuantEventHead>& heads,
                                const korvane::QuantPlotRecord* data, std::chrono::microseconds pause) {
  StopStream();
  streaming_.store(true);
  const bool withData = data != nullptr;
  const korvane::QuantPlotRecord record = data ? *data : korvane::QuantPlotRecord{};
  stream_ = std::thread([this, heads, withData, record, pause] {
    while (streaming_.load()) {
      for (const korvane::QuantEventHead& head : heads) {
        Raise(head, withData ? &record : nullptr);
        streamed_.fetch_add(1);
      }
      std::this_thread::sleep_for(pause);
    }
  });
}

void FakeQuantLink::StopStream() {
  streaming_.store(false);
  if (stream_.joinable()) stream_.join();
}

void FakeQuantLink::SetNextId(std::uint32_t id) {
  std::lock_guard<std::mutex> guard(dataLock_);
  nextId_ = id;
}

void FakeQuantLink::SetLogs(std::uint32_t id, char list, const std::vector<korvane::QuantLogRecord>& records) {
  std::lock_guard<std::mutex> guard(dataLock_);
  logs_[{id, list == 'S'}] = records;
}

korvane::QuantLogRecord FakeQuantLink::Log(char level, const std::string& text) {
  korvane::QuantLogRecord r{};
  r.Level = level;
  CopyText(r.Time, sizeof r.Time, "01-05 09:30:00");
  CopyText(r.Text, sizeof r.Text, text);
  return r;
}

void FakeQuantLink::SetOptimizeResults(std::uint32_t id, const std::vector<korvane::OptimizeResult>& results) {
  std::lock_guard<std::mutex> guard(dataLock_);
  results_[id] = results;
}

void FakeQuantLink::SetPositionSummaries(const std::vector<korvane::PositionSummary>& summaries) {
  std::lock_guard<std::mutex> guard(dataLock_);
  summaries_ = summaries;
}

void FakeQuantLink::SetInfo(const korvane::StrategyInfo& info) {
  std::lock_guard<std::mutex> guard(dataLock_);
  infos_[info.Status.StrategyId] = info;
}

void FakeQuantLink::RemoveInfo(std::uint32_t id) {
  std::lock_guard<std::mutex> guard(dataLock_);
  infos_.erase(id);
}

void FakeQuantLink::SetStrategyFile(const korvane::StrategyConfig& config, std::uint32_t answer) {
  std::lock_guard<std::mutex> guard(dataLock_);
  strategyFile_ = std::make_unique<korvane::StrategyConfig>(config);
  strategyFileAnswer_ = answer;
}

std::vector<FakeQuantLink::Call> FakeQuantLink::Journal() const {
  std::lock_guard<std::mutex> guard(dataLock_);
  return journal_;
}

std::vector<FakeQuantLink::Created> FakeQuantLink::CreatedStrategies() const {
  std::lock_guard<std::mutex> guard(dataLock_);
  return created_;
}

void FakeQuantLink::ClearJournal() {
  std::lock_guard<std::mutex> guard(dataLock_);
  journal_.clear();
  created_.clear();
}

int FakeQuantLink::Receivers() const {
  std::lock_guard<std::recursive_mutex> guard(callbackLock_);
  return static_cast<int>(spis_.size());
}

int FakeQuantLink::Calls(const std::string& operation) const {
  std::lock_guard<std::mutex> guard(dataLock_);
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> FakeQuantLink::BarRequests() const {
  std::lock_guard<std::mutex> guard(dataLock_);
  return barRequests_;
}

std::vector<std::uint32_t> FakeQuantLink::MarkRequests() const {
  std::lock_guard<std::mutex> guard(dataLock_);
  return markRequests_;
}

void FakeQuantLink::SetCombinationCount(std::uint32_t count) {
  std::lock_guard<std::mutex> guard(dataLock_);
  combinations_ = count;
}

}  // namespace fakes
