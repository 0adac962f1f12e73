#include "ToolbarActions.h"

#include "BaseDlg.h"
#include "MoreSettingDlg.h"
#include "PipInstallDlg.h"
#include "PositionMonitor.h"
#include "QuantDesk.h"

namespace quantdesk {

bool OpenPipInstallDlg(VLForm* owner) { return BaseDlg::DoModal(new PipInstallDlg(owner)); }

bool PressPositionFold(QuantDesk* frame) {
  if (!frame || !frame->Positions()) return false;
  frame->Positions()->Fold()->Press();
  return true;
}

bool OpenRunSettingsDlg(VLForm* owner, korvane::StrategyConfig* config, const wchar_t* modulePath) {
  return RunSettingsDialog(owner, config, modulePath != nullptr ? modulePath : L"", nullptr);
}

}  // namespace quantdesk
