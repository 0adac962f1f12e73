/*
 * Converts between ClientLink's raw records and what ClickTrader shows or sorts: encodings,
 * prices, quote fields, contract codes, list keys, button texts and message boxes. Most functions
 * only read their arguments and signal failure by their result, such as false, null, zero or an
 * empty text. Those that look things up depend on the neighbours in MouseGlobals and give up
 * quietly when one is absent, apart from AskMouseMsgBox, which logs it. Contract codes are texts
 * whose parts are separated by '|', and several functions take them apart and build new ones.
 */
#include "Helpers.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "KitContractKey.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/SharedServicesApi.h"
#include "platform/Codepage.h"

namespace clicktrader {

namespace {
// Record fields can be filled to the last byte without a terminator, so the length is bounded by
// the array size taken from the type.
template <size_t N>
std::string FixedField(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
}  // namespace

// Converts all or nothing: text that does not fit is refused, not cut, and out keeps its old
// contents. Five characters need a count of 6. Empty input also returns false, so a caller that
// wants an empty result must set it itself.
bool ToWideText(const char* text, wchar_t* out, int count, unsigned codePage) {
  if (text == nullptr || out == nullptr || count <= 0) return false;
  const std::wstring wide = platform::ToWide(text, codePage);
  if (wide.empty() || static_cast<int>(wide.size()) + 1 > count) return false;
  std::wmemcpy(out, wide.c_str(), wide.size() + 1);
  return true;
}

// Same contract as ToWideText, but size counts bytes: two Chinese characters take four bytes in
// GBK and need a size of 5.
bool ToGbkText(const wchar_t* text, char* out, int size) {
  if (text == nullptr || out == nullptr || size <= 0) return false;
  const std::string gbk = platform::FromWide(text);
  if (gbk.empty() || static_cast<int>(gbk.size()) + 1 > size) return false;
  std::memcpy(out, gbk.c_str(), gbk.size() + 1);
  return true;
}

// Empty parts are kept, so "a||b" gives "a", "" and "b", and an empty text gives one empty part.
// out therefore holds at least one element afterwards.
void SplitString(const std::string& text, char separator, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// ---- Prices ------------------------------------------------------------------

void GetPriceFormat(const korvane::TCommodityEntry* commodity, TPriceFormat& out) {
  // Without a commodity the format becomes plain decimals with none shown and a tick of 1.
  // coverMode and spot are left as the caller had them.
  if (commodity == nullptr) {
    out.paired = 0;
    out.fraction = 0;
    out.tick = 1.0;
    out.denominator = 0;
    out.hongKong = 0;
    return;
  }
  const korvane::TCommodityCore& c = commodity->Core;
  const char type = c.CommodityType;
  out.coverMode = c.CoverMode;
  // A Denominator of 1 marks decimal prices. The two out fields change meaning with it: for
  // fractions, tick is a step in numerators and denominator the real denominator; for decimals,
  // tick is the price step and denominator the number of decimal places.
  out.fraction = c.Denominator != 1 ? 1 : 0;
  if (out.fraction) {
    out.tick = c.PriceTickNumerator;
    out.denominator = c.Denominator;
  } else {
    out.tick = c.TickSize;
    out.denominator = c.Precision;
  }
  // strchr also finds the terminating zero of the list, so an empty type has to be excluded
  // explicitly. A type in neither list with a nonzero Denominator leaves paired as it came in.
  if (std::strchr("BDEGLMQSUmsy", type) != nullptr && type != '\0') out.paired = 1;
  else if (type == 'O' || type == 'P' || type == 'F') out.paired = 0;
  else if (c.Denominator == 0) out.paired = 0;
  // This test comes last on purpose of precedence: cover mode N or U sets paired even for types O,
  // P and F, which were just cleared.
  if (out.coverMode == 'N' || out.coverMode == 'U') out.paired = 1;
  const std::string exchange = commodity->Exchange != nullptr ? FixedField(commodity->Exchange->Info.ExchangeNo) : "";
  out.hongKong = exchange == "HKEX" || exchange == "HKFE" || exchange == "HKF" || exchange == "HKIF";
  out.spot = type == 'P';
}

// Writes decimals or a whole part with a numerator, depending on format.fraction. withDenominator
// only affects the fraction form.
std::string PriceToText(double price, const TPriceFormat& format, bool withDenominator) {
  char text[64];
  if (!format.fraction) {
    char spec[16];
    // Builds the printf pattern first: 2 places give "%0.2f", so 3.5 becomes "3.50". The cap of 15
    // keeps a large denominator value from producing an overlong number.
    std::snprintf(spec, sizeof spec, "%%0.%df", static_cast<int>(std::min<std::uint32_t>(format.denominator, 15)));
    std::snprintf(text, sizeof text, spec, price);
  } else {
    const long long whole = static_cast<long long>(price);  // truncated toward zero
    // Rounding absorbs binary error in the remainder. For 101.25 with denominator 32, whole is 101
    // and the numerator 0.25 * 32 = 8, giving "101+8/32", or "101+8" without the denominator.
    const long long numerator = std::llround((price - static_cast<double>(whole)) * format.denominator);
    const long long d = format.denominator;
    if (whole >= 1) {
      if (withDenominator) std::snprintf(text, sizeof text, "%lld+%lld/%lld", whole, numerator, d);
      else std::snprintf(text, sizeof text, "%lld+%lld", whole, numerator);
    } else if (whole < 0 || price < 0) {
      // Prices between -1 and 0 keep their sign on the whole part.
      const char* sign = whole == 0 ? "-" : "";
      // The minus between the parts replaces the plus, so the numerator is printed without its own
      // sign. With denominator 4, -2.25 gives "-2-1/4"; with denominator 8, -0.5 gives "-0-4/8".
      if (withDenominator) std::snprintf(text, sizeof text, "%s%lld-%lld/%lld", sign, whole, std::llabs(numerator), d);
      else std::snprintf(text, sizeof text, "%s%lld-%lld", sign, whole, std::llabs(numerator));
    } else {
      if (withDenominator) std::snprintf(text, sizeof text, "0+%lld/%lld", numerator, d);
      else std::snprintf(text, sizeof text, "0+%lld", numerator);
    }
  }
  std::string out(text);
  // The result is at most 49 characters, which leaves room for the terminator in a 50-byte field.
  if (out.size() > 49) out.resize(49);
  return out;
}

// out260 must have room for 260 wide characters. It stays unchanged without ClientLink or when the
// formatted text is empty.
void FormatPlainPrice(double price, wchar_t* out260) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || out260 == nullptr) return;
  char text[101] = {};
  link->FormatPrice(price, 2, 1, text, true, true);
  // Forces an end to the text even if the whole buffer was written.
  text[100] = '\0';
  ToWideText(text, out260, 260, platform::kCodePageGbk);
}

// ---- Quote fields --------------------------------------------------------------

namespace {
// Compares the contract numbers as text, so a record that belongs to another contract is not taken
// for this one.
bool Follows(const korvane::TContractEntry* contract, const korvane::TContractData* data) {
  return contract != nullptr && data != nullptr && FixedField(data->Key.ContractNo) == FixedField(contract->ContractNo);
}
}  // namespace

// record must point to a TContractData. Zero stands for a missing record, another contract and an
// unknown field alike, so callers cannot tell these from a real price of 0.
double GetQuotePrice(const korvane::TContractEntry* contract, const void* record, int field) {
  const auto* data = static_cast<const korvane::TContractData*>(record);
  if (!Follows(contract, data)) return 0;
  switch (field) {
    case 4: return data->Last.Value;
    case 9: return data->LimitUp.Value;
    case 10: return data->LimitDown.Value;
    case 17: return data->Bid.Value;
    case 19: return data->Ask.Value;
    default: return 0;
  }
}

std::int64_t GetQuoteField(const korvane::TContractEntry* contract, const void* record, int field) {
  const auto* data = static_cast<const korvane::TContractData*>(record);
  // Both pointers are only tested for null here; the contract numbers are not compared as they are
  // in GetQuotePrice.
  if (contract == nullptr || data == nullptr) return 0;
  switch (field) {
    case 16: return data->LastQty.Value;
    case 18: return data->BidQty.Value;
    case 20: return data->AskQty.Value;
    default: return 0;
  }
}

// ---- Contracts -------------------------------------------------------------------

const korvane::TCommodityEntry* FindContractByText(const char* text) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (text == nullptr || link == nullptr) return nullptr;
  const korvane::TContractEntry* contract = nullptr;
  // An exact hit on a contract answers with its commodity, which may itself be null.
  if (link->GetContracts("", text, &contract, 1, false) == 1 && contract != nullptr) return contract->Commodity;
  std::vector<std::string> parts;
  SplitString(text, '|', parts);
  // The fallback needs exchange, type and commodity. "SHFE|F|CU|2501" is shortened to "SHFE|F|CU"
  // and looked up as a commodity, which also works for a contract ClientLink does not know.
  if (parts.size() < 3) return nullptr;
  const std::string key = parts[0] + "|" + parts[1] + "|" + parts[2];
  const korvane::TCommodityEntry* commodity = nullptr;
  if (link->GetCommodities("", key.c_str(), &commodity, 1, false) == 1) return commodity;
  return nullptr;
}

bool IsMainContract(const char* text) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || text == nullptr) return false;
  const korvane::TContractEntry* contract = nullptr;
  if (link->GetContracts("", text, &contract, 1, false) != 1 || contract == nullptr) return false;
  // Only type F can be a main contract. A contract without a commodity record is let through and
  // decided by the lookup below.
  if (contract->Commodity != nullptr && contract->Commodity->Core.CommodityType != 'F') return false;
  std::string copy(text, strnlen(text, 100));
  const size_t bar = copy.find('|');
  if (bar == std::string::npos || bar + 1 >= copy.size()) return false;
  // Derives the code of the virtual main contract: "SHFE|F|CU|2501" becomes "SHFE|Z|CU|MAIN". This
  // relies on the type being a single letter.
  copy[bar + 1] = 'Z';
  // The search starts behind the type letter and its bar, so it finds the bar that ends the
  // commodity part.
  const size_t next = copy.find('|', bar + 3);
  if (next == std::string::npos) return false;
  copy.resize(next + 1);
  copy += "MAIN";
  const korvane::TContractEntry* real = link->GetVirtualContract(copy.c_str());
  return real != nullptr && FixedField(real->ContractNo) == std::string(text, strnlen(text, 100));
}

std::string LoginTradeApi(const korvane::TUserRecord* user) {
  if (user == nullptr || user->Login == nullptr) return {};
  // The name is read at byte 83 of the login record, up to 21 bytes. Both numbers depend on that
  // record's layout and must change with it.
  const char* name = reinterpret_cast<const char*>(user->Login) + 83;
  return std::string(name, strnlen(name, 21));
}

bool IsListedGatewayLogin(const korvane::TUserRecord* user) {
  if (user == nullptr || user->Login == nullptr) return false;
  const std::string gateway = LoginTradeApi(user);
  // The comparison is exact, including case; a name that merely starts like a listed one does not
  // count.
  for (const char* listed : {"BrimdelGateway", "CtpGateway", "CtpV6Gateway", "HundsunGateway", "KingstarGateway"})
    if (gateway == listed) return true;
  return false;
}

bool MakeComboContractText(const korvane::TSpreadDefEntry& def, std::string& code) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // Only the plain difference of two legs has an exchange combination to look for; any other
  // formula is refused.
  if (link == nullptr || FixedField(def.Formula) != "A-B") return false;
  const korvane::TContractEntry* leg1 = def.Legs[0];
  const korvane::TContractEntry* leg2 = def.Legs[1];
  if (leg1 == nullptr || leg2 == nullptr || leg1->Commodity == nullptr || leg2->Commodity == nullptr) return false;
  if (leg1->Commodity->Core.CommodityType != 'F' || leg2->Commodity->Core.CommodityType != 'F') return false;
  korvane::TContractKey k1{}, k2{};
  korvane::common::ContractTextToKey(FixedField(leg1->ContractNo), k1);
  korvane::common::ContractTextToKey(FixedField(leg2->ContractNo), k2);
  // The exchange is taken from the first leg alone. The lookup at the end decides whether the
  // resulting code exists.
  const std::string exchange(k1.ExchangeNo, strnlen(k1.ExchangeNo, 11));
  const std::string c1(k1.CommodityNo, strnlen(k1.CommodityNo, 11)), c2(k2.CommodityNo, strnlen(k2.CommodityNo, 11));
  const std::string m1(k1.ContractNo1, strnlen(k1.ContractNo1, 11)), m2(k2.ContractNo1, strnlen(k2.ContractNo1, 11));
  std::string text;
  // Same commodity gives type S, as in "SHFE|S|CU|2501|2502". Different commodities give type M:
  // "SHFE|M|CU&AL|2501" when the months agree, and "SHFE|M|CU&AL|2501|2502" when they differ.
  if (c1 == c2) text = exchange + "|S|" + c1 + "|" + m1 + "|" + m2;
  else if (m1 == m2) text = exchange + "|M|" + c1 + "&" + c2 + "|" + m1;
  else text = exchange + "|M|" + c1 + "&" + c2 + "|" + m1 + "|" + m2;
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", text.c_str(), &found, 1, false) != 1 || found == nullptr) return false;
  // code is written only on success, and with the number from ClientLink's own entry.
  code = FixedField(found->ContractNo);
  return true;
}

// ---- List entries ------------------------------------------------------------------

void FormatIdKey(TCommodityListEntry& entry) {
  if (entry.commodity == nullptr) return;
  korvane::common::TCommodityKey key{};
  korvane::common::CommodityTextToKey(FixedField(entry.commodity->Core.CommodityNo), key);
  // The two strings run in parallel: the letter at a type's position in kTypes is its rank in
  // kLetters. F is at index 2 and gets C, so commodity CU of type F has the key "CU$C" and sorts
  // before its type S entry, "CU$D". A new type must be added to both at the same place.
  static constexpr char kTypes[] = "DEFGMOPSUY";
  static constexpr char kLetters[] = "IHCJEFADGB";
  // An empty type would match the terminator of kTypes and pick a letter past the last rank. For
  // unknown types sortKey keeps its old value.
  const char* at = key.CommodityType != '\0' ? std::strchr(kTypes, key.CommodityType) : nullptr;
  if (at == nullptr) return;
  std::snprintf(entry.sortKey, sizeof entry.sortKey, "%s$%c", std::string(key.CommodityNo, strnlen(key.CommodityNo, 11)).c_str(),
                kLetters[at - kTypes]);
}

namespace {
// The commodity code text (EXCH|T|COMM) of leg i of an 'M' commodity, empty
// when ClientLink does not know that leg.
std::string LegCommodityText(const korvane::TContractEntry& contract, int i) {
  const auto* leg = contract.Commodity != nullptr ? static_cast<const korvane::TCommodityEntry*>(contract.Commodity->Related[i])
                                                  : nullptr;
  return leg != nullptr ? FixedField(leg->Core.CommodityNo) : std::string();
}
}  // namespace

void FormatContractItem(TContractListItem& item) {
  // All three texts are emptied first, so a null contract or an unhandled type leaves blank texts
  // instead of those from earlier use.
  item.codeText[0] = item.displayText[0] = item.sortKey[0] = '\0';
  if (item.contract == nullptr) return;
  korvane::TContractKey key{};
  korvane::common::ContractTextToKey(FixedField(item.contract->ContractNo), key);
  const std::string e = FixedField(key.ExchangeNo), c = FixedField(key.CommodityNo);
  const std::string n1 = FixedField(key.ContractNo1), n2 = FixedField(key.ContractNo2);
  char* const code = item.codeText;
  char* const display = item.displayText;
  char* const sort = item.sortKey;
  const size_t textSize = sizeof item.codeText, sortSize = sizeof item.sortKey;
  // Each sort key starts with a two-digit group number, which puts P and Y (65) first, then F
  // (67), S (68) and M (69). For "SHFE|F|CU|2501" the key is "67$CU$2501", the code "CU 2501" and
  // the display text "SHFE CU 2501".
  switch (key.CommodityType) {
    case 'F':
      std::snprintf(sort, sortSize, "%d$%s$%s", 67, c.c_str(), n1.c_str());
      std::snprintf(code, textSize, "%s %s", c.c_str(), n1.c_str());
      std::snprintf(display, textSize, "%s %s %s", e.c_str(), c.c_str(), n1.c_str());
      break;
    case 'M': {
      const std::string l1 = LegCommodityText(*item.contract, 0), l2 = LegCommodityText(*item.contract, 1);
      // If either leg is unknown the sort key stays empty, and the item sorts ahead of those with
      // a key. The code and display texts do not need the legs.
      const bool legsKnown = !l1.empty() && !l2.empty();
      // Legs with different months show both, as in "2501|2502"; equal months are shown once.
      if (n1 != n2) {
        if (legsKnown) std::snprintf(sort, sortSize, "%d$%s$%s$%s$%s", 69, l1.c_str(), l2.c_str(), n1.c_str(), n2.c_str());
        std::snprintf(code, textSize, "%s %s|%s", c.c_str(), n1.c_str(), n2.c_str());
        std::snprintf(display, textSize, "%s %s %s|%s", e.c_str(), c.c_str(), n1.c_str(), n2.c_str());
      } else {
        if (legsKnown) std::snprintf(sort, sortSize, "%d$%s$%s$%s", 69, l1.c_str(), l2.c_str(), n1.c_str());
        std::snprintf(code, textSize, "%s %s", c.c_str(), n1.c_str());
        std::snprintf(display, textSize, "%s %s %s", e.c_str(), c.c_str(), n1.c_str());
      }
      break;
    }
    case 'P':
    case 'Y':
      // The contract number is not part of this key, so items of the same commodity compare as
      // equal.
      std::snprintf(sort, sortSize, "%d$%s", 65, c.c_str());
      std::snprintf(code, textSize, "%s %s", c.c_str(), n1.c_str());
      std::snprintf(display, textSize, "%s %s %s", e.c_str(), c.c_str(), n1.c_str());
      break;
    case 'S':
      std::snprintf(sort, sortSize, "%d$%s$%s$%s", 68, c.c_str(), n1.c_str(), n2.c_str());
      std::snprintf(code, textSize, "%s %s/%s", c.c_str(), n1.c_str(), n2.c_str());
      std::snprintf(display, textSize, "%s %s %s/%s", e.c_str(), c.c_str(), n1.c_str(), n2.c_str());
      break;
    default:
      break;
  }
}

bool ContractItemBefore(const TContractListItem& a, const TContractListItem& b) {
  // Compares bytes within the field's size. Equal keys give false both ways, as std::sort
  // requires, and their relative order is then not determined by this function.
  return std::strncmp(a.sortKey, b.sortKey, sizeof a.sortKey) < 0;
}

std::wstring FormatOrderButtonText(int number, const char* contract, char direction, char offset,
                                   const std::wstring& price, int quantity, int secondQuantity) {
  // Any offset other than N or O is worded as closing.
  const bool opening = offset == 'N' || offset == 'O';
  // Opening uses text 7 for a buy and 8 for a sell; closing uses 6 for a buy and 5 for a sell.
  const int directionText = opening ? (direction == 'B' ? 7 : 8) : (direction == 'B' ? 6 : 5);
  std::wstring text = TMouseLang::GetText("SelfDefine", 98) + std::to_wstring(number) + L"  " +
                      platform::ToWide(contract != nullptr ? contract : "") + L"  " +
                      TMouseLang::GetText("OrderButton", directionText) + L"  " + price + L"  ";
  // A positive second quantity is shown after a slash: 5 and 3 give "5/3", while 5 and 0 give just
  // "5".
  if (secondQuantity > 0)
    text += std::to_wstring(quantity) + L"/" + std::to_wstring(secondQuantity) + TMouseLang::GetText("SelfDefine", 92);
  else
    text += std::to_wstring(quantity) + TMouseLang::GetText("SelfDefine", 92);
  return text;
}

int ShowMouseMsgBox(VLForm* owner, const wchar_t* title, const wchar_t* text, int style, const void* buttons,
                    int count) {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  korvane::IMessageBox* box = panels != nullptr ? panels->GetMessageBox() : nullptr;
  // Without a message box the answer is 1, so use this where the caller may carry on unasked. Note
  // that Show takes the text before the title, the reverse of this function.
  if (box == nullptr) return 1;
  return box->Show(owner, text, title, nullptr, style, buttons, count);
}

int AskMouseMsgBox(VLForm* owner, const wchar_t* title, const wchar_t* text, int style, const char* question) {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  korvane::IMessageBox* box = panels != nullptr ? panels->GetMessageBox() : nullptr;
  if (box == nullptr) {
    LogLine("%s: no message box to ask in (FuncPanels missing), nothing placed", question);
    // Unlike ShowMouseMsgBox, a question that could not be asked gets kNoAnswer, which the caller
    // must not treat as consent. question is used only for the log line.
    return kNoAnswer;
  }
  return box->Show(owner, text, title, nullptr, style, nullptr, 0);
}

namespace {
// Atomic, so calls from different threads get different numbers.
std::atomic<std::uint32_t> g_privateTableCounter{0};
}  // namespace

void MakePrivateTableName(char (&out)[21]) {
  // The process id keeps names of parallel processes apart, the counter those within one. Process
  // 4660 starts with "ct1234_1". With eight hex digits each the name has 19 characters, so it fits
  // the 21 bytes uncut.
  std::snprintf(out, sizeof out, "ct%x_%x", unsigned(::getpid()), unsigned(++g_privateTableCounter));
}

}  // namespace clicktrader
