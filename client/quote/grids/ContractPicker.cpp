/*
 * Lets the user pick one contract in a modal dialog and hands the choice back in the caller's
 * PickerResult. Show fills the tree from ClientLink's exchanges, commodities and option series,
 * and the key stored with a tree item is what OnTreeSelect later queries to fill the list. A list
 * item carries the address of its contract entry as its value, which Confirm casts back into the
 * result. Show has to run before DoModal, since DoModal drops the dialog pointer when it returns;
 * the result and GetResultFlag are what can be read after that.
 */
#include "ContractPicker.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "BoardContext.h"
#include "ContractText.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LangPackApi.h"

namespace quoteboard {
namespace {

constexpr int kPickerPage = 1024;   // ClientLink's lists are read in pages of this many
// Capacity of the single GetExchanges call in FillTree; that list is not paged, unlike the
// contracts in ListContracts.
constexpr int kPickerExchanges = 128;

// The exchanges shown first, in this order, when ClientLink knows them.
constexpr const char* kPickerOrder[] = {"SPD",  "ZCE",  "SHFE", "DCE",   "CFFEX", "INE",   "GFEX", "SGE",
                                        "SSE",  "SZSE", "CBOT", "CME",   "COMEX", "NYMEX", "HKEX", "ICUS",
                                        "ICEU", "LME",  "EUREX", "SGX",  "TOCOM", "BMD",   "KRX",  "OSE",
                                        "TFEX", "DGCX", "CBOE", "ICSG",  "TAIFEX", "HNX",  "FOREX"};

// Reads a fixed-size character field that may be filled to its last byte without a terminator, so
// the length is bounded by the field's size and not by a zero alone.
std::string PickerField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The type letter of a key "EXCH|T|..."; 0 without one.
char PickerTypeLetter(const std::string& key) {
  // In "SHFE|F|CU" the bar is at 4 and the result is the 'F' at 5. "SHFE|" gives 0 because nothing
  // follows the bar, and a plain exchange code gives 0 as well, which is how OnTreeSelect tells an
  // exchange parent from an option commodity.
  const std::size_t bar = key.find('|');
  return bar != std::string::npos && bar + 1 < key.size() ? key[bar + 1] : 0;
}

// Gives the key of a commodity's twin of another type: "SHFE|F|CU" with 'Z' becomes "SHFE|Z|CU".
// The key is taken by value, so the caller's stays as it was, and a key without a type letter
// comes back unchanged.
std::string WithType(std::string key, char type) {
  const std::size_t bar = key.find('|');
  if (bar != std::string::npos && bar + 1 < key.size()) key[bar + 1] = type;
  return key;
}

std::wstring PickerCut(std::wstring text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// Asks for one entry under this code; null when there is no link or ClientLink returns none.
const korvane::TExchangeEntry* FindExchangeEntry(korvane::IClientLink* link, const char* code) {
  const korvane::TExchangeEntry* e = nullptr;
  return link && link->GetExchanges(code, &e, 1, false) > 0 ? e : nullptr;
}

}  // namespace

// The dialog is created in the body because it needs showChecked_ and altTitle_ already set. A
// contract preset by the caller starts the show box ticked; a null result is accepted and starts
// it unticked.
ContractPicker::ContractPicker(PickerResult* result, VLForm* owner, std::uint8_t mode, std::uint8_t altTitle)
    : result_(result),
      showChecked_(result && result->contract ? 1 : 0),
      requireShow_(mode != 0 ? 1 : 0),
      owner_(owner),
      altTitle_(altTitle != 0 ? 1 : 0) {
  // Without FuncPanels dialog_ stays null, and Show and DoModal then return at once; HasDialog
  // tells the caller.
  if (korvane::IFuncFactory* panels = Context().funcPanels)
    dialog_ = panels->CreateAppendKLine(mode, showChecked_ != 0, result && result->optionFlag == 0, owner, altTitle_);
}

void ContractPicker::Show() {
  if (!dialog_) return;
  dialog_->SetTitle(Text(altTitle_ ? 5 : 326));
  // The order matters: the tree is filled before it is rebuilt, OnTreeSelect is called by hand to
  // fill the first list, and the event handler goes in last, when the picker is ready to answer
  // events.
  FillTree();
  dialog_->RebuildTree();
  OnTreeSelect();
  dialog_->SetEventCallback(this, &ContractPicker::OnDialogEvent);
}

// Once this returns HasDialog is false, so a second call does nothing.
void ContractPicker::DoModal() {
  if (!dialog_) return;
  dialog_->DoModal();
  dialog_ = nullptr;  // FuncPanels frees it once its modal run is over
}

// ---- The tree ------------------------------------------------------------------

void ContractPicker::AddTreeItem(const wchar_t* label, const char* key, int level) {
  dialog_->AddTreeItem(label, key, level);
  // Keeps a copy in the order the dialog got the items. The key becomes a std::string of its own,
  // so callers may pass the text of a temporary.
  treeItems_.push_back({key, level});
}

void ContractPicker::AddExchangeRoot(const std::string& code, const std::string& name, int level) {
  std::wstring label;
  if (code == "SPD") {
    label = Text(121);
  } else {
    // ClientLink's names are GBK, as every name it hands out.
    label = PickerCut(korvane::common::DecodeName(name.c_str()), 127);
    // 1033 is the Windows language id of US English. In other languages, or without a language
    // pack, the exchange code follows the name after a space; it is added after the cut and so is
    // never cut itself.
    ILangPack* lang = Context().langPack;
    if (!lang || lang->GetLangId() != 1033) label += L" " + korvane::common::DecodeName(code.c_str());
  }
  AddTreeItem(label.c_str(), code.c_str(), level);
}

// Works in passes: the preferred exchanges in their fixed order, then the others as ClientLink
// lists them, then the delayed group, and last TVCI and TVFI. The set of added codes keeps the
// second pass from repeating the first.
void ContractPicker::FillTree() {
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  std::set<std::string> added;
  for (const char* code : kPickerOrder) {
    const korvane::TExchangeEntry* e = FindExchangeEntry(link, code);
    // An exchange without commodities gets no root, as there would be nothing to open under it.
    if (!e || link->GetCommodityCount(code) <= 0) continue;
    added.insert(code);
    AddExchangeRoot(code, PickerField(e->Info.ExchangeName, sizeof(e->Info.ExchangeName)), 1);
    AddCommodities(code, 2);
  }
  std::vector<const korvane::TExchangeEntry*> all(kPickerExchanges);
  // The count is clamped to the buffer, so a negative answer reads as none. The vector starts out
  // as nulls, and the loop skips slots that were left null.
  const int n = std::clamp(link->GetExchanges(nullptr, all.data(), kPickerExchanges, true), 0, kPickerExchanges);
  std::vector<std::pair<std::string, std::string>> delayed;
  for (int i = 0; i < n; ++i) {
    if (!all[i]) continue;
    const std::string code = PickerField(all[i]->Info.ExchangeNo, sizeof(all[i]->Info.ExchangeNo));
    const std::string name = PickerField(all[i]->Info.ExchangeName, sizeof(all[i]->Info.ExchangeName));
    if (code == "TVCI" || code == "TVFI" || added.count(code) || link->GetCommodityCount(code.c_str()) <= 0) continue;
    // A '*' in the code marks an exchange for the delayed group. It is set aside here because that
    // group's root has to come before its children and is wanted only if it has one.
    if (code.find('*') != std::string::npos) {
      delayed.emplace_back(code, name);
      continue;
    }
    added.insert(code);
    AddExchangeRoot(code, name, 1);
    AddCommodities(code, 2);
  }
  if (!delayed.empty()) {
    // OnTreeSelect compares a parent's key with delayedRootKey_ to recognise the items below as
    // exchanges, although they sit at level 2 and not 1.
    AddTreeItem(Text(124), delayedRootKey_, 1);
    for (const auto& [code, name] : delayed) {
      AddExchangeRoot(code, name, 2);
      AddCommodities(code, 3);
    }
  }
  for (const char* code : {"TVCI", "TVFI"}) {
    const korvane::TExchangeEntry* e = FindExchangeEntry(link, code);
    if (!e || link->GetCommodityCount(code) <= 0) continue;
    AddExchangeRoot(code, PickerField(e->Info.ExchangeName, sizeof(e->Info.ExchangeName)), 1);
    AddCommodities(code, 2);
  }
}

void ContractPicker::AddCommodities(const std::string& exchange, int level) {
  // Used without a null check: the calls come from FillTree, which returns early when there is no
  // link.
  korvane::IClientLink* link = Context().clientLink;
  std::vector<const korvane::TCommodityEntry*> list(kPickerPage);
  const int n = std::clamp(link->GetCommodities(exchange.c_str(), nullptr, list.data(), kPickerPage, true), 0,
                           kPickerPage);
  std::set<std::string> futures;  // ClientLink lists an exchange's 'F' key before its 'Z' twin
  for (int i = 0; i < n; ++i) {
    const korvane::TCommodityEntry* c = list[i];
    if (!c) continue;
    const std::string key = PickerField(c->Core.CommodityNo, sizeof(c->Core.CommodityNo));
    const char type = c->Core.CommodityType;
    if (type == 'D' || type == 'G' || key.find('|') == std::string::npos) continue;
    if (type == 'F') futures.insert(key);
    // The 'Z' twin gets no item of its own because OnTreeSelect lists its contracts together with
    // the 'F' item's. After "SHFE|F|CU", "SHFE|Z|CU" is skipped; a 'Z' commodity with no 'F'
    // before it keeps its item. This relies on the order in which ClientLink lists them.
    if (type == 'Z' && futures.count(WithType(key, 'F'))) continue;
    int suffix = 0;
    // The suffix follows the letter in the key, while the filter above goes by the CommodityType
    // field.
    switch (PickerTypeLetter(key)) {
      case 'F': suffix = 18; break;
      case 'M': suffix = 22; break;
      case 'O': suffix = 19; break;
      case 'S': suffix = 21; break;
      case 'T': suffix = 85; break;
      case 'Z': suffix = 20; break;
      default: break;
    }
    std::wstring label = PickerCut(korvane::common::DecodeName(c->Core.Name, sizeof(c->Core.Name)), 60);
    if (suffix) label += Text(suffix);
    // The first cut bounds the name, this one the name with its suffix: 58 characters and a suffix
    // of 4 make 62 and end at 60.
    label = PickerCut(label, 60);
    AddTreeItem(label.c_str(), key.c_str(), level);
    // Series go one level below their commodity: level 3 under an ordinary exchange, level 4 under
    // a delayed one.
    if (PickerTypeLetter(key) == 'O') AddOptionSeries(key, level + 1);
  }
}

void ContractPicker::AddOptionSeries(const std::string& commodity, int level) {
  korvane::IClientLink* link = Context().clientLink;
  std::vector<const korvane::TSeriesEntry*> series(kPickerPage);
  const int n = std::clamp(link->GetOptionSeries(commodity.c_str(), nullptr, series.data(), kPickerPage, true), 0,
                           kPickerPage);
  for (int i = 0; i < n; ++i) {
    if (!series[i]) continue;
    const std::string key = PickerField(series[i]->SeriesNo, sizeof(series[i]->SeriesNo));
    wchar_t label[51] = {};
    // A series whose key yields no month label is left out of the tree.
    if (!FormatContractMonthW(key.c_str(), label, 50)) continue;
    AddTreeItem(label, key.c_str(), level);
  }
}

// ---- The list ------------------------------------------------------------------

void ContractPicker::ListContracts(const std::string& commodity) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  std::string from;
  // Reads page after page until one comes back short: 2500 contracts arrive as 1024, 1024 and 452.
  // A list of exactly 1024 takes one more call, which returns nothing.
  for (;;) {
    std::vector<const korvane::TContractEntry*> page(kPickerPage);
    const int n = std::clamp(link->GetContracts(commodity.c_str(), from.c_str(), page.data(), kPickerPage, true), 0,
                             kPickerPage);
    for (int i = 0; i < n; ++i) {
      const korvane::TContractEntry* c = page[i];
      if (!c) continue;
      const std::string number = PickerField(c->ContractNo, sizeof(c->ContractNo));
      wchar_t name[101] = {};
      // When no display name is found, the decoded contract number is shown instead.
      if (!GetContractNameW(number.c_str(), name)) korvane::common::DecodeNameTo(number.c_str(), 100, name, 101);
      // The entry's address travels as the item's value and comes back in Confirm, so the entry
      // has to stay alive while the dialog is open.
      dialog_->AddListItem(PickerCut(name, 100).c_str(), reinterpret_cast<std::uint64_t>(c), "0");
    }
    // A null last entry ends the loop too, because there would be no key to continue from.
    if (n < kPickerPage || !page[n - 1]) break;
    // The next page starts after the last key of this one.
    from = PickerField(page[n - 1]->ContractNo, sizeof(page[n - 1]->ContractNo));
  }
}

void ContractPicker::OnTreeSelect() {
  korvane::IClientLink* link = Context().clientLink;
  if (!dialog_ || !link) return;
  // Cleared before the selection is read, so a tree without a selection shows an empty list and
  // not the previous one.
  dialog_->ClearList();
  char key[51] = {};
  int level = 0;
  if (!dialog_->GetTreeSelection(key, 51, &level)) return;
  key[50] = 0;
  char parent[51] = {};
  if (!dialog_->GetTreeSelectionParent(parent, 51)) parent[0] = 0;
  parent[50] = 0;
  const std::string selected = key, up = parent;
  // Level 1, or a parent that is one of the group roots, means an exchange. "SHFE|F|CU" under
  // "SHFE" is at level 2 and enters this branch; a delayed exchange at level 2 has the delayed
  // root as its parent and does not.
  if (level != 1 && up != otherRootKey_ && up != delayedRootKey_) {
    // The parent decides here: a parent key of type 'O' means the selection is one of the series
    // AddOptionSeries added.
    if (PickerTypeLetter(up) == 'O') {
      // A series: each strike's call, then its put.
      std::vector<const korvane::TStrikeEntry*> strikes(kPickerPage);
      const int n = std::clamp(link->GetOptionContractsByIndex(selected.c_str(), 0, strikes.data(), kPickerPage, true),
                               0, kPickerPage);
      for (int i = 0; i < n; ++i) {
        if (!strikes[i]) continue;
        for (const korvane::TContractEntry* c : {strikes[i]->Call, strikes[i]->Put}) {
          // A strike may have just one side; the missing one is skipped.
          if (!c) continue;
          const std::string number = PickerField(c->ContractNo, sizeof(c->ContractNo));
          wchar_t name[101] = {};
          if (!GetContractNameW(number.c_str(), name)) korvane::common::DecodeNameTo(number.c_str(), 100, name, 101);
          dialog_->AddListItem(PickerCut(name, 100).c_str(), reinterpret_cast<std::uint64_t>(c), "0");
        }
      }
      return;
    }
    // A commodity: a futures commodity's index and main contracts first.
    if (PickerTypeLetter(selected) == 'F') ListContracts(WithType(selected, 'Z'));
    // An option commodity selected itself also ends here, since its parent is an exchange key
    // without a type letter.
    ListContracts(selected);
    return;
  }
  // An exchange: the contracts of its commodities that are not options.
  std::vector<const korvane::TCommodityEntry*> list(kPickerPage);
  const int n =
      std::clamp(link->GetCommodities(selected.c_str(), nullptr, list.data(), kPickerPage, true), 0, kPickerPage);
  for (int i = 0; i < n; ++i) {
    const korvane::TCommodityEntry* c = list[i];
    if (!c) continue;
    const std::string commodity = PickerField(c->Core.CommodityNo, sizeof(c->Core.CommodityNo));
    const char type = c->Core.CommodityType;
    // Options are reached through their series and left out here. 'Z' commodities stay in, so an
    // exchange's list shows their contracts as well.
    if (type == 'D' || type == 'G' || PickerTypeLetter(commodity) == 'O') continue;
    ListContracts(commodity);
  }
}

// ---- Events ---------------------------------------------------------------------

void ContractPicker::Tell(int text) {
  // Without FuncPanels or its message box nothing is shown, but Confirm still refuses to close the
  // dialog.
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
  if (box) box->Show(owner_, Text(text), Text(137), nullptr, korvane::kBoxOk, nullptr, 0);
}

void ContractPicker::Confirm(bool* allowClose) {
  // Stored before the checks below, so GetResultFlag gives the box's state even if the
  // confirmation is refused.
  showChecked_ = dialog_->IsShowChecked() ? 1 : 0;
  // Zeroed first, so that with no list item selected the value reads as a null contract.
  korvane::SelContractItem entry{};
  dialog_->GetListSelection(&entry);
  const auto* chosen = reinterpret_cast<const korvane::TContractEntry*>(entry.Value);
  if (showChecked_ && !chosen) {
    Tell(490);
    if (allowClose) *allowClose = false;
    return;
  }
  // This refusal applies only in the mode that demands the box: a contract is selected but the box
  // is not ticked. Without that mode the same state is accepted and the contract is stored.
  if (!showChecked_ && chosen && requireShow_) {
    Tell(491);
    if (allowClose) *allowClose = false;
    return;
  }
  if (!result_) return;
  result_->optionFlag = dialog_->GetOptionFlag() ? 1 : 0;
  // With nothing chosen, a contract the caller preset stays in place while the option flag is
  // still updated.
  if (chosen) result_->contract = chosen;
}

void ContractPicker::OnDialogEvent(void* owner, korvane::IAppendKLine* dialog, std::uint8_t event, bool* allowClose) {
  // The handler is static, so the picker comes back as the owner pointer that Show registered with
  // it.
  auto* picker = static_cast<ContractPicker*>(owner);
  if (!picker || !dialog) return;
  switch (event) {
    case 0:
      picker->OnTreeSelect();
      return;
    case 1:
    // Events 1 and 6 both confirm, and Confirm may clear allowClose to keep the dialog open.
    case 6:
      picker->Confirm(allowClose);
      return;
    default:
      return;
  }
}

}  // namespace quoteboard
