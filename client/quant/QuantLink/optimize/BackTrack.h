// Parameter optimisation: the manager (one per QuantLink process, one run
// at a time) counts the combinations, splits them over back-test workers,
// fetches the strategy's history once for all of them and keeps one result
// per combination; each worker runs its own StrategyHost process as a
// back-test worker over its own pair of strategy pipes.
//
// Lifetimes: the manager's scheduler thread makes the workers and enters
// them in the worker table; a worker's process thread watches its process,
// takes the worker out of the table (WorkerEnded), closes and joins both
// pipe ends and frees the worker. The manager joins every thread it made
// at Shutdown. Locks: the manager's lock (recursive) before a worker's
// writer lock and before QuantLink's callback lock.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FrameSplit.h"
#include "PipeEnds.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/StrategyPipe.h"
#include "platform/Sync.h"

namespace platform {
class Process;
}

namespace korvane::quantlink {

class CQuantEngine;
class CManagerBackTrack;

class CStrategyBackTrack final : public quant::PipeClient::TNotify, public quant::SplitOwner {
 public:
  static constexpr int kSendWaitMs = 200;

  // Made by the scheduler with the manager's lock held; starts the process
  // thread (which the manager adopts). `run` is the manager's run serial.
  CStrategyBackTrack(CManagerBackTrack& manager, CQuantEngine& engine, std::uint64_t run, std::uint32_t id,
                     const std::wstring& modulePath, const StrategyConfig* config, const OptimizeTask& task,
                     std::uint32_t first, std::uint32_t count);
  CStrategyBackTrack(const CStrategyBackTrack&) = delete;
  CStrategyBackTrack& operator=(const CStrategyBackTrack&) = delete;

  std::uint32_t Id() const { return id_; }
  std::uint64_t Run() const { return run_; }
  bool Ready() const { return ready_.load(); }
  // Ends the worker: its process is killed and the worker freed.
  void Stop();
  // ControlCommand (16); after 'P' the process is ended at once.
  void SendControl(char letter);
  // A history delivery of the manager's requests, in chunks of 300 bars.
  void OnHisData(const SeriesDesc& key, const std::uint8_t* bars, std::uint16_t count, std::uint32_t request,
                 bool last);
  // Test build only: fills the writer's queue until a frame no longer fits.
  bool FillSendQueue();

 private:
  ~CStrategyBackTrack();
  // PipeClient::TNotify
  void OnConnected() override {}
  void OnClosed() override { Stop(); }
  int OnData(const std::uint8_t* bytes, int count) override;
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override;
  // SplitOwner
  bool IsStopping() override { return closing_.load(); }
  bool ChecksProtocolVer() override { return false; }
  void OnProtocolVerError() override {}
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }

  void RunProcess();
  void OnStarted(const FrameHead& head);
  void OnConfigEcho(const std::uint8_t* body, std::uint32_t size);
  void SendConfig();
  void SendContracts();
  void SendRange();
  // The unit's send rule: at most 200 ms for room, then once more; a second
  // failure stops the worker.
  bool SendFrame(const std::uint8_t* frame, std::uint32_t length);

  CManagerBackTrack& manager_;
  CQuantEngine& engine_;
  const std::uint32_t processId_;
  const std::uint64_t run_;
  const std::uint32_t id_;
  std::uint8_t token_[16] = {};
  bool readerFailed_ = false;
  std::unique_ptr<quant::ReadPipeClient> reader_;
  std::unique_ptr<quant::WritePipeClient> writer_;
  std::mutex writerLock_;
  std::mutex configLock_;
  StrategyConfig config_{};
  OptimizeTask task_{};
  const std::uint32_t first_;
  const std::uint32_t count_;
  std::wstring modulePath_;
  std::map<std::string, std::string> codeToSpread_;  // under configLock_
  std::atomic<bool> closing_{false};
  std::atomic<bool> ready_{false};
  platform::Event stopEvent_{true, false};
  std::unique_ptr<platform::Process> process_;
  const std::uint64_t threadSerial_;
};

class CManagerBackTrack final : public ISwtQuoteSpi {
 public:
  explicit CManagerBackTrack(CQuantEngine& engine);
  ~CManagerBackTrack();
  CManagerBackTrack(const CManagerBackTrack&) = delete;
  CManagerBackTrack& operator=(const CManagerBackTrack&) = delete;

  // -1 while a run is active, else 0 (the scheduler makes the workers).
  int Start(std::uint32_t strategyId, const std::wstring& modulePath, const StrategyConfig& config,
            const OptimizeRequest& request);
  // 'P' stops the run (workers ended, results dropped); 'R' and 'S' go to
  // every worker.
  void Control(char letter);
  std::uint32_t GetProgress(std::uint32_t strategyId);
  std::uint32_t GetResults(std::uint32_t strategyId, std::int32_t skip, OptimizeResult* out, std::int32_t max);

  // ISwtQuoteSpi: ClientLink's history deliveries.
  void OnHisQuote(const char* key, const void* bars, std::uint16_t count, std::uint32_t request,
                  bool last) override;

  // ---- What the workers call ----
  // Worker ids start again at 100001 in every run, and a stopped run's
  // workers end on their own threads while the next run may already be
  // under way: what a worker of an earlier run says touches nothing of it.
  void StoreResult(const CStrategyBackTrack& worker, const OptimizeResult& result);
  void WorkerEnded(const CStrategyBackTrack& worker);
  // A worker has its configuration back: the history is requested once
  // every worker of the table is ready.
  void WorkerReady();
  bool RequestHistory();
  // A worker's process thread, keyed by a serial of its own (worker ids
  // come again in every run), joined once it has said it ended.
  std::uint64_t NextThreadSerial();
  void AdoptThread(std::uint64_t serial, std::thread thread);
  void ThreadEnded(std::uint64_t serial);

  // Stops the scheduler and every worker and joins their threads.
  void Shutdown();
  // Tests: the hardware threads the slices are made for (0: the machine's).
  void SetHardwareThreads(std::uint32_t n) { hardwareThreads_.store(n); }
  bool FillWorkerQueue(std::uint32_t id);
  bool Running();

 private:
  void Schedule();
  void ReapThreads();
  void RaiseProgress(std::uint32_t total, std::uint32_t done);

  CQuantEngine& engine_;
  std::recursive_mutex lock_;  // workers, results, request ids and the run
  // Held from a progress count to its event, taken before lock_: two
  // workers' events leave in the order of their counts.
  std::mutex progressLock_;
  StrategyConfig config_{};
  std::map<std::string, std::string> codeToSpread_, spreadToCode_;
  std::map<std::uint32_t, CStrategyBackTrack*> workers_;
  std::uint32_t total_ = 0;
  std::unique_ptr<OptimizeRequest> request_;
  std::uint32_t counter_ = 100000;
  std::uint64_t run_ = 0;  // the serial of the latest Start
  std::wstring modulePath_;
  std::uint32_t strategyId_ = 0;
  std::map<std::string, std::unique_ptr<OptimizeResult>> results_;
  bool running_ = false;
  // Each history request's series (ClientLink's answers name the contract
  // alone): request number -> its kind and period.
  std::map<std::uint32_t, std::pair<char, std::int32_t>> requestSeries_;
  bool historyRequested_ = false;

  std::mutex startLock_;
  std::condition_variable started_;
  bool startPending_ = false;
  bool quit_ = false;
  std::thread scheduler_;
  std::atomic<std::uint32_t> hardwareThreads_{0};

  std::mutex threadLock_;
  std::map<std::uint64_t, std::thread> threads_;
  std::set<std::uint64_t> endedThreads_;
  std::uint64_t threadSerial_ = 0;
};

}  // namespace korvane::quantlink
