// SpreadPicker: what FuncPanels' contract-selection dialog shows when the
// spread quote view's user chooses its contracts and spreads: a tree of
// exchanges and commodities (local spreads, other exchanges and delayed
// markets in their own branches), the contracts of the chosen node, and
// the ordered list of chosen keys, which replaces the caller's list on OK
// only. One picker per run; the dialog draws and runs itself. UI thread.
#pragma once
#include <string>
#include <vector>

namespace korvane {
class ISelContract;
struct SelContractItem;
}  // namespace korvane

namespace tradeviews {

class SpreadPicker {
 public:
  static constexpr std::size_t kAddAllLimit = 500;

  // result: the caller's working list, read now and replaced on OK.
  SpreadPicker(korvane::ISelContract* dialog, std::vector<std::string>& result);

  // Fills the dialog, installs the event handler and runs it modally.
  void Run(const wchar_t* title);
  // The dialog's event codes (0-13).
  void OnEvent(int code);
  static void EventThunk(void* data, korvane::ISelContract* dialog, int event);

  void FillTree();
  void ShowNodeItems();
  void UpdateHint();
  void LoadChosen();
  void AddChosen();
  void AddAllChosen();
  void RemoveChosen();
  void MoveChosenToTop();

  const std::vector<std::string>& Chosen() const { return chosen_; }
  // A series key's text: the part after its last "|"; in English a 3- or
  // 4-character part ending in a month 01-12 reads " SEP" and the year's
  // digits before it ("2409" " SEP24", "409" " SEP4").
  static std::wstring SeriesText(const std::string& seriesKey, int languageId);

 private:
  int AddCommodities(const std::string& exchange, int level, bool countOnly);
  void AddContractsOf(const std::string& commodity);
  void ListUserSpreads();
  bool UnderSpreadNode() const;
  std::string KeyOf(const korvane::SelContractItem& item) const;
  std::vector<korvane::SelContractItem> Items(bool chosenPane, bool selectedOnly) const;
  void AddChosenKey(const std::string& key, const korvane::SelContractItem& item, bool asKeyText);

  korvane::ISelContract* dialog_;
  std::vector<std::string>& result_;
  std::vector<std::string> chosen_;  // the chosen pane's keys, in pane order
};

}  // namespace tradeviews
