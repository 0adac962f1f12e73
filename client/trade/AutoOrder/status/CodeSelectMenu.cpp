/*
 * Fills the contract selector dialog and keeps a list of the chosen codes beside it. Build loads
 * the tree, the contract list and the chosen list, then sets the callback; Run shows the dialog,
 * whose events reach the handlers through OnSelEvent. chosenCodes_ repeats the selector's chosen
 * list for finding duplicates and for reordering, so a change to one needs the same change to the
 * other. Confirm hands the owner the selector's items, not those codes. Contract items carry the
 * address of a ClientLink record as their value; items known by code alone carry 0.
 */
#include "CodeSelectMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "Globals.h"
#include "Texts.h"
#include "Utilities.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"

namespace autoorder {

namespace {

// The most entries asked for in one call. AddCommodityContracts goes on to further pages; the
// other readers take a single one.
constexpr int kPage = 1024;
constexpr std::size_t kMaxChosen = 500;
constexpr int kCodeBatch = 100;

const wchar_t* const kMonths[12] = {L" JAN", L" FEB", L" MAR", L" APR", L" MAY", L" JUN",
                                    L" JUL", L" AUG", L" SEP", L" OCT", L" NOV", L" DEC"};

// The letter after a key's first '|' (0 without one).
char TypeLetter(const char* key) {
  // For a key such as "AB|F|CD" this gives 'F'. A bar at the very end gives the terminator, which
  // is the same 0 as no bar.
  const char* bar = key != nullptr ? std::strchr(key, '|') : nullptr;
  return bar != nullptr ? bar[1] : 0;
}

std::wstring Cut(std::wstring text, std::size_t units) {
  if (text.size() > units) text.resize(units);
  return text;
}

// The fields have a fixed size and may be full without a terminator, so the read is bounded by the
// size.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

const korvane::TContractEntry* ContractRecord(const korvane::SelContractItem& item) {
  // The value is the record's address as AddListItem was given it, and 0 becomes null. The record
  // is borrowed and must live as long as the item does.
  return reinterpret_cast<const korvane::TContractEntry*>(static_cast<std::uintptr_t>(item.Value));
}

// The second half of reading a list: the caller first asks for the count with a null buffer, then
// this fetches the items. If fewer come back than were counted, the surplus is cut off, and a
// negative answer gives an empty list.
template <class T>
std::vector<T> Items(int count, const std::function<int(T*, int)>& get) {
  std::vector<T> out;
  if (count <= 0) return out;
  out.resize(std::size_t(count));
  out.resize(std::size_t(std::max(0, get(out.data(), count))));
  return out;
}

}  // namespace

std::wstring SeriesDisplayText(const char* seriesKey) {
  // Without a LangPack the language is 0, which gives the key's last part unchanged.
  ILangPack* lang = GetServices().langPack;
  return SeriesDisplayText(seriesKey, lang != nullptr ? lang->GetLangId() : 0);
}

std::wstring SeriesDisplayText(const char* seriesKey, int languageId) {
  if (seriesKey == nullptr) return L"";
  const char* bar = std::strrchr(seriesKey, '|');
  const std::string part = bar != nullptr ? bar + 1 : seriesKey;
  // 1033 is US English. There a last part of "2406" splits into year "24" and month "06" and
  // becomes " JUN24"; "406" becomes " JUN4". A part of another length stays as it is.
  if (languageId != 1033 || (part.size() != 3 && part.size() != 4)) return Utf8ToWString(part);
  const std::string year = part.substr(0, part.size() - 2), month = part.substr(part.size() - 2);
  std::wstring text;
  if (month[0] >= '0' && month[0] <= '9' && month[1] >= '0' && month[1] <= '9') {
    const int m = (month[0] - '0') * 10 + (month[1] - '0');
    // The range test keeps the index inside the twelve names, as two digits can also be 00 or 13
    // to 99.
    if (m >= 1 && m <= 12) text = kMonths[m - 1];
  }
  return text + Utf8ToWString(year);
}

std::string ItemContractText(const korvane::SelContractItem& item) {
  // A spread has no single contract record, so its code comes from the item itself. Other items
  // take theirs from the record, and without one the text is empty, which AddFromList skips.
  if (item.IsSpread != 0) return Field(item.Code, sizeof item.Code);
  const korvane::TContractEntry* record = ContractRecord(item);
  return record != nullptr ? Field(record->ContractNo, sizeof record->ContractNo) : std::string();
}

std::vector<std::string> ReadCodeLines(const std::string& path, int pieceChars) {
  std::vector<std::string> out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  std::vector<char> buffer(std::size_t(pieceChars) + 1);
  // Reads at most pieceChars characters at a time, so a longer line becomes several entries: with
  // 4, "ABCDEF" gives "ABCD" and "EF". A line of exactly 4 is followed by an empty entry for its
  // line end, which FillTree passes over.
  while (std::fgets(buffer.data(), pieceChars + 1, file) != nullptr) {
    std::string piece(buffer.data());
    // The line feed goes first, so that a carriage return before it is then the last character and
    // goes too.
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    out.push_back(piece);
  }
  std::fclose(file);
  return out;
}

std::string RadarExchangeFile(const std::string& folder) {
  const std::string root = FolderOrProgramFolder(folder);
  return root + "/config/DavevudiDezid.RadarExchange.pub";
}

CodeSelectMenu::CodeSelectMenu(VLForm* ownerForm, ICodeSelectSpi* owner, const std::string& folder)
    : owner_(owner), link_(GetServices().clientLink) {
  // Without FuncPanels the selector stays null; Build then returns false, and Run and OnSelEvent
  // do nothing.
  if (korvane::IFuncFactory* funcs = GetServices().funcPanels) selector_ = funcs->CreateContractSel(ownerForm);
  exchanges_ = ReadCodeLines(RadarExchangeFile(folder), 10);
}

// The selector belongs to FuncPanels; the lists are the menu's own.
CodeSelectMenu::~CodeSelectMenu() = default;

bool CodeSelectMenu::Build() {
  if (selector_ == nullptr) return false;
  selector_->SetTitle(GetLangText(1040));
  FillTree();
  selector_->EndTree();
  FillContractList();
  LoadChosen();
  // The callback comes last, so events raised while the lists are being filled do not reach a
  // half-built menu.
  selector_->SetEventCallback(this, &CodeSelectMenu::EventCallback);
  return true;
}

void CodeSelectMenu::Run() {
  if (selector_ != nullptr) selector_->ShowModal();
}

void CodeSelectMenu::EventCallback(void* data, korvane::ISelContract*, int event) {
  // The data pointer is the menu that Build passed along with this function.
  if (data != nullptr) static_cast<CodeSelectMenu*>(data)->OnSelEvent(event);
}

void CodeSelectMenu::OnSelEvent(int event) {
  if (selector_ == nullptr) return;
  switch (event) {
    case 0:
      // The list is filled before the status is worked out, because the status depends on the
      // list's current and selected items.
      FillContractList();
      UpdateStatus();
      break;
    case 1: Confirm(); break;
    case 2:
    case 6: AddSelected(); break;
    case 3:
    case 7: RemoveSelected(); break;
    case 4: AddAll(); break;
    case 5: ClearChosen(); break;
    case 8: UpdateStatus(); break;
    case 11: MoveSelectedToTop(); break;
    // Filling again reads GetShowCodes anew, so the nodes follow the display mode now set.
    case 12: FillTree(); break;
    default: break;
  }
}

// ---- The tree ----

void CodeSelectMenu::FillTree() {
  if (link_ == nullptr) return;
  for (const std::string& code : exchanges_) {
    if (code.empty() || code == "SPD") continue;
    const korvane::TExchangeEntry* exchange = nullptr;
    if (link_->GetExchanges(code.c_str(), &exchange, 1, false) <= 0 || exchange == nullptr) continue;
    // The lookup may answer with an entry other than the one asked for, so the code is compared
    // before the entry is used.
    if (Field(exchange->Info.ExchangeNo, sizeof exchange->Info.ExchangeNo) != code) continue;
    if (link_->GetCommodityCount(code.c_str()) == 0) continue;
    const std::wstring text = Cut(Utf8ToWString(code) + L"[" +
                                      DecodeName(exchange->Info.ExchangeName, sizeof exchange->Info.ExchangeName) + L"]",
                                  127);
    // The first pass just counts, so an exchange with nothing to show gets no node. The second
    // adds the commodities after the exchange's own node, since children follow their parent.
    if (AddCommodityNodes(code.c_str(), 2, false) == 0) continue;
    selector_->AddTreeNode(text.c_str(), code.c_str(), 1);
    AddCommodityNodes(code.c_str(), 2, true);
  }
}

int CodeSelectMenu::AddCommodityNodes(const char* exchange, int level, bool adding) {
  std::vector<const korvane::TCommodityEntry*> list(kPage);
  const int n = link_->GetCommodities(exchange, nullptr, list.data(), kPage, false);
  const bool codes = selector_->GetShowCodes();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const korvane::TCommodityEntry* c = list[std::size_t(i)];
    if (c == nullptr) continue;
    const char type = c->Core.CommodityType;
    // strchr also finds the terminator of its list, so type 0 would count as a match; the second
    // test lets such commodities through.
    if (std::strchr("DGsmySM", type) != nullptr && type != 0) continue;
    const std::string key = Field(c->Core.CommodityNo, sizeof c->Core.CommodityNo);
    if (key.find('|') == std::string::npos) continue;
    const char letter = TypeLetter(key.c_str());
    std::wstring text;
    if (codes) {
      text = Cut(Utf8ToWString(key), 60);
    } else {
      text = Cut(DecodeName(c->Core.Name, sizeof c->Core.Name), 60);
      if (text.empty()) continue;
      // The name is already cut to 60, so the text for the type is appended whole. Letters other
      // than these four add nothing.
      const unsigned suffix = letter == 'F' ? 1826 : letter == 'O' ? 42 : letter == 'P' ? 1829 : letter == 'Z' ? 1957 : 0;
      if (suffix != 0) text += GetLangText(suffix);
    }
    // Counted before the test of adding, so the counting pass and the adding pass accept the same
    // commodities.
    ++count;
    if (!adding) continue;
    selector_->AddTreeNode(text.c_str(), key.c_str(), level);
    // Series go one level below their option commodity, and just when names are shown; in code
    // mode the commodity is the lowest node.
    if (letter == 'O' && !codes) AddSeriesNodes(key.c_str(), level + 1);
  }
  return count;
}

void CodeSelectMenu::AddSeriesNodes(const char* commodity, int level) {
  std::vector<const korvane::TSeriesEntry*> list(kPage);
  const int n = link_->GetOptionSeries(commodity, nullptr, list.data(), kPage, false);
  for (int i = 0; i < n; ++i) {
    const korvane::TSeriesEntry* s = list[std::size_t(i)];
    if (s == nullptr) continue;
    const std::string key = Field(s->SeriesNo, sizeof s->SeriesNo);
    selector_->AddTreeNode(SeriesDisplayText(key.c_str()).c_str(), key.c_str(), level);
  }
}

// ---- The contract list ----

std::wstring CodeSelectMenu::ContractName(const char* code) const {
  bool found = false;
  std::wstring name = ContractDisplayName(link_, code, &found);
  // An unknown code gives an empty name, whatever text the lookup returned.
  return found ? Cut(name, 100) : std::wstring();
}

int CodeSelectMenu::AddCommodityContracts(const char* commodity) {
  std::vector<const korvane::TContractEntry*> page(kPage);
  std::string last;
  int added = 0;
  for (;;) {
    // The first call has no start code; later ones pass the last code read and set the final flag.
    // With 1500 contracts the first page brings 1024 and the second 476, which is short and ends
    // the loop.
    const int n = link_->GetContracts(commodity, last.empty() ? nullptr : last.c_str(), page.data(), kPage, !last.empty());
    for (int i = 0; i < n; ++i) {
      const korvane::TContractEntry* c = page[std::size_t(i)];
      if (c == nullptr) continue;
      const std::string code = Field(c->ContractNo, sizeof c->ContractNo);
      selector_->AddListItem(ContractName(code.c_str()).c_str(), std::uint64_t(reinterpret_cast<std::uintptr_t>(c)),
                             nullptr);
      ++added;
      last = code;
    }
    // A full page that yielded no code also ends it, because the next call would be the same as
    // this one.
    if (n < kPage || last.empty()) break;
  }
  return added;
}

void CodeSelectMenu::FillContractList() {
  // Cleared before the tests below, so without a link or a selected node the list is left empty.
  selector_->ClearList();
  if (link_ == nullptr) return;
  char key[51] = {}, parent[51] = {};
  int level = 0;
  if (!selector_->GetSelectedNode(key, sizeof key, &level)) return;
  // The last byte is set by hand, so the key ends inside the buffer even if the selector filled it
  // completely.
  key[50] = 0;
  if (!selector_->GetParentKey(parent, sizeof parent)) parent[0] = 0;
  parent[50] = 0;
  int added = 0;
  // An exchange lists the contracts of its commodities. A node whose parent key has the letter O
  // is an option series. The rest are commodities: their parent is an exchange code without a bar,
  // so TypeLetter gives 0 for it.
  if (level == 1) {
    std::vector<const korvane::TCommodityEntry*> list(kPage);
    const int n = link_->GetCommodities(key, nullptr, list.data(), kPage, false);
    for (int i = 0; i < n; ++i) {
      const korvane::TCommodityEntry* c = list[std::size_t(i)];
      if (c == nullptr) continue;
      const char type = c->Core.CommodityType;
      if (type != 0 && std::strchr("smyDGO", type) != nullptr) continue;
      // The tree leaves out types S and M altogether; here they are let in when their cover mode
      // is 'N'.
      if ((type == 'S' || type == 'M') && c->Core.CoverMode != 'N') continue;
      const std::string commodity = Field(c->Core.CommodityNo, sizeof c->Core.CommodityNo);
      // Option commodities add nothing at exchange level; their contracts are listed when the
      // commodity or one of its series is selected.
      if (TypeLetter(commodity.c_str()) == 'O') continue;
      added += AddCommodityContracts(commodity.c_str());
    }
  } else if (TypeLetter(parent) == 'O') {
    std::vector<const korvane::TStrikeEntry*> strikes(kPage);
    const int n = link_->GetOptionContractsByIndex(key, 0, strikes.data(), kPage, true);
    for (int i = 0; i < n; ++i) {
      const korvane::TStrikeEntry* s = strikes[std::size_t(i)];
      if (s == nullptr) continue;
      // A strike may lack either side, so each is tested on its own; the call comes before the
      // put.
      for (const korvane::TContractEntry* c : {s->Call, s->Put}) {
        if (c == nullptr) continue;
        const std::string code = Field(c->ContractNo, sizeof c->ContractNo);
        selector_->AddListItem(ContractName(code.c_str()).c_str(),
                               std::uint64_t(reinterpret_cast<std::uintptr_t>(c)), nullptr);
        ++added;
      }
    }
  } else {
    added = AddCommodityContracts(key);
  }
  if (added > 0) selector_->SelectListItem(0);
}

// ---- The chosen list ----

void CodeSelectMenu::LoadChosen() {
  selector_->ClearChosen();
  chosenCodes_.clear();
  if (owner_ == nullptr) return;
  // One block of 100 rows of 101 bytes, seen as the array of codes the owner fills.
  std::vector<char> buffer(std::size_t(kCodeBatch) * 101);
  auto* codes = reinterpret_cast<char(*)[101]>(buffer.data());
  // A list of a million codes is far beyond what any owner keeps: the bound
  // only stops an owner that never answers short.
  for (int start = 0; start < 1000000; start += kCodeBatch) {
    // Cleared for each batch, so no code of the batch before can show through.
    std::fill(buffer.begin(), buffer.end(), 0);
    // The owner's answer is capped at the rows there are. A negative one runs no row and ends the
    // loop as a short batch.
    const int n = std::min(owner_->GetSelectedCodes(start, codes, kCodeBatch), kCodeBatch);
    for (int i = 0; i < n; ++i) {
      const std::string code = Field(codes[std::size_t(i)], 100);
      // These items are known by code alone: their value is 0, so no contract record is attached.
      selector_->AddChosenItem(ContractName(code.c_str()).c_str(), 0, code.c_str(), true);
      chosenCodes_.push_back(code);
    }
    if (n < kCodeBatch) break;
  }
}

void CodeSelectMenu::AddFromList(const std::vector<korvane::SelContractItem>& items, bool stopAt500) {
  const std::unordered_set<std::string> before(chosenCodes_.begin(), chosenCodes_.end());
  std::unordered_set<std::string> now = before;
  for (const korvane::SelContractItem& item : items) {
    const std::string code = ItemContractText(item);
    if (code.empty()) continue;
    // AddAll compares with the codes chosen before the call, AddSelected also with those it has
    // just added. If the same new code comes twice, AddAll adds both and AddSelected adds one.
    if (stopAt500 ? before.count(code) != 0 : now.count(code) != 0) continue;
    chosenCodes_.push_back(code);
    now.insert(code);
    char16_t text[101];
    // The item's text is in 16-bit units, while wchar_t can be wider, so the units are copied out
    // and widened one by one.
    std::memcpy(text, item.Text, sizeof text);
    std::wstring wide;
    for (std::size_t i = 0; i < 100 && text[i] != 0; ++i) wide.push_back(wchar_t(text[i]));
    selector_->AddChosenItem(wide.c_str(), item.Value, Field(item.Code, sizeof item.Code).c_str(), false);
    if (stopAt500 && chosenCodes_.size() >= kMaxChosen) break;
  }
}

void CodeSelectMenu::AddSelected() {
  const int count = selector_->GetSelectedListItems(nullptr, 0);
  const auto items = Items<korvane::SelContractItem>(
      count, [&](korvane::SelContractItem* out, int max) { return selector_->GetSelectedListItems(out, max); });
  AddFromList(items, false);
}

void CodeSelectMenu::AddAll() {
  const int count = selector_->GetListItems(nullptr, 0);
  const auto items = Items<korvane::SelContractItem>(
      count, [&](korvane::SelContractItem* out, int max) { return selector_->GetListItems(out, max); });
  AddFromList(items, true);
}

void CodeSelectMenu::RemoveSelected() {
  const int count = selector_->GetSelectedChosenItems(nullptr, 0);
  const auto items = Items<korvane::SelContractItem>(
      count, [&](korvane::SelContractItem* out, int max) { return selector_->GetSelectedChosenItems(out, max); });
  // The selected items are read, and their codes dropped, before the selector removes them, as
  // afterwards there would be no selection to read.
  for (const korvane::SelContractItem& item : items) {
    const std::string code = ItemContractText(item);
    chosenCodes_.erase(std::remove(chosenCodes_.begin(), chosenCodes_.end(), code), chosenCodes_.end());
  }
  selector_->RemoveSelectedChosen();
}

void CodeSelectMenu::ClearChosen() {
  chosenCodes_.clear();
  selector_->ClearChosen();
}

void CodeSelectMenu::MoveSelectedToTop() {
  const int count = selector_->GetSelectedChosenItems(nullptr, 0);
  const auto items = Items<korvane::SelContractItem>(
      count, [&](korvane::SelContractItem* out, int max) { return selector_->GetSelectedChosenItems(out, max); });
  if (items.empty()) return;
  std::vector<std::string> moved;
  for (const korvane::SelContractItem& item : items) {
    const std::string code = ItemContractText(item);
    auto at = std::find(chosenCodes_.begin(), chosenCodes_.end(), code);
    if (at == chosenCodes_.end()) continue;
    // Each selected item takes out one entry, and the order of selection is kept. With A B C D
    // chosen and B and D selected, the result is B D A C.
    chosenCodes_.erase(at);
    moved.push_back(code);
  }
  chosenCodes_.insert(chosenCodes_.begin(), moved.begin(), moved.end());
  // The selector's list is built again from the reordered codes, which also loses its selection;
  // the end of the method restores that.
  selector_->ClearChosen();
  for (const std::string& code : chosenCodes_) {
    const korvane::TContractEntry* record = nullptr;
    // The record is looked up by code again, and an answer for another code counts as none.
    if (link_ == nullptr || link_->GetContracts("", code.c_str(), &record, 1, false) <= 0 || record == nullptr ||
        Field(record->ContractNo, sizeof record->ContractNo) != code)
      record = nullptr;
    // A code ClientLink does not know stays a code-only item: without a
    // record its contract text would be lost on OK.
    selector_->AddChosenItem(ContractName(code.c_str()).c_str(), std::uint64_t(reinterpret_cast<std::uintptr_t>(record)),
                             code.c_str(), record == nullptr);
  }
  // The moved codes now fill the first places, so in the example above positions 0 and 1 are
  // selected.
  std::vector<int> first(moved.size());
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = int(i);
  selector_->SelectChosenItems(first.data(), int(first.size()));
}

void CodeSelectMenu::Confirm() {
  const int count = selector_->GetChosenItems(nullptr, 0);
  const auto items = Items<korvane::SelContractItem>(
      count, [&](korvane::SelContractItem* out, int max) { return selector_->GetChosenItems(out, max); });
  // The owner is called even when nothing is chosen. The array lives just for this call, so the
  // owner has to copy what it keeps.
  if (owner_ != nullptr) owner_->OnCodeSelected(items.data(), int(items.size()));
}

void CodeSelectMenu::UpdateStatus() {
  const bool current = selector_->GetCurrentListIndex() >= 0;
  char key[51] = {};
  int level = 0;
  const bool node = selector_->GetSelectedNode(key, sizeof key, &level);
  const int selected = selector_->GetSelectedListItems(nullptr, 0);
  if (current && node && selected > 0) {
    const auto items = Items<korvane::SelContractItem>(
        selected, [&](korvane::SelContractItem* out, int max) { return selector_->GetSelectedListItems(out, max); });
    // The first selected contract speaks for the whole selection.
    const korvane::TContractEntry* record = items.empty() ? nullptr : ContractRecord(items[0]);
    if (record != nullptr && record->Commodity != nullptr && link_ != nullptr &&
        link_->IsOutsideQuoteRights(record->Commodity->Core.CommodityNo) != 0) {
      std::wstring text;
      for (std::size_t i = 0; i < 100 && items[0].Text[i] != 0; ++i) text.push_back(wchar_t(items[0].Text[i]));
      text = Cut(text, 127) + L"(" + GetLangText(1830) + L")";
      // Cut once more, since the added note can take the text past 127 characters.
      selector_->SetStatusText(Cut(text, 127).c_str());
      return;
    }
    selector_->SetStatusText(L"");
    return;
  }
  // With a current item and a node but nothing selected, the status text stays as it was; if
  // either is absent, it is cleared.
  if (current && node) return;
  selector_->SetStatusText(L"");
}

}  // namespace autoorder
