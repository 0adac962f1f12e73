// VCMonthCal: a month grid of days with previous/next month arrows and a
// selectable range.
#include <cstdio>
#include <ctime>

#include "korvane/vorn/VCMonthCal.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

constexpr float kHeader = 24;   // the title row
constexpr float kWeekRow = 18;  // the week-day row

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int32_t y, int32_t m, int32_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int32_t CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int32_t d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  const int32_t y = int32_t(yoe + era * 400 + (m <= 2));
  return y * 10000 + m * 100 + d;
}

int64_t DaysOf(int32_t date) { return DaysFromCivil(date / 10000, date / 100 % 100, date % 100); }

}  // namespace

VCMonthCal::VCMonthCal() {
  SetToday(LocalToday());
  SetBackColor({1, 1, 1, 1}, VC_STATUS_ALL);
  SetTextColor({0.2f, 0.2f, 0.2f, 1}, VC_STATUS_ALL);
  SetTextColor({0.75f, 0.75f, 0.75f, 1}, VC_STATUS_DISABLE);
}

int32_t VCMonthCal::LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void VCMonthCal::SetRange(int32_t earliest, int32_t latest) {
  earliest_ = earliest;
  latest_ = latest;
  VLCtrl::RedrawLater();
}

void VCMonthCal::GetRange(int32_t& earliest, int32_t& latest) const {
  earliest = earliest_;
  latest = latest_;
}

void VCMonthCal::SetToday(int32_t date) {
  today_ = date;
  ShowMonth(date / 10000, date / 100 % 100);
}

void VCMonthCal::SetSelected(int32_t date) {
  selected_ = date;
  if (date != 0) ShowMonth(date / 10000, date / 100 % 100);
}

void VCMonthCal::ShowMonth(int32_t year, int32_t month) {
  while (month < 1) month += 12, --year;
  while (month > 12) month -= 12, ++year;
  year_ = year;
  month_ = month;
  VLCtrl::RedrawLater();
}

bool VCMonthCal::Selectable(int32_t date) const {
  return (earliest_ == 0 || date >= earliest_) && (latest_ == 0 || date <= latest_);
}

int32_t VCMonthCal::GridStart() const {
  const int64_t first = DaysFromCivil(year_, month_, 1);
  const int64_t weekday = ((first % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday; 0 Sunday
  return CivilFromDays(first - weekday);
}

float VCMonthCal::CellWidth() const {
  float w, h;
  GetSize(w, h);
  return w / 7;
}

float VCMonthCal::CellHeight() const {
  float w, h;
  GetSize(w, h);
  return (h - kHeader - kWeekRow) / 6;
}

bool VCMonthCal::DayRect(int32_t date, D2D_RECT_F& rect) const {
  const int64_t index = DaysOf(date) - DaysOf(GridStart());
  if (index < 0 || index >= 42) return false;
  const float cw = CellWidth(), ch = CellHeight();
  const float x = float(index % 7) * cw, y = kHeader + kWeekRow + float(index / 7) * ch;
  rect = {x, y, x + cw, y + ch};
  return true;
}

D2D_RECT_F VCMonthCal::PrevRect() const { return {2, 2, 22, kHeader - 2}; }

D2D_RECT_F VCMonthCal::NextRect() const {
  float w, h;
  GetSize(w, h);
  return {w - 22, 2, w - 2, kHeader - 2};
}

int32_t VCMonthCal::DateAt(float x, float y) const {
  const float top = kHeader + kWeekRow, cw = CellWidth(), ch = CellHeight();
  if (y < top || cw <= 0 || ch <= 0) return 0;
  const int col = int(x / cw), row = int((y - top) / ch);
  if (col < 0 || col > 6 || row < 0 || row > 5) return 0;
  return CivilFromDays(DaysOf(GridStart()) + row * 7 + col);
}

void VCMonthCal::MsgMouseDown(unsigned short keys, int x, int y) {
  if (!(keys & 0x01)) return;
  auto in = [&](const D2D_RECT_F& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
  if (in(PrevRect())) return ShowMonth(year_, month_ - 1);
  if (in(NextRect())) return ShowMonth(year_, month_ + 1);
  const int32_t date = DateAt(float(x), float(y));
  if (date == 0 || !Selectable(date)) return;
  selected_ = date;
  VLCtrl::Redraw();
  if (onPicked_ != nullptr) onPicked_(pickOwner_, this, date);
}

void VCMonthCal::MsgDraw(void* renderTarget) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  float w, h;
  GetSize(w, h);
  D3DCOLORVALUE back, text, grey;
  GetBackColor(back, VC_STATUS_NORMAL);
  GetTextColor(text, VC_STATUS_NORMAL);
  GetTextColor(grey, VC_STATUS_DISABLE);
  target->FillRectangle({0, 0, w, h}, gfx::SolidBrush(back));
  gfx::TextFormat format(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                         fontSize_);
  format.SetTextAlignment(gfx::TextAlignment::Center);
  format.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  format.SetWordWrapping(gfx::WordWrapping::NoWrap);

  wchar_t title[32];
  std::swprintf(title, 32, L"%04d-%02d", year_, month_);
  target->DrawText(title, format, {0, 0, w, kHeader}, gfx::SolidBrush(text));
  // The month arrows: small filled triangles pointing out of the title.
  gfx::SolidBrush arrow(text);
  for (bool left : {true, false}) {
    const D2D_RECT_F r = left ? PrevRect() : NextRect();
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    gfx::PathGeometry path;
    path.SetFillMode(gfx::FillMode::Winding);
    path.BeginFigure({left ? cx - 3 : cx + 3, cy}, gfx::FigureBegin::Filled);
    const D2D_POINT_2F rest[2] = {{left ? cx + 3 : cx - 3, cy - 5}, {left ? cx + 3 : cx - 3, cy + 5}};
    path.AddLines(rest, 2);
    path.EndFigure(gfx::FigureEnd::Closed);
    path.Close();
    target->FillGeometry(path, arrow);
  }

  static const wchar_t* const kWeek[7] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};
  const float cw = w / 7;
  for (int i = 0; i < 7; ++i)
    target->DrawText(kWeek[i], format, {float(i) * cw, kHeader, float(i + 1) * cw, kHeader + kWeekRow},
                     gfx::SolidBrush(grey));
  target->DrawLine({4, kHeader + kWeekRow - 0.5f}, {w - 4, kHeader + kWeekRow - 0.5f}, gfx::SolidBrush(grey), 1);

  const int64_t start = DaysOf(GridStart());
  for (int i = 0; i < 42; ++i) {
    const int32_t date = CivilFromDays(start + i);
    D2D_RECT_F cell;
    if (!DayRect(date, cell)) continue;
    const bool inMonth = date / 100 % 100 == month_;
    D3DCOLORVALUE colour = Selectable(date) && inMonth ? text : grey;
    if (date == selected_) {
      target->FillRectangle({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}, gfx::SolidBrush(accent_));
      colour = {1, 1, 1, 1};
    } else if (date == today_) {
      target->DrawRectangle({cell.left + 1.5f, cell.top + 1.5f, cell.right - 1.5f, cell.bottom - 1.5f},
                            gfx::SolidBrush(accent_), 1);
    }
    wchar_t day[4];
    std::swprintf(day, 4, L"%d", date % 100);
    target->DrawText(day, format, cell, gfx::SolidBrush(colour));
  }
}
