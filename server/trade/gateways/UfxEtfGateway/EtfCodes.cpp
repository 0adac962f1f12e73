/*
 * Turns the counter's exchange types and contract codes into contract keys and back, and joins
 * texts for use as table keys. Codes come in through LegReader, whether as a single leg or as a
 * leg of a combination: it tries the stock form first, then takes the text apart as an option or a
 * future. key_to_code goes the other way and rebuilds the text from the key's fields. The exchange
 * steers both directions, so it has to be in the key before a code is classified.
 */
#include "EtfCodes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "GatewayText.h"
#include "UfxCodes.h"

namespace ufxetf {

namespace {

const std::pair<const char*, const char*> kTypes[] = {{"1", "SSE"},  {"2", "SZSE"},  {"F1", "ZCE"}, {"F2", "DCE"},
                                                      {"F3", "SHFE"}, {"F4", "CFFEX"}, {"F5", "INE"}};

template <size_t N>
std::string_view View(const char (&field)[N]) {
  return gateway::field_text(field);
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The class of a code on the Shanghai exchange; empty with ok false for none.
const char* ShanghaiClass(std::string_view code, bool* ok) {
  *ok = true;
  // The caller must not pass an empty code, as the first character is read unchecked. On '0' the
  // second digit decides: 000001 is INDEX, 010107 is TRBONDS.
  const char second = code.size() > 1 ? code[1] : 0;
  switch (code[0]) {
    case '0': return second == '0' ? "INDEX" : "TRBONDS";
    case '1': return "BONDS";
    case '2': return "REPO";
    case '5': return second == '8' ? "WARRANTS" : "FUNDS";
    case '6': return "ASHARES";
    case '7': return "NTARDE";
    case '9': return "BSHARES";
    default: *ok = false; return nullptr;
  }
}

// The class of a code on the Shenzhen exchange; a code of the '1' family
// without a class of its own is a stock code all the same.
const char* ShenzhenClass(std::string_view code, bool* ok) {
  *ok = true;
  // Missing digits read as a zero byte, which matches none of the digit cases. The third digit
  // matters for "00" codes alone: 002001 is SMESHARE, 000001 is ASHARES.
  const char first = code[0], second = code.size() > 1 ? code[1] : 0, third = code.size() > 2 ? code[2] : 0;
  switch (first) {
    case '0':
      if (second == '0') return third == '2' ? "SMESHARE" : "ASHARES";
      break;
    case '1':
      switch (second) {
        case '0': return "TRBONDS";
        case '1': case '2': case '3': return "BONDS";
        case '5': case '6': case '8': return "FUNDS";
        default: return nullptr;
      }
    case '2':
      if (second == '0') return "BSHARES";
      if (second == '2') return "BONDS";
      break;
    case '3':
      switch (second) {
        case '0': case '7': case '8': return "CHSHARE";
        case '6': return "NTARDE";
        case '9': return "INDEX";
        default: break;
      }
      break;
    default: break;
  }
  *ok = false;
  return nullptr;
}

void LegReader(std::string_view sign, std::string_view exchange, std::string_view code,
               korvane::TContractSignKey& record) {
  korvane::TContractKey& k = record.Key;
  // Stock and future keys keep this 'N'; a parsed option letter replaces it.
  k.CallOrPutFlag1 = 'N';
  gateway::copy_field(record.Sign, sign);
  // Must precede classify_stock_code, which takes the exchange from the key. With none given, the
  // exchange already in the record decides.
  if (!exchange.empty()) gateway::copy_field(k.ExchangeNo, exchange);
  if (code.empty() || classify_stock_code(code, k)) return;
  // The counter writes the option letter before the month and the series
  // letter after it: the two change places (510050C2406M02400 is read as
  // 510050M2406C02400).
  std::string copy(code);
  const size_t first = std::find_if(copy.begin(), copy.end(), IsLetter) - copy.begin();
  if (first < copy.size()) {
    const size_t next = std::find_if(copy.begin() + static_cast<long>(first) + 1, copy.end(), IsLetter) - copy.begin();
    if (next < copy.size()) {
      std::swap(copy[first], copy[next]);
      // A letter at the very end takes the place of the series letter: 510050C2406M02400A is first
      // swapped to 510050M2406C02400A and then becomes 510050A2406C02400.
      if (IsLetter(copy.back())) {
        copy[first] = copy.back();
        copy.pop_back();
      }
    }
  }
  // For 510050M2406C02400 the commodity is "510050M" and the rest "2406C02400". A 'C' or 'P' is
  // looked for in the rest alone, so a letter within the commodity does not make an option.
  const std::string commodity = code_commodity_part(copy);
  const std::string rest = copy.substr(commodity.size());
  if (rest.find_first_of("CP") != std::string::npos) {
    k.CommodityType = 'O';
    const char* format = is_one_of(exchange, {"SSE", "SZSE", "SHFE"}) ? "%4s%c%99s"
                         : is_one_of(exchange, {"DCE", "CFFEX"})      ? "%4s-%c-%99s"
                                                                  : "%3s%c%99s";
    // The widths in the formats keep sscanf inside these buffers: at most 4 characters and a
    // terminator in 8 bytes, 99 and a terminator in 100. "2406C02400" gives "2406", 'C' and
    // "02400".
    char contract[8] = {}, flag = 0, strike[100] = {};
    const int n = std::sscanf(rest.c_str(), format, contract, &flag, strike);
    // n is the number of pieces matched, so a text that breaks off early sets just the fields it
    // reached.
    if (n >= 1) gateway::copy_field(k.ContractNo1, contract);
    if (n >= 2) k.CallOrPutFlag1 = flag;
    if (n >= 3) gateway::copy_field(k.StrikePrice1, strike);
  } else {
    k.CommodityType = 'F';
    gateway::copy_field(k.ContractNo1, rest);
  }
  gateway::copy_field(k.CommodityNo, commodity);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (text == n) return true;
  return false;
}

std::string exchange_from_type(std::string_view type) {
  for (const auto& [t, e] : kTypes)
    if (type == t) return e;
  return std::string(type);
}

std::string exchange_to_type(std::string_view exchange) {
  for (const auto& [t, e] : kTypes)
    if (exchange == e) return t;
  return std::string(exchange);
}

bool classify_stock_code(std::string_view code, korvane::TContractKey& key) {
  if (code.size() > 6 || code.empty()) return false;
  const std::string_view exchange = View(key.ExchangeNo);
  bool ok = true;
  const char* cls = exchange == "SSE" ? ShanghaiClass(code, &ok) : exchange == "SZSE" ? ShenzhenClass(code, &ok) : nullptr;
  // Returning before the first write lets LegReader go on with the same key after a refusal.
  if (!ok) return false;
  // A code can be accepted without a class, as ShenzhenClass does for some '1' codes; CommodityNo
  // then keeps what it held.
  if (cls != nullptr) gateway::copy_field(key.CommodityNo, cls);
  gateway::copy_field(key.ContractNo1, code);
  key.CommodityType = 'T';
  return true;
}

std::string code_commodity_part(std::string_view code) {
  size_t n = 0;
  while (n < code.size() && code[n] >= '0' && code[n] <= '9') ++n;
  // Takes the letter after the digits, so 510050M2406C02400 gives "510050M". A code of digits
  // alone has no such character and is returned whole.
  if (n < code.size()) ++n;
  return std::string(code.substr(0, n));
}

void code_to_key_leg(std::string_view sign, const char* exchange, std::string_view code,
                     korvane::TContractSignKey& record) {
  // A null exchange becomes an empty text, which LegReader reads as none given.
  LegReader(sign, exchange != nullptr ? exchange : "", code, record);
}

bool code_to_key(std::string_view sign, const char* exchange, std::string_view code,
                 korvane::TContractSignKey& record, std::string* reason) {
  // LegReader is handed on as the reader of a leg, so combination legs follow the same rules as a
  // code read by code_to_key_leg.
  return ufx::spread_code_to_key(sign, exchange != nullptr ? exchange : "", code, record, reason, LegReader, false);
}

std::string key_to_code(const korvane::TContractKey& k) {
  const std::string_view e = View(k.ExchangeNo);
  const std::string stored(View(k.CommodityNo));
  const std::string c = is_one_of(e, {"DCE", "SHFE", "INE"}) ? Lower(stored) : stored;
  const std::string m1(View(k.ContractNo1)), m2(View(k.ContractNo2));
  const std::string p1(View(k.StrikePrice1)), p2(View(k.StrikePrice2));
  std::string out;
  switch (k.CommodityType) {
    case 'O':
      // SSE joins the parts directly, as in 510050M2406C02400. DCE puts dashes round the letter:
      // commodity "M", contract "2405", 'C' and "3000" give "m2405-C-3000".
      out = is_one_of(e, {"ZCE", "SHFE", "SSE", "SZSE"}) ? c + m1 + k.CallOrPutFlag1 + p1
                                                      : c + m1 + "-" + k.CallOrPutFlag1 + "-" + p1;
      break;
    // One commodity with two months: on DCE "M", "2405" and "2409" give "SP m2405&m2409".
    case 'm': out = (e == "DCE" ? "SP " : "") + c + m1 + "&" + c + m2; break;
    case 'c': {
      // Here CommodityNo holds both commodities: "A&B" with "2405" twice gives "SPC a2405&b2405"
      // on DCE. Without an '&' the whole text is the first commodity and the second is empty.
      const size_t amp = c.find('&');
      const std::string a = c.substr(0, amp), b = amp == std::string::npos ? std::string() : c.substr(amp + 1);
      out = (e == "DCE" ? "SPC " : "") + a + m1 + "&" + b + m2;
      break;
    }
    case 'd':
    case 'g':
      // These two kinds use the stored commodity, so its letter case is kept on every exchange.
      out = stored + m1 + k.CallOrPutFlag1 + p1 + "&" + stored + m2 + k.CallOrPutFlag2 + p2;
      break;
    default: out = c + m1; break;
  }
  if (out.size() > 99) out.resize(99);
  return out;
}

std::string contract_text(const korvane::TContractKey& k) {
  // Only an option goes through key_to_code. A combination shows its CommodityNo as stored or
  // lowered and its first contract, with no second contract or prefix.
  if (k.CommodityType == 'O') return key_to_code(k);
  const std::string stored(View(k.CommodityNo));
  std::string out = (is_one_of(View(k.ExchangeNo), {"DCE", "SHFE", "INE"}) ? Lower(stored) : stored) +
                    std::string(View(k.ContractNo1));
  if (out.size() > 99) out.resize(99);
  return out;
}

std::string make_code_direction_key(std::string_view type, std::string_view text, char c) {
  static const std::pair<const char*, char> kLetters[] = {{"F1", 'Z'}, {"F2", 'D'}, {"F3", 'S'}, {"F4", 'C'}, {"F5", 'I'}};
  std::string out(text);
  out.push_back(c);
  for (const auto& [t, letter] : kLetters)
    if (type == t) out.push_back(letter);
  // "F3", "cu2406" and 'B' give "cu2406BS". The cut takes the end first: a text of 19 characters
  // keeps c but loses the letter, and one of 20 loses both.
  if (out.size() > 20) out.resize(20);
  return out;
}

std::string make_user_code_key(std::string_view user, std::string_view code) {
  const size_t blank = code.find(' ');
  // The blank itself stays in the key: user 1001 with "SP m2405&m2409" gives "1001^ m2405&m2409".
  // A code without a blank is used whole.
  std::string out = std::string(user) + "^" + std::string(blank == std::string_view::npos ? code : code.substr(blank));
  if (out.size() > 50) out.resize(50);
  return out;
}

}  // namespace ufxetf
