// The test build's read-out and control of the hot-key settings page
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao fastkey" commands. UI thread. Texts are UTF-8.
//
//   "fastkey read"               "fastkey hosted=<0|1> enabled=<0|1> visible=<0|1>
//                                boxes=<1880 1881 1884: 0/1> lists=<open qty>,<cover way>
//                                profit=<ProfitN>" ("fastkey none" without the page)
//   "fastkey bind <row> <entry>" the row's key cell clicked and the key-list entry
//                                picked from the menu that opens: "fastkey cell <the
//                                row's key cell now>"
//   "fastkey box <1880|1881|1884>" the check box clicked: "fastkey box <0|1>"
//   "fastkey chase open"         the chase-price dialog opened (modal) as the spread
//                                dialog opens it, once this command has answered:
//                                "fastkey chase posted"
//   "fastkey chase read"         "fastkey chase open=<0|1> page=<x>,<y>,<w>x<h> shown=<0|1>
//                                pages=<pages taken so far> new=<0|1: another page than
//                                the one before>" ("fastkey chase open=0 pages=<n>" when
//                                none is open)
//   "fastkey chase close"        its close: "fastkey chase closed"
//   "fastkey block <offset>"     that byte of ClientLink's fast-key block (1): "fastkey
//                                block <byte>" ("fastkey block -" while it has none)
//   "fastkey press <code>"       the key pressed and let go on MainShell's main form as
//                                the keyboard sends it (MainShell's hot-key hook takes it
//                                once this command has answered): "fastkey pressed t <the
//                                steady clock in ns just before, CLOCK_MONOTONIC>"
#include <chrono>
#include <sstream>
#include <string>

#include "ChasePriceSettingWin.h"
#include "ChurningHotKey.h"
#include "korvane/MainShellApi.h"
#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "Texts.h"
#include "platform/window/Window.h"

namespace autoorder {

namespace {

ChurningHotKey* FastKeyPage() {
  auto* window = dynamic_cast<ChurningHotKeyWindow*>(SlotOf(Window::kChurningHotKey));
  return window != nullptr ? window->Churning() : nullptr;
}

std::string FastKeyCell(ChurningHotKey* page, int row) {
  wchar_t text[CFGridCell::kMaxText + 1] = {};
  page->Ui().grid->GetCellText(row, 1, text, CFGridCell::kMaxText + 1);
  return WStringToUtf8(text);
}

// The chase-price dialog open now and the pages it took.
ChasePriceSettingWin* g_chase = nullptr;
bool g_chaseGone = true;
int g_chasePages = 0;
const VLCtrl* g_lastChasePage = nullptr;
bool g_chasePageNew = false;

// Runs the modal dialog from a message of its own, after the command that
// asked for it has answered.
class ChaseOpener final : public VLForm {
 public:
  ChaseOpener() : VLForm(nullptr) {}

 protected:
  void OnUserMsg(unsigned int, uint64_t, uint64_t) override {
    VLForm* main = GetServices().mainShell != nullptr ? GetServices().mainShell->GetMainForm() : nullptr;
    g_chase = new ChasePriceSettingWin(main);
    g_chaseGone = false;
    g_chase->SetGoneFlag(&g_chaseGone);
    g_chase->SetSize(750, 350);
    g_chase->SetTitle(GetLangText(1940));
    g_chase->ShowDlg();
  }
};

std::string ChaseDrive(std::istringstream& in) {
  static ChaseOpener* opener = new ChaseOpener();
  std::string what;
  in >> what;
  if (what == "open") return opener->PostUserMsg(2001, 0, 0) ? "fastkey chase posted" : "fastkey chase none";
  const bool open = !g_chaseGone && g_chase != nullptr;
  if (what == "close") {
    if (open) g_chase->Close();
    return "fastkey chase closed";
  }
  if (what != "read") return {};
  if (!open) return "fastkey chase open=0 pages=" + std::to_string(g_chasePages);
  VLCtrl* page = g_chase->Page();
  if (page != nullptr && page != g_lastChasePage) {
    g_chasePageNew = g_lastChasePage != nullptr;
    g_lastChasePage = page;
    ++g_chasePages;
  }
  float x = 0, y = 0, w = 0, h = 0;
  if (page != nullptr) page->GetPos(x, y), page->GetSize(w, h);
  std::ostringstream s;
  s << "fastkey chase open=1 page=" << x << "," << y << "," << w << "x" << h
    << " shown=" << (page != nullptr && page->IsVisible() ? 1 : 0) << " pages=" << g_chasePages
    << " new=" << (g_chasePageNew ? 1 : 0);
  return s.str();
}

}  // namespace

int FastKeyDrive(std::istringstream& in, std::string& answer) {
  ChurningHotKey* page = FastKeyPage();
  std::string what;
  in >> what;
  if (what == "chase") {
    answer = ChaseDrive(in);
    return answer.empty() ? -1 : 0;
  }
  if (what == "block") {
    std::size_t offset = 0;
    if (!(in >> offset) || offset >= kFastKeyBlockSize) return -1;
    unsigned char block[kFastKeyBlockSize] = {};
    korvane::IClientLink* link = GetServices().clientLink;
    if (link == nullptr || link->GetConfigBlock(1, block) == 0) return answer = "fastkey block -", 0;
    answer = "fastkey block " + std::to_string(block[offset]);
    return 0;
  }
  if (what == "press") {
    unsigned code = 0;
    VLForm* main = GetServices().mainShell != nullptr ? GetServices().mainShell->GetMainForm() : nullptr;
    if (!(in >> code) || code == 0 || code > 0xFF || main == nullptr) return -1;
    const auto at = std::chrono::steady_clock::now().time_since_epoch();
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::KeyDown;
    e.window = main->GetHwnd();
    e.vkey = code;
    platform::window::InjectEvent(e);
    e.kind = platform::window::InputEvent::Kind::KeyUp;
    platform::window::InjectEvent(e);
    answer = "fastkey pressed t " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count());
    return 0;
  }
  if (page == nullptr) return answer = "fastkey none", 0;
  const ChurningHotKey::Controls& ui = page->Ui();
  if (what == "read") {
    std::ostringstream s;
    s << "fastkey hosted=" << (page->GetParentCtrl() != nullptr ? 1 : 0) << " enabled=" << (page->GetEnabled() ? 1 : 0)
      << " visible=" << (page->IsVisible() ? 1 : 0) << " boxes=" << (ui.cancelSameDirect->GetChecked() ? 1 : 0)
      << (ui.clearPosCancel->GetChecked() ? 1 : 0) << (ui.clearRatioQty->GetChecked() ? 1 : 0)
      << " lists=" << ui.openQty->GetCurSel() << "," << ui.coverWay->GetCurSel() << " profit=" << page->GetProfitN();
    answer = s.str();
    return 0;
  }
  if (what == "bind") {
    int row = -1, entry = -1;
    if (!(in >> row >> entry) || entry < 0 || entry >= kKeyListCount) return -1;
    page->OnGridClick(ui.grid, false, row, 1, 1);
    if (page->KeyMenu() == nullptr) return answer = "fastkey nomenu", 0;
    CFMenuItem item;
    item.id = entry;
    WStrCopyN(item.text, CFMenuItem::kTextUnits, KeyLabel(entry).c_str());
    page->OnMenuSelect(&item);
    page->KeyMenu()->Close();
    page->OnMenuClose();
    answer = "fastkey cell " + FastKeyCell(page, row);
    return 0;
  }
  if (what == "box") {
    int text = 0;
    in >> text;
    CFCheckBoxCtrl* box = text == 1880 ? ui.cancelSameDirect : text == 1881 ? ui.clearPosCancel
                                                                : text == 1884 ? ui.clearRatioQty : nullptr;
    if (box == nullptr) return -1;
    box->SetChecked(box->GetChecked() ? 0 : 1);
    page->OnCtrlClick(box);
    answer = std::string("fastkey box ") + (box->GetChecked() ? "1" : "0");
    return 0;
  }
  return -1;
}

}  // namespace autoorder
