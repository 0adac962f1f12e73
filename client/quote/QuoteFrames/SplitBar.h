// The thin vertical divider between a frame's main area and its quote
// panel. A left-button drag reports its steps: to a listener (the chart
// wrapper) the distance from the press point, or else to the parent frame
// the step since the previous move; both positive when the cursor moved
// left. UI thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "korvane/VornLib.h"

namespace korvane {
class QPanelCtrlApi;
}

namespace quoteframes {

class SplitBarSpi {
 public:
  virtual void OnSplitMove(int offset) = 0;

 protected:
  ~SplitBarSpi() = default;
};

class SplitBar final : public VLCtrl {
 public:
  SplitBar() = default;
  std::int32_t width() const { return width_; }
  std::int32_t lastX() const { return lastX_; }
  std::int32_t pressX() const { return pressX_; }
  bool dragging() const { return dragging_; }
  void SetListener(SplitBarSpi* listener) { listener_ = listener; }
  // Ends a drag as a release does (the frame's fold steps call it).
  void EndDrag();

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnSetCursor(unsigned short, int, int) override {}

 private:
  std::int32_t width_ = 1;
  std::int32_t lastX_ = 0;
  std::int32_t pressX_ = 0;
  bool dragging_ = false;
  SplitBarSpi* listener_ = nullptr;
};

// The frames' rules for a drag of `delta` pixels on the bar beside their
// quote panel: an unfolded panel dragged below its minimum folds, a folded
// one dragged to the minimum or more unfolds at the default width, 20 to
// the minimum less one follows a folded panel; the frame lays out with the
// width it is handed.
void DragPanelSplit(korvane::QPanelCtrlApi& panel, SplitBar& bar, int delta, int defaultWidth,
                    const std::function<void(int)>& layOutWithWidth);

}  // namespace quoteframes
