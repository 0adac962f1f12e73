/*
 * Runs one optimization as a set of StrategyHost processes, each testing a slice of the valid
 * combinations. Start stores the request and wakes the scheduler thread, which creates one worker
 * per slice; a worker's own thread spawns its process, waits for its end and then deletes the
 * worker. Over the pipes a worker sends configuration, contracts and range, in that order, and
 * once all are ready the manager requests the bars and passes them to each worker. Results come
 * back into one table under lock_, with progressLock_ taken before lock_ where both are needed.
 */
#include "optimize/BackTrack.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DebugPrint.h"
#include "FrameBuild.h"
#include "TimeText.h"
#include "engine/QuantEngine.h"
#include "korvane/ClientLinkRefData.h"
#include "optimize/Combinations.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "unit/Fields.h"
#include "unit/Lifecycle.h"

namespace korvane::quantlink {
namespace {

using fields::Cap;
using fields::Field;
using fields::SetField;

constexpr std::size_t kWorkerBarsPerFrame = 300;
constexpr std::size_t kWorkerContractsPerFrame = 30;

std::string Narrow(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

// The configuration's contract texts, each once, in text order.
std::set<std::string> ContractTexts(const StrategyConfig& c) {
  // The set drops repeats, so a contract configured with two periods is looked up and sent once.
  std::set<std::string> texts;
  for (std::uint32_t i = 0; i < Cap(c.ContCount, 50); ++i) {
    const std::string t = Field(c.ContValue[i].ContractNo, sizeof c.ContValue[i].ContractNo);
    if (!t.empty()) texts.insert(t);
  }
  for (std::uint32_t i = 0; i < Cap(c.SubContCount, 10); ++i) {
    const std::string t = Field(c.SubContNo[i], sizeof c.SubContNo[i]);
    if (!t.empty()) texts.insert(t);
  }
  return texts;
}

// Searching backwards from position 0 can match only at the start, so this is a plain prefix test.
bool IsSpread(const std::string& text) { return text.rfind("SPD", 0) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The worker

CStrategyBackTrack::CStrategyBackTrack(CManagerBackTrack& manager, CQuantEngine& engine, std::uint64_t run,
                                       std::uint32_t id,
                                       const std::wstring& modulePath, const StrategyConfig* config,
                                       const OptimizeTask& task, std::uint32_t first, std::uint32_t count)
    : manager_(manager),
      engine_(engine),
      processId_(static_cast<std::uint32_t>(::getpid())),
      run_(run),
      id_(id),
      reader_(std::make_unique<quant::ReadPipeClient>(this)),
      writer_(std::make_unique<quant::WritePipeClient>(this)),
      task_(task),
      first_(first),
      count_(count),
      modulePath_(modulePath),
      threadSerial_(manager.NextThreadSerial()) {
  if (config != nullptr) {
    config_ = *config;
    // The script's own series replace the configured ones; the accounts'
    // signs are those of their logged-in logins.
    config_.ReplaceCont = 'Y';
    config_.Hedge = 'T';
    IClientLink* link = engine_.Link();
    // The list of users ends at the first empty number. The last byte is set to zero before the
    // look-up, so that an entry filling its whole field still ends as a string.
    for (int i = 0; link != nullptr && i < 10 && config_.UserNo[i][0] != 0; ++i) {
      config_.UserNo[i][sizeof config_.UserNo[i] - 1] = 0;
      const auto* user = static_cast<const TUserRecord*>(link->GetUserRecord(config_.UserNo[i]));
      if (user != nullptr) SetField(config_.Sign[i], sizeof config_.Sign[i], Field(user->Sign, sizeof user->Sign));
    }
  }
  // A failure here does not stop the constructor: the thread below still starts, sees
  // readerFailed_ and waits for the stop, so the worker is freed in the same way as the others.
  if (!quant::MakeStrategyToken(token_)) {
    readerFailed_ = true;
  } else {
    reader_->SetPeerCheck(token_, id_, 0);
    if (reader_->Create(quant::FormatString(kQuantEnginePipe, static_cast<int>(processId_), static_cast<int>(id_))) !=
        0) {
      quant::DebugPrint("m_ReadPipe.Create fail\n");
      readerFailed_ = true;
    }
  }
  try {
    // The thread can run, and even end, before AdoptThread has stored its handle. The serial
    // number is therefore taken beforehand, and ReapThreads leaves serials alone that have no
    // handle yet.
    manager_.AdoptThread(threadSerial_, std::thread([this] { RunProcess(); }));
  } catch (const std::system_error&) {
    quant::DebugPrint("线程创建失败");
  }
}

CStrategyBackTrack::~CStrategyBackTrack() = default;

void CStrategyBackTrack::Stop() { stopEvent_.Set(); }

// The body of the worker's thread and the owner of its life: it spawns the process, waits for its
// exit or for stopEvent_, signs off at the manager, shuts the pipes and deletes the object. Nobody
// else may delete a worker; others call Stop and drop their pointer.
void CStrategyBackTrack::RunProcess() {
  bool started = false;
  if (!readerFailed_) {
    const std::string program = engine_.HostFolder() + "/Zudev/StrategyHost";
    const std::string entry =
        quant::FormatString("ProcessId=%d;StrategyId=%d;ModulePath=%s;LanguageIndex=%d", static_cast<int>(processId_),
                            static_cast<int>(id_), Narrow(modulePath_).c_str(), engine_.LanguageIndex());
    std::string error;
    // The token travels in the environment only, never on the command line.
    process_ = platform::Process::Spawn(program, {entry}, "", &error,
                                        {std::string(kStrategyTokenEnv) + "=" + quant::TokenToHex(token_)});
    if (process_) {
      reader_->SetExpectedPid(process_->pid());
      started = true;
    } else {
      engine_.Log(fields::Wide("QuantLink: back-test worker " + std::to_string(id_) + " cannot start " + program +
                               ": " + error));
    }
  }
  if (started) {
    process_->WaitWithEvent(&stopEvent_, platform::kInfinite);
    // Set before the process is ended, so that frames still arriving are ignored and no further
    // ones are sent.
    closing_.store(true);
    if (stopEvent_.IsSet()) process_->Terminate();
    process_->Wait(3000);
  } else {
    // Nothing runs: the worker stays in the table, never ready, until the
    // run is stopped.
    stopEvent_.Wait(platform::kInfinite);
    closing_.store(true);
  }
  // Must come before the delete: it takes the worker out of the table under lock_, after which no
  // manager method can reach the pointer. The pipes are joined next because their callbacks run on
  // this object.
  manager_.WorkerEnded(*this);
  writer_->Close();
  reader_->Close();
  writer_->StopAndJoin(10000);
  reader_->StopAndJoin(10000);
  // Copied to locals because the members are gone after the delete. ThreadEnded comes last, so a
  // thread found in endedThreads_ has practically nothing left to do and joining it is short.
  CManagerBackTrack& manager = manager_;
  const std::uint64_t serial = threadSerial_;
  delete this;
  manager.ThreadEnded(serial);
}

int CStrategyBackTrack::OnData(const std::uint8_t* bytes, int count) {
  if (closing_.load()) return 0;
  return quant::SplitFrames(bytes, count, *this);
}

void CStrategyBackTrack::OnMessage(const std::uint8_t* frame, std::uint32_t length) {
  if (closing_.load() || length < sizeof(FrameHead)) return;
  FrameHead head;
  std::memcpy(&head, frame, sizeof head);
  const std::uint8_t* body = frame + sizeof head;
  const std::uint32_t size = length - static_cast<std::uint32_t>(sizeof head);
  switch (head.ProtocolId) {
    case StrategyMsg::StrategyStarted:
      OnStarted(head);
      break;
    case StrategyMsg::ConfigAnswer:
      OnConfigEcho(body, size);
      break;
    case StrategyMsg::EZQU_TRD_LogRecordNotice:
      if (size >= sizeof(StrategyLogRecord)) {
        StrategyLogRecord record;
        std::memcpy(&record, body, sizeof record);
        record.Text[sizeof record.Text - 1] = 0;
        quant::DebugPrint("EZQU_TRD_LogRecordNotice %s", record.Text);
      }
      break;
    case StrategyMsg::BacktestResult: {
      // FieldSize is the step from one result to the next and may be larger than OptimizeResult,
      // of which only the known part is copied. A body too short for its count is read as far as
      // whole fields go: with FieldCount 3 and room for 2, two are stored.
      const std::uint16_t fieldSize = head.FieldSize, fieldCount = head.FieldCount;
      for (std::uint32_t i = 0; fieldSize >= sizeof(OptimizeResult) && i < fieldCount; ++i) {
        if (std::uint64_t(i + 1) * fieldSize > size) break;
        auto result = std::make_unique<OptimizeResult>();
        std::memcpy(result.get(), body + std::size_t(i) * fieldSize, sizeof *result);
        manager_.StoreResult(*this, *result);
      }
      // A Chain other than 0 announces more frames. At 0 the worker leaves the table first and
      // then stops its own process; RunProcess calls WorkerEnded again later and finds no entry to
      // erase.
      if (head.Chain == 0) {
        // The slice's last combination.
        manager_.WorkerEnded(*this);
        SendControl('P');
      }
      break;
    }
    default:
      break;
  }
}

void CStrategyBackTrack::OnStarted(const FrameHead& head) {
  if (!ConnectHostWriter(head, writerLock_, *writer_, token_, processId_, id_)) return;
  SendConfig();
}

void CStrategyBackTrack::SendConfig() {
  // The copy is made under configLock_ and sent without it, since a send may wait for the pipe.
  // The worker mark goes into the copy only.
  auto sent = std::make_unique<StrategyConfig>();
  {
    std::lock_guard<std::mutex> lock(configLock_);
    *sent = config_;
  }
  sent->BacktestWorker = 'Y';
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(StrategyMsg::ConfigRequest, 0, sizeof(StrategyConfig), 1);
  b->Append(sent.get(), sizeof(StrategyConfig));
  SendFrame(b->Finish(), b->Length());
}

// Takes over the configuration as the process returned it; the contracts are built from this
// version. Contracts and range go out before ready_ is set, and ready_ is set before WorkerReady,
// which checks the flag of every worker in the table. An answer that is too short is ignored and
// leaves the worker not ready.
void CStrategyBackTrack::OnConfigEcho(const std::uint8_t* body, std::uint32_t size) {
  if (size < sizeof(StrategyConfig)) return;
  {
    std::lock_guard<std::mutex> lock(configLock_);
    std::memcpy(&config_, body, sizeof config_);
  }
  SendContracts();
  SendRange();
  ready_.store(true);
  manager_.WorkerReady();
}

void CStrategyBackTrack::SendContracts() {
  IClientLink* link = engine_.Link();
  if (link == nullptr) return;
  std::set<std::string> texts;
  {
    std::lock_guard<std::mutex> lock(configLock_);
    texts = ContractTexts(config_);
  }
  std::vector<ContractRecord> records;
  std::map<std::string, std::string> codes;
  for (const std::string& text : texts) {
    ContractRecord r{};
    if (IsSpread(text)) {
      const TContractEntry* spread = link->FindSpreadContract(text.c_str());
      if (spread == nullptr) return;  // a failed look-up sends nothing at all
      const std::string code = Field(spread->ContractNo, sizeof spread->ContractNo);
      // Bars arrive under ClientLink's code, while the configuration names the spread by its text.
      // This map lets OnHisData turn the code back into the text.
      codes[code] = text;
      if (!CStrategyUnit::BuildContractRecord(engine_, code, r)) return;
      // The record was built from the code but must carry the name the configuration uses.
      SetField(r.ContractNo, sizeof r.ContractNo, text);
      records.push_back(r);
      TSpreadDefEntry def{};
      // The legs follow their spread as records of their own. Without exactly one definition the
      // spread is sent alone.
      if (link->GetSpreadDefs(code.c_str(), &def, 1, false, 'E') == 1) {
        for (std::uint64_t i = 0; i < Cap(def.LegCount, 4); ++i) {
          if (def.Legs[i] == nullptr) continue;
          ContractRecord leg{};
          if (!CStrategyUnit::BuildContractRecord(engine_, Field(def.Legs[i]->ContractNo, 101), leg)) return;
          records.push_back(leg);
        }
      }
    } else {
      if (!CStrategyUnit::BuildContractRecord(engine_, text, r)) return;
      records.push_back(r);
      // A contract that stands for a real one brings that one along as a second record.
      const std::string real = Field(r.RealContractNo, sizeof r.RealContractNo);
      if (!real.empty()) {
        ContractRecord v{};
        if (!CStrategyUnit::BuildContractRecord(engine_, real, v)) return;
        records.push_back(v);
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(configLock_);
    codeToSpread_ = codes;
  }
  // Frames of at most 30 records, chained as the units chain theirs.
  std::size_t from = 0;
  // 65 records go out as 30, 30 and 5 with chain 1, 1 and 0. The loop runs at least once, so an
  // empty list still sends one closing frame with no records.
  do {
    const std::size_t to = std::min(from + kWorkerContractsPerFrame, records.size());
    auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
    b->Begin(StrategyMsg::ContractData, 0, sizeof(ContractRecord), static_cast<std::uint16_t>(to - from),
             to == records.size() ? 0 : 1);
    for (std::size_t i = from; i < to; ++i) b->Append(&records[i], sizeof(ContractRecord));
    if (!SendFrame(b->Finish(), b->Length())) return;
    from = to;
  } while (from < records.size());
}

void CStrategyBackTrack::SendRange() {
  auto body = std::make_unique<OptimizeRangeBody>();
  // Clears the padding too, as the whole struct is sent byte for byte.
  std::memset(body.get(), 0, sizeof *body);
  body->Task = task_;
  body->First = first_;
  body->Count = count_;
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(StrategyMsg::OptimizeRange, 0, sizeof(OptimizeRangeBody), 1);
  b->Append(body.get(), sizeof *body);
  SendFrame(b->Finish(), b->Length());
}

void CStrategyBackTrack::SendControl(char letter) {
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  b->Begin(StrategyMsg::ControlCommand, 0, 1, 1);
  b->Append(&letter, 1);
  SendFrame(b->Finish(), b->Length());
  // The stop does not depend on the letter getting through: the event wakes RunProcess, which then
  // terminates the process.
  if (letter == 'P') Stop();
}

bool CStrategyBackTrack::SendFrame(const std::uint8_t* frame, std::uint32_t length) {
  if (closing_.load() || !writer_->IsOpen()) return false;
  // Callers may hold the manager's lock_ here, as Control and OnHisQuote do, so the wait has to be
  // bounded. The exchange on closing_ below lets one thread through, and the message is logged
  // once even if two sends time out together.
  if (writer_->TrySend(frame, length, kSendWaitMs)) return true;
  // A StrategyHost that takes nothing for 200 ms, twice, must hold up
  // neither ClientLink's delivery nor the UI thread: the worker ends and
  // its slice stays without results.
  if (!closing_.exchange(true))
    engine_.Log(fields::Wide("QuantLink: back-test worker " + std::to_string(id_) + " cannot keep up, stopped"));
  Stop();
  return false;
}

void CStrategyBackTrack::OnHisData(const SeriesDesc& series, const std::uint8_t* bars, std::uint16_t count,
                                   std::uint32_t request, bool last) {
  if (closing_.load()) return;
  SeriesDesc key = series;
  {
    std::lock_guard<std::mutex> lock(configLock_);
    // Only spreads are in the map; other contracts keep the code they came with.
    auto found = codeToSpread_.find(Field(key.ContractNo, sizeof key.ContractNo));
    if (found != codeToSpread_.end()) SetField(key.ContractNo, sizeof key.ContractNo, found->second);
  }
  const std::uint16_t id = request != 0 ? StrategyMsg::BarHistory : StrategyMsg::BarPush;
  auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
  std::size_t from = 0;
  // 650 bars go out as 300, 300 and 50, each frame led by the series. The chain is 0 only on the
  // final frame of the last delivery. With count 0 one frame without bars is still sent, so an
  // empty last delivery closes the chain as well.
  do {
    const std::size_t to = std::min<std::size_t>(from + kWorkerBarsPerFrame, count);
    b->Begin(id, 0, sizeof(CltHisQuoteData), static_cast<std::uint16_t>(to - from), last && to == count ? 0 : 1);
    b->Append(&key, sizeof key);
    if (to > from) b->Append(bars + from * sizeof(CltHisQuoteData), (to - from) * sizeof(CltHisQuoteData));
    if (!SendFrame(b->Finish(), b->Length())) return;
    from = to;
  } while (from < count);
}

bool CStrategyBackTrack::FillSendQueue() {
  if (!writer_->IsOpen()) return false;
  // Large frames fill most of the queue, then smaller ones fill the gaps, until not even a frame
  // with one byte of body is taken within 100 ms.
  for (std::size_t size : {std::size_t(30000), std::size_t(1000), std::size_t(1)}) {
    auto b = std::make_unique<quant::FrameBuilder>(quant::FrameSide::QuantLink, processId_);
    b->Begin(0x7FFF, 0, 1, 0);
    b->Extend(size);
    const std::uint8_t* frame = b->Finish();
    // The cap ends the loop when the other side keeps reading; the queue then counts as not
    // fillable and the result is false.
    int sent = 0;
    while (sent < 1000000 && writer_->TrySend(frame, b->Length(), 100)) ++sent;
    if (sent == 1000000) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The manager

CManagerBackTrack::CManagerBackTrack(CQuantEngine& engine) : engine_(engine) {}

CManagerBackTrack::~CManagerBackTrack() { Shutdown(); }

// Accepts one run at a time and returns -1 while another is active. The slicing and the creation
// of workers happen on the scheduler thread, so the caller does not wait for them.
int CManagerBackTrack::Start(std::uint32_t strategyId, const std::wstring& modulePath, const StrategyConfig& config,
                             const OptimizeRequest& request) {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (running_) return -1;
    // Deliveries for the previous run's requests no longer find their number and are dropped by
    // OnHisQuote.
    requestSeries_.clear();
    historyRequested_ = false;
    codeToSpread_.clear();
    spreadToCode_.clear();
    config_ = config;
    modulePath_ = modulePath;
    strategyId_ = strategyId;
    request_ = std::make_unique<OptimizeRequest>(request);
    // Worker ids begin again at 100001 in each run and so repeat between runs. The run number
    // raised next is what tells a late worker of an earlier run from a current one.
    counter_ = 100000;
    ++run_;
    running_ = true;
  }
  std::lock_guard<std::mutex> lock(startLock_);
  startPending_ = true;
  // The scheduler thread is created by the first Start and reused by later ones. After Shutdown
  // has joined it, the next Start creates a new one.
  if (!scheduler_.joinable()) {
    try {
      scheduler_ = std::thread([this] { Schedule(); });
    } catch (const std::system_error&) {
      quant::DebugPrint("线程创建失败");
    }
  }
  started_.notify_all();
  return 0;
}

void CManagerBackTrack::Schedule() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(startLock_);
      // The flag keeps a start that was announced before this thread began to wait. A quit wins
      // over a pending start.
      started_.wait(lock, [&] { return startPending_ || quit_; });
      if (quit_) return;
      startPending_ = false;
    }
    // Held until all workers are in the table. A worker that fails at once blocks in WorkerEnded
    // meanwhile, so it cannot delete itself before its pointer is stored, and neither "all ready"
    // nor "table empty" can be judged on half a table.
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (!running_ || !request_) continue;  // stopped before it was scheduled
    total_ = CountValidCombinations(request_->Task);
    // A value other than 0 in hardwareThreads_ replaces the machine's own count.
    std::uint32_t threads = hardwareThreads_.load();
    if (threads == 0) threads = std::thread::hardware_concurrency();
    for (const WorkerSlice& slice : SliceCombinations(total_, request_->MaxWorkers, threads)) {
      const std::uint32_t id = ++counter_;
      workers_[id] = new CStrategyBackTrack(*this, engine_, run_, id, modulePath_, &config_, request_->Task, slice.first,
                                            slice.count);
    }
  }
}

void CManagerBackTrack::Control(char letter) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (letter == 'P') {
    running_ = false;
    results_.clear();
    // The pointers stay valid during the loop because a worker must get lock_ in WorkerEnded
    // before it can delete itself. SendControl does not change the table, so iterating over it is
    // fine.
    for (auto& [id, worker] : workers_) worker->SendControl('P');
    // The workers free themselves from their process threads.
    workers_.clear();
  } else if (letter == 'R' || letter == 'S') {
    for (auto& [id, worker] : workers_) worker->SendControl(letter);
  }
}

std::uint32_t CManagerBackTrack::GetProgress(std::uint32_t strategyId) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Counts distinct combinations, since a repeated result replaces the one stored under its key.
  return strategyId == strategyId_ ? static_cast<std::uint32_t>(results_.size()) : 0;
}

std::uint32_t CManagerBackTrack::GetResults(std::uint32_t strategyId, std::int32_t skip, OptimizeResult* out,
                                            std::int32_t max) {
  if (out == nullptr || max <= 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (strategyId != strategyId_) return 0;
  std::uint32_t n = 0;
  std::int32_t index = 0;
  // Pages through the results in key order: skip 2 and max 2 with five stored give the third and
  // fourth. A negative skip acts like 0. Results stored between two calls can shift the positions.
  for (const auto& [key, result] : results_) {
    if (index++ < skip) continue;
    if (n >= static_cast<std::uint32_t>(max)) break;
    std::memcpy(&out[n++], result.get(), sizeof(OptimizeResult));
  }
  return n;
}

void CManagerBackTrack::OnHisQuote(const char* key, const void* bars, std::uint16_t count, std::uint32_t request,
                                   bool last) {
  if (key == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Only numbers handed out for this run's requests are accepted; the entry also supplies the
  // period, which the key does not give.
  const auto asked = requestSeries_.find(request);
  if (asked == requestSeries_.end()) return;
  // ClientLink's code is its 101 bytes; the period is the request's.
  SeriesDesc series{};
  SetField(series.ContractNo, sizeof series.ContractNo, Field(key, sizeof series.ContractNo));
  series.KLineType = asked->second.first;
  series.KLineSlice = asked->second.second;
  for (auto& [id, worker] : workers_)
    worker->OnHisData(series, static_cast<const std::uint8_t*>(bars), count, request, last);
}

void CManagerBackTrack::StoreResult(const CStrategyBackTrack& worker, const OptimizeResult& result) {
  // Held over both the storing and the raising, so two workers cannot report their counts in the
  // wrong order. lock_ is released before the event goes out.
  const std::lock_guard<std::mutex> order(progressLock_);
  std::uint32_t total = 0, done = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // A result from a worker of an earlier run is dropped here.
    if (worker.Run() != run_) return;
    const std::string key = ResultKey(result);
    auto& slot = results_[key];
    if (!slot) slot = std::make_unique<OptimizeResult>();
    std::memcpy(slot.get(), &result, sizeof result);
    total = total_;
    done = static_cast<std::uint32_t>(results_.size());
  }
  RaiseProgress(total, done);
}

// Reached when a slice is finished and again when the worker's thread ends, so it has to cope with
// a worker that is already out of the table. After Control('P') running_ is false and no final
// progress is raised.
void CManagerBackTrack::WorkerEnded(const CStrategyBackTrack& worker) {
  const std::lock_guard<std::mutex> order(progressLock_);
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (worker.Run() != run_) return;
  if (auto found = workers_.find(worker.Id()); found != workers_.end() && found->second == &worker) workers_.erase(found);
  if (workers_.empty() && running_) {
    running_ = false;
    const std::uint32_t n = static_cast<std::uint32_t>(results_.size());
    // The final report uses the stored count for both numbers, so it shows completion even when a
    // slice stayed without results: 75 stored out of 100 are reported as 75 of 75. RaiseProgress
    // takes lock_ again, which works because the mutex is recursive.
    RaiseProgress(n, n);
  }
  IClientLink* link = engine_.Link();
  for (std::uint32_t i = 0; link != nullptr && i < Cap(config_.ContCount, 50); ++i) {
    std::string contract = Field(config_.ContValue[i].ContractNo, sizeof config_.ContValue[i].ContractNo);
    if (auto found = spreadToCode_.find(contract); found != spreadToCode_.end()) contract = found->second;
    link->UnsubscribeHisQuote(contract.c_str(), this);
  }
}

// Called by each worker as it becomes ready; the calls return early until no worker in the table
// is left waiting. An empty table means the run was stopped meanwhile.
void CManagerBackTrack::WorkerReady() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (workers_.empty()) return;
    for (const auto& [id, worker] : workers_)
      if (!worker->Ready()) return;
  }
  RequestHistory();
}

bool CManagerBackTrack::RequestHistory() {
  IClientLink* link = engine_.Link();
  // Held while the requests go out: a delivery that beats its number waits.
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Limits the requests to one round per run; Start resets both conditions.
  if (historyRequested_ || !requestSeries_.empty() || link == nullptr) return false;
  historyRequested_ = true;
  for (const std::string& text : ContractTexts(config_)) {
    if (!IsSpread(text)) continue;
    if (const TContractEntry* spread = link->FindSpreadContract(text.c_str())) {
      const std::string code = Field(spread->ContractNo, sizeof spread->ContractNo);
      codeToSpread_[code] = text;
      spreadToCode_[text] = code;
    }
  }
  for (std::uint32_t i = 0; i < Cap(config_.ContCount, 50); ++i) {
    const BarSeriesSlot& slot = config_.ContValue[i];
    std::string contract = Field(slot.ContractNo, sizeof slot.ContractNo);
    if (contract.empty()) continue;
    // ClientLink is asked by its own code. A spread that was not found has no entry and is
    // requested under its text.
    if (auto found = spreadToCode_.find(contract); found != spreadToCode_.end()) contract = found->second;
    // Packed request: contract in bytes 0 to 100, period type at 101, slice at 102, count at 106,
    // a zero at 110 and the start at 111, 8 bytes long. At most 100 bytes of the name are copied,
    // so it stays terminated. The numbers sit at unaligned offsets, hence memcpy.
    std::uint8_t request[119] = {};
    std::memcpy(request, contract.data(), std::min<std::size_t>(contract.size(), 100));
    request[101] = static_cast<std::uint8_t>(slot.KLineType);
    const std::int32_t slice = slot.KLineSlice;
    std::memcpy(request + 102, &slice, 4);
    std::uint32_t count = 0;
    std::uint64_t start = 0;
    // Either a count or a start is set, not both: 'Q' with KLineCount 500 gives count 500 and
    // start 0, while 'D' gives count 0 and the slot's date. An unknown letter leaves both at 0.
    switch (slot.KLineStartType) {
      case 'A':
        count = 100000;
        break;
      case 'D':
        start = slot.KLineDate;
        break;
      case 'N':
        count = 1;
        break;
      case 'Q':
        count = slot.KLineCount;
        break;
      default:
        break;
    }
    std::memcpy(request + 106, &count, 4);
    request[110] = 0;
    std::memcpy(request + 111, &start, 8);
    std::uint32_t sequence = 0;
    link->QryHisQuote(request, this, &sequence);
    // Two slots may ask for the same contract with different periods; the sequence number keeps
    // their deliveries apart.
    requestSeries_[sequence] = {slot.KLineType, slot.KLineSlice};
  }
  return true;
}

void CManagerBackTrack::RaiseProgress(std::uint32_t total, std::uint32_t done) {
  StrategyStatus status{};
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    status.StrategyId = strategyId_;
  }
  const std::uint32_t data[2] = {total, done};
  engine_.Raise(kQuantOptimize, &status, data);
}

void CManagerBackTrack::AdoptThread(std::uint64_t serial, std::thread thread) {
  // Earlier threads that have ended are joined here, so their handles do not pile up from run to
  // run.
  ReapThreads();
  std::lock_guard<std::mutex> lock(threadLock_);
  threads_[serial] = std::move(thread);
}

// A thread cannot join itself, so it leaves its serial for ReapThreads or Shutdown.
void CManagerBackTrack::ThreadEnded(std::uint64_t serial) {
  std::lock_guard<std::mutex> lock(threadLock_);
  endedThreads_.insert(serial);
}

std::uint64_t CManagerBackTrack::NextThreadSerial() {
  std::lock_guard<std::mutex> lock(threadLock_);
  // Serials keep rising across runs, unlike worker ids, so a late thread of an old run cannot be
  // mistaken for a new one.
  return ++threadSerial_;
}

void CManagerBackTrack::ReapThreads() {
  std::vector<std::thread> done;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    for (auto it = endedThreads_.begin(); it != endedThreads_.end();) {
      auto found = threads_.find(*it);
      if (found == threads_.end()) {
        ++it;  // not adopted yet
        continue;
      }
      // The handles are moved out under the lock and joined after it is released, so other threads
      // can report their end meanwhile.
      done.push_back(std::move(found->second));
      threads_.erase(found);
      it = endedThreads_.erase(it);
    }
  }
  for (std::thread& t : done)
    if (t.joinable()) t.join();
}

bool CManagerBackTrack::Running() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return running_;
}

bool CManagerBackTrack::FillWorkerQueue(std::uint32_t id) {
  // Keeps the worker from being deleted while its queue is filled. An unknown id gives false.
  std::lock_guard<std::recursive_mutex> lock(lock_);
  auto found = workers_.find(id);
  return found != workers_.end() && found->second->FillSendQueue();
}

void CManagerBackTrack::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(startLock_);
    quit_ = true;
  }
  started_.notify_all();
  // The scheduler goes first: once it is joined, no new worker can appear behind the loop that
  // stops them.
  if (scheduler_.joinable()) scheduler_.join();
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    running_ = false;
    // lock_ is given up again before the joins below, because every worker thread needs it in
    // WorkerEnded on its way out.
    for (auto& [id, worker] : workers_) worker->Stop();
    workers_.clear();
  }
  std::map<std::uint64_t, std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    // Joined from a local map without threadLock_, since the ending threads take that lock in
    // ThreadEnded. These joins also ensure that no worker still uses its reference to the manager
    // when the destructor returns.
    threads.swap(threads_);
  }
  for (auto& [serial, thread] : threads)
    if (thread.joinable()) thread.join();
  {
    // Every thread is joined: what they said on their way out is done with.
    std::lock_guard<std::mutex> lock(threadLock_);
    endedThreads_.clear();
  }
  std::lock_guard<std::recursive_mutex> lock(lock_);
  results_.clear();
  std::lock_guard<std::mutex> start(startLock_);
  // Reset so that the manager can be started again after a shutdown; a start still pending is
  // discarded.
  quit_ = false;
  startPending_ = false;
}

}  // namespace korvane::quantlink
