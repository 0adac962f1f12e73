#include "GatewayOrders.h"

namespace gateway {

std::int32_t working_qty(const korvane::TOrder& order, std::string_view workingStates) {
  if (order.StateFlag1 == 'Y' || order.OrderState == 0 || workingStates.find(order.OrderState) == std::string_view::npos)
    return 0;
  return order.Insert.OrderQty + order.Insert.OrderQty2 - order.MatchQty2 - order.MatchQty;
}

}  // namespace gateway
