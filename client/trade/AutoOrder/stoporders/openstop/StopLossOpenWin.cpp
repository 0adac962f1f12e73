#include "StopLossOpenWin.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "ContractCodes.h"
#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "WideFormat.h"
#include "korvane/FuncPanelsApi.h"

namespace autoorder {

namespace {

constexpr std::uint8_t kStopOpenAlignTop = 4, kStopOpenAlignLeft = 8, kStopOpenAlignRightMid = 10;
// Text formats by index: SimSun 9, 11, 12 and 14 bold.
constexpr int kStopOpenFont9 = 0, kStopOpenFont11 = 1, kStopOpenFont12 = 2;
// Configuration block 4: the stop order's validity flag.
constexpr std::size_t kStopOpenValidityFlag = 76;
// Configuration block 0: the hedge choice (u16).
constexpr std::size_t kStopOpenHedgeChoice = 4;

}  // namespace

std::wstring StopOpenEditText(const VCEdit* edit) {
  wchar_t text[102] = {};
  edit->GetText(text, 101);
  return text;
}

StopLossOpenWin::StopLossOpenWin(VLForm* owner) : BasePopDlg(owner), link_(GetServices().clientLink) {
  Build();
  ApplyTheme();
  ui_.kind->SetCurSel(kStopLoss);
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
}

StopLossOpenWin::~StopLossOpenWin() {
  if (link_ != nullptr) {
    EndPushes();
    link_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  }
}

// ---- Construction ----

void StopLossOpenWin::Build() {
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto label = [&](VLCtrl* parent, unsigned text, float x, float y, float w, float h, int font,
                   std::uint8_t align = kStopOpenAlignLeft) {
    auto* l = new CFStaticCtrl();
    if (text != 0) l->SetText(GetLangText(text));
    l->SetAlign(align);
    l->SetFont(font >= 0 ? ThemeTextFormats::Get(font) : ThemeTextFormats::GetText13());
    statics_.push_back(l);
    return PlaceIn(parent, l, x, y, w, h);
  };
  auto button = [&](VLCtrl* parent, unsigned text, float x, float y, float w) {
    auto* b = new VCButton();
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(1);
    b->SetTabStop(0);
    b->SetOnClick(self, static_cast<VCOnMouse>(&StopLossOpenWin::OnButton));
    return PlaceIn(parent, b, x, y, w, 23);
  };
  auto margins = [](CFSpinDouEditCtrl* edit) {
    VC_MARGIN margin{};
    margin.left = 2;
    margin.right = 2;
    edit->SetTextMargin(margin);
    edit->SetSpinFrameWeight(0);
  };
  const int bold14 = 7;

  CFStaticCtrl* contract = ui_.contractPanel = PlaceIn(client, new CFStaticCtrl(), 20, 50, 600, 50);
  ui_.contractLabel = label(contract, 0, 0, 0, 160, 25, bold14);
  ui_.mainMarker = label(contract, 0, 0, 0, 25, 25, kStopOpenFont9, kStopOpenAlignTop);
  ui_.lastLabel = label(contract, 7, 260, 0, 50, 25, bold14);
  ui_.lastValue = label(contract, 0, 310, 0, 100, 25, bold14);
  ui_.lastValue->SetText(L"0.00");
  ui_.firstLabel = label(contract, 45, 0, 25, 30, 25, kStopOpenFont12);
  ui_.firstValue = label(contract, 0, 30, 25, 60, 25, kStopOpenFont12);
  ui_.firstValue->SetText(L"0.00");
  ui_.secondLabel = label(contract, 46, 90, 25, 40, 25, kStopOpenFont12);
  ui_.secondValue = label(contract, 0, 130, 25, 60, 25, kStopOpenFont12);
  ui_.secondValue->SetText(L"0.00");
  ui_.position = label(contract, 0, 190, 25, 398, 25, -1, kStopOpenAlignLeft);

  CFStaticCtrl* order = ui_.orderPanel = PlaceIn(client, new CFStaticCtrl(), 20, 110, 630, 89);
  ui_.qtyLabel = label(order, 47, 56, 0, 50, 20, -1);
  ui_.priceLabel = label(order, 48, 110, 0, 90, 20, -1);
  ui_.buy = button(order, 36, 0, 20, 27);
  ui_.sell = button(order, 37, 26, 20, 26);
  ui_.qty = PlaceIn(order, new CFSpinDouEditCtrl(this), 56, 20, 50, 23);
  ui_.qty->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.qty->SetStep(1);
  margins(ui_.qty);
  ui_.qty->SetText(L"1", false);
  price_ = std::make_unique<PricePair>(order, 110, 20, 120, 23, this);
  ui_.kind = PlaceIn(order, new CFComboBoxCtrl(kKindListId, this), 234, 20, 100, 23);
  for (unsigned text : {49u, 93u, 50u, 94u}) ui_.kind->AddItem(GetLangText(text));
  ui_.kind->SetListWidth(90);
  stop_ = std::make_unique<PricePair>(order, 338, 20, 120, 23, this);
  ui_.validity = label(order, 1808, 462, -5, 65, 23, -1);
  ui_.send = button(order, 51, 462, 20, 120);
  ui_.link = label(order, 1838, 455, 60, 138, 15, kStopOpenFont11, kStopOpenAlignRightMid);
  ui_.link->SetHyperlink(true);
  const D2D_SIZE_F linkSize = MeasureText(GetLangText(1838), ThemeTextFormats::Get(kStopOpenFont11), 1024, 25);
  // Right-aligned: the underline runs under the text's measured width.
  const float linkFrom = linkSize.width < 138 ? 138 - linkSize.width : 0;
  ui_.link->SetUnderline(MakePoint2F(linkFrom, 14), MakePoint2F(138, 14));
  ui_.link->SetOnClick(self, static_cast<VCOnMouse>(&StopLossOpenWin::OnButton));
  ui_.lossHint = label(order, 0, 200, 43, 200, 23, -1);
  ui_.profitHint = label(order, 0, 200, 43, 200, 23, -1);
  ui_.profitHint->Hide();

  for (PricePair* pair : {price_.get(), stop_.get()}) {
    pair->SetCommodity(&commodity_);
    margins(pair->Decimal());
    // The window's own wheel and focus rules replace the pair's.
    pair->Decimal()->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopLossOpenWin::OnWheel));
    pair->Decimal()->SetOnSetFocus(self, static_cast<VCOnNotify>(&StopLossOpenWin::OnFocus));
    pair->Fraction()->SetOnSetFocus(self, static_cast<VCOnNotify>(&StopLossOpenWin::OnFocus));
  }
  ui_.qty->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&StopLossOpenWin::OnWheel));
}

// ---- Colours ----

void StopLossOpenWin::ApplyTheme() {
  const bool dark = ThemeColors::CachedSkin() == 2;
  const D3DCOLORVALUE text = ThemeColors::Color(dark ? 40 : 9);
  const D3DCOLORVALUE back = ThemeColors::Color(dark ? 41 : 94);
  const D3DCOLORVALUE frame = ThemeColors::Color(dark ? 42 : 10);
  titleCtrl_->SetBgColor(back);
  ui_.contractPanel->SetBkColor(back);
  ui_.orderPanel->SetBkColor(back);
  ApplyStaticTheme(statics_.data(), int(statics_.size()));
  CFSpinDouEditCtrl* decimals[] = {ui_.qty, price_->Decimal(), stop_->Decimal()};
  ApplySpinDouEditTheme(decimals, 3);
  CFFractEdit* fractions[] = {price_->Fraction(), stop_->Fraction()};
  ApplyFractEditTheme(fractions, 2);
  CFComboBoxCtrl* lists[] = {ui_.kind};
  ApplyComboBoxTheme(lists, 1);
  ui_.link->SetTextColor(dark ? MakeColorF(0xC8C8EE) : MakeColorF(0x0000EE));
  ui_.lossHint->SetTextColor(ThemeColors::Color(60));
  ui_.secondLabel->SetTextColor(ThemeColors::Color(60));
  ui_.profitHint->SetTextColor(ThemeColors::Color(59));
  ui_.firstLabel->SetTextColor(ThemeColors::Color(59));
  for (VCButton* b : {ui_.buy, ui_.sell}) b->SetFrameColor(frame, VC_CTRL_STATUS(4));
  ApplyDirectionColours(back, text);
  RedrawLater();
}

void StopLossOpenWin::ApplyDirectionColours(const D3DCOLORVALUE& back, const D3DCOLORVALUE& text) {
  const D3DCOLORVALUE white = MakeColorF(0xFFFFFF);
  VCButton* on = buy_ ? ui_.buy : ui_.sell;
  VCButton* off = buy_ ? ui_.sell : ui_.buy;
  const D3DCOLORVALUE side = ThemeColors::Color(buy_ ? 59 : 60);
  const D3DCOLORVALUE pressed = ThemeColors::Color(buy_ ? 58 : 61);
  on->SetBackColor(side, VC_CTRL_STATUS(4));
  on->SetTextColor(white, VC_CTRL_STATUS(4));
  off->SetBackColor(back, VC_CTRL_STATUS(4));
  off->SetTextColor(text, VC_CTRL_STATUS(4));
  for (int state : {0, 1}) {
    ui_.send->SetBackColor(side, VC_CTRL_STATUS(state));
    ui_.send->SetFrameColor(side, VC_CTRL_STATUS(state));
  }
  ui_.send->SetBackColor(pressed, VC_CTRL_STATUS(2));
  ui_.send->SetFrameColor(pressed, VC_CTRL_STATUS(2));
  for (int state : {0, 1, 2, 4}) ui_.send->SetTextColor(ThemeColors::Color(6), VC_CTRL_STATUS(state));
  ui_.send->SetText(GetLangText(buy_ ? 51 : 53));
  for (VCButton* b : {ui_.buy, ui_.sell, ui_.send}) b->RedrawLater();
}

// ---- Account, contract, showing ----

void StopLossOpenWin::SetAccount(const korvane::TAutoOrderUser& user) {
  std::memcpy(&account_, &user, sizeof account_);
  RefreshTitle(true);
}

void StopLossOpenWin::RefreshTitle(bool redraw) {
  std::wstring title = GetLangText(kStopOpenTitleText);
  const int state = AccountCloudState(link_, account_.UserNo, account_.Sign);
  if (state < 0 && redraw) {
    title += GetLangText(1921);
  } else {
    title += L"   " + GbkToWString(FixedText(account_.UserNo)) + GetLangText(state == 1 ? 1920 : 1921);
  }
  SetTitle(title.c_str());
  SetCaption(title.c_str());
  if (redraw) RedrawLater();
}

void StopLossOpenWin::SetOrderData(const korvane::TStopLossOpenRecord& record) {
  std::memcpy(&account_, &record.User, sizeof account_);
  char contract[sizeof record.ContractNo] = {};
  std::memcpy(contract, record.ContractNo, sizeof contract - 1);
  const korvane::TAutoOrderUser user = account_;
  SetAccount(user);
  UpdateContract(contract);
}

void StopLossOpenWin::ShowWin() {
  RefreshTitle(false);
  ShowDlg();
}

void StopLossOpenWin::ToggleShow() {
  if (IsShow() != 0) VLForm::Hide();  // the pushes go on
  else Show();
}

void StopLossOpenWin::HideDlg() {
  EndPushes();
  BasePopDlg::HideDlg();
}

void StopLossOpenWin::UpdateContract(const char* contractId) {
  if (link_ == nullptr || contractId == nullptr) return;
  const std::string given = std::string(contractId).substr(0, 100);
  TCommodityCopy found;
  if (!CopyContractCommodity(link_, given.c_str(), found) || IsComboCommodity(found.Type())) return;
  contract_ = given;
  if (IsShow() == 0) return;
  LoadContract();
}

void StopLossOpenWin::LoadContract() {
  ShowContractLabel(link_, contract_, ui_.contractLabel, ui_.mainMarker, ThemeTextFormats::GetBold14());
  CopyContractCommodity(link_, contract_.c_str(), commodity_);
  Subscribe();
  ui_.firstValue->SetText(L"");
  ui_.secondValue->SetText(L"");
  price_->Decimal()->SetText(L"", true);
  price_->Decimal()->SetStep(commodity_.Tick());
  for (PricePair* pair : {price_.get(), stop_.get()}) {
    pair->ApplySteps();
    pair->Show();
    if (commodity_.Fractional()) pair->Fraction()->SetValue(0);
    else pair->Decimal()->SetText(L"", true);
  }
  unsigned char block[kMaxKeptBlock] = {};
  CopyConfigBlock(4, block);
  ui_.validity->SetText(GetLangText(block[kStopOpenValidityFlag] != 0 ? 1809 : 1808));
  ui_.contractPanel->RedrawLater();
  RedrawLater();
}

void StopLossOpenWin::Subscribe() {
  const char cover = commodity_.CoverMode();
  const char hedge = cover == 'N' || cover == 'U' ? 'N' : ConfigBlockU16(0, kStopOpenHedgeChoice) == 1 ? 'B' : 'T';
  const std::string user = FixedText(account_.UserNo), sign = FixedText(account_.Sign);
  {
    // Set before the request goes out, so the first answer already passes.
    std::lock_guard<std::mutex> guard(lock_);
    subscribedUser_ = user;
    subscribedSign_ = sign;
    subscribedContract_ = contract_;
    subscribing_ = true;
  }
  link_->Req6500(user.c_str(), sign.c_str(), contract_.c_str(), std::uint8_t(hedge));
}

void StopLossOpenWin::EndPushes() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    subscribing_ = false;
  }
  link_->Req6503();
}

// ---- Pushed prices and positions ----

void StopLossOpenWin::OnCommonNtf6502(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TPositionPrices*>(body);
  {
    // A push of an earlier contract or account must not become the prices
    // the order takes its default from.
    std::lock_guard<std::mutex> guard(lock_);
    if (!subscribing_ || FixedText(record->UserNo) != subscribedUser_ || FixedText(record->Sign) != subscribedSign_ ||
        FixedText(record->ContractNo) != subscribedContract_)
      return;
    std::memcpy(&sharedPrices_, record, sizeof sharedPrices_);
  }
  PostUserMsg(kStopOpenMsgPrices, 0, 0);
}

void StopLossOpenWin::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kStopOpenMsgPrices) ShowPositionPrices();
  else if (id == 1027) RefreshTitle(true);
}

void StopLossOpenWin::ShowPositionPrices() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::memcpy(&displayPrices_, &sharedPrices_, sizeof displayPrices_);
  }
  const korvane::TPositionPrices& p = displayPrices_;
  std::wstring position;
  wchar_t part[kTextSize] = {};
  if (p.LongQty != 0) {
    FormatText(part, GetLangText(54), {(long long)p.LongQty, p.LongPrice, p.LongProfit});
    position += part;
  }
  if (p.ShortQty != 0) {
    FormatText(part, GetLangText(55), {(long long)p.ShortQty, p.ShortPrice, p.ShortProfit});
    position += part;
  }
  ui_.position->SetText(position.c_str());
  const std::pair<CFStaticCtrl*, const korvane::TContractPriceSlot*> labels[] = {
      {ui_.firstValue, &p.Price1}, {ui_.secondValue, &p.Price2}, {ui_.lastValue, &p.LastPrice}};
  for (const auto& [label, slot] : labels)
    label->SetText(slot->Present != 0 ? PriceText(slot->Value).c_str() : L"--");
  const korvane::TContractPriceSlot& side = SideSlot();
  if (side.Present != 0) {
    if (price_->Decimal()->IsShow() != 0 && StopOpenEditText(price_->Decimal()).empty())
      price_->Decimal()->SetText(PriceText(side.Value).c_str(), true);
    else if (price_->FractionShown() && price_->Fraction()->GetValue() == 0)
      price_->Fraction()->SetValue(side.Value);
  }
  ui_.contractPanel->RedrawLater();
}

const korvane::TContractPriceSlot& StopLossOpenWin::SideSlot() const {
  return buy_ ? displayPrices_.BuyPrice : displayPrices_.SellPrice;
}

std::wstring StopLossOpenWin::PriceText(double value) const {
  return Utf8ToWString(FormatPrice(value, commodity_.Core, 0));
}

// ---- Sending ----

std::int64_t StopLossOpenWin::QtyValue() const { return std::wcstoll(StopOpenEditText(ui_.qty).c_str(), nullptr, 10); }

TStopOpenInputs StopLossOpenWin::Inputs() const {
  TStopOpenInputs in;
  in.account = account_;
  in.contract = contract_;
  in.commodity = commodity_;
  in.buy = buy_;
  in.kind = kind_;
  const std::int64_t qty = QtyValue();
  in.qty = qty > INT32_MAX ? INT32_MAX : qty;
  in.price = price_->Value();
  in.stop = stop_->Value();
  return in;
}

int StopLossOpenWin::SendOrder() {
  TStopOpenPrompts prompts;
  VLForm* self = this;
  prompts.info = [self](unsigned text) { ShowMsgBox(self, text, 0); };
  prompts.refuse = [](unsigned text) { ShowRefusal(text); };
  prompts.ask = [self](const std::wstring& text) {
    korvane::TMessageBox* box = GetServices().messageBox;
    return box != nullptr ? box->Show(self, text.c_str(), GetLangText(113), nullptr, 1, nullptr, 0) : 0;
  };
  return SendStopLossOpen(Inputs(), link_, prompts, [this] { VLForm::Hide(); });  // the pushes go on
}

void RegisterStopLossOpenWindow() {
  SetWindowFactory(Window::kStopLossOpen, [](const WindowArgs& args) -> WindowRole* {
    auto* window = new StopLossOpenWin(args.owner);
    window->SetSize(args.width > 0 ? args.width : kStopOpenWidth, args.height > 0 ? args.height : kStopOpenHeight);
    window->SetTitleButton(0xE604, false);
    const wchar_t* title = GetLangText(args.titleText != 0 ? args.titleText : kStopOpenTitleText);
    window->SetTitle(title);
    window->SetCaption(title);
    return window;
  });
}

}  // namespace autoorder
