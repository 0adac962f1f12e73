// The receiver of the chart's period pop-up (a QuoteBoard menu form): it
// hands the chosen id to the chart and forgets the form once it closes. The
// pop-up may outlive the chart (a press elsewhere closes it without a word):
// a chart that ends detaches its receiver, which is kept to the end of the
// plug-in, so a late choice reaches nothing.
#pragma once
#include "KLineControl.h"
#include "QMenuForm.h"
#include "korvane/vorn/VCMenu.h"

namespace quoteboard {

struct KLineControl::PeriodMenuReceiver final : QMenuSpi {
  explicit PeriodMenuReceiver(KLineControl* owner) : chart(owner) {}
  void OnMenuItem(const QMenuItem* item) override {
    if (!chart) return;
    chart->pPeriodMenu_ = nullptr;
    if (!item) return;
    const unsigned id = static_cast<unsigned>(item->Id);
    chart->OnPeriodChosen(&id);
  }
  void OnMenuClose() override {
    if (chart) chart->pPeriodMenu_ = nullptr;
  }
  KLineControl* chart;
};

// The receiver of menuMain and every sub-menu: a chosen item's id goes to
// the chart's command handler. Owned by the chart, which owns the menu too.
struct KLineControl::MenuReceiver final : VCCallback {
  explicit MenuReceiver(KLineControl* owner) : chart(owner) {}
  void OnCommand(void* sender, unsigned id) {
    (void)sender;
    chart->OnMenuCommand(0, static_cast<int>(id));
  }
  KLineControl* const chart;
};

// Keeps a detached receiver to the end of the plug-in.
void KeepDetachedPeriodReceiver(std::unique_ptr<KLineControl::PeriodMenuReceiver> receiver);

}  // namespace quoteboard

namespace quoteboard {

// Indicators: the receiver of menuIndicator and its sub-menus, which hands
// a chosen id to the chart's indicator-menu handler.
struct KLineControl::IndicatorMenuReceiver final : VCCallback {
  explicit IndicatorMenuReceiver(KLineControl* owner) : chart(owner) {}
  void OnCommand(void* sender, unsigned id) {
    (void)sender;
    chart->OnIndicatorMenuCommand(static_cast<int>(id));
  }
  KLineControl* const chart;
};

}  // namespace quoteboard
