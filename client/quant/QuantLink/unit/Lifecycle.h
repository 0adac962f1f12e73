// One live strategy: its StrategyHost process (started and watched by the
// unit's process thread), the two strategy pipes to it, its configuration
// and StrategyInfo, and the stores QuantDesk and the charts read (logs in
// unit/Logs.cpp, chart data in unit/ChartData.cpp).
//
// Life: the engine constructs the unit under its strategy-table lock; the
// unit enters the table and starts its process thread, which waits for the
// process to end or the stop event. State '2' releases the unit at once;
// any other end makes it state '3' ("StrategyHost.exe Exit!!!"), where it
// stays listed until 'P' (SendControl) makes it '2'. The process thread
// then takes the unit out of the table, closes and joins both pipe ends and
// frees it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FrameSplit.h"
#include "PipeEnds.h"
#include "korvane/PipeRecords.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/StrategyPipe.h"
#include "platform/Sync.h"

namespace platform {
class Process;
}

namespace korvane::quantlink {

class CQuantEngine;

// swprintf into a text of at most 2,047 characters (the format itself when it fails).
std::wstring FormatWide(const std::wstring& format, ...);

class CStrategyUnit final : public quant::PipeClient::TNotify, public quant::SplitOwner {
 public:
  static constexpr int kSendWaitMs = 200;
  static constexpr std::size_t kMainLogMax = 1000;

  // Call with the engine's strategy-table lock held: the unit enters the
  // table and starts its process thread.
  CStrategyUnit(CQuantEngine& engine, const std::wstring& modulePath, std::uint32_t id, const StrategyConfig* config);
  CStrategyUnit(const CStrategyUnit&) = delete;
  CStrategyUnit& operator=(const CStrategyUnit&) = delete;

  std::uint32_t Id() const { return id_; }
  // Copies under the engine's table lock.
  StrategyInfo GetInfo();
  const StrategyConfig& GetConfig() const { return config_; }
  std::wstring GetModulePath() const { return modulePath_; }

  // 'P' while state '3': state '2' and the stop event, nothing sent;
  // otherwise ControlCommand (16) with the letter.
  void SendControl(char letter);
  // Teardown: the unit is released whatever its state.
  void EndNow();

  // ---- Logs (unit/Logs.cpp) ----
  void Log(char level, const std::wstring& text);
  void AddLog(const QuantLogRecord& record);
  std::uint32_t GetLogCount(char list);
  std::uint32_t GetLogs(std::int32_t skip, QuantLogRecord* out, std::int32_t max, char list);
  int ClearLogs(char list);
  // The reload's copy: both lists of `from`, oldest first (from's log lock,
  // then this one's).
  void CopyLogsFrom(CStrategyUnit& from);

  // ---- Chart data (unit/ChartData.cpp) ----
  std::uint32_t GetBarCount();
  std::uint32_t GetBars(std::uint32_t skip, CltHisQuoteData* out, std::uint32_t max);
  std::uint32_t GetPlotPoints(const char* name, std::uint32_t skip, SeriesItem* out, std::int32_t max);
  std::uint32_t GetTradeMarks(std::uint32_t barIndex, QuaSignalItem* out, std::int32_t max);
  std::uint32_t GetPlotDefs(std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max);
  std::uint32_t GetSignalDefs(std::uint32_t skip, QuantPlotRecord* out, std::uint32_t max);

  // Test build only: fills the writer's queue until a frame no longer fits.
  bool FillSendQueue();

  // ClientLink's description of a contract as StrategyHost takes it (false
  // when ClientLink does not know the text); the back-test workers' too.
  static bool BuildContractRecord(CQuantEngine& engine, const std::string& text, ContractRecord& record);

  // ---- Requests, the start sequence and the unit's own sends (unit/ToHost.cpp) ----
  // True when the request table holds the ClientLink request number.
  bool HoldsRequest(std::uint32_t clientLink);
  // The StrategyHost request number mapped to a ClientLink one (0: none).
  std::uint32_t FindRequest(std::uint32_t clientLink);
  void MapRequest(std::uint32_t clientLink, std::uint32_t host);
  // Quote-link steps 5, 10 and 11.
  void OnClientEvent(std::uint8_t step);
  // A login reached its logged-in state, or the user information arrived.
  void RefreshLogins();
  std::int32_t SwitchAccount(const char* userNo, const char* sign);
  std::int32_t QueryReport(char letter);

  // ---- ClientLink's data for StrategyHost (unit/Relays.cpp); nothing once closing ----
  void OnOrder(const TOrderData* records, std::uint16_t count, std::uint32_t request, bool last);
  void OnOrderInsert(std::uint32_t orderId, std::uint32_t request, std::uint32_t error);
  void OnMatch(const TMatchData* records, std::uint16_t count, std::uint32_t request, bool last);
  // True when the long or short quantity of StrategyInfo changed.
  bool OnPosition(const TPositionData* records, std::uint16_t count, std::uint32_t request, bool last);
  void OnExchangeState(const std::uint8_t* records96, std::uint16_t count, std::uint32_t request, bool last);
  void OnMoney(const TMoneyData* records, std::uint16_t count, std::uint32_t request, bool last);
  void OnCalcParam(const std::uint8_t* record276, bool present, std::uint32_t request);
  void OnQuote(const std::uint8_t* quote, std::uint32_t request);
  void OnHisQuote(const char* key106, const std::uint8_t* bars, std::uint16_t count, std::uint32_t request,
                  bool last);

 private:
  ~CStrategyUnit();
  // PipeClient::TNotify
  void OnConnected() override {}
  void OnClosed() override;
  int OnData(const std::uint8_t* bytes, int count) override;
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override;
  // SplitOwner
  bool IsStopping() override { return closing_.load(); }
  bool ChecksProtocolVer() override { return false; }
  void OnProtocolVerError() override {}
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }

  void RunProcess();
  void Release();
  void OnStarted(const FrameHead& head);
  void OnConfigAnswer(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  bool StartStrategy();
  bool SendContracts();
  bool FillContractRecord(const std::string& text, ContractRecord& record);
  bool SubscribeBars();
  bool QueryAccount(int slot);
  void CheckUnderlying(const std::string& text);
  void SendServerState(char server, std::uint8_t state, const std::string& user);
  // A one-record frame of the unit (RequestId 0, Chain 0 unless given).
  bool SendOne(std::uint16_t id, const void* record, std::uint16_t size, std::uint32_t requestId = 0);
  std::vector<std::string> ConfiguredUsers();

  // Relay filters (unit/Relays.cpp).
  bool IsStrategyContract(const std::string& text);
  bool IsStrategyAccount(const std::string& user);
  bool IsStrategyExchange(const std::uint8_t* record96);
  // The collect rule: records passing the filter go out `perFrame` a frame.
  // `passed` holds the records that passed, `lastPasses` whether the
  // call's last record was one of them.
  void SendCollected(std::uint16_t id, std::uint32_t requestId, const std::vector<std::vector<std::uint8_t>>& passed,
                     std::uint16_t recordSize, std::size_t perFrame, bool hadRecords, bool lastPasses,
                     std::uint32_t request, bool last);

  // Messages of StrategyHost beyond the life cycle and the chart (unit/FromHost.cpp).
  void InsertOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  void ModifyOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  void CancelOrder(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  void OnAlert(const StrategyAlertRecord& alert);
  void OnAnswerList(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  void OnStrategyPositions(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  // The account's sign for an order: the logged-in login's, else the one given (and text 6).
  std::string OrderSign(const std::string& user, const std::string& given);
  void OnUnload();
  void OnReload();
  void OnStateNotice(const std::uint8_t* body, std::uint32_t size);
  void OnStoppedNotice(const std::uint8_t* body, std::uint32_t size);
  void SendConfig();
  // Every frame of the unit goes here: at most 200 ms for room, then once
  // more; a second failure stops the unit.
  bool SendFrame(const std::uint8_t* frame, std::uint32_t length);
  void CannotKeepUp();
  void SignalStop();
  void SetState(char state);
  char State();
  void RaiseState();
  void RaiseInfo();
  void ClearChartData();
  std::string TranslateSpread(const std::string& text, bool toClientLink);

  // Chart messages (unit/ChartData.cpp).
  void OnStrategyBars(const FrameHead& head, const std::uint8_t* body, std::uint32_t size, bool one);
  void OnPlotDefinition(const std::uint8_t* body, std::uint32_t size, bool signal);
  void OnPlotPoint(const std::uint8_t* body, std::uint32_t size);
  void OnTradeMarks(const FrameHead& head, const std::uint8_t* body, std::uint32_t size);
  void OnBarsDone();
  void PadPlotsLocked();

  CQuantEngine& engine_;
  const std::uint32_t processId_;
  const std::uint32_t id_;
  std::uint8_t token_[16] = {};
  std::unique_ptr<quant::ReadPipeClient> reader_;
  std::unique_ptr<quant::WritePipeClient> writer_;
  std::mutex writerLock_;  // the writer's connect against sends
  // Held from an insert's call to ClientLink until its number is entered:
  // an order record that comes first waits for it (OnOrder), and finds the
  // order's session.
  std::recursive_mutex insertLock_;
  StrategyConfig config_{};
  StrategyInfo info_{};
  bool infoPending_ = false;
  std::wstring modulePath_;
  std::map<std::string, std::string> spreadToLink_, spreadToHost_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> readerFailed_{false};
  std::string readerFailure_;
  std::string mainContract_;

  // The process thread's wait: the stop event, and in state '3' the
  // release (state '2' or teardown) under stateLock_.
  platform::Event stopEvent_{true, false};
  std::mutex stateLock_;  // guards info_, infoPending_ and teardown_
  std::condition_variable stateChanged_;
  bool teardown_ = false;
  std::unique_ptr<platform::Process> process_;

  std::mutex chartLock_;
  std::vector<CltHisQuoteData> bars_;
  std::map<std::string, std::vector<SeriesItem>> plots_;
  std::vector<QuaSignalItem> marks_;
  std::mutex defLock_;
  std::vector<QuantPlotRecord> plotDefs_, signalDefs_;

  std::mutex logLock_;
  std::deque<QuantLogRecord> mainLogs_, tradeLogs_;

  // ClientLink request number -> StrategyHost request number (0 for the
  // unit's own requests).
  std::mutex requestLock_;
  std::map<std::uint32_t, std::uint32_t> requests_;
  // The tables the start sequence fills and ClientLink's reader threads
  // read: the strategy's contract, exchange, commodity and bar-series sets,
  // the underlying table, the spread translation, the order table (order id
  // -> ClientLink request number of its insert), the account query table
  // (position request -> user number) and the login table.
  std::mutex dataLock_;
  std::set<std::string> contracts_, exchanges_, commodities_, barSeries_;
  std::atomic<bool> ambiguousBarsLogged_{false};
  std::map<std::string, std::string> underlying_;
  std::map<std::uint32_t, std::uint32_t> orderTable_;
  std::map<std::uint32_t, std::string> accountQueries_;
  std::map<std::string, bool> logins_;
  std::atomic<std::uint32_t> reportCounter_{0};

  // Report answers kept for QuantDesk: stage, equity and trade-list lists.
  struct AnswerList {
    ReplyBlock block{};
    std::size_t recordSize = 0;
    std::vector<std::uint8_t> records;
  };
  std::mutex answerLock_;
  AnswerList stages_, equity_, tradeList_;
};

// Connects a unit's or a worker's writer to its StrategyHost's pipe once the
// host said it started (its first frame has fields); false while the pipe
// stays closed (logged).
bool ConnectHostWriter(const FrameHead& head, std::mutex& lock, quant::WritePipeClient& writer,
                       const std::uint8_t token[16], std::uint32_t processId, std::uint32_t id);

}  // namespace korvane::quantlink
