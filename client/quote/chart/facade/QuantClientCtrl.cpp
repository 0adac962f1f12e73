/*
 * Passes QuantLink's events on to the chart itself as relay messages and fills the quant chart's
 * menu. The constructor registers with QuantLink and the destructor unregisters through the same
 * stored pointer, so a chart built without QuantLink gets no events. Event types without a case
 * are ignored.
 */
#include "QuantClientCtrl.h"

#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "MsgRelay.h"
#include "QuantSource.h"
#include "RelayIds.h"
#include "korvane/vorn/VCMenu.h"

namespace quoteboard {

QuantClientCtrl::QuantClientCtrl(QChartControl* facade) : KLineControl(facade, true), quant_(QuantLink()) {
  if (quant_) quant_->AddSpi(this);
}

QuantClientCtrl::~QuantClientCtrl() {
  // QuantLink waits for a delivery under way; none reaches us afterwards,
  // and what was posted is dropped with the chart's relay registration.
  if (quant_) quant_->RemoveSpi(this);
}

void QuantClientCtrl::OnQuantNotify(const korvane::QuantEventHead* head, const void* data) {
  if (!head) return;
  // The relay gets the IMsgCtrl base pointer, whose address can differ from this under multiple
  // inheritance.
  IMsgCtrl* self = this;
  switch (head->EventType) {
    case korvane::kQuantStatus:
      RelayPost(kMsgQuantStatus, self, head, sizeof *head);
      return;
    case korvane::kQuantBars:
      RelayPost(kMsgQuantEvent1, self, head, sizeof *head);
      return;
    case korvane::kQuantOneBar:
      RelayPost(kMsgQuantEvent4, self, head, sizeof *head);
      return;
    case korvane::kQuantPlotDef:
    case korvane::kQuantSignalDef: {
      if (!data) return;
      // The strategy id takes the first 4 bytes and the plot record follows, for plot and signal
      // definitions alike.
      unsigned char record[4 + sizeof(korvane::QuantPlotRecord)];
      const std::uint32_t strategy = head->Status.StrategyId;
      std::memcpy(record, &strategy, 4);
      std::memcpy(record + 4, data, sizeof(korvane::QuantPlotRecord));
      RelayPost(head->EventType == korvane::kQuantPlotDef ? kMsgQuantPlot : kMsgQuantSignal, self, record,
                sizeof record);
      return;
    }
    case korvane::kQuantState:
      RelayPost(kMsgQuantStateChange, self, head, sizeof *head);
      return;
    default:
      return;
  }
}

void QuantClientCtrl::ShowContextMenu() {
  VCMenu* menu = mainMenu();
  if (!menu) return;
  menu->Clear();
  // The menu is cleared before this test, so without QuantLink it ends up empty.
  if (!quant_) return;
  const bool multi = facade() && facade()->IsMultiChart();
  menu->InsertMenu(0, Text(multi ? 375 : 374), multi ? 230u : 231u, 0, 0, 0);
}

}  // namespace quoteboard
