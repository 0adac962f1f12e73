// QuantLink's service object: what the client plug-ins get when they fetch
// "QuantLink". QuantDesk runs and watches strategies through it; QuoteBoard
// reads a running strategy's bars, plots and trade marks for its charts and
// listens to its events (IQuantSpi). Per-strategy operations answer 0 when
// no strategy has the id. Events are delivered on the thread that raised
// them, under QuantLink's callback lock: a receiver copies what it keeps and
// never calls AddSpi or RemoveSpi from inside OnQuantNotify.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/QuoteBoardApi.h"
#include "korvane/StrategyPipe.h"
#include "korvane/VornApi.h"

namespace korvane {

// Records of other QuantLink parts, handed through by pointer only
// (StrategyConfig and OptimizeResult are the strategy pipe's).
struct StrategyInfo;          // 306 bytes; its first 162 are a StrategyStatus
struct OptimizeRequest;
struct PositionSummary;
struct PositionSyncSettings;
struct QuantLogRecord;        // 523 bytes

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
};

class IQuantSpi {
 public:
  // Both pointers are valid only during the call.
  virtual void OnQuantNotify(const QuantEventHead* head, const void* data) = 0;

 protected:
  ~IQuantSpi() = default;
};

class IQuantApi {
 public:
  virtual int AddSpi(IQuantSpi* spi) = 0;                                                             // 0
  virtual int RemoveSpi(IQuantSpi* spi) = 0;                                                          // 1
  // The strategy's bars, newest first, leaving out the `skip` newest.
  virtual std::uint32_t GetStrategyBars(std::uint32_t id, std::uint32_t skip, CltHisQuoteData* out,
                                        std::uint32_t max) = 0;                                       // 2
  // The points of the plotted line `name` (UTF-8), newest first.
  virtual std::uint32_t GetPlotPoints(std::uint32_t id, char flag, const char* name, std::uint32_t skip,
                                      SeriesItem* out, std::int32_t max) = 0;                         // 3
  // The signals whose bar index is at most `barIndex`, newest first.
  virtual std::uint32_t GetTradeMarks(std::uint32_t id, char flag, const char* key, std::uint32_t barIndex,
                                      QuaSignalItem* out, std::int32_t max) = 0;                      // 4
  virtual std::uint32_t GetPlotDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                    std::uint32_t max) = 0;                                           // 5
  virtual std::uint32_t GetSignalDefs(std::uint32_t id, std::uint32_t skip, QuantPlotRecord* out,
                                      std::uint32_t max) = 0;                                         // 6
  virtual std::uint32_t GetStrategyStatusCount() = 0;                                                 // 7
  // In ascending id: from `fromId` (itself unless `after`), at most `max`.
  virtual std::int32_t GetStrategyStatuses(std::uint32_t fromId, StrategyStatus* out, std::int32_t max,
                                           bool after) = 0;                                           // 8
  // The number of bars the strategy holds.
  virtual std::uint32_t GetBarCount(std::uint32_t id) = 0;                                            // 9
  virtual std::uint32_t CreateStrategy(const wchar_t* modulePath, StrategyConfig* config) = 0;        // 10
  virtual int OperateStrategy(std::uint32_t id, char letter) = 0;                                     // 11
  virtual bool HasStrategy(std::uint32_t id) = 0;                                                     // 12
  virtual bool GetStrategyInfo(std::uint32_t id, StrategyInfo* out) = 0;                              // 13
  virtual std::uint32_t GetLogCount(std::uint32_t id, char list) = 0;                                 // 14
  virtual std::uint32_t GetLogs(std::uint32_t id, std::int32_t skip, QuantLogRecord* out, std::int32_t max,
                                char list) = 0;                                                       // 15
  virtual std::uint32_t GetPositionSummaryCount() = 0;                                                // 16
  virtual std::uint32_t GetPositionSummaries(std::int32_t skip, PositionSummary* out, std::int32_t max) = 0;  // 17
  virtual std::int32_t QueryReport(std::uint32_t id, char letter) = 0;                                // 18
  virtual std::uint32_t ReloadStrategy(std::uint32_t id, StrategyConfig* config) = 0;                 // 19
  virtual int SyncPositions(const PositionSyncSettings* settings, bool enabled) = 0;                  // 20
  virtual std::int32_t SwitchAccount(std::uint32_t id, const char* userNo, const char* sign) = 0;     // 21
  virtual std::uint32_t LoadStrategyFile(const wchar_t* path, StrategyConfig* config) = 0;            // 22
  virtual int StartWorker(std::uint32_t id, OptimizeRequest* request) = 0;                            // 23
  virtual void ControlOptimization(char letter) = 0;                                                  // 24
  virtual std::uint32_t GetOptimizationProgress(std::uint32_t id) = 0;                                // 25
  virtual std::uint32_t GetOptimizationResults(std::uint32_t id, std::int32_t skip, OptimizeResult* out,
                                               std::int32_t max) = 0;                                 // 26
  virtual std::uint32_t CountCombinations(OptimizeRequest* request) = 0;                              // 27
  virtual int ClearLogs(std::uint32_t id, char list) = 0;                                             // 28
  virtual std::int32_t GetQuantPath(wchar_t* out, std::int32_t size) = 0;                             // 29
  virtual void NotifyAllSpi(const QuantEventHead* head, const void* data) = 0;                        // 30
  virtual void UpdateStrategyStatus(const StrategyInfo* info) = 0;                                    // 31
  virtual std::int32_t ClientLinkPassThrough(const void* record) = 0;                                 // 32
  virtual void UpdateStrategyPosition(const StrategyInfo* info, const PositionSummary* summary) = 0;   // 33

 protected:
  ~IQuantApi() = default;
};

}  // namespace korvane
