// The chart QuantDesk shows for a strategy: a K-line chart with the quant
// flag that takes its bars from QuantLink instead of subscribing, listens to
// QuantLink's strategy events and offers one menu item (the multi-chart
// layout on or off). QuantLink raises the events on its own thread under its
// callback lock: the chart only copies each event and posts it to itself;
// every reload and pane change runs on the UI thread.
#pragma once
#include "KLineControl.h"
#include "korvane/QuantLinkApi.h"

namespace quoteboard {

class QuantClientCtrl final : public KLineControl, public korvane::IQuantSpi {
 public:
  explicit QuantClientCtrl(QChartControl* facade);
  ~QuantClientCtrl() override;

  // QuantLink's thread: copies and posts (types 0-4 and 6), nothing else.
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override;
  void ShowContextMenu() override;

 private:
  korvane::IQuantApi* const quant_;  // the object registered with; null without QuantLink
};

}  // namespace quoteboard
