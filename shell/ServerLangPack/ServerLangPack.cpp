// ServerLangPack stand-in: the language texts of the server plug-ins. Each
// server plug-in selects its section (SetModule) on an object of its own:
// every CreatePluginApi hands out a new one. The sections come from the
// files of config/ServerLangPack beside ServiceHost ("ServerLangPack.<section>.txt",
// UTF-16LE lines "id","CHS text","CHT text","ENU text"); a missing section
// or text gives the empty text.
#include "LangPackObjects.h"
#include "LangTable.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace {

runtime::LangTable& Table() {
  static runtime::LangTable* table = new runtime::LangTable();  // texts live until the process ends
  return *table;
}

class ServerLangPack final : public ILangPack {
 public:
  bool SetModule(const wchar_t* section) override {
    base_ = section != nullptr ? Table().SectionBase(section) : -1;
    return base_ != -1;
  }
  int GetLangId() override { return Table().languageId(); }
  int GetLangType() override { return Table().languageType(); }
  const wchar_t* GetLangName() override { return Table().languageName(); }
  const wchar_t* GetString(int id, int type) override {
    if (base_ < 0 || id < 0 || id >= runtime::LangTable::kIdsPerSection) return L"";
    return Table().Text(base_, id, type);
  }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }

 private:
  int base_ = -1;
};

runtime::LangPackObjects<ServerLangPack> live;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  Table().SetLanguage(languageId);
  Table().Load(platform::ExecutableFolder() + "/config/ServerLangPack");
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 1; }

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return live.Add(new ServerLangPack()); }

KORVANE_EXPORT void FreePluginApi(void* api) { live.Free(api); }

KORVANE_EXPORT int OnPluginFree() { return 0; }
