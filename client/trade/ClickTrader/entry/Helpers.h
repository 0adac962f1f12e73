// Small routines the panels and pages share: code-page conversion into
// buffers, splitting, price formats and price texts, quote fields, contract
// lookups and combination codes, and the plug-in's message box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Bases.h"

class VLForm;
namespace korvane {
struct TCommodityEntry;
struct TContractEntry;
struct TSpreadDefEntry;
struct TUserRecord;
}  // namespace korvane

namespace clicktrader {

// false, buffer unchanged, when the result and its terminator do not fit or
// the result is empty.
bool ToWideText(const char* text, wchar_t* out, int count, unsigned codePage);
bool ToGbkText(const wchar_t* text, char* out, int size);
// Pieces between separators; a trailing separator gives a last empty piece.
void SplitString(const std::string& text, char separator, std::vector<std::string>& out);

void GetPriceFormat(const korvane::TCommodityEntry* commodity, TPriceFormat& out);
// At most 49 characters.
std::string PriceToText(double price, const TPriceFormat& format, bool withDenominator);
void FormatPlainPrice(double price, wchar_t* out260);

// Quote fields of a TContractData (4 last, 9/10 limits, 16..20 bid/ask),
// 0 unless the record follows the contract.
double GetQuotePrice(const korvane::TContractEntry* contract, const void* contractData, int field);
std::int64_t GetQuoteField(const korvane::TContractEntry* contract, const void* contractData, int field);

const korvane::TCommodityEntry* FindContractByText(const char* text);
bool IsMainContract(const char* text);
bool IsListedGatewayLogin(const korvane::TUserRecord* user);
// The trade API the user's login goes through ("CtpV6Gateway" ...); empty without a login.
std::string LoginTradeApi(const korvane::TUserRecord* user);
// The combination code of a two-leg "A-B" definition, looked up: the first
// 109 bytes of the contract record found.
bool MakeComboContractText(const korvane::TSpreadDefEntry& def, std::string& code);

// A commodity of a group's list: ClientLink's record and its sort key
// "code$letter" (empty for a type outside the order table).
struct TCommodityListEntry {
  const korvane::TCommodityEntry* commodity = nullptr;
  char sortKey[20] = {};
};
// A contract of a contract list: ClientLink's record, its code text
// (commodity and contract), its display text (with the exchange) and its
// sort key, all GBK.
struct TContractListItem {
  const korvane::TContractEntry* contract = nullptr;
  char codeText[256] = {};
  char displayText[256] = {};
  char sortKey[80] = {};
};
// Writes the entry's sort key from its commodity's type letter; other
// letters leave it unchanged.
void FormatIdKey(TCommodityListEntry& entry);
// Fills the item's three texts from its contract code; other types clear them.
void FormatContractItem(TContractListItem& item);
// Byte order of the sort keys.
bool ContractItemBefore(const TContractListItem& a, const TContractListItem& b);

std::wstring FormatOrderButtonText(int number, const char* contract, char direction, char offset,
                                   const std::wstring& price, int quantity, int secondQuantity);

// The name of a new private trade table of this client: "ct", the process
// id and a counter shared by the whole process, both in hex ("ct%x_%x",
// at most 20 characters): no other table of this client, nor of an earlier
// client the server still keeps tables for, has it.
void MakePrivateTableName(char (&out)[21]);

// FuncPanels' message box over the form (the second text is the box's
// text, the first its title); 1 without FuncPanels.
int ShowMouseMsgBox(VLForm* owner, const wchar_t* title, const wchar_t* text, int style,
                    const void* buttons = nullptr, int count = 0);

// The answer of a question box that was never shown.
inline constexpr int kNoAnswer = -1;
// The same box for a question whose answer places an order: kNoAnswer, with
// one log line naming the question, when no box could be shown (no
// FuncPanels), so that a missing box is never read as one of its answers.
int AskMouseMsgBox(VLForm* owner, const wchar_t* title, const wchar_t* text, int style, const char* question);

}  // namespace clicktrader
