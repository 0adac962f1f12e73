/*
 * Looks up visible texts by number in one shared LangPack pointer, decodes the names ClientLink
 * writes, converts between encodings and splits delimited texts. SetLangPack publishes the pointer
 * with release order and the readers load it with acquire order, falling back to an empty text or
 * type 0 when it is null. The other functions keep no state and work on their arguments alone.
 */
#include "Texts.h"

#include <atomic>
#include <climits>

#include "KitContractKey.h"
#include "Log.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/LangPackApi.h"
#include "platform/Codepage.h"

namespace autoorder {
namespace {

std::atomic<ILangPack*> gLangPack{nullptr};

}  // namespace

void SetLangPack(ILangPack* lang) {
  // The section is selected before the pointer is published, so a reader on another thread does
  // not get the new pack ahead of that. A pack without the section is still stored, and
  // GetLangType goes on asking it.
  if (lang && !lang->SetModule(kLangSection)) AutoOrderLog().Line("LangPack has no AutoOrder section: texts are empty");
  gLangPack.store(lang, std::memory_order_release);
}

int GetLangType() {
  ILangPack* lang = gLangPack.load(std::memory_order_acquire);
  return lang != nullptr ? lang->GetLangType() : 0;
}

const wchar_t* GetLangText(unsigned number) {
  ILangPack* lang = gLangPack.load(std::memory_order_acquire);
  // A number above INT_MAX would turn negative in the cast below, so it counts as a missing text.
  if (!lang || number > static_cast<unsigned>(INT_MAX)) return L"";
  const wchar_t* text = lang->GetString(static_cast<int>(number), -1);
  return text ? text : L"";
}

namespace {

constexpr std::size_t kNameField = 101;

std::wstring LinkText(korvane::IClientLink* link, const char* contract, bool* found, bool displayName) {
  if (found) *found = false;
  if (!link || !contract) return {};
  // Zeroed so that a call which writes nothing leaves an empty name to decode. The text is decoded
  // even when the result is 0; only *found reports that.
  char out[kNameField] = {};
  const int result =
      displayName ? link->GetContractDisplayName(contract, out) : link->GetContractShortCode(contract, out);
  if (found) *found = result != 0;
  return DecodeName(out, kNameField);
}

}  // namespace

std::wstring ContractDisplayName(korvane::IClientLink* link, const char* contract, bool* found) {
  return LinkText(link, contract, found, true);
}

std::wstring ContractShortCode(korvane::IClientLink* link, const char* contract, bool* found) {
  return LinkText(link, contract, found, false);
}

std::wstring Utf8ToWString(const std::string& utf8) { return korvane::common::Utf8ToWideString(utf8); }

std::string WStringToUtf8(const std::wstring& wide) { return korvane::common::WideToUtf8String(wide); }

std::wstring GbkToWString(const std::string& gbk) { return platform::ToWide(gbk, platform::kCodePageGbk); }

std::wstring GbkToWStringN(const std::string& gbk, std::size_t) { return GbkToWString(gbk); }

std::string WStringToGbk(const std::wstring& wide) { return platform::FromWide(wide, platform::kCodePageGbk); }

// Null counts as well-formed. The bytes E4 B8 AD pass: E4 sets pending to 2 and the next two bring
// it to 0. The GBK pair D6 D0 fails, because D6 asks for one continuation byte and D0 is above
// 0xBF.
bool IsUtf8(const char* text) {
  if (!text) return true;
  int pending = 0;  // continuation bytes the open sequence still needs
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if (pending > 0) {
      if (c < 0x80 || c > 0xBF) return false;
      --pending;
      continue;
    }
    if (c < 0x80) continue;
    if (c <= 0xBF) return false;
    if (c <= 0xDF) pending = 1;
    else if (c <= 0xEF) pending = 2;
    else if (c <= 0xF7) pending = 3;
    else if (c <= 0xFB || c >= 0xFE) pending = 4;
    else pending = 5;
  }
  return pending == 0;
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
  return korvane::common::SplitAtChar(text, separator);
}

void TrimSpaces(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

bool SplitPairs(const std::string& text, char itemSeparator, char pairSeparator, TextPairs& out) {
  out.clear();
  // Called only after the separator was found. With '=' the item "a=b=c" gives "a" and "b=c".
  auto pairOf = [pairSeparator](const std::string& item) {
    const std::size_t at = item.find(pairSeparator);
    return std::make_pair(item.substr(0, at), item.substr(at + 1));
  };
  if (text.find(itemSeparator) == std::string::npos) {
    if (text.find(pairSeparator) == std::string::npos) out.emplace_back(text, text);
    else out.push_back(pairOf(text));
    return true;
  }
  std::size_t start = 0;
  // The <= allows one more turn after a trailing separator: "a=1;" then yields an empty item,
  // which is dropped for lack of a pair separator. In "a=1;b" the "b" is dropped likewise,
  // although "b" alone would give the pair ("b", "b").
  while (start <= text.size()) {
    std::size_t end = text.find(itemSeparator, start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    if (item.find(pairSeparator) != std::string::npos) out.push_back(pairOf(item));
    start = end + 1;
  }
  return true;
}

bool SplitKeyValues(const std::string& text, char itemSeparator, TextPairs& out) {
  return SplitPairs(text, itemSeparator, '=', out);
}

}  // namespace autoorder
