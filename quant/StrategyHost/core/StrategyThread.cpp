// The strategy thread: it waits until the strategy's data is complete,
// replays the history, then hands the events of the strategy queue to the
// script one after another; and the deliveries of bars and quotes, the end
// of the history phase and the script's own stop requests.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// strnlen bounds the read, so a field filled to its full width without a closing zero still yields
// correct text.
std::string RecordText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

// Builds a record that is all zero apart from phase, letter and contract, so Data stays null until
// the caller sets it. A null contract leaves ContractNo empty.
TriggerRecord MakeTrigger(char phase, char letter, const char* contract) {
  TriggerRecord t;
  std::memset(&t, 0, sizeof t);
  t.RunPhase = phase;
  t.TriggerLetter = letter;
  if (contract) quant::CopyText(t.ContractNo, sizeof t.ContractNo, RecordText(contract, 101));
  return t;
}

}  // namespace

// Returns false when the system cannot start a thread; the started flag then stays as it was.
// strategyThread_ must not be joinable here, because assigning over a joinable std::thread ends
// the process.
bool CStrategy::StartStrategyThread() {
  try {
    strategyThread_ = std::thread([this] { RunStrategyThread(); });
  } catch (const std::system_error&) {
    return false;
  }
  strategyThreadStarted_.store(true);
  return true;
}

// Every configured series needs both its history and its contract before the thread may go on.
// With ContCount 0 only the account connections decide.
bool CStrategy::DataReady() {
  Lock lock(dataLock_);
  // The series' contracts count once their answer has ended (and been told).
  if (config_.ContCount > 0 && !contractsAnswered_.load()) return false;
  for (std::uint32_t i = 0; i < config_.ContCount; ++i) {
    const BarSeriesSlot& slot = config_.ContValue[i];
    if (!hisReady_.count(MakeKLineKey(slot))) return false;
    if (!contracts_.count(RecordText(slot.ContractNo, sizeof slot.ContractNo))) return false;
  }
  return AccountsConnected();
}

// Polls every 100 ms until the data is ready. The stop flag is tested on both sides of the sleep,
// so a stop requested meanwhile ends the thread before any history runs. The replay runs on this
// same thread, so events queued during it wait until it is over.
void CStrategy::RunStrategyThread() {
  while (!DataReady()) {
    if (Stopped()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Stopped()) return;
  }
  if (TriggerWay() & kTriggerBars) RunHistory();
  // The end of the history goes through the queue too: OnHistoryEnd runs from HandleEvent and
  // switches to phase 'C'. In another control state nothing is pushed here and the phase stays as
  // it is.
  if (ControlState() == '0') strategyQueue_->Push(kEventHistoryOver, nullptr, 0);
  while (!Stopped()) {
    quant::EventQueue::Batch batch = strategyQueue_->Take();
    // A batch too small for even one record head ends the thread.
    if (batch.size < sizeof(quant::EventRecordHead)) return;
    if (!HandleEventBuffer(batch)) return;
  }
}

// Walks records packed one behind another, each a head plus payload, where Length counts both. A
// record at offset 100 with Length 40 needs a batch of at least 140 bytes, and the next one starts
// at 140. Returns false when the thread should end.
bool CStrategy::HandleEventBuffer(const quant::EventQueue::Batch& batch) {
  // An oversized batch is given up whole: none of its events reaches the script, and the strategy
  // is stopped.
  if (batch.size > kStrategyOverloadBytes) {
    Notice(L"策略执行过慢，无法处理积压的事件，请优化策略逻辑。", L"策略執行過慢，無法處理積壓的事件，請優化策略邏輯。",
           L"The strategy execution is too slow to handle pending events. Please optimize the logic.", 'Y', 3);
    StopOnce();
    return false;
  }
  std::size_t at = 0;
  while (at + sizeof(quant::EventRecordHead) <= batch.size && !Stopped()) {
    quant::EventRecordHead h;
    std::memcpy(&h, batch.data + at, sizeof h);
    // A Length below the head size would wrap the payload length around, and a zero one would
    // never move the loop on. The rest of such a batch is dropped, but the thread goes on with the
    // next.
    if (h.Length < sizeof h || at + h.Length > batch.size) break;
    const bool answered =
        HandleEvent(h.Kind, batch.data + at + sizeof h, static_cast<std::size_t>(h.Length - sizeof h));
    at += h.Length;
    // HandleEvent answers false only for a bar past its series' end date. That skips this message
    // for the one event; it does not stop the loop.
    if (answered) SendBarsDone();
  }
  return !Stopped();
}

// A payload shorter than its record is ignored but still counts as answered. Payloads are copied
// out with memcpy because they may start at any offset in the batch.
bool CStrategy::HandleEvent(std::uint32_t kind, const std::uint8_t* payload, std::size_t length) {
  const char phase = RunPhase();
  switch (kind) {
    case kEventBar: {
      if (length < sizeof(BarEntry)) return true;
      BarEntry bar;
      std::memcpy(&bar, payload, sizeof bar);
      // The event carries a pointer to the series description, not the description itself, so that
      // description must outlive the queued event.
      if (!bar.Series) return true;
      const std::string key = MakeKLineKey(*bar.Series);
      BarSeriesSlot slot;
      {
        // The slot is copied under the lock, so that this block does not hold the lock while the
        // script runs in DeliverBar.
        Lock lock(dataLock_);
        auto it = seriesSlots_.find(key);
        if (it == seriesSlots_.end()) return true;
        slot = it->second;
      }
      if (slot.KLineStartType == 'D' && bar.Bar.DateTimeStamp > slot.KLineEndDate) return false;
      if (key == DefaultBarKey()) {
        SendStrategyBar(bar);
        DeliverBar(bar, true);
      } else {
        // The default series above always reaches the script; another one does so only as a
        // trigger. A trigger series of start type 'N' is merely stored in phase 'H' and calls the
        // script from phase 'C' on.
        DeliverBar(bar, slot.IsTrigger && !(slot.KLineStartType == 'N' && phase == 'H'));
      }
      return true;
    }
    case kEventSnapshot:
    case kEventSnapshotUnchanged: {
      if (length < sizeof(QuoteRecord)) return true;
      QuoteRecord q;
      std::memcpy(&q, payload, sizeof q);
      DeliverSnapshot(q);
      return true;
    }
    case kEventOrder: {
      // The event's record as it stands now; the hold is released in every
      // phase.
      if (length < sizeof(void*)) return true;
      const void* r;
      std::memcpy(&r, payload, sizeof r);
      LiveOrderRecord order;
      // TakeHeldRecord has to stand first in this test: behind the phase check it would be skipped
      // outside phase 'C' and the record would stay held.
      if (!TakeHeldRecord(r, &order, sizeof order) || phase != 'C') return true;
      // Drops an immediate repeat with the same id, state and matched quantity. The same order
      // going from 2 to 3 matched is delivered again. Only the last order is remembered, so the
      // sequence A, B, A gives three calls.
      if (haveLastOrder_ && order.OrderId == lastOrderId_ && order.OrderState == lastOrderState_ &&
          order.MatchQty == lastOrderQty_)
        return true;
      haveLastOrder_ = true;
      lastOrderId_ = order.OrderId;
      lastOrderState_ = order.OrderState;
      lastOrderQty_ = order.MatchQty;
      TriggerRecord t = MakeTrigger(phase, 'O', order.Cont);
      // Data points at a local copy, valid only until OnEvent returns.
      t.Data = &order;
      api_.OnEvent(t);
      return true;
    }
    case kEventFill:
    case kEventPosition:
    case kEventExchangeState: {
      if (length < sizeof(void*)) return true;
      const void* r;
      std::memcpy(&r, payload, sizeof r);
      const std::size_t size = kind == kEventFill       ? sizeof(StrategyFillRecord)
                               : kind == kEventPosition ? sizeof(StrategyPositionRecord)
                                                        : sizeof(ExchangeStateRecord);
      // One buffer serves all three record types; the assertion below breaks the build if the fill
      // record stops being the largest.
      alignas(8) std::uint8_t record[sizeof(StrategyFillRecord)];
      static_assert(sizeof(StrategyFillRecord) >= sizeof(StrategyPositionRecord) &&
                    sizeof(StrategyFillRecord) >= sizeof(ExchangeStateRecord));
      if (!TakeHeldRecord(r, record, size) || phase != 'C') return true;
      TriggerRecord t;
      if (kind == kEventFill) {
        t = MakeTrigger(phase, 'M', reinterpret_cast<const char*>(record) + offsetof(StrategyFillRecord, Cont));
      } else if (kind == kEventPosition) {
        t = MakeTrigger(phase, 'P', reinterpret_cast<const char*>(record) + offsetof(StrategyPositionRecord, Cont));
      } else {
        t = MakeTrigger('C', 'Z', nullptr);
      }
      t.Data = record;
      api_.OnEvent(t);
      return true;
    }
    case kEventSetTime:
    case kEventPeriod: {
      // Timer events outside phase 'C' are discarded, not kept for later.
      if (phase != 'C') return true;
      TriggerRecord t = MakeTrigger('C', kind == kEventSetTime ? 'T' : 'C', nullptr);
      api_.OnEvent(t);
      return true;
    }
    case kEventHistoryOver:
      OnHistoryEnd();
      return true;
    case kEventStoredBar: {
      if (length < sizeof(BarEntry)) return true;
      BarEntry bar;
      std::memcpy(&bar, payload, sizeof bar);
      if (!bar.Series) return true;
      // A stored bar only extends the script's bars and, for the default series, is sent on. It
      // causes no script call, stop check or account update.
      AppendScriptBar(bar);
      if (MakeKLineKey(*bar.Series) == DefaultBarKey()) SendStrategyBar(bar);
      return true;
    }
    case kEventConnection:
    case kEventUnderlying: {
      const std::size_t size = kind == kEventConnection ? sizeof(ServerStateRecord) : sizeof(UnderlyingChangeRecord);
      if (length < size) return true;
      // The copy gives the script a record in properly aligned memory. Unlike orders and fills,
      // these events are delivered in every phase.
      std::vector<std::uint8_t> copy(payload, payload + size);
      TriggerRecord t = MakeTrigger(phase, kind == kEventConnection ? 'N' : 'U', nullptr);
      t.Data = copy.data();
      api_.OnEvent(t);
      return true;
    }
    default:
      return true;
  }
}

void CStrategy::RunHistory() {
  SetRunPhase('H');
  SendStrategyState();
  Notice(L"历史数据已就绪，开始处理！", L"歷史數據已就緒，開始處理！", L"The historical data is ready, start processing!");
  std::vector<BarEntry> all;
  {
    Lock lock(dataLock_);
    // The bars are taken out of hisBars_, so a second run would not find them again.
    for (auto& [key, list] : hisBars_) {
      all.insert(all.end(), list.begin(), list.end());
      list.clear();
    }
  }
  // The trade-mark series is announced even without history: a chart adds
  // the series the marks of the real-time stage are drawn from only then.
  SendSignalSeries();
  // Phase 'H' and the state have been announced by now even when there is nothing to replay.
  if (all.empty()) return;
  // The series were gathered one after another and must be merged for the replay. The sort is
  // stable, so bars that compare equal keep the order in which they were gathered.
  std::stable_sort(all.begin(), all.end(), CompareReplayBars);
  if (config_.BacktestWorker == 'Y') {
    RunOptimizeCombinations(all);
  } else {
    ReplayBars(all);
  }
}

// Expects the bars in replay order and empties the script's bars first, so each replay starts
// afresh. Returns 0 after the last bar, or -1 when stopped or when the script call fails; in that
// case the closing batch is not sent.
int CStrategy::ReplayBars(const std::vector<BarEntry>& sorted) {
  const std::string defaultKey = DefaultBarKey();
  {
    Lock lock(dataLock_);
    scriptBars_.clear();
  }
  std::size_t batchStart = 0;
  // Only the bars past the batch start are copied: the whole list each
  // hundredth bar would make the replay quadratic in its length.
  std::vector<BarEntry> tail;
  auto sendBatch = [&](bool last) {
    if (BatchMode()) return;
    const std::size_t size = CopyScriptBarsFrom(defaultKey, batchStart, &tail);
    // The closing call sends even without new bars: with batchStart and size both 300 an interim
    // call sends nothing, the last one still does.
    if (last ? size >= batchStart : size > batchStart) {
      SendStrategyBars(tail, 0);
      batchStart = size;
    }
  };
  for (const BarEntry& bar : sorted) {
    if (Stopped()) return -1;
    if (!bar.Series) continue;
    const std::string key = MakeKLineKey(*bar.Series);
    BarSeriesSlot slot;
    {
      Lock lock(dataLock_);
      auto it = seriesSlots_.find(key);
      if (it == seriesSlots_.end()) continue;
      slot = it->second;
    }
    if (slot.KLineStartType == 'D' && bar.Bar.DateTimeStamp > slot.KLineEndDate) continue;
    // A series of start type 'N' never calls the script during the replay, yet DeliverBar still
    // stores its bars.
    const bool deliver = slot.IsTrigger && slot.KLineStartType != 'N';
    if (!DeliverBar(bar, deliver)) return -1;
    // Index is the number of whichever series' bar is at hand, so several series may trigger a
    // batch; the size test in sendBatch suppresses those without new default bars.
    if (bar.Bar.Index % 100 == 0) sendBatch(false);
  }
  sendBatch(true);
  return 0;
}

void CStrategy::PostBarEvent(const BarEntry& bar) {
  if (TriggerWay() & kTriggerBars) strategyQueue_->Push(kEventBar, &bar, sizeof bar);
}

// Queues at most one event per quote. A quote with changes is dropped if only the unchanged kind
// is switched on, and the reverse.
void CStrategy::PostSnapshotEvent(const QuoteRecord& quote) {
  const std::uint32_t way = TriggerWay();
  if ((way & kTriggerSnapshot) && quote.Head.ChangeCount != 0) {
    strategyQueue_->Push(kEventSnapshot, &quote, sizeof quote);
  } else if ((way & kTriggerSnapshotUnchanged) && quote.Head.ChangeCount == 0) {
    strategyQueue_->Push(kEventSnapshotUnchanged, &quote, sizeof quote);
  }
}

// Storing the bar and updating the last price happen even when deliver is false. Otherwise stop
// points and account come first, so the script already sees their effect. Returns false only when
// the script call does.
bool CStrategy::DeliverBar(const BarEntry& bar, bool deliver) {
  const BarEntry stored = AppendScriptBar(bar);
  if (!bar.Series) return true;
  const SeriesDesc& series = *bar.Series;
  UpdateLastPrice(RecordText(series.ContractNo, sizeof series.ContractNo), &bar);
  if (!deliver) return true;
  if (!StopChecksOff(series.KLineType)) CheckStopPoints(&stored, nullptr);
  // The close is passed twice, where DeliverSnapshot passes high and low: a bar moves the account
  // by its close alone.
  UpdateAccountOnBar(stored.Bar.TradeDate, stored.Bar.DateTimeStamp,
                     RecordText(series.ContractNo, sizeof series.ContractNo), stored.Bar.Close, stored.Bar.Close);
  const char phase = RunPhase();
  TriggerRecord t = MakeTrigger(phase, phase == 'C' ? 'K' : 'H', series.ContractNo);
  t.KLineType = series.KLineType;
  t.KLineSlice = static_cast<std::uint32_t>(series.KLineSlice);
  t.TradeDate = bar.Bar.TradeDate;
  t.DateTimeStamp = bar.Bar.DateTimeStamp;
  t.Data = &stored;
  return api_.OnEvent(t);
}

// Quotes outside phase 'C' are dropped. Stop points are checked before the script sees the quote.
void CStrategy::DeliverSnapshot(const QuoteRecord& quote) {
  if (RunPhase() != 'C') return;
  CheckStopPoints(nullptr, &quote);
  const std::string contract = RecordText(quote.Head.ContractNo, sizeof quote.Head.ContractNo);
  TriggerRecord t = MakeTrigger('C', quote.Head.ChangeCount > 0 ? 'S' : 'D', quote.Head.ContractNo);
  const TQuoteField& stamp = quote.Head.Snapshot.Fields[kFieldUpdateTime];
  std::memcpy(&t.DateTimeStamp, stamp.Value, sizeof t.DateTimeStamp);
  // Derived from the time stamp, which must therefore be copied first.
  t.TradeDate = CalcTradeDate(contract, t.DateTimeStamp);
  t.Data = &quote;
  BarEntry current;
  bool lastChanged = false;
  const std::uint32_t count = quote.Head.ChangeCount;  // packed: read by value
  // The cap keeps the loop inside ChangedFields whatever count the quote states.
  const std::uint32_t changed = std::min(count, kMaxChangedFields);
  for (std::uint32_t i = 0; i < changed; ++i) lastChanged = lastChanged || quote.ChangedFields[i] == kFieldLast;
  // The account is updated only when the last price is among the changed fields and the default
  // series already has a bar, whose dates are used.
  if (lastChanged && GetLastBar(DefaultBarKey(), &current)) {
    auto field = [&](int id) {
      const TQuoteField& f = quote.Head.Snapshot.Fields[id];
      // A field that is not set is passed on as NaN, so it cannot be mistaken for a price of 0.
      double v = std::nan("");
      if (f.Set) std::memcpy(&v, f.Value, sizeof v);
      return v;
    };
    UpdateAccountOnBar(current.Bar.TradeDate, current.Bar.DateTimeStamp, contract, field(kFieldHigh),
                       field(kFieldLow));
  }
  api_.OnEvent(t);
}

// OnHisOver runs before the phase changes, so the script's calls from it still see the earlier
// phase. From 'C' on, orders, fills, timers and quotes get through.
void CStrategy::OnHistoryEnd() {
  Notice(L"历史数据处理结束，即将进入实时阶段", L"歷史數據處理結束，即將進入實時階段", L"Enter the real-time stage!");
  TriggerRecord zero{};
  api_.OnHisOver(zero);
  SetRunPhase('C');
  SendStrategyState();
}

void CStrategy::RequestStrategyStop(int kind) {
  if (kind == StrategyMsg::UnloadRequest) {
    Notice(L"用户发送卸载策略指令！", L"用戶發送卸載策略指令！", L"User sends unload straetgy instructions!");
  } else {
    Notice(L"用户发送重新加载策略指令！", L"用戶發送重新加載策略指令！", L"User sends reload straetgy instructions!");
  }
  // Control state '2' marks a request already handled, so a repeated one does not call OnExit
  // again, though it still sends its frame.
  if (ControlState() != '2') {
    TriggerRecord zero{};
    api_.OnExit(zero);
  }
  // A stop that ran meanwhile keeps its '3'.
  if (!stopUnderway_.load()) SetControlState('2');
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(static_cast<std::uint16_t>(kind), 0, 1, 1);
  std::uint8_t zero = 0;
  b.Append(&zero, 1);
  SendFrame(b.Finish(), b.Length());
  // Comes last, so that the exit call and the frame are done before the thread's loops see the
  // stop.
  SetStopped();
}

}  // namespace korvane::strategyhost
