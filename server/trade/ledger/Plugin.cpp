// TradeLedger's entry points and its three event sinks: the trade hub's
// ITradeSpi and SharedServices' two notice interfaces. The sinks only post;
// the update thread applies.
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <korvane/PluginApi.h>

#include "LedgerLog.h"
#include "TableCenter.h"

namespace {

using namespace korvane;
using tradeledger::Origin;
using tradeledger::TableCenter;

int gLanguageId = 2052;
TModuleLoaderApi* gLoader = nullptr;
std::unique_ptr<TableCenter> gCenter;
std::mutex gCenterMutex;  // guards gCenter's creation and release

TableCenter* Center() { return gCenter.get(); }

void PostHub(std::uint32_t number, const void* record) {
  if (TableCenter* center = Center()) center->Post(number, record, Origin::kHub);
}
void PostShared(std::uint32_t number, const void* record) {
  if (TableCenter* center = Center()) center->Post(number, record, Origin::kShared);
}

bool StrategyTrigger(char type) { return type != '\0' && std::strchr("BEFGHLRS", type) != nullptr; }

class TradeDataSpi final : public ITradeSpi {
 public:
  void OnDisconnect(int, const TLogin*) override { PostHub(1034, nullptr); }
  void OnInitProgress(int error, int step, const TLogin*) override {
    if (error == 0 && step == kTipReady) {
      if (TableCenter* center = Center()) center->ReloadNow();
    }
  }
  void OnOrder(const TOrder* order) override {
    if (order == nullptr) return;
    const char type = order->Insert.StrategyType;
    if (StrategyTrigger(type)) {
      PostHub(1053, order);
    } else if (type == 'D' || type == 'J' || type == 'X') {
      PostHub(1052, order);
    } else {
      PostHub(1035, order);
    }
  }
  void OnMatch(const TMatch* match) override { PostHub(1038, match); }
  void OnEvent62(const void* record) override { PostHub(1039, record); }
  void OnEvent63(const void* record) override { PostHub(1040, record); }
  void OnPosition(const TPosition* position) override { PostHub(1041, position); }
  void OnPositionSubTotal(const TPosition* position) override { PostHub(1042, position); }
  void OnPositionTotal(const TPosition* position) override { PostHub(1043, position); }
  void OnEvent34(const void* record) override { PostHub(1045, record); }
  void OnMoney(const TMoney* money) override { PostHub(1049, money); }
  void OnNotice(const TNotice* notice) override { PostHub(1050, notice); }
  void OnQueryEnd(char code) override {
    switch (code) {
      case 33: PostHub(1043, nullptr); break;
      case 31:
        PostHub(1041, nullptr);
        PostHub(1051, nullptr);
        break;
      case 28: PostHub(1059, nullptr); break;
      // A purge or a login merge: the records it discarded leave every list.
      case 53: PostHub(1034, nullptr); break;
      default: break;
    }
  }
  void OnBankTransfer(const TBankTransfer* transfer) override { PostHub(1057, transfer); }
  void OnEvent91(const void* record) override { PostHub(1051, record); }
  void OnExt1(const TExt1Record* record) override { PostHub(1054, record); }
  void OnEvent87(const void* record) override { PostHub(1061, record); }
  void OnExt2(const TExt2Record* record) override { PostHub(1060, record); }
};

class SpreadDataSpi final : public ICommonInteractStrategy {
 public:
  void OnInteract3(const void*) override { PostShared(1058, nullptr); }
  void OnInteract6(const void* record) override { PostShared(1044, record); }
  void OnInteract9(const void* record) override { PostShared(1056, record); }
  void OnInteract11(const void* record) override { PostShared(1062, record); }
  void OnInteract12(const void* record) override { PostShared(1063, record); }
};

class SharedServicesSpi final : public ICommonDataNotice {
 public:
  void OnSelfMatch(const TSelfMatchRecord* record) override { PostShared(1047, record); }
  void OnSystemEvent(const TSystemEvent* record) override { PostShared(1048, record); }
};

TradeDataSpi gTradeSpi;
SpreadDataSpi gSpreadSpi;
SharedServicesSpi gSharedSpi;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  gLanguageId = languageId == 0 ? 2052 : languageId;
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  std::lock_guard<std::mutex> lock(gCenterMutex);
  if (gCenter) return 1;
  gLoader = loader;
  tradeledger::Services services;
  services.languageId = gLanguageId;
  if (loader != nullptr) {
    services.lang = static_cast<ILangPack*>(loader->CreatePluginApi(L"ServerLangPack", L"9.3.0.1"));
    services.tradeApi = static_cast<ITradeApi*>(loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
    services.shared = static_cast<ISharedServices*>(loader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
    services.feed = static_cast<IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
  }
  if (services.lang != nullptr) services.lang->SetModule(L"TradeLedger");
  if (services.tradeApi != nullptr) services.tradeData = services.tradeApi->GetTradeData();
  // The center exists before any sink can post to it.
  gCenter = std::make_unique<TableCenter>(services);
  if (services.tradeData != nullptr) services.tradeData->RegisterSpi(&gTradeSpi);
  if (services.shared != nullptr) {
    services.shared->RegisterInteract(static_cast<ICommonInteractStrategy*>(&gSpreadSpi), kInteractStrategy);
    services.shared->RegisterInteract(static_cast<ICommonDataNotice*>(&gSharedSpi), kInteractDataNotice);
  }
  std::printf("InitExternDll\n");
  std::fflush(stdout);
  gCenter->Start();
  return 1;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  TableCenter* center = Center();
  return center != nullptr ? static_cast<ITradeTab*>(center) : nullptr;
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  std::unique_ptr<TableCenter> center;
  {
    std::lock_guard<std::mutex> lock(gCenterMutex);
    if (!gCenter) return 0;
    const auto& services = gCenter->services();
    if (services.tradeData != nullptr) services.tradeData->UnregisterSpi(&gTradeSpi);
    if (services.shared != nullptr) {
      services.shared->UnregisterInteract(static_cast<ICommonInteractStrategy*>(&gSpreadSpi), kInteractStrategy);
      services.shared->UnregisterInteract(static_cast<ICommonDataNotice*>(&gSharedSpi), kInteractDataNotice);
    }
    gCenter->Stop();
    center = std::move(gCenter);
  }
  center.reset();
  return 0;
}
