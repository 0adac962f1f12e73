// What the kit's contract lists hold for a login, read by name from outside
// the plug-in: an end-to-end test's probe, loaded into the same client,
// finds this entry point in the chain tests' build of ClickTrader.so (never
// in the shipped one) and reports the lists built from the real ClientLink.
// One command a call for a login's sign, one line of UTF-8 text back
// (ChainAnswer.h); -1 for an unknown command. UI thread only, as the lists
// are.
//   "exchanges": the group's exchanges in display order ("SHFE,...").
//   "commodities <exchange>": the group's commodities of that exchange in
//     their sort order ("SHFE|F|CU,...").
//   "downlist <text>...": the contract box's pop-up typed through each
//     text in turn ("-" the empty text): per text
//     "<count>:<code,...>:<thumb>/<track>" (thumb 0 without a scroll bar),
//     separated by blanks.
//   "selector <skipCombos> [<node data>]": the trade selector's tree
//     as the filler builds it, "<level>|<text>|<data>" joined by ';', then
//     " rows " and the rows a press on the node gives ("<text>|<code>").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ChainAnswer.h"
#include "ContractDownList.h"
#include "ContractSelFill.h"
#include "GroupLists.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/PluginApi.h"

namespace clicktrader {
namespace {

// Keeps what the filler gives the selector; a press selects `pressed`.
class KitSelectorRecord final : public korvane::ITradeSelContract {
 public:
  struct Node {
    int level;
    std::wstring text;
    std::string data;
  };
  std::vector<Node> nodes;
  std::vector<std::pair<std::wstring, std::uint64_t>> rows;
  std::string pressed;

  void AddNode(const wchar_t* text, const char* data, int level, bool) override {
    nodes.push_back({level, text ? text : L"", data ? data : ""});
  }
  void EndTree() override {}
  void ClearList() override { rows.clear(); }
  bool GetSelectedNode(char* data, int size, int* level) override {
    if (pressed.empty() || data == nullptr || size <= 0) return false;
    std::snprintf(data, static_cast<std::size_t>(size), "%s", pressed.c_str());
    if (level != nullptr) *level = 2;
    return true;
  }
  bool GetSelectedParent(char*, int) override { return false; }
  void AddListRow(const wchar_t* text, std::uint64_t data, const char*) override {
    rows.emplace_back(text ? text : L"", data);
  }
  bool GetSelectedRow(korvane::SelContractItem*) override { return false; }
  void SetCallback(void*, korvane::TradeSelCallback) override {}
  void ShowAt(int, int) override {}
};

std::string KitDownList(const std::string& sign, std::istringstream& in) {
  auto* list = new ContractDownList(nullptr);
  list->SetSize(180, 80);
  list->SetFilter(sign.c_str());
  std::string out;
  for (std::string text; in >> text;) {
    list->SelectText(text == "-" ? "" : text.c_str());
    std::string codes;
    for (const std::string& code : list->ShownCodes()) codes += (codes.empty() ? "" : ",") + code;
    const int thumb = list->ScrollShown() ? static_cast<int>(list->ThumbHeight() + 0.5f) : 0;
    out += (out.empty() ? "" : " ") + std::to_string(list->GetCount()) + ":" + codes + ":" + std::to_string(thumb) +
           "/78";
  }
  delete list;
  return out;
}

std::string KitSelector(const std::string& sign, int skipCombos, const std::string& node) {
  KitSelectorRecord record;
  TContractSelFill fill(skipCombos);
  fill.selector = &record;
  fill.Build(sign.c_str());
  std::string out;
  for (const KitSelectorRecord::Node& n : record.nodes)
    out += (out.empty() ? "" : ";") + std::to_string(n.level) + "|" + korvane::common::WideToUtf8String(n.text) + "|" +
           n.data;
  if (node.empty()) return out;
  record.pressed = node;
  bool handled = false;
  TContractSelFill::OnSelectorEvent(&fill, &record, 0, &handled);
  out += " rows ";
  for (std::size_t i = 0; i < record.rows.size(); ++i) {
    const auto* contract = reinterpret_cast<const korvane::TContractEntry*>(record.rows[i].second);
    out += (i ? ";" : "") + korvane::common::WideToUtf8String(record.rows[i].first) + "|" +
           (contract ? std::string(contract->ContractNo, strnlen(contract->ContractNo, sizeof contract->ContractNo))
                     : std::string("-"));
  }
  return out;
}

}  // namespace
}  // namespace clicktrader

KORVANE_EXPORT int ClickTraderKitLists(const char* signText, const char* command, char* out, int size) {
  std::istringstream in(command ? command : "");
  const std::string sign = signText ? signText : "";
  std::string verb;
  in >> verb;
  if (verb == "exchanges") {
    std::vector<std::string> exchanges;
    clicktrader::ListGroupExchanges(sign.c_str(), exchanges);
    std::string text;
    for (const std::string& e : exchanges) text += (text.empty() ? "" : ",") + e;
    return clicktrader::ChainAnswer(text, out, size);
  }
  if (verb == "commodities") {
    std::string exchange;
    in >> exchange;
    std::vector<clicktrader::TCommodityItem> items;
    clicktrader::ListGroupCommodities(exchange.c_str(), sign.c_str(), items);
    std::string text;
    for (const auto& item : items) {
      const char* no = item.commodity->Core.CommodityNo;
      text += (text.empty() ? "" : ",") + std::string(no, strnlen(no, sizeof item.commodity->Core.CommodityNo));
    }
    return clicktrader::ChainAnswer(text, out, size);
  }
  if (verb == "downlist") return clicktrader::ChainAnswer(clicktrader::KitDownList(sign, in), out, size);
  if (verb == "selector") {
    int skipCombos = 0;
    std::string node;
    in >> skipCombos >> node;
    return clicktrader::ChainAnswer(clicktrader::KitSelector(sign, skipCombos, node), out, size);
  }
  return -1;
}
