// The marks' icon picker and text input, the control-point editor, the
// interval statistics, and the date, price and indicator-parameter dialogs.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cwchar>
#include <memory>

#include "ChartDialogs.h"
#include "EmbeddedResource.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

// Label and value rows of a record (the control point, the statistics).
class RecordView : public VLCtrl {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  float labelWidth = 110;
  static constexpr float kRow = 24;

 protected:
  void OnDraw(void* target, char) override {
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    const Palette& p = Colours();
    float w, h;
    GetSize(w, h);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.field));
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(p.frame));
    const gfx::TextFormat& format = LeadingText(kUiFontSize);
    for (size_t i = 0; i < rows.size(); ++i) {
      const float y = 4 + float(i) * kRow;
      if (i % 2 == 1) rt->FillRectangle({1, y, w - 1, y + kRow}, gfx::SolidBrush(p.window));
      rt->DrawText(rows[i].first, format, {10, y, labelWidth, y + kRow}, gfx::SolidBrush(p.dimText),
                   gfx::kDrawTextClip);
      rt->DrawText(rows[i].second, format, {labelWidth + 6, y, w - 8, y + kRow}, gfx::SolidBrush(p.fieldText),
                   gfx::kDrawTextClip);
    }
  }
};

namespace {

std::wstring Number(long long v) { return std::to_wstring(v); }

std::wstring Fixed(double v, int decimals) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.*f", std::clamp(decimals, 0, 8), v);
  return text;
}

// yyyymmddHHMMSSmmm as "yyyy-mm-dd HH:MM:SS" (the time left out when 0).
std::wstring StampText(std::uint64_t stamp) {
  const unsigned date = unsigned(stamp / 1000000000ULL), time = unsigned(stamp % 1000000000ULL / 1000);
  wchar_t text[40];
  if (time == 0) {
    std::swprintf(text, 40, L"%04u-%02u-%02u", date / 10000, date / 100 % 100, date % 100);
  } else {
    std::swprintf(text, 40, L"%04u-%02u-%02u %02u:%02u:%02u", date / 10000, date / 100 % 100, date % 100,
                  time / 10000, time / 100 % 100, time % 100);
  }
  return text;
}

bool ReadInt(VCEdit* field, long long& value) {
  wchar_t text[32] = {};
  field->GetText(text, 32);
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(text, &end, 10);
  if (end == text || *end != 0) return false;
  value = v;
  return true;
}

bool ReadDouble(VCEdit* field, double& value) {
  wchar_t text[64] = {};
  field->GetText(text, 64);
  wchar_t* end = nullptr;
  const double v = std::wcstod(text, &end);
  if (end == text || *end != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

VCEdit* PlaceField(DialogForm* form, VLCtrl* parent, float x, float y, float w, unsigned maxLength) {
  auto* field = form->Place<VCEdit>(parent, x, y, w, 28);
  StyleField(field);
  field->SetVAlign(VC_V_ALIGN_CENTER);
  field->SetMaxLength(maxLength);
  return field;
}

// OK and Cancel at the bottom right of a body `width` wide.
VCButton* PlaceOkCancel(DialogForm* form, float width, float y, VCOnMouse ok, VCOnMouse cancel) {
  VCButton* b = form->PlaceButton(form->Body(), width - 16 - 2 * 84 - 10, y, 84, 28, Text(1000, L"OK"), true, ok);
  form->PlaceButton(form->Body(), width - 16 - 84, y, 84, 28, Text(1001, L"Cancel"), false, cancel);
  return b;
}

// The drawing tools' strip (16 icons of 16 x 16), decoded once.
const gfx::Bitmap* IconStrip() {
  static const std::unique_ptr<gfx::Bitmap> strip = [] {
    const EmbeddedResource* png = FindEmbeddedResource(107);
    std::unique_ptr<gfx::Bitmap> b = png != nullptr ? gfx::Bitmap::FromPng(png->data, png->size) : nullptr;
    if (b == nullptr) LogError("the icon strip could not be decoded: the icon picker shows empty cells");
    return b;
  }();
  return strip.get();
}

}  // namespace

// ---- Icon picker -------------------------------------------------------------------

namespace {
constexpr float kIconCell = 32;
constexpr int kIconColumns = 8;
}  // namespace

SelectIconDlg::SelectIconDlg(VLForm* owner)
    : DialogForm(owner, int(kIconColumns * kIconCell) + 24 + 2, int(kTitleHeight + 10 + 2 * kIconCell + 12 + 1)) {
  DialogForm::SetTitle(Text(1423, L"Icon"));
  icons_ = Keep(Body(), new CellGrid(kIconColumns, kIconCount, kIconCell, kIconCell));
  icons_->SetPos(12, 10);
  icons_->SetSize(kIconColumns * kIconCell, 2 * kIconCell);
  icons_->paint = [](gfx::RenderTarget* rt, int i, const D2D_RECT_F& r) {
    const gfx::Bitmap* strip = IconStrip();
    if (strip == nullptr) return;
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const D2D_RECT_F dest{cx - 8, cy - 8, cx + 8, cy + 8};
    const D2D_RECT_F src{16.f * float(i), 0, 16.f * float(i + 1), 16};
    rt->DrawBitmap(*strip, &dest, 1.f, gfx::Interpolation::NearestNeighbor, &src);
  };
  icons_->onPick = [this](int i) { Pick(i); };
}

void SelectIconDlg::SetCallback(void* owner, korvane::SelectIconCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

void SelectIconDlg::ShowAt(int x, int y) {
  if (!OnUiThread("ISelectIcon::ShowAt")) return;
  SetPos(x, y);
  icons_->SetPicked(-1);
  DialogForm::Show();
  NotifyShown(this);
}

void SelectIconDlg::Pick(int index) {
  icon_ = index;
  if (callback_ != nullptr) callback_(owner_, this);
  FreeLater();
}

// ---- Text input --------------------------------------------------------------------

TextInputDlg::TextInputDlg(VLForm* owner) : DialogForm(owner, 380, int(kTitleHeight + 14 + 28 + 10 + 28 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1424, L"Text"));
  field_ = PlaceField(this, Body(), 16, 14, 380 - 2 - 32, kMaxText);
  HookKeys(field_);
  frame_ = Place<VCCheckBox>(Body(), 16, 52, 240, 28);
  StyleCheck(frame_);
  frame_->SetText(Text(1421, L"Frame round the text").c_str());
  frame_->SetChecked(1);
  ok_ = PlaceOkCancel(this, 380 - 2, 94, static_cast<VCOnMouse>(&TextInputDlg::OnOk),
                      static_cast<VCOnMouse>(&TextInputDlg::OnCancel));
}

void TextInputDlg::SetPos(int x, int y) {
  hasPoint_ = true;
  point_ = {x, y};
}

void TextInputDlg::GetText(wchar_t* out, unsigned int max) { CopyOut(text_, out, int(std::min(max, kMaxText + 1))); }

void TextInputDlg::SetCallback(void* owner, korvane::TextInputCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

bool TextInputDlg::ShowModal() {
  if (!OnUiThread("ITextInput::ShowModal") || Running()) return false;
  if (hasPoint_) {
    DialogForm::SetPos(point_.x, point_.y);
  } else {
    PlaceCentred(nullptr);
  }
  field_->SetFocus();
  const bool confirmed = RunModal() == 1;
  FreeLater();
  return confirmed;
}

bool TextInputDlg::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    OnOk(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

void TextInputDlg::OnOk(void*, unsigned short, int, int) {
  wchar_t text[kMaxText + 1] = {};
  field_->GetText(text, kMaxText + 1);
  text_ = text;
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

// ---- Control point -----------------------------------------------------------------

namespace {
constexpr int kGriperWidth = 380;
}

GriperDlg::GriperDlg(VLForm* owner)
    : DialogForm(owner, kGriperWidth, int(kTitleHeight + 12 + 7 * RecordView::kRow + 8 + 14 + 2 * 34 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1425, L"Control point"));
  const float w = kGriperWidth - 2 - 32;
  view_ = Keep(Body(), new RecordView());
  view_->SetPos(16, 12);
  view_->SetSize(w, 7 * RecordView::kRow + 8);
  float y = 12 + 7 * RecordView::kRow + 8 + 14;
  PlaceLabel(Body(), 16, y, 90, 28, Text(1426, L"Bar"), true);
  steps_[0] = PlaceButton(Body(), 110, y, 32, 28, L"\u2039", false, static_cast<VCOnMouse>(&GriperDlg::OnStep));
  bar_ = PlaceField(this, Body(), 146, y, 120, 10);
  HookKeys(bar_);
  steps_[1] = PlaceButton(Body(), 270, y, 32, 28, L"\u203A", false, static_cast<VCOnMouse>(&GriperDlg::OnStep));
  y += 34;
  PlaceLabel(Body(), 16, y, 90, 28, Text(1427, L"Value"), true);
  value_ = PlaceField(this, Body(), 110, y, 192, 100);
  HookKeys(value_);
  y += 34 + 14;
  apply_ = PlaceButton(Body(), kGriperWidth - 2 - 16 - 2 * 84 - 10, y, 84, 28, Text(1428, L"Apply"), true,
                       static_cast<VCOnMouse>(&GriperDlg::OnApply));
  PlaceButton(Body(), kGriperWidth - 2 - 16 - 84, y, 84, 28, Text(1429, L"Close"), false, nullptr)
      ->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&GriperDlg::OnCloseButton));
}

void GriperDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void GriperDlg::SetCallback(void* owner, korvane::GriperSettingCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

void GriperDlg::Show() {
  if (!OnUiThread("IGriperSetting::Show") || Running()) return;
  Refresh();
  PlaceCentred(nullptr);
  bar_->SetFocus();
  RunModal();
  FreeLater();
}

std::wstring GriperDlg::Shown(int row) const {
  return row >= 0 && size_t(row) < view_->rows.size() ? view_->rows[size_t(row)].second : std::wstring();
}

void GriperDlg::Refresh() {
  view_->rows = {
      {Text(1430, L"Time"), record_.Time != 0 ? StampText(record_.Time) : std::wstring(L"-")},
      {Text(1426, L"Bar"), Number(record_.BarIndex) + L" / " + Number(record_.LastBar)},
      {Text(1431, L"Open"), FromField(record_.Open, 101)},
      {Text(1432, L"High"), FromField(record_.High, 101)},
      {Text(1433, L"Low"), FromField(record_.Low, 101)},
      {Text(1434, L"Close"), FromField(record_.Close, 101)},
      {Text(1427, L"Value"), FromField(record_.Value, 101)},
  };
  bar_->SetText(Number(record_.BarIndex).c_str());
  value_->SetText(FromField(record_.Value, 101).c_str());
  Redraw();
}

void GriperDlg::Apply(int barStep) {
  long long bar = 0;
  double value = 0;
  if (!ReadInt(bar_, bar) || !ReadDouble(value_, value)) {
    Refresh();  // an unreadable entry returns to the record shown
    return;
  }
  bar = std::clamp(bar + barStep, 0LL, 0x7FFFFFFFLL);
  wchar_t text[101] = {};
  value_->GetText(text, 101);
  ToField(text, record_.Value, 101);
  record_.BarIndex = int(bar);  // the chart rewrites the record in its callback
  if (callback_ != nullptr) callback_(owner_, this, int(bar));
  Refresh();
}

bool GriperDlg::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    Apply(0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

// ---- Interval statistics -----------------------------------------------------------

namespace {
constexpr int kStatWidth = 420;
constexpr int kStatRows = 15;
}  // namespace

IntervalStatDlg::IntervalStatDlg(VLForm* owner)
    : DialogForm(owner, kStatWidth, int(kTitleHeight + 12 + kStatRows * RecordView::kRow + 8 + 14 + 28 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1435, L"Interval statistics"));
  const float w = kStatWidth - 2 - 32;
  view_ = Keep(Body(), new RecordView());
  view_->SetPos(16, 12);
  view_->SetSize(w, kStatRows * RecordView::kRow + 8);
  view_->labelWidth = 130;
  const float y = 12 + kStatRows * RecordView::kRow + 8 + 14;
  const std::wstring labels[4] = {Text(1436, L"\u2039 First"), Text(1437, L"First \u203A"),
                                  Text(1438, L"\u2039 Last"), Text(1439, L"Last \u203A")};
  const float bw = (w - 3 * 8) / 4;
  for (int i = 0; i < 4; ++i)
    steps_[i] = PlaceButton(Body(), 16 + float(i) * (bw + 8), y, bw, 28, labels[i], false,
                            static_cast<VCOnMouse>(&IntervalStatDlg::OnStep));
  PlaceButton(Body(), kStatWidth - 2 - 16 - 84, y + 42, 84, 28, Text(1429, L"Close"), true, nullptr)
      ->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&IntervalStatDlg::OnCloseButton));
}

void IntervalStatDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void IntervalStatDlg::SetCallback(void* owner, korvane::IntervalStatCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

bool IntervalStatDlg::ShowModal(const korvane::IntervalStatRecord* record) {
  if (!OnUiThread("IIntervalStatistics::ShowModal") || Running()) return false;
  if (record != nullptr) record_ = *record;
  Refresh();
  PlaceCentred(nullptr);
  FocusBody();
  RunModal();
  FreeLater();
  return true;
}

std::wstring IntervalStatDlg::Shown(int row) const {
  return row >= 0 && size_t(row) < view_->rows.size() ? view_->rows[size_t(row)].second : std::wstring();
}

void IntervalStatDlg::Refresh() {
  korvane::IntervalStatRecord& r = record_;
  view_->rows = {
      {Text(1450, L"Start"), StampText(r.FirstTime)},
      {Text(1451, L"End"), StampText(r.LastTime)},
      {Text(1431, L"Open"), FromField(r.Open, 101)},
      {Text(1432, L"High"), FromField(r.High, 101)},
      {Text(1433, L"Low"), FromField(r.Low, 101)},
      {Text(1434, L"Close"), FromField(r.Close, 101)},
      {Text(1452, L"Volume"), Number((long long)std::min<std::uint64_t>(r.Volume, 0x7FFFFFFFFFFFFFFFULL))},
      {Text(1453, L"Open interest change"), Number(r.OpenInterestChange)},
      {Text(1454, L"Average price"), FromField(r.Average, 101)},
      {Text(1455, L"Change"), FromField(r.Change, 101)},
      {Text(1456, L"Change ratio"), Fixed(r.ChangeRatio * 100, 2) + L"%"},
      {Text(1457, L"Amplitude"), FromField(r.Amplitude, 101)},
      {Text(1458, L"Amplitude ratio"), Fixed(r.AmplitudeRatio * 100, 2) + L"%"},
      {Text(1459, L"Bars"), Number(r.Count) + L"  (" + Number(r.First) + L" - " + Number(r.Last) + L")"},
      {Text(1460, L"Rising / falling / flat"), Number(r.Rising) + L" / " + Number(r.Falling) + L" / " + Number(r.Flat)},
  };
  const bool valid = r.FirstBar <= r.First && r.First <= r.Last && r.Last <= r.LastBar;
  steps_[0]->SetEnabled(valid && r.First > r.FirstBar ? 1 : 0);
  steps_[1]->SetEnabled(valid && r.First < r.Last ? 1 : 0);
  steps_[2]->SetEnabled(valid && r.Last > r.First ? 1 : 0);
  steps_[3]->SetEnabled(valid && r.Last < r.LastBar ? 1 : 0);
  Redraw();
}

void IntervalStatDlg::Step(int step) {
  korvane::IntervalStatRecord& r = record_;
  if (!(r.FirstBar <= r.First && r.First <= r.Last && r.Last <= r.LastBar)) return;
  int first = r.First, last = r.Last;
  switch (step) {
    case 0: first -= 1; break;
    case 1: first += 1; break;
    case 2: last -= 1; break;
    case 3: last += 1; break;
    default: return;
  }
  if (first < r.FirstBar || last > r.LastBar || first > last) return;  // at an edge
  r.First = first;
  r.Last = last;
  r.Count = last - first + 1;
  if (callback_ != nullptr) callback_(owner_, this, first, last);
  Refresh();
}

void IntervalStatDlg::OnStep(void* sender, unsigned short, int, int) {
  for (int i = 0; i < 4; ++i)
    if (sender == steps_[i]) Step(i);
}

// ---- Date --------------------------------------------------------------------------

namespace {
int DaysIn(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[std::clamp(month, 1, 12) - 1];
}
constexpr int kMinYear = 1970, kMaxYear = 2099;
constexpr int kDateWidth = 330;
}  // namespace

SelectionDateDlg::SelectionDateDlg(VLForm* owner)
    : DialogForm(owner, kDateWidth, int(kTitleHeight + 14 + 3 * 34 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1461, L"Date"));
  const std::wstring names[3] = {Text(1462, L"Year"), Text(1463, L"Month"), Text(1464, L"Day")};
  for (int part = 0; part < 3; ++part) {
    const float y = 14 + float(part) * 34;
    PlaceLabel(Body(), 16, y, 80, 28, names[part], true);
    steps_[2 * part] = PlaceButton(Body(), 100, y, 32, 28, L"\u2212", false,
                                   static_cast<VCOnMouse>(&SelectionDateDlg::OnStep));
    parts_[part] = PlaceField(this, Body(), 136, y, 120, part == 0 ? 4 : 2);
    parts_[part]->SetHAlign(VC_H_ALIGN_CENTER);
    HookKeys(parts_[part]);
    steps_[2 * part + 1] = PlaceButton(Body(), 260, y, 32, 28, L"+", false,
                                       static_cast<VCOnMouse>(&SelectionDateDlg::OnStep));
  }
  ok_ = PlaceOkCancel(this, kDateWidth - 2, 14 + 3 * 34 + 14, static_cast<VCOnMouse>(&SelectionDateDlg::OnOk),
                      static_cast<VCOnMouse>(&SelectionDateDlg::OnCancel));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void SelectionDateDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void SelectionDateDlg::SetDate(int year, int month, int day) {
  year_ = std::clamp(year, kMinYear, kMaxYear);
  month_ = std::clamp(month, 1, 12);
  day_ = std::clamp(day, 1, DaysIn(year_, month_));
  parts_[0]->SetText(Number(year_).c_str());
  parts_[1]->SetText(Number(month_).c_str());
  parts_[2]->SetText(Number(day_).c_str());
}

void SelectionDateDlg::GetDate(int& year, int& month, int& day) const {
  year = year_;
  month = month_;
  day = day_;
}

bool SelectionDateDlg::Settle() {
  long long v[3] = {year_, month_, day_};
  bool read = true;
  for (int part = 0; part < 3; ++part) read = ReadInt(parts_[part], v[part]) && read;
  SetDate(int(std::clamp<long long>(v[0], 0, 9999)), int(std::clamp<long long>(v[1], 0, 99)),
          int(std::clamp<long long>(v[2], 0, 99)));
  return read;
}

void SelectionDateDlg::OnStep(void* sender, unsigned short, int, int) {
  Settle();
  for (int i = 0; i < 6; ++i) {
    if (sender != steps_[i]) continue;
    const int delta = i % 2 == 0 ? -1 : 1;
    if (i / 2 == 0) SetDate(year_ + delta, month_, day_);
    if (i / 2 == 1) SetDate(year_, month_ == 1 && delta < 0 ? 12 : month_ == 12 && delta > 0 ? 1 : month_ + delta, day_);
    if (i / 2 == 2) {
      const int days = DaysIn(year_, month_);
      SetDate(year_, month_, day_ == 1 && delta < 0 ? days : day_ == days && delta > 0 ? 1 : day_ + delta);
    }
  }
}

bool SelectionDateDlg::ShowModal(SYSTEMTIME* out) {
  if (!OnUiThread("ISelectionDate::ShowModal") || Running()) return false;
  PlaceCentred(nullptr);
  parts_[0]->SetFocus();
  const bool chosen = RunModal() == 1;
  if (chosen && out != nullptr) {
    *out = SYSTEMTIME{};
    out->wYear = std::uint16_t(year_);
    out->wMonth = std::uint16_t(month_);
    out->wDay = std::uint16_t(day_);
    std::tm t{};
    t.tm_year = year_ - 1900;
    t.tm_mon = month_ - 1;
    t.tm_mday = day_;
    t.tm_hour = 12;
    timegm(&t);
    out->wDayOfWeek = std::uint16_t(t.tm_wday);
  }
  FreeLater();
  return chosen;
}

void SelectionDateDlg::OnOk(void*, unsigned short, int, int) {
  if (!Settle()) return;  // an unreadable part: shown again as it was, the dialog stays
  EndModal(1);
}

// ---- Price -------------------------------------------------------------------------

namespace {
constexpr int kPriceWidth = 340;
constexpr std::int64_t kMaxQuantity = 99999999;
}

ModifyPriceDlg::ModifyPriceDlg(VLForm* owner) : DialogForm(owner, kPriceWidth, int(kTitleHeight + 14 + 2 * 34 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1465, L"Change price"));
  const std::wstring names[2] = {Text(1466, L"Price"), Text(1467, L"Quantity")};
  VCEdit** fields[2] = {&priceField_, &quantityField_};
  for (int row = 0; row < 2; ++row) {
    const float y = 14 + float(row) * 34;
    PlaceLabel(Body(), 16, y, 80, 28, names[row], true);
    steps_[2 * row + 1] = PlaceButton(Body(), 100, y, 32, 28, L"\u2212", false,
                                      static_cast<VCOnMouse>(&ModifyPriceDlg::OnStep));
    *fields[row] = PlaceField(this, Body(), 136, y, 130, 20);
    (*fields[row])->SetHAlign(VC_H_ALIGN_RIGHT);
    HookKeys(*fields[row]);
    steps_[2 * row] = PlaceButton(Body(), 270, y, 32, 28, L"+", false, static_cast<VCOnMouse>(&ModifyPriceDlg::OnStep));
  }
  ok_ = PlaceOkCancel(this, kPriceWidth - 2, 14 + 2 * 34 + 14, static_cast<VCOnMouse>(&ModifyPriceDlg::OnOk),
                      static_cast<VCOnMouse>(&ModifyPriceDlg::OnCancel));
  ShowValues();
}

void ModifyPriceDlg::Init(double price, int precision, double tick, std::int64_t quantity) {
  precision_ = std::clamp(precision, 0, 8);
  tick_ = std::isfinite(tick) && tick > 0 ? tick : std::pow(10.0, -precision_);
  price_ = std::isfinite(price) ? price : 0;
  quantity_ = std::clamp<std::int64_t>(quantity, 1, kMaxQuantity);
  ShowValues();
}

std::wstring ModifyPriceDlg::PriceText(double price) const { return Fixed(price, precision_); }

void ModifyPriceDlg::ShowValues() {
  priceField_->SetText(PriceText(price_).c_str());
  quantityField_->SetText(Number(quantity_).c_str());
  Redraw();
}

bool ModifyPriceDlg::ReadFields() {
  double price = 0;
  long long quantity = 0;
  if (!ReadDouble(priceField_, price) || !ReadInt(quantityField_, quantity) || quantity < 1 ||
      quantity > kMaxQuantity) {
    ShowValues();  // back to the last good values
    return false;
  }
  const double scale = std::pow(10.0, precision_);
  price_ = std::round(price * scale) / scale;
  quantity_ = quantity;
  return true;
}

void ModifyPriceDlg::OnStep(void* sender, unsigned short, int, int) {
  ReadFields();
  const double scale = std::pow(10.0, precision_);
  if (sender == steps_[0] || sender == steps_[1]) {
    const double ticks = std::round(price_ / tick_) + (sender == steps_[0] ? 1 : -1);
    price_ = std::round(ticks * tick_ * scale) / scale;
  } else if (sender == steps_[2]) {
    quantity_ = std::min(quantity_ + 1, kMaxQuantity);
  } else if (sender == steps_[3]) {
    quantity_ = std::max<std::int64_t>(quantity_ - 1, 1);
  }
  ShowValues();
}

void ModifyPriceDlg::SetCallback(void* owner, korvane::ModifyPriceCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

bool ModifyPriceDlg::ShowModal() {
  if (!OnUiThread("IModifyPrice::ShowModal") || Running()) return true;
  PlaceCentred(nullptr);
  priceField_->SetFocus();
  const bool confirmed = RunModal() == 1;
  FreeLater();
  return !confirmed;
}

bool ModifyPriceDlg::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    OnOk(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

void ModifyPriceDlg::OnOk(void*, unsigned short, int, int) {
  if (!ReadFields()) return;
  if (callback_ != nullptr) callback_(owner_, static_cast<korvane::IModifyPrice*>(this));
  EndModal(1);
}

// ---- Indicator parameters ----------------------------------------------------------

namespace {
constexpr int kParamWidth = 420;
}

ModifyParamDlg::ModifyParamDlg(VLForm* owner)
    : DialogForm(owner, kParamWidth, int(kTitleHeight + 14 + kMaxParams * 34 + 14 + 28 + 14 + 1)) {
  DialogForm::SetTitle(Text(1468, L"Indicator parameters"));
  auto* rows = Place<Box>(Body(), 16, 14, kParamWidth - 2 - 32, kMaxParams * 34);
  rows->SetBgColor(Colours().window);
  for (int i = 0; i < kMaxParams; ++i) {
    names_[i] = PlaceLabel(rows, 0, float(i) * 34, 150, 28, L"", true);
    values_[i] = PlaceField(this, rows, 160, float(i) * 34, kParamWidth - 2 - 32 - 160, 16);
    values_[i]->SetHAlign(VC_H_ALIGN_RIGHT);
  }
  const float y = 14 + kMaxParams * 34 + 14;
  edit_ = PlaceButton(Body(), 16, y, 96, 28, Text(1469, L"Edit script"), false,
                      static_cast<VCOnMouse>(&ModifyParamDlg::OnEdit));
  apply_ = PlaceButton(Body(), 118, y, 84, 28, Text(1428, L"Apply"), false,
                       static_cast<VCOnMouse>(&ModifyParamDlg::OnApply));
  ok_ = PlaceOkCancel(this, kParamWidth - 2, y, static_cast<VCOnMouse>(&ModifyParamDlg::OnOk),
                      static_cast<VCOnMouse>(&ModifyParamDlg::OnCancel));
  Refresh();
}

void ModifyParamDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void ModifyParamDlg::SetParams(const korvane::IndicatorParamSet* params) {
  params_ = korvane::IndicatorParamSet{};
  if (params != nullptr) {
    params_ = *params;
    params_.Count = std::clamp(params_.Count, 0, kMaxParams);  // a negative count reads as none
    for (auto& p : params_.Params) p.Name[10] = 0;
  }
  Refresh();
}

void ModifyParamDlg::GetParams(korvane::IndicatorParamSet* out) {
  if (out != nullptr) *out = params_;
}

void ModifyParamDlg::Refresh() {
  for (int i = 0; i < kMaxParams; ++i) {
    const bool used = i < params_.Count;
    names_[i]->SetText(used ? FromField(params_.Params[i].Name, 11).c_str() : L"");
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", double(params_.Params[i].Value));
    values_[i]->SetText(used ? text : L"");
    if (used) {
      names_[i]->Show();
      values_[i]->Show();
    } else {
      names_[i]->Hide();
      values_[i]->Hide();
    }
  }
  Redraw();
}

bool ModifyParamDlg::ReadFields() {
  float read[kMaxParams] = {};
  for (int i = 0; i < params_.Count; ++i) {
    double v = 0;
    if (!ReadDouble(values_[i], v)) {
      values_[i]->SetFocus();
      return false;
    }
    read[i] = float(v);
  }
  for (int i = 0; i < params_.Count; ++i) params_.Params[i].Value = read[i];
  return true;
}

void ModifyParamDlg::SetApplyCallback(void* context, korvane::ModifyParamApplyFn callback) {
  applyFn_ = callback;
  applyContext_ = callback != nullptr ? context : nullptr;
}

void ModifyParamDlg::SetEditCallback(void* context, korvane::ModifyParamEditFn callback) {
  editFn_ = callback;
  editContext_ = callback != nullptr ? context : nullptr;
}

bool ModifyParamDlg::ShowModal() {
  if (!OnUiThread("IModifyParam::ShowModal") || Running()) return false;
  PlaceCentred(nullptr);
  FocusBody();
  const bool confirmed = RunModal() == 1;
  FreeLater();
  return confirmed;
}

void ModifyParamDlg::OnApply(void*, unsigned short, int, int) {
  if (ReadFields() && applyFn_ != nullptr) applyFn_(applyContext_, this);
}

void ModifyParamDlg::OnEdit(void*, unsigned short, int, int) {
  if (editFn_ != nullptr) editFn_(editContext_, 1);
}

void ModifyParamDlg::OnOk(void*, unsigned short, int, int) {
  if (!ReadFields()) return;
  if (applyFn_ != nullptr) applyFn_(applyContext_, this);
  EndModal(1);
}

}  // namespace funcpanels
