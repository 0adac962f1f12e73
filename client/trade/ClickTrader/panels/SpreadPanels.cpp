#include "SpreadPanels.h"

#include "Globals.h"

namespace clicktrader {

// The empty leg area: it holds no legs, so it fills no request.
void TSpdOrderView::SetSpread(const korvane::TSpreadConfig&, char) {}
void TSpdOrderView::SetDirection(char) {}
void TSpdOrderView::RefreshLegs() {}
void TSpdOrderView::ApplyColours() {}
void TSpdOrderView::SetOrderType(int) {}
int TSpdOrderView::LegCount() const { return 2; }
bool TSpdOrderView::FillRequest(korvane::TExt1InsertReq&) {
  LogNotBuilt("TSpdOrderView::FillRequest");
  return false;
}

}  // namespace clicktrader
