/*
 * Turns the spread panel's texts and choices into a ClientLink spread order and sends it. Send
 * checks the function right, has the order built and checked against the spread definition and
 * accounts, asks for confirmation if configured, and only then inserts it. The build runs in a
 * fixed order, because later steps use the definition, direction, conditions and price types
 * stored by earlier ones. The first failed check ends it, usually with a message through the ask
 * function. Answers from that function count as consent when they are 0.
 */
#include "SpreadOrderRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CommodityCopy.h"
#include "Globals.h"
#include "Numbers.h"
#include "Palette.h"
#include "Texts.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

constexpr std::size_t kArbConfirmFlag = 85;  // configuration block 0: ask before a spread order goes
constexpr unsigned kArbErrorCaption = 100, kArbQuestionCaption = 113;

// A digits edit's value; anything else (or a negative) is 0.
std::uint32_t ArbCount(const std::wstring& text) {
  // Reading stops at the first character that is not part of the number, so "12x" gives 12. Values
  // beyond 32 bits are held at 4294967295 instead of wrapping.
  const long long v = std::wcstoll(text.c_str(), nullptr, 10);
  return v <= 0 ? 0 : std::uint32_t(std::min<long long>(v, 0xFFFFFFFFll));
}

// Unlike ArbCount this keeps the sign, so a negative ratio stays negative; text without a number
// gives 0.
std::int64_t ArbRatio(const std::wstring& text) { return std::wcstoll(text.c_str(), nullptr, 10); }

// Both sides must be non-empty, otherwise an empty input would match a language entry that has no
// text.
bool ArbSameText(const std::wstring& text, unsigned number) {
  const wchar_t* lang = GetLangText(number);
  return !text.empty() && lang[0] != 0 && text == lang;
}

// Any entry but 0, including -1 for no selection, becomes 'L'.
char ArbCondition(int entry) { return entry == 0 ? 'G' : 'L'; }
const wchar_t* ArbConditionText(char condition) { return condition == 'G' ? L">=" : L"<="; }

std::wstring ArbPriceText(double price, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(precision, 0, 10), price);
  return std::wstring(buffer, buffer + std::strlen(buffer));
}

// At most size - 1 bytes are copied over zeros, so the field always ends with a zero and longer
// text is cut.
void ArbCopy(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

std::string ArbField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// One build of one order. It holds references only, so the inputs, context and output must outlive
// it, and it expects the output already zeroed.
class SpreadOrderBuild {
 public:
  SpreadOrderBuild(const TSpreadPanelInputs& in, const TSpreadRequestContext& c, korvane::TSpreadOrder& out)
      : in_(in), c_(c), o_(out) {}

  // On false the order may be partly filled and must not be sent. The definition is loaded first
  // because the price checks need its precision and tick.
  bool Run() {
    korvane::IClientLink* link = c_.Link;
    if (link == nullptr) return false;
    const int legs = in_.LegCount;
    // The panel may use fewer legs than the definition has, but never more, and always two to
    // four.
    if (link->GetSpreadDefs(in_.SpreadNo.c_str(), &def_, 1, false, 'N') <= 0 ||
        ArbField(def_.Code, sizeof def_.Code) != in_.SpreadNo || legs < 2 || legs > 4 || std::uint64_t(legs) > def_.LegCount)
      return Refuse(104);
    ArbCopy(o_.SpreadNo, sizeof o_.SpreadNo, in_.SpreadNo);
    o_.LegCount = std::uint64_t(legs);
    o_.SpreadMode = SpreadModeOf(in_.ModeText);
    if (o_.SpreadMode == 0) return Refuse(105);
    o_.OrderQty = ArbCount(in_.Qty);
    if (o_.OrderQty == 0) return Refuse(115);
    o_.TriggerCondition = ArbCondition(in_.Condition);
    double price = 0;  // the record is packed: its doubles are read and written by value
    if (!ReadTriggerPrice(in_.Price, price)) return false;
    o_.TriggerPrice = price;
    o_.SecondTrigger = in_.SecondTrigger ? 1 : 0;
    if (in_.SecondTrigger) {
      o_.SecondCondition = ArbCondition(in_.SecondCondition);
      if (!ReadTriggerPrice(in_.SecondPrice, price)) return false;
      o_.SecondPrice = price;
      o_.SecondQty = ArbCount(in_.SecondQty);
      if (o_.SecondQty == 0) return Refuse(149);
      // The second quantity may equal the order's quantity but not exceed it.
      if (o_.SecondQty > o_.OrderQty) return Refuse(150);
    }
    o_.OrderNum = 1;
    // All legs are checked for an empty account before any is looked up, so a blank leg D gives
    // text 1946 even if leg A's account would fail with 106.
    for (int i = 0; i < legs; ++i)
      if (in_.Legs[i].Account.empty()) return Refuse(1946);
    for (int i = 0; i < legs; ++i)
      if (!CheckLegAccount(i)) return Refuse(106);
    ArbCopy(o_.SpreadNo, sizeof o_.SpreadNo, ArbField(def_.Code, sizeof def_.Code));
    // A leg without contract data keeps the zeroed contract field.
    for (int i = 0; i < legs; ++i)
      if (def_.Legs[i] != nullptr)
        std::memcpy(o_.LegContractNo[i], def_.Legs[i]->ContractNo, sizeof o_.LegContractNo[i]);
    // The order buys the spread when the panel's leg A has the definition's direction. With leg A
    // defined as 'B', a panel 'B' gives 'B' and a panel 'S' gives 'S'.
    o_.Direct = def_.LegDirect[0] == in_.Legs[0].Direct ? 'B' : 'S';
    bool anyRatio = false;
    for (int i = 0; i < legs; ++i) {
      const TSpreadLegInputs& leg = in_.Legs[i];
      if (leg.Direct != 'B' && leg.Direct != 'S') return false;
      o_.LegDirect[i] = leg.Direct;
      o_.LegPriceType[i] = PriceTypeCode(leg.PriceBasis);
      // Price type 3 carries no tick offset; the field stays 0 even if the panel still holds one.
      if (o_.LegPriceType[i] != 3) o_.LegPriceOffset[i] = leg.TickOffset;
      o_.LegRatio[i] = ArbRatio(leg.Ratio);
      anyRatio = anyRatio || o_.LegRatio[i] != 0;
      o_.LegHedge[i] = HedgeOfButton(leg.Hedge);
    }
    // Single legs may have ratio 0; only an order in which all of them are 0 is refused.
    if (!anyRatio) return Refuse(116);
    // Needs Direct and both triggers, so it cannot move above the lines that set them.
    if (in_.SecondTrigger && !CheckSecondTrigger()) return false;
    // In modes 1 to 4 a buy must trigger on <= and a sell on >=. This is a refusal, not a
    // question: a user who accepted unusual conditions in the second-trigger check is still
    // stopped here if the first one points the wrong way.
    if (o_.SpreadMode >= 1 && o_.SpreadMode <= 4) {
      if (o_.Direct == 'B' && o_.TriggerCondition == 'G') return Refuse(2000);
      if (o_.Direct == 'S' && o_.TriggerCondition == 'L') return Refuse(2001);
    }
    if (!FillOffsets()) return false;
    if (!FillOptions()) return false;
    return FillFishing();
  }

 private:
  // Always false, so a check can return it directly; without an ask function the order is refused
  // silently.
  bool Refuse(unsigned number) {
    if (c_.Ask) c_.Ask(GetLangText(number), kArbErrorCaption, 0);
    return false;
  }
  // Without an ask function the question counts as answered with yes.
  bool Asked(const std::wstring& text, unsigned caption) { return !c_.Ask || c_.Ask(text, caption, 2) == 0; }

  // A fractional price arrives as a ready number and skips the text and tick checks. A typed price
  // must start with a finite number and, if the definition has a tick, be a multiple of it.
  bool ReadTriggerPrice(const TTriggerPriceInput& price, double& out) {
    if (in_.Fractional) {
      out = price.Fraction;
      return true;
    }
    if (price.Text.empty()) return Refuse(107);
    wchar_t* end = nullptr;
    out = std::wcstod(price.Text.c_str(), &end);
    if (end == price.Text.c_str() || !std::isfinite(out)) return Refuse(107);
    // The tolerance follows the price's decimals: precision 2 gives 10^-8, enough to absorb binary
    // rounding when testing for a multiple.
    const double eps = std::pow(10.0, int(def_.Precision) - 10);
    if (def_.PriceTick > 0 && !IsMultipleOf(out, def_.PriceTick, eps)) return Refuse(108);
    return true;
  }

  bool CheckLegAccount(int i) {
    if (c_.Accounts == nullptr || c_.Accounts->empty()) return false;
    const TArbitrageAccount* account = nullptr;
    // With a single account the leg's text is not compared; that account is used whatever the list
    // shows.
    if (c_.Accounts->size() == 1) {
      account = &c_.Accounts->begin()->second;
    } else {
      const auto it = c_.Accounts->find(WStringToGbk(in_.Legs[i].Account));
      // The empty key is the blank list entry and names no account, so it is refused like an
      // unknown one.
      if (it == c_.Accounts->end() || it->first.empty()) return false;
      account = &it->second;
    }
    const void* found = nullptr;
    // The login is looked up again at build time, since it may have changed after the account list
    // was filled.
    if (c_.Link->GetUsers(account->UserNo.c_str(), account->Sign.c_str(), &found, 1, false) <= 0 || found == nullptr)
      return false;
    const auto* record = static_cast<const korvane::TUserRecord*>(found);
    if (record->Login == nullptr || record->Login->IsReady == 0) return false;
    ArbCopy(o_.LegUserNo[i], sizeof o_.LegUserNo[i], account->UserNo);
    ArbCopy(o_.LegSign[i], sizeof o_.LegSign[i], account->Sign);
    return true;
  }

  // A buy is expected to trigger first on <= and then on >= at a higher price; a sell is the
  // mirror image. Anything else is put to the user and goes on only if accepted. A buy with <= 10
  // then >= 12 passes without a question, while 12 and 12 asks, as equal prices count as the wrong
  // order.
  bool CheckSecondTrigger() {
    const bool buy = o_.Direct == 'B';
    const char first = buy ? 'L' : 'G', second = buy ? 'G' : 'L';
    if (o_.TriggerCondition != first || o_.SecondCondition != second) {
      const std::wstring text = FormatChecked(GetLangText(buy ? 1949 : 1950),
                                              {ArbConditionText(o_.TriggerCondition), ArbConditionText(o_.SecondCondition)});
      if (!Asked(text, kArbQuestionCaption)) return false;
    }
    const int order = CompareDouble(o_.TriggerPrice, o_.SecondPrice, 1e-10);
    if (buy ? order >= 0 : order <= 0) {
      const std::wstring a = ArbPriceText(o_.TriggerPrice, def_.Precision);
      const std::wstring b = ArbPriceText(o_.SecondPrice, def_.Precision);
      const std::wstring text = FormatChecked(GetLangText(buy ? 1951 : 1952), {a.c_str(), b.c_str()});
      if (!Asked(text, kArbQuestionCaption)) return false;
    }
    return true;
  }

  // Entries 0 and 2 open every leg and entry 1 closes every leg. Entry 3 opens A and C and closes
  // B and D, and entry 4 does the reverse. With a second trigger only entries 0 to 3 exist, and
  // the even ones open.
  bool FillOffsets() {
    const int legs = in_.LegCount, entry = in_.OffsetEntry;
    for (int i = 0; i < legs; ++i) {
      const bool even = i % 2 == 0;  // legs A and C
      char offset;
      if (in_.SecondTrigger) {
        if (entry < 0 || entry > 3) return false;
        offset = entry == 0 || entry == 2 ? 'O' : 'C';
      } else if (entry == 0 || entry == 2) {
        offset = 'O';
      } else if (entry == 1) {
        offset = 'C';
      } else if (entry == 3) {
        offset = even ? 'O' : 'C';
      } else if (entry == 4) {
        offset = even ? 'C' : 'O';
      } else {
        return false;
      }
      o_.LegOffset[i] = offset;
    }
    if (in_.SecondTrigger) {
      static const char kSecond[] = {'F', 'S', 'O', 'C'};
      // The loop above has run at least twice and returned for any entry outside 0..3, so the
      // index fits the table. Entry 0 thus pairs a first 'O' with a second 'F', and entry 3 a
      // first 'C' with a second 'C'.
      o_.SecondOffset = kSecond[entry];
    } else if (entry == 2) {
      o_.AutoOffset = 1;
    }
    for (int i = 0; i < legs; ++i) {
      // Runs after the offsets are chosen so that it can override them: a commodity with cover
      // mode 'N' is sent with 'N' whatever the list says.
      if (def_.Legs[i] != nullptr && CopyCommodity(def_.Legs[i]->Commodity).CoverMode() == 'N') o_.LegOffset[i] = 'N';
      const TSpreadLegInputs& leg = in_.Legs[i];
      o_.LegOption[i] = leg.Option ? 1 : 0;
      if (leg.Option) o_.LegOptionValue[i] = ArbCount(leg.OptionValue);
    }
    return true;
  }

  bool FillOptions() {
    static const TSpreadOptions kNone;
    const TSpreadOptions& s = c_.Options != nullptr ? *c_.Options : kNone;
    if (o_.SpreadMode >= 5 && o_.SpreadMode <= 8) {
      // Negative settings are raised to 0 before the cast, which would otherwise turn them into
      // huge unsigned numbers.
      if (s.AutoCancelMode == 1) o_.CancelTime = std::uint32_t(std::max(0, s.CancelInterval));
      if (s.AutoCancelMode == 2) o_.CancelTime = 100000;
      if (s.AutoCancelMode == 3) o_.CancelTime = 100001;
    }
    if (s.AutoCover != 0) {
      o_.CoverTime = std::uint32_t(std::max(0, s.CoverInterval));
      o_.CoverPriceType = PriceTypeCode(s.PriceType);
      o_.CoverOverTicks = std::uint32_t(std::max(0, s.OverPriceTicks));
    }
    // Mode 10 ends here: it takes the cover settings above but no order splitting, long time or
    // time ranges.
    if (o_.SpreadMode == 10) return true;
    o_.SplitOrder = s.SplitOrder != 0 ? 1 : 0;
    o_.LongTime = s.LongTime != 0 ? 1 : 0;
    // The two cannot be combined. The user either cancels the order or lets it go without the long
    // time; without an ask function the long time is simply dropped.
    if (o_.LongTime != 0 && o_.SecondTrigger != 0) {
      if (c_.Ask && c_.Ask(GetLangText(1435), kArbErrorCaption, 2) != 0) return false;
      o_.LongTime = 0;
    }
    if (s.ValidTime != 0) {
      for (int k = 0; k < 4; ++k) {
        // Empty slots are skipped and the rest moved together: with only slots 0 and 2 set, they
        // become ranges 0 and 1 and the count is 2. The count starts from the zeroed record.
        if (s.BeginTime[k] == 0 && s.EndTime[k] == 0) continue;
        o_.BeginTime[o_.TimeRangeCount] = std::uint32_t(s.BeginTime[k]);
        o_.EndTime[o_.TimeRangeCount] = std::uint32_t(s.EndTime[k]);
        ++o_.TimeRangeCount;
      }
    }
    return true;
  }

  // Applies only to spreads with the formula "A-B" in mode 1 or 2; for others the fields stay 0
  // and the order still goes.
  bool FillFishing() {
    static const TSpreadOptions kNone;
    const TSpreadOptions& s = c_.Options != nullptr ? *c_.Options : kNone;
    if (ArbField(def_.Formula, sizeof def_.Formula) != "A-B" || (o_.SpreadMode != 1 && o_.SpreadMode != 2) ||
        s.Fishing == 0)
      return true;
    o_.FishIncTicks = std::max<std::uint32_t>(s.IncTick, 1);
    o_.FishDecTicks = std::max<std::uint32_t>(s.DecTick, 1);
    // Mode 1 works with leg A and mode 2 with leg B; that leg's price type and tick decide what
    // follows.
    const int active = o_.SpreadMode == 1 ? 0 : 1;
    if (o_.LegPriceType[active] == 3) return Refuse(1017);
    const double tick = def_.Legs[active] != nullptr ? CopyCommodity(def_.Legs[active]->Commodity).Tick() : 0;
    // The range is converted from ticks to a price distance: 5 ticks of 0.2 give 1.0. A leg
    // without contract data gives 0.
    o_.FishRange = double(s.ValidRange) * tick;
    return true;
  }

  const TSpreadPanelInputs& in_;
  const TSpreadRequestContext& c_;
  korvane::TSpreadOrder& o_;
  korvane::TSpreadDefEntry def_{};
};

}  // namespace

// Turns a price-basis list entry into the order's price type: 0 to 1, 1 to 2, 2 to 0, 3 to 3.
// Anything else, such as -1 for no selection, becomes 2.
std::uint32_t PriceTypeCode(int entry) {
  static const std::uint32_t codes[] = {1, 2, 0, 3};
  return entry >= 0 && entry <= 3 ? codes[entry] : 2;
}

// Texts 22 to 31 map by position: 22 is mode 9, 23 to 30 are modes 1 to 8, and 31 is mode 10. The
// 0 for an unknown text makes the build refuse with text 105.
std::uint16_t SpreadModeOf(const std::wstring& modeText) {
  static const std::uint16_t modes[] = {9, 1, 2, 3, 4, 5, 6, 7, 8, 10};
  for (unsigned k = 0; k < 10; ++k)
    if (ArbSameText(modeText, 22 + k)) return modes[k];
  return 0;
}

// Compares with the current language's labels, so the button must show exactly one of those texts;
// any other label counts as 'N'.
char HedgeOfButton(const std::wstring& text) {
  if (ArbSameText(text, 1714)) return 'B';
  if (ArbSameText(text, 1713)) return 'T';
  return 'N';
}

bool BuildSpreadOrder(const TSpreadPanelInputs& in, const TSpreadRequestContext& context, korvane::TSpreadOrder& out) {
  // The build writes only what applies and relies on zeros elsewhere, for instance for unused
  // legs, unticked options and the time range count.
  std::memset(&out, 0, sizeof out);
  return SpreadOrderBuild(in, context, out).Run();
}

std::wstring SpreadConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order) {
  std::wstring text;
  wchar_t line[512];
  const std::uint64_t count = order.LegCount;  // by value: the record is packed
  const std::uint64_t legs = count < 4 ? count : 4;
  for (std::uint64_t i = 0; i < legs; ++i) {
    // One byte longer than the field, so the contract is terminated even when it fills the field
    // completely.
    char contract[sizeof order.LegContractNo[i] + 1] = {};
    std::memcpy(contract, order.LegContractNo[i], sizeof order.LegContractNo[i]);
    const std::wstring name = ContractDisplayName(link, contract);
    const std::wstring direct = DirectText(order.LegDirect[i]), offset = OffsetText(order.LegOffset[i]);
    const std::wstring hedge = HedgeText(order.LegHedge[i]);
    FormatCheckedTo(line, 512, L"%ls %ls %ls %d %ls\n",
                    {direct.c_str(), name.c_str(), offset.c_str(), int(order.LegRatio[i]), hedge.c_str()});
    text += line;
  }
  const std::wstring kind = OrderKindText(order.SpreadMode);
  FormatCheckedTo(line, 512, GetLangText(1436), {kind.c_str(), int(order.OrderQty)});
  text += line;
  if (order.SecondTrigger != 0) {
    FormatCheckedTo(line, 512, GetLangText(1437), {int(order.SecondQty)});
    text += L"  ";
    text += line;
  }
  return text;
}

// Without a link nothing is registered and the rights are not read here; the destructor makes the
// same check.
SpreadOrderSender::SpreadOrderSender(korvane::IClientLink* link) : link_(link) {
  if (link_ == nullptr) return;
  link_->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
  rights_.store(link_->GetFunctionRights(), std::memory_order_relaxed);
}

// Unregisters the same interface pointer that was registered, so ClientLink does not keep a
// pointer to a destroyed sender.
SpreadOrderSender::~SpreadOrderSender() {
  if (link_ != nullptr) link_->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
}

bool SpreadOrderSender::Send(const TSpreadPanelInputs& in, const ArbitrageAccounts& accounts,
                             const TSpreadOptions& options, const SpreadAsk& ask) {
  const auto refuse = [&](unsigned number) {
    if (ask) ask(GetLangText(number), kArbErrorCaption, 0);
    return false;
  };
  // The right is checked before anything is built, so a user without it sees only text 98 and none
  // of the build's questions.
  if ((Rights() & kSpreadOrderRight) == 0) return refuse(98);
  if (link_ == nullptr) return false;
  korvane::TSpreadOrder order;
  TSpreadRequestContext context{link_, &accounts, &options, ask};
  if (!BuildSpreadOrder(in, context, order)) return false;
  std::uint8_t block[256] = {};
  // The setting is read on each send, so a change applies to the next order. If the block cannot
  // be read or there is no ask function, the order goes without this question.
  if (link_->GetConfigBlock(0, block) > 0 && block[kArbConfirmFlag] != 0 && ask &&
      ask(SpreadConfirmText(link_, order), kArbQuestionCaption, 1) != 0)
    return false;
  if (link_->InsertSpreadOrder(&order) != 0) return refuse(103);
  return true;
}

int AskOnMainForm(const std::wstring& text, unsigned caption, int flags) {
  Services& s = GetServices();
  // Without a message box the answer is 0, which the order checks above read as consent when this
  // serves as their ask function.
  if (s.messageBox == nullptr) return 0;
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  return s.messageBox->Show(main, text.c_str(), GetLangText(caption), nullptr, flags, nullptr, 0);
}

}  // namespace autoorder
