// A fast-order key beside a plain key event, in the same run.
//
// BM_FastKeyToOrderCheck: the key bound to "pending buy" (A) pressed on the
// main form, as the keyboard sends it, through the toolkit's key-down hook
// into a hot-key table kept and walked as the main window keeps and walks
// it (the modifiers read from the key state, every registration of the key
// called until one takes it), to the fast order window's action and the
// 447-byte check request handed to ClientLink (its shared fake, which keeps
// the bytes), timed to the callback's return. The window is the real one,
// shown over copper for account 10001 with a flat position.
// BM_PlainKeyEvent: the same key pressed on a form with no hot key: the
// same hook walks an empty table and the key reaches the focused control's
// OnKeyDown, timed there.
// BM_HotKeyBindingsRead: the bindings read from the settings file (one
// profile read per action), as the window reads them once when it is made;
// a press acts on the window's copy and pays none of it.
// The key runs are timed by hand from the injected event; the median and
// the 99th percentile are reported as counters (microseconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AutoOrder.h"
#include "AutoOrderTestStubs.h"
#include "CommandBus.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "FastOrder.h"
#include "Globals.h"
#include "HotKeyTable.h"
#include "LangTable.h"
#include "Log.h"
#include "Palette.h"
#include "TableLangPack.h"
#include "TestForms.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "WindowSlots.h"
#include "korvane/PipeRecords.h"
#include "platform/window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kBenchCu[] = "SHFE|F|CU|2309";
constexpr unsigned kKeyA = 65;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

class BenchSkin : public autoorder::ThemeSource {
 public:
  int GetSkinId() override { return 0; }
  int GetOption(int) override { return 0; }
};

struct HotKeyEntry {
  bool alt, ctrl, shift;
  int vkey;
  korvane::HotKeyCallback callback;
};

// The main window's part the fast order window talks to: its form, its
// command bus and its hot-key table.
class BenchShell final : public korvane::stubs::IMainShellApiStub {
 public:
  mainshell::CommandBus bus;
  VLForm* mainForm = nullptr;
  std::vector<HotKeyEntry> keys;
  bool tableOn = true;  // off: the plain key's run, with no hot key
  Clock::time_point answered{};

  VLForm* GetMainForm() override { return mainForm; }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) override {
    if (cb == nullptr) return false;
    for (const HotKeyEntry& k : keys)
      if (k.alt == (f1 != 0) && k.ctrl == (f2 != 0) && k.shift == (f3 != 0) && k.vkey == vkey && k.callback == cb)
        return true;
    keys.push_back({f1 != 0, f2 != 0, f3 != 0, vkey, cb});
    return true;
  }
  bool UnregisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) override {
    const auto before = keys.size();
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const HotKeyEntry& k) {
                                return k.alt == (f1 != 0) && k.ctrl == (f2 != 0) && k.shift == (f3 != 0) &&
                                       k.vkey == vkey && k.callback == cb;
                              }),
               keys.end());
    return keys.size() != before;
  }

  bool OnKey(platform::window::Message& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const int vkey = int(msg.wParam & 0xFF);
    if (vkey == int(VK_SHIFT) || vkey == int(VK_CONTROL) || vkey == int(VK_MENU)) return false;
    const bool alt = ComGetAsyncKeyState(VK_MENU), ctrl = ComGetAsyncKeyState(VK_CONTROL),
               shift = ComGetAsyncKeyState(VK_SHIFT);
    if (!alt && !ctrl && VL_TextBoxHasFocus(msg.window)) return false;
    if (!tableOn) return false;
    const std::vector<HotKeyEntry> copy = keys;
    for (const HotKeyEntry& k : copy) {
      if (k.vkey != vkey || k.alt != alt || k.ctrl != ctrl || k.shift != shift) continue;
      if (k.callback(alt, ctrl, shift, vkey)) {
        answered = Clock::now();
        return true;
      }
    }
    return false;
  }
};

BenchShell* g_shell = nullptr;

char BenchKeyHook(platform::window::Message& msg) { return g_shell != nullptr && g_shell->OnKey(msg) ? 1 : 0; }

// The plain form's focused control: stamps the key's arrival.
class KeyStamp : public VLCtrl {
 public:
  Clock::time_point arrived{};
  int keys = 0;

 protected:
  void OnKeyDown(uint64_t, uint64_t, char) override {
    arrived = Clock::now();
    ++keys;
  }
};

// The fast order window shown with its keys bound, over the fakes; made
// once for the run (closing the last form would end the loop).
struct FastRig {
  fakes::FakeClientLink link;
  fakes::FakeFuncPanels funcs;
  BenchShell shell;
  runtime::LangTable table;
  std::unique_ptr<autoorder_test::TableLangPack> lang;
  VLForm* form = nullptr;
  autoorder::FastOrder* win = nullptr;
  std::filesystem::path folder;  // the settings file's, removed at exit
  std::string failure;

  FastRig() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    vorntest::Prepare();
    autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    BenchSkin skin;
    autoorder::ThemeColors::Rebuild(&skin);
    form = new VLForm(nullptr);
    form->SetPos(0, 0);
    form->SetSize(1000, 800);
    form->Show();
    shell.mainForm = form;
    g_shell = &shell;
    SetKeyDownHook(BenchKeyHook);

    folder = std::filesystem::temp_directory_path() / ("fastkey-bench-" + std::to_string(getpid()));
    autoorder::AutoOrderLog().SetFolder(folder.string());
    std::filesystem::create_directories(std::filesystem::path(autoorder::HotKeySettingsFile()).parent_path());
    std::ofstream(autoorder::HotKeySettingsFile(), std::ios::binary | std::ios::trunc)
        << "[FastOrder]\r\niPendingBuy=" << kKeyA << "\r\n";

    autoorder::Services& s = autoorder::GetServices();
    s.clientLink = link.Api();
    s.funcPanels = funcs.Api();
    s.mainShell = &shell;
    s.messageBox = s.funcPanels->GetMessageBox();
    table.SetLanguage(2052);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(table);
    autoorder::SetLangPack(lang.get());
    autoorder::BuildPalette();

    link.AddContract(kBenchCu);
    link.SetContractTexts(kBenchCu, "cu2309 copper", "cu2309");
    link.SetCoverMode("SHFE|F|CU", 'T');
    link.AddGroupMember("sim", "SHFE", "SHFE|F|CU");
    link.SetCommodityTerms("SHFE|F|CU", 0, 1.0, 1.0f, 5, 0);
    std::string value(113, '\0');
    const std::int32_t five = 5;
    std::memcpy(value.data() + 101, &five, sizeof five);
    link.SetConfigValue(1, kBenchCu, value);
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link.SetUserLogin("10001", "sim", login);
    autoorder::FastModeCounter() = 0;

    win = new autoorder::FastOrder(form);
    autoorder::SetSlot(autoorder::Window::kFastOrder, win);
    win->Post(autoorder::kMsgUserInfo);
    vorntest::RunUntilIdle();
    win->ShowWin();
    vorntest::RunUntilIdle();
    shell.bus.Send(0, nullptr, "QuoteFrames", "SetContract",
                   (std::string("contractid=") + kBenchCu + ";field=126;src=grid").c_str());
    vorntest::RunUntilIdle();
    korvane::TContractData flat{};
    std::strcpy(flat.Key.Tag, autoorder::kFastRequester);
    std::strcpy(flat.Key.UserNo, "10001");
    flat.Key.Hedge = 'T';
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&flat); });
    vorntest::RunUntilIdle();
    if (shell.keys.empty()) failure = "the window registered no hot key";
  }
};

FastRig& Rig() {
  static FastRig* rig = [] {
    auto* r = new FastRig;  // kept: see above
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Rig().folder, ignored);
    });
    return r;
  }();
  return *rig;
}

void Press(VLForm* form, unsigned vkey) {
  platform::window::InputEvent down;
  down.kind = platform::window::InputEvent::Kind::KeyDown;
  down.window = form->GetHwnd();
  down.vkey = vkey;
  platform::window::InjectEvent(down);
  vorntest::RunUntilIdle();
  platform::window::InputEvent up = down;
  up.kind = platform::window::InputEvent::Kind::KeyUp;
  platform::window::InjectEvent(up);
}

void BM_FastKeyToOrderCheck(benchmark::State& state) {
  FastRig& rig = Rig();
  if (!rig.failure.empty()) {
    state.SkipWithError(rig.failure.c_str());
    return;
  }
  rig.shell.tableOn = true;
  rig.link.ClearTableCalls();
  std::vector<double> micros;
  micros.reserve(std::size_t(state.max_iterations));
  for (auto _ : state) {
    rig.shell.answered = {};
    const auto start = Clock::now();
    Press(rig.form, kKeyA);
    if (rig.shell.answered == Clock::time_point{} || rig.link.OrderRequests("InsertOrderCheck").size() != 1) {
      state.SkipWithError("the key sent no check request");
      break;
    }
    const std::chrono::duration<double> took = rig.shell.answered - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    rig.link.ClearTableCalls();
    vorntest::RunUntilIdle();
  }
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(BM_FastKeyToOrderCheck)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

void BM_PlainKeyEvent(benchmark::State& state) {
  FastRig& rig = Rig();
  rig.shell.tableOn = false;
  static VLForm* plain = [] {
    auto* f = new VLForm(nullptr);
    f->SetPos(1020, 0);
    f->SetSize(300, 200);
    f->Show();
    return f;
  }();
  auto* stamp = new KeyStamp;
  stamp->SetPos(10, 10);
  stamp->SetSize(100, 40);
  plain->AddInline(stamp);
  stamp->SetFocus();
  vorntest::RunUntilIdle();
  std::vector<double> micros;
  micros.reserve(std::size_t(state.max_iterations));
  for (auto _ : state) {
    const int before = stamp->keys;
    const auto start = Clock::now();
    Press(plain, kKeyA);
    if (stamp->keys != before + 1) {
      state.SkipWithError("the key did not reach the control");
      break;
    }
    const std::chrono::duration<double> took = stamp->arrived - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    vorntest::RunUntilIdle();
  }
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  plain->DelInline(stamp);
  delete stamp;
  rig.shell.tableOn = true;
}
BENCHMARK(BM_PlainKeyEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

void BM_HotKeyBindingsRead(benchmark::State& state) {
  Rig();
  const std::string file = autoorder::HotKeySettingsFile();
  std::size_t bound = 0, actions = 0;
  for (auto _ : state) {
    autoorder::HotKeyMap bindings;
    autoorder::LoadHotKeys(file, bindings);
    bound += std::size_t(bindings.at("iPendingBuy") == int(kKeyA));
    actions = bindings.size();
    benchmark::DoNotOptimize(bindings);
  }
  if (bound != std::size_t(state.iterations())) state.SkipWithError("the binding was not read");
  state.counters["actions"] = double(actions);
}
BENCHMARK(BM_HotKeyBindingsRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
