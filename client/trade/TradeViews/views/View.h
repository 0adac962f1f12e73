// The bases of every TradeViews view. TView is the drawn control, the zone
// the main window docks and the message procedure (ITradeView) other
// plug-ins and the data view talk through; TSpreadView is the framed base
// of the spread views; TDataInfo adds the table view's grid, columns and the
// operations the data view calls when rows, styles and messages arrive.
// Slot order is the interface: the data view and derived views rely on it.
// UI thread, except where an operation says otherwise.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvane/MainShellApi.h"
#include "korvane/TradeTabApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace korvane {
class IDataContainer;
class IColumnConfig;
}  // namespace korvane
namespace platform::gfx {
class TextFormat;
}

namespace tradeviews {

// A list's search filter record: the search box's text in GBK, upper-cased
// (the table matches codes in capitals), at most 100 bytes.
korvane::TTableConfigItem SearchFilterItem(std::uint32_t itemType, const wchar_t* search);
// A "^name^" list sent whole: one entry of the type per 100-character piece
// cut between names (the server joins consecutive entries of a type);
// nothing for an empty list.
void AppendFilterPieces(std::vector<korvane::TTableConfigItem>& out, std::uint32_t itemType,
                        const std::string& caretText);

// A fresh name of the views' one counter: "tv<process id>_<n>" in hex, at
// most 20 characters; never the name of anything made before.
std::string NextViewName();

class TGridCtrl;  // the view grid (grid/GridCtrl.h)
struct TGridCellData;

struct ListStyle;

// Rows of one table page a view owns. Records are allocated once per size
// and reused: a later, shorter page leaves the extra records allocated.
struct TViewPage {
  std::int32_t first = 0;    // table row of records[0]
  std::uint32_t count = 0;   // rows of this page in use
  std::int32_t total = 0;    // rows of the whole table
  std::uint32_t rowSize = 0;
  std::vector<std::vector<std::uint8_t>> records;
};

// One column of a table view (in memory only).
struct TColumnEntry {
  wchar_t title[30] = {};
  std::int32_t alignment = 0;  // 0 left, 1 centre, 2 right
  std::int32_t id = 0;         // the column's text number in the view's section
  std::int32_t width = 0;
  std::uint8_t visible = 1;
  std::uint8_t ignored = 0;    // listed in the installation's ignore file
  std::uint8_t available = 1;  // cleared by a view for a column it never shows
  std::uint8_t keepOut = 1;    // an unavailable or ignored column stays out of the column dialog
};

class TView : public VLCtrlZone, public korvane::ITradeView, public VCBaseCtrl {
 public:
  explicit TView(std::uint8_t keepLight);
  ~TView() override;

  // Zone interface (slots 0-3).
  void SetZoneSize(float width, float height) override;                              // 0
  void OnZoneEvent(void* owner, std::int64_t value1, std::int64_t value2) override;  // 1: stores the owner
  const wchar_t* GetZoneName() override;                                             // 2
  VLCtrl* GetCtrl() override;                                                        // 3 (also the handle's slot 2)

  virtual void SetLinkGroup(int group, korvane::LinkCallback handler);  // 4
  // Stores the shown state in the key, sends the key and, when shown, asks
  // for the page again. Runs whenever the control is shown or hidden.
  virtual void SetActive(void* sender, bool shown);                     // 5
  // The account filter "SelfOrder" "FilterUser" names: the board id of a
  // TAccountFilterRecord ("0": none). Empty in the base.
  virtual void SetUserFilter(const char* text);                         // 6
  virtual void CallHook(std::int64_t a, std::int64_t b, std::int64_t c); // 7 forwards to 16
  virtual void ApplySkin() {}                                           // 8
  virtual void ApplyFilter() {}                                         // 9
  // A page or pushed single rows arrived (null), or a parameter container.
  virtual void UpdateRows(const void* rows) {}                          // 10
  virtual void Reload() {}                                              // 11
  virtual int GetVisibleRowCount() { return 0; }                        // 12
  virtual int GetTopRow() { return 0; }                                 // 13
  virtual void ResetScroll() {}                                         // 14
  virtual void ApplyStyle() {}                                          // 15
  virtual void OnHook(std::int64_t a, std::int64_t b, std::int64_t c) {} // 16

  // ---- Deliveries of the data view (reader thread unless noted) ----------
  // Table views and the spread views (framed, without TDataInfo's grid)
  // register with the data view alike.
  // The 51-byte value list of ITradeViewsSpi 2 for row kinds 2-5, 7, 8, 9,
  // 13 and 20; a view that keeps it takes its own lock inside.
  virtual void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) {}
  // The 73-byte summary that follows a kind-7 page.
  virtual void TakeSummary(const void* record73) {}
  // Quote views: a copy of the contracts to subscribe again (UI thread).
  virtual std::vector<std::string> QuoteKeys() { return {}; }
  virtual void Resubscribe(const std::vector<std::string>& keys, int flag) {}
  // The strategy log view: a trade-event-3 log line (under the view's own
  // lock, taken inside).
  virtual void AddReportLog(const void* record) {}

  // The message procedure (handle slots 0, 1 and 3).
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int msg, void** out) override;
  int Reserved3() override { return 0; }

  // Picks the light or dark list style for the main window's skin.
  void UpdateStyleRef();
  // Builds the view's text format from the style, unless one of the same
  // size exists (a family or weight change alone keeps it).
  void ApplyFontSize();
  platform::gfx::TextFormat* TextFormat() const { return textFormat_.get(); }
  // How many times the text format was built (tests).
  int TextFormatBuilds() const { return formatBuilds_; }
  // The view's skin column: MainShell's skin, 0 for skin 1 when light is kept.
  int EffectiveSkin() const;

  // A process-wide serial: the data view finds views by it (never by
  // address) and the table name is made from it.
  std::uint64_t Serial() const { return serial_; }
  const char* TableName() const { return reinterpret_cast<const char*>(key_.TableName); }
  std::uint8_t RowKind() const { return key_.Kind; }
  std::uint8_t KeepLight() const { return keepLight_; }
  const ListStyle* Style() const { return style_; }
  void SetStyle(const ListStyle* style) { style_ = style; }
  void SetZoneName(const std::wstring& name) { zoneName_ = name; }
  void* Owner() const { return owner_; }
  const std::wstring& Title() const { return title_; }
  // The 32-byte view key: row kind, table name, sort column and direction,
  // push switch (the shown byte) and the refresh interval in ms.
  const korvane::TTableOpenReq& Key() const { return key_; }
  // The page the data view moved in last (UI thread).
  TViewPage& Page() { return page_; }
  const TViewPage& Page() const { return page_; }

 protected:
  void MsgShow(char shown) override;
  void SetRowKind(std::uint8_t kind) { key_.Kind = kind; }
  void SetInterval(std::int32_t ms) { key_.IntervalMs = ms; }

  std::wstring zoneName_;
  std::wstring title_;
  void* owner_ = nullptr;
  korvane::TTableOpenReq key_{};
  TViewPage page_;
  std::uint8_t keepLight_ = 0;
  const ListStyle* style_ = nullptr;

 private:
  std::unique_ptr<platform::gfx::TextFormat> textFormat_;
  int formatBuilds_ = 0;
  std::uint64_t serial_ = 0;
};

// The control of a view, null for a null view (either part).
VLCtrl* ViewCtrl(TView* view);
VLCtrl* ViewCtrl(korvane::ITradeView* view);

// The spread views' base: a framed control with a header and a footer band.
class TSpreadView : public TView {
 public:
  TSpreadView();
  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  int BandHeight() const { return bandHeight_; }

 protected:
  void MsgDraw(void* renderTarget) override;

  int mode_ = 0;
  int bandHeight_ = 26;
};

class TDataInfo : public TView {
 public:
  explicit TDataInfo(std::uint8_t keepLight);
  ~TDataInfo() override;

  // Stores the view type and derives row kind and title ("SelfDefine").
  void SetViewType(int type);
  int ViewType() const { return viewType_; }

  void ApplySkin() override;                                               // 8
  int GetVisibleRowCount() override;                                       // 12
  int GetTopRow() override;                                                // 13
  void ResetScroll() override;                                             // 14
  void ApplyStyle() override;                                              // 15
  virtual void ApplyMenuSkin(VCMenu* menu);                                // 17
  virtual void InitView(const wchar_t* section, int columnCount);          // 18
  virtual void SetFilter(const korvane::TAccountFilterRecord* record) {}   // 19
  virtual void RefreshHeader();                                            // 20
  virtual void RefreshColumnLists() {}                                     // 21
  virtual void GetHeaderCell(TGridCellData& cell);                         // 22
  virtual void FillRows(int topRow) {}                                     // 23
  virtual void GetCellData(const std::uint8_t* record, int columnId, TGridCellData& cell) {}  // 24
  virtual void ApplyColumnWidths();                                        // 25
  virtual void AutoSizeColumns();                                          // 26
  virtual void OnHeaderWidth(int column, int* width) {}                    // 27
  virtual void OnCellWidth(int column, const std::uint8_t* record, int* width) {}  // 28
  virtual void SetColumnWidth(int column, int width, int flag);            // 29
  virtual void LoadColumns();                                              // 30
  virtual bool SaveColumns();                                              // 31
  virtual void GetColumnInfo(TColumnEntry& entry);                         // 32
  virtual void ShowColumnSetup();                                          // 33
  virtual void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c);  // 34
  virtual void OnCellClick(std::int64_t packedCell) {}                     // 35
  virtual void OnContextMenu(std::int64_t packedCell, int x, int y) {}     // 36
  virtual void OnCellDblClick(std::int64_t packedCell) {}                  // 37
  virtual void OnColumnResized(std::int64_t packed);                       // 38
  virtual void OnColumnMoved(std::int64_t packed);                         // 39
  virtual void OnFilterChanged() { ApplyFilter(); }                        // 40

  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // The dialog's completion: the setup list in the dialog's order.
  static void ColumnSetupDone(void* view, korvane::IColumnConfig* dialog);

  int GetColumnId(int index) const;
  // The record of a grid row (rows count from 1) when it lies in the page.
  const std::uint8_t* GetRowData(int gridRow) const;
  TGridCtrl* Grid() const { return grid_; }
  const std::wstring& Section() const { return section_; }
  int ColumnCount() const { return columnCount_; }
  const std::vector<TColumnEntry>& Columns() const { return columns_; }
  const std::vector<TColumnEntry>& SetupColumns() const { return setupColumns_; }
  // The position of the column with this id, or -1.
  int ColumnPosition(int id) const;
  void SetTitleBarShown(bool shown) { titleBar_ = shown ? 1 : 0; }

 protected:
  void MsgShow(char shown) override;
  void MsgSize(float w, float h) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  // Closes the grid's header filter pop-up when it shows these rows (or
  // this mode-1 text buffer): a view calls it before it changes or frees
  // filter rows it handed to SetHeaderFilter, since the pop-up writes them
  // in place while shown.
  void ReleaseFilterRows(const void* rows);
  bool IsIgnoredId(int id) const;
  // The grid cell of a grid row and column with the view's font (flags 0).
  void BlankCell(TGridCellData& cell, int row, int column) const;
  // A row cell as the list views build theirs: flags 465, inset 10, the
  // column's alignment and the list style's row colours.
  void RowCell(TGridCellData& cell, int row, int column) const;
  // ---- Positions, fills and options: shared by the list views ----
  // A header click on a sortable column: the current one flips, another
  // becomes current unflipped; the key takes the server's field and flag
  // (1 first, 0 flipped), the header its mark, and the key is sent.
  void SortByHeader(int& current, int& previous, bool& flipped, int gridColumn, int columnId, std::int32_t field);
  // The header cell of a column the server sorts: mark 1, or the mark
  // SortByHeader set when it is the current column (3, 2 once flipped).
  static void MarkSortHeader(TGridCellData& cell, int columnId, int current, bool flipped);
  // A point of the grid on the screen (where a context menu opens).
  void GridScreenPoint(int& x, int& y);
  // The grid refilled from the page when the page begins at the grid's top
  // row: for every record of at least minSize bytes and every column a cell
  // blank in the list style's row colours, handed to
  // fill(record, gridRow, column entry, cell) and set (PageFill.h).
  template <class Fill>
  void FillPageCells(int topRow, std::size_t minSize, Fill&& fill);

  std::wstring section_;
  int columnCount_ = 0;
  TGridCtrl* grid_ = nullptr;
  std::vector<TColumnEntry> columns_;       // display order
  std::vector<TColumnEntry> setupColumns_;  // offered in the column dialog
  std::vector<TColumnEntry> outColumns_;    // kept out of it
  std::vector<std::int32_t> ignored_;
  int viewType_ = 0;
  // Entries other plug-ins add to the context menu, by command id.
  struct MenuEntry {
    std::int32_t viewKind = 0;
    std::wstring text;
    korvane::ViewMenuCallback callback = nullptr;
    std::int32_t rightsId = 0;
  };
  std::map<int, MenuEntry> menuEntries_;
  std::uint8_t statusBar_ = 0;
  std::uint8_t titleBar_ = 0;
  std::uint8_t firstHover_ = 0, secondHover_ = 0;
  int titleBarHeight_ = 26;
  D2D_RECT_F firstButton_{}, secondButton_{};

 private:
  static void GridNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y);
};

}  // namespace tradeviews
