// How the stop-loss-on-open window's inputs react: the direction buttons,
// the stop kind, the default prices a field takes when it is entered, the
// mouse wheel over the spin edits, and the loss and profit hints that show
// what the attached stop would lose or gain. Nothing here sends. UI thread.
#include <cmath>
#include <cwchar>
#include <string>

#include "Palette.h"
#include "StopLossOpenWin.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "WideFormat.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr unsigned kStopOpenLossText = 57, kStopOpenProfitText = 58;

bool StopOpenPairHolds(PricePair& pair, const void* control) {
  const CFFractEdit* f = pair.Fraction();
  return control == pair.Decimal() || control == f || control == f->IntegerField() || control == f->NumeratorField();
}

}  // namespace

bool StopLossOpenWin::IsPriceEdit(const void* control) const { return StopOpenPairHolds(*price_, control); }
bool StopLossOpenWin::IsStopEdit(const void* control) const { return StopOpenPairHolds(*stop_, control); }

void StopLossOpenWin::OnButton(void* sender, unsigned short, int, int) { OnButtonClick(sender); }

void StopLossOpenWin::OnButtonClick(void* sender) {
  if (sender == ui_.buy) {
    ClickDirection(true);
  } else if (sender == ui_.sell) {
    ClickDirection(false);
  } else if (sender == ui_.send) {
    SendOrder();
  } else if (sender == static_cast<VCBaseCtrl*>(ui_.link)) {
    if (auto* shell = GetServices().mainShell) shell->OpenLinkHelp();
  }
}

void StopLossOpenWin::ClickDirection(bool buy) {
  buy_ = buy;
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  ApplyDirectionColours(back, text);
  // A valid default of the side replaces whatever was typed.
  const korvane::TContractPriceSlot& side = SideSlot();
  if (side.Present != 0) price_->Decimal()->SetText(PriceText(side.Value).c_str(), true);
}

void StopLossOpenWin::OnKindChanged(int id, int index) {
  if (id != kKindListId || index < 0 || index >= kKindCount) return;
  kind_ = index;
  const korvane::TContractPriceSlot& last = displayPrices_.LastPrice;
  if (last.Present != 0 && std::wcstod(StopOpenEditText(stop_->Decimal()).c_str(), nullptr) == 0)
    stop_->Decimal()->SetText(PriceText(last.Value).c_str(), true);
  if (index == kTrailing) {
    stop_->Decimal()->SetText(L"0", true);
    stop_->Fraction()->SetValue(0);
  }
  const bool loss = index == kStopLoss || index == kTrailing;
  if (loss) UpdateLossHint(index);
  else UpdateProfitHint();
  loss ? ui_.lossHint->Show() : ui_.lossHint->Hide();
  loss ? ui_.profitHint->Hide() : ui_.profitHint->Show();
  RedrawLater();
}

void StopLossOpenWin::OnEditChanged(void* control, const wchar_t*) {
  if (control != ui_.qty && control != price_->Decimal() && control != stop_->Decimal()) return;
  if (kind_ == kStopLoss || kind_ == kTrailing) {
    UpdateLossHint(kind_);
    return;
  }
  if (kind_ == kTakeProfit && control == stop_->Decimal()) ui_.lossHint->SetText(L"");
  UpdateProfitHint();
}

void StopLossOpenWin::UpdateLossHint(int kind) {
  const double s = stop_->Value();
  const double q = double(QtyValue());
  if (s == 0) {
    ui_.lossHint->SetText(L"");
    return;
  }
  const double p = price_->Value();
  const double d = buy_ ? p - s : s - p;
  const double a = d * commodity_.Core.ContractSize * q;
  if (kind == kTrailing || a <= 0) {
    ui_.lossHint->SetText(L"");
    ui_.profitHint->SetText(L"");
    return;
  }
  wchar_t hint[kTextSize] = {};
  const std::wstring distance = PriceText(std::fabs(d)), amount = PriceText(a);
  FormatText(hint, GetLangText(kStopOpenLossText), {distance.c_str(), amount.c_str()});
  ui_.lossHint->SetText(hint);
  ui_.profitHint->SetText(L"");
}

void StopLossOpenWin::UpdateProfitHint() {
  const double s = stop_->Value();
  const double q = double(QtyValue());
  if (s == 0) {
    ui_.profitHint->SetText(L"");
    return;
  }
  const double p = price_->Value();
  const double d = buy_ ? s - p : p - s;
  const double a = d * commodity_.Core.ContractSize * q;
  ui_.lossHint->SetText(L"");
  if (a <= 0) {
    ui_.profitHint->SetText(L"");
    return;
  }
  wchar_t hint[kTextSize] = {};
  const std::wstring distance = PriceText(std::fabs(d)), amount = PriceText(a);
  FormatText(hint, GetLangText(kStopOpenProfitText), {distance.c_str(), amount.c_str()});
  ui_.profitHint->SetText(hint);
}

void StopLossOpenWin::OnEditWheel(void* control, unsigned short, short delta) {
  const bool up = delta >= 1;
  if (control == ui_.qty) {
    std::int64_t qty = QtyValue() + (up ? 1 : -1);
    if (qty < 1) qty = 1;
    ui_.qty->SetText(std::to_wstring(qty).c_str(), true);
    return;
  }
  CFSpinDouEditCtrl* edit = control == price_->Decimal() ? price_->Decimal()
                            : control == stop_->Decimal() ? stop_->Decimal()
                                                           : nullptr;
  if (edit == nullptr || edit->GetEnabled() == 0) return;
  double value = std::wcstod(StopOpenEditText(edit).c_str(), nullptr);
  const korvane::TContractPriceSlot& last = displayPrices_.LastPrice;
  if (edit == stop_->Decimal() && kind_ != kTrailing && value == 0 && last.Present != 0) value = last.Value;
  value += up ? edit->GetStep() : -edit->GetStep();
  if (value <= 0) value = 0;
  edit->SetText(PriceText(value).c_str(), true);
}

void StopLossOpenWin::OnEditFocus(void* control) {
  const korvane::TContractPriceSlot& last = displayPrices_.LastPrice;
  if (IsPriceEdit(control)) {
    if (last.Present == 0 || price_->Value() != 0) return;
    // The side's default, whatever its own flag says.
    const double value = SideSlot().Value;
    if (control == price_->Decimal()) price_->Decimal()->SetText(PriceText(value).c_str(), true);
    else price_->Fraction()->SetValue(value);
  } else if (IsStopEdit(control)) {
    if (kind_ == kTrailing) {
      stop_->Decimal()->SetText(L"0", true);
      stop_->Fraction()->SetValue(0);
      return;
    }
    if (last.Present == 0 || stop_->Value() != 0) return;
    if (control == stop_->Decimal()) stop_->Decimal()->SetText(PriceText(last.Value).c_str(), true);
    else stop_->Fraction()->SetValue(last.Value);
  }
}

}  // namespace autoorder
