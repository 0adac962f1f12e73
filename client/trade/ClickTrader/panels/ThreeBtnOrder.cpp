/*
 * Builds the three-button order panel, keeps its boxes in step with the order core it derives
 * from, and lays out and paints it. SyncInputs copies the boxes into the core's fields and
 * ApplyOutputs copies the core's texts onto the buttons, so the refresh methods run in the order
 * sync, compute, apply. The constructor makes the child controls; the pop-up choosers need an
 * owner form and are made in OnBindOwnerForm, so code that can run earlier tests their pointers
 * for null. A new contract, fresh market data and a command from elsewhere end in much the same
 * chain of refreshes. Layout sets the rectangles that painting and mouse hits share.
 */
#include "ThreeBtnOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Choosers.h"
#include "ContractDownList.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "OrderText.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCTextPanel.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

using korvane::kit::GetMouseIconFont;
using korvane::kit::TPainter;

constexpr int kFillFixedPrice = 62;  // block 0: bSendOdrerByFixedPrice
// A quote caption's cell is 30 wide, its value starts 2 further right; the
// measure includes 3 of trailing room.
constexpr float kQuoteCaptionRoom = 33;
// The quote box's height below the price grid top: its two rows of cells.
constexpr int kQuoteHeight = 35;
// The view and tool buttons' height.
constexpr float kRowHeight = 20;

std::wstring PanelText(int n) { return TMouseLang::GetText("SelfDefine", n); }

std::wstring ButtonText(const VCButton* b) {
  wchar_t buf[64] = {};
  b->GetText(buf, 64);
  return buf;
}

// Both edges belong to the area: with left = 100 and right = 130, x = 100 and x = 130 both hit.
bool Inside(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Returns a shifted copy, so drawing can nudge a text upwards while the stored rectangle, used for
// placing and for mouse hits, stays where it is.
D2D_RECT_F Moved(const D2D_RECT_F& r, float dy) { return {r.left, r.top + dy, r.right, r.bottom + dy}; }

// Asks the shell on each call and keeps no copy. Painting follows a changed option at the next
// redraw, but the button colours follow it only when ApplyTheme runs again. Without a shell the
// colours are not swapped.
bool RiseFallSwapped() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr && shell->GetOption(3) != 0;
}

// A template so that the fraction box and a plain edit can both be read; a null control reads as
// an empty text.
template <class Ctrl>
std::wstring EditText(const Ctrl* ctrl) {
  wchar_t buf[128] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 128);
  return buf;
}

// The rows were sized for the Chinese texts: a longer (English) text takes
// the largest SimSun step from `size` down to `smallest` at which it fits
// `room`, so it is shown whole rather than cut.
template <class Ctrl>
void FitFontStep(Ctrl* ctrl, const std::wstring& text, float room, float size, float smallest,
                 DWRITE_FONT_WEIGHT weight = DWRITE_FONT_WEIGHT_NORMAL) {
  if (ctrl == nullptr) return;
  // Steps down one size at a time: from 13 to 10 it tries 13, 12, 11 and 10. The smallest size is
  // accepted without a fit, so the loop always ends and a very long text can still be wider than
  // the room.
  for (float step = size;; step -= 1) {
    // The font is set before measuring because the measure uses the control's own text format.
    ctrl->SetFont(L"SimSun", step, weight);
    if (step <= smallest || korvane::kit::MeasureText(text.c_str(), ctrl->GetTxtFormat()).width <= room) return;
  }
}

// One step for a whole row of buttons, so the row reads evenly: the largest
// at which every button's text fits inside its button.
void FitRowStep(VCButton* const* buttons, int count, float size, float smallest) {
  float step = size;
  // With 15 and 11 this measures at 15, 14, 13 and 12; if none fits, the row takes 11 unmeasured.
  for (; step > smallest; step -= 1) {
    bool all = true;
    for (int i = 0; i < count && all; ++i) {
      VCButton* b = buttons[i];
      float w = 0, h = 0;
      b->GetSize(w, h);
      b->SetFont(L"SimSun", step, DWRITE_FONT_WEIGHT_NORMAL);
      // Four units of the button's width are kept free, so a 64 wide button has room for a text of
      // 60.
      all = korvane::kit::MeasureText(ButtonText(b).c_str(), b->GetTxtFormat()).width <= w - 4;
    }
    if (all) break;
  }
  // The inner loop stops at the first text that is too wide and leaves the buttons after it in
  // their former font, so the step found is set on the whole row once more.
  for (int i = 0; i < count; ++i) buttons[i]->SetFont(L"SimSun", step, DWRITE_FONT_WEIGHT_NORMAL);
}

float WidthOf(const VLCtrl* ctrl) {
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  return w;
}

// The quote box's caption format: SimSun 13, or 11 when a caption is wider
// than its 30-unit cell and would run into the value beside it.
platform::gfx::TextFormat* QuoteCaptionFormat(const std::wstring (&captions)[6]) {
  korvane::kit::MouseIconFont* font = GetMouseIconFont();
  // One caption that is too wide switches all six to the smaller font, so the box stays even. A
  // width of exactly 33 still keeps size 13.
  for (const std::wstring& text : captions)
    if (korvane::kit::MeasureText(text.c_str(), font->Text13).width > kQuoteCaptionRoom) return font->Text11;
  return font->Text13;
}

}  // namespace

// ApplyTheme uses the controls without null tests, so CreateControls has to run first. The
// choosers do not exist yet when this returns.
ThreeBtnOrder::ThreeBtnOrder(int panelId) : TClickOrderCore(panelId) {
  const MouseLayout& layout = GetMouseConfig().layout;
  expand_ = layout.expandRight;
  compact_ = layout.compact;
  CreateControls();
  ApplyTheme();
}

// The four choosers are owned by the panel and freed here. The controls from CreateControls were
// handed to their parents with AddChild and are not deleted here.
ThreeBtnOrder::~ThreeBtnOrder() {
  delete contractList_;
  for (korvane::kit::TModal* view : {static_cast<korvane::kit::TModal*>(lotView_),
                                     static_cast<korvane::kit::TModal*>(priceView_),
                                     static_cast<korvane::kit::TModal*>(optionView_)}) {
    // The views are still null when the panel was never bound to a form.
    if (view == nullptr) continue;
    view->Close();
    delete view;
  }
}

// ---- Controls ----------------------------------------------------------------------

void ThreeBtnOrder::CreateControls() {
  // The handlers are cast to the callback base's member pointer types, so the object registered
  // with them is passed as that base too.
  auto* self = static_cast<VCCallback*>(this);
  contractCaption_ = NewLabel(this, PanelText(1).c_str(), GetMouseGlobals().languageId == 1033 ? 12 : 13, 400);
  contractBox_ = NewPriceEdit(this, 14);
  contractBox_->SetCharCase(VC_CHAR_CASE_UPPER);
  contractBox_->SetMaxLength(30);
  contractBox_->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&ThreeBtnOrder::OnContractKeyDown));
  contractBox_->SetOnDBClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnContractDbClick));
  contractBox_->SetOnKillFocus(self, static_cast<VCOnNotify>(&ThreeBtnOrder::OnContractKillFocus));
  contractBox_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&ThreeBtnOrder::OnContractWheel));
  // The static handlers get this pointer back untyped and cast it straight to ThreeBtnOrder, so
  // Owner has to be the panel itself and not one of its other bases.
  contractBox_->Owner = this;
  contractBox_->OnNotify = &ThreeBtnOrder::OnContractTyped;
  limitUp_ = NewLabel(this, L"--", 13, 400);
  limitDown_ = NewLabel(this, L"--", 13, 400);
  // The two limit labels work as buttons: OnPriceAreaDown tells them apart by the sender and puts
  // the clicked limit into the price box.
  limitUp_->SetOnMouseDown(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnPriceAreaDown));
  limitDown_->SetOnMouseDown(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnPriceAreaDown));

  pricePanel_ = new VCPanel();
  AddChild(pricePanel_);
  priceCaption_ = NewDownBox(pricePanel_, PanelText(3).c_str(), 13);
  priceCaption_->SetOnMouseDown(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnPriceAreaDown));
  priceSpin_ = new korvane::kit::TSpinEdit(14);
  pricePanel_->AddChild(priceSpin_);
  // These are the settings for a format that is not paired; SetContract sets them again for each
  // contract it takes.
  priceSpin_->Edit->RangeCheck = 3;
  priceSpin_->Edit->AllowDecimal = true;
  priceSpin_->Owner = this;
  priceSpin_->OnStep = &ThreeBtnOrder::OnPriceStep;
  priceSpin_->Edit->SetOnSetFocus(self, static_cast<VCOnNotify>(&ThreeBtnOrder::OnPriceFocus));
  fract_ = new korvane::kit::TFractEdit();
  pricePanel_->AddChild(fract_);
  fract_->SetFontSize(14);
  // Only one of the two price boxes may be seen. The plain one shows until LayoutControls chooses
  // by the contract's price format.
  fract_->Hide();
  quantityCaption_ = NewLabel(pricePanel_, PanelText(2).c_str(), 13, 400);
  quantity_ = new korvane::kit::TSpinEdit(14);
  pricePanel_->AddChild(quantity_);
  // OnLotStep reads this as its upper bound, so stepping up stops here.
  quantity_->Edit->MaxValue = 99999999;
  quantity_->Edit->RangeCheck = 1;
  quantity_->Owner = this;
  quantity_->OnStep = &ThreeBtnOrder::OnLotStep;
  quantity_->Edit->SetOnClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnQuantityClick));
  quantity_->Edit->SetOnKillFocus(self, static_cast<VCOnNotify>(&ThreeBtnOrder::OnQuantityKillFocus));

  buttonPanel_ = new VCPanel();
  AddChild(buttonPanel_);
  buy_ = NewOrderButton(buttonPanel_, Theme(BuyButtonColor), Theme(BuyButtonDownColor), Theme(WhiteColor));
  sell_ = NewOrderButton(buttonPanel_, Theme(SellButtonColor), Theme(SellButtonDownColor), Theme(WhiteColor));
  close_ = NewOrderButton(buttonPanel_, Theme(FrameColor), Theme(GreyColor), Theme(TextColor));
  // First captions only; ApplyOutputs replaces them with the texts whose numbers the core has
  // chosen.
  buy_->Caption = TMouseLang::GetText("OrderButton", 0);
  sell_->Caption = TMouseLang::GetText("OrderButton", 1);
  close_->Caption = TMouseLang::GetText("OrderButton", 9);
  for (korvane::kit::TOrderButton* b : {buy_, sell_, close_})
    b->SetOnClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnOrderClick));

  // A read-only edit used as a link: a click opens the options view. MsgDraw moves it, because it
  // stands right behind the options summary, whose width is known only there.
  optionsBox_ = NewPriceEdit(this, 14);
  optionsBox_->SetReadOnly(1);
  optionsBox_->SetText(PanelText(176).c_str());
  optionsBox_->SetSize(70, 25);
  optionsBox_->SetOnClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnOptionsClick));
  auction_ = NewCheck(this, PanelText(236).c_str());
  auction_->SetSize(70, 25);
  // Hidden until SetUser finds an account whose login has the call auction.
  auction_->Hide();

  viewPanel_ = new VCPanel();
  AddChild(viewPanel_);
  // The order matters: OnViewButton passes the button's index, not its text, to NotifyMainPanel,
  // so moving a text here would make its button open another view.
  const int viewTexts[5] = {4, 434, 5, 6, 7};
  for (int i = 0; i < 5; ++i) {
    viewButtons_[i] = NewButton(viewPanel_, PanelText(viewTexts[i]).c_str());
    viewButtons_[i]->SetOnClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnViewButton));
  }
  toolPanel_ = new VCPanel();
  AddChild(toolPanel_);
  // OnToolButton also goes by index: 0 is the line order window, 1 the stop-loss window and 2 the
  // condition order window.
  for (int i = 0; i < 3; ++i) {
    toolButtons_[i] = NewButton(toolPanel_, PanelText(8 + i).c_str());
    toolButtons_[i]->SetOnClick(self, static_cast<VCOnMouse>(&ThreeBtnOrder::OnToolButton));
  }

  notices_ = new VCEdit();
  AddChild(notices_);
  notices_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  notices_->SetMultilineMode(1);
  notices_->SetWordWarp(1);
  notices_->SetReadOnly(1);
  notices_->SetSwitchInputMode(1);
}

void ThreeBtnOrder::CreateChoosers() {
  VLForm* form = GetOwnerForm();
  contractList_ = new ContractDownList(form);
  contractList_->SetSize(180, 80);
  contractList_->Colors = SkinKitColors();
  contractList_->Owner = this;
  contractList_->OnPick = &ThreeBtnOrder::OnContractPicked;
  // The list's content reports its lost focus to the same handler as the contract box, so leaving
  // the list for a third place also takes the contract.
  contractList_->Content()->SetOnKillFocus(static_cast<VCCallback*>(this),
                                           static_cast<VCOnNotify>(&ThreeBtnOrder::OnContractKillFocus));
  // The account may have been set before the list existed, and SetUser skips the filter then, so
  // it is set here as well.
  contractList_->SetFilter(Sign().c_str());
  lotView_ = new TLotSelectView();
  lotView_->Create(form, L"", 160, 30);
  lotView_->Owner = this;
  lotView_->Callback = &ThreeBtnOrder::OnLotPicked;
  // The view and its inner panel each get the owner and the callback, so a pick reported by either
  // one reaches OnLotPicked.
  lotView_->Panel()->Owner = this;
  lotView_->Panel()->Callback = &ThreeBtnOrder::OnLotPicked;
  priceView_ = new TPriceTypeView();
  priceView_->Create(form, L"", 180, 50);
  priceView_->Owner = this;
  priceView_->Callback = &ThreeBtnOrder::OnPriceTypePicked;
  optionView_ = new TOptionTypeView();
  optionView_->Create(form, L"", 0, 0);
  optionView_->Owner = this;
  optionView_->Callback = &ThreeBtnOrder::OnOptionsChanged;
  optionView_->Panel()->Owner = this;
  optionView_->Panel()->Callback = &ThreeBtnOrder::OnOptionsChanged;
}

void ThreeBtnOrder::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  // Binding can happen more than once. An existing lotView_ shows that the choosers are made, and
  // without this test a second call would leak the first set.
  if (GetOwnerForm() == nullptr || lotView_ != nullptr) return;
  CreateChoosers();
  const int saved = GetMouseConfig().layout.priceType;
  // Zero stands for no remembered price type; the box then stays without a price-type prompt.
  if (saved > 0) {
    SetPriceType(saved);
    priceView_->Current = saved;
  }
  // SetContract and SetUser leave the options view out while it is null, so it gets its first
  // descriptor here.
  optionView_->SetDescriptor(priceFormat, UsesDFlag());
  // Runs last, because SyncInputs can read the trader's options only once the options view exists.
  RefreshButtonPrices();
}

bool ThreeBtnOrder::UsesDFlag() const {
  // These tests have to stay ahead of the next line, which reads through the login pointer.
  if (user == nullptr || user->Login == nullptr || IsListedGatewayLogin(user)) return false;
  return reinterpret_cast<const char*>(user->Login)[180] == 't';
}

void ThreeBtnOrder::ApplyTheme() {
  SetBackColor(PageTheme(PageBack));
  for (VCPanel* p : {pricePanel_, buttonPanel_, viewPanel_, toolPanel_}) {
    p->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    p->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
  }
  for (korvane::kit::TLabel* l : {contractCaption_, quantityCaption_, limitUp_, limitDown_}) {
    // The colour for all states goes in first and the one for a single state after it; the other
    // way round the general colour would replace the special one. The same order holds for the
    // hover frames below.
    l->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    l->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
    l->SetLabelBack(PageTheme(PageBack));
  }
  priceCaption_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  priceCaption_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  priceCaption_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  priceCaption_->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
  priceCaption_->SetCaretColor(PageTheme(PageBack));
  priceCaption_->SetBtnBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  priceCaption_->SetBtnForeColor(PageTheme(PageText), VC_STATUS_ALL);
  contractBox_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  contractBox_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  contractBox_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  contractBox_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  contractBox_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  notices_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  notices_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  notices_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  notices_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  notices_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  optionsBox_->SetTextColor(Theme(LinkColor), VC_STATUS_ALL);
  optionsBox_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  optionsBox_->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
  for (VCButton* b : viewButtons_) ApplyPlainButtonColors(b);
  for (VCButton* b : toolButtons_) ApplyPlainButtonColors(b);
  auction_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  auction_->BoxBack = PageTheme(PageBack);
  auction_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_ALL);
  ApplySpinColors(priceSpin_);
  ApplySpinColors(quantity_);
  ApplyFractColors(fract_);
  // Swapping exchanges only the colours of the buy and sell buttons; their captions and what a
  // click does stay as they are.
  const bool swapped = RiseFallSwapped();
  buy_->SetBgColor(Theme(swapped ? SellButtonColor : BuyButtonColor));
  buy_->HoverBack = Theme(swapped ? SellButtonDownColor : BuyButtonDownColor);
  sell_->SetBgColor(Theme(swapped ? BuyButtonColor : SellButtonColor));
  sell_->HoverBack = Theme(swapped ? BuyButtonDownColor : SellButtonDownColor);
  RedrawLater();
}

// ---- Inputs and outputs --------------------------------------------------------------

void ThreeBtnOrder::SyncInputs() {
  // The price format decides which of the two boxes counts; the text left in the hidden one is
  // ignored. The prompt goes along with the text because an empty box stands for the price type
  // named in its prompt.
  if (priceFormat.fraction) {
    priceText = EditText(fract_);
    pricePrompt = fract_->IntPart->Prompt;
  } else {
    priceText = EditText(priceSpin_->Edit);
    pricePrompt = priceSpin_->Edit->Prompt;
  }
  quantityText = EditText(quantity_->Edit);
  auctionShown = auction_->IsShow() != 0;
  // A hidden auction box counts as unchecked, so a tick left from a former account has no effect
  // on an account without the call auction.
  auctionChecked = auctionShown && auction_->GetChecked() != 0;
  // Until the choosers exist, choice keeps the value it has.
  if (optionView_ != nullptr && optionView_->Panel() != nullptr) choice = optionView_->Panel()->GetChoice();
}

// The prices arrive as finished texts, the captions as text numbers that are looked up here in the
// current language.
void ThreeBtnOrder::ApplyOutputs() {
  buy_->PriceText = buyPriceText;
  sell_->PriceText = sellPriceText;
  close_->PriceText = closePriceText;
  buy_->Caption = TMouseLang::GetText("OrderButton", buyCaption);
  sell_->Caption = TMouseLang::GetText("OrderButton", sellCaption);
  close_->Caption = TMouseLang::GetText("OrderButton", closeCaption);
  for (korvane::kit::TOrderButton* b : {buy_, sell_, close_}) b->RedrawLater();
  RedrawLater();
}

void ThreeBtnOrder::RefreshButtonPrices() {
  SyncInputs();
  // The qualified name calls the core's own version; without it the method would call itself
  // without end.
  TClickOrderCore::RefreshButtonPrices();
  ApplyOutputs();
  // The options just read can change the number of buttons (see TwoButtons), so the panel is laid
  // out again. Layout must not call this method in turn, or the two would recurse.
  if (orderKind == 0) Layout();
}

void ThreeBtnOrder::RefreshButtonCaptionsShown() {
  SyncInputs();
  RefreshButtonCaptions();
  ApplyOutputs();
}

void ThreeBtnOrder::ShowLimitPrices() {
  double up = 0, down = 0;
  // Both limits are shown or neither: when the upper one exists and the lower one does not, both
  // labels read "--". The order of the tests also keeps data of a former contract out.
  if (contractRecord != nullptr && DataFollowsContract() && ContractData().LimitDown.Present != 0 &&
      QuotePrice(9, up) && QuotePrice(10, down)) {
    limitUp_->SetText(platform::ToWide(PriceToText(up, priceFormat, false)).c_str());
    limitDown_->SetText(platform::ToWide(PriceToText(down, priceFormat, false)).c_str());
  } else {
    limitUp_->SetText(L"--");
    limitDown_->SetText(L"--");
  }
}

void ThreeBtnOrder::AfterSubmit() {
  // Only the quantity is emptied after an order; the price and the options stay for the next one.
  quantity_->SetText(L"");
}

// ---- Account, contract and data --------------------------------------------------------

void ThreeBtnOrder::SetUser(const TAccountChoice* choice) {
  // Comes first, since the rest reads user, UserNo() and Sign(), which have to be the new
  // account's by then.
  SetAccount(choice);
  // The call auction is a BrimdelGateway site's own.
  LoginTradeApi(user) == "BrimdelGateway" ? auction_->Show() : auction_->Hide();
  if (contractList_ != nullptr) contractList_->SetFilter(Sign().c_str());
  korvane::IAutoOrderAPI* autoOrder = GetMouseGlobals().autoOrder;
  if (user != nullptr && autoOrder != nullptr) autoOrder->SetCurrentUser(UserNo().c_str(), Sign().c_str());
  if (optionView_ != nullptr) optionView_->SetDescriptor(priceFormat, UsesDFlag());
  RefreshNotices();  // the message list shows the new account's orders, never the former one's
}

// The way into the panel for a new contract; an empty code leaves it without one. The lock is
// checked here too, so a caller that does not look at it still cannot replace a locked contract.
void ThreeBtnOrder::SetContract(const char* text, bool keepDirection) {
  const std::string code = text != nullptr ? text : "";
  if (locked_) {
    // A locked panel ignores the code. It takes over the direction flag alone and refreshes itself
    // from the data it already has.
    directionFlag = keepDirection ? 1 : 0;
    OnContractData();
    return;
  }
  // Naming the same contract again changes nothing, so a typed price survives. With keepDirection
  // set, or with an empty code, the change runs in full even when the contract is the same.
  if (!keepDirection && code == contract && !code.empty()) return;
  // Has to come before the lines below, which set up the boxes from priceFormat and need the new
  // contract's format.
  ChangeContract(code, keepDirection);
  fract_->SetDenominator(static_cast<int>(priceFormat.denominator));
  // The price boxes accept a minus sign for a paired format and refuse it for the others.
  const bool paired = priceFormat.paired != 0;
  priceSpin_->Edit->RangeCheck = paired ? 2 : 3;
  priceSpin_->Edit->AllowMinus = paired;
  priceSpin_->Edit->AllowDecimal = true;
  fract_->IntPart->RangeCheck = paired ? 0 : 1;
  fract_->IntPart->AllowMinus = paired;
  char name[101] = {};
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // The buffer starts zeroed, so when no name is written the box shows the contract code itself.
  if (link != nullptr && !code.empty()) link->GetContractDisplayName(code.c_str(), name);
  contractBox_->SetText(platform::ToWide(name[0] != '\0' ? name : code.c_str()).c_str());
  // Read back from the box, not taken from the name: TakeTypedContract and ConfirmTypedContract
  // compare the box with this text to tell whether something was typed, and a mere difference in
  // case would look like an edit.
  boxShown_ = EditText(contractBox_);  // as the box holds it (upper case)
  korvane::IAutoOrderAPI* autoOrder = GetMouseGlobals().autoOrder;
  if (autoOrder != nullptr) autoOrder->SetCurrentContract(code.c_str());
  if (optionView_ != nullptr) optionView_->SetDescriptor(priceFormat, UsesDFlag());
  ShowLimitPrices();
  RefreshButtonPrices();
  ComputeButtonFigures();
  RefreshButtonCaptionsShown();
  RefreshTitle();
  RefreshNotices();
  // RefreshButtonPrices lays out for order kind 0 only, so this call covers the other kinds. The
  // new format also decides which price box is seen.
  Layout();
}

// Turns a command's contract into the code the panel works with, or an empty string, which makes
// the callers drop the command. Spreads become a combination text and virtual contracts the real
// one behind them.
std::string ThreeBtnOrder::CommandContract(const LinkCommand& command) const {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || command.contract.empty()) return {};
  std::string code = command.contract;
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(code.c_str(), &def, 1, false, 'N') == 1) {
    if (!MakeComboContractText(def, code)) return {};
  }
  if (const korvane::TContractEntry* real = link->GetVirtualContract(code.c_str())) code = real->ContractNo;
  char name[101] = {};
  link->GetContractDisplayName(code.c_str(), name);
  // The display name serves as an existence test: a code without a name is refused.
  return name[0] != '\0' ? code : std::string();
}

void ThreeBtnOrder::ApplyCommand(const LinkCommand& command) {
  if (lotView_ == nullptr) return;  // before the choosers exist
  const std::string code = CommandContract(command);
  // A locked panel still takes commands for the contract it already shows.
  if (code.empty() || (locked_ && code != contract)) return;
  if (!command.hedge.empty()) {
    hedge = command.hedge[0];
    // The check box has to follow hedge, because SyncInputs later reads the options back from the
    // view.
    if (optionView_ != nullptr) optionView_->Panel()->Option('C')->SetChecked(hedge == 'B' ? 1 : 0);
  }
  // Set before SetContract, like hedge above, so that the refreshes run from there already see the
  // command's values.
  closeDirection = command.direction;
  // A command with direction B or S keeps its direction, which also makes SetContract run in full
  // for a contract that is already shown.
  SetContract(code.c_str(), command.direction == 'B' || command.direction == 'S');
  if (optionView_ != nullptr) optionView_->SetDescriptor(priceFormat, UsesDFlag());
  Layout();
  const int field = command.fieldNo.empty() ? 0 : std::atoi(command.fieldNo.c_str());
  // The price is taken only when the command came from the last price (4), the bid (17) or the ask
  // (19).
  if (field == 4 || field == 17 || field == 19) {
    SetPriceValue(std::strtod(command.price.c_str(), nullptr));
    QueryOptionMargin();
    // Without this the next market data would count as the first for a new contract, and
    // OnContractData would overwrite the price just set.
    newContract = false;
  }
  // A text that is not a number reads as 0 and leaves the quantity box alone; -1 asks for the
  // default quantity.
  const long quantity = std::strtol(command.quantity.c_str(), nullptr, 10);
  if (quantity > 0) quantity_->SetText(std::to_wstring(quantity).c_str());
  else if (quantity == -1) {
    // The contract's default quantity; 1 for an unknown contract.
    const std::string fallback = DefaultQuantity(code);
    quantity_->SetText(platform::ToWide(fallback.empty() || fallback == "0" ? "1" : fallback).c_str());
  }
  RefreshButtonCaptionsShown();
}

// Takes the command's price whatever its field number is, whereas ApplyCommand asks for one of
// three quote fields.
void ThreeBtnOrder::ApplyOrderCommand(const LinkCommand& command) {
  const std::string code = CommandContract(command);
  if (code.empty()) return;
  SetContract(code.c_str(), false);
  if (optionView_ != nullptr) optionView_->SetDescriptor(priceFormat, UsesDFlag());
  Layout();
  SetPriceValue(std::strtod(command.price.c_str(), nullptr));
  QueryOptionMargin();
  // As in ApplyCommand, this keeps the next market data from replacing the command's price.
  newContract = false;
  const long quantity = std::strtol(command.quantity.c_str(), nullptr, 10);
  if (quantity != 0) quantity_->SetText(std::to_wstring(quantity).c_str());
  RefreshButtonCaptionsShown();
}

void ThreeBtnOrder::OnContractData() {
  // Data can still be that of the contract shown before; it must not fill this one's price or
  // captions.
  if (!DataFollowsContract()) return;
  // Runs once per contract, on its first data. Later data leaves the price box alone, so what the
  // trader types is not overwritten by each tick.
  if (newContract) {
    const bool fixed = Byte(GetMouseConfig().GetBlock0(), kFillFixedPrice) != 0;
    // Order kinds other than 0, and panels with the fixed-price setting on, start from the last
    // price as a number; the rest start with an empty box that shows the current price type.
    if (orderKind != 0 || fixed) SetPriceFromQuote(4);
    else if (priceView_ != nullptr) SetPriceType(priceView_->Current);
    newContract = false;
    QueryOptionMargin();
  }
  RefreshContract();
  ShowLimitPrices();
  RefreshButtonPrices();
  ComputeButtonFigures();
  RefreshButtonCaptionsShown();
  RefreshTitle();
}

void ThreeBtnOrder::OnHostMessage(int msg, std::int64_t w, std::int64_t l) {
  switch (msg) {
    case kMsgPanelNotice: RefreshNotices(); break;
    case kMsgPanelReply: HandleReply(static_cast<std::uint32_t>(l), GetOwnerForm()); break;
    case kMsgPanelData:
      // TakeContractData decides whether there is something new to show; on false no refresh runs.
      if (TakeContractData()) OnContractData();
      break;
    case kMsgOrderForPlugin: {
      // 1348: l points at the id of a request another plug-in sent, w
      // holds its send flags (none: a final request).
      const auto* id = reinterpret_cast<const std::uint32_t*>(l);
      if (id != nullptr) RememberRequest(*id, static_cast<std::uint32_t>(w));
      break;
    }
    default: break;
  }
}

void ThreeBtnOrder::OnConfigChanged() {
  Subscribe();
  if (optionView_ != nullptr) optionView_->SetDescriptor(priceFormat, UsesDFlag());
  RefreshButtonPrices();
  Layout();
}

void ThreeBtnOrder::RefreshTitle() {
  // Cleared first, so a contract without data of its own shows no title rather than the former
  // one's.
  title_.clear();
  if (DataFollowsContract()) FormatOrderDescription(*this, ContractData(), title_);
  RedrawLater();
}

void ThreeBtnOrder::RefreshNotices() {
  std::wstring text;
  for (const std::wstring& line : NoticeLines()) {
    if (compact_) {  // the reduced form's band holds the newest line alone
      // The lines come newest first, so the first one is all the reduced form needs.
      text = line;
      break;
    }
    text += line + L"\r\n";
  }
  notices_->SetText(text.c_str());
}

float ThreeBtnOrder::CompactNoticeHeight() const {
  // Two lines of the list's font inside its frame and text margins (1 each):
  // the newest line with a broker's text wraps once in the panel's width.
  const float line = korvane::kit::MeasureText(L"\u59D4Ag", notices_->GetTxtFormat()).height;
  // With a line height of 15.2 this gives ceil(30.4) + 4 = 35. The 4 is a frame and a margin of 1
  // each, at the top and at the bottom.
  return std::ceil(2 * line) + 4;
}

// Reads the button panel's real place, so Layout must have run before. With the buttons at 101, 50
// high, and a notice band of 35, the result is 101 + 50 + 1 + 35 + 2 = 189.
float ThreeBtnOrder::CompactHeight() const {
  float bx = 0, by = 0, bw = 0, bh = 0;
  buttonPanel_->GetPos(bx, by);
  buttonPanel_->GetSize(bw, bh);
  return by + bh + 1 + CompactNoticeHeight() + 2;
}

void ThreeBtnOrder::LayoutCompactNotices(float x, float width, float height) {
  if (!compact_) return;
  float bx = 0, by = 0, bw = 0, bh = 0;
  buttonPanel_->GetPos(bx, by);
  buttonPanel_->GetSize(bw, bh);
  const float top = by + bh + 1;
  notices_->SetPos(x + 10, top);
  // The band shrinks with the panel and never gets a negative height. With its top at 152 and a
  // full height of 35, a panel 189 high shows all of it, one 170 high shows 16, and one of 154 or
  // less shows nothing.
  notices_->SetSize(std::max(width - 27, 0.0f), std::clamp(height - top - 2, 0.0f, CompactNoticeHeight()));
}

// ---- Prices ------------------------------------------------------------------------------

void ThreeBtnOrder::SetPriceType(int code) {
  // Kept in the shared layout settings, where OnBindOwnerForm reads it to start a panel with the
  // same price type.
  GetMouseConfig().layout.priceType = code;
  korvane::kit::TEdit* edit = priceFormat.fraction ? static_cast<korvane::kit::TEdit*>(fract_->IntPart)
                                                   : static_cast<korvane::kit::TEdit*>(priceSpin_->Edit);
  // The typed price has to go: a price type applies while the box is empty and is carried by the
  // prompt set below. In a fraction box the numerator is emptied as well.
  edit->SetText(L"");
  if (priceFormat.fraction) fract_->NumPart->SetText(L"");
  edit->Prompt = TMouseLang::OrderButtonText(code);
  edit->RedrawLater();
  RefreshButtonPrices();
}

// Writes the box only; the callers refresh the buttons afterwards.
void ThreeBtnOrder::WritePrice(double price) {
  const std::string text = PriceToText(price, priceFormat, false);
  if (priceFormat.fraction) {
    const int whole = static_cast<int>(price);
    fract_->SetDenominator(static_cast<int>(priceFormat.denominator));
    fract_->SetInteger(whole);
    // The part behind the whole number is counted in units of the denominator: 108.5 over 32 gives
    // 108 and 0.5 * 32 = 16.
    fract_->SetNumerator(static_cast<int>((price - whole) * priceFormat.denominator));
  } else {
    priceSpin_->SetText(platform::ToWide(text).c_str());
  }
}

// Field numbers as used by the callers: 4 last price, 9 upper limit, 10 lower limit, 17 bid, 19
// ask. When the quote has no such price the box stays as it is and the result is false.
bool ThreeBtnOrder::SetPriceFromQuote(int field) {
  double price = 0;
  if (!QuotePrice(field, price)) return false;
  WritePrice(price);
  RefreshButtonPrices();
  return true;
}

void ThreeBtnOrder::SetPriceValue(double price) {
  WritePrice(price);
  RefreshButtonPrices();
}

// ---- Events ------------------------------------------------------------------------------

void ThreeBtnOrder::OnOrderClick(void* sender, unsigned short, int, int) {
  if (!ConfirmTypedContract()) {
    // The click took the box's edited text first and it named another
    // contract (or none): this click sends nothing.
    LogLine("order click took the typed contract %s first: nothing sent", contract.empty() ? "-" : contract.c_str());
    return;
  }
  // The order has to be built from what the boxes hold at the moment of the click, so they are
  // read again here.
  SyncInputs();
  const OrderButton which = sender == buy_ ? OrderButton::Buy : sender == sell_ ? OrderButton::Sell : OrderButton::Close;
  OnOrderButton(which, GetOwnerForm());
}

void ThreeBtnOrder::PopupBelow(VLForm* popup, VLCtrl* anchor, bool right) {
  VLForm* form = GetOwnerForm();
  float x = 0, y = 0, w = 0, h = 0;
  if (popup == nullptr || form == nullptr || !anchor->GetFormPos(x, y)) return;
  anchor->GetSize(w, h);
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  // Pop-ups are placed on the screen, so the form's position is added to the anchor's place inside
  // the form. With the form at (100, 200) and a 117 by 25 anchor at (50, 10), the spot on the
  // right is (267, 210) and the one below is (150, 235).
  if (right) popup->SetPos(fx + static_cast<int>(x + w), fy + static_cast<int>(y));
  else popup->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
}

void ThreeBtnOrder::OnPriceAreaDown(void* sender, unsigned short, int, int) {
  if (sender == priceCaption_) {
    if (priceView_ == nullptr) return;
    PopupBelow(priceView_->Popup(), priceCaption_, true);
    priceView_->Show(true);
  } else if (sender == limitUp_) {
    SetPriceFromQuote(9);
  } else if (sender == limitDown_) {
    SetPriceFromQuote(10);
  }
}

void ThreeBtnOrder::OnQuantityClick(void*, unsigned short, int, int) {
  if (lotView_ == nullptr) return;
  PopupBelow(lotView_->Popup(), quantity_, false);
  lotView_->ShowPopup(true);
}

void ThreeBtnOrder::OnQuantityKillFocus(void*) {
  // The box also loses the focus when the trader clicks into the lot view; closing it then would
  // take it away before the pick.
  if (lotView_ != nullptr && lotView_->Popup() != nullptr && !lotView_->Popup()->IsActiveWindow())
    lotView_->ShowPopup(false);
}

void ThreeBtnOrder::OnOptionsClick(void*, unsigned short, int, int) {
  if (optionView_ == nullptr) return;
  PopupBelow(optionView_->Popup(), optionsBox_, false);
  optionView_->ShowPopup(true);
}

void ThreeBtnOrder::OnPriceFocus(void*) {
  korvane::kit::TEdit* edit = priceSpin_->Edit;
  // Acts only on an empty box whose prompt names a price type: entering the box turns that type
  // into a number to edit. A typed price is never replaced.
  if (!EditText(edit).empty() || TMouseLang::ParseOrderButtonText(edit->Prompt) == 0) return;
  const korvane::TContractData& d = ContractData();
  // Takes the first price there is, in the order last, bid, ask.
  if (d.Last.Present != 0) SetPriceFromQuote(4);
  else if (d.Bid.Present != 0) SetPriceFromQuote(17);
  else SetPriceFromQuote(19);
}

void ThreeBtnOrder::OnLotPicked(void* owner, std::int32_t quantity) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  panel->quantity_->SetText(std::to_wstring(quantity).c_str());
  panel->RefreshButtonCaptionsShown();
}

void ThreeBtnOrder::OnPriceTypePicked(void* owner, int code) { static_cast<ThreeBtnOrder*>(owner)->SetPriceType(code); }

void ThreeBtnOrder::OnOptionsChanged(void* owner) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  // Remembered because the refresh below reads the options again and can change hedge; only a real
  // change is worth a new subscription.
  const char before = panel->hedge;
  panel->RefreshButtonCaptionsShown();
  if (panel->hedge != before) panel->Subscribe();
  // The options can switch between two and three buttons.
  panel->Layout();
}

void ThreeBtnOrder::OnPriceStep(void* owner, korvane::kit::TSpinEdit* spin, int, int delta) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  if (!panel->priceFormat.fraction) StepPrice(panel->priceFormat, spin->Edit, delta, &panel->ContractData());
  panel->RefreshButtonPrices();
}

void ThreeBtnOrder::OnLotStep(void* owner, korvane::kit::TSpinEdit* spin, int, int delta) {
  auto* panel = static_cast<ThreeBtnOrder*>(owner);
  if (delta == 0) return;
  // The lot view is closed so that it does not stay open while the quantity is being stepped.
  if (panel->lotView_ != nullptr) panel->lotView_->ShowPopup(false);
  int value = spin->Edit->Value();
  // Only the sign of delta counts, so each event moves the quantity by one, whatever its size. The
  // result stays between 0 and MaxValue.
  if (delta > 0) value = std::min(value + 1, spin->Edit->MaxValue);
  else value = std::max(value - 1, 0);
  spin->SetText(std::to_wstring(value).c_str());
  panel->RefreshButtonCaptionsShown();
}

void ThreeBtnOrder::MsgMouseMove(unsigned short, int x, int y) {
  const bool hover = Inside(arrowArea_, x, y);
  // The mouse moves far more often than the hover state changes, so a redraw is asked for only on
  // a change.
  if (hover == arrowHover_) return;
  arrowHover_ = hover;
  RedrawLater();
}

void ThreeBtnOrder::MsgMouseLeave() {
  if (!arrowHover_) return;
  arrowHover_ = false;
  RedrawLater();
}

// ---- Layout and drawing -----------------------------------------------------------------------

bool ThreeBtnOrder::TwoButtons() const {
  // The close button is needed only where opening and closing are told apart. With coverMode 'C',
  // option a not ticked, no spot contract and a commodity type other than 'T' there are three
  // buttons; changing one of these makes it two.
  const bool openClose = priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T';
  return !openClose || (choice.aShown && choice.aChecked) || priceFormat.spot || CommodityType() == 'T';
}

void ThreeBtnOrder::MsgSize(float, float) { Layout(); }

void ThreeBtnOrder::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  // Must run before LayoutButtonAreas, which fits the fonts to the widths set here and tests the
  // places of the view and tool rows.
  LayoutControls(0, 10, w, h);
  LayoutButtonAreas(10);
  // The arrow is centred vertically and its area reaches 8 past the right edge: a panel 330 by 400
  // gives x from 308 to 338 and y from 185 to 215.
  arrowArea_ = {w - 22, std::floor((h - 30) / 2), w + 8, std::floor((h - 30) / 2) + 30};
  RedrawLater();
}

void ThreeBtnOrder::LayoutControls(float x, float y, float width, float height) {
  contractCaption_->SetPos(x + 10, y);
  contractCaption_->SetSize(39, 25);
  contractBox_->SetPos(x + 50, y);
  contractBox_->SetSize(117, 25);
  limitUp_->SetPos(x + 221, y - 3);
  limitUp_->SetSize(72, 15);
  limitDown_->SetPos(x + 221, y + 12);
  limitDown_->SetSize(72, 15);
  pricePanel_->SetPos(x + 7, y + 36);
  pricePanel_->SetSize(310, 25);
  priceCaption_->SetPos(0, 0);
  priceCaption_->SetSize(39, 25);
  // Shows the one price box that suits the format and hides the other, so both can share the same
  // place.
  VCBaseCtrl* shown = priceFormat.fraction ? static_cast<VCBaseCtrl*>(fract_) : static_cast<VCBaseCtrl*>(priceSpin_);
  VCBaseCtrl* hidden = priceFormat.fraction ? static_cast<VCBaseCtrl*>(priceSpin_) : static_cast<VCBaseCtrl*>(fract_);
  shown->Show();
  hidden->Hide();
  shown->SetPos(43, 0);
  shown->SetSize(117, 25);
  quantityCaption_->SetPos(170, 0);
  quantityCaption_->SetSize(39, 25);
  quantity_->SetPos(209, 0);
  quantity_->SetSize(97, 25);
  const int gridTop = priceGridTop_ + lowerRows_;
  notices_->SetPos(x + 10, static_cast<float>(gridTop + 44));
  // Held at 0 for a panel too small to leave room for the list.
  notices_->SetSize(std::max(width - 27, 0.0f), std::max(height - gridTop - 86, 0.0f));
  optionsArea_ = {x + 9, y + 66, x + 314, y + 96};
  buttonPanel_->SetPos(x + 9, y + 91);
  buttonPanel_->SetSize(310, 50);
  // Five buttons 67 apart; a panel narrower than the row closes them up
  // evenly so the last one is seen whole.
  const float viewStep = std::max(std::min(67.0f, std::floor((width - 9 + 3) / 5)), 20.0f);
  viewPanel_->SetPos(x + 9, y + 162);
  viewPanel_->SetSize(5 * viewStep - 3, kRowHeight);
  for (int i = 0; i < 5; ++i) {
    viewButtons_[i]->SetPos(viewStep * i, 0);
    viewButtons_[i]->SetSize(viewStep - 3, kRowHeight);
  }
  toolPanel_->SetPos(x, height - 29);
  toolPanel_->SetSize(315, 40);
  for (int i = 0; i < 3; ++i) {
    toolButtons_[i]->SetPos(static_cast<float>(115 + 67 * i), 0);
    toolButtons_[i]->SetSize(64, 20);
  }
  for (VCPanel* p : {viewPanel_, toolPanel_}) compact_ ? p->Hide() : p->Show();
  // Comes after the button panel has its place, since the band hangs under it. In the reduced form
  // it replaces the place given to the list above.
  LayoutCompactNotices(x, width, height);
  // Both arrangements end at 304 inside the 310 wide panel: two buttons of 139 with a gap of 25,
  // or three of 98 with gaps of 5.
  if (TwoButtons()) {
    close_->Hide();
    buy_->SetPos(1, 0);
    sell_->SetPos(165, 0);
    buy_->SetSize(139, 50);
    sell_->SetSize(139, 50);
  } else {
    close_->Show();
    buy_->SetPos(0, 0);
    sell_->SetPos(103, 0);
    close_->SetPos(206, 0);
    for (korvane::kit::TOrderButton* b : {buy_, sell_, close_}) b->SetSize(98, 50);
  }
}

void ThreeBtnOrder::LayoutButtonAreas(float y) {
  const int gridTop = priceGridTop_ + lowerRows_;
  const float e = static_cast<float>(gridTop + 3);
  for (int i = 0; i < 3; ++i) {
    const float g = static_cast<float>(gridLeft_ + 30 + 105 * i);
    // The upper cell holds the ask and the lower one the bid. MsgDraw writes the values into these
    // rectangles and MsgMouseUp tests clicks against them, so a change here moves both.
    cells_[i][0] = {g + 2, e, g + 71, e + 15};
    cells_[i][1] = {g + 2, e + 17, g + 71, e + 32};
  }
  titleArea_ = {static_cast<float>(gridLeft_), static_cast<float>(gridTop - 15), 330, static_cast<float>(gridTop)};
  // The three glyph areas touch at 185 and 203. Hits include both edges, so x = 185 belongs to the
  // search glyph, which MsgMouseUp tests first.
  searchArea_ = {167, y + 2, 185, y + 20};
  lockArea_ = {185, y + 2, 203, y + 20};
  marginArea_ = {203, y + 2, 221, y + 20};
  upMarkArea_ = {298, y - 3, 316, y + 12};
  downMarkArea_ = {298, y + 12, 316, y + 27};
  FitTexts();
  FitRows();
}

void ThreeBtnOrder::FitTexts() {
  const bool english = GetMouseGlobals().languageId == 1033;
  // The search starts again from the largest size at each layout, so a text that was made smaller
  // can grow back when it is replaced by a shorter one.
  FitFontStep(contractCaption_, contractCaption_->LabelText, WidthOf(contractCaption_), english ? 12 : 13, 10);
  FitFontStep(quantityCaption_, quantityCaption_->LabelText, WidthOf(quantityCaption_), 13, 10);
  FitRowStep(viewButtons_, 5, 15, 11);
  FitRowStep(toolButtons_, 3, 15, 11);
}

void ThreeBtnOrder::FitRows() {
  // The reduced form has already hidden the tool row, and going on could show it again.
  if (compact_) return;
  // The tool row stands at the panel's foot; a panel too short to hold it
  // below the view row leaves it out instead of covering the view buttons.
  float w = 0, h = 0, vx = 0, vy = 0, tx = 0, ty = 0;
  GetSize(w, h);
  viewPanel_->GetPos(vx, vy);
  toolPanel_->GetPos(tx, ty);
  // With the view row at 172 the tool row must start at 194 or lower. It starts at the height less
  // 29, so a panel needs a height of 223 to show it.
  const bool room = ty >= vy + kRowHeight + 2 && ty + kRowHeight <= h;
  room ? toolPanel_->Show() : toolPanel_->Hide();
}

D2D_RECT_F ThreeBtnOrder::QuoteCell(int column, bool top) const { return cells_[column][top ? 0 : 1]; }

D2D_RECT_F ThreeBtnOrder::FigureStrip() const {
  float bw = 0, bh = 0;
  buy_->GetSize(bw, bh);
  const float top = static_cast<float>(buttonRowTop_ + lowerRows_);
  // Spans the buttons as they are laid out: 2 * 139 + 25 = 303 wide for two, 3 * 98 + 2 = 296 for
  // three.
  return {9, top, 9 + (TwoButtons() ? 2 * bw + 25 : 3 * bw + 2), top + 20};
}

korvane::kit::TOrderButton* ThreeBtnOrder::Button(OrderButton which) const {
  return which == OrderButton::Buy ? buy_ : which == OrderButton::Sell ? sell_ : close_;
}

void ThreeBtnOrder::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  const bool swapped = RiseFallSwapped();
  const D3DCOLORVALUE& rise = Theme(swapped ? SellButtonColor : RedColor);
  const D3DCOLORVALUE& fall = Theme(swapped ? RedColor : SellButtonColor);

  // Header: limit marks, lock and search glyphs, the options summary.
  painter.DrawText(PanelText(18).c_str(), upMarkArea_, rise, font->Text13, 2, 2);
  painter.DrawText(PanelText(19).c_str(), downMarkArea_, fall, font->Text13, 2, 2);
  D3DCOLORVALUE lockColour = Theme(AccentColor);
  // A locked panel shows its own glyph at half strength, so the lock is seen at a glance.
  if (locked_) lockColour.a = 0.5f;
  painter.DrawIcon(locked_ ? 13 : 32, lockArea_, lockColour, font->Text17, font);
  painter.DrawIcon(9, searchArea_, Theme(AccentColor), font->Text17, font);
  // Uses the same test as the click in MsgMouseUp, so the glyph is seen exactly when it works.
  if (IsExchangeStockOption()) painter.DrawIcon(40, marginArea_, Theme(AccentColor), font->Text17, font);
  // The ticked options are joined by full-width commas. The hedge part, once shown, always adds a
  // word: its own text when ticked and the plain hedge type when not.
  std::wstring summary;
  if (choice.aShown && choice.aChecked) summary += PanelText(84) + L"\xFF0C";
  if (choice.bShown && choice.bChecked) summary += PanelText(85) + L"\xFF0C";
  if (choice.dShown && choice.dChecked) summary += PanelText(375) + L"\xFF0C";
  if (choice.cShown) summary += (choice.cChecked ? PanelText(86) : TMouseLang::GetText("HedgeType", 0)) + L"\xFF0C";
  summary += choice.text;
  const float summaryWidth = korvane::kit::MeasureText(summary.c_str(), font->Text13).width;
  painter.DrawText(summary.c_str(), Moved(optionsArea_, -2), Theme(DisabledTextColor), font->Text13B, 0, 2);
  // Painting also places these two controls, since they follow the summary and its width is known
  // only now. The auction box stands 75 further right: 70 for the link and a gap of 5.
  optionsBox_->SetPos(optionsArea_.left + summaryWidth + 5, optionsArea_.top);
  auction_->SetPos(optionsArea_.left + summaryWidth + 5 + 70 + 5, optionsArea_.top);

  // Quote box: captions, then ask/bid, quantities, last.
  const int gridTop = priceGridTop_ + lowerRows_;
  const float e = static_cast<float>(gridTop + 3);
  // Only a quote box that fits whole is drawn: a short panel (the
  // self-defined window's) leaves it out rather than showing it cut.
  const bool quoteFits = gridTop + kQuoteHeight <= h;
  const int captions[3][2] = {{78, 80}, {79, 81}, {82, 83}};
  std::wstring captionTexts[6];
  // Flattens the table by column: i = 3 gives captions[1][1], the lower caption of the middle
  // column.
  for (int i = 0; i < 6; ++i) captionTexts[i] = PanelText(captions[i / 2][i % 2]);
  platform::gfx::TextFormat* captionFormat = QuoteCaptionFormat(captionTexts);
  for (int column = 0; column < 3 && quoteFits; ++column) {
    const float left = static_cast<float>(gridLeft_ + 105 * column);
    for (int row = 0; row < 2; ++row) {
      // The top row has the fall colour and the bottom row the rise colour; the last column is
      // neutral.
      const D3DCOLORVALUE& colour = column == 2 ? PageTheme(PageText) : row == 0 ? fall : rise;
      painter.DrawText(captionTexts[column * 2 + row].c_str(), {left, e + 17 * row, left + 30, e + 17 * row + 15},
                       colour, captionFormat, 0, 2);
    }
  }
  const bool known = contractRecord != nullptr && DataFollowsContract();
  const korvane::TContractData& d = ContractData();
  std::wstring values[3][2];
  // The cells keep these dashes unless the data belongs to the panel's contract, so a former
  // contract's quote is never shown.
  for (auto& column : values) column[0] = column[1] = L"--";
  if (known) {
    auto price = [this](double v) { return platform::ToWide(PriceToText(v, priceFormat, false)); };
    values[0][0] = price(d.Ask.Value);
    values[0][1] = price(d.Bid.Value);
    values[1][0] = std::to_wstring(d.AskQty.Value);
    values[1][1] = std::to_wstring(d.BidQty.Value);
    values[2][0] = price(d.Last.Value);
    values[2][1] = std::to_wstring(d.LastQty.Value);
  }
  for (int column = 0; column < 3 && quoteFits; ++column) {
    // The upper value picks the font for the whole column: "108000.25" has nine characters and
    // puts both rows in the smaller one.
    auto* format = values[column][0].size() > 8 ? font->Text11 : font->Text15;
    for (int row = 0; row < 2; ++row)
      painter.DrawText(values[column][row].c_str(), cells_[column][row], PageTheme(PageText), format, 0, 2);
  }

  // Figures under the buttons.
  float bw = 0, bh = 0;
  buy_->GetSize(bw, bh);
  // Right under the buttons, above the view buttons.
  const float strip = static_cast<float>(buttonRowTop_ + lowerRows_);
  auto figure = [&](std::uint32_t value, float left) {
    // A figure of 0 is not drawn at all, so "<=0" never appears.
    if (value == 0) return;
    const std::wstring text = L"<=" + std::to_wstring(value);
    painter.DrawText(text.c_str(), {left + 9, strip, left + 9 + bw, strip + 20}, Theme(DisabledTextColor), font->Text13,
                     2, 2);
  };
  const bool two = TwoButtons();
  figure(buyFigure, 0);
  figure(sellFigure, two ? bw + 25 : bw + 1);
  if (!two) figure(closeFigure, 2 * bw + 2);

  // Title: a main contract's "__" behind its name is drawn as a red "M" mark.
  if (titleArea_.bottom <= h) {
    const D2D_RECT_F area = Moved(titleArea_, -2);
    // Splits the title at the first "__", and neither part keeps the two characters: "CU2701__
    // abc" gives "CU2701" and " abc", with the mark between them.
    const std::size_t mark = title_.find(L"__");
    if (mark == std::wstring::npos) {
      painter.DrawText(title_.c_str(), area, PageTheme(PageText), font->Text13, 0, 2);
    } else {
      const std::wstring name = title_.substr(0, mark), rest = title_.substr(mark + 2);
      const float x0 = area.left + korvane::kit::MeasureText(name.c_str(), font->Text13).width + 4;
      painter.DrawText(name.c_str(), area, PageTheme(PageText), font->Text13, 0, 2);
      painter.DrawText(L"M", {x0 + 1, area.top + 1, x0 + 12, area.bottom - 3}, Theme(RedColor), font->Text11, 1, 2);
      painter.DrawText(rest.c_str(), {x0 + 16, area.top, area.right, area.bottom}, PageTheme(PageText), font->Text13, 0,
                       2);
    }
  }
  // The reduced form has no arrow, just as MsgMouseUp ignores clicks on its area there.
  if (!compact_)
    painter.DrawIcon(11, arrowArea_, arrowHover_ ? Theme(FrameColor) : PageTheme(PageEditFrameHover), font->Text30,
                     font);
}

}  // namespace clicktrader
