/*
 * Builds the window and binds it to one position at a time. The constructor lays out the controls
 * and then subscribes to ClientLink; SetData, or SetOrder through it, clears what the last
 * position left, queries the stop orders and asks for price pushes. Reader-thread callbacks store
 * records under lock_ and post a user message, and OnUserMsg brings them to the controls on the UI
 * thread. mode_ decides which edits, texts and orders show, and commodity_ has to be filled before
 * prices are stepped or formatted. The destructor unregisters both callbacks and ends the pushes
 * if they were asked for.
 */
#include "CloudStopLossWin.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "WideFormat.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

namespace {

// Per mode: the tab's title text, the price caption and the hint.
struct CloudModeTexts {
  unsigned title, caption, hint;
};
// One row per tab, in the order of Mode. mode_ indexes the table directly, which is why the
// constructor, SetData and OnTabChange each keep it within 0 to kModeCount - 1.
constexpr CloudModeTexts kCloudModeTexts[CloudStopLossWin::kModeCount] = {
    {1900, 1903, 1909}, {1910, 1912, 1914}, {1915, 1941, 1919}};
constexpr unsigned kCloudTabsText = 1839, kCloudLinkText = 1838, kCloudLongText = 1218, kCloudShortText = 1219;
constexpr unsigned kCloudPricesText = 1901, kCloudTrailingText = 2005, kCloudQtyUnitText = 1905;
constexpr float kCloudLineWidth = 446, kCloudNameX = 30;
constexpr std::uint8_t kCloudAlignLeft = 0, kCloudAlignRight = 2, kCloudAlignTop = 4, kCloudAlignText = 8;
// Theme entries: buy and sell, the tab strip's fill, selected fill and caption.
constexpr int kCloudBuyEntry = 59, kCloudSellEntry = 60;
constexpr int kCloudTabEntry = 43, kCloudSelTabEntry = 44, kCloudTabTextEntry = 46;
// The order record's fields a stop order gives the position.
constexpr std::size_t kCloudOrderUser = 0, kCloudOrderSign = 21, kCloudOrderContract = 42;
constexpr std::size_t kCloudOrderDirect = 143, kCloudOrderHedge = 144, kCloudOrderId = 358;

// Copies text that may lack a terminator. The field is zeroed first and at most size - 1
// characters go in, so the result always ends in a zero: a 21-byte field with max 20 takes 20
// characters and keeps its last byte zero.
void CloudCopyField(char* out, std::size_t size, const char* from, std::size_t max) {
  std::memset(out, 0, size);
  std::strncpy(out, from, std::min(size - 1, max));
}

// The position's key: the record a 0x6522 must repeat to be taken.
bool CloudSameKey(const korvane::TStopPosition& a, const korvane::TStopPosition& b) {
  return FixedText(a.UserNo) == FixedText(b.UserNo) && FixedText(a.Sign) == FixedText(b.Sign) &&
         FixedText(a.ContractNo) == FixedText(b.ContractNo) && a.Direct == b.Direct;
}

// The trading setting that makes stops good till cancelled (block 4).
bool CloudLongValidity() {
  // The buffer starts as zeros, so if nothing is copied into it the setting reads as off and the
  // window proposes the shorter validity.
  unsigned char block[kMaxKeptBlock] = {};
  CopyConfigBlock(4, block);
  return block[offsetof(korvane::TAdvancedCfg, bStopLongTimeType)] != 0;
}

}  // namespace

// A mode outside the tabs, such as -1 or 3, becomes 0. The controls are built before the window
// registers, because records can arrive on a reader thread as soon as RegisterSpi has run.
CloudStopLossWin::CloudStopLossWin(VLForm* owner, int mode)
    : BaseDlg(owner, false), link_(GetServices().clientLink), mode_(mode >= 0 && mode < kModeCount ? mode : 0) {
  BuildControls();
  pairs_[kTrailingPair]->SetEnabled(false);
  if (link_ != nullptr) {
    link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    link_->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
  }
}

CloudStopLossWin::~CloudStopLossWin() {
  // Nobody reaches the window through the slot or ClientLink from here on:
  // the reader threads are done with it once the category is unregistered.
  if (SlotOf(Window::kCloudStop) == this) SetSlot(Window::kCloudStop, nullptr);
  if (link_ != nullptr) {
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    link_->UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
    // The server pushes the position until told otherwise.
    if (pushesAsked_) link_->Req6523();
  }
}

// ---- Construction ----

void CloudStopLossWin::BuildControls() {
  VLCtrl* frame = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float h, std::uint8_t align) {
    return PlaceLabel(parent, labels_, text, x, y, w, h, align);
  };
  // Only the order list is given the callback. The validity list gets none, so changing it does
  // not reach OnSelChange.
  auto list = [&](int id, bool callback, float x, float w) {
    auto* l = new CFComboBoxCtrl(id, callback ? static_cast<ComboBoxSpi*>(this) : nullptr);
    l->SetListWidth(int(w));
    return l;
  };

  ui_.tabs = PlaceIn(frame, new CFTabCtrl(this), 2, 30, kCloudLineWidth, 25);
  ui_.tabs->SetItems(GetLangText(kCloudTabsText), mode_);
  ui_.contract = label(frame, 0, kCloudNameX, 65, 200, 25, kCloudAlignText);
  ui_.mainMark = label(frame, 0, 230, 65, 25, 25, kCloudAlignLeft);
  ui_.side = label(frame, 0, 215, 65, 50, 25, kCloudAlignRight);
  ui_.prices = label(frame, 0, 300, 65, 160, 25, kCloudAlignLeft);
  ui_.orders = PlaceIn(frame, list(kOrderList, true, 30, 390), 30, 100, 390, 25);
  ui_.priceCaption = label(frame, kCloudModeTexts[0].caption, 30, 135, 60, 25, kCloudAlignText);
  // The stop and target pairs occupy the same place; LayoutForMode shows one of them and hides the
  // other.
  pairs_[kStopPair] = std::make_unique<PricePair>(frame, 90, 135, 120, 25, this, this);
  pairs_[kTargetPair] = std::make_unique<PricePair>(frame, 90, 135, 120, 25, this, this);
  ui_.estimate = label(frame, 0, 30, 170, 360, 25, kCloudAlignText);
  ui_.qty = PlaceIn(frame, new CFSpinDouEditCtrl(this), 220, 135, 50, 25);
  ui_.qty->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.qty->SetIntegerOnly();
  ui_.qty->SetMaxLength(3);
  ui_.qty->SetText(L"1", false);
  ui_.qty->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&CloudStopLossWin::OnDecimalWheel));
  ui_.qtyUnit = label(frame, kCloudQtyUnitText, 274, 135, 20, 25, kCloudAlignText);
  ui_.valid = PlaceIn(frame, list(kValidList, false, 304, 100), 304, 135, 100, 25);
  // The row number carries the meaning: row 1 is chosen for the good-till-cancelled setting here
  // and for ValidType '1' in OnListChange, so the two items must keep this order.
  ui_.valid->AddItem(GetLangText(1808));
  ui_.valid->AddItem(GetLangText(1809));
  ui_.valid->SetCurSel(CloudLongValidity() ? 1 : 0);

  // Children of the container are placed relative to it: the hint at y 45 lies at 205 + 45 = 250
  // in the frame.
  ui_.container = PlaceIn(frame, new VCBaseCtrl(), 2, 205, kCloudLineWidth, 115);
  VLCtrl* box = ui_.container;
  ui_.trailing = PlaceIn(box, new CFCheckBoxCtrl(), 30, 0, 115, 25);
  ui_.trailing->SetText(GetLangText(kCloudTrailingText));
  ui_.trailing->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  // Click and double click share one handler, so a quick second click that is reported as a double
  // click still counts.
  ui_.trailing->SetOnClick(self, static_cast<VCOnMouse>(&CloudStopLossWin::OnBoxClick));
  ui_.trailing->SetOnDBClick(self, static_cast<VCOnMouse>(&CloudStopLossWin::OnBoxClick));
  pairs_[kTrailingPair] = std::make_unique<PricePair>(box, 145, 0, 120, 25, this, this);
  ui_.action = PlaceIn(box, new CFIconButton(), 280, 0, 25, 25);
  ui_.action->SetIconFont(ThemeTextFormats::GetIcon14());
  ui_.action->SetFrameWeight(1);
  ui_.action->SetOnClick(self, static_cast<VCOnMouse>(&CloudStopLossWin::OnControlClick));
  ui_.separator = PlaceIn(box, new VCGroupBox(), 0, 35, kCloudLineWidth, 4);
  ui_.separator->SetBoxStyle(VC_GROUPBOX_LINE);
  ui_.hint = label(box, kCloudModeTexts[0].hint, 28, 45, 400, 40, kCloudAlignTop);
  ui_.hint->SetWordWrap(true);
  ui_.link = label(box, kCloudLinkText, 318, 75, 147, 15, kCloudAlignText);
  ui_.link->SetHyperlink(true);
  // The underline is drawn between two points, so the text is measured to make the line end where
  // the words do in any language.
  const D2D_SIZE_F linkSize = MeasureText(GetLangText(kCloudLinkText), ThemeTextFormats::GetText13(), 1024, 25);
  ui_.link->SetUnderline(MakePoint2F(0, 14), MakePoint2F(linkSize.width, 14));
  ui_.link->SetOnClick(self, static_cast<VCOnMouse>(&CloudStopLossWin::OnControlClick));

  // The pairs receive the address of commodity_, not a filled record. SetData later fills it in
  // place and calls ApplySteps so that they pick up the new contract.
  for (auto& pair : pairs_) {
    pair->SetCommodity(&commodity_);
    pair->Decimal()->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&CloudStopLossWin::OnDecimalWheel));
  }
  // The trailing pair gets neither focus hook, as it holds a distance and not a price.
  for (Pair p : {kStopPair, kTargetPair}) {
    pairs_[p]->SetFocusPrice([this](double& price) { return FocusPrice(price); });
    pairs_[p]->Fraction()->SetOnSetFocus(self, static_cast<VCOnNotify>(&CloudStopLossWin::OnFractionFocus));
  }
  // These calls come last because between them they touch all the controls and all three pairs; a
  // pair not yet made would be a null pointer here.
  SetActionState('N');
  ApplyTheme();
  LayoutForMode();
}

// ---- Colours ----

void CloudStopLossWin::ApplyTheme() {
  D3DCOLORVALUE back{}, frame{}, text{};
  GetBkColor(back);
  GetFrameColor(frame);
  GetTextColor(text);
  titleCtrl_->SetBgColor(back);
  ui_.container->SetBackColor(back);
  ui_.separator->SetBackColor(back, VC_CTRL_STATUS(4));
  ui_.separator->SetFrameColor(frame, VC_CTRL_STATUS(4));
  // Skin 2 uses fixed colours for the tab strip, while the other skins read them from the theme
  // entries.
  if (ThemeColors::CachedSkin() == 2) {
    ui_.tabs->SetBkColor(MakeColorF(0x323232));
    ui_.tabs->SetTabBkColor(MakeColorF(0x1E1E1E));
    ui_.tabs->SetSelTabBkColor(back);
    ui_.tabs->SetTextColor(text);
  } else {
    ui_.tabs->SetBkColor(back);
    ui_.tabs->SetTabBkColor(ThemeColors::Color(kCloudTabEntry));
    ui_.tabs->SetSelTabBkColor(ThemeColors::Color(kCloudSelTabEntry));
    ui_.tabs->SetTextColor(ThemeColors::Color(kCloudTabTextEntry));
  }
  CFCheckBoxCtrl* boxes[] = {ui_.trailing};
  ApplyCheckBoxTheme(boxes, 1);
  ApplyStaticTheme(labels_.data(), int(labels_.size()));
  // The quantity edit takes slot 0 and the pairs' decimal edits follow from slot 1, so one call
  // themes all four.
  CFSpinDouEditCtrl* decimals[kPairCount + 1] = {ui_.qty};
  CFFractEdit* fractions[kPairCount];
  for (int p = 0; p < kPairCount; ++p) decimals[p + 1] = pairs_[p]->Decimal(), fractions[p] = pairs_[p]->Fraction();
  ApplySpinDouEditTheme(decimals, kPairCount + 1);
  ApplyFractEditTheme(fractions, kPairCount);
  CFComboBoxCtrl* lists[] = {ui_.orders, ui_.valid};
  ApplyComboBoxTheme(lists, 2);
  VCPanel* buttons[] = {ui_.action};
  ApplyButtonTheme(buttons, 1);
  // Set after the shared button theme so that these colours are the ones that stay: face and frame
  // match the window and only the icon stands out.
  ui_.action->SetBackColor(back, VC_CTRL_STATUS(4));
  ui_.action->SetFrameColor(back, VC_CTRL_STATUS(4));
  ui_.link->SetTextColor(ThemeColors::CachedSkin() == 2 ? MakeColorF(0xC8C8EE) : MakeColorF(0x0000EE));
  // The side keeps its buy or sell colour through a skin change.
  if (position_.Direct == 'B') ui_.side->SetTextColor(ThemeColors::Color(kCloudBuyEntry));
  else if (position_.Direct == 'S') ui_.side->SetTextColor(ThemeColors::Color(kCloudSellEntry));
  RedrawLater();
}

// ---- Loading ----

void CloudStopLossWin::SetData(const void* record, int mode, int orderToSelect) {
  // A null record leaves the window on the position it already has.
  if (record == nullptr) return;
  std::memcpy(&position_, record, sizeof position_);
  {
    // key_ is the copy that reader threads match records against, while position_ belongs to the
    // UI thread. Changing the key and emptying orders_ under one lock means a push is either
    // stored for the old position and cleared here, or checked against the new key.
    std::lock_guard<std::mutex> guard(lock_);
    key_ = position_;
    incomingFresh_ = false;  // a record for the last position is not this one's
    orders_.clear();
  }
  listed_.clear();  // the list keeps its rows until the next rebuild
  const std::string contract = FixedText(position_.ContractNo);
  const std::wstring name = ContractShortCode(link_, contract.c_str());
  ui_.contract->SetText(name.c_str());
  // The header row flows from the measured name. With a width of 60 including the 2 spare, the
  // mark stands at 30 + 60 = 90, the side at 100 and the prices at 150, which leaves them 446 -
  // 150 = 296.
  const float width = MeasureText(name.c_str(), ThemeTextFormats::GetText13(), 1024, 25).width + 2;
  ui_.contract->SetSize(width, 25);
  const float markX = kCloudNameX + width;
  ui_.mainMark->SetPos(markX, 69);
  char main[101] = {};
  ui_.mainMark->SetText(link_ != nullptr && link_->GetMainContract(contract.c_str(), main) == 1 ? L"M" : L"");
  ui_.side->SetPos(markX + 10, 65);
  if (position_.Direct == 'B') {
    ui_.side->SetText(GetLangText(kCloudLongText));
    ui_.side->SetTextColor(ThemeColors::Color(kCloudBuyEntry));
  } else if (position_.Direct == 'S') {
    ui_.side->SetText(GetLangText(kCloudShortText));
    ui_.side->SetTextColor(ThemeColors::Color(kCloudSellEntry));
  } else {
    ui_.side->SetText(L"");
  }
  ui_.qty->SetText(std::to_wstring(position_.PositionQty).c_str(), true);
  const float pricesX = markX + 10 + 50;
  ui_.prices->SetPos(pricesX, 65);
  ui_.prices->SetSize(kCloudLineWidth - pricesX, 25);
  ui_.prices->SetText(L"");

  orderToSelect_ = std::uint32_t(orderToSelect);
  // The selections remembered for each tab are order ids of the former position and mean nothing
  // for this one.
  for (std::uint32_t& saved : savedSelection_) saved = 0;
  mode_ = mode >= 0 && mode < kModeCount ? mode : 0;
  cloudReady_ = true;
  // A negative state marks the cloud as not ready and skips the order query. State 1 marks it
  // ready; any other state, such as 0, marks it not ready but still sends the query.
  const int state = AccountCloudState(link_, position_.UserNo, position_.Sign);
  if (state < 0) {
    cloudReady_ = false;
  } else {
    cloudReady_ = state == 1;
    {
      // Set before the query goes out, so that from now on OnOrder puts aside each frame with a
      // request id instead of judging it against the previous query's id.
      std::lock_guard<std::mutex> guard(lock_);
      querying_ = true;
      early_.clear();
    }
    std::uint32_t id = 0;
    // The lock is not held during this call, because OnOrder needs it to keep frames that arrive
    // in the meantime.
    link_->QryOrder(position_.UserNo, position_.Sign, position_.ContractNo, &id);
    // The frames that came before the id, taken now that it is known.
    std::lock_guard<std::mutex> guard(lock_);
    // The id is stored, the waiting ended and the kept frames replayed under one lock, so no newer
    // frame overtakes them. With id 7, a kept frame of sequence 7 is taken as the answer and one
    // of sequence 5 as pushed records; with id 0 none counts as the answer.
    orderQueryId_ = id;
    querying_ = false;
    for (const EarlyFrame& frame : early_)
      TakeFrameLocked(frame.bytes.data(), frame.count, id != 0 && frame.sequence == id, frame.last);
    early_.clear();
  }
  if (!CopyContractCommodity(link_, contract.c_str(), commodity_)) {
    AutoOrderLog().Line(("cloud stop-loss: no contract " + contract + ", the window keeps its fields").c_str());
    RedrawLater();
    return;
  }
  // The steps depend on the commodity just copied. The fields are emptied so that a price entered
  // for the former position is not carried over to this one.
  for (auto& pair : pairs_) {
    pair->ApplySteps();
    pair->Fraction()->SetValue(0);
    pair->Decimal()->SetText(L"", true);
  }
  UpdateTitle();
  LayoutForMode();
  // mode_ already holds this index, so if the tab control reports the change, OnTabChange returns
  // at once and does not swap the saved selections.
  ui_.tabs->SetCurSel(mode_);
  ui_.tabs->RedrawLater();
  if (link_ != nullptr) {
    // A new request replaces the server's push of the last one.
    link_->Req6520(position_.UserNo, position_.Sign, position_.ContractNo, std::uint8_t(position_.Direct),
                   std::uint8_t(position_.Hedge));
    // Tells the destructor that there are pushes to end; a window closed before its first request
    // sends no Req6523.
    pushesAsked_ = true;
  }
}

// Rebuilds the position from the raw bytes of one of its stops and loads it through SetData, with
// the stop's id as the order to select. Values not copied here, such as quantity and prices, stay
// zero; the quantity edit gets the order's own quantity once OnListChange handles its row.
void CloudStopLossWin::SetOrder(const void* order, int mode) {
  if (order == nullptr) return;
  const char* o = static_cast<const char*>(order);
  korvane::TStopPosition record{};
  CloudCopyField(record.ContractNo, sizeof record.ContractNo, o + kCloudOrderContract, 100);
  CloudCopyField(record.UserNo, sizeof record.UserNo, o + kCloudOrderUser, 20);
  CloudCopyField(record.Sign, sizeof record.Sign, o + kCloudOrderSign, 20);
  // A stop trades against its position.
  record.Direct = o[kCloudOrderDirect] == 'B' ? 'S' : 'B';
  // An order without a hedge letter is treated as 'N', so the position request never carries a
  // zero byte there.
  record.Hedge = o[kCloudOrderHedge] != '\0' ? o[kCloudOrderHedge] : 'N';
  std::uint32_t id = 0;
  // Offset 358 is not a multiple of four, so the id is copied out instead of being read through an
  // integer pointer.
  std::memcpy(&id, o + kCloudOrderId, sizeof id);
  SetData(&record, mode, int(id));
}

// Shows the editors of the current tab: the stop and trailing pairs with the box for stop-loss,
// and the one target pair for both take-profit and break-even. The estimate is cleared because it
// was worked out for the edit of the tab shown before.
void CloudStopLossWin::LayoutForMode() {
  const bool stopLoss = mode_ == kStopLoss;
  stopLoss ? ui_.trailing->Show() : ui_.trailing->Hide();
  ShowPricePair(kStopPair, stopLoss);
  ShowPricePair(kTrailingPair, stopLoss);
  ShowPricePair(kTargetPair, !stopLoss);
  ui_.priceCaption->SetText(GetLangText(kCloudModeTexts[mode_].caption));
  ui_.hint->SetText(GetLangText(kCloudModeTexts[mode_].hint));
  ui_.estimate->SetText(L"");
  RedrawLater();
}

// Joins the tab's title, three spaces, the account and the text for ready or not ready, so it has
// to run again after a change of mode_, position_ or cloudReady_.
void CloudStopLossWin::UpdateTitle() {
  std::wstring title = GetLangText(kCloudModeTexts[mode_].title);
  title += L"   " + GbkToWString(FixedText(position_.UserNo)) + GetLangText(cloudReady_ ? 1920 : 1921);
  SetTitle(title.c_str());
  SetCaption(title.c_str());
  titleCtrl_->RedrawLater();
}

void CloudStopLossWin::OnTabChange(int index) {
  if (index == mode_ || index < 0 || index >= kModeCount) return;
  // Each tab remembers its own order. Leaving tab 0 with order 12 selected stores 12 in slot 0,
  // and coming back hands 12 to RebuildList. mode_ must change before that call, since the list is
  // filtered by it.
  savedSelection_[mode_] = orderToSelect_;
  orderToSelect_ = savedSelection_[index];
  mode_ = index;
  LayoutForMode();
  UpdateTitle();
  RebuildList();
}

// ---- The server's position ----

void CloudStopLossWin::OnCommonNtf6522(const void* body) {
  if (body == nullptr) return;
  korvane::TStopPosition record;
  std::memcpy(&record, body, sizeof record);
  std::lock_guard<std::mutex> guard(lock_);
  // Another contract or side of the account is another position: taking it
  // would send this window's stops for it.
  if (!CloudSameKey(record, key_)) return;
  // Only the latest record is kept. If two arrive before the UI thread gets to them, the first
  // message shows the second record and the second message finds incomingFresh_ false and does
  // nothing.
  incoming_ = record;
  incomingFresh_ = true;
  PostUserMsg(kCloudMsgPosition, 0, 0);
}

void CloudStopLossWin::ShowPosition() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!incomingFresh_) return;
    // The whole record replaces position_, but only the price label is redrawn; the quantity edit
    // keeps what the trader has entered.
    position_ = incoming_;
    incomingFresh_ = false;
  }
  const std::string average = FormatPrice(position_.AvgPrice, commodity_.Core, 2);
  // A last price not marked valid is formatted as 0, whatever LastPrice holds.
  const std::string last = FormatPrice(position_.PriceValid != 0 ? position_.LastPrice : 0, commodity_.Core, 0);
  wchar_t text[kTextSize] = {};
  FormatText(text, GetLangText(kCloudPricesText),
             {Utf8ToWString(average).c_str(), Utf8ToWString(last).c_str()});
  ui_.prices->SetText(text);
  ui_.prices->RedrawLater();
}

// When the state is unknown (negative), true keeps the last known answer and false falls back to
// not ready. The title is rebuilt in either case because it shows the result.
void CloudStopLossWin::RefreshCloudReady(bool keepWhenUnknown) {
  const int state = AccountCloudState(link_, position_.UserNo, position_.Sign);
  if (state >= 0) cloudReady_ = state == 1;
  else if (!keepWhenUnknown) cloudReady_ = false;
  UpdateTitle();
}

// Reader threads change the controls only by way of the messages handled here. An estimate's p1 is
// checked before the cast, so 0 to 3 pass and 4 is dropped.
void CloudStopLossWin::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id == kCloudMsgLogin) RefreshCloudReady(true);
  else if (id == kCloudMsgPosition) ShowPosition();
  else if (id == kCloudMsgOrder && p1 == 0) RebuildList();
  else if (id == kCloudMsgOrder) UpdateListRow(std::uint32_t(p1), char(p2));
  else if (id == kCloudMsgEstimate && p1 <= kQtyEdit) UpdateEstimate(EditIndex(p1));
}

// ---- Buttons ----

void CloudStopLossWin::OnControlClick(void* sender, unsigned short, int, int) {
  // The sender arrives as a plain void pointer, so each control is cast to VCBaseCtrl first: the
  // addresses are compared as the same base, which may differ from the address of the derived
  // object.
  if (sender == static_cast<VCBaseCtrl*>(ui_.link)) ClickLink();
  else if (sender == static_cast<VCBaseCtrl*>(ui_.action)) ClickAction();
}

void CloudStopLossWin::ClickLink() {
  // Without a main shell the click does nothing.
  if (auto* shell = GetServices().mainShell) shell->OpenLinkHelp();
}

void CloudStopLossWin::OnSelChange(int id, int index) {
  if (id == kOrderList) OnListChange(index);
}

void RegisterCloudStopLossWindow() {
  // Only stores the factory; a window is made each time the factory runs. A width or height of 0
  // or below falls back to 450 by 320, each on its own.
  SetWindowFactory(Window::kCloudStop, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new CloudStopLossWin(args.owner, args.mode);
    window->SetSize(args.width > 0 ? args.width : kCloudStopWidth, args.height > 0 ? args.height : kCloudStopHeight);
    return window;
  });
}

}  // namespace autoorder
