// QuoteHub's grid push path: a quote of one contract shown on 10 grid pages
// of 64 x 64 cells makes QuoteHub recompute and push each page whole; here
// every push is written as one 64 KB frame to a Unix socket and read back
// by another thread, as ServiceHost's pipe writer and the client would.
// Beside it, in the same run, the same 10 x 64 KB frames written straight
// to a Unix socket. Items per second are quotes per second; the counters
// give the median latency from the quote to the last of its 10 frames read.
// End to end: a real ServiceHost loads QuoteHub and the MarketFeed fake, the
// pages are set up through ClientLink, and each quote the fake pushes is
// timed from its command to the tenth 0x500C that ClientLink delivers.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PluginApi.h>

#include <korvane/ClientLinkApi.h>

#include "CellRules.h"
#include "FakeMarketFeedControl.h"
#include "HostedLink.h"
#include "QuoteHub.h"

namespace {

constexpr int kPages = 10;
constexpr std::size_t kFrame = sizeof(korvane::TGridCell) * korvane::kGridCells;
const char kCu[] = "SHFE|F|CU|2405";

using Clock = std::chrono::steady_clock;

bool WriteAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Reads 64 KB frames from a socket; counts them and notes when each tenth
// arrived.
class FrameSink {
 public:
  FrameSink() {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    reader_ = std::thread([this] { Run(); });
  }
  ~FrameSink() {
    ::shutdown(fds_[0], SHUT_WR);
    reader_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int WriteFd() const { return fds_[0]; }
  // Waits until `frames` frames have been read in all.
  Clock::time_point WaitFor(std::uint64_t frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return read_ >= frames; });
    return last_;
  }

 private:
  void Run() {
    std::vector<char> buffer(kFrame);
    std::size_t have = 0;
    for (;;) {
      const ssize_t n = ::read(fds_[1], buffer.data() + have, kFrame - have);
      if (n <= 0) return;
      have += static_cast<std::size_t>(n);
      if (have < kFrame) continue;
      have = 0;
      std::lock_guard<std::mutex> lock(mutex_);
      ++read_;
      last_ = Clock::now();
      done_.notify_all();
    }
  }
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::uint64_t read_ = 0;
  Clock::time_point last_;
};

// Writes each pushed page as one frame.
class SocketSpi : public korvane::QuoteHubSPI {
 public:
  explicit SocketSpi(int fd) : fd_(fd) {}
  void OnGridCells(const char*, const korvane::TGridCell* cells, std::int32_t count, bool) override {
    WriteAll(fd_, cells, sizeof(korvane::TGridCell) * static_cast<std::size_t>(count));
  }
  void OnGridRows(const char*, const korvane::TSortRow*, std::int32_t) override {}
  void OnOptionCells(const char*, const korvane::TGridCell*, std::int32_t, bool) override {}
  void OnOptionPageInfo(const char*, korvane::TOptionPageInfo) override {}
  void OnOptionRows(const char*, const korvane::TOptionRow*, std::int32_t) override {}
  void OnKLine(const char*, std::int32_t, bool, const korvane::CltHisQuoteData*, std::int32_t) override {}
  void OnKLineSnapshot(const char*, korvane::TChartSnapshot) override {}
  void OnDealStat(const char*, const korvane::TDealStat&) override {}
  void OnDealTicks(const char*, const void*, std::int32_t, bool, std::uint8_t, std::int32_t) override {}
  void OnPageNotice(std::uint8_t, const char*, const char*) override {}
  void OnChartPositions(const char*, const void*, std::int32_t) override {}
  void OnChartMarks(const char*, const void*, std::int32_t) override {}
  void OnTimeLine(const char*, std::int32_t, const korvane::TTimeLinePoint*, std::int32_t) override {}
  void OnDealRows(const char*, const void*, std::int32_t) override {}
  void OnDealSummary(const char*, korvane::TDealSummary) override {}
  void OnReviewTrades(const char*, const void*, std::int32_t) override {}
  void OnReviewOrders(const char*, const void*, std::int32_t) override {}
  void OnReviewState(const char*, std::int32_t) override {}
  void OnReviewProfit(const char*, double) override {}

 private:
  int fd_;
};

korvane::IVornApi* LoadFeed(const std::string& folder) {
  static korvane::IVornApi* feed = [&]() -> korvane::IVornApi* {
    ::setenv("KORVANE_MARKETFEED_FAKE_DIR", folder.c_str(), 1);
    void* lib = ::dlopen(MARKETFEED_FAKE_SO, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(lib, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(lib, "CreatePluginApi"));
    if (init == nullptr || create == nullptr) return nullptr;
    init(nullptr);
    korvane::testing::FakeMarketFeedControl control(folder);
    for (const char* line : {"commodity SHFE|F|CU 0 10", "contract SHFE|F|CU SHFE|F|CU|2405",
                             "quote SHFE|F|CU|2405 1=100 9=110 10=90 4=100 17=99 19=101 18=5 20=7"})
      control.Send(line);
    control.Sync();
    return static_cast<korvane::IVornApi*>(create(L"9.5.1.1"));
  }();
  return feed;
}

void ReportLatency(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
}

// One quote of the contract in every iteration, changing Last and the bid.
void BM_QuoteToTenPageFrames(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / "quotehub-bench").string();
  std::filesystem::create_directories(folder);
  korvane::IVornApi* feed = LoadFeed(folder);
  if (feed == nullptr) {
    state.SkipWithError("MarketFeed fake not loaded");
    return;
  }
  const korvane::TContract* contract = nullptr;
  feed->GetContracts("", kCu, &contract, 1, false);
  FrameSink sink;
  SocketSpi spi(sink.WriteFd());
  quotehub::QuoteHub hub(feed, quotehub::SteadyMs, false);
  std::vector<std::uint8_t> fields(64);
  for (int i = 0; i < 64; ++i) fields[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::vector<korvane::TPageRow> rows(64);
  for (auto& row : rows) {
    std::memset(&row, 0, sizeof row);
    std::strcpy(row.ContractNo, kCu);
  }
  for (int p = 0; p < kPages; ++p) {
    const std::string key = "PAGE" + std::to_string(p);
    hub.CreatePage('G', key.c_str());
    hub.SetPageFields(key.c_str(), fields.data(), 64);
    hub.SetPageContracts(key.c_str(), rows.data(), 64);
  }
  hub.SetSpi(&spi);
  // A change list of Last and the bid price.
  std::vector<std::uint8_t> change(9 + 2 * sizeof(korvane::TQuoteChangeItem));
  change[8] = 2;
  std::uint64_t frames = 0;
  std::vector<double> micros;
  double price = 100;
  for (auto _ : state) {
    price = price >= 105 ? 100 : price + 1;
    korvane::TQuoteChangeItem items[2] = {{4, {}}, {17, {}}};
    std::memcpy(items[0].Value, &price, 8);
    std::memcpy(items[1].Value, &price, 8);
    std::memcpy(change.data() + 9, items, sizeof items);
    const auto start = Clock::now();
    hub.OnQuote(contract, reinterpret_cast<const korvane::TQuoteChange*>(change.data()));
    frames += kPages;
    const auto last = sink.WaitFor(frames);
    micros.push_back(std::chrono::duration<double, std::micro>(last - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPages * static_cast<std::int64_t>(kFrame));
  ReportLatency(state, micros);
  hub.SetSpi(nullptr);
}
BENCHMARK(BM_QuoteToTenPageFrames)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same 10 x 64 KB frames per iteration written straight to a socket.
void BM_TenRawPageFrames(benchmark::State& state) {
  FrameSink sink;
  std::vector<korvane::TGridCell> cells(korvane::kGridCells);
  std::uint64_t frames = 0;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int p = 0; p < kPages; ++p) WriteAll(sink.WriteFd(), cells.data(), kFrame);
    frames += kPages;
    const auto last = sink.WaitFor(frames);
    micros.push_back(std::chrono::duration<double, std::micro>(last - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPages * static_cast<std::int64_t>(kFrame));
  ReportLatency(state, micros);
}
BENCHMARK(BM_TenRawPageFrames)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- end to end: MarketFeed's push to ClientLink's 0x500C ---------------------

// Counts the 0x500C pushes (OnGridCells) whose Last cell (row 0, column 4)
// holds the price waited for, and notes when the tenth came.
class CellWatch : public korvane::IQuoteDataCenterSpi {
 public:
  void OnGridCells(const char*, const void* cells, std::uint32_t n, bool) override {
    if (n <= 4) return;
    const double last = quotehub::CellDouble(static_cast<const korvane::TGridCell*>(cells)[4]);
    std::lock_guard<std::mutex> lock(mutex_);
    if (last != price_ || ++seen_ != kPages) return;
    at_ = Clock::now();
    done_.notify_all();
  }
  void Expect(double price) {
    std::lock_guard<std::mutex> lock(mutex_);
    price_ = price;
    seen_ = 0;
  }
  bool Wait(Clock::time_point* at) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::seconds(20), [&] { return seen_ >= kPages; })) return false;
    *at = at_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  double price_ = -1;
  int seen_ = 0;
  Clock::time_point at_;
};

void BM_QuoteToClientLinkGridCells(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / "quotehub-bench-e2e").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  CellWatch watch;  // outlives the link, whose reader thread calls it
  // The server's MarketFeed fake takes its control folder from the environment.
  const char* before = std::getenv("KORVANE_MARKETFEED_FAKE_DIR");
  const std::string kept = before == nullptr ? std::string() : before;
  ::setenv("KORVANE_MARKETFEED_FAKE_DIR", folder.c_str(), 1);
  std::unique_ptr<clientlink::test::HostedLink> hosted;
  try {
    hosted = std::make_unique<clientlink::test::HostedLink>(
        SERVICEHOST_FAKE_PLUGINS, std::map<std::string, std::string>{{"MarketFeed", MARKETFEED_FAKE_SO},
                                                                     {"QuoteHub", QUOTEHUB_SO}});
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (before == nullptr) ::unsetenv("KORVANE_MARKETFEED_FAKE_DIR");
  else ::setenv("KORVANE_MARKETFEED_FAKE_DIR", kept.c_str(), 1);
  std::string why;
  if (!hosted->Connect(&why)) {
    state.SkipWithError(("ServiceHost did not answer: " + why).c_str());
    return;
  }
  korvane::testing::FakeMarketFeedControl control(folder);
  for (const char* line : {"commodity SHFE|F|CU 0 10", "contract SHFE|F|CU SHFE|F|CU|2405",
                           "quote SHFE|F|CU|2405 1=100 9=110 10=90 4=100 17=99 19=101 18=5 20=7"})
    control.Send(line);
  control.Sync();
  auto& link = hosted->Link();
  link.RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(&watch));
  std::vector<std::uint8_t> fields(64);
  for (int i = 0; i < 64; ++i) fields[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::vector<korvane::TPageRow> rows(64);
  for (auto& row : rows) {
    std::memset(&row, 0, sizeof row);
    std::strcpy(row.ContractNo, kCu);
  }
  for (int p = 0; p < kPages; ++p) {
    char page[22] = {'G'};
    const std::string key = "PAGE" + std::to_string(p);
    std::strcpy(page + 1, key.c_str());
    link.CreatePage(page);
    link.SetPageFields(key.c_str(), 64, fields.data());
    link.SetPageContracts(key.c_str(), 64, rows.data());
  }
  char codes[101] = {};
  std::strcpy(codes, kCu);
  link.HubSubscribeQuote(codes, 1);
  // The pages are set up once QuoteHub has subscribed the contract (the
  // page requests came before it) and a quote reaches all ten.
  if (!control.WaitFor([](const std::string& line) { return line.rfind("SubscribeQuote ", 0) == 0; })) {
    state.SkipWithError("QuoteHub did not subscribe the contract");
    return;
  }
  double price = 200;
  watch.Expect(price);
  control.Send("quote SHFE|F|CU|2405 4=" + std::to_string(price));
  Clock::time_point at;
  if (!watch.Wait(&at)) {
    state.SkipWithError("the pages' cells did not reach ClientLink");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    price = price >= 299 ? 200 : price + 1;
    watch.Expect(price);
    const std::string command = "quote SHFE|F|CU|2405 4=" + std::to_string(price) + " 17=" + std::to_string(price);
    const auto start = Clock::now();
    control.Send(command);
    if (!watch.Wait(&at)) {
      state.SkipWithError("a quote's cells did not reach ClientLink");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(at - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPages * static_cast<std::int64_t>(kFrame));
  ReportLatency(state, micros);
}
BENCHMARK(BM_QuoteToClientLinkGridCells)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
