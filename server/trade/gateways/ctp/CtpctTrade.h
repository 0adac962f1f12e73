// CtpctTrade, the CTP futures adapter of CtpV6Gateway and CtpGateway: one
// object per broker session, driven by the hub through IRawTradeApi and
// answering through IRawTradeSpi. The broker library's callbacks arrive on
// its own thread; queued work runs on the one-worker query pool, periodic
// work on the one-second timer thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

#include "CtpContract.h"
#include "GatewayThreads.h"
#include "RawTradeApi.h"
#include "ctp/CtpTraderApi.h"

namespace ctp {

using korvane::IRawTradeSpi;
using korvane::TLogin;

// What tells the two builds apart.
struct CtpBuild {
  bool v6 = true;                 // CtpV6Gateway: SM login, certificate states, 4109 counting
  const char* pluginName = "";    // log channel and plug-in folder
  const char* libraryFile = "";   // the broker library in the plug-in folder
};

using TraderFactory = CThostFtdcTraderApi* (*)(const char* flowPath);
// The broker library's factory, fixed while the plug-in loads (null: missing).
void set_trader_factory(TraderFactory factory);
TraderFactory trader_factory();
// Loads the broker library by full path; false (factory left null) when it
// or its factory is missing.
bool load_trader_library(const std::string& path, std::string* error);

// The adapter's request layer, run directly or from pool tasks.
class ICtpReq {
 public:
  virtual int RecreateApi(int code) = 0;
  virtual int ReportDisconnect() = 0;
  virtual int ReqAuthenticate() = 0;
  virtual int ReqUserLogin() = 0;

 protected:
  ~ICtpReq() = default;
};

// A queued request: kind 13 reports a disconnect, 14 and 15 recreate the API
// object (code 14 when text1 is "tntAuthenticate", else 2).
struct CtpQryTask {
  ICtpReq* target = nullptr;
  int kind = 0;
  char text1[21] = {};
  char text2[81] = {};
  char flag = 0;
  int value = 0;
  bool Run();
};

class CtpctTrade : public gateway::RawTradeApi,
                   public CThostFtdcTraderSpi,
                   public gateway::IThreadTimer,
                   public ICtpReq {
 public:
  explicit CtpctTrade(const CtpBuild& build);
  ~CtpctTrade() override;

  int Open(const TLogin* login) override;
  int Close(int reason) override;

  // CThostFtdcTraderSpi
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* answer, CThostFtdcRspInfoField* info, int requestId,
                         bool last) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* answer, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRspUserLogout(CThostFtdcUserLogoutField* answer, CThostFtdcRspInfoField* info, int requestId,
                       bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;

  // IThreadTimer
  void OnTimer(gateway::BaseSleepThread* thread) override;

  // ICtpReq
  int RecreateApi(int code) override;
  int ReportDisconnect() override;
  int ReqAuthenticate() override;
  int ReqUserLogin() override;

  // The text of a broker error code in the module language.
  std::string error_text(int code) const;
  const std::string& error_map_path() const { return errorMapPath_; }
  bool connected() const { return connected_.load(); }
  // Own sessions, "%s^%d^%u" of broker, front and session id.
  bool own_session(const std::string& key);
  InstrumentExchangeMap& instrument_exchanges() { return instrumentExchanges_; }

 private:
  int next_request_id() { return ++requestId_; }
  // Reports a failed answer as TErrorInfo; true when info carries an error.
  bool report_error(CThostFtdcRspInfoField* info, int context);
  // Broker message (traditional when wanted) or the error-map text.
  std::string answer_text(const CThostFtdcRspInfoField* info, int code) const;
  void set_login_error(int code, const std::string& text);
  void queue(int kind, const char* text1 = "");
  CThostFtdcTraderApi* make_api();
  void release_api(CThostFtdcTraderApi* api);
  void wipe_secrets();

  const CtpBuild build_;
  std::string errorMapPath_;
  std::shared_mutex apiLock_;  // shared while a request uses api_, unique to swap it
  CThostFtdcTraderApi* api_ = nullptr;
  std::atomic<bool> connected_{false};
  std::atomic<int> requestId_{0};
  std::atomic<int> error4109Count_{0};
  std::atomic<int> nameServerRetries_{0};
  std::atomic<int> noticeCount_{0};
  std::atomic<int> frontId_{0};
  std::atomic<int> sessionId_{0};
  std::mutex stateLock_;  // guards the sets and texts below
  std::set<std::string> ownSessions_;
  std::set<std::string> shownLoginMessages_;
  std::string tradingDay_;
  char userType_ = 0;
  InstrumentExchangeMap instrumentExchanges_;
  gateway::BaseSleepThread timer_;
  gateway::MachinePool<CtpQryTask> pool_;
};

}  // namespace ctp
