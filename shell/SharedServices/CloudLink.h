// SharedServices' service link to the order cloud ([Cloud] Address, Port,
// ServiceKey of SharedServices.pub), over TLS: it logs in with the service
// key, keeps the link up (connecting again after a loss) and hands the
// cloud the requests it works for SharedServices (server stops, condition
// orders, spread orders and their actions). The cloud takes them only for
// users whose cloud session is logged in; its answers are reported to the
// owner, and so is each state of a spread order it holds (all of them again
// at each login, before the login's answer). The key is never logged.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/SharedServicesApi.h>

#include "CloudTls.h"

namespace standin {

class CloudLink {
 public:
  using LogFn = std::function<void(const std::string&)>;
  // An answer of the cloud: the request's number, its code (0 taken) and text (GBK).
  using AnswerFn = std::function<void(std::uint32_t request, std::int32_t code, const std::string& text)>;

  // A spread order record as the cloud holds it now (on the link's thread).
  using SpreadFn = std::function<void(const korvane::TSpreadOrderRecord& record)>;
  // The link is up and every spread order the cloud holds has been told.
  using ListedFn = std::function<void()>;
  // A leg order the cloud placed for a spread order: the order's id, the
  // leg (0-3) and the order's number in the leg's account (on the link's thread).
  using LegOrderFn = std::function<void(std::uint32_t id, int leg, const std::string& orderNumber)>;

  CloudLink(std::string host, int port, std::string key, LogFn log, AnswerFn answer = nullptr);
  // Set before Start.
  void OnSpreadOrders(SpreadFn spread, ListedFn listed, LegOrderFn legOrder = nullptr) {
    spread_ = std::move(spread);
    listed_ = std::move(listed);
    legOrder_ = std::move(legOrder);
  }
  ~CloudLink();
  // Starts the link's thread; nothing without an address, port and key.
  void Start();
  void Stop();
  // Whether the cloud took the key on the link that is up now.
  bool Up() const { return up_.load(); }
  // The request's number, or 0 while the link is not up (logged).
  std::uint32_t ServerStop(const korvane::ServerStopReq& stop);
  // An opening order (its 325-byte request) and the 72-byte stop part it
  // came with: the request's number, or 0 while the link is not up.
  std::uint32_t ConditionOrder(const void* order325, const void* stops72);
  // A spread order for the cloud to hold under its id, and the actions on
  // it: 'C' cancel, 'S' suspend, 'R' resume, 'M' a new trigger price (and
  // quantity, when not 0). The request's number, or 0 while the link is
  // not up.
  std::uint32_t SpreadOrder(const korvane::TSpreadOrderRecord& record);
  std::uint32_t SpreadAction(std::uint32_t id, char action, double price = 0, std::uint32_t quantity = 0);

 private:
  void Run();
  bool Session();  // one link: false when it ended
  bool WriteFrame(std::uint16_t id, const std::vector<std::uint8_t>& record);
  std::uint32_t Request(std::uint16_t id, const void* body, std::size_t size, const void* more, std::size_t moreSize,
                        const char* what);

  const std::string host_;
  const int port_;
  std::string key_;
  LogFn log_;
  AnswerFn answer_;
  SpreadFn spread_;
  ListedFn listed_;
  LegOrderFn legOrder_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> up_{false};
  std::atomic<std::uint32_t> nextRequest_{1};
  bool failing_ = false;  // the last try failed (logged once); the link thread's
  std::thread thread_;
  std::mutex waitLock_;
  std::condition_variable wait_;
  std::mutex ioLock_;  // guards link_ and every write
  cloudtls::Connection link_;
};

}  // namespace standin
