// QuantDesk's plug-in entry: the five exports. OnPluginInit fetches the
// sibling plug-ins, registers the quant page, its four tool-bar commands,
// the frame-event sink and the sender identity with MainShell, chooses the
// palette by the skin, makes the shared text formats and the hidden message
// form.
#include <filesystem>
#include <string>

#include "Commands.h"
#include "Globals.h"
#include "MessageForm.h"
#include "PipInstallDlg.h"
#include "ParamOptimizationDlg.h"
#include "PipRun.h"
#include "QuantDesk.h"
#include "ReportViews.h"
#include "Painter.h"
#include "StrategyManager.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/QuoteBoardApi.h"
#include "platform/Process.h"

namespace {

// The icon font of the installation this plug-in belongs to (plugins/
// QuantDesk/ under it), else the program's.
std::string IconFontFolder(const std::string& program) {
  std::string folder = platform::ModuleFolderOf(reinterpret_cast<const void*>(&IconFontFolder));
  folder = folder.empty() ? program : folder + "/../..";
  std::error_code ec;
  return std::filesystem::exists(folder + "/config/iconfont.ttf", ec) ? folder : program;
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  using namespace quantdesk;
  if (!loader) return 0;
  QuantGlobals& g = Globals();
  g.lang = static_cast<::ILangPack*>(loader->CreatePluginApi(L"LangPack", L"9.3.0.1"));
  if (!g.lang) return 0;
  g.lang->SetModule(L"QuantDesk");
  g.quoteBoard = static_cast<korvane::IQuoteBoardFactoryApi*>(loader->CreatePluginApi(L"QuoteBoard", L"9.5.1.0"));
  g.mainShell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  g.funcPanels = static_cast<korvane::IFuncFactory*>(loader->CreatePluginApi(L"FuncPanels", L"9.5.1.1"));
  g.quant = static_cast<korvane::IQuantApi*>(loader->CreatePluginApi(L"QuantLink", L"9.5.0.1"));
  g.clientLink = static_cast<korvane::IClientLink*>(loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  g.macroKeys = static_cast<korvane::IQuickData*>(loader->CreatePluginApi(L"MacroKeys", L"1.0.0.1"));
  g.installFolder = platform::ExecutableFolder();
  StrategyManager::SetServices(g.lang, g.quant, g.installFolder);
  if (korvane::IMainShellApi* shell = g.mainShell) {
    shell->RegisterFrameClass(2, 61, L"QuantDesk", QuantText(0).c_str(), &QuantDeskFrameFactory);
    for (const ToolbarCommand& c : kToolbarCommands)
      shell->AddToolbarCommand(korvane::kPageToolbar, c.id, QuantText(c.captionText).c_str(), c.glyph, c.name, "",
                               nullptr);
    shell->AddFrameEventSink(&FrameEventSink());
    shell->SetLinkReceiver(SenderIdentity(), 0, nullptr);
  }
  ChooseColours();
  // The strategy list's state icons and QuantDesk's own icon formats when
  // FuncPanels gives none.
  if (!korvane::kit::InstallIconFont(korvane::kit::GetMouseIconFont(), IconFontFolder(g.installFolder)))
    LogLine("QuantDesk: the icon font was not loaded: the list shows no state icons");
  if (g.funcPanels) {
    g.icon13 = g.funcPanels->GetTextFormat(13.0f);
    g.icon14 = g.funcPanels->GetTextFormat(14.0f);
    g.icon15 = g.funcPanels->GetTextFormat(15.0f);
    g.icon20 = g.funcPanels->GetTextFormat(20.0f);
    g.icon35 = g.funcPanels->GetTextFormat(35.0f);
  }
  EnsureTextFormats();
  g.messages = new QMsgFrom();
  g.pip = new PipRun(g.messages, g.installFolder, [](const std::wstring& text) {
    ShowQuantNotice(g_quantDesk ? g_quantDesk->GetOwnerForm() : nullptr, text);
  });
  return 0;
}

// QuantDesk offers no interface to other plug-ins.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return nullptr; }

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  quantdesk::QuantGlobals& g = quantdesk::Globals();
  // The report windows' contents are QuantDesk's code: they go before it.
  quantdesk::CloseReportWindows();
  quantdesk::CloseOptimisationReportWindow();
  // The panel outlives the plug-in: it stops hearing QuantLink before the
  // message form its events are posted through goes.
  if (quantdesk::g_quantDesk) quantdesk::g_quantDesk->LeavePluginHosts();
  // The watcher ends now; a pip still running is left to finish.
  delete g.pip;
  g.pip = nullptr;
  delete g.messages;
  g.messages = nullptr;
  return 0;
}
