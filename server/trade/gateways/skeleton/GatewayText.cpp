#include "GatewayText.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <regex>

#include "ModuleLanguage.h"
#include "platform/Codepage.h"
#include "platform/TraditionalChinese.h"

namespace gateway {

namespace {

std::string vformat(const char* format, va_list args) {
  if (format == nullptr) return {};
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::atomic<DebugSink>& debug_sink() {
  static std::atomic<DebugSink> sink{nullptr};
  return sink;
}

std::string char_text(char c) { return c ? std::string(1, c) : std::string(); }

}  // namespace

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}

void set_debug_sink(DebugSink sink) { debug_sink().store(sink); }

void debug_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  out += '\n';
  if (DebugSink sink = debug_sink().load()) sink(out.c_str());
}

std::string join_texts(std::string_view separator, const std::vector<std::string_view>& texts) {
  constexpr size_t kLimit = 1023;
  std::string out;
  bool any = false;
  for (std::string_view text : texts) {
    if (!text.empty()) any = true;
    out.append(text);
    out.append(separator);
  }
  if (!any) return {};
  if (!texts.empty() && out.size() >= separator.size()) out.resize(out.size() - separator.size());
  if (out.size() > kLimit) out.resize(kLimit);
  return out;
}

std::vector<std::string> split_amp(std::string_view text) {
  std::vector<std::string> parts;
  split_text(text, "&", parts);
  return parts;
}

void split_text(std::string_view text, std::string_view separator, std::vector<std::string>& parts) {
  parts.clear();
  if (text.empty()) return;
  if (separator.empty()) {
    parts.emplace_back(text);
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t hit = text.find(separator, start);
    if (hit == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return;
    }
    parts.emplace_back(text.substr(start, hit - start));
    start = hit + separator.size();
  }
}

std::string remove_asterisks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '*') out += c;
  return out;
}

void upper_ascii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void upper_ascii(char* text) {
  if (text == nullptr) return;
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

std::string trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

void trim_text(std::string& text) { text = trimmed(text); }

std::string take_before(std::string_view text, size_t end, size_t count) {
  if (text.empty()) return {};
  if (end > text.size() - 1) end = text.size() - 1;
  size_t begin = end >= count ? end - count : 0;
  return std::string(text.substr(begin, end - begin));
}

std::string right8(std::string_view text, size_t end) { return take_before(text, end, 8); }

int digits_value(const char* text) {
  if (text == nullptr) return 0;
  unsigned value = 0;  // wraps like the broker's own reading, never overflows as signed
  for (; *text; ++text) {
    value *= 10;
    if (*text >= '0' && *text <= '9') value += static_cast<unsigned>(*text - '0');
  }
  return static_cast<int>(value);
}

std::string underlying_code(std::string_view code) {
  size_t start = code.find(' ');
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t end = start;
  for (; end < code.size(); ++end) {
    char c = code[end];
    if ((c == '-' || c == 'C' || c == 'P') && end > start && code[end - 1] >= '0' && code[end - 1] <= '9') break;
  }
  std::string out(code.substr(start, end - start));
  if (out.size() > 50) out.resize(50);
  return out;
}

void underlying_code(const char* code, char out[51]) {
  std::string text = underlying_code(code ? std::string_view(code) : std::string_view());
  std::memcpy(out, text.c_str(), text.size() + 1);
}

std::string replace_all(const std::string& text, const std::string& pattern, const std::string& replacement) {
  try {
    std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);
    return std::regex_replace(text, re, replacement);
  } catch (const std::regex_error&) {
    return text;
  }
}

std::string strip_html(const std::string& text) {
  std::string s = replace_all(text, "&amp;", "&");
  s = replace_all(s, "&nbsp;", " ");
  s = replace_all(s, "&lt;", "<");
  s = replace_all(s, "&gt;", ">");
  s = replace_all(s, "&(.{2,6});", "");
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '<') {
      out += s[i];
      continue;
    }
    size_t close = s.find('>', i + 1);
    if (close == std::string::npos) {  // no tag after all: the rest stays as text
      out.append(s, i, std::string::npos);
      break;
    }
    if (close >= i + 3 && s[close - 2] == '/' && (s[close - 1] == 'p' || s[close - 1] == 'P')) out += '\r';
    i = close;
  }
  return out;
}

void to_traditional(char text[201]) {
  if (text == nullptr || !platform::WantsTraditional(module_language())) return;
  std::string big5 = platform::SimplifiedToTraditionalBig5(std::string_view(text, strnlen(text, 200)));
  platform::CopyTextToField(text, 201, big5, platform::kCodePageBig5);
}

std::string wide_to_module_text(std::wstring_view text) { return platform::FromWide(text, module_code_page()); }

std::string today_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

bool parse_time(const char* text, const char* format, std::tm* out) {
  if (out == nullptr) return false;
  *out = std::tm{};
  if (text == nullptr || format == nullptr) return true;
  char buf[260];
  std::snprintf(buf, sizeof buf, "%s", text);
  strptime(buf, format, out);
  return true;
}

int64_t time_of(const char* text, const char* format) {
  std::tm parsed{};
  parse_time(text, format, &parsed);
  if (format != nullptr && std::strcmp(format, "%H:%M:%S") == 0) {
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    parsed.tm_year = today.tm_year;
    parsed.tm_mon = today.tm_mon;
    parsed.tm_mday = today.tm_mday;
  }
  parsed.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parsed));
}

bool make_dirs(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  if (last == std::string::npos) return true;
  std::string folder = path.substr(0, last + 1);
  for (char& c : folder)
    if (c == '\\') c = '/';
  struct stat st{};
  if (::stat(folder.c_str(), &st) == 0) return true;
  for (size_t i = 1; i < folder.size(); ++i) {
    if (folder[i] != '/') continue;
    std::string prefix = folder.substr(0, i);
    if (::stat(prefix.c_str(), &st) == 0) continue;
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

namespace {

struct LegFields {
  std::string_view exchange, commodity, contract1, strike1, contract2, strike2;
  char type = 0, flag1 = 0, flag2 = 0;
  bool twoLegs = false;
};

std::string placeholder(const LegFields& f, const std::string& name) {
  if (name == "c" || name == "c1") return std::string(f.commodity);
  if (name == "m1") return std::string(f.contract1);
  if (name == "p1") return std::string(f.strike1);
  if (name == "ot1") return char_text(f.flag1);
  if (name == "ct" || name == "ct1") return char_text(f.type);
  if (name == "e" || name == "e1") return std::string(f.exchange);
  if (name == "m2") return f.twoLegs ? std::string(f.contract2) : "%m2%";
  if (name == "c2") return f.twoLegs ? std::string(f.commodity) : std::string();
  if (name == "p2") return f.twoLegs ? std::string(f.strike2) : std::string();
  if (name == "ot2") return f.twoLegs ? char_text(f.flag2) : std::string();
  if (name == "ct2") return f.twoLegs ? char_text(f.type) : std::string();
  if (name == "e2") return f.twoLegs ? std::string(f.exchange) : std::string();
  return "%" + name + "%";
}

std::string expand(const LegFields& f, std::string_view templ) {
  std::string out, name;
  bool inside = false;
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c == '\\') {
      std::string& dst = inside ? name : out;
      dst += c;
      if (i + 1 < templ.size()) dst += templ[++i];
      continue;
    }
    if (c != '%') {
      (inside ? name : out) += c;
      continue;
    }
    if (!inside) {
      inside = true;
      name.clear();
    } else {
      out += placeholder(f, name);
      inside = false;
    }
  }
  if (inside) out += "%" + name;
  return out;
}

LegFields fields_of(const SingleLeg& leg) {
  LegFields f;
  f.exchange = field_text(leg.ExchangeNo);
  f.commodity = field_text(leg.CommodityNo);
  f.contract1 = field_text(leg.ContractNo);
  f.strike1 = field_text(leg.StrikePrice);
  f.type = leg.CommodityType;
  f.flag1 = leg.CallOrPutFlag;
  return f;
}

LegFields fields_of(const TwoLeg& pair) {
  LegFields f;
  f.exchange = field_text(pair.ExchangeNo);
  f.commodity = field_text(pair.CommodityNo);
  f.contract1 = field_text(pair.ContractNo1);
  f.strike1 = field_text(pair.StrikePrice1);
  f.contract2 = field_text(pair.ContractNo2);
  f.strike2 = field_text(pair.StrikePrice2);
  f.type = pair.CommodityType;
  f.flag1 = pair.CallOrPutFlag1;
  f.flag2 = pair.CallOrPutFlag2;
  f.twoLegs = true;
  return f;
}

}  // namespace

std::string expand_template(const SingleLeg& leg, std::string_view templ) { return expand(fields_of(leg), templ); }
std::string expand_template(const TwoLeg& pair, std::string_view templ) { return expand(fields_of(pair), templ); }

std::string leg_code(const SingleLeg& leg) {
  bool plain = leg.CommodityType == 'F' || (leg.CommodityType != 'O' && leg.StrikePrice[0] == 0);
  return expand_template(leg, plain ? "%c%%m1%" : "%c%%m1%%ot1%%p1%");
}

std::string pair_code(const TwoLeg& pair, std::string_view templ) {
  if (!templ.empty()) return expand_template(pair, templ);
  const char* t;
  switch (pair.CommodityType) {
    case 'F':
    case 'c':
      t = "%c%%m1%";
      break;
    case 'O':
      t = "%c%%m1%%ot1%%p1%";
      break;
    case 'm':
      t = "%c%%m1%/%m2%";
      break;
    default: {
      bool strike1 = pair.StrikePrice1[0] != 0, strike2 = pair.StrikePrice2[0] != 0,
           contract2 = pair.ContractNo2[0] != 0;
      if (strike1)
        t = strike2 ? "%c%%m1%%ot1%%p1%/%m2%%ot2%%p2%" : contract2 ? "%c%%m1%%ot1%%p1%/%m2%" : "%c%%m1%%ot1%%p1%";
      else
        t = strike2 ? "%c%%m1%/%m2%%ot2%%p2%" : contract2 ? "%c%%m1%/%m2%" : "%c%%m1%";
    }
  }
  return expand_template(pair, t);
}

void split_legs(const TwoLeg& pair, SingleLeg legs[2]) {
  std::memset(legs, 0, sizeof(SingleLeg) * 2);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(legs[i].Sign, pair.Sign, sizeof pair.Sign);
    std::memcpy(legs[i].ExchangeNo, pair.ExchangeNo, sizeof pair.ExchangeNo);
    legs[i].CommodityType = 'F';
    legs[i].CallOrPutFlag = 'N';
  }
  copy_field(legs[0].ContractNo, field_text(pair.ContractNo1));
  copy_field(legs[0].StrikePrice, field_text(pair.StrikePrice1));
  legs[0].CallOrPutFlag = pair.CallOrPutFlag1;
  copy_field(legs[1].ContractNo, field_text(pair.ContractNo2));
  copy_field(legs[1].StrikePrice, field_text(pair.StrikePrice2));
  legs[1].CallOrPutFlag = pair.CallOrPutFlag2;
  std::string_view commodity = field_text(pair.CommodityNo);
  if (commodity.find('&') != std::string_view::npos) {
    std::vector<std::string> parts;
    split_text(commodity, "&", parts);
    // Fewer than two parts ("m&"): the missing leg keeps the first part.
    std::string first = parts.empty() ? std::string() : parts[0];
    std::string second = parts.size() > 1 ? parts[1] : first;
    copy_field(legs[0].CommodityNo, std::string_view(first).substr(0, 10));
    copy_field(legs[1].CommodityNo, std::string_view(second).substr(0, 10));
  } else {
    copy_field(legs[0].CommodityNo, commodity);
    copy_field(legs[1].CommodityNo, commodity);
  }
  for (int i = 0; i < 2; ++i)
    if (legs[i].CallOrPutFlag == 'C') legs[i].CommodityType = 'O';
}

char type_letter(char t) {
  switch (t) {
    case 'D': return 'X';
    case 'G': return 'P';
    case 'P': return 'R';
    case 'c': return 'M';
    case 'd': return 'D';
    case 'e': return 'E';
    case 'g': return 'G';
    case 'l': return 'L';
    case 'm': return 'S';
    case 'r': return 'Q';
    case 'u': return 'U';
    default: return t;
  }
}

std::string contract_text(const TwoLeg& p) {
  std::string e(field_text(p.ExchangeNo)), c(field_text(p.CommodityNo)), m1(field_text(p.ContractNo1)),
      s1(field_text(p.StrikePrice1)), m2(field_text(p.ContractNo2)), s2(field_text(p.StrikePrice2));
  char t = type_letter(p.CommodityType);
  std::string out;
  switch (p.CommodityType) {
    case '0': case 'C': case 'D': case 'G': case 'I': case 'T': case 'Y':
      out = format_text("%s|%c|%s|", e.c_str(), t, c.c_str());
      break;
    case 'B': case 'F': case 'Z': case 'c':
      out = format_text("%s|%c|%s|%s", e.c_str(), t, c.c_str(), m1.c_str());
      break;
    case 'O':
      out = format_text("%s|%c|%s|%s%c%s", e.c_str(), t, c.c_str(), m1.c_str(), p.CallOrPutFlag1, s1.c_str());
      break;
    case 'm':
      out = format_text("%s|%c|%s|%s|%s", e.c_str(), t, c.c_str(), m1.c_str(), m2.c_str());
      break;
    case 'd': case 'e': case 'g': case 'u':
      out = format_text("%s|%c|%s|%s%c%s|%s%c%s", e.c_str(), t, c.c_str(), m1.c_str(), p.CallOrPutFlag1,
                        s1.c_str(), m2.c_str(), p.CallOrPutFlag2, s2.c_str());
      break;
    case 'P':
      break;
    default:
      out = format_text("Unknown Contract:%c", p.CommodityType);
  }
  if (out.size() > 100) out.resize(100);
  return out;
}

}  // namespace gateway
