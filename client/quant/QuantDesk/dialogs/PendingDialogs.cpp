/*
 * Stands in for three windows with functions that do nothing but log and return false, which a
 * caller reads as cancelled or absent. Each function's static flag limits its log line to the
 * first call in the process.
 */
#include "PendingDialogs.h"

#include "StrategyManager.h"

namespace quantdesk {

bool OpenPipInstallDlg(VLForm*) {
  static bool logged = false;
  if (!logged) LogLine("QuantDesk: the package install dialog is not part of this build; \"PipInstall\" does nothing");
  logged = true;
  return false;
}

bool PressPositionFold(QuantDesk*) {
  static bool logged = false;
  if (!logged) LogLine("QuantDesk: the frame has no position monitor in this build; \"CombMonitor\" does nothing");
  logged = true;
  return false;
}

bool OpenRunSettingsDlg(VLForm*, korvane::StrategyConfig*, const wchar_t*) {
  static bool logged = false;
  if (!logged) LogLine("QuantDesk: the run settings dialog is not part of this build; its link does nothing");
  logged = true;
  return false;
}

}  // namespace quantdesk
