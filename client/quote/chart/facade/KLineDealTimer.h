// The chart's history-extension timer: a hidden child control of the chart
// whose only job is its timer. While a drag scrolls past the loaded bars the
// chart runs it at 100 ms, and each tick asks the facade for the bars again
// at the offset the drag has reached. UI thread.
#pragma once
#include "korvane/VornLib.h"

namespace quoteboard {

class QChartControl;
class KLineControl;

class KLineDealTimer final : public VLCtrl {
 public:
  // Hidden; the chart adds it as a child (the parent deletes it).
  KLineDealTimer(QChartControl* facade, KLineControl* chart);
  ~KLineDealTimer() override;
  KLineDealTimer(const KLineDealTimer&) = delete;
  KLineDealTimer& operator=(const KLineDealTimer&) = delete;

  // One step: the bars are requested again at the current scroll offset,
  // then the chart takes the focus.
  void OnTimer() override;
  // The facade is going: later ticks reach nothing.
  void UnlinkFacade() { facade_ = nullptr; }

 private:
  QChartControl* facade_;
  KLineControl* chart_;
};

}  // namespace quoteboard
