#include "ModifyDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "CellText.h"
#include "CheckedFormat.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "ThemeControls.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/vorn/VCButton.h"

namespace tradeviews {

namespace {

std::wstring DialogText(int n) { return GetDisplayLang().SelfDefineText(n); }

// Our own texts: the step of a change ClientLink could not write.
constexpr int kTextModifyNotSent = 991;
constexpr int kTextSpreadCancelNotSent = 992;
constexpr int kTextSpreadInsertNotSent = 993;

std::uint8_t DialogConfigByte81() {
  std::uint8_t block[256] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetConfigBlock(0, block) != 1) return 0;
  return block[81];
}

std::wstring DialogContractName(const char* contract) {
  char name[101] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetContractDisplayName(contract, name) <= 0) return {};
  name[100] = '\0';
  wchar_t wide[102] = {};
  MbToWide(name, wide, 102, 936);
  return wide;
}

TModifyBase* g_shownDialog = nullptr;  // UI thread

// The dialog centred on the list, modal; the data view's open pop-up while
// it shows. The dialog stays the caller's.
void RunDialog(TModifyBase* dialog, korvane::IBaseFrm* frame, VLCtrl* list) {
  if (!frame->SetClient(dialog)) {
    frame->Destroy();
    return;
  }
  frame->SetTitle(DialogText(233).c_str());
  frame->SetSize(260, 185);
  int x = 0, y = 0;
  if (list != nullptr) {
    int fx = 0, fy = 0;
    if (VLForm* form = list->GetOwnerForm()) form->GetPos(fx, fy);
    float cx = 0, cy = 0, cw = 0, ch = 0;
    list->GetFormPos(cx, cy);
    list->GetSize(cw, ch);
    x = fx + int(cx) + (int(cw) - 260) / 2;
    y = fy + int(cy) + (int(ch) - 185) / 2;
  }
  frame->SetPos(x, y);
  TDataView& dataView = GetDataView();
  dataView.popup = frame;
  TModifyBase* before = g_shownDialog;
  g_shownDialog = dialog;
  frame->Show();  // modal: returns once a button or the close box hid it
  g_shownDialog = before;
  if (dataView.popup == frame) dataView.popup = nullptr;
  frame->RemoveClient();
  frame->Destroy();
}

}  // namespace

// The buttons' clicks and the price box's steps, to the dialog.
class TModifyBase::Handlers : public VCCallback {
 public:
  explicit Handlers(TModifyBase* dialog) : dialog_(dialog) {}
  void OnClick(void* sender, unsigned short, int, int) { dialog_->OnButton(static_cast<VCButton*>(sender)); }
  static void OnStep(void* owner, korvane::kit::TSpinEdit*, int, int delta) {
    static_cast<TModifyBase*>(owner)->OnPriceSpin(delta);
  }
  static void OnWheel(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
    static_cast<TModifyBase*>(owner)->OnPriceSpin(delta);
  }

 private:
  TModifyBase* dialog_;
};

TModifyBase::TModifyBase(korvane::IBaseFrm* frame, std::uint8_t light)
    : frame_(frame), light_(light), handlers_(new Handlers(this)) {}

TModifyBase::~TModifyBase() { delete handlers_; }

void TModifyBase::CreateControls(const char* contract) {
  const bool light = light_ != 0;
  for (korvane::kit::TSpinEdit** box : {&quantity_, &price_}) {
    *box = CreateThemeSpinEdit(this);
    (*box)->Edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    (*box)->Edit->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
    (*box)->Edit->RangeCheck = 3;
    (*box)->Edit->AllowDecimal = true;
    (*box)->Edit->AllowMinus = false;
    (*box)->Edit->MaxValue = 0x7fffffff;
    (*box)->Edit->SetMaxLength(20);
  }
  fraction_ = NewTvFractEdit(light);
  AddChild(fraction_);
  contract_ = CreateThemeEdit(this, light);
  contract_->SetReadOnly(1);
  contract_->SetEnabled(0);
  contractName_ = DialogContractName(contract);
  contract_->SetText(contractName_.c_str());
  CreateDialogButtons(this, light, cancel_, confirm_);
  auto* sink = static_cast<VCCallback*>(handlers_);
  for (VCButton* b : {cancel_, confirm_}) b->SetOnClick(sink, static_cast<VCOnMouse>(&Handlers::OnClick));
  price_->ArrowsStepEdit = false;
  price_->Owner = this;
  price_->OnStep = &Handlers::OnStep;
  price_->Edit->WheelOwner = this;
  price_->Edit->OnWheel = &Handlers::OnWheel;
}

void TModifyBase::SetupPriceBoxes(int denominator, double tick) {
  tick_ = tick;
  if (format_.fraction != 0) {
    fraction_->SetDenominator(denominator);
    fraction_->SetInteger(0);
    fraction_->SetNumerator(int(denominator * tick));
    if (fraction_->NumPart != nullptr) fraction_->NumPart->Step = std::max(1, int(format_.step));
    fraction_->Show();
    price_->Hide();
    return;
  }
  fraction_->Hide();
  price_->Show();
  if (format_.isSigned != 0) {
    price_->Edit->RangeCheck = 2;
    price_->Edit->AllowMinus = true;
    price_->Edit->AllowDecimal = true;
  }
}

void TModifyBase::LoadPrice(double price) {
  if (format_.fraction != 0) {
    const int denominator = format_.precisionOrDenominator > 0 ? format_.precisionOrDenominator : 1;
    fraction_->SetDenominator(denominator);
    fraction_->SetInteger(int(price));
    fraction_->SetNumerator(int((price - int(price)) * denominator));
    if (fraction_->NumPart != nullptr) fraction_->NumPart->Step = std::max(1, int(format_.step));
  }
}

std::wstring TModifyBase::QuantityText() const {
  wchar_t text[102] = {};
  if (quantity_ != nullptr) quantity_->GetText(text, 102);
  return text;
}

void TModifyBase::SetQuantityText(const std::wstring& text) {
  if (quantity_ != nullptr) quantity_->SetText(text.c_str());
}

std::wstring TModifyBase::PriceText() const {
  wchar_t text[128] = {};
  if (format_.fraction != 0) {
    if (fraction_ != nullptr) fraction_->GetText(text, 128);
  } else if (price_ != nullptr) {
    price_->GetText(text, 128);
  }
  return text;
}

void TModifyBase::SetPriceText(const std::wstring& text) {
  if (format_.fraction != 0) {
    if (fraction_ == nullptr) return;
    const std::size_t plus = text.find(L'+');
    fraction_->SetInteger(int(std::wcstol(text.c_str(), nullptr, 10)));
    fraction_->SetNumerator(plus == std::wstring::npos ? 0 : int(std::wcstol(text.c_str() + plus + 1, nullptr, 10)));
  } else if (price_ != nullptr) {
    price_->SetText(text.c_str());
  }
}

double TModifyBase::ParsePrice(const std::wstring& text, const PriceFormat& format) {
  if (format.fraction != 0) {
    const std::size_t plus = text.find(L'+');
    if (plus == std::wstring::npos) return 0;
    const int denominator = format.precisionOrDenominator > 0 ? format.precisionOrDenominator : 1;
    const double whole = double(std::wcstol(text.c_str(), nullptr, 10));
    const double numerator = double(std::wcstol(text.c_str() + plus + 1, nullptr, 10));
    return whole + numerator / denominator;
  }
  const double value = std::wcstod(text.c_str(), nullptr);
  return std::strtod(FixedText(value, format.precisionOrDenominator).c_str(), nullptr);
}

void TModifyBase::OnPriceSpin(int delta) {
  if (delta == 0 || format_.fraction != 0 || price_ == nullptr) return;
  double value = std::wcstod(PriceText().c_str(), nullptr);
  value += delta > 0 ? tick_ : -tick_;
  if (value < 0 && format_.isSigned == 0) value = 0;
  price_->SetText(FixedWide(value, format_.precisionOrDenominator).c_str());
}

int TModifyBase::CheckedQuantity() {
  std::wstring text = QuantityText();
  if (text.size() > 101) text.resize(101);
  const long quantity = std::wcstol(text.c_str(), nullptr, 10);
  if (quantity < 1) {
    ShowMessageBox(GetOwnerForm(), DialogText(47).c_str(), DialogText(237).c_str(), 0, 0, 0);
    return 0;
  }
  return int(std::min<long>(quantity, 0x7fffffff));
}

bool TModifyBase::AskConfirmation() {
  if (DialogConfigByte81() == 0) return true;
  const int answer = ShowMessageBox(GetOwnerForm(), DialogText(47).c_str(), DialogText(309).c_str(), 1, 0, 0);
  return answer != 1 && answer != 4;
}

void TModifyBase::ShowFailure(int textNumber) {
  failedStep_ = GetDisplayLang().Text(textNumber);
  LogLine("modify dialog: step %d failed", textNumber);
  ShowMessageBox(GetOwnerForm(), DialogText(47).c_str(), failedStep_.c_str(), 0, 0, 0);
}

void TModifyBase::End() {
  ended_ = true;
  if (frame_ != nullptr) frame_->Hide();
}

void TModifyBase::Layout(float width, float buttonsY) {
  if (contract_ != nullptr) {
    contract_->SetPos(67, 17);
    contract_->SetSize(150, 24);
  }
  // Through VCBaseCtrl: the boxes lay their parts out when sized.
  VCBaseCtrl* priceBox =
      format_.fraction != 0 ? static_cast<VCBaseCtrl*>(fraction_) : static_cast<VCBaseCtrl*>(price_);
  if (priceBox != nullptr) {
    priceBox->SetPos(67, 48);
    priceBox->SetSize(150, 24);
  }
  if (quantity_ != nullptr) {
    quantity_->SetPos(67, 79);
    quantity_->SetSize(150, 24);
  }
  const float x = float(int(width - 136) / 2);
  if (confirm_ != nullptr) {
    confirm_->SetPos(x, buttonsY);
    confirm_->SetSize(64, 23);
  }
  if (cancel_ != nullptr) {
    cancel_->SetPos(x + 71, buttonsY);
    cancel_->SetSize(64, 23);
  }
  // Texts set while a box had no width are scrolled out of it: set again.
  if (format_.fraction == 0 && price_ != nullptr) price_->SetText(PriceText().c_str());
  if (quantity_ != nullptr) SetQuantityText(QuantityText());
}

namespace {

// The labels are centred in the room left of the boxes (x 67): a longer
// label than the two characters of the Chinese texts would run under them.
void DrawLabels(korvane::kit::TPainter& painter, const D3DCOLORVALUE& colour) {
  platform::gfx::TextFormat* format = GetIconFont().formats[1];
  if (format == nullptr) return;
  const struct {
    int text;
    D2D_RECT_F rect;
  } labels[] = {{234, {0, 18, 64, 43}}, {235, {0, 50, 64, 75}}, {236, {0, 82, 64, 107}}};
  for (const auto& l : labels) painter.DrawText(DialogText(l.text).c_str(), l.rect, colour, format, 2, 2);
}

}  // namespace

// ---- The ordinary order ---------------------------------------------------------------

TModifyOrder::TModifyOrder(const korvane::TOrderData& row, korvane::IBaseFrm* frame, std::uint8_t light)
    : TModifyBase(frame, light), row_(row) {}

void TModifyOrder::Create() {
  const std::string contract = FieldText(row_.Insert.ContractNo);
  CreateControls(contract.c_str());
  GetPriceFormat(GetCommodityInfo(contract.c_str()), &format_);
  SetupPriceBoxes(format_.precisionOrDenominator, GetCommodityRatio(contract.c_str()));
}

void TModifyOrder::LoadValues() {
  const std::string contract = FieldText(row_.Insert.ContractNo);
  if (contract_ != nullptr) contract_->SetText(DialogContractName(contract.c_str()).c_str());
  SetQuantityText(std::to_wstring(row_.Insert.OrderQty - row_.MatchQty));
  if (format_.fraction != 0) {
    LoadPrice(row_.Insert.OrderPrice);
    return;
  }
  wchar_t text[260] = {};
  FormatPriceText(contract.c_str(), row_.Insert.OrderPrice, text, 260, 0);
  if (price_ != nullptr) price_->SetText(text);
}

void TModifyOrder::ApplySkin() {
  const bool light = light_ != 0;
  D3DCOLORVALUE frame = ThemeColour(1, light), hover = ThemeColour(9, false);
  if (CurrentSkin() == 2) {
    frame = ThemeColour(9, light);
    hover = ThemeColour(1, light);
  }
  const D3DCOLORVALUE back = ThemeColour(0, light);
  for (VCFrameCtrl* box : {static_cast<VCFrameCtrl*>(quantity_), static_cast<VCFrameCtrl*>(price_),
                           static_cast<VCFrameCtrl*>(contract_)}) {
    if (box == nullptr) continue;
    box->SetFrameColor(frame, VC_STATUS_ALL);
    box->SetFrameColor(hover, VC_STATUS_HOVER);
    box->SetBackColor(back, VC_STATUS_ALL);
  }
}

std::wstring TModifyOrder::InfoLine() const {
  // The text comes from the language file: only two integers are filled.
  return korvane::common::FormatChecked(DialogText(305).c_str(), {int(row_.Insert.OrderQty), int(row_.MatchQty)});
}

void TModifyOrder::OnButton(VCButton* button) {
  if (button == confirm_) {
    failedStep_.clear();
    if (!AskConfirmation()) return;
    const int quantity = CheckedQuantity();
    if (quantity < 1) return;
    const double price = ParsePrice(PriceText());
    korvane::TOrderInsertReq insert = row_.Insert;
    insert.OrderQty = quantity;
    insert.OrderPrice = price;
    if (SendOrderModify(insert, std::uint32_t(row_.OrderId)) != 0) {
      ShowFailure(kTextModifyNotSent);
      return;
    }
  } else if (button != cancel_) {
    return;
  }
  End();
}

void TModifyOrder::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = light_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  DrawLabels(painter, ThemeColour(6, light));
  if (platform::gfx::TextFormat* small = GetIconFont().formats[0])
    painter.DrawText(InfoLine().c_str(), D2D_RECT_F{1, 98, 249, 123}, ThemeColour(6, light), small, 2, 2);
}

void TModifyOrder::MsgSize(float w, float) { Layout(w, 119); }

// ---- The spread order -----------------------------------------------------------------

TModifySpdOrder::TModifySpdOrder(const korvane::TExt1Data& row, korvane::IBaseFrm* frame, std::uint8_t light)
    : TModifyBase(frame, light), row_(row) {
  Create();
  SetQuantityText(std::to_wstring(row_.Insert.Value830));
  if (format_.fraction != 0)
    LoadPrice(row_.Insert.OrderPrice);
  else if (price_ != nullptr)
    price_->SetText(FixedWide(row_.Insert.OrderPrice, row_.Insert.PriceDecimals).c_str());
}

void TModifySpdOrder::Create() {
  const std::string contract = FieldText(row_.Insert.Text42);
  CreateControls(contract.c_str());
  GetSpreadPriceFormat(&format_, &row_);
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr ||
      link->GetSpreadDefs(contract.c_str(), reinterpret_cast<korvane::TSpreadDefEntry*>(spreadDef_), 1, false, 'N') <= 0)
    std::memset(spreadDef_, 0, sizeof spreadDef_);
  std::uint16_t denominator = 0;
  double tick = 0;
  std::memcpy(&denominator, spreadDef_ + 347, 2);
  std::memcpy(&tick, spreadDef_ + 228, 8);
  if (denominator == 0) denominator = 1;
  if (!(tick > 0) || !std::isfinite(tick)) tick = format_.step > 0 ? format_.step : 1.0;
  // The definition decides the box; loading and reading follow it.
  format_.fraction = denominator >= 2 ? 1 : 0;
  if (format_.fraction != 0) {
    format_.precisionOrDenominator = denominator;
    format_.step = tick;
  } else {
    // A decimal spread price is shown and read with the row's decimals.
    format_.precisionOrDenominator = ClampDecimals(row_.Insert.PriceDecimals);
  }
  SetupPriceBoxes(denominator, tick);
}

void TModifySpdOrder::OnButton(VCButton* button) {
  if (button == confirm_) {
    failedStep_.clear();
    if (!AskConfirmation()) return;
    const int quantity = CheckedQuantity();
    if (quantity < 1) return;
    korvane::IClientLink* link = TradeLink();
    std::uint32_t request = 0;
    // The old order must be gone before the changed one goes in: a cancel
    // that was not written sends no insert (the order would stand twice).
    if (link == nullptr || link->CancelExt1(std::uint32_t(row_.RecordId), &request) != 0) {
      ShowFailure(kTextSpreadCancelNotSent);
      return;
    }
    korvane::TExt1InsertReq insert = row_.Insert;
    insert.Value830 = quantity;
    insert.OrderPrice = ParsePrice(PriceText());
    if (link->InsertExt1(&insert, &request) != 0) {
      ShowFailure(kTextSpreadInsertNotSent);
      return;
    }
  } else if (button != cancel_) {
    return;
  }
  End();
}

void TModifySpdOrder::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(3, light_ != 0));
  DrawLabels(painter, ThemeColour(6, light_ != 0));
}

void TModifySpdOrder::MsgSize(float w, float) { Layout(w, 116); }

TModifyBase* ShownModifyDialog() { return g_shownDialog; }

int SendOrderModify(const korvane::TOrderInsertReq& insert, std::uint32_t orderId) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return -1;
  std::uint8_t record[362] = {};
  korvane::TOrderModifyReq request{};
  request.Insert = insert;
  request.OrderId = orderId;
  std::memcpy(record, &request, sizeof request);
  return link->ModifyConditionOrder(record);
}

// ---- Opening --------------------------------------------------------------------------

void ShowModifyOrder(const std::uint8_t* row, VLCtrl* list) {
  if (row == nullptr) return;
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  if (panels == nullptr) return;
  korvane::IBaseFrm* frame = panels->CreateBaseFrm(list != nullptr ? list->GetOwnerForm() : nullptr, 1);
  if (frame == nullptr) return;
  korvane::TOrderData copy;
  std::memcpy(&copy, row, sizeof copy);
  auto dialog = std::make_unique<TModifyOrder>(copy, frame, 1);
  dialog->Create();
  dialog->ApplySkin();
  dialog->LoadValues();
  RunDialog(dialog.get(), frame, list);
}

void ShowModifySpdOrder(const std::uint8_t* row, VLCtrl* list) {
  if (row == nullptr) return;
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  if (panels == nullptr) return;
  korvane::IBaseFrm* frame = panels->CreateBaseFrm(list != nullptr ? list->GetOwnerForm() : nullptr, 1);
  if (frame == nullptr) return;
  korvane::TExt1Data copy;
  std::memcpy(&copy, row, sizeof copy);
  auto dialog = std::make_unique<TModifySpdOrder>(copy, frame, 1);
  RunDialog(dialog.get(), frame, list);
}

}  // namespace tradeviews
