/*
 * Drives a contract selection dialog with a tree of exchanges and commodities, a list of contracts
 * and a pane of chosen keys. Run fills all three, then OnEvent answers the dialog's events until
 * the modal loop ends. Tree keys carry the control flow: ShowNodeItems decides from the selected
 * node's key, its level and its parent's key what to list. The chosen keys are held twice, in
 * chosen_ and in the dialog's pane, and the methods that change one change the other as well. The
 * caller's vector is rewritten on event 1 alone, from the pane.
 */
#include "SpreadPicker.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "CellText.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"

namespace tradeviews {

namespace {

// These are the keys of tree nodes that stand for no exchange or commodity. ShowNodeItems and
// UnderSpreadNode compare against them, so the keys given to AddTreeNode must be these same
// constants.
constexpr const char* kLocalSpread = "Local Spread";
constexpr const char* kOtherExchange = "Other Exchange";
constexpr const char* kDelayedMarket = "Delayed Market";

// The order here is the order in the tree. Exchanges in neither table follow in the order the link
// returns them.
constexpr const char* kFirstExchanges[] = {"SPD",  "ZCE",  "DCE",   "SHFE",  "INE",  "CFFEX", "SSE",
                                           "SZSE", "SGE",  "CBOT",  "CME",   "COMEX", "NYMEX", "ICUS",
                                           "ICEU", "HKEX", "LME",   "EUREX", "SGX",  "TOCOM"};
constexpr const char* kOtherExchanges[] = {"ASX", "BMD", "KRX", "EURONEXT", "ICCA", "ICSG",
                                           "TFEX", "OSE", "DGCX", "DME",     "TERVANIC"};
// Page size for the link's reads. A page with fewer entries is taken as the last one, so the
// buffer size and the value compared with must stay equal.
constexpr int kReadLimit = 1024;
constexpr int kExchangeLimit = 128;

template <std::size_t N>
bool PickerListed(const char* const (&codes)[N], const std::string& code) {
  return std::any_of(std::begin(codes), std::end(codes), [&](const char* c) { return code == c; });
}

// Sorting rank of an exchange: 0 to 5 for the six listed, otherwise the code's first byte, so LME
// ranks 76, after them. An empty code ranks 0.
int SpreadExchangeOrder(const std::string& code) {
  static const char* const kOrder[] = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SGE"};
  for (int i = 0; i < 6; ++i)
    if (code == kOrder[i]) return i;
  return code.empty() ? 0 : static_cast<unsigned char>(code[0]);
}

// The field has a fixed size and may fill it without a terminator, so the length is bounded before
// the conversion.
std::wstring PickerUtf8(const char* text, std::size_t size) {
  std::wstring out;
  Utf8ToWstring(std::string(text, strnlen(text, size)).c_str(), out);
  return out;
}

std::wstring PickerGbk(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }

// ClientLink's short name of a key (GBK), empty without one.
std::wstring PickerShortName(const std::string& key) {
  korvane::IClientLink* link = TradeLink();
  char out[102] = {};
  if (link == nullptr || link->GetContractShortCode(key.c_str(), out) <= 0) return {};
  return PickerGbk(std::string(out, strnlen(out, 101)));
}

// The entry returned counts only if its code equals the one asked for, so a different exchange is
// treated as not found.
const korvane::TExchangeEntry* FindExchange(const std::string& code) {
  korvane::IClientLink* link = TradeLink();
  const korvane::TExchangeEntry* found = nullptr;
  if (link == nullptr || link->GetExchanges(code.c_str(), &found, 1, false) != 1 || found == nullptr) return nullptr;
  return FieldText(found->Info.ExchangeNo) == code ? found : nullptr;
}

int CommodityCount(const std::string& code) {
  korvane::IClientLink* link = TradeLink();
  return link != nullptr ? link->GetCommodityCount(code.c_str()) : 0;
}

// The kind letter after a key's first "|", 0 without one.
char KindLetter(const std::string& key) {
  // For a key such as ZCE|O|SR this gives 'O'. A key that ends right after the bar gives 0, as
  // does one without a bar.
  const std::size_t bar = key.find('|');
  return bar != std::string::npos && bar + 1 < key.size() ? key[bar + 1] : '\0';
}

std::wstring KindSuffix(char kind) {
  static const struct {
    char kind;
    int text;
  } kSuffixes[] = {{'F', 265}, {'O', 266}, {'Z', 267}, {'S', 268}, {'M', 269}, {'P', 270}};
  for (const auto& s : kSuffixes)
    if (s.kind == kind) return GetDisplayLang().SelfDefineText(s.text);
  return {};
}

// The exchange a spread commodity's first leg belongs to ("" without one).
std::string LegExchangeOf(const korvane::TCommodityEntry* c) {
  const auto* leg = static_cast<const korvane::TCommodityEntry*>(c->Related[0]);
  if (leg == nullptr || leg->Exchange == nullptr) return {};
  return FieldText(leg->Exchange->Info.ExchangeNo);
}

// An item's UTF-16 text.
std::wstring PickerItemText(const korvane::SelContractItem& item) {
  std::wstring out;
  for (std::size_t i = 0; i < sizeof item.Text / sizeof item.Text[0] && item.Text[i] != 0; ++i)
    out += wchar_t(item.Text[i]);
  return out;
}

}  // namespace

// The result is held by reference, so the caller's vector has to outlive this object. It supplies
// the initial choice and receives the final one.
SpreadPicker::SpreadPicker(korvane::ISelContract* dialog, std::vector<std::string>& result)
    : dialog_(dialog), result_(result) {}

// The tree comes first because ShowNodeItems reads its selected node. The callback is installed
// after the panes are filled, so OnEvent does not run during that work, and it is removed after
// the modal loop so that the dialog keeps no pointer to this object.
void SpreadPicker::Run(const wchar_t* title) {
  if (dialog_ == nullptr) return;
  dialog_->SetTitle(title != nullptr ? title : L"");
  FillTree();
  dialog_->EndTree();
  ShowNodeItems();
  LoadChosen();
  dialog_->SetEventCallback(this, &SpreadPicker::EventThunk);
  dialog_->ShowModal();
  dialog_->SetEventCallback(nullptr, nullptr);
}

void SpreadPicker::EventThunk(void* data, korvane::ISelContract* dialog, int event) {
  if (data == nullptr || dialog == nullptr) return;
  static_cast<SpreadPicker*>(data)->OnEvent(event);
}

// Events 0 and 13 list the selected node again, while 8 refreshes just the hint. Event 1 stores
// the choice; if it does not arrive, the caller's vector stays as it was. Event 12 builds the tree
// anew, and AddCommodities then reads the show-codes setting again.
void SpreadPicker::OnEvent(int code) {
  switch (code) {
    case 0:
    case 13:
      ShowNodeItems();
      UpdateHint();
      return;
    case 8: UpdateHint(); return;
    case 1: {
      result_.clear();
      // Taken from the pane and not from chosen_, so the result has the order the user sees.
      for (const korvane::SelContractItem& item : Items(true, false)) result_.push_back(KeyOf(item));
      return;
    }
    case 2:
    case 6: AddChosen(); return;
    case 3:
    case 7: RemoveChosen(); return;
    case 4: AddAllChosen(); return;
    case 5:
      chosen_.clear();
      dialog_->ClearChosen();
      return;
    case 11: MoveChosenToTop(); return;
    case 12:
      FillTree();
      dialog_->EndTree();
      return;
    default: return;
  }
}

// ---- The tree --------------------------------------------------------------------------

void SpreadPicker::FillTree() {
  // Adds the exchanges in four sections: the first table, the remaining ones, those with delayed
  // quotes under a group node, and the second table under another group node. Each exchange is
  // first counted with AddCommodities and then filled with a second call, because its node must be
  // added before its children and should not appear without any.
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || dialog_ == nullptr) return;
  const TDisplayLang& lang = GetDisplayLang();
  auto exchangeText = [&](const korvane::TExchangeEntry* e) {
    const std::string code = FieldText(e->Info.ExchangeNo);
    if (code == "SPD") return lang.SelfDefineText(259);
    return PickerGbk(code) + L"【" + PickerUtf8(e->Info.ExchangeName, sizeof e->Info.ExchangeName) + L"】";
  };
  std::set<std::string> placed;
  for (const char* code : kFirstExchanges) {
    const korvane::TExchangeEntry* e = FindExchange(code);
    if (e == nullptr) continue;
    // SPD is exempt from the count because it gets the local spread node even without commodities.
    if (std::strcmp(code, "SPD") != 0 && CommodityCount(code) < 1) continue;
    // Recorded before the count below, so an exchange whose commodities are all filtered out is
    // not tried again in the general loop.
    placed.insert(code);
    if (AddCommodities(code, 2, true) < 1) continue;
    dialog_->AddTreeNode(exchangeText(e).c_str(), code, 1);
    AddCommodities(code, 2, false);
  }
  const korvane::TExchangeEntry* all[kExchangeLimit] = {};
  const int n = link->GetExchanges("", all, kExchangeLimit, false);
  std::vector<const korvane::TExchangeEntry*> delayed;
  for (int i = 0; i < n; ++i) {
    if (all[i] == nullptr) continue;
    const std::string code = FieldText(all[i]->Info.ExchangeNo);
    if (PickerListed(kOtherExchanges, code) || placed.count(code) != 0 || CommodityCount(code) < 1) continue;
    // A '*' in the code marks an exchange for the delayed group, which is added after this loop.
    if (code.find('*') != std::string::npos) {
      delayed.push_back(all[i]);
      continue;
    }
    if (AddCommodities(code, 2, true) < 1) continue;
    dialog_->AddTreeNode(exchangeText(all[i]).c_str(), code.c_str(), 1);
    AddCommodities(code, 2, false);
  }
  int delayedCount = 0;
  // Counted over the whole group first, so the group node is left out when none of its exchanges
  // has anything to show.
  for (const korvane::TExchangeEntry* e : delayed) delayedCount += AddCommodities(FieldText(e->Info.ExchangeNo), 3, true);
  if (delayedCount > 0) {
    dialog_->AddTreeNode(lang.SelfDefineText(261).c_str(), kDelayedMarket, 1);
    for (const korvane::TExchangeEntry* e : delayed) {
      const std::string code = FieldText(e->Info.ExchangeNo);
      if (AddCommodities(code, 3, true) < 1) continue;
      dialog_->AddTreeNode(exchangeText(e).c_str(), code.c_str(), 2);
      AddCommodities(code, 3, false);
    }
  }
  std::vector<const korvane::TExchangeEntry*> others;
  for (const char* code : kOtherExchanges) {
    const korvane::TExchangeEntry* e = FindExchange(code);
    if (e != nullptr && CommodityCount(code) >= 1) others.push_back(e);
  }
  if (others.empty()) return;
  dialog_->AddTreeNode(lang.SelfDefineText(262).c_str(), kOtherExchange, 1);
  for (const korvane::TExchangeEntry* e : others) {
    const std::string code = FieldText(e->Info.ExchangeNo);
    // This code gets a node of its own at level 1 with commodities at level 2, while the others
    // sit at level 2 inside the group. It stands last in its table; earlier, its level 1 node
    // would come between the group node and later members.
    const bool root = code == "TERVANIC";
    if (AddCommodities(code, root ? 2 : 3, true) < 1) continue;
    dialog_->AddTreeNode(exchangeText(e).c_str(), code.c_str(), root ? 1 : 2);
    AddCommodities(code, root ? 2 : 3, false);
  }
}

// Returns how many commodities pass the filters and, unless countOnly is set, adds their nodes.
// Both modes run the same filters, so a count of 0 means that the second call would add nothing.
// Option series nodes are not counted.
int SpreadPicker::AddCommodities(const std::string& exchange, int level, bool countOnly) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return 0;
  const bool spd = exchange == "SPD";
  if (spd) {
    // The local spread node alone makes SPD worth showing, so the count is settled without reading
    // anything.
    if (countOnly) return 1;
    dialog_->AddTreeNode(GetDisplayLang().SelfDefineText(254).c_str(), kLocalSpread, 2);
  }
  std::vector<const korvane::TCommodityEntry*> list(kReadLimit, nullptr);
  // The clamp turns a negative result into an empty list and keeps the later resize within the
  // buffer.
  const int n = std::clamp(link->GetCommodities(exchange.c_str(), "", list.data(), kReadLimit, false), 0, kReadLimit);
  list.resize(std::size_t(n));
  std::erase(list, nullptr);
  if (spd) {
    // Builds a text key from exchange rank, type rank and commodity number, so the comparison goes
    // through them in that order. A commodity of type 's' whose first leg is on DCE gets a key
    // starting with 1$0$.
    auto sortKey = [](const korvane::TCommodityEntry* c) {
      const char type = c->Core.CommodityType;
      char key[160];
      std::snprintf(key, sizeof key, "%d$%d$%s", SpreadExchangeOrder(LegExchangeOf(c)),
                    type == 's' ? 0 : type == 'm' ? 1 : 2, FieldText(c->Core.CommodityNo).c_str());
      return std::string(key);
    };
    std::stable_sort(list.begin(), list.end(), [&](const korvane::TCommodityEntry* a, const korvane::TCommodityEntry* b) {
      if (LegExchangeOf(a).empty() || LegExchangeOf(b).empty())
        return FieldText(a->Core.CommodityNo) < FieldText(b->Core.CommodityNo);
      return sortKey(a) < sortKey(b);
    });
  }
  const bool showCodes = dialog_->GetShowCodes();
  int count = 0;
  for (const korvane::TCommodityEntry* c : list) {
    const char type = c->Core.CommodityType;
    if (type == 'D' || type == 'G') continue;
    const std::string key = FieldText(c->Core.CommodityNo);
    if (key.find('|') == std::string::npos) continue;
    const std::wstring name = PickerUtf8(c->Core.Name, sizeof c->Core.Name);
    if (name.size() > 60) continue;
    if (spd) {
      // A spread commodity with a "[" contract is left out.
      bool bracket = false;
      std::string from;
      bool next = false;
      // Reads page after page, each continuing from the last contract of the one before. It stops
      // at the first bracket found, at a short page, or when the last entry is null and leaves no
      // key to continue from. With 1300 contracts the first page holds 1024 and the second 276.
      for (;;) {
        std::vector<const korvane::TContractEntry*> contracts(kReadLimit, nullptr);
        const int got = std::clamp(link->GetContracts(key.c_str(), from.c_str(), contracts.data(), kReadLimit, next), 0,
                                   kReadLimit);
        for (int i = 0; i < got && !bracket; ++i)
          bracket = contracts[std::size_t(i)] != nullptr &&
                    std::strchr(contracts[std::size_t(i)]->ContractNo, '[') != nullptr;
        if (bracket || got < kReadLimit || contracts[std::size_t(got - 1)] == nullptr) break;
        from = FieldText(contracts[std::size_t(got - 1)]->ContractNo);
        next = true;
      }
      if (bracket) continue;
    }
    ++count;
    if (countOnly) continue;
    const std::wstring text = showCodes ? PickerGbk(key) : name + KindSuffix(KindLetter(key));
    dialog_->AddTreeNode(text.c_str(), key.c_str(), level);
    // Option commodities get one child node per series, a level deeper. ShowNodeItems recognises
    // such a child by the 'O' in its parent's key.
    if (KindLetter(key) != 'O') continue;
    std::vector<const korvane::TSeriesEntry*> series(kReadLimit, nullptr);
    const int s = std::clamp(link->GetOptionSeries(key.c_str(), "", series.data(), kReadLimit, false), 0, kReadLimit);
    for (int i = 0; i < s; ++i) {
      if (series[std::size_t(i)] == nullptr) continue;
      const std::string seriesKey = FieldText(series[std::size_t(i)]->SeriesNo);
      dialog_->AddTreeNode(SeriesText(seriesKey, GetDisplayGlobals().languageId).c_str(), seriesKey.c_str(), level + 1);
    }
  }
  return count;
}

// Shows the part after the last bar. For language 1033, US English, three or four characters
// ending in a valid month are turned round: 2501 becomes JAN25 and 501 becomes JAN5, each with a
// leading space. Anything else, such as month 13, is shown unchanged.
std::wstring SpreadPicker::SeriesText(const std::string& seriesKey, int languageId) {
  const std::size_t bar = seriesKey.rfind('|');
  const std::string part = bar == std::string::npos ? seriesKey : seriesKey.substr(bar + 1);
  if (languageId == 1033 && (part.size() == 3 || part.size() == 4)) {
    static const wchar_t* const kMonths[] = {L" JAN", L" FEB", L" MAR", L" APR", L" MAY", L" JUN",
                                             L" JUL", L" AUG", L" SEP", L" OCT", L" NOV", L" DEC"};
    const std::string month = part.substr(part.size() - 2);
    // Both characters are checked first because stoi throws when it finds no digit to convert.
    if (std::isdigit(static_cast<unsigned char>(month[0])) && std::isdigit(static_cast<unsigned char>(month[1]))) {
      const int m = std::stoi(month);
      if (m >= 1 && m <= 12) return kMonths[m - 1] + PickerGbk(part.substr(0, part.size() - 2));
    }
  }
  return PickerGbk(part);
}

// ---- The list --------------------------------------------------------------------------

void SpreadPicker::ShowNodeItems() {
  // Replaces the list with the contracts of the selected node. An exchange node lists its
  // commodities' contracts, a series node its calls and puts, the local spread node the user's
  // spreads, and other nodes the contracts of one commodity. Without a link or a selected node the
  // list stays empty.
  korvane::IClientLink* link = TradeLink();
  if (dialog_ == nullptr) return;
  dialog_->ClearList();
  char key[128] = {}, parent[128] = {};
  int level = 0;
  if (!dialog_->GetSelectedNode(key, sizeof key, &level)) key[0] = '\0';
  if (!dialog_->GetParentKey(parent, sizeof parent)) parent[0] = '\0';
  const std::string node = key, up = parent;
  if (link != nullptr && !node.empty()) {
    // Exchanges sit at level 1 or, inside the two group nodes, at level 2. The level alone would
    // not tell those apart from commodities.
    if (level == 1 || up == kOtherExchange || up == kDelayedMarket) {
      if (node == "SPD") ListUserSpreads();
      std::vector<const korvane::TCommodityEntry*> list(kReadLimit, nullptr);
      const int n = std::clamp(link->GetCommodities(node.c_str(), "", list.data(), kReadLimit, false), 0, kReadLimit);
      for (int i = 0; i < n; ++i) {
        const korvane::TCommodityEntry* c = list[std::size_t(i)];
        if (c == nullptr) continue;
        const char type = c->Core.CommodityType;
        const std::string commodity = FieldText(c->Core.CommodityNo);
        // Option commodities are left out of an exchange's list; their contracts are reached
        // through the series nodes.
        if (type == 'D' || type == 'G' || KindLetter(commodity) == 'O') continue;
        AddContractsOf(commodity);
      }
    } else if (KindLetter(up) == 'O') {
      std::vector<const korvane::TStrikeEntry*> pairs(kReadLimit, nullptr);
      const int n = std::clamp(link->GetOptionContractsByIndex(node.c_str(), 0, pairs.data(), kReadLimit, true), 0,
                               kReadLimit);
      for (int i = 0; i < n; ++i) {
        const korvane::TStrikeEntry* strike = pairs[std::size_t(i)];
        if (strike == nullptr) continue;
        // A strike can lack one side, so each is tested by itself. The call is listed before the
        // put.
        for (const korvane::TContractEntry* c : {strike->Call, strike->Put}) {
          if (c == nullptr) continue;
          const std::string code = FieldText(c->ContractNo);
          // The item's value carries the address of the contract entry, which KeyOf and UpdateHint
          // cast back. The entry therefore has to stay valid for as long as the item is in use.
          dialog_->AddListItem(PickerShortName(code).c_str(), std::uint64_t(reinterpret_cast<std::uintptr_t>(c)),
                               code.c_str());
        }
      }
    } else if (node == kLocalSpread) {
      ListUserSpreads();
    } else {
      AddContractsOf(node);
    }
  }
  if (dialog_->GetListItems(nullptr, 0) > 0) dialog_->SelectListItem(0);
}

// Appends to the list without clearing it, so ShowNodeItems can call it for one commodity after
// another.
void SpreadPicker::AddContractsOf(const std::string& commodity) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  std::string from;
  bool next = false;
  for (;;) {
    std::vector<const korvane::TContractEntry*> contracts(kReadLimit, nullptr);
    const int got =
        std::clamp(link->GetContracts(commodity.c_str(), from.c_str(), contracts.data(), kReadLimit, next), 0, kReadLimit);
    for (int i = 0; i < got; ++i) {
      const korvane::TContractEntry* c = contracts[std::size_t(i)];
      if (c == nullptr) continue;
      const std::string code = FieldText(c->ContractNo);
      dialog_->AddListItem(PickerShortName(code).c_str(), std::uint64_t(reinterpret_cast<std::uintptr_t>(c)),
                           code.c_str());
    }
    // The short-page test comes first: with got at 0 the index got - 1 would be out of range.
    if (got < kReadLimit || contracts[std::size_t(got - 1)] == nullptr) return;
    from = FieldText(contracts[std::size_t(got - 1)]->ContractNo);
    next = true;
  }
}

// These items have the value 0 because no contract entry stands behind them, so KeyOf takes their
// key from Code. Entries with an empty code or a bracket in it are skipped, but paging still
// continues from the page's last entry, listed or not.
void SpreadPicker::ListUserSpreads() {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  const std::wstring suffix = GetDisplayLang().SelfDefineText(264);
  std::string from;
  bool next = false;
  std::vector<korvane::TSpreadDefEntry> defs(kReadLimit);
  for (;;) {
    const int got = std::clamp(link->GetSpreadDefs(from.c_str(), defs.data(), kReadLimit, next, 'S'), 0, kReadLimit);
    for (int i = 0; i < got; ++i) {
      const std::string code = FieldText(defs[std::size_t(i)].Code);
      if (code.empty() || code.find('[') != std::string::npos) continue;
      std::wstring text = PickerShortName(code);
      if (text.empty()) text = PickerGbk(code);
      dialog_->AddListItem((text + suffix).c_str(), 0, code.c_str());
    }
    if (got < kReadLimit) return;
    from = FieldText(defs[std::size_t(got - 1)].Code);
    next = true;
  }
}

// True for the local spread node, for SPD itself and for its commodities, since the part before
// the first bar is compared. A key without a bar is compared whole.
bool SpreadPicker::UnderSpreadNode() const {
  char key[128] = {};
  int level = 0;
  if (!dialog_->GetSelectedNode(key, sizeof key, &level)) return false;
  const std::string node = key;
  return node == kLocalSpread || node.substr(0, node.find('|')) == "SPD";
}

// Describes the first selected row, or the current row when none is selected. Under a spread node
// the row's text is shown in any case; elsewhere it appears only for a contract outside the quote
// rights, with a note added.
void SpreadPicker::UpdateHint() {
  if (dialog_ == nullptr) return;
  const int current = dialog_->GetCurrentListIndex();
  if (current < 0) {
    dialog_->SetStatusText(L"");
    return;
  }
  std::vector<korvane::SelContractItem> items = Items(false, true);
  if (items.empty()) {
    std::vector<korvane::SelContractItem> all = Items(false, false);
    if (std::size_t(current) < all.size()) items.push_back(all[std::size_t(current)]);
  }
  if (items.empty()) {
    dialog_->SetStatusText(L"");
    return;
  }
  const korvane::SelContractItem& item = items.front();
  bool marked = false;
  korvane::IClientLink* link = TradeLink();
  // Only rows that carry a contract address can be checked for quote rights. Spread rows and rows
  // with the value 0 skip this, so the cast below is not applied to them.
  if (item.IsSpread == 0 && item.Value != 0 && link != nullptr) {
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(std::uintptr_t(item.Value));
    if (contract->Commodity != nullptr)
      marked = link->IsOutsideQuoteRights(FieldText(contract->Commodity->Core.CommodityNo).c_str()) != 0;
  }
  const std::wstring text = PickerItemText(item);
  const std::wstring composed = marked ? text + L"（" + GetDisplayLang().SelfDefineText(263) + L"）" : text;
  dialog_->SetStatusText(UnderSpreadNode() ? composed.c_str() : marked ? composed.c_str() : L"");
}

// ---- The chosen pane -------------------------------------------------------------------

std::string SpreadPicker::KeyOf(const korvane::SelContractItem& item) const {
  // A contract row gives the number from its entry; a spread row or one with the value 0 gives the
  // key stored in the item.
  if (item.IsSpread == 0 && item.Value != 0) {
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(std::uintptr_t(item.Value));
    return FieldText(contract->ContractNo);
  }
  return FieldText(item.Code);
}

std::vector<korvane::SelContractItem> SpreadPicker::Items(bool chosenPane, bool selectedOnly) const {
  std::vector<korvane::SelContractItem> out;
  if (dialog_ == nullptr) return out;
  auto count = [&](korvane::SelContractItem* buffer, int max) {
    if (chosenPane) return selectedOnly ? dialog_->GetSelectedChosenItems(buffer, max) : dialog_->GetChosenItems(buffer, max);
    return selectedOnly ? dialog_->GetSelectedListItems(buffer, max) : dialog_->GetListItems(buffer, max);
  };
  // Asks for the count with a null buffer, then fetches. The second call may return fewer items,
  // so the vector is cut to what was filled, and an error result leaves it empty.
  const int n = count(nullptr, 0);
  if (n <= 0) return out;
  out.resize(std::size_t(n));
  out.resize(std::size_t(std::clamp(count(out.data(), n), 0, n)));
  return out;
}

// Adds to chosen_ and the pane together; callers rule out unwanted duplicates first. Under a
// spread node the row is stored by key with the value 0, otherwise it keeps its contract address.
void SpreadPicker::AddChosenKey(const std::string& key, const korvane::SelContractItem& item, bool asKeyText) {
  chosen_.push_back(key);
  const std::wstring text = PickerItemText(item);
  if (asKeyText || item.Value == 0)
    dialog_->AddChosenItem(text.c_str(), 0, key.c_str(), true);
  else
    dialog_->AddChosenItem(text.c_str(), item.Value, key.c_str(), false);
}

// The caller supplies bare keys, so the rows are added with the value 0 and show the short name,
// or the key itself without one.
void SpreadPicker::LoadChosen() {
  if (dialog_ == nullptr) return;
  dialog_->ClearChosen();
  chosen_.clear();
  for (const std::string& key : result_) {
    std::wstring text = PickerShortName(key);
    if (text.empty()) text = PickerGbk(key);
    dialog_->AddChosenItem(text.c_str(), 0, key.c_str(), true);
    chosen_.push_back(key);
  }
}

void SpreadPicker::AddChosen() {
  if (dialog_ == nullptr) return;
  const bool keyText = UnderSpreadNode();
  // chosen_ grows within this loop, so a key that occurs twice in the selection is added once.
  for (const korvane::SelContractItem& item : Items(false, true)) {
    const std::string key = KeyOf(item);
    if (key.empty() || std::find(chosen_.begin(), chosen_.end(), key) != chosen_.end()) continue;
    AddChosenKey(key, item, keyText);
  }
}

void SpreadPicker::AddAllChosen() {
  if (dialog_ == nullptr) return;
  const bool keyText = UnderSpreadNode();
  const std::set<std::string> before(chosen_.begin(), chosen_.end());
  for (const korvane::SelContractItem& item : Items(false, false)) {
    // The limit applies to the whole pane, counting keys chosen earlier. The rows beyond it are
    // not added.
    if (chosen_.size() >= kAddAllLimit) return;
    const std::string key = KeyOf(item);
    if (key.empty() || before.count(key) != 0) continue;
    AddChosenKey(key, item, keyText);
  }
}

void SpreadPicker::RemoveChosen() {
  if (dialog_ == nullptr) return;
  // The keys are read while the rows are still selected; once the dialog has removed them, Items
  // could no longer return them.
  for (const korvane::SelContractItem& item : Items(true, true)) std::erase(chosen_, KeyOf(item));
  dialog_->RemoveSelectedChosen();
}

// Moves the selected keys to the front and keeps the relative order within both groups: with k1,
// k2, k3, k4 and the second and fourth selected, the result is k2, k4, k1, k3. The pane is rebuilt
// from keys, so the rows no longer carry contract addresses.
void SpreadPicker::MoveChosenToTop() {
  if (dialog_ == nullptr) return;
  std::vector<std::string> moved;
  for (const korvane::SelContractItem& item : Items(true, true)) {
    const std::string key = KeyOf(item);
    if (std::find(moved.begin(), moved.end(), key) == moved.end()) moved.push_back(key);
  }
  if (moved.empty()) return;
  std::vector<std::string> order = moved;
  for (const std::string& key : chosen_)
    if (std::find(moved.begin(), moved.end(), key) == moved.end()) order.push_back(key);
  chosen_.clear();
  dialog_->ClearChosen();
  for (const std::string& key : order) {
    std::wstring text = PickerShortName(key);
    if (text.empty()) text = PickerGbk(key);
    dialog_->AddChosenItem(text.c_str(), 0, key.c_str(), true);
    chosen_.push_back(key);
  }
  // The rebuild replaced the selected rows. The moved keys now fill the first rows, so indexes 0
  // to moved.size() - 1 select them again and the command can be repeated.
  std::vector<int> rows(moved.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
  dialog_->SelectChosenItems(rows.data(), int(rows.size()));
}

}  // namespace tradeviews
