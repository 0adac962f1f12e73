#include "UpdateSettings.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ToolSettings.h"
#include "platform/Profile.h"

namespace updatefetcher {
namespace {

bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st {};
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    if (!MakeFolder(path.substr(0, at))) return false;
  return MakeFolder(path);
}

}  // namespace

std::string RunningProgramDir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

UpdateSettings::~UpdateSettings() { WipeKey(); }

void UpdateSettings::WipeKey() {
  if (!AccessKey.empty()) ::explicit_bzero(AccessKey.data(), AccessKey.size());
  AccessKey.clear();
}

bool UpdateSettings::Build(const std::string& programDir, std::string* why) {
  ProgramDir = programDir;
  Package = tools::ReadPackageCode(programDir);
  LangId = tools::ToolLanguageFromLocale();
  const std::string pri = programDir + "/config/UpdateFetcher.pri";
  Endpoint = platform::ProfileGetString(pri, "Store", "Endpoint", "");
  Region = platform::ProfileGetString(pri, "Store", "Region", "accelerate");
  Bucket = platform::ProfileGetString(pri, "Store", "Bucket", "");
  AppId = platform::ProfileGetString(pri, "Store", "AppId", "");
  AccessId = platform::ProfileGetString(pri, "Store", "AccessId", "");
  AccessKey = platform::ProfileGetString(pri, "Store", "AccessKey", "");

  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    *why = "neither XDG_CACHE_HOME nor HOME names a folder";
    return false;
  }
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, int(now.tv_usec / 1000));
  const std::string parent = base + "/korvane/UpdateFetcher";
  if (!MakeFolders(parent)) {
    *why = "the folder " + parent + " cannot be made: " + std::strerror(errno);
    return false;
  }
  // A fresh folder: two runs in one millisecond get one each.
  WorkDir = parent + "/" + stamp;
  for (int n = 1; ::mkdir(WorkDir.c_str(), 0700) != 0; ++n) {
    if (errno != EEXIST || n > 50) {
      *why = "the work folder " + WorkDir + " cannot be made: " + std::strerror(errno);
      return false;
    }
    WorkDir = parent + "/" + stamp + "-" + std::to_string(n);
  }
  return true;
}

}  // namespace updatefetcher
