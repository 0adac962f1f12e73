#include "StopLossOpenSend.h"

#include <cstring>
#include <string>

#include "ContractCodes.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopDefaults.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "korvane/ClientLinkApi.h"

namespace autoorder {

namespace {

enum : unsigned {
  kStopOpenNoQtyText = 1922,
  kStopOpenNoPriceText = 143,
  kStopOpenNoLossText = 1936,
  kStopOpenNoProfitText = 1937,
  kStopOpenNoDistanceText = 1938,
  kStopOpenGoOnText = 144,
  kStopOpenNotReadyText = 121,
  kStopOpenNoContractText = 168,
  kStopOpenNotInGroupText = 1943,
  kStopOpenTypeText = 1870,
  kStopOpenNotSentText = 1894,
};

constexpr double kStopOpenZero = 1e-10;
// The commodity types an opening order with a stop may trade.
constexpr const char kStopOpenTypes[] = "PYFO";

constexpr TStopOpenKindRow kStopOpenKinds[4] = {
    {'S', 'P', false}, {'L', 'D', false}, {'R', 'P', true}, {'B', 'P', false}};

void StopOpenCopyField(char* out, std::size_t size, const char* text) {
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}

}  // namespace

const TStopOpenKindRow& StopOpenKindRow(int kind) { return kStopOpenKinds[kind >= 0 && kind < 4 ? kind : 0]; }

unsigned StopOpenSideQuestion(bool buy, int kind, double p, double s) {
  switch (kind) {
    case 0: return buy ? (s >= p ? 145 : 0) : (p >= s ? 147 : 0);
    case 2: return buy ? (p >= s ? 146 : 0) : (s >= p ? 148 : 0);
    case 3: return buy ? (p >= s ? 153 : 0) : (s >= p ? 154 : 0);
    default: return 0;
  }
}

int SendStopLossOpen(const TStopOpenInputs& in, korvane::IClientLink* link, const TStopOpenPrompts& prompts,
                     const std::function<void()>& sent) {
  auto info = [&](unsigned text) { return prompts.info(text), -1; };
  if (link == nullptr) {
    AutoOrderLog().Once("stop-loss open: no ClientLink", ", nothing sent");
    return -1;
  }
  // A quantity below 1 would go to the server as it stands: refused as 0 is.
  if (in.qty <= 0) return info(kStopOpenNoQtyText);
  if (IsEqualDouble(in.price, 0, kStopOpenZero)) return info(kStopOpenNoPriceText);
  if (IsEqualDouble(in.stop, 0, kStopOpenZero)) {
    return info(in.kind == 0 ? kStopOpenNoLossText : in.kind == 1 ? kStopOpenNoDistanceText : kStopOpenNoProfitText);
  }

  korvane::TConditionOrder order;
  std::memset(&order, 0, sizeof order);
  order.Stops.StopVersion = 64;
  order.Stops.StopCount = 1;
  TOrderReq req;
  req.Init();

  if (const unsigned question = StopOpenSideQuestion(in.buy, in.kind, in.price, in.stop); question != 0) {
    const int answer = prompts.ask(std::wstring(GetLangText(question)) + GetLangText(kStopOpenGoOnText));
    if (answer == 1 || answer == 4) return -1;
  }
  const TStopOpenKindRow& row = StopOpenKindRow(in.kind);
  const TStopDefault pair = row.takeProfit ? TakeProfitDefault() : StopLossDefault();
  order.Stops.StopKind[0] = row.stopKind;
  order.Stops.StopPriceKind[0] = row.priceKind;
  order.Stops.StopOrderTicks[0] = pair.ticks;

  char user[21] = {}, sign[21] = {};
  std::strncpy(user, in.account.UserNo, 20);
  std::strncpy(sign, in.account.Sign, 20);
  if (AccountCloudState(link, user, sign) != 1) {
    prompts.refuse(kStopOpenNotReadyText);
    return -1;
  }
  StopOpenCopyField(req.UserNo, sizeof req.UserNo, user);
  StopOpenCopyField(req.Sign, sizeof req.Sign, sign);
  if (in.contract.empty()) {
    prompts.refuse(kStopOpenNoContractText);
    return -1;
  }
  StopOpenCopyField(req.ContractNo, sizeof req.ContractNo, in.contract.c_str());

  const TCommodityCopy& c = in.commodity;
  char member[21] = {};
  if (link->GetTrade3153Items(sign, c.ExchangeNo, c.Core.CommodityNo, member, 1, false) == 0 &&
      prompts.ask(GetLangText(kStopOpenNotInGroupText)) != 0)
    return -1;
  if (c.Type() == 0 || std::strchr(kStopOpenTypes, c.Type()) == nullptr) return info(kStopOpenTypeText);

  req.OrderWay = in.kind >= 2 ? 'o' : 's';
  const char hk = HkOrderTypeOf(c.ExchangeNo);
  req.AddOneIsValid = hk != 0 ? hk : 'D';
  req.OrderType = '2';
  req.ValidType = '0';
  req.Offset = HasOffset(c.CoverMode()) ? 'O' : 'N';
  req.Hedge = ConfigBlockU16(0, 4) == 1 ? 'B' : 'T';
  req.OrderPrice = in.price;
  req.Direct = in.buy ? 'B' : 'S';
  order.Stops.StopPrice[0] = in.stop;
  req.OrderQty = std::int32_t(in.qty);
  order.Stops.StopOrderPriceMode[0] = pair.priceMode;
  std::memcpy(&order.Order, static_cast<const korvane::TOrderInsertReq*>(&req), sizeof order.Order);

  const int rc = link->InsertConditionOrder(&order);
  if (rc != 0) {
    AutoOrderLog().Line(("stop-loss open order for " + in.contract + " not sent: " + std::to_string(rc)).c_str());
    prompts.info(kStopOpenNotSentText);
    return rc;
  }
  if (sent) sent();
  return 0;
}

}  // namespace autoorder
