// What the arbitrage suites share: AutoOrder's and TradeViews' test builds in
// the installation, and the read-outs' "key=value" fields.
#pragma once
#include <string>

#include "Installation.h"

namespace e2e {

inline void UseArbitrageBuilds(Installation& inst) {
  inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
  inst.UsePluginBuild("TradeViews", TRADEVIEWS_CHAIN_PLUGIN);
}

// The read-out's value of `key` (up to the next blank).
inline std::string ArbField(const std::string& line, const std::string& key) {
  const std::size_t from = line.find(" " + key + "=");
  if (from == std::string::npos) return {};
  const std::size_t start = from + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

}  // namespace e2e
