// The server object that TradeLedger's table callbacks serve. Those callbacks
// are plain functions without context, so the trade handlers note their
// server here when they are registered (ServiceHost has exactly one).
#pragma once

namespace servicehost {

class TServerManager;

// Called from RegisterTradeHandlers, in the server object's constructor.
void AttachTradeSide(TServerManager& manager);
// The server object attached last, or null.
TServerManager* CurrentTradeSide();

}  // namespace servicehost
