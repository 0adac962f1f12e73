// LangPack: the language service plug-in. OnPluginLoad chooses the language
// and reads config/LangPack beside the program; every CreatePluginApi hands
// out a new LangPackWapper with its own section.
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

class LangPackWapper final : public ILangPack {
 public:
  bool SetModule(const wchar_t* section) override {
    base_ = Table().SectionBase(section);
    return base_ != -1;
  }
  int GetLangId() override { return Table().languageId(); }
  int GetLangType() override { return Table().languageType(); }
  const wchar_t* GetLangName() override { return Table().languageName(); }
  const wchar_t* GetString(int id, int type) override { return Table().Text(base_, id, type); }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }

 private:
  int base_ = 0;
};

runtime::LangPackObjects<LangPackWapper> live;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  Table().SetLanguage(languageId);
  Table().Load(platform::ExecutableFolder() + "/config/LangPack");
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 0; }

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return live.Add(new LangPackWapper()); }

KORVANE_EXPORT void FreePluginApi(void* api) { live.Free(api); }

KORVANE_EXPORT int OnPluginFree() { return 0; }
