// TVornApiCom2: quote source type 1, the maker's older framed protocol
// ('?' frames: plain, LZO, IDEA, IDEA and LZO) over one TCP link: the
// encrypted handshake, the server's identity answer, the login, contract
// list pages, subscriptions in frames of at most 32 keys, and quote frames
// handed to the owner. Its cipher key and handshake token are settings of
// [VornApiCom2] in config/VornApi.Default.pub.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QuoteFrames.h"
#include "QuoteSource.h"
#include "TcpClient.h"

namespace marketfeed {

inline constexpr const char* kCom2ShippedKey = "Q7m-Lp2+vZ;k8w#R";
inline constexpr const char* kCom2ShippedToken = "korvane-com2";
inline constexpr std::uint32_t kCom2MaxPayload = 131071;
inline constexpr int kCom2HeadSize = 44;

class TVornApiCom2 : public IQuoteApi, private TTcpClient::TNotify {
 public:
  // reconnectSeconds: the reconnect thread's period (5 in the product).
  TVornApiCom2(IVornApiEx* owner, const std::string& serverFolder, int reconnectSeconds = 5);
  ~TVornApiCom2() override;

  int Open(const korvane::TQuoteAddr* address) override;
  int Close(int stop) override;
  int Subscribe(const char (*keys)[101], int n) override;
  int Unsubscribe(const char (*keys)[101], int n) override;
  int RequestContracts(const char* startKey) override;

  const std::string& Token() const { return token_; }
  bool IsConnected() const { return client_.IsConnected(); }

 private:
  void OnConnect(TTcpClient* client) override;
  void OnDisconnect(TTcpClient* client, int reason) override;
  int OnRecv(TTcpClient* client, const char* data, int length) override;

  bool SendFrame(std::uint16_t command, std::uint16_t count, std::uint32_t recordSize, const std::uint8_t* records,
                 char kind = '1');
  int SendKeys(std::uint16_t command, const char (*keys)[101], int n);
  void Dispatch(const std::uint8_t* frame, std::uint32_t length);
  void OnIdentity(const std::uint8_t* payload, std::uint32_t length);
  void StartReconnect();
  void ReconnectLoop();
  int ConnectStored();

  IVornApiEx* owner_;
  int reconnectSeconds_;
  TIdeaKey key_{};
  std::string token_;
  std::mutex addressMutex_;
  korvane::TQuoteAddr address_{};
  std::mutex sendMutex_;  // one frame on the socket at a time
  TTcpClient client_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> identity_{false};
  std::mutex threadMutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread reconnect_;
};

}  // namespace marketfeed
