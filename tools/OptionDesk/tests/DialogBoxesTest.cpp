// The dialog's boxes: the keystroke filter, the check when a box loses the
// focus, days and dates, the calculate commands (which check every box they
// read again) and the result display.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CalcDialog.h"
#include "DialogFixture.h"
#include "Texts.h"

namespace optiondesk {
namespace {

using Boxes = testing::DialogTest;

// Leaves a box with a text typed into it; the messages it caused.
std::vector<std::wstring> Leave(CdlgDlg& d, int id, const std::wstring& text) {
  // The dialog collects messages over its whole life; remembering the count lets the helper return
  // just those this step caused.
  const std::size_t before = d.Messages().size();
  d.SetBoxText(id, text);
  // The days box has its own leave handler, which also updates the expiry date.
  if (id == kIdDays)
    d.OnLeaveDays();
  else
    d.OnLeaveBox(id);
  // The result is a copy, so it stays valid when a later Open destroys the dialog.
  return {d.Messages().begin() + long(before), d.Messages().end()};
}

TEST_F(Boxes, FormatAndRangeChecksWhenABoxIsLeft) {
  struct Case {
    int id;
    std::wstring text;
    std::wstring message;  // empty: passes
    std::wstring after;    // the box's text afterwards
  };
  // The form is checked first and the range after it. For example .5 is well formed in both boxes,
  // passes as a tolerance, but fails as steps because it is below 20. An emptied steps, iterations
  // or tolerance box gets its default back, while the underlying stays empty without a message.
  const Case cases[] = {
      {kIdUnderlying, L"1.2.3", L"恶意数据", L"1.2.3"},
      {kIdUnderlying, L"12.", L"最后一位不能是小数点", L"12."},
      {kIdTolerance, L".5", L"", L".5"},
      {kIdTolerance, L"1e-5", L"", L"1e-5"},
      {kIdSteps, L"2001", L"输入数据在20.000000到2000.000000之间", L"2001"},
      {kIdSteps, L"2000", L"", L"2000"},
      {kIdSteps, L"20.5", L"", L"20.5"},
      {kIdSteps, L".5", L"输入数据在20.000000到2000.000000之间", L".5"},
      {kIdSteps, L"", L"", L"50"},
      {kIdMaxIterations, L"", L"", L"35"},
      {kIdTolerance, L"", L"", L"1e-5"},
      {kIdUnderlying, L"", L"", L""},
      {kIdVolatility, L"101", L"输入数据在0.000000到100.999990之间", L"101"},
      {kIdCallMarket, L"0", L"", L"0"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new dialog, so no text or focus carries over; language 2052 selects
    // the Chinese messages.
    CdlgDlg& d = Open(GridEntries("600", "10", "10", "2052"));
    const auto messages = Leave(d, c.id, c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(messages.empty()) << c.id;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.id;
      EXPECT_EQ(messages[0], c.message);
      // The focus goes back to the refused box and its text is kept, so the user can correct it in
      // place.
      EXPECT_EQ(d.FocusId(), c.id);
    }
    EXPECT_EQ(d.BoxText(c.id), c.after) << c.id;
  }
}

// 20.5 steps lie within the range, so neither leaving the box nor calculating objects to the
// fraction.
TEST_F(Boxes, StepsTakeTheIntegerPartAndAnEmptyUnderlyingIsAskedForByCalc) {
  CdlgDlg& d = Open({});
  Leave(d, kIdSteps, L"20.5");
  d.OnCalculate();
  EXPECT_TRUE(d.Messages().empty());
  Leave(d, kIdUnderlying, L"");
  EXPECT_TRUE(d.Messages().empty());
  // The underlying has no default to fall back on, so the calculate command is the point where its
  // absence is reported.
  d.OnCalculate();
  ASSERT_EQ(d.Messages().size(), 1u);
  EXPECT_EQ(d.Messages()[0], L"请输入标的物价格");
  EXPECT_EQ(d.FocusId(), kIdUnderlying);
}

TEST_F(Boxes, TheKeystrokeFilter) {
  CdlgDlg& d = Open({});
  for (int id : {kIdUnderlying, kIdStrike, kIdRate, kIdVolatility, kIdCallMarket, kIdPutMarket, kIdDividend, kIdSteps,
                 kIdMaxIterations, kIdTolerance}) {
    // 8 is backspace and 127 is delete; a filter that dropped them would make typed text
    // impossible to correct.
    for (wchar_t ch : {L'0', L'9', L'.', wchar_t(8), wchar_t(127)}) EXPECT_TRUE(d.FilterChar(id, ch)) << id;
    for (wchar_t ch : {L'a', L'x', L'+', L' ', L'，', wchar_t(0x8C30)}) EXPECT_FALSE(d.FilterChar(id, ch)) << id;
    // Only the tolerance box takes e and the minus sign, which are needed to type a value such as
    // 1e-5.
    EXPECT_EQ(d.FilterChar(id, L'e'), id == kIdTolerance) << id;
    EXPECT_EQ(d.FilterChar(id, L'-'), id == kIdTolerance) << id;
  }
  EXPECT_TRUE(d.FilterChar(kIdDays, L'x'));  // the days box is not filtered
  // Result boxes swallow keys so that computed values cannot be overwritten by typing.
  for (int id : {kIdCallPrice, kIdPutRho, kIdCallImplied, kIdPutImplied}) EXPECT_TRUE(d.SwallowKeyDown(id, 'A'));
  EXPECT_FALSE(d.SwallowKeyDown(kIdUnderlying, 'A'));
  // 13 is Enter and 27 is Escape, which a dialog would otherwise take as its default button and
  // its cancel command.
  for (unsigned key : {13u, 27u}) EXPECT_TRUE(d.SwallowKeyDown(kIdUnderlying, key));
  // Typing into a result box changes nothing.
  d.SetBoxText(kIdCallPrice, L"1");
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"");
}

TEST_F(Boxes, DaysUnitsAndDates) {
  CdlgDlg& d = Open({});
  d.OnValidDays(true);
  EXPECT_TRUE(d.IsEnabled(kIdDays));
  EXPECT_FALSE(d.IsEnabled(kIdExpiryDate));
  EXPECT_EQ(d.FocusId(), kIdDays);
  d.OnDaysUnitChange(1);
  EXPECT_EQ(d.BoxText(kIdDays), L"0.6904");  // 252 / 365
  // In years 0.69 means 0.69 * 365 = 251.85 days. The dialog keeps whole days, so the fraction is
  // dropped and not rounded up to 252.
  EXPECT_TRUE(Leave(d, kIdDays, L"0.69").empty());
  EXPECT_EQ(d.WholeDays(), 251);  // 251.85 truncated
  // The date is built from the truncated 251 days, which keeps the days and the expiry in step.
  EXPECT_EQ(d.BoxText(kIdExpiryDate), CdlgDlg::DateText(kNow + 251 * 86400));
  d.OnDaysUnitChange(0);
  // Going back to days shows the stored 251, not the 252 from before the edit.
  EXPECT_EQ(d.BoxText(kIdDays), L"251");
  // A non-number gets the platform's prompt and changes nothing.
  const auto prompt = Leave(d, kIdDays, L"abc");
  ASSERT_EQ(prompt.size(), 1u);
  EXPECT_EQ(prompt[0], L"Please enter a number");
  EXPECT_EQ(d.WholeDays(), 251);

  d.OnValidDays(false);
  EXPECT_TRUE(d.IsEnabled(kIdExpiryDate));
  EXPECT_FALSE(d.IsEnabled(kIdDays));
  // The unit is set to years first, so that the close-up has to convert: 100 / 365 = 0.274 is
  // shown as 0.27.
  d.OnDaysUnitChange(1);
  d.OnDateCloseUp(kIdExpiryDate, kNow + 100 * 86400);
  EXPECT_EQ(d.WholeDays(), 100);
  EXPECT_EQ(d.BoxText(kIdDays), L"0.27");  // two decimals after a close-up
  // An expiry before the begin date: the range message, the focus on that picker.
  const std::size_t before = d.Messages().size();
  d.OnDateCloseUp(kIdExpiryDate, kNow - 3 * 86400);
  ASSERT_EQ(d.Messages().size(), before + 1);
  EXPECT_EQ(d.Messages().back(), L"Input data should between1.000000and7700.000000 ");
  EXPECT_EQ(d.FocusId(), kIdExpiryDate);
  // The refused date leaves the last accepted number of days in force.
  EXPECT_EQ(d.WholeDays(), 100);
}

TEST_F(Boxes, ImpliedVolatilityAtTheDefaults) {
  struct Case {
    int model;
    std::wstring callMarket, call, put;
  };
  // A failed search yields -2, shown in percent as -200.0000. The call with market price 0 fails
  // in this way without a message, and the put beside it is still solved.
  const Case cases[] = {
      {1, L"10", L"5.1335", L"5.1335"},
      {0, L"10", L"5.1164", L"5.1164"},
      {1, L"0", L"-200.0000", L"5.1335"},
  };
  for (const Case& c : cases) {
    CdlgDlg& d = Open({});
    d.OnModelChange(c.model);
    Leave(d, kIdCallMarket, c.callMarket);
    d.OnCalculateImplied();
    EXPECT_TRUE(d.Messages().empty());
    EXPECT_EQ(d.BoxText(kIdCallImplied), c.call) << c.model;
    EXPECT_EQ(d.BoxText(kIdPutImplied), c.put) << c.model;
    EXPECT_EQ(d.BoxText(kIdPutPrice), L"10.0000") << c.model;
  }
}

// A value refused when its box was left stays in the box; the calculate
// commands check it again and never price it.
TEST_F(Boxes, ARefusedValueIsNeverPriced) {
  struct Case {
    int id;
    std::wstring text;
    bool implied;
  };
  // The flag picks the command that reads the box: the tolerance and the market prices matter to
  // the implied volatility, the others to the price.
  const Case cases[] = {
      {kIdVolatility, L"0", false}, {kIdStrike, L"1.2.3", false}, {kIdSteps, L"5000", false},
      {kIdTolerance, L"2", true},   {kIdPutMarket, L"1.", true},   {kIdRate, L"100001", false},
  };
  for (const Case& c : cases) {
    CdlgDlg& d = Open({});
    ASSERT_EQ(Leave(d, c.id, c.text).size(), 1u) << c.id;
    c.implied ? d.OnCalculateImplied() : d.OnCalculate();
    // One message comes from leaving the box and the second from the command, and both must be the
    // same text.
    EXPECT_EQ(d.Messages().size(), 2u) << c.id;
    EXPECT_EQ(d.Messages()[0], d.Messages()[1]) << c.id;
    EXPECT_EQ(d.FocusId(), c.id);
    EXPECT_FALSE(d.Computed()) << c.id;
    EXPECT_EQ(d.BoxText(kIdCallPrice), L"") << c.id;
  }
}

TEST_F(Boxes, CalcShowsBothModelsAndNonFiniteValuesAsNotAvailable) {
  CdlgDlg& d = Open({});
  d.OnCalculate();
  // Without entries the dialog opens on the American model, so the first calculation needs no
  // model change.
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"39.0484");  // American at the defaults
  d.OnModelChange(1);
  d.OnCalculate();
  EXPECT_EQ(d.BoxText(kIdCallPrice), L"38.9180");
  EXPECT_EQ(d.BoxText(kIdCallTheta), L"-26.9523");
  // At 1 % the American vega's low side prices at sigma = 0: not a number.
  d.OnModelChange(0);
  Leave(d, kIdVolatility, L"1");
  d.OnCalculate();
  EXPECT_EQ(d.BoxText(kIdCallVega), L"N/A");
  EXPECT_EQ(d.BoxText(kIdPutVega), L"N/A");
  // A single value that is not finite does not spoil the rest: the price is still shown.
  EXPECT_NE(d.BoxText(kIdCallPrice), L"N/A");
}

TEST_F(Boxes, FormatResult) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    // Values from -1e12 up to but not including 1e12 are printed with four decimals, so -1e12 is
    // shown while 1e12 and -1e12 - 1 become N/A.
    std::wstring text;
  } cases[] = {{38.918041, L"38.9180"}, {-0.45731, L"-0.4573"}, {1e12, L"N/A"},  {-1e12 - 1, L"N/A"},
               {-1e12, L"-1000000000000.0000"}, {inf, L"N/A"}, {-inf, L"N/A"},
               {std::nan(""), L"N/A"}, {-2.0 * 100, L"-200.0000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatResult(c.value), c.text) << c.value;
}

TEST_F(Boxes, AdvancedTogglesTheCompactSize) {
  CdlgDlg& d = Open({});
  EXPECT_TRUE(d.Compact());
  d.OnAdvanced();
  EXPECT_FALSE(d.Compact());
  d.OnAdvanced();
  EXPECT_TRUE(d.Compact());
}

TEST_F(Boxes, DecimalAndIntegerSyntax) {
  const struct {
    const char* text;
    // This syntax is stricter than that of the boxes: digits are needed on both sides of a point,
    // and signs, exponents and blanks are refused.
    bool ok;
  } decimals[] = {{"0.000010", true}, {"600", true},  {"0", true},   {"1e-5", false}, {"", false}, {".5", false},
                  {"5.", false},      {"-1", false},  {"+1", false}, {"1.2.3", false}, {" 1", false}};
  for (const auto& c : decimals) {
    double v = 0;
    EXPECT_EQ(ParseDecimal(c.text, &v), c.ok) << c.text;
  }
  // The integer parser is lenient: it skips leading blanks, takes a sign, stops at the first
  // character that is no digit, and gives 0 when there are no digits.
  EXPECT_EQ(ParseInteger("  252"), 252);
  EXPECT_EQ(ParseInteger("-3x"), -3);
  EXPECT_EQ(ParseInteger("x"), 0);
  EXPECT_EQ(ParseInteger("+15"), 15);
  // A number too long for the type must stay above the day limit of 7700; if it wrapped around it
  // could land inside the range and be accepted.
  EXPECT_GT(ParseInteger("99999999999999999999"), 7700);
}

}  // namespace
}  // namespace optiondesk
