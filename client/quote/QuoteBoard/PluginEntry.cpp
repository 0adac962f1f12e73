// QuoteBoard's plug-in entry: the five exports, the start-up sequence and
// the callback objects it registers with ClientLink and MainShell.
#include <cstring>
#include <mutex>
#include <new>

#include "BoardContext.h"
#include "BoardLog.h"
#include "DrawToolsHolder.h"
#include "MsgRelay.h"
#include "PlateManager.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {

// ---- The quote settings block ------------------------------------------------

namespace {
std::mutex g_settingsLock;  // guards g_settings
korvane::QuoteSettingsBlock g_settings = DefaultQuoteSettings();
}  // namespace

korvane::QuoteSettingsBlock DefaultQuoteSettings() {
  korvane::QuoteSettingsBlock block{};
  block.Base.bShowPosLine = 1;
  block.Base.bShowDateSplitLine = 1;
  block.Base.bShowBandHighLow = 1;
  block.Base.bShowEnergyColumn = 1;
  block.Base.nBandRangeRatio = 10;
  std::memset(block.PeriodShown, 1, sizeof(block.PeriodShown));  // bytes 82..153 are 1
  return block;
}

korvane::QuoteSettingsBlock QuoteSettings() {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  return g_settings;
}

void SetQuoteSettings(const void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> guard(g_settingsLock);
  std::memcpy(&g_settings, block, sizeof(g_settings));
}

void ResetQuoteSettingsForTest() {
  std::lock_guard<std::mutex> guard(g_settingsLock);
  g_settings = DefaultQuoteSettings();
}

// ---- Callback objects --------------------------------------------------------

class ConfigQuote final : public korvane::IConfigSpi {
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override {
    if (type != 5 || !block) return;
    SetQuoteSettings(block);
    const auto* bytes = static_cast<const unsigned char*>(block);
    Log("quote settings block: enter %d, double click %d/%d", bytes[3], bytes[1], bytes[2]);
  }
};

class QuoteFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int kind, int64_t, int64_t) override {
    QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
    if (kind == korvane::kFrameEventOption || kind == korvane::kFrameEventSkinReload) {
      skin.SetDefaults();
      skin.ApplyActive();
    } else if (kind == korvane::kFrameEventSkin) {
      skin.ApplyActive();
    }
    return 0;
  }
};

// Loads the plates on the UI thread once ClientLink reports its data ready,
// then tells the grids and the quote frames.
class PlateLoader final : public IMsgCtrl {
 public:
  void OnMessage(unsigned int id, const void*) override {
    if (id != kMsgLoadPlates) return;
    PlateManager& manager = PlateManager::Instance();
    manager.SetDataReady();
    if (manager.loaded()) return;
    manager.LoadPlates();
    RelayBroadcast(kMsgPlatesChanged, nullptr, 0);
    if (korvane::IMainShellApi* shell = Context().mainShell)
      shell->SendCommand(nullptr, "QuoteFrames", "Switch_Plate", "");
  }
};

class PlateStateSink final : public korvane::IClientEventSpi {
 public:
  explicit PlateStateSink(PlateLoader* loader) : loader_(loader) {}
  // ClientLink's reader thread: only posts.
  void OnStateChange(std::uint8_t state) override {
    if (state == korvane::kStateReady) RelayPost(kMsgLoadPlates, loader_, nullptr, 0);
  }

 private:
  PlateLoader* loader_;
};

namespace {
ConfigQuote g_configQuote;
QuoteFrameEvent g_frameEvent;
PlateLoader g_plateLoader;
PlateStateSink g_plateSink(&g_plateLoader);
bool g_started = false;  // OnPluginInit got past LangPack

bool OnHotKey(int, int, int, int vkey) {
  if ((vkey & 0xFF) == 0x7B) ShowDrawTools();
  return true;
}

template <class T>
T* Fetch(TModuleLoaderApi* loader, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(loader->CreatePluginApi(name, version));
}
}  // namespace

void StartBoard(TModuleLoaderApi* loader) {
  BoardContext& c = Context();
  c.langPack = Fetch<ILangPack>(loader, L"LangPack", L"9.3.0.1");
  if (!c.langPack) {
    Log("LangPack missing: QuoteBoard does not start");
    return;
  }
  if (!c.langPack->SetModule(L"QuoteBoard")) Log("LangPack has no section QuoteBoard");
  c.funcPanels = Fetch<korvane::IFuncFactory>(loader, L"FuncPanels", L"9.5.1.1");
  c.mainShell = Fetch<korvane::IMainShellApi>(loader, L"MainShell", L"9.5.1.1");
  c.clientLink = Fetch<korvane::IClientLink>(loader, L"ClientLink", L"9.5.0.1");
  c.indicatorHub = loader->CreatePluginApi(L"IndicatorHub", L"9.5.1.1");
  c.autoOrder = loader->CreatePluginApi(L"AutoOrder", L"9.5.3.0");
  c.quantLink = loader->CreatePluginApi(L"QuantLink", L"9.5.0.1");
  c.logClient = loader->CreatePluginApi(L"LogClient", L"9.3.1.3");
  c.loginDesk = Fetch<korvane::IAuthent>(loader, L"LoginDesk", L"1.0.0.1");
  c.macroKeys = loader->CreatePluginApi(L"MacroKeys", L"1.0.0.1");
  c.tradeViews = loader->CreatePluginApi(L"TradeViews", L"9.5.0.1");

  // The icon font of the installation (never the working folder's).
  platform::gfx::AddFontFile(ProgramFolder() + "/config/iconfont.ttf");
  if (c.clientLink) {
    QuoteSkinConfig::Instance().Init();
    c.clientLink->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&g_configQuote));
  }
  CreateRelay();
  RelayAddReceiver(&g_plateLoader);
  if (c.clientLink)
    c.clientLink->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&g_plateSink));
  if (c.mainShell) {
    c.mainShell->AddFrameEventSink(&g_frameEvent);
    c.mainShell->RegisterHotKey(0, 0, 0, 0x7B, 1, OnHotKey);
    // The drawing tools the trader put on the tool bar in an earlier
    // session (the chooser's confirmation saves them), back on it.
    PlateManager::Instance().LoadToolsBar();
  }
  g_started = true;
}

void StopBoard() {
  // Nothing is unregistered (ClientLink may be gone already): the sinks live
  // with the library, and posts racing this find no relay and are dropped.
  RelayRemoveReceiver(&g_plateLoader);
  DestroyRelay();
}

bool BoardStarted() { return g_started; }

}  // namespace quoteboard

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (loader) quoteboard::StartBoard(loader);
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IQuoteBoardFactoryApi*>(new (std::nothrow) quoteboard::QuoteBoardFactory());
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  quoteboard::StopBoard();
  return 0;
}
