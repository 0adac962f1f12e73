// The click-trading plug-ins' rules for contract texts and keys (ClickTrader,
// TradeViews): texts split at '|' without a trailing empty part, option legs
// split at the later of their first 'C' and first 'P', and keys filled by
// commodity type. ContractKey.h's routines follow other rules; call these
// qualified (common::ContractTextToKey), since both take a TContractKey.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "korvane/ContractKey.h"

namespace korvane::common {

#pragma pack(push, 1)
struct TCommodityKey {
  char ExchangeNo[11];
  char CommodityType;
  char CommodityNo[11];
};
static_assert(sizeof(TCommodityKey) == 23);
#pragma pack(pop)

// Parts between '|': "A||B|" gives A, "", B; an empty text no parts.
std::vector<std::string> SplitByBar(std::string_view text);
// The same rule at any separator.
std::vector<std::string> SplitAtChar(std::string_view text, char separator);
// The same at line feeds.
std::vector<std::wstring> SplitLines(std::wstring_view text);
// false, outputs untouched, when the text holds neither 'C' nor 'P'.
bool SplitOptionText(std::string_view text, char (&contract)[11], char& flag, char (&strike)[11]);
void CommodityTextToKey(std::string_view text, TCommodityKey& out);
void ContractTextToKey(std::string_view text, TContractKey& out);
// At most 100 characters; empty for type R, "Unknown Contract:%c" for an
// unknown type.
std::string ContractKeyToText(const TContractKey& key);
// The type letter (part 1), 'N' for a text of fewer than three parts.
char ContractTypeOf(std::string_view text);

}  // namespace korvane::common
