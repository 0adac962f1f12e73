/*
 * Connects the list views with their server tables. A request notes which rows a view wants; the
 * answer frames are gathered in a buffer per view under the registry lock, and a posted message
 * lets the UI thread swap the finished page into the view. Pushed rows, configuration lists,
 * cleared tables and report events also store first and post afterwards. Messages about a view
 * carry its serial, not its pointer, so one for a removed view finds nothing. The sinks at the end
 * pass ClientLink and frame callbacks on, and do nothing until the data view exists.
 */
#include "DataView.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "korvane/DataContainer.h"

namespace tradeviews {

namespace {

// Answers come in frames of at most this many rows; a shorter frame is the
// answer's last.
constexpr std::uint32_t kRowsPerFrame = 50;
constexpr std::size_t kSummarySize = 73;

// Reads at most 21 characters, so a name field without a terminator is not overrun; null gives an
// empty name.
std::string NameOf(const char* table) { return table != nullptr ? std::string(table, strnlen(table, 21)) : ""; }

template <class T>
void EraseFirst(std::vector<T>& list, const T& item) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

// CopyRows copies exactly this many bytes out of each delivered row, so a size here has to match
// the record the link hands over. For a kind with size 0 it drops the answer.
std::uint32_t RowSizeOfKind(std::uint8_t kind) {
  switch (kind) {
    case 0: case 1: case 21: case 22: case 23: case 27: case 29: return 959;
    case 2: case 3: case 4: return 477;
    case 5: case 6: case 7: case 19: return 457;
    case 8: case 9: return 296;
    case 10: return 316;
    case 13: return 1042;
    case 14: return 234;
    case 16: return 281;
    case 17: return 460;
    case 18: return 2254;
    case 20: return 669;
    case 24: return 1578;
    case 28: return 591;
    case 31: case 32: return 617;
    default: return 0;
  }
}

TDataView::TDataView() : VLForm(nullptr) {
  BindLink(TradeLink());
  Hide();
}

TDataView::~TDataView() { BindLink(nullptr); }

// Leaves the old link before joining the new one, so the sink is registered with one link at a
// time. The same link again changes nothing, and null only unregisters, which is what the
// destructor uses.
void TDataView::BindLink(korvane::IClientLink* link) {
  if (link == boundLink_) return;
  if (boundLink_ != nullptr)
    boundLink_->UnregisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
  boundLink_ = link;
  if (link != nullptr) link->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(this));
}

void TDataView::ResetForTest() {
  BindLink(nullptr);
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  kinds_.clear();
  names_.clear();
  serials_.clear();
  listeners_.clear();
  report_ = nullptr;
  incoming_.clear();
  pendingLists_.clear();
  handled_.clear();
  // The order lock is taken while the registry lock is held. Code that needs both has to keep this
  // order, or two threads could each wait for the other.
  std::lock_guard<std::mutex> orders(orderLock_);
  replies_.clear();
  pending_.clear();
  final_.clear();
  popup = nullptr;
}

namespace {
// Atomic because the sinks ask from reader threads while the UI thread makes the view.
std::atomic<bool> g_dataViewMade{false};
}

TDataView& GetDataView() {
  // Made on the UI thread at start-up; lives to process exit.
  static TDataView* view = [] {
    auto* made = new TDataView();
    // Set after the constructor has returned, so a reader thread that sees true finds a finished
    // object.
    g_dataViewMade = true;
    return made;
  }();
  return *view;
}

bool DataViewExists() { return g_dataViewMade.load(); }

DisplaySinks& GetDisplaySinks() {
  static DisplaySinks sinks;
  return sinks;
}

// ---- Registry ------------------------------------------------------------------

TView* TDataView::FindByNameLocked(const char* table) const {
  auto found = names_.find(NameOf(table));
  return found != names_.end() ? found->second : nullptr;
}

TView* TDataView::FindBySerialLocked(std::uint64_t serial) const {
  auto found = serials_.find(serial);
  return found != serials_.end() ? found->second : nullptr;
}

bool TDataView::IsRegistered(const TView* view) const {
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  return view != nullptr && FindBySerialLocked(view->Serial()) == view;
}

void TDataView::AddView(TView* view) {
  if (view == nullptr) return;
  korvane::TTableOpenReq key{};
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    // A view of row kind 30 is kept as the report view alone: it gets no name, serial or page
    // buffer, and no table is opened for it.
    if (view->RowKind() == 30) {
      report_ = view;
      return;
    }
    kinds_[view->RowKind()].push_back(view);
    names_[view->TableName()] = view;
    serials_[view->Serial()] = view;
    // Indexing creates the page buffer in its closed state, so frames that come before the first
    // request are dropped.
    incoming_[view->Serial()];
    key = view->Key();
  }
  // Sent from a copy of the key after the lock is released and the view is entered, so an answer
  // on a reader thread can already find it.
  if (korvane::IClientLink* link = TradeLink()) link->OpenTable(&key);
}

void TDataView::RemoveView(TView* view) {
  if (view == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  if (view == report_) report_ = nullptr;
  auto named = names_.find(view->TableName());
  // A later view with the same table name takes over the name entry, so it is erased only while it
  // still points to this view.
  if (named != names_.end() && named->second == view) names_.erase(named);
  serials_.erase(view->Serial());
  incoming_.erase(view->Serial());
  auto kind = kinds_.find(view->RowKind());
  if (kind != kinds_.end()) EraseFirst(kind->second, view);
}

void TDataView::AttachView(int kind, korvane::ITradeView* listener) {
  if (listener == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  // Duplicates are kept: a listener attached twice under one kind is called twice, and each
  // DetachView removes one entry.
  listeners_[kind].push_back(listener);
}

void TDataView::DetachView(int kind, korvane::ITradeView* listener) {
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  auto found = listeners_.find(kind);
  if (found == listeners_.end()) return;
  EraseFirst(found->second, listener);
  if (found->second.empty()) listeners_.erase(found);
}

// ---- Table requests ------------------------------------------------------------

void TDataView::RequestTable(const char* table, bool reset) {
  korvane::TTableQryReq query{};
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    TView* view = FindByNameLocked(table);
    if (view == nullptr) return;
    std::int32_t first = view->GetTopRow();
    // A reset goes back to the top before the query is filled. A view at row 40 with 30 visible
    // rows asks for 30 rows from row 0 with reset, and from row 40 without.
    if (reset && first != 0) {
      view->ResetScroll();
      first = 0;
    }
    const int rows = view->GetVisibleRowCount();
    query.Kind = view->RowKind();
    std::strncpy(query.Table, view->TableName(), 20);
    query.Param1 = first;
    query.Param2 = rows < 0 ? 0 : rows;
    // A new request starts a new page: frames of an older answer that
    // arrive later are dropped by their first row.
    Incoming& in = incoming_[view->Serial()];
    in.askedFirst = first;
    in.asked = std::uint32_t(query.Param2);
    in.filled = 0;
    // The buffer has to be open before QryTable is called below, since the answer may arrive on a
    // reader thread at once and CopyRows ignores a closed buffer.
    in.open = true;
  }
  if (korvane::IClientLink* link = TradeLink()) link->QryTable(&query);
}

void TDataView::QueryTable(const char* table, const void* filters105, std::uint32_t count) {
  const std::string name = NameOf(table);
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    if (FindByNameLocked(name.c_str()) == nullptr) return;
  }
  // The filters go out ahead of the request, so that the rows asked for are the filtered ones. The
  // request starts from the top, because the old scroll position belonged to another set of rows.
  if (korvane::IClientLink* link = TradeLink()) link->SetTableConfig(name.c_str(), count, filters105);
  RequestTable(name.c_str(), true);
}

void TDataView::SendTableKey(const korvane::TTableOpenReq& key) {
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    if (FindByNameLocked(key.TableName) == nullptr) return;
  }
  if (korvane::IClientLink* link = TradeLink()) link->ModifyTable(&key);
}

// ---- Deliveries (reader threads) ----------------------------------------------

void TDataView::CopyRows(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                         std::int32_t total) {
  // Stays 0 until the page is complete; the serial is then posted after the lock is released.
  std::uint64_t complete = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    TView* view = FindByNameLocked(table);
    if (view == nullptr) return;
    const std::uint32_t size = RowSizeOfKind(view->RowKind());
    if (size == 0) return;
    Incoming& in = incoming_[view->Serial()];
    // Each frame of an answer is expected to carry the first row that was asked for, not its own
    // offset; within the page, frames are placed in order of arrival.
    if (!in.open || first != in.askedFirst) return;  // an older answer, or one already complete
    if (in.filled == 0) {
      in.page.first = first;
      in.page.rowSize = size;
    }
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t(total) - first);
    // The page ends at the rows asked for or at the end of the table, whichever comes first. With
    // 120 rows asked from row 100 of 180, 80 are left, so the target is 80: a frame of 50 and one
    // of 30 fill it.
    const std::uint32_t target = std::uint32_t(std::min<std::int64_t>(in.asked, left));
    const std::uint32_t given = rows != nullptr ? std::min<std::uint32_t>(count, std::uint32_t(rows->Count())) : 0;
    // Rows beyond the target are cut off; the subtraction is guarded because both numbers are
    // unsigned.
    const std::uint32_t take = std::min(given, target > in.filled ? target - in.filled : 0);
    // The records only grow and are reused from page to page, so there may be more of them than
    // valid rows. Readers have to go by page.count, not by the size of the vector.
    if (in.page.records.size() < in.filled + take) in.page.records.resize(in.filled + take);
    for (std::uint32_t i = 0; i < take; ++i) {
      std::vector<std::uint8_t>& record = in.page.records[in.filled + i];
      if (record.size() < size) record.resize(size);
      std::memcpy(record.data(), rows->At(i), size);
    }
    in.filled += take;
    in.total = total;
    // A short frame ends the page even below the target: after 50 rows, a frame of 20 completes it
    // with 70. The test uses the rows given, not those taken, so cutting a full frame does not
    // make it look short. Null rows count as a frame of 0 and end the page as well.
    if (in.filled >= target || given < kRowsPerFrame) {
      in.open = false;
      in.page.count = in.filled;
      in.page.total = total;
      complete = view->Serial();
    }
  }
  if (complete != 0) PostUserMsg(kMsgPageArrived, 0, std::int64_t(complete));
}

void TDataView::CopyPushedRows(const char* table, std::uint32_t value, korvane::IDataContainer* rows) {
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    TView* view = FindByNameLocked(table);
    if (view == nullptr) return;
    // Runs on the delivering thread with the registry lock held, so the view should only store the
    // values here; updating its rows waits for the message posted below.
    view->TakePushedValues(value, rows);
    serial = view->Serial();
  }
  PostUserMsg(kMsgRowsPushed, 0, std::int64_t(serial));
}

void TDataView::UpdateSummary(const void* record) {
  if (record == nullptr) return;
  std::uint8_t copy[kSummarySize];
  // The record begins with the table name, which picks the view; the view is then given the copy,
  // not the caller's record.
  std::memcpy(copy, record, kSummarySize);
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  if (TView* view = FindByNameLocked(reinterpret_cast<const char*>(copy))) view->TakeSummary(copy);
}

void TDataView::TakeConfigList(std::uint8_t type, ConfigList list) {
  // Indexed by list type, giving the listener kind to tell: type 1 goes to kind 18. Type 5 has no
  // listeners and is dropped.
  static const int kListenerKinds[7] = {22, 18, 19, 21, 20, -1, 23};
  if (type > 6 || kListenerKinds[type] < 0) return;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    // A second list of the same type that arrives before the UI thread gets to the first replaces
    // it.
    pendingLists_[type] = std::move(list);
  }
  PostUserMsg(kMsgConfigList, kListenerKinds[type], type);
}

void TDataView::TableCleared(const char* table) {
  std::uint64_t serial;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    TView* view = FindByNameLocked(table);
    if (view == nullptr) return;
    serial = view->Serial();
  }
  PostUserMsg(kMsgTableCleared, 0, std::int64_t(serial));
}

void TDataView::TakeReportEvent(const void* record) {
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    if (report_ != nullptr && record != nullptr) report_->AddReportLog(record);
  }
  // Posted even without a report view; the handler looks report_ up again on the UI thread.
  PostUserMsg(kMsgReportEvent, 0, 0);
}

// ---- UI thread -----------------------------------------------------------------

int TDataView::HandledCount(unsigned int msg) const {
  std::lock_guard<std::recursive_mutex> guard(registryLock_);
  auto found = handled_.find(msg);
  return found != handled_.end() ? found->second : 0;
}

void TDataView::OnUserMsg(unsigned int id, std::uint64_t p1, std::uint64_t p2) {
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    ++handled_[id];
  }
  switch (id) {
    case kMsgTableReset: {
      // Collected first because RequestTable and Reload run without the lock, when the map itself
      // must not be walked.
      std::vector<TView*> views;
      {
        std::lock_guard<std::recursive_mutex> guard(registryLock_);
        for (auto& [name, view] : names_) views.push_back(view);
      }
      for (TView* view : views) {
        if (!IsRegistered(view)) continue;
        RequestTable(view->TableName(), true);
        view->Reload();
      }
      // Kind 0 reaches the listeners of every kind.
      DispatchToListeners(0, id, 0, 0);
      break;
    }
    case kMsgLoginState:
      DispatchToListeners(24, id, 24, std::int64_t(p2));
      break;
    case kMsgReportEvent: {
      TView* report;
      {
        std::lock_guard<std::recursive_mutex> guard(registryLock_);
        report = report_;
      }
      if (report != nullptr) report->UpdateRows(nullptr);
      break;
    }
    case kMsgConfigList:
      OnConfigListPosted(int(p1), std::uint8_t(p2));
      break;
    case kMsgTableCleared: {
      std::string table;
      {
        std::lock_guard<std::recursive_mutex> guard(registryLock_);
        if (TView* view = FindBySerialLocked(p2)) table = view->TableName();
      }
      // No reset, so the view asks again for the rows it is scrolled to. If the view has been
      // removed, the name stays empty and nothing is sent.
      if (!table.empty()) RequestTable(table.c_str(), false);
      break;
    }
    case kMsgPageArrived:
      OnPageArrived(p2);
      break;
    case kMsgRowsPushed:
      OnRowsPushed(p2);
      break;
    case kMsgQuoteResubscribe:
      OnQuoteResubscribe(p2);
      break;
    case kMsgConfigBlock0:
      DispatchToListeners(6, id, 0, 0);
      break;
    case kMsgOrderAnswer:
      OnOrderExReply(std::uint32_t(p2));
      break;
    default:
      // For other messages p1 names the listener kind, and 0 there means all of them.
      DispatchToListeners(int(p1), id, 0, 0);
      break;
  }
}

void TDataView::OnPageArrived(std::uint64_t serial) {
  TView* view = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    view = FindBySerialLocked(serial);
    if (view == nullptr) return;
    // An open buffer belongs to a newer request and may be partly filled, so it is left alone
    // until that answer is complete.
    Incoming& in = incoming_[serial];
    // The view scrolled since it asked: its next request brings the page.
    if (in.open || in.page.first != view->GetTopRow()) return;
    TViewPage& page = view->Page();
    // Swapped, not copied: both buffers keep their records for the next page.
    std::swap(page.records, in.page.records);
    page.first = in.page.first;
    page.count = in.page.count;
    page.total = in.page.total;
    page.rowSize = in.page.rowSize;
    in.page.count = 0;
    // A hidden view still receives the page; only the row update is left out.
    if (!view->IsShow()) return;
  }
  view->UpdateRows(nullptr);
}

void TDataView::OnRowsPushed(std::uint64_t serial) {
  TView* view;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    view = FindBySerialLocked(serial);
  }
  if (view == nullptr) return;
  // These two kinds update at once from the values just pushed; the others wait for the page
  // requested below.
  if (view->RowKind() == 13 || view->RowKind() == 20) view->UpdateRows(nullptr);
  // A change notice is TradeLedger's only word that a table's rows changed
  // (it sends the next one after the next query): the page shown is asked
  // for again, or the view would keep its first page for good.
  if (IsRegistered(view)) RequestTable(view->TableName(), false);
}

void TDataView::OnConfigListPosted(int kind, std::uint8_t type) {
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    auto found = pendingLists_.find(type);
    // When two lists of one type were posted close together, the first message takes the newer
    // list and the second ends here, so the listeners hear of it once.
    if (found == pendingLists_.end()) return;
    // Moved in before the dispatch below, so listeners that read the containers find the new list.
    GetParamContainers().lists[type] = std::move(found->second);
    pendingLists_.erase(found);
  }
  DispatchToListeners(kind, kMsgConfigList, 0, 0);
}

void TDataView::OnQuoteResubscribe(std::uint64_t serial) {
  TView* view;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    view = FindBySerialLocked(serial);
  }
  if (view == nullptr) return;
  // Taken as a copy, which stays whole even if Resubscribe changes the view's own keys.
  const std::vector<std::string> keys = view->QuoteKeys();
  view->Resubscribe(keys, 0);
}

void TDataView::DispatchToListeners(int kind, unsigned int msg, std::int64_t value, std::int64_t object) {
  // Listeners are called with no lock held; one that left the registry
  // while an earlier one was handled is skipped.
  std::vector<std::pair<int, korvane::ITradeView*>> targets;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    for (auto& [k, list] : listeners_)
      if (kind == 0 || k == kind)
        for (korvane::ITradeView* l : list) targets.emplace_back(k, l);
  }
  for (auto& [k, listener] : targets) {
    {
      std::lock_guard<std::recursive_mutex> guard(registryLock_);
      auto list = listeners_.find(k);
      // The listener is only compared by address until it has been found again; its methods are
      // called after that.
      if (list == listeners_.end() ||
          std::find(list->second.begin(), list->second.end(), listener) == list->second.end())
        continue;
    }
    listener->OnMessage(msg, value, object);
    // A skin change sent to one kind also redraws the listener's control, if it has one. A
    // dispatch to all kinds does not.
    if (msg == kMsgSkinChanged && kind != 0)
      if (VLCtrl* ctrl = listener->GetCtrl()) ctrl->Redraw();
  }
}

// Handles the skin change alone: the views are restyled first, then the listeners of kind 38 are
// told.
void TDataView::OnMessage(unsigned int msg, std::int64_t value, std::int64_t object) {
  if (msg != kMsgSkinChanged) return;
  ApplySkinToViews();
  DispatchToListeners(38, kMsgSkinChanged, value, object);
}

void TDataView::ApplySkinToViews() {
  std::vector<TView*> views;
  TView* report;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    for (auto& [name, view] : names_) views.push_back(view);
    report = report_;
  }
  DisplayGlobals& g = GetDisplayGlobals();
  const int skin = CurrentSkin();
  for (TView* view : views) {
    if (!IsRegistered(view)) continue;
    view->CallHook(0, 0, 0);
    // Skin 0 uses the first list style, and so does skin 1 for a view that keeps light. Skin 1
    // without that, and any other skin, use the second. The redraw comes last so that it shows the
    // new style.
    view->SetStyle(skin == 0 || (skin == 1 && view->KeepLight() != 0) ? &g.listStyle[0] : &g.listStyle[1]);
    view->ApplySkin();
    view->Redraw();
  }
  // The report view is not in names_, so the loop above does not reach it. It refreshes its own
  // style reference instead of being given one.
  if (report != nullptr) {
    report->CallHook(0, 0, 0);
    report->UpdateStyleRef();
    report->ApplySkin();
    report->Redraw();
  }
}

void TDataView::RestyleViews() {
  std::vector<korvane::ITradeView*> listeners;
  std::vector<TView*> views;
  TView* report;
  {
    std::lock_guard<std::recursive_mutex> guard(registryLock_);
    for (auto& [name, view] : names_) views.push_back(view);
    for (auto& [kind, list] : listeners_)
      if (kind != 38)
        for (korvane::ITradeView* l : list) listeners.push_back(l);
    report = report_;
  }
  for (TView* view : views)
    if (IsRegistered(view)) view->ApplyStyle();
  for (korvane::ITradeView* listener : listeners)
    if (auto* info = dynamic_cast<TDataInfo*>(listener)) info->ApplyStyle();
  if (report != nullptr) report->ApplyStyle();
}

// ---- Sinks -----------------------------------------------------------------------

void TTradeDataSpi::OnTableClear(const char* table) {
  // Asks whether the view exists instead of calling GetDataView straight away, which would make
  // the form on a reader thread. The other sinks do the same.
  if (DataViewExists()) GetDataView().TableCleared(table);
}

void TTradeDataSpi::OnTableData(const char* table, std::int32_t first, std::uint32_t count,
                                korvane::IDataContainer* rows, std::int32_t total) {
  if (DataViewExists()) GetDataView().CopyRows(table, first, count, rows, total);
}

void TTradeDataSpi::OnTableChanged(const char* table, std::uint32_t value, korvane::IDataContainer* rows) {
  if (DataViewExists()) GetDataView().CopyPushedRows(table, value, rows);
}

void TTradeDataSpi::OnTableNtf4140(const void* body) {
  if (DataViewExists()) GetDataView().UpdateSummary(body);
}

void TTradeDataSpi::OnTableNtf4146(const void*) {}

void TConfigSpi::OnConfigBlock(std::uint8_t type, const void*) {
  if (type == 0 && DataViewExists()) GetDataView().PostUserMsg(kMsgConfigBlock0, 6, 0);
}

void TConfigSpi::OnConfigList(std::uint8_t type) {
  korvane::IClientLink* link = TradeLink();
  if (type > 6 || type == 5 || link == nullptr || !DataViewExists()) return;
  ConfigList list;
  // The whole entry in the containers is replaced later, so the new list has to bring the record
  // size along even when it is empty.
  list.recordSize = GetParamContainers().lists[type].recordSize;
  const int n = link->GetConfigListCount(type);
  if (n > 0) {
    list.bytes.assign(std::size_t(n) * list.recordSize, 0);
    const int given = link->GetConfigList(type, list.bytes.data(), n);
    // The link may give fewer records than it counted a moment before. With 10 counted and 7
    // given, 7 records are kept; a negative result leaves none.
    list.bytes.resize(std::size_t(std::clamp(given, 0, n)) * list.recordSize);
  }
  GetDataView().TakeConfigList(type, std::move(list));
}

void TTradeLoginSpi::OnLoginStateNotice(const korvane::TLoginInfo* login) {
  korvane::IClientLink* link = TradeLink();
  if (login == nullptr || link == nullptr || !DataViewExists()) return;
  char user[21] = {}, sign[21] = {};
  const char* bytes = reinterpret_cast<const char*>(login);
  // Two text fields of 20 characters are read at offsets 0 and 21; the zeroed 21-byte buffers keep
  // both terminated.
  std::memcpy(user, bytes, 20);
  std::memcpy(sign, bytes + 21, 20);
  const korvane::TLoginInfo* found = nullptr;
  if (link->GetLogins(user, sign, &found, 1, false) <= 0) found = nullptr;
  // The message is handled after this callback has returned, so it carries the pointer obtained
  // from GetLogins rather than the notice's own argument. Null tells the listeners that no login
  // was found.
  GetDataView().PostUserMsg(kMsgLoginState, 24, std::int64_t(reinterpret_cast<std::intptr_t>(found)));
}

void TTradeLoginSpi::OnUserInfoUpdate() {
  if (DataViewExists()) GetDataView().PostUserMsg(kMsgTableReset, 0, 0);
}

void TTradeLoginSpi::OnTradeEvent(std::uint8_t kind, const void* record) {
  if (kind != 3 || record == nullptr || !DataViewExists()) return;
  GetDataView().TakeReportEvent(record);
}

int TFrameEvent::OnFrameEvent(int event, std::int64_t, std::int64_t) {
  // Skin and option events both lead to a full restyling. This is a direct call, not a posted
  // message, so it runs on the thread that raised the event.
  if ((event == korvane::kFrameEventSkin || event == korvane::kFrameEventOption) && DataViewExists())
    GetDataView().OnMessage(kMsgSkinChanged, 0, event);
  return 0;
}

}  // namespace tradeviews
