// The scan, identity check, name map, lazy initialisation and log file shared
// by the client and the server module loader. Plug-ins are found in
// <base>/plugins/<Name>/<Name>.so and keyed by their name's first 20
// characters upper-cased; the log is <base>/log/ModuleLoader.log (UTF-16LE).
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "korvane/PluginApi.h"

namespace runtime {

class PluginTable {
 public:
  struct Entry {
    std::wstring name;  // folder name cut to 20 characters, case kept
    void* module = nullptr;
    TModuleLoaderApi* owner = nullptr;  // handed to OnPluginInit
    OnPluginInitFn onInit = nullptr;
    CreatePluginApiFn create = nullptr;
    FreePluginApiFn free = nullptr;
    OnPluginFreeFn onFree = nullptr;
    std::atomic<bool> initialised{false};
  };
  // Makes the loader interface an entry's OnPluginInit receives, given the
  // entry's name (case kept, cut to 20 characters).
  using OwnerFactory = std::function<TModuleLoaderApi*(const std::wstring& name)>;

  // Creates <base>/config, <base>/log and <base>/plugins and starts the log
  // afresh. echoToStderr also writes every log line to standard error.
  PluginTable(const std::string& baseFolder, bool echoToStderr, OwnerFactory ownerFor);

  // Returns the number of folders whose library passed the identity check
  // and loaded (also when its key was already taken).
  int LoadPlugins(int languageId);
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version);
  void FreePluginApi(const wchar_t* name, void* api);
  int FreePluginAll();

  // Writes "[ hh:mm:ss ] " + text as one whole line (text ends in " \r\n").
  void Log(const std::wstring& text);

  static std::wstring MakeKey(const wchar_t* name);
  static std::wstring CutName(const std::wstring& name);
  const std::string& pluginsFolder() const { return pluginsFolder_; }
  const std::string& logPath() const { return logPath_; }

 private:
  int LoadPlugin(const std::string& folderName, int languageId);
  bool IdentityMatches(const std::string& libraryPath, const std::wstring& name) const;
  Entry* Find(const wchar_t* name);
  void InitOnce(Entry* entry);

  std::string pluginsFolder_;
  std::string logPath_;  // empty when the log could not be created
  bool echoToStderr_;
  OwnerFactory ownerFor_;

  std::mutex logMutex_;  // serialises whole log lines
  std::shared_mutex mapMutex_;  // guards map_; never held across a plug-in call
  std::map<std::wstring, std::unique_ptr<Entry>> map_;
};

}  // namespace runtime
