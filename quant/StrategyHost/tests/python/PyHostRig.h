// The Python host's tests: an installation copy of build/dist's Zudev in a
// folder whose name is Chinese and holds a blank, the real StrategyHost
// started there by QuantLink's end, and strategies the tests write.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "StrategyHostRig.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost::testing {

constexpr int kPyWait = 30000;

// UTF-8 of a wide literal (narrow literals here are GB18030).
inline std::string U8(const wchar_t* w) { return platform::FromWide(w, platform::kCodePageUtf8); }

struct PyInstallation {
  PyInstallation() {
    tmp = MakeTempDir();
    root = tmp + U8(L"/量化 安装");
    namespace fs = std::filesystem;
    const fs::path dist = fs::path(KORVANE_DIST) / "Zudev";
    fs::create_directories(root + U8(L"/Zudev/Strategy/扩展函数"));
    fs::create_directories(root + "/log");
    std::error_code ec;
    fs::copy(dist / "StrategyHost", root + "/Zudev/StrategyHost", ec);
    for (const char* sub : {"Dlls", "Lib"})
      fs::copy(dist / sub, fs::path(root + "/Zudev") / sub,
               fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    program = root + "/Zudev/StrategyHost";
  }
  ~PyInstallation() {
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
  }
  // A file below the Zudev folder (folders made); its full path.
  std::string Put(const std::string& relative, const std::string& text) {
    const std::string p = root + "/Zudev/" + relative;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    WriteFile(p, text);
    return p;
  }
  std::string tmp;
  std::string root;
  std::string program;
};

// The lines of the frames of one id, decoded.
inline std::vector<std::string> LinesOf(QuantLinkEnd& ql, std::uint16_t id) {
  std::vector<std::string> out;
  for (const auto& f : ql.FramesOf(id)) out.push_back(f.Line);
  return out;
}

// The log records' level and text, in order.
inline std::vector<std::string> LogTexts(QuantLinkEnd& ql) {
  std::vector<std::string> out;
  for (const auto& f : ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice)) {
    StrategyLogRecord r = LogOf(f);
    out.push_back(std::string(1, r.Level) + " " + r.Text);
  }
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A parameter entry of the configuration.
inline StrategyParam IntParam(const char* key, std::int32_t v) {
  StrategyParam p{};
  p.KeyType = 1;
  std::snprintf(p.Key.Text, sizeof p.Key.Text, "%s", key);
  p.ValueType = 0;
  p.Value.Int = v;
  return p;
}

}  // namespace korvane::strategyhost::testing
