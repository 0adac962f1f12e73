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

constexpr float kStopRowHeight = 70;
constexpr int kStopQtyMax = 99999;
constexpr int kStopOpenCloseId = 8, kStopConditionId = 10;
constexpr std::size_t kStopTicksChars = 22, kStopNumberChars = 21, kStopDistanceChars = 51;
const wchar_t* const kStopLegNames[4] = {L"A:", L"B:", L"C:", L"D:"};

std::wstring StopEditText(const VCEdit* edit, std::size_t chars) {
  wchar_t buf[128] = {};
  edit->GetText(buf, 127);
  return std::wstring(buf).substr(0, chars);
}

std::wstring StopPriceText(double value, std::uint8_t precision) {
  return FormatDouble(value, precision);
}

char StopInvert(char side) { return side == 'B' ? 'S' : 'B'; }

}  // namespace

const wchar_t* HedgeButtonText(char flag) {
  switch (flag) {
    case 'B': return GetLangText(1714);
    case 'T': return GetLangText(1713);
    case 'N': return GetLangText(1805);
    default: return L"";
  }
}

const wchar_t* TicksHintFormat(int kind) {
  switch (kind) {
    case 0: return GetLangText(178);
    case 1: return GetLangText(179);
    case 2: return GetLangText(180);
    default: return L"";
  }
}

StopProfitLossCtrl::StopProfitLossCtrl() {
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
  for (int i = 0; i < 4; ++i) {
    LegRow& leg = ui_.legs[i];
    leg.row = PlaceIn(this, new VCBaseCtrl(), 0, kStopRowHeight * float(i), 620, kStopRowHeight);
    std::wstring title = kStopLegNames[i];
    title += GetLangText(i % 2 == 0 ? 36 : 37);
    leg.title = PlaceIn(leg.row, new CFStaticCtrl(), 20, 9, 200, 15);
    leg.title->SetText(title.c_str());
    leg.title->SetFont(ThemeTextFormats::GetBold14());
    leg.price = PlaceIn(leg.row, new CFComboBoxCtrl(2 * i, this), 20, 32, 80, 25);
    leg.price->SetListWidth(90);
    for (unsigned t = 5; t <= 8; ++t) leg.price->AddItem(GetLangText(t));
    label(leg.row, L"+", 100, 32, 15, 25);
    leg.offset = PlaceIn(leg.row, new VCSpinEdit(), 115, 32, 50, 25);
    leg.offset->SetLimitValue(-99, 999);
    leg.offset->SetMaxLength(3);
    leg.offset->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
    leg.offset->SetValue(0);
    label(leg.row, GetLangText(9), 165, 32, 15, 25);
    leg.flag = PlaceIn(leg.row, new CFCheckBoxCtrl(), 190, 32, 52, 25);
    leg.flag->SetText(GetLangText(10));
    leg.flag->SetTextOffset(3);
    leg.flag->SetOnClick(self, static_cast<VCOnMouse>(&StopProfitLossCtrl::OnCheckClick));
    leg.flag->SetOnDBClick(self, static_cast<VCOnMouse>(&StopProfitLossCtrl::OnCheckClick));
    leg.hint = PlaceIn(leg.row, new CFStaticCtrl(), 215, 9, 200, 15);
    leg.hint->SetFont(ThemeTextFormats::GetBold13());
    leg.hint->Hide();
    leg.ticks = PlaceIn(leg.row, new CFEditCtrl(this), 243, 32, 50, 25);
    leg.ticks->SetTipText(GetLangText(11));
    leg.ticks->SetMaxLength(3);
    leg.ticks->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopProfitLossCtrl::OnNumberWheel));
    label(leg.row, GetLangText(12), 303, 32, 40, 25);
    leg.ratio = PlaceIn(leg.row, new VCSpinEdit(), 343, 32, 50, 25);
    leg.ratio->SetLimitValue(0, 999);
    leg.ratio->SetMaxLength(3);
    leg.hedge = PlaceIn(leg.row, new CFButton(this), 398, 32, 25, 25);
    leg.hedge->SetText(GetLangText(1713));
    label(leg.row, GetLangText(13), 433, 32, 40, 25);
    leg.account = PlaceIn(leg.row, new CFComboBoxCtrl(2 * i + 1, this), 473, 32, 118, 25);
    leg.account->SetListWidth(118);
    leg.account->AddItem(L"");
    if (i >= 2) leg.row->Hide();
  }
  const float labelWidth = GetLangType() == 2 ? 60 : 40;
  const float field = 20 + labelWidth;
  ui_.panelA = PlaceIn(this, new VCBaseCtrl(), 0, 0, 620, 25);
  label(ui_.panelA, GetLangText(17), 20, 0, labelWidth, 25);
  ui_.openClose = PlaceIn(ui_.panelA, new CFComboBoxCtrl(kStopOpenCloseId, this), field, 0, 145, 25);
  ui_.openClose->SetListWidth(145);
  for (unsigned t = 18; t <= 20; ++t) ui_.openClose->AddItem(GetLangText(t));
  ui_.openClose->SetCurSel(0);
  ui_.panelB = PlaceIn(this, new VCBaseCtrl(), 0, 0, 620, 25);
  label(ui_.panelB, GetLangText(33), 20, 0, labelWidth, 25);
  ui_.quantity = PlaceIn(ui_.panelB, new CFEditCtrl(nullptr), field, 0, 145, 25);
  ui_.quantity->SetMaxLength(5);
  ui_.quantity->SetInputMode(kEditDigits);
  ui_.quantity->SetText(L"1");
  ui_.quantity->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopProfitLossCtrl::OnNumberWheel));
  ui_.panelC = PlaceIn(this, new VCBaseCtrl(), 0, 0, 620, 25);
  label(ui_.panelC, GetLangText(34), 20, 0, labelWidth, 25);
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
  ui_.send = PlaceIn(this, new VCButton(), 20, 0, 592, 30);
  ui_.send->SetText(GetLangText(35));
  ui_.send->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  ui_.send->SetFrameWeight(1);
  ui_.send->SetOnClick(self, static_cast<VCOnMouse>(&StopProfitLossCtrl::OnSendClick));
  for (int i = 0; i < 4; ++i) ui_.legs[i].price->SetCurSel(0);
  ResetLegs();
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
  for (int i = 0; i < 4; ++i) {
    LegRow& leg = ui_.legs[i];
    leg.row->SetBgColor(back);
    statics.push_back(leg.title);
    statics.push_back(leg.hint);
    edits.push_back(leg.ticks);
    spins.push_back(leg.offset);
    spins.push_back(leg.ratio);
    lists.push_back(leg.price);
    lists.push_back(leg.account);
    boxes.push_back(leg.flag);
    buttons.push_back(leg.hedge);
  }
  ApplyStaticTheme(statics.data(), int(statics.size()));
  ApplyEditTheme(edits.data(), int(edits.size()));
  ApplySpinEditTheme(spins.data(), int(spins.size()));
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  ApplyCheckBoxTheme(boxes.data(), int(boxes.size()));
  ApplyButtonColors(buttons.data(), int(buttons.size()));
  CFFractEdit* fractions[2] = {ui_.triggerFraction, ui_.distanceFraction};
  ApplyFractEditTheme(fractions, 2);
  // Bought legs in the rise colour, sold legs in the fall colour.
  for (int i = 0; i < 4; ++i) {
    const bool buy = current_.LegDirect[i] == 'B' || (current_.Code[0] == 0 && i % 2 == 0);
    ui_.legs[i].title->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
    ui_.legs[i].hint->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
  }
}

int StopProfitLossCtrl::LegCount() const {
  const std::uint64_t n = current_.LegCount;
  return n < 2 ? 2 : (n > 4 ? 4 : int(n));
}

void StopProfitLossCtrl::ResetLegs() {
  for (LegRow& leg : ui_.legs) {
    leg.price->SetCurSel(0);
    leg.offset->SetValue(0);
    leg.flag->SetChecked(false);
    leg.ticks->SetText(L"0");
    leg.ratio->SetValue(1);
  }
}

void StopProfitLossCtrl::OnSpreadClick(korvane::TSpreadDefEntry* spread, const korvane::TSpreadConfig* config,
                                       char side, double price) {
  if (spread == nullptr) return;
  if (spread->LegCount < 2) return ResetLegs();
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
  if (spread->LegCount < 2) return ResetLegs();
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

void StopProfitLossCtrl::SetHedge(int leg, char hedge) {
  hedge_[leg] = hedge;
  ui_.legs[leg].hedge->SetText(HedgeButtonText(hedge));
}

void StopProfitLossCtrl::ShowTicksHint(int leg, const std::wstring& ticks) {
  LegRow& row = ui_.legs[leg];
  korvane::IClientLink* link = GetServices().clientLink;
  if (!row.flag->GetChecked() || current_.Code[0] == 0 || link == nullptr) {
    row.hint->Hide();
    row.row->RedrawLater();
    return;
  }
  unsigned char value[1024] = {};
  std::int32_t kind = -1, number = 0;
  const korvane::TContractEntry* contract = current_.Legs[leg];
  if (contract != nullptr && link->GetConfigValue(3, contract->ContractNo, value)) {
    std::memcpy(&kind, value + 101, sizeof kind);
    std::memcpy(&number, value + 109, sizeof number);
  }
  wchar_t hint[kPathTextSize] = {};
  const std::wstring t = ticks.substr(0, kStopTicksChars);
  FormatPathW(hint, TicksHintFormat(kind), {t.c_str(), (long long)number});
  row.hint->SetText(hint);
  row.hint->Show();
  row.row->RedrawLater();
}

void StopProfitLossCtrl::FillFromSpread(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                        bool same, char side, double price) {
  if (!same) ResetLegs();
  stopSide_ = side == 'B' ? 'S' : 'B';
  korvane::IClientLink* link = GetServices().clientLink;
  unsigned char block[92] = {};
  if (link != nullptr) link->GetConfigBlock(0, block);
  std::uint16_t defaultHedge = 0;
  std::memcpy(&defaultHedge, block + 4, sizeof defaultHedge);
  const int legs = int(spread.LegCount > 4 ? 4 : spread.LegCount);
  for (int i = 0; i < legs; ++i) {
    LegRow& row = ui_.legs[i];
    const bool buy = spread.LegDirect[i] == 'B';
    std::string code;
    const korvane::TContractEntry* contract = spread.Legs[i];
    if (contract != nullptr) ContractIdToCode(contract->ContractNo, code);
    wchar_t title[kTextSize] = {};
    const std::wstring shown = Utf8ToWString(code);
    FormatText(title, L"%ls %ls %ls", {kStopLegNames[i], GetLangText(buy ? 36 : 37), shown.c_str()});
    row.title->SetText(title);
    row.title->SetTextColor(ThemeColors::Color(buy ? 59 : 60));
    const bool offsetFlag = contract != nullptr && contract->Commodity != nullptr &&
                            HasOffset(contract->Commodity->Core.CoverMode);
    if (!same) {
      row.ratio->SetValue(int(spread.LegQty[i]));
      SetHedge(i, offsetFlag ? (defaultHedge == 1 ? 'B' : 'T') : 'N');
      if (config != nullptr) {
        switch (config->LegCode[i]) {
          case 0: row.price->SetCurSel(2); break;
          case 1: row.price->SetCurSel(0); break;
          case 2: row.price->SetCurSel(1); break;
          case 3: row.price->SetCurSel(3); break;
          default: break;
        }
        row.offset->SetValue(config->LegNumber[i]);
        row.flag->SetChecked(config->LegFlag[i] != 0);
        row.ticks->SetText(std::to_wstring(config->LegNumber2[i]).c_str());
        row.ratio->SetValue(int(config->LegValue[i]));
        if (config->Reserved632[i] != 0) SetHedge(i, offsetFlag ? (config->Reserved632[i] == 'B' ? 'B' : 'T') : 'N');
      }
    }
    ShowTicksHint(i, StopEditText(row.ticks, kStopTicksChars));
  }
  legs >= 3 ? ui_.legs[2].row->Show() : ui_.legs[2].row->Hide();
  legs >= 4 ? ui_.legs[3].row->Show() : ui_.legs[3].row->Hide();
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
  const double d = std::wcstod(StopEditText(ui_.distance, kStopDistanceChars).c_str(), nullptr);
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
  if (id >= 0 && id <= 7 && id % 2 == 0) {
    ui_.legs[id / 2].offset->SetEnabled(index != 3);
    return;
  }
  if (id == 1) {
    const std::wstring text = ui_.legs[0].account->GetCurText();
    SelectLegAccount(text, 0);
    for (int i = 1; i < LegCount(); ++i) {
      if (!ui_.legs[i].account->IsShow()) continue;
      ui_.legs[i].account->SelectByText(text.c_str(), true);
      SelectLegAccount(text, i);
      ui_.legs[i].account->RedrawLater();
    }
    return;
  }
  if (id == 3 || id == 5 || id == 7) return SelectLegAccount(ui_.legs[id / 2].account->GetCurText(), id / 2);
  if (id == kStopConditionId) OnConditionChange(index);
}

void StopProfitLossCtrl::SelectLegAccount(const std::wstring& text, int leg) {
  auto found = accounts_.find(WStringToGbk(text));
  if (found == accounts_.end()) return;
  legAccount_[leg] = found->second.number;
  legSign_[leg] = found->second.sign;
  if (leg == 0 && accounts_.size() == 1)
    for (int i = 1; i < 4; ++i) legSign_[i] = legSign_[0];
}

bool StopProfitLossCtrl::RefreshAccounts() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return false;
  for (LegRow& leg : ui_.legs) leg.account->ResetContent();
  accounts_.clear();
  for (int i = 0; i < 4; ++i) legAccount_[i].clear(), legSign_[i].clear();
  const int n = link->GetUserCount();
  if (n <= 0) return true;
  std::vector<const void*> users(static_cast<std::size_t>(n));
  const int got = link->GetUsers("", "", users.data(), n, true);
  for (int i = 0; i < got && i < n; ++i) {
    const auto* user = static_cast<const korvane::TUserRecord*>(users[std::size_t(i)]);
    if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0) continue;
    const std::string number(user->User, strnlen(user->User, sizeof user->User));
    accounts_.emplace(number, SpreadStopAccount{number, std::string(user->Sign, strnlen(user->Sign, sizeof user->Sign))});
  }
  if (accounts_.size() > 1) accounts_.emplace("", SpreadStopAccount{"", accounts_.begin()->second.sign});
  for (LegRow& leg : ui_.legs)
    for (const auto& [number, account] : accounts_) leg.account->AddItem(GbkToWString(number).c_str());
  korvane::IMainShellApi* shell = GetServices().mainShell;
  if (accounts_.size() == 1) {
    const SpreadStopAccount only = accounts_.begin()->second;
    for (int i = 0; i < 4; ++i) {
      legAccount_[i] = only.number;
      legSign_[i] = only.sign;
      ui_.legs[i].account->ResetContent();
      ui_.legs[i].account->AddItem(GbkToWString(only.number).c_str());
      ui_.legs[i].account->SetCurSel(0);
    }
    if (shell != nullptr) shell->SendCommand(GetParentCtrl(), "LocalArbitrage", "UserNoChange", ("user=" + only.number).c_str());
  } else if (!accounts_.empty()) {
    for (LegRow& leg : ui_.legs) leg.account->SetCurSel(0);
    if (shell != nullptr) shell->SendCommand(GetParentCtrl(), "LocalArbitrage", "UserNoChange", "user=");
  }
  return true;
}

void StopProfitLossCtrl::OnEditChange(void* sender, const wchar_t* text) {
  for (int i = 0; i < 4; ++i)
    if (sender == static_cast<VCBaseCtrl*>(ui_.legs[i].ticks)) return ShowTicksHint(i, text != nullptr ? text : L"");
  if (sender == static_cast<VCBaseCtrl*>(ui_.distance)) RecomputeTrigger(true);
}

void StopProfitLossCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  for (int i = 0; i < 4; ++i) {
    if (sender != ui_.legs[i].hedge) continue;
    if (hedge_[i] == 'T') SetHedge(i, 'B');
    else if (hedge_[i] == 'B') SetHedge(i, 'T');
    ui_.legs[i].hedge->RedrawLater();
  }
}

void StopProfitLossCtrl::OnCheckClick(void* sender, unsigned short, int, int) {
  for (int i = 0; i < 4; ++i)
    if (sender == static_cast<VCBaseCtrl*>(ui_.legs[i].flag))
      return ShowTicksHint(i, StopEditText(ui_.legs[i].ticks, kStopTicksChars));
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
    const double v = std::wcstod(StopEditText(e, kStopNumberChars).c_str(), nullptr) + step * tick_;
    e->SetText(StopPriceText(v, precision_).c_str());
    return;
  }
  std::vector<CFEditCtrl*> counts = {ui_.quantity};
  for (LegRow& leg : ui_.legs) counts.push_back(leg.ticks);
  for (CFEditCtrl* e : counts) {
    if (sender != static_cast<VCBaseCtrl*>(e)) continue;
    const long v = std::wcstol(StopEditText(e, kStopNumberChars).c_str(), nullptr, 10) + step;
    if (v >= 0 && v <= kStopQtyMax) e->SetText(std::to_wstring(v).c_str());
    return;
  }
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
  in.quantity = StopEditText(ui_.quantity, 101);
  in.condition = ui_.condition->GetCurSel() == 0 ? 0 : 1;
  in.trigger = StopEditText(ui_.trigger, kStopNumberChars);
  in.triggerFraction = ui_.triggerFraction->GetValue();
  in.distance = StopEditText(ui_.distance, kStopNumberChars);
  in.distanceFraction = ui_.distanceFraction->GetValue();
  in.openClose = ui_.openClose->GetCurSel();
  for (int i = 0; i < 4; ++i) {
    const LegRow& row = ui_.legs[i];
    SpreadStopLeg& leg = in.legs[i];
    leg.priceChoice = row.price->GetCurSel();
    leg.priceOffset = row.offset->GetValue();
    leg.flag = row.flag->GetChecked() != 0;
    leg.ticks = StopEditText(row.ticks, kStopNumberChars);
    leg.ratio = std::to_wstring(row.ratio->GetValue());
    leg.hedge = hedge_[i];
    leg.account = row.account->GetCurText();
    leg.sign = legSign_[i];
  }
  in.accounts = accounts_;
  return in;
}

bool StopProfitLossCtrl::Send() { return SendSpreadStop(Input()); }

void StopProfitLossCtrl::OnSendClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.send)) Send();
}

void StopProfitLossCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, w, h), PaletteColor(1));
}

void StopProfitLossCtrl::MsgSize(float w, float h) {
  VCBaseCtrl::MsgSize(w, h);
  for (int i = 0; i < 4; ++i) ui_.legs[i].row->SetSize(i % 2 == 0 ? w : w + 2, kStopRowHeight);
}

}  // namespace autoorder
