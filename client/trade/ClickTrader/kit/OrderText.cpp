/*
 * Looks up contracts, steps the price in an edit box and composes the title text of an order
 * panel. The title uses FindContract for the tick value and reads and changes the display-type
 * word in the shared globals, so other readers of that word see the effect of the last title made.
 */
#include "OrderText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Bases.h"
#include "Edits.h"
#include "Globals.h"
#include "KitText.h"
#include "Helpers.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

std::wstring Price(double price) {
  wchar_t text[260] = {};
  FormatPlainPrice(price, text);
  return text;
}

// The tolerance is relative to the smaller magnitude, with a floor of 1e-12 near zero: around 100
// two prices differ once they are more than 1e-10 apart.
bool Differ(double a, double b) {
  const double scale = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) > scale;
}

}  // namespace

// The text must match exactly one record; the pointer returned is to ClientLink's record and is
// not the caller's to free.
const korvane::TContractEntry* FindContract(const char* text) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || text == nullptr) return nullptr;
  const korvane::TContractEntry* contract = nullptr;
  return link->GetContracts("", text, &contract, 1, false) == 1 ? contract : nullptr;
}

// With a tick of 0.05 and two decimals, "3.10" stepped up becomes "3.15". An empty box starts from
// the last price, else the bid, else the ask, else 0.
void StepPrice(const TPriceFormat& format, korvane::kit::TEdit* edit, int direction, const korvane::TContractData* data) {
  if (direction == 0 || edit == nullptr) return;
  double tick = format.tick;
  if (format.fraction && format.denominator != 0) tick /= format.denominator;
  wchar_t text[101] = {};
  edit->GetText(text, 101);
  double price = 0;
  if (text[0] != 0) {
    // Text that does not begin with a number reads as 0, so the step then starts from there.
    price = std::wcstod(text, nullptr);
  } else if (data != nullptr) {
    if (data->Last.Present) price = data->Last.Value;
    else if (data->Bid.Present) price = data->Bid.Value;
    else if (data->Ask.Present) price = data->Ask.Value;
  }
  if (direction > 0) {
    price += tick;
  } else {
    price -= tick;
    // Only paired formats may go below zero; others stop at 0.
    if (price < 0 && !format.paired) price = 0;
  }
  // For decimal prices the denominator field holds the number of decimals.
  wchar_t out[64];
  std::swprintf(out, 64, L"%.*f", static_cast<int>(std::min<std::uint32_t>(format.denominator, 10)), price);
  edit->SetText(out);
}

void FormatOrderDescription(const TBaseOrder& order, const korvane::TContractData& data, std::wstring& out) {
  out.clear();
  MouseGlobals& g = GetMouseGlobals();
  korvane::IClientLink* link = g.clientLink;
  if (link == nullptr) return;
  char name[101] = {};
  if (link->GetContractDisplayName(order.contract.c_str(), name) == 0) return;

  std::uint32_t longQty = 0, shortQty = 0;
  // Quantities count only if the data belongs to this order's user, sign and contract; otherwise
  // they stay 0 and the title shows contract figures.
  if (order.user != nullptr && Field(data.Key.UserNo, 21) == Field(order.user->User, 21) &&
      Field(data.Key.Sign, 21) == Field(order.user->Sign, 21) && Field(data.Key.ContractNo, 101) == order.contract) {
    longQty = data.LongQty;
    shortQty = data.ShortQty;
  }
  std::wstring position;
  auto side = [&](int text, std::uint32_t qty, double figure) {
    wchar_t part[512];
    std::swprintf(part, 512, L"   %ls%u(%ls)", TMouseLang::GetText("SelfDefine", text).c_str(), qty,
                  Price(figure).c_str());
    position += part;
  };
  if (longQty != 0) side(68, longQty, data.LongFigure);
  if (shortQty != 0) side(69, shortQty, data.ShortFigure);

  // Bit 0x1000 ends up set exactly when no position is shown. The early returns above leave it as
  // it was.
  g.contShowType &= ~0x1000;
  if (position.empty()) {
    g.contShowType |= 0x1000;
    wchar_t part[512];
    if (g.contShowType & 2) {
      std::swprintf(part, 512, L"  %ls %ls", TMouseLang::GetText("SelfDefine", 71).c_str(), Price(data.Figures[0]).c_str());
      position += part;
    }
    if (g.contShowType & 1) {
      std::swprintf(part, 512, L"  %ls %ls", TMouseLang::GetText("SelfDefine", 72).c_str(), Price(data.Figures[1]).c_str());
      position += part;
      // The third figure is added after a slash only when it really differs from the second.
      if (Differ(data.Figures[1], data.Figures[2])) position += L"/" + Price(data.Figures[2]);
    }
    if (g.contShowType & 4) {
      if (const korvane::TContractEntry* contract = FindContract(order.contract.c_str());
          contract != nullptr && contract->Commodity != nullptr) {
        const korvane::TCommodityCore& core = contract->Commodity->Core;
        // The value of one tick of one lot, in the commodity's currency.
        const std::wstring currency =
            contract->Commodity->Currency != nullptr
                ? platform::ToWide(Field(contract->Commodity->Currency->CurrencyNo, sizeof contract->Commodity->Currency->CurrencyNo))
                : L"CNY";
        // For example, a tick of 5 and a contract size of 10 give 50.
        std::swprintf(part, 512, L"  %ls %ls %ls", TMouseLang::GetText("SelfDefine", 401).c_str(),
                      Price(core.TickSize * core.ContractSize).c_str(), currency.c_str());
        position += part;
      }
    }
  }
  std::wstring contractName = platform::ToWide(Field(name, sizeof name));
  if (contractName.size() > 260) contractName.resize(260);
  out = contractName;
  if (IsMainContract(order.contract.c_str())) out += L"__";
  out += position;
}

}  // namespace clicktrader
