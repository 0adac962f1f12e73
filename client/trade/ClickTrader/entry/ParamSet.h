// TParamSet: the base of the parameter pages (default quantities, over-price,
// price seek, stop loss). It holds the page's commodity field: a read-only
// box showing the chosen commodity, and the two pickers (FuncPanels' trade
// contract selector) that choose it, listing the commodities of the page
// user's trading site (the control kit's commodity picker and contract
// selector contents).
#pragma once
#include <cstdint>
#include <string>

#include "Bases.h"
#include "CommodityPicker.h"
#include "ContractSelFill.h"

class VCDownBox;
namespace clicktrader {

class TParamSet : public TBaseOrder, public VCCallback {
 public:
  TParamSet();
  ~TParamSet() override;
  TParamSet(const TParamSet&) = delete;
  TParamSet& operator=(const TParamSet&) = delete;

  // The selector of kind 1 under the commodity box, every commodity type.
  virtual void OpenCommodityPicker();
  // The selector of kind 0 filled by the second sink (the trading site's
  // contracts, combinations left out); a page sets its callbacks.
  virtual void OpenSecondPicker();

  // The commodity field under `parent`: clears the user and the code, makes
  // the box (a double click opens the picker) and both sinks.
  VCDownBox* CreateCommodityBox(VLCtrl* parent);
  // Shows a code with the name ClientLink gives it.
  void SetCommodity(const char* code);
  // code GBK, name UTF-8: the box shows "name(code)".
  void ShowCommodity(const char* code, const char* name);

  VCDownBox* commodityBox = nullptr;
  TPickerSink pickerSink;
  TContractSelFill secondSink{1};
  std::int32_t pickerFlag = 1;
  std::string commodity;
  wchar_t commodityText[260] = {};

 protected:
  // The selector of that kind under the commodity box (null without FuncPanels).
  korvane::ITradeSelContract* OpenSelector(int kind);
  void OpenPicker(int kind, TPickerSink& sink, bool allTypes);

 private:
  void OnBoxDbClick(void* sender, unsigned short keys, int x, int y);
  int selectorX_ = 0, selectorY_ = 0;  // the box's lower left corner on the screen
};

}  // namespace clicktrader
