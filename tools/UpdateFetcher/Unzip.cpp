// ExtractZip over the minizip reader.
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "Install.h"
#include "UpdateLog.h"

namespace updatefetcher {
namespace {

constexpr unsigned kMadeOnUnix = 3;

struct Entry {
  std::string rel;
  bool folder = false;
  mode_t mode = 0644;
  tm_unz date{};
};

bool ReadEntries(unzFile zip, std::vector<Entry>& entries, const std::string& zipFile) {
  int rc = unzGoToFirstFile(zip);
  while (rc == UNZ_OK) {
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      Log(Printable("解压失败 " + zipFile + ": an unreadable entry"));
      return false;
    }
    std::string raw(name, info.size_filename);
    Entry e;
    if (!SafeEntryName(raw, e.rel)) {
      Log(Printable("解压失败 " + zipFile + ": entry \"" + raw + "\" lies outside the installation's files"));
      return false;
    }
    unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    bool unix = (info.version >> 8) == kMadeOnUnix;
    if (unix && S_ISLNK(mode)) {
      Log(Printable("解压失败 " + zipFile + ": entry \"" + raw + "\" is a link"));
      return false;
    }
    e.folder = raw.back() == '/' || raw.back() == '\\' || (unix && S_ISDIR(mode));
    e.mode = e.folder ? 0755 : (unix && mode != 0 ? (mode & 0755) : 0644);
    e.date = info.tmu_date;
    entries.push_back(std::move(e));
    rc = unzGoToNextFile(zip);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    Log(Printable("解压失败 " + zipFile + ": the archive's directory is damaged"));
    return false;
  }
  return true;
}

void SetTimes(const std::string& path, const tm_unz& d) {
  std::tm t{};
  t.tm_year = static_cast<int>(d.tm_year) - 1900;
  t.tm_mon = static_cast<int>(d.tm_mon);
  t.tm_mday = static_cast<int>(d.tm_mday);
  t.tm_hour = static_cast<int>(d.tm_hour);
  t.tm_min = static_cast<int>(d.tm_min);
  t.tm_sec = static_cast<int>(d.tm_sec);
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return;
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

bool ExtractOne(unzFile zip, const Entry& e, const std::string& path, int fd) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (int done = 0; done < n;) {
      ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<int>(w);
    }
    if (!ok) break;
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // a CRC mismatch among others
  if (ok && (::fchmod(fd, e.mode) != 0 || ::fsync(fd) != 0)) ok = false;
  (void)path;
  return ok;
}

}  // namespace

bool SafeEntryName(const std::string& raw, std::string& rel) {
  rel = raw;
  for (char& c : rel)
    if (c == '\\') c = '/';
  if (rel.empty() || rel.front() == '/' || (rel.size() >= 2 && rel[1] == ':') ||
      rel.find('\0') != std::string::npos)
    return false;
  for (unsigned char c : rel)
    if (c < 0x20 || c == 0x7f) return false;  // control bytes: no name of the installation's
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  if (rel.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = rel.find('/', start);
    std::string step = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return !tools::IsLiveData(rel);
}

bool ExtractZip(const std::string& zipFile, const std::string& target, const ExtractQuestion& ask) {
  unzFile zip = unzOpen64(zipFile.c_str());
  if (zip == nullptr) {
    Log(Printable("解压失败 " + zipFile + ": not a readable zip file"));
    return false;
  }
  std::vector<Entry> entries;
  bool ok = ReadEntries(zip, entries, zipFile);
  size_t index = 0;
  for (int rc = unzGoToFirstFile(zip); ok && rc == UNZ_OK && index < entries.size();
       rc = unzGoToNextFile(zip), ++index) {
    const Entry& e = entries[index];
    std::string path = target + "/" + e.rel;
    if (e.folder) {
      ok = tools::MakeFolders(path, 0755);
      continue;
    }
    if (!tools::MakeFolders(path.substr(0, path.rfind('/')), 0755)) {
      ok = false;
      break;
    }
    int fd;
    ExtractAnswer answer = ExtractAnswer::kRetry;
    for (;;) {
      ::unlink(path.c_str());
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) break;
      Log(Printable("无法覆盖文件 " + e.rel + ": " + std::strerror(errno)));
      answer = ask ? ask(e.rel) : ExtractAnswer::kAbort;
      if (answer != ExtractAnswer::kRetry) break;
    }
    if (fd < 0) {
      ok = answer == ExtractAnswer::kIgnore;  // Ignore skips the entry
      continue;
    }
    ok = ExtractOne(zip, e, path, fd);
    ::close(fd);
    if (ok) SetTimes(path, e.date);
    else Log(Printable("解压失败 " + zipFile + ": entry " + e.rel + " damaged"));
  }
  unzClose(zip);
  return ok;
}

}  // namespace updatefetcher
