// TDisplayFactory: the ITradeViews object other plug-ins fetch as
// "TradeViews" "9.5.0.1". It makes the view of a number, registers it with
// the data view and hands back its message procedure. No state; UI thread.
#pragma once
#include "Globals.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/TradeViewsApi.h"

namespace tradeviews {

class TDataInfo;

// The list-style settings page the factory hosts for type 21: the page
// keeps its two styles and says whether the user confirmed them.
class IListStylePage : public korvane::IBaseCtrl {
 public:
  virtual bool Confirmed() = 0;
  virtual void GetStyles(ListStyle out[2]) = 0;

 protected:
  ~IListStylePage() = default;
};
using ListStylePageMaker = IListStylePage* (*)();
// Set by the settings page's module at start-up; without one type 21 opens nothing.
void SetListStylePageMaker(ListStylePageMaker maker);

// Makers of the view classes, set by each view's module as it is built; a
// type without one gives null (logged once).
using ViewMaker = TDataInfo* (*)(int viewType, std::uint8_t keepLight, korvane::GridClickCallback callback,
                                 std::uint8_t standAlone);
void SetViewMaker(int viewType, ViewMaker maker);
// The makers of the views this plug-in builds, set at start-up (a test or
// the chain build may replace one afterwards).
void RegisterViewMakers();

class TDisplayFactory final : public korvane::ITradeViews {
 public:
  korvane::ITradeView* CreateView(int viewType, std::uint8_t keepLight, korvane::GridClickCallback callback,
                                  std::uint8_t standAlone) override;
  void DestroyView(int viewType, korvane::ITradeView* view) override;
  void ShowSpreadHoldModify(const char* contract, const char* text) override;
  bool FundSummaryText(const void* fundRow460, wchar_t* out, int outSize) override;
};

}  // namespace tradeviews
