/*
 * Holds the fixed table of the dialog's controls and answers lookups in it by id and language.
 * DialogControls hands out the whole table for building the form, and FindControl picks one entry.
 * Label requests go from ControlLabel through the entry to Localized, which chooses among the
 * three texts. Four boxes carry no label of their own in the table and take one from HeadingText,
 * which also supplies the texts that belong to no control. Nothing changes the table once it is
 * built at program start.
 */
#include "DialogLayout.h"

namespace optiondesk {
namespace {

// Left column: labels at 16, boxes at 150. Right column: result labels at
// 340, call boxes at 460 and put boxes at 550. The advanced row lies below
// separator 1053.
constexpr float kRow = 30, kTop = 16, kBoxX = 150, kBoxW = 160, kH = 24;
// A call box ends at 460 + 82 = 542, which leaves 8 before the put box; the put box ends at 632,
// inside the dialog width of 640.
constexpr float kCallX = 460, kPutX = 550, kResultW = 82;

// Top of a row, counted from 0: Row(0) is 16, Row(7) is 226 and Row(13) is 406. The separator thus
// lies at 408 and the advanced boxes run from 422 to 446, inside the full height of 460.
float Row(int i) { return kTop + kRow * float(i); }

// Positions are relative to the client area, and the texts stand in the order English, simplified,
// traditional, with null where a control has no label here. Days and unit share row 8: the first
// ends at 240, the second runs from 246 to 310, the right edge of the other boxes in the column.
// The vector is filled during static initialisation, so static objects of other source files must
// not rely on it in their constructors.
const std::vector<ControlEntry> kControls = {
    {kIdContractType, ControlKind::DropDown, kBoxX, Row(0), kBoxW, kH, L"Contract Type", L"合约类型", L"合約類型"},
    {kIdModel, ControlKind::DropDown, kBoxX, Row(1), kBoxW, kH, L"Calc Model", L"计算模型", L"計算模型"},
    {kIdUnderlying, ControlKind::Edit, kBoxX, Row(2), kBoxW, kH, L"Underlying Price", L"标的物价格", L"標的物價格"},
    {kIdStrike, ControlKind::Edit, kBoxX, Row(3), kBoxW, kH, L"Excute", L"执行价格", L"執行價格"},
    {kIdRate, ControlKind::Edit, kBoxX, Row(4), kBoxW, kH, L"Risk-free Rate(%)", L"无风险利率(%)", L"無風險利率(%)"},
    {kIdVolatility, ControlKind::Edit, kBoxX, Row(5), kBoxW, kH, L"Volatility(%)", L"波动率(%)", L"波動率(%)"},
    {kIdBeginDate, ControlKind::DatePicker, kBoxX, Row(6), kBoxW, kH, L"Begin Time", L"起始时间", L"起始時間"},
    {kIdExpiryDate, ControlKind::DatePicker, kBoxX, Row(7), kBoxW, kH, L"Expire Time", L"到期时间", L"到期時間"},
    {kIdValidDays, ControlKind::CheckBox, 16, Row(8), 128, kH, L"Valid Days", L"有效天数", L"有效天數"},
    {kIdDays, ControlKind::Edit, kBoxX, Row(8), 90, kH, nullptr, nullptr, nullptr},
    {kIdDaysUnit, ControlKind::DropDown, kBoxX + 96, Row(8), kBoxW - 96, kH, nullptr, nullptr, nullptr},
    {kIdDividendDate, ControlKind::DatePicker, kBoxX, Row(9), kBoxW, kH, L"Dividend Date", L"派息日期", L"派息日期"},
    {kIdDividend, ControlKind::Edit, kBoxX, Row(10), kBoxW, kH, L"Dividend(Yuan)", L"股息金额(元)", L"股息金額(元)"},
    {kIdDividendPeriod, ControlKind::DropDown, kBoxX, Row(11), kBoxW, kH, L"Dividend Period", L"派息周期",
     L"派息週期"},
    // Results: call and put side by side, one row per quantity.
    {kIdCallPrice, ControlKind::Edit, kCallX, Row(1), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutPrice, ControlKind::Edit, kPutX, Row(1), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallDelta, ControlKind::Edit, kCallX, Row(2), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutDelta, ControlKind::Edit, kPutX, Row(2), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallGamma, ControlKind::Edit, kCallX, Row(3), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutGamma, ControlKind::Edit, kPutX, Row(3), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallTheta, ControlKind::Edit, kCallX, Row(4), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutTheta, ControlKind::Edit, kPutX, Row(4), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallVega, ControlKind::Edit, kCallX, Row(5), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutVega, ControlKind::Edit, kPutX, Row(5), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallRho, ControlKind::Edit, kCallX, Row(6), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutRho, ControlKind::Edit, kPutX, Row(6), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCalculate, ControlKind::Button, kCallX, Row(7), kPutX + kResultW - kCallX, kH, L"Calc->", L"计算->",
     L"計算->"},
    {kIdCallMarket, ControlKind::Edit, kCallX, Row(9), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutMarket, ControlKind::Edit, kPutX, Row(9), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCallImplied, ControlKind::Edit, kCallX, Row(10), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdPutImplied, ControlKind::Edit, kPutX, Row(10), kResultW, kH, nullptr, nullptr, nullptr},
    {kIdCalculateImplied, ControlKind::Button, kCallX, Row(11), kPutX + kResultW - kCallX, kH, L"Calc", L"计算",
     L"計算"},
    {kIdAdvanced, ControlKind::Link, 560, Row(12) + 4, 72, kH, L"Advanced", L"高级", L"高級"},
    {kIdSeparator, ControlKind::Static, 16, Row(13) + 2, 608, 8, nullptr, nullptr, nullptr},
    // The advanced row, hidden in the compact size.
    {kIdSteps, ControlKind::Edit, 130, Row(13) + 16, 80, kH, L"Calc Step", L"计算步长", L"計算步長"},
    {kIdTolerance, ControlKind::Edit, 350, Row(13) + 16, 80, kH, L"Permissible Error", L"允许误差", L"允許誤差"},
    {kIdMaxIterations, ControlKind::Edit, 560, Row(13) + 16, 64, kH, L"Max Iterations", L"最大迭代次数",
     L"最大迭代次數"},
};

}  // namespace

// The reference, and pointers to its entries, stay valid while the program runs, because the
// vector is const and never grows.
const std::vector<ControlEntry>& DialogControls() { return kControls; }

// Scans the table in order and gives null for an id that is not in it, which callers have to test
// for. The scan is short enough to need no index.
const ControlEntry* FindControl(int id) {
  for (const ControlEntry& c : kControls)
    if (c.id == id) return &c;
  return nullptr;
}

std::wstring Localized(const wchar_t* english, const wchar_t* simplified, const wchar_t* traditional,
                       std::uint16_t language) {
  // Any language other than 2052 and 1028 falls to English, 0 included.
  const wchar_t* t = language == 2052 ? simplified : language == 1028 ? traditional : english;
  // A null text becomes an empty string here; building a std::wstring from a null pointer would be
  // undefined.
  return t ? t : L"";
}

std::wstring ControlLabel(int id, std::uint16_t language) {
  // The call and put boxes of a pair get the same label, since one heading serves the row. A
  // caller that has to name the side adds it, as EntryName does.
  if (id == kIdCallMarket || id == kIdPutMarket) return HeadingText(Heading::OptionPrice, language);
  if (id == kIdCallImplied || id == kIdPutImplied) return HeadingText(Heading::ImpliedVolatility, language);
  const ControlEntry* c = FindControl(id);
  // Empty both for an unknown id and for a control with null texts, such as the days box.
  return c ? Localized(c->english, c->simplified, c->traditional, language) : L"";
}

std::wstring HeadingText(Heading heading, std::uint16_t language) {
  switch (heading) {
    case Heading::Call: return Localized(L"Call", L"看涨", L"看漲", language);
    case Heading::Put: return Localized(L"Put", L"看跌", L"看跌", language);
    case Heading::Theoretical: return Localized(L"Theoretical Price", L"理论价格", L"理論價格", language);
    // The Greek names are the same in every language, so these cases ignore the language.
    case Heading::Delta: return L"Delta";
    case Heading::Gamma: return L"Gamma";
    case Heading::Theta: return L"Theta";
    case Heading::Vega: return L"Vega";
    case Heading::Rho: return L"Rho";
    case Heading::Implied:
      // Localized returns a std::wstring, so the dashes can be appended directly; they follow the
      // heading in all three languages.
      return Localized(L"Implied Volatility Clac", L"隐含波动率计算", L"隱含波動率計算", language) +
             L" ----------------";
    case Heading::OptionPrice: return Localized(L"Option Price", L"期权价格", L"期權價格", language);
    case Heading::ImpliedVolatility: return Localized(L"Volatility(%)", L"波动率(%)", L"波動率(%)", language);
    case Heading::Caption: return Localized(L"Option Calculator", L"期权计算器", L"期權計算器", language);
  }
  // Reached only by a value that is none of the enumerators; a new heading without a case here
  // would come out empty.
  return {};
}

}  // namespace optiondesk
