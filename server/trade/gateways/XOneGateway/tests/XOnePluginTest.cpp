// XOneGateway installed in a temporary installation (its folder with the
// X-One library and the collector beside it, the error maps), loaded as a
// host loads it and initialised with a hub fake and a log fake: the entry
// points, one adapter and one log channel per creation, the operations it
// does not offer, and many create/free rounds.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "SimFrontProcess.h"
#include "CtpTestPlugin.h"
#include "RawTradeSpiStubs.h"
#include "korvane/LogApi.h"
#include "platform/Codepage.h"
#include "xone/XOneFields.h"

namespace {

using korvane::IRawTradeApi;

// The adapter's own slots after the 62 of the base.
class XOneSlots : public IRawTradeApi {
 public:
  virtual void OnForQuoteReply(const void* record, const XOneTradePlatform::CThostFtdcRspInfoField* info) = 0;  // 62
  virtual void OnReadyError(const void* record, const XOneTradePlatform::CThostFtdcRspInfoField* info) = 0;     // 63
  virtual void OnReadyError2(const void* record, const XOneTradePlatform::CThostFtdcRspInfoField* info) = 0;    // 64
  virtual void Trace(int kind, const void* record) = 0;                                                         // 65
};

class LogFake : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t* name, bool, bool, bool) override {
    std::lock_guard<std::mutex> g(lock);
    names.push_back(platform::FromWide(name));
    return reinterpret_cast<TLog*>(&names);
  }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  std::mutex lock;
  std::vector<std::string> names, lines;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    std::lock_guard<std::mutex> g(lock);
    asked.push_back(platform::FromWide(name) + " " + platform::FromWide(version));
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  std::mutex lock;
  std::vector<std::string> asked;
  ctptest::TestHubApi<ctptest::HubOrderData> hub;
  LogFake log;
};

class RecordingSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override { errors.push_back(*error); }
  std::vector<korvane::TErrorInfo> errors;
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}
// One plug-in for the whole program (it is loaded once, as a host would).
ctptest::Plugin& ThePlugin() {
  static ctptest::Plugin plugin("XOneGateway", &TheLoader(), "xonegateway");
  return plugin;
}

std::string ExpectedChannel() {
  char date[16];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  char name[96];
  std::snprintf(name, sizeof name, "XOneGateway/%s %08X 9.5.bin", date, static_cast<unsigned>(::getpid()));
  return name;
}

TEST(XOnePlugin, EntryPointsAndTheInitialisation) {
  ctptest::Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.install.handle(), nullptr) << dlerror();
  EXPECT_NE(plugin.mark, nullptr);
  EXPECT_NE(plugin.create, nullptr);
  EXPECT_NE(plugin.release, nullptr);
  EXPECT_EQ(dlsym(plugin.install.handle(), "OnPluginFree"), nullptr);
  // The hub is asked for at init (a presence test), once more per adapter by Init.
  std::lock_guard<std::mutex> g(TheLoader().lock);
  ASSERT_FALSE(TheLoader().asked.empty());
  EXPECT_EQ(TheLoader().asked.front(), "NativeGateway 9.x.0.1");
  // The X-One library and the collector are the ones beside the plug-in.
  for (const char* library : {"libxonetraderapi.so", "libdfitc_collect.so"}) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << library << " was not loaded with the plug-in";
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
    EXPECT_EQ(std::string(map->l_name), plugin.install.root() + "/server/plugins/XOneGateway/" + library);
    dlclose(handle);
  }
}

TEST(XOnePlugin, TwoCreationsGiveTwoAdaptersWithTheirOwnChannels) {
  ctptest::Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.create, nullptr);
  size_t before;
  {
    std::lock_guard<std::mutex> g(TheLoader().log.lock);
    before = TheLoader().log.names.size();
  }
  RecordingSpi spi;
  {
    ctptest::Adapter first(plugin, spi), second(plugin, spi);
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(first.get(), second.get());
    std::lock_guard<std::mutex> g(TheLoader().log.lock);
    ASSERT_EQ(TheLoader().log.names.size(), before + 2);
    EXPECT_EQ(TheLoader().log.names[before], ExpectedChannel());
    EXPECT_EQ(TheLoader().log.names[before + 1], ExpectedChannel());
    // A new adapter's login record is empty.
    EXPECT_EQ(first->GetLogin()->Sign[0], 0);
    EXPECT_EQ(first->GetLogin()->Status, 0);
  }
  plugin.release(nullptr);  // ignored
}

TEST(XOnePlugin, OperationsNotOfferedAnswerMinusOne) {
  ctptest::Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.create, nullptr);
  RecordingSpi spi;
  ctptest::Adapter adapter(plugin, spi);
  IRawTradeApi* a = adapter.get();
  ASSERT_NE(a, nullptr);
  korvane::TLogin login{};
  korvane::TOrder order{};
  korvane::TMatch match{};
  const std::vector<std::pair<const char*, int>> results = {
      {"Reserved4", a->Reserved4()},
      {"ModifyOrder", a->ModifyOrder(nullptr)}, {"MarkOrder", a->MarkOrder(&order)}, {"SuspendOrder", a->SuspendOrder(1)},
      {"ResumeOrder", a->ResumeOrder(1)}, {"InputOrder", a->InputOrder(&order)},
      {"RemoveOrder", a->RemoveOrder(&order)}, {"InputMatch", a->InputMatch(&match)},
      {"RemoveMatch", a->RemoveMatch(&match)}, {"InputExecute", a->InputExecute(&order)},
      {"BankTransfer", a->BankTransfer(nullptr)},
      {"QryMoney", a->QryMoney(nullptr)}, {"QryHisOrder", a->QryHisOrder(nullptr)},
      {"QryHisMatch", a->QryHisMatch(nullptr)},
      {"QryUserProxy", a->QryUserProxy()}, {"QryBankTransfer", a->QryBankTransfer(nullptr)},
      {"QryBankBalance", a->QryBankBalance(nullptr)}, {"QryDeepQuote", a->QryDeepQuote(nullptr)},
      {"QryCfmmcToken", a->QryCfmmcToken(nullptr)},
      {"QryCalcParam", a->QryCalcParam(nullptr)},
      {"CertRequest", a->CertRequest(nullptr)}, {"InsertExt1", a->InsertExt1(nullptr, 0)},
      {"QryOptionMargin", a->QryOptionMargin(nullptr)}, {"Request49", a->Request49()}};
  for (const auto& [name, result] : results) EXPECT_EQ(result, -1) << name;
  // The account services answer 0 with nothing to send: a password change
  // of no kind, a bill the pool will ask for, an empty exchange-state cache.
  EXPECT_EQ(a->ChangePsw(&login), 0);
  EXPECT_EQ(a->QryBill(nullptr), 0);
  EXPECT_EQ(a->QryExchangeState(), 0);
  // Orders are served: without a login an insert is answered here and a
  // cancel of an order the hub does not know sends nothing.
  EXPECT_EQ(a->InsertOrder(&order, 1), 0);
  EXPECT_EQ(a->CancelOrder(1), 0);
  EXPECT_EQ(a->SetSpi(&spi), 0);
  // The own slots: errors only while the login is ready (it is not).
  auto* slots = static_cast<XOneSlots*>(a);
  XOneTradePlatform::CThostFtdcRspInfoField refused{};
  refused.ErrorID = 16;
  slots->OnReadyError(nullptr, &refused);
  slots->OnReadyError2(nullptr, &refused);
  slots->OnForQuoteReply(nullptr, &refused);
  slots->Trace(5, nullptr);
  EXPECT_TRUE(spi.errors.empty());
}

// The installed plug-in logs in to simfront's X-One front and walks the
// chain to ready; the terminal information fits the hub's record.
class ProgressSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void OnLogin(IRawTradeApi*, const korvane::TLogin*, int error) override { add({"login", error}); }
  void OnInitProgress(IRawTradeApi*, const korvane::TLogin*, int error, int step) override {
    add({"progress", step, error});
  }
  void OnDisconnect(IRawTradeApi*, const korvane::TLogin*, int reason) override { add({"disconnect", reason}); }
};

TEST(XOnePlugin, ALoginOnSimfrontReachesReady) {
  ctptest::Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.create, nullptr);
  simtest::SimFrontProcess sim;
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  korvane::TLogin login{};
  gateway::copy_field(login.Sign, "xone");
  gateway::copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<uint16_t>(sim.ports().xone);
  gateway::copy_field(login.BrokerNo, "9999");
  gateway::copy_field(login.UserNo, "10001");
  gateway::scramble(login.Password, "sim123456");
  TheLoader().hub.data.login = login;
  ProgressSpi spi;
  {
    ctptest::Adapter adapter(plugin, spi);
    ASSERT_NE(adapter.get(), nullptr);
    ASSERT_EQ(adapter->Open(&login), 0);
    ASSERT_TRUE(ctptest::WaitForStatus(spi, 26));
    EXPECT_EQ(spi.All("login").size(), 1u);
    korvane::TSystemInfo info{};
    info.Data[520] = 0x5A;  // beyond the 520 bytes the collector is given
    EXPECT_EQ(adapter->GetSystemInfo(&info), 0);
    const std::int32_t length = info.Length;
    EXPECT_GT(length, 0);
    EXPECT_LE(length, 520);
    EXPECT_EQ(info.Data[520], 0x5A);
    EXPECT_EQ(adapter->Close(4), 0);
  }
  EXPECT_EQ(spi.Count("disconnect"), 0);
  // The flow files under the installation's server folder, by user and broker.
  bool flow = false;
  for (const auto& entry : std::filesystem::directory_iterator(plugin.install.root() + "/server/log"))
    flow = flow || entry.path().filename().string().rfind("xonegateway10001_9999", 0) == 0;
  EXPECT_TRUE(flow);
}

TEST(XOnePlugin, ManyCreateFreeRounds) {
  ctptest::Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.create, nullptr);
  for (int round = 0; round < 50; ++round) {
    void* api = plugin.create(nullptr);
    ASSERT_NE(api, nullptr);
    plugin.release(api);
  }
}

}  // namespace
