// Contract key <-> contract text conversions.
#include "korvane/ContractKey.h"

#include <algorithm>
#include <cstring>

namespace korvane {
namespace {

// Bytes of a fixed text field up to its terminator, never past the field.
template <std::size_t N>
std::string_view Field(const char (&f)[N]) {
  return std::string_view(f, strnlen(f, N));
}

// Copies text into a fixed field, cut to N-1 bytes and stopping at a NUL,
// zero-filling the rest.
template <std::size_t N>
void Put(char (&f)[N], std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), N - 1));
  std::memset(f, 0, N);
  std::memcpy(f, text.data(), text.size());
}

void WriteOut(const std::string& text, char* out, std::size_t outSize) {
  if (!out || outSize == 0) return;
  std::size_t n = std::min(text.size(), outSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// One option leg written together: contract, flag, strike.
std::string OptionLeg(std::string_view contract, char flag, std::string_view strike) {
  std::string s(contract);
  s.push_back(flag);
  s.append(strike);
  return s;
}

// "exchange|type|commodity|" of either key form.
template <class Key>
std::string Head(const Key& k) {
  std::string s(Field(k.ExchangeNo));
  s.push_back('|');
  s.push_back(CommodityTypeToText(k.CommodityType));
  s.push_back('|');
  s.append(Field(k.CommodityNo));
  s.push_back('|');
  return s;
}

std::string Unknown(char keyLetter) {
  return std::string("Unknown Contract:") + CommodityTypeToText(keyLetter);
}

bool SingleContractType(char k) {
  return k == '0' || k == 'A' || k == 'B' || k == 'C' || k == 'D' || k == 'F' || k == 'I' || k == 'T' || k == 'Z';
}

// Key letters whose text carries one contract number ('A' prints one but
// parses none).
bool ParsedSingleContractType(char k) {
  return k == 'B' || k == 'C' || k == 'D' || k == 'F' || k == 'I' || k == 'T' || k == 'Z';
}

bool TwoOptionLegType(char k) {
  return k == 'd' || k == 'e' || k == 'g' || k == 'l' || k == 'r' || k == 'u';
}

}  // namespace

char CommodityTypeFromText(char t) {
  switch (t) {
    case 'D': return 'd';
    case 'E': return 'e';
    case 'G': return 'g';
    case 'L': return 'l';
    case 'M': return 'c';
    case 'P': return 'G';
    case 'Q': return 'r';
    case 'R': return 'P';
    case 'S': return 'm';
    case 'U': return 'u';
    case 'X': return 'D';
    default: return t;
  }
}

char CommodityTypeToText(char k) {
  switch (k) {
    case 'd': return 'D';
    case 'e': return 'E';
    case 'g': return 'G';
    case 'l': return 'L';
    case 'c': return 'M';
    case 'G': return 'P';
    case 'r': return 'Q';
    case 'P': return 'R';
    case 'm': return 'S';
    case 'u': return 'U';
    case 'D': return 'X';
    default: return k;
  }
}

std::vector<std::string> SplitContractText(std::string_view text) {
  std::vector<std::string> fields;
  while (!text.empty()) {
    std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
      fields.emplace_back(text);
      break;
    }
    fields.emplace_back(text.substr(0, bar));
    text.remove_prefix(bar + 1);
  }
  return fields;
}

bool SplitOptionText(std::string_view text, char (&contract)[11], char& flag, char (&strike)[11]) {
  std::size_t at = text.find('C');
  if (at == std::string_view::npos) at = text.find('P');
  if (at == std::string_view::npos) return false;
  Put(contract, text.substr(0, at));
  flag = text[at];
  Put(strike, text.substr(at + 1));
  return true;
}

void ContractTextToKey(std::string_view sign, std::string_view text, TContractSignKey& out) {
  Put(out.Sign, sign);
  ContractTextToKey(text, out.Key);
}

void ContractTextToKey(std::string_view text, TContractKey& k) {
  std::memset(&k, 0, sizeof k);
  k.CommodityType = 'N';
  k.CallOrPutFlag1 = 'N';
  k.CallOrPutFlag2 = 'N';

  const auto f = SplitContractText(text);
  if (f.size() < 3) return;
  Put(k.ExchangeNo, f[0]);
  k.CommodityType = CommodityTypeFromText(f[1].empty() ? '\0' : f[1][0]);
  Put(k.CommodityNo, f[2]);

  const char type = k.CommodityType;
  const std::size_t n = f.size();
  auto leg1 = [&](const std::string& s) { return SplitOptionText(s, k.ContractNo1, k.CallOrPutFlag1, k.StrikePrice1); };
  auto leg2 = [&](const std::string& s) { return SplitOptionText(s, k.ContractNo2, k.CallOrPutFlag2, k.StrikePrice2); };

  if (ParsedSingleContractType(type)) {
    if (n >= 4) Put(k.ContractNo1, f[3]);
  } else if (type == 'O') {
    if (n >= 4) leg1(f[3]);
  } else if (type == 'J') {
    if (n >= 5) {
      if (!leg1(f[3])) Put(k.ContractNo1, f[3]);
      if (!leg2(f[4])) Put(k.ContractNo2, f[4]);
    }
  } else if (type == 'P') {
    if (n >= 4) leg1(f[3]);
    if (n >= 5) Put(k.ContractNo2, f[4]);
  } else if (type == 'c') {
    if (n >= 4) {
      Put(k.ContractNo1, f[3]);
      Put(k.ContractNo2, n >= 5 ? f[4] : f[3]);
    }
  } else if (TwoOptionLegType(type)) {
    if (n >= 5) {
      leg1(f[3]);
      leg2(f[4]);
    }
  } else if (type == 'm') {
    if (n >= 5) {
      Put(k.ContractNo1, f[3]);
      Put(k.ContractNo2, f[4]);
    }
  }
}

void ContractTextToLegKey(std::string_view sign, std::string_view text, TLegSignKey& out) {
  Put(out.Sign, sign);
  ContractTextToLegKey(text, out.Key);
}

void ContractTextToLegKey(std::string_view text, TLegKey& k) {
  std::memset(&k, 0, sizeof k);
  k.CommodityType = 'N';
  k.CallOrPutFlag1 = 'N';

  const auto f = SplitContractText(text);
  if (f.size() < 3) return;
  Put(k.ExchangeNo, f[0]);
  k.CommodityType = CommodityTypeFromText(f[1].empty() ? '\0' : f[1][0]);
  Put(k.CommodityNo, f[2]);
  if (f.size() < 4) return;
  if (ParsedSingleContractType(k.CommodityType)) {
    Put(k.ContractNo1, f[3]);
  } else if (k.CommodityType == 'O') {
    SplitOptionText(f[3], k.ContractNo1, k.CallOrPutFlag1, k.StrikePrice1);
  }
}

std::string ContractKeyText(const TContractSignKey& sk) { return ContractKeyText(sk.Key); }
std::string LegKeyText(const TLegSignKey& sk) { return LegKeyText(sk.Key); }

std::string ContractKeyText(const TContractKey& k) {
  const TContractKey& l = k;
  const char type = k.CommodityType;
  const auto c1 = Field(k.ContractNo1), c2 = Field(k.ContractNo2);
  const auto s1 = Field(k.StrikePrice1), s2 = Field(k.StrikePrice2);

  if (SingleContractType(type)) return Head(l) + std::string(c1);
  if (type == 'G' || type == 'Y') return Head(l);
  if (type == 'O') return Head(l) + OptionLeg(c1, k.CallOrPutFlag1, s1);
  if (type == 'J') {
    if (s1.empty()) return Head(l) + std::string(c1) + '|' + std::string(c2);
    return Head(l) + OptionLeg(c1, k.CallOrPutFlag1, s1) + '|' + OptionLeg(c2, k.CallOrPutFlag2, s2);
  }
  if (type == 'P') return Head(l) + OptionLeg(c1, k.CallOrPutFlag1, s1) + '|' + std::string(c2);
  if (type == 'c') {
    if (c1 == c2) return Head(l) + std::string(c1);
    return Head(l) + std::string(c1) + '|' + std::string(c2);
  }
  if (TwoOptionLegType(type))
    return Head(l) + OptionLeg(c1, k.CallOrPutFlag1, s1) + '|' + OptionLeg(c2, k.CallOrPutFlag2, s2);
  if (type == 'm') return Head(l) + std::string(c1) + '|' + std::string(c2);
  return Unknown(type);
}

std::string LegKeyText(const TLegKey& k) {
  const char type = k.CommodityType;
  if (SingleContractType(type)) return Head(k) + std::string(Field(k.ContractNo1));
  if (type == 'G' || type == 'Y') return Head(k);
  if (type == 'O') return Head(k) + OptionLeg(Field(k.ContractNo1), k.CallOrPutFlag1, Field(k.StrikePrice1));
  return Unknown(type);
}

void ContractKeyToText(const TContractSignKey& key, char* out, std::size_t outSize) {
  WriteOut(ContractKeyText(key), out, outSize);
}

void LegKeyToText(const TLegSignKey& key, char* out, std::size_t outSize) {
  WriteOut(LegKeyText(key), out, outSize);
}

}  // namespace korvane
