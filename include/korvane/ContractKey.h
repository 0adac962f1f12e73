// The two forms in which every trading component names a contract: the fixed
// 69-byte contract key inside plug-in records and the contract text
// ("ZCE|F|AP|605") inside pipe records and displays, with the conversions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

inline constexpr std::size_t kContractTextSize = 101;  // TContractNo: 100 characters + NUL
using TContractNo = char[kContractTextSize];

#pragma pack(push, 1)
struct TContractKey {
  char ExchangeNo[11];
  char CommodityType;  // key letter
  char CommodityNo[11];
  char ContractNo1[11];
  char StrikePrice1[11];
  char CallOrPutFlag1;  // 'C', 'P' or 'N'
  char ContractNo2[11];
  char StrikePrice2[11];
  char CallOrPutFlag2;
};
static_assert(sizeof(TContractKey) == 69);

// Leading part of the trade hub's order request.
struct TContractSignKey {
  char Sign[21];
  TContractKey Key;
};
static_assert(sizeof(TContractSignKey) == 90);

// The single-leg key: the first 46 bytes of TContractKey.
struct TLegKey {
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
  char ContractNo1[11];
  char StrikePrice1[11];
  char CallOrPutFlag1;
};
static_assert(sizeof(TLegKey) == 46);

// Leading part of the hub's fill and position records.
struct TLegSignKey {
  char Sign[21];
  TLegKey Key;
};
static_assert(sizeof(TLegSignKey) == 67);
#pragma pack(pop)

// Commodity-type letters: the text letter (in contract texts) and the key
// letter (in TContractKey::CommodityType) differ for some types.
char CommodityTypeFromText(char textLetter);
char CommodityTypeToText(char keyLetter);

// Fields of a contract text split at '|'. "A||B" gives A, "", B; "A|B|" gives
// A, B (an empty remainder ends the list).
std::vector<std::string> SplitContractText(std::string_view text);

// Splits an option leg such as "2109C3000" at the first 'C' (or, without one,
// the first 'P'): contract, flag, strike, each part cut to 10 characters.
// False and nothing written when neither letter occurs.
bool SplitOptionText(std::string_view text, char (&contract)[11], char& flag, char (&strike)[11]);

// Text to key. The key is zeroed first, the sign cut to 20 characters, the
// flags set to 'N'; fields that the text lacks stay empty and every field is
// cut to its room. Pass texts read from records bounded by their field.
void ContractTextToKey(std::string_view sign, std::string_view text, TContractSignKey& out);
void ContractTextToLegKey(std::string_view sign, std::string_view text, TLegSignKey& out);

// The same on the bare keys (the sign is not part of a contract text).
void ContractTextToKey(std::string_view text, TContractKey& out);
void ContractTextToLegKey(std::string_view text, TLegKey& out);
std::string ContractKeyText(const TContractKey& key);
std::string LegKeyText(const TLegKey& key);

// Key to text. The key's text fields are read only within their own bytes,
// so a key without terminators still gives a bounded text. The output is
// always zero-terminated and cut to the room given (101 bytes for a
// contract text).
void ContractKeyToText(const TContractSignKey& key, char* out, std::size_t outSize);
void LegKeyToText(const TLegSignKey& key, char* out, std::size_t outSize);
inline void ContractKeyToText(const TContractSignKey& key, char (&out)[kContractTextSize]) {
  ContractKeyToText(key, out, kContractTextSize);
}
inline void LegKeyToText(const TLegSignKey& key, char (&out)[kContractTextSize]) {
  LegKeyToText(key, out, kContractTextSize);
}

// Convenience forms returning the text.
std::string ContractKeyText(const TContractSignKey& key);
std::string LegKeyText(const TLegSignKey& key);

}  // namespace korvane
