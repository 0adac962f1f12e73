/*
 * Brings the plug-in up and takes it down. StartAutoOrder fetches the host's services into the
 * shared Services record, fills window slots, registers menus and status bar controls, and ends in
 * WindowSetUp, which connects event sinks, ClientLink callbacks and hot keys. LangPack is set
 * before the first text is read, and both MainShell and ClientLink must be there before anything
 * is registered with them. File-level variables remember which hot keys were taken, so that
 * StopAutoOrder can give them back while the service pointers are still set. Work for the UI
 * thread is posted to a hidden form.
 */
#include "Startup.h"

#include <atomic>
#include <cstring>
#include <string>

#include "AutoOrder.h"
#include "Commands.h"
#include "Globals.h"
#include "Launchers.h"
#include "Log.h"
#include "SettingsStore.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "WindowSlots.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

// The hidden form: the rights' and user information's window changes run
// here, on the UI thread.
class PluginForm final : public VLForm {
 public:
  PluginForm() : VLForm(nullptr) {}
  // Receives the ids queued by PostToPluginForm; an id other than these two is ignored.
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id == kMsgApplyRights) TheAutoOrder().ApplyRights();
    if (id == kMsgDeliverUserInfo) TheAutoOrder().DeliverUserInfo();
  }
};

// Atomic because PostToPluginForm may read it on another thread while start-up stores it.
// StopAutoOrder leaves the form in place; ResetAutoOrderForTest deletes it.
std::atomic<PluginForm*> g_form{nullptr};

// The cast is unchecked, so T must be the interface that the name and version stand for. A null
// result stays null and is left to the caller to test.
template <class T>
T* Fetch(TModuleLoaderApi* manager, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(manager->CreatePluginApi(name, version));
}

// The package code: the record's first field, at most 10 GBK bytes.
std::string PackageCode(korvane::IClientLink* link) {
  char record[584] = {};
  if (link == nullptr) return "";
  link->GetPackageInfo(record);  // the record stays zero while the server sent none
  // The scan stops after 11 bytes, so a first field without a terminator does not run on into the
  // rest of the record. A record still zero gives the empty text.
  return std::string(record, strnlen(record, 11));
}

constexpr int kWindowHotKeys[3] = {0x72, 0x71, 0x73};  // Shift+F3, F2, F4

// Keeps a repeated WindowSetUp from registering the three keys again until StopAutoOrder has
// released them.
bool g_windowHotKeysRegistered = false;
// Kept because unregistering needs the same key value that was registered.
int g_openCloseKey = 0;  // the fast-order key registered, 0 none

}  // namespace

void PostToPluginForm(unsigned id) {
  // The pointer is loaded once, so the test and the call use the same form.
  if (PluginForm* form = g_form.load()) form->PostUserMsg(id, 0, 0);
}

void OnPluginLoadDo(int languageId) { InitThemeFonts(languageId); }

void StartAutoOrder(TModuleLoaderApi* manager) {
  if (manager == nullptr) return;
  Services& s = GetServices();
  // On a repeated start the first manager stays in Services, while the fetches below go through
  // the one passed in.
  if (s.manager == nullptr) s.manager = manager;
  if (g_form.load() == nullptr) g_form.store(new PluginForm());
  s.mainShell = Fetch<korvane::IMainShellApi>(manager, L"MainShell", L"9.5.1.1");
  s.langPack = Fetch<ILangPack>(manager, L"LangPack", L"9.3.0.1");
  // Must come before the GetLangText calls below, which would otherwise give empty menu and frame
  // titles.
  SetLangPack(s.langPack);
  ThemeTextFormats::Build(Utf8ToWString(InstallFolder()));
  MainShellThemeSource source(s.mainShell);
  ThemeColors::Rebuild(&source);
  s.clientLink = Fetch<korvane::IClientLink>(manager, L"ClientLink", L"9.5.0.1");
  s.loginDesk = manager->CreatePluginApi(L"LoginDesk", L"1.0.0.1");
  // The hidden form, the texts and the theme are already set up here; the return leaves out
  // windows, menus, callbacks and hot keys.
  if (s.mainShell == nullptr || s.clientLink == nullptr) {
    AutoOrderLog().Line(s.mainShell == nullptr ? "MainShell is missing: AutoOrder sets nothing up"
                                               : "ClientLink is missing: AutoOrder sets nothing up");
    return;
  }
  VLForm* main = s.mainShell->GetMainForm();
  s.mode = s.clientLink->GetMode();
  // Set-up steps 6 and 7: the message bar, the spread options, the state bar.
  if (SlotOf(Window::kMessageManagerBar) == nullptr) {
    // Reached only while the slot is empty, so a repeated start does not put the bar into the
    // status bar twice. If no bar could be made, nothing is added.
    if (auto* bar = SlotMade<ControlRole>(Window::kMessageManagerBar, {}))
      s.mainShell->AddStatusBarCtrl(2, bar->Ctrl(), 1);
  }
  WindowArgs priority;
  priority.owner = main;
  priority.width = 420;
  priority.height = 377;
  SlotMade<PriorityTypeRole>(Window::kPriorityType, priority);
  if (SlotOf(Window::kTradeStateBar) == nullptr) {
    if (auto* bar = SlotMade<ControlRole>(Window::kTradeStateBar, {})) s.mainShell->AddStatusBarCtrl(4, bar->Ctrl(), 0);
  }
  // Mode 0 alone gets the order frames, these menu entries and the quote and radar bars;
  // WindowSetUp tests the mode in the same way for its own windows.
  if (s.mode == 0) {
    const std::string package = PackageCode(s.clientLink);
    s.mainShell->RegisterFrameClass(3, 1, L"ArbitrageSendOrder", GetLangText(0), &ArbitrageFrameFactory);
    s.mainShell->RegisterFrameClass(7, 2, L"OptionSendOrder", GetLangText(241), &OptionFrameFactory);
    // An empty package code, as when the server sent no record yet, differs from 000450 too and so
    // gets the entry.
    if (package != "000450")
      s.mainShell->AddMenuCommand(1, 31, 0, L"TransferMoneyWin", GetLangText(428), &CommandCallback, 0);
    s.mainShell->AddMenuCommand(1, 32, 0, L"QueryBillWin", GetLangText(500), &CommandCallback, 0);
    s.mainShell->AddMenuCommand(3, 41, 11, L"config_general", GetLangText(700), &SettingsCallback, 0);
    s.mainShell->AddMenuCommand(5, 75, 3, L"AboutDlgWin", GetLangText(160), &CommandCallback, 0);
    if (SlotOf(Window::kQuoteAddrBar) == nullptr) {
      if (auto* bar = SlotMade<ControlRole>(Window::kQuoteAddrBar, {})) s.mainShell->AddStatusBarCtrl(1, bar->Ctrl(), 1);
    }
    if (SlotOf(Window::kRadarStatusBar) == nullptr) {
      if (auto* bar = SlotMade<ControlRole>(Window::kRadarStatusBar, {}))
        s.mainShell->AddStatusBarCtrl(5, bar->Ctrl(), 1);
    }
  }
  s.clickTrader = Fetch<korvane::IClickTraderParam>(manager, L"ClickTrader", L"9.5.0.1");
  s.tradeViews = manager->CreatePluginApi(L"TradeViews", L"9.5.0.1");
  // The slot test ties the settings page and its hot key to the first creation, so neither is
  // added again on a repeated start.
  if (s.clickTrader != nullptr && SlotOf(Window::kChurningHotKey) == nullptr) {
    if (auto* page = SlotMade<ChurningHotKeyRole>(Window::kChurningHotKey, {})) {
      std::string name = WStringToUtf8(GetLangText(902));
      s.clickTrader->AddSettingsPage(name.data(), page->Page());
      const int key = page->OpenCloseKey();
      // The key is remembered only when registration reports success, so teardown gives back just
      // what was taken. A key of 0 means none is set and is not registered.
      if (key != 0 && s.mainShell->RegisterHotKey(0, 1, 0, key, 1, &FastOrderHotKey)) g_openCloseKey = key;
    }
  }
  TheSettingsStore().Init();
  s.funcPanels = Fetch<korvane::IFuncFactory>(manager, L"FuncPanels", L"9.5.1.1");
  // Without FuncPanels the three dialog services keep the values they had.
  if (s.funcPanels != nullptr) {
    s.messageBox = s.funcPanels->GetMessageBox();
    s.saveFileSel = s.funcPanels->GetSaveFileSel();
    s.openFile = s.funcPanels->GetOpenFile();
  }
  s.macroKeys = manager->CreatePluginApi(L"MacroKeys", L"1.0.0.1");
  // Comes last because it uses what was filled in above, such as the page in the kChurningHotKey
  // slot that it links to the fast order window.
  WindowSetUp(s.mode);
}

void WindowSetUp(int mode) {
  Services& s = GetServices();
  // Tests the two services itself, so a call after a failed start or after StopAutoOrder does
  // nothing.
  if (s.mainShell == nullptr || s.clientLink == nullptr) return;
  AutoOrder& ao = TheAutoOrder();
  VLForm* main = s.mainShell->GetMainForm();
  s.mainShell->AddFrameEventSink(static_cast<korvane::IFrameEvent*>(&ao));
  if (!g_windowHotKeysRegistered) {
    for (int vkey : kWindowHotKeys) s.mainShell->RegisterHotKey(0, 0, 1, vkey, 1, &WindowHotKey);
    g_windowHotKeysRegistered = true;
  }
  const std::string package = PackageCode(s.clientLink);
  // Stands outside the mode test: these two packages get the entry in every mode.
  if (package == "000150" || package == "000149") {
    s.mainShell->AddMenuCommand(5, 70, 0, L"RollBack", GetLangText(1605), &RollBackCommand, 0);
  }
  // Only a stored 2 turns topMode on; 1 or the default 0 leaves it off. It decides whether the
  // fast order and price alert windows have the main form as owner.
  s.topMode = platform::ProfileGetInt(ProductSettingsFile(), "korvane", "topmode", 0) == 2;
  SetRights(s.clientLink->GetFunctionRights());
  // Each cast picks the base interface that belongs to the id. StopAutoOrder repeats the same
  // casts, so the pointers it hands back match these.
  s.clientLink->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&ao));
  s.clientLink->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(&ao));
  s.clientLink->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&ao));
  // The fast order window is made once, even when the set-up runs again.
  WindowArgs fast;
  fast.owner = s.topMode ? nullptr : main;
  if (auto* window = SlotMade<FastOrderRole>(Window::kFastOrder, fast)) {
    // Slot gives null when start-up made no settings page, for instance without ClickTrader; the
    // window then works unlinked.
    if (auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey)) page->SetFastOrder(window);
  }
  if (mode == 0) {
    auto owned = [main](int w, int h, unsigned title) {
      WindowArgs args;
      args.owner = main;
      args.width = w;
      args.height = h;
      args.titleText = title;
      return args;
    };
    SlotMade<LineOrderRole>(Window::kLineOrder, owned(356, 95, 0));
    SlotMade<ConditionRole>(Window::kCondition, owned(482, 367, 44));
    // Tested before SlotMade so that the user list is filled only when the report is first
    // created.
    if (SlotOf(Window::kAccountReport) == nullptr) {
      if (auto* report = SlotMade<AccountReportRole>(Window::kAccountReport, owned(720, 600, 170)))
        report->FillUserList();
    }
    SlotMade<StopLossOpenRole>(Window::kStopLossOpen, owned(630, 212, 43));
    WindowArgs alerts;
    alerts.owner = s.topMode ? nullptr : main;
    SlotMade<PriceAlertRole>(Window::kPriceAlert, alerts);
  }
  // Runs the sink's handler once directly, after the windows above are in their slots, instead of
  // waiting for the shell to send an event.
  ao.OnFrameEvent(1, 0, 0);
}

void StopAutoOrder() {
  Services& s = GetServices();
  AutoOrder& ao = TheAutoOrder();
  SetSlot(Window::kQuoteAddrBar, nullptr);
  // The state bar lives on in MainShell's status bar to the process's end:
  // its mode, contracts and alarms are written now.
  if (auto* bar = Slot<ControlRole>(Window::kTradeStateBar)) bar->SaveSettings();
  // The callbacks are taken back before the windows are destroyed below, since one arriving later
  // could act on a window that is gone.
  if (s.clientLink != nullptr) {
    s.clientLink->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&ao));
    s.clientLink->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(&ao));
    s.clientLink->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&ao));
  }
  // Some of these slots may be empty: in a mode other than 0, WindowSetUp made no line order,
  // condition or price alert window.
  for (Window kind : {Window::kLineOrder, Window::kCondition, Window::kStopLossOpen, Window::kBankTransfer,
                      Window::kQueryBill, Window::kAccountReport, Window::kRadarAlert, Window::kPriceAlert})
    DestroySlot(kind);
  // The fast order window is not in the list above; it only stores its position and gives up its
  // keys here.
  if (auto* fast = Slot<FastOrderRole>(Window::kFastOrder)) {
    fast->StorePosition();
    fast->UnregisterKeys();
  }
  // MainShell is still there: its sink and hot keys go now, not when the
  // library unloads after it.
  if (s.mainShell != nullptr) {
    s.mainShell->RemoveFrameEventSink(static_cast<korvane::IFrameEvent*>(&ao));
    if (g_windowHotKeysRegistered) {
      // Uses the same arguments as the registration in WindowSetUp; a change to one call must be
      // made in the other.
      for (int vkey : kWindowHotKeys) s.mainShell->UnregisterHotKey(0, 0, 1, vkey, 1, &WindowHotKey);
      g_windowHotKeysRegistered = false;
    }
    if (g_openCloseKey != 0) s.mainShell->UnregisterHotKey(0, 1, 0, g_openCloseKey, 1, &FastOrderHotKey);
    g_openCloseKey = 0;
  }
  // The pointers are cleared last because the steps above still call through them.
  SetLangPack(nullptr);
  s.clientLink = nullptr;
  s.mainShell = nullptr;
}

void ResetAutoOrderForTest() {
  ClearSlots();
  // The exchange empties g_form before the delete, so a later PostToPluginForm finds null instead
  // of the deleted form.
  if (PluginForm* form = g_form.exchange(nullptr)) delete form;
  g_windowHotKeysRegistered = false;
  g_openCloseKey = 0;
  SetLangPack(nullptr);
  ResetGlobals();
  TheAutoOrder().ResetForTest();
}

}  // namespace autoorder
