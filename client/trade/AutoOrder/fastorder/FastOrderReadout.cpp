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
//   "fastkey block <offset>"     that byte of ClientLink's fast-key block (1): "fastkey
//                                block <byte>" ("fastkey block -" while it has none)
#include <sstream>
#include <string>

#include "ChurningHotKey.h"
#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "Texts.h"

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

}  // namespace

int FastKeyDrive(std::istringstream& in, std::string& answer) {
  ChurningHotKey* page = FastKeyPage();
  std::string what;
  in >> what;
  if (what == "block") {
    std::size_t offset = 0;
    if (!(in >> offset) || offset >= kFastKeyBlockSize) return -1;
    unsigned char block[kFastKeyBlockSize] = {};
    korvane::IClientLink* link = GetServices().clientLink;
    if (link == nullptr || link->GetConfigBlock(1, block) == 0) return answer = "fastkey block -", 0;
    answer = "fastkey block " + std::to_string(block[offset]);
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
