#include "ToolbarActions.h"

#include "BaseDlg.h"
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

}  // namespace quantdesk
