// The commodity picker of the parameter pages: FuncPanels' trade contract
// selector filled with the exchanges and commodities of a trading site's
// group, and its event callback handing the picked commodity to the page.
// The page holds the sink.
#pragma once
#include <string>

#include "korvane/FuncPanelsApi.h"

namespace clicktrader {

struct TPickerSink;
// name: the commodity's name as ClientLink keeps it (UTF-8), empty when unknown.
using CommodityPicked = void (*)(void* owner, TPickerSink* sink, const char* commodity, const char* name);

// A picker's selection sink: the page the choice goes to, the text of the
// trading site it lists (the page user's sign) and the selector it fills.
struct TPickerSink {
  void* owner = nullptr;
  CommodityPicked onPicked = nullptr;
  std::string text;
  korvane::ITradeSelContract* selector = nullptr;
  int built = 0;
  int spreads = 0;  // list spread commodities (S, M) too (the page's pickerFlag)
};

// allTypes false: only commodities of cover mode 'C' or 'T'.
void FillCommodityPicker(TPickerSink& sink, const char* group, bool allTypes);
// The selector's callback (SetCallback(sink, &OnCommodityPicked)).
void OnCommodityPicked(void* sink, korvane::ITradeSelContract* selector, int event, bool* close);

}  // namespace clicktrader
