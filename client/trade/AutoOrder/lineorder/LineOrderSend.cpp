/*
 * Turns a line from the chart into a request to ClientLink: a new line order (SendLineRequest) or
 * a stop on an existing position (SendPositionLineStop). Both resolve the contract, copy its
 * commodity and the advanced settings, put the line's price on the tick grid and use the last
 * price to tell which way the trigger lies. Questions and error boxes come up while the request is
 * being filled, and an early return at any of them means that nothing was sent. An opening line
 * may leave as a condition order with its stops attached.
 */
#include "LineOrderSend.h"

#include <cstddef>
#include <cstring>

#include "ContractCodes.h"
#include "DrawLineQtyModalWin.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopDefaults.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "Utilities.h"
#include "WideFormat.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

namespace {

constexpr double kLineEps = 1e-10;
// Commodity types that pass without a question; for others SendLineRequest asks the trader first.
constexpr const char kLineOrderTypes[] = "FMOPSY";
// ClientLink's per-contract lists read here.
constexpr int kLineCoverList = 0, kLineQtyList = 1, kLineStopList = 4;
constexpr std::size_t kLineListBuffer = 1024;

VLForm* LineMainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// Error k with caption 113 (the question box's caption) or 100.
void LineError(unsigned text, unsigned caption) {
  // Without a message box service the error is silent, but the caller still returns its failure
  // code.
  korvane::TMessageBox* box = GetServices().messageBox;
  if (box != nullptr) box->Show(LineMainForm(), GetLangText(text), GetLangText(caption), nullptr, 0, nullptr, 0);
}

void LineErrorText(const wchar_t* text, unsigned caption) {
  korvane::TMessageBox* box = GetServices().messageBox;
  if (box != nullptr) box->Show(LineMainForm(), text, GetLangText(caption), nullptr, 0, nullptr, 0);
}

// ClientLink refused the request: a box with only its caption.
void LineRefused(int rc, const char* what, const std::string& contract) {
  AutoOrderLog().Line((std::string(what) + " for " + contract + " not sent: " + std::to_string(rc)).c_str());
  LineErrorText(L"", 76);
}

// Answer 0 counts as consent; callers give up the order on any other.
bool LineAsk(unsigned text, int kind) { return ShowMsgBox(LineMainForm(), text, kind) == 0; }

// Clears the whole field and copies at most size - 1 bytes, so the text always ends in a zero: a
// field of 21 bytes takes 20 characters and the rest is cut.
void LineCopy(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// Reads one field of a contract's list entry at the given byte offset. The copy with memcpy avoids
// reading the raw buffer through a foreign type; callers must test `found` before they trust the
// value.
template <class T>
T LineListValue(korvane::IClientLink* link, int list, const char* key, std::size_t offset, bool& found) {
  alignas(8) std::uint8_t buffer[kLineListBuffer] = {};
  found = link->GetConfigValue(list, key, buffer) > 0;
  T value{};
  std::memcpy(&value, buffer + offset, sizeof value);
  return value;
}

// When the block can't be copied the settings stay zero: options are off, validity is '0' and
// price type 0 gives mode 'L'. The block is read into a full-size buffer first because it may be
// longer than the struct.
korvane::TAdvancedCfg AdvancedCopy() {
  korvane::TAdvancedCfg cfg{};
  std::uint8_t block[kMaxKeptBlock] = {};
  if (CopyConfigBlock(4, block)) std::memcpy(&cfg, block, sizeof cfg);
  return cfg;
}

// 0 'L', 1 'M', 2 'Q', 3 'm', 4 'A', any other 'L'.
char LinePriceModeOf(std::int32_t type) { return type == 4 ? 'A' : StopPriceModeOf(type); }

// The close-today flag of the contract's "CoverTOrCover" entry.
char LineCloseOffset(korvane::IClientLink* link, char cover, const char* contract) {
  if (cover == 'C') return 'C';
  if (cover != 'T') return 'N';
  // Only cover mode 'T' needs the contract's own entry; a missing entry or a zero flag falls back
  // to the plain close 'C'.
  bool found = false;
  const std::uint8_t flag = LineListValue<std::uint8_t>(link, kLineCoverList, contract, offsetof(korvane::TCoverTOrCoverRow, Flag), found);
  return found && flag != 0 ? 'T' : 'C';
}

// Which way a close line goes: 'S' closes a long, 'B' a short; 0 stops.
char LineCloseDirect(int mode, std::int32_t longQty, std::int32_t shortQty, const std::string& user) {
  // With positions on both sides the trader has to pick one. A missing message box or any answer
  // but the two buttons gives 0, so no side is ever assumed.
  if (longQty != 0 && shortQty != 0) {
    korvane::TMessageBox* box = GetServices().messageBox;
    if (box == nullptr) return 0;
    const bool second = mode == 3;
    const wchar_t* buttons[2] = {GetLangText(second ? 185 : 183), GetLangText(second ? 186 : 184)};
    const int answer = box->Show(LineMainForm(), GetLangText(second ? 260 : 259), GetLangText(second ? 79 : 77),
                                 nullptr, korvane::kBoxCustom, buttons, 2);
    return answer == korvane::kBoxFirst ? 'S' : answer == korvane::kBoxSecond ? 'B' : 0;
  }
  if (longQty != 0) return 'S';
  if (shortQty != 0) return 'B';
  // Text 126 names the account (its one text conversion).
  wchar_t text[kTextSize] = {};
  const std::wstring account = GbkToWString(user);
  FormatText(text, GetLangText(126), {account.c_str()});
  LineErrorText(text, 100);
  return 0;
}

struct TLineStopRow {
  char kind;
  std::size_t countOffset;  // in the "StopLoss" entry
  int side;                 // -1 below a buy's trigger, +1 above, 0 a distance
  bool takeProfit;          // the take-profit defaults
};
// In the order they are attached.
constexpr TLineStopRow kLineStopRows[4] = {
    {'E', offsetof(korvane::TStopLossRow, Value2), -1, false},
    {'F', offsetof(korvane::TStopLossRow, Value3), +1, true},
    {'H', offsetof(korvane::TStopLossRow, Value5), +1, false},
    {'G', offsetof(korvane::TStopLossRow, Value4), 0, false},
};

// The automatic stops of an opening line; false when none applies.
bool LineAutoStops(korvane::IClientLink* link, const korvane::TOrderInsertReq& req, double tick,
                   korvane::TConditionOrder& out) {
  alignas(8) std::uint8_t row[kLineListBuffer] = {};
  if (link->GetConfigValue(kLineStopList, req.ContractNo, row) <= 0) return false;
  std::memset(&out, 0, sizeof out);
  // The opening request is embedded as already filled, so its trigger price, quantity and order
  // price must be final before this call.
  std::memcpy(&out.Order, &req, sizeof out.Order);
  out.Order.StrategyType = 'X';
  out.Stops.StopVersion = 64;
  // Mirrors the prices for a sell. With trigger 100, tick 0.5 and 4 ticks, kind 'E' gives 98 for a
  // buy and 102 for a sell, while kind 'G' stores the distance 2.
  const double d = req.Direct == 'B' ? 1 : -1;
  int n = 0;
  for (const TLineStopRow& r : kLineStopRows) {
    std::int32_t ticks = 0;
    std::memcpy(&ticks, row + r.countOffset, sizeof ticks);
    // Zero ticks means this stop is not set. n moves only for stops that are, so the arrays stay
    // without gaps and n is their count.
    if (ticks == 0) continue;
    const TStopDefault pair = r.takeProfit ? TakeProfitDefault() : StopLossDefault();
    out.Stops.StopKind[n] = r.kind;
    out.Stops.StopPrice[n] = r.side == 0 ? tick * ticks : req.TriggerPrice + r.side * d * tick * ticks;
    out.Stops.StopPriceKind[n] = r.side == 0 ? 'D' : 'P';
    out.Stops.StopOrderPriceMode[n] = pair.priceMode;
    out.Stops.StopOrderTicks[n] = pair.ticks;
    ++n;
  }
  out.Stops.StopCount = n;
  return n > 0;
}

}  // namespace

const korvane::TContractEntry* ResolveLineContract(korvane::IClientLink* link, const char* contractNo) {
  if (link == nullptr || contractNo == nullptr || contractNo[0] == 0) return nullptr;
  // A virtual contract is replaced by the entry it stands for; only when there is none is the
  // number looked up in the contract list.
  if (const korvane::TContractEntry* real = link->GetVirtualContract(contractNo)) return real;
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", contractNo, &found, 1, false) <= 0) return nullptr;
  return found;
}

double LineTickGrid(double price, const korvane::TCommodityEntry* commodity) {
  // Prices of commodities quoted in fractions (a denominator above 1) stay as they are, as do
  // those with a zero tick, which would give no grid to round to.
  if (commodity == nullptr || commodity->Core.Denominator > 1) return price;
  const double tick = commodity->Core.TickSize;
  if (IsEqualDouble(tick, 0, kLineEps) || IsMultipleOf(price, tick, kLineEps)) return price;
  return RoundToTick(price, 0, tick);
}

// Fills and sends the order for window modes 0 to 3 (buy, sell and the two closes). It returns -1
// when a check or the trader stops it, else ClientLink's result. `accepted` and `requestId` are
// reset first and set only by the plain InsertOrder path, as InsertConditionOrder hands back no
// id.
int SendLineRequest(korvane::IClientLink* link, const korvane::TLineOrderReq& record, const TLineOrderInputs& in,
                    bool& accepted, std::uint32_t& requestId) {
  accepted = false;
  requestId = 0;
  if (link == nullptr || in.mode < 0 || in.mode > 3) return -1;
  TOrderReq req;
  req.Init();
  LineCopy(req.UserNo, sizeof req.UserNo, in.user);
  char contractText[sizeof record.ContractNo] = {};
  // One byte less than the field is copied, so the text ends in a zero even if the record's does
  // not.
  std::memcpy(contractText, record.ContractNo, sizeof contractText - 1);
  const korvane::TContractEntry* contract = ResolveLineContract(link, contractText);
  if (contract == nullptr || contract->Commodity == nullptr) return -1;
  const TCommodityCopy c = CopyCommodity(contract->Commodity);
  char member[21] = {};
  if (link->GetTrade3153Items(in.sign.c_str(), c.ExchangeNo, c.Core.CommodityNo, member, 1, false) == 0 &&
      !LineAsk(1943, 1))
    return -1;
  req.AddOneIsValid = HkOrderTypeOf(c.ExchangeNo);
  // Type 0 needs its own test: strchr finds the closing zero of the list and would take it for a
  // known type.
  if (c.Type() == 0 || std::strchr(kLineOrderTypes, c.Type()) == nullptr) {
    if (!LineAsk(1934, 2)) return -1;
  }
  const korvane::TAdvancedCfg cfg = AdvancedCopy();
  LineCopy(req.Sign, sizeof req.Sign, in.sign.substr(0, 20));
  LineCopy(req.ContractNo, sizeof req.ContractNo, FixedText(contract->ContractNo).substr(0, 100));
  req.ValidType = cfg.bLongTimeType != 0 ? '1' : '0';
  req.OrderWay = 'd';
  req.Hedge = ConfigBlockU16(0, offsetof(korvane::TBaseTradeCfg, uiHedge)) == 1 ? 'B' : 'T';
  const bool offset = HasOffset(c.CoverMode());
  if (in.mode <= 1) {
    req.Direct = in.mode == 0 ? 'B' : 'S';
    req.Offset = offset ? 'O' : 'N';
  } else {
    // A close needs a commodity that tells opening from closing; without offsets there is nothing
    // to mark as a close.
    if (!offset) return LineError(125, 113), -1;
    // The hedge setting also picks which position columns count, so a hedge order closes hedge
    // positions and not speculative ones.
    const bool hedge = req.Hedge == 'B';
    const char direct = LineCloseDirect(in.mode, hedge ? record.HedgeLongQty : record.LongQty,
                                        hedge ? record.HedgeShortQty : record.ShortQty, in.user);
    if (direct == 0) return -1;
    req.Direct = direct;
    req.Offset = LineCloseOffset(link, c.CoverMode(), req.ContractNo);
  }
  req.TriggerPrice = LineTickGrid(record.LinePrice, contract->Commodity);
  // A last price of zero means there is no quote to compare with, so the trigger's direction can't
  // be told.
  if (IsEqualDouble(record.LastPrice, 0, kLineEps)) return LineError(127, 113), -1;
  // With a last price of 100, a line at 102 or at 100 waits for a rise ('G') and one at 98 for a
  // fall ('L').
  req.TriggerCondition = CompareDouble(record.LinePrice, record.LastPrice, kLineEps) >= 0 ? 'G' : 'L';
  req.TriggerMode = 'L';
  req.StrategyType = 'D';
  // The contract's default quantity counts only while the box is hidden; a visible box wins. No
  // entry gives 1, but an entry holding 0 is refused below.
  if (cfg.bUseDefaultQty != 0 && !in.qtyBoxShown) {
    bool found = false;
    const std::int32_t qty = LineListValue<std::int32_t>(link, kLineQtyList, req.ContractNo,
                                                         offsetof(korvane::TDefaultOrderQtyRow, Value1), found);
    req.OrderQty = found ? qty : 1;
  } else {
    req.OrderQty = std::int32_t(in.qtyBox);
  }
  // An emptied quantity box would send an order of nothing.
  if (req.OrderQty < 1) return LineError(123, 100), -1;
  req.OrderType = '2';
  const char mode = LinePriceModeOf(cfg.iDrawLineSendPrcType);
  req.ReqFlag5 = mode;  // the price mode
  const double tick = c.Tick();
  // Mode 'A' sends a real price, moved past the trigger: with trigger 100, tick 0.5 and 2 points a
  // buy goes out at 101 and a sell at 99. The other modes carry only the distance, here 1, and 'm'
  // sets no price.
  if (mode == 'A') {
    const double s = req.Direct == 'S' ? -1 : 1;
    req.OrderPrice = req.TriggerPrice + s * tick * cfg.iDrawLineOverPoint;
  } else if (mode != 'm') {
    req.OrderPrice = cfg.iDrawLineOverPoint * tick;
  }
  // Comes after the price and quantity are set, because the condition order copies the request.
  // When the contract has no stops configured, the line goes on as a plain order.
  if (in.mode <= 1 && cfg.bDrawLineAutoStopLoss != 0 && (req.Offset == 'O' || req.Offset == 'N')) {
    korvane::TConditionOrder order;
    if (LineAutoStops(link, req, tick, order)) {
      const int rc = link->InsertConditionOrder(&order);
      if (rc != 0) LineRefused(rc, "line order with stops", req.ContractNo);
      return rc;
    }
  }
  if (in.mode == 3) req.StrategyType = 'J';
  const int rc = link->InsertOrder(&req, &requestId);
  if (rc != 0) {
    LineRefused(rc, "line order", req.ContractNo);
    return rc;
  }
  accepted = true;
  return 0;
}

// Places a stop that closes the position given in the record, so its direction is the opposite of
// the position's. Beside -1 for failed checks it returns -2 when no quantity was chosen and -3
// without a last price.
int SendPositionLineStop(korvane::IClientLink* link, const korvane::TLineOpReq& record) {
  if (link == nullptr) return -1;
  TOrderReq req;
  req.Init();
  const bool isLong = record.Direct == 'B';
  req.Direct = isLong ? 'S' : 'B';
  char contractText[sizeof record.ContractNo] = {};
  std::memcpy(contractText, record.ContractNo, sizeof contractText - 1);
  const korvane::TContractEntry* contract = ResolveLineContract(link, contractText);
  if (contract == nullptr || contract->Commodity == nullptr) return -1;
  const std::string user = FixedText(record.UserNo).substr(0, 20), sign = FixedText(record.Sign).substr(0, 20);
  if (AccountCloudState(link, user.c_str(), sign.c_str()) != 1) return LineError(121, 100), -1;
  LineCopy(req.UserNo, sizeof req.UserNo, user);
  const TCommodityCopy c = CopyCommodity(contract->Commodity);
  const korvane::TAdvancedCfg cfg = AdvancedCopy();
  if (HkOrderTypeOf(c.ExchangeNo) != 0)
    req.AddOneIsValid = ConfigBlockU16(0, offsetof(korvane::TBaseTradeCfg, uiHkexAddOneType)) == 0 ? 'D' : 'N';
  else
    req.AddOneIsValid = 0;
  LineCopy(req.Sign, sizeof req.Sign, sign);
  LineCopy(req.ContractNo, sizeof req.ContractNo, FixedText(contract->ContractNo).substr(0, 100));
  // Stops have their own validity setting, apart from the one line orders use.
  req.ValidType = cfg.bStopLongTimeType != 0 ? '1' : '0';
  const double stop = LineTickGrid(record.LinePrice, contract->Commodity);
  req.ReqValue1 = stop;  // the server-held stop price
  req.OrderWay = 'd';
  if (IsEqualDouble(record.LastPrice, 0, kLineEps)) return LineError(132, 100), -3;
  const bool lastAtOrAbove = CompareDouble(record.LastPrice, stop, kLineEps) >= 0;
  // The last price decides the kind. For a long with last price 100, a stop at 98 is a loss stop
  // ('E') and one at 103 takes profit ('F'); for a short it is the other way round.
  const char kind = lastAtOrAbove == isLong ? 'E' : 'F';
  req.StrategyType = kind;
  // The average price decides the side, and a stop exactly on it counts as the loss side. For an
  // average of 100, that is 100 or lower for a long and 100 or higher for a short.
  const bool lossSide = CompareDouble(stop, record.AvgPrice, kLineEps) * (isLong ? 1 : -1) != 1;
  // The whole position goes without a question only if kind and side agree. A long bought at 100,
  // now at 110, with a stop at 105 is kind 'E' off the loss side, so the trader is asked even with
  // the setting on.
  if (cfg.bDrawLineStopLossAllPos != 0 && (kind == 'E') == lossSide) {
    req.OrderQty = record.PositionQty;
  } else {
    const int qty = AskLineQty(LineMainForm(), record.PositionQty, kind == 'E', lossSide);
    if (qty < 1) return -2;
    req.OrderQty = qty;
  }
  req.Hedge = record.Hedge;
  // Looks the contract up by the request's own number, so ContractNo must be filled before.
  req.Offset = LineCloseOffset(link, c.CoverMode(), req.ContractNo);
  req.ReqFlag8 = 'P';  // the stop price is a price
  req.OrderType = '2';
  const TStopDefault pair = kind == 'E' ? StopLossDefault() : TakeProfitDefault();
  req.ReqFlag5 = pair.priceMode;
  // The order price is a distance from the stop: 2 ticks of 0.5 give 1. Mode 'm' takes none.
  if (pair.priceMode != 'm') req.OrderPrice = pair.ticks * c.Tick();
  std::uint32_t requestId = 0;
  const int rc = link->InsertOrder(&req, &requestId);
  if (rc != 0) LineRefused(rc, "position-line stop", req.ContractNo);
  return 0;
}

}  // namespace autoorder
