// CdlgDlg, the calculator's only window: the option inputs, the call and put
// results and the advanced numerical settings, with the keystroke filter,
// the check made when a box loses the focus, the coupling of begin date,
// expiry date and days, the calculate commands and the command line with
// which the quote board opens it on one option.
//
// This class holds the dialog's values and its controls' state (texts,
// enabled flags, list choices, the focus); CalcForm draws it on a VornLib
// form and feeds it the user's input. Messages go through ShowMessage.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogLayout.h"
#include "OptionPricing.h"

namespace optiondesk {

// Decimal syntax of the command line: digits and at most one '.', which is
// neither first nor last; no sign, no exponent, not empty.
bool ParseDecimal(const std::string& text, double* value);
// Integer syntax: optional leading blanks and sign, digits up to the first
// other character; no digits reads as 0.
long ParseInteger(const std::string& text);
// "%0.4f", or "N/A" at or beyond +-1e12 and for a value that is not finite.
std::wstring FormatResult(double value);

// Entry 14 of a command line of at least 15 entries, read as an integer,
// becomes the requested language (0 when absent, 0 or not a 16-bit value).
void ApplyLanguageEntry(const std::vector<std::string>& args);
// The name of a command-line entry in the interface language: its box's
// label in the template (for 10 and 11 "Option Price" and its column).
std::wstring EntryName(int entry);

class CdlgDlg {
 public:
  // now: the begin time; args: the command line as given (entry 0 the program).
  CdlgDlg(std::vector<std::string> args, std::time_t now);
  virtual ~CdlgDlg() = default;

  // Defaults, lists, dates, the compact size, then the command line
  // (and the start-up run when it parses).
  void InitControls();

  // ---- Input from the view ------------------------------------------------
  // A character typed into the focused control: false when it is filtered out.
  bool FilterChar(int id, wchar_t ch) const;
  // A key-down in the focused control: true when it is swallowed (any key in
  // a result box, Enter and Esc anywhere).
  bool SwallowKeyDown(int id, unsigned vkey) const;
  void SetBoxText(int id, const std::wstring& text);  // typing, as the box holds it
  void OnLeaveBox(int id);
  void OnLeaveDays();
  void OnValidDays(bool checked);
  // A day picked in, or the calendar of, 1005 or 1008 closed.
  void OnDateCloseUp(int id, std::time_t picked);
  void OnDaysUnitChange(int unit);  // 0 day, 1 year
  void OnModelChange(int item);
  // Contract type and dividend period: shown and kept, read by no computation.
  void OnListChoice(int id, int item);
  void OnAdvanced();
  void OnCalculate();
  void OnCalculateImplied();

  // ---- State the view shows -------------------------------------------------
  const std::wstring& BoxText(int id) const;
  bool IsEnabled(int id) const;
  // The control the dialog last gave the focus to, and a count of such
  // moves (the view moves the focus only when the count changed).
  int FocusId() const { return focus_; }
  unsigned FocusMoves() const { return focusMoves_; }
  int Model() const { return model_; }
  int RunKind() const { return runKind_; }
  int DaysUnit() const { return daysUnit_; }
  bool ValidDaysChecked() const { return validDays_; }
  bool Compact() const { return compact_; }
  int WholeDays() const { return wholeDays_; }
  std::time_t BeginTime() const { return begin_; }
  std::time_t ExpiryTime() const { return expiry_; }
  const PricingResult& Results() const { return results_; }
  // The list's items in the interface language.
  std::vector<std::wstring> ListItems(int id) const;
  int ListSelection(int id) const;
  // Messages shown so far (text; the caption is string 147).
  const std::vector<std::wstring>& Messages() const { return messages_; }
  // The start's log line: each entry read, the first one refused, the notes.
  const std::string& StartLog() const { return startLog_; }
  bool Computed() const { return computed_; }
  // Called for every message after it is recorded (the view shows it).
  std::function<void(const std::wstring& text, const std::wstring& caption)> MessageSink;
  // Called after any change of the state the view shows.
  std::function<void()> Changed;

  // The date text of a picker ("%04d-%02d-%02d", local time).
  static std::wstring DateText(std::time_t t);

 protected:
  virtual void ShowMessage(const std::wstring& text);

 private:
  struct Box {
    std::wstring text;
    bool enabled = true;
  };
  struct Range {
    double min, max;
    bool integer;
  };
  static const Range* RangeOf(int id);
  bool CheckRange(const std::wstring& text, double value, double minimum, double maximum);
  std::wstring RangeMessage(double minimum, double maximum) const;
  void Put(int id, const std::wstring& text);
  void Enable(int id, bool enabled);
  void Focus(int id) {
    focus_ = id;
    ++focusMoves_;
  }
  void StoreBoxValue(int id, const std::wstring& text);
  bool ExchangeDays();
  PricingInput BuildInput() const;
  bool RecheckForCalculation(const std::vector<int>& ids);
  bool RequireFilled(const std::vector<int>& ids);
  void ShowResults(bool prices, bool implied, bool greeks);
  void ShowImpliedResults(bool call);
  bool ParseCommandLine();
  void StartUpRun();
  void Notify() {
    if (Changed) Changed();
  }

  std::vector<std::string> args_;
  std::map<int, Box> boxes_;
  int focus_ = kIdUnderlying;
  unsigned focusMoves_ = 0;
  // Values as the boxes last gave them.
  double underlying_ = 600, strike_ = 600, ratePercent_ = 3, volatilityPercent_ = 20;
  double callMarket_ = 10, putMarket_ = 10, tolerance_ = 1e-5, dividend_ = 0;
  int steps_ = 50, maxIterations_ = 35;
  double daysValue_ = 252;
  int wholeDays_ = 252;
  std::time_t now_, begin_, expiry_, dividendDate_;
  bool validDays_ = false;
  int daysUnit_ = 0, model_ = 0, runKind_ = 0, contractType_ = 0, dividendPeriod_ = 0;
  bool compact_ = false;
  PricingResult results_;
  std::vector<std::wstring> messages_;
  std::string startLog_;
  bool computed_ = false;
};

}  // namespace optiondesk
