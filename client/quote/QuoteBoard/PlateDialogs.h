// The plate pop-ups of FuncPanels' plate entry editor (ICustomPlate), each
// made for MainShell's main form and run modally: HideCommodityDlg chooses
// the outer-market plates (mode 0) or the hidden commodities of one plate
// (mode 3); SelfPlatePickDlg edits the self-plate list (mode 1) or picks the
// self plate to copy a plate's contracts into (mode 2). A holder lives for
// one use; without FuncPanels' editor nothing is shown and no setting
// changes. UI thread only.
#pragma once
#include <string>
#include <vector>

namespace korvane {
class ICustomPlate;
struct TCommodityEntry;
}  // namespace korvane

namespace quoteboard {

struct PlateInfo;

// Language texts of the titles.
inline constexpr int kOuterPlateTitle = 345;
inline constexpr int kSelfPlateEditorTitle = 473;
inline constexpr int kSelfPlatePickTitle = 474;

class HideCommodityDlg {
 public:
  // The outer-plate choice.
  HideCommodityDlg();
  // The hidden commodities of the plate `key`: one entry per commodity the
  // quote grid lists for the plate (its ListPlateCommodities), in order.
  HideCommodityDlg(const std::string& key, const std::vector<const korvane::TCommodityEntry*>& commodities);
  // Returns when the pop-up closed; nothing without a pop-up.
  void Show();
  bool HasPopup() const { return popup_ != nullptr; }

 private:
  static void OnOuterClosed(void* data, korvane::ICustomPlate* popup);
  static void OnHiddenClosed(void* data, korvane::ICustomPlate* popup);
  korvane::ICustomPlate* popup_ = nullptr;
  std::string key_;
};

class SelfPlatePickDlg {
 public:
  // The self-plate editor.
  SelfPlatePickDlg();
  // The pick of a self plate to copy `source`'s rows into.
  explicit SelfPlatePickDlg(PlateInfo* source);
  void Show();

 private:
  static void OnEditorClosed(void* data, korvane::ICustomPlate* popup);
  static void OnPickClosed(void* data, korvane::ICustomPlate* popup);
  korvane::ICustomPlate* popup_ = nullptr;
  PlateInfo* source_ = nullptr;
};

// Two plate rows are the same: spreads by their codes, others by contract.
struct PlateRow;
bool SameRow(const PlateRow& a, const PlateRow& b);

}  // namespace quoteboard
