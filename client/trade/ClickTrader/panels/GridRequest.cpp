/*
 * Builds the order request for one grid click from the click itself, what the window shows and the
 * order-type parameters. BuildGridRequest first settles account, contract, offset, hedge, validity
 * and quantity, then the prices and type codes, which depend on a market click or the chosen order
 * type. A refusal returns as soon as it is found, by which time the request may be partly filled,
 * so the output is complete only when the result is 0.
 */
#include "GridRequest.h"

#include <cstring>

#include "ClickOrderCore.h"
#include "Globals.h"
#include "Helpers.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"

namespace clicktrader {

namespace {

std::wstring GridText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Cuts the text to size - 1 bytes and writes no terminator: the bytes after it keep what the
// default request put there.
void PutField(char* out, std::size_t size, const char* text, std::size_t length) {
  std::memcpy(out, text, std::min(length, size - 1));
}

// The attached order inside the request's extension.
#pragma pack(push, 1)
struct Attached {
  std::uint32_t count;
  char kind;
  std::uint8_t pad1[3];
  double price;
  std::uint8_t pad2[24];
  char form;
  std::uint8_t pad3[3];
  char type;
  std::uint8_t pad4[3];
  std::uint32_t value;
};
#pragma pack(pop)
// The packed record is copied as raw bytes, so its offsets matter: price at 8, form at 40, type at
// 44, value at 48. Natural alignment of the double would round the size up to 56.
static_assert(sizeof(Attached) == 52);

}  // namespace

int GridQuantity(const std::wstring& text) {
  // Nine digits at most keep the value within an int (999999999). A sign, blank or decimal point
  // gives 0 as well, so "007" reads as 7 but "-5" as 0.
  if (text.empty() || text.size() > 9) return 0;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + int(c - L'0');
  }
  return value;
}

int BuildGridRequest(const korvane::TGridClickRec& click, const TGridOrderState& state,
                     const OrderTypeParams& params, korvane::TOrderInsertExReq& out) {
  const korvane::TUserRecord* user = state.user;
  // This is the one exit that leaves the caller's request untouched.
  if (user == nullptr || user->Login == nullptr || user->Login->IsReady == 0) return kGridClickDropped;
  // Clears the part outside Insert too, so the flags set with |= below start from zero and the
  // attached order stays empty unless case 5 fills it.
  std::memset(&out, 0, sizeof out);
  out.Insert = DefaultOrderRequest();
  korvane::TOrderInsertReq& r = out.Insert;
  PutField(r.UserNo, sizeof r.UserNo, user->User, strnlen(user->User, sizeof user->User));
  PutField(r.Sign, sizeof r.Sign, user->Sign, strnlen(user->Sign, sizeof user->Sign));
  PutField(r.ContractNo, sizeof r.ContractNo, state.contract.data(), state.contract.size());
  r.Direct = click.direction;
  if (state.offsetShown) {
    if (state.offsetIndex == 0) r.Offset = 'O';
    else if (state.offsetIndex == 1) r.Offset = 'C';
    else {
      // Automatic offset: a buy closes a short position and a sell closes a long one. The
      // quantities count only when they belong to the contract being ordered; a buy with shortQty
      // 3 becomes 'C', with 0 or another contract's data 'O'.
      const std::int64_t opposite = click.direction == 'B' ? state.shortQty : state.longQty;
      r.Offset = state.dataContract == state.contract && opposite != 0 ? 'C' : 'O';
    }
  }
  if (state.hedgeShown) r.Hedge = state.hedgeIndex == 0 ? 'T' : 'B';
  const std::wstring& valid = state.validityText;
  // The list is matched by its shown text in the current language, not by index; a text that
  // matches none of the four gives '1'.
  r.ValidType = valid == GridText(125) ? '0' : valid == GridText(126) ? '4' : valid == GridText(127) ? '3'
                : valid == GridText(400) ? '5' : '1';
  r.OrderQty = GridQuantity(state.quantityText);
  if (r.OrderQty == 0) return 102;
  // A hidden offset list never counts as closing, whatever offset the default request carries.
  const bool closing = state.offsetShown && r.Offset == 'C';
  if (click.kind == 2) {
    if (!params.autoOffset || closing) {
      r.OrderWay = 'p';
    } else {
      r.OrderWay = 'w';
      out.OrderFlags |= 0x100;
    }
    r.OrderType = '1';
  } else {
    // For fractional price formats the tick is given in units of the denominator: tick 1 with
    // denominator 32 becomes 0.03125. The offsets below are counted in these ticks.
    double tick = state.format.tick;
    if (state.format.fraction != 0 && state.format.denominator != 0) tick /= double(state.format.denominator);
    const double price = click.price;
    const bool buy = click.direction == 'B';
    switch (params.orderType) {
      case 0:
        r.OrderPrice = price;
        r.OrderType = '2';
        if (params.brimdel) r.StrategyType = 'A';
        break;
      case 5: {
        const korvane::TCommodityEntry* commodity = FindContractByText(state.contract.c_str());
        const char type = commodity != nullptr ? commodity->Core.CommodityType : 0;
        // A contract that is not found leaves type 0 and is refused here too.
        if (type != 'F' && type != 'O' && type != 'P' && type != 'Y') return 323;
        r.OrderPrice = price;
        r.OrderType = '2';
        out.OrderFlags |= 0x40;
        Attached a{};
        a.count = 1;
        a.kind = params.attachedKind;
        a.type = params.attachedPriceType;
        a.value = std::uint32_t(params.attachedValue);
        const double d = params.attachedOffset * tick;
        // Kind 'L' sends the distance itself, marked 'D'; the other kinds send a finished price,
        // marked 'P'.
        if (params.attachedKind == 'L') {
          a.form = 'D';
          a.price = d;
        } else {
          a.form = 'P';
          // A stop goes below a buy and above a sell; 'R' and 'B' the other way.
          const bool below = (params.attachedKind == 'S') == buy;
          // Buying at 100 with 4 ticks of 0.5 gives d = 2: kind 'S' is priced at 98, the others at
          // 102. Selling swaps the two.
          a.price = below ? price - d : price + d;
        }
        std::memcpy(out.Attached, &a, sizeof a);
        break;
      }
      case 1: {
        const double d = params.priceOffset * tick;
        r.TriggerPrice = price;
        r.OrderType = '4';
        // The limit lies beyond the trigger in the order's direction: trigger 100 and d = 1 give
        // 101 for a buy, 99 for a sell.
        r.OrderPrice = buy ? price + d : price - d;
        break;
      }
      case 2:
        r.TriggerPrice = price;
        r.OrderType = '3';
        break;
      case 3: {
        const korvane::TGridPriceSlot& slot = params.triggerSource == 'B' ? click.bid
                                              : params.triggerSource == 'A' ? click.ask : click.last;
        // Without a valid price in the chosen slot there is nothing to compare the click with, so
        // the refusal names the source: 289 for bid, 290 for ask, 288 for last.
        if (slot.valid == 0) return params.triggerSource == 'B' ? 289 : params.triggerSource == 'A' ? 290 : 288;
        const double k = price, n = slot.price;
        r.OrderType = '2';
        char condition = 0;
        // Buying at 105 with the market at 100 waits for 'G'. Buying at 95 gives 'L' only in
        // metMode 1, otherwise 0. Selling mirrors this, and equal prices count as waiting on both
        // sides.
        if (buy) condition = k >= n ? 'G' : params.metMode == 1 ? 'L' : 0;
        else condition = k <= n ? 'L' : params.metMode == 1 ? 'G' : 0;
        if (condition == 0) {
          // The condition holds already: a plain limit order at the click.
          r.OrderPrice = k;
          // Replaces the validity taken from the window.
          r.ValidType = '0';
          break;
        }
        const double d = params.priceOffset * tick;
        r.TriggerPrice = k;
        r.StrategyType = 'D';
        r.TriggerCondition = condition;
        r.TriggerMode = params.triggerSource;
        r.ReqFlag5 = params.priceMode;
        // Another mode leaves d alone: the server prices from it.
        r.OrderPrice = params.priceMode == 'A' ? (buy ? k + d : k - d) : d;
        break;
      }
      case 4:
        r.OrderPrice = price;
        r.OrderType = '2';
        r.StrategyType = 'D';
        r.ReqFlag5 = 'A';
        std::memcpy(r.ReqCode1, params.time, std::min(sizeof r.ReqCode1, sizeof params.time));
        break;
      case 6:
        r.OrderPrice = price;
        r.OrderType = '9';
        r.ReqQty3 = params.valueA;
        r.ReqQty2 = params.valueB;
        break;
      case 7:
        r.OrderPrice = price;
        r.OrderType = 'A';
        break;
      default:
        r.OrderPrice = price;
        r.OrderType = '2';
        break;
    }
    if (params.orderType == 0 && params.autoOffset) {
      r.OrderWay = 'w';
      out.OrderFlags |= 0x100;
    } else {
      r.OrderWay = 'p';
    }
    if (closing) r.OrderWay = 'p';
  }
  out.SendFlags = korvane::kSendFlagCheck | (state.confirm ? korvane::kSendFlagConfirm : 0u);
  out.Value429 = 0;
  out.Value433 = 0;
  return 0;
}

}  // namespace clicktrader
