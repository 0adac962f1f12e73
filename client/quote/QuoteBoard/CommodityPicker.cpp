/*
 * Lets the user edit one plate's rows in a contract-selection pop-up. Show fills the tree, the
 * middle list and the right list; from then on the pop-up's events arrive in OnEvent, which picks
 * the method to run. selection_ mirrors the right list, so adding, removing, moving and clearing
 * must change both. Contracts travel through the pop-up as entry addresses, spreads as code texts.
 * Accept reads the right list back, checks its contracts against selection_ and stores the result
 * in the plate.
 */
#include "CommodityPicker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ContractText.h"
#include "PlateDialogs.h"
#include "PlateManager.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"
#include "platform/FieldText.h"

namespace quoteboard {
namespace {

// Language texts.
constexpr int kTitle = 5, kLocalSpreads = 110, kOtherExchanges = 117, kSpreadExchange = 121, kSpreadSuffix = 122,
              kDelayedMarkets = 124, kSimulated = 135;
constexpr int kPage = 1024;           // ClientLink's lists are read in pages of this many
constexpr std::size_t kMaxAll = 500;  // "add all" stops at this many rows

// The order here is the order in the tree: BuildTree walks this list before it asks ClientLink for
// all exchanges.
const char* const kTopExchanges[] = {"SPD",  "ZCE",  "SHFE", "DCE",  "CFFEX", "INE", "GFEX",
                                     "SGE",  "SSE",  "SZSE", "CBOT", "CME",   "COMEX", "NYMEX",
                                     "HKEX", "ICUS", "ICEU", "LME",  "EUREX", "SGX"};
// BuildTree leaves these out of its general pass and adds them at the very end, on the first
// level.
const char* const kIndexExchanges[] = {"CHN", "CCI", "TVCI", "TVFI"};
// Places for SpreadSortText. SGE and SZSE share place 6, so their spreads are ordered among each
// other by type letter and code.
const std::pair<const char*, int> kSpreadExchangeOrder[] = {{"ZCE", 0},   {"DCE", 1},  {"SHFE", 2}, {"INE", 3},
                                                             {"CFFEX", 4}, {"GFEX", 5}, {"SGE", 6},  {"SZSE", 6}};

korvane::IClientLink* Link() { return Context().clientLink; }


// Widens byte by byte, which is right for plain ASCII codes only; names have to go through a
// decoder instead.
std::wstring Ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string CodeOf(const korvane::TContractEntry* c) { return c ? platform::FieldText(c->ContractNo, sizeof(c->ContractNo)) : ""; }

std::string CodeOf(const korvane::TCommodityEntry* c) {
  return c ? platform::FieldText(c->Core.CommodityNo, sizeof(c->Core.CommodityNo)) : "";
}

std::string ItemCode(const korvane::SelContractItem& item) { return platform::FieldText(item.Code, sizeof(item.Code)); }

std::wstring ItemText(const korvane::SelContractItem& item) {
  char16_t text[101];  // the record's field is not aligned for char16_t
  std::memcpy(text, item.Text, sizeof(text));
  // Forces an end at the last place, so the loop below stops even when the field holds no
  // terminator.
  text[100] = 0;
  std::wstring out;
  for (const char16_t* p = text; *p; ++p) out += wchar_t(*p);
  return out;
}

// The short name of a contract or spread code, else the code itself.
std::wstring ShortName(const std::string& code) {
  wchar_t name[101] = {};
  if (GetContractNameW(code.c_str(), name) && name[0]) return name;
  return Ascii(code);
}

// A contract is its commodity's main contract when the commodity's virtual
// main contract ("EXCH|Z|COMM|MAIN") resolves to it.
bool IsMainContract(const korvane::TContractEntry* contract) {
  korvane::IClientLink* link = Link();
  const std::string code = CodeOf(contract);
  // The first three bars; once one is missing, the later ones are npos too. In "ZCE|F|SR|501" they
  // stand at 3, 5 and 8, which makes the virtual code "ZCE|Z|SR|MAIN".
  const std::size_t a = code.find('|'), b = a == std::string::npos ? a : code.find('|', a + 1);
  const std::size_t c = b == std::string::npos ? b : code.find('|', b + 1);
  if (!link || c == std::string::npos) return false;
  const std::string virtualCode = code.substr(0, a) + "|Z|" + code.substr(b + 1, c - b - 1) + "|MAIN";
  const korvane::TContractEntry* main = link->GetVirtualContract(virtualCode.c_str());
  // Compared by address first and then by code, so a second entry object with the same code counts
  // as well.
  return main && (main == contract || CodeOf(main) == code);
}

// AddListItem and AddChosenItem take this flag in the argument that carries the code for a spread.
// An item's Code is therefore a contract code only when the item is a spread.
const char* MainFlag(const korvane::TContractEntry* contract) { return IsMainContract(contract) ? "1" : "0"; }

// An empty code is refused before the call, since ListLocalSpreads uses the empty text to begin a
// listing.
bool SpreadKnown(const std::string& code) {
  korvane::TSpreadDefEntry record{};
  return !code.empty() && Link() && Link()->GetSpreadDefs(code.c_str(), &record, 1, false, 'S') > 0;
}

const korvane::TExchangeEntry* FindExchange(const std::string& code) {
  const korvane::TExchangeEntry* out[1] = {};
  return Link() && Link()->GetExchanges(code.c_str(), out, 1, false) > 0 ? out[0] : nullptr;
}

bool HasCommodities(const std::string& exchange) { return Link() && Link()->GetCommodityCount(exchange.c_str()) >= 1; }

int TypeMask(const std::string& commodity) { return Link() ? Link()->GetCommodityTypeMask(commodity.c_str()) : 0; }

// The type letter after the first '|' of a code; 0 without one.
char TypeLetter(const std::string& code) {
  const std::size_t bar = code.find('|');
  return bar != std::string::npos && bar + 1 < code.size() ? code[bar + 1] : 0;
}

// Drops the last part: "ZCE|F|SR|501" gives "ZCE|F|SR", and a text without a bar comes back whole.
std::string CommodityOfCode(const std::string& code) {
  const std::size_t last = code.rfind('|');
  return last == std::string::npos ? code : code.substr(0, last);
}

PlateRow OrdinaryRow(const korvane::TContractEntry* contract, std::size_t index) {
  PlateRow row{};
  row.Contract = contract;
  row.Index = index;
  return row;
}

// Contract stays null, so the code is all that identifies such a row.
PlateRow SpreadRow(const std::string& code, std::size_t index) {
  PlateRow row{};
  CopyKey(row.SpreadCode, sizeof(row.SpreadCode), code);
  row.IsSpread = 1;
  row.Index = index;
  return row;
}

std::string RowCode(const PlateRow& row) {
  return row.IsSpread ? platform::FieldText(row.SpreadCode, sizeof(row.SpreadCode))
                      : CodeOf(static_cast<const korvane::TContractEntry*>(row.Contract));
}

// The checked (or all) items of a list: count first, then the items.
template <class Get>
std::vector<korvane::SelContractItem> Items(Get get) {
  const int count = std::max(0, get(nullptr, 0));
  std::vector<korvane::SelContractItem> items(static_cast<std::size_t>(count));
  if (count == 0) return items;
  // The second call may report another number than the first. The clamp keeps it within the
  // buffer, and resize drops the entries that were not filled.
  const int got = std::clamp(get(items.data(), count), 0, count);
  items.resize(static_cast<std::size_t>(got));
  return items;
}

}  // namespace

std::string CommodityPicker::SpreadSortText(const korvane::TCommodityEntry& commodity) {
  const auto* leg = static_cast<const korvane::TCommodityEntry*>(commodity.Related[0]);
  if (!leg) return {};
  std::string exchange = leg->Exchange ? platform::FieldText(leg->Exchange->Info.ExchangeNo, sizeof(leg->Exchange->Info.ExchangeNo))
                                       : CodeOf(leg).substr(0, CodeOf(leg).find('|'));
  // An exchange outside the table is placed by its first byte. CME gives 67, and because the keys
  // are compared as text, "67$" still follows "6$": the '$' sorts before the digits.
  int order = exchange.empty() ? 0 : static_cast<unsigned char>(exchange[0]);
  for (const auto& [code, place] : kSpreadExchangeOrder)
    if (exchange == code) order = place;
  const char type = commodity.Core.CommodityType;
  char text[64];
  // A commodity of type 's' whose first leg is on DCE gets "1$0$" followed by its code; type 'm'
  // on the same exchange gets "1$1$" and so comes later.
  std::snprintf(text, sizeof(text), "%d$%d$%s", order, type == 's' ? 0 : type == 'm' ? 1 : 2, CodeOf(&commodity).c_str());
  return text;
}

// Without FuncPanels popup_ stays null. Show and DoModal check for that; the private methods do
// not, as they run only from Show or from an event of this very pop-up.
CommodityPicker::CommodityPicker(PlateInfo* plate, VLForm* owner) : plate_(plate) {
  if (korvane::IFuncFactory* panels = Context().funcPanels) popup_ = panels->CreateContractSel(owner);
}

void CommodityPicker::Show() {
  if (!popup_) return;
  popup_->SetTitle(Text(kTitle));
  BuildTree();
  popup_->EndTree();
  FillMiddle();
  FillRight();
  // Registered last, so nothing the pop-up raises while its lists are being filled reaches
  // OnEvent.
  popup_->SetEventCallback(this, &CommodityPicker::OnEvent);
}

void CommodityPicker::DoModal() {
  if (popup_) popup_->ShowModal();
}

// ---- The tree ------------------------------------------------------------------

void CommodityPicker::AddExchange(const korvane::TExchangeEntry* exchange, int level) {
  const std::string code = platform::FieldText(exchange->Info.ExchangeNo, sizeof(exchange->Info.ExchangeNo));
  std::wstring text;
  if (code == "SPD") {
    text = Text(kSpreadExchange);
  } else {
    // strnlen keeps the read inside the field even when the name fills it without a terminator.
    text = korvane::common::Utf8ToWideString(
        std::string_view(exchange->Info.ExchangeName, strnlen(exchange->Info.ExchangeName, sizeof(exchange->Info.ExchangeName))));
    ILangPack* lang = Context().langPack;
    // For language id 1033 the name stands alone; for the others, and without LangPack, the code
    // follows it.
    if (!lang || lang->GetLangId() != 1033) text += L" " + Ascii(code);
  }
  popup_->AddTreeNode(text.c_str(), code.c_str(), level);
  // A node is given only a level and no parent, so the commodities must be added directly after
  // their exchange, one level deeper.
  AddCommodities(code, level + 1);
}

void CommodityPicker::AddCommodities(const std::string& exchange, int level) {
  korvane::IClientLink* link = Link();
  if (!link) return;
  // SPD comes from the top list at level 1, hence the fixed 2. The node is added before the
  // commodities are read, so it is there even when SPD has none.
  if (exchange == "SPD") popup_->AddTreeNode(Text(kLocalSpreads), localSpreadRoot_, 2);
  std::vector<const korvane::TCommodityEntry*> list(kPage);
  const int n = std::clamp(link->GetCommodities(exchange.c_str(), nullptr, list.data(), kPage, true), 0, kPage);
  list.resize(static_cast<std::size_t>(n));
  // Null entries go before the sort and the loop below, which dereference each pointer.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  if (exchange == "SPD") {
    std::vector<std::pair<std::string, const korvane::TCommodityEntry*>> keyed;
    for (const auto* c : list) keyed.emplace_back(SpreadSortText(*c), c);
    // Testing for empty keys first keeps this a valid strict order: a filled key comes before an
    // empty one, and two empty keys count as equal, so the stable sort leaves them as they came.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      if (a.first.empty() != b.first.empty()) return b.first.empty();
      return !a.first.empty() && a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
  }
  const bool codesOnly = popup_->GetShowCodes();
  for (const korvane::TCommodityEntry* c : list) {
    const std::string code = CodeOf(c);
    const char type = c->Core.CommodityType;
    // Dropping codes without a bar here also means that the rfind below finds one.
    if (type == 'D' || type == 'G' || code.find('|') == std::string::npos) continue;
    const int flags = TypeMask(code);
    // Type 'F' is shown whatever the mask says, 'Z' needs bit 1 clear, and the others need both 1
    // and 8 clear. A mask of 8 therefore hides an 'S' commodity but keeps a 'Z' one.
    const bool shown = type == 'F' || (type == 'Z' ? (flags & 1) == 0 : (flags & 9) == 0);
    if (!shown) continue;
    std::wstring text;
    if (codesOnly) {
      text = Ascii(code);
    } else {
      char joined[61];
      // Only the last part of the code follows the name: "ZCE|F|SR" contributes "SR".
      std::snprintf(joined, sizeof(joined), "%s %s", platform::FieldText(c->Core.Name, sizeof(c->Core.Name)).c_str(),
                    code.substr(code.rfind('|') + 1).c_str());
      text = korvane::common::Utf8ToWideString(joined);
    }
    popup_->AddTreeNode(text.c_str(), code.c_str(), level);
  }
}

// Only appends nodes and leaves EndTree to the caller; Show and event 12 both call it right
// afterwards.
void CommodityPicker::BuildTree() {
  korvane::IClientLink* link = Link();
  if (!link) return;
  // Exchanges placed by the first pass, so that the general pass does not show them twice.
  std::vector<std::string> seen;
  for (const char* code : kTopExchanges) {
    const korvane::TExchangeEntry* exchange = FindExchange(code);
    if (!exchange) continue;
    const bool selfSpread = plate_ && plate_->IsSelfSpread;
    // SPD may be without commodities when the plate is a self-spread one, because AddCommodities
    // puts the local spread node under it in any case.
    if (!HasCommodities(code) && !(std::strcmp(code, "SPD") == 0 && selfSpread)) continue;
    seen.emplace_back(code);
    AddExchange(exchange, 1);
  }
  // When this is false, ordinary exchanges outside the top list are skipped; delayed ones still
  // get their group.
  const bool all = link->IsAllExchange() != 0;
  if (all) popup_->AddTreeNode(Text(kOtherExchanges), otherExchangeRoot_, 1);
  std::vector<const korvane::TExchangeEntry*> exchanges(128);
  const int n = std::clamp(link->GetExchanges(nullptr, exchanges.data(), 128, true), 0, 128);
  std::vector<std::string> delayed;
  auto isIndex = [](const std::string& code) {
    return std::any_of(std::begin(kIndexExchanges), std::end(kIndexExchanges), [&](const char* x) { return code == x; });
  };
  for (int i = 0; i < n; ++i) {
    if (!exchanges[i]) continue;
    const std::string code = platform::FieldText(exchanges[i]->Info.ExchangeNo, sizeof(exchanges[i]->Info.ExchangeNo));
    if (isIndex(code) || std::find(seen.begin(), seen.end(), code) != seen.end() || !HasCommodities(code)) continue;
    // Delayed exchanges are held back until the loop ends. Added here, they would land among the
    // nodes of the other group instead of under their own root.
    if (code.find('*') != std::string::npos)
      delayed.push_back(code);
    else if (all)
      AddExchange(exchanges[i], 2);
  }
  if (!delayed.empty()) {
    popup_->AddTreeNode(Text(kDelayedMarkets), delayedMarketRoot_, 1);
    for (const std::string& code : delayed)
      if (const korvane::TExchangeEntry* exchange = FindExchange(code); exchange && HasCommodities(code))
        AddExchange(exchange, 2);
  }
  for (const char* code : kIndexExchanges)
    if (const korvane::TExchangeEntry* exchange = FindExchange(code); exchange && HasCommodities(code))
      AddExchange(exchange, 1);
}

// ---- The middle list -------------------------------------------------------------

int CommodityPicker::ListContracts(const std::string& commodity) {
  korvane::IClientLink* link = Link();
  if (!link) return 0;
  int listed = 0;
  std::string from;
  std::vector<const korvane::TContractEntry*> page(kPage);
  // Each round continues from the last code listed, and a page that is not full ends the loop.
  // With 2500 contracts the rounds bring 1024, 1024 and 452.
  for (;;) {
    const int n = std::clamp(link->GetContracts(commodity.c_str(), from.empty() ? nullptr : from.c_str(), page.data(),
                                                kPage, true),
                             0, kPage);
    for (int i = 0; i < n; ++i) {
      if (!page[i]) continue;
      const std::string code = CodeOf(page[i]);
      // The entry's address becomes the item's value, and AddItems and UpdateStatus cast it back
      // to a pointer. The entries must therefore stay alive as long as the pop-up shows them.
      popup_->AddListItem(ShortName(code).c_str(), reinterpret_cast<std::uint64_t>(page[i]), MainFlag(page[i]));
      ++listed;
      from = code;
    }
    // An empty start code after a full page would ask for the first page again, so the loop stops
    // there too.
    if (n < kPage || from.empty()) break;
  }
  return listed;
}

int CommodityPicker::ListLocalSpreads() {
  korvane::IClientLink* link = Link();
  if (!link) return 0;
  int listed = 0;
  std::string from;
  std::vector<korvane::TSpreadDefEntry> page(kPage);
  for (;;) {
    const int n = std::clamp(link->GetSpreadDefs(from.c_str(), page.data(), kPage, true, 'S'), 0, kPage);
    for (int i = 0; i < n; ++i) {
      const std::string code = platform::FieldText(page[i].Code, sizeof(page[i].Code));
      const std::wstring text = ShortName(code) + Text(kSpreadSuffix);
      // The value 0 tells AddItems that there is no contract behind the item and that its code
      // makes a spread row.
      popup_->AddListItem(text.c_str(), 0, code.c_str());
      ++listed;
      from = code;
    }
    if (n < kPage || from.empty()) break;
  }
  return listed;
}

void CommodityPicker::FillMiddle() {
  popup_->ClearList();
  char data[101] = {}, parent[101] = {};
  int level = 0;
  int listed = 0;
  // First-level nodes are exchanges or group roots and have no contracts of their own, so the
  // middle list stays empty for them.
  if (popup_->GetSelectedNode(data, sizeof(data), &level) && level != 1) {
    data[sizeof(data) - 1] = 0;
    const std::string item = data;
    if (!popup_->GetParentKey(parent, sizeof(parent))) parent[0] = 0;
    parent[sizeof(parent) - 1] = 0;
    // The nodes right below these two roots are exchanges as well, not commodities; their
    // commodities sit one level deeper and have the exchange as parent.
    if (std::strcmp(parent, otherExchangeRoot_) != 0 && std::strcmp(parent, delayedMarketRoot_) != 0) {
      const int tab = popup_->GetTab();
      const std::size_t bar = item.find('|');
      if (tab == 2 || tab == 4 || tab == 8 || tab == 16 || tab == 32) {
        if (bar != std::string::npos && bar + 1 < item.size()) {
          std::string kind = item;
          // These tabs keep the commodity but swap its type letter: with tab 4, "ZCE|F|SR" becomes
          // "ZCE|S|SR", and the contracts of that code are listed.
          kind[bar + 1] = tab == 2 ? 'O' : tab == 4 ? 'S' : tab == 8 ? 'Z' : tab == 16 ? 'A' : 'B';
          listed = ListContracts(kind);
        }
      } else if (item == localSpreadRoot_) {
        listed = ListLocalSpreads();
      } else {
        const char type = TypeLetter(item);
        // With any other tab the commodity decides instead: M, P and T have fixed tabs, and the
        // rest hand over their type mask.
        popup_->SetTab(type == 'M' ? 64 : type == 'P' ? 256 : type == 'T' ? 128 : TypeMask(item));
        listed = ListContracts(item);
      }
    }
  }
  if (listed > 0) popup_->SelectListItem(0);
}

// ---- The right list --------------------------------------------------------------

void CommodityPicker::AddChosen(const PlateRow& row) {
  // Writes to the pop-up only. FillRight appends the row to selection_ itself, and
  // MoveCheckedToTop calls this for rows that selection_ already holds.
  const std::string code = RowCode(row);
  if (row.IsSpread) {
    popup_->AddChosenItem(ShortName(code).c_str(), 0, code.c_str(), true);
  } else {
    const auto* contract = static_cast<const korvane::TContractEntry*>(row.Contract);
    popup_->AddChosenItem(ShortName(code).c_str(), reinterpret_cast<std::uint64_t>(contract), MainFlag(contract), false);
  }
}

void CommodityPicker::FillRight() {
  popup_->ClearChosen();
  if (!plate_) return;
  for (const PlateRow& row : plate_->Rows) {
    // A spread that ClientLink does not know and a row without a contract do not reach the right
    // list, so they also leave the plate once Accept stores that list.
    if (row.IsSpread && !SpreadKnown(RowCode(row))) continue;
    if (!row.IsSpread && !row.Contract) continue;
    AddChosen(row);
    // Appends without emptying selection_ first, which relies on Show running once per picker.
    selection_.push_back(row);
  }
}

// "SPD|m|X" gives "SPD". A node without a bar, such as the local spread root, comes back whole,
// because substr takes npos as "to the end".
bool CommodityPicker::SelectedRoot(std::string* root) {
  char data[101] = {};
  int level = 0;
  if (!popup_->GetSelectedNode(data, sizeof(data), &level)) return false;
  data[sizeof(data) - 1] = 0;
  *root = data;
  *root = root->substr(0, root->find('|'));
  return true;
}

// Below these roots an item may be a spread without a contract, which AddItems has to allow for.
bool CommodityPicker::IsSpreadRoot(const std::string& root) const { return root == localSpreadRoot_ || root == "SPD"; }

bool CommodityPicker::InSelection(const PlateRow& row) const {
  return std::any_of(selection_.begin(), selection_.end(), [&](const PlateRow& r) { return SameRow(r, row); });
}

void CommodityPicker::AddItems(bool all) {
  std::string root;
  if (!SelectedRoot(&root)) return;
  const std::vector<korvane::SelContractItem> items =
      all ? Items([&](korvane::SelContractItem* out, int max) { return popup_->GetListItems(out, max); })
          : Items([&](korvane::SelContractItem* out, int max) { return popup_->GetSelectedListItems(out, max); });
  if (items.empty()) return;
  // A copy, because the loop appends to selection_. "Add all" looks for duplicates among the rows
  // held before it began, while adding checked items compares with the growing selection_.
  const std::vector<PlateRow> before = selection_;
  auto held = [&](const std::vector<PlateRow>& rows, const std::string& code) {
    return std::any_of(rows.begin(), rows.end(), [&](const PlateRow& r) { return RowCode(r) == code; });
  };
  std::vector<int> added;
  for (const korvane::SelContractItem& item : items) {
    // The limit counts the rows already held: with 480 in the list, at most 20 more are added.
    // Adding checked items has no such limit.
    if (all && selection_.size() >= kMaxAll) break;
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(item.Value);
    const std::vector<PlateRow>& against = all ? before : selection_;
    PlateRow row{};
    if (!IsSpreadRoot(root)) {
      if (!contract) continue;
      row = OrdinaryRow(contract, selection_.size());
      if (std::any_of(against.begin(), against.end(), [&](const PlateRow& r) { return SameRow(r, row); })) continue;
    } else {
      // Under a spread root the item's value decides: an address gives an ordinary row, zero a
      // spread row made from the code. Both kinds are then compared by code.
      row = contract ? OrdinaryRow(contract, selection_.size()) : SpreadRow(ItemCode(item), selection_.size());
      if (RowCode(row).empty() || held(against, RowCode(row))) continue;
    }
    const std::wstring text = ItemText(item);
    const std::string code = row.IsSpread ? RowCode(row) : MainFlag(contract);
    popup_->AddChosenItem(text.c_str(), row.IsSpread ? 0 : item.Value, code.c_str(), row.IsSpread != 0);
    // Taken before the push_back, so it is the index the new row is about to get, in selection_
    // and equally in the right list.
    added.push_back(static_cast<int>(selection_.size()));
    selection_.push_back(row);
  }
  if (!all && !added.empty()) popup_->SelectChosenItems(added.data(), static_cast<int>(added.size()));
}

// The selection rows a right-list item stands for: spreads by code, others
// by contract.
static bool Matches(const PlateRow& row, const korvane::SelContractItem& item) {
  if (item.IsSpread) return row.IsSpread && RowCode(row) == ItemCode(item);
  // A contract also matches by code, for the case that row and item hold different addresses for
  // it.
  const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(item.Value);
  return !row.IsSpread && contract &&
         (row.Contract == contract || RowCode(row) == CodeOf(contract));
}

void CommodityPicker::RemoveChecked() {
  const auto checked =
      Items([&](korvane::SelContractItem* out, int max) { return popup_->GetSelectedChosenItems(out, max); });
  for (const korvane::SelContractItem& item : checked)
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [&](const PlateRow& r) { return Matches(r, item); }),
                     selection_.end());
  // Comes last, because the checked items have to be read while the pop-up still holds them.
  popup_->RemoveSelectedChosen();
}

void CommodityPicker::MoveCheckedToTop() {
  const auto checked =
      Items([&](korvane::SelContractItem* out, int max) { return popup_->GetSelectedChosenItems(out, max); });
  // Collected in the order the pop-up reports them: from A B C D with C and D checked, the list
  // becomes C D A B.
  std::vector<PlateRow> moved;
  for (const korvane::SelContractItem& item : checked) {
    for (auto it = selection_.begin(); it != selection_.end();) {
      if (Matches(*it, item)) {
        moved.push_back(*it);
        it = selection_.erase(it);
      } else {
        ++it;
      }
    }
  }
  selection_.insert(selection_.begin(), moved.begin(), moved.end());
  popup_->ClearChosen();
  for (const PlateRow& row : selection_) AddChosen(row);
  // Rebuilding the right list replaced its items, so the moved rows, now at 0 to size - 1, are
  // selected anew.
  std::vector<int> first(moved.size());
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<int>(i);
  if (!first.empty()) popup_->SelectChosenItems(first.data(), static_cast<int>(first.size()));
}

void CommodityPicker::Accept() {
  if (!plate_) return;
  const auto items = Items([&](korvane::SelContractItem* out, int max) { return popup_->GetChosenItems(out, max); });
  // Order and content come from the pop-up's list, not from selection_. Taking rows.size() as
  // index numbers the kept rows without a gap when an item is left out.
  std::vector<PlateRow> rows;
  for (const korvane::SelContractItem& item : items) {
    if (item.IsSpread) {
      rows.push_back(SpreadRow(ItemCode(item), rows.size()));
      continue;
    }
    // Only contracts this picker listed: the value is an address it handed out.
    const auto found = std::find_if(selection_.begin(), selection_.end(), [&](const PlateRow& r) { return Matches(r, item); });
    if (found == selection_.end()) {
      Log("plate editor: a chosen item that was never listed is left out");
      continue;
    }
    // The pointer is taken from the picker's own row, not from the value the item brought back.
    rows.push_back(OrdinaryRow(static_cast<const korvane::TContractEntry*>(found->Contract), rows.size()));
  }
  // An empty right list is stored too and leaves the plate without rows.
  plate_->Rows = std::move(rows);
  plate_->SaveRows();
}

void CommodityPicker::UpdateStatus() {
  std::string root;
  if (popup_->GetCurrentListIndex() < 0 || !SelectedRoot(&root)) {
    popup_->SetStatusText(L"");
    return;
  }
  const auto checked = Items([&](korvane::SelContractItem* out, int max) { return popup_->GetSelectedListItems(out, max); });
  // With nothing checked, the earlier status text stays.
  if (checked.empty()) return;
  const korvane::SelContractItem& item = checked.front();
  const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(item.Value);
  // A spread item without a contract entry gets its commodity from its own code, minus the last
  // part.
  const std::string commodity = contract && contract->Commodity ? CodeOf(contract->Commodity) : CommodityOfCode(ItemCode(item));
  const bool simulated = Link() && Link()->IsOutsideQuoteRights(commodity.c_str()) != 0;
  // Stays empty for an item outside the spread roots that is not simulated, which clears the
  // status line.
  std::wstring status;
  if (IsSpreadRoot(root) || simulated) {
    status = ItemText(item);
    if (simulated) status += L"(" + std::wstring(Text(kSimulated)) + L")";
  }
  popup_->SetStatusText(status.c_str());
}

void CommodityPicker::OnEvent(void* data, korvane::ISelContract* popup, int event) {
  auto* self = static_cast<CommodityPicker*>(data);
  // data is the picker given to SetEventCallback; an event that comes from another pop-up is
  // ignored.
  if (!self || !popup || popup != self->popup_) return;
  switch (event) {
    case 0:
    case 13:
      // The list is refilled before the status is renewed, because the status describes an item of
      // that list.
      self->FillMiddle();
      self->UpdateStatus();
      break;
    case 8:
      self->UpdateStatus();
      break;
    case 1:
      self->Accept();
      break;
    case 2:
    case 6:
      self->AddItems(false);
      break;
    case 3:
    case 7:
      self->RemoveChecked();
      break;
    case 4:
      self->AddItems(true);
      break;
    case 5:
      // Both sides are emptied together; the plate keeps its rows until event 1 arrives.
      self->selection_.clear();
      popup->ClearChosen();
      break;
    case 11:
      self->MoveCheckedToTop();
      break;
    case 12:
      // AddCommodities asks GetShowCodes again on this pass, so the rebuilt nodes follow the
      // current setting.
      self->BuildTree();
      popup->EndTree();
      break;
    default:
      break;
  }
}

}  // namespace quoteboard
