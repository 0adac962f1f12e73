// The codes of the quote server against the codes this source gives its
// users: commodities mapped onto other commodities with a price factor (the
// access provider's mapping list), and option strikes re-expressed with a
// multiplier and a fixed number of digits (its strike-scale list). Filled
// before and while the base data loads; read by every thread.
#pragma once
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

#include "korvane/AccessGatewayApi.h"

namespace marketfeed {

// The strike as an option code writes it: "%f" without trailing zeros,
// the integer part padded with '0' to intDigits, the decimals padded to
// totalDigits - intDigits (nothing is cut). 2.75, 4, 1 gives "2.750".
std::string FormatStrike(double value, std::uint16_t totalDigits, std::uint16_t intDigits);

// The commodity key of a code: its first three '|' fields ("" without them).
std::string CommodityKeyOf(const std::string& code);

// The exchange's own form of a contract code, as the direct market-data
// source (company "0101") knows it: DCE|F|M|2309 → m2309, DCE|O|M|2309C3000
// → m2309-C-3000, ZCE|O|SR|401C6000 → SR401C6000, DCE|S|A|2305|2309 →
// "SP a2305&a2309", ZCE|M|SR&CF|401 → "IPS SR401&CF401". Empty when the
// code has no such form (too few fields, another type).
std::string ExchangeCodeOf(const std::string& code);

class TCodeMaps {
 public:
  void SetCommodityMappings(const std::vector<korvane::TCommodityMapping>& mappings);
  void SetStrikeScales(const std::vector<korvane::TStrikeScale>& scales);
  // The access provider's rate legs: for a spread commodity, the leg (0 to
  // 3) whose price an interest or exchange rate multiplies, and the rate's
  // commodity. Entries without a rate commodity or with a leg past D are
  // left out.
  void SetRateLegs(const std::vector<korvane::TRateLeg>& legs);

  // A server commodity key or contract code with its commodity part mapped;
  // *ratio the mapping's price factor (1 when unmapped). Cut to 100.
  std::string MapCode(const std::string& serverCode, double* ratio) const;
  // The mapping's ratio of a local contract's commodity; false when unmapped.
  bool RatioOfLocal(const std::string& localCode, double* ratio) const;
  // The strike scale of a (local) commodity key; false when none.
  bool StrikeScale(const std::string& commodityKey, korvane::TStrikeScale* out) const;
  // The rate leg of a spread commodity (its key as stored here, or the
  // server's key it was mapped from): the leg index and the rate
  // commodity's key under the commodity mapping. False when it has none.
  bool RateLeg(const std::string& commodityKey, int* legIndex, std::string* rateKey) const;

  // The local codes to store for a contract code of the server: the code
  // with its commodity mapped; for an option of a commodity with a strike
  // scale the code under its formatted strike (entered in the option
  // tables); a call brings its put, under the same strike text.
  std::vector<std::string> AddServerCode(const std::string& serverCode);

  // An option whose strike is formatted: its mapped server code and its
  // local code, both ways.
  void AddOptionCode(const std::string& serverCode, const std::string& localCode);
  // The server's code (as received) into the local code and the factor of
  // its prices.
  std::string ToLocalCode(const std::string& code, double* factor) const;
  // A local code into the code the server knows (cut to 50 characters).
  std::string ToServerCode(const std::string& localCode) const;
  // The same cut to maxLength characters; true when an alias matched or
  // the commodity was mapped.
  bool ServerCodeOf(const std::string& localCode, std::size_t maxLength, std::string* out) const;

  // The commodity mappings by their target, paged as 42-byte rows
  // {target char[21], source char[21]}.
  int CommodityMapCount() const;
  int GetCommodityMaps(const char* fromKey, void* out42, int max, bool next) const;
  // The options stored under a formatted strike, paged by the server's
  // code (commodity mapped) as 202-byte rows {that code, stored code}.
  int OptionCodeCount() const;
  int GetOptionCodes(const char* fromKey, void* out202, int max, bool next) const;

  // The exchange's own code of a local code (ExchangeCodeOf), remembered
  // so that what the direct source sends under it finds the contract;
  // empty when none.
  std::string ToExchangeCode(const std::string& localCode);
  // The local code of an exchange's own code handed out before; empty when
  // none.
  std::string FromExchangeCode(const std::string& nativeCode) const;

  // A code the server knows under a wholly different local code (its
  // "SPD" spreads, which this source names by their leg formula): both
  // directions, looked up before the commodity mapping. An existing entry
  // is kept; false when either code was already taken.
  bool AddAlias(const std::string& serverCode, const std::string& localCode);
  // The server code of an aliased local code, empty when none.
  std::string ServerAliasOf(const std::string& localCode) const;

 private:
  struct Mapping {
    std::string target;
    double ratio;
  };
  mutable std::shared_mutex mutex_;
  std::map<std::string, Mapping> toLocal_;        // server commodity key
  std::map<std::string, std::string> toServer_;   // local commodity key
  std::map<std::string, korvane::TStrikeScale> scales_;
  std::map<std::string, korvane::TRateLeg> rateLegs_;
  std::map<std::string, std::string> optionToLocal_;
  std::map<std::string, std::string> optionToServer_;
  std::map<std::string, std::string> nativeToLocal_;  // exchange's own code -> local code
  std::map<std::string, std::string> aliasToLocal_;   // server code -> local code
  std::map<std::string, std::string> aliasToServer_;  // local code -> server code
};

}  // namespace marketfeed
