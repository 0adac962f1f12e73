// The Kingstar kit stand-in from dist/sim against simfront's Kingstar
// front, TCP on 127.0.0.1, as KingstarGateway drives it: the login chain,
// the answers the gateway reads, orders that trade with a CTP session's on
// the one market, the faults, and the kit's own life (Release from a
// callback, bad frames, the name-server query).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <algorithm>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SimFrontProcess.h"
#include "TraderClient.h"
#include "ctp/CtpTraderApi.h"
#include "kingstar/KSTradeApi.h"
#include "kingstar/KccApi.h"

namespace ks = KingstarAPI;

namespace {

// The Itanium C++ ABI name of KingstarAPI::CThostFtdcTraderApi::CreateFtdcTraderApi(const char*).
// A C++ function looked up by symbol has to be asked for in this form; the numbers 11, 19 and 19
// count the letters of the three name parts.
constexpr const char* kFactory = "_ZN11KingstarAPI19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc";

// One callback, copied by value so that it outlives the pointers the kit passes in. An empty
// record means the kit gave a null record; hasInfo tells a missing information block from one with
// error 0.
struct Ev {
  std::string name;
  int requestId = 0;
  bool last = false;
  bool hasInfo = false;
  int error = 0;
  std::string text;
  std::vector<uint8_t> record;
  template <class T>
  T As() const {
    // A record of another size than T gives a zeroed T, so asking for the wrong type shows up as
    // empty texts and zeros. To tell a missing record from an empty one, look at record.empty().
    T t{};
    if (record.size() == sizeof t) std::memcpy(&t, record.data(), sizeof t);
    return t;
  }
};

// Records the kit's callbacks (main and both extensions).
class Spi : public ks::CThostFtdcTraderSpi, public ks::CKSVocSpi, public ks::CKSOptionSpi {
 public:
  std::function<void(const Ev&)> onEvent;  // runs on the kit's thread, before the event is kept

  // T decides how many bytes of the record are kept. The event is found again by its name, so the
  // name and the type passed to As have to belong together.
  template <class T>
  void Add(const char* name, const T* rec, const ks::CThostFtdcRspInfoField* info, int id, bool last) {
    Ev e;
    e.name = name;
    e.requestId = id;
    e.last = last;
    if (info) {
      e.hasInfo = true;
      e.error = info->ErrorID;
      e.text = info->ErrorMsg;
    }
    if (rec) e.record.assign(reinterpret_cast<const uint8_t*>(rec), reinterpret_cast<const uint8_t*>(rec) + sizeof(T));
    // Runs without lock_ held, so the handler may call into the kit and even release it. Because
    // the event is queued after the handler returns, a Next that finds the event knows the handler
    // is done with it.
    if (onEvent) onEvent(e);
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  // The first unconsumed event of that name that fits; false after 15 s.
  bool Next(const std::string& name, Ev* out = nullptr, const std::function<bool(const Ev&)>& fits = nullptr,
            int ms = 15000) {
    std::unique_lock<std::mutex> g(lock_);
    // The whole queue is searched again at each wake-up, so an event that came before the call is
    // found too and events of other names keep their place. fits runs under lock_ and must not
    // call back into this Spi.
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] {
      for (auto it = events_.begin(); it != events_.end(); ++it)
        if (it->name == name && (!fits || fits(*it))) {
          if (out) *out = *it;
          // Taking the event out makes repeated calls step through equal names in the order they
          // arrived.
          events_.erase(it);
          return true;
        }
      return false;
    });
  }
  // Every event of a request up to its last one.
  std::vector<Ev> All(const std::string& name, int id) {
    std::vector<Ev> out;
    Ev e;
    // Each event has its own 15 s. If one is overdue, the list so far is returned without an event
    // marked last, so callers check its size or its content.
    while (Next(name, &e, [&](const Ev& x) { return x.requestId == id; })) {
      out.push_back(e);
      if (e.last) break;
    }
    return out;
  }

  // The int picks some T for the template; the record pointer is null, so nothing is copied.
  void OnFrontConnected() override { Add<int>("OnFrontConnected", nullptr, nullptr, 0, true); }
  // The reason of the disconnection is kept in requestId, as Ev has no field for it.
  void OnFrontDisconnected(int reason) override { Add<int>("OnFrontDisconnected", nullptr, nullptr, reason, true); }
  void OnRspError(ks::CThostFtdcRspInfoField* i, int id, bool last) override {
    Add<int>("OnRspError", nullptr, i, id, last);
  }
// The method's name becomes the event's name, so a test waits for a callback by writing its name
// as a string.
#define KS_RSP(NAME, REC)                                                                    \
  void NAME(ks::REC* p, ks::CThostFtdcRspInfoField* i, int id, bool last) override { Add(#NAME, p, i, id, last); }
// A push answers no request: it is stored with request id 0 and marked last.
#define KS_RTN(NAME, REC) \
  void NAME(ks::REC* p) override { Add(#NAME, p, nullptr, 0, true); }
// Error returns carry information but no request id, so a test that needs the id reads it from the
// record, as the self-close test does with RequestID.
#define KS_ERRRTN(NAME, REC) \
  void NAME(ks::REC* p, ks::CThostFtdcRspInfoField* i) override { Add(#NAME, p, i, 0, true); }
  KS_RSP(OnRspAuthenticate, CThostFtdcRspAuthenticateField)
  KS_RSP(OnRspUserLogin, CThostFtdcRspUserLoginField)
  KS_RSP(OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
  KS_RSP(OnRspTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
  KS_RSP(OnRspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
  KS_RSP(OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
  KS_RSP(OnRspQrySettlementInfo, CThostFtdcSettlementInfoField)
  KS_RSP(OnRspQryInvestor, CThostFtdcInvestorField)
  KS_RSP(OnRspQryInstrument, CThostFtdcInstrumentField)
  KS_RSP(OnRspQryTradingAccount, CThostFtdcTradingAccountField)
  KS_RSP(OnRspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField)
  KS_RSP(OnRspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField)
  KS_RSP(OnRspQryInvestorPositionCombineDetail, CThostFtdcInvestorPositionCombineDetailField)
  KS_RSP(OnRspQryNotice, CThostFtdcNoticeField)
  KS_RSP(OnRspQryContractBank, CThostFtdcContractBankField)
  KS_RSP(OnRspQryCFMMCTradingAccountKey, CThostFtdcCFMMCTradingAccountKeyField)
  KS_RSP(OnRspOrderInsert, CThostFtdcInputOrderField)
  KS_RSP(OnRspOrderAction, CThostFtdcInputOrderActionField)
  KS_RSP(OnRspExecOrderInsert, CThostFtdcInputExecOrderField)
  KS_RSP(OnRspExecOrderAction, CThostFtdcInputExecOrderActionField)
  KS_RSP(OnRspForQuoteInsert, CThostFtdcInputForQuoteField)
  KS_RSP(OnRspQryTransferSerial, CThostFtdcTransferSerialField)
  KS_RSP(OnRspFromFutureToBankByFuture, CThostFtdcReqTransferField)
  KS_RSP(OnRspQryAccountregister, CThostFtdcAccountregisterField)
  KS_RSP(OnRspCombActionInsert, CThostFtdcInputCombActionField)
  KS_RSP(OnRspQuoteInsert, CThostFtdcInputQuoteField)
  KS_RSP(OnRspOptionSelfCloseInsert, CThostFtdcInputOptionSelfCloseField)
  KS_ERRRTN(OnErrRtnOptionSelfCloseInsert, CThostFtdcInputOptionSelfCloseField)
  KS_RTN(OnRtnFromBankToFutureByBank, CThostFtdcRspTransferField)
  KS_RTN(OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField)
  KS_RTN(OnRtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField)
  KS_RTN(OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField)
  KS_RTN(OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField)
  KS_RTN(OnRtnRepealFromBankToFutureByBank, CThostFtdcRspRepealField)
  KS_RTN(OnRtnCombAction, CThostFtdcCombActionField)
  KS_RTN(OnRtnQuote, CThostFtdcQuoteField)
  KS_RTN(OnRtnOrder, CThostFtdcOrderField)
  KS_RTN(OnRtnTrade, CThostFtdcTradeField)
  KS_RTN(OnRtnExecOrder, CThostFtdcExecOrderField)
  KS_RTN(OnRtnForQuoteRsp, CThostFtdcForQuoteRspField)
  KS_ERRRTN(OnErrRtnForQuoteInsert, CThostFtdcInputForQuoteField)
#undef KS_RSP
#undef KS_RTN
#undef KS_ERRRTN
  void OnRspQryInvestorPositionDetail(ks::CThostFtdcInvestorPositionDetailField* p, ks::CThostFtdcRspInfoField* i,
                                      int id, bool last) override {
    // Stored under a name of its own, so that the extension's answer cannot be taken for one of
    // the main interface.
    Add("VocRspPositionDetail", p, i, id, last);
  }
  void OnRspOptionCancel(ks::CKSOptionCancelRspField* p, ks::CThostFtdcRspInfoField* i, int id, bool last) override {
    // Prefixed for the same reason as the position details above.
    Add("OptionRspCancel", p, i, id, last);
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  // Guarded by lock_: the kit's thread appends while the test's thread searches and erases.
  std::deque<Ev> events_;
};

// Copies at most N - 1 bytes into a zeroed array, so the result ends in a NUL: "abcdef" in a
// char[4] becomes "abc". The zeroed tail also leaves no old text behind when a field is set twice.
template <size_t N>
void Set(char (&f)[N], const std::string& v) {
  std::memset(f, 0, N);
  std::memcpy(f, v.data(), std::min(v.size(), N - 1));
}

// A file that cannot be opened gives an empty string, which is why the tests check the kit's log
// for content before they search it for passwords.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KingstarFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory has to exist before ExtraArgs is called below, since KingstarSpreadTest writes
    // its listing into it. ExtraArgs is called from here and not from a constructor, so the
    // override of the derived fixture is the one that runs.
    dir_ = simtest::MakeTempDir();
    std::string error;
    factory_ = reinterpret_cast<Factory>(simtest::LoadStandIn("KSTradeAPI", kFactory, &error));
    ASSERT_NE(factory_, nullptr) << error;
    front_ = std::make_unique<simtest::SimFrontProcess>("", ExtraArgs());
    ASSERT_TRUE(front_->Start(&error)) << error;
    // Address() is built from this port; 0 would mean that the front does not listen for Kingstar
    // links.
    ASSERT_NE(front_->ports().kingstar, 0);
  }
  virtual std::vector<std::string> ExtraArgs() { return {}; }
  // The kit calls back until it is released: the recorders live as long as
  // the fixture, whose TearDown releases every kit first.
  Spi& NewSpi() { return spis_.emplace_back(); }
  // The order matters: the kits are released while the front still runs and the recorders still
  // exist, then the front stops, and the directory with its flow files goes last.
  void TearDown() override {
    for (ks::CThostFtdcTraderApi* a : apis_) {
      // Taking the recorder away first keeps the callbacks of the closing link out of it.
      a->RegisterSpi(nullptr);
      a->Release();
    }
    front_.reset();
    simtest::RemoveTree(dir_);
  }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(front_->ports().kingstar); }
  // One directory for each user, named after the user and the broker id 9999. The tests that read
  // KSTradeAPI.log look for it here.
  std::string Flow(const std::string& user) const { return dir_ + "/log/kingstargateway/" + user + "_9999/"; }

  // A kit instance as the gateway makes it; nameServer: found through the
  // name-server query of the front's own port.
  ks::CThostFtdcTraderApi* Open(Spi* spi, const std::string& user = "10001", bool nameServer = false) {
    // Everything is registered before Init, because callbacks may come on the kit's thread from
    // then on. The kit is put into apis_ as soon as it exists, so TearDown releases it even when
    // the test fails later.
    std::string flow = Flow(user);
    // Made before the factory is called, as the kit gets this path as its flow directory and
    // writes its log there.
    std::filesystem::create_directories(flow);
    ks::CThostFtdcTraderApi* api = factory_(flow.c_str());
    apis_.push_back(api);
    api->RegisterSpi(spi);
    // Restart asks for the day's private flow from its beginning; the tests on orders placed
    // before the login depend on it.
    api->SubscribePrivateTopic(ks::KS_TERT_RESTART);
    api->SubscribePublicTopic(ks::KS_TERT_RESTART);
    // Spi has three bases, and the cast picks the part that belongs to the extension. voc_ and
    // option_ belong to the kit opened last: a second Open replaces them.
    voc_ = static_cast<ks::CKSVocApi*>(api->LoadExtApi(static_cast<ks::CKSVocSpi*>(spi), ks::KS_EXT_VOC));
    option_ = static_cast<ks::CKSOptionApi*>(api->LoadExtApi(static_cast<ks::CKSOptionSpi*>(spi), ks::KS_EXT_OPTION));
    // A named string supplies the writable char* for the calls below and lives until this method
    // returns, after Init.
    std::string address = Address();
    if (nameServer) {
      // The user is registered once with login mode '0' and once with '1', both before the name
      // server itself.
      for (char mode : {'0', '1'}) {
        ks::CThostFtdcFensUserInfoField u{};
        Set(u.BrokerID, "9999");
        Set(u.UserID, user);
        u.LoginMode = mode;
        api->RegisterFensUserInfo(&u);
      }
      // The front's own port is given as the name server, and RegisterFront is not called on this
      // path.
      api->RegisterNameServer(address.data());
    } else {
      api->RegisterFront(address.data());
    }
    api->Init();
    return api;
  }
  // Connected, authenticated and logged in; out: the login answer.
  void Login(ks::CThostFtdcTraderApi* api, Spi* spi, const std::string& user = "10001", Ev* out = nullptr) {
    // An ASSERT in a helper leaves just the helper, so callers wrap Login in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The front-connected event is used up here,
    // which lets a later wait see the next connection.
    ASSERT_TRUE(spi->Next("OnFrontConnected"));
    ks::CThostFtdcReqAuthenticateField a{};
    Set(a.BrokerID, "9999");
    Set(a.UserID, user);
    Set(a.UserProductInfo, "izdrmlpe_bg");
    Set(a.AuthCode, "0000000000000000");
    Set(a.AppID, "hlxhfqyu_lilhlwv_6.5");
    ASSERT_EQ(api->ReqAuthenticate(&a, ++id_), 0);
    Ev e;
    ASSERT_TRUE(spi->Next("OnRspAuthenticate", &e));
    // Demands an accepted authentication; the tests that expect a refusal make the calls
    // themselves instead of using Login.
    ASSERT_EQ(e.error, 0) << e.text;
    ASSERT_NO_FATAL_FAILURE(SendLogin(api, spi, user, "sim123456", &e));
    ASSERT_EQ(e.error, 0) << e.text;
    if (out) *out = e;
  }
  void SendLogin(ks::CThostFtdcTraderApi* api, Spi* spi, const std::string& user, const std::string& password,
                 Ev* out) {
    ks::CThostFtdcReqUserLoginField l{};
    Set(l.BrokerID, "9999");
    Set(l.UserID, user);
    Set(l.Password, password);
    Set(l.UserProductInfo, "izdrmlpe_bg");
    Set(l.MacAddress, "00-11-22-33-44-55");
    Set(l.ClientIPAddress, "127.0.0.1");
    // Kept in a local, since the lambda has to compare with the id of this very request. A
    // recorder may serve two kits, and an answer to another login would otherwise match.
    int id = ++id_;
    ASSERT_EQ(api->ReqUserLogin(&l, id), 0);
    // The answer's error is not looked at here, so the same helper serves logins that are meant to
    // be refused.
    ASSERT_TRUE(spi->Next("OnRspUserLogin", out, [&](const Ev& x) { return x.requestId == id; }));
  }
  void Confirm(ks::CThostFtdcTraderApi* api, Spi* spi, const std::string& user = "10001") {
    ks::CThostFtdcSettlementInfoConfirmField c{};
    Set(c.BrokerID, "9999");
    Set(c.InvestorID, user);
    // Orders need a confirmation for the current day: with one of an earlier day the front answers
    // 42, as the settlement test shows.
    ASSERT_EQ(api->ReqSettlementInfoConfirm(&c, ++id_), 0);
    Ev e;
    ASSERT_TRUE(spi->Next("OnRspSettlementInfoConfirm", &e));
    ASSERT_EQ(e.error, 0) << e.text;
  }
  // Fills an opening limit order for the day in CTP's codes. Direction is '0' to buy and '1' to
  // sell, and RequestID repeats the reference.
  ks::CThostFtdcInputOrderField Order(const std::string& user, const std::string& instrument, char direction,
                                      double price, int volume, int ref) {
    ks::CThostFtdcInputOrderField o{};
    Set(o.BrokerID, "9999");
    Set(o.InvestorID, user);
    Set(o.UserID, user);
    Set(o.InstrumentID, instrument);
    char r[16];
    // Ten digits with leading zeros: 42 becomes "0000000042", the form in which the returns are
    // compared.
    std::snprintf(r, sizeof r, "%010d", ref);
    Set(o.OrderRef, r);
    o.OrderPriceType = '2';
    o.Direction = direction;
    // The combination flags are arrays with one character a leg; a plain contract sets the first
    // alone.
    o.CombOffsetFlag[0] = '0';
    o.CombHedgeFlag[0] = '1';
    o.LimitPrice = price;
    o.VolumeTotalOriginal = volume;
    o.TimeCondition = '3';
    o.VolumeCondition = '1';
    o.MinVolume = 1;
    o.ContingentCondition = '1';
    o.ForceCloseReason = '0';
    o.RequestID = ref;
    Set(o.MacAddress, "00-11-22-33-44-55");
    return o;
  }

  using Factory = ks::CThostFtdcTraderApi* (*)(const char*);
  Factory factory_ = nullptr;
  std::unique_ptr<simtest::SimFrontProcess> front_;
  std::string dir_;
  // Every kit made by Open and not yet released. A test that releases one of them itself must take
  // it out, or TearDown would release it a second time.
  std::vector<ks::CThostFtdcTraderApi*> apis_;
  // A deque, because adding at its end leaves references to earlier elements valid, and the kits
  // hold pointers to them. Spi also has a mutex and cannot be moved, as a growing vector would
  // need.
  std::deque<Spi> spis_;
  ks::CKSVocApi* voc_ = nullptr;
  ks::CKSOptionApi* option_ = nullptr;
  // The last request id used, counted up across all kits of a test, so ids taken from it do not
  // repeat.
  int id_ = 0;
};

TEST_F(KingstarFrontTest, TheLoginChainAndTheAnswersTheGatewayReads) {
  // Set before the login, because the exchange's time travels in the login answer.
  ASSERT_EQ(front_->Control("kingstar-exchange-time CZCE 10:11:12"), "OK");
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  Ev e;
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi, "10001", &e));
  auto login = e.As<ks::CThostFtdcRspUserLoginField>();
  EXPECT_STREQ(login.TradingDay, "20230601");
  // Orders of the Kingstar front carry FrontID 2 and those of the CTP front 1, which the private
  // flow test uses to tell them apart.
  EXPECT_EQ(login.FrontID, 2);
  EXPECT_NE(login.SessionID, 0);
  EXPECT_STREQ(login.BrokerID, "9999");
  EXPECT_STREQ(login.UserID, "10001");
  EXPECT_STREQ(login.CZCETime, "10:11:12");
  // The CZCE time was fixed above and can be compared; of the SHFE time just the length of
  // hh:mm:ss is checked.
  EXPECT_EQ(std::strlen(login.SHFETime), 8u) << login.SHFETime;
  EXPECT_STREQ(api->GetTradingDay(), "20230601");

  ks::CThostFtdcQrySettlementInfoConfirmField qc{};
  Set(qc.BrokerID, "9999");
  Set(qc.InvestorID, "10001");
  int id = ++id_;
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&qc, id), 0);
  // Matched by id, not by name alone, so that an answer to another request of the same name is not
  // taken.
  ASSERT_TRUE(spi.Next("OnRspQrySettlementInfoConfirm", &e, [&](const Ev& x) { return x.requestId == id; }));
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));

  ks::CThostFtdcQryTradingAccountField qa{};
  Set(qa.BrokerID, "9999");
  Set(qa.InvestorID, "10001");
  Set(qa.CurrencyID, "RMB");
  id = ++id_;
  ASSERT_EQ(api->ReqQryTradingAccount(&qa, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryTradingAccount", &e, [&](const Ev& x) { return x.requestId == id; }));
  auto account = e.As<ks::CThostFtdcTradingAccountField>();
  EXPECT_STREQ(account.AccountID, "10001");
  EXPECT_STREQ(account.CurrencyID, "RMB");
  EXPECT_GT(account.Balance, 0);
  // Shows an ordinary amount first, so that the check after the control command proves the
  // command's effect.
  EXPECT_LT(account.FundMortgageAvailable, 1e100);
  ASSERT_EQ(front_->Control("kingstar-huge-mortgage 10001"), "OK");
  id = ++id_;
  ASSERT_EQ(api->ReqQryTradingAccount(&qa, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryTradingAccount", &e, [&](const Ev& x) { return x.requestId == id; }));
  // The largest double is about 1.797e308, so this tells the huge value from any amount of money
  // while allowing for its exact digits.
  EXPECT_GT(e.As<ks::CThostFtdcTradingAccountField>().FundMortgageAvailable, 1.7e308) << "no real amount";

  // Margin rates: one record a hedge, the contract as asked, last on the third.
  ks::CThostFtdcQryInstrumentMarginRateField qm{};
  Set(qm.BrokerID, "9999");
  Set(qm.InvestorID, "10001");
  Set(qm.InstrumentID, "SR2401");
  qm.HedgeFlag = '1';
  id = ++id_;
  ASSERT_EQ(api->ReqQryInstrumentMarginRate(&qm, id), 0);
  std::vector<Ev> rates = spi.All("OnRspQryInstrumentMarginRate", id);
  ASSERT_EQ(rates.size(), 3u);
  std::string hedges;
  for (const Ev& r : rates) {
    auto m = r.As<ks::CThostFtdcInstrumentMarginRateField>();
    // Added in the order of arrival, so comparing with "123" checks the set of hedge flags and
    // their order at once.
    hedges += m.HedgeFlag;
    EXPECT_STREQ(m.InstrumentID, "SR2401");
    EXPECT_GT(m.LongMarginRatioByMoney, 0);
  }
  EXPECT_EQ(hedges, "123");
  EXPECT_FALSE(rates[0].last);
  EXPECT_TRUE(rates[2].last);

  // Commission: one record of the product.
  ks::CThostFtdcQryInstrumentCommissionRateField qf{};
  Set(qf.BrokerID, "9999");
  Set(qf.InvestorID, "10001");
  Set(qf.InstrumentID, "m2309");
  id = ++id_;
  ASSERT_EQ(api->ReqQryInstrumentCommissionRate(&qf, id), 0);
  std::vector<Ev> fees = spi.All("OnRspQryInstrumentCommissionRate", id);
  ASSERT_EQ(fees.size(), 1u);
  // Asked for m2309, answered with the product's code m: a reader of the rate cannot expect the
  // contract's code back.
  EXPECT_STREQ(fees[0].As<ks::CThostFtdcInstrumentCommissionRateField>().InstrumentID, "m");

  // Position details through the extension: the earlier days' only.
  ks::CThostFtdcQryInvestorPositionDetailField qd{};
  Set(qd.BrokerID, "9999");
  Set(qd.InvestorID, "10001");
  id = ++id_;
  ASSERT_NE(voc_, nullptr);
  // Goes through the extension's interface; its answer comes back under the recorder's own name
  // for it, VocRspPositionDetail.
  ASSERT_EQ(voc_->ReqQryInvestorPositionDetail(&qd, id), 0);
  std::vector<Ev> details = spi.All("VocRspPositionDetail", id);
  ASSERT_FALSE(details.empty());
  std::set<std::string> held;
  for (const Ev& d : details) {
    auto r = d.As<ks::CThostFtdcInvestorPositionDetailField>();
    // Dates written yyyymmdd sort as text in the order of time: "20230531" is less than
    // "20230601". A position opened on the trading day itself would fail here.
    EXPECT_LT(std::string(r.OpenDate), "20230601") << r.InstrumentID;
    held.insert(r.InstrumentID);
  }
  EXPECT_TRUE(held.count("cu2309")) << "held from an earlier day";
  EXPECT_TRUE(held.count("m2309"));

  // The monitoring centre's key.
  ks::CThostFtdcQryCFMMCTradingAccountKeyField qk{};
  Set(qk.BrokerID, "9999");
  Set(qk.InvestorID, "10001");
  id = ++id_;
  ASSERT_EQ(api->ReqQryCFMMCTradingAccountKey(&qk, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryCFMMCTradingAccountKey", &e, [&](const Ev& x) { return x.requestId == id; }));
  auto key = e.As<ks::CThostFtdcCFMMCTradingAccountKeyField>();
  EXPECT_STREQ(key.AccountID, "10001");
  EXPECT_NE(key.CurrentKey[0], '\0');

  // The broker notice of the settings, in pieces.
  ks::CThostFtdcQryNoticeField qn{};
  Set(qn.BrokerID, "9999");
  id = ++id_;
  ASSERT_EQ(api->ReqQryNotice(&qn, id), 0);
  std::vector<Ev> notice = spi.All("OnRspQryNotice", id);
  ASSERT_FALSE(notice.empty());
  EXPECT_NE(std::string(notice[0].As<ks::CThostFtdcNoticeField>().Content).find("<p>"), std::string::npos);
  // The pieces are numbered from 1, and the first one to arrive has to be number 1.
  EXPECT_EQ(notice[0].As<ks::CThostFtdcNoticeField>().SequenceLabel[0], '1');
}

// Prices that stand still: the resting sells and the kit's buys at 6,500
// meet each other, never the simulated book walking through 6,500 between
// the two links' orders.
class KingstarStillFrontTest : public KingstarFrontTest {
 protected:
  // 3,600,000 ms is one hour between ticks, far longer than the test runs.
  std::vector<std::string> ExtraArgs() override { return {"--tick-ms", "3600000"}; }
};

TEST_F(KingstarStillFrontTest, AnSr2401BuyOfTheKitFillsACtpSessionsRestingSr401Sell) {
  // A CTP client and the Kingstar kit are connected to the same front process, so both orders meet
  // in one book. The two APIs have types of the same names; the leading :: marks the CTP ones.
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(ctp.Connect(front_->FrontAddress()));
  ::CThostFtdcReqAuthenticateField auth{};
  std::strcpy(auth.BrokerID, "9999");
  std::strcpy(auth.UserID, "10002");
  std::strcpy(auth.AuthCode, "0000000000000000");
  std::strcpy(auth.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(ctp.api->ReqAuthenticate(&auth, 900), 0);
  ASSERT_TRUE(ctp.spi.log.Next("OnRspAuthenticate", nullptr));
  ASSERT_EQ(ctp.Login("10002").errorId, 0);
  ctp.Confirm("10002");
  ::CThostFtdcInputOrderField sell = simtest::MakeOrder("10002", "SR401", '1', '0', 6500, 2, 71);
  ASSERT_EQ(ctp.api->ReqOrderInsert(&sell, 71), 0);
  simtest::Event ce;
  // Waits until the sell is in the book. The two sessions use separate links, so the order of
  // sending alone would not settle which one comes first.
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &ce));

  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // The same contract as the CTP side's SR401: the kit's side writes the year with two digits, 24
  // for 4. Price and volume equal the sell's, so both orders fill completely.
  ks::CThostFtdcInputOrderField buy = Order("10001", "SR2401", '0', 6500, 2, 42);
  ASSERT_EQ(api->ReqOrderInsert(&buy, 42), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRtnTrade", &e));
  auto trade = e.As<ks::CThostFtdcTradeField>();
  EXPECT_STREQ(trade.InstrumentID, "SR2401");
  EXPECT_STREQ(trade.ExchangeID, "CZCE");
  EXPECT_STREQ(trade.OrderRef, "0000000042");
  EXPECT_EQ(trade.Volume, 2);
  EXPECT_DOUBLE_EQ(trade.Price, 6500);
  EXPECT_NE(trade.TradeID[0], '\0');
  EXPECT_NE(trade.OrderLocalID[0], '\0');
  // An order may be returned several times as its state changes; the filter waits for the return
  // with status '0', all traded, and passes over the others.
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e, [](const Ev& x) { return x.As<ks::CThostFtdcOrderField>().OrderStatus == '0'; }));
  auto order = e.As<ks::CThostFtdcOrderField>();
  EXPECT_STREQ(order.InstrumentID, "SR2401");
  EXPECT_EQ(order.FrontID, 2);
  EXPECT_STREQ(order.OrderLocalID, trade.OrderLocalID) << "the trade carries its order's local id";
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", &ce));
  auto ctpTrade = ce.As<::CThostFtdcTradeField>();
  EXPECT_STREQ(ctpTrade.InstrumentID, "SR401");
  EXPECT_EQ(ctpTrade.Direction, '1');
  EXPECT_EQ(ctpTrade.Volume, 2);
  EXPECT_DOUBLE_EQ(ctpTrade.Price, 6500);
  // One match, one trade: both sides carry its TradeID, and the seller's
  // position detail opened by it too.
  EXPECT_STREQ(ctpTrade.TradeID, trade.TradeID);
  ::CThostFtdcQryInvestorPositionDetailField qd{};
  ASSERT_EQ(ctp.api->ReqQryInvestorPositionDetail(&qd, 901), 0);
  std::vector<simtest::Event> details;
  ASSERT_TRUE(ctp.spi.log.Answer("OnRspQryInvestorPositionDetail", 901, &details));
  int opened = 0;
  for (const simtest::Event& d : details) {
    auto detail = d.As<::CThostFtdcInvestorPositionDetailField>();
    // The account may hold other contracts; the count below is about SR401 alone.
    if (std::strcmp(detail.InstrumentID, "SR401") != 0) continue;
    ++opened;
    EXPECT_STREQ(detail.TradeID, trade.TradeID);
    EXPECT_EQ(detail.Direction, '1');
  }
  // Two lots in one match make one detail, not one for each lot.
  EXPECT_EQ(opened, 1);
  // The next match is another trade.
  sell = simtest::MakeOrder("10002", "SR401", '1', '0', 6500, 1, 72);
  ASSERT_EQ(ctp.api->ReqOrderInsert(&sell, 72), 0);
  // Resting before the buy goes (two links: the buy could come in first).
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &ce, 15000, [](const simtest::Event& x) {
    return std::atoi(x.As<::CThostFtdcOrderField>().OrderRef) == 72;
  }));
  buy = Order("10001", "SR2401", '0', 6500, 1, 43);
  ASSERT_EQ(api->ReqOrderInsert(&buy, 43), 0);
  ASSERT_TRUE(spi.Next("OnRtnTrade", &e));
  auto second = e.As<ks::CThostFtdcTradeField>();
  // If the trade id were fixed or taken from the contract, the second match would repeat the first
  // one's.
  EXPECT_STRNE(second.TradeID, trade.TradeID);
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", &ce));
  // Again both sides have to name the same match, so the id belongs to the trade and not to a
  // session.
  EXPECT_STREQ(ce.As<::CThostFtdcTradeField>().TradeID, second.TradeID);
}

TEST_F(KingstarFrontTest, AnOrderModifiedThenCancelledAsTheGatewayFillsTheActions) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  Ev login;
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi, "10001", &login));
  auto session = login.As<ks::CThostFtdcRspUserLoginField>();
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // The order has to stay unfilled, since the modification and the cancellation below both act on
  // it.
  ks::CThostFtdcInputOrderField o = Order("10001", "SR2401", '0', 6000, 2, 46);
  ASSERT_EQ(api->ReqOrderInsert(&o, 46), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  auto working = e.As<ks::CThostFtdcOrderField>();
  // The system id comes from the return and goes into the action further down, so an empty one
  // would leave the action without it.
  ASSERT_NE(working.OrderSysID[0], '\0');
  // Modify ('3') by the session's reference, as the gateway's own orders.
  ks::CThostFtdcInputOrderActionField a{};
  Set(a.BrokerID, "9999");
  Set(a.InvestorID, "10001");
  Set(a.UserID, "10001");
  Set(a.OrderRef, "0000000046");
  // FrontID, SessionID and OrderRef together name an order of a session; the first two come from
  // this session's login answer.
  a.FrontID = session.FrontID;
  a.SessionID = session.SessionID;
  Set(a.ExchangeID, "CZCE");
  Set(a.OrderSysID, working.OrderSysID);
  Set(a.InstrumentID, "SR2401");
  a.ActionFlag = '3';
  a.LimitPrice = 6010;
  a.VolumeChange = 1;
  a.RequestID = 46;
  ASSERT_EQ(api->ReqOrderAction(&a, 46), 0);
  // The order's first return had the price 6000, so the filter on 6010 picks the return the
  // modification caused. Of the 2 lots 1 is left after a VolumeChange of 1.
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e, [](const Ev& x) { return x.As<ks::CThostFtdcOrderField>().LimitPrice == 6010; }));
  EXPECT_EQ(e.As<ks::CThostFtdcOrderField>().VolumeTotal, 1);
  EXPECT_STREQ(e.As<ks::CThostFtdcOrderField>().InstrumentID, "SR2401");
  // Cancel ('0').
  a.ActionFlag = '0';
  // The action record is used again; price and volume are cleared because a cancellation changes
  // neither.
  a.LimitPrice = 0;
  a.VolumeChange = 0;
  ASSERT_EQ(api->ReqOrderAction(&a, 46), 0);
  // Status '5' means cancelled. The filter passes over any return of the order that still shows it
  // working.
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e, [](const Ev& x) { return x.As<ks::CThostFtdcOrderField>().OrderStatus == '5'; }));
  EXPECT_NE(e.As<ks::CThostFtdcOrderField>().CancelTime[0], '\0');
}

TEST_F(KingstarFrontTest, ARefusedOrderAnswersThenReturnsWithItsErrorInStatusMsg) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // A wrongly widened code names no contract: refused 16.
  ks::CThostFtdcInputOrderField o = Order("10001", "SR1401", '0', 6500, 1, 43);
  // The call itself gives 0, meaning sent; the refusal comes later through the callbacks.
  ASSERT_EQ(api->ReqOrderInsert(&o, 43), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 16);
  // The answer gives back the code as it was sent, not a narrowed or corrected one.
  EXPECT_STREQ(e.As<ks::CThostFtdcInputOrderField>().InstrumentID, "SR1401");
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  auto r = e.As<ks::CThostFtdcOrderField>();
  EXPECT_EQ(r.OrderSubmitStatus, '4');
  // rfind with position 0 can match at the start alone, so this asks whether the text begins with
  // "16:".
  EXPECT_EQ(std::string(r.StatusMsg).rfind("16:", 0), 0u) << r.StatusMsg;
}

TEST_F(KingstarFrontTest, SharedFaultsReachKingstarSessions) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ks::CThostFtdcQryInvestorField q{};
  Set(q.BrokerID, "9999");
  Set(q.InvestorID, "10001");
  // req-fail: the kit answers the next requests -1 itself.
  ASSERT_EQ(front_->Control("req-fail 10001 2").substr(0, 2), "OK");
  // The fault arrives on the link; the first request after it fails.
  for (int tries = 0; tries < 200 && api->ReqQryInvestor(&q, ++id_) == 0; ++tries) {
    Ev ignored;
    // Takes in an answer if there is one and otherwise paces the loop: at most 200 tries of 50 ms,
    // about 10 s for the fault to arrive.
    spi.Next("OnRspQryInvestor", &ignored, nullptr, 50);
  }
  // The fault was set for two requests. The loop ended on the first -1, this is the second, and
  // the request after it goes out again.
  EXPECT_EQ(api->ReqQryInvestor(&q, ++id_), -1);
  int id = ++id_;
  ASSERT_EQ(api->ReqQryInvestor(&q, id), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e, [&](const Ev& x) { return x.requestId == id; }));
  // query-error: the answer carries the error.
  ASSERT_EQ(front_->Control("query-error ReqQryInvestor 91 1").substr(0, 2), "OK");
  id = ++id_;
  ASSERT_EQ(api->ReqQryInvestor(&q, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e, [&](const Ev& x) { return x.requestId == id; }));
  // This error comes in the query's own answer, unlike the next fault, which replaces the answer
  // with OnRspError.
  EXPECT_EQ(e.error, 91);
  // rsp-error: OnRspError (90 unless given) instead of the answer, once.
  ASSERT_EQ(front_->Control("rsp-error 10001 ReqQryInvestor"), "OK");
  id = ++id_;
  ASSERT_EQ(api->ReqQryInvestor(&q, id), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.error, 90);
  id = ++id_;
  ASSERT_EQ(api->ReqQryInvestor(&q, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e, [&](const Ev& x) { return x.requestId == id; }));
  // Both faults are used up: neither 91 nor 90 comes back on a further query.
  EXPECT_EQ(e.error, 0);
  auto investor = e.As<ks::CThostFtdcInvestorField>();
  EXPECT_STREQ(investor.InvestorID, "10001");
  // The extension's request has a name of its own, apart from the kit's.
  ASSERT_EQ(front_->Control("rsp-error 10001 ReqQryInvestorPositionDetail"), "OK");
  // Two faults wait at once, one with the default code 90 under the kit's name and one with 77
  // under the extension's. The code in OnRspError then shows which name a request was counted
  // under.
  ASSERT_EQ(front_->Control("rsp-error 10001 VocQryPositionDetail 77"), "OK");
  ks::CThostFtdcQryInvestorPositionDetailField qd{};
  Set(qd.BrokerID, "9999");
  Set(qd.InvestorID, "10001");
  id = ++id_;
  ASSERT_EQ(voc_->ReqQryInvestorPositionDetail(&qd, id), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.error, 77);
  id = ++id_;
  ASSERT_EQ(voc_->ReqQryInvestorPositionDetail(&qd, id), 0);
  // The extension's fault is spent, while the one under the kit's name still waits and must not
  // touch this request.
  EXPECT_FALSE(spi.All("VocRspPositionDetail", id).empty());
  id = ++id_;
  ASSERT_EQ(api->ReqQryInvestorPositionDetail(&qd, id), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e, [&](const Ev& x) { return x.requestId == id; }));
  // The fault set first has lasted through both requests of the extension and hits the kit's own.
  EXPECT_EQ(e.error, 90);
  // drop: the kit reports the disconnection and connects again.
  ASSERT_EQ(front_->Control("drop 10001").substr(0, 2), "OK");
  ASSERT_TRUE(spi.Next("OnFrontDisconnected"));
  // Login used up the first front-connected event, so this one can come just from the new
  // connection.
  ASSERT_TRUE(spi.Next("OnFrontConnected"));
}

TEST_F(KingstarFrontTest, LoginCodesAndTheAuthenticationRefusalThatStillAuthenticates) {
  // Both faults are set before the kit is opened, so that they are in place for its first
  // authentication and login.
  ASSERT_EQ(front_->Control("refuse-auth 10001 987").substr(0, 2), "OK");
  ASSERT_EQ(front_->Control("kingstar-login-code 10001 132 password expires soon"), "OK");
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_TRUE(spi.Next("OnFrontConnected"));
  ks::CThostFtdcReqAuthenticateField a{};
  Set(a.BrokerID, "9999");
  Set(a.UserID, "10001");
  Set(a.AuthCode, "0000000000000000");
  Set(a.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(api->ReqAuthenticate(&a, ++id_), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRspAuthenticate", &e));
  EXPECT_EQ(e.error, 987);
  // Sent on the same link after the refusal 987, without authenticating a second time.
  ASSERT_NO_FATAL_FAILURE(SendLogin(api, &spi, "10001", "sim123456", &e));
  // The error is not 0, yet the record is filled in and the query below is answered: 132 comes
  // with a login that counts.
  EXPECT_EQ(e.error, 132);
  EXPECT_EQ(e.text, "password expires soon");
  EXPECT_EQ(e.As<ks::CThostFtdcRspUserLoginField>().FrontID, 2) << "a login carrying 132 is a login";
  ks::CThostFtdcQryInvestorField q{};
  Set(q.BrokerID, "9999");
  Set(q.InvestorID, "10001");
  int id = ++id_;
  ASSERT_EQ(api->ReqQryInvestor(&q, id), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.error, 0);
}

TEST_F(KingstarFrontTest, AMustChangeLoginTakesThePasswordUpdateThenTheNewPassword) {
  ASSERT_EQ(front_->Control("refuse-login 10001 131").substr(0, 2), "OK");
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_TRUE(spi.Next("OnFrontConnected"));
  Ev e;
  // Skips the authentication and goes from the connection straight to the login, which has to be
  // refused with 131 and nothing else.
  ASSERT_NO_FATAL_FAILURE(SendLogin(api, &spi, "10001", "sim123456", &e));
  EXPECT_EQ(e.error, 131);
  ks::CThostFtdcUserPasswordUpdateField u{};
  Set(u.BrokerID, "9999");
  Set(u.UserID, "10001");
  Set(u.OldPassword, "sim123456");
  Set(u.NewPassword, "New-Pass-2");
  // Sent while the login stands refused, so the update must work without a logged-in session.
  ASSERT_EQ(api->ReqUserPasswordUpdate(&u, ++id_), 0);
  ASSERT_TRUE(spi.Next("OnRspUserPasswordUpdate", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  // The refusal was for one login. This one is judged by its password, and the new one has to be
  // accepted.
  ASSERT_NO_FATAL_FAILURE(SendLogin(api, &spi, "10001", "New-Pass-2", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  // The fields as decoded, passwords hidden; nothing the kit or simfront
  // wrote holds a password.
  std::string shown = front_->Control("kingstar-fields 10001 ReqUserPasswordUpdate");
  // The first search shows that the field was decoded and masked; the second would pass on an
  // empty reply as well.
  EXPECT_NE(shown.find("OldPassword=***"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("New-Pass-2"), std::string::npos) << shown;
  std::string kitLog = ReadAll(Flow("10001") + "KSTradeAPI.log");
  // Without this, a log that is missing or cannot be read would pass the two searches below.
  EXPECT_FALSE(kitLog.empty());
  EXPECT_EQ(kitLog.find("sim123456"), std::string::npos);
  EXPECT_EQ(kitLog.find("New-Pass-2"), std::string::npos);
}

TEST_F(KingstarFrontTest, AFundPasswordChangeChecksTheOldOneAndKeepsTheNewForTheRun) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  // The rows run in this order on one account and build on each other. Row two changes the
  // password to Fund-2, so in row three sim123456 is refused with 14, and in row four Fund-2 is
  // the old password that fits.
  struct Case {
    const char* old;
    const char* fresh;
    int error;
  } cases[] = {
      {"wrong-old", "Fund-2", 14},   // not the fund password (here the login password)
      {"sim123456", "Fund-2", 0},    // right
      {"sim123456", "Fund-3", 14},   // the old one no longer is
      {"Fund-2", "Fund-3", 0},       // the new one is
  };
  for (const Case& c : cases) {
    ks::CThostFtdcTradingAccountPasswordUpdateField u{};
    Set(u.BrokerID, "9999");
    Set(u.AccountID, "10001");
    Set(u.OldPassword, c.old);
    Set(u.NewPassword, c.fresh);
    Set(u.CurrencyID, "RMB");
    int id = ++id_;
    ASSERT_EQ(api->ReqTradingAccountPasswordUpdate(&u, id), 0);
    Ev e;
    ASSERT_TRUE(spi.Next("OnRspTradingAccountPasswordUpdate", &e, [&](const Ev& x) { return x.requestId == id; }));
    EXPECT_EQ(e.error, c.error) << c.old << " -> " << c.fresh;
    auto echo = e.As<ks::CThostFtdcTradingAccountPasswordUpdateField>();
    // Both fields are compared on every row, the refused ones included.
    EXPECT_STREQ(echo.OldPassword, "") << "passwords are not echoed";
    EXPECT_STREQ(echo.NewPassword, "");
  }
  // The login password is not the fund password's.
  Ev e;
  // The second kit reports to the same recorder. The first kit's front-connected event is already
  // used up, so the wait below sees the new link.
  ks::CThostFtdcTraderApi* again = Open(&spi);
  ASSERT_TRUE(spi.Next("OnFrontConnected"));
  ASSERT_NO_FATAL_FAILURE(SendLogin(again, &spi, "10001", "sim123456", &e));
  EXPECT_EQ(e.error, 0);
}

TEST_F(KingstarFrontTest, SettlementConfirmationOrNoneAndTheStatementByDayOrMonth) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  Ev e;
  // Uses EXPECT, as the ASSERT macros return without a value and cannot stand in a lambda that
  // returns one.
  auto queryConfirm = [&]() {
    ks::CThostFtdcQrySettlementInfoConfirmField q{};
    Set(q.BrokerID, "9999");
    Set(q.InvestorID, "10001");
    int id = ++id_;
    EXPECT_EQ(api->ReqQrySettlementInfoConfirm(&q, id), 0);
    Ev r;
    EXPECT_TRUE(spi.Next("OnRspQrySettlementInfoConfirm", &r, [&](const Ev& x) { return x.requestId == id; }));
    return r;
  };
  // Without a confirmation the query is still answered, but with a null record, which the recorder
  // keeps as an empty one.
  EXPECT_TRUE(queryConfirm().record.empty()) << "none yet";
  ASSERT_EQ(front_->Control("confirm-date 10001 20230531"), "OK");
  e = queryConfirm();
  EXPECT_STREQ(e.As<ks::CThostFtdcSettlementInfoConfirmField>().ConfirmDate, "20230531");
  // Confirmed for an earlier day only: orders are refused 42.
  ks::CThostFtdcInputOrderField o = Order("10001", "SR2401", '0', 6000, 1, 61);
  // The confirmation date was set to 20230531 above, one day before the trading day 20230601.
  ASSERT_EQ(api->ReqOrderInsert(&o, 61), 0);
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 42);
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // After a real confirmation the date is the trading day, which replaces the one set by the
  // control command.
  EXPECT_STREQ(queryConfirm().As<ks::CThostFtdcSettlementInfoConfirmField>().ConfirmDate, "20230601");
  ASSERT_EQ(front_->Control("confirm-date 10001 none"), "OK");
  EXPECT_TRUE(queryConfirm().record.empty());
  // The control command takes a date without dashes and refuses this one.
  EXPECT_EQ(front_->Control("confirm-date 10001 2023-05-31").substr(0, 3), "ERR");
  // The statement: pieces of at most 500 bytes carrying the day asked.
  struct Case {
    const char* day;
    int error;
  } cases[] = {{"20230531", 0}, {"202305", 0}, {"2023053", 15}, {"2023-05", 15}};
  for (const Case& c : cases) {
    ks::CThostFtdcQrySettlementInfoField q{};
    Set(q.BrokerID, "9999");
    Set(q.InvestorID, "10001");
    Set(q.TradingDay, c.day);
    int id = ++id_;
    ASSERT_EQ(api->ReqQrySettlementInfo(&q, id), 0);
    std::vector<Ev> pieces = spi.All("OnRspQrySettlementInfo", id);
    ASSERT_FALSE(pieces.empty()) << c.day;
    // Holds for refusals too: they come as one event marked last, or as several of which the last
    // has the code.
    EXPECT_EQ(pieces.back().error, c.error) << c.day;
    if (c.error != 0) continue;
    std::string text;
    for (const Ev& p : pieces) {
      auto r = p.As<ks::CThostFtdcSettlementInfoField>();
      EXPECT_STREQ(r.TradingDay, c.day);
      EXPECT_LE(std::strlen(r.Content), 500u);
      // The pieces are joined before the search, since a cut at 500 bytes could fall inside the
      // phrase looked for.
      text += r.Content;
    }
    EXPECT_NE(text.find(std::string("trading day ") + c.day), std::string::npos) << text;
  }
}

TEST_F(KingstarFrontTest, EachSharedFaultOnAKingstarSession) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  Ev e;
  ks::CThostFtdcQryInvestorField q{};
  Set(q.BrokerID, "9999");
  Set(q.InvestorID, "10001");
  // request-count counts the kit's requests by their names.
  ASSERT_EQ(api->ReqQryInvestor(&q, ++id_), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_EQ(e.As<ks::CThostFtdcInvestorField>().OpenDate, std::string("20200101"));
  // Counted by name: the authentication and the login of this session do not add to it.
  EXPECT_EQ(front_->Control("request-count 10001 ReqQryInvestor"), "OK 1");
  // notice and status: pushes to every trader.
  ASSERT_EQ(front_->Control("notice market closes early").substr(0, 2), "OK");
  ASSERT_TRUE(spi.Next("OnRtnTradingNotice", &e));
  EXPECT_NE(std::string(e.As<ks::CThostFtdcTradingNoticeInfoField>().FieldContent).find("closes early"), std::string::npos);
  ASSERT_EQ(front_->Control("status CZCE SR 6").substr(0, 2), "OK");
  ASSERT_TRUE(spi.Next("OnRtnInstrumentStatus", &e));
  EXPECT_STREQ(e.As<ks::CThostFtdcInstrumentStatusField>().ExchangeID, "CZCE");
  // delay holds each answer back.
  ASSERT_EQ(front_->Control("delay 300").substr(0, 2), "OK");
  // Taken before the request is sent, so the whole delay lies inside the measured time. The steady
  // clock does not jump when the system time is set.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(api->ReqQryInvestor(&q, ++id_), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // Taken back at once, or the answers of the steps below would be late as well.
  ASSERT_EQ(front_->Control("delay 0").substr(0, 2), "OK");
  // rsp-error-login: the first query after login is OnRspError, once.
  ASSERT_EQ(front_->Control("rsp-error-login 10001 77").substr(0, 2), "OK");
  ks::CThostFtdcQrySettlementInfoConfirmField qc{};
  Set(qc.BrokerID, "9999");
  Set(qc.InvestorID, "10001");
  int id = ++id_;
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&qc, id), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.error, 77);
  // refuse-login, and no-connect holding the next session's front-connected.
  ASSERT_EQ(front_->Control("refuse-login 10001 3").substr(0, 2), "OK");
  Spi& second = NewSpi();
  ks::CThostFtdcTraderApi* other = Open(&second);
  ASSERT_TRUE(second.Next("OnFrontConnected"));
  ASSERT_NO_FATAL_FAILURE(SendLogin(other, &second, "10001", "sim123456", &e));
  EXPECT_EQ(e.error, 3);
  // Drops the faults still set, so that just the hold on new connections acts on the third kit.
  ASSERT_EQ(front_->Control("clear").substr(0, 2), "OK");
  ASSERT_EQ(front_->Control("no-connect 600").substr(0, 2), "OK");
  Spi& third = NewSpi();
  start = std::chrono::steady_clock::now();
  Open(&third);
  ASSERT_TRUE(third.Next("OnFrontConnected"));
  // The clock started before Open, so the 600 ms cover the making of the link and the wait for its
  // front-connected event.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
}

TEST_F(KingstarFrontTest, BankRequestsOfTheFuturesSide) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  Ev e;
  ks::CThostFtdcQryContractBankField qb{};
  Set(qb.BrokerID, "9999");
  int id = ++id_;
  ASSERT_EQ(api->ReqQryContractBank(&qb, id), 0);
  std::vector<Ev> banks = spi.All("OnRspQryContractBank", id);
  ASSERT_FALSE(banks.empty());
  EXPECT_NE(banks[0].As<ks::CThostFtdcContractBankField>().BankID[0], '\0');
  ks::CThostFtdcQryAccountregisterField qr{};
  Set(qr.BrokerID, "9999");
  Set(qr.AccountID, "10001");
  id = ++id_;
  ASSERT_EQ(api->ReqQryAccountregister(&qr, id), 0);
  std::vector<Ev> registered = spi.All("OnRspQryAccountregister", id);
  ASSERT_FALSE(registered.empty());
  // The bank and the bank account found here go into the transfer and the balance request below,
  // so those name an account that is registered.
  auto reg = registered[0].As<ks::CThostFtdcAccountregisterField>();
  EXPECT_STREQ(reg.AccountID, "10001");
  EXPECT_STREQ(reg.CurrencyID, "RMB");
  // A transfer the futures side starts: its return, and a serial entry 202001.
  ks::CThostFtdcReqTransferField t{};
  Set(t.TradeCode, "202001");
  Set(t.BankID, reg.BankID);
  Set(t.BrokerID, "9999");
  Set(t.BankAccount, reg.BankAccount);
  Set(t.AccountID, "10001");
  Set(t.Password, "sim123456");
  Set(t.BankPassWord, "sim123456");
  Set(t.CurrencyID, "RMB");
  t.TradeAmount = 1000;
  ASSERT_EQ(api->ReqFromBankToFutureByFuture(&t, ++id_), 0);
  ASSERT_TRUE(spi.Next("OnRtnFromBankToFutureByFuture", &e));
  auto done = e.As<ks::CThostFtdcRspTransferField>();
  EXPECT_DOUBLE_EQ(done.TradeAmount, 1000);
  // The request did carry passwords; the return has to come back with both fields empty.
  EXPECT_STREQ(done.BankPassWord, "") << "no password comes back";
  EXPECT_STREQ(done.Password, "");
  ks::CThostFtdcQryTransferSerialField qs{};
  Set(qs.BrokerID, "9999");
  Set(qs.AccountID, "10001");
  id = ++id_;
  ASSERT_EQ(api->ReqQryTransferSerial(&qs, id), 0);
  std::vector<Ev> serial = spi.All("OnRspQryTransferSerial", id);
  ASSERT_FALSE(serial.empty());
  // The transfer made above is looked for at the end of the list.
  auto entry = serial.back().As<ks::CThostFtdcTransferSerialField>();
  EXPECT_STREQ(entry.TradeCode, "202001");
  EXPECT_EQ(entry.AvailabilityFlag, '1');
  // Out, more than the account holds: the answer carries the error.
  Set(t.TradeCode, "202002");
  // 100,000,000,000 is more than the account holds. The rest of the record is kept from the
  // transfer above, so code and amount are the two differences.
  t.TradeAmount = 1e11;
  int out = ++id_;
  ASSERT_EQ(api->ReqFromFutureToBankByFuture(&t, out), 0);
  ASSERT_TRUE(spi.Next("OnRspFromFutureToBankByFuture", &e, [&](const Ev& x) { return x.requestId == out; }));
  EXPECT_NE(e.error, 0);
  // A refused transfer hands back the request's record, and the bank password must be gone from
  // that as well.
  EXPECT_STREQ(e.As<ks::CThostFtdcReqTransferField>().BankPassWord, "");
  // The bank balance: the answer, then the push with the amount.
  ks::CThostFtdcReqQueryAccountField qa{};
  Set(qa.TradeCode, "204002");
  Set(qa.BankID, reg.BankID);
  Set(qa.BrokerID, "9999");
  Set(qa.BankAccount, reg.BankAccount);
  Set(qa.AccountID, "10001");
  Set(qa.Password, "sim123456");
  Set(qa.BankPassWord, "sim123456");
  Set(qa.CurrencyID, "RMB");
  ASSERT_EQ(api->ReqQueryBankAccountMoneyByFuture(&qa, ++id_), 0);
  ASSERT_TRUE(spi.Next("OnRtnQueryBankBalanceByFuture", &e));
  // The amount comes with the push. This test does not wait for the plain answer, which carries
  // none to check.
  EXPECT_GT(e.As<ks::CThostFtdcNotifyQueryAccountField>().BankFetchAmount, 0);
  std::string shown = front_->Control("kingstar-fields 10001 ReqFromBankToFutureByFuture");
  // The request held two passwords of this value, so one search covers both fields.
  EXPECT_EQ(shown.find("sim123456"), std::string::npos) << shown;
  EXPECT_NE(shown.find("BankPassWord=***"), std::string::npos) << shown;
}

TEST_F(KingstarFrontTest, TheNameServerQueryOfTheFrontsPortFindsTheFront) {
  Spi& spi = NewSpi();
  // With the last argument true the kit is given no front address, so a login that works shows
  // that the name-server answer led it to the front.
  ks::CThostFtdcTraderApi* api = Open(&spi, "10001", true);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
}

TEST_F(KingstarFrontTest, ABadFrameDropsItsLinkAndTheFrontServesOn) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Builds a bare 12-byte head with the length and the message set and flags and request id 0. The
  // length is a parameter, so a case can claim one that does not fit its bytes.
  auto head = [](uint32_t length, uint16_t msg) {
    std::vector<uint8_t> b(12, 0);
    std::memcpy(b.data(), &length, 4);
    std::memcpy(b.data() + 4, &msg, 2);
    return b;
  };
  // 8 bytes of head after the length field and 4 of the field's own head: the frame's length is
  // right, and just the field inside it claims too much.
  std::vector<uint8_t> pastEnd = head(8 + 4, 102);
  pastEnd.insert(pastEnd.end(), {3, 0, 40, 0});  // BrokerID claims 40 bytes it does not have
  std::vector<uint8_t> longText = head(8 + 4 + 60, 102);
  // All 60 bytes do follow and the frame's length of 72 is right, so the one thing wrong is that
  // the text does not fit its member.
  longText.insert(longText.end(), {4, 0, 60, 0});  // UserID of 60 bytes
  longText.insert(longText.end(), 60, 'u');
  // The first two cases fail on the length alone: 4 is less than the 8 bytes of head that must
  // follow it, and 70,000 is over the 64 KiB limit.
  for (const Case& c : {Case{"short", head(4, 102)}, Case{"long", head(70000, 102)}, Case{"field past its frame", pastEnd},
                        Case{"text over its width", longText}}) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(front_->ports().kingstar));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Without a limit a front that keeps the link open would hang the test; with it recv gives -1
    // after 10 s and the check for 0 fails.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // MSG_NOSIGNAL turns a write to a closed link into an error return; a SIGPIPE would end the
    // whole test program.
    ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    uint8_t buf[64];
    // recv gives 0 when the other side has closed the link in order. A reply would give a count
    // above 0.
    EXPECT_EQ(::recv(fd, buf, sizeof buf, 0), 0) << c.what << ": the front closes the link";
    ::close(fd);
  }
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  // A normal login after the four bad links shows that the front dropped those links and not its
  // service.
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
}

TEST_F(KingstarFrontTest, ReleaseFromACallbackAndUnderArrivingReturns) {
  // From a callback: Release returns, and no callback follows it.
  {
    Spi& spi = NewSpi();
    // Made by the factory directly and not by Open, so it does not get into apis_; the callback
    // releases it, and TearDown must not do so again.
    ks::CThostFtdcTraderApi* api = factory_(Flow("10001").c_str());
    std::atomic<bool> released{false};
    std::atomic<int> after{0};
    std::mutex m;
    std::condition_variable cv;
    // Set before RegisterSpi and Init, so no thread of the kit can read onEvent while it is
    // assigned.
    spi.onEvent = [&](const Ev& e) {
      if (released.load()) {
        ++after;
        return;
      }
      if (e.name == "OnRspUserLogin") {
        api->Release();
        // The flag is set under the mutex the waiting thread checks it with. Otherwise the notice
        // could fall between that check and the sleep and be lost.
        std::lock_guard<std::mutex> g(m);
        released.store(true);
        cv.notify_all();
      }
    };
    api->RegisterSpi(&spi);
    std::string address = Address();
    api->RegisterFront(address.data());
    api->Init();
    ASSERT_TRUE(spi.Next("OnFrontConnected"));
    // The recorder queues the login event after onEvent has returned, so once this call is done
    // Release has returned too.
    ASSERT_NO_FATAL_FAILURE(SendLogin(api, &spi, "10001", "sim123456", nullptr));
    std::unique_lock<std::mutex> g(m);
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(15), [&] { return released.load(); }));
    EXPECT_EQ(after.load(), 0);
  }
  // From another thread while returns arrive: Release returns once the
  // link has left the spi, which the test then destroys.
  for (int round = 0; round < 3; ++round) {
    // Held by a unique_ptr and not made by NewSpi, since the test has to destroy it at a chosen
    // moment and not at the end of the fixture.
    auto spi = std::make_unique<Spi>();
    ks::CThostFtdcTraderApi* api = factory_(Flow("10001").c_str());
    api->RegisterSpi(spi.get());
    api->SubscribePrivateTopic(ks::KS_TERT_RESTART);
    std::string address = Address();
    api->RegisterFront(address.data());
    api->Init();
    ASSERT_TRUE(spi->Next("OnFrontConnected"));
    Ev e;
    ASSERT_NO_FATAL_FAILURE(SendLogin(api, spi.get(), "10001", "sim123456", &e));
    ks::CThostFtdcQryInvestorField q{};
    Set(q.BrokerID, "9999");
    Set(q.InvestorID, "10001");
    // Ids 1000 to 1049 lie apart from those of id_. The results are not checked, since the
    // requests are there to keep answers coming during Release.
    for (int i = 0; i < 50; ++i) api->ReqQryInvestor(&q, 1000 + i);
    ASSERT_TRUE(spi->Next("OnRspQryInvestor"));  // answers are arriving
    // Called from the test's thread while the kit's thread may be inside a callback. It must not
    // return before that callback has left the recorder.
    api->Release();
    // From here on a late callback would use freed memory; three rounds give such a race more
    // chances to show.
    spi.reset();
  }
}

TEST_F(KingstarFrontTest, TheTerminalInformationKitDescribesThisMachine) {
  std::string error;
  using Info = int (*)(char*, int*);
  auto info = reinterpret_cast<Info>(simtest::LoadStandIn("KCC_API", "KingVovi_GetSystemInfo", &error));
  ASSERT_NE(info, nullptr) << error;
  // 520 bytes of text and one for the NUL, in line with the limit checked below.
  char buf[521];
  // Filled with 'x' so that the NUL found at buf[len] must have been written by the call.
  std::memset(buf, 'x', sizeof buf);
  int len = 0;
  ASSERT_EQ(info(buf, &len), 0);
  EXPECT_GT(len, 0);
  EXPECT_LE(len, 520);
  EXPECT_EQ(buf[len], '\0');
  char host[256] = {};
  // One byte less than the array is offered. gethostname need not end a name it cuts, and the
  // zeroed last byte does that here.
  gethostname(host, sizeof host - 1);
  EXPECT_NE(std::string(buf).find(host), std::string::npos) << buf;
  // A null buffer is answered with -1; the length pointer is valid, so the buffer is the reason.
  EXPECT_EQ(info(nullptr, &len), -1);
}

TEST_F(KingstarFrontTest, CombinationLegsAreDetailsOfTradeType4WithTheirCombinationsTradeId) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ks::CThostFtdcQryInvestorPositionCombineDetailField qc{};
  Set(qc.BrokerID, "9999");
  Set(qc.InvestorID, "10001");
  int id = ++id_;
  ASSERT_EQ(api->ReqQryInvestorPositionCombineDetail(&qc, id), 0);
  std::vector<Ev> combined = spi.All("OnRspQryInvestorPositionCombineDetail", id);
  ASSERT_EQ(combined.size(), 2u);
  std::map<std::string, ks::CThostFtdcInvestorPositionCombineDetailField> legs;  // TradeID -> leg
  for (const Ev& e : combined) {
    auto c = e.As<ks::CThostFtdcInvestorPositionCombineDetailField>();
    EXPECT_STREQ(c.CombInstrumentID, "SP a2305&a2309");
    legs[c.TradeID] = c;
  }
  // Keyed by trade id, so two entries mean that the two legs have different ids; equal ids would
  // have fallen together into one.
  ASSERT_EQ(legs.size(), 2u);
  std::vector<int> legIds;
  for (auto& [trade, c] : legs) legIds.push_back(c.LegID);
  // The map goes by trade id, which need not follow the leg numbers, hence the sort before the
  // comparison.
  std::sort(legIds.begin(), legIds.end());
  EXPECT_EQ(legIds, (std::vector<int>{1, 2}));
  ks::CThostFtdcQryInvestorPositionDetailField qd{};
  Set(qd.BrokerID, "9999");
  Set(qd.InvestorID, "10001");
  id = ++id_;
  ASSERT_EQ(voc_->ReqQryInvestorPositionDetail(&qd, id), 0);
  int seen = 0;
  for (const Ev& e : spi.All("VocRspPositionDetail", id)) {
    auto d = e.As<ks::CThostFtdcInvestorPositionDetailField>();
    // The answer also lists ordinary positions; type '4' marks the legs of a combination.
    if (d.TradeType != '4') continue;
    ++seen;
    // Checked before the lookup below, because operator[] would add an empty leg for an unknown
    // id.
    ASSERT_TRUE(legs.count(d.TradeID)) << d.TradeID;
    const auto& c = legs[d.TradeID];
    EXPECT_STREQ(d.InstrumentID, c.InstrumentID);
    EXPECT_STREQ(d.OpenDate, c.OpenDate);
    EXPECT_STREQ(d.CombInstrumentID, "SP a2305&a2309");
    EXPECT_EQ(d.Volume, c.TotalAmt);
    // Compares two truth values: leg 1 must have a margin above 0 and leg 2 must not.
    EXPECT_EQ(d.Margin > 0, c.LegID == 1) << "the first leg carries the margin";
  }
  // The loop checks just what it meets; this makes sure that both legs were there.
  EXPECT_EQ(seen, 2);
}

TEST_F(KingstarFrontTest, OptionRequestsAndTheExtensionsCancelOfTheLatestAbandon) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  Ev e;
  // Nothing to cancel yet: 1.
  ks::CKSOptionCancelField c{};
  Set(c.BrokerID, "9999");
  Set(c.InvestorID, "10001");
  c.Flag = 1;
  int id = ++id_;
  ASSERT_EQ(option_->ReqOptionCancel(&c, id), 0);
  ASSERT_TRUE(spi.Next("OptionRspCancel", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.As<ks::CKSOptionCancelRspField>().Result, 1);
  EXPECT_EQ(option_->ReqOptionExt3(nullptr, 1), -3) << "not in this kit";
  EXPECT_EQ(option_->ReqOptionExt3(nullptr, 2), -3);
  std::string kitLog = ReadAll(Flow("10001") + "KSTradeAPI.log");
  // The position of the first mention is kept, so the second search can start one character after
  // it. Two calls were made above, and one line is expected.
  size_t first = kitLog.find("ReqOptionExt3");
  ASSERT_NE(first, std::string::npos) << kitLog;
  EXPECT_EQ(kitLog.find("ReqOptionExt3", first + 1), std::string::npos) << "logged once";
  // A DCE abandon as the gateway sends it: an exercise of volume 0.
  ks::CThostFtdcInputExecOrderField x{};
  Set(x.BrokerID, "9999");
  Set(x.InvestorID, "10001");
  Set(x.UserID, "10001");
  Set(x.InstrumentID, "m2309-C-3000");
  Set(x.ExecOrderRef, "0000000051");
  Set(x.ExchangeID, "DCE");
  x.Volume = 0;
  x.RequestID = 51;
  x.OffsetFlag = '1';
  x.HedgeFlag = '1';
  x.ActionType = '1';
  x.PosiDirection = '2';
  x.CloseFlag = '1';
  ASSERT_EQ(api->ReqExecOrderInsert(&x, 51), 0);
  ASSERT_TRUE(spi.Next("OnRtnExecOrder", &e));
  auto abandon = e.As<ks::CThostFtdcExecOrderField>();
  EXPECT_STREQ(abandon.InstrumentID, "m2309-C-3000");
  EXPECT_EQ(abandon.Volume, 0);
  EXPECT_EQ(abandon.FrontID, 2);
  id = ++id_;
  // The same cancel record as before. With an abandon standing, the result is now 0 instead of 1.
  ASSERT_EQ(option_->ReqOptionCancel(&c, id), 0);
  ASSERT_TRUE(spi.Next("OptionRspCancel", &e, [&](const Ev& x) { return x.requestId == id; }));
  EXPECT_EQ(e.As<ks::CKSOptionCancelRspField>().Result, 0);
  ASSERT_TRUE(spi.Next("OnRtnExecOrder", &e));
  auto cancelled = e.As<ks::CThostFtdcExecOrderField>();
  // The same system id as the abandon's return: the cancel hit that one, though the request did
  // not name it.
  EXPECT_STREQ(cancelled.ExecOrderSysID, abandon.ExecOrderSysID);
  EXPECT_NE(cancelled.CancelTime[0], '\0');
  // Quotes keep their order references; a request for quote on a future is
  // refused; a self-close of no option is refused with its request id.
  ks::CThostFtdcInputQuoteField q{};
  Set(q.BrokerID, "9999");
  Set(q.InvestorID, "10001");
  Set(q.UserID, "10001");
  Set(q.InstrumentID, "SR2401-C-6000");
  Set(q.QuoteRef, "0000000052");
  Set(q.AskOrderRef, "0000000053");
  Set(q.BidOrderRef, "0000000054");
  Set(q.ForQuoteSysID, "77");
  q.AskPrice = 570;
  q.BidPrice = 550;
  // One lot on each side, with the bid at 550 below the ask at 570, so the quote does not cross
  // itself.
  q.AskVolume = q.BidVolume = 1;
  q.AskOffsetFlag = q.BidOffsetFlag = '0';
  q.AskHedgeFlag = q.BidHedgeFlag = '1';
  ASSERT_EQ(api->ReqQuoteInsert(&q, 52), 0);
  ASSERT_TRUE(spi.Next("OnRtnQuote", &e));
  auto quote = e.As<ks::CThostFtdcQuoteField>();
  EXPECT_STREQ(quote.InstrumentID, "SR2401-C-6000");
  // Ask and bid have references of their own, 53 and 54, so a swap of the two would show.
  EXPECT_STREQ(quote.AskOrderRef, "0000000053");
  EXPECT_STREQ(quote.BidOrderRef, "0000000054");
  EXPECT_STREQ(quote.ForQuoteSysID, "77");
  ks::CThostFtdcInputForQuoteField fq{};
  Set(fq.BrokerID, "9999");
  Set(fq.InvestorID, "10001");
  Set(fq.UserID, "10001");
  Set(fq.InstrumentID, "SR2401");
  Set(fq.ForQuoteRef, "0000000055");
  // SR2401 is a future and is refused through the error return. The same record is then sent with
  // an option's code and brings the push.
  ASSERT_EQ(api->ReqForQuoteInsert(&fq, 55), 0);
  ASSERT_TRUE(spi.Next("OnErrRtnForQuoteInsert", &e));
  EXPECT_NE(e.error, 0);
  EXPECT_STREQ(e.As<ks::CThostFtdcInputForQuoteField>().InstrumentID, "SR2401");
  Set(fq.InstrumentID, "SR2401-C-6000");
  ASSERT_EQ(api->ReqForQuoteInsert(&fq, 56), 0);
  ASSERT_TRUE(spi.Next("OnRtnForQuoteRsp", &e));
  EXPECT_STREQ(e.As<ks::CThostFtdcForQuoteRspField>().InstrumentID, "SR2401-C-6000");
  ks::CThostFtdcInputOptionSelfCloseField sc{};
  Set(sc.BrokerID, "9999");
  Set(sc.InvestorID, "10001");
  Set(sc.UserID, "10001");
  Set(sc.InstrumentID, "cu2309");
  sc.Volume = 1;
  sc.HedgeFlag = '1';
  sc.OptSelfCloseFlag = '1';
  ASSERT_EQ(api->ReqOptionSelfCloseInsert(&sc, 57), 0);
  ASSERT_TRUE(spi.Next("OnErrRtnOptionSelfCloseInsert", &e));
  EXPECT_NE(e.error, 0);
  // sc.RequestID was left at 0, so the 57 in the returned record comes from the request id given
  // to the call.
  EXPECT_EQ(e.As<ks::CThostFtdcInputOptionSelfCloseField>().RequestID, 57);
  // A refusal by the query-error fault is returned alike, with the option's code.
  ASSERT_EQ(front_->Control("query-error ReqOptionSelfCloseInsert 31 1").substr(0, 2), "OK");
  Set(sc.InstrumentID, "SR2401-C-6000");
  ASSERT_EQ(api->ReqOptionSelfCloseInsert(&sc, 59), 0);
  // This refusal comes twice, as an answer with the request id and then as an error return with
  // the id in its record; both are waited for.
  ASSERT_TRUE(spi.Next("OnRspOptionSelfCloseInsert", &e, [](const Ev& x) { return x.requestId == 59; }));
  EXPECT_EQ(e.error, 31);
  ASSERT_TRUE(spi.Next("OnErrRtnOptionSelfCloseInsert", &e));
  EXPECT_EQ(e.error, 31);
  auto refused = e.As<ks::CThostFtdcInputOptionSelfCloseField>();
  EXPECT_EQ(refused.RequestID, 59);
  EXPECT_STREQ(refused.InstrumentID, "SR2401-C-6000");
  // A combination action: taken ('a'), then done ('b').
  ks::CThostFtdcInputCombActionField ca{};
  Set(ca.BrokerID, "9999");
  Set(ca.InvestorID, "10001");
  Set(ca.UserID, "10001");
  Set(ca.InstrumentID, "SP a2305&a2309");
  Set(ca.CombActionRef, "0000000058");
  Set(ca.ExchangeID, "DCE");
  ca.Direction = '0';
  ca.Volume = 1;
  ca.CombDirection = '0';
  ca.HedgeFlag = '1';
  ASSERT_EQ(api->ReqCombActionInsert(&ca, 58), 0);
  std::string states;
  // Takes at most two returns and stops when one is overdue. The states are joined in order of
  // arrival, so "ab" checks number and order.
  for (int i = 0; i < 2 && spi.Next("OnRtnCombAction", &e); ++i) {
    auto r = e.As<ks::CThostFtdcCombActionField>();
    states += r.ActionStatus;
    EXPECT_STREQ(r.CombActionRef, "0000000058");
    EXPECT_NE(r.ActionLocalID[0], '\0');
  }
  EXPECT_EQ(states, "ab");
  // A split of the held combination: each leg a trade of type '#'.
  ca.CombDirection = '1';
  Set(ca.CombActionRef, "0000000060");
  ASSERT_EQ(api->ReqCombActionInsert(&ca, 60), 0);
  std::set<std::string> legs;
  for (int i = 0; i < 2; ++i) {
    // Type '#' marks the trades of the split, and the filter passes over any other trade of the
    // session.
    ASSERT_TRUE(spi.Next("OnRtnTrade", &e, [](const Ev& x) { return x.As<ks::CThostFtdcTradeField>().TradeType == '#'; }));
    auto t = e.As<ks::CThostFtdcTradeField>();
    EXPECT_EQ(t.Volume, 1);
    EXPECT_NE(t.OrderLocalID[0], '\0');
    legs.insert(t.InstrumentID);
  }
  // A set, since the order in which the two legs arrive is left open.
  EXPECT_EQ(legs, (std::set<std::string>{"a2305", "a2309"}));
}

TEST_F(KingstarFrontTest, BankPushesWithAndWithoutRepealAndTheirSerial) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  ASSERT_EQ(front_->Control("bank-push 10001 in 5000"), "OK");
  Ev e;
  ASSERT_TRUE(spi.Next("OnRtnFromBankToFutureByBank", &e));
  auto in = e.As<ks::CThostFtdcRspTransferField>();
  EXPECT_EQ(in.TransferStatus, '0');
  EXPECT_DOUBLE_EQ(in.TradeAmount, 5000);
  EXPECT_STREQ(in.CurrencyID, "RMB");
  ASSERT_EQ(front_->Control("bank-push 10001 in 5000 repeal"), "OK");
  // The repealed transfer comes under a callback of its own and with status '1', where the plain
  // push above has '0'.
  ASSERT_TRUE(spi.Next("OnRtnRepealFromBankToFutureByBank", &e));
  EXPECT_EQ(e.As<ks::CThostFtdcRspRepealField>().TransferStatus, '1');
  ks::CThostFtdcQryTransferSerialField qs{};
  Set(qs.BrokerID, "9999");
  Set(qs.AccountID, "10001");
  int id = ++id_;
  ASSERT_EQ(api->ReqQryTransferSerial(&qs, id), 0);
  std::vector<Ev> serial = spi.All("OnRspQryTransferSerial", id);
  ASSERT_FALSE(serial.empty());
  auto first = serial[0].As<ks::CThostFtdcTransferSerialField>();
  EXPECT_STREQ(first.TradeCode, "102001") << "bank-started";
  EXPECT_EQ(first.AvailabilityFlag, '2') << "repealed";
}

TEST_F(KingstarFrontTest, ThePrivateFlowAfterLoginCarriesEveryFrontsOrdersWithTheirOwnSession) {
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(ctp.Connect(front_->FrontAddress()));
  simtest::Event ce = ctp.Login("10001");
  ASSERT_EQ(ce.errorId, 0);
  ctp.Confirm("10001");
  // Saved now, because ce is written over by the order's return below.
  int ctpSession = ce.As<::CThostFtdcRspUserLoginField>().SessionID;
  ::CThostFtdcInputOrderField o = simtest::MakeOrder("10001", "cu2309", '0', '0', 60000, 1, 81);
  ASSERT_EQ(ctp.api->ReqOrderInsert(&o, 81), 0);
  // The order stands before the kit is opened, so the kit can learn of it just from the flow
  // replayed after its login.
  ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &ce));
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  Ev login;
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi, "10001", &login));
  Ev e;
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  auto r = e.As<ks::CThostFtdcOrderField>();
  // The reference is twelve digits long, as the CTP side wrote it; the kit's own orders in these
  // tests have ten.
  EXPECT_STREQ(r.OrderRef, "000000000081");
  EXPECT_EQ(r.FrontID, 1) << "the CTP front's order keeps its FrontID";
  EXPECT_EQ(r.SessionID, ctpSession);
  // The order belongs to the CTP session, so the kit must not show it as one of its own.
  EXPECT_NE(r.SessionID, login.As<ks::CThostFtdcRspUserLoginField>().SessionID);
}

class KingstarRestartTest : public KingstarFrontTest {};

TEST_F(KingstarRestartTest, ARestartedSimfrontReplaysTheDaysFlowToTheKit) {
  std::string data = front_->dataDir();
  // Asks for the directory to be kept when the first process ends, as the second one is started on
  // it.
  front_->KeepDataDir();
  {
    Spi& spi = NewSpi();
    ks::CThostFtdcTraderApi* api = Open(&spi);
    ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
    ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
    ks::CThostFtdcInputOrderField o = Order("10001", "SR2401", '0', 6000, 1, 91);
    ASSERT_EQ(api->ReqOrderInsert(&o, 91), 0);
    ASSERT_TRUE(spi.Next("OnRtnOrder"));
    // The kit is released right here, so it leaves apis_ first; TearDown would otherwise release
    // it again.
    apis_.clear();
    api->RegisterSpi(nullptr);
    api->Release();
  }
  // The first process has to be gone before a second one opens the same data.
  ASSERT_TRUE(front_->Stop());
  front_ = std::make_unique<simtest::SimFrontProcess>(data);
  std::string error;
  ASSERT_TRUE(front_->Start(&error)) << error;
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  Ev e;
  // Waits for the order by its reference, since the replay may bring other orders of the day as
  // well.
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e, [](const Ev& x) {
    return std::string(x.As<ks::CThostFtdcOrderField>().OrderRef) == "0000000091";
  }));
  EXPECT_STREQ(e.As<ks::CThostFtdcOrderField>().InstrumentID, "SR2401");
  // The process is stopped before its directory is removed. TearDown's own reset then finds a null
  // pointer and does nothing.
  front_.reset();
  simtest::RemoveTree(data);
}

class KingstarCodesTest : public KingstarFrontTest {
 protected:
  std::vector<std::string> ExtraArgs() override {
    // Takes the instrument list from the distribution, whose path is set by a macro at build time,
    // and the trading day from the derived class.
    return {"--instruments", std::string(KORVANE_DIST) + "/config/simfront/instruments.csv", "--trading-day", Day()};
  }
  virtual std::string Day() const = 0;
  // Every contract code the instrument query lists.
  std::set<std::string> Listed(ks::CThostFtdcTraderApi* api, Spi* spi) {
    // Left zeroed, the query names no contract or exchange, and so asks for the whole list.
    ks::CThostFtdcQryInstrumentField q{};
    int id = ++id_;
    EXPECT_EQ(api->ReqQryInstrument(&q, id), 0);
    std::set<std::string> out;
    // Gathered in a set, so the codes come out sorted and a repeated one counts once.
    for (const Ev& e : spi->All("OnRspQryInstrument", id)) out.insert(e.As<ks::CThostFtdcInstrumentField>().InstrumentID);
    return out;
  }
};

// The two days lie on both sides of a change of decade. CZCE codes have one digit for the year, so
// 9 has to become 29 here and 0 has to become 30 in the other class.
class KingstarCodes2029Test : public KingstarCodesTest {
  std::string Day() const override { return "20290104"; }
};
class KingstarCodes2030Test : public KingstarCodesTest {
  std::string Day() const override { return "20300107"; }
};

TEST_F(KingstarCodes2029Test, CzceMonthsTakeTheListedContractsOwnYear) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  std::set<std::string> listed = Listed(api, &spi);
  EXPECT_TRUE(listed.count("SR2901")) << "SR901 of 2029";
  EXPECT_FALSE(listed.count("SR901"));
  // The same digit 9 read in the wrong decade would give this code.
  EXPECT_FALSE(listed.count("SR1901"));
  // Spreads keep their prefix.
  std::string spreads;
  for (const std::string& id : listed)
    if (id.rfind("SP", 0) == 0) spreads += id + ",";
  // Each code is followed by a comma, so the pattern can tie a spread to its start and end and
  // find it anywhere in the list.
  EXPECT_TRUE(std::regex_search(spreads, std::regex("(^|,)SP [a-z]+[0-9]{4}&[a-z]+[0-9]{4},"))) << spreads;
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // Ends in the same digits as the listed SR2901. Cutting it down to SR901 would match a contract,
  // so the refusal shows that the decade is compared.
  ks::CThostFtdcInputOrderField o = Order("10001", "SR1901", '0', 6500, 1, 44);
  ASSERT_EQ(api->ReqOrderInsert(&o, 44), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 16) << "no decade guessed";
}

// A CZCE spread of a listing of its own: its legs widened like contracts.
class KingstarSpreadTest : public KingstarCodesTest {
  std::string Day() const override { return "20230601"; }
  std::vector<std::string> ExtraArgs() override {
    std::string file = dir_ + "/czce-spread.csv";
    // The stream closes when this method returns, so the file is complete before SetUp starts the
    // front with it.
    std::ofstream out(file);
    out << "P,CZCE,SR,1,10,1,0.07,3,0,sugar\n"
           "P,CZCE,SPD SR&SR,3,10,1,0.07,3,0,sugar spread\n"
           "I,CZCE,SR401,SR,6500,20240115\n"
           "I,CZCE,SR405,SR,6550,20240515\n"
           "I,CZCE,SPD SR401&SR405,SPD SR&SR,-50,20240115\n";
    return {"--instruments", file};
  }
};

TEST_F(KingstarSpreadTest, CzceSpreadLegsAreWidenedBothWays) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  std::set<std::string> listed = Listed(api, &spi);
  // The whole set is compared: the listing has three contracts, and each must come with the year
  // in two digits, the spread in both legs.
  EXPECT_EQ(listed, (std::set<std::string>{"SR2401", "SR2405", "SPD SR2401&SR2405"}));
  ASSERT_NO_FATAL_FAILURE(Confirm(api, &spi));
  // The widened code has to be turned back to find the listed SPD SR401&SR405. A price below zero
  // is normal for a spread.
  ks::CThostFtdcInputOrderField o = Order("10001", "SPD SR2401&SR2405", '0', -50, 1, 45);
  ASSERT_EQ(api->ReqOrderInsert(&o, 45), 0);
  Ev e;
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  auto r = e.As<ks::CThostFtdcOrderField>();
  EXPECT_STREQ(r.InstrumentID, "SPD SR2401&SR2405");
  // Submit status '4' is what a refused order shows, as in the test of the refused order above.
  EXPECT_NE(r.OrderSubmitStatus, '4') << r.StatusMsg;
}

TEST_F(KingstarCodes2030Test, CzceMonthsTakeTheListedContractsOwnYear) {
  Spi& spi = NewSpi();
  ks::CThostFtdcTraderApi* api = Open(&spi);
  ASSERT_NO_FATAL_FAILURE(Login(api, &spi));
  std::set<std::string> listed = Listed(api, &spi);
  // Year digit 0 is 2030 here; filling it in from the decade before would give SR2001.
  EXPECT_TRUE(listed.count("SR3001")) << "SR001 of 2030";
  std::string options;
  for (const std::string& id : listed)
    if (id.rfind("SR", 0) == 0 && id.size() > 6) options += id + " ";
  // A future such as SR3001 has six characters, so longer codes starting with SR are options. The
  // set is sorted, and the pattern is tied to the first of them.
  EXPECT_TRUE(std::regex_search(options, std::regex("^SR30[0-9]{2}-[CP]-[0-9]+ "))) << "CZCE options dashed: " << options;
  // Looks through all the options for the exchange's own form, three digits and C or P without a
  // dash, which must not appear.
  EXPECT_FALSE(std::regex_search(options, std::regex("SR[0-9]{3}[CP]"))) << options;
}

}  // namespace
