// Trade events from a broker adapter to the client's trade pipe, through a
// real ServiceHost: the shared fake adapter (CtpTestGateway) reports funds
// (event 35) into the real NativeGateway, whose intake and notification
// thread hand them to ServiceHost's trade side, which writes each as a 0x3022
// push frame on the client's notice pipe. Beside it in the same run: the same
// pushes raised by ServiceHost's NativeGateway fake (no intake, no store), and
// a bare mutex-and-queue hand-off between two threads. Throughput (a burst of
// 2,000 events until the last frame is read) and the latency of one event
// (the command to the event's source until its frame is read).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PipeRecords.h>
#include <korvane/RawTradeApi.h>
#include <korvane/TradeRequestRecords.h>
#include <platform/Process.h>

#include "HubFakeControl.h"
#include "HubSupport.h"
#include "TestSupport.h"

namespace {

using namespace korvane;
namespace test = servicehost::test;

constexpr int kBurst = 2000;
constexpr int kWaitMs = 20000;
constexpr std::uint32_t kAnswers = 1, kNotices = 2;

// A ServiceHost from a temporary installation, this process its client, with
// either the real hub and the fake adapter or ServiceHost's hub fake.
class Host {
 public:
  bool Start(bool realHub) {
    real_ = realHub;
    pipes_ = test::UsePrivatePipeFolder();
    root_ = test::MakeTempFolder("hubpipebench");
    server_ = test::InstallServer(root_);
    pid_ = static_cast<std::uint32_t>(::getpid());
    const std::string control = "\\\\.\\Pipe\\" + root_ + "\\HubControl";
    ::setenv("FAKE_HUB_CONTROL", control.c_str(), 1);
    ::setenv("KORVANE_FAKE_GATEWAY_DIR", root_.c_str(), 1);
    for (const char* name : {"TradeLedger", "SettingsStore", "PriceWatch", "SharedServices"})
      test::InstallPlugin(server_, TRADE_FAKE_PLUGINS, name);
    for (const char* name : {"MarketFeed", "QuoteHub"}) test::InstallPlugin(server_, SERVICEHOST_FAKE_PLUGINS, name);
    test::InstallPlugin(server_, KORVANE_DIST "/server/plugins", "AccessGateway");
    if (realHub) {
      for (const char* name : {"LogServer", "NativeGateway"}) test::InstallPlugin(server_, KORVANE_DIST "/server/plugins", name);
      test::InstallPlugin(server_, FAKE_GATEWAYS, "CtpTestGateway");
      std::filesystem::create_directories(server_ + "/config/AccessGateway");
      std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub")
          << "[Access]\nPackages=000105\n"
          << "[Site.1]\nCompanyNo=0001\nSiteAddrNo=S1\nTradeApi=CtpTestGateway\nAddress=127.0.0.1\nPort=41205\nPort2=1\n";
      std::filesystem::create_directories(server_ + "/config/tradeapi");
      for (const char* lang : {"chs", "cht", "enu"}) {
        const std::string file = std::string("tradeapi.errormap.") + lang + ".pub";
        std::filesystem::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file,
                                   server_ + "/config/tradeapi/" + file);
      }
    } else {
      test::InstallPlugin(server_, HUB_FAKE_PLUGINS, "NativeGateway");
    }
    answers_ = std::make_unique<test::ReplyPipe>(server_, pid_, kAnswers);
    notices_ = std::make_unique<test::ReplyPipe>(server_, pid_, kNotices);
    std::string error;
    host_ = platform::Process::Spawn(server_ + "/ServiceHost", {}, server_, &error);
    if (!host_) return false;
    manager_ = platform::ConnectPipe("\\\\.\\Pipe\\" + root_ + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
    if (!manager_) return false;
    std::vector<std::uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    const std::uint16_t language = 1033;
    std::memcpy(access.data() + 21, &language, 2);
    Send('A', 0x0001, kAnswers, 24, access);
    if (test::IdOf(answers_->ReadFrame()) != 0x0002) return false;
    Send('A', 0x0006, kAnswers, 5, {'T', static_cast<std::uint8_t>(kNotices), 0, 0, 0});
    if (test::IdOf(answers_->ReadFrame()) != 0x0007) return false;
    return realHub ? OpenSession() : PlaceLogin(control);
  }

  ~Host() {
    if (control_ >= 0) ::close(control_);
    hub_.reset();
    if (host_ && host_->IsRunning()) host_->Terminate();
    if (host_) host_->Wait(kWaitMs);
    ::unsetenv("FAKE_HUB_CONTROL");
    ::unsetenv("KORVANE_FAKE_GATEWAY_DIR");
    if (!root_.empty()) test::RemoveTree(root_);
    if (!pipes_.empty()) test::RemoveTree(pipes_);
  }

  // `count` funds events from the source; true once the source has raised them.
  bool Raise(int count) {
    if (!real_) return hub_->Emit("money", count) == 0;
    return Cmd("burst 1 " + std::to_string(count) + " 35 " + std::to_string(sizeof(TMoney)) + " Y 0 " + moneyHex_) == "ok";
  }

  // Reads the notice pipe until `count` funds pushes have come.
  bool ReadPushes(int count) {
    for (int seen = 0; seen < count;) {
      const auto frame = notices_->ReadFrame(kWaitMs);
      if (frame.empty()) return false;
      if (test::IdOf(frame) == 0x3022) ++seen;
    }
    return true;
  }

 private:
  void Send(char kind, std::uint16_t id, std::uint32_t channel, std::uint16_t recordSize,
            const std::vector<std::uint8_t>& body) {
    const auto frame = test::MakeFrame({.kind = kind, .id = id, .sequence = ++sequence_, .pid = pid_,
                                        .channel = channel, .recordSize = recordSize, .recordCount = 1, .body = body});
    manager_->WriteAll(frame.data(), frame.size());
  }

  // The hub fake raises its events for the first session placed.
  bool PlaceLogin(const std::string& control) {
    hub_ = std::make_unique<hubfake::Control>();
    if (!hub_->Connect(control, kWaitMs)) return false;
    TLogin login{};
    std::snprintf(login.Sign, sizeof login.Sign, "S000");
    std::snprintf(login.UserNo, sizeof login.UserNo, "U000");
    login.LoginOk = 'Y';
    login.Status = kTipReady;
    return hub_->Place(hubfake::kLogin, login, false) == 0;
  }

  // Opens u1 through the access service's site and makes it ready.
  bool OpenSession() {
    TTradeLoginReq req{};
    std::snprintf(req.CompanyNo, sizeof req.CompanyNo, "0001");
    std::snprintf(req.SiteAddrNo, sizeof req.SiteAddrNo, "S1");
    std::snprintf(req.UserNo, sizeof req.UserNo, "u1");
    const std::string password = "pw-123";
    for (std::size_t i = 0; i < password.size(); ++i) req.Password[i] = static_cast<char>(password[i] + 128);
    req.LoginFlag = 'N';
    std::vector<std::uint8_t> body(sizeof req);
    std::memcpy(body.data(), &req, sizeof req);
    Send('T', 0x3000, kAnswers, static_cast<std::uint16_t>(sizeof req), body);
    for (;;) {
      const auto frame = answers_->ReadFrame();
      if (frame.empty()) return false;
      if (test::IdOf(frame) == 0x3001) break;
    }
    if (Cmd("login 1 0") != "ok" || Cmd("progress 1 26") != "ok") return false;
    TMoney money{};
    const std::string sign = hub::SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
    std::snprintf(money.Sign, sizeof money.Sign, "%s", sign.c_str());
    std::snprintf(money.UserNo, sizeof money.UserNo, "u1");
    std::snprintf(money.CurrencyNo, sizeof money.CurrencyNo, "CNY");
    money.Equity = 100000;
    money.Deposit = 25000;
    money.Available = 75000;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&money);
    for (std::size_t i = 0; i < sizeof money; ++i) moneyHex_ += hub::FormatText("%02x", bytes[i]);
    return true;
  }

  // One command to the fake adapter over its control socket; its answer.
  std::string Cmd(const std::string& line) {
    if (control_ < 0) {
      const std::string path = root_ + "/CtpTestGateway.sock";
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (control_ < 0 && std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
          control_ = fd;
        } else {
          ::close(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (control_ < 0) return "no control socket";
    }
    const std::string out = line + "\n";
    if (::write(control_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return "write failed";
    std::string reply;
    char c;
    while (reply.size() < 3 || reply.compare(reply.size() - 3, 3, "\n.\n") != 0) {
      if (::read(control_, &c, 1) != 1) return reply;
      reply += c;
    }
    return reply.substr(0, reply.size() - 3);
  }

  bool real_ = false;
  std::string pipes_, root_, server_, moneyHex_;
  std::uint32_t pid_ = 0, sequence_ = 10;
  int control_ = -1;
  std::unique_ptr<platform::Process> host_;
  std::unique_ptr<platform::PipeConnection> manager_;
  std::unique_ptr<test::ReplyPipe> answers_, notices_;
  std::unique_ptr<hubfake::Control> hub_;
};

// The source raises the burst on its own thread while this one reads.
void Burst(benchmark::State& state, bool realHub) {
  Host host;
  if (!host.Start(realHub)) {
    state.SkipWithError("the installation did not start");
    return;
  }
  for (auto _ : state) {
    bool raised = false;
    std::thread source([&] { raised = host.Raise(kBurst); });
    const bool read = host.ReadPushes(kBurst);
    source.join();
    if (!raised || !read) {
      state.SkipWithError("the burst did not arrive whole");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}

void OneEvent(benchmark::State& state, bool realHub) {
  Host host;
  if (!host.Start(realHub)) {
    state.SkipWithError("the installation did not start");
    return;
  }
  for (auto _ : state) {
    if (!host.Raise(1) || !host.ReadPushes(1)) {
      state.SkipWithError("the event did not arrive");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AdapterToPipeBurst(benchmark::State& state) { Burst(state, true); }
void BM_HubFakeToPipeBurst(benchmark::State& state) { Burst(state, false); }
void BM_AdapterToPipeOneEvent(benchmark::State& state) { OneEvent(state, true); }
void BM_HubFakeToPipeOneEvent(benchmark::State& state) { OneEvent(state, false); }
BENCHMARK(BM_AdapterToPipeBurst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HubFakeToPipeBurst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdapterToPipeOneEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HubFakeToPipeOneEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: one thread hands items to another through a mutex-guarded queue
// and a condition variable (one event: to a worker thread and back, as the
// pipe runs go from this process to the source and back).
struct HandOff {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<int> queue;
  void Put(int v) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(v);
    }
    wake.notify_one();
  }
  int Take() {
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return !queue.empty(); });
    const int v = queue.front();
    queue.pop_front();
    return v;
  }
};

void BM_MutexQueueBurst(benchmark::State& state) {
  HandOff q;
  for (auto _ : state) {
    std::thread producer([&] {
      for (int i = 0; i < kBurst; ++i) q.Put(i);
    });
    for (int i = 0; i < kBurst; ++i) benchmark::DoNotOptimize(q.Take());
    producer.join();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_MutexQueueBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutexQueueOneEvent(benchmark::State& state) {
  HandOff in, out;
  std::thread worker([&] {
    for (;;) {
      const int v = in.Take();
      out.Put(v);
      if (v < 0) return;
    }
  });
  for (auto _ : state) {
    in.Put(1);
    benchmark::DoNotOptimize(out.Take());
  }
  in.Put(-1);
  out.Take();
  worker.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexQueueOneEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
