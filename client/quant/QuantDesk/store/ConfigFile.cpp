#include "ConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StrategyManager.h"

namespace quantdesk {

using nlohmann::json;

namespace {

#ifdef QUANTDESK_TEST_HOOKS
std::function<void()>& BeforeRename() {
  static std::function<void()> hook;
  return hook;
}
#endif

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

#ifdef QUANTDESK_TEST_HOOKS
void ConfigFile::SetBeforeRenameHook(std::function<void()> hook) { BeforeRename() = std::move(hook); }
#endif

ConfigFile::ConfigFile(std::string installFolder) : path_(installFolder + "/config/QuantDesk.Config.pri") {}

ConfigFile::Loaded ConfigFile::Load(json& doc) const {
  doc = json::object();
  std::ifstream in(path_, std::ios::binary);
  if (!in) return Loaded::Missing;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    doc = std::move(parsed);
    return Loaded::Read;
  }
  // Set aside, never overwritten by the next save.
  std::string aside = path_ + ".broken-" + TimeStamp();
  const std::string stamp = aside;
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = stamp + "-" + std::to_string(n);
  if (::rename(path_.c_str(), aside.c_str()) == 0)
    LogLine("%s holds no JSON object: set aside as %s, the defaults are used", path_.c_str(), aside.c_str());
  else
    LogLine("%s holds no JSON object and could not be set aside (%s): the defaults are used", path_.c_str(),
            std::strerror(errno));
  return Loaded::Broken;
}

std::string ConfigFile::Serialise(const json& doc) {
  // The writers keep every text UTF-8; should one slip through, it is
  // replaced rather than failing the save.
  return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool ConfigFile::Save(const json& doc) const {
  const std::string text = Serialise(doc);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::filesystem::create_directories(folder, ec);
  const std::string temp = path_ + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogLine("%s not saved: %s", path_.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    LogLine("%s not saved: %s", path_.c_str(), std::strerror(savedErrno));
    return false;
  }
#ifdef QUANTDESK_TEST_HOOKS
  if (BeforeRename()) BeforeRename()();
#endif
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    LogLine("%s not saved: %s", path_.c_str(), std::strerror(e));
    return false;
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace quantdesk
