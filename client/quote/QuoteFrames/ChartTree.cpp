// The multi-chart split: node sizing, splits, bar drags, the fixed layouts,
// the display order of the charts and the operations on all of them.
#include "ChartTree.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "FramesContext.h"
#include "TextDraw.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {

namespace gfx = platform::gfx;

// An entry's index is its identity: flag k of PeriodFlags switches entry k on or off, and
// AssignPeriods steps through the table in this order. Moving or inserting an entry therefore
// changes which period a flag stands for.
const ChartPeriod kPeriodTable[kPeriodTableSize] = {
    {'M', 0, 'D'},  {'T', 1, 'T'},  {'T', 5, 'K'},   {'T', 10, 'K'}, {'T', 15, 'K'}, {'T', 30, 'K'},
    {'M', 1, 'K'},  {'M', 3, 'K'},  {'M', 5, 'K'},   {'M', 10, 'K'}, {'M', 15, 'K'}, {'M', 30, 'K'},
    {'M', 60, 'K'}, {'M', 240, 'K'}, {'D', 1, 'K'},  {'D', 7, 'K'},  {'D', 30, 'K'}, {'D', 365, 'K'},
};

// Counts only the enabled entries and wraps round them. With entries 6, 8 and 14 enabled, i = 4
// gives want = 1, so entry 6 is passed over and entry 8, {'M', 5, 'K'}, is returned. With nothing
// enabled or a negative i, out is left untouched.
bool NthEnabledPeriod(const PeriodFlags& flags, int i, ChartPeriod& out) {
  int enabled = static_cast<int>(std::count(flags.begin(), flags.end(), true));
  if (enabled <= 0 || i < 0) return false;
  int want = i % enabled;
  for (int k = 0; k < kPeriodTableSize; ++k) {
    if (!flags[static_cast<std::size_t>(k)]) continue;
    if (want-- == 0) {
      out = kPeriodTable[k];
      return true;
    }
  }
  return false;
}

namespace {

void FillAliased(void* renderTarget, const VLCtrl& ctrl, std::uint32_t colour) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  float w = 0, h = 0;
  ctrl.GetSize(w, h);
  gfx::SolidBrush brush(ColourValue(colour, 1.0f));
  // The mode belongs to the render target, which outlives this call, so it is put back after the
  // fill; otherwise whatever is drawn next would lose its smoothing.
  gfx::AntialiasMode before = target->GetAntialiasMode();
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(D2D_RECT_F{0, 0, w, h}, brush);
  target->SetAntialiasMode(before);
}

std::uint32_t ToUnsigned(double value) {
  // Written as a negated test so that NaN gives 0 too. The two range checks keep the cast defined,
  // as converting an out-of-range double to an unsigned integer is not.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

// A proportion of a length, truncated; 0 for an empty sum of weights.
int Share(double weight, double sum, double length) {
  // Without weights the length is simply halved: 401 gives 200. Otherwise weights 300 and 100 over
  // a length of 801 give the first part 600, truncated from 600.75.
  if (!(sum > 0)) return static_cast<int>(length / 2);
  double a = weight / sum * length;
  // Keeps the cast to int defined; a NaN fails both comparisons and ends here as well.
  if (!(a > -2147483648.0 && a < 2147483647.0)) return 0;
  return static_cast<int>(a);
}

// The node's position relative to the root of its tree.
void PosInTree(const VLCtrl* node, const VLCtrl* root, float& x, float& y) {
  // Adds up the offsets of the node and its ancestors, stopping before the root, so the root's own
  // place in a frame has no influence.
  x = y = 0;
  for (const VLCtrl* c = node; c && c != root; c = c->GetParentCtrl()) {
    float cx = 0, cy = 0;
    c->GetPos(cx, cy);
    x += cx;
    y += cy;
  }
}

void SetByEntry(QKLineCtrl* chart, const korvane::QGridContractEntry& entry, char kind, int count, char type,
                bool apply) {
  if (entry.IsText) {
    // One byte longer than the 100 copied and zeroed beforehand, so the key is terminated even
    // when Text fills its whole array.
    char key[101] = {};
    std::copy(entry.Text, entry.Text + 100, key);
    chart->SetContractId(key, kind, count, type, false, apply, true, true);
  } else {
    chart->SetContract(entry.Contract, kind, count, type, false, apply, true, true);
  }
}

}  // namespace

// ---- QChartSplit ----

void QChartSplit::OnDraw(void* renderTarget, char) { FillAliased(renderTarget, *this, Context().colours.chartSplitFill); }

// Capture keeps the mouse moves coming to the bar when the pointer outruns it during a drag;
// OnMouseUp gives it back.
void QChartSplit::OnMouseDown(unsigned short, int, int) {
  dragging_ = true;
  SetCapture();
}

void QChartSplit::OnMouseMove(unsigned short, int x, int y) {
  // barWidth is kBar in a side-by-side split and the node's full width in a stacked one, so it
  // tells which way the bar can be dragged.
  int cursor = barWidth == 2 ? 1 : 2;
  if (ComGetCursor() != cursor) ComSetCursor(cursor);
  if (!dragging_ || !owner_) return;
  // x is passed on as the distance to move. The bar follows the pointer, so each move is measured
  // from the bar's latest place; 0 means there is nothing to do. Capture is released while the
  // nodes are resized and taken again to carry on the drag.
  if (owner_->split() == QNodeChart::kSideBySide && x != 0) {
    KillCapture();
    owner_->DragSplitX(x);
    SetCapture();
  } else if (owner_->split() == QNodeChart::kStacked && y != 0) {
    KillCapture();
    owner_->DragSplitY(y);
    SetCapture();
  }
}

void QChartSplit::OnMouseUp(unsigned short, int, int) {
  // A button released without a drag begun here must not drop a capture this bar never took.
  if (!dragging_) return;
  dragging_ = false;
  KillCapture();
}

void QChartSplit::OnMouseLeave() {
  if (ComGetCursor() != 0) ComSetCursor(0);
}

// ---- QNodeChart ----

QNodeChart::QNodeChart(QNodeChart* parent) : parent_(parent) {
  SetBgColor(ColourValue(Context().colours.subChartBack, 1.0f));
}

void QNodeChart::OnDraw(void* renderTarget, char) { FillAliased(renderTarget, *this, Context().colours.subChartBack); }

// Works up from the leaves: along the split the children's minimums add up with the bar between
// them, across it the larger one counts. Two leaves side by side need 2 * kMinWidth + kBar by
// kMinHeight.
void QNodeChart::MinSize(int& width, int& height) const {
  if (childCount_ < 2) {
    width = kMinWidth;
    height = kMinHeight;
    return;
  }
  int w0, h0, w1, h1;
  children_[0]->MinSize(w0, h0);
  children_[1]->MinSize(w1, h1);
  if (split_ == kSideBySide) {
    width = w0 + w1 + kBar;
    height = std::max(h0, h1);
  } else {
    width = std::max(w0, w1);
    height = h0 + h1 + kBar;
  }
}

// The control takes the size asked for, but its content is laid out for at least MinSize, so in a
// small frame the content is larger than the node. weights_ is only read here, so shrinking and
// enlarging again brings back the same proportions without accumulated rounding.
void QNodeChart::Resize(double w, double h) {
  SetSize(static_cast<float>(w), static_cast<float>(h));
  double sum = static_cast<double>(weights_[0]) + weights_[1];
  int mw, mh;
  MinSize(mw, mh);
  std::uint32_t W = ToUnsigned(std::max(w, static_cast<double>(mw)));
  std::uint32_t H = ToUnsigned(std::max(h, static_cast<double>(mh)));
  if (childCount_ == 2 && (split_ == kSideBySide || split_ == kStacked)) {
    bool side = split_ == kSideBySide;
    int m0w, m0h, m1w, m1h;
    children_[0]->MinSize(m0w, m0h);
    children_[1]->MinSize(m1w, m1h);
    int total = static_cast<int>(side ? W : H);
    int min0 = side ? m0w : m0h, min1 = side ? m1w : m1h;
    int a = Share(weights_[0], sum, total - kBar);
    // Each part is held at its own minimum. Because total is at least min0 + min1 + kBar, raising
    // one part to its minimum always leaves enough for the other.
    if (a < min0) {
      a = min0;
    } else if (total - a - kBar < min1) {
      a = total > min0 + min1 + kBar ? total - min1 - kBar : min0;
    }
    // The second part takes what is left instead of its own truncated share, so both parts and the
    // bar fill the length exactly.
    int rest = total - a - kBar;
    if (side) {
      children_[0]->SetPos(0, 0);
      children_[0]->Resize(a, H);
      children_[1]->SetPos(static_cast<float>(a + kBar), 0);
      children_[1]->Resize(rest, H);
      bar_->SetSize(kBar, static_cast<float>(H));
      bar_->barWidth = kBar;
      bar_->barHeight = static_cast<std::int32_t>(H);
      bar_->SetPos(static_cast<float>(a), 0);
    } else {
      children_[0]->SetPos(0, 0);
      children_[0]->Resize(W, a);
      children_[1]->SetPos(0, static_cast<float>(a + kBar));
      children_[1]->Resize(W, rest);
      bar_->SetSize(static_cast<float>(W), kBar);
      bar_->barWidth = static_cast<std::int32_t>(W);
      bar_->barHeight = kBar;
      bar_->SetPos(0, static_cast<float>(a));
    }
  }
  // These hold the laid-out size, which can exceed the control's size. Split2, Drag and
  // AttachChart calculate with them, so a node has to be resized before any of those is used.
  width_ = W;
  height_ = H;
  if (childCount_ == 0 && chart_) {
    chart_->SetSize(static_cast<float>(W), static_cast<float>(H));
    chart_->RedrawChart();
  }
}

// The node is resized before it joins the tree, which gives it the width_ and height_ that a
// further split of it reads.
QNodeChart* QNodeChart::MakeChild(float x, float y, double w, double h) {
  auto* node = new QNodeChart(this);
  node->SetPos(x, y);
  node->Resize(w, h);
  node->Show();
  AddChild(node);
  return node;
}

// Divides a leaf in two and puts the bar between. It returns -1 and changes nothing when the node
// is already split or is too short along the split for two minimum leaves and a bar. Callers test
// the result before touching child(0) and child(1).
int QNodeChart::Split2(bool side, int first) {
  if (split_ == (side ? kStacked : kSideBySide) || childCount_ == 2) return -1;
  std::uint32_t length = side ? width_ : height_;
  if (length < (side ? 2u * kMinWidth + kBar : 2u * kMinHeight + kBar)) return -1;
  split_ = side ? kSideBySide : kStacked;
  // -1 asks for halves, with an odd pixel going to the second part: if 401 remain after the bar,
  // the parts are 200 and 201.
  int a = first == -1 ? static_cast<int>((length - kBar) / 2) : first;
  int rest = static_cast<int>(length) - a - kBar;
  if (side) {
    children_[0] = MakeChild(0, 0, a, height_);
    childCount_ = 1;
    children_[1] = MakeChild(static_cast<float>(a + kBar), 0, rest, height_);
  } else {
    children_[0] = MakeChild(0, 0, width_, a);
    childCount_ = 1;
    children_[1] = MakeChild(0, static_cast<float>(a + kBar), width_, rest);
  }
  childCount_ = 2;
  bar_ = new QChartSplit(this);
  if (side) {
    bar_->SetSize(kBar, static_cast<float>(height_));
    bar_->barWidth = kBar;
    bar_->barHeight = static_cast<std::int32_t>(height_);
    bar_->SetPos(static_cast<float>(a), 0);
  } else {
    bar_->SetSize(static_cast<float>(width_), kBar);
    bar_->barWidth = static_cast<std::int32_t>(width_);
    bar_->barHeight = kBar;
    bar_->SetPos(0, static_cast<float>(a));
  }
  bar_->SetBgColor(ColourValue(Context().colours.splitLine, 1.0f));
  bar_->Show();
  AddChild(bar_);
  // Takes the children's laid-out sizes as weights, so that the next Resize keeps the proportions
  // chosen here.
  RememberSizes();
  return 0;
}

int QNodeChart::SplitSideBySide(int left) { return Split2(true, left); }
int QNodeChart::SplitStacked(int top) { return Split2(false, top); }

void QNodeChart::RememberSizes() {
  for (int i = 0; i < childCount_ && i < 2; ++i) {
    weights_[i] = static_cast<std::int32_t>(split_ == kStacked ? children_[i]->height_ : children_[i]->width_);
  }
}

// Moves the bar by d, taking from one child what the other gains. With sizes 400 and 400, a first
// minimum of 300 and d = -150, l would be 250, so it stops at 300 and r becomes 500. Returns -1
// when nothing can move.
int QNodeChart::Drag(bool side, int d) {
  if (childCount_ < 2 || !children_[0] || !children_[1]) return -1;
  double sum = static_cast<double>(weights_[0]) + weights_[1];
  float w0f, h0f, w1f, h1f, x0, y0;
  children_[0]->GetSize(w0f, h0f);
  children_[1]->GetSize(w1f, h1f);
  children_[0]->GetPos(x0, y0);
  int s0 = static_cast<int>(side ? w0f : h0f), s1 = static_cast<int>(side ? w1f : h1f);
  int l = std::max(s0 + d, 0), r = std::max(s1 - d, 0);
  int m0w, m0h, m1w, m1h;
  children_[0]->MinSize(m0w, m0h);
  children_[1]->MinSize(m1w, m1h);
  int m0 = side ? m0w : m0h, m1 = side ? m1w : m1h;
  if (l < m0) {
    if (s0 > m0) {
      l = m0;
      // The full remainder goes to the other child, so the two sizes still add up to s0 + s1.
      r = s1 + s0 - m0;
    } else if (s0 > l) {
      return -1;
    }
  } else if (r < m1) {
    if (s1 > m1) {
      r = m1;
      l = s0 + s1 - m1;
    } else if (s1 > r) {
      return -1;
    }
  }
  double length = static_cast<double>(side ? width_ : height_) - kBar;
  // The new split is expressed in the old sum of weights: with weights 300 and 100, a length of
  // 800 and l = 500, they become 250 and 150. The second is found by subtraction, so the sum
  // doesn't shrink through rounding over many drags.
  weights_[0] = length > 0 ? static_cast<std::int32_t>(std::trunc(l / length * sum)) : weights_[0];
  weights_[1] = static_cast<std::int32_t>(sum) - weights_[0];
  if (side) {
    children_[0]->Resize(l, h0f);
    children_[1]->Resize(r, h1f);
    children_[1]->SetPos(static_cast<float>(l) + x0 + kBar, 0);
    bar_->SetPos(static_cast<float>(l) + x0, 0);
  } else {
    children_[0]->Resize(w0f, l);
    children_[1]->Resize(w1f, r);
    children_[1]->SetPos(0, static_cast<float>(l) + y0 + kBar);
    bar_->SetPos(0, static_cast<float>(l) + y0);
  }
  Redraw();
  return 0;
}

int QNodeChart::DragSplitX(int delta) { return split_ == kSideBySide ? Drag(true, delta) : -1; }
int QNodeChart::DragSplitY(int delta) { return split_ == kStacked ? Drag(false, delta) : -1; }

// Makes the chart's control a child of this node at the node's laid-out size. The control must
// already be out of its former parent, and a chart held before is neither detached nor ended here.
bool QNodeChart::AttachChart(QKLineCtrl* chart) {
  if (!chart) return false;
  chart_ = chart;
  chart->SetParentCtrl(this);
  if (VLCtrl* c = chart->GetCtrl()) {
    c->SetPos(0, 0);
    chart->SetSize(static_cast<float>(width_), static_cast<float>(height_));
    c->Show();
    AddChild(c);
  }
  Redraw();
  return true;
}

// Empties the subtree from the bottom up and deletes the controls, including a chart's control
// placed here. The QKLineCtrl wrappers are only forgotten, so their owner has to delete them
// first, as DestroyCharts does.
void QNodeChart::Clear() {
  for (int i = 0; i < 2; ++i) {
    if (children_[i]) children_[i]->Clear();
  }
  split_ = kLeaf;
  childCount_ = 0;
  children_[0] = children_[1] = nullptr;
  weights_[0] = weights_[1] = 0;
  bar_ = nullptr;
  chart_ = nullptr;
  // Collected after the pointers are reset, so no member still refers to a control while it is
  // being deleted. A split node holds two nodes and a bar, well within the 16 places.
  VLCtrl* kids[16] = {};
  int n = GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i) {
    DelChild(kids[i]);
    delete kids[i];
  }
}

// ---- ChartTree ----

ChartTree::~ChartTree() { Destroy(); }

// Both roots are made together, which is why the other methods test only layout_ before using
// maximize_ as well. A second call changes nothing.
void ChartTree::Init() {
  if (layout_) return;
  layout_ = new QNodeChart(nullptr);
  maximize_ = new QNodeChart(nullptr);
  layout_->Hide();  // shown by a layout that splits it
  maximize_->Hide();
  maximized_ = false;
}

// Expects a layout that is sized and not yet split, since a split node refuses another split. Any
// split can fail for lack of room, so there may be fewer leaves than count. An unlisted count
// leaves the layout as it is.
void ChartTree::BuildLayout(int count) {
  if (!layout_) return;
  float wf = 0, hf = 0;
  layout_->GetSize(wf, hf);
  // Column and row of a three-part grid, with 4 pixels set aside for the bars: a width of 904
  // gives c = 300, so thirds splits at 600 and then halves the left part.
  int c = static_cast<int>((wf - 4) / 3);
  int r = static_cast<int>((hf - 4) / 3);
  QNodeChart* root = layout_;
  // Splits a node into halves side by side, then each half again.
  auto quarters = [](QNodeChart* n) {
    if (n->SplitSideBySide(-1) != 0) return;
    n->child(0)->SplitSideBySide(-1);
    n->child(1)->SplitSideBySide(-1);
  };
  auto thirds = [c](QNodeChart* n) {
    if (n->SplitSideBySide(2 * c) == 0) n->child(0)->SplitSideBySide(-1);
  };
  switch (count) {
    case 2:
      root->SplitSideBySide(-1);
      break;
    case 3:
      thirds(root);
      break;
    case 4:
      if (root->SplitStacked(-1) == 0) {
        root->child(0)->SplitSideBySide(-1);
        root->child(1)->SplitSideBySide(-1);
      }
      break;
    case 6:
      if (root->SplitStacked(-1) == 0) {
        thirds(root->child(0));
        thirds(root->child(1));
      }
      break;
    case 8:
      if (root->SplitStacked(-1) == 0) {
        quarters(root->child(0));
        quarters(root->child(1));
      }
      break;
    case 9:
    case 12:
      // The top part takes two of three rows. For 9 it gets three columns, each then halved,
      // giving 6 leaves above 3; for 12 it gets four columns, giving 8 above 4.
      if (root->SplitStacked(2 * r) == 0) {
        QNodeChart* top = root->child(0);
        if (count == 9) {
          thirds(top);
          thirds(root->child(1));
        } else {
          quarters(top);
          quarters(root->child(1));
        }
        // Each column of the top part in halves.
        std::deque<QNodeChart*> queue{top};
        while (!queue.empty()) {
          QNodeChart* n = queue.front();
          queue.pop_front();
          if (n->childCount() == 0) {
            // The new halves are not queued, so every column is halved once and the loop ends.
            n->SplitStacked(-1);
          } else {
            queue.push_back(n->child(0));
            queue.push_back(n->child(1));
          }
        }
      }
      break;
    default:
      return;
  }
  layout_->Show();
}

// Gives the leaves in display order, row by row and left to right; code that pairs charts,
// contracts or periods with leaves by index relies on it. An unsplit layout is its own single
// leaf.
std::vector<QNodeChart*> ChartTree::Leaves() const {
  std::vector<QNodeChart*> leaves;
  if (!layout_) return leaves;
  std::deque<QNodeChart*> queue{layout_};
  while (!queue.empty()) {
    QNodeChart* n = queue.front();
    queue.pop_front();
    if (n->childCount() == 0) {
      leaves.push_back(n);
      continue;
    }
    for (int i = 0; i < n->childCount() && i < 2; ++i) queue.push_back(n->child(i));
  }
  // The walk alone doesn't give that order: with three columns, the right one is a direct child of
  // the root and is found before the two halves of the left part. Positions are taken from the
  // root because siblings' own offsets can't be compared across parents.
  std::stable_sort(leaves.begin(), leaves.end(), [this](const QNodeChart* a, const QNodeChart* b) {
    float ax, ay, bx, by;
    PosInTree(a, layout_, ax, ay);
    PosInTree(b, layout_, bx, by);
    return ay < by || (ay == by && ax < bx);
  });
  return leaves;
}

// Leaves without a chart are skipped, so an index into this list need not match one into Leaves().
std::vector<QKLineCtrl*> ChartTree::Charts() const {
  std::vector<QKLineCtrl*> charts;
  for (QNodeChart* leaf : Leaves()) {
    if (leaf->chart()) charts.push_back(leaf->chart());
  }
  return charts;
}

// Pairs by display order and stops at the shorter list; charts beyond the last leaf are not
// attached and stay the caller's concern.
void ChartTree::AttachCharts(QKLineCtrl* const* charts, int count) {
  std::vector<QNodeChart*> leaves = Leaves();
  for (int i = 0; i < count && i < static_cast<int>(leaves.size()); ++i) leaves[i]->AttachChart(charts[i]);
  if (layout_) layout_->Redraw();
}

void ChartTree::DestroyCharts() {
  if (!layout_) return;
  // The wrappers first (each gives its chart back to QuoteBoard), then the
  // controls with the nodes that hold them.
  for (QNodeChart* leaf : Leaves()) {
    delete leaf->chart();
    leaf->SetChartPointer(nullptr);
  }
  // A maximized chart is also known to its leaf, so its wrapper was deleted in the loop above.
  // Here the pointer is only dropped, and Clear then deletes the control that maximize_ was
  // holding.
  maximize_->SetChartPointer(nullptr);
  maximize_->Clear();
  if (VLCtrl* frame = maximize_->GetParentCtrl()) frame->DelChild(maximize_);
  maximized_ = false;
  layout_->Clear();
}

void ChartTree::Destroy() {
  if (!layout_) return;
  DestroyCharts();
  FreeRoots();
}

// The charts must be gone before this, as deleting the roots doesn't delete their wrappers. The
// null pointers make later calls return early or find no leaves.
void ChartTree::FreeRoots() {
  delete layout_;  // a root still in a frame leaves it as it ends
  delete maximize_;
  layout_ = maximize_ = nullptr;
}

// Moves the chart's control from its leaf to maximize_, which covers the frame while the layout is
// hidden. The leaf keeps its chart pointer: RestoreMaximized finds the way back by it, and
// operations on all charts still reach this one.
void ChartTree::Maximize(QKLineCtrl* chart) {
  if (!chart || maximized_ || !layout_) return;
  VLCtrl* frame = layout_->GetParentCtrl();
  VLCtrl* ctrl = chart->GetCtrl();
  if (!frame || !ctrl) return;
  if (VLCtrl* leaf = ctrl->GetParentCtrl()) leaf->DelChild(ctrl);
  chart->DetachPanel();
  layout_->Hide();
  float w = 0, h = 0;
  frame->GetSize(w, h);
  maximize_->SetPos(0, 0);
  frame->AddChild(maximize_);
  // Has to come before AttachChart, which sizes the chart from the node's width_ and height_.
  maximize_->Resize(w, h);
  maximize_->AttachChart(chart);
  maximize_->Show();
  maximized_ = true;
}

// Undoes Maximize in reverse: the control leaves maximize_ before the leaf that still points to
// the chart takes it in again.
void ChartTree::RestoreMaximized() {
  if (!maximized_ || !maximize_->chart()) return;
  QKLineCtrl* chart = maximize_->chart();
  if (VLCtrl* c = chart->GetCtrl()) maximize_->DelChild(c);
  chart->DetachPanel();
  maximize_->SetChartPointer(nullptr);
  maximize_->Hide();
  VLCtrl* frame = maximize_->GetParentCtrl();
  float w = 0, h = 0;
  if (frame) frame->GetSize(w, h);
  layout_->SetPos(0, 0);
  if (frame && layout_->GetParentCtrl() != frame) frame->AddChild(layout_);
  for (QNodeChart* leaf : Leaves()) {
    if (leaf->chart() == chart) {
      leaf->AttachChart(chart);
      break;
    }
  }
  maximized_ = false;
  // The frame may have changed size while the layout was hidden, so the whole tree is laid out
  // again for its present size.
  layout_->Resize(w, h);
  layout_->Show();
  layout_->Redraw();
  // Only taken out of the frame, not deleted; the next Maximize uses the same node.
  if (frame) frame->DelChild(maximize_);
  if (QKLineCtrl* first = FirstChart()) first->FocusChart();
}

// Marks the leaf whose chart has this control and unmarks the others, so at most one is selected
// as long as controls are distinct. A control found in no leaf clears the selection.
void ChartTree::SelectChart(const VLCtrl* chart) {
  for (QNodeChart* leaf : Leaves()) {
    leaf->selected = leaf->chart() && leaf->chart()->GetCtrl() == chart;
    leaf->Redraw();
  }
}

bool ChartTree::IsLeafSelected(const VLCtrl* chart) const {
  for (QNodeChart* leaf : Leaves()) {
    if (leaf->chart() && leaf->chart()->GetCtrl() == chart) return leaf->selected;
  }
  return false;
}

QKLineCtrl* ChartTree::ChartOf(const VLCtrl* chart) const {
  for (QKLineCtrl* c : Charts()) {
    if (c->GetCtrl() == chart) return c;
  }
  return nullptr;
}

void ChartTree::ShowPanels(bool folded, int levels) {
  for (QKLineCtrl* c : Charts()) c->ShowPanel(folded, levels);
}

bool ChartTree::FirstPanelFolded() const {
  QKLineCtrl* c = FirstChart();
  if (!c) return false;
  bool folded = false;
  int levels = 0;
  c->GetPanelState(folded, levels);
  return folded;
}

int ChartTree::FirstPanelLevels() const {
  QKLineCtrl* c = FirstChart();
  if (!c) return 0;
  bool folded = false;
  int levels = 0;
  c->GetPanelState(folded, levels);
  return levels;
}

// Includes charts hidden behind a maximized one, because Charts() reads the leaves and not what is
// visible.
void ChartTree::SetPeriodAll(char kind, int count, char chartType, bool natural) {
  for (QKLineCtrl* c : Charts()) c->SetPeriod(kind, count, chartType, natural);
}

void ChartTree::SetPeriodSelected(char kind, int count, char chartType, bool natural) {
  for (QNodeChart* leaf : Leaves()) {
    if (leaf->selected && leaf->chart()) leaf->chart()->SetPeriod(kind, count, chartType, natural);
  }
}

void ChartTree::MoveSelected(bool left) {
  for (QNodeChart* leaf : Leaves()) {
    if (!leaf->selected || !leaf->chart()) continue;
    left ? leaf->chart()->MoveLeft() : leaf->chart()->MoveRight();
  }
}

// Entry i belongs to leaf i: a leaf without a chart uses up its entry, and the following ones
// don't move forward.
void ChartTree::SetContracts(const korvane::QGridContractEntry* entries, int count) {
  std::vector<QNodeChart*> leaves = Leaves();
  for (int i = 0; i < count && i < static_cast<int>(leaves.size()); ++i) {
    if (leaves[i]->chart()) SetByEntry(leaves[i]->chart(), entries[i], 'D', 1, 'K', false);
  }
}

// With onlySelected false every chart gets the contract, yet the focus still goes to the first
// selected one. It is set after the loop, when all charts have changed; with none selected the
// focus stays where it is.
void ChartTree::SetContractSelected(const korvane::TContractEntry* contract, bool reset, bool announce,
                                    bool onlySelected) {
  QKLineCtrl* focus = nullptr;
  for (QNodeChart* leaf : Leaves()) {
    if (!leaf->chart() || (onlySelected && !leaf->selected)) continue;
    leaf->chart()->SetContract(contract, 'D', 1, 'K', reset, false, announce, true);
    if (leaf->selected && !focus) focus = leaf->chart();
  }
  if (focus) focus->FocusChart();
}

void ChartTree::SetContractIdAll(const char* key) {
  for (QKLineCtrl* c : Charts()) c->SetContractId(key, 'D', 1, 'K', false, false, true, true);
}

// The last leaf's chart sets the period for all. If that leaf is empty nothing happens, even when
// others have charts.
void ChartTree::SetContractsKeepPeriod(const korvane::QGridContractEntry* entries, int count) {
  QKLineCtrl* last = LastChart();
  if (!last) return;
  std::vector<QNodeChart*> leaves = Leaves();
  for (int i = 0; i < count && i < static_cast<int>(leaves.size()); ++i) {
    if (!leaves[i]->chart()) continue;
    // Read again for every leaf: the last chart itself changes on the way.
    char type = last->GetChartType();
    int periodCount = last->GetPeriodCount();
    char kind = last->GetPeriodKind();
    SetByEntry(leaves[i]->chart(), entries[i], kind, periodCount, type, true);
  }
}

// Shows the last chart's contract in every chart, each with the next enabled period. With entries
// 6, 8 and 14 enabled and a reference of {'M', 5, 'K'}, origin is 8 and the leaves get 8, 14 and 6
// in turn; a fourth leaf is left alone.
void ChartTree::AssignPeriods() {
  QKLineCtrl* ref = LastChart();
  if (!ref) return;
  char type = ref->GetChartType();
  int count = ref->GetPeriodCount();
  char kind = ref->GetPeriodKind();
  const PeriodFlags flags = EnabledPeriods();
  auto enabled = [&flags](int k) { return flags[static_cast<std::size_t>(k)]; };
  int origin = -1;
  for (int k = 0; k < kPeriodTableSize && origin < 0; ++k) {
    const ChartPeriod& p = kPeriodTable[k];
    if (enabled(k) && p.kind == kind && p.count == count && p.chartType == type) origin = k;
  }
  // A reference whose period is switched off or not in the table starts from the first enabled
  // entry.
  for (int k = 0; k < kPeriodTableSize && origin < 0; ++k) {
    if (enabled(k)) origin = k;
  }
  if (origin < 0) return;
  // The targets first: the reference is one of the charts that change.
  std::vector<int> targets;
  for (int step = 0; step < kPeriodTableSize; ++step) {
    int k = (origin + step) % kPeriodTableSize;
    if (enabled(k)) targets.push_back(k);
  }
  char key[101] = {};
  // The contract is read before the loop for the same reason. A failed key lookup falls back to
  // the record, and with neither, no chart is changed.
  bool byId = ref->IsContractById() && ref->GetContractId(key);
  const korvane::TContractEntry* record = ref->GetContract();
  std::vector<QNodeChart*> leaves = Leaves();
  for (std::size_t i = 0; i < leaves.size() && i < targets.size(); ++i) {
    QKLineCtrl* chart = leaves[i]->chart();
    if (!chart) continue;
    const ChartPeriod& p = kPeriodTable[targets[i]];
    if (byId) {
      chart->SetContractId(key, p.kind, p.count, p.chartType, false, true, true, true);
    } else if (record) {
      chart->SetContract(record, p.kind, p.count, p.chartType, false, true, true, true);
    }
  }
}

// Null when the last leaf has no chart; it doesn't look for an earlier leaf that has one.
QKLineCtrl* ChartTree::LastChart() const {
  std::vector<QNodeChart*> leaves = Leaves();
  return leaves.empty() ? nullptr : leaves.back()->chart();
}

QKLineCtrl* ChartTree::FirstChart() const {
  std::vector<QNodeChart*> leaves = Leaves();
  return leaves.empty() ? nullptr : leaves.front()->chart();
}

// The result is true even if there is no chart to receive the command.
bool ChartTree::ChartCommandAll(const char* command, const char* text) {
  for (QKLineCtrl* c : Charts()) c->ChartCommand(command, text);
  return true;
}

void ChartTree::FirstChartMenuCommand(bool dialog, int command) {
  if (QKLineCtrl* c = FirstChart()) c->ChartMenuCommand(dialog, command);
}

void ChartTree::ApplyIndicatorAll(const wchar_t* name) {
  for (QKLineCtrl* c : Charts()) c->ApplyIndicator(name);
}

void ChartTree::SyncCrosshairAll(std::uint64_t time, int date, double price, int flag) {
  for (QKLineCtrl* c : Charts()) c->SyncCrosshair(time, date, price, flag);
}

void ChartTree::SetCrosshairModeAll(bool on) {
  for (QKLineCtrl* c : Charts()) c->SetCrosshairMode(on);
}

void ChartTree::ZoomAll(bool zoomIn) {
  for (QKLineCtrl* c : Charts()) c->Zoom(zoomIn);
}

void ChartTree::ReapplyIndicatorsAll() {
  for (QKLineCtrl* c : Charts()) c->ReapplyIndicators();
}

void ChartTree::RefreshAll() {
  for (QKLineCtrl* c : Charts()) c->RefreshChart(false);
}

void ChartTree::SaveShapesAll(VLCtrlZone* frame) {
  for (QKLineCtrl* c : Charts()) c->SaveShapes(frame);
}

}  // namespace quoteframes
