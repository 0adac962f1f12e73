/*
 * Ties the trade hub registration to the object's lifetime: the constructor fetches the interfaces
 * and registers, the destructor unregisters.
 */
#include "ServerMember.h"

#include <korvane/PluginApi.h>

#include "ServerLog.h"

namespace servicehost {

TServerMember::TServerMember(ServerLog& log, TServerManager* manager, TModuleLoaderMgrApi* loader, korvane::IAccessGateway* accessApi,
                             uint16_t language, const std::string& programFolder, uint32_t clientProcessId,
                             ReplyOptions options, ClientGoneHandler onClientGone)
    : log_(log),
      manager_(manager),
      channels_(log, programFolder, clientProcessId, options, std::move(onClientGone)),
      language_(language),
      accessApi_(accessApi) {
  // Without a loader the interfaces stay null, but channels_ is already built, so frames can still
  // be sent.
  if (loader == nullptr) return;
  tradeApi_ = static_cast<korvane::ITradeApi*>(loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1"));
  sharedApi_ = static_cast<korvane::ISharedServices*>(loader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
  if (tradeApi_ != nullptr) tradeData_ = tradeApi_->GetTradeData();
  // Registration comes last because events arrive on the hub's own thread and use the members set
  // above.
  if (tradeData_ != nullptr) tradeData_->RegisterSpi(this);
}

TServerMember::~TServerMember() {
  if (tradeData_ != nullptr) tradeData_->UnregisterSpi(this);
}

}  // namespace servicehost
