// ModuleLoader: the client process's loader. One object, created by the first
// GetModuleLoader call and never destroyed, serves the host (as
// TModuleLoaderMgrApi) and every plug-in (as TModuleLoaderApi).
#include "PluginTable.h"
#include "platform/Process.h"

namespace {

class TModuleLoader final : public TModuleLoaderMgrApi, public TModuleLoaderApi {
 public:
  explicit TModuleLoader(const std::string& baseFolder)
      : table_(baseFolder, false, [this](const std::wstring&) -> TModuleLoaderApi* { return this; }) {}

  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    return table_.CreatePluginApi(name, version);
  }
  void FreePluginApi(const wchar_t* name, void* api) override { table_.FreePluginApi(name, api); }
  int LoadPlugins(int languageId) override {
    table_.LoadPlugins(languageId);
    return 0;
  }
  int FreePluginAll() override { return table_.FreePluginAll(); }

 private:
  runtime::PluginTable table_;
};

}  // namespace

KORVANE_EXPORT TModuleLoaderMgrApi* GetModuleLoader() {
  static TModuleLoader* loader = new TModuleLoader(platform::ExecutableFolder());
  return loader;
}
