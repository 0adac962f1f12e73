// The spread position grid's and the order lists' column verbs of the chain
// tests' TradeViews (see ChainViews.cpp):
//   "spdhold <8|9>": the spread position grid of that row kind (8 the
//     embedded grid of view type 11, 9 the "SpeadHold" window's grid) made
//     once, registered with the data view and shown on a form of its own:
//     "spdhold <table name>".
//   "spdholdrows <8|9>": "count <rows> total <table rows>", then per grid
//     row ";" and, per column shown (display order), "<title>=<main>" or,
//     for a split column, "<title>=<main>|<second>", joined by tabs (GBK).
//   "spdholdfit <8|9>": per grid row ";" and, per split column shown,
//     "<title>:<room>:<text width>" (the part of the column right of the
//     split, less the inset, against the measured price text), in pixels
//     (titles GBK).
//   "listcells <order slot> <column id>...": per grid row of the order list
//     ";" and the texts of those columns (UTF-8) joined by tabs.
//   "sourcetext <code>": the order source's text (UTF-8).
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DataView.h"
#include "DisplayLang.h"
#include "GridCtrl.h"
#include "OrderInfo.h"
#include "Painter.h"
#include "SpdHoldInfo.h"
#include "korvane/VornLib.h"
#include "platform/Codepage.h"

// The order list of a slot of the "orders" verb (ChainViews.cpp).
tradeviews::TOrderInfo* ChainOrderView(int slot);

namespace chaincolumns {

std::string Utf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }
std::string Gbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

struct SpdHoldShown {
  tradeviews::TSpdHoldInfo* view = nullptr;
  VLForm* form = nullptr;
};
SpdHoldShown g_spdHolds[2];  // row kinds 8 and 9

SpdHoldShown* SpdHoldAt(std::istringstream& in) {
  int kind = 0;
  in >> kind;
  if (kind != 8 && kind != 9) return nullptr;
  return &g_spdHolds[kind - 8];
}

std::string MakeHold(std::istringstream& in) {
  int kind = 0;
  in >> kind;
  if (kind != 8 && kind != 9) return "none";
  SpdHoldShown& shown = g_spdHolds[kind - 8];
  if (shown.view == nullptr) {
    if (kind == 8) {
      shown.view = new tradeviews::TSpdHoldInfoEx(0);
    } else {
      shown.view = new tradeviews::TSpdHoldInfo(0);
      shown.view->InitView(L"SpdHoldInfo", tradeviews::TSpdHoldInfo::kColumns);
    }
    shown.form = new VLForm(nullptr);
    shown.form->SetPos(100 + 40 * (kind - 8), 120);
    shown.form->SetSize(1180, 300);
    shown.form->AddInline(shown.view);
    shown.view->SetPos(0, 0);
    tradeviews::GetDataView().AddView(shown.view);
    shown.form->Show();
    shown.view->SetSize(1160, 280);
    shown.view->Show();
    shown.view->SetActive(nullptr, true);
    shown.view->ApplyFilter();
  }
  return "spdhold " + std::string(shown.view->TableName());
}

std::string HoldRows(tradeviews::TSpdHoldInfo& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    bool first = true;
    for (std::size_t c = 0; c < view.Columns().size(); ++c) {
      const tradeviews::TColumnEntry& column = view.Columns()[c];
      if (view.Grid()->GetColumnWidth(int(c)) <= 0) continue;
      const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, int(c)});
      out += (first ? "" : "\t") + Gbk(column.title) + "=";
      first = false;
      if (cell == nullptr) continue;
      out += Gbk(cell->text);
      if (cell->kind == tradeviews::kCellSplit)
        out += "|" + Gbk(static_cast<const tradeviews::TGridSplitData*>(cell)->second);
    }
  }
  return out;
}

std::string HoldFit(tradeviews::TSpdHoldInfo& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    bool first = true;
    for (std::size_t c = 0; c < view.Columns().size(); ++c) {
      const int width = view.Grid()->GetColumnWidth(int(c));
      const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, int(c)});
      if (width <= 0 || cell == nullptr || cell->kind != tradeviews::kCellSplit) continue;
      const auto* split = static_cast<const tradeviews::TGridSplitData*>(cell);
      // As the split cell draws: the price right of the split, inset from
      // its far edge or its near one.
      const float room = float(width) * (1 - split->ratio) - float(split->indent);
      const float text = korvane::kit::MeasureText(cell->text, view.TextFormat()).width;
      out += (first ? "" : " ") + Gbk(view.Columns()[c].title) + ":" + std::to_string(int(std::floor(room))) + ":" +
             std::to_string(int(std::ceil(text)));
      first = false;
    }
  }
  return out;
}

std::string ListCells(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  tradeviews::TOrderInfo* view = ChainOrderView(slot);
  if (view == nullptr) return "none";
  std::vector<int> ids;
  for (int id; in >> id;) ids.push_back(id);
  const tradeviews::TViewPage& page = view->Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int position = view->ColumnPosition(ids[i]);
      const tradeviews::TGridCellData* cell = position >= 0 ? view->Grid()->FindCell({row, position}) : nullptr;
      out += (i > 0 ? "\t" : "") + (cell != nullptr ? Utf8(cell->text) : std::string());
    }
  }
  return out;
}

}  // namespace chaincolumns

bool ChainColumnVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  using namespace chaincolumns;
  if (verb == "spdhold") {
    answer = MakeHold(in);
    return true;
  }
  if (verb == "spdholdrows" || verb == "spdholdfit") {
    SpdHoldShown* shown = SpdHoldAt(in);
    answer = shown == nullptr || shown->view == nullptr ? "none"
             : verb == "spdholdrows"                    ? HoldRows(*shown->view)
                                                        : HoldFit(*shown->view);
    return true;
  }
  if (verb == "sourcetext") {
    std::string code;
    in >> code;
    answer = chaincolumns::Utf8(tradeviews::GetDisplayLang().OrderWayText(code.empty() ? 'U' : code[0]));
    return true;
  }
  if (verb == "listcells") {
    answer = ListCells(in);
    return true;
  }
  return false;
}
