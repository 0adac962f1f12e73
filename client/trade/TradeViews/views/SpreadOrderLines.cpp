/*
 * Turns one spread order record into display texts: a first line for the order and one for each
 * leg, each with a colour. BuildSpreadOrderLines does the assembly, while the small helpers format
 * conditions and prices and read numbers out of the record's raw byte blocks. Nothing is kept
 * between calls, so a changed record needs a fresh call. SendSpreadOrderCommand stands apart and
 * passes the record on as it is.
 */
#include "SpreadOrderLines.h"

#include <cstring>

#include "CellText.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "KitBuild.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SettingsStoreApi.h"

namespace tradeviews {

namespace {

// An unlisted code gives the word None instead of nothing, so the price after it still has
// something in front.
const wchar_t* ConditionSign(char code) {
  switch (code) {
    case 'g': return L" > ";
    case 'G': return L" >= ";
    case 'l': return L" < ";
    case 'L': return L" <= ";
    default: return L" None ";
  }
}

// An extra above 0 selects the extended formatter and is passed on to it; leg prices use 2 and
// order prices 0.
std::wstring PriceText(const std::string& contract, double price, int extra) {
  wchar_t text[260] = {};
  if (extra > 0)
    FormatPriceTextEx(contract.c_str(), price, text, 260, std::uint8_t(extra));
  else
    FormatPriceText(contract.c_str(), price, text, 260, 0);
  return text;
}

// Copies the bytes because a position in a byte block need not be aligned for T, and reading
// through a cast pointer would then be undefined.
template <class T>
T ReadAt(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

}  // namespace

int SpreadLegCount(const korvane::TSpreadOrderData& order) {
  const std::uint64_t legs = order.Order.LegCount;
  return int(legs > 4 ? 4 : legs);
}

// The configured name is UTF-8 while the code is GBK, hence the two conversions. A missing link,
// no matching configuration or an empty name leads to the code.
std::wstring SpreadOrderName(const korvane::TSpreadOrderData& order) {
  const std::string code = FieldText(order.Order.SpreadNo);
  korvane::TSpreadConfig config{};
  korvane::IClientLink* link = TradeLink();
  if (link != nullptr && link->GetSpreadConfigs(code.c_str(), &config, 1, false) > 0) {
    std::wstring name;
    Utf8ToWstring(FieldText(config.SpreadName).c_str(), name);
    if (!name.empty()) return name;
  }
  return platform::ToWide(code, platform::kCodePageGbk);
}

std::vector<TSpreadOrderLine> BuildSpreadOrderLines(const korvane::TSpreadOrderData& row, bool keepLight) {
  const TDisplayLang& lang = GetDisplayLang();
  auto T = [&](int n) { return lang.SelfDefineText(n); };
  const korvane::TSpreadOrder& o = row.Order;
  const std::string code = FieldText(o.SpreadNo);
  const bool two = o.SecondTrigger == 1;
  const std::wstring name = SpreadOrderName(row);

  std::wstring flags;
  // The entries follow the order of texts 244 to 249, so one cannot be moved alone. With only
  // CancelTime and FishRange set, the result is text 244, a bar and text 247.
  const bool set[6] = {o.CancelTime != 0, o.CoverTime != 0, o.SplitOrder != 0, o.FishRange > 0, o.LongTime != 0, o.TimeRangeCount != 0};
  for (int i = 0; i < 6; ++i) {
    if (!set[i]) continue;
    if (!flags.empty()) flags += L"|";
    flags += T(244 + i);
  }
  std::wstring extra;
  if (o.SpreadMode == 14) extra = L" " + T(209) + PriceText(code, o.SecondPrice, 0);
  if (!flags.empty()) extra += L"，" + flags;

  const std::wstring kind = lang.SpreadStateText(short(o.SpreadMode));
  const std::wstring trigger = lang.TriggerTypeText(int(o.OrderNum));
  std::wstring line0;
  // Tested first, so an order with a second trigger shows both conditions whatever its mode.
  // Otherwise modes 10 and 13 show no condition or trigger price.
  if (two) {
    line0 = name + L"(" + trigger + L")" + ConditionSign(o.TriggerCondition) + PriceText(code, o.TriggerPrice, 0) + L"，" + name +
            ConditionSign(o.SecondCondition) + PriceText(code, o.SecondPrice, 0) + L"(" + T(191) + L"，" + kind + extra + L")";
  } else if (o.SpreadMode == 10 || o.SpreadMode == 13) {
    line0 = name + L" (" + kind + extra + L")";
  } else {
    line0 = name + L"(" + trigger + L")" + ConditionSign(o.TriggerCondition) + PriceText(code, o.TriggerPrice, 0) + L" (" + kind +
            extra + L")";
  }
  if (o.RepairOrderNo != 0) line0 += L" " + T(49) + std::to_wstring(o.RepairOrderNo);

  std::vector<TSpreadOrderLine> lines;
  TSpreadOrderLine first;
  first.first = CutText(line0, 511);
  first.second = two ? Number(row.Value974) + L"/" + Number(std::int32_t(o.OrderQty))
                     : PriceText(code, row.Value959, 0) + L" " + Number(row.Value970) + L"/" + Number(std::int32_t(o.OrderQty));
  first.second = CutText(first.second, 259);
  first.colour = ThemeColour(12, keepLight);
  lines.push_back(first);

  const std::string exchange = code.find("CFFEX|") != std::string::npos ? "CFFEX" : "";
  const int legs = SpreadLegCount(row);
  for (int i = 0; i < legs; ++i) {
    const std::string leg = FieldText(o.LegContractNo[i]);
    const char offset = o.LegOffset[i];
    const char hedge[2] = {o.LegHedge[i], '\0'};
    // Held in 64 bits so that the product with the order quantity is too: a ratio of 2 and a
    // quantity of 5 show as 10.
    const std::int64_t multiplier = o.LegRatio[i];
    std::wstring text = lang.SideText(o.LegDirect[i]) + L"  " +
                        (offset == 'C' || offset == 'O' || offset == 'T' ? lang.OffsetText(offset) : L"") + L"  " +
                        ContractNameText(leg.c_str()) + L"  " + lang.HedgeText(exchange.c_str(), hedge) + L"  " +
                        Number(multiplier * std::int64_t(o.OrderQty)) + T(24) + L"  " +
                        Number(std::int32_t(o.LegOptionValue[i])) + L"(" + T(o.LegOption[i] == 1 ? 28 : 27) + L")  " +
                        lang.TriggerTypeText(int(o.LegPriceType[i]));
    if (o.LegPriceType[i] != 3) text += L"+" + Number(std::int32_t(o.LegPriceOffset[i]));
    text += L"  " + platform::ToWide(FieldText(o.LegUserNo[i]), platform::kCodePageGbk);
    TSpreadOrderLine line;
    line.first = CutText(text, 511);
    if (!two) {
      // Leg values lie side by side, 8 bytes for a price and 4 for each count. For i = 2 the price
      // starts at byte 16 of its block and the counts at byte 8 of theirs.
      const double price = ReadAt<double>(row.Block927 + 8 * i);
      line.second = CutText(PriceText(leg, price, 2) + L" " + Number(ReadAt<std::uint32_t>(row.Block911 + 4 * i)) + L"/" +
                            Number(ReadAt<std::int32_t>(row.Block895 + 4 * i)),
                        259);
    }
    line.colour = ThemeColour(o.LegDirect[i] == 'B' ? 13 : 14, keepLight);
    lines.push_back(line);
  }
  return lines;
}

// Here sizeof applies to the referenced record, not to a pointer, so the whole row is sent.
bool SendSpreadOrderCommand(void* senderWindow, const char* command, const korvane::TSpreadOrderData& order) {
  return SendBoardCommand(senderWindow, command, &order, int(sizeof order), "spread order");
}

}  // namespace tradeviews
