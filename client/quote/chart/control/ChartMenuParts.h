// The receiver of the chart's period pop-up (a QuoteBoard menu form): it
// hands the chosen id to the chart and forgets the form once it closes.
#pragma once
#include "KLineControl.h"
#include "QMenuForm.h"
#include "korvane/vorn/VCMenu.h"

namespace quoteboard {

struct KLineControl::PeriodMenuReceiver final : QMenuSpi {
  explicit PeriodMenuReceiver(KLineControl* owner) : chart(owner) {}
  void OnMenuItem(const QMenuItem* item) override {
    chart->pPeriodMenu_ = nullptr;
    if (!item) return;
    const unsigned id = static_cast<unsigned>(item->Id);
    chart->OnPeriodChosen(&id);
  }
  void OnMenuClose() override { chart->pPeriodMenu_ = nullptr; }
  KLineControl* chart;
};

}  // namespace quoteboard
