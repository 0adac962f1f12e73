// TOrderInfo: the order lists. One class shows the orders (view type 9),
// the working orders (10), the condition orders (14), the stop orders (15)
// and, through TSubOrderInfo, the sub-orders of a parent order (29, 30, 32).
// Sorting and filtering are the server's: the view sends its sort key in
// the view key and its filters as table filter entries. Rows can be
// cancelled, suspended, resumed and re-priced from the list; a click tells
// the other plug-ins which order is selected ("ErrorText", "SynOrder").
// UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FilterList.h"
#include "Format.h"
#include "KeptSelection.h"
#include "View.h"
#include "korvane/TradeTabApi.h"

class VCMenu;
namespace korvane::kit {
class TEdit;
class TNumberEdit;
class TFractEdit;
}  // namespace korvane::kit

namespace tradeviews {

class TOrderInfo : public TDataInfo {
 public:
  // titleBar: the main window's windows show the title bar, views made for
  // other plug-ins do not.
  TOrderInfo(int viewType, std::uint8_t keepLight, bool titleBar);
  ~TOrderInfo() override;

  static constexpr int kColumns = 43;

  // ---- The view operations ----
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
  // Positions map to the default order: 0, 1, the user (34), then 2-33, 35-42.
  void GetColumnInfo(TColumnEntry& entry) override;
  void OnHeaderWidth(int column, int* width) override;
  void OnCellWidth(int column, const std::uint8_t* record, int* width) override;
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnCellDblClick(std::int64_t packedCell) override;
  void OnFilterChanged() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int msg, void** out) override;
  // The filter entries the view sends (105 bytes each).
  virtual std::vector<korvane::TTableConfigItem> BuildFilters() const;

  // ---- The list's state, for its owner and the tests ----
  bool StandAlone() const { return standAlone_; }
  // Stand-alone lists show the user column and check the filter's accounts.
  void SetStandAlone(bool standAlone);
  bool MultiAccount() const { return multiAccount_; }
  bool IsConditionList() const { return viewType_ == 14 || viewType_ == 15; }
  bool IsSubOrderList() const { return viewType_ == 29 || viewType_ == 30 || viewType_ == 32; }
  int SortColumn() const { return sortColumn_; }
  bool SortFirst() const { return sortFirst_; }
  const std::wstring& StatusText() const { return statusText_; }
  const std::wstring& Summary() const { return summary_; }
  std::vector<TFilterRow>& StateRows() { return states_; }
  std::vector<TFilterRow>& TypeRows() { return types_; }
  std::vector<TFilterRow>& SourceRows() { return sources_; }
  std::vector<TFilterRow>& UserRows() { return users_; }
  wchar_t* SearchText() { return search_; }
  VCMenu* Menu() const { return menu_.get(); }
  // The selected order in the loaded page, none when it is not there. The
  // selection is the order's identity (account, order id, contract,
  // direction), never a row number: a refresh that moved or dropped rows
  // keeps the same order selected or, once it is gone, none.
  const std::uint8_t* SelectedRow() const;
  // The identity of an order row as the selection keeps it.
  static std::string OrderKey(const std::uint8_t* record);
  // Runs a menu command as the context menu would.
  void RunCommand(unsigned int id);
  // Enables the menu's items for the selected row, as a right click does.
  void EnableMenuItems();
  // Clears the summary and every filter and sends them again.
  void ClearFilters();
  // Has the server write the table to a file: false when the path does not
  // fit 2,048 GBK bytes or ClientLink refused.
  bool ExportTo(const std::wstring& path);

  // ---- The quick price change ----
  // Opens the price editor over the price cell of a grid row; false when
  // the row's order cannot be re-priced from the list.
  bool BeginPriceEdit(int gridRow);
  bool PriceEditShown() const;
  // The editor's text (the fraction editor's "int+num").
  std::wstring PriceEditText() const;
  void SetPriceEditText(const std::wstring& text);
  // One tick up (delta > 0) or down in the shown editor.
  void StepPriceEdit(int delta);
  // Leaving the editor: sends the new price when it differs and, with
  // configuration byte 81 set, the confirmation was accepted.
  void CommitPriceEdit();

  // The server's sort key of a column id, or -1 for a column not sorted.
  static int SortKeyOf(int columnId);

  // The cancel-all button at the status bar's right end.
  korvane::kit::TEdit* CancelAllButton() const { return cancelAll_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

  // Stand-alone lists, account-list filters, sub-order lists and
  // configuration byte 74 show the user column.
  bool UserColumnShown() const;

 private:
  class MenuSink;
  friend class MenuSink;
  void MarkAvailable();
  // The editors' and the cancel-all button's colours for the skin; the
  // button takes the status bar's background.
  void ColourEditors();
  void BuildMenu();
  void BuildFilterLists();
  void RebuildUsers();
  void RebuildSummary();
  void OnTableReset();
  void SendRowSelection(const std::uint8_t* row);
  void UpdateStatusText();
  void HidePriceEditor();
  void CancelSelected(const wchar_t* prompt);
  void OrderAction(int action, int prompt);
  // The loaded page's row of an order identity (OrderKey), null when none.
  const std::uint8_t* FindOrder(const std::string& key) const;
  // The order a confirmed question was about, found again by its identity
  // in the page as it now is; null, with a log line, when it left the page
  // or its state no longer takes the action.
  const std::uint8_t* OrderAfterQuestion(const std::string& key, std::uint32_t orderId) const;
  void CancelAll();
  void Export();
  bool AddedItemAllowed(std::int32_t rightsId) const;
  std::string FilterKey() const;
  bool TradeConfigByte82() const;

  bool standAlone_ = false;
  bool multiAccount_ = false;
  bool sortFirst_ = true;
  int sortColumn_ = 1;
  int prevSortColumn_ = -1;
  korvane::TAccountFilterRecord filter_{};
  bool hasFilter_ = false;
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<MenuSink> menuSink_;
  int menuAdded_ = 0;
  korvane::kit::TEdit* cancelAll_ = nullptr;
  korvane::kit::TNumberEdit* priceEdit_ = nullptr;
  korvane::kit::TFractEdit* fractEdit_ = nullptr;
  VLCtrl* shownEditor_ = nullptr;
  std::uint32_t editOrderId_ = 0;
  std::vector<std::uint8_t> editRow_;  // the re-priced order's row as it was when the editor opened
  PriceFormat editFormat_{};
  wchar_t search_[49] = {};
  std::vector<TFilterRow> states_, types_, sources_, users_;
  std::wstring statusText_;
  TKeptSelection kept_;  // the selection across refreshes
  std::wstring summary_;
  D2D_RECT_F clearButton_{};
};

// The factory's makers (CreateView types 1, 2, 7 and 8) and the main
// window's "OrderInfo" and "PendInfo" windows.
void RegisterOrderViews();

}  // namespace tradeviews
