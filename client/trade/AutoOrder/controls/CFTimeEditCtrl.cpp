/*
 * Joins six edits into one date and time entry by hooking their events, so that a typed digit, a
 * wheel turn or an arrow key rewrites the field's whole text. The texts are the only store of the
 * values: Value parses them afresh and Write formats them back. User input passes through the
 * kit's field rules, and a new year or month also through CutDay, while SetTime and SetTimeValue
 * write what they are given. MsgSize places the fields and MsgDraw works out the same columns
 * again for the separators, so the two must change together.
 */
#include "CFTimeEditCtrl.h"

#include <cstdio>
#include <cwchar>

#include "D2dPainter.h"
#include "DateTime.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace autoorder {

namespace {

using korvane::kit::TimeField;

constexpr unsigned char kTimeUp = 0x26, kTimeDown = 0x28;
constexpr unsigned kFieldRoom = 50;

TimeField KitField(int f) { return static_cast<TimeField>(f); }

// Leading digits as _wtoi reads them; 0 for an empty or non-numeric text.
int ReadNumber(const VCEdit* field) {
  // One more than kFieldRoom leaves space for the terminator, and the zero fill keeps the text
  // terminated.
  wchar_t text[kFieldRoom + 1] = {};
  field->GetText(text, kFieldRoom + 1);
  long long v = 0;
  const wchar_t* p = text;
  while (*p == L' ' || *p == L'\t') ++p;
  bool negative = false;
  // Either sign is stepped over, but only '-' sets the flag.
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  // The bound keeps the result inside an int: 99999999 may still take one digit, giving at most
  // 999999999, and later digits are ignored.
  for (; *p >= L'0' && *p <= L'9' && v < 100000000; ++p) v = v * 10 + (*p - L'0');
  return int(negative ? -v : v);
}

}  // namespace

// With neither part asked for, time_ becomes true, so at least one part is shown and the last
// branch of MsgSize and MsgDraw means time only.
CFTimeEditCtrl::CFTimeEditCtrl(bool date, bool time, std::int8_t seconds)
    : date_(date), time_(time || !date), seconds_(seconds) {
  // The handlers are registered on the VCCallback base, so the pointer is converted here once,
  // before it is handed to the fields.
  auto* self = static_cast<VCCallback*>(this);
  for (CFEditCtrl*& field : fields_) {
    field = new CFEditCtrl(nullptr);
    AddChild(field);
  }
  if (seconds_ == 1) {
    fields_[kSecond]->SetText(L"00");
    fields_[kSecond]->SetEnabled(1);
  } else if (seconds_ == 0) {
    fields_[kSecond]->SetEnabled(0);
  }
  for (CFEditCtrl* field : fields_) {
    field->SetFrameWeight(1);
    field->SetDeleteEnable(false);
    field->SetInputMode(kEditDigits);
    field->SetHAlign(VC_H_ALIGN_LEFT);
    field->SetArrowEnable(false);
    field->SetTabStop(1);
    field->SetTextMargin(VC_MARGIN{2, 0, 2, 0});
    field->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    field->SetOnKeyChar(self, static_cast<VCOnKeyChar>(&CFTimeEditCtrl::OnFieldChar));
    field->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&CFTimeEditCtrl::OnFieldWheel));
    field->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&CFTimeEditCtrl::OnFieldKeyDown));
    field->SetOnMouseMove(self, static_cast<VCOnMouse>(&CFTimeEditCtrl::OnFieldMouseMove));
    field->SetOnMouseLeave(self, static_cast<VCOnNotify>(&CFTimeEditCtrl::OnFieldMouseLeave));
    field->SetOnKillFocus(self, static_cast<VCOnNotify>(&CFTimeEditCtrl::OnFieldKillFocus));
  }
}

// The fields are children: the panel deletes them.
CFTimeEditCtrl::~CFTimeEditCtrl() = default;

// Compares as VCBaseCtrl pointers, since a void pointer carries no type to adjust a base address
// by. Gives -1 for a sender that is not one of the fields, which the handlers test before
// indexing.
int CFTimeEditCtrl::FieldOf(void* sender) const {
  for (int f = 0; f < kFieldCount; ++f)
    if (static_cast<void*>(static_cast<VCBaseCtrl*>(fields_[f])) == sender) return f;
  return -1;
}

int CFTimeEditCtrl::Value(int f) const { return ReadNumber(fields_[f]); }

// Pads the year to four digits and the others to two, so 5 shows as "05". It does no range test;
// callers that need one apply the rule first.
void CFTimeEditCtrl::Write(int f, int value) {
  wchar_t buf[24];
  std::swprintf(buf, 24, f == kYear ? L"%04d" : L"%02d", value);
  fields_[f]->SetText(buf);
}

int CFTimeEditCtrl::GetMonthDays() const { return korvane::kit::MonthDays(Value(kYear), Value(kMonth)); }

// Going from 31 January to February leaves a day of 31, which this lowers to February's last day.
// A day already within the month is not rewritten.
void CFTimeEditCtrl::CutDay() {
  const int days = GetMonthDays();
  if (Value(kDay) > days) Write(kDay, days);
}

void CFTimeEditCtrl::SetTime(const std::tm& t) {
  if (date_) {
    Write(kYear, t.tm_year + 1900);
    Write(kMonth, t.tm_mon + 1);
    Write(kDay, t.tm_mday);
  }
  if (time_) {
    Write(kHour, t.tm_hour);
    Write(kMinute, t.tm_min);
    Write(kSecond, t.tm_sec);
  }
}

// With both parts shown the date comes from the fields too: taking today
// instead would drop the date the user entered.
bool CFTimeEditCtrl::GetTime(std::tm& t) const {
  // Clearing the record first leaves the hour, minute and second at midnight for a date-only
  // entry. The weekday, day of year and daylight flag stay zero in each layout.
  t = std::tm{};
  if (date_) {
    t.tm_year = Value(kYear) - 1900;
    t.tm_mon = Value(kMonth) - 1;
    t.tm_mday = Value(kDay);
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    t.tm_year = local.tm_year;
    t.tm_mon = local.tm_mon;
    t.tm_mday = local.tm_mday;
  }
  if (time_) {
    t.tm_hour = Value(kHour);
    t.tm_min = Value(kMinute);
    t.tm_sec = Value(kSecond);
  }
  return true;
}

// 93005 splits into 93005 / 10000 = 9, 3005 / 100 = 30 and 93005 % 100 = 5, shown as 09, 30 and
// 05; GetTimeValue puts them together again as 93005.
void CFTimeEditCtrl::SetTimeValue(int hhmmss) {
  Write(kHour, hhmmss / 10000);
  Write(kMinute, hhmmss % 10000 / 100);
  Write(kSecond, hhmmss % 100);
}

int CFTimeEditCtrl::GetTimeValue() const { return Value(kHour) * 10000 + Value(kMinute) * 100 + Value(kSecond); }

void CFTimeEditCtrl::SetBkColor(const D3DCOLORVALUE& colour, VC_CTRL_STATUS status) {
  for (CFEditCtrl* field : fields_) {
    field->SetBackColor(colour, status);
    field->SetFrameColor(colour, status);
  }
}

void CFTimeEditCtrl::SetTextColor(const D3DCOLORVALUE& colour) {
  for (CFEditCtrl* field : fields_) field->SetTextColor(colour, VC_STATUS_ALL);
}

void CFTimeEditCtrl::MsgSize(float w, float h) {
  const int g = gap_;
  // Whole units, with one unit left free above and the rest below.
  const float fh = float(int(h - 2));
  auto place = [&](int f, float x, float width) {
    fields_[f]->SetPos(x, 1);
    fields_[f]->SetSize(width, fh);
    fields_[f]->Show();
  };
  if (date_ && time_) {
    const int a = int((w - 7 * g - 10) / 6);
    const float left[kFieldCount] = {float(g), float(a + 2 * g + 10), float(2 * a + 3 * g + 10),
                                     float(3 * a + 4 * g + 10), float(4 * a + 5 * g + 10), float(5 * a + 6 * g + 10)};
    for (int f = 0; f < kFieldCount; ++f) place(f, left[f], float(a));
  } else if (date_) {
    // The year gets 10 units more than the others for its four digits. At width 112 and gap 3, a
    // is (112 - 12 - 10) / 3 = 30: the year covers 3 to 43, the month 46 to 76 and the day 79 to
    // 109.
    const int a = int((w - 4 * g - 10) / 3);
    place(kYear, float(g), float(a + 10));
    place(kMonth, float(a + 2 * g + 10), float(a));
    place(kDay, float(2 * a + 3 * g + 10), float(a));
    // The unused fields are only hidden; they still exist, so Value and Write keep working on
    // them.
    for (int f = kHour; f < kFieldCount; ++f) fields_[f]->Hide();
  } else {
    const int a = int((w - 4 * g) / 3);
    place(kHour, float(g), float(a));
    place(kMinute, float(a + 2 * g), float(a));
    place(kSecond, float(2 * a + 3 * g), float(a));
    for (int f = kYear; f <= kDay; ++f) fields_[f]->Hide();
  }
}

void CFTimeEditCtrl::MsgDraw(void* renderTarget) {
  // The panel paints first so that the separators land on top of it.
  VCPanel::MsgDraw(renderTarget);
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  const int g = gap_;
  const float fh = float(int(h - 2));
  D3DCOLORVALUE ink{};
  // The separators take the year field's normal text colour, even in the layout that hides that
  // field.
  fields_[kYear]->GetTextColor(ink, VC_STATUS_NORMAL);
  // A separator's slot (the field gap) is narrower than its glyph: drawn
  // with the format's ellipsis trimming it would show as "…".
  platform::gfx::TextFormat* format = ThemeTextFormats::Get(4);
  if (format == nullptr) return;
  const platform::gfx::Trimming trimming = format->GetTrimming();
  format->SetTrimming(platform::gfx::Trimming{});
  auto separator = [&](const wchar_t* text, int from, int to) {
    // Of flags 9, ApplyAlignFlags tests only 0x01, which centres across; with neither vertical
    // flag set the text is centred in height too.
    painter.DrawText(text, 1, format, MakeRectF(float(from), 1, float(to), fh + 1), 9, ink, false);
  };
  if (date_) {
    // These are MsgSize's widths again. In the date layout at width 112, the first "-" fills the
    // gap from 43 to 46 and the second that from 76 to 79.
    const int a = time_ ? int((w - 7 * g - 10) / 6) : int((w - 4 * g - 10) / 3);
    separator(L"-", a + g + 10, a + 2 * g + 10);
    separator(L"-", 2 * a + 2 * g + 10, 2 * a + 3 * g + 10);
    if (time_) {
      separator(L":", 4 * a + 4 * g + 10, 4 * a + 5 * g + 10);
      separator(L":", 5 * a + 5 * g + 10, 5 * a + 6 * g + 10);
    }
  } else {
    const int a = int((w - 4 * g) / 3);
    separator(L":", a + g, a + 2 * g);
    separator(L":", 2 * a + 2 * g, 2 * a + 3 * g);
  }
  // The format came from ThemeTextFormats rather than being made here, so its trimming is put back
  // for its other users.
  format->SetTrimming(trimming);
}

void CFTimeEditCtrl::OnFieldChar(void* sender, wchar_t& ch) {
  const int f = FieldOf(sender);
  // Characters other than digits leave the handler unchanged, with the field's text untouched.
  if (f < 0 || ch < L'0' || ch > L'9') return;
  const int v = korvane::kit::TypeIntoField(KitField(f), Value(f), int(ch - L'0'), GetMonthDays());
  Write(f, v);
  // The day's limit depends on both: 29 February of a leap year must become 28 when the year
  // changes to a common one.
  if (f == kYear || f == kMonth) CutDay();
  // The digit is already in the text that Write set, so the character is cleared for the caller.
  ch = 0;
  fields_[f]->SelectAll();
}

void CFTimeEditCtrl::OnFieldWheel(void* sender, unsigned short, short delta) {
  const int f = FieldOf(sender);
  if (f < 0) return;
  // Only the sign of delta counts, so a message is one step however large its delta; zero counts
  // as a step down.
  Write(f, korvane::kit::StepField(KitField(f), Value(f), delta > 0 ? 1 : -1, GetMonthDays()));
  if (f == kYear || f == kMonth) CutDay();
  fields_[f]->SelectAll();
}

void CFTimeEditCtrl::OnFieldKeyDown(void* sender, unsigned char& vkey, unsigned int&) {
  // The arrow keys borrow the wheel handler, which keeps both inputs under the same stepping and
  // day rules.
  if (vkey == kTimeUp) OnFieldWheel(sender, 0, 120);
  if (vkey == kTimeDown) OnFieldWheel(sender, 0, -120);
}

void CFTimeEditCtrl::OnFieldMouseMove(void*, unsigned short keys, int x, int y) { DoMsgMouseMove(keys, x, y); }
// The toolkit moves the pointer into the next control before the last one
// hears its leave: a leave towards a sibling field keeps the panel hovered.
void CFTimeEditCtrl::OnFieldMouseLeave(void* sender) {
  const VLCtrl* entered = GetEnterCtrl();
  for (CFEditCtrl* field : fields_)
    if (static_cast<void*>(static_cast<VCBaseCtrl*>(field)) != sender && entered == field) return;
  DoMsgMouseLeave();
}
// Unlike the mouse leave, this has no test for a sibling: focus moving from one field to the next
// is also reported as the panel's loss.
void CFTimeEditCtrl::OnFieldKillFocus(void*) { DoMsgKillFocus(); }

}  // namespace autoorder
