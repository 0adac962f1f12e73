// What the frames with a grid, a chart and a quote panel share: the panel
// beside the grid or chart, the panel modes, the row announcement and the
// common keys of the layout record. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "LayoutRecord.h"
#include "SplitBar.h"
#include "Wrappers.h"
#include "korvane/VornLib.h"

namespace korvane {
struct TContractEntry;
}

namespace quoteframes {

class MultiChartView;
class QuoteFrameSPI;

bool PanelShown(const QPanelCtrl& panel);
bool PanelFolded(const QPanelCtrl& panel);
int PanelLevels(const QPanelCtrl& panel);

// The panel at the frame's right edge with `width`, the bar beside it, and
// the grid (when shown, from x = left) or else the chart in the rest.
void PlaceBesidePanel(VLCtrl& frame, QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, QKLineCtrl& chart, int width,
                      int left = 0);

// The frame laid out at its size: the panel (when shown) at the right edge
// with its own width, the bar beside it, the grid or else the chart in the
// rest; answers the panel's width.
struct LayoutRules {
  bool depthZeroWhenHidden;   // a hidden panel's depth becomes 0
  bool gridFullWithoutPanel;  // the grid spans the frame while no panel shows
  int widthWithoutPanel;      // the panel width taken when there is no panel
};
int LayOutBesidePanel(VLCtrl& frame, QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, QKLineCtrl& chart,
                      const LayoutRules& rules);

// Panel modes 1-3 (1, 5, 10 levels), 4 folded (one level when
// `foldedOneLevel`, else the depth stays), 0 none; `layOut` gets the width.
// False for any other mode.
bool ApplyPanelMode(korvane::QPanelCtrlApi& panel, int mode, bool foldedOneLevel, int defaultWidth,
                    const std::function<void(int)>& layOut);

// The panel takes the grid's current row (record, else key text) and is
// redrawn when it accepted it.
bool PanelTakesRow(korvane::QGridCtrlApi* grid, QPanelCtrl& panel);

// A frame made before QuoteBoard's plates existed (at start-up, on the
// page shown first) asked its grid for a plate that was not there: once the
// plates arrive ("Switch_Plate") the grid opens that plate class. A grid
// that shows a plate keeps it (and the series or rows the user chose).
void OpenPlateIfNone(QGridCtrl& grid, int plateCommand);
// Whether the grid shows a plate (it reports a plate key).
bool ShowsPlate(QGridCtrl& grid);

// The key text of the grid's current row: its record's, else its text.
bool RowKey(korvane::QGridCtrlApi* grid, char* out101);
// "contractid=<key>;field=126;src=grid" from the frame with the command.
void SendRowCommand(VLCtrlZone* frame, const char* command, const char* key);

// The grid (focused) or else the chart takes the keyboard.
void FocusGridOrChart(QGridCtrl& grid, QKLineCtrl& chart);
// A chart going back behind the grid: out of its maximised state, and its
// contract back on the one-minute time-sharing view.
void ChartBackToTimeLine(QKLineCtrl& chart);
// The tool bar's "left"/"right" and "zoomin"/"zoomout" on a frame's one
// chart, and "up"/"down" stepping the frame's row (announced to the group
// while the grid shows): true when `s` was one of them.
bool ChartStepCommand(VLCtrlZone* frame, QuoteFrameSPI& spi, QGridCtrl& grid, QKLineCtrl& chart, const std::string& s);
// The grid's row after a step, announced as "VK_UP"/"VK_DOWN" while the
// grid shows.
void AnnounceGridStep(VLCtrlZone* frame, QGridCtrl& grid, bool up);

// The start of each frame factory: false without QuoteBoard, else its
// plates are loaded again.
bool ReloadPlatesForFrame();
// The frame takes the stored record of `layout`, when there is one it can
// read, is redrawn and saves at once; false otherwise (the caller applies
// its defaults).
template <typename Frame>
bool ApplyStoredLayout(Frame& frame, void* layout) {
  if (!layout || !frame.LoadLayout(layout)) return false;
  frame.Redraw();
  frame.SaveLayout(0);
  return true;
}

// ---- The layout record's common keys ----
// "frame", "kcType", "ksType", "ktType", "bNatural" from the chart.
void WriteChartKeys(QKLineCtrl& chart, LayoutRecord& record);
// "contractid": the grid's row while the grid shows, else the chart's.
void WriteContractKey(QGridCtrl& grid, QKLineCtrl& chart, LayoutRecord& record);
// "maincfg".
void WriteMainConfig(QKLineCtrl& chart, LayoutRecord& record);
// "maincfg" to the chart, or its default indicators without one.
void ReadMainConfig(QKLineCtrl& chart, const LayoutRecord& record);

struct StoredView {
  int frame = -1;
  char kcType = 'K';
  int ksType = 1;
  char ktType = 'M';
  bool natural = false;
  bool folded = false;
  int levels = 0;
  int width = 0;
};
StoredView ReadStoredView(const LayoutRecord& record);
// The record stored with the drawings of the multi-chart view's charts
// while it is open, else of the chart while it shows.
void StoreWithShapes(VLCtrlZone* frame, MultiChartView& view, QKLineCtrl& chart, const LayoutRecord& record);
// "panel" of a shown panel: 1000000 when folded + levels * 10000 + width.
int PanelValue(korvane::QPanelCtrlApi& panel, int width);
// The stored chart in place of the grid when the record had one: by
// `contract`, else by its key text when `byKeyText` (the announcement of a
// known contract's record is `announceRecord`).
void ShowStoredChart(QGridCtrl& grid, QKLineCtrl& chart, const StoredView& v, const LayoutRecord& record,
                     const korvane::TContractEntry* contract, bool announceRecord, bool byKeyText);
// The stored panel: shown with its width, fold and depth when the record
// has both a width and a contract (which it takes while the chart shows),
// else hidden with depth 0. Answers the width, `width` when hidden.
int RestoreStoredPanel(QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, const StoredView& v,
                       const LayoutRecord& record, const korvane::TContractEntry* contract, int width);
// Behind a shown chart the grid's row follows the record's contract.
void SelectStoredRow(QGridCtrl& grid, const LayoutRecord& record, const korvane::TContractEntry* contract);
// The panel at the frame's right edge with `width`.
void PanelAtRightEdge(VLCtrl& frame, QPanelCtrl& panel, int width);

}  // namespace quoteframes
