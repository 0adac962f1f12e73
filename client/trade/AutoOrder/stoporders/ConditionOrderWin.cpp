/*
 * Runs the condition order window: for the contract given to UpdateContract the trader sets a
 * price or time trigger, the order and an optional stop, and SendConditionOrder passes it all on
 * as TConditionInputs. LoadContract subscribes to the contract's prices, OnCommonNtf6512 takes the
 * pushes under lock_, and ShowPrices moves them to displayPrices_, which the focus prices and the
 * checks use. HideDlg and the destructor end the subscription, while ToggleShow and a sent order
 * only hide the window. Choices are restored in the constructor and saved in the destructor.
 */
#include "ConditionOrderWin.h"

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
#include "korvane/ClickTraderApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr const char kCondSection[] = "condition";
constexpr float kCondPanelWidth = 442, kCondPanelX = 20;
constexpr float kCondWinButtonsY = 267, kCondWinButtonsTallY = 337;
constexpr unsigned kCondTitleText = 44;
constexpr int kCondWinTicksLimit = 1000;
// Theme entries of the buy and sell colours.
constexpr int kCondWinBuyEntry = 59, kCondWinSellEntry = 60;
constexpr std::uint8_t kCondWinAlignLeft = 8, kCondWinAlignTop = 4, kCondWinAlignRightMid = 10, kCondWinAlignLeftMid = 9;

int CondWinProfileIndex(const std::string& file, const char* key, int fallback) {
  return platform::ProfileGetInt(file, kCondSection, key, fallback);
}

// A list's remembered index: one out of range leaves the list as it is.
void CondWinSelectRemembered(CFComboBoxCtrl* list, int index, int count) {
  if (index >= 0 && index < count) list->SetCurSel(index);
}

std::wstring CondWinSpinText(const VCEdit* edit) {
  wchar_t text[52] = {};
  edit->GetText(text, 51);
  return text;
}

}  // namespace

// The order counts: LoadSettings fills controls made by Build, and ApplyTheme paints the buy and
// sell buttons from the direction LoadSettings has read. Callbacks are registered last, once
// everything a push may touch exists.
ConditionOrderWin::ConditionOrderWin(VLForm* owner, const std::string& folder)
    : BasePopDlg(owner), link_(GetServices().clientLink) {
  const std::string root = FolderOrProgramFolder(folder);
  settingsPath_ = root + "/config/DavevudiDezid.Condition.pri";
  Build();
  LoadSettings();
  ApplyTheme();
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
}

// SaveSettings reads the controls, so it runs while they still hold the trader's choices.
// Callbacks are unregistered before the subscription ends, with the same cast that registered
// them, so that the address matches.
ConditionOrderWin::~ConditionOrderWin() {
  SaveSettings();
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    // The pushes end with the window, not only with its close.
    EndSubscription();
  }
}

// The time editor's default and the checks before sending both take the time here, so a clock set
// in clock_ rules both.
int ConditionOrderWin::Now() const { return clock_ ? clock_() : LocalHhmmss(); }

// ---- Construction ----

void ConditionOrderWin::Build() {
  // Five panels hold the controls, placed relative to their panel, so ToggleMore can move all the
  // bottom buttons by moving one panel. Labels are collected in statics_ for ApplyTheme to colour.
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto panel = [&](float y, float h) { return PlaceIn(client, new CFStaticCtrl(), kCondPanelX, y, kCondPanelWidth, h); };
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float h, std::uint8_t align) {
    return PlaceLabel(parent, statics_, text, x, y, w, h, align);
  };
  auto list = [&](VLCtrl* parent, int id, bool callback, std::initializer_list<const wchar_t*> items, float x,
                  float y, float w) {
    auto* l = new CFComboBoxCtrl(id, callback ? static_cast<ComboBoxSpi*>(this) : nullptr);
    for (const wchar_t* item : items) l->AddItem(item);
    l->SetListWidth(int(w));
    return PlaceIn(parent, l, x, y, w, 25);
  };
  auto box = [&](VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* b = new CFCheckBoxCtrl();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetOnClick(self, static_cast<VCOnMouse>(&ConditionOrderWin::OnBoxClick));
    b->SetOnDBClick(self, static_cast<VCOnMouse>(&ConditionOrderWin::OnBoxClick));
    return PlaceIn(parent, b, x, y, w, 25);
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float frame) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(frame);
    b->SetOnClick(self, static_cast<VCOnMouse>(&ConditionOrderWin::OnButton));
    return PlaceIn(parent, b, x, y, w, 25);
  };
  // Held as strings because their c_str() pointers go into two lists, one here and one in the stop
  // panel.
  const std::wstring last = GetLangText(1008), bid = GetLangText(70), ask = GetLangText(71);

  // Contract panel.
  CFStaticCtrl* contract = ui_.panels[0] = panel(50, 145);
  ui_.contractLabel = label(contract, 0, 0, 0, 160, 25, kCondWinAlignLeft);
  ui_.mainMarker = label(contract, 0, 160, 4, 25, 25, kCondWinAlignTop);
  ui_.priceBox = box(contract, 62, 0, 30, 100);
  ui_.kind = list(contract, kKindList, false, {last.c_str(), bid.c_str(), ask.c_str()}, 100, 30, 75);
  ui_.compare = list(contract, kCompareList, false, {L">=", L"<=", L">", L"<"}, 180, 30, 60);
  fields_[kTriggerField] = std::make_unique<PricePair>(contract, 246, 30, 120, 25);
  ui_.timeBox = box(contract, 65, 0, 55, 130);
  ui_.timeLabel = label(contract, 66, 130, 55, 65, 25, kCondWinAlignLeft);
  ui_.time = PlaceIn(contract, new CFTimeEditCtrl(false, true, 1), 195, 55, 70, 25);

  // Prices panel.
  CFStaticCtrl* prices = ui_.panels[1] = panel(135, 20);
  label(prices, 69, 0, 0, 40, 20, kCondWinAlignLeft);
  ui_.lastValue = label(prices, 0, 40, 0, 100, 20, kCondWinAlignLeft);
  ui_.bidLabel = label(prices, 70, 140, 0, 40, 20, kCondWinAlignLeft);
  ui_.bidValue = label(prices, 0, 180, 0, 100, 20, kCondWinAlignLeft);
  ui_.askLabel = label(prices, 71, 280, 0, 40, 20, kCondWinAlignLeft);
  ui_.askValue = label(prices, 0, 320, 0, 100, 20, kCondWinAlignLeft);

  // Order panel.
  CFStaticCtrl* order = ui_.panels[2] = panel(165, 160);
  // Buy covers 0 to 27 and sell starts at 26, so their frames, 1 wide, meet on one line.
  ui_.buy = button(order, 36, 0, 0, 27, 1);
  ui_.buy->SetTabStop(0);
  ui_.sell = button(order, 37, 26, 0, 26, 1);
  ui_.sell->SetTabStop(0);
  ui_.offset = list(order, kOffsetList, true, {GetLangText(18), GetLangText(19), GetLangText(1706), GetLangText(936)},
                    56, 0, 70);
  ui_.priceMode = list(order, kPriceModeList, true,
                       {GetLangText(72), GetLangText(6), GetLangText(5), GetLangText(7), GetLangText(8)}, 130, 0, 90);
  ui_.plus = label(order, 0, 220, 0, 10, 25, kCondWinAlignLeftMid);
  ui_.plus->SetText(L"+");
  ui_.plus->Hide();
  // The price field and the tick editor share the place at 230. ApplyPriceModeChoice gets both and
  // switches between them by price mode.
  fields_[kOrderField] = std::make_unique<PricePair>(order, 230, 0, 120, 25);
  ui_.ticks = PlaceSpin(order, 230, 0, 100, 1, -kCondWinTicksLimit, kCondWinTicksLimit, L"Ticks");
  ui_.ticks->Hide();
  ui_.ticksUnit = label(order, 9, 330, 0, 15, 25, kCondWinAlignLeftMid);
  ui_.ticksUnit->Hide();
  ui_.qty = PlaceSpin(order, 360, 0, 60, 1, 0, 0);
  label(order, 73, 420, 0, 20, 25, kCondWinAlignLeftMid);
  label(order, 1811, 0, 40, 65, 25, kCondWinAlignLeft);
  ui_.valid = list(order, kValidList, true, {GetLangText(1808), GetLangText(1809)}, 70, 40, 100);
  label(order, 1812, 0, 75, 65, 25, kCondWinAlignLeft);
  ui_.hedge = list(order, kHedgeList, true, {GetLangText(1814), GetLangText(1815)}, 70, 75, 100);

  // Stop panel (shown by More).
  CFStaticCtrl* stop = ui_.panels[3] = panel(265, 70);
  ui_.secondBox = box(stop, 1861, 0, 10, 100);
  ui_.kind2 = list(stop, kKind2List, false, {last.c_str(), bid.c_str(), ask.c_str()}, 100, 10, 75);
  ui_.compare2 = list(stop, kCompare2List, false, {L">=", L"<=", L">", L"<"}, 180, 10, 60);
  ui_.compare2->SetCurSel(1);
  fields_[kSecondField] = std::make_unique<PricePair>(stop, 246, 10, 120, 25);
  ui_.stopBox = box(stop, 1862, 0, 45, 100);
  ui_.stopKind = list(stop, kStopKindList, true, {GetLangText(39), GetLangText(52), GetLangText(38), GetLangText(1869)},
                      100, 45, 75);
  ui_.stopLabel = label(stop, 1903, 180, 45, 65, 25, kCondWinAlignRightMid);
  fields_[kStopField] = std::make_unique<PricePair>(stop, 246, 45, 120, 25);
  stop->Hide();

  // Buttons panel.
  CFStaticCtrl* buttons = ui_.panels[4] = panel(kCondWinButtonsY - 2, 90);
  ui_.more = button(buttons, 704, 0, 10, 67, 1);
  ui_.send = button(buttons, 75, 290, 10, 67, 1);
  ui_.close = button(buttons, 74, 377, 10, 67, 1);
  ui_.separator = PlaceIn(buttons, new VCGroupBox(), 0, 45, kCondPanelWidth, 1);
  ui_.separator->SetBoxStyle(VC_GROUPBOX_LINE);
  ui_.note = label(buttons, 134, 0, 55, kCondPanelWidth, 40, kCondWinAlignTop);
  ui_.note->SetWordWrap(true);
  ui_.note->SetFont(ThemeTextFormats::Get(2));
  // Right-aligned and ending at the panel's edge, so the underline runs
  // under the text rather than from the label's left end.
  ui_.link = label(buttons, 1838, kCondPanelWidth - 138, 75, 138, 15, kCondWinAlignRightMid);
  ui_.link->SetFont(ThemeTextFormats::Get(2));
  ui_.link->SetHyperlink(true);
  const D2D_SIZE_F linkSize = MeasureText(GetLangText(1838), ThemeTextFormats::Get(2), 1024, 25);
  // Right-aligned text of width 100 starts at 138 - 100 = 38, so the line runs from 38 to 138. For
  // text wider than the label the line starts at 0 instead of a negative place.
  const float linkFrom = linkSize.width < 138 ? 138 - linkSize.width : 0;
  ui_.link->SetUnderline(MakePoint2F(linkFrom, 14), MakePoint2F(138, 14));
  ui_.link->SetOnClick(self, static_cast<VCOnMouse>(&ConditionOrderWin::OnButton));

  // A last price of 0 counts as no price. displayPrices_ is read without the lock because
  // ShowPrices writes it from the posted message, not from the push callback.
  for (auto& field : fields_) {
    field->SetCommodity(&commodity_);
    field->SetFocusPrice([this](double& price) {
      if (displayPrices_.last == 0) return false;
      price = displayPrices_.last;
      return true;
    });
  }
  // The stop value is a distance for a trailing stop: never filled then.
  fields_[kStopField]->SetFocusPrice([this](double& price) {
    if (ui_.stopKind->GetCurSel() == 1 || displayPrices_.last == 0) return false;
    price = displayPrices_.last;
    return true;
  });
}

void ConditionOrderWin::LoadSettings() {
  // Restores the lists and then calls the handlers a click would call, so which controls show
  // follows from the restored choices. Missing keys give a buy order, a tick distance of 1 and the
  // first entry of these lists.
  const std::string& f = settingsPath_;
  CondWinSelectRemembered(ui_.kind, CondWinProfileIndex(f, "trigtype", 0), 3);
  CondWinSelectRemembered(ui_.compare, CondWinProfileIndex(f, "comparetype", 0), 4);
  buy_ = CondWinProfileIndex(f, "directtype", 1) != 0;
  CondWinSelectRemembered(ui_.offset, CondWinProfileIndex(f, "offsettype", 0), 4);
  ui_.ticks->SetValue(CondWinProfileIndex(f, "pricedot", 1));
  CondWinSelectRemembered(ui_.priceMode, CondWinProfileIndex(f, "pricetype", 0), 5);
  ui_.valid->SetCurSel(CondWinProfileIndex(f, "validtype", 0) != 0 ? 1 : 0);
  ui_.hedge->SetCurSel(CondWinProfileIndex(f, "hedgetype", 0) != 0 ? 1 : 0);
  const bool timeCondition = CondWinProfileIndex(f, "conditiontype", 0) != 0;
  ClickBox(timeCondition ? ui_.timeBox : ui_.priceBox);
  // Called directly so that the price field and the tick editor match the restored price mode.
  OnSelChange(kPriceModeList, ui_.priceMode->GetCurSel());
  // The second trigger and the stop start hidden whatever was used last, since their boxes are not
  // among the saved settings.
  for (Field field : {kSecondField, kStopField}) fields_[field]->Hide();
  ui_.kind2->Hide();
  ui_.compare2->Hide();
  ui_.stopKind->Hide();
  ui_.stopLabel->Hide();
}

void ConditionOrderWin::SaveSettings() {
  // Writes the same keys LoadSettings reads, so the two must change together. Quantity, prices,
  // the contract and the stop panel's choices are left out and start fresh with each window.
  const std::string& f = settingsPath_;
  auto put = [&](const char* key, int value) {
    platform::ProfileWriteString(f, kCondSection, key, std::to_string(value).c_str());
  };
  put("trigtype", ui_.kind->GetCurSel());
  put("comparetype", ui_.compare->GetCurSel());
  put("directtype", buy_ ? 1 : 0);
  put("offsettype", ui_.offset->GetCurSel());
  put("pricedot", ui_.ticks->GetValue());
  put("pricetype", ui_.priceMode->GetCurSel());
  put("validtype", ui_.valid->GetCurSel());
  put("hedgetype", ui_.hedge->GetCurSel());
  put("conditiontype", ui_.priceBox->GetChecked() ? 0 : 1);
}

// ---- Colours ----

void ConditionOrderWin::ApplyTheme() {
  D3DCOLORVALUE back{}, frame{};
  GetBkColor(back);
  GetFrameColor(frame);
  titleCtrl_->SetBgColor(back);
  for (CFStaticCtrl* p : ui_.panels) p->SetBkColor(back);
  ui_.separator->SetBackColor(back, VC_CTRL_STATUS(4));
  ui_.separator->SetFrameColor(frame, VC_CTRL_STATUS(4));
  ApplyStaticTheme(statics_.data(), int(statics_.size()));
  CFCheckBoxCtrl* boxes[] = {ui_.priceBox, ui_.timeBox, ui_.secondBox, ui_.stopBox};
  ApplyCheckBoxTheme(boxes, 4);
  CFSpinDouEditCtrl* decimals[kFieldCount];
  CFFractEdit* fractions[kFieldCount];
  for (int f = 0; f < kFieldCount; ++f) decimals[f] = fields_[f]->Decimal(), fractions[f] = fields_[f]->Fraction();
  ApplySpinDouEditTheme(decimals, kFieldCount);
  ApplyFractEditTheme(fractions, kFieldCount);
  VCSpinEdit* spins[] = {ui_.ticks, ui_.qty};
  ApplySpinEditTheme(spins, 2);
  CFComboBoxCtrl* lists[] = {ui_.kind,  ui_.compare, ui_.offset,   ui_.priceMode, ui_.valid,
                             ui_.hedge, ui_.kind2,   ui_.compare2, ui_.stopKind};
  ApplyComboBoxTheme(lists, 9);
  // Buy and sell are not in this list: ApplyDirectionColours paints them by the chosen side.
  VCPanel* buttons[] = {ui_.more, ui_.send, ui_.close};
  ApplyButtonTheme(buttons, 3);
  CFTimeEditCtrl* times[] = {ui_.time};
  ApplyTimeEditTheme(times, 1);
  // These three labels get their own colours only after ApplyStaticTheme has coloured the labels
  // in general; in the reverse order it would paint over them.
  ui_.bidLabel->SetTextColor(ThemeColors::Color(kCondWinBuyEntry));
  ui_.askLabel->SetTextColor(ThemeColors::Color(kCondWinSellEntry));
  ui_.link->SetTextColor(ThemeColors::CachedSkin() == 2 ? MakeColorF(0xC8C8EE) : MakeColorF(0x0000EE));
  ui_.buy->SetFrameColor(frame, VC_CTRL_STATUS(4));
  ui_.sell->SetFrameColor(frame, VC_CTRL_STATUS(4));
  ApplyDirectionColours();
  RedrawLater();
}

// Paints the chosen side in its own colour with white text and the other side in the window's
// colours. The buttons keep no state of their own: buy_ holds the direction, so this must run
// after each change of it.
void ConditionOrderWin::ApplyDirectionColours() {
  D3DCOLORVALUE back{}, text{};
  GetBkColor(back);
  GetTextColor(text);
  const D3DCOLORVALUE white = MakeColorF(0xFFFFFF);
  VCButton* on = buy_ ? ui_.buy : ui_.sell;
  VCButton* off = buy_ ? ui_.sell : ui_.buy;
  on->SetBackColor(ThemeColors::Color(buy_ ? kCondWinBuyEntry : kCondWinSellEntry), VC_CTRL_STATUS(4));
  on->SetTextColor(white, VC_CTRL_STATUS(4));
  off->SetBackColor(back, VC_CTRL_STATUS(4));
  off->SetTextColor(text, VC_CTRL_STATUS(4));
  ui_.buy->RedrawLater();
  ui_.sell->RedrawLater();
}

// ---- Account, contract, showing ----

void ConditionOrderWin::SetAccount(const korvane::TAutoOrderUser& user) {
  std::memcpy(&account_, &user, sizeof account_);
  RefreshTitle();
}

// A negative state leaves out the account number and adds text 1921 alone. Otherwise the number is
// shown, followed by text 1920 for state 1 and text 1921 for any other.
void ConditionOrderWin::RefreshTitle() {
  std::wstring title = GetLangText(kCondTitleText);
  const int state = AccountCloudState(link_, account_.UserNo, account_.Sign);
  if (state >= 0) title += L"   " + GbkToWString(FixedText(account_.UserNo)) + GetLangText(state == 1 ? 1920 : 1921);
  else title += GetLangText(1921);
  SetTitle(title.c_str());
  SetCaption(title.c_str());
  titleCtrl_->RedrawLater();
}

// Loads only while the window shows; a hidden one just remembers the code for ShowWin or
// ToggleShow. Those two pass contract_'s own buffer, so the copy in given is made before contract_
// changes. Null counts as empty, and codes are cut at 100 characters.
void ConditionOrderWin::UpdateContract(const char* contractId) {
  const std::string given = contractId != nullptr ? std::string(contractId).substr(0, 100) : std::string();
  contract_ = given;
  if (IsShow() != 0) LoadContract();
}

// Shows first, because UpdateContract loads nothing for a hidden window.
void ConditionOrderWin::ShowWin() {
  ShowDlg();
  UpdateContract(contract_.c_str());
}

// Hiding here keeps the subscription, unlike HideDlg, so prices stay current while the window is
// away. Showing loads the contract again, since another one may have been given meanwhile.
void ConditionOrderWin::ToggleShow() {
  if (IsShow() != 0) {
    VLForm::Hide();  // the pushes go on
    return;
  }
  Show();
  UpdateContract(contract_.c_str());
}

void ConditionOrderWin::HideDlg() {
  EndSubscription();
  VLForm::Hide();
}

// Clears the state under the lock but sends the request after releasing it, so a push waiting for
// the lock cannot hold up the request. Once subscribing_ is false, pushes still on their way are
// dropped. The old value is kept in running, so a hide followed by destruction sends Req6513 only
// once.
void ConditionOrderWin::EndSubscription() {
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    running = subscribing_;
    subscribing_ = false;
    subscribed_.clear();
  }
  if (running && link_ != nullptr) link_->Req6513();
}

void ConditionOrderWin::LoadContract() {
  if (link_ == nullptr) return;
  // A local copy, so commodity_ changes only for a contract that was found.
  TCommodityCopy found;
  if (!CopyContractCommodity(link_, contract_.c_str(), found)) {
    contract_.clear();
    return;
  }
  {
    // Set before Req6510 goes out, because a push may follow at once and OnCommonNtf6512 drops
    // those that do not match subscribed_.
    std::lock_guard<std::mutex> guard(lock_);
    subscribed_ = contract_;
    subscribing_ = true;
  }
  link_->Req6510(contract_.c_str());
  ShowContractLabel(link_, contract_, ui_.contractLabel, ui_.mainMarker, ThemeTextFormats::GetText13());
  commodity_ = found;
  // Typed prices are cleared on each load, even when the same contract comes back after a hide.
  for (auto& field : fields_) {
    field->ApplySteps();
    field->Clear();
  }
  // Visibility is worked out again from the boxes, the price mode and the stop panel, so that
  // after the two calls above only the fields in use show.
  ui_.priceBox->GetChecked() ? fields_[kTriggerField]->Show() : fields_[kTriggerField]->Hide();
  ui_.priceMode->GetCurSel() == 0 ? fields_[kOrderField]->Show() : fields_[kOrderField]->Hide();
  const bool more = ui_.panels[3]->IsShow() != 0;
  more && ui_.secondBox->GetChecked() ? fields_[kSecondField]->Show() : fields_[kSecondField]->Hide();
  more && ui_.stopBox->GetChecked() ? fields_[kStopField]->Show() : fields_[kStopField]->Hide();
  const char cover = commodity_.CoverMode();
  // A commodity without offsets gets both lists disabled with text 86; with offsets, a list that
  // has no selection goes to its first entry. A zero cover mode leaves the lists as they are.
  if (cover != '\0') {
    const bool offset = HasOffset(cover);
    for (CFComboBoxCtrl* list : {ui_.offset, ui_.hedge}) {
      list->SetEnabled(offset ? 1 : 0);
      if (!offset) list->SetText(GetLangText(86));
      else if (list->GetCurSel() < 0) list->SetCurSel(0);
    }
  }
  ui_.offset->RedrawLater();
  ui_.hedge->RedrawLater();
  ui_.panels[0]->RedrawLater();
  RedrawLater();
}

// ---- Prices ----

void ConditionOrderWin::OnCommonNtf6512(const void* body) {
  // Does no more than copy and post, leaving the controls to ShowPrices. A push for an earlier
  // contract fails the test against subscribed_. If several pushes come before the message is
  // handled, each overwrites sharedPrices_ and only the newest is shown.
  if (body == nullptr) return;
  const auto* prices = static_cast<const korvane::TContractPrices*>(body);
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!subscribing_ || FixedText(prices->ContractNo) != subscribed_) return;
    std::memcpy(&sharedPrices_, prices, sizeof sharedPrices_);
  }
  PostUserMsg(kCondMsgPrices, 0, 0);
}

void ConditionOrderWin::ShowPrices() {
  // Copies under the lock and formats outside it, so the text work does not hold up the next push.
  korvane::TContractPrices copy;
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::memcpy(&copy, &sharedPrices_, sizeof copy);
  }
  // Slots 0, 1 and 2 are last, bid and ask, the same order as the labels below.
  displayPrices_.last = copy.Slots[0].Value;
  displayPrices_.bid = copy.Slots[1].Value;
  displayPrices_.ask = copy.Slots[2].Value;
  CFStaticCtrl* labels[3] = {ui_.lastValue, ui_.bidValue, ui_.askValue};
  for (int i = 0; i < 3; ++i) {
    const korvane::TContractPriceSlot& slot = copy.Slots[i];
    const std::string text = slot.Present != 0 ? FormatPrice(slot.Value, commodity_.Core, 0) : std::string();
    labels[i]->SetText(Utf8ToWString(text).c_str());
  }
}

void ConditionOrderWin::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kCondMsgPrices) ShowPrices();
  else if (id == 1027) RefreshTitle();
}

// ---- The trader's input ----

void ConditionOrderWin::OnBoxClick(void* sender, unsigned short, int, int) {
  ClickBox(static_cast<CFCheckBoxCtrl*>(static_cast<VCBaseCtrl*>(sender)));
}

// The price and time boxes act as a pair: the one passed in ends up checked whatever the click did
// to it, so clicking the checked box again cannot leave both off. The other two boxes are only
// read, never changed, which lets ToggleMore call this to bring their controls in line.
void ConditionOrderWin::ClickBox(CFCheckBoxCtrl* box) {
  if (box == ui_.priceBox || box == ui_.timeBox) {
    const bool price = box == ui_.priceBox;
    ui_.priceBox->SetChecked(price ? 1 : 0);
    ui_.timeBox->SetChecked(price ? 0 : 1);
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.kind, ui_.compare}) price ? c->Show() : c->Hide();
    price ? fields_[kTriggerField]->Show() : fields_[kTriggerField]->Hide();
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.timeLabel, ui_.time}) price ? c->Hide() : c->Show();
    ui_.priceMode->SetEnabled(1);
    // The editor is set to the current time whenever the time trigger is chosen, replacing an
    // earlier entry.
    if (!price) {
      const int now = Now();
      ui_.time->SetTimeValue(now);
    }
  } else if (box == ui_.secondBox) {
    const bool on = ui_.secondBox->GetChecked() != 0;
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.kind2, ui_.compare2}) on ? c->Show() : c->Hide();
    on ? fields_[kSecondField]->Show() : fields_[kSecondField]->Hide();
  } else if (box == ui_.stopBox) {
    const bool on = ui_.stopBox->GetChecked() != 0;
    for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{ui_.stopKind, ui_.stopLabel}) on ? c->Show() : c->Hide();
    on ? fields_[kStopField]->Show() : fields_[kStopField]->Hide();
  }
  RedrawLater();
}

void ConditionOrderWin::OnSelChange(int id, int index) {
  if (id == kOffsetList) {
    if (index == 0) {
      ui_.stopBox->SetEnabled(1);
    } else {
      // Only entry 0, the opening order, can carry a stop. For the others the box is cleared as
      // well as disabled, because Inputs looks at the check mark alone.
      ui_.stopBox->SetChecked(0);
      ui_.stopBox->SetEnabled(0);
      ui_.stopKind->Hide();
      ui_.stopLabel->Hide();
      fields_[kStopField]->Hide();
      RedrawLater();
    }
  } else if (id == kPriceModeList) {
    ApplyPriceModeChoice(index, *fields_[kOrderField], {ui_.plus, ui_.ticks, ui_.ticksUnit});
    RedrawLater();
  } else if (id == kStopKindList) {
    ApplyStopKindChoice(index, ui_.stopLabel, *fields_[kStopField]);
  }
}

void ConditionOrderWin::ClickDirection(bool buy) {
  buy_ = buy;
  ApplyDirectionColours();
}

void ConditionOrderWin::ToggleMore() {
  const bool shown = ui_.panels[3]->IsShow() != 0;
  if (shown) {
    // Opening and closing move the buttons between 267 and 337, a step of 70 that equals the stop
    // panel's height. Closing leaves the boxes checked, so opening the panel again brings the same
    // fields back.
    ui_.panels[3]->Hide();
    ui_.more->SetText(GetLangText(1863));
    ui_.panels[4]->SetPos(kCondPanelX, kCondWinButtonsY);
    SetSize(kCondWidth, kCondHeight);
  } else {
    ui_.panels[3]->Show();
    // The stop panel's fields as their boxes left them.
    ClickBox(ui_.secondBox);
    ClickBox(ui_.stopBox);
    ui_.more->SetText(GetLangText(1864));
    ui_.panels[4]->SetPos(kCondPanelX, kCondWinButtonsTallY);
    SetSize(kCondWidth, kCondTallHeight);
  }
  RedrawLater();
}

void ConditionOrderWin::ClickLink() {
  if (auto* shell = GetServices().mainShell) shell->OpenLinkHelp();
}

void ConditionOrderWin::OnButton(void* sender, unsigned short, int, int) {
  if (sender == ui_.buy) ClickDirection(true);
  else if (sender == ui_.sell) ClickDirection(false);
  else if (sender == ui_.more) ToggleMore();
  else if (sender == ui_.send) SendConditionOrder();
  else if (sender == ui_.close) HideDlg();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.link)) ClickLink();
}

// ---- Sending ----

TConditionInputs ConditionOrderWin::Inputs() const {
  // Hands over raw list positions and box states, where the modify dialog gives codes. Boxes
  // checked in a hidden stop panel are passed as they are, with stopPanelShown beside them.
  TConditionInputs in;
  in.account = account_;
  in.contract = contract_;
  in.commodity = commodity_;
  in.buy = buy_;
  in.offsetChoice = ui_.offset->GetCurSel();
  in.priceModeChoice = ui_.priceMode->GetCurSel();
  in.orderPrice = fields_[kOrderField]->Value();
  in.ticks = std::wcstod(CondWinSpinText(ui_.ticks).c_str(), nullptr);
  const int qty = ui_.qty->GetValue();
  // A negative quantity becomes 0 instead of wrapping to a huge unsigned number.
  in.qty = qty > 0 ? std::uint32_t(qty) : 0;
  in.validChoice = ui_.valid->GetCurSel();
  in.hedgeChoice = ui_.hedge->GetCurSel();
  in.priceCondition = ui_.priceBox->GetChecked() != 0;
  in.triggerKind = ui_.kind->GetCurSel();
  in.compare = ui_.compare->GetCurSel();
  in.triggerPrice = fields_[kTriggerField]->Value();
  // The digits are split in pairs: 143005 gives 143005 / 10000 = 14, 1430 % 100 = 30 and 143005 %
  // 100 = 5.
  const int hhmmss = ui_.time->GetTimeValue();
  in.hour = hhmmss / 10000;
  in.minute = hhmmss / 100 % 100;
  in.second = hhmmss % 100;
  in.stopPanelShown = ui_.panels[3]->IsShow() != 0;
  in.secondTrigger = ui_.secondBox->GetChecked() != 0;
  in.triggerKind2 = ui_.kind2->GetCurSel();
  in.compare2 = ui_.compare2->GetCurSel();
  in.triggerPrice2 = fields_[kSecondField]->Value();
  in.stopOrder = ui_.stopBox->GetChecked() != 0;
  in.stopKind = ui_.stopKind->GetCurSel();
  in.stopValue = fields_[kStopField]->Value();
  return in;
}

int ConditionOrderWin::SendConditionOrder() {
  // The prompts get the main form as their owner, not this window; without a main shell the owner
  // is null.
  VLForm* owner = nullptr;
  if (auto* shell = GetServices().mainShell) owner = shell->GetMainForm();
  TConditionEnv env;
  env.link = link_;
  BoxPrompts(owner, env.prompts, env.askCode);
  env.sessions = LinkSessionPoints(link_);
  env.now = Now();
  // The checks use the prices on display, taken over by the last ShowPrices, and not a newer push
  // still waiting.
  env.prices = displayPrices_;
  env.sent = [this]() {
    VLForm::Hide();  // the pushes go on
    if (auto* clickTrader = GetServices().clickTrader) clickTrader->ToggleOrderWindow();
  };
  // Qualified because inside the class the plain name means this method.
  return autoorder::SendConditionOrder(Inputs(), env);
}

void RegisterConditionOrderWindow() {
  // A width or height of 0 or less takes the window's default, and title text 0 takes text 44.
  // SetAccount later replaces the title through RefreshTitle.
  SetWindowFactory(Window::kCondition, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new ConditionOrderWin(args.owner);
    window->SetSize(args.width > 0 ? args.width : kCondWidth, args.height > 0 ? args.height : kCondHeight);
    window->SetTitleButton(0xE604, false);
    window->SetTitle(GetLangText(args.titleText != 0 ? args.titleText : kCondTitleText));
    window->SetCaption(GetLangText(args.titleText != 0 ? args.titleText : kCondTitleText));
    return window;
  });
}

}  // namespace autoorder
