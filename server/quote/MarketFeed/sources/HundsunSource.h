// TVornApiHS: quote source type 4, Hundsun quote pushes through the T2 SDK
// wrapper beside MarketFeed (plugins/MarketFeed/t2sdkWrapper.so, loaded at
// the first Open; a missing library is tried again at the next). It reaches
// the quote front directly or, with the address's connect flag 'n', asks
// the access-router servers for sites first and takes the fastest. Single
// futures and combinations are subscribed by their own kinds; each push
// becomes a one-entry snapshot message of the changed fields with five
// levels of depth, as the CTP source's.
#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QuoteSource.h"
#include "t2/t2sdkWrapper.h"

namespace marketfeed {

class TVornApiHS : public CWrapperCallbackInterface, public IQuoteApi {
 public:
  struct Site {
    std::string host;
    int port = 0;
  };
  // One parsed push.
  struct Push {
    std::string code;
    std::int32_t time = 0;  // HHMMSSmmm
    double preSettle = 0, preClose = 0, open = 0, last = 0, high = 0, low = 0, limitUp = 0, limitDown = 0;
    double average = 0, turnover = 0, close = 0, settle = 0;
    double bid[5] = {}, ask[5] = {};
    std::int32_t bidQty[5] = {}, askQty[5] = {};
    std::int32_t prePosition = 0, volume = 0, position = 0;
  };

  TVornApiHS(IVornApiEx* owner, std::string serverFolder, int waitMs = 10000);
  ~TVornApiHS() override;

  int Open(const korvane::TQuoteAddr* address) override;
  int Close(int flag) override;
  int Subscribe(const char (*keys)[101], int n) override;
  int Unsubscribe(const char (*keys)[101], int n) override;
  int RequestContracts(const char*) override { return 0; }

  // IKnown: not reference-counted.
  int QueryInterface(const char*, IKnown**) override { return 0; }
  unsigned long AddRef() override { return 0; }
  unsigned long Release() override { return 0; }
  void OnRegister(CWrapperConnectionInterface* connection) override;
  void OnClose(CWrapperConnectionInterface* connection) override;
  void OnReceivedBizMsg(CWrapperConnectionInterface* connection, int handle,
                        CWrapperBizMessageInterface* message) override;

  // The text values of a push (0x01-separated) into a record; false when
  // too few values came.
  static bool ParseSingle(const char* text, int length, Push* out);
  static bool ParseCombination(const char* text, int length, Push* out);
  // A push against the code's last one, handed to the owner.
  void TakePush(const Push& push);
  // EntrustWay from a site text "a_b_c_X" (0 otherwise).
  static char EntrustWayOf(const char* siteText);
  // Tries the sites in the given order: the fastest to connect below 1 s,
  // stopping at one under 10 ms; false when none answered.
  bool ChooseSite(const std::vector<Site>& sites, Site* chosen);
  bool IsConnected() const { return connected_.load(); }

 private:
  bool LoadLibrary();
  CWrapperConnectionInterface* Connect(const korvane::TQuoteAddr& address, bool quote, int* error);
  int DirectPath();
  void SendSiteQuery(CWrapperConnectionInterface* connection);
  void OnSites(CWrapperBizMessageInterface* message);
  void OnPush(CWrapperBizMessageInterface* message);
  void SendOne(const char* code, bool subscribe);
  void ThreadLoop();

  IVornApiEx* owner_;
  std::string folder_;
  int waitMs_;
  // The library's factories, null until it was loaded.
  NewWrapperConfigFn newConfig_ = nullptr;
  NewWrapperConnectionFn newConnection_ = nullptr;
  NewWrapperPackerFn newPacker_ = nullptr;
  NewWrapperUnPackerFn newUnPacker_ = nullptr;
  NewWrapperBizMessageFn newBizMessage_ = nullptr;

  std::mutex mutex_;  // the connections, the address, the site choice; never held calling out
  korvane::TQuoteAddr address_{};
  char entrustWay_ = 0;
  CWrapperConnectionInterface* quote_ = nullptr;
  CWrapperConfigInterface* quoteConfig_ = nullptr;
  CWrapperConnectionInterface* ar_ = nullptr;
  CWrapperConfigInterface* arConfig_ = nullptr;
  std::condition_variable siteEvent_;
  bool siteChosen_ = false;
  bool siteFailed_ = false;
  std::atomic<bool> connected_{false};

  std::mutex lastMutex_;
  std::map<std::string, Push> lastQuote_;

  std::mutex threadMutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace marketfeed
