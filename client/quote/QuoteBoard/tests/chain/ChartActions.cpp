// Actions on a chart taken from outside the plug-in, as its own dialogs
// take them: an end-to-end test's probe, loaded into the same client, hands
// the chart the tool list a confirmed draw-tools setting dialog would.
// UI thread only, as the controls are.
#include <algorithm>
#include <vector>

#include "ChartFacade.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PluginApi.h"
#include "korvane/QuoteBoardApi.h"

// Each of the `count` tool types is shown on the main tool bar with the
// glyph, as the dialog's records of ticked tools are: the count applied, or
// -1 for a null chart.
KORVANE_EXPORT int QuoteBoardChartToolbarTools(korvane::QChartCtrlApi* api, const int* types, int count,
                                               int glyph) {
  if (api == nullptr || (types == nullptr && count > 0)) return -1;
  std::vector<korvane::DrawToolEntry> tools;
  for (int i = 0; i < std::clamp(count, 0, 64); ++i) {
    korvane::DrawToolEntry entry{};
    entry.ToolType = types[i];
    entry.Shown = 1;
    entry.Glyph = static_cast<std::int16_t>(glyph);
    tools.push_back(entry);
  }
  static_cast<quoteboard::QChartControl*>(api)->ApplyToolbarTools(tools);
  return static_cast<int>(tools.size());
}
