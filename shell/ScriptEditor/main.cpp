// zquant: the stand-in for the outside script editor that QuantDesk's "Edit
// strategy" button starts from Zudev/Editor. It opens the installation's
// strategy folder (Zudev/Strategy) with the desktop's opener and ends.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/OpenUrl.h"
#include "platform/Process.h"

int main() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::path(platform::ExecutableFolder()) / ".." / "Strategy", ec);
  if (ec || !fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "zquant: the strategy folder %s is missing\n", folder.string().c_str());
    return 1;
  }
  std::string error;
  if (!platform::OpenUrl(folder.string(), &error)) {
    std::fprintf(stderr, "zquant: %s did not open: %s\n", folder.string().c_str(), error.c_str());
    return 1;
  }
  return 0;
}
