// IQuantApi's optimisation slots: start, control, progress, results and the
// count of an optimisation's valid parameter combinations.
#include "engine/QuantEngine.h"
#include "optimize/BackTrack.h"
#include "optimize/Combinations.h"
#include "unit/Lifecycle.h"

namespace korvane::quantlink {

int CQuantEngine::StartWorker(std::uint32_t id, OptimizeRequest* request) {
  if (request == nullptr || shutDown_.load()) return 0;
  auto config = std::make_unique<StrategyConfig>();
  std::wstring path;
  {
    std::lock_guard<std::recursive_mutex> lock(tableLock_);
    CStrategyUnit* unit = FindUnit(id);
    if (unit == nullptr) return 0;
    *config = unit->GetConfig();
    path = unit->GetModulePath();
  }
  return optimizer_->Start(id, path, *config, *request);
}

void CQuantEngine::ControlOptimization(char letter) { optimizer_->Control(letter); }

std::uint32_t CQuantEngine::GetOptimizationProgress(std::uint32_t id) { return optimizer_->GetProgress(id); }

std::uint32_t CQuantEngine::GetOptimizationResults(std::uint32_t id, std::int32_t skip, OptimizeResult* out,
                                                   std::int32_t max) {
  return optimizer_->GetResults(id, skip, out, max);
}

std::uint32_t CQuantEngine::CountCombinations(OptimizeRequest* request) {
  return request == nullptr ? 0 : CountValidCombinations(request->Task);
}

bool CQuantEngine::FillWorkerQueue(std::uint32_t id) { return optimizer_->FillWorkerQueue(id); }

void CQuantEngine::SetWorkerThreads(std::uint32_t n) { optimizer_->SetHardwareThreads(n); }

}  // namespace korvane::quantlink
