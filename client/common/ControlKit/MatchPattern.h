// Whole-text match of a regular expression (ECMAScript grammar), used by the
// number edits and the login desk; callers anchor their patterns. An
// invalid pattern matches nothing.
#pragma once
#include <string_view>

namespace korvane::kit {

bool MatchPattern(std::string_view pattern, std::string_view text);
bool MatchPattern(std::wstring_view pattern, std::wstring_view text);

}  // namespace korvane::kit
