// The version check: the installation's update.ini against the store's
// summary.ini, and the update context one run keeps.
#pragma once
#include <cstddef>
#include <string>

namespace updatefetcher {

struct UpdateContext {
  std::string StorePrefix = "9.5quant";
  std::string RestoreName;
  long long PublishedCfgStamp = 0;
  std::string PublishedFixVersion, PublishedQuantVersion;
  long long LocalCfgStamp = 0;
  std::string LocalFixVersion, LocalQuantVersion;
  bool ConfigDue = false, FixDue = false, QuantDue = false;
  int DueCount = 0;
  int FilesDone = 0;  // package downloads completed
  int Progress = 0;
  // summary.ini's [sha256] entries of the packages due (64 hex digits, or
  // empty when the store gives none or a malformed one).
  std::string ConfigSha256, FixSha256, QuantSha256;
};

// A version text holds at most 20 characters.
inline constexpr size_t kVersionChars = 20;
// True when text is `parts` numbers of 1 to 9 digits joined by '.', in at
// most kVersionChars characters.
bool WellFormedVersion(const std::string& text, int parts);
// A published fix version that is not well formed (four parts) is never due
// (*published_ok false); a local one that is not is always due.
bool FixVersionDue(const std::string& local, const std::string& published, bool* publishedOk);
// Quant versions have two parts; only the first numbers are compared.
bool QuantVersionDue(const std::string& local, const std::string& published, bool* publishedOk);

// Fills the local fields from <programDir>/update.ini (missing: 0 and "").
void ReadLocalVersions(const std::string& programDir, UpdateContext* ctx);
// Reads the downloaded summary.ini for the package and sets the due flags:
// bit 0 configuration due, bit 1 fix or quant due. Each refused published
// version is logged.
int CheckVersions(const std::string& summaryFile, const std::string& package, UpdateContext* ctx);
// Writes update.ini atomically: the published stamp, and the published
// versions when fromStore, else the local ones.
bool WriteLocalVersions(const std::string& programDir, const UpdateContext& ctx, bool fromStore);

}  // namespace updatefetcher
