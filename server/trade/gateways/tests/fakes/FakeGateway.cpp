// The shared fake broker adapter. Every CreatePluginApi makes a new adapter
// (numbered from 1 in creation order). Each adapter call is traced; results
// and the events adapters raise are scripted with text commands, given
// in-process through FakeGatewayCommand or over the control socket
// "$KORVANE_FAKE_GATEWAY_DIR/<name>.sock" (one command per line, each answer
// ends with a line holding a single '.').
//
// Commands:
//   result <Operation> <value>     what an operation returns from now on (default 0)
//   connect|login|logout <n> [error]
//   disconnect <n> <reason>
//   progress <n> <step> [error]    sets the adapter's Status and reports the step
//   order <n> <orderId> <state> <matchQty> [orderNo]   reports the hub's order changed
//   raw <n> <code> <size> <isLast> <error> [hex bytes]  an event of the adapter's making
//   rawnull <n> <code> <size> <isLast> <error>          the same without a record
//   burst <n> <count> <code> <size> <isLast> <error> [hex bytes]
//                                   the raw event `count` times in a row
//   result GetSystemInfoReports 1   GetSystemInfo reports an error record from
//                                   another thread and waits for the hub to take it
//   trace                           the traced calls, one per line
//   adapters                        how many adapters were made
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeGatewayStubs.h"
#include "korvane/RawTradeApi.h"

using namespace korvane;

KORVANE_RAW_TRADE_ADAPTER();

namespace {

TModuleLoaderApi* gLoader = nullptr;
std::mutex gLock;  // guards everything below
std::vector<std::string> gTrace;
std::map<std::string, int> gResults;
class FakeAdapter;
std::vector<FakeAdapter*> gAdapters;  // by number - 1; never freed while listed

void Trace(const std::string& line) {
  std::lock_guard<std::mutex> lock(gLock);
  gTrace.push_back(line);
}

int ResultOf(const char* op) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gResults.find(op);
  return it == gResults.end() ? 0 : it->second;
}

std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Set while this thread is inside one of the adapter's reports to the hub: a
// call back into the adapter from there is traced as such.
thread_local int tReporting = 0;
struct Reporting {
  Reporting() { ++tReporting; }
  ~Reporting() { --tReporting; }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;
};

class FakeAdapter final : public stubs::IRawTradeApiStub {
 public:
  explicit FakeAdapter(int number) : number_(number) { std::memset(&login_, 0, sizeof login_); }

  IRawTradeSpi* spi() const { return spi_; }
  TLogin& login() { return login_; }
  int number() const { return number_; }

  int SetSpi(IRawTradeSpi* spi) override {
    spi_ = spi;
    Log("SetSpi");
    return 0;
  }
  TLogin* GetLogin() override { return &login_; }
  int Open(const TLogin* login) override {
    if (login != nullptr) login_ = *login;
    Log("Open " + Field(login_.UserNo, 21) + " " + Field(login_.Sign, 21) + " api=" + Field(login_.TradeApi, 51) +
        " pass=" + Field(login_.Password, 31) + " ip=" + Field(login_.ClientIp, 33));
    return ResultOf("Open");
  }
  int Close(int reason) override {
    Log("Close " + std::to_string(reason) + (tReporting > 0 ? " inside its callback" : ""));
    return ResultOf("Close");
  }
  int InsertOrder(TOrder* order, std::uint32_t id) override {
    Log("InsertOrder " + std::to_string(id) + " qty=" + std::to_string(order != nullptr ? order->Insert.OrderQty : -1) +
        " offset=" + std::string(1, order != nullptr ? order->Insert.Offset : '?'));
    return ResultOf("InsertOrder");
  }
  int ModifyOrder(const TOrderModify* m) override {
    Log("ModifyOrder " + std::to_string(m != nullptr ? m->OrderId : -1));
    return ResultOf("ModifyOrder");
  }
  int CancelOrder(std::uint32_t id) override {
    Log("CancelOrder " + std::to_string(id));
    return ResultOf("CancelOrder");
  }
  int ChangePsw(const TLogin* l) override {
    Log("ChangePsw " + Field(l->Password, 31) + " " + Field(l->NewPassword, 31));
    return ResultOf("ChangePsw");
  }
  int QryMoney(const TUserRequest* r) override {
    Log("QryMoney " + Field(r->InvestorNo, 21));
    return ResultOf("QryMoney");
  }
  int QryBill(const TBillQry* q) override {
    Log("QryBill " + Field(q->UserNo, 21) + " " + Field(q->BillDate, 11));
    return ResultOf("QryBill");
  }
  int QryUserProxy() override {
    Log("QryUserProxy");
    return ResultOf("QryUserProxy");
  }
  // With "result GetSystemInfoReports 1": reports an error record from
  // another thread and waits (5 s at most) until the hub has taken it in, as
  // an adapter that answers from its own report; -9 when it stalled (the
  // caller held the hub's data lock).
  int GetSystemInfo(TSystemInfo*) override {
    if (ResultOf("GetSystemInfoReports") == 0) {
      Log("GetSystemInfo");
      return ResultOf("GetSystemInfo");
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    IRawTradeSpi* spi = spi_;
    reporters_.emplace_back([this, spi, done] {
      TErrorInfo e{};
      std::snprintf(e.ErrorText, sizeof e.ErrorText, "system info");
      TRawEvent ev{};
      ev.Code = 52;
      ev.IsLast = 'Y';
      ev.Record = &e;
      ev.Size = sizeof e;
      ev.Adapter = this;
      if (spi != nullptr) spi->OnRawEvent(&ev);
      done->store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done->load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Log(done->load() ? "GetSystemInfo reported" : "GetSystemInfo stalled");
    return done->load() ? 0 : -9;
  }
  ~FakeAdapter() {
    for (auto& t : reporters_) t.join();
  }
  int QryCalcParam(const TCalcParamKey* key) override {
    Log("QryCalcParam " + (key != nullptr ? Field(key->Contract.CommodityNo, 11) + " " + Field(key->Contract.ContractNo1, 11)
                                          : std::string("-")));
    return ResultOf("QryCalcParam");
  }
  int Init(TModuleLoaderApi*) override { return 0; }

  void Log(const std::string& text) { Trace("#" + std::to_string(number_) + " " + text); }

 private:
  int number_;
  IRawTradeSpi* spi_ = nullptr;
  TLogin login_;
  std::vector<std::thread> reporters_;
};

FakeAdapter* AdapterAt(int n) {
  std::lock_guard<std::mutex> lock(gLock);
  return n >= 1 && n <= static_cast<int>(gAdapters.size()) ? gAdapters[static_cast<std::size_t>(n - 1)] : nullptr;
}

ITradeData* HubData() {
  if (gLoader == nullptr) return nullptr;
  auto* api = static_cast<ITradeApi*>(gLoader->CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
  return api != nullptr ? api->GetTradeData() : nullptr;
}

std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Run(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  if (cmd == "result") {
    std::string op;
    int value = 0;
    in >> op >> value;
    std::lock_guard<std::mutex> lock(gLock);
    gResults[op] = value;
    return "ok";
  }
  if (cmd == "trace") {
    std::lock_guard<std::mutex> lock(gLock);
    std::string out;
    for (const auto& t : gTrace) out += t + "\n";
    return out;
  }
  if (cmd == "adapters") {
    std::lock_guard<std::mutex> lock(gLock);
    return std::to_string(gAdapters.size());
  }
  int n = 0;
  in >> n;
  FakeAdapter* a = AdapterAt(n);
  if (a == nullptr || a->spi() == nullptr) return "no adapter";
  IRawTradeSpi* spi = a->spi();
  TLogin& l = a->login();
  Reporting reporting;
  if (cmd == "connect") {
    spi->OnConnect(a, &l);
  } else if (cmd == "login") {
    int error = 0;
    in >> error;
    l.LoginOk = error == 0 ? 'Y' : 'N';
    l.ErrorCode = error;
    spi->OnLogin(a, &l, error);
  } else if (cmd == "logout") {
    int error = 0;
    in >> error;
    spi->OnLogoutResult(a, &l, error);
  } else if (cmd == "disconnect") {
    int reason = 0;
    in >> reason;
    l.LoginOk = 'N';
    spi->OnDisconnect(a, &l, reason);
  } else if (cmd == "progress") {
    int step = 0, error = 0;
    in >> step >> error;
    l.Status = step;
    spi->OnInitProgress(a, &l, error, step);
  } else if (cmd == "progress-hub") {
    // As the CTP gateways report a step: written into the hub's own record
    // under its data lock first, then reported with that record.
    int step = 0;
    in >> step;
    ITradeData* data = HubData();
    TLogin* hub = data != nullptr ? data->GetLogin(l.UserNo, l.Sign) : nullptr;
    if (hub == nullptr) return "no hub login";
    l.Status = step;
    data->LockData();
    hub->Status = step;
    data->UnlockData();
    spi->OnInitProgress(a, hub, 0, step);
  } else if (cmd == "order") {
    std::uint32_t id = 0;
    std::string state, orderNo;
    int matched = 0;
    in >> id >> state >> matched >> orderNo;
    ITradeData* data = HubData();
    if (data == nullptr) return "no hub";
    TOrder copy;
    data->LockData();
    TOrder* stored = data->GetOrder(id);
    if (stored != nullptr) {
      stored->OrderState = state.empty() ? '0' : state[0];
      stored->MatchQty = matched;
      if (!orderNo.empty()) std::snprintf(stored->OrderNo, sizeof stored->OrderNo, "%s", orderNo.c_str());
      copy = *stored;
    }
    data->UnlockData();  // released before reporting
    if (stored == nullptr) return "no order";
    spi->OnOrder(a, &copy, 0, 'Y');
  } else if (cmd == "raw" || cmd == "rawnull" || cmd == "burst") {
    int code = 0, size = 0, error = 0, count = 1;
    std::string last, hex;
    if (cmd == "burst") in >> count;
    in >> code >> size >> last >> error >> hex;
    std::vector<std::uint8_t> bytes = Hex(hex);
    if (bytes.size() < static_cast<std::size_t>(size > 0 ? size : 0)) bytes.resize(static_cast<std::size_t>(size), 0);
    TRawEvent e{};
    e.Code = static_cast<std::uint8_t>(code);
    e.IsLast = last.empty() ? 'Y' : last[0];
    e.Error = error;
    e.Record = cmd != "rawnull" ? bytes.data() : nullptr;
    e.Size = size;
    e.Adapter = a;
    for (int i = 0; i < count; ++i) spi->OnRawEvent(&e);
  } else {
    return "unknown command";
  }
  return "ok";
}

// The control socket: one thread accepting clients one after another.
class ControlSocket {
 public:
  void Start() {
    const char* dir = std::getenv("KORVANE_FAKE_GATEWAY_DIR");
    if (dir == nullptr || *dir == '\0') return;
    path_ = std::string(dir) + "/" + FAKE_GATEWAY_NAME + ".sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    ::unlink(path_.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this] { Serve(); });
  }
  void Stop() {
    if (fd_ < 0) return;
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stop_) return;
        continue;
      }
      std::string buffer;
      char chunk[4096];
      for (;;) {
        const ssize_t n = ::read(client, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
          std::string reply;
          try {
            reply = Run(buffer.substr(0, end));
          } catch (...) {
            reply = "failed";
          }
          buffer.erase(0, end + 1);
          reply += "\n.\n";
          (void)!::write(client, reply.data(), reply.size());
        }
      }
      ::close(client);
    }
  }
  std::string path_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

ControlSocket gControl;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) { return languageId; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  gLoader = loader;
  gControl.Start();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  std::lock_guard<std::mutex> lock(gLock);
  auto* adapter = new FakeAdapter(static_cast<int>(gAdapters.size()) + 1);
  gAdapters.push_back(adapter);
  gTrace.push_back("#" + std::to_string(adapter->number()) + " Create");
  return static_cast<IRawTradeApi*>(adapter);
}

KORVANE_EXPORT void FreePluginApi(void* api) {
  auto* adapter = static_cast<FakeAdapter*>(static_cast<IRawTradeApi*>(api));
  std::lock_guard<std::mutex> lock(gLock);
  for (auto& a : gAdapters)
    if (a == adapter) {
      gTrace.push_back("#" + std::to_string(a->number()) + " Free");
      a = nullptr;
    }
  delete adapter;
}

KORVANE_EXPORT int OnPluginFree() {
  gControl.Stop();
  return 0;
}

// In-process control (tests that load the plug-in themselves).
KORVANE_EXPORT const char* FakeGatewayCommand(const char* line) {
  thread_local std::string reply;
  reply = line != nullptr ? Run(line) : std::string("no command");
  return reply.c_str();
}
