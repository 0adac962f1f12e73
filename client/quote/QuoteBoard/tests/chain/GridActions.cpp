// Actions on a quote grid taken from outside the plug-in, as its own menu
// takes them: an end-to-end test's probe, loaded into the same client, runs
// a pop-up command without opening the pop-up. UI thread only, as the
// controls are.
#include "GridControl.h"
#include "QuotationControl.h"
#include "korvane/PluginApi.h"
#include "korvane/QuoteBoardApi.h"

// Runs pop-up menu command `id` on the grid, as a click on that menu item
// does: 1, or -1 for a null control.
KORVANE_EXPORT int QuoteBoardGridMenuCommand(korvane::QGridCtrlApi* api, unsigned id) {
  quoteboard::GridControl* grid = api ? static_cast<quoteboard::QuotationControl*>(api)->grid() : nullptr;
  if (grid == nullptr) return -1;
  grid->OnMenuCommand(nullptr, id);
  return 1;
}
