#include "QQuantChartCtrl.h"

#include "Globals.h"
#include "QuantDesk.h"

namespace quantdesk {

QQuantChartCtrl::QQuantChartCtrl(VLCtrlZone* client, ChartMonitorSpi* monitor, ChartHolderList* list,
                                 korvane::IQuoteBoardFactoryApi* board)
    : board_(board ? board : Globals().quoteBoard), monitor_(monitor), list_(list) {
  chart_ = board_ ? board_->CreateChartCtrl(1) : nullptr;
  if (!chart_) return;
  chart_->SetSpi(this);
  chart_->SetClient(client);
}

QQuantChartCtrl::~QQuantChartCtrl() {
  if (list_) {
    if (list_->lastMaximised == this) list_->lastMaximised = nullptr;
    std::erase(list_->holders, this);
  }
  if (!chart_) return;
  chart_->SetSpi(nullptr);
  if (board_) board_->FreeChartCtrl(chart_);
}

VLCtrl* QQuantChartCtrl::ChartCtrl() const { return chart_ ? chart_->GetCtrl() : nullptr; }

bool QQuantChartCtrl::IsActiveChart() { return BothMultiChart() && active; }

void QQuantChartCtrl::SetActiveChart(bool) {
  if (!BothMultiChart()) return;
  for (QQuantChartCtrl* holder : list_->holders) holder->active = holder == this;
  active = true;
}

void QQuantChartCtrl::ToggleMaximize() {
  if (!list_) return;
  list_->lastMaximised = this;
  list_->maximised = !list_->maximised;
  if (g_quantDesk) g_quantDesk->Relayout();
  if (list_->multiChart) {
    for (QQuantChartCtrl* holder : list_->holders) {
      VLCtrl* ctrl = holder->ChartCtrl();
      if (!ctrl || holder == this) continue;
      if (list_->maximised)
        ctrl->Hide();
      else
        ctrl->Show();
    }
  }
  if (g_quantDesk) g_quantDesk->Redraw();
}

void QQuantChartCtrl::SetMultiChart(bool on) {
  multiChart = on;
  if (!monitor_) return;
  monitor_->SetMultiCharts(on);
  monitor_->UpdateCharts();
}

void QQuantChartCtrl::GetReviewContract(char* out21) {
  if (out21) out21[0] = 0;
}

}  // namespace quantdesk
