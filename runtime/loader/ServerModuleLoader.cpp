// ServerModuleLoader: the server process's loader. Every entered plug-in gets
// a handle of its own (TModuleLoaderExport) so that each request it makes is
// logged with its name; log lines also go to standard error.
#include <memory>
#include <vector>

#include "PluginTable.h"
#include "platform/Process.h"

namespace {

class TModuleLoader;

class TModuleLoaderExport final : public TModuleLoaderApi {
 public:
  TModuleLoaderExport(std::wstring name, TModuleLoader* loader) : name_(std::move(name)), loader_(loader) {}
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override;
  void FreePluginApi(const wchar_t* name, void* api) override;

 private:
  const std::wstring name_;  // folder name cut to 20 characters, case kept
  TModuleLoader* const loader_;
};

class TModuleLoader final : public TModuleLoaderMgrApi {
 public:
  explicit TModuleLoader(const std::string& baseFolder)
      : table_(baseFolder, true, [this](const std::wstring& name) -> TModuleLoaderApi* {
          // Called under the table's map lock; handles live as long as the process.
          handles_.push_back(std::make_unique<TModuleLoaderExport>(name, this));
          return handles_.back().get();
        }) {}

  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    return table_.CreatePluginApi(name, version);
  }
  void FreePluginApi(const wchar_t* name, void* api) override { table_.FreePluginApi(name, api); }
  int LoadPlugins(int languageId) override { return table_.LoadPlugins(languageId); }
  int FreePluginAll() override { return table_.FreePluginAll(); }

  runtime::PluginTable& table() { return table_; }

 private:
  std::vector<std::unique_ptr<TModuleLoaderExport>> handles_;  // guarded by the table's map lock
  runtime::PluginTable table_;
};

std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

void* TModuleLoaderExport::CreatePluginApi(const wchar_t* name, const wchar_t* version) {
  loader_->table().Log(L"CreatePluginApi 插件 [ " + name_ + L" ] 调用 [ " + TextOrEmpty(name) + L" | " +
                       TextOrEmpty(version) + L" ] \r\n");
  return loader_->CreatePluginApi(name, version);
}

void TModuleLoaderExport::FreePluginApi(const wchar_t* name, void* api) {
  loader_->table().Log(L"FreePluginApi 插件 [ " + name_ + L" ] 调用 [ " + TextOrEmpty(name) + L" ] \r\n");
  loader_->FreePluginApi(name, api);
}

}  // namespace

KORVANE_EXPORT TModuleLoaderMgrApi* GetModuleLoader() {
  static TModuleLoader* loader = new TModuleLoader(platform::ExecutableFolder());
  return loader;
}
