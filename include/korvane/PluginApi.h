// The plug-in ABI. Every plug-in library (plugins/<Name>/<Name>.so) exports up
// to five extern "C" entry points; the two loaders export GetModuleLoader. A
// plug-in reaches other plug-ins only through the TModuleLoaderApi it receives
// in OnPluginInit; the host drives the loader through TModuleLoaderMgrApi.
#pragma once

// Plug-in facing loader interface (the client loader's own object, or in the
// server the plug-in's own handle). Slot order is part of the ABI.
class TModuleLoaderApi {
 public:
  // The API object that plug-in `name` returns for `version`, or null. The
  // name matches on its first 20 characters, without regard to case.
  virtual void* CreatePluginApi(const wchar_t* name, const wchar_t* version) = 0;
  // Hands an object obtained from CreatePluginApi back to its plug-in.
  virtual void FreePluginApi(const wchar_t* name, void* api) = 0;

 protected:
  ~TModuleLoaderApi() = default;
};

// Host facing loader interface returned by GetModuleLoader. Slot order is part
// of the ABI.
class TModuleLoaderMgrApi {
 public:
  virtual void* CreatePluginApi(const wchar_t* name, const wchar_t* version) = 0;
  virtual void FreePluginApi(const wchar_t* name, void* api) = 0;
  // Loads every plug-in folder, calls OnPluginLoad(languageId) on each and
  // then OnPluginInit in name order. Client loader: 0; server loader: the
  // number of libraries that passed the identity check and loaded.
  virtual int LoadPlugins(int languageId) = 0;
  // Calls OnPluginFree of every entered plug-in in name order; returns how
  // many were called. Libraries stay loaded.
  virtual int FreePluginAll() = 0;

 protected:
  ~TModuleLoaderMgrApi() = default;
};

// Language ids passed to OnPluginLoad.
enum : int {
  kLangSimplifiedChinese = 2052,
  kLangTraditionalChinese = 1028,
  kLangEnglish = 1033,
};

// The entry points, looked up by these exact names. Every one is optional.
extern "C" {
typedef int (*OnPluginLoadFn)(int languageId);
typedef int (*OnPluginInitFn)(TModuleLoaderApi* loader);
typedef void* (*CreatePluginApiFn)(const wchar_t* version);
typedef void (*FreePluginApiFn)(void* api);
typedef int (*OnPluginFreeFn)();
typedef TModuleLoaderMgrApi* (*GetModuleLoaderFn)();
}

#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

// A plug-in defines its entry points with these declarations, e.g.
//   KORVANE_EXPORT int OnPluginLoad(int languageId) { ... }
KORVANE_EXPORT int OnPluginLoad(int languageId);
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader);
KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version);
KORVANE_EXPORT void FreePluginApi(void* api);
KORVANE_EXPORT int OnPluginFree();

// Exported by ModuleLoader.so and ServerModuleLoader.so: the process's one
// loader, created by the first call.
KORVANE_EXPORT TModuleLoaderMgrApi* GetModuleLoader();
