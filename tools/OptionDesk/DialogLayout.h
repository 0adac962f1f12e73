// Template 102 of the calculator: its control ids and kinds, their labels in
// the three languages and our own pixel layout (DIPs) of the dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace optiondesk {

enum ControlId : int {
  kIdUnderlying = 1000,
  kIdModel = 1001,
  kIdStrike = 1002,
  kIdRate = 1003,
  kIdVolatility = 1004,
  kIdBeginDate = 1005,
  kIdExpiryDate = 1008,
  kIdDays = 1009,
  kIdValidDays = 1010,
  kIdDividendPeriod = 1012,
  kIdCallPrice = 1013,
  kIdPutPrice = 1014,
  kIdCallGamma = 1015,
  kIdPutDelta = 1016,
  kIdCallDelta = 1017,
  kIdPutVega = 1018,
  kIdCallTheta = 1019,
  kIdPutGamma = 1020,
  kIdCallVega = 1021,
  kIdPutTheta = 1022,
  kIdCallRho = 1023,
  kIdPutRho = 1024,
  kIdCalculate = 1025,
  kIdCallMarket = 1026,
  kIdCallImplied = 1027,
  kIdContractType = 1028,
  kIdCalculateImplied = 1029,
  kIdPutMarket = 1030,
  kIdPutImplied = 1031,
  kIdDividendDate = 1032,
  kIdDividend = 1033,
  kIdDaysUnit = 1034,
  kIdSteps = 1035,
  kIdMaxIterations = 1036,
  kIdTolerance = 1037,
  kIdAdvanced = 1050,
  kIdSeparator = 1053,
};

enum class ControlKind { Edit, DropDown, DatePicker, CheckBox, Button, Link, Static };

// One control of the template: its box and, where it has one, its label
// (a static text left of the box, or the control's own caption).
struct ControlEntry {
  int id;
  ControlKind kind;
  float x, y, w, h;
  const wchar_t* english;
  const wchar_t* simplified;
  const wchar_t* traditional;
};

const std::vector<ControlEntry>& DialogControls();
const ControlEntry* FindControl(int id);

// A text of the template in a language (1033, 2052, 1028; English otherwise).
std::wstring Localized(const wchar_t* english, const wchar_t* simplified, const wchar_t* traditional,
                       std::uint16_t language);
// The label of a control in a language; empty when it has none.
std::wstring ControlLabel(int id, std::uint16_t language);

// Headings of the template that belong to no control.
enum class Heading { Call, Put, Theoretical, Delta, Gamma, Theta, Vega, Rho, Implied, OptionPrice, ImpliedVolatility,
                     Caption };
std::wstring HeadingText(Heading heading, std::uint16_t language);

// The dialog's full client size, and the compact height: the separator's top.
inline constexpr float kDialogWidth = 640;
inline constexpr float kDialogHeight = 460;

}  // namespace optiondesk
