#include "QuoteHandlers.h"

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "RequestHandlers.h"
#include "ServerCallbacks.h"
#include "ServerManager.h"

namespace servicehost {

int64_t CheckedCount(TServerManager& manager, const Request& request, uint32_t offset, uint32_t size,
                     uint32_t count) {
  const uint64_t need = uint64_t{offset} + uint64_t{size} * count;
  if (need > request.bodySize) {
    manager.log().LogFormat("协议 0x%04X 记录数 %u 超出数据长度 %u，请求丢弃", request.header.ProtocolId, count,
                            request.bodySize);
    return -1;
  }
  return count;
}

void RegisterQuoteHandlers(TServerManager& manager) {
  QuoteCallbacks& quote = manager.callbacks();
  RegisterAccessHandlers(manager, quote);
  RegisterQuoteDataHandlers(manager, quote);
  RegisterSettingsHandlers(manager, quote);
  RegisterChartHandlers(manager, quote);
  RegisterServerRequestHandlers(manager, quote);
}

}  // namespace servicehost
