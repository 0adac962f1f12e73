// The exchanges of a trading site's group in the fixed display order, and
// the commodities of one exchange in their type order: what the contract
// lists, the contract selector and the commodity pickers are filled from.
#pragma once
#include <string>
#include <vector>

#include "Helpers.h"

namespace clicktrader {

// A group commodity with its sort key (FormatIdKey).
using TCommodityItem = TCommodityListEntry;

// The group's exchange codes: those of the display table in its order, then
// the others as ClientLink gave them. Cleared first; empty without ClientLink.
void ListGroupExchanges(const char* group, std::vector<std::string>& out);
// The group's commodities of one exchange that ClientLink knows, appended
// and sorted by sort key (bytes as unsigned).
void ListGroupCommodities(const char* exchange, const char* group, std::vector<TCommodityItem>& out);

// A commodity's node text in the choosers: "code[name]", the name tagged
// with the kind ("SelfDefine" 13 spread, 15 option, 16 and 17 combinations)
// unless it already says so.
std::wstring CommodityNodeText(char type, const std::wstring& code, const std::wstring& name);

}  // namespace clicktrader
