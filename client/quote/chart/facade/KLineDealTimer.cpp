/*
 * Each tick reloads data through the facade before focusing the chart; either pointer may be null,
 * and destruction stops the timer.
 */
#include "KLineDealTimer.h"

#include "ChartFacade.h"
#include "KLineControl.h"

namespace quoteboard {

KLineDealTimer::KLineDealTimer(QChartControl* facade, KLineControl* chart) : facade_(facade), chart_(chart) {
  Hide();
}

KLineDealTimer::~KLineDealTimer() { SetTimer(0); }

void KLineDealTimer::OnTimer() {
  if (facade_) facade_->ReloadData();
  if (chart_) chart_->SetFocus();
}

}  // namespace quoteboard
