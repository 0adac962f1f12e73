/*
 * Works out an order's open quantity and translates counter status characters into the hub's by
 * fixed tables, without keeping state. In the state and validity tables an unlisted character
 * becomes 'N'.
 */
#include "GatewayOrders.h"

namespace gateway {

std::int32_t working_qty(const korvane::TOrder& order, std::string_view workingStates) {
  if (order.StateFlag1 == 'Y' || order.OrderState == 0 || workingStates.find(order.OrderState) == std::string_view::npos)
    return 0;
  // Orders of 5 and 5 with fills of 2 and 1 leave 7.
  return order.Insert.OrderQty + order.Insert.OrderQty2 - order.MatchQty2 - order.MatchQty;
}

char order_state_of(char orderStatus, int volumeTraded) {
  switch (orderStatus) {
    case '0': return '6';
    case '1': return '5';
    case '2': return 'A';
    case '3': return '4';
    case '4': return 'B';
    // Only this status needs the traded volume: without a fill it gives '9', with one the same 'A'
    // as status '2'.
    case '5': return volumeTraded < 1 ? '9' : 'A';
    case 'a': return '1';
    case 'b': return '2';
    case 'c': return 'H';
    default: return 'N';
  }
}

char exec_state_of(char submitStatus, char execResult) {
  // The result is tested first, so '0' and 'c' override whatever the submit status says.
  if (execResult == '0') return '3';
  if (execResult == 'c') return '9';
  switch (submitStatus) {
    case '0': return '1';
    case '1': return '7';
    case '2': return '8';
    case '3': return 'E';
    case '4':
    case '5':
    case '6': return 'B';
    default: return 'N';
  }
}

char valid_type_of(char timeCondition, char volumeCondition) {
  switch (timeCondition) {
    case '1': return volumeCondition == '3' ? '4' : '3';
    case '2': return '5';
    case '3':
    case '6': return '0';
    case '4': return '2';
    case '5': return '1';
    default: return 'N';
  }
}

char comb_hedge_of(char hedge, char hedge2) {
  // The order of the legs counts: T/B gives '6' but B/T gives '7'.
  if (hedge == 'T' && hedge2 == 'B') return '6';
  if (hedge == 'B' && hedge2 == 'B') return '3';
  if (hedge == 'B' && hedge2 == 'T') return '7';
  return '1';
}

}  // namespace gateway
