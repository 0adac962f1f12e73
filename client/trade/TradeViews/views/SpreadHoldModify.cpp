/*
 * Lets the user enter one spread position and sends it as a single record. RunSpreadHoldModify
 * creates the window, Init loads the spread definition and the ready accounts into the controls,
 * and ShowModal then leaves control to the buttons. PressOk reads the controls back through
 * BuildRecord, sends the record and closes the window. The definition in def_ is the shared state:
 * it decides how many legs there are, which hedge boxes can be used and whether the price is a
 * decimal or a fraction. Create has to run before Init, since the controls do not exist until
 * CreateContent has built them.
 */
#include "SpreadHoldModify.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "CellText.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Lists.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "SpreadViews.h"
#include "ThemeControls.h"
#include "UserFilter.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCTextPanel.h"

namespace tradeviews {

namespace {

// The rows' label texts ("SelfDefine"): account, name, direction, hedge,
// quantity, price.
constexpr int kHoldLabelTexts[6] = {20, 402, 391, 403, 127, 128};
// Row offsets below the title bar, 35 apart. OnSize pairs entry i with label i and control i, so
// the three tables share one order.
constexpr float kHoldRowY[6] = {10, 45, 80, 115, 150, 185};
// Each box is 55 wide and starts 55 after the one before, so the four adjoin. OnSize subtracts the
// first value to get places inside hedgeRow_: 0, 55, 110 and 165.
constexpr float kHoldHedgeX[4] = {67, 122, 177, 232};

D3DCOLORVALUE HoldColour(int id) { return ThemeColour(id, false); }

}  // namespace

// Turns control callbacks into calls on the dialog. The dialog owns the sink and deletes it in its
// destructor, so the plain back pointer holds for the sink's whole life.
class TSpreadHoldModity::Sink : public VCCallback {
 public:
  explicit Sink(TSpreadHoldModity* dialog) : dialog_(dialog) {}
  void OnOk(void*, unsigned short, int, int) { dialog_->PressOk(); }
  void OnCancel(void*, unsigned short, int, int) { dialog_->PressCancel(); }
  // Up and Down in either price edit are wheel steps.
  void OnPriceKey(void* sender, unsigned char& vkey, unsigned int&) {
    korvane::kit::ArrowKeyStep(static_cast<VCBaseCtrl*>(sender), vkey);
  }
  // Static because the edit passes a bare owner pointer. CreateContent stores the dialog in
  // WheelOwner, which is what makes the cast valid.
  static void OnWheel(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
    static_cast<TSpreadHoldModity*>(owner)->StepPrice(delta);
  }

 private:
  TSpreadHoldModity* dialog_;
};

// The sink has to exist before CreateContent, which registers it with the price edit and both
// buttons.
TSpreadHoldModity::TSpreadHoldModity() { sink_ = new Sink(this); }

TSpreadHoldModity::~TSpreadHoldModity() {
  // The content goes with the form (the base closes it) before the sink.
  if (Popup() != nullptr) korvane::kit::TModal::Close();
  delete sink_;
}

// Builds the controls without values or places: Init supplies the first, OnSize the second. Until
// this has run the control pointers are null, which Init and OnSize detect through account_.
void TSpreadHoldModity::CreateContent(VCBaseCtrl* content) {
  TModal::CreateContent(content);
  const TDisplayLang& lang = GetDisplayLang();
  for (int i = 0; i < 6; ++i) {
    labels_[i] = CreateThemeLabel(content, lang.SelfDefineText(kHoldLabelTexts[i]).c_str(), 13);
    labels_[i]->SetTextColor(HoldColour(30), VC_STATUS_ALL);
  }
  account_ = CreateThemeDownBox(content, 13);
  name_ = CreateThemeEdit(content, false);
  name_->SetText(L"");
  name_->SetEnabled(0);
  direction_ = CreateThemeDownBox(content, 13);
  // The four boxes share one row control (a control holds 16 children).
  hedgeRow_ = new VCBaseCtrl();
  hedgeRow_->SetBackColor(HoldColour(3));
  content->AddChild(hedgeRow_);
  for (auto*& box : hedges_) {
    box = CreateThemeCheck(hedgeRow_, lang.SelfDefineText(404).c_str(), false);
    box->BoxBack = HoldColour(3);
    box->SetBackColor(HoldColour(3), VC_STATUS_ALL);
    box->SetFrameWeight(0);
    box->SetFrameColor(HoldColour(9), VC_STATUS_ALL);
    box->SetFrameColor(HoldColour(7), VC_STATUS_DISABLE);
    box->SetTextColor(HoldColour(30), VC_STATUS_ALL);
    box->SetTextColor(HoldColour(7), VC_STATUS_DISABLE);
  }
  quantity_ = CreateThemeNumberEdit(content, false);
  // The largest number that nine digits can hold, so a typed quantity fits the 32-bit Qty that
  // BuildRecord fills.
  quantity_->MaxValue = 999999999;
  quantity_->SetMaxLength(9);
  quantity_->AllowMinus = false;
  quantity_->AllowDecimal = false;
  quantity_->SetFrameColor(HoldColour(9), VC_STATUS_ALL);
  quantity_->SetFrameColor(HoldColour(16), VC_STATUS_NORMAL);
  price_ = CreateThemeNumberEdit(content, false);
  price_->RangeCheck = 0;
  // A spread price is a difference and can be negative, hence the symmetric range and the minus
  // sign.
  price_->MaxValue = 0x7fffffff;
  price_->SetMinValue(-0x7fffffff);
  price_->AllowMinus = true;
  price_->AllowDecimal = true;
  price_->SetMaxLength(9);
  price_->WheelOwner = this;
  price_->OnWheel = &Sink::OnWheel;
  price_->SetOnKeyDown(sink_, static_cast<VCOnKeyDown>(&Sink::OnPriceKey));
  // Both price edits exist from the start and share one row; Init shows one of them according to
  // the definition's denominator.
  fraction_ = NewTvFractEdit(false);
  content->AddChild(fraction_);
  fraction_->Hide();
  for (korvane::kit::TEdit* edit : {static_cast<korvane::kit::TEdit*>(name_), static_cast<korvane::kit::TEdit*>(quantity_),
                                    static_cast<korvane::kit::TEdit*>(price_)}) {
    edit->SetBackColor(HoldColour(3), VC_STATUS_ALL);
    edit->SetTextColor(HoldColour(30), VC_STATUS_ALL);
  }
  ok_ = CreateThemeButton(content, lang.SelfDefineText(119).c_str(), false);
  cancel_ = CreateThemeButton(content, lang.SelfDefineText(120).c_str(), false);
  for (VCButton* button : {ok_, cancel_}) {
    button->SetFrameWeight(0);
    button->SetBackColor(HoldColour(23), VC_STATUS_ALL);
    button->SetBackColor(HoldColour(24), VC_STATUS_HOVER);
    button->SetTextColor(HoldColour(3), VC_STATUS_ALL);
  }
  ok_->SetOnClick(sink_, static_cast<VCOnMouse>(&Sink::OnOk));
  cancel_->SetOnClick(sink_, static_cast<VCOnMouse>(&Sink::OnCancel));
}

// A null spread or a missing link leaves def_ zeroed: no legs, so the four hedge boxes hide, and a
// denominator of 0, so the decimal edit shows. The result is read back from the name field, so
// false means that neither a contract name nor a formula gave any text.
bool TSpreadHoldModity::Init(const char* spread, const char* user) {
  if (account_ == nullptr) return false;  // Create first
  preselect_ = user != nullptr ? user : "";
  spread_ = spread != nullptr ? std::string(spread, strnlen(spread, 100)) : "";
  korvane::IClientLink* link = TradeLink();
  def_ = korvane::TSpreadDefEntry{};
  if (link != nullptr && spread != nullptr) link->GetSpreadDefs(spread, &def_, 1, false, 'N');
  // The accounts whose login is ready; of several records of the user to
  // preselect (one per sign) the last is chosen.
  users_.clear();
  // The box's items and users_ are filled in the same loop, so CurSel can index users_ directly. A
  // record added to one and not the other would send the position to the wrong account.
  account_->Clear();
  int chosen = -1;
  for (const korvane::TUserRecord* u : WalkUsers(link)) {
    if (u->Login == nullptr || u->Login->IsReady != 1) continue;
    const std::string number = FieldText(u->User);
    account_->AddItem(platform::ToWide(number, platform::kCodePageGbk).c_str(), users_.size(), L"");
    if (!preselect_.empty() && number == preselect_) {
      chosen = int(users_.size());
      selectedUser_ = u;
    }
    users_.push_back(u);
  }
  if (chosen >= 0) account_->SetCurSel(chosen);
  const TDisplayLang& lang = GetDisplayLang();
  direction_->Clear();
  direction_->AddItem(lang.SelfDefineText(311).c_str(), 0, L"");
  direction_->AddItem(lang.SelfDefineText(312).c_str(), 1, L"");
  direction_->SetCurSel(0);
  const std::uint64_t givenLegs = def_.LegCount;
  // The dialog has four hedge boxes, so a larger leg count is cut to four here and again in
  // BuildRecord.
  const std::size_t legs = std::min<std::uint64_t>(givenLegs, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    korvane::kit::TCheck* box = hedges_[i];
    box->SetChecked(0);
    if (i >= legs) {
      box->Hide();
      continue;
    }
    box->Show();
    const korvane::TContractEntry* leg = def_.Legs[i];
    // A leg without a contract or commodity counts as 'N'. Both 'N' and 'U' disable the box, and
    // BuildRecord then writes 'N' for that leg.
    const char cover = leg != nullptr && leg->Commodity != nullptr ? leg->Commodity->Core.CoverMode : 'N';
    box->SetEnabled(cover != 'N' && cover != 'U' ? 1 : 0);
  }
  quantity_->SetText(L"1");
  name_->SetText(SpreadName().c_str());
  const std::uint16_t denominator = def_.PriceDenominator;
  // Has to be set before the OnSize call below, which places the edit this flag selects.
  fractionShown_ = denominator > 1;
  if (fractionShown_) {
    fraction_->SetDenominator(denominator);
    fraction_->SetInteger(0);
    fraction_->SetNumerator(1);
    const double tick = def_.PriceNumerator;
    // The step is the definition's numerator cut to a whole number: 2.5 gives 2, while 0.5 or a
    // non-finite value gives 1. The cap at 1e6 comes before the cast, because converting a double
    // outside the range of int is undefined.
    if (fraction_->NumPart != nullptr)
      fraction_->NumPart->Step = std::isfinite(tick) && tick >= 1 ? int(std::min(tick, 1e6)) : 1;
    fraction_->Show();
    price_->Hide();
  } else {
    price_->SetText(PriceText(1.0, def_.Precision, denominator == 0 ? 1 : denominator).c_str());
    price_->Show();
    fraction_->Hide();
  }
  float w = 0, h = 0;
  if (Content() != nullptr) Content()->GetSize(w, h);
  // Laid out again by hand, because the choice of price edit may have changed since the window was
  // created.
  OnSize(Content(), w, h);
  wchar_t name[8] = {};
  name_->GetText(name, 8);
  return name[0] != L'\0';
}

// Tries the contract name of the key first, then the definition's formula with the leg names put
// in. A formula A-B whose legs are named X1 and Y1 becomes X1-B and then X1-Y1. A leg without a
// name appears as its contract code.
std::wstring TSpreadHoldModity::SpreadName() const {
  if (spread_.empty()) return {};
  std::wstring name = ContractNameText(spread_.c_str());
  if (!name.empty()) return name;
  // The formula with each leg's letter (the last one of A to D) named.
  std::wstring formula = platform::ToWide(FieldText(def_.Formula), platform::kCodePageGbk);
  const std::uint64_t givenLegs = def_.LegCount;
  for (std::size_t i = 0; i < std::min<std::uint64_t>(givenLegs, 4); ++i) {
    const std::size_t at = formula.rfind(wchar_t(L'A' + i));
    const korvane::TContractEntry* leg = def_.Legs[i];
    if (at == std::wstring::npos || leg == nullptr) continue;
    const std::string code = FieldText(leg->ContractNo);
    std::wstring legName = ContractNameText(code.c_str());
    if (legName.empty()) legName = platform::ToWide(code, platform::kCodePageGbk);
    formula.replace(at, 1, legName);
  }
  return formula;
}

// Without a link, or when the link reports an error or returns an empty text, the price is written
// with plain fixed decimals.
std::wstring TSpreadHoldModity::PriceText(double value, int precision, int denominator) const {
  // Precision comes from the server's definition: held to 0-10.
  const int decimals = ClampDecimals(precision);
  korvane::IClientLink* link = TradeLink();
  char text[128] = {};
  if (link == nullptr ||
      link->FormatPrice(value, std::uint8_t(decimals), std::uint16_t(std::max(denominator, 1)), text, false, false) < 0 ||
      text[0] == '\0')
    return FixedWide(value, decimals);
  return platform::ToWide(std::string(text, strnlen(text, sizeof text)), platform::kCodePageGbk);
}

// Only the sign of delta counts, so one event moves the price by one tick: with a tick of 0.5, a
// text of 12 and a delta of 120 the value becomes 12.5. An empty text reads as 0. In fraction mode
// this edit is hidden and the step does nothing.
void TSpreadHoldModity::StepPrice(int delta) {
  if (delta == 0 || fractionShown_) return;
  wchar_t text[64] = {};
  price_->GetText(text, 64);
  // A zero, negative or non-finite tick could not step the price properly, so 1 is used in its
  // place.
  const double tick = std::isfinite(def_.PriceTick) && def_.PriceTick > 0 ? def_.PriceTick : 1.0;
  const double value = std::wcstod(text, nullptr) + (delta > 0 ? tick : -tick);
  price_->SetText(PriceText(value, def_.Precision, 1).c_str());
}

// Reads the controls and changes nothing. The record starts zeroed, so the key and account copies,
// cut one byte short of their fields, stay terminated, and the account stays blank when none is
// chosen.
korvane::TSpreadRowData TSpreadHoldModity::BuildRecord() const {
  korvane::TSpreadRowData r{};
  // The definition's key; an exchange's spread contract without one is
  // sent under the key it was opened for (and no legs).
  const std::string key = def_.Code[0] != '\0' ? FieldText(def_.Code) : spread_;
  std::memcpy(r.SpreadNo, key.data(), std::min(sizeof r.SpreadNo - 1, key.size()));
  const bool sell = direction_->CurSel == 1;
  r.Direct = sell ? 'S' : 'B';
  const std::uint64_t givenLegs = def_.LegCount;
  const std::size_t legs = std::min<std::uint64_t>(givenLegs, 4);
  r.LegCount = legs;
  for (std::size_t i = 0; i < legs; ++i) {
    const char leg = def_.LegDirect[i];
    // Selling the spread reverses its legs: B and S go out as S and B. Buying keeps the
    // definition's sides.
    r.LegDirect[i] = std::uint8_t(sell ? (leg == 'S' ? 'B' : 'S') : leg);
    // A leg without an entry leaves its contract number empty but still gets a side, a ratio and a
    // hedge flag.
    if (const korvane::TContractEntry* c = def_.Legs[i])
      std::memcpy(r.LegContractNo[i], c->ContractNo, strnlen(c->ContractNo, sizeof c->ContractNo));
    const std::int64_t ratio = std::int64_t(def_.LegQty[i]);
    std::memcpy(r.LegRatio[i], &ratio, 8);
    const korvane::kit::TCheck* box = hedges_[i];
    r.LegHedge[i] = box->GetEnabled() == 0 ? 'N' : box->GetChecked() != 0 ? 'B' : 'T';
  }
  const int index = account_->CurSel;
  if (index >= 0 && std::size_t(index) < users_.size() && users_[std::size_t(index)] != nullptr) {
    const korvane::TUserRecord* u = users_[std::size_t(index)];
    std::memcpy(r.UserNo, u->User, strnlen(u->User, sizeof r.UserNo - 1));
    std::memcpy(r.Sign, u->Sign, strnlen(u->Sign, sizeof r.Sign - 1));
  }
  wchar_t text[64] = {};
  quantity_->GetText(text, 64);
  // Text without a number gives 0, which PressOk answers with a hint instead of a request.
  r.Qty = std::uint32_t(std::wcstol(text, nullptr, 10));
  if (fractionShown_) {
    fraction_->GetText(text, 64);
    r.Price = FractionEditValue(text, fraction_->Denominator);
  } else {
    price_->GetText(text, 64);
    r.Price = std::wcstod(text, nullptr);
  }
  return r;
}

// Checks the account, then the quantity; a failed check leaves the window open with a hint. Once
// both pass, the window closes whether or not the request was written: a failure goes to the log
// and sent_ stays false.
void TSpreadHoldModity::PressOk() {
  hint_.clear();
  const int index = account_->CurSel;
  if (index < 0 || std::size_t(index) >= users_.size() || users_[std::size_t(index)] == nullptr) {
    hint_ = GetDisplayLang().SelfDefineText(441);
    if (Content() != nullptr) Content()->RedrawLater();
    return;
  }
  const korvane::TSpreadRowData record = BuildRecord();
  if (record.Qty == 0) {
    hint_ = GetDisplayLang().SelfDefineText(251);
    if (Content() != nullptr) Content()->RedrawLater();
    return;
  }
  korvane::IClientLink* link = TradeLink();
  std::uint32_t request = 0;
  if (link == nullptr || link->Req6263(&record, &request) != 0)
    LogLine("spread position %s: the change was not written", FieldText(record.SpreadNo).c_str());
  else
    sent_ = true;
  End();
}

void TSpreadHoldModity::PressCancel() { End(); }

// Hides the window but leaves the dialog object alive, because this runs inside a callback from
// one of its own buttons. RunSpreadHoldModify frees the object after ShowModal has returned.
void TSpreadHoldModity::End() {
  VLForm* popup = Popup();
  if (popup == nullptr) return;
  if (popup->IsModal()) {
    popup->SetModalResult(1);
    popup->HideModal();
  } else {
    popup->Hide();
  }
}

void TSpreadHoldModity::OnSize(void*, float width, float) {
  if (account_ == nullptr) return;
  const float top = float(TitleHeight);
  const float rowWidth = std::max(width - 60, 0.0f);
  // The gap at index 3 is the hedge row, placed separately below. The last entry is whichever
  // price edit is visible.
  VLCtrl* controls[6] = {account_, name_, direction_, nullptr, quantity_, fractionShown_ ? static_cast<VLCtrl*>(fraction_) : price_};
  for (int i = 0; i < 6; ++i) {
    const float y = top + kHoldRowY[i];
    labels_[i]->SetPos(30, y);
    labels_[i]->SetSize(std::min(rowWidth, 40.0f), 25);
    if (controls[i] != nullptr) {
      controls[i]->SetPos(70, y);
      controls[i]->SetSize(213, 25);
    }
  }
  hedgeRow_->SetPos(kHoldHedgeX[0], top + kHoldRowY[3]);
  // 232 - 67 + 55 = 220, from the first box's left edge to the last box's right edge.
  hedgeRow_->SetSize(kHoldHedgeX[3] - kHoldHedgeX[0] + 55, 25);
  for (int i = 0; i < 4; ++i) {
    hedges_[i]->SetPos(kHoldHedgeX[i] - kHoldHedgeX[0], 0);
    hedges_[i]->SetSize(55, 25);
  }
  ok_->SetPos(97, top + 223);
  ok_->SetSize(70, 25);
  cancel_->SetPos(187, top + 223);
  cancel_->SetSize(70, 25);
}

// Drawn after the content (colour 3, framed by the base): the hint.
void TSpreadHoldModity::DrawContent(korvane::kit::TPainter& painter, float width, float height) {
  if (!hint_.empty())
    painter.DrawText(hint_.c_str(), D2D_RECT_F{7, height - 17, width, height}, HoldColour(4), GetIconFont().formats[1], 0,
                     2);
}

// Owns the dialog for the whole modal run. Init follows Create because it fills existing controls;
// when it finds no name, a message box is shown and the dialog is destroyed without entering its
// modal loop.
void RunSpreadHoldModify(const char* spread, const char* user) {
  DisplayGlobals& g = GetDisplayGlobals();
  VLForm* main = g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr;
  const TDisplayLang& lang = GetDisplayLang();
  auto dialog = std::make_unique<TSpreadHoldModity>();
  dialog->Create(main, lang.SelfDefineText(399).c_str(), TSpreadHoldModity::kWidth, TSpreadHoldModity::kHeight);
  if (!dialog->Init(spread, user)) {
    ShowMessageBox(main, lang.SelfDefineText(47).c_str(), lang.SelfDefineText(439).c_str(), 0, 0, 0);
    return;
  }
  dialog->ShowModal(main);
}

}  // namespace tradeviews
