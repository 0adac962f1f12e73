// The shared ServerLangPack fake: every text of every section is "#<id>",
// so that tests see which text id a cell or title was made from. Sections
// are accepted whatever their name; each fetch gives a new object.
#include <map>
#include <mutex>
#include <string>

#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"

namespace {

class FakeLang final : public ILangPack {
 public:
  bool SetModule(const wchar_t* section) override { return section != nullptr; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  const wchar_t* GetString(int id, int) override {
    static std::mutex mutex;
    static std::map<int, std::wstring>* texts = new std::map<int, std::wstring>();  // kept until the process ends
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts->find(id);
    if (it == texts->end()) it = texts->emplace(id, L"#" + std::to_wstring(id)).first;
    return it->second.c_str();
  }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }
};

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 1; }
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ILangPack*>(new FakeLang()); }
KORVANE_EXPORT void FreePluginApi(void* api) { delete static_cast<FakeLang*>(static_cast<ILangPack*>(api)); }
KORVANE_EXPORT int OnPluginFree() { return 0; }
