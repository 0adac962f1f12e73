/*
 * Routes messages between ClientLink's threads, the panels and the click-order window, and creates
 * and places that window. Clients register a sink under an id, and each registration gets its own
 * serial. Senders walk a snapshot and check the serial again before each call, while unregistering
 * waits for calls still running on other threads. Notices from other threads are queued and
 * delivered on the UI thread through a posted message. When both are needed, lock_ is taken before
 * callLock_.
 */
#include "MouseLogic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Bases.h"
#include "ClickTraderParam.h"
#include "Globals.h"
#include "MouseConfig.h"
#include "MouseClient.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace clicktrader {

MouseLogic& GetMouseLogic() {
  // Never deleted, so its locks and maps remain usable while other static objects are destroyed.
  static MouseLogic* logic = new MouseLogic();  // lives to process exit, never shown
  return *logic;
}

// The thread that builds the object is taken as the UI thread from then on, so the first
// GetMouseLogic call has to come from that thread.
MouseLogic::MouseLogic() : VLForm(nullptr), uiThread_(std::this_thread::get_id()) {}
MouseLogic::~MouseLogic() = default;

// ---- Registry ------------------------------------------------------------------

namespace {
// These ids hold several registrations at once; any other id holds one.
bool IsListId(int id) { return id >= 3 && id <= 6; }
// Clients of these ids are also receivers on the main shell's command bus.
bool IsBusId(int id) { return id == kClientOrderWindow || id == kClientSelfOrder || id == kClientHorzOrder; }
}  // namespace

void MouseLogic::RegisterClient(int id, Sink* sink, void* window, int group) {
  if (sink == nullptr) return;
  // The order window is known on the bus by its sink pointer, whatever window and group the caller
  // passed; SendShowLoginCommand relies on this.
  if (id == kClientOrderWindow) {
    window = sink;
    group = 0;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto& list = regs_[id];
    // For a single-client id the newest registration replaces the earlier one.
    if (!IsListId(id)) list.clear();
    // The serial tells this registration from an earlier one of the same sink, or of another sink
    // at the same address, so a stale snapshot entry is not mistaken for it.
    list.push_back({sink, nextSerial_++, window, group});
  }
  // Called after lock_ is released, so the shell does not run under it.
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  if (shell != nullptr && IsBusId(id) && window != nullptr) shell->SetLinkReceiver(window, group, &LinkCallback);
}

void MouseLogic::UnregisterClient(int id, Sink* sink) {
  void* window = nullptr;
  std::vector<std::uint64_t> removed;
  {
    // The lock ends with this block, before the wait: a sink still in a call may need lock_ to
    // finish, and each thread would then wait for the other.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto found = regs_.find(id);
    if (found == regs_.end()) return;
    auto& list = found->second;
    if (IsListId(id)) {
      // Removes one registration per call, the oldest of this sink.
      auto it = std::find_if(list.begin(), list.end(), [sink](const Registration& r) { return r.sink == sink; });
      if (it == list.end()) return;
      window = it->window;
      removed.push_back(it->serial);
      list.erase(it);
      // A sink registered twice stays on the bus until its last registration goes.
      if (std::any_of(list.begin(), list.end(), [sink](const Registration& r) { return r.sink == sink; }))
        window = nullptr;
    } else {
      if (!list.empty()) window = list.front().window;
      for (const Registration& r : list) removed.push_back(r.serial);
      list.clear();
    }
    if (list.empty()) regs_.erase(found);
  }
  // The sink may be freed once this returns: no other thread is still in it.
  WaitForCalls(removed);
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  if (shell != nullptr && IsBusId(id) && window != nullptr) shell->RemoveLinkReceiver(window);
}

bool MouseLogic::HasClient(int id) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = regs_.find(id);
  return found != regs_.end() && !found->second.empty();
}

bool MouseLogic::IsRegistered(int id, const Sink* sink) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = regs_.find(id);
  if (found == regs_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [sink](const Registration& r) { return r.sink == sink; });
}

// The sink is not held against unregistration once this returns; a HeldCall gives that guarantee.
MouseLogic::Sink* MouseLogic::FirstSink(int id) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = regs_.find(id);
  return found == regs_.end() || found->second.empty() ? nullptr : found->second.front().sink;
}

// A copy lets sinks register or leave while a sender is looping, without lock_ being held during
// their calls.
std::vector<MouseLogic::Registration> MouseLogic::Snapshot(int id) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = regs_.find(id);
  return found == regs_.end() ? std::vector<Registration>() : found->second;
}

bool MouseLogic::StillRegistered(int id, std::uint64_t serial) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return StillRegisteredLocked(id, serial);
}

// The caller must hold lock_; the answer is only good until it is released.
bool MouseLogic::StillRegisteredLocked(int id, std::uint64_t serial) const {
  auto found = regs_.find(id);
  if (found == regs_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [serial](const Registration& r) { return r.serial == serial; });
}

// Marks one call into a sink for as long as the object lives. Test it before using the sink: it is
// false when the registration has gone, and keep it in scope until the call returns. While it is
// held, UnregisterClient on another thread blocks in WaitForCalls.
class MouseLogic::HeldCall {
 public:
  HeldCall(MouseLogic& logic, int id, std::uint64_t serial) : logic_(logic) {
    std::lock_guard<std::recursive_mutex> guard(logic_.lock_);
    if (!logic_.StillRegisteredLocked(id, serial)) return;
    // Counted before the lock is released: an unregistration that follows
    // sees this call and waits for it.
    std::lock_guard<std::mutex> calls(logic_.callLock_);
    // A multimap, because one registration can be called from several threads at once, or again
    // from inside its own call.
    entry_ = logic_.calls_.emplace(serial, std::this_thread::get_id());
    held_ = true;
  }
  ~HeldCall() {
    if (!held_) return;
    {
      std::lock_guard<std::mutex> calls(logic_.callLock_);
      // Erasing by iterator ends this call only and leaves others with the same serial counted.
      logic_.calls_.erase(entry_);
    }
    // Wakes every waiter, since each one waits for its own set of serials.
    logic_.callEnded_.notify_all();
  }
  HeldCall(const HeldCall&) = delete;
  HeldCall& operator=(const HeldCall&) = delete;
  explicit operator bool() const { return held_; }

 private:
  MouseLogic& logic_;
  std::multimap<std::uint64_t, std::thread::id>::iterator entry_;
  // entry_ is meaningful only while this is true.
  bool held_ = false;
};

void MouseLogic::WaitForCalls(const std::vector<std::uint64_t>& serials) {
  if (serials.empty()) return;
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> calls(callLock_);
  // A call this thread is making (a sink that leaves while it is being
  // called, a modal box inside a call) cannot be waited for.
  callEnded_.wait(calls, [&] {
    // If serial 7 is being called on a reader thread and on this one, the wait ends when the
    // reader's call does, although this thread's own entry is still there.
    for (const auto& [serial, thread] : calls_)
      if (thread != self && std::find(serials.begin(), serials.end(), serial) != serials.end()) return false;
    return true;
  });
}

// Runs the sinks on the calling thread and returns when all are done, so w and l may point to the
// caller's locals. Clients that register during the loop are not reached.
void MouseLogic::Send(int id, int msg, std::int64_t w, std::int64_t l) {
  for (const Registration& r : Snapshot(id)) {
    // Renewed for each entry, because an earlier sink's call may have removed a later one.
    HeldCall held(*this, id, r.serial);
    if (held) r.sink->OnMessage(msg, w, l);
  }
}

void MouseLogic::SendToClients(int id, int msg, std::int64_t l) { Send(id, msg, 0, l); }

// Ends in a posted message rather than a direct sink call, so w and l must still be valid after
// this returns.
void MouseLogic::Notify(int id, int msg, std::int64_t w, std::int64_t l) {
  // Title notices go to the order window itself. Posting there needs no sink, so this path works
  // from any thread.
  if (id == kClientOrderWindow || id == kClientTitle) {
    PostToWindowHeld(msg, w, l);
    return;
  }
  // The sinks' controls and forms belong to the UI thread (a page leaves its
  // form before it is freed): they are read there, never on a reader thread.
  if (std::this_thread::get_id() == uiThread_) {
    // Delivered at once, possibly ahead of notices other threads have queued but the UI thread has
    // not yet taken.
    DeliverNotice({id, msg, w, l});
    return;
  }
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(noticeLock_);
    first = notices_.empty();
    notices_.push_back({id, msg, w, l});
  }
  // Only the notice that finds the queue empty posts a message. Three notices queued before the UI
  // thread wakes cause one message and are delivered together, in order.
  if (first) PostUserMsg(kMsgDeliverNotices, 0, 0);
}

void MouseLogic::DeliverNotice(const Notice& n) {
  for (const Registration& r : Snapshot(n.id)) {
    // Held from the check to the post, so the sink cannot leave in between.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!StillRegisteredLocked(n.id, r.serial)) continue;
    // These clients are reached through the form that owns their control, the others through their
    // frame. A client that has no form or frame at the moment is skipped.
    if (n.id == kClientSelfOrder || n.id == kClientHorzOrder) {
      VLCtrl* ctrl = r.sink->GetCtrl();
      VLForm* form = ctrl != nullptr ? ctrl->GetOwnerForm() : nullptr;
      if (form != nullptr) form->PostUserMsg(static_cast<unsigned>(n.msg), n.w, n.l);
    } else if (korvane::IBaseFrm* frame = r.sink->GetFrame()) {
      frame->PostUserMsg(static_cast<unsigned>(n.msg), n.w, n.l);
    }
  }
}

// Calls the grid panels directly on this thread, unlike Notify. A null frame reaches all of them,
// any other frame only the panels inside it; the frame itself travels as w.
void MouseLogic::NotifyPanels(int msg, korvane::IBaseFrm* frame, std::int64_t l) {
  for (const Registration& r : Snapshot(kClientGridOrder)) {
    HeldCall held(*this, kClientGridOrder, r.serial);
    if (!held) continue;
    if (frame == nullptr || frame == r.sink->GetFrame())
      r.sink->OnMessage(msg, reinterpret_cast<std::int64_t>(frame), l);
  }
}

void MouseLogic::PostToWindow(int msg, std::int64_t w, std::int64_t l) {
  korvane::IBaseFrm* window = ExistingOrderWindow();
  if (window != nullptr) window->PostUserMsg(static_cast<unsigned>(msg), w, l);
}

void MouseLogic::PostToWindowHeld(int msg, std::int64_t w, std::int64_t l) {
  // Held across the post, so ResetForTest cannot clear and destroy the window between the check
  // and the call.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (orderWindow_ != nullptr) orderWindow_->PostUserMsg(static_cast<unsigned>(msg), w, l);
}

// ---- Price-seek pages and order parameters -------------------------------------

std::int64_t MouseLogic::RegisterPriceSeekPage(Sink* page) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Ids only count up, so a stale id finds no page instead of a newer one. ParseTradeParam returns
  // such an id in ctrl.
  const std::int64_t id = nextPageId_++;
  pages_[id] = page;
  return id;
}

void MouseLogic::RemovePriceSeekPage(Sink* page) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The map is keyed by id, so the page has to be searched for by its pointer.
  for (auto it = pages_.begin(); it != pages_.end(); ++it)
    if (it->second == page) {
      pages_.erase(it);
      return;
    }
}

MouseLogic::Sink* MouseLogic::PriceSeekPage(std::int64_t id) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = pages_.find(id);
  return found == pages_.end() ? nullptr : found->second;
}

// Refuses a text already listed under the same key and otherwise keeps insertion order.
// orderParams_ is used without lock_, so its methods must share one thread.
bool MouseLogic::AddOrderParam(const OrderParam& entry) {
  auto& list = orderParams_[entry.key];
  for (const OrderParam& p : list)
    if (p.text == entry.text) return false;
  list.push_back(entry);
  return true;
}

void MouseLogic::RemoveOrderParam(int key, const std::wstring& text) {
  auto found = orderParams_.find(key);
  if (found == orderParams_.end()) return;
  auto& list = found->second;
  auto it = std::find_if(list.begin(), list.end(), [&](const OrderParam& p) { return p.text == text; });
  if (it != list.end()) list.erase(it);
  // Drops the key with its last entry, so the map holds no empty lists.
  if (list.empty()) orderParams_.erase(found);
}

std::vector<OrderParam> MouseLogic::OrderParams(int key) const {
  auto found = orderParams_.find(key);
  return found == orderParams_.end() ? std::vector<OrderParam>() : found->second;
}

// ---- Pages and panels of other plug-ins ------------------------------------------

namespace {
// At most 100 characters and the terminator, else empty.
std::wstring NameToWide(const std::string& gbk) {
  std::wstring wide = platform::ToWide(gbk);
  return wide.size() <= 100 ? wide : std::wstring();
}
}  // namespace

// Takes the name in UTF-8, while AddPanel takes GBK. Until an order window client is registered,
// the page is only remembered under its GBK name.
bool MouseLogic::AddSettingsPage(const char* name, VLCtrl* page) {
  // The caller's buffer may be read only: its UTF-8 is converted in a copy.
  const std::string gbk = platform::Utf8ToGbk(name != nullptr ? name : "");
  if (!HasClient(kClientOrderWindow)) {
    pendingPages_.emplace(gbk, page);  // a second page of that name is dropped
    return true;
  }
  // The text lives until this method returns, which covers the synchronous Send; a receiver that
  // keeps the name must copy it.
  std::wstring wide = NameToWide(gbk);
  Send(kClientOrderWindow, kMsgSettingsPage, reinterpret_cast<std::int64_t>(wide.c_str()),
       reinterpret_cast<std::int64_t>(page));
  return true;
}

bool MouseLogic::AddPanel(const char* gbkName, korvane::IClickTraderPanel* panel) {
  const std::string name = gbkName != nullptr ? gbkName : "";
  if (!HasClient(kClientOrderWindow)) {
    // emplace keeps the first panel of a name and ignores later ones, yet the caller still gets
    // true.
    pendingPanels_.emplace(name, panel);
    return true;
  }
  std::wstring wide = NameToWide(name);
  VLCtrl* ctrl = panel != nullptr ? panel->GetPanelCtrl() : nullptr;
  Send(kClientOrderWindow, kMsgPanelForPlugin, reinterpret_cast<std::int64_t>(wide.c_str()),
       reinterpret_cast<std::int64_t>(ctrl));
  return true;
}

// Reaches only the panels kept in pendingPanels_, that is, those added before an order window
// client existed. A null contract is passed on as an empty text.
void MouseLogic::SyncPanelContract(const char* contract) {
  for (const auto& [name, panel] : pendingPanels_)
    if (panel != nullptr) panel->SetContract(contract != nullptr ? contract : "");
}

// ---- The click-order window ----------------------------------------------------

korvane::IBaseFrm* MouseLogic::ExistingOrderWindow() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return orderWindow_;
}

// Builds the window on the first call and returns the same one afterwards, without showing it.
// Null when FuncPanels is missing or creates no frame.
korvane::IBaseFrm* MouseLogic::GetClickOrderWindow() {
  if (korvane::IBaseFrm* existing = ExistingOrderWindow()) return existing;
  MouseGlobals& g = GetMouseGlobals();
  if (g.funcPanels == nullptr) return nullptr;
  VLForm* mainForm = g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(mainForm, korvane::kFrameResizable | korvane::kFrameHideOnClose);
  if (frame == nullptr) return nullptr;
  frame->SetMinSize(495, 242);
  auto* title = new TMouseTitle(TMouseLang::GetText("SelfDefine", 0));
  frame->SetTitleCtrl(title);
  frame->SetTitle(title->Caption().c_str());  // the drawn title names the window on the desktop too
  // Asked after SetTitleCtrl, which may have given the title an owner form; the main form stands
  // in otherwise.
  VLForm* owner = title->GetOwnerForm() != nullptr ? title->GetOwnerForm() : mainForm;
  auto* client = new TMouseClient(owner);
  frame->SetClient(client);
  title->SetFrame(frame);
  client->SetFrame(frame);
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Published only after title and client know their frame, so messages from other threads do
    // not reach a half-built window.
    orderWindow_ = frame;
  }
  int w = 1110, h = 445;
  int sw = 0, sh = 0;
  // ReadWndPos sets both numbers or neither, so the default of 1110 by 445 is replaced only as a
  // pair.
  if (Byte(GetMouseConfig().GetBlock0(), block0::kSaveClickTraderPos) != 0 && ReadWndPos("Xsize", sw, "Ysize", sh)) {
    w = sw;
    h = sh;
  }
  frame->SetSize(w, h);
  Send(kClientOrderWindow, kMsgApplyColours, 0, 0);
  // Comes after SetSize, because centring uses the frame's current size.
  PlaceClickOrderWindow(frame);
  return frame;
}

namespace {

// The work area of the monitor nearest to a point, in screen pixels.
bool NearestWorkArea(POINT p, RECT& out) {
  const auto monitors = platform::window::GetMonitors();
  if (monitors.empty()) return false;
  long long best = -1;
  for (const auto& m : monitors) {
    // The distance is 0 inside the monitor. The right edge is exclusive: on a monitor from 0 to
    // 1920, x = 1919 gives 0, 1920 gives 1 and 1930 gives 11. The 64-bit type keeps the squares
    // from overflowing.
    const long long dx = p.x < m.monitor.left ? m.monitor.left - p.x : p.x >= m.monitor.right ? p.x - m.monitor.right + 1 : 0;
    const long long dy = p.y < m.monitor.top ? m.monitor.top - p.y : p.y >= m.monitor.bottom ? p.y - m.monitor.bottom + 1 : 0;
    const long long d = dx * dx + dy * dy;
    // A strict comparison keeps the first monitor when two are equally near; -1 means none has
    // been measured yet.
    if (best < 0 || d < best) {
      best = d;
      out = m.work;
    }
  }
  return true;
}

bool Intersects(const RECT& a, const RECT& b) {
  // Rectangles that only share an edge do not intersect: one ending at 100 and one starting at 100
  // give false.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void MouseLogic::PlaceClickOrderWindow(korvane::IBaseFrm* frame) {
  if (frame == nullptr) return;
  int fw = 0, fh = 0;
  frame->GetSize(&fw, &fh);
  int x = 0, y = 0;
  if (Byte(GetMouseConfig().GetBlock0(), block0::kSaveClickTraderPos) != 0 && ReadWndPos("Xpos", x, "Ypos", y)) {
    RECT work{};
    // A saved position is used only if part of this top strip lies in the work area. With a width
    // of 1110 and x = -1100 the strip ends at -15, off a single monitor starting at 0, so the
    // window is centred instead.
    const RECT title{x, y, x + fw - 25, y + 25};
    if (NearestWorkArea(POINT{x, y}, work) && Intersects(title, work) && std::abs(x) <= 30000 &&
        std::abs(y) <= 30000) {
      frame->SetPos(x, y);
      return;
    }
  }
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  if (main == nullptr) return;
  // Restored first, so that the position and size read below are those of the visible main window.
  if (main->IsMin()) main->ShowRestore();
  int mx = 0, my = 0;
  unsigned mw = 0, mh = 0;
  main->GetPos(mx, my);
  main->GetSize(mw, mh);
  const int mainW = static_cast<int>(mw), mainH = static_cast<int>(mh);
  // Each axis is handled on its own. A 1110 wide frame over a 1920 wide main window starts 405
  // pixels in; a frame at least as wide starts at the main window's left edge, not beyond it.
  frame->SetPos(fw < mainW ? mx + (mainW - fw) / 2 : mx, fh < mainH ? my + (mainH - fh) / 2 : my);
}

void MouseLogic::ShowClickOrderWindow() {
  korvane::IBaseFrm* frame = GetClickOrderWindow();
  if (frame == nullptr) return;
  const bool saved = Byte(GetMouseConfig().GetBlock0(), block0::kSaveClickTraderPos) != 0;
  // With position saving on, the window is placed at the first showing only and later stays where
  // it was left. With saving off, it is centred again each time. The setting is read on every
  // call, so a change counts from the next showing.
  if (!saved || firstShowing_) {
    PlaceClickOrderWindow(frame);
    firstShowing_ = false;
  }
  frame->Show();
}

// ---- Posted messages -------------------------------------------------------------

void MouseLogic::OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) {
  switch (msg) {
    case kMsgUsersChanged:
      // The container is refreshed before anyone is told, so that windows reacting to the message
      // read the new state.
      GetMouseContainer().Refresh();
      PostToWindow(kMsgUsersChanged, 0, 0);
      for (int id : {kClientGridOrder, kClientSelfOrder, kClientHorzOrder}) Notify(id, kMsgUsersChanged, 0, 0);
      break;
    case kMsgGroupsChanged:
    case kMsgRightsChanged:
      GetMouseContainer().Refresh();
      PostToWindow(static_cast<int>(msg), 0, 0);
      // The grid windows' titles refill their account choosers.
      Notify(kClientGridOrder, static_cast<int>(msg), 0, 0);
      break;
    case kMsgDataReady:
      // Called for its side effect: the window is built now and stays hidden until
      // ShowClickOrderWindow.
      GetClickOrderWindow();
      break;
    case kMsgPluginOrderReply:
      GetPluginOrders().HandleReply(static_cast<std::uint32_t>(l));
      break;
    case kMsgDeliverNotices: {
      std::vector<Notice> notices;
      {
        std::lock_guard<std::mutex> guard(noticeLock_);
        // Emptying the queue under the lock makes the next Notify post a fresh message. Delivery
        // then runs without noticeLock_, so other threads can go on queueing.
        notices.swap(notices_);
      }
      for (const Notice& n : notices) DeliverNotice(n);
      break;
    }
    case kMsgBlock0Changed:
      // Posted here from ClientLink's thread; the panels are reached from the UI thread.
      PostToWindow(kMsgBlock0Changed, 0, 0);
      Notify(kClientHorzOrder, kMsgBlock0Changed, 0, 0);
      break;
    default:
      (void)w;
      (void)l;
      break;
  }
}

void MouseLogic::ResetForTest() {
  korvane::IBaseFrm* window = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    window = orderWindow_;
    // Cleared before Destroy, so anything that runs during the destruction finds no window to post
    // to.
    orderWindow_ = nullptr;
  }
  if (window != nullptr) window->Destroy();
  {
    std::lock_guard<std::mutex> notices(noticeLock_);
    notices_.clear();
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The serial and page id counters are not reset, so values kept from before match nothing
  // registered later.
  regs_.clear();
  pages_.clear();
  firstShowing_ = true;
  orderParams_.clear();
  pendingPages_.clear();
  pendingPanels_.clear();
  currentUser = nullptr;
}

// ---- Helpers of the panels ---------------------------------------------------------

void PassRecordToPanel(const TAccountChoice* choice, korvane::kit::baseproc* sink, bool force) {
  if (sink == nullptr) return;
  std::uint8_t block[kBlock0Size] = {};
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  // Read from ClientLink, not from MouseConfig's copy. Without ClientLink the block stays zero,
  // which counts as a single-account list.
  if (link != nullptr) link->GetConfigBlock(0, block);
  const std::uint8_t multi = block[block0::kMultiAccountList];
  sink->OnMessage(kMsgMultiAccount, 0, multi);
  // With the multi-account list on, the panel gets the choice only when forced. The mode is sent
  // first, so the panel already knows it when the account arrives.
  if (force || multi == 0) sink->OnMessage(kMsgAccount, 0, reinterpret_cast<std::int64_t>(choice));
}

void SendShowLoginCommand() {
  MouseLogic& logic = GetMouseLogic();
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  // Without a registered order window client there is no sender to name on the bus, so nothing is
  // sent.
  if (shell == nullptr || !logic.HasClient(kClientOrderWindow)) return;
  // Client 0 is on the bus with its sink as the window.
  shell->SendCommand(logic.OrderWindowSink(), "ClickTrader", "ShowLoginDesk", "");
}

}  // namespace clicktrader
