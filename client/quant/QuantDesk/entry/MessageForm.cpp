#include "MessageForm.h"

#include <cstring>
#include <vector>

#include "StrategyManager.h"

namespace quantdesk {

namespace {
constexpr unsigned kPostMessage = 0x7A51;
}

struct MessageForm::Post {
  unsigned id;
  IMsgCtrl* receiver;
  std::vector<char> bytes;
  bool hasData;
};

MessageForm::MessageForm() : VLForm(nullptr) {}

MessageForm::~MessageForm() {
  std::lock_guard<std::mutex> lock(lock_);
  for (Post* p : pending_) delete p;
  pending_.clear();
}

void MessageForm::AddReceiver(IMsgCtrl* receiver) {
  std::lock_guard<std::mutex> lock(lock_);
  receivers_.insert(receiver);
}

void MessageForm::RemoveReceiver(IMsgCtrl* receiver) {
  std::lock_guard<std::mutex> lock(lock_);
  receivers_.erase(receiver);
}

bool MessageForm::PostToUi(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length) {
  auto* post = new Post{id, receiver, {}, data != nullptr};
  if (data && length) post->bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  {
    std::lock_guard<std::mutex> lock(lock_);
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

void MessageForm::OnUserMsg(unsigned int id, uint64_t p1, uint64_t) {
  if (id != kPostMessage) return;
  auto* post = reinterpret_cast<Post*>(static_cast<intptr_t>(p1));
  bool deliver = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (pending_.erase(post) == 0) return;  // not one of ours
    deliver = receivers_.count(post->receiver) != 0;
  }
  if (deliver) post->receiver->OnMessage(post->id, post->hasData ? post->bytes.data() : nullptr);
  delete post;
}

}  // namespace quantdesk
