#include "PluginTable.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <vector>

#include "platform/Codepage.h"
#include "platform/VersionRecord.h"

namespace runtime {
namespace {

constexpr size_t kKeyLength = 20;
constexpr size_t kMaxOriginalFilename = 127;
constexpr size_t kMaxLogLine = 1023;  // a 1,024-character buffer with its terminator

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

std::wstring FromUtf8(const std::string& bytes) { return platform::ToWide(bytes, platform::kCodePageUtf8); }

std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PluginTable::PluginTable(const std::string& baseFolder, bool echoToStderr, OwnerFactory ownerFor)
    : echoToStderr_(echoToStderr), ownerFor_(std::move(ownerFor)) {
  if (baseFolder.empty()) return;  // program folder unknown: no plug-ins, no log
  ::mkdir((baseFolder + "/config").c_str(), 0755);
  ::mkdir((baseFolder + "/log").c_str(), 0755);
  pluginsFolder_ = baseFolder + "/plugins";
  ::mkdir(pluginsFolder_.c_str(), 0755);

  // The log holds only the current run: delete, create anew, byte-order mark.
  const std::string path = baseFolder + "/log/ModuleLoader.log";
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    static const char kBom[2] = {'\xFF', '\xFE'};
    if (WriteAll(fd, kBom, sizeof kBom)) logPath_ = path;
    ::close(fd);
  }
}

std::wstring PluginTable::CutName(const std::wstring& name) { return name.substr(0, kKeyLength); }

std::wstring PluginTable::MakeKey(const wchar_t* name) { return Upper(CutName(TextOrEmpty(name))); }

void PluginTable::Log(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(logMutex_);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  wchar_t timeText[21];
  std::swprintf(timeText, 21, L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::wstring line = L"[ " + std::wstring(timeText) + L" ] " + text;
  if (line.size() > kMaxLogLine) {
    line.resize(kMaxLogLine - 3);  // an overlong line is cut but still ends its line
    line += L" \r\n";
  }
  if (echoToStderr_) {
    const std::string utf8 = platform::FromWide(line, platform::kCodePageUtf8);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
  if (logPath_.empty()) return;
  int fd = ::open(logPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const std::u16string utf16 = platform::WideToUtf16(line);
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  WriteAll(fd, bytes.data(), bytes.size());
  ::close(fd);
}

int PluginTable::LoadPlugins(int languageId) {
  if (pluginsFolder_.empty()) return 0;
  DIR* dir = ::opendir(pluginsFolder_.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());  // ascending byte order: collisions resolve the same way every run

  int loaded = 0;
  for (const std::string& name : names) {
    if (name == "." || name == ".." || name == "lib" || name == "include") continue;
    if (!IsFolder(pluginsFolder_ + "/" + name)) continue;
    loaded += LoadPlugin(name, languageId);
  }

  std::vector<Entry*> order;
  {
    std::shared_lock<std::shared_mutex> lock(mapMutex_);
    for (auto& [key, entry] : map_) order.push_back(entry.get());
  }
  for (Entry* entry : order) InitOnce(entry);
  return loaded;
}

bool PluginTable::IdentityMatches(const std::string& libraryPath, const std::wstring& name) const {
  platform::VersionRecord record;
  if (!platform::ReadVersionRecord(libraryPath, &record)) return false;
  if (record.originalFilename.empty()) return false;
  const std::wstring expected = Upper(name + L".so");
  if (expected.size() > kMaxOriginalFilename) return false;
  std::wstring stored = FromUtf8(record.originalFilename);
  if (stored.size() > kMaxOriginalFilename) stored.resize(kMaxOriginalFilename);
  return Upper(stored) == expected;
}

int PluginTable::LoadPlugin(const std::string& folderName, int languageId) {
  const std::wstring name = FromUtf8(folderName);
  // The plug-in's own dependencies are found through its RPATH ($ORIGIN).
  const std::string libraryPath = pluginsFolder_ + "/" + folderName + "/" + folderName + ".so";
  if (!IdentityMatches(libraryPath, name)) {
    Log(L"LoadPlugin 插件 [ " + name + L" ] 文件信息不匹配 \r\n");
    return 0;
  }
  errno = 0;
  void* module = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const int error = errno ? errno : -1;
    const char* reason = ::dlerror();
    std::fprintf(stderr, "ModuleLoader: %s: %s\n", libraryPath.c_str(), reason ? reason : "load failed");
    Log(L"LoadPlugin 插件 [ " + name + L" ] 载入失败 [ Err: " + std::to_wstring(error) + L" ] \r\n");
    return 0;
  }
  if (auto onLoad = reinterpret_cast<OnPluginLoadFn>(::dlsym(module, "OnPluginLoad"))) onLoad(languageId);

  auto entry = std::make_unique<Entry>();
  entry->name = CutName(name);
  entry->module = module;
  entry->onInit = reinterpret_cast<OnPluginInitFn>(::dlsym(module, "OnPluginInit"));
  entry->create = reinterpret_cast<CreatePluginApiFn>(::dlsym(module, "CreatePluginApi"));
  entry->free = reinterpret_cast<FreePluginApiFn>(::dlsym(module, "FreePluginApi"));
  entry->onFree = reinterpret_cast<OnPluginFreeFn>(::dlsym(module, "OnPluginFree"));
  const std::wstring key = Upper(entry->name);
  {
    std::unique_lock<std::shared_mutex> lock(mapMutex_);
    if (map_.find(key) == map_.end()) {
      // The owner is made only for an entry that is entered; it lives as long
      // as the entry, i.e. until the process ends.
      entry->owner = ownerFor_(entry->name);
      map_.emplace(key, std::move(entry));
    }
  }
  Log(L"LoadPlugin 载入插件 [ " + name + L" ] 成功! \r\n");
  return 1;
}

PluginTable::Entry* PluginTable::Find(const wchar_t* name) {
  const std::wstring key = MakeKey(name);
  std::shared_lock<std::shared_mutex> lock(mapMutex_);
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : it->second.get();
}

void PluginTable::InitOnce(Entry* entry) {
  // The flag is taken before OnPluginInit runs, so a request made while the
  // plug-in initialises (from another plug-in's OnPluginInit or from another
  // thread) goes straight on to its CreatePluginApi, and no OnPluginInit runs
  // twice. No lock is held across the call.
  if (entry->initialised.exchange(true)) return;
  if (entry->onInit) entry->onInit(entry->owner);
}

void* PluginTable::CreatePluginApi(const wchar_t* name, const wchar_t* version) {
  const std::wstring shownName = TextOrEmpty(name);
  const std::wstring shownVersion = TextOrEmpty(version);
  Entry* entry = Find(name);
  if (!entry) {
    Log(L"CreatePluginApi 插件 [ " + shownName + L" | " + shownVersion + L" ] 不存在 \r\n");
    return nullptr;
  }
  InitOnce(entry);
  if (!entry->create) {
    Log(L"CreatePluginApi 插件 [ " + shownName + L" | " + shownVersion + L" ] 无API \r\n");
    return nullptr;
  }
  void* api = entry->create(version ? version : L"");
  if (!api) Log(L"CreatePluginApi 插件 [ " + shownName + L" | " + shownVersion + L" ] 返回API为空 \r\n");
  return api;
}

void PluginTable::FreePluginApi(const wchar_t* name, void* api) {
  Entry* entry = Find(name);
  if (!entry) {
    Log(L"FreePluginApi 插件 [ " + TextOrEmpty(name) + L" ] 不存在 \r\n");
    return;
  }
  if (!entry->free) {
    Log(L"FreePluginApi 插件 [ " + TextOrEmpty(name) + L" ] 无API \r\n");
    return;
  }
  entry->free(api);
}

int PluginTable::FreePluginAll() {
  std::vector<std::pair<std::wstring, Entry*>> order;
  {
    std::shared_lock<std::shared_mutex> lock(mapMutex_);
    for (auto& [key, entry] : map_) order.emplace_back(key, entry.get());
  }
  int count = 0;
  for (auto& [key, entry] : order) {
    Log(L"FreePluginAll 插件 [ " + key + L" ] \r\n");
    if (entry->onFree) {
      entry->onFree();
      ++count;
    }
  }
  Log(L"FreePluginAll 结束 \r\n");
  return count;
}

}  // namespace runtime
