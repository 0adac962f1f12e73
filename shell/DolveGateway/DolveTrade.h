// DolveGateway's adapter: the cloud session of one user. Made by the hub
// under (user, CloudSign) at the main session's ready, it logs in to the
// order cloud at CloudAddress:CloudPort over TLS and holds the user's
// condition and timed orders there (request types 3, 4, 5, 22, 23), its
// spread orders (36, 37) and strategy orders (42-44). It
// reports no session events of its own: the result of its login is event
// 80 with a copy of the main login, the end of its link event 81, and each
// change of a held order one OnOrder. Every report leaves its link thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RawTradeApi.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace dolve {

class DolveTrade final : public gateway::RawTradeApi {
 public:
  DolveTrade();
  ~DolveTrade() override;

  int Open(const korvane::TLogin* login) override;
  int Close(int reason) override;
  int InsertOrder(korvane::TOrder* order, std::uint32_t orderId) override;
  int ModifyOrder(const korvane::TOrderModify* modify) override;
  int CancelOrder(std::uint32_t orderId) override;
  int SuspendOrder(std::uint32_t orderId) override;
  int ResumeOrder(std::uint32_t orderId) override;
  int Request38(const void* request) override;
  int InsertExt1(korvane::TExt1Record* record, std::uint32_t recordId) override;
  int CancelExt1(std::uint32_t recordId) override;
  int InsertExt2(korvane::TExt2Record* record, std::uint32_t recordId) override;
  int ActionExt2(const korvane::TExt2Action* action) override;
  int Request44(const korvane::TRequest44* request) override;

  // The run that the hub's order ids of this process belong to.
  static std::uint32_t Run();

 private:
  enum State : int { kIdle, kConnecting, kLoggedIn, kEnding };
  void Link();
  bool Connect(std::string* error);
  bool Write(const std::vector<std::uint8_t>& frame);
  void Report(const std::vector<std::uint8_t>& record);
  void ReportExt1(const std::vector<std::uint8_t>& record);
  void ReportExt2(std::uint16_t id, const std::vector<std::uint8_t>& record);
  void Announce(int code, char cloud, int result, const std::string& text);
  int SendOrderId(std::uint16_t id, std::uint32_t orderId);
  void EndLink();

  std::atomic<int> state_{kIdle};
  std::atomic<bool> closing_{false};
  std::atomic<bool> destroying_{false};
  std::thread link_;
  std::mutex openLock_;  // one Open at a time
  korvane::TLogin main_{};  // the main session's login as the hub handed it (secrets wiped once used)
  std::mutex ioLock_;       // guards fd_, ssl_ and the writes
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::atomic<bool> loggedRequest38_{false};
};

}  // namespace dolve
