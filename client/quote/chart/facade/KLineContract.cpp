/*
 * Holds the data of one chart page and stands between ClientLink, which delivers it on reader
 * threads, and the chart, which takes it on the UI thread. Requests carry the contract code and
 * the page key in packed records; callbacks check that key, store what came under lock_, and ask
 * the chart for a redraw or post it a message. The chart then pulls a copy through FeedChart or
 * ShowSignals. Requests gather their fields under lock_ and call ClientLink after releasing it, so
 * a callback waiting for the lock can go on. Detach stops callbacks from storing data, while
 * UnlinkChart only cuts the way to the chart.
 */
#include "KLineContract.h"

#include <algorithm>
#include <cstring>

#include "BarAxis.h"
#include "BoardContext.h"
#include "BoardLog.h"
#include "KLineControl.h"
#include "PageKey.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {
namespace {

// Copies bytes because the packed offsets, such as 105 or 109, are not aligned for an int, so a
// write through a cast pointer would not be valid.
template <class T>
void PutAt(char* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof(T));
}

// Writes at most size - 1 bytes and leaves the last one alone, so the record must be zeroed
// beforehand for the text to end in a null. A 101-byte field thus carries up to 100 characters.
void PutText(char* record, std::size_t offset, const std::string& text, std::size_t size) {
  std::strncpy(record + offset, text.c_str(), size - 1);
}

}  // namespace

// The order of the tests matters: a 'D' chart of 5 days asks for 7200 even when timeSharing is
// set, and only one day or another kind gets 2000. Otherwise the zoom level decides: a level of
// 120 bars with 30 extra cycles asks for 150.
int WantedBarCount(const HolderChartState& chart, bool timeSharing, int extraCycles) {
  if (chart.chartKind == 'D' && chart.days > 1) return 7200;
  if (timeSharing) return 2000;
  return BarWidthAt(chart.zoomLevel).bars + extraCycles;
}

KLineContract::KLineContract(KLineControl* owner) : pageKey_(NextPageKey()), owner_(owner) {
  if (korvane::IClientLink* link = Context().clientLink) {
    link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->CreatePage(PageId('K', pageKey_).data());
  }
}

KLineContract::~KLineContract() {
  if (korvane::IClientLink* link = Context().clientLink) {
    // ClientLink waits for a callback under way; none reaches us afterwards.
    link->UnregisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
    link->FreePage(PageId('K', pageKey_).data());
  }
}

// Compares 21 characters so that the terminator of a 20-character key counts too, and a longer key
// with the same beginning does not match. The callbacks ask this before they take lock_.
bool KLineContract::ForThisPage(const char* key) const {
  return key && std::strncmp(key, pageKey_.c_str(), 21) == 0;
}

// The callbacks call this and RedrawChart with lock_ held, which keeps UnlinkChart from clearing
// owner_ between the test and the use.
void KLineContract::PostToChart(unsigned int id, const void* data, std::uint32_t length) {
  // The relay delivers only to a registration still alive; the pointer is
  // compared, never followed, once the chart is gone.
  if (owner_) RelayPost(id, owner_, data, length);
}

void KLineContract::RedrawChart() {
  if (owner_) owner_->RedrawLater();
}

// ---- ClientLink's reader thread ------------------------------------------------

void KLineContract::OnKLine(const char* key, std::int32_t seriesId, bool update, const void* data, std::uint32_t n) {
  if (!ForThisPage(key)) return;
  const auto* bars = static_cast<const korvane::CltHisQuoteData*>(data);
  // A null pointer counts as an empty series, so the assignments below clear what was stored
  // instead of reading from null.
  if (!bars) n = 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (detached_) return;
  // Series 0 is the page's own; any other id must have been entered by RequestOverlay. Bars that
  // come in after RemoveOverlays find no entry and are dropped.
  if (seriesId != 0) {
    auto it = overlays_.find(seriesId);
    if (it == overlays_.end()) return;
    it->second.assign(bars, bars + n);
    RedrawChart();
    return;
  }
  // A quant update changes one bar, taken from the first record only, while other deliveries
  // replace the whole series.
  if (chart_.quant && update && n > 0) {
    korvane::CltHisQuoteData r;
    std::memcpy(&r, bars, sizeof(r));
    if (!bars_.empty()) {
      // The last bar is the newest, so a record with an earlier stamp, or the same stamp and a
      // lower Index, is stale and ignored.
      korvane::CltHisQuoteData& last = bars_.back();
      if (r.DateTimeStamp < last.DateTimeStamp || (r.DateTimeStamp == last.DateTimeStamp && r.Index < last.Index))
        return;
      // For period 'D' an equal Index is enough to replace the bar, even if its stamp moved on.
      // With the last bar at stamp 100, Index 7, a record at stamp 120, Index 7 replaces it for
      // 'D' but is appended for other kinds.
      if ((periodKind_ == 'D' && r.Index == last.Index) ||
          (r.DateTimeStamp == last.DateTimeStamp && r.Index == last.Index)) {
        last = r;
        return;
      }
    }
    bars_.push_back(r);
  } else {
    // These quant and review series arrive in the opposite order and are turned round; for quant
    // this puts the newest bar at the back, where the update branch above looks for it.
    bars_.assign(bars, bars + n);
    if (chart_.quant || (chart_.reviewRunning && !update && chart_.chartKind != 'D'))
      std::reverse(bars_.begin(), bars_.end());
    // Numbering has to follow the reversal, so that Index equals the position in bars_: three bars
    // get 0, 1 and 2 from the front.
    if (chart_.reviewRunning && chart_.reviewMode == 1)
      for (std::size_t i = 0; i < bars_.size(); ++i) bars_[i].Index = static_cast<std::uint32_t>(i);
  }
  // A live update (the newest bar trading on, a new bar opening) reaches
  // the indicators too: its message has them computed from their newest
  // computed bar on; without it a column or line would keep the bar's
  // earlier value, and a new bar would have none.
  const std::uint8_t flag = update ? 1 : 0;
  PostToChart(kMsgChartContract, &flag, 1);
  // With overlays present no redraw is asked for here; the overlay branch above asks for one when
  // their bars come.
  if (overlays_.empty()) RedrawChart();
}

void KLineContract::OnKLineSnapshot(const char* key, const void* record) {
  if (!ForThisPage(key) || !record) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (detached_) return;
  // The record must be at least as long as snapshot_. While a jump from LoadHistoryFrom is pending
  // on a 'K' chart, the snapshot also sets the scroll position: with Current at 350, a later
  // SubscribeBars sends 350 as its offset, unless the offset is reset first.
  std::memcpy(&snapshot_, record, sizeof(snapshot_));
  // The day block reaches the chart's time axis at FeedChart, on the UI thread.
  if (historyFromPending_ && chart_.chartKind == 'K') scrollOffset_ = snapshot_.Current;
  // The snapshot comes on the quote pipe, its bars on the history pipe, each
  // read by its own thread: it may come after the paint of its bars, and
  // then only a paint of its own shows its newest minute and prices.
  RedrawChart();
}

// Builds the lines into local vectors before taking lock_, so the UI thread is not held up
// meanwhile. Positions and stops are replaced together and the condition lines stay; linesChanged_
// tells CopyFeed to hand the set over.
void KLineContract::OnPageItems(const char* key, const void* items, std::uint32_t n) {
  if (!ForThisPage(key)) return;
  std::vector<PositionLine> positions;
  std::vector<StopLine> stops;
  const bool dropped = BuildPositionLines(items, n, positions, stops);
  if (dropped)
    LogOnce("chart-position-lines", "chart page %s: position or stop lines past %d dropped", pageKey_.c_str(),
            kTradeLinesMax);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (detached_) return;
  lines_.positions = std::move(positions);
  lines_.stops = std::move(stops);
  linesChanged_ = true;
  RedrawChart();
}

// The counterpart for condition lines: it replaces these alone and leaves positions and stops as
// OnPageItems stored them.
void KLineContract::OnPageData501B(const char* key, const void* records, std::uint32_t n) {
  if (!ForThisPage(key)) return;
  std::vector<ConditionLine> conditions;
  if (BuildConditionLines(records, n, conditions))
    LogOnce("chart-condition-lines", "chart page %s: condition lines past %d dropped", pageKey_.c_str(),
            kTradeLinesMax);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (detached_) return;
  lines_.conditions = std::move(conditions);
  linesChanged_ = true;
  RedrawChart();
}

void KLineContract::OnTimeLine(const char* key, bool flag, const void* points, std::uint32_t n) {
  if (!ForThisPage(key)) return;
  const auto* p = static_cast<const korvane::TTimeLinePoint*>(points);
  if (!p) n = 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A quant chart ignores these points. Otherwise each delivery replaces the former points, and an
  // empty one clears them.
  if (detached_ || chart_.quant) return;
  minutePoints_.assign(p, p + n);
  const std::uint8_t byte = flag ? 1 : 0;
  PostToChart(kMsgChartContract, &byte, 1);
  RedrawChart();
}

void KLineContract::OnReviewTrades(const char* key, const void* records, std::uint32_t n) {
  if (!ForThisPage(key)) return;
  const auto* trades = static_cast<const korvane::TReviewTrade*>(records);
  if (!trades) n = 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Trades are taken only while a review runs, so late ones cannot refill signals_ after it ended.
  // They stay here until ShowSignals passes a copy to the chart.
  if (detached_ || !chart_.reviewRunning) return;
  signals_.assign(trades, trades + n);
  PostToChart(kMsgChartHistory, nullptr, 0);
  RedrawChart();
}

// ---- UI thread -------------------------------------------------------------------

bool KLineContract::SetContract(const korvane::TContractEntry* record) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The same record set again changes nothing and keeps the subscription. After SetContractId
    // even the same pointer counts as a change, since the page was following a text.
    if (!byId_ && record == contract_) return false;
  }
  // Must come before contract_ changes, because both calls take the code to release from the
  // current contract. A past day holds a tick subscription, other charts a bar subscription.
  if (ChartState().pastDay)
    UnsubscribeTicks();
  else
    Unsubscribe();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  byId_ = false;
  contract_ = record;
  bars_.clear();
  overlays_.clear();
  snapshot_ = {};
  return true;
}

bool KLineContract::SetContractId(const char* text) {
  // Releases the old code while CodeLocked still returns it. Unlike SetContract, this has no check
  // for an unchanged text and always returns true.
  if (ChartState().pastDay)
    UnsubscribeTicks();
  else
    Unsubscribe();
  // Takes at most 100 characters, and a null text becomes an empty code, for which Unsubscribe and
  // UnsubscribeTicks later send nothing.
  const std::string code = text ? std::string(text, strnlen(text, 100)) : std::string();
  // A spread the plate manager knows takes the contract its definition
  // names; any other text keeps the record shown before until data for the
  // new text arrive.
  korvane::TSpreadDefEntry spread{};
  const bool isSpread = PlateManager::Instance().GetSpreadInfo(code.c_str(), &spread);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  byId_ = true;
  std::memset(contractId_, 0, sizeof(contractId_));
  std::memcpy(contractId_, code.data(), code.size());
  if (isSpread) {
    contract_ = SpreadContractOf(spread);
    bars_.clear();
    overlays_.clear();
    snapshot_ = {};
  }
  return true;
}

void KLineContract::SetPeriod(char kind, int value, int natural, bool save) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // There is one saved set, so a second save overwrites the first. It must be taken before the
  // fields below change; a scroll offset of 40, for example, is kept here and then reset to 0.
  if (save) {
    savedPeriodKind_ = periodKind_;
    savedPeriodValue_ = periodValue_;
    savedScrollOffset_ = scrollOffset_;
    savedNatural_ = natural_;
  }
  periodKind_ = kind;
  periodValue_ = value;
  natural_ = natural != 0;
  scrollOffset_ = 0;
  quantLoaded_ = false;
  bars_.clear();
  chart_.pastDay = false;  // the chart clears its own flag beside this
}

// Puts back the four saved fields only. It sends no request and leaves bars_ alone, so the stored
// bars follow the restored period only after a new Subscribe.
void KLineContract::RestorePeriod() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  periodKind_ = savedPeriodKind_;
  periodValue_ = savedPeriodValue_;
  scrollOffset_ = savedScrollOffset_;
  natural_ = savedNatural_;
}

// Outside quant mode the result is false on every path, also after requests were sent, so it does
// not tell success from failure.
bool KLineContract::Subscribe(bool resetScroll, bool timeSharing) {
  HolderChartState chart;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (resetScroll) scrollOffset_ = 0;
    // One copy of the state serves the branches below, since lock_ is released and taken again
    // between them.
    chart = chart_;
  }
  if (chart.quant) return LoadQuantBars();  // Layouts, trade points and quant
  korvane::IClientLink* link = Context().clientLink;
  std::int32_t historyDate = 0;
  bool hasContract = false;
  bool option = false;
  std::string code;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    historyDate = historyDate_;
    hasContract = contract_ != nullptr;
    option = OptionLocked();
    code = CodeLocked();
  }
  // A past day is fetched as deal ticks by date. With the date still 0 the ordinary bar
  // subscription is used, even if pastDay is set.
  if (chart.pastDay && historyDate != 0) {
    if (hasContract && link) {
      // Packed layout: code at 0, three integers at 101, 105 and 109, page key at 113; 113 + 21
      // makes the 134 bytes.
      char record[134] = {};
      {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        historyFromPending_ = false;
      }
      PutText(record, 0, code, 101);
      PutAt<std::int32_t>(record, 101, historyDate);
      PutAt<std::int32_t>(record, 105, 0);
      PutAt<std::int32_t>(record, 109, 1440);
      PutText(record, 113, pageKey_, 21);
      link->SubscribeDealTicks(record);
    }
  } else {
    SubscribeBars(timeSharing);
  }
  // This goes by contract_ even when a text is set, so a text without any record leads to no
  // request.
  if (!hasContract) return false;
  // Only options have a time line besides their bars or ticks. For other contracts the points are
  // cleared, so none of an option shown before remain.
  if (!option) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    minutePoints_.clear();
    return false;
  }
  if (!link) return false;
  char record[135] = {};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    PutText(record, 0, code, 101);
    record[101] = periodKind_;
    PutAt<std::int32_t>(record, 102, periodValue_);
    PutAt<std::int32_t>(record, 106, scrollOffset_);
    PutAt<std::int32_t>(record, 110, WantedBarCount(chart_, timeSharing, QuoteSettings().Base.nExtraCycle));
    PutText(record, 114, pageKey_, 21);
  }
  link->SubscribeTimeLine(record);
  return false;
}

void KLineContract::SubscribeBars(bool timeSharing) {
  korvane::IClientLink* link = Context().clientLink;
  // The first 135 bytes are laid out like the time-line record in Subscribe; the time-sharing
  // flag, day count, fitting bars and natural flag follow at 135, 136, 140 and 144.
  char record[145] = {};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!contract_ || !owner_) return;
    PutText(record, 0, CodeLocked(), 101);
    record[101] = periodKind_;
    PutAt<std::int32_t>(record, 102, periodValue_);
    PutAt<std::int32_t>(record, 106, scrollOffset_);
    PutAt<std::int32_t>(record, 110, WantedBarCount(chart_, timeSharing, QuoteSettings().Base.nExtraCycle));
    PutText(record, 114, pageKey_, 21);
    record[135] = timeSharing ? 1 : 0;
    // A 'D' chart of 5 days sends 5, and any other kind sends 1 whatever its days field holds.
    PutAt<std::int32_t>(record, 136, chart_.chartKind == 'D' && chart_.days > 1 ? chart_.days : 1);
    PutAt<std::int32_t>(record, 140, chart_.fittingBars);
    record[144] = natural_ ? 1 : 0;
    // An ordinary subscription ends a pending jump, so its snapshot no longer moves the scroll
    // offset.
    historyFromPending_ = false;
  }
  if (link) link->SubscribeKLine(record);
}

// Mirrors Subscribe: bars are released, and the time line too for an option. Code and page key
// fill the 101 + 21 = 122 bytes, and an empty code sends nothing.
void KLineContract::Unsubscribe() {
  korvane::IClientLink* link = Context().clientLink;
  char record[122] = {};
  bool option = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::string code = CodeLocked();
    if (code.empty()) return;
    PutText(record, 0, code, 101);
    PutText(record, 101, pageKey_, 21);
    option = OptionLocked();
  }
  if (!link) return;
  link->UnsubscribeKLine(record);
  if (option) link->UnsubscribeTimeLine(record);
}

void KLineContract::RequestOverlay(const korvane::TContractEntry* contract, std::int32_t seriesId,
                                   std::uint64_t from, std::uint64_t to) {
  // Ids start at 1, because OnKLine treats series 0 as the page's own bars.
  if (!contract || seriesId <= 0) return;
  korvane::IClientLink* link = Context().clientLink;
  const std::string code(contract->ContractNo, strnlen(contract->ContractNo, 100));
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (detached_) return;
    // The entry must exist before the request goes out, as OnKLine drops bars for an unknown id. A
    // repeated id empties its old bars and takes the new code.
    overlays_[seriesId].clear();
    overlayCodes_[seriesId] = code;
    historyFromPending_ = false;
  }
  if (link) link->SendQuoteHub5600(code.c_str(), seriesId, from, to, pageKey_.c_str());
}

void KLineContract::RemoveOverlays() {
  korvane::IClientLink* link = Context().clientLink;
  std::map<std::int32_t, std::string> codes;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Every overlay requested is unsubscribed, also one whose bars a
    // contract switch already dropped.
    codes.swap(overlayCodes_);
    overlays_.clear();
  }
  if (!link) return;
  for (const auto& [id, code] : codes) {
    char record[122] = {};
    PutText(record, 0, code, 101);
    PutText(record, 101, pageKey_, 21);
    link->UnsubscribeKLine(record);
  }
}

// Releases what the past-day branch of Subscribe requested; the record names code and page, not
// the date.
void KLineContract::UnsubscribeTicks() {
  korvane::IClientLink* link = Context().clientLink;
  char record[122] = {};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::string code = CodeLocked();
    if (code.empty()) return;
    PutText(record, 0, code, 101);
    PutText(record, 101, pageKey_, 21);
  }
  if (link) link->UnsubscribeDealTicks(record);
}

void KLineContract::LoadHistoryFrom(std::uint32_t time) {
  // SubscribeBars clears historyFromPending_, so the flag is set after it; the other way round,
  // the jump would be lost. It is set before the hub request, so the answering snapshot finds it.
  SubscribeBars(false);
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    historyFromPending_ = true;
  }
  if (korvane::IClientLink* link = Context().clientLink) link->HubSubscribeHisQuoteFrom(pageKey_.c_str(), time);
}

// Bars, overlays and snapshot are copied under one lock and so belong together. The lines are
// copied only if they changed since the last call; the flag is then reset, so a second call in a
// row returns none.
HolderFeed KLineContract::CopyFeed() {
  HolderFeed feed;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  feed.bars = bars_;
  feed.overlays = overlays_;
  feed.snapshot = snapshot_;
  feed.linesChanged = linesChanged_;
  if (linesChanged_) feed.lines = lines_;
  linesChanged_ = false;
  return feed;
}

void KLineContract::FeedChart() {
  KLineControl* chart;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    chart = owner_;
  }
  // Leaving before CopyFeed keeps linesChanged_ set when there is no chart to take the lines.
  if (!chart) return;
  // Copied under the lock, handed over after it: the chart's use of it may
  // call into ClientLink.
  chart->TakeFeed(CopyFeed());
}

// Empties both sides, the list kept here and the one the chart shows.
void KLineContract::ClearSignals() {
  KLineControl* chart;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    signals_.clear();
    chart = owner_;
  }
  if (chart) chart->SetReviewTrades(nullptr, 0);
}

void KLineContract::ShowSignals() {
  // A copy lets OnReviewTrades replace signals_ while the chart reads. The pointer handed over is
  // valid only until this method returns.
  std::vector<korvane::TReviewTrade> copy;
  KLineControl* chart;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    copy = signals_;
    chart = owner_;
  }
  if (chart) chart->SetReviewTrades(copy.data(), static_cast<int>(copy.size()));
}

bool KLineContract::IsSameContract(const char* text, bool resolveVirtual) {
  if (!text) return false;
  std::string code;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A text is compared as it stands, without regard to resolveVirtual.
    if (byId_) return std::strncmp(text, contractId_, 100) == 0;
    if (!contract_) return false;
    code = CodeLocked();
  }
  // The resolved code takes the place of the page's own: if "A" resolves to "B", then "B" matches
  // and "A" no longer does. Without a result the code stays as it is; the text passed in is never
  // resolved.
  if (resolveVirtual)
    if (korvane::IClientLink* link = Context().clientLink)
      if (const korvane::TContractEntry* real = link->GetVirtualContract(code.c_str()))
        code.assign(real->ContractNo, strnlen(real->ContractNo, sizeof(real->ContractNo)));
  return std::strncmp(text, code.c_str(), 100) == 0;
}

// Needs a buffer of 101 bytes. With neither a text nor a record set, the buffer is left untouched,
// so the caller has to initialise it.
void KLineContract::GetContractCode(char* out101) {
  if (!out101) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!byId_ && !contract_) return;
  const std::string code = CodeLocked();
  std::memset(out101, 0, 101);
  std::memcpy(out101, code.data(), std::min<std::size_t>(code.size(), 100));
}

std::string KLineContract::ContractCode() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return CodeLocked();
}

// Needs 21 bytes; at most 20 characters are copied, which leaves a terminating null.
void KLineContract::GetPageKey(char* out21) const {
  if (!out21) return;
  std::memset(out21, 0, 21);
  std::memcpy(out21, pageKey_.data(), std::min<std::size_t>(pageKey_.size(), 20));
}

bool KLineContract::IsOption() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return OptionLocked();
}

// The caller holds lock_. The answer comes from contract_, also while a text is set, and is false
// without a record or its commodity.
bool KLineContract::OptionLocked() const {
  return contract_ && contract_->Commodity && contract_->Commodity->Core.CommodityType == 'O';
}

// The caller holds lock_. A text set by SetContractId wins over the record; strnlen bounds the
// read, in case the field has no terminator within 100 characters.
std::string KLineContract::CodeLocked() const {
  if (byId_) return std::string(contractId_, strnlen(contractId_, 100));
  if (!contract_) return {};
  return std::string(contract_->ContractNo, strnlen(contract_->ContractNo, 100));
}

// Waits for a callback that holds lock_; after that the callbacks return before storing or posting
// anything, and RequestOverlay does nothing.
void KLineContract::Detach() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  detached_ = true;
}

// Replaces the whole state, including the pastDay flag that SetPeriod clears, so the chart's own
// flag has to agree or it would come back here.
void KLineContract::SetChartState(const HolderChartState& state) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  chart_ = state;
}

HolderChartState KLineContract::ChartState() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return chart_;
}

// Once this returns, no callback is still using the chart. Data go on being stored, but messages
// and redraws stop and SubscribeBars sends nothing.
void KLineContract::UnlinkChart() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  owner_ = nullptr;
}

// Each getter returns a copy made under the lock, and the vectors are copied whole. Two calls in a
// row may straddle an update; CopyFeed gives bars and snapshot that match. The contract getter
// copies the pointer only, not the record.
#define KV_HOLDER_GET(type, name, field)               \
  type KLineContract::name() {                          \
    std::lock_guard<std::recursive_mutex> guard(lock_); \
    return field;                                       \
  }
KV_HOLDER_GET(char, periodKind, periodKind_)
KV_HOLDER_GET(int, periodValue, periodValue_)
KV_HOLDER_GET(bool, natural, natural_)
KV_HOLDER_GET(char, savedPeriodKind, savedPeriodKind_)
KV_HOLDER_GET(int, savedPeriodValue, savedPeriodValue_)
KV_HOLDER_GET(int, scrollOffset, scrollOffset_)
KV_HOLDER_GET(const korvane::TContractEntry*, contract, contract_)
KV_HOLDER_GET(bool, byId, byId_)
KV_HOLDER_GET(std::int32_t, historyDate, historyDate_)
KV_HOLDER_GET(std::vector<korvane::CltHisQuoteData>, Bars, bars_)
KV_HOLDER_GET(std::vector<korvane::TTimeLinePoint>, MinutePoints, minutePoints_)
KV_HOLDER_GET(std::vector<korvane::TReviewTrade>, Signals, signals_)
#undef KV_HOLDER_GET

void KLineContract::SetScrollOffset(int offset) {
  // Only stored: the next Subscribe sends it if called with resetScroll false, and sets it to 0
  // otherwise.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  scrollOffset_ = offset;
}

// Takes effect at the next Subscribe, and only while the chart state says pastDay.
void KLineContract::SetHistoryDate(std::int32_t date) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  historyDate_ = date;
}

}  // namespace quoteboard
