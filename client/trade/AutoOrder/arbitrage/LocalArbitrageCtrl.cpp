/*
 * Builds the tab's controls once, shows a spread in them and turns what they hold into one set of
 * inputs for the order sender. A spread from a quote click, a contract change, an order row or a
 * local position is stored by TakeSpread, which also loads its price format, and then laid out by
 * ShowSpread. That order matters, because ShowSpread reads the stored legs and writes prices in
 * the loaded format. The swap button changes the stored legs in place and goes straight to
 * ShowSpread. Sending reads the controls afresh, so the controls themselves hold the trader's
 * choices.
 */
#include "LocalArbitrageCtrl.h"

#include <algorithm>
#include <cstring>

#include "CommodityCopy.h"
#include "ContractCodes.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "LocalArbitrageInputs.h"
#include "Numbers.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "SpreadHandOver.h"
#include "StopProfitLossCtrl.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr float kArbRowPitch = 35, kArbEditWidth = 145, kArbSwapSize = 18;
// Used twice: as the edits' maximum length and again in Inputs, which cuts the texts to the same
// lengths. Five characters allow a quantity up to 99999.
constexpr std::size_t kArbPriceChars = 21, kArbQtyChars = 5;

// The rows' first labels: 40 wide, 60 in English, and never narrower than
// the longest of them needs.
float ArbLabelWidth() {
  float width = GetLangType() == 2 ? 60 : 40;
  for (unsigned t : {17u, 33u, 34u}) {
    const float need = MeasureText(GetLangText(t), ThemeTextFormats::GetText13(), 1024, 25).width + 8;
    if (need > width) width = need;
  }
  return width;
}

float ArbTextWidth(const wchar_t* text) { return MeasureText(text, ThemeTextFormats::GetText13(), 1024, 25).width; }

// A leg's hedge choice is kept nowhere but in its button's text, so the toggle and Inputs both
// read it back through here.
std::wstring ArbButtonText(const CFButton* button) {
  wchar_t buf[32] = {};
  button->GetText(buf, 32);
  return buf;
}

bool ArbShown(const VCBaseCtrl* c) { return c != nullptr && c->IsShow() != 0; }

// A spread without a formula of its own is shown as the plain difference "A-B".
std::wstring ArbFormula(const korvane::TSpreadDefEntry& spread) {
  const std::string f = FixedText(spread.Formula);
  return f.empty() ? std::wstring(L"A-B") : Utf8ToWString(f);
}

// The options live in the shared popup. Without one, a default set stands in; it is static because
// a reference to it is returned.
const TSpreadOptions& ArbOptions() {
  static const TSpreadOptions none{};
  PriorityTypeCtrl* popup = SpreadOptionsPopup();
  return popup != nullptr ? popup->Options() : none;
}

}  // namespace

LocalArbitrageCtrl::LocalArbitrageCtrl() : sender_(GetServices().clientLink), ask_(AskOnMainForm) {
  // Before a spread is taken the code is empty, yet Inputs still reads the leg sides, so the first
  // two start as buy and sell.
  spread_.LegDirect[0] = 'B';
  spread_.LegDirect[1] = 'S';
  CreateControls();
  OnBoxClick(ui_.SecondBox, 0, 0, 0);
  ApplyTheme();
  RedrawLater();
}

LocalArbitrageCtrl::~LocalArbitrageCtrl() = default;

// Parents are made before their children: the swap button needs the first leg's row, and the
// second-trigger box needs the first trigger row. Many positions given here are provisional and
// are set by ShowSpread and PlaceOptionsLink.
void LocalArbitrageCtrl::CreateControls() {
  auto* self = static_cast<VCCallback*>(this);
  const TSpreadLegRowOwner owner{this, this, this, self, static_cast<VCOnMouse>(&LocalArbitrageCtrl::OnBoxClick),
                                 static_cast<VCOnMouseWheel>(&LocalArbitrageCtrl::OnWheel)};
  for (int i = 0; i < 4; ++i) ui_.Legs[i].Create(this, i, owner, TSpreadLegRowParams{});
  ui_.Swap = PlaceIn(ui_.Legs[0].Row, new CFButton(this), 0, 9, kArbSwapSize, kArbSwapSize);
  ui_.Swap->SetFrameWeight(0);
  ui_.Swap->SetOnDrawAfter(self, static_cast<VCOnDraw>(&LocalArbitrageCtrl::DrawSwapGlyph));
  ui_.Swap->SetOnMouseEnter(self, static_cast<VCOnNotify>(&LocalArbitrageCtrl::OnSwapEnter));
  ui_.Swap->SetOnMouseLeave(self, static_cast<VCOnNotify>(&LocalArbitrageCtrl::OnSwapLeave));
  // Hidden until ShowSpread has a title to put it behind.
  ui_.Swap->Hide();

  // The first field starts 20 in plus the label width, so at 60 for a label of 40.
  const float lw = ArbLabelWidth(), field = 20 + lw;
  auto label = [&](VLCtrl* parent, const wchar_t* text, float x, float w) {
    auto* l = PlaceIn(parent, new CFStaticCtrl(), x, 0, w, 25);
    l->SetText(text);
    l->SetAlign(9);
    l->SetFont(ThemeTextFormats::GetText13());
    // ApplyTheme colours the statics through this collection; one left out would keep its creation
    // colours.
    ui_.Labels.push_back(l);
    return l;
  };
  auto list = [&](VLCtrl* parent, int id, float x, float w) {
    // The id given here is what comes back in OnSelChange and decides which list has changed.
    auto* l = PlaceIn(parent, new CFComboBoxCtrl(id, this), x, 0, w, 25);
    l->SetListWidth(int(w));
    return l;
  };
  auto edit = [&](VLCtrl* parent, float x, float w, int mode, int chars) {
    auto* e = PlaceIn(parent, new CFEditCtrl(this), x, 0, w, 25);
    e->SetInputMode(mode);
    if (chars > 0) e->SetMaxLength(chars);
    e->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
    e->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&LocalArbitrageCtrl::OnWheel));
    return e;
  };

  ui_.ModeRow = PlaceIn(this, new VCBaseCtrl(), 0, 0, kLegRowWidth, 25);
  label(ui_.ModeRow, GetLangText(17), 20, lw);
  ui_.OffsetList = list(ui_.ModeRow, kArbOffsetListId, field, kArbEditWidth);
  const float modeLabel = std::max(lw, ArbTextWidth(GetLangText(21)) + 8);
  label(ui_.ModeRow, GetLangText(21), field + kArbEditWidth + 5, modeLabel);
  ui_.ModeList = list(ui_.ModeRow, kArbModeListId, field + kArbEditWidth + 5 + modeLabel, kArbEditWidth);
  // With labels of 40 each the strip starts at 60 + 290 + 10 + 40 = 400. It has no width yet;
  // PlaceOptionsLink gives it one and puts the link behind it.
  ui_.Tip = PlaceIn(ui_.ModeRow, new CSpreadSetTip(), field + 2 * kArbEditWidth + 10 + modeLabel, 0, 0, 25);
  ui_.OptionsLink = label(ui_.ModeRow, GetLangText(267), 0, 40);
  ui_.OptionsLink->SetAlign(8);
  ui_.OptionsLink->SetHyperlink(true);
  ui_.OptionsLink->SetOnClick(self, static_cast<VCOnMouse>(&LocalArbitrageCtrl::OnOptionsLinkClick));

  ui_.QtyRow = PlaceIn(this, new VCBaseCtrl(), 0, 0, kLegRowWidth, 25);
  label(ui_.QtyRow, GetLangText(33), 20, lw);
  ui_.Qty = edit(ui_.QtyRow, field, kArbEditWidth, kEditDigits, int(kArbQtyChars));
  ui_.Qty->SetText(L"1");

  CreateTriggerRow(ui_.First, kArbConditionId, kLegRowWidth);
  CreateTriggerRow(ui_.Second, kArbSecondConditionId, 640);
  ui_.SecondBox = PlaceIn(ui_.First.Row, new CFCheckBoxCtrl(), 0, 0,
                          std::max(100.f, ArbTextWidth(GetLangText(187)) + 28), 25);
  ui_.SecondBox->SetText(GetLangText(187));
  ui_.SecondBox->SetTextOffset(3);
  ui_.SecondBox->SetOnClick(self, static_cast<VCOnMouse>(&LocalArbitrageCtrl::OnBoxClick));
  // A double click runs the same handler, so the second trigger row follows the box then too.
  ui_.SecondBox->SetOnDBClick(self, static_cast<VCOnMouse>(&LocalArbitrageCtrl::OnBoxClick));
  ui_.SecondQtyLabel = label(ui_.Second.Row, GetLangText(90), 0, std::max(100.f, ArbTextWidth(GetLangText(90)) + 8));
  ui_.SecondQty = edit(ui_.Second.Row, 0, kArbEditWidth, kEditDigits, int(kArbQtyChars));
  ui_.SecondQty->SetText(L"1");

  ui_.SendButton = PlaceIn(this, new VCButton(), 20, 0, 592, 30);
  ui_.SendButton->SetText(GetLangText(35));
  ui_.SendButton->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  ui_.SendButton->SetFrameWeight(1);
  ui_.SendButton->SetOnClick(self, static_cast<VCOnMouse>(&LocalArbitrageCtrl::OnSendClick));

  // The lists are filled here because the ShowSpread call below passes "same", which leaves the
  // mode list as it is.
  FillOffsetList(0);
  FillModeList(2, nullptr);
  ui_.Second.Row->Hide();
  // The rows below the legs at the places two legs give them.
  ShowSpread(nullptr, true, 'S', 0);
}

// A trigger row holds a decimal and a fraction edit at the same place. LoadPriceFormat decides
// which of them is visible.
void LocalArbitrageCtrl::CreateTriggerRow(TriggerRow& row, int listId, float width) {
  auto* self = static_cast<VCCallback*>(this);
  row.Row = PlaceIn(this, new VCBaseCtrl(), 0, 0, width, 25);
  row.Label = PlaceIn(row.Row, new CFStaticCtrl(), 20, 0, ArbLabelWidth(), 25);
  row.Label->SetText(GetLangText(34));
  row.Label->SetAlign(9);
  row.Label->SetFont(ThemeTextFormats::GetText13());
  ui_.Labels.push_back(row.Label);
  row.Formula = PlaceIn(row.Row, new CFStaticCtrl(), 0, 0, 30, 25);
  row.Formula->SetText(L"A-B");
  row.Formula->SetAlign(9);
  row.Formula->SetFont(ThemeTextFormats::GetText13());
  ui_.Labels.push_back(row.Formula);
  row.Condition = PlaceIn(row.Row, new CFComboBoxCtrl(listId, this), 0, 0, 60, 25);
  row.Condition->SetListWidth(60);
  // The order of these two entries is relied on elsewhere: ShowSpread, the order row's hand-over
  // and Inputs take 0 as ">=" and 1 as "<=".
  row.Condition->AddItem(L">=");
  row.Condition->AddItem(L"<=");
  row.Condition->SetCurSel(listId == kArbConditionId ? 0 : 1);
  row.Price = PlaceIn(row.Row, new CFEditCtrl(this), 0, 0, kArbEditWidth, 25);
  row.Price->SetInputMode(39);
  row.Price->SetMaxLength(int(kArbPriceChars));
  row.Price->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT(400));
  row.Price->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&LocalArbitrageCtrl::OnWheel));
  row.Fraction = PlaceIn(row.Row, new CFFractEdit(this), 0, 0, kArbEditWidth, 25);
  row.Fraction->Hide();
}

// The number of leg rows to lay out, held between 2 and 4: an empty tab with 0 legs still shows
// two, and a count of 6 would show four.
int LocalArbitrageCtrl::ShownLegs() const {
  const std::uint64_t n = spread_.LegCount;
  return n < 2 ? 2 : (n > 4 ? 4 : int(n));
}

// ---- Accounts ----

bool LocalArbitrageCtrl::FillUserList() {
  korvane::IClientLink* link = GetServices().clientLink;
  // Leaves before anything is cleared, so without a link the present accounts and lists stay.
  if (link == nullptr) return false;
  for (SpreadLegRow& leg : ui_.Legs) leg.Account->ResetContent();
  FillArbitrageAccounts(link, accounts_);
  // The per-leg choices are renewed together with the account map, before entries are selected,
  // because SelectLegAccount uses the two side by side.
  legs_.Reset(accounts_);
  // The keys are GBK and shown as wide text; SelectLegAccount converts the chosen text back to GBK
  // to look the account up.
  for (SpreadLegRow& leg : ui_.Legs)
    for (const auto& [key, entry] : accounts_) leg.Account->AddItem(GbkToWString(key).c_str());
  for (SpreadLegRow& leg : ui_.Legs)
    if (!accounts_.empty()) leg.Account->SetCurSel(0);
  const std::optional<std::string> text = UserNoChangeText(accounts_);
  korvane::IMainShellApi* shell = GetServices().mainShell;
  // Sent only when there is a text and a shell. The result stays true without them, since the
  // lists have been filled.
  if (text && shell != nullptr) shell->SendCommand(GetParentCtrl(), "LocalArbitrage", "UserNoChange", text->c_str());
  RedrawLater();
  return true;
}

// Records the account chosen for one leg. A choice in leg A also carries over to the other visible
// legs that Select returns; a choice in a later leg stays with that leg.
void LocalArbitrageCtrl::SelectLegAccount(int leg) {
  const std::string text = WStringToGbk(ui_.Legs[leg].Account->GetCurText());
  const int legCount = int(spread_.LegCount > 4 ? 4 : spread_.LegCount);
  std::vector<int> chosen = legs_.Select(accounts_, leg, text, legCount);
  if (leg != 0) return;
  // Leg A's choice: the further shown legs select the same text.
  const std::wstring wide = GbkToWString(text);
  for (int i : chosen) {
    // Leg A already shows the text, and hidden rows are left alone: with three legs at most rows 1
    // and 2 change.
    if (i == 0 || !ArbShown(ui_.Legs[i].Row)) continue;
    ui_.Legs[i].Account->SelectByText(wide.c_str(), false);
    ui_.Legs[i].Row->RedrawLater();
  }
}

// ---- Showing a spread ----

void LocalArbitrageCtrl::TakeSpread(const korvane::TSpreadDefEntry& spread) {
  spread_ = spread;
  LoadPriceFormat();
}

void LocalArbitrageCtrl::SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                                        char direct, double price) {
  // A definition with fewer than two legs clears the leg inputs and prices but leaves the stored
  // spread as it was.
  if (spread.LegCount < 2) return ResetLegInputs(true);
  // Compared before TakeSpread overwrites the stored code; afterwards the two would always match
  // and nothing would be reset for a new spread.
  const bool same = FixedText(spread.Code) == FixedText(spread_.Code);
  const std::optional<char> side = QuoteClickSide(same, direct, ArbOptions().SameDirect != 0);
  // No side means that the click is not to be taken, so the tab stays unchanged.
  if (!side) return;
  korvane::TSpreadDefEntry shown = spread;
  // For a buy the legs are inverted in a copy; the caller's definition is left as it is.
  if (*side == 'B') InvertLegs(shown);
  TakeSpread(shown);
  ShowSpread(config, same, *side, price);
  Redraw();
}

void LocalArbitrageCtrl::SetSpreadContract(const korvane::TSpreadDefEntry& spread,
                                           const korvane::TSpreadConfig* config) {
  if (spread.LegCount < 2) return ResetLegInputs(true);
  // The same spread again changes nothing, which keeps what the trader has already typed.
  if (FixedText(spread.Code) == FixedText(spread_.Code)) return;
  TakeSpread(spread);
  // Side 'S' starts the conditions at "<=" and ">=", and price 0 means that none is given, so the
  // price edits keep their contents.
  ShowSpread(config, false, 'S', 0);
  Redraw();
}

void LocalArbitrageCtrl::SynchronizeFromRow(const korvane::TSpreadOrderData& row) {
  // The namespace is needed: the free function that reads the row has the same name as this
  // method, which would otherwise be found first.
  const std::optional<TSynchronizedSpread> s = autoorder::SynchronizeFromRow(GetServices().clientLink, row);
  if (!s) return;
  TakeSpread(s->Spread);
  ShowSpread(&s->Config, false, s->Side, s->Price);
  // Ascending order matters. Selecting leg A's account may copy it to the later legs, and these
  // are then set to their own accounts from the row.
  for (int i = 0; i < ShownLegs(); ++i) {
    const std::wstring user = Utf8ToWString(s->LegUserNo[i]);
    if (ui_.Legs[i].Account->SelectByText(user.c_str(), false) >= 0) SelectLegAccount(i);
  }
  // Set after ShowSpread, which puts the quantity back to 1 for a new spread.
  ui_.Qty->SetText(std::to_wstring(s->Qty).c_str());
  ui_.SecondBox->SetChecked(s->SecondTrigger);
  // The order's own conditions and second price, not the ones its side
  // would give: a new order from this row triggers as the row did.
  if (s->Condition >= 0) ui_.First.Condition->SetCurSel(s->Condition);
  if (s->SecondTrigger) {
    ui_.SecondQty->SetText(std::to_wstring(s->SecondQty).c_str());
    // A negative condition means that the row gives none, so the one ShowSpread chose from the
    // side remains.
    if (s->SecondCondition >= 0) ui_.Second.Condition->SetCurSel(s->SecondCondition);
    if (denominator_ < 2) ui_.Second.Price->SetText(FormatDouble(s->SecondPrice, precision_).c_str());
    else ui_.Second.Fraction->SetValue(s->SecondPrice);
  }
  // Must come before the offset is selected: it refills the offset list, whose entries depend on
  // whether the second trigger is on.
  OnBoxClick(ui_.SecondBox, 0, 0, 0);
  // A positive value is a text number to select by, a negative one takes the first entry, and 0
  // leaves the entry that the refill kept.
  if (s->OffsetText > 0) ui_.OffsetList->SelectByText(GetLangText(unsigned(s->OffsetText)), false);
  else if (s->OffsetText < 0) ui_.OffsetList->SetCurSel(0);
  Redraw();
}

// Shows a local position as the start of a new order. It follows the same order as
// SynchronizeFromRow, but one account serves all shown legs and the second-trigger box keeps its
// state.
void LocalArbitrageCtrl::LoadLocalHold(const korvane::TSpreadRowData& row) {
  const std::optional<TLocalHoldSpread> s = autoorder::LoadLocalHold(GetServices().clientLink, row);
  if (!s) return;
  TakeSpread(s->Spread);
  // The configuration is optional here; a null pointer makes ShowSpread use the definition's own
  // ratios and default leg settings.
  ShowSpread(s->Config ? &*s->Config : nullptr, false, s->Side, s->Price);
  const std::wstring account = GbkToWString(s->Account);
  for (int i = 0; i < ShownLegs(); ++i)
    if (ui_.Legs[i].Account->SelectByText(account.c_str(), false) >= 0) SelectLegAccount(i);
  ui_.Qty->SetText(std::to_wstring(s->Qty).c_str());
  // Refills the offset list first, so that the selection below is made in the final list.
  OnBoxClick(ui_.SecondBox, 0, 0, 0);
  ui_.OffsetList->SelectByText(GetLangText(s->OffsetText), false);
  Redraw();
}

void LocalArbitrageCtrl::LoadPriceFormat() {
  korvane::IClientLink* link = GetServices().clientLink;
  korvane::TSpreadDefEntry def{};
  const std::string code = FixedText(spread_.Code);
  // The format comes from a fresh lookup by code, not from the stored copy. An empty code or a
  // missing link counts as unknown.
  const bool known = link != nullptr && !code.empty() && link->GetSpreadDefs(code.c_str(), &def, 1, false, 'N') > 0;
  if (known) {
    cover_ = def.TradeMode;
    tick_ = def.PriceTick;
    precision_ = def.Precision;
    denominator_ = def.PriceDenominator;
  } else {
    // An unknown spread gets decimal prices with four places and a step of 0.0001.
    precision_ = 4;
    tick_ = 0.0001;
    denominator_ = 1;
  }
  // A denominator of 2 or more means fraction prices. With 32, for example, both trigger rows show
  // the fraction edit and hide the decimal one; with 1 it is the reverse.
  const bool fraction = known && denominator_ >= 2;
  for (TriggerRow* row : {&ui_.First, &ui_.Second}) {
    if (fraction) {
      row->Fraction->SetDenominator(denominator_);
      row->Fraction->SetStep(tick_);
      row->Price->Hide();
      row->Fraction->Show();
    } else {
      row->Price->Show();
      row->Fraction->Hide();
    }
  }
}

void LocalArbitrageCtrl::ResetLegInputs(bool clearPrices) {
  for (SpreadLegRow& leg : ui_.Legs) leg.ResetInputs();
  if (!clearPrices) return;
  // Clears the hidden kind of price edit as well, so an old value can't reappear when a later
  // spread uses the other format.
  for (TriggerRow* row : {&ui_.First, &ui_.Second}) {
    row->Price->SetText(L"");
    row->Fraction->SetValue(0);
  }
}

// Lays the stored spread out from top to bottom. "same" keeps the trader's leg inputs, mode and
// quantity, and config is then not read at all; "side" sets the two conditions; a price of 0 means
// that none is given.
void LocalArbitrageCtrl::ShowSpread(const korvane::TSpreadConfig* config, bool same, char side, double price) {
  const int legs = ShownLegs();
  const bool shown = spread_.Code[0] != 0;
  if (!same) {
    // Prices are cleared only when a new one follows below; otherwise the old ones stay in the
    // edits.
    ResetLegInputs(price != 0);
    FillOffsetList(int(spread_.LegCount));
  }
  korvane::IClientLink* link = GetServices().clientLink;
  // Zeroed first, so without a link the default hedge reads as 0, which gives 'T' below.
  unsigned char block[256] = {};
  if (link != nullptr) link->GetConfigBlock(0, block);
  std::uint16_t defaultHedge = 0;
  std::memcpy(&defaultHedge, block + 4, sizeof defaultHedge);
  const bool lockRatios = ArbOptions().LockSpreadQty != 0;
  // With no spread the loop is skipped and the empty leg rows keep what they have.
  for (int i = 0; i < legs && shown; ++i) {
    SpreadLegRow& row = ui_.Legs[i];
    const bool buy = spread_.LegDirect[i] == 'B';
    const korvane::TContractEntry* contract = spread_.Legs[i];
    const std::string id = contract != nullptr ? FixedText(contract->ContractNo) : "";
    row.Title->SetText(SpreadLegTitle(i, buy, id).c_str());
    // The swap button follows leg A's title, whose width varies with the contract. A text 100 wide
    // puts the button at 20 + 100 + 2 + 5 = 127, centred on the title's height.
    if (i == 0) {
      const D2D_SIZE_F size = MeasureText(row.Title->GetText(), ThemeTextFormats::GetBold14(), 1024, kLegTitleHeight);
      row.Title->SetSize(size.width + 2, kLegTitleHeight);
      ui_.Swap->SetPos(20 + size.width + 2 + 5, 9 + (kLegTitleHeight - kArbSwapSize) / 2);
      ui_.Swap->Show();
    }
    // A leg without a contract or commodity counts as taking no offset, so its hedge button starts
    // with the 'N' text.
    const bool takesOffset = contract != nullptr && contract->Commodity != nullptr &&
                             HasOffset(contract->Commodity->Core.CoverMode);
    if (!same) {
      // The definition's values go in first and the server configuration then overwrites them, so
      // a spread without a configuration still has usable ratios.
      row.Ratio->SetValue(int(spread_.LegQty[i]));
      row.Hedge->SetText(HedgeButtonText(takesOffset ? (defaultHedge == 1 ? 'B' : 'T') : 'N'));
      if (config != nullptr) {
        row.Basis->SetCurSel(PriceBasisEntry(config->LegCode[i]));
        // Basis entry 3 takes no tick offset. OnSelChange applies the same rule when the trader
        // picks an entry.
        row.Offset->SetEnabled(row.Basis->GetCurSel() != 3);
        row.Offset->SetValue(config->LegNumber[i]);
        row.Option->SetChecked(config->LegFlag[i] != 0);
        row.OptionNumber->SetText(std::to_wstring(config->LegNumber2[i]).c_str());
        row.Ratio->SetValue(int(config->LegValue[i]));
        // Zero means that the configuration names no hedge, so the default set above stands.
        if (config->Reserved632[i] != 0)
          row.Hedge->SetText(HedgeButtonText(ConfigHedgeLabel(config->Reserved632[i], takesOffset)));
      }
    }
    // Applied for the same spread too, so a changed lock option takes effect the next time the
    // spread is shown.
    row.Ratio->SetEnabled(!lockRatios);
    // Comes after the option box and number are set, because the hint is worked out from both.
    ShowOptionHint(i);
  }
  ThemeLegs();
  for (int i = 2; i < 4; ++i) i < legs ? ui_.Legs[i].Row->Show() : ui_.Legs[i].Row->Hide();
  // The top of everything below the legs. PlaceSecondTrigger also positions the send button from
  // it, so it has to be current before the OnBoxClick at the end.
  rowsTop_ = kLegRowHeight * float(legs) + 17;
  ui_.ModeRow->SetPos(0, rowsTop_);
  if (!same) FillModeList(legs, config);
  ui_.QtyRow->SetPos(0, rowsTop_ + kArbRowPitch);
  if (!same) ui_.Qty->SetText(L"1");
  ui_.First.Row->SetPos(0, rowsTop_ + 2 * kArbRowPitch);
  ui_.Second.Row->SetPos(0, rowsTop_ + 3 * kArbRowPitch);
  // The trigger rows: label, formula, condition, price, then the box or
  // the second quantity.
  const std::wstring formula = ArbFormula(spread_);
  const float formulaWidth = MeasureText(formula.c_str(), ThemeTextFormats::GetText13(), 1024, 25).width + 4;
  for (TriggerRow* row : {&ui_.First, &ui_.Second}) {
    // Runs left to right. With a label of 40 and a formula width of 30, the formula is at 60, the
    // condition at 95, the price at 160 and the box at 310.
    float x = 20 + ArbLabelWidth();
    row->Formula->SetText(formula.c_str());
    row->Formula->SetPos(x, 0);
    row->Formula->SetSize(formulaWidth, 25);
    x += formulaWidth + 5;
    row->Condition->SetPos(x, 0);
    x += 65;
    row->Price->SetPos(x, 0);
    row->Fraction->SetPos(x, 0);
    x += kArbEditWidth + 5;
    if (row == &ui_.First) {
      ui_.SecondBox->SetPos(x, 0);
    } else {
      float w = 0, h = 0;
      // The label was made as wide as its language's text needs, so the edit is placed by its real
      // width.
      ui_.SecondQtyLabel->GetSize(w, h);
      ui_.SecondQtyLabel->SetPos(x, 0);
      ui_.SecondQty->SetPos(x + w, 0);
    }
  }
  // The two triggers always start opposite: a buy gives ">=" then "<=", a sell the reverse.
  ui_.First.Condition->SetCurSel(side == 'B' ? 0 : 1);
  ui_.Second.Condition->SetCurSel(side == 'B' ? 1 : 0);
  if (price != 0) {
    for (TriggerRow* row : {&ui_.First, &ui_.Second}) {
      if (denominator_ < 2) row->Price->SetText(FormatDouble(price, precision_).c_str());
      else row->Fraction->SetValue(price);
    }
  }
  // Ends the layout: shows or hides the second row, moves the send button and refills the offset
  // list for this leg count.
  OnBoxClick(ui_.SecondBox, 0, 0, 0);
}

void LocalArbitrageCtrl::FillModeList(int legCount, const korvane::TSpreadConfig* config) {
  // Taken before the list is emptied. The configuration's order kind wins; without one the present
  // mode is looked for again in the new entries.
  const std::wstring kept = config != nullptr ? OrderKindText(config->ShortValue) : ui_.ModeList->GetCurText();
  ui_.ModeList->ResetContent();
  for (unsigned t : SpreadModeTexts(legCount)) ui_.ModeList->AddItem(GetLangText(t));
  ui_.ModeList->SelectByText(kept.c_str(), true);
}

// The entries depend on the leg count and the second trigger, so a refill can move them. The
// selection is therefore kept by text and not by index.
void LocalArbitrageCtrl::FillOffsetList(int legCount) {
  const std::wstring kept = ui_.OffsetList->GetCurText();
  ui_.OffsetList->ResetContent();
  for (unsigned t : OpenCloseTexts(legCount, ui_.SecondBox != nullptr && ui_.SecondBox->GetChecked() != 0))
    ui_.OffsetList->AddItem(GetLangText(t));
  ui_.OffsetList->SelectByText(kept.c_str(), false);
}

// A mode that names a leg unticks and disables that leg's option and removes its hint. The other
// legs' options are enabled again but not ticked again.
void LocalArbitrageCtrl::OnModeChange(const std::wstring& modeText) {
  const int named = ModeTextLeg(modeText);
  for (int i = 0; i < 4; ++i) {
    SpreadLegRow& row = ui_.Legs[i];
    if (i == named) {
      row.Option->SetChecked(false);
      row.Option->SetEnabled(false);
      row.Hint->SetText(L"");
      row.Hint->Hide();
    } else {
      row.Option->SetEnabled(true);
    }
    row.Option->RedrawLater();
  }
  ui_.Tip->SetSpreadMode(SpreadModeOf(modeText), ArbFormula(spread_), int(spread_.LegCount));
  // The tip's strip may now have another width, and the link stands right behind it.
  PlaceOptionsLink();
}

void LocalArbitrageCtrl::ReloadOptions() {
  ui_.Tip->Refresh();
  PlaceOptionsLink();
}

void LocalArbitrageCtrl::PlaceOptionsLink() {
  // Works from the tip's present place. A strip at 400 and 90 wide puts the link at 500; a link
  // text of 130 then needs 634, so the row grows beyond its usual 620.
  float x = 0, y = 0;
  ui_.Tip->GetPos(x, y);
  const int width = ui_.Tip->GetStripWidth();
  ui_.Tip->SetStripSize(width > 0 ? width : 0, 25);
  const D2D_SIZE_F size = MeasureText(ui_.OptionsLink->GetText(), ThemeTextFormats::GetText13(), 1024, 25);
  const float linkX = x + float(width > 0 ? width : 0) + 10;
  ui_.OptionsLink->SetPos(linkX, 0);
  ui_.OptionsLink->SetSize(size.width + 2, 25);
  ui_.OptionsLink->SetUnderline({0, 20}, {size.width + 2, 20});
  // 620 wide, or as wide as the link needs where its language's texts
  // are longer.
  ui_.ModeRow->SetSize(std::max(kLegRowWidth, linkX + size.width + 4), 25);
  RedrawLater();
}

// Shows a hint only if the option is ticked, a spread and the leg's contract are there, and
// OptionHint returns a text. Otherwise the hint is hidden, which also removes an outdated one.
void LocalArbitrageCtrl::ShowOptionHint(int leg) {
  SpreadLegRow& row = ui_.Legs[leg];
  const korvane::TContractEntry* contract = spread_.Legs[leg];
  std::optional<std::wstring> hint;
  if (row.Option->GetChecked() != 0 && spread_.Code[0] != 0 && contract != nullptr) {
    const std::string id = FixedText(contract->ContractNo);
    hint = OptionHint(GetServices().clientLink, id.c_str(), row.OptionNumberText());
  }
  if (hint) {
    row.Hint->SetText(hint->c_str());
    row.Hint->SetTextColor(ThemeColors::Color(spread_.LegDirect[leg] == 'B' ? 59 : 60));
    row.Hint->Show();
  } else {
    row.Hint->Hide();
  }
  row.Row->RedrawLater();
}

// The send button takes the row after the last visible one. With the rows starting at 200 it
// stands at 305 without the second trigger and at 340 with it.
void LocalArbitrageCtrl::PlaceSecondTrigger() {
  const bool on = ui_.SecondBox->GetChecked() != 0;
  on ? ui_.Second.Row->Show() : ui_.Second.Row->Hide();
  ui_.SendButton->SetPos(20, rowsTop_ + (on ? 4 : 3) * kArbRowPitch);
}

// ---- Callbacks ----

void LocalArbitrageCtrl::OnSelChange(int id, int index) {
  // A leg's two lists have the ids 2i for the basis and 2i + 1 for the account, so id 5 is the
  // account of leg 2.
  if (id >= 0 && id <= 7 && id % 2 == 0) {
    ui_.Legs[id / 2].Offset->SetEnabled(index != 3);
    ui_.Legs[id / 2].Row->RedrawLater();
    return;
  }
  if (id >= 1 && id <= 7) return SelectLegAccount(id / 2);
  if (id == kArbModeListId) OnModeChange(ui_.ModeList->GetCurText());
}

// Only the option numbers need an answer while typing, because their hint depends on them. The
// other edits are read when the order is sent.
void LocalArbitrageCtrl::OnEditChange(void* sender, const wchar_t*) {
  for (int i = 0; i < 4; ++i)
    if (sender == static_cast<VCBaseCtrl*>(ui_.Legs[i].OptionNumber)) return ShowOptionHint(i);
}

void LocalArbitrageCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == ui_.Swap) {
    // Changes the stored legs themselves, so the sides shown and sent both follow. Pressing again
    // inverts them once more.
    InvertLegs(spread_);
    korvane::TSpreadConfig config{};
    korvane::IClientLink* link = GetServices().clientLink;
    const bool found = link != nullptr && spread_.Code[0] != 0 &&
                       link->GetSpreadConfigs(spread_.Code, &config, 1, false) > 0;
    const korvane::TSpreadConfig* c = found ? &config : nullptr;
    // The configuration only helps SwapSide choose the side. "same" and price 0 leave ratios,
    // mode, quantity and prices alone, while the conditions are set anew.
    ShowSpread(c, true, SwapSide(spread_.LegDirect[0], c), 0);
    Redraw();
    return;
  }
  for (SpreadLegRow& leg : ui_.Legs) {
    if (sender != leg.Hedge) continue;
    // Toggles between the two hedge texts. A button showing neither of them, as on a leg without
    // offset, keeps its text.
    const char hedge = HedgeOfButton(ArbButtonText(leg.Hedge));
    if (hedge == 'B') leg.Hedge->SetText(GetLangText(1713));
    else if (hedge == 'T') leg.Hedge->SetText(GetLangText(1714));
    leg.Hedge->RedrawLater();
  }
}

// Also called directly with the second-trigger box as sender, by the constructor, ShowSpread and
// the hand-overs, to bring the layout in line with the box.
void LocalArbitrageCtrl::OnBoxClick(void* sender, unsigned short, int, int) {
  for (int i = 0; i < 4; ++i)
    if (sender == static_cast<VCBaseCtrl*>(ui_.Legs[i].Option)) return ShowOptionHint(i);
  if (sender != static_cast<VCBaseCtrl*>(ui_.SecondBox)) return;
  PlaceSecondTrigger();
  FillOffsetList(int(spread_.LegCount));
  RedrawLater();
}

void LocalArbitrageCtrl::OnWheel(void* sender, unsigned short, short delta) {
  for (TriggerRow* row : {&ui_.First, &ui_.Second}) {
    if (sender != static_cast<VCBaseCtrl*>(row->Price)) continue;
    // Moves the price by the loaded tick and writes it with the spread's precision. When
    // WheelPrice gives no result the text stays.
    if (auto text = WheelPrice(LegEditText(row->Price).substr(0, kArbPriceChars), delta, tick_, precision_))
      row->Price->SetText(text->c_str());
    return;
  }
  // The count edits share one rule: both quantities and the four legs' option numbers. A sender
  // found in neither group is ignored.
  std::vector<CFEditCtrl*> counts = {ui_.Qty, ui_.SecondQty};
  for (SpreadLegRow& leg : ui_.Legs) counts.push_back(leg.OptionNumber);
  for (CFEditCtrl* e : counts) {
    if (sender != static_cast<VCBaseCtrl*>(e)) continue;
    if (auto text = WheelCount(LegEditText(e), delta)) e->SetText(text->c_str());
    return;
  }
}

void LocalArbitrageCtrl::OnOptionsLinkClick(void*, unsigned short, int, int) {
  PriorityTypeCtrl* popup = SpreadOptionsPopup();
  if (popup == nullptr) return;
  // The link works as a toggle. Closing the popup this way also saves its options.
  if (popup->IsShown()) {
    popup->HidePopup();
    popup->SaveConfig();
    return;
  }
  int fx = 0, fy = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(fx, fy);
  float x = 0, y = 0;
  ui_.OptionsLink->GetFormPos(x, y);
  // The popup's place is worked out from the form's position plus the link's place in it, then 400
  // left and 35 down. A form at 100,100 and a link at 500,300 give 200,435.
  popup->SetPos(int(float(fx) + x) - 400, int(float(fy) + y) + 35);
  popup->ShowPopup();
}

void LocalArbitrageCtrl::OnSendClick(void* sender, unsigned short, int, int) {
  if (sender == static_cast<VCBaseCtrl*>(ui_.SendButton)) Send();
}

// ---- Sending ----

TSpreadPanelInputs LocalArbitrageCtrl::Inputs() const {
  TSpreadPanelInputs in;
  in.SpreadNo = FixedText(spread_.Code);
  // Capped at 4 but not raised to 2 as in ShownLegs, so an empty tab doesn't pass for a two-leg
  // spread.
  in.LegCount = int(spread_.LegCount > 4 ? 4 : spread_.LegCount);
  in.Fractional = denominator_ >= 2;
  in.ModeText = ui_.ModeList->GetCurText();
  in.OffsetEntry = ui_.OffsetList->GetCurSel();
  in.Qty = LegEditText(ui_.Qty).substr(0, kArbQtyChars);
  // Any entry but the first, including no selection, counts as condition 1.
  in.Condition = ui_.First.Condition->GetCurSel() == 0 ? 0 : 1;
  // Both forms of the price are handed over, and Fractional above tells which one applies.
  in.Price = {LegEditText(ui_.First.Price).substr(0, kArbPriceChars), ui_.First.Fraction->GetValue()};
  in.SecondTrigger = ui_.SecondBox->GetChecked() != 0;
  in.SecondCondition = ui_.Second.Condition->GetCurSel() == 0 ? 0 : 1;
  in.SecondPrice = {LegEditText(ui_.Second.Price).substr(0, kArbPriceChars), ui_.Second.Fraction->GetValue()};
  in.SecondQty = LegEditText(ui_.SecondQty).substr(0, kArbQtyChars);
  // Fills all four legs, hidden ones too; LegCount says how many belong to the spread.
  for (int i = 0; i < 4; ++i) {
    const SpreadLegRow& row = ui_.Legs[i];
    TSpreadLegInputs& leg = in.Legs[i];
    leg.Direct = spread_.LegDirect[i];
    leg.PriceBasis = row.Basis->GetCurSel();
    leg.TickOffset = row.Offset->GetValue();
    leg.Option = row.Option->GetChecked() != 0;
    leg.OptionValue = row.OptionNumberText();
    leg.Ratio = std::to_wstring(row.Ratio->GetValue());
    leg.Hedge = ArbButtonText(row.Hedge);
    leg.Account = row.Account->GetCurText();
  }
  return in;
}

bool LocalArbitrageCtrl::Send() { return sender_.Send(Inputs(), accounts_, ArbOptions(), ask_); }

// ---- Drawing ----

void LocalArbitrageCtrl::ThemeLegs() {
  const bool shown = spread_.Code[0] != 0;
  for (int i = 0; i < 4; ++i) {
    // Without a spread the legs are coloured alternately, as buy and sell.
    const bool buy = shown ? spread_.LegDirect[i] == 'B' : i % 2 == 0;
    ui_.Legs[i].ApplyTheme(buy);
  }
  const bool buyA = shown ? spread_.LegDirect[0] == 'B' : true;
  const D3DCOLORVALUE back = ThemeColors::Color(buyA ? 52 : 53);
  ui_.Swap->SetBackColor(back, VC_STATUS_ALL);
  ui_.Swap->SetFrameColor(back, VC_STATUS_ALL);
  ui_.Swap->SetForeColor(ThemeColors::Color(buyA ? 115 : 116), VC_STATUS_NORMAL);
  // Hover and pressed use the normal colour of the opposite side, so pointing at the button hints
  // at the swap.
  ui_.Swap->SetForeColor(ThemeColors::Color(buyA ? 116 : 115), VC_STATUS_HOVER);
  ui_.Swap->SetForeColor(ThemeColors::Color(buyA ? 116 : 115), VC_STATUS_DOWN);
}

void LocalArbitrageCtrl::ApplyTheme() {
  const D3DCOLORVALUE back = ThemeColors::Color(47);
  SetBgColor(back);
  // The labels include the options link, so its own colours have to be set after the shared static
  // theme.
  std::vector<CFStaticCtrl*> statics = ui_.Labels;
  std::vector<VCEdit*> edits = {ui_.Qty, ui_.SecondQty, ui_.First.Price, ui_.Second.Price};
  std::vector<CFComboBoxCtrl*> lists = {ui_.OffsetList, ui_.ModeList, ui_.First.Condition, ui_.Second.Condition};
  for (VCBaseCtrl* row : {ui_.ModeRow, ui_.QtyRow, ui_.First.Row, ui_.Second.Row}) row->SetBgColor(back);
  ApplyStaticTheme(statics.data(), int(statics.size()));
  for (CFStaticCtrl* s : statics) s->SetBkColor(back);
  ui_.OptionsLink->SetTextColor(ThemeColors::Color(20));
  ui_.OptionsLink->SetHoverColor(ThemeColors::Color(20));
  ApplyEditTheme(edits.data(), int(edits.size()));
  ApplyComboBoxTheme(lists.data(), int(lists.size()));
  CFCheckBoxCtrl* boxes[] = {ui_.SecondBox};
  ApplyCheckBoxTheme(boxes, 1);
  ui_.SecondBox->SetBkColor(back);
  CFFractEdit* fractions[] = {ui_.First.Fraction, ui_.Second.Fraction};
  ApplyFractEditTheme(fractions, 2);
  VCPanel* buttons[] = {ui_.SendButton};
  ApplyButtonColors(buttons, 1);
  // The leg rows and the swap button are coloured by side, not by the shared lists above.
  ThemeLegs();
  RedrawLater();
}

void LocalArbitrageCtrl::DrawSwapGlyph(void* sender, void* renderTarget) {
  // The sender arrives as an untyped pointer and is taken as a VLCtrl before the cast down to the
  // button.
  auto* button = static_cast<CFButton*>(static_cast<VLCtrl*>(sender));
  float w = 0, h = 0;
  button->GetSize(w, h);
  D3DCOLORVALUE fore{};
  // The colour follows the flag that the enter and leave handlers keep, which is why both of them
  // ask for a redraw.
  button->GetForeColor(fore, swapHover_ ? VC_STATUS_HOVER : VC_STATUS_NORMAL);
  D2dPainter painter(renderTarget);
  const wchar_t glyph[2] = {kArbSwapGlyph, 0};
  painter.DrawText(glyph, 1, ThemeTextFormats::GetIcon14(), MakeRectF(0, 0, w, h), 0x01 | 0x04, fore, false);
}

void LocalArbitrageCtrl::OnSwapEnter(void*) {
  swapHover_ = true;
  ui_.Swap->RedrawLater();
}

void LocalArbitrageCtrl::OnSwapLeave(void*) {
  swapHover_ = false;
  ui_.Swap->RedrawLater();
}

void LocalArbitrageCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(47));
}

void LocalArbitrageCtrl::MsgSize(float w, float h) {
  VCBaseCtrl::MsgSize(w, h);
  for (int i = 0; i < 4; ++i) {
    // Rows B and D are made 2 wider than A and C: for a tab 680 wide they get 682.
    ui_.Legs[i].Row->SetSize(i % 2 == 0 ? w : w + 2, kLegRowHeight);
    ui_.Legs[i].FitAccountList(w);
  }
}

LocalArbitrageTab* MakeLocalArbitrageTab() { return new LocalArbitrageCtrl(); }

}  // namespace autoorder
