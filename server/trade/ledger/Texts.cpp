/*
 * Turns contract keys, prices and one-character codes into the texts, or the numeric text ids,
 * that stand for them, and tests values against filter lists. The contract functions switch on the
 * commodity type to decide which key fields take part and how they are joined. The id functions
 * look a character up in a constant table, where 0 means that no text is known. No function
 * changes shared state, so calls need no order among themselves.
 */
#include "Texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include <platform/Codepage.h>

namespace tradeledger {

namespace {

// A field may fill its array with no terminator, so the read is bounded by the array size.
template <size_t N>
std::string F(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which bytes above 127 become where
  // char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int Lookup(const std::map<char, int>& table, char c) {
  auto it = table.find(c);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

std::string SpreadPositionContractText(const TLegKey& key) {
  switch (key.CommodityType) {
    case 'F': case 'G': case 'Y':
      return F(key.CommodityNo) + F(key.ContractNo1);
    case 'O':
      // An option key with no contract stands for the whole commodity: "SR" gives "SRO".
      if (key.ContractNo1[0] == '\0') return F(key.CommodityNo) + "O";
      return F(key.CommodityNo) + F(key.ContractNo1) + std::string(1, key.CallOrPutFlag1) + F(key.StrikePrice1);
    default:
      return {};
  }
}

std::string PositionContractText(const TLegKey& key) {
  switch (key.CommodityType) {
    case 'F': case 'G': case 'Y':
      return F(key.CommodityNo) + F(key.ContractNo1);
    case 'O': {
      // Example: "SR", "405", 'C' and "6000" give "SR405C6000". A zero flag is left out, so no
      // zero byte gets into the text.
      std::string text = F(key.CommodityNo) + F(key.ContractNo1);
      if (key.CallOrPutFlag1 != '\0') text += key.CallOrPutFlag1;
      return text + F(key.StrikePrice1);
    }
    default:
      return {};
  }
}

std::string OrderContractText(const TContractKey& key) {
  const std::string commodity = F(key.CommodityNo), contract = F(key.ContractNo1), contract2 = F(key.ContractNo2);
  auto flag = [](char c) { return c != '\0' ? std::string(1, c) : std::string(); };
  switch (key.CommodityType) {
    case 'C': case 'D': case 'F': case 'G': case 'I': case 'Y': case 'c':
      return commodity + contract;
    case 'T':
      return contract;
    case 'O':
      return commodity + contract + flag(key.CallOrPutFlag1) + F(key.StrikePrice1);
    case 'm':
      // The commodity is written once, before the first contract: "CU", "2405" and "2406" give
      // "CU2405|2406".
      return commodity + contract + "|" + contract2;
    case 'J':
      return commodity + contract + "|" + contract;
    case 'd': case 'e': case 'g': case 'l': case 'r': case 'u':
      return commodity + contract + flag(key.CallOrPutFlag1) + F(key.StrikePrice1) + "|" + contract2 +
             flag(key.CallOrPutFlag2) + F(key.StrikePrice2);
    default:
      return {};
  }
}

std::string ContractKeyText(const TContractKey& key) {
  const std::string head = F(key.ExchangeNo) + "|" + std::string(1, key.CommodityType) + "|" + F(key.CommodityNo) + "|";
  const std::string contract = F(key.ContractNo1), contract2 = F(key.ContractNo2);
  auto flag = [](char c) { return c != '\0' ? std::string(1, c) : std::string(); };
  switch (key.CommodityType) {
    case 'C': case 'D': case 'G': case 'I': case 'T': case 'Y':
      // For these types the key ends after the commodity, with its closing bar, and the contract
      // numbers do not take part.
      return head;
    case 'P':
      return {};
    case 'F': case 'Z':
      return head + contract;
    case 'O':
      return head + contract + flag(key.CallOrPutFlag1) + F(key.StrikePrice1);
    case 'c':
      // The second contract is added when it differs, so a key that repeats the same contract
      // equals one with a single contract.
      if (contract2 == contract) return head + contract;
      return head + contract + "|" + contract2;
    case 'm':
      return head + contract + "|" + contract2;
    case 'd': case 'e': case 'g': case 'u':
      return head + contract + flag(key.CallOrPutFlag1) + F(key.StrikePrice1) + "|" + contract2 +
             flag(key.CallOrPutFlag2) + F(key.StrikePrice2);
    default: {
      char text[32];
      std::snprintf(text, sizeof(text), "Unknown Contract:%c", key.CommodityType);
      return text;
    }
  }
}

bool InList(const std::string& list, const std::string& value) {
  if (list.empty()) return true;
  // Carets around the value force a whole-entry match: "CU" is found in "^AL^CU^" but not in
  // "^CUX^". Case is ignored, and an empty list lets everything through.
  return Lower(list).find(Lower("^" + value + "^")) != std::string::npos;
}

bool CharInList(const std::string& list, char c) {
  if (list.empty()) return true;
  if (c == '\0') return false;
  // Unlike InList this respects case, since codes such as 'g' and 'G' are distinct. A zero
  // character passes an empty list alone.
  return list.find(std::string("^") + c + "^") != std::string::npos;
}

std::string StopLossPricesText(const double (&prices)[4]) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += "/";
    // Zero, negative and vanishingly small prices count as unset: 3500, 0, 3450.5, 0 gives
    // "3500.00/--/3450.50/--".
    if (prices[i] > 1e-10) {
      char buffer[64];
      std::snprintf(buffer, sizeof(buffer), "%0.2f", prices[i]);
      text += buffer;
    } else {
      text += "--";
    }
  }
  return text;
}

std::wstring PriceText(korvane::IVornApi* feed, const korvane::TCommodity* commodity, double price, bool thousands,
                       char kind) {
  if (feed == nullptr) return {};
  int precision = 2;
  int denominator = 1;
  if (commodity != nullptr) {
    precision = commodity->Core.Precision;
    // The kind adds decimals to the commodity's own: with precision 2, kinds 'A' and 'C' print 4.
    // Without a commodity the defaults of 2 decimals and denominator 1 stay.
    if (kind == 'A' || kind == 'C') precision += 2;
    if (kind == 'S' && (commodity->Core.CommodityType == 'N' || commodity->Core.CommodityType == 'U')) precision += 1;
    denominator = commodity->Core.Denominator > 0 ? commodity->Core.Denominator : 1;
  }
  char out[128] = {};
  feed->FormatPrice(price, precision, denominator, out, sizeof(out), thousands ? 1 : 0);
  // Forces an end to the text before ToWide reads it, even if the call filled the whole buffer.
  out[sizeof(out) - 1] = '\0';
  return platform::ToWide(out);
}

int OrderStateTextId(char state, char second) {
  static const std::map<char, int> kTable = {
      {'N', 562}, {'0', 563}, {'1', 564}, {'2', 565}, {'3', 567}, {'4', 568}, {'5', 569}, {'6', 570},
      {'7', 571}, {'8', 572}, {'9', 573}, {'A', 574}, {'B', 575}, {'C', 576}, {'D', 577}, {'E', 578},
      {'F', 579}, {'G', 580}, {'H', 581}, {'I', 582},
  };
  // The second character matters just for state '2', where 'P' selects 566, the id the table
  // skips.
  if (state == '2' && second == 'P') return 566;
  return Lookup(kTable, state);
}

int HedgeTextId(char hedge, const char* exchange) {
  // For 'T' the exchange decides: "CFFEX" gives 561, while another or a null exchange gives 557.
  // The comparison includes the terminator, so a longer name that begins with CFFEX does not
  // match.
  if (hedge == 'T') return exchange != nullptr && std::strncmp(exchange, "CFFEX", 11) == 0 ? 561 : 557;
  static const std::map<char, int> kTable = {{'B', 558}, {'S', 559}, {'M', 560}, {'N', 505}};
  return Lookup(kTable, hedge);
}

int OrderWayTextId(char way) {
  // Case matters in the keys: 'U' is 215 but 'u' is 242.
  static const std::map<char, int> kTable = {
      {'U', 215}, {'A', 216}, {'P', 218}, {'M', 220}, {'C', 221}, {'D', 222}, {'S', 223}, {'e', 224}, {'a', 225},
      {'c', 226}, {'R', 227}, {'H', 229}, {'V', 230}, {'L', 231}, {'B', 233}, {'F', 234}, {'t', 238}, {'s', 239},
      {'o', 240}, {'Y', 241}, {'u', 242}, {'l', 245}, {'d', 246}, {'m', 247}, {'G', 248}, {'q', 250}, {'g', 251},
      {'i', 252}, {'k', 253}, {'n', 254}, {'v', 255}, {'K', 256}, {'p', 257}, {'w', 258}, {'O', 259},
  };
  return Lookup(kTable, way);
}

int CodeTextVId(char c) {
  static const std::map<char, int> kTable = {
      {'U', 646}, {'1', 647}, {'2', 648}, {'3', 649}, {'4', 650}, {'5', 651}, {'6', 652}, {'7', 653},
      {'8', 654}, {'9', 655}, {'A', 656}, {'B', 657}, {'C', 658}, {'D', 659}, {'F', 660}, {'G', 661},
  };
  return Lookup(kTable, c);
}

int CodeTextLId(char c) {
  static const std::map<char, int> kTable = {{'L', 592}, {'B', 593}, {'A', 594}, {'N', 562}};
  return Lookup(kTable, c);
}

int CodeTextGId(char c) {
  static const std::map<char, int> kTable = {{'g', 586}, {'G', 587}, {'l', 588}, {'L', 589}, {'N', 562}};
  return Lookup(kTable, c);
}

int CodeTextPId(char c) {
  // The same letter has different ids from table to table: 'L' is 726 here, 592 in CodeTextLId,
  // 589 in CodeTextGId and 712 in CodeTextMId, so the functions cannot stand in for each other.
  static const std::map<char, int> kTable = {
      {'N', 562}, {'P', 583}, {'A', 584}, {'C', 585}, {'E', 721}, {'F', 722},
      {'G', 723}, {'H', 724}, {'S', 725}, {'L', 726}, {'R', 727}, {'B', 728},
  };
  return Lookup(kTable, c);
}

int CodeTextMId(char c) {
  static const std::map<char, int> kTable = {{'L', 712}, {'M', 713}, {'Q', 714}, {'A', 718}, {'m', 719}};
  return Lookup(kTable, c);
}

}  // namespace tradeledger
