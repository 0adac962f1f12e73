// AutoOrder's texts: every visible text by number from LangPack, the names
// ClientLink hands out, text conversions between UTF-8, GBK and wide text,
// and the splitting of the name=value texts the windows exchange.
//
// Names from ClientLink (exchange, commodity, contract and series names, the
// display name and short code of a contract, the quote server's name) are
// GBK bytes and go through DecodeName or the two contract helpers below;
// Utf8ToWString is only for the fields that hold UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "CheckedFormat.h"
#include "NameDecoder.h"

class ILangPack;

namespace korvane {
class IClientLink;
}

namespace autoorder {

inline constexpr const wchar_t* kLangSection = L"AutoOrder";

// The LangPack object the plug-in object fetched (null: none); selects
// AutoOrder's text section on it. The object must stay valid until it is
// replaced.
void SetLangPack(ILangPack* lang);
// Text `number` of AutoOrder's section in the current language; the empty
// text, never null, without LangPack or without that text.
const wchar_t* GetLangText(unsigned number);
// LangPack's language type (0 Simplified Chinese, 1 Traditional, 2
// English); 0 without LangPack.
int GetLangType();
// A text used as a format is filled only where its conversions match the
// arguments given (a language file may hold anything).
using korvane::common::FormatChecked;
using korvane::common::FormatCheckedTo;

using korvane::common::DecodeName;
// The contract's display name (ClientLink's commodity name and contract
// number) and its short code ("AP605"), decoded from GBK. Empty when the
// link is null or wrote nothing; *found tells whether ClientLink knew the
// name (it may still have written the contract text itself).
std::wstring ContractDisplayName(korvane::IClientLink* link, const char* contract, bool* found = nullptr);
std::wstring ContractShortCode(korvane::IClientLink* link, const char* contract, bool* found = nullptr);

// Conversions of whole texts; invalid input never fails (see
// platform/Codepage.h and Utf8Codec.h).
std::wstring Utf8ToWString(const std::string& utf8);
std::string WStringToUtf8(const std::wstring& wide);
std::wstring GbkToWString(const std::string& gbk);
std::wstring GbkToWStringN(const std::string& gbk, std::size_t ignored);
std::string WStringToGbk(const std::wstring& wide);
// Well-formed by the lead-byte rule: 2-byte (0xC0-0xDF), 3-byte (0xE0-0xEF),
// 4-byte (0xF0-0xF7), 5-byte (0xF8-0xFB, 0xFE, 0xFF) and 6-byte (0xFC-0xFD)
// sequences of continuation bytes; a text that ends inside one is not.
bool IsUtf8(const char* text);

// Pieces between separators: a separator at the very end adds no empty
// piece, two in a row give an empty one, an empty text gives none.
std::vector<std::string> SplitText(const std::string& text, char separator);
// Removes leading and trailing blanks (' '); a text of blanks only, or an
// empty one, stays as it is.
void TrimSpaces(std::string& text);
using TextPairs = std::vector<std::pair<std::string, std::string>>;
// "k=v;k2=v2;": the pairs of the items that hold the pair separator, split
// at its first occurrence; a text without any item separator gives one pair
// (both sides the whole text when it lacks the pair separator too). The
// output is cleared first. Always true.
bool SplitPairs(const std::string& text, char itemSeparator, char pairSeparator, TextPairs& out);
bool SplitKeyValues(const std::string& text, char itemSeparator, TextPairs& out);

}  // namespace autoorder
