/*
 * Fills and draws one row of controls per spread leg and turns what the user leaves in them into
 * the spread and leg part of an order request. SetSpread copies a configuration and a side,
 * FillRows loads the rows from that copy, and FillLegRequest later takes contracts, directions and
 * names from the copy but price kind, offset, chase, quantity and hedge from the controls. The
 * side of the whole spread is kept apart from the leg directions and combined with them just for
 * captions and colours. SetDirection changes that side alone, so RefreshLegs has to follow before
 * the rows show it.
 */
#include "SpreadPanels.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "Lists.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCButton.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr int kLegsTypeChoice = 1039;
constexpr const char* const kLegsLetters[4] = {"A", "B", "C", "D"};
// Box index -> request letter; the stored kind (0 L, 1 M, 2 Q, 3 m) -> index.
constexpr char kLegsPriceLetters[4] = {'M', 'Q', 'L', 'm'};
constexpr int kLegsMarketIndex = 3;

std::wstring LegsText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Example: stored kind 1 selects box 0, which kLegsPriceLetters sends as 'M'. An unknown kind
// falls back to box 2, the same as kind 0, so the box always has a selection.
int LegsBoxIndexOfStored(std::uint8_t kind) {
  switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 0: return 2;
    case 3: return 3;
    default: return 2;
  }
}

// A null control and a text without a leading number both read as 0; "12x" reads as 12.
template <class Ctrl>
int LegsIntText(const Ctrl* ctrl) {
  wchar_t text[64] = {};
  if (ctrl != nullptr) ctrl->GetText(text, 63);
  return int(std::wcstol(text, nullptr, 10));
}

template <class Ctrl>
std::wstring LegsTextOf(const Ctrl* ctrl) {
  wchar_t text[128] = {};
  if (ctrl != nullptr) ctrl->GetText(text, 127);
  return text;
}

std::wstring LegsIntToText(long long v) { return std::to_wstring(v); }

// The contract's display name (GBK in ClientLink) for a caption.
std::wstring LegsContractName(const char* code) {
  // No link, no code and a failed lookup all give an empty name, so a caption then ends after the
  // side.
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || code == nullptr || code[0] == '\0') return L"";
  char name[101] = {};
  if (link->GetContractDisplayName(code, name) == 0) return L"";
  name[100] = '\0';
  std::wstring wide = platform::ToWide(name);
  if (wide.size() > 101) wide.resize(101);
  return wide;
}

// One result is not enough: the entry's own number must also equal the code, otherwise the answer
// is null. FillLegRequest depends on this, because it multiplies by the tick size of the contract
// found.
const korvane::TContractEntry* LegsFindLegContract(const char* code) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || code == nullptr || code[0] == '\0') return nullptr;
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", code, &found, 1, false) != 1 || found == nullptr) return nullptr;
  return std::strncmp(found->ContractNo, code, sizeof found->ContractNo) == 0 ? found : nullptr;
}

bool LegsRiseFallSwapped() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr && shell->GetOption(3) == 1;
}

// The call for all states comes first and the narrower ones then replace it for normal and
// disabled; placed last, it would overwrite them.
void LegsFrameEdit(korvane::kit::TNumberEdit* edit) {
  edit->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_ALL);
  edit->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_NORMAL);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  edit->SetBackColor(Theme(FrameColor), VC_STATUS_DISABLE);
}

}  // namespace

TSpdOrderView::TSpdOrderView() {
  BuildRows();
  // Items go in by box index, because CurSel is later used directly as the index into
  // kLegsPriceLetters.
  for (LegRow& r : rows_)
    for (int i = 0; i < 4; ++i)
      r.priceType->AddItem(TMouseLang::GetText("SpdType", i).c_str(), std::uint64_t(i), L"");
  // The rest of the configuration is still zero, including the spread key, so FillLegRequest
  // leaves the request alone until SetSpread has loaded a spread.
  config_.LegCount = 2;
  config_.LegDirection[0] = 'B';
  config_.LegDirection[1] = 'S';
  FillRows(true);
  ApplyLegColours();
}

// Creates the controls of all kMaxLegs rows once. Later code only shows, hides and refills them,
// so the pointers in rows_ can be used without a null check, even for legs the spread lacks.
void TSpdOrderView::BuildRows() {
  auto* self = static_cast<VCCallback*>(this);
  const auto keyStep = static_cast<VCOnKeyDown>(&TSpdOrderView::OnEditKey);
  for (LegRow& r : rows_) {
    r.row = new VCBaseCtrl();
    AddChild(r.row);
    r.caption = NewLabel(r.row, L"", 13, 700);
    r.priceType = NewComBox(r.row);
    r.priceType->Owner = this;
    r.plus = NewLabel(r.row, L"+", 14, 400);
    r.tick = new korvane::kit::TSpinEdit(13);
    r.row->AddChild(r.tick);
    // The offset is signed: a negative number of ticks reaches the request as a negative price
    // difference.
    r.tick->Edit->AllowMinus = true;
    r.tick->Edit->MinValue = -9999;
    r.tick->Edit->MaxValue = 9999;
    r.tick->Edit->RangeCheck = 1;
    r.tick->SetText(L"0");
    r.chase = NewCheck(r.row, LegsText(191).c_str());
    r.chaseTicks = NewNumberEdit(r.row);
    r.chaseTicks->SetText(L"0");
    r.chaseTicks->SetOnKeyDown(self, keyStep);
    // "Qty": the settings pages' "Default lots" does not fit the 34-wide place.
    r.quantityLabel = NewLabel(r.row, LegsText(183).c_str(), 14, 400);
    r.quantity = NewNumberEdit(r.row);
    r.quantity->MaxValue = 99999999;
    r.quantity->SetText(L"1");
    r.quantity->SetOnKeyDown(self, keyStep);
    // The button starts with text 189, which FillLegRequest sends as 'T'.
    r.hedge = NewTextButton(r.row, LegsText(189).c_str(), 12);
    r.hedge->SetOnClick(self, static_cast<VCOnMouse>(&TSpdOrderView::OnHedgeButtonClick));
  }
}

// The chase and quantity boxes of every row share this handler; sender tells which one to step.
void TSpdOrderView::OnEditKey(void* sender, unsigned char& vkey, unsigned int&) {
  korvane::kit::ArrowKeyStep(static_cast<VCBaseCtrl*>(sender), vkey);
}

// Keeps the stored count within 0 to 4 so that loops over rows_ and the per-leg arrays stay in
// range: a count of 6 gives 4. The local copy matters because std::clamp takes references, which
// should not bind to a packed field.
int TSpdOrderView::LegCount() const {
  const std::int64_t legs = config_.LegCount;  // packed: read once
  return int(std::clamp<std::int64_t>(legs, 0, kMaxLegs));
}

// Selling the spread reverses each leg: a leg stored as 'B' becomes 'S' when direction_ is 'S',
// and the other way round. Any stored value but 'B' counts as a sell. The leg must be within 0 to
// 3.
char TSpdOrderView::EffectiveDirection(int leg) const {
  const bool ownBuy = config_.LegDirection[leg] == 'B';
  const bool buy = direction_ == 'B' ? ownBuy : !ownBuy;
  return buy ? 'B' : 'S';
}

// The shell option exchanges the two tints without touching the side: with it on, a bought leg is
// painted in SellTint.
D3DCOLORVALUE TSpdOrderView::LegColour(int leg) const {
  const bool buy = EffectiveDirection(leg) == 'B';
  const bool first = LegsRiseFallSwapped() ? !buy : buy;
  return first ? PageTheme(BuyTint) : PageTheme(SellTint);
}

// Replaces whatever the user had entered with the stored settings. The side must be set before
// FillRows, which puts it into the captions; any value but 'S' is taken as 'B'.
void TSpdOrderView::SetSpread(const korvane::TSpreadConfig& config, char direction) {
  config_ = config;
  direction_ = direction == 'S' ? 'S' : 'B';
  FillRows(true);
  ApplyLegColours();
  RedrawLater();
}

void TSpdOrderView::SetDirection(char direction) { direction_ = direction == 'S' ? 'S' : 'B'; }

// Passing false keeps the user's entries and renews only captions and row visibility.
void TSpdOrderView::RefreshLegs() {
  FillRows(false);
  ApplyLegColours();
  RedrawLater();
}

void TSpdOrderView::ApplyColours() {
  ApplyLegColours();
  RedrawLater();
}

void TSpdOrderView::SetOrderType(int typeCode) { SetTriggerType(typeCode); }

// The hedge button is not filled from the configuration, so its choice carries over from one
// spread to the next.
void TSpdOrderView::FillRows(bool withSettings) {
  const int legs = LegCount();
  for (int leg = 0; leg < kMaxLegs; ++leg) {
    LegRow& r = rows_[leg];
    if (leg >= legs) {
      r.row->Hide();
      continue;
    }
    r.row->Show();
    // The zeroed buffer makes sure the copied code is followed by a terminator even if it fills
    // its field.
    char code[102] = {};
    std::memcpy(code, config_.LegContract[leg], sizeof config_.LegContract[leg]);
    const std::wstring side = LegsText(EffectiveDirection(leg) == 'B' ? 187 : 188);
    std::wstring caption = platform::ToWide(kLegsLetters[leg]) + L":" + side + L" " + LegsContractName(code);
    r.caption->SetText(caption.c_str());
    if (!withSettings) continue;
    const int index = LegsBoxIndexOfStored(config_.LegCode[leg]);
    r.priceType->SetCurSel(index);
    // Box index 3 takes no offset. OnMessage applies the same rule when the user changes the box,
    // so the two must stay in step.
    r.tick->SetEnabled(index != kLegsMarketIndex);
    r.tick->SetText(LegsIntToText(config_.LegNumber[leg]).c_str());
    r.chase->SetChecked(config_.LegFlag[leg] != 0);
    r.chaseTicks->SetText(LegsIntToText(config_.LegNumber2[leg]).c_str());
    const std::int64_t quantity = config_.LegValue[leg];  // packed: read once
    r.quantity->SetText(LegsIntToText(quantity).c_str());
  }
}

// Colours hidden rows too, so a row that appears later already has the current theme. Within a row
// the calls for all states come before those for a single state, which would otherwise be lost.
void TSpdOrderView::ApplyLegColours() {
  const D3DCOLORVALUE text = PageTheme(PageText);
  for (int leg = 0; leg < kMaxLegs; ++leg) {
    LegRow& r = rows_[leg];
    const D3DCOLORVALUE colour = LegColour(leg);
    r.row->SetBackColor(colour);
    // The check box and the hedge button lie on the row, so they get its tint as their own
    // background.
    r.chase->BoxBack = colour;
    r.hedge->SetBackColor(colour, VC_STATUS_ALL);
    for (VCLabel* label : {static_cast<VCLabel*>(r.caption), static_cast<VCLabel*>(r.plus),
                           static_cast<VCLabel*>(r.quantityLabel)})
      label->SetTextColor(text, VC_STATUS_ALL);
    r.chase->SetTextColor(text, VC_STATUS_ALL);
    r.chase->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
    r.hedge->SetTextColor(text, VC_STATUS_ALL);
    r.hedge->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    r.priceType->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    r.priceType->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    r.priceType->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
    r.priceType->SetTextColor(text, VC_STATUS_ALL);
    for (korvane::kit::TNumberEdit* edit : {r.chaseTicks, r.quantity}) {
      edit->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
      edit->SetTextColor(text, VC_STATUS_ALL);
      edit->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
      LegsFrameEdit(edit);
    }
    // The shared spin colours come first; the page's colours below then replace part of them.
    ApplySpinColors(r.tick);
    r.tick->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    r.tick->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
    r.tick->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
    r.tick->Edit->SetTextColor(text, VC_STATUS_ALL);
    r.tick->Edit->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  }
  RedrawLater();
}

void TSpdOrderView::SetTriggerType(int type) {
  triggerType_ = type;
  for (int leg = 0; leg < kMaxLegs; ++leg) {
    // Type 6 switches off chase on leg 1, shown as B; a type outside 5 to 8 leaves all four on.
    // The check mark itself is not cleared, so FillLegRequest tests the enabled state as well.
    const bool enabled = type != leg + 5;
    rows_[leg].chase->SetEnabled(enabled);
    rows_[leg].chaseTicks->SetEnabled(enabled);
  }
  RedrawLater();
}

void TSpdOrderView::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != kLegsTypeChoice) return;
  for (LegRow& r : rows_) {
    // The message carries the address of the combo box in w, which identifies the row; an address
    // that matches no row is ignored.
    if (reinterpret_cast<std::int64_t>(r.priceType) != w) continue;
    r.tick->SetEnabled(r.priceType->CurSel != kLegsMarketIndex);
    r.tick->Redraw();
    return;
  }
}

// The button's text is the only record of the choice, and FillLegRequest compares the same text.
// Texts 189 and 190 must therefore differ in every language.
void TSpdOrderView::OnHedgeButtonClick(void* sender, unsigned short, int, int) {
  auto* button = static_cast<VCButton*>(sender);
  if (button == nullptr) return;
  const std::wstring speculate = LegsText(189);
  button->SetText(LegsTextOf(button) == speculate ? LegsText(190).c_str() : speculate.c_str());
  button->RedrawLater();
}

bool TSpdOrderView::FillRequest(korvane::TExt1InsertReq& request) { return FillLegRequest(request); }

bool TSpdOrderView::FillLegRequest(korvane::TExt1InsertReq& request) {
  // Without a spread key there is nothing to add: the request stays as it was and true lets it go
  // on.
  if (config_.SpreadKey[0] == '\0') return true;
  std::memcpy(request.Text42, config_.SpreadKey, sizeof request.Text42);
  static_assert(sizeof request.LegText == sizeof config_.LegContract);
  std::memcpy(request.LegText, config_.LegContract, sizeof request.LegText);
  static_assert(sizeof request.Text547 == sizeof config_.Formula);
  std::memcpy(request.Text547, config_.Formula, sizeof request.Text547);
  const int legs = LegCount();
  request.LegCount = std::uint32_t(legs);
  // Leg directions go out as stored, not reversed, since Direct carries the spread's side. Selling
  // a B/S spread sends B, S and Direct 'S'.
  std::memcpy(request.LegByte1, config_.LegDirection, sizeof request.LegByte1);
  request.PriceDecimals = config_.ByteValue;
  // The spread's name is 51 bytes; the request's field is 101: the rest stays 0.
  std::memset(request.Text678, 0, sizeof request.Text678);
  std::memcpy(request.Text678, config_.SpreadName, sizeof config_.SpreadName);
  request.Direct = std::uint8_t(direction_);
  request.Byte825 = '0';
  request.PriceSide = direction_ == 'B' ? 'A' : 'B';

  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // Starts zeroed, so without a link the price way reads 0, which permits chase with an interval
  // of 0.
  korvane::TAdvancedCfg seek{};
  if (link != nullptr) link->GetConfigBlock(4, &seek);

  for (int leg = 0; leg < legs; ++leg) {
    const LegRow& r = rows_[leg];
    char code[102] = {};
    std::memcpy(code, config_.LegContract[leg], sizeof config_.LegContract[leg]);
    const korvane::TContractEntry* contract = LegsFindLegContract(code);
    // A contract without a commodity gives a tick of 0, so its price offsets become 0.
    const double tick = contract != nullptr && contract->Commodity != nullptr ? contract->Commodity->Core.TickSize : 0;
    request.LegValue1[leg] = r.quantity->Value();
    request.LegByte3[leg] = LegsTextOf(r.hedge) == LegsText(189) ? 'T' : 'B';
    const int index = r.priceType->CurSel;
    if (index >= 0 && index < 4) request.LegByte4[leg] = std::uint8_t(kLegsPriceLetters[index]);
    // Ticks become a price difference here: an offset of 3 with a tick size of 0.2 gives 0.6. If
    // the contract is not found, the field keeps what the caller put there.
    if (contract != nullptr) request.LegValue2[leg] = r.tick->GetInt() * tick;
    request.LegByte5[leg] = '0';
    // The rest of the loop concerns chase only. A marked but disabled box counts as no chase,
    // which covers the leg named by the trigger type.
    if (!r.chase->GetEnabled() || !r.chase->GetChecked()) continue;
    korvane::TAssistOrderRow settings{};
    if (link != nullptr) link->GetConfigValue(3, code, &settings);
    // The chase price kind comes from the settings stored for this contract, not from the row;
    // without a link it is 'L'.
    request.LegByte7[leg] = settings.Value1 == 1 ? 'M' : settings.Value1 == 2 ? 'Q' : 'L';
    if (contract != nullptr) {
      request.LegValue3[leg] = LegsIntText(r.chaseTicks) * tick;
      request.LegValue4[leg] = settings.Value3 * tick;
    }
    // Checked only for legs that chase, so a spread without chase is never refused here. By now
    // the request is partly filled, and the caller has to drop it.
    if (seek.uiOpenAssistPriceWay != 0) return false;
    request.AddInterval = std::int32_t(seek.uiOpenAssistSpaceSec);
  }
  return true;
}

void TSpdOrderView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  const int legs = LegCount();
  // Paints the strips behind the rows: leg 1 covers 46 to 92. Space below the last leg keeps the
  // page colour.
  for (int leg = 0; leg < legs; ++leg)
    painter.FillRect({0, kRowHeight * float(leg), w, kRowHeight * float(leg) + kRowHeight}, LegColour(leg));
}

void TSpdOrderView::MsgSize(float w, float) {
  struct Place {
    float x, width;
  };
  // Each entry belongs to the control at the same index in ctrls below, so both lists must change
  // together. Places are fixed and end at 471 + 25 = 496; only the row itself follows the width of
  // the view.
  static constexpr Place kPlaces[9] = {{8, 111},  {134, 75}, {209, 10}, {219, 45}, {275, 58},
                                        {334, 39}, {386, 34}, {420, 39}, {471, 25}};
  for (int leg = 0; leg < kMaxLegs; ++leg) {
    LegRow& r = rows_[leg];
    r.row->SetPos(0, kRowHeight * float(leg));
    r.row->SetSize(std::max(0.0f, w), kRowHeight);
    VCBaseCtrl* ctrls[9] = {r.caption, r.priceType, r.plus,     r.tick,  r.chase,
                            r.chaseTicks, r.quantityLabel, r.quantity, r.hedge};
    for (int i = 0; i < 9; ++i) {
      ctrls[i]->SetPos(kPlaces[i].x, 10);
      ctrls[i]->SetSize(kPlaces[i].width, 25);
    }
  }
}

}  // namespace clicktrader
