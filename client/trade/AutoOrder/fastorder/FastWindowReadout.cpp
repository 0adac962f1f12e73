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
//   "fast follow <contract>" the quote board's "SetContract" of the contract, as
//                            QuoteFrames broadcasts a click on its row: "fast followed"
//   "fast fold"              the fold button clicked: "fast folded <0|1>"
#include <sstream>
#include <typeinfo>
#include <string>

#include "FastOrder.h"
#include "Texts.h"
#include "WindowSlots.h"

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
  if (what == "follow") {
    std::string contract;
    if (!(in >> contract)) return -1;
    window->OnLinkMessage("QuoteFrames", "SetContract", ("contractid=" + contract + ";field=126;src=grid").c_str());
    return answer = "fast followed", 0;
  }
  if (what == "fold") {
    if (window->Ui().fold == nullptr) return answer = "fast folded -", 0;
    window->OnButtonClick(window->Ui().fold, 0, 0, 0);
    return answer = std::string("fast folded ") + (window->Folded() ? "1" : "0"), 0;
  }
  return -1;
}

}  // namespace autoorder
