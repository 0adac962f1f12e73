#include "UfxCodes.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "UfxHelpers.h"

namespace ufx {
namespace {

template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

template <size_t N>
std::string_view View(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The scan conversions the option patterns use: %Ns (at most n characters,
// up to a blank) and %c; false where the scan stops.
struct Scan {
  std::string_view rest;
  bool Word(size_t n, std::string* out) {
    size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    const size_t begin = i;
    while (i < rest.size() && i - begin < n && !std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    if (i == begin) return false;
    *out = std::string(rest.substr(begin, i - begin));
    rest.remove_prefix(i);
    return true;
  }
  bool Char(char* out) {
    if (rest.empty()) return false;
    *out = rest[0];
    rest.remove_prefix(1);
    return true;
  }
  bool Literal(char c) {
    if (rest.empty() || rest[0] != c) return false;
    rest.remove_prefix(1);
    return true;
  }
};

bool AnyOf(std::string_view e, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (e == n) return true;
  return false;
}

}  // namespace

std::string exchange_of_ufx(std::string_view code) {
  static const std::pair<std::string_view, std::string_view> kTable[] = {
      {"F1", "ZCE"}, {"F2", "DCE"}, {"F3", "SHFE"}, {"F4", "CFFEX"}, {"F5", "INE"}, {"F6", "GFEX"}};
  for (const auto& [c, e] : kTable)
    if (c == code) return std::string(e);
  return std::string(code);
}

std::string ufx_of_exchange(std::string_view exchange) {
  static const std::pair<std::string_view, std::string_view> kTable[] = {
      {"F1", "ZCE"}, {"F2", "DCE"}, {"F3", "SHFE"}, {"F4", "CFFEX"}, {"F5", "INE"}, {"F6", "GFEX"}};
  for (const auto& [c, e] : kTable)
    if (e == exchange) return std::string(c);
  return std::string(exchange);
}

std::string currency_of(std::string_view moneyType) {
  if (moneyType == "2") return "HKD";
  if (moneyType == "1") return "USD";
  return "CNY";
}

std::string money_type_of(std::string_view currency) {
  if (currency == "HKD") return "2";
  if (currency == "USD") return "1";
  return "0";
}

std::string commodity_letters(std::string_view code) {
  size_t i = 0;
  while (i < code.size() && !IsDigit(code[i])) ++i;
  return Upper(code.substr(0, i));
}

std::vector<std::string> split_amp(std::string_view text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '&') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

void code_to_key(std::string_view sign, std::string_view exchange, std::string_view code,
                 korvane::TContractSignKey& record) {
  korvane::TContractKey& k = record.Key;
  k.CallOrPutFlag1 = 'N';
  Put(record.Sign, sign);
  Put(k.ExchangeNo, exchange);
  if (code.empty()) return;
  const std::string commodity = commodity_letters(code);
  const std::string_view rest = code.substr(commodity.size());
  if (rest.find_first_of("CP") != std::string_view::npos) {
    k.CommodityType = 'O';
    Scan s{rest};
    std::string contract, strike;
    char flag = 0;
    bool ok;
    if (AnyOf(exchange, {"SHFE", "INE"})) {
      ok = s.Word(4, &contract);
      if (ok) Put(k.ContractNo1, contract);
      ok = ok && s.Char(&flag);
    } else if (AnyOf(exchange, {"DCE", "CFFEX", "GFEX"})) {
      ok = s.Word(4, &contract);
      if (ok) Put(k.ContractNo1, contract);
      ok = ok && s.Literal('-') && s.Char(&flag) && s.Literal('-');
    } else {
      ok = s.Word(rest.find("MS") != std::string_view::npos ? 5 : 3, &contract);
      if (ok) Put(k.ContractNo1, contract);
      ok = ok && s.Char(&flag);
    }
    if (ok && flag != 0) {
      k.CallOrPutFlag1 = flag;
      if (s.Word(std::string::npos, &strike) && strike.size() <= 10) Put(k.StrikePrice1, strike);
    }
  } else if (rest.find("TAS") != std::string_view::npos) {
    k.CommodityType = 'B';
    Put(k.ContractNo1, rest.substr(0, rest.size() >= 3 ? rest.size() - 3 : 0));
  } else {
    k.CommodityType = 'F';
    Put(k.ContractNo1, rest);
  }
  Put(k.CommodityNo, commodity);
}

char spread_type_of(const korvane::TContractKey& k, bool commoditiesDiffer, bool sameLegs) {
  const std::string_view c1 = View(k.ContractNo1), c2 = View(k.ContractNo2);
  const std::string_view s1 = View(k.StrikePrice1), s2 = View(k.StrikePrice2);
  const char f1 = k.CallOrPutFlag1, f2 = k.CallOrPutFlag2;
  if (sameLegs && !commoditiesDiffer && c1 == c2 && s1 == s2 && f1 == f2) return 'J';
  if (c2.empty()) return f1 == 'N' ? 'F' : 'O';
  if (f1 == 'N') {
    if (f2 != 'N') return 'P';
    return c1 == c2 ? 'c' : 'm';
  }
  if (f2 == 'N') return 'P';
  if (f1 == f2) {
    if (c1 == c2 && s1 != s2) return f1 == 'C' ? 'u' : 'e';
    if (c1 != c2 && s1 == s2) return f1 == 'C' ? 'l' : 'r';
  }
  if (c1 == c2 && f1 != f2) return s1 == s2 ? 'd' : 'g';
  return 'O';
}

bool spread_code_to_key(std::string_view sign, std::string_view exchange, std::string_view code,
                        korvane::TContractSignKey& record, std::string* reason, LegReader legOf, bool sameLegs) {
  if (code.find('&') == std::string_view::npos) {
    legOf(sign, exchange, code, record);
    record.Key.CallOrPutFlag2 = 'N';
    return true;
  }
  const size_t blank = code.find(' ');
  const std::string_view text = blank == std::string_view::npos ? code : code.substr(blank + 1);
  const std::vector<std::string> parts = split_amp(text);
  if (parts.size() < 2) {
    if (reason != nullptr) *reason = "spreda split error, code: " + std::string(text) + " split: &";
    return false;
  }
  legOf(sign, exchange, parts[0], record);
  korvane::TContractSignKey leg2{};
  legOf(sign, exchange, parts[1], leg2);
  korvane::TContractKey& k = record.Key;
  std::memcpy(k.ContractNo2, leg2.Key.ContractNo1, sizeof k.ContractNo2);
  std::memcpy(k.StrikePrice2, leg2.Key.StrikePrice1, sizeof k.StrikePrice2);
  k.CallOrPutFlag2 = leg2.Key.CallOrPutFlag1;
  const bool differ = View(k.CommodityNo) != View(leg2.Key.CommodityNo);
  // The joined commodities are cut at the field (its 10 characters).
  if (differ) Put(k.CommodityNo, std::string(View(k.CommodityNo)) + "&" + std::string(View(leg2.Key.CommodityNo)));
  k.CommodityType = spread_type_of(k, differ, sameLegs);
  if (k.CommodityType == 'F') {
    if (reason != nullptr)
      *reason = "unvalid contract in hundsungateway, code: " + expand_template(k, "%c%%m1%/%m2%", true);
    return false;
  }
  return true;
}

std::string key_to_code(const korvane::TContractKey& k) {
  const std::string_view e = View(k.ExchangeNo);
  const std::string stored(View(k.CommodityNo));
  const std::string c = AnyOf(e, {"DCE", "SHFE", "INE", "GFEX"}) ? Lower(stored) : stored;
  const std::string m1(View(k.ContractNo1)), m2(View(k.ContractNo2));
  const std::string p1(View(k.StrikePrice1)), p2(View(k.StrikePrice2));
  const bool dalian = AnyOf(e, {"DCE", "GFEX"});
  std::string out;
  switch (k.CommodityType) {
    case 'B': out = c + m1 + "TAS"; break;
    case 'O':
      out = AnyOf(e, {"ZCE", "SHFE", "INE"}) ? c + m1 + k.CallOrPutFlag1 + p1 : c + m1 + "-" + k.CallOrPutFlag1 + "-" + p1;
      break;
    case 'c': {
      const size_t amp = c.find('&');
      const std::string a = c.substr(0, amp), b = amp == std::string::npos ? std::string() : c.substr(amp + 1);
      out = (dalian ? "SPC " : "") + a + m1 + "&" + b + m2;
      break;
    }
    case 'd':
    case 'g': out = stored + m1 + k.CallOrPutFlag1 + p1 + "&" + stored + m2 + k.CallOrPutFlag2 + p2; break;
    case 'm': out = (dalian ? "SP " : "") + c + m1 + "&" + c + m2; break;
    default: out = c + m1; break;
  }
  return out.substr(0, 99);
}

std::string key_to_arbit_code(const korvane::TContractKey& k) {
  const std::string_view e = View(k.ExchangeNo);
  const std::string stored(View(k.CommodityNo));
  const std::string c = AnyOf(e, {"DCE", "SHFE", "INE", "GFEX"}) ? Lower(stored) : stored;
  const std::string m1(View(k.ContractNo1)), m2(View(k.ContractNo2));
  const std::string p1(View(k.StrikePrice1)), p2(View(k.StrikePrice2));
  std::string out;
  if (k.CallOrPutFlag1 == 'N' || k.CallOrPutFlag1 == 0) {
    const size_t amp = c.find('&');
    if (amp == std::string::npos) out = c + m1 + "&" + c + m2;
    else out = c.substr(0, amp) + m1 + "&" + c.substr(amp + 1) + m2;
  } else if (k.CallOrPutFlag2 == 'N' || k.CallOrPutFlag2 == 0) {
    out = c + m1 + "-" + k.CallOrPutFlag1 + "-" + p1 + "&" + c + m2;
  } else {
    out = c + m1 + "-" + k.CallOrPutFlag1 + "-" + p1 + "&" + c + m2 + "-" + k.CallOrPutFlag2 + "-" + p2;
  }
  return out.substr(0, 127);
}

std::string entrust_prop_of(const korvane::TOrderInsert& o) {
  const std::string_view e = View(o.Contract.ExchangeNo);
  switch (o.Contract.CommodityType) {
    case 'c': case 'd': case 'g': case 'm':
      if (e == "ZCE") return o.OrderType == 'C' ? "FA" : "F7";
      if (AnyOf(e, {"DCE", "GFEX"})) return o.OrderType == 'C' ? "FA" : "F0";
      return "F0";
    default: break;
  }
  switch (o.OrderType) {
    case '1': return e == "CFFEX" ? (o.BestPrice == 1 ? "FH" : "FG") : "F1";
    case '2': case 'B': return "F0";
    case '3': return "F2";
    case '4': return "F4";
    case '5': return "FD";
    case '6': return "FC";
    case '7': return "FE";
    case '8': return "FF";
    case 'D': return "FB";
    default: return "";
  }
}

char order_type_of_prop(std::string_view prop, char kind) {
  if (kind == '6') return 'B';
  if (AnyOf(prop, {"F0", "F7", "0", "7"})) return '2';
  if (AnyOf(prop, {"F4", "4"})) return '4';
  if (AnyOf(prop, {"F1", "FH", "FG", "1", "H", "G"})) return '1';
  if (AnyOf(prop, {"F2", "2"})) return '3';
  if (AnyOf(prop, {"FA", "A"})) return 'C';
  if (AnyOf(prop, {"FB", "B"})) return 'D';
  return 'N';
}

char order_state_of(char status, int matched) {
  switch (status) {
    case '0': case '1': return '2';
    case '2': return '4';
    case '3': case '4': return '7';
    case '5': return 'A';
    case '6': return matched > 0 ? 'A' : '9';
    case '7': return '5';
    case '8': return '6';
    case '9': return 'B';
    default: return 'N';
  }
}

char request_state_of(char status) {
  switch (status) {
    case '0': case '1': return '2';
    case '2': return 'E';
    case '3': return '7';
    case '6': return '9';
    case '9': return 'B';
    default: return 'N';
  }
}

char quote_state_of(char status) {
  switch (status) {
    case '0': case '1': return '2';
    case '2': return '4';
    case '3': case '4': return '7';
    case '5': return 'A';
    case '6': return '9';
    case '7': return '5';
    case '8': return '6';
    case '9': return 'B';
    default: return 'N';
  }
}

std::string int_to_text(int value, const char* format) {
  char out[21] = {};
  std::snprintf(out, sizeof out, format, value);
  return out;
}

std::string fill_time_text(int yyyymmdd, int hhmmss) {
  std::string out = date_int_to_text(yyyymmdd);
  out.push_back(hhmmss >= 210000 ? '\x01' : ' ');
  out += time_int_to_text(hhmmss);
  return out.substr(0, 20);
}

std::string contract_text(const korvane::TContractSignKey& key) {
  char out[korvane::kContractTextSize] = {};
  korvane::ContractKeyToText(key, out);
  return out;
}

std::string commodity_key_text(const korvane::TContractKey& k) {
  const char t = korvane::CommodityTypeToText(k.CommodityType);
  static const char kTypes[] = "0BCDFGIOPTYZcdeglmru";
  std::string out;
  if (k.CommodityType != 0 && std::strchr(kTypes, k.CommodityType) != nullptr)
    out = std::string(View(k.ExchangeNo)) + "|" + t + "|" + std::string(View(k.CommodityNo));
  else
    out = std::string("Unknown Contract:") + t;
  return out.substr(0, 20);  // the record's field holds 20
}

bool is_tradable_code(std::string_view code, std::string_view ufxExchange) {
  const size_t digit = code.find_first_of("0123456789");
  if (digit == std::string_view::npos) return false;
  if (ufxExchange == "F1") return code.find("888") == std::string_view::npos;
  if (code[digit] != '1' && code[digit] != '2') return false;
  if (code.find('&') == std::string_view::npos) return true;
  return ufxExchange != "F3" && ufxExchange != "F4";
}

std::string time_int_to_text(int v) {
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", (v / 10000) % 100, v % 10000 / 100, v % 100);
  return out;
}

int date_text_to_int(std::string_view text) {
  std::string t(text.substr(0, 259));
  std::tm tm{};
  strptime(t.c_str(), "%Y-%m-%d", &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string underlying_key(std::string_view prefix, std::string_view code) {
  const size_t blank = code.find(' ');
  const std::string_view s = blank == std::string_view::npos ? code : code.substr(blank);
  size_t i = 0;
  bool digit = false;
  for (; i < s.size(); ++i) {
    if (digit && (s[i] == '-' || s[i] == 'C' || s[i] == 'P')) break;
    if (IsDigit(s[i])) digit = true;
  }
  return std::string(prefix) + "^" + std::string(s.substr(0, i < 50 ? i : 50));
}

std::string ufx_match_no(std::string_view ufxExchange, std::string_view id, char letter) {
  std::string t(id);
  auto strip = [](std::string s) {
    const size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? s : s.substr(nz);
  };
  if (t.size() > 18) t = strip(t);
  if (t.size() > 18) t = t.substr(0, 2) + [&] {
    const std::string rest = t.substr(2);
    const size_t nz = rest.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : rest.substr(nz);
  }();
  if (t.size() > 18) t = t.substr(t.size() - 18);
  std::string suffix;
  if (ufxExchange == "F1") suffix = "Z";
  else if (ufxExchange == "F2") suffix = "D";
  else if (ufxExchange == "F3") suffix = "S";
  else if (ufxExchange == "F4") suffix = "C";
  else if (ufxExchange == "F5") suffix = "I";
  else if (ufxExchange == "F6") suffix = "F6";
  return (t + letter + suffix).substr(0, 20);  // the record's field holds 20
}

std::string expand_template(const korvane::TContractKey& k, std::string_view templ, bool two) {
  auto value = [&](const std::string& name, bool* known) -> std::string {
    *known = true;
    if (name == "c" || name == "c1") return std::string(View(k.CommodityNo));
    if (name == "c2") return two ? std::string(View(k.CommodityNo)) : std::string();
    if (name == "m1") return std::string(View(k.ContractNo1));
    if (name == "p1") return std::string(View(k.StrikePrice1));
    if (name == "ot1") return k.CallOrPutFlag1 ? std::string(1, k.CallOrPutFlag1) : std::string();
    if (name == "m2" && two) return std::string(View(k.ContractNo2));
    if (name == "p2") return two ? std::string(View(k.StrikePrice2)) : std::string();
    if (name == "ot2") return two && k.CallOrPutFlag2 ? std::string(1, k.CallOrPutFlag2) : std::string();
    if (name == "ct" || name == "ct1") return k.CommodityType ? std::string(1, k.CommodityType) : std::string();
    if (name == "ct2") return two && k.CommodityType ? std::string(1, k.CommodityType) : std::string();
    if (name == "e" || name == "e1") return std::string(View(k.ExchangeNo));
    if (name == "e2") return two ? std::string(View(k.ExchangeNo)) : std::string();
    *known = false;
    return std::string();
  };
  std::string out, name;
  bool open = false;
  for (size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    if (!open && c == '\\' && i + 1 < templ.size() && templ[i + 1] == '%') {
      out += "\\%";
      ++i;
      continue;
    }
    if (c == '%') {
      if (!open) {
        open = true;
        name.clear();
      } else {
        bool known;
        const std::string v = value(name, &known);
        out += known ? v : "%" + name + "%";
        open = false;
      }
      continue;
    }
    if (open) name.push_back(c);
    else out.push_back(c);
  }
  if (open) out += "%" + name;
  return out;
}

char trade_state_of(char s) {
  switch (s) {
    case '1': return 'R';
    case '2': return '1';
    case '3': return '6';
    case '4': return '2';
    case '5': return '3';
    case '6': return '4';
    case '7': return '5';
    default: return 'X';
  }
}

void set_fee_rates(korvane::TCalcParam& p, char type, double ratio, double todayRatio, double fixed,
                   double todayFixed) {
  switch (type) {
    case '1':
      p.OpenFeeRate = ratio;
      p.OpenFeePerLot = fixed;
      break;
    case '2':
      p.CloseFeeRate = ratio;
      p.CloseTodayFeeRate = todayRatio;
      p.CloseFeePerLot = fixed;
      p.CloseTodayFeePerLot = todayFixed;
      break;
    case '4':
      p.ClosePrevFeeRate = ratio;
      p.ClosePrevFeePerLot = fixed;
      break;
    default: break;
  }
}

void set_margin_pair(korvane::TCalcParam& p, MarginPair pair, double ratio, double fixed) {
  // The records are packed: each field is written by name.
  switch (pair) {
    case MarginPair::Speculation:
      p.SpecLongMarginRate = p.SpecShortMarginRate = ratio;
      p.SpecLongMarginPerLot = p.SpecShortMarginPerLot = fixed;
      break;
    case MarginPair::Hedge:
      p.HedgeLongMarginRate = p.HedgeShortMarginRate = ratio;
      p.HedgeLongMarginPerLot = p.HedgeShortMarginPerLot = fixed;
      break;
    case MarginPair::Arbitrage:
      p.ArbLongMarginRate = p.ArbShortMarginRate = ratio;
      p.ArbLongMarginPerLot = p.ArbShortMarginPerLot = fixed;
      break;
  }
}

void margin_rate_of(const korvane::TCalcParam& c, char hedge, bool buy, double* ratio, double* fixed) {
  switch (hedge) {
    case 'B':
      *ratio = buy ? c.HedgeLongMarginRate : c.HedgeShortMarginRate;
      *fixed = buy ? c.HedgeLongMarginPerLot : c.HedgeShortMarginPerLot;
      break;
    case 'M':
      *ratio = buy ? c.MakerLongMarginRate : c.MakerShortMarginRate;
      *fixed = buy ? c.MakerLongMarginPerLot : c.MakerShortMarginPerLot;
      break;
    case 'S':
      *ratio = buy ? c.ArbLongMarginRate : c.ArbShortMarginRate;
      *fixed = buy ? c.ArbLongMarginPerLot : c.ArbShortMarginPerLot;
      break;
    default:
      *ratio = buy ? c.SpecLongMarginRate : c.SpecShortMarginRate;
      *fixed = buy ? c.SpecLongMarginPerLot : c.SpecShortMarginPerLot;
  }
}

int64_t seconds_until_time_of_day(int64_t t) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = static_cast<int>(t / 10000000);
  local.tm_min = static_cast<int>(t % 10000000 / 100000);
  local.tm_sec = static_cast<int>(t % 100000 / 1000);
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local)) - static_cast<int64_t>(now);
}

}  // namespace ufx
