// Registration of the request handlers served by the dispatchers, one
// function per side; the session handlers are the manager's own.
#pragma once

namespace servicehost {

class TServerManager;

void RegisterTradeHandlers(TServerManager& manager);
void RegisterQuoteHandlers(TServerManager& manager);

}  // namespace servicehost
