// ClientLink loaded as the host loads it: the five exports of the built
// plug-in, the singleton and the services it asks for in OnPluginInit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/LangPackApi.h>
#include <korvane/PluginApi.h>

namespace {

class FakeLang : public ILangPack {
 public:
  bool SetModule(const wchar_t* section) override {
    module = section;
    return true;
  }
  int GetLangId() override { return 1033; }
  int GetLangType() override { return 2; }
  const wchar_t* GetLangName() override { return L"ENU"; }
  const wchar_t* GetString(int, int) override { return L""; }
  int LangIdToType(int) override { return 2; }
  int LangTypeToId(int) override { return 1033; }
  std::wstring module;
};

class FakeLoader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    asked.push_back(std::wstring(name) + L" " + version);
    return std::wstring(name) == L"LangPack" ? &lang : nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  FakeLang lang;
  std::vector<std::wstring> asked;
};

TEST(PluginEntry, ExportsGiveOneSingletonAndAskForLangPackAndLoginDesk) {
  void* so = dlopen((std::string(KORVANE_DIST) + "/plugins/ClientLink/ClientLink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(so, nullptr) << dlerror();
  auto onLoad = reinterpret_cast<OnPluginLoadFn>(dlsym(so, "OnPluginLoad"));
  auto onInit = reinterpret_cast<OnPluginInitFn>(dlsym(so, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(dlsym(so, "CreatePluginApi"));
  auto release = reinterpret_cast<FreePluginApiFn>(dlsym(so, "FreePluginApi"));
  auto onFree = reinterpret_cast<OnPluginFreeFn>(dlsym(so, "OnPluginFree"));
  ASSERT_TRUE(onLoad && onInit && create && release && onFree);

  EXPECT_EQ(onLoad(2052), 0);
  EXPECT_EQ(onFree(), 0);  // before the singleton exists: nothing to end
  EXPECT_EQ(onInit(nullptr), 0);
  FakeLoader loader;
  EXPECT_EQ(onInit(&loader), 0);
  EXPECT_EQ(loader.asked, (std::vector<std::wstring>{L"LangPack 9.3.0.1", L"LoginDesk 1.0.0.1"}));
  EXPECT_EQ(loader.lang.module, L"ClientLink");

  void* first = create(L"9.5.0.1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(create(L"anything"), first);
  auto* link = static_cast<korvane::IClientLink*>(first);
  EXPECT_EQ(link->RegisterSpi(9, nullptr), -1);
  release(first);
  EXPECT_EQ(create(nullptr), first);
  EXPECT_EQ(onFree(), 0);  // logout on a link that never connected
  // The library stays loaded, as the loader leaves it.
}

}  // namespace
