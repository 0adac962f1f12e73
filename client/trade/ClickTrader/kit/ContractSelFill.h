// Fills FuncPanels' trade contract selector: the exchanges a trading site
// offers (display order), their commodities tagged by type, option series
// under option commodities, and a node's contracts when it is pressed; the
// trader's choice goes back to the owner through two callbacks.
#pragma once
#include <string>

#include "korvane/FuncPanelsApi.h"

namespace clicktrader {

class TContractSelFill {
 public:
  using ContractCallback = void (*)(void* owner, TContractSelFill* self, const char* contract);
  using CommodityCallback = void (*)(void* owner, TContractSelFill* self, const char* node);

  // skipCombos: leave option-combination commodities (D, E, G, U) out (the
  // settings pages' commodity box).
  explicit TContractSelFill(int skipCombos) : skipCombos(skipCombos) {}

  // The tree of the sign's group; the selector is ended (EndTree) after it.
  void Build(const char* sign);
  // The contract rows of a tree node's data text.
  void FillContracts(const char* node);
  // The selector's callback: SetCallback(filler, &TContractSelFill::OnSelectorEvent).
  static void OnSelectorEvent(void* self, korvane::ITradeSelContract* selector, int event, bool* handled);

  void* owner = nullptr;
  ContractCallback onContract = nullptr;
  void* owner2 = nullptr;
  CommodityCallback onCommodity = nullptr;
  korvane::ITradeSelContract* selector = nullptr;
  int built = 0;
  int skipCombos = 0;
};

}  // namespace clicktrader
