// The trade callback object: created by the client's access, it registers
// with the trade hub for trade events and owns the reply-pipe writers
// through which every frame of the server reaches the client.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <korvane/TradeApi.h>

#include "ReplyChannels.h"

class TModuleLoaderMgrApi;

namespace korvane {
class IAccessGateway;
class ISharedServices;
}  // namespace korvane

namespace servicehost {

class ServerLog;

class TServerMember : public korvane::ITradeSpi {
 public:
  // Fetches NativeGateway and SharedServices through the loader (either may
  // be missing) and registers with the hub's ITradeData.
  TServerMember(ServerLog& log, TModuleLoaderMgrApi* loader, korvane::IAccessGateway* accessApi,
                uint16_t language, const std::string& programFolder, uint32_t clientProcessId,
                ReplyOptions options, ClientGoneHandler onClientGone);
  ~TServerMember() override;
  TServerMember(const TServerMember&) = delete;
  TServerMember& operator=(const TServerMember&) = delete;

  // Hands one frame to the channel's reply pipe (see ReplyChannels).
  int SendSyncEx(const uint8_t* frame, uint32_t length, uint32_t channel) {
    return channels_.SendSyncEx(frame, length, channel);
  }
  void CloseAll() { channels_.CloseAll(); }

  korvane::ITradeApi* tradeApi() const { return tradeApi_; }
  korvane::ITradeData* tradeData() const { return tradeData_; }
  korvane::IAccessGateway* accessApi() const { return accessApi_; }
  korvane::ISharedServices* sharedApi() const { return sharedApi_; }
  uint16_t language() const { return language_; }

 private:
  ServerLog& log_;
  ReplyChannels channels_;
  const uint16_t language_;
  korvane::ITradeApi* tradeApi_ = nullptr;
  korvane::ITradeData* tradeData_ = nullptr;
  korvane::IAccessGateway* accessApi_;
  korvane::ISharedServices* sharedApi_ = nullptr;
};

}  // namespace servicehost
