/*
 * Builds the text under which a repeated fill finds its earlier copy; fills that differ only in
 * price or time share it.
 */
#include "GatewayDelivery.h"

#include "GatewayText.h"

namespace gateway {

std::string fill_memory_key(const korvane::TMatch& fill) {
  return gateway::format_text("%s^%s^%c^%d", std::string(gateway::field_text(fill.SystemNo)).c_str(),
                              std::string(gateway::field_text(fill.Contract.ExchangeNo)).c_str(), fill.Direct,
                              fill.MatchQty);
}

}  // namespace gateway
