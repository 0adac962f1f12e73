// korvane v9.5: the client program. It takes the installation's instance
// lock (a second start leaves at once with 0), reads the language, has the
// plug-in loader load every client plug-in, and runs the UI loop that
// MainShell's main window lives in. Without MainShell it frees the plug-ins
// and exits with 2. Its arguments are ignored (the updater passes "end").
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Sync.h"

namespace {

int LanguageOf(const std::string& root) {
  const int language = platform::ProfileGetInt(root + "/config/korvane.Default.pri", "korvane", "language", 2052);
  switch (language) {
    case kLangSimplifiedChinese:
    case kLangTraditionalChinese:
    case kLangEnglish:
      return language;
    default:
      return kLangSimplifiedChinese;
  }
}

// The lock's name follows the installation folder, so two installations
// run side by side while one installation runs once.
std::string LockName(const std::string& root) {
  std::string name = "korvane-client";
  for (char c : root) name += (c == '/' || c == ' ') ? '_' : c;
  return name;
}

}  // namespace

int main(int, char**) {
  const std::string root = platform::ExecutableFolder();
  bool held = false;
  std::string error;
  auto lock = platform::InstanceLock::Acquire(LockName(root), &held, &error);
  if (lock == nullptr) {
    if (held) return 0;  // the client already runs from this folder
    std::fprintf(stderr, "korvane: instance lock failed: %s\n", error.c_str());
    return 1;
  }
  const int language = LanguageOf(root);

  void* library = ::dlopen((root + "/ModuleLoader.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto getLoader = library != nullptr ? reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader"))
                                      : nullptr;
  TModuleLoaderMgrApi* loader = getLoader != nullptr ? getLoader() : nullptr;
  if (loader == nullptr) {
    std::fprintf(stderr, "korvane: the plug-in loader could not be loaded: %s\n", ::dlerror());
    return 2;
  }
  loader->LoadPlugins(language);
  if (loader->CreatePluginApi(L"MainShell", L"9.5.1.1") == nullptr) {
    std::fprintf(stderr, "korvane: MainShell is missing\n");
    loader->FreePluginAll();
    return 2;
  }
  VL_MsgLoop();
  loader->FreePluginAll();
  std::fflush(nullptr);
  // Plug-in libraries stay loaded and may still run static destructors in
  // an order nobody owns: leave without them.
  ::_exit(0);
}
