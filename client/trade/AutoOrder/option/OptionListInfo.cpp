#include "OptionListInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "ControlThemes.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr int kMaxQty = 9999;
constexpr wchar_t kAbsentPrice[] = L"----";
constexpr wchar_t kTargetGlyph[] = L"\xE724";
constexpr unsigned kPriceTypeTexts[OptionListInfo::kPriceTypeCount] = {72, 7, 5, 6, 1612, 1611};
// Where the direction cell takes a click (the target row only).
constexpr int kDirectLeft = 580, kDirectRight = 640, kDirectBottom = 25;

bool HalvingType(int type) { return type == 12 || type == 13; }
bool DoublingType(int type) { return type == 14 || type == 15; }

std::wstring OptionEditText(const VCEdit* edit) {
  wchar_t buf[64] = {};
  edit->GetText(buf, 64);
  return buf;
}

std::wstring Narrow2Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A whole number from the text; false for anything else (blank, sign,
// fraction, overflow).
bool WholeNumber(const std::wstring& text, long long& out) {
  if (text.empty() || text.size() > 9) return false;
  long long v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + (c - L'0');
  }
  out = v;
  return true;
}

// The notice of a leg's missing order field over the main form.
void LegNotice(const std::string& code, unsigned text) {
  Services& s = GetServices();
  if (s.messageBox == nullptr) return;
  const std::wstring wide = Narrow2Wide(code);
  const std::wstring line = FormatChecked(L"%ls:%ls", {wide.c_str(), GetLangText(text)});
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  s.messageBox->Show(main, line.c_str(), GetLangText(113), nullptr, 0, nullptr, 0);
}

}  // namespace

float OptionColumnX(int column) {
  float x = 0;
  for (int c = 0; c < column && c < kOptionColumnCount; ++c) x += kOptionColumnWidths[c];
  return x;
}

OptionListInfo::OptionListInfo(OptionRowHost* host, const char* contract, char direct, int strategyType, bool target)
    : host_(host),
      direct_(direct),
      target_(target),
      strategyType_(strategyType),
      check_(new CFCheckBoxCtrl()),
      qty_(new CFSpinDouEditCtrl(this)),
      priceType_(new CFComboBoxCtrl(kPriceTypeList, this)),
      price_(new CFSpinDouEditCtrl(this)),
      offset_(new CFComboBoxCtrl(kOffsetList, this)),
      hedge_(new CFComboBoxCtrl(kHedgeList, this)) {
  SetSize(kOptionRowWidth, kOptionRowHeight);
  SetFrameWeight(0);
  contract_.assign(contract != nullptr ? contract : "", 0, 100);
  contract_ = contract_.c_str();
  ContractIdToCode(contract_, code_);

  auto* self = static_cast<VCCallback*>(this);
  PlaceIn(this, check_, 8, 1, 23, 23);
  check_->SetChecked(1);
  check_->SetOnClick(self, static_cast<VCOnMouse>(&OptionListInfo::OnCheckClick));
  check_->SetOnDBClick(self, static_cast<VCOnMouse>(&OptionListInfo::OnCheckClick));
  for (CFSpinDouEditCtrl* edit : {qty_, price_}) {
    edit->SetFrameWeight(1);
    edit->SetSpinFrameWeight(0);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  }
  PlaceIn(this, qty_, OptionColumnX(3), 0, 59, 25);
  qty_->SetIntegerOnly();
  qty_->SetMaxLength(4);
  qty_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&OptionListInfo::OnQtyWheel));
  PlaceIn(this, priceType_, OptionColumnX(4), 0, 79, 25);
  priceType_->SetListWidth(79);
  for (unsigned text : kPriceTypeTexts) priceType_->AddItem(GetLangText(text));
  PlaceIn(this, price_, OptionColumnX(5), 0, 79, 25);
  price_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&OptionListInfo::OnPriceWheel));
  PlaceIn(this, offset_, OptionColumnX(9), 0, 69, 25);
  offset_->SetListWidth(69);
  PlaceIn(this, hedge_, OptionColumnX(10), 0, 69, 25);
  hedge_->SetListWidth(69);

  korvane::IClientLink* link = GetServices().clientLink;
  commodityFound_ = CopyContractCommodity(link, contract_.c_str(), commodity_);
  TContractKey key{};
  ContractTextToKey(contract_, key);
  if (commodityFound_) strike_ = std::atof(key.StrikePrice1) * double(commodity_.Core.StrikeMultiplier);
  if (commodity_.CoverMode() == 'N' || commodity_.CoverMode() == 'U') {
    offset_->AddItem(GetLangText(86));
    hedge_->AddItem(GetLangText(86));
    offsetCount_ = 1;
  } else {
    offsetCount_ = 2;
    offset_->AddItem(GetLangText(18));
    offset_->AddItem(GetLangText(19));
    for (unsigned text : {1814u, 1815u, 1818u}) hedge_->AddItem(GetLangText(text));
  }
  quiet_ = true;
  const int type = host_ != nullptr ? host_->GetPriceType() : 0;
  priceType_->SetCurSel(type >= 0 && type < kPriceTypeCount ? type : 0);
  offset_->SetCurSel(0);
  hedge_->SetCurSel(0);
  price_->SetEnabled(priceType_->GetCurSel() == 0 ? 1 : 0);
  quiet_ = false;
  SetStrategyType(direct_, strategyType_);
  volText_ = sensText_[0] = sensText_[1] = sensText_[2] = sensText_[3] = L"0";

  if (target_) {
    // Futures: "commodity contract"; a stock: the contract number alone.
    const bool stock = key.CommodityType == 'T';
    targetName_ = Narrow2Wide(stock ? std::string(key.ContractNo1[0] != 0 ? key.ContractNo1 : key.CommodityNo)
                                    : std::string(key.CommodityNo) + " " + key.ContractNo1);
  } else {
    const std::size_t blank = code_.rfind(' ');
    const std::string word = blank == std::string::npos ? code_ : code_.substr(blank + 1);
    if (!word.empty()) {
      callPut_ = word[0];
      strikeText_ = Narrow2Wide(word.substr(1));
    }
  }
  ApplyTheme();
}

OptionListInfo::~OptionListInfo() = default;

// ---- Values ----

double OptionListInfo::Slot(int n) const {
  return n >= 1 && n <= 9 && values_.Slots[n - 1].Present != 0 ? values_.Slots[n - 1].Value : 0.0;
}

bool OptionListInfo::Has(int n) const { return n >= 1 && n <= 9 && values_.Slots[n - 1].Present != 0; }

std::wstring OptionListInfo::PriceOf(double value) const {
  return Narrow2Wide(FormatPrice(value, commodity_.Core, 0));
}

std::wstring OptionListInfo::QtyText() const { return OptionEditText(qty_); }
std::wstring OptionListInfo::PriceText() const { return OptionEditText(price_); }

void OptionListInfo::SetEditText(CFSpinDouEditCtrl* edit, const std::wstring& text, bool notify) {
  edit->SetText(text.c_str(), notify);
  edit->RedrawLater();
}

void OptionListInfo::Recompute(bool notify) {
  int qty = 0;
  if (!GetQty(qty, false)) qty = 0;
  const int signedQty = direct_ == 'S' ? -qty : qty;
  for (int i = 0; i < 4; ++i) {
    wchar_t buf[64] = {};
    std::swprintf(buf, 64, L"%.4f", Slot(6 + i) * signedQty);
    sensText_[i] = buf;
  }
  wchar_t vol[64] = {};
  std::swprintf(vol, 64, L"%.2f%%", Slot(5) * 100);
  volText_ = vol;
  bidText_ = Has(2) ? PriceOf(Slot(2)) : kAbsentPrice;
  askText_ = Has(3) ? PriceOf(Slot(3)) : kAbsentPrice;

  const bool buy = direct_ != 'S';
  const double tick = commodity_.Tick();
  double price = 0;
  switch (priceType_->GetCurSel()) {
    case 0:
      // A typed price stays; an empty edit takes the latest price.
      if (!PriceText().empty() || !Has(1)) return RedrawLater();
      price = Slot(1);
      break;
    case 1: price = Slot(1); break;
    case 2: price = buy ? Slot(3) : Slot(2); break;
    case 3: price = buy ? Slot(2) : Slot(3); break;
    case 4:
      if (buy) price = Has(2) ? Slot(2) + tick : 0;
      else price = Has(3) ? Slot(3) - tick : 0;
      break;
    case 5:
      if (Has(2) && Has(3)) {
        price = (Slot(2) + Slot(3)) / 2;
        if (!commodity_.Fractional() && tick != 0 && !IsMultipleOf(price, tick, 1e-10))
          price = RoundToTick(price, 0, tick);
      }
      break;
    default:
      return RedrawLater();
  }
  const std::wstring text = PriceOf(price);
  if (text != PriceText()) SetEditText(price_, text, notify);
  RedrawLater();
}

void OptionListInfo::SetValueRecord(const korvane::TOptionValueRecord& record) {
  std::memcpy(&values_, &record, sizeof values_);
  Recompute(true);
}

// ---- Operations of the panel ----

void OptionListInfo::ReverseDirect() {
  direct_ = direct_ == 'B' ? 'S' : 'B';
  Recompute(true);
  RedrawLater();
}

std::string OptionListInfo::GetSyncText() const {
  const std::string qty = WStringToGbk(QtyText()), price = WStringToGbk(PriceText());
  std::string out;
  out += check_->GetChecked() ? 'Y' : 'N';
  out += '&';
  out += contract_;
  out += '&';
  out += direct_;
  out += '&';
  out += qty;
  out += '&';
  out += std::to_string(priceType_->GetCurSel());
  out += '&';
  out += price;
  out += ';';
  return out;
}

void OptionListInfo::SetQtyText(const std::wstring& text) {
  long long n = 0;
  const bool whole = WholeNumber(text, n);
  if (HalvingType(strategyType_) || DoublingType(strategyType_)) {
    const bool doubled = HalvingType(strategyType_) ? direct_ == 'S' : direct_ == 'B';
    const std::wstring shown = doubled && whole ? std::to_wstring(n * 2) : text;
    SetEditText(qty_, shown, false);
    Recompute(false);
    return;
  }
  if (text != QtyText()) SetEditText(qty_, text, true);
}

void OptionListInfo::SetOffsetIndex(int index) {
  if (index < 0 || index >= offsetCount_ || offset_->GetCurSel() == index) return;
  quiet_ = true;
  offset_->SetCurSel(index);
  quiet_ = false;
  offset_->RedrawLater();
}

void OptionListInfo::SetStrategyType(char direct, int strategyType) {
  direct_ = direct;
  strategyType_ = strategyType;
  std::wstring fallback = L"1";
  if (korvane::IClientLink* link = GetServices().clientLink) {
    char record[113] = {};
    if (link->GetConfigValue(1, contract_.c_str(), record)) {
      std::int32_t qty = 0;
      std::memcpy(&qty, record + 101, sizeof qty);
      if (qty > 0) fallback = std::to_wstring(qty);
    }
  }
  const bool buy = direct_ != 'S';
  if (HalvingType(strategyType_)) SetEditText(qty_, buy ? L"1" : L"2", false);
  else if (DoublingType(strategyType_)) SetEditText(qty_, buy ? L"2" : L"1", false);
  else if (strategyType_ <= 15 || QtyText().empty()) SetEditText(qty_, fallback, false);
}

bool OptionListInfo::GetPrice(double& out, bool warn) {
  const std::wstring text = PriceText();
  const std::string narrow = WStringToGbk(text);
  out = commodity_.Fractional() ? ParseFractionText(narrow) : std::atof(narrow.c_str());
  if (out == 0 && warn) {
    LegNotice(code_, 151);
    return false;
  }
  return true;
}

bool OptionListInfo::GetQty(int& out, bool warn) {
  long long n = 0;
  if (!WholeNumber(QtyText(), n) || n < 1 || n > kMaxQty) {
    out = 0;
    if (warn) LegNotice(code_, 152);
    return false;
  }
  out = int(n);
  return true;
}

bool OptionListInfo::GetOffset(char& out) const {
  if (commodity_.CoverMode() == 'N') return out = 'N', true;
  static constexpr char kOffsets[] = {'O', 'C', 'T'};
  const int i = offset_->GetCurSel();
  if (i < 0 || i > 2) return false;
  out = kOffsets[i];
  return true;
}

bool OptionListInfo::GetHedge(char& out) const {
  if (commodity_.CoverMode() == 'N') return out = 'N', true;
  static constexpr char kHedges[] = {'T', 'B', 'R'};
  const int i = hedge_->GetCurSel();
  if (i < 0 || i > 2) return false;
  out = kHedges[i];
  return true;
}

bool OptionListInfo::FillOrderReq(TOrderReq& out, bool warn) {
  out.Init();
  out.Direct = direct_;
  out.OrderWay = 'O';
  char contract[kCodeSize] = {};
  if (!CodeToContractKey(code_, contract)) std::snprintf(contract, sizeof contract, "%s", contract_.c_str());
  std::memcpy(out.ContractNo, contract, sizeof out.ContractNo);
  double price = 0;
  if (!GetPrice(price, warn)) return false;
  out.OrderPrice = price;
  int qty = 0;
  if (!GetQty(qty, warn)) return false;
  out.OrderQty = qty;
  if (!GetOffset(out.Offset) || !GetHedge(out.Hedge)) return false;
  out.OrderType = '2';
  return true;
}

// ---- Input ----

int OptionListInfo::QtyStep() const {
  if (HalvingType(strategyType_) && direct_ == 'S') return 2;
  if (DoublingType(strategyType_) && direct_ == 'B') return 2;
  return 1;
}

void OptionListInfo::OnQtyWheel(void*, unsigned short, short delta) {
  const int step = QtyStep();
  long long n = 0;
  if (!WholeNumber(QtyText(), n)) n = 0;
  n = delta > 0 ? n + step : n - step;
  n = std::clamp<long long>(n, step, kMaxQty);
  SetEditText(qty_, std::to_wstring(n), true);
  Recompute(true);
}

void OptionListInfo::OnPriceWheel(void*, unsigned short, short delta) {
  if (price_->GetEnabled() == 0) return;
  const std::string narrow = WStringToGbk(PriceText());
  double value = commodity_.Fractional() ? ParseFractionText(narrow) : std::atof(narrow.c_str());
  value += delta > 0 ? commodity_.Tick() : -commodity_.Tick();
  SetEditText(price_, PriceOf(std::max(0.0, value)), true);
}

void OptionListInfo::OnCheckClick(void*, unsigned short, int, int) {
  if (host_ != nullptr) host_->SendSync();
}

void OptionListInfo::OnSelChange(int id, int index) {
  if (quiet_) return;
  switch (id) {
    case kPriceTypeList:
      price_->SetEnabled(index == 0 ? 1 : 0);
      Recompute(true);
      if (commodityFound_ && host_ != nullptr) host_->SavePriceType(index);
      break;
    case kOffsetList:
      if (host_ != nullptr) host_->SetAllOffsetIndex(index);
      break;
    default:
      break;
  }
}

void OptionListInfo::OnSpinEditChange(void* sender, const wchar_t* text) {
  if (host_ == nullptr) return;
  if (sender == qty_) {
    Recompute(true);
    const std::wstring qty = text != nullptr ? text : L"";
    if (!qty.empty()) host_->SendSync();
    long long n = 0;
    const bool whole = WholeNumber(qty, n);
    std::wstring passed = qty;
    if (whole && ((HalvingType(strategyType_) && direct_ == 'S') || (DoublingType(strategyType_) && direct_ == 'B')))
      passed = std::to_wstring(n / 2);
    host_->SetAllQty(passed);
    if (!HalvingType(strategyType_)) host_->UpdateSummary();
  } else if (sender == price_) {
    host_->SendSync();
    host_->UpdateSummary();
  }
}

void OptionListInfo::MsgMouseDown(unsigned short, int x, int y) {
  if (!target_ || x < kDirectLeft || x > kDirectRight || y < 0 || y > kDirectBottom) return;
  ReverseDirect();
  if (host_ != nullptr) {
    host_->SendSync();
    host_->UpdateSummary();
  }
}

// ---- Looks ----

void OptionListInfo::ApplyTheme() {
  back_ = ThemeColors::Color(76);
  text_ = ThemeColors::Color(79);
  grid_ = ThemeColors::Color(88);
  rise_ = ThemeColors::Color(59);
  fall_ = ThemeColors::Color(60);
  SetBackColor(back_, VC_CTRL_STATUS(4));
  check_->SetBkColor(back_);
  for (CFComboBoxCtrl* list : {priceType_, offset_, hedge_}) {
    list->SetBkColor(back_);
    list->SetTextColor(text_);
    list->SetFrameColor(ThemeColors::Color(42));
    list->SetArrowBkColor(ThemeColors::Color(51));
  }
  for (CFSpinDouEditCtrl* edit : {qty_, price_}) {
    edit->SetBackColor(back_, VC_CTRL_STATUS(4));
    edit->SetTextColor(text_, VC_CTRL_STATUS(4));
    edit->SetSpinBackColor(ThemeColors::Color(41), VC_CTRL_STATUS(4));
    edit->SetSpinForeColor(ThemeColors::Color(24), VC_CTRL_STATUS(0));
    edit->SetSpinForeColor(ThemeColors::Color(24), VC_CTRL_STATUS(1));
    edit->SetSpinForeColor(ThemeColors::Color(25), VC_CTRL_STATUS(2));
  }
  price_->SetBackColor(ThemeColors::Color(85), VC_CTRL_STATUS(3));
  price_->SetSpinBackColor(ThemeColors::Color(85), VC_CTRL_STATUS(3));
  RedrawLater();
}

std::wstring OptionListInfo::CellText(int column) const {
  switch (column) {
    case 1: return target_ ? L"" : strikeText_;
    case 2: return target_ ? targetName_ : GetLangText(callPut_ == 'C' ? 230 : 231);
    case 6: return bidText_;
    case 7: return askText_;
    case 8: return GetLangText(direct_ == 'B' ? 36 : 37);
    case 11: return volText_;
    case 12: case 13: case 14: case 15: return sensText_[column - 12];
    default: return L"";
  }
}

void OptionListInfo::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  D2dPainter painter(renderTarget);
  const D2D_RECT_F whole = MakeRectF(0, 0, kOptionRowWidth, kOptionRowHeight);
  painter.FillRect(whole, back_);
  painter.DrawRect(whole, grid_, 1);
  painter.DrawLine(MakePoint2F(0, kOptionRowHeight), MakePoint2F(kOptionRowWidth, kOptionRowHeight), grid_, 1, false);
  platform::gfx::TextFormat* format = ThemeTextFormats::GetText13();
  for (int c : {1, 2, 4, 6, 7, 8, 11, 12, 13, 14, 15}) {
    const float x = OptionColumnX(c);
    const D2D_RECT_F cell = MakeRectF(x, 0, x + kOptionColumnWidths[c], kOptionRowHeight);
    painter.DrawRect(cell, grid_, 1);
    const std::wstring text = CellText(c);
    if (text.empty()) continue;
    const D3DCOLORVALUE colour = c == 8 ? (direct_ == 'B' ? rise_ : fall_) : text_;
    painter.DrawText(text.c_str(), text.size(), format, cell, 0x01 | 0x08, colour, false);
  }
  if (target_) {
    // The click mark of the target's direction, in the other side's colour.
    const float right = OptionColumnX(8) + kOptionColumnWidths[8];
    const D2D_RECT_F icon = MakeRectF(right - 23, 3, right, kOptionRowHeight);
    painter.DrawText(kTargetGlyph, 1, ThemeTextFormats::GetIcon15(), icon, 0x04, direct_ == 'B' ? fall_ : rise_,
                     false);
  }
}

}  // namespace autoorder
