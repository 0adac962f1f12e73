// TSpdOrderInfo: the spread orders the server evaluates (view type 12, row
// kind 24, one 1,578-byte TExt1Data row per order with up to four legs).
// Sorting and filtering are the server's: three sortable columns, a state
// filter and the account filter go out in the key and as filter entries.
// A waiting order ('2') is re-priced in place: the old order is cancelled
// and, once that cancel is written, the changed one inserted. A double
// click shows the order's child orders in the view's detail panel, which
// goes with the view. UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FilterList.h"
#include "Format.h"
#include "KeptSelection.h"
#include "SpdSubDetail.h"
#include "View.h"
#include "korvane/ExtendedPipeRecords.h"

class VCMenu;
namespace korvane::kit {
class TNumberEdit;
class TFractEdit;
}  // namespace korvane::kit

namespace tradeviews {

class TSpdOrderInfo final : public TDataInfo {
 public:
  static constexpr int kColumns = 23;

  explicit TSpdOrderInfo(std::uint8_t keepLight);
  ~TSpdOrderInfo() override;

  void ApplySkin() override;
  void ApplyFilter() override;
  void UpdateRows(const void* rows) override;
  void InitView(const wchar_t* section, int columnCount) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void RefreshColumnLists() override;
  void GetHeaderCell(TGridCellData& cell) override;
  void FillRows(int topRow) override;
  void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) override;
  void OnHeaderWidth(int column, int* width) override;
  void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) override;
  void OnCellClick(std::int64_t packedCell) override;
  void OnContextMenu(std::int64_t packedCell, int x, int y) override;
  void OnCellDblClick(std::int64_t packedCell) override;

  // The state filter entry, then the account key in 100-character pieces.
  std::vector<korvane::TTableConfigItem> BuildFilters() const;
  // A cell's text as the column shows it (at most 259 characters).
  static std::wstring CellText(const korvane::TExt1Data& row, int columnId);
  // The legs: the leg contracts named from the first until one is empty.
  static int LegCount(const korvane::TExt1Data& row);

  void RunCommand(unsigned int id);
  void EnableMenuItems();
  // ---- The price editor ----
  // Opens it over the price cell of a grid row of a waiting order; false
  // for any other row.
  bool BeginPriceEdit(int gridRow);
  bool PriceEditShown() const { return shownEditor_ != nullptr; }
  std::wstring PriceEditText() const;
  void SetPriceEditText(const std::wstring& text);
  void StepPrice(int delta);
  // Leaving the editor: nothing for the same price; else (confirmed when
  // configuration byte 81 asks) the order is cancelled and, only when the
  // cancel was written, inserted again at the new price.
  void CommitPriceEdit();

  int SortColumn() const { return sortColumn_; }
  bool SortToggled() const { return sortToggled_; }
  std::vector<TFilterRow>& StateRows() { return states_; }
  VCMenu* Menu() const { return menu_.get(); }
  TSpdSubDetail<korvane::TExt1Data>* Detail() const { return detail_.get(); }
  // The selected spread order, found by its identity (account, record id,
  // spread: never a row number) in the loaded page; none when it is not there.
  const korvane::TExt1Data* SelectedRecord() const;
  static std::string SpreadOrderKey(const std::uint8_t* record);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  TKeptSelection kept_;  // the selection across refreshes
  class Sink;
  void HidePriceEditor();
  void BuildStateRows();

  bool sortToggled_ = false;
  int sortColumn_ = 0;
  int prevSortColumn_ = -1;
  std::unique_ptr<VCMenu> menu_;
  std::unique_ptr<Sink> sink_;
  korvane::TAccountFilterRecord filter_{};
  bool hasFilter_ = false;
  korvane::kit::TNumberEdit* priceEdit_ = nullptr;  // children of the grid
  korvane::kit::TFractEdit* fractEdit_ = nullptr;
  VLCtrl* shownEditor_ = nullptr;
  std::vector<TFilterRow> states_;
  std::unique_ptr<TSpdSubDetail<korvane::TExt1Data>> detail_;
  bool editPending_ = false;
  std::wstring statusText_;
  // The order the editor was opened on, as it was then, and its format.
  std::vector<std::uint8_t> editRow_;
  PriceFormat editFormat_{};
};

}  // namespace tradeviews
