// The cloud stop-loss window's editors: the price fields step by the
// contract's tick, fill themselves with a sensible price when they take the
// focus, a trailing distance moves a provisional stop price with it, and
// the label below shows the loss or profit the stop would lock in.
#include <algorithm>
#include <cwchar>
#include <string>

#include "CloudStopLossWin.h"
#include "Numbers.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "WideFormat.h"

namespace autoorder {

namespace {

constexpr std::size_t kCloudEditChars = 50;
constexpr unsigned kCloudLossText = 1902, kCloudProfitText = 1918;
constexpr int kCloudEstimateBuyEntry = 59, kCloudEstimateSellEntry = 60;
constexpr int kCloudQtyMin = 1, kCloudQtyMax = 999;
constexpr double kCloudTickEps = 1e-10;

// Reads at most 50 characters into a zeroed buffer of 51, so the text is terminated even when the
// field is full.
std::wstring CloudEditText(const VCEdit* edit) {
  wchar_t text[kCloudEditChars + 1] = {};
  edit->GetText(text, kCloudEditChars);
  return text;
}

double CloudEditNumber(const VCEdit* edit) { return std::wcstod(CloudEditText(edit).c_str(), nullptr); }

std::wstring CloudTwoDecimals(double value) {
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%.2f", value);
  return text;
}

}  // namespace

std::wstring CloudStopLossWin::QtyText() const { return CloudEditText(ui_.qty); }

void CloudStopLossWin::ShowPricePair(Pair pair, bool show) {
  show ? pairs_[pair]->Show() : pairs_[pair]->Hide();
}

// The visible editor of the pair holds the value, so visibility decides which one is read.
double CloudStopLossWin::ReadPrice(Pair pair) const {
  const PricePair& p = *pairs_[pair];
  if (p.Decimal()->IsShow() != 0) return CloudEditNumber(p.Decimal());
  return p.Fraction()->GetValue();
}

// Senders arrive as untyped pointers, so the editor is converted to its VCBaseCtrl base before the
// addresses are compared. -1 means that the sender is no pair's decimal editor.
int CloudStopLossWin::PairOfDecimal(const void* edit) const {
  for (int p = 0; p < kPairCount; ++p)
    if (edit == static_cast<const VCBaseCtrl*>(pairs_[p]->Decimal())) return p;
  return -1;
}

int CloudStopLossWin::PairOfFraction(const void* edit) const {
  for (int p = 0; p < kPairCount; ++p) {
    // An event may come from the fraction editor itself or from its integer or numerator field;
    // all three lead to the same pair.
    const CFFractEdit* f = pairs_[p]->Fraction();
    if (edit == static_cast<const VCBaseCtrl*>(f) || edit == static_cast<const VCBaseCtrl*>(f->IntegerField()) ||
        edit == static_cast<const VCBaseCtrl*>(f->NumeratorField()))
      return p;
  }
  return -1;
}

void CloudStopLossWin::ShowDecimal(Pair pair, double value) {
  pairs_[pair]->Decimal()->SetText(Utf8ToWString(FormatPrice(value, commodity_.Core, 0)).c_str(), true);
}

// Queues the estimate as a message, so it isn't worked out inside the edit's own change
// notification.
void CloudStopLossWin::PostEstimate(EditIndex edit) { PostUserMsg(kCloudMsgEstimate, std::uint64_t(edit), 0); }

// ---- Wheel and spin arrows ----

void CloudStopLossWin::OnDecimalWheel(void* sender, unsigned short, short delta) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.qty)) return WheelEdit(kQtyEdit, delta);
  // The cast, like pairs_[edit] in WheelEdit, relies on price editors and pairs sharing the same
  // numbers.
  const int pair = PairOfDecimal(sender);
  if (pair >= 0) WheelEdit(EditIndex(pair), delta);
}

void CloudStopLossWin::WheelEdit(EditIndex edit, short delta) {
  const bool up = delta > 0;
  if (edit == kQtyEdit) {
    if (ui_.qty->GetEnabled() == 0) return;
    const std::wstring text = CloudEditText(ui_.qty);
    // An empty field counts as 1: a step up gives 2, a step down is clamped back to 1.
    int value = text.empty() ? 1 : int(std::wcstol(text.c_str(), nullptr, 10));
    value = std::clamp(value + (up ? 1 : -1), kCloudQtyMin, kCloudQtyMax);
    ui_.qty->SetText(std::to_wstring(value).c_str(), true);
    PostEstimate(PriceEditOfMode());
    return;
  }
  CFSpinDouEditCtrl* decimal = pairs_[edit]->Decimal();
  if (decimal->GetEnabled() == 0) return;
  const double tick = commodity_.Tick();
  const std::wstring text = CloudEditText(decimal);
  double value = std::wcstod(text.c_str(), nullptr);
  // An empty stop field starts from the last price: at 100 with a tick of 0.5, a step up gives
  // 100.5. Without a valid price it starts from 0.
  if (edit == kStopEdit && text.empty()) value = position_.PriceValid != 0 ? position_.LastPrice : 0;
  value += up ? tick : -tick;
  if (value <= 0) value = 0;
  ShowDecimal(Pair(edit), value);
  if (edit == kTrailingEdit) {
    // With trailing off, the stop field is just made editable again. With it on, the new distance
    // moves the stop at once, provided there is a last price to measure from.
    if (ui_.trailing->GetChecked() == 0) pairs_[kStopPair]->Decimal()->SetEnabled(1);
    else if (position_.PriceValid != 0) FollowTrailing(value);
    return;
  }
  UpdateEstimate(edit);
}

void CloudStopLossWin::FollowTrailing(double distance) {
  if (ui_.trailing->GetChecked() == 0 || position_.PriceValid == 0) return;
  CFSpinDouEditCtrl* stop = pairs_[kStopPair]->Decimal();
  // The last price is written to the field and read back, so the distance is added to the price as
  // displayed. A long position's stop goes below and a short one's above: last 100 and distance 2
  // give 98 or 102. A negative distance counts as 0.
  ShowDecimal(kStopPair, position_.LastPrice);
  const double from = CloudEditNumber(stop);
  const double away = std::max(distance, 0.0) * (position_.Direct == 'B' ? -1 : 1);
  ShowDecimal(kStopPair, from + away);
  // The stop is derived from the distance here, so it is locked against typing.
  stop->SetEnabled(0);
}

// ---- Focus ----

bool CloudStopLossWin::FocusPrice(double& price) const {
  // The average price is preferred and is moved onto the tick grid, as an average of several fills
  // can fall between ticks. Fractional contracts keep it unrounded. When neither price is
  // available the result is false and the caller's value stays untouched.
  if (position_.AvgPrice > 0) {
    price = position_.AvgPrice;
    const double tick = commodity_.Tick();
    if (!commodity_.Fractional() && tick != 0 && !IsMultipleOf(price, tick, kCloudTickEps))
      price = RoundToTick(price, commodity_.Core.Precision, tick);
    return true;
  }
  if (position_.PriceValid == 0) return false;
  price = position_.LastPrice;
  return true;
}

void CloudStopLossWin::OnFractionFocus(void* sender) {
  const int pair = PairOfFraction(sender);
  // The trailing pair is left out because it holds a distance, for which the last price would make
  // no sense. The fill below happens only at 0, so a value already entered survives.
  if (pair != kStopPair && pair != kTargetPair) return;
  CFFractEdit* fraction = pairs_[pair]->Fraction();
  if (fraction->GetValue() == 0 && position_.PriceValid != 0) fraction->SetValue(position_.LastPrice);
}

// ---- The trailing box ----

void CloudStopLossWin::OnBoxClick(void*, unsigned short, int, int) { OnTrailingCheck(); }

// Exactly one of the two pairs is enabled at a time, and stopKind_ and stopPriceKind_ must change
// along with them. Switching off also zeroes the distance so that no old one remains; if that
// raises a change event, FollowTrailing returns at once because the box is already clear.
void CloudStopLossWin::OnTrailingCheck() {
  const bool on = ui_.trailing->GetChecked() != 0;
  if (on) {
    ui_.estimate->SetText(L"");
    pairs_[kTrailingPair]->SetEnabled(true);
    pairs_[kStopPair]->SetEnabled(false);
    stopKind_ = 'G';
    stopPriceKind_ = 'D';
  } else {
    pairs_[kTrailingPair]->SetEnabled(false);
    pairs_[kStopPair]->SetEnabled(true);
    pairs_[kTrailingPair]->Decimal()->SetText(L"0", true);
    pairs_[kTrailingPair]->Fraction()->SetValue(0);
    stopKind_ = 'E';
    stopPriceKind_ = 'P';
  }
  RedrawLater();
}

// ---- Text changes ----

void CloudStopLossWin::OnSpinEditChange(void* sender, const wchar_t*) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.qty)) return PostEstimate(PriceEditOfMode());
  const int pair = PairOfDecimal(sender);
  if (pair == kStopPair || pair == kTargetPair) return PostEstimate(EditIndex(pair));
  // A distance has no estimate of its own; it moves the stop price directly.
  if (pair == kTrailingPair) FollowTrailing(CloudEditNumber(pairs_[kTrailingPair]->Decimal()));
}

void CloudStopLossWin::OnEditChange(void* sender, const wchar_t*) {
  const int pair = PairOfFraction(sender);
  if (pair == kStopPair || pair == kTargetPair) PostEstimate(EditIndex(pair));
}

// ---- The estimate ----

void CloudStopLossWin::UpdateEstimate(EditIndex edit) {
  const double average = position_.AvgPrice;
  const bool isLong = position_.Direct == 'B';
  // Any fraction in the quantity is dropped: "2.7" counts as 2.
  const double qty = double(std::int64_t(CloudEditNumber(ui_.qty)));
  const double multiplier = commodity_.Core.ContractSize;
  // Stays empty unless a branch fills it, so a stop that gives no loss, or a target without an
  // average price, clears the label at the end.
  wchar_t text[kPathTextSize] = {};
  if (edit == kStopEdit) {
    if (mode_ != kStopLoss) return;
    const double stop = ReadPrice(kStopPair);
    // Positive when the stop lies on the losing side. Long at 100 with the stop at 95, contract
    // size 10 and quantity 2: the difference is 5, the amount 100.00 and the percentage 5.00.
    const double difference = isLong ? average - stop : stop - average;
    const double amount = difference * multiplier * qty;
    // Without an average price there is nothing to measure a loss from.
    if (average > 0 && position_.PositionQty != 0 && amount > 0 && ui_.trailing->GetChecked() == 0) {
      FormatPathW(text, GetLangText(kCloudLossText),
                  {CloudTwoDecimals(amount).c_str(), CloudTwoDecimals(difference / average * 100).c_str()});
      ui_.estimate->SetTextColor(ThemeColors::Color(kCloudEstimateSellEntry));
    }
  } else if (edit == kTargetEdit) {
    // A target edit during stop-loss mode returns before the label is touched, leaving the current
    // mode's text in place.
    if (mode_ == kStopLoss) return;
    const double target = ReadPrice(kTargetPair);
    if (target == 0) return;
    if (average > 0) {
      double difference = isLong ? target - average : average - target;
      const double amount = difference * multiplier * qty;
      const double percent = difference / average * 100;
      const double tick = commodity_.Tick();
      // Only the displayed difference is rounded to the tick; amount and percentage were taken
      // from the exact one above. A target on the losing side gives a negative amount, shown in
      // the other colour.
      if (!commodity_.Fractional() && tick != 0 && !IsMultipleOf(difference, tick, kCloudTickEps))
        difference = RoundToTick(difference, commodity_.Core.Precision, tick);
      const std::wstring shown =
          Utf8ToWString(FormatPrice(difference, commodity_.Core.Precision, commodity_.Denominator(), 0));
      FormatPathW(text, GetLangText(kCloudProfitText),
                  {shown.c_str(), CloudTwoDecimals(amount).c_str(), CloudTwoDecimals(percent).c_str()});
      ui_.estimate->SetTextColor(ThemeColors::Color(amount > 0 ? kCloudEstimateBuyEntry : kCloudEstimateSellEntry));
    }
  } else {
    return;
  }
  ui_.estimate->SetText(text);
  ui_.estimate->RedrawLater();
}

}  // namespace autoorder
