// The host's module loader as a plug-in under test sees it: the interfaces
// a test placed under their names, and the names the plug-in asked for.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "korvane/PluginApi.h"

namespace korvane_test {

class FakeModuleLoader final : public TModuleLoaderApi {
 public:
  std::map<std::wstring, void*> apis;
  std::vector<std::wstring> asked;
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    asked.push_back(name);
    auto found = apis.find(name);
    return found == apis.end() ? nullptr : found->second;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
};

}  // namespace korvane_test
