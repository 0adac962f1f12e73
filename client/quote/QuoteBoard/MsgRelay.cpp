/*
 * Hands messages to receivers through a form's user messages. The payload is copied and parked in
 * pending_ under a number, that number is posted, and OnUserMsg takes the copy out and calls the
 * receiver if its registration still stands. The free functions work on one shared relay: without
 * it, posts return false and registrations do nothing. lock_ guards the parked copies and the
 * registrations, g_relayLock the pointer to the relay.
 */
#include "MsgRelay.h"

#include <algorithm>
#include <cstring>
#include <shared_mutex>

#include "BoardLog.h"

namespace quoteboard {

// Each offset is cut to a whole number by itself, 10.7 adding 10, and ScreenToCtrl subtracts the
// same whole numbers, so the two undo each other. Without a form the result is false, but the
// control's own offset has already been added.
bool CtrlToScreen(VLCtrl* ctrl, int& x, int& y) {
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  x += static_cast<int>(fx);
  y += static_cast<int>(fy);
  VLForm* form = ctrl->GetOwnerForm();
  if (!form) return false;
  int sx = 0, sy = 0;
  form->GetPos(sx, sy);
  x += sx;
  y += sy;
  return true;
}

bool ScreenToCtrl(VLCtrl* ctrl, POINT& pt) {
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  pt.x -= static_cast<int>(fx);
  pt.y -= static_cast<int>(fy);
  VLForm* form = ctrl->GetOwnerForm();
  if (!form) return false;
  int sx = 0, sy = 0;
  form->GetPos(sx, sy);
  pt.x -= sx;
  pt.y -= sy;
  return true;
}

// The size is set first so that OnResized runs with the new one in place.
void SetCtrlSize(QBaseCtrl* ctrl, float width, float height) {
  ctrl->SetSize(width, height);
  ctrl->OnResized();
}

QMsgFrom::QMsgFrom() : VLForm(nullptr) {}

QMsgFrom::~QMsgFrom() {
  std::lock_guard<std::mutex> guard(lock_);
  pending_.clear();
}

// Each registration gets a fresh number. If an address registered as 4 is removed and registered
// again as 5, messages queued for 4 are dropped instead of reaching the new object. Duplicates are
// not filtered: a receiver added twice gets each broadcast twice.
void QMsgFrom::AddReceiver(IMsgCtrl* receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  receivers_.push_back({receiver, nextGeneration_++});
}

// Removes every registration of the receiver; messages already queued for it are discarded when
// they arrive.
void QMsgFrom::RemoveReceiver(IMsgCtrl* receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  receivers_.erase(std::remove_if(receivers_.begin(), receivers_.end(),
                                  [receiver](const Registration& r) { return r.receiver == receiver; }),
                   receivers_.end());
}

bool QMsgFrom::Queue(unsigned int id, IMsgCtrl* receiver, std::uint64_t generation, const void* source,
                     std::uint32_t length) {
  // The bytes are copied before returning, so the caller may reuse its buffer at once.
  auto block = std::make_unique<Block>();
  block->generation = generation;
  if (length > 0) block->bytes.assign(static_cast<const unsigned char*>(source),
                                      static_cast<const unsigned char*>(source) + length);
  std::uint64_t key;
  {
    // The block must be parked before the post, or the handler could run first and find nothing.
    // The lock ends before posting because OnUserMsg takes it too.
    std::lock_guard<std::mutex> guard(lock_);
    key = nextBlock_++;
    pending_.emplace(key, std::move(block));
  }
  if (PostUserMsg(id, static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(receiver)), static_cast<int64_t>(key)))
    return true;
  // No message will come to collect the block after a failed post, so it is taken back here.
  std::lock_guard<std::mutex> guard(lock_);
  pending_.erase(key);
  return false;
}

bool QMsgFrom::PostMsg(unsigned int id, IMsgCtrl* receiver, const void* source, std::uint32_t length) {
  if (length > 0 && !source) return false;
  std::uint64_t generation = 0;
  if (receiver) {
    std::lock_guard<std::mutex> guard(lock_);
    // The latest registration of that receiver is the one it is for.
    for (const Registration& r : receivers_)
      if (r.receiver == receiver) generation = r.generation;
    if (generation == 0) return true;  // not registered: nobody to deliver to
  }
  return Queue(id, receiver, generation, source, length);
}

bool QMsgFrom::Broadcast(unsigned int id, const void* source, std::uint32_t length) {
  if (length > 0 && !source) return false;
  std::vector<Registration> snapshot;
  {
    // Queue locks the same non-recursive mutex, so the walk runs over a copy with the lock
    // released.
    std::lock_guard<std::mutex> guard(lock_);
    snapshot = receivers_;
  }
  bool all = true;
  // Queue stands left of the && so that one failure does not keep the remaining receivers from
  // being tried.
  for (const Registration& r : snapshot) all = Queue(id, r.receiver, r.generation, source, length) && all;
  return all;
}

std::size_t QMsgFrom::PendingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return pending_.size();
}

void QMsgFrom::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  auto* receiver = reinterpret_cast<IMsgCtrl*>(static_cast<std::uintptr_t>(p1));
  std::unique_ptr<Block> block;
  bool deliver = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = pending_.find(p2);
    if (found == pending_.end()) return;  // not ours: neither freed nor touched
    block = std::move(found->second);
    pending_.erase(found);
    if (receiver) {
      // The pointer is only compared here, not followed, since its object may be gone by now.
      for (const Registration& r : receivers_)
        if (r.receiver == receiver && r.generation == block->generation) deliver = true;
    }
  }
  // Registrations change only on this thread, so the receiver stays while
  // it is called; no lock is held, so it may post or register.
  if (deliver) {
    try {
      // An empty message passes the block's own address, so the pointer is not null but carries no
      // payload. Either pointer is valid only during the call, as the block is freed on return.
      receiver->OnMessage(id, block->bytes.empty() ? static_cast<const void*>(block.get()) : block->bytes.data());
    } catch (const std::exception& e) {
      LogOnce("relay-exception", "QuoteBoard relay: message %u: %s", id, e.what());
    }
  }
}

// ---- The plug-in-wide relay --------------------------------------------------

namespace {
std::shared_mutex g_relayLock;  // guards g_relay; posters hold it shared
QMsgFrom* g_relay = nullptr;
}  // namespace

void CreateRelay() {
  auto* relay = new QMsgFrom();
  std::unique_lock<std::shared_mutex> guard(g_relayLock);
  // A repeated call keeps the existing relay with its registrations and discards the new one.
  if (g_relay) {
    delete relay;
    return;
  }
  g_relay = relay;
}

void DestroyRelay() {
  QMsgFrom* relay;
  {
    // The exclusive lock waits for posts in progress, and later ones find null. Deletion follows
    // outside the lock, so the destructor does not hold up other callers.
    std::unique_lock<std::shared_mutex> guard(g_relayLock);
    relay = g_relay;
    g_relay = nullptr;
  }
  delete relay;
}

QMsgFrom* Relay() {
  std::shared_lock<std::shared_mutex> guard(g_relayLock);
  return g_relay;
}

bool RelayPost(unsigned int id, IMsgCtrl* receiver, const void* source, std::uint32_t length) {
  // Held for the whole post, so DestroyRelay cannot delete the relay in the middle of it.
  std::shared_lock<std::shared_mutex> guard(g_relayLock);
  return g_relay && g_relay->PostMsg(id, receiver, source, length);
}

bool RelayBroadcast(unsigned int id, const void* source, std::uint32_t length) {
  std::shared_lock<std::shared_mutex> guard(g_relayLock);
  return g_relay && g_relay->Broadcast(id, source, length);
}

void RelayAddReceiver(IMsgCtrl* receiver) {
  if (QMsgFrom* relay = Relay()) relay->AddReceiver(receiver);
}

void RelayRemoveReceiver(IMsgCtrl* receiver) {
  if (QMsgFrom* relay = Relay()) relay->RemoveReceiver(receiver);
}

}  // namespace quoteboard
