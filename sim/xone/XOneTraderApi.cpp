// The X-One trader API stand-in: every request becomes one frame to
// simfront's X-One front, every frame from it one callback on the link's
// thread. Its log is "<flow prefix>.log" and holds no password.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "XOneLink.h"
#include "xone/XOneTraderApi.h"

namespace XOneTradePlatform {
namespace {

using xone::Frame;
using xone::Msg;

// Joins one link to one registered spi. Requests run on the caller's thread through Request() into
// Link::Send; connection events and frames come back on the link's thread, so spi_ is atomic and
// tradingDay_ has its own lock.
class TraderApi final : public CThostFtdcTraderApi {
 public:
  explicit TraderApi(const char* flowPrefix) : link_(std::string(flowPrefix) + ".log") {}

  // The spi is cleared before the link is stopped, so a callback that loads it later finds null.
  // Inside a callback the link's thread cannot join itself, so the delete is handed to Stop() as
  // that thread's last act; on another thread Stop() joins first and the delete follows.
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

  // Empty until a login answer without error has come. The pointer leads into this object and ends
  // with it.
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
  void RegisterSpi(CThostFtdcTraderSpi* spi) override { spi_.store(spi); }
  // The link takes both resume values as a pair, so setting one topic sends the other's last value
  // along, 0 if it was not set.
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE type) override {
    privateResume_ = static_cast<int>(type);
    link_.SetResume(privateResume_, publicResume_);
  }
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE type) override {
    publicResume_ = static_cast<int>(type);
    link_.SetResume(privateResume_, publicResume_);
  }

// sizeof does not evaluate *p, so a null record gets as far as Request(), which answers -1.
#define XONE_REQ(name, record) \
  int name(record* p, int requestId) override { return Request(Msg::name, p, sizeof *p, requestId); }
#define XONE_REQNOID(name, record) \
  int name(record* p) override { return Request(Msg::name, p, sizeof *p, 0); }
#define XONE_RSP(name, record)
#define XONE_RTN(name, record)
#define XONE_ERRRTN(name, record)
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN

 private:
  int Request(Msg msg, const void* record, uint32_t size, int requestId) {
    if (record == nullptr) return -1;
    return link_.Send(msg, requestId, record, size);
  }

  void Connected() {
    if (CThostFtdcTraderSpi* spi = spi_.load()) spi->OnFrontConnected();
  }
  void Disconnected(int reason) {
    if (CThostFtdcTraderSpi* spi = spi_.load()) spi->OnFrontDisconnected(reason);
  }

  // An empty record reaches the callback as null, one of another size drops the callback. The
  // typed copy lives only for the length of the call.
  template <class Record, class Call>
  static void WithRecord(const Frame& f, Call call) {
    if (f.record.empty()) {
      call(static_cast<Record*>(nullptr));
      return;
    }
    if (f.record.size() != sizeof(Record)) return;
    auto r = std::make_unique<Record>();
    std::memcpy(static_cast<void*>(r.get()), f.record.data(), sizeof(Record));
    call(r.get());
  }

  // The spi is loaded once, so a frame stays with one spi even if RegisterSpi() runs meanwhile.
  void Dispatch(const Frame& f) {
    CThostFtdcTraderSpi* spi = spi_.load();
    if (spi == nullptr) return;
    CThostFtdcRspInfoField info = f.info;
    CThostFtdcRspInfoField* infoPtr = f.hasInfo ? &info : nullptr;
    // The day is stored before the login callback runs, so the callback can already read it.
    // Missing information counts as success. The lock ends with this block, or GetTradingDay()
    // inside the callback would block on it.
    if (f.msg == static_cast<uint16_t>(Msg::OnRspUserLogin) && f.record.size() == sizeof(CThostFtdcRspUserLoginField) &&
        (!infoPtr || infoPtr->ErrorID == 0)) {
      CThostFtdcRspUserLoginField login;
      std::memcpy(&login, f.record.data(), sizeof login);
      std::lock_guard<std::mutex> g(dayLock_);
      // Copies eight characters, such as 20230601; the ninth byte stays zero and ends the text.
      std::memcpy(tradingDay_, login.TradingDay, sizeof tradingDay_ - 1);
    }
    switch (static_cast<Msg>(f.msg)) {
      case Msg::OnRspError:
        spi->OnRspError(infoPtr, f.requestId, f.isLast);
        break;
#define XONE_REQ(name, record)
#define XONE_REQNOID(name, record)
#define XONE_RSP(name, record)                                                                               \
  case Msg::name:                                                                                            \
    WithRecord<record>(f, [&](record* r) { spi->name(r, infoPtr, f.requestId, f.isLast); });                \
    break;
// A push without a record is dropped, while replies and error pushes pass the null on.
#define XONE_RTN(name, record)                                         \
  case Msg::name:                                                      \
    WithRecord<record>(f, [&](record* r) { if (r) spi->name(r); });    \
    break;
#define XONE_ERRRTN(name, record)                                      \
  case Msg::name:                                                      \
    WithRecord<record>(f, [&](record* r) { spi->name(r, infoPtr); });  \
    break;
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN
      default:
        break;
    }
  }

  xone::Link link_;
  std::atomic<CThostFtdcTraderSpi*> spi_{nullptr};
  int privateResume_ = 0;
  int publicResume_ = 0;
  std::mutex dayLock_;  // guards tradingDay_
  char tradingDay_[9] = {};
};

}  // namespace

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* flowPrefix) {
  if (flowPrefix == nullptr) return nullptr;
  return new TraderApi(flowPrefix);
}

const char* CThostFtdcTraderApi::GetApiVersion() { return "xonetraderapi simulated 1.0"; }

}  // namespace XOneTradePlatform
