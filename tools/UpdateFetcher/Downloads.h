// Downloads from the update store: HEAD first (size checked against the
// bound), then 64 KiB ranged slices into <file>.part, renamed when whole and,
// for a package, when its SHA-256 matches the one summary.ini gives. A failed
// download leaves no file. Progress runs to 80 over the packages due.
#pragma once
#include <functional>
#include <string>

#include "StoreClient.h"
#include "Versions.h"

namespace updatefetcher {

inline constexpr long long kSliceBytes = 65536;
inline constexpr long long kSummaryMaxBytes = 64 * 1024;
inline constexpr long long kPackageMaxBytes = 1LL << 30;

class Downloads {
 public:
  // progress gets each new value (0 to 80) once packages are due.
  Downloads(StoreClient& store, UpdateContext& ctx, std::function<void(int)> progress)
      : store_(store), ctx_(ctx), progress_(std::move(progress)) {}

  // Asked before each slice: true stops the download (no file left).
  void SetCancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

  // summary.ini into <workDir>/summary.ini (no digest, no progress count).
  bool DownloadSummary(const std::string& workDir);
  bool DownloadConfig(const std::string& workDir);
  bool DownloadFix(const std::string& workDir);
  bool DownloadQuant(const std::string& workDir);

  // One object; sha256 empty = no digest wanted (summary.ini only); a
  // package passes requireDigest so that a missing digest fails it.
  bool DownloadObject(const std::string& key, const std::string& localFile, long long maxBytes,
                      bool requireDigest, const std::string& sha256);

 private:
  void ShowProgress(long long done, long long total);
  StoreClient& store_;
  UpdateContext& ctx_;
  std::function<void(int)> progress_;
  std::function<bool()> cancelled_;
};

}  // namespace updatefetcher
