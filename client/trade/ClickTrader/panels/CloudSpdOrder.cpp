/*
 * Lets the user set up and send a spread order that is held in the cloud, below a quote view and
 * beside two views of spread positions and orders. SetSpread looks a spread up by code and fills
 * the boxes, legs and direction from it; later changes of order type or direction come back
 * through OnMessage, which keeps the legs, parameter tab and trigger in step. Send has
 * BuildRequest turn the boxes, the legs and param_ into one request, and a refusal is a text
 * number that ShowText displays. param_ is shared by address with the parameter tab and by copy
 * with the settings page, and is saved when that page closes or SetParams is called. Layout and
 * MsgDraw use the same fixed separator positions.
 */
#include "CloudSpdOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DirectTab.h"
#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "PageKit.h"
#include "OrderText.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "SmallCtrls.h"
#include "Theme.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

// On this message OnMessage hands the chosen order type to the legs and the parameter tab.
constexpr int kMsgTypeChoice = 1039;
// Alpha 0, so selecting text in the settings link paints no background behind it.
constexpr D3DCOLORVALUE kNoSelection{0, 0, 0, 0};
// Indexed by the row of orderType_: row 0 is code 9, rows 1 to 4 are codes 5 to 8. The switch in
// ApplySpread is the inverse of this table, and FillOrderTypes relies on shorter lists being a
// prefix of it, so all three change together.
constexpr int kTypeCodes[5] = {9, 5, 6, 7, 8};
constexpr int kViewTypes[3] = {10, 11, 12};  // combination quotes, spread positions, spread orders

std::wstring CloudText(int n) { return TMouseLang::GetText("SelfDefine", n); }
std::wstring SpdText(int n) { return TMouseLang::GetText("SpdType", n); }

}  // namespace

// A null legs argument gets a default TSpdOrderView; otherwise the unique_ptr gives up ownership
// here and the view lives on as a child control.
TCloudSpdOrder::TCloudSpdOrder(std::unique_ptr<TSpdOrderView> legs) {
  for (int i = 0; i < 3; ++i) {
    views_[i] = std::make_unique<TPageView>(this, kViewTypes[i]);
    static const char* const kNames[3] = {"TradeViews view 10", "TradeViews view 11", "TradeViews view 12"};
    // A view that could not be built is logged and the page goes on without it, so users of View()
    // and MsgShow have to expect null.
    if (views_[i]->view == nullptr) LogNotBuilt(kNames[i]);
  }
  legs_ = legs != nullptr ? legs.release() : new TSpdOrderView();
  AddChild(legs_);
  tabs_ = new TDirectTab();
  AddChild(tabs_);
  tabs_->SetSize(51, 25);
  tabs_->AddItem(CloudText(187));
  tabs_->AddItem(CloudText(188));
  // notify is still unset during this first selection. OnMessage's direction case uses trigger_,
  // which is built further down.
  tabs_->Select('B');
  tabs_->notify = this;
  openClose_ = NewComBox(this);
  quantity_ = NewNumberEdit(this);
  quantity_->SetMinValue(1);
  unit_ = NewLabel(this, CloudText(206).c_str(), 13, 400);
  orderType_ = NewComBox(this);
  orderType_->Owner = this;
  formulaLabel_ = NewLabel(this, L"A-B", 13, 400);
  trigger_ = NewComBox(this);
  price_ = NewNumberEdit(this);
  price_->RangeCheck = 2;
  // A spread price is a difference and can be below zero; ShowPrice sets this again for the format
  // of the chosen spread.
  price_->AllowMinus = true;
  price_->AllowDecimal = true;
  price_->WheelOwner = this;
  price_->OnWheel = &TCloudSpdOrder::OnPriceWheelEvent;
  fract_ = new korvane::kit::TFractEdit();
  AddChild(fract_);
  fract_->SetFontSize(13);
  fract_->IntPart->SetHAlign(VC_H_ALIGN_LEFT);
  fract_->Hide();
  // Handlers are stored as members of VCCallback, so both the object and the member pointers are
  // cast to that base.
  auto* self = static_cast<VCCallback*>(this);
  for (VCBaseCtrl* box : {static_cast<VCBaseCtrl*>(quantity_), static_cast<VCBaseCtrl*>(price_),
                          static_cast<VCBaseCtrl*>(fract_->IntPart), static_cast<VCBaseCtrl*>(fract_->NumPart)})
    box->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TCloudSpdOrder::OnArrowKey));

  paramTab_ = new TSpdParamTab();
  AddChild(paramTab_);
  paramsLink_ = new korvane::kit::TEdit();
  paramsLink_->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  AddChild(paramsLink_);
  paramsLink_->SetReadOnly(1);
  paramsLink_->Decoration = 2;  // a link: underlined while hovered
  paramsLink_->SetText(CloudText(201).c_str());
  paramsLink_->SetHAlign(VC_H_ALIGN_RIGHT);
  paramsLink_->SetVAlign(VC_V_ALIGN_BOTTOM);
  paramsLink_->SetSelBackColor(kNoSelection);
  paramsLink_->SetOnClick(self, static_cast<VCOnMouse>(&TCloudSpdOrder::OnParamsClick));
  send_ = NewTextButton(this, CloudText(207).c_str(), 13);
  send_->SetBackColor(Theme(ActionButtonColor), VC_STATUS_ALL);
  send_->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_HOVER);
  send_->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
  send_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  send_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TCloudSpdOrder::OnSendClick));
  LoadCloudSpdParam(param_);
  // The tab keeps the address of param_, not a copy, so the record is loaded first and a click in
  // the tab changes it directly.
  paramTab_->Bind(&param_);
  FillChoices();
  // Runs last because it touches nearly all the controls built above, the legs included.
  ApplyColours();
}

// Can be called again whenever the theme changes; it sets colours only and leaves texts and
// selections alone. The parts of the fraction box get the page colour as their frame, so that only
// the outer frame of fract_ is visible.
void TCloudSpdOrder::ApplyColours() {
  send_->SetBackColor(Theme(ActionButtonColor), VC_STATUS_ALL);
  send_->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_HOVER);
  send_->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
  send_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  for (korvane::kit::TComBox* box : {openClose_, orderType_, trigger_}) {
    box->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    box->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    box->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  }
  for (korvane::kit::TNumberEdit* box : {quantity_, price_}) {
    box->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    box->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    box->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  }
  formulaLabel_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  paramsLink_->SetTextColor(Theme(LinkColor), VC_STATUS_ALL);
  paramsLink_->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
  paramsLink_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  paramsLink_->SetCaretColor(PageTheme(PageBack));
  fract_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  fract_->FrameColor = PageTheme(PageEditFrame);
  fract_->FrameHoverColor = PageTheme(PageEditFrameHover);
  fract_->LabelColor = PageTheme(PageText);
  for (korvane::kit::TNumberEdit* part : {fract_->IntPart, fract_->NumPart}) {
    part->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    part->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
    part->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  }
  tabs_->SetBackColor(PageTheme(PageBack));
  SetBackColor(PageTheme(PageBack));
  legs_->ApplyColours();
  RedrawLater();
}

TCloudSpdOrder::~TCloudSpdOrder() = default;

// Null when the trade view behind slot i was not built. i is not checked and must be 0 to 2.
korvane::ITradeView* TCloudSpdOrder::View(int i) const { return views_[i] != nullptr ? views_[i]->view : nullptr; }

// Two legs get four choices, any other count gets two. The row number is the index into kLetters
// in BuildRequest: the last two rows mix opening and closing between the legs, which has a meaning
// there for a pair only. The selection goes back to the first row.
void TCloudSpdOrder::FillOpenClose(int legCount) {
  openClose_->Clear();
  const int n = legCount == 2 ? 4 : 2;
  for (int i = 0; i < n; ++i) openClose_->AddItem(SpdText(4 + i).c_str(), std::uint64_t(i), L"");
  openClose_->SetCurSel(0);
}

// Up to two legs get three order types, three legs four, and four legs five. No row is selected
// here; ApplySpread does that right after.
void TCloudSpdOrder::FillOrderTypes(int legCount) {
  orderType_->Clear();
  const int n = legCount >= 4 ? 5 : legCount == 3 ? 4 : 3;
  for (int i = 0; i < n; ++i) orderType_->AddItem(SpdText(9 + i).c_str(), std::uint64_t(i), L"");
}

// The state before a spread is chosen: two legs, all five order types, and code 9 for row 0 passed
// on by hand. The trigger starts on "<=", which matches the 'B' the constructor selected.
void TCloudSpdOrder::FillChoices() {
  FillOpenClose(2);
  orderType_->Clear();
  for (int i = 0; i < 5; ++i) orderType_->AddItem(SpdText(9 + i).c_str(), std::uint64_t(i), L"");
  orderType_->SetCurSel(0);
  legs_->SetOrderType(9);
  paramTab_->SetOrderType(9);
  trigger_->Clear();
  trigger_->AddItem(L">=", 0, L"");
  trigger_->AddItem(L"<=", 1, L"");
  trigger_->SetCurSel(1);
  quantity_->SetText(L"1");
}

// With no row selected, or one outside the table, the order type counts as 9.
int TCloudSpdOrder::TypeCode() const {
  const int index = orderType_->CurSel;
  return index >= 0 && index < 5 ? kTypeCodes[index] : 9;
}

// Tries three sources in turn: the spread configurations, the local ones, and the plain
// definition, from which a configuration is built. Each result must carry exactly the code asked
// for, so an entry returned for some other code is not taken. When none matches, or there is no
// link or code, the panel keeps the spread it had.
void TCloudSpdOrder::SetSpread(const char* code, char side, const wchar_t* priceText) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || code == nullptr || code[0] == '\0') return;
  korvane::TSpreadConfig config{};
  bool found = link->GetSpreadConfigs(code, &config, 1, false) == 1 &&
               std::strncmp(config.SpreadKey, code, sizeof config.SpreadKey) == 0;
  if (!found) {
    // The first call may have written an entry that did not match, so the record is cleared before
    // it is used again.
    std::memset(&config, 0, sizeof config);
    found = link->GetLocalSpreadConfigs(code, &config, 1, false) == 1 &&
            std::strncmp(config.SpreadKey, code, sizeof config.SpreadKey) == 0;
  }
  if (!found) {
    korvane::TSpreadDefEntry def{};
    if (link->GetSpreadDefs(code, &def, 1, false, 'N') != 1 || std::strncmp(def.Code, code, sizeof def.Code) != 0) {
      LogLine("云价差: 未知价差 %.100s", code);
      return;
    }
    // ShortValue stays 0 after this clearing, so a spread known only by its definition starts on
    // order type row 0 in ApplySpread. The copies below use the size of the source fields, so the
    // target fields must be at least as large.
    std::memset(&config, 0, sizeof config);
    std::memcpy(config.SpreadKey, def.Code, sizeof def.Code);
    std::memcpy(config.Formula, def.Formula, sizeof def.Formula);
    config.ByteValue = def.Precision;
    const std::uint64_t defLegs = def.LegCount;  // packed: read once
    // std::min takes references, and one to a packed field could be misaligned, hence the local
    // copy. The cap of 4 keeps the loop inside the leg arrays.
    const std::uint64_t legs = std::min<std::uint64_t>(defLegs, 4);
    config.LegCount = std::int64_t(legs);
    for (std::uint64_t i = 0; i < legs; ++i) {
      if (def.Legs[i] != nullptr) std::strncpy(config.LegContract[i], def.Legs[i]->ContractNo, 100);
      config.LegDirection[i] = std::int8_t(def.LegDirect[i]);
      config.LegFlag[i] = 1;
      config.LegCode[i] = 'T';
    }
  }
  // strnlen bounds the read for a field filled to its end without a terminator. These three
  // members must be set before ApplySpread, since ShowPrice looks the format up by formulaCode_,
  // and before Layout, which takes the formula's width from formula_.
  formula_.assign(config.Formula, strnlen(config.Formula, sizeof config.Formula));
  formulaCode_.assign(config.SpreadKey, strnlen(config.SpreadKey, sizeof config.SpreadKey));
  precision_ = config.ByteValue;
  // The order takes the side opposite to the one passed in: 'B' gives 'S', anything else gives
  // 'B'.
  const char orderSide = side == 'B' ? 'S' : 'B';
  ApplySpread(config, orderSide, priceText);
  legs_->SetSpread(config, orderSide);
  legs_->RefreshLegs();
  tabs_->Select(orderSide);
  Layout();
  RedrawLater();
}

// Order matters: the type list is filled for the leg count before a row is selected, and TypeCode
// reads that selection for the legs and the tab. Quantity goes back to 1 and open/close to its
// first row with each new spread.
void TCloudSpdOrder::ApplySpread(const korvane::TSpreadConfig& config, char side, const wchar_t* priceText) {
  const std::int64_t configLegs = config.LegCount;  // packed: read once
  const int legCount = int(std::clamp<std::int64_t>(configLegs, 0, 4));
  FillOrderTypes(legCount);
  int index = 0;
  switch (config.ShortValue) {
    case 5: index = 1; break;
    case 6: index = 2; break;
    case 7: index = 3; break;
    case 8: index = 4; break;
    default: break;
  }
  // A configured type can lie beyond the shorter list. ShortValue 8 gives index 4; with two legs
  // the list has three rows, so row 2 is selected and TypeCode returns 6.
  orderType_->SetCurSel(std::min<int>(index, int(orderType_->Items().size()) - 1));
  legs_->SetOrderType(TypeCode());
  paramTab_->SetOrderType(TypeCode());
  formulaLabel_->SetText(platform::ToWide(std::string(config.Formula, strnlen(config.Formula, sizeof config.Formula))).c_str());
  // Buying waits for the price to fall to the trigger ("<=", row 1), selling for it to rise (">=",
  // row 0). The direction case in OnMessage follows the same rule.
  trigger_->SetCurSel(side == 'B' ? 1 : 0);
  ShowPrice(priceText);
  quantity_->SetText(L"1");
  FillOpenClose(legCount);
}

// The price box or, for a fraction-priced spread, the fraction box, by the
// spread's price format.
void TCloudSpdOrder::ShowPrice(const wchar_t* priceText) {
  // Start from the decimal box; the fraction box replaces it only at the end. Without a price text
  // the method stops here and format_ and the box's text stay as they were.
  fract_->Hide();
  price_->Show();
  if (priceText == nullptr || priceText[0] == L'\0') return;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  format_ = TPriceFormat{};
  format_.tick = 1;
  format_.denominator = 1;
  const std::string code = formulaCode_;
  const korvane::TContractEntry* contract = FindContract(code.c_str());
  korvane::TSpreadDefEntry def{};
  // A code that is itself a contract takes its commodity's price format. Otherwise the spread
  // definition supplies tick and denominator, and paired is set. If neither matches, the tick of 1
  // and denominator of 1 from above remain.
  if (contract != nullptr && std::strncmp(contract->ContractNo, code.c_str(), sizeof contract->ContractNo) == 0) {
    GetPriceFormat(contract->Commodity, format_);
  } else if (link != nullptr && link->GetSpreadDefs(code.c_str(), &def, 1, false, 'N') == 1 &&
             std::strncmp(def.Code, code.c_str(), sizeof def.Code) == 0) {
    format_.paired = 1;
    const double tick = def.PriceTick;  // packed: read once
    const std::uint16_t denominator = def.PriceDenominator;
    format_.tick = tick;
    if (denominator > 1) {
      format_.fraction = 1;
      format_.denominator = denominator;
    }
  }
  // Paired formats, the spreads, accept a minus sign in both boxes; single contracts do not. Both
  // boxes are set, whichever is shown in the end.
  if (format_.paired != 0) {
    price_->RangeCheck = 2;
    price_->AllowMinus = true;
    fract_->IntPart->RangeCheck = 0;
    fract_->IntPart->AllowMinus = true;
  } else {
    price_->RangeCheck = 3;
    price_->AllowMinus = false;
    fract_->IntPart->RangeCheck = 1;
    fract_->IntPart->AllowMinus = false;
  }
  price_->AllowDecimal = true;
  if (format_.fraction == 0) {
    price_->SetText(priceText);
    return;
  }
  const double value = std::wcstod(priceText, nullptr);
  const double whole = std::trunc(value);
  fract_->SetDenominator(int(format_.denominator));
  fract_->SetInteger(int(whole));
  fract_->SetNumerator(int((value - whole) * double(format_.denominator) + 0.5));
  // A tick below 1 becomes 0 as an int and would leave the arrow keys without a step, so 1 is the
  // least.
  fract_->NumPart->Step = std::max(1, int(format_.tick));
  price_->Hide();
  fract_->Show();
}

// Reads whichever box ShowPrice left visible. For a fraction it adds the parts: 3 and 1 with
// denominator 4 give 3.25. An empty box counts as 0.
double TCloudSpdOrder::TriggerPrice() const {
  wchar_t text[64] = {};
  if (fract_->IsShow() == 0) {
    price_->GetText(text, 63);
    return std::wcstod(text, nullptr);
  }
  fract_->IntPart->GetText(text, 63);
  const double whole = std::wcstod(text, nullptr);
  // Cleared so that nothing of the integer part's text is left behind the numerator's.
  std::fill(std::begin(text), std::end(text), L'\0');
  fract_->NumPart->GetText(text, 63);
  const double numerator = std::wcstod(text, nullptr);
  // A denominator below 2 divides by 1, which also rules out a division by zero.
  const int d = fract_->Denominator < 2 ? 1 : fract_->Denominator;
  return whole + numerator / double(d);
}

// One wheel notch moves the price by one unit of the last decimal: with precision_ 2 the step is
// 0.01, so 1.25 becomes 1.26, or 1.25 becomes 1.24 for a negative delta. An empty box starts from
// 0.
void TCloudSpdOrder::OnPriceWheel(int delta) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  wchar_t text[64] = {};
  price_->GetText(text, 63);
  const double step = std::pow(10.0, -precision_);
  const double value = std::wcstod(text, nullptr) + (delta < 0 ? -step : step);
  char out[64] = {};
  // Without a link, or when FormatPrice reports a negative result or gives no text, the value is
  // printed plainly with the same number of decimals.
  if (link != nullptr && link->FormatPrice(value, std::uint8_t(std::clamp(precision_, 0, 10)), 1, out, false, false) >= 0 &&
      out[0] != '\0') {
    price_->SetText(platform::ToWide(out).c_str());
  } else {
    wchar_t plain[64] = {};
    std::swprintf(plain, 63, L"%.*f", std::clamp(precision_, 0, 10), value);
    price_->SetText(plain);
  }
}

// owner is the WheelOwner set in the constructor. It arrives as void*, so it must be cast back to
// exactly the type that was stored.
void TCloudSpdOrder::OnPriceWheelEvent(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
  static_cast<TCloudSpdOrder*>(owner)->OnPriceWheel(delta);
}

void TCloudSpdOrder::OnArrowKey(void* sender, unsigned char& vkey, unsigned int&) {
  korvane::kit::ArrowKeyStep(static_cast<VCBaseCtrl*>(sender), vkey);
}

void TCloudSpdOrder::MsgMouseUp(unsigned short, int x, int y) {
  // The title's middle opens AutoOrder's spread settings.
  if (x < 220 || x > 310 || y < 0 || y > 25) return;
  if (korvane::IAutoOrderAPI* autoOrder = GetMouseGlobals().autoOrder) autoOrder->ShowSpreadConfigWin(nullptr, 1);
}

// The tab is bound to param_ itself, so it needs a refresh but no new binding. Unlike a click in
// the tab, this saves at once.
void TCloudSpdOrder::SetParams(const TCloudSpdParam& param) {
  param_ = param;
  paramTab_->Refresh();
  SaveCloudSpdParam(param_);
}

void TCloudSpdOrder::OnParamsClick(void*, unsigned short, int, int) { ShowParams(); }

void TCloudSpdOrder::ShowParams() {
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  // The page is created on first use and then kept. It is refilled at each opening, because the
  // tab may have changed param_ in the meantime.
  if (paramPage_ == nullptr) paramPage_ = std::make_unique<TSpdParamConfig>(form, this);
  paramPage_->FillFrom(param_);
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  float lx = 0, ly = 0, lw = 0, lh = 0;
  paramsLink_->GetFormPos(lx, ly);
  paramsLink_->GetSize(lw, lh);
  const int right = fx + int(lx + lw);
  const int top = fy + int(ly);
  // Puts the page's lower right corner at the link's upper right corner. With the form at x 100,
  // the link at 377 and 50 wide, the right edge is 527 and the page starts kWidth to its left.
  paramPage_->ShowAt(right - int(TSpdParamConfig::kWidth), top - int(TSpdParamConfig::kHeight));
}

// The page closed: what it holds is the record now, and only now is the
// record written (a tab click alone changes it in memory).
void TCloudSpdOrder::OnParamPageClosed() {
  if (paramPage_ == nullptr) return;
  paramPage_->ReadInto(param_);
  paramTab_->BindParams(&param_);
  SaveCloudSpdParam(param_);
}

// Changes made in child controls arrive here, and the other parts that depend on them are brought
// up to date.
void TCloudSpdOrder::OnMessage(int msg, std::int64_t, std::int64_t) {
  switch (msg) {
    case TSpdParamConfig::kMsgClosed:
      OnParamPageClosed();
      RedrawLater();
      break;

    case kMsgTypeChoice:
      legs_->SetOrderType(TypeCode());
      paramTab_->SetOrderType(TypeCode());
      RedrawLater();
      break;
    case kMsgDirectionChanged:
      legs_->SetDirection(tabs_->direction);
      legs_->RefreshLegs();
      trigger_->SetCurSel(tabs_->direction == 'B' ? 1 : 0);
      break;
    default: break;
  }
}

// Returns 0, or the number of the text that says why the order is refused: 252 without a logged-in
// cloud user, 226 when the legs cannot be filled, 399 for a quantity below the trigger lots, 225
// when no leg has a quantity. The request is zeroed first, so fields skipped below go out as 0.
int TCloudSpdOrder::BuildRequest(korvane::TExt1InsertReq& request) {
  std::memset(&request, 0, sizeof request);
  const korvane::TUserRecord* user = account_ != nullptr ? account_->user : nullptr;
  if (user == nullptr || user->Login == nullptr || user->Login->IsCloud == 0) return 252;
  // Must come before the leg loops below, which read the LegText and LegValue1 values it wrote.
  if (!legs_->FillRequest(request)) return 226;
  std::memcpy(request.Text0, user->Sign, sizeof request.Text0);
  std::memcpy(request.Text21, user->User, sizeof request.Text21);
  request.Byte824 = 'k';
  const int quantity = quantity_->Value();
  request.Value830 = quantity;
  request.SpreadState = std::uint16_t(TypeCode());
  request.TriggerCond = trigger_->CurSel == 0 ? 'G' : 'L';
  request.OrderPrice = TriggerPrice();
  // One row for each row of openClose_, one letter for each of the first two legs: choice 2 gives
  // 'O' for the first leg and 'C' for the second. Legs three and four take the first letter, which
  // suits the two unmixed choices offered to longer spreads.
  static constexpr char kLetters[4][2] = {{'O', 'O'}, {'C', 'C'}, {'O', 'C'}, {'C', 'O'}};
  const int choice = std::clamp(openClose_->CurSel, 0, 3);
  for (int leg = 0; leg < 4; ++leg) {
    request.LegByte2[leg] = std::uint8_t(leg < 2 ? kLetters[choice][leg] : kLetters[choice][0]);
    char code[102] = {};
    std::memcpy(code, request.LegText[leg], sizeof request.LegText[leg]);
    // A leg with no text or no known commodity keeps the letter just set.
    const korvane::TCommodityEntry* commodity = code[0] != '\0' ? FindContractByText(code) : nullptr;
    if (commodity == nullptr) continue;
    TPriceFormat format;
    GetPriceFormat(commodity, format);
    // Commodities with any other cover mode do not tell opening from closing, so their legs carry
    // 'N' whatever was chosen.
    if (format.coverMode != 'C' && format.coverMode != 'T') request.LegByte2[leg] = 'N';
  }
  request.Byte967 = param_.bSplitOrder ? 1 : 0;
  request.Byte825 = param_.bSpdLongValid ? '1' : '0';
  // Periods in use are moved to the front and empty ones dropped: if only the first and third are
  // set, they go out in slots 0 and 1. A period counts as empty only when both its ends are 0.
  if (param_.bValidPeriod) {
    std::int32_t begins[4] = {}, ends[4] = {};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      if (param_.PeriodBegin[i] == 0 && param_.PeriodEnd[i] == 0) continue;
      begins[n] = param_.PeriodBegin[i];
      ends[n] = param_.PeriodEnd[i];
      ++n;
    }
    std::memcpy(request.WindowBegin, begins, sizeof begins);
    std::memcpy(request.WindowEnd, ends, sizeof ends);
  }
  // Applies to order types other than 9, and only with the option on; otherwise the field stays 0.
  if (TypeCode() != 9 && param_.bCancelOrder) request.Value968 = param_.nCancelOrder;
  request.Value834 = param_.nFixTriggerLots;
  // A quantity equal to the trigger lots passes: with 5 trigger lots, 3 is refused and 5 is
  // accepted.
  if (quantity < param_.nFixTriggerLots) return 399;
  bool anyQuantity = false;
  for (int leg = 0; leg < 4; ++leg) anyQuantity = anyQuantity || request.LegValue1[leg] != 0;
  if (!anyQuantity) return 225;
  return 0;
}

// Returns 0 when the request went out. -1 means no account is set and shows no message; any other
// number has already been shown to the user.
int TCloudSpdOrder::Send() {
  if (account_ == nullptr || account_->kind == 0) return -1;
  korvane::TExt1InsertReq request;
  int refused = BuildRequest(request);
  if (refused == 0) {
    korvane::IClientLink* link = GetMouseGlobals().clientLink;
    std::uint32_t id = 0;
    // The hub's answer is not followed here (the spread order view shows the
    // order), but a write that did not go out is told at once.
    if (link == nullptr || link->InsertExt1(&request, &id) != 0) refused = 452;
  }
  if (refused != 0) ShowText(refused);
  return refused;
}

// The refusal number is itself the index of the "SelfDefine" text, so a new return value in
// BuildRequest needs a text under the same number.
void TCloudSpdOrder::ShowText(int number) {
  ShowMouseMsgBox(GetOwnerForm(), CloudText(20).c_str(), CloudText(number).c_str(), 1);
}

void TCloudSpdOrder::OnSendClick(void*, unsigned short, int, int) { Send(); }

void TCloudSpdOrder::MsgSize(float, float) { Layout(); }

// The controls hang from the bottom edge and quote view 0 takes what is left above the legs. With
// h 600 and two legs, g is 92: the legs start at 422, and the view runs from 25 for 397, ending
// exactly there. Must run again when the formula, leg count or open/close texts change.
void TCloudSpdOrder::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  auto place = [](VLCtrl* c, float x, float y, float cw, float ch) {
    if (c == nullptr) return;
    c->SetPos(x, y);
    // Sizes are kept from going negative. Before a spread is set e is 0, so the formula label
    // would be -3 wide.
    static_cast<VCBaseCtrl*>(c)->SetSize(std::max(0.0f, cw), std::max(0.0f, ch));
  };
  const float b = std::max(69.0f, float(openClose_->GetListWidth()));
  const float g = 46.0f * float(legs_->LegCount());
  const float e = 13.0f * float(formula_.size());
  place(tabs_, 8, h - 79, 51, 25);
  place(openClose_, 64, h - 79, b, 25);
  place(quantity_, b + 79, h - 79, 39, 25);
  place(unit_, b + 123, h - 75, 20, 17);
  place(orderType_, b + 150, h - 79, 92, 25);
  float pw = 0, ph = 0;
  paramTab_->GetSize(pw, ph);
  place(paramTab_, b + 257, h - 79, pw, ph);
  place(formulaLabel_, 8, h - 37, e - 3, 17);
  place(trigger_, e + 13, h - 41, 40, 25);
  place(price_, e + 61, h - 41, 117, 25);
  // Shares its place with price_, as ShowPrice keeps just one of the two visible.
  place(fract_, e + 61, h - 41, 117, 25);
  // 50 wide so that the English text is not cut, and kept left of the
  // separator at 526 when the open/close texts are wide.
  place(paramsLink_, std::min(b + 377, 474.0f), h - 79, 50, 25);
  place(send_, 417, h - 41, 93, 25);
  place(legs_, 0, h - 86 - g, 525, g);
  if (views_[0] != nullptr) views_[0]->Place(0, 25, 525, std::max(0.0f, h - 86 - g - 25));
  // The right side is split in two around a line: with h 600, half is 299 and the lower view
  // starts at 300, the y that MsgDraw computes for its separator.
  const float half = std::max(0.0f, std::floor((h - 2) / 2));
  if (views_[1] != nullptr) views_[1]->Place(527, 0, std::max(0.0f, w - 527), half);
  if (views_[2] != nullptr) views_[2]->Place(527, half + 1, std::max(0.0f, w - 527), half);
}

// Passes showing and hiding on to the trade views' own controls, skipping those that were not
// built.
void TCloudSpdOrder::MsgShow(char show) {
  for (auto& v : views_) {
    VLCtrl* ctrl = v != nullptr && v->view != nullptr ? v->view->GetCtrl() : nullptr;
    if (ctrl == nullptr) continue;
    if (show) ctrl->Show();
    else ctrl->Hide();
  }
}

void TCloudSpdOrder::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  painter.DrawText((L"+" + CloudText(192)).c_str(), {0, 0, 525, 25}, PageTheme(PageText),
                   korvane::kit::GetMouseIconFont()->Text13, 2, 2);
  // Equals half + 1 in Layout, and 526 is the gap between the left part and the views at 527. Move
  // these lines together with the positions there.
  const float m = std::floor((h - 2) / 2) + 1;
  painter.DrawLine(526, 0, 526, h, Theme(LineColor), 2);
  painter.DrawLine(526, m, w, m, Theme(LineColor), 2);
}

}  // namespace clicktrader
