#include "ClickOrderCore.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <cmath>

#include "Globals.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "OrderText.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "MsgBox.h"
#include "ScreenRects.h"
#include "KitText.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr int kUiHedge = 4;  // block 0, u16
constexpr int kOverPriceBaseType = 86;  // block 4, i8

std::atomic<std::uint64_t> gNextPanelSerial{1};

template <size_t N>
void PutField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::wstring MarketText() { return TMouseLang::GetText("PriceType", 3); }

std::wstring PriceWide(double price, const TPriceFormat& format) {
  return platform::ToWide(PriceToText(price, format, false));
}

// A price an order needs: read from its text (not NaN), and above 0
// unless the commodity trades at zero or below (spreads).
bool ValidPrice(double price, bool paired) { return !std::isnan(price) && (paired || price > 0); }

}  // namespace

namespace {

// A run of digits from `at`; false when there is none.
bool ReadDigits(const std::wstring& text, size_t& at, double& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') value = value * 10 + (text[at++] - L'0');
  return at > start;
}

// The fraction forms: "W+N" and "W+N/D" (W + N/D: the formatter's prices
// from 0 up, and the fraction box's "W+N" with either part signed), and the
// formatter's negative "-W-N" and "-W-N/D" (-(W + N/D), so "-1-1/4" is
// -1.25 and "-0-2/4" is -0.5). D defaults to the format's denominator.
double ReadFraction(const std::wstring& text, std::uint32_t denominator) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == L'-';
  if (negative) ++at;
  double whole = 0, numerator = 0, under = denominator;
  if (!ReadDigits(text, at, whole) || at >= text.size()) return kNone;
  const wchar_t separator = text[at++];
  if (separator == L'-') {
    if (!negative) return kNone;  // "1-1" is written by nobody
  } else if (separator != L'+') {
    return kNone;
  }
  const bool negativeNumerator = separator == L'+' && at < text.size() && text[at] == L'-';
  if (negativeNumerator) ++at;
  if (!ReadDigits(text, at, numerator)) return kNone;
  if (at < text.size() && text[at] == L'/') {
    ++at;
    if (!ReadDigits(text, at, under)) return kNone;
  }
  if (at != text.size() || under <= 0) return kNone;
  const double fraction = (negativeNumerator ? -numerator : numerator) / under;
  if (separator == L'-') return -(whole + fraction);
  return (negative ? -whole : whole) + fraction;
}

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

double ParsePriceText(const std::wstring& text, const TPriceFormat& format) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const std::wstring t = Trimmed(text);
  if (t.empty()) return kNone;
  if (format.fraction) return ReadFraction(t, format.denominator);
  wchar_t* end = nullptr;
  const double value = std::wcstod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(value)) return kNone;
  const std::string rounded = PriceToText(value, format, false);
  return std::strtod(rounded.c_str(), nullptr);
}

korvane::TOrderInsertReq DefaultOrderRequest() {
  korvane::TOrderInsertReq r{};
  r.OrderWay = 'U';
  r.OrderType = 'U';
  r.ValidType = 'N';
  r.Direct = 'N';
  r.Offset = 'N';
  r.Hedge = 'N';
  r.Offset2 = 'N';      // 182
  r.Hedge2 = 'N';       // 195
  r.TriggerMode = 'N';
  r.TriggerCondition = 'N';
  r.StrategyType = 'N';
  r.AddOneIsValid = 'D';
  r.ForceClose = 'N';
  return r;
}

// Hands ClientLink's order rows to the panel (reader thread).
class TClickOrderCore::OrderSink final : public korvane::ISwtTradeSpi {
 public:
  explicit OrderSink(TClickOrderCore& panel) : panel_(panel) {}
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    panel_.OnOrderRows(records, count);
  }

 private:
  TClickOrderCore& panel_;
};

namespace {
// Refusals kept per account: the newest this many orders.
constexpr std::size_t kKeptRefusals = 256;
}  // namespace

TClickOrderCore::TClickOrderCore(int panelId)
    : panelId_(panelId), serial_(gNextPanelSerial.fetch_add(1)), tag_("ct" + std::to_string(serial_)) {
  hedge = 'T';
  closeDirection = 'B';
  PutField(key_.Tag, tag_);
  key_.Hedge = 'N';
  priceFormat.coverMode = 'C';
  priceFormat.tick = 1.0;
  priceFormat.denominator = 1;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    link->RegisterSpi(7, static_cast<korvane::ICommonUISpi*>(this));
    link->Req6570();
    orderSink_ = std::make_unique<OrderSink>(*this);
    link->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(orderSink_.get()));
  }
}

TClickOrderCore::~TClickOrderCore() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link != nullptr) {
    link->UnregisterSpi(7, static_cast<korvane::ICommonUISpi*>(this));
    if (orderSink_ != nullptr) link->UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(orderSink_.get()));
    link->Req6572();
    link->Req6533(tag_.c_str());
  }
}

void TClickOrderCore::PostToHost(int msg, std::int64_t l) {
  GetMouseLogic().Notify(panelId_, msg, static_cast<std::int64_t>(serial_), l);
}

// ---- Reader thread ---------------------------------------------------------------

void TClickOrderCore::OnCommonNtf6532(const void* body) {
  if (body == nullptr) return;
  const auto* record = static_cast<const korvane::TContractData*>(body);
  if (FieldText(record->Key.Tag) != tag_) return;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    if (FieldText(record->Key.ContractNo) != keyContract_) return;
    std::memcpy(&pushed_, record, sizeof pushed_);
    hasPushed_ = true;
  }
  PostToHost(kMsgPanelData, 0);
}

void TClickOrderCore::OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value,
                                      const char* text) {
  if (record == nullptr) return;
  korvane::TOrderInsertExRsp reply{};
  std::memcpy(&reply.Request, record, sizeof reply.Request);
  reply.Result = static_cast<std::int32_t>(value);
  if (text != nullptr) std::memcpy(reply.Text, text, strnlen(text, 200));
  if (replyBox_.StoreReply(sequence, reply)) PostToHost(kMsgPanelReply, sequence);
}

void TClickOrderCore::OnCommonNtf6574(const void* body) {
  if (body == nullptr) return;
  korvane::TOrderNotice notice;
  std::memcpy(&notice, body, sizeof notice);
  {
    std::lock_guard<std::mutex> guard(noticeLock_);
    notices_[FieldText(notice.UserNo) + FieldText(notice.Sign)].push_back(notice);
  }
  PostToHost(kMsgPanelNotice, 0);
}

void TClickOrderCore::OnOrderRows(const void* records, std::uint16_t count) {
  if (records == nullptr) return;
  bool kept = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    korvane::TOrderData row;
    std::memcpy(&row, static_cast<const char*>(records) + std::size_t(i) * sizeof row, sizeof row);
    const std::string text = FieldText(row.ErrorText);  // UTF-8
    if (row.OrderState != 'B' || text.empty() || row.OrderId <= 0) continue;
    const std::wstring wide = platform::ToWide(text, platform::kCodePageUtf8);
    std::lock_guard<std::mutex> guard(noticeLock_);
    auto& mine = refusals_[FieldText(row.Insert.UserNo) + FieldText(row.Insert.Sign)];
    std::wstring& held = mine[static_cast<std::uint32_t>(row.OrderId)];
    kept = kept || held != wide;
    held = wide;
    if (mine.size() > kKeptRefusals) mine.erase(mine.begin());
  }
  if (kept) PostToHost(kMsgPanelNotice, 0);
}

// ---- Account, contract and data ----------------------------------------------------

std::string TClickOrderCore::UserNo() const { return user != nullptr ? FieldText(user->User) : std::string(); }
std::string TClickOrderCore::Sign() const { return user != nullptr ? FieldText(user->Sign) : std::string(); }

void TClickOrderCore::SetAccount(const TAccountChoice* choice) {
  account = choice;
  user = choice != nullptr ? choice->user : nullptr;
  PutField(key_.UserNo, UserNo());
  PutField(key_.Sign, Sign());
  Subscribe();
}

char TClickOrderCore::CommodityType() const {
  if (contractRecord == nullptr || contractRecord->Commodity == nullptr) return 0;
  return contractRecord->Commodity->Core.CommodityType;
}

void TClickOrderCore::ChangeContract(const std::string& text, bool keepDirection) {
  directionFlag = keepDirection ? 1 : 0;
  contract = text;
  priceFormat = TPriceFormat{};
  priceFormat.coverMode = 'C';
  priceFormat.tick = 1.0;
  priceFormat.denominator = 1;
  GetPriceFormat(FindContractByText(text.c_str()), priceFormat);
  const bool openClose = priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T';
  if (!keepDirection) {
    if (openClose) {
      if (hedge == 'N' || hedge == 0) hedge = 'T';
    } else {
      hedge = 'N';
    }
  }
  PutField(key_.ContractNo, text);
  key_.Hedge = hedge;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    keyContract_ = text;
    hasPushed_ = false;
  }
  contractRecord = FindContract(text.c_str());
  Subscribe();
  newContract = true;
}

void TClickOrderCore::Subscribe() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  if (panelId_ == kClientHorzOrder && (priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T')) {
    key_.Hedge = U16(GetMouseConfig().GetBlock0(), kUiHedge) == 1 ? 'B' : 'T';
  }
  link->Req6530(key_.Tag, key_.UserNo, key_.Sign, key_.ContractNo, static_cast<std::uint8_t>(key_.Hedge), 11);
}

bool TClickOrderCore::TakeContractData() {
  std::lock_guard<std::mutex> guard(dataLock_);
  if (!hasPushed_) return false;
  data_ = pushed_;
  hasPushed_ = false;
  return true;
}

bool TClickOrderCore::DataFollowsContract() const {
  return !contract.empty() && FieldText(data_.Key.ContractNo) == contract;
}

bool TClickOrderCore::QuotePrice(int field, double& price) const {
  if (contractRecord == nullptr || !DataFollowsContract()) return false;
  const korvane::TContractPriceSlot* slot = nullptr;
  switch (field) {
    case 4: slot = &data_.Last; break;
    case 9: slot = &data_.LimitUp; break;
    case 10: slot = &data_.LimitDown; break;
    case 17: slot = &data_.Bid; break;
    case 19: slot = &data_.Ask; break;
    default: return false;
  }
  price = slot->Value;
  return true;
}

void TClickOrderCore::RefreshContract() {
  if (!DataFollowsContract()) return;
  if (user != nullptr) {
    const bool mine = FieldText(data_.Key.UserNo) == UserNo() && FieldText(data_.Key.Sign) == Sign();
    const std::uint32_t longQty = mine ? data_.LongQty : 0;
    const std::uint32_t shortQty = mine ? data_.ShortQty : 0;
    if (longQty != 0 && shortQty == 0) closeDirection = 'B';
    else if (longQty == 0 && shortQty != 0) closeDirection = 'S';
    else if (longQty == 0 && shortQty == 0) closeDirection = 'N';
    else if (directionFlag == 0) closeDirection = 'A';
  }
}

// ---- Button prices, captions and figures ---------------------------------------------

bool TClickOrderCore::IsStockMarketOrder() const {
  return contractRecord != nullptr && CommodityType() == 'T' && orderKind == 0 && buyPriceText == MarketText();
}

void TClickOrderCore::RefreshButtonPrices() {
  std::wstring text = priceText;
  if (orderKind == 3) text = MarketText();
  if (text.empty()) {
    const int type = TMouseLang::ParseOrderButtonText(pricePrompt);
    if (contractRecord == nullptr || !DataFollowsContract()) {
      buyPriceText.clear();
      sellPriceText.clear();
      closePriceText.clear();
      return;
    }
    double tick = priceFormat.tick;
    if (priceFormat.fraction && priceFormat.denominator != 0) tick /= priceFormat.denominator;
    const double bid = data_.Bid.Value, ask = data_.Ask.Value, last = data_.Last.Value;
    const char c = closeDirection;
    double buy = 0, sell = 0, close = 0;
    switch (type) {
      case 1: buy = bid; sell = ask; close = c == 'B' ? ask : c == 'S' ? bid : last; break;
      case 2: buy = ask; sell = bid; close = c == 'B' ? bid : c == 'S' ? ask : last; break;
      case 3: {
        std::uint8_t block4[kBlock4Size] = {};
        korvane::IClientLink* link = GetMouseGlobals().clientLink;
        if (link != nullptr) link->GetConfigBlock(4, block4);
        const auto base = static_cast<std::int8_t>(block4[kOverPriceBaseType]);
        double buyBase = last, sellBase = last;
        if (base == 1) buyBase = ask, sellBase = bid;
        else if (base == 2) buyBase = bid, sellBase = ask;
        const std::string commodity =
            contractRecord->Commodity != nullptr ? FieldText(contractRecord->Commodity->Core.CommodityNo) : "";
        const std::vector<std::uint8_t> row = GetMouseConfig().FindCommodityConfig(2, commodity);
        std::int32_t buyTicks = 0, sellTicks = 0;
        if (row.size() >= kList2RecordSize) {
          std::memcpy(&buyTicks, row.data() + 101, 4);
          std::memcpy(&sellTicks, row.data() + 105, 4);
        }
        buy = buyBase + buyTicks * tick;
        sell = sellBase - sellTicks * tick;
        close = c == 'B' ? sell : c == 'S' ? buy : last;
        break;
      }
      case 5: buy = sell = close = last; break;
      case 6: buy = bid + tick; sell = ask - tick; close = c == 'B' ? ask - tick : c == 'S' ? bid + tick : last; break;
      default: break;
    }
    if (type == 4) {
      buyPriceText = sellPriceText = closePriceText = MarketText();
    } else {
      buyPriceText = PriceWide(buy, priceFormat);
      sellPriceText = PriceWide(sell, priceFormat);
      closePriceText = PriceWide(close, priceFormat);
    }
    if (c == 'A') closePriceText = TMouseLang::GetText("OrderButton", 10);
  } else {
    buyPriceText = sellPriceText = closePriceText = text;
  }
  if (orderKind != 0) return;
  stockRow = IsStockMarketOrder();
  PostToHost(kMsgPanelPrices, 0);
}

void TClickOrderCore::RefreshButtonCaptions() {
  const bool openClose = !priceFormat.spot && CommodityType() != 'T' &&
                         (priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T') && !choice.aChecked;
  if (choice.cShown) hedge = choice.cChecked ? 'B' : 'T';
  std::uint32_t longQty = 0, shortQty = 0;
  if (user != nullptr && FieldText(data_.Key.UserNo) == UserNo() && FieldText(data_.Key.Sign) == Sign() &&
      DataFollowsContract()) {
    longQty = data_.LongQty;
    shortQty = data_.ShortQty;
  }
  if (!openClose) {
    buyCaption = 7;
    sellCaption = 8;
  } else if (longQty == 0 && shortQty == 0) {
    buyCaption = 0;
    sellCaption = 1;
  } else if (shortQty == 0) {
    buyCaption = 2;
    sellCaption = 4;
  } else if (longQty == 0) {
    buyCaption = 4;
    sellCaption = 3;
  } else {
    buyCaption = 2;
    sellCaption = 3;
  }
  if (longQty == 0 || shortQty == 0) {
    closeFigure = longQty + shortQty;
    closeCaption = 9;
  } else if (closeDirection == 'B') {
    closeCaption = 5;
    closeFigure = longQty;
  } else if (closeDirection == 'S') {
    closeCaption = 6;
    closeFigure = shortQty;
  } else {
    closeCaption = 9;
    closeFigure = 0;
  }
}

void TClickOrderCore::ComputeButtonFigures() {
  buyFigure = sellFigure = 0;
  if (user == nullptr) return;
  korvane::TOrderInsertReq request = DefaultOrderRequest();
  if (!FillRequest(request, false, nullptr)) return;
  const bool follows = FieldText(data_.Key.ContractNo) == FieldText(request.ContractNo);
  const auto known = [](double price) { return std::isnan(price) ? 0.0 : price; };
  buyPrice = known(ParsePriceText(buyPriceText, priceFormat));
  buyFigure = follows ? data_.MaxBuyQty : 0;
  sellPrice = known(ParsePriceText(sellPriceText, priceFormat));
  sellFigure = follows ? data_.MaxSellQty : 0;
}

// ---- The order request ---------------------------------------------------------------

bool TClickOrderCore::FillRequest(korvane::TOrderInsertReq& request, bool checkQuantity, VLForm* owner) {
  if (user == nullptr) return false;
  PutField(request.UserNo, UserNo());
  PutField(request.Sign, Sign());
  PutField(request.ContractNo, contract);
  request.OrderWay = 'k';
  request.OrderType = '2';
  const long quantity = std::wcstol(quantityText.c_str(), nullptr, 10);
  request.OrderQty = static_cast<std::int32_t>(std::clamp<long>(quantity, 0, 99999999));
  if (request.OrderQty == 0 && checkQuantity) {
    ShowMouseMsgBox(owner, TMouseLang::GetText("SelfDefine", 20).c_str(),
                    TMouseLang::GetText("SelfDefine", 21).c_str(), 0);
    return false;
  }
  request.ValidType = choice.validType;
  if (choice.validType == '2') {
    // The gateways take a good-till date as yyyymmdd.
    std::string date;
    for (wchar_t ch : choice.text)
      if (ch >= L'0' && ch <= L'9' && date.size() < 20) date.push_back(static_cast<char>(ch));
    PutField(request.ValidTime, date);
  }
  if (contract.compare(0, 5, "HKEX|") == 0 && (!choice.bShown || choice.bChecked)) request.AddOneIsValid = 'N';
  if (priceFormat.coverMode == 'C' || priceFormat.coverMode == 'T') {
    request.Hedge = 'T';
    if ((choice.cShown && choice.cChecked) ||
        (!choice.cShown && U16(GetMouseConfig().GetBlock0(), kUiHedge) == 1))
      request.Hedge = 'B';
  }
  if (choice.dShown && choice.dChecked) request.ForceClose = 'Y';
  return true;
}

char TClickOrderCore::AskCloseSide(char direction, VLForm* owner) {
  const std::wstring title = TMouseLang::GetText("SelfDefine", 20);
  if (direction == 'N') {
    const bool batchUser = account != nullptr && account->kind == 2 && account->user != nullptr &&
                           account->user->User[0] != '\0';
    if (!batchUser) {
      ShowMouseMsgBox(owner, title.c_str(), TMouseLang::GetText("SelfDefine", 87).c_str(), 0);
      return 0;
    }
    // No box shown is no answer: the side is never guessed.
    const int answer = AskMouseMsgBox(owner, title.c_str(), TMouseLang::GetText("SelfDefine", 143).c_str(), 1,
                                      "close button: which position to close");
    return answer == 0 ? 'B' : answer == 1 ? 'S' : 0;
  }
  // 'A': both positions are held.
  korvane::kit::TCoverBothBox box;
  RECT area{};
  korvane::kit::GetCursorWorkRect(&area, true);
  // Centred on the work area under the cursor (the box's one-line size).
  POINT at = korvane::kit::CentreIn(area, 250, 129);
  const int result = box.Show(owner, TMouseLang::GetText("SelfDefine", 88).c_str(), title.c_str(), &at, 0,
                              nullptr, 0);
  return result == 0 ? 'B' : result == 1 ? 'S' : 0;
}

void TClickOrderCore::OnOrderButton(OrderButton button, VLForm* owner) {
  if (user == nullptr) {
    SendShowLoginCommand();
    return;
  }
  if (contract.empty()) {
    RefuseWithoutContract(owner);
    return;
  }
  korvane::TOrderInsertReq request = DefaultOrderRequest();
  if (!FillRequest(request, true, owner)) return;
  if (account != nullptr && account->kind == 2 && account->user != nullptr && account->user->User[0] != '\0')
    PutField(request.UserNo, FieldText(account->user->User));
  request.OrderWay = 'k';
  request.OrderType = '2';
  std::wstring text;
  switch (button) {
    case OrderButton::Buy:
      request.Direct = 'B';
      request.Offset = 'O';
      text = buyPriceText;
      break;
    case OrderButton::Sell:
      request.Direct = 'S';
      request.Offset = 'O';
      text = sellPriceText;
      break;
    case OrderButton::Close: {
      char side = closeDirection;
      if (side == 'N' || side == 'A') {
        side = AskCloseSide(side, owner);
        if (side == 0) return;
        text = side == 'B' ? sellPriceText : buyPriceText;
      } else {
        text = closePriceText;
      }
      request.Offset = 'C';
      request.Direct = side == 'B' ? 'S' : 'B';
      break;
    }
  }
  if (text == MarketText()) {
    request.OrderType = '1';
    request.OrderPrice = 0;
  } else {
    request.OrderPrice = ParsePriceText(text, priceFormat);
  }
  if (choice.aShown && choice.aChecked) {
    const bool follows = FieldText(data_.Key.ContractNo) == FieldText(request.ContractNo);
    const std::uint32_t opposite = request.Direct == 'B' ? data_.ShortQty : data_.LongQty;
    request.Offset = follows && opposite != 0 ? 'C' : 'O';
  }
  FillKindFields(request);
  if (auctionShown && auctionChecked) request.StrategyType = 'A';
  if (IsStockMarketOrder()) request.OrderPrice = std::wcstod(triggerPriceText.substr(0, 100).c_str(), nullptr);
  if (CommodityType() == 'T' && request.Direct == 'S') request.Offset = 'O';
  if (!SubmitRequest(request, owner)) return;
  if (Byte(GetMouseConfig().GetBlock0(), block0::kClearOrderQty) != 0) {
    quantityText.clear();
    AfterSubmit();
  }
}

void TClickOrderCore::RefuseWithoutContract(VLForm* owner) {
  ShowMouseMsgBox(owner, TMouseLang::GetText("SelfDefine", 20).c_str(),
                  TMouseLang::GetText("SelfDefine", 459).c_str(), 0);
}

bool TClickOrderCore::SubmitRequest(const korvane::TOrderInsertReq& request, VLForm* owner) {
  // Without a contract (none chosen yet, or a code that named none) nothing
  // goes out, whatever the price box holds.
  if (request.ContractNo[0] == '\0') {
    RefuseWithoutContract(owner);
    return false;
  }
  // An order priced at nothing is never sent: the price box was empty or
  // unreadable. Spreads may trade at zero or below.
  const char type = request.OrderType;
  const bool needsPrice = type == '2' || type == '4' || type == '9' || type == 'A';
  const bool needsTrigger = type == '3' || type == '4';
  const bool paired = priceFormat.paired != 0;
  if ((needsPrice && !ValidPrice(request.OrderPrice, paired)) ||
      (needsTrigger && !ValidPrice(request.TriggerPrice, paired))) {
    ShowMouseMsgBox(owner, TMouseLang::GetText("SelfDefine", 20).c_str(),
                    TMouseLang::GetText("SelfDefine", 451).c_str(), 0);
    return false;
  }
  korvane::TOrderInsertExReq ex{};
  ex.Insert = request;
  // A price the order type does not use goes out as 0 (a market order with
  // an empty price box).
  if (std::isnan(ex.Insert.OrderPrice)) ex.Insert.OrderPrice = 0;
  if (std::isnan(ex.Insert.TriggerPrice)) ex.Insert.TriggerPrice = 0;
  ex.OrderFlags = account != nullptr && account->kind == 2 ? 1 : 0;
  ex.SendFlags = korvane::kSendFlagCheck;
  if (Byte(GetMouseConfig().GetBlock0(), block0::kShowTipNormalOrder) != 0) ex.SendFlags |= korvane::kSendFlagConfirm;
  ex.Value429 = request.OrderType == '1' ? 3 : 4;
  ex.Value433 = 0;
  ApplySpotOffset(ex.Insert);
  std::uint32_t id = 0;
  if (!SendOrderEx(ex, &id, owner)) return false;
  if (replyBox_.Remember(id, ex.SendFlags)) PostToHost(kMsgPanelReply, id);
  return true;
}

void TClickOrderCore::RememberRequest(std::uint32_t id, std::uint32_t sendFlags) {
  if (replyBox_.Remember(id, sendFlags)) PostToHost(kMsgPanelReply, id);
}

// ---- Notices ------------------------------------------------------------------------

std::vector<std::wstring> TClickOrderCore::NoticeLines() const {
  std::vector<std::wstring> lines;
  if (user == nullptr) return lines;
  std::vector<korvane::TOrderNotice> mine;
  std::map<std::uint32_t, std::wstring> refused;
  {
    std::lock_guard<std::mutex> guard(noticeLock_);
    const auto found = notices_.find(UserNo() + Sign());
    if (found == notices_.end()) return lines;
    for (const korvane::TOrderNotice& n : found->second)
      if (FieldText(n.ContractNo) == contract) mine.push_back(n);
    const auto texts = refusals_.find(UserNo() + Sign());
    if (texts != refusals_.end()) refused = texts->second;
  }
  for (auto it = mine.rbegin(); it != mine.rend() && lines.size() < 5; ++it) {
    const korvane::TOrderNotice& n = *it;
    int kindText = 138;
    switch (n.Kind) {
      case '6': kindText = 93; break;
      case '9': kindText = 94; break;
      case 'B': kindText = 95; break;
      case 'F': kindText = 96; break;
      case 'A': kindText = 97; break;
      default: break;
    }
    TPriceFormat format;
    format.coverMode = 'C';
    format.tick = 1;
    format.denominator = 1;
    GetPriceFormat(FindContractByText(FieldText(n.ContractNo).c_str()), format);
    std::wstring price = platform::ToWide(PriceToText(n.Price, format, true));
    if (n.SecondQty != 0) price += L"/" + platform::ToWide(PriceToText(n.SecondPrice, format, true));
    const std::string kind = platform::FromWide(TMouseLang::GetText("SelfDefine", kindText));
    std::wstring line = FormatOrderButtonText(static_cast<int>(n.Number), kind.c_str(), n.Direct, n.Offset, price,
                                              static_cast<int>(n.Qty), static_cast<int>(n.SecondQty));
    const std::uint32_t number = n.Number;  // packed record
    const auto reason = refused.find(number);
    if (!line.empty() && reason != refused.end()) line += L"  " + reason->second;
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace clicktrader
