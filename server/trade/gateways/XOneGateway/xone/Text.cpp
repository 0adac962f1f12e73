#include "xone/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "ModuleLanguage.h"
#include "RawTradeApi.h"
#include "platform/Codepage.h"
#include "platform/TraditionalChinese.h"

namespace xone {

std::string ToTraditional(std::string_view gbk) {
  if (!platform::WantsTraditional(gateway::module_language())) return std::string(gbk);
  return platform::SimplifiedToTraditionalBig5(gbk);
}

std::string WideToNarrow(std::wstring_view text, unsigned codePage) {
  if (codePage == 0) codePage = gateway::module_code_page();
  if (codePage == platform::kCodePageBig5)
    return platform::SimplifiedToTraditionalBig5(platform::FromWide(text, platform::kCodePageGbk));
  std::string out = platform::FromWide(text, codePage);
  return codePage == platform::kCodePageGbk ? ToTraditional(out) : out;
}

std::string WideToAnsi(std::wstring_view text) { return platform::FromWide(text, platform::kCodePageGbk); }

std::wstring Utf8ToWide(std::string_view utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }

std::string ApiText(std::string_view utf8) {
  if (utf8.empty()) return {};
  return WideToNarrow(Utf8ToWide(utf8));
}

std::string Join(std::string_view separator, const std::vector<std::string_view>& texts) {
  bool any = false;
  for (std::string_view t : texts) any = any || !t.empty();
  if (!any) return {};
  std::string out;
  for (std::string_view t : texts) {
    out.append(t);
    out.append(separator);
  }
  if (out.size() > 1023) out.resize(1023);
  if (!separator.empty() && out.size() >= separator.size() &&
      out.compare(out.size() - separator.size(), separator.size(), separator) == 0)
    out.resize(out.size() - separator.size());
  return out;
}

std::vector<std::string> Split(std::string_view text, char separator, int maximum) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    if (maximum > 0 && static_cast<int>(parts.size()) == maximum - 1) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t at; (at = text.find(find, start)) != std::string_view::npos; start = at + find.size()) {
    out.append(text.substr(start, at - start));
    out.append(replacement);
  }
  out.append(text.substr(start));
  return out;
}

bool RegexFind(const std::string& pattern, const std::string& text) {
  try {
    return std::regex_search(text, std::regex(pattern, std::regex::ECMAScript));
  } catch (const std::exception&) {
    return false;
  }
}

std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement) {
  return gateway::replace_all(text, pattern, replacement);
}

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

void AsciiLower(std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

void AsciiUpper(std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

std::string Substring(std::string_view text, size_t end, size_t count) {
  if (end > text.size()) end = text.size();
  size_t back = count < text.size() ? count : text.size();
  size_t begin = end >= back ? end - back : 0;
  return std::string(text.substr(begin, count));
}

int32_t DigitValue(const char* text) { return gateway::digits_value(text); }

// HtmlToText: each step is one left-to-right pass that replaces the matches
// of one pattern exactly as a regular-expression replacement would
// (leftmost match, the search going on after it, letters matched without
// regard to case, '.' never matching a line break), in linear time.
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool line_break(char c) { return c == '\n' || c == '\r'; }

bool word_at(std::string_view s, size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(s[at + i]) != word[i]) return false;
  return true;
}

// Matches starting at a position: the end of the match or npos.
template <class Match>
std::string replace_matches(std::string_view s, std::string_view replacement, Match match) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t end = match(i);
    if (end == std::string_view::npos) {
      out += s[i++];
      continue;
    }
    out.append(replacement);
    if (end == i) {  // an empty match: the character stays and the search moves on
      out += s[i++];
      continue;
    }
    i = end;
  }
  return out;
}

// The next '>' at or after a position. The positions asked for grow within
// a pass, so that one search serves every tag up to that '>'.
class NextGt {
 public:
  explicit NextGt(std::string_view s) : s_(s) {}
  size_t From(size_t at) {
    if (searched_ && (found_ == std::string_view::npos || found_ >= at)) return found_;
    found_ = s_.find('>', at);
    searched_ = true;
    return found_;
  }

 private:
  std::string_view s_;
  size_t found_ = std::string_view::npos;
  bool searched_ = false;
};

// "(<open>).*(</open>)": the open tag, then the last close tag on its line
// (looked up once per line).
std::string drop_blocks(std::string_view s, std::string_view open, std::string_view close) {
  size_t lineEnd = 0, lastClose = std::string_view::npos;
  bool lineKnown = false;
  return replace_matches(s, "", [&](size_t i) -> size_t {
    if (!word_at(s, i, open)) return std::string_view::npos;
    if (!lineKnown || i >= lineEnd) {
      lineEnd = i;
      while (lineEnd < s.size() && !line_break(s[lineEnd])) ++lineEnd;
      lastClose = std::string_view::npos;
      if (lineEnd >= close.size())
        for (size_t at = lineEnd - close.size() + 1; at-- > i;)
          if (word_at(s, at, close)) {
            lastClose = at;
            break;
          }
      lineKnown = true;
    }
    if (lastClose == std::string_view::npos || lastClose < i + open.size()) return std::string_view::npos;
    return lastClose + close.size();
  });
}

// "<( )*name([^>])*>" (open tail) or "<( )*name( )*>" (closed tail).
std::string replace_tags(std::string_view s, std::string_view name, bool anyTail, std::string_view replacement) {
  NextGt next(s);
  return replace_matches(s, replacement, [&](size_t i) -> size_t {
    if (s[i] != '<') return std::string_view::npos;
    size_t at = i + 1;
    while (at < s.size() && s[at] == ' ') ++at;
    if (!word_at(s, at, name)) return std::string_view::npos;
    at += name.size();
    if (anyTail) {
      size_t gt = next.From(at);
      return gt == std::string_view::npos ? gt : gt + 1;
    }
    while (at < s.size() && s[at] == ' ') ++at;
    return at < s.size() && s[at] == '>' ? at + 1 : std::string_view::npos;
  });
}

// "<[^>]*>"
std::string drop_all_tags(std::string_view s) {
  NextGt next(s);
  return replace_matches(s, "", [&](size_t i) -> size_t {
    if (s[i] != '<') return std::string_view::npos;
    size_t gt = next.From(i + 1);
    return gt == std::string_view::npos ? gt : gt + 1;
  });
}

std::string replace_word(std::string_view s, std::string_view word, std::string_view replacement) {
  return replace_matches(s, replacement,
                         [&](size_t i) { return word_at(s, i, word) ? i + word.size() : std::string_view::npos; });
}

// "&(.{2,6});": the longest run of two to six characters without a line
// break that a ';' follows.
std::string drop_entities(std::string_view s) {
  return replace_matches(s, "", [&](size_t i) -> size_t {
    if (s[i] != '&') return std::string_view::npos;
    size_t room = 0;
    while (room < 6 && i + 1 + room < s.size() && !line_break(s[i + 1 + room])) ++room;
    for (size_t n = room; n >= 2; --n)
      if (i + 1 + n < s.size() && s[i + 1 + n] == ';') return i + 2 + n;
    return std::string_view::npos;
  });
}

}  // namespace

std::string HtmlToText(std::string_view text) {
  std::string s = ReplaceText(text, "/r", " ");
  s = ReplaceText(s, "/n", " ");
  s = ReplaceText(s, "/t", " ");
  s = drop_blocks(s, "<head>", "</head>");
  s = replace_tags(s, "script", true, "<script>");
  s = drop_blocks(s, "<script>", "</script>");
  s = replace_tags(s, "style", true, "<style>");
  s = drop_blocks(s, "<style>", "</style>");
  s = replace_tags(s, "td", true, " ");
  s = replace_tags(s, "br", false, "\r");
  s = replace_tags(s, "li", false, "\r");
  s = replace_tags(s, "tr", true, "\r\r");
  s = replace_tags(s, "p", true, "\r\r");
  s = drop_all_tags(s);
  s = replace_word(s, "&amp;", "&");
  s = replace_word(s, "&nbsp;", " ");
  s = replace_word(s, "&lt;", "<");
  s = replace_word(s, "&gt;", ">");
  s = drop_entities(s);
  return Trim(s);
}

std::string FormatTime(const char* format, std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char buf[256];
  size_t n = std::strftime(buf, sizeof buf, format != nullptr ? format : "", &local);
  return std::string(buf, n);
}

std::string FormatNow(const char* format) { return FormatTime(format, std::time(nullptr)); }
std::string NowTime() { return FormatNow("%H:%M:%S"); }
std::string TodayDate() { return FormatNow("%Y-%m-%d"); }
std::wstring TodayDateW() { return platform::ToWide(TodayDate()); }
std::string NowDateTime() { return FormatNow("%Y-%m-%d %H:%M:%S"); }
std::string TodayCompact() { return FormatNow("%Y%m%d"); }

bool ParseTime(const char* text, const char* format, std::tm* out) { return gateway::parse_time(text, format, out); }
int64_t TimeToday(const char* text, const char* format) { return gateway::time_of(text, format); }

std::string ProgramFolder() { return gateway::exe_dir(); }

std::string ModuleName() {
  static const int anchor = 0;
  return gateway::module_name_of(&anchor);
}

std::string FolderOf(std::string_view path) {
  size_t at = path.find_last_of('\\');
  if (at == std::string_view::npos) at = path.find_last_of('/');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) name.remove_prefix(1);
  out.append(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ProgramPath(std::string_view name) { return JoinPath(ProgramFolder(), name); }

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& path) {
  std::string folder = FolderOf(path);
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.empty() || FileExists(folder)) return true;
  // The root is not made: the leading '/', or a drive's "X:/".
  size_t from = folder[0] == '/' ? 1 : (folder.size() > 2 && folder[1] == ':' && folder[2] == '/') ? 3 : 0;
  for (size_t i = from; i < folder.size(); ++i) {
    if (folder[i] != '/') continue;
    std::string prefix = folder.substr(0, i + 1);
    if (FileExists(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string ExpandTemplate(std::string_view templ, const std::function<std::string(const std::string&)>& lookup) {
  std::string out, name;
  bool open = false;
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c == '%' && (i == 0 || templ[i - 1] != '\\')) {
      if (open) out += lookup(name);
      name.clear();
      open = !open;
      continue;
    }
    (open ? name : out) += c;
  }
  if (open) out += "%" + name;
  return out;
}

namespace {
std::string letter(char c) { return c != 0 ? std::string(1, c) : std::string(); }
}  // namespace

std::string LegValue(const SingleLeg& leg, const std::string& name) {
  if (name == "c" || name == "c1") return std::string(field_text(leg.CommodityNo));
  if (name == "m1") return std::string(field_text(leg.ContractNo));
  if (name == "p1") return std::string(field_text(leg.StrikePrice));
  if (name == "ot1") return letter(leg.CallOrPutFlag);
  if (name == "ct" || name == "ct1") return letter(leg.CommodityType);
  if (name == "e" || name == "e1") return std::string(field_text(leg.ExchangeNo));
  if (name == "e2" || name == "c2" || name == "ct2" || name == "ot2" || name == "p2") return {};
  return "%" + name + "%";
}

std::string PairValue(const TwoLeg& pair, const std::string& name) {
  if (name == "c" || name == "c1" || name == "c2") return std::string(field_text(pair.CommodityNo));
  if (name == "m1") return std::string(field_text(pair.ContractNo1));
  if (name == "p1") return std::string(field_text(pair.StrikePrice1));
  if (name == "ot1") return letter(pair.CallOrPutFlag1);
  if (name == "m2") return std::string(field_text(pair.ContractNo2));
  if (name == "p2") return std::string(field_text(pair.StrikePrice2));
  if (name == "ot2") return letter(pair.CallOrPutFlag2);
  if (name == "ct" || name == "ct1" || name == "ct2") return letter(pair.CommodityType);
  if (name == "e" || name == "e1" || name == "e2") return std::string(field_text(pair.ExchangeNo));
  return "%" + name + "%";
}

const char* DefaultTemplate(const SingleLeg& leg) {
  bool plain = leg.CommodityType == 'F' || (leg.CommodityType != 'O' && leg.StrikePrice[0] == 0);
  return plain ? "%c%%m1%" : "%c%%m1%%ot1%%p1%";
}

const char* DefaultTemplate(const TwoLeg& pair) {
  switch (pair.CommodityType) {
    case 'F':
    case 'c':
      return "%c%%m1%";
    case 'O':
      return "%c%%m1%%ot1%%p1%";
    case 'm':
      return "%c%%m1%/%m2%";
    default:
      break;
  }
  bool strike2 = pair.StrikePrice2[0] != 0, contract2 = pair.ContractNo2[0] != 0;
  if (pair.StrikePrice1[0] != 0)
    return strike2 ? "%c%%m1%%ot1%%p1%/%m2%%ot2%%p2%" : contract2 ? "%c%%m1%%ot1%%p1%/%m2%" : "%c%%m1%%ot1%%p1%";
  return strike2 ? "%c%%m1%/%m2%%ot2%%p2%" : contract2 ? "%c%%m1%/%m2%" : "%c%%m1%";
}

std::string LegCode(const SingleLeg& leg, std::string_view templ) {
  return ExpandTemplate(templ.empty() ? DefaultTemplate(leg) : templ,
                        [&](const std::string& name) { return LegValue(leg, name); });
}

std::string PairCode(const TwoLeg& pair, std::string_view templ) {
  return ExpandTemplate(templ.empty() ? DefaultTemplate(pair) : templ,
                        [&](const std::string& name) { return PairValue(pair, name); });
}

std::string ContractKey(const SingleLeg& leg) {
  char type = leg.CommodityType == 'B' ? 'F' : leg.CommodityType;
  std::string out = Join("^", {field_text(leg.Sign), field_text(leg.ExchangeNo), field_text(leg.CommodityNo)});
  out += "^";
  out += letter(type);
  out += "^";
  out += Join("^", {field_text(leg.ContractNo), field_text(leg.StrikePrice)});
  out += "^";
  out += letter(leg.CallOrPutFlag);
  return out;
}

}  // namespace xone
