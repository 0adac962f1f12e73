// The spread line order: a line on a spread chart becomes a spread order
// of mode 9 that the server holds and fires when the spread price crosses
// the line, each leg with the account of its own list. Only the buy, sell
// and close modes apply.
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "DrawLineOrderWin.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "Utilities.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

namespace {

// Tolerance for the zero tests on prices and tick and for the tick-multiple test, as doubles are
// not compared exactly here.
constexpr double kSpreadLineEps = 1e-10;
// Zero-fills the field and copies at most size - 1 bytes, so the text stays terminated and a
// longer one is cut. The size must be at least 1, or size - 1 wraps round.
void SpreadText(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

bool HasSpreadOffset(char cover) { return cover == 'C' || cover == 'T'; }

// Asks the ordinary list first and the local one second. A count above 0 is not enough: the
// entry's key must equal the code. When neither matches, `out` comes back all zero.
bool FindSpreadConfig(korvane::IClientLink* link, const char* code, korvane::TSpreadConfig& out) {
  std::memset(&out, 0, sizeof out);
  if (link->GetSpreadConfigs(code, &out, 1, false) > 0 && std::strncmp(out.SpreadKey, code, sizeof out.SpreadKey) == 0)
    return true;
  // Wipes an entry of another key left by the first query.
  std::memset(&out, 0, sizeof out);
  if (link->GetLocalSpreadConfigs(code, &out, 1, false) > 0 &&
      std::strncmp(out.SpreadKey, code, sizeof out.SpreadKey) == 0)
    return true;
  std::memset(&out, 0, sizeof out);
  return false;
}

}  // namespace

// Anything but 'B' turns into 'B', an unset direction included.
char OppositeDirect(char direct) { return direct == 'B' ? 'S' : 'B'; }

// A hidden box means 1. Otherwise the leading digits count: "12a" gives 12, while an empty text
// gives 0 and is refused with text 123, leaving `out` untouched.
bool DrawLineOrderWin::GetSpreadQty(std::uint32_t& out) {
  long qty = 1;
  if (ui_.qty->IsShow() != 0) {
    wchar_t text[21] = {};
    ui_.qty->GetText(text, 20);
    qty = std::wcstol(text, nullptr, 10);
  }
  if (qty <= 0) {
    Refuse(123);
    return false;
  }
  out = std::uint32_t(qty);
  return true;
}

// Checks the mode and the definition, then fills the legs, quantity, directions, trigger and
// condition in that order, since the condition needs the final trigger and `Direct` the finished
// first leg. It returns 0 on every path, so a caller can't tell from the result whether an order
// went out.
int DrawLineOrderWin::SendSpreadOrder(const korvane::TLineOrderReq& record) {
  if (link_ == nullptr) return 0;
  if (lineMode_ == kLineCloseSecond) return Refuse(128), 0;
  if (lineMode_ < kLineBuy || lineMode_ > kLineClose) {
    AutoOrderLog().Once("a spread line", " without a buy, sell or close mode is ignored");
    return 0;
  }
  char code[sizeof record.ContractNo] = {};
  std::memcpy(code, record.ContractNo, sizeof code - 1);
  korvane::TSpreadDefEntry def{};
  // The definition must carry the very code asked for, and 1 to 4 legs, which bounds the leg loops
  // below.
  if (link_->GetSpreadDefs(code, &def, 1, false, 'N') <= 0 || std::strncmp(def.Code, code, sizeof def.Code) != 0 ||
      def.LegCount < 1 || def.LegCount > 4)
    return Refuse(102), 0;
  korvane::TSpreadConfig cfg;
  const bool configured = FindSpreadConfig(link_, code, cfg);
  korvane::TSpreadOrder order;
  std::memset(&order, 0, sizeof order);
  const int legs = int(def.LegCount);
  for (int i = 0; i < legs; ++i) {
    // Legs after the first use their own list only while it is shown, else list 0.
    const int list = i >= 1 && i <= 3 && ui_.lists[i]->IsShow() != 0 ? i : 0;
    char user[21] = {};
    if (!GetLegUser(user, list, true)) return 0;
    // The sign is read below by leg number, so a leg that falls back on list 0 needs that list's
    // user and sign copied to its own index.
    if (list == 0 && i > 0) {
      lineUsers_[i] = lineUsers_[0];
      lineSigns_[i] = lineSigns_[0];
    }
    SpreadText(order.LegUserNo[i], sizeof order.LegUserNo[i], user);
    SpreadText(order.LegSign[i], sizeof order.LegSign[i], lineSigns_[i].substr(0, 20));
    if (def.Legs[i] != nullptr)
      std::memcpy(order.LegContractNo[i], def.Legs[i]->ContractNo, sizeof order.LegContractNo[i]);
    if (configured) {
      order.LegPriceType[i] = std::uint32_t(std::int32_t(cfg.LegCode[i]));  // signed, widened
      order.LegPriceOffset[i] = cfg.LegNumber[i];
      order.LegOption[i] = cfg.LegFlag[i];
      order.LegOptionValue[i] = cfg.LegFlag[i] != 0 ? std::uint32_t(cfg.LegNumber2[i]) : 0;
      order.LegRatio[i] = cfg.LegValue[i];
    } else {
      // Without a configuration the other leg settings keep the zeros of the memset.
      order.LegPriceType[i] = 1;
      order.LegRatio[i] = 1;
    }
  }
  order.LegCount = def.LegCount;
  std::uint32_t qty = 0;
  if (!GetSpreadQty(qty)) return 0;
  order.OrderQty = qty;
  const bool offset = HasSpreadOffset(def.TradeMode);
  int answer = -1;
  if (lineMode_ == kLineBuy || lineMode_ == kLineSell) {
    order.LegDirect[0] = lineMode_ == kLineBuy ? 'B' : 'S';
    order.LegOffset[0] = offset ? 'O' : 'N';
    for (int i = 1; i < legs; ++i) {
      // Keeps each leg's relation to the first: with a definition of B, S a sell line gives S, B.
      order.LegDirect[i] = def.LegDirect[i] == def.LegDirect[0] ? order.LegDirect[0] : OppositeDirect(order.LegDirect[0]);
      order.LegOffset[i] = order.LegOffset[0];
    }
  } else {
    if (!offset) return Refuse(92), 0;
    answer = ShowMsgBox(GetServices().mainShell != nullptr ? GetServices().mainShell->GetMainForm() : nullptr, 91, 1);
    // Answer 0 reverses the definition's directions, 1 takes them as they are, and any other
    // answer ends without an order.
    if (answer == 0) {
      if (IsEqualDouble(record.BuyRefPrice, 0, kSpreadLineEps)) return Refuse(276), 0;
      for (int i = 0; i < legs; ++i) order.LegDirect[i] = OppositeDirect(def.LegDirect[i]);
    } else if (answer == 1) {
      if (IsEqualDouble(record.SellRefPrice, 0, kSpreadLineEps)) return Refuse(275), 0;
      for (int i = 0; i < legs; ++i) order.LegDirect[i] = def.LegDirect[i];
    } else {
      return 0;
    }
    for (int i = 0; i < legs; ++i) order.LegOffset[i] = def.TradeMode == 'T' ? 'T' : 'C';
  }
  double trigger = record.LinePrice;
  // A tick of 0 leaves the line's price as it is, as does a price already on the grid.
  if (!IsEqualDouble(def.PriceTick, 0, kSpreadLineEps) && !IsMultipleOf(trigger, def.PriceTick, kSpreadLineEps))
    trigger = RoundToTick(trigger, 0, def.PriceTick);
  order.TriggerPrice = trigger;
  order.Direct = order.LegDirect[0] == def.LegDirect[0] ? 'B' : 'S';
  // A buy and closing answer 1 compare with the buy reference, a sell and answer 0 with the sell
  // one. The closing branch has tested the opposite price already, so a close needs both to be
  // non-zero.
  const bool buyReference = lineMode_ == kLineBuy || (lineMode_ == kLineClose && answer == 1);
  const double reference = buyReference ? record.BuyRefPrice : record.SellRefPrice;
  if (IsEqualDouble(reference, 0, kSpreadLineEps)) return Refuse(buyReference ? 276 : 275), 0;
  // Compared with the rounded trigger: for a trigger of 20, a reference of 21 gives 'L', while 20
  // or 19 gives 'G'.
  order.TriggerCondition = reference > trigger ? 'L' : 'G';
  order.SpreadMode = 9;
  order.OrderNum = 1;
  SpreadText(order.SpreadNo, sizeof order.SpreadNo, code);
  const char hedge = ConfigBlockU16(0, offsetof(korvane::TBaseTradeCfg, uiHedge)) == 1 ? 'B' : 'T';
  for (int i = 0; i < legs; ++i) order.LegHedge[i] = hedge;
  order.LongTime = longTime_ ? 1 : 0;
  const int rc = link_->InsertSpreadOrder(&order);
  if (rc != 0) {
    AutoOrderLog().Line(("spread line order for " + std::string(code) + " not sent: " + std::to_string(rc)).c_str());
    Refuse(103);
  }
  return 0;
}

}  // namespace autoorder
