/*
 * Converts between contract texts, whose parts are separated by bars, and fixed-size key structs.
 * Going in, a text is split, the key is cleared, and the parts are copied into its fields with a
 * length limit; the commodity type letter decides how many parts are needed and which of them hold
 * an option leg. Going out, the same letter decides which fields are joined again. The functions
 * share no state, and malformed text raises no error: it leaves fields at their defaults.
 */
#include "KitContractKey.h"

#include <cstdio>
#include <cstring>

namespace korvane::common {
namespace {

// Empty parts in the middle are kept, but a separator at the end adds none: "a||b" gives "a", ""
// and "b", while "a|" gives just "a". Empty text gives no parts.
template <class Char>
std::vector<std::basic_string<Char>> SplitAt(std::basic_string_view<Char> text, Char separator) {
  std::vector<std::basic_string<Char>> parts;
  while (!text.empty()) {
    const size_t at = text.find(separator);
    if (at == text.npos) {
      parts.emplace_back(text);
      break;
    }
    parts.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  return parts;
}

// Cuts the text to the field's size less one and ends it with a zero, so an 11-byte field holds at
// most 10 characters. Bytes after the zero are left as they were; the key functions clear the
// struct beforehand.
template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// A key field read within its own bytes.
template <size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen stops at the field's end, so a field filled without a closing zero is not read past.
  return std::string(field, strnlen(field, N));
}

}  // namespace

std::vector<std::string> SplitByBar(std::string_view text) { return SplitAt<char>(text, '|'); }

std::vector<std::string> SplitAtChar(std::string_view text, char separator) { return SplitAt<char>(text, separator); }

std::vector<std::wstring> SplitLines(std::wstring_view text) { return SplitAt<wchar_t>(text, L'\n'); }

// Splits one option leg at its call or put letter: "2405C3000" gives "2405", 'C' and "3000".
// Without either letter it returns false and touches none of the outputs.
bool SplitOptionText(std::string_view text, char (&contract)[11], char& flag, char (&strike)[11]) {
  const size_t c = text.find('C');
  const size_t p = text.find('P');
  size_t at;
  // When both letters occur, the later of their first positions is the flag: "C24P30" splits into
  // "C24", 'P' and "30".
  if (c != text.npos && p != text.npos) at = std::max(c, p);
  else if (c != text.npos) at = c;
  else if (p != text.npos) at = p;
  else return false;
  Put(contract, text.substr(0, at));
  flag = text[at];
  Put(strike, text.substr(at + 1));
  return true;
}

void CommodityTextToKey(std::string_view text, TCommodityKey& out) {
  std::memset(&out, 0, sizeof(out));
  const auto parts = SplitByBar(text);
  // With fewer than three parts the key stays all zero, its type included.
  if (parts.size() < 3) return;
  Put(out.ExchangeNo, parts[0]);
  out.CommodityType = parts[1].empty() ? '\0' : parts[1][0];
  Put(out.CommodityNo, parts[2]);
}

void ContractTextToKey(std::string_view text, TContractKey& out) {
  std::memset(&out, 0, sizeof(out));
  // These defaults come after the clearing and remain wherever a type has no option leg or the
  // text is too short.
  out.CommodityType = 'N';
  out.CallOrPutFlag1 = 'N';
  out.CallOrPutFlag2 = 'N';
  const auto parts = SplitByBar(text);
  if (parts.size() < 3) return;
  Put(out.ExchangeNo, parts[0]);
  out.CommodityType = parts[1].empty() ? '\0' : parts[1][0];
  Put(out.CommodityNo, parts[2]);
  const size_t n = parts.size();
  // Reads parts[3] unchecked, so each case tests the number of parts before calling it.
  auto leg1 = [&] { SplitOptionText(parts[3], out.ContractNo1, out.CallOrPutFlag1, out.StrikePrice1); };
  switch (out.CommodityType) {
    case 'D': case 'E': case 'G': case 'U':
      // Both legs are required: with only one given, neither is filled in.
      if (n >= 5) {
        leg1();
        SplitOptionText(parts[4], out.ContractNo2, out.CallOrPutFlag2, out.StrikePrice2);
      }
      break;
    case 'F': case 'T': case 'Z':
      if (n >= 4) Put(out.ContractNo1, parts[3]);
      break;
    case 'J':
      if (n >= 4) {
        Put(out.ContractNo1, parts[3]);
        Put(out.ContractNo2, parts[3]);
      }
      break;
    case 'M':
      if (n >= 4) {
        Put(out.ContractNo1, parts[3]);
        // A missing second part repeats the first. ContractKeyToText reverses this by writing a
        // single contract when the two are equal.
        Put(out.ContractNo2, n >= 5 ? parts[4] : parts[3]);
      }
      break;
    case 'O':
      if (n >= 4) leg1();
      break;
    case 'R':
      if (n >= 5) {
        // Here only the first leg is an option; the fourth bar is followed by a plain contract
        // number.
        leg1();
        Put(out.ContractNo2, parts[4]);
      }
      break;
    case 'S':
      if (n >= 5) {
        Put(out.ContractNo1, parts[3]);
        Put(out.ContractNo2, parts[4]);
      }
      break;
    default:
      break;
  }
}

std::string ContractKeyToText(const TContractKey& key) {
  const std::string head = Field(key.ExchangeNo) + "|" + std::string(1, key.CommodityType) + "|" +
                           Field(key.CommodityNo) + "|";
  const std::string c1 = Field(key.ContractNo1), c2 = Field(key.ContractNo2);
  const std::string leg1 = c1 + std::string(1, key.CallOrPutFlag1) + Field(key.StrikePrice1);
  const std::string leg2 = c2 + std::string(1, key.CallOrPutFlag2) + Field(key.StrikePrice2);
  std::string text;
  switch (key.CommodityType) {
    case 'C': case 'I': case 'P': case 'T': case 'X': case 'Y': text = head; break;
    case 'F': case 'Z': text = head + c1; break;
    case 'O': text = head + leg1; break;
    case 'D': case 'E': case 'G': case 'U': text = head + leg1 + "|" + leg2; break;
    case 'M': text = c1 == c2 ? head + c1 : head + c1 + "|" + c2; break;
    case 'S': text = head + c1 + "|" + c2; break;
    case 'R': break;  // no text form of its own
    default: {
      char unknown[32];
      // A type of '\0' ends the string right after the colon, because the buffer is then read as a
      // C string.
      std::snprintf(unknown, sizeof(unknown), "Unknown Contract:%c", key.CommodityType);
      text = unknown;
    }
  }
  // Longer texts are cut at 100 characters without notice.
  if (text.size() > 100) text.resize(100);
  return text;
}

char ContractTypeOf(std::string_view text) {
  const auto parts = SplitByBar(text);
  // An empty type part gives 'N' here, while the key functions above store '\0' for it.
  if (parts.size() < 3 || parts[1].empty()) return 'N';
  return parts[1][0];
}

}  // namespace korvane::common
