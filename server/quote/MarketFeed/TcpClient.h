// One TCP connection of the quote source with its own receive thread. The
// owner is told of connects, closes and data through TNotify; it answers how
// many of the offered bytes it consumed, the rest waits in front of the next
// bytes received. The client never reconnects by itself.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "korvane/Thread.h"

namespace marketfeed {

class TTcpClient : public TThread {
 public:
  static constexpr std::uint32_t kBufferSize = 524288;
  static constexpr std::uint32_t kCompactAt = 262144;

  class TNotify {
   public:
    virtual void OnConnect(TTcpClient* client) = 0;
    // 2 lost or failed, 3 replaced by a new Connect.
    virtual void OnDisconnect(TTcpClient* client, int reason) = 0;
    // Bytes consumed (0..length), or negative to drop the link.
    virtual int OnRecv(TTcpClient* client, const char* data, int length) = 0;

   protected:
    ~TNotify() = default;
  };

  TTcpClient();
  ~TTcpClient() override;

  void SetNotify(TNotify* notify) { notify_ = notify; }
  // 0 connected; 1 a socket was still open (or another thread is connecting
  // this client at the moment); 2 no socket; 3 no connection within one
  // second. The address is a numeric IPv4 or IPv6 literal (at most
  // its first 49 characters count).
  int Connect(const char* address, unsigned short port);
  void Disconnect(int reason);
  // length when all bytes went out; otherwise 0, and the link is closed by
  // the receive thread once it has delivered every byte already received
  // (a peer that writes a last notice and then closes is heard out even
  // when a write of ours fails first). Callers on several threads each get
  // their bytes out whole, one after the other.
  int Send(const void* data, int length);
  bool IsConnected() const { return connected_.load(); }
  bool UsedIpv6() const { return ipv6_; }

  void Run() override;

 private:
  // Takes the socket in one step; only the side that got a valid one closes
  // it and reports.
  void Close(int reason, bool notify);
  int ConnectOnce(const char* address, unsigned short port);

  std::atomic<int> socket_{-1};
  std::mutex sendMutex_;  // one sender at a time: a blocked send lets no other in between
  // Shared by the receive thread around poll/recv and by senders around
  // send; Close holds it alone around close(): a socket number is never
  // closed while a thread is using it.
  std::shared_mutex fdGuard_;
  TNotify* notify_ = nullptr;
  std::atomic<bool> connected_{false};
  // The socket a send failed on: the receive thread reads what is left in
  // it without waiting, then closes it.
  std::atomic<int> writeFailed_{-1};
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t consumed_ = 0;
  std::uint32_t filled_ = 0;
  std::atomic<std::uint32_t> generation_{0};  // bumped by every close
  std::atomic<bool> connecting_{false};  // one Connect at a time
  bool ipv6_ = false;
  bool threadStarted_ = false;
};

}  // namespace marketfeed
