// Stand-in for AccessGateway, the access data of the user's company. For
// now it answers the access initialisation and holds no data: every count
// is 0 and every list is empty.
#include <korvane/PluginApi.h>

#include "AccessGatewayStubs.h"

namespace {

class AccessGateway : public korvane::stubs::IAccessGatewayStub {
 public:
  std::int32_t InitAccess(std::uint16_t languageId, const char* packageCode) override { return 0; }
  bool IsAccessReady() override { return true; }
};

AccessGateway gGateway;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IAccessGateway*>(&gGateway);
}

KORVANE_EXPORT void FreePluginApi(void*) {}
