// The bases of every TradeViews view. TView is the drawn control, the zone
// the main window docks and the message procedure (ITradeView) other
// plug-ins and the data view talk through; TDataInfo adds the table view's
// columns, grid and the operations the data view calls when rows, styles and
// messages arrive. Slot order is the interface: the data view and derived
// views rely on it. UI thread, except where an operation says otherwise.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/MainShellApi.h"
#include "korvane/TradeTabApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

namespace korvane {
class IDataContainer;
}

namespace tradeviews {

class TGridCtrl;  // the view grid (grid/GridCtrl.h)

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
  std::uint8_t visible = 1, ignored = 0, available = 1, configurable = 1;
};

class TView : public VLCtrlZone, public korvane::ITradeView, public VCBaseCtrl {
 public:
  explicit TView(std::uint8_t keepLight);
  ~TView() override;

  // Zone interface (slots 0-3).
  void SetZoneSize(float width, float height) override;                    // 0
  void OnZoneEvent(void* host, std::int64_t value1, std::int64_t value2) override;  // 1: stores the callback object
  const wchar_t* GetZoneName() override;                                   // 2
  VLCtrl* GetCtrl() override;                                              // 3 (also the handle's slot 2)

  virtual void SetLinkGroup(int group, korvane::LinkCallback handler);     // 4
  virtual void SetShown(bool shown);                                       // 5
  // The account filter "SelfOrder" "FilterUser" names: the board id of a
  // TAccountFilterRecord ("0": none). Empty in the base.
  virtual void SetAccountFilterText(const char* text);                     // 6
  virtual void PreStyle();                                                 // 7 forwards to 16
  virtual void ViewSlot8() {}                                              // 8
  virtual void ViewSlot9() {}                                              // 9
  virtual void ViewSlot10() {}                                             // 10
  virtual void ViewSlot11() {}                                             // 11
  virtual int ViewSlot12() { return 0; }                                   // 12
  virtual int ViewSlot13() { return 0; }                                   // 13
  virtual void ViewSlot14() {}                                             // 14
  virtual void ViewSlot15() {}                                             // 15
  virtual void OnSkinMessage(std::int64_t value, std::int64_t object) {}  // 16

  // The message procedure (handle slots 0, 1 and 3).
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int msg, void** out) override;
  int Reserved3() override { return 0; }

  // Picks the style record for the main window's skin.
  void UpdateSkinIcon();

  // A process-wide serial: the data view finds views by it (never by
  // address) and the table name is made from it.
  std::uint64_t Serial() const { return serial_; }
  const char* TableName() const { return reinterpret_cast<const char*>(key_.TableName); }
  std::uint8_t RowKind() const { return key_.Kind; }
  std::uint8_t KeepLight() const { return keepLight_; }
  const ListStyle* Style() const { return style_; }
  void SetStyle(const ListStyle* style) { style_ = style; }
  // The 32-byte view key: row kind, table name, sort column and direction,
  // push switch (the shown byte) and the refresh interval in ms.
  const korvane::TTableOpenReq& Key() const { return key_; }
  // The page the data view moved in last (UI thread).
  TViewPage& Page() { return page_; }
  const TViewPage& Page() const { return page_; }

 protected:
  void SetRowKind(std::uint8_t kind) { key_.Kind = kind; }
  void SetInterval(std::int32_t ms) { key_.IntervalMs = ms; }

  std::wstring title_;
  void* callbackObject_ = nullptr;
  korvane::TTableOpenReq key_{};
  TViewPage page_;
  std::uint8_t keepLight_ = 0;
  const ListStyle* style_ = nullptr;

 private:
  std::uint64_t serial_ = 0;
};

class TDataInfo : public TView {
 public:
  explicit TDataInfo(std::uint8_t keepLight);
  ~TDataInfo() override;

  // Stores the view type and derives row kind and title ("SelfDefine").
  void SetViewType(int type);
  int ViewType() const { return viewType_; }

  virtual void ApplySkin();                                                // 8
  virtual void SendFilter() {}                                             // 9 (SetUserFilter)
  // A page or pushed single rows arrived (0), or the factory's parameter block.
  virtual void Refresh(const void* params) {}                              // 10
  virtual void OnTableReset() {}                                           // 11
  virtual int GetVisibleRowCount();                                        // 12
  virtual int GetTopRow();                                                 // 13
  virtual void ResetScroll() {}                                            // 14
  virtual void ApplyStyle();                                               // 15
  void OnSkinMessage(std::int64_t value, std::int64_t object) override {}  // 16
  virtual void SetMenuTemplate(void* menu) {}                              // 17
  virtual void InitView(const wchar_t* title, int columnCount);            // 18
  virtual void SetAccountFilter(const void* filter) {}                     // 19
  virtual void UpdateHeader() {}                                           // 20
  virtual void SetColumnFilters() {}                                       // 21
  virtual void GetHeaderCell(void* cell) {}                                // 22
  virtual void FillRows(int topRow) {}                                     // 23 (UpdateRows)
  virtual void FormatCell(int row, int columnId, void* cell) {}            // 24
  virtual void ApplyColumnWidths() {}                                      // 25
  virtual void ApplyColumns() {}                                           // 26
  virtual void AdjustTitleWidth(int column, int& width) {}                 // 27
  virtual void AdjustCellWidth(int column, int row, int& width) {}         // 28
  virtual void SetColumnWidth(int column, int width);                      // 29
  virtual void LoadColumns() {}                                            // 30 (Reload)
  virtual void SaveColumns() {}                                            // 31
  virtual void GetColumnInfo(TColumnEntry& entry) {}                       // 32
  virtual void ShowColumnConfig() {}                                       // 33
  virtual void OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c);  // 34
  virtual void OnCellClick(std::int64_t rowColumn) {}                      // 35
  virtual void OnCellRightClick(std::int64_t rowColumn, int x, int y) {}   // 36
  virtual void OnCellDoubleClick(int row) {}                               // 37
  virtual void OnColumnResized(std::int64_t columnWidth);                  // 38
  virtual void OnColumnMoved(std::int64_t fromTo) {}                       // 39
  virtual void OnFilterChanged() { SendFilter(); }                         // 40 (ApplyFilter)
  virtual void SetFilterRecord(const void* accountFilter) {}               // 41
  virtual void OnPushedItems(std::uint32_t value, korvane::IDataContainer* rows) {}  // 42

  // ---- Deliveries of the data view (reader thread unless noted) ----------
  // The 51-byte value list of ITradeViewsSpi 2 for row kinds 2-5, 7, 8, 9,
  // 13 and 20; a view that keeps it takes its own lock inside.
  virtual void TakePushedValues(std::uint32_t value, korvane::IDataContainer* rows) {}
  // The 73-byte summary that follows a kind-7 page.
  virtual void TakeSummary(const void* record73) {}
  // Quote views: a copy of the contracts to subscribe again (UI thread).
  virtual std::vector<std::string> QuoteKeys() { return {}; }
  virtual void Resubscribe(const std::vector<std::string>& keys, int flag) {}
  // The report view: a trade-event-3 record whose request number matches
  // (under the view's own lock).
  virtual void AddReportLog(const void* record) {}

  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  int GetColumnId(int index) const;
  // The record of a grid row (rows count from 1) when it lies in the page.
  const std::uint8_t* GetRowData(int gridRow) const;

 protected:
  void MsgShow(char shown) override;
  // Closes the grid's header filter pop-up when it shows these rows (or
  // this mode-1 text buffer): a view calls it before it changes or frees
  // filter rows it handed to SetHeaderFilter, since the pop-up writes them
  // in place while shown.
  void ReleaseFilterRows(const void* rows);

  std::vector<TColumnEntry> columns_;
  int columnCount_ = 0;
  TGridCtrl* grid_ = nullptr;
  std::vector<std::string> headerConfig_;
  std::vector<int> ignored_;
  int viewType_ = 0;
  std::uint8_t titleBar_ = 0;
  int titleBarHeight_ = 26;
  std::uint8_t statusBar_ = 0;
};

}  // namespace tradeviews
