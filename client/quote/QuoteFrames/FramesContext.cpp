#include "FramesContext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "CustomPeriods.h"
#include "PluginLogFile.h"
#include "QuoteFrame.h"
#include "SkinFile.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {
namespace {

PluginContext g_context;
bool g_folderSet = false;

std::mutex g_logLock;  // guards g_logged and the log file's lines
std::set<std::string> g_logged;

// The quote settings block: written by ClientLink's reader threads, read by
// the UI thread; only the 18 multi-period flags are used.
std::mutex g_settingsLock;  // guards g_periodFlags
std::int32_t g_periodFlags[18];

void ResetPeriodFlags() {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  std::memset(g_periodFlags, 1, sizeof(g_periodFlags));
}

void WriteLine(const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof(text), format, args);
  korvane::common::AppendLogLine(ProgramFolder(), "QuoteFrames", text);
}

class ConfigQuote final : public korvane::IConfigSpi {
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override {
    if (type == 5) StoreQuoteSettings(block);
  }
};

class QuoteFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, int64_t, int64_t) override {
    PluginContext& ctx = Context();
    switch (event) {
      case korvane::kFrameEventSkin:
        ChooseColours();
        if (ctx.mainShell && ctx.mainShell->GetActiveLinkGroup() == 1 && ctx.quoteFrame) ctx.quoteFrame->RefreshNews();
        break;
      case korvane::kFrameEventPage:
        if (ctx.quoteFrame) {
          bool quotePage = ctx.mainShell && ctx.mainShell->GetActiveLinkGroup() == 1;
          ctx.quoteFrame->OnPageShown(quotePage);
        }
        break;
      case korvane::kFrameEventSkinReload:
        LoadSkin();
        ChooseColours();
        break;
      default:
        break;
    }
    return 0;
  }
};

ConfigQuote g_configQuote;
QuoteFrameEvent g_frameEvent;

struct LoadTimeState {
  LoadTimeState() { ResetPeriodFlags(); }
} g_loadTime;

}  // namespace

PluginContext& Context() { return g_context; }

std::string ProgramFolder() {
  if (!g_folderSet) {
    g_context.programFolder = platform::ExecutableFolder();
    g_folderSet = true;
  }
  return g_context.programFolder;
}

const wchar_t* Text(int id) {
  ILangPack* lang = g_context.langPack;
  return lang ? lang->GetString(id, -1) : L"";
}

int LangId() { return g_context.langPack ? g_context.langPack->GetLangId() : 2052; }

void Log(const char* format, ...) {
  std::lock_guard<std::mutex> guard(g_logLock);
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

void LogOnce(const char* key, const char* format, ...) {
  std::lock_guard<std::mutex> guard(g_logLock);
  if (!g_logged.insert(key).second) return;
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

FrameColours ColoursFor(bool dark, const korvane::QuoteColourSet& set) {
  FrameColours c = dark ? FrameColours{0x23262A, 0xD3D3D3, 0x000000, 0xD3D3D3, 0x0F0F0F, 0x0F0F0F, 0x2C2C35, 0}
                        : FrameColours{0xE3E6E9, 0x979797, 0xFFFFFF, 0x333333, 0xC8C7D1, 0x979797, 0xCECECE, 0};
  std::memcpy(&c.chartSplitFill, reinterpret_cast<const std::uint8_t*>(&set) + 72, 4);
  return c;
}

void ChooseColours() {
  bool dark = g_context.mainShell && g_context.mainShell->GetSkinId() != 0;
  g_context.colours = ColoursFor(dark, g_context.skin[dark ? 0 : 1]);
}

void LoadSkin() {
  korvane::QuoteColourSet* skin = g_context.skin;
  skin[2] = korvane::common::DefaultSkinSet(true);
  skin[3] = korvane::common::DefaultSkinSet(false);
  std::string path = ProgramFolder() + "/config/QuoteFrames/QuoteFrames.QuoteSkinConfig.pri";
  if (!korvane::common::ReadSkinFile(path, skin[0], skin[1], skin[2], skin[3])) {
    skin[0] = skin[2];
    skin[1] = skin[3];
  }
}

void StoreQuoteSettings(const void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> guard(g_settingsLock);
  std::memcpy(g_periodFlags, static_cast<const std::uint8_t*>(block) + 82, sizeof(g_periodFlags));
}

PeriodFlags EnabledPeriods() {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  PeriodFlags flags{};
  for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = g_periodFlags[i] != 0;
  return flags;
}

int EnabledPeriodCount() {
  PeriodFlags flags = EnabledPeriods();
  return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

bool PeriodEnabled(int index) {
  if (index < 0 || index >= 18) return false;
  std::lock_guard<std::mutex> guard(g_settingsLock);
  return g_periodFlags[index] != 0;
}

korvane::IConfigSpi* ConfigQuoteSpi() { return &g_configQuote; }
korvane::IFrameEvent* FrameEventSink() { return &g_frameEvent; }

void ResetForTest(const std::string& programFolder) {
  g_context.langPack = nullptr;
  g_context.mainShell = nullptr;
  g_context.quoteBoard = nullptr;
  g_context.funcPanels = nullptr;
  g_context.clientLink = nullptr;
  g_context.quoteFrame = nullptr;
  g_context.spreadFrame = nullptr;
  g_context.optionFrame = nullptr;
  g_context.strategyFrame = nullptr;
  g_context.selfFrames.clear();
  g_context.panelFrames.clear();
  g_context.linkTypes.clear();
  g_context.optionChain = nullptr;
  g_context.strategyPanel = nullptr;
  g_context.colours = {};
  g_context.textFormat.reset();
  g_context.defaultPanelWidth = 300;
  g_context.programFolder = programFolder;
  g_folderSet = true;
  ResetPeriods();
  ResetPeriodFlags();
  std::lock_guard<std::mutex> guard(g_logLock);
  g_logged.clear();
}

}  // namespace quoteframes
