// The test script host's interpreter: a scenario file in place of a Python
// strategy. Sections [I] (initialize), one per trigger letter ([K], [H],
// [C] ...), [hisover] and [exit] each list core operations by name with
// literal arguments, one a line:
//   SendLogRecord <level> <user level> <text>   QueueLogLine <text>
//   SendAlert <kind> <text>                     SetLogLevel <n>
//   SendStrategyBars <count> <first>            SendStrategyBar
//   SendBarsDone                                SendSignalSeries
//   SendPlotItem <name> <style> <bar index> <value>
//   SendStrategyState                           WriteRunLog <text>
//   StopOnce                                    unload   reload
//   SetBarInterval <contract> <kind> <period> [<start type>|- <end stamp> <trigger>]
//   SetHisData <contract> <kind> <period> <path> <max len> <trigger>
//   SubQuote <contract>...                      GetHisCount <key>
//   CopyHisBars <key>   CopyScriptBars <key>    (count, then the indexes)
//   CurrentBarNumber <offset> [<key>]           GetLastBar <key>
//   GetLastPrice <contract>                     GetQuoteSnapshot <contract>
//   CalcTradeDate <contract> <stamp>            GetUnderlyingContract <contract>
//   FindOrderById <id>   FindOrderByOrderNo <local no>   ("id state qty contract")
//   FirstOrderNo|LastOrderNo|FirstQueueOrderNo <contract> <account>
//   NextOrderNo|NextQueueOrderNo <n> <contract> <account>
//   AllOrderNo|AllQueueOrderNo <account> <contract>
//   FindAccountPosition|CanCover|PositionProfit <account> <contract> <direct> <hedge>
//   ConnectState <server> <account>   PositionSymbols   AccountMoney <account>
//   LatestFill <contract> <account>   CalcParam <contract> <account>
//   SetTradeFee <contract> <kind> <mode> <value>   ContractCost <contract>
//   SetTriggerType <type> <value> [<time>...]      ExchangeState <key> <by exchange>
//   TradeSessionTime <contract> <date> <session> <end>   Combinations   User
//   StoreTradePosition <account> <contract> <hedge> <long qty>
//   AppendJournalFill <account> <contract>   Journal   TradePosition <account> <contract> <hedge>
//   PublishTradePositions   SendStrategyPositions <count>   HeldRecords
//   (a "-" argument is the empty text; 'O', 'N', 'M', 'P' and 'Z' events
//   trace their record's key fields)
//   dump (control state, run phase, series counts, defaults, triggers)
//   waitfile <path> (holds the calling thread until the file exists)
//   fillqueue <bytes> (strategy-queue records of kind 13, exactly <bytes>)
//   SetStopPoint|SetWinPoint <contract> <points> <price type> <add tick>
//   SetFloatStopPoint <contract> <points> <price type> <add tick> <start>
//   SetStopWinKtBlack <0|1> <kind>   FloatStopActive   report
//   macross <fast> <slow> <qty> (buys on a cross above without a long
//   position, sells short on a cross below without a short one)
//   fail (OnEvent returns false)  raise <text> (RaiseError)  sleep <ms>
// and the section's own rules: "once" (only its first call runs) and
// "every <n>" (every n-th call runs); "quiet" anywhere: no trace after the
// load (benchmarks). Every entry-point call and every
// operation's result is one line of <scenario>.trace.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptApi.h"

namespace korvane::strategyhost {

class ScriptedStrategyApi : public IStrategyApi {
 public:
  // engine: null for the process's own (Engine()).
  explicit ScriptedStrategyApi(CStrategy* engine = nullptr) : engine_(engine) {}

  void Init(const std::wstring& modulePath) override;
  void Run() override;
  bool OnEvent(const TriggerRecord& trigger) override;
  void OnHisOver(const TriggerRecord& trigger) override;
  void OnExit(const TriggerRecord& trigger) override;
  int RaiseError(const std::u16string& text) override;

  bool Loaded() const { return loaded_.load(); }
  std::string TracePath() const { return tracePath_; }
  std::string ScenarioPath() const { return path_; }
  // The last RaiseError text (UTF-8).
  std::string RaisedText();

 private:
  struct Section {
    std::vector<std::string> lines;
    bool once = false;
    int every = 1;
    int calls = 0;
  };
  CStrategy& Engine();
  void Trace(const std::string& line);
  // Runs a section; false when it said "fail" or raised.
  bool RunSection(const std::string& name);
  bool RunOp(const std::string& line);
  // The moving-average cross of the closes seen so far (strategy thread).
  std::string MaCross(int fast, int slow, std::uint32_t qty);

  CStrategy* engine_;
  std::string path_;
  std::string tracePath_;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> quiet_{false};
  std::mutex mutex_;  // guards sections_ (their counters) and raised_
  std::map<std::string, Section> sections_;
  std::string raised_;
  std::mutex traceMutex_;
  // The default series' closes the events brought (oldest first) and the
  // relation of the averages where they last differed (1 above, -1 below).
  std::vector<double> closes_;
  int crossRelation_ = 0;
};

// The test host's strategy log: lines appended to <scenario>.strategylog.
class TestScriptSupport : public IScriptSupport {
 public:
  void UpdatePyBarLists(CStrategy& engine, const BarEntry& bar) override;
  void ReleasePyBarLists() override;
  void StrategyLogOpen() override;
  void StrategyLogWrite(const char* gbkLine) override;

 private:
  std::string path_;
};

}  // namespace korvane::strategyhost
