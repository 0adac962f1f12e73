/*
 * Records the calls that would open windows or press the fold button, in one static record that
 * outlives each test, so a fixture has to reset it before use.
 */
#include "RecordingDialogs.h"

#include "ToolbarActions.h"

namespace qdtest {
DialogRecord& Dialogs() {
  static DialogRecord record;
  return record;
}
}  // namespace qdtest

namespace quantdesk {

bool OpenPipInstallDlg(VLForm* owner) {
  qdtest::Dialogs().pipInstallOwners.push_back(owner);
  return true;
}

bool PressPositionFold(QuantDesk*) {
  ++qdtest::Dialogs().foldPresses;
  return true;
}

bool OpenRunSettingsDlg(VLForm* owner, korvane::StrategyConfig*, const wchar_t*) {
  qdtest::Dialogs().runSettingsOwners.push_back(owner);
  return false;
}

}  // namespace quantdesk
