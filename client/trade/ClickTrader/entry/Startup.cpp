/*
 * Connects the plug-in to its host and takes it off again. StartClickTrader fetches the neighbour
 * plug-ins into the shared MouseGlobals, registers the event sinks held there, then loads the
 * layout, log, icon font and theme before it adds menus and frame classes. StopClickTrader removes
 * the same sinks before it saves the layout and tells the order windows. Without a loader or a
 * main shell the start ends early, so the stop checks the main shell and ClientLink again.
 */
#include "Startup.h"

#include <ctime>
#include <cwchar>

#include "Bases.h"
#include "ClickTraderParam.h"
#include "Globals.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "SelfOrder.h"
#include "Theme.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeViewsApi.h"

namespace clicktrader {

// Language 0 selects 2052, the value ResetForTest also restores; other ids are kept as they come.
void SetLanguage(int languageId) { GetMouseGlobals().languageId = languageId == 0 ? 2052 : languageId; }

namespace {

// The cast is unchecked: T has to be the interface that this name and version stand for.
template <class T>
T* Fetch(TModuleLoaderApi* loader, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(loader->CreatePluginApi(name, version));
}

}  // namespace

void StartClickTrader(TModuleLoaderApi* loader) {
  MouseGlobals& g = GetMouseGlobals();
  // The loader is stored even when null, so a failed start leaves no earlier loader behind.
  g.loader = loader;
  if (loader == nullptr) return;
  g.mainShell = Fetch<korvane::IMainShellApi>(loader, L"MainShell", L"9.5.1.1");
  if (g.mainShell == nullptr) return;  // nothing is registered without the main window
  g.langPack = Fetch<ILangPack>(loader, L"LangPack", L"9.3.0.1");
  g.logClient = Fetch<ILogClient>(loader, L"LogClient", L"9.3.1.3");
  g.clientLink = Fetch<korvane::IClientLink>(loader, L"ClientLink", L"9.5.0.1");
  g.funcPanels = Fetch<korvane::IFuncFactory>(loader, L"FuncPanels", L"9.5.1.1");
  g.tradeViews = Fetch<korvane::ITradeViews>(loader, L"TradeViews", L"9.5.0.1");
  g.autoOrder = Fetch<korvane::IAutoOrderAPI>(loader, L"AutoOrder", L"9.5.3.0");

  // The language module is set before the GetText calls further down, which supply the menu and
  // frame titles.
  if (g.langPack != nullptr) g.langPack->SetModule(TMouseLang::ModuleName());
  // The dispatcher form is made here, on the UI thread, before any callback
  // that posts to it can arrive on a reader thread.
  GetMouseLogic();
  g.mainShell->AddFrameEventSink(&g.frameEvent);
  if (g.clientLink != nullptr) {
    // The cast picks the interface base that belongs to the kind being registered. StopClickTrader
    // unregisters with the same kind and cast, so a sink added here needs its counterpart there.
    g.clientLink->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&g.quoteSpi));
    g.clientLink->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&g.tradeSpi));
    g.clientLink->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&g.configSpi));
    g.clientLink->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(&g.commonSpi));
    // Answers to the orders other plug-ins send through InsertOrder.
    g.clientLink->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&GetPluginOrders()));
  }
  LoadLayoutConfig();
  if (g.logClient != nullptr) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The numbers are not padded:
    // 5 March 2024 gives ClickTrader/ErrorLog2024-3-5.
    std::swprintf(name, 64, L"ClickTrader/ErrorLog%u-%u-%u", unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1),
                  unsigned(local.tm_mday));
    g.errorLog = g.logClient->OpenLog(name, true, false, false);
  }
  if (!korvane::kit::InstallIconFont(korvane::kit::GetMouseIconFont(), ProgramFolder()))
    LogLine("icon font %s/config/iconfont.ttf not loaded: icon glyphs are not drawn", ProgramFolder().c_str());
  ReloadTheme();

  korvane::IMainShellApi* shell = g.mainShell;
  // Kept in a local because the command takes the text twice through c_str(), which has to stay
  // valid during the call.
  const std::wstring orderWindow = TMouseLang::GetText("SelfDefine", 139);
  shell->AddMenuCommand(1, 23, 0, orderWindow.c_str(), orderWindow.c_str(), &OnMenuOrderWindow, 0);
  shell->RegisterHotKey(0, 0, 0, 0x20, 0, &OnSpaceHotKey);
  const std::wstring grid = TMouseLang::GetText("SelfDefine", 244);
  shell->AddMenuCommand(1, 24, 0, grid.c_str(), grid.c_str(), &OnMenuGridOrder, 0);
  shell->RegisterFrameClass(0, 992, L"SelfOrder", TMouseLang::GetText("SelfDefine", 207).c_str(),
                            &CreateSelfOrderPanel);
  shell->RegisterFrameClass(0, 993, L"HorzOrder", TMouseLang::GetText("SelfDefine", 387).c_str(),
                            &CreateHorzOrderPanel);
  const std::wstring token = TMouseLang::GetText("SelfDefine", 418);
  shell->AddMenuCommand(1, 25, 0, token.c_str(), token.c_str(), &OnMenuCfmmcToken, 0);
}

void StopClickTrader() {
  MouseGlobals& g = GetMouseGlobals();
  // The sinks go first, so the saving and the closing message below run with the plug-in already
  // unregistered from the shell and ClientLink.
  if (g.mainShell != nullptr) g.mainShell->RemoveFrameEventSink(&g.frameEvent);
  if (g.clientLink != nullptr) {
    g.clientLink->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&g.quoteSpi));
    g.clientLink->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&g.tradeSpi));
    g.clientLink->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&g.configSpi));
    g.clientLink->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(&g.commonSpi));
    g.clientLink->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(&GetPluginOrders()));
  }
  SaveLayoutConfig();
  GetMouseLogic().SendToClients(kClientOrderWindow, kMsgShuttingDown, 0);
}

// Forgets the pointers without unregistering a sink, so a test that still uses its loader double
// has to call StopClickTrader beforehand.
void ResetForTest() {
  GetMouseLogic().ResetForTest();
  GetPluginOrders().ResetForTest();
  GetMouseContainer().ResetForTest();
  MouseGlobals& g = GetMouseGlobals();
  g.loader = nullptr;
  g.mainShell = nullptr;
  g.langPack = nullptr;
  g.languageId = 2052;
  g.logClient = nullptr;
  g.funcPanels = nullptr;
  g.tradeViews = nullptr;
  g.clientLink = nullptr;
  g.autoOrder = nullptr;
  g.contShowType = 6;
  g.errorLog = nullptr;
  GetMouseConfig().ResetForTest();
}

}  // namespace clicktrader
