// TLocalHoldCmb: the combined positions kept locally (combinations of up to
// four legs built from ordinary positions), view types 22 (row kind 31) and
// 23 (row kind 32). Sorting and filtering are the server's. A double click
// hands the row to the other plug-ins through MainShell's board
// ("SysLocalHold" with the record's id). UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KeptSelection.h"
#include "View.h"
#include "korvane/TradeTabApi.h"

class VCMenu;

namespace tradeviews {

class TLocalHoldCmb : public TDataInfo {
 public:
  static constexpr int kColumns = 10;

  TLocalHoldCmb(int viewType, std::uint8_t keepLight);
  ~TLocalHoldCmb() override;

  // The view's title section, columns and their availability again.
  virtual void SetTitle(const wchar_t* title);
  // The filter records (at most `room`): the contract text, then the user
  // when one is given. Returns how many were written.
  virtual int BuildFilters(korvane::TTableConfigItem* out, int room) const;

  void ApplyFilter() override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void UpdateRows(const void* rows) override;
  void RefreshColumnLists() override;
  void GetHeaderCell(TGridCellData& cell) override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void OnHeaderWidth(int column, int* width) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnCellDblClick(std::int64_t packedCell) override;

  void RunCommand(unsigned int id);
  // Sets the menu's item states as a right click does.
  void UpdateMenuStates();
  bool ExportTo(const std::wstring& path);

  int SortColumn() const { return sortColumn_; }
  bool SortToggled() const { return sortToggled_; }
  wchar_t* ContractText() { return contractText_; }
  wchar_t* UserText() { return userText_; }
  VCMenu* Menu() const { return menu_.get(); }

 private:
  class MenuSink;
  void MarkAvailable();
  // The selected combined position, found by its identity (account,
  // spread, direction, legs, price: never a row number) in the loaded page;
  // none when it is not there.
  const std::uint8_t* SelectedRow() const;
  static std::string CombinedKey(const std::uint8_t* record);

  TKeptSelection kept_;  // the selection across refreshes
  bool sortToggled_ = false;
  int sortColumn_ = 2;
  int prevSortColumn_ = -1;
  wchar_t contractText_[49] = {};  // column 1
  wchar_t userText_[49] = {};      // column 0
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<MenuSink> menuSink_;
};

}  // namespace tradeviews
