// The adapter's request layer (ICtpReq), its pool task (CtpQryTask) and the
// two lists the one-second timer drains one entry at a time: the pending
// query list, which keeps a rate or funds query from waiting twice, and the
// keyed store that gives bill queries their own queue.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ctp {

// Every request of the adapter except orders. Operations taking an investor
// or instrument read them from their arguments; the others use the login.
class ICtpReq {
 public:
  virtual int ReportDisconnect() = 0;
  virtual int ReqAuthenticate() = 0;
  virtual int ReqUserLogin() = 0;
  virtual int RecreateApi(int code) = 0;
  virtual int QrySettlementInfoConfirm() = 0;
  virtual int SettlementInfoConfirm() = 0;
  virtual int QryInvestor() = 0;
  virtual int QryProduct() = 0;
  virtual int QryProductGroup() = 0;
  virtual int QryInstrument() = 0;
  virtual int QryContractBank() = 0;
  virtual int QryAccountregister() = 0;
  virtual int QryNotice() = 0;
  virtual int QueryCFMMCTradingAccountToken(const char* investor, const char* broker) = 0;
  virtual int QryInstrumentCommissionRate(const char* investor, const char* instrument, bool retry) = 0;
  virtual int QryInstrumentMarginRate(const char* investor, const char* instrument, char hedge) = 0;
  virtual int QryTradingAccount(const char* investor) = 0;
  virtual int QryInvestorPositionDetail(const char* investor, const char* instrument) = 0;
  virtual int QryDepthMarketData(const char* instrument) = 0;
  virtual int QrySettlementInfo(const char* investor, const char* day, int requestId) = 0;
  virtual int QryInvestorPositionCombineDetail(const char* investor) = 0;
  virtual int QryTradingNotice() = 0;
  virtual int QryInvestorPosition(const char* investor, const char* instrument) = 0;
  // A re-queued request waits this long before it goes again; false when
  // its API object was replaced meanwhile (the task is dropped) or the
  // adapter is going away.
  virtual bool WaitRetry(uint32_t delayMs, uint64_t generation) = 0;

 protected:
  ~ICtpReq() = default;
};

// Task kinds: 0 investor, 1 contract banks, 2 account registrations, 3
// confirmation query, 4 confirmation, 5 products, 6 product groups, 7
// instruments, 8 position details, 9 funds, 10 margin rates, 11 commission
// rates, 12 notices, 13 disconnect report, 14 and 15 API object
// recreation (code 14 when text1 is "tntAuthenticate", else 2), 16 depth,
// 17 settlement bill, 18 combination details, 19 CFMMC token, 20 trading
// notices, 21 positions.
struct CtpQryTask {
  ICtpReq* target = nullptr;
  int kind = 0;
  char text1[21] = {};
  char text2[81] = {};
  char flag = 0;
  int value = 0;
  // A re-queued send: the pause before it and the API object it was made for.
  uint32_t delayMs = 0;
  uint64_t generation = 0;
  bool Run();
};

// A task with its texts filled (cut to their fields).
CtpQryTask make_task(int kind, const std::string& text1 = {}, const std::string& text2 = {}, char flag = 'N',
                     int value = 0);
// The text by which two waiting tasks count as equal (empty: never equal).
std::string task_key(const CtpQryTask& task);

class CtpQueryList {
 public:
  // Appends the task unless an equal one waits; false when dropped. A
  // margin task of an option waits as a task of its underlying.
  bool post_query_task(CtpQryTask task);
  // Stores the task under key unless the key is present; false when dropped.
  bool post_keyed_task(const std::string& key, const CtpQryTask& task);
  std::optional<CtpQryTask> take_keyed();
  std::optional<CtpQryTask> take_pending();
  size_t pending_count();
  size_t keyed_count();
  void Clear();

 private:
  std::mutex pendingLock_;
  std::deque<CtpQryTask> pending_;
  std::mutex keyedLock_;
  std::map<std::string, CtpQryTask> keyed_;
};

// One tick of the timer once the login is ready: the first bill query, else
// the first pending query, else the funds when the counter reached the
// funds period; the funds at least every tenth tick whatever waits.
void drain_one(CtpQueryList& list, std::atomic<int>& counter, int fundsPeriod,
               const std::function<void(const CtpQryTask&)>& queue);

}  // namespace ctp
