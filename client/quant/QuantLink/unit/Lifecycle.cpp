/*
 * Runs one strategy's StrategyHost process from start to end and exchanges framed messages with it
 * over two pipes. The constructor adapts the settings, makes the reading pipe, enters the unit in
 * the engine's table and starts the thread that owns the process and finally deletes the unit.
 * Received bytes pass through OnData and SplitFrames to OnMessage, which picks a handler by
 * message id. The start notice must come first, as it opens the writing pipe and sends the
 * settings. stateLock_ guards the status and dataLock_ the settings; where both are held,
 * stateLock_ is taken first.
 */
#include "Lifecycle.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "TimeText.h"
#include "engine/QuantEngine.h"
#include "unit/Fields.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace korvane::quantlink {
namespace {

using namespace fields;

// UTF-8 of at most maxBytes, whole characters only.
std::string Utf8Cut(const std::wstring& text, std::size_t maxBytes) {
  std::string utf8 = platform::FromWide(text, platform::kCodePageUtf8);
  if (utf8.size() <= maxBytes) return utf8;
  // Byte n is the first one dropped; while it is a continuation byte, the cut moves back to that
  // character's start. Seventeen Chinese characters take 51 bytes: with a limit of 50, n goes from
  // 50 to 48 and sixteen remain.
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  utf8.resize(n);
  return utf8;
}

}  // namespace

std::wstring FormatWide(const std::wstring& format, ...) {
  std::vector<wchar_t> buffer(2048);
  va_list args;
  va_start(args, format);
  // Unlike vsnprintf, vswprintf does not report the length needed but returns a negative number
  // when the text does not fit. The caller then gets the format itself, unexpanded.
  int n = std::vswprintf(buffer.data(), buffer.size(), format.c_str(), args);
  va_end(args);
  return n < 0 ? format : std::wstring(buffer.data(), static_cast<std::size_t>(n));
}

// The unit must be created with new: its thread ends in Release, which deletes it. A failed pipe
// does not throw here but is recorded for RunProcess to report.
CStrategyUnit::CStrategyUnit(CQuantEngine& engine, const std::wstring& modulePath, std::uint32_t id,
                             const StrategyConfig* config)
    : engine_(engine),
      processId_(static_cast<std::uint32_t>(::getpid())),
      id_(id),
      reader_(std::make_unique<quant::ReadPipeClient>(this)),
      writer_(std::make_unique<quant::WritePipeClient>(this)) {
  // The name: the file's name after its last '/' less its last three
  // characters (".py"), UTF-8 of at most 50 bytes.
  modulePath_ = modulePath;
  std::size_t slash = modulePath.rfind(L'/');
  std::wstring tail = slash == std::wstring::npos ? modulePath : modulePath.substr(slash + 1);
  if (tail.size() >= 3) tail.resize(tail.size() - 3);
  info_.Status.StrategyId = id;
  SetField(info_.Status.Name, sizeof info_.Status.Name, Utf8Cut(tail, 50));
  info_.Status.State = '0';
  info_.RunPhase = 'P';

  if (config != nullptr) {
    // The status takes the contract as the caller gave it, before a spread's code replaces it in
    // config_. The last byte is forced to NUL because the whole field is copied.
    std::memcpy(info_.Status.ContractNo, config->ContValue[0].ContractNo, sizeof info_.Status.ContractNo);
    info_.Status.ContractNo[sizeof info_.Status.ContractNo - 1] = 0;
    info_.Status.PeriodKind = config->ContValue[0].KLineType;
    info_.Status.Period = static_cast<std::uint32_t>(config->ContValue[0].KLineSlice);
    std::memcpy(info_.UserNo, config->UserNo[0], sizeof info_.UserNo);
    std::memcpy(info_.Sign, config->Sign[0], sizeof info_.Sign);
    config_ = *config;
    IClientLink* link = engine_.Link();
    // Spreads: ClientLink's code of a spread goes to StrategyHost in its place.
    const std::uint32_t count = config_.ContCount < 10 ? config_.ContCount : 10;
    for (std::uint32_t i = 0; link != nullptr && i < count; ++i) {
      BarSeriesSlot& slot = config_.ContValue[i];
      const std::string text = Field(slot.ContractNo, sizeof slot.ContractNo);
      const TContractEntry* entry = nullptr;
      // A slot is left as it is unless ClientLink finds a contract for it and knows that
      // contract's commodity.
      if (text.empty() || link->GetContracts("", text.c_str(), &entry, 1, false) != 1 || entry == nullptr ||
          entry->Commodity == nullptr)
        continue;
      if (Field(entry->Commodity->Core.CommodityNo, sizeof entry->Commodity->Core.CommodityNo) != "SPD") continue;
      char code[101] = {};
      if (link->GetContractCodeInfo(text.c_str(), code) == 0 || code[0] == 0) continue;
      code[100] = 0;
      SetField(slot.ContractNo, sizeof slot.ContractNo, code);
      // Both directions are stored here, and TranslateSpread reads them later.
      spreadToLink_[text] = code;
      spreadToHost_[code] = text;
    }
    // These two letters replace whatever the caller's settings held.
    config_.Hedge = 'T';
    config_.ReplaceCont = 'Y';
    for (int i = 0; link != nullptr && i < 10 && config_.UserNo[i][0] != 0; ++i) {
      // The account is terminated before it is passed on as a C string. One that ClientLink does
      // not know keeps the sign it came with.
      config_.UserNo[i][sizeof config_.UserNo[i] - 1] = 0;
      const auto* user = static_cast<const TUserRecord*>(link->GetUserRecord(config_.UserNo[i]));
      if (user == nullptr) continue;
      SetField(config_.Sign[i], sizeof config_.Sign[i], Field(user->Sign, sizeof user->Sign));
    }
  }

  // The QuantEngine pipe, for this strategy's StrategyHost only (its token
  // and, once started, its pid).
  if (!quant::MakeStrategyToken(token_)) {
    readerFailed_ = true;
    readerFailure_ = "no start token could be made";
  } else {
    // The process does not exist yet, so its pid is given as 0; RunProcess supplies the real one
    // with SetExpectedPid after the spawn.
    reader_->SetPeerCheck(token_, id_, 0);
    // The pipe is made before the process is started, so that it is there when StrategyHost
    // connects. Its name is built from this process's pid and the strategy's id.
    if (reader_->Create(quant::FormatString(kQuantEnginePipe, static_cast<int>(processId_), static_cast<int>(id_))) !=
        0) {
      readerFailed_ = true;
      readerFailure_ = "the QuantEngine pipe cannot be created";
    }
  }
  // Must come before the thread starts: RunProcess ends by removing the unit from the table, and
  // on a quick failure that could otherwise happen before the insertion.
  engine_.InsertUnit(id_, this);
  try {
    engine_.AdoptThread(id_, std::thread([this] { RunProcess(); }));
  } catch (const std::system_error&) {
    quant::DebugPrint("线程创建失败");
  }
}

CStrategyUnit::~CStrategyUnit() = default;

// Returns a copy, so that callers can raise events without holding stateLock_.
StrategyInfo CStrategyUnit::GetInfo() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return info_;
}

char CStrategyUnit::State() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return info_.Status.State;
}

// Wakes RunProcess, whose last wait looks for state '2'. It does not end the wait on the process;
// that takes SignalStop.
void CStrategyUnit::SetState(char state) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    info_.Status.State = state;
  }
  stateChanged_.notify_all();
}

void CStrategyUnit::SignalStop() { stopEvent_.Set(); }

void CStrategyUnit::RaiseState() {
  StrategyInfo info = GetInfo();
  engine_.Raise(kQuantState, &info.Status, nullptr);
}

void CStrategyUnit::RaiseInfo() {
  StrategyInfo info = GetInfo();
  engine_.Raise(kQuantInfo, &info.Status, &info);
}

void CStrategyUnit::EndNow() {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // RunProcess may be in either of its two waits. The flag satisfies the second without a 'P',
    // and the stop event set below ends the first.
    teardown_ = true;
  }
  stateChanged_.notify_all();
  SignalStop();
}

// The body of the unit's own thread. Whether the process ran, failed to start or had no pipe, it
// goes through state '2' or '3' to Release.
void CStrategyUnit::RunProcess() {
  bool started = false;
  if (readerFailed_.load()) {
    Log('E', FormatWide(L"StrategyHost of strategy %u cannot connect: %ls", id_, Wide(readerFailure_).c_str()));
  } else {
    const std::string program = engine_.HostFolder() + "/Zudev/StrategyHost";
    const std::string path = platform::FromWide(modulePath_, platform::kCodePageUtf8);
    const std::string entry = quant::FormatString("ProcessId=%d;StrategyId=%d;ModulePath=%s;LanguageIndex=%d",
                                                  static_cast<int>(processId_), static_cast<int>(id_), path.c_str(),
                                                  engine_.LanguageIndex());
    std::string error;
    // The token travels in the environment only, never on the command line.
    process_ = platform::Process::Spawn(program, {entry}, "", &error,
                                        {std::string(kStrategyTokenEnv) + "=" + quant::TokenToHex(token_)});
    if (!process_) {
      Log('E', FormatWide(L"StrategyHost cannot be started (%ls): %ls", Wide(program).c_str(), Wide(error).c_str()));
    } else {
      reader_->SetExpectedPid(process_->pid());
      started = true;
    }
  }

  if (started) {
    // Returns when the process ends or stopEvent_ is set; a stopped process may still be running
    // here, and Release deals with it.
    process_->WaitWithEvent(&stopEvent_, platform::kInfinite);
    // From here OnData and OnMessage ignore what arrives and SendFrame refuses to send.
    closing_.store(true);
    bool stopped = false, teardown = false;
    {
      std::lock_guard<std::mutex> lock(stateLock_);
      // State '2' means that a handler has already recorded an ordinary stop. Anything else
      // becomes '3' and is shown, and it is logged as an unexpected exit unless the engine is
      // tearing down.
      stopped = info_.Status.State == '2';
      teardown = teardown_;
      if (!stopped) info_.Status.State = '3';
    }
    if (!stopped) {
      if (!teardown) Log('E', FormatWide(L"StrategyHost.exe Exit!!!:%d", static_cast<int>(id_)));
      RaiseState();
    }
  } else {
    // Nothing runs: shown as ended, so that 'P' releases it.
    closing_.store(true);
    SetState('3');
    RaiseState();
  }
  // Done before the wait, as a strategy that ended may stay listed in state '3' for a long time.
  engine_.RemoveStrategySubscriptions(id_);
  {
    // State '3': until 'P' makes it '2' (or the engine ends); the flag is
    // read under the lock, so a signal sent before this wait is not lost.
    std::unique_lock<std::mutex> lock(stateLock_);
    // SendControl('P') sets state '2' and EndNow sets teardown_; either one lets the thread go on.
    stateChanged_.wait(lock, [&] { return info_.Status.State == '2' || teardown_; });
  }
  Release();
}

void CStrategyUnit::Release() {
  // Out of the table first: no caller finds the unit any more. The ends are
  // closed after the table lock is left (a reader thread inside a handler
  // may be waiting for it).
  engine_.RemoveUnit(id_, this);
  closing_.store(true);
  // Both ends are closed before either thread is joined, so the two can wind down together. Each
  // join waits at most ten seconds.
  writer_->Close();
  reader_->Close();
  writer_->StopAndJoin(10000);
  reader_->StopAndJoin(10000);
  engine_.DropStrategyPositions(id_);
  engine_.RemoveStrategyAccounts(id_);
  // There is no process if the spawn failed. Otherwise it gets three seconds to end by itself
  // before it is terminated.
  if (process_ && !process_->Wait(3000)) {
    // Its pipes are closed: it ends within about 100 ms unless stuck.
    process_->Terminate();
    process_->Wait(3000);
  }
  // The engine and the id are copied to locals because the members are gone after the delete.
  // Nothing of the unit may be touched from there on.
  CQuantEngine& engine = engine_;
  const std::uint32_t id = id_;
  delete this;
  engine.ThreadEnded(id);
}

// A closed pipe is handled like a stop request: RunProcess wakes and decides by the state whether
// it was expected.
void CStrategyUnit::OnClosed() { SignalStop(); }

int CStrategyUnit::OnData(const std::uint8_t* bytes, int count) {
  if (closing_.load()) return 0;
  return quant::SplitFrames(bytes, count, *this);
}

void CStrategyUnit::OnMessage(const std::uint8_t* frame, std::uint32_t length) {
  if (closing_.load() || length < sizeof(FrameHead)) return;
  FrameHead head;
  std::memcpy(&head, frame, sizeof head);
  const std::uint8_t* body = frame + sizeof head;
  // The length without the head. The handlers check the counts and sizes claimed in the head
  // against it.
  const std::uint32_t size = length - static_cast<std::uint32_t>(sizeof head);
  switch (head.ProtocolId) {
    case StrategyMsg::StrategyStarted:
      OnStarted(head);
      break;
    case StrategyMsg::ConfigAnswer:
      OnConfigAnswer(head, body, size);
      break;
    case StrategyMsg::UnloadRequest:
      OnUnload();
      break;
    case StrategyMsg::ReloadRequest:
      OnReload();
      break;
    case StrategyMsg::StoppedNotice:
      OnStoppedNotice(body, size);
      break;
    case StrategyMsg::StrategyBars:
      OnStrategyBars(head, body, size, false);
      break;
    case StrategyMsg::StrategyBar:
      OnStrategyBars(head, body, size, true);
      break;
    case StrategyMsg::PlotSeriesNotice:
      OnPlotDefinition(body, size, false);
      break;
    case StrategyMsg::SignalNotice:
      OnPlotDefinition(body, size, true);
      break;
    case StrategyMsg::PlotPointNotice:
      OnPlotPoint(body, size);
      break;
    case StrategyMsg::TradeMark:
      OnTradeMarks(head, body, size);
      break;
    case StrategyMsg::BarsDone:
      OnBarsDone();
      break;
    case StrategyMsg::StrategyStateNotice:
      OnStateNotice(body, size);
      break;
    case StrategyMsg::EZQU_TRD_LogRecordNotice:
      // Records are stepped by the sender's FieldSize, so wider ones still work and narrower ones
      // give no pass at all. If five are claimed and three fit, three are logged.
      for (std::uint32_t i = 0; head.FieldSize >= sizeof(QuantLogRecord) && i < head.FieldCount; ++i) {
        if (std::uint64_t(i + 1) * head.FieldSize > size) break;
        QuantLogRecord record;
        std::memcpy(&record, body + std::size_t(i) * head.FieldSize, sizeof record);
        record.Time[sizeof record.Time - 1] = 0;
        record.Text[sizeof record.Text - 1] = 0;
        AddLog(record);
      }
      break;
    case StrategyMsg::OrderRequest:
      InsertOrder(head, body, size);
      break;
    case StrategyMsg::OrderModify:
      ModifyOrder(head, body, size);
      break;
    case StrategyMsg::OrderCancel:
      CancelOrder(head, body, size);
      break;
    case StrategyMsg::AlertNotice:
      for (std::uint32_t i = 0; head.FieldSize >= sizeof(StrategyAlertRecord) && i < head.FieldCount; ++i) {
        if (std::uint64_t(i + 1) * head.FieldSize > size) break;
        StrategyAlertRecord alert;
        std::memcpy(&alert, body + std::size_t(i) * head.FieldSize, sizeof alert);
        alert.Time[sizeof alert.Time - 1] = 0;
        alert.Text[sizeof alert.Text - 1] = 0;
        OnAlert(alert);
      }
      break;
    case StrategyMsg::ReportAnswer:
      // A size of zero would pass the bounds check for every claimed record, so it is excluded
      // here.
      for (std::uint32_t i = 0; head.FieldSize != 0 && i < head.FieldCount; ++i) {
        if (std::uint64_t(i + 1) * head.FieldSize > size) break;
        StrategyInfo info = GetInfo();
        engine_.Raise(kQuantReport, &info.Status, body + std::size_t(i) * head.FieldSize);
      }
      break;
    case StrategyMsg::StageAnswer:
    case StrategyMsg::EquityAnswer:
    case StrategyMsg::TradeListAnswer:
      OnAnswerList(head, body, size);
      break;
    case StrategyMsg::StrategyPositions:
      OnStrategyPositions(head, body, size);
      break;
    default:
      break;
  }
}

bool ConnectHostWriter(const FrameHead& head, std::mutex& lock, quant::WritePipeClient& writer,
                       const std::uint8_t token[16], std::uint32_t processId, std::uint32_t id) {
  if (head.FieldCount == 0) {
    quant::DebugPrint("head->FieldCount==0\n");
    return false;
  }
  std::lock_guard<std::mutex> hold(lock);
  // A repeated start notice keeps the open pipe. The token and id are set before Connect, as they
  // form the greeting for the new connection.
  if (!writer.IsOpen()) {
    writer.SetHello(token, id);
    writer.Connect(quant::FormatString(kQuantStrategyPipe, static_cast<int>(processId), static_cast<int>(id)));
  }
  // Connect's outcome is judged by the pipe's own state, which also covers a pipe that was open
  // before.
  if (!writer.IsOpen()) {
    quant::DebugPrint("m_WritePipe.IsOpen()==false\n");
    return false;
  }
  return true;
}

void CStrategyUnit::OnStarted(const FrameHead& head) {
  if (!ConnectHostWriter(head, writerLock_, *writer_, token_, processId_, id_)) return;
  quant::DebugPrint("策略应用启动成功，开始加载\n");
  SendConfig();
}

void CStrategyUnit::SendConfig() {
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  StrategyConfig sent;
  {
    // ClientLink's threads write the signs of logged-in accounts.
    std::lock_guard<std::mutex> lock(dataLock_);
    // Copied under the lock and sent without it, because sending can wait for room in the pipe.
    // BacktestWorker is changed in the copy only.
    sent = config_;
  }
  sent.BacktestWorker = 'N';
  b->Begin(StrategyMsg::ConfigRequest, 0, sizeof sent, 1);
  b->Append(&sent, sizeof sent);
  SendFrame(b->Finish(), b->Length());
}

void CStrategyUnit::SendControl(char letter) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // A strategy in state '3' is not sent the letter: 'P' releases the unit instead. The stop
    // event is set too, since a state notice may have set '3' while the thread still waits on the
    // process.
    if (letter == 'P' && info_.Status.State == '3') {
      info_.Status.State = '2';
      stateChanged_.notify_all();
      stopEvent_.Set();
      return;
    }
  }
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(StrategyMsg::ControlCommand, 0, 1, 1);
  b->Append(&letter, 1);
  SendFrame(b->Finish(), b->Length());
}

bool CStrategyUnit::SendFrame(const std::uint8_t* frame, std::uint32_t length) {
  if (closing_.load() || !writer_->IsOpen()) return false;  // not connected yet: dropped
  // A refused frame is not retried; CannotKeepUp closes both pipes and the strategy ends.
  if (writer_->TrySend(frame, length, kSendWaitMs)) return true;
  CannotKeepUp();
  return false;
}

void CStrategyUnit::CannotKeepUp() {
  // A StrategyHost that takes nothing for 200 ms must not hold up ClientLink's
  // callbacks or the UI thread: the strategy ends as after a broken pipe.
  Log('E', FormatWide(L"strategy %u cannot keep up, stopped", id_));
  writer_->Close();
  reader_->Close();
}

bool CStrategyUnit::FillSendQueue() {
  if (!writer_->IsOpen()) return false;
  // Frames of an id StrategyHost ignores, 30 KB, then 1 KB, then of the
  // size of a control frame: each size until it finds no room within 100 ms
  // (the writer then stands on a full pipe and no gap is left).
  for (std::size_t size : {std::size_t(30000), std::size_t(1000), std::size_t(1)}) {
    // TrySend is called directly because a refusal is the aim here; SendFrame would close the
    // pipes at the first one.
    auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
    b->Begin(0x7FFF, 0, 1, 0);
    b->Extend(size);
    const std::uint8_t* frame = b->Finish();
    int sent = 0;
    while (sent < 1000000 && writer_->TrySend(frame, b->Length(), 100)) ++sent;
    // If a million frames of one size were accepted, the queue cannot be filled and the method
    // reports failure.
    if (sent == 1000000) return false;
  }
  return true;
}

void CStrategyUnit::OnConfigAnswer(const FrameHead& head, const std::uint8_t* body, std::uint32_t size) {
  // With this error the settings are not taken over and the status stays as it was; the letter 'A'
  // is sent back instead.
  if (head.ErrorCode == 1) {
    Log('E', FormatWide(engine_.Text(5), id_));
    SendControl('A');
    return;
  }
  if (size < sizeof(StrategyConfig)) return;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    // StrategyHost's answer replaces the settings as a whole, so what follows works with its
    // values and no longer with the caller's.
    std::memcpy(&config_, body, sizeof config_);
  }
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The shown contract is the first bar series, else the first subscribed contract; with
    // neither, the constructor's stays.
    if (config_.ContCount != 0)
      SetField(info_.Status.ContractNo, sizeof info_.Status.ContractNo,
               Field(config_.ContValue[0].ContractNo, sizeof config_.ContValue[0].ContractNo));
    else if (config_.SubContCount != 0)
      SetField(info_.Status.ContractNo, sizeof info_.Status.ContractNo,
               Field(config_.SubContNo[0], sizeof config_.SubContNo[0]));
    SetField(info_.UserNo, sizeof info_.UserNo, Field(config_.UserNo[0], sizeof config_.UserNo[0]));
  }
  Log('Y', FormatWide(engine_.Text(2), id_));
  if (!StartStrategy()) {
    Log('Y', FormatWide(engine_.Text(1), id_));
    SendControl('A');
    return;
  }
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // TranslateSpread takes dataLock_ while stateLock_ is held here. Taking stateLock_ under
    // dataLock_ anywhere else could deadlock.
    contract = TranslateSpread(Field(info_.Status.ContractNo, sizeof info_.Status.ContractNo), true);
    SetField(info_.Status.ContractNo, sizeof info_.Status.ContractNo, contract);
  }
  std::string main = contract;
  if (IClientLink* link = engine_.Link(); link != nullptr && !contract.empty()) {
    // If ClientLink maps the contract to another one, that one becomes mainContract_, which
    // OnStrategyPositions compares with. The status keeps the contract as it was before the
    // mapping.
    TCodePair pair{};
    if (link->GetVirtualContracts(contract.c_str(), &pair, 1, false) == 1 && pair.Value[0] != 0)
      main = Field(pair.Value, sizeof pair.Value);
  }
  StrategyInfo info;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    mainContract_ = main;
    info_.Status.PeriodKind = config_.ContValue[0].KLineType;
    info_.Status.Period = static_cast<std::uint32_t>(config_.ContValue[0].KLineSlice);
    info_.Status.State = '0';
    info_.RunPhase = 'P';
    // Equity and available funds start from the configured balance; OnStrategyPositions overwrites
    // them with the figures of a matching row.
    info_.Equity = config_.Balance;
    info_.Available = config_.Balance;
    info = info_;
  }
  engine_.UpdateStrategyStatus(&info);
}

std::string CStrategyUnit::TranslateSpread(const std::string& text, bool toClientLink) {
  std::lock_guard<std::mutex> lock(dataLock_);
  const auto& map = toClientLink ? spreadToLink_ : spreadToHost_;
  auto found = map.find(text);
  // Text that is not a known spread comes back unchanged, so callers need not test for spreads
  // first.
  if (found == map.end()) return text;
  return found->second.substr(0, 100);
}

void CStrategyUnit::OnUnload() {
  Log('Y', FormatWide(engine_.Text(3), id_));
  SetState('3');
  RaiseState();
  RaiseInfo();
  // Listeners are shown '3' first, then the state becomes '2' before the stop is signalled. In the
  // other order RunProcess could take this for an unexpected exit.
  SetState('2');
  SignalStop();
}

void CStrategyUnit::OnReload() {
  // With '2' set beforehand, the end of StrategyHost counts as an ordinary stop. The process is
  // not stopped here; the listener is only told to reload.
  SetState('2');
  Log('Y', FormatWide(L"ReloadStrategyId:%d", static_cast<int>(id_)));
  StrategyInfo info = GetInfo();
  engine_.Raise(kQuantReload, &info.Status, nullptr);
}

void CStrategyUnit::OnStoppedNotice(const std::uint8_t* body, std::uint32_t size) {
  // Only the letter 'P' ends the strategy; other stop notices are ignored.
  if (size < 1 || body[0] != 'P') return;
  SetState('2');
  StrategyInfo info = GetInfo();
  engine_.UpdateStrategyStatus(&info);
  ClearChartData();
  SignalStop();
}

void CStrategyUnit::OnStateNotice(const std::uint8_t* body, std::uint32_t size) {
  if (size < sizeof(StrategyStateRecord)) return;
  StrategyStateRecord r;
  std::memcpy(&r, body, sizeof r);
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    info_.Status.State = r.State;
    info_.RunPhase = r.Phase;
    // OnBarsDone will raise the information again once the bars are complete.
    infoPending_ = true;
  }
  // Needed because the state was written directly and not through SetState, which would have woken
  // the waiting thread.
  stateChanged_.notify_all();
  RaiseState();
  RaiseInfo();
  if (r.State == '2') {
    StrategyInfo info = GetInfo();
    engine_.UpdateStrategyStatus(&info);
    ClearChartData();
    // Sets '2' once more in case the state changed during the calls above, so that RunProcess
    // finds an ordinary stop when it wakes.
    SetState('2');
    SignalStop();
  } else if (r.State == '3') {
    // RunProcess then logs the exit, keeps state '3' and waits for a 'P'. Once closing_ is set it
    // has already left its first wait.
    if (!closing_.load()) SignalStop();
  }
}

}  // namespace korvane::quantlink
