// What two of QuantDesk's tool-bar commands do: open the package install
// dialog and press the position monitor's fold control. The plug-in links
// these; the command tests link recording stand-ins in their place.
#pragma once

class VLForm;

namespace quantdesk {

class QuantDesk;

// Runs the package install dialog modally over the owner form; true when
// it closed with an install started.
bool OpenPipInstallDlg(VLForm* owner);
// Presses the position monitor's fold control (folds or unfolds the
// monitor); false without a frame.
bool PressPositionFold(QuantDesk* frame);

}  // namespace quantdesk
