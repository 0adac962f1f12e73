/*
 * Builds one grid card per spread order and turns clicks on the cards, the menu and the bar below
 * into ClientLink requests, commands to the spread tab or windows. Data comes in on two paths:
 * TakePushedValues stores the line counts under lock_, and UpdateRows rebuilds the cards from
 * page_ once both describe the same number of rows. Scrolling and resizing ask the data view for a
 * page, while a toggled box sends a new filter. Between rebuilds the chosen order is tracked by
 * its id, which menu commands resolve back to a row of the current page. The derived views vary
 * the button columns, the widths and the menu.
 */
#include "PendView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "ShapedGrid.h"
#include "SmallCtrls.h"
#include "SpreadOrderLines.h"
#include "StrategicReport.h"
#include "ThemeControls.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

using korvane::TSpreadOrderData;

constexpr std::uint32_t kCardCellFlags = 209;
constexpr std::uint16_t kGlyphCancel = 0xE649, kGlyphSync = 0xE65C, kGlyphRepair = 0xE656, kGlyphDetail = 0xE6A0;

// The 25-byte record of requests 0x6258 / 0x625A.
#pragma pack(push, 1)
struct TSpreadOrderOpReq {
  char OrderNo[21];
  std::int32_t Id;
};
// The 22-byte record of SendTable4200.
struct TTableActionReq {
  char TableName[21];
  std::uint8_t Action;
};
#pragma pack(pop)
// Packing matters for the first record: with default alignment Id would move from offset 21 to 24
// and the size would grow from 25 to 28 bytes.
static_assert(sizeof(TSpreadOrderOpReq) == 25 && sizeof(TTableActionReq) == 22);

// Such an order shows its number without a state line in column 0, and the fills view offers it
// follow rather than repair.
bool IsTwoCondition(const TSpreadOrderData& row) { return row.Order.SecondTrigger == 1; }

// The one form in which ids are compared, displayed and remembered; RunCommand casts back to the
// signed field when it fills a request.
std::uint32_t OrderId(const TSpreadOrderData& row) { return std::uint32_t(row.Id); }

}  // namespace

// Receives the callbacks of the boxes, the menu, the action field and the grid, and forwards them
// to the view. The controls keep a raw pointer to it, so it is created before them and owned by
// the view.
class TPendView::Sink : public VCCallback, public korvane::kit::baseproc {
 public:
  explicit Sink(TPendView* view) : view_(view) {}
  void OnMessage(int msg, std::int64_t, std::int64_t) override {
    if (msg == 1329) view_->SendStateFilter();
  }
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }
  void OnActionUp(void*, unsigned short, int, int) { view_->OnActionField(); }
  // `user` must be the TPendView pointer itself, as the constructor stores it in NotifyUser;
  // passing the sink here would make the cast from void* wrong.
  static void OnGrid(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
    static_cast<TPendView*>(user)->OnGridNotify(code, value, x, y);
  }
  // The row and column come from the cell as BuildCell filled it, so they are grid coordinates of
  // the last rebuild.
  static void OnIcon(void* user, TGridCellData* cell, POINT) {
    if (cell != nullptr) static_cast<TPendView*>(user)->OnButton(cell->row, cell->column);
  }

 private:
  TPendView* view_;
};

// ApplySkin dereferences the grid and the boxes and rebuilds the cards, so it has to stay after
// their creation. The action field does not exist yet; the first MsgSize makes it. Virtual calls
// from here reach TPendView's own versions, not those of a derived view.
TPendView::TPendView(bool withMenu, int viewType, int columns, void* tab) : viewType_(viewType), tab_(tab) {
  key_.Kind = 13;
  key_.SortDescending = 1;
  key_.PushEnabled = 1;
  key_.IntervalMs = 100;
  bandHeight_ = kBarHeight;
  sink_ = std::make_unique<Sink>(this);
  const TDisplayLang& lang = GetDisplayLang();
  for (int i = 0; i < 3; ++i) {
    boxes_[i] = CreateThemeCheck(this, lang.SelfDefineText(17 + i).c_str(), false);
    boxes_[i]->SetChecked(1);
    // SendStateFilter reads the states back from the boxes, so the new state must already be set
    // when the box reports its click.
    boxes_[i]->AnnounceBeforeToggle = false;
    boxes_[i]->Owner = sink_.get();
  }
  grid_ = new TShapedGrid();
  // Without fixed rows a grid row equals the order's index in the whole table; the other methods
  // still add or subtract FixedRows.
  grid_->FixedRows = 0;
  grid_->FixedCols = 0;
  grid_->FirstShownRow = 0;
  grid_->ColCount = columns;
  grid_->ColumnResize = false;
  grid_->DrawBorder = false;
  grid_->NotifyUser = this;
  grid_->NotifyCallback = &Sink::OnGrid;
  grid_->SetRowCount(0);
  grid_->CurrentRow = -1;  // nothing chosen before a click
  AddChild(grid_);
  ApplyFontSize();
  if (withMenu) {
    menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
    // RunCommand and PrepareMenu test these numbers literally: 49 to 51 act on the chosen order,
    // 52 to 54 on the whole table.
    const unsigned ids[6] = {49, 50, 51, 52, 53, 54};
    for (int i = 0; i < 6; ++i) menu_->InsertMenu(-1, lang.SelfDefineText(272 + i).c_str(), ids[i]);
    menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
  }
  ApplySkin();
}

TPendView::~TPendView() {
  if (reportFrame_ != nullptr) {
    // The report is taken off ClientLink's listener list before it is deleted further down, so no
    // notification can reach a dead object.
    if (korvane::IClientLink* link = TradeLink())
      link->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(report_));
    // The frame lets go of its client before it is destroyed, because the report is deleted
    // separately by this destructor.
    reportFrame_->RemoveClient();
    reportFrame_->Destroy();
    reportFrame_ = nullptr;
  }
  delete report_;
  report_ = nullptr;
  // The menu is declared after the sink, so it is destroyed first and its command target outlives
  // it.
  if (menu_ != nullptr) menu_->Hide();
}

// Replaces whatever menu the view had. The new one has no item 49, which is how PrepareMenu
// recognises that there is nothing to enable.
void TPendView::UseExportMenu() {
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  menu_->InsertMenu(-1, GetDisplayLang().GetText(L"HoldMenu", 5).c_str(), 6);
  menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&Sink::OnCommand));
}

// ---- Filters ----------------------------------------------------------------------------

std::vector<korvane::TTableConfigItem> TPendView::BuildFilterRecords() const {
  // The records start value-initialised and only the first byte of each Value is set here. Box 0
  // goes out as type 21, box 1 as 22 and box 2 as 23, with 1 for checked and 0 otherwise.
  std::vector<korvane::TTableConfigItem> out(4);
  for (int i = 0; i < 3; ++i) {
    out[i].ItemType = std::uint32_t(21 + i);
    out[i].Value[0] = boxes_[i] != nullptr && boxes_[i]->GetChecked() != 0 ? 1 : 0;
  }
  out[3].ItemType = 20;
  // View type 2 is sent as mode 1, type 3 as mode 2 and type 4 as mode 3.
  out[3].Value[0] = char(viewType_ == 2 ? 1 : viewType_ == 3 ? 2 : 3);
  return out;
}

void TPendView::SendStateFilter() {
  const std::vector<korvane::TTableConfigItem> entries = BuildFilterRecords();
  GetDataView().QueryTable(TableName(), entries.data(), std::uint32_t(entries.size()));
}

// ---- Rows -------------------------------------------------------------------------------

void TPendView::TakePushedValues(std::uint32_t, korvane::IDataContainer* rows) {
  // Parsed into a local list so that the lock covers just the final move. Text that is no number
  // counts as 0, "-3" becomes 0 and "40" becomes 16; clamping happens before the cast to int, so a
  // huge number cannot wrap.
  std::vector<int> counts;
  // Counts from the server: a card holds the order's line and its legs,
  // never more lines than the grid is asked to draw.
  for (const std::string& text : PushedValueTexts(rows))
    counts.push_back(int(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), 0, kMaxLines)));
  std::lock_guard<std::mutex> guard(lock_);
  lineCounts_ = std::move(counts);
}

void TPendView::UpdateRows(const void*) { RefreshRows(); }

const TSpreadOrderData* TPendView::RowAt(int gridRow) const {
  // With page_.first at 40, grid row 43 is record 3 of the page. The subtraction is done in 64
  // bits so that an extreme row number cannot overflow.
  const std::int64_t i = std::int64_t(gridRow) - grid_->FixedRows - page_.first;
  // Rows outside the loaded page and records shorter than the structure give null, so the cast
  // below never reads past a record's end.
  if (i < 0 || std::uint64_t(i) >= page_.count || std::size_t(i) >= page_.records.size() ||
      page_.records[std::size_t(i)].size() < sizeof(TSpreadOrderData))
    return nullptr;
  // The pointer leads into page_ and lasts only as long as that record does; callers that go on to
  // call other components copy the row first.
  return reinterpret_cast<const TSpreadOrderData*>(page_.records[std::size_t(i)].data());
}

void TPendView::RefreshRows() {
  // A copy of the counts, and the grid only after the lock: the grid's
  // calls come back into the data view (a scroll asks for the page), whose
  // lock the push thread holds while it waits for this one.
  std::vector<int> counts;
  {
    std::lock_guard<std::mutex> guard(lock_);
    counts = lineCounts_;
  }
  const int total = std::max(page_.total, 0);
  // Counts of another state of the table: the cards stay as they are
  // until the next push.
  if (int(counts.size()) != total) return;
  // From here to the reset at the end there is no return: a failed cell leaves the loops through
  // `stop`, so the grid is never left in its updating state.
  grid_->Updating = true;
  grid_->RowUnits.clear();
  // Heights are set for the whole table, not just the loaded page, since the counts cover every
  // row. An order with three leg lines gets 4 units.
  for (int r = 0; r < total; ++r) grid_->SetRowUnits(grid_->FixedRows + r, counts[std::size_t(r)] + 1);
  grid_->SetRowCount(grid_->FixedRows + total);
  // Must be read before shownFirstRow_ and shownIds_ are replaced, because a click since the last
  // rebuild is looked up through the old values.
  const std::optional<std::uint32_t> chosen = ChosenId();
  shownFirstRow_ = grid_->FixedRows + page_.first;
  shownIds_.clear();
  bool stop = false;
  for (std::uint32_t i = 0; i < page_.count && !stop; ++i) {
    const int gridRow = grid_->FixedRows + page_.first + int(i);
    const TSpreadOrderData* row = RowAt(gridRow);
    if (row == nullptr) break;
    // The cells are built from a copy, so a change to page_ during the grid's calls cannot alter
    // the row halfway through.
    auto copy = std::make_unique<TSpreadOrderData>(*row);
    for (int c = 0; c < grid_->ColCount && !stop; ++c) stop = !BuildCell(*copy, gridRow, c);
    // An id is added once all cells of its card were accepted. As the loop ends at the first
    // failure, entry i always belongs to grid row shownFirstRow_ + i.
    if (!stop) shownIds_.push_back(OrderId(*copy));
  }
  // The choice goes with its order's card; an order no longer in the
  // whole table leaves nothing chosen.
  placedRow_ = -1;
  if (chosen) {
    const auto found = std::find(shownIds_.begin(), shownIds_.end(), *chosen);
    // With the first shown row at 40 and the id found at index 2, the choice lands on grid row 42.
    if (found != shownIds_.end()) placedRow_ = shownFirstRow_ + int(found - shownIds_.begin());
  }
  // A missing id proves the order is gone only if the page holds the whole table. With 30 orders
  // and 20 loaded, it may lie on another page, so the id is kept although no card is marked.
  const bool whole = page_.first == 0 && std::int64_t(page_.count) >= std::int64_t(total);
  chosenId_ = placedRow_ >= 0 || !whole ? chosen : std::nullopt;
  // CurrentRow and placedRow_ leave here equal; ChosenId takes any later difference as a new
  // choice by the user.
  grid_->CurrentRow = placedRow_;
  grid_->Updating = false;
  grid_->RedrawLater();
}

// Answers from the cards as last built, which may lag behind page_. A row of -1 or one without a
// built card gives no id.
std::optional<std::uint32_t> TPendView::ShownIdAt(int gridRow) const {
  const std::int64_t i = std::int64_t(gridRow) - shownFirstRow_;
  if (gridRow < 0 || i < 0 || std::uint64_t(i) >= shownIds_.size()) return std::nullopt;
  return shownIds_[std::size_t(i)];
}

std::optional<std::uint32_t> TPendView::ChosenId() const {
  if (grid_ == nullptr) return std::nullopt;
  // If the choice was placed on row 5 and CurrentRow is still 5, the remembered id holds; if it is
  // now 7, the id of card 7 counts. Both being -1 also returns the remembered id, which keeps a
  // choice whose card is not loaded.
  if (grid_->CurrentRow == placedRow_) return chosenId_;
  return ShownIdAt(grid_->CurrentRow);
}

const TSpreadOrderData* TPendView::ChosenRow() const { return RowById(ChosenId()); }

// Searches the current page, so an id whose order has left the page gives null and a command on it
// does nothing.
const TSpreadOrderData* TPendView::RowById(std::optional<std::uint32_t> id) const {
  if (!id) return nullptr;
  for (std::uint32_t i = 0; i < page_.count && i < page_.records.size(); ++i) {
    const std::vector<std::uint8_t>& record = page_.records[i];
    if (record.size() < sizeof(TSpreadOrderData)) continue;
    const auto* row = reinterpret_cast<const TSpreadOrderData*>(record.data());
    if (OrderId(*row) == *id) return row;
  }
  return nullptr;
}

// BuildCell takes the icon from here and OnButton the action, so an override changes both together
// and a button cannot show one thing and do another.
TPendView::Button TPendView::ButtonAt(const TSpreadOrderData&, int column) const {
  switch (column) {
    case 2: return kCancel;
    case 3: return kSync;
    case 4: return kDetail;
    default: return kNoButton;
  }
}

// Returns the grid's answer to SetCell; false makes RefreshRows stop building cards.
bool TPendView::BuildCell(const TSpreadOrderData& row, int gridRow, int column) {
  const bool light = keepLight_ != 0;
  const TDisplayLang& lang = GetDisplayLang();
  auto base = [&](TGridCellData& cell, std::int32_t kind) {
    cell.row = gridRow;
    cell.column = column;
    cell.kind = kind;
    cell.flags = kCardCellFlags;
    cell.indent = 10;
    cell.textColour = ThemeColour(6, light);
    cell.backColour = ThemeColour(12, light);
    cell.font = TextFormat();
  };
  if (column == 0) {
    TGridCellData cell;
    base(cell, kCellText);
    std::wstring text = std::to_wstring(OrderId(row));
    // Order 1234 reads "1234" with its state in brackets on a second line; a two-condition order
    // gets the number alone.
    if (!IsTwoCondition(row)) text += L"\n(" + lang.OrderStateText(char(row.Byte967), 'N') + L")";
    SetCellText(cell, text);
    return grid_->SetCell(cell);
  }
  if (column == 1) {
    const std::vector<TSpreadOrderLine> made = BuildSpreadOrderLines(row, light);
    std::vector<TShapedLine> lines(made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
      // Longer texts are cut. wcsncpy writes no terminator when it reaches its limit, so the end
      // of a cut text relies on the zeroes the value-initialised lines start with.
      std::wcsncpy(lines[i].first, made[i].first.c_str(), 511);
      std::wcsncpy(lines[i].second, made[i].second.c_str(), 259);
      lines[i].band = made[i].colour;
    }
    TGridShapedData cell;
    base(cell, kCellShaped);
    cell.lines = lines.data();
    cell.lineCount = int(lines.size());
    return grid_->SetCell(cell);
  }
  const Button button = ButtonAt(row, column);
  TGridIconData cell;
  base(cell, kCellIcon);
  const TIconFont& icons = GetIconFont();
  cell.glyph = button == kCancel   ? kGlyphCancel
               : button == kSync   ? kGlyphSync
               : button == kRepair ? kGlyphRepair
               : button == kDetail ? kGlyphDetail
                                   : 0;
  cell.alignment = kAlignCentre;
  // Replaces the text colour base() has set, so it has to follow that call, as does the font
  // below.
  cell.textColour = ThemeColour(15, light);
  cell.secondColour = ThemeColour(9, light);
  cell.hoverColour = ThemeColour(9, light);
  cell.fontCollection = &icons;
  cell.font = icons.formats[5];
  cell.user = this;
  // A column without a button gets glyph 0 and no handler, so it stays blank and does not react.
  cell.click = button == kNoButton ? nullptr : &Sink::OnIcon;
  return grid_->SetCell(cell);
}

void TPendView::SetColumnWidths() {
  float w = 0, h = 0;
  grid_->GetSize(w, h);
  grid_->SetColumnWidth(0, 100);
  // The description takes what is left, but at least 500: a grid 1000 wide gives it 735, one 700
  // wide would leave 435 and gives 500.
  grid_->SetColumnWidth(1, std::max(500, int(w) - 265));
  for (int c = 2; c < grid_->ColCount; ++c) grid_->SetColumnWidth(c, 43);
}

// ---- Buttons, menu and the action field -------------------------------------------------

void TPendView::OnButton(int gridRow, int column) {
  const TSpreadOrderData* found = RowAt(gridRow);
  if (found == nullptr) return;
  // Copied because the message box below may stay open while page_ is replaced; the cancel then
  // still goes to the order that was clicked.
  auto row = std::make_unique<TSpreadOrderData>(*found);
  const TDisplayLang& lang = GetDisplayLang();
  switch (ButtonAt(*row, column)) {
    case kCancel: {
      // Only state 'H' asks for confirmation, and any answer other than 0 leaves the order alone.
      // Other states are cancelled at once.
      if (row->Byte967 == 'H' &&
          ShowMessageBox(GetOwnerForm(), lang.SelfDefineText(47).c_str(), lang.SelfDefineText(141).c_str(), 1, 0, 0) != 0)
        return;
      const std::uint32_t id = OrderId(*row);
      korvane::IClientLink* link = TradeLink();
      // A missing link and a failed write end in the same log line; the card itself is not touched
      // and changes with the next rebuild.
      if (link == nullptr || link->CancelSpreadOrder(&id) != 0) LogLine("spread order %u: the cancel was not written", id);
      return;
    }
    case kSync: SendSpreadOrderCommand(tab_, "Synchronize", *row); return;
    case kRepair: SendSpreadOrderCommand(tab_, "RepairSpread", *row); return;
    case kDetail: {
      // The panel is handed in through SetDetail; until then the detail button does nothing.
      if (detail_ == nullptr) return;
      detail_->Open(*row, OrderId(*row));
      if (korvane::IBaseFrm* frame = detail_->Frame()) {
        const std::wstring title = lang.SelfDefineText(230) + L"[" + std::to_wstring(OrderId(*row)) + L"]";
        frame->SetTitle(title.substr(0, 127).c_str());
      }
      return;
    }
    default: return;
  }
}

void TPendView::PrepareMenu(int gridRow) {
  // The export menu has no such item and is shown as it is.
  if (menu_ == nullptr || menu_->GetMenuInd(49u) < 0) return;
  // The order whose card is under the mouse, as the page now holds it.
  const TSpreadOrderData* row = RowById(ShownIdAt(gridRow));
  // Zero matches neither state below, so all three row commands are disabled when no order is
  // under the mouse.
  const char state = row != nullptr ? char(row->Byte967) : 0;
  menu_->SetEnabled(menu_->GetMenuInd(49u), row != nullptr && state == '2' ? 1 : 0);
  menu_->SetEnabled(menu_->GetMenuInd(50u), row != nullptr && state == 'D' ? 1 : 0);
  menu_->SetEnabled(menu_->GetMenuInd(51u), row != nullptr ? 1 : 0);
}

void TPendView::OnGridNotify(std::int32_t type, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (type == kGridScrolled) {
    // The cards of the rows scrolled into view may not be loaded yet, so the page for the new
    // position is requested.
    GetDataView().RequestTable(TableName(), false);
    return;
  }
  if (type != kGridRightClick || menu_ == nullptr) return;
  // The row travels in the low 32 bits; going through the unsigned type brings 0xFFFFFFFF back as
  // -1, meaning no row.
  PrepareMenu(std::int32_t(std::uint32_t(value)));
  float formX = 0, formY = 0, gridX = 0, gridY = 0;
  if (VLForm* form = GetOwnerForm()) {
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    formX = float(fx);
    formY = float(fy);
  }
  float ctrlX = 0, ctrlY = 0;
  GetFormPos(ctrlX, ctrlY);
  grid_->GetPos(gridX, gridY);
  // The click is relative to the grid, so the positions of form, view and grid are added: 30 in
  // the grid, 10 for the view and 200 for the form give 240.
  menu_->Show(x + int(formX + ctrlX + gridX), y + int(formY + ctrlY + gridY));
}

void TPendView::RunCommand(unsigned int id) {
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  if (id == 6) {
    std::wstring path;
    // A cancelled dialog or an empty path exports nothing.
    if (ChooseSaveFile(GetOwnerForm(), exportTitle_.c_str(), path, L".csv") && !path.empty())
      ExportTableTo(TableName(), path, 0, "spread fills");
    return;
  }
  if (id >= 52 && id <= 54) {
    TTableActionReq request{};
    // At most 20 characters are copied; the last byte keeps the zero from the initialiser, so the
    // name is always terminated.
    std::memcpy(request.TableName, TableName(), std::min(std::strlen(TableName()), sizeof request.TableName - 1));
    // Command 52 sends action 3, 53 sends 4 and 54 sends 0. These need no chosen order.
    request.Action = id == 52 ? 3 : id == 53 ? 4 : 0;
    if (link->SendTable4200(&request) != 0) LogLine("spread orders: table action %u was not written", unsigned(id));
    return;
  }
  const TSpreadOrderData* found = ChosenRow();
  if (found == nullptr) return;
  auto row = std::make_unique<TSpreadOrderData>(*found);
  const std::uint32_t orderId = OrderId(*row);
  int rc = 0;
  if (id == 49 || id == 50) {
    // The state is tested again although the menu greys the items, because the order can change
    // while the menu is open.
    if ((id == 49 && row->Byte967 != '2') || (id == 50 && row->Byte967 != 'D')) return;
    TSpreadOrderOpReq request{};
    // Copies a fixed 20 bytes, whatever the text's length, and leaves the last byte zero.
    std::memcpy(request.OrderNo, row->Order.LegUserNo[0], sizeof request.OrderNo - 1);
    request.Id = std::int32_t(orderId);
    rc = id == 49 ? link->SpreadOrderOp6258(&request) : link->SpreadOrderOp625A(&request);
  } else if (id == 51) {
    rc = link->CancelSpreadOrder(&orderId);
  } else {
    return;
  }
  if (rc != 0) LogLine("spread order %u: command %u was not written", orderId, unsigned(id));
}

// In view type 2 a click does the same as menu command 54; type 4 never creates the field.
void TPendView::OnActionField() {
  if (viewType_ == 2) {
    RunCommand(54);
  } else if (viewType_ == 3) {
    OpenReport();
  }
}

void TPendView::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  // The fills view's own field is hidden, so this message is its way to the report.
  if (msg == kMsgOpenReport && viewType_ == 3) OpenReport();
}

void TPendView::OpenReport() {
  DisplayGlobals& g = GetDisplayGlobals();
  // The frame and the report are made once and reused. If no frame could be created, nothing is
  // kept and the next call tries again.
  if (reportFrame_ == nullptr) {
    if (g.funcPanels == nullptr || g.mainShell == nullptr) {
      LogLine("spread fills: no report window without FuncPanels");
      return;
    }
    reportFrame_ = g.funcPanels->CreateBaseFrm(g.mainShell->GetMainForm(), 6);
    if (reportFrame_ == nullptr) return;
    const std::string path = ProgramFolder() + "/log/strategic.html";
    report_ = new TStrategicReport(platform::ToWide(path, platform::kCodePageUtf8), reportFrame_);
    if (!reportFrame_->SetClient(report_)) LogLine("spread fills: the report frame took no client");
    report_->CreateControls();
    // Registered after CreateControls, so a notification finds the controls in place; the
    // destructor undoes it.
    if (korvane::IClientLink* link = TradeLink())
      link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(report_));
  }
  RECT area{};
  GetCursorMonitorRect(&area);
  reportFrame_->SetSize(840, 500);
  // Centres the window at each opening on the monitor with the cursor: for one spanning 1920 to
  // 3840 the left edge is 1920 + (1920 - 840) / 2 = 2460.
  reportFrame_->SetPos(area.left + (area.right - area.left - 840) / 2, area.top + (area.bottom - area.top - 500) / 2);
  reportFrame_->SetTitle(GetDisplayLang().SelfDefineText(405).substr(0, 127).c_str());
  reportFrame_->Show();
}

// ---- Skin, drawing and layout -----------------------------------------------------------

void TPendView::ApplySkin() {
  const bool light = keepLight_ != 0;
  grid_->Style.back = ThemeColour(0, light);
  grid_->Style.line = ThemeColour(29, light);
  grid_->Style.selection = ThemeColour(9, light);
  for (korvane::kit::TCheck* box : boxes_) {
    box->SetTextColor(ThemeColour(6, light), VC_STATUS_ALL);
    box->BoxBack = ThemeColour(11, light);
    box->SetFrameColor(ThemeColour(9, light), VC_STATUS_ALL);
  }
  // Still null on the constructor's call and in a view without the field.
  if (action_ != nullptr) {
    action_->SetFrameColor(ThemeColour(11, light), VC_STATUS_ALL);
    action_->SetBackColor(ThemeColour(11, light), VC_STATUS_ALL);
    action_->SetCaretColor(ThemeColour(11, light));
  }
  if (reportFrame_ != nullptr) reportFrame_->PostUserMsg(kMsgSkinChanged, 0, 0);
  // The cells carry their own colours, so new theme colours show only after the cards are built
  // again.
  RefreshRows();
  RedrawLater();
}

int TPendView::GetVisibleRowCount() {
  const D2D_RECT_F client = grid_->GetClientRect();
  // Counts by the height of a single unit plus its gap and drops the remainder: 430 high with a
  // pitch of 100 gives 4. Cards of several units are not considered. The tiny addend keeps the
  // divisor from being zero.
  return int(double(client.bottom - client.top) / (double(grid_->RowHeight + grid_->RowGap) + 1e-10));
}

int TPendView::GetTopRow() { return grid_->FirstShownRow - grid_->FixedRows; }

void TPendView::ResetScroll() { grid_->ResetVertScroll(); }

void TPendView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0.5f, h - 0.5f - kBarHeight, w - 0.5f, h - 0.5f}, ThemeColour(11, keepLight_ != 0));
}

void TPendView::PlaceActionField(float w, float h) {
  const bool english = GetDisplayGlobals().languageId == 1033;
  // Created on the first layout rather than in the constructor; later calls only move it.
  if (action_ == nullptr && (viewType_ == 2 || viewType_ == 3)) {
    action_ = NewTvEdit(keepLight_ != 0);
    action_->SetReadOnly(1);
    action_->Prompt = GetDisplayLang().SelfDefineText(viewType_ == 2 ? 238 : 405);
    action_->PromptFormat = GetIconFont().formats[3];
    action_->SetTextColor(ThemeColour(25, keepLight_ != 0), VC_STATUS_ALL);
    action_->SetOnMouseUp(sink_.get(), static_cast<VCOnMouse>(&Sink::OnActionUp));
    AddChild(action_);
    // Called again because the constructor's pass ran before the field existed.
    ApplySkin();
    // The fills view opens its report from the spread tab's button.
    if (viewType_ == 3) action_->Hide();
  }
  if (action_ == nullptr) return;
  const float width = english ? 135.0f : 90.0f;
  action_->SetPos(w - width - 10, h - kBarHeight + 1);
  action_->SetSize(width, float(kBarHeight - 2));
}

void TPendView::MsgSize(float w, float h) {
  const float boxWidth = GetDisplayGlobals().languageId == 1033 ? 115.0f : 90.0f;
  grid_->SetPos(0, 0);
  grid_->SetSize(w, std::max(h - kBarHeight, 0.0f));
  // The steps are 115 wide, exactly the English box width, so the boxes touch without overlapping:
  // 12 + 115 = 127.
  const float x[3] = {12, 127, 242};
  for (int i = 0; i < 3; ++i) {
    boxes_[i]->SetPos(x[i], h - kBarHeight + 1);
    boxes_[i]->SetSize(boxWidth, float(kBarHeight - 2));
  }
  PlaceActionField(w, h);
  SetColumnWidths();
  // Comes last because the grid's new height changes the number of visible rows, and with it the
  // rows needed.
  GetDataView().RequestTable(TableName(), false);
}

// ---- The fills and finished views -------------------------------------------------------

TSpdMatchView::TSpdMatchView(void* tab) : TPendView(false, 3, 4, tab) {
  key_.Kind = 13;
  SetExportTitle(GetDisplayLang().SelfDefineText(279));
  UseExportMenu();
}

TPendView::Button TSpdMatchView::ButtonAt(const TSpreadOrderData& row, int column) const {
  if (column == 2) {
    // Any difference between the two quantities counts, for example 4 against 10; at 10 against 10
    // the button is follow again.
    const bool partly = row.Order.SecondTrigger != 1 && std::uint32_t(row.Value970) != row.Order.OrderQty;
    return partly ? kRepair : kSync;
  }
  return column == 3 ? kDetail : kNoButton;
}

// Made without a menu, so a right click on a finished order does nothing.
TSpdScrapView::TSpdScrapView(void* tab) : TPendView(false, 4, 4, tab) {}

void TSpdScrapView::SetColumnWidths() {
  float w = 0, h = 0;
  Grid()->GetSize(w, h);
  // A grid 1000 wide gives the description 780, with 500 as the minimum; the icon columns take 43
  // each and the number column 100.
  for (int c = 0; c < Grid()->ColCount; ++c)
    Grid()->SetColumnWidth(c, c == 1 ? std::max(500, int(w) - 220) : c == 2 || c == 3 ? 43 : 100);
}

TPendView::Button TSpdScrapView::ButtonAt(const TSpreadOrderData&, int column) const {
  return column == 2 ? kSync : column == 3 ? kDetail : kNoButton;
}

}  // namespace tradeviews
