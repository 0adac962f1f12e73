#include "FrameRouting.h"
#include "RequestHandlers.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeRegistry.h"
#include "TradeSide.h"

namespace servicehost {

void RegisterTrade(TServerManager& manager, uint16_t id, FrameHandler handler) {
  manager.handlers().Register(QueueOfFrame(korvane::kKindTrade, id), id, std::move(handler));
}

TServerMember* TradeMember(TServerManager& manager) {
  TServerMember* member = manager.member();
  return member != nullptr && member->tradeApi() != nullptr && member->tradeData() != nullptr ? member : nullptr;
}

void RegisterTradeHandlers(TServerManager& manager) {
  AttachTradeSide(manager);
  RegisterOrderHandlers(manager);
  RegisterLoginHandlers(manager);
  RegisterListQueries(manager);
  RegisterAccountRequests(manager);
  RegisterTableRequests(manager);
  RegisterServerOrders(manager);
}

}  // namespace servicehost
