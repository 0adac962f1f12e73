/*
 * Shows one position as a small dialog and turns the confirm button into orders, with the kind
 * number choosing the controls, the texts and the sending routine. The constructor copies the row,
 * then creates and colours the controls, then fills in texts and lists, each step reading what the
 * one before it set up. Kinds 26 and 27 also watch the position: a record is parked under a lock
 * by the notifying thread and taken in at the next paint. Quantities and prices are read from the
 * edits only when sending. The destructor ends the watch and the quote subscriptions.
 */
#include "HoldMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Lists.h"
#include "OrderActions.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "ThemeControls.h"
#include "View.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

using korvane::kit::TNumberEdit;

namespace {

// Indexed by kind_ - 25 and holding the number of the Self text shown when the quantity is
// refused. Kind 28 reads entry 3 and gets 251, kind 32 reads entry 7 and gets 196. A new kind
// needs its own entry here, since the index isn't checked.
constexpr int kQuantityZeroText[11] = {121, 121, 121, 251, 121, 251, 192, 196, 197, 251, 251};  // kinds 25-35
constexpr std::uint32_t kRollCheckWord = 8;  // kind 29's orders: placed as sent

// Formats with only two %ls leave the third argument unused, which is why c may be omitted.
std::wstring Printf(const wchar_t* format, const std::wstring& a, const std::wstring& b, const std::wstring& c = {}) {
  wchar_t text[261];
  std::swprintf(text, 261, format, a.c_str(), b.c_str(), c.c_str());
  return text;
}

std::wstring PriceText(const std::string& contract, double price) {
  wchar_t text[260] = {};
  FormatPriceText(contract.c_str(), price, text, 260, 0);
  return text;
}

// The contract's name as ClientLink knows it (GBK), empty when it does not.
std::string KnownName(const std::string& code) {
  // A missing link or a result of 0 or less yields an empty string. The list builders rely on
  // that: they leave out a contract that has no name.
  char name[101] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetContractDisplayName(code.c_str(), name) <= 0) return {};
  name[100] = '\0';
  return name;
}

// A null edit gives empty text, which the number parsers turn into 0. A quantity read this way is
// then refused.
std::wstring EditText(const TNumberEdit* edit) {
  wchar_t text[128] = {};
  if (edit != nullptr) edit->GetText(text, 128);
  return text;
}

// Makes the fixed 101-byte key that quote subscriptions and order records use. At most 100 bytes
// are copied over zeroes, so the key is terminated and nothing of a longer code that stood there
// before remains.
void Key101(const std::string& code, char out[101]) {
  std::memset(out, 0, 101);
  std::memcpy(out, code.data(), std::min<std::size_t>(code.size(), 100));
}

}  // namespace

// The controls' events: the buttons' clicks, the price box's wheel and the
// contract list's choice.
class THoldMenu::Sink : public VCCallback, public korvane::kit::baseproc {
 public:
  // The menu owns its sink through sink_, so the raw pointer back to it stays valid for as long as
  // the sink exists.
  explicit Sink(THoldMenu* menu) : menu_(menu) {}
  void OnClick(void* sender, unsigned short, int, int) { menu_->OnButtonClick(static_cast<VCButton*>(sender)); }
  void OnMessage(int msg, std::int64_t, std::int64_t) override {
    if (msg == 1039) menu_->OnListChoice();
  }
  // The edit calls a plain function pointer and hands back WheelOwner untyped. WheelOwner must
  // therefore hold the Sink pointer itself, not a pointer to one of its two bases.
  static void Wheel(void* owner, TNumberEdit*, unsigned short, short delta) {
    if (owner != nullptr) static_cast<Sink*>(owner)->menu_->OnPriceWheel(delta);
  }

 private:
  THoldMenu* menu_;
};

THoldMenu::THoldMenu(int kind, const void* positionRow, std::uint8_t keepLight, korvane::IBaseFrm* frame)
    : kind_(kind), light_(keepLight), frame_(frame), sink_(std::make_unique<Sink>(this)) {
  // Copied before CreateControls, which already reads the contract from row_. The pointer must
  // lead to a complete TPositionData; with null the row stays zeroed.
  if (positionRow != nullptr) std::memcpy(&row_, positionRow, sizeof row_);
  format_.fraction = 0;
  format_.step = 1.0;
  format_.precisionOrDenominator = 1;
  CreateControls();
  ApplyColours();
  FillTexts();
  // A name of the views' counter, never the dialog's address: the key
  // comes back in every watch record and must name this dialog alone.
  const std::string key = NextViewName();
  // The array has 22 zeroed bytes and at most 20 are filled, so the key stays terminated for the
  // string comparison in OnCommonNtf6532.
  std::memcpy(watchKey_, key.c_str(), std::min<std::size_t>(key.size(), 20));
  if (kind_ == 26 || kind_ == 27) {
    korvane::IClientLink* link = TradeLink();
    if (link != nullptr) {
      // The key and this flag are set before registering, because OnCommonNtf6532 drops records
      // while the flag is false or the key differs. Registering comes before the request so that
      // an early answer already finds its receiver.
      watching_ = true;
      link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
      link->Req6530(watchKey_, row_.UserNo, row_.Sign, row_.ContractNo, std::uint8_t(row_.Hedge), 3);
    }
  }
}

THoldMenu::~THoldMenu() {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  // Counterpart of FillRollList and SubscribeChosenContract: the position's own quote and the last
  // chosen contract's quote are given up. Earlier choices were already unsubscribed when the
  // choice changed.
  if (kind_ == 29) {
    char key[101];
    Key101(Contract(), key);
    link->HubUnsubscribeQuote(key, 1);
    if (chosen_[0] != '\0') link->HubUnsubscribeQuote(chosen_, 1);
  }
  if (watching_) {
    // Sent with the key that Req6530 used, and only if the constructor started a watch.
    link->Req6533(watchKey_);
    // After this no record reaches the dialog (ClientLink's category lock).
    link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
}

void THoldMenu::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  // The frame lets go of the dialog before it is deleted, so it is not left with a dangling
  // client. The dialog must have been created with new, and nothing may touch a member after the
  // delete.
  if (frame_ != nullptr) frame_->RemoveClient();
  delete this;
}

std::wstring THoldMenu::Self(int n) const { return GetDisplayLang().SelfDefineText(n); }

// ---- Controls ------------------------------------------------------------------------

void THoldMenu::CreateControls() {
  const bool light = light_ != 0;
  SetBackColor(ThemeColour(3, light));
  quantity_ = CreateThemeNumberEdit(this, light);
  price_ = CreateThemeNumberEdit(this, light);
  for (TNumberEdit* edit : {quantity_, price_}) {
    edit->RangeCheck = 3;
    edit->AllowDecimal = true;
    edit->AllowMinus = false;
  }
  // Starts hidden; SetupFraction swaps it in for the plain price box when the price format is
  // fractional. MsgSize and TypedPrice then work with whichever of the two is in use.
  fraction_ = NewTvFractEdit(light);
  AddChild(fraction_);
  fraction_->Hide();
  const korvane::TCommodityEntry* commodity = GetCommodityInfo(row_.ContractNo);
  if (kind_ == 32) {
    yesNo_ = CreateThemeCheck(this, Self(278).c_str(), light);
    yesNo_->BoxBack = ThemeColour(0, light);
    yesNo_->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
    // Without commodity data the exchange is the part of the contract before the first bar, so
    // "DCE|F|M|2405" gives "DCE". A code without a bar is taken whole.
    const std::string exchange = commodity != nullptr && commodity->Exchange != nullptr
                                     ? FieldText(commodity->Exchange->Info.ExchangeNo)
                                     : Contract().substr(0, Contract().find('|'));
    // The box stays visible for these three exchanges only. SendTypedOrder counts a hidden box as
    // 'N', whatever its check state.
    if (exchange != "DCE" && exchange != "SHFE" && exchange != "GFEX") yesNo_->Hide();
  }
  list_ = CreateThemeDownBox(this, 13);
  list_->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
  list_->Owner = sink_.get();
  list_->AnnounceBeforeChoice = false;
  list_->ListAtBoxWidth = true;
  if (kind_ != 29 && kind_ != 30) list_->Hide();
  CreateDialogButtons(this, light, cancel_, confirm_);
  for (VCButton* button : {cancel_, confirm_})
    button->SetOnClick(static_cast<VCCallback*>(sink_.get()), static_cast<VCOnMouse>(&Sink::OnClick));
  // Only kinds 25 and 26 type a price in the contract's own format here. Kind 27 uses the price
  // box for a quantity, and kind 30 gets its format and wheel later, from the chosen spread.
  if (kind_ == 25 || kind_ == 26) {
    GetPriceFormat(commodity, &format_);
    price_->WheelOwner = sink_.get();
    price_->OnWheel = &Sink::Wheel;
    if (format_.fraction != 0) SetupFraction(format_.precisionOrDenominator);
  } else {
    format_.step = 1.0;
    format_.precisionOrDenominator = 0;
  }
}

void THoldMenu::SetupFraction(int denominator) {
  fraction_->SetDenominator(denominator);
  fraction_->SetInteger(0);
  // Starts the fraction at one tick: with denominator 32 and a tick of 0.03125 the numerator is 1.
  // The cast cuts off any remainder.
  fraction_->SetNumerator(int(denominator * GetCommodityRatio(row_.ContractNo)));
  // A step below 1 would be cut to 0 and the numerator could not be stepped, so 1 is the least:
  // 0.5 becomes 1, 2.0 stays 2.
  if (fraction_->NumPart != nullptr) fraction_->NumPart->Step = std::max(1, int(format_.step));
  fraction_->Show();
  price_->Hide();
}

void THoldMenu::ApplyColours() {
  D3DCOLORVALUE a = ThemeColour(1, light_ != 0), b = ThemeColour(9, false);
  // With skin 2 the two colours change places: the resting frame takes colour 9 and the hover
  // frame colour 1.
  if (CurrentSkin() == 2) {
    a = ThemeColour(9, false);
    b = ThemeColour(1, false);
  }
  for (TNumberEdit* edit : {quantity_, price_}) {
    // The colour for all states goes first and the hover colour second; in the other order the
    // first would overwrite the hover frame.
    edit->SetFrameColor(a, VC_STATUS_ALL);
    edit->SetFrameColor(b, VC_STATUS_HOVER);
  }
  list_->SetBackColor(ThemeColour(0, light_ != 0), VC_STATUS_ALL);
  list_->SetFrameColor(a, VC_STATUS_ALL);
  list_->SetFrameColor(b, VC_STATUS_HOVER);
}

// Restricts the quantity to whole lots from 1 up to the position's size. The upper bound is raised
// to at least 1, so the range stays valid for an empty position: 5 lots give 1-5, 0 lots give 1-1.
void THoldMenu::LimitQuantity() {
  quantity_->AllowDecimal = false;
  quantity_->AllowMinus = false;
  quantity_->RangeCheck = 1;
  quantity_->MaxValue = std::max<std::int32_t>(row_.PositionQty, 1);
  quantity_->SetMinValue(1);
}

void THoldMenu::FillTexts() {
  const std::string contract = Contract();
  std::wstring name = ContractNameText(contract.c_str());
  // A contract without a display name is shown by its raw code.
  if (name.empty()) name = platform::ToWide(contract, platform::kCodePageGbk);
  const double tick = GetCommodityRatio(contract.c_str());
  const std::wstring lots = std::to_wstring(row_.PositionQty) + Self(24);
  switch (kind_) {
    // The box holds an offset from the open price, not a price. With an open price of 100.3 and a
    // tick of 0.2, the division gives 501.5, the floor 501 and the base 100.2; the plain price box
    // starts at ten ticks, 2. SendClose computes the same base again, so the two formulas must
    // stay alike or the order would differ from the text shown.
    case 25: {
      // The open price down to its tick (a price on a tick stays on it).
      const double base = tick * std::floor(row_.OpenPrice / tick + 1e-7);
      description_ = Printf(L"%ls，%ls，%ls", name, lots, PriceText(contract, base));
      price_->SetText(PriceText(contract, 10 * tick).c_str());
      break;
    }
    // At this point no watch record has arrived and watch_ is still zero. TakeWatchRecord calls
    // the same update again when one does.
    case 26: UpdateWatchedClose(); break;
    case 27: UpdateServerClose(); break;
    case 29: LimitQuantity(); FillRollList(); break;
    case 30:
      // Whole lots from 1 up, but without the upper bound that LimitQuantity sets from the
      // position.
      quantity_->AllowDecimal = false;
      quantity_->SetMinValue(1);
      FillSpreadList();
      break;
    case 28: case 31: LimitQuantity(); description_ = name; break;
    default: {  // 32-35
      LimitQuantity();
      description_ = name;
      const korvane::TCommodityEntry* commodity = GetCommodityInfo(contract.c_str());
      if (commodity != nullptr && commodity->Core.CommodityType == 'O') {
        // For commodity type 'O' the sign of PositionValue2 picks the word after the name: above
        // zero text 142, below zero 143, exactly zero 144.
        const double moneyness = row_.PositionValue2;
        const int text = moneyness > 0 ? 142 : moneyness < 0 ? 143 : 144;
        description_ = Printf(L"%ls(%ls)", name, Self(text));
      }
      break;
    }
  }
  // Nothing to roll into: the confirm button would send an order without a
  // contract.
  if ((kind_ == 29 || kind_ == 30) && list_->Items().empty()) confirm_->SetEnabled(false);
}

void THoldMenu::FillRollList() {
  korvane::IClientLink* link = TradeLink();
  const korvane::TCommodityEntry* commodity = GetCommodityInfo(row_.ContractNo);
  if (link == nullptr || commodity == nullptr) return;
  const std::string key = FieldText(commodity->Core.CommodityNo);
  // An empty commodity key counts as no contracts, so nothing is asked for and the list stays
  // empty.
  const int n = key.empty() ? 0 : link->GetContractCount(key.c_str());
  const std::string own = Contract();
  if (n >= 1) {
    std::vector<const korvane::TContractEntry*> contracts(std::size_t(n), nullptr);
    // From the first contract on: an empty key with `next` lists from the start.
    const int got = link->GetContracts(key.c_str(), "", contracts.data(), n, true);
    // The loop is held by both numbers: got says how many entries were delivered, n how many the
    // vector has room for.
    for (int i = 0; i < got && i < n; ++i) {
      if (contracts[std::size_t(i)] == nullptr) continue;
      const std::string code = FieldText(contracts[std::size_t(i)]->ContractNo);
      // The position's own contract is given an empty name on purpose, so the one test below drops
      // it together with contracts that have no known name.
      const std::string name = code == own ? std::string() : KnownName(code);
      if (name.empty()) continue;
      // The name is what the list shows; the code travels along as the item's second text and is
      // what SubscribeChosenContract reads back.
      list_->AddItem(platform::ToWide(name, platform::kCodePageGbk).c_str(), 0,
                     platform::ToWide(code, platform::kCodePageGbk).c_str());
    }
  }
  // The selection must be made before SubscribeChosenContract below, which subscribes whatever the
  // list currently holds.
  if (!list_->Items().empty()) list_->SetCurSel(0);
  char subscribed[101];
  Key101(own, subscribed);
  link->HubSubscribeQuote(subscribed, 1);
  SubscribeChosenContract();
}

void THoldMenu::FillSpreadList() {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  const std::string own = Contract();
  std::vector<std::string> parts;
  SplitAtBars(own, parts);
  // The code must split into at least four parts, the fourth being the month. Otherwise the list
  // stays empty and FillTexts disables the confirm button.
  if (parts.size() < 4) return;
  // Search key for the contracts of the same commodity: "DCE|F|M|2405" becomes "DCE|F|M". Only the
  // first letter of the second part is used.
  const std::string key = parts[0] + "|" + parts[1].substr(0, 1) + "|" + parts[2];
  const double tick = GetCommodityRatio(own.c_str());
  std::string previous;
  // Walks the contracts one by one, each code being the starting point for the next request. The
  // walk ends when nothing more is delivered or a code is empty or repeats; the guard bounds it at
  // 10000 rounds.
  for (int guard = 0; guard < 10000; ++guard) {
    const korvane::TContractEntry* entry = nullptr;
    if (link->GetContracts(key.c_str(), previous.c_str(), &entry, 1, true) != 1 || entry == nullptr) break;
    const std::string code = FieldText(entry->ContractNo);
    if (code.empty() || code == previous) break;
    // Remembered before any continue below, or a skipped contract would be asked for again and end
    // the walk early.
    previous = code;
    if (code == own) continue;
    std::vector<std::string> other;
    SplitAtBars(code, other);
    if (other.size() < 4) continue;
    std::string spread;
    // A spread may be listed with either month first, so both orders are tried: for own month 2405
    // and other month 2409, first "DCE|S|M|2405|2409", then "DCE|S|M|2409|2405". The first one
    // found is kept; a month without a spread is left out.
    for (const auto& [first, second] : {std::pair{parts[3], other[3]}, std::pair{other[3], parts[3]}}) {
      const std::string candidate = parts[0] + "|S|" + parts[2] + "|" + first + "|" + second;
      const korvane::TContractEntry* found = nullptr;
      if (link->GetContracts("", candidate.c_str(), &found, 1, false) == 1 && found != nullptr) {
        spread = candidate;
        break;
      }
    }
    const std::string name = spread.empty() ? std::string() : KnownName(code);
    if (name.empty()) continue;
    // The item shows the other month's name but carries the spread's code. SendSpreadRoll needs
    // both: the code as the order's contract, the name to decide the side.
    list_->AddItem(platform::ToWide(name, platform::kCodePageGbk).c_str(), 0,
                   platform::ToWide(spread, platform::kCodePageGbk).c_str());
    price_->SetText(PriceText(own, tick).c_str());
  }
  if (list_->Items().empty()) return;
  list_->SetCurSel(0);
  // Called by hand after the selection so that price format and edit match the first item from the
  // start.
  SpreadChosen();
}

void THoldMenu::UpdateWatchedClose() {
  const std::string contract = Contract();
  std::wstring name = ContractNameText(contract.c_str());
  if (name.empty()) name = platform::ToWide(contract, platform::kCodePageGbk);
  description_ = Printf(L"%ls，%ls %ls", name, std::to_wstring(row_.PositionQty) + Self(24), Self(128));
  // Each run puts the last price into the box and replaces the text there, so a record taken in
  // also overwrites a typed price. Until the first record this value is 0.
  const double watched = watch_.Last.Value;
  price_->SetText(PriceText(contract, watched).c_str());
}

void THoldMenu::UpdateServerClose() {
  const std::string contract = Contract();
  std::wstring name = ContractNameText(contract.c_str());
  if (name.empty()) name = platform::ToWide(contract, platform::kCodePageGbk);
  // For this kind the price box holds a quantity: whole lots from 1 up to PrePositionQty, or just
  // 1 if that is smaller. SendClose reads it back with TypedQuantity.
  price_->AllowDecimal = false;
  price_->RangeCheck = 1;
  price_->MaxValue = std::max<std::int32_t>(row_.PrePositionQty, 1);
  price_->SetMinValue(1);
  double price = watch_.Last.Value;
  // A last price of 0 means there is none to show yet, so the first reference price stands in.
  if (price == 0) price = watch_.References[0].Value;
  description_ = Printf(L"%ls %ls%ls", name, PriceText(contract, price), Self(row_.Direct == 'B' ? 129 : 130));
}

// ---- Contract list ---------------------------------------------------------------------

void THoldMenu::OnListChoice() {
  if (kind_ == 29) SubscribeChosenContract();
  if (kind_ == 30) SpreadChosen();
}

void THoldMenu::SubscribeChosenContract() {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  // Must come before chosen_ is overwritten, since that is the only record of what was subscribed.
  // With an empty list chosen_ ends up empty and nothing new is subscribed.
  if (chosen_[0] != '\0') link->HubUnsubscribeQuote(chosen_, 1);
  wchar_t code[101] = {};
  list_->GetCurValue(code, 100);
  std::string gbk = platform::FromWide(code, platform::kCodePageGbk);
  Key101(gbk, chosen_);
  if (chosen_[0] != '\0') link->HubSubscribeQuote(chosen_, 1);
}

void THoldMenu::SpreadChosen() {
  // Reset first, so that nothing from the previously chosen spread's format remains if
  // GetPriceFormat leaves a field alone.
  format_ = PriceFormat{};
  format_.step = 1.0;
  format_.precisionOrDenominator = 0;
  wchar_t code[101] = {};
  list_->GetCurValue(code, 100);
  const std::string spread = platform::FromWide(code, platform::kCodePageGbk);
  GetPriceFormat(GetCommodityInfo(spread.c_str()), &format_);
  price_->WheelOwner = sink_.get();
  price_->OnWheel = &Sink::Wheel;
  if (format_.fraction != 0) {
    SetupFraction(format_.precisionOrDenominator);
    return;
  }
  // A spread's price is the difference between two months and can fall below zero, so a minus sign
  // is allowed here, unlike in the other kinds.
  price_->RangeCheck = 2;
  price_->AllowDecimal = true;
  price_->AllowMinus = true;
}

// ---- Prices and the wheel ----------------------------------------------------------------

void THoldMenu::OnPriceWheel(int delta) {
  if (delta == 0) return;
  const double value = std::wcstod(EditText(price_).c_str(), nullptr);
  const double tick = GetCommodityRatio(row_.ContractNo);
  // Only the direction of the wheel counts, not its size. With a tick of 0.2, 100.2 goes to 100.4
  // or 100.0. The floor below applies only on the way down: 0.1 would become -0.1 and is set to 0
  // when the format is unsigned.
  double next = delta > 0 ? value + tick : value - tick;
  if (delta < 0 && next < 0 && format_.isSigned == 0) next = 0;
  // Writing with the format's number of decimals also removes binary residue: 0.1 + 0.2 is shown
  // as 0.3 with one decimal.
  price_->SetText(FixedWide(next, format_.precisionOrDenominator).c_str());
}

double THoldMenu::TypedPrice() const {
  // Must follow the same test that decides which price box is shown, or the hidden box would be
  // read. Empty text in the plain box counts as 0.
  if (format_.fraction != 0) {
    wchar_t text[64] = {};
    fraction_->GetText(text, 64);
    return TModifyBase::ParsePrice(text, format_);
  }
  return std::wcstod(EditText(price_).c_str(), nullptr);
}

int THoldMenu::TypedQuantity(TNumberEdit* edit, int text) {
  // Parsing stops at the first character that is not a digit, so "12.5" gives 12. Empty text gives
  // 0 and is refused, and callers send nothing when they get 0 back.
  const int qty = edit != nullptr ? int(std::wcstol(EditText(edit).c_str(), nullptr, 10)) : 0;
  if (qty > 0) return qty;
  ShowMessageBox(GetOwnerForm(), Self(47).c_str(), Self(text).c_str(), 0, 0, 0);
  return 0;
}

int THoldMenu::PriceMode(std::size_t offset) {
  std::uint8_t block[92] = {};
  korvane::IClientLink* link = TradeLink();
  // Without a link or a configuration block, mode 0 applies.
  if (link == nullptr || link->GetConfigBlock(0, block) != 1) return 0;
  std::uint16_t mode;
  // Copied bytewise because the callers' offsets, 75 and 77, are odd and a direct 16-bit read
  // there would be misaligned. The offset may be at most 90 to stay inside the block.
  std::memcpy(&mode, block + offset, 2);
  return mode <= 4 ? mode : 0;
}

// ---- Sending -----------------------------------------------------------------------------

void THoldMenu::OnButtonClick(VCButton* button) {
  // Sending comes before hiding, so a refused quantity is reported while the frame still shows.
  // The frame is hidden afterwards whether or not an order went out.
  if (button == confirm_ && confirm_->GetEnabled()) SendOrders();
  if ((button == confirm_ || button == cancel_) && frame_ != nullptr) frame_->Hide();
}

void THoldMenu::SendOrders() {
  switch (kind_) {
    case 25: case 26: case 27: SendClose(); return;
    case 28: SendOpposite(); return;
    case 29: SendRoll(); return;
    case 30: SendSpreadRoll(); return;
    default: SendTypedOrder(); return;
  }
}

void THoldMenu::SendClose() {
  korvane::TOrderInsertReq order;
  MakeOrderReqFromPos(&row_, 'C', &order);
  order.Direct = Opposite();
  const int zeroText = kQuantityZeroText[kind_ - 25];
  std::uint8_t extra[72] = {};
  if (kind_ == 27) {
    // The quantity comes from the price box, as UpdateServerClose set it up. No price is filled in
    // here; the order goes out with the value 12 at byte 4 of the extra block instead.
    const int qty = TypedQuantity(price_, zeroText);
    if (qty == 0) return;
    order.OrderQty = qty;
    const std::uint32_t extraKind = 12;
    std::memcpy(extra + 4, &extraKind, 4);
    GetDataView().InsertOrder(order, 0, 0, extra, false);
    return;
  }
  // Kinds 25 and 26 close the whole position, so the quantity comes from the copied row and is
  // checked here rather than typed.
  if (row_.PositionQty <= 0) {
    ShowMessageBox(GetOwnerForm(), Self(47).c_str(), Self(zeroText).c_str(), 0, 0, 0);
    return;
  }
  order.OrderQty = row_.PositionQty;
  if (kind_ == 25) {
    const double tick = GetCommodityRatio(row_.ContractNo);
    const double base = tick * std::floor(row_.OpenPrice / tick + 1e-7);
    const double offset = TypedPrice();
    // A long position is sold above the base, a short one bought back below it: base 100.2 and
    // offset 2 give 102.2 or 98.2. MsgDraw shows the matching plus or minus sign.
    order.OrderPrice = row_.Direct == 'B' ? base + offset : base - offset;
  } else {
    order.OrderPrice = TypedPrice();
  }
  GetDataView().InsertOrder(order, 0, 0, nullptr, false);
}

void THoldMenu::SendOpposite() {
  const int qty = TypedQuantity(quantity_, kQuantityZeroText[kind_ - 25]);
  if (qty == 0) return;
  korvane::TOrderInsertReq order;
  // Offset 'O' makes this a new position on the other side; the existing one is not closed.
  MakeOrderReqFromPos(&row_, 'O', &order);
  order.Direct = Opposite();
  order.OrderQty = qty;
  const int mode = PriceMode(77);
  // The type, side and quantity are set before GetCloseOrderDefault, because it is given the order
  // as filled so far.
  if (mode == 3) order.OrderType = '1';
  std::int32_t value = 0;
  const std::int32_t ticks = GetCloseOrderDefault(order, mode, &value);
  std::uint8_t extra[72] = {};
  const std::uint32_t extraKind = 8;
  std::memcpy(extra + 4, &extraKind, 4);
  GetDataView().InsertOrder(order, value, ticks, extra, false);
}

void THoldMenu::SendRoll() {
  if (list_->Items().empty()) return;
  const int qty = TypedQuantity(quantity_, kQuantityZeroText[kind_ - 25]);
  if (qty == 0) return;
  const int mode = PriceMode(75);
  // Builds both orders of the roll from the same quantity and price mode. A null contract keeps
  // the position's own contract, which is what the close needs; the open passes chosen_.
  auto make = [&](char offset, char direct, const char* contract) {
    korvane::TOrderInsertExReq r{};
    MakeOrderReqFromPos(&row_, offset, &r.Insert);
    if (contract != nullptr) Key101(contract, r.Insert.ContractNo);
    r.Insert.Direct = direct;
    r.Insert.OrderQty = qty;
    if (mode == 3) r.Insert.OrderType = '1';
    std::int32_t value = 0;
    r.Value433 = std::uint32_t(GetCloseOrderDefault(r.Insert, mode, &value));
    // Read only after GetCloseOrderDefault has run, since that call fills value through the
    // pointer while its return value goes into Value433.
    r.Value429 = std::uint32_t(value);
    r.SendFlags = kRollCheckWord;
    return r;
  };
  TDataView& dataView = GetDataView();
  // The new month is opened only once the close went out.
  if (!dataView.SendPlaced(make('C', Opposite(), nullptr))) return;
  dataView.SendPlaced(make('O', row_.Direct, chosen_));
}

void THoldMenu::SendSpreadRoll() {
  // Guards the index used below: an empty list or no selection sends nothing.
  if (list_->Items().empty() || list_->CurSel < 0 || std::size_t(list_->CurSel) >= list_->Items().size()) return;
  const int qty = TypedQuantity(quantity_, kQuantityZeroText[kind_ - 25]);
  if (qty == 0) return;
  const auto& item = list_->Items()[std::size_t(list_->CurSel)];
  korvane::TOrderInsertReq order;
  MakeOrderReqFromPos(&row_, 'C', &order);
  // Replaces the position's contract with the spread's code, so one order on the spread covers
  // both months.
  Key101(platform::FromWide(item.text2, platform::kCodePageGbk), order.ContractNo);
  // The position's name against the chosen month's, byte by byte: a month
  // that sorts before it opens on the own side, any other closes.
  const std::string own = KnownName(Contract()).empty() ? Contract() : KnownName(Contract());
  const std::string chosen = platform::FromWide(item.text, platform::kCodePageGbk);
  std::size_t i = 0;
  while (i < own.size() && i < chosen.size() && own[i] == chosen[i]) ++i;
  // Example: own "m2405" and chosen "m2409" first differ at '5' and '9'; 9 is not smaller, so the
  // order closes on the opposite side. Chosen "m2403" gives 3 against 5 and opens on the own side.
  // The bytes are compared unsigned because GBK bytes above 127 could be negative as plain char. A
  // name that ends first counts as 0 and sorts first.
  const unsigned char a = i < chosen.size() ? std::uint8_t(chosen[i]) : 0;
  const unsigned char b = i < own.size() ? std::uint8_t(own[i]) : 0;
  if (a < b) {
    order.Offset = 'O';
    order.Direct = row_.Direct;
  } else {
    order.Direct = Opposite();
  }
  order.OrderPrice = TypedPrice();
  order.OrderQty = qty;
  order.OrderType = 'B';
  GetDataView().InsertOrder(order, 0, 0, nullptr, false);
}

void THoldMenu::SendTypedOrder() {
  const int qty = TypedQuantity(quantity_, kQuantityZeroText[kind_ - 25]);
  if (qty == 0) return;
  korvane::TOrderInsertReq order;
  // Kind 31 sets the side explicitly; kinds 32 to 35 keep the one MakeOrderReqFromPos gives them
  // and differ in order type.
  MakeOrderReqFromPos(&row_, 'N', &order);
  order.OrderQty = qty;
  switch (kind_) {
    case 31: order.Direct = row_.Direct; order.OrderType = 'D'; break;
    case 32:
      order.OrderType = '5';
      order.ReqFlag4 = yesNo_ != nullptr && yesNo_->IsShow() && yesNo_->GetChecked() ? 'Y' : 'N';
      break;
    case 33: order.OrderType = '6'; break;
    case 34: order.OrderType = 'F'; break;
    default: order.OrderType = 'G'; break;
  }
  GetDataView().InsertOrder(order, 0, 0, nullptr, false);
}

// ---- The position watch ----------------------------------------------------------------

void THoldMenu::OnCommonNtf6532(const void* body) {
  if (body == nullptr || !watching_) return;
  // The key stands at the start of the record. Comparing 21 characters takes in the terminator
  // after at most 20, so a longer key that merely begins with this one does not match.
  if (std::strncmp(static_cast<const char*>(body), watchKey_, 21) != 0) return;
  {
    std::lock_guard<std::mutex> guard(watchLock_);
    // Only a copy is made here, with no control touched on this thread. A newer record replaces
    // one not yet taken in, so the dialog shows the latest state rather than each step.
    std::memcpy(&pending_, body, sizeof pending_);
    hasPending_ = true;
  }
  RedrawLater();
}

void THoldMenu::TakeWatchRecord() {
  {
    std::lock_guard<std::mutex> guard(watchLock_);
    if (!hasPending_) return;
    // Copied out under the lock so that the text updates below work on watch_ without holding up
    // the reader thread.
    watch_ = pending_;
    hasPending_ = false;
  }
  if (kind_ == 26) UpdateWatchedClose();
  if (kind_ == 27) UpdateServerClose();
  // Asks for one more paint. That paint finds hasPending_ cleared and returns early, so the
  // redraws do not go on endlessly.
  RedrawLater();
}

// ---- Layout and drawing ----------------------------------------------------------------

void THoldMenu::MsgSize(float w, float) {
  // Sized through the control's own SetSize: an edit or a button lays its
  // text out for its size only when it is told of it.
  auto place = [](VLCtrl* ctrl, float x, float y, float cw, float ch) {
    ctrl->SetPos(x, y);
    if (auto* control = dynamic_cast<VCBaseCtrl*>(ctrl)) control->SetSize(cw, ch);
    else ctrl->SetSize(cw, ch);
  };
  // Only one of the two price boxes is visible, and the layout follows that one.
  VLCtrl* priceBox = fraction_->IsShow() ? static_cast<VLCtrl*>(fraction_) : static_cast<VLCtrl*>(price_);
  float buttonsY = 90;
  if (kind_ >= 25 && kind_ <= 27) {
    place(priceBox, kind_ == 25 ? 202 : 155, 23, 105, 25);
    // The buttons keep to the right edge: at width 300 confirm starts at 144 and cancel at 216,
    // leaving 8 between them and 20 at the edge.
    place(confirm_, w - 156, 64, 64, 23);
    place(cancel_, w - 84, 64, 64, 23);
    quantity_->Hide();
    return;
  }
  // Of the remaining kinds only the spread roll takes a price.
  if (kind_ != 30) price_->Hide();
  switch (kind_) {
    case 29:
      place(list_, 70, 22, 127, 24);
      place(quantity_, 70, 53, 127, 24);
      break;
    case 30:
      place(list_, 70, 22, 127, 24);
      place(priceBox, 70, 53, 127, 24);
      place(quantity_, 70, 84, 127, 24);
      buttonsY = 121;
      break;
    case 32:
      place(quantity_, 70, 53, 127, 24);
      if (yesNo_ != nullptr) place(yesNo_, 40, 85, 125, 24);
      buttonsY = 120;
      break;
    default:
      place(quantity_, 70, 53, 127, 24);
      break;
  }
  // Centres the pair of buttons and rounds down to a whole position: at width 260 confirm starts
  // at 62 and cancel at 133, 7 apart.
  const float x = std::floor((w - 136) / 2);
  place(confirm_, x, buttonsY, 64, 23);
  place(cancel_, x + 71, buttonsY, 64, 23);
}

void THoldMenu::MsgDraw(void* renderTarget) {
  // Comes before anything is drawn, so this paint already shows the newest record's texts.
  TakeWatchRecord();
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = light_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  platform::gfx::TextFormat* format = GetIconFont().formats[1];
  if (format == nullptr) {
    // Created on the first paint that needs it and kept for later ones.
    if (ownFormat_ == nullptr)
      ownFormat_ = std::make_unique<platform::gfx::TextFormat>(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL,
                                                               platform::gfx::FontStyle::Normal,
                                                               platform::gfx::FontStretch::Normal, 13.0f, L"en-us");
    format = ownFormat_.get();
  }
  const D3DCOLORVALUE colour = ThemeColour(6, light);
  auto text = [&](const std::wstring& t, float l, float top, float r, float b, int align) {
    painter.DrawText(t.c_str(), D2D_RECT_F{l, top, r, b}, colour, format, align, 2);
  };
  constexpr int kLeading = 0, kCentred = 2;  // the text layout's alignments
  const bool isLong = row_.Direct == 'B';
  const std::wstring side = Printf(L"%ls，%ls", Self(isLong ? 125 : 124), Self(123));
  switch (kind_) {
    case 25:
      text(description_, 3, 20, 182, 50, kCentred);
      // The sign stands between the base price and the offset box and must agree with the
      // direction SendClose applies the offset in.
      text(isLong ? L"+" : L"-", 183, 20, 362, 50, kLeading);
      text(side, 313, 20, 492, 50, kLeading);
      return;
    case 26:
      text(description_, 3, 20, 151, 50, kCentred);
      text(side, 242, 20, 390, 50, kLeading);
      return;
    case 27:
      text(description_, 3, 20, 151, 50, kCentred);
      text(Self(24), 242, 20, 390, 50, kLeading);
      return;
    case 29:
      text(Self(126), 0, 22, 99, 40, kCentred);
      text(Self(127), 0, 54, 99, 72, kCentred);
      return;
    case 30:
      text(Self(126), 0, 22, 99, 40, kCentred);
      text(Self(304), 0, 54, 99, 72, kCentred);
      text(Self(127), 0, 86, 99, 104, kCentred);
      return;
    default:
      text(Self(168), 0, 20, 110, 40, kCentred);
      text(description_, 70, 20, 180, 40, kLeading);
      text(Self(169), 0, 52, 110, 72, kCentred);
      return;
  }
}

}  // namespace tradeviews
