// Kingstar's contract codes against the hub's contract keys: exchange and
// currency names, the kit's dates, and instrument codes both ways (CZCE
// months of four digits, dashed options, combinations with their prefix).
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "GatewayText.h"

namespace kingstar {

std::string ToHubExchange(std::string_view kit);   // CZCE → ZCE
std::string ToKitExchange(std::string_view hub);   // ZCE → CZCE
std::string ToHubCurrency(std::string_view kit);   // RMB → CNY
std::string ToKitCurrency(std::string_view hub);   // CNY → RMB
// "20230601" → "2023-06-01"; other texts as they are.
std::string ToHubDate(std::string_view day);
std::string ToHubDateTime(std::string_view day, std::string_view time);
// The characters of a code before its first digit (SR2401C6000 → SR).
std::string CommodityLetters(std::string_view code);

// Commodity code (upper case) → hub exchange, first entry kept; shared by
// the kit thread, the hub's threads and the query worker.
class CommodityExchanges {
 public:
  void Learn(const std::string& commodity, const std::string& exchange);
  // "NONE" while unknown.
  std::string Get(const std::string& commodity) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> map_;
};

// One contract of the kit into the first leg of record (the sign too).
void KitCodeToKey(CommodityExchanges* exchanges, std::string_view sign, std::string_view kitExchange,
                  std::string_view code, gateway::TwoLeg& record);
// Any kit code, combinations included; false (a log line through log when
// given) for a combination that does not split into two legs.
bool ContractToLocal(CommodityExchanges* exchanges, std::string_view sign, std::string_view kitExchange,
                     std::string_view code, gateway::TwoLeg& record, std::string* log = nullptr);
// The kit's instrument code of a key; empty for an exchange not served.
// tradingYear widens ZCE's three-digit months.
std::string KeyToKitCode(const gateway::TwoLeg& record, int tradingYear);
// The commodity and month of a kit code (m2605-C-3000 → m2605).
std::string CalcParamCode(std::string_view code);

}  // namespace kingstar
