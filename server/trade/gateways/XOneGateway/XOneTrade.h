// XOneTrade: XOneGateway's adapter over the X-One trader API, one object per
// login. Its bases in order: the skeleton's RawTradeApi (the 62 slots the hub
// calls), the API's callback interface, the timer callback and IXOneQry (the
// queries its one-worker pool runs). After the 62 slots come four of its own:
// the for-quote reply handler, the ready-only error report (two slots) and
// the trace hook of the push processors.
//
// Threads: the hub's (IRawTradeApi), the X-One library's callback thread,
// the 250 ms timer and the query worker. The request counter is atomic; the
// commodity memory, the open-quantity ledger and the own-session keys have
// a lock each; the error report, the order reply and the logging take none
// of their own (the order reply writes the hub's order under the hub's data
// lock).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "GatewayThreads.h"
#include "RawTradeApi.h"
#include "korvane/TradeApi.h"
#include "xone/Contract.h"
#include "xone/Keys.h"
#include "xone/Text.h"
#include "xone/XOneTraderApi.h"

namespace xone {

using XOneTradePlatform::CThostFtdcRspInfoField;

// The queries and connection steps the pool runs, in interface order.
class IXOneQry {
 public:
  virtual int ReportDisconnect() = 0;                                            // 0
  virtual int Authenticate() = 0;                                                // 1
  virtual int SubmitTerminalInfo() = 0;                                          // 2
  virtual int UserLogin() = 0;                                                   // 3
  virtual int Reopen(int kind) = 0;                                              // 4
  virtual int QrySettlementConfirm() = 0;                                        // 5
  virtual int ConfirmSettlement() = 0;                                           // 6
  virtual int QryInvestor() = 0;                                                 // 7
  virtual int QryProduct() = 0;                                                  // 8
  virtual int QryProductGroup() = 0;                                             // 9
  virtual int QryInstrument() = 0;                                               // 10
  virtual int QryContractBank() = 0;                                             // 11
  virtual int QryAccountRegister() = 0;                                          // 12
  virtual int QryNotice() = 0;                                                   // 13
  virtual int QryCommission(const char* name, const char* data, const char* contract, char flag, int retry) = 0;  // 14
  virtual int QryMargin(const char* name, const char* data, const char* contract, char flag, int retry) = 0;      // 15
  virtual int QryFunds() = 0;                                                    // 16
  virtual int QryPositionDetail(const char* contract) = 0;                       // 17
  virtual int QryDepthQuote(const char* exchange, const char* contract) = 0;     // 18
  virtual int QrySettlementInfo(const char* account, const char* tradingDay, int requestId) = 0;  // 19
  virtual int QryVerificationToken() = 0;                                        // 20
  virtual int QryCombPositionDetail(const char* account) = 0;                    // 21
  virtual int QryCancelAutoExec(const char* account) = 0;                        // 22

 protected:
  ~IXOneQry() = default;
};

// One queued query: its kind names the IXOneQry operation it runs.
struct XOneQryTask {
  IXOneQry* target = nullptr;
  int32_t kind = 0;
  char name[21] = {};
  char data[11] = {};
  char text[81] = {};
  char flag = 'N';
  int32_t number = -1;
  // Runs the kind's operation; false for a kind that runs nothing.
  bool Run();
};

class XOneTrade : public gateway::RawTradeApi,
                  public XOneTradePlatform::CThostFtdcTraderSpi,
                  public gateway::IThreadTimer,
                  public IXOneQry {
 public:
  static constexpr const char* kSource = "xone_trade";

  XOneTrade();
  ~XOneTrade() override;
  // A new adapter on zero-filled memory (as every X-One adapter is made).
  static XOneTrade* Create();

  // Own slots after the 62 of RawTradeApi; no code of the adapter calls them.
  // 62: a for-quote reply reaches the hub's request-for-quote order.
  virtual void OnForQuoteReply(const XOneTradePlatform::CThostFtdcOrderField* record,
                               const CThostFtdcRspInfoField* info);
  // 63, 64: the error report while the login is ready.
  virtual void OnReadyError(const void* record, const CThostFtdcRspInfoField* info);
  virtual void OnReadyError2(const void* record, const CThostFtdcRspInfoField* info);
  // 65: called first by every push processor.
  virtual void Trace(int kind, const void* record);

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // IXOneQry
  int ReportDisconnect() override { return NotBuilt("disconnection report"); }
  int Authenticate() override { return NotBuilt("authentication"); }
  int SubmitTerminalInfo() override { return NotBuilt("terminal information"); }
  int UserLogin() override { return NotBuilt("login"); }
  int Reopen(int) override { return NotBuilt("reopen"); }
  int QrySettlementConfirm() override { return NotBuilt("settlement-confirm query"); }
  int ConfirmSettlement() override { return NotBuilt("settlement confirmation"); }
  int QryInvestor() override { return NotBuilt("investor query"); }
  int QryProduct() override { return NotBuilt("product query"); }
  int QryProductGroup() override { return NotBuilt("product-group query"); }
  int QryInstrument() override { return NotBuilt("instrument query"); }
  int QryContractBank() override { return NotBuilt("contract-bank query"); }
  int QryAccountRegister() override { return NotBuilt("bank-account register query"); }
  int QryNotice() override { return NotBuilt("notice query"); }
  int QryCommission(const char*, const char*, const char*, char, int) override { return NotBuilt("commission query"); }
  int QryMargin(const char*, const char*, const char*, char, int) override { return NotBuilt("margin query"); }
  int QryFunds() override { return NotBuilt("funds query"); }
  int QryPositionDetail(const char*) override { return NotBuilt("position-detail query"); }
  int QryDepthQuote(const char*, const char*) override { return NotBuilt("depth-quote query"); }
  int QrySettlementInfo(const char*, const char*, int) override { return NotBuilt("settlement-statement query"); }
  int QryVerificationToken() override { return NotBuilt("verification-token query"); }
  int QryCombPositionDetail(const char*) override { return NotBuilt("combination position-detail query"); }
  int QryCancelAutoExec(const char*) override { return NotBuilt("cancel-automatic-exercise query"); }

  // Shared adapter services.
  // Writes one error line when the condition holds; returns the condition.
  bool LogIf(bool condition, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void LogText(const char* text);
  // The error map's text of a code in the language's code page; "" when absent.
  std::string ErrorMapText(int code) const;
  // One OnError of that kind for a response with an error other than 0 and
  // 2049; converted says the message is already in the language's page.
  void ReportError(const CThostFtdcRspInfoField* info, int kind, bool converted = false);
  // The order reply: the hub order's error and state, then one OnOrder.
  void on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isResponse, char state);
  // The number of the next API request; taking one is indivisible.
  int32_t NextRequestId();
  // The open quantity of the record's contract and side before the record;
  // mode 'T' only reads.
  int32_t OpenQty(const korvane::TOrderInsert& record, char mode);
  // Queues one query on the pool.
  bool AddQueryTask(int kind, const char* data = "", const char* name = "", const char* text = "",
                    char flag = 'N', int number = -1);

  // The contract mapping with this adapter's commodity memory and log.
  std::string contract_to_api(const korvane::TOrderInsert& record, char direction) const;
  std::string contract_head_to_api(const korvane::TLegSignKey& head, char direction) const;
  bool contract_to_local(std::string_view apiExchange, std::string_view code, korvane::TContractSignKey& record);
  void code_to_local(std::string_view apiExchange, std::string_view code, korvane::TLegSignKey& record);
  std::string exchange_of_commodity(const std::string& letters) const { return exchanges_.Get(letters); }
  // The session caches of the mapping, emptied whenever the API object goes.
  void ClearSessionCaches();

  const std::string& error_map_path() const { return error_map_path_; }
  bool Ready() const { return login_status() == korvane::kTipReady; }
  // The adapter's own front and session keys (the login fills them, the
  // order and fill returns read them).
  void AddOwnSession(int front, unsigned session);
  bool IsOwnSession(const std::string& key);
  // The hub order of an X-One order-like record (FrontID, SessionID).
  template <class Record>
  korvane::TOrder* FindHubOrder(const Record& record, std::string_view orderRef, std::string_view localId,
                                std::string_view traderId, char kind) {
    return xone::FindHubOrder(
        trade_data(), [this](const std::string& key) { return IsOwnSession(key); }, login_.Sign, record, orderRef,
        localId, traderId, kind);
  }

 private:
  int NotBuilt(const char* what);

  XOneTradePlatform::CThostFtdcTraderApi* api_ = nullptr;
  std::string error_map_path_;
  std::atomic<int32_t> next_request_id_{0};
  bool retry_connect_ = true;
  std::mutex open_qty_lock_;  // guards open_qty_
  std::map<std::string, int32_t> open_qty_;
  CommodityExchanges exchanges_;
  std::mutex sessions_lock_;  // guards own_sessions_
  std::set<std::string> own_sessions_;
  std::mutex not_built_lock_;  // guards not_built_
  std::set<std::string> not_built_;
  gateway::MachinePool<XOneQryTask> query_pool_{1, 0, false};
  gateway::BaseSleepThread timer_;
};

}  // namespace xone
