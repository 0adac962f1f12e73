/*
 * Keeps two edits in step as one price field. The commodity decides which edit Show brings up and
 * SetValue writes, while Value goes by which edit is visible. Setting the commodity only stores a
 * pointer, so ApplySteps and Show have to follow it for the steps and the visible edit to change.
 */
#include "PricePair.h"

#include <cwchar>
#include <string>

#include "ContractCodes.h"
#include "Numbers.h"
#include "Texts.h"

namespace autoorder {

namespace {

constexpr std::size_t kPairPriceTextChars = 51;

template <class T>
void PlacePairEdit(VLCtrl* parent, T* child, float x, float y, float w, float h) {
  child->SetPos(x, y);
  child->SetSize(w, h);
  parent->AddChild(child);
}

std::wstring PairDecimalText(const CFSpinDouEditCtrl* edit) {
  // The extra zeroed element keeps the text terminated even when all 51 characters are filled.
  wchar_t text[kPairPriceTextChars + 1] = {};
  edit->GetText(text, kPairPriceTextChars);
  return text;
}

}  // namespace

PricePair::PricePair(VLCtrl* parent, float x, float y, float w, float h, ISpinEditCtrlSpi* decimalSpi,
                     IEditCtrlSpi* fractionSpi)
    : decimal_(new CFSpinDouEditCtrl(decimalSpi)), fraction_(new CFFractEdit(fractionSpi)) {
  decimal_->SetSpinFrameWeight(0);
  decimal_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  // The edits call back into this object, so it has to live as long as they can send events.
  decimal_->SetOnMouseWheel(this, static_cast<VCOnMouseWheel>(&PricePair::OnDecimalWheel));
  decimal_->SetOnSetFocus(this, static_cast<VCOnNotify>(&PricePair::OnDecimalFocus));
  fraction_->SetOnSetFocus(this, static_cast<VCOnNotify>(&PricePair::OnFractionFocus));
  PlacePairEdit(parent, decimal_, x, y, w, h);
  PlacePairEdit(parent, fraction_, x, y, w, h);
  // No commodity is set yet, which counts as decimal.
  fraction_->Hide();
}

void PricePair::ApplySteps() {
  if (commodity_ == nullptr) return;
  if (!commodity_->Fractional()) {
    decimal_->SetStep(commodity_->Tick());
  } else {
    fraction_->SetDenominator(commodity_->Denominator());
    fraction_->SetStep(commodity_->Tick());
  }
}

void PricePair::Clear() {
  fraction_->SetValue(0);
  decimal_->SetText(L"", false);
}

void PricePair::Show() {
  if (Fractional()) {
    decimal_->Hide();
    fraction_->Show();
  } else {
    fraction_->Hide();
    decimal_->Show();
  }
}

void PricePair::Hide() {
  decimal_->Hide();
  fraction_->Hide();
}

bool PricePair::IsShown() const { return decimal_->IsShow() != 0 || fraction_->IsShow() != 0; }
bool PricePair::FractionShown() const { return fraction_->IsShow() != 0; }

void PricePair::SetEnabled(bool enabled) {
  decimal_->SetEnabled(enabled ? 1 : 0);
  fraction_->SetEnabled(enabled ? 1 : 0);
}

double PricePair::Value() const {
  // Empty decimal text reads as 0. With both edits hidden the fraction edit is read, so a decimal
  // price has to be fetched before Hide.
  if (decimal_->IsShow() != 0) return std::wcstod(PairDecimalText(decimal_).c_str(), nullptr);
  return fraction_->GetValue();
}

void PricePair::SetValue(double value) {
  if (Fractional()) {
    fraction_->SetValue(value);
    return;
  }
  const std::string text = commodity_ != nullptr ? FormatPrice(value, commodity_->Core, 0) : FormatPrice(value, 0, 0, 0);
  decimal_->SetText(Utf8ToWString(text).c_str(), false);
}

void PricePair::SetDecimalText(const wchar_t* text) { decimal_->SetText(text, false); }

void PricePair::OnDecimalWheel(void*, unsigned short, short delta) {
  if (decimal_->GetEnabled() == 0) return;
  const std::wstring text = PairDecimalText(decimal_);
  double value = Fractional() ? ParseFractionText(WStringToGbk(text)) : std::wcstod(text.c_str(), nullptr);
  // Starts from the text as it stands, so a typed price counts: "100.5" with step 0.5 goes to 101
  // on a positive delta. Zero and negative deltas step down.
  value += delta >= 1 ? decimal_->GetStep() : -decimal_->GetStep();
  const bool combo = commodity_ != nullptr && IsComboCommodity(commodity_->Type());
  // From 0.5 a downward step of 1 gives -0.5, which becomes 0; a combination keeps it, as its
  // price may be negative.
  if (value <= 0 && !combo) value = 0;
  const std::string shown = commodity_ != nullptr ? FormatPrice(value, commodity_->Core, 0) : FormatPrice(value, 0, 0, 0);
  decimal_->SetText(Utf8ToWString(shown).c_str(), true);
}

void PricePair::OnDecimalFocus(void*) {
  double price = 0;
  // The price source is asked last, and only for an empty field, so text already entered is never
  // overwritten.
  if (!PairDecimalText(decimal_).empty() || !focusPrice_ || !focusPrice_(price)) return;
  SetValue(price);
}

void PricePair::OnFractionFocus(void*) {
  double price = 0;
  // The fraction edit is tested by value, so here 0 means empty.
  if (fraction_->GetValue() != 0 || !focusPrice_ || !focusPrice_(price)) return;
  fraction_->SetValue(price);
}

}  // namespace autoorder
