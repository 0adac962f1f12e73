// The Kingstar trade kit stand-in (dist/sim/KSTradeAPI.so): the trader
// object and its two extensions over one link to simfront's Kingstar
// front. Requests are encoded on the caller's thread and queued; every
// answer and push is decoded and called back on the link's thread.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "KsLink.h"
#include "KsWire.h"
#include "kingstar/KSTradeApi.h"

using namespace KingstarAPI;

namespace {

// Requests whose records carry passwords: their encoded bytes are wiped
// once written (or refused).
bool Secret(const std::string& name) {
  return name == "ReqUserLogin" || name == "ReqUserPasswordUpdate" || name == "ReqTradingAccountPasswordUpdate" ||
         name == "ReqFromBankToFutureByFuture" || name == "ReqFromFutureToBankByFuture" ||
         name == "ReqQueryBankAccountMoneyByFuture" || name == "ReqAuthenticate";
}

class Trader;

class VocApi final : public CKSVocApi {
 public:
  explicit VocApi(Trader* t) : trader_(t) {}
  int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) override;
  std::atomic<CKSVocSpi*> spi{nullptr};
  ~VocApi() override = default;

 private:
  Trader* trader_;
};

class OptionApi final : public CKSOptionApi {
 public:
  explicit OptionApi(Trader* t) : trader_(t) {}
  // Not in this kit: logged once each, -3.
#define KS_OPTION_EXT(N) \
  int ReqOptionExt##N(void*, int) override { return NotServed(N); }
  KS_OPTION_EXT(1) KS_OPTION_EXT(2) KS_OPTION_EXT(3) KS_OPTION_EXT(4) KS_OPTION_EXT(5) KS_OPTION_EXT(6)
  KS_OPTION_EXT(7) KS_OPTION_EXT(8) KS_OPTION_EXT(9) KS_OPTION_EXT(10) KS_OPTION_EXT(11) KS_OPTION_EXT(12)
  KS_OPTION_EXT(13) KS_OPTION_EXT(14) KS_OPTION_EXT(15)
#undef KS_OPTION_EXT
  int ReqOptionCancel(CKSOptionCancelField* p, int nRequestID) override;
  std::atomic<CKSOptionSpi*> spi{nullptr};
  ~OptionApi() override = default;

 private:
  int NotServed(int slot);
  Trader* trader_;
  std::atomic<uint32_t> logged_{0};  // slots already logged, one bit each
};

class Trader final : public CThostFtdcTraderApi {
 public:
  explicit Trader(const std::string& flowPath) : flowPath_(flowPath), link_(LogPath(flowPath)), voc_(this), option_(this) {
    link_.Log("created, flow folder '" + flowPath + "'");
  }

  void Release() override {
    spi_.store(nullptr);
    voc_.spi.store(nullptr);
    option_.spi.store(nullptr);
    if (link_.OnLinkThread()) {
      // From a callback: the link ends once it returns, and frees us.
      link_.Stop([this] { delete this; });
      return;
    }
    link_.Stop();
    delete this;
  }
  void Init() override {
    link_.Start({[this] { OnConnected(); }, [this](int reason) { OnDisconnected(reason); },
                 [this](const kswire::Frame& f) { OnFrame(f); }});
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
    if (user) link_.AddFensUser(*user);
  }
  void RegisterSpi(CThostFtdcTraderSpi* spi) override { spi_.store(spi); }
  void SubscribePrivateTopic(KS_TE_RESUME_TYPE t) override {
    privateResume_ = t;
    link_.SetResume(privateResume_, publicResume_);
  }
  void SubscribePublicTopic(KS_TE_RESUME_TYPE t) override {
    publicResume_ = t;
    link_.SetResume(privateResume_, publicResume_);
  }
  void* LoadExtApi(void* spi, int kind) override {
    if (kind == KS_EXT_VOC) {
      voc_.spi.store(static_cast<CKSVocSpi*>(spi));
      return static_cast<CKSVocApi*>(&voc_);
    }
    if (kind == KS_EXT_OPTION) {
      option_.spi.store(static_cast<CKSOptionSpi*>(spi));
      return static_cast<CKSOptionApi*>(&option_);
    }
    link_.Log("no extension of kind " + std::to_string(kind));
    return nullptr;
  }

#define KS_MSG(NAME, NUMBER, RECORD, KIND) KS_##KIND(NAME, NUMBER, RECORD)
#define KS_REQ(NAME, NUMBER, RECORD) \
  int NAME(RECORD* p, int nRequestID) override { return Send(NUMBER, #NAME, nRequestID, p); }
#define KS_REQNOID(NAME, NUMBER, RECORD) \
  int NAME(RECORD* p) override { return Send(NUMBER, #NAME, 0, p); }
#define KS_RSP(NAME, NUMBER, RECORD)
#define KS_RTN(NAME, NUMBER, RECORD)
#define KS_ERRRTN(NAME, NUMBER, RECORD)
#define KS_EXTREQ(NAME, NUMBER, RECORD)
#define KS_EXTRSP(NAME, NUMBER, RECORD)
#include "KsMessages.inc"
#undef KS_EXTREQ
#undef KS_EXTRSP
#undef KS_REQ
#undef KS_REQNOID
#undef KS_RSP
#undef KS_RTN
#undef KS_ERRRTN
#undef KS_MSG

  void Log(const std::string& line) { link_.Log(line); }

  int Send(uint16_t number, const char* name, int requestId, const void* record) {
    if (record == nullptr) return -3;
    std::vector<uint8_t> frame = kswire::Encode(number, requestId, true, nullptr, record);
    int rc = link_.Send(std::move(frame), Secret(name));
    if (rc != 0) link_.Log(std::string(name) + " of request " + std::to_string(requestId) + " not sent: " +
                           std::to_string(rc));
    return rc;
  }

 private:
  ~Trader() override = default;

  static std::string LogPath(const std::string& flow) {
    if (flow.empty()) return "KSTradeAPI.log";
    std::string dir = flow;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    ::mkdir(dir.c_str(), 0700);  // the caller makes the folder; a missing last one is made here
    return dir + "KSTradeAPI.log";
  }

  void OnConnected() {
    if (CThostFtdcTraderSpi* s = spi_.load()) s->OnFrontConnected();
  }
  void OnDisconnected(int reason) {
    if (CThostFtdcTraderSpi* s = spi_.load()) s->OnFrontDisconnected(reason);
  }

  void OnFrame(const kswire::Frame& f) {
    CThostFtdcRspInfoField* info = f.hasInfo ? const_cast<CThostFtdcRspInfoField*>(&f.info) : nullptr;
    void* rec = f.hasRecord ? const_cast<uint8_t*>(f.record.data()) : nullptr;
    bool last = f.isLast();
    if (f.message == kswire::kRspError) {
      if (CThostFtdcTraderSpi* s = spi_.load()) s->OnRspError(info, f.requestId, last);
      return;
    }
    const kswire::MessageInfo* m = kswire::FindMessage(f.message);
    if (m == nullptr) return;
    std::string name = m->name;
    if (name == "VocRspPositionDetail") {
      if (CKSVocSpi* s = voc_.spi.load())
        s->OnRspQryInvestorPositionDetail(static_cast<CThostFtdcInvestorPositionDetailField*>(rec), info, f.requestId,
                                          last);
      return;
    }
    if (name == "OptionRspCancel") {
      if (CKSOptionSpi* s = option_.spi.load())
        s->OnRspOptionCancel(static_cast<CKSOptionCancelRspField*>(rec), info, f.requestId, last);
      return;
    }
    if (name == "OnRspUserLogin" && rec) {
      std::lock_guard<std::mutex> g(dayLock_);
      std::memcpy(tradingDay_, static_cast<CThostFtdcRspUserLoginField*>(rec)->TradingDay, sizeof tradingDay_ - 1);
    }
    CThostFtdcTraderSpi* s = spi_.load();
    if (s == nullptr) return;
    switch (f.message) {
#define KS_MSG(NAME, NUMBER, RECORD, KIND) KS_##KIND(NAME, NUMBER, RECORD)
#define KS_REQ(NAME, NUMBER, RECORD)
#define KS_REQNOID(NAME, NUMBER, RECORD)
#define KS_RSP(NAME, NUMBER, RECORD) \
  case NUMBER: s->NAME(static_cast<RECORD*>(rec), info, f.requestId, last); break;
#define KS_RTN(NAME, NUMBER, RECORD) \
  case NUMBER: if (rec) s->NAME(static_cast<RECORD*>(rec)); break;
#define KS_ERRRTN(NAME, NUMBER, RECORD) \
  case NUMBER: if (rec) s->NAME(static_cast<RECORD*>(rec), info); break;
#define KS_EXTREQ(NAME, NUMBER, RECORD)
#define KS_EXTRSP(NAME, NUMBER, RECORD)
#include "KsMessages.inc"
#undef KS_EXTREQ
#undef KS_EXTRSP
#undef KS_REQ
#undef KS_REQNOID
#undef KS_RSP
#undef KS_RTN
#undef KS_ERRRTN
#undef KS_MSG
      default: break;
    }
  }

  const std::string flowPath_;
  kswire::Link link_;
  VocApi voc_;
  OptionApi option_;
  std::atomic<CThostFtdcTraderSpi*> spi_{nullptr};
  int privateResume_ = 0;
  int publicResume_ = 0;
  std::mutex dayLock_;
  char tradingDay_[9] = {};
};

int VocApi::ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) {
  return trader_->Send(kswire::FindMessage("VocQryPositionDetail")->number, "VocQryPositionDetail", nRequestID, p);
}

int OptionApi::NotServed(int slot) {
  uint32_t bit = 1u << slot;
  if (!(logged_.fetch_or(bit) & bit))
    trader_->Log("ReqOptionExt" + std::to_string(slot) + " of the option extension is not in this kit: -3");
  return -3;
}

int OptionApi::ReqOptionCancel(CKSOptionCancelField* p, int nRequestID) {
  return trader_->Send(kswire::FindMessage("OptionCancel")->number, "OptionCancel", nRequestID, p);
}

}  // namespace

namespace KingstarAPI {

__attribute__((visibility("default"))) CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(
    const char* pszFlowPath) {
  return new Trader(pszFlowPath ? pszFlowPath : "");
}

__attribute__((visibility("default"))) const char* CThostFtdcTraderApi::GetApiVersion() {
  return "KSTradeAPI simfront stand-in 1.0";
}

}  // namespace KingstarAPI
