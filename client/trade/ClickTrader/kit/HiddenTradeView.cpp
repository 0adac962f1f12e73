/*
 * Creates a trade view of the given type and hides its control, if it has one, before handing the
 * view to the caller.
 */
#include "HiddenTradeView.h"

#include "Globals.h"
#include "korvane/VornLib.h"

namespace clicktrader {

korvane::ITradeView* CreateHiddenTradeView(int viewType, korvane::GridClickCallback callback) {
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  if (views == nullptr) return nullptr;
  korvane::ITradeView* view = views->CreateView(viewType, 1, callback, 0);
  if (view == nullptr) return nullptr;
  if (VLCtrl* ctrl = view->GetCtrl()) ctrl->Hide();
  return view;
}

}  // namespace clicktrader
