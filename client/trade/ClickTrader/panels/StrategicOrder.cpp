// TStrategicOrder: controls, layout, drawing, kinds and their kept values,
// contract entry and the price watch. The request it sends is built in
// StrategicRequest.cpp.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "Choosers.h"
#include "ContractDownList.h"
#include "ContractSelFill.h"
#include "DateTime.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "LinkText.h"
#include "MouseLogic.h"
#include "OrderText.h"
#include "Painter.h"
#include "StrategyPanels.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCButton.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

using korvane::kit::GetMouseIconFont;
using korvane::kit::TPainter;

constexpr unsigned char kStrategicKeyEnter = 0x0D, kStrategicKeyUp = 0x26, kStrategicKeyDown = 0x28;
constexpr std::uint16_t kPickerGlyph = 0xE60B, kHelpGlyph = 0xE881;

// Serials of the strategy panels' watch keys ("sg<n>"); the click panels'
// keys use another prefix, so no two panels of the process share a key.
std::atomic<std::uint64_t> gNextStrategySerial{1};

// The numbers passed in here are entries of the "SelfDefine" text group, so labels, choices and
// tips follow the language in use. OrderButton, OffsetType, HedgeType and PriceType texts come
// from their own groups and do not go through this helper.
std::wstring StrategicText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// One row per kind: choice is the text number for the kind box, tip the one for the help pop-up,
// height the height of the parameter area. The row's position is the kind itself: row 0 is 'A' and
// row 11 is 'L'. A row inserted in the middle would shift the letters of the rows after it, and
// with them the switches and the slots of kept_.
struct KindRow {
  int choice, tip, height;
};
// The heights match the lowest control that LayoutParams places. F ends with a box at y 175 that
// is 25 high, which gives 200; H and G end at 210 + 25 = 235. A row added to a kind needs its
// height raised here too, since Layout also derives the send button's position from it.
constexpr KindRow kKinds[12] = {{328, 409, 140}, {329, 410, 60},  {330, 411, 60},  {331, 412, 95},
                                {332, 413, 155}, {333, 414, 200}, {334, 415, 235}, {335, 416, 235},
                                {419, 425, 60},  {420, 426, 60},  {421, 427, 140}, {422, 428, 95}};

// The edges count as inside on all four sides.
bool OrderInside(const D2D_RECT_F& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

template <class Ctrl>
std::wstring OrderCtrlText(const Ctrl* ctrl) {
  // A null control reads as an empty string, and so does an empty one; callers cannot tell the two
  // apart.
  wchar_t buf[300] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 300);
  return buf;
}

// Sets what may be typed, not the limits: MinValue and MaxValue stay as the last kind left them,
// so RestoreKindValues sets those separately.
void SpinMode(korvane::kit::TSpinEdit* spin, int mode, bool sign, bool point) {
  spin->Edit->RangeCheck = mode;
  spin->Edit->AllowMinus = sign;
  spin->Edit->AllowDecimal = point;
}

// Through VCBaseCtrl: its SetSize is the one that lays the control out.
void Place(VCBaseCtrl* c, float x, float y, float w, float h) {
  c->SetPos(x, y);
  c->SetSize(w, h);
  // Placing a control also shows it. Code that wants it hidden has to call Hide after Place, as
  // Layout does for the open/close boxes.
  c->Show();
}

}  // namespace

// An index outside 0-11, such as -1 for no selection, counts as 'A', so the switches on the kind
// have a defined case. KindHeight answers 0 for the same index: index 4 gives 'E' and 155, index
// -1 gives 'A' and 0.
char TStrategicOrder::GetKind(int index) { return index >= 0 && index < 12 ? static_cast<char>('A' + index) : 'A'; }
int TStrategicOrder::KindHeight(int index) { return index >= 0 && index < 12 ? kKinds[index].height : 0; }
char TStrategicOrder::Kind() const { return GetKind(kind_->CurSel); }

// ---- Construction ------------------------------------------------------------------------

TStrategicOrder::TStrategicOrder(VLForm* owner)
    : owner_(owner), watchKey_("sg" + std::to_string(gNextStrategySerial.fetch_add(1))) {
  // Cover mode 'C' and tick 1 are the state without a contract; SetContract goes back to the same
  // two values before it reads a new contract's format. Cover mode 'C' keeps the offset and hedge
  // boxes visible.
  hedge = 'N';
  priceFormat.coverMode = 'C';
  priceFormat.tick = 1.0;
  // The order matters from here on: the controls must exist before FillChoices fills the boxes,
  // and the kind must be selected before RestoreKindValues, which reads kind_->CurSel to decide
  // which values and limits go into the controls.
  CreateTopControls();
  CreateParamControls();
  FillChoices();
  kind_->SetCurSel(0);
  currentKind_ = 0;
  RestoreKindValues();
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink)
    link->RegisterSpi(7, static_cast<korvane::ICommonUISpi*>(this));
  // With an owner form at hand the pop-ups are made at once. Without one, contractList_ and
  // priceView_ stay null until the panel is bound to a form, which is why the handlers test them
  // first.
  if (owner_ != nullptr) OnBindOwnerForm();
  SetPriceType(5);
  ApplyTheme();
  Layout();
}

// Notifications are unregistered and the watch is ended before the pop-ups are deleted. Both
// pop-ups hold this panel as their Owner, so they must not outlive it.
TStrategicOrder::~TStrategicOrder() {
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    link->UnregisterSpi(7, static_cast<korvane::ICommonUISpi*>(this));
    // The server keeps pushing a watch until it is ended.
    link->Req6533(watchKey_.c_str());
  }
  delete contractList_;
  if (priceView_ != nullptr) {
    priceView_->Close();
    delete priceView_;
  }
  if (tip_ != nullptr) tip_->HideTip();  // its pop-up goes with the owner form
}

void TStrategicOrder::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  // priceView_ doubles as the mark that binding is done. The constructor may already have run this
  // method, and a second pass would create both pop-ups again and lose the first pair.
  if (priceView_ != nullptr) return;
  VLForm* form = owner_ != nullptr ? owner_ : GetOwnerForm();
  if (form == nullptr) return;
  if (owner_ == nullptr) owner_ = form;
  contractList_ = new ContractDownList(form);
  contractList_->SetSize(180, 80);
  contractList_->Colors = SkinKitColors();
  contractList_->Owner = this;
  contractList_->OnPick = &TStrategicOrder::OnContractPicked;
  // The list's content and contractBox_ share one kill-focus handler, so the list closes whether
  // the focus leaves from the box or from the list itself.
  contractList_->Content()->SetOnKillFocus(static_cast<VCCallback*>(this),
                                           static_cast<VCOnNotify>(&TStrategicOrder::OnContractKillFocus));
  // SetUser may have run before the list existed and then could not set the filter, so the current
  // user's sign is applied here as well.
  contractList_->SetFilter(user != nullptr ? user->Sign : "");
  priceView_ = new TPriceTypeView();
  priceView_->Create(form, L"", 180, 25);
  priceView_->Owner = this;
  priceView_->Callback = &TStrategicOrder::OnPriceTypePicked;
  priceView_->Current = 5;
}

void TStrategicOrder::CreateTopControls() {
  // Two kinds of callback are wired below. The SetOn... calls take this object and a member
  // function; the Owner/OnNotify/OnStep pairs take a static function that gets the owner back as
  // void* and casts it to TStrategicOrder. Owner must therefore be set wherever such a function
  // is.
  auto* self = static_cast<VCCallback*>(this);
  const int labelSize = GetMouseGlobals().languageId == 1033 ? 12 : 13;
  topArea_ = new VCPanel();
  AddChild(topArea_);
  topArea_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TStrategicOrder::OnTopDrawAfter));
  topArea_->SetOnMouseDown(self, static_cast<VCOnMouse>(&TStrategicOrder::OnTopMouseDown));
  contractLabel_ = NewLabel(topArea_, StrategicText(1).c_str(), labelSize, 400);
  contractBox_ = NewPriceEdit(topArea_, 14);
  contractBox_->SetCharCase(VC_CHAR_CASE_UPPER);
  contractBox_->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TStrategicOrder::OnContractKeyDown));
  contractBox_->SetOnDBClick(self, static_cast<VCOnMouse>(&TStrategicOrder::OnContractDbClick));
  contractBox_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TStrategicOrder::OnContractKillFocus));
  contractBox_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&TStrategicOrder::OnContractWheel));
  contractBox_->Owner = this;
  contractBox_->OnNotify = &TStrategicOrder::OnContractTyped;
  priceTypeButton_ = NewDownBox(topArea_, StrategicText(3).c_str(), 13);
  priceTypeButton_->SetOnMouseDown(self, static_cast<VCOnMouse>(&TStrategicOrder::OnPriceTypeDown));
  priceSpin_ = new korvane::kit::TSpinEdit(14);
  topArea_->AddChild(priceSpin_);
  SpinMode(priceSpin_, 3, false, true);
  priceSpin_->Owner = this;
  priceSpin_->OnStep = &TStrategicOrder::OnPriceStep;
  priceSpin_->Edit->SetOnSetFocus(self, static_cast<VCOnNotify>(&TStrategicOrder::OnPriceFocus));
  // Two price editors share one place: the spin for decimal prices and this one for prices with a
  // denominator. priceFormat.fraction decides which one Layout shows and which one the price
  // methods read. Decimal is the start state, so this one begins hidden.
  priceFract_ = new korvane::kit::TFractEdit();
  topArea_->AddChild(priceFract_);
  priceFract_->SetFontSize(14);
  priceFract_->IntPart->SetOnSetFocus(self, static_cast<VCOnNotify>(&TStrategicOrder::OnPriceFocus));
  priceFract_->Hide();
  quantityLabel_ = NewLabel(topArea_, StrategicText(2).c_str(), labelSize, 400);
  quantity_ = new korvane::kit::TSpinEdit(14);
  topArea_->AddChild(quantity_);
  quantity_->Edit->MaxValue = 99999999;
  quantity_->Edit->RangeCheck = 1;
  // A quantity below 1 is not offered: the minimum and the start text are both 1, and SetContract
  // turns a default of "0" into "1" to stay within this limit.
  quantity_->Edit->SetMinValue(1);
  quantity_->SetText(L"1");
  direction_ = NewComBox(topArea_);
  offset_ = NewComBox(topArea_);
  hedge_ = NewComBox(topArea_);
  for (korvane::kit::TComBox* box : {direction_, offset_, hedge_}) box->Owner = this;
}

void TStrategicOrder::CreateParamControls() {
  auto* self = static_cast<VCCallback*>(this);
  const int labelSize = GetMouseGlobals().languageId == 1033 ? 12 : 13;
  paramArea_ = new VCPanel();
  AddChild(paramArea_);
  paramArea_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TStrategicOrder::OnParamDrawAfter));
  paramArea_->SetOnMouseMove(self, static_cast<VCOnMouse>(&TStrategicOrder::OnParamMouseMove));
  paramArea_->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TStrategicOrder::OnParamMouseLeave));
  kindLabel_ = NewLabel(paramArea_, StrategicText(344).c_str(), labelSize, 400);
  kind_ = NewComBox(paramArea_);
  kind_->Owner = this;
  // The loop variable is a reference to the pointer, so the new spin lands in params_ itself. The
  // spins are shared by the kinds: the same params_[0] is a tick distance in one kind and a lot
  // count in another, which is why values are saved and restored when the kind changes.
  for (auto*& spin : params_) {
    spin = new korvane::kit::TSpinEdit(14);
    paramArea_->AddChild(spin);
    SpinMode(spin, 1, false, false);
    spin->Owner = this;
    spin->OnStep = &TStrategicOrder::OnPriceStep;
  }
  priceTypes_ = NewComBox(paramArea_);
  priceTypes_->Owner = this;
  const int radioTexts[4] = {351, 352, 379, 380};
  for (int i = 0; i < 4; ++i) {
    radios_[i] = NewRadio(paramArea_, StrategicText(radioTexts[i]).c_str());
    radios_[i]->ClickOwner = this;
    radios_[i]->OnClick = &TStrategicOrder::OnRadio;
  }
  // The four radios form two independent pairs, 0/1 and 2/3, and each pair starts with its first
  // entry checked. OnRadioClick keeps exactly one of a pair checked.
  radios_[0]->SetChecked(1);
  radios_[2]->SetChecked(1);
  checkC_ = NewCheck(paramArea_, StrategicText(356).c_str());
  // The loop runs over the addresses of the members, so the new controls are stored in t1_ and
  // t2_. Both show a time with seconds and no date, starting at 0.
  for (auto** t : {&t1_, &t2_}) {
    *t = new korvane::kit::CFTimeEditCtrl();
    paramArea_->AddChild(*t);
    (*t)->ShowDate = false;
    (*t)->ShowTime = true;
    (*t)->SetSecondsOn(true);
    (*t)->SeparatorFormat = GetMouseIconFont()->Text13;
    (*t)->SetTimeValue(0);
  }
  // The trigger price pair shares one child of the area (a control holds at most 16).
  triggerBox_ = new VCPanel();
  paramArea_->AddChild(triggerBox_);
  triggerSpin_ = new korvane::kit::TSpinEdit(14);
  triggerBox_->AddChild(triggerSpin_);
  SpinMode(triggerSpin_, 3, false, true);
  triggerSpin_->Owner = this;
  triggerSpin_->OnStep = &TStrategicOrder::OnPriceStep;
  triggerFract_ = new korvane::kit::TFractEdit();
  triggerBox_->AddChild(triggerFract_);
  triggerFract_->SetFontSize(14);
  // The button is a child of the panel and not of the parameter area, so Layout can move it below
  // the area as the area's height changes with the kind.
  send_ = NewTextButton(this, StrategicText(207).c_str(), 13);
  send_->SetFrameWeight(0);
  send_->SetOnClick(self, static_cast<VCOnMouse>(&TStrategicOrder::OnSendButton));
}

// Other methods work with the positions of these entries, not with their texts: HedgeChar takes
// hedge entry 1 as 'B', and PriceControlsEnabled and LayoutParams treat price type entry 0 apart
// from the rest. Reordering a list changes what a selection means.
void TStrategicOrder::FillChoices() {
  kind_->Clear();
  for (const KindRow& k : kKinds) kind_->AddItem(StrategicText(k.choice).c_str(), 0, L"");
  direction_->Clear();
  for (int n : {7, 8}) direction_->AddItem(TMouseLang::GetText("OrderButton", n).c_str(), 0, L"");
  offset_->Clear();
  for (int n : {0, 1, 2}) offset_->AddItem(TMouseLang::GetText("OffsetType", n).c_str(), 0, L"");
  hedge_->Clear();
  for (int n : {0, 1}) hedge_->AddItem(TMouseLang::GetText("HedgeType", n).c_str(), 0, L"");
  priceTypes_->Clear();
  // The text numbers are not in rising order, so the position in the box is not the type number:
  // entry 1, selected below at the start, is text 0, and entry 3 is text 1.
  for (int n : {5, 0, 2, 1}) priceTypes_->AddItem(TMouseLang::GetText("PriceType", n).c_str(), 0, L"");
  direction_->SetCurSel(0);
  offset_->SetCurSel(0);
  hedge_->SetCurSel(0);
  priceTypes_->SetCurSel(1);
}

// ---- Theme and layout ------------------------------------------------------------------------

void TStrategicOrder::ApplyTheme() {
  const D3DCOLORVALUE& back = PageTheme(PageBack);
  SetBackColor(back);
  // The areas get the panel's back colour for their frames too, so no border shows between them
  // and the panel.
  for (VCPanel* area : {topArea_, paramArea_}) {
    area->SetBackColor(back, VC_STATUS_ALL);
    area->SetFrameColor(back, VC_STATUS_ALL);
  }
  for (korvane::kit::TLabel* l : {contractLabel_, quantityLabel_, kindLabel_}) {
    // The colour for all states goes in first and the one for a single state after it; in the
    // reverse order the general colour would cover the special one. The hover frames below follow
    // the same order.
    l->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    l->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
    l->SetLabelBack(back);
  }
  contractBox_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  contractBox_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  contractBox_->SetBackColor(back, VC_STATUS_ALL);
  contractBox_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  contractBox_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  priceTypeButton_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  priceTypeButton_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  priceTypeButton_->SetBackColor(back, VC_STATUS_ALL);
  priceTypeButton_->SetFrameColor(back, VC_STATUS_ALL);
  priceTypeButton_->SetBtnBackColor(back, VC_STATUS_ALL);
  priceTypeButton_->SetBtnForeColor(PageTheme(PageText), VC_STATUS_ALL);
  for (korvane::kit::TComBox* box : {direction_, offset_, hedge_, kind_, priceTypes_}) ApplyComBoxColors(box);
  for (korvane::kit::TSpinEdit* spin : {priceSpin_, quantity_, triggerSpin_}) ApplySpinColors(spin);
  for (korvane::kit::TSpinEdit* spin : params_) ApplySpinColors(spin);
  ApplyFractColors(priceFract_);
  ApplyFractColors(triggerFract_);
  // The casts give the radios and the check box one common pointer type, which the braced list
  // needs to be looped over.
  for (korvane::kit::TCheck* c : {static_cast<korvane::kit::TCheck*>(radios_[0]), static_cast<korvane::kit::TCheck*>(radios_[1]),
                                  static_cast<korvane::kit::TCheck*>(radios_[2]), static_cast<korvane::kit::TCheck*>(radios_[3]),
                                  checkC_}) {
    c->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    c->BoxBack = back;
    c->Colors = SkinKitColors();
    c->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_ALL);
  }
  for (korvane::kit::CFTimeEditCtrl* t : {t1_, t2_}) {
    t->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    t->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
    t->SetEditBackColor(back);
    t->SetBackColor(back, VC_STATUS_ALL);
    t->SetFieldTextColor(PageTheme(PageText));
    t->SeparatorColor = PageTheme(PageText);
  }
  send_->SetBackColor(Theme(ActionButtonColor), VC_STATUS_ALL);
  send_->SetBackColor(Theme(ActionButtonHoverColor), VC_STATUS_HOVER);
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  // Without a shell the skin counts as not 2, and the send button gets white text.
  const bool skin2 = shell != nullptr && shell->GetSkinId() == 2;
  send_->SetTextColor(skin2 ? PageTheme(PageText) : Theme(WhiteColor), VC_STATUS_ALL);
  RedrawLater();
}

// The new size in the arguments is not used; Layout asks the control for its size itself, so it
// can also be called when only the kind or the contract has changed.
void TStrategicOrder::MsgSize(float, float) { Layout(); }

// Places the fixed rows, then gives the parameter area the height of the kind and lets
// LayoutParams fill it. It runs on resize, on a kind change and on a contract change, because the
// price format decides which price editor and which boxes are visible.
void TStrategicOrder::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  Place(topArea_, 0, 0, w, 150);
  Place(contractLabel_, 10, 10, 49, 25);
  Place(contractBox_, 60, 10, 117, 25);
  Place(priceTypeButton_, 7, 45, 49, 25);
  if (priceFormat.fraction) {
    Place(priceFract_, 60, 45, 117, 25);
    priceSpin_->Hide();
  } else {
    Place(priceSpin_, 60, 45, 117, 25);
    priceFract_->Hide();
  }
  Place(quantityLabel_, 10, 80, 39, 25);
  Place(quantity_, 60, 80, 117, 25);
  Place(direction_, 10, 115, 63, 25);
  Place(offset_, 85, 115, 63, 25);
  Place(hedge_, 158, 115, 63, 25);
  // Cover modes 'N' and 'U' have no open/close choice. Both boxes are hidden after being placed,
  // since Place shows them. Hiding hedge_ has a further effect: HedgeChar then answers 'N',
  // whatever the box has selected.
  const bool openClose = priceFormat.coverMode != 'N' && priceFormat.coverMode != 'U';
  if (!openClose) {
    offset_->Hide();
    hedge_->Hide();
  }
  const float height = static_cast<float>(KindHeight(kind_->CurSel));
  Place(paramArea_, 0, 150, w, height);
  Place(kindLabel_, 10, 0, 49, 25);
  Place(kind_, 60, 0, 117, 25);
  LayoutParams();
  // The area starts at y 150, so height + 165 leaves a gap of 15 below it. For kind A the area
  // ends at 150 + 140 = 290 and the button sits at 305.
  Place(send_, 10, height + 165, 180, 25);
}

// Hides the controls of the parameter area below the kind row, then places those the current kind
// uses. Starting from nothing means a kind need not know what the one before it showed. The
// positions must agree with the text rows in DrawParams, which uses the same y values.
void TStrategicOrder::LayoutParams() {
  for (korvane::kit::TSpinEdit* s : params_) s->Hide();
  for (korvane::kit::TRadio* r : radios_) r->Hide();
  for (VLCtrl* c : {static_cast<VLCtrl*>(priceTypes_), static_cast<VLCtrl*>(checkC_), static_cast<VLCtrl*>(t1_),
                    static_cast<VLCtrl*>(t2_), static_cast<VLCtrl*>(triggerBox_), static_cast<VLCtrl*>(triggerSpin_),
                    static_cast<VLCtrl*>(triggerFract_)})
    c->Hide();
  const char k = Kind();
  const bool byTime = radios_[3]->GetChecked() != 0;
  // Shared by F, G and H: the second radio pair picks between a time span and a single number.
  // Both choices use the row at y 70, so either t1_ and t2_ or params_[0] is placed there, never
  // both. H passes larger x values because its labels are wider.
  auto timeRow = [&](float p1x, float t1x, float t2x) {
    Place(radios_[2], 45, 35, 76, 25);
    Place(radios_[3], 131, 35, 96, 25);
    if (byTime) {
      Place(t1_, t1x, 70, 66, 25);
      Place(t2_, t2x, 70, 66, 25);
    } else {
      Place(params_[0], p1x, 70, 66, 25);
    }
  };
  switch (k) {
    case 'A':
      Place(params_[0], 120, 35, 61, 25);
      Place(params_[1], 120, 70, 61, 25);
      Place(priceTypes_, 120, 105, 61, 25);
      // The extra box belongs to the price types after the first entry. DrawParams draws the "+"
      // in front of it under the same condition, so the two tests must stay alike.
      if (priceTypes_->CurSel > 0) Place(params_[2], 201, 105, 40, 25);
      break;
    case 'B': case 'C': case 'I': case 'J':
      Place(params_[0], 115, 35, 66, 25);
      break;
    case 'D': case 'L':
      Place(params_[0], 115, 35, 66, 25);
      Place(params_[1], 115, 70, 66, 25);
      break;
    case 'E':
      Place(params_[0], 125, 65, 56, 25);
      Place(params_[1], 125, 130, 56, 25);
      break;
    case 'F':
      timeRow(115, 50, 126);
      // Boxes 1 to 3 follow the time row at steps of 35: y 105, 140 and 175.
      for (int i = 1; i < 4; ++i) Place(params_[i], 115, 70 + 35.0f * i, 66, 25);
      break;
    case 'G':
      timeRow(115, 50, 126);
      Place(radios_[0], 45, 105, 66, 25);
      Place(radios_[1], 131, 105, 66, 25);
      Place(params_[1], 115, 175, 66, 25);
      Place(checkC_, 45, 210, 205, 25);
      break;
    case 'H':
      timeRow(135, 60, 136);
      for (int i = 1; i < 5; ++i) Place(params_[i], 135, 70 + 35.0f * i, 66, 25);
      break;
    case 'K': {
      Place(params_[0], 120, 35, 61, 25);
      Place(params_[1], 120, 70, 61, 25);
      const float width = priceFormat.fraction ? 100 : 81;
      Place(triggerBox_, 120, 105, width, 25);
      // The editor fills triggerBox_, so its position is relative to that box and not to the area.
      // The fraction editor needs 100 instead of 81, and DrawParams moves nothing else but the
      // unit band for it.
      Place(priceFormat.fraction ? static_cast<VCBaseCtrl*>(triggerFract_) : static_cast<VCBaseCtrl*>(triggerSpin_), 0, 0,
            width, 25);
      break;
    }
    default: break;
  }
}

// ---- Drawing ------------------------------------------------------------------------------

void TStrategicOrder::OnTopDrawAfter(void*, void* renderTarget) { DrawTop(renderTarget); }
void TStrategicOrder::OnParamDrawAfter(void*, void* renderTarget) { DrawParams(renderTarget); }

void TStrategicOrder::DrawTop(void* renderTarget) {
  if (renderTarget == nullptr) return;
  TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = GetMouseIconFont();
  // The glyph is drawn and is not a control of its own, so OnTopMouseDown tests clicks against the
  // same pickerRect_.
  if (font->IconFile) painter.DrawGlyph(kPickerGlyph, pickerRect_, PageTheme(PageText), font->Text15);
}

namespace {

// The texts drawn beside a kind's controls: label band x 48-108, unit band
// x 185-265 (K: 205-285, fraction prices 225-305), on the control's row.
struct ParamText {
  float y;
  std::wstring label, unit;
};

}  // namespace

// Paints the background below the kind row, then the texts beside the controls that LayoutParams
// has placed. The switch collects most texts as rows and the loop at the end draws them, so the
// bands are worked out in one place.
void TStrategicOrder::DrawParams(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  paramArea_->GetSize(w, h);
  TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = GetMouseIconFont();
  const D3DCOLORVALUE& text = PageTheme(PageText);
  // The fill starts at y 25 to leave the row with the kind box alone. It has to come before the
  // glyph and the texts, or it would cover them.
  painter.FillRect({0, 25, w, h}, PageTheme(PageBack));
  if (font->IconFile) painter.DrawGlyph(kHelpGlyph, helpRect_, text, font->Text15);
  std::vector<ParamText> rows;
  float unitLeft = 185, unitRight = 265;
  const std::wstring lots = StrategicText(92), ticks = StrategicText(337);
  const bool byTime = radios_[3]->GetChecked() != 0, byR1 = radios_[0]->GetChecked() != 0;
  switch (Kind()) {
    case 'A':
      rows = {{35, StrategicText(336), ticks}, {70, StrategicText(338), lots}, {105, StrategicText(270), L""}};
      if (priceTypes_->CurSel > 0) painter.DrawText(L"+", {188, 105, 201, 130}, text, font->Text13, 2, 2);
      break;
    case 'B': rows = {{35, StrategicText(339), lots}}; break;
    case 'C': case 'I': case 'J': rows = {{35, StrategicText(338), lots}}; break;
    case 'D': rows = {{35, StrategicText(339), lots}, {70, StrategicText(340), lots}}; break;
    case 'L': rows = {{35, StrategicText(429), L"%"}, {70, StrategicText(430), L"%"}}; break;
    case 'E':
      painter.DrawText(StrategicText(341).c_str(), {48, 35, 168, 55}, text, font->Text13, 0, 2);
      painter.DrawText(StrategicText(343).c_str(), {48, 100, 168, 120}, text, font->Text13, 0, 2);
      rows = {{65, StrategicText(342), lots + StrategicText(360)}, {130, StrategicText(359), L"%" + StrategicText(360)}};
      break;
    case 'F':
      // In time mode the row at y 70 holds the two time editors, which need the width, so the tick
      // label and unit are left out. G and H do the same.
      if (!byTime) rows.push_back({70, StrategicText(345), ticks});
      rows.push_back({105, StrategicText(346), ticks});
      rows.push_back({140, StrategicText(339), lots});
      rows.push_back({175, StrategicText(340), lots});
      break;
    case 'G':
      if (!byTime) rows.push_back({70, StrategicText(345), ticks});
      // The sentence, the label and the unit all depend on which of the first two radios is
      // checked, because params_[1] stands for a different quantity under each. OnRadioClick
      // redraws the area for this reason.
      painter.DrawText(StrategicText(byR1 ? 357 : 358).c_str(), {48, 140, 238, 165}, text, font->Text13, 0, 2);
      rows.push_back({175, StrategicText(byR1 ? 355 : 354), StrategicText(byR1 ? 337 : 349)});
      break;
    case 'H':
      if (!byTime) rows.push_back({70, StrategicText(345), ticks});
      rows.push_back({105, StrategicText(347), lots});
      rows.push_back({140, StrategicText(338), lots});
      rows.push_back({175, StrategicText(348), StrategicText(350)});
      rows.push_back({210, StrategicText(191), StrategicText(349)});
      break;
    case 'K':
      rows = {{35, StrategicText(336), ticks}, {70, StrategicText(338), lots}, {105, StrategicText(431), L""}};
      // The unit starts just right of the box: 120 + 81 = 201 gives 205, and with the fraction
      // editor 120 + 100 = 220 gives 225.
      unitLeft = priceFormat.fraction ? 225 : 205;
      unitRight = unitLeft + 80;
      break;
    default: break;
  }
  // H has its boxes at x 135 instead of 115, so its labels get the band 48-133 and its units move
  // 20 to the right: the boxes end at 201 and the unit begins at 185 + 20 = 205.
  const bool wideH = Kind() == 'H';
  for (const ParamText& r : rows) {
    painter.DrawText(r.label.c_str(), {wideH ? 48.0f : 10.0f, r.y, wideH ? 133.0f : 113.0f, r.y + 25}, text,
                     font->Text13, 1, 2);
    if (!r.unit.empty())
      painter.DrawText(r.unit.c_str(), {unitLeft + (wideH ? 20.0f : 0.0f), r.y, unitRight + (wideH ? 20.0f : 0.0f), r.y + 25},
                       text, font->Text13, 0, 2);
  }
}

// ---- Kinds and their values ----------------------------------------------------------------

bool TStrategicOrder::PriceControlsEnabled() const {
  // Tells whether the user may set the order price for the current kind. In kind A this depends on
  // the price type box as well: only its first entry leaves the price to the upper price row. F,
  // H, I, J and K answer false.
  switch (Kind()) {
    case 'B': case 'C': case 'D': case 'E': case 'G': case 'L': return true;
    case 'A': return priceTypes_->CurSel == 0;
    default: return false;
  }
}

// fromKindBox separates a new kind from a mere change of the price type in kind A. Only a new kind
// resets the order type, because SetPriceType empties the price box and would otherwise wipe a
// price already typed.
void TStrategicOrder::ApplyKindState(bool fromKindBox) {
  const char enabled = PriceControlsEnabled() ? 1 : 0;
  priceTypeButton_->SetEnabled(enabled);
  priceSpin_->SetEnabled(enabled);
  priceFract_->SetEnabled(enabled);
  if (Kind() == 'A' && priceTypes_->CurSel > 0) params_[2]->Show();
  if (fromKindBox) {
    const char k = Kind();
    if (k >= 'A' && k <= 'G') SetPriceType(1);
    else if (k == 'H') SetPriceType(2);
  }
  Redraw();
}

void TStrategicOrder::SaveKindValues() {
  // The slot comes from currentKind_, the kind whose values are in the controls, and not from the
  // kind box. RestoreKindValues alone moves currentKind_ on after construction, so a save made
  // while the box is changing still goes to the old kind's slot.
  int* v = kept_[std::clamp(currentKind_, 0, 11)];
  auto P = [&](int i) { return params_[i]->GetInt(); };
  // The meaning of the slots differs by kind, and RestoreKindValues must read them in the same
  // order. In F, for example, v[0] and v[1] are the times and params_[0] to params_[3] go to v[2]
  // to v[5]. A change to one switch needs the same change in the other.
  switch (GetKind(currentKind_)) {
    case 'A': v[0] = P(0), v[1] = P(1), v[2] = priceTypes_->CurSel, v[3] = P(2); break;
    case 'B': case 'C': case 'I': case 'J': v[0] = P(0); break;
    case 'D': case 'E': case 'K': v[0] = P(0), v[1] = P(1); break;
    case 'F': v[0] = t1_->GetTimeValue(), v[1] = t2_->GetTimeValue(), v[2] = P(0), v[3] = P(1), v[4] = P(2), v[5] = P(3); break;
    case 'G':
      // params_[1] is stored under the radio that is checked, not in kept_, so the value belonging
      // to the other radio is left as it was.
      radioValue_[radios_[0]->GetChecked() ? 0 : 1] = P(1);
      v[0] = t1_->GetTimeValue(), v[1] = t2_->GetTimeValue(), v[2] = P(0), v[3] = checkC_->GetChecked() ? 'Y' : 'N';
      break;
    case 'H':
      v[0] = t1_->GetTimeValue(), v[1] = t2_->GetTimeValue();
      for (int i = 0; i < 5; ++i) v[2 + i] = P(i);
      break;
    case 'L': {
      // The percentages are read from the text as doubles and kept apart from the whole numbers in
      // kept_, so a value such as 12.5 would not be cut to 12.
      keptL_[0] = std::wcstod(OrderCtrlText(params_[0]).c_str(), nullptr);
      keptL_[1] = std::wcstod(OrderCtrlText(params_[1]).c_str(), nullptr);
      break;
    }
    default: break;
  }
}

void TStrategicOrder::RestoreKindValues() {
  // Every spin back to whole numbers up to 9999 (kinds E and L lower the maximum).
  for (korvane::kit::TSpinEdit* s : params_) {
    SpinMode(s, 1, false, false);
    s->Edit->MaxValue = 9999;
  }
  const int index = std::clamp(kind_->CurSel, 0, 11);
  currentKind_ = index;
  int* v = kept_[index];
  // The minimum is set before the text, and the value is raised to it. A slot that still holds 0
  // thus appears as 1 where the minimum is 1, and the box does not start with a number below its
  // own limit.
  auto Set = [&](int i, int value, int minimum) {
    params_[i]->Edit->SetMinValue(minimum);
    params_[i]->SetText(std::to_wstring(std::max(value, minimum)).c_str());
  };
  switch (GetKind(index)) {
    case 'A':
      Set(0, v[0], 1), Set(1, v[1], 1);
      priceTypes_->SetCurSel(std::clamp(v[2], 0, 3));
      if (v[2] == 0 && v[0] == 0) priceTypes_->SetCurSel(1);  // never restored: the start entry
      Set(2, v[3], 0);
      break;
    case 'B': case 'C': case 'I': case 'J': Set(0, v[0], 1); break;
    case 'D': Set(0, v[0], 1), Set(1, v[1], 1); break;
    case 'E':
      Set(0, v[0], 1), Set(1, v[1], 1);
      // The second value of E is a percentage, so its maximum drops to 100. The loop at the top
      // puts it back to 9999 when another kind is restored.
      params_[1]->Edit->MaxValue = 100;
      break;
    case 'F':
      t1_->SetTimeValue(v[0]), t2_->SetTimeValue(v[1]);
      Set(0, v[2], 1), Set(1, v[3], 1), Set(2, v[4], 1), Set(3, v[5], 1);
      break;
    case 'G':
      t1_->SetTimeValue(v[0]), t2_->SetTimeValue(v[1]);
      Set(0, v[2], 1);
      // The radio state is not part of the kept values of G; it stays in the radios, and it
      // selects which of the two stored numbers goes into params_[1]. SaveKindValues uses the same
      // test.
      Set(1, radioValue_[radios_[0]->GetChecked() ? 0 : 1], 1);
      checkC_->SetChecked(v[3] == 'Y' ? 1 : 0);
      break;
    case 'H':
      t1_->SetTimeValue(v[0]), t2_->SetTimeValue(v[1]);
      Set(0, v[2], 1), Set(1, v[3], 1), Set(2, v[4], 1);
      // This is the one number of H that may be negative, so it skips Set and gets its own mode
      // and a minimum of -9999. F uses the same spin: the loop at the top takes the minus sign
      // away again, and Set raises the minimum to 1.
      SpinMode(params_[3], 0, true, false);
      params_[3]->Edit->SetMinValue(-9999);
      params_[3]->SetText(std::to_wstring(v[5]).c_str());
      Set(4, v[6], 0);
      break;
    case 'K':
      Set(0, v[0], 1), Set(1, v[1], 1);
      SpinMode(params_[2], 2, true, true);
      break;
    case 'L':
      for (int i = 0; i < 2; ++i) {
        params_[i]->Edit->MaxValue = 100;
        params_[i]->Edit->SetMinValue(0);
        wchar_t buf[32];
        // %g writes the shortest form, so 50.0 appears as 50 and 12.5 as 12.5.
        std::swprintf(buf, 32, L"%g", keptL_[i]);
        params_[i]->SetText(buf);
      }
      break;
    default: break;
  }
}

void TStrategicOrder::OnRadio(void* owner, korvane::kit::TRadio* radio) {
  static_cast<TStrategicOrder*>(owner)->OnRadioClick(radio);
}

void TStrategicOrder::OnRadioClick(korvane::kit::TRadio* radio) {
  const int i = static_cast<int>(std::find(radios_, radios_ + 4, radio) - radios_);
  if (i >= 4) return;
  // Flipping the lowest bit gives the other radio of the pair: 0 and 1 swap, and so do 2 and 3.
  const int partner = i ^ 1;
  if (i < 2) {
    // R1 and R2 share P2: each keeps its own value.
    radioValue_[partner] = params_[1]->GetInt();
    params_[1]->SetText(std::to_wstring(std::max(radioValue_[i], 1)).c_str());
  } else {
    // The second pair also changes the wording of the check box in G, to suit either the number or
    // the time span.
    checkC_->SetText(StrategicText(i == 2 ? 356 : 382).c_str());
  }
  radio->SetChecked(1);
  // Both marks must be set before LayoutParams runs, since it reads radios_[3] to choose between
  // the time editors and the number box.
  radios_[partner]->SetChecked(0);
  LayoutParams();
  paramArea_->Redraw();
}

// Keeps the two percentages of kind L adding up to 100: typing 30 in one puts 70 in the other.
// Typing 120 would give -20, which is clamped to 0, and an emptied box counts as 0 and puts 100 in
// the other.
void TStrategicOrder::OnPercentChar(korvane::kit::TSpinEdit* spin) {
  if (Kind() != 'L' || (spin != params_[0] && spin != params_[1])) return;
  korvane::kit::TSpinEdit* other = spin == params_[0] ? params_[1] : params_[0];
  const double typed = std::wcstod(OrderCtrlText(spin).c_str(), nullptr);
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%g", std::clamp(100.0 - typed, 0.0, 100.0));
  other->SetText(buf);
}

void TStrategicOrder::OnMessage(int msg, std::int64_t w, std::int64_t) {
  // The combo boxes pass their own pointer in w. It is only compared with the members here, so a
  // message from some other sender falls through without effect.
  auto* sender = reinterpret_cast<korvane::kit::TComBox*>(w);
  if (msg == 1360 && sender == kind_) {
    // For the kind box, 1360 must arrive before 1039: here the old kind's values are still in the
    // controls, while the 1039 branch overwrites them with those of the new kind.
    SaveKindValues();
    return;
  }
  if (msg != 1039) return;
  if (sender == kind_) {
    // Layout gives the area its new height. LayoutParams runs once more after the restore because
    // that may have changed the price type selection, which decides whether the extra box of kind
    // A is shown. ApplyKindState comes last, as it reads the same selection.
    Layout();
    RestoreKindValues();
    LayoutParams();
    ApplyKindState(true);
  } else if (sender == priceTypes_) {
    LayoutParams();
    ApplyKindState(false);
  } else if (sender == hedge_) {
    const char c = HedgeChar();
    // The watch is requested again only when the hedge letter really changes. Going from entry 0
    // to entry 1 turns 'T' into 'B' and sends; choosing the same entry again sends nothing.
    if (c != watchHedge_) {
      watchHedge_ = c;
      SendWatch();
    }
  }
}

// ---- Account, contract and watch ---------------------------------------------------------

char TStrategicOrder::HedgeChar() const {
  // A hidden box means the contract has no hedge choice, so its selection is ignored. The answer
  // depends on Layout having run for the current contract.
  if (!hedge_->IsShow()) return 'N';
  return hedge_->CurSel == 1 ? 'B' : 'T';
}

// The choice and its user are kept as pointers, not copied, so both must stay alive while the
// panel uses them. Null clears the account: the list filter becomes empty and the watch is sent
// with empty user fields.
void TStrategicOrder::SetUser(const TAccountChoice* choice) {
  account = choice;
  user = choice != nullptr ? choice->user : nullptr;
  if (contractList_ != nullptr) contractList_->SetFilter(user != nullptr ? user->Sign : "");
  SendWatch();
}

// Requests prices for the current account, contract and hedge letter under this panel's own key.
// Called whenever one of the three changes; the key stays the same for the life of the panel, so
// the destructor can end the watch with one call.
void TStrategicOrder::SendWatch() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  // The buffers start as zeros and at most one byte less than their size is copied, 20 of 21 or
  // 100 of 101, so the strings stay terminated even when a source fills its field without a final
  // zero.
  char userNo[21] = {}, sign[21] = {}, key[21] = {}, code[101] = {};
  if (user != nullptr) {
    std::memcpy(userNo, user->User, strnlen(user->User, 20));
    std::memcpy(sign, user->Sign, strnlen(user->Sign, 20));
  }
  std::memcpy(key, watchKey_.data(), std::min<size_t>(watchKey_.size(), 20));
  std::memcpy(code, contract.data(), std::min<size_t>(contract.size(), 100));
  link->Req6530(key, userNo, sign, code, static_cast<std::uint8_t>(watchHedge_), 11);
}

void TStrategicOrder::SetContract(const char* text) {
  const std::string code = text != nullptr ? text : "";
  // Choosing the same contract again is ignored, so the quantity and the running watch are left
  // alone. An empty code always goes through and resets the panel to the state without a contract.
  if (!code.empty() && code == contract) return;
  contract = code;
  priceFormat = TPriceFormat{};
  priceFormat.coverMode = 'C';
  priceFormat.tick = 1.0;
  GetPriceFormat(FindContractByText(code.c_str()), priceFormat);
  Layout();
  for (korvane::kit::TSpinEdit* s : {priceSpin_, triggerSpin_})
    priceFormat.fraction ? SpinMode(s, 2, true, true) : SpinMode(s, 3, false, true);
  // The sign is allowed in the numerator because a price between -1 and 0 has 0 as its whole part:
  // -0.5 with denominator 32 is 0 and -16, and the minus has nowhere else to go.
  for (korvane::kit::TFractEdit* f : {priceFract_, triggerFract_}) {
    f->NumPart->RangeCheck = priceFormat.fraction ? 0 : 1;
    f->NumPart->AllowMinus = priceFormat.fraction != 0;
    if (priceFormat.fraction) f->SetDenominator(static_cast<int>(priceFormat.denominator));
  }
  // Must come after Layout, which shows or hides the hedge box for the new cover mode, and before
  // SendWatch, which sends this letter.
  watchHedge_ = HedgeChar();
  {
    // The reader thread compares against watchContract_ and writes watch_, so both the code and
    // the flag change under the lock. Clearing hasWatch_ makes the last price of the former
    // contract unavailable at once, and it is done before the new request goes out.
    std::lock_guard<std::mutex> guard(watchLock_);
    watchContract_ = code;
    hasWatch_ = false;
  }
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  char name[101] = {};
  // The code itself is the fallback: it is shown when there is no link, or when the lookup fails
  // or returns an empty name.
  std::wstring shown = platform::ToWide(code);
  if (link != nullptr && !code.empty() && link->GetContractDisplayName(code.c_str(), name) != 0 && name[0] != '\0')
    shown = platform::ToWide(std::string(name, strnlen(name, 100)));
  contractBox_->SetText(shown.c_str());
  const bool known = FindContractByText(code.c_str()) != nullptr;
  // An unknown contract gets a quantity of 1. A default of "0" becomes "1" as well, because the
  // box has 1 as its minimum.
  std::string quantity = known ? DefaultQuantity(code) : "1";
  if (quantity == "0") quantity = "1";
  quantity_->SetText(platform::ToWide(quantity).c_str());
  contractRecord_ = FindContract(code.c_str());
  SendWatch();
  pending = true;
  RedrawLater();
}

// Hands out a copy taken under the lock, so the caller can work on it while the reader thread
// stores the next record. False means that nothing has arrived since the contract was set, and out
// is then left untouched.
bool TStrategicOrder::WatchRecord(korvane::TContractData& out) const {
  std::lock_guard<std::mutex> guard(watchLock_);
  if (!hasWatch_) return false;
  out = watch_;
  return true;
}

// Reader thread: the record is copied under the panel's own lock; only the
// post of 1363 holds MouseLogic's (the click-order window cannot be closed
// while the post is made, and the post does not block).
void TStrategicOrder::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TContractData*>(body);
  // Records for the watches of other panels are told apart by the key. The length is bounded by
  // the field, so a tag without a final zero is not read past its end.
  if (std::string(record->Key.Tag, strnlen(record->Key.Tag, 21)) != watchKey_) return;
  {
    std::lock_guard<std::mutex> guard(watchLock_);
    // After a change of contract a record for the former one can still be on its way under the
    // same key. Without this test it would be shown as the price of the new contract. The lock is
    // already held, since SetContract may be changing the code at that moment.
    if (std::string(record->Key.ContractNo, strnlen(record->Key.ContractNo, 101)) != watchContract_) return;
    std::memcpy(&watch_, record, sizeof watch_);
    hasWatch_ = true;
  }
  PostPriceMessage();
}

void TStrategicOrder::PostPriceMessage() { GetMouseLogic().PostToWindowHeld(kMsgStrategyPrice, 0, 0); }

// Puts the last watched price into the order price and the trigger price alike, and returns false
// without touching either when there is none to show.
bool TStrategicOrder::FillLastPrice() {
  korvane::TContractData d{};
  // A record whose last price is not set has none to show (0 is no price).
  if (contractRecord_ == nullptr || !WatchRecord(d) || d.Last.Present == 0) return false;
  const double last = GetQuotePrice(contractRecord_, &d, 4);
  if (priceFormat.fraction) {
    const int denominator = static_cast<int>(priceFormat.denominator);
    // The price is split at the decimal point: 101.25 with denominator 32 gives the whole part 101
    // and the numerator 0.25 * 32 = 8. trunc rounds toward zero, so for a negative price both
    // parts carry the sign.
    const double whole = std::trunc(last);
    for (korvane::kit::TFractEdit* f : {priceFract_, triggerFract_}) {
      f->SetDenominator(denominator);
      f->SetInteger(static_cast<int>(whole));
      f->SetNumerator(static_cast<int>((last - whole) * denominator));
      // The step is a whole number of numerator units and at least 1; a tick of 0.5 would
      // otherwise be cut to 0 and the buttons would not move the price.
      f->NumPart->Step = std::max(1, static_cast<int>(priceFormat.tick));
    }
    return true;
  }
  const std::wstring text = platform::ToWide(StrategyPriceText(last, priceFormat)).substr(0, 260);
  priceSpin_->SetText(text.c_str());
  triggerSpin_->SetText(text.c_str());
  return true;
}

// ---- Price type and price boxes -----------------------------------------------------------

void TStrategicOrder::SetPriceType(int type) {
  korvane::kit::TEdit* edit = priceFormat.fraction ? static_cast<korvane::kit::TEdit*>(priceFract_->IntPart)
                                                   : static_cast<korvane::kit::TEdit*>(priceSpin_->Edit);
  edit->SetText(L"");
  if (priceFormat.fraction) priceFract_->NumPart->SetText(L"");
  edit->Prompt = TMouseLang::OrderButtonText(type);
  edit->RedrawLater();
}

std::wstring TStrategicOrder::PriceEditText() const {
  return priceFormat.fraction ? OrderCtrlText(priceFract_) : OrderCtrlText(priceSpin_->Edit);
}

std::wstring TStrategicOrder::PricePrompt() const {
  return priceFormat.fraction ? priceFract_->IntPart->Prompt : priceSpin_->Edit->Prompt;
}

void TStrategicOrder::OnPriceTypeDown(void*, unsigned short, int, int) {
  if (priceView_ == nullptr || !priceTypeButton_->GetEnabled()) return;
  VLForm* form = GetOwnerForm();
  float x = 0, y = 0, w = 0, h = 0;
  if (form != nullptr && priceTypeButton_->GetFormPos(x, y)) {
    priceTypeButton_->GetSize(w, h);
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    // GetFormPos counts from the form, while the pop-up is placed together with the form's own
    // position, so the two are added; y + h puts it directly under the button. If the position
    // cannot be had, the pop-up opens where it last was.
    priceView_->Popup()->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
  }
  priceView_->Show(true);
}

void TStrategicOrder::OnPriceTypePicked(void* owner, int type) {
  auto* self = static_cast<TStrategicOrder*>(owner);
  self->SetPriceType(type);
  if (self->priceView_ != nullptr) {
    self->priceView_->Current = type;
    self->priceView_->Show(false);
  }
}

void TStrategicOrder::OnPriceFocus(void*) {
  // Entering an empty box swaps the order type shown there for the last price, ready for editing.
  // A price already typed is left alone, and so is a box whose prompt does not parse to an order
  // type.
  if (!PriceEditText().empty() || TMouseLang::ParseOrderButtonText(PricePrompt()) == 0) return;
  FillLastPrice();
  (priceFormat.fraction ? static_cast<VLCtrl*>(priceFract_) : static_cast<VLCtrl*>(priceSpin_))->Redraw();
}

void TStrategicOrder::OnPriceStep(void* owner, korvane::kit::TSpinEdit* spin, int, int delta) {
  auto* self = static_cast<TStrategicOrder*>(owner);
  if (spin == self->priceSpin_ || spin == self->triggerSpin_) {
    // The price boxes move by the contract's tick through StepPrice, so only the direction of
    // delta counts. The watched record goes along when there is one; null is passed before the
    // first record. Fraction prices have their own editor and are not stepped here.
    if (delta == 0 || self->priceFormat.fraction) return;
    korvane::TContractData d{};
    const bool watched = self->WatchRecord(d);
    StepPrice(self->priceFormat, spin->Edit, delta > 0 ? 1 : -1, watched ? &d : nullptr);
    return;
  }
  // For the parameter boxes a non-zero delta is treated like a turn of the mouse wheel, while zero
  // reports a change of the text and lets the other percentage of kind L follow.
  if (delta != 0) spin->Edit->DoMsgMouseWheel(0, static_cast<short>(delta));
  else self->OnPercentChar(spin);
}

// ---- Contract entry --------------------------------------------------------------------------

void TStrategicOrder::OnContractTyped(void* owner, korvane::kit::TEdit* edit, int) {
  auto* self = static_cast<TStrategicOrder*>(owner);
  if (self->contractList_ == nullptr) return;
  VLForm* form = self->GetOwnerForm();
  float x = 0, y = 0, w = 0, h = 0;
  if (form != nullptr && edit->GetFormPos(x, y)) {
    edit->GetSize(w, h);
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    // The list is moved under the box on each change of the text, so it stays in place even if the
    // form has been moved in between.
    self->contractList_->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
  }
  char gbk[261] = {};
  // The list searches with GBK text, so the wide text of the box is converted first.
  ToGbkText(OrderCtrlText(edit).c_str(), gbk, sizeof gbk);
  self->contractList_->SelectText(gbk);
}

void TStrategicOrder::OnContractKeyDown(void*, unsigned char& vkey, unsigned int&) {
  const bool listShown = contractList_ != nullptr && contractList_->IsShow() != 0;
  // While the list is open, the arrows move its selection instead of acting on the box. vkey is a
  // reference, and setting it to 0 keeps the caller from handling the arrow as well.
  if (listShown && (vkey == kStrategicKeyUp || vkey == kStrategicKeyDown)) {
    contractList_->MoveSelection(vkey);
    vkey = 0;
    return;
  }
  if (vkey != kStrategicKeyEnter) return;
  if (listShown) {
    TakeListContract();
    return;
  }
  // With the list closed, Enter takes the text as a contract code. Text that matches no contract
  // changes nothing, and the panel keeps the contract it has.
  const std::string typed = platform::FromWide(OrderCtrlText(contractBox_));
  if (const korvane::TContractEntry* found = FindContract(typed.c_str())) SetContract(found->ContractNo);
}

void TStrategicOrder::OnContractWheel(void*, unsigned short, short delta) {
  if (contractList_ != nullptr && contractList_->IsShow() != 0) contractList_->Wheel(delta);
}

void TStrategicOrder::OnContractKillFocus(void*) {
  if (contractList_ == nullptr || contractList_->IsShow() == 0) return;
  // Clicking the list takes the focus from the box. Closing at that point would remove the list
  // before the click could pick an entry, so it stays open while its own window is active.
  if (contractList_->IsActiveWindow() != 0) return;
  TakeListContract();
}

// Shared by Enter and by the loss of focus. The code is read before the list is closed, and an
// empty selection leaves the current contract in place.
void TStrategicOrder::TakeListContract() {
  char code[260] = {};
  contractList_->GetCurText(code);
  contractList_->Close();
  if (code[0] != '\0') SetContract(code);
}

void TStrategicOrder::OnContractPicked(void* owner, ContractDownList* list, const char* code) {
  auto* self = static_cast<TStrategicOrder*>(owner);
  // The code is copied before Close, since the pointer may refer to text held by the list.
  const std::string picked = code != nullptr ? code : "";
  list->Close();
  if (!picked.empty()) self->SetContract(picked.c_str());
}

void TStrategicOrder::OnContractDbClick(void*, unsigned short, int x, int) {
  float bx = 0, by = 0;
  contractBox_->GetPos(bx, by);
  // x is relative to the box and pickerRect_ to the area, so the box position is added first. A
  // double click from 20 before the picker glyph onward opens the picker; farther left it is left
  // to the edit.
  if (x + bx >= pickerRect_.left - 20) OpenContractPicker();
}

void TStrategicOrder::OnTopMouseDown(void*, unsigned short, int x, int y) {
  if (OrderInside(pickerRect_, x, y)) OpenContractPicker();
}

namespace {

// One selector filler per process: the selector is modal-less and one at a time.
TContractSelFill gPickerFill{0};

void OnPickerContract(void* owner, TContractSelFill*, const char* code) {
  // The selector's answer arrives here with the panel as owner. An empty code is ignored, because
  // SetContract would take it as a request to clear the contract.
  if (code != nullptr && *code != '\0') static_cast<TStrategicOrder*>(owner)->SetContract(code);
}

}  // namespace

void TStrategicOrder::OpenContractPicker() {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  VLForm* form = GetOwnerForm();
  if (panels == nullptr || form == nullptr) return;
  korvane::ITradeSelContract* selector = panels->CreateTradeSelContract(form, 0);
  if (selector == nullptr) return;
  // The filler is shared by the panels, so it starts afresh at each opening and takes this panel
  // as its owner; the answer goes to the panel that opened the selector last. The fields are
  // filled before the callback is set, so that an event finds them complete.
  gPickerFill = TContractSelFill(0);
  gPickerFill.selector = selector;
  gPickerFill.owner = this;
  gPickerFill.onContract = &OnPickerContract;
  selector->SetCallback(&gPickerFill, &TContractSelFill::OnSelectorEvent);
  gPickerFill.Build(user != nullptr ? user->Sign : "");
  float x = 0, y = 0, w = 0, h = 0;
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  contractBox_->GetFormPos(x, y);
  contractBox_->GetSize(w, h);
  selector->ShowAt(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
}

// ---- Description tip ----------------------------------------------------------------------

void TStrategicOrder::OnParamMouseMove(void*, unsigned short, int x, int y) { ShowTip(OrderInside(helpRect_, x, y)); }
void TStrategicOrder::OnParamMouseLeave(void*) { ShowTip(false); }

void TStrategicOrder::ShowTip(bool show) {
  if (!show) {
    if (tip_ != nullptr && tipShown_) tip_->HideTip();
    tipShown_ = false;
    return;
  }
  // Mouse moves come in quick succession, so a tip that is already up is not measured and shown
  // again. The text is chosen when the tip appears, which means it belongs to the kind selected at
  // that moment.
  if (tipShown_) return;
  const int index = kind_->CurSel;
  tipText_ = index >= 0 && index < 12 ? StrategicText(kKinds[index].tip) : std::wstring();
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  // The tip window is created at the first use and kept for later ones.
  if (tip_ == nullptr) {
    tip_ = new korvane::kit::TTipForm(form, false);
    tip_->Multiline = true;
  }
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  float ax = 0, ay = 0;
  paramArea_->GetFormPos(ax, ay);
  const D2D_SIZE_F size = korvane::kit::MeasureText(tipText_.c_str(), GetMouseIconFont()->Text13);
  // The height is estimated from the width of the text on a single line, with lines of about 300.
  // A text 450 wide and 18 high needs 1.5 lines, rounded up to 2, which gives 2 * 18 + 15 = 51.
  tip_->TipHeight = static_cast<int>(std::ceil(size.width / 300.00000001) * size.height + 15);
  tip_->ShowTip(tipText_.c_str(), fx + static_cast<int>(ax) + 180, fy + static_cast<int>(ay) + 20);
  tipShown_ = true;
}

}  // namespace clicktrader
