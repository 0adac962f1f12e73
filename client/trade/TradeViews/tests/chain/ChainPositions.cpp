// The chain plug-in's verbs for the position lists and the fills tab (see
// ChainViews.cpp for the entry point that hands them over):
//   "holds <view type>": a position list (6 positions, 7 details, 8 groups)
//     registered and shown on a form of its own: "<hold slot> <table name>".
//   "holdrows <hold slot>": "count <rows> total <table rows>", then per row
//     " <contract>:<direct>:<qty>:<closable>", the total row as " total:<qty>".
//   "holdnotice <hold slot>": the status line's notice (UTF-8).
//   "holdcell <hold slot> <contract> <column id>": the text of that column
//     on the contract's first row (UTF-8), "none" when no row shows it.
//   "holdclick <hold slot> <contract>", "holddbl <hold slot> <contract>": a
//     click or a double click on the first row of that contract: "clicked"
//     or "none".
//   "holdspot <hold slot> <contract>": the middle of the contract cell of the
//     contract's first row, in its form's points, with the form's address:
//     "spot <form in hex> <x> <y>", "hidden" when the row is not shown, "none".
//   "holdmenuspot <hold slot> <command id>": the middle of that command of
//     the list's context menu, with the menu form's address: "spot <form in
//     hex> <x> <y>", "hidden" while the menu is not shown, "disabled", "none".
//   "holdcommand <hold slot> <contract> <command>": the contract's first row
//     selected and the position menu's command run on it (11-13 the cloud
//     stop-loss window in modes 0-2): "ran <command>" or "none".
//   "tradeconfig <offset> <value>": that byte of the trading configuration
//     (block 0) stored through ClientLink: "config <result>".
//   "matchtab": a fills tab registered and shown on a form: "<tab slot>".
//   "tabfills <tab slot>": its detail list's rows: "count <rows of the
//     page> total <rows of the table, its sum row last>", then per page
//     row ";" and the cells of columns 2 (contract name), 3, 5 (price), 6
//     and 13 (fill number) joined by tabs (UTF-8).
//   "matchtake <hex>": a fills tab another plug-in made through the factory
//     (the address of its view handle, as that plug-in's chain build hands
//     it) taken as a tab slot: "<tab slot>", "none" when the handle is no
//     fills tab.
//   "matchframe <group>": the main window's fills tab ("MatchTab" frame) of
//     that link group taken as a tab slot: "<tab slot>", "none" without one.
//   "holdtab": a titled positions tab shown on a form: "<positions tab slot>".
//   "holdframe <group>": the main window's positions tab ("HoldTab" frame)
//     of that link group taken as a positions tab slot: "<slot>" or "none".
//   "holdtabrows <slot> <list 0-2>": that list's rows as "holdrows" says them.
//   "holdtake <hex>": a positions tab another plug-in made through the
//     factory (the address of its view handle, as that plug-in's chain build
//     hands it) taken as a positions tab slot: "<slot>", "none" when the
//     handle is no positions tab.
//   "holdtabnotice <slot>": its positions list's status-line notice (UTF-8).
//   "holdtabcell <slot> <list 0-2> <contract> <column id>": the text of that
//     column on the contract's first row of the list (UTF-8), "none" when no
//     row shows the contract.
//   "tabfillcells <tab slot> <column id>": the text of that column on every
//     row of the detail list, the sum row included, each after a ";" (UTF-8).
//   "holdtabpick <slot> <contract>": the shown list's row of the contract
//     selected, then query 1237: "picked <contract>" or "picked none".
//   "holdtabuser <slot> <user>": message 1144 with that user number, then the
//     positions list's account filter entry: "filter <text>".
//   "holdmenu <slot> <kind> <contract> <quantity or -> <price or ->": the
//     position dialog of that kind on the contract's row of the shown list,
//     the typed values set, confirmed: "sent items=<codes,> price=<box>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataView.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "Edits.h"
#include "HoldInfo.h"
#include "HoldMenu.h"
#include "HoldTab.h"
#include "Lists.h"
#include "MatchInfo.h"
#include "MatchTab.h"
#include "Menu.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "platform/Codepage.h"

namespace {

struct ShownHold {
  tradeviews::THoldInfo* view = nullptr;
  VLForm* form = nullptr;
};
std::vector<ShownHold> g_holds;
std::vector<tradeviews::TMatchTab*> g_tabs;
std::vector<tradeviews::THoldTab*> g_holdTabs;

tradeviews::THoldTab* HoldTabAt(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  return slot >= 0 && std::size_t(slot) < g_holdTabs.size() ? g_holdTabs[std::size_t(slot)] : nullptr;
}

std::string BoxUtf8(const korvane::kit::TNumberEdit* edit) {
  wchar_t text[128] = {};
  edit->GetText(text, 128);
  return platform::FromWide(text, platform::kCodePageUtf8);
}

std::string HoldUtf8(const std::wstring& wide) { return platform::FromWide(wide, platform::kCodePageUtf8); }

// (The view's own SetSize: the control's lays the grid out.)
VLForm* ShowOnForm(VCBaseCtrl* view, int slot, float x, float y) {
  auto* form = new VLForm(nullptr);
  form->SetPos(int(x) + 30 * slot, int(y));
  form->SetSize(1000, 360);
  form->AddInline(view);
  view->SetPos(0, 0);
  form->Show();
  view->SetSize(980, 340);
  view->Show();
  return form;
}

std::string SpotAnswer(const VLForm* form, int x, int y) {
  char text[64] = {};
  std::snprintf(text, sizeof text, "spot %llx %d %d", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(form)), x, y);
  return text;
}

tradeviews::THoldInfo* HoldAt(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  return slot >= 0 && std::size_t(slot) < g_holds.size() ? g_holds[std::size_t(slot)].view : nullptr;
}

// The grid row of the first position of a contract, 0 for none.
int RowOf(const tradeviews::THoldInfo& view, const std::string& contract) {
  const tradeviews::TViewPage& page = view.Page();
  for (std::uint32_t i = 0; i < page.count && i < page.records.size(); ++i) {
    if (page.records[i].size() < sizeof(korvane::TPositionData)) continue;
    const auto* p = reinterpret_cast<const korvane::TPositionData*>(page.records[i].data());
    const int row = page.first + int(i) + 1;
    if (row != page.total && contract == std::string(p->ContractNo, strnlen(p->ContractNo, sizeof p->ContractNo)))
      return row;
  }
  return 0;
}

std::string HoldRows(const tradeviews::THoldInfo& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  for (std::uint32_t i = 0; i < page.count && i < page.records.size(); ++i) {
    if (page.records[i].size() < sizeof(korvane::TPositionData)) continue;
    korvane::TPositionData p;
    std::memcpy(&p, page.records[i].data(), sizeof p);
    const bool total = view.ViewType() != tradeviews::THoldInfo::kGroups && page.first + int(i) + 1 == page.total;
    if (total) {
      out += " total:" + std::to_string(p.PositionQty);
      continue;
    }
    out += " " + std::string(p.ContractNo, strnlen(p.ContractNo, sizeof p.ContractNo)) + ":" +
           std::string(1, p.Direct ? p.Direct : '0') + ":" + std::to_string(p.PositionQty) + ":" +
           std::to_string(p.PositionNumber2);
  }
  return out;
}

// The frame of class T in zone `zone` of a link group, searched in the main
// form's and the pages' controls.
template <class T>
T* FindFrame(VLCtrl* ctrl, korvane::IMainShellApi& shell, int group, const wchar_t* zone) {
  if (ctrl == nullptr) return nullptr;
  if (auto* view = dynamic_cast<T*>(ctrl))
    if (std::wcscmp(view->GetZoneName(), zone) == 0 && shell.GetLinkGroup(view) == group) return view;
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n; ++i)
    if (T* found = FindFrame<T>(kids[i], shell, group, zone)) return found;
  return nullptr;
}

template <class T>
std::string TakeFrame(std::istringstream& in, const wchar_t* zone, std::vector<T*>& slots) {
  int group = -1;
  in >> group;
  korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
  T* view = nullptr;
  for (int page = 0; shell != nullptr && page <= 9 && view == nullptr; ++page) {
    VLForm* form = page == 0 ? shell->GetMainForm() : shell->GetPageForm(page);
    if (form != nullptr) view = FindFrame<T>(form->GetInline(), *shell, group, zone);
  }
  if (view == nullptr) return "none";
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == view) return std::to_string(i);
  slots.push_back(view);
  return std::to_string(slots.size() - 1);
}

// The drawn text of a column of a grid view's row ("" without a cell).
template <class View>
std::string CellText(View& view, int row, int column) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, view.ColumnPosition(column)});
  return cell != nullptr ? HoldUtf8(cell->text) : std::string();
}

std::string TabFills(tradeviews::TMatchTab& tab) {
  tradeviews::TMatchInfo& view = *tab.Detail();
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    bool first = true;
    for (int id : {2, 3, 5, 6, 13}) {
      const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, view.ColumnPosition(id)});
      out += (first ? "" : "\t") + (cell != nullptr ? HoldUtf8(cell->text) : std::string());
      first = false;
    }
  }
  return out;
}

}  // namespace

// Positions, fills and options: the chain verbs of the position lists and
// the fills tab; false for a verb that is not one of them.
bool ChainPositionVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "holds") {
    int type = 0;
    in >> type;
    if (type < 6 || type > 8) return answer = "none", true;
    auto* view = new tradeviews::THoldInfo(type, 0);
    const int slot = int(g_holds.size());
    tradeviews::GetDataView().AddView(view);
    VLForm* form = ShowOnForm(view, slot, 60, 420);
    view->SetActive(nullptr, true);
    g_holds.push_back({view, form});
    answer = std::to_string(slot) + " " + view->TableName();
    return true;
  }
  if (verb == "holdrows" || verb == "holdnotice" || verb == "holdclick" || verb == "holddbl") {
    tradeviews::THoldInfo* view = HoldAt(in);
    if (view == nullptr) return answer = "none", true;
    if (verb == "holdrows") return answer = HoldRows(*view), true;
    if (verb == "holdnotice") return answer = HoldUtf8(view->Notice()), true;
    std::string contract;
    in >> contract;
    const int row = RowOf(*view, contract);
    if (row == 0) return answer = "none", true;
    view->Grid()->CurrentRow = row;
    view->OnNotify(verb == "holdclick" ? tradeviews::kGridClick : tradeviews::kGridDoubleClick,
                   tradeviews::TCellKey{row, 2}.Value(), 0, 0);
    answer = "clicked";
    return true;
  }
  if (verb == "holdspot") {
    int slot = -1;
    std::string contract;
    in >> slot >> contract;
    if (slot < 0 || std::size_t(slot) >= g_holds.size()) return answer = "none", true;
    tradeviews::THoldInfo* view = g_holds[std::size_t(slot)].view;
    const int row = RowOf(*view, contract);
    if (row == 0) return answer = "none", true;
    const D2D_RECT_F cell = view->Grid()->GetCellFormRect({row, view->ColumnPosition(2)});
    const D2D_RECT_F shown = view->Grid()->GetClientRect();
    const float cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    float gx = 0, gy = 0;
    if (cell.right <= cell.left || cx < shown.left || cx >= shown.right || cy < shown.top || cy >= shown.bottom ||
        !view->Grid()->IsShow() || !view->Grid()->GetFormPos(gx, gy))
      return answer = "hidden", true;
    answer = SpotAnswer(g_holds[std::size_t(slot)].form, int(gx + cx), int(gy + cy));
    return true;
  }
  if (verb == "holdmenuspot") {
    tradeviews::THoldInfo* view = HoldAt(in);
    int id = 0;
    in >> id;
    tradeviews::TMenu* menu = view != nullptr ? view->Menu() : nullptr;
    if (menu == nullptr) return answer = "none", true;
    if (!menu->IsShow()) return answer = "hidden", true;
    // The command's points found through the menu's own hit test.
    int left = -1, right = -1, top = -1, bottom = -1;
    bool enabled = false;
    for (int y = 0; y < menu->Height(); y += 2)
      for (int x = 0; x < menu->Width(); x += 2) {
        const tradeviews::TMenuItem* item = menu->HitTest(x, y);
        if (item == nullptr || item->id != id) continue;
        enabled = item->enabled != 0;
        if (left < 0 || x < left) left = x;
        if (x > right) right = x;
        if (top < 0 || y < top) top = y;
        if (y > bottom) bottom = y;
      }
    if (left < 0) return answer = "none", true;
    if (!enabled) return answer = "disabled", true;
    answer = SpotAnswer(menu, (left + right) / 2, (top + bottom) / 2);
    return true;
  }
  if (verb == "holdcommand") {
    tradeviews::THoldInfo* view = HoldAt(in);
    std::string contract;
    int command = 0;
    in >> contract >> command;
    const int row = view != nullptr ? RowOf(*view, contract) : 0;
    if (row == 0) return answer = "none", true;
    view->Grid()->CurrentRow = row;
    view->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{row, 2}.Value(), 0, 0);
    view->RunCommand(command);
    answer = "ran " + std::to_string(command);
    return true;
  }
  if (verb == "holdcell") {
    tradeviews::THoldInfo* view = HoldAt(in);
    std::string contract;
    int column = -1;
    in >> contract >> column;
    const int row = view != nullptr ? RowOf(*view, contract) : 0;
    answer = row == 0 ? "none" : CellText(*view, row, column);
    return true;
  }
  if (verb == "tradeconfig") {
    int offset = -1, value = 0;
    in >> offset >> value;
    std::uint8_t block[92] = {};
    korvane::IClientLink* link = tradeviews::TradeLink();
    if (link == nullptr || offset < 0 || offset >= int(sizeof block)) return answer = "none", true;
    link->GetConfigBlock(0, block);
    block[offset] = std::uint8_t(value);
    answer = "config " + std::to_string(link->SetConfigBlock(0, block));
    return true;
  }
  if (verb == "matchtab") {
    auto* tab = new tradeviews::TMatchTab(0, false);
    tab->PrepareLists(true);
    const int slot = int(g_tabs.size());
    ShowOnForm(tab, slot, 100, 60);
    tab->Detail()->SetActive(nullptr, true);
    g_tabs.push_back(tab);
    answer = std::to_string(slot);
    return true;
  }
  if (verb == "matchframe") return answer = TakeFrame(in, L"MatchTab", g_tabs), true;
  if (verb == "holdframe") return answer = TakeFrame(in, L"HoldTab", g_holdTabs), true;
  if (verb == "holdtab") {
    auto* tab = new tradeviews::THoldTab(0, true);
    tab->PrepareViews();
    const int slot = int(g_holdTabs.size());
    ShowOnForm(tab, slot, 140, 300);
    tab->Current()->SetActive(nullptr, true);
    g_holdTabs.push_back(tab);
    answer = std::to_string(slot);
    return true;
  }
  if (verb == "matchtake") {
    std::string hex;
    in >> hex;
    const unsigned long long address = std::strtoull(hex.c_str(), nullptr, 16);
    auto* handle = reinterpret_cast<korvane::ITradeView*>(static_cast<std::uintptr_t>(address));
    auto* tab = handle != nullptr ? dynamic_cast<tradeviews::TMatchTab*>(handle) : nullptr;
    if (tab == nullptr) return answer = "none", true;
    answer = std::to_string(g_tabs.size());
    g_tabs.push_back(tab);
    return true;
  }
  if (verb == "holdtake") {
    std::string hex;
    in >> hex;
    const unsigned long long address = std::strtoull(hex.c_str(), nullptr, 16);
    auto* handle = reinterpret_cast<korvane::ITradeView*>(static_cast<std::uintptr_t>(address));
    auto* tab = handle != nullptr ? dynamic_cast<tradeviews::THoldTab*>(handle) : nullptr;
    if (tab == nullptr) return answer = "none", true;
    answer = std::to_string(g_holdTabs.size());
    g_holdTabs.push_back(tab);
    return true;
  }
  if (verb == "holdtabnotice") {
    tradeviews::THoldTab* tab = HoldTabAt(in);
    tradeviews::THoldInfo* view = tab != nullptr ? tab->View(0) : nullptr;
    return answer = view != nullptr ? HoldUtf8(view->Notice()) : "none", true;
  }
  if (verb == "holdtabrows" || verb == "holdtabpick" || verb == "holdtabuser" || verb == "holdmenu" ||
      verb == "holdtabcell") {
    tradeviews::THoldTab* tab = HoldTabAt(in);
    if (tab == nullptr) return answer = "none", true;
    if (verb == "holdtabrows") {
      int list = -1;
      in >> list;
      tradeviews::THoldInfo* view = tab->View(list);
      return answer = view != nullptr ? HoldRows(*view) : "none", true;
    }
    if (verb == "holdtabcell") {
      int list = -1, column = -1;
      std::string contract;
      in >> list >> contract >> column;
      tradeviews::THoldInfo* view = tab->View(list);
      const int row = view != nullptr ? RowOf(*view, contract) : 0;
      return answer = row == 0 ? "none" : CellText(*view, row, column), true;
    }
    if (verb == "holdtabuser") {
      std::string user;
      in >> user;
      tab->OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>(user.c_str())));
      std::string filter;
      for (const korvane::TTableConfigItem& item : tab->View(0)->FilterEntries())
        if (item.ItemType == 2) filter += std::string(item.Value, strnlen(item.Value, sizeof item.Value));
      return answer = "filter " + filter, true;
    }
    std::string kindText, contract;
    if (verb == "holdmenu") in >> kindText;
    in >> contract;
    tradeviews::THoldInfo* view = tab->Current();
    const int row = RowOf(*view, contract);
    if (row == 0) return answer = verb == "holdmenu" ? "none" : "picked none", true;
    view->Grid()->CurrentRow = row;
    if (verb == "holdtabpick") {
      void* out = nullptr;
      tab->GetMessageData(1237, &out);
      const auto* p = static_cast<const korvane::TPositionData*>(out);
      return answer = "picked " + (p != nullptr ? std::string(p->ContractNo, strnlen(p->ContractNo, 101)) : "none"), true;
    }
    std::string quantity, price;
    in >> quantity >> price;
    auto menu = std::make_unique<tradeviews::THoldMenu>(std::atoi(kindText.c_str()), view->GetSelectedPosition(), 0,
                                                        nullptr);
    std::string items;
    for (const auto& item : menu->ContractList()->Items())
      items += platform::FromWide(item.text2, platform::kCodePageUtf8) + ",";
    const std::string shown = BoxUtf8(menu->PriceEdit());
    if (quantity != "-") menu->QuantityEdit()->SetText(platform::ToWide(quantity).c_str());
    if (price != "-") menu->PriceEdit()->SetText(platform::ToWide(price).c_str());
    menu->SendOrders();
    answer = "sent items=" + items + " price=" + shown;
    return true;
  }
  if (verb == "tabfillcells") {
    int slot = -1, column = -1;
    in >> slot >> column;
    if (slot < 0 || std::size_t(slot) >= g_tabs.size()) return answer = "none", true;
    tradeviews::TMatchInfo& view = *g_tabs[std::size_t(slot)]->Detail();
    const tradeviews::TViewPage& page = view.Page();
    answer = "cells";
    for (std::uint32_t r = 0; r < page.count; ++r) answer += ";" + CellText(view, page.first + int(r) + 1, column);
    return true;
  }
  if (verb == "tabfills") {
    int slot = -1;
    in >> slot;
    if (slot < 0 || std::size_t(slot) >= g_tabs.size()) return answer = "none", true;
    answer = TabFills(*g_tabs[std::size_t(slot)]);
    return true;
  }
  return false;
}
