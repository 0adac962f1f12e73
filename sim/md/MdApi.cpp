// The market-data API stand-in. simfront pushes the current depth record;
// the 6.3 build (SIM_BUILD_MD63) converts it to the shorter 6.3 record and
// calls the 6.3 callback table. The link reconnects by itself and calls
// front-connected again after every reconnection.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "FrontLink.h"
#include "ctp/CtpMdApi.h"

#ifdef SIM_BUILD_MD63
using SpiType = CThostFtdcMdSpi63;
#define SIM_BUILD_NAME "thostmduserapi_se_63"
#else
using SpiType = CThostFtdcMdSpi;
#define SIM_BUILD_NAME "thostmduserapi_se"
#endif

namespace {

using sim::Frame;
using sim::Msg;

#ifdef SIM_BUILD_MD63
CThostFtdcDepthMarketDataField63 ToBuild63(const CThostFtdcDepthMarketDataField& d) {
  CThostFtdcDepthMarketDataField63 o;
  // Zeroed first, so that whatever the copies below do not reach holds zeros and not stack
  // contents.
  std::memset(&o, 0, sizeof o);
  // Everything from LastPrice to ActionDay keeps its offset.
  static_assert(offsetof(CThostFtdcDepthMarketDataField63, ActionDay) ==
                offsetof(CThostFtdcDepthMarketDataField, ActionDay));
  // One block copy from the start of LastPrice to the end of ActionDay. It relies on both records
  // having the same layout in between; the assertion above pins the far end, so a field changed in
  // one record must be matched in the other.
  std::memcpy(reinterpret_cast<char*>(&o) + offsetof(CThostFtdcDepthMarketDataField63, LastPrice),
              reinterpret_cast<const char*>(&d) + offsetof(CThostFtdcDepthMarketDataField, LastPrice),
              offsetof(CThostFtdcDepthMarketDataField, ActionDay) + sizeof d.ActionDay -
                  offsetof(CThostFtdcDepthMarketDataField, LastPrice));
  std::memcpy(o.TradingDay, d.TradingDay, sizeof o.TradingDay);
  std::memcpy(o.ExchangeID, d.ExchangeID, sizeof o.ExchangeID);
  // The two ids lie outside the copied block and go over as text, one by one.
  sim::CopyText(o.InstrumentID, sim::FieldText(d.InstrumentID));
  sim::CopyText(o.ExchangeInstID, sim::FieldText(d.ExchangeInstID));
  return o;
}
#endif

// Requests go out through link_, and what comes back reaches the user's callbacks through the
// handlers set in Init. Callers and handlers share spi_, which is atomic, and tradingDay_, which
// has a lock.
class MdApi final : public CThostFtdcMdApi {
 public:
  explicit MdApi(const char* flowPath)
      : link_(sim::SessionKind::MarketData, SIM_BUILD_NAME, flowPath ? flowPath : "") {}

  void Release() override {
    // Cleared before the link stops, so a handler that loads spi_ from here on finds null and
    // makes no call.
    RegisterSpi(nullptr);
    if (link_.OnLinkThread()) {
      // Release may be called from inside a callback. Deleting here would destroy link_ under its
      // own running thread, so the deletion is handed to Stop. On another thread, Stop returns
      // first and the delete follows.
      link_.Stop([this] { delete this; });
    } else {
      link_.Stop();
      delete this;
    }
  }

  void Init() override {
    // The handlers capture this, so the link must be stopped before the object goes, as Release
    // does. Each event loads spi_ anew, so a change of receiver takes effect from the next event.
    link_.Start({[this] {
                   if (SpiType* s = spi_.load()) s->OnFrontConnected();
                 },
                 [this](int reason) {
                   if (SpiType* s = spi_.load()) s->OnFrontDisconnected(reason);
                 },
                 [this](const Frame& f) { Dispatch(f); }});
  }

  int Join() override { return link_.Join(); }
  const char* GetTradingDay() override {
    std::lock_guard<std::mutex> g(dayLock_);
    return tradingDay_;
  }
  void RegisterFront(char* address) override {
    if (address) link_.AddFront(address);
  }
  void RegisterNameServer(char* address) override {
    if (address) link_.AddNameServer(address);
  }
  void RegisterFensUserInfo(CThostFtdcFensUserInfoField* user) override {
    if (user) link_.SetFensUser(*user);
  }
  // A 6.3 caller hands its CThostFtdcMdSpi63 through this slot.
  void RegisterSpi(CThostFtdcMdSpi* spi) override { spi_.store(reinterpret_cast<SpiType*>(spi)); }

  int SubscribeMarketData(char* ids[], int count) override { return Each(Msg::ReqSubscribeMarketData, ids, count); }
  int UnSubscribeMarketData(char* ids[], int count) override {
    return Each(Msg::ReqUnSubscribeMarketData, ids, count);
  }
  int SubscribeForQuoteRsp(char* ids[], int count) override { return Each(Msg::ReqSubscribeForQuoteRsp, ids, count); }
  int UnSubscribeForQuoteRsp(char* ids[], int count) override {
    return Each(Msg::ReqUnSubscribeForQuoteRsp, ids, count);
  }
  int ReqUserLogin(CThostFtdcReqUserLoginField* p, int requestId) override {
    return p ? link_.Send(Msg::ReqUserLogin, requestId, p, sizeof *p) : -1;
  }
  int ReqUserLogout(CThostFtdcUserLogoutField* p, int requestId) override {
    return p ? link_.Send(Msg::ReqUserLogout, requestId, p, sizeof *p) : -1;
  }
  int ReqQryMulticastInstrument(CThostFtdcQryMulticastInstrumentField* p, int requestId) override {
#ifdef SIM_BUILD_MD63
    // This build also leaves the matching answer out of Dispatch; the two conditions must change
    // together.
    return -3;
#else
    return p ? link_.Send(Msg::ReqQryMulticastInstrument, requestId, p, sizeof *p) : -1;
#endif
  }

 private:
  // Sends one frame per id, all with request id 0. Null entries are skipped, and a count of 0
  // returns 0 with nothing sent. The first failing Send ends the loop with its code, while the ids
  // before it have already gone out.
  int Each(Msg msg, char* ids[], int count) {
    if (ids == nullptr || count < 0) return -1;
    for (int i = 0; i < count; ++i) {
      if (ids[i] == nullptr) continue;
      CThostFtdcSpecificInstrumentField r{};
      // strnlen bounds the read to what the field can hold with its closing NUL; a longer id is
      // cut there.
      sim::CopyText(r.InstrumentID, std::string(ids[i], strnlen(ids[i], sizeof r.InstrumentID - 1)));
      int rc = link_.Send(msg, 0, &r, sizeof r);
      if (rc != 0) return rc;
    }
    return 0;
  }

  // A frame without a record still leads to a call, with null, so an answer that carries just an
  // error or an end mark reaches the user. If RecordAs fails, no call is made. The record is freed
  // when the call returns, so a receiver must copy what it keeps.
  template <class Record, class Call>
  static void WithRecord(const Frame& f, Call call) {
    if (f.record == nullptr) {
      call(static_cast<Record*>(nullptr));
      return;
    }
    auto r = std::make_unique<Record>();
    if (f.RecordAs(r.get())) call(r.get());
  }

  void Dispatch(const Frame& f) {
    // Loaded once, so the null test and the call below use the same pointer even if RegisterSpi
    // runs meanwhile.
    SpiType* spi = spi_.load();
    if (spi == nullptr) return;
    // The callbacks take a non-const pointer and the frame is const, hence a copy. rspPtr is null
    // when the frame has no response information.
    CThostFtdcRspInfoField rsp = f.rspInfo;
    CThostFtdcRspInfoField* rspPtr = f.hasRspInfo ? &rsp : nullptr;
    switch (f.msg) {
      case Msg::OnRspError:
        spi->OnRspError(rspPtr, f.requestId, f.isLast);
        break;
      case Msg::OnRspUserLogin:
        WithRecord<CThostFtdcRspUserLoginField>(f, [&](CThostFtdcRspUserLoginField* r) {
          if (r && (!rspPtr || rspPtr->ErrorID == 0)) {
            // The day is stored before the callback, so GetTradingDay called inside it already
            // gives the new day. The lock ends with this block: held during the callback, it would
            // make that same call lock a non-recursive mutex twice.
            std::lock_guard<std::mutex> g(dayLock_);
            sim::CopyText(tradingDay_, sim::FieldText(r->TradingDay));
          }
          spi->OnRspUserLogin(r, rspPtr, f.requestId, f.isLast);
        });
        break;
      case Msg::OnRspUserLogout:
        WithRecord<CThostFtdcUserLogoutField>(
            f, [&](CThostFtdcUserLogoutField* r) { spi->OnRspUserLogout(r, rspPtr, f.requestId, f.isLast); });
        break;
      case Msg::OnRspSubMarketData:
        WithRecord<CThostFtdcSpecificInstrumentField>(f, [&](CThostFtdcSpecificInstrumentField* r) {
          spi->OnRspSubMarketData(r, rspPtr, f.requestId, f.isLast);
        });
        break;
      case Msg::OnRspUnSubMarketData:
        WithRecord<CThostFtdcSpecificInstrumentField>(f, [&](CThostFtdcSpecificInstrumentField* r) {
          spi->OnRspUnSubMarketData(r, rspPtr, f.requestId, f.isLast);
        });
        break;
      case Msg::OnRspSubForQuoteRsp:
        WithRecord<CThostFtdcSpecificInstrumentField>(f, [&](CThostFtdcSpecificInstrumentField* r) {
          spi->OnRspSubForQuoteRsp(r, rspPtr, f.requestId, f.isLast);
        });
        break;
      case Msg::OnRspUnSubForQuoteRsp:
        WithRecord<CThostFtdcSpecificInstrumentField>(f, [&](CThostFtdcSpecificInstrumentField* r) {
          spi->OnRspUnSubForQuoteRsp(r, rspPtr, f.requestId, f.isLast);
        });
        break;
#ifndef SIM_BUILD_MD63
      case Msg::OnRspQryMulticastInstrument:
        WithRecord<CThostFtdcMulticastInstrumentField>(f, [&](CThostFtdcMulticastInstrumentField* r) {
          spi->OnRspQryMulticastInstrument(r, rspPtr, f.requestId, f.isLast);
        });
        break;
#endif
      case Msg::OnRtnDepthMarketData:
        WithRecord<CThostFtdcDepthMarketDataField>(f, [&](CThostFtdcDepthMarketDataField* r) {
          // A push without a record has nothing to deliver, and the 6.3 conversion below
          // dereferences r.
          if (r == nullptr) return;
#ifdef SIM_BUILD_MD63
          CThostFtdcDepthMarketDataField63 d63 = ToBuild63(*r);
          spi->OnRtnDepthMarketData(&d63);
#else
          spi->OnRtnDepthMarketData(r);
#endif
        });
        break;
      case Msg::OnRtnForQuoteRsp:
        WithRecord<CThostFtdcForQuoteRspField>(f, [&](CThostFtdcForQuoteRspField* r) {
          if (r) spi->OnRtnForQuoteRsp(r);
        });
        break;
      // Messages without a case here are dropped silently.
      default:
        break;
    }
  }

  sim::FrontLink link_;
  // Null means no receiver, and events are then dropped. In the 6.3 build this holds the 6.3
  // callback type, so calls must go through SpiType to use the right table.
  std::atomic<SpiType*> spi_{nullptr};
  std::mutex dayLock_;  // guards tradingDay_
  char tradingDay_[9] = {};
};

}  // namespace

// The two flags are accepted for the interface and have no effect.
CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char* flowPath, const bool, const bool) {
  return new MdApi(flowPath);
}

// Joined to the text by literal concatenation, so SIM_BUILD_NAME must stay a string literal.
const char* CThostFtdcMdApi::GetApiVersion() { return SIM_BUILD_NAME " simulated 1.0"; }
