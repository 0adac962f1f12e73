// Finds the server object that serves a trade callback object or a
// TradeLedger callback. The trade callback object is handed the server's log
// only, and TradeLedger's callbacks carry no context, so the trade handlers
// note their server here when they are registered.
#pragma once

namespace korvane {
class ITradeTab;
class ISettingsStore;
}  // namespace korvane

namespace servicehost {

class ServerLog;
class TServerManager;

// Called from RegisterTradeHandlers, in the server object's constructor.
void AttachTradeSide(TServerManager& manager);
// The server object that owns this log, or null.
TServerManager* TradeSideOf(const ServerLog& log);
// The server object attached last (ServiceHost has exactly one).
TServerManager* CurrentTradeSide();

// The plug-ins the trade requests reach besides the trade hub, fetched on
// first use from the process's server loader (the same objects the binding
// obtained); null when the plug-in is missing.
korvane::ITradeTab* TradeLedgerOf(TServerManager& manager);
korvane::ISettingsStore* SettingsStoreOf(TServerManager& manager);

}  // namespace servicehost
