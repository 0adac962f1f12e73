/*
 * Fills a selector with a two-level tree, exchanges and their commodities, and reports the
 * commodity picked from it. FillCommodityPicker writes into the selector held by the sink and
 * gives each commodity node its key as data. OnCommodityPicked gets the same sink back as its
 * owner, reads the key of the selected node, looks up the name in ClientLink and calls the page.
 */
#include "CommodityPicker.h"

#include <cstring>
#include <string>
#include <vector>

#include "Globals.h"
#include "GroupLists.h"
#include "KitContractKey.h"
#include "KitText.h"
#include "NameDecoder.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace clicktrader {

void FillCommodityPicker(TPickerSink& sink, const char* group, bool allTypes) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // Returning here leaves the sink's built flag as it was, so the flag is set only after a tree
  // has been completed.
  if (sink.selector == nullptr || link == nullptr) return;
  std::vector<std::string> exchanges;
  ListGroupExchanges(group != nullptr ? group : "", exchanges);
  for (const std::string& exchange : exchanges) {
    const korvane::TExchangeEntry* record = nullptr;
    if (link->GetExchanges(exchange.c_str(), &record, 1, false) != 1 || record == nullptr) continue;
    const std::wstring exchangeText =
        Cut(platform::ToWide(Field(record->Info.ExchangeNo, sizeof record->Info.ExchangeNo)), 51) + L"[" +
        korvane::common::DecodeName(record->Info.ExchangeName, sizeof record->Info.ExchangeName) + L"]";
    bool exchangeAdded = false;
    std::vector<TCommodityItem> commodities;
    ListGroupCommodities(exchange.c_str(), group != nullptr ? group : "", commodities);
    for (const TCommodityItem& item : commodities) {
      const korvane::TCommodityCore& core = item.commodity->Core;
      const std::string key = Field(core.CommodityNo, sizeof core.CommodityNo);
      const auto parts = korvane::common::SplitByBar(key);
      // A key such as LME|F|CA splits into exchange, type and code. Keys with fewer parts or a
      // type longer than one character are left out.
      if (parts.size() < 3 || parts[1].size() != 1) continue;
      const char type = parts[1][0];
      // These four types are left out whatever the sink asks for, while S and M depend on its
      // spreads flag.
      if (type == 'D' || type == 'E' || type == 'G' || type == 'U') continue;
      if ((type == 'S' || type == 'M') && !sink.spreads) continue;
      if (!allTypes && core.CoverMode != 'C' && core.CoverMode != 'T') continue;
      const std::wstring name = korvane::common::DecodeName(core.Name, sizeof core.Name);
      const std::wstring text = Cut(CommodityNodeText(type, Cut(platform::ToWide(parts[2]), 101), name), 200);
      // An exchange shows only with a commodity under it.
      if (!exchangeAdded) sink.selector->AddNode(exchangeText.c_str(), "", 1, false);
      exchangeAdded = true;
      // The node's data is the full key, while exchange nodes carry an empty text.
      // OnCommodityPicked ignores empty data, so a click on an exchange picks nothing.
      sink.selector->AddNode(text.c_str(), key.c_str(), 2, false);
    }
  }
  sink.selector->EndTree();
  sink.built = 1;
}

void OnCommodityPicked(void* owner, korvane::ITradeSelContract* selector, int event, bool* close) {
  auto* sink = static_cast<TPickerSink*>(owner);
  if (event != 0 || sink == nullptr || selector == nullptr) return;
  char data[261] = {};
  // The buffer has one byte more than the 260 passed on, and starts zeroed.
  if (!selector->GetSelectedNode(data, 260, nullptr) || data[0] == 0) return;
  std::string name;
  korvane::common::TCommodityKey key{};
  korvane::common::CommodityTextToKey(data, key);
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) {
    const korvane::TCommodityEntry* commodity = nullptr;
    if (link->GetCommodities(key.ExchangeNo, data, &commodity, 1, false) == 1 && commodity != nullptr)
      name = Field(commodity->Core.Name, sizeof commodity->Core.Name);
  }
  // A failed lookup leaves the name empty, but the page still gets the key.
  if (sink->owner != nullptr && sink->onPicked != nullptr) sink->onPicked(sink->owner, sink, data, name.c_str());
  if (close != nullptr) *close = true;
}

}  // namespace clicktrader
