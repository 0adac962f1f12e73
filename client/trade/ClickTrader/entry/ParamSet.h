// TParamSet: the base of the parameter pages (default quantities, over-price,
// price seek, stop loss). It holds the page's commodity field: a read-only
// box showing the chosen commodity, and the two pickers (FuncPanels' trade
// contract selector) that choose it, listing the commodities of the page
// user's trading site.
#pragma once
#include <cstdint>
#include <string>

#include "Bases.h"

class VCDownBox;
namespace korvane {
class ITradeSelContract;
}

namespace clicktrader {

// A picker's selection sink: the page the choice goes to, and the selector
// it fills. `spreads` lists spread commodities too (the page's pickerFlag).
struct TPickerSink {
  using Chosen = void (*)(void* owner, TPickerSink* sink, const char* key, const char* name);
  void* owner = nullptr;
  Chosen callback = nullptr;
  std::string text;
  korvane::ITradeSelContract* selector = nullptr;
  std::uint8_t built = 0;
  std::uint8_t spreads = 0;
};

class TParamSet : public TBaseOrder, public VCCallback {
 public:
  TParamSet();
  ~TParamSet() override;
  TParamSet(const TParamSet&) = delete;
  TParamSet& operator=(const TParamSet&) = delete;

  // The selector of kind 1 under the commodity box, every commodity type.
  virtual void OpenCommodityPicker();
  // The same with kind 0 and the second sink (combinations left out).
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
  TPickerSink secondSink;
  std::int32_t pickerFlag = 1;
  std::string commodity;
  wchar_t commodityText[260] = {};

 protected:
  void OpenPicker(int kind, TPickerSink& sink, bool allTypes);

 private:
  void OnBoxDbClick(void* sender, unsigned short keys, int x, int y);
};

}  // namespace clicktrader
