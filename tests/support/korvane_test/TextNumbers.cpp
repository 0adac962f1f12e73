// The text-number scan and the shipped-text readers of TextNumbers.h.
#include "korvane_test/TextNumbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace korvane_test {

namespace text_numbers_detail {

// Any run of blanks, line breaks included, becomes one space, and none is left at either end, so
// "f( a,\n   b )" gives "f( a, b )". The space is written only when a non-blank character follows,
// which is how trailing blanks drop out. Blanks inside string literals shrink too; calls are
// compared with the hand list only after both sides went through here.
std::string Collapse(const std::string& s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Comments are overwritten with spaces rather than cut out, and their line breaks stay. The result
// is as long as the input, so a position found in it gives the right line in LineOf. Literals are
// stepped over, so a "//" inside a string does not start a comment.
std::string StripComments(const std::string& in) {
  std::string out = in;
  size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (c == '"' || c == '\'') {
      // A raw string literal R"x(...)x".
      if (c == '"' && i > 0 && in[i - 1] == 'R') {
        // The raw string's own delimiter stands between the quote and the '(', and the literal
        // ends only at ")" plus that delimiter plus a quote. In R"x(a"b)x" the quote after a is
        // therefore plain text. An unclosed one runs to the end of the input.
        const size_t open = in.find('(', i);
        if (open != std::string::npos) {
          const std::string end = ")" + in.substr(i + 1, open - i - 1) + "\"";
          const size_t close = in.find(end, open);
          i = close == std::string::npos ? in.size() : close + end.size();
          continue;
        }
      }
      // A backslash takes the next character with it, so an escaped quote does not end the
      // literal. The scan also stops at a line break: a lone apostrophe, such as a digit
      // separator, cannot swallow the lines after it.
      for (++i; i < in.size() && in[i] != c && in[i] != '\n'; ++i)
        if (in[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      for (; i < in.size() && in[i] != '\n'; ++i) out[i] = ' ';
      continue;
    }
    if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      const size_t end = in.find("*/", i + 2);
      // A block comment that is never closed blanks everything to the end of the text.
      const size_t stop = end == std::string::npos ? in.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
      continue;
    }
    ++i;
  }
  return out;
}

// The cast matters: source text may hold UTF-8 bytes, which can be negative as plain char, and
// std::isalnum is undefined for those.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns the position just past the bracket that closes the one at `open`; npos when a closer
// does not match or the text ends first. The stack holds the closers still expected, and brackets
// inside literals are ignored. For "f(a,(b))" with open 1 the result is 8, so callers take the
// inside with substr(open + 1, end - open - 2), here "a,(b)". Angle brackets do not count as a
// group.
size_t SkipGroup(const std::string& s, size_t open) {
  std::vector<char> stack;
  for (size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      for (++i; i < s.size() && s[i] != c; ++i)
        if (s[i] == '\\') ++i;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') stack.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
    if (c == ')' || c == ']' || c == '}') {
      if (stack.empty() || stack.back() != c) return std::string::npos;
      stack.pop_back();
      if (stack.empty()) return i + 1;
    }
  }
  return std::string::npos;
}

// Splits only where the separator stands outside brackets and literals, so "a, f(b, c)" gives "a"
// and "f(b, c)". Blank input gives no parts at all, while a trailing separator gives an empty last
// part: "a," yields "a" and "". Callers that count arguments or fields depend on the first of
// these.
std::vector<std::string> SplitTopLevel(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(' || c == '[' || c == '{' || c == '"' || c == '\'') {
      size_t end = c == '"' || c == '\'' ? i : SkipGroup(s, i);
      if (c == '"' || c == '\'') {
        for (end = i + 1; end < s.size() && s[end] != c; ++end)
          if (s[end] == '\\') ++end;
        ++end;
      }
      // A group or literal that never closes takes the rest of the text as part of the current
      // piece.
      if (end == std::string::npos || end > s.size()) end = s.size();
      current += s.substr(i, end - i);
      i = end - 1;
      continue;
    }
    if (c == separator) {
      parts.push_back(Collapse(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!Collapse(current).empty() || !parts.empty()) parts.push_back(Collapse(current));
  return parts;
}

// Accepts a decimal literal that is the whole text, with an optional sign, u suffix and one pair
// of brackets: "-5", "44u" and "(12)" read, "0x10" and "a + 1" do not. The digits must fit an int,
// since std::stoi throws otherwise.
std::optional<int> Integer(const std::string& s) {
  static const std::regex kNumber(R"(^\(?\s*(-?\d+)[uU]?\s*\)?$)");
  std::smatch m;
  if (!std::regex_match(s, m, kNumber)) return std::nullopt;
  return std::stoi(m[1]);
}

// Lines count from 1. `pos` must lie within the text.
int LineOf(const std::string& text, size_t pos) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

}  // namespace text_numbers_detail

// An entry of `folders`, relative to the source tree, may name one file or a folder to walk. What
// is returned is already free of comments, so the scans below never see a call that is commented
// out.
std::vector<ScannedSource> ReadSources(const std::string& sourceTree, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::vector<ScannedSource> sources;
  for (const std::string& folder : folders) {
    const fs::path root = fs::path(sourceTree) / folder;
    // A file named outright is read whatever its extension, and its path is reported as it was
    // given.
    if (fs::is_regular_file(root)) {
      std::ifstream in(root, std::ios::binary);
      sources.push_back({folder, root.filename().string(),
                         text_numbers_detail::StripComments(
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))});
      continue;
    }
    if (!fs::is_directory(root)) continue;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      // The check applies at every depth below the listed folder, but not to the listed folder
      // itself. disable_recursion_pending keeps the walk from entering; `continue` alone would
      // only skip the folder's own entry.
      if (it->is_directory() && (name == "tests" || name == "fuzz" || name == "bench" || name == "art")) {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(it->path(), std::ios::binary);
      sources.push_back({fs::relative(it->path(), sourceTree).string(), name,
                         text_numbers_detail::StripComments(
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))});
    }
  }
  // Directory iteration has no set order; sorting makes the reports come out the same on every
  // machine.
  std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return sources;
}

// Returns the text between the outer braces of the list given to `name`. With several definitions
// the last one that starts before `before` wins, and if there is none, the first one after it.
// With `before` npos that means the last in the text. For "int k[] = {1, 2};" the result is "1,
// 2"; nullopt when no list is found or its braces do not match.
std::optional<std::string> ArrayInitializer(const std::string& text, const std::string& name, size_t before) {
  using text_numbers_detail::IsWordChar;
  size_t open = std::string::npos;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if ((at > 0 && IsWordChar(text[at - 1])) || IsWordChar(text[at + name.size()])) continue;
    size_t i = at + name.size();
    auto blanks = [&] {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    blanks();
    // "name[...] = {", "name[...]{" or "name = {" (a vector's list).
    if (i >= text.size() || (text[i] != '[' && text[i] != '=')) continue;
    // Steps over any number of dimensions, so "k[2][3] = {" is found as well.
    while (i < text.size() && text[i] == '[') {
      const size_t close = text.find(']', i);
      if (close == std::string::npos) break;
      i = close + 1;
      blanks();
    }
    if (i < text.size() && text[i] == '=') {
      ++i;
      blanks();
    }
    // A plain use such as "k[i] = n" has no brace here and is passed over.
    if (i >= text.size() || text[i] != '{') continue;
    if (open == std::string::npos || i < before) open = i;
    if (i >= before) break;
  }
  if (open == std::string::npos) return std::nullopt;
  const size_t end = text_numbers_detail::SkipGroup(text, open);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(open + 1, end - open - 2);
}

// With `field` negative every number in the list is returned, nested rows included. Otherwise
// `field` counts from 0 and picks one member of each braced row: "{7, 44}, {8, 45}" with field 1
// gives 44 and 45. Rows that are too short, or whose member is not a plain literal, are left out
// without a report.
std::vector<int> ArrayIntegers(const std::string& initializer, int field) {
  std::vector<int> out;
  if (field < 0) {
    // Digits that belong to a name, a decimal fraction or a hexadecimal number are refused on both
    // sides: "1.5, 44, k7" gives only 44. The right side is a lookahead, so the comma in "1,2" is
    // not used up and can still stand to the left of the 2.
    static const std::regex kNumber(R"((^|[^\w.'])(-?\d+)(?![\w.']))");
    for (auto it = std::sregex_iterator(initializer.begin(), initializer.end(), kNumber); it != std::sregex_iterator();
         ++it)
      out.push_back(std::stoi((*it)[2]));
    return out;
  }
  for (const std::string& element : text_numbers_detail::SplitTopLevel(initializer)) {
    if (element.size() < 2 || element.front() != '{') continue;
    const auto fields = text_numbers_detail::SplitTopLevel(element.substr(1, element.size() - 2));
    if (static_cast<int>(fields.size()) <= field) continue;
    if (auto n = text_numbers_detail::Integer(fields[static_cast<size_t>(field)])) out.push_back(*n);
  }
  return out;
}

// Collects names set to a decimal literal in a const statement or an enumeration, without their
// scope. Because the scope is lost, a name that has different values in different places is
// dropped rather than guessed; one repeated with the same value is kept. Enumerators without "=
// number" are not collected.
std::map<std::string, int> NamedConstants(const std::vector<ScannedSource>& sources) {
  using text_numbers_detail::IsWordChar;
  std::map<std::string, std::set<int>> values;
  for (const ScannedSource& s : sources) {
    const std::string& t = s.text;
    for (size_t eq = t.find('='); eq != std::string::npos; eq = t.find('=', eq + 1)) {
      // Leaves out comparisons and compound assignments: for "==" the first sign is refused by
      // what follows it, the second by what precedes it.
      if (eq == 0 || eq + 1 >= t.size() || t[eq + 1] == '=' || std::strchr("=!<>+-*/%&|^", t[eq - 1])) continue;
      // The number after it, ended by ';', ',' or '}'.
      size_t i = eq + 1;
      while (i < t.size() && t[i] == ' ') ++i;
      const size_t digits = i;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
      // Only a bare run of digits goes on. A negative number or a name after the sign ends here,
      // and "0x10" or "1 + 2" fails below, where something other than a terminator follows the
      // first digits.
      if (i == digits) continue;
      const int value = std::stoi(t.substr(digits, i - digits));
      if (i < t.size() && (t[i] == 'u' || t[i] == 'U')) ++i;
      while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
      if (i >= t.size() || (t[i] != ';' && t[i] != ',' && t[i] != '}')) continue;
      // The name before it.
      size_t end = eq;
      while (end > 0 && t[end - 1] == ' ') --end;
      size_t begin = end;
      while (begin > 0 && IsWordChar(t[begin - 1])) --begin;
      if (begin == end || std::isdigit(static_cast<unsigned char>(t[begin]))) continue;
      // A constant's statement, or an enumeration's body.
      const size_t statement = t.find_last_of(";{}", begin);
      // The text from the previous ';' or brace up to the name. In "constexpr int kA = 1, kB = 2;"
      // this holds "constexpr" for kB too, so every name of one declaration counts.
      const std::string head = t.substr(statement == std::string::npos ? 0 : statement + 1,
                                        begin - (statement == std::string::npos ? 0 : statement + 1));
      bool constant = head.find("const") != std::string::npos;
      if (!constant && statement != std::string::npos) {
        // Inside an enumeration: the brace that opens it follows "enum ...".
        const size_t brace = t.rfind('{', begin);
        const size_t closed = t.rfind('}', begin);
        // The nearest brace before the name must be an opening one; if a '}' comes later, that
        // block has already ended and the name is not inside it.
        if (brace != std::string::npos && (closed == std::string::npos || closed < brace)) {
          const size_t before = t.find_last_of(";{}", brace == 0 ? 0 : brace - 1);
          const std::string opener = t.substr(before == std::string::npos ? 0 : before + 1,
                                              brace - (before == std::string::npos ? 0 : before + 1));
          constant = opener.find("enum") != std::string::npos;
        }
      }
      if (constant) values[t.substr(begin, end - begin)].insert(value);
    }
  }
  std::map<std::string, int> unique;
  for (const auto& [name, set] : values)
    if (set.size() == 1) unique[name] = *set.begin();
  return unique;
}

// Finds the values the variable `name` runs through at position `at`, by looking at the "for"
// loops of the same function whose body covers `at`. Loops are visited from the outside in and
// each match replaces the last, so the innermost loop decides. nullopt means that no loop declares
// the name, or that the deciding one cannot be read.
std::optional<std::vector<int>> LoopValues(const std::string& text, const std::string& name, size_t at,
                                           const std::map<std::string, int>& constants) {
  using namespace text_numbers_detail;
  if (at == std::string::npos || at > text.size()) return std::nullopt;
  // A function is taken to start after the last '}' at the left margin, so this relies on the
  // sources closing functions and namespaces there and nothing inside them.
  size_t start = text.rfind("\n}", at);
  start = start == std::string::npos ? 0 : start;
  static const std::regex kList(R"(^(?:const )?(?:int|unsigned|auto|size_t|std::size_t) (\w+) : \{([^{}]*)\}$)");
  static const std::regex kRange(
      R"(^(?:int|unsigned|size_t|std::size_t) (\w+) = ([^;]+); (\w+) (<=|<) ([^;]+); (?:\+\+(\w+)|(\w+)\+\+)$)");
  // Catches other loops that declare a variable, such as a range loop over a container or one
  // stepping by two. They are not readable, but they must still be recognised, because they hide
  // an outer loop's variable of the same name.
  static const std::regex kDeclares(R"(^(?:const )?[\w:<>]+[&*]? (\w+) [:=])");
  std::optional<std::vector<int>> found;
  for (size_t f = text.find("for", start); f != std::string::npos && f < at; f = text.find("for", f + 1)) {
    if ((f > 0 && IsWordChar(text[f - 1])) || IsWordChar(text[f + 3])) continue;
    size_t open = f + 3;
    while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
    if (open >= text.size() || text[open] != '(') continue;
    const size_t close = SkipGroup(text, open);
    if (close == std::string::npos || close > at) continue;
    // The body: a braced block, else the one statement up to its ';'.
    size_t i = close;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = std::string::npos;
    if (i < text.size() && text[i] == '{') {
      end = SkipGroup(text, i);
    } else {
      int depth = 0;
      for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
          for (++i; i < text.size() && text[i] != c; ++i)
            if (text[i] == '\\') ++i;
          continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c == ';' && depth == 0) {
          end = i;
          break;
        }
      }
    }
    // The call stands behind this loop's body, so the loop says nothing about it.
    if (end == std::string::npos || at >= end) continue;
    const std::string header = Collapse(text.substr(open + 1, close - open - 2));
    std::smatch m;
    if (std::regex_match(header, m, kList) && m[1] == name) {
      std::vector<int> values;
      bool all = true;
      for (const std::string& v : SplitTopLevel(m[2])) {
        // The npos position makes the nested LoopValues give up at once. List items and bounds can
        // therefore not depend on another loop variable, and a bound that names the loop's own
        // variable cannot recurse without end.
        auto n = ReadNumberArgument(v, text, constants, std::string::npos);
        if (n) values.insert(values.end(), n->begin(), n->end());
        else all = false;
      }
      // One unreadable item discards the list; a partial list would pass for a complete one.
      found = all && !values.empty() ? std::optional<std::vector<int>>(values) : std::nullopt;
    } else if (std::regex_match(header, m, kRange) && m[1] == name) {
      const std::string step = m[6].matched ? m[6].str() : m[7].str();
      auto first = ReadNumberArgument(m[2], text, constants, std::string::npos);
      auto last = ReadNumberArgument(m[5], text, constants, std::string::npos);
      found = std::nullopt;
      // The variable tested and the one stepped must both be the one declared, and each bound must
      // read as exactly one number. A bound that is a choice gives two and leaves the loop unread.
      if (m[3] == name && step == name && first && last && first->size() == 1 && last->size() == 1) {
        // "int i = 3; i < 6; ++i" stops at 5 and gives 3, 4, 5; with "<=" it gives 6 as well. A
        // loop that never runs leaves the result nullopt, and at most 1000 values are kept.
        const int stop = m[4] == "<" ? last->front() - 1 : last->front();
        std::vector<int> values;
        for (int v = first->front(); v <= stop && values.size() < 1000; ++v) values.push_back(v);
        if (!values.empty()) found = values;
      }
    } else if (std::regex_search(header, m, kDeclares) && m[1] == name) {
      found = std::nullopt;
    }
  }
  return found;
}

// Reads an argument as the set of all numbers it may stand for, trying one form after another:
// casts and outer brackets are peeled off by recursion, then come a literal, a choice, a named
// constant, a loop variable with an offset and an array element. `at` is the place of the call in
// `fileText`, which decides the loop and array definition meant. nullopt sends the caller to the
// hand list.
std::optional<std::vector<int>> ReadNumberArgument(std::string expr, const std::string& fileText,
                                                   const std::map<std::string, int>& constants,
                                                   size_t at) {
  using namespace text_numbers_detail;
  expr = Collapse(expr);
  static const std::regex kCast(R"(^static_cast<[^>]*>\((.*)\)$)");
  std::smatch m;
  if (std::regex_match(expr, m, kCast)) return ReadNumberArgument(m[1], fileText, constants, at);
  // The group must span the whole expression: "(a) + (b)" also starts and ends with brackets, but
  // they are not a pair.
  if (expr.size() >= 2 && expr.front() == '(' && SkipGroup(expr, 0) == expr.size())
    return ReadNumberArgument(expr.substr(1, expr.size() - 2), fileText, constants, at);
  if (auto n = Integer(expr)) return std::vector<int>{*n};
  // A choice: the condition is not read, both answers are.
  const auto question = SplitTopLevel(expr, '?');
  if (question.size() >= 2) {
    // The split was at '?' only, so question[1] still holds both answers with the ':' between
    // them: "up ? 7 : 9" leaves "7 : 9".
    const std::string answers = expr.substr(expr.find(question[1]));
    // The first ':' outside brackets that is not part of "::".
    int depth = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
      const char c = answers[i];
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      if (c == '?' && depth == 0) break;  // a nested choice: leave it to the hand list
      if (c == ':' && depth == 0) {
        if ((i + 1 < answers.size() && answers[i + 1] == ':') || (i > 0 && answers[i - 1] == ':')) continue;
        auto a = ReadNumberArgument(answers.substr(0, i), fileText, constants, at);
        auto b = ReadNumberArgument(answers.substr(i + 1), fileText, constants, at);
        // If either answer cannot be read the whole choice is unread, so the readable one does not
        // hide the other.
        if (!a || !b) return std::nullopt;
        a->insert(a->end(), b->begin(), b->end());
        return a;
      }
    }
    return std::nullopt;
  }
  // Qualifiers are dropped before the look-up, to match NamedConstants, which stores bare names.
  static const std::regex kName(R"(^(?:\w+::)*(\w+)$)");
  if (std::regex_match(expr, m, kName)) {
    auto found = constants.find(m[1]);
    if (found != constants.end()) return std::vector<int>{found->second};
  }
  // A loop variable, or a literal plus one.
  static const std::regex kLoopVariable(R"(^(?:(-?\d+) ?\+ ?)?([A-Za-z_]\w*)(?: ?\+ ?(-?\d+))?$)");
  // An offset may stand on one side only. In a loop over 0, 1, 2 both "i + 10" and "10 + i" give
  // 10, 11, 12. A named constant plus a number also takes this form and stays unread, unless a
  // loop declares that name.
  if (std::regex_match(expr, m, kLoopVariable) && !(m[1].matched && m[3].matched)) {
    if (auto values = LoopValues(fileText, m[2], at, constants)) {
      const int offset = m[1].matched ? std::stoi(m[1]) : m[3].matched ? std::stoi(m[3]) : 0;
      for (int& v : *values) v += offset;
      return values;
    }
    return std::nullopt;
  }
  // An element of a flat array of the same file.
  static const std::regex kElement(R"(^(\w+)\[[^\]]*\](\[[^\]]*\])?$)");
  if (std::regex_match(expr, m, kElement)) {
    auto init = ArrayInitializer(fileText, m[1], at);
    // A flat array, or every element of a two-dimensional one.
    if (init && (init->find('{') == std::string::npos || m[2].matched)) {
      auto ids = ArrayIntegers(*init, -1);
      if (!ids.empty()) return ids;
    }
  }
  return std::nullopt;
}

// Finds each call of the look-up functions in the sources and turns it into text numbers: the
// section's base plus the ids read from its argument, or from the `computed` hand list where the
// code alone does not tell. With a base of 5000, id 44 is recorded as 5044. Calls that could not
// be resolved go to `unread`, and hand-list entries that match no call go to `stale`, so the list
// has to follow the sources.
TextScan ScanTextNumbers(const std::vector<ScannedSource>& sources, const std::vector<TextLookup>& lookups,
                         const std::vector<ComputedTexts>& computed,
                         const std::function<std::optional<int>(const std::string&)>& sectionBase) {
  using namespace text_numbers_detail;
  TextScan scan;
  const std::map<std::string, int> constants = NamedConstants(sources);
  // How many calls each hand-list entry matched; an entry left at 0 is reported as stale at the
  // end.
  std::vector<int> listedUses(computed.size(), 0);
  // Recognises a parameter such as "int id" or "const wchar_t* name = nullptr". A bare capitalised
  // word also matches, as it could be a type, so the check below also asks for a blank before it
  // takes the text for a declaration.
  static const std::regex kDeclaration(
      R"(^(const\s+)?(unsigned\s+|signed\s+)?(std::)?(int|char|wchar_t|short|long|bool|string|wstring|wstring_view|string_view|size_t|uint16_t|int32_t|uint32_t|VCMenu|[A-Z]\w*)\b[\s\*&]*(\s+[\s\*&]*\w+)?(\s*=.*)?$)");
  for (const ScannedSource& s : sources) {
    for (const TextLookup& lookup : lookups) {
      const std::string& f = lookup.function;
      for (size_t at = s.text.find(f); at != std::string::npos; at = s.text.find(f, at + 1)) {
        if ((at > 0 && IsWordChar(s.text[at - 1])) || IsWordChar(s.text[at + f.size()])) continue;
        size_t open = at + f.size();
        while (open < s.text.size() && s.text[open] == ' ') ++open;
        if (open >= s.text.size() || s.text[open] != '(') continue;
        size_t before = at;
        while (before > 0 && s.text[before - 1] == ' ') --before;
        if (before > 1 && s.text[before - 1] == ':' && s.text[before - 2] == ':') {
          // A qualified name: what precedes the qualifier decides.
          before -= 2;
          while (before > 0 && IsWordChar(s.text[before - 1])) --before;
        }
        // Calls through "." or "->" may reach another class's function of the same name, so they
        // count only when the look-up says it covers members.
        const bool member = (before > 0 && s.text[before - 1] == '.') ||
                            (before > 1 && s.text[before - 1] == '>' && s.text[before - 2] == '-');
        if (member && !lookup.members) continue;
        const size_t close = SkipGroup(s.text, open);
        if (close == std::string::npos) continue;
        const std::string argText = s.text.substr(open + 1, close - open - 2);
        const std::vector<std::string> args = SplitTopLevel(argText);
        // An overload with too few arguments to hold the number is not this look-up.
        if (static_cast<int>(args.size()) <= lookup.idArg) continue;
        // Declarations and definitions of the function itself.
        if (std::regex_match(args[static_cast<size_t>(lookup.idArg)], kDeclaration) &&
            args[static_cast<size_t>(lookup.idArg)].find(' ') != std::string::npos)
          continue;
        if (lookup.sectionArg >= 0 && static_cast<int>(args.size()) <= lookup.sectionArg) continue;
        ++scan.calls;
        const std::string where = s.path + ":" + std::to_string(LineOf(s.text, at)) + " " + lookup.function + "(" +
                                  Collapse(argText) + ")";

        // The base stays 0 when the look-up has neither a fixed section nor a section argument;
        // its numbers are then used as they are. When a section is expected but is no literal, or
        // is unknown to `sectionBase`, sectionRead turns false and only the hand list can settle
        // the call.
        int base = 0;
        bool sectionRead = true;
        if (!lookup.section.empty()) {
          std::optional<int> b = sectionBase ? sectionBase(lookup.section) : std::nullopt;
          if (b) base = *b;
          else sectionRead = false;
        } else if (lookup.sectionArg >= 0) {
          const std::string& section = args[static_cast<size_t>(lookup.sectionArg)];
          static const std::regex kLiteral(R"re(^L?"([^"]*)"$)re");
          std::smatch m;
          std::optional<int> b;
          if (std::regex_match(section, m, kLiteral) && sectionBase) b = sectionBase(m[1]);
          if (b) base = *b;
          else sectionRead = false;
        }
        // A listed call is taken as listed even when its number reads as a
        // literal (a 0 that means "no text").
        const std::string words = Collapse(argText);
        // Matches by bare file name and by the argument text with blanks collapsed, so
        // reformatting a call keeps its entry valid while changing any word in it does not.
        const bool inList = std::any_of(computed.begin(), computed.end(), [&](const ComputedTexts& c) {
          return c.file == s.name && Collapse(c.call) == words;
        });
        std::optional<std::vector<int>> ids;
        if (sectionRead && !inList)
          ids = ReadNumberArgument(args[static_cast<size_t>(lookup.idArg)], s.text, constants, at);
        if (ids) {
          for (int id : *ids) scan.uses.push_back({base + id, where});
          continue;
        }
        // The hand list, in the call's own words.
        const int callBase = base;
        bool listed = false;
        // Several entries may describe one call. An entry that names a section is followed by a
        // look at the next ones, so a call used with two sections can be listed once for each; the
        // first matching entry without a section ends the search.
        for (size_t k = 0; k < computed.size(); ++k) {
          const ComputedTexts& c = computed[k];
          if (c.file != s.name || Collapse(c.call) != words) continue;
          listed = true;
          ++listedUses[k];
          int base = callBase;
          if (!c.section.empty()) {
            std::optional<int> b = sectionBase ? sectionBase(c.section) : std::nullopt;
            if (!b) {
              scan.unread.push_back(where + "  (listed section " + c.section + " is not one the plug-in knows)");
              continue;
            }
            base = *b;
          } else if (!sectionRead) {
            // A helper passing on its caller's section and number is fine.
            if (!c.ids.empty() || !c.table.empty())
              scan.unread.push_back(where + "  (its section is not one the plug-in knows)");
            break;
          }
          // Both ends are included: a range from 3 to 5 records three numbers, and a single number
          // has equal ends.
          for (const IdRange& r : c.ids)
            for (int id = r.first; id <= r.last; ++id) scan.uses.push_back({base + id, where});
          if (!c.table.empty() && c.table[0] == '=') {
            // "=name": the literals assigned to variable `name` in the
            // function that makes the call (from the last line before it
            // that opens a definition at the left margin).
            const std::string name = c.table.substr(1);
            size_t start = s.text.rfind("\n}", at);
            start = start == std::string::npos ? 0 : start;
            // The text ends at the call, so assignments that come after it are not seen.
            const std::string body = s.text.substr(start, at - start);
            std::vector<int> assigned;
            for (size_t k = body.find(name); k != std::string::npos; k = body.find(name, k + 1)) {
              if ((k > 0 && IsWordChar(body[k - 1])) || IsWordChar(body[k + name.size()])) continue;
              size_t i = k + name.size();
              while (i < body.size() && body[i] == ' ') ++i;
              // Only a plain "name = value" counts; "==" is refused here, and in "name += 1" the
              // next character is not '='.
              if (i + 1 >= body.size() || body[i] != '=' || body[i + 1] == '=') continue;
              const size_t end = body.find_first_of(";,)", i);
              if (end == std::string::npos) continue;
              if (auto v = ReadNumberArgument(body.substr(i + 1, end - i - 1), s.text, constants, at))
                assigned.insert(assigned.end(), v->begin(), v->end());
            }
            // A 0 means that there is no text. For "int id = 0; if (up) id = 7;" only 7 is
            // recorded.
            assigned.erase(std::remove_if(assigned.begin(), assigned.end(), [](int v) { return v <= 0; }), assigned.end());
            if (assigned.empty()) scan.unread.push_back(where + "  (no number assigned to " + name + ")");
            for (int id : assigned) scan.uses.push_back({base + id, where + " via " + name});
          } else if (!c.table.empty()) {
            // "File.cpp:name" names a table of another source file; several
            // tables of one call (a helper handed one of them) are separated
            // by ','.
            std::vector<std::string> tables;
            // The end of the text acts as the last comma: after the final name `from` becomes size
            // + 1 and the loop ends.
            for (size_t from = 0; from <= c.table.size();) {
              const size_t comma = std::min(c.table.find(',', from), c.table.size());
              tables.push_back(c.table.substr(from, comma - from));
              from = comma + 1;
            }
            for (const std::string& table : tables) {
              const std::string* text = &s.text;
              std::string array = table;
              size_t where_at = at;
              if (const size_t colon = table.find(':'); colon != std::string::npos) {
                array = table.substr(colon + 1);
                text = nullptr;
                // A position in the calling file means nothing in another one, so the last
                // definition there is taken. If no scanned source has that file name, `text` stays
                // null and the table is reported as unread.
                where_at = std::string::npos;
                for (const ScannedSource& other : sources)
                  if (other.name == table.substr(0, colon)) text = &other.text;
              }
              auto init = text ? ArrayInitializer(*text, array, where_at) : std::nullopt;
              const std::vector<int> fromTable = init ? ArrayIntegers(*init, c.field) : std::vector<int>{};
              if (fromTable.empty()) scan.unread.push_back(where + "  (table " + table + " not found or empty)");
              for (int id : fromTable) scan.uses.push_back({base + id, where + " via " + table});
            }
          }
          if (c.section.empty()) break;
        }
        if (!listed) scan.unread.push_back(where);
      }
    }
  }
  for (size_t k = 0; k < computed.size(); ++k)
    if (listedUses[k] == 0) scan.stale.push_back(computed[k].file + ": " + computed[k].call);
  return scan;
}

// Loads one language file, the staged one if it exists and the source one otherwise. It is first
// copied alone into `scratch`, so that loading the folder takes in no other file. `scratch` is
// wiped before and after, so it must be a folder that holds nothing else of value.
ShippedTexts::ShippedTexts(const std::string& staged, const std::string& source, const std::string& scratch) {
  namespace fs = std::filesystem;
  file_ = fs::exists(staged) ? staged : source;
  const std::string name = fs::path(file_).filename().string();
  // The section is what stands between the first and the last dot of the file name: "A.Name.ini"
  // gives "Name". It is widened character by character below, which suits ASCII names only.
  section_ = name.substr(name.find('.') + 1, name.rfind('.') - name.find('.') - 1);
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  fs::copy_file(file_, fs::path(scratch) / name, fs::copy_options::overwrite_existing);
  table_.Load(scratch);
  base_ = table_.SectionBase(std::wstring(section_.begin(), section_.end()).c_str());
  fs::remove_all(scratch);
}

// Reports each number once, in rising order, with the languages in which its text is empty and the
// first place that asks for it, in the form "12 [1028,1033] asked at ...". An empty result means
// that every number used has a text in all three.
std::vector<std::string> MissingTexts(const ShippedTexts& texts, const std::vector<TextUse>& uses) {
  static const char* const kLanguages[3] = {"2052", "1028", "1033"};
  std::map<int, std::string> firstUse;
  // emplace leaves an existing entry alone, which is what keeps the first place.
  for (const TextUse& u : uses) firstUse.emplace(u.number, u.where);
  std::vector<std::string> missing;
  for (const auto& [number, where] : firstUse) {
    std::string languages;
    for (int type = 0; type < 3; ++type)
      if (texts.Text(number, type).empty()) languages += std::string(languages.empty() ? "" : ",") + kLanguages[type];
    if (!languages.empty()) missing.push_back(std::to_string(number) + " [" + languages + "] asked at " + where);
  }
  return missing;
}

// The returned function owns the map, so it can be stored and called after the caller's map is
// gone. An unknown section gives nullopt, which the scan treats as a section it could not read.
std::function<std::optional<int>(const std::string&)> SectionBasesFrom(std::map<std::string, int> bases) {
  return [bases = std::move(bases)](const std::string& section) -> std::optional<int> {
    auto found = bases.find(section);
    if (found == bases.end()) return std::nullopt;
    return found->second;
  };
}

TextScan ScanPlugin(const PluginTexts& p, const std::string& sourceTree) {
  return ScanTextNumbers(ReadSources(sourceTree, p.folders), p.lookups, p.computed, p.sectionBase);
}

// Looks the used numbers up in the language table of an installation under `dist`. When the
// section is unknown its base is negative, and every number is still listed with an empty text, so
// a caller sees them as lacking instead of getting an empty map.
std::map<int, std::wstring> InstalledTexts(const std::string& dist, const std::string& section,
                                           const std::vector<TextUse>& uses, int type) {
  runtime::LangTable table;
  table.Load(dist + "/config/LangPack");
  const int base = table.SectionBase(std::wstring(section.begin(), section.end()).c_str());
  std::map<int, std::wstring> out;
  for (const TextUse& u : uses) out[u.number] = base < 0 ? std::wstring() : std::wstring(table.Text(base, u.number, type));
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

}  // namespace korvane_test
