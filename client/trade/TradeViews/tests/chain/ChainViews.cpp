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
//   "tabfills") are in ChainPositions.cpp; the spread views' ("spreadhold")
//   in ChainSpreads.cpp.
//   "comb make": a combination quote view (its key list from the
//     installation's file) registered and shown on a form of its own:
//     "comb <table name>".
//   "comb cell <row> <column id>": the cell's text as drawn last:
//     "comb cell <text>" (UTF-8), "none" without the view.
//   "ladder make": a price ladder made through the plug-in's ITradeViews
//     (type 13) on a host control of a form of its own: "ladder <table name>".
//   "ladder account <user>": message 1144 with the account number: "ladder account".
//   "ladder quote <user> <sign> <contract> <last>": message 1238 with a
//     ladder quote of that account and contract whose last price is given
//     (no bid or ask): "ladder quote".
//   "ladder cell <price> <column id>": the text of that column on the row
//     showing the price ("none" when no row shows it).
//   "ladder click <price> <column id>": a click on that cell, posted (a cancel
//     question it opens stays open after the answer): "ladder clicked".
//   "ladder host": the last click the host was handed, "<kind> <direction>
//     <price> <ask set> <ask> <bid set> <bid> <last set> <last>", or "none".
// TradeViewsChainInsert(request): a 357-byte order request sent through the
// data view's checked sending at the order's own price, as the views send
// their orders (UI thread).
// Funds and settings pages:
//   "fundview": the funds view of CreateView 6, shown on a form of its own,
//     in the all-accounts layout: "<fund slot> <table name>".
//   "fundrow <fund slot> <user> <currency> [<column id> ...]": the
//     all-accounts row's deposit and fee cells (columns 6 and 7), or the
//     cells of the columns named: "<deposit> <fee>" ("<cell> ..."), or
//     "missing".
//   "fundcard <user> <sign in hex>": the funds view of CreateView 6 in the
//     one-account layout, shown on a form of its own and given that
//     account's filter record: "<fund slot> <table name>".
//   "fundcurrency <fund slot>": a click on the card's currency cell:
//     "cell <the cell's text> list <the popup list's currencies, joined by
//     commas>", "list" alone when no popup opened.
//   "fundchoose <fund slot> <list row>": that currency chosen: "chosen", or
//     "shown" when the popup is still shown after the choice.
//   "fundvalue <fund slot> <n>": the one-account card's value text n of the
//     page's first record (UTF-8), "none" without a record.
//   "fundpage <fund slot>": the page's records, "<user>:<currency>" each,
//     joined by commas ("-" for none).
//   "pageview <type>": the settings page of CreateView 15 (lots) or 19
//     (cover commodities) shown on a form of its own: "<page slot>".
//   "pagerows <page slot>": "count <rows>", then per row ";" and, for the
//     lot page, commodity and lots, for the cover page code, name (UTF-8)
//     and the box (1 checked, 0 not), joined by tabs.
//   "pageclick <page slot> <row>": a click on the row (the cover page's
//     box): "clicked", or "none" past the rows.
//   "pagesave <commodity> <lots>": a lot row saved through ClientLink
//     (list 1): "saved <result>".
// Order lists (the shipped TOrderInfo, made through CreateView 1 or 2):
//   "orders <factory type>": "<order slot> <table name>".
//   "orderrows <order slot>": "count <rows> total <table rows>", then per
//     grid row ";" and the texts of columns 0-9 (UTF-8) joined by tabs, then
//     a tab and "buy" when the direction is drawn in colour 4, else "other".
//   "orderclick <order slot> <grid row>": a left click on the row's
//     contract cell: "clicked <order id of the page's row clicked>", or
//     "none" (no click) when the view's page does not hold that row.
//   "orderdbl <order slot> <grid row>": a double click: "done", or "none"
//     as for "orderclick".
//   "orderspot <order slot> <grid row>": the centre of the row's contract
//     cell on its form (DIPs), for input a test injects itself: "spot <x>
//     <y>", or "hidden" when the cell is not on the grid's shown part.
//   "orderprice <order slot> <grid row> <price>": the quick price change
//     to that price: "committed", or "refused" when no editor opens.
//   "orderstates <order slot> <^ text>": the state filter as the header's
//     list would set it ("-" for none): "filtered".
//   "orderexport <order slot> <path>": "exported" or "failed".
//   "statetext <code>": the order state's text (UTF-8).
//   "config <offset> [<value>]": byte <offset> of ClientLink's configuration
//     block 0: "value <byte>"; with a value, the block is written with it:
//     "written <ClientLink's result>".
//   "orderframe <group> [<frame class>]": the order list of MainShell's
//     "OrderInfo" frame (or "PendInfo", the working orders') of that link
//     group taken as an order slot: "<order slot> <table name>", "none"
//     without one.
//   "framefilter <group> <user> <sign in hex>": "SelfOrder" "FilterUser" of
//     that account sent to the link group through MainShell's bus, its
//     record put on the board and dropped after the send: "sent".
//   "orderuser <order slot> <user> <sign>": the view's "SelfOrder"
//     "FilterUser" of that account, its record put on the board and dropped
//     after the call: "filtered".
//   "ordertake <hex>": an order list another plug-in made through the
//     factory (the address of its view handle, as that plug-in's chain build
//     hands it) taken as an order slot: "<order slot> <table name>", "none"
//     when the handle is no order list.
//   "ordercell <order slot> <grid row> <column id>": the cell's text as
//     drawn last (UTF-8), "-" for an empty or missing cell.
//   "orderstatus <order slot>": the status bar's text (UTF-8), "-" when empty.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "CombQuote.h"
#include "DataView.h"
#include "Factory.h"
#include "FundInfo.h"
#include "ParamPages.h"
#include "korvane/SettingsStoreApi.h"
#include "Globals.h"
#include "GridOrder.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "Lists.h"
#include "DisplayLang.h"
#include "MatchInfo.h"
#include "OrderInfo.h"  // Order lists
#include "View.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"
#include "korvane/PipeRecords.h"
#include "korvane/SharedServicesApi.h"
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

// ---- The combination quotes -----------------------------------------------------

tradeviews::TCombQuote* g_comb = nullptr;

std::string Comb(std::istringstream& in) {
  std::string what;
  in >> what;
  if (what == "make") {
    if (g_comb == nullptr) {
      g_comb = new tradeviews::TCombQuote(0);
      auto* form = new VLForm(nullptr);
      form->SetPos(700, 420);
      form->SetSize(720, 260);
      form->AddInline(g_comb);
      g_comb->SetPos(0, 0);
      tradeviews::GetDataView().AddView(g_comb);
      form->Show();
      g_comb->SetSize(700, 240);
      g_comb->Show();
    }
    return std::string("comb ") + g_comb->TableName();
  }
  if (what == "cell" && g_comb != nullptr) {
    int row = 0, id = -1;
    in >> row >> id;
    const int column = g_comb->ColumnPosition(id);
    if (column < 0) return "none";
    return "comb cell " + Utf8(g_comb->CellText(row, column));
  }
  return "none";
}

// ---- The price ladder -------------------------------------------------------------

// The ladder's form: a click is posted to it, so the drive answers before
// a cancel question the click may open.
class LadderForm final : public VLForm {
 public:
  static constexpr unsigned int kMsgClick = 1400;
  LadderForm() : VLForm(nullptr) {}
  tradeviews::TGridOrder* view = nullptr;

 protected:
  void OnUserMsg(unsigned int id, std::uint64_t row, std::uint64_t column) override {
    if (id == kMsgClick && view != nullptr) view->OnCellClick(tradeviews::GridPair(int(row), int(column)));
  }
};

struct ShownLadder {
  tradeviews::TGridOrder* view = nullptr;
  VCBaseCtrl* host = nullptr;
  LadderForm* form = nullptr;
  korvane::TContractData quote{};
  bool clicked = false;
  korvane::TGridClickRec click{};
} g_ladder;

void OnLadderClick(void*, const korvane::TGridClickRec* click) {
  if (click == nullptr) return;
  g_ladder.clicked = true;
  g_ladder.click = *click;
}

int LadderRowOf(double price) {
  tradeviews::TGridOrder* view = g_ladder.view;
  for (int r = 2; view != nullptr && view->HasReference() && r < view->LadderRows(); ++r)
    if (std::fabs(view->LadderPrice(r) - price) < 1e-6) return r;
  return -1;
}

std::string Ladder(std::istringstream& in) {
  std::string what;
  in >> what;
  if (what == "make") {
    korvane::ITradeViews* views = Views();
    korvane::ITradeView* handle =
        views != nullptr ? views->CreateView(korvane::kViewPriceLadder, 0, &OnLadderClick, 0) : nullptr;
    auto* view = dynamic_cast<tradeviews::TGridOrder*>(handle);
    if (view == nullptr) return "none";
    g_ladder.view = view;
    g_ladder.form = new LadderForm();
    g_ladder.form->view = view;
    g_ladder.form->SetPos(700, 60);
    g_ladder.form->SetSize(420, 320);
    g_ladder.host = new VCBaseCtrl();
    g_ladder.form->AddInline(g_ladder.host);
    g_ladder.host->SetPos(0, 0);
    g_ladder.host->SetSize(400, 302);
    g_ladder.host->AddChild(view);
    view->SetPos(0, 0);
    view->SetSize(400, 302);
    g_ladder.form->Show();
    return std::string("ladder ") + view->TableName();
  }
  if (g_ladder.view == nullptr) return "none";
  if (what == "account") {
    std::string user;
    in >> user;
    g_ladder.view->OnMessage(korvane::kViewMsgUserText, 0, std::int64_t(reinterpret_cast<std::intptr_t>(user.c_str())));
    return "ladder account";
  }
  if (what == "quote") {
    std::string user, sign, contract;
    double last = 0;
    in >> user >> sign >> contract >> last;
    korvane::TContractData& q = g_ladder.quote;
    q = korvane::TContractData{};
    std::strncpy(q.Key.UserNo, user.c_str(), sizeof q.Key.UserNo - 1);
    std::strncpy(q.Key.Sign, sign.c_str(), sizeof q.Key.Sign - 1);
    std::strncpy(q.Key.ContractNo, contract.c_str(), sizeof q.Key.ContractNo - 1);
    q.Key.Hedge = 'T';
    q.Last = {1, last};
    g_ladder.view->OnMessage(korvane::kViewMsgShowPositions, 'N', std::int64_t(reinterpret_cast<std::intptr_t>(&q)));
    return "ladder quote";
  }
  double price = 0;
  int id = -1;
  if (what == "cell" || what == "click") {
    in >> price >> id;
    const int row = LadderRowOf(price);
    const int column = g_ladder.view->ColumnPosition(id);
    if (row < 0 || column < 0) return "none";
    if (what == "click") {
      g_ladder.form->PostUserMsg(LadderForm::kMsgClick, row, column);
      return "ladder clicked";
    }
    return "ladder cell " + Utf8(g_ladder.view->DrawnCell(row, column).text);
  }
  if (what == "host") {
    if (!g_ladder.clicked) return "none";
    const korvane::TGridClickRec& c = g_ladder.click;
    return std::to_string(c.kind) + " " + std::string(1, c.direction) + " " + Number(c.price) + " " +
           std::to_string(int(c.ask.valid)) + " " + Number(c.ask.price) + " " + std::to_string(int(c.bid.valid)) +
           " " + Number(c.bid.price) + " " + std::to_string(int(c.last.valid)) + " " + Number(c.last.price);
  }
  return "none";
}

// ---- Funds and settings pages ----
// The sign as the probe writes it: its bytes in hex.
std::string SignFromHex(const std::string& hex) {
  std::string sign;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) sign += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return sign;
}

korvane::TAccountFilterRecord AccountRecord(const std::string& user, const std::string& sign) {
  korvane::TAccountFilterRecord record{};
  std::strncpy(record.User, user.c_str(), sizeof record.User - 1);
  std::strncpy(record.Sign, sign.c_str(), sizeof record.Sign - 1);
  return record;
}

std::vector<tradeviews::TFundInfo*> g_funds;

tradeviews::TFundInfo* FundAt(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  return slot >= 0 && std::size_t(slot) < g_funds.size() ? g_funds[std::size_t(slot)] : nullptr;
}

std::string FundCellText(tradeviews::TFundInfo& view, int row, int column) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, column});
  return cell != nullptr ? Utf8(cell->text) : std::string();
}

tradeviews::TFundInfo* FindFundFrame(VLCtrl* ctrl, korvane::IMainShellApi& shell, int group) {
  if (ctrl == nullptr) return nullptr;
  if (auto* view = dynamic_cast<tradeviews::TFundInfo*>(ctrl))
    if (std::wcscmp(view->GetZoneName(), L"MultiFund") == 0 && shell.GetLinkGroup(view) == group) return view;
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n; ++i)
    if (tradeviews::TFundInfo* found = FindFundFrame(kids[i], shell, group)) return found;
  return nullptr;
}

std::string TakeFundFrame(int group) {
  korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
  if (shell == nullptr) return "none";
  tradeviews::TFundInfo* view = nullptr;
  for (int page = 0; page <= 9 && view == nullptr; ++page) {
    VLForm* form = page == 0 ? shell->GetMainForm() : shell->GetPageForm(page);
    if (form != nullptr) view = FindFundFrame(form->GetInline(), *shell, group);
  }
  if (view == nullptr) return "none";
  g_funds.push_back(view);
  return std::to_string(g_funds.size() - 1) + " " + view->TableName();
}

std::vector<tradeviews::TParamInfo*> g_pages;

std::string PageVerb(const std::string& verb, std::istringstream& in) {
  if (verb == "pageview") {
    int type = 0;
    in >> type;
    korvane::ITradeViews* views = Views();
    auto* page = dynamic_cast<tradeviews::TParamInfo*>(views != nullptr ? views->CreateView(type, 0, nullptr, 0) : nullptr);
    if (page == nullptr) return "none";
    auto* form = new VLForm(nullptr);
    form->SetPos(700, 400);
    form->SetSize(420, 640);
    form->AddInline(page);
    page->SetPos(0, 0);
    form->Show();
    page->SetSize(400, 620);
    page->Show();
    g_pages.push_back(page);
    return std::to_string(g_pages.size() - 1);
  }
  if (verb == "pagesave") {
    std::string commodity;
    int lots = 0;
    in >> commodity >> lots;
    korvane::TDefaultOrderQtyRow row{};
    std::strncpy(row.Key, commodity.c_str(), sizeof row.Key - 1);
    row.Value1 = lots;
    korvane::IClientLink* link = tradeviews::TradeLink();
    return "saved " + std::to_string(link != nullptr ? link->SaveConfigList(1, &row, 1) : -1);
  }
  int slot = -1;
  in >> slot;
  if (slot < 0 || std::size_t(slot) >= g_pages.size()) return "none";
  tradeviews::TParamInfo* page = g_pages[std::size_t(slot)];
  auto* cover = dynamic_cast<tradeviews::TCoverCommodity*>(page);
  if (verb == "pagerows") {
    std::string out = "count " + std::to_string(page->Grid()->RowCount - 1);
    for (int row = 1; row < page->Grid()->RowCount; ++row) {
      const tradeviews::TGridCellData* first = page->Grid()->FindCell({row, 0});
      const tradeviews::TGridCellData* second = page->Grid()->FindCell({row, 1});
      out += ";";
      if (cover != nullptr) {
        const bool checked = first != nullptr && first->kind == tradeviews::kCellCheck &&
                             static_cast<const tradeviews::TGridCheckData*>(first)->checked != 0;
        const std::string code =
            std::size_t(row) <= cover->Items().size() ? cover->Items()[std::size_t(row - 1)].code : std::string();
        out += code + "\t" + (second != nullptr ? Utf8(second->text) : "") + "\t" + (checked ? "1" : "0");
      } else {
        out += (first != nullptr ? Utf8(first->text) : "") + "\t" + (second != nullptr ? Utf8(second->text) : "");
      }
    }
    return out;
  }
  if (verb == "pageclick") {
    int row = 0;
    in >> row;
    if (row < 1 || row >= page->Grid()->RowCount) return "none";
    if (cover == nullptr) {
      page->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{row, 0}.Value(), 0, 0);
      return "clicked";
    }
    auto* box = static_cast<tradeviews::TGridCheckData*>(page->Grid()->FindCell({row, 0}));
    if (box == nullptr || box->kind != tradeviews::kCellCheck || box->click == nullptr) return "none";
    box->click(box->user, box, POINT{0, 0});
    return "clicked";
  }
  return "none";
}

// A funds verb's answer; false for a verb that is none of them.
bool FundVerb(const std::string& verb, std::istringstream& in, std::string& answer) {
  if (verb.rfind("page", 0) == 0) {
    answer = PageVerb(verb, in);
    return true;
  }
  if (verb == "fundview" || verb == "fundcard") {
    // The card: one account's funds in the one-account layout.
    const bool card = verb == "fundcard";
    std::string user, hex;
    if (card) in >> user >> hex;
    korvane::ITradeViews* views = Views();
    auto* view = dynamic_cast<tradeviews::TFundInfo*>(views != nullptr ? views->CreateView(6, 0, nullptr, 0) : nullptr);
    if (view == nullptr) {
      answer = "none";
      return true;
    }
    auto* form = new VLForm(nullptr);
    form->SetPos(700, card ? 400 : 60);
    form->SetSize(card ? 1000 : 1200, 320);
    form->AddInline(view);
    view->SetPos(0, 0);
    form->Show();
    view->SetSize(card ? 980 : 1180, 300);
    view->Show();
    if (!card) view->OnMessage(korvane::kViewMsgMultiAccount, 0, 1);
    view->SetActive(nullptr, true);
    if (card) {
      view->OnMessage(korvane::kViewMsgMultiAccount, 0, 0);
      const korvane::TAccountFilterRecord account = AccountRecord(user, SignFromHex(hex));
      view->SetFilter(&account);
    }
    answer = std::to_string(g_funds.size()) + " " + view->TableName();
    g_funds.push_back(view);
    return true;
  }
  if (verb == "fundframe") {
    // The main window's funds window of a link group, as MainShell placed it.
    int group = -1;
    in >> group;
    answer = TakeFundFrame(group);
    return true;
  }
  if (verb.rfind("fund", 0) != 0) return false;
  tradeviews::TFundInfo* view = FundAt(in);
  if (view == nullptr) {
    answer = "none";
    return true;
  }
  if (verb == "fundvalue") {
    std::size_t n = 0;
    in >> n;
    const tradeviews::TViewPage& page = view->Page();
    answer = "none";
    if (page.count == 0 || page.records.empty() || page.records[0].size() < sizeof(korvane::TMoneyData)) return true;
    const std::vector<std::wstring> texts = tradeviews::TFundInfo::CardTexts(page.records[0].data());
    if (n < texts.size()) answer = Utf8(texts[n]);
    return true;
  }
  if (verb == "fundrow") {
    std::string user, currency;
    in >> user >> currency;
    answer = "missing";
    std::vector<int> columns;
    for (int id = 0; in >> id;) columns.push_back(id);
    if (columns.empty()) columns = {6, 7};  // deposit, fee
    for (int row = 1; row < view->Grid()->RowCount; ++row) {
      if (FundCellText(*view, row, view->ColumnPosition(0)) != user ||
          FundCellText(*view, row, view->ColumnPosition(1)) != currency)
        continue;
      answer.clear();
      for (int id : columns) answer += (answer.empty() ? "" : " ") + FundCellText(*view, row, view->ColumnPosition(id));
    }
  } else if (verb == "fundcurrency") {
    view->OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{0, 3}.Value(), 0, 0);
    answer = "list";
    if (view->CurrencyForm() == nullptr || !view->CurrencyForm()->IsShow()) return true;
    std::string list;
    for (const std::wstring& currency : view->CurrencyList()->Strings) list += (list.empty() ? "" : ",") + Utf8(currency);
    answer = "cell " + FundCellText(*view, 0, 3) + " list " + list;
  } else if (verb == "fundchoose") {
    int row = -1;
    in >> row;
    view->ChooseCurrency(row);
    answer = view->CurrencyForm() != nullptr && view->CurrencyForm()->IsShow() ? "shown" : "chosen";
  } else if (verb == "fundpage") {
    const tradeviews::TViewPage& page = view->Page();
    for (std::size_t i = 0; i < page.records.size() && i < page.count; ++i) {
      const std::vector<std::uint8_t>& r = page.records[i];
      if (r.size() < sizeof(korvane::TMoneyData)) continue;
      korvane::TMoneyData money;
      std::memcpy(&money, r.data(), sizeof money);
      answer += (answer.empty() ? "" : ",") + std::string(money.UserNo, strnlen(money.UserNo, sizeof money.UserNo)) +
                ":" + std::string(money.CurrencyNo, strnlen(money.CurrencyNo, sizeof money.CurrencyNo));
    }
    if (answer.empty()) answer = "-";
  } else {
    return false;
  }
  return true;
}

// ---- Order lists -------------------------------------------------------------------

struct ShownOrders {
  tradeviews::TOrderInfo* view = nullptr;
  VLForm* form = nullptr;
};
std::vector<ShownOrders> g_orders;

std::string MakeOrders(int type) {
  korvane::ITradeViews* views = Views();
  korvane::ITradeView* handle = views != nullptr ? views->CreateView(type, 0, nullptr, 1) : nullptr;
  auto* view = dynamic_cast<tradeviews::TOrderInfo*>(handle);
  if (view == nullptr) return "none";
  const int slot = int(g_orders.size());
  auto* form = new VLForm(nullptr);
  // Tall enough for the rows of every order the chain tests leave working.
  form->SetPos(100 + 30 * slot, 20 + 30 * slot);
  form->SetSize(1000, 1120);
  form->AddInline(view);
  view->SetPos(0, 0);
  form->Show();
  view->SetSize(980, 1100);
  view->Show();
  view->SetActive(nullptr, true);
  g_orders.push_back({view, form});
  return std::to_string(slot) + " " + view->TableName();
}

// The order list of the "OrderInfo" frame of a link group, searched in the
// main form's and the pages' controls.
tradeviews::TOrderInfo* FindOrderFrame(VLCtrl* ctrl, korvane::IMainShellApi& shell, int group, const wchar_t* zone) {
  if (ctrl == nullptr) return nullptr;
  if (auto* view = dynamic_cast<tradeviews::TOrderInfo*>(ctrl))
    if (std::wcscmp(view->GetZoneName(), zone) == 0 && shell.GetLinkGroup(view) == group) return view;
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n; ++i)
    if (tradeviews::TOrderInfo* found = FindOrderFrame(kids[i], shell, group, zone)) return found;
  return nullptr;
}

std::string TakeOrderFrame(int group, const std::wstring& zone) {
  korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
  if (shell == nullptr) return "none";
  tradeviews::TOrderInfo* view = nullptr;
  for (int page = 0; page <= 9 && view == nullptr; ++page) {
    VLForm* form = page == 0 ? shell->GetMainForm() : shell->GetPageForm(page);
    if (form != nullptr) view = FindOrderFrame(form->GetInline(), *shell, group, zone.c_str());
  }
  if (view == nullptr) return "none";
  g_orders.push_back({view, nullptr});
  return std::to_string(g_orders.size() - 1) + " " + view->TableName();
}

tradeviews::TOrderInfo* OrdersAt(std::istringstream& in) {
  int slot = -1;
  in >> slot;
  if (slot < 0 || std::size_t(slot) >= g_orders.size()) return nullptr;
  return g_orders[std::size_t(slot)].view;
}

std::string OrderRows(tradeviews::TOrderInfo& view) {
  const tradeviews::TViewPage& page = view.Page();
  std::string out = "count " + std::to_string(page.count) + " total " + std::to_string(page.total);
  const D3DCOLORVALUE buy = tradeviews::ThemeColour(4, false);
  for (std::uint32_t r = 0; r < page.count; ++r) {
    const int row = page.first + int(r) + 1;
    out += ";";
    for (int id = 0; id < 10; ++id) {
      const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, view.ColumnPosition(id)});
      out += (id > 0 ? "\t" : "") + (cell != nullptr ? Utf8(cell->text) : std::string());
    }
    const tradeviews::TGridCellData* side = view.Grid()->FindCell({row, view.ColumnPosition(4)});
    const bool isBuy = side != nullptr && side->textColour.r == buy.r && side->textColour.g == buy.g &&
                       side->textColour.b == buy.b;
    out += isBuy ? "\tbuy" : "\tother";
  }
  return out;
}

std::string DriveOrders(const std::string& verb, std::istringstream& in) {
  if (verb == "statetext") {
    std::string code;
    in >> code;
    return Utf8(tradeviews::GetDisplayLang().OrderStateText(code.empty() ? '0' : code[0], 0));
  }
  if (verb == "config") {
    int offset = -1, value = -1;
    in >> offset >> value;
    korvane::IClientLink* link = tradeviews::TradeLink();
    std::uint8_t block[256] = {};
    if (link == nullptr || offset < 0 || offset >= 92) return {};
    link->GetConfigBlock(0, block);
    if (value < 0) return "value " + std::to_string(block[offset]);
    block[offset] = std::uint8_t(value);
    return "written " + std::to_string(link->SetConfigBlock(0, block));
  }
  if (verb == "orders") {
    int type = -1;
    in >> type;
    return MakeOrders(type);
  }
  if (verb == "orderframe") {
    int group = -1;
    std::string zone = "OrderInfo";
    in >> group >> zone;
    return TakeOrderFrame(group, std::wstring(zone.begin(), zone.end()));
  }
  if (verb == "framefilter") {
    int group = -1;
    std::string user, hex;
    in >> group >> user >> hex;
    const korvane::TAccountFilterRecord record = AccountRecord(user, SignFromHex(hex));
    korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
    if (shell == nullptr) return {};
    const std::int64_t id = shell->PutBoardRecord(&record, int(sizeof record));
    if (id <= 0) return {};
    shell->SendGroupCommand(group, nullptr, "SelfOrder", "FilterUser", std::to_string(id).c_str());
    shell->DropBoardRecord(id);
    return "sent";
  }
  if (verb == "ordertake") {
    std::string hex;
    in >> hex;
    const unsigned long long address = std::strtoull(hex.c_str(), nullptr, 16);
    auto* handle = reinterpret_cast<korvane::ITradeView*>(static_cast<std::uintptr_t>(address));
    auto* taken = handle != nullptr ? dynamic_cast<tradeviews::TOrderInfo*>(handle) : nullptr;
    if (taken == nullptr) return "none";
    g_orders.push_back({taken, nullptr});
    return std::to_string(g_orders.size() - 1) + " " + taken->TableName();
  }
  tradeviews::TOrderInfo* view = OrdersAt(in);
  if (view == nullptr) return {};
  if (verb == "orderrows") return OrderRows(*view);
  if (verb == "ordercell") {
    int row = 0, id = -1;
    in >> row >> id;
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({row, view->ColumnPosition(id)});
    return cell != nullptr && cell->text[0] != L'\0' ? Utf8(cell->text) : std::string("-");
  }
  if (verb == "orderstatus") return view->StatusText().empty() ? std::string("-") : Utf8(view->StatusText());
  if (verb == "orderclick" || verb == "orderdbl") {
    int row = 0;
    in >> row;
    // A row the view's page no longer holds (a page came since the test
    // read the rows) is not clicked.
    const std::uint8_t* record = view->GetRowData(row);
    if (record == nullptr) return "none";
    const tradeviews::TViewPage& page = view->Page();
    if (page.records[std::size_t(row - 1 - page.first)].size() < sizeof(korvane::TOrderData)) return "none";
    korvane::TOrderData order;
    std::memcpy(&order, record, sizeof order);
    const std::int64_t cell = tradeviews::TCellKey{row, view->ColumnPosition(2)}.Value();
    view->OnNotify(verb == "orderclick" ? tradeviews::kGridClick : tradeviews::kGridDoubleClick, cell, 0, 0);
    return verb == "orderclick" ? "clicked " + std::to_string(order.OrderId) : "done";
  }
  if (verb == "orderspot") {
    int row = 0;
    in >> row;
    // The cell in the grid's own coordinates, scrolling applied.
    const D2D_RECT_F cell = view->Grid()->GetCellFormRect({row, view->ColumnPosition(2)});
    const D2D_RECT_F shown = view->Grid()->GetClientRect();
    const float cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    float gx = 0, gy = 0;
    if (cell.right <= cell.left || cx < shown.left || cx >= shown.right || cy < shown.top || cy >= shown.bottom ||
        !view->Grid()->IsShow() || !view->Grid()->GetFormPos(gx, gy))
      return "hidden";
    return "spot " + std::to_string(int(gx + cx)) + " " + std::to_string(int(gy + cy));
  }
  if (verb == "orderprice") {
    int row = 0;
    std::string price;
    in >> row >> price;
    if (!view->BeginPriceEdit(row)) return "refused";
    view->SetPriceEditText(std::wstring(price.begin(), price.end()));
    view->CommitPriceEdit();
    return "committed";
  }
  if (verb == "orderstates") {
    std::string text;
    in >> text;
    tradeviews::TFilterList::SetChecked(view->StateRows(), text == "-" ? std::string() : text);
    view->OnFilterChanged();
    return "filtered";
  }
  if (verb == "orderexport") {
    std::string path;
    in >> path;
    return view->ExportTo(std::wstring(path.begin(), path.end())) ? "exported" : "failed";
  }
  if (verb == "orderuser") {
    std::string user, sign;
    in >> user >> sign;
    const korvane::TAccountFilterRecord record = AccountRecord(user, sign);
    korvane::IMainShellApi* shell = tradeviews::GetDisplayGlobals().mainShell;
    if (shell == nullptr) return {};
    const std::int64_t id = shell->PutBoardRecord(&record, int(sizeof record));
    if (id <= 0) return {};
    // As the link handler hands "SelfOrder" "FilterUser" on; its sender
    // drops the record after the send.
    view->SetUserFilter(std::to_string(id).c_str());
    shell->DropBoardRecord(id);
    return "filtered";
  }
  return {};
}

}  // namespace

// Positions, fills and options: the verbs of ChainPositions.cpp.
bool ChainPositionVerb(const std::string& verb, std::istringstream& in, std::string& answer);
// Spread views: the verbs of ChainSpreads.cpp.
bool ChainSpreadVerb(const std::string& verb, std::istringstream& in, std::string& answer);
// Strategy report: the verbs of ChainStrategies.cpp.
bool ChainStrategyVerb(const std::string& verb, std::istringstream& in, std::string& answer);
// Spread position and order list columns: the verbs of ChainColumns.cpp.
bool ChainColumnVerb(const std::string& verb, std::istringstream& in, std::string& answer);

tradeviews::TOrderInfo* ChainOrderView(int slot) {
  return slot >= 0 && std::size_t(slot) < g_orders.size() ? g_orders[std::size_t(slot)].view : nullptr;
}

KORVANE_EXPORT int TradeViewsChainDrive(const char* command, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::istringstream in(command != nullptr ? command : "");
  std::string verb;
  in >> verb;
  std::string answer;
  if (ChainColumnVerb(verb, in, answer)) {
    // Spread position and order list columns
  } else if (ChainPositionVerb(verb, in, answer)) {
    // Positions, fills and options
  } else if (ChainSpreadVerb(verb, in, answer)) {
    // Spread views
  } else if (ChainStrategyVerb(verb, in, answer)) {
    // Strategy report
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
  } else if (verb == "comb") {
    answer = Comb(in);
  } else if (verb == "ladder") {
    answer = Ladder(in);
  } else if (verb.rfind("order", 0) == 0 || verb == "statetext" || verb == "config" ||
             verb == "framefilter") {  // Order lists
    answer = DriveOrders(verb, in);
    if (answer.empty()) return -1;
  } else if (verb == "name") {
    std::string contract;
    in >> contract;
    answer = ContractName(contract);
  } else if (FundVerb(verb, in, answer)) {
    // Funds and settings pages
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
