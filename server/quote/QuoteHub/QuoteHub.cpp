// QuoteHub's construction and teardown, the creation and freeing of every
// kind of page, and the quote settings it reads from SettingsStore.
#include "QuoteHub.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include <korvane/SettingsStoreApi.h>

#include "QuoteHubPages.h"

namespace quotehub {

QuoteHub::QuoteHub(korvane::IVornApi* feed, Clock clock, bool refreshThread, void* settings)
    : feed_(feed),
      clock_(std::move(clock)),
      refreshThread_(refreshThread),
      pushBuffer_(korvane::kGridCells),
      putBuffer_(korvane::kGridCells) {
  settings_ = settings;
  // Registration comes last because the feed may call back from its own threads as soon as it
  // knows this object.
  if (feed_ != nullptr) feed_->RegisterFuncSpi(this);
}

// The refresh thread is joined first, so no pass runs while the services are detached and the
// pages go away. The feed is then told to stop calling before the subscriptions are dropped.
QuoteHub::~QuoteHub() {
  {
    std::lock_guard<std::mutex> lock(refreshMutex_);
    refreshStop_ = true;
  }
  refreshWake_.notify_all();
  if (refresh_.joinable()) refresh_.join();
  SetSharedServices(nullptr);
  SetReviewApi(nullptr);
  if (feed_ != nullptr) {
    feed_->UnregisterFuncSpi(this);
    feed_->UnsubscribeAll(this);
    // A set, so a contract used by several pairs or panels is released once. It is filled under
    // the locks and used after they are gone.
    std::set<std::string> contracts;
    {
      std::lock_guard<std::mutex> lock(chartSubMutex_);
      for (const auto& pair : klinePairs_) contracts.insert(pair.first);
    }
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      for (const auto& page : panels_)
        if (!page->contract.empty()) contracts.insert(page->contract);
    }
    for (const std::string& contract : contracts) feed_->UnsubscribeHisQuote(contract.c_str(), this);
  }
}

void QuoteHub::SetSpi(korvane::QuoteHubSPI* spi) { spi_ = spi; }

// Chart and panel pages are given the callback current at this moment, so SetSpi has to come
// first; a panel created earlier keeps its null callback and pushes nothing. Keys are not checked
// for duplicates.
void QuoteHub::CreatePage(char kind, const char* key) {
  if (kind == 'K') {
    std::lock_guard<std::mutex> lock(chartMutex_);
    charts_.push_back(std::make_unique<ChartPage>(KeyText(key).c_str(), spi_.load(), nextSerial_++));
    return;
  }
  if (kind == 'P') {
    std::lock_guard<std::mutex> lock(panelMutex_);
    panels_.push_back(std::make_unique<PanelPage>(KeyText(key).c_str(), spi_.load(), nextSerial_++));
    return;
  }
  if (kind != 'G' && kind != 'O') return;
  // Started before gridMutex_ is taken, and only grid and option pages need it.
  StartRefresh();
  std::lock_guard<std::mutex> lock(gridMutex_);
  if (kind == 'G') grids_.push_back(std::make_unique<GridPage>(feed_, KeyText(key).c_str(), clock_));
  else grids_.push_back(std::make_unique<OptionPage>(feed_, KeyText(key).c_str(), clock_));
}

// Every page of the kind with this key goes, not just the first.
void QuoteHub::FreePage(char kind, const char* key) {
  const std::string text = KeyText(key);
  if (kind == 'K') {
    std::lock_guard<std::mutex> lock(chartMutex_);
    std::erase_if(charts_, [&](const std::unique_ptr<ChartPage>& page) { return text == page->Key(); });
    return;
  }
  if (kind == 'P') {
    // Taken out under the lock; their quote subscriptions are released and
    // the pages destroyed after it.
    std::vector<std::unique_ptr<PanelPage>> freed;
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      for (auto it = panels_.begin(); it != panels_.end();) {
        if (text == (*it)->Key()) {
          freed.push_back(std::move(*it));
          it = panels_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const auto& page : freed) {
      if (page->contract.empty()) continue;
      char keys[1][101] = {};
      // At most 100 bytes are copied into a zeroed buffer of 101, so the key stays terminated.
      std::memcpy(keys[0], page->contract.data(), std::min<std::size_t>(page->contract.size(), 100));
      UnsubscribeQuote(keys, 1);
    }
    return;
  }
  if (kind != 'G' && kind != 'O') return;
  std::lock_guard<std::mutex> lock(gridMutex_);
  std::erase_if(grids_, [&](const std::unique_ptr<GridPage>& page) { return text == page->Key(); });
}

// A successful read overwrites the values set through SetColourReference and SetThresholdRate;
// without a store, or when the read fails, the last values stand. The position-line flag is
// refreshed here as well, though it is not returned.
QuoteSettings QuoteHub::Settings() {
  if (settings_ != nullptr) {
    std::uint8_t block[82] = {};
    if (static_cast<korvane::ISettingsStore*>(settings_)->GetBaseQuoteCfg(block)) {
      colourRef_ = block[0];
      std::int32_t rate = 0;
      // Copied bytewise because the block is a plain byte array with no alignment guarantee for an
      // integer.
      std::memcpy(&rate, block + 24, 4);
      thresholdRate_ = rate;
      showPosLine_ = block[12] != 0;
    }
  }
  QuoteSettings out;
  out.colourRef = colourRef_;
  out.thresholdRate = thresholdRate_;
  return out;
}

}  // namespace quotehub
