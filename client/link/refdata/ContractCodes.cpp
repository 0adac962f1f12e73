// Contract code texts, display names and price texts.
#include "ContractCodes.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "Paging.h"
#include "RefData.h"

namespace clientlink {
using namespace korvane;
namespace {

using Shared = std::shared_lock<std::shared_mutex>;

// The output buffers named out101 take this many characters and a terminator, which is why
// WriteText is called with 101. Texts built here are cut to the same length.
constexpr std::size_t kCodeMax = 100;

// The leading space belongs to the text: it separates the month from a commodity code or another
// month put before it.
const char* const kMonths[12] = {" JAN", " FEB", " MAR", " APR", " MAY", " JUN",
                                 " JUL", " AUG", " SEP", " OCT", " NOV", " DEC"};

// The month text of the last two characters of a 3- or 4-character text.
const char* MonthOf(std::string_view part) {
  // The length limit keeps strikes, names and longer numbers from being read as months. "605" and
  // "2105" both pass and give May.
  if (part.size() != 3 && part.size() != 4) return nullptr;
  const char a = part[part.size() - 2], b = part[part.size() - 1];
  // This lets 00 and 13 to 19 through; the range test on the month number below turns them away.
  if (a < '0' || a > '1' || b < '0' || b > '9') return nullptr;
  const int m = (a - '0') * 10 + (b - '0');
  return m >= 1 && m <= 12 ? kMonths[m - 1] : nullptr;
}

// Moves the month to the front and keeps the leading year digits: "605" with " MAY" gives " MAY6".
// The part must have at least two characters, which holds once MonthOf has returned a month for
// it.
std::string MonthPart(std::string_view part, const char* month) {
  std::string s(month);
  s.append(part.substr(0, part.size() - 2));
  return s;
}

// Texts of the index-type contract numbers by language index.
enum TIndexText { kIndex, kMain, kNear, kFutureTotal, kOptionIndex, kTotal };
// The enum value picks the row, so the rows must stay in the enum's order. The column is the
// language index, 2 being English; an index outside 0 to 2 falls back to column 0.
const char* IndexText(TIndexText which, int language) {
  static const char* const kTexts[6][3] = {
      {"指数", "指数", "INDEX"},
      {"主连", "主連 ", " MAIN"},
      {"近月", "近月", "SPOT"},
      {"期货总量", "期貨總量", "FUTURE TOTAL"},
      {"期权指数", "期權指数", "OPTION INDEX"},
      {"总量", "總量", "TOTAL"},
  };
  return kTexts[which][language >= 0 && language <= 2 ? language : 0];
}

// Adds as much of the text as still fits in 100 characters. The comparison comes before the
// subtraction because the sizes are unsigned: a text already past the limit would otherwise wrap
// round to a huge room.
void Append(std::string& out, std::string_view text) {
  out.append(text.substr(0, kCodeMax > out.size() ? kCodeMax - out.size() : 0));
}

}  // namespace

// One pass over the formula, so letters inside an inserted leg text are not replaced again. "A-B"
// with "AP605" and "AP610" gives "AP605-AP610"; a letter whose leg is empty simply disappears.
std::string FillFormula(std::string_view formula, const std::array<std::string, 4>& legs) {
  std::string out;
  for (char ch : formula) {
    if (ch >= 'A' && ch <= 'D')
      out += legs[std::size_t(ch - 'A')];
    else
      out.push_back(ch);
    if (out.size() >= kCodeMax) break;
  }
  // The last leg is added whole before the loop checks the length, so the text can overshoot and
  // is trimmed here.
  if (out.size() > kCodeMax) out.resize(kCodeMax);
  return out;
}

// Tries three shapes in turn: a plain month, two months joined by '|', and an option number with a
// month before its 'C' or 'P'. A number of 21 characters or more is returned as it is.
std::string EnglishMonthForm(std::string_view number) {
  if (number.size() >= 21) return std::string(number);
  if (const char* m = MonthOf(number)) return MonthPart(number, m);
  if (std::size_t bar = number.find('|'); bar != std::string_view::npos) {
    const std::string_view a = number.substr(0, bar), b = number.substr(bar + 1);
    const char* ma = MonthOf(a);
    const char* mb = MonthOf(b);
    // Both halves must be months: "605|610" becomes " MAY6 OCT6", while a pair with one unreadable
    // half is returned unchanged, not half translated.
    if (ma && mb) return MonthPart(a, ma) + MonthPart(b, mb);
    return std::string(number);
  }
  std::size_t at = number.find('C');
  // 'P' is looked for only when there is no 'C'. For "605P8000" the prefix is "605" and the result
  // " MAY6P8000"; the letter and strike are carried over untouched.
  if (at == std::string_view::npos) at = number.find('P');
  if (at != std::string_view::npos) {
    const std::string_view prefix = number.substr(0, at);
    if (const char* m = MonthOf(prefix)) return MonthPart(prefix, m) + std::string(number.substr(at));
  }
  return std::string(number);
}

// The result is a prefix of the input, and ApplyCommodityMap relies on that when it uses the
// result's length to find the rest of the code. A text without a third '|' comes back whole, up to
// 100 characters.
std::string CommodityOfCode(std::string_view code) {
  code = code.substr(0, kCodeMax);
  const std::size_t bar = code.find('|');
  // Adding 3 steps over the first '|', the one-character type and the second '|'. In
  // "ZCE|F|AP|605" the first bar is at 3, so the search for the next one starts at 6, the 'A'.
  if (bar == std::string_view::npos || bar + 3 > code.size()) return std::string(code);
  const std::size_t end = code.find('|', bar + 3);
  return std::string(end == std::string_view::npos ? code : code.substr(0, end));
}

std::string FormatTextArgs(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's') {
        // A "%s" with no argument left is dropped from the text, and surplus arguments are
        // ignored. Inserted arguments are not scanned, so a '%' inside one is plain text.
        if (next != args.end()) out.append(*next++);
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
    }
    out.push_back(pattern[i]);
  }
  return out;
}

// The parts are views into the given text, so that text must outlive them. On false the parts are
// left as they were.
bool SplitCode(std::string_view code, TCodeParts& parts) {
  const std::size_t bar1 = code.find('|');
  if (bar1 == std::string_view::npos || bar1 + 3 > code.size()) return false;
  const std::size_t bar3 = code.find('|', bar1 + 3);
  if (bar3 == std::string_view::npos) return false;
  parts.Exchange = code.substr(0, bar1);
  parts.Type = code[bar1 + 1];
  // For "ZCE|F|AP|605" the bars are at 3 and 8, so the commodity starts at 6 and has 8 - 3 - 3 = 2
  // characters. The two characters after the first bar are taken by position; the second bar
  // itself is not checked.
  parts.Commodity = code.substr(bar1 + 3, bar3 - bar1 - 3);
  parts.Contract = code.substr(bar3 + 1);
  return true;
}

int FormatPrice(double price, int precision, int denominator, char* out, bool showDenominator,
                bool groupThousands) {
  // A null buffer is refused first; after that the buffer is emptied, so each later failure leaves
  // an empty text behind.
  if (!out) return 0;
  out[0] = '\0';
  const double magnitude = std::fabs(price);
  // NaN needs its own test because it fails both range comparisons. Infinity is caught by the
  // upper bound, and the bound of 2^53 also keeps the casts to long long in range.
  if (std::isnan(price) || (price != 0 && (magnitude < std::ldexp(1.0, -52) || magnitude >= std::ldexp(1.0, 53))))
    return 0;
  std::string text;
  if (price < 0) text.push_back('-');  // -0.0 compares equal to 0: no sign
  if (denominator < 2) {
    const int places = std::clamp(precision, 0, 8);
    // Adds half a unit of the last place, so that cutting off digits afterwards rounds the
    // magnitude. With 2 places 7890.5 becomes 7890.505 and is written as "7890.50".
    double v = magnitude + 5.0 * std::pow(10.0, -(places + 1));
    const double whole = std::floor(v);
    std::string digits = std::to_string(static_cast<long long>(whole));
    // Thousands separators are written only for prices with decimal places; a price with 0 places
    // stays ungrouped even when grouping is asked for.
    if (groupThousands && places > 0) {
      std::string grouped;
      for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
      }
      // Grouping is given up when sign, grouped digits, point and decimals together would pass 20
      // characters. The plain digits are then used, as a buffer of 21 has no room for more.
      if (text.size() + grouped.size() + 1 + std::size_t(places) < 21) digits = grouped;
    }
    text += digits;
    if (places > 0) {
      text.push_back('.');
      for (int i = 0; i < places; ++i) {
        // Each turn shifts the next decimal into the units position, where floor and the remainder
        // by 10 read it.
        v *= 10;
        // fmod, not an integer cast: v passes the range of long long for large prices.
        text.push_back(char('0' + int(std::fmod(std::floor(v), 10.0))));
      }
    }
  } else {
    // The fraction form ignores precision and grouping. 100.25 with denominator 32 gives
    // "100+8/32", and -100.25 gives "-100-8/32", the sign being repeated before the numerator.
    // Below 1 the whole part is left out: "8/32".
    const double whole = std::floor(magnitude);
    if (whole != 0) {
      text += std::to_string(static_cast<long long>(whole));
      text.push_back(price < 0 ? '-' : '+');
    }
    text += std::to_string(static_cast<long long>((magnitude - whole) * denominator + 0.5));
    if (showDenominator) {
      text.push_back('/');
      text += std::to_string(denominator);
    }
  }
  WriteText(out, kPriceTextSize, text);
  return 1;
}

// ---- Forms that read the tables (lock_ held by the public callers) ----------

bool TRefData::ShortCodeOf(std::string_view code, std::string& out) const {
  // Works from the text alone and looks up no table, so it also serves codes that are not known
  // contracts, such as the mapped legs in GetContractCodeInfo. The result is written only on
  // success.
  TCodeParts p;
  if (!SplitCode(code, p)) return false;
  std::string s;
  const bool withCommodity = p.Type != 'T' && p.Type != 'V' && p.Type != 'W';
  if (withCommodity) {
    s.append(p.Commodity);
    // The underscore parts the commodity from a contract that does not start with a digit: "AP"
    // and "605" give "AP605", "AP" and "MAIN" give "AP_MAIN". The test looks at the original
    // number, so an English month form gets no underscore.
    if (!p.Contract.empty() && (p.Contract[0] < '0' || p.Contract[0] > '9')) s.push_back('_');
  }
  Append(s, LanguageIndex() == 2 ? EnglishMonthForm(p.Contract) : std::string(p.Contract));
  if (p.Type == 'B') Append(s, "TAS");
  out = s.substr(0, kCodeMax);
  return true;
}

bool TRefData::DisplayNameOf(std::string_view code, std::string& out) const {
  // A name stored for the exact code wins over a built one and needs no contract entry, so a code
  // that FindContract does not know can still have a display name.
  if (auto n = contractNames_.find(code); n != contractNames_.end()) {
    out = n->second.substr(0, 50);
    return true;
  }
  TCodeParts p;
  if (!SplitCode(code, p)) return false;
  const TContractEntry* contract = FindContract(code);
  if (!contract) return false;
  std::string s(Field(contract->Commodity->Core.Name).substr(0, 50));
  const std::string_view number = p.Contract;
  if (p.Type == 'Z') {
    const char first = number.empty() ? '\0' : number[0];
    if (first == 'I' || first == 'M' || first == 'N') {
      Append(s, IndexText(first == 'I' ? kIndex : first == 'M' ? kMain : kNear, LanguageIndex()));
      // DCE codes ending in 'F' keep that letter in the name, so they stay distinct from the same
      // index type without it. GetMainContract treats the suffix the same way.
      if (code.substr(0, 3) == "DCE" && code.back() == 'F') Append(s, "F");
      out = s;
      return true;
    }
    if (number == "SUMF" || number == "SUMO" || number == "SUM") {
      Append(s, IndexText(number == "SUMF" ? kFutureTotal : number == "SUMO" ? kOptionIndex : kTotal,
                          LanguageIndex()));
      out = s;
      return true;
    }
    // Other numbers starting with 'S' have no text here and give no name. Type 'Z' numbers with
    // any other first letter go on to the ordinary form below.
    if (first == 'S') return false;
  }
  if (!number.empty() && s.size() < 95)
    Append(s, LanguageIndex() == 2 ? EnglishMonthForm(number) : std::string(number));
  out = s;
  return true;
}

bool TRefData::SpreadText(std::string_view code, bool displayNames, std::string& out) const {
  const TSpreadDefEntry* def = FindSpreadDef(code);
  if (!def || def->Formula[0] == '\0') return false;
  std::array<std::string, 4> legs;
  const std::uint64_t legCount = def->LegCount;  // packed field: copy before use
  // The leg texts have four places, matching the letters A to D, so a larger count is capped. One
  // missing leg, or one leg without a text, fails the whole spread and leaves the output alone.
  const std::uint64_t count = std::min<std::uint64_t>(legCount, 4);
  for (std::uint64_t i = 0; i < count; ++i) {
    const TContractEntry* leg = def->Legs[i];
    if (!leg) return false;
    const std::string_view legCode = Field(leg->ContractNo);
    if (!(displayNames ? DisplayNameOf(legCode, legs[i]) : ShortCodeOf(legCode, legs[i]))) return false;
  }
  out = FillFormula(Field(def->Formula), legs);
  return true;
}

bool TRefData::ApplyCommodityMap(std::string& code) const {
  const std::string commodity = CommodityOfCode(code);
  auto it = commodityMap_.find(commodity);
  if (it == commodityMap_.end()) return false;
  // The rest of the code keeps its leading '|', so the mapped commodity, at most 20 characters,
  // joins it correctly: "ZCE|F|AP|605" keeps "|605". Without a map entry the code is unchanged and
  // the result is false.
  code = it->second.substr(0, 20) + code.substr(commodity.size());
  if (code.size() > kCodeMax) code.resize(kCodeMax);
  return true;
}

int TRefData::GetContractShortCode(const char* code, char* out101) const {
  if (!out101) return 0;
  Shared g(lock_);
  const std::string_view c = ArgText(code, kCodeMax);
  std::string text;
  const TContractEntry* contract = FindContract(c);
  bool ok;
  // The order of cases matters. An SPD contract is written from its spread formula, other known
  // contracts from their code, and an unknown code is tried as a spread definition before it is
  // read as a plain contract text.
  if (contract && contract->Commodity->Exchange && Field(contract->Commodity->Exchange->Info.ExchangeNo) == "SPD") {
    ok = SpreadText(c, false, text);
  } else if (contract) {
    ok = ShortCodeOf(c, text);
  } else if (SpreadText(c, false, text)) {
    ok = true;
  } else if (c.find('-') != std::string_view::npos) {
    // An unresolved text with '-' looks like a combination, so it is handed back as given with
    // result 0. Other failures leave the buffer untouched.
    WriteText(out101, 101, c);
    return 0;
  } else {
    ok = ShortCodeOf(c, text);
  }
  if (ok) WriteText(out101, 101, text);
  return ok ? 1 : 0;
}

int TRefData::GetContractDisplayName(const char* code, char* out101) const {
  if (!out101) return 0;
  Shared g(lock_);
  const std::string_view c = ArgText(code, kCodeMax);
  // The code is written first as a fallback, so on result 0 the buffer holds the code and not old
  // contents.
  WriteText(out101, 101, c);
  std::string text;
  const TContractEntry* contract = FindContract(c);
  bool ok;
  if (contract && contract->Commodity->Exchange && Field(contract->Commodity->Exchange->Info.ExchangeNo) == "SPD")
    ok = SpreadText(c, true, text);
  else if (contract)
    ok = DisplayNameOf(c, text);
  else
    ok = SpreadText(c, true, text) || DisplayNameOf(c, text);
  if (ok) WriteText(out101, 101, text);
  return ok ? 1 : 0;
}

int TRefData::GetContractCodeInfo(const char* code, char* out101) const {
  if (!out101) return 0;
  Shared g(lock_);
  const std::string_view c = ArgText(code, kCodeMax);
  WriteText(out101, 101, c);
  if (FindContract(c)) {
    if (auto s = spreadCodes_.find(c); s != spreadCodes_.end()) {
      WriteText(out101, 101, s->second);
      return 1;
    }
    std::string text(c);
    // An option's replacement code is used before the commodity map is applied. The result tells
    // only whether the map changed the commodity: a replaced option code alone is written but
    // gives 0.
    if (auto o = optionCodes_.find(c); o != optionCodes_.end()) text = o->second;
    const bool mapped = ApplyCommodityMap(text);
    WriteText(out101, 101, text);
    return mapped ? 1 : 0;
  }
  const TSpreadDefEntry* def = FindSpreadDef(c);
  if (!def || def->Formula[0] == '\0') return 0;
  std::array<std::string, 4> legs;
  bool anyMapped = false;
  const std::uint64_t legCount = def->LegCount;  // packed field: copy before use
  const std::uint64_t count = std::min<std::uint64_t>(legCount, 4);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!def->Legs[i]) return 0;
    std::string leg(Field(def->Legs[i]->ContractNo));
    // The leg is mapped before it is shortened, and the flag gathers over the legs, so one mapped
    // leg is enough for result 1. A leg that fails leaves the original code in the buffer.
    anyMapped |= ApplyCommodityMap(leg);
    if (!ShortCodeOf(leg, legs[i])) return 0;
  }
  WriteText(out101, 101, FillFormula(Field(def->Formula), legs));
  return anyMapped ? 1 : 0;
}

int TRefData::GetOptionSeriesName(const char* series, char* out101) const {
  if (!out101) return 0;
  Shared g(lock_);
  auto it = series_.find(ArgText(series));
  if (it == series_.end()) return 0;
  const TCommodityEntry* option = it->second.Commodity;
  const std::string_view seriesCode = Field(it->second.SeriesNo);
  // Skips the commodity code and its '|'. With commodity "ZCE|O|AP" the skip is 9, so series
  // "ZCE|O|AP|605" adds "605" to the commodity's name.
  const std::size_t skip = Field(option->Core.CommodityNo).size() + 1;
  std::string text(Field(option->Core.Name));
  if (seriesCode.size() > skip) text.append(seriesCode.substr(skip));
  WriteText(out101, 101, text);
  return 0;
}

int TRefData::FormatContractPrice(double price, const TCommodityEntry* commodity, char* out, bool showDenominator,
                                  bool groupThousands) const {
  // Without a commodity the buffer is not touched, unlike the failures inside FormatPrice, which
  // empty it.
  if (!commodity) return 0;
  return FormatPrice(price, commodity->Core.Precision, commodity->Core.Denominator, out, showDenominator,
                     groupThousands);
}

// Gives 1 when the code is itself the main contract, 0 when another contract is, and -1 when the
// code is not a known future or no main contract is linked. The main contract's code is written
// for both 0 and 1, and a null buffer is allowed.
int TRefData::GetMainContract(const char* code, char* out101) const {
  Shared g(lock_);
  const std::string_view c = ArgText(code, kCodeMax);
  const TContractEntry* contract = FindContract(c);
  if (!contract || contract->Commodity->Core.CommodityType != 'F') return -1;
  TCodeParts p;
  if (!SplitCode(c, p)) return -1;
  std::string main(p.Exchange);
  main += "|Z|";
  main.append(p.Commodity);
  main += "|MAIN";
  // Builds the key of the virtual contract: "ZCE|F|AP|605" leads to "ZCE|Z|AP|MAIN". A DCE code
  // ending in 'F' looks up "MAINF" instead.
  if (c.substr(0, 3) == "DCE" && c.back() == 'F') main.push_back('F');
  auto v = virtualContracts_.find(main);
  if (v == virtualContracts_.end() || !v->second) return -1;
  const std::string_view real = Field(v->second->ContractNo);
  if (out101) WriteText(out101, 101, real);
  return real == c ? 1 : 0;
}

}  // namespace clientlink
