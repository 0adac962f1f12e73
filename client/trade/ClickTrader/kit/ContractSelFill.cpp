/*
 * Fills a contract selector's tree and list and passes the user's choice on. Build lays out
 * exchanges, commodities and, for options and combinations, their series, storing in the leaf
 * nodes the key that FillContracts later parses. OnSelectorEvent drives the rest: a node selection
 * refills the list, a row reports its contract, and a third event reports the node itself. List
 * rows carry ClientLink's contract pointers as numbers, so those records must stay alive while the
 * rows are shown.
 */
#include "ContractSelFill.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <vector>

#include "Globals.h"
#include "GroupLists.h"
#include "Helpers.h"
#include "KitContractKey.h"
#include "KitText.h"
#include "NameDecoder.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace clicktrader {
namespace {

using korvane::common::SplitByBar;

// Series of an option commodity (or of the option commodity a combination
// stands on), display text -> data text, sorted by display.
// The display is the commodity's code and the series' month part.
std::map<std::wstring, std::string> SeriesOf(korvane::IClientLink* link, const std::string& optionKey,
                                             const std::string& commodityCode, char combo) {
  std::map<std::wstring, std::string> out;
  const int n = link->GetOptionSeriesCount(optionKey.c_str());
  if (n <= 0) return out;
  std::vector<const korvane::TSeriesEntry*> series(std::size_t(n), nullptr);
  const int got = link->GetOptionSeries(optionKey.c_str(), "", series.data(), n, true);
  for (int i = 0; i < got && i < n; ++i) {
    if (series[std::size_t(i)] == nullptr) continue;
    // sizeof does not evaluate its operand, so series[0] may be null here.
    std::string code = Field(series[std::size_t(i)]->SeriesNo, sizeof series[0]->SeriesNo);
    const std::size_t bar = code.rfind('|');
    if (bar == std::string::npos) continue;
    // A series LME|O|CA|2405 of commodity CA is shown as "CA 2405".
    const std::wstring display = platform::ToWide(commodityCode + " " + code.substr(bar + 1));
    if (combo != 0) {
      const std::size_t o = code.find("|O|");
      // For a combination the type is swapped in the data: with combo 'D', LME|O|CA|2405 becomes
      // LME|D|CA|2405. FillContracts reads the type from this text and would otherwise list plain
      // options.
      if (o != std::string::npos) code.replace(o, 3, std::string("|") + combo + "|");
    }
    // emplace keeps the first entry when two series have the same display text.
    out.emplace(display, code);
  }
  return out;
}

std::vector<const korvane::TContractEntry*> ContractsOf(korvane::IClientLink* link, const std::string& commodity) {
  const int n = link->GetContractCount(commodity.c_str());
  std::vector<const korvane::TContractEntry*> out(std::size_t(n > 0 ? n : 0), nullptr);
  if (n <= 0) return out;
  const int got = link->GetContracts(commodity.c_str(), "", out.data(), n, true);
  // A returned number outside 1 to n gives an empty list.
  out.resize(std::size_t(got > 0 && got <= n ? got : 0));
  return out;
}

// A combination leg "<series>C3000": the part from its first 'C' (else
// 'P') on, when the part before it is the series.
bool LegAfterSeries(const std::string& leg, const std::string& series, std::string& out) {
  std::size_t at = leg.find('C');
  if (at == std::string::npos) at = leg.find('P');
  // Everything before the letter has to equal the series: "2405C3000" with series "2405" gives
  // "C3000", and with "2406" it is refused.
  if (at == std::string::npos || leg.compare(0, at, series) != 0) return false;
  out = leg.substr(at);
  return true;
}

}  // namespace

void TContractSelFill::Build(const char* sign) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // The selector has to be set before the call; without it or ClientLink nothing is added and
  // built is not touched.
  if (link == nullptr || selector == nullptr) return;
  std::vector<std::string> exchanges;
  ListGroupExchanges(sign, exchanges);
  for (const std::string& exchange : exchanges) {
    const korvane::TExchangeEntry* record = nullptr;
    if (link->GetExchanges(exchange.c_str(), &record, 1, false) != 1 || record == nullptr) continue;
    const std::wstring text =
        Cut(platform::ToWide(Field(record->Info.ExchangeNo, 51)), 51) + L"[" +
        korvane::common::DecodeName(record->Info.ExchangeName, sizeof record->Info.ExchangeName) + L"]";
    // Added before the commodities are read, so an exchange appears even when none of them is
    // accepted.
    selector->AddNode(text.c_str(), "", 1, false);

    std::vector<TCommodityItem> commodities;
    ListGroupCommodities(exchange.c_str(), sign, commodities);
    for (const TCommodityItem& item : commodities) {
      const korvane::TCommodityCore& core = item.commodity->Core;
      const std::string key = Field(core.CommodityNo, sizeof core.CommodityNo);
      const auto parts = SplitByBar(key);
      if (parts.size() < 3 || parts[1].size() != 1) continue;
      const char type = parts[1][0];
      const bool combo = type == 'D' || type == 'E' || type == 'G' || type == 'U';
      if (combo && skipCombos) continue;
      const std::wstring name = korvane::common::DecodeName(core.Name, sizeof core.Name);
      const std::wstring text = Cut(CommodityNodeText(type, platform::ToWide(parts[2]), name), 200);

      std::map<std::wstring, std::string> series;
      if (type == 'O') series = SeriesOf(link, key, parts[2], 0);
      else if (combo) series = SeriesOf(link, parts[0] + "|O|" + parts[2], parts[2], type);
      // A commodity with series gets empty data, which OnSelectorEvent ignores, so the choice has
      // to be made on a series below it. Without series the commodity node carries its own key.
      selector->AddNode(text.c_str(), series.empty() ? key.c_str() : "", 2, false);
      for (const auto& [display, data] : series) selector->AddNode(display.c_str(), data.c_str(), 3, false);
    }
  }
  selector->EndTree();
  built = 1;
}

void TContractSelFill::FillContracts(const char* node) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr || selector == nullptr || node == nullptr) return;
  // Cleared before the node is parsed, so a malformed key or a node without contracts leaves an
  // empty list and not the previous rows.
  selector->ClearList();
  const std::string text = node;
  const auto parts = SplitByBar(text);
  if (parts.size() < 3 || parts[1].size() != 1) return;
  const char type = parts[1][0];

  // Each strike record yields up to two rows, "C" and "P" before the strike text, each with its
  // own contract as value. A side without a contract is left out.
  if (type == 'O') {
    const int n = link->GetOptionStrikeCount(text.c_str());
    if (n <= 0) return;
    std::vector<const korvane::TStrikeEntry*> rows(std::size_t(n), nullptr);
    const int got = link->GetOptionStrikes(text.c_str(), "", rows.data(), n, true);
    for (int i = 0; i < got && i < n; ++i) {
      const korvane::TStrikeEntry* row = rows[std::size_t(i)];
      if (row == nullptr) continue;
      const std::wstring strike = platform::ToWide(Field(row->StrikeText, sizeof row->StrikeText));
      if (row->Call != nullptr)
        selector->AddListRow(Cut(L"C" + strike, 11).c_str(), reinterpret_cast<std::uint64_t>(row->Call), "0");
      if (row->Put != nullptr)
        selector->AddListRow(Cut(L"P" + strike, 11).c_str(), reinterpret_cast<std::uint64_t>(row->Put), "0");
    }
    return;
  }

  if (type == 'D' || type == 'E' || type == 'G' || type == 'U') {
    const std::size_t bar = text.rfind('|');
    // The node LME|D|CA|2405 splits at its last bar into commodity LME|D|CA, whose contracts are
    // fetched, and series 2405, which both legs must match.
    const std::string commodity = text.substr(0, bar), series = text.substr(bar + 1);
    for (const korvane::TContractEntry* contract : ContractsOf(link, commodity)) {
      const std::string code = Field(contract->ContractNo, sizeof contract->ContractNo);
      if (code.size() <= commodity.size() + 1 || code.compare(0, commodity.size(), commodity) != 0) continue;
      // For LME|D|CA|2405C3000|2405P3000 the legs are "2405C3000|2405P3000"; cut at the bar and
      // freed of the series they give the row "C3000/P3000".
      const std::string legs = code.substr(commodity.size() + 1);
      const std::size_t split = legs.find('|');
      if (split == std::string::npos) continue;
      std::string leg1, leg2;
      if (!LegAfterSeries(legs.substr(0, split), series, leg1) || !LegAfterSeries(legs.substr(split + 1), series, leg2))
        continue;
      std::string entry = leg1 + "/" + leg2;
      if (entry.size() > 24) entry.resize(24);
      selector->AddListRow(platform::ToWide(entry).c_str(), reinterpret_cast<std::uint64_t>(contract),
                           IsMainContract(code.c_str()) ? "1" : "0");
    }
    return;
  }

  // Rebuilt from the first three parts, so anything after them in the node is dropped before the
  // contracts are requested.
  const std::string commodity = parts[0] + "|" + parts[1] + "|" + parts[2];
  for (const korvane::TContractEntry* contract : ContractsOf(link, commodity)) {
    const std::string code = Field(contract->ContractNo, sizeof contract->ContractNo);
    // Of LME copper only the three-month contract is traded from here.
    if (commodity == "LME|F|CA" && code != "LME|F|CA|3M") continue;
    char name[101] = {};
    link->GetContractDisplayName(code.c_str(), name);
    selector->AddListRow(platform::ToWide(Field(name, sizeof name)).c_str(), reinterpret_cast<std::uint64_t>(contract),
                         IsMainContract(code.c_str()) ? "1" : "0");
  }
}

void TContractSelFill::OnSelectorEvent(void* self, korvane::ITradeSelContract* selector, int event, bool* handled) {
  auto* fill = static_cast<TContractSelFill*>(self);
  if (fill == nullptr || selector == nullptr) return;
  // Selecting a node refills the list; an empty data text, as exchanges have, leaves the current
  // rows.
  if (event == 0) {
    char data[261] = {};
    if (selector->GetSelectedNode(data, 260, nullptr) && data[0] != 0) fill->FillContracts(data);
  } else if (event == 8) {
    korvane::SelContractItem row{};
    if (!selector->GetSelectedRow(&row) || row.Value == 0) return;
    // Turns the row value back into the pointer FillContracts stored. Value 0 is refused above,
    // since it stands for no contract.
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(row.Value);
    if (fill->owner != nullptr && fill->onContract != nullptr) {
      const std::string code = Field(contract->ContractNo, sizeof contract->ContractNo);
      fill->onContract(fill->owner, fill, code.c_str());
    }
  } else if (event == 9) {
    char data[261] = {};
    if (!selector->GetSelectedNode(data, 260, nullptr) || data[0] == 0) return;
    // This event has its own owner and callback, separate from those for contracts. The event is
    // marked handled only when that callback has been called.
    if (fill->owner2 != nullptr && fill->onCommodity != nullptr) {
      fill->onCommodity(fill->owner2, fill, data);
      if (handled != nullptr) *handled = true;
    }
  }
}

}  // namespace clicktrader
