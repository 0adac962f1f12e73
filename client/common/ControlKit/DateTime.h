// CFTimeEditCtrl: a date-and-time input of up to six fields (year, month,
// day, hour, minute, second), each typed into digit by digit and stepped
// with the wheel or the arrow keys, wrapping within its range; the day is
// kept within its month. The field rules are plain functions.
#pragma once
#include <ctime>

#include "Edits.h"
#include "korvane/vorn/VCTextPanel.h"

namespace platform::gfx {
class TextFormat;
}

namespace korvane::kit {

enum class TimeField { Year, Month, Day, Hour, Minute, Second };

// 29 for February of a leap year, 28 for other Februaries, 30 for April,
// June, September and November, else 31.
int MonthDays(int year, int month);
// The field's value after digit k is typed into value v (days: the month's).
int TypeIntoField(TimeField field, int v, int k, int monthDays);
// One step up (delta > 0) or down, wrapping at the field's range.
int StepField(TimeField field, int v, int delta, int monthDays);

class CFTimeEditCtrl : public VCPanel, public VCCallback {
 public:
  CFTimeEditCtrl();

  void SetEditBackColor(const D3DCOLORVALUE& colour);
  void SetFieldTextColor(const D3DCOLORVALUE& colour);
  void SetDateTime(const std::tm& t);
  void SetTimeValue(int v);  // HHMMSS
  int GetTimeValue() const;
  int GetMonthDays() const;
  // Whether seconds take part; set before the control is sized.
  void SetSecondsOn(bool on);
  CFEditCtrl* Field(TimeField f) const { return fields_[static_cast<int>(f)]; }

  int Gap = 3;
  bool ShowDate = false;
  bool ShowTime = true;
  // The separators' format (the icon-font block's Text13) and colour.
  platform::gfx::TextFormat* SeparatorFormat = nullptr;
  D3DCOLORVALUE SeparatorColor{0.2f, 0.2f, 0.2f, 1};

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  CFEditCtrl* NewField();
  TimeField FieldOf(void* sender) const;
  int ValueOf(TimeField f) const;
  void Show(TimeField f, int v);
  void CutDay();
  void OnFieldChar(void* sender, wchar_t& ch);
  void OnFieldKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnFieldWheel(void* sender, unsigned short keys, short delta);
  void OnFieldMove(void* sender, unsigned short keys, int x, int y);
  void OnFieldLeave(void* sender);
  void OnFieldKillFocus(void* sender);

  CFEditCtrl* fields_[6] = {};
  bool secondsOn_ = true;
};

}  // namespace korvane::kit
