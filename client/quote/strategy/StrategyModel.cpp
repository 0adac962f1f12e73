// The strategy panel's facade and its computations: profits at and before
// expiry, leg volatilities, Greeks, break-evens and the price ranges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#include "BoardContext.h"
#include "BoardLog.h"
#include "EditControls.h"
#include "OptionStrategyCtrl.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"
#include "korvane/OptionMath.h"

namespace quoteboard {

namespace {

// Turns the fetched strategy into the numbers the pages draw. Refresh copies it from spi_, then
// finds the break-evens, builds the graph range from them, and applies pan and zoom to that range,
// so the order matters. The profit and Greeks methods are const and read strategy_, series_ and
// contract_ afresh at each call. Greeks go stale through greeksDirty_, and BuildGreeksCurve
// refills curve_ and its value limits when that flag is set.
constexpr double kRate = 0.03;

// The leg's strike as "%f", the form ClientLink's option model reads.
void StrikeText(double strike, char (&out)[25]) { std::snprintf(out, sizeof out, "%f", strike); }

// Quantity x multiplier truncated toward zero into 32 bits (held to the
// 32-bit range: a wider product has no defined truncation).
std::int32_t GreeksWeight(double product) {
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(product)) return 0;
  if (product >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (product <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}

double CleanGreekSum(double v) {
  const double r = RoundTo(v, 5);
  // NaN, infinity and sums beyond 1e10 in size become 0, so they cannot stretch the value limits
  // kept by StoreGreeks.
  if (std::isnan(r) || r < -1e10 || r > 1e10) return 0;
  return r;
}

}  // namespace

korvane::QOptionStrategyApi* CreateOptionStrategyPanel() { return new QOptionStrategyCtrl(); }

QOptionStrategyCtrl::QOptionStrategyCtrl() {
  daysEdit_ = new SpainEdit(this);
  AddChild(daysEdit_);
  // The callback is static, so the panel passes itself as the context that DaysChanged casts back.
  daysEdit_->SetChangeCallback(this, &QOptionStrategyCtrl::DaysChanged);
  combo_ = new ComboBoxCtrl(0, this);
  AddChild(combo_);
  combo_->SetSelected(0);
  combo_->Hide();
}

QOptionStrategyCtrl::~QOptionStrategyCtrl() { SetTimer(0); }

void QOptionStrategyCtrl::DaysChanged(void* context, SpainEdit*) {
  auto* self = static_cast<QOptionStrategyCtrl*>(context);
  // On pages 1 and 2 this clears the flag; nothing is lost, because OnMouseDown raises it again on
  // entry to page 3.
  self->greeksDirty_ = self->page_ == 3;
}

// ---- Facade ----

bool QOptionStrategyCtrl::SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  SetPos(static_cast<float>(x), static_cast<float>(y));
  SetCtrlSize(this, static_cast<float>(width), static_cast<float>(height));
  Layout();
  return SetTimer(1000) != 0;
}

void QOptionStrategyCtrl::Refresh() {
  // Page 1 keeps the strategy fetched earlier. OnMouseDown sets page_ before it calls here, so
  // leaving page 1 does fetch anew.
  if (page_ == 1) return;
  // Cleared first, so that a null spi_ leaves a strategy of zero legs rather than the previous
  // one.
  std::memset(&strategy_, 0, sizeof strategy_);
  if (spi_) spi_->GetStrategy(&strategy_, 0);
  // The count comes from the option chain: only 0 to 10 legs exist.
  if (strategy_.Count < 0 || strategy_.Count > korvane::kStrategyLegMax) {
    LogOnce("strategy-count", "option strategy: a strategy of %d legs read as none", int(strategy_.Count));
    strategy_.Count = 0;
  }
  // Ends the text whatever the source wrote there.
  strategy_.Message[50] = 0;
  greeksDirty_ = page_ == 3;
  for (int i = 0; i < strategy_.Count; ++i) {
    const double price = strategy_.Legs[i].Price;
    // The first leg with a zero, negative, NaN or absurdly large price replaces the message with
    // text 284 and ends the search. The computations below still run.
    if (price <= 0 || price > 1e15 || std::isnan(price)) {
      const wchar_t* text = Text(284);
      int n = 0;
      // At most 50 characters are copied, so the terminator lands at index 50 at the latest.
      for (; text && text[n] && n < 50; ++n) strategy_.Message[n] = static_cast<char16_t>(text[n]);
      strategy_.Message[n] = 0;
      break;
    }
  }
  FindBreakEvens();
  BuildGraphRange();
  ApplyRangeAdjust();
  // The steps above use expiry profits, which read no leg volatility, so it can be filled in last.
  UpdateLegVolatility();
}

void QOptionStrategyCtrl::SetSeries(const korvane::TSeriesEntry* series) {
  if (!series) return;
  panShift_ = 0;
  zoomStep_ = 0;
  series_ = series;
  // Both ranges belonged to the previous series. With the flags down, ApplyRangeAdjust seeds a new
  // range from the reference price and waits for BuildGraphRange before merging.
  rangeSet_ = false;
  graphReady_ = false;
  daysEdit_->SetLimitValue(0, series->Days - 1);
  // The underlying's chart joins page 1 when QuoteBoard's charts are built;
  // until then page 1 shows its lower half only.
}

void QOptionStrategyCtrl::SetOptionContract(const korvane::TContractEntry* contract, const char* strikeText) {
  // The pointer is kept, not the entry, so the entry must outlive its use here. Null still clears
  // contract_, which makes the profits 0, but leaves the cursor values and strike text as they
  // were.
  contract_ = contract;
  if (!contract) return;
  cursorPrice_ = 0;
  cursorProfit_ = 0;
  std::memset(strikeText_, 0, sizeof strikeText_);
  // Copies one byte less than the array holds; the memset above supplies the terminator.
  if (strikeText) std::strncpy(strikeText_, strikeText, sizeof strikeText_ - 1);
}

bool QOptionStrategyCtrl::HasLeg(const char* code) {
  if (!code) return false;
  for (int i = 0; i < LegCount(); ++i) {
    const char* leg = strategy_.Legs[i].Code;
    // A leg's code may fill its array without a terminator, hence strnlen. Comparing lengths also
    // rejects a longer code that merely begins with the leg's bytes.
    if (strnlen(leg, sizeof strategy_.Legs[i].Code) == std::strlen(code) &&
        std::strncmp(leg, code, sizeof strategy_.Legs[i].Code) == 0)
      return true;
  }
  return false;
}

void QOptionStrategyCtrl::SetDistribution(double mean, double volatility) {
  if (!HasUnderlying() || page_ != 2) return;
  mean_ = mean;
  volatility_ = volatility;
  const korvane::UnderlyingField reference = Field(0);
  // A valid reference restarts the range at 80 to 120 percent of it, so 50 gives 40 to 60;
  // ApplyRangeAdjust may then widen that to cover the graph range. Without one the old range
  // stays.
  if (reference.Valid) {
    rangeSet_ = true;
    rangeLow_ = 0.8 * reference.Value;
    rangeHigh_ = 1.2 * reference.Value;
    ApplyRangeAdjust();
  }
  RedrawLater();
}

void QOptionStrategyCtrl::OnSelChange(int, int index) {
  view_ = index;
  Redraw();
}

QOptionStrategyCtrl::View QOptionStrategyCtrl::state() const {
  return {rangeLow_,  rangeHigh_,   graphLow_,   graphHigh_,      profitTop_, profitBottom_, rangeSet_,
          graphReady_, greeksDirty_, interestDirty_, mean_,      volatility_, panShift_,     zoomStep_,
          cursorPrice_, cursorProfit_, breakEvenCount_, breakEvens_, firstRow_,  rowsShown_,    selectedRow_,
          tableHit_,   dragging_,    view_};
}

// ---- What the panel reads of its records ----

korvane::UnderlyingField QOptionStrategyCtrl::Field(std::uint8_t id) const {
  if (!spi_) return {0, 0};
  korvane::UnderlyingField f = spi_->GetUnderlyingField(id);
  // Infinite and NaN values are marked invalid here, so callers need to test only Valid.
  if (f.Valid && !std::isfinite(f.Value)) f.Valid = 0;
  return f;
}

bool QOptionStrategyCtrl::HasUnderlying() const { return series_ && series_->Underlying && series_->Underlying->Commodity; }

const korvane::TCommodityEntry* QOptionStrategyCtrl::UnderlyingCommodity() const {
  return HasUnderlying() ? series_->Underlying->Commodity : nullptr;
}

const korvane::TCommodityEntry* QOptionStrategyCtrl::OptionCommodity() const {
  return series_ ? series_->Commodity : nullptr;
}

int QOptionStrategyCtrl::LegCount() const {
  const int n = strategy_.Count;  // a packed field: read by value
  // Clamped again at the point of use, so loops over the legs stay inside the array.
  return n < 0 ? 0 : n > korvane::kStrategyLegMax ? korvane::kStrategyLegMax : n;
}

int QOptionStrategyCtrl::UnderlyingPrecision() const {
  const korvane::TCommodityEntry* c = UnderlyingCommodity();
  return c ? c->Core.Precision : 2;
}

double QOptionStrategyCtrl::Multiplier() const {
  // Without a contract and its commodity this is 0, which also zeroes the profits and Greek
  // weights built on it.
  return contract_ && contract_->Commodity ? contract_->Commodity->Core.ContractSize : 0;
}

double QOptionStrategyCtrl::RangeStep() const {
  const korvane::TCommodityEntry* c = OptionCommodity();
  // A tick of 0.5 gives a step of 400. Without a commodity the step is 0 and the range buttons
  // move nothing.
  return c ? 800 * c->Core.TickSize : 0;
}

std::wstring QOptionStrategyCtrl::PriceText(double price, const korvane::TCommodityEntry* commodity) const {
  korvane::IClientLink* link = Context().clientLink;
  char text[64] = {};
  if (!link || !commodity) return L"";
  link->FormatContractPrice(price, commodity, text, false, false);
  text[sizeof text - 1] = 0;
  // Each byte becomes one wide character, which is correct for ASCII text only.
  return std::wstring(text, text + std::strlen(text));
}

double QOptionStrategyCtrl::RoundTrip(double price, const korvane::TCommodityEntry* commodity) const {
  // Formats the price and parses it back, giving the value as displayed. curve_ is keyed by exact
  // doubles, so its keys have to come from such rounded values to be found again.
  const std::wstring text = PriceText(price, commodity);
  if (text.empty()) return price;
  return std::wcstod(text.c_str(), nullptr);
}

bool QOptionStrategyCtrl::English() const { return Context().langPack && Context().langPack->GetLangId() == 1033; }

int QOptionStrategyCtrl::ValuationDays() const {
  wchar_t text[32] = {};
  daysEdit_->GetText(text, 32);
  const double read = std::wcstod(text, nullptr);
  // Text that is no number reads as 0. The bound of 1e9 keeps the conversion to int defined.
  int v = std::isfinite(read) && std::fabs(read) < 1e9 ? static_cast<int>(read) : 0;
  const int days = series_ ? series_->Days : 0;
  if (v > days) v = days - 1;
  return v;
}

// ---- Profits ----

double QOptionStrategyCtrl::ExpiryProfit(double x) const {
  if (!series_ || !contract_) return 0;
  double sum = 0;
  for (int i = 0; i < LegCount(); ++i) {
    const korvane::StrategyLeg& leg = strategy_.Legs[i];
    const double k = leg.Strike, p = leg.Price;
    double value = 0;
    switch (leg.Kind) {
      case korvane::kLegLongUnderlying: value = x - p; break;
      case korvane::kLegShortUnderlying: value = p - x; break;
      // A long call with strike 100 and price 5 yields 5 at x = 110 and loses 5 at x = 90. With
      // quantity 2 and multiplier 10 the first case becomes 100.
      case korvane::kLegLongCall: value = x < k ? -p : x - k - p; break;
      case korvane::kLegShortCall: value = x < k ? p : k + p - x; break;
      case korvane::kLegLongPut: value = x < k ? k - p - x : -p; break;
      case korvane::kLegShortPut: value = x < k ? p + x - k : p; break;
      // An unknown kind contributes nothing.
      default: break;
    }
    sum += leg.Quantity * value;
  }
  return sum * Multiplier();
}

double QOptionStrategyCtrl::TheoreticalProfit(double x, bool multiply) const {
  korvane::IClientLink* link = Context().clientLink;
  if (!series_ || !contract_) return 0;
  const int offset = DayOffset();
  double sum = 0;
  for (int i = 0; i < LegCount(); ++i) {
    const korvane::StrategyLeg& leg = strategy_.Legs[i];
    char strike[25];
    StrikeText(leg.Strike, strike);
    // Zeroed because without a link nothing fills it: options then count as worthless, and a long
    // call shows a loss of its price.
    korvane::OptionPriceResult r{};
    if (link) link->CalcOptionPrice(series_->SeriesNo, strike, x, leg.Volatility, offset, kRate, &r);
    const double p = leg.Price;
    double value = 0;
    switch (leg.Kind) {
      case korvane::kLegLongUnderlying: value = x - p; break;
      case korvane::kLegShortUnderlying: value = p - x; break;
      case korvane::kLegLongCall: value = r.CallPrice - p; break;
      case korvane::kLegShortCall: value = p - r.CallPrice; break;
      case korvane::kLegLongPut: value = r.PutPrice - p; break;
      case korvane::kLegShortPut: value = p - r.PutPrice; break;
      default: break;
    }
    // Per-unit results under 0.01 in size are taken as 0 before they are magnified: 0.004 with
    // quantity 10 and multiplier 1000 would otherwise show as 40.
    if (value > -0.01 && value < 0.01) value = 0;
    sum += leg.Quantity * value;
  }
  return multiply ? sum * Multiplier() : sum;
}

bool QOptionStrategyCtrl::UpdateLegVolatility() {
  korvane::IClientLink* link = Context().clientLink;
  if (!HasUnderlying()) return false;
  const korvane::UnderlyingField last = Field(4);
  // Without a valid price for the underlying the legs keep the volatility they have.
  if (!last.Valid) return false;
  for (int i = 0; i < LegCount(); ++i) {
    korvane::StrategyLeg& leg = strategy_.Legs[i];
    char strike[25];
    StrikeText(leg.Strike, strike);
    const bool call = leg.Kind == korvane::kLegLongCall || leg.Kind == korvane::kLegShortCall;
    // A local receives the result, since the leg's fields are packed and should not be written
    // through a plain pointer.
    double found = leg.Volatility;
    const int failed =
        link ? link->CalcOptionImplied(series_->SeriesNo, strike, last.Value, leg.Price, 0, kRate, call, &found) : 1;
    // When the solver fails or there is no link, the leg takes volatility_, the figure last given
    // to SetDistribution.
    leg.Volatility = failed ? volatility_ : found;
  }
  return true;
}

// ---- Greeks ----

GreeksRecord QOptionStrategyCtrl::ComputeGreeks(double x) const {
  GreeksRecord g;
  korvane::IClientLink* link = Context().clientLink;
  // With no days left, no series or no link, the record is returned as constructed.
  if (!series_ || series_->Days == 0 || !link) return g;
  const int offset = DayOffset();
  double delta = 0, gamma = 0, theta = 0, vega = 0;
  for (int i = 0; i < LegCount(); ++i) {
    const korvane::StrategyLeg& leg = strategy_.Legs[i];
    // The extra byte terminates a code that fills its whole array.
    char code[sizeof leg.Code + 1] = {};
    std::memcpy(code, leg.Code, sizeof leg.Code);
    const korvane::TContractEntry* found[1] = {};
    // Only the count matters: a leg whose code finds no contract is left out of all four sums.
    if (link->GetContracts("", code, found, 1, false) <= 0) continue;
    char strike[25];
    StrikeText(leg.Strike, strike);
    korvane::OptionPriceResult r{};
    link->CalcOptionPrice(series_->SeriesNo, strike, x, leg.Volatility, offset, kRate, &r);
    // Quantity 2 and multiplier 10.75 give 21.5, which weighs 21.
    const double weight = GreeksWeight(leg.Quantity * Multiplier());
    // At a volatility of practically zero only delta is summed.
    const bool full = std::fabs(leg.Volatility) > 0.0001;
    double sign = 0;
    bool call = true;
    switch (leg.Kind) {
      case korvane::kLegLongCall: sign = 1; break;
      case korvane::kLegShortCall: sign = -1; break;
      case korvane::kLegLongPut: sign = 1, call = false; break;
      case korvane::kLegShortPut: sign = -1, call = false; break;
      // This continues the leg loop, not the switch, so legs in the underlying add nothing to the
      // sums.
      default: continue;
    }
    // A short call of weight 10 with a call delta of 0.6 adds -6.
    delta += sign * weight * (call ? r.CallDelta : r.PutDelta);
    if (full) {
      gamma += sign * weight * (call ? r.CallGamma : r.PutGamma);
      theta += sign * weight * (call ? r.CallTheta : r.PutTheta);
      vega += sign * weight * (call ? r.CallVega : r.PutVega);
    }
  }
  g.delta = CleanGreekSum(delta);
  g.gamma = CleanGreekSum(gamma);
  g.theta = CleanGreekSum(theta);
  g.vega = CleanGreekSum(vega);
  return g;
}

void QOptionStrategyCtrl::StoreGreeks(double price, const GreeksRecord& record) {
  curve_[price] = record;
  const double values[4] = {record.delta, record.gamma, record.theta, record.vega};
  for (int g = 0; g < 4; ++g) {
    // The else is sound because BuildGreeksCurve starts both limits at 0: the maximum never lies
    // below the minimum, so no value can pass both.
    if (values[g] > greekMax_[g])
      greekMax_[g] = values[g];
    else if (values[g] < greekMin_[g])
      greekMin_[g] = values[g];
  }
}

void QOptionStrategyCtrl::BuildGreeksCurve() {
  if (!greeksDirty_) return;
  // Lowered before the early return, so a series without days is not retried at each call.
  greeksDirty_ = false;
  curve_.clear();
  // Starting from 0 keeps zero within each Greek's limits.
  for (int g = 0; g < 4; ++g) greekMax_[g] = greekMin_[g] = 0;
  if (!series_ || series_->Days == 0) return;
  const korvane::TCommodityEntry* underlying = UnderlyingCommodity();
  const double span = graphHigh_ - graphLow_;
  for (int i = 0; i <= 25; ++i) {
    // Works outward from the middle, which is taken once, for 51 samples in all. For a graph from
    // 100 to 200 the prices run 150, then 148 and 152, and finally 100 and 200. Prices that round
    // to the same text share one entry.
    for (int side = 0; side < (i == 0 ? 1 : 2); ++side) {
      const double price = side == 0 ? graphLow_ + span * (25 - i) / 50 : graphLow_ + span * (25 + i) / 50;
      const double read = underlying ? RoundTrip(price, underlying) : price;
      StoreGreeks(read, ComputeGreeks(read));
    }
  }
}

// ---- Break-evens and ranges ----

void QOptionStrategyCtrl::FindBreakEvens() {
  const int n = LegCount();
  if (n == 0 || !series_) return;
  breakEvenCount_ = 0;
  double x[korvane::kStrategyLegMax + 2];
  for (int i = 0; i < n; ++i) x[i + 1] = strategy_.Legs[i].Strike;
  // Between neighbouring strikes the expiry profit is a straight line, so once they are sorted
  // each segment can be solved on its own.
  std::sort(x + 1, x + n + 1);
  const int precision = UnderlyingPrecision();
  // The outer points only give the slope beyond the lowest and highest strike. Precision 2 puts
  // them 1 away.
  const double s = 100 * std::pow(10.0, -precision);
  x[0] = x[1] - s;
  x[n + 1] = x[n] + s;
  double y[korvane::kStrategyLegMax + 2];
  for (int i = 0; i <= n + 1; ++i) y[i] = ExpiryProfit(x[i]);
  auto append = [this](double v) {
    if (breakEvenCount_ < 16) breakEvens_[breakEvenCount_++] = v;
  };
  for (int i = 0; i <= n; ++i) {
    const double a = y[i], b = y[i + 1];
    // A segment lying flat on zero has no single crossing.
    if (a == 0 && b == 0) continue;
    if (a * b <= 0) {
      // Interpolates the zero: from -5 at 100 to 5 at 110 it gives 110 - 10 * 5 / 10 = 105.
      append(x[i + 1] - (x[i + 1] - x[i]) * std::fabs(b) / (std::fabs(a) + std::fabs(b)));
    } else if (RoundTo(a - b, precision + 1) != 0) {
      const double cross = (std::fabs(b) * x[i] - std::fabs(a) * x[i + 1]) / (std::fabs(b) - std::fabs(a));
      // The extended line counts only beyond the outermost strikes. A long call with strike 100
      // and price 5 has -5 at 100 and -4 at 101, so it crosses at 105.
      if ((i == 0 && cross < x[1]) || (i == n && cross > x[n])) append(cross);
    }
  }
  // A price at or below zero is not shown as a break-even. Of a pair, the second moves up to fill
  // the first place.
  if (breakEvenCount_ == 1 && breakEvens_[0] <= 0) breakEvenCount_ = 0;
  if (breakEvenCount_ == 2 && breakEvens_[0] <= 0) {
    breakEvens_[0] = breakEvens_[1];
    breakEvenCount_ = 1;
  }
}

void QOptionStrategyCtrl::BuildGraphRange() {
  const int n = LegCount();
  if (n == 0 || !HasUnderlying()) return;
  graphReady_ = true;
  if (n == 1) {
    // Strike 100 and price 5 give a graph from 90 to 110.
    graphLow_ = strategy_.Legs[0].Strike - 2 * strategy_.Legs[0].Price;
    graphHigh_ = strategy_.Legs[0].Strike + 2 * strategy_.Legs[0].Price;
  } else {
    double largest = 0, smallest = 1e15, largestPrice = 0;
    for (int i = 0; i < n; ++i) {
      const korvane::StrategyLeg& leg = strategy_.Legs[i];
      // The spread follows the option legs and the break-evens; a leg in the underlying does not
      // widen it.
      if (leg.Kind == korvane::kLegLongUnderlying || leg.Kind == korvane::kLegShortUnderlying) continue;
      const double strike = leg.Strike, price = leg.Price;  // packed fields: by value
      largest = std::max(largest, strike);
      smallest = std::min(smallest, strike);
      largestPrice = std::max(largestPrice, price);
    }
    for (int i = 0; i < breakEvenCount_; ++i) {
      largest = std::max(largest, breakEvens_[i]);
      smallest = std::min(smallest, breakEvens_[i]);
    }
    if (RoundTo(largest - smallest, UnderlyingPrecision() + 1) != 0) {
      // The spread is extended by its own width on both sides: 100 and 110 give 90 to 120. If it
      // rounds to zero, twice the largest price is used instead.
      graphLow_ = 2 * smallest - largest;
      graphHigh_ = 2 * largest - smallest;
    } else {
      graphLow_ = strategy_.Legs[0].Strike - 2 * largestPrice;
      graphHigh_ = strategy_.Legs[0].Strike + 2 * largestPrice;
    }
  }
  // Expiry profit is piecewise linear, so its extremes lie at the ends or at a strike, and
  // sampling those is enough.
  double m = std::max(std::fabs(ExpiryProfit(graphLow_)), std::fabs(ExpiryProfit(graphHigh_)));
  for (int i = 0; i < n; ++i) {
    const korvane::StrategyLeg& leg = strategy_.Legs[i];
    const bool underlying = leg.Kind == korvane::kLegLongUnderlying || leg.Kind == korvane::kLegShortUnderlying;
    m = std::max(m, underlying ? 0.0 : std::fabs(ExpiryProfit(leg.Strike)));
  }
  // Leaves a margin: a peak of 90 gives an axis from -100 to 100, with zero in the middle.
  profitTop_ = 10 * m / 9;
  profitBottom_ = -10 * m / 9;
  // Clipped only after the peak was measured, so the axis still allows for the unclipped end.
  if (graphLow_ < 0) graphLow_ = 0;
}

void QOptionStrategyCtrl::ApplyRangeAdjust() {
  // The first valid reference price seeds the range. Until there is one, the method returns with
  // pan and zoom still pending.
  if (!rangeSet_) {
    const korvane::UnderlyingField reference = HasUnderlying() ? Field(0) : korvane::UnderlyingField{0, 0};
    if (!reference.Valid) return;
    rangeSet_ = true;
    rangeLow_ = 0.8 * reference.Value;
    rangeHigh_ = 1.2 * reference.Value;
  }
  if (!graphReady_) return;
  const double low = std::min(rangeLow_, graphLow_), high = std::max(rangeHigh_, graphHigh_);
  // Pan moves both ends the same way, zoom moves them oppositely: 80 to 120 becomes 85 to 125 with
  // a pan of 5, and 85 to 115 with a zoom of 5.
  double lo = low + panShift_ + zoomStep_, hi = high + panShift_ - zoomStep_;
  // A step that would bring the low end to zero or make the ends meet is dropped whole. The
  // negated form drops NaN as well.
  if (!(lo > 0) || !(lo < hi)) {
    lo = low;
    hi = high;
  }
  rangeLow_ = graphLow_ = lo;
  rangeHigh_ = graphHigh_ = hi;
  // The merged range may reach past the graph BuildGraphRange measured, so the profit axis grows
  // if either new end needs it.
  const double m = std::fabs(ExpiryProfit(lo));
  if (profitTop_ < m) {
    profitTop_ = 10 * m / 9;
    profitBottom_ = -10 * m / 9;
  }
  const double o = std::fabs(ExpiryProfit(hi));
  if (!(profitTop_ > o)) {
    profitTop_ = 10 * o / 9;
    profitBottom_ = -10 * o / 9;
  }
  // The steps are used up here; otherwise the next Refresh would move the range again.
  panShift_ = 0;
  zoomStep_ = 0;
}

}  // namespace quoteboard
