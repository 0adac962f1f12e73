// One price field of the stop and spread windows: a decimal spin edit and a
// fraction edit at the same place, of which only the fraction edit shows
// when the commodity's prices are fractions (denominator 2 or more). The
// value is read from whichever shows. The pair steps its decimal edit on
// the wheel (not below 0 unless the commodity is a combination) and fills
// an empty field with a reference price when it takes the focus. UI thread.
#pragma once
#include <functional>

#include "CFFractEdit.h"
#include "CFSpinDouEditCtrl.h"
#include "CommodityCopy.h"
#include "korvane/VornLib.h"

namespace autoorder {

class PricePair : public VCCallback {
 public:
  // Both edits created at the place in the parent (which owns them), the
  // decimal edit's spin without a frame, SimSun 13; the edits tell their
  // text changes to the callbacks given (null: nobody).
  PricePair(VLCtrl* parent, float x, float y, float w, float h, ISpinEditCtrlSpi* decimalSpi = nullptr,
            IEditCtrlSpi* fractionSpi = nullptr);
  PricePair(const PricePair&) = delete;
  PricePair& operator=(const PricePair&) = delete;

  // The commodity the wheel and the texts follow; the pair keeps a pointer
  // (the window's own copy).
  void SetCommodity(const TCommodityCopy* commodity) { commodity_ = commodity; }
  // Called when a field takes the focus empty (0): true with the price to
  // show; null fills nothing.
  void SetFocusPrice(std::function<bool(double&)> price) { focusPrice_ = std::move(price); }

  // Tick as the decimal step, or denominator and tick for the fraction edit.
  void ApplySteps();
  // Fraction edit 0, decimal edit empty.
  void Clear();
  // The edit that fits the commodity shows, the other hides.
  void Show();
  void Hide();
  bool IsShown() const;
  bool FractionShown() const;
  void SetEnabled(bool enabled);
  // The decimal edit's text (51 characters) as a number while it shows,
  // else the fraction edit's value.
  double Value() const;
  // Written in the commodity's price format (the fraction edit by value).
  void SetValue(double value);
  void SetDecimalText(const wchar_t* text);

  CFSpinDouEditCtrl* Decimal() const { return decimal_; }
  CFFractEdit* Fraction() const { return fraction_; }

  // The decimal edit's wheel and both edits' focus (installed on them).
  void OnDecimalWheel(void* sender, unsigned short keys, short delta);
  void OnDecimalFocus(void* sender);
  void OnFractionFocus(void* sender);

 private:
  bool Fractional() const { return commodity_ != nullptr && commodity_->Fractional(); }

  CFSpinDouEditCtrl* decimal_;
  CFFractEdit* fraction_;
  const TCommodityCopy* commodity_ = nullptr;
  std::function<bool(double&)> focusPrice_;
};

}  // namespace autoorder
