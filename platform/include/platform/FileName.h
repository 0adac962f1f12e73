// One file or folder name made from outside text (user ids, broker ids,
// server data): the one rule every store of the system uses.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Characters outside [A-Za-z0-9._-] are percent-encoded ("%2F"), and a
// text of dots only ("." or "..") has its dots encoded, so the result is
// one name: never a path separator, never a step up.
std::string SafeFileName(std::string_view text);

}  // namespace platform
