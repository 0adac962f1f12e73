/*
 * Compares the versions recorded in the installation with those the store publishes, and keeps
 * both sides and the outcome in one UpdateContext. ReadLocalVersions has to fill the local fields
 * before CheckVersions runs, which reads the published ones, sets the due flags and looks up
 * digests for what is due. WriteLocalVersions later turns the same context back into update.ini.
 * Version texts pass WellFormedVersion before they are compared as numbers.
 */
#include "Versions.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "UpdateLog.h"
#include "platform/Profile.h"

namespace updatefetcher {
namespace {

// Empty pieces are kept: "9..1" gives "9", "" and "1", and an empty text gives one empty piece, so
// a misplaced dot shows up in the count or as an empty part.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    // For the last piece dot is npos; the count is then still larger than what remains, and substr
    // stops at the end of the text.
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

long long ReadStamp(const std::string& file, const std::string& section) {
  const std::string text = platform::ProfileGetString(file, section, "time", "");
  char* end = nullptr;
  // Text that does not start with a number gives 0, so a garbled stamp counts like a missing one.
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return text.empty() ? 0 : value;
}

// A wrong length or a character that is no hex digit gives "", the same result as a missing entry.
// Letters are lowered so that either spelling yields one text.
std::string ReadDigest(const std::string& file, const std::string& key) {
  std::string digest = platform::ProfileGetString(file, "sha256", key, "");
  if (digest.size() != 64) return "";
  for (char& c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
    c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

}  // namespace

bool WellFormedVersion(const std::string& text, int parts) {
  if (text.size() > kVersionChars) return false;  // never cut to fit: cut text could read as another version
  const std::vector<std::string> split = Split(text);
  if (int(split.size()) != parts) return false;
  for (const std::string& part : split) {
    // Nine digits reach at most 999999999, which fits a 32-bit long, so the atol calls in the
    // comparisons cannot overflow.
    if (part.empty() || part.size() > 9) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
  }
  return true;
}

bool FixVersionDue(const std::string& local, const std::string& published, bool* publishedOk) {
  *publishedOk = WellFormedVersion(published, 4);
  if (!*publishedOk) return false;
  // This also covers a missing update.ini, whose version is read as "".
  if (!WellFormedVersion(local, 4)) return true;
  const std::vector<std::string> l = Split(local), p = Split(published);
  for (int i = 0; i < 4; ++i) {
    const long a = std::atol(l[i].c_str()), b = std::atol(p[i].c_str());
    if (a != b) return a < b;
  }
  return false;
}

bool QuantVersionDue(const std::string& local, const std::string& published, bool* publishedOk) {
  *publishedOk = WellFormedVersion(published, 2);
  if (!*publishedOk) return false;
  if (!WellFormedVersion(local, 2)) return true;
  // Local 1.0 is due against 2.0 but not against 1.5.
  return std::atol(Split(local)[0].c_str()) < std::atol(Split(published)[0].c_str());
}

void ReadLocalVersions(const std::string& programDir, UpdateContext* ctx) {
  const std::string file = programDir + "/update.ini";
  ctx->LocalCfgStamp = ReadStamp(file, "cfgstamp");
  ctx->LocalFixVersion = platform::ProfileGetString(file, "version", "cur", "");
  ctx->LocalQuantVersion = platform::ProfileGetString(file, "version", "quant", "");
}

int CheckVersions(const std::string& summaryFile, const std::string& package, UpdateContext* ctx) {
  ctx->PublishedCfgStamp = ReadStamp(summaryFile, "cfgstamp");
  ctx->PublishedFixVersion = platform::ProfileGetString(summaryFile, "fixstamp", package, "");
  ctx->PublishedQuantVersion = platform::ProfileGetString(summaryFile, "quant", package, "");
  ctx->ConfigDue = ctx->LocalCfgStamp < ctx->PublishedCfgStamp;
  bool fixOk = false, quantOk = false;
  ctx->FixDue = FixVersionDue(ctx->LocalFixVersion, ctx->PublishedFixVersion, &fixOk);
  ctx->QuantDue = QuantVersionDue(ctx->LocalQuantVersion, ctx->PublishedQuantVersion, &quantOk);
  // A store mistake must not stop every client: a published version that is
  // not well formed names no object and no file, and is not due.
  if (!fixOk)
    Log("summary.ini gives package " + package + " no fix version of four numbers (\"" + Printable(ctx->PublishedFixVersion) +
        "\"): no fix update");
  if (!quantOk)
    Log("summary.ini gives package " + package + " no quant version of two numbers (\"" +
        Printable(ctx->PublishedQuantVersion) + "\"): no quant update");
  ctx->DueCount = int(ctx->ConfigDue) + int(ctx->FixDue) + int(ctx->QuantDue);
  ctx->ConfigSha256 = ctx->ConfigDue ? ReadDigest(summaryFile, "config.zip") : "";
  // A due version has passed the form check, so the key is built from digits and dots only, such
  // as fix/9.5.1.2.zip.
  ctx->FixSha256 = ctx->FixDue ? ReadDigest(summaryFile, "fix/" + ctx->PublishedFixVersion + ".zip") : "";
  ctx->QuantSha256 = ctx->QuantDue ? ReadDigest(summaryFile, "quant/" + ctx->PublishedQuantVersion + ".zip") : "";
  // Fix and quant share the value 2, so a caller needs the flags in ctx to tell them apart;
  // configuration and fix together give 3.
  return (ctx->ConfigDue ? 1 : 0) + (ctx->FixDue || ctx->QuantDue ? 2 : 0);
}

bool WriteLocalVersions(const std::string& programDir, const UpdateContext& ctx, bool fromStore) {
  // The stamp written below is the published one in both cases. Keeping the local versions after a
  // configuration update leaves a pending fix or quant update due at the next check.
  const std::string& fix = fromStore ? ctx.PublishedFixVersion : ctx.LocalFixVersion;
  const std::string& quant = fromStore ? ctx.PublishedQuantVersion : ctx.LocalQuantVersion;
  const std::string text = "[cfgstamp]\r\ntime=" + std::to_string(ctx.PublishedCfgStamp) + "\r\n[version]\r\ncur=" +
                           fix + "\r\nquant=" + quant + "\r\n";
  std::string error;
  if (platform::ReplaceFileContents(programDir + "/update.ini", text, &error)) return true;
  Log("update.ini not written: " + error);
  return false;
}

}  // namespace updatefetcher
