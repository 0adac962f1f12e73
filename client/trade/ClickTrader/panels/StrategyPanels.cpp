#include "StrategyPanels.h"

#include <cstring>

namespace clicktrader {

void TStrategyClient::GetParams(OrderTypeParams& out) {
  out = OrderTypeParams{};
  std::memcpy(out.time, "00:00:00", 9);
}

void TStrategyClient::SetTarget(const std::string& contract, const std::string& user, const std::string& sign) {
  contract_ = contract;
  user_ = user;
  sign_ = sign;
}

}  // namespace clicktrader
