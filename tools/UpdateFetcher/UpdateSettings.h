// The settings every part of the updater reads, built once per run from the
// installation: the package code, the program and work folders, the
// interface language and the store account of config/UpdateFetcher.pri.
// The access key is wiped when the settings go (explicit_bzero).
#pragma once
#include <cstdint>
#include <string>

namespace updatefetcher {

struct UpdateSettings {
  std::string Package;
  std::string ProgramDir;  // the running program's folder, no trailing '/'
  std::string WorkDir;     // a fresh folder per run, mode 0700
  std::uint16_t LangId = 2052;
  bool BackupRequested = false;

  // [Store] of config/UpdateFetcher.pri.
  std::string Endpoint;
  std::string Region;
  std::string Bucket;
  std::string AppId;
  std::string AccessId;
  std::string AccessKey;

  ~UpdateSettings();
  void WipeKey();

  // Reads everything for the installation in programDir; the work folder
  // is created under ${XDG_CACHE_HOME:-~/.cache}/korvane/UpdateFetcher.
  // False (with the reason) when the work folder cannot be made.
  bool Build(const std::string& programDir, std::string* why);
};

// The folder of the running program (from /proc/self/exe).
std::string RunningProgramDir();

}  // namespace updatefetcher
