#include "SpreadStopRequest.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ContractCodes.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "WideFormat.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

// The request's fields by their place in the record (887 bytes, packed).
enum : std::size_t {
  kStopOrderCode = 0,
  kStopOrderSide = 101,
  kStopOrderLegSides = 102,
  kStopOrderLegContracts = 106,
  kStopOrderLegPrices = 510,
  kStopOrderLegOffsets = 526,
  kStopOrderLegFlags = 542,
  kStopOrderLegTicks = 546,
  kStopOrderLegRatios = 562,
  kStopOrderLegAccounts = 594,
  kStopOrderLegSigns = 678,
  kStopOrderLegOpenClose = 762,
  kStopOrderLegHedges = 766,
  kStopOrderLegCount = 770,
  kStopOrderKind = 778,
  kStopOrderQty = 785,
  kStopOrderCondition = 789,
  kStopOrderTrigger = 790,
  kStopOrderDistance = 800,
  kStopOrderOne = 808,
  kStopOrderAutoOffset = 820,
};
static_assert(sizeof(korvane::TSpreadOrder) == 887);

constexpr std::uint16_t kStopKindLoss = 11, kStopKindProfit = 12, kStopKindTrailing = 14;
constexpr std::uint32_t kStopSpreadRight = 0x4;
constexpr long kStopQtyLimit = 99999;
constexpr std::size_t kStopTextChars = 21, kStopAccountSize = 21;

template <class T>
void StopPut(korvane::TSpreadOrder& order, std::size_t at, T value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&order) + at, &value, sizeof value);
}
template <class T>
T StopGet(const korvane::TSpreadOrder& order, std::size_t at) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&order) + at, sizeof value);
  return value;
}
void StopPutText(korvane::TSpreadOrder& order, std::size_t at, std::size_t size, const char* text) {
  char* field = reinterpret_cast<char*>(&order) + at;
  std::memset(field, 0, size);
  if (text != nullptr) std::strncpy(field, text, size - 1);
}
const char* StopTextAt(const korvane::TSpreadOrder& order, std::size_t at) {
  return reinterpret_cast<const char*>(&order) + at;
}

// The integer of a text of at most `chars` characters; false unless the
// whole text is one.
bool StopWholeNumber(const std::wstring& text, std::size_t chars, long long& out) {
  const std::wstring t = text.substr(0, chars);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  out = std::wcstoll(t.c_str(), &end, 10);
  return end != t.c_str() && *end == 0;
}
// The integer at the start of a text of at most 21 characters (0: none).
long long StopIntegerOf(const std::wstring& text) {
  return std::wcstoll(text.substr(0, kStopTextChars).c_str(), nullptr, 10);
}

int StopPriceChoiceCode(int index) {
  switch (index) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    default: return 2;
  }
}

int StopReadTrigger(const SpreadStopInput& in, double& out) {
  if (in.denominator > 1) {
    out = in.triggerFraction;
    return 0;
  }
  const std::wstring text = in.trigger.substr(0, kStopTextChars);
  if (text.empty()) {
    out = 0;
    return 107;
  }
  out = std::wcstod(text.c_str(), nullptr);
  return IsMultipleOf(out, in.tick, std::pow(10.0, double(in.precision) - 10)) ? 0 : 108;
}

int StopReadDistance(const SpreadStopInput& in, double& out) {
  if (in.denominator > 1) {
    out = in.distanceFraction;
    return 0;
  }
  const std::wstring text = in.distance.substr(0, kStopTextChars);
  if (text.empty()) {
    out = 0;
    return 1938;
  }
  out = std::wcstod(text.c_str(), nullptr);
  return 0;
}

int StopResolveLegAccount(korvane::IClientLink* link, const SpreadStopInput& in, int leg, char (&out)[kStopAccountSize],
                      std::string& sign) {
  if (leg < 0 || leg > 3) return -1;
  if (in.accounts.empty()) return 106;
  const SpreadStopAccount* account = nullptr;
  if (in.accounts.size() == 1) {
    account = &in.accounts.begin()->second;
  } else {
    auto found = in.accounts.find(WStringToGbk(in.legs[leg].account));
    if (found == in.accounts.end()) return 106;
    account = &found->second;
  }
  const void* record = nullptr;
  if (link->GetUsers(account->number.c_str(), account->sign.c_str(), &record, 1, false) == 0 || record == nullptr)
    return 106;
  const auto* user = static_cast<const korvane::TUserRecord*>(record);
  if (user->Login == nullptr || user->Login->IsReady == 0) return 106;
  std::memset(out, 0, sizeof out);
  std::strncpy(out, account->number.c_str(), sizeof out - 1);
  sign = account->sign;
  return 0;
}

}  // namespace

int BuildSpreadStopOrder(korvane::IClientLink* link, const SpreadStopInput& in, korvane::TSpreadOrder& out) {
  std::memset(&out, 0, sizeof out);
  if (link == nullptr) return 104;
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(in.spread.Code, &def, 1, false, 'N') == 0) return 104;
  const int legs = int(in.spread.LegCount < 2 ? 2 : (in.spread.LegCount > 4 ? 4 : in.spread.LegCount));
  StopPutText(out, kStopOrderCode, 101, in.spread.Code);
  StopPut(out, kStopOrderLegCount, std::uint64_t(legs));
  std::uint16_t kind = in.stopLoss ? kStopKindLoss : kStopKindProfit;
  if (in.stopLoss && in.trailing) {
    kind = kStopKindTrailing;
    double distance = 0;
    if (const int failure = StopReadDistance(in, distance)) return failure;
    StopPut(out, kStopOrderDistance, distance);
  }
  StopPut(out, kStopOrderKind, kind);
  // A whole number from 1 to 99999: "-5" is refused, not sent as 4294967291.
  long long qty = 0;
  if (!StopWholeNumber(in.quantity, 101, qty) || qty < 1 || qty > kStopQtyLimit) return 115;
  StopPut(out, kStopOrderQty, std::uint32_t(qty));
  StopPut(out, kStopOrderCondition, in.condition == 0 ? 'G' : 'L');
  double trigger = 0;
  if (const int failure = StopReadTrigger(in, trigger)) return failure;
  StopPut(out, kStopOrderTrigger, trigger);
  StopPut(out, kStopOrderOne, std::uint32_t(1));
  for (int i = 0; i < legs; ++i)
    if (in.legs[i].account.empty()) return 1946;
  for (int i = 0; i < legs; ++i) {
    char account[kStopAccountSize] = {};
    std::string sign;
    if (const int failure = StopResolveLegAccount(link, in, i, account, sign)) return failure;
    StopPutText(out, kStopOrderLegAccounts + 21 * std::size_t(i), 21, account);
  }
  for (int i = 0; i < legs; ++i)
    StopPutText(out, kStopOrderLegSigns + 21 * std::size_t(i), 21, in.legs[i].sign.c_str());
  // The legs' contracts as ClientLink defines the spread.
  StopPutText(out, kStopOrderCode, 101, in.spread.Code);
  for (int i = 0; i < legs; ++i)
    StopPutText(out, kStopOrderLegContracts + 101 * std::size_t(i), 101,
            def.Legs[i] != nullptr ? def.Legs[i]->ContractNo : "");
  StopPut(out, kStopOrderSide, in.spread.LegDirect[0] == def.LegDirect[0] ? 'B' : 'S');
  for (int i = 0; i < legs; ++i) {
    const char side = in.spread.LegDirect[i];
    if (side != 'B' && side != 'S') return -1;
    StopPut(out, kStopOrderLegSides + std::size_t(i), side);
  }
  bool anyRatio = false;
  for (int i = 0; i < legs; ++i) {
    const SpreadStopLeg& leg = in.legs[i];
    StopPut(out, kStopOrderLegPrices + 4 * std::size_t(i), std::int32_t(StopPriceChoiceCode(leg.priceChoice)));
    StopPut(out, kStopOrderLegOffsets + 4 * std::size_t(i), std::int32_t(leg.priceOffset));
    const long long ratio = StopIntegerOf(leg.ratio);
    if (ratio != 0) anyRatio = true;
    StopPut(out, kStopOrderLegRatios + 8 * std::size_t(i), std::int64_t(ratio));
    StopPut(out, kStopOrderLegHedges + std::size_t(i), leg.hedge == 'B' || leg.hedge == 'T' ? leg.hedge : 'N');
  }
  if (!anyRatio) return 116;
  switch (in.openClose) {
    case 0:
    case 1:
      for (int i = 0; i < legs; ++i) StopPut(out, kStopOrderLegOpenClose + std::size_t(i), in.openClose == 0 ? 'O' : 'C');
      break;
    case 2:
      if (HasOffset(in.coverMode)) {
        StopPut(out, kStopOrderAutoOffset, std::uint8_t(1));
        for (int i = 0; i < legs; ++i) StopPut(out, kStopOrderLegOpenClose + std::size_t(i), 'O');
      }
      break;
    default: return -1;
  }
  for (int i = 0; i < legs; ++i) {
    const korvane::TContractEntry* contract = def.Legs[i];
    if (contract != nullptr && contract->Commodity != nullptr && contract->Commodity->Core.CoverMode == 'N')
      StopPut(out, kStopOrderLegOpenClose + std::size_t(i), 'N');
  }
  for (int i = 0; i < legs; ++i) {
    StopPut(out, kStopOrderLegFlags + std::size_t(i), std::uint8_t(in.legs[i].flag ? 1 : 0));
    if (in.legs[i].flag) StopPut(out, kStopOrderLegTicks + 4 * std::size_t(i), std::int32_t(StopIntegerOf(in.legs[i].ticks)));
  }
  return 0;
}

std::wstring SpreadStopConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order) {
  std::wstring text;
  const std::uint64_t legs = StopGet<std::uint64_t>(order, kStopOrderLegCount);
  for (std::uint64_t i = 0; i < legs && i < 4; ++i) {
    char name[101] = {};
    if (link != nullptr) link->GetContractDisplayName(StopTextAt(order, kStopOrderLegContracts + 101 * i), name);
    name[100] = 0;
    const std::wstring side = DirectText(StopGet<char>(order, kStopOrderLegSides + i));
    const std::wstring shown = DecodeName(name, 100);
    const std::wstring offset = OffsetText(StopGet<char>(order, kStopOrderLegOpenClose + i));
    const std::wstring hedge = HedgeText(StopGet<char>(order, kStopOrderLegHedges + i));
    wchar_t line[kTextSize] = {};
    FormatText(line, L"%ls %ls %ls %d %ls\n",
               {side.c_str(), shown.c_str(), offset.c_str(),
                (long long)StopGet<std::int64_t>(order, kStopOrderLegRatios + 8 * i), hedge.c_str()});
    text += line;
  }
  const std::wstring kind = OrderKindText(StopGet<std::uint16_t>(order, kStopOrderKind));
  wchar_t last[kTextSize] = {};
  FormatText(last, GetLangText(1436), {kind.c_str(), (long long)StopGet<std::uint32_t>(order, kStopOrderQty)});
  return text + last;
}

bool SendSpreadStop(const SpreadStopInput& in, korvane::TSpreadOrder* sent) {
  Services& s = GetServices();
  korvane::IClientLink* link = s.clientLink;
  if ((in.rights & kStopSpreadRight) == 0) return ShowRefusal(98), false;
  if (in.spread.Code[0] == 0) return ShowRefusal(102), false;
  korvane::TSpreadOrder order;
  const int failure = BuildSpreadStopOrder(link, in, order);
  if (failure > 0) ShowRefusal(unsigned(failure));
  if (failure != 0) return false;
  unsigned char block[92] = {};
  if (link->GetConfigBlock(0, block) != 0 && block[85] != 0) {
    if (s.messageBox == nullptr) return false;
    VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
    const std::wstring text = SpreadStopConfirmText(link, order).substr(0, 1023);
    if (s.messageBox->Show(main, text.c_str(), GetLangText(113), nullptr, 1, nullptr, 0) != 0) return false;
  }
  if (link->InsertSpreadOrder(&order) != 0) return ShowRefusal(103), false;
  if (sent != nullptr) *sent = order;
  return true;
}

}  // namespace autoorder
