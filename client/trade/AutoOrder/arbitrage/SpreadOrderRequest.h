// The spread order request of the local arbitrage tab: what the tab's
// controls hold when the send button is pressed, the checks they must pass
// and the 887-byte spread order record (ExtendedPipeRecords.h) they fill,
// the confirmation and the hand-over to ClientLink. UI thread, except the
// rights word, which ClientLink's reader thread replaces.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "SpreadOptions.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"

namespace autoorder {

inline constexpr std::uint32_t kSpreadOrderRight = 0x4;

// An account of the tab's lists, by its user number.
struct TArbitrageAccount {
  std::string UserNo;
  std::string UserName;
  std::string Sign;
};
using ArbitrageAccounts = std::map<std::string, TArbitrageAccount>;

// One leg row's inputs.
struct TSpreadLegInputs {
  char Direct = 'B';         // as the tab shows it (the trader may have swapped)
  int PriceBasis = 0;        // list entry 0..3 (texts 5..8)
  int TickOffset = 0;
  bool Option = false;
  std::wstring OptionValue;  // the option number edit
  std::wstring Ratio;        // the ratio edit
  std::wstring Hedge;        // the hedge button's text (1713, 1714 or other)
  std::wstring Account;      // the account list's text
};

// A trigger's price as its row holds it: with a fractional spread the
// fraction edit's value, otherwise the price edit's text.
struct TTriggerPriceInput {
  std::wstring Text;
  double Fraction = 0;
};

struct TSpreadPanelInputs {
  std::string SpreadNo;
  int LegCount = 0;
  bool Fractional = false;  // the spread's denominator is 2 or more
  std::wstring ModeText;    // the spread-mode list's text (22..31)
  int OffsetEntry = 0;      // the open/close list's selected entry
  std::wstring Qty;
  int Condition = 0;        // 0 ">=", 1 "<="
  TTriggerPriceInput Price;
  bool SecondTrigger = false;
  int SecondCondition = 1;
  TTriggerPriceInput SecondPrice;
  std::wstring SecondQty;
  TSpreadLegInputs Legs[4];
};

// A message box: the text, its caption text number and the box's flags (0
// one button, 1 the confirmation, 2 a question); 0 answers yes / OK.
using SpreadAsk = std::function<int(const std::wstring& text, unsigned caption, int flags)>;

// Price-basis list entry 0..3 -> 1, 2, 0, 3; any other entry 2.
std::uint32_t PriceTypeCode(int entry);
// Spread-mode text 22..31 -> 9, 1..8, 10; any other text 0.
std::uint16_t SpreadModeOf(const std::wstring& modeText);
// Hedge button text 1714 -> 'B', 1713 -> 'T', any other 'N'.
char HedgeOfButton(const std::wstring& text);

// The request's context: ClientLink, the tab's accounts, the spread
// options and the message box. Questions answered "no" fail the build.
struct TSpreadRequestContext {
  korvane::IClientLink* Link = nullptr;
  const ArbitrageAccounts* Accounts = nullptr;
  const TSpreadOptions* Options = nullptr;
  SpreadAsk Ask;
};

// Fills the cleared record from the inputs, check by check; false after
// the first failed check (its message shown, except for a leg direction
// other than 'B'/'S' and an unknown open/close entry).
bool BuildSpreadOrder(const TSpreadPanelInputs& in, const TSpreadRequestContext& context, korvane::TSpreadOrder& out);

// The confirmation's text: a line per leg, the mode and quantity line and,
// with a second trigger, its quantity.
std::wstring SpreadConfirmText(korvane::IClientLink* link, const korvane::TSpreadOrder& order);

// The send button's road: the rights word's spread-order bit, the record,
// the confirmation (block 0's byte 85) and InsertSpreadOrder. True when the
// request went to ClientLink.
class SpreadOrderSender : public korvane::ICommonSpi {
 public:
  // Registers for the rights word (category 5) and reads it at once.
  explicit SpreadOrderSender(korvane::IClientLink* link);
  ~SpreadOrderSender();
  SpreadOrderSender(const SpreadOrderSender&) = delete;
  SpreadOrderSender& operator=(const SpreadOrderSender&) = delete;

  // ClientLink's reader thread: only the word is stored.
  void OnFunctionRights(std::uint32_t rights) override { rights_.store(rights, std::memory_order_relaxed); }
  std::uint32_t Rights() const { return rights_.load(std::memory_order_relaxed); }

  bool Send(const TSpreadPanelInputs& in, const ArbitrageAccounts& accounts, const TSpreadOptions& options,
            const SpreadAsk& ask);

 private:
  korvane::IClientLink* link_;
  std::atomic<std::uint32_t> rights_{0};
};

// FuncPanels' message box on MainShell's main form (0 without FuncPanels).
int AskOnMainForm(const std::wstring& text, unsigned caption, int flags);

}  // namespace autoorder
