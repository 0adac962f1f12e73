// The test build's read-out of the spread definition dialog while its modal
// run goes on, and of the spreads it saves (AutoOrderChain, never the
// shipped plug-in), reached through the probe's "ao spreaddlg" commands,
// which the probe runs inside that run. UI thread. Texts are UTF-8.
//
//   "spreaddlg read"             "spreaddlg none" without a running dialog, else
//                          "spreaddlg edit=<0|1> name=<name> formula=<formula>
//                          leg<i>=<code>:<B|S>:<ratio> ..." (legs with a code)
//   "spreaddlg listed <key>"     how ClientLink lists the spread: "spreaddlg
//                          listed <S|E|none>" (a spread of the trader's own,
//                          an exchange spread, neither)
// Any other "spreaddlg" command returns -2.
#include <sstream>
#include <string>

#include "Globals.h"
#include "SpreadConfigWin.h"
#include "SpreadLegRow.h"
#include "Texts.h"

namespace autoorder {

namespace {

std::string DialogEditText(const VCEdit* edit) { return WStringToUtf8(LegEditText(edit)); }

std::string DialogRead(const SpreadConfigWin& dialog) {
  const SpreadConfigWin::Controls& ui = dialog.Ui();
  std::ostringstream s;
  s << "spreaddlg edit=" << (dialog.EditMode() ? 1 : 0) << " name=" << DialogEditText(ui.name)
    << " formula=" << DialogEditText(ui.formula);
  for (int i = 0; i < 4; ++i) {
    const std::string code = DialogEditText(ui.legs[i].code);
    if (code.empty()) continue;
    s << " leg" << i << "=" << code << ":" << (ui.legs[i].direction->GetCurSel() == 1 ? 'S' : 'B') << ":"
      << DialogEditText(ui.legs[i].ratio);
  }
  return s.str();
}

std::string ListedKind(const std::string& key) {
  korvane::IClientLink* link = GetServices().clientLink;
  korvane::TSpreadDefEntry def{};
  if (link == nullptr || key.empty()) return "none";
  if (link->GetSpreadDefs(key.c_str(), &def, 1, false, 'S') > 0) return "S";
  if (link->GetSpreadDefs(key.c_str(), &def, 1, false, 'E') > 0) return "E";
  return "none";
}

}  // namespace

int SpreadDialogDrive(std::istringstream& in, std::string& answer) {
  std::string what;
  in >> what;
  if (what != "read" && what != "listed") return -2;
  if (what == "listed") {
    std::string key;
    in >> key;
    return answer = "spreaddlg listed " + ListedKind(key), 0;
  }
  const SpreadConfigWin* dialog = SpreadConfigWin::Running();
  return answer = dialog != nullptr ? DialogRead(*dialog) : "spreaddlg none", 0;
}

}  // namespace autoorder
