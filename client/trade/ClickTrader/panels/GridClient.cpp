/*
 * Runs an order panel around a price ladder: it keeps the chosen user, contract and hedge in key_
 * and asks for contract data under that key. A change of any of them rewrites key_ and ends in
 * Resubscribe. The reader thread parks arriving data in pushed_ under dataLock_ and sends a
 * notice; TakeContractData later moves it to data_, which the position line and the ladder use.
 * Ladder clicks and the two market buttons share SendGridOrder, and replies find their request by
 * id through replyBox_. The strategy, settings, ladder and client link may each be null, and the
 * panel then does without them.
 */
#include "GridClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ClickOrderCore.h"
#include "Factories.h"
#include "SpinEdits.h"
#include "Globals.h"
#include "Helpers.h"
#include "HoldView.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "SearchCont.h"
#include "StrategyPanels.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCButton.h"
#include "KitText.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr std::uint16_t kLinkGlyph = 0xE6A0;
constexpr int kSubscribeFlags = 43;

std::wstring GridClientText(int n) { return TMouseLang::GetText("SelfDefine", n); }

template <std::size_t N>
void Put(char (&out)[N], const std::string& text) {
  // The field is cleared whole and at most N - 1 bytes are copied, so it ends in a zero and keeps
  // no rest of a longer earlier value. Longer text is cut without notice.
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

// The drop-downs and the cancel-all button in the page's plain-button colours.
template <class Control>
void PlainColours(Control* c) {
  // The call for all states must come before those for single states, which replace parts of it.
  c->SetBackColor(PageTheme(PlainButtonBack), VC_STATUS_ALL);
  c->SetBackColor(PageTheme(PlainButtonNormalBack), VC_STATUS_NORMAL);
  c->SetFrameColor(PageTheme(PlainButtonBack), VC_STATUS_ALL);
  c->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  c->SetTextColor(PageTheme(PlainButtonNormalBack), VC_STATUS_DISABLE);
}

void PairColours(VCButton* b, ThemeColor normal, ThemeColor down) {
  b->SetBackColor(Theme(normal), VC_STATUS_ALL);
  b->SetBackColor(Theme(down), VC_STATUS_HOVER);
  b->SetBackColor(Theme(down), VC_STATUS_DOWN);
}

float TextWidth(const std::wstring& text, platform::gfx::TextFormat* format) {
  // Cut to whole pixels, so that MsgDraw advances its pieces in whole steps.
  return float(int(korvane::kit::MeasureText(text.c_str(), format).width));
}

}  // namespace

// Builds the controls first, then colours them, then fills the lists, since ApplyTheme reaches
// into the boxes and buttons and SetCurSel needs entries to choose from. The strategy and settings
// pointers are kept, not owned, and must outlive the panel.
TGridClient::TGridClient(TStrategyClient* strategy, TGridSettings* settings)
    : strategy_(strategy), settings_(settings) {
  auto* self = static_cast<VCCallback*>(this);
  SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  search_ = new TSearchCont();
  AddChild(search_);
  search_->Owner = this;
  search_->OnChange = &TGridClient::OnSearchChanged;
  quantity_ = NewNumberEdit(this);
  quantity_->SetFrameColor(Theme(AccentColor), VC_STATUS_HOVER);
  quantity_->SetTextMargin({5, 0, 0, 0});
  quantity_->MaxValue = 9999;
  quantity_->MinValue = 0;
  quantity_->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TGridClient::OnQuantityKey));
  quantity_->PasteOwner = this;
  quantity_->OnPasteRefused = &TGridClient::OnQuantityPasteRefused;
  for (TGridCombox** box : {&offset_, &hedge_, &valid_, &centre_}) {
    *box = NewGridCombox(this);
    (*box)->Owner = this;
  }
  if (korvane::ITradeViews* views = GetMouseGlobals().tradeViews) {
    ladder_ = views->CreateView(korvane::kViewPriceLadder, 1, &TGridClient::OnLadderClick, 0);
    if (ladder_ != nullptr && ladder_->GetCtrl() != nullptr) {
      VLCtrl* ctrl = ladder_->GetCtrl();
      // Hidden while it changes parent, and shown again once it is this panel's child.
      ctrl->Hide();
      AddChild(ctrl);
      ctrl->Show();
    }
  }
  // The text numbers stand in the order of the Button values, because entry i goes to buttons_[i].
  // Layout's xs array follows the same order.
  const int texts[kButtonCount] = {284, 285, 286, 287, 434};
  for (int i = 0; i < kButtonCount; ++i) {
    auto* b = new VCButton();
    AddChild(b);
    b->SetFont(L"SimSun", 11, DWRITE_FONT_WEIGHT_NORMAL);
    b->SetText(GridClientText(texts[i]).c_str());
    b->SetFrameWeight(0);
    b->SetTextColor(Theme(WhiteColor), VC_STATUS_ALL);
    D3DCOLORVALUE back = Theme(RedColor);
    back.a = 0.8f;
    b->SetBackColor(back, VC_STATUS_NORMAL);
    buttons_[i] = b;
  }
  if (settings_ != nullptr) {
    Message(1239, 0, settings_->nHeightTrim);
    showButtons_ = settings_->bShowButton != 0;
  }
  ApplyTheme();
  // The lists: offset (with the automatic entry), hedge, validity, centring.
  for (int i = 0; i < 2; ++i) offset_->AddItem(TMouseLang::GetText("OffsetType", i).c_str(), i, L"");
  offset_->AddItem(GridClientText(84).c_str(), 2, L"");
  for (int i = 0; i < 2; ++i) hedge_->AddItem(TMouseLang::GetText("HedgeType", i).c_str(), i, L"");
  FillValidTypes();
  for (int n : {293, 294, 295, 304}) centre_->AddItem(GridClientText(n).c_str(), centre_->Items().size(), L"");
  for (TGridCombox* box : {offset_, hedge_, centre_}) box->ResizeList();
  offset_->SetCurSel(settings_ != nullptr ? settings_->nOffsetIndex : 0);
  hedge_->SetCurSel(settings_ != nullptr ? settings_->nHedgeIndex : 0);
  centre_->SetCurSel(settings_ != nullptr ? settings_->nCenterIndex : 0);
  quantity_->SetText(L"1");
  char tag[21] = {};
  // The panel's own address serves as the tag, so no two live panels share one. OnCommonNtf6532
  // compares the whole text, so key_.Tag has to hold it uncut.
  std::snprintf(tag, sizeof tag, "%p", static_cast<void*>(this));
  tag_ = tag;
  Put(key_.Tag, tag_);
  key_.Hedge = 'N';
  Message(1240, 0, std::max(centre_->CurSel, 0));
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    // Registered only after tag_ and key_ are set, as callbacks may come from the reader thread
    // from here on and compare against the tag.
    link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
    registered_ = true;
  }
  for (VCButton* b : buttons_) b->SetOnClick(self, static_cast<VCOnMouse>(&TGridClient::OnButton));
}

TGridClient::~TGridClient() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    // The data request is dropped by the same tag it was made with, so key_.Tag must not change
    // during the panel's life.
    link->Req6533(key_.Tag);
    if (registered_) link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
  if (ladder_ != nullptr) {
    // The view's control is this panel's child and goes with it.
    if (korvane::ITradeViews* views = GetMouseGlobals().tradeViews) views->DestroyView(korvane::kViewPriceLadder, ladder_);
  }
}

// Without a ladder every message is dropped here, so callers need no check of their own. That also
// means the cancel buttons do nothing then.
void TGridClient::Message(unsigned msg, std::int64_t data, std::int64_t object) {
  if (ladder_ != nullptr) ladder_->OnMessage(msg, data, object);
}

// A panel without a strategy counts as kind 0, which gets the full validity list.
int TGridClient::StrategyKind() const {
  if (strategy_ == nullptr) return 0;
  OrderTypeParams params;
  strategy_->GetParams(params);
  return params.orderType;
}

// ---- Lists ---------------------------------------------------------------------

void TGridClient::FillOffsetTypes(bool autoOffset) {
  // Kept so that Layout can refill the list with the same choice when the contract changes.
  autoOffset_ = autoOffset;
  int index = offset_->CurSel;
  offset_->Clear();
  for (int i = 0; i < 2; ++i) offset_->AddItem(TMouseLang::GetText("OffsetType", i).c_str(), i, L"");
  // The automatic entry needs both the caller's wish and OpenClose().
  if (autoOffset && OpenClose()) offset_->AddItem(GridClientText(84).c_str(), 2, L"");
  offset_->ResizeList();
  // The choice is kept by position: index 2, the automatic entry, falls back to 0 when only two
  // entries are left.
  if (index < 0 || std::size_t(index) >= offset_->Items().size()) index = 0;
  offset_->SetCurSel(index);
  FillValidTypes();
}

void TGridClient::FillValidTypes() {
  int index = valid_->CurSel;
  // Read before Clear, so that it can be compared with the text now standing at the old position.
  const std::wstring shown = valid_->Text;
  valid_->Clear();
  const int kind = StrategyKind();
  valid_->AddItem(GridClientText(125).c_str(), 0, L"");
  // Kind 4 gets two entries, the others four. The last entry is therefore numbered 1 for kind 4
  // and 3 otherwise, which is why its number is taken from the list's size.
  if (kind != 4) {
    valid_->AddItem(GridClientText(126).c_str(), 1, L"");
    valid_->AddItem(GridClientText(127).c_str(), 2, L"");
  }
  const bool gtd = OpenClose() && kind != 3 && kind != 4;
  valid_->AddItem(GridClientText(gtd ? 400 : 128).c_str(), valid_->Items().size(), L"");
  valid_->ResizeList();
  const auto& items = valid_->Items();
  const std::wstring now = index >= 0 && std::size_t(index) < items.size() ? items[std::size_t(index)].text : L"";
  if (shown != now) index = 0;
  if (settings_ != nullptr && index >= 0 && std::size_t(index) < items.size()) valid_->SetCurSel(settings_->nValidIndex);
  else valid_->SetCurSel(0);
}

// ---- Theme and layout ------------------------------------------------------------------

void TGridClient::ApplyTheme() {
  SetBackColor(PageTheme(PageBack), VC_STATUS_NORMAL);
  search_->ApplyTheme();
  quantity_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  quantity_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  quantity_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  quantity_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  quantity_->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  quantity_->SetCaretColor(PageTheme(PageText));
  for (TGridCombox* box : {offset_, hedge_, valid_, centre_}) {
    PlainColours(box);
    box->ListTextColor = Theme(TextColor);
    if (box->List != nullptr) box->List->Colors = SkinKitColors();
  }
  PlainColours(buttons_[CancelAll]);
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  // When shell option 3 is set, buy and sell change colours. The cancel buttons for each side
  // follow their side, and without a shell the normal pairing holds.
  const bool swapped = shell != nullptr && shell->GetOption(3) != 0;
  const ThemeColor buyBack = swapped ? SellButtonColor : BuyButtonColor;
  const ThemeColor buyDown = swapped ? SellButtonDownColor : BuyButtonDownColor;
  const ThemeColor sellBack = swapped ? BuyButtonColor : SellButtonColor;
  const ThemeColor sellDown = swapped ? BuyButtonDownColor : SellButtonDownColor;
  for (Button b : {BuyMarket, CancelBuys}) PairColours(buttons_[b], buyBack, buyDown);
  for (Button b : {SellMarket, CancelSells}) PairColours(buttons_[b], sellBack, sellDown);
  Message(1243, 0, 0);
  RedrawLater();
}

void TGridClient::MsgSize(float, float) { Layout(); }

void TGridClient::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  search_->SetPos(12, 15);
  search_->SetSize(135, 25);
  quantity_->SetPos(192, 15);
  quantity_->SetSize(99, 25);
  linkRect_ = {151, 15, 171, 40};
  if (OpenClose()) {
    offset_->Show();
    hedge_->Show();
    // Refills the offset list and, through it, the validity list. A layout therefore changes list
    // contents as well as positions, even when it was only caused by a resize.
    FillOffsetTypes(autoOffset_);
    offset_->SetPos(12, 49);
    hedge_->SetPos(85, 49);
    valid_->SetPos(158, 49);
    for (TGridCombox* box : {offset_, hedge_, valid_, centre_}) box->SetSize(63, 25);
    centre_->SetPos(228, 49);
  } else {
    offset_->Hide();
    hedge_->Hide();
    // With offset and hedge hidden, the other two boxes move left into their places at 12 and 85.
    valid_->SetPos(12, 49);
    valid_->SetSize(63, 25);
    centre_->SetPos(85, 49);
    centre_->SetSize(65, 25);
  }
  if (ladder_ != nullptr && ladder_->GetCtrl() != nullptr) {
    VLCtrl* ctrl = ladder_->GetCtrl();
    ctrl->SetPos(4, 119);
    // Through the view's own size handler: it lays out its rows and grid.
    SizeControl(ctrl, std::max(w - 8, 0.0f), std::max(h - 119 - (showButtons_ ? 50 : 0), 0.0f));
  }
  // Entries 0 and 2 stand on the left, 1 and 3 on the right and 4 in the middle. At a width of 324
  // that is 5, 270, 65, 210 and 137, each 50 wide; below a width of 280 the middle one would run
  // into its neighbours.
  const float xs[kButtonCount] = {5, w - 54, 65, w - 114, w / 2 - 25};
  for (int i = 0; i < kButtonCount; ++i) {
    VCButton* b = buttons_[i];
    if (!showButtons_) {
      b->Hide();
      continue;
    }
    b->SetPos(xs[i], h - 37);
    b->SetSize(50, 20);
    b->Show();
  }
}

void TGridClient::SetShowButtons(bool show) {
  showButtons_ = show;
  // A full layout is needed because the ladder gains or gives up the 50 pixels of the button row.
  Layout();
  RedrawLater();
}

// ---- Drawing -----------------------------------------------------------------------------

void TGridClient::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  if (font->IconFile) painter.DrawGlyph(kLinkGlyph, linkRect_, Theme(AccentColor), font->Text17);
  // The unlinked state adds a square over the glyph. From the link area 151, 15, 171, 40 it runs
  // from (157, 24) to (167, 34).
  if (!linked_) {
    const D2D_RECT_F inner{linkRect_.left + 6, linkRect_.top + 9, linkRect_.right - 4, linkRect_.bottom - 6};
    painter.DrawLine(inner.left, inner.top, inner.right, inner.top, Theme(AccentColor), 1.5f);
    painter.DrawLine(inner.right, inner.top, inner.right, inner.bottom, Theme(AccentColor), 1.5f);
    painter.DrawLine(inner.right, inner.bottom, inner.left, inner.bottom, Theme(AccentColor), 1.5f);
    painter.DrawLine(inner.left, inner.bottom, inner.left, inner.top, Theme(AccentColor), 1.5f);
  }
  painter.DrawText(GridClientText(251).c_str(), {298, 15, 318, 40}, PageTheme(PageText), font->Text13, 2, 2);

  // The position line from the contract data.
  const korvane::TContractData& d = data_;
  platform::gfx::TextFormat* f = font->Text13;
  const D2D_RECT_F row{0, 88, w, 108};
  float x = 12;
  // Each piece starts where the one before ended, plus a gap, so the line shifts with the length
  // of its numbers. If the label is 40 wide it spans 12 to 52 and the long quantity starts at 57.
  auto piece = [&](const std::wstring& text, const D3DCOLORVALUE& colour, float gap) {
    x = float(int(x + gap));
    painter.DrawText(text.c_str(), {x, row.top, w, row.bottom}, colour, f, 0, 2);
    x += TextWidth(text, f);
  };
  auto quantity = [](std::uint32_t q) { return q == 0 ? std::wstring(L"--") : std::to_wstring(q); };
  piece(GridClientText(253), PageTheme(PageText), 0);
  piece(quantity(d.LongQty), Theme(RedColor), 5);
  piece(L" ", Theme(WhiteColor), 10);
  piece(quantity(d.ShortQty), Theme(GreenColor), 10);
  piece(GridClientText(254), PageTheme(PageText), 42);
  const double sum = d.LongFigure + d.ShortFigure;
  const double second = d.SecondLongFigure + d.SecondShortFigure;
  // Only a sum above zero is red; zero takes the green of a negative one.
  piece(platform::ToWide(PriceToText(sum, format_, true)), Theme(sum > 0 ? RedColor : GreenColor), 10);
  piece(L"( " + platform::ToWide(PriceToText(second, format_, true)) + L" )", Theme(second > 0 ? RedColor : GreenColor),
        10);
}

void TGridClient::MsgMouseUp(unsigned short, int x, int y) {
  if (x < linkRect_.left || x > linkRect_.right || y < linkRect_.top || y > linkRect_.bottom) return;
  // Only the flag changes. SetLinkedContract reads it when the next contract is handed in, so
  // linking again does not fetch one by itself.
  linked_ = !linked_;
  Redraw();
}

// ---- User, contract and subscription -------------------------------------------------------

void TGridClient::Resubscribe() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    // Stored before the new request goes out, so a push that still names the earlier contract is
    // refused from now on. The lock is needed because the reader thread compares with this text.
    keyContract_ = Field(key_.ContractNo, sizeof key_.ContractNo);
  }
  if (link == nullptr) return;
  // The request under this tag is withdrawn before a new one is made with the same tag.
  link->Req6533(key_.Tag);
  link->Req6530(key_.Tag, key_.UserNo, key_.Sign, key_.ContractNo, static_cast<std::uint8_t>(key_.Hedge),
                kSubscribeFlags);
}

void TGridClient::TellStrategy() {
  if (strategy_ == nullptr) return;
  // Without a user the strategy is still told, with empty texts, so it does not go on with the
  // former login.
  const std::string user = user_ != nullptr ? Field(user_->User, sizeof user_->User) : std::string();
  const std::string sign = user_ != nullptr ? Field(user_->Sign, sizeof user_->Sign) : std::string();
  strategy_->SetTarget(search_->Contract(), user, sign);
}

void TGridClient::SetUser(const TAccountChoice* entry) {
  entry_ = entry;
  // An entry may come without a user. The key then gets an empty user and sign, and the request is
  // renewed all the same.
  user_ = entry != nullptr ? entry->user : nullptr;
  search_->SetUser(user_);
  Put(key_.UserNo, user_ != nullptr ? Field(user_->User, sizeof user_->User) : std::string());
  Put(key_.Sign, user_ != nullptr ? Field(user_->Sign, sizeof user_->Sign) : std::string());
  // Has to follow both Put calls, because the request is made from key_.
  Resubscribe();
  // The ladder receives a pointer into key_, which a later SetUser overwrites in place.
  Message(1144, 0, reinterpret_cast<std::int64_t>(key_.UserNo));
  if (strategy_ != nullptr) strategy_->DropStopWithoutLogin();
  TellStrategy();
}

void TGridClient::ChangeRowHeight(int delta) { Message(1239, 0, delta); }

// Takes a contract from outside, and only while the link is on and the search box is enabled. Text
// that names a spread is turned into its combination text first, then a virtual contract into its
// real one, so the later comparison works on the final code.
void TGridClient::SetLinkedContract(const char* text) {
  if (!linked_ || !search_->BoxEnabled() || text == nullptr) return;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  // Reads at most 100 characters, whether or not the text ends before that.
  std::string code(text, strnlen(text, 100));
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(code.c_str(), &def, 1, false, 'N') > 0) {
    std::string combo;
    if (!MakeComboContractText(def, combo)) return;
    code = combo;
  }
  if (const korvane::TContractEntry* real = link->GetVirtualContract(code.c_str()))
    code = Field(real->ContractNo, sizeof real->ContractNo);
  char name[101] = {};
  link->GetContractDisplayName(code.c_str(), name);
  // An empty display name means the link does not know the code, and the panel keeps its contract.
  if (name[0] == '\0') return;
  // The same contract again is ignored, which spares the change and the new request it would
  // bring.
  if (code != search_->Contract()) search_->SetContract(code.c_str());
}

void TGridClient::OnSearchChanged(void* owner, TSearchCont*) { static_cast<TGridClient*>(owner)->OnContractChanged(); }

void TGridClient::OnContractChanged() {
  Layout();
  // Reset first, so that a failed lookup leaves the default format and not that of the former
  // contract.
  format_ = TPriceFormat{};
  GetPriceFormat(FindContractByText(search_->Contract().c_str()), format_);
  if (strategy_ != nullptr) {
    strategy_->FillChoices();
    strategy_->Layout();
  }
  TellStrategy();
  Put(key_.ContractNo, search_->Contract());
  Layout();
  FillValidTypes();
  // Depends on Layout having shown or hidden the hedge box for the new contract: hidden gives 'N',
  // shown gives 'T' for the first entry and 'B' for the second.
  key_.Hedge = hedge_->IsShow() != 0 ? (hedge_->CurSel == 0 ? 'T' : 'B') : 'N';
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    // With the quantities at zero the position line shows "--" until data for the new contract is
    // taken.
    data_ = korvane::TContractData{};
  }
  Resubscribe();
  RedrawLater();
}

// While running, the disabled box also makes SetLinkedContract refuse contracts from outside.
void TGridClient::SetRunning(bool running) { search_->SetEnabledBox(!running); }

// ---- Drop-downs and buttons ----------------------------------------------------------------

void TGridClient::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != 1039) return;
  auto* sender = reinterpret_cast<void*>(w);
  // The sender is known by its address alone, so the box must pass the same pointer value that is
  // kept here.
  if (sender == centre_) {
    if (settings_ != nullptr) settings_->nCenterIndex = centre_->CurSel;
    Message(1240, 0, centre_->CurSel);
  } else if (sender == hedge_) {
    key_.Hedge = hedge_->CurSel == 0 ? 'T' : 'B';
    if (settings_ != nullptr) settings_->nHedgeIndex = hedge_->CurSel;
    // Only the hedge choice is part of the request key, so only this box asks for data again.
    // Offset and validity are read when an order is built.
    Resubscribe();
  } else if (sender == offset_) {
    if (settings_ != nullptr) settings_->nOffsetIndex = offset_->CurSel;
  } else if (sender == valid_) {
    if (settings_ != nullptr) settings_->nValidIndex = valid_->CurSel;
  }
}

void TGridClient::OnButton(void* sender, unsigned short, int, int) {
  if (sender == buttons_[BuyMarket] || sender == buttons_[SellMarket]) {
    // A market button is sent as a click of kind 2 and so passes the same checks, questions and
    // reply handling as a click in the ladder.
    korvane::TGridClickRec click{};
    click.kind = 2;
    click.direction = sender == buttons_[BuyMarket] ? 'B' : 'S';
    SendGridOrder(this, &click);
  } else if (sender == buttons_[CancelBuys]) {
    Message(1227, 0, 'B');
  } else if (sender == buttons_[CancelSells]) {
    Message(1227, 0, 'S');
  } else if (sender == buttons_[CancelAll]) {
    Message(1227, 0, 'A');
  }
}

// Up and Down step the quantity as the wheel does.
void TGridClient::OnQuantityKey(void* sender, unsigned char& vkey, unsigned int&) {
  // The pointer goes back to TNumberEdit first and only then to VCBaseCtrl; a direct cast from
  // void* could miss the base's offset.
  korvane::kit::ArrowKeyStep(static_cast<VCBaseCtrl*>(static_cast<korvane::kit::TNumberEdit*>(sender)), vkey);
}

// A paste the quantity refuses whole is told as a zero quantity is.
void TGridClient::OnQuantityPasteRefused(void* owner, korvane::kit::TNumberEdit*) {
  static_cast<TGridClient*>(owner)->ShowText(102);
}

void TGridClient::ShowText(int number) {
  ShowMouseMsgBox(GetOwnerForm(), GridClientText(20).c_str(), GridClientText(number).c_str(), 0);
}

// ---- Orders ---------------------------------------------------------------------------------

TGridOrderState TGridClient::OrderState() const {
  TGridOrderState s;
  s.user = user_;
  s.contract = search_->Contract();
  s.offsetShown = offset_->IsShow() != 0;
  s.offsetIndex = offset_->CurSel;
  s.hedgeShown = hedge_->IsShow() != 0;
  s.hedgeIndex = hedge_->CurSel;
  // Passed as text because a position alone is ambiguous: position 1 is text 126 as a rule but
  // text 128 for kind 4.
  s.validityText = valid_->Text;
  wchar_t qty[32] = {};
  quantity_->GetText(qty, 32);
  s.quantityText = qty;
  s.format = format_;
  // Names the contract the two quantities belong to. After a change of contract it is empty until
  // new data is taken, so it can differ from the contract field above.
  s.dataContract = Field(data_.Key.ContractNo, sizeof data_.Key.ContractNo);
  s.longQty = data_.LongQty;
  s.shortQty = data_.ShortQty;
  // Read from the settings for each order, so a change there counts from the next click on.
  s.confirm = Byte(GetMouseConfig().GetBlock0(), block0::kShowTipNormalOrder) != 0;
  return s;
}

void TGridClient::OnLadderClick(void* owner, const korvane::TGridClickRec* click) {
  // The ladder names its parent control: this panel.
  auto* panel = dynamic_cast<TGridClient*>(static_cast<VLCtrl*>(owner));
  if (panel != nullptr) SendGridOrder(panel, click);
}

void TGridClient::SendGridOrder(TGridClient* panel, const korvane::TGridClickRec* click) {
  if (panel == nullptr || click == nullptr) return;
  OrderTypeParams params;
  if (panel->strategy_ != nullptr) panel->strategy_->GetParams(params);
  korvane::TOrderInsertExReq request{};
  // The result has three cases: dropped ends silently, any other non-zero value is the number of
  // the text to show, and zero means the request is ready to send.
  const int refused = BuildGridRequest(*click, panel->OrderState(), params, request);
  if (refused == kGridClickDropped) return;
  if (refused != 0) {
    panel->ShowText(refused);
    return;
  }
  std::uint32_t id = 0;
  // A failed write is told by SendOrderEx and nothing is remembered.
  if (!SendOrderEx(request, &id, panel->GetOwnerForm())) return;
  // The id is known only once SendOrderEx returns, and the reader thread may already have the
  // reply by then. Remember's result therefore decides whether the notice must be raised here
  // instead of in OnOrderInsertEx.
  if (panel->replyBox_.Remember(id, request.SendFlags))
    GetMouseLogic().Notify(kClientGridOrder, kMsgPanelReply, 0, id);
  // Reached only after a successful send; a refused or failed order leaves the quantity in place
  // for another try.
  if (Byte(GetMouseConfig().GetBlock0(), block0::kClearOrderQty) != 0) panel->quantity_->SetText(L"");
}

void TGridClient::HandleReply(std::uint32_t id) { replyBox_.HandleReply(id, GetOwnerForm()); }

// ---- Reader thread ------------------------------------------------------------------------

void TGridClient::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TContractData*>(body);
  // Callbacks for other panels' requests arrive here too and are told apart by the tag. It is set
  // before registration and not changed afterwards, so it is read without the lock.
  if (Field(record->Key.Tag, sizeof record->Key.Tag) != tag_) return;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    if (Field(record->Key.ContractNo, sizeof record->Key.ContractNo) != keyContract_) return;
    // Only the newest record is kept. If two arrive before TakeContractData runs, the first is
    // overwritten and the second notice finds hasPushed_ already false.
    std::memcpy(&pushed_, record, sizeof pushed_);
    hasPushed_ = true;
  }
  // Sent after the lock is released, so a receiver that calls TakeContractData at once does not
  // wait on this thread.
  GetMouseLogic().Notify(kClientGridOrder, kMsgGridData, 0, 0);
}

void TGridClient::OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char* text) {
  if (record == nullptr) return;
  korvane::TOrderInsertExRsp reply{};
  std::memcpy(&reply.Request, record, sizeof reply.Request);
  reply.Result = static_cast<std::int32_t>(value);
  // One byte less than the field is copied, and since the reply starts zeroed the text always ends
  // in a zero.
  if (text != nullptr) std::memcpy(reply.Text, text, strnlen(text, sizeof reply.Text - 1));
  // The sequence is matched with the id that SendGridOrder remembered; the notice goes out only if
  // replyBox_ asks for it.
  if (replyBox_.StoreReply(sequence, reply)) GetMouseLogic().Notify(kClientGridOrder, kMsgPanelReply, 0, sequence);
}

void TGridClient::TakeContractData() {
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    if (!hasPushed_) return;
    data_ = pushed_;
    hasPushed_ = false;
  }
  // The mode follows the offset box: 'O' for the first entry, 'C' for the second and the automatic
  // one, 'N' while it is hidden. A new offset choice thus reaches the ladder with the next data
  // taken.
  const char mode = offset_->IsShow() != 0 ? (offset_->CurSel == 0 ? 'O' : 'C') : 'N';
  // The ladder gets the address of the member, not of a local copy, so the pointer stays good as
  // long as the panel, though its content changes with later data.
  Message(1238, mode, reinterpret_cast<std::int64_t>(&data_));
  RedrawLater();
}

korvane::TContractData TGridClient::ContractData() const { return data_; }

}  // namespace clicktrader
