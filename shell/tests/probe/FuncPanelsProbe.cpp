// "fp trade <commodity>": the trade chooser (kind 0) filled from ClientLink:
// the commodity's exchange and the commodity as nodes, its contracts as rows
// carrying ClientLink's records; shown at (200, 150) ("fp trade <rows>").
// "fp traderow <n>": a left click on row n, injected as the pointer gives it;
// the chooser's events come as "fp tradeevent <event> [<record's code>]".
// "fp sel <commodity>": the contract selection dialog filled the same way
// ("fp sel <rows> <code of row 0's record>"), then shown modal; "fp selclose"
// clicks its close mark, and "fp sel closed" follows its close.
// "fp ticks <contract>": the tick statistics dialog on the main form and a
// panel page on the contract whose ticks ('0') are handed to SetTicks on
// ClientLink's reader thread, as the quote panel does: "fp ticks passed <n>
// <price>/<volume> ..." for each gathered answer; the dialog's range
// callback says "fp tickrange <rows> <ui|other> <start> <end>". "fp
// tickquery" asks the page's ticks again ('1').
#include "FuncPanelsProbe.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/ClientLinkRefData.h>
#include <korvane/FuncPanelsApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteHubApi.h>
#include <korvane/VornLib.h>

#include "platform/window/Window.h"
#include "ProbeInput.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
VLForm* g_main = nullptr;
void (*g_say)(const std::string&) = nullptr;
korvane::ITradeSelContract* g_trade = nullptr;  // until its event 10
korvane::ISelContract* g_sel = nullptr;         // while shown

void Say(const std::string& line) {
  if (g_say) g_say(line);
}

// The tick dialog, read by the reader thread's callback.
std::atomic<korvane::ITickStatistics*> g_ticks{nullptr};
constexpr const char* kTickPage = "FPTICKS";

void PutText(void* field, const std::string& text) {
  auto* bytes = static_cast<unsigned char*>(field);
  for (std::size_t i = 0; i < text.size() && i < 20; ++i) {
    const char16_t c = char16_t(text[i]);
    std::memcpy(bytes + 2 * i, &c, 2);
  }
}

// The panel page's ticks turned into the dialog's rows on ClientLink's
// reader thread, as the quote panel hands them over.
class TickFeed : public korvane::IQuoteDataCenterSpi {
 public:
  void OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool gathered, bool flag,
                   std::int32_t) override {
    korvane::ITickStatistics* dialog = g_ticks.load();
    if (dialog == nullptr || !gathered || key == nullptr || std::strcmp(key, kTickPage) != 0) return;
    std::vector<korvane::TickStatRow> rows(n);
    std::string line = "fp ticks passed " + std::to_string(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      korvane::TDealTick t;
      std::memcpy(&t, static_cast<const char*>(ticks) + i * sizeof t, sizeof t);
      korvane::TickStatRow& r = rows[i];
      r.Time = t.DateTimeStamp;
      char price[32];
      std::snprintf(price, sizeof price, "%g", t.Price);
      PutText(r.Price, price);
      PutText(r.Volume, std::to_string(t.Volume));
      PutText(r.OpenInterestChange, std::to_string(t.InterestChange));
      r.Kind = t.Class;
      r.PriceDirection = t.PriceMark;
      r.VolumeDirection = t.Side;
      line += std::string(" ") + price + "/" + std::to_string(t.Volume);
    }
    dialog->SetTicks(rows.data(), int(n), flag ? 0 : 1);
    Say(line);
  }
};
TickFeed g_tickFeed;
bool g_tickFeedOn = false;

std::string Clock(const SYSTEMTIME& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
  return text;
}

korvane::IClientLink* Link() {
  return static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
}

korvane::IFuncFactory* Factory() {
  return static_cast<korvane::IFuncFactory*>(
      g_loader->CreatePluginApi(korvane::kFuncPanelsName, korvane::kFuncPanelsVersion));
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The contracts of `commodity` ("SHFE|F|CU") as ClientLink holds them, in its order.
std::vector<const korvane::TContractEntry*> Contracts(korvane::IClientLink* link, const std::string& commodity) {
  std::vector<const korvane::TContractEntry*> all;
  const korvane::TContractEntry* page[64] = {};
  std::string from;
  for (;;) {
    const int n = link->GetContracts(commodity.c_str(), from.c_str(), page, 64, true);
    if (n <= 0 || (!all.empty() && page[n - 1]->ContractNo == from)) break;
    all.insert(all.end(), page, page + n);
    from = page[n - 1]->ContractNo;
  }
  return all;
}

// The code ClientLink's record holds, read through the value a row carries.
std::string RecordCode(std::uint64_t value) {
  const auto* entry = reinterpret_cast<const korvane::TContractEntry*>(value);
  return entry != nullptr ? std::string(entry->ContractNo, strnlen(entry->ContractNo, sizeof entry->ContractNo)) : "-";
}

// Nodes "EXCH" (level 1) and "EXCH|T|COMMODITY" (level 2), then the rows.
template <class AddNode, class AddRow>
int Fill(const std::string& commodity, AddNode addNode, AddRow addRow) {
  korvane::IClientLink* link = Link();
  if (link == nullptr) return -1;
  const std::string exchange = commodity.substr(0, commodity.find('|'));
  addNode(Wide(exchange), exchange, 1);
  addNode(Wide(commodity.substr(commodity.rfind('|') + 1)), commodity, 2);
  const auto contracts = Contracts(link, commodity);
  for (const korvane::TContractEntry* c : contracts) {
    const std::string code = RecordCode(reinterpret_cast<std::uint64_t>(c));
    addRow(Wide(code.substr(code.rfind('|') + 1)), reinterpret_cast<std::uint64_t>(c), code);
  }
  return int(contracts.size());
}

void TradeEvent(void*, korvane::ITradeSelContract* chooser, int event, bool*) {
  std::string line = "fp tradeevent " + std::to_string(event);
  if (event == 8) {
    korvane::SelContractItem row{};
    line += " " + (chooser->GetSelectedRow(&row) ? RecordCode(row.Value) : std::string("none"));
  }
  if (event == 10) g_trade = nullptr;  // it frees itself once the loop turns
  Say(line);
}

// The chooser's own window.
VLForm* FormOf(korvane::ITradeSelContract* d) { return dynamic_cast<VLForm*>(d); }
VLForm* FormOf(korvane::ISelContract* d) { return dynamic_cast<VLForm*>(d); }

}  // namespace

void FuncPanelsProbeAttach(TModuleLoaderApi* loader, VLForm* mainForm, void (*say)(const std::string&)) {
  g_loader = loader;
  g_main = mainForm;
  g_say = say;
}

bool FuncPanelsProbeRun(const std::string& line) {
  if (line.rfind("fp ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb, arg;
  in >> verb >> arg;
  using Kind = platform::window::InputEvent::Kind;
  korvane::IFuncFactory* factory = g_loader != nullptr ? Factory() : nullptr;
  if (factory == nullptr) {
    Say("fp " + verb + " none");
  } else if (verb == "trade") {
    if (g_trade == nullptr) g_trade = factory->CreateTradeSelContract(g_main, 0);
    auto* chooser = g_trade;
    const int rows = Fill(
        arg, [&](const std::wstring& t, const std::string& k, int l) { chooser->AddNode(t.c_str(), k.c_str(), l, false); },
        [&](const std::wstring& t, std::uint64_t v, const std::string& c) { chooser->AddListRow(t.c_str(), v, c.c_str()); });
    chooser->EndTree();
    chooser->SetCallback(nullptr, TradeEvent);
    chooser->ShowAt(200, 150);
    Say("fp trade " + std::to_string(rows));
  } else if (verb == "traderow") {
    // The rows stand right of the 220-wide tree, 22 high, from y 1; the
    // click goes to a row's middle.
    VLForm* form = g_trade != nullptr ? FormOf(g_trade) : nullptr;
    if (form == nullptr) {
      Say("fp traderow none");
      return true;
    }
    const int x = 241, y = 1 + std::atoi(arg.c_str()) * 22 + 11;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y);
    Say("fp traderow sent");
  } else if (verb == "sel") {
    korvane::ISelContract* sel = factory->CreateContractSel(g_main);
    const int rows = Fill(
        arg, [&](const std::wstring& t, const std::string& k, int l) { sel->AddTreeNode(t.c_str(), k.c_str(), l); },
        [&](const std::wstring& t, std::uint64_t v, const std::string& c) { sel->AddListItem(t.c_str(), v, c.c_str()); });
    sel->EndTree();
    korvane::SelContractItem first{};
    const int listed = sel->GetListItems(&first, 1);
    Say("fp sel " + std::to_string(rows) + " " + (listed > 0 ? RecordCode(first.Value) : std::string("none")));
    g_sel = sel;
    sel->ShowModal();  // the probe's commands go on inside its loop
    g_sel = nullptr;
    Say("fp sel closed");
  } else if (verb == "ticks") {
    korvane::IClientLink* link = Link();
    if (!g_tickFeedOn && link != nullptr) {
      link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(&g_tickFeed));
      g_tickFeedOn = true;
    }
    korvane::ITickStatistics* dialog = factory->CreateTickStatistics(g_main);
    dialog->SetTitle(Wide(arg).c_str());
    dialog->SetCloseCallback(nullptr, [](void*, int) {
      g_ticks = nullptr;
      Say("fp tickclosed");
    });
    dialog->SetRangeCallback(nullptr, [](void*, SYSTEMTIME* start, SYSTEMTIME* end, std::int64_t rows) {
      Say("fp tickrange " + std::to_string(rows) + (VL_IsMainThread() ? " ui " : " other ") + Clock(*start) + " " +
          Clock(*end));
    });
    dialog->SetFuturesFlag(1);
    dialog->Show();
    g_ticks = dialog;
    char page[22] = {'P'};
    std::strncpy(page + 1, kTickPage, 20);
    char deal[122] = {};
    std::strncpy(deal, arg.c_str(), 100);
    std::strncpy(deal + 101, kTickPage, 20);
    const int rc = link == nullptr ? -1 : link->CreatePage(page) | link->GetDealStat(deal) | link->PanelTicks(kTickPage, '0');
    Say("fp ticks asked " + std::to_string(rc));
  } else if (verb == "tickquery") {
    korvane::IClientLink* link = Link();
    Say("fp tickquery " + std::to_string(link != nullptr ? link->PanelTicks(kTickPage, '1') : -1));
  } else if (verb == "selclose") {
    // A click on the close mark, 30 wide at the title bar's right end (4 in
    // from the edge): the pointer goes to the window under it, whichever
    // window holds the keyboard.
    VLForm* form = g_sel != nullptr ? FormOf(g_sel) : nullptr;
    if (form != nullptr) {
      unsigned w = 0, h = 0;
      form->GetSize(w, h);
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, int(w) - 20, 15);
    }
    Say(std::string("fp selclose ") + (form != nullptr ? "sent" : "none"));
  } else {
    Say("fp unknown " + verb);
  }
  return true;
}
