// Grid and option pages: their rows and fields, the quotes and sorts that
// fill them, and the refresh thread that fades their highlighted cells.
#include "QuoteHub.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>

#include "DateMath.h"
#include "QuoteHubPages.h"

namespace quotehub {

using korvane::TGridCell;

// Applies quotes to the grid and option pages, recomputes those that changed and pushes their
// cells to spi_, with sorted row lists going the same way. gridMutex_ guards the pages, the sort
// tables and the push buffers, so the feed_ calls for contracts, history and sorts are made while
// it is free. Contract subscriptions are counted apart, under subMutex_, so that feed_ hears only
// of the first and the last user. A refresh thread repeats recompute and push for pages that still
// have highlighted cells.
GridPage* QuoteHub::FindGrid(const std::string& key) { return PageByKey(grids_, key); }

// The key of a plain grid gives null just as an unknown key does, and the cast is valid only
// because IsOption() was asked first. The pointer holds only while the caller keeps gridMutex_.
OptionPage* QuoteHub::FindOption(const std::string& key) {
  GridPage* page = FindGrid(key);
  return page != nullptr && page->IsOption() ? static_cast<OptionPage*>(page) : nullptr;
}

// The copies go into buffers shared by all pages, so the caller must hold gridMutex_ until the
// callbacks return. A handler must not call back into a method that takes that mutex. For an
// option page the order is cells, put cells, then option rows.
void QuoteHub::PushCells(GridPage& page, bool redraw) {
  korvane::QuoteHubSPI* spi = spi_;
  if (spi == nullptr) return;
  std::memcpy(pushBuffer_.data(), page.Cells(), sizeof(TGridCell) * korvane::kGridCells);
  spi->OnGridCells(page.Key(), pushBuffer_.data(), korvane::kGridCells, redraw);
  if (!page.IsOption()) return;
  auto& option = static_cast<OptionPage&>(page);
  std::memcpy(putBuffer_.data(), option.PutCells(), sizeof(TGridCell) * korvane::kGridCells);
  spi->OnOptionCells(page.Key(), putBuffer_.data(), korvane::kGridCells, redraw);
  PushOptionRows(option);
}

void QuoteHub::PushOptionRows(OptionPage& page) {
  korvane::QuoteHubSPI* spi = spi_;
  if (spi == nullptr) return;
  // The clamp makes the count fit both the vector size and the limit given to BuildOptionRows: -1
  // becomes 0 and 1500 becomes 1024.
  const std::int32_t strikes = std::clamp(feed_->GetStrikeCount(page.Series().c_str()), 0, 1024);
  // assign overwrites each row, so nothing is left over from the page pushed before.
  optionRows_.assign(static_cast<std::size_t>(strikes), korvane::TOptionRow{});
  const std::int32_t n = page.BuildOptionRows(optionRows_.data(), strikes);
  spi->OnOptionRows(page.Key(), optionRows_.data(), n);
}

void QuoteHub::SetPageFields(const char* key, const std::uint8_t* fields, std::int32_t count) {
  std::lock_guard<std::mutex> lock(gridMutex_);
  if (GridPage* page = FindGrid(KeyText(key))) page->SetFields(fields, count);
}

void QuoteHub::SetPageContracts(const char* key, const korvane::TPageRow* rows, std::int32_t count) {
  Settings();  // the colour reference, read with no lock of ours held
  std::lock_guard<std::mutex> lock(gridMutex_);
  GridPage* page = FindGrid(KeyText(key));
  if (page == nullptr || page->IsOption()) return;  // an option page takes its rows by SetOptionPage
  page->SetRows(rows, count, colourRef_);
  // The page now shows other rows, so redraw is true here; quotes and the refresh thread push with
  // false.
  PushCells(*page, true);
}

void QuoteHub::SetOptionPage(const char* key, const void* rows225, std::int32_t count) {
  Settings();  // the colour reference, read with no lock of ours held
  std::lock_guard<std::mutex> lock(gridMutex_);
  OptionPage* page = FindOption(KeyText(key));
  if (page == nullptr) return;
  page->SetOptionRows(static_cast<const korvane::TOptionPageRow*>(rows225), count, colourRef_);
  PushCells(*page, true);
}

// Works in three steps: copy the old figures under the lock, query feed_ without it, then look the
// page up again by key and store the result. A pointer from the first step may not be used in the
// last.
void QuoteHub::SetOptionPageContracts(const char* key, const char* underlying101, const char* series51) {
  const std::string text = KeyText(key);
  const std::string underlying = FixedText(underlying101, 100);
  double mean = 0, volatility = kDefaultVolatility;
  {
    std::lock_guard<std::mutex> lock(gridMutex_);
    OptionPage* page = FindOption(text);
    if (page == nullptr) return;
    const korvane::TOptionPageInfo old = page->Info();
    mean = old.Figures[0];
    volatility = old.Figures[1];
  }
  // The underlying's daily bars are read with no lock of ours held.
  const korvane::TContract* contract = nullptr;
  // The order of the tests matters: an empty underlying is never looked up, and contract is looked
  // at only after a count of at least 1.
  const bool found = !underlying.empty() &&
                     feed_->GetContracts("", underlying.c_str(), &contract, 1, false) >= 1 && contract != nullptr;
  korvane::TQuoteSnapshot snapshot{};
  const bool quoted = found && contract->Snapshot != nullptr && feed_->GetSnapshot(underlying.c_str(), &snapshot) >= 1;
  if (found) {
    std::vector<korvane::CltHisQuoteData> bars(100);
    const std::int32_t n = std::clamp(feed_->GetHisQuote(underlying.c_str(), 'D', 0, 0, 0, bars.data(), 100, 0), 0, 100);
    DailyVolatility(bars.data(), n, &mean, &volatility);
  }
  // Without a snapshot the info stays zeroed, and it still replaces the old one and is sent, so
  // the page does not keep figures of its former underlying.
  korvane::TOptionPageInfo info{};
  if (quoted) info = OptionInfo(snapshot, mean, volatility);
  std::lock_guard<std::mutex> lock(gridMutex_);
  OptionPage* page = FindOption(text);  // freed meanwhile: nothing to do
  if (page == nullptr) return;
  page->SetUnderlying(underlying.c_str(), series51, info);
  if (korvane::QuoteHubSPI* spi = spi_) spi->OnOptionPageInfo(page->Key(), info);
}

void QuoteHub::ResetPages(std::int32_t) { std::lock_guard<std::mutex> lock(gridMutex_); }

void QuoteHub::RefreshPage(const char* key, TGridCell* out, std::int32_t rows, std::int32_t columns) {
  Settings();  // the colour reference, read with no lock of ours held
  const std::string text = KeyText(key);
  std::lock_guard<std::mutex> lock(gridMutex_);
  bool copied = false;
  for (auto& page : grids_) {
    if (text != page->Key()) continue;
    page->Recompute(colourRef_);
    // Several pages may match the key. Each is recomputed, but out takes the block of the first
    // one only.
    if (!copied) page->CopyBlock(out, rows, columns);
    copied = true;
  }
}

// Counts the users of each contract and passes on only those that had none. If two panels show one
// contract, the first call takes its count from 0 to 1 and reaches feed_, the second makes it 2
// and does not.
void QuoteHub::SubscribeQuote(const char (*contracts)[101], std::int32_t count) {
  if (contracts == nullptr || count <= 0) return;
  std::vector<std::array<char, 101>> fresh;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string text = FixedText(contracts[i], 100);
      if (quoteRefs_[text]++ == 0) {
        // The entry starts zeroed and the text is at most 100 bytes, so the last byte stays a
        // terminator. The arrays lie end to end in the vector, which is what the cast below relies
        // on.
        std::array<char, 101> entry{};
        std::memcpy(entry.data(), text.data(), text.size());
        fresh.push_back(entry);
      }
    }
  }
  // One call carries all the new contracts, after subMutex_ is released.
  if (!fresh.empty())
    feed_->SubscribeQuote(reinterpret_cast<const char(*)[101]>(fresh.data()), static_cast<std::int32_t>(fresh.size()),
                          this);
}

void QuoteHub::UnsubscribeQuote(const char (*contracts)[101], std::int32_t count) {
  if (contracts == nullptr || count <= 0) return;
  std::vector<std::array<char, 101>> released;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string text = FixedText(contracts[i], 100);
      const auto it = quoteRefs_.find(text);
      // A contract that was never subscribed is passed over, so feed_ gets no unsubscribe without
      // a matching subscribe.
      if (it == quoteRefs_.end()) continue;
      // A count of 1 is the last user: the entry goes and the contract is released. From 2 it only
      // drops to 1 and the subscription stays.
      if (it->second < 2) {
        quoteRefs_.erase(it);
        std::array<char, 101> entry{};
        std::memcpy(entry.data(), text.data(), text.size());
        released.push_back(entry);
      } else {
        --it->second;
      }
    }
  }
  if (!released.empty())
    feed_->UnsubscribeQuote(reinterpret_cast<const char(*)[101]>(released.data()),
                            static_cast<std::int32_t>(released.size()), this);
}

// A null change skips the grids, but panels and charts are still brought up to date. gridMutex_ is
// released before those passes, so PanelPass never waits for panelMutex_ while holding it.
void QuoteHub::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr) return;
  if (change != nullptr) {
    Settings();
    std::lock_guard<std::mutex> lock(gridMutex_);
    QuotePass(contract, change);
  }
  const std::string text = FixedText(contract->ContractNo, 100);
  PanelPass(text);
  ChartPass(text);
}

void QuoteHub::OnSpreadQuote(const void* spread, const korvane::TQuoteChange* change) {
  if (spread == nullptr) return;
  if (change != nullptr) {
    Settings();
    std::lock_guard<std::mutex> lock(gridMutex_);
    for (auto& page : grids_) {
      // The try stands inside the loop, so a page that throws is logged and the pages after it
      // still get the quote.
      try {
        // This has to come before the quote is applied, while the page still has its old values.
        page->SavePrevious(false);
        if (!page->ApplyStockQuote(spread, change)) continue;
        page->Recompute(colourRef_);
        PushCells(*page, false);
        page->OnTimer(false);
      } catch (const std::exception& e) {
        LogError("OnSpreadQuote", e.what());
      }
    }
  }
  // The contract text is read 51 bytes into the spread record, at most 100 bytes of it. The panels
  // get it even when change is null.
  const char* text = static_cast<const char*>(spread) + 51;
  PanelPass(FixedText(text, 100));
}

// The caller holds gridMutex_, which also covers the buffers PushCells fills.
void QuoteHub::QuotePass(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  for (auto& page : grids_) {
    try {
      page->SavePrevious(false);
      if (!page->ApplyQuote(contract, change)) continue;
      // A quote of the underlying sends the page's new info instead of its cells; any other quote
      // recomputes and pushes the cells.
      if (page->IsOption() && static_cast<OptionPage&>(*page).QuotedUnderlying()) {
        if (korvane::QuoteHubSPI* spi = spi_) spi->OnOptionPageInfo(page->Key(), static_cast<OptionPage&>(*page).Info());
      } else {
        page->Recompute(colourRef_);
        PushCells(*page, false);
      }
      // Called after the push, so what the client received is the state before this step.
      page->OnTimer(false);
      if (korvane::QuoteHubSPI* spi = spi_) {
        // Only 100 bytes are copied into the 101 zeroed ones, so the text is terminated even when
        // ContractNo fills its field.
        char text[101] = {};
        std::memcpy(text, contract->ContractNo, 100);
        spi->OnPageNotice(55, page->Key(), text);
      }
    } catch (const std::exception& e) {
      LogError("OnQuote", e.what());
    }
  }
}

void QuoteHub::SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) {
  const std::string text = KeyText(key);
  {
    // The answer may come before RequestSort returns its id: it is kept
    // while a request is under way and matched below.
    std::lock_guard<std::mutex> lock(gridMutex_);
    ++sortsUnderWay_;
  }
  std::int32_t id = 0;
  // No lock is held here, so an answer that arrives during the call can enter OnSortRsp and take
  // gridMutex_.
  const std::int32_t result = feed_->RequestSort(contracts, count, field, &id);
  bool answered = false;
  {
    std::lock_guard<std::mutex> lock(gridMutex_);
    --sortsUnderWay_;
    // A page has one current sort. A newer id overwrites the older one, whose rows OnSortRsp then
    // drops.
    sortIds_[text] = id;
    answered = earlyAnswers_.erase(id) != 0;
    // With no request under way, the ids still kept belong to nobody here and would only fill the
    // set.
    if (sortsUnderWay_ == 0) earlyAnswers_.clear();
  }
  // Runs when the request returned 0 or its answer came early. OnSortRsp can match the id only now
  // that it is stored.
  if (result == 0 || answered) OnSortRsp(id);
}

void QuoteHub::OnSortRsp(std::int32_t id) {
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> lock(gridMutex_);
    for (const auto& [key, stored] : sortIds_) {
      if (stored == id) keys.push_back(key);
    }
    if (keys.empty()) {
      // An id without a page is kept only while a request could still claim it, and at most 64 are
      // kept; otherwise it is ignored.
      if (sortsUnderWay_ > 0 && earlyAnswers_.size() < 64) earlyAnswers_.insert(id);
      return;
    }
  }
  // Rows are fetched with no lock of ours held: MarketFeed takes its own.
  std::vector<korvane::TSortRow> rows;
  const std::int32_t expected = feed_->GetSortCount(id);
  // The expected count only sizes the first allocation, up to 1048576 rows. The loop below reads
  // until the feed runs out, whatever the count said.
  if (expected > 0) rows.reserve(static_cast<std::size_t>(std::min(expected, 1 << 20)));
  std::vector<korvane::TSortRow> batch(1024);
  char from[101] = {};
  // Each batch goes on from the last contract of the one before, and a short batch ends the loop.
  // 2500 rows take batches of 1024, 1024 and 452; exactly 1024 rows take a second call that
  // returns 0.
  for (;;) {
    const std::int32_t n = std::clamp(feed_->GetSortRows(id, from, batch.data(), 1024), 0, 1024);
    rows.insert(rows.end(), batch.begin(), batch.begin() + n);
    if (n < 1024) break;
    std::memcpy(from, batch[1023].ContractNo, 100);
  }
  std::lock_guard<std::mutex> lock(gridMutex_);
  korvane::QuoteHubSPI* spi = spi_;
  if (spi == nullptr) return;
  for (const std::string& key : keys) {
    const auto it = sortIds_.find(key);
    if (it == sortIds_.end() || it->second != id) continue;  // sorted again meanwhile
    spi->OnGridRows(key.c_str(), rows.data(), static_cast<std::int32_t>(rows.size()));
  }
}

void QuoteHub::RefreshPass() {
  Settings();  // the colour reference, read with no lock of ours held
  std::lock_guard<std::mutex> lock(gridMutex_);
  korvane::QuoteHubSPI* spi = spi_;
  if (spi == nullptr) return;
  for (auto& page : grids_) {
    try {
      bool lit;
      {
        // The page's lock covers only the test and is released before Recompute, which the other
        // methods here also call without it.
        std::lock_guard<std::mutex> pageLock(page->Lock());
        lit = page->HasHighlight();
      }
      if (!lit) continue;
      page->Recompute(colourRef_);
      // The cells are copied before OnTimer(true) and sent after it, so the client sees them as
      // recomputed. Option rows are not sent on this path.
      std::memcpy(pushBuffer_.data(), page->Cells(), sizeof(TGridCell) * korvane::kGridCells);
      if (page->IsOption())
        std::memcpy(putBuffer_.data(), static_cast<OptionPage&>(*page).PutCells(), sizeof(TGridCell) * korvane::kGridCells);
      page->OnTimer(true);
      spi->OnGridCells(page->Key(), pushBuffer_.data(), korvane::kGridCells, false);
      if (page->IsOption()) spi->OnOptionCells(page->Key(), putBuffer_.data(), korvane::kGridCells, false);
    } catch (const std::exception& e) {
      LogError("refresh", e.what());
    }
  }
}

void QuoteHub::StartRefresh() {
  std::lock_guard<std::mutex> lock(refreshMutex_);
  // A joinable thread is already running or waiting to be joined, and assigning over it would end
  // the process. Once refreshStop_ is set no new thread starts.
  if (!refreshThread_ || refresh_.joinable() || refreshStop_) return;
  refresh_ = std::thread([this] { RefreshLoop(); });
}

void QuoteHub::RefreshLoop() {
  std::unique_lock<std::mutex> lock(refreshMutex_);
  // wait_for returns the predicate: false after 500 ms runs another pass, true ends the thread.
  // The flag is tested before sleeping, so a stop set during a pass is seen at once.
  while (!refreshWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return refreshStop_; })) {
    // A pass runs without refreshMutex_, so whoever sets the stop flag under it need not wait for
    // the pass.
    lock.unlock();
    try {
      RefreshPass();
    } catch (const std::exception& e) {
      LogError("refresh", e.what());
    }
    lock.lock();
  }
}

}  // namespace quotehub
