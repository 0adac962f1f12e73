// TCalEdit: a read-only date field with a calendar symbol that opens
// TCalendar, a small pop-up form holding the toolkit's month calendar. A
// picked day becomes the field's text ("%04d-%02d-%02d"); the pop-up hides
// when a day is picked or when it loses the focus.
#pragma once
#include <string>

#include "KitColors.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCMonthCal.h"

namespace platform::gfx {
class Bitmap;
}

namespace korvane::kit {

class TCalendar;
using CalendarEvent = void (*)(void* owner, TCalendar* calendar);

class TCalendar : public VLForm {
 public:
  // earliest/latest: YYYYMMDD, 0 bounds nothing.
  TCalendar(VLForm* owner, int earliest, int latest);
  void Open(int x, int y);
  void Deactivated();

  VCMonthCal* Calendar = nullptr;
  int CalWidth = 202, CalHeight = 147;
  void* CalOwner = nullptr;
  CalendarEvent OnSelect = nullptr;
  CalendarEvent OnDeactivate = nullptr;
  std::wstring DateText;
  bool Shown = false;

 protected:
  char OnCloseQuery() override { return 0; }  // lives with its date edit

 private:
  static void Picked(void* owner, VCMonthCal* calendar, int32_t date);
};

class TCalEdit;
using DatePicked = void (*)(void* owner, TCalEdit* edit);

class TCalEdit : public VCEdit {
 public:
  // The calendar's range; the good-till-date box passes today as the
  // earliest day and no latest.
  TCalEdit(VLForm* calendarOwner, int earliest, int latest);
  ~TCalEdit() override;

  D2D_RECT_F IconRect{};
  TCalendar* Calendar = nullptr;
  void* Owner = nullptr;
  DatePicked OnPick = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override {}

 private:
  static void OnDatePicked(void* owner, TCalendar* calendar);
  static void OnDeactivated(void* owner, TCalendar* calendar);
  platform::gfx::Bitmap* icon_ = nullptr;
};

}  // namespace korvane::kit
