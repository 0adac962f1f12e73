// The system's main hot path: quote changes from MarketFeed pushed through a
// real ServiceHost process to one connected client as 0x1039 frames
// (1,644 bytes with five changed fields), beside the raw throughput of the
// same frames over one platform pipe measured in the same run. Items per
// second are quotes per second; the per-quote cost is 1 / that rate.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <korvane/Frame.h>
#include <platform/Pipe.h>
#include <platform/Process.h>

#include "ReplyChannels.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuotesPerRound = 10000;  // far below a reply queue's 64 MiB
constexpr size_t kQuoteFrame = 1644;
constexpr int kWaitMs = 20000;

std::string TempFolder(const char* tag) {
  std::string pattern = (fs::temp_directory_path() / (std::string("korvane-qbench-") + tag + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  return fs::canonical(buffer.data()).string();
}

std::vector<uint8_t> Request(char kind, uint16_t id, uint32_t pid, uint32_t channel, uint16_t recordSize,
                             uint16_t recordCount, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> frame(31 + body.size(), 0);
  korvane::TFrameHeader h{};
  h.Magic = korvane::kFrameMagic;
  h.Length = static_cast<uint32_t>(frame.size());
  h.Version = 1;
  h.Kind = kind;
  h.ProtocolId = id;
  h.ClientProcessId = pid;
  h.Channel = channel;
  h.RecordSize = recordSize;
  h.RecordCount = recordCount;
  std::memcpy(frame.data(), &h, 31);
  if (!body.empty()) std::memcpy(frame.data() + 31, body.data(), body.size());
  return frame;
}

// Reads whole frames from one accepted pipe.
class Reader {
 public:
  explicit Reader(std::unique_ptr<platform::PipeServer> server) : server_(std::move(server)) {}
  bool Next(std::vector<uint8_t>& frame) {
    if (!connection_) connection_ = server_->Accept();
    if (!connection_ || !connection_->WaitReadable(kWaitMs)) return false;
    frame.resize(31);
    if (!connection_->ReadAll(frame.data(), 31)) return false;
    uint32_t length;
    std::memcpy(&length, frame.data() + 1, 4);
    if (length < 31 || length > korvane::kFrameMaxLength) return false;
    frame.resize(length);
    return length == 31 || connection_->ReadAll(frame.data() + 31, length - 31);
  }

 private:
  std::unique_ptr<platform::PipeServer> server_;
  std::unique_ptr<platform::PipeConnection> connection_;
};

// ServiceHost from a temporary installation with the fake MarketFeed, its
// session open and the quote channel registered.
class HostSession {
 public:
  HostSession() {
    pipes_ = TempFolder("pipes");
    ::chmod(pipes_.c_str(), 0700);
    ::setenv("KORVANE_PIPE_DIR", pipes_.c_str(), 1);
    root_ = TempFolder("install");
    const std::string server = root_ + "/server";
    fs::create_directories(server + "/plugins");
    fs::copy_file(KORVANE_DIST "/server/ServiceHost", server + "/ServiceHost");
    fs::copy_file(KORVANE_DIST "/server/ServerModuleLoader.so", server + "/ServerModuleLoader.so");
    auto install = [&](const std::string& from, const char* name) {
      fs::create_directories(server + "/plugins/" + name);
      fs::copy_file(from + "/" + name + "/" + name + ".so", server + "/plugins/" + name + "/" + name + ".so");
    };
    install(QUOTE_FAKE_PLUGINS, "MarketFeed");
    install(QUOTE_FAKE_PLUGINS, "AccessGateway");
    install(SERVICEHOST_FAKE_PLUGINS, "TradeLedger");
    install(SERVICEHOST_FAKE_PLUGINS, "NativeGateway");
    pid_ = static_cast<uint32_t>(::getpid());
    answers_ = std::make_unique<Reader>(platform::PipeServer::Create(servicehost::ReplyPipeName(server, pid_, 1), 1));
    quotes_ = std::make_unique<Reader>(platform::PipeServer::Create(servicehost::ReplyPipeName(server, pid_, 2), 1));
    host_ = platform::Process::Spawn(server + "/ServiceHost", {}, server, nullptr);
    manager_ = platform::ConnectPipe("\\\\.\\Pipe\\" + root_ + "\\server\\KorvaneManagerPipe", kWaitMs, nullptr);
    if (!host_ || !manager_) return;
    std::vector<uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    access[21] = 0x04;  // 2052
    access[22] = 0x08;
    Write(Request('A', 0x0001, pid_, 1, 24, 1, access));
    std::vector<uint8_t> frame;
    if (!answers_->Next(frame)) return;
    Write(Request('A', 0x0006, pid_, 1, 5, 1, {'Q', 2, 0, 0, 0}));
    ready_ = answers_->Next(frame);
  }
  ~HostSession() {
    manager_.reset();
    if (host_ && host_->IsRunning()) host_->Terminate();
    if (host_) host_->Wait(kWaitMs);
    fs::remove_all(root_);
    fs::remove_all(pipes_);
  }
  bool ready() const { return ready_; }
  // Asks the fake MarketFeed for n quote changes and reads them all.
  bool Round(int n) {
    std::vector<uint8_t> body(101, 0);
    std::snprintf(reinterpret_cast<char*>(body.data()), 101, "BENCH|%d", n);
    Write(Request('Q', 0x1033, pid_, 1, 101, 1, body));
    std::vector<uint8_t> frame;
    for (int i = 0; i < n; ++i) {
      if (!quotes_->Next(frame) || frame.size() != kQuoteFrame) return false;
    }
    return answers_->Next(frame);  // the 0x1034 answer
  }

 private:
  void Write(const std::vector<uint8_t>& frame) { manager_->WriteAll(frame.data(), frame.size()); }

  std::string pipes_, root_;
  uint32_t pid_ = 0;
  std::unique_ptr<Reader> answers_, quotes_;
  std::unique_ptr<platform::Process> host_;
  std::unique_ptr<platform::PipeConnection> manager_;
  bool ready_ = false;
};

void BM_QuotePushThroughServiceHost(benchmark::State& state) {
  HostSession session;
  if (!session.ready()) {
    state.SkipWithError("ServiceHost session could not be opened");
    return;
  }
  for (auto _ : state) {
    if (!session.Round(kQuotesPerRound)) {
      state.SkipWithError("quote frames missing");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kQuotesPerRound);
  state.SetBytesProcessed(state.iterations() * kQuotesPerRound * int64_t{kQuoteFrame});
}
BENCHMARK(BM_QuotePushThroughServiceHost)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames written by one thread and read by another over one pipe.
void BM_RawPipeSameFrames(benchmark::State& state) {
  const std::string folder = TempFolder("raw");
  ::chmod(folder.c_str(), 0700);
  ::setenv("KORVANE_PIPE_DIR", folder.c_str(), 1);
  const std::string name = "\\\\.\\Pipe\\" + folder + "\\raw";
  Reader reader(platform::PipeServer::Create(name, 1));
  std::unique_ptr<platform::PipeConnection> writer = platform::ConnectPipe(name, kWaitMs, nullptr);
  if (!writer) {
    state.SkipWithError("pipe could not be opened");
    return;
  }
  std::vector<uint8_t> quote(kQuoteFrame, 0);
  quote[0] = '#';
  const uint32_t length = kQuoteFrame;
  std::memcpy(quote.data() + 1, &length, 4);
  std::vector<uint8_t> frame;
  for (auto _ : state) {
    std::thread producer([&] {
      for (int i = 0; i < kQuotesPerRound; ++i) writer->WriteAll(quote.data(), quote.size());
    });
    for (int i = 0; i < kQuotesPerRound; ++i) reader.Next(frame);
    producer.join();
  }
  state.SetItemsProcessed(state.iterations() * kQuotesPerRound);
  state.SetBytesProcessed(state.iterations() * kQuotesPerRound * int64_t{kQuoteFrame});
  writer.reset();
  fs::remove_all(folder);
}
BENCHMARK(BM_RawPipeSameFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
