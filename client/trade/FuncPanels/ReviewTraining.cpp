/*
 * Drives a replay dialog through one long-lived object and a form that is built anew at each Open.
 * User actions go from a control's handler into the form's or slider's own state and then through
 * Raise to the owner's callback, so the owner can read the new values with the getters while it
 * handles the event. The owner answers with the setters, which repaint the controls without
 * raising events. While no form is open, the setters do nothing and the getters fall back to fixed
 * defaults. Open has to come before SetCallback and Show, because both are ignored without a form.
 * The order list belongs to the dialog object, and the form's table reads it row by row.
 */
#include "ReviewTraining.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "TickStatistics.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {

constexpr int kReviewWidth = 660, kReviewHeight = 560;
// Dividing a yyyymmddHHMMSSmmm stamp by this drops its nine time digits and leaves yyyymmdd.
constexpr std::uint64_t kDateScale = 1000000000ull;

// Checks the digit groups by range alone: month 1 to 12, day 1 to 31 whatever the month. Zero
// fails on its year, which lets the rest of the code use 0 for "no date".
bool ValidDate(std::uint32_t d) {
  const unsigned y = d / 10000, m = d / 100 % 100, day = d % 100;
  return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && day >= 1 && day <= 31;
}

// An invalid date gives an empty string, so a form whose start date is still 0 shows a blank
// field.
std::wstring DateText(std::uint32_t d) {
  if (!ValidDate(d)) return {};
  wchar_t text[16];
  std::swprintf(text, 16, L"%04u-%02u-%02u", d / 10000, d / 100 % 100, d % 100);
  return text;
}

// "yyyy-mm-dd" or "yyyymmdd"; 0 for anything else.
std::uint32_t ParseDate(const std::wstring& text) {
  unsigned y = 0, m = 0, d = 0;
  wchar_t tail = 0;
  std::uint32_t v = 0;
  // The extra %lc catches trailing characters: a result of exactly 3 means the text ended after
  // the day, while "2000-1-2x" gives 4 and is refused. Months and days may have one digit, so
  // "2000-1-2" becomes 2000 * 10000 + 1 * 100 + 2 = 20000102.
  if (std::swscanf(text.c_str(), L"%u-%u-%u%lc", &y, &m, &d, &tail) == 3) v = y * 10000 + m * 100 + d;
  else if (text.size() == 8 && std::swscanf(text.c_str(), L"%u%lc", &y, &tail) == 1) v = y;
  // Both forms pass through the same range check, so eight digits that make no date also end as 0.
  return ValidDate(v) ? v : 0;
}

// A bar time: yyyymmddHHMMSSmmm, or the bare number when it is not one.
std::wstring ReviewStampText(std::uint64_t value) {
  const std::uint64_t date = value / kDateScale;
  wchar_t text[40];
  // The quotient of a large 64-bit value can exceed 32 bits, and the cast could then wrap to
  // something that looks like a date. The second test uses the uncut 64-bit quotient and rejects
  // such values.
  if (ValidDate(std::uint32_t(date)) && date <= 99991231) {
    const SYSTEMTIME t = StampTime(value);
    std::swprintf(text, 40, L"%04u-%02u-%02u %02u:%02u:%02u", unsigned(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
  } else {
    std::swprintf(text, 40, L"%llu", static_cast<unsigned long long>(value));
  }
  return text;
}

}  // namespace

// ---- the object ---------------------------------------------------------------

ReviewTraining& ReviewTraining::Instance() {
  static ReviewTraining* dialog = new ReviewTraining();  // never freed: callers keep its address
  return *dialog;
}

// Orders are emptied here and not on closing, so GetOrders still delivers the last session's list
// until the next Open. The new form starts without a callback and is not yet shown.
ReviewTraining* ReviewTraining::Open(VLForm* owner, std::uint8_t mode) {
  CloseForOwner();
  mode_ = mode;
  orders_.clear();
  form_ = new ReviewForm(owner, this);
  return this;
}

// Does nothing when no form is open, so a second close raises no second event 4.
void ReviewTraining::CloseForOwner() {
  if (form_ == nullptr) return;
  ReviewForm* form = form_;
  // The order matters because the callback may call back into this object. With form_ already
  // null, a nested Close returns at once, and with the callback fields cleared before the call, a
  // nested Open and SetCallback keep what they set. FreeLater is used because the close can start
  // in the form's own OnCloseMark, whose call is then still on the stack.
  form_ = nullptr;
  form->FreeLater();
  const korvane::ReviewTrainingCallback callback = callback_;
  void* user = user_;
  callback_ = nullptr;
  user_ = nullptr;
  if (callback != nullptr) callback(user, this, 4);
}

// Play and pause change the form before the callback runs, so IsPlaying already gives the new
// state inside it. The callback comes last because it may close the dialog, after which form_ is
// null.
void ReviewTraining::Raise(int event) {
  if (form_ == nullptr) return;
  if (event == 1) form_->SetPlaying(true);
  if (event == 2) form_->SetPlaying(false);
  if (callback_ != nullptr) callback_(user_, this, event);
}

void ReviewTraining::Close() {
  if (!OnUiThread("IReviewTrainingDlg::Close")) return;
  CloseForOwner();
}

// A value of 100 or more means the end and puts the slider back to the start: 99 shows as 99, 100
// shows as 0, and a negative value is clamped to 0. Play is released directly on the form, so the
// owner gets no event 2 for it.
void ReviewTraining::SetProgress(int percent) {
  if (!OnUiThread("IReviewTrainingDlg::SetProgress") || form_ == nullptr) return;
  if (percent >= 100) {
    form_->SetPlaying(false);  // the replay reached its end: play is released
    percent = 0;
  }
  form_->Seek()->progress = std::clamp(percent, 0, 100);
  // During a drag the preview belongs to the user. The replay may go on moving progress, but must
  // not pull the knob from under the mouse.
  if (!form_->Seek()->Dragging()) form_->Seek()->preview = form_->Seek()->progress;
  form_->Seek()->Redraw();
}

// Changes the date in force and the field without raising event 0, which is left to the user's own
// load in OnDate.
void ReviewTraining::SetDate(std::uint32_t yyyymmdd) {
  if (!OnUiThread("IReviewTrainingDlg::SetDate") || form_ == nullptr) return;
  if (!ValidDate(yyyymmdd)) {
    LogInfo("review training: start date %u is not a date: kept as it was", unsigned(yyyymmdd));
    return;
  }
  form_->startDate = yyyymmdd;
  form_->ShowDate();
}

void ReviewTraining::SetCallback(void* user, korvane::ReviewTrainingCallback callback) {
  if (!OnUiThread("IReviewTrainingDlg::SetCallback") || form_ == nullptr) return;
  // A null callback also drops the user pointer, so no stale pointer stays behind.
  user_ = callback != nullptr ? user : nullptr;
  callback_ = callback;
}

// With a form open the quantity is at least 1, so 0 here means that there is no form.
int ReviewTraining::GetQuantity() { return form_ != nullptr ? form_->Quantity() : 0; }
// Without a form this gives entry 2 of the table, 1000 ms, which is also the speed a new form
// starts with.
int ReviewTraining::GetIntervalMs() { return kReviewSpeeds[form_ != nullptr ? form_->speed : 2]; }
int ReviewTraining::GetTradeKind() { return form_ != nullptr ? form_->tradeKind : 1; }
// Translates the field to the owner's unit: 25 in the field is returned as 0.25 for kind 2 and as
// 25 for kind 1.
double ReviewTraining::GetTradeValue() {
  if (form_ == nullptr) return 0;
  const double shown = form_->TradeValue();
  return form_->tradeKind == 2 ? shown / 100.0 : shown;  // a ratio is shown in percent
}
// Not a pure read: ReadDate takes over a valid date that was typed but not yet loaded.
std::uint32_t ReviewTraining::GetStartDate() { return form_ != nullptr ? form_->ReadDate() : 0; }
bool ReviewTraining::IsPlaying() { return form_ != nullptr && form_->playing; }
int ReviewTraining::GetProgress() { return form_ != nullptr ? form_->Seek()->progress : 0; }
// Differs from GetProgress during a drag; at other times the two are kept equal.
int ReviewTraining::GetPreviewProgress() { return form_ != nullptr ? form_->Seek()->preview : 0; }

// Writes the status line and nothing else. The play button is released by SetProgress on reaching
// 100.
void ReviewTraining::OnReplayFinished() {
  if (form_ != nullptr) form_->SetStatus(Text(418, L"Replay finished"));
}

void ReviewTraining::ShowNoData() {
  if (form_ != nullptr) form_->SetStatus(Text(419, L"No data"));
}

void ReviewTraining::SetProfit(double profit) {
  if (form_ == nullptr) return;
  wchar_t text[96];
  const std::wstring label = Text(408, L"Profit: ");
  std::swprintf(text, 96, L"%ls%.2f", label.c_str(), profit);
  form_->SetProfitText(text, profit);
}

// The row arrives untyped, so the caller must supply at least sizeof(TReviewOrder) readable bytes
// in that layout. memcpy needs no particular alignment, and the copy leaves the caller free to
// reuse its buffer.
void ReviewTraining::AddOrder(const void* row54) {
  if (form_ == nullptr || row54 == nullptr) return;
  korvane::TReviewOrder order;
  std::memcpy(&order, row54, sizeof order);
  orders_.push_back(order);
  form_->OrdersChanged();
}

void ReviewTraining::ClearOrders() {
  if (form_ == nullptr) return;
  orders_.clear();
  form_->OrdersChanged();
}

void ReviewTraining::SetContractName(const wchar_t* name) {
  if (form_ != nullptr) form_->SetContract(Cut(name, 100));
}

// The static flag limits the log to the first call, however often the operation is used.
int ReviewTraining::Reserved15() {
  static bool logged = false;
  if (!logged) LogInfo("IReviewTrainingDlg operation 15 has no content: 0 returned");
  logged = true;
  return 0;
}

void ReviewTraining::SetSeekTime(std::uint64_t value) {
  if (form_ != nullptr) form_->SetSeekText(ReviewStampText(value));
}

// The caller must pass the address of a std::vector of TReviewOrder, since the cast can't check
// it. Whatever the vector held is replaced. No open form is needed.
void ReviewTraining::GetOrders(void* out) {
  if (out == nullptr) return;
  *static_cast<std::vector<korvane::TReviewOrder>*>(out) = orders_;
}

void ReviewTraining::Show() {
  if (!OnUiThread("IReviewTrainingDlg::Show") || form_ == nullptr) return;
  // A form that is already visible keeps its place and focus, and NotifyShown isn't repeated.
  if (!form_->IsShow()) {
    form_->PlaceCentred(nullptr);
    form_->Show();
    form_->FocusBody();
    NotifyShown(form_);
  }
}

// ---- the seek slider ------------------------------------------------------------

int SeekBar::At(int x) const {
  float w, h;
  GetSize(w, h);
  // The track leaves 8 pixels at either end, so the knob of radius 7 isn't cut off. In a bar 216
  // wide the track is 200, and x = 58 gives (58 - 8) * 100 / 200 = 25. Positions beyond the ends
  // clamp to 0 or 100, and the lower limit of 1 prevents a division by zero.
  const float track = std::max(1.f, w - 16);
  return std::clamp(int(std::lround((float(x) - 8) * 100.f / track)), 0, 100);
}

void SeekBar::OnDraw(void* target, char) {
  auto* rt = static_cast<gfx::RenderTarget*>(target);
  const Palette& p = Colours();
  float w, h;
  GetSize(w, h);
  rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.window));
  const float cy = h / 2, left = 8, track = w - 16;
  rt->FillRoundedRectangle({{left, cy - 2, left + track, cy + 2}, 2, 2}, gfx::SolidBrush(p.frame));
  const float done = left + track * float(progress) / 100.f;
  rt->FillRoundedRectangle({{left, cy - 2, done, cy + 2}, 2, 2}, gfx::SolidBrush(p.accent));
  // The filled part stays at progress while the knob follows the preview during a drag, so the
  // user sees both the replay's position and the target.
  const float knob = left + track * float(dragging_ ? preview : progress) / 100.f;
  rt->FillEllipse({{knob, cy}, 7, 7}, gfx::SolidBrush(p.accent));
  rt->FillEllipse({{knob, cy}, 3, 3}, gfx::SolidBrush(p.field));
}

void SeekBar::OnMouseDown(unsigned short keys, int x, int) {
  if (!(keys & MK_LBUTTON)) return;
  // The press itself already moves the preview and raises event 12, even if the mouse never moves.
  // The capture keeps moves and the release coming when the pointer leaves the bar.
  dragging_ = true;
  SetCapture();
  preview = At(x);
  Redraw();
  dialog_->Raise(12);
}

void SeekBar::OnMouseMove(unsigned short, int x, int) {
  if (!dragging_) return;
  const int at = At(x);
  // Several pixels can map to the same percent; without this test each of them would raise event
  // 12 again.
  if (at == preview) return;
  preview = at;
  Redraw();
  dialog_->Raise(12);
}

void SeekBar::OnMouseUp(unsigned short, int x, int) {
  if (!dragging_) return;
  // The drag ends and progress is set before event 11, so the owner reads the final position and a
  // SetProgress from inside its callback moves the knob again.
  dragging_ = false;
  KillCapture();
  preview = progress = At(x);
  Redraw();
  dialog_->Raise(11);
}

// ---- the form --------------------------------------------------------------------

ReviewForm::ReviewForm(VLForm* owner, ReviewTraining* dialog)
    : DialogForm(owner, kReviewWidth, kReviewHeight), dialog_(dialog) {
  DialogForm::SetTitle(Text(1300, L"Review training"));
  Box* body = Body();
  // Right edge of the content: 660 - 2 - 12 = 646.
  const float right = kReviewWidth - 2 - 12;
  // One box per row of controls: a control holds at most 16 children.
  auto row = [&](float y, float h) {
    Box* box = Place<Box>(body, 0, y, kReviewWidth - 2, h);
    box->SetBgColor(Colours().window);
    return box;
  };
  Box* top = row(8, 28);
  contractLabel_ = PlaceLabel(top, 12, 0, 300, 28, L"");
  contractLabel_->SetFont(kUiFont, 14, DWRITE_FONT_WEIGHT_SEMI_BOLD);
  profitLabel_ = PlaceLabel(top, right - 200, 0, 200, 28, L"");
  profitLabel_->SetHAlign(VC_H_ALIGN_RIGHT);

  Box* dates = row(44, 28);
  PlaceLabel(dates, 12, 0, 70, 28, Text(1301, L"Start date"), true);
  date_ = Place<VCEdit>(dates, 84, 0, 110, 28);
  StyleField(date_);
  date_->SetMaxLength(10);
  dateSet_ = PlaceButton(dates, 200, 0, 70, 28, Text(1302, L"Load"), false,
                         static_cast<VCOnMouse>(&ReviewForm::OnDate));
  PlaceLabel(dates, 290, 0, 50, 28, Text(1303, L"Speed"), true);
  // The order must match kReviewSpeeds, because a button's index becomes the speed index. The null
  // entry marks the last button, whose caption comes from Text. Seven steps of 44 from 340 end at
  // 340 + 6 * 44 + 42 = 646, exactly the right edge.
  const wchar_t* speedText[7] = {L"10 s", L"4 s", L"1 s", L"1/3 s", L"0.2 s", L"0.1 s", nullptr};
  for (int i = 0; i < 7; ++i) {
    speeds_[i] = PlaceButton(dates, 340 + float(i) * 44, 0, 42, 28,
                             speedText[i] != nullptr ? speedText[i] : Text(1304, L"Max"), false,
                             static_cast<VCOnMouse>(&ReviewForm::OnSpeed));
    speeds_[i]->SetSwitchBtn(1);
  }

  Box* replay = row(84, 28);
  play_ = PlaceButton(replay, 12, 0, 84, 28, Text(1305, L"Play"), true, static_cast<VCOnMouse>(&ReviewForm::OnPlay));
  seek_ = Keep(replay, new SeekBar(dialog));
  seek_->SetPos(104, 0);
  seek_->SetSize(right - 104 - 160, 28);
  seekLabel_ = PlaceLabel(replay, right - 150, 0, 150, 28, L"", true);
  seekLabel_->SetHAlign(VC_H_ALIGN_RIGHT);

  Box* trade = row(124, 28);
  PlaceLabel(trade, 12, 0, 60, 28, Text(1306, L"Quantity"), true);
  quantity_ = Place<VCSpinEdit>(trade, 74, 0, 90, 28);
  StyleField(quantity_);
  quantity_->SetLimitValue(1, 9999);
  quantity_->SetValue(1);
  kinds_[0] = PlaceButton(trade, 184, 0, 80, 28, Text(1307, L"Amount"), false,
                          static_cast<VCOnMouse>(&ReviewForm::OnKind));
  kinds_[1] = PlaceButton(trade, 268, 0, 80, 28, Text(1308, L"Ratio %"), false,
                          static_cast<VCOnMouse>(&ReviewForm::OnKind));
  for (VCButton* b : kinds_) b->SetSwitchBtn(1);
  value_ = Place<VCEdit>(trade, 356, 0, 100, 28);
  StyleField(value_);
  value_->SetMaxLength(16);
  value_->SetText(L"0");
  apply_ = PlaceButton(trade, 464, 0, 70, 28, Text(1309, L"Apply"), false,
                       static_cast<VCOnMouse>(&ReviewForm::OnApply));

  Box* actions = row(164, 30);
  const std::wstring orderText[4] = {Text(1310, L"Buy open"), Text(1311, L"Sell open"), Text(1312, L"Sell close"),
                                     Text(1313, L"Buy close")};
  // The index decides the event: OnOrder raises 5 + i, so the captions stand for events 5, 6, 7
  // and 8 in this order. Buttons 0 and 3 are the buys and take the buy colour.
  for (int i = 0; i < 4; ++i) {
    orders_[i] = PlaceButton(actions, 12 + float(i) * 100, 0, 94, 30, orderText[i], false,
                             static_cast<VCOnMouse>(&ReviewForm::OnOrder));
    orders_[i]->SetTextColor(i == 0 || i == 3 ? Colours().buy : Colours().sell, VC_STATUS_NORMAL);
  }
  stat_ = PlaceButton(actions, right - 100, 0, 100, 30, Text(1314, L"Statistic"), false,
                      static_cast<VCOnMouse>(&ReviewForm::OnStat));

  // The table stops 44 above the bottom of the body and the status line starts 36 above it, which
  // leaves a gap of 8.
  table_ = Place<TableView>(body, 12, 204, right - 12, kReviewHeight - kTitleHeight - 1 - 204 - 44);
  // Cell switches on the column number, so a changed order here needs the same change there.
  table_->SetColumns({{Text(1315, L"Time"), 150, false},
                      {Text(1316, L"Direction"), 90, false},
                      {Text(1317, L"Offset"), 90, false},
                      {Text(1318, L"Price"), 110, true},
                      {Text(1319, L"Profit"), 0, true}});
  table_->SetFollowEnd(true);
  table_->cell = [this](size_t row, int column) { return Cell(row, column); };
  table_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  statusLabel_ = PlaceLabel(body, 12, kReviewHeight - kTitleHeight - 1 - 36, right - 12, 28, L"", true);
  // These setters touch the buttons and therefore run after all the controls exist.
  SetSpeed(2);
  SetTradeKind(1);
  SetPlaying(false);
}

void ReviewForm::SetPlaying(bool on) {
  playing = on;
  play_->SetText((on ? Text(1320, L"Pause") : Text(1305, L"Play")).c_str());
  play_->Redraw();
}

// Sets the state of all seven buttons, so exactly one is on, also when the active one is clicked
// again.
void ReviewForm::SetSpeed(int index) {
  speed = std::clamp(index, 0, 6);
  for (int i = 0; i < 7; ++i) speeds_[i]->SetSwitchOn(i == speed ? 1 : 0);
  Redraw();
}

// Any kind other than 2 counts as 1.
void ReviewForm::SetTradeKind(int kind) {
  tradeKind = kind == 2 ? 2 : 1;
  kinds_[0]->SetSwitchOn(tradeKind == 1 ? 1 : 0);
  kinds_[1]->SetSwitchOn(tradeKind == 2 ? 1 : 0);
  Redraw();
}

void ReviewForm::SetStatus(const std::wstring& text) {
  status_ = text;
  statusLabel_->SetText(text.c_str());
  statusLabel_->Redraw();
}

void ReviewForm::SetProfitText(const std::wstring& text, double value) {
  profit_ = text;
  profitLabel_->SetText(text.c_str());
  // A profit shows in the rise colour, a loss in the fall colour (exchanged
  // when the trader swapped them in the View menu, MainShell's option 3), a
  // zero in the plain text colour; what shows is what the text rounds to.
  const Palette& p = Colours();
  korvane::IMainShellApi* shell = Ctx().shell;
  const bool swapped = shell != nullptr && shell->GetOption(3) == 1;
  // A profit of 0.004 rounds to 0 and stays in the plain colour, while 0.006 rounds to 0.01 and
  // takes the profit colour.
  const double shown = std::round(value * 100) / 100;
  const D3DCOLORVALUE colour = shown > 0 ? (swapped ? p.sell : p.buy) : shown < 0 ? (swapped ? p.buy : p.sell) : p.text;
  profitLabel_->SetTextColor(colour, VC_STATUS_ALL);
  profitLabel_->Redraw();
}

void ReviewForm::SetContract(const std::wstring& name) {
  contract_ = name;
  contractLabel_->SetText(name.c_str());
  contractLabel_->Redraw();
}

void ReviewForm::SetSeekText(const std::wstring& text) {
  seekLabel_->SetText(text.c_str());
  seekLabel_->Redraw();
}

void ReviewForm::ShowDate() { date_->SetText(DateText(startDate).c_str()); }

// The table is told just the row count and fetches the contents through Cell, so the order list
// must be changed before this call.
void ReviewForm::OrdersChanged() { table_->SetRowCount(dialog_->Orders().size()); }

int ReviewForm::Quantity() const { return std::max(1, quantity_->GetValue()); }

// Reads the leading number, so "12abc" gives 12. Text without a number, a negative value, infinity
// and NaN all give 0.
double ReviewForm::TradeValue() const {
  wchar_t text[32] = {};
  value_->GetText(text, 32);
  const double v = std::wcstod(text, nullptr);
  return std::isfinite(v) && v > 0 ? v : 0;
}

// Stores a valid date as the new start date. Unreadable text leaves the former one in force, which
// is 0 if none was ever set.
std::uint32_t ReviewForm::ReadDate() {
  wchar_t text[32] = {};
  date_->GetText(text, 32);
  const std::uint32_t d = ParseDate(text);
  if (d != 0) startDate = d;
  return startDate;
}

void ReviewForm::OnSpeed(void* sender, unsigned short, int, int) {
  for (int i = 0; i < 7; ++i)
    if (speeds_[i] == sender) SetSpeed(i);
  dialog_->Raise(9);  // the interval is one of the trade parameters
}

void ReviewForm::OnKind(void* sender, unsigned short, int, int) {
  SetTradeKind(sender == kinds_[1] ? 2 : 1);
  dialog_->Raise(9);
}

void ReviewForm::OnOrder(void* sender, unsigned short, int, int) {
  for (int i = 0; i < 4; ++i)
    if (orders_[i] == sender) dialog_->Raise(5 + i);
}

void ReviewForm::OnDate(void*, unsigned short, int, int) {
  wchar_t text[32] = {};
  date_->GetText(text, 32);
  // Checked before ReadDate, because ReadDate's result can't tell a rejected text from the old
  // date. A bad entry raises no event.
  if (ParseDate(text) == 0) {
    ShowDate();  // back to the date in force
    return;
  }
  ReadDate();
  // Rewrites the field in its standard form: "20000102" becomes "2000-01-02".
  ShowDate();
  dialog_->Raise(0);
}

bool ReviewForm::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    // Enter works as Apply in the value field and as Load with the focus anywhere else.
    if (GetFocusCtrl() == value_) dialog_->Raise(9);
    else OnDate(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

TableView::Cell ReviewForm::Cell(size_t row, int column) const {
  const auto& orders = dialog_->Orders();
  // Guards against a row number from before the list shrank; the cell is then blank.
  if (row >= orders.size()) return {};
  const korvane::TReviewOrder& o = orders[row];
  // Two codings are accepted, 'B' or '0' for a buy; any other direction shows as a sell. The
  // offset below works alike: 'O' or '0' is open, 'C' or '1' is close, and the rest is close
  // today.
  const bool buy = o.Direction == 'B' || o.Direction == '0';
  const Palette& p = Colours();
  wchar_t text[48];
  switch (column) {
    case 0:
      return {ReviewStampText(o.BarTime)};
    case 1:
      return {buy ? Text(1321, L"Buy") : Text(1322, L"Sell"), buy ? &p.buy : &p.sell};
    case 2:
      return {o.Offset == 'O' || o.Offset == '0'   ? Text(1323, L"Open")
              : o.Offset == 'C' || o.Offset == '1' ? Text(1324, L"Close")
                                                   : Text(1325, L"Close today")};
    case 3: std::swprintf(text, 48, L"%.2f", o.Price); return {text};
    case 4:
      std::swprintf(text, 48, L"%.2f", o.GrossProfit);
      // A zero result names no colour of its own.
      return {text, o.GrossProfit > 0 ? &p.buy : o.GrossProfit < 0 ? &p.sell : nullptr};
    default: return {};
  }
}

}  // namespace funcpanels
