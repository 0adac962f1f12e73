#include "StopProfitLossCtrl.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "ContractCodes.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "WideFormat.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

constexpr float kStopRowHeight = kSpreadLegRowHeight;
constexpr int kStopOpenCloseId = 8, kStopConditionId = 10;
constexpr std::size_t kStopNumberChars = 21, kStopDistanceChars = 51;

std::wstring StopPriceText(double value, std::uint8_t precision) {
  return FormatDouble(value, precision);
}

char StopInvert(char side) { return side == 'B' ? 'S' : 'B'; }

}  // namespace

StopProfitLossCtrl::StopProfitLossCtrl() {
  ui_.legs = rows_.legs;
  current_.LegDirect[0] = 'B';
  current_.LegDirect[1] = 'S';
  CreateControls();
  Layout();
  if (korvane::IClientLink* link = GetServices().clientLink) {
    link->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
    link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    rights_.store(link->GetFunctionRights());
  }
}

StopProfitLossCtrl::~StopProfitLossCtrl() {
  // No callback runs in this object once both are unregistered.
  if (korvane::IClientLink* link = GetServices().clientLink) {
    link->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
    link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    if (requested_) link->Req6533(kStopRequester);
  }
  std::lock_guard<std::mutex> guard(refLock_);
  postForm_ = nullptr;
}

void StopProfitLossCtrl::CreateControls() {
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, const wchar_t* text, float x, float y, float w, float h) {
    auto* l = PlaceIn(parent, new CFStaticCtrl(), x, y, w, h);
    l->SetText(text);
    l->SetAlign(9);
    ui_.labels.push_back(l);
    return l;
  };
  rows_.Create(this, LegHandlersOf(this, &StopProfitLossCtrl::OnCheckClick, &StopProfitLossCtrl::OnNumberWheel),
               ui_.labels);
  const float field = SpreadTabField();
  ui_.panelA = AddSpreadTabRow(this, 17, ui_.labels);
  ui_.openClose = AddOpenCloseList(ui_.panelA, kStopOpenCloseId, this);
  ui_.panelB = AddSpreadTabRow(this, 33, ui_.labels);
  ui_.quantity = PlaceIn(ui_.panelB, new CFEditCtrl(nullptr), field, 0, 145, 25);
  ui_.quantity->SetMaxLength(5);
  ui_.quantity->SetInputMode(kEditDigits);
  ui_.quantity->SetText(L"1");
  ui_.quantity->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopProfitLossCtrl::OnNumberWheel));
  ui_.panelC = AddSpreadTabRow(this, 34, ui_.labels);
  ui_.spreadName = label(ui_.panelC, L"A-B", field, 0, 30, 25);
  ui_.condition = PlaceIn(ui_.panelC, new CFComboBoxCtrl(kStopConditionId, this), 0, 0, 60, 25);
  ui_.condition->SetListWidth(60);
  ui_.condition->AddItem(L">=");
  ui_.condition->AddItem(L"<=");
  ui_.trigger = PlaceIn(ui_.panelC, new CFEditCtrl(nullptr), 0, 0, 100, 25);
  ui_.trigger->SetInputMode(39);
  ui_.trigger->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopProfitLossCtrl::OnNumberWheel));
  ui_.triggerFraction = PlaceIn(ui_.panelC, new CFFractEdit(this), 0, 0, 100, 25);
  ui_.triggerFraction->Hide();
  ui_.mode = label(ui_.panelC, GetLangText(38), 0, 0, 40, 25);
  ui_.trailing = PlaceIn(ui_.panelC, new CFCheckBoxCtrl(), 0, 0, 100, 25);
  ui_.trailing->SetText((std::wstring(GetLangText(52)) + GetLangText(182)).c_str());
  ui_.trailing->SetOnClick(self, static_cast<VCOnMouse>(&StopProfitLossCtrl::OnCheckClick));
  ui_.trailing->Hide();
  ui_.distance = PlaceIn(ui_.panelC, new CFEditCtrl(this), 0, 0, 100, 25);
  ui_.distance->SetInputMode(35);
  ui_.distance->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopProfitLossCtrl::OnNumberWheel));
  ui_.distance->Hide();
  ui_.distanceFraction = PlaceIn(ui_.panelC, new CFFractEdit(this), 0, 0, 100, 25);
  ui_.distanceFraction->Hide();
  ui_.send = AddSpreadSendButton(this, self, static_cast<VCOnMouse>(&StopProfitLossCtrl::OnSendClick));
  nameWidth_ = 30;
}

void StopProfitLossCtrl::Layout() {
  PlacePanels(2);
  ApplyTheme();
}

void StopProfitLossCtrl::PlacePanels(int legs) {
  const float top = kStopRowHeight * float(legs) + 17;
  ui_.panelA->SetPos(0, top);
  ui_.panelB->SetPos(0, top + 35);
  ui_.panelC->SetPos(0, top + 70);
  ui_.send->SetPos(20, top + 105);
  float x = 20 + (GetLangType() == 2 ? 60 : 40);
  ui_.spreadName->SetPos(x, 0);
  ui_.spreadName->SetSize(nameWidth_, 25);
  x += nameWidth_ + 5;
  ui_.condition->SetPos(x, 0);
  x += 64;
  ui_.trigger->SetPos(x, 0);
  ui_.triggerFraction->SetPos(x, 0);
  x += 105;
  ui_.mode->SetPos(x, 0);
  x += 45;
  ui_.trailing->SetPos(x, 0);
  x += 100;
  ui_.distance->SetPos(x, 0);
  ui_.distanceFraction->SetPos(x, 0);
}

void StopProfitLossCtrl::ApplyTheme() {
  const D3DCOLORVALUE back = PaletteColor(1);
  SetBgColor(back);
  for (VCBaseCtrl* p : {ui_.panelA, ui_.panelB, ui_.panelC}) p->SetBgColor(back);
  std::vector<CFStaticCtrl*> statics = ui_.labels;
  std::vector<VCEdit*> edits = {ui_.quantity, ui_.trigger, ui_.distance};
  std::vector<VCSpinEdit*> spins;
  std::vector<CFComboBoxCtrl*> lists = {ui_.openClose, ui_.condition};
  std::vector<CFCheckBoxCtrl*> boxes = {ui_.trailing};
  std::vector<VCPanel*> buttons = {ui_.send};
  rows_.CollectThemed(statics, edits, spins, lists, boxes, buttons, back);
  ApplyStaticTheme(statics.data(), int(statics.size()));
  ApplyEditTheme(edits.data(), int(edits.size()));
  ApplySpinEditTheme(spins.data(), int(spins.size()));
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  ApplyCheckBoxTheme(boxes.data(), int(boxes.size()));
  ApplyButtonColors(buttons.data(), int(buttons.size()));
  CFFractEdit* fractions[2] = {ui_.triggerFraction, ui_.distanceFraction};
  ApplyFractEditTheme(fractions, 2);
  rows_.ColourTitles(current_);
}

int StopProfitLossCtrl::LegCount() const { return SpreadTabLegs(current_); }

void StopProfitLossCtrl::OnSpreadClick(korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config,
                                       char side, double price) {
  if (spread == nullptr) return;
  if (spread->LegCount < 2) return rows_.Reset();
  const bool same = std::strncmp(spread->Code, current_.Code, sizeof spread->Code) == 0;
  if (side == 'N') {
    if (same) return;
    side = 'S';
  }
  if (PriorityTypeCtrl* options = SpreadOptionsPopup(); options != nullptr && options->Options().SameDirect != 0)
    side = side == 'B' ? 'S' : 'B';
  if (side == 'B')
    for (std::uint64_t i = 0; i < spread->LegCount && i < 4; ++i) spread->LegDirect[i] = StopInvert(spread->LegDirect[i]);
  current_ = *spread;
  RefreshPriceFormat();
  FillFromSpread(*spread, config, same, side, price);
  Redraw();
}

void StopProfitLossCtrl::SetSpread(const korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config) {
  if (spread == nullptr) return;
  if (spread->LegCount < 2) return rows_.Reset();
  if (std::strncmp(spread->Code, current_.Code, sizeof spread->Code) == 0) return;
  current_ = *spread;
  RefreshPriceFormat();
  FillFromSpread(*spread, config, false, 'S', 0);
  Redraw();
}

void StopProfitLossCtrl::RefreshPriceFormat() {
  korvane::IClientLink* link = GetServices().clientLink;
  korvane::TSpreadDefEntry def{};
  if (link != nullptr && current_.Code[0] != 0 && link->GetSpreadDefs(current_.Code, &def, 1, false, 'N') != 0) {
    cover_ = def.TradeMode;
    tick_ = def.PriceTick;
    precision_ = def.Precision;
    denominator_ = def.PriceDenominator;
    const bool fraction = denominator_ > 1;
    for (CFFractEdit* f : {ui_.triggerFraction, ui_.distanceFraction}) {
      f->SetDenominator(denominator_);
      f->SetStep(tick_);
      fraction ? f->Show() : f->Hide();
    }
    fraction ? ui_.trigger->Hide() : ui_.trigger->Show();
    fraction ? ui_.distance->Hide() : ui_.distance->Show();
    link->Req6530(kStopRequester, "", "", current_.Code, 'N', 1);
    requested_ = true;
    return;
  }
  precision_ = 4;
  tick_ = 0.0001;
  denominator_ = 1;
  ui_.trigger->Show();
  ui_.distance->Show();
  ui_.triggerFraction->Hide();
  ui_.distanceFraction->Hide();
}

void StopProfitLossCtrl::FillFromSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                        bool same, char side, double price) {
  stopSide_ = side == 'B' ? 'S' : 'B';
  rows_.ShowSpread(spread, config, same);
  const int legs = int(spread.LegCount > 4 ? 4 : spread.LegCount);
  if (!same) ui_.quantity->SetText(L"1");
  const std::wstring name = Utf8ToWString(std::string(spread.Formula, strnlen(spread.Formula, sizeof spread.Formula)));
  ui_.spreadName->SetText(name.c_str());
  nameWidth_ = MeasureText(name.c_str(), ThemeTextFormats::GetText13(), 1024, 25).width;
  PlacePanels(legs);
  ui_.condition->SetCurSel(side == 'B' ? 1 : 0);
  if (price != 0 && !(ui_.trailing->IsShow() && ui_.trailing->GetChecked())) {
    if (denominator_ < 2) ui_.trigger->SetText(StopPriceText(price, precision_).c_str());
    else ui_.triggerFraction->SetValue(price);
  }
}

void StopProfitLossCtrl::OnConditionChange(int index) {
  const bool takeProfit = (index == 0 && stopSide_ == 'S') || (index == 1 && stopSide_ == 'B');
  stopLoss_ = !takeProfit;
  takeProfit ? ui_.trailing->Hide() : ui_.trailing->Show();
  ui_.mode->SetText(GetLangText(takeProfit ? 38 : 39));
  const bool checkShown = ui_.trailing->IsShow() != 0;
  ui_.distance->Hide();
  ui_.distanceFraction->Hide();
  if (checkShown) (denominator_ < 2 ? static_cast<VCBaseCtrl*>(ui_.distance) : ui_.distanceFraction)->Show();
  if (checkShown && ui_.trailing->GetChecked()) {
    ui_.distance->SetEnabled(true);
    ui_.distanceFraction->SetEnabled(true);
    ui_.trigger->SetEnabled(false);
    ui_.triggerFraction->SetEnabled(false);
    RecomputeTrigger(false);
  } else {
    ui_.distance->SetText(L"0");
    ui_.distanceFraction->SetValue(0);
    ui_.distance->SetEnabled(false);
    ui_.distanceFraction->SetEnabled(false);
    ui_.trigger->SetEnabled(true);
    ui_.triggerFraction->SetEnabled(true);
  }
  Redraw();
}

void StopProfitLossCtrl::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TContractData*>(body);
  if (strnlen(record->Key.Tag, sizeof record->Key.Tag) >= sizeof record->Key.Tag ||
      std::strcmp(record->Key.Tag, kStopRequester) != 0)
    return;
  std::lock_guard<std::mutex> guard(refLock_);
  if (record->Bid.Value == reference_.Bid.Value && record->Ask.Value == reference_.Ask.Value) return;
  std::memcpy(&reference_, record, sizeof reference_);
  if (!posted_ && postForm_ != nullptr) posted_ = postForm_->PostUserMsg(kStopTriggerMsg, 0, 0) != 0;
}

void StopProfitLossCtrl::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  form->RegEvent(static_cast<VCBaseCtrl*>(this));
  std::lock_guard<std::mutex> guard(refLock_);
  postForm_ = form;
}

void StopProfitLossCtrl::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id != kStopTriggerMsg) return VCBaseCtrl::OnUserMsg(id, p1, p2);
  {
    std::lock_guard<std::mutex> guard(refLock_);
    posted_ = false;
  }
  RecomputeTrigger(false);
}

void StopProfitLossCtrl::RecomputeTrigger(bool roundReference) {
  const double d = std::wcstod(LegEditText(ui_.distance, kStopDistanceChars).c_str(), nullptr);
  if (!stopLoss_ || !ui_.distance->IsShow() || !ui_.distance->GetEnabled()) return;
  korvane::TContractPriceSlot bid{}, ask{};
  {
    std::lock_guard<std::mutex> guard(refLock_);
    bid = reference_.Bid;
    ask = reference_.Ask;
  }
  auto rounded = [&](double v) {
    if (!roundReference) return v;
    return std::strtod(FormatPrice(v, precision_, denominator_, 0).c_str(), nullptr);
  };
  double trigger = 0;
  if (stopSide_ == 'S' && bid.Present != 0) trigger = rounded(bid.Value) - d;
  else if (stopSide_ == 'B' && ask.Present != 0) trigger = rounded(ask.Value) + d;
  else return;
  ui_.trigger->SetText(Utf8ToWString(FormatPrice(trigger, precision_, denominator_, 0)).c_str());
}

void StopProfitLossCtrl::OnSelChange(int id, int index) {
  if (rows_.OnListChange(id, index, LegCount())) return;
  if (id == kStopConditionId) OnConditionChange(index);
}

bool StopProfitLossCtrl::RefreshAccounts() { return rows_.FillAccounts(GetParentCtrl()); }

void StopProfitLossCtrl::OnEditChange(void* sender, const wchar_t* text) {
  if (rows_.RefreshHint(sender, current_, text != nullptr ? text : L"")) return;
  if (sender == static_cast<VCBaseCtrl*>(ui_.distance)) RecomputeTrigger(true);
}

void StopProfitLossCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) { rows_.ToggleHedge(sender); }

void StopProfitLossCtrl::OnCheckClick(void* sender, unsigned short, int, int) {
  if (rows_.RefreshHint(sender, current_)) return;
  if (sender != static_cast<VCBaseCtrl*>(ui_.trailing)) return;
  const bool on = ui_.trailing->GetChecked() != 0;
  if (!on) {
    ui_.distance->SetText(L"0");
    ui_.distanceFraction->SetValue(0);
  }
  ui_.distance->SetEnabled(on);
  ui_.distanceFraction->SetEnabled(on);
  ui_.trigger->SetEnabled(!on);
  ui_.triggerFraction->SetEnabled(!on);
  Redraw();
}

void StopProfitLossCtrl::OnNumberWheel(void* sender, unsigned short, short delta) {
  if (delta == 0) return;
  const int step = delta > 0 ? 1 : -1;
  for (CFEditCtrl* e : {ui_.trigger, ui_.distance}) {
    if (sender != static_cast<VCBaseCtrl*>(e)) continue;
    const double v = std::wcstod(LegEditText(e, kStopNumberChars).c_str(), nullptr) + step * tick_;
    e->SetText(StopPriceText(v, precision_).c_str());
    return;
  }
  if (sender == static_cast<VCBaseCtrl*>(ui_.quantity)) return WheelSpreadCount(ui_.quantity, delta);
  rows_.Wheel(sender, delta);
}

SpreadStopInput StopProfitLossCtrl::Input() const {
  SpreadStopInput in;
  in.rights = rights_.load();
  in.spread = current_;
  in.tick = tick_;
  in.precision = precision_;
  in.denominator = denominator_;
  in.coverMode = cover_;
  in.stopLoss = stopLoss_;
  in.trailing = stopLoss_ && ui_.trailing->IsShow() && ui_.trailing->GetChecked();
  in.quantity = LegEditText(ui_.quantity, 101);
  in.condition = ui_.condition->GetCurSel() == 0 ? 0 : 1;
  in.trigger = LegEditText(ui_.trigger, kStopNumberChars);
  in.triggerFraction = ui_.triggerFraction->GetValue();
  in.distance = LegEditText(ui_.distance, kStopNumberChars);
  in.distanceFraction = ui_.distanceFraction->GetValue();
  in.openClose = ui_.openClose->GetCurSel();
  rows_.Read(in);
  return in;
}

bool StopProfitLossCtrl::Send() { return SendSpreadStop(Input()); }

void StopProfitLossCtrl::OnSendClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.send)) Send();
}

void StopProfitLossCtrl::SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                        char direct, double price) {
  korvane::TSpreadDefEntry copy = spread;
  OnSpreadClick(&copy, config, direct, price);
}

void StopProfitLossCtrl::SetDefinedSpreadQuote(const korvane::TSpreadDefEntry& spread,
                                               const korvane::TSpreadConfig& config, char direct, double price) {
  korvane::TSpreadDefEntry copy = spread;
  OnServerSpreadClick(&copy, &config, direct, price);
}

void StopProfitLossCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, w, h), PaletteColor(1));
}

void StopProfitLossCtrl::MsgSize(float w, float h) {
  VCBaseCtrl::MsgSize(w, h);
  rows_.Size(w);
}

}  // namespace autoorder
