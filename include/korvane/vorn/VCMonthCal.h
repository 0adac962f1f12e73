// VCMonthCal: the toolkit's month calendar. A header with the previous and
// next month arrows and the month's title, a week-day row and the month's
// grid of days (six weeks, Sunday first); days outside the selectable range
// are grey and cannot be picked. A picked day calls the select callback.
// Dates are YYYYMMDD integers; 0 bounds nothing.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCMONTHCAL_H
#define KORVANE_VORN_VCMONTHCAL_H

#include <cstdint>

class VCMonthCal;
typedef void (*VCOnDatePicked)(void* owner, VCMonthCal* calendar, int32_t date);

class VCMonthCal : public VCFrameCtrl {
 public:
  VCMonthCal();
  using VCFrameCtrl::GetTextColor;
  using VCFrameCtrl::SetTextColor;

  void SetRange(int32_t earliest, int32_t latest);
  void GetRange(int32_t& earliest, int32_t& latest) const;
  // The marked day and the month shown with it.
  void SetToday(int32_t date);
  int32_t GetToday() const { return today_; }
  void SetSelected(int32_t date);
  int32_t GetSelected() const { return selected_; }
  void ShowMonth(int32_t year, int32_t month);
  int32_t ShownYear() const { return year_; }
  int32_t ShownMonth() const { return month_; }
  // SimSun of this size (DIPs) for the days and the title.
  void SetFontSize(float size) { fontSize_ = size; }
  void SetOnDatePicked(void* owner, VCOnDatePicked fn) {
    pickOwner_ = owner;
    onPicked_ = fn;
  }
  void SetAccentColor(const D3DCOLORVALUE& c) { accent_ = c; }

  // Geometry (control DIPs): the cell of a day of the shown month, the
  // arrows; false for a day not on the grid.
  bool DayRect(int32_t date, D2D_RECT_F& rect) const;
  D2D_RECT_F PrevRect() const;
  D2D_RECT_F NextRect() const;
  bool Selectable(int32_t date) const;
  // YYYYMMDD of local today.
  static int32_t LocalToday();

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  int32_t DateAt(float x, float y) const;
  int32_t GridStart() const;  // the date of the first cell
  float CellWidth() const;
  float CellHeight() const;

  int32_t earliest_ = 0, latest_ = 0, today_ = 0, selected_ = 0;
  int32_t year_ = 2000, month_ = 1;
  float fontSize_ = 13;
  void* pickOwner_ = nullptr;
  VCOnDatePicked onPicked_ = nullptr;
  D3DCOLORVALUE accent_{0.5294f, 0.4039f, 0.6471f, 1};
};

#endif  // KORVANE_VORN_VCMONTHCAL_H
