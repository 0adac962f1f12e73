#include "RequestHandlers.h"
#include "ServerManager.h"

namespace servicehost {

void RegisterQuoteHandlers(TServerManager& manager) {}

}  // namespace servicehost
