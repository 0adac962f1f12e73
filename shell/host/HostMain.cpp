// korvane v9.5: the client program. It takes the installation's instance
// lock (a second start leaves at once with 0), reads the language, has the
// plug-in loader load every client plug-in, and runs the UI loop that
// MainShell's main window lives in. Without MainShell it frees the plug-ins
// and exits with 2; without a display it says so and exits with 3 (a
// program nobody can see would still hold the lock). Its arguments are
// ignored (the updater passes "end"). Every way out goes through _exit, so
// that no static destructor of a plug-in runs while its threads still work.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "platform/Pipe.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Sync.h"
#include "platform/window/Window.h"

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
// run side by side while one installation runs once. The folder's path is
// hashed as it is: every byte counts ("/a/b", "/a_b" and "/a b" differ).
std::string LockName(const std::string& root) { return "korvane-client-" + platform::HashName(root); }

[[noreturn]] void Leave(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

// A display the user sees: the driver SDL chose is a real one, or the
// caller asked for an off-screen one by name (tests do).
// An empty *why: the window layer has said why already.
bool HasDisplay(std::string* why) {
  if (!platform::window::Startup()) return false;
  const std::string driver = platform::window::VideoDriver();
  if (driver != "offscreen" && driver != "dummy") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && driver == asked) return true;
  *why = "no display: only the off-screen driver \"" + driver + "\" is available";
  return false;
}

}  // namespace

int main(int, char**) {
  const std::string root = platform::ExecutableFolder();
  bool held = false;
  std::string error;
  auto lock = platform::InstanceLock::Acquire(LockName(root), &held, &error);
  if (lock == nullptr) {
    if (held) {
      std::fprintf(stderr, "korvane: already running from %s\n", root.c_str());
      Leave(0);
    }
    std::fprintf(stderr, "korvane: instance lock failed: %s\n", error.c_str());
    Leave(1);
  }
  std::string why;
  if (!HasDisplay(&why)) {
    if (!why.empty()) std::fprintf(stderr, "korvane: %s\n", why.c_str());
    Leave(3);
  }
  const int language = LanguageOf(root);

  void* library = ::dlopen((root + "/ModuleLoader.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto getLoader = library != nullptr ? reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader"))
                                      : nullptr;
  TModuleLoaderMgrApi* loader = getLoader != nullptr ? getLoader() : nullptr;
  if (loader == nullptr) {
    std::fprintf(stderr, "korvane: the plug-in loader could not be loaded: %s\n", ::dlerror());
    Leave(2);
  }
  loader->LoadPlugins(language);
  if (loader->CreatePluginApi(L"MainShell", L"9.5.1.1") == nullptr) {
    std::fprintf(stderr, "korvane: MainShell is missing\n");
    loader->FreePluginAll();
    Leave(2);
  }
  VL_MsgLoop();
  loader->FreePluginAll();
  // Plug-in libraries stay loaded and may still run static destructors in
  // an order nobody owns: leave without them.
  Leave(0);
}
