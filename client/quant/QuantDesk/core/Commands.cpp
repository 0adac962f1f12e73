/*
 * Carries out what MainShell asks of QuantDesk: it makes the page's frame, acts on tool-bar
 * commands and follows theme and page changes. The factory builds the frame behind g_quantDesk on
 * its first call; the command receiver and the event sink then work on that same pointer and do
 * without it while it is null. The services come from Globals(), so OnPluginInit has to fill them
 * first, and both MainShell and FuncPanels may be absent.
 */
#include "Commands.h"

#include <cstring>
#include <set>
#include <string>

#include "Globals.h"
#include "Helpers.h"
#include "ListDialogs.h"
#include "MessageForm.h"
#include "ToolbarActions.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyListCtrl.h"
#include "StrategyManager.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/Process.h"

namespace quantdesk {

namespace {

// Returns 1 without asking anyone when FuncPanels or its message box is missing. The texts stay in
// local strings because Show gets bare pointers into them.
int AskWithMessageBox(int textId, bool withCancel) {
  korvane::IFuncFactory* funcs = Globals().funcPanels;
  korvane::IMessageBox* box = funcs ? funcs->GetMessageBox() : nullptr;
  if (!box) return 1;
  const std::wstring text = QuantText(textId), caption = QuantText(139);
  VLForm* owner = g_quantDesk ? g_quantDesk->GetOwnerForm() : nullptr;
  return box->Show(owner, text.c_str(), caption.c_str(), nullptr,
                   withCancel ? korvane::kBoxOkCancel : korvane::kBoxOk, nullptr, 0);
}

void StartScriptEditor() {
  // An argument vector, no shell: the installation path may hold blanks or
  // quotes.
  std::string error;
  if (!platform::Process::Spawn(ScriptEditorProgram(), {}, ScriptEditorFolder(), &error))
    LogLine("QuantDesk: the script editor %s did not start: %s", ScriptEditorProgram().c_str(), error.c_str());
}

}  // namespace

std::string ScriptEditorFolder() {
  // The size has to match the 1024 bytes GetModuleDirA1024 assumes. An installation at /opt/app
  // gives /opt/app/Zudev/Editor.
  char folder[1024];
  GetModuleDirA1024(folder);
  return std::string(folder) + "/Zudev/Editor";
}

std::string ScriptEditorProgram() { return ScriptEditorFolder() + "/zquant"; }

void ChooseColours() {
  korvane::IMainShellApi* shell = Globals().mainShell;
  // Skin id 0 is light; any other id gets the dark palette.
  if (shell && shell->GetSkinId() != 0)
    SetQuantDarkColours();
  else
    SetQuantLightColours();
}

VLCtrlZone* QuantDeskFrameFactory(void*, int group, void*, int) {
  QuantGlobals& g = Globals();
  StrategyManager* manager = StrategyManager::Instance();
  if (!g_quantDesk) {
    g_quantDesk = new QuantDesk(manager, g.messages);
    if (g.funcPanels) g_quantDesk->List()->SetAsk(&AskWithMessageBox);
    g_quantDesk->List()->SetDialog(
        [manager](unsigned command) { return RunListDialog(g_quantDesk->List(), manager, command); });
  }
  if (g.mainShell) g.mainShell->SetLinkReceiver(static_cast<VLCtrl*>(g_quantDesk), group, &LinkCallback);
  // The layout is loaded once, and later calls keep what the manager holds. After a failed load
  // the defaults are set in the manager but not saved here.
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

void LinkCallback(void*, void* receiverWindow, const char* sender, const char* command, const char*) {
  if (!sender || !command || std::strcmp(sender, "TOOLBAR_SENDER") != 0) return;
  // Only the frame this plug-in registered: an unknown window is never cast.
  QuantDesk* frame = g_quantDesk;
  // Uses the same VLCtrl conversion as the SetLinkReceiver call: a base part may lie at another
  // address than the whole object, so the two conversions must stay alike for the comparison to
  // hold.
  if (!frame || receiverWindow != static_cast<void*>(static_cast<VLCtrl*>(frame))) return;
  if (std::wcscmp(frame->GetZoneName(), L"QuantDesk") != 0) return;
  if (std::strcmp(command, "EditStrategy") == 0) {
    if (frame->List()) StartScriptEditor();
  } else if (std::strcmp(command, "NewStrategy") == 0) {
    if (frame->List()) frame->List()->OpenAddStrategy();
  } else if (std::strcmp(command, "CombMonitor") == 0) {
    PressPositionFold(frame);
  } else if (std::strcmp(command, "PipInstall") == 0) {
    OpenPipInstallDlg(frame->GetOwnerForm());
  }
  // "Jupyter" and every other command: nothing.
}

int QuoteFrameEvent::OnFrameEvent(int event, int64_t a, int64_t b) {
  QuantGlobals& g = Globals();
  // The palette changes even while no frame exists; an existing frame takes the colours before it
  // is redrawn.
  if (event == korvane::kFrameEventSkin) {
    ChooseColours();
    if (g_quantDesk) {
      g_quantDesk->ApplyColours();
      g_quantDesk->Redraw();
    }
    return 0;
  }
  if (event == korvane::kFrameEventPage && g_quantDesk && g.mainShell) return g.mainShell->GetActiveLinkGroup(1, a, b);
  return 0;
}

// MainShell keeps the address given to it at start-up, so the sink is one static object.
QuoteFrameEvent& FrameEventSink() {
  static QuoteFrameEvent sink;
  return sink;
}

}  // namespace quantdesk
