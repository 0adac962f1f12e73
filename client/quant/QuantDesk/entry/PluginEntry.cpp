// QuantDesk's plug-in entry: the services it fetches, the quant page's
// frame class and its factory, the palette by MainShell's skin and the
// hidden message form. The tool-bar commands, the command receiver and
// the frame-event sink come with the plug-in's commands.
#include <filesystem>
#include <string>

#include "MessageForm.h"
#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyListCtrl.h"
#include "StrategyManager.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "korvane/QuantLinkApi.h"
#include "platform/Process.h"

namespace quantdesk {
namespace {

struct Globals {
  ::ILangPack* lang = nullptr;
  void* quoteBoard = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::IQuantApi* quant = nullptr;
  void* clientLink = nullptr;
  void* macroKeys = nullptr;
  MessageForm* messages = nullptr;
  bool layoutLoaded = false;
};

Globals& G() {
  static Globals g;
  return g;
}

VLCtrlZone* QuantDeskFrameFactory(void*, int group, void*, int) {
  Globals& g = G();
  StrategyManager* manager = StrategyManager::Instance();
  if (!g_quantDesk) {
    g_quantDesk = new QuantDesk(manager, g.messages);
    if (g.funcPanels) {
      g_quantDesk->List()->SetAsk([](int textId, bool withCancel) {
        Globals& gl = G();
        korvane::IMessageBox* box = gl.funcPanels ? gl.funcPanels->GetMessageBox() : nullptr;
        if (!box) return 1;
        StrategyManager* m = StrategyManager::Instance();
        const std::wstring text = m->Text(textId), caption = m->Text(139);
        VLForm* owner = g_quantDesk ? g_quantDesk->GetOwnerForm() : nullptr;
        return box->Show(owner, text.c_str(), caption.c_str(), nullptr,
                         withCancel ? korvane::kBoxOkCancel : korvane::kBoxOk, nullptr, 0);
      });
    }
  }
  if (g.mainShell) g.mainShell->SetLinkReceiver(static_cast<VLCtrl*>(g_quantDesk), group, nullptr);
  if (!g.layoutLoaded) {
    if (g_quantDesk->LoadConfig()) {
      g_quantDesk->Redraw();
      g_quantDesk->SaveConfig();
    } else {
      manager->SetDefaultConfig();
      manager->AddDefaultPartitions();
    }
    g.layoutLoaded = true;
  }
  g_quantDesk->List()->Rebuild();
  return g_quantDesk;
}

}  // namespace
}  // namespace quantdesk

using quantdesk::G;

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (!loader) return 0;
  auto& g = G();
  g.lang = static_cast<::ILangPack*>(loader->CreatePluginApi(L"LangPack", L"9.3.0.1"));
  if (!g.lang) return 0;
  g.lang->SetModule(L"QuantDesk");
  g.quoteBoard = loader->CreatePluginApi(L"QuoteBoard", L"9.5.1.0");
  g.mainShell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  g.funcPanels = static_cast<korvane::IFuncFactory*>(loader->CreatePluginApi(L"FuncPanels", L"9.5.1.1"));
  g.quant = static_cast<korvane::IQuantApi*>(loader->CreatePluginApi(L"QuantLink", L"9.5.0.1"));
  g.clientLink = loader->CreatePluginApi(L"ClientLink", L"9.5.0.1");
  g.macroKeys = loader->CreatePluginApi(L"MacroKeys", L"1.0.0.1");
  const std::string folder = platform::ExecutableFolder();
  quantdesk::StrategyManager::SetServices(g.lang, g.quant, folder);
  if (g.mainShell) {
    const std::wstring caption = quantdesk::StrategyManager::Instance()->Text(0);
    g.mainShell->RegisterFrameClass(2, 61, L"QuantDesk", caption.c_str(), &quantdesk::QuantDeskFrameFactory);
  }
  if (g.mainShell && g.mainShell->GetSkinId() != 0)
    quantdesk::SetQuantDarkColours();
  else
    quantdesk::SetQuantLightColours();
  // The icon font of the installation this plug-in belongs to
  // (plugins/QuantDesk/ under it), else the program's.
  std::string fonts = platform::ModuleFolderOf(reinterpret_cast<const void*>(&OnPluginInit));
  fonts = fonts.empty() ? folder : fonts + "/../..";
  if (!std::filesystem::exists(fonts + "/config/iconfont.ttf")) fonts = folder;
  if (!korvane::kit::InstallIconFont(korvane::kit::GetMouseIconFont(), fonts))
    quantdesk::LogLine("QuantDesk: the icon font was not loaded: the list shows no state icons");
  g.messages = new quantdesk::MessageForm();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return nullptr; }

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  auto& g = G();
  delete g.messages;
  g.messages = nullptr;
  return 0;
}
