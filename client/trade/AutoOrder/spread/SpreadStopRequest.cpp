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
  kOrderCode = 0,
  kOrderSide = 101,
  kOrderLegSides = 102,
  kOrderLegContracts = 106,
  kOrderLegPrices = 510,
  kOrderLegOffsets = 526,
  kOrderLegFlags = 542,
  kOrderLegTicks = 546,
  kOrderLegRatios = 562,
  kOrderLegAccounts = 594,
  kOrderLegSigns = 678,
  kOrderLegOpenClose = 762,
  kOrderLegHedges = 766,
  kOrderLegCount = 770,
  kOrderKind = 778,
  kOrderQty = 785,
  kOrderCondition = 789,
  kOrderTrigger = 790,
  kOrderDistance = 800,
  kOrderOne = 808,
  kOrderAutoOffset = 820,
};
static_assert(sizeof(korvane::TSpreadOrder) == 887);

constexpr std::uint16_t kKindStopLoss = 11, kKindTakeProfit = 12, kKindTrailing = 14;
constexpr std::uint32_t kRightSpreadOrder = 0x4;
constexpr long kQtyMax = 99999;
constexpr std::size_t kNumberChars = 21, kLegAccountSize = 21;

template <class T>
void Put(korvane::TSpreadOrder& order, std::size_t at, T value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&order) + at, &value, sizeof value);
}
template <class T>
T Get(const korvane::TSpreadOrder& order, std::size_t at) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&order) + at, sizeof value);
  return value;
}
void PutText(korvane::TSpreadOrder& order, std::size_t at, std::size_t size, const char* text) {
  char* field = reinterpret_cast<char*>(&order) + at;
  std::memset(field, 0, size);
  if (text != nullptr) std::strncpy(field, text, size - 1);
}
const char* TextAt(const korvane::TSpreadOrder& order, std::size_t at) {
  return reinterpret_cast<const char*>(&order) + at;
}

// The integer of a text of at most `chars` characters; false unless the
// whole text is one.
bool WholeNumber(const std::wstring& text, std::size_t chars, long long& out) {
  const std::wstring t = text.substr(0, chars);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  out = std::wcstoll(t.c_str(), &end, 10);
  return end != t.c_str() && *end == 0;
}
// The integer at the start of a text of at most 21 characters (0: none).
long long IntegerOf(const std::wstring& text) {
  return std::wcstoll(text.substr(0, kNumberChars).c_str(), nullptr, 10);
}

int PriceChoiceCode(int index) {
  switch (index) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    default: return 2;
  }
}

int ReadTrigger(const SpreadStopInput& in, double& out) {
  if (in.denominator > 1) {
    out = in.triggerFraction;
    return 0;
  }
  const std::wstring text = in.trigger.substr(0, kNumberChars);
  if (text.empty()) {
    out = 0;
    return 107;
  }
  out = std::wcstod(text.c_str(), nullptr);
  return IsMultipleOf(out, in.tick, std::pow(10.0, double(in.precision) - 10)) ? 0 : 108;
}

int ReadDistance(const SpreadStopInput& in, double& out) {
  if (in.denominator > 1) {
    out = in.distanceFraction;
    return 0;
  }
  const std::wstring text = in.distance.substr(0, kNumberChars);
  if (text.empty()) {
    out = 0;
    return 1938;
  }
  out = std::wcstod(text.c_str(), nullptr);
  return 0;
}

int ResolveLegAccount(korvane::IClientLink* link, const SpreadStopInput& in, int leg, char (&out)[kLegAccountSize],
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

char Invert(char side) { return side == 'B' ? 'S' : 'B'; }

}  // namespace

int BuildSpreadStopOrder(korvane::IClientLink* link, const SpreadStopInput& in, korvane::TSpreadOrder& out) {
  std::memset(&out, 0, sizeof out);
  if (link == nullptr) return 104;
  korvane::TSpreadDefEntry def{};
  if (link->GetSpreadDefs(in.spread.Code, &def, 1, false, 'N') == 0) return 104;
  const int legs = int(in.spread.LegCount < 2 ? 2 : (in.spread.LegCount > 4 ? 4 : in.spread.LegCount));
  PutText(out, kOrderCode, 101, in.spread.Code);
  Put(out, kOrderLegCount, std::uint64_t(legs));
  std::uint16_t kind = in.stopLoss ? kKindStopLoss : kKindTakeProfit;
  if (in.stopLoss && in.trailing) {
    kind = kKindTrailing;
    double distance = 0;
    if (const int failure = ReadDistance(in, distance)) return failure;
    Put(out, kOrderDistance, distance);
  }
  Put(out, kOrderKind, kind);
  // A whole number from 1 to 99999: "-5" is refused, not sent as 4294967291.
  long long qty = 0;
  if (!WholeNumber(in.quantity, 101, qty) || qty < 1 || qty > kQtyMax) return 115;
  Put(out, kOrderQty, std::uint32_t(qty));
  Put(out, kOrderCondition, in.condition == 0 ? 'G' : 'L');
  double trigger = 0;
  if (const int failure = ReadTrigger(in, trigger)) return failure;
  Put(out, kOrderTrigger, trigger);
  Put(out, kOrderOne, std::uint32_t(1));
  for (int i = 0; i < legs; ++i)
    if (in.legs[i].account.empty()) return 1946;
  for (int i = 0; i < legs; ++i) {
    char account[kLegAccountSize] = {};
    std::string sign;
    if (const int failure = ResolveLegAccount(link, in, i, account, sign)) return failure;
    PutText(out, kOrderLegAccounts + 21 * std::size_t(i), 21, account);
  }
  for (int i = 0; i < legs; ++i)
    PutText(out, kOrderLegSigns + 21 * std::size_t(i), 21, in.legs[i].sign.c_str());
  // The legs' contracts as ClientLink defines the spread.
  PutText(out, kOrderCode, 101, in.spread.Code);
  for (int i = 0; i < legs; ++i)
    PutText(out, kOrderLegContracts + 101 * std::size_t(i), 101,
            def.Legs[i] != nullptr ? def.Legs[i]->ContractNo : "");
  Put(out, kOrderSide, in.spread.LegDirect[0] == def.LegDirect[0] ? 'B' : 'S');
  for (int i = 0; i < legs; ++i) {
    const char side = in.spread.LegDirect[i];
    if (side != 'B' && side != 'S') return -1;
    Put(out, kOrderLegSides + std::size_t(i), side);
  }
  bool anyRatio = false;
  for (int i = 0; i < legs; ++i) {
    const SpreadStopLeg& leg = in.legs[i];
    Put(out, kOrderLegPrices + 4 * std::size_t(i), std::int32_t(PriceChoiceCode(leg.priceChoice)));
    Put(out, kOrderLegOffsets + 4 * std::size_t(i), std::int32_t(leg.priceOffset));
    const long long ratio = IntegerOf(leg.ratio);
    if (ratio != 0) anyRatio = true;
    Put(out, kOrderLegRatios + 8 * std::size_t(i), std::int64_t(ratio));
    Put(out, kOrderLegHedges + std::size_t(i), leg.hedge == 'B' || leg.hedge == 'T' ? leg.hedge : 'N');
  }
  if (!anyRatio) return 116;
  switch (in.openClose) {
    case 0:
    case 1:
      for (int i = 0; i < legs; ++i) Put(out, kOrderLegOpenClose + std::size_t(i), in.openClose == 0 ? 'O' : 'C');
      break;
    case 2:
      if (HasOffset(in.coverMode)) {
        Put(out, kOrderAutoOffset, std::uint8_t(1));
        for (int i = 0; i < legs; ++i) Put(out, kOrderLegOpenClose + std::size_t(i), 'O');
      }
      break;
    default: return -1;
  }
  for (int i = 0; i < legs; ++i) {
    const korvane::TContractEntry* contract = def.Legs[i];
    if (contract != nullptr && contract->Commodity != nullptr && contract->Commodity->Core.CoverMode == 'N')
      Put(out, kOrderLegOpenClose + std::size_t(i), 'N');
  }
  for (int i = 0; i < legs; ++i) {
    Put(out, kOrderLegFlags + std::size_t(i), std::uint8_t(in.legs[i].flag ? 1 : 0));
    if (in.legs[i].flag) Put(out, kOrderLegTicks + 4 * std::size_t(i), std::int32_t(IntegerOf(in.legs[i].ticks)));
  }
  return 0;
}

std::wstring SpreadStopConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order) {
  std::wstring text;
  const std::uint64_t legs = Get<std::uint64_t>(order, kOrderLegCount);
  for (std::uint64_t i = 0; i < legs && i < 4; ++i) {
    char name[101] = {};
    if (link != nullptr) link->GetContractDisplayName(TextAt(order, kOrderLegContracts + 101 * i), name);
    name[100] = 0;
    const std::wstring side = DirectText(Get<char>(order, kOrderLegSides + i));
    const std::wstring shown = DecodeName(name, 100);
    const std::wstring offset = OffsetText(Get<char>(order, kOrderLegOpenClose + i));
    const std::wstring hedge = HedgeText(Get<char>(order, kOrderLegHedges + i));
    wchar_t line[kTextSize] = {};
    FormatText(line, L"%ls %ls %ls %d %ls\n",
               {side.c_str(), shown.c_str(), offset.c_str(),
                (long long)Get<std::int64_t>(order, kOrderLegRatios + 8 * i), hedge.c_str()});
    text += line;
  }
  const std::wstring kind = OrderKindText(Get<std::uint16_t>(order, kOrderKind));
  wchar_t last[kTextSize] = {};
  FormatText(last, GetLangText(1436), {kind.c_str(), (long long)Get<std::uint32_t>(order, kOrderQty)});
  return text + last;
}

bool SendSpreadStop(const SpreadStopInput& in, korvane::TSpreadOrder* sent) {
  Services& s = GetServices();
  korvane::IClientLink* link = s.clientLink;
  if ((in.rights & kRightSpreadOrder) == 0) return ShowRefusal(98), false;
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
