#include "Commands.h"

#include <string>

#include "AutoOrder.h"
#include "Globals.h"
#include "Launchers.h"
#include "Log.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "WindowSlots.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

VLForm* MainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

}  // namespace

std::string InstallFolder() { return AutoOrderLog().Folder(); }
std::string SettingsFile() { return InstallFolder() + "/config/SettingsStore.pri"; }
std::string ProductSettingsFile() { return InstallFolder() + "/config/korvane.Default.pri"; }

bool CommandCallback(int id, void*, int64_t, int64_t) {
  AutoOrder& ao = TheAutoOrder();
  switch (id) {
    case 30: return true;
    case 31: ao.ToggleBankTransferWin(); return true;
    case 32: ao.ShowQueryBillWin(); return true;
    case 33: ao.ShowAccountReportWin(); return true;
    case 44: ao.ShowSpreadConfigWin(nullptr, 0); return true;
    case 47: ao.ToggleLineOrderWin(); return true;
    case 48: ao.ShowConditionOrderWin(); return true;
    case 75: ao.ShowAboutDlg(); return true;
    case 76: ao.ShowRadarAlertWin(); return true;
    default: return false;
  }
}

bool SettingsCallback(int id, void*, int64_t, int64_t) {
  WindowArgs args;
  args.owner = MainForm();
  args.width = 700;
  args.height = 510;
  args.mode = id - 41;
  if (auto* window = Make<ConfigModalRole>(Window::kConfigModal, args)) {
    if (VLForm* form = window->Form()) {
      form->SetFormStyle(char(form->GetFormStyle() | 1));
      CentreOnMainForm(form);
    }
    window->ShowModal(id - 41);
    window->Release();
  }
  return true;
}

VLCtrlZone* PanelFactory(int type) {
  const Window kind = type == 3 ? Window::kArbitragePanel : type == 7 ? Window::kOptionPanel : Window::kSlotCount;
  if (kind == Window::kSlotCount || SlotOf(kind) != nullptr) return nullptr;
  WindowArgs args;
  args.mode = type;
  auto* panel = Make<PanelRole>(kind, args);
  if (panel == nullptr) return nullptr;
  SetSlot(kind, panel);
  return panel->Zone();
}

VLCtrlZone* ArbitrageFrameFactory(void*, int, void*, int) { return PanelFactory(3); }
VLCtrlZone* OptionFrameFactory(void*, int, void*, int) { return PanelFactory(7); }

bool WindowHotKey(int, int, int f3, int vkey) {
  if (f3 == 0) return false;
  const Services& s = GetServices();
  if (vkey == 0x72) {  // F3
    auto* list = Slot<PlainWindowRole>(Window::kRadarResult);
    if (list == nullptr) {
      WindowArgs args;
      args.owner = s.topMode ? nullptr : MainForm();
      list = SlotMade<PlainWindowRole>(Window::kRadarResult, args);
      if (list != nullptr) list->Hide();
    }
    if (list != nullptr) {
      if (list->IsShown()) list->Hide();
      else list->ShowWin();
    }
    return true;
  }
  if (vkey == 0x71) {  // F2
    if (auto* alerts = Slot<PriceAlertRole>(Window::kPriceAlert)) {
      if (alerts->IsShown()) {
        alerts->Hide();
      } else {
        alerts->Post(kMsgLoggedOut);
        alerts->ShowWin();
      }
    }
    return true;
  }
  if (vkey == 0x73) {  // F4
    auto* alerts = Slot<PriceAlertRole>(Window::kPriceAlert);
    if (alerts != nullptr && alerts->IsShown()) alerts->ToggleLayout();
    return true;
  }
  return false;
}

bool FastOrderHotKey(int, int f2, int, int vkey) {
  auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey);
  if (page == nullptr || f2 == 0 || vkey == 0 || page->OpenCloseKey() != vkey) return false;
  auto* fast = Slot<FastOrderRole>(Window::kFastOrder);
  if (fast == nullptr) return false;
  const bool right = HasRight(kRightFastOrder);
  if (!right) {
    ShowRefusal(99);
    return false;
  }
  VLForm* form = fast->Form();
  if (fast->IsShown()) {
    if (form != nullptr) {
      int x = 0, y = 0;
      form->GetPos(x, y);
      platform::ProfileWriteString(SettingsFile(), "Spread", "POS_X", std::to_string(x).c_str());
      platform::ProfileWriteString(SettingsFile(), "Spread", "POS_Y", std::to_string(y).c_str());
    }
    fast->Hide();
    return true;
  }
  if (form != nullptr) {
    if (VLForm* main = MainForm()) {
      int mx = 0, my = 0;
      unsigned mw = 0, mh = 0;
      main->GetPos(mx, my);
      main->GetSize(mw, mh);
      form->SetPos(mx + int(mw / 2), my + int(mh / 2));
    }
    const int x = platform::ProfileGetInt(SettingsFile(), "Spread", "POS_X", 0);
    const int y = platform::ProfileGetInt(SettingsFile(), "Spread", "POS_Y", 0);
    if (x != 0 || y != 0) form->SetPos(x, y);
  }
  fast->ShowWin();
  return true;
}

void CentreOnMainForm(VLForm* form) {
  VLForm* main = MainForm();
  if (form == nullptr || main == nullptr) return;
  int mx = 0, my = 0;
  unsigned mw = 0, mh = 0, fw = 0, fh = 0;
  main->GetPos(mx, my);
  main->GetSize(mw, mh);
  form->GetSize(fw, fh);
  const int x = mx + (int(mw) - int(fw)) / 2;
  int y = int(double(my) + double(mh) * 0.382 - double(int(fh / 2)));
  if (y < 0) y = 0;
  form->SetPos(x, y);
}

// ---- Frame events -------------------------------------------------------------------

int AutoOrder::OnFrameEvent(int event, int64_t, int64_t) {
  Services& s = GetServices();
  switch (event) {
    case 1:
    case 3:
      ReTheme();
      break;
    case 2:
      if (!stateBarStarted_) {
        if (auto* bar = Slot<ControlRole>(Window::kTradeStateBar)) {
          stateBarStarted_ = true;
          bar->Start();
        }
      }
      if (auto* manager = Slot<PlainWindowRole>(Window::kMessageManager); manager != nullptr && manager->IsShown())
        manager->FirstDisplay();
      break;
    case 4:
      if (s.mainShell != nullptr && s.mainShell->GetOption(4) != 0) {
        s.mainShell->RemoveMenuCommand(181);
        s.mainShell->AddMenuCommand(9, 181, 0, L"Update", GetLangText(1603), &UpdateCommand, 0);
      }
      break;
    case 7:
      for (Window kind : {Window::kRadarResult, Window::kPriceAlert, Window::kFastOrder}) {
        WindowRole* window = SlotOf(kind);
        if (window != nullptr && window->IsShown()) window->Hide();
      }
      break;
    default:
      break;
  }
  return 0;
}

void AutoOrder::ReTheme() {
  MainShellThemeSource source(GetServices().mainShell);
  ThemeColors::Rebuild(&source);
  BuildPalette();
  static const Window order[] = {Window::kPriorityType,  Window::kAccountReport, Window::kArbitragePanel,
                                 Window::kMessageManager, Window::kOptionPanel,  Window::kMessageManagerBar,
                                 Window::kPriceAlert,    Window::kCondition,     Window::kStopLossOpen,
                                 Window::kFastOrder,     Window::kChurningHotKey, Window::kCloudStop,
                                 Window::kRadarAlert,    Window::kRadarResult,   Window::kBankTransfer,
                                 Window::kQueryBill,     Window::kLineOrder};
  for (Window kind : order) {
    if (WindowRole* window = SlotOf(kind)) window->ApplyTheme();
  }
}

}  // namespace autoorder
