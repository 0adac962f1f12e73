#include "QuoteHub.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include <korvane/SettingsStoreApi.h>

#include "DateMath.h"
#include "FixedText.h"

namespace quotehub {

using korvane::text::FixedText;
using korvane::TGridCell;

namespace {

std::string KeyText(const char* key) { return FixedText(key, 20); }

void LogError(const char* where, const char* what) { std::fprintf(stderr, "QuoteHub %s: %s\n", where, what); }

// One lookup for every kind of page the hub holds: by the key the client named it with, or by its serial.
template <class Page>
Page* PageByKey(const std::vector<std::unique_ptr<Page>>& pages, const std::string& key) {
  for (const auto& page : pages)
    if (key == page->Key()) return page.get();
  return nullptr;
}

template <class Page>
Page* PageBySerial(const std::vector<std::unique_ptr<Page>>& pages, std::uint64_t serial) {
  for (const auto& page : pages)
    if (page->Serial() == serial) return page.get();
  return nullptr;
}

}  // namespace

QuoteHub::QuoteHub(korvane::IVornApi* feed, Clock clock, bool refreshThread, void* settings)
    : feed_(feed),
      clock_(std::move(clock)),
      refreshThread_(refreshThread),
      pushBuffer_(korvane::kGridCells),
      putBuffer_(korvane::kGridCells) {
  settings_ = settings;
  if (feed_ != nullptr) feed_->RegisterFuncSpi(this);
}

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

GridPage* QuoteHub::FindGrid(const std::string& key) { return PageByKey(grids_, key); }

OptionPage* QuoteHub::FindOption(const std::string& key) {
  GridPage* page = FindGrid(key);
  return page != nullptr && page->IsOption() ? static_cast<OptionPage*>(page) : nullptr;
}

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
  const std::int32_t strikes = std::clamp(feed_->GetStrikeCount(page.Series().c_str()), 0, 1024);
  optionRows_.assign(static_cast<std::size_t>(strikes), korvane::TOptionRow{});
  const std::int32_t n = page.BuildOptionRows(optionRows_.data(), strikes);
  spi->OnOptionRows(page.Key(), optionRows_.data(), n);
}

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
  StartRefresh();
  std::lock_guard<std::mutex> lock(gridMutex_);
  if (kind == 'G') grids_.push_back(std::make_unique<GridPage>(feed_, KeyText(key).c_str(), clock_));
  else grids_.push_back(std::make_unique<OptionPage>(feed_, KeyText(key).c_str(), clock_));
}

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
      std::memcpy(keys[0], page->contract.data(), std::min<std::size_t>(page->contract.size(), 100));
      UnsubscribeQuote(keys, 1);
    }
    return;
  }
  if (kind != 'G' && kind != 'O') return;
  std::lock_guard<std::mutex> lock(gridMutex_);
  std::erase_if(grids_, [&](const std::unique_ptr<GridPage>& page) { return text == page->Key(); });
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
  const bool found = !underlying.empty() &&
                     feed_->GetContracts("", underlying.c_str(), &contract, 1, false) >= 1 && contract != nullptr;
  korvane::TQuoteSnapshot snapshot{};
  const bool quoted = found && contract->Snapshot != nullptr && feed_->GetSnapshot(underlying.c_str(), &snapshot) >= 1;
  if (found) {
    std::vector<korvane::CltHisQuoteData> bars(100);
    const std::int32_t n = std::clamp(feed_->GetHisQuote(underlying.c_str(), 'D', 0, 0, 0, bars.data(), 100, 0), 0, 100);
    DailyVolatility(bars.data(), n, &mean, &volatility);
  }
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
    if (!copied) page->CopyBlock(out, rows, columns);
    copied = true;
  }
}

void QuoteHub::SubscribeQuote(const char (*contracts)[101], std::int32_t count) {
  if (contracts == nullptr || count <= 0) return;
  std::vector<std::array<char, 101>> fresh;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string text = FixedText(contracts[i], 100);
      if (quoteRefs_[text]++ == 0) {
        std::array<char, 101> entry{};
        std::memcpy(entry.data(), text.data(), text.size());
        fresh.push_back(entry);
      }
    }
  }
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
      if (it == quoteRefs_.end()) continue;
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

void QuoteHub::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr) return;
  if (change != nullptr) {
    Settings();
    std::lock_guard<std::mutex> lock(gridMutex_);
    QuotePass(contract, change);
  }
  PanelPass(FixedText(contract->ContractNo, 100));
}

void QuoteHub::OnSpreadQuote(const void* spread, const korvane::TQuoteChange* change) {
  if (spread == nullptr) return;
  if (change != nullptr) {
    Settings();
    std::lock_guard<std::mutex> lock(gridMutex_);
    for (auto& page : grids_) {
      try {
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
  const char* text = static_cast<const char*>(spread) + 51;
  PanelPass(FixedText(text, 100));
}

void QuoteHub::QuotePass(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  for (auto& page : grids_) {
    try {
      page->SavePrevious(false);
      if (!page->ApplyQuote(contract, change)) continue;
      if (page->IsOption() && static_cast<OptionPage&>(*page).QuotedUnderlying()) {
        if (korvane::QuoteHubSPI* spi = spi_) spi->OnOptionPageInfo(page->Key(), static_cast<OptionPage&>(*page).Info());
      } else {
        page->Recompute(colourRef_);
        PushCells(*page, false);
      }
      page->OnTimer(false);
      if (korvane::QuoteHubSPI* spi = spi_) {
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
  const std::int32_t result = feed_->RequestSort(contracts, count, field, &id);
  bool answered = false;
  {
    std::lock_guard<std::mutex> lock(gridMutex_);
    --sortsUnderWay_;
    sortIds_[text] = id;
    answered = earlyAnswers_.erase(id) != 0;
    if (sortsUnderWay_ == 0) earlyAnswers_.clear();
  }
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
      if (sortsUnderWay_ > 0 && earlyAnswers_.size() < 64) earlyAnswers_.insert(id);
      return;
    }
  }
  // Rows are fetched with no lock of ours held: MarketFeed takes its own.
  std::vector<korvane::TSortRow> rows;
  const std::int32_t expected = feed_->GetSortCount(id);
  if (expected > 0) rows.reserve(static_cast<std::size_t>(std::min(expected, 1 << 20)));
  std::vector<korvane::TSortRow> batch(1024);
  char from[101] = {};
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
        std::lock_guard<std::mutex> pageLock(page->Lock());
        lit = page->HasHighlight();
      }
      if (!lit) continue;
      page->Recompute(colourRef_);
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
  if (!refreshThread_ || refresh_.joinable() || refreshStop_) return;
  refresh_ = std::thread([this] { RefreshLoop(); });
}

void QuoteHub::RefreshLoop() {
  std::unique_lock<std::mutex> lock(refreshMutex_);
  while (!refreshWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return refreshStop_; })) {
    lock.unlock();
    try {
      RefreshPass();
    } catch (const std::exception& e) {
      LogError("refresh", e.what());
    }
    lock.lock();
  }
}

// ---- chart pages ----------------------------------------------------------

ChartPage* QuoteHub::FindChart(const std::string& key) { return PageByKey(charts_, key); }

ChartPage* QuoteHub::FindChart(std::uint64_t serial) { return PageBySerial(charts_, serial); }

template <class Id>
bool QuoteHub::CopyChartRequest(const Id& id, ChartRequest* out) {
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(id);
  if (page == nullptr) return false;
  *out = page->Request();
  return true;
}

void QuoteHub::AddPair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                       const std::string& key) {
  const auto range = pairs.equal_range(contract);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == key) return;
  pairs.emplace(contract, key);
}

void QuoteHub::LoadChart(std::uint64_t serial) {
  ChartRequest request;
  if (!CopyChartRequest(serial, &request)) return;
  if (request.dayMode) {
    LoadDayChart(serial, request);
    return;
  }
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  const std::int32_t max = std::clamp(request.count, 0, kChartReadBars);
  auto read = [&](std::int32_t offset) {
    return max < 1 ? 0
                   : std::clamp(feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 0,
                                                   std::max(offset, 0), bars.data(), max, request.flag ? 1 : 0),
                                0, max);
  };
  const std::int32_t asked = request.offset;
  std::int32_t n = 0;
  if (request.rangeMode) {
    n = ReadRange(request, bars.data(), kChartReadBars);
  } else if (request.fixedRange) {
    n = std::clamp(feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, request.start, request.end,
                                          request.slice, 0, bars.data(), kChartReadBars, request.flag ? 1 : 0),
                   0, kChartReadBars);
  } else {
    n = read(asked);
    // Scrolled back past the oldest bar: fewer than the limit came, so the
    // offset moves towards the newest bar to show the limit's worth.
    if (n > 0 && asked >= 1 && n < request.count && n < request.limit) {
      request.offset = std::max(asked + n - request.limit, 0);
      n = read(request.offset);
    }
  }
  if (n > 0 && request.fixedRange) {
    // The page starts Limit bars before the range's end (the newest bar
    // read when the range is open): MarketFeed counts the bars up to it.
    const std::uint64_t bound = request.end != 0 ? request.end : bars[0].DateTimeStamp;
    const std::int32_t total =
        std::clamp(feed_->CountHisQuoteEx(request.contract.c_str(), request.kind, request.slice, bound), 0,
                   kMaxCountedBars);
    request.offset = std::clamp(total - std::max(request.limit, 0), 0, total);
  }
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request);  // Current: the offset used
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return;
  // Unless the client moved the page meanwhile, it keeps the corrected offset.
  if (page->Request().offset == asked) page->MutableRequest().offset = request.offset;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->Replace(bars.data(), n, snapshot);
  page->Push(false);
}

std::int32_t QuoteHub::ReadRange(const ChartRequest& request, korvane::CltHisQuoteData* out, std::int32_t max) {
  // The window travels as its start and end dates and times of day.
  const auto date = [](std::uint64_t at) { return static_cast<std::int32_t>(at / kDateScale); };
  const auto time = [](std::uint64_t at) { return static_cast<std::int32_t>(at % kDateScale); };
  std::int32_t n = feed_->GetHisQuoteEx(request.contract.c_str(), request.kind, date(request.start),
                                        time(request.start), date(request.end), time(request.end), request.slice,
                                        request.offset, request.flag ? 1 : 0, out, max);
  // A source that composes no range answers nothing: the window's bars
  // from its start point up to its end.
  if (n <= 0)
    n = feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, request.start, request.end, request.slice, 0,
                               out, max, request.flag ? 1 : 0);
  return std::clamp(n, 0, max);
}

std::vector<korvane::TTimeSlot> QuoteHub::DayMinutes(const std::string& contract, std::uint32_t day) {
  std::vector<korvane::TTimeSlot> out;
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) < 1 || found == nullptr ||
      found->Commodity == nullptr)
    return out;
  char commodity[21] = {};
  std::memcpy(commodity, found->Commodity->Core.CommodityNo, 20);
  const std::int32_t n = std::clamp(feed_->GetContractTimeBucketCount(commodity, day), 0, 1440);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const void* slot = feed_->GetContractTimeBuckets(commodity, i, day);
    if (slot == nullptr) break;
    korvane::TTimeSlot copy;
    std::memcpy(&copy, slot, sizeof copy);
    if (copy.Kind == '2') continue;  // an opening point, no minute of its own
    out.push_back(copy);
  }
  return out;
}

DaySeries QuoteHub::AssembleFor(const std::string& contract, const std::vector<std::uint32_t>& days,
                                const korvane::CltHisQuoteData* newestFirst, std::int32_t count) {
  constexpr std::int32_t kDailyBars = 100;
  std::vector<korvane::CltHisQuoteData> daily(kDailyBars);
  const std::int32_t dailyCount =
      std::clamp(feed_->GetHisQuote(contract.c_str(), 'D', 1, 0, 0, daily.data(), kDailyBars, 0), 0, kDailyBars);
  double preSettle = 0;
  korvane::TQuoteSnapshot snapshot;
  if (feed_->GetSnapshot(contract.c_str(), &snapshot) >= 1 && snapshot.Fields[korvane::kFieldPreSettle].Set != 0)
    std::memcpy(&preSettle, snapshot.Fields[korvane::kFieldPreSettle].Value, 8);
  DayInputs in;
  in.days = days;
  in.minutes = [&](std::uint32_t day) { return DayMinutes(contract, day); };
  in.reference = [&](std::uint32_t day) { return DayReference(daily.data(), dailyCount, day, preSettle); };
  return AssembleDays(newestFirst, count, in);
}

void QuoteHub::LoadDayChart(std::uint64_t serial, const ChartRequest& request) {
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  const std::int32_t max = std::clamp(request.count, 0, kChartReadBars);
  const std::int32_t n =
      max < 1 ? 0
              : std::clamp(feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 0,
                                              std::max(request.offset, 0), bars.data(), max, request.flag ? 1 : 0),
                           0, max);
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request);
  // The series ends with the snapshot's trading day while its first minute
  // has not traded yet.
  std::uint64_t stamp = 0;
  if (snapshot.UpdateTime.Set != 0) std::memcpy(&stamp, snapshot.UpdateTime.Value, 8);
  std::uint32_t snapshotDay = 0;
  if (stamp != 0) {
    const std::uint64_t trading = feed_->GetTradingDate(request.contract.c_str(), stamp);
    snapshotDay = static_cast<std::uint32_t>(trading >= 19000101 && trading <= 99991231 ? trading : stamp / kDateScale);
  }
  const std::uint32_t anchor = ChooseAnchor(n > 0 ? &bars[0] : nullptr, stamp, snapshotDay);
  std::vector<std::uint32_t> days = ListDays(bars.data(), n, anchor, request.days);
  DaySeries series = AssembleFor(request.contract, days, bars.data(), n);
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr || !page->Request().dayMode) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->SetDaySeries(std::move(series), std::move(days), snapshot);
  page->Push(false);
}

void QuoteHub::NewestBar(std::uint64_t serial) {
  ChartRequest request;
  if (!CopyChartRequest(serial, &request)) return;
  korvane::CltHisQuoteData bar{};
  if (feed_->GetHisQuote(request.contract.c_str(), request.kind, request.slice, 1, std::max(request.offset, 0), &bar, 1,
                         request.flag ? 1 : 0) != 1)
    return;
  const korvane::TChartSnapshot snapshot = ReadChartSnapshot(feed_, request);
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) return;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->SetSnapshot(snapshot);
    if (page->MergeNewest(bar)) {
      page->Push(true);
      return;
    }
  }
  // A day series at its newest minute, or a new day: assembled afresh.
  LoadChart(serial);
}

bool QuoteHub::SubscribeKLine(const char* contract, std::uint8_t kind, std::int32_t slice, std::int32_t count,
                              std::int32_t offset, const char* key, bool tickRange, std::int32_t value1,
                              std::int32_t value2, bool flag) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(klinePairs_, text, pageKey);
  }
  ChartRequest request;
  request.contract = text;
  request.kind = tickRange ? 'B' : static_cast<char>(kind);
  request.slice = slice;
  request.offset = offset;
  request.count = count;
  request.value1 = value1;
  request.value2 = value2;
  request.limit = value2;
  request.flag = flag;
  request.tickRange = tickRange;
  request.dayMode = tickRange;
  request.days = std::clamp(value1, 1, kMaxChartDays);
  std::uint64_t serial = 0;
  bool replay = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      page->SetRequest(request);
      serial = page->Serial();
      replay = page->replay;
    }
  }
  if (replay) {
    // The replay's page shows the bars replayed so far and the trade points
    // read from the bars not yet replayed (in bar and in tick replay).
    ReloadReplayChart();
    korvane::IReviewApi* review = review_;
    const std::int32_t count = review != nullptr ? std::max(review->GetBarCount(), 0) : 0;
    PushReviewTrades(std::max(count - lastReplayedBar_.load(), 0));
    return false;
  }
  if (serial == 0) {
    std::uint64_t panel = 0;
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      PanelPage* page = FindPanel(pageKey);
      if (page != nullptr && page->replay) return false;
      if (page != nullptr) panel = page->Serial();
    }
    if (panel != 0) {
      std::int32_t id = 0;
      if (feed_->SubscribeHisQuote(text.c_str(), request.kind, slice, count + std::max(offset, 0), &id, this,
                                   flag ? 1 : 0) == 2 &&
          spi_ != nullptr) {
        LoadPanel(panel);
        std::lock_guard<std::mutex> lock(panelMutex_);
        if (PanelPage* page = FindPanel(panel)) {
          std::lock_guard<std::mutex> pageLock(page->Lock());
          RecomputePanel(*page, false);
        }
      }
      return false;
    }
  }
  // MarketFeed is called with none of our locks held: its callbacks take them.
  std::int32_t id = 0;
  const std::int32_t held = feed_->SubscribeHisQuote(text.c_str(), request.kind, slice, count + std::max(offset, 0), &id,
                                                     this, flag ? 1 : 0);
  // A day series opens each day at the previous day's daily bar: those are
  // subscribed before the first assembly so that held ones are used.
  if (serial != 0 && tickRange) feed_->SubscribeHisQuote(text.c_str(), 'D', 1, 1200, &id, this, 0);
  if (serial != 0 && held == 2) LoadChart(serial);
  if (serial != 0) {
    PushMarks(serial);
    PushPositions(serial);
    RefreshSeries(serial);
  }
  return false;
}

bool QuoteHub::AddKLineSeries(const char* contract, std::int32_t id, std::int32_t firstLow, std::int32_t firstHigh,
                              std::int32_t lastLow, std::int32_t lastHigh, const char* key) {
  if (contract == nullptr) return false;
  // A series' bars go to the client under its id, and the page's own bars
  // under 0: a series numbered 0 would replace the chart's bars there.
  if (id == 0) {
    LogError("AddKLineSeries", "series id 0 is the page's own bars: refused");
    return false;
  }
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(klinePairs_, text, pageKey);
  }
  auto time = [](std::int32_t low, std::int32_t high) {
    return (std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | static_cast<std::uint32_t>(low);
  };
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(pageKey);
    if (page == nullptr) return true;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->AddSeries(id, SeriesEntry{text, time(firstLow, firstHigh), time(lastLow, lastHigh)});
    serial = page->Serial();
  }
  RefreshSeries(serial);
  return true;
}

bool QuoteHub::RefreshSeries(std::uint64_t serial) {
  std::map<std::int32_t, SeriesEntry> series;
  ChartRequest request;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr || page->replay) return true;
    request = page->Request();
    std::lock_guard<std::mutex> pageLock(page->Lock());
    series = page->Series();
  }
  for (const auto& [id, entry] : series) {
    std::int32_t requestId = 0;
    const std::int32_t answer =
        request.dayMode
            ? feed_->SubscribeHisQuote(entry.contract.c_str(), request.kind, request.slice,
                                       request.count + std::max(request.offset, 0), &requestId, this,
                                       request.flag ? 1 : 0)
            : feed_->SubscribeHisQuoteFrom(entry.contract.c_str(), request.kind, entry.first, &requestId, this,
                                           request.flag ? 1 : 0);
    if (answer == 3) return false;
    if (answer == 2) LoadSeries(serial, id);
  }
  return true;
}

void QuoteHub::LoadSeries(std::uint64_t serial, std::int32_t id) {
  SeriesEntry entry;
  ChartRequest request;
  std::vector<std::uint32_t> days;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) return;
    request = page->Request();
    std::lock_guard<std::mutex> pageLock(page->Lock());
    const auto it = page->Series().find(id);
    if (it == page->Series().end()) return;
    entry = it->second;
    days = page->DayList();
  }
  std::vector<korvane::CltHisQuoteData> bars(kChartReadBars);
  std::vector<korvane::CltHisQuoteData> shown;
  if (request.dayMode) {
    // Assembled over the page's trading days, minute by minute like the page.
    const std::int32_t max = std::clamp(request.count + std::max(request.offset, 0), 0, kChartReadBars);
    const std::int32_t n = std::clamp(feed_->GetHisQuote(entry.contract.c_str(), request.kind, request.slice, 0, 0,
                                                         bars.data(), max, request.flag ? 1 : 0),
                                      0, max);
    shown = AssembleFor(entry.contract, days, bars.data(), n).bars;
  }
  const std::int32_t n =
      request.dayMode ? 0
                      : std::clamp(feed_->GetHisQuoteFrom(entry.contract.c_str(), request.kind, entry.first, entry.last,
                                                          request.slice, 0, bars.data(), kChartReadBars,
                                                          request.flag ? 1 : 0),
                                   0, kChartReadBars);
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  if (page->FindSeries(entry.contract) != id) return;  // removed or replaced meanwhile
  page->PushSeries(id, request.dayMode ? shown : page->AlignSeries(bars.data(), n));
}

bool QuoteHub::UnsubscribeKLine(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    const auto range = klinePairs_.equal_range(text);
    auto it = std::find_if(range.first, range.second, [&](const auto& pair) { return pair.second == pageKey; });
    if (it == range.second) return false;
    klinePairs_.erase(it);
    last = klinePairs_.count(text) == 0;
  }
  bool chart = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->ClearBars();
      chart = true;
    }
  }
  if (chart) feed_->ClearReplay();  // with no lock of ours held
  std::string replayPanel;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    if (tickReplay_) replayPanel = replayPanel_;
  }
  if (!replayPanel.empty()) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(replayPanel)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      const std::uint32_t day = page->tradingDay;
      page->ResetContract();
      page->tradingDay = day;
    }
  }
  if (!last) return false;
  feed_->UnsubscribeHisQuote(text.c_str(), this);
  return true;
}

std::int32_t QuoteHub::GetKLineBars(const char* key, std::int32_t, korvane::CltHisQuoteData* out, std::int32_t count) {
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(KeyText(key));
  if (page == nullptr) return 0;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  return page->CopyBars(out, count);
}

void QuoteHub::OnHisQuote(const char* key, char kind, std::int32_t) {
  if (key == nullptr) return;
  const std::string text = FixedText(key, 100);
  if (kind == 0 || kind == 'T') {
    std::vector<std::uint64_t> panels;
    {
      std::lock_guard<std::mutex> lock(panelMutex_);
      if (spi_ != nullptr)
        for (auto& page : panels_)
          if (!page->replay && page->contract == text) panels.push_back(page->Serial());
    }
    for (std::uint64_t serial : panels) {
      try {
        if (kind == 'T') {
          LoadPanel(serial);
        } else {
          korvane::CltHisQuoteData tick{};
          if (feed_->GetHisQuote(text.c_str(), 'T', 0, 1, 0, &tick, 1, 1) != 1) continue;
          std::lock_guard<std::mutex> lock(panelMutex_);
          PanelPage* page = FindPanel(serial);
          if (page == nullptr || page->contract != text) continue;
          std::lock_guard<std::mutex> pageLock(page->Lock());
          page->MergeTicks(&tick, 1);
        }
        std::lock_guard<std::mutex> lock(panelMutex_);
        PanelPage* page = FindPanel(serial);
        if (page == nullptr) continue;
        std::lock_guard<std::mutex> pageLock(page->Lock());
        RecomputePanel(*page, kind == 0);
      } catch (const std::exception& e) {
        LogError("OnHisQuote", e.what());
      }
    }
  }
  std::vector<std::uint64_t> pages;
  std::vector<std::pair<std::uint64_t, std::int32_t>> series;  // pages showing the contract as a series
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (spi_ == nullptr) return;
    for (auto& page : charts_) {
      const ChartRequest& request = page->Request();
      if (page->replay) continue;  // fed by the replay
      if (kind == 0 ? request.contract == text : page->Follows(text.c_str(), kind)) {
        pages.push_back(page->Serial());
      } else if (request.contract != text) {
        std::lock_guard<std::mutex> pageLock(page->Lock());
        if (const std::int32_t id = page->FindSeries(text); id >= 0) series.emplace_back(page->Serial(), id);
      }
    }
  }
  const bool positions = kind == 0 && shared_ != nullptr && (Settings(), showPosLine_.load());
  for (std::uint64_t serial : pages) {
    try {
      if (kind == 0) NewestBar(serial);
      else LoadChart(serial);
      if (positions) PushPositions(serial);
    } catch (const std::exception& e) {
      LogError("OnHisQuote", e.what());
    }
  }
  for (const auto& [serial, id] : series) {
    try {
      LoadSeries(serial, id);
    } catch (const std::exception& e) {
      LogError("OnHisQuote", e.what());
    }
  }
}

void QuoteHub::OnHisQuoteFrom(const char* key, char kind, std::uint64_t, std::uint64_t, std::int32_t) {
  if (kind == 0) return;
  OnHisQuote(key, kind, 0);
}

bool QuoteHub::RequestHisData(const char* text, std::int32_t value) {
  if (text == nullptr) return false;
  std::int32_t out = 0;
  return feed_->RequestHisData(text, value, &out) != 0;
}

bool QuoteHub::SubscribeHisQuoteFrom(const char* key, std::int32_t startLow, std::int32_t startHigh) {
  const std::uint64_t startDate =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(startHigh)) << 32) | static_cast<std::uint32_t>(startLow);
  if (startDate > 99991231ull) return false;  // not a date: no date-time can be made of it
  ChartRequest request;
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(KeyText(key));
    if (page == nullptr) return false;
    ChartRequest& stored = page->MutableRequest();
    stored.fixedRange = true;
    stored.rangeMode = false;
    stored.start = startDate * kDateScale;
    stored.end = 0;
    request = stored;
    serial = page->Serial();
  }
  std::int32_t id = 0;
  if (feed_->SubscribeHisQuoteFrom(request.contract.c_str(), request.kind, request.start, &id, this,
                                   request.flag ? 1 : 0) == 2)
    LoadChart(serial);
  return true;
}

std::int32_t QuoteHub::GetHisQuoteFrom(const char* key, std::int64_t start, std::int64_t bound) {
  ChartRequest request;
  if (!CopyChartRequest(KeyText(key), &request)) return -1;
  std::vector<korvane::CltHisQuoteData> buffer(korvane::kHisQuoteFromBars);
  return std::clamp(feed_->GetHisQuoteFrom(request.contract.c_str(), request.kind, static_cast<std::uint64_t>(start),
                                           static_cast<std::uint64_t>(bound), request.slice, 1, buffer.data(),
                                           korvane::kHisQuoteFromBars, request.flag ? 1 : 0),
                    0, korvane::kHisQuoteFromBars);
}

// ---- settings -------------------------------------------------------------

QuoteSettings QuoteHub::Settings() {
  if (settings_ != nullptr) {
    std::uint8_t block[82] = {};
    if (static_cast<korvane::ISettingsStore*>(settings_)->GetBaseQuoteCfg(block)) {
      colourRef_ = block[0];
      std::int32_t rate = 0;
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

// ---- panel pages -----------------------------------------------------------

PanelPage* QuoteHub::FindPanel(const std::string& key) { return PageByKey(panels_, key); }

PanelPage* QuoteHub::FindPanel(std::uint64_t serial) { return PageBySerial(panels_, serial); }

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
    if (page->ticksLoaded) max = kPanelDayTicks;
  }
  // MarketFeed's ticks are read with no lock of ours held.
  std::vector<korvane::CltHisQuoteData> ticks(static_cast<std::size_t>(max));
  const std::int32_t n = std::clamp(feed_->GetHisQuote(contract.c_str(), 'T', 0, 0, 0, ticks.data(), max, 0), 0, max);
  std::lock_guard<std::mutex> lock(panelMutex_);
  PanelPage* page = FindPanel(serial);
  if (page == nullptr || page->contract != contract) return;  // freed or rebound meanwhile
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->MergeTicks(ticks.data(), n);
}

void QuoteHub::PanelPass(const std::string& contract) {
  const QuoteSettings settings = Settings();
  std::lock_guard<std::mutex> lock(panelMutex_);
  for (auto& page : panels_) {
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
    page->ticksRunning = page->ticksLoaded = false;
    old = page->contract;
    serial = page->Serial();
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
      std::memset(keys[0], 0, sizeof keys[0]);
      std::memcpy(keys[0], text.data(), text.size());
      SubscribeQuote(keys, 1);
      std::int32_t id = 0;
      feed_->SubscribeHisQuote(text.c_str(), 'T', 0, kPanelTicks, &id, this, 0);
    }
  }
  const QuoteSettings settings = Settings();
  std::lock_guard<std::mutex> lock(panelMutex_);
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
    contract = page->contract;
  }
  SubscribeKLine(contract.c_str(), 'T', 0, 2400, 0, key, false, 1, -1, true);
}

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
    page->ticksLoaded = true;
  }
  std::uint64_t start = 0, end = 0;
  if (!SessionWindow(contract, day, &start, &end)) start = std::uint64_t{day} * kDateScale;
  if (!replay) {
    std::int32_t id = 0;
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
    if (mode == 2) page->bigOnly = flag;
    page->Reset();
    if (page->replay) return true;
    if (mode == 0) page->Refresh(feed_, Settings());
    else reload = true;
  }
  if (reload) GetPanelTicks(key);
  return true;
}

bool QuoteHub::SetDealStatMode(const char* key) {
  SetPanelMode(key, 0, false);
  return false;
}
bool QuoteHub::SetDealRowsMode(const char* key) { return SetPanelMode(key, 1, false); }
bool QuoteHub::SetDealSummaryMode(const char* key, bool flag) { return SetPanelMode(key, 2, flag); }

// ---- sessions, time lines and tick ranges ------------------------------------

bool QuoteHub::SessionWindow(const std::string& contract, std::uint32_t date, std::uint64_t* start,
                             std::uint64_t* end) {
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr) {
    const char* commodity = found->Commodity->Core.CommodityNo;
    const std::int32_t n = feed_->GetTimeBucketCount(commodity, date);
    if (n < 1) return false;
    const void* first = feed_->GetTimeBuckets(commodity, 0, date);
    const void* last = feed_->GetTimeBuckets(commodity, n - 1, date);
    if (first == nullptr || last == nullptr) return false;
    *start = SessionDateTime(date, first);
    *end = SessionDateTime(date, last);
    return true;
  }
  // A session record is a pair of u16 minutes of the day: the window runs
  // from the first record's start to the last record's end.
  const std::int32_t n = feed_->GetSessionCount(contract.c_str());
  if (n < 1) return false;
  const std::uint16_t* first = feed_->GetSession(contract.c_str(), 0);
  const std::uint16_t* last = feed_->GetSession(contract.c_str(), n - 1);
  if (first == nullptr || last == nullptr) return false;
  auto at = [date](std::uint16_t minutes) {
    const std::uint32_t m = minutes % 1440;
    return std::uint64_t{date} * kDateScale + std::uint64_t{m / 60} * 10000000ull + std::uint64_t{m % 60} * 100000ull;
  };
  std::uint16_t begin = 0, finish = 0;
  std::memcpy(&begin, first, 2);
  std::memcpy(&finish, reinterpret_cast<const char*>(last) + 2, 2);
  *start = at(begin);
  *end = at(finish);
  return true;
}

bool QuoteHub::ReleasePair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                           const std::string& key, bool* last) {
  std::lock_guard<std::mutex> lock(chartSubMutex_);
  const auto range = pairs.equal_range(contract);
  auto it = std::find_if(range.first, range.second, [&](const auto& pair) { return pair.second == key; });
  if (it == range.second) return false;
  pairs.erase(it);
  *last = pairs.count(contract) == 0;
  return true;
}

void QuoteHub::LoadTimeLine(std::uint64_t serial) {
  ChartRequest request;
  if (!CopyChartRequest(serial, &request)) return;
  std::vector<korvane::TTimeLinePoint> points(kChartReadBars);
  const std::int32_t n = std::clamp(feed_->GetTimeLine(request.contract.c_str(), request.kind, request.slice, 0, 0, 0,
                                                       points.data(), kChartReadBars),
                                    0, kChartReadBars);
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->SetPoints(points.data(), n);
  page->PushTimeLine();
}

bool QuoteHub::SubscribeTimeLine(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                 const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(timePairs_, text, pageKey);
  }
  std::int32_t id = 0;
  const std::int32_t held = feed_->SubscribeTimeLine(text.c_str(), a, b, static_cast<std::uint32_t>(c + d), &id, this);
  if (held == 2) {
    std::uint64_t serial = 0;
    {
      std::lock_guard<std::mutex> lock(chartMutex_);
      if (ChartPage* page = FindChart(pageKey)) {
        if (page->Request().contract.empty()) page->MutableRequest().contract = text;
        serial = page->Serial();
      }
    }
    if (serial != 0) LoadTimeLine(serial);
  }
  return true;
}

bool QuoteHub::UnsubscribeTimeLine(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  bool last = false;
  if (!ReleasePair(timePairs_, text, KeyText(key), &last) || !last) return false;
  feed_->UnsubscribeTimeLine(text.c_str(), this);
  return true;
}

void QuoteHub::OnTimeLine(const char* key, std::int32_t all, std::int32_t) {
  if (key == nullptr) return;
  const std::string text = FixedText(key, 100);
  std::vector<std::pair<std::uint64_t, ChartRequest>> pages;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (spi_ == nullptr) return;
    for (auto& page : charts_)
      if (page->Request().contract == text) pages.emplace_back(page->Serial(), page->Request());
  }
  for (const auto& [serial, request] : pages) {
    if (all != 0) {
      LoadTimeLine(serial);
      continue;
    }
    korvane::TTimeLinePoint point{};
    if (feed_->GetTimeLine(text.c_str(), request.kind, request.slice, 1, 0, 0, &point, 1) != 1) continue;
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(serial);
    if (page == nullptr) continue;
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->MergePoint(point);
    page->PushTimeLine();
  }
}

bool QuoteHub::SubscribeDealTicks(const char* contract, std::int32_t tradingDate, std::int32_t, std::int32_t count,
                                  const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  {
    std::lock_guard<std::mutex> lock(chartSubMutex_);
    AddPair(tickPairs_, text, pageKey);
  }
  const std::uint32_t date = tradingDate > 0 ? static_cast<std::uint32_t>(tradingDate) : 0;
  std::uint64_t start = 0, end = 0;
  SessionWindow(text, date, &start, &end);
  ChartRequest request;
  request.contract = text;
  request.kind = 'B';
  request.slice = 1;
  request.offset = count;
  request.tickRange = true;
  request.rangeMode = true;
  request.fixedRange = false;
  request.start = start;
  request.end = end;
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(pageKey)) {
      page->SetRequest(request);
      serial = page->Serial();
    }
  }
  if (serial == 0) return true;
  std::int32_t id = 0;
  if (feed_->SubscribeHisQuoteEx(text.c_str(), 'B', start, static_cast<std::int32_t>(end / kDateScale),
                                 static_cast<std::int32_t>(end % kDateScale), &id, this) == 2)
    LoadChart(serial);
  return true;
}

bool QuoteHub::UnsubscribeDealTicks(const char* contract, const char* key) {
  if (contract == nullptr) return false;
  const std::string text = FixedText(contract, 100);
  const std::string pageKey = KeyText(key);
  bool last = false;
  if (!ReleasePair(tickPairs_, text, pageKey, &last) || !last) return false;
  ChartRequest request;
  const bool chart = CopyChartRequest(pageKey, &request);
  if (chart)
    feed_->UnsubscribeHisQuoteEx(text.c_str(), request.kind, static_cast<std::int32_t>(request.start / kDateScale),
                                 static_cast<std::int32_t>(request.start % kDateScale),
                                 static_cast<std::int32_t>(request.end / kDateScale),
                                 static_cast<std::int32_t>(request.end % kDateScale), this);
  return true;
}

// ---- review replay -----------------------------------------------------------

void QuoteHub::SetReviewApi(korvane::IReviewApi* review) {
  if (korvane::IReviewApi* old = review_.exchange(review)) old->UnregisterSpi(this);
  if (review != nullptr) review->RegisterSpi(this);
}

std::string QuoteHub::ReplayChartKey() {
  std::lock_guard<std::mutex> lock(reviewMutex_);
  return replayChart_;
}

bool QuoteHub::StartReview(const char* chartKey, const char* panelKey, bool tickReplay) {
  const std::string chart = KeyText(chartKey), panel = KeyText(panelKey);
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    replayChart_ = chart;
    replayPanel_ = panel;
    tickReplay_ = tickReplay;
  }
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      page->replay = true;
      contract = page->Request().contract;
    }
  }
  if (tickReplay) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) page->replay = true;
  }
  if (contract.empty()) return true;
  UnsubscribeKLine(contract.c_str(), chart.c_str());  // off live data
  std::lock_guard<std::mutex> lock(chartMutex_);
  if (ChartPage* page = FindChart(chart)) {
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->Push(false);
  }
  return true;
}

bool QuoteHub::StopReview() {
  std::string chart, panel;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    chart.swap(replayChart_);
    panel.swap(replayPanel_);
  }
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) page->replay = false;
  }
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) page->replay = false;
  }
  // The replay thread's events take our locks: Stop, which waits for that
  // thread, is called with none of them held.
  if (korvane::IReviewApi* review = review_) review->Stop();
  return true;
}

void QuoteHub::ResetReplayPages() {
  std::string chart, panel;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    chart = replayChart_;
    panel = replayPanel_;
    tick = tickReplay_;
  }
  bool cleared = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->ClearBars();
      page->SetSnapshot(korvane::TChartSnapshot{});
      cleared = true;
    }
  }
  if (cleared) feed_->ClearReplay();
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->Push(false);
    }
  }
  lastReplayedBar_ = 0;
  if (tick) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      const std::uint32_t day = page->tradingDay;
      page->ResetContract();
      page->tradingDay = day;
    }
  }
}

void QuoteHub::ReloadReplayChart() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return;
  const std::string chart = ReplayChartKey();
  const std::int32_t count = std::clamp(review->GetBarCount(), 0, 1 << 20);
  std::vector<korvane::CltHisQuoteData> bars(static_cast<std::size_t>(count));
  // The replay's list is newest first; the page shows the bars replayed so far.
  const std::int32_t done = std::clamp<std::int32_t>(lastReplayedBar_, 0, count);
  const std::int32_t n = done == 0 ? 0 : std::clamp(review->GetBars(count - done, bars.data(), done), 0, done);
  feed_->ClearReplay();
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(chart);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->ClearBars();
  page->Merge(bars.data(), n);
  page->Push(false);
}

void QuoteHub::PushReviewTrades(std::int32_t from) {
  korvane::IReviewApi* review = review_;
  korvane::QuoteHubSPI* spi = spi_;
  if (review == nullptr || spi == nullptr) return;
  std::vector<korvane::TReviewTrade> trades(7200);
  const std::int32_t n = std::clamp(review->GetTrades(from, trades.data(), 7200), 0, 7200);
  spi->OnReviewTrades(ReplayChartKey().c_str(), trades.data(), n);
}

bool QuoteHub::PrepareReview(std::int32_t date, std::int32_t) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  const std::string chart = ReplayChartKey();
  ChartRequest request;
  if (!CopyChartRequest(chart, &request)) return false;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    tick = tickReplay_;
  }
  korvane::TReviewRequest out{};
  std::memcpy(out.Contract, request.contract.data(), std::min<std::size_t>(request.contract.size(), 100));
  out.Kind = tick ? 'T' : request.kind;
  out.Slice = tick ? 0 : request.slice;
  std::uint64_t start = 0, end = 0;
  const std::uint32_t day = date > 0 ? static_cast<std::uint32_t>(date) : 0;
  if (!SessionWindow(request.contract, day, &start, &end)) start = std::uint64_t{day} * kDateScale;
  out.Start = start;
  review->Prepare(reinterpret_cast<const char*>(&out));
  ResetReplayPages();
  return true;
}

bool QuoteHub::SetReviewParams(std::int32_t speed, char commissionType, double commissionRate) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(ReplayChartKey());
    if (page == nullptr) return false;
    contract = page->Request().contract;
  }
  korvane::TReviewParams params{};
  params.CommissionType = static_cast<std::uint8_t>(commissionType);
  params.CommissionRate = commissionRate;
  params.Multiplier = 1.0;
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr && found->Commodity->Core.ContractSize > 0)
    params.Multiplier = found->Commodity->Core.ContractSize;
  params.StepMs = speed;
  return review->SetParams(reinterpret_cast<const char*>(&params)) != 0;
}

bool QuoteHub::StartReplay() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  bool finished = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    finished = replayFinished_;
    replayFinished_ = false;
  }
  if (finished) ResetReplayPages();
  return review->Start() != 0;
}

bool QuoteHub::PauseReview() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  review->Pause();
  return true;
}

char QuoteHub::ReviewOrder(double price, std::uint64_t quantity, std::int32_t bar, char orderType) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return '0';
  const std::uint32_t type = orderType == '1' ? 1 : orderType == '2' ? 2 : orderType == '3' ? 3 : 0;
  const std::int32_t result = review->SimOrder(price, quantity, bar, lastReplayedBar_ - 1, type);
  if (result >= 1 && result <= 3) return static_cast<char>('0' + result);
  const std::int32_t count = review->GetBarCount();
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(ReplayChartKey()); page != nullptr && count >= bar)
      page->MutableRequest().offset = count - bar;
  }
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    tick = tickReplay_;
  }
  PushReviewTrades(tick ? lastReplayedBar_.load() : bar);
  return '0';
}

std::int32_t QuoteHub::GetReviewBarCount() {
  korvane::IReviewApi* review = review_;
  return review == nullptr ? 0 : review->GetBarCount();
}

std::uint64_t QuoteHub::ReviewJumpTo(std::int32_t position, bool query) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return 0;
  const std::int32_t count = review->GetBarCount();
  if (query) {
    if (count <= 0) return 0;
    const std::int32_t index = position <= 0 ? count - 1 : position >= count ? 0 : count - position;
    korvane::CltHisQuoteData bar{};
    return review->GetBars(index, &bar, 1) == 1 ? bar.DateTimeStamp : 0;
  }
  const std::int32_t offset = count - position;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(ReplayChartKey())) page->MutableRequest().offset = offset;
  }
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    replayFinished_ = false;
  }
  review->JumpTo(offset);
  lastReplayedBar_ = std::clamp(position, 0, std::max(count, 0));
  ReloadReplayChart();
  const std::int32_t orders = std::clamp(review->GetOrderCount(), 0, 1 << 16);
  std::vector<korvane::TReviewOrder> records(static_cast<std::size_t>(orders));
  const std::int32_t n = std::clamp(review->GetOrders(records.data(), orders), 0, orders);
  if (korvane::QuoteHubSPI* spi = spi_) {
    const std::string key = ReplayChartKey();
    spi->OnReviewOrders(key.c_str(), records.data(), 0);
    spi->OnReviewOrders(key.c_str(), records.data(), n);
  }
  PushReviewTrades(position);
  return 0;
}

bool QuoteHub::GetReviewStat(void* out144) {
  std::uint8_t stat[korvane::kReviewStatSize] = {};
  if (korvane::IReviewApi* review = review_) review->GetStat(stat);
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    std::memcpy(reviewStat_, stat, sizeof stat);
  }
  if (out144 != nullptr) std::memcpy(out144, stat, sizeof stat);
  return true;
}

void QuoteHub::OnReviewEvent(std::int32_t type, const void* data) {
  korvane::QuoteHubSPI* spi = spi_;
  std::string chart, panel;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    chart = replayChart_;
    panel = replayPanel_;
    tick = tickReplay_;
    if (type == 1) replayFinished_ = true;
  }
  try {
    switch (type) {
      case 0:
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), 0);
        break;
      case 2: {
        if (data == nullptr) break;
        korvane::CltHisQuoteData bar;
        std::memcpy(&bar, data, sizeof bar);
        ChartRequest request;  // empty when the page has gone
        CopyChartRequest(chart, &request);
        korvane::CltHisQuoteData shown = bar;
        if (tick && !request.contract.empty()) {
          // MarketFeed turns the tick into the page's bar; no lock of ours is held.
          feed_->FeedReplayData(request.contract.c_str(), &bar, request.kind, request.slice, 0, 1);
          korvane::CltHisQuoteData converted{};
          if (feed_->GetReplayData(request.contract.c_str(), request.kind, request.slice, 0, &converted, 1) == 1)
            shown = converted;
        }
        {
          std::lock_guard<std::mutex> lock(chartMutex_);
          if (ChartPage* page = FindChart(chart)) {
            std::lock_guard<std::mutex> pageLock(page->Lock());
            page->Merge(&shown, 1);
            page->Push(true);
          }
        }
        lastReplayedBar_ = static_cast<std::int32_t>(bar.Index) + 1;
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), lastReplayedBar_);
        if (tick) {
          std::lock_guard<std::mutex> lock(panelMutex_);
          if (PanelPage* page = FindPanel(panel)) {
            std::lock_guard<std::mutex> pageLock(page->Lock());
            page->MergeTicks(&bar, 1);
            RecomputePanel(*page, true);
          }
        }
        break;
      }
      case 3:
        if (spi != nullptr && data != nullptr) spi->OnReviewOrders(chart.c_str(), data, 1);
        break;
      case 4:
        if (spi != nullptr && data != nullptr) {
          double profit;
          std::memcpy(&profit, data, sizeof profit);
          spi->OnReviewProfit(chart.c_str(), profit);
        }
        break;
      case 5:
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), -1);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    LogError("OnReviewEvent", e.what());
  }
}

}  // namespace quotehub
