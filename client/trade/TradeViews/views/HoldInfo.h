// THoldInfo: the trader's positions in one of three lists chosen by the view
// type: 6 positions ("HoldInfo", row kind 7, a total row last), 7 position
// details ("HoldDetail", kind 5, a total row last) and 8 position groups
// ("HoldGroup", kind 19). Sorting and filtering are the server's (the key's
// sort field and flag, the filter entries sent). A click tells the other
// plug-ins which position is selected ("SynPos", "PosContract"); a double
// click or the menu closes positions through the data view's checked
// sending. The positions list shows the position summary that follows its
// pages in the status line. UI thread, except TakeSummary and
// TakePushedValues.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FilterList.h"
#include "KeptSelection.h"
#include "View.h"
#include "korvane/TradeViewsApi.h"

namespace korvane {
struct TPositionData;
struct TOrderInsertReq;
}  // namespace korvane

namespace tradeviews {

class TMenu;
struct TMenuItem;

class THoldInfo : public TDataInfo {
 public:
  static constexpr int kColumns = 34;
  enum ListType : int { kPositions = 6, kDetails = 7, kGroups = 8 };

  THoldInfo(int viewType, std::uint8_t keepLight, bool standAlone = false);
  ~THoldInfo() override;

  // "SelfOrder" "FilterUser": the board id of an account filter record.
  void SetUserFilter(const char* text) override;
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
  void OnCellDblClick(std::int64_t packedCell) override;
  void OnFilterChanged() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // Query 1237: the selected position row (null when none or the total row).
  void GetMessageData(unsigned int msg, void** out) override;

  // Reader thread: the table's contract list (51-byte entries) and the
  // 73-byte summary (table name, then the sums); both are taken in on the
  // UI thread.
  void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) override;
  void TakeSummary(const void* record73) override;

  // Runs a menu command as if chosen (commands of Part-less callers: 9, 11).
  void RunCommand(int id);
  // The positions tab's lists: every account listed and the account filter
  // checked in the user list; columns, header, scroll and widths again.
  void SetInTab(bool inTab);
  // The position dialog (menu kind 25-35) a command opens, 0 for none.
  static int DialogKind(int commandId, const std::string& exchange);
  // Closes the quantity divided by `divisor` at the price rule (1 the
  // counter-party price, 2 own side, 3 market ...); false when nothing
  // was sent.
  bool ClosePosition(const std::uint8_t* row, int divisor, int priceRule);
  // One order of a close: its offset and quantity.
  struct ClosePart {
    char offset;
    std::int32_t qty;
  };
  // The orders that close `qty` lots of a position. Where the exchange
  // takes close-today as an offset of its own (SHFE, INE, a commodity of
  // cover mode 'T') a close of today's lots must say so: the lots from
  // earlier days close first with 'C', today's with 'T'; elsewhere one
  // order with 'C'. None for no lots.
  static std::vector<ClosePart> SplitClose(const korvane::TPositionData& position, std::int32_t qty);
  // The selected position row, null for none or the total row. The
  // selection is the position's identity (account, contract, direction,
  // hedge; the position number too in the details list), never a row
  // number: after a refresh that moved, re-sorted or dropped rows this is
  // the same position or, once it is gone, none.
  const std::uint8_t* GetSelectedPosition() const;
  // The identity of a position row as the selection keeps it.
  std::string PositionKey(const std::uint8_t* record) const;
  // Sets the menu items' states as a right click on the selection would.
  void UpdateMenuStates();
  // Whether the menu item of a command id is enabled (after UpdateMenuStates).
  bool CommandEnabled(int id) const;

  // What the view holds, for its owner and the tests.
  const std::wstring& FilterSummary() const { return filterSummary_; }
  // The status line's notice as it shows now (a summary that arrived since
  // is taken in first).
  const std::wstring& Notice();
  int SortColumn() const { return sortColumn_; }
  bool SortToggled() const { return sortToggled_; }
  bool StandAlone() const { return standAlone_; }
  std::vector<TFilterRow>& TypeRows() { return types_; }
  std::vector<TFilterRow>& ContractRows() { return contracts_; }
  std::vector<TFilterRow>& UserRows() { return users_; }
  TMenu* Menu() const { return menu_.get(); }
  // The filter entries ApplyFilter sends (105 bytes each).
  std::vector<korvane::TTableConfigItem> FilterEntries() const;
  bool ExportTo(const std::wstring& path);
  // Clears the summary and every list's choice, then sends the filters.
  void ClearFilter();
  // The server's sort field of a column id, -1 for a column not sorted.
  static int SortFieldOf(int columnId);
  // Whether a column shows in this list (the others are never shown).
  bool ColumnAvailable(int columnId) const;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  struct CloseRule;
  static void MenuCommand(void* owner, const TMenuItem* item);
  void BuildMenu();
  void BuildTypeList();
  void MarkAvailable();
  // The ready accounts again; with `selectFromFilter` checked as the
  // account filter says, else with their checks kept and the accounts the
  // filter names that have become ready since checked.
  void RebuildUserList(bool selectFromFilter);
  void RebuildFilterSummary();
  void BuildNotice();
  void TakePendingSummary();
  void ApplyConfigColumns();
  bool IsTotalRow(int gridRow) const;
  // Puts the grid's current row on the chosen position in the page just
  // shown (none when it is not there).
  void PlaceSelection();
  bool Close(const std::uint8_t* row, int divisor, const CloseRule& rule);
  // The loaded page's row of a position identity (PositionKey), null for
  // none; the total row is never one.
  const std::uint8_t* FindPosition(const std::string& key) const;
  // Asks the yes/no question `text`; on yes, the position it was about as
  // the page now holds it (pages come in while the box is open), found by
  // the identity taken before it. Null when refused or, with a log line,
  // when the position left the page meanwhile.
  const std::uint8_t* AskAboutPosition(const std::uint8_t* row, int text);
  void SendSelection(const std::uint8_t* row);
  void RunAddedItem(int id);
  void Export();
  void ShowCloudStopLoss(int mode);
  void SendExchangeOrder(char orderType);
  void ClearGroupOrders();
  bool ClearGroupAllowed() const;
  bool FilterUserAllowed(const MenuEntry& entry) const;

  bool totalRow_ = false;
  bool standAlone_ = false;
  bool multiAccount_ = false;
  int sortColumn_ = 0;
  int prevSortColumn_ = -1;
  bool sortToggled_ = false;
  std::unique_ptr<TMenu> menu_;
  int menuAdded_ = 0;
  korvane::TAccountFilterRecord filter_{};
  bool hasFilter_ = false;
  // Whether the account filter decides the user list's checks (also for
  // accounts whose login becomes ready after the filter came).
  bool filterChecks_ = false;
  std::vector<TFilterRow> types_;      // column 0
  std::vector<TFilterRow> contracts_;  // column 1
  std::vector<TFilterRow> users_;      // column 17
  std::wstring filterSummary_;
  std::wstring notice_;
  std::uint8_t summary_[73] = {};  // the last position summary (UI thread)
  D2D_RECT_F clearButton_{};

  TKeptSelection kept_;        // the selection across refreshes
  std::string wantedLeading_;  // a remembered row key (message 1242) for the next refresh
  bool hasWanted_ = false;

  std::mutex pendingLock_;  // guards the four below (reader thread and UI thread)
  std::vector<std::string> pendingValues_;
  bool hasPendingValues_ = false;
  std::uint8_t pendingSummary_[73] = {};
  bool hasPendingSummary_ = false;
};

}  // namespace tradeviews
