// The commodity picker of the parameter pages: FuncPanels' trade contract
// selector filled with the exchanges and commodities of a trading site's
// group, and its event callback handing the picked commodity to the page.
// The page holds the sink.
#pragma once
#include "korvane/FuncPanelsApi.h"

namespace clicktrader {

struct TPickerSink;
using CommodityPicked = void (*)(void* owner, TPickerSink* sink, const char* commodity, const wchar_t* name);

struct TPickerSink {
  void* owner = nullptr;
  CommodityPicked onPicked = nullptr;
  korvane::ITradeSelContract* selector = nullptr;
  int built = 0;
  int spreads = 0;  // list spread commodities (S, M) too
};

// allTypes false: only commodities of cover mode 'C' or 'T'.
void FillCommodityPicker(TPickerSink& sink, const char* group, bool allTypes);
// The selector's callback (SetCallback(sink, &OnCommodityPicked)).
void OnCommodityPicked(void* sink, korvane::ITradeSelContract* selector, int event, bool* close);

}  // namespace clicktrader
