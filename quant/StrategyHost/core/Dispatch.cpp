// QuantLink's messages: the table of handlers by message id, the
// configuration with the script's initialize, control commands and the
// frames of the market-data side.
#include <cstring>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {

using quant::DebugPrint;

// The table is built on the first call and shared by later ones; C++ guards this one-time setup of
// a function-local static against two threads. An Answer id and its Push id can share a handler:
// for orders, fills, positions and exchange states the handler reads ProtocolId again to tell them
// apart. OnMessage runs the first row whose id matches, so a second row for the same id would stay
// idle.
const std::vector<CStrategy::DispatchEntry>& CStrategy::DispatchTable() {
  static const std::vector<DispatchEntry> table = {
      {StrategyMsg::ConfigRequest, "ConfigRequest", &CStrategy::OnConfig},
      {StrategyMsg::ControlCommand, "ControlCommand", &CStrategy::OnControl},
      {StrategyMsg::ContractData, "ContractData", &CStrategy::OnContractFrame},
      {StrategyMsg::OptimizeRange, "OptimizeRange", &CStrategy::OnOptimizeRangeFrame},
      {StrategyMsg::ServerState, "ServerState", &CStrategy::OnServerStateFrame},
      {StrategyMsg::SwitchUser, "SwitchUser", &CStrategy::OnSwitchUserFrame},
      {StrategyMsg::SnapshotAnswer, "SnapshotAnswer", &CStrategy::OnSnapshotFrame},
      {StrategyMsg::SnapshotPush, "SnapshotPush", &CStrategy::OnSnapshotFrame},
      {StrategyMsg::BarHistory, "BarHistory", &CStrategy::OnBarHistoryFrame},
      {StrategyMsg::BarPush, "BarPush", &CStrategy::OnBarPushFrame},
      {StrategyMsg::FundData, "FundData", &CStrategy::OnFundsFrame},
      {StrategyMsg::OrderAnswer, "OrderAnswer", &CStrategy::OnOrderFrame},
      {StrategyMsg::OrderPush, "OrderPush", &CStrategy::OnOrderFrame},
      {StrategyMsg::OrderInsertAnswer, "OrderInsertAnswer", &CStrategy::OnOrderInsertFrame},
      {StrategyMsg::FillAnswer, "FillAnswer", &CStrategy::OnFillFrame},
      {StrategyMsg::FillPush, "FillPush", &CStrategy::OnFillFrame},
      {StrategyMsg::PositionAnswer, "PositionAnswer", &CStrategy::OnPositionFrame},
      {StrategyMsg::PositionPush, "PositionPush", &CStrategy::OnPositionFrame},
      {StrategyMsg::ExchangeStateAnswer, "ExchangeStateAnswer", &CStrategy::OnExchangeStateFrame},
      {StrategyMsg::ExchangeStatePush, "ExchangeStatePush", &CStrategy::OnExchangeStateFrame},
      {StrategyMsg::AccountRate, "AccountRate", &CStrategy::OnCalcParamFrame},
      {StrategyMsg::ReportRequest, "ReportRequest", &CStrategy::OnReportRequestFrame},
      {StrategyMsg::StageRequest, "StageRequest", &CStrategy::OnStageRequestFrame},
      {StrategyMsg::EquityRequest, "EquityRequest", &CStrategy::OnEquityRequestFrame},
      {StrategyMsg::TradeListRequest, "TradeListRequest", &CStrategy::OnTradeListRequestFrame},
      {StrategyMsg::UnderlyingChange, "UnderlyingChange", &CStrategy::OnUnderlyingChangeFrame},
  };
  return table;
}

void CStrategy::OnMessage(const std::uint8_t* frame, std::uint32_t length) {
  if (length < sizeof(FrameHead)) return;
  FrameHead head;
  // Copied out by memcpy because the frame is a plain byte buffer that promises no alignment for
  // the head.
  std::memcpy(&head, frame, sizeof head);
  // The length check above keeps this subtraction from wrapping. The record check that follows
  // multiplies in 64 bits for the same reason: three records of 100 bytes pass with a body of 300
  // bytes and are dropped with 299. Handlers that step through FieldCount records of FieldSize
  // bytes rely on it.
  const std::uint32_t bodyLength = length - static_cast<std::uint32_t>(sizeof head);
  // The records a head announces must lie inside the frame.
  if (static_cast<std::uint64_t>(head.FieldSize) * head.FieldCount > bodyLength) {
    DebugPrint("StrategyHost: message %u announces %u records of %u bytes in a body of %u, dropped", head.ProtocolId,
               head.FieldCount, head.FieldSize, bodyLength);
    return;
  }
  for (const DispatchEntry& e : DispatchTable()) {
    if (e.Id == head.ProtocolId) {
      (this->*e.Handler)(head, frame + sizeof head, bodyLength);
      return;
    }
  }
  // Any other id is ignored.
}

void CStrategy::Notice(const wchar_t* zh, const wchar_t* tw, const wchar_t* en, char level, int priority) {
  WriteLog(Text(zh, tw, en), level, priority);
}

// A short body is refused before configured_ is touched, so a whole one can still follow. After
// that the order is fixed: copy and cut the configuration, apply it, run the script through api_,
// settle the defaults from what config_ holds by then, answer, and start the strategy thread last.
void CStrategy::OnConfig(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  if (head.FieldSize < sizeof(StrategyConfig) || head.FieldCount < 1 || bodyLength < sizeof(StrategyConfig)) {
    DebugPrint("StrategyHost: ConfigRequest of %u bytes, dropped", bodyLength);
    return;
  }
  // One configuration and one strategy thread per process.
  if (configured_.exchange(true)) {
    Notice(L"重复的策略配置已忽略！", L"重複的策略配置已忽略！", L"A repeated strategy configuration was ignored!");
    return;
  }
  answeringConfig_.store(true);
  // The destructor clears the flag on each way out of the method, an exception included.
  struct AnswerDone {
    std::atomic<bool>& flag;
    ~AnswerDone() { flag.store(false); }
  } answerDone{answeringConfig_};
  {
    std::lock_guard<std::recursive_mutex> lock(dataLock_);
    std::memcpy(&config_, body, sizeof config_);
    // receivedConfig_ keeps the bytes as they came, while config_ is cut here and changed further
    // below.
    std::memcpy(&receivedConfig_, body, sizeof receivedConfig_);
    // Counts past their arrays are cut to them.
    if (config_.ContCount > kMaxBarSeries) config_.ContCount = kMaxBarSeries;
    // The loops below index the arrays up to these counts, so the cut has to come first; a
    // TimeCount of 12, for example, becomes 10.
    if (config_.SubContCount > kMaxSubContracts) config_.SubContCount = kMaxSubContracts;
    if (config_.TimeCount > 10) config_.TimeCount = 10;
    // Terminated before the next line reads it as a C string. The element exists even when
    // ContCount is 0.
    config_.ContValue[0].ContractNo[sizeof config_.ContValue[0].ContractNo - 1] = 0;
    defaultContract_ = config_.ContValue[0].ContractNo;
    for (std::uint32_t i = 0; i < config_.ContCount; ++i) {
      config_.ContValue[i].ContractNo[sizeof config_.ContValue[i].ContractNo - 1] = 0;
      // Changed as a copy, so the forced trigger of the first series does not show in config_ or
      // in the answer built from it.
      BarSeriesSlot slot = config_.ContValue[i];
      if (i == 0) slot.IsTrigger = 1;  // the default series always triggers
      seriesSlots_.emplace(MakeKLineKey(slot), slot);
    }
  }
  SetTriggers(config_.TriggerWay, config_.TimeInterVal, config_.TimeValue, config_.TimeCount);
  SetRunPhase('P');
  LoadOpeningLimits();
  StartSimulatedAccount();
  // dataLock_ is not held across the run; the next block takes it again to read what config_ has
  // become.
  api_.Run();
  std::uint32_t errorCode = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(dataLock_);
    // With csvHistory_ set, only the bits of kTriggerBars survive in TriggerWay and the time
    // settings are cleared, before SetTriggers reads them below.
    if (csvHistory_.load()) {
      config_.TriggerWay &= kTriggerBars;
      config_.TimeInterVal = 0;
      config_.TimeCount = 0;
      std::memset(config_.TimeValue, 0, sizeof config_.TimeValue);
    }
    for (std::uint32_t i = 0; i < config_.ContCount; ++i) {
      const BarSeriesSlot& slot = config_.ContValue[i];
      SeriesDesc d{};
      std::memcpy(d.ContractNo, slot.ContractNo, sizeof d.ContractNo);
      d.KLineType = slot.KLineType;
      d.KLineSlice = slot.KLineSlice;
      seriesDescs_.emplace(MakeKLineKey(d), d);
    }
    // The first bar series gives the defaults, else the first subscribed contract. With ContCount
    // 0 and SubContCount 2, defaultContract_ is SubContNo[0], kind and period are 0 and
    // defaultKey_ is not set here. With neither, code 1 goes out in the answer, and the thread is
    // started all the same.
    if (config_.ContCount > 0) {
      defaultContract_ = config_.ContValue[0].ContractNo;
      defaultKey_ = MakeKLineKey(config_.ContValue[0]);
    } else if (config_.SubContCount > 0) {
      config_.SubContNo[0][sizeof config_.SubContNo[0] - 1] = 0;
      defaultContract_ = config_.SubContNo[0];
    } else {
      errorCode = 1;
    }
    defaultKind_ = config_.ContCount > 0 ? config_.ContValue[0].KLineType : 0;
    defaultPeriod_ = config_.ContCount > 0 ? config_.ContValue[0].KLineSlice : 0;
  }
  // Applied a second time because TriggerWay and the time list can differ from what they were
  // before the run.
  SetTriggers(config_.TriggerWay, config_.TimeInterVal, config_.TimeValue, config_.TimeCount);
  LoadOpeningLimits();
  StartSimulatedAccount();
  SetBatchMode(config_.BacktestWorker == 'Y');
  {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    // The answer carries config_ as it now stands, cuts and later changes included, and is sent
    // before the strategy thread starts.
    b.Begin(StrategyMsg::ConfigAnswer, 0, sizeof(StrategyConfig), 1, 0, errorCode);
    b.Append(&config_, sizeof config_);
    SendFrame(b.Finish(), b.Length());
  }
  if (!StartStrategyThread()) WriteRunLog("接收线程创建失败");
}

void CStrategy::OnControl(const FrameHead&, const std::uint8_t* body, std::uint32_t bodyLength) {
  // An empty body gives letter 0, which matches no case: like an unknown letter it changes nothing
  // and only sends the current state.
  const char letter = bodyLength > 0 ? static_cast<char>(body[0]) : 0;
  switch (letter) {
    case 'A':
      // State '3' is set and sent before SetStopped, and the return keeps the common send at the
      // end from repeating it.
      SetControlState('3');
      SendStrategyState();
      SetStopped();
      return;
    case 'P': {
      TriggerRecord zero{};
      // The exit call comes before '2' is set, so the former state stays in force while it runs.
      api_.OnExit(zero);
      // A stop that ran meanwhile (exit_callback raised, the Python host
      // stopped) keeps its '3'.
      if (!stopUnderway_.load()) SetControlState('2');
      break;
    }
    case 'R':
      SetControlState('0');
      break;
    case 'S':
      SetControlState('1');
      break;
    default:
      break;
  }
  SendStrategyState();
}

void CStrategy::OnContractFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  // A frame without records passes whatever its FieldSize, so an empty closing frame still reaches
  // the Chain test below.
  if (head.FieldCount > 0 && head.FieldSize < sizeof(ContractRecord)) return;
  for (std::uint16_t i = 0; i < head.FieldCount; ++i) {
    ContractRecord r;
    // The step is the announced FieldSize, not sizeof r: of records longer than ContractRecord the
    // extra tail is left unread.
    std::memcpy(&r, body + static_cast<std::size_t>(i) * head.FieldSize, sizeof r);
    r.ContractNo[sizeof r.ContractNo - 1] = 0;
    r.RealContractNo[sizeof r.RealContractNo - 1] = 0;
    OnContractData(r);
  }
  // Chain 0 closes the answer; frames with another value add their contracts and leave
  // contractsAnswered_ as it is.
  if (head.Chain == 0) {
    Notice(L"合约初始化完成！", L"合約初始化完成！", L"Contract initialization completed!");
    // Only now may the replay begin: its first notices come after this one.
    contractsAnswered_.store(true);
  }
}

void CStrategy::OnSnapshotFrame(const FrameHead&, const std::uint8_t* body, std::uint32_t bodyLength) {
  OnSnapshot(body, bodyLength);
}

void CStrategy::OnBarHistoryFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  OnBarHistory(head, body, bodyLength);
}

void CStrategy::OnBarPushFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t bodyLength) {
  OnBarPush(head, body, bodyLength);
}

void CStrategy::OnUnderlyingChangeFrame(const FrameHead& head, const std::uint8_t* body, std::uint32_t) {
  if (head.FieldCount > 0 && head.FieldSize < sizeof(UnderlyingChangeRecord)) return;
  if (!(TriggerWay() & kTriggerUnderlying)) return;
  for (std::uint16_t i = 0; i < head.FieldCount; ++i) {
    // One event for each record, with the bytes passed on as they came and cut to the size of the
    // struct.
    strategyQueue_->Push(kEventUnderlying, body + static_cast<std::size_t>(i) * head.FieldSize,
                         sizeof(UnderlyingChangeRecord));
  }
}

}  // namespace korvane::strategyhost
