// The windows that QuantDesk's tool-bar commands open but that the plug-in
// does not build yet: the package install dialog, the strategy position
// monitor's fold button and the run settings dialog. Each logs once and
// answers false until it exists.
#pragma once

class VLForm;

namespace korvane {
struct StrategyConfig;
}

namespace quantdesk {

class QuantDesk;

// Runs the package install dialog modally over the owner form.
bool OpenPipInstallDlg(VLForm* owner);
// Presses the position monitor's fold button (shows or hides the monitor);
// false when the frame has no position monitor.
bool PressPositionFold(QuantDesk* frame);
// Runs the run settings dialog modally over the owner form for a strategy
// configuration and its script; true on OK.
bool OpenRunSettingsDlg(VLForm* owner, korvane::StrategyConfig* config, const wchar_t* modulePath);

}  // namespace quantdesk
