// The test build's read-out of the account report window (AutoOrderChain,
// never the shipped plug-in), reached through the probe's "ao report"
// commands. UI thread.
//
//   "report state"       "report state accounts=<n> choice=<checked 0-3> choices=<enabled 0|1>
//                        progress=<shown 0|1>,<percent> view=<the shown view 0-3, - none>
//                        dates=<asked> first=<date> last=<date>"
//   "report choose <k>"  the period choice k clicked: "report chosen <k>"
//   "report query"       the query button clicked: "report queried <dates asked>"
#include <sstream>
#include <string>

#include "AccountReportWin.h"
#include "CFCheckBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace autoorder {

int AccountReportDrive(std::istringstream& in, std::string& answer) {
  auto* win = dynamic_cast<AccountReportWin*>(SlotOf(Window::kAccountReport));
  if (win == nullptr) return answer = "report none", 0;
  std::string what;
  in >> what;
  if (what == "choose") {
    int k = -1;
    in >> k;
    if (k < 0 || k >= AccountReportWin::kChoices) return -1;
    win->OnPeriodClick(static_cast<VCBaseCtrl*>(win->Choice(k)), 1, 5, 5);
    return answer = "report chosen " + std::to_string(k), 0;
  }
  if (what == "query") {
    win->OnQueryClick(win->QueryButton(), 1, 5, 5);
    const std::size_t dates = win->Report() != nullptr ? win->Report()->Dates().size() : 0;
    return answer = "report queried " + std::to_string(dates), 0;
  }
  if (what != "state") return -1;
  int choice = 0, view = -1;
  for (int i = 0; i < AccountReportWin::kChoices; ++i) {
    if (win->Choice(i)->GetChecked()) choice = i;
    if (win->View(i)->IsShow()) view = i;
  }
  const std::vector<std::string> dates =
      win->Report() != nullptr ? win->Report()->Dates() : std::vector<std::string>{};
  std::ostringstream s;
  s << "report state accounts=" << win->AccountCount() << " choice=" << choice
    << " choices=" << (win->Choice(0)->GetEnabled() ? 1 : 0) << " progress=" << (win->Progress()->IsShow() ? 1 : 0)
    << "," << win->Progress()->GetProgress() << " view=" << (view < 0 ? std::string("-") : std::to_string(view))
    << " dates=" << dates.size() << " first=" << (dates.empty() ? "-" : dates.front())
    << " last=" << (dates.empty() ? "-" : dates.back());
  answer = s.str();
  return 0;
}

}  // namespace autoorder
