// The strategy order request (0x3048, 267 bytes) that TStrategicOrder's send
// button validates and builds, and the panel's price texts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "DateTime.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "MouseLogic.h"
#include "StrategyPanels.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace clicktrader {

namespace {

std::wstring RequestText(int n) { return TMouseLang::GetText("SelfDefine", n); }
std::wstring Joined(std::initializer_list<int> numbers) {
  std::wstring out;
  for (int n : numbers) out += RequestText(n);
  return out;
}

template <class Ctrl>
std::wstring RequestCtrlText(const Ctrl* ctrl) {
  wchar_t buf[300] = {};
  if (ctrl != nullptr) ctrl->GetText(buf, 300);
  return buf;
}

// _wtoi: the leading digits (with a sign), 0 for none.
int RequestLeadingInt(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

template <size_t N>
void RequestPutText(char (&field)[N], const char* text, size_t max) {
  std::memset(field, 0, N);
  if (text != nullptr) std::memcpy(field, text, std::min({strnlen(text, max), N - 1}));
}

void PutInt(korvane::TExt2InsertReq& r, int offset, std::int32_t v) { std::memcpy(r.Params + (offset - 184), &v, 4); }
void PutDouble(korvane::TExt2InsertReq& r, int offset, double v) { std::memcpy(r.Params + (offset - 184), &v, 8); }

}  // namespace

std::string StrategyPriceText(double price, const TPriceFormat& format) {
  const int decimals = std::clamp(static_cast<int>(std::min<std::uint32_t>(format.denominator, 10)), 0, 10);
  char spec[16];
  std::snprintf(spec, sizeof spec, "%%0.%df", decimals);
  char text[64];
  std::snprintf(text, sizeof text, spec, price);
  return text;
}

double ParseEnteredPrice(const std::wstring& text, const TPriceFormat& format) {
  if (text.empty()) return 0;
  if (format.fraction) {
    const size_t plus = text.find(L'+');
    if (plus == std::wstring::npos || format.denominator == 0) return 0;
    const double whole = std::wcstod(text.substr(0, plus).c_str(), nullptr);
    const double numerator = std::wcstod(text.substr(plus + 1).c_str(), nullptr);
    return whole + numerator / static_cast<double>(format.denominator);
  }
  const double value = std::wcstod(text.c_str(), nullptr);
  return std::strtod(StrategyPriceText(value, format).c_str(), nullptr);
}

void TStrategicOrder::OnSendButton(void*, unsigned short, int, int) { OnSendClick(); }

void TStrategicOrder::OnSendClick() {
  if (user == nullptr) {
    SendShowLoginCommand();
    return;
  }
  korvane::TExt2InsertReq request{};
  std::wstring error;
  if (!BuildRequest(request, error)) {
    ShowMouseMsgBox(owner_, RequestText(20).c_str(), error.c_str(), 0);
    return;
  }
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  std::uint32_t id = 0;
  if (link != nullptr) link->InsertExt2(&request, &id);
}

bool TStrategicOrder::BuildRequest(korvane::TExt2InsertReq& r, std::wstring& error) {
  std::memset(&r, 0, sizeof r);
  r.ParamKind = Kind();
  error.clear();
  if (BuildCommonFields(r, error) && error.empty()) BuildKindFields(r, error);
  if (error.empty() && r.PriceType == 'A' && r.Price == 0 && !(priceZeroTyped_ && priceFormat.paired)) {
    // No price to send: an empty box without a watched price, or a
    // fraction text without its '+'. A typed 0 goes only where prices may
    // be negative (there 0 is a real price).
    error = Joined({3, 363});
  }
  if (error.empty() && r.ParamKind == 'B') r.Flag3 = '3';
  return error.empty();
}

bool TStrategicOrder::BuildCommonFields(korvane::TExt2InsertReq& r, std::wstring& error) {
  if (RequestCtrlText(contractBox_).empty() || contract.empty()) {
    error = RequestText(193);
    return false;
  }
  if (user != nullptr) {
    RequestPutText(r.Sign, user->Sign, 20);
    RequestPutText(r.UserNo, user->User, 20);
  }
  RequestPutText(r.ContractNo, contract.c_str(), 100);
  r.Flag1 = '2';
  r.Flag2 = 'E';
  r.Direct = direction_->CurSel <= 0 ? 'B' : 'S';
  static const char kOffsets[] = {'O', 'C', 'T'};
  r.Offset = offset_->IsShow() ? kOffsets[std::clamp(offset_->CurSel, 0, 2)] : 'N';
  r.Hedge = hedge_->IsShow() ? (hedge_->CurSel == 1 ? 'B' : 'T') : 'N';
  const std::wstring quantity = RequestCtrlText(quantity_);
  if (quantity.empty()) {
    error = RequestText(21);
    return false;
  }
  r.Qty = static_cast<std::uint32_t>(std::max(0, RequestLeadingInt(quantity)));
  BuildPrice(r);
  r.Flag3 = '0';
  return true;
}

void TStrategicOrder::BuildPrice(korvane::TExt2InsertReq& r) {
  priceZeroTyped_ = false;
  if (PriceControlsEnabled()) {
    r.PriceType = 'A';
    const std::wstring typed = PriceEditText();
    if (!typed.empty()) {
      r.Price = ParseEnteredPrice(typed, priceFormat);
      priceZeroTyped_ = !priceFormat.fraction || typed.find(L'+') != std::wstring::npos;
      return;
    }
    korvane::TContractData d{};
    if (contractRecord_ == nullptr || !WatchRecord(d)) return;
    const bool buy = r.Direct == 'B';
    switch (TMouseLang::ParseOrderButtonText(PricePrompt())) {
      case 1: r.Price = GetQuotePrice(contractRecord_, &d, buy ? 17 : 19); break;
      case 2: r.Price = GetQuotePrice(contractRecord_, &d, buy ? 19 : 17); break;
      case 5: r.Price = GetQuotePrice(contractRecord_, &d, 4); break;
      default: break;
    }
    return;
  }
  switch (TMouseLang::ParseOrderButtonText(priceTypes_->Text)) {
    case 1: r.PriceType = 'Q'; break;
    case 2: r.PriceType = 'M'; break;
    case 5: r.PriceType = 'L'; break;
    default: r.PriceType = 0; break;
  }
  r.Price = params_[2]->GetInt() * priceFormat.tick;
}

void TStrategicOrder::BuildKindFields(korvane::TExt2InsertReq& r, std::wstring& error) {
  auto P = [&](int n) { return RequestLeadingInt(RequestCtrlText(params_[n - 1])); };
  const int qty = static_cast<int>(r.Qty);
  const bool byTime = radios_[3]->GetChecked() != 0;
  const int t1 = t1_->GetTimeValue(), t2 = t2_->GetTimeValue();
  // The checks of a kind in order: the first failing one names the error.
  struct Check {
    bool ok;
    int t1, t2, t3 = -1;
  };
  auto first = [&](std::initializer_list<Check> checks) {
    for (const Check& c : checks)
      if (!c.ok) {
        error = c.t3 < 0 ? Joined({c.t1, c.t2}) : Joined({c.t1, c.t2, c.t3});
        return false;
      }
    return true;
  };
  auto timeOrDuration = [&]() -> Check {
    return byTime ? Check{t1 != 0 || t2 != 0, 381, 363} : Check{P(1) != 0, 345, 363};
  };
  auto putTimes = [&]() {
    if (byTime) {
      PutInt(r, 184, t1);
      PutInt(r, 188, t2);
    } else {
      PutInt(r, 192, P(1));
    }
  };
  switch (r.ParamKind) {
    case 'A':
      if (!first({{P(1) != 0, 362, 363}, {P(2) != 0, 364, 363}, {qty >= P(2), 364, 365}})) return;
      PutInt(r, 184, P(1));
      PutInt(r, 188, P(2));
      break;
    case 'B':
      if (!first({{P(1) != 0, 339, 363}, {qty >= P(1), 339, 365}})) return;
      PutInt(r, 184, P(1));
      break;
    case 'C': case 'I': case 'J':
      if (!first({{P(1) > 0, 364, 363}, {qty >= P(1), 364, 365}})) return;
      PutInt(r, 184, P(1));
      break;
    case 'D':
      if (!first({{P(1) != 0, 339, 363}, {qty >= P(1), 339, 365}, {P(2) != 0, 340, 363},
                  {qty >= P(2), 340, 365}, {P(1) >= P(2), 340, 366, 339}}))
        return;
      PutInt(r, 188, P(1));
      PutInt(r, 192, P(2));
      break;
    case 'E':
      if (!first({{P(1) != 0 && qty >= P(1), 367, 365}, {P(2) >= 1 && P(2) <= 100, 368, 370}})) return;
      PutInt(r, 184, P(1));
      PutInt(r, 196, P(2));
      break;
    case 'F':
      if (!first({timeOrDuration(), {P(2) != 0, 346, 363}, {byTime || P(1) >= P(2), 346, 366, 345},
                  {P(3) != 0, 339, 363}, {qty >= P(3), 339, 365}, {P(4) != 0, 340, 363},
                  {qty >= P(4), 340, 365}, {P(3) >= P(4), 340, 366, 339}}))
        return;
      putTimes();
      PutInt(r, 196, P(2));
      PutInt(r, 204, P(3));
      PutInt(r, 208, P(4));
      r.PriceType = 'Q';
      r.Price = 0.0;
      break;
    case 'G': {
      const bool r1 = radios_[0]->GetChecked() != 0;
      const bool ok = first({timeOrDuration(), {P(2) >= 1, r1 ? 355 : 354, 363}});
      // C is stored even when P2 failed.
      r.Params[204 - 184] = checkC_->GetChecked() ? 'Y' : 'N';
      if (!ok) return;
      putTimes();
      PutInt(r, r1 ? 196 : 200, P(2));
      break;
    }
    case 'H': {
      if (!first({timeOrDuration(), {P(3) != 0, 364, 363}, {P(2) != 0, 369, 363}, {qty >= P(3), 364, 365}}))
        return;
      putTimes();
      PutInt(r, 196, P(3));
      PutInt(r, 200, P(2));
      PutInt(r, 204, P(5));
      double tick = priceFormat.tick;
      if (priceFormat.fraction && priceFormat.denominator != 0) tick /= priceFormat.denominator;
      PutDouble(r, 208, P(4) * tick);
      r.PriceType = 'M';
      r.Price = 0.0;
      break;
    }
    case 'K': {
      const std::wstring trigger =
          priceFormat.fraction ? RequestCtrlText(triggerFract_) : RequestCtrlText(triggerSpin_->Edit);
      if (!first({{P(1) != 0, 362, 363}, {P(2) != 0, 364, 363}, {qty >= P(2), 364, 365}, {!trigger.empty(), 431, 432}}))
        return;
      PutInt(r, 184, P(2));
      PutInt(r, 188, P(1));
      PutDouble(r, 192, ParseEnteredPrice(trigger, priceFormat));
      break;
    }
    case 'L': {
      const double p1 = std::wcstod(RequestCtrlText(params_[0]).c_str(), nullptr);
      const double p2 = std::wcstod(RequestCtrlText(params_[1]).c_str(), nullptr);
      if (!first({{p1 > 0, 429, 432}, {p2 > 0, 430, 432}})) return;
      PutDouble(r, 184, p1);
      PutDouble(r, 192, p2);
      break;
    }
    default: break;
  }
}

}  // namespace clicktrader
