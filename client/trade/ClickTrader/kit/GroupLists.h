// The exchanges of a trading site's group in the fixed display order, and
// the commodities of one exchange in their type order: what the contract
// lists, the contract selector and the commodity pickers are filled from.
#pragma once
#include <string>
#include <vector>

namespace korvane {
struct TCommodityEntry;
}

namespace clicktrader {

struct TCommodityItem {
  const korvane::TCommodityEntry* commodity = nullptr;
  char sortKey[20] = {};  // "%s$%c": commodity code, type order letter
};

// The group's exchange codes: those of the display table in its order, then
// the others as ClientLink gave them. Cleared first; empty without ClientLink.
void ListGroupExchanges(const char* group, std::vector<std::string>& out);
// The group's commodities of one exchange that ClientLink knows, appended
// and sorted by sort key (bytes as unsigned).
void ListGroupCommodities(const char* exchange, const char* group, std::vector<TCommodityItem>& out);

// The type order letter of a commodity type (P A, Y B, F C, S D, M E, O F,
// U G, E H, D I, G J), 0 for other types.
char CommodityOrderLetter(char type);
// Writes "%s$%c" of a commodity's code and order letter into key[20]; a type
// outside the order table leaves key as it is.
void FormatCommoditySortKey(const korvane::TCommodityEntry& commodity, char* key);

// A commodity's node text in the choosers: "code[name]", the name tagged
// with the kind ("SelfDefine" 13 spread, 15 option, 16 and 17 combinations)
// unless it already says so.
std::wstring CommodityNodeText(char type, const std::wstring& code, const std::wstring& name);

}  // namespace clicktrader
