// Builders of the reference-data records the server sends, for the tests of
// the reference tables, option chains, contract texts and loading.
#pragma once
#include <cstring>
#include <string>
#include <string_view>

#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/QuotePipeRecords.h"

namespace reftest {

template <std::size_t N>
void Put(char (&f)[N], std::string_view s) {
  std::memset(f, 0, N);
  if (!s.empty()) std::memcpy(f, s.data(), std::min(s.size(), N - 1));
}

inline korvane::TExchangeInfo Exchange(std::string_view no, std::string_view name = "") {
  korvane::TExchangeInfo e{};
  Put(e.ExchangeNo, no);
  Put(e.ExchangeName, name.empty() ? no : name);
  return e;
}

struct CommodityOptions {
  std::string_view name = "";
  char underlyingKind = 'N';
  char optionStyle = 'N';  // 'A' American exercise
  std::uint8_t precision = 0;
  std::uint16_t denominator = 1;
  double numerator = 1;
  char tradeMode = 'N';
  const char* operators = "";  // positions 1 to 3
  double ratios[4] = {1, 1, 1, 1};
  std::uint64_t quantities[4] = {1, 1, 1, 1};
  std::string_view related[4] = {};
  std::string_view currency = "";
};

// A commodity record; the type letter is taken from the code (EXCH|T|NAME).
inline korvane::TCommodityInfo Commodity(std::string_view code, const CommodityOptions& o = {}) {
  korvane::TCommodityInfo r{};
  char* raw = reinterpret_cast<char*>(&r);
  if (!o.currency.empty()) std::memcpy(raw, o.currency.data(), std::min<std::size_t>(o.currency.size(), 10));  // currency at 0
  const std::string_view exchange = code.substr(0, code.find('|'));
  std::memcpy(raw + 11, exchange.data(), std::min<std::size_t>(exchange.size(), 10));  // exchange at 11
  Put(r.Core.CommodityNo, code);
  r.Core.CommodityType = code.size() > exchange.size() + 1 ? code[exchange.size() + 1] : 'N';
  Put(r.Core.Name, o.name.empty() ? code.substr(code.rfind('|') + 1) : o.name);
  r.Core.PriceTickNumerator = o.numerator;
  r.Core.Denominator = o.denominator;
  r.Core.TickSize = o.numerator / o.denominator;
  r.Core.Precision = o.precision;
  r.Core.CoverMode = o.tradeMode;
  char* core = reinterpret_cast<char*>(&r.Core);
  core[114] = o.optionStyle;
  core[115] = o.underlyingKind;
  for (int i = 0; o.operators[i] && i < 3; ++i) core[245 + i] = o.operators[i];
  std::memcpy(core + 248, o.ratios, 32);
  std::memcpy(core + 280, o.quantities, 32);
  const bool contracts = o.underlyingKind == 'S' || o.underlyingKind == 'I';
  for (int i = 0; i < 4; ++i) {
    if (contracts)
      Put(r.Related.ContractNo[i], o.related[i]);
    else
      Put(r.Related.CommodityNo[i], o.related[i]);
  }
  return r;
}

inline korvane::TContractInfo Contract(std::string_view code) {
  korvane::TContractInfo c{};
  // Commodity code: the first three fields.
  std::size_t bar = code.find('|');
  bar = code.find('|', bar + 3);
  Put(c.CommodityNo, code.substr(0, bar));
  Put(c.ContractNo, code);
  return c;
}

inline korvane::TContractInfo ContractOf(std::string_view commodity, std::string_view code) {
  korvane::TContractInfo c{};
  Put(c.CommodityNo, commodity);
  Put(c.ContractNo, code);
  return c;
}

inline korvane::TCodePair Pair(std::string_view code, std::string_view value) {
  korvane::TCodePair p{};
  Put(p.Code, code);
  Put(p.Value, value);
  return p;
}

}  // namespace reftest
