// Registration of the quote-side request handlers, one function per family;
// RegisterQuoteHandlers (RequestHandlers.h) calls them all.
#pragma once
#include <cstdint>

namespace servicehost {

class TServerManager;
class QuoteCallbacks;
struct Request;

void RegisterAccessHandlers(TServerManager& manager, QuoteCallbacks& quote);
void RegisterQuoteDataHandlers(TServerManager& manager, QuoteCallbacks& quote);
void RegisterSettingsHandlers(TServerManager& manager, QuoteCallbacks& quote);
void RegisterChartHandlers(TServerManager& manager, QuoteCallbacks& quote);
void RegisterServerRequestHandlers(TServerManager& manager, QuoteCallbacks& quote);

// The number of `size`-byte records a request says it carries from `offset`,
// or -1 (with a log line naming the id) when they do not all lie in its body.
int64_t CheckedCount(TServerManager& manager, const Request& request, uint32_t offset, uint32_t size,
                     uint32_t count);

}  // namespace servicehost
