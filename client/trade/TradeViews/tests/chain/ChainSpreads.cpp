// The spread views' verbs of the chain tests' TradeViews (see ChainViews.cpp):
//   "spreadhold <spread> <user> <quantity>": the spread position dialog
//     filled for the spread and account as ShowSpreadHoldModify fills it,
//     the quantity typed and OK pressed (not run modally: the probe's
//     command would wait for the user): "sent <name>" when the record went
//     to ClientLink, "refused <hint>" when the dialog kept it, "noinit"
//     when the spread has no name (texts UTF-8).
//   "userready <user>": "userready 1" when ClientLink lists a record of the
//     user whose login is ready (the accounts the dialog offers), else
//     "userready 0".
//   "spreadtab": the "SpreadTab" window made (once) in a form of its own
//     and shown: "spreadtab made".
//   "spreadpage <page>": the tab's page (0 working, 1 the fills tab's
//     orders, 2 finished) chosen and read: "spreadpage count <n> total <n>" and per order
//     " <id>:<state>:<card lines>:<leg 1>,<leg 2>..." (card lines: the
//     lines of the order's card in the grid, 0 while it is not drawn).
//   "spreadpress <page> <id> <cancel|sync|repair>": the order's button on that
//     page pressed: "pressed", or "none" when the page does not show the
//     order or the card has no such button.
//   "spreadcard <page> <id>": the texts the order's card shows on that
//     page: "spreadcard <id cell>|<the order's line>|<its price and
//     matched/ordered quantity>" (GBK, the id cell's line break as a
//     blank), or "none" when the page does not show it.
//   "spreadboard <page> <id> <board id>": MainShell's board copy compared
//     with the order's row on that page: "board <size> same|differs", or
//     "board none" when the board has no such record or the page no row.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CellText.h"
#include "Edits.h"
#include "Globals.h"
#include "ShapedGrid.h"
#include "SpreadHoldModify.h"
#include "SpreadTab.h"
#include "UserFilter.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"
#include "platform/Codepage.h"

namespace {

std::string SpreadUtf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

std::string SpreadHold(std::istringstream& in) {
  std::string spread, user, quantity;
  in >> spread >> user >> quantity;
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  tradeviews::TSpreadHoldModity dialog;
  dialog.Create(g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr, L"", tradeviews::TSpreadHoldModity::kWidth,
                tradeviews::TSpreadHoldModity::kHeight);
  if (!dialog.Init(spread.c_str(), user.c_str())) return "noinit";
  wchar_t name[128] = {};
  dialog.Name()->GetText(name, 128);
  dialog.Quantity()->SetText(std::wstring(quantity.begin(), quantity.end()).c_str());
  dialog.PressOk();
  return dialog.Sent() ? "sent " + SpreadUtf8(name) : "refused " + SpreadUtf8(dialog.Hint());
}

// ---- The spread tab ----

tradeviews::TSpreadTabView* g_spreadTab = nullptr;
VLForm* g_spreadForm = nullptr;

std::string MakeSpreadTab() {
  if (g_spreadTab == nullptr) {
    g_spreadTab = new tradeviews::TSpreadTabView();
    g_spreadForm = new VLForm(nullptr);
    g_spreadForm->SetPos(80, 80);
    g_spreadForm->SetSize(900, 420);
    g_spreadForm->AddInline(g_spreadTab);
    g_spreadTab->SetPos(0, 0);
    g_spreadTab->SetSize(880, 400);
    g_spreadForm->Show();
    g_spreadTab->Show();
  }
  return "spreadtab made";
}

// The order view of a page of the tab, shown (0 working, 1 the fills tab's
// orders, 2 finished).
tradeviews::TPendView* SpreadPage(std::istringstream& in) {
  int page = -1;
  in >> page;
  if (g_spreadTab == nullptr || page < 0 || page > 2) return nullptr;
  g_spreadTab->SelectTab(page);
  if (page == 1) {
    g_spreadTab->Fills()->SelectTab(0);
    return g_spreadTab->Fills()->Orders();
  }
  return page == 0 ? g_spreadTab->Working() : static_cast<tradeviews::TPendView*>(g_spreadTab->Finished());
}

// The grid row of the order on the view's loaded page, -1 when it is not there.
int SpreadGridRow(tradeviews::TPendView& view, std::uint32_t id) {
  const tradeviews::TViewPage& page = view.Page();
  for (std::uint32_t i = 0; i < page.count; ++i) {
    const int gridRow = view.Grid()->FixedRows + page.first + int(i);
    const korvane::TSpreadOrderData* row = view.RowAt(gridRow);
    if (row != nullptr && std::uint32_t(row->Id) == id) return gridRow;
  }
  return -1;
}

std::string ReadSpreadPage(tradeviews::TPendView& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "spreadpage count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  for (std::uint32_t i = 0; i < page.count; ++i) {
    const int gridRow = view.Grid()->FixedRows + page.first + int(i);
    const korvane::TSpreadOrderData* row = view.RowAt(gridRow);
    if (row == nullptr) continue;
    const auto units = view.Grid()->RowUnits.find(gridRow);
    out += " " + std::to_string(row->Id) + ":" + std::string(1, row->Byte967 != 0 ? char(row->Byte967) : '0') + ":" +
           std::to_string(units != view.Grid()->RowUnits.end() ? units->second : 0) + ":";
    const std::uint64_t legs = row->Order.LegCount < 4 ? row->Order.LegCount : 4;
    for (std::uint64_t k = 0; k < legs; ++k) {
      if (k > 0) out += ",";
      out += std::string(row->Order.LegContractNo[k], strnlen(row->Order.LegContractNo[k], 101));
    }
  }
  return out;
}

std::string PressSpreadButton(tradeviews::TPendView& view, std::istringstream& in) {
  std::uint32_t id = 0;
  std::string which;
  in >> id >> which;
  const int gridRow = SpreadGridRow(view, id);
  if (gridRow < 0) return "none";
  const tradeviews::TPendView::Button want = which == "cancel" ? tradeviews::TPendView::kCancel
                                             : which == "sync" ? tradeviews::TPendView::kSync
                                             : which == "repair" ? tradeviews::TPendView::kRepair
                                                               : tradeviews::TPendView::kNoButton;
  const korvane::TSpreadOrderData* row = view.RowAt(gridRow);
  for (int column = 0; row != nullptr && want != tradeviews::TPendView::kNoButton && column < view.Grid()->ColCount;
       ++column) {
    if (view.ButtonAt(*row, column) != want) continue;
    view.OnButton(gridRow, column);
    return "pressed";
  }
  return "none";
}

std::string ReadSpreadCard(tradeviews::TPendView& view, std::istringstream& in) {
  std::uint32_t id = 0;
  in >> id;
  const int gridRow = SpreadGridRow(view, id);
  if (gridRow < 0) return "none";
  const tradeviews::TGridCellData* idCell = view.Grid()->FindCell({gridRow, 0});
  const auto* lines = static_cast<const tradeviews::TGridShapedData*>(view.Grid()->FindCell({gridRow, 1}));
  std::wstring shown = idCell != nullptr ? std::wstring(idCell->text) : L"";
  for (wchar_t& c : shown)
    if (c == L'\n') c = L' ';
  shown += L"|";
  if (lines != nullptr && lines->kind == tradeviews::kCellShaped && lines->lineCount > 0)
    shown += std::wstring(lines->lines[0].first) + L"|" + lines->lines[0].second;
  return "spreadcard " + platform::FromWide(shown);
}

std::string CompareBoardCopy(tradeviews::TPendView& view, std::istringstream& in) {
  std::uint32_t id = 0;
  long long boardId = 0;
  in >> id >> boardId;
  korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
  const int gridRow = SpreadGridRow(view, id);
  if (shell == nullptr || gridRow < 0) return "board none";
  std::vector<std::uint8_t> copy(4096);
  const int size = shell->GetBoardRecord(boardId, copy.data(), int(copy.size()));
  if (size <= 0) return "board none";
  const korvane::TSpreadOrderData* row = view.RowAt(gridRow);
  const bool same = row != nullptr && std::size_t(size) == sizeof *row && std::memcmp(copy.data(), row, sizeof *row) == 0;
  return "board " + std::to_string(size) + (same ? " same" : " differs");
}

}  // namespace

bool ChainSpreadVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb == "spreadhold") {
    answer = SpreadHold(in);
    return true;
  }
  if (verb == "userready") {
    std::string user;
    in >> user;
    bool ready = false;
    for (const korvane::TUserRecord* u : tradeviews::WalkUsers(tradeviews::TradeLink()))
      ready = ready || (u->Login != nullptr && u->Login->IsReady == 1 && tradeviews::FieldText(u->User) == user);
    answer = ready ? "userready 1" : "userready 0";
    return true;
  }
  if (verb == "spreadtab") {
    answer = MakeSpreadTab();
    return true;
  }
  if (verb != "spreadpage" && verb != "spreadpress" && verb != "spreadboard" && verb != "spreadcard") return false;
  tradeviews::TPendView* view = SpreadPage(in);
  if (view == nullptr) {
    answer = "none";
    return true;
  }
  answer = verb == "spreadpage"    ? ReadSpreadPage(*view)
           : verb == "spreadpress" ? PressSpreadButton(*view, in)
           : verb == "spreadcard"  ? ReadSpreadCard(*view, in)
                                   : CompareBoardCopy(*view, in);
  return true;
}
