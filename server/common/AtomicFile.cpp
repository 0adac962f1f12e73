/*
 * Hands the stores' file replacement to the platform's writer, passing the mode as an int.
 */
#include "AtomicFile.h"

#include "platform/Profile.h"

namespace korvane::files {

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error, mode_t newMode) {
  return platform::ReplaceFileContents(path, bytes, error, static_cast<int>(newMode));
}

}  // namespace korvane::files
