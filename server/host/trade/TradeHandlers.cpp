#include "RequestHandlers.h"
#include "ServerManager.h"

namespace servicehost {

void RegisterTradeHandlers(TServerManager& manager) {}

}  // namespace servicehost
