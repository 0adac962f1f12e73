// The strategy pipe's throughput: four threads send 1,622-byte snapshot
// frames (SnapshotPush with 20 changed fields) through a WritePipeClient to
// a ReadPipeClient whose owner cuts them with the splitter, beside the same
// bytes streamed over a plain socket pair in the same run (the raw rate the
// pipe is measured against). Frames per second and bytes per second.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "FrameBuild.h"
#include "FrameSplit.h"
#include "PipeEnds.h"

namespace {

using namespace korvane;
using namespace korvane::quant;

constexpr int kThreads = 4;
constexpr int kFramesPerThread = 2500;
// 4 threads of 2,500 frames make 10,000 frames a round, about 16.2 MB at 1,622 bytes each. Both
// benchmarks move this amount per iteration, which is what makes their rates comparable.
constexpr int kFramesPerRound = kThreads * kFramesPerThread;
constexpr std::uint32_t kChanges = 20;

std::vector<std::uint8_t> SnapshotFrame() {
  FrameBuilder b(FrameSide::QuantLink, static_cast<std::uint32_t>(getpid()));
  b.Begin(StrategyMsg::SnapshotPush, 0, 1, 1);
  // The body is the fixed head followed by one byte per change. ChangeCount must agree with the
  // number of bytes reserved here, so both come from kChanges.
  std::uint8_t* body = b.Extend(sizeof(SnapshotBodyHead) + kChanges);
  std::memcpy(body, "SHFE|F|RB|2410", 14);
  // Copied as bytes because the body is a plain byte pointer with no promise of alignment for a
  // 32-bit store.
  std::memcpy(body + offsetof(SnapshotBodyHead, ChangeCount), &kChanges, 4);
  for (std::uint32_t i = 0; i < kChanges; ++i) body[sizeof(SnapshotBodyHead) + i] = static_cast<std::uint8_t>(i);
  const std::uint8_t* f = b.Finish();
  // Copied out because the builder is a local and ends with this function, while the senders use
  // the frame for the whole run.
  return std::vector<std::uint8_t>(f, f + b.Length());
}

// The reading end's owner: splits and counts whole frames.
class CountingOwner : public PipeClient::TNotify, public SplitOwner {
 public:
  void OnConnected() override {}
  void OnClosed() override {}
  // The object passes itself as the SplitOwner, so whole frames come back through OnFrame within
  // this call. The splitter's result is handed on unchanged as the answer to the pipe.
  int OnData(const std::uint8_t* bytes, int count) override { return SplitFrames(bytes, count, *this); }
  void OnMessage(const std::uint8_t*, std::uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted under the mutex because Arm and Wait run on the benchmark thread. Notifying only
    // from the target onwards spares the waiter a wake-up per frame.
    if (++frames_ >= target_) reached_.notify_all();
  }
  bool IsStopping() override { return false; }
  bool ChecksProtocolVer() override { return true; }
  // A version mismatch ends the process, so no rate is reported for a pipe that refused its
  // frames.
  void OnProtocolVerError() override { std::abort(); }
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }
  // The target is set from the running total, which is not reset between rounds: with 10,000
  // frames counted, the next round waits for 20,000. Call it before the senders start, or frames
  // that arrive first would be part of the base and the wait would ask for too many.
  void Arm(std::uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    target_ = frames_ + n;
  }
  // The predicate is tested before sleeping, so a round that is already complete returns at once
  // even though its notification has passed. False means the frames did not arrive within 60
  // seconds.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return reached_.wait_for(lock, std::chrono::seconds(60), [&] { return frames_ >= target_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  std::uint64_t frames_ = 0;
  // The largest value, so that frames counted before the first Arm notify no one.
  std::uint64_t target_ = ~0ull;
};

void BM_StrategyPipeSnapshots(benchmark::State& state) {
  // A writable array, because mkdtemp replaces the six X characters in place.
  char folder[] = "/tmp/korvane-pipebench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("KORVANE_PIPE_DIR", folder, 1);
  std::uint8_t token[16];
  MakeStrategyToken(token);
  // The process id in the name keeps two runs on one machine apart.
  const std::string name = "\\\\.\\Pipe\\QuantStrategy" + std::to_string(getpid()) + "_1";
  CountingOwner owner;
  ReadPipeClient reader(&owner);
  // Token and number must match the writer's SetHello below. The expected peer is this very
  // process, since both ends live in it.
  reader.SetPeerCheck(token, 1, getpid());
  WritePipeClient writer(&owner);
  writer.SetHello(token, 1);
  // The reading end is created first so that the writer has something to connect to, and a failed
  // Create skips the Connect.
  if (reader.Create(name) != 0 || writer.Connect(name) != 0) {
    state.SkipWithError("pipe not opened");
    return;
  }
  const std::vector<std::uint8_t> frame = SnapshotFrame();
  for (auto _ : state) {
    owner.Arm(kFramesPerRound);
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
      senders.emplace_back([&] {
        // The threads share one writer and one frame by reference. Send's result is not looked at
        // here: a frame that goes missing shows up as a timeout in Wait.
        for (int i = 0; i < kFramesPerThread; ++i) writer.Send(frame.data(), frame.size());
      });
    for (std::thread& s : senders) s.join();
    // Joining the senders only proves that the frames were handed over. Waiting for the reader's
    // count puts delivery and splitting inside the measured time.
    if (!owner.Wait()) {
      state.SkipWithError("frames lost");
      break;
    }
  }
  // Both ends are closed before rmdir, which removes only an empty folder.
  writer.Close();
  reader.Close();
  rmdir(folder);
  state.SetItemsProcessed(state.iterations() * kFramesPerRound);
  state.SetBytesProcessed(state.iterations() * kFramesPerRound * static_cast<std::int64_t>(frame.size()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kFramesPerRound),
                                                  benchmark::Counter::kIsRate);
}
// Wall-clock time, because the sending and reading happen largely outside the benchmark thread and
// its CPU time would miss that work.
BENCHMARK(BM_StrategyPipeSnapshots)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes over a plain socket pair: one thread writes the round's
// frames as one stream, the other reads until it has them all.
void BM_RawSocketStream(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const std::vector<std::uint8_t> frame = SnapshotFrame();
  std::vector<std::uint8_t> round;
  // The whole round is laid out before timing starts, so the loop below measures the socket and
  // not the building of the stream.
  for (int i = 0; i < kFramesPerRound; ++i) round.insert(round.end(), frame.begin(), frame.end());
  std::vector<std::uint8_t> in(3145728);
  for (auto _ : state) {
    std::thread writer([&] {
      size_t done = 0;
      while (done < round.size()) {
        // A stream socket may take only part of the rest, so the loop goes on from what was
        // accepted. MSG_NOSIGNAL turns a closed peer into an error result instead of a signal.
        ssize_t n = send(fds[0], round.data() + done, round.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
      }
    });
    size_t got = 0;
    // A stream has no frame borders, so the round ends by byte count. The writer is joined before
    // the next round starts, so no bytes of two rounds can mix.
    while (got < round.size()) {
      ssize_t n = recv(fds[1], in.data(), in.size(), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    writer.join();
    benchmark::DoNotOptimize(got);
  }
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations() * kFramesPerRound);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(round.size()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kFramesPerRound),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSocketStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
