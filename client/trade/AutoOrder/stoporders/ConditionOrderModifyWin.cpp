/*
 * Shows one held order for editing and hands the result to the free SubmitModify. SetOrder
 * suspends the order, looks up its commodity, asks for a price snapshot and fills the controls;
 * Inputs later reads them back as codes, so both must agree on the list positions. The snapshot
 * comes in through OnCommonNtf6532 and is shared under lock_ with the price checks and the fields'
 * focus prices. In the end SubmitModify replaces the order or CancelModify resumes it; SetOrder
 * has to run before either, since both work on order_.
 */
#include "ConditionOrderModifyWin.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "ContractCodes.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "StopWindowKit.h"
#include "Utilities.h"

namespace autoorder {

namespace {

constexpr unsigned kModifyTitleText = 89;
constexpr std::uint8_t kModifyAlignLeft = 8, kModifyAlignCentre = 9, kModifyAlignRight = 10;
// Wide enough for any order's quantity (the spin edit's own limits end at 100).
constexpr int kModifyQtyLimit = 99999;

// Each dialog takes the next number, so its snapshot request has a key of its own: aom1, then
// aom2.
std::atomic<unsigned> g_modifyKeys{0};
ConditionOrderModifyWin* g_currentModify = nullptr;  // UI thread

// Gives the position in the lists filled with >=, <=, > and <. 'G' is 0, and so is any code not
// named here, so the list gets a valid index in every case.
int ModifyConditionIndex(char condition) {
  switch (condition) {
    case 'L': return 1;
    case 'g': return 2;
    case 'l': return 3;
    default: return 0;
  }
}

std::wstring ModifySpinText(const VCEdit* edit) {
  wchar_t text[101] = {};
  edit->GetText(text, 100);
  return text;
}

}  // namespace

// Build must run before ApplyModifyTheme, which walks the controls and price pairs Build creates.
// The callback registration follows them, so a snapshot finds a finished dialog.
ConditionOrderModifyWin::ConditionOrderModifyWin(VLForm* owner)
    : BaseDlg(owner, true), link_(GetServices().clientLink), key_("aom" + std::to_string(++g_modifyKeys)) {
  SetSize(kModifyWidth, kModifyHeight);
  SetTitleIcon(0xE604);
  SetTitle(GetLangText(kModifyTitleText));
  SetCaption(GetLangText(kModifyTitleText));
  Build();
  ApplyModifyTheme();
  // The cast picks the ICommonUISpi base of a class with several bases; the destructor makes the
  // same cast, so both calls pass the same address.
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  g_currentModify = this;
}

ConditionOrderModifyWin* ConditionOrderModifyWin::Current() { return g_currentModify; }

// Clears the current dialog only if it is still this one: when a newer dialog has taken the place,
// the newer one stays. Callbacks are taken back before the members they write to are destroyed.
ConditionOrderModifyWin::~ConditionOrderModifyWin() {
  if (g_currentModify == this) g_currentModify = nullptr;
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    // The snapshot request ends with the dialog.
    link_->Req6533(key_.c_str());
  }
  if (gone_ != nullptr) *gone_ = true;
}

// Panels start at 20 and are 442 wide, which leaves 20 free at the right of the 482 wide window.
// Controls for alternative cases share a spot, such as the comparison list and the time editor at
// 180.
void ConditionOrderModifyWin::Build() {
  VLCtrl* frame = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto panel = [&](float y, float h) { return PlaceIn(frame, new CFStaticCtrl(), 20, y, 442, h); };
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, std::uint8_t align) {
    auto* l = new CFStaticCtrl();
    if (text != 0) l->SetText(GetLangText(text));
    l->SetAlign(align);
    l->SetFont(ThemeTextFormats::GetText13());
    labels_.push_back(l);
    return PlaceIn(parent, l, x, y, w, 25);
  };
  auto list = [&](VLCtrl* parent, int id, bool callback, std::initializer_list<const wchar_t*> items, float x,
                  float y, float w, int listWidth) {
    auto* l = new CFComboBoxCtrl(id, callback ? static_cast<ComboBoxSpi*>(this) : nullptr);
    for (const wchar_t* item : items) l->AddItem(item);
    l->SetListWidth(listWidth);
    return PlaceIn(parent, l, x, y, w, 25);
  };
  auto box = [&](VLCtrl* parent, unsigned text, float x, float y) {
    auto* b = new CFCheckBoxCtrl();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetOnClick(self, static_cast<VCOnMouse>(&ConditionOrderModifyWin::OnModifyBox));
    b->SetOnDBClick(self, static_cast<VCOnMouse>(&ConditionOrderModifyWin::OnModifyBox));
    return PlaceIn(parent, b, x, y, 100, 25);
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(1);
    b->SetOnClick(self, static_cast<VCOnMouse>(&ConditionOrderModifyWin::OnModifyButton));
    return PlaceIn(parent, b, x, y, 67, 25);
  };
  CFStaticCtrl* top = panel(50, 70);
  ui_.contract = label(top, 0, 0, 0, 160, kModifyAlignLeft);
  ui_.contract->SetFont(ThemeTextFormats::GetBold14());
  ui_.caption = label(top, 62, 0, 30, 70, kModifyAlignCentre);
  ui_.caption->SetFont(ThemeTextFormats::GetBold13());
  ui_.mode = label(top, 7, 100, 30, 75, kModifyAlignCentre);
  ui_.compare = list(top, kModifyCompareList, false, {L">=", L"<=", L">", L"<"}, 180, 30, 60, 90);
  pairs_[kTriggerPair] = std::make_unique<PricePair>(top, 246, 30, 120, 25);
  ui_.timeLabel = label(top, 88, 100, 30, 70, kModifyAlignCentre);
  ui_.timeLabel->Hide();
  ui_.time = PlaceIn(top, new CFTimeEditCtrl(false, true, 0), 180, 30, 70, 25);
  ui_.time->Hide();

  CFStaticCtrl* order = panel(120, 30);
  ui_.direct = label(order, 0, 0, 0, 27, kModifyAlignCentre);
  ui_.offset = label(order, 0, 30, 0, 40, kModifyAlignCentre);
  // Positions 0 to 4 stand for the modes 'A', 'Q', 'M', 'L' and 'm'. SetOrder maps codes to them,
  // so the items and that mapping must keep the same order.
  ui_.priceMode = list(order, kModifyPriceModeList, true,
                       {GetLangText(72), GetLangText(6), GetLangText(5), GetLangText(7), GetLangText(8)}, 100, 0, 75, 75);
  pairs_[kOrderPair] = std::make_unique<PricePair>(order, 180, 0, 120, 25);
  ui_.plus = label(order, 0, 180, 0, 15, kModifyAlignCentre);
  ui_.plus->SetText(L"+");
  ui_.plus->Hide();
  ui_.ticks = PlaceSpin(order, 195, 0, 95, 1, -1000, 1000, L"Ticks");
  ui_.ticks->Hide();
  ui_.ticksLabel = label(order, 9, 290, 0, 20, kModifyAlignLeft);
  ui_.ticksLabel->Hide();
  ui_.qty = PlaceSpin(order, 310, 0, 66, 1, 0, kModifyQtyLimit);
  label(order, 73, 376, 0, 15, kModifyAlignCentre);

  CFStaticCtrl* extra = panel(150, 120);
  ui_.secondBox = box(extra, 1861, 0, 10);
  ui_.kind2 = list(extra, kModifyKind2List, false, {GetLangText(1008), GetLangText(70), GetLangText(71)}, 100, 10, 75, 75);
  ui_.compare2 = list(extra, kModifyCompare2List, false, {L">=", L"<=", L">", L"<"}, 180, 10, 60, 60);
  ui_.compare2->SetCurSel(1);
  pairs_[kSecondPair] = std::make_unique<PricePair>(extra, 246, 10, 120, 25);
  ui_.stopBox = box(extra, 1862, 0, 45);
  ui_.stopKind = list(extra, kModifyStopKindList, true,
                      {GetLangText(39), GetLangText(52), GetLangText(38), GetLangText(1869)}, 100, 45, 75, 75);
  ui_.stopLabel = label(extra, 1903, 180, 45, 65, kModifyAlignRight);
  pairs_[kStopPair] = std::make_unique<PricePair>(extra, 246, 45, 120, 25);
  ui_.ok = button(extra, 75, 290, 90);
  ui_.cancel = button(extra, 74, 377, 90);

  for (auto& p : pairs_) {
    p->SetCommodity(&commodity_);
    // Offers the snapshot's last price, or none while there is none. The lock is needed because
    // the snapshot is written on another thread.
    p->SetFocusPrice([this](double& price) {
      std::lock_guard<std::mutex> guard(lock_);
      if (snapshot_.Last.Present == 0) return false;
      price = snapshot_.Last.Value;
      return true;
    });
  }
  // Must come after the loop, as it replaces the source set there for the stop field: kind 1 takes
  // a distance, where a market price would make no sense.
  pairs_[kStopPair]->SetFocusPrice([this](double& price) {
    std::lock_guard<std::mutex> guard(lock_);
    if (ui_.stopKind->GetCurSel() == 1 || snapshot_.Last.Present == 0) return false;
    price = snapshot_.Last.Value;
    return true;
  });
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.kind2, ui_.compare2, ui_.stopKind, ui_.stopLabel})
    c->Hide();
  pairs_[kSecondPair]->Hide();
  pairs_[kStopPair]->Hide();
}

void ConditionOrderModifyWin::ApplyModifyTheme() {
  D3DCOLORVALUE back{};
  GetBkColor(back);
  titleCtrl_->SetBgColor(back);
  ApplyStaticTheme(labels_.data(), int(labels_.size()));
  CFCheckBoxCtrl* boxes[] = {ui_.secondBox, ui_.stopBox};
  ApplyCheckBoxTheme(boxes, 2);
  CFSpinDouEditCtrl* decimals[kPairCount];
  CFFractEdit* fractions[kPairCount];
  for (int p = 0; p < kPairCount; ++p) decimals[p] = pairs_[p]->Decimal(), fractions[p] = pairs_[p]->Fraction();
  ApplySpinDouEditTheme(decimals, kPairCount);
  ApplyFractEditTheme(fractions, kPairCount);
  VCSpinEdit* spins[] = {ui_.ticks, ui_.qty};
  ApplySpinEditTheme(spins, 2);
  CFComboBoxCtrl* lists[] = {ui_.compare, ui_.priceMode, ui_.kind2, ui_.compare2, ui_.stopKind};
  ApplyComboBoxTheme(lists, 5);
  VCPanel* buttons[] = {ui_.ok, ui_.cancel};
  ApplyButtonTheme(buttons, 2);
  CFTimeEditCtrl* times[] = {ui_.time};
  ApplyTimeEditTheme(times, 1);
}

void ConditionOrderModifyWin::PutPrice(Pair p, double value) { pairs_[p]->SetValue(value); }

void ConditionOrderModifyWin::SetOrder(const korvane::TOrderData& order) {
  std::memcpy(&order_, &order, sizeof order_);
  const korvane::TOrderInsertReq& r = order_.Insert;
  // Sent before anything below can return, so an order with an unknown contract is suspended too
  // and CancelModify can resume it like any other.
  if (link_ != nullptr) link_->SuspendOrder(std::uint32_t(order_.OrderId));
  const std::string contract = FixedText(r.ContractNo);
  std::string code;
  ContractIdToCode(contract, code);
  ui_.contract->SetText(Utf8ToWString(code).c_str());
  known_ = CopyContractCommodity(link_, contract.c_str(), commodity_);
  // Without the commodity there is no tick size or price format to fill the fields with; known_
  // then keeps SubmitModify from sending.
  if (!known_) return;
  pairs_[kOrderPair]->Hide();
  for (auto& p : pairs_) {
    p->ApplySteps();
    p->Clear();
  }
  if (ui_.priceMode->GetCurSel() == 0) pairs_[kOrderPair]->Show();
  // order_ must be filled by now, since OnCommonNtf6532 compares the answer's contract with it.
  if (link_ != nullptr) link_->Req6530(key_.c_str(), "", "", contract.c_str(), 'N', 1);
  unsigned offsetText = 0;
  if (!HasOffset(commodity_.CoverMode())) offsetText = 86;
  else if (r.StrategyType == 'J') offsetText = 936;
  else if (r.Offset == 'O') offsetText = 18;
  else if (r.Offset == 'C') offsetText = 19;
  ui_.offset->SetText(offsetText != 0 ? GetLangText(offsetText) : L"");
  if (r.Offset != 'O') ui_.stopBox->SetEnabled(0);  // stops attach to opening orders only
  ui_.direct->SetText(GetLangText(r.Direct == 'B' ? 36 : r.Direct == 'S' ? 37 : 0));
  // Both 'N' and a zero byte mean no second trigger. EditedRequest writes 'N' when the box is off.
  if (r.ReqFlag6 != 'N' && r.ReqFlag6 != '\0') {  // the second trigger
    ui_.secondBox->SetChecked(1);
    ui_.kind2->Show();
    ui_.compare2->Show();
    ui_.kind2->SetCurSel(r.ReqFlag6 == 'B' ? 1 : r.ReqFlag6 == 'A' ? 2 : 0);
    ui_.compare2->SetCurSel(ModifyConditionIndex(r.ReqFlag7));
    pairs_[kSecondPair]->Show();
    PutPrice(kSecondPair, r.ReqPrice1);
  }
  const char mode = r.ReqFlag5;  // the price mode
  // An unknown mode gives -1 and leaves the list's selection alone. That is why the price further
  // down is filled by the selection and not by the mode code.
  const int modeIndex = mode == 'L' ? 3 : mode == 'M' ? 2 : mode == 'Q' ? 1 : mode == 'm' ? 4 : mode == 'A' ? 0 : -1;
  // 'N' in either field makes this a time order. The trader cannot switch it here: Inputs reads
  // the choice back from whether the comparison list shows.
  const bool priceTrigger = r.TriggerMode != 'N' && r.TriggerCondition != 'N';
  ui_.caption->SetText(GetLangText(priceTrigger ? 62 : 65));
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.mode, ui_.compare}) priceTrigger ? c->Show() : c->Hide();
  priceTrigger ? pairs_[kTriggerPair]->Show() : pairs_[kTriggerPair]->Hide();
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.timeLabel, ui_.time}) priceTrigger ? c->Hide() : c->Show();
  if (modeIndex >= 0) ui_.priceMode->SetCurSel(modeIndex);
  if (priceTrigger) {
    PutPrice(kTriggerPair, r.TriggerPrice);
    ui_.compare->SetCurSel(ModifyConditionIndex(r.TriggerCondition));
    ui_.mode->SetText(GetLangText(r.TriggerMode == 'B' ? 70 : r.TriggerMode == 'A' ? 71 : 7));
  } else {
    // Needs exactly three parts: 09:30:05 gives 9 * 10000 + 30 * 100 + 5 = 93005. Any other text
    // leaves the editor as it is.
    const std::vector<std::string> parts = SplitText(FixedText(r.ReqCode1), ':');  // the trigger time
    if (parts.size() == 3)
      ui_.time->SetTimeValue(std::atoi(parts[0].c_str()) * 10000 + std::atoi(parts[1].c_str()) * 100 +
                             std::atoi(parts[2].c_str()));
  }
  if (ui_.priceMode->GetCurSel() == 0) {
    PutPrice(kOrderPair, r.OrderPrice);
  } else if (commodity_.Tick() > 0) {
    // Turns the price distance back into whole ticks, the reverse of EditedRequest. Rounding
    // matters: 0.6 / 0.2 comes out just under 3 in binary, and a plain cast would give 2. The
    // condition above keeps a zero tick size out of the division.
    ui_.ticks->SetValue(int(std::lround(r.OrderPrice / commodity_.Tick())));
  }
  ui_.qty->SetValue(r.OrderQty);
  RedrawLater();
}

void ConditionOrderModifyWin::OnSelChange(int id, int index) {
  if (id == kModifyPriceModeList) {
    ApplyPriceModeChoice(index, *pairs_[kOrderPair], {ui_.plus, ui_.ticks, ui_.ticksLabel}, known_);
    RedrawLater();
  } else if (id == kModifyStopKindList) {
    ApplyStopKindChoice(index, ui_.stopLabel, *pairs_[kStopPair]);
  }
}

void ConditionOrderModifyWin::ClickBox(CFCheckBoxCtrl* box) {
  const bool on = box->GetChecked() != 0;
  if (box == ui_.secondBox) {
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.kind2, ui_.compare2}) on ? c->Show() : c->Hide();
    on ? pairs_[kSecondPair]->Show() : pairs_[kSecondPair]->Hide();
  } else if (box == ui_.stopBox) {
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.stopKind, ui_.stopLabel}) on ? c->Show() : c->Hide();
    on ? pairs_[kStopPair]->Show() : pairs_[kStopPair]->Hide();
  }
  RedrawLater();
}

void ConditionOrderModifyWin::OnModifyBox(void* sender, unsigned short, int, int) {
  ClickBox(static_cast<CFCheckBoxCtrl*>(static_cast<VCBaseCtrl*>(sender)));
}

void ConditionOrderModifyWin::OnModifyButton(void* sender, unsigned short, int, int) {
  if (sender == ui_.ok) SubmitModify();
  else if (sender == ui_.cancel) CancelModify();
}

void ConditionOrderModifyWin::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* data = static_cast<const korvane::TContractData*>(body);
  // A snapshot for another contract is dropped. The comparison is bounded by the field size, so a
  // code that fills the field without a closing zero is not read past its end.
  if (std::strncmp(data->Key.ContractNo, order_.Insert.ContractNo, sizeof order_.Insert.ContractNo) != 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  std::memcpy(&snapshot_, data, sizeof snapshot_);
}

TPriceSource ConditionOrderModifyWin::SnapshotPrices() {
  std::lock_guard<std::mutex> guard(lock_);
  return {snapshot_.Last.Value, snapshot_.Bid.Value, snapshot_.Ask.Value};
}

TModifyInputs ConditionOrderModifyWin::Inputs() {
  TModifyInputs in;
  in.order = order_;
  in.commodity = commodity_;
  const int qty = ui_.qty->GetValue();
  // A negative number becomes 0, which the checks refuse as no quantity; cast directly, -1 would
  // be 4294967295.
  in.qty = qty > 0 ? std::uint32_t(qty) : 0;
  in.priceMode = PriceModeOf(ui_.priceMode->GetCurSel());
  in.orderPrice = pairs_[kOrderPair]->Value();
  in.ticks = std::wcstod(ModifySpinText(ui_.ticks).c_str(), nullptr);
  in.priceTrigger = ui_.compare->IsShow() != 0;
  in.condition = CompareOf(ui_.compare->GetCurSel());
  in.triggerPrice = pairs_[kTriggerPair]->Value();
  const int hhmmss = ui_.time->GetTimeValue();
  in.hour = hhmmss / 10000;
  in.minute = hhmmss / 100 % 100;
  in.second = hhmmss % 100;
  in.secondTrigger = ui_.secondBox->GetChecked() != 0;
  in.mode2 = TriggerModeOf(ui_.kind2->GetCurSel());
  in.condition2 = CompareOf(ui_.compare2->GetCurSel());
  in.triggerPrice2 = pairs_[kSecondPair]->Value();
  // SetOrder disables the box for orders that are not opening ones, and a disabled box counts as
  // no stop even when checked.
  in.stop = ui_.stopBox->GetChecked() != 0 && ui_.stopBox->GetEnabled() != 0;
  in.stopKind = ui_.stopKind->GetCurSel();
  in.stopValue = pairs_[kStopPair]->Value();
  return in;
}

// Gathers what the checks need. The dialog stays open for kStopped and kCancelFailed, so the
// trader can correct the fields or try again.
ModifyOutcome ConditionOrderModifyWin::SubmitModify() {
  if (!known_) return ModifyOutcome::kStopped;
  TModifyEnv env;
  env.link = link_;
  BoxPrompts(this, env.prompts, env.askCode);
  env.sessions = LinkSessionPoints(link_);
  env.now = clock_ ? clock_() : LocalHhmmss();
  env.prices = SnapshotPrices();
  // The namespace is needed: inside the class the plain name means this method.
  const ModifyOutcome outcome = autoorder::SubmitModify(Inputs(), env);
  if (outcome == ModifyOutcome::kSent || outcome == ModifyOutcome::kInsertFailed) {
    SetModalResult(0);  // the old order is gone either way: nothing to resume
    Close();
  }
  return outcome;
}

void ConditionOrderModifyWin::CancelModify() {
  // SetOrder suspended the order; without this call it would still be suspended when the dialog
  // closes with result 0.
  if (link_ != nullptr) link_->ResumeOrder(std::uint32_t(order_.OrderId));
  SetModalResult(0);
  Close();
}

// The pointer must not be null and must cover a whole TOrderData. The bytes go to a local first,
// so the source needs no alignment and its pointer is not kept.
void ConditionOrderModifyWin::TakeOrder(const void* order) {
  korvane::TOrderData copy;
  std::memcpy(&copy, order, sizeof copy);
  SetOrder(copy);
}

void ConditionOrderModifyWin::TakePosition(const void*) {
  AutoOrderLog().Once("the condition order change dialog", " takes no position");
}

void RegisterConditionModifyWindow() {
  // Only the owner is passed on: a size or title in the arguments has no effect, as the dialog
  // sets its own.
  SetWindowFactory(Window::kConditionModify,
                   [](const WindowArgs& args) -> WindowRole* {
    return new OneCallDialogRole<ConditionOrderModifyWin>(args.owner);
  });
}

}  // namespace autoorder
