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
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GridScrollBar.h"
#include "GridSkin.h"
#include "korvane/QuoteBoardApi.h"
#include "MsgRelay.h"
#include "PlateInfo.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornApi.h"
#include "korvane/vorn/VCMenu.h"

namespace korvane {
class IColumnConfig;
}

namespace quoteboard {

class CellTextLayouts;
class D2dPainter;
class DataDealTimer;

// What a grid needs of the control that holds it (the grid facade, or a
// test's host). The receiver gets 2038 (one byte: 1 when the sort answer
// was taken) and 2043 on the UI thread. The grid reaches its frame only
// through these; a host that has no frame keeps the empty bodies.
class GridOwner {
 public:
  virtual IMsgCtrl* GridReceiver() = 0;
  // The facade is placed in a "QuotePlate" frame.
  virtual bool IsQuotePlateFrame() = 0;
  // The colour MainShell reports for the frame's window, 0xRRGGBB.
  virtual std::uint32_t GetFrameColour() = 0;
  // The frame's callback; null without one.
  virtual korvane::QGridSpi* FrameSpi() { return nullptr; }
  // A command-bus message with sender "QuoteFrames" (toGroup: to the
  // frame's link group).
  virtual void SendLinkMsg(const char*, const char*, bool) {}
  // "PriceAlert" for the selected contract.
  virtual void SendPriceAlert() {}
  // An option link ("OptionLink") to group 7 (toFrame) or 1.
  virtual void SendOptionLink(const char*, bool) {}
  // The plate bar's group; 1 without a bar.
  virtual int GetPlateBarKind() { return 1; }
  // The frame gave the facade its user-data callback.
  virtual bool HasUserSink() { return false; }
  virtual void CallUserSink0(int) {}
  virtual void CallUserSink3(int, int) {}
  // The plate bar (and the rest of the owner) is drawn again.
  virtual void RedrawOwner() {}
  // A spread ClientLink reported added: onto the "SELFSPREAD" plate when
  // ClientLink knows it.
  virtual void AddSelfSpread(const char*) {}

 protected:
  ~GridOwner() = default;
};

// The counts last chosen in the multi-chart menus (both start at 6), shared
// by every grid, facade and chart of the plug-in; and the flag a watch-list
// synchronisation sets so the facade reloads the user's plates.
int MultiContractCount();
int MultiPeriodCount();
void SetMultiContractCount(int count);
void SetMultiPeriodCount(int count);
bool& CustomPlatesChanged();

// The display kind of a quote field in every grid (1 price, 2 integer,
// 3 ratio, 4 time, 8 text, 0 nothing drawn) and whether its cell flashes.
int QuoteFieldKind(int field);
bool QuoteFieldFlashes(int field);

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

class GridControl : public QBaseCtrl, public korvane::IQuoteDataCenterSpi, public VCCallback {
 public:
  // Registers with ClientLink (category 2) and creates the server page.
  // Grids are made through Make: a grid joins ClientLink's push list only
  // once it is whole (a push can come from ClientLink's thread at once, and
  // while a derived class's constructor runs the object is still being
  // written, its virtual table among it).
  GridControl(char pageKind, GridOwner* owner);
  template <class G, class... Args>
  static G* Make(Args&&... args) {
    G* grid = new G(std::forward<Args>(args)...);
    grid->Attach();
    return grid;
  }
  // Into ClientLink's push list; once.
  void Attach();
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
  // The sort answer the rows follow; empty while they keep the plate's order.
  std::vector<korvane::TSortRow> SortAnswer() const;
  void SetSortTimeout(std::chrono::milliseconds timeout) { sortTimeout_ = timeout; }
  // A sort request is out and its time-out has not passed.
  bool SortAnswerPending() const;

  // ---- Queries ----
  using ContractEntry102 = korvane::QGridContractEntry;
  virtual const korvane::TContractEntry* GetSelectedContract() const;
  // The rows after (before) the selection, wrapping at the ends; the
  // selection moves to the last one given.
  int GetNextContracts(ContractEntry102* out, int count);
  int GetPrevContracts(ContractEntry102* out, int count);
  virtual bool SelectContractText(const char* text);
  virtual bool SelectContract(const korvane::TContractEntry* contract, bool keepTop);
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
  virtual void CopyIncomingCells();
  // The hot-spot grid's new ranking (message 2043); others have none.
  virtual void RequestHotSpotSort() {}
  // The spread grid's card name block; others keep none (false).
  virtual void SetNameBlockWidth(int) {}
  virtual bool GetNameBlockWidth(int*) const { return false; }
  // The live grid of a generation (menuGeneration), null once it is gone.
  static GridControl* FindByGeneration(std::uint64_t generation);

  // ---- Keys, mouse and linkage (GridInput.cpp; UI thread) ----
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  // The Up and Down key steps without notices; false without a plate or a
  // selection to move.
  // One row up or down (the frame's chart keys as well as the arrows);
  // false when the grid has nothing to step through.
  virtual bool SelectPrevRow();
  virtual bool SelectNextRow();
  bool HitHeader(int x, int y) const;
  int HitColumnEdge(int x) const;
  int HitColumn(int x) const;
  // The contract's number, else the selected row's text; false for none.
  virtual bool GetSelectedContractText(char* out101) const;
  // name with "contractid=%s;field=126;src=grid" for the selected contract
  // (nothing when none).
  void SendSelectedContractCommand(const char* name);
  int firstColumn() const { return firstColumn_; }
  GridScrollBar& horizontalBar() { return hScroll_; }
  bool sortReady() const;

  // ---- Context menu and commands (GridMenu.cpp; UI thread) ----
  virtual void BuildContextMenu();
  void OnMenuCommand(void* sender, unsigned int id);
  VCMenu* menu() const { return menu_; }
  // The grid's number among every grid made (dialog answers find it by it).
  std::uint64_t menuGeneration() const { return menuGeneration_; }
  void AddToUserPlateN(int n);
  void HideSelectedCommodity();
  void ShowCommodityInfo();
  void SendOptionLink(bool toOptionPage);
  // Filled by the self-selected, spread and option grids.
  virtual void DeleteSelectedContract() {}
  virtual void EditSelectedContract() {}
  virtual void CopyToSelfPlate() {}
  virtual void ShowContractNote() {}
  virtual void OpenOptionDesk() {}
  virtual void CenterOnUnderlying() {}
  virtual void SendOptionEnquiry() {}
  virtual void ToggleOptionLayout() {}
  virtual void ShowAllStrikes() {}
  virtual void ShowNearStrikes5() {}
  virtual void ShowNearStrikes11() {}
  virtual void ShowTopStrikesA() {}
  virtual void ShowTopStrikesB() {}
  // The column dialog's answer (FuncPanels' receiver).
  static void OnColumnsChosen(void* grid, korvane::IColumnConfig* dialog);

  // ---- IQuoteDataCenterSpi (ClientLink's reader thread) ----
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override;
  void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool redraw) override;

 protected:
  // Selects the spread row of this text; one below the page is scrolled to
  // the fromBottom-th row from the page's end.
  bool SelectSpreadRow(const char* text, int fromBottom);
  void OnDraw(void* renderTarget, char full) override;

  // Paint steps (GridPainting.cpp).
  virtual void DrawBackground(D2dPainter& painter);
  virtual void DrawHeader(D2dPainter& painter);
  virtual void DrawRows(D2dPainter& painter);
  virtual void DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column);
  // What the base cell drawing puts into a cell's box: its text, colours,
  // font and alignment. Two equal looks in one box give the same pixels.
  struct CellLook {
    std::wstring text;
    D2D_RECT_F rect{};
    std::int64_t rowTag = 0;
    std::uint32_t colour = 0, fill = 0;
    platform::gfx::TextFormat* format = nullptr;
    float size = 0;
    int align = 0;
    std::int32_t markCode = 0;
    bool keepsStart = false;  // a text too wide keeps its start in view (else its end)
    bool drawn = false;       // the cell's pixels show this look
    bool SameAs(const CellLook& o) const {
      return drawn && o.drawn && rect.left == o.rect.left && rect.top == o.rect.top &&
             rect.right == o.rect.right && rect.bottom == o.rect.bottom && rowTag == o.rowTag &&
             colour == o.colour && fill == o.fill && format == o.format && size == o.size && align == o.align &&
             markCode == o.markCode && keepsStart == o.keepsStart && text == o.text;
    }
  };
  // False for a cell the base drawing leaves empty.
  bool LookOfCell(const D2D_RECT_F& rect, int row, int column, CellLook& look) const;
  void PaintLook(D2dPainter& painter, const CellLook& look);
  // A cell's text as D2dPainter::DrawText draws it with a font size (flags
  // align | 4), its layout taken from the grid's cache.
  void DrawCellText(D2dPainter& painter, const std::wstring& text, platform::gfx::TextFormat* format,
                    const D2D_RECT_F& box, int align, std::uint32_t colour, float size);
  virtual void DrawOverlay(D2dPainter&) {}
  virtual void DrawLoginPrompt(D2dPainter& painter);
  bool MarkColumnShown() const;

  // Input steps (GridInput.cpp).
  virtual void OnHeaderClick(int x);
  void OnRowClick(int x, int y);
  virtual void SendClickLinkage(const char* name, int x, int y);
  // The linkage's LastP, BidP, BidV, AskP and AskV texts of page row r:
  // prices by the spread's precision and denominator when `spread` is
  // given, else by the contract's; empty where the page has no value.
  void LinkageValues(int r, const korvane::TContractEntry* contract, const korvane::TSpreadDefEntry* spread,
                     std::string out[5]) const;
  void SendContractCommand(const char* name, const korvane::TContractEntry* contract);
  void SendKeyCommand(const char* name, std::uint64_t key);
  void PressColumnEdge(int x);
  void DropColumn();
  virtual void DropRow() {}
  void MoveVerticalThumb();
  void FollowSelection(bool scrolled);
  int VisibleRowCount() const;  // whole rows in the rows area
  int FittingRowCount() const;  // rows that fit, the last one cut
  int PageRowCount() const;
  int PlateRowCount() const { return plate_ ? static_cast<int>(plate_->Rows.size()) : 0; }
  float ColumnsLeft() const;
  korvane::QGridSpi* Spi() const { return owner_ ? owner_->FrameSpi() : nullptr; }
  void NotifySelection();
  void ReloadAfterHiding();
  std::string SelectedRowText() const;

  // SetPlate's return to the top left without moves or drags under way.
  void ResetPosition();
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
  virtual std::wstring CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colour) const;
  // The texts the page subscribes (Detach unsubscribes them): the
  // contracts of `rows_`, or a derived grid's own table.
  virtual std::vector<std::string> SubscribedTexts() const;

  // Menu building shared by the grid classes (GridMenu.cpp): an item of
  // language text `text`, a separator, a sub-menu under the last item whose
  // choices come to this grid, the side-view check items of command 22.
  static void AddMenuItem(VCMenu* menu, int text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0,
                          unsigned char group = 0);
  static void AddMenuSeparator(VCMenu* menu);
  VCMenu* AddSubMenu(VCMenu* menu);
  void AddSideViewItems(VCMenu* views);
  PaintContext paint_{};

  GridOwner* owner_;
  IMsgCtrl* receiver_ = nullptr;  // the owner's, taken once: the reader thread posts to it
  char pageKind_;
  std::string pageKey_;
  PlateInfo* plate_ = nullptr;
  D2D_RECT_F clientRect_{}, headerRect_{}, rowsRect_{}, loginBoxRect_{}, loginButtonRect_{}, markIconRect_{};
  bool headerDirty_ = true, backgroundDirty_ = true, allCellsDirty_ = true;
  // What the last paint drew: rows and cells (the paint's stage stamp).
  int paintedRows_ = 0, paintedCells_ = 0;
  // Each page cell as the paints last drew it (UI thread): its bytes and
  // its look.
  std::vector<korvane::TGridCell> drawnCells_ = std::vector<korvane::TGridCell>(korvane::kGridCells);
  std::vector<CellLook> drawnLooks_;  // grows to the last page row drawn
  // The cells' text layouts, made at the first cell drawn (GridPainting.cpp).
  std::shared_ptr<CellTextLayouts> textLayouts_;
  // The look DrawRows took for the cell it hands to DrawCell.
  const CellLook* preparedLook_ = nullptr;
  int preparedRow_ = -1, preparedColumn_ = -1;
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
  // Fields the page carries after the columns shown (the hot-spot grid's).
  std::vector<std::uint8_t> extraFields_;
  int fieldColumn_[128] = {};
  GridScrollBar hScroll_{false, false};
  GridScrollBar vScroll_{true, false};
  // The bars' places (PlaceBars) and what the paints last drew of them: a
  // paint draws a bar again only where something drew over its place or
  // the bar itself changed.
  struct BarDrawn {
    D2D_RECT_F place{};
    bool needed = false;
    D2D_RECT_F thumb{};
    float thumbPos = 0, total = 0, visible = 0;
    bool drawn = false;
  };
  BarDrawn hBarDrawn_, vBarDrawn_;
  void PlaceBars(int width, int height, int verticalTop, int verticalHeight);
  // Both bars, each where it is needed; `covered` something was drawn over
  // its place since (DrawRows).
  void DrawBars(D2dPainter& painter, bool hCovered, bool vCovered);
  DataDealTimer* refreshTimer_ = nullptr;
  VCMenu* menu_ = nullptr;
  // Input state (UI thread).
  bool leftDown_ = false, rowPressed_ = false;
  int pressX_ = 0, pressY_ = 0;
  int dragMode_ = 0;  // 2 resizing a column
  POINT dragPoint_{};
  int resizingField_ = -1;
  bool hThumbDrag_ = false, vThumbDrag_ = false;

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
  static std::uint64_t RegisterMenuGrid(GridControl* grid);
  static void UnregisterMenuGrid(std::uint64_t generation);
  std::chrono::milliseconds sortTimeout_{10000};
  bool attached_ = false;
  bool detached_ = false;
  std::uint64_t menuGeneration_ = 0;
};

}  // namespace quoteboard
