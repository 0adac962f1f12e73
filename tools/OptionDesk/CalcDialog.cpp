// The dialog's controls, their defaults, the keystroke filter, the check made
// when a box loses the focus, dates and days, and the "Advanced" toggle.
#include "CalcDialog.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <utility>

#include "Texts.h"

namespace optiondesk {
namespace {

// Days are fixed spans of seconds here: adding 252 of them moves a time on by 252 * 86400 =
// 21772800 seconds.
constexpr std::time_t kSecondsPerDay = 86400;

// The range test needs the ids from kIdCallPrice to kIdPutRho to stay contiguous, with nothing but
// result boxes between them. A new control numbered inside that span would become untypable
// through SetBoxText.
bool IsResultBox(int id) { return (id >= kIdCallPrice && id <= kIdPutRho) || id == kIdCallImplied || id == kIdPutImplied; }

// The days box and the tolerance box are not listed. FilterChar gives the tolerance box its own
// rule and lets every character into the days box, whose text is judged by ReadNumber on leaving.
bool IsFilteredNumberBox(int id) {
  switch (id) {
    case kIdUnderlying: case kIdStrike: case kIdRate: case kIdVolatility: case kIdCallMarket: case kIdPutMarket:
    case kIdDividend: case kIdSteps: case kIdMaxIterations:
      return true;
    default:
      return false;
  }
}

std::wstring Printf(const wchar_t* format, double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, format, value);
  return buffer;
}

// Whole-text decimal reading of a box (the days box's data exchange): blanks
// around a number are allowed, anything else is not a number.
bool ReadNumber(const std::wstring& text, double* value) {
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  const double v = std::wcstod(begin, &end);
  // An end pointer that has not moved means nothing was converted, as with an empty text. "12 "
  // passes with 12, "12x" stops at the x and fails below, and "inf" converts but fails the finite
  // test.
  if (end == begin) return false;
  while (*end == L' ' || *end == L'\t') ++end;
  if (*end != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

CdlgDlg::CdlgDlg(std::vector<std::string> args, std::time_t now)
    : args_(std::move(args)), now_(now), begin_(now), expiry_(now + 252 * kSecondsPerDay), dividendDate_(now) {
  // Indexing creates the entry, so each control of the layout starts with an empty text and
  // enabled.
  for (const ControlEntry& c : DialogControls()) boxes_[c.id];
}

std::wstring CdlgDlg::DateText(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buffer;
}

void CdlgDlg::InitControls() {
  const struct {
    int id;
    const wchar_t* text;
  } defaults[] = {{kIdUnderlying, L"600"}, {kIdStrike, L"600"}, {kIdRate, L"3"},       {kIdVolatility, L"20"},
                  {kIdDividend, L"0"},    {kIdCallMarket, L"10"}, {kIdPutMarket, L"10"}, {kIdSteps, L"50"},
                  {kIdMaxIterations, L"35"}, {kIdTolerance, L"1e-5"}};
  for (const auto& d : defaults) Put(d.id, d.text);
  // These members repeat the texts put into the boxes above. Change a default in both places, or a
  // calculation and the display would start from different values.
  underlying_ = strike_ = 600;
  ratePercent_ = 3;
  volatilityPercent_ = 20;
  dividend_ = 0;
  callMarket_ = putMarket_ = 10;
  steps_ = 50;
  maxIterations_ = 35;
  tolerance_ = 1e-5;
  contractType_ = model_ = daysUnit_ = dividendPeriod_ = 0;
  begin_ = now_;
  dividendDate_ = now_;
  // The expiry is derived from begin_ and the day count, so the three agree from the start: with
  // wholeDays_ at 252 it lies 252 days after now_.
  expiry_ = now_ + std::time_t(wholeDays_) * kSecondsPerDay;
  Put(kIdBeginDate, DateText(begin_));
  Put(kIdExpiryDate, DateText(expiry_));
  Put(kIdDividendDate, DateText(dividendDate_));
  Put(kIdDays, std::to_wstring(wholeDays_));
  // At first the dates are the input and the days box only mirrors them. OnValidDays swaps which
  // side is enabled.
  validDays_ = false;
  Enable(kIdDays, false);
  Enable(kIdDaysUnit, false);
  compact_ = true;
  // The command line comes after the defaults, so that it has the last word over them. Entry 0 is
  // the program, hence the test for more than one, and StartUpRun is reached only when parsing
  // succeeds.
  if (args_.size() > 1 && ParseCommandLine()) StartUpRun();
  Notify();
}

const std::wstring& CdlgDlg::BoxText(int id) const {
  // The result is a reference, so an unknown id needs an empty string that outlives the call.
  static const std::wstring kNone;
  const auto it = boxes_.find(id);
  return it == boxes_.end() ? kNone : it->second.text;
}

bool CdlgDlg::IsEnabled(int id) const {
  const auto it = boxes_.find(id);
  return it != boxes_.end() && it->second.enabled;
}

// Neither Put nor Enable notifies the view. Callers finish their whole change first and call
// Notify once at the end.
void CdlgDlg::Put(int id, const std::wstring& text) { boxes_[id].text = text; }
void CdlgDlg::Enable(int id, bool enabled) { boxes_[id].enabled = enabled; }

// The order of the items fixes the meaning of the stored selections: index 1 of the days unit is
// the year, which OnLeaveDays and OnDateCloseUp rely on.
std::vector<std::wstring> CdlgDlg::ListItems(int id) const {
  std::vector<int> numbers;
  switch (id) {
    case kIdContractType: numbers = {kTextFutures, kTextStock, kTextIndex}; break;
    case kIdModel: numbers = {kTextModelBaw, kTextModelEuropean}; break;
    case kIdDaysUnit: numbers = {kTextDay, kTextYear}; break;
    case kIdDividendPeriod: numbers = {kTextMonth, kTextQuarter, kTextHalfYear, kTextYear}; break;
    default: break;
  }
  std::vector<std::wstring> items;
  for (int n : numbers) items.push_back(LoadText(n));
  return items;
}

int CdlgDlg::ListSelection(int id) const {
  switch (id) {
    case kIdContractType: return contractType_;
    case kIdModel: return model_;
    case kIdDaysUnit: return daysUnit_;
    case kIdDividendPeriod: return dividendPeriod_;
    default: return -1;
  }
}

void CdlgDlg::ShowMessage(const std::wstring& text) {
  // The message is recorded before the sink runs, so a sink that looks at Messages() already finds
  // it there.
  messages_.push_back(text);
  if (MessageSink) MessageSink(text, LoadText(kTextCaption));
}

// ---- Keys -----------------------------------------------------------------------

// Only digits, '.', Backspace and Delete in the number boxes ('e' and '-' too
// in the tolerance box). The whole character is tested: a wide character
// whose low byte happens to be a digit is not one.
bool CdlgDlg::FilterChar(int id, wchar_t ch) const {
  const bool number = IsFilteredNumberBox(id);
  if (!number && id != kIdTolerance) return true;
  if ((ch >= L'0' && ch <= L'9') || ch == L'.' || ch == 8 || ch == 127) return true;
  return id == kIdTolerance && (ch == L'e' || ch == L'-');
}

bool CdlgDlg::SwallowKeyDown(int id, unsigned vkey) const {
  if (IsResultBox(id)) return true;
  return vkey == 13 || vkey == 27;  // Enter and Esc close nothing
}

void CdlgDlg::SetBoxText(int id, const std::wstring& text) {
  // Typing can't alter a result. The dialog's own writes go through Put, which has no such guard.
  if (IsResultBox(id)) return;
  Put(id, text);
}

// ---- Ranges -------------------------------------------------------------------------

const CdlgDlg::Range* CdlgDlg::RangeOf(int id) {
  // The map is built once and never changed, so the pointers handed out stay valid. A box without
  // an entry, such as the dividend, yields null and OnLeaveBox then does nothing.
  static const std::map<int, Range> ranges = {
      {kIdUnderlying, {1e-6, 1e12, false}}, {kIdStrike, {1e-6, 1e12, false}},  {kIdRate, {0, 100000, false}},
      {kIdVolatility, {1e-7, 100.99999, false}}, {kIdCallMarket, {0, 1e12, false}}, {kIdPutMarket, {0, 1e12, false}},
      {kIdSteps, {20, 2000, true}},        {kIdMaxIterations, {15, 100, true}}, {kIdTolerance, {1e-9, 1, false}},
  };
  const auto it = ranges.find(id);
  return it == ranges.end() ? nullptr : &it->second;
}

std::wstring CdlgDlg::RangeMessage(double minimum, double maximum) const {
  return LoadText(kTextRangeFrom) + Printf(L"%f", minimum) + LoadText(kTextRangeAnd) + Printf(L"%f", maximum) +
         LoadText(kTextRangeEnd);
}

// Checks run from syntax to range and stop at the first failure, so at most one message appears.
// The text is needed beside the value because "1.2.3" converts to 1.2, which may well be in range.
// Both limits are inclusive.
bool CdlgDlg::CheckRange(const std::wstring& text, double value, double minimum, double maximum) {
  std::size_t points = 0;
  for (wchar_t c : text) points += c == L'.';
  if (points > 1) {
    ShowMessage(LoadText(kTextMalicious));
    return false;
  }
  if (!text.empty() && text.back() == L'.') {
    ShowMessage(LoadText(kTextLastDecimalPoint));
    return false;
  }
  if (minimum <= value && value <= maximum) return true;
  ShowMessage(RangeMessage(minimum, maximum));
  return false;
}

// Conversion takes the longest leading number, and a text without one gives 0. The integer boxes
// use the second reading: "50.7" stores 50 steps. The tolerance needs the first, since "1e-5" read
// as an integer would be 1.
void CdlgDlg::StoreBoxValue(int id, const std::wstring& text) {
  const double d = std::wcstod(text.c_str(), nullptr);
  const long n = std::wcstol(text.c_str(), nullptr, 10);
  switch (id) {
    case kIdUnderlying: underlying_ = d; break;
    case kIdStrike: strike_ = d; break;
    case kIdRate: ratePercent_ = d; break;
    case kIdVolatility: volatilityPercent_ = d; break;
    case kIdCallMarket: callMarket_ = d; break;
    case kIdPutMarket: putMarket_ = d; break;
    case kIdTolerance: tolerance_ = d; break;
    case kIdSteps: steps_ = int(n); break;
    case kIdMaxIterations: maxIterations_ = int(n); break;
    default: break;
  }
}

void CdlgDlg::OnLeaveBox(int id) {
  const Range* range = RangeOf(id);
  if (!range) return;
  std::wstring text = BoxText(id);
  if (text.empty()) {
    // Only steps, iterations and tolerance get their default back when emptied. Any other box
    // stays empty, stores 0 and raises no range message.
    const wchar_t* restore = id == kIdSteps ? L"50" : id == kIdMaxIterations ? L"35" : id == kIdTolerance ? L"1e-5" : nullptr;
    if (restore) {
      Put(id, restore);
      text = restore;
    }
    StoreBoxValue(id, text);
    Notify();
    return;
  }
  StoreBoxValue(id, text);
  // Integer boxes are checked on the truncated number that was stored: "19.9" steps counts as 19
  // and fails the minimum of 20. A failed check sends the focus back but leaves the stored value
  // as typed.
  const double value = range->integer ? double(std::wcstol(text.c_str(), nullptr, 10)) : std::wcstod(text.c_str(), nullptr);
  if (!CheckRange(text, value, range->min, range->max)) Focus(id);
  Notify();
}

// The days box's data exchange: a text that is no number gets the
// platform's prompt and changes nothing.
bool CdlgDlg::ExchangeDays() {
  double value = 0;
  if (!ReadNumber(BoxText(kIdDays), &value)) {
    ShowMessage(LoadText(kTextEnterNumber));
    Focus(kIdDays);
    return false;
  }
  daysValue_ = value;
  return true;
}

void CdlgDlg::OnLeaveDays() {
  if (!ExchangeDays()) {
    Notify();
    return;
  }
  const bool years = daysUnit_ == 1;
  // A year counts as 365 days and the fraction is cut: 0.5 years gives 182.5, so 182 whole days.
  // The check below applies to the number as typed, in its own unit, so 20 years (7300 days) is
  // the most in years against 7700 in days.
  wholeDays_ = int(std::trunc(years ? daysValue_ * 365 : daysValue_));
  if (!CheckRange(BoxText(kIdDays), daysValue_, years ? 1e-5 : 1, years ? 20 : 7700)) {
    Focus(kIdDays);
  } else {
    expiry_ = begin_ + std::time_t(wholeDays_) * kSecondsPerDay;
    Put(kIdExpiryDate, DateText(expiry_));
  }
  Notify();
}

void CdlgDlg::OnValidDays(bool checked) {
  validDays_ = checked;
  Focus(kIdValidDays);
  Enable(kIdDays, checked);
  Enable(kIdDaysUnit, checked);
  Enable(kIdBeginDate, !checked);
  Enable(kIdExpiryDate, !checked);
  // This second focus request replaces the first. The target has been enabled just above in the
  // checked case, which a view needs before it can move the focus there.
  Focus(checked ? kIdDays : kIdUnderlying);
  Notify();
}

void CdlgDlg::OnDateCloseUp(int id, std::time_t picked) {
  if (id == kIdBeginDate)
    begin_ = picked;
  else if (id == kIdExpiryDate)
    expiry_ = picked;
  else
    return;
  Put(id, DateText(picked));
  // An expiry before the begin date gives zero or a negative count and fails the minimum of 1. In
  // that case the picked date stays, but wholeDays_ and the days box keep their former values.
  const long long days = (long long)(expiry_ - begin_) / kSecondsPerDay;  // toward zero
  daysValue_ = double(days);
  if (!CheckRange(Printf(L"%f", daysValue_), daysValue_, 1, 7700)) {
    Focus(id);
  } else {
    wholeDays_ = int(days);
    if (daysUnit_ == 0) {
      Put(kIdDays, std::to_wstring(wholeDays_));
    } else {
      daysValue_ = days / 365.0;
      Put(kIdDays, Printf(L"%0.2f", daysValue_));
    }
  }
  Notify();
}

// The box is rewritten from wholeDays_, not from its own rounded text, so switching units back and
// forth loses nothing: 252 shows as 0.6904 in years and as 252 again in days.
void CdlgDlg::OnDaysUnitChange(int unit) {
  if (unit != 0 && unit != 1) return;
  daysUnit_ = unit;
  if (unit == 0) {
    Put(kIdDays, std::to_wstring(wholeDays_));
  } else {
    daysValue_ = wholeDays_ / 365.0;
    Put(kIdDays, Printf(L"%0.4f", daysValue_));
  }
  Notify();
}

void CdlgDlg::OnModelChange(int item) {
  if (item == 0 || item == 1) model_ = item;
  Notify();
}

void CdlgDlg::OnListChoice(int id, int item) {
  // An id that is not a list has no items, so the range test below rejects every choice for it.
  const int count = int(ListItems(id).size());
  if (item < 0 || item >= count) return;
  if (id == kIdContractType) contractType_ = item;
  if (id == kIdDividendPeriod) dividendPeriod_ = item;
  Notify();
}

void CdlgDlg::OnAdvanced() {
  compact_ = !compact_;
  Notify();
}

}  // namespace optiondesk
