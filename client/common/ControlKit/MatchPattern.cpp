/*
 * Compiles the pattern anew on each call and tests it against the whole text, one template serving
 * both narrow and wide strings.
 */
#include "MatchPattern.h"

#include <regex>
#include <string>

namespace korvane::kit {
namespace {

template <class Char>
bool Match(std::basic_string_view<Char> pattern, std::basic_string_view<Char> text) {
  try {
    const std::basic_regex<Char> re(pattern.begin(), pattern.end(), std::regex_constants::ECMAScript);
    // regex_match has to consume the whole text, so "12a" does not match "[0-9]+".
    return std::regex_match(text.begin(), text.end(), re);
  } catch (const std::regex_error&) {
    return false;  // a pattern the library refuses matches nothing
  }
}

}  // namespace

bool MatchPattern(std::string_view pattern, std::string_view text) { return Match(pattern, text); }
bool MatchPattern(std::wstring_view pattern, std::wstring_view text) { return Match(pattern, text); }

}  // namespace korvane::kit
