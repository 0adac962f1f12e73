// An entry point a plug-in exports for read-out, found through the
// library whose code runs `object` (an object the plug-in made): the
// library its virtual table lies in. Null when there is none.
#pragma once
#include <dlfcn.h>

inline void* PluginEntryPoint(const void* object, const char* name) {
  if (object == nullptr) return nullptr;
  Dl_info info{};
  if (dladdr(*static_cast<const void* const*>(object), &info) == 0 || info.dli_fname == nullptr) return nullptr;
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* entry = dlsym(library, name);
  dlclose(library);  // the plug-in stays loaded: NOLOAD only counted a reference
  return entry;
}
