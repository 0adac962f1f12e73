#include "TimeEdit.h"

#include <cwchar>
#include <string>

#include "Globals.h"
#include "QuantPalette.h"

namespace quantdesk {

namespace {

using korvane::kit::TimeField;

int FieldValue(const korvane::kit::CFTimeEditCtrl& edit, TimeField field) {
  wchar_t text[16] = {};
  edit.Field(field)->GetText(text, 16);
  return int(std::wcstol(text, nullptr, 10));
}

}  // namespace

CFTimeEditCtrl::CFTimeEditCtrl(bool withDate) {
  ShowDate = withDate;
  ShowTime = true;
  Gap = 3;
  SeparatorFormat = Globals().text13;
  SeparatorColor = QuantColour(kRoleLabelText);
  SetBackColor(QuantColour(kRoleLightFill), VC_STATUS_ALL);
  SetFrameColor(QuantColour(kRoleFrame), VC_STATUS_ALL);
  SetEditBackColor(QuantColour(kRoleLightFill));
  SetFieldTextColor(QuantColour(kRoleLabelText));
}

void CFTimeEditCtrl::SetDateTime(const SYSTEMTIME& record) {
  std::tm t{};
  t.tm_year = int(record.wYear) - 1900;
  t.tm_mon = int(record.wMonth) - 1;
  t.tm_mday = int(record.wDay);
  t.tm_hour = int(record.wHour);
  t.tm_min = int(record.wMinute);
  t.tm_sec = int(record.wSecond);
  korvane::kit::CFTimeEditCtrl::SetDateTime(t);
}

std::int64_t CFTimeEditCtrl::GetDateTimeValue() const {
  const std::int64_t date = std::int64_t(FieldValue(*this, TimeField::Year)) * 10000 +
                            FieldValue(*this, TimeField::Month) * 100 + FieldValue(*this, TimeField::Day);
  const std::int64_t time = std::int64_t(FieldValue(*this, TimeField::Hour)) * 10000 +
                            FieldValue(*this, TimeField::Minute) * 100 + FieldValue(*this, TimeField::Second);
  return date * 1000000 + time;
}

int CFTimeEditCtrl::DaysInMonth() const {
  return korvane::kit::MonthDays(FieldValue(*this, TimeField::Year), FieldValue(*this, TimeField::Month));
}

}  // namespace quantdesk
