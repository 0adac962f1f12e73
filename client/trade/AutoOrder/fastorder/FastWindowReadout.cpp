// The test build's read-out and control of the fast order window
// (AutoOrderChain, never the shipped plug-in), reached through the probe's
// "ao fast" commands. UI thread. Texts are UTF-8.
//
//   "fast read"              "fast shown=<0|1> account=<the account cell> contract=<the
//                            window's contract, '-' for none> folded=<0|1> mode=<mode
//                            cell> qty=<quantity cell> ratio=<ratio> counter=<mode
//                            counter> keys=<1: a plain key in the window reaches
//                            MainShell's hot keys, 0: a text box takes it> focus=<the
//                            focused control's type, '-'> name=<name cell>
//                            title=<the title>" (the name
//                            and title last: they hold blanks); "fast none" without
//                            the window
//   "fast click <link|fold>" a click at the middle of the link or fold button,
//                            queued as the window system delivers a pointer's:
//                            "fast clicked" ("fast click none" without the controls)
//   "fast view"              the address of the bar's order view (TradeViews' view
//                            handle, live in this process), for TradeViews' chain
//                            build to read its rows: "fast view <hex>", "fast view none"
//   "fast png <path>"        the window as presented, saved as a PNG: "fast png <1|0>"
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <typeinfo>
#include <string>

#include "FastOrder.h"
#include "FormPicture.h"
#include "Texts.h"
#include "WindowSlots.h"
#include "korvane/TradeViewsApi.h"
#include "korvane_test/PointerInput.h"

namespace autoorder {

namespace {

std::string FastCell(const CFStaticCtrl* cell) {
  return cell != nullptr && cell->GetText() != nullptr ? WStringToUtf8(cell->GetText()) : std::string();
}

std::string FastReadLine(FastOrder& w) {
  const FastOrder::Controls& ui = w.Ui();
  wchar_t ratio[21] = {};
  if (ui.ratio != nullptr) ui.ratio->GetText(ratio, 20);
  std::ostringstream s;
  s << "fast shown=" << (w.IsShown() ? 1 : 0)
    << " account=" << (ui.accounts != nullptr ? WStringToUtf8(ui.accounts->GetCurText()) : std::string())
    << " contract=" << (w.Contract().empty() ? std::string("-") : w.Contract()) << " folded=" << (w.Folded() ? 1 : 0)
    << " mode=" << FastCell(ui.mode) << " qty=" << FastCell(ui.qty) << " ratio=" << WStringToUtf8(ratio)
    << " counter=" << FastModeCounter() << " keys=" << (VL_TextBoxHasFocus(w.GetHwnd()) ? 0 : 1)
    << " focus=" << (w.GetFocusCtrl() != nullptr ? typeid(*w.GetFocusCtrl()).name() : "-") << " name=" << FastCell(ui.name) << " title=" << WStringToUtf8(w.Title());
  return s.str();
}

}  // namespace

int FastWindowDrive(std::istringstream& in, std::string& answer) {
  auto* window = dynamic_cast<FastOrder*>(SlotOf(Window::kFastOrder));
  if (window == nullptr) return answer = "fast none", 0;
  std::string what;
  in >> what;
  if (what == "read") return answer = FastReadLine(*window), 0;
  if (what == "click") {
    std::string which;
    in >> which;
    if (which != "link" && which != "fold") return -1;
    CFIconButton* button = which == "link" ? window->Ui().link : window->Ui().fold;
    float w = 0, h = 0;
    if (button != nullptr) button->GetSize(w, h);
    const bool sent = button != nullptr && window->IsShown() && korvane_test::ClickAt(button, w / 2, h / 2);
    return answer = sent ? "fast clicked" : "fast click none", 0;
  }
  if (what == "view") {
    if (window->View() == nullptr) return answer = "fast view none", 0;
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window->View())));
    return answer = std::string("fast view ") + hex, 0;
  }
  if (what == "png") {
    std::string path;
    in >> path;
    return answer = std::string("fast png ") + (!path.empty() && SaveFormPng(window, path) ? "1" : "0"), 0;
  }
  return -1;
}

}  // namespace autoorder
