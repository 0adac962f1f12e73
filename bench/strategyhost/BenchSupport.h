// What the StrategyHost benchmarks share: a script support that does
// nothing (the engine alone), and a copy of dist's Zudev (StrategyHost,
// its Python and libraries) in a folder of its own, removed afterwards.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Strategy.h"

namespace korvane::strategyhost::bench {

class NoSupport : public IScriptSupport {
 public:
  void UpdatePyBarLists(CStrategy&, const BarEntry&) override {}
  void ReleasePyBarLists() override {}
  void StrategyLogOpen() override {}
  void StrategyLogWrite(const char*) override {}
};

struct Installation {
  // `prefix`: the folder's name under /tmp, before its random part.
  explicit Installation(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    root = mkdtemp(tmpl.data());
    const std::filesystem::path dist = std::filesystem::path(KORVANE_DIST) / "Zudev";
    std::filesystem::create_directories(root + "/Zudev/Strategy");
    std::filesystem::create_directories(root + "/log");
    std::error_code ec;
    std::filesystem::copy(dist / "StrategyHost", root + "/Zudev/StrategyHost", ec);
    for (const char* sub : {"Dlls", "Lib"})
      std::filesystem::copy(dist / sub, std::filesystem::path(root + "/Zudev") / sub,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                            ec);
  }
  ~Installation() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  std::string root;
};

}  // namespace korvane::strategyhost::bench
