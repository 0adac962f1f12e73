/*
 * Converts between a contract's key text and its fixed-size key record, and shortens a key text to
 * its display code. Parsing cuts the text at its bars, turns the type letter into the record's
 * letter and lets that letter decide how the last part is split. Formatting switches on the same
 * record letter and writes the protocol letter back. The functions share no changing state.
 */
#include "ContractText.h"

#include <cctype>

#include <cstdio>
#include <cstring>
#include <string>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;

namespace {

struct LetterPair {
  char protocol;
  char record;
};
// Some uppercase letters occur on both sides with different meanings, so a letter must be
// converted exactly once: protocol 'X' becomes record 'D', and converting that again gives 'd'.
// Letters outside the table, such as 'F' and 'O', pass through unchanged.
constexpr LetterPair kLetters[] = {{'D', 'd'}, {'E', 'e'}, {'G', 'g'}, {'L', 'l'}, {'M', 'c'}, {'P', 'G'},
                                   {'Q', 'r'}, {'R', 'P'}, {'S', 'm'}, {'U', 'u'}, {'X', 'D'}};

// The target needs 11 bytes: up to 10 characters and the terminator.
void CopyPart(char* out, const char* begin, std::size_t n) {
  if (n > 10) n = 10;
  std::memcpy(out, begin, n);
  out[n] = 0;
}

void CopyPart(char* out, const std::string& s) { CopyPart(out, s.data(), s.size()); }

}  // namespace

char ToRecordLetter(char protocolLetter) {
  for (const LetterPair& p : kLetters)
    if (p.protocol == protocolLetter) return p.record;
  return protocolLetter;
}

char ToProtocolLetter(char recordLetter) {
  for (const LetterPair& p : kLetters)
    if (p.record == recordLetter) return p.protocol;
  return recordLetter;
}

// On false nothing has been written, so the caller's preset values stand. 2309C3000 gives 2309,
// 'C' and 3000.
bool SplitOptionCode(const char* text, char contract[11], char* optionType, char strike[11]) {
  if (text == nullptr) return false;
  const char* at = std::strchr(text, 'C');
  if (at == nullptr) at = std::strchr(text, 'P');
  if (at == nullptr) return false;
  CopyPart(contract, text, static_cast<std::size_t>(at - text));
  *optionType = *at;
  CopyPart(strike, at + 1, std::strlen(at + 1));
  return true;
}

bool ParseContractText(const char* text, korvane::TContractSignKey* out) {
  // Done before the null check, so a failed parse still leaves a blank record with both option
  // flags at 'N'.
  std::memset(out, 0, sizeof *out);
  korvane::TContractKey& k = out->Key;
  k.CallOrPutFlag1 = 'N';
  k.CallOrPutFlag2 = 'N';
  if (text == nullptr) return false;
  const std::string s = FixedText(text, 200);
  const std::size_t bar = s.find('|');
  if (bar == std::string::npos) return false;
  CopyPart(k.ExchangeNo, s.substr(0, bar));
  const char letter = bar + 1 < s.size() ? s[bar + 1] : 0;
  k.CommodityType = ToRecordLetter(letter);
  // Steps over the bar, the one type letter and the next bar: in ZCE|F|AP|605 the first bar is at
  // 3 and the commodity starts at 6. Text that ends before that returns early, since substr throws
  // for a start past the end.
  const std::size_t start = bar + 3;
  if (start > s.size()) return true;
  const std::size_t end = s.find('|', start);
  if (end == std::string::npos) {
    CopyPart(k.CommodityNo, s.substr(start));
    return true;
  }
  CopyPart(k.CommodityNo, s.substr(start, end - start));
  const std::string rest = s.substr(end + 1);
  switch (k.CommodityType) {
    case 'F':
    case 'Z':
      CopyPart(k.ContractNo1, rest);
      break;
    case 'O':
      SplitOptionCode(rest.c_str(), k.ContractNo1, &k.CallOrPutFlag1, k.StrikePrice1);
      break;
    case 'c':
      // Both legs share one contract part, so each gets it; the formatter writes it once.
      CopyPart(k.ContractNo1, rest);
      CopyPart(k.ContractNo2, rest);
      break;
    case 'd':
    case 'g': {
      const std::size_t b = rest.find('|');
      if (b == std::string::npos) break;
      SplitOptionCode(rest.substr(0, b).c_str(), k.ContractNo1, &k.CallOrPutFlag1, k.StrikePrice1);
      SplitOptionCode(rest.substr(b + 1).c_str(), k.ContractNo2, &k.CallOrPutFlag2, k.StrikePrice2);
      break;
    }
    case 'm': {
      const std::size_t b = rest.find('|');
      if (b == std::string::npos) break;
      CopyPart(k.ContractNo1, rest.substr(0, b));
      CopyPart(k.ContractNo2, rest.substr(b + 1));
      break;
    }
    default:
      break;
  }
  return true;
}

void FormatContractText(const korvane::TContractSignKey& key, char* out, std::size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  const korvane::TContractKey& k = key.Key;
  // Bounded views of the record's fields.
  char e[12] = {}, c[12] = {}, n[12] = {}, s[12] = {}, n2[12] = {}, s2[12] = {};
  // Eleven bytes go into zeroed twelve-byte buffers, so even a field without a terminator ends
  // inside its buffer when %s reads it.
  std::memcpy(e, k.ExchangeNo, 11);
  std::memcpy(c, k.CommodityNo, 11);
  std::memcpy(n, k.ContractNo1, 11);
  std::memcpy(s, k.StrikePrice1, 11);
  std::memcpy(n2, k.ContractNo2, 11);
  std::memcpy(s2, k.StrikePrice2, 11);
  const char L = ToProtocolLetter(k.CommodityType);
  switch (k.CommodityType) {
    case '0': case 'C': case 'D': case 'G': case 'I': case 'Y':
      std::snprintf(out, outSize, "%s|%c|%s|", e, L, c);
      break;
    case 'F': case 'T': case 'Z': case 'c':
      std::snprintf(out, outSize, "%s|%c|%s|%s", e, L, c, n);
      break;
    case 'O':
      std::snprintf(out, outSize, "%s|%c|%s|%s%c%s", e, L, c, n, k.CallOrPutFlag1, s);
      break;
    case 'd': case 'e': case 'g': case 'u':
      std::snprintf(out, outSize, "%s|%c|%s|%s%c%s|%s%c%s", e, L, c, n, k.CallOrPutFlag1, s, n2, k.CallOrPutFlag2, s2);
      break;
    case 'm':
      std::snprintf(out, outSize, "%s|%c|%s|%s|%s", e, L, c, n, n2);
      break;
    case 'P':
      out[0] = 0;
      break;
    default:
      std::snprintf(out, outSize, "Unknown Contract:%c", L);
      break;
  }
}

bool DisplayCode(const std::string& code, std::string* out) {
  const std::size_t b1 = code.find('|');
  // A missing bar is carried along as npos, because npos + 1 wraps to 0 and the next search would
  // start again at the front.
  const std::size_t b2 = b1 == std::string::npos ? b1 : code.find('|', b1 + 1);
  const std::size_t b3 = b2 == std::string::npos ? b2 : code.find('|', b2 + 1);
  if (b3 == std::string::npos || b1 + 1 >= code.size()) return false;
  const char letter = code[b1 + 1];
  const std::string commodity = code.substr(b2 + 1, b3 - b2 - 1);
  const std::string contract = code.substr(b3 + 1);
  // For commodity AP, contract part 605 gives AP605 and Z5 gives AP_Z5; an empty contract part
  // leaves the commodity alone.
  if (letter == 'T' || letter == 'V' || letter == 'W') *out = contract;
  else if (!contract.empty() && !std::isdigit(static_cast<unsigned char>(contract[0]))) *out = commodity + "_" + contract;
  else *out = commodity + contract;
  return true;
}

}  // namespace marketfeed
