// QuantLink's service object: what the client plug-ins get when they fetch
// "QuantLink". QuantDesk runs and watches strategies through it; QuoteBoard
// reads a running strategy's bars, plots and trade marks for its charts and
// listens to its events (IQuantSpi). Per-strategy operations answer 0 when
// no strategy has the id. Events are delivered on the thread that raised
// them, under QuantLink's callback lock: a receiver copies what it keeps and
// never calls AddSpi or RemoveSpi from inside OnQuantNotify. Besides the
// plug-in ABI, QuantLink.so exports PyInit_c_base_api, the (empty) module
// c_base_api that strategy files import while their parameters are read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/QuoteBoardApi.h"
#include "korvane/StrategyPipe.h"
#include "korvane/VornApi.h"

namespace korvane {

// StrategyConfig, OptimizeTask and OptimizeResult are the strategy pipe's
// (StrategyPipe.h).

#pragma pack(push, 1)
// The last reported status of a strategy.
struct StrategyStatus {
  std::uint32_t StrategyId;
  char Name[51];           // UTF-8
  char ContractNo[101];
  char PeriodKind;         // 'T', 'M', 'D'
  std::uint32_t Period;
  char State;
};
static_assert(sizeof(StrategyStatus) == 162);
static_assert(offsetof(StrategyStatus, ContractNo) == 55 && offsetof(StrategyStatus, PeriodKind) == 156);

// What QuantLink knows of a running strategy (GetStrategyInfo copies it;
// the quant events carry its first 162 bytes).
struct StrategyInfo {
  StrategyStatus Status;    // id, name, contract, period, state '0' '1' '2' '3'
  char RunPhase;            // 'P' initialize, 'H' history, 'C' continuous
  std::uint32_t LastBarIndex;
  std::uint8_t PositionsSeen;
  char UserNo[21];          // the first account
  char Sign[21];
  std::int32_t LongQty;     // the account's real position in the main contract
  std::int32_t ShortQty;
  std::uint8_t Reserved218[8];
  double LongPrice;
  double ShortPrice;
  std::int32_t StrategyLong;   // the strategy's own position
  std::int32_t StrategyShort;
  std::uint8_t Reserved250[24];
  std::uint8_t StrategyValue[8];  // copied unchanged from the strategy's position row
  double FeeTotal;
  double Equity;            // starts as the configured Balance
  double Available;
};
static_assert(sizeof(StrategyInfo) == 306);
static_assert(offsetof(StrategyInfo, RunPhase) == 162 && offsetof(StrategyInfo, LastBarIndex) == 163 &&
              offsetof(StrategyInfo, PositionsSeen) == 167 && offsetof(StrategyInfo, UserNo) == 168 &&
              offsetof(StrategyInfo, Sign) == 189 && offsetof(StrategyInfo, LongQty) == 210 &&
              offsetof(StrategyInfo, ShortQty) == 214 && offsetof(StrategyInfo, LongPrice) == 226 &&
              offsetof(StrategyInfo, ShortPrice) == 234 && offsetof(StrategyInfo, StrategyLong) == 242 &&
              offsetof(StrategyInfo, StrategyShort) == 246 && offsetof(StrategyInfo, StrategyValue) == 274 &&
              offsetof(StrategyInfo, FeeTotal) == 282 && offsetof(StrategyInfo, Equity) == 290 &&
              offsetof(StrategyInfo, Available) == 298);

// One log line of a strategy: StrategyHost's (message 1024) and QuantLink's
// own about it have this layout.
struct QuantLogRecord {
  char Level;               // 'E' error, 'Y' engine notice, 'S' trade line, 'U' script line
  char Time[21];            // "%02d-%02d %02d:%02d:%02d" month, day, hour, minute, second
  char Text[501];           // UTF-8
};
static_assert(sizeof(QuantLogRecord) == 523);
static_assert(offsetof(QuantLogRecord, Time) == 1 && offsetof(QuantLogRecord, Text) == 22);

// The data of events 8, 9 and 13: the records of one whole answer. The list
// stays readable until the next answer of that kind with another request
// number begins, or the strategy is released.
struct ReplyBlock {
  std::uint32_t RequestId;
  std::uint32_t Count;
  const void* Records;
};
static_assert(sizeof(ReplyBlock) == 16);

// An account's real position beside the strategies' sum, per account,
// contract and hedge letter (key "%s^%s^%s^%c").
struct PositionSummary {
  char UserNo[21];
  char Sign[21];
  char ContractNo[101];
  char Hedge;
  std::uint32_t AccountQty;
  std::uint32_t AccountLong;
  std::uint32_t AccountShort;
  std::uint32_t AccountLongToday;
  std::uint32_t AccountShortToday;
  std::uint32_t StrategyQty;
  std::uint32_t StrategyLong;
  std::uint32_t StrategyShort;
  std::uint32_t StrategyLongToday;
  std::uint32_t StrategyShortToday;
  std::int32_t Difference;  // AccountQty - StrategyQty
};
static_assert(sizeof(PositionSummary) == 188);
static_assert(offsetof(PositionSummary, Hedge) == 143 && offsetof(PositionSummary, AccountQty) == 144 &&
              offsetof(PositionSummary, StrategyQty) == 164 && offsetof(PositionSummary, Difference) == 184);

// The position monitor's settings for SyncPositions.
struct PositionSyncSettings {
  std::uint8_t MonitorState;
  std::int64_t MonitorNumber;
  std::int32_t PriceKind;   // index in the monitor's price list; 3: '1' order type
  std::int32_t PriceValue;  // not below 0
  std::uint8_t CloseOnly;
};
static_assert(sizeof(PositionSyncSettings) == 18);

// A parameter optimisation: the task every worker receives, then the most
// workers that run at once.
struct OptimizeRequest {
  OptimizeTask Task;
  std::uint32_t MaxWorkers;
};
static_assert(sizeof(OptimizeRequest) == 5652);
static_assert(sizeof(OptimizeResult) == 5680);

// The first argument of every quant event: the event type, then the status
// of the strategy it concerns (all zero where it concerns none). The
// contract text is at byte 59 and the period kind at byte 160 of the head.
struct QuantEventHead {
  std::int32_t EventType;
  StrategyStatus Status;
};
static_assert(sizeof(QuantEventHead) == 166);
static_assert(offsetof(QuantEventHead, Status) + offsetof(StrategyStatus, ContractNo) == 59);
static_assert(offsetof(QuantEventHead, Status) + offsetof(StrategyStatus, PeriodKind) == 160);

// One parameter of a plotted line.
struct QuantPlotParam {
  char Name[21];
  double Value;
};
static_assert(sizeof(QuantPlotParam) == 29);

// One plotted line of a strategy with its group (GetPlotDefs, GetSignalDefs
// and the events 2 and 3 deliver it).
struct QuantPlotRecord {
  char Name[51];           // UTF-8
  std::uint8_t DrawType;
  std::int32_t Colour;
  std::int32_t Width;
  char Axis;               // '0': the second value axis
  QuantPlotParam Params[6];
  std::uint8_t Reserved235[116];
  std::int32_t ParamCount;
  char PaneKey;
  char GroupName[51];      // UTF-8
  char MainPane;           // '0': the main pane
};
static_assert(sizeof(QuantPlotRecord) == 408);
static_assert(offsetof(QuantPlotRecord, DrawType) == 51 && offsetof(QuantPlotRecord, Colour) == 52);
static_assert(offsetof(QuantPlotRecord, Width) == 56 && offsetof(QuantPlotRecord, Axis) == 60);
static_assert(offsetof(QuantPlotRecord, Params) + offsetof(QuantPlotParam, Value) == 82);
static_assert(offsetof(QuantPlotRecord, ParamCount) == 351 && offsetof(QuantPlotRecord, PaneKey) == 355);
static_assert(offsetof(QuantPlotRecord, GroupName) == 356 && offsetof(QuantPlotRecord, MainPane) == 407);
#pragma pack(pop)

// The quant event types a chart reacts to.
enum QuantEventType : std::int32_t {
  kQuantStatus = 0,      // a new status; no data
  kQuantBars = 1,        // the strategy's bars were stored; no data
  kQuantPlotDef = 2,     // data: a QuantPlotRecord
  kQuantSignalDef = 3,   // data: a QuantPlotRecord
  kQuantOneBar = 4,      // one bar was stored; no data
  kQuantBarsDone = 5,
  kQuantState = 6,       // the state letter changed; no data
  kQuantReport = 7,      // data: one ReportAnswer record (1,026 bytes)
  kQuantStages = 8,      // data: ReplyBlock of 69-byte records
  kQuantEquity = 9,      // data: ReplyBlock of 68-byte records
  kQuantInfo = 10,       // data: the StrategyInfo; from account positions none, zero head
  kQuantLog = 11,        // data: the QuantLogRecord added
  kQuantPositions = 12,  // none, or the changed PositionSummary; zero head but from UpdateStrategyPosition
  kQuantTradeList = 13,  // data: ReplyBlock of 317-byte records
  kQuantReload = 14,     // the strategy asked to be reloaded; no data
  kQuantOptimize = 15,   // data: {u32 total, u32 done}; head {15, strategy id, zeros}
};

class IQuantSpi {
 public:
  // Both pointers are valid only during the call.
  virtual void OnQuantNotify(const QuantEventHead* head, const void* data) = 0;

 protected:
  ~IQuantSpi() = default;
};

// Threads: QuantDesk, QuoteBoard and IndicatorHub call on the client UI
// thread; slots 30, 31 and 33 are the strategy units' own (their pipe
// reader and process threads). Every per-strategy slot answers its failure
// value (0, false) when no strategy has the id.
class IQuantApi {
 public:
  // 1 (a receiver already there stays once); 0 for null.
  virtual int AddSpi(IQuantSpi* spi) = 0;                                                             // 0
  // 1; 0 for null.
  virtual int RemoveSpi(IQuantSpi* spi) = 0;                                                          // 1
  // The strategy's bars, newest first, leaving out the `skip` newest; 0 unknown id.
  virtual std::uint32_t GetStrategyBars(std::uint32_t id, std::uint32_t skip, CltHisQuoteData* out,
                                        std::uint32_t max) = 0;                                       // 2
  // The points of the plotted line `name` (UTF-8), newest first; 0 unknown id.
  virtual std::uint32_t GetPlotPoints(std::uint32_t id, char flag, const char* name, std::uint32_t skip,
                                      SeriesItem* out, std::int32_t max) = 0;                         // 3
  // The signals whose bar index is at most `barIndex`, newest first (`key`
  // is not looked at); 0 unknown id.
  virtual std::uint32_t GetTradeMarks(std::uint32_t id, char flag, const char* key, std::uint32_t barIndex,
                                      QuaSignalItem* out, std::int32_t max) = 0;                      // 4
  virtual std::uint32_t GetPlotDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                    std::uint32_t max) = 0;                                           // 5
  virtual std::uint32_t GetSignalDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                      std::uint32_t max) = 0;                                         // 6
  // Strategies started since the process began (the status table).
  virtual std::uint32_t GetStrategyStatusCount() = 0;                                                 // 7
  // In ascending id: from `fromId` (0: the first; itself unless `after`), at
  // most `max`; the number copied.
  virtual std::int32_t GetStrategyStatuses(std::uint32_t fromId, StrategyStatus* out, std::int32_t max,
                                           bool after) = 0;                                           // 8
  // The number of bars the strategy holds; 0 unknown id.
  virtual std::uint32_t GetBarCount(std::uint32_t id) = 0;                                            // 9
  // Starts a strategy (its StrategyHost runs on its own); the new id, never 0.
  virtual std::uint32_t CreateStrategy(const wchar_t* modulePath, StrategyConfig* config) = 0;        // 10
  // Sends the control letter 'A', 'P', 'R' or 'S'; without a strategy of
  // that id empties its kept error logs. Always 0.
  virtual int OperateStrategy(std::uint32_t id, char letter) = 0;                                     // 11
  virtual bool HasStrategy(std::uint32_t id) = 0;                                                     // 12
  // Copies the 306-byte StrategyInfo; false unknown id.
  virtual bool GetStrategyInfo(std::uint32_t id, StrategyInfo* out) = 0;                              // 13
  // 'S': the trade lines; any other letter: the main list; 0 unknown id.
  virtual std::uint32_t GetLogCount(std::uint32_t id, char list) = 0;                                 // 14
  // Oldest first after `skip`; of an ended strategy its kept 'E' records.
  virtual std::uint32_t GetLogs(std::uint32_t id, std::int32_t skip, QuantLogRecord* out, std::int32_t max,
                                char list) = 0;                                                       // 15
  virtual std::uint32_t GetPositionSummaryCount() = 0;                                                // 16
  // In key order after `skip`, at most `max`; the number copied.
  virtual std::uint32_t GetPositionSummaries(std::int32_t skip, PositionSummary* out, std::int32_t max) = 0;  // 17
  // 'R', 'P', 'F', 'C' -> 0; another letter -1; 0 unknown id.
  virtual std::int32_t QueryReport(std::uint32_t id, char letter) = 0;                                // 18
  // Stops the strategy and starts it again under a new id (its logs copied);
  // the new id, 0 unknown id.
  virtual std::uint32_t ReloadStrategy(std::uint32_t id, StrategyConfig* config) = 0;                 // 19
  // 0 always.
  virtual int SyncPositions(const PositionSyncSettings* settings, bool enabled) = 0;                  // 20
  // 0, -1 when the strategy is not running; 0 unknown id.
  virtual std::int32_t SwitchAccount(std::uint32_t id, const char* userNo, const char* sign) = 0;     // 21
  // Reads a strategy file's parameters into the configuration; 0 on failure.
  virtual std::uint32_t LoadStrategyFile(const wchar_t* path, StrategyConfig* config) = 0;            // 22
  // 0, -1 while an optimisation runs.
  virtual int StartWorker(std::uint32_t id, OptimizeRequest* request) = 0;                            // 23
  virtual void ControlOptimization(char letter) = 0;                                                  // 24
  virtual std::uint32_t GetOptimizationProgress(std::uint32_t id) = 0;                                // 25
  virtual std::uint32_t GetOptimizationResults(std::uint32_t id, std::int32_t skip, OptimizeResult* out,
                                               std::int32_t max) = 0;                                 // 26
  virtual std::uint32_t CountCombinations(OptimizeRequest* request) = 0;                              // 27
  // 0 always.
  virtual int ClearLogs(std::uint32_t id, char list) = 0;                                             // 28
  // The Python module search path's length (0 none).
  virtual std::int32_t GetQuantPath(wchar_t* out, std::int32_t size) = 0;                             // 29
  // Delivers one quant event to every receiver, on the calling thread.
  virtual void NotifyAllSpi(const QuantEventHead* head, const void* data) = 0;                        // 30
  virtual void UpdateStrategyStatus(const StrategyInfo* info) = 0;                                    // 31
  // Hands a 1,024-byte common-UI block to ClientLink's category 7; its result.
  virtual std::int32_t ClientLinkPassThrough(const void* record) = 0;                                 // 32
  // Either argument null: nothing.
  virtual void UpdateStrategyPosition(const StrategyInfo* info, const PositionSummary* summary) = 0;   // 33

 protected:
  ~IQuantApi() = default;
};

}  // namespace korvane
