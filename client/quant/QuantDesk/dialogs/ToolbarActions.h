// What QuantDesk's tool-bar commands and the start dialog's settings link
// open: the package install dialog, the position monitor's fold control and
// the run settings dialog. The plug-in links these; the command and dialog
// tests link recording stand-ins in their place.
#pragma once

class VLForm;

namespace korvane {
struct StrategyConfig;
}

namespace quantdesk {

class QuantDesk;

// Runs the package install dialog modally over the owner form; true when
// it closed with an install started.
bool OpenPipInstallDlg(VLForm* owner);
// Presses the position monitor's fold control (folds or unfolds the
// monitor); false without a frame.
bool PressPositionFold(QuantDesk* frame);
// Runs the run settings dialog modally over the owner form for a strategy
// configuration (edited in place on OK) and its script; true on OK.
bool OpenRunSettingsDlg(VLForm* owner, korvane::StrategyConfig* config, const wchar_t* modulePath);

}  // namespace quantdesk
