// ServiceHost's side of the server plug-ins' callback interfaces: one object
// that MarketFeed, QuoteHub, SharedServices, SettingsStore and PriceWatch
// call from their own threads. The quote side and the notice side live in
// their own classes.
#pragma once
#include "quote/QuoteCallbacks.h"
#include "trade/NoticeCallbacks.h"

namespace servicehost {

class ServerCallbacks : public QuoteCallbacks, public NoticeCallbacks {
 public:
  explicit ServerCallbacks(TServerManager& manager) : QuoteCallbacks(manager), NoticeCallbacks(manager) {}
};

}  // namespace servicehost
