// The plate pop-ups of FuncPanels' plate entry editor (ICustomPlate): the
// outer-plate choice (mode 0) and the self-plate editor (mode 1). Each runs
// modally on MainShell's main form; without FuncPanels' editor nothing is
// shown and no setting changes.
#pragma once

namespace quoteboard {

// Language texts of the titles.
inline constexpr int kOuterPlateTitle = 345;

void RunOuterPlatePopup();
void RunSelfPlateEditor();

}  // namespace quoteboard
