// The base quote grid: shows one plate's rows as a table of quote fields by
// keeping a server grid page (at most 64 x 64 cells) in step with the rows
// and columns on screen. ClientLink's reader thread pushes the page's cells
// and sort answers; the UI thread builds the page, subscribes exactly the
// contracts on it and paints (GridPainting.cpp). The hot-spot, self-selected,
// spread and option grids derive from it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GridScrollBar.h"
#include "GridSkin.h"
#include "korvane/QuoteBoardApi.h"
#include "MsgRelay.h"
#include "PlateInfo.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornApi.h"

namespace quoteboard {

class D2dPainter;
class DataDealTimer;

// What a grid needs of the control that holds it (the grid facade, or a
// test's host). The receiver gets 2038 (one byte: 1 when the sort answer
// was taken) and 2043 on the UI thread.
class GridOwner {
 public:
  virtual IMsgCtrl* GridReceiver() = 0;
  // The facade is placed in a "QuotePlate" frame.
  virtual bool IsQuotePlateFrame() = 0;
  // The colour MainShell reports for the frame's window, 0xRRGGBB.
  virtual std::uint32_t GetFrameColour() = 0;

 protected:
  ~GridOwner() = default;
};

inline constexpr int kPageRows = 64;
inline constexpr int kPageColumns = 64;
inline constexpr int kHeaderHeight = 28;
inline constexpr int kMarkColumnWidth = 15;

// One page row.
struct GridRowEntry {
  const korvane::TContractEntry* contract = nullptr;  // null: the plate row did not resolve
  std::int64_t rowTag = 0;                            // plate row index (topRow + page row)
  std::int32_t markCode = 0;                          // CheckMainContract's mark
  bool inUserPlate = false;
};

class GridControl : public QBaseCtrl, public korvane::IQuoteDataCenterSpi {
 public:
  // Registers with ClientLink (category 2) and creates the server page.
  GridControl(char pageKind, GridOwner* owner);
  ~GridControl() override;

  // ---- Plate and page (UI thread) ----
  virtual void SetPlate(PlateInfo* plate, bool keepPosition);
  virtual void LayoutRects();
  void OnResized() override;
  // Columns and rows rebuilt; subscriptions sent after the lock is left.
  virtual void RebuildPage();
  // Rows only; deferred hands the subscription change to the refresh timer.
  virtual void RefreshRows(bool deferred);
  virtual void InvalidateAll();
  void ScrollToRow(int row);
  void RebindPlate();
  bool IsPlainPlate() const;
  static bool IsUserPlateContract(const std::string& number);

  // ---- Sorting ----
  // False, nothing sent, for a field without a sort key or while an answer
  // is out (for at most the sort time-out).
  bool SortBy(int field);
  void SetSortState(int state);
  int sortState() const;
  void SetSortTimeout(std::chrono::milliseconds timeout) { sortTimeout_ = timeout; }

  // ---- Queries ----
  // A 102-byte entry of GetNextContracts/GetPrevContracts: a contract record
  // address in the first 8 bytes (isText 0) or a contract text (isText 1).
  struct ContractEntry102 {
    union {
      const korvane::TContractEntry* contract;
      char text[101];
    };
    std::uint8_t isText;
  };
  virtual const korvane::TContractEntry* GetSelectedContract() const;
  // The rows after (before) the selection, wrapping at the ends; the
  // selection moves to the last one given.
  int GetNextContracts(ContractEntry102* out, int count);
  int GetPrevContracts(ContractEntry102* out, int count);
  bool SelectContractText(const char* text);
  bool SelectContract(const korvane::TContractEntry* contract, bool keepTop);
  void GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) const;
  // Each column on screen as wide as its title or its widest text, saved.
  virtual void AutoFitColumns();
  void SetSelectedRow(int row) { selectedRow_ = row; }
  int selectedRow() const { return selectedRow_; }
  int topRow() const { return topRow_; }
  const std::string& pageKey() const { return pageKey_; }
  PlateInfo* plate() const { return plate_; }
  // Rows and columns of the current page, a copy.
  std::vector<GridRowEntry> PageRows() const;
  std::vector<korvane::PlateColumn> PageColumns() const { return {columns_, columns_ + columnCount_}; }
  // The text the grid draws for display cell (row, column) and its colour;
  // empty for a cell it draws nothing in.
  std::wstring CellText(int row, int column, std::uint32_t* colour = nullptr) const;
  // The header title of a page column, with the sort arrow.
  std::wstring HeaderText(int column) const;
  bool IsPageRowEmpty(int row) const;
  bool loginPromptShown() const { return loginPromptShown_; }
  GridScrollBar& verticalBar() { return vScroll_; }
  DataDealTimer* refreshTimer() const { return refreshTimer_; }
  // The display page after the copy a paint starts with.
  void CopyIncomingCells();

  // ---- IQuoteDataCenterSpi (ClientLink's reader thread) ----
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override;
  void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) override;

 protected:
  void OnDraw(void* renderTarget, char full) override;

  // Paint steps (GridPainting.cpp).
  virtual void DrawBackground(D2dPainter& painter);
  virtual void DrawHeader(D2dPainter& painter);
  virtual void DrawRows(D2dPainter& painter);
  virtual void DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column);
  virtual void DrawOverlay(D2dPainter&) {}
  virtual void DrawLoginPrompt(D2dPainter& painter);
  bool MarkColumnShown() const;

  // Page building, the caller holding no lock.
  virtual void BuildColumns(int width);
  virtual void BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed);

  // Unregisters from ClientLink (waiting for a push under way), then
  // unsubscribes the page contracts and frees the page. Every destructor of
  // a derived grid calls it first, so no push meets members it freed; later
  // calls do nothing.
  void Detach();

  const korvane::TGridCell& Cell(int row, int column) const { return cells_[row * kPageColumns + column]; }

  // What one paint reads, taken once at its start.
  struct PaintContext {
    GridColours colours;
    GridFonts fonts;
    GridSwitches switches;
    korvane::QuoteSettingsBlock settings;
    int rowHeight;
    std::vector<GridRowEntry> rows;
  };
  PaintContext MakePaintContext() const;
  std::wstring CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colour) const;
  PaintContext paint_{};

  GridOwner* owner_;
  IMsgCtrl* receiver_ = nullptr;  // the owner's, taken once: the reader thread posts to it
  char pageKind_;
  std::string pageKey_;
  PlateInfo* plate_ = nullptr;
  D2D_RECT_F clientRect_{}, headerRect_{}, rowsRect_{}, loginBoxRect_{}, loginButtonRect_{}, markIconRect_{};
  bool headerDirty_ = true, backgroundDirty_ = true, allCellsDirty_ = true;
  int firstColumn_ = 0;
  int topRow_ = 0;
  int selectedRow_ = 0;
  int firstDrawnRow_ = 0;
  bool movingColumn_ = false, draggingRow_ = false, selfPlateMode_ = false;
  int pressedColumn_ = -1, dropColumn_ = -1, dropRow_ = -1;
  bool loginPromptShown_ = false, loginLinkHover_ = false;
  bool spreadGrid_ = false;
  korvane::PlateColumn columns_[kPageColumns] = {};
  int columnCount_ = 0;
  int fieldColumn_[128] = {};
  GridScrollBar hScroll_{false, false};
  GridScrollBar vScroll_{true, false};
  DataDealTimer* refreshTimer_ = nullptr;

  // Guards everything below: the reader thread writes incoming cells and
  // sort answers, the UI thread builds rows and paints.
  mutable std::recursive_mutex lock_;
  std::vector<GridRowEntry> rows_;
  std::map<std::string, int> rowOfContract_;
  std::vector<korvane::TGridCell> cells_;
  std::vector<korvane::TGridCell> incoming_;
  bool redrawAsked_ = false;  // a push asked for a full repaint; applied on the UI thread
  bool paintDone_ = true;
  std::vector<korvane::TSortRow> sortRows_;
  int sortState_ = 0;
  int sortField_ = 0;
  bool sortReady_ = true;
  std::chrono::steady_clock::time_point sortAskedAt_{};
  bool plateBound_ = false;
  // Copies of the bound plate's data the reader thread needs.
  std::size_t plateRowCount_ = 0;
  std::string plateKey_;
  std::vector<std::string> tabCommodities_;

 private:
  void SendSubscriptions(const std::set<std::string>& added, const std::set<std::string>& removed);
  std::chrono::milliseconds sortTimeout_{10000};
  bool detached_ = false;
};

}  // namespace quoteboard
