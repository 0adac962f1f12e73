// The UI-thread relay: carries a copied block of bytes from any thread to
// one receiver, or to every receiver, on the UI thread. Receivers implement
// IMsgCtrl, register in their constructors and remove themselves in their
// destructors. A block is delivered only to the registration it was posted
// for: a receiver removed (and a new one registered at the same address)
// before delivery gets nothing, and the block is freed.
//
// QBaseCtrl is the base of every QuoteBoard control, with the coordinate
// helpers they share.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "korvane/VornLib.h"

namespace quoteboard {

class IMsgCtrl {
 public:
  // The block is valid only during the call.
  virtual void OnMessage(unsigned int id, const void* block) = 0;

 protected:
  ~IMsgCtrl() = default;
};

class QBaseCtrl : public VLCtrl {
 public:
  // Lays out the control's parts after a size change.
  virtual void OnResized() {}
};

// Adds the control's form position (truncated) and the form's screen
// position to x, y; false, after the first step, without an owner form.
bool CtrlToScreen(VLCtrl* ctrl, int& x, int& y);
// The inverse; false, after the first step, without an owner form.
bool ScreenToCtrl(VLCtrl* ctrl, POINT& pt);
// Sets the size and calls OnResized, also when the size did not change.
void SetCtrlSize(QBaseCtrl* ctrl, float width, float height);

class QMsgFrom : public VLForm {
 public:
  QMsgFrom();
  ~QMsgFrom() override;

  void AddReceiver(IMsgCtrl* receiver);     // UI thread
  void RemoveReceiver(IMsgCtrl* receiver);  // UI thread; every registration of it
  // Any thread. False when the toolkit refuses the post (the copy is freed
  // then). A receiver that is not registered gets nothing: true, nothing
  // queued. A null receiver: posted and freed on the UI thread.
  bool PostMsg(unsigned int id, IMsgCtrl* receiver, const void* source, std::uint32_t length);
  // Any thread: one copy for each registration at the moment of the call.
  bool Broadcast(unsigned int id, const void* source, std::uint32_t length);

  std::size_t PendingCount() const;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  struct Registration {
    IMsgCtrl* receiver;
    std::uint64_t generation;
  };
  struct Block {
    std::uint64_t generation;  // the registration it is for; 0 none
    std::vector<unsigned char> bytes;
  };
  bool Queue(unsigned int id, IMsgCtrl* receiver, std::uint64_t generation, const void* source,
             std::uint32_t length);

  mutable std::mutex lock_;  // guards everything below
  std::vector<Registration> receivers_;
  std::map<std::uint64_t, std::unique_ptr<Block>> pending_;
  std::uint64_t nextGeneration_ = 1;
  std::uint64_t nextBlock_ = 1;
};

// The plug-in-wide relay. Posts racing its end find no relay and are
// dropped (false).
void CreateRelay();
void DestroyRelay();
QMsgFrom* Relay();  // UI thread
bool RelayPost(unsigned int id, IMsgCtrl* receiver, const void* source, std::uint32_t length);
bool RelayBroadcast(unsigned int id, const void* source, std::uint32_t length);
void RelayAddReceiver(IMsgCtrl* receiver);
void RelayRemoveReceiver(IMsgCtrl* receiver);

}  // namespace quoteboard
