/*
 * Collects the free functions the grids share for bounded text copies, number and contract texts,
 * contract rules, date stepping and hit geometry. Narrow texts from ClientLink pass through Decode
 * on their way to wide buffers, and the contract rules work on keys whose parts are separated by
 * '|'. Nothing is kept between calls; the language, the skin and, where it is not a parameter,
 * ClientLink are looked up at the time of the call. Failure is told by the return value, and out
 * buffers must have the size the header gives, because most functions cannot check it.
 */
#include "GridUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "BoardContext.h"
#include "MsgRelay.h"
#include "NameDecoder.h"
#include "QuoteSkin.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/VornLib.h"

namespace quoteboard {
namespace {

// Without a language pack this is false, so the texts take their non-English form.
bool English() { return Context().langPack && Context().langPack->GetLangId() == 1033; }


// ClientLink's narrow texts (prices, names, codes) into a wide buffer; plain
// ASCII (every price text) is widened directly, the rest goes through the
// name decoder.
void Decode(const char* text, std::size_t size, wchar_t* out, std::size_t count) {
  if (!out || count == 0) return;
  // The scan stops at the NUL, at the end of the field or at the first byte outside ASCII.
  std::size_t n = 0;
  while (text && n < size && text[n] && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  // Having reached the end means the whole text is ASCII. Testing n == size first keeps text[n]
  // from being read past a field that is full and has no NUL.
  if (text && (n == size || !text[n])) {
    n = std::min(n, count - 1);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(text[i]);
    out[n] = 0;
    return;
  }
  korvane::common::DecodeNameTo(text, size, out, count);
}

}  // namespace

// ---- Copies and conversions ---------------------------------------------

int SafeStrCopy(char* dst, std::size_t n, const char* src) {
  // A null source gives an empty string and a long one is cut to n - 1 bytes. The return value is
  // 0 in every case, so it does not tell a caller about a cut.
  if (!dst || n == 0) return 0;
  dst[n - 1] = 0;
  const std::size_t len = src ? strnlen(src, n - 1) : 0;
  if (len) std::memcpy(dst, src, len);
  dst[len] = 0;
  return 0;
}

int SafeWcsCopy(wchar_t* dst, std::size_t n, const wchar_t* src) {
  if (!dst || n == 0) return 0;
  // The length is counted by hand up to n - 1, so a source without a terminator in that range is
  // not read further.
  dst[n - 1] = 0;
  std::size_t len = 0;
  while (src && len < n - 1 && src[len]) ++len;
  if (len) std::wmemcpy(dst, src, len);
  dst[len] = 0;
  return 0;
}

void StrCopy101(char* dst, const char* src) { SafeStrCopy(dst, 101, src); }

bool Utf8ToWideBuf(const char* text, wchar_t* dst, unsigned max) {
  if (max == 0 || !dst) return false;
  // The namespace is needed: the bare name would find this function itself. True says only that
  // the buffer was usable, not that the whole text fitted.
  korvane::common::Utf8ToWideBuf(text, dst, max);
  return true;
}

bool WideToUtf8Buf(const wchar_t* text, char* dst, unsigned max) {
  if (max == 0 || !dst) return false;
  // With max 5, "ab" followed by a three-byte character makes 5 bytes. The limit of 4 falls inside
  // that character, so n steps back from 4 to 2 and only "ab" is copied.
  const std::string utf8 = korvane::common::WideToUtf8String(text);
  // Cut on a character boundary so the buffer never ends in half a character.
  std::size_t n = std::min<std::size_t>(utf8.size(), max - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(dst, utf8.data(), n);
  dst[n] = 0;
  return true;
}

// Empty parts in the middle are kept, but a separator at the very end adds none: "a,,b," gives
// "a", "" and "b". An empty text gives no parts.
std::vector<std::wstring> SplitWString(const std::wstring& text, wchar_t sep) {
  std::vector<std::wstring> parts;
  std::wstring rest = text;
  while (!rest.empty()) {
    const std::size_t at = rest.find(sep);
    if (at == std::wstring::npos) {
      parts.push_back(rest);
      break;
    }
    parts.push_back(rest.substr(0, at));
    if (at + 1 == rest.size()) break;
    rest.erase(0, at + 1);
  }
  return parts;
}

// "12.500" becomes "12.5" and "3.00" becomes "3". A text without a '.' is left alone, otherwise
// "100" would shrink to "1".
void TrimTrailingZerosW(wchar_t* text) {
  if (!text || !std::wcschr(text, L'.')) return;
  std::size_t n = std::wcslen(text);
  while (n > 1 && text[n - 1] == L'0') text[--n] = 0;
  if (n > 1 && text[n - 1] == L'.') text[--n] = 0;
}

// ---- Number and contract texts -------------------------------------------

int FormatPriceW(korvane::IClientLink* link, double price, std::uint8_t precision, std::uint16_t denominator,
                 wchar_t* out, bool showDenominator) {
  // A failed check leaves out untouched, so the caller must look at the result before using the
  // buffer.
  if (!link || !out) return 0;
  char text[21] = {};
  link->FormatPrice(price, precision, denominator, text, showDenominator, false);
  // Terminates the buffer whatever ClientLink wrote, so that Decode gets at most 20 characters and
  // its result fits the caller's 21.
  text[20] = 0;
  Decode(text, sizeof(text), out, 21);
  return 1;
}

int FormatPriceByCommodity(korvane::IClientLink* link, double price, const korvane::TCommodityEntry* commodity,
                           wchar_t* out) {
  if (!link || !out) return 0;
  char text[21] = {};
  link->FormatContractPrice(price, commodity, text, true, false);
  text[20] = 0;
  Decode(text, sizeof(text), out, 21);
  return 1;
}

int FormatDecimalW(double value, std::uint8_t decimals, wchar_t* out) {
  if (!out) return 0;
  char text[21] = {};
  // snprintf keeps the text in its 20 characters whatever the value.
  std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(decimals), value);
  Decode(text, sizeof(text), out, 21);
  return 1;
}

// The size picks the unit and the signed value is divided, so negatives keep their minus. In
// English 2500000 gives "2.50" and text 115, and 12345 gives "12" and text 114. Exactly 10000 is
// not above its step and prints as "10000".
void FormatAmountW(wchar_t* out, std::size_t size, double value) {
  if (!out || size == 0) return;
  const double a = std::fabs(value);
  struct Step {
    double above, divisor;
    int text;
    bool twoDecimals;
  };
  // Largest step first, because the first match wins. In the last row of each table the limit is
  // ten times the divisor, so the shortened number has at least two digits.
  const Step english[] = {{1e9, 1e9, 116, true}, {1e6, 1e6, 115, true}, {1e4, 1e3, 114, false}};
  const Step other[] = {{1e12, 1e12, 116, true}, {1e8, 1e8, 115, true}, {1e5, 1e4, 114, false}};
  for (const Step& s : English() ? english : other) {
    if (a > s.above) {
      std::swprintf(out, size, s.twoDecimals ? L"%.2f%ls" : L"%.0f%ls", value / s.divisor, Text(s.text));
      return;
    }
  }
  std::swprintf(out, size, L"%.0f", value);
}

int FirstNonZeroDecimal(double value) {
  // Big enough for every finite double in "%lf" (309 digits and six decimals).
  char text[400];
  std::snprintf(text, sizeof(text), "%lf", value);
  const char* point = std::strchr(text, '.');
  // Infinity and NaN print without a point and end here.
  if (!point) return 0;
  for (int i = 1; point[i] >= '0' && point[i] <= '9'; ++i)
    if (point[i] != '0') return i;
  return 0;
}

// On false the buffer is untouched. The name is read by its field size, so it need not end in a
// NUL.
bool GetCommodityNameW(korvane::IClientLink* link, const char* commodityKey, wchar_t* out101) {
  if (!link || !out101 || !commodityKey) return false;
  const korvane::TCommodityEntry* record = nullptr;
  if (link->GetCommodities("", commodityKey, &record, 1, false) <= 0 || !record) return false;
  Decode(record->Core.Name, sizeof(record->Core.Name), out101, 101);
  return true;
}

// Shows the part after the last '|'. In English a year-and-month part is turned round, with a
// space in front: "2509" gives " SEP25" and "509" gives " SEP5". In other languages the part is
// shown as it stands.
bool FormatContractMonthW(const char* key, wchar_t* out, int max) {
  if (!key || !std::strchr(key, '|') || !out || max <= 0) return false;
  const std::string segment = std::strrchr(key, '|') + 1;
  std::string text = segment;
  if (English() && (segment.size() == 3 || segment.size() == 4)) {
    static const char* const kMonths[12] = {" JAN", " FEB", " MAR", " APR", " MAY", " JUN",
                                            " JUL", " AUG", " SEP", " OCT", " NOV", " DEC"};
    const std::string mm = segment.substr(segment.size() - 2);
    std::string name;
    // Both characters are checked before the arithmetic, so the index into kMonths stays between 0
    // and 11.
    if (mm[0] >= '0' && mm[0] <= '1' && mm[1] >= '0' && mm[1] <= '9') {
      const int m = (mm[0] - '0') * 10 + (mm[1] - '0');
      if (m >= 1 && m <= 12) name = kMonths[m - 1];
    }
    text = name + segment.substr(0, segment.size() - 2);
  }
  Decode(text.c_str(), text.size(), out, static_cast<std::size_t>(max));
  return true;
}

bool ExtractStrikeText(const char* optionKey, char* out11) {
  if (!optionKey || !out11) return false;
  // In a key ending in "|2509C3200" the last 'C' marks the start of the strike, giving "3200". The
  // buffer takes ten characters and the NUL.
  const char* bar = std::strrchr(optionKey, '|');
  if (!bar) return false;
  const char* strike = std::strrchr(bar, 'C');
  if (!strike) strike = std::strrchr(optionKey, 'P');
  if (!strike) return false;
  SafeStrCopy(out11, 11, strike + 1);
  return true;
}

// ---- Contract and commodity rules ---------------------------------------

bool ToOptionKey(const char* key, char* out51) {
  if (!key || !out51) return false;
  if (strnlen(key, 51) >= 51) {
    out51[0] = 0;
    return false;  // no room for the key: no option key rather than a cut one
  }
  std::string k = key;
  // The last segment of such a key is replaced by MAIN, so "X|F|Y|INDEX" becomes "X|F|Y|MAIN" and
  // goes through the lookup below.
  if (k.find("SUMO") != std::string::npos || k.find("INDEX") != std::string::npos) {
    const std::size_t bar = k.rfind('|');
    if (bar != std::string::npos) k = k.substr(0, bar + 1) + "MAIN";
  }
  // A MAIN key is replaced by the contract behind it. If there is no link, no such contract or a
  // number too long for the buffer, the MAIN key itself is carried on.
  if (k.find("MAIN") != std::string::npos) {
    if (korvane::IClientLink* link = Context().clientLink) {
      if (const korvane::TContractEntry* real = link->GetVirtualContract(k.c_str())) {
        const std::string r = FixedText(real->ContractNo, sizeof(real->ContractNo));
        if (r.size() < 51) k = r;
      }
    }
  }
  if (k.size() >= 51) k.resize(50);
  // The type letter is changed last, because the lookup above takes the key with its own letter
  // and replaces the whole string. "SHFE|F|CU|2509" ends as "SHFE|O|CU|2509".
  const std::size_t bar = k.find('|');
  if (bar != std::string::npos && bar + 1 < k.size()) k[bar + 1] = 'O';
  SafeStrCopy(out51, 51, k.c_str());
  return true;
}

bool HasOptions(const korvane::TContractEntry* contract) {
  if (!contract || IsSpreadCommodity(contract)) return false;
  char key[51];
  // The temporary string lives until the full expression ends, so its c_str() is valid throughout
  // the call.
  if (!ToOptionKey(FixedText(contract->ContractNo, sizeof(contract->ContractNo)).c_str(), key)) return false;
  korvane::IClientLink* link = Context().clientLink;
  return link && link->GetOptionStrikeCount(key) > 0;
}

int CheckMainContract(korvane::IClientLink* link, const char* key, char* out101) {
  if (!link || !key || !out101) return 0;
  const korvane::TContractEntry* contract = nullptr;
  if (link->GetContracts("", key, &contract, 1, false) <= 0 || !contract || !contract->Commodity) return 0;
  // For "SHFE|F|CU|2509" the key "SHFE|Z|CU|MAIN" is built and resolved, and the answer is 1 if
  // that gives the key back. When the resolve succeeds, out101 holds the main contract's number
  // even if the result is 0, so a caller can learn the main contract of any other month.
  if (contract->Commodity->Core.CommodityType == 'F') {
    std::string k = FixedText(key, 100);
    const std::size_t first = k.find('|');
    const std::size_t second = first == std::string::npos ? first : k.find('|', first + 1);
    const std::size_t third = second == std::string::npos ? second : k.find('|', second + 1);
    if (third == std::string::npos || first + 1 >= k.size()) return 0;
    k[first + 1] = 'Z';
    k = k.substr(0, third + 1) + "MAIN";
    SafeStrCopy(out101, 101, k.c_str());
    const korvane::TContractEntry* real = link->GetVirtualContract(out101);
    if (!real) return 0;
    SafeStrCopy(out101, 101, FixedText(real->ContractNo, 100).c_str());
    return std::strncmp(out101, key, 101) == 0 ? 1 : 0;
  }
  // On this path out101 is not written.
  return IsSpreadCommodity(contract) && link->IsSpreadListed(contract->ContractNo) != 0 ? 2 : 0;
}

// Any mark but 2 gets the main contract's glyph, 0 included, so a caller must test for 0 first.
wchar_t GetContractMarkChar(int mark) { return mark == 2 ? wchar_t(0xE744) : wchar_t(0xE743); }

bool IsDelayedCommodity(const korvane::TContractEntry* contract) {
  korvane::IClientLink* link = Context().clientLink;
  // Without a contract, a commodity or a link the question cannot be answered and counts as not
  // delayed.
  if (!contract || !link || !contract->Commodity) return false;
  return link->IsOutsideQuoteRights(contract->Commodity->Core.CommodityNo) != 0;
}

// HasOptions and CheckMainContract both rely on this list of type letters, so a letter added here
// changes them too.
bool IsSpreadCommodity(const korvane::TContractEntry* contract) {
  if (!contract || !contract->Commodity) return false;
  const char type = contract->Commodity->Core.CommodityType;
  return type == 'm' || type == 's' || type == 'y';
}

// Compares the whole text and its case, so pass the exchange alone, not a full key.
bool IsChinaFuturesExchange(const char* exchange) {
  if (!exchange) return false;
  for (const char* e : {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SGE", "GFEX"})
    if (std::strcmp(exchange, e) == 0) return true;
  return false;
}

// Ignores the exchange and the type letter: "SHFE|F|CU|2509" and "SHFE|O|CU|2509" both have the
// body "CU|2509". A key too short to have a body matches nothing, not even itself.
bool SameContractBody(const char* a, const char* b) {
  auto body = [](const char* t) -> const char* {
    const char* bar = t ? std::strchr(t, '|') : nullptr;
    // With both characters known to exist, bar + 3 points at the terminator at the furthest.
    if (!bar || !bar[1] || !bar[2]) return nullptr;
    return bar + 3;  // from the third character after it: past the type letter and its '|'
  };
  const char* x = body(a);
  const char* y = body(b);
  return x && y && std::strcmp(x, y) == 0;
}

bool IsInCommodityList(std::map<std::string, std::vector<std::string>> lists, const char* name, const char* text) {
  if (!name || !text) return false;
  auto found = lists.find(name);
  if (found == lists.end() || found->second.empty()) return false;
  for (const std::string& item : found->second)
    if (SameContractBody(item.c_str(), text)) return true;
  return false;
}

// ---- Chart periods and drawing tools ------------------------------------

int GetPeriodId(char kind, unsigned length, bool fixedPeriod) {
  // For 'T' and 'M' fixedPeriod plays no part.
  if (kind == 'T') {
    switch (length) {
      case 0: return 203;
      case 5: return 211;
      case 10: return 212;
      case 15: return 213;
      case 30: return 214;
      default: return 198;
    }
  }
  if (kind == 'M') {
    // A length's place in this table gives its id, so the order must not change: 1 gives 221, 15
    // gives 225 and 240 gives 228. The table is searched before the whole-hour test, or 60 and 240
    // would get 201 as 120 does. A length such as 7 gives 199.
    const unsigned minutes[] = {1, 3, 5, 10, 15, 30, 60, 240};
    for (int i = 0; i < 8; ++i)
      if (length == minutes[i]) return 221 + i;
    return length % 60 == 0 ? 201 : 199;
  }
  if (!fixedPeriod) return 200;
  switch (length) {
    case 1: return 231;
    case 7: return 232;
    case 30: return 233;
    case 365: return 234;
    default: return 200;
  }
}

wchar_t GetTypeIconChar(unsigned toolType) {
  // The argument is unsigned, so a negative tool type converted to it is a huge number and fails
  // the test too.
  return toolType < 34 ? korvane::DrawToolGlyph(static_cast<int>(toolType)) : 0;
}

int GetToolOrder(int toolType) { return korvane::DrawToolPosition(toolType); }

// ---- Dates ----------------------------------------------------------------

int DayOfWeek(int y, int m, int d) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. For 2024-01-01 the sum is 1 + 26 + 8 + 2023 + 505 - 20 + 5 =
  // 2548, and 2548 % 7 is 0, a Monday.
  if (m == 1 || m == 2) {
    m += 12;
    y -= 1;
  }
  return (d + 2 * m + 3 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
}

bool IsWeekend(int year, int month, int day) { return DayOfWeek(year, month, day) >= 5; }

int NextWeekday(int date) {
  int y = date / 10000, m = date / 100 % 100, d = date % 100;
  // Steps at least once, so a weekday never returns itself: 20240105, a Friday, passes Saturday
  // and Sunday and gives 20240108. Holidays are not considered.
  do {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    // Midnight is read as standard time. On the day clocks go back an hour this is 01:00 daylight
    // time, and 86400 seconds later it is 00:00 of the next date; midnight in daylight time would
    // land at 23:00 of the same date.
    t.tm_isdst = 0;
    std::time_t when = std::mktime(&t) + 86400;
    std::tm next{};
    localtime_r(&when, &next);
    y = next.tm_year + 1900;
    m = next.tm_mon + 1;
    d = next.tm_mday;
  } while (IsWeekend(y, m, d));
  return y * 10000 + m * 100 + d;
}

// The mirror of NextWeekday, done by calendar arithmetic: 20240101 goes back over Sunday and
// Saturday to 20231229.
int PrevWeekday(int date) {
  int y = date / 10000, m = date / 100 % 100, d = date % 100;
  do {
    if (d >= 2) {
      --d;
    } else {
      m -= 1;
      if (m < 1) {
        m = 12;
        y -= 1;
      }
      // Tested after the month and year have gone back, so that it is the new month's year that
      // counts: 20240301 gives 20240229.
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const int days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      d = days[m - 1];
    }
  } while (IsWeekend(y, m, d));
  return y * 10000 + m * 100 + d;
}

// ---- Geometry ------------------------------------------------------------

D2D_POINT_2F FootOfPerpendicular(D2D_POINT_2F a, D2D_POINT_2F b, D2D_POINT_2F p) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return {std::trunc(a.x), std::trunc(a.y)};  // no line: the foot is A itself
  // t is P's place along AB, 0 at A and 1 at B. It is not limited to that range, so the foot may
  // lie beyond either end. For A (0,0), B (10,0) and P (3,4), t is 0.3 and the foot (3,0).
  const double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
  return {static_cast<float>(std::trunc(a.x + t * dx)), static_cast<float>(std::trunc(a.y + t * dy))};
}

int PointLineDistance(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b) {
  // A vertical line has no slope, so its distance is the plain difference in x.
  if (a.x == b.x) return static_cast<int>(std::trunc(std::fabs(double(p.x) - a.x)));
  const double k = (double(b.y) - a.y) / (double(b.x) - a.x);
  // Measures to the endless line, not the segment. For P (10,0) and the line from (0,0) to
  // (10,10), n is 10 and 10 / 1.41 is cut to 7.
  const double n = std::trunc(std::fabs(k * p.x - p.y + a.y - k * a.x));
  return static_cast<int>(std::trunc(n / std::sqrt(k * k + 1)));
}

bool HitTestLine(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b, bool extend) {
  auto between = [](float v, float e1, float e2) { return v >= std::min(e1, e2) && v <= std::max(e1, e2); };
  if (a.x == b.x) return extend ? p.x == b.x : between(p.y, a.y, b.y) && std::fabs(p.x - a.x) < 5;
  if (a.y == b.y) return extend ? p.y == b.y : between(p.x, a.x, b.x) && std::fabs(p.y - a.y) < 5;
  const double k = (double(b.y) - a.y) / (double(b.x) - a.x);
  if (!extend && !between(p.x, a.x, b.x)) return false;
  // The tolerance is taken straight up and down at P's x, not at right angles to the line. On the
  // line from (0,0) to (100,50), x 40 gives y 20, so heights from 10 to 30 hit.
  const double y = std::trunc((double(p.x) - a.x) * k + a.y);
  return std::fabs(y - p.y) <= 10;
}

bool HitTestEllipseOutline(D2D_POINT_2F p, const D2D_RECT_F& r, bool upper) {
  const double cx = std::trunc((double(r.left) + r.right) / 2), cy = std::trunc((double(r.top) + r.bottom) / 2);
  const int w = static_cast<int>(std::trunc(double(r.right) - r.left));
  const int h = static_cast<int>(std::trunc(double(r.bottom) - r.top));
  // Near the vertical axis only the top or bottom point counts, and near the horizontal axis only
  // the left or right end, whichever half is asked for.
  if (std::fabs(p.x - cx) < 5) return upper ? std::fabs(p.y - r.top) < 5 : std::fabs(p.y - r.bottom) < 5;
  if (std::fabs(p.y - cy) < 5) return p.x < cx ? std::fabs(p.x - r.left) < 5 : std::fabs(p.x - r.right) < 5;
  if (w == h) {
    const double d2 = std::trunc((p.y - cy) * (p.y - cy) + (p.x - cx) * (p.x - cx));
    const int radius = static_cast<int>(std::trunc(std::sqrt(d2)));
    const bool onHalf = upper ? p.y < cy : p.y > cy;
    return onHalf && std::abs(radius - w / 2) < 5;
  }
  const int ha = w / 2, hb = h / 2;
  if (ha == 0 || hb == 0) return false;  // a flat rectangle has no ellipse to hit
  const double dx = p.x - cx;
  // The ellipse equation solved for the height above the centre. In a rectangle of 100 by 60 with
  // dx 30 it is 900 - 324 = 576, so s is 24 and the arcs lie at y 6 and 54. A negative value means
  // the point is beyond the left or right end.
  const double under = double(hb) * hb - double(hb) * hb * dx * dx / (double(ha) * ha);
  if (under < 0) return false;
  const double s = std::sqrt(under);
  return upper ? std::fabs(p.y - (cy - s)) < 5 : std::fabs(p.y - (cy + s)) < 5;
}

int LinearRegression(const double (*xy)[2], int count, double* intercept, double* slope, RegressionStats* stats) {
  if (!xy || !intercept || !slope || count <= 0) return -1;
  double mx = 0, my = 0;
  for (int i = 0; i < count; ++i) mx += xy[i][0], my += xy[i][1];
  mx /= count;
  my /= count;
  double sxy = 0, sxx = 0;
  for (int i = 0; i < count; ++i) {
    // Least squares about the means: (0,1), (1,3), (2,5) give sxy 4 and sxx 2, so the slope is 2
    // and the intercept 1.
    sxy += (xy[i][0] - mx) * (xy[i][1] - my);
    sxx += (xy[i][0] - mx) * (xy[i][0] - mx);
  }
  // Tested before the outputs are written, so they keep their old values on -1. A single point
  // ends here too.
  if (sxx == 0) return -1;  // every x equal: no line through them has a slope
  *slope = sxy / sxx;
  *intercept = my - *slope * mx;
  if (!stats) return 0;
  double reg = 0, res = 0;
  for (int i = 0; i < count; ++i) {
    const double f = xy[i][0] * *slope + *intercept;
    reg += (f - my) * (f - my);
    res += (xy[i][1] - f) * (xy[i][1] - f);
  }
  stats->regressionSum = reg;
  stats->residualSum = res;
  stats->regressionMean = reg;
  // A fitted line uses up two degrees of freedom, hence count - 2; the regression has one, so its
  // mean equals its sum.
  stats->residualMean = count > 2 ? res / (count - 2) : 0;
  return 0;
}

bool OffsetRectF(D2D_RECT_F* r, float dx, float dy) {
  if (!r) return false;
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
  return true;
}

// Points on an edge are outside, so a rectangle without width or height holds none.
bool PtInRectStrict(const D2D_RECT_F* r, int x, int y) {
  if (!r) return false;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return r->left < fx && fx < r->right && r->top < fy && fy < r->bottom;
}

bool CtrlToScreenChecked(VLCtrl* ctrl, int* x, int* y) {
  if (!ctrl || !x || !y) return false;
  return CtrlToScreen(ctrl, *x, *y);
}

double FabsF(float v) { return std::fabs(v); }
double FabsD(double v) { return std::fabs(v); }

// ---- Other ---------------------------------------------------------------

std::uint32_t GetInvertedSkinColour() {
  korvane::QuoteColourSet set{};
  QuoteSkinConfig::Instance().GetColourSet(&set);
  // Flips all 32 bits, the top byte as well: 0x00102030 gives 0xFFEFDFCF.
  return ~set.Colours[0];
}

bool ComGetAsyncKeyStateB(short virtualKey) { return ComGetAsyncKeyState(static_cast<unsigned short>(virtualKey)); }

// The length is bounded by size, so a field filled to its last byte is read whole and no further.
// text itself must not be null.
std::string FixedText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

std::string ContractNumber(const korvane::TContractEntry* c) {
  return c ? FixedText(c->ContractNo, sizeof(c->ContractNo)) : std::string();
}

}  // namespace quoteboard
