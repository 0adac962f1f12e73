// The choice of one contract in FuncPanels' contract-choice dialog
// (IAppendKLine): a tree of exchanges, their commodities and the series of
// option commodities, and the contracts of the tree's selection in the
// list. The charts pick an overlay contract with it, the panels the
// contract they show. Made on the caller's stack for one choice; the dialog
// is FuncPanels' (it frees it after its modal run), the result the
// caller's. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VLForm;

namespace korvane {
class IAppendKLine;
struct TContractEntry;
}  // namespace korvane

namespace quoteboard {

#pragma pack(push, 1)
struct PickerResult {
  // The dialog's option flag at the confirmation; before the call, 0 ticks
  // the dialog's second box.
  std::uint8_t optionFlag;
  // The chosen contract; the caller may preset it, it is replaced only by
  // a choice.
  const korvane::TContractEntry* contract;
};
static_assert(sizeof(PickerResult) == 9);
#pragma pack(pop)

class ContractPicker {
 public:
  // mode: a chosen contract needs the show box ticked (the dialog shows its
  // check boxes); altTitle: text 5 as the title, no option buttons.
  ContractPicker(PickerResult* result, VLForm* owner, std::uint8_t mode, std::uint8_t altTitle);
  ~ContractPicker() = default;
  ContractPicker(const ContractPicker&) = delete;
  ContractPicker& operator=(const ContractPicker&) = delete;

  // Title, tree, the list of the tree's selection, the event handler;
  // nothing without a dialog.
  void Show();
  // Runs the dialog until it closes; the dialog is not kept afterwards.
  void DoModal();
  // Whether the show box was ticked at the last confirmation.
  std::uint8_t GetResultFlag() const { return showChecked_; }
  bool HasDialog() const { return dialog_ != nullptr; }
  // The tree as given to the dialog, in order: each item's key and level.
  struct TreeItem {
    std::string key;
    int level;
  };
  const std::vector<TreeItem>& TreeItems() const { return treeItems_; }
  korvane::IAppendKLine* Dialog() const { return dialog_; }

  static void OnDialogEvent(void* owner, korvane::IAppendKLine* dialog, std::uint8_t event, bool* allowClose);

 private:
  void FillTree();
  void AddTreeItem(const wchar_t* label, const char* key, int level);
  void AddExchangeRoot(const std::string& code, const std::string& name, int level);
  void AddCommodities(const std::string& exchange, int level);
  void AddOptionSeries(const std::string& commodity, int level);
  void OnTreeSelect();
  void ListContracts(const std::string& commodity);
  void Confirm(bool* allowClose);
  void Tell(int text);

  const char spreadRootKey_[51] = "Local Spread";
  const char otherRootKey_[51] = "Other Exchange";
  const char delayedRootKey_[51] = "Delayed Market";
  korvane::IAppendKLine* dialog_ = nullptr;
  PickerResult* result_;
  std::uint8_t showChecked_;
  std::uint8_t requireShow_;
  VLForm* owner_;
  std::uint8_t altTitle_;
  std::vector<TreeItem> treeItems_;
};

}  // namespace quoteboard
