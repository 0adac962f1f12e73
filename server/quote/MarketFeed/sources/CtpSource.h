// TVornApiCtp: quote source type 2, CTP market data through the CTP
// market-data library beside MarketFeed (plugins/MarketFeed/
// thostmduserapi_se.so, or the 6.3 build thostmduserapi_se_63.so when the
// address carries no company number), loaded at run time by its factory's
// decorated name. Each depth push becomes a one-entry snapshot message of
// the fields that changed since the code's previous push, with five levels
// of depth.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QuoteSource.h"
#include "ctp/CtpMdApi.h"

namespace marketfeed {

class TVornApiCtp : public CThostFtdcMdSpi, public CThostFtdcMdSpi63, public IQuoteApi {
 public:
  static constexpr int kDepthRecordSize = 568;
  static constexpr int kDepthRecord63Size = 408;

  // Makes the API of a build (true: 6.3) with its flow folder, in place of
  // the library's factory; for tests.
  using ApiMaker = std::function<CThostFtdcMdApi*(bool build63, const char* flowFolder)>;

  TVornApiCtp(IVornApiEx* owner, std::string serverFolder, int connectWaitMs = 10000, ApiMaker maker = {});
  ~TVornApiCtp() override;

  int Open(const korvane::TQuoteAddr* address) override;
  int Close(int flag) override;
  int Subscribe(const char (*keys)[101], int n) override;
  int Unsubscribe(const char (*keys)[101], int n) override;
  int RequestContracts(const char*) override { return 0; }

  // Both callback tables.
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* login, CThostFtdcRspInfoField* info, int requestId,
                      bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override;
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override;
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField63* d) override;

  // One depth record (either layout) into the owner's snapshot message;
  // public for the tests of the change rules.
  void TakeDepth(const std::uint8_t* record, int size, bool build63);
  bool Uses63() const { return build63_.load(); }

 private:
  // Creates the API of the address's build; false (and a log line) when the
  // library or its factory is missing.
  bool CreateApi();
  CThostFtdcMdApi* TakeApi();
  static void DropApi(CThostFtdcMdApi* api);
  void Renew();
  int Send(const char (*keys)[101], int n, bool subscribe);

  IVornApiEx* owner_;
  std::string folder_;
  int connectWaitMs_;
  ApiMaker maker_;
  std::mutex apiMutex_;  // the API pointer and the address; never held while calling the owner
  CThostFtdcMdApi* api_ = nullptr;
  korvane::TQuoteAddr address_{};
  std::atomic<bool> build63_{false};
  std::atomic<bool> connected_{false};
  std::mutex eventMutex_;
  std::condition_variable connectEvent_;
  bool connectSignalled_ = false;
  std::atomic<int> requestId_{0};
  std::mutex lastMutex_;
  std::map<std::string, std::vector<std::uint8_t>> lastDepth_;
};

}  // namespace marketfeed
