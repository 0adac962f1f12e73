// The version record every plug-in embeds in its ELF section
// ".korvane_version" (written by the build), read from the file without
// loading the library. It stands in for the file-version resource.
#pragma once
#include <string>

namespace platform {

struct VersionRecord {
  std::string fileVersion;
  std::string productVersion;
  std::string originalFilename;
  std::string internalName;
  std::string productName;
};

// True when the file is an ELF object carrying a well-formed record.
// False for a missing file, a non-ELF file, a truncated or malformed file
// and a file without the section ("no version record").
bool ReadVersionRecord(const std::string& path, VersionRecord* out);

}  // namespace platform
