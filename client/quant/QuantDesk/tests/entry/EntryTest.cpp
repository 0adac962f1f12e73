// QuantDesk.so as the client loads it: the services it asks for, the quant
// page's frame class and its four tool-bar commands, the frame-event sink
// and the sender identity, the palette by the skin, and the panel its
// factory hands out (the same one again, the layout file read once), drawn.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <thread>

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
  struct Button {
    int bar, id;
    std::wstring caption;
    wchar_t glyph;
    std::string command, parameter;
  };
  struct Receiver {
    void* window;
    int group;
    korvane::LinkCallback callback;
  };
  std::vector<std::string> calls;  // operation names in call order
  std::vector<FrameClass> classes;
  std::vector<Button> buttons;
  std::vector<Receiver> receivers;
  std::vector<korvane::IFrameEvent*> sinks;
  std::vector<std::vector<int64_t>> groupAsks;
  int skin = 0;
  bool RegisterFrameClass(int page, int classId, const wchar_t* name, const wchar_t* caption,
                          korvane::FrameFactory factory) override {
    calls.push_back("RegisterFrameClass");
    classes.push_back({page, classId, name, caption, factory});
    return true;
  }
  bool AddToolbarCommand(int bar, int id, const wchar_t* caption, wchar_t glyph, const char* command,
                         const char* parameter, const wchar_t*) override {
    calls.push_back("AddToolbarCommand");
    buttons.push_back({bar, id, caption ? caption : L"", glyph, command ? command : "", parameter ? parameter : "?"});
    return true;
  }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override {
    calls.push_back("AddFrameEventSink");
    sinks.push_back(sink);
    return true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback callback) override {
    calls.push_back("SetLinkReceiver");
    receivers.push_back({window, group, callback});
    return true;
  }
  void RemoveLinkReceiver(void* window) override { removed.push_back(window); }
  std::vector<void*> removed;  // RemoveLinkReceiver's windows
  int GetActiveLinkGroup(int kind, int64_t a, int64_t b) override {
    groupAsks.push_back({kind, a, b});
    return 7;
  }
  int GetSkinId() override {
    calls.push_back("GetSkinId");
    return skin;
  }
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

// The plug-in as the client loads it: the shipped texts, QuantLink's fake
// and a recording main window behind the loader.
struct LoadedPlugin {
  ProgramFolderGuard guard;
  ShippedLang lang;
  fakes::FakeQuantLink quant;
  RecordingShell shell;
  korvane_test::FakeModuleLoader loader;
  void* so = nullptr;
  LoadedPlugin() {
    vorntest::Prepare();
    loader.apis[L"LangPack"] = static_cast<::ILangPack*>(&lang);
    loader.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell);
    loader.apis[L"QuantLink"] = quant.Api();
    so = ::dlopen(QUANTDESK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  }
};

TEST(QuantDeskEntry, ThePluginRegistersThePageAndItsFactoryHandsOutOnePanel) {
  LoadedPlugin plugin;
  ShippedLang& lang = plugin.lang;
  fakes::FakeQuantLink& quant = plugin.quant;
  RecordingShell& shell = plugin.shell;
  korvane_test::FakeModuleLoader& loader = plugin.loader;
  void* so = plugin.so;
  ASSERT_NE(so, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(so, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(so, "CreatePluginApi"));
  auto freePlugin = reinterpret_cast<OnPluginFreeFn>(::dlsym(so, "OnPluginFree"));
  ASSERT_TRUE(init && create && freePlugin);
  EXPECT_EQ(init(&loader), 0);
  EXPECT_EQ(create(L"1"), nullptr);
  EXPECT_EQ(loader.asked, (std::vector<std::wstring>{L"LangPack", L"QuoteBoard", L"MainShell", L"FuncPanels",
                                                     L"QuantLink", L"ClientLink", L"MacroKeys"}));
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"RegisterFrameClass", "AddToolbarCommand", "AddToolbarCommand",
                                                    "AddToolbarCommand", "AddToolbarCommand", "AddFrameEventSink",
                                                    "SetLinkReceiver", "GetSkinId"}));
  // The four buttons of the page's bar, in order, with their glyphs and texts.
  const struct {
    int id;
    wchar_t glyph;
    int text;
    const char* command;
  } buttons[] = {{302, 0xE6C0, 146, "EditStrategy"}, {303, 0xE6C3, 28, "NewStrategy"},
                 {304, 0xE6C1, 4, "CombMonitor"}, {305, 0xE6C6, 284, "PipInstall"}};
  ASSERT_EQ(shell.buttons.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(buttons[i].command);
    EXPECT_EQ(shell.buttons[i].bar, 1);
    EXPECT_EQ(shell.buttons[i].id, buttons[i].id);
    EXPECT_EQ(shell.buttons[i].glyph, buttons[i].glyph);
    EXPECT_EQ(shell.buttons[i].caption, std::wstring(lang.GetString(buttons[i].text, -1)));
    EXPECT_FALSE(shell.buttons[i].caption.empty());
    EXPECT_EQ(shell.buttons[i].command, buttons[i].command);
    EXPECT_EQ(shell.buttons[i].parameter, "");
  }
  // The sender identity: group 0, no callback.
  ASSERT_EQ(shell.receivers.size(), 1u);
  EXPECT_NE(shell.receivers[0].window, nullptr);
  EXPECT_EQ(shell.receivers[0].group, 0);
  EXPECT_EQ(shell.receivers[0].callback, nullptr);
  ASSERT_EQ(shell.sinks.size(), 1u);
  // Before the frame exists the link-group event asks nothing.
  EXPECT_EQ(shell.sinks[0]->OnFrameEvent(2, 5, 6), 0);
  EXPECT_TRUE(shell.groupAsks.empty());
  shell.receivers.clear();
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
  // The layout file is read on the first request only: one written now
  // (the list 600 wide) changes nothing on the second.
  vorntest::TextRunsOfFullDraw(form);
  const uint32_t beside = vorntest::Pixel(form, 400, 600);
  const std::filesystem::path layout = std::filesystem::path(platform::ExecutableFolder()) / "config/QuantDesk.Config.pri";
  std::filesystem::create_directories(layout.parent_path());
  std::filesystem::remove(layout.string() + ".kept");
  if (std::filesystem::exists(layout)) std::filesystem::rename(layout, layout.string() + ".kept");
  { std::ofstream(layout) << "{\"nListLeft\": 600}"; }
  EXPECT_EQ(shell.classes[0].factory(form, 4, nullptr, 0), zone);
  zone->SetZoneSize(1200, 700);
  vorntest::RunUntilIdle();
  vorntest::TextRunsOfFullDraw(form);
  EXPECT_EQ(vorntest::Pixel(form, 400, 600), beside) << "the list kept its width";
  std::filesystem::remove(layout);
  if (std::filesystem::exists(layout.string() + ".kept")) std::filesystem::rename(layout.string() + ".kept", layout);
  ASSERT_EQ(shell.receivers.size(), 2u);
  EXPECT_EQ(shell.receivers[0].window, shell.receivers[1].window);
  EXPECT_EQ(shell.receivers[1].group, 4);
  EXPECT_NE(shell.receivers[1].callback, nullptr);
  // The link-group event hands MainShell's answer back.
  EXPECT_EQ(shell.sinks[0]->OnFrameEvent(2, 5, 6), 7);
  ASSERT_EQ(shell.groupAsks.size(), 1u);
  EXPECT_EQ(shell.groupAsks[0], (std::vector<int64_t>{1, 5, 6}));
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
  // The theme event with a dark skin: the list's background turns dark.
  const uint32_t light = vorntest::Pixel(form, 100, 600);
  shell.skin = 1;
  EXPECT_EQ(shell.sinks[0]->OnFrameEvent(1, 0, 0), 0);
  vorntest::RunUntilIdle();
  vorntest::TextRunsOfFullDraw(form);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 100, 600), {0x1D / 255.0f, 0x1F / 255.0f, 0x28 / 255.0f, 1}))
      << vorntest::Describe(vorntest::Pixel(form, 100, 600)) << " was " << vorntest::Describe(light);
  shell.skin = 0;
  shell.sinks[0]->OnFrameEvent(1, 0, 0);
  form->DelInline(zone->GetCtrl());
  void* panel = shell.receivers[1].window;
  delete zone;  // the client keeps it to its end; here it leaves QuantLink first
  EXPECT_EQ(quant.Receivers(), 0);
  // It leaves the main window's command bus too: no message for a freed panel.
  EXPECT_EQ(shell.removed, std::vector<void*>{panel});
  EXPECT_EQ(freePlugin(), 0);
}

// The client frees its plug-ins before its windows: a panel still standing
// stops hearing QuantLink before the message form its events are posted
// through is deleted, also while QuantLink's thread streams events (with
// a strategy running at the client's exit the events came into freed
// memory), and it is freed later without calling either again. A suite of
// its own, so a process of its own: the plug-in's strategy store keeps the
// interfaces of the first start of a process, as the client starts it once.
TEST(QuantDeskPluginEnd, APanelThatOutlivesThePluginHearsNoMoreEvents) {
  LoadedPlugin plugin;
  fakes::FakeQuantLink& quant = plugin.quant;
  RecordingShell& shell = plugin.shell;
  korvane_test::FakeModuleLoader& loader = plugin.loader;
  void* so = plugin.so;
  ASSERT_NE(so, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(so, "OnPluginInit"));
  auto freePlugin = reinterpret_cast<OnPluginFreeFn>(::dlsym(so, "OnPluginFree"));
  ASSERT_TRUE(init && freePlugin);
  ASSERT_EQ(init(&loader), 0);
  ASSERT_EQ(shell.classes.size(), 1u);
  VLForm* form = vorntest::KeepAliveForm();
  form->SetSize(1200, 700);
  form->Show();
  VLCtrlZone* zone = shell.classes[0].factory(form, 3, nullptr, 0);
  ASSERT_NE(zone, nullptr);
  form->AddInline(zone->GetCtrl());
  zone->SetZoneSize(1200, 700);
  ASSERT_EQ(quant.Receivers(), 1);
  quant.StartStream({quant.Head(korvane::kQuantState, 1), quant.Head(korvane::kQuantInfo, 1),
                     quant.Head(korvane::kQuantPositions, 1)},
                    nullptr, std::chrono::microseconds(20));
  for (int i = 0; i < 2000 && quant.Streamed() < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(freePlugin(), 0);
  EXPECT_EQ(quant.Receivers(), 0);
  const std::uint64_t after = quant.Streamed();
  for (int i = 0; i < 2000 && quant.Streamed() < after + 300; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  quant.StopStream();
  vorntest::RunUntilIdle();
  form->DelInline(zone->GetCtrl());
  delete zone;
  EXPECT_EQ(quant.Receivers(), 0);
}

TEST(QuantDeskEntry, WithoutLangPackNothingIsFetchedOrRegistered) {
  vorntest::Prepare();
  RecordingShell shell;
  korvane_test::FakeModuleLoader loader;
  loader.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell);
  void* so = ::dlopen(QUANTDESK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(so, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(so, "OnPluginInit"));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(&loader), 0);
  EXPECT_EQ(loader.asked, std::vector<std::wstring>{L"LangPack"});
  EXPECT_TRUE(shell.calls.empty());
}

}  // namespace
}  // namespace qdtest
