// A CTP market-data client on simfront's front through the stand-in library,
// as the CTP gateways read the market: the last price and first book level
// of one instrument and how many depth pushes it had. Tests compare what
// reaches the system's own quote chain with it at each market step.
#pragma once
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "ctp/CtpMdApi.h"

class CtpMdLastPrice : public CThostFtdcMdSpi {
 public:
  CtpMdLastPrice() = default;
  CtpMdLastPrice(const CtpMdLastPrice&) = delete;
  CtpMdLastPrice& operator=(const CtpMdLastPrice&) = delete;
  ~CtpMdLastPrice() override { Stop(); }

  // Loads `library`, connects to 127.0.0.1:`frontPort` (flow files in
  // `flowDir`, ending in '/'), logs on and subscribes `instrument`. An empty
  // answer means ready; otherwise it says which step failed.
  std::string Start(const std::string& library, int frontPort, const std::string& flowDir, const char* instrument) {
    instrument_ = instrument;
    void* lib = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return std::string("dlopen: ") + ::dlerror();
    using Factory = CThostFtdcMdApi* (*)(const char*, bool, bool);
    auto factory = reinterpret_cast<Factory>(::dlsym(lib, CTP_MD_FACTORY_SYMBOL));
    if (factory == nullptr) return "no factory in " + library;
    md_ = factory(flowDir.c_str(), false, false);
    md_->RegisterSpi(this);
    std::string front = "tcp://127.0.0.1:" + std::to_string(frontPort);
    md_->RegisterFront(front.data());
    md_->Init();
    if (!Wait([&] { return connected; })) return "no front connection";
    if (Login() != 0 || !Wait([&] { return loggedIn || loginError != 0; })) return "no login";
    if (loginError != 0) return "login refused: " + std::to_string(loginError);
    if (Subscribe() != 0 || !Wait([&] { return subscribed || subscribeError != 0; })) return "no subscription";
    if (subscribeError != 0) return "subscription refused: " + std::to_string(subscribeError);
    // The front sends the book as it stands right after an accepted
    // subscription: it is counted before Start returns, so that a caller's
    // count taken now is followed only by pushes of later market steps.
    if (!Wait([&] { return updates_ > 0; })) return "no first push";
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    return "";
  }

  void Stop() {
    if (md_ == nullptr) return;
    md_->RegisterSpi(nullptr);
    md_->Release();
    md_ = nullptr;
  }

  int Updates() {
    std::lock_guard<std::mutex> lock(mutex_);
    return updates_;
  }
  double Last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }
  // The first book level of the last push (0 on an empty side).
  double Bid() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bid_;
  }
  double Ask() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ask_;
  }
  int BidVolume() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bidVolume_;
  }
  int AskVolume() {
    std::lock_guard<std::mutex> lock(mutex_);
    return askVolume_;
  }
  // Waits (at most 20 s) for a depth push after the `before`th.
  bool WaitUpdateAfter(int before) { return Wait([&] { return updates_ > before; }); }
  // How often the front connection was lost since Start (each loss is
  // followed by a new login and subscription once the link is back).
  int Disconnects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return disconnects_;
  }

  // A connection made again after a loss starts a session without login or
  // subscriptions: both are asked again, as a CTP client does.
  void OnFrontConnected() override {
    bool again = false;
    Note([&] {
      again = started_;
      connected = true;
    });
    if (again) Login();
  }
  void OnFrontDisconnected(int) override { Note([this] { ++disconnects_; }); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override {
    bool again = false;
    Note([&] {
      loginError = info != nullptr ? info->ErrorID : 0;
      loggedIn = loginError == 0;
      again = started_ && loggedIn;
    });
    if (again) Subscribe();
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField* info, int, bool) override {
    Note([&] {
      subscribeError = info != nullptr ? info->ErrorID : 0;
      subscribed = subscribeError == 0;
    });
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override {
    if (d == nullptr || instrument_ != d->InstrumentID) return;
    Note([&] {
      last_ = d->Volume > 0 ? d->LastPrice : 0;
      bid_ = d->BidVolume1 > 0 ? d->BidPrice1 : 0;
      ask_ = d->AskVolume1 > 0 ? d->AskPrice1 : 0;
      bidVolume_ = d->BidVolume1;
      askVolume_ = d->AskVolume1;
      ++updates_;
    });
  }

 private:
  int Login() {
    CThostFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "md");
    return md_->ReqUserLogin(&login, 1);
  }
  int Subscribe() {
    char* ids[] = {instrument_.data()};
    return md_->SubscribeMarketData(ids, 1);
  }
  template <class F>
  void Note(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
    cv_.notify_all();
  }
  template <class P>
  bool Wait(P p) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), p);
  }

  CThostFtdcMdApi* md_ = nullptr;
  std::string instrument_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool connected = false, loggedIn = false, subscribed = false;
  int loginError = 0, subscribeError = 0;
  bool started_ = false;  // Start succeeded: a new connection logs in and subscribes again
  int disconnects_ = 0;
  double last_ = 0;
  double bid_ = 0, ask_ = 0;
  int bidVolume_ = 0, askVolume_ = 0;
  int updates_ = 0;
};
