/*
 * Implements what the table and spread views share: names, link registration, style, the grid, and
 * the routing of messages and grid events to virtual operations. A view's state towards the data
 * view is its key_: showing, hiding and sorting change the key and send it, while page requests go
 * by table name. Rows come back through page_, from which FillRows of a derived view fills the
 * grid. A TDataInfo has no grid until InitView runs, so operations that use it test for null. The
 * style has to be chosen before the text format is built from it.
 */
#include "View.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "DataView.h"
#include "Format.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "FilterList.h"
#include "GridFilter.h"
#include "KitBuild.h"
#include "Painter.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

korvane::TTableConfigItem SearchFilterItem(std::uint32_t itemType, const wchar_t* search) {
  korvane::TTableConfigItem item{};
  item.ItemType = itemType;
  // One byte longer than the 100 copied below. A null search leaves it all zero, which gives an
  // item with an empty value.
  char gbk[101] = {};
  if (search != nullptr) WideToGbk(search, gbk, sizeof gbk);
  for (char& ch : gbk)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  std::memcpy(item.Value, gbk, 100);
  return item;
}

void AppendFilterPieces(std::vector<korvane::TTableConfigItem>& out, std::uint32_t itemType,
                        const std::string& caretText) {
  if (caretText.empty()) return;
  for (const std::string& piece : TFilterList::SplitCheckedText(caretText, 100)) {
    korvane::TTableConfigItem item{};
    item.ItemType = itemType;
    std::memcpy(item.Value, piece.data(), std::min<std::size_t>(piece.size(), 100));
    out.push_back(item);
  }
}

namespace {

// One counter for every TradeViews name: a view made after a removed one
// never takes its name, and the process id keeps the tables of two clients
// (which the server keeps until it stops) apart.
std::atomic<std::uint32_t> g_viewCounter{0};

// Fetched for each use and not kept; it may be null, so callers test it.
korvane::IMainShellApi* Shell() { return GetDisplayGlobals().mainShell; }

std::string CounterName(std::uint32_t n) {
  // The longest name is 2 + 8 + 1 + 8 = 19 characters plus the zero. Process 255 and number 10
  // give "tvff_a".
  char name[21];
  std::snprintf(name, sizeof name, "tv%x_%x", unsigned(::getpid()), n);
  return name;
}

// Passes false whatever the view's keepLight_ says; code that has to honour the flag calls
// ThemeColour itself.
D3DCOLORVALUE SkinColour(int id) { return ThemeColour(id, false); }
D3DCOLORVALUE StyleColour(const Rgba& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }

}  // namespace

std::string NextViewName() { return CounterName(++g_viewCounter); }

// ---- TView -------------------------------------------------------------------------

TView::TView(std::uint8_t keepLight) : keepLight_(keepLight) {
  // Drawn once, so that the serial and the table name carry the same number; NextViewName would
  // draw a second one.
  const std::uint32_t n = ++g_viewCounter;
  serial_ = n;
  // 255 stands for no row kind; SetViewType sets it again for a type it does not list.
  key_.Kind = 255;
  const std::string name = CounterName(n);
  std::memcpy(key_.TableName, name.c_str(), std::min(name.size() + 1, sizeof key_.TableName));
  // The receiver is known by its TView address. The class has several bases, so registering and
  // removing must use the same cast or the addresses could differ.
  if (korvane::IMainShellApi* shell = Shell()) shell->SetLinkReceiver(static_cast<TView*>(this), 0, nullptr);
  UpdateStyleRef();
}

TView::~TView() {
  // The shell must not keep the address of a destroyed view.
  if (korvane::IMainShellApi* shell = Shell()) shell->RemoveLinkReceiver(static_cast<TView*>(this));
}

// A host may size the zone's control as a plain control first (MainShell
// does): the view lays itself out at the zone's size all the same.
void TView::SetZoneSize(float width, float height) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (w != width || h != height) {
    SetSize(width, height);
    return;
  }
  // With the size unchanged the layout is run directly instead of relying on SetSize to trigger
  // it.
  MsgSize(width, height);
}
void TView::OnZoneEvent(void* owner, std::int64_t, std::int64_t) { owner_ = owner; }
const wchar_t* TView::GetZoneName() { return zoneName_.c_str(); }
VLCtrl* TView::GetCtrl() { return this; }

VLCtrl* ViewCtrl(TView* view) { return view != nullptr ? view->GetCtrl() : nullptr; }
VLCtrl* ViewCtrl(korvane::ITradeView* view) { return view != nullptr ? view->GetCtrl() : nullptr; }

void TView::SetLinkGroup(int group, korvane::LinkCallback handler) {
  korvane::IMainShellApi* shell = Shell();
  if (shell == nullptr) return;
  // Removed first, so that the registration under the old group does not stay beside the new one.
  shell->RemoveLinkReceiver(static_cast<TView*>(this));
  shell->SetLinkReceiver(static_cast<TView*>(this), group, handler);
}

void TView::SetActive(void*, bool shown) {
  // The key goes out in both cases, so hiding switches the pushes off; a page is requested only
  // when the view is shown.
  key_.PushEnabled = shown ? 1 : 0;
  GetDataView().SendTableKey(key_);
  if (shown) GetDataView().RequestTable(TableName(), false);
}

void TView::MsgShow(char shown) { SetActive(this, shown != 0); }

void TView::SetUserFilter(const char*) {}
void TView::CallHook(std::int64_t a, std::int64_t b, std::int64_t c) { OnHook(a, b, c); }
void TView::OnMessage(unsigned int, std::int64_t, std::int64_t) {}

void TView::GetMessageData(unsigned int, void** out) {
  // The base has no data for any message; clearing the pointer keeps the caller from using an old
  // value.
  if (out != nullptr) *out = nullptr;
}

int TView::EffectiveSkin() const {
  const int skin = CurrentSkin();
  // With keepLight_ set, skin 1 gives 0 and skin 2 stays 2; the flag affects skin 1 alone.
  return skin == 1 && keepLight_ != 0 ? 0 : skin;
}

void TView::UpdateStyleRef() {
  DisplayGlobals& g = GetDisplayGlobals();
  const int skin = CurrentSkin();
  // Points into the shared globals, so later changes to that style are seen through style_. A
  // change of skin needs a new call.
  style_ = skin == 0 || (skin == 1 && keepLight_ != 0) ? &g.listStyle[0] : &g.listStyle[1];
}

void TView::ApplyFontSize() {
  if (style_ == nullptr) return;
  if (textFormat_ != nullptr && textFormat_->GetFontSize() == style_->fontSize) return;
  // The length is bounded because a family name of 32 characters may fill the field without a
  // zero.
  const std::wstring family(style_->familyName, wcsnlen(style_->familyName, 32));
  // The assignment destroys the old format. Anything still pointing at it must be reset before, as
  // ApplyStyle does with the grid's cells.
  textFormat_ = std::make_unique<platform::gfx::TextFormat>(
      family, DWRITE_FONT_WEIGHT(style_->fontWeight), platform::gfx::FontStyle::Normal,
      platform::gfx::FontStretch::Normal, style_->fontSize, L"en-us");
  ++formatBuilds_;
}

// ---- TSpreadView -------------------------------------------------------------------

TSpreadView::TSpreadView() : TView(0) {
  key_.SortDescending = 1;
  key_.IntervalMs = 100;
}

void TSpreadView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  const D3DCOLORVALUE frame = ThemeColour(10, light), band = ThemeColour(11, light);
  // The half-pixel inset centres a one-pixel line on its pixels, so it is drawn sharp. At 200 by
  // 100 with a band of 26, the top band runs from 0.5 to 26 and the bottom one from 73.5 to 99.5.
  const D2D_RECT_F whole{0.5f, 0.5f, w - 0.5f, h - 0.5f};
  painter.FillRect(whole, ThemeColour(0, light));
  painter.DrawRect(whole, frame, false);
  const D2D_RECT_F top{0.5f, 0.5f, w - 0.5f, float(bandHeight_)};
  painter.FillRect(top, band);
  painter.DrawRect(top, frame, false);
  const D2D_RECT_F bottom{0.5f, h - 0.5f - float(bandHeight_), w - 0.5f, h - 0.5f};
  painter.FillRect(bottom, band);
  painter.DrawRect(bottom, frame, false);
}

// ---- TDataInfo ---------------------------------------------------------------------

TDataInfo::TDataInfo(std::uint8_t keepLight) : TView(keepLight) {
  key_.IntervalMs = 120;
  key_.SortDescending = 1;
  key_.PushEnabled = 1;
  OnHook(0, 0, 0);
}

TDataInfo::~TDataInfo() {
  // The grid is a child: deleting it here keeps its pop-up from outliving
  // the rows this view handed it.
  if (grid_ != nullptr) {
    // Detached before the delete, so that the parent holds no pointer to a freed child.
    DelChild(grid_);
    delete grid_;
    grid_ = nullptr;
  }
}

void TDataInfo::SetViewType(int type) {
  struct KindTitle {
    int type;
    std::uint8_t kind;
    int title;
  };
  // Type numbers and row kinds are separate numberings: type 3 has kind 4 and title text 215, and
  // type 9 has kind 0, so 0 is a real kind and cannot mean none.
  static const KindTitle kTable[] = {
      {1, 8, 220},   {2, 9, 220},   {3, 4, 215},   {4, 3, 216},   {5, 2, 217},   {6, 7, 212},   {7, 5, 213},
      {8, 19, 214},  {9, 0, 210},   {10, 1, 211},  {11, 17, 302}, {14, 22, 218}, {15, 23, 219}, {18, 24, 257},
      {20, 28, 328}, {21, 30, 360}, {22, 31, 386}, {23, 32, 387}, {29, 21, 229}, {30, 27, 271}, {32, 29, 344},
  };
  viewType_ = type;
  for (const KindTitle& entry : kTable) {
    if (entry.type != type) continue;
    key_.Kind = entry.kind;
    title_ = GetDisplayLang().SelfDefineText(entry.title);
    return;
  }
  // Reached for a type outside the table, such as 16 or 17; the title stays as it was.
  key_.Kind = 255;
}

void TDataInfo::InitView(const wchar_t* section, int columnCount) {
  section_ = section != nullptr ? section : L"";
  columnCount_ = columnCount;
  // A repeated call updates the section and the column count but leaves the existing grid, with
  // its own ColCount, alone.
  if (grid_ != nullptr) return;
  grid_ = new TGridCtrl(keepLight_ != 0);
  // The one row is the fixed header, grid row 0; records start at grid row 1, which GetRowData
  // relies on.
  grid_->SetRowCount(1);
  grid_->FixedRows = 1;
  grid_->FixedCols = 1;
  grid_->ColCount = columnCount;
  grid_->Style.line = ThemeColour(29, keepLight_ != 0);
  grid_->Style.selection = SkinColour(9);
  if (style_ != nullptr) {
    grid_->Style.back = StyleColour(style_->back[2]);
    grid_->Style.spare = StyleColour(style_->text[3]);
    grid_->RowHeight = style_->rowHeight;
  }
  grid_->SelectEnabled = true;
  // The grid calls a plain function pointer, so the view travels along as the user value and
  // GridNotify turns it back into an object.
  grid_->NotifyUser = this;
  grid_->NotifyCallback = &TDataInfo::GridNotify;
  AddChild(grid_);
  ApplyFontSize();
}

void TDataInfo::GridNotify(void* user, std::int32_t code, std::int64_t value, std::int32_t x, std::int32_t y) {
  if (user != nullptr) static_cast<TDataInfo*>(user)->OnNotify(code, value, x, y);
}

void TDataInfo::ApplyMenuSkin(VCMenu* menu) {
  if (menu == nullptr) return;
  menu->SetMenuTempNo(keepLight_ != 0 && CurrentSkin() == 1 ? VC_MENUTEMP_NO(2) : VC_MENUTEMP_NO(0));
}

void TDataInfo::ApplySkin() {
  if (grid_ == nullptr) return;
  grid_->Style.back = SkinColour(0);
  grid_->Style.line = SkinColour(29);
  grid_->Style.selection = SkinColour(9);
  // Has to follow the theme colours: it picks the list style for the new skin, and that style's
  // back colour replaces the one set above, while line and selection stay.
  ApplyStyle();
  RefreshHeader();
  RefreshColumnLists();
  FillRows(-1);
}

int TDataInfo::GetVisibleRowCount() { return grid_ != nullptr ? grid_->GetVisibleRowCount() : 0; }
int TDataInfo::GetTopRow() { return grid_ != nullptr ? grid_->GetScrollRow() : 0; }

void TDataInfo::ResetScroll() {
  if (grid_ != nullptr) grid_->ResetVertScroll();
}

void TDataInfo::ApplyStyle() {
  if (grid_ == nullptr) return;
  // Comes first because the colours, row height and font below are all read through style_.
  UpdateStyleRef();
  if (style_ != nullptr) {
    grid_->Style.back = StyleColour(style_->back[2]);
    grid_->Style.spare = StyleColour(style_->text[3]);
    grid_->RowHeight = style_->rowHeight;
  }
  // Stored cells point at the text format about to be rebuilt.
  grid_->ResetCellFonts();
  ApplyFontSize();
  RefreshHeader();
  RefreshColumnLists();
  FillRows(GetTopRow());
  // A new row height changes how many rows fit, so the rows held may no longer fill the grid.
  GetDataView().RequestTable(TableName(), false);
  // The extent is updated once the cells are refilled, and the scroll bars are laid out after it.
  grid_->UpdateHorzExtent();
  grid_->LayoutScrollBars();
}

void TDataInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  switch (type) {
    case 2: OnCellClick(a); break;
    // The one event that uses b and c, the point of the click. They were 32-bit in GridNotify, so
    // narrowing them loses nothing.
    case 3: OnContextMenu(a, int(b), int(c)); break;
    case 4: OnCellDblClick(a); break;
    case 5: OnColumnResized(a); break;
    case 6: OnColumnMoved(a); break;
    case 7: OnFilterChanged(); break;
    case 8: GetDataView().RequestTable(TableName(), false); break;
    default: break;
  }
}

void TDataInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case 1130:
      GetDataView().RequestTable(TableName(), true);
      Reload();
      break;
    case 1139:
      // Here data carries a pointer; hidden views and other view types ignore the message.
      if (IsShow() && viewType_ == 11) UpdateRows(reinterpret_cast<const void*>(data));
      break;
    case 1142:
      ApplyFilter();
      break;
    case korvane::kViewMsgAccount:
      // This message carries its pointer in object, not in data.
      SetFilter(reinterpret_cast<const korvane::TAccountFilterRecord*>(object));
      break;
    case korvane::kViewMsgApplySkin:
      // The hook runs first, so that a derived view can take in the message's values before
      // ApplySkin uses them.
      OnHook(data, object, 0);
      ApplySkin();
      RedrawLater();
      break;
    default:
      break;
  }
}

int TDataInfo::GetColumnId(int index) const {
  return index >= 0 && std::size_t(index) < columns_.size() ? columns_[std::size_t(index)].id : -1;
}

// Positions follow the display order and change when columns move; the id is what identifies a
// column.
int TDataInfo::ColumnPosition(int id) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].id == id) return int(i);
  return -1;
}

const std::uint8_t* TDataInfo::GetRowData(int gridRow) const {
  // With page_.first 40, grid row 43 gives 43 - 1 - 40 = 2, the third record. The header row 0 and
  // rows before the page give null.
  const std::int64_t i = std::int64_t(gridRow) - 1 - page_.first;
  // Both limits are needed: records can be longer than count, since buffers of an earlier page are
  // kept for reuse.
  if (gridRow < 1 || i < 0 || std::uint64_t(i) >= page_.count || std::size_t(i) >= page_.records.size())
    return nullptr;
  return page_.records[std::size_t(i)].data();
}

void TDataInfo::ReleaseFilterRows(const void* rows) {
  if (grid_ != nullptr && grid_->FilterList != nullptr) grid_->FilterList->Release(rows);
}

void TDataInfo::MsgShow(char shown) {
  TView::MsgShow(shown);
  key_.PushEnabled = shown ? 1 : 0;
  GetDataView().SendTableKey(key_);
  if (shown) {
    // The filter is applied before the request, so that the page asked for matches it.
    ApplyFilter();
    GetDataView().RequestTable(TableName(), false);
  }
}

void TDataInfo::MsgSize(float w, float h) {
  if (titleBar_ != 0) firstButton_ = D2D_RECT_F{w - 30, 0, w, float(titleBarHeight_)};
  if (grid_ != nullptr) {
    const float top = titleBar_ != 0 ? float(titleBarHeight_) : 0.0f;
    grid_->SetPos(0, top);
    // At height 300 with title bar 26 and status bar shown, the grid starts at 26 and is 300 - 26
    // - 23 = 251 high.
    grid_->SetSize(w, h - top - (statusBar_ != 0 ? 23.0f : 0.0f));
  }
  // The rows at hand are shown at once; the request then brings those a larger grid has room for.
  FillRows(GetTopRow());
  GetDataView().RequestTable(TableName(), false);
}

namespace {

bool InViewRect(const D2D_RECT_F& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The owner of a titled view: its third and fourth operations answer the
// two title-bar buttons.
class ITitleOwner {
 public:
  // The two reserved entries hold the first slots of the table; dropping or reordering any entry
  // would send the button calls to the wrong function.
  virtual void Reserved0() = 0;
  virtual void Reserved1() = 0;
  virtual void OnFirstButton(float anchorX, float anchorY, int x, int y) = 0;
  virtual void OnSecondButton(float anchorX, float anchorY, TDataInfo* view) = 0;

 protected:
  // Not virtual, so it takes no slot, and protected, so nobody can delete an owner through this
  // interface.
  ~ITitleOwner() = default;
};

}  // namespace

void TDataInfo::MsgMouseMove(unsigned short, int x, int y) {
  if (titleBar_ == 0) return;
  const std::uint8_t first = InViewRect(firstButton_, float(x), float(y)) ? 1 : 0;
  const std::uint8_t second = InViewRect(secondButton_, float(x), float(y)) ? 1 : 0;
  // Compared before the new flags are stored, so a redraw is asked for when a hover state changes
  // and not on every move.
  if (first != firstHover_ || second != secondHover_) RedrawLater();
  firstHover_ = first;
  secondHover_ = second;
}

void TDataInfo::MsgMouseUp(unsigned short, int x, int y) {
  if (titleBar_ == 0 || owner_ == nullptr) return;
  // The cast from void* checks nothing: for a titled view, the pointer given to OnZoneEvent must
  // have been an ITitleOwner pointer.
  auto* owner = static_cast<ITitleOwner*>(owner_);
  if (InViewRect(firstButton_, float(x), float(y))) {
    owner->OnFirstButton(firstButton_.left - 5, firstButton_.bottom + 5, x, y);
    return;
  }
  // The click area is larger than the hover area: a button from (340, 8) to (354, 20) takes clicks
  // from (337, 2) to (357, 26). Where it overlaps the first button, the first one wins.
  const D2D_RECT_F wide{secondButton_.left - 3, secondButton_.top - 6, secondButton_.right + 3,
                        secondButton_.bottom + 6};
  if (InViewRect(wide, float(x), float(y))) owner->OnSecondButton(secondButton_.left - 5, secondButton_.bottom + 5, this);
}

void TDataInfo::MsgMouseLeave() {
  if (titleBar_ == 0) return;
  if (firstHover_ != 0 || secondHover_ != 0) RedrawLater();
  firstHover_ = secondHover_ = 0;
}

// ---- Positions, fills and options: shared by the list views ----

void TDataInfo::SortByHeader(int& current, int& previous, bool& flipped, int gridColumn, int columnId,
                             std::int32_t field) {
  // If column 5 is current and unflipped, a click on it sends SortDescending 0 with mark 2. A
  // click on column 7 then makes 5 the previous column and sends SortDescending 1 with mark 3.
  // Flipping leaves previous alone.
  if (columnId == current) {
    flipped = !flipped;
  } else {
    previous = current;
    current = columnId;
    flipped = false;
  }
  key_.SortColumn = field;
  key_.SortDescending = flipped ? 0 : 1;
  if (grid_ != nullptr) grid_->SetSortMark(gridColumn, flipped ? 2 : 3);
  // Needs current and flipped already updated, since header cells marked by MarkSortHeader depend
  // on them.
  RefreshHeader();
  GetDataView().SendTableKey(key_);
}

void TDataInfo::MarkSortHeader(TGridCellData& cell, int columnId, int current, bool flipped) {
  // The cell passed in must really be a TGridHeaderData; the static cast does not check it.
  static_cast<TGridHeaderData&>(cell).sortMark = columnId == current ? (flipped ? 2 : 3) : 1;
}

void TDataInfo::GridScreenPoint(int& x, int& y) {
  float formX = 0, formY = 0, ctrlX = 0, ctrlY = 0, gridX = 0, gridY = 0;
  if (VLForm* form = GetOwnerForm()) {
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    formX = float(fx);
    formY = float(fy);
  }
  GetFormPos(ctrlX, ctrlY);
  if (grid_ != nullptr) grid_->GetPos(gridX, gridY);
  // Adds the form's, the view's and the grid's offsets to a point relative to the grid. Form (100,
  // 50), view (10, 30), grid (0, 26) and point (5, 40) give (115, 146). Without an owner form its
  // part counts as 0.
  x += int(formX + ctrlX + gridX);
  y += int(formY + ctrlY + gridY);
}

}  // namespace tradeviews
