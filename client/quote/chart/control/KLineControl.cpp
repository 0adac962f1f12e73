/*
 * Ties one chart's panes, price series and bar axis to its facade and to the data holder behind
 * it. Setting a contract drops the old series, makes a new main series under id 0, lays the chart
 * out and reports the result through SyncHolderState. TakeFeed later brings in bars, overlays, the
 * snapshot and trade lines, and starts a countdown that was waiting for them. Scrolling goes the
 * other way: the offset is changed on the facade, which then reloads. The facade pointer becomes
 * null once the facade has gone, so code that reaches for it or the holder checks first.
 */
#include "KLineControl.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartMenuParts.h"
#include "DrawLayer.h"
#include "EditorResponseWatcher.h"
#include "IndicatorParamStore.h"
#include "KLineDealTimer.h"
#include "ShapeManagerLink.h"
#include "RelayIds.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

// Time stamps are decimal numbers of the form yyyymmddHHMMSSmmm: division by this unit leaves the
// date, the remainder is the time of day.
constexpr std::uint64_t kDateUnit = 1000000000ULL;

// Seconds since midnight, with date and milliseconds dropped: 20240105093015000 leaves 93015000,
// that is 9, 30 and 15, giving 32400 + 1800 + 15 = 34215.
std::int64_t SecondsOfDay(std::uint64_t stamp) {
  const std::uint64_t clock = stamp % kDateUnit;
  return static_cast<std::int64_t>(clock / 10000000ULL) * 3600 + static_cast<std::int64_t>(clock / 100000ULL % 100) * 60 +
         static_cast<std::int64_t>(clock / 1000ULL % 100);
}

std::int32_t LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 5 January 2024 becomes 20240000 + 100 + 5 =
  // 20240105.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

}  // namespace

// MainShell's frame events reach the chart through this sink.
struct KLineControl::FrameSink final : korvane::IFrameEvent {
  explicit FrameSink(KLineControl* chart) : chart(chart) {}
  int OnFrameEvent(int event, int64_t, int64_t) override {
    // Only the skin event matters here; other events are accepted and ignored.
    if (event == korvane::kFrameEventSkin) chart->OnSkinEvent();
    return 0;
  }
  // Not owned: the chart owns this sink and unregisters it at the start of its own destructor.
  KLineControl* chart;
};

// Does nothing without a main shell or when a sink already exists. A refused sink is dropped
// again, so a non-null frameSink_ means that it is registered.
void KLineControl::RegisterFrameSink() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || frameSink_) return;
  frameSink_ = std::make_unique<FrameSink>(this);
  if (!shell->AddFrameEventSink(frameSink_.get())) frameSink_.reset();
}

void KLineControl::UnregisterFrameSink() {
  if (!frameSink_) return;
  // The shell must let go of the pointer before the sink is deleted below.
  if (korvane::IMainShellApi* shell = Context().mainShell) shell->RemoveFrameEventSink(frameSink_.get());
  frameSink_.reset();
}

KLineControl::KLineControl(QChartControl* facade, bool quant)
    : pChart_(facade), axis_(this), bQuant_(quant), review_(std::make_unique<ReviewTrainingCtrl>(this)) {
  // The plug-in's parameter store, read again by every chart.
  IndicatorParamStore::Instance().Load();
  // Pane 0 is the main pane; price series, status texts and review marks go to it through Area(0).
  vArea_.push_back(std::make_unique<ChartArea>(&axis_, this));
  menuReceiver_ = std::make_unique<MenuReceiver>(this);
  menuMain_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  editorWatch_ = std::make_unique<EditorResponseWatcher>(this);
  // A plain new, because the toolkit deletes the timer control together with the chart it is a
  // child of.
  pDealTimer_ = new KLineDealTimer(facade, this);
  AddChild(pDealTimer_);
  drawLayer_ = std::make_unique<DrawLayer>(this);
  RelayAddReceiver(this);
  // Registered last: a skin event may arrive from here on and finds the panes, menus and drawing
  // layer in place.
  RegisterFrameSink();
}

KLineControl::~KLineControl() {
  UnregisterFrameSink();
  // The shape manager's window may stay open: its link lets go of this chart.
  ShapeManagerLink::Instance().Forget(this);
  // Shape core and sets: the layer's shapes go back to the store, unbound
  // from this chart's panes (another chart of the key may show them).
  StoreShapes();
  // The facade (and through it the holder, under its lock) forgets this
  // control first; a data callback under way finishes before, a later one
  // reaches nothing.
  if (QChartControl* facade = pChart_) {
    // Cleared before the call, so that anything running from here on, ClearPriceSeries below
    // included, sees a chart without a facade.
    pChart_ = nullptr;
    facade->OnChartGone();
  }
  SetTimer(0);
  CloseLinkTip();
  pDealTimer_->SetTimer(0);
  pDealTimer_->UnlinkFacade();
  // The period pop-up is not owned and deletes itself, possibly after the chart, so its receiver
  // is handed on instead of being destroyed here.
  if (periodReceiver_) KeepDetachedPeriodReceiver(std::move(periodReceiver_));
  RelayRemoveReceiver(this);
  // Review training works on this chart, so it ends while the panes and series still exist.
  review_.reset();
  // The panes drop their raw series pointers here, before the main series and then the panes
  // themselves are destroyed.
  ClearPriceSeries();
  vArea_.clear();
}

void KLineControl::UnlinkFacade() {
  pChart_ = nullptr;
  // The deal timer holds its own facade pointer, which has to go at the same moment.
  pDealTimer_->UnlinkFacade();
}

KLineContract* KLineControl::Holder() const { return pChart_ ? pChart_->holder() : nullptr; }

// ---- Contract and price series ---------------------------------------------------

void KLineControl::SetContractRecord(const korvane::TContractEntry* contract, char kind) {
  // A null contract leaves the chart exactly as it was.
  if (!contract) return;
  if (ReviewRunning()) review_->CloseFrame();
  // Has to come before AddPriceSeries, which stores the new kind in the axis; afterwards the
  // comparison would find no change.
  ShowHiddenLayersOnKindChange(kind);
  // A finished range selection belongs to the bars it was made on.
  if (range_.bZoomBox && range_.bRangeStat && range_.bRangeShown) {
    range_.bZoomBox = range_.bRangeStat = range_.bRangeShown = false;
    input_.crossShown = false;
    range_.bRangeMenuPending = false;
  }
  ClearPriceSeries();
  // The next series takes this id, and id 0 is what makes it the main series.
  data_.nNextSeriesId = 0;
  AddPriceSeries(contract, kind);
  // AddPriceSeries has set the kind by now. A time-sharing chart starts at its first bar, the
  // others put the cursor on the last visible one.
  if (axis_.kind == 'D') {
    axis_.firstBar = 0;
    axis_.cursorBar = 0;
  } else {
    axis_.cursorBar = axis_.lastBar;
  }
  Layout();
  SyncHolderState();
}

// For a contract known only by its text. No contract record is set on the series, and the axis
// takes the text as a spread id.
void KLineControl::SetContractText(const char* id, char kind) {
  ShowHiddenLayersOnKindChange(kind);
  ClearPriceSeries();
  // Kinds other than 'D' and 'T' draw with a 'K' series, while the axis below still keeps the kind
  // that was asked for.
  auto series = MakePriceSeries(kind == 'D' || kind == 'T' ? kind : 'K');
  data_.nNextSeriesId = 0;
  axis_.SetSpreadContract(id);
  series->axis = &axis_;
  series->id = 0;
  series->host = this;
  series->style = options_.KStyle;
  series->code = id ? id : "";
  axis_.SetBarStore(&series->bars());
  if (kind != axis_.kind) {
    axis_.rightMargin = 0;
    axis_.kind = kind;
  }
  mainSeries_ = series.get();
  if (ChartArea* pane = Area(0)) pane->AddSeries(mainSeries_);
  mapSeries_[0] = std::move(series);
  // Id 0 was used directly above, so the first overlay gets 1.
  data_.nNextSeriesId = 1;
  input_.nAxisDragDelta = 0;
  ApplyReverse();
  Layout();
  SyncHolderState();
}

// Another chart kind shows the drawings, condition lines and main-pane
// indicators again, and the main pane drops the notes that said they were
// hidden.
void KLineControl::ShowHiddenLayersOnKindChange(char kind) {
  // With the kind unchanged, layers the user switched off stay off.
  if (kind == axis_.kind) return;
  drawings_.bShowDrawings = trade_.bShowConditionLines = options_.bShowMainIndicators = true;
  if (ChartArea* pane = Area(0))
    for (int text : {475, 476, 489}) pane->RemoveStatusText(text);
}

int KLineControl::AddPriceSeries(const korvane::TContractEntry* contract, char kind) {
  if (!contract) return -1;
  // A contract is shown once at most, as main series or overlay, so a repeated request changes
  // nothing and returns -1.
  for (const auto& [id, series] : mapSeries_)
    if (series && series->code == contract->ContractNo) return -1;
  auto series = MakePriceSeries(kind);
  const std::int32_t id = data_.nNextSeriesId;
  series->axis = &axis_;
  series->id = id;
  series->host = this;
  series->style = options_.KStyle;
  series->code = contract->ContractNo;
  series->contract = contract;
  series->isOverlay = id > 0;
  if (auto* line = dynamic_cast<CTLineSeries*>(series.get()); line && Area(0)) line->strip = Area(0)->rcStrip;
  // mapSeries_ owns the series; panes, axis and mainSeries_ keep raw pointers, which is why
  // removal has to clear those too.
  CCandleSeries* raw = series.get();
  mapSeries_[id] = std::move(series);
  if (ChartArea* pane = Area(0)) pane->AddSeries(raw);
  // Only the main series drives the axis: an overlay changes neither its contract, its bar store
  // nor its kind.
  if (id == 0) {
    axis_.SetContract(contract);
    axis_.SetBarStore(&raw->bars());
    if (kind != axis_.kind) {
      axis_.rightMargin = 0;
      axis_.kind = kind;
      Layout();
    }
    mainSeries_ = raw;
  }
  ++data_.nNextSeriesId;
  input_.nAxisDragDelta = 0;
  // Run after the series has joined its pane, so that it takes on the reversed state as well.
  ApplyReverse();
  return id;
}

// Ends the main series. Panes let go of their pointers first, then the owner deletes it, and the
// axis loses the bar store that lived inside it. Overlays are left to the facade, so without one
// they stay in mapSeries_.
void KLineControl::ClearPriceSeries() {
  for (auto& pane : vArea_) pane->ReleaseSeries();
  mapSeries_.erase(0);
  mainSeries_ = nullptr;
  axis_.SetBarStore(nullptr);
  if (pChart_) pChart_->RemoveOverlays();
}

// Removes the series with ids other than 0 and keeps the main one. The panes' entries go before
// the owning map's, so no pane is left pointing at a deleted series.
void KLineControl::ReleaseSeries() {
  for (auto& pane : vArea_)
    for (auto it = pane->seriesMap.begin(); it != pane->seriesMap.end();)
      it = it->first != 0 ? pane->seriesMap.erase(it) : ++it;
  for (auto it = mapSeries_.begin(); it != mapSeries_.end();) it = it->first != 0 ? mapSeries_.erase(it) : ++it;
}

void KLineControl::ResetContract() {
  RemoveAllIndicators();
  ClearPriceSeries();
  // ClearPriceSeries erases only id 0 itself; this takes the overlays that may remain.
  ReleaseSeries();
  data_.nNextSeriesId = 0;
  axis_.contract = nullptr;
  // An empty spread id together with a null contract is the "no contract" state that both
  // scrolling methods test for.
  axis_.isSpread = true;
  axis_.spreadId[0] = 0;
  axis_.SetBarStore(nullptr);
  data_.allBars.clear();
}

void KLineControl::FeedOverlayBars(const korvane::CltHisQuoteData* bars, int count, std::int32_t id) {
  auto it = mapSeries_.find(id);
  // Id 0 is refused because the main series gets its bars in TakeFeed, less those a review hides.
  // Bars for an overlay that is no longer there are dropped.
  if (id != 0 && it != mapSeries_.end()) it->second->SetBars(bars, count);
}

void KLineControl::SetOverlayContract(std::uint8_t type, const korvane::TContractEntry* contract) {
  if (!contract) return;
  const std::string key = axis_.Code();
  if (key.empty()) return;
  // One overlay is kept for each main contract, a second replacing the first. The contract pointer
  // is stored as it is, so the record must outlive the entry.
  data_.mapOverlay[key] = OverlayEntry{type, contract};
}

void KLineControl::RemoveOverlayContract() { data_.mapOverlay.erase(axis_.Code()); }

void KLineControl::RestoreOverlay() {
  // 'D' as chart kind means time-sharing; it is unrelated to the 'D' that AxisPeriodKind may
  // return.
  if (axis_.kind != 'D') return;
  auto it = data_.mapOverlay.find(axis_.Code());
  if (it == data_.mapOverlay.end()) return;
  options_.nOverlayType = it->second.type;
  if (pChart_) pChart_->SetOverlayContract(it->second.contract, 0);
}

// ---- Time-sharing and history -------------------------------------------------------

void KLineControl::SetHisTLine(bool flag) {
  bHisTLine_ = flag;
  if (flag) axis_.days = 1;
  SyncHolderState();
}

// From the night session on the snapshot's trading date is the next day's,
// ahead of the local date.
std::int32_t KLineControl::TradingDate() const {
  const std::int32_t date = static_cast<std::int32_t>(data_.snapshot.NewestBar.TradeDate);  // packed: read by value
  return date != 0 ? date : LocalDate();
}

void KLineControl::SetHistoryDate(std::int32_t date) {
  // Strictly earlier: with trading date 20240108, the date 20240105 makes a past-day chart and
  // 20240108 itself a live one.
  bHisTLine_ = date < TradingDate();
  axis_.tradeDates[0] = static_cast<std::uint32_t>(date);
  axis_.days = 1;
  SyncHolderState();
}

void KLineControl::ApplyDayBlock(const korvane::TChartSnapshot& snapshot) {
  if (axis_.kind != 'D') return;
  // A past day's chart keeps its own date alone (the page of a past day
  // answers no day block: its days are 0).
  if (!bHisTLine_)
    for (std::size_t i = 0; i < 5; ++i) axis_.tradeDates[i] = static_cast<std::uint32_t>(snapshot.TradingDays[i]);
  else
    for (std::size_t i = 1; i < 5; ++i) axis_.tradeDates[i] = 0;
  // A live day series carries its days and, at 78, the position of its
  // newest real minute: the server fills in every minute of the sessions,
  // those still to come too, and the line stops where the data does.
  const std::int32_t current = snapshot.Current;  // packed: read by value
  // A live chart with Current 120 stores 120, and a negative Current becomes 0. A past day, or a
  // snapshot without trading days, stores -1 for no live position.
  axis_.lastMinute = !bHisTLine_ && snapshot.TradingDays[0] != 0 ? std::max(current, 0) : -1;
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TContractEntry* contract = axis_.contract;
  // The dates and lastMinute are already set at this point; only the minute counts keep their
  // earlier values.
  if (!link || !contract || !contract->Commodity) return;
  const char* commodity = contract->Commodity->Core.CommodityNo;
  for (std::size_t i = 0; i < 5; ++i)
    axis_.dayBarCounts[i] = axis_.tradeDates[i] ? link->GetTradingMinuteCount(commodity, axis_.tradeDates[i]) : 0;
}

// ---- Cross-hair and scrolling --------------------------------------------------------

void KLineControl::ShowSyncedCursor(std::uint64_t time, int date, double value, int shown) {
  ChartArea* main = Area(0);
  // The active chart is the one that reports the position, so it does not follow its own report.
  if (!pChart_ || !main || pChart_->IsActiveChart()) return;
  // This 'D' is the period kind, matched by date alone: 20240105 becomes 20240105000000000. Other
  // periods match the full time.
  const std::uint64_t t = AxisPeriodKind() == 'D' ? std::uint64_t(date) * kDateUnit : time;
  bool exact = false;
  int index = axis_.TimeToIndex(t, &exact, false);
  // Without a bar at exactly this time the cross-hair goes to 0,0 rather than to a neighbouring
  // bar that would suggest a match.
  if (!exact || index < 0) {
    input_.crossShown = true;
    input_.nCrossX = input_.nCrossY = 0;
    RedrawLater();
    return;
  }
  const bool timeSharing = axis_.kind == 'D';
  // On a time-sharing chart the index found is taken relative to the first visible bar, so that
  // bar's index is added.
  if (timeSharing) index += axis_.firstBar;
  // Bars narrower than two pixels put the cross-hair one pixel left of the
  // bar's edge instead of at its middle.
  const double half = axis_.BarWidth() / 2;
  input_.nCrossX = static_cast<int>(axis_.BarsToPixels(index) + main->rcDraw.left + (half < 1 ? -1 : half));
  input_.nCrossY = static_cast<int>(main->ValueToY(value, timeSharing));
  input_.bCrossFollowsMouse = true;
  input_.crossShown = shown != 0;
  RedrawLater();
}

void KLineControl::SetCursorSync(bool on) {
  options_.bCursorSync = on;
  // The active chart tells the others where its cross-hair is at once.
  if (pChart_ && pChart_->IsActiveChart()) ReportCursor();
  RedrawLater();
}

void KLineControl::PageToNewer() {
  if (!pChart_ || axis_.kind == 'D' || !mainSeries_ || (!axis_.contract && !axis_.spreadId[0])) return;
  if (axis_.firstBar == axis_.lastBar) return;
  // A third of the visible span, at least one bar: bars 100 to 190 give 30, bars 5 to 6 give 0 and
  // so 1.
  const int step = std::max(1, (axis_.lastBar - axis_.firstBar) / 3);
  // The offset shrinks towards the newest bars and stops at 0: with a step of 30, an offset of 40
  // goes to 10 and then to 0.
  pChart_->SetScrollOffset(std::max(0, pChart_->GetScrollOffset() - step));
  pChart_->ReloadData();
  SetFocus();
}

void KLineControl::ScrollOlderByThird() {
  if (!pChart_ || axis_.kind == 'D' || !mainSeries_ || (!axis_.contract && !axis_.spreadId[0])) return;
  // Once bar 0 is the first visible one, there is nothing older among the loaded bars to move to.
  if (axis_.firstBar == axis_.lastBar || axis_.firstBar == 0) return;
  const int step = std::max(1, (axis_.lastBar - axis_.firstBar) / 3);
  pChart_->SetScrollOffset(pChart_->GetScrollOffset() + step);
  pChart_->ReloadData();
  // The shapes hang on bars that have just moved, so they all have to be drawn again.
  drawLayer_->MarkAllDirty();
  SetFocus();
}

// ---- Data ---------------------------------------------------------------------------------

void KLineControl::TakeFeed(HolderFeed&& feed) {
  data_.allBars = std::move(feed.bars);
  if (mainSeries_) {
    // Bars hidden by a review are cut from the newest end on every feed: 500 bars with 80 hidden
    // show 420. allBars keeps the full list.
    const int shown = std::max(0, static_cast<int>(data_.allBars.size()) - data_.reviewHidden);
    mainSeries_->SetBars(data_.allBars.data(), shown);
  }
  for (auto& [id, bars] : feed.overlays) FeedOverlayBars(bars.data(), static_cast<int>(bars.size()), id);
  // Stored before the two steps that depend on it: ApplyDayBlock is handed it and RunCountdown
  // reads its times.
  data_.snapshot = feed.snapshot;
  ApplyDayBlock(data_.snapshot);
  // Without the flag the feed's tables are not meant as news, and the present lines stay.
  if (feed.linesChanged) trade_.lines = std::move(feed.lines);
  if (data_.bCountdownPending.load()) RunCountdown();
}

// Layouts, trade points and quant: the review's trades on the main pane.
void KLineControl::SetReviewTrades(const korvane::TReviewTrade* trades, int count) {
  if (ChartArea* pane = Area(0); pane && ReviewRunning()) pane->SetReviewTrades(trades, count);
}

void KLineControl::AddTradePoints() {
  if (ChartArea* pane = Area(0); pane && ReviewRunning()) pane->AddReviewPoints();
}

void KLineControl::RemoveTradePoints() {
  // Unlike adding, removing does not ask for a running review, so marks can still be cleared after
  // it has ended.
  if (ChartArea* pane = Area(0)) pane->RemoveReviewPoints();
}

void KLineControl::SetCountdownPending(bool pending) {
  // Only notes the wish; the countdown starts in a later RunCountdown, which TakeFeed calls once
  // it has a fresh snapshot.
  data_.bCountdownPending.store(pending ? 1 : 0);
  RedrawLater();
}

// Starts the countdown to the end of the current bar from the snapshot's times. Each early return
// leaves the pending flag set, so the next feed tries again.
void KLineControl::RunCountdown() {
  if (!data_.bCountdownPending.load()) return;
  std::uint64_t barEnd = 0, updateTime = 0;
  // The snapshot is packed and these 8 bytes need not be aligned, hence memcpy instead of a
  // pointer read.
  std::memcpy(&barEnd, reinterpret_cast<const std::uint8_t*>(&data_.snapshot) + 90, 8);
  const auto* update = reinterpret_cast<const std::uint8_t*>(&data_.snapshot) + 27;
  if (update[0] == 0) return;
  std::memcpy(&updateTime, update + 1, 8);
  // The bar end must carry a time of day and fall on the date of the update, because the
  // difference below is made from seconds of the day alone.
  if (barEnd % kDateUnit == 0 || barEnd / kDateUnit != updateTime / kDateUnit) return;
  if (SecondsOfDay(barEnd) < SecondsOfDay(updateTime)) return;
  // Seconds left by the snapshot's clock: a bar ending at 09:35:00 and an update at 09:33:20 give
  // 34500 - 34400 = 100.
  const std::int64_t e = SecondsOfDay(barEnd) - SecondsOfDay(updateTime);
  const std::int64_t base = data_.nCountdownBase.load();
  // The base only ever shrinks here: with 100 seconds left, a base of 0 or 150 becomes 100 while
  // 60 stays.
  if (base == 0 || base > e) data_.nCountdownBase.store(e);
  data_.nCountdownTicks.store(0);
  data_.bCountdown.store(1);
  data_.bCountdownPending.store(0);
  // A timer that is already running is not started anew.
  if (IsTimerKilled()) SetTimer(1000);
}

// Resets the running state and stops the control's timer. The pending flag is left alone, so a
// request still waiting can start the countdown again.
void KLineControl::StopCountdown() {
  data_.bCountdown.store(0);
  data_.nCountdownBase.store(0);
  data_.nCountdownTicks.store(0);
  SetTimer(0);
}

// ---- Review training --------------------------------------------------------------------

void KLineControl::GetContractId(char* out21) {
  if (!out21) return;
  std::memset(out21, 0, 21);
  if (KLineContract* holder = Holder()) {
    const std::string code = holder->ContractCode();
    // The buffer holds 21 bytes: at most 20 characters are copied and the zero fill above supplies
    // the terminator. Without a holder the text stays empty.
    std::memcpy(out21, code.data(), std::min<std::size_t>(code.size(), 20));
  }
}

bool KLineControl::GetCursorBar(void* out96) {
  if (!out96 || !mainSeries_ || mainSeries_->bars().GetCount() == 0) return false;
  const int last = mainSeries_->bars().GetCount() - 1;
  // The cursor may lie outside the bars now shown, for instance after a reload, so it is pulled to
  // the nearest existing one.
  const int index = std::clamp(axis_.cursorBar, 0, last);
  // The caller's buffer must have room for 96 bytes; the bar is copied there as raw bytes.
  std::memcpy(out96, &mainSeries_->bars().GetAt(static_cast<unsigned>(index)), 96);
  return true;
}

// The review dialog starts at the trading date of the first loaded bar.
std::uint32_t KLineControl::GetStartTime() { return data_.allBars.empty() ? 0 : data_.allBars.front().TradeDate; }

// Hides the newest bars from a review. The count is kept in reviewHidden, so TakeFeed applies the
// same cut to later feeds.
void KLineControl::SetStartBar(int hiddenBars) {
  const int total = static_cast<int>(data_.allBars.size());
  data_.reviewHidden = std::clamp(hiddenBars, 0, total);
  if (mainSeries_) mainSeries_->SetBars(data_.allBars.data(), total - data_.reviewHidden);
  const int shown = total - data_.reviewHidden;
  // The cursor must not stay on a hidden bar: with 420 shown, 450 moves to 419, and with none
  // shown it goes to 0.
  if (axis_.cursorBar >= shown) axis_.cursorBar = shown > 0 ? shown - 1 : 0;
  RedrawLater();
}

void KLineControl::ReloadData() {
  if (pChart_) pChart_->ReloadData();
}

void KLineControl::ClearSignals() {
  if (pChart_) pChart_->ClearSignals();
}

void KLineControl::GetPanelPageKey(char* out21) {
  if (!out21) return;
  // Cleared first, so that without a facade the caller gets an empty key.
  std::memset(out21, 0, 21);
  if (pChart_) pChart_->GetReviewContract(out21);
}

const korvane::TContractEntry* KLineControl::GetContract() {
  KLineContract* holder = Holder();
  return holder ? holder->contract() : nullptr;
}

// ---- BarAxisOwner -----------------------------------------------------------------------

char KLineControl::AxisPeriodKind() { return pChart_ ? pChart_->GetPeriodKind() : 'M'; }
// Without a facade the period reads as kind 'M' with value 1 and not natural.
int KLineControl::AxisPeriodValue() { return pChart_ ? pChart_->GetPeriodValue() : 1; }
bool KLineControl::AxisNatural() { return pChart_ && pChart_->GetNatural(); }

// ---- UI thread --------------------------------------------------------------------------

void KLineControl::SyncHolderState() {
  KLineContract* holder = Holder();
  if (!holder) return;
  HolderChartState state;
  state.chartKind = axis_.kind;
  state.quant = bQuant_;
  // The past-day flag may remain set while another chart kind is shown, so it counts only on a
  // time-sharing chart.
  state.pastDay = bHisTLine_ && axis_.kind == 'D';
  state.reviewRunning = ReviewRunning();
  state.reviewMode = review_ ? review_->mode() : 0;
  state.zoomLevel = axis_.zoomLevel;
  state.fittingBars = axis_.VisibleCapacity();
  state.days = axis_.days;
  state.strategyId = quant_.nStrategyId;  // Layouts, trade points and quant
  holder->SetChartState(state);
}

void KLineControl::OnMessage(unsigned int id, const void* block) { OnMsg(id, block); }

void KLineControl::OnResized() {
  // Layout goes first, because the number of fitting bars reported next depends on the new size.
  Layout();
  SyncHolderState();
}

}  // namespace quoteboard
