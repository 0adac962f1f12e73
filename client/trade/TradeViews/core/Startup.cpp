/*
 * Connects the plug-in to the rest of the client and takes it off again. StartTradeViews registers
 * the view makers, fetches the other plug-ins, attaches the sinks, prepares colours, icons and
 * styles, and finally announces the window classes to MainShell. When MainShell opens such a
 * window, its factory goes through MakeFrame to the maker stored for the class id. StopTradeViews
 * detaches the sinks before it releases the icon formats.
 */
#include "Startup.h"

#include <cstring>
#include <map>
#include <mutex>

#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "FilterList.h"
#include "Globals.h"
#include "GridFilter.h"
#include "GridOrder.h"
#include "IconFont.h"
#include "OrderInfo.h"  // Order lists
#include "StrategicInfo.h"  // Strategy orders
#include "View.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
// Positions, fills and options
#include "PositionViews.h"
#include "SpreadViews.h"  // Spread views

namespace tradeviews {

namespace {

std::mutex g_frameMakerLock;  // guards g_frameMakers
std::map<int, FrameMaker> g_frameMakers;

// The cast is unchecked: T has to be the interface the named plug-in hands out.
template <class T>
T* Fetch(TModuleLoaderApi* manager, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(manager->CreatePluginApi(name, version));
}

VLCtrlZone* MakeFrame(int classId, int group) {
  FrameMaker maker = nullptr;
  {
    // The lock covers only the lookup. The maker runs outside it, so it may itself call
    // SetFrameMaker without a deadlock.
    std::lock_guard<std::mutex> guard(g_frameMakerLock);
    auto found = g_frameMakers.find(classId);
    if (found != g_frameMakers.end()) maker = found->second;
  }
  if (maker == nullptr) {
    LogOnce("the window class " + std::to_string(classId));
    return nullptr;
  }
  return maker(group);
}

// Binds the class id at compile time so that each class has its own plain function:
// FrameFactoryOf<998> calls MakeFrame(998, group).
template <int ClassId>
VLCtrlZone* FrameFactoryOf(void*, int group, void*, int) {
  return MakeFrame(ClassId, group);
}

// caption is the number of a SelfDefineText entry, looked up in StartTradeViews when the class is
// registered.
struct FrameClass {
  int page, classId;
  const wchar_t* name;
  int caption;
  korvane::FrameFactory factory;
};

// The class id and the template argument of a row must agree, or MainShell would open a window of
// another class under this name.
const FrameClass kFrameClasses[] = {
    {3, 998, L"SpeadHold", 136, &FrameFactoryOf<998>}, {3, 999, L"SpreadTab", 137, &FrameFactoryOf<999>},
    {7, 997, L"OptionTab", 170, &FrameFactoryOf<997>}, {0, 994, L"OrderInfo", 382, &FrameFactoryOf<994>},
    {0, 995, L"HoldTab", 381, &FrameFactoryOf<995>},   {0, 996, L"MatchTab", 383, &FrameFactoryOf<996>},
    {0, 1000, L"MultiFund", 384, &FrameFactoryOf<1000>}, {0, 1001, L"PendInfo", 431, &FrameFactoryOf<1001>},
};

}  // namespace

// A second maker for the same class id replaces the first.
void SetFrameMaker(int classId, FrameMaker maker) {
  std::lock_guard<std::mutex> guard(g_frameMakerLock);
  g_frameMakers[classId] = maker;
}

// Ignores all but one sender and command. The receiver must have been a TView pointer when it
// became void*, since it is cast back without a check.
void LinkHandlerOptionTab(void*, void* receiver, const char* from, const char* command, const char* text) {
  if (receiver == nullptr || from == nullptr || command == nullptr) return;
  // The text travels as a number holding its address, so it has to stay valid until OnMessage
  // returns.
  if (std::strcmp(from, "OptionSendOrder") != 0 || std::strcmp(command, "ChangeUser") != 0) return;
  // The option tab's account choice (its own view module handles the text).
  static_cast<TView*>(receiver)->OnMessage(korvane::kViewMsgAccount, 0,
                                           std::int64_t(reinterpret_cast<std::intptr_t>(text)));
}

void LinkHandlerViews(void*, void* receiver, const char* from, const char* command, const char* text) {
  if (receiver == nullptr || from == nullptr || command == nullptr) return;
  if (std::strcmp(from, "SelfOrder") != 0 || std::strcmp(command, "FilterUser") != 0) return;
  static_cast<TView*>(receiver)->SetUserFilter(text);
}

// Language 0 stands for no choice and becomes 2052, the default of DisplayGlobals.
void SetLanguage(int languageId) { GetDisplayGlobals().languageId = languageId == 0 ? 2052 : languageId; }

// The provider and most view makers are registered before the manager is looked at, so they are
// available even with a null manager.
void StartTradeViews(TModuleLoaderApi* manager) {
  DisplayGlobals& g = GetDisplayGlobals();
  g.manager = manager;
  // The grids' header filter button opens the filter pop-up.
  SetGridFilterProvider(FilterListGridProvider());
  // Ladder and combination quotes
  RegisterLadderAndQuoteViews();
  RegisterViewMakers();
  // Order lists
  RegisterOrderViews();
  RegisterSpreadViews();  // Spread views
  // Strategy orders
  RegisterStrategyViews();
  if (manager == nullptr) return;
  g.mainShell = Fetch<korvane::IMainShellApi>(manager, L"MainShell", L"9.5.1.1");
  if (g.mainShell == nullptr) return;  // nothing is registered without the main window
  g.langPack = Fetch<ILangPack>(manager, L"LangPack", L"9.3.0.1");
  g.funcPanels = Fetch<korvane::IFuncFactory>(manager, L"FuncPanels", L"9.5.1.1");
  g.clientLink = Fetch<korvane::IClientLink>(manager, L"ClientLink", L"9.5.0.1");
  g.autoOrder = Fetch<korvane::IAutoOrderAPI>(manager, L"AutoOrder", L"9.5.3.0");
  if (g.langPack != nullptr) g.langPack->SetModule(TDisplayLang::ModuleName());
  DisplaySinks& sinks = GetDisplaySinks();
  g.mainShell->AddFrameEventSink(&sinks.frameEvent);
  // ClientLink is optional: without it the window classes are still registered. StopTradeViews has
  // to pass the same three pointers to undo this.
  if (g.clientLink != nullptr) {
    g.clientLink->RegisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(&sinks.tradeData));
    g.clientLink->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&sinks.config));
    g.clientLink->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&sinks.tradeLogin));
  }
  // Fill appends, so a restart must not run it again. It has to come before LoadListStyleConfig,
  // whose defaults are copied from this table.
  if (GetColorTable().Size() == 0) GetColorTable().Fill();
  // LoadIconFont returns true even without the font, so fontFile is what decides here.
  if (!LoadIconFont(GetIconFont(), ProgramFolder()) || !GetIconFont().fontFile)
    LogLine("icon font %s/config/iconfont.ttf not loaded: icon glyphs are not drawn", ProgramFolder().c_str());
  GetDataView().BindLink(g.clientLink);
  LoadListStyleConfig();
  // Positions, fills and options
  RegisterPositionViews();
  // Comes last, so that makers, data view, colours and styles are ready when MainShell first calls
  // a factory.
  for (const FrameClass& c : kFrameClasses)
    g.mainShell->RegisterFrameClass(c.page, c.classId, c.name, GetDisplayLang().SelfDefineText(c.caption).c_str(),
                                    c.factory);
}

void StopTradeViews() {
  DisplayGlobals& g = GetDisplayGlobals();
  DisplaySinks& sinks = GetDisplaySinks();
  // Cleared only while it is still this plug-in's own provider, so one set by somebody else stays.
  if (GetGridFilterProvider() == FilterListGridProvider()) SetGridFilterProvider(nullptr);
  if (g.mainShell != nullptr) g.mainShell->RemoveFrameEventSink(&sinks.frameEvent);
  if (g.clientLink != nullptr) {
    g.clientLink->UnregisterSpi(korvane::kSpiTradeViews, static_cast<korvane::ITradeViewsSpi*>(&sinks.tradeData));
    g.clientLink->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&sinks.config));
    g.clientLink->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&sinks.tradeLogin));
  }
  ReleaseIconFont(GetIconFont());
}

// Stopping comes first because it needs the interface pointers to unregister the sinks; they are
// cleared only afterwards.
void ResetForTest() {
  StopTradeViews();
  // Asks first, so that a data view is not created merely to be reset.
  if (DataViewExists()) GetDataView().ResetForTest();
  DisplayGlobals& g = GetDisplayGlobals();
  g.manager = nullptr;
  g.mainShell = nullptr;
  g.langPack = nullptr;
  g.clientLink = nullptr;
  g.funcPanels = nullptr;
  g.autoOrder = nullptr;
  g.languageId = 2052;
}

}  // namespace tradeviews
