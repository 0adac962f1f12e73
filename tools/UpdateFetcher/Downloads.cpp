/*
 * Fetches an update's summary and packages from the object store into a work folder. The public
 * methods build a store key and a local path from the shared context, and DownloadObject does the
 * work: it asks for the size, reads the object in slices into a ".part" file and renames that once
 * it is whole. The summary comes first, since the packages are held against the SHA-256 values it
 * gives. The count of finished packages in the context carries the progress from one package to
 * the next.
 */
#include "Downloads.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "UpdateLog.h"

namespace updatefetcher {
namespace {

// Local failures use this line too: they put their own code, such as "size" or "file", and message
// into the result, while requestId stays as the last store call left it.
void LogFailure(const StoreResult& r) {
  Log("Downfile Fail,code:" + Printable(r.code) + ",message:" + Printable(r.message) +
      ",requestId:" + Printable(r.requestId));
}

// For "/a/b/f.zip" this makes "/a" and then "/a/b"; no slash follows the file's name, so that is
// never made a folder. The search starts at 1 to pass over the leading slash. A failure is only
// logged, and the open that follows then reports its own.
void MakeParents(const std::string& file) {
  for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
    const std::string folder = file.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      Log("the folder " + folder + " cannot be made: " + std::strerror(errno));
  }
}

struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Gives two lowercase digits for each byte, 0x3A becoming "3a". The digest is compared as text, so
// the expected one must be lowercase as well.
std::string Hex(const unsigned char* bytes, unsigned n) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(hex[bytes[i] >> 4]);
    out.push_back(hex[bytes[i] & 15]);
  }
  return out;
}

}  // namespace

void Downloads::ShowProgress(long long done, long long total) {
  if (ctx_.DueCount <= 0) return;  // summary.ini: nothing is due yet
  // An empty object counts as whole, which also avoids dividing by zero.
  const double part = total > 0 ? double(done) / double(total) : 1.0;
  // The downloads together fill 80 of 100. With two packages due, one done and the second half
  // read, this is 0.8 / 2 * (0.5 + 1) * 100 = 60.
  const int value = int(0.8 / ctx_.DueCount * (part + ctx_.FilesDone) * 100);
  ctx_.Progress = value;
  if (progress_) progress_(value);
}

bool Downloads::DownloadSummary(const std::string& workDir) {
  return DownloadObject(ctx_.StorePrefix + "/summary.ini", workDir + "/summary.ini", kSummaryMaxBytes, false, "");
}

bool Downloads::DownloadConfig(const std::string& workDir) {
  return DownloadObject(ctx_.StorePrefix + "/config.zip", workDir + "/config.zip", kPackageMaxBytes, true,
                        ctx_.ConfigSha256);
}

bool Downloads::DownloadFix(const std::string& workDir) {
  // The version becomes part of both the store key and the local path, so it is checked before
  // either is built.
  if (!WellFormedVersion(ctx_.PublishedFixVersion, 4)) return false;
  const std::string name = ctx_.PublishedFixVersion + ".zip";
  return DownloadObject(ctx_.StorePrefix + "/fix/" + name, workDir + "/" + name, kPackageMaxBytes, true,
                        ctx_.FixSha256);
}

bool Downloads::DownloadQuant(const std::string& workDir) {
  if (!WellFormedVersion(ctx_.PublishedQuantVersion, 2)) return false;
  const std::string name = ctx_.PublishedQuantVersion + ".zip";
  return DownloadObject(ctx_.StorePrefix + "/quant/" + name, workDir + "/" + name, kPackageMaxBytes, true,
                        ctx_.QuantSha256);
}

bool Downloads::DownloadObject(const std::string& key, const std::string& localFile, long long maxBytes,
                               bool requireDigest, const std::string& sha256) {
  StoreResult result;
  // Stays -1 if the store answers 200 without giving a size, which the range check below refuses.
  long long size = -1;
  const int status = store_.Head(key, &size, &result);
  if (status == 404) {
    Log(key + reinterpret_cast<const char*>(u8",文件不存在"));
    return false;
  }
  if (status != 200) {
    LogFailure(result);
    return false;
  }
  if (size < 0 || size > maxBytes) {
    result.code = "size";
    result.message = "the object holds " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(maxBytes) + " allowed";
    LogFailure(result);
    return false;
  }
  // A SHA-256 is 32 bytes, so 64 hex digits. A package without one is refused before any of it is
  // fetched.
  if (requireDigest && sha256.size() != 64) {
    result.code = "digest";
    result.message = "summary.ini gives no SHA-256 for " + key;
    LogFailure(result);
    return false;
  }
  MakeParents(localFile);
  const std::string part = localFile + ".part";
  // O_TRUNC drops what an interrupted download left behind; nothing is resumed.
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    result.code = "file";
    result.message = part + ": " + std::strerror(errno);
    LogFailure(result);
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
  EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
  bool ok = true;
  std::string slice;
  for (long long first = 0; first < size && ok; first += kSliceBytes) {
    // Both ends of a range are inclusive: 10 bytes in slices of 4 would be read as 0-3, 4-7 and
    // 8-9.
    const long long last = std::min(size, first + kSliceBytes) - 1;
    if (cancelled_ && cancelled_()) {
      Log("the download of " + Printable(key) + " was cancelled");
      ok = false;
      break;
    }
    if (!store_.GetRange(key, first, last, &slice, &result)) {
      Log("GetObject failed! ErrorMsg:" + Printable(result.message));
      LogFailure(result);
      ok = false;
      break;
    }
    EVP_DigestUpdate(digest.get(), slice.data(), slice.size());
    // write may take only part of the slice, so the rest is offered again. The break leaves this
    // inner loop only; ok being false then ends the outer one.
    for (size_t written = 0; written < slice.size();) {
      const ssize_t n = ::write(fd, slice.data() + written, slice.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        result.code = "file";
        result.message = part + ": " + std::strerror(errno);
        LogFailure(result);
        ok = false;
        break;
      }
      written += size_t(n);
    }
    if (ok) ShowProgress(last + 1, size);
  }
  // The data must be on the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  ::close(fd);
  if (ok && requireDigest) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_DigestFinal_ex(digest.get(), md, &n);
    if (Hex(md, n) != sha256) {
      result.code = "digest";
      result.message = "the SHA-256 of " + key + " is not the one summary.ini gives";
      LogFailure(result);
      ok = false;
    }
  }
  if (ok && ::rename(part.c_str(), localFile.c_str()) != 0) ok = false;
  // Every failure after the open ends here, so no partial file stays behind.
  if (!ok) {
    ::unlink(part.c_str());
    return false;
  }
  if (requireDigest) {
    // The last slice already showed this package as 1 + FilesDone; raising the count and passing a
    // part of 0 gives the same sum, so the bar does not jump. The summary is not counted.
    ++ctx_.FilesDone;
    ShowProgress(0, 1);  // this package whole: FilesDone alone
  }
  return true;
}

}  // namespace updatefetcher
