#include "ContractCodes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Texts.h"

namespace autoorder {
namespace {

constexpr std::size_t kFieldChars = 10;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string Cut(const std::string& text) { return text.substr(0, kFieldChars); }

char FirstOf(const std::string& text) { return text.empty() ? '\0' : text[0]; }

}  // namespace

void CommodityTextToKey(const std::string& text, TCommodityKey& out) { korvane::common::CommodityTextToKey(text, out); }

bool SplitOptionLeg(const std::string& leg, char (&contract)[11], char& flag, char (&strike)[11]) {
  return korvane::common::SplitOptionText(leg, contract, flag, strike);
}

void ContractTextToKey(const std::string& text, TContractKey& out) {
  std::memset(&out, 0, sizeof(out));
  out.CommodityType = 'N';
  out.CallOrPutFlag1 = 'N';
  out.CallOrPutFlag2 = 'N';
  const std::vector<std::string> f = SplitText(text, '|');
  const std::size_t n = f.size();
  if (n < 3) return;
  Put(out.ExchangeNo, f[0]);
  out.CommodityType = FirstOf(f[1]);
  Put(out.CommodityNo, f[2]);
  auto leg1 = [&](const std::string& t) { return SplitOptionLeg(t, out.ContractNo1, out.CallOrPutFlag1, out.StrikePrice1); };
  auto leg2 = [&](const std::string& t) { return SplitOptionLeg(t, out.ContractNo2, out.CallOrPutFlag2, out.StrikePrice2); };
  switch (out.CommodityType) {
    case 'C': case 'I': case 'X': case 'F': case 'T': case 'Z':
      if (n >= 4) Put(out.ContractNo1, f[3]);
      break;
    case 'O':
      if (n >= 4) leg1(f[3]);
      break;
    case 'D': case 'E': case 'G': case 'L': case 'Q': case 'U':
      if (n >= 5) {
        leg1(f[3]);
        leg2(f[4]);
      }
      break;
    case 'J':
      // Either leg may be a plain contract: a leg without 'C' or 'P' is taken whole.
      if (n >= 5) {
        if (!leg1(f[3])) Put(out.ContractNo1, f[3]);
        if (!leg2(f[4])) Put(out.ContractNo2, f[4]);
      }
      break;
    case 'M':
      if (n >= 4) {
        const std::string both = n == 5 ? f[3] + "|" + f[4] : f[3];
        Put(out.ContractNo1, both);
        Put(out.ContractNo2, both);
      }
      break;
    case 'S':
      if (n >= 5) {
        Put(out.ContractNo1, f[3]);
        Put(out.ContractNo2, f[4]);
      }
      break;
    default:
      break;
  }
}

void ContractIdToCode(const std::string& contract, std::string& out) {
  const std::vector<std::string> f = SplitText(contract, '|');
  const std::size_t n = f.size();
  if (n < 3) return;
  TContractKey key{};
  key.CallOrPutFlag1 = 'N';
  key.CallOrPutFlag2 = 'N';
  Put(key.ExchangeNo, f[0]);
  key.CommodityType = FirstOf(f[1]);
  Put(key.CommodityNo, f[2]);
  const char* ex = key.ExchangeNo;  // every key field is terminated: Put leaves room for the zero
  const char* co = key.CommodityNo;
  char code[kCodeSize] = {};
  switch (key.CommodityType) {
    case 'C': case 'I': case 'X': case 'P': case 'Y':
      std::snprintf(code, sizeof(code), "%s %s", ex, co);
      break;
    case 'F': case 'T': case 'Z':
      if (n >= 4) Put(key.ContractNo1, f[3]);
      std::snprintf(code, sizeof(code), "%s %s %s", ex, co, key.ContractNo1);
      break;
    case 'O':
      if (n >= 4) SplitOptionLeg(f[3], key.ContractNo1, key.CallOrPutFlag1, key.StrikePrice1);
      std::snprintf(code, sizeof(code), "%s %s %s %c%s", ex, co, key.ContractNo1, key.CallOrPutFlag1,
                    key.StrikePrice1);
      break;
    case 'S':
      if (n >= 5) {
        Put(key.ContractNo1, f[3]);
        Put(key.ContractNo2, f[4]);
      }
      std::snprintf(code, sizeof(code), "%s %s %s/%s", ex, co, key.ContractNo1, key.ContractNo2);
      break;
    case 'M':
      if (n >= 4) Put(key.ContractNo1, f[3]);
      if (n >= 5) {
        Put(key.ContractNo2, f[4]);
        std::snprintf(code, sizeof(code), "%s %s %s/%s", ex, co, key.ContractNo1, key.ContractNo2);
      } else {
        std::snprintf(code, sizeof(code), "%s %s %s", ex, co, key.ContractNo1);
      }
      break;
    // L and Q, which CodeToContractKey gives for two options of one strike
    // in different months, show in the same form, so that such a code reads
    // back as it was typed.
    case 'D': case 'E': case 'G': case 'U': case 'L': case 'Q':
      if (n >= 5) {
        SplitOptionLeg(f[3], key.ContractNo1, key.CallOrPutFlag1, key.StrikePrice1);
        SplitOptionLeg(f[4], key.ContractNo2, key.CallOrPutFlag2, key.StrikePrice2);
      }
      std::snprintf(code, sizeof(code), "%s %s %s %c%s/%s %c%s", ex, co, key.ContractNo1, key.CallOrPutFlag1,
                    key.StrikePrice1, key.ContractNo2, key.CallOrPutFlag2, key.StrikePrice2);
      break;
    default:
      break;
  }
  out = code;
}

namespace {

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Flag letter of a leg word: 'C' or 'P' when it begins with one, else 'N'.
char FlagOf(const std::string& word) {
  const char c = FirstOf(word);
  return c == 'C' || c == 'P' ? c : 'N';
}

// Two-legged option types by legs, strikes compared as texts byte by byte;
// '\0' when no type fits.
char TwoLegType(const std::string& c1, char f1, const std::string& s1, const std::string& c2, char f2,
                const std::string& s2) {
  const int order = std::strcmp(s1.c_str(), s2.c_str());
  if (c1 != c2) {
    if (order == 0 && f1 == 'C' && f2 == 'C') return 'L';
    if (order == 0 && f1 == 'P' && f2 == 'P') return 'Q';
    return '\0';
  }
  if (f1 == 'C' && f2 == 'P' && order == 0) return 'D';
  if (f1 == 'C' && f2 == 'P' && order > 0) return 'G';
  if (f1 == 'P' && f2 == 'P' && order > 0) return 'E';
  if (f1 == 'C' && f2 == 'C' && order < 0) return 'U';
  return '\0';
}

}  // namespace

bool CodeToContractKey(const std::string& code, char (&out)[kCodeSize]) {
  const std::vector<std::string> w = SplitText(code, ' ');
  if (w.size() < 2 || w.size() > 5) return false;
  for (const std::string& word : w)
    if (word.empty()) return false;
  const std::string ex = Cut(w[0]);
  const std::string co = Cut(w[1]);
  char text[kCodeSize] = {};
  switch (w.size()) {
    case 2: {
      char type;
      if (ex == "FOREX") type = co.rfind("USD", 0) == 0 ? 'X' : Holds(co, "USD") ? 'I' : 'C';
      else type = Holds(co, "(") || Holds(co, "TN") ? 'Y' : 'P';
      std::snprintf(text, sizeof(text), "%s|%c|%s|", ex.c_str(), type, co.c_str());
      break;
    }
    case 3: {
      const std::string& k = w[2];
      const std::size_t slash = k.find('/');
      if (Holds(co, "&") || slash != std::string::npos) {
        const char type = Holds(co, "&") ? 'M' : 'S';
        if (slash != std::string::npos) {
          std::snprintf(text, sizeof(text), "%s|%c|%s|%s|%s", ex.c_str(), type, co.c_str(),
                        Cut(k.substr(0, slash)).c_str(), Cut(k.substr(slash + 1)).c_str());
        } else {
          std::snprintf(text, sizeof(text), "%s|%c|%s|%s", ex.c_str(), type, co.c_str(), Cut(k).c_str());
        }
        break;
      }
      char type = 'F';
      if (k == "INDEX" || k == "MAIN" || k == "NEARBY" || k == "SUMO") type = 'Z';
      else if (co == "INDEX" || co == "FUNDS" || ex == "SSE" || ex == "SZSE") type = 'T';
      std::snprintf(text, sizeof(text), "%s|%c|%s|%s", ex.c_str(), type, co.c_str(), Cut(k).c_str());
      break;
    }
    case 4:
      std::snprintf(text, sizeof(text), "%s|O|%s|%s%c%s", ex.c_str(), co.c_str(), Cut(w[2]).c_str(), FlagOf(w[3]),
                    Cut(w[3].substr(1)).c_str());
      break;
    case 5: {
      const std::string c1 = Cut(w[2]);
      const char f1 = FlagOf(w[3]);
      const std::string rest = w[3].substr(1);
      const std::size_t slash = rest.find('/');
      const std::string s1 = slash == std::string::npos ? "" : Cut(rest.substr(0, slash));
      const std::string c2 = slash == std::string::npos ? "" : Cut(rest.substr(slash + 1));
      const char f2 = FlagOf(w[4]);
      const std::string s2 = Cut(w[4].substr(1));
      const char type = TwoLegType(c1, f1, s1, c2, f2, s2);
      if (type == '\0') return false;
      std::snprintf(text, sizeof(text), "%s|%c|%s|%s%c%s|%s%c%s", ex.c_str(), type, co.c_str(), c1.c_str(), f1,
                    s1.c_str(), c2.c_str(), f2, s2.c_str());
      break;
    }
  }
  std::memcpy(out, text, sizeof(text));
  return true;
}

bool IsLme(const char* exchangeNo) { return exchangeNo && std::strcmp(exchangeNo, "LME") == 0; }

bool HasOffset(char coverMode) { return coverMode == 'C' || coverMode == 'T'; }

bool IsComboCommodity(char commodityType) {
  switch (commodityType) {
    case 'D': case 'E': case 'G': case 'M': case 'S': case 'U':
      return true;
    default:
      return false;
  }
}

void TOrderReq::Init() {
  std::memset(static_cast<korvane::TOrderInsertReq*>(this), 0, sizeof(korvane::TOrderInsertReq));
  OrderWay = 'U';
  OrderType = 'U';
  ValidType = 'N';
  Direct = 'N';
  Offset = 'N';
  Hedge = 'N';
  Offset2 = 'N';
  Hedge2 = 'N';
  TriggerMode = 'N';
  TriggerCondition = 'N';
  StrategyType = 'N';
  AddOneIsValid = 'D';
  ForceClose = 'N';
  ReqFlag6 = 'N';
  ReqFlag7 = 'N';
}

}  // namespace autoorder
