#include "DateTime.h"

#include <cwchar>
#include <string>

#include "Painter.h"

namespace korvane::kit {
namespace {

int ReadField(const VCEdit* edit) {
  wchar_t text[51] = {};
  edit->GetText(text, 51);
  return static_cast<int>(std::wcstol(text, nullptr, 10));
}

}  // namespace

int MonthDays(int year, int month) {
  if (month == 2) return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

int TypeIntoField(TimeField field, int v, int k, int monthDays) {
  switch (field) {
    case TimeField::Year: {
      const long long n = 10LL * v + k;
      return n > 9999 ? k : static_cast<int>(n);
    }
    case TimeField::Month: {
      int n = 10 * (v % 10) + k;
      if (n > 12) n = k;
      return n == 0 ? 1 : n;
    }
    case TimeField::Day: {
      int n = 10 * (v % 10) + k;
      if (n > monthDays) n = k;
      return n == 0 ? 1 : n;
    }
    case TimeField::Hour: {
      const int n = 10 * (v % 10) + k;
      return n < 24 ? n : k;
    }
    default: {
      const int n = 10 * (v % 10) + k;
      return n < 60 ? n : k;
    }
  }
}

int StepField(TimeField field, int v, int delta, int monthDays) {
  int low = 0, high = 59;
  switch (field) {
    case TimeField::Year: high = 9999; break;
    case TimeField::Month: low = 1, high = 12; break;
    case TimeField::Day: low = 1, high = monthDays; break;
    case TimeField::Hour: high = 23; break;
    default: break;
  }
  const int n = v + (delta > 0 ? 1 : -1);
  if (n > high) return low;
  if (n < low) return high;
  return n;
}

CFTimeEditCtrl::CFTimeEditCtrl() {
  for (CFEditCtrl*& field : fields_) field = NewField();
  Field(TimeField::Second)->SetEnabled(secondsOn_);
  if (secondsOn_) Field(TimeField::Second)->SetText(L"00");
}

CFEditCtrl* CFTimeEditCtrl::NewField() {
  auto* field = new CFEditCtrl();
  field->InputEnabled = 0;
  field->AllowDelete = false;
  field->AllowArrows = false;
  field->SetFrameWeight(0);
  field->SetHAlign(VC_H_ALIGN_CENTER);
  field->SetVAlign(VC_V_ALIGN_CENTER);
  field->SetTabStop(1);
  field->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
  field->SetOnKeyChar(static_cast<VCCallback*>(this), static_cast<VCOnKeyChar>(&CFTimeEditCtrl::OnFieldChar));
  field->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&CFTimeEditCtrl::OnFieldKey));
  field->SetOnMouseWheel(static_cast<VCCallback*>(this), static_cast<VCOnMouseWheel>(&CFTimeEditCtrl::OnFieldWheel));
  field->SetOnMouseMove(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CFTimeEditCtrl::OnFieldMove));
  field->SetOnMouseLeave(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&CFTimeEditCtrl::OnFieldLeave));
  field->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&CFTimeEditCtrl::OnFieldKillFocus));
  AddChild(field);
  return field;
}

void CFTimeEditCtrl::SetSecondsOn(bool on) {
  secondsOn_ = on;
  Field(TimeField::Second)->SetEnabled(on);
  if (on) Field(TimeField::Second)->SetText(L"00");
}

void CFTimeEditCtrl::SetEditBackColor(const D3DCOLORVALUE& colour) {
  for (CFEditCtrl* f : fields_) f->SetBackColor(colour, VC_STATUS_ALL);
}

void CFTimeEditCtrl::SetFieldTextColor(const D3DCOLORVALUE& colour) {
  for (CFEditCtrl* f : fields_) f->SetTextColor(colour, VC_STATUS_ALL);
}

void CFTimeEditCtrl::Show(TimeField f, int v) {
  wchar_t text[8];
  std::swprintf(text, 8, f == TimeField::Year ? L"%04d" : L"%02d", v);
  Field(f)->SetText(text);
}

int CFTimeEditCtrl::ValueOf(TimeField f) const { return ReadField(Field(f)); }

void CFTimeEditCtrl::SetDateTime(const std::tm& t) {
  if (ShowDate) {
    Show(TimeField::Year, t.tm_year + 1900);
    Show(TimeField::Month, t.tm_mon + 1);
    Show(TimeField::Day, t.tm_mday);
  }
  if (ShowTime) {
    Show(TimeField::Hour, t.tm_hour);
    Show(TimeField::Minute, t.tm_min);
    Show(TimeField::Second, t.tm_sec);
  }
}

void CFTimeEditCtrl::SetTimeValue(int v) {
  Show(TimeField::Hour, v / 10000);
  Show(TimeField::Minute, (v % 10000) / 100);
  Show(TimeField::Second, v % 100);
}

int CFTimeEditCtrl::GetTimeValue() const {
  return ValueOf(TimeField::Hour) * 10000 + ValueOf(TimeField::Minute) * 100 + ValueOf(TimeField::Second);
}

int CFTimeEditCtrl::GetMonthDays() const { return MonthDays(ValueOf(TimeField::Year), ValueOf(TimeField::Month)); }

void CFTimeEditCtrl::CutDay() {
  const int days = GetMonthDays();
  if (ValueOf(TimeField::Day) > days) Show(TimeField::Day, days);
}

TimeField CFTimeEditCtrl::FieldOf(void* sender) const {
  for (int i = 0; i < 6; ++i)
    if (static_cast<VCBaseCtrl*>(fields_[i]) == sender) return static_cast<TimeField>(i);
  return TimeField::Second;
}

void CFTimeEditCtrl::OnFieldChar(void* sender, wchar_t& ch) {
  const wchar_t c = ch;
  ch = 0;  // the field's own editing never changes it
  if (c < L'0' || c > L'9') return;
  const TimeField f = FieldOf(sender);
  Show(f, TypeIntoField(f, ValueOf(f), c - L'0', GetMonthDays()));
  if (f == TimeField::Year || f == TimeField::Month) CutDay();
  Field(f)->SelectAll();
}

void CFTimeEditCtrl::OnFieldKey(void* sender, unsigned char& vkey, unsigned int&) {
  if (vkey != VK_UP && vkey != VK_DOWN) return;
  const short delta = vkey == VK_UP ? 120 : -120;
  vkey = 0;
  OnFieldWheel(sender, 0, delta);
}

void CFTimeEditCtrl::OnFieldWheel(void* sender, unsigned short, short delta) {
  const TimeField f = FieldOf(sender);
  Show(f, StepField(f, ValueOf(f), delta, GetMonthDays()));
  if (f == TimeField::Year || f == TimeField::Month) CutDay();
  Field(f)->SelectAll();
}

void CFTimeEditCtrl::OnFieldMove(void*, unsigned short keys, int x, int y) { DoMsgMouseMove(keys, x, y); }
void CFTimeEditCtrl::OnFieldLeave(void*) { DoMsgMouseLeave(); }
void CFTimeEditCtrl::OnFieldKillFocus(void*) { DoMsgKillFocus(); }

void CFTimeEditCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  const int g = Gap;
  const float fh = h - 2;
  auto place = [&](TimeField f, float x, float width) {
    Field(f)->SetPos(x, 1);
    Field(f)->SetSize(width, fh);
    Field(f)->Show();
  };
  auto hide = [&](std::initializer_list<TimeField> list) {
    for (TimeField f : list) Field(f)->Hide();
  };
  if (ShowDate && ShowTime) {
    const int u = (static_cast<int>(w) - 7 * g) / 7;
    place(TimeField::Year, g, 2 * u);
    place(TimeField::Month, 2 * u + 2 * g, u);
    place(TimeField::Day, 3 * (u + g), u);
    place(TimeField::Hour, 4 * (u + g), u);
    place(TimeField::Minute, 5 * (u + g), u);
    place(TimeField::Second, 6 * (u + g), u);
  } else if (ShowDate) {
    const int c = (static_cast<int>(w) - 4 * g) / 4;
    place(TimeField::Year, g, 2 * c);
    place(TimeField::Month, 2 * c + 2 * g, c);
    place(TimeField::Day, 3 * c + 3 * g, c);
    hide({TimeField::Hour, TimeField::Minute, TimeField::Second});
  } else if (ShowTime) {
    const int c = (static_cast<int>(w) - 4 * g) / 3;
    place(TimeField::Hour, g, c);
    place(TimeField::Minute, c + 2 * g, c);
    place(TimeField::Second, 2 * c + 3 * g, c);
    hide({TimeField::Year, TimeField::Month, TimeField::Day});
  }
}

void CFTimeEditCtrl::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  // Year-month-day hour:minute:second; nothing between the day and the hour.
  const struct {
    TimeField left, right;
    const wchar_t* mark;
  } gaps[] = {{TimeField::Year, TimeField::Month, L"-"},
              {TimeField::Month, TimeField::Day, L"-"},
              {TimeField::Hour, TimeField::Minute, L":"},
              {TimeField::Minute, TimeField::Second, L":"}};
  for (const auto& gap : gaps) {
    if (!Field(gap.left)->IsShow() || !Field(gap.right)->IsShow()) continue;
    float lx = 0, ly = 0, lw = 0, lh = 0, rx = 0, ry = 0;
    Field(gap.left)->GetPos(lx, ly);
    Field(gap.left)->GetSize(lw, lh);
    Field(gap.right)->GetPos(rx, ry);
    const float mid = (lx + lw + rx) / 2;
    painter.DrawText(gap.mark, {mid - 6, 1, mid + 6, static_cast<float>(static_cast<int>(h - 2) + 1)}, SeparatorColor,
                     SeparatorFormat, 2, 2);
  }
}

}  // namespace korvane::kit
