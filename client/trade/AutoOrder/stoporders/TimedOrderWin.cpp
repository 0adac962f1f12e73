/*
 * Turns one held position into a time-triggered order on the opposite side. A position row enters
 * through SetPosition, directly or by way of TakePosition, which stores it with a copy of the
 * contract's commodity and fills the controls. The send button runs SendTimedOrder, which takes a
 * snapshot of the controls with Inputs and passes it to SendTimedRequest together with the link,
 * prompts, trading sessions and current time. SendTimedRequest touches no window, so its checks
 * depend on nothing but its two arguments and the link. A result of 0 closes the dialog; another
 * result leaves it open with the entries intact.
 */
#include "TimedOrderWin.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "ContractCodes.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "StopWindowKit.h"
#include "Utilities.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

enum : unsigned {
  kTimedTitleText = 181,
  kTimedNotReadyText = 121,
  kTimedTooManyText = 1923,
  kTimedNoQtyText = 1922,
  kTimedNoPriceText = 1935,
  kTimedNotSentText = 1894,
};
constexpr std::uint8_t kTimedAlignLeft = 8, kTimedAlignStyle9 = 9, kTimedAlignStyle10 = 10;
// The close-today preference (GetConfigValue type 0): its flag byte, read
// into a zeroed buffer larger than the record.
constexpr std::size_t kCloseTodayFlag = 21, kConfigValueBuffer = 1024;
OpenPositionRegularlyWin* g_currentTimed = nullptr;  // UI thread

// Zeroes the whole field first, so no old bytes go out and the text stays terminated. At most size
// - 1 bytes are copied: "ABCDEF" into a 4-byte field gives "ABC". textSize limits the read for a
// source array filled to its end without a terminator. size must be at least 1, because size - 1
// would wrap at 0.
void TimedCopy(char* out, std::size_t size, const char* text, std::size_t textSize) {
  std::memset(out, 0, size);
  std::strncpy(out, text, std::min(size - 1, textSize));
}

}  // namespace

// The checks run in a fixed order (link, account, quantity, price, trigger time) and the first
// that fails decides which text the trader sees. Nothing leaves the client before InsertOrder, so
// an early return has no effect on the server's orders.
int SendTimedRequest(const TTimedInputs& in, const TTimedEnv& env) {
  const TCheckPrompts& p = env.prompts;
  // The comma expression shows the text and then yields -1, so a check can report and leave in one
  // return statement.
  auto fail = [&](unsigned text) { return p.error(text), -1; };
  if (env.link == nullptr) {
    AutoOrderLog().Once("timed order: no ClientLink", ", nothing sent");
    return -1;
  }
  const korvane::TPositionData& row = in.position;
  const TCommodityCopy& c = in.commodity;
  TOrderReq req;
  req.Init();
  req.StrategyType = 'D';
  req.Direct = row.Direct == 'B' ? 'S' : 'B';
  // The preference is looked up per contract, and just for commodities whose orders carry an
  // offset. Since the buffer starts zeroed, a lookup that writes nothing gives 'C'.
  if (HasOffset(c.CoverMode())) {
    unsigned char value[kConfigValueBuffer] = {};
    env.link->GetConfigValue(0, row.ContractNo, value);
    req.Offset = value[kCloseTodayFlag] != 0 ? 'T' : 'C';
  } else {
    req.Offset = 'N';
  }
  WriteTriggerTime(req.ReqCode1, in.hour, in.minute, in.second);  // the trigger time
  if (AccountCloudState(env.link, row.UserNo, row.Sign) != 1) return fail(kTimedNotReadyText);
  TimedCopy(req.UserNo, sizeof req.UserNo, row.UserNo, sizeof row.UserNo);
  TimedCopy(req.Sign, sizeof req.Sign, row.Sign, sizeof row.Sign);
  req.OrderWay = 'i';
  req.Hedge = row.Hedge;
  TimedCopy(req.ContractNo, sizeof req.ContractNo, row.ContractNo, sizeof row.ContractNo);
  req.OrderType = '2';
  // A negative position is raised to 0 before the unsigned conversion; -5 would otherwise become
  // 4294967291 and let nearly any quantity through. With 3 held, 4 is refused and 3 passes.
  // Passing this test also means that the later cast to a signed quantity cannot overflow.
  if (in.qty > std::uint32_t(std::max(row.PositionQty, 0))) return fail(kTimedTooManyText);
  if (in.qty == 0) return fail(kTimedNoQtyText);
  req.OrderQty = std::int32_t(in.qty);
  req.ReqFlag5 = in.priceMode;  // the price mode
  // Mode 'A' sends the entered price, and 0 is accepted just for combinations, whose price is a
  // difference and can be zero. Mode 'm' keeps the OrderPrice left by Init. The remaining modes
  // send a signed distance instead of a price: 3 ticks of 0.5 give 1.5, -2 ticks give -1.
  if (in.priceMode == 'A') {
    if (in.price == 0 && !IsComboCommodity(c.Type())) return fail(kTimedNoPriceText);
    req.OrderPrice = in.price;
  } else if (in.priceMode != 'm') {
    req.OrderPrice = in.ticks * c.Tick();
  }
  req.ValidType = in.validChoice == 0 ? '0' : '1';
  TTimeCheck check;
  check.commodity = c.Core.CommodityNo;
  check.commodityType = c.Type();
  check.goodTillCancelled = in.validChoice != 0;
  // Packed as decimal hhmmss, the form Inputs unpacks: 9:05:30 becomes 90530.
  check.trigger = in.hour * 10000 + in.minute * 100 + in.second;
  check.now = env.now;
  // This check is given the question callback, so it comes after the quantity and price checks:
  // the trader is not questioned about an order they would refuse anyway.
  if (CheckTriggerTime(check, env.sessions, env.askCode) != 0) return -1;
  std::uint32_t requestId = 0;
  const int rc = env.link->InsertOrder(&req, &requestId);
  if (rc != 0) {
    AutoOrderLog().Line(("timed order for " + FixedText(row.ContractNo) + " not sent: " + std::to_string(rc)).c_str());
    p.error(kTimedNotSentText);
    return rc;
  }
  return 0;
}

// The global pointer is set last, so Current() never hands out a dialog whose controls are not
// built yet.
OpenPositionRegularlyWin::OpenPositionRegularlyWin(VLForm* owner) : BaseDlg(owner, true) {
  SetSize(kTimedWidth, kTimedHeight);
  SetTitleIcon(0xE604);
  SetTitle(GetLangText(kTimedTitleText));
  SetCaption(GetLangText(kTimedTitleText));
  Build();
  g_currentTimed = this;
}

OpenPositionRegularlyWin* OpenPositionRegularlyWin::Current() { return g_currentTimed; }

OpenPositionRegularlyWin::~OpenPositionRegularlyWin() {
  // A newer dialog may have replaced this one in the global; it is cleared only while it still
  // points here, or the newer dialog would be lost to Current().
  if (g_currentTimed == this) g_currentTimed = nullptr;
  // Tells whoever holds a raw pointer that the dialog no longer exists. The flag given to
  // SetGoneFlag must therefore outlive the dialog.
  if (gone_ != nullptr) *gone_ = true;
}

// Creates the controls first and themes them by type afterwards, because the theme calls take
// arrays of finished controls. A control added here also has to be put in the matching array
// below; labels made through the lambda are collected in labels_ for this.
void OpenPositionRegularlyWin::Build() {
  VLCtrl* frame = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float h, std::uint8_t align) {
    return PlaceLabel(parent, labels_, text, x, y, w, h, align);
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(1);
    b->SetOnClick(self, static_cast<VCOnMouse>(&OpenPositionRegularlyWin::OnTimedButton));
    return PlaceIn(parent, b, x, y, 67, 25);
  };
  auto* head = PlaceIn(frame, new CFStaticCtrl(), 20, 50, 442, 70);
  ui_.contract = label(head, 0, 0, 0, 160, 25, kTimedAlignLeft);
  ui_.contract->SetFont(ThemeTextFormats::GetBold14());
  label(head, 88, 0, 30, 60, 25, kTimedAlignStyle9);
  ui_.time = PlaceIn(head, new CFTimeEditCtrl(false, true, 1), 70, 30, 70, 25);
  auto* order = PlaceIn(frame, new CFStaticCtrl(), 20, 120, 442, 150);
  ui_.direct = label(order, 0, 0, 0, 20, 25, kTimedAlignStyle9);
  ui_.offset = label(order, 0, 20, 0, 40, 25, kTimedAlignStyle9);
  // Id 3 is the one OnSelChange reacts to; the validity list has id 4 and no listener. The order
  // of the items matters, since OnSelChange and PriceModeOf work from the index alone.
  ui_.priceMode = PlaceIn(order, new CFComboBoxCtrl(3, this), 70, 0, 90, 25);
  for (unsigned t : {72u, 6u, 5u, 7u, 8u}) ui_.priceMode->AddItem(GetLangText(t));
  ui_.priceMode->SetListWidth(90);
  ui_.plus = label(order, 0, 160, 0, 10, 25, kTimedAlignStyle9);
  ui_.plus->SetText(L"+");
  ui_.plus->Hide();
  price_ = std::make_unique<PricePair>(order, 170, 0, 120, 25);
  price_->SetCommodity(&commodity_);
  // Occupies the same place as the price pair at x 170. The tick controls start hidden, and
  // OnSelChange swaps the two groups.
  ui_.ticks = PlaceSpin(order, 170, 0, 105, 1, -1000, 1000, L"Ticks");  // the condition window's range
  ui_.ticks->Hide();
  ui_.ticksUnit = label(order, 9, 275, 0, 15, 25, kTimedAlignStyle9);
  ui_.ticksUnit->Hide();
  ui_.qty = PlaceSpin(order, 300, 0, 60, 1, 0, 0);  // the spin edit's own 0 to 100
  label(order, 73, 360, 0, 15, 25, kTimedAlignStyle9);
  label(order, 1811, 0, 40, 65, 25, kTimedAlignLeft);
  ui_.valid = PlaceIn(order, new CFComboBoxCtrl(4, nullptr), 70, 40, 90, 25);
  ui_.valid->AddItem(GetLangText(1808));
  ui_.valid->AddItem(GetLangText(1809));
  ui_.valid->SetListWidth(90);
  ui_.send = button(order, 75, 290, 85);
  ui_.close = button(order, 74, 377, 85);
  ui_.link = label(order, 1838, 442 - 138, 120, 138, 15, kTimedAlignStyle10);
  ui_.link->SetFont(ThemeTextFormats::Get(1));
  ui_.link->SetHyperlink(true);
  const D2D_SIZE_F size = MeasureText(GetLangText(1838), ThemeTextFormats::Get(1), 1024, 25);
  // The line runs under the right-hand part of the label, as wide as the measured text: a width of
  // 100 gives 38 to 138. Text wider than the label is underlined from 0.
  ui_.link->SetUnderline(MakePoint2F(size.width < 138 ? 138 - size.width : 0, 14), MakePoint2F(138, 14));
  ui_.link->SetOnClick(self, static_cast<VCOnMouse>(&OpenPositionRegularlyWin::OnTimedButton));
  // Colours.
  titleCtrl_->SetBgColor(ThemeColors::Color(ThemeColors::CachedSkin() == 2 ? 41 : 94));
  D3DCOLORVALUE back{};
  GetBkColor(back);
  head->SetBkColor(back);
  order->SetBkColor(back);
  ApplyStaticTheme(labels_.data(), int(labels_.size()));
  CFSpinDouEditCtrl* decimals[] = {price_->Decimal()};
  ApplySpinDouEditTheme(decimals, 1);
  CFFractEdit* fractions[] = {price_->Fraction()};
  ApplyFractEditTheme(fractions, 1);
  VCSpinEdit* spins[] = {ui_.ticks, ui_.qty};
  ApplySpinEditTheme(spins, 2);
  CFComboBoxCtrl* lists[] = {ui_.priceMode, ui_.valid};
  ApplyComboBoxTheme(lists, 2);
  VCPanel* buttons[] = {ui_.send, ui_.close};
  ApplyButtonTheme(buttons, 2);
  CFTimeEditCtrl* times[] = {ui_.time};
  ApplyTimeEditTheme(times, 1);
  // Set after the static theme, which also covers the link as a member of labels_ and could
  // replace its colour.
  ui_.link->SetTextColor(ThemeColors::CachedSkin() == 2 ? MakeColorF(0xC8C8EE) : MakeColorF(0x0000EE));
}

// The contract code is shown even if its commodity can't be copied. In that case the method stops
// early, leaving price, time, side and offset unfilled, and known_ keeps OnSelChange from showing
// the price pair.
void OpenPositionRegularlyWin::SetPosition(const korvane::TPositionData& row) {
  std::memcpy(&row_, &row, sizeof row_);
  std::string code;
  ContractIdToCode(FixedText(row_.ContractNo), code);
  ui_.contract->SetText(Utf8ToWString(code).c_str());
  known_ = CopyContractCommodity(GetServices().clientLink, FixedText(row_.ContractNo).c_str(), commodity_);
  if (!known_) return;
  // The price pair was given the address of commodity_ in Build, so its steps can be applied only
  // once the copy above has filled it.
  price_->ApplySteps();
  price_->Show();
  if (!commodity_.Fractional()) {
    double price = row_.OpenPrice;
    const double tick = commodity_.Tick();
    // An open price can lie between ticks: with a tick of 0.5, 100.5 stays while 100.3 is moved
    // onto the grid. A zero tick skips the rounding, as there is no grid to round to.
    if (!IsMultipleOf(price, tick, 1e-10) && !IsEqualDouble(tick, 0, 1e-10)) price = RoundToTick(price, 0, tick);
    price_->Decimal()->SetText(Utf8ToWString(FormatPrice(price, commodity_.Core, 0)).c_str(), true);
  } else {
    price_->Fraction()->SetValue(row_.OpenPrice);
  }
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  ui_.time->SetTime(local);
  ui_.direct->SetText(GetLangText(row_.Direct == 'B' ? 37 : 36));
  // Uses the same HasOffset test as SendTimedRequest, so the label agrees with what the order will
  // carry.
  ui_.offset->SetText(GetLangText(HasOffset(commodity_.CoverMode()) ? 19 : 86));
}

void OpenPositionRegularlyWin::OnSelChange(int id, int index) {
  if (id != 3) return;
  // Index 0 is the trader's own price; the other entries replace the price pair with the plus sign
  // and tick field.
  const bool own = index == 0;
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.plus, ui_.ticks, ui_.ticksUnit}) own ? c->Hide() : c->Show();
  own && known_ ? price_->Show() : price_->Hide();
  // At index 4 the tick field stays visible but takes no input.
  ui_.ticks->SetEnabled(index == 4 ? 0 : 1);
  Redraw();
}

TTimedInputs OpenPositionRegularlyWin::Inputs() const {
  TTimedInputs in;
  in.position = row_;
  in.commodity = commodity_;
  const int hhmmss = ui_.time->GetTimeValue();
  // Splits packed hhmmss: 93005 gives hour 9, minute 30, second 5.
  in.hour = hhmmss / 10000;
  in.minute = hhmmss / 100 % 100;
  in.second = hhmmss % 100;
  const int qty = ui_.qty->GetValue();
  // A negative entry becomes 0 and meets the missing-quantity text, instead of wrapping to a huge
  // unsigned number.
  in.qty = qty > 0 ? std::uint32_t(qty) : 0;
  in.priceMode = PriceModeOf(ui_.priceMode->GetCurSel());
  in.price = price_->Value();
  wchar_t ticks[101] = {};
  ui_.ticks->GetText(ticks, 100);
  // Text without a leading number reads as 0 ticks, which sends the reference price with no
  // distance.
  in.ticks = std::wcstod(ticks, nullptr);
  in.validChoice = ui_.valid->GetCurSel();
  return in;
}

int OpenPositionRegularlyWin::SendTimedOrder() {
  TTimedEnv env;
  env.link = GetServices().clientLink;
  BoxPrompts(this, env.prompts, env.askCode);
  env.sessions = LinkSessionPoints(env.link);
  // A clock given through SetClock replaces local time, so the time check can run at a chosen
  // moment.
  env.now = clock_ ? clock_() : LocalHhmmss();
  const int rc = SendTimedRequest(Inputs(), env);
  // The dialog frees itself when closed, so nothing after this may touch a member; rc is a local
  // for that reason.
  if (rc == 0) Close();
  return rc;
}

// One handler serves both buttons and the link, told apart by the sender's address. Without a main
// shell, a click on the link does nothing.
void OpenPositionRegularlyWin::OnTimedButton(void* sender, unsigned short, int, int) {
  if (sender == ui_.close) Close();
  else if (sender == ui_.send) SendTimedOrder();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.link)) {
    if (auto* shell = GetServices().mainShell) shell->OpenLinkHelp();
  }
}

// The bytes are copied into a local row, so the pointer needs no particular alignment, but it must
// refer to a whole position record.
void OpenPositionRegularlyWin::TakePosition(const void* position) {
  korvane::TPositionData row;
  std::memcpy(&row, position, sizeof row);
  SetPosition(row);
}

void OpenPositionRegularlyWin::TakeOrder(const void*) {
  AutoOrderLog().Once("the timed order dialog", " takes no order");
}

void RegisterTimedOrderWindow() {
  SetWindowFactory(Window::kTimedOrder,
                   [](const WindowArgs& args) -> WindowRole* {
    return new OneCallDialogRole<OpenPositionRegularlyWin>(args.owner);
  });
}

}  // namespace autoorder
