// The trade side's handler groups, registered by RegisterTradeHandlers on
// the queue that the frame routing gives each id.
#pragma once
#include <cstdint>

#include "Dispatcher.h"

namespace servicehost {

class TServerManager;
class TServerMember;

void RegisterOrderHandlers(TServerManager& manager);
void RegisterLoginHandlers(TServerManager& manager);
void RegisterListQueries(TServerManager& manager);
void RegisterAccountRequests(TServerManager& manager);
void RegisterTableRequests(TServerManager& manager);
void RegisterServerOrders(TServerManager& manager);

// Registers a trade ('T') request on the queue that serves its id.
void RegisterTrade(TServerManager& manager, uint16_t id, FrameHandler handler);

// The trade callback object while the trade hub was obtained, else null:
// requests that need the hub are then ignored without an answer.
TServerMember* TradeMember(TServerManager& manager);

}  // namespace servicehost
