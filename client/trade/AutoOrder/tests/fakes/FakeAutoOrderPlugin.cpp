// The AutoOrder fake as a client plug-in: installed as
// plugins/AutoOrder/AutoOrder.so in a test installation. Its price alerts
// come from the installation's config/AutoOrderFake.alerts, read when the
// plug-in loads: one line per contract, "<contract> <price> [<price> ...]".
// One fake serves the process.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeAutoOrder.h"
#include "korvane/PluginApi.h"

namespace {

fakes::FakeAutoOrder& Fake() {
  static fakes::FakeAutoOrder fake;
  return fake;
}

void LoadAlerts() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadAlerts), &info) == 0 || info.dli_fname == nullptr) return;
  const std::filesystem::path root = std::filesystem::path(info.dli_fname).parent_path().parent_path().parent_path();
  std::ifstream in(root / "config" / "AutoOrderFake.alerts");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string contract;
    std::vector<double> prices;
    double price = 0;
    if (!(words >> contract)) continue;
    while (words >> price) prices.push_back(price);
    Fake().SetPriceAlert(fakes::FakeAutoOrder::Alert(contract, prices, true));
  }
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) {
  LoadAlerts();
  return 0;
}
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 0; }
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return Fake().Api(); }
KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() { return 0; }
