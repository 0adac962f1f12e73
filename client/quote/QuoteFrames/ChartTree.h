// The multi-chart split: a binary tree of nodes separated by draggable bars,
// one chart wrapper in each leaf, built in the fixed arrangements of 2, 3,
// 4, 6, 8, 9 and 12 charts. The weights keep a split's proportions while the
// frame is resized; the charts are counted top-left first. The tree owns
// its two roots and the chart wrappers of its leaves. UI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "FramesContext.h"
#include "Wrappers.h"
#include "korvane/QuoteBoardApi.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class QNodeChart;

// The 2-pixel bar between the two children of a node.
class QChartSplit final : public VLCtrl {
 public:
  explicit QChartSplit(QNodeChart* owner) : owner_(owner) {}
  std::int32_t barWidth = 2;
  std::int32_t barHeight = 2;
  bool dragging() const { return dragging_; }

  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnSetCursor(unsigned short, int, int) override {}

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  QNodeChart* owner_;
  bool dragging_ = false;
};

class QNodeChart final : public VLCtrl {
 public:
  enum Split : std::uint8_t { kLeaf = 0, kSideBySide = 1, kStacked = 2 };
  static constexpr int kMinWidth = 180;
  static constexpr int kMinHeight = 40;
  static constexpr int kBar = 2;

  explicit QNodeChart(QNodeChart* parent);

  void Resize(double width, double height);
  void MinSize(int& width, int& height) const;
  // Left width (top height) or -1 for halves; 0, or -1 when refused.
  int SplitSideBySide(int left);
  int SplitStacked(int top);
  int DragSplitX(int delta);
  int DragSplitY(int delta);
  void RememberSizes();
  bool AttachChart(QKLineCtrl* chart);
  // Every child control (nodes, bar, chart control) removed and destroyed.
  void Clear();

  std::uint8_t split() const { return split_; }
  int childCount() const { return childCount_; }
  QNodeChart* child(int i) const { return children_[i]; }
  QNodeChart* parentNode() const { return parent_; }
  QChartSplit* bar() const { return bar_; }
  QKLineCtrl* chart() const { return chart_; }
  void SetChartPointer(QKLineCtrl* chart) { chart_ = chart; }
  bool selected = false;
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::int32_t weight(int i) const { return weights_[i]; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  int Split2(bool sideBySide, int first);
  int Drag(bool sideBySide, int delta);
  QNodeChart* MakeChild(float x, float y, double w, double h);

  std::uint32_t width_ = 0, height_ = 0;
  std::uint8_t split_ = kLeaf;
  QNodeChart* parent_;
  int childCount_ = 0;
  QNodeChart* children_[2] = {nullptr, nullptr};
  std::int32_t weights_[2] = {0, 0};
  QChartSplit* bar_ = nullptr;
  QKLineCtrl* chart_ = nullptr;
};

// One entry of the 18-entry period table of the multi-chart views.
struct ChartPeriod {
  char kind;
  int count;
  char chartType;
};
inline constexpr int kPeriodTableSize = 18;
extern const ChartPeriod kPeriodTable[kPeriodTableSize];
// The i-th enabled entry of `flags` (i taken modulo the number enabled);
// false when none is enabled.
bool NthEnabledPeriod(const PeriodFlags& flags, int i, ChartPeriod& out);

class ChartTree {
 public:
  ChartTree() = default;
  ~ChartTree();
  ChartTree(const ChartTree&) = delete;
  ChartTree& operator=(const ChartTree&) = delete;

  void Init();
  QNodeChart* layoutRoot() const { return layout_; }
  QNodeChart* maximizeRoot() const { return maximize_; }
  QNodeChart* ActiveRoot() const { return maximized_ ? maximize_ : layout_; }
  bool maximized() const { return maximized_; }

  void BuildLayout(int count);
  std::vector<QNodeChart*> Leaves() const;
  std::vector<QKLineCtrl*> Charts() const;  // every leaf's chart, display order
  void AttachCharts(QKLineCtrl* const* charts, int count);
  void DestroyCharts();
  void Destroy();
  // Moves the chart from its leaf into the maximize root, which takes the
  // place of the layout root in the layout root's parent.
  void Maximize(QKLineCtrl* chart);
  void RestoreMaximized();
  void SelectChart(const VLCtrl* chart);
  bool IsLeafSelected(const VLCtrl* chart) const;
  QKLineCtrl* ChartOf(const VLCtrl* chart) const;
  void ShowPanels(bool folded, int levels);
  bool FirstPanelFolded() const;
  int FirstPanelLevels() const;
  void SetPeriodAll(char kind, int count, char chartType, bool natural);
  void SetPeriodSelected(char kind, int count, char chartType, bool natural);
  void MoveSelected(bool left);
  void SetContracts(const korvane::QGridContractEntry* entries, int count);
  void SetContractSelected(const korvane::TContractEntry* contract, bool reset, bool announce, bool onlySelected);
  void SetContractIdAll(const char* key);
  void SetContractsKeepPeriod(const korvane::QGridContractEntry* entries, int count);
  void AssignPeriods();
  QKLineCtrl* LastChart() const;
  QKLineCtrl* FirstChart() const;
  bool ChartCommandAll(const char* command, const char* text);
  void FirstChartMenuCommand(bool dialog, int command);
  void ApplyIndicatorAll(const wchar_t* name);
  void SyncCrosshairAll(std::uint64_t time, int date, double price, int flag);
  void SetCrosshairModeAll(bool on);
  void ZoomAll(bool zoomIn);
  void ReapplyIndicatorsAll();
  void RefreshAll();
  void SaveShapesAll(VLCtrlZone* frame);

 private:
  void FreeRoots();

  QNodeChart* layout_ = nullptr;
  QNodeChart* maximize_ = nullptr;
  bool maximized_ = false;
};

}  // namespace quoteframes
