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
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace logindesk {

namespace {

class TFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, int64_t, int64_t) override {
    if (event != 1) return 0;
    korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
    FillLoginPalette(shell != nullptr ? shell->GetSkinId() : 0);
    // 1047 goes to the unlink notice and the investor page's form, both
    // redrawn by their own forms once they exist.
    return 0;
  }
};

TFrameEvent& FrameSink() {
  static TFrameEvent sink;
  return sink;
}

bool MenuShowLogin(int id, void*, int64_t, int64_t) { return ShowLoginWindow(id == 1 ? 1 : 0); }
bool MenuChangePassword(int, void*, int64_t, int64_t) { return OnChangePasswordMenu(); }

// Until the header controls exist, LoginLogic's form takes both commands
// (the bus keeps one callback per window).
void OnLoginCommand(void*, void*, const char*, const char* command, const char*) {
  if (command == nullptr) return;
  if (std::strcmp(command, "ShowLoginDesk") == 0) ShowLoginWindow(0);
  if (std::strcmp(command, "ShowQuoteLogin") == 0) ShowLoginWindow(1);
}

}  // namespace

void LoadLoginDesk(int languageId) {
  GetLoginGlobals().languageId = languageId == 0 ? 2052 : static_cast<std::uint32_t>(languageId);
  LoadQuoteAccount();
}

bool StartLoginDesk(TModuleLoaderApi* loader) {
  LoginGlobals& g = GetLoginGlobals();
  g.loader = loader;
  if (loader == nullptr) return false;
  g.mainShell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  if (g.mainShell == nullptr) return false;
  g.language = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
  g.log = static_cast<ILogClient*>(loader->CreatePluginApi(kLogClientName, kLogApiVersion));
  g.clientLink = static_cast<korvane::IClientLink*>(loader->CreatePluginApi(korvane::kClientLinkName,
                                                                            korvane::kClientLinkVersion));
  g.funcPanels = static_cast<korvane::IFuncFactory*>(loader->CreatePluginApi(korvane::kFuncPanelsName,
                                                                            korvane::kFuncPanelsVersion));

  g.mainShell->AddFrameEventSink(&FrameSink());
  if (g.language != nullptr) g.language->SetModule(L"LoginDesk");
  if (g.clientLink != nullptr) {
    g.clientLink->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&GetQuoteSpi()));
    g.clientLink->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&GetTradeSpi()));
  }

  const std::string package =
      platform::ProfileGetString(HostPath("/config/korvane.Default.pub"), "korvane", "package", "");
  CopyField(g.packageCode, sizeof g.packageCode, package.substr(0, 10));

  LoginLogic& logic = GetLoginLogic();
  logic.StartTimer();
  FillLoginPalette(g.mainShell->GetSkinId());

  if (g.log != nullptr) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t name[64];
    std::swprintf(name, 64, L"LoginDesk\\ErrorLog%u-%u-%u", unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1),
                  unsigned(local.tm_mday));
    g.channel = g.log->OpenLog(name, true, false, true);
  }

  // The login windows' text formats and the installation's icon font;
  // without the font they draw without glyphs.
  if (!InstallLoginIconFont(HostFolder()))
    WriteLogLine(L"[OnPluginInit] icon font " + platform::ToWide(HostPath("/config/iconfont.ttf"), platform::kCodePageUtf8) +
                 L" not loaded\r\n");

  const std::wstring loginText = Text(96), passwordText = Text(50);
  g.mainShell->AddMenuCommand(1, 21, 0, loginText.c_str(), loginText.c_str(), MenuShowLogin, 0);
  g.mainShell->AddMenuCommand(1, 22, 0, passwordText.c_str(), passwordText.c_str(), MenuChangePassword, 0);
  return g.mainShell->SetLinkReceiver(static_cast<VLForm*>(&logic), 0, OnLoginCommand);
}

void StopLoginDesk() {
  LoginGlobals& g = GetLoginGlobals();
  if (g.mainShell != nullptr) {
    g.mainShell->RemoveFrameEventSink(&FrameSink());
    g.mainShell->RemoveLinkReceiver(static_cast<VLForm*>(&GetLoginLogic()));
  }
  if (g.clientLink != nullptr) {
    g.clientLink->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&GetQuoteSpi()));
    g.clientLink->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&GetTradeSpi()));
  }
}

bool ShowLoginWindow(int kind) {
  LoginLogic& logic = GetLoginLogic();
  if (logic.LoginWindow() != nullptr) return false;
  if (kind == 1) {
    // The quote login panel joins the window later; the window opens on
    // its trade panels only.
    WriteLogLine(L"[ShowLoginWindow] the quote login panel is not built: quote login not shown\r\n");
    return false;
  }
  // The ready step's catalogues and account file, when the command came
  // before LoginDesk's own sink heard the step: never an empty site box.
  logic.RunReadyLoadEarly();
  GetLoginAccountList().EnsureDefault();
  auto* window = new TLoginDesk(1);
  logic.SetLoginWindow(window);
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (main != nullptr) {
    if (main->IsMin()) main->ShowRestore();
    main->GetPos(x, y);
    main->GetSize(w, h);
  }
  window->SetPos(w > 650 ? x + static_cast<int>((w - 650) * 0.5) : x, h > 400 ? y + static_cast<int>((h - 400) * 0.5) : y);
  window->SetSize(650, 400);
  window->PostUserMsg(kMsgOpened, 0, 0);
  WriteLogLine(L"[ShowLoginWindow] trade login shown\r\n");
  std::int64_t result = 0;
  window->ShowModal(result);
  return true;
}

bool OnChangePasswordMenu() {
  WriteLogLine(L"[OnChangePasswordMenu] the password-change dialog is not built yet\r\n");
  return false;
}

void ResetForTest() {
  GetLoginLogic().ResetForTest();
  GetLoginAccountList().Clear();
  GetSiteCatalog().Clear();
  GetCompanyCatalog().Clear();
  GetLoginContainer().Clear();
  SetPreferredKind(-1);
  GetLoginGlobals() = LoginGlobals{};
  ReloadSettingsForTest();
  QuoteCredentialStore& store = GetQuoteCredentialStore();
  {
    std::lock_guard<std::mutex> guard(store.lock);
    std::memset(store.user, 0, sizeof store.user);
    std::memset(store.password, 0, sizeof store.password);
    store.remember = 0;
  }
  QuoteAuthState& state = GetQuoteAuthState();
  std::memset(state.user, 0, sizeof state.user);
  std::memset(state.password, 0, sizeof state.password);
  const std::string masked = MaskNarrow(GetCredentialSettings().quotePassword);
  std::memcpy(state.password, masked.data(), std::min<std::size_t>(masked.size(), 20));
  state.authenticated = state.started = 0;
  state.lastError = 0;
  state.statusText.clear();
  SetMachineAddressSourceForTest(nullptr);
}

}  // namespace logindesk
