// The editor of one plate's contract list, on FuncPanels' contract-selection
// window (ISelContract): a tree of exchanges and commodities, the contracts
// of the chosen commodity in the middle, the plate's rows on the right. The
// plate's rows change only on OK. Lives for one use; UI thread only.
#pragma once
#include <string>
#include <vector>

#include "PlateInfo.h"

class VLForm;

namespace korvane {
class ISelContract;
struct TCommodityEntry;
struct TContractEntry;
struct TExchangeEntry;
struct SelContractItem;
}  // namespace korvane

namespace quoteboard {

class CommodityPicker {
 public:
  CommodityPicker(PlateInfo* plate, VLForm* owner);
  ~CommodityPicker() = default;
  CommodityPicker(const CommodityPicker&) = delete;
  CommodityPicker& operator=(const CommodityPicker&) = delete;

  // Fills the pop-up and registers OnEvent; nothing without a pop-up.
  void Show();
  // Runs the pop-up modally.
  void DoModal();
  static void OnEvent(void* data, korvane::ISelContract* popup, int event);

  const std::vector<PlateRow>& selection() const { return selection_; }
  bool HasPopup() const { return popup_ != nullptr; }

  // The order of two spread commodities in the tree: by the first leg's
  // exchange order, the type letter ('s', 'm', others) and the code; those
  // without a first leg after all others, in the order they came.
  static std::string SpreadSortText(const korvane::TCommodityEntry& commodity);

 private:
  void BuildTree();
  void AddExchange(const korvane::TExchangeEntry* exchange, int level);
  void AddCommodities(const std::string& exchange, int level);
  void FillMiddle();
  int ListContracts(const std::string& commodity);
  int ListLocalSpreads();
  void FillRight();
  void AddChosen(const PlateRow& row);
  void UpdateStatus();
  void AddItems(bool all);
  void RemoveChecked();
  void MoveCheckedToTop();
  void Accept();
  // The selected tree item's data, cut at its first '|'; false without one.
  bool SelectedRoot(std::string* root);
  bool IsSpreadRoot(const std::string& root) const;
  bool InSelection(const PlateRow& row) const;

  const char localSpreadRoot_[51] = "Local Spread";
  const char otherExchangeRoot_[51] = "Other Exchange";
  const char delayedMarketRoot_[51] = "Delayed Market";
  korvane::ISelContract* popup_ = nullptr;
  PlateInfo* plate_;
  std::vector<PlateRow> selection_;
};

}  // namespace quoteboard
