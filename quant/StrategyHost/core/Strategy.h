// StrategyHost's engine: the one CStrategy of the process, its start-up from
// QuantLink's command line, the 100 ms main loop, the senders of the records
// QuantLink shows, the log thread and the run log file. The dispatcher and
// the data stores that the later parts of the engine add live here too.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "EventQueue.h"
#include "FrameSplit.h"
#include "PipeEnds.h"
#include "ScriptApi.h"
#include "SimStore.h"
#include "korvane/StrategyPipe.h"

namespace platform {
class Process;
}

namespace korvane::strategyhost {

// Kinds of the strategy queue's and the log queue's records.
enum : std::uint32_t {
  kEventBar = 0,
  kEventSnapshot = 1,
  kEventSnapshotUnchanged = 2,
  kEventOrder = 3,
  kEventFill = 4,
  kEventPosition = 5,
  kEventExchangeState = 6,
  kEventSetTime = 7,
  kEventPeriod = 8,
  kEventHistoryOver = 9,
  kEventStoredBar = 10,
  kEventConnection = 11,
  kEventLogLine = 12,
  kEventUnderlying = 14,
};

// A taken strategy-queue buffer larger than this means the script cannot
// keep up.
constexpr std::size_t kStrategyOverloadBytes = 3900000;
// The most bar series (ContValue) and snapshot contracts (SubContNo).
constexpr std::uint32_t kMaxBarSeries = 50;
constexpr std::uint32_t kMaxSubContracts = 10;

// A fixed-width text field up to its NUL (the whole width without one).
inline std::string FieldText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }
#define KV_FIELD(r, f) ::korvane::strategyhost::FieldText((r).f, sizeof(r).f)

// "%s^%c^%d" of a series' contract, kind and period.
std::string MakeKLineKey(const char* contract, char kind, std::int32_t period);
std::string MakeKLineKey(const SeriesDesc& series);
std::string MakeKLineKey(const BarSeriesSlot& slot);
// True when bar a comes before bar b in the history pass.
bool CompareReplayBars(const BarEntry& a, const BarEntry& b);
// The trading date of a stamp by a contract's sessions (null: the stamp's
// own date).
std::uint32_t TradeDateOf(const ContractRecord* contract, std::uint64_t stamp);
// Merges the implied bid (fields 21, 22) and ask (23, 24) into the depth.
void MergeImpliedQuotes(QuoteRecord& quote, double priceTick);

// The command line as QuantLink writes it, split into its pairs: text up to
// each ';' holding an '=' is one pair (name before the first '=', value
// after it); without any ';' the whole text is one pair.
std::vector<std::pair<std::string, std::string>> SplitCommandLine(std::string_view text);

struct StartArgs {
  std::uint32_t ParentPid = 0;
  std::uint32_t StrategyId = 0;
  std::uint32_t Language = 0;  // 0 Simplified, 1 Traditional Chinese, 2 English
  std::string ModulePath;      // '\' turned into '/'
  std::string Name;            // UTF-8, at most 50 bytes
};
// False with fewer than four pairs. The pairs count by position; only a
// ModulePath that itself holds ';' or '=' is found by its name: the whole
// text from "ModulePath=" to the last ";LanguageIndex=".
bool ParseStartArgs(std::string_view text, StartArgs* out);

// The longest prefix of UTF-8 text of at most maxBytes bytes that ends at a
// character boundary; of GBK text, the same at a GBK character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);
std::string_view CutGbk(std::string_view text, std::size_t maxBytes);

// The timer part of the main loop, one call per 100 ms tick with the local
// time of the tick: the periodic trigger, the set times and the position
// flush every fifth tick.
class MainLoopTicker {
 public:
  void Tick(CStrategy& engine, const std::tm& now);

 private:
  int flush_ = 5;
  std::uint32_t lastFired_ = 0;
  int lastDay_ = 0;
  std::int32_t interval_ = -1;
  std::int32_t ticksLeft_ = 0;
};

class CStrategy : public quant::PipeClient::TNotify, public quant::SplitOwner {
 public:
  CStrategy(IStrategyApi& api, IScriptSupport& support);
  ~CStrategy();
  CStrategy(const CStrategy&) = delete;
  CStrategy& operator=(const CStrategy&) = delete;

  // ---- Start-up and main loop ----
  // The start token handed over in the environment; before Start.
  void SetToken(const std::uint8_t token[16]);
  bool Start(std::string_view commandLine);
  void RunMainLoop();
  // The pipe ends closed (OnClosed once each) and the stop flag set.
  void Shutdown();

  // ---- PipeClient::TNotify ----
  void OnConnected() override;
  void OnClosed() override;
  int OnData(const std::uint8_t* bytes, int count) override;
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override;

  // ---- SplitOwner ----
  bool IsStopping() override { return Stopped(); }
  bool ChecksProtocolVer() override { return true; }
  void OnProtocolVerError() override;
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }

  // ---- Stopping ----
  // The strategy's stop routine, run once: exit_callback, control state '3',
  // StrategyStateNotice, 500 ms, stop flag. A call while one is under way or
  // after the flag returns at once.
  void StopOnce();
  bool Stopped() const { return stop_.load(); }
  void SetStopped();
  // Held around a script callback and its two notices: a stop the callback
  // itself makes (its error) comes before its "finished" notice, which the
  // process still sends before it closes the pipes.
  class CallbackScope {
   public:
    explicit CallbackScope(CStrategy& engine) : engine_(engine) { engine_.callbacksRunning_.fetch_add(1); }
    ~CallbackScope() { engine_.callbacksRunning_.fetch_sub(1); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

   private:
    CStrategy& engine_;
  };
  char ControlState() const { return state_.load(); }
  void SetControlState(char state) { state_.store(state); }
  char RunPhase() const { return phase_.load(); }
  void SetRunPhase(char phase) { phase_.store(phase); }
  void SendStrategyState();

  // ---- Records to QuantLink ----
  // -1 when the batch rule drops the line, else 0.
  int SendLogRecord(char level, std::string_view utf8, int userLevel = 1);
  int WriteLog(std::wstring_view text, char level, int userLevel = 1);
  void QueueLogLine(std::string_view utf8);
  void SendAlert(char kind, std::string_view utf8);
  // Bars from `first` to the end, in frames of at most 340 (Chain 1 on all
  // but the last), then BarsDone.
  void SendStrategyBars(const std::vector<BarEntry>& bars, std::size_t first);
  void SendStrategyBar(const BarEntry& bar);
  void SendBarsDone();
  void SendPlotItem(PlotDefinition definition, const StrategyPlotPoint& point);
  void SendSignalSeries();
  void SendTradeMark(const TradeMarkBody& mark);
  // A whole frame to the QuantEngine pipe under the batch rule; dropped
  // when the write end is not open.
  void SendFrame(const std::uint8_t* frame, std::uint32_t length);
  int LogLevel() const { return logLevel_.load(); }
  void SetLogLevel(int level) { logLevel_.store(level); }

  // ---- Run log ----
  // One line "[yyyy-mm-dd hh:mm:ss] text" in <program folder>/../log/Zudev/
  // <strategy id>-<pid>.txt; the text is GBK (as narrow literals are);
  // nothing once the stop flag is set.
  void WriteRunLog(std::string_view gbk);
  std::string RunLogPath();
  // The folder of the program file (ExecutableFolder at construction).
  void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

  // ---- Language texts ----
  std::uint32_t Language() const { return args_.Language; }
  // The text of the chosen language (Simplified, Traditional, English).
  const wchar_t* Text(const wchar_t* zh, const wchar_t* tw, const wchar_t* en) const;

  // ---- Shared state ----
  const StartArgs& Args() const { return args_; }
  void SetArgs(const StartArgs& args) { args_ = args; }
  std::uint32_t OwnPid() const { return ownPid_; }
  // The data lock of the stores and the records built from them.
  std::recursive_mutex& DataLock() { return dataLock_; }
  // The request counter order requests and position lists share.
  std::uint32_t NextRequestId() { return requestCounter_.fetch_add(1) + 1; }
  // The working configuration; the trigger settings the main loop reads are
  // mirrored in atomics (SetTriggers).
  StrategyConfig& Config() { return config_; }
  bool BatchMode() const { return batch_.load(); }
  void SetBatchMode(bool on) { batch_.store(on); }
  void SetTriggers(std::uint32_t triggerWay, std::int32_t interval, const std::uint32_t* times, std::uint32_t count);
  std::uint32_t TriggerWay() const { return triggerWay_.load(); }
  std::int32_t TimeInterVal() const { return timeInterVal_.load(); }
  std::uint32_t TimeCount() const { return timeCount_.load(); }
  std::uint32_t TimeValue(std::uint32_t i) const { return timeValue_[i].load(); }
  quant::EventQueue& StrategyQueue() { return *strategyQueue_; }
  quant::EventQueue& LogQueue() { return *logQueue_; }
  IStrategyApi& Api() { return api_; }
  IScriptSupport& Support() { return support_; }
  // The strategy positions' flush of the main loop (every fifth tick).
  void FlushStrategyPositions();
  int PositionFlushes() const { return flushes_.load(); }
  quant::WritePipeClient& WriteEnd() { return *write_; }
  quant::ReadPipeClient& ReadEnd() { return *read_; }

  // ---- Dispatch ----
  // The handlers of QuantLink's messages by id; later parts add theirs.
  using MessageHandler = void (CStrategy::*)(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  struct DispatchEntry {
    std::uint16_t Id;
    const char* Name;
    MessageHandler Handler;
  };
  static const std::vector<DispatchEntry>& DispatchTable();
  void OnConfig(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnControl(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnContractFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnSnapshotFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnBarHistoryFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnBarPushFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnUnderlyingChangeFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  // A notice in the chosen language at level 'Y' (or the given one).
  void Notice(const wchar_t* zh, const wchar_t* tw, const wchar_t* en, char level = 'Y', int priority = 1);

  // ---- Strategy thread ----
  bool StartStrategyThread();
  void RunStrategyThread();
  // True once every configured series has its history and its contract.
  bool DataReady();
  void RunHistory();
  // 0 when every bar was fed, -1 when stopped or the script failed.
  int ReplayBars(const std::vector<BarEntry>& sorted);
  // One taken buffer of the strategy queue; false when it ended the loop.
  bool HandleEventBuffer(const quant::EventQueue::Batch& batch);
  // One record; false when it was a skipped bar (no BarsDone).
  bool HandleEvent(std::uint32_t kind, const std::uint8_t* payload, std::size_t length);
  // The script's unload (4) or reload (5) request.
  void RequestStrategyStop(int kind);
  bool StrategyThreadStarted() const { return strategyThreadStarted_.load(); }

  // ---- Deliveries and events ----
  void PostBarEvent(const BarEntry& bar);
  void PostSnapshotEvent(const QuoteRecord& quote);
  // The bar into the script's list; with `deliver` the script's event. The
  // script's result (true without a delivery).
  bool DeliverBar(const BarEntry& bar, bool deliver);
  void DeliverSnapshot(const QuoteRecord& quote);
  void OnHistoryEnd();

  // ---- Trade data store: QuantLink's account records ----
  // Under the data lock; each returns the stored record (a record that
  // arrives again replaces the stored one in place).
  std::shared_ptr<LiveOrderRecord> StoreOrder(const LiveOrderRecord& record);
  std::shared_ptr<StrategyFillRecord> StoreFill(const StrategyFillRecord& record);
  std::shared_ptr<StrategyPositionRecord> StorePosition(const StrategyPositionRecord& record);
  std::shared_ptr<ExchangeStateRecord> StoreExchangeState(const ExchangeStateRecord& record);
  void StoreFunds(const StrategyMoneyRecord& record);
  void StoreCalcParam(const StrategyCalcParamRecord& record);
  // 'T' with event 2 purges the account first; a connection event in
  // phase 'C' with TriggerWay 0x100.
  void OnServerState(const ServerStateRecord& record);
  // Events of kinds 3 to 6: the queue carries the stored record's address
  // and the engine holds the record until the strategy thread takes the
  // event, so neither a purge nor a replacement frees what it points to.
  void PostOrderEvent(const std::shared_ptr<LiveOrderRecord>& record);
  void PostHeldEvent(std::uint32_t kind, std::shared_ptr<const void> record, const void* address);
  // The current content of a held event's record (size bytes into out) and
  // the hold released; false when no hold of that address is left.
  bool TakeHeldRecord(const void* address, void* out, std::size_t size);
  std::size_t HeldRecords();
  // The live order request's local order number of a request number.
  void SetLocalOrderNo(std::uint32_t request, const std::string& localNo);
  // Everything stored for the account (empty: the first UserNo).
  void PurgeAccount(const std::string& account);
  // Erases the account's orders from OrdersById; the caller holds the data
  // lock and has taken them out of OrdersByOrderNo first.
  void RemoveAccountOrders(const std::string& account);
  // OptimizeRange: the worker's slice of the passing combinations.
  void BuildParamCombinations(const OptimizeRangeBody& body);
  std::vector<std::array<double, 30>> ParamCombinations();
  // Every non-empty UserNo has its trade server's connection record.
  bool AccountsConnected();
  // The account text of a caller ("" for the first UserNo), the first
  // UserNo and Sign.
  std::string AccountOf(const std::string& account);
  std::string FirstUserNo();
  std::string FirstSign();
  // The funds of the account in "CNY", else in "Base".
  bool FindAccountMoney(const std::string& account, StrategyMoneyRecord* out);

  // ---- Trade data store: look-ups (copies taken under the data lock) ----
  bool FindAccountPosition(const std::string& account, const std::string& contract, char direct, char hedge,
                           StrategyPositionRecord* out);
  bool FindOrderById(std::uint32_t orderId, LiveOrderRecord* out);
  // By the strategy's local order number or by the server's order number.
  bool FindOrderByOrderNo(const std::string& text, LiveOrderRecord* out);
  std::string FindOrderNoById(std::uint32_t request);
  // EventType of the connection record; 2 when none. 'Q' ignores the account.
  std::uint8_t GetServerConnectState(char server, const std::string& account);
  // Order ids of the live orders (-1 none); an empty contract matches any.
  std::int32_t FirstOrderNoLive(const std::string& contract, const std::string& account);
  std::int32_t NextOrderNoLive(std::uint32_t after, const std::string& contract, const std::string& account);
  std::int32_t LastOrderNoLive(const std::string& contract, const std::string& account);
  std::int32_t FirstQueueOrderNoLive(const std::string& contract, const std::string& account);
  std::int32_t NextQueueOrderNoLive(std::uint32_t after, const std::string& contract, const std::string& account);
  std::size_t AllOrderNoLive(const std::string& account, const std::string& contract, std::vector<std::uint32_t>* out);
  std::size_t AllQueueOrderNoLive(const std::string& account, const std::string& contract,
                                  std::vector<std::uint32_t>* out);
  bool GetLatestFillTimeLive(const std::string& contract, const std::string& account, StrategyFillRecord* out);
  // The simulated source: the fill journal and the back-test order copies.
  std::int32_t FirstOrderNoHis(const std::string& contract, const std::string& account);
  std::int32_t NextOrderNoHis(std::uint32_t n, const std::string& contract, const std::string& account);
  std::int32_t GetLastOrderNoHis(const std::string& contract, const std::string& account);
  std::size_t AllOrderNoHis(const std::string& contract, const std::string& account, std::vector<std::string>* out);
  void StoreBacktestOrder(const std::string& localNo, const SignalFill& fill);
  // The back-test order booked under the strategy's order text.
  bool FindBacktestOrder(const std::string& localNo, SignalFill* out);
  // The n-th booked fill of the journal (1 ... count).
  bool FindJournalFill(std::uint32_t n, SignalFill* out);
  // The newest booked fill of the account (and contract, when not empty).
  bool LastJournalFill(const std::string& contract, const std::string& account, SignalFill* out);
  // The fills of a broker order number in MatchNo order.
  std::vector<StrategyFillRecord> FillsOfOrder(const std::string& orderNo);
  // Contracts with a simulated long or short quantity, of every account.
  std::size_t GetAllSimulatedPositionSymbols(std::set<std::string>* out);
  std::uint32_t CalcCanCoverQty(const std::string& account, const std::string& contract, char direct, char hedge);
  double CalcAccountPositionProfit(const std::string& account, const std::string& contract, char direct, char hedge);
  std::size_t GetAllPositionSymbols(std::set<std::string>* out);
  bool GetCalcParam(const std::string& contract, const std::string& account, StrategyCalcParamRecord* out);

  // ---- Simulated account ----
  SimAccount& Sim() { return sim_; }
  // Peak, lowest, initial funds, equity, available funds and the equity at
  // the last round trip at the configuration's Balance.
  void StartSimulatedAccount();
  // Between optimisation runs: the account, and the opening-limit state
  // cleared before the limits are loaded again.
  void ResetSimulatedAccount();
  // The configuration's four opening limits into the limits state.
  void LoadOpeningLimits();
  ContractCost GetContractCost(const std::string& contract);
  void SetContractCost(const std::string& contract, const ContractCost* cost);
  // A booking's store of a trade position (under the trade lock; marks the
  // positions changed).
  void StoreTradePosition(const TradePosition& position);
  bool FindTradePosition(const std::string& account, const std::string& contract, char hedge, TradePosition* out);
  void GetStrategyPosition(const std::string& account, const std::string& contract, char hedge,
                           StrategyPosition* out);
  void SumStrategyPositions(const std::string& contract, char hedge, StrategyPosition* out);
  void SumStrategyMoney(const std::string& contract, StrategyPosition* out);
  enum class StopKind { Loss, Profit, Floating };
  StopPointEntry GetStopPointEntry(StopKind kind, const StopPointEntry& entry, const std::string& contract);
  bool FindStopPointEntry(StopKind kind, const std::string& contract, StopPointEntry* out);
  std::wstring FormatOrderLine(const SignalOrder& order);
  // The "(real)" line of a live order or modify request.
  void PrintRealOrder(const QuantOrderReq& request);
  // The trade positions to QuantLink when one changed since the last time.
  void PublishTradePositions();
  // StrategyPositions (1120): rows of at most 100, then the closing frame.
  void SendStrategyPositions(std::vector<TradePosition> list);
  void RenameAccountInStore(const std::string& from, const std::string& to);

  // ---- Simulated booking (strategy thread) ----
  // Available funds of the newest equity point, else the initial funds.
  double AvailableFunds();
  bool BookSignalOrder(SignalOrder* order);
  bool CheckCoverPosition(const SignalOrder& order);
  bool HasFundsForFee(const std::string& contract, char offset, std::uint32_t qty, double price, double otherwise);
  bool CanOpenWithFunds(const std::string& contract, std::uint32_t qty, double price);
  // The whole opposite total when its closing fee is covered; 0 without a
  // position record; -1 otherwise.
  std::int64_t CoverableQty(const std::string& account, const std::string& contract, char side, std::uint32_t qty,
                            double price, char hedge);
  void AppendSignalFill(const SignalOrder& order);
  // Over the opening fills of one account, contract, hedge and side.
  void MatchCoverToOpens(const SignalOrder& order, std::uint64_t need, std::int64_t skip, char side,
                         std::vector<FillMatch>* out);
  double AvgPriceOfNewestOpens(const SignalOrder& order, std::uint64_t n, char side);
  void UpdateTradePosition(const SignalOrder& order);
  void UpdateStrategyPosition();
  void UpdateTradeStatistics();
  // A booking's log line (and its 'W' alert): written at once, or, while a
  // match holds the trade lock, after the match has let it go, so that no
  // send that waits for room in the pipe holds the lock the reader needs.
  void BookingLog(const std::wstring& text, char level, bool alert = false);
  // Fee of a quantity at a price by the offset ('O' opening, 'C'/'T'
  // closing, else 0) and the margin of an opening.
  static double FeeOf(const ContractCost& cost, char offset, std::uint32_t qty, double price);
  static double MarginOf(const ContractCost& cost, std::uint32_t qty, double price);

  // ---- Back-test statistics (strategy thread; the trade lock held) ----
  // The per-bar update of the simulated account: revaluation, equity, the
  // position extremes, the equity curve, the period records, the daily
  // equity and the flat-bar count.
  void UpdateAccountOnBar(std::uint32_t tradeDate, std::uint64_t barTime, const std::string& contract, double high,
                          double low);
  void RevalueTradePositions(const std::string& contract);
  void RecalcEquity(std::uint64_t barTime);
  void TrackPositionExtremes(const std::string& contract, double high, double low);
  void AppendEquityPoint(std::uint64_t barTime, double netProfit, double fee, std::uint32_t tradeDate);
  void UpdatePeriodRecords();
  // list: 0 years, 1 quarters, 2 months, 3 weeks, 4 days.
  void UpdatePeriodRecord(int list, std::uint32_t key);
  void UpdateDailyEquity();
  // above, below, rising, falling
  void CalcDayStreaks(DayStreak out[4]);
  void ComputeBacktestReport();
  void GetBacktestReport(BacktestReport* out);
  // The week number of a trading date (its year's day count from 0 in
  // sevens, one more when the weekday lies before the remainder); -1 when
  // the date is no calendar date.
  static std::int32_t WeekOfDate(std::uint32_t date);
  static std::int32_t WeekOfDateUncached(std::uint32_t date);

  // ---- Report answers (reader thread) ----
  void OnReportRequestFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnStageRequestFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnEquityRequestFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnTradeListRequestFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void SendReportAnswer(std::uint32_t requestId);
  void SendStageAnswer(std::uint32_t requestId);
  void SendEquityAnswer(std::uint32_t requestId);
  void SendTradeListAnswer(std::uint32_t requestId);
  // One combination's result: the parameters as run and the report.
  void SendBacktestResult(bool last);
  // An optimisation worker's runs over its parameter combinations.
  void RunOptimizeCombinations(const std::vector<BarEntry>& sorted);

  // ---- Stop points (strategy thread) ----
  // bar or quote: the record checked (bar with isBar). account "": the
  // first account.
  void CheckStopWin(const std::string& account, const std::string& contract, char hedge, const BarEntry* bar,
                    const QuoteRecord* quote, bool isBar);
  void CheckFloatStop(const std::string& account, const std::string& contract, char hedge, const BarEntry* bar,
                      const QuoteRecord* quote, bool isBar);
  // The stop checks of one delivered bar or quote with the default account
  // and the configured hedge: stop loss and take profit first.
  void CheckStopPoints(const BarEntry* bar, const QuoteRecord* quote);
  // Bars of a period kind ('D', 'M', 'T') without stop checks.
  void SetStopWinKtBlack(bool off, char kind);
  bool StopChecksOff(char kind);
  bool FloatStopActive() const { return sim_.FloatStopActive.load(); }
  // The script's switch for account functions in history runs: while it is
  // on and the run mode is 'H' they answer from the simulated account.
  void SetAccountFunctionsUseHistory() { accountFunctionsUseHistory_.store(true); }
  bool AccountFunctionsUseHistory() const { return accountFunctionsUseHistory_.load(); }

  // ---- Signals (strategy thread) ----
  void Buy(const std::string& account, const std::string& contract, std::uint32_t qty, double price, bool cover,
           char hedge);
  void SellShort(const std::string& account, const std::string& contract, std::uint32_t qty, double price,
                 bool cover, char hedge);
  void BuyToCover(const std::string& account, const std::string& contract, std::uint32_t qty, double price,
                  char coverOffset, char hedge, char orderType = '2');
  void Sell(const std::string& account, const std::string& contract, std::uint32_t qty, double price,
            char coverOffset, char hedge, char orderType = '2');
  void PrepareOrderPrice(const std::string& contract, char side, std::uint32_t* qty, double* price);
  void DefaultOrderQty(std::uint32_t* qty, double price);
  struct CoverSplitEntry {
    std::uint32_t Qty;
    char Offset;
  };
  void SplitCoverQty(std::vector<CoverSplitEntry>* out, const std::string& account, const std::string& contract,
                     std::uint32_t qty, char side, char hedge, char kind, bool useAccount);
  void MarkTrade(const std::string& contract, char direct, char offset, std::uint64_t qty, double price);
  double CalcStopPrice(char direct, double tick, const StopPointEntry& entry, const QuoteRecord& snapshot);

  // ---- Live orders ----
  // Results: 0 sent; -1 refused or not enabled; -2 not in phase 'C'; -3
  // not one of the strategy's accounts; -5 trading stopped; -6 unknown
  // contract. localNo: 21 bytes or null.
  int SendOrder(QuantOrderReq* request, char* localNo);
  int SendLiveOrder(const std::string& account, const std::string& contract, char orderType, char validType,
                    char direct, char offset, char hedge, double price, std::uint32_t qty, char strategyType = 'N',
                    char triggerMode = 'N', char triggerCondition = 'N', double triggerPrice = 0,
                    const std::string& remark = {}, char* localNo = nullptr);
  bool MatchSignal(const std::string& account, const std::string& contract, char orderType, char validType,
                   char direct, char offset, char hedge, double price, std::uint32_t qty);
  // The request number, or -1, -2, -5, -6 (final state), -7 (unknown order).
  std::int64_t ModifyOrder(std::uint32_t orderId, std::uint32_t qty, double price, char* localNo);
  void SendDeleteOrder(std::uint32_t orderId);
  void DeleteAllOrders(const std::string& account, const std::string& contract);
  std::string GetSymbolName(const std::string& contract);
  void SendOrderNotice(const std::string& account, const std::string& contract, char direct, char offset,
                       double price, std::uint32_t qty, const char* localNo);
  // "%d-%d" of the strategy id and the next local order number.
  std::string NextLocalOrderNo();
  bool TradingStopped() const { return tradeStopped_.load(); }
  void SetTradingStopped(bool stopped) { tradeStopped_.store(stopped); }
  // Plays a sound of the installation's SharedServices folder; false when
  // it cannot be played.
  bool PlayOrderSound(const char* fileName);
  bool IsStrategyAccount(const std::string& account);
  // OrderInsertAnswer (822).
  void OnOrderInsertFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);

  // ---- Exchange states, sessions, fees and triggers ----
  // key null: the default contract's commodity (exchange with byExchange).
  void GetExchangeState(ExchangeStateRecord* out, const char* key, bool byExchange);
  void GetExchangeState(ExchangeStateRecord* out, const char* key, bool byExchange, std::time_t now);
  std::uint64_t GetTradeSessionTime(const std::string& contract, std::uint32_t date, std::uint32_t session,
                                    int end);
  bool SetTradeFee(const std::string& contract, char kind, int mode, double value);
  // The list of type 4's times is taken over.
  bool SetTriggerType(int type, int value, std::vector<std::uint32_t> times);

  // ---- Market data: series definitions (during initialize) ----
  bool SetBarInterval(const BarSeriesSlot& slot);
  bool SetHisData(const std::string& contract, char kind, std::int32_t period, const std::string& path,
                  std::uint32_t dataMaxLen, bool trigger);
  bool SubQuote(const std::vector<std::string>& contracts);

  // ---- Trade data store: QuantLink's frames ----
  void OnOptimizeRangeFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnServerStateFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnSwitchUserFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnFundsFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnOrderFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnFillFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnPositionFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnExchangeStateFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnCalcParamFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);

  // ---- Market data: QuantLink's records ----
  void OnContractData(const ContractRecord& record);
  void OnSnapshot(const std::uint8_t* body, std::uint32_t bodyLength);
  void OnBarHistory(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);
  void OnBarPush(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength);

  // ---- Market data: look-ups (any thread) ----
  // Records stay in place once stored (the first of a text stays).
  const ContractRecord* FindContract(const std::string& contract);
  std::string GetUnderlyingContract(const std::string& contract);
  // A copy of the contract's (or its main contract's) snapshot; false when none.
  bool GetQuoteSnapshot(const std::string& contract, QuoteRecord* out);
  double GetLastPrice(const std::string& contract);
  void UpdateLastPrice(const std::string& contract, const BarEntry* bar);
  // A copy of the series' newest script bar; false when none.
  bool GetLastBar(const std::string& key, BarEntry* out);
  std::uint32_t CalcTradeDate(const std::string& contract, std::uint64_t stamp);
  bool IsHisReady(const std::string& key);
  // The newest strategy bar's index of the series (empty: the default
  // series) minus offset, at least 1; 1 without the series.
  std::int32_t CurrentBarNumber(std::int32_t offset, const std::string& key = {});
  std::int32_t GetHisCount(const std::string& key);
  // The key's script bars (oldest first) and history bars, copied under the
  // data lock.
  std::size_t CopyScriptBars(const std::string& key, std::vector<BarEntry>* out);
  std::size_t CopyHisBars(const std::string& key, std::vector<BarEntry>* out);
  // The key's script bars from `first` on; the size of the whole list.
  std::size_t CopyScriptBarsFrom(const std::string& key, std::size_t first, std::vector<BarEntry>* out);
  // The entry into the interpreter's lists, then into the key's script bars;
  // the stored entry.
  BarEntry AppendScriptBar(const BarEntry& bar);
  std::string DefaultContract();
  std::string DefaultBarKey();
  // The default contract's bar type letter and slice (0 before the
  // configuration).
  char DefaultKind();
  std::int32_t DefaultPeriod();
  bool CsvHistory() const { return csvHistory_.load(); }
  // The received configuration (as QuantLink sent it).
  const StrategyConfig& ReceivedConfig() const { return receivedConfig_; }

  // The log thread's body: the log queue to the strategy's log file.
  void RunLogThread();
  bool StartLogThread();
  // The process's end: its threads are let go without waiting for them.
  void ReleaseThreads();

 private:
  IStrategyApi& api_;
  IScriptSupport& support_;
  StartArgs args_;
  const std::uint32_t ownPid_;
  std::uint8_t token_[16] = {};
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopUnderway_{false};
  std::atomic<char> state_{'0'};
  std::atomic<char> phase_{'P'};
  std::atomic<bool> announced_{false};
  std::atomic<bool> batch_{false};
  std::atomic<int> logLevel_{1};
  std::atomic<std::uint32_t> triggerWay_{0};
  std::atomic<std::int32_t> timeInterVal_{0};
  std::atomic<std::uint32_t> timeCount_{0};
  std::atomic<std::uint32_t> timeValue_[10] = {};
  std::atomic<std::uint32_t> requestCounter_{0};
  std::atomic<std::uint32_t> localOrderCounter_{0};
  std::atomic<bool> tradeStopped_{false};
  struct DeferredLine {
    std::wstring Text;
    char Level;
    bool Alert;
  };
  std::vector<DeferredLine>* deferredLines_ = nullptr;  // under sim_.TradeLock
  std::atomic<int> flushes_{0};
  StrategyConfig config_;
  StrategyConfig receivedConfig_;
  std::recursive_mutex dataLock_;
  std::unique_ptr<quant::EventQueue> strategyQueue_;
  std::unique_ptr<quant::EventQueue> logQueue_;
  std::unique_ptr<quant::WritePipeClient> write_;
  std::unique_ptr<quant::ReadPipeClient> read_;
  std::unique_ptr<platform::Process> parent_;
  int connectResult_ = -1;
  std::thread logThread_;
  std::thread strategyThread_;
  std::atomic<bool> strategyThreadStarted_{false};
  std::atomic<bool> configured_{false};
  // From the configuration's arrival until its answer is queued: a stop the
  // script makes inside initialize must not end the process before it.
  std::atomic<bool> answeringConfig_{false};
  // Set by OnClosed: nothing more can reach QuantLink.
  std::atomic<bool> pipeClosed_{false};
  // Script callbacks under way (CallbackScope).
  std::atomic<int> callbacksRunning_{0};
  std::atomic<bool> csvHistory_{false};
  std::atomic<bool> accountFunctionsUseHistory_{false};
  // Set once a contract answer has ended ("Contract initialization completed!").
  std::atomic<bool> contractsAnswered_{false};
  // Market data; the tables below are guarded by dataLock_.
  std::string defaultContract_;
  char defaultKind_ = 0;
  std::int32_t defaultPeriod_ = 0;
  std::string defaultKey_;
  std::map<std::string, ContractRecord> contracts_;
  std::map<std::string, std::string> mainByUnderlying_;
  std::map<std::string, QuoteRecord> snapshots_;
  std::map<std::string, double> lastPrices_;
  std::map<std::string, BarSeriesSlot> seriesSlots_;
  std::map<std::string, SeriesDesc> seriesDescs_;  // never erased: bars point at the values
  std::map<std::string, std::vector<BarEntry>> hisBars_;
  std::map<std::string, std::vector<BarEntry>> liveBars_;
  std::map<std::string, std::vector<BarEntry>> scriptBars_;
  std::set<std::string> hisReady_;
  std::map<std::string, std::int32_t> hisCounts_;
  // The previous delivered order event (order id, state, fill quantity).
  std::uint32_t lastOrderId_ = 0;
  char lastOrderState_ = 0;
  std::uint32_t lastOrderQty_ = 0;
  bool haveLastOrder_ = false;
  // The live account maps (guarded by dataLock_). OrdersByLocalNo and
  // OrdersByOrderNo share the records of OrdersById.
  std::map<std::uint32_t, std::string> localNoByRequest_;
  std::map<std::string, std::shared_ptr<LiveOrderRecord>> ordersByLocalNo_;
  std::map<std::uint32_t, std::shared_ptr<LiveOrderRecord>> ordersById_;
  std::map<std::string, std::shared_ptr<LiveOrderRecord>> ordersByOrderNo_;
  std::map<std::string, std::shared_ptr<StrategyFillRecord>> fillsByKey_;
  std::map<std::string, std::shared_ptr<StrategyPositionRecord>> accountPositions_;
  std::map<std::string, std::shared_ptr<ExchangeStateRecord>> exchangeStates_;
  std::map<std::string, StrategyMoneyRecord> fundsByAccount_;
  std::map<std::string, StrategyCalcParamRecord> calcParams_;
  std::map<std::string, ServerStateRecord> connectStates_;
  std::map<std::string, SignalFill> backtestOrders_;  // match arrays not copied
  std::multimap<const void*, std::shared_ptr<const void>> heldRecords_;
  std::vector<std::array<double, 30>> combinations_;
  std::map<std::string, StopPointEntry> stopPoints_[3];
  SimAccount sim_;
  std::mutex plotMutex_;
  std::mutex stateNoticeMutex_;
  std::set<std::string> plotNames_;
  std::mutex runLogMutex_;
  std::string runLogPath_;
  std::string programFolder_;
};

// The process's engine, built by InitStrategyGlobals before the start-up.
CStrategy& Engine();
void InitStrategyGlobals(IStrategyApi& api, IScriptSupport& support);
void DestroyStrategyGlobals();
bool StartStrategyHost(std::string_view commandLine);
void RunMainLoop();

}  // namespace korvane::strategyhost
