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

#include <link.h>

#include <cstring>
#include <string>

// An entry point of the loaded plug-in whose file is named `file` (e.g.
// "QuoteFrames.so"), for read-outs that take no object of the plug-in.
// Null when no such library is loaded or it has no such entry point.
inline void* LoadedLibraryEntryPoint(const char* file, const char* name) {
  struct Search {
    std::string suffix;
    std::string path;
  } search{std::string("/") + file, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::size_t length = info->dlpi_name ? std::strlen(info->dlpi_name) : 0;
        if (length < s->suffix.size() ||
            std::strcmp(info->dlpi_name + length - s->suffix.size(), s->suffix.c_str()) != 0)
          return 0;
        s->path = info->dlpi_name;
        return 1;
      },
      &search);
  if (search.path.empty()) return nullptr;
  void* library = dlopen(search.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* entry = dlsym(library, name);
  dlclose(library);  // NOLOAD only counted a reference
  return entry;
}
