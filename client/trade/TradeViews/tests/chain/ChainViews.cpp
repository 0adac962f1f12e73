// The TradeViews plug-in of the whole-chain tests: the shipped plug-in's
// code (its exports and tradeviews_core) with three plain table views for
// view types 9 (all orders, row kind 0), 10 (working orders, kind 1) and 11
// (funds, kind 17), and an entry point the probe drives them through. It is
// built beside the tests and never staged into dist/: a chain test puts it
// in place of TradeViews.so in its own installation.
//
// TradeViewsChainDrive(command, out, size), UI thread, answers one line
// (cut to size - 1 and terminated; -1 for an unknown command or no buffer):
//   "make <type>": a view made through the plug-in's ITradeViews (fetched
//     from the module loader), shown on a form of its own:
//     "<slot> <table name>" ("none" when no view came).
//   "rows <slot>": the page the data view moved in last:
//     "pages <pages handed over> count <rows> total <table rows>" and per
//     row "<order id>:<state>:<price>:<quantity>:<contract>" (order kinds)
//     or "<currency>:<fee>:<deposit>" (funds).
//   "remove <slot>": the view taken off the data view and destroyed: "removed".
//   "sort <slot> <field> <flag>": the view's key takes the server's sort
//     field and flag and is sent: "sorted".
//   "resets": the table resets the server announced: "resets <n>".
//   "fills <section>": a fill view of that section ("DetailInfo",
//     "SubTotalInfo", "TotalInfo") registered and shown on a form of its own:
//     "<fill slot> <table name>".
//   "fillrows <fill slot>": "count <rows> total <table rows>", then per grid
//     row ";" and the 21 cell texts (UTF-8) joined by tabs, then a tab and
//     "rise" when the direction cell is drawn in the rise colour, else "other".
//   "export <fill slot> <path>": the view has the server write its table:
//     "exported" or "failed".
//   "name <contract>": ClientLink's name of the contract (UTF-8).
//   The position lists' and the fills tab's verbs ("holds", "holdrows",
//   "holdnotice", "holdclick", "holddbl", "tradeconfig", "matchtab",
//   "tabfills") are in ChainPositions.cpp.
// TradeViewsChainInsert(request): a 357-byte order request sent through the
// data view's checked sending at the order's own price, as the views send
// their orders (UI thread).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DataView.h"
#include "Factory.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "MatchInfo.h"
#include "View.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"
#include "korvane/PipeRecords.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeViewsApi.h"

namespace {

class TChainView final : public tradeviews::TDataInfo {
 public:
  explicit TChainView(int viewType) : TDataInfo(0) { SetViewType(viewType); }
  // Room for 60 rows: an answer of more than one frame.
  int GetVisibleRowCount() override { return 60; }
  int GetTopRow() override { return 0; }
  void UpdateRows(const void*) override { ++pages; }
  void SetSort(std::int32_t field, std::uint8_t flag) {
    key_.SortColumn = field;
    key_.SortDescending = flag;
    tradeviews::GetDataView().SendTableKey(key_);
  }
  int pages = 0;
};

tradeviews::TDataInfo* MakeChainView(int viewType, std::uint8_t, korvane::GridClickCallback, std::uint8_t) {
  return new TChainView(viewType);
}

struct Shown {
  int type = 0;
  korvane::ITradeView* handle = nullptr;
  TChainView* view = nullptr;
  VLForm* form = nullptr;
};
std::vector<Shown> g_shown;  // by slot; a removed view leaves its slot empty

korvane::ITradeViews* Views() {
  static korvane::ITradeViews* views = [] {
    for (int type : {9, 10, 11}) tradeviews::SetViewMaker(type, &MakeChainView);
    TModuleLoaderApi* loader = tradeviews::GetDisplayGlobals().manager;
    return loader != nullptr ? static_cast<korvane::ITradeViews*>(loader->CreatePluginApi(L"TradeViews", L"9.5.0.1"))
                             : nullptr;
  }();
  return views;
}

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

Shown* At(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  if (slot < 0 || std::size_t(slot) >= g_shown.size() || g_shown[std::size_t(slot)].view == nullptr) return nullptr;
  return &g_shown[std::size_t(slot)];
}

std::string MakeView(int type) {
  korvane::ITradeViews* views = Views();
  korvane::ITradeView* handle = views != nullptr ? views->CreateView(type, 0, nullptr, 0) : nullptr;
  auto* view = dynamic_cast<TChainView*>(handle);
  if (view == nullptr) return "none";
  const int slot = int(g_shown.size());
  auto* form = new VLForm(nullptr);
  form->SetPos(60 + 30 * slot, 60 + 30 * slot);
  form->SetSize(640, 300);
  form->AddInline(view);
  view->SetPos(0, 0);
  view->SetSize(620, 280);
  form->Show();
  view->Show();
  view->SetActive(nullptr, true);  // pushes on, and the first page asked for
  g_shown.push_back({type, handle, view, form});
  return std::to_string(slot) + " " + view->TableName();
}

std::string Rows(const Shown& shown) {
  const tradeviews::TViewPage& page = shown.view->Page();
  std::string out = "pages " + std::to_string(shown.view->pages) + " count " + std::to_string(page.count) +
                    " total " + std::to_string(page.total);
  for (std::uint32_t i = 0; i < page.count && i < page.records.size(); ++i) {
    const std::vector<std::uint8_t>& record = page.records[i];
    if (shown.view->RowKind() == 17 && record.size() >= sizeof(korvane::TMoneyData)) {
      korvane::TMoneyData m;
      std::memcpy(&m, record.data(), sizeof m);
      out += " " + Text(m.CurrencyNo) + ":" + Number(m.Fee) + ":" + Number(m.Deposit);
    } else if (record.size() >= sizeof(korvane::TOrderData)) {
      korvane::TOrderData o;
      std::memcpy(&o, record.data(), sizeof o);
      out += " " + std::to_string(o.OrderId) + ":" + std::string(1, o.OrderState ? o.OrderState : '0') + ":" +
             Number(o.Insert.OrderPrice) + ":" + std::to_string(o.Insert.OrderQty) + ":" + Text(o.Insert.ContractNo);
    }
  }
  return out;
}

std::string Remove(Shown& shown) {
  if (korvane::ITradeViews* views = Views()) views->DestroyView(shown.type, shown.handle);
  shown.form->DelInline(shown.view);
  delete shown.view;
  shown.form->Close();
  shown = Shown{};
  return "removed";
}

struct ShownFills {
  tradeviews::TMatchInfo* view = nullptr;
  VLForm* form = nullptr;
};
std::vector<ShownFills> g_fills;

std::string Utf8(const std::wstring& wide) {
  std::string out;
  for (wchar_t w : wide) {
    const auto c = std::uint32_t(w);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string MakeFills(const std::string& section) {
  auto* view = new tradeviews::TMatchInfo(std::wstring(section.begin(), section.end()).c_str(), false, 0);
  const int slot = int(g_fills.size());
  auto* form = new VLForm(nullptr);
  form->SetPos(80 + 30 * slot, 400);
  form->SetSize(1000, 400);
  form->AddInline(view);
  view->SetPos(0, 0);
  tradeviews::GetDataView().AddView(view);
  form->Show();
  view->SetSize(980, 380);
  view->Show();
  view->SetActive(nullptr, true);
  g_fills.push_back({view, form});
  return std::to_string(slot) + " " + view->TableName();
}

tradeviews::TMatchInfo* FillsAt(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  if (slot < 0 || std::size_t(slot) >= g_fills.size()) return nullptr;
  return g_fills[std::size_t(slot)].view;
}

std::string FillRows(tradeviews::TMatchInfo& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  const D3DCOLORVALUE rise = tradeviews::ThemeColour(4, false);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    for (int id = 0; id < tradeviews::TMatchInfo::kColumns; ++id) {
      const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, view.ColumnPosition(id)});
      out += (id > 0 ? "\t" : "") + (cell != nullptr ? Utf8(cell->text) : std::string());
    }
    const tradeviews::TGridCellData* side = view.Grid()->FindCell({row, view.ColumnPosition(3)});
    const bool isRise = side != nullptr && side->textColour.r == rise.r && side->textColour.g == rise.g &&
                        side->textColour.b == rise.b;
    out += isRise ? "\trise" : "\tother";
  }
  return out;
}

std::string ContractName(const std::string& contract) {
  korvane::IClientLink* link = tradeviews::TradeLink();
  char name[101] = {};
  if (link == nullptr || link->GetContractDisplayName(contract.c_str(), name) < 0) return "none";
  name[100] = '\0';
  return Utf8(platform::ToWide(name, 936));
}

}  // namespace

// Positions, fills and options: the verbs of ChainPositions.cpp.
bool ChainPositionVerb(const std::string& verb, std::istringstream& in, std::string& answer);

KORVANE_EXPORT int TradeViewsChainDrive(const char* command, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::istringstream in(command != nullptr ? command : "");
  std::string verb;
  in >> verb;
  std::string answer;
  if (ChainPositionVerb(verb, in, answer)) {
    // Positions, fills and options
  } else if (verb == "make") {
    int type = -1;
    in >> type;
    answer = MakeView(type);
  } else if (verb == "rows" || verb == "remove") {
    Shown* shown = At(in);
    if (shown == nullptr) return -1;
    answer = verb == "rows" ? Rows(*shown) : Remove(*shown);
  } else if (verb == "sort") {
    Shown* shown = At(in);
    int field = 0, flag = 0;
    in >> field >> flag;
    if (shown == nullptr) return -1;
    shown->view->SetSort(field, std::uint8_t(flag));
    answer = "sorted";
  } else if (verb == "resets") {
    answer = "resets " + std::to_string(tradeviews::GetDataView().HandledCount(tradeviews::kMsgTableCleared));
  } else if (verb == "fills") {
    std::string section;
    in >> section;
    answer = MakeFills(section);
  } else if (verb == "fillrows" || verb == "export") {
    tradeviews::TMatchInfo* view = FillsAt(in);
    if (view == nullptr) return -1;
    if (verb == "fillrows") {
      answer = FillRows(*view);
    } else {
      std::string path;
      in >> path;
      answer = view->ExportTo(std::wstring(path.begin(), path.end()), 0) ? "exported" : "failed";
    }
  } else if (verb == "name") {
    std::string contract;
    in >> contract;
    answer = ContractName(contract);
  } else {
    return -1;
  }
  const std::size_t n = std::min(answer.size(), std::size_t(size - 1));
  std::memcpy(out, answer.data(), n);
  out[n] = '\0';
  return int(n);
}

KORVANE_EXPORT void TradeViewsChainInsert(const void* request) {
  if (request == nullptr) return;
  korvane::TOrderInsertReq order;
  std::memcpy(&order, request, sizeof order);
  tradeviews::GetDataView().InsertOrder(order, 4, 0, nullptr, false);
}
