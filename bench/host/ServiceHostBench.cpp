// ServiceHost's transport figures, each beside a plain Unix-socket baseline
// measured in the same run:
//  - frames and bytes per second from the reply-channel writer to one client
//    over a reply pipe (100-byte and 64 KiB frames);
//  - the round trip of a request answered inside a dispatcher of a real
//    ServiceHost process (channel registration 0x0006 -> 0x0007).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <korvane/Frame.h>
#include <platform/Pipe.h>
#include <platform/Process.h>

#include "ReplyChannels.h"
#include "ServerLog.h"

namespace {

namespace fs = std::filesystem;

std::string TempFolder(const char* tag) {
  std::string pattern = (fs::temp_directory_path() / (std::string("korvane-bench-") + tag + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  return fs::canonical(buffer.data()).string();
}

// Every benchmark process uses its own pipe folder.
const std::string& PipeFolder() {
  static const std::string folder = [] {
    std::string f = TempFolder("pipes");
    ::chmod(f.c_str(), 0700);
    ::setenv("KORVANE_PIPE_DIR", f.c_str(), 1);
    std::atexit([] { fs::remove_all(PipeFolder()); });
    return f;
  }();
  return folder;
}

std::vector<uint8_t> Frame(uint16_t id, size_t length, uint32_t pid, uint32_t channel, uint16_t recordSize = 0,
                           uint16_t recordCount = 0, const void* body = nullptr, size_t bodySize = 0) {
  std::vector<uint8_t> frame(length, 0);
  korvane::TFrameHeader h{};
  h.Magic = korvane::kFrameMagic;
  h.Length = static_cast<uint32_t>(length);
  h.Version = 1;
  h.Kind = 'A';
  h.ProtocolId = id;
  h.ClientProcessId = pid;
  h.Channel = channel;
  h.RecordSize = recordSize;
  h.RecordCount = recordCount;
  std::memcpy(frame.data(), &h, sizeof(h));
  if (body != nullptr) std::memcpy(frame.data() + sizeof(h), body, bodySize);
  return frame;
}

// Reads `total` bytes on its own thread, as a client's reply-pipe reader does.
class Drain {
 public:
  Drain(int fd, size_t total) : thread_([fd, total] {
      std::vector<uint8_t> buffer(1 << 20);
      size_t got = 0;
      while (got < total) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
    }) {}
  void Join() { thread_.join(); }

 private:
  std::thread thread_;
};

// Frames per iteration: at most 4,096 and 4 MiB, a burst the channel's
// writer holds in the memory it keeps for reuse (larger bursts add the
// allocation of fresh queue memory).
int64_t BatchFor(size_t length) { return std::min<int64_t>(4096, (int64_t{4} << 20) / static_cast<int64_t>(length)); }

// The reply-channel writer (queue + writer thread + socket) to a reading client.
void BM_ReplyChannelToClient(benchmark::State& state) {
  PipeFolder();
  const size_t length = static_cast<size_t>(state.range(0));
  const std::string folder = TempFolder("reply");
  servicehost::ServerLog log(folder, &state);
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  auto server = platform::PipeServer::Create(servicehost::ReplyPipeName(folder, pid, 1), 1);
  servicehost::ReplyChannels channels(log, folder, pid, servicehost::ReplyOptions{}, nullptr);
  const auto frame = Frame(0x3042, length, pid, 1);
  // The first frame opens the pipe.
  channels.SendSyncEx(frame.data(), frame.size(), 1);
  auto client = server->Accept();
  std::vector<uint8_t> first(length);
  client->ReadAll(first.data(), length);
  const int64_t batch = BatchFor(length);
  for (auto _ : state) {
    Drain drain(client->fd(), length * batch);
    for (int64_t i = 0; i < batch; ++i) {
      if (channels.SendSyncEx(frame.data(), frame.size(), 1) != static_cast<int>(length)) {
        state.SkipWithError("the reply channel refused a frame");
        break;
      }
    }
    drain.Join();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(length));
  channels.CloseAll();
  fs::remove_all(folder);
}
BENCHMARK(BM_ReplyChannelToClient)->Arg(100)->Arg(64 * 1024)->UseRealTime();

// Baseline: the same frames written straight into a Unix stream socket.
void BM_PlainUnixSocketStream(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  int fds[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  const auto frame = Frame(0x3042, length, 1, 1);
  const int64_t batch = BatchFor(length);
  for (auto _ : state) {
    Drain drain(fds[1], length * batch);
    for (int64_t i = 0; i < batch; ++i) {
      size_t sent = 0;
      while (sent < length) {
        const ssize_t n = ::send(fds[0], frame.data() + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
    drain.Join();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(length));
  ::close(fds[0]);
  ::close(fds[1]);
}
BENCHMARK(BM_PlainUnixSocketStream)->Arg(100)->Arg(64 * 1024)->UseRealTime();

// A real ServiceHost from a temporary installation with this process as its
// client, after the access request.
class HostSession {
 public:
  HostSession() {
    PipeFolder();
    root_ = TempFolder("install");
    const std::string server = root_ + "/server";
    fs::create_directories(server);
    fs::copy_file(KORVANE_DIST "/server/ServiceHost", server + "/ServiceHost");
    fs::copy_file(KORVANE_DIST "/server/ServerModuleLoader.so", server + "/ServerModuleLoader.so");
    pid_ = static_cast<uint32_t>(::getpid());
    replyServer_ = platform::PipeServer::Create(servicehost::ReplyPipeName(server, pid_, 1), 1);
    host_ = platform::Process::Spawn(server + "/ServiceHost", {}, server);
    manager_ = platform::ConnectPipe("\\\\.\\Pipe\\" + server + "\\KorvaneManagerPipe", 20000);
    if (!host_ || !manager_ || !replyServer_) return;
    uint8_t access[24] = "korvane v9.5";
    const uint16_t language = 2052;
    std::memcpy(access + 21, &language, 2);
    const auto frame = Frame(0x0001, 31 + 24, pid_, 1, 24, 1, access, 24);
    manager_->WriteAll(frame.data(), frame.size());
    reply_ = replyServer_->Accept();
    std::vector<uint8_t> answer(35);
    ok_ = reply_ && reply_->ReadAll(answer.data(), answer.size());
  }
  ~HostSession() {
    if (host_) {
      host_->Terminate();
      host_->Wait(5000);
    }
    fs::remove_all(root_);
  }
  bool ok() const { return ok_; }
  platform::PipeConnection& manager() { return *manager_; }
  platform::PipeConnection& reply() { return *reply_; }
  uint32_t pid() const { return pid_; }

 private:
  std::string root_;
  uint32_t pid_ = 0;
  std::unique_ptr<platform::PipeServer> replyServer_;
  std::unique_ptr<platform::Process> host_;
  std::unique_ptr<platform::PipeConnection> manager_;
  std::unique_ptr<platform::PipeConnection> reply_;
  bool ok_ = false;
};

void BM_DispatcherRoundTrip(benchmark::State& state) {
  HostSession session;
  if (!session.ok()) {
    state.SkipWithError("ServiceHost did not start");
    return;
  }
  const uint8_t reg[5] = {'X', 0, 0, 0, 0};  // a letter that changes nothing
  const auto request = Frame(0x0006, 31 + 5, session.pid(), 1, 5, 1, reg, 5);
  uint8_t answer[31];
  for (auto _ : state) {
    session.manager().WriteAll(request.data(), request.size());
    if (!session.reply().ReadAll(answer, sizeof(answer))) {
      state.SkipWithError("no answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatcherRoundTrip)->UseRealTime();

// Baseline: a 36-byte request echoed as 31 bytes by a thread over Unix sockets.
void BM_PlainUnixSocketEcho(benchmark::State& state) {
  int fds[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  std::thread echo([fd = fds[1]] {
    uint8_t buffer[36];
    for (;;) {
      size_t got = 0;
      while (got < sizeof(buffer)) {
        const ssize_t n = ::recv(fd, buffer + got, sizeof(buffer) - got, 0);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
      }
      if (::send(fd, buffer, 31, MSG_NOSIGNAL) != 31) return;
    }
  });
  uint8_t request[36] = {'#'};
  uint8_t answer[31];
  for (auto _ : state) {
    ::send(fds[0], request, sizeof(request), MSG_NOSIGNAL);
    size_t got = 0;
    while (got < sizeof(answer)) {
      const ssize_t n = ::recv(fds[0], answer + got, sizeof(answer) - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  state.SetItemsProcessed(state.iterations());
  ::shutdown(fds[0], SHUT_RDWR);
  echo.join();
  ::close(fds[0]);
  ::close(fds[1]);
}
BENCHMARK(BM_PlainUnixSocketEcho)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
