// The module loader a CTP gateway plug-in gets at init in the tests: it finds
// only NativeGateway, a hub stand-in whose trade data is the test's Data.
#pragma once
#include <string>

#include "CtpHubStubs.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeApi.h"

namespace ctptest {

template <class Data>
class TestHubApi : public korvane::stubs::ITradeApiStub {
 public:
  korvane::ITradeData* GetTradeData() override { return &data; }
  Data data;
};

template <class Data>
class TestLoader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    return std::wstring(name) == L"NativeGateway" ? static_cast<korvane::ITradeApi*>(&hub) : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  TestHubApi<Data> hub;
};

}  // namespace ctptest
