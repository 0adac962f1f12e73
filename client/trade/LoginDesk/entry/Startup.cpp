/*
 * Connects the plug-in to its host and takes it apart again. LoadLoginDesk sets the language
 * first; StartLoginDesk then fetches the host's APIs into the shared LoginGlobals, makes the login
 * logic, registers the sinks, and builds the header controls and menu commands through which the
 * user opens the login window. StopLoginDesk unhooks the callbacks before it deletes the controls
 * they refer to, and frees the icon font last. MainShell is the one API the start cannot do
 * without.
 */
#include "Startup.h"

#include <cstring>
#include <ctime>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "LoginWindow.h"
#include "Palette.h"
#include "PasswordDialog.h"
#include "QuoteTitle.h"
#include "UserTitle.h"
#include "VerifyDialogs.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "platform/window/Window.h"

namespace logindesk {

namespace {

// Follows the shell's skin changes. The palette is refilled before OnSkinChanged, so whatever that
// call redraws already finds the new colours. Events other than 1 are ignored.
class TFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, int64_t, int64_t) override {
    if (event != 1) return 0;
    korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
    FillLoginPalette(shell != nullptr ? shell->GetSkinId() : 0);
    GetLoginLogic().OnSkinChanged();
    return 0;
  }
};

// One static sink, because StopLoginDesk must pass RemoveFrameEventSink the same address that was
// added.
TFrameEvent& FrameSink() {
  static TFrameEvent sink;
  return sink;
}

bool MenuShowLogin(int id, void*, int64_t, int64_t) { return ShowLoginWindow(id == 1 ? 1 : 0); }
bool MenuChangePassword(int, void*, int64_t, int64_t) { return OnChangePasswordMenu(); }

// The header controls take the two commands, one each (the bus keeps one
// callback per window).
void OnShowLoginCommand(void*, void*, const char*, const char* command, const char*) {
  // The null test comes first since strcmp must not be given a null pointer. Commands with another
  // name are ignored.
  if (command != nullptr && std::strcmp(command, "ShowLoginDesk") == 0) ShowLoginWindow(0);
}

void OnShowQuoteLoginCommand(void*, void*, const char*, const char* command, const char*) {
  if (command != nullptr && std::strcmp(command, "ShowQuoteLogin") == 0) ShowLoginWindow(1);
}

// A control leaves its header bar when deleted (one the header's form freed
// already is left alone); the notice takes its form.
void DeleteHeaderControls() {
  CloseCertificateDialogs();
  LoginGlobals& g = GetLoginGlobals();
  // The delete goes through TradeTitle() and not through g.tradeTitle, since the stored pointer
  // may outlive a control that the header's form has freed. Deleting a null result does nothing,
  // so calling this twice does no harm. The fields are then cleared so that a later start makes
  // new controls.
  delete TradeTitle();
  g.tradeTitle = nullptr;
  delete QuoteTitle();
  g.quoteTitle = nullptr;
  delete g.unlink;
  g.unlink = nullptr;
}

}  // namespace

void LoadLoginDesk(int languageId) {
  // Language 0 falls back to 2052. The text routines compare this field with 1028 to decide on
  // Big5 and traditional characters, so it is set before anything is loaded.
  GetLoginGlobals().languageId = languageId == 0 ? 2052 : static_cast<std::uint32_t>(languageId);
  LoadQuoteAccount();
}

bool StartLoginDesk(TModuleLoaderApi* loader) {
  LoginGlobals& g = GetLoginGlobals();
  g.loader = loader;
  // The two early returns come before anything is registered, so a failed start leaves no callback
  // behind in the host.
  if (loader == nullptr) return false;
  g.mainShell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  if (g.mainShell == nullptr) return false;
  // These four APIs are optional: a null result is stored and tested where the API is used, here
  // or in routines such as ShowMessageBox.
  g.language = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
  g.log = static_cast<ILogClient*>(loader->CreatePluginApi(kLogClientName, kLogApiVersion));
  g.clientLink = static_cast<korvane::IClientLink*>(loader->CreatePluginApi(korvane::kClientLinkName,
                                                                            korvane::kClientLinkVersion));
  g.funcPanels = static_cast<korvane::IFuncFactory*>(loader->CreatePluginApi(korvane::kFuncPanelsName,
                                                                            korvane::kFuncPanelsVersion));

  // The login logic and its hidden form first, here on the UI thread: the
  // sinks post to that form, and a callback that came between their
  // registration and its making would make it on ClientLink's thread.
  LoginLogic& logic = GetLoginLogic();
  logic.StartTimer();

  g.mainShell->AddFrameEventSink(&FrameSink());
  if (g.language != nullptr) g.language->SetModule(L"LoginDesk");
  if (g.clientLink != nullptr) {
    // The casts pass the pointer to the interface each SPI kind stands for, which in a class with
    // several bases can differ from the object's own address. StopLoginDesk repeats the same casts
    // so that it unregisters the same pointers.
    g.clientLink->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&GetQuoteSpi()));
    g.clientLink->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&GetTradeSpi()));
  }

  const std::string package =
      platform::ProfileGetString(HostPath("/config/korvane.Default.pub"), "korvane", "package", "");
  // Only the first ten characters of the configured package code are kept; without the setting the
  // code is empty.
  CopyField(g.packageCode, sizeof g.packageCode, package.substr(0, 10));

  // Sets the first colours, since frame events only report later changes.
  FillLoginPalette(g.mainShell->GetSkinId());

  if (g.log != nullptr) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Month and day have no
    // leading zero, and each day gets its own log name.
    std::swprintf(name, 64, L"LoginDesk\\ErrorLog%u-%u-%u", unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1),
                  unsigned(local.tm_mday));
    g.channel = g.log->OpenLog(name, true, false, true);
  }

  // The login windows' text formats and the installation's icon font;
  // without the font they draw without glyphs.
  if (!InstallLoginIconFont(HostFolder()))
    WriteLogLine(L"[OnPluginInit] icon font " + platform::ToWide(HostPath("/config/iconfont.ttf"), platform::kCodePageUtf8) +
                 L" not loaded\r\n");

  // The header controls and the disconnect notice (made after the text
  // formats, which they measure with).
  if (TradeTitle() == nullptr) {
    g.tradeTitle = new TUserTitle();
    // The serial is stored with the pointer to identify this very control, as an address alone
    // could be reused after the form frees it.
    g.tradeTitleSerial = VL_CtrlSerial(g.tradeTitle);
  }
  if (QuoteTitle() == nullptr) {
    g.quoteTitle = new TQuoteTitle();
    g.quoteTitleSerial = VL_CtrlSerial(g.quoteTitle);
  }
  if (g.unlink == nullptr) {
    g.unlink = new TQuoteUnlink();
    const std::wstring title = Text(99);
    g.unlink->Create(g.mainShell->GetMainForm(), title.c_str(), 258, 146);
  }

  // Named strings keep the text alive while the c_str() pointers are in use by the calls below.
  const std::wstring loginText = Text(96), passwordText = Text(50);
  g.mainShell->AddMenuCommand(1, 21, 0, loginText.c_str(), loginText.c_str(), MenuShowLogin, 0);
  g.mainShell->AddMenuCommand(1, 22, 0, passwordText.c_str(), passwordText.c_str(), MenuChangePassword, 0);
  // Each control is placed in its header bar before its command receiver is set, and only the last
  // receiver's result decides what the start returns.
  g.mainShell->AddHeaderCtrl(0, g.tradeTitle, 0);
  g.mainShell->SetLinkReceiver(g.tradeTitle, 0, OnShowLoginCommand);
  g.mainShell->AddHeaderCtrl(1, g.quoteTitle, 0);
  return g.mainShell->SetLinkReceiver(g.quoteTitle, 0, OnShowQuoteLoginCommand);
}

// The null tests let this run after a start that failed early or only found some of the APIs.
void StopLoginDesk() {
  LoginGlobals& g = GetLoginGlobals();
  if (g.mainShell != nullptr) {
    g.mainShell->RemoveFrameEventSink(&FrameSink());
    // The receivers are removed while the controls still exist, because DeleteHeaderControls
    // clears both pointers.
    if (g.tradeTitle != nullptr) g.mainShell->RemoveLinkReceiver(g.tradeTitle);
    if (g.quoteTitle != nullptr) g.mainShell->RemoveLinkReceiver(g.quoteTitle);
  }
  if (g.clientLink != nullptr) {
    g.clientLink->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&GetQuoteSpi()));
    g.clientLink->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&GetTradeSpi()));
  }
  DeleteHeaderControls();
  // The controls that drew with them are gone.
  ReleaseLoginIconFont();
}

bool OnChangePasswordMenu() { return RunChangePasswordDialog(); }

void ResetForTest() {
  // LiveLoginLogic() is asked instead of GetLoginLogic(), so a test that never made the logic does
  // not create it here.
  if (LoginLogic* logic = LiveLoginLogic()) logic->ResetForTest();
  GetLoginAccountList().Clear();
  GetSiteCatalog().Clear();
  GetCompanyCatalog().Clear();
  GetLoginContainer().Clear();
  SetPreferredKind(-1);
  DeleteHeaderControls();
  // This must follow DeleteHeaderControls: wiping the globals first would lose the pointers to the
  // controls and the notice.
  GetLoginGlobals() = LoginGlobals{};
  ReloadSettingsForTest();
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    // The store's fields are cleared under its own lock, and the inner block releases it before
    // the authentication state is reset.
    std::lock_guard<std::mutex> guard(store.lock);
    std::memset(store.user, 0, sizeof store.user);
    std::memset(store.password, 0, sizeof store.password);
    store.remember = 0;
  }
  QuoteAuthState& state = GetQuoteAuthState();
  std::memset(state.user, 0, sizeof state.user);
  std::memset(state.password, 0, sizeof state.password);
  // The password comes from the settings reloaded above, so the order matters. At most 20 bytes
  // are copied into the zeroed field, and a shorter value leaves zeros behind it.
  const std::string masked = MaskNarrow(GetCredentialSettings().quotePassword);
  std::memcpy(state.password, masked.data(), std::min<std::size_t>(masked.size(), 20));
  state.authenticated = state.started = 0;
  state.lastError = 0;
  state.statusText.clear();
  SetMachineAddressSourceForTest(nullptr);
}

}  // namespace logindesk
