// QuantDesk's hidden message form: the UI-thread poster of the running
// client. A post copies its data and queues it on the form's window; the
// UI thread hands it to its receiver when that is still registered, then
// frees the copy. A refused post frees its copy at once (logged once).
#pragma once
#include <mutex>
#include <set>

#include "MsgPoster.h"
#include "korvane/VornLib.h"

namespace quantdesk {

class MessageForm final : public VLForm, public IMsgPoster {
 public:
  MessageForm();
  ~MessageForm() override;

  void AddReceiver(IMsgCtrl* receiver) override;
  void RemoveReceiver(IMsgCtrl* receiver) override;
  bool PostToUi(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length) override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  struct Post;
  std::mutex lock_;  // guards receivers_, pending_ and refusedLogged_
  std::set<IMsgCtrl*> receivers_;
  std::set<Post*> pending_;
  bool refusedLogged_ = false;
};

}  // namespace quantdesk
