// Panel pages: the deal statistics, tick rows and summaries of one contract.
#include "QuoteHub.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "DateMath.h"
#include "QuoteHubPages.h"

namespace quotehub {

// Binds each panel page to a contract, fills it with ticks and turns them into statistics, tick
// rows or a summary according to its mode. panelMutex_ guards the list and is taken before a
// page's own lock, which covers changes to its content. Reading history from feed_ or changing
// subscriptions is done with both released, so such methods copy what they need, go out to feed_
// and then find the page again by serial. Pages under replay take no live quotes.
PanelPage* QuoteHub::FindPanel(const std::string& key) { return PageByKey(panels_, key); }

// For steps that let go of panelMutex_ and come back to the same page; null means that no page has
// this serial any more.
PanelPage* QuoteHub::FindPanel(std::uint64_t serial) { return PageBySerial(panels_, serial); }

// The callers hold both panelMutex_ and the page's lock. Mode 2 needs one Refresh before
// Summarise: with ticksRunning set it is done by the first test, otherwise inside the mode 2
// branch, never twice. Mode 1 refreshes only while ticks are running.
void QuoteHub::RecomputePanel(PanelPage& page, bool newestOnly) {
  const QuoteSettings settings = Settings();
  if (page.mode == 0 || page.ticksRunning) page.Refresh(feed_, settings);
  if (page.mode == 1) page.ListTicks(feed_, settings, newestOnly);
  if (page.mode == 2) {
    if (!page.ticksRunning) page.Refresh(feed_, settings);
    page.Summarise(feed_, settings, newestOnly);
  }
}

void QuoteHub::LoadPanel(std::uint64_t serial) {
  std::string contract;
  std::int32_t max = kPanelTicks;
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(serial);
    if (page == nullptr || page->contract.empty()) return;
    contract = page->contract;
    // GetPanelTicks sets ticksLoaded before it calls this, and so gets the larger limit.
    if (page->ticksLoaded) max = kPanelDayTicks;
  }
  // MarketFeed's ticks are read with no lock of ours held.
  std::vector<korvane::CltHisQuoteData> ticks(static_cast<std::size_t>(max));
  const std::int32_t n = std::clamp(feed_->GetHisQuote(contract.c_str(), 'T', 0, 0, 0, ticks.data(), max, 0), 0, max);
  std::lock_guard<std::mutex> lock(panelMutex_);
  PanelPage* page = FindPanel(serial);
  if (page == nullptr || page->contract != contract) return;  // freed or rebound meanwhile
  std::lock_guard<std::mutex> pageLock(page->Lock());
  // The ticks are only merged here; GetPanelTicks recomputes the page afterwards.
  page->MergeTicks(ticks.data(), n);
}

void QuoteHub::PanelPass(const std::string& contract) {
  const QuoteSettings settings = Settings();
  std::lock_guard<std::mutex> lock(panelMutex_);
  for (auto& page : panels_) {
    // A replayed page gets its ticks from OnReviewEvent, and live quotes must not mix with them.
    if (page->replay || page->contract != contract) continue;
    try {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->PushStat(feed_, settings, false);
    } catch (const std::exception& e) {
      LogError("panel", e.what());
    }
  }
}

bool QuoteHub::GetDealStat(const char* key, const char* contract) {
  const std::string text = FixedText(contract, 100);
  std::string old;
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(KeyText(key));
    if (page == nullptr || page->replay) return false;
    // Both flags fall even when the contract stays the same, so the page goes back to the smaller
    // tick limit.
    page->ticksRunning = page->ticksLoaded = false;
    old = page->contract;
    serial = page->Serial();
    // Asking again for the contract already shown keeps the page's data and its subscriptions;
    // only the push at the end is repeated.
    if (old != text) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->contract = text;
      page->ResetContract();
    }
  }
  // The subscriptions change with no lock of ours held.
  if (old != text) {
    char keys[1][101] = {};
    if (!old.empty()) {
      std::memcpy(keys[0], old.data(), old.size());
      UnsubscribeQuote(keys, 1);
      feed_->UnsubscribeHisQuote(old.c_str(), this);
    }
    if (!text.empty()) {
      // The buffer still has the old contract. Without clearing it, writing CD5 over AB1234 would
      // leave CD5234.
      std::memset(keys[0], 0, sizeof keys[0]);
      std::memcpy(keys[0], text.data(), text.size());
      SubscribeQuote(keys, 1);
      std::int32_t id = 0;
      feed_->SubscribeHisQuote(text.c_str(), 'T', 0, kPanelTicks, &id, this, 0);
    }
  }
  const QuoteSettings settings = Settings();
  std::lock_guard<std::mutex> lock(panelMutex_);
  // The locks were released for the subscriptions, so the page may have been freed since.
  PanelPage* page = FindPanel(serial);
  if (page == nullptr) return false;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->PushStat(feed_, settings, true);
  return false;
}

void QuoteHub::StartPanelTicks(const char* key) {
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(KeyText(key));
    if (page == nullptr) return;
    page->ticksRunning = true;
    // Copied under the lock because SubscribeKLine is called after it is released.
    contract = page->contract;
  }
  SubscribeKLine(contract.c_str(), 'T', 0, 2400, 0, key, false, 1, -1, true);
}

// False means no page, no contract or no trading day to start from. True says only that the day
// was started; the ticks may not be merged yet.
bool QuoteHub::GetPanelTicks(const char* key) {
  std::string contract;
  std::uint32_t day = 0;
  std::uint64_t serial = 0;
  bool replay = false;
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(KeyText(key));
    if (page == nullptr || page->contract.empty()) return false;
    contract = page->contract;
    day = page->tradingDay;
    serial = page->Serial();
    replay = page->replay;
  }
  // MarketFeed is read and subscribed with no lock of ours held.
  if (day == 0) {
    // The page knows no trading day, so one tick is read and its TradeDate taken. No tick, or one
    // without a date, gives up here.
    korvane::CltHisQuoteData tick{};
    if (feed_->GetHisQuote(contract.c_str(), 'T', 0, 1, 0, &tick, 1, 1) != 1 || tick.TradeDate == 0) return false;
    day = tick.TradeDate;
  }
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(serial);
    if (page == nullptr) return false;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->NewDay(day);
    // Must be set before LoadPanel, which chooses its tick limit by this flag.
    page->ticksLoaded = true;
  }
  std::uint64_t start = 0, end = 0;
  // When no session window is found, the start falls back to the trading day itself, scaled to a
  // time stamp.
  if (!SessionWindow(contract, day, &start, &end)) start = std::uint64_t{day} * kDateScale;
  if (!replay) {
    std::int32_t id = 0;
    // Only a result of 2 goes on to load and recompute at once. A replayed page never subscribes
    // and always loads.
    if (feed_->SubscribeHisQuoteFrom(contract.c_str(), 'T', start, &id, this, 0) != 2) return true;
  }
  LoadPanel(serial);
  std::lock_guard<std::mutex> lock(panelMutex_);
  PanelPage* page = FindPanel(serial);
  if (page == nullptr) return true;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  RecomputePanel(*page, false);
  return true;
}

void QuoteHub::StopPanelTicks(const char* key) {
  std::lock_guard<std::mutex> lock(panelMutex_);
  if (PanelPage* page = FindPanel(KeyText(key))) page->ticksRunning = page->ticksLoaded = false;
}

bool QuoteHub::SetPanelMode(const char* key, int mode, bool flag) {
  bool reload = false;
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    PanelPage* page = FindPanel(KeyText(key));
    if (page == nullptr) return false;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->mode = mode;
    // The flag counts for mode 2 alone, so switching to another mode leaves bigOnly as it was.
    if (mode == 2) page->bigOnly = flag;
    page->Reset();
    // Events of the replay recompute this page, so no live ticks are asked for.
    if (page->replay) return true;
    if (mode == 0) page->Refresh(feed_, Settings());
    else reload = true;
  }
  // GetPanelTicks takes panelMutex_ itself, so calling it inside the block above would block this
  // thread on its own lock.
  if (reload) GetPanelTicks(key);
  return true;
}

bool QuoteHub::SetDealStatMode(const char* key) {
  SetPanelMode(key, 0, false);
  return false;
}
bool QuoteHub::SetDealRowsMode(const char* key) { return SetPanelMode(key, 1, false); }
bool QuoteHub::SetDealSummaryMode(const char* key, bool flag) { return SetPanelMode(key, 2, flag); }

}  // namespace quotehub
