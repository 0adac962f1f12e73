/*
 * Carries messages from any thread to receivers on the UI thread. PostMsg copies the data into a
 * Post, records it in pending_ and sends its address through the form's window queue; OnUserMsg
 * takes it out again, delivers it if the registration still matches, and frees it. Whoever removes
 * a Post from pending_ owns it and must delete it.
 */
#include "MessageForm.h"

#include <vector>

#include "StrategyManager.h"

namespace quantdesk {

namespace {
constexpr unsigned kPostMessage = 0x7A51;
}

struct QMsgFrom::Post {
  unsigned id;
  IMsgCtrl* receiver;
  std::uint64_t registration;  // 0: the receiver was not registered when posted
  std::vector<char> bytes;
  bool hasData;
};

QMsgFrom::QMsgFrom() : VLForm(nullptr) {}

QMsgFrom::~QMsgFrom() {
  std::lock_guard<std::mutex> lock(lock_);
  for (Post* p : pending_) delete p;
  pending_.clear();
}

void QMsgFrom::AddReceiver(IMsgCtrl* receiver) {
  if (!receiver) return;
  std::lock_guard<std::mutex> lock(lock_);
  // Adding a receiver again gives it a new number, so posts made under the old one are dropped.
  receivers_[receiver] = nextRegistration_++;
}

void QMsgFrom::RemoveReceiver(IMsgCtrl* receiver) {
  std::lock_guard<std::mutex> lock(lock_);
  receivers_.erase(receiver);
}

std::size_t QMsgFrom::PendingCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return pending_.size();
}

bool QMsgFrom::PostMsg(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length) {
  auto* post = new Post{id, receiver, 0, {}, data != nullptr};
  if (data && length) post->bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  {
    std::lock_guard<std::mutex> lock(lock_);
    const auto it = receivers_.find(receiver);
    if (it != receivers_.end()) post->registration = it->second;
    // Recorded before it is sent, because the UI thread may handle the message before PostUserMsg
    // returns and would ignore an unrecorded address.
    pending_.insert(post);
  }
  if (PostUserMsg(kPostMessage, int64_t(reinterpret_cast<intptr_t>(post)), 0)) return true;
  bool log = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    pending_.erase(post);
    log = !refusedLogged_;
    refusedLogged_ = true;
  }
  delete post;
  if (log) LogLine("QuantDesk: a message to the UI thread was refused (queue full); its data was freed");
  return false;
}

void QMsgFrom::OnUserMsg(unsigned int id, uint64_t p1, uint64_t) {
  if (id != kPostMessage) return;
  auto* post = reinterpret_cast<Post*>(static_cast<intptr_t>(p1));
  bool deliver = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The address is looked up before it is dereferenced.
    if (pending_.erase(post) == 0) return;  // not one of ours
    const auto it = receivers_.find(post->receiver);
    // A receiver posted to as number 3, then replaced by another at the same address with number
    // 4, gets nothing.
    deliver = post->registration != 0 && it != receivers_.end() && it->second == post->registration;
  }
  // Called without the lock, so the receiver may post or unregister from inside OnMessage. The
  // data is gone once the call returns.
  if (deliver) post->receiver->OnMessage(post->id, post->hasData ? post->bytes.data() : nullptr);
  delete post;
}

}  // namespace quantdesk
