#include "View.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "GridFilter.h"

namespace tradeviews {

namespace {

// One counter for every TradeViews name: a view made after a removed one
// never takes its name, and the process id keeps the tables of two clients
// (which the server keeps across sessions) apart.
std::atomic<std::uint32_t> g_viewCounter{0};

korvane::IMainShellApi* Shell() { return GetDisplayGlobals().mainShell; }

}  // namespace

TView::TView(std::uint8_t keepLight) : keepLight_(keepLight) {
  const std::uint32_t n = ++g_viewCounter;
  serial_ = n;
  key_.Kind = 255;
  std::snprintf(key_.TableName, sizeof key_.TableName, "tv%x_%x", unsigned(::getpid()), n);
  if (korvane::IMainShellApi* shell = Shell()) shell->SetLinkReceiver(static_cast<TView*>(this), 0, nullptr);
  UpdateSkinIcon();
}

TView::~TView() {
  if (korvane::IMainShellApi* shell = Shell()) shell->RemoveLinkReceiver(static_cast<TView*>(this));
}

void TView::SetZoneSize(float width, float height) { SetSize(width, height); }
void TView::OnZoneEvent(void* host, std::int64_t, std::int64_t) { callbackObject_ = host; }
const wchar_t* TView::GetZoneName() { return title_.c_str(); }
VLCtrl* TView::GetCtrl() { return this; }

void TView::SetLinkGroup(int group, korvane::LinkCallback handler) {
  korvane::IMainShellApi* shell = Shell();
  if (shell == nullptr) return;
  shell->RemoveLinkReceiver(static_cast<TView*>(this));
  shell->SetLinkReceiver(static_cast<TView*>(this), group, handler);
}

void TView::SetShown(bool shown) {
  key_.PushEnabled = shown ? 1 : 0;
  GetDataView().SendTableKey(key_);
  if (shown) GetDataView().RequestTable(TableName(), false);
}

void TView::SetAccountFilterText(const char*) {}
void TView::PreStyle() { OnSkinMessage(0, 0); }
void TView::OnMessage(unsigned int, std::int64_t, std::int64_t) {}

void TView::GetMessageData(unsigned int, void** out) {
  if (out != nullptr) *out = nullptr;
}

void TView::UpdateSkinIcon() {
  DisplayGlobals& g = GetDisplayGlobals();
  const int skin = CurrentSkin();
  style_ = skin == 0 || (skin == 1 && keepLight_ != 0) ? &g.listStyle[0] : &g.listStyle[1];
}

// ---- TDataInfo -------------------------------------------------------------------

TDataInfo::TDataInfo(std::uint8_t keepLight) : TView(keepLight) {
  key_.IntervalMs = 120;
  key_.SortDescending = 1;
  key_.PushEnabled = 1;
}

TDataInfo::~TDataInfo() = default;

void TDataInfo::SetViewType(int type) {
  struct KindTitle {
    int type;
    std::uint8_t kind;
    int title;
  };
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
  key_.Kind = 255;
}

void TDataInfo::ApplySkin() {
  ApplyStyle();
  UpdateHeader();
  SetColumnFilters();
  FillRows(-1);
}

int TDataInfo::GetVisibleRowCount() { return 0; }  // no grid: no rows fit
int TDataInfo::GetTopRow() { return 0; }

void TDataInfo::ApplyStyle() {
  UpdateHeader();
  SetColumnFilters();
  FillRows(GetTopRow());
  GetDataView().RequestTable(TableName(), false);
}

void TDataInfo::InitView(const wchar_t* title, int columnCount) {
  title_ = title != nullptr ? title : L"";
  columnCount_ = columnCount;
  if (grid_ == nullptr) LogOnce("the view grid (TGridCtrl)");
}

void TDataInfo::SetColumnWidth(int column, int width) {
  if (column >= 0 && std::size_t(column) < columns_.size()) columns_[std::size_t(column)].width = width;
}

void TDataInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  switch (type) {
    case 2: OnCellClick(a); break;
    case 3: OnCellRightClick(a, int(b), int(c)); break;
    case 4: OnCellDoubleClick(int(a)); break;
    case 5: OnColumnResized(a); break;
    case 6: OnColumnMoved(a); break;
    case 7: OnFilterChanged(); break;
    case 8: GetDataView().RequestTable(TableName(), false); break;
    default: break;
  }
}

void TDataInfo::OnColumnResized(std::int64_t columnWidth) {
  SetColumnWidth(int(std::uint32_t(columnWidth) >> 16), int(columnWidth & 0xFFFF));
  SaveColumns();
}

void TDataInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case 1130:
      GetDataView().RequestTable(TableName(), true);
      OnTableReset();
      break;
    case 1139:
      if (IsShow() && viewType_ == 11) Refresh(reinterpret_cast<const void*>(data));
      break;
    case 1142:
      SendFilter();
      break;
    case korvane::kViewMsgAccount:
      SetAccountFilter(reinterpret_cast<const void*>(object));
      break;
    case korvane::kViewMsgApplySkin:
      OnSkinMessage(data, object);
      ApplySkin();
      Redraw();
      break;
    default:
      break;
  }
}

int TDataInfo::GetColumnId(int index) const {
  return index >= 0 && std::size_t(index) < columns_.size() ? columns_[std::size_t(index)].id : -1;
}

const std::uint8_t* TDataInfo::GetRowData(int gridRow) const {
  const int i = gridRow - 1;
  if (i < 0 || std::uint32_t(i) >= page_.count || std::size_t(i) >= page_.records.size()) return nullptr;
  return page_.records[std::size_t(i)].data();
}

void TDataInfo::ReleaseFilterRows(const void* rows) {
  if (grid_ != nullptr && grid_->FilterList != nullptr) grid_->FilterList->Release(rows);
}

void TDataInfo::MsgShow(char shown) {
  key_.PushEnabled = shown ? 1 : 0;
  GetDataView().SendTableKey(key_);
  if (shown) {
    SendFilter();
    GetDataView().RequestTable(TableName(), false);
  }
}

}  // namespace tradeviews
