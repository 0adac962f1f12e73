// The language objects a language plug-in handed out and has not yet freed:
// its FreePluginApi deletes only these, so a stray or repeated free does
// nothing.
#pragma once
#include <mutex>
#include <set>

#include "korvane/LangPackApi.h"

namespace runtime {

template <class Impl>
class LangPackObjects {
 public:
  ILangPack* Add(Impl* object) {
    ILangPack* api = object;
    std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(api);
    return api;
  }
  void Free(void* api) {
    auto* lang = static_cast<ILangPack*>(api);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (live_.erase(lang) == 0) return;
    }
    delete static_cast<Impl*>(lang);
  }

 private:
  std::mutex mutex_;
  std::set<ILangPack*> live_;  // guarded by mutex_
};

}  // namespace runtime
