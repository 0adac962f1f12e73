/*
 * Lays out a grid or a chart beside a quote panel, copies a frame's view in and out of a layout
 * record, and tells the shell when the grid's row changes. The functions keep no state: callers
 * hand in the frame's parts, and the plug-in context supplies the shell and the quote board.
 * Saving fills a record through the Write functions and passes it to StoreWithShapes; loading
 * splits it with ReadStoredView, and later steps apply the result. Loading depends on order:
 * ShowStoredChart hides the grid, and RestoreStoredPanel and SelectStoredRow then test whether the
 * grid shows.
 */
#include "FrameBase.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "CustomPeriods.h"
#include "FramesContext.h"
#include "MultiChartView.h"
#include "QuoteFrame.h"
#include "QuoteFrameSpi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

constexpr int kFrameConfigSize = 5120;

}  // namespace

bool PanelShown(const QPanelCtrl& panel) {
  VLCtrl* c = panel.Ctrl();
  return c && c->IsShow();
}

bool PanelFolded(const QPanelCtrl& panel) { return PanelShown(panel) && panel.panel()->IsFolded(); }

// A folded or hidden panel counts as 0 levels here even when it still holds a depth; PanelValue
// writes the held depth instead.
int PanelLevels(const QPanelCtrl& panel) {
  if (!PanelShown(panel) || panel.panel()->IsFolded()) return 0;
  return panel.panel()->GetLevels();
}

void PlaceBesidePanel(VLCtrl& frame, QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, QKLineCtrl& chart, int width,
                      int left) {
  float w = 0, h = 0;
  frame.GetSize(w, h);
  int W = static_cast<int>(w), H = static_cast<int>(h);
  // W = 1000 with width = 260 puts the panel at 740. When the frame is no wider than the panel, X
  // stays at W and the panel starts at the frame's right edge.
  int X = W > width ? W - width : W;
  // Width 0 means no panel, so the bar gets no width either and the grid or chart reaches the
  // right edge.
  int B = width != 0 ? bar.width() : 0;
  panel.SetRect(X, width, H);
  X -= B;
  bar.SetPos(static_cast<float>(X), 0);
  bar.SetSize(static_cast<float>(B), h);
  bar.Redraw();
  if (VLCtrl* c = panel.Ctrl()) c->Redraw();
  // Only the grid is shifted by left; the chart starts at 0. X can drop below left, or below 0
  // once the bar is taken off, so both widths are clamped.
  if (grid.IsGridShown()) {
    if (grid.grid()) grid.grid()->SetRect(left, 0, std::max(X - left, 0), H);
    grid.RedrawGrid();
  } else if (korvane::QChartCtrlApi* c = chart.chart()) {
    c->SetRect(0, 0, std::max(X, 0), H);
    chart.RedrawChart();
  }
}

int LayOutBesidePanel(VLCtrl& frame, QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, QKLineCtrl& chart,
                      const LayoutRules& rules) {
  float w = 0, h = 0;
  frame.GetSize(w, h);
  int W = static_cast<int>(w), H = static_cast<int>(h);
  korvane::QPanelCtrlApi* p = panel.panel();
  // A hidden panel still answers its own width; widthWithoutPanel counts only when there is no
  // panel object.
  int P = p ? p->GetWidth() : rules.widthWithoutPanel;
  int x = W > P ? W - P : W;
  int b = bar.width();
  bool shown = PanelShown(panel);
  if (shown) {
    bar.Show();
    panel.SetRect(x, P, H);
    bar.SetPos(static_cast<float>(x - b), 0);
    bar.SetSize(static_cast<float>(b), h);
  } else {
    if (p && rules.depthZeroWhenHidden) p->SetLevels(0);
    bar.Hide();
    // Cancels the bar width that the next step subtracts: with W = 1000 and P = 260 a hidden panel
    // leaves a rest of 740. The full W goes only to the grid, under gridFullWithoutPanel.
    x += b;
  }
  int rest = std::max(x - b, 0);
  if (grid.IsGridShown()) {
    if (grid.grid()) grid.grid()->SetRect(0, 0, !shown && rules.gridFullWithoutPanel ? W : rest, H);
  } else if (korvane::QChartCtrlApi* c = chart.chart()) {
    c->SetRect(0, 0, rest, H);
  }
  return P;
}

// Depth and fold state are set before layOut runs, so a callback that reads the panel sees the new
// mode. An unknown mode leaves both the panel and the layout as they were.
bool ApplyPanelMode(korvane::QPanelCtrlApi& p, int mode, bool foldedOneLevel, int defaultWidth,
                    const std::function<void(int)>& layOut) {
  switch (mode) {
    case kPanelOne:
    case kPanelFive:
    case kPanelTen:
      p.SetLevels(mode == kPanelOne ? 1 : mode == kPanelFive ? 5 : 10);
      p.SetFolded(false);
      layOut(defaultWidth);
      return true;
    case kPanelFolded:
      p.SetFolded(true);
      if (foldedOneLevel) p.SetLevels(1);
      layOut(p.GetFoldedWidth());
      return true;
    case kPanelNone:
      p.SetLevels(0);
      p.SetFolded(false);
      layOut(0);
      return true;
    default:
      return false;
  }
}

bool PanelTakesRow(korvane::QGridCtrlApi* g, QPanelCtrl& panel) {
  if (!g) return false;
  bool accepted = false;
  // Zeroed so that a grid which writes no text leaves an empty key, which the text branch refuses.
  char key[101] = {};
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    accepted = panel.SetContract(c);
  } else if (g->GetSelectedContractText(key) && key[0]) {
    accepted = panel.SetContractId(key);
  }
  if (accepted) {
    if (VLCtrl* c = panel.Ctrl()) c->Redraw();
  }
  return accepted;
}

bool ShowsPlate(QGridCtrl& grid) {
  korvane::QGridCtrlApi* g = grid.grid();
  if (!g) return false;
  char key[21] = {};
  g->GetPlateKey(key);
  return key[0] != 0;
}

void OpenPlateIfNone(QGridCtrl& grid, int plateCommand) {
  korvane::QGridCtrlApi* g = grid.grid();
  if (!g || ShowsPlate(grid)) return;
  g->PlateCommand(plateCommand, nullptr, nullptr);
  grid.RedrawGrid();
}

// out101 must hold 101 bytes. It is emptied first, so WriteContractKey can ignore the result, and
// the final zero closes a number of 100 or more characters, which strncpy leaves unterminated.
bool RowKey(korvane::QGridCtrlApi* g, char* out101) {
  out101[0] = 0;
  if (!g) return false;
  if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    std::strncpy(out101, c->ContractNo, 100);
  } else {
    g->GetSelectedContractText(out101);
  }
  out101[100] = 0;
  return out101[0] != 0;
}

void SendRowCommand(VLCtrlZone* frame, const char* command, const char* key) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !key || !key[0]) return;
  char text[256];
  // The key is capped at 100 characters, which keeps the whole text inside the 256 bytes.
  std::snprintf(text, sizeof(text), "contractid=%.100s;field=126;src=grid", key);
  shell->SendCommand(frame, kSenderName, command, text);
}

// A hidden chart is stored as frame -1 with the one-minute K-line values. ShowStoredChart reads a
// negative frame as "leave the grid in place", and ReadStoredView falls back to the same values
// for absent keys.
void WriteChartKeys(QKLineCtrl& chart, LayoutRecord& r) {
  bool shown = chart.IsChartShown();
  r.frame = shown ? 1 : -1;
  r.kcType = shown ? chart.GetChartType() : 'K';
  r.ksType = shown ? static_cast<std::uint32_t>(chart.GetPeriodCount()) : 1u;
  r.ktType = shown ? chart.GetPeriodKind() : 'M';
  r.bNatural = shown && chart.IsNatural();
}

void WriteContractKey(QGridCtrl& grid, QKLineCtrl& chart, LayoutRecord& r) {
  char key[101] = {};
  if (grid.IsGridShown()) {
    RowKey(grid.grid(), key);
  } else {
    chart.ContractKey(key);
  }
  key[100] = 0;
  // An empty key leaves contractid as it was; loading restores no chart, panel or row without one.
  if (key[0]) r.contractid = key;
}

void WriteMainConfig(QKLineCtrl& chart, LayoutRecord& r) {
  korvane::QChartCtrlApi* c = chart.chart();
  if (!c) return;
  std::string config(kFrameConfigSize, '\0');
  c->GetLayout(config.data(), kFrameConfigSize);
  // Cuts the zero padding off, keeping at most 5119 characters. An empty text is not stored, so a
  // record without maincfg makes ReadMainConfig add the default indicators.
  config.resize(strnlen(config.data(), kFrameConfigSize - 1));
  if (!config.empty()) r.maincfg = config;
}

void ReadMainConfig(QKLineCtrl& chart, const LayoutRecord& r) {
  korvane::QChartCtrlApi* c = chart.chart();
  if (!c) return;
  if (r.maincfg) {
    c->SetLayout(r.maincfg->c_str(), static_cast<unsigned>(r.maincfg->size()));
  } else {
    c->AddDefaultIndicators();
  }
}

void FocusGridOrChart(QGridCtrl& grid, QKLineCtrl& chart) {
  if (grid.IsGridShown()) {
    if (VLCtrl* g = grid.Ctrl()) g->SetFocus();
  } else {
    chart.FocusChart();
  }
}

void ChartBackToTimeLine(QKLineCtrl& chart) {
  korvane::QChartCtrlApi* c = chart.chart();
  if (c && c->IsMaximized()) c->ToggleMaximize(5);
  if (const korvane::TContractEntry* contract = chart.GetContract()) {
    chart.SetContract(contract, 'M', 1, 'D', false, true, true, true);
  }
}

void AnnounceGridStep(VLCtrlZone* frame, QGridCtrl& grid, bool up) {
  if (!grid.IsGridShown()) return;
  grid.RedrawGrid();
  char key[101] = {};
  if (RowKey(grid.grid(), key)) SendRowCommand(frame, up ? "VK_UP" : "VK_DOWN", key);
}

// Scrolling and zooming words count as handled even while no chart shows; they then just do
// nothing.
bool ChartStepCommand(VLCtrlZone* frame, QuoteFrameSPI& spi, QGridCtrl& grid, QKLineCtrl& chart, const std::string& s) {
  if (s == "left" || s == "right") {
    if (chart.IsChartShown()) s == "left" ? chart.MoveLeft() : chart.MoveRight();
  } else if (s == "zoomin" || s == "zoomout") {
    if (chart.IsChartShown()) {
      chart.FocusChart();
      s == "zoomin" ? chart.ZoomIn() : chart.ZoomOut();
    }
  } else if (s == "up" || s == "down") {
    // The step comes first because the announcement reads the grid's current row.
    s == "up" ? spi.ChartPrevContract() : spi.ChartNextContract();
    AnnounceGridStep(frame, grid, s == "up");
  } else {
    return false;
  }
  return true;
}

bool ReloadPlatesForFrame() {
  PluginContext& ctx = Context();
  if (!ctx.quoteBoard) return false;
  ctx.quoteBoard->ReloadPlates();
  return true;
}

StoredView ReadStoredView(const LayoutRecord& r) {
  StoredView v;
  v.frame = r.frame.value_or(-1);
  v.kcType = static_cast<char>(r.kcType.value_or('K'));
  // The record's count is unsigned; a value above INT_MAX would turn negative in the cast, so it
  // is capped first.
  v.ksType = static_cast<int>(std::min<std::uint32_t>(r.ksType.value_or(1), INT_MAX));
  v.ktType = static_cast<char>(r.ktType.value_or('M'));
  v.natural = r.bNatural.value_or(false);
  // Reverses PanelValue: 1100260 splits into folded, 10 levels and width 260. The width has four
  // decimal digits, so 10000 or more would be read back as extra levels.
  int panel = r.panel.value_or(0);
  v.folded = panel / 1000000 != 0;
  v.levels = panel % 1000000 / 10000;
  v.width = panel % 10000;
  return v;
}

void StoreWithShapes(VLCtrlZone* frame, MultiChartView& view, QKLineCtrl& chart, const LayoutRecord& record) {
  if (view.open()) {
    view.tree().SaveShapesAll(frame);
  } else if (chart.IsChartShown()) {
    chart.SaveShapes(frame);
  }
  ApplyCustomPeriods(nullptr, 0);
  StoreLayoutRecord(frame, record);
}

int PanelValue(korvane::QPanelCtrlApi& p, int width) {
  return (p.IsFolded() ? 1000000 : 0) + p.GetLevels() * 10000 + width;
}

void ShowStoredChart(QGridCtrl& grid, QKLineCtrl& chart, const StoredView& v, const LayoutRecord& r,
                     const korvane::TContractEntry* contract, bool announceRecord, bool byKeyText) {
  if (!r.contractid || v.frame < 0) return;
  ShowCtrl(grid.Ctrl(), false);
  ShowCtrl(chart.GetCtrl(), true);
  // With neither a contract nor byKeyText the chart is shown but is given nothing to display here.
  if (contract) {
    chart.SetContract(contract, v.ktType, v.ksType, v.kcType, false, true, announceRecord, v.natural);
  } else if (byKeyText) {
    chart.SetContractId(r.contractid->c_str(), v.ktType, v.ksType, v.kcType, false, true, true, v.natural);
  }
}

int RestoreStoredPanel(QPanelCtrl& panel, SplitBar& bar, QGridCtrl& grid, const StoredView& v, const LayoutRecord& r,
                       const korvane::TContractEntry* contract, int width) {
  if (v.width > 0 && r.contractid) {
    // The fold is only switched on here, and a stored depth of 0 leaves the panel's present depth.
    if (v.folded) panel.SetFolded(true);
    if (v.levels > 0) panel.SetLevels(v.levels);
    panel.ShowPanel(true);
    bar.Show();
    if (!grid.IsGridShown()) contract ? panel.SetContract(contract) : panel.SetContractId(r.contractid->c_str());
    return v.width;
  }
  panel.SetLevels(0);
  panel.ShowPanel(false);
  bar.Hide();
  return width;
}

void SelectStoredRow(QGridCtrl& grid, const LayoutRecord& r, const korvane::TContractEntry* contract) {
  if (!r.contractid || grid.IsGridShown()) return;
  // The key text is the fallback both when no contract is known and when the grid does not accept
  // the known one.
  if (!(contract && grid.SelectContract(contract, false))) grid.SelectContractId(r.contractid->c_str());
}

void PanelAtRightEdge(VLCtrl& frame, QPanelCtrl& panel, int width) {
  float w = 0, h = 0;
  frame.GetSize(w, h);
  int W = static_cast<int>(w);
  panel.SetRect(W > width ? W - width : W, width, static_cast<int>(h));
}

}  // namespace quoteframes
