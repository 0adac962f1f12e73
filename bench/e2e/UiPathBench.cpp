// The chain's paths that start at the client's windows, measured inside the
// client program with the raw hops of the same run beside them (see
// ChainBench.cpp for the rest and the raw hops):
// - click paths: a click injected on ClickTrader's three-button panel (its
//   buy button, market price) to InsertOrderEx's return in the panel, beside
//   the same injected click on a plain VCButton to its click handler; and
//   the same click to simfront's fill reaching ClientLink, through the
//   check request's round trip and the re-sent final request;
//   the click also to ClientLink's write of the insert, to the order's
//   first push with a broker's state and to the all-orders list of the
//   main window's page 2 drawing the order's row in that state, beside the
//   chain's order path;
// - login window: from ("MainShell", "ShowLoginDesk", "") to the login
//   window's first full paint, beside a bare 650 x 400 form with one text
//   shown and painted; from a click on the login button of the filled
//   single panel to the ready state, to the window closed on it and to the
//   main window's next full paint, beside simfront's own login through the
//   CTP stand-in and IClientLink::TradeLogin of the same record; logged out
//   between rounds;
// - the grid on live data: the client's UI thread under simfront's load
//   mode on the 1,000 load contracts, as a share of one core.
// Latencies in microseconds (median and p99 of the samples).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChainSupport.h"
#include "ctp/CtpTraderApi.h"

namespace {

using namespace chainbench;

// ---- login window ------------------------------------------------------------------

constexpr int kLoginRounds = 10;

// The sign (hex) of the next ready state of 10001's login after Seen()[since]
// and its time; empty when none came (or the login failed).
std::pair<std::string, std::int64_t> ReadyLogin(e2e::Installation* inst, std::size_t since) {
  const std::string prefix = "lk loginstate 10001 ";
  for (std::size_t i = since;; ++i) {
    if (i == inst->Seen().size() && inst->Until(prefix, std::chrono::seconds(30)).empty()) return {};
    const std::string& line = inst->Seen()[i];
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    std::string sign;
    int state = 0;
    in >> sign >> state;
    if (state == 8) return {sign, StampOf(line)};
    if (std::atoi(Value(line, "error").c_str()) != 0) return {};
  }
}

// Logs 10001 out and waits for the login's state to leave ready.
void LogOut(e2e::Installation* inst, const std::string& sign) {
  inst->Send("lk tlogout 10001 " + sign);
  inst->Line("lk tlogout ");
  inst->Until("lk loginstate 10001 ", std::chrono::seconds(5));
  inst->Until("lk nothing", std::chrono::milliseconds(300));  // the logout's other notices
}

// simfront's own login, the raw baseline: the CTP stand-in the gateway
// loads, on a connection of its own to simfront's front port, 10001's
// ReqUserLogin to its answer. A new library session per login, as the
// gateway's is.
class RawLoginSpi final : public CThostFtdcTraderSpi {
 public:
  void OnFrontConnected() override { Set([&] { connected_ = Now(); }); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override {
    Set([&] {
      answered_ = Now();
      error_ = info != nullptr ? info->ErrorID : 0;
    });
  }
  // The time the event came (0: not within 5 s).
  std::int64_t Connected() { return Wait(connected_); }
  std::int64_t Answered(int* error) {
    const std::int64_t at = Wait(answered_);
    std::lock_guard<std::mutex> lock(mutex_);
    *error = error_;
    return at;
  }

 private:
  template <typename F>
  void Set(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
    changed_.notify_all();
  }
  std::int64_t Wait(const std::int64_t& at) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return at != 0; });
    return at;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t connected_ = 0, answered_ = 0;
  int error_ = 0;
};

struct RawLogin {
  double connectAndLogin = -1;  // Init to the login's answer (us)
  double login = -1;            // ReqUserLogin to its answer (us)
};

RawLogin SimfrontLogin(e2e::Installation* inst, int round, std::string* problem) {
  using Factory = CThostFtdcTraderApi* (*)(const char*);
  static Factory factory = [&]() -> Factory {
    void* library = ::dlopen(CTP_STANDIN, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      *problem = std::string("the CTP stand-in did not load: ") + ::dlerror();
      return nullptr;
    }
    return reinterpret_cast<Factory>(::dlsym(library, CTP_TRADER_FACTORY_SYMBOL));
  }();
  RawLogin out;
  if (factory == nullptr) return out;
  const std::filesystem::path flow = inst->root() / ("bench-rawlogin-" + std::to_string(round));
  std::filesystem::create_directories(flow);
  const std::string flowPath = flow.string() + "/";
  RawLoginSpi spi;
  CThostFtdcTraderApi* api = factory(flowPath.c_str());
  api->RegisterSpi(&spi);
  api->SubscribePrivateTopic(THOST_TERT_QUICK);
  api->SubscribePublicTopic(THOST_TERT_QUICK);
  std::string front = "tcp://127.0.0.1:" + std::to_string(inst->FrontPort());
  api->RegisterFront(front.data());
  const std::int64_t started = Now();
  api->Init();
  if (spi.Connected() != 0) {
    CThostFtdcReqUserLoginField login{};
    std::strncpy(login.BrokerID, "9999", sizeof login.BrokerID - 1);
    std::strncpy(login.UserID, "10001", sizeof login.UserID - 1);
    std::strncpy(login.Password, "sim123456", sizeof login.Password - 1);
    const std::int64_t asked = Now();
    int error = 0;
    if (api->ReqUserLogin(&login, 1) == 0) {
      const std::int64_t answered = spi.Answered(&error);
      if (answered != 0 && error == 0) {
        out.login = double(answered - asked) / 1000.0;
        out.connectAndLogin = double(answered - started) / 1000.0;
      } else {
        *problem = "simfront's login answered error " + std::to_string(error);
      }
    }
  } else {
    *problem = "the CTP stand-in did not connect to simfront";
  }
  api->RegisterSpi(nullptr);
  api->Release();
  std::error_code ignored;
  std::filesystem::remove_all(flow, ignored);
  return out;
}

// The time of the first "ld painted " line from Seen()[since] on, waiting
// up to `wait` for it; 0 when none came.
std::int64_t PaintedAfter(e2e::Installation* inst, std::size_t since, std::chrono::milliseconds wait) {
  for (std::size_t i = since; i < inst->Seen().size(); ++i)
    if (inst->Seen()[i].rfind("ld painted t ", 0) == 0) return StampOf(inst->Seen()[i]);
  const auto lines = inst->Until("ld painted t ", wait);
  return lines.empty() ? 0 : StampOf(lines.back());
}

// Empties the login window's edit at a point and types `text` into it.
void Retype(e2e::Installation* inst, const char* at, const std::string& text) {
  inst->Send(std::string("ld click ") + at);
  inst->Line("ld click ");
  for (int i = 0; i < 16; ++i) {
    inst->Send("ld key 8");
    inst->Line("ld key ");
  }
  inst->Send("ld text " + text);
  inst->Line("ld text ");
}

void BM_LoginWindowOpenToReady(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  // The order benchmarks before this one leave 10001 logged in.
  if (const std::string held = HeldTradeSign(); !held.empty()) {
    LogOut(inst, held);
    ForgetTradeSign();
  }
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  std::vector<double> open, bare, login, ready, workspace, link, raw, rawConnect;
  int siteEmpty = 0, failed = 0, unpainted = 0, rawFailed = 0;
  std::string problem;
  for (auto _ : state) {
    for (int round = 0; round < kLoginRounds && failed < 3; ++round) {
      // A bare form of the window's size with one text, shown and painted.
      inst->Send("ld bareform");
      const auto made = inst->Until("ld bareform ");
      std::int64_t painted = 0;
      for (const std::string& line : made)
        if (line.rfind("ld painted t ", 0) == 0) painted = StampOf(line);
      const std::int64_t bareStart = made.empty() ? 0 : StampOf(made.back());
      if (painted > bareStart && bareStart > 0) bare.push_back(double(painted - bareStart) / 1000.0);
      inst->Send("ld bareclose");
      inst->Line("ld bareclose");

      // The login window: the command to its first paint.
      inst->Send("ld show");
      const std::int64_t shown = StampOf(inst->Line("ld show "));
      const std::string first = inst->Line("ld painted ");
      const std::int64_t firstPaint = StampOf(first);
      if (shown == 0 || firstPaint == 0) {
        problem = "the login window did not open: " + first;
        ++failed;
        continue;
      }
      open.push_back(double(firstPaint - shown) / 1000.0);
      // Its site box shows the shipped site (the desktop's window read
      // through its control tree: the installation's own LoginDesk).
      inst->Send("ld form");
      const std::string form = inst->Line("ld form ");
      const std::size_t boxes = form.find(" boxes ");
      if (boxes == std::string::npos || form.find("SimFront", boxes) == std::string::npos) ++siteEmpty;

      // The login button pressed (a real click) on the single panel filled
      // with 10001: to the ready state (8) in ClientLink, to the window
      // closed on it, and to the main window's next full paint (a marker
      // put last on it before the press).
      Retype(inst, "259 212", "10001");
      Retype(inst, "259 253", "sim123456");
      inst->Send("ld mainmark");
      const bool marked = inst->Line("ld mainmark ") == "ld mainmark 1";
      const std::size_t since = inst->Seen().size();
      inst->Send("ld press 327 349");  // the login button: (159, 334), 336 x 31
      const std::int64_t pressed = StampOf(inst->Line("ld press "));
      const std::int64_t closed = StampOf(inst->Line("ld closed "));
      const auto readyLogin = ReadyLogin(inst, since);
      if (readyLogin.first.empty() || closed <= pressed || pressed == 0) {
        problem = "the window's login did not become ready";
        ++failed;
        if (!readyLogin.first.empty()) LogOut(inst, readyLogin.first);
        continue;
      }
      login.push_back(double(closed - pressed) / 1000.0);
      if (readyLogin.second > pressed) ready.push_back(double(readyLogin.second - pressed) / 1000.0);
      const std::int64_t mainPainted = marked ? PaintedAfter(inst, since, std::chrono::seconds(3)) : 0;
      if (mainPainted > pressed) workspace.push_back(double(mainPainted - pressed) / 1000.0);
      else ++unpainted;
      LogOut(inst, readyLogin.first);

      // simfront's own login on a connection of its own.
      const RawLogin front = SimfrontLogin(inst, round, &problem);
      if (front.login >= 0) {
        raw.push_back(front.login);
        rawConnect.push_back(front.connectAndLogin);
      } else {
        ++rawFailed;
      }

      // The same record through IClientLink::TradeLogin to the ready notice.
      const std::size_t before = inst->Seen().size();
      inst->Send("lk tlogin SIM SimFront 10001 sim123456");
      const std::int64_t called = StampOf(inst->Line("lk tlogin "));
      const auto direct = ReadyLogin(inst, before);
      if (direct.first.empty()) {
        ++failed;
        continue;
      }
      if (direct.second > called && called > 0) link.push_back(double(direct.second - called) / 1000.0);
      LogOut(inst, direct.first);
    }
  }
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  if (open.empty() && !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  Report(state, open, "open_");
  Report(state, bare, "bare_form_");
  if (Median(bare) > 0) state.counters["open_ratio"] = Median(open) / Median(bare);
  Report(state, login, "login_");
  Report(state, ready, "ready_");
  Report(state, workspace, "workspace_");
  Report(state, raw, "simfront_login_");
  Report(state, rawConnect, "simfront_connect_login_");
  if (Median(raw) > 0) {
    state.counters["ready_ratio"] = Median(ready) / Median(raw);
    state.counters["workspace_ratio"] = Median(workspace) / Median(raw);
  }
  Report(state, link, "trade_login_");
  if (Median(link) > 0) state.counters["login_ratio"] = Median(login) / Median(link);
  state.counters["workspace_unpainted"] = unpainted;
  state.counters["simfront_login_failed"] = rawFailed;
  state.counters["site_empty"] = siteEmpty;
  state.counters["failed_rounds"] = failed;
}
BENCHMARK(BM_LoginWindowOpenToReady)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- click paths ---------------------------------------------------------------

// A market buy of one lot of soybean meal per click: the account's margin
// holds a few thousand of them, and a market order fills whatever the
// simulated book shows.
constexpr const char* kClickContract = "DCE|F|M|2309";
constexpr int kClickPriceType = 4;  // "OrderButton" 4: the market
constexpr int kClicks = 200;
constexpr std::uint64_t kOrderInsertEx = 0x6150;

// One click on the panel's buy button (CLOCK_MONOTONIC ns; 0: not seen).
struct ClickSample {
  std::int64_t start = 0;        // just before the injection
  std::int64_t checkSent = 0;    // the check request back from InsertOrderEx in the panel
  std::int64_t checkWrite = 0;   // ClientLink's write of the check request
  std::int64_t finalWrite = 0;   // ClientLink's write of the re-sent final request
  std::int64_t fill = 0;         // simfront's fill in ClientLink's callback
  std::int64_t brokerState = 0;  // the order's first push with a broker's state in ClientLink
  std::int64_t orderView = 0;    // the order list's paint of the order's row in a broker's state
  std::int64_t orderId = -1;     // the order's id (from its pushes)
};

// The first pushed order row of the click's contract with a state from the
// broker (the hub's own state 0 left out) among Seen()[from...], at or
// after `start`; 0 when none. `id` takes the order's id.
std::int64_t FirstBrokerState(e2e::Installation* inst, std::size_t from, std::int64_t start, std::int64_t* id) {
  for (std::size_t i = from; i < inst->Seen().size(); ++i) {
    const std::string& line = inst->Seen()[i];
    if (line.rfind("lk orderstamp ", 0) != 0 || Value(line, "contract") != kClickContract) continue;
    const std::string state = Value(line, "state");
    const std::int64_t at = StampOf(line);
    if (state.empty() || state == "0" || at < start) continue;
    *id = std::atoll(Value(line, "id").c_str());
    return at;
  }
  return 0;
}

// The all-orders list (view type 9) of the main window's page 2: its row
// paints are stamped with this in the key's high word (kOrderViewRow).
constexpr std::uint64_t kAllOrdersView = 9;
constexpr int kOrderPage = 2;
// TradeLedger sends a changed order table to the list on its 50 ms tick, at
// most once per the list's 120 ms interval, so every third tick. A click
// made at once after the previous one's paint would always come at the
// same point of that period; each click waits a random part of it first.
constexpr int kTablePeriodMs = 150;

// The stamps the chain's processes write, read while they run: the files
// stay mapped, and a search looks only at the records written since Mark()
// (a few hundred a click), not at every ring.
class StampTail {
 public:
  explicit StampTail(std::string folder) : folder_(std::move(folder)) {}
  ~StampTail() {
    for (auto& f : files_) e2e::UnmapStampFile(f.second.head);
  }
  StampTail(const StampTail&) = delete;
  StampTail& operator=(const StampTail&) = delete;

  // From here on: what every file holds so far is left out of First().
  void Mark() {
    Rescan();
    for (auto& f : files_) f.second.mark = __atomic_load_n(&f.second.head->next, __ATOMIC_ACQUIRE);
  }
  // The earliest stamp of `stage` with `key` at or after `from` written
  // since Mark(), once one is there (polled every 2 ms, up to `wait`); 0
  // when none came. A file that appeared after Mark() (a library's first
  // stamp makes its file) is read from its start.
  std::int64_t First(korvane::stamps::Stage stage, std::uint64_t key, std::int64_t from,
                     std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      Rescan();
      std::int64_t first = 0;
      for (const auto& f : files_) {
        const std::uint64_t written = __atomic_load_n(&f.second.head->next, __ATOMIC_ACQUIRE);
        const auto* records = reinterpret_cast<const korvane::stamps::StampRecord*>(f.second.head + 1);
        // A record counted but not stored yet holds an older stamp (or
        // none): it fails the test and is read again at the next poll.
        for (std::uint64_t i = f.second.mark; i < written; ++i) {
          const korvane::stamps::StampRecord& r = records[i % korvane::stamps::kStampCapacity];
          if (r.stage == stage && r.key == key && r.ns >= from && (first == 0 || r.ns < first)) first = r.ns;
        }
      }
      if (first != 0 || std::chrono::steady_clock::now() >= until) return first;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  struct File {
    const korvane::stamps::StampFileHead* head = nullptr;
    std::uint64_t mark = 0;
  };

  void Rescan() {
    DIR* dir = folder_.empty() ? nullptr : ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind("stamps.", 0) != 0 || files_.count(name) != 0) continue;
      // A file still being made is taken at a later scan.
      if (const korvane::stamps::StampFileHead* head = e2e::MapStampFile(folder_ + "/" + name))
        files_[name].head = head;
    }
    ::closedir(dir);
  }

  std::string folder_;
  std::map<std::string, File> files_;
};

// The main window's active page, -1 when the window is not shown.
int ShownPage(e2e::Installation* inst) {
  inst->Send("mainstate");
  const std::string line = inst->Line("mainstate");
  int shown = 0, page = -1;
  if (std::sscanf(line.c_str(), "mainstate shown %d page %d", &shown, &page) != 2 || shown != 1) return -1;
  return page;
}

// Clicks the main window's tab of `page` (the button whose caption ends in
// the page's number) and waits until the page is the active one.
bool ShowPage(e2e::Installation* inst, int page) {
  if (ShownPage(inst) == page) return true;
  inst->Send("buttons");
  std::istringstream captions(inst->Line("buttons"));
  std::string caption, tab;
  while (std::getline(captions, caption, '|')) {
    const std::size_t blank = caption.find_last_of(' ');
    if (blank != std::string::npos && caption.substr(blank + 1) == std::to_string(page)) tab = caption;
  }
  if (tab.empty()) return false;
  inst->Send("open " + tab);
  for (int i = 0; i < 100; ++i) {
    if (ShownPage(inst) == page) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct ClickRun {
  bool done = false;
  std::string error;
  std::vector<double> plain;  // the plain button: injection -> its click handler (us)
  std::vector<ClickSample> clicks;
  int unfilled = 0;
  std::string orderViewError;  // why no click was timed to the order list (empty: it was shown)
};

// Clicks the plain button and the panel's buy button in turn, each click
// once the previous order's fill is in and the order list has drawn it (so
// clicks never overlap), and reads each click's sends from the stage
// stamps. The main window shows page 2, with its all-orders list, while
// the clicks run, and its earlier page again after them. Done once per
// installation.
const ClickRun& Clicks(e2e::Installation* inst) {
  static ClickRun run;
  if (run.done) return run;
  run.done = true;
  if (!e2e::StampsBuilt()) {
    run.error = "InsertOrderEx's return in the panel is a stage stamp: build with KORVANE_STAGE_STAMPS=ON";
    return run;
  }
  if (TradeSign(inst).empty()) {
    run.error = "the trade login did not become ready";
    return run;
  }
  inst->Send("lk stamp 1");
  inst->Until("lk stamp");
  inst->Send("ct panel open 10001 " + std::string(kClickContract) + " " + std::to_string(kClickPriceType));
  const std::string opened = inst->Line("ct panel ");
  int x = 0, y = 0;
  if (std::sscanf(opened.c_str(), "ct panel %d %d", &x, &y) != 2) {
    run.error = "the panel did not open: " + opened;
    return run;
  }
  // The buttons show their prices once the panel's contract data came.
  std::string state;
  for (int i = 0; i < 100; ++i) {
    inst->Send("ct panel state");
    state = inst->Line("ct panel ");
    if (state.rfind("ct panel buy ", 0) == 0 && state.rfind("ct panel buy - ", 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (state.rfind("ct panel buy - ", 0) == 0 || state.rfind("ct panel buy ", 0) != 0) {
    run.error = "the panel's buy button shows no price: " + state;
    return run;
  }
  inst->Send("ct button open");
  inst->Line("ct button ");
  const int pageBefore = ShownPage(inst);
  if (pageBefore < 0)
    run.orderViewError = "the main window is not shown";
  else if (!ShowPage(inst, kOrderPage))
    run.orderViewError = "page " + std::to_string(kOrderPage) + " of the main window did not come up";
  else
    inst->Until("lk nothing", std::chrono::seconds(1));  // the page's lists made and their tables loaded
  StampTail tail(Stamps().path());
  std::mt19937 phases(20230601);
  std::uniform_int_distribution<int> phase(0, kTablePeriodMs - 1);
  const std::string click = "ct panelclick " + std::to_string(x) + " " + std::to_string(y);
  for (int i = 0; i < kClicks && run.unfilled < 10; ++i) {
    // simfront lays out its simulated book again at each market step: the
    // market buys take some fifty lots of it between two steps.
    if (i % 20 == 0) {
      inst->Control("tick");
      inst->Until("lk nothing", std::chrono::milliseconds(100));  // the step's quotes and contract data
    }
    inst->Send("ct buttonclick");
    const std::int64_t pressed = StampOf(inst->Line("ct buttonclick "));
    const std::int64_t handled = StampOf(inst->Line("ct buttonclicked "));
    if (pressed > 0 && handled >= pressed) run.plain.push_back(double(handled - pressed) / 1000.0);

    if (run.orderViewError.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(phase(phases)));
    const std::size_t from = inst->Seen().size();
    tail.Mark();
    inst->Send(click);
    ClickSample sample;
    sample.start = StampOf(inst->Line("ct panelclick "));
    for (;;) {
      const auto lines = inst->Until("lk fillrow push ", std::chrono::seconds(10));
      if (lines.empty()) break;
      if (Value(lines.back(), "contract") != kClickContract) continue;
      sample.fill = StampOf(lines.back());
      break;
    }
    if (sample.start == 0 || sample.fill == 0) {
      ++run.unfilled;
      inst->Until("lk nothing", std::chrono::seconds(2));  // a late fill is not the next click's
      continue;
    }
    inst->Until("lk nothing", std::chrono::milliseconds(20));  // the order's other pushes
    sample.brokerState = FirstBrokerState(inst, from, sample.start, &sample.orderId);
    // The list takes its rows from the server's order table, refreshed a
    // few times a second: its paint may come well after the fill.
    if (run.orderViewError.empty() && sample.orderId >= 0)
      sample.orderView = tail.First(st::kOrderViewRow, kAllOrdersView << 32 | std::uint32_t(sample.orderId),
                                    sample.start, std::chrono::seconds(2));
    run.clicks.push_back(sample);
  }
  if (pageBefore >= 0 && pageBefore != kOrderPage) ShowPage(inst, pageBefore);
  inst->Send("ct panel close");
  inst->Line("ct panel ");
  inst->Send("lk stamp 0");
  inst->Until("lk stamp");
  if (run.clicks.empty()) {
    run.error = "no click filled: " + state;
    return run;
  }
  const auto stamps = Stamps().Between(run.clicks.front().start, run.clicks.back().fill);
  for (ClickSample& c : run.clicks) {
    auto from = std::lower_bound(stamps.begin(), stamps.end(), c.start,
                                 [](const korvane::stamps::StampRecord& r, std::int64_t t) { return r.ns < t; });
    for (auto it = from; it != stamps.end() && it->ns <= c.fill; ++it) {
      if (it->stage == st::kClickOrderSent && c.checkSent == 0) c.checkSent = it->ns;
      if (it->stage == st::kLinkOrderWrite && it->key == kOrderInsertEx) {
        if (c.checkWrite == 0) c.checkWrite = it->ns;
        else if (c.finalWrite == 0) c.finalWrite = it->ns;
      }
    }
  }
  return run;
}

// The panel's click to the check request's return from InsertOrderEx.
std::vector<e2e::StageStep> ClickSendSteps() {
  return {
      {st::kLinkOrderWrite, "ClientLink write (check)", true, false, true, kOrderInsertEx},
      {st::kClickOrderSent, "panel: InsertOrderEx returned"},
  };
}

// The panel's click to the fill in ClientLink: the check round trip, the
// re-sent final request, the order's way to simfront and the fill's back.
// InsertOrderEx's return in the panel is no step of it: ServiceHost reads
// (and may answer) a request before its writer's call has returned, so
// that stamp has no fixed place among the server's (BM_ClickToInsertOrderEx
// measures it).
std::vector<e2e::StageStep> ClickFillSteps() {
  return {
      {st::kLinkOrderWrite, "ClientLink write (check)", false, false, true, kOrderInsertEx},
      {st::kHostPipeRead, "ServiceHost pipe read (check)"},
      {st::kHostDispatch, "ServiceHost dispatch (check)"},
      {st::kHostPipeWrite, "ServiceHost pipe write (check answer)", false, true},
      {st::kLinkRead, "ClientLink read (check answer)"},
      {st::kLinkOrderWrite, "ClientLink write (final)", false, false, true, kOrderInsertEx},
      {st::kHostPipeRead, "ServiceHost pipe read (final)"},
      {st::kHostDispatch, "ServiceHost dispatch (final)"},
      {st::kHubIntake, "hub intake", true},
      {st::kHubToGateway, "hub to gateway"},
      {st::kGatewayApiCall, "gateway API call"},
      {st::kSimLinkSend, "broker library send"},
      {st::kSimOrderRecv, "simfront recv"},
      {st::kSimOrderAnswer, "simfront answer"},
      {st::kSimLinkRecv, "broker library recv"},
      {st::kHubRawAnswer, "hub raw answer"},
      {st::kHubNotify, "hub notification thread"},
      {st::kHostPipeWrite, "ServiceHost pipe write", false, true},
      {st::kLinkRead, "ClientLink read", true},
      {st::kLinkFillCallback, "ClientLink fill callback"},
  };
}

void BM_ClickToInsertOrderEx(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const ClickRun* run = nullptr;
  for (auto _ : state) run = &Clicks(inst);
  if (!run->error.empty()) {
    state.SkipWithError(run->error.c_str());
    return;
  }
  std::vector<double> samples;
  std::vector<Ends> ends;
  for (const ClickSample& c : run->clicks) {
    if (c.checkSent < c.start || c.checkSent == 0) continue;
    samples.push_back(double(c.checkSent - c.start) / 1000.0);
    ends.push_back({c.start, c.checkSent});
  }
  Report(state, samples);
  // The click to ClientLink's write of the insert (the check request).
  std::vector<double> toLink;
  for (const ClickSample& c : run->clicks)
    if (c.checkWrite >= c.start && c.start != 0) toLink.push_back(double(c.checkWrite - c.start) / 1000.0);
  Report(state, toLink, "to_link_insert_");
  Report(state, run->plain, "plain_button_");
  if (Median(run->plain) > 0) state.counters["plain_button_ratio"] = Median(samples) / Median(run->plain);
  state.SetLabel(std::string(kClickContract) + " market buy, one lot a click");
  PrintStages("stages of BM_ClickToInsertOrderEx (start: the click injected)", ClickSendSteps(), ends);
}
BENCHMARK(BM_ClickToInsertOrderEx)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClickToFill(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const ClickRun* run = nullptr;
  for (auto _ : state) run = &Clicks(inst);
  if (!run->error.empty()) {
    state.SkipWithError(run->error.c_str());
    return;
  }
  std::vector<double> samples, checks, shares;
  std::vector<Ends> ends;
  for (const ClickSample& c : run->clicks) {
    samples.push_back(double(c.fill - c.start) / 1000.0);
    ends.push_back({c.start, c.fill});
    if (c.checkWrite != 0 && c.finalWrite > c.checkWrite) {
      checks.push_back(double(c.finalWrite - c.checkWrite) / 1000.0);
      shares.push_back(double(c.finalWrite - c.checkWrite) / double(c.fill - c.start));
    }
  }
  Report(state, samples);
  // The check request's round trip: its write to the final request's write
  // (server check, answer, the panel's reply on the UI thread, re-send).
  Report(state, checks, "check_round_trip_");
  // The click to the order's first broker state reaching ClientLink, what
  // the order view shows, beside the chain's order path of the same run
  // (InsertOrder to the same push).
  std::vector<double> toBroker;
  for (const ClickSample& c : run->clicks)
    if (c.brokerState > c.start) toBroker.push_back(double(c.brokerState - c.start) / 1000.0);
  Report(state, toBroker, "to_broker_state_");
  if (g_orderPathMedian > 0 && !toBroker.empty())
    state.counters["broker_state_order_path_ratio"] = Median(toBroker) / g_orderPathMedian;
  // The click to the all-orders list's paint of the order's row in a
  // broker's state (a stage stamp of the list's paint), and that paint
  // after the push of the same state in ClientLink.
  std::vector<double> toView, viewAfterPush;
  int viewMissed = 0;
  for (const ClickSample& c : run->clicks) {
    if (c.orderView < c.start || c.orderView == 0) {
      ++viewMissed;
      continue;
    }
    toView.push_back(double(c.orderView - c.start) / 1000.0);
    if (c.brokerState > c.start) viewAfterPush.push_back(double(c.orderView - c.brokerState) / 1000.0);
  }
  Report(state, toView, "to_order_view_");
  Report(state, viewAfterPush, "order_view_after_push_");
  // The fastest of them: the list's page taken and drawn right at a tick.
  if (!viewAfterPush.empty())
    state.counters["order_view_after_push_min_us"] = *std::min_element(viewAfterPush.begin(), viewAfterPush.end());
  if (g_orderPathMedian > 0 && !toView.empty())
    state.counters["order_view_order_path_ratio"] = Median(toView) / g_orderPathMedian;
  state.counters["order_view_missed"] = viewMissed;
  if (!run->orderViewError.empty()) std::printf("BM_ClickToFill: no order list: %s\n", run->orderViewError.c_str());
  if (!shares.empty()) state.counters["check_share"] = Median(shares);
  if (g_orderPathMedian > 0) state.counters["order_path_ratio"] = Median(samples) / g_orderPathMedian;
  // Against the raw hops: the check's Unix-socket round trip, then the
  // order's way (two TCP and two Unix-socket hops), as round trips.
  const double hops = g_tcpRoundTrip + 2 * g_unixRoundTrip;
  if (hops > 0) {
    state.counters["hops_us"] = hops;
    state.counters["hops_ratio"] = Median(samples) / hops;
  }
  state.counters["unfilled"] = run->unfilled;
  state.SetLabel(std::string(kClickContract) + " market buy, one lot a click");
  PrintStages("stages of BM_ClickToFill (start: the click injected)", ClickFillSteps(), ends);
}
BENCHMARK(BM_ClickToFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the grid on live data --------------------------------------------------------


constexpr int kGridRate = 10000;  // changes a second asked of simfront's load mode

// The main window's quote frame on the 1,000 load contracts as a user has
// them: their own list (the plate "SELF") holding every one, in QuoteBoard's
// row file for it, read again as after the self-plate editor, opened by the
// plate macro ("Type=Auto;Descripte=SELF;", as a user's macro key sends
// it), and its first contract picked as a trade view's position picks it
// ("PosContract"). False, with the reason, when the frame does not list
// them. The load contracts are on no server plate: SHFE's lists its
// commodities, and "ZZ" is not among them, so a "PosContract" alone puts
// the one contract into the user's list (one row).
bool PutGridOnLoadContracts(e2e::Installation* inst, std::string* problem) {
  const std::filesystem::path folder = inst->root() / "config/QuoteFrames";
  std::filesystem::create_directories(folder);
  {
    std::ofstream rows(folder / "QuoteFrames.PlateRow.SELF.pri", std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= kLoadContracts; ++i) {
      char code[32];
      std::snprintf(code, sizeof code, "\"SHFE|F|ZZ|%04d\"\r\n", i);
      rows << code;
    }
  }
  // The plates exist once ClientLink's data is ready (-1 before).
  std::string reloaded;
  for (int i = 0; i < 100; ++i) {
    inst->Send("qf userplates");
    reloaded = inst->Line("qf userplates");
    if (reloaded != "qf userplates -1") break;
    inst->Until("lk nothing", std::chrono::milliseconds(100));
  }
  if (std::atoi(reloaded.c_str() + std::strlen("qf userplates ")) < kLoadContracts) {
    *problem = "the user's plates did not take the list: " + reloaded;
    return false;
  }
  inst->Send("qf send 0 MacroKeys Macro Type=Auto;Descripte=SELF;");
  inst->Line("qf send");
  inst->Send("qf pos 1 SHFE|F|ZZ|0001");
  inst->Line("qf pos");
  for (int i = 0; i < 50; ++i) {
    inst->Send("qf row");
    const std::string row = inst->Line("qf row");
    if (row.rfind("qf row SHFE|F|ZZ|0001 plate=SELF ", 0) == 0) return true;
    inst->Until("lk nothing", std::chrono::milliseconds(100));
  }
  inst->Send("qf row");
  *problem = "the frame did not open the list: " + inst->Line("qf row");
  return false;
}

// The grid's paints on the UI thread from the stage stamps of [from, to]:
// each paint's time (us), the rows and the cells it drew.
struct GridPaints {
  std::vector<double> all, perRow, perCell;           // us a paint; a paint's us per row and per cell drawn
  std::vector<double> cpuAll, cpuPerRow, cpuPerCell;  // the same in the UI thread's CPU time
  std::vector<double> rows, cells;                    // drawn per paint (paints that drew a cell)
  double total = 0, cpuTotal = 0;                     // us of every paint
  int count = 0;
};
GridPaints GridPaintsBetween(std::int64_t from, std::int64_t to) {
  GridPaints out;
  std::vector<std::pair<std::uint32_t, std::int64_t>> open;  // a thread's paint under way
  for (const st::StampRecord& r : Stamps().Between(from, to)) {
    if (r.stage == st::kGridPaint) {
      auto at = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == r.thread; });
      if (at == open.end()) open.push_back({r.thread, r.ns});
      else at->second = r.ns;
    } else if (r.stage == st::kGridPainted) {
      auto at = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == r.thread; });
      if (at == open.end() || at->second == 0) continue;
      const double us = double(r.ns - at->second) / 1000.0;
      at->second = 0;
      const double rows = double(r.key >> 48), cells = double((r.key >> 32) & 0xFFFF);
      const double cpu = double(r.key & 0xFFFFFFFFu) / 1000.0;
      ++out.count;
      out.total += us;
      out.cpuTotal += cpu;
      out.all.push_back(us);
      out.cpuAll.push_back(cpu);
      if (cells > 0) {
        out.rows.push_back(rows);
        out.cells.push_back(cells);
        out.perCell.push_back(us / cells);
        out.cpuPerCell.push_back(cpu / cells);
        if (rows > 0) {
          out.perRow.push_back(us / rows);
          out.cpuPerRow.push_back(cpu / rows);
        }
      }
    }
  }
  return out;
}

// The client's UI thread (the program's main thread, which runs the
// windows' loop) over three seconds of simfront's load mode on the 1,000
// load contracts, with the main window's quote frame on the user's list of
// them: its CPU time per second as a share of one core (goal: under 0.25),
// beside the same thread's share over two quiet seconds before the load.
// With stage stamps, the grid's own paints meanwhile: their time, rows
// and cells drawn (goal: a drawn cell under 1.5 times the painter's
// fill-and-text floor, quotegrids_bench's BM_TickFloor over its 200 cells).
void BM_GridLiveLoad(benchmark::State& state) {
  e2e::Installation* inst = Chain(state);
  if (inst == nullptr) return;
  const int client = inst->ClientPid();
  std::string problem;
  if (!PutGridOnLoadContracts(inst, &problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }
  inst->Send("lk quiet 1");
  inst->Until("lk quiet");
  inst->Send("lk subrange SHFE|F|ZZ| 1 " + std::to_string(kLoadContracts));
  inst->Until("lk subrange");
  inst->Until("lk nothing", std::chrono::milliseconds(500));  // the snapshots painted
  double quiet = -1, loaded = -1, process = -1, seconds = 0;
  std::string sustained, rows, pageRows;
  GridPaints paints, quietPaints;
  for (auto _ : state) {
    const double q0 = MainThreadCpuMicroseconds(client);
    const std::int64_t quietStart = Now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double q1 = MainThreadCpuMicroseconds(client);
    const std::int64_t quietEnd = Now();
    if (q0 >= 0 && q1 >= 0) quiet = (q1 - q0) / (double(quietEnd - quietStart) / 1000.0);
    quietPaints = GridPaintsBetween(quietStart, quietEnd);

    inst->Control("load " + std::to_string(kLoadContracts) + " " + std::to_string(kGridRate));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up
    const double u0 = MainThreadCpuMicroseconds(client);
    const double p0 = CpuMicroseconds(client);
    const std::int64_t start = Now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double u1 = MainThreadCpuMicroseconds(client);
    const double p1 = CpuMicroseconds(client);
    const std::int64_t end = Now();
    seconds = double(end - start) / 1e9;
    inst->Send("qf rows");
    rows = inst->Line("qf rows");
    inst->Send("qf pagerows");
    pageRows = inst->Line("qf pagerows");

    sustained = inst->Control("load");
    inst->Control("load off");
    if (u0 >= 0 && u1 >= 0) loaded = (u1 - u0) / (seconds * 1e6);
    if (p0 >= 0 && p1 >= 0) process = (p1 - p0) / (seconds * 1e6);
    paints = GridPaintsBetween(start, end);
  }
  inst->Send("lk quiet 0");
  inst->Until("lk quiet");
  int gridRows = 0;
  if (rows.size() > 8 && rows.rfind("qf rows none", 0) != 0) {
    gridRows = 1;
    for (char c : rows) gridRows += c == ',';
  }
  if (quiet >= 0) state.counters["ui_thread_quiet_share"] = quiet;
  if (loaded >= 0) state.counters["ui_thread_share"] = loaded;
  if (loaded >= 0) state.counters["ui_thread_ms_per_s"] = loaded * 1000.0;
  if (process >= 0) state.counters["client_share"] = process;
  state.counters["grid_rows"] = gridRows;
  state.counters["grid_page_rows"] = std::atoi(pageRows.c_str() + std::strlen("qf pagerows "));
  state.counters["simfront_changes_per_s"] = std::atof(Value(sustained + " ", "sustained").c_str());
  if (e2e::StampsBuilt() && seconds > 0) {
    // The grid's own paints on the UI thread under the load.
    state.counters["grid_paints_per_s"] = paints.count / seconds;
    state.counters["grid_ms_per_s"] = paints.total / 1000.0 / seconds;
    state.counters["grid_quiet_paints_per_s"] = quietPaints.count / 2.0;
    state.counters["grid_cpu_ms_per_s"] = paints.cpuTotal / 1000.0 / seconds;
    // Wall time between the paint's stamps, and the UI thread's CPU time
    // in it (the same unless the thread waited for a core meanwhile).
    Report(state, paints.all, "grid_tick_");
    Report(state, paints.perRow, "grid_tick_per_quote_");
    Report(state, paints.perCell, "grid_tick_per_cell_");
    Report(state, paints.cpuAll, "grid_tick_cpu_");
    Report(state, paints.cpuPerRow, "grid_tick_cpu_per_quote_");
    Report(state, paints.cpuPerCell, "grid_tick_cpu_per_cell_");
    if (!paints.rows.empty()) {
      state.counters["grid_rows_per_tick"] = Median(paints.rows);
      state.counters["grid_cells_per_tick"] = Median(paints.cells);
    }
  }
  state.SetLabel(sustained + "; grid: " + rows.substr(0, 60));
}
BENCHMARK(BM_GridLiveLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
