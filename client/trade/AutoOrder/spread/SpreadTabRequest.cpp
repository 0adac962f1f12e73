/*
 * Holds the steps the spread tabs share for checking, building, confirming and sending an order.
 * SendSpreadTabOrder drives them: it checks right and spread, calls the tab's builder, asks if
 * configured, then inserts. A builder calls BeginSpreadTabOrder first, which zeroes the request
 * and fetches the definition, sets its own fields, and ends with FillSpreadTabLegs. Builders
 * return 0 for success, a positive text number to show, or -1 to stop without a message.
 */
#include "SpreadTabRequest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ContractCodes.h"
#include "Globals.h"
#include "Palette.h"
#include "Texts.h"
#include "WideFormat.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

constexpr long long kTabQtyLimit = 99999, kTabOptionLimit = 999;
constexpr std::size_t kTabTextChars = 21;
constexpr std::size_t kTabConfirmFlag = 85;  // configuration block 0: ask before a spread order goes

void TabPutText(char* field, std::size_t size, const char* text) {
  // Clearing the whole field and copying at most size - 1 characters keeps it terminated and free
  // of old bytes; a null text leaves it empty.
  std::memset(field, 0, size);
  if (text != nullptr) std::strncpy(field, text, size - 1);
}

// The integer of a text of at most `chars` characters; false unless the
// whole text is one.
bool TabWholeNumber(const std::wstring& text, std::size_t chars, long long& out) {
  const std::wstring t = text.substr(0, chars);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  out = std::wcstoll(t.c_str(), &end, 10);
  // Something must have been parsed and nothing may follow it: "12" passes, "12a" and "a" do not.
  // An overflowing number is clamped by wcstoll, so the callers' range checks refuse it.
  return end != t.c_str() && *end == 0;
}
// The integer at the start of a text of at most 21 characters (0: none).
long long TabIntegerOf(const std::wstring& text) {
  return std::wcstoll(text.substr(0, kTabTextChars).c_str(), nullptr, 10);
}

// ShowSpread holds the reverse of this table. An index outside 0 to 3, such as -1 for no
// selection, is sent as code 2.
std::uint32_t TabPriceChoiceCode(int index) {
  switch (index) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    default: return 2;
  }
}

int TabResolveLegAccount(korvane::IClientLink* link, const SpreadTabInput& in, int leg, korvane::TSpreadOrder& out) {
  if (in.accounts.empty()) return 106;
  const SpreadStopAccount* account = nullptr;
  // A lone account is used whatever the leg's list shows; with several, the list's text must match
  // one exactly.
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
  // The login is tested again here because it may have been lost since the account lists were
  // filled.
  if (user->Login == nullptr || user->Login->IsReady == 0) return 106;
  TabPutText(out.LegUserNo[leg], sizeof out.LegUserNo[leg], account->number.c_str());
  return 0;
}

}  // namespace

int SpreadTabLegs(const korvane::TSpreadDefEntry& spread) {
  // The count is brought into 2 to 4 before narrowing: 0 gives 2 and 9 gives 4, so the leg arrays
  // are never overrun.
  const std::uint64_t n = spread.LegCount;
  return n < 2 ? 2 : (n > 4 ? 4 : int(n));
}

std::uint32_t SpreadTabQty(const std::wstring& text) {
  // "-5" is refused, not sent as 4294967291.
  long long qty = 0;
  // 0 doubles as the refusal value, which works because a valid quantity is at least 1: "99999" is
  // accepted, "100000" gives 0.
  if (!TabWholeNumber(text, 101, qty) || qty < 1 || qty > kTabQtyLimit) return 0;
  return std::uint32_t(qty);
}

int BeginSpreadTabOrder(korvane::IClientLink* link, const SpreadTabInput& in, korvane::TSpreadDefEntry& def,
                        korvane::TSpreadOrder& out) {
  // Must come before any other write to the request. Later steps rely on untouched fields being 0,
  // such as the option value of an unticked leg.
  std::memset(&out, 0, sizeof out);
  def = {};
  if (link == nullptr || link->GetSpreadDefs(in.spread.Code, &def, 1, false, 'N') == 0) return 104;
  TabPutText(out.SpreadNo, sizeof out.SpreadNo, in.spread.Code);
  out.LegCount = std::uint64_t(SpreadTabLegs(in.spread));
  return 0;
}

int FillSpreadTabLegs(korvane::IClientLink* link, const SpreadTabInput& in, const korvane::TSpreadDefEntry& def,
                      bool checkOptionNumber, korvane::TSpreadOrder& out) {
  const int legs = SpreadTabLegs(in.spread);
  // Blank accounts are refused for every leg before any is resolved, so the blank entry in the
  // account map gets its own message. On a failure here or later the request is partly filled and
  // must not be sent.
  for (int i = 0; i < legs; ++i)
    if (in.legs[i].account.empty()) return 1946;
  for (int i = 0; i < legs; ++i)
    if (const int failure = TabResolveLegAccount(link, in, i, out)) return failure;
  for (int i = 0; i < legs; ++i) TabPutText(out.LegSign[i], sizeof out.LegSign[i], in.legs[i].sign.c_str());
  // The legs' contracts as ClientLink defines the spread.
  TabPutText(out.SpreadNo, sizeof out.SpreadNo, in.spread.Code);
  for (int i = 0; i < legs; ++i)
    TabPutText(out.LegContractNo[i], sizeof out.LegContractNo[i], def.Legs[i] != nullptr ? def.Legs[i]->ContractNo : "");
  // Leg A decides the direction: shown with the side it has in the definition the spread is
  // bought, with the opposite side it is sold.
  out.Direct = in.spread.LegDirect[0] == def.LegDirect[0] ? 'B' : 'S';
  for (int i = 0; i < legs; ++i) {
    const char side = in.spread.LegDirect[i];
    if (side != 'B' && side != 'S') return -1;
    out.LegDirect[i] = side;
  }
  // One non-zero ratio is enough, so 1 and 0 pass while 0 and 0 end in 116.
  bool anyRatio = false;
  for (int i = 0; i < legs; ++i) {
    const SpreadStopLeg& leg = in.legs[i];
    out.LegPriceType[i] = TabPriceChoiceCode(leg.priceChoice);
    out.LegPriceOffset[i] = leg.priceOffset;
    const long long ratio = TabIntegerOf(leg.ratio);
    if (ratio != 0) anyRatio = true;
    out.LegRatio[i] = ratio;
    out.LegHedge[i] = leg.hedge == 'B' || leg.hedge == 'T' ? leg.hedge : 'N';
  }
  if (!anyRatio) return 116;
  switch (in.openClose) {
    case 0:
    case 1:
      for (int i = 0; i < legs; ++i) out.LegOffset[i] = in.openClose == 0 ? 'O' : 'C';
      break;
    case 2:
      if (HasOffset(in.coverMode)) {
        out.AutoOffset = 1;
        for (int i = 0; i < legs; ++i) out.LegOffset[i] = 'O';
      }
      break;
    default: return -1;
  }
  // This runs after the open/close choice because it overrides it leg by leg: a leg whose
  // commodity has cover mode 'N' gets 'N' even when the others open or close.
  for (int i = 0; i < legs; ++i) {
    const korvane::TContractEntry* contract = def.Legs[i];
    if (contract != nullptr && contract->Commodity != nullptr && contract->Commodity->Core.CoverMode == 'N')
      out.LegOffset[i] = 'N';
  }
  for (int i = 0; i < legs; ++i) {
    const SpreadStopLeg& leg = in.legs[i];
    out.LegOption[i] = leg.flag ? 1 : 0;
    if (!leg.flag) continue;
    long long number = 0;
    // The strict check takes whole numbers from 0 to 999; without it the integer at the start of
    // the text is used. The stop order asks for the loose form.
    if (checkOptionNumber) {
      // "-1" would go as 4294967295.
      if (!TabWholeNumber(leg.ticks, kTabTextChars, number) || number < 0 || number > kTabOptionLimit) return 1897;
    } else {
      number = TabIntegerOf(leg.ticks);
    }
    out.LegOptionValue[i] = std::uint32_t(number);
  }
  return 0;
}

std::wstring SpreadTabConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order) {
  std::wstring text;
  const std::uint64_t legs = order.LegCount;
  for (std::uint64_t i = 0; i < legs && i < 4; ++i) {
    // The buffer is one byte longer than the field and zeroed, so a contract number filling the
    // whole field still ends in a terminator.
    char contract[sizeof order.LegContractNo[i] + 1] = {};
    std::memcpy(contract, order.LegContractNo[i], sizeof order.LegContractNo[i]);
    char name[101] = {};
    if (link != nullptr) link->GetContractDisplayName(contract, name);
    name[100] = 0;
    const std::wstring side = DirectText(order.LegDirect[i]);
    const std::wstring shown = DecodeName(name, 100);
    const std::wstring offset = OffsetText(order.LegOffset[i]);
    const std::wstring hedge = HedgeText(order.LegHedge[i]);
    const std::int64_t ratio = order.LegRatio[i];
    wchar_t line[kTextSize] = {};
    FormatText(line, L"%ls %ls %ls %d %ls\n",
               {side.c_str(), shown.c_str(), offset.c_str(), (long long)ratio, hedge.c_str()});
    text += line;
  }
  const std::wstring kind = OrderKindText(order.SpreadMode);
  const std::uint32_t qty = order.OrderQty;
  wchar_t last[kTextSize] = {};
  FormatText(last, GetLangText(1436), {kind.c_str(), (long long)qty});
  return text + last;
}

bool SendSpreadTabOrder(const SpreadTabInput& in, const SpreadTabBuild& build, korvane::TSpreadOrder* sent) {
  Services& s = GetServices();
  korvane::IClientLink* link = s.clientLink;
  if ((in.rights & kSpreadTabRight) == 0) return ShowRefusal(98), false;
  if (in.spread.Code[0] == 0) return ShowRefusal(102), false;
  korvane::TSpreadOrder order;
  // The order is uninitialised until the builder zeroes it, and the link is not tested here.
  // BeginSpreadTabOrder does both jobs, refusing a null link with 104, so a builder that skips it
  // would break the calls below.
  const int failure = build(link, order);
  if (failure > 0) ShowRefusal(unsigned(failure));
  if (failure != 0) return false;
  unsigned char block[92] = {};
  // If the block cannot be read, the order goes without a question. If a question is wanted but no
  // message box exists, nothing is sent.
  if (link->GetConfigBlock(0, block) != 0 && block[kTabConfirmFlag] != 0) {
    if (s.messageBox == nullptr) return false;
    VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
    const std::wstring text = SpreadTabConfirmText(link, order).substr(0, 1023);
    // A result of 0 is the consent; any other answer drops the order silently.
    if (s.messageBox->Show(main, text.c_str(), GetLangText(113), nullptr, 1, nullptr, 0) != 0) return false;
  }
  if (link->InsertSpreadOrder(&order) != 0) return ShowRefusal(103), false;
  // The caller's copy is written only after a successful insert, so it stays unchanged on refusal
  // or cancel.
  if (sent != nullptr) *sent = order;
  return true;
}

}  // namespace autoorder
