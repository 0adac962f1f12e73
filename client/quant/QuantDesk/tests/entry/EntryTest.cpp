// QuantDesk.so as the client loads it: the services it asks for, the quant
// page's frame class, the palette by the skin, and the panel its factory
// hands out (the same one again, the layout file read once), drawn.
#include <dlfcn.h>

#include <korvane_test/FakeModuleLoader.h>

#include "QuantDeskShellStubs.h"
#include "StoreFixture.h"
#include "TestForms.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace qdtest {
namespace {

class RecordingShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct FrameClass {
    int page, classId;
    std::wstring name, caption;
    korvane::FrameFactory factory;
  };
  std::vector<FrameClass> classes;
  std::vector<std::pair<void*, int>> receivers;
  int skin = 0;
  bool RegisterFrameClass(int page, int classId, const wchar_t* name, const wchar_t* caption,
                          korvane::FrameFactory factory) override {
    classes.push_back({page, classId, name, caption, factory});
    return true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback) override {
    receivers.emplace_back(window, group);
    return true;
  }
  int GetSkinId() override { return skin; }
};

// What the plug-in leaves beside the test program (its installation is the
// program's folder): removed at the end unless it was there before.
struct ProgramFolderGuard {
  std::vector<std::filesystem::path> made;
  ProgramFolderGuard() {
    const std::filesystem::path folder = platform::ExecutableFolder();
    for (const char* sub : {"log", "config"})
      if (!std::filesystem::exists(folder / sub)) made.push_back(folder / sub);
  }
  ~ProgramFolderGuard() {
    std::error_code ec;
    for (const auto& p : made) std::filesystem::remove_all(p, ec);
  }
};

TEST(QuantDeskEntry, ThePluginRegistersThePageAndItsFactoryHandsOutOnePanel) {
  vorntest::Prepare();
  ProgramFolderGuard guard;
  ShippedLang lang;
  fakes::FakeQuantLink quant;
  RecordingShell shell;
  korvane_test::FakeModuleLoader loader;
  loader.apis[L"LangPack"] = static_cast<::ILangPack*>(&lang);
  loader.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell);
  loader.apis[L"QuantLink"] = quant.Api();
  void* so = ::dlopen(QUANTDESK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(so, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(so, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(so, "CreatePluginApi"));
  auto freePlugin = reinterpret_cast<OnPluginFreeFn>(::dlsym(so, "OnPluginFree"));
  ASSERT_TRUE(init && create && freePlugin);
  EXPECT_EQ(init(&loader), 0);
  EXPECT_EQ(create(L"1"), nullptr);
  EXPECT_EQ(loader.asked, (std::vector<std::wstring>{L"LangPack", L"QuoteBoard", L"MainShell", L"FuncPanels",
                                                     L"QuantLink", L"ClientLink", L"MacroKeys"}));
  ASSERT_EQ(shell.classes.size(), 1u);
  EXPECT_EQ(shell.classes[0].page, 2);
  EXPECT_EQ(shell.classes[0].classId, 61);
  EXPECT_EQ(shell.classes[0].name, L"QuantDesk");
  EXPECT_EQ(shell.classes[0].caption, std::wstring(lang.GetString(0, -1)));
  EXPECT_FALSE(shell.classes[0].caption.empty());
  EXPECT_EQ(quant.Receivers(), 0) << "no panel before the page is shown";

  VLForm* form = vorntest::KeepAliveForm();
  form->SetSize(1200, 700);
  form->Show();
  VLCtrlZone* zone = shell.classes[0].factory(form, 3, nullptr, 0);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(std::wstring(zone->GetZoneName()), L"QuantDesk");
  EXPECT_EQ(quant.Receivers(), 1);
  form->AddInline(zone->GetCtrl());
  zone->SetZoneSize(1200, 700);
  vorntest::RunUntilIdle();
  EXPECT_EQ(shell.classes[0].factory(form, 4, nullptr, 0), zone);
  ASSERT_EQ(shell.receivers.size(), 2u);
  EXPECT_EQ(shell.receivers[1].second, 4);
  // The three default partitions drawn in the list, nothing cut.
  const auto runs = vorntest::TextRunsOfFullDraw(form);
  int partitions = 0;
  for (const auto& run : runs)
    for (int n = 34; n <= 36; ++n)
      if (run.text == lang.GetString(n, -1)) ++partitions;
  EXPECT_EQ(partitions, 3) << vorntest::DescribeCutTexts(runs);
  EXPECT_EQ(vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(form)), "");
  if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
    vorntest::BackBuffer(form)->SavePng(std::string(dir) + "/entry-panel.png");
  form->DelInline(zone->GetCtrl());
  delete zone;  // the client keeps it to its end; here it leaves QuantLink first
  EXPECT_EQ(quant.Receivers(), 0);
  EXPECT_EQ(freePlugin(), 0);
}

}  // namespace
}  // namespace qdtest
