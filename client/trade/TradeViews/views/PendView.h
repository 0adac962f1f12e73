// The spread-order card views of the spread tab, on the server's spread-
// order table (row kind 13, one TSpreadOrderData row per order): TPendView
// the working orders (view type 2), TSpdMatchView the orders with fills
// (3), TSpdScrapView the finished ones (4). A card shows the order's number
// and state, its description lines (SpreadOrderLines.h) and icon buttons:
// cancel, follow ("Synchronize") or repair ("RepairSpread") in AutoOrder's
// arbitrage window, and the spread tab's detail panel. Three boxes under
// the grid filter the table on the server. The server pushes each row's
// leg-line count with the table; the cards are rebuilt only when the counts
// match the rows. UI thread, except TakePushedValues (under lock_).
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SpdSubDetail.h"
#include "View.h"
#include "korvane/ExtendedPipeRecords.h"

class VCMenu;
namespace korvane::kit {
class TCheck;
class TEdit;
}  // namespace korvane::kit

namespace tradeviews {

class TShapedGrid;
class TStrategicReport;
struct TGridCellData;

using TSpreadOrderDetail = TSpdSubDetail<korvane::TSpreadOrderData>;

class TPendView : public TSpreadView {
 public:
  // Message 1152: the action field's click of view type 3 (the report).
  static constexpr unsigned int kMsgOpenReport = 1152;
  static constexpr int kBarHeight = 26;
  static constexpr int kMaxLines = 16;  // leg lines a pushed count may ask for
  enum Button : int { kNoButton, kCancel, kSync, kRepair, kDetail };

  // viewType 2, 3 or 4; columns 5 (4 for the fills and finished views);
  // tab: the spread tab, the commands' sender window.
  TPendView(bool withMenu, int viewType, int columns, void* tab);
  ~TPendView() override;

  void ApplySkin() override;
  void UpdateRows(const void* rows) override;
  int GetVisibleRowCount() override;
  int GetTopRow() override;
  void ResetScroll() override;
  void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  virtual void SetColumnWidths();
  // The button a column shows for a row (kNoButton for the text columns).
  virtual Button ButtonAt(const korvane::TSpreadOrderData& row, int column) const;

  // The four filter entries: the boxes (21-23) and the view type's mode (20).
  std::vector<korvane::TTableConfigItem> BuildFilterRecords() const;
  void SendStateFilter();
  // Rebuilds the cards from the page when the pushed counts fit it.
  void RefreshRows();
  void OnButton(int gridRow, int column);
  void OnGridNotify(std::int32_t type, std::int64_t value, std::int32_t x, std::int32_t y);
  // The context menu for a grid row (-1: none under the mouse), enabled as
  // the row's state allows; shown when `show`.
  void PrepareMenu(int gridRow);
  void RunCommand(unsigned int id);
  void OnActionField();
  void SetDetail(TSpreadOrderDetail* detail) { detail_ = detail; }
  void SetExportTitle(const std::wstring& title) { exportTitle_ = title; }
  // The export menu ("HoldMenu" 5, command 6) of the fills view.
  void UseExportMenu();

  int ViewType() const { return viewType_; }
  TShapedGrid* Grid() const { return grid_; }
  VCMenu* Menu() const { return menu_.get(); }
  korvane::kit::TCheck* Box(int i) const { return boxes_[i]; }
  korvane::kit::TEdit* ActionField() const { return action_; }
  TStrategicReport* Report() const { return report_; }
  korvane::IBaseFrm* ReportFrame() const { return reportFrame_; }
  // The row of a grid row when it lies in the loaded page.
  const korvane::TSpreadOrderData* RowAt(int gridRow) const;
  // The order the trader chose (a click on its card since the cards were
  // last built, else the one kept by its spread-order id) when the loaded
  // page holds it; none otherwise. The menu's row commands act on it.
  const korvane::TSpreadOrderData* ChosenRow() const;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class Sink;
  bool BuildCell(const korvane::TSpreadOrderData& row, int gridRow, int column);
  void OpenReport();
  void PlaceActionField(float w, float h);

  int viewType_ = 2;
  std::unique_ptr<Sink> sink_;
  TShapedGrid* grid_ = nullptr;  // a child of the view
  korvane::kit::TCheck* boxes_[3] = {};
  korvane::kit::TEdit* action_ = nullptr;
  std::unique_ptr<VCMenu> menu_;
  std::wstring exportTitle_;
  void* tab_ = nullptr;
  TSpreadOrderDetail* detail_ = nullptr;  // the spread tab's
  korvane::IBaseFrm* reportFrame_ = nullptr;
  TStrategicReport* report_ = nullptr;  // the frame's client

  // Guards lineCounts_ (the push thread writes them inside the data view's
  // lock); held only to copy, never across a grid, data-view or ClientLink call.
  std::mutex lock_;
  std::vector<int> lineCounts_;

  // The choice kept across rebuilds by the order's id, never by its row:
  // a card inserted or removed above it, or a page the cards could not be
  // rebuilt from, leaves a command on the order the trader chose.
  std::optional<std::uint32_t> ChosenId() const;
  std::optional<std::uint32_t> ShownIdAt(int gridRow) const;
  const korvane::TSpreadOrderData* RowById(std::optional<std::uint32_t> id) const;
  std::vector<std::uint32_t> shownIds_;  // the order id of each card as last built
  int shownFirstRow_ = 0;                // the grid row of shownIds_[0]
  std::optional<std::uint32_t> chosenId_;
  int placedRow_ = -1;  // the grid row the choice was last put on, -1 for none
};

// The orders with fills: the synchronise button becomes the repair button
// while a single-condition order is only partly filled.
class TSpdMatchView final : public TPendView {
 public:
  explicit TSpdMatchView(void* tab);
  Button ButtonAt(const korvane::TSpreadOrderData& row, int column) const override;
};

// The finished orders: no cancel button.
class TSpdScrapView final : public TPendView {
 public:
  explicit TSpdScrapView(void* tab);
  void SetColumnWidths() override;
  Button ButtonAt(const korvane::TSpreadOrderData& row, int column) const override;
};

}  // namespace tradeviews
