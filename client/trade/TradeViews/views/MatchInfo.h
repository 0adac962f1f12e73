// TMatchInfo: the trader's fills in one of three modes chosen by its section
// name: "DetailInfo" (one row per fill), "SubTotalInfo" (one row per group
// the server forms) and "TotalInfo" (the same with a grand-total last row).
// Sorting is the server's (the key's sort field and flag); the account,
// value-list and search filters go to the server as table filter entries.
// Other plug-ins add context-menu entries with view message 1234. UI thread,
// except TakePushedValues.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FilterList.h"
#include "KeptSelection.h"
#include "View.h"
#include "korvane/TradeTabApi.h"

class VCMenu;

namespace tradeviews {

class TMatchInfo : public TDataInfo {
 public:
  TMatchInfo(const wchar_t* section, bool headerFilters, std::uint8_t keepLight);
  ~TMatchInfo() override;

  enum Mode : int { kTotal = 3, kSubTotal = 4, kDetail = 5 };
  static constexpr int kColumns = 21;

  void ApplySkin() override;
  void ApplyFilter() override;
  void UpdateRows(const void* rows) override;
  void Reload() override;
  void InitView(const wchar_t* section, int columnCount) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void RefreshColumnLists() override;
  void GetHeaderCell(TGridCellData& cell) override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void OnHeaderWidth(int column, int* width) override;
  void GetColumnInfo(TColumnEntry& entry) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnFilterChanged() override;
  // Stores the account choice, checks its accounts whatever the flags and
  // sends the filter.
  virtual void ApplyUserFilter(const korvane::TAccountFilterRecord* record);
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // Reader thread: the table's value list (51-byte entries), taken in on
  // the UI thread with the next page.
  void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) override;

  // The value list's texts in delivery order (UI thread).
  void LoadValueList(const std::vector<std::string>& texts);
  // Runs a menu command as the context menu would.
  void RunCommand(unsigned int id);
  // Every row, filter entry and menu item the view holds, for its owner and
  // the tests.
  int ViewMode() const { return viewType_; }
  int SortColumn() const { return sortColumn_; }
  bool SortToggled() const { return sortToggled_; }
  bool AllAccountsMode() const { return allMode_; }
  const std::wstring& Description() const { return description_; }
  // The selected fill in the loaded page, none when it is not there. The
  // selection is the fill's identity (the fill number in the details, the
  // contract and sides in the sums), never a row number.
  const std::uint8_t* SelectedRow() const;
  // The identity of a fill row as the selection keeps it.
  std::string MatchKey(const std::uint8_t* record) const;
  std::vector<TFilterRow>& AccountRows() { return accounts_; }
  std::vector<TFilterRow>& ValueRows() { return values_; }
  wchar_t* SearchText() { return search_; }
  VCMenu* Menu() const { return menu_.get(); }
  // The filter entries ApplyFilter sends (105 bytes each).
  std::vector<korvane::TTableConfigItem> FilterEntries() const;
  // Has the server write the table to a file (form 0 or 1): the path the
  // save chooser gave, cut to 2,048 GBK bytes; false when it does not fit.
  bool ExportTo(const std::wstring& path, int form);
  // Clears the description, the search text and (with the all-accounts
  // flag or mode) the checked accounts, then sends the filter.
  void ClearFilter();

  // The server's sort field of a column id, or -1 for a column not sorted.
  static int SortFieldOf(int columnId);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  TKeptSelection kept_;  // the selection across refreshes
  class MenuSink;
  void MarkAvailable();
  void BuildMenu();
  void RebuildDescription();
  void Export(int form);
  void ReadAllAccountsFlag();
  bool ExportFormOneAllowed();

  bool headerFilters_ = false;
  int sortColumn_ = 12;
  int prevSortColumn_ = -1;
  bool sortToggled_ = false;
  bool allMode_ = true;
  bool allAccountsFlag_ = false;
  std::vector<TFilterRow> accounts_;
  std::vector<TFilterRow> values_;
  std::vector<std::string> rawValues_;
  korvane::TAccountFilterRecord userFilter_{};
  bool hasUserFilter_ = false;
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<MenuSink> menuSink_;
  int menuAdded_ = 0;
  wchar_t search_[49] = {};
  std::wstring description_;
  D2D_RECT_F clearButton_{};

  std::mutex pendingLock_;  // guards pendingValues_ and hasPending_
  std::vector<std::string> pendingValues_;
  bool hasPending_ = false;
};

}  // namespace tradeviews
