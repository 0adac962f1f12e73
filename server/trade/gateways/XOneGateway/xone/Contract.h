// Instrument names between the X-One API (ExchangeID, InstrumentID in each
// exchange's own form: cu2405, SR405C6000, m2405-C-3000, SPD SR405&SR409)
// and the hub's contract key, both ways, with the memory of the exchange of
// every commodity seen (the fee and margin answers carry none).
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "xone/Text.h"

namespace xone {

// Commodity letters as they stand at the head of an API code (cu, SR, m) ->
// the API exchange code. One per adapter; emptied with the session caches.
class CommodityExchanges {
 public:
  void Set(const std::string& letters, const std::string& exchange);
  // "NONE" for a commodity never seen.
  std::string Get(const std::string& letters) const;
  void Clear();

 private:
  mutable std::mutex lock_;  // guards map_
  std::map<std::string, std::string> map_;
};

// "CZCE" <-> "ZCE"; every other code is the same on both sides.
std::string exchange_to_local(std::string_view apiExchange);
std::string exchange_to_api(std::string_view localExchange);
// The leading characters of a code up to its first digit.
std::string commodity_letters(std::string_view code);

// The API instrument code of a record's contract key; direction 'B', 'S' or
// 'N' (only type 'P' reads it). "" for a type the exchange does not serve.
std::string contract_to_api(const TwoLeg& record, char direction);
std::string contract_head_to_api(const SingleLeg& head, char direction);

// A whole log line (the source position included).
using LogLine = std::function<void(const std::string& line)>;

// One leg: sign, exchange, type, commodity, contract, strike, flag from an
// API code; the commodity's exchange is remembered.
void code_to_local(CommodityExchanges* memory, std::string_view sign, std::string_view apiExchange,
                   std::string_view code, SingleLeg& record);
// Any code, spreads included. A spread that splits into fewer than two legs
// is logged and leaves the record as it was (false).
bool contract_to_local(CommodityExchanges* memory, std::string_view sign, std::string_view apiExchange,
                       std::string_view code, TwoLeg& record, const LogLine& log = {});
// The commodity type of a two-leg key ('N' or empty asks for it).
char spread_type(const TwoLeg& record);
// The contract part of a code (the margin keys): m2405-C-3000 m2405,
// SR405C6000 SR405, IC2405 IC2405.
std::string contract_part(std::string_view code);

}  // namespace xone
