// QMsgFrom: QuantDesk's one hidden message form, the UI-thread poster of the
// running client. A post (any thread) copies its data and queues it on the
// form's window; the UI thread hands it to its receiver when that receiver
// is still the one registered when the post was made, then frees the copy.
// A refused post (the toolkit's queue full) frees its copy at once and logs
// once. The receivers are added and removed on the UI thread by their
// owners; a receiver is known by a registration number, never by its
// address alone, so a receiver made later at a freed address gets nothing
// meant for the old one.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "MsgPoster.h"
#include "korvane/VornLib.h"

namespace quantdesk {

class QMsgFrom final : public VLForm, public IMsgPoster {
 public:
  QMsgFrom();
  ~QMsgFrom() override;

  void AddReceiver(IMsgCtrl* receiver) override;
  void RemoveReceiver(IMsgCtrl* receiver) override;
  // Any thread; false when refused (message id below 1024 or the queue
  // full): the copy is freed then.
  bool PostMsg(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length);
  bool PostToUi(unsigned id, IMsgCtrl* receiver, const void* data, std::size_t length) override {
    return PostMsg(id, receiver, data, length);
  }
  // Copies not yet delivered or freed (tests and the shutdown log).
  std::size_t PendingCount() const;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // The form lives until OnPluginFree deletes it.
  char OnCloseQuery() override { return 0; }

 private:
  struct Post;
  mutable std::mutex lock_;  // guards receivers_, nextRegistration_, pending_, refusedLogged_
  std::map<IMsgCtrl*, std::uint64_t> receivers_;  // receiver -> its registration number
  std::uint64_t nextRegistration_ = 1;
  std::set<Post*> pending_;
  bool refusedLogged_ = false;
};

}  // namespace quantdesk
