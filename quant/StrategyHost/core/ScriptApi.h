// The seam between StrategyHost's core and its scripting interface: what the
// core calls of the interpreter side (IStrategyApi: the strategy's own
// callbacks; IScriptSupport: the interpreter's bar lists and the strategy's
// log file), and the records they pass. The installed StrategyHost is the
// Python host's main calling StrategyHostMain with its two objects; tests
// use a scripted host instead. No teardown is called: the process ends by
// _exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "korvane/QuotePipeRecords.h"
#include "korvane/VornApi.h"
#include "korvane/StrategyPipe.h"

namespace korvane::strategyhost {

#pragma pack(push, 1)

// What every script call receives (the context the script reads).
struct TriggerRecord {
  char RunPhase;         // "StrategyState": 'P', 'H', 'C'
  char TriggerLetter;    // "TriggerWay": 'I', 'H', 'K', 'S', 'D', 'O', 'M', 'P', 'Z', 'T', 'C', 'N', 'U'
  char ContractNo[101];  // "sContractNo"
  char KLineType;        // "cKlineType"
  std::uint32_t KLineSlice;  // "uKlineSlice"
  std::uint32_t TradeDate;   // "TradeDate", yyyymmdd
  std::uint64_t DateTimeStamp;  // "DateTimeStamp", yyyymmddhhmmssmmm
  const void* Data;      // the event's record ("triggerData"); null when none
};
static_assert(sizeof(TriggerRecord) == 128);
static_assert(offsetof(TriggerRecord, ContractNo) == 2 && offsetof(TriggerRecord, KLineType) == 103 &&
              offsetof(TriggerRecord, KLineSlice) == 104 && offsetof(TriggerRecord, TradeDate) == 108 &&
              offsetof(TriggerRecord, DateTimeStamp) == 112 && offsetof(TriggerRecord, Data) == 120);

// A bar as StrategyHost keeps it: the 96-byte bar (its index StrategyHost's
// own), whether it belongs to the default series, its series and the index
// its source gave it (0 for bars read from a csv file).
struct BarEntry {
  CltHisQuoteData Bar;
  std::uint8_t IsDefaultSeries;
  const SeriesDesc* Series;
  std::int32_t SourceIndex;
};
static_assert(sizeof(BarEntry) == 109);
static_assert(offsetof(BarEntry, IsDefaultSeries) == 96 && offsetof(BarEntry, Series) == 97 &&
              offsetof(BarEntry, SourceIndex) == 105);

// A quote as StrategyHost keeps it and hands it to the script: the quote of
// SnapshotAnswer/SnapshotPush with room for 128 changed field ids (more are
// cut to the first 128), the depth merged with the implied quotes.
constexpr std::uint32_t kMaxChangedFields = 128;
struct QuoteRecord {
  TContractQuoteHead Head;  // ChangeCount at 1,573
  std::uint8_t ChangedFields[kMaxChangedFields];
};
static_assert(sizeof(QuoteRecord) == 1705);
static_assert(offsetof(QuoteRecord, ChangedFields) == 1577);

#pragma pack(pop)

class CStrategy;

// The strategy's callbacks. Threads: Run on the pipe reader thread (the
// script's initialize, with the operations only initialize may call);
// OnEvent and OnHisOver on the strategy thread; OnExit on the reader thread
// (control 'P', a wrong ProtocolVer), the strategy thread (overload, unload,
// reload), the main thread (Init's failure) or whichever script thread calls
// StopOnce. The core holds none of its locks across a call of IStrategyApi
// or IScriptSupport.
class IStrategyApi {
 public:
  // Starts the interpreter and loads the strategy file ('/' separators);
  // reports success or failure itself as a log record and, on failure,
  // stops the strategy. Called once at start-up; returns in every case.
  virtual void Init(const std::wstring& modulePath) = 0;
  // The script's initialize with the working configuration's parameters.
  virtual void Run() = 0;
  // handle_data; false when the script has none or raised.
  virtual bool OnEvent(const TriggerRecord& trigger) = 0;
  // hisover_callback when the script defines one.
  virtual void OnHisOver(const TriggerRecord& trigger) = 0;
  // exit_callback when the module is loaded (record zero-filled).
  virtual void OnExit(const TriggerRecord& trigger) = 0;
  // Makes the script function that called the core fail with the text; 0.
  virtual int RaiseError(const std::u16string& text) = 0;

 protected:
  ~IStrategyApi() = default;
};

// What the core needs of the interpreter side besides the callbacks.
class IScriptSupport {
 public:
  // The interpreter-side lists of the bar's series (created on first use).
  virtual void UpdatePyBarLists(CStrategy& engine, const BarEntry& bar) = 0;
  // Drops every cached interpreter bar list.
  virtual void ReleasePyBarLists() = 0;
  // The strategy's log file below the program's folder: opened once by the
  // log thread, then one GBK line per call (the file adds its time stamp).
  virtual void StrategyLogOpen() = 0;
  virtual void StrategyLogWrite(const char* gbkLine) = 0;

 protected:
  ~IScriptSupport() = default;
};

// The whole StrategyHost program: start-up, main loop, then _exit with the
// exit code (1 when start-up failed, else 0). Never returns.
[[noreturn]] int StrategyHostMain(int argc, char** argv, IStrategyApi& api, IScriptSupport& support);

}  // namespace korvane::strategyhost
