// The order windows' date and time entry: a panel of six digit fields
// (year, month, day, hour, minute, second, each one of AutoOrder's edits)
// with "-" and ":" drawn between them, showing the date fields, the time
// fields or both. Digits shift in from the right, the wheel and the Up and
// Down keys step a field, and every field stays within its range (the day
// within its month), by the control kit's field rules. Values are read and
// written as a broken-down time or as HHMMSS; nobody is told of changes.
// Not the kit's own CFTimeEditCtrl (its setters, separators and colours
// differ). UI thread only.
#pragma once
#include <cstdint>
#include <ctime>

#include "CFEditCtrl.h"

namespace autoorder {

class CFTimeEditCtrl : public VCPanel, public VCCallback {
 public:
  enum Field { kYear, kMonth, kDay, kHour, kMinute, kSecond, kFieldCount };

  // seconds 1: the second field enabled and preset to "00"; 0: disabled
  // (shown greyed and empty); other values leave it as created. Neither
  // date nor time shows the time.
  CFTimeEditCtrl(bool date, bool time, std::int8_t seconds);
  ~CFTimeEditCtrl() override;

  // The shown parts' fields from the record; nothing is range-tested.
  void SetTime(const std::tm& t);
  // Always true. Date only: the date fields and midnight; time only:
  // today's local date with the time fields; both: every field.
  bool GetTime(std::tm& t) const;
  // Hour, minute and second, whatever the layout.
  void SetTimeValue(int hhmmss);
  int GetTimeValue() const;
  // Background and frame of all six fields for that state.
  void SetBkColor(const D3DCOLORVALUE& colour, VC_CTRL_STATUS status);
  // Text of all six fields in every state.
  void SetTextColor(const D3DCOLORVALUE& colour);
  using VCPanel::SetTextColor;
  // Days of the month the year and month fields hold (31 for a month
  // outside 1-12).
  int GetMonthDays() const;

  CFEditCtrl* GetField(Field f) const { return fields_[f]; }
  bool ShowsDate() const { return date_; }
  bool ShowsTime() const { return time_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  int FieldOf(void* sender) const;
  int Value(int f) const;
  void Write(int f, int value);
  // The day lowered to the month's days when it is above them.
  void CutDay();
  void OnFieldChar(void* sender, wchar_t& ch);
  void OnFieldWheel(void* sender, unsigned short keys, short delta);
  void OnFieldKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnFieldMouseMove(void* sender, unsigned short keys, int x, int y);
  void OnFieldMouseLeave(void* sender);
  void OnFieldKillFocus(void* sender);

  CFEditCtrl* fields_[kFieldCount] = {};
  int gap_ = 3;
  bool date_;
  bool time_;
  std::int8_t seconds_;
};

}  // namespace autoorder
