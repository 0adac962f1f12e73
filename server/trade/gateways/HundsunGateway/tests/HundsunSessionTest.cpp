// HundsunGateway in a test installation (its folder with the T2 wrapper and
// the terminal-information kit, the error maps), a hub fake and a log fake
// as the loader gives them, against simfront's UFX front: the look-through
// login, the counters' settlement flag, the AR and GM site choice, the GM key
// action, the create faults, disconnects and many open/close rounds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <sstream>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "CtpTestPlugin.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "TraderClient.h"
#include "korvane/LogApi.h"
#include "korvane/VornApi.h"

namespace {

using korvane::IRawTradeApi;
using korvane::TLogin;

// The adapter's own slots after Init, as the hub's other gateways lay them out.
class UfxSlots : public korvane::IRawTradeApi {
 public:
  virtual int ReqTerminalInfo() = 0;                           // 62
  virtual int QryTransferRecords(int, const char*) = 0;        // 63
  virtual int QryRemarks() = 0;                                // 64
  virtual int QryExchangeStatus() = 0;                         // 65
  virtual int QryExchangeTime() = 0;                           // 66
  virtual int Subscribe(int issueType, const char* text) = 0;  // 67
  virtual int Unsubscribe(int issueType, const char* text) = 0;  // 68
};

// A field's value in a "ufx-fields" answer (fields " name=value").
std::string FieldValue(const std::string& answer, const std::string& name) {
  const size_t at = answer.find(" " + name + "=");
  if (at == std::string::npos) return "<none>";
  const size_t begin = at + name.size() + 2;
  return answer.substr(begin, answer.find(' ', begin) - begin);
}

int FieldCount(const std::string& answer) {
  if (answer.rfind("OK", 0) != 0) return -1;
  int n = 0;
  for (char c : answer) n += c == '=';
  return n;
}

// The hub's data as the adapter reads it: the login record, and the
// commodities the adapter reported (their contract sizes price the margins).
class UfxHubData : public ctptest::HubOrderData {
 public:
  const korvane::TCommodity* GetCommodity(const void* record) override {
    const auto* key = reinterpret_cast<const korvane::TLegKey*>(static_cast<const char*>(record) + 21);
    std::lock_guard<std::mutex> g(commodityLock);
    auto it = commodities.find(std::string(key->ExchangeNo) + "|" + key->CommodityNo);
    return it != commodities.end() ? &it->second : nullptr;
  }
  bool ContractsReady() override { return skipContracts.load(); }
  // The hub's numbers of offset settings ("n_kind_code", n by account and login).
  int MakeLocalRef(const char* account, const char* login, char kind, const char* code, char* out) override {
    if (account == nullptr || login == nullptr || code == nullptr || out == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = localRefs.emplace(std::string(account) + "^" + login, static_cast<int>(localRefs.size()) + 1).first;
    std::snprintf(out, 21, "%d_%c_%s", it->second, kind, code);
    return 0;
  }
  // Waits (20 s at most) until an order of the hub, of any id, satisfies the check.
  template <class Check>
  bool WaitAnyOrder(Check check, korvane::TOrder* out = nullptr) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] {
      for (const auto& [id, o] : orders)
        if (check(o)) {
          if (out != nullptr) *out = o;
          return true;
        }
      return false;
    });
  }
  void TakeMatch(const korvane::TMatch& match) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      matches[match.MatchNo] = match;
    }
    changed.notify_all();
  }
  // Waits (20 s at most) until a fill satisfies the check.
  template <class Check>
  bool WaitMatch(Check check, korvane::TMatch* out = nullptr) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] {
      for (const auto& [no, m] : matches)
        if (check(m)) {
          if (out != nullptr) *out = m;
          return true;
        }
      return false;
    });
  }
  // Each case starts with a hub of no orders and fills.
  void ClearOrders() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    orders.clear();
    matches.clear();
  }
  void AddCommodity(const korvane::TTradeCommodity& c) {
    const std::string text = c.CommodityKey;  // EXCHANGE|type|COMMODITY
    const size_t first = text.find('|'), last = text.rfind('|');
    if (first == std::string::npos || last == first) return;
    std::lock_guard<std::mutex> g(commodityLock);
    korvane::TCommodity& m = commodities[text.substr(0, first) + "|" + text.substr(last + 1)];
    if (m.Core.ContractSize == 0) m.Core.ContractSize = c.ContractSize;
  }
  std::mutex commodityLock;
  std::map<std::string, korvane::TCommodity> commodities;
  std::atomic<bool> skipContracts{false};
  std::map<std::string, int> localRefs;  // under lock
};

class RecordingSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  explicit RecordingSpi(UfxHubData* hub = nullptr) : hub_(hub) {}
  void OnCommodity(IRawTradeApi*, const korvane::TTradeCommodity* c, int, char last) override {
    if (c != nullptr && hub_ != nullptr) hub_->AddCommodity(*c);
    add({"commodity", last, 0, c != nullptr ? std::string(c->CommodityKey) : std::string()});
  }
  void OnOrder(IRawTradeApi*, const korvane::TOrder* o, int error, char) override {
    if (hub_ != nullptr && hub_->depth.load() != 0) add({"reported under the data lock"});
    add({"order", o->OrderId, error, std::string(o->OrderNo) + "|" + o->OrderState + "|" + o->ErrorText});
    if (hub_ != nullptr) hub_->TakeOrder(*o);
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* m, int, char) override {
    if (hub_ != nullptr && hub_->depth.load() != 0) add({"reported under the data lock"});
    add({"match", m->MatchQty, m->Direct, std::string(m->MatchNo) + "|" + m->OrderNo});
    if (hub_ != nullptr) hub_->TakeMatch(*m);
  }
  void OnContract(IRawTradeApi*, const korvane::TTradeContract* c, int, char last) override {
    add({"contract", last, 0,
         c != nullptr ? std::string(c->ContractNo) + "=" + c->BrokerContractNo + "@" + c->CommodityKey : std::string()});
  }
  // Positions as "<contract leg> <direct> <qty> <pre-settle> <margin>".
  static std::string PositionText(const korvane::TPosition* p) {
    const korvane::TLegKey& k = p->Contract;
    const std::int32_t qty = p->PositionQty;
    const double settle = p->PreSettlePrice, margin = p->Deposit;
    std::ostringstream out;
    out.precision(12);
    out << k.ExchangeNo << "|" << k.CommodityType << "|" << k.CommodityNo << "|" << k.ContractNo1 << " " << p->Direct
        << " " << qty << " " << settle << " " << margin;
    return out.str();
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    add({"position", 0, 0, PositionText(p)});
  }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    add({"hisposition", 0, 0, PositionText(p)});
  }
  // Rates as "<exchange>|<commodity>|<contract> <spec long ratio> <spec short ratio>".
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* p, int, char) override {
    std::ostringstream out;
    out.precision(12);
    const double longRate = p->SpecLongMarginRate, shortRate = p->SpecShortMarginRate;
    out << p->Contract.ExchangeNo << "|" << p->Contract.CommodityNo << "|" << p->Contract.ContractNo1 << " "
        << longRate << " " << shortRate;
    add({"calcparam", p->Complete, 0, out.str()});
  }
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* c, int, char last) override {
    if (c == nullptr) {
      add({"comb", 0, last, ""});
      return;
    }
    const std::int32_t qty = c->CombQty;
    add({"comb", qty, last,
         std::string(c->CombNo) + "|" + c->Contract.ExchangeNo + " " + c->Contract.CommodityType + " " +
             c->Contract.CommodityNo + " " + c->Contract.ContractNo1 + "/" + c->Contract.ContractNo2});
  }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* info, int, char) override {
    add({"userinfo", 0, 0, std::string(info->ShortName) + "|" + info->Phone + "|" + info->IdCardNo + "|" +
                               info->PostAddress});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* s, int, char last) override {
    add({"state", s->State, last, std::string(s->ExchangeNo) + "|" + s->CommodityNo});
  }
  void OnCfmmcToken(IRawTradeApi*, const korvane::TCfmmcToken* t, int, char) override {
    const std::int32_t key = t->KeyId;
    add({"cfmmc", key, 0, std::string(t->ParticipantNo) + "|" + t->AccountNo + "|" + t->Token});
  }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, 0, std::string(login->ErrorText)});
  }
  void OnChangePsw(IRawTradeApi*, const TLogin*, int error) override { add({"changepsw", error}); }
  void OnBill(IRawTradeApi*, const korvane::TBillHead* bill, int error) override {
    add({"bill", error, 0, bill != nullptr ? std::string(bill->UserNo) : ""});
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int error, char) override {
    add({"bankaccount", error, 0,
         std::string(a->UserNo) + "|" + a->BankNo + "|" + a->BankAccount + "|" + a->CurrencyNo + "|" + a->BankName});
  }
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char) override {
    if (t == nullptr) return;
    add({"banktransfer", error, static_cast<int>(t->TransferAmount),
         std::string(1, t->TransferDirect) + t->TransferState + "|" + t->BankAccount});
  }
  void OnBankBalance(IRawTradeApi*, const korvane::TBankBalance* b, int error, char) override {
    add({"bankbalance", error, static_cast<int>(b->BankBalance), b->BankNo});
  }
  void OnInitProgress(IRawTradeApi*, const TLogin*, int, int status) override { add({"progress", status}); }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request, error->ErrorText});
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* notice, int, char) override {
    const std::int32_t length = notice->TextLength;
    const char* body = reinterpret_cast<const char*>(notice) + sizeof(korvane::TNotice);
    add({"notice", length, 0, std::string(body, length > 0 ? static_cast<size_t>(length) : 0u)});
  }

 private:
  UfxHubData* hub_;
};

// The log channel as LogServer would keep it: every line written.
class LogFake : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(lock);
    return lines;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<UfxHubData> hub;
  LogFake log;
};

// A port of 127.0.0.1 that stays closed while `fd` is open: bound but not
// listening, so a connect is refused and no other program can take it.
int ClosedPort(int* fd) {
  *fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// One plug-in for the whole program (it is loaded once, as a host would).
ctptest::Plugin& ThePlugin(Loader& loader) {
  static ctptest::Plugin plugin("HundsunGateway", &loader, "hundsungateway");
  return plugin;
}
Loader& TheLoader() {
  static Loader loader;
  return loader;
}

class HundsunSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("SIM_T2_CREATE_FAULTS");
    ::unsetenv("SIM_HS_ABNORMAL");
    ::unsetenv("SIM_T2_SEND_FAULTS");
    folder_ = simtest::MakeTempDir();
    std::string error;
    for (int attempt = 0; attempt < 5; ++attempt) {
      ufxPort_ = FreePort();
      if (closedFd_ >= 0) ::close(closedFd_);
      closedPort_ = ClosedPort(&closedFd_);
      std::ofstream(folder_ + "/simfront.ini")
          << "[T2]\nSites=" << sites_ << "\nGmSites=" << gmSites_ << "\n"
          << "[Account.10001]\nBrokerID=9999\nPassword=sim123456\nPasswordRisk=1\nName=Sim One\n"
          << "Mobile=13912345678\nIdCardNo=110101198001010011\nAddress=Pudong\n"
          << "History1=cu@1,0,2,68000,-1\nHistory2=m@1,1,5,3000,-2\nComb1=SP a@1&a@2,0,2,5200,5100,-1\n"
          << "[Account.10002]\nBrokerID=9999\nPassword=sim123456\nAuthCode=0000000000000000\n"
          << "AppID=client_korvane_9.5\n";
      Substitute();
      front_ = std::make_unique<simtest::SimFrontProcess>(
          "", std::vector<std::string>{"--settings", folder_ + "/simfront.ini", "--ufx-port", std::to_string(ufxPort_)});
      // A port taken between the choice and the start: choose again.
      if (front_->Start(&error) && front_->ports().ufx == ufxPort_) break;
      if (error.empty()) error = "the UFX front could not listen on " + std::to_string(ufxPort_);
      front_.reset();
    }
    ASSERT_TRUE(front_) << error;
    plugin_ = &ThePlugin(TheLoader());
    ASSERT_NE(plugin_->create, nullptr) << "HundsunGateway did not load";
    TheLoader().hub.data.ClearOrders();
  }
  void TearDown() override {
    ::unsetenv("SIM_T2_CREATE_FAULTS");
    ::unsetenv("SIM_HS_ABNORMAL");
    ::unsetenv("SIM_T2_SEND_FAULTS");
    ::unsetenv("SIMFRONT_CA_FILE");
    front_.reset();
    if (closedFd_ >= 0) ::close(closedFd_);
    closedFd_ = -1;
    simtest::RemoveTree(folder_);
  }
  // Port names of the settings: LIVE the UFX port, CLOSED a port no one
  // listens on, TLS simfront's TLS port (known once it runs: GM tests only).
  void Substitute() {
    std::ifstream in(folder_ + "/simfront.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto [name, value] : {std::pair<std::string, int>{"LIVE", ufxPort_}, {"CLOSED", closedPort_}})
      for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), std::to_string(value));
    std::ofstream(folder_ + "/simfront.ini") << text;
  }
  TLogin Login(const char* user, char serverType = 't', int port = 0) {
    TLogin l{};
    gateway::copy_field(l.Sign, "ufx");
    gateway::copy_field(l.Address, "127.0.0.1");
    l.Port = static_cast<uint16_t>(port != 0 ? port : ufxPort_);
    l.ServerType = serverType;
    gateway::copy_field(l.UserNo, user);
    gateway::scramble(l.Password, "sim123456");
    gateway::copy_field(l.SiteAuth, "f_1_2_5");
    l.OpenCount = 1;
    if (std::strcmp(user, "10002") == 0) {
      gateway::copy_field(l.AuthCode, "0000000000000000");
      gateway::copy_field(l.AppId, "client_korvane_9.5");
    }
    // The hub's own record of the login, whose Status the adapter writes.
    TheLoader().hub.data.login = l;
    return l;
  }
  // Opens the adapter with the login and waits for ready (26).
  ::testing::AssertionResult OpenedToReady(ctptest::Adapter& adapter, RecordingSpi& spi, TLogin& l) {
    if (const int rc = adapter->Open(&l); rc != 0) return ::testing::AssertionFailure() << "Open gave " << rc;
    if (!ctptest::WaitForStatus(spi, 26)) return ::testing::AssertionFailure() << ::testing::PrintToString(spi.Steps());
    return ::testing::AssertionSuccess();
  }
  bool LoggedIn(RecordingSpi& spi, int* error) {
    ctptest::Event e;
    if (!spi.WaitFor("login", &e)) return false;
    *error = e.code;
    return true;
  }

  std::string sites_ = "127.0.0.1:LIVE";
  std::string gmSites_;
  std::string folder_;
  int ufxPort_ = 0, closedPort_ = 0;
  int closedFd_ = -1;  // holds closedPort_ closed
  std::unique_ptr<simtest::SimFrontProcess> front_;
  ctptest::Plugin* plugin_ = nullptr;
};

TEST_F(HundsunSession, AnUnconfirmedAccountWithoutAuthCodeConfirmsFirst) {
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_EQ(adapter->Open(&l), 0);
  int error = -1;
  ASSERT_TRUE(LoggedIn(spi, &error));
  EXPECT_EQ(error, 0);
  // No look-through session: straight to the client login.
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331481"), "OK 0");
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331100"), "OK 1");
  // The password notice and the progress come before the login result.
  std::vector<std::string> order;
  for (const auto& e : spi.Everything()) order.push_back(e.kind + (e.kind == "progress" ? std::to_string(e.code) : ""));
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "notice");
  EXPECT_EQ(order[1], "progress11");
  EXPECT_EQ(order[2], "login");
  EXPECT_EQ(spi.All("notice")[0].text, " 密码为初始密码,请及时修改");
  ASSERT_FALSE(spi.Steps().empty());
  EXPECT_EQ(spi.Steps()[0], 11);
  const std::string fields = front_->Control("ufx-fields 10001 331100");
  EXPECT_NE(fields.find("op_entrust_way=5"), std::string::npos) << fields;
  EXPECT_NE(fields.find("password=***"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("sim123456"), std::string::npos);

  // The subscriptions' fields by issue type (the pack travels as the key),
  // once the chain's own subscriptions have gone (the last the exchange
  // states', after the ready-time state and clock answers).
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26));
  for (int i = 0; i < 500 && FieldValue(front_->Control("ufx-fields 10001 620001"), "issue_type") != "33105"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(FieldValue(front_->Control("ufx-fields 10001 620001"), "issue_type"), "33105");
  auto* slots = reinterpret_cast<UfxSlots*>(adapter.get());
  struct Case {
    int issue;
    bool subscribe;
    int fields;
  };
  for (const Case& c : {Case{33101, true, 11}, Case{33105, true, 10}, Case{33110, true, 9}, Case{33117, false, 2}}) {
    const std::string fn = c.subscribe ? "620001" : "620002";
    const std::string before = front_->Control("request-count 10001 ufx:" + fn);
    EXPECT_EQ(c.subscribe ? slots->Subscribe(c.issue, "") : slots->Unsubscribe(c.issue, ""), 0);
    // Sent asynchronously: wait until the front has it.
    for (int i = 0; i < 200 && front_->Control("request-count 10001 ufx:" + fn) == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string got = front_->Control("ufx-fields 10001 " + fn);
    EXPECT_EQ(FieldCount(got), c.fields) << c.issue << ": " << got;
    EXPECT_NE(got.find("issue_type=" + std::to_string(c.issue)), std::string::npos) << got;
  }
}

TEST_F(HundsunSession, LookThroughRegistrationAndTheAbnormalType) {
  ::setenv("SIM_HS_ABNORMAL", "2", 1);
  {
    RecordingSpi spi;
    ctptest::Adapter adapter(*plugin_, spi);
    TLogin l = Login("10002");
    ASSERT_EQ(adapter->Open(&l), 0);
    int error = -1;
    ASSERT_TRUE(LoggedIn(spi, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(front_->Control("request-count 10002 ufx:331481"), "OK 1");
    const std::string info = front_->Control("ufx-fields 10002 331482");
    EXPECT_NE(info.find("app_abnormal_type=2"), std::string::npos) << info;
    EXPECT_NE(info.find("app_id=client_korvane_9.5"), std::string::npos) << info;
  }
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10002");
  gateway::copy_field(l.AuthCode, "1111111111111111");
  ASSERT_EQ(adapter->Open(&l), 0);
  int error = -1;
  ASSERT_TRUE(LoggedIn(spi, &error));
  EXPECT_EQ(error, 63);
}

TEST_F(HundsunSession, ARefusedLoginAndDisconnects) {
  {
    ASSERT_EQ(front_->Control("refuse-login 10001 3"), "OK");
    RecordingSpi spi;
    ctptest::Adapter adapter(*plugin_, spi);
    TLogin l = Login("10001");
    adapter->Open(&l);
    int error = -1;
    ASSERT_TRUE(LoggedIn(spi, &error));
    EXPECT_EQ(error, 3);
    ASSERT_EQ(front_->Control("clear"), "OK");
  }
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  adapter->Open(&l);
  int error = -1;
  ASSERT_TRUE(LoggedIn(spi, &error));
  ASSERT_EQ(error, 0);
  // The front drops the session: reason 2.
  const size_t mark = spi.Mark();
  ASSERT_EQ(front_->Control("drop 10001").rfind("OK", 0), 0u);
  ASSERT_TRUE(spi.WaitSince(mark, "disconnect", 1));
  EXPECT_EQ(spi.Since(mark, "disconnect")[0].code, 2);
  // Reopened and closed by the hub with reason 1: that reason; with 4: silent.
  adapter->Open(&l);
  ASSERT_TRUE(LoggedIn(spi, &error));
  const size_t closing = spi.Mark();
  EXPECT_EQ(adapter->Close(1), 0);
  ASSERT_EQ(spi.Since(closing, "disconnect").size(), 1u);
  EXPECT_EQ(spi.Since(closing, "disconnect")[0].code, 1);
  adapter->Open(&l);
  ASSERT_TRUE(LoggedIn(spi, &error));
  const size_t silent = spi.Mark();
  EXPECT_EQ(adapter->Close(4), 0);
  EXPECT_TRUE(spi.Since(silent, "disconnect").empty());
  // Slots this build does not implement answer -1.
  EXPECT_EQ(adapter->Reserved4(), -1);
  EXPECT_EQ(adapter->SuspendOrder(1), -1);
  plugin_->release(nullptr);
}

TEST_F(HundsunSession, CreateFaultsGiveTheirCodes) {
  struct Case {
    const char* script;
    char gmMode;
    int error;
    const char* text;
  };
  for (const Case& c : {Case{"-78,0", 'A', 0, nullptr}, Case{"-78,-78", 'A', 953015, nullptr},
                        Case{"-78", 'N', 953015, nullptr}, Case{"-74/-10013", 'N', 953017, nullptr},
                        Case{"-74/-10021", 'N', 953017, nullptr},
                        Case{"-9/0/\xd6\xa4\xca\xe9\xd2\xd1\xb5\xbd\xc6\xda", 'N', 953016, nullptr},
                        Case{"-2/0/link detail", 'N', -2, ":link detail"}}) {
    ::setenv("SIM_T2_CREATE_FAULTS", c.script, 1);
    RecordingSpi spi;
    ctptest::Adapter adapter(*plugin_, spi);
    // The retried create is a GM one: TLS, to the front's TLS port.
    TLogin l = Login("10001", 't', c.error == 0 ? front_->ports().tls : 0);
    l.PswChange = c.gmMode;
    adapter->Open(&l);
    int error = -1;
    ASSERT_TRUE(LoggedIn(spi, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    if (c.text != nullptr) {
      const std::string text = spi.All("login")[0].text;
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
      EXPECT_GT(text.find(':'), 0u) << text;  // the mapped text comes first
      EXPECT_LE(text.size(), 200u);
    }
    ::unsetenv("SIM_T2_CREATE_FAULTS");
  }
}

TEST_F(HundsunSession, GetSystemInfoFillsTheHubsRecordOnly) {
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  for (auto [env, type] : {std::pair<const char*, char>{"0", '0'}, {"3", '3'}, {"4", '0'}}) {
    ::setenv("SIM_HS_ABNORMAL", env, 1);
    struct {
      korvane::TSystemInfo info;
      unsigned char after[512];
    } r;
    std::memset(&r, 0x55, sizeof r);
    ASSERT_EQ(adapter->GetSystemInfo(&r.info), 0);
    EXPECT_EQ(r.info.Value2, type) << env;
    EXPECT_GT(r.info.Length, 0);
    EXPECT_LE(r.info.Length, 520);
    for (unsigned char b : r.after) ASSERT_EQ(b, 0x55) << "written past the record";
  }
}

TEST_F(HundsunSession, ManyOpenCloseFreeRoundsWithTheTimerAwake) {
  for (int round = 0; round < 50; ++round) {
    RecordingSpi spi;
    ctptest::Adapter adapter(*plugin_, spi);
    TLogin l = Login("10001");
    adapter->Open(&l);
    if (round % 5 == 0) {
      int error = -1;
      ASSERT_TRUE(LoggedIn(spi, &error));
    }
    if (round % 2 == 0) adapter->Close(4);
    // The adapter goes with tasks queued and its timer running.
  }
}

class HundsunSites : public HundsunSession {
 protected:
  void SetUp() override {
    sites_ = "127.0.0.1:CLOSED,127.0.0.1:LIVE";
    HundsunSession::SetUp();
  }
};

TEST_F(HundsunSites, TheProbeReopensAtTheLiveSite) {
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001", 'n');
  // Only this case's lines: the log holds the whole program's, and an
  // earlier case's ports may have been these.
  const size_t logFrom = TheLoader().log.Lines().size();
  adapter->Open(&l);
  int error = -1;
  ASSERT_TRUE(LoggedIn(spi, &error));
  EXPECT_EQ(error, 0);
  // The sites are probed in a random order: the closed one shows its
  // failure when it came first, and a live site answering within 10 ms ends
  // the probe at once.
  const std::string closedLine = "127.0.0.1:" + std::to_string(closedPort_) + " \xc1\xac\xbd\xd3\xca\xa7\xb0\xdc";
  const std::string liveLine = "(127.0.0.1:" + std::to_string(ufxPort_) + " ";
  int failed = 0, timed = 0, liveMs = -1;
  const std::vector<std::string> lines = TheLoader().log.Lines();
  for (size_t i = logFrom; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find(closedLine) != std::string::npos) ++failed;
    const size_t at = line.find(liveLine);
    if (at != std::string::npos) {
      ++timed;
      liveMs = std::atoi(line.c_str() + at + liveLine.size());
    }
  }
  EXPECT_EQ(timed, 1);
  EXPECT_TRUE(failed == 1 || (failed == 0 && liveMs >= 0 && liveMs <= 9)) << failed << " " << liveMs;
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331100"), "OK 1");
}

class HundsunNoSites : public HundsunSession {
 protected:
  void SetUp() override {
    sites_ = "";
    HundsunSession::SetUp();
  }
};

TEST_F(HundsunNoSites, NoSiteIsAnErrorOfKindFiveAndTheArLinkStays) {
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001", 'n');
  adapter->Open(&l);
  ctptest::Event e;
  ASSERT_TRUE(spi.WaitFor("error", &e));
  EXPECT_EQ(e.context, 5);
  EXPECT_EQ(spi.Count("login"), 0);
  EXPECT_EQ(spi.Count("disconnect"), 0);
}

class HundsunGmSites : public HundsunSession {
 protected:
  void SetUp() override {
    // The TLS port is simfront's own: start once to learn it, then give it.
    sites_ = "";
    gmSites_ = "127.0.0.1:CLOSED|127.0.0.1:9|1";
    HundsunSession::SetUp();
    if (HasFatalFailure()) return;
    tls_ = front_->ports().tls;
    const std::string cert = front_->ports().cert;
    std::ifstream in(folder_ + "/simfront.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string gm = "GmSites=127.0.0.1:" + std::to_string(closedPort_) + "|127.0.0.1:9|1";
    text.replace(text.find(gm), gm.size(), gm + ",127.0.0.1:" + std::to_string(tls_) + "|127.0.0.1:9|1");
    front_.reset();
    std::ofstream(folder_ + "/simfront.ini") << text;
    std::string error;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) ufxPort_ = FreePort();  // taken meanwhile: another one
      front_ = std::make_unique<simtest::SimFrontProcess>(
          "", std::vector<std::string>{"--settings", folder_ + "/simfront.ini", "--ufx-port", std::to_string(ufxPort_),
                                       "--tls-port", std::to_string(tls_)});
      if (front_->Start(&error) && front_->ports().ufx == ufxPort_ && front_->ports().tls == tls_) break;
      if (error.empty()) error = "the fronts could not listen on their ports";
      front_.reset();
    }
    ASSERT_TRUE(front_) << error;
    ::setenv("SIMFRONT_CA_FILE", front_->ports().cert.c_str(), 1);
  }
  int tls_ = 0;
};

TEST_F(HundsunGmSites, TheBestScoreIsChosenAndTheKeyActionReconnects) {
  RecordingSpi spi;
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001", 'n');
  gateway::scramble(l.OpenExtra, "oldpin");
  adapter->Open(&l);
  int error = -1;
  ASSERT_TRUE(LoggedIn(spi, &error));
  EXPECT_EQ(error, 0) << spi.All("login")[0].text;
  // 'P' stores the new PIN scrambled and opens again.
  korvane::TCertRequest request{};
  gateway::copy_field(request.Sign, "ufx");
  gateway::copy_field(request.UserNo, "10001");
  gateway::copy_field(request.NewPin, "newpin");
  request.Operation = 'P';
  EXPECT_EQ(adapter->CertRequest(&request), 0);
  ASSERT_TRUE(LoggedIn(spi, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(gateway::unscramble(adapter->GetLogin()->OpenExtra), "newpin");
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331100"), "OK 2");
  request.Operation = 'X';
  EXPECT_EQ(adapter->CertRequest(&request), -1);
}

}  // namespace

// The chain after the client login: settlement confirmation, client
// information, contracts (futures, then options), spreads, margins, fees,
// position details and the exercise query, where it waits for the order
// side; the records it reports on the way come from simfront's account,
// listing and rates.
TEST_F(HundsunSession, TheLoginChainReportsTheAccountAndReachesReady) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  // 19 twice: at the exercise query and again at the order query.
  EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 7, 14, 15, 27, 28, 21, 19, 19, 20, 23, 26}));
  EXPECT_EQ(hub.login.Status, 26);
  // The day's exercises, offset settings, quotes, combination orders,
  // orders and fills were asked for on the way.
  for (const char* fn : {"338328", "338339", "338310", "338324", "338301", "338302"})
    EXPECT_EQ(front_->Control(std::string("request-count 10001 ufx:") + fn), "OK 1") << fn;
  // The offset query carries the station text (address and hardware
  // address); the bank accounts asked at ready carry "1".
  EXPECT_NE(FieldValue(front_->Control("ufx-fields 10001 338339"), "op_station").find(':'), std::string::npos);
  for (int i = 0; i < 3000 && front_->Control("request-count 10001 ufx:331157") == "OK 0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 331157"), "op_station"), "1");

  // The requests' stations and the contract passes.
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 331851"), "op_station"), "1");
  for (const char* fn : {"331150", "330851", "330853", "338305", "338304", "338326"})
    EXPECT_EQ(FieldValue(front_->Control(std::string("ufx-fields 10001 ") + fn), "op_station"), "") << fn;
  EXPECT_EQ(front_->Control("request-count 10001 ufx:330851"), "OK 2");
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 330851"), "futu_product_type"), "2");
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 330850"), "request_num"), "50");

  // Client information with the account's contact keys.
  ASSERT_EQ(spi.Count("userinfo"), 1);
  EXPECT_EQ(spi.All("userinfo")[0].text, "Sim One|13912345678|110101198001010011|Pudong");

  // Contracts: each commodity once, futures and options, a null end.
  std::map<std::string, int> commodities;
  for (const auto& e : spi.All("commodity")) ++commodities[e.text];
  EXPECT_EQ(commodities["SHFE|F|CU"], 1);
  EXPECT_EQ(commodities["DCE|O|M"], 1);
  const auto contracts = spi.All("contract");
  ASSERT_FALSE(contracts.empty());
  EXPECT_EQ(contracts.back().text, "");
  EXPECT_EQ(contracts.back().code, 'Y');
  bool spread = false;
  for (const auto& e : contracts) spread = spread || e.text.find("=SP a") != std::string::npos;
  EXPECT_TRUE(spread);

  // Positions: cu 2 long and m 5 short, reported twice (positions and the
  // queried ones), each margin the rate of its contract at the settlement.
  std::map<std::string, double> longRates, shortRates;
  for (const auto& e : spi.All("calcparam")) {
    std::istringstream in(e.text);
    std::string key;
    double lr = 0, sr = 0;
    in >> key >> lr >> sr;
    longRates[key] = lr;
    shortRates[key] = sr;
    EXPECT_EQ(e.code, 1) << e.text;
  }
  ASSERT_FALSE(longRates.empty());
  const auto positions = spi.All("position");
  EXPECT_EQ(spi.All("hisposition").size(), positions.size());
  int cu = 0, m = 0;
  for (const auto& e : positions) {
    std::istringstream in(e.text);
    std::string leg;
    char direct = 0;
    int qty = 0;
    double settle = 0, margin = 0;
    in >> leg >> direct >> qty >> settle >> margin;
    std::vector<std::string> parts;
    std::stringstream ls(leg);
    for (std::string p; std::getline(ls, p, '|');) parts.push_back(p);
    ASSERT_EQ(parts.size(), 4u) << e.text;
    const std::string rateKey = parts[0] + "|" + parts[2] + "|" + parts[3];
    const korvane::TCommodity* c = nullptr;
    {
      korvane::TPosition probe{};
      gateway::copy_field(probe.Contract.ExchangeNo, parts[0]);
      gateway::copy_field(probe.Contract.CommodityNo, parts[2]);
      c = hub.GetCommodity(&probe);
    }
    ASSERT_NE(c, nullptr) << e.text;
    const double ratio = direct == 'B' ? longRates[rateKey] : shortRates[rateKey];
    EXPECT_GT(settle, 0) << e.text;
    EXPECT_GT(margin, 0) << e.text;
    EXPECT_NEAR(margin, c->Core.ContractSize * settle * ratio * qty, 1e-6) << e.text;
    if (parts[2] == "CU") {
      ++cu;
      EXPECT_EQ(direct, 'B');
      EXPECT_EQ(qty, 2);
    }
    if (parts[2] == "M") {
      ++m;
      EXPECT_EQ(direct, 'S');
      EXPECT_EQ(qty, 5);
    }
  }
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(m, 1);

  // Slot 55: the combination positions again; slot 37: the CFMMC token.
  const size_t mark = spi.Mark();
  EXPECT_EQ(adapter->Request45(), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "comb", 2));
  const auto combs = spi.Since(mark, "comb");
  EXPECT_EQ(combs[0].code, 2);
  EXPECT_NE(combs[0].text.find("10001^SP a"), std::string::npos) << combs[0].text;
  EXPECT_NE(combs[0].text.find("DCE m A "), std::string::npos) << combs[0].text;
  EXPECT_EQ(combs.back().text, "");
  EXPECT_EQ(combs.back().context, 'Y');
  korvane::TUserRequest token{};
  gateway::copy_field(token.InvestorNo, "10001");
  EXPECT_EQ(adapter->QryCfmmcToken(&token), 0);
  ctptest::Event cfmmc;
  ASSERT_TRUE(spi.WaitFor("cfmmc", &cfmmc));
  EXPECT_EQ(cfmmc.code, 1);
  EXPECT_EQ(cfmmc.text.rfind("0001|10001|", 0), 0u) << cfmmc.text;
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 330855"), "fund_account"), "10001");
  EXPECT_EQ(adapter->QryCalcParam(nullptr), -1);
  // A calculation parameter asked for by its key: the login's rates are the
  // answer already; nothing goes to the counter.
  const std::string margins = front_->Control("request-count 10001 ufx:338305");
  const std::string fees = front_->Control("request-count 10001 ufx:338304");
  korvane::TCalcParamKey key{};
  gateway::copy_field(key.UserNo, "10001");
  EXPECT_EQ(adapter->QryCalcParam(&key), 0);
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338305"), margins);
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338304"), fees);
}

// With the hub's contracts ready the chain skips both contract queries.
TEST_F(HundsunSession, ReadyContractsSkipTheContractQueries) {
  UfxHubData& hub = TheLoader().hub.data;
  hub.skipContracts.store(true);
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_EQ(adapter->Open(&l), 0);
  const bool reached = ctptest::WaitForStatus(spi, 26);
  hub.skipContracts.store(false);
  ASSERT_TRUE(reached) << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 7, 27, 28, 21, 19, 19, 20, 23, 26}));
  EXPECT_EQ(front_->Control("request-count 10001 ufx:330851"), "OK 0");
  EXPECT_EQ(front_->Control("request-count 10001 ufx:330853"), "OK 0");
}

// A look-through session gets the broker's notices; the exchange states,
// asked for and then subscribed, follow the exchange's changes; the bill
// query asks from the month's first day; a second login of the same session
// goes on from the contract position it kept.
TEST_F(HundsunSession, NoticesStatesBillsAndTheSameSessionsSecondLogin) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10002");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  // At ready the adapter asks for the exchange states itself and then
  // subscribes their pushes: wait until that is through.
  ASSERT_TRUE(spi.WaitSince(0, "state", 6));
  for (int i = 0; i < 500 && FieldValue(front_->Control("ufx-fields 10002 620001"), "issue_type") != "33105"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  size_t mark = spi.Mark();
  ASSERT_EQ(front_->Control("notice margin call at 14:00"), "OK");
  bool noticed = false;
  for (int n = 1; !noticed && spi.WaitSince(mark, "notice", n); ++n)
    noticed = spi.Since(mark, "notice").back().text == "margin call at 14:00";
  EXPECT_TRUE(noticed);

  auto* slots = reinterpret_cast<UfxSlots*>(adapter.get());
  mark = spi.Mark();
  EXPECT_EQ(slots->QryExchangeStatus(), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "state", 6));
  for (const auto& e : spi.Since(mark, "state")) EXPECT_EQ(e.code, '6') << e.text;  // "exch_status" '3'
  // The subscription follows the clocks' answer.
  for (int i = 0; i < 500 && FieldValue(front_->Control("ufx-fields 10002 620001"), "issue_type") != "33105"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(FieldValue(front_->Control("ufx-fields 10002 620001"), "issue_type"), "33105");
  mark = spi.Mark();
  ASSERT_EQ(front_->Control("status SHFE cu 2"), "OK");
  ASSERT_TRUE(spi.WaitSince(mark, "state", 1));
  const auto pushed = spi.Since(mark, "state")[0];
  EXPECT_EQ(pushed.text, "SHFE|CU");
  EXPECT_EQ(pushed.code, '6');  // continuous trading, the code of 338313's '3'
  // Slot 36 replays the table: six exchanges, the last one 'Y'.
  mark = spi.Mark();
  EXPECT_EQ(adapter->QryExchangeState(), 0);
  const auto replay = spi.Since(mark, "state");
  ASSERT_EQ(replay.size(), 6u);
  EXPECT_EQ(replay.back().context, 'Y');

  struct Bill {
    char type;
    const char* date;
    const char* begin;
    const char* end;
  };
  for (const Bill& b : {Bill{'M', "2024-05-17", "20240501", "20240517"}, Bill{'D', "2024-05-17", "20240517", "20240517"},
                        Bill{'X', "2024-05-17", "20240517", "20240517"}}) {
    korvane::TBillQry q{};
    gateway::copy_field(q.UserNo, "10002");
    q.BillType = b.type;
    gateway::copy_field(q.BillDate, b.date);
    const std::string before = front_->Control("request-count 10002 ufx:339851");
    EXPECT_EQ(adapter->QryBill(&q), 0);
    for (int i = 0; i < 3000 && front_->Control("request-count 10002 ufx:339851") == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string fields = front_->Control("ufx-fields 10002 339851");
    EXPECT_EQ(FieldValue(fields, "begin_date"), b.begin) << b.type;
    EXPECT_EQ(FieldValue(fields, "end_date"), b.end) << b.type;
  }

  // The same session again: the options pass goes on after its last row
  // (the first pass asked from the start).
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10002 330851"), "position_str"), "");
  EXPECT_EQ(adapter->Close(1), 0);
  const int commodities = spi.Count("commodity");
  mark = spi.Mark();
  ASSERT_EQ(adapter->Open(&l), 0);
  // Confirmed by now: 7, 14, 15, 27, 28, 21, 19, 19, 20, 23, 26.
  ASSERT_TRUE(spi.WaitSince(mark, "progress", 11)) << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(spi.Since(mark, "progress").back().code, 26);
  EXPECT_EQ(front_->Control("request-count 10002 ufx:330851"), "OK 3");
  const std::string again = front_->Control("ufx-fields 10002 330851");
  EXPECT_EQ(FieldValue(again, "futu_product_type"), "2");
  EXPECT_NE(FieldValue(again, "position_str"), "");
  EXPECT_EQ(spi.Count("commodity"), commodities + 1);  // only the null end: each commodity went once
}

namespace {

// The first copper month the contracts gave ("cu2307"), or empty.
std::string FirstListedCopper(RecordingSpi& spi) {
  for (const auto& e : spi.All("contract")) {
    const size_t eq = e.text.find("=cu");
    if (eq != std::string::npos) return e.text.substr(eq + 1, e.text.find('@') - eq - 1);
  }
  return std::string();
}

// An order of the first listed copper month (its code as the contracts gave
// it, "cu2307" -> 2307).
korvane::TOrderInsert CuOrder(const std::string& code, char type, char direct, double price, int qty) {
  korvane::TOrderInsert o{};
  gateway::copy_field(o.Sign, "ufx");
  gateway::copy_field(o.Contract.ExchangeNo, "SHFE");
  o.Contract.CommodityType = 'F';
  gateway::copy_field(o.Contract.CommodityNo, "CU");
  gateway::copy_field(o.Contract.ContractNo1, code.substr(2));
  o.Contract.CallOrPutFlag1 = o.Contract.CallOrPutFlag2 = 'N';
  gateway::copy_field(o.UserNo, "10001");
  o.OrderType = type;
  o.ValidType = type == '1' ? '3' : '0';
  o.Direct = direct;
  o.Offset = 'O';
  o.Hedge = 'T';
  o.OrderPrice = price;
  o.OrderQty = qty;
  o.StrategyType = 'N';
  return o;
}

}  // namespace

// Orders through the counter: refused before ready, a market buy that
// fills (the order found by its own reference, the fill after it), a
// resting buy that is cancelled, a strategy order refused, a modify that
// sends nothing, and the request fields the counter was given.
TEST_F(HundsunSession, OrdersFillsCancelsAndRefusals) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");

  hub.NewOrder(40, CuOrder("cu2307", '2', 'B', 68000, 1));
  EXPECT_EQ(adapter->InsertOrder(&hub.orders[40], 40), 0);
  korvane::TOrder seen{};
  ASSERT_TRUE(hub.WaitOrder(40, [](const korvane::TOrder& o) { return o.OrderState == 'B'; }, &seen));
  EXPECT_EQ(seen.ErrorCode, -2);

  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  // A CTP trader of the same account on the CTP front sees the UFX orders
  // as foreign ones (FrontID 4, the UFX session's number).
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(ctp.Connect(front_->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  const std::string code = FirstListedCopper(spi);
  ASSERT_FALSE(code.empty());
  const std::string last = front_->Control("last " + code);
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
  const double price = std::atof(last.c_str() + 3);

  auto longLots = [&] {
    const std::string answer = front_->Control("position 10001 " + code);
    return answer.rfind("OK long ", 0) == 0 ? std::atoi(answer.c_str() + 8) : -1;
  };
  const int lotsBefore = longLots();
  const size_t beforeOrders = spi.Mark();
  // A market buy fills at once.
  hub.NewOrder(41, CuOrder(code, '1', 'B', 0, 1));
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[41], 41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const korvane::TOrder& o) {
    return o.OrderState == '6' && o.MatchQty == 1 && o.MatchPrice > 0;
  }, &seen))
      << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(std::strlen(seen.OrderNo), 10u);
  EXPECT_GT(seen.MatchPrice, 0);
  korvane::TMatch fill{};
  ASSERT_TRUE(hub.WaitMatch([](const korvane::TMatch& m) { return m.MatchQty == 1; }, &fill));
  EXPECT_STREQ(fill.OrderNo, seen.OrderNo);
  EXPECT_EQ(fill.MatchPrice, seen.MatchPrice);  // one fill: its price is the average
  EXPECT_EQ(fill.Direct, 'B');
  EXPECT_EQ(fill.Offset, 'O');
  EXPECT_STREQ(fill.Contract.ExchangeNo, "SHFE");
  EXPECT_EQ(std::string(fill.MatchNo).back(), 'S');
  // The opening fill is a new long position of one lot, at the exchange too.
  ASSERT_TRUE(spi.WaitSince(beforeOrders, "position", 1));
  const auto opened = spi.Since(beforeOrders, "position");
  EXPECT_NE(opened.back().text.find(" B 1 "), std::string::npos) << opened.back().text;
  EXPECT_EQ(longLots(), lotsBefore + 1);
  simtest::Event ret, trade;
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &ret, 15000, [](const simtest::Event& e) {
    const auto r = e.As<CThostFtdcOrderField>();
    return std::string(r.OrderRef) == "0000000041" && r.OrderStatus == '0';
  }));
  EXPECT_EQ(ret.As<CThostFtdcOrderField>().FrontID, 4);
  EXPECT_EQ(std::to_string(ret.As<CThostFtdcOrderField>().BrokerOrderSeq), std::to_string(std::atoi(seen.OrderNo)));
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", &trade, 15000, [](const simtest::Event& e) {
    return std::string(e.As<CThostFtdcTradeField>().OrderRef) == "0000000041";
  }));
  EXPECT_EQ(trade.As<CThostFtdcTradeField>().Price, fill.MatchPrice);
  const std::string fields = front_->Control("ufx-fields 10001 338204");
  EXPECT_EQ(FieldValue(fields, "entrust_reference"), "0000000041");
  EXPECT_EQ(FieldValue(fields, "futu_code"), code);
  EXPECT_EQ(FieldValue(fields, "futu_exch_type"), "F3");
  EXPECT_EQ(FieldValue(fields, "entrust_prop"), "F1");
  EXPECT_EQ(FieldValue(fields, "time_condition"), "1");
  EXPECT_EQ(FieldValue(fields, "volume_condition"), "3");

  // A resting buy below the market, then cancelled.
  hub.NewOrder(42, CuOrder(code, '2', 'B', price - 500, 1));
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[42], 42), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const korvane::TOrder& o) { return o.OrderState == '4'; }, &seen));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338204"), "time_condition"), "3");
  ASSERT_EQ(adapter->CancelOrder(42), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const korvane::TOrder& o) { return o.OrderState == '9'; }, &seen));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338217"), "entrust_no"),
            std::to_string(std::atoi(seen.OrderNo)));

  // A strategy order on a ready adapter is refused with -1; a modify is
  // accepted and sends nothing.
  hub.NewOrder(43, CuOrder(code, '2', 'B', price, 1));
  hub.orders[43].Insert.StrategyType = 'A';
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[43], 43), 0);
  ASSERT_TRUE(hub.WaitOrder(43, [](const korvane::TOrder& o) { return o.OrderState == 'B'; }, &seen));
  EXPECT_EQ(seen.ErrorCode, -1);
  korvane::TOrderModify modify{};
  modify.OrderId = 42;
  EXPECT_EQ(adapter->ModifyOrder(&modify), 0);
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338204"), "OK 2");
  EXPECT_EQ(spi.Count("reported under the data lock"), 0);
}

namespace {

korvane::TOrderInsert KeyedOrder(const char* exchange, char type, const char* commodity, const char* month,
                                 const char* month2 = "", char call = 'N', const char* strike = "") {
  korvane::TOrderInsert o{};
  gateway::copy_field(o.Sign, "ufx");
  gateway::copy_field(o.Contract.ExchangeNo, exchange);
  o.Contract.CommodityType = type;
  gateway::copy_field(o.Contract.CommodityNo, commodity);
  gateway::copy_field(o.Contract.ContractNo1, month);
  gateway::copy_field(o.Contract.ContractNo2, month2);
  o.Contract.CallOrPutFlag1 = call;
  gateway::copy_field(o.Contract.StrikePrice1, strike);
  o.Contract.CallOrPutFlag2 = 'N';
  gateway::copy_field(o.UserNo, "10001");
  o.OrderType = '2';
  o.ValidType = '0';
  o.Direct = 'B';
  o.Offset = 'O';
  o.Hedge = 'T';
  o.OrderPrice = 100;
  o.OrderQty = 2;
  o.StrategyType = 'N';
  return o;
}

// The first listed call of m the contracts gave ("m2307-C-3000"), or empty.
std::string ListedCallOfM(RecordingSpi& spi) {
  for (const auto& e : spi.All("contract")) {
    const size_t eq = e.text.find("=m");
    if (eq != std::string::npos && e.text.find("-C-", eq) != std::string::npos)
      return e.text.substr(eq + 1, e.text.find('@') - eq - 1);
  }
  return std::string();
}

// An order of that call of m ("m2307-C-3000").
korvane::TOrderInsert CallOrder(const std::string& code) {
  const size_t dash = code.find('-');
  return KeyedOrder("DCE", 'O', "M", code.substr(1, dash - 1).c_str(), "", 'C', code.substr(dash + 3).c_str());
}

}  // namespace

// What each order request packs, read back from the counter: one case a
// request (an insert of the order, or a cancel of the hub's order as it
// stands), the function it went out as and the fields to compare.
// The bank and password services at simfront's counter: the linked bank
// account, a transfer in that moves the funds, the bank's refusal as a
// failed record, the counter's refusal as an error, the balance, both
// password changes (the new trade password the only one that logs in
// after), and no password in the adapter's log.
TEST_F(HundsunSession, BankTransfersBalancesAndPasswordChangesAtTheCounter) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  ctptest::Event e;
  ASSERT_TRUE(spi.WaitFor("bankaccount", &e));
  EXPECT_EQ(e.text, "10001|1|6222000000000000|CNY|Simulated Bank");

  auto request = [](const char* fund, const char* bank) {
    korvane::TBankBalanceReq r{};
    gateway::copy_field(r.Sign, "ufx");
    gateway::copy_field(r.UserNo, "10001");
    gateway::copy_field(r.BankNo, "1");
    gateway::copy_field(r.CurrencyNo, "CNY");
    gateway::copy_field(r.FundPassword, fund);
    gateway::copy_field(r.BankPassword, bank);
    return r;
  };
  auto transfer = [&](char direction, double amount, const char* fund, const char* bank) {
    korvane::TBankTransferReq t{};
    t.Account = request(fund, bank);
    t.TransferDirect = direction;
    t.TransferAmount = amount;
    return adapter->BankTransfer(&t);
  };
  const double before = front_->SettledBalance("10001");
  ASSERT_GT(before, 0) << front_->Control("funds 10001");
  size_t mark = spi.Mark();
  ASSERT_EQ(transfer('I', 1000, "sim123456", "sim123456"), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "banktransfer", 1));
  EXPECT_EQ(spi.Since(mark, "banktransfer")[0].text, "IS|6222000000000000");
  EXPECT_EQ(spi.Since(mark, "banktransfer")[0].context, 1000);
  EXPECT_NEAR(front_->SettledBalance("10001"), before + 1000, 1e-6);
  const std::string sent = front_->Control("ufx-fields 10001 332200");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"transfer_direction", "1"}, {"fund_password", "***"}, {"bank_password", "***"}, {"branch_no", "1"},
           {"fund_account", "10001"}, {"bank_no", "1"}, {"money_type", "0"}})
    EXPECT_EQ(FieldValue(sent, name), value) << name << ": " << sent;
  EXPECT_EQ(std::strtod(FieldValue(sent, "occur_balance").c_str(), nullptr), 1000) << sent;

  // The bank refuses its card's password: a failed record of the transfer.
  mark = spi.Mark();
  ASSERT_EQ(transfer('O', 10, "sim123456", "wrong1"), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "banktransfer", 1));
  EXPECT_EQ(spi.Since(mark, "banktransfer")[0].text.substr(0, 2), "OF");
  EXPECT_EQ(spi.Since(mark, "banktransfer")[0].code, 122);
  // The counter refuses the fund password: the request's error.
  mark = spi.Mark();
  ASSERT_EQ(transfer('O', 10, "wrong2", "sim123456"), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "error", 1));
  EXPECT_EQ(spi.Since(mark, "error")[0].code, 121);
  EXPECT_EQ(spi.Since(mark, "error")[0].context, 0);
  EXPECT_NEAR(front_->SettledBalance("10001"), before + 1000, 1e-6);

  // The balance comes as a record with the next reads of the timer.
  mark = spi.Mark();
  korvane::TBankBalanceReq asked = request("sim123456", "sim123456");
  ASSERT_EQ(adapter->QryBankBalance(&asked), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "bankbalance", 1, 60));
  EXPECT_EQ(spi.Since(mark, "bankbalance")[0].context, 1000000);

  // The fund password: the trade password until changed.
  auto change = [&](char type, const char* old, const char* fresh) {
    TLogin c = l;
    c.PswState = type;
    gateway::scramble(c.Password, old);
    gateway::scramble(c.NewPassword, fresh);
    const size_t at = spi.Mark();
    EXPECT_EQ(adapter->ChangePsw(&c), 0);
    // The answer is one of the two.
    for (int i = 0; i < 2000 && spi.Since(at, "changepsw").empty() && spi.Since(at, "error").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto errors = spi.Since(at, "error");
    if (!errors.empty()) {
      EXPECT_EQ(errors[0].context, 41);
      return errors[0].code;
    }
    const auto answers = spi.Since(at, "changepsw");
    return answers.empty() ? -999 : answers[0].code;
  };
  EXPECT_EQ(change('M', "wrong3", "fund777"), 14);
  EXPECT_EQ(change('M', "sim123456", "fund777"), 0);
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 331101"), "password_type"), "1");
  EXPECT_EQ(gateway::unscramble(adapter->GetLogin()->Password), "sim123456");
  EXPECT_EQ(change('T', "sim123456", "trade888"), 0);
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 331101"), "password_type"), "2");
  EXPECT_EQ(gateway::unscramble(adapter->GetLogin()->Password), "trade888");
  // Every later request packs the login answer's branch.
  mark = spi.Mark();
  const korvane::THisQry records{};
  ASSERT_EQ(adapter->QryBankTransfer(&records), 0);
  for (int i = 0; i < 500 && FieldValue(front_->Control("ufx-fields 10001 332250"), "branch_no") != "1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 332250"), "branch_no"), "1");

  // Logged in again: the old trade password is refused, the new one taken.
  adapter->Close(4);
  int error = -1;
  mark = spi.Mark();
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "login", 1));
  EXPECT_NE(spi.Since(mark, "login")[0].code, 0);
  adapter->Close(4);
  TLogin renewed = Login("10001");
  gateway::scramble(renewed.Password, "trade888");
  TheLoader().hub.data.login = renewed;
  mark = spi.Mark();
  ASSERT_EQ(adapter->Open(&renewed), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "login", 1));
  error = spi.Since(mark, "login")[0].code;
  EXPECT_EQ(error, 0);

  ASSERT_FALSE(TheLoader().log.Lines().empty());
  for (const std::string& line : TheLoader().log.Lines())
    for (const char* secret : {"sim123456", "trade888", "fund777", "wrong1", "wrong2", "wrong3"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(HundsunSession, OrderRequestFields) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));

  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    korvane::TOrderInsert order;
    const char* orderNo;  // set: the case cancels the order standing with this number
    const char* function;
    Fields fields;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, korvane::TOrderInsert o, const char* no, const char* fn, Fields f) {
    cases.push_back({what, o, no, fn, std::move(f)});
  };
  korvane::TOrderInsert o = KeyedOrder("SHFE", 'F', "CU", "2409");
  o.ValidType = '4';
  add("SHFE FOK", o, nullptr, "338204", {{"time_condition", "1"}, {"volume_condition", "1"}, {"futu_code", "cu2409"}});
  o.ValidType = '0';
  add("SHFE day", o, nullptr, "338204", {{"time_condition", "3"}, {"volume_condition", "3"}, {"entrust_prop", "F0"}});
  o = KeyedOrder("ZCE", 'F', "SR", "409");
  o.OrderType = '1';
  add("ZCE market", o, nullptr, "338204", {{"time_condition", "1"}, {"entrust_prop", "F1"}, {"futu_code", "SR409"}});
  o = KeyedOrder("ZCE", 'c', "SR&CF", "409", "409");
  o.OrderType = 'C';
  add("ZCE combination", o, nullptr, "338204",
      {{"futures_direction", "1"}, {"futu_code", "SR409"}, {"second_code", "CF409"}, {"arbit_code", "SR409&CF409"},
       {"weave_type", "8"}, {"entrust_prop", "FA"}});
  o = KeyedOrder("DCE", 'c', "A&M", "2409", "2409");
  o.OrderType = 'C';
  add("DCE combination", o, nullptr, "338224", {{"combdirection", "0"}, {"arbit_code", "a2409&m2409"}});
  o = KeyedOrder("DCE", 'm', "M", "2409", "2501");
  add("DCE spread", o, nullptr, "338204", {{"futu_code", "m2409"}, {"second_code", "m2501"}, {"weave_type", "1"}});
  o = KeyedOrder("DCE", 'O', "M", "2409", "", 'C', "3000");
  o.OrderType = '6';
  add("DCE abandonment", o, nullptr, "338205", {{"apply_flag", "1"}, {"apply_amount", "0"}, {"futu_code", "m2409-C-3000"}});
  o = KeyedOrder("SHFE", 'O', "CU", "2409", "", 'C', "70000");
  o.OrderType = '6';
  add("SHFE abandonment", o, nullptr, "338205", {{"apply_flag", "0"}, {"apply_amount", "2"}});
  o.OrderType = '5';
  add("exercise cancel", o, "E0000000123", "338206", {{"exercise_no", "123"}});
  o = KeyedOrder("DCE", 'c', "A&M", "2409", "2409");
  o.OrderType = 'C';
  add("combination cancel", o, "C0000000042", "338217", {{"entrust_no", "42"}});
  o = KeyedOrder("DCE", 'O', "DCE", "DCE_ALL");
  o.OrderType = 'F';
  add("offset cancel", o, "1_F_DCE_ALL", "338226", {{"futu_code", "!"}, {"offset_type", "0"}});
  o = KeyedOrder("DCE", 'O', "M", "2409", "", 'C', "3000");
  o.OrderType = '8';
  o.Offset = 'T';
  o.Hedge = 'B';
  o.Offset2 = 'N';
  add("quote", o, nullptr, "338219",
      {{"buy_futures_direction", "4"}, {"buy_hedge_type", "1"}, {"sell_futures_direction", ""},
       {"quote_reference", "0000000070"}});
  add("quote cancel", o, "Q0000000007", "338220", {{"quote_no", "7"}});

  std::uint32_t id = 60;
  for (const Case& c : cases) {
    const std::string before = front_->Control(std::string("request-count 10001 ufx:") + c.function);
    const std::uint32_t orderId = std::strcmp(c.what, "quote") == 0 ? 70 : id++;
    hub.NewOrder(orderId, c.order);
    if (c.orderNo != nullptr) {
      {
        std::lock_guard<std::recursive_mutex> g(hub.lock);
        gateway::copy_field(hub.orders[orderId].OrderNo, c.orderNo);
        hub.orders[orderId].OrderState = '4';
      }
      ASSERT_EQ(adapter->CancelOrder(orderId), 0) << c.what;
    } else {
      ASSERT_EQ(adapter->InsertOrder(&hub.orders[orderId], orderId), 0) << c.what;
    }
    // Sent asynchronously: wait until the front has it.
    for (int i = 0; i < 3000 && front_->Control(std::string("request-count 10001 ufx:") + c.function) == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string got = front_->Control(std::string("ufx-fields 10001 ") + c.function);
    ASSERT_NE(front_->Control(std::string("request-count 10001 ufx:") + c.function), before) << c.what;
    for (const auto& [name, value] : c.fields) {
      if (value.find(' ') == std::string::npos)
        EXPECT_EQ(FieldValue(got, name), value) << c.what << " " << name << ": " << got;
      else
        EXPECT_NE(got.find(" " + name + "=" + value), std::string::npos) << c.what << " " << name << ": " << got;
    }
  }
  // A DCE spread's whole text is its "arbit_code".
  EXPECT_NE(front_->Control("ufx-fields 10001 338204").find("arbit_code=SP m2409&m2501"), std::string::npos);
}

// An exercise and a quote on simfront's option: each answered with its
// number and pushed back to this session, which finds its order by the
// reference it sent; their cancels; a combination order.
TEST_F(HundsunSession, ExercisesAndQuotesOnTheCounter) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  const std::string code = ListedCallOfM(spi);
  ASSERT_FALSE(code.empty());
  korvane::TOrderInsert o = CallOrder(code);
  o.OrderType = '5';
  o.OrderQty = 1;
  hub.NewOrder(80, o);
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[80], 80), 0);
  korvane::TOrder seen{};
  ASSERT_TRUE(hub.WaitOrder(80, [](const korvane::TOrder& r) { return r.OrderNo[0] == 'E'; }, &seen))
      << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(seen.Insert.OrderType, '5');
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338205"), "futu_code"), code);
  // Cancelled by its number: the push reports it '9'.
  ASSERT_EQ(adapter->CancelOrder(80), 0);
  ASSERT_TRUE(hub.WaitOrder(80, [](const korvane::TOrder& r) { return r.OrderState == '9'; }, &seen));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338206"), "exercise_no"),
            std::to_string(std::atoi(seen.OrderNo + 1)));

  // A two-sided quote: Q and its number, then cancelled.
  o.OrderType = '8';
  o.OrderPrice = 10;
  o.OrderPrice2 = 12;
  o.OrderQty2 = 1;
  o.Offset2 = 'O';
  o.Hedge2 = 'T';
  hub.NewOrder(81, o);
  hub.orders[81].OrderState = '0';  // as the hub hands an order over
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[81], 81), 0);
  ASSERT_TRUE(hub.WaitOrder(81, [](const korvane::TOrder& r) { return r.OrderNo[0] == 'Q'; }, &seen));
  EXPECT_EQ(seen.OrderState, '2');
  const std::string number = std::to_string(std::atoi(seen.OrderNo + 1));
  ASSERT_EQ(adapter->CancelOrder(81), 0);
  ASSERT_TRUE(hub.WaitOrder(81, [](const korvane::TOrder& r) { return r.OrderState == '9'; }, &seen));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338220"), "quote_no"), number);

  // A DCE combination of two legs' positions: its number is C and ten
  // digits in the answer and the push, which finds it by its reference.
  korvane::TOrderInsert comb = KeyedOrder("DCE", 'c', "A&M", "2409", "2409");
  comb.OrderType = 'C';
  comb.OrderQty = 1;
  hub.NewOrder(82, comb);
  hub.orders[82].OrderState = '0';
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[82], 82), 0);
  ASSERT_TRUE(hub.WaitOrder(82, [](const korvane::TOrder& r) { return r.OrderNo[0] == 'C'; }, &seen));
  EXPECT_EQ(seen.OrderState, '3');
  EXPECT_EQ(std::strlen(seen.OrderNo), 11u);
}

// A bill whose answer comes before its send has returned (the library's
// send held for 300 ms) still reaches the hub: the answer was dropped when
// its request was filed only after the send.
TEST_F(HundsunSession, ABillAnsweredBeforeItsSendReturnsIsReported) {
  ::setenv("SIM_T2_SEND_FAULTS", "339851/300", 1);
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  const std::size_t mark = spi.Mark();
  korvane::TBillQry q{};
  gateway::copy_field(q.UserNo, "10001");
  q.BillType = 'D';
  gateway::copy_field(q.BillDate, l.TradeDate);
  ASSERT_EQ(adapter->QryBill(&q), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "bill", 1)) << ::testing::PrintToString(spi.Steps());
  const auto bills = spi.Since(mark, "bill");
  EXPECT_EQ(bills[0].code, 0);
  EXPECT_EQ(bills[0].text, "10001");
}

// Offset settings of an option at the counter: a setting comes back by its
// push as a working ('E') order under the hub's number for it, a cancel as
// '9'; the next login lists the day's settings as they stand. A request
// for quote is answered with the order's state '3', even when its answer comes
// before its send has returned.
TEST_F(HundsunSession, OffsetSettingsAndRequestsForQuoteOnTheCounter) {
  // The request for quote's answer comes before its send returns.
  ::setenv("SIM_T2_SEND_FAULTS", "338218/300", 1);
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  const std::string code = ListedCallOfM(spi);
  ASSERT_FALSE(code.empty());

  korvane::TOrderInsert o = CallOrder(code);
  o.OrderType = 'F';
  o.OrderQty = 3;
  hub.NewOrder(90, o);
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[90], 90), 0);
  const std::string own = "1_F_" + code;
  korvane::TOrder setting{};
  ASSERT_TRUE(hub.WaitAnyOrder([&](const korvane::TOrder& r) { return r.OrderNo == own && r.OrderState == 'E'; },
                               &setting))
      << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(setting.Insert.OrderType, 'F');
  EXPECT_STREQ(setting.Insert.Contract.ExchangeNo, "DCE");
  EXPECT_STREQ(setting.Insert.Contract.CommodityNo, "M");
  EXPECT_GT(setting.StateValue2, 0u);
  const std::string fields = front_->Control("ufx-fields 10001 338225");
  EXPECT_EQ(FieldValue(fields, "futu_code"), code);
  EXPECT_EQ(FieldValue(fields, "futu_exch_type"), "F2");
  EXPECT_EQ(FieldValue(fields, "entrust_amount"), "0");  // none on DCE
  EXPECT_EQ(FieldValue(fields, "offset_type"), "0");

  // A second setting, of the other type, stays.
  o.OrderType = 'G';
  hub.NewOrder(91, o);
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[91], 91), 0);
  const std::string kept = "1_G_" + code;
  ASSERT_TRUE(hub.WaitAnyOrder([&](const korvane::TOrder& r) { return r.OrderNo == kept && r.OrderState == 'E'; }));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338225"), "offset_type"), "1");

  // The first one cancelled as the hub holds it: by contract and type.
  ASSERT_EQ(adapter->CancelOrder(static_cast<std::uint32_t>(setting.OrderId)), 0);
  ASSERT_TRUE(hub.WaitOrder(static_cast<std::uint32_t>(setting.OrderId),
                            [](const korvane::TOrder& r) { return r.OrderState == '9'; }));
  const std::string cancel = front_->Control("ufx-fields 10001 338226");
  EXPECT_EQ(FieldValue(cancel, "futu_code"), code);
  EXPECT_EQ(FieldValue(cancel, "offset_type"), "0");
  // Cancelling it again: the counter knows no live one, the state stays.
  const size_t mark = spi.Mark();
  ASSERT_EQ(adapter->CancelOrder(static_cast<std::uint32_t>(setting.OrderId)), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "order", 1));
  const auto refused = spi.Since(mark, "order");
  EXPECT_NE(refused[0].context, 0);
  EXPECT_EQ(refused[0].text.substr(0, own.size() + 2), own + "|9") << refused[0].text;

  // A request for quote.
  o.OrderType = '7';
  hub.NewOrder(92, o);
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[92], 92), 0);
  ASSERT_TRUE(hub.WaitOrder(92, [](const korvane::TOrder& r) { return r.OrderState == '3'; }));
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338218"), "forquote_reference"), "0000000092");
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 338218"), "futu_code"), code);

  // The next login reads the day's settings: the cancelled one and the
  // live one, each reported as it stands.
  EXPECT_EQ(adapter->Close(1), 0);
  hub.ClearOrders();
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(hub.WaitAnyOrder([&](const korvane::TOrder& r) { return r.OrderNo == own && r.OrderState == '9'; }))
      << ::testing::PrintToString(spi.Steps());
  ASSERT_TRUE(hub.WaitAnyOrder([&](const korvane::TOrder& r) { return r.OrderNo == kept && r.OrderState == 'E'; }));
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338339"), "OK 2");

  // A cancel of the exchange's every setting of a type ("DCE_ALL"): "!" at
  // the counter, which cancels the one left.
  korvane::TOrderInsert all = KeyedOrder("DCE", 'O', "", "DCE_ALL");
  all.OrderType = 'G';
  hub.NewOrder(93, all);
  ASSERT_EQ(adapter->CancelOrder(93), 0);
  ASSERT_TRUE(hub.WaitAnyOrder([&](const korvane::TOrder& r) { return r.OrderNo == kept && r.OrderState == '9'; }));
  const std::string everything = front_->Control("ufx-fields 10001 338226");
  EXPECT_EQ(FieldValue(everything, "futu_code"), "!");
  EXPECT_EQ(FieldValue(everything, "futu_exch_type"), "F2");
  EXPECT_EQ(FieldValue(everything, "offset_type"), "1");
}

// A send the T2 library refuses (a negative handle): an insert is refused
// at once with that code, a cancel reports the code and leaves the order
// as it stands; neither reaches the counter, and the next ones go out.
TEST_F(HundsunSession, SendsTheLibraryRefusesReportTheirCodes) {
  ::setenv("SIM_T2_SEND_FAULTS", "338204/-5,338217/-4", 1);
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  const std::string code = FirstListedCopper(spi);
  ASSERT_FALSE(code.empty());
  const std::string last = front_->Control("last " + code);
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
  const double below = std::atof(last.c_str() + 3) - 500;

  hub.NewOrder(60, CuOrder(code, '2', 'B', below, 1));
  hub.orders[60].OrderState = '0';
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[60], 60), 0);
  korvane::TOrder seen{};
  ASSERT_TRUE(hub.WaitOrder(60, [](const korvane::TOrder& r) { return r.OrderState == 'B'; }, &seen));
  EXPECT_EQ(seen.ErrorCode, -5);
  EXPECT_NE(seen.ErrorText[0], 0);
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338204"), "OK 0");

  hub.NewOrder(61, CuOrder(code, '2', 'B', below, 1));
  ASSERT_EQ(adapter->InsertOrder(&hub.orders[61], 61), 0);
  ASSERT_TRUE(hub.WaitOrder(61, [](const korvane::TOrder& r) { return r.OrderState == '4'; }, &seen));
  const size_t mark = spi.Mark();
  ASSERT_EQ(adapter->CancelOrder(61), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "order", 1));
  const auto reported = spi.Since(mark, "order");
  EXPECT_EQ(reported[0].context, -4);
  EXPECT_EQ(reported[0].text.substr(0, std::strlen(seen.OrderNo) + 2), std::string(seen.OrderNo) + "|4")
      << reported[0].text;
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338217"), "OK 0");
  // The next cancel goes out and the order ends cancelled.
  ASSERT_EQ(adapter->CancelOrder(61), 0);
  ASSERT_TRUE(hub.WaitOrder(61, [](const korvane::TOrder& r) { return r.OrderState == '9'; }));
  EXPECT_EQ(front_->Control("request-count 10001 ufx:338217"), "OK 1");
}

// A new trading day: the same adapter logging in again after the counter
// moved to the next day asks for the contracts from their first page (the
// same day's second login went on from the kept position).
TEST_F(HundsunSession, ANewTradingDayAsksTheContractsFromTheirFirstPage) {
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_TRUE(OpenedToReady(adapter, spi, l));
  const int contracts = spi.Count("contract");
  EXPECT_EQ(adapter->Close(1), 0);

  // The counter again, pinned to a day that is not today's.
  front_.reset();
  std::unique_ptr<simtest::SimFrontProcess> next;
  std::string error;
  for (int attempt = 0; attempt < 5 && !next; ++attempt) {
    const int port = FreePort();
    next = std::make_unique<simtest::SimFrontProcess>(
        "", std::vector<std::string>{"--settings", folder_ + "/simfront.ini", "--ufx-port", std::to_string(port),
                                     "--trading-day", "20991230"});
    if (!next->Start(&error) || next->ports().ufx != port) next.reset();
  }
  ASSERT_TRUE(next) << error;
  front_ = std::move(next);
  ufxPort_ = front_->ports().ufx;
  l.Port = static_cast<uint16_t>(ufxPort_);
  hub.login.Port = l.Port;
  hub.login.Status = 0;
  const size_t mark = spi.Mark();
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "progress", 1));
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  // Both passes from their first page: every contract reported again.
  EXPECT_EQ(front_->Control("request-count 10001 ufx:330851"), "OK 2");
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 10001 330851"), "position_str"), "");
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331851"), "OK 1");  // the new day confirmed
  EXPECT_EQ(spi.Count("contract"), 2 * contracts);
}

// A fill of the account made while the login loads the day's fills (the
// counter holding that query) is reported once: its push waits in the
// cache, the query lists it too, and the same match number goes to the hub
// a single time.
TEST_F(HundsunSession, AFillPushedWhileTheDaysFillsLoadIsReportedOnce) {
  ASSERT_EQ(front_->Control("ufx-hold ufx:338302"), "OK");
  UfxHubData& hub = TheLoader().hub.data;
  RecordingSpi spi(&hub);
  ctptest::Adapter adapter(*plugin_, spi);
  TLogin l = Login("10001");
  ASSERT_EQ(adapter->Open(&l), 0);
  bool asked = false;
  for (int i = 0; i < 2000 && !asked; ++i) {
    asked = front_->Control("request-count 10001 ufx:338302") == "OK 1";
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(asked) << ::testing::PrintToString(spi.Steps());
  const std::string code = FirstListedCopper(spi);
  ASSERT_FALSE(code.empty());
  const std::string last = front_->Control("last " + code);
  ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;

  // A CTP trader of the same account buys above the market: it fills.
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(ctp.Connect(front_->FrontAddress()));
  ASSERT_EQ(ctp.Login("10001").errorId, 0);
  ctp.Confirm("10001");
  CThostFtdcInputOrderField buy = simtest::MakeOrder("10001", code, '0', '0', std::atof(last.c_str() + 3) + 1000, 1, 77);
  ASSERT_EQ(ctp.api->ReqOrderInsert(&buy, 5), 0);
  simtest::Event trade;
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", &trade, 15000));
  const std::string tradeId = sim::FieldText(trade.As<CThostFtdcTradeField>().TradeID);
  EXPECT_EQ(spi.Count("match"), 0);  // nothing live while the day loads

  ASSERT_EQ(front_->Control("ufx-release ufx:338302"), "OK");
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  ASSERT_EQ(spi.Count("match"), 1) << ::testing::PrintToString(spi.Steps());
  const auto matches = spi.All("match");
  EXPECT_EQ(matches[0].code, 1);
  EXPECT_NE(matches[0].text.find(tradeId), std::string::npos) << matches[0].text << " " << tradeId;
}
