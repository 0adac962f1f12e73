// The services on top of the store: name numbers, selection, the selected
// strategy's logs, QuantLink requests, optimisation results and ranking.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "StrategyManager.h"

namespace quantdesk {

namespace {

// Numbers above this are not tracked as copies of a name: "Beta(999999999)"
// is a base name of its own rather than a billion-bit list.
constexpr long kMaxNameNumber = 99999;

}  // namespace

// ---- Names ----

int StrategyManager::ParseNameSuffix(std::wstring& name) {
  const std::size_t i = name.rfind(L'(');
  if (i == std::wstring::npos) return -1;
  const std::size_t j = name.rfind(L')');
  long n = -1;
  if (j != std::wstring::npos && i + 1 < j) {
    const std::wstring inner = name.substr(i + 1, j - i - 1);
    n = std::wcstol(inner.c_str(), nullptr, 10);
    if (n > kMaxNameNumber) return -1;  // the whole name is the base
    if (n < INT_MIN) n = INT_MIN;
  }
  name.resize(i);
  return static_cast<int>(n);
}

int StrategyManager::AllocNameSuffix(std::wstring name) {
  const int n = ParseNameSuffix(name);
  auto it = nameNumbers_.find(name);
  if (it == nameNumbers_.end()) {
    std::vector<bool> bits;
    if (n == -1)
      bits.assign(1, true);
    else if (n >= 0)
      bits.assign(static_cast<std::size_t>(n) + 1, true);
    nameNumbers_.emplace(name, std::move(bits));
    return 0;
  }
  std::vector<bool>& bits = it->second;
  const long d = static_cast<long>(bits.size());
  if (d >= static_cast<long>(n) + 1) {
    for (long k = 0; k < d; ++k)
      if (!bits[static_cast<std::size_t>(k)]) {
        bits[static_cast<std::size_t>(k)] = true;
        return static_cast<int>(k);
      }
    bits.push_back(true);
    return static_cast<int>(d);
  }
  bits.resize(static_cast<std::size_t>(n), false);
  bits.push_back(true);
  return n;
}

void StrategyManager::ReleaseNameSuffix(std::wstring name) {
  const int n = ParseNameSuffix(name);
  auto it = nameNumbers_.find(name);
  if (it == nameNumbers_.end()) return;
  std::vector<bool>& bits = it->second;
  const long d = static_cast<long>(bits.size());
  if (n == -1) {
    if (!bits.empty()) bits[0] = false;
  } else if (n >= 0 && n < d) {
    bits[static_cast<std::size_t>(n)] = false;
  } else if (n >= d) {
    bits.resize(static_cast<std::size_t>(n) + 1, false);
  }
}

std::wstring StrategyManager::NumberedName(const std::wstring& name) {
  const int n = AllocNameSuffix(name);
  return n > 0 ? name + L"(" + std::to_wstring(n) + L")" : name;
}

// ---- Selection ----

bool StrategyManager::SelectStrategy(const std::wstring& name, bool orFirst) {
  if (name == selectedName_) return false;
  std::vector<StrategyEntry*> list;
  GetCurrentList(list);
  if (list.empty()) return false;
  auto it = std::find_if(list.begin(), list.end(), [&](const StrategyEntry* e) { return name == e->name; });
  if (it == list.end()) {
    if (!orFirst) return false;
    it = list.begin();
  }
  selectedName_ = (*it)->name;
  RefreshSelectedId();
  ReloadLogs();
  return true;
}

int StrategyManager::IndexOfSelected() const {
  std::vector<StrategyEntry*> list;
  GetCurrentList(list);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (selectedName_ == list[i]->name) return static_cast<int>(i);
  return -1;
}

void StrategyManager::GetListItem(int index, StrategyEntry** out) const {
  if (!out) return;
  std::vector<StrategyEntry*> list;
  GetCurrentList(list);
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) *out = list[static_cast<std::size_t>(index)];
}

int StrategyManager::RunningCount() const {
  std::vector<StrategyEntry*> list;
  GetCurrentList(list);
  return static_cast<int>(std::count_if(list.begin(), list.end(),
                                        [](const StrategyEntry* e) { return e->state == kStateRunning; }));
}

// ---- Logs ----

void StrategyManager::AddLog(const korvane::QuantLogRecord* record) {
  if (!record) return;
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  if (record->Level == 'S') {
    systemLogs_.push_back(*record);
    return;
  }
  while (userLogs_.size() >= kUserLogLimit) userLogs_.pop_front();
  userLogs_.push_back(*record);
}

bool StrategyManager::GetLogItem(int index, korvane::QuantLogRecord* out) const {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  if (!out || index < 0 || static_cast<std::size_t>(index) >= userLogs_.size()) return false;
  *out = userLogs_[static_cast<std::size_t>(index)];
  return true;
}

bool StrategyManager::GetLogItem1(int index, korvane::QuantLogRecord* out) const {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  if (!out || index < 0 || static_cast<std::size_t>(index) >= systemLogs_.size()) return false;
  *out = systemLogs_[static_cast<std::size_t>(index)];
  return true;
}

std::size_t StrategyManager::UserLogCount() const {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  return userLogs_.size();
}

std::size_t StrategyManager::SystemLogCount() const {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  return systemLogs_.size();
}

void StrategyManager::ClearLogList(bool systemList) {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  (systemList ? systemLogs_ : userLogs_).clear();
}

void StrategyManager::ReloadLogs() {
  std::lock_guard<std::recursive_mutex> guard(logLock_);
  userLogs_.clear();
  systemLogs_.clear();
  const StrategyEntry* e = FindStrategy(currentPartition_, selectedName_);
  if (!e || !quant_) return;
  const std::int32_t batch = static_cast<std::int32_t>(logBuffer_.size());
  for (char kind : {'S', 'U'}) {
    std::int32_t start = 0;
    for (;;) {
      std::uint32_t n = quant_->GetLogs(e->id, start, logBuffer_.data(), batch, kind);
      n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(batch));
      for (std::uint32_t i = 0; i < n; ++i) AddLog(&logBuffer_[i]);
      start += static_cast<std::int32_t>(n);
      if (n < static_cast<std::uint32_t>(batch)) break;
    }
  }
}

// ---- QuantLink requests ----

void StrategyManager::RequestReport(char letter) {
  const StrategyEntry* e = FindStrategy(currentPartition_, selectedName_);
  if (e && quant_) quant_->QueryReport(e->id, letter);
}

void StrategyManager::RequestReportAll(char letter) {
  if (!quant_) return;
  std::vector<StrategyEntry*> list;
  GetCurrentList(list);
  for (const StrategyEntry* e : list)
    if (e->state == kStateRunning) quant_->QueryReport(e->id, letter);
}

void StrategyManager::CollectStrategyPositions(std::vector<korvane::PositionSummary>& out) {
  if (!quant_) return;
  std::vector<korvane::PositionSummary> buffer(1024);
  std::uint32_t n = quant_->GetPositionSummaries(0, buffer.data(), static_cast<std::int32_t>(buffer.size()));
  n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(buffer.size()));
  for (std::uint32_t i = 0; i < n; ++i) {
    std::int32_t longQty, shortQty;
    std::memcpy(&longQty, reinterpret_cast<const char*>(&buffer[i]) + 144, sizeof longQty);
    std::memcpy(&shortQty, reinterpret_cast<const char*>(&buffer[i]) + 164, sizeof shortQty);
    if (longQty != 0 || shortQty != 0) out.push_back(buffer[i]);
  }
}

void StrategyManager::FetchStrategyParams(const std::wstring& path, korvane::StrategyConfig* out) {
  if (!out) return;
  auto loaded = std::make_unique<korvane::StrategyConfig>();
  std::memset(loaded.get(), 0, sizeof *loaded);
  if (quant_) quant_->LoadStrategyFile(path.c_str(), loaded.get());
  out->ParamCount = std::min<std::uint32_t>(+loaded->ParamCount, 30);
  std::memcpy(out->Param, loaded->Param, sizeof out->Param);
}

void StrategyManager::FetchOptimizeResults() {
  const StrategyEntry* e = FindStrategy(currentPartition_, selectedName_);
  if (!e) return;
  results_.clear();
  if (!quant_) return;
  const std::int32_t batch = static_cast<std::int32_t>(resultBuffer_.size());
  for (;;) {
    std::memset(resultBuffer_.data(), 0, resultBuffer_.size() * sizeof(korvane::OptimizeResult));
    std::uint32_t n = quant_->GetOptimizationResults(e->id, static_cast<std::int32_t>(results_.size()),
                                                     resultBuffer_.data(), batch);
    n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(batch));
    results_.insert(results_.end(), resultBuffer_.begin(), resultBuffer_.begin() + n);
    if (n < static_cast<std::uint32_t>(batch)) break;
  }
}

// ---- Ranking ----

OptimizeMetrics MetricsOf(const korvane::OptimizeResult& r) {
  const korvane::BacktestReport& b = r.Report;
  return OptimizeMetrics{b.Return, b.MeanTrip, b.WinRatio, static_cast<double>(b.Trips), b.ProfitRatioWeighted,
                         b.MeanTripToDrawdown};
}

double ScoreOf(const ParamWeight& w, const korvane::OptimizeResult& r) {
  const OptimizeMetrics m = MetricsOf(r);
  const double terms[][2] = {{w.YieldRate, m.YieldRate},   {w.AvgProfit, m.AvgProfit},
                             {w.WinRate, m.WinRate},       {w.TradeTimes, m.TradeTimes},
                             {w.AvgWinLose, m.AvgWinLose}, {w.AvgWinMaxRetracement, m.AvgWinMaxRetracement}};
  double score = 0;
  for (const auto& t : terms)
    if (t[0] != 0) score += t[0] * t[1];
  return score;
}

bool RankByWeights(const ParamWeight& w, const korvane::OptimizeResult& a, const korvane::OptimizeResult& b) {
  const double sa = ScoreOf(w, a), sb = ScoreOf(w, b);
  if (std::isnan(sa)) return false;
  if (std::isnan(sb)) return true;
  return sa > sb;
}

void StrategyManager::SortOptimizeResults() {
  const ParamWeight w = weights_;
  std::stable_sort(results_.begin(), results_.end(),
                   [&w](const korvane::OptimizeResult& a, const korvane::OptimizeResult& b) {
                     return RankByWeights(w, a, b);
                   });
}

}  // namespace quantdesk
