// The desktop's opener as the client finds it on its PATH, replaced by a
// script that writes each address it is handed as a line of opened.txt in
// the installation's root.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Installation.h"

namespace e2e {

// Puts the recording xdg-open first on the PATH the client is started
// with: the PATH before it, for the suite to put back.
inline std::string UseRecordingOpener(Installation& inst) {
  const std::filesystem::path bin = inst.root() / "bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (inst.root() / "opened.txt").string()
                                  << "\"\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string old = path != nullptr ? path : "";
  ::setenv("PATH", (bin.string() + ":" + old).c_str(), 1);
  return old;
}

// The addresses the opener was handed, in order.
inline std::vector<std::string> OpenedAddresses(Installation& inst) {
  std::vector<std::string> opened;
  std::istringstream in(FileText(inst.root() / "opened.txt"));
  for (std::string line; std::getline(in, line);) opened.push_back(line);
  return opened;
}

}  // namespace e2e
