// The plug-in's entry points. Loading the library makes the log (its thread
// lives until the library unloads) and the one replay object, which is never
// freed: MarketFeed may still call it back while the process ends. Its
// threads are ended before the library's code goes.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <korvane/LangPackApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornApi.h>
#include <platform/Codepage.h>
#include <platform/Process.h>

#include "ReplayFeed.h"
#include "ReplayLog.h"

namespace {

using replayfeed::ReplayFeed;
using replayfeed::ReplayLog;

// <server>/plugins/ReplayFeed/ReplayFeed.so: the server folder is two up.
std::string ServerFolder() {
  const std::filesystem::path own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&ServerFolder));
  return own.parent_path().parent_path().string();
}

struct Plugin {
  std::mutex mutex;
  std::shared_ptr<ReplayLog> log;
  ReplayFeed* replay = nullptr;

  ReplayFeed& Get() {
    std::lock_guard<std::mutex> lock(mutex);
    if (replay == nullptr) {
      log = std::make_shared<ReplayLog>(ServerFolder() + "/log/ReplayFeed");
      replay = new ReplayFeed(nullptr, [log = log](const std::u16string& text) { log->Write(text); });
    }
    return *replay;
  }

  ~Plugin() {
    if (replay == nullptr) return;
    replay->EndThreads();
    replay->SetLog(nullptr);
    log.reset();  // the log thread writes what is left and ends
  }
};

Plugin gPlugin;

// The section's text id, or the built-in text when the section lacks it.
void Pick(ILangPack* lang, int id, std::u16string& text) {
  const wchar_t* found = lang->GetString(id, -1);
  if (found != nullptr && *found != L'\0') text = platform::WideToUtf16(found);
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) {
  gPlugin.Get();
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  ReplayFeed& replay = gPlugin.Get();
  if (loader == nullptr) return 0;
  if (auto* lang = static_cast<ILangPack*>(loader->CreatePluginApi(L"ServerLangPack", L"9.3.0.1"))) {
    if (lang->SetModule(L"ReplayFeed")) {
      replayfeed::ReplayTexts texts;
      Pick(lang, 1, texts.prepareFailed);
      Pick(lang, 2, texts.threadFailed);
      Pick(lang, 3, texts.stopTimedOut);
      replay.SetTexts(std::move(texts));
    }
    loader->FreePluginApi(L"ServerLangPack", lang);
  }
  replay.SetFeed(static_cast<korvane::IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1")));
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IReviewApi*>(&gPlugin.Get());
}

KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() { return 0; }
