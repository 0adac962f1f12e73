// The spread positions: TSpdHoldInfo, the grid of a spread-position table
// (row kind 9, or 8 after the window's switch; TSpreadPositionData rows)
// sorted and filtered by the server (the account and value lists go out as
// filter entries); TSpdHoldInfoEx, the kind-8 grid other plug-ins embed
// (view type 11) under a caption band, filtered by its host's account
// choice and never showing the account column; TSpreadHoldView, the
// "SpeadHold" window: the grid and the local spread positions on two tabs,
// a box that switches the grid's table and two drop-downs that open the
// filter lists. UI thread, except TakePushedValues.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FilterList.h"
#include "View.h"
#include "korvane/ExtendedPipeRecords.h"

class VCMenu;
class VLCtrlZone;
namespace korvane::kit {
class TCheck;
class TDownBox;
}  // namespace korvane::kit

namespace tradeviews {

class TabButton;
class TSpdLocalHoldTab;

class TSpdHoldInfo : public TDataInfo {
 public:
  static constexpr int kColumns = 11;

  explicit TSpdHoldInfo(std::uint8_t keepLight);
  ~TSpdHoldInfo() override;

  void ApplySkin() override;
  void ApplyFilter() override;
  void UpdateRows(const void* rows) override;
  void Reload() override;
  void InitView(const wchar_t* section, int columnCount) override;
  void GetHeaderCell(TGridCellData& cell) override;
  void FillRows(int topRow) override;
  void AutoSizeColumns() override;
  void GetColumnInfo(TColumnEntry& entry) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) override;

  // The two entries ApplyFilter sends: the accounts (type 2, in
  // 100-character pieces) and the checked values (type 0).
  std::vector<korvane::TTableConfigItem> BuildFilterRecords() const;
  // The "^" key of the accounts shown: the checked ones of the list.
  virtual std::string AccountKey() const;
  void LoadValueList(const std::vector<std::string>& texts);
  void LoadAccountList();
  void RunCommand(unsigned int id);
  // A cell's text; a split column's quantity goes to `second`.
  static std::wstring CellText(const korvane::TSpreadPositionData& row, int columnId, std::wstring* second);
  // Kind 9 (view type 2) or kind 8 (view type 1).
  void SwitchKind(bool combined);
  // The width a split column needs for its two texts' widths.
  static int SplitWidth(int mainWidth, int secondWidth);
  // Widens each split column that is too narrow for a loaded row's texts.
  void WidenSplitColumns();

  std::vector<TFilterRow>& AccountRows() { return accounts_; }
  std::vector<TFilterRow>& ValueRows() { return values_; }
  VCMenu* Menu() const { return menu_.get(); }
  int SortColumn() const { return sortColumn_; }
  bool SortToggled() const { return sortToggled_; }

 protected:
  class Sink;
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<Sink> sink_;
  int sortColumn_ = 0;
  int prevSortColumn_ = -1;
  bool sortToggled_ = false;
  std::vector<TFilterRow> accounts_;
  std::vector<TFilterRow> values_;

 private:
  std::mutex pendingLock_;  // guards pendingValues_ and hasPending_
  std::vector<std::string> pendingValues_;
  bool hasPending_ = false;
};

class TSpdHoldInfoEx final : public TSpdHoldInfo {
 public:
  explicit TSpdHoldInfoEx(std::uint8_t keepLight);
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void LoadColumns() override;
  // The host's choice instead: its account or its group's members.
  std::string AccountKey() const override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  korvane::TAccountFilterRecord filter_{};  // the host's choice, copied
  bool hasFilter_ = false;
};

class TSpreadHoldView final : public TSpreadView {
 public:
  TSpreadHoldView();
  ~TSpreadHoldView() override;

  void Reload() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // The box's state to the grid: its table, and on a click the grid goes
  // out of the data view and back in on the other table.
  void SwitchTable(bool click);
  void SelectTab(int position);
  // Drop-down 0 the accounts, 1 the values.
  void OpenFilter(int which);

  TSpdHoldInfo* Grid() const { return grid_; }
  TSpdLocalHoldTab* LocalTab() const { return local_; }
  korvane::kit::TCheck* Box() const { return check_; }
  korvane::kit::TDownBox* DropDown(int i) const { return downs_[i]; }
  TabButton* Tabs() const { return tabs_; }
  TFilterList* Popup(int i) const { return popups_[i]; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class Sink;
  void Recolour();

  std::unique_ptr<Sink> sink_;
  TSpdHoldInfo* grid_ = nullptr;        // children of the window
  TSpdLocalHoldTab* local_ = nullptr;
  TabButton* tabs_ = nullptr;
  korvane::kit::TDownBox* downs_[2] = {};
  korvane::kit::TCheck* check_ = nullptr;
  TFilterList* popups_[2] = {};          // made on first use
};

// Opens a drop-down's filter pop-up (made on the control's form at first
// use, its changes told to `changed`) on these rows, 10 right of the
// drop-down's left edge, on top with the focus in it.
void OpenDropDownFilter(TFilterList*& popup, VCBaseCtrl* dropDown, std::vector<TFilterRow>* rows, void* owner,
                        FilterListChanged changed);
// The drop-downs' colours: text 6, back, frame and caret 11.
void ColourFilterDropDown(korvane::kit::TDownBox* box, bool light);

// The "SpeadHold" window's maker and view type 11's, set at start-up.
void RegisterSpreadHoldViews();

}  // namespace tradeviews
