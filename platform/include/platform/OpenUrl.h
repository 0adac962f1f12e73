// Opening an address in the desktop's browser: the one place that hands an
// address to the desktop's opener (xdg-open, found on PATH), always as one
// entry of an argument vector, never through a shell.
#pragma once
#include <string>

namespace platform {

// The address as it is handed to the opener: http://, https:// and file://
// addresses (scheme in any case) as they stand, a bare absolute path as
// "file://" + the path; empty for anything else (javascript:, relative
// paths, other schemes, control characters), with the reason in *why.
std::string CheckedBrowserAddress(const std::string& address, std::string* why = nullptr);

// Starts the opener with the checked address as its one argument. False,
// with the reason in *error, when the address is refused or the opener
// cannot start; the opener's own outcome is not waited for.
bool OpenUrl(const std::string& address, std::string* error = nullptr);

}  // namespace platform
