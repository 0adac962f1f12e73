// A quant chart's bars: loaded from QuantLink instead of subscribed. Runs on
// the UI thread (a strategy event only posts); QuantLink is asked with the
// holder's lock released, the bars stored under it, and the chart's panes
// fetch the strategy's signals afterwards.
#include <algorithm>
#include <vector>

#include "KLineContract.h"
#include "KLineControl.h"
#include "QuantSource.h"

namespace quoteboard {

// False means the load could not start. Once it has started the answer is true even when QuantLink
// returns no bars, and the bars already held then stay.
bool KLineContract::LoadQuantBars() {
  korvane::IQuantApi* quant = QuantLink();
  std::uint32_t id = 0, offset = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!chart_.quant || !contract_ || !quant || detached_) return false;
    id = static_cast<std::uint32_t>(chart_.strategyId);
    // A negative offset would become a huge unsigned number, so -3 is sent as 0.
    offset = static_cast<std::uint32_t>(std::max(scrollOffset_, 0));
  }
  std::vector<korvane::CltHisQuoteData> bars(kQuantBarPage);
  const std::uint32_t n = std::min(quant->GetStrategyBars(id, offset, bars.data(), kQuantBarPage), kQuantBarPage);
  if (n > 0) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      // The lock was free during the fetch, so a detach may have happened since the first test.
      if (detached_) return true;
      quantLoaded_ = true;
      bars_.clear();
    }
    // A full page goes in with the update flag false; RefreshQuantLastBar sends its single bar
    // with true.
    OnKLine(pageKey_.c_str(), 0, false, bars.data(), n);
    KLineControl* chart = nullptr;
    std::string code;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      chart = owner_;
      code = CodeLocked();
    }
    if (chart) chart->FeedQuantSignals(code.c_str(), false);
  }
  return true;
}

// Fetches one bar at the scroll offset. The answer is not whether that bar came but quantLoaded_,
// which LoadQuantBars sets once it has stored a page.
bool KLineContract::RefreshQuantLastBar() {
  korvane::IQuantApi* quant = QuantLink();
  if (!quant) return false;
  std::uint32_t id = 0, offset = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!chart_.quant || detached_) return false;
    id = static_cast<std::uint32_t>(chart_.strategyId);
    offset = static_cast<std::uint32_t>(std::max(scrollOffset_, 0));
  }
  korvane::CltHisQuoteData bar{};
  if (quant->GetStrategyBars(id, offset, &bar, 1) > 0) {
    OnKLine(pageKey_.c_str(), 0, true, &bar, 1);
    KLineControl* chart = nullptr;
    std::string code;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      chart = owner_;
      code = CodeLocked();
    }
    if (chart) chart->FeedQuantSignals(code.c_str(), true);
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return quantLoaded_;
}

// Copies the bar under the lock; on false, out is left as it was.
bool KLineContract::NewestBar(korvane::CltHisQuoteData& out) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (bars_.empty()) return false;
  out = bars_.back();
  return true;
}

int KLineContract::HeldBarCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(bars_.size());
}

}  // namespace quoteboard
