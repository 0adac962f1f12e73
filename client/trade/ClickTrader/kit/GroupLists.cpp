/*
 * Lists what a trading site's group can trade: its exchanges, then the commodities of one
 * exchange, and makes the text a commodity is shown with. Both lists ask ClientLink for a count,
 * size a flat buffer of fixed-width codes by it, fetch the codes and put them in order. The
 * results depend on the client link in the shared globals; without it nothing is listed.
 */
#include "GroupLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "KitContractKey.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace clicktrader {
namespace {

// The position in this table is the display rank, so moving an entry reorders the lists. Codes are
// compared whole and case-sensitively.
constexpr const char* kExchangeOrder[] = {"ZCE",   "DCE",  "SHFE", "INE",  "CFFEX", "SSE",  "SZSE",
                                          "SGE",   "CBOT", "CME",  "COMEX", "NYMEX", "ICUS", "ICEU",
                                          "HKEX",  "LME",  "EUREX", "SGX", "TOCOM"};

std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

std::wstring KindTag(int n) { return TMouseLang::GetText("SelfDefine", n); }

}  // namespace

// With the tag "Option", type O turns code CF and name Cotton into "CF[Cotton Option]", while the
// name "Cotton Option" is left as it is. Plain texts of types D and G end in one and two spaces,
// which matters to anything comparing them.
std::wstring CommodityNodeText(char type, const std::wstring& code, const std::wstring& name) {
  auto tagged = [&](int n) { return code + L"[" + name + L" " + KindTag(n) + L"]"; };
  auto plain = [&](const wchar_t* tail) { return code + L"[" + name + L"]" + tail; };
  auto has = [&](int n) {
    const std::wstring tag = KindTag(n);
    // An empty tag would be found in every name, so it is ruled out first.
    return !tag.empty() && name.find(tag) != std::wstring::npos;
  };
  switch (type) {
    case 'S':
    case 'M': return (has(13) || has(14)) ? plain(L"") : tagged(13);
    case 'O': return has(15) ? plain(L"") : tagged(15);
    case 'D': return has(16) ? plain(L" ") : tagged(16);
    case 'G': return has(17) ? plain(L"  ") : tagged(17);
    // Combinations E and U carry no tag of their own: the plain form.
    case 'E':
    case 'U': return plain(L"");
    default: return plain(L"");
  }
}

void ListGroupExchanges(const char* group, std::vector<std::string>& out) {
  out.clear();
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  const int n = link->GetTrade3151Count(group);
  if (n <= 0) return;
  std::vector<char> codes(std::size_t(n) * 11, 0);
  // The clamp keeps the loop inside the buffer if the call reports a failure as a negative number
  // or more rows than asked for.
  const int got = std::clamp(link->GetTrade3151Codes(group, "", codes.data(), n, true), 0, n);
  std::vector<std::size_t> known;
  std::vector<std::string> others;
  for (int i = 0; i < got; ++i) {
    const std::string code = Bounded(&codes[std::size_t(i) * 11], 11);
    const auto at = std::find_if(std::begin(kExchangeOrder), std::end(kExchangeOrder),
                                 [&](const char* e) { return code == e; });
    if (at != std::end(kExchangeOrder)) known.push_back(std::size_t(at - std::begin(kExchangeOrder)));
    else others.push_back(code);
  }
  // Sorting the ranks sorts the exchanges: SHFE, XYZ, ZCE come out as ZCE, SHFE, XYZ.
  std::sort(known.begin(), known.end());
  for (std::size_t position : known) out.emplace_back(kExchangeOrder[position]);
  out.insert(out.end(), others.begin(), others.end());
}

void ListGroupCommodities(const char* exchange, const char* group, std::vector<TCommodityItem>& out) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  const int n = link->GetTrade3153Count(group, exchange);
  if (n <= 0) return;
  std::vector<char> codes(std::size_t(n) * 21, 0);
  const int got = std::clamp(link->GetTrade3153Items(group, exchange, "", codes.data(), n, true), 0, n);
  for (int i = 0; i < got; ++i) {
    const std::string code = Bounded(&codes[std::size_t(i) * 21], 21);
    const korvane::TCommodityEntry* commodity = nullptr;
    if (link->GetCommodities(exchange, code.c_str(), &commodity, 1, false) != 1 || commodity == nullptr) continue;
    TCommodityItem item;
    item.commodity = commodity;
    // A type outside the order table keeps the empty key (sorts first).
    FormatIdKey(item);
    out.push_back(item);
  }
  // The sort covers entries already in the list from earlier calls too; equal keys keep their
  // order.
  std::stable_sort(out.begin(), out.end(), [](const TCommodityItem& a, const TCommodityItem& b) {
    return std::memcmp(a.sortKey, b.sortKey, sizeof a.sortKey) < 0;
  });
}

}  // namespace clicktrader
