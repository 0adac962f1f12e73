// QuantDesk's date and time edit: the kit's six-field edit (its CFEditCtrl
// fields, digit typing, wheel and arrow steps, the seven-unit layout of
// date and time) with the time always on, set from a SYSTEMTIME record and
// read back as one yyyymmddhhmmss number.
#pragma once
#include <cstdint>

#include "DateTime.h"
#include "platform/WinTypes.h"

namespace quantdesk {

class CFTimeEditCtrl : public korvane::kit::CFTimeEditCtrl {
 public:
  explicit CFTimeEditCtrl(bool withDate);

  // Year "%04d", the others "%02d"; day of week and milliseconds unused.
  void SetDateTime(const SYSTEMTIME& record);
  // (year * 10000 + month * 100 + day) * 1000000 + hour * 10000 + minute * 100 + second.
  std::int64_t GetDateTimeValue() const;
  // The days of the month in the year and month fields.
  int DaysInMonth() const;
};

}  // namespace quantdesk
