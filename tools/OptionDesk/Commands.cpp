// The calculate commands, the command line with which the quote board opens
// the calculator on one option, and the writing of results.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "CalcDialog.h"
#include "Texts.h"
#include "platform/Codepage.h"

namespace optiondesk {
namespace {

// A command-line entry as the log shows it: control characters as '?'.
std::string LogText(const std::string& text) {
  std::string out;
  // Reading the bytes as unsigned char keeps UTF-8 bytes of 0x80 and above out of the test below
  // 0x20, where a signed char would be negative. They pass through unchanged, so only control
  // bytes and 0x7f turn into '?'.
  for (unsigned char c : text) out += c < 0x20 || c == 0x7f ? '?' : char(c);
  return out;
}

std::wstring Wide(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }

// The control ids of one side's result boxes. The ids follow no regular step from call to put, so
// the two tables below let the same loops fill either side.
struct ResultBoxes {
  int price, delta, gamma, theta, vega, rho;
};
constexpr ResultBoxes kCallBoxes{kIdCallPrice, kIdCallDelta, kIdCallGamma, kIdCallTheta, kIdCallVega, kIdCallRho};
constexpr ResultBoxes kPutBoxes{kIdPutPrice, kIdPutDelta, kIdPutGamma, kIdPutTheta, kIdPutVega, kIdPutRho};

}  // namespace

// Takes digits with at most one point, and that point between digits: "12.5" passes, while ".5",
// "5.", "-1" and "1e-5" are refused. On false, *value is left as it was.
bool ParseDecimal(const std::string& text, double* value) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  int points = 0;
  for (char c : text) {
    if (c == '.') {
      if (++points > 1) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

// Skips leading blanks, takes one sign and stops at the first character that is no digit: " -12x"
// gives -12. Text without digits gives 0, so a caller that must refuse such text needs a range
// that leaves 0 out.
long ParseInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The test comes before the multiplication, so value is at most 100000000 there and the next
    // step gives at most 1000000009, which fits a 32-bit long.
    if (value > 100000000) break;  // far beyond every range: reading on changes nothing
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// Four decimals, or N/A for infinities, NaN and sizes out of range. The limits also bound the
// text: the longest, -1000000000000.0000, takes 19 characters of the 64.
std::wstring FormatResult(double value) {
  if (!std::isfinite(value) || value >= 1e12 || value < -1e12) return L"N/A";
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%0.4f", value);
  return buffer;
}

// ---- Building a job and showing its results -----------------------------------------

PricingInput CdlgDlg::BuildInput() const {
  PricingInput in;
  in.commodityKind = 'F';
  in.underlyingPrice = underlying_;
  in.strikePrice = strike_;
  // The boxes hold percentages and the pricing input takes fractions: 20 in the volatility box
  // becomes 0.2. ShowResults multiplies by 100 on the way back.
  in.riskFreeRate = ratePercent_ / 100;
  in.volatility = volatilityPercent_ / 100;
  // The narrowing loses nothing for 1 to 7700 days, the range that both RecheckForCalculation and
  // ParseCommandLine enforce before a run.
  in.daysToExpiry = static_cast<std::uint16_t>(wholeDays_);
  in.callMarketPrice = callMarket_;
  in.putMarketPrice = putMarket_;
  in.tolerance = tolerance_;
  in.maxIterations = maxIterations_;
  in.steps = steps_;
  return in;
}

// In results_.values each put value directly follows its call value, so an index plus side (0
// call, 1 put) reaches both. Prices shown without Greeks blank the Greek boxes, so that older
// Greeks do not stay beside new prices.
void CdlgDlg::ShowResults(bool prices, bool implied, bool greeks) {
  const double* v = results_.values;
  if (prices) {
    Put(kIdCallPrice, FormatResult(v[kCallPrice]));
    Put(kIdPutPrice, FormatResult(v[kPutPrice]));
  }
  for (int side : {0, 1}) {
    const ResultBoxes& b = side == 0 ? kCallBoxes : kPutBoxes;
    const int ids[] = {b.delta, b.gamma, b.theta, b.vega, b.rho};
    const int indexes[] = {kCallDelta, kCallGamma, kCallTheta, kCallVega, kCallRho};
    for (int i = 0; i < 5; ++i) {
      if (greeks)
        Put(ids[i], FormatResult(v[indexes[i] + side]));
      else if (prices)
        Put(ids[i], L"");
    }
  }
  if (implied) {
    Put(kIdCallImplied, FormatResult(v[kCallImpliedVolatility] * 100));
    Put(kIdPutImplied, FormatResult(v[kPutImpliedVolatility] * 100));
  }
}

// Both implied volatilities are written, but price and Greeks for one side only, because each
// side's values come from a run at its own volatility.
void CdlgDlg::ShowImpliedResults(bool call) {
  const double* v = results_.values;
  Put(kIdCallImplied, FormatResult(v[kCallImpliedVolatility] * 100));
  Put(kIdPutImplied, FormatResult(v[kPutImpliedVolatility] * 100));
  const int side = call ? 0 : 1;
  const ResultBoxes& b = call ? kCallBoxes : kPutBoxes;
  const int ids[] = {b.price, b.delta, b.gamma, b.theta, b.vega, b.rho};
  const int indexes[] = {kCallPrice, kCallDelta, kCallGamma, kCallTheta, kCallVega, kCallRho};
  for (int i = 0; i < 6; ++i) Put(ids[i], FormatResult(v[indexes[i] + side]));
}

// ---- Calculate commands ----------------------------------------------------------

bool CdlgDlg::RequireFilled(const std::vector<int>& ids) {
  // Stops at the first empty box, so the order of the ids decides which message the user sees. The
  // last text of the chain serves whatever id is not named before it; a further required box needs
  // its own case.
  for (int id : ids) {
    if (!BoxText(id).empty()) continue;
    const wchar_t* text = id == kIdUnderlying   ? L"请输入标的物价格"
                          : id == kIdStrike     ? L"请输入执行价格"
                          : id == kIdRate       ? L"请输入无风险利率"
                          : id == kIdVolatility ? L"请输入波动率"
                          : id == kIdCallMarket ? L"请输入看涨期权价格"
                                                : L"请输入看跌期权价格";
    ShowMessage(text);
    Focus(id);
    return false;
  }
  return true;
}

// A value refused when its box lost the focus is still in the box: each box
// a run reads is checked again, and a refused one is never priced.
bool CdlgDlg::RecheckForCalculation(const std::vector<int>& ids) {
  for (int id : ids) {
    // Each id passed in must have a range, since the pointer is dereferenced below.
    const Range* range = RangeOf(id);
    std::wstring text = BoxText(id);
    if (text.empty()) {
      // Only the three advanced boxes have a default to restore. Other empty boxes are skipped
      // here, which is why the callers run RequireFilled first.
      const wchar_t* restore = id == kIdSteps ? L"50" : id == kIdMaxIterations ? L"35" : id == kIdTolerance ? L"1e-5" : nullptr;
      if (!restore) continue;
      Put(id, restore);
      text = restore;
    }
    // The value is stored before its range is checked, so after a false return a member may hold
    // the refused value. The caller must then leave without building a job.
    StoreBoxValue(id, text);
    const double value =
        range->integer ? double(std::wcstol(text.c_str(), nullptr, 10)) : std::wcstod(text.c_str(), nullptr);
    if (!CheckRange(text, value, range->min, range->max)) {
      Focus(id);
      return false;
    }
  }
  // The day count can come from the days box or from the dates, so it is checked once here and not
  // through the list of boxes. The focus goes to the input that is in use.
  if (wholeDays_ < 1 || wholeDays_ > 7700) {
    ShowMessage(RangeMessage(1, 7700));
    Focus(validDays_ ? kIdDays : kIdExpiryDate);
    return false;
  }
  return true;
}

void CdlgDlg::OnCalculate() {
  // The order of the three checks counts: the range check passes over empty required boxes, so
  // RequireFilled has to come before it. The first failure ends the run with results_ untouched.
  if (!ExchangeDays() || !RequireFilled({kIdUnderlying, kIdStrike, kIdRate, kIdVolatility}) ||
      !RecheckForCalculation({kIdUnderlying, kIdStrike, kIdRate, kIdVolatility, kIdSteps, kIdMaxIterations,
                              kIdTolerance})) {
    Notify();
    return;
  }
  PricingResult run;
  const PricingInput in = BuildInput();
  model_ == 0 ? PriceAmerican(in, &run) : PriceEuropean(in, &run);
  // Copies only the values before the implied volatilities, so those of an earlier implied run
  // stay in results_. This depends on kCallImpliedVolatility following all prices and Greeks in
  // the index order.
  for (int i = 0; i < kCallImpliedVolatility; ++i) results_.values[i] = run.values[i];
  computed_ = true;
  ShowResults(true, false, true);
  Notify();
}

void CdlgDlg::OnCalculateImplied() {
  if (!ExchangeDays() ||
      !RequireFilled({kIdCallMarket, kIdPutMarket, kIdUnderlying, kIdStrike, kIdRate, kIdVolatility}) ||
      !RecheckForCalculation({kIdCallMarket, kIdPutMarket, kIdUnderlying, kIdStrike, kIdRate, kIdVolatility, kIdSteps,
                              kIdMaxIterations, kIdTolerance})) {
    Notify();
    return;
  }
  // Not const as in OnCalculate: the search runs on the volatility from the box, then the loop
  // below replaces it with each side's result.
  PricingInput in = BuildInput();
  PricingResult run;
  model_ == 0 ? ImpliedAmerican(in, &run) : ImpliedEuropean(in, &run);
  results_.values[kCallImpliedVolatility] = run.values[kCallImpliedVolatility];
  results_.values[kPutImpliedVolatility] = run.values[kPutImpliedVolatility];
  // The value runs happen at a failed search's -2 as well: its boxes then
  // show -200.0000 and the values computed there.
  for (int side : {0, 1}) {
    // A fraction straight from the search, so it goes into the input without the division by 100
    // that BuildInput does.
    in.volatility = results_.values[kCallImpliedVolatility + side];
    model_ == 0 ? PriceAmerican(in, &run) : PriceEuropean(in, &run);
    // Steps by two from side, so the run at the call's volatility fills the even indexes (call
    // values) and the run at the put's volatility the odd ones. Copying everything would let the
    // second run overwrite the call values with ones at the wrong volatility.
    for (int i = side; i < kCallImpliedVolatility; i += 2) results_.values[i] = run.values[i];
    ShowImpliedResults(side == 0);
  }
  computed_ = true;
  Notify();
}

// ---- Command line ---------------------------------------------------------------------

void ApplyLanguageEntry(const std::vector<std::string>& args) {
  // 0 stands for no language requested and is also passed on when entry 14 is absent, unreadable
  // or outside 1 to 65535.
  std::uint16_t requested = 0;
  if (args.size() >= 15) {
    const long L = ParseInteger(args[14]);
    if (L > 0 && L <= 0xFFFF) requested = static_cast<std::uint16_t>(L);
  }
  SetRequestedLanguage(requested);
}

std::wstring EntryName(int entry) {
  const std::uint16_t language = InterfaceLanguage();
  // The two Chinese languages, 2052 and 1028, take the full-width comma without a space.
  const std::wstring comma = language == 2052 || language == 1028 ? L"，" : L", ";
  switch (entry) {
    case 2: return ControlLabel(kIdModel, language);
    case 3: return LoadText(kTextRunKind);
    case 4: return ControlLabel(kIdUnderlying, language);
    case 5: return ControlLabel(kIdStrike, language);
    case 6: return ControlLabel(kIdValidDays, language);
    case 7: return ControlLabel(kIdRate, language);
    case 8: return ControlLabel(kIdVolatility, language);
    case 9: return ControlLabel(kIdSteps, language);
    // Both market price boxes share one label, so the side is added to tell them apart: "Option
    // Price, Call" for entry 10 and "Option Price, Put" for entry 11.
    case 10: return ControlLabel(kIdCallMarket, language) + comma + HeadingText(Heading::Call, language);
    case 11: return ControlLabel(kIdPutMarket, language) + comma + HeadingText(Heading::Put, language);
    case 12: return ControlLabel(kIdMaxIterations, language);
    case 13: return ControlLabel(kIdTolerance, language);
    case 14: return LoadText(kTextLanguage);
    default: return {};
  }
}

// The quote board passes 14 entries, each one entry ("" for a strike it does
// not know), in the order both sides agree on. A refused entry is named in a
// message box; the dialog keeps what was applied and computes nothing.
bool CdlgDlg::ParseCommandLine() {
  // args_[0] is not counted as an entry, so entry n is args_[n] and exists only when count is
  // greater than n.
  const int count = int(args_.size());
  startLog_ = "OptionDesk started with " + std::to_string(count - 1) + " entries:";
  for (int i = 1; i < count; ++i) startLog_ += " [" + std::to_string(i) + "] \"" + LogText(args_[i]) + "\"";

  // Logs and shows the refusal and returns false, so that a caller can return its result directly.
  // The entry may be a missing one, with an index equal to count; it is then shown with the text
  // for an empty entry.
  const auto refuse = [&](int entry, bool range, double minimum, double maximum) {
    const std::string given = entry < count ? args_[entry] : std::string();
    // A long entry is cut to fit the message (the log keeps it whole).
    const std::wstring shown = given.empty() ? LoadText(kTextEmpty) : Wide(given).substr(0, 200);
    wchar_t buffer[1024] = {};
    std::swprintf(buffer, 1024, LoadText(kTextStartArgument).c_str(), entry, EntryName(entry).c_str(), shown.c_str());
    std::wstring message = buffer;
    if (range) message += L"\n" + RangeMessage(minimum, maximum);
    startLog_ += "; refused entry " + std::to_string(entry) + " \"" + LogText(given) + "\"";
    ShowMessage(message);
    return false;
  };
  // Entries 1 to 8 are required and those from 9 on are optional. The number refused is the first
  // missing one: with six entries count is 7, and entry 7 is named.
  if (count < 9) return refuse(count, false, 0, 0);

  const long model = ParseInteger(args_[2]);
  if (model != 0 && model != 1) {
    // A valid model is set before the refusal, since the dialog stays open and can still be used
    // for calculation by hand. The run kind below is treated the same way.
    model_ = 0;
    return refuse(2, true, 0, 1);
  }
  model_ = int(model);
  const long kind = ParseInteger(args_[3]);
  if (kind != 1 && kind != 2) {
    runKind_ = 1;
    return refuse(3, true, 1, 2);
  }
  runKind_ = int(kind);

  // A decimal entry into its box: syntax first, then the range.
  const auto decimal = [&](int entry, int id, double minimum, double maximum, bool* zero) {
    double value = 0;
    if (!ParseDecimal(args_[entry], &value)) return refuse(entry, false, 0, 0);
    // Tested before the range, whose minimum would refuse 0. With a zero pointer the entry is
    // accepted but neither the box nor its stored value changes.
    if (zero && value == 0) {
      *zero = true;
      return true;
    }
    if (value < minimum || value > maximum) return refuse(entry, true, minimum, maximum);
    Put(id, Wide(args_[entry]));
    StoreBoxValue(id, Wide(args_[entry]));
    return true;
  };
  const auto integer = [&](int entry, int id, long minimum, long maximum) {
    const long value = ParseInteger(args_[entry]);
    if (value < minimum || value > maximum) return refuse(entry, true, double(minimum), double(maximum));
    // The box shows the entry as it was passed, while the stored value comes from the parsed
    // number: "0050" is shown as such and stored as 50.
    Put(id, Wide(args_[entry]));
    StoreBoxValue(id, std::to_wstring(value));
    return true;
  };

  // An empty strike fails the syntax check in ParseDecimal, so it is refused without a range line
  // and the later entries are not applied.
  if (!decimal(4, kIdUnderlying, 1e-6, 1e12, nullptr) || !decimal(5, kIdStrike, 1e-6, 1e12, nullptr)) return false;
  const long days = ParseInteger(args_[6]);
  if (days < 1 || days > 7700) return refuse(6, true, 1, 7700);
  // Puts the dialog in the state where the days box rules: days and unit enabled, both dates
  // disabled. The expiry date is derived from the count, so 30 days put it 2592000 seconds after
  // now_.
  validDays_ = true;
  Enable(kIdDays, true);
  Enable(kIdDaysUnit, true);
  daysUnit_ = 0;
  Put(kIdDays, Wide(args_[6]));
  wholeDays_ = int(days);
  daysValue_ = double(days);
  expiry_ = now_ + std::time_t(days) * 86400;
  Put(kIdExpiryDate, DateText(expiry_));
  Enable(kIdBeginDate, false);
  Enable(kIdExpiryDate, false);
  if (!decimal(7, kIdRate, 0, 100000, nullptr) || !decimal(8, kIdVolatility, 1e-7, 100.99999, nullptr)) return false;
  // The count test comes first in each of these conditions, so an entry that was not passed is
  // never read and its box keeps its value.
  if (count > 9 && !integer(9, kIdSteps, 20, 2000)) return false;
  // A market price of 0 is the grid's untraded option (no last price, no
  // second price): the box keeps its 10, as the grid itself sends without a price.
  for (int entry : {10, 11}) {
    if (count <= entry) break;
    bool untraded = false;
    if (!decimal(entry, entry == 10 ? kIdCallMarket : kIdPutMarket, 1e-6, 1e12, &untraded)) return false;
    if (untraded)
      startLog_ += "; entry " + std::to_string(entry) + " reads as 0 (an untraded option): its box keeps " +
                   platform::FromWide(BoxText(entry == 10 ? kIdCallMarket : kIdPutMarket), platform::kCodePageUtf8);
  }
  if (count > 12 && !integer(12, kIdMaxIterations, 15, 100)) return false;
  if (count > 13 && !decimal(13, kIdTolerance, 1e-9, 1, nullptr)) return false;
  // Only checks that the entry reads as a number other than 0; the language itself is set by
  // ApplyLanguageEntry.
  if (count > 14 && ParseInteger(args_[14]) == 0) return refuse(14, false, 0, 0);
  startLog_ += "; all entries taken";
  return true;
}

// Kind 1 shows prices and Greeks; kind 2 computes the implied volatilities
// of the market prices as button 1029 does and shows the values at them.
void CdlgDlg::StartUpRun() {
  // Kind 2 goes through the button's own path with all its checks. Kind 1 prices the stored
  // members without reading the boxes again and without calling Notify, so ParseCommandLine must
  // have accepted the entries first.
  if (runKind_ == 2) {
    OnCalculateImplied();
    return;
  }
  PricingResult run;
  const PricingInput in = BuildInput();
  model_ == 0 ? PriceAmerican(in, &run) : PriceEuropean(in, &run);
  for (int i = 0; i < kCallImpliedVolatility; ++i) results_.values[i] = run.values[i];
  computed_ = true;
  ShowResults(true, false, true);
}

}  // namespace optiondesk
