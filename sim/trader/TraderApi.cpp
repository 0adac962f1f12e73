// The trader API stand-in: every request becomes one frame to simfront,
// every frame from simfront one callback on the link thread. Built three
// times: ctv6 (SM login), ct (no SM login) and, with SIM_BUILD_SOPT, the
// stock-option build in namespace ctp_sopt.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "FrontLink.h"

#ifdef SIM_BUILD_SOPT
#include "ctp/CtpSoptTraderApi.h"
using ApiBase = ctp_sopt::CThostFtdcTraderApi;
using SpiBase = ctp_sopt::CThostFtdcTraderSpi;
using ResumeType = THOST_TE_RESUME_TYPE;
// The third column of each CtpMessages.def entry picks one of these SIM_IF_ macros by token
// pasting. It expands to its argument or to nothing, so an entry marked SOPT or FUT yields code
// just in the matching build.
#define SIM_IF_SOPT(x) x
#define SIM_IF_FUT(x)
#else
#include "ctp/CtpTraderApi.h"
using ApiBase = CThostFtdcTraderApi;
using SpiBase = CThostFtdcTraderSpi;
using ResumeType = THOST_TE_RESUME_TYPE;
#define SIM_IF_SOPT(x)
#define SIM_IF_FUT(x) x
#endif
#define SIM_IF_ALL(x) x
// Entries marked ALLNOID or MD vanish in both trader builds, yet the macros must exist or the
// pasted name would not expand.
#define SIM_IF_ALLNOID(x)
#define SIM_IF_MD(x)

#ifndef SIM_BUILD_NAME
#define SIM_BUILD_NAME "thosttraderapi"
#endif

namespace {

using sim::Frame;
using sim::Msg;

// Adapts the CTP interface to a FrontLink. Requests go out on the caller's thread through Request,
// while Dispatch turns incoming frames into spi calls on the link thread.
class TraderApi final : public ApiBase {
 public:
  explicit TraderApi(const char* flowPath)
      : link_(
#ifdef SIM_BUILD_SOPT
            sim::SessionKind::OptionTrader,
#else
            sim::SessionKind::FuturesTrader,
#endif
            SIM_BUILD_NAME, flowPath ? flowPath : "") {
  }

  // Clearing the spi first means that callbacks not yet begun find null. On the link thread the
  // deletion has to wait until the callback has unwound, so it is handed to Stop; on another
  // thread Stop joins first, and the object can then be deleted directly.
  void Release() override {
    RegisterSpi(nullptr);
    if (link_.OnLinkThread()) {
      link_.Stop([this] { delete this; });
    } else {
      link_.Stop();
      delete this;
    }
  }

  void Init() override {
    link_.Start({[this] { Connected(); }, [this](int reason) { Disconnected(reason); },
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
  void RegisterSpi(SpiBase* spi) override { spi_.store(spi); }
  // SetResume takes both modes at once, so the other topic's last value is passed along unchanged.
  void SubscribePrivateTopic(ResumeType type) override {
    privateResume_ = static_cast<int>(type);
    link_.SetResume(privateResume_, publicResume_);
  }
  void SubscribePublicTopic(ResumeType type) override {
    publicResume_ = static_cast<int>(type);
    link_.SetResume(privateResume_, publicResume_);
  }

  // Written by hand because this call has no request id; 0 is sent in its place.
  int SubmitUserSystemInfo(CThostFtdcUserSystemInfoField* info) override {
    return Request(Msg::SubmitUserSystemInfo, info, sizeof *info, 0);
  }

// First pass over the list: each request entry becomes an override and the other kinds become
// nothing. The sizeof is not evaluated, so a null p reaches the check in Request.
#define CTP_REQ(name, record, builds) \
  SIM_IF_##builds(int name(record* p, int requestId) override { return Request(Msg::name, p, sizeof *p, requestId); })
#define CTP_RSP(name, record, builds)
#define CTP_RTN(name, record, builds)
#define CTP_ERRRTN(name, record, builds)
#include "CtpMessages.def"
#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN

 private:
  // Returns -1 for a null record, otherwise the result of FrontLink::Send, where -1 also means not
  // connected.
  int Request(Msg msg, const void* record, uint32_t size, int requestId) {
#ifdef SIM_BUILD_CT
    if (msg == Msg::ReqUserLoginSM) return -3;  // the standard build has no SM login
#endif
    if (record == nullptr) return -1;
    return link_.Send(msg, requestId, record, size);
  }

  void Connected() {
    // One load serves both the check and the call, so a concurrent RegisterSpi(nullptr) cannot
    // turn the pointer null in between.
    if (SpiBase* spi = spi_.load()) spi->OnFrontConnected();
  }

  void Disconnected(int reason) {
    if (SpiBase* spi = spi_.load()) spi->OnFrontDisconnected(reason);
  }

  // Copies the record (when present) and calls the callback with it.
  template <class Record, class Call>
  static void WithRecord(const Frame& f, Call call) {
    if (f.record == nullptr) {
      call(static_cast<Record*>(nullptr));
      return;
    }
    // The copy lives just for the duration of the call, so an spi must copy what it wants to keep.
    // When RecordAs fails, no callback is made.
    auto r = std::make_unique<Record>();
    if (f.RecordAs(r.get())) call(r.get());
  }

  void Dispatch(const Frame& f) {
    SpiBase* spi = spi_.load();
    if (spi == nullptr) return;
    CThostFtdcRspInfoField rsp = f.rspInfo;
    CThostFtdcRspInfoField* rspPtr = f.hasRspInfo ? &rsp : nullptr;
    CThostFtdcRspUserLoginField login;
    // The trading day is stored before the callback below, so GetTradingDay already gives the new
    // day inside OnRspUserLogin. A login reply with a non-zero ErrorID leaves the old day in
    // place.
    if (f.msg == Msg::OnRspUserLogin && f.RecordAs(&login) && (!rspPtr || rspPtr->ErrorID == 0)) {
      std::lock_guard<std::mutex> g(dayLock_);
      sim::CopyText(tradingDay_, sim::FieldText(login.TradingDay));
    }
    switch (f.msg) {
      case Msg::OnRspError:
        spi->OnRspError(rspPtr, f.requestId, f.isLast);
        break;
#define CTP_REQ(name, record, builds)
// Second pass over the list, now producing switch cases. A response without a record still calls
// the spi with a null pointer, so that its error and isLast get through.
#define CTP_RSP(name, record, builds)                                                            \
  SIM_IF_##builds(case Msg::name : WithRecord<record>(                                           \
                      f, [&](record* r) { spi->name(r, rspPtr, f.requestId, f.isLast); });       \
                  break;)
// Unlike responses, a return without a record is dropped.
#define CTP_RTN(name, record, builds) \
  SIM_IF_##builds(case Msg::name : WithRecord<record>(f, [&](record* r) { if (r) spi->name(r); }); break;)
#define CTP_ERRRTN(name, record, builds) \
  SIM_IF_##builds(case Msg::name : WithRecord<record>(f, [&](record* r) { spi->name(r, rspPtr); }); break;)
#include "CtpMessages.def"
#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN
      // Also takes messages whose entries expand to nothing in this build.
      default:
        break;
    }
  }

  // Declared first, so destroyed last. The link thread uses the members below, which is why
  // Release ends it before deletion and does not rely on this member's destructor.
  sim::FrontLink link_;
  std::atomic<SpiBase*> spi_{nullptr};
  int privateResume_ = 0;
  int publicResume_ = 0;
  std::mutex dayLock_;  // guards tradingDay_
  char tradingDay_[9] = {};
};

}  // namespace

ApiBase* ApiBase::CreateFtdcTraderApi(const char* flowPath) { return new TraderApi(flowPath); }

const char* ApiBase::GetApiVersion() { return SIM_BUILD_NAME " simulated 1.0"; }
