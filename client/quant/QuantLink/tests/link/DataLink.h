// ClientLink as QuantLink's strategy data sees it, for the units' cases:
// reference data and accounts come from the shared fake it wraps; what
// QuantLink asks of ClientLink (subscriptions, queries, orders, common-UI
// notices) is kept in order, each request numbered from 1000; and the
// receivers QuantLink registers are called from a thread of this link's
// own, as ClientLink's readers call them.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QuantLinkLinkStubs.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace qltest {

class DataLink final : public korvane::stubs::IClientLinkStub {
 public:
  explicit DataLink(korvane::IClientLink* inner);
  ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  // One call: its name and arguments ("QrySnapshots X", "QryMoney U1|S|CNY",
  // "InsertOrder <357 bytes in hex>" ...) and the request number given.
  struct Call {
    std::string op;
    std::string args;
    std::uint32_t request = 0;
  };
  std::vector<Call> Calls() const;
  std::vector<Call> CallsOf(const std::string& op) const;
  std::vector<std::string> CommonUIBlocks() const;
  // A virtual contract and its real one; a spread text and ClientLink's code.
  void SetVirtual(const std::string& contract, const std::string& real);
  void SetSpread(const std::string& text, const std::string& code);
  // Runs inside InsertOrder before it returns (an answer may beat the number).
  void OnInsert(std::function<void(std::uint32_t request)> hook);
  // Runs inside each numbered query (QryHisQuote, QryOrder, QryMatch,
  // QryPosition, QryExchangeState, QryCalcParam) before it returns, with the
  // query's name and number.
  void OnQuery(std::function<void(const std::string& op, std::uint32_t request)> hook);
  // fn with the registered receivers, on the link's thread; waited for.
  void Push(const std::function<void()>& fn);
  // As Push, but not waited for: ready once fn has run.
  std::future<void> Post(const std::function<void()>& fn);
  korvane::ISwtTradeSpi* Trade() const;
  korvane::IClientEventSpi* Events() const;
  korvane::ISwtQuoteSpi* Quotes() const;

  // ---- IClientLink ----
  int RegisterSpi(int category, void* spi) override;
  int UnregisterSpi(int category, void* spi) override;
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override;
  int GetContractCodeInfo(const char* code, char* out101) override;
  int GetTimeSegmentCount(const char* commodity, std::uint32_t date) override;
  const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                              int* flag) override;
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) override;
  int GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) override;
  const korvane::TContractEntry* FindSpreadContract(const char* text) override;
  const void* GetUserRecord(const char* user) override;
  int BroadcastCommonUI(std::uint64_t value) override;
  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;
  int UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi* spi) override;
  int QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override;
  int UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi* spi) override;
  int QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;
  int QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;
  int QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;
  int QryExchangeState(const char* sign, std::uint32_t* requestId) override;
  int QryMoney(const char* user, const char* sign, const char* currency) override;
  int QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override;
  int InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) override;
  int ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) override;
  int CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) override;

 private:
  std::uint32_t Keep(const std::string& op, const std::string& args);
  // Keep, then the query hook.
  std::uint32_t Query(const std::string& op, const std::string& args);
  void Run();

  korvane::IClientLink* inner_;
  mutable std::mutex lock_;
  std::vector<Call> calls_;
  std::vector<std::string> blocks_;
  std::uint32_t next_ = 1000;
  std::map<int, std::vector<void*>> spis_;
  korvane::ISwtQuoteSpi* quotes_ = nullptr;
  std::map<std::string, std::string> virtuals_;
  std::map<std::string, std::unique_ptr<korvane::TContractEntry>> spreads_;
  std::function<void(std::uint32_t)> insertHook_;
  std::function<void(const std::string&, std::uint32_t)> queryHook_;

  std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qltest
