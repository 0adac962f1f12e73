// The stand-in driven as XOneGateway drives it, against simfront's X-One
// front on the one market (fixed list, trading day 20230601): login and the
// first steps of the chain, an order's acceptance before its first push,
// the name server, and a malformed frame dropping the peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <vector>
#include <string>
#include <thread>

#include "SimFrontProcess.h"
#include "TraderClient.h"
#include "ctp/CtpTraderApi.h"
#include "xone/XOneTraderApi.h"

namespace XOneTradePlatform {
namespace {

// The escapes fix the UTF-8 bytes whatever character set the compiler assumes for the source.
const char* const kSuccess = "XOne:\xe6\x88\x90\xe5\x8a\x9f";  // XOne:成功
const char* const kNoData = "XOne:\xe6\x97\xa0\xe6\x95\xb0\xe6\x8d\xae";  // XOne:无数据

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    // The leading bits give the length: 0xE6 shifted right by 4 is 14, so three bytes. A
    // continuation byte such as 0x88 matches none of the patterns and gives 0, which is refused.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // The mask drops the length bits of the first byte. For e6 88 90, n is 3 and the mask 0x0F,
    // leaving 6; the next two bytes add six bits each and make 0x6210.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      auto d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Each length has a smallest code point. c0 80 would decode to 0 in two bytes, which is under
    // 0x80 and so refused as overlong.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// One shape for all callbacks, so that replies, pushes and connection events share one queue and
// can be compared by name and order. The record is kept as bytes and gets its type back through
// As().
struct Event {
  std::string name;
  int error = -1;  // -1: no information
  std::string text;
  bool last = false;
  int requestId = 0;
  std::vector<uint8_t> record;  // empty: none

  // A record of another size fails the test but still returns a zeroed T, so the caller can go on
  // without reading beyond the bytes it has.
  template <class T>
  T As() const {
    T t{};
    EXPECT_EQ(record.size(), sizeof t) << name;
    if (record.size() == sizeof t) std::memcpy(static_cast<void*>(&t), record.data(), sizeof t);
    return t;
  }
};

Event Named(const char* name) {
  Event e;
  e.name = name;
  return e;
}

// Records every callback of the tests' interest with its record's bytes.
class Spi : public CThostFtdcTraderSpi {
 public:
  // Runs on a link's thread while the test waits on its own. All waiters are woken, and each looks
  // through the queue for the name it wants.
  void Add(Event e) {
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  // The next event of that name (earlier ones of other names are skipped).
  bool Next(const std::string& name, Event* out, int ms = 20000) {
    // Because earlier events are thrown away on success, two waits in a row also check the order:
    // an event that came before the first awaited one is gone when the second wait looks for it.
    // Tests must therefore wait in the order of arrival.
    std::unique_lock<std::mutex> g(lock_);
    auto found = [&] {
      for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].name == name) return true;
      return false;
    };
    // A timeout returns before anything is removed, so the queue still holds the events that did
    // come and Names() can show them.
    if (!cv_.wait_for(g, std::chrono::milliseconds(ms), found)) return false;
    while (events_.front().name != name) events_.pop_front();
    *out = events_.front();
    events_.pop_front();
    return true;
  }
  // The next event of either name.
  bool NextOf(const std::string& a, const std::string& b, Event* out, int ms = 20000) {
    // Waiting for either outcome lets a refusal end the wait at once, with its text at hand,
    // instead of after the full timeout for a push that will not come.
    std::unique_lock<std::mutex> g(lock_);
    auto found = [&] {
      for (const Event& e : events_)
        if (e.name == a || e.name == b) return true;
      return false;
    };
    if (!cv_.wait_for(g, std::chrono::milliseconds(ms), found)) return false;
    while (events_.front().name != a && events_.front().name != b) events_.pop_front();
    *out = events_.front();
    events_.pop_front();
    return true;
  }
  // Every reply of one request up to its last.
  bool Replies(const std::string& name, std::vector<Event>* out) {
    // The end is known by the last flag alone. The timeout counts anew for each reply, and on
    // failure out holds the replies received so far.
    out->clear();
    Event e;
    do {
      if (!Next(name, &e)) return false;
      out->push_back(e);
    } while (!e.last);
    return true;
  }
  // Names in arrival order so far.
  std::vector<std::string> Names() {
    // Copies the names and leaves the queue as it is, so a later Next() still finds the events.
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> n;
    for (auto& e : events_) n.push_back(e.name);
    return n;
  }
  // Copies everything at once, since the API's record pointer is good only during the callback.
  // Missing information becomes -1, which keeps it apart from an information with number 0.
  // strnlen keeps the read inside ErrorMsg even without a terminator.
  template <class T>
  static Event Make(const char* name, const T* record, CThostFtdcRspInfoField* info, int requestId, bool last) {
    Event e;
    e.name = name;
    e.error = info ? info->ErrorID : -1;
    e.text = info ? std::string(info->ErrorMsg, strnlen(info->ErrorMsg, sizeof info->ErrorMsg)) : "";
    e.last = last;
    e.requestId = requestId;
    if (record)
      e.record.assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + sizeof *record);
    return e;
  }

  void OnFrontConnected() override { Add(Named("OnFrontConnected")); }
  void OnFrontDisconnected(int) override { Add(Named("OnFrontDisconnected")); }
// The message table is expanded once more, this time into recorders. Requests produce nothing;
// pushes have no request id or last flag of their own and are stored with 0 and true.
#define XONE_REQ(name, record)
#define XONE_REQNOID(name, record)
#define XONE_RSP(name, record) \
  void name(record* r, CThostFtdcRspInfoField* i, int id, bool last) override { Add(Make(#name, r, i, id, last)); }
#define XONE_RTN(name, record) \
  void name(record* r) override { Add(Make(#name, r, nullptr, 0, true)); }
#define XONE_ERRRTN(name, record) \
  void name(record* r, CThostFtdcRspInfoField* i) override { Add(Make(#name, r, i, 0, true)); }
#include "xone/XOneMessages.def"
#undef XONE_REQ
#undef XONE_REQNOID
#undef XONE_RSP
#undef XONE_RTN
#undef XONE_ERRRTN
  void OnRspError(CThostFtdcRspInfoField* i, int id, bool last) override {
    // The type is named because it cannot be deduced from a null record; char is a mere
    // placeholder and no record bytes are stored.
    Add(Make<char>("OnRspError", nullptr, i, id, last));
  }

 private:
  std::mutex lock_;  // guards events_
  std::condition_variable cv_;
  std::deque<Event> events_;
};

// Every test gets its own simfront process and its own directory, so orders, funds and faults set
// in one test do not reach the next. API objects and Spis are owned here and not by the test
// bodies, which may end early at a failed ASSERT.
class XOneFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory must exist before ExtraArgs() is called, because an override writes its
    // settings file there.
    dir_ = simtest::MakeTempDir();
    front_ = std::make_unique<simtest::SimFrontProcess>("", ExtraArgs());
    std::string error;
    ASSERT_TRUE(front_->Start(&error)) << error;
    // Port 0 stands for an X-One front that did not open; without this check the tests would fail
    // later, on connecting.
    ASSERT_NE(front_->ports().xone, 0);
  }
  // simfront's further arguments (files may be written into dir_).
  virtual std::vector<std::string> ExtraArgs() { return {}; }
  // Runs on the test's thread, so Release() joins the link's thread before it returns. After the
  // loop no callback can reach a Spi and the directory can go.
  void TearDown() override {
    for (CThostFtdcTraderApi* a : apis_) {
      a->RegisterSpi(nullptr);
      a->Release();
    }
    simtest::RemoveTree(dir_);
  }
  // Everything is registered before Init(), which starts the link's thread. The RESTART
  // subscriptions ask for the day's pushes from the beginning. All API objects of a test share one
  // flow prefix and with it one log path.
  CThostFtdcTraderApi* Open(Spi* spi, const std::string& front, bool nameServer = false) {
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi((dir_ + "/xonegateway10001_9999").c_str());
    apis_.push_back(api);
    api->RegisterSpi(spi);
    api->SubscribePrivateTopic(THOST_TERT_RESTART);
    api->SubscribePublicTopic(THOST_TERT_RESTART);
    // The register calls take a char*, so they get a writable copy instead of the const argument.
    std::string text = front;
    if (nameServer) {
      CThostFtdcFensUserInfoField u{};
      std::strcpy(u.BrokerID, "9999");
      std::strcpy(u.UserID, "10001");
      u.LoginMode = '0';
      api->RegisterFensUserInfo(&u);
      api->RegisterNameServer(text.data());
    } else {
      api->RegisterFront(text.data());
    }
    api->Init();
    return api;
  }
  // Logs in once connected; out receives the login answer.
  void Login(CThostFtdcTraderApi* api, Spi* spi, CThostFtdcRspUserLoginField* out = nullptr,
             const char* user = "10001") {
    // Uses up the OnFrontConnected event, so it fits once per connection; LoginReply() serves
    // later logins. A failed ASSERT leaves only this helper, and the test body then goes on.
    Event e;
    ASSERT_TRUE(spi->Next("OnFrontConnected", &e));
    CThostFtdcReqUserLoginField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.UserID, user);
    std::strcpy(r.Password, "sim123456");
    std::strcpy(r.UserProductInfo, "hlxhfqyu_lilhlwv_6.5");
    ASSERT_EQ(api->ReqUserLogin(&r, 1), 0);
    ASSERT_TRUE(spi->Next("OnRspUserLogin", &e));
    ASSERT_EQ(e.error, 0) << e.text;
    EXPECT_EQ(e.text, kSuccess);
    EXPECT_STREQ(e.As<CThostFtdcRspUserLoginField>().TradingDay, "20230601");
    if (out) *out = e.As<CThostFtdcRspUserLoginField>();
  }
  // A CTP session of the same simfront, authenticated and logged in.
  void CtpLogin(simtest::TraderClient& ctp, const char* user, simtest::Event* login = nullptr) {
    // Names with a leading :: are CTP's own types. Without it, code in this namespace means
    // X-One's records of the same names, whose layout need not be the same.
    ASSERT_TRUE(ctp.Connect(front_->FrontAddress()));
    ::CThostFtdcReqAuthenticateField auth{};
    std::strcpy(auth.BrokerID, "9999");
    std::strcpy(auth.UserID, user);
    std::strcpy(auth.AuthCode, "0000000000000000");
    std::strcpy(auth.AppID, "hlxhfqyu_lilhlwv_6.5");
    ASSERT_EQ(ctp.api->ReqAuthenticate(&auth, 900), 0);
    ASSERT_TRUE(ctp.spi.log.Next("OnRspAuthenticate", nullptr));
    simtest::Event e = ctp.Login(user);
    ASSERT_EQ(e.errorId, 0);
    if (login) *login = e;
  }
  // Confirms today's settlement (orders need it).
  void Confirm(CThostFtdcTraderApi* api, Spi* spi, const char* user = "10001") {
    // Without this step an order is refused with 42, as the refusal test shows. The id is raised
    // before use, so the first one here is 101.
    CThostFtdcSettlementInfoConfirmField c{};
    std::strcpy(c.BrokerID, "9999");
    std::strcpy(c.InvestorID, user);
    ASSERT_EQ(api->ReqSettlementInfoConfirm(&c, ++requestId_), 0);
    Event e;
    ASSERT_TRUE(spi->Next("OnRspSettlementInfoConfirm", &e));
    ASSERT_EQ(e.error, 0) << e.text;
  }
  // Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
  // that returns one. If no answer comes, e stays empty and As() yields a zeroed record.
  CThostFtdcTradingAccountField Funds(CThostFtdcTraderApi* api, Spi* spi, const char* user = "10001") {
    CThostFtdcQryTradingAccountField q{};
    std::strcpy(q.BrokerID, "9999");
    std::strcpy(q.InvestorID, user);
    EXPECT_EQ(api->ReqQryTradingAccount(&q, ++requestId_), 0);
    Event e;
    EXPECT_TRUE(spi->Next("OnRspQryTradingAccount", &e));
    return e.As<CThostFtdcTradingAccountField>();
  }
  // A control line to simfront; answers its reply.
  std::string Control(const std::string& line) { return front_->Control(line); }
  // Sends a login and answers its reply (after OnFrontConnected).
  Event LoginReply(CThostFtdcTraderApi* api, Spi* spi, const char* user, const char* password = "sim123456") {
    // Neither waits for the connection nor asks for success, so it can repeat a login on an open
    // session and hand a refusal back to the test.
    CThostFtdcReqUserLoginField r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.UserID, user);
    std::strcpy(r.Password, password);
    std::strcpy(r.UserProductInfo, "hlxhfqyu_lilhlwv_6.5");
    Event e;
    EXPECT_EQ(api->ReqUserLogin(&r, ++requestId_), 0);
    EXPECT_TRUE(spi->Next("OnRspUserLogin", &e));
    return e;
  }
  // Starts at 100 to keep the helpers' ids clear of the small ones the tests write out themselves.
  int requestId_ = 100;
  std::string XOneAddress() const { return "tcp://127.0.0.1:" + std::to_string(front_->ports().xone); }

  // Spi holds a mutex and cannot be moved, and tests keep references to it. A deque builds it in
  // place and leaves the earlier elements where they are when another is added.
  Spi& NewSpi() { return spis_.emplace_back(); }

  std::unique_ptr<simtest::SimFrontProcess> front_;
  std::string dir_;
  std::deque<Spi> spis_;  // outlive the API objects, released in TearDown
  std::vector<CThostFtdcTraderApi*> apis_;
};

// The gateway's initialisation chain, each step on the answer of the one
// before: confirmation query (none today: 2049), confirmation, investor,
// the DCE abandonment query (one last reply without information), position
// details, combination details, then the funds of the login's own account.
TEST_F(XOneFrontTest, LoginAndTheChainInOrder) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  CThostFtdcRspUserLoginField login{};
  Login(api, &spi, &login);
  EXPECT_STREQ(login.BrokerID, "9999");
  EXPECT_STREQ(login.UserID, "10001");
  EXPECT_EQ(login.FrontID, 3);
  EXPECT_GT(login.SessionID, 0);
  // Eight characters is the length of a time such as 09:30:00; an empty or cut text for one
  // exchange would show here.
  for (const char* t : {login.LoginTime, login.SHFETime, login.DCETime, login.CZCETime, login.FFEXTime, login.INETime})
    EXPECT_EQ(std::strlen(t), 8u) << t;
  Event e;
  CThostFtdcQrySettlementInfoConfirmField c{};
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "10001");
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&c, 2), 0);
  ASSERT_TRUE(spi.Next("OnRspQrySettlementInfoConfirm", &e));
  EXPECT_TRUE(e.last);
  EXPECT_EQ(e.error, 2049);
  Confirm(api, &spi);
  // The same query as before the confirmation now finds a row, which shows that the front answers
  // from the state the confirmation changed.
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&c, 3), 0);
  ASSERT_TRUE(spi.Next("OnRspQrySettlementInfoConfirm", &e));
  EXPECT_STREQ(e.As<CThostFtdcSettlementInfoConfirmField>().ConfirmDate, "20230601") << "confirmed today";
  CThostFtdcQryInvestorField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");
  ASSERT_EQ(api->ReqQryInvestor(&q, 4), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  auto investor = e.As<CThostFtdcInvestorField>();
  EXPECT_STREQ(investor.InvestorID, "10001");
  for (const char* t : {investor.InvestorName, investor.Mobile, investor.Telephone, investor.IdentifiedCardNo,
                        investor.Address, investor.OpenDate})
    EXPECT_STRNE(t, "");
  CThostFtdcQryCancelAutoExecOptionField x{};
  std::strcpy(x.ExchangeID, "DCE");
  ASSERT_EQ(api->ReqQryCancelAutoExecOption(&x, 5), 0);
  ASSERT_TRUE(spi.Next("OnRspQryCancelAutoExecOption", &e));
  // -1 is what Make() stores when the information pointer is null, so this tells a missing
  // information from one that says success.
  EXPECT_EQ(e.error, -1) << "the empty reply carries no information";
  EXPECT_TRUE(e.last);
  EXPECT_TRUE(e.record.empty());
  CThostFtdcQryInvestorPositionDetailField d{};
  std::strcpy(d.BrokerID, "9999");
  std::strcpy(d.InvestorID, "10001");
  ASSERT_EQ(api->ReqQryInvestorPositionDetail(&d, 6), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQryInvestorPositionDetail", &replies));
  // The account may hold other positions too, so the test looks for a copper position opened on
  // the earlier day and does not depend on the number or order of the rows.
  bool sawEarlier = false;
  for (const Event& r : replies) {
    auto detail = r.As<CThostFtdcInvestorPositionDetailField>();
    if (std::string(detail.InstrumentID) == "cu2309" && std::string(detail.OpenDate) == "20230530") {
      sawEarlier = true;
      EXPECT_EQ(detail.TradeType, '0');
      EXPECT_STRNE(detail.TradeID, "");
      EXPECT_GT(detail.Volume, 0);
      EXPECT_GT(detail.Margin, 0);
    }
  }
  EXPECT_TRUE(sawEarlier);
  CThostFtdcQryInvestorPositionCombineDetailField cd{};
  std::strcpy(cd.BrokerID, "9999");
  std::strcpy(cd.InvestorID, "10001");
  ASSERT_EQ(api->ReqQryInvestorPositionCombineDetail(&cd, 7), 0);
  ASSERT_TRUE(spi.Replies("OnRspQryInvestorPositionCombineDetail", &replies));
  EXPECT_EQ(replies.size(), 2u);
  CThostFtdcQryTradingAccountField f{};  // the login's own account: an empty account text
  std::strcpy(f.BrokerID, "9999");
  ASSERT_EQ(api->ReqQryTradingAccount(&f, 8), 0);
  ASSERT_TRUE(spi.Next("OnRspQryTradingAccount", &e));
  auto funds = e.As<CThostFtdcTradingAccountField>();
  EXPECT_STREQ(funds.AccountID, "10001");
  EXPECT_GT(funds.Balance, 0);
  // These fields are compared with zero exactly, so bytes shifted by a wrong record layout would
  // very likely show up here.
  for (double v : {funds.Mortgage, funds.FundMortgageIn, funds.FundMortgageOut, funds.SpecProductMargin,
                   funds.SpecProductCommission})
    EXPECT_EQ(v, 0);
}

// The order of the two events is checked through Next(), which discards whatever came before the
// event it was asked for.
TEST_F(XOneFrontTest, AnOrderIsAcceptedBeforeItsFirstPush) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  CThostFtdcInputOrderField o{};
  std::strcpy(o.BrokerID, "9999");
  std::strcpy(o.InvestorID, "10001");
  std::strcpy(o.UserID, "10001");
  std::strcpy(o.InstrumentID, "cu2309");
  std::strcpy(o.OrderRef, "000000000042");
  o.OrderPriceType = '2';
  o.Direction = '0';
  o.CombOffsetFlag[0] = '0';
  o.CombHedgeFlag[0] = '1';
  o.LimitPrice = 68000;
  o.VolumeTotalOriginal = 1;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  o.ContingentCondition = '1';
  o.ForceCloseReason = '0';
  Event e;
  // An order without a confirmation of the day's settlement would be refused, so this has to come
  // before the insert.
  CThostFtdcSettlementInfoConfirmField c{};
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "10001");
  ASSERT_EQ(api->ReqSettlementInfoConfirm(&c, 41), 0);
  ASSERT_TRUE(spi.Next("OnRspSettlementInfoConfirm", &e));
  ASSERT_EQ(api->ReqOrderInsert(&o, 42), 0);
  // Had the first push come ahead of this reply, this wait would have thrown it away.
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.text, "XOne:\xe6\x88\x90\xe5\x8a\x9f");
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e)) << "the push follows its acceptance";
  EXPECT_STREQ(e.As<CThostFtdcOrderField>().ExchangeID, "SHFE");
  EXPECT_STREQ(e.As<CThostFtdcOrderField>().OrderRef, "000000000042");
}

// Shows that a refusal keeps the exchange's number while its text gets the X-One prefix and
// arrives in UTF-8.
TEST_F(XOneFrontTest, ARefusalCarriesTheExchangesNumberAndAnXOneUtf8Text) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  CThostFtdcInputOrderField o{};
  std::strcpy(o.BrokerID, "9999");
  std::strcpy(o.InvestorID, "10001");
  std::strcpy(o.InstrumentID, "cu2309");
  std::strcpy(o.OrderRef, "000000000043");
  o.OrderPriceType = '2';
  o.Direction = '0';
  o.CombOffsetFlag[0] = '0';
  o.CombHedgeFlag[0] = '1';
  o.LimitPrice = 68000;
  o.VolumeTotalOriginal = 1;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  ASSERT_EQ(api->ReqOrderInsert(&o, 43), 0);  // settlement not confirmed today
  Event e;
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 42);
  // rfind with position 0 finds the text only at the very start, which makes it a prefix test. The
  // prefix has five bytes, so substr(5) below is the bare message.
  EXPECT_EQ(e.text.rfind("XOne:", 0), 0u) << e.text;
  // 结算结果未确认 in UTF-8
  EXPECT_EQ(e.text.substr(5), "\xe7\xbb\x93\xe7\xae\x97\xe7\xbb\x93\xe6\x9e\x9c\xe6\x9c\xaa\xe7\xa1\xae\xe8\xae\xa4");
}

// One market: an X-One buy crosses a CTP session's resting sell, on SHFE
// copper and CZCE sugar; both sessions hear of their fill at the one price
// and each account's funds move.
TEST_F(XOneFrontTest, AnXOneBuyCrossingACtpSessionsRestingSellFillsBoth) {
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  CtpLogin(ctp, "10002");
  ctp.Confirm("10002");
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  Confirm(api, &spi);
  // Reads the other account through its own CTP session, in CTP's record type, so both sides of
  // the trade are seen through their own API.
  auto ctpFunds = [&] {
    ::CThostFtdcQryTradingAccountField q{};
    std::strcpy(q.BrokerID, "9999");
    std::strcpy(q.InvestorID, "10002");
    EXPECT_EQ(ctp.api->ReqQryTradingAccount(&q, ++ctp.requestId), 0);
    simtest::Event e;
    EXPECT_TRUE(ctp.spi.log.Next("OnRspQryTradingAccount", &e));
    return e.As<::CThostFtdcTradingAccountField>();
  };
  struct Case {
    const char* instrument;
    const char* exchange;
  };
  // Both sessions draw from this one counter: copper uses 101 for the sell and 102 for the buy,
  // sugar 103 and 104, so no two orders share a reference.
  int ref = 100;
  for (const Case& c : {Case{"cu2309", "SHFE"}, Case{"SR401", "CZCE"}}) {
    SCOPED_TRACE(c.instrument);
    std::string last = Control(std::string("last ") + c.instrument);
    ASSERT_EQ(last.rfind("OK ", 0), 0u) << last;
    // Skips the three characters of the prefix: a reply of OK 68000 gives the price 68000. The
    // current price is asked for because a fixed one could lie outside the book.
    const double price = std::atof(last.c_str() + 3);
    // Both balances are read before either order goes out, so the differences below belong to this
    // pair of orders; the second round starts from the state the first one left.
    const auto xoneBefore = Funds(api, &spi);
    const auto ctpBefore = ctpFunds();

    ::CThostFtdcInputOrderField sell = simtest::MakeOrder("10002", c.instrument, '1', '0', price, 1, ++ref);
    ASSERT_EQ(ctp.api->ReqOrderInsert(&sell, ++ctp.requestId), 0);
    simtest::Event pushed;
    // Earlier pushes of the same order are passed over until status '3'. The sell has to be in the
    // book before the buy is sent, or the buy would have nothing of it to cross.
    do {
      ASSERT_TRUE(ctp.spi.log.Next("OnRtnOrder", &pushed));
    } while (pushed.As<::CThostFtdcOrderField>().OrderStatus != '3');
    ASSERT_EQ(pushed.As<::CThostFtdcOrderField>().VolumeTraded, 0) << "the sell rests";

    // Same price and volume as the sell and the opposite direction, so the two can fill each other
    // completely.
    CThostFtdcInputOrderField buy = simtest::MakeOrder("10001", c.instrument, '0', '0', price, 1, ++ref);
    ASSERT_EQ(api->ReqOrderInsert(&buy, ++requestId_), 0);
    Event e;
    ASSERT_TRUE(spi.Next("OnRtnTrade", &e));
    auto t = e.As<CThostFtdcTradeField>();
    EXPECT_STREQ(t.InstrumentID, c.instrument);
    EXPECT_STREQ(t.ExchangeID, c.exchange);
    EXPECT_EQ(t.Volume, 1);
    // An exact comparison holds because the price is handed through as the same double and not
    // calculated anew.
    EXPECT_EQ(t.Price, price);
    simtest::Event ctpTrade;
    ASSERT_TRUE(ctp.spi.log.Next("OnRtnTrade", &ctpTrade)) << "the CTP session's sell filled too";
    EXPECT_EQ(ctpTrade.As<::CThostFtdcTradeField>().Price, price);

    const auto xoneAfter = Funds(api, &spi);
    const auto ctpAfter = ctpFunds();
    // Both sides open a position, so the fill charges a fee and ties up margin on the buying and
    // the selling account alike.
    EXPECT_GT(xoneAfter.Commission, xoneBefore.Commission);
    EXPECT_GT(ctpAfter.Commission, ctpBefore.Commission);
    EXPECT_GT(ctpAfter.CurrMargin, ctpBefore.CurrMargin);
    EXPECT_GT(xoneAfter.CurrMargin, xoneBefore.CurrMargin);
  }
}

// Every address form reaches the X-One front (TLS verified against
// simfront's certificate); each session has FrontID 3 and a session number
// of its own, unique beside a CTP session's too.
TEST_F(XOneFrontTest, EveryAddressFormLogsInWithFrontThreeAndSessionsUniqueAcrossFronts) {
  ASSERT_NE(front_->ports().xoneTls, 0);
  // Gives the TLS client the certificate to check simfront's against. It is set before the
  // sessions are opened and holds for the whole test process.
  setenv("SIMFRONT_CA_FILE", front_->ports().cert.c_str(), 1);
  // The destructor runs even when a failed ASSERT leaves the test early, so the variable does not
  // carry over into later tests.
  struct Unset {
    ~Unset() { unsetenv("SIMFRONT_CA_FILE"); }
  } unset;
  const std::string p = std::to_string(front_->ports().xone);
  const std::vector<std::string> addresses = {"tcp://127.0.0.1:" + p, "tcp6://[::1]:" + p,
                                              "ssl://127.0.0.1:" + std::to_string(front_->ports().xoneTls)};
  // insert() reports false for a number that is already there, so a repeated session number fails
  // at the address that brought it.
  std::set<int> sessions;
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    Spi& spi = NewSpi();
    CThostFtdcTraderApi* api = Open(&spi, address);
    CThostFtdcRspUserLoginField login{};
    Login(api, &spi, &login);
    EXPECT_EQ(login.FrontID, 3);
    EXPECT_TRUE(sessions.insert(login.SessionID).second) << login.SessionID;
  }
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  simtest::Event e;
  CtpLogin(ctp, "10002", &e);
  auto ctpLogin = e.As<::CThostFtdcRspUserLoginField>();
  // The CTP front has number 1 and the X-One front 3, yet the session number must differ even
  // between the two, as both kinds go into the same set.
  EXPECT_EQ(ctpLogin.FrontID, 1);
  EXPECT_TRUE(sessions.insert(ctpLogin.SessionID).second) << ctpLogin.SessionID;
}

// A first front that refuses the connection: the library goes on to the
// second, simfront's X-One front.
TEST_F(XOneFrontTest, ARefusedFirstFrontThenTheSecond) {
  // Port 0 in the zeroed address lets the system choose a free port, and getsockname() then tells
  // which one. Asking for it is better than a fixed number, where some other program might be
  // listening.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int closedPort = ntohs(a.sin_port);
  ::close(probe);  // bound, never listening: nothing answers there now
  // Open() registers a single address, so the steps are written out here. The refused address is
  // registered first, or the link would reach simfront without trying it.
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi((dir_ + "/xonegateway10001_9999").c_str());
  apis_.push_back(api);
  api->RegisterSpi(&spi);
  std::string first = "tcp://127.0.0.1:" + std::to_string(closedPort), second = XOneAddress();
  api->RegisterFront(first.data());
  api->RegisterFront(second.data());
  api->Init();
  CThostFtdcRspUserLoginField login{};
  Login(api, &spi, &login);
  // The login could only come through the second address; the front number confirms that it was
  // the X-One front that answered.
  EXPECT_EQ(login.FrontID, 3);
}

// A second simfront whose X-One port is taken runs on without its X-One
// front: none of its X-One ports is open, its CTP front serves.
TEST_F(XOneFrontTest, ATakenXOnePortLeavesTheXOneFrontOff) {
  // The first simfront still holds this port while the second one starts, so the second cannot
  // open it.
  simtest::SimFrontProcess second("", {"--xone-port", std::to_string(front_->ports().xone)});
  std::string error;
  ASSERT_TRUE(second.Start(&error)) << error;
  // A port reported as 0 is one that is not open. The name server and TLS ports have to be off
  // too, although neither of them was taken.
  EXPECT_EQ(second.ports().xone, 0);
  EXPECT_EQ(second.ports().xoneNameServer, 0);
  EXPECT_EQ(second.ports().xoneTls, 0);
  EXPECT_NE(second.ports().front, 0);
  simtest::TraderClient ctp("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(ctp.Connect(second.FrontAddress()));
}

// No front is registered here, so a login can succeed only if the link asked the name server and
// then connected to the address it was given.
TEST_F(XOneFrontTest, TheNameServerGivesTheXOneFront) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, "tcp://127.0.0.1:" + std::to_string(front_->ports().xoneNameServer), true);
  Login(api, &spi);
}

// Talks to the front through a bare socket, because the library's own sender would not produce
// such a frame for the test.
TEST_F(XOneFrontTest, AFrameOver64KiBDropsThePeer) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(front_->ports().xone));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // With the low byte first, 00 00 01 00 is 0x00010000, or 65536; its own four bytes bring the
  // frame to 65540, over the limit of 65536. The rest is a normal header, message 1 with the
  // record flag, so the length is what is wrong.
  uint8_t frame[12] = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00};  // 65536 bytes follow
  ASSERT_EQ(::send(fd, frame, sizeof frame, MSG_NOSIGNAL), 12);
  // Without a time limit the test would hang if the front kept the connection. After 20 seconds
  // recv gives -1, which does not equal 0.
  timeval tv{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char b;
  // 0 is the orderly end of the stream; a byte sent back, or an error, would give 1 or -1.
  EXPECT_EQ(::recv(fd, &b, 1, 0), 0) << "the front closes the connection";
  ::close(fd);
}

// The login answer as X-One gives it, for each way the exchange answers:
// the success text, a login-message, a set login number, refusals passed
// on, and the must-change numbers of X-One, after which a password change
// is taken.
TEST_F(XOneFrontTest, LoginAnswersCarryXOnesNumbersAndTexts) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Event e;
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e));
  // The control lines are sent before the login; error and text are what the login answer must
  // then carry.
  struct Case {
    std::vector<std::string> control;
    int error;
    std::string text;  // empty: not checked
  };
  // Number 77 passes through unchanged, while 131, 141 and 140 come out as 25, 3032 and 2080. The
  // last case must stay last, because the password change after the loop relies on the state it
  // leaves.
  const std::vector<Case> cases = {
      {{}, 0, kSuccess},
      // 欢迎登录 sent as the exchange's GBK, answered in UTF-8
      {{"login-message 10001 \xbb\xb6\xd3\xad\xb5\xc7\xc2\xbc"}, 0, "\xe6\xac\xa2\xe8\xbf\x8e\xe7\x99\xbb\xe5\xbd\x95"},
      {{"xone-login-code 10001 2087"}, 2087, kSuccess},
      {{"xone-login-code * 3035"}, 3035, kSuccess},
      {{"refuse-login 10001 77"}, 77, ""},
      {{"refuse-login 10001 131"}, 25, ""},
      {{"refuse-login 10001 141"}, 3032, ""},
      {{"refuse-login 10001 140"}, 2080, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.empty() ? "plain" : c.control[0]);
    // Takes back what the case before has set. The login codes are reset for the user and for the
    // wildcard, as the cases use both, and a leftover code would colour the next answer.
    ASSERT_EQ(Control("clear"), "OK");
    ASSERT_EQ(Control("xone-login-code 10001 0"), "OK");
    ASSERT_EQ(Control("xone-login-code * 0"), "OK");
    for (const std::string& line : c.control) ASSERT_EQ(Control(line), "OK");
    // The same session logs in again and again. OnFrontConnected came once and has been used up,
    // so Login() would wait here in vain.
    e = LoginReply(api, &spi, "10001");
    EXPECT_EQ(e.error, c.error) << e.text;
    if (!c.text.empty()) EXPECT_EQ(e.text, c.text);
    EXPECT_TRUE(ValidUtf8(e.text)) << e.text;
  }
  // Still in the must-change state of the last case: the change is taken.
  CThostFtdcUserPasswordUpdateField u{};
  std::strcpy(u.BrokerID, "9999");
  std::strcpy(u.UserID, "10001");
  std::strcpy(u.OldPassword, "sim123456");
  std::strcpy(u.NewPassword, "sim654321");
  ASSERT_EQ(api->ReqUserPasswordUpdate(&u, 60), 0);
  ASSERT_TRUE(spi.Next("OnRspUserPasswordUpdate", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  // A value that is not a number brings back the usage line and no OK.
  EXPECT_EQ(Control("xone-login-code 10001 x"), "ERR xone-login-code <user|*> <n>");
  // The library's log holds none of the passwords.
  std::ifstream log(dir_ + "/xonegateway10001_9999.log");
  // The file must be there and hold something, or the searches for the passwords below would
  // succeed on an empty text.
  ASSERT_TRUE(log.good());
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.find("sim123456"), std::string::npos);
  EXPECT_EQ(all.find("sim654321"), std::string::npos);
}

// Queries without rows answer once, last, with 2049 and no record; the
// settlement text comes in 500-byte UTF-8 pieces; fee rates come blank of
// investor and contract while xone-rates-blank is on.
TEST_F(XOneFrontTest, EmptyQueriesSettlementPiecesAndBlankRates) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi, nullptr, "10001");
  std::vector<Event> replies;
  CThostFtdcQrySettlementInfoConfirmField c{};
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "10001");
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&c, 2), 0);  // not confirmed today
  ASSERT_TRUE(spi.Replies("OnRspQrySettlementInfoConfirm", &replies));
  // Stops the test unless there is exactly one reply, since replies[0] is read next.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error, 2049);
  EXPECT_EQ(replies[0].text, kNoData);
  EXPECT_TRUE(replies[0].record.empty());
  CThostFtdcQryTransferSerialField t{};
  std::strcpy(t.BrokerID, "9999");
  std::strcpy(t.AccountID, "10001");
  ASSERT_EQ(api->ReqQryTransferSerial(&t, 3), 0);
  ASSERT_TRUE(spi.Replies("OnRspQryTransferSerial", &replies));
  // A second kind of query without rows must answer in the same way, so the rule does not hang on
  // the confirmation query.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error, 2049);
  EXPECT_TRUE(replies[0].record.empty());

  CThostFtdcQrySettlementInfoField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");
  ASSERT_EQ(api->ReqQrySettlementInfo(&q, 4), 0);
  ASSERT_TRUE(spi.Replies("OnRspQrySettlementInfo", &replies));
  std::string text;
  // Each piece must be valid UTF-8 by itself, so a character may not be split between two pieces.
  // Joined in order of arrival they give the whole text, where the investor's line is looked for.
  for (const Event& r : replies) {
    std::string piece = r.As<CThostFtdcSettlementInfoField>().Content;
    EXPECT_LE(piece.size(), 500u);
    EXPECT_TRUE(ValidUtf8(piece));
    text += piece;
  }
  EXPECT_NE(text.find("investor 10001"), std::string::npos) << text;

  CThostFtdcQryInstrumentCommissionRateField r{};
  std::strcpy(r.BrokerID, "9999");
  std::strcpy(r.InvestorID, "10001");
  std::strcpy(r.InstrumentID, "cu2309");
  // Off comes first to show the normal row. There the rate carries the product cu although cu2309
  // was asked for, so a reader cannot match it to the request by the full contract name.
  for (bool blank : {false, true}) {
    SCOPED_TRACE(blank);
    ASSERT_EQ(Control(std::string("xone-rates-blank ") + (blank ? "on" : "off")), "OK");
    ASSERT_EQ(api->ReqQryInstrumentCommissionRate(&r, blank ? 6 : 5), 0);
    Event e;
    ASSERT_TRUE(spi.Next("OnRspQryInstrumentCommissionRate", &e));
    auto rate = e.As<CThostFtdcInstrumentCommissionRateField>();
    EXPECT_EQ(std::string(rate.InvestorID), blank ? "" : "10001");
    EXPECT_EQ(std::string(rate.InstrumentID), blank ? "" : "cu");
    // A rate may be set by money or by volume, so only the sum has to be above zero. It also
    // proves that a row with blank names still carries its rate.
    EXPECT_GT(rate.OpenRatioByMoney + rate.OpenRatioByVolume, 0);
  }
}

// The fee and price queries the gateway's follow-ups send: margin rates by
// hedge flag, an option's trade cost, the depth with its pre-settlement price.
TEST_F(XOneFrontTest, MarginTradeCostAndDepthQueries) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  Event e;
  // The answer has to repeat the flag that was asked for; a front that ignored it could pass for
  // one value but not for both.
  for (char hedge : {'1', '3'}) {
    SCOPED_TRACE(hedge);
    CThostFtdcQryInstrumentMarginRateField m{};
    std::strcpy(m.BrokerID, "9999");
    std::strcpy(m.InvestorID, "10001");
    std::strcpy(m.InstrumentID, "cu2309");
    m.HedgeFlag = hedge;
    ASSERT_EQ(api->ReqQryInstrumentMarginRate(&m, ++requestId_), 0);
    ASSERT_TRUE(spi.Next("OnRspQryInstrumentMarginRate", &e));
    auto rate = e.As<CThostFtdcInstrumentMarginRateField>();
    EXPECT_EQ(rate.HedgeFlag, hedge);
    // The margin may come as a ratio by money or as an amount by volume, so the sum is checked and
    // neither part alone.
    EXPECT_GT(rate.LongMarginRatioByMoney + rate.LongMarginRatioByVolume, 0);
  }
  CThostFtdcQryOptionInstrTradeCostField c{};
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "10001");
  std::strcpy(c.InstrumentID, "m2309-C-3000");
  c.HedgeFlag = '1';
  ASSERT_EQ(api->ReqQryOptionInstrTradeCost(&c, ++requestId_), 0);
  ASSERT_TRUE(spi.Next("OnRspQryOptionInstrTradeCost", &e));
  auto cost = e.As<CThostFtdcOptionInstrTradeCostField>();
  EXPECT_GT(cost.FixedMargin, 0);
  EXPECT_GT(cost.MiniMargin, 0);
  EXPECT_GT(cost.Royalty, 0);
  CThostFtdcQryDepthMarketDataField d{};
  std::strcpy(d.InstrumentID, "cu2309");
  ASSERT_EQ(api->ReqQryDepthMarketData(&d, ++requestId_), 0);
  ASSERT_TRUE(spi.Next("OnRspQryDepthMarketData", &e));
  EXPECT_GT(e.As<CThostFtdcDepthMarketDataField>().PreSettlementPrice, 0);
}

// xone-fields shows the last decoded request of a user, passwords as ***.
TEST_F(XOneFrontTest, XOneFieldsShowsTheLastDecodedRequest) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  // The session has logged in but sent no order yet, so there is nothing to show for this request.
  EXPECT_EQ(Control("xone-fields 10001 ReqOrderInsert"), "ERR no ReqOrderInsert of 10001");
  CThostFtdcInputOrderField o{};
  std::strcpy(o.BrokerID, "9999");
  std::strcpy(o.InvestorID, "10001");
  std::strcpy(o.InstrumentID, "cu2309");
  std::strcpy(o.OrderRef, "000000000051");
  o.OrderPriceType = '2';
  o.Direction = '1';
  o.CombOffsetFlag[0] = '0';
  o.CombHedgeFlag[0] = '1';
  o.LimitPrice = 68010;
  o.VolumeTotalOriginal = 3;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  // The settlement is not confirmed, so this order need not be accepted; what counts is that the
  // front has decoded the request.
  ASSERT_EQ(api->ReqOrderInsert(&o, 51), 0);
  Event e;
  // The control line travels on a connection of its own. Waiting for the reply first makes sure
  // the front has taken the order in before it is asked about it.
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  std::string insert = Control("xone-fields 10001 ReqOrderInsert");
  // The spaces around each part make it match a whole field: VolumeTotalOriginal=3 with a space
  // after it is not found in a value of 30.
  for (const char* part : {"OK ReqOrderInsert ", " InstrumentID=cu2309 ", " OrderRef=000000000051 ", " Direction=1 ",
                           " CombOffsetFlag=0 ", " LimitPrice=68010 ", " VolumeTotalOriginal=3 ", " TimeCondition=3 "})
    EXPECT_NE(insert.find(part), std::string::npos) << part << " in " << insert;
  std::string login = Control("xone-fields 10001 ReqUserLogin");
  EXPECT_NE(login.find(" Password=*** "), std::string::npos) << login;
  EXPECT_EQ(login.find("sim123456"), std::string::npos) << login;
  EXPECT_NE(login.find(" UserProductInfo=hlxhfqyu_lilhlwv_6.5 "), std::string::npos) << login;
  // The command covers some requests and not others, and it says so instead of claiming that none
  // was sent.
  EXPECT_EQ(Control("xone-fields 10001 ReqQryInvestor"), "ERR xone-fields does not show ReqQryInvestor");
}

// An order on a CZCE contract: its pushes carry the order's identity and
// state as X-One gives them; a modify ('3') and a cancel follow, each
// answered, then pushed.
TEST_F(XOneFrontTest, OrderPushesModifyAndCancelOfACzceContract) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  CThostFtdcRspUserLoginField login{};
  Login(api, &spi, &login);
  Confirm(api, &spi);
  // A buy of two lots at 6400 with reference 61, which the push below shows padded to twelve
  // digits. Two lots leave one over when the modification takes the volume down.
  CThostFtdcInputOrderField o = simtest::MakeOrder("10001", "SR401", '0', '0', 6400, 2, 61);
  ASSERT_EQ(api->ReqOrderInsert(&o, 61), 0);
  Event e;
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  CThostFtdcOrderField r{};
  // Pushes from before the order rests are skipped. r keeps the resting one, and the modification
  // and the cancel below take their identifiers from it.
  do {
    ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
    r = e.As<CThostFtdcOrderField>();
  } while (r.OrderStatus != '3');
  EXPECT_STREQ(r.ExchangeID, "CZCE");
  EXPECT_STREQ(r.InstrumentID, "SR401");
  // Front, session and reference together identify an order for the session that sent it, so they
  // must be equal to those of this login.
  EXPECT_EQ(r.FrontID, 3);
  EXPECT_EQ(r.SessionID, login.SessionID);
  EXPECT_STREQ(r.OrderRef, "000000000061");
  EXPECT_GT(std::atoi(r.OrderLocalID), 0) << r.OrderLocalID;
  // The local id may be padded with spaces, but everything else in it must be a digit; atoi above
  // skips leading spaces and so accepts the same form.
  EXPECT_EQ(std::string(r.OrderLocalID).find_first_not_of("0123456789 "), std::string::npos) << r.OrderLocalID;
  EXPECT_STRNE(r.TraderID, "");
  EXPECT_STREQ(r.ParticipantID, "9999");
  EXPECT_STRNE(r.OrderSysID, "");
  EXPECT_STRNE(r.InsertTime, "");
  EXPECT_EQ(r.VolumeTraded, 0);
  EXPECT_EQ(r.TimeCondition, '3');
  EXPECT_EQ(r.VolumeCondition, '1');
  EXPECT_TRUE(ValidUtf8(r.StatusMsg)) << r.StatusMsg;

  // The order is named by its exchange and the number the exchange gave it, both taken from the
  // push and not from anything this session chose.
  CThostFtdcInputOrderActionField a{};
  std::strcpy(a.BrokerID, "9999");
  std::strcpy(a.InvestorID, "10001");
  std::strcpy(a.UserID, "10001");
  std::strcpy(a.ExchangeID, r.ExchangeID);
  std::strcpy(a.OrderSysID, r.OrderSysID);
  std::strcpy(a.InstrumentID, "SR401");
  a.ActionFlag = '3';
  a.LimitPrice = 6390;
  a.VolumeChange = 1;
  ASSERT_EQ(api->ReqOrderAction(&a, 62), 0);
  ASSERT_TRUE(spi.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  // Next() takes the first push after the answer, so that push must already show the new price of
  // 6390 and the one remaining lot.
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  r = e.As<CThostFtdcOrderField>();
  EXPECT_EQ(r.LimitPrice, 6390);
  EXPECT_EQ(r.VolumeTotal, 1);
  EXPECT_TRUE(ValidUtf8(r.StatusMsg)) << r.StatusMsg;

  // The record is used again with another flag. The exchange's order number is left as it was, so
  // the cancel must still find the order after the modification.
  a.ActionFlag = '0';
  ASSERT_EQ(api->ReqOrderAction(&a, 63), 0);
  ASSERT_TRUE(spi.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  r = e.As<CThostFtdcOrderField>();
  EXPECT_EQ(r.OrderStatus, '5');
  EXPECT_STRNE(r.CancelTime, "");
}

// A refused order: the exchange's number with its X-One text, then the push
// of status '4' whose StatusMsg says why.
TEST_F(XOneFrontTest, AnUnknownContractIsRefusedWith16AndAStatusFourPush) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  // Confirmed first, so that the refusal comes from the contract and not from the missing
  // confirmation.
  Confirm(api, &spi);
  CThostFtdcInputOrderField o = simtest::MakeOrder("10001", "zz9999", '0', '0', 100, 1, 64);
  ASSERT_EQ(api->ReqOrderInsert(&o, 64), 0);
  const std::string text = "XOne:\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0\xe5\x90\x88\xe7\xba\xa6";  // XOne:找不到合约
  Event e;
  ASSERT_TRUE(spi.Next("OnRspOrderInsert", &e));
  EXPECT_EQ(e.error, 16);
  EXPECT_EQ(e.text, text);
  ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
  auto r = e.As<CThostFtdcOrderField>();
  // The push repeats the text of the reply, so a reader that follows only the pushes learns the
  // reason as well.
  EXPECT_EQ(r.OrderStatus, '4');
  EXPECT_EQ(std::string(r.StatusMsg), text);
}

// The combination held from earlier days comes as its two legs, each with
// the combination's trade id, its own trade id and the open date.
TEST_F(XOneFrontTest, CombinationDetailsComeAsTwoLegs) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  CThostFtdcQryInvestorPositionCombineDetailField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");
  ASSERT_EQ(api->ReqQryInvestorPositionCombineDetail(&q, 2), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQryInvestorPositionCombineDetail", &replies));
  // Both rows are indexed below, so another count has to end the test here.
  ASSERT_EQ(replies.size(), 2u);
  auto leg0 = replies[0].As<CThostFtdcInvestorPositionCombineDetailField>();
  auto leg1 = replies[1].As<CThostFtdcInvestorPositionCombineDetailField>();
  // The shared id is what lets a reader put the two rows together again; the trade ids must
  // differ, or one leg would look like a copy of the other.
  EXPECT_STREQ(leg0.ComTradeID, leg1.ComTradeID);
  EXPECT_STRNE(leg0.ComTradeID, "");
  EXPECT_STRNE(leg0.TradeID, leg1.TradeID);
  EXPECT_EQ(leg0.LegID, 1);  // X-One numbers the legs from 1
  EXPECT_EQ(leg1.LegID, 2);
  EXPECT_STREQ(leg0.InstrumentID, "a2305");
  EXPECT_STREQ(leg1.InstrumentID, "a2309");
  EXPECT_STREQ(leg0.CombInstrumentID, "SP a2305&a2309");
  EXPECT_STREQ(leg0.OpenDate, "20230530");
  EXPECT_STREQ(leg0.ExchangeID, "DCE");
  // A spread holds one leg long and the other short.
  EXPECT_NE(leg0.Direction, leg1.Direction);
}

// A second X-One session of the same user gets the day's order and fill
// pushes after its login answer.
TEST_F(XOneFrontTest, ASecondSessionGetsTheDaysPushesAfterItsLogin) {
  Spi& first = NewSpi();
  CThostFtdcTraderApi* api = Open(&first, XOneAddress());
  Login(api, &first);
  Confirm(api, &first);
  CThostFtdcInputOrderField o = simtest::MakeOrder("10001", "cu2309", '0', '0', 69500, 1, 71);  // crosses the book
  ASSERT_EQ(api->ReqOrderInsert(&o, 71), 0);
  Event e;
  ASSERT_TRUE(first.Next("OnRtnTrade", &e));
  // Copied into a string at once, since As() returns a temporary record that is gone after this
  // statement.
  const std::string tradeId = e.As<CThostFtdcTradeField>().TradeID;
  EXPECT_EQ(e.As<CThostFtdcTradeField>().TradeType, '0');

  // The second session gets its own queue, so the fill found there cannot be the push that the
  // first session received.
  Spi& second = NewSpi();
  CThostFtdcTraderApi* again = Open(&second, XOneAddress());
  // Login() discards what came before the login answer. A fill replayed too early would be lost
  // here, and the wait below would run out.
  Login(again, &second);
  ASSERT_TRUE(second.Next("OnRtnTrade", &e)) << "the day's fill is replayed";
  auto t = e.As<CThostFtdcTradeField>();
  EXPECT_EQ(std::string(t.TradeID), tradeId) << "a fill keeps its trade id";
  EXPECT_STREQ(t.OrderRef, "000000000071");
  EXPECT_STRNE(t.OrderLocalID, "");
  EXPECT_STRNE(t.TraderID, "");
  EXPECT_STREQ(t.TradeDate, "20230601");
  EXPECT_EQ(t.Volume, 1);
}

// A combination order fills by its legs: each leg's fill is a combination
// trade ('4'), with its order's local id and trader.
TEST_F(XOneFrontTest, ACombinationOrdersLegFillsAreCombinationTrades) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  Confirm(api, &spi);
  std::string near = Control("last a2305"), far = Control("last a2309");
  ASSERT_EQ(near.rfind("OK ", 0), 0u) << near;
  ASSERT_EQ(far.rfind("OK ", 0), 0u) << far;
  // The price of the combination is the near leg less the far leg: with 5000 and 4900 it is 100.
  // The order below bids 5 more, 105 in that case, so that it fills instead of resting.
  const double spread = std::atof(near.c_str() + 3) - std::atof(far.c_str() + 3);
  CThostFtdcInputOrderField o = simtest::MakeOrder("10001", "SP a2305&a2309", '0', '0', spread + 5, 1, 75);
  ASSERT_EQ(api->ReqOrderInsert(&o, 75), 0);
  Event e;
  CThostFtdcOrderField order{};
  // Passes over pushes in status 'a' and keeps the first one after them. A refusal, status '4',
  // fails at once with its message and does not wait for a timeout.
  do {
    ASSERT_TRUE(spi.Next("OnRtnOrder", &e));
    order = e.As<CThostFtdcOrderField>();
    ASSERT_NE(order.OrderStatus, '4') << order.StatusMsg;
  } while (order.OrderStatus == 'a');
  // The fills may come in either order, so the contracts are collected in a set. A leg reported
  // twice would leave the set one short, and the final comparison would fail.
  std::set<std::string> legs;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(spi.Next("OnRtnTrade", &e));
    auto t = e.As<CThostFtdcTradeField>();
    legs.insert(t.InstrumentID);
    EXPECT_EQ(t.TradeType, '4') << t.InstrumentID;
    // Both legs carry the ids of the one combination order, which is how a fill is traced back to
    // it.
    EXPECT_STREQ(t.OrderLocalID, order.OrderLocalID);
    EXPECT_STREQ(t.TraderID, order.TraderID);
  }
  EXPECT_EQ(legs, (std::set<std::string>{"a2305", "a2309"}));
}

// Transfers started here: the answer, then the push; FutureSerial 0 while
// xone-serial-zero is on; transfers the bank starts and takes back
// (bank-push) move the funds; the serials list both kinds.
TEST_F(XOneFrontTest, BankTransfersAndBankPushes) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  // All later sums are taken from this starting value, so the test does not depend on the deposits
  // the account begins with.
  const double before = Funds(api, &spi).Deposit;
  CThostFtdcReqTransferField t{};
  std::strcpy(t.TradeCode, "202001");
  std::strcpy(t.BankID, "1");
  std::strcpy(t.BrokerID, "9999");
  std::strcpy(t.AccountID, "10001");
  std::strcpy(t.Password, "sim123456");  // the login password: no fund password set
  std::strcpy(t.BankPassWord, "sim123456");
  std::strcpy(t.CurrencyID, "CNY");
  t.TradeAmount = 1000;
  // The same transfer of 1000 is sent twice, once with real serial numbers and once with zeros, so
  // 2000 has come in after the loop.
  for (bool zero : {false, true}) {
    SCOPED_TRACE(zero);
    ASSERT_EQ(Control(std::string("xone-serial-zero ") + (zero ? "on" : "off")), "OK");
    ASSERT_EQ(api->ReqFromBankToFutureByFuture(&t, zero ? 82 : 81), 0);
    Event e;
    ASSERT_TRUE(spi.Next("OnRspFromBankToFutureByFuture", &e));
    EXPECT_EQ(e.error, 0) << e.text;
    EXPECT_STREQ(e.As<CThostFtdcReqTransferField>().Password, "") << "no password comes back";
    ASSERT_TRUE(spi.Next("OnRtnFromBankToFutureByFuture", &e));
    auto r = e.As<CThostFtdcRspTransferField>();
    EXPECT_EQ(r.TradeAmount, 1000);
    if (zero)
      EXPECT_EQ(r.FutureSerial, 0);
    else
      EXPECT_GT(r.FutureSerial, 0);
  }
  ASSERT_EQ(Control("xone-serial-zero off"), "OK");
  std::string fields = Control("xone-fields 10001 ReqFromBankToFutureByFuture");
  // The shown request must leave out both the account's and the bank's password; in this transfer
  // they have the same value, so one search covers them.
  EXPECT_EQ(fields.find("sim123456"), std::string::npos) << fields;
  EXPECT_NE(fields.find(" TradeAmount=1000 "), std::string::npos) << fields;

  ASSERT_EQ(Control("bank-push 10001 in 500"), "OK");
  Event e;
  ASSERT_TRUE(spi.Next("OnRtnFromBankToFutureByBank", &e));
  EXPECT_EQ(e.As<CThostFtdcRspTransferField>().TradeAmount, 500);
  EXPECT_STREQ(e.As<CThostFtdcRspTransferField>().TradeCode, "102001");
  // Two transfers of 1000 and the bank's 500 make 2500. Taking the 500 back brings it down to 2000
  // below.
  EXPECT_DOUBLE_EQ(Funds(api, &spi).Deposit, before + 2500);
  ASSERT_EQ(Control("bank-push 10001 in 500 repeal"), "OK");
  ASSERT_TRUE(spi.Next("OnRtnRepealFromBankToFutureByBank", &e));
  EXPECT_DOUBLE_EQ(Funds(api, &spi).Deposit, before + 2000);
  // An amount beyond the available funds and a direction that does not exist are both turned down
  // with an ERR line, the second with the usage text.
  EXPECT_EQ(Control("bank-push 10001 out 99999999999"), "ERR bank-push: more than the available funds");
  EXPECT_EQ(Control("bank-push 10001 sideways 1"), "ERR bank-push <user> in|out <amount> [repeal]");

  CThostFtdcQryTransferSerialField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.AccountID, "10001");
  ASSERT_EQ(api->ReqQryTransferSerial(&q, 83), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQryTransferSerial", &replies));
  // Codes repeat, so a multiset is needed to count them: two transfers started here as 202001 and
  // the one the bank started as 102001.
  std::multiset<std::string> codes;
  for (const Event& r : replies) codes.insert(r.As<CThostFtdcTransferSerialField>().TradeCode);
  EXPECT_EQ(codes.count("202001"), 2u);
  EXPECT_EQ(codes.count("102001"), 1u);

  // The balance query has two steps like the transfers: first the reply to the request, then a
  // push that carries the amount.
  CThostFtdcReqQueryAccountField b{};
  std::strcpy(b.BrokerID, "9999");
  std::strcpy(b.AccountID, "10001");
  std::strcpy(b.BankID, "1");
  std::strcpy(b.Password, "sim123456");
  std::strcpy(b.BankPassWord, "sim123456");
  ASSERT_EQ(api->ReqQueryBankAccountMoneyByFuture(&b, 84), 0);
  ASSERT_TRUE(spi.Next("OnRspQueryBankAccountMoneyByFuture", &e));
  EXPECT_EQ(e.error, 0);
  ASSERT_TRUE(spi.Next("OnRtnQueryBankBalanceByFuture", &e));
  EXPECT_GT(e.As<CThostFtdcNotifyQueryAccountField>().BankUseAmount, 0);
}

// DCE abandonments of automatic exercise are kept: the answer, the 508-byte
// push, then the query lists it; an unknown contract is refused.
TEST_F(XOneFrontTest, AbandonmentsOfAutomaticExerciseAreKept) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  CThostFtdcInputCancelAutoExecOptionField in{};
  std::strcpy(in.BrokerID, "9999");
  std::strcpy(in.InvestorID, "10001");
  std::strcpy(in.InstrumentID, "m2309-C-3000");
  std::strcpy(in.ExecOrderRef, "000000000091");
  std::strcpy(in.ExchangeID, "DCE");
  in.Volume = 1;
  in.HedgeFlag = '1';
  in.ActionType = '2';
  ASSERT_EQ(api->ReqCancelAutoExecOptionInsert(&in, 91), 0);
  Event e;
  ASSERT_TRUE(spi.Next("OnRspCancelAutoExecOptionInsert", &e));
  EXPECT_EQ(e.error, 0) << e.text;
  ASSERT_TRUE(spi.Next("OnRtnCancelAutoExecOption", &e));
  // The size is written as a number, so a change of the record's layout shows up here even though
  // both sides of the test are compiled from the same declaration.
  EXPECT_EQ(e.record.size(), 508u);
  auto pushed = e.As<CThostFtdcCancelAutoExecOptionField>();
  EXPECT_STREQ(pushed.InstrumentID, "m2309-C-3000");
  EXPECT_EQ(pushed.FrontID, 3);

  CThostFtdcQryCancelAutoExecOptionField q{};
  // The query names only the exchange, no investor or contract, and still has to list the one
  // entry made above.
  std::strcpy(q.ExchangeID, "DCE");
  ASSERT_EQ(api->ReqQryCancelAutoExecOption(&q, 92), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQryCancelAutoExecOption", &replies));
  ASSERT_EQ(replies.size(), 1u);
  // The number the exchange gave must be the same in the push and in the query, which shows that
  // both speak of one kept entry.
  EXPECT_STREQ(replies[0].As<CThostFtdcCancelAutoExecOptionField>().ExecOrderSysID, pushed.ExecOrderSysID);

  // The same request with an unknown contract. The refusal comes twice with the same number, as
  // the reply and then as an error push.
  std::strcpy(in.InstrumentID, "zz9999");
  ASSERT_EQ(api->ReqCancelAutoExecOptionInsert(&in, 93), 0);
  ASSERT_TRUE(spi.Next("OnRspCancelAutoExecOptionInsert", &e));
  EXPECT_EQ(e.error, 16);
  ASSERT_TRUE(spi.Next("OnErrRtnCancelAutoExecOptionInsert", &e));
  EXPECT_EQ(e.error, 16);
}

// rsp-error reaches X-One sessions: a request the exchange serves and one
// the X-One front serves itself each get OnRspError once, then answers.
TEST_F(XOneFrontTest, RspErrorAnswersTheNextSuchXOneRequestOnce) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  // Without a number the error is 90, as checked below; the next line gives its own, 88. Both are
  // set up front, so each has to wait for the request it names.
  ASSERT_EQ(Control("rsp-error 10001 ReqQryInvestor"), "OK");
  ASSERT_EQ(Control("rsp-error 10001 ReqQryCancelAutoExecOption 88"), "OK");
  CThostFtdcQryInvestorField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");
  Event e;
  ASSERT_EQ(api->ReqQryInvestor(&q, 21), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e));
  EXPECT_EQ(e.error, 90);
  // OnRspError does not say which request it belongs to other than by this id.
  EXPECT_EQ(e.requestId, 21);
  // The second request is the same as the first and is now served, so the error was used up by one
  // request.
  ASSERT_EQ(api->ReqQryInvestor(&q, 22), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_EQ(e.requestId, 22);
  EXPECT_STREQ(e.As<CThostFtdcInvestorField>().InvestorID, "10001");

  CThostFtdcQryCancelAutoExecOptionField qa{};
  std::strcpy(qa.ExchangeID, "DCE");
  ASSERT_EQ(api->ReqQryCancelAutoExecOption(&qa, 23), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e));
  EXPECT_EQ(e.error, 88);
  EXPECT_EQ(e.requestId, 23);
  ASSERT_EQ(api->ReqQryCancelAutoExecOption(&qa, 24), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQryCancelAutoExecOption", &replies));
  // The list is empty of abandonments, but Replies() returns with at least one reply, so back() is
  // there to read.
  EXPECT_EQ(replies.back().requestId, 24);
}

// The control port's pushes reach X-One sessions: a notice with its HTML,
// an exchange state.
TEST_F(XOneFrontTest, NoticeAndStatusPushes) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  ASSERT_EQ(Control("notice <b>closing early</b> today"), "OK");
  Event e;
  ASSERT_TRUE(spi.Next("OnRtnTradingNotice", &e));
  // The text after the command word must arrive unchanged, tags and spaces included.
  EXPECT_STREQ(e.As<CThostFtdcTradingNoticeInfoField>().FieldContent, "<b>closing early</b> today");
  // The control line names exchange, product and state; the push must carry the exchange and the
  // state as the character '6'.
  ASSERT_EQ(Control("status CZCE SR 6"), "OK");
  ASSERT_TRUE(spi.Next("OnRtnInstrumentStatus", &e));
  EXPECT_STREQ(e.As<CThostFtdcInstrumentStatusField>().ExchangeID, "CZCE");
  EXPECT_EQ(e.As<CThostFtdcInstrumentStatusField>().InstrumentStatus, '6');
}

// The CTP front's faults reach X-One sessions too, each set by its control
// line: refusals, query errors, the error at login, failing requests, a
// dropped session (the library connects again), a late greeting, slow
// answers.
TEST_F(XOneFrontTest, TheFrontsFaultsApplyToXOneSessions) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Event e;
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e));
  ASSERT_EQ(Control("refuse-auth 10001 64"), "OK");
  CThostFtdcReqAuthenticateField a{};
  std::strcpy(a.BrokerID, "9999");
  std::strcpy(a.UserID, "10001");
  std::strcpy(a.AppID, "hlxhfqyu_lilhlwv_6.5");
  ASSERT_EQ(api->ReqAuthenticate(&a, 2), 0);
  ASSERT_TRUE(spi.Next("OnRspAuthenticate", &e));
  EXPECT_EQ(e.error, 64);
  EXPECT_EQ(e.text.rfind("XOne:", 0), 0u) << e.text;
  // Lifts the refusal before the next fault is set, so that the faults are tested one at a time.
  ASSERT_EQ(Control("clear"), "OK");

  // The login itself succeeds; the error waits for the next request, which is why the query right
  // after it is answered by OnRspError.
  ASSERT_EQ(Control("rsp-error-login 10001 77"), "OK");
  ASSERT_EQ(LoginReply(api, &spi, "10001").error, 0);
  CThostFtdcQrySettlementInfoConfirmField c{};  // the chain's first query
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "10001");
  ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&c, 3), 0);
  ASSERT_TRUE(spi.Next("OnRspError", &e));
  EXPECT_EQ(e.error, 77);
  CThostFtdcQryInvestorField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");

  ASSERT_EQ(Control("query-error ReqQryInvestor 90"), "OK");
  ASSERT_EQ(api->ReqQryInvestor(&q, 4), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_EQ(e.error, 90);
  EXPECT_TRUE(e.last);
  ASSERT_EQ(api->ReqQryInvestor(&q, 5), 0);  // once only
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  // A normal row comes without information, so -1 here means that the error of the request before
  // is gone.
  EXPECT_EQ(e.error, -1);
  EXPECT_STREQ(e.As<CThostFtdcInvestorField>().InvestorID, "10001");

  ASSERT_EQ(Control("req-fail 10001 2"), "OK sessions 1");
  // The library takes the fault in the frames' order: once the answer of a
  // request sent after it has come, it holds. Either way two requests fail.
  int failed = 0;
  if (api->ReqQryInvestor(&q, 6) == -1)
    ++failed;
  else
    ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  // If the first call already failed, failed is 1 and one more must fail. If it went through, its
  // answer shows that the fault has been taken in, and two must fail.
  for (; failed < 2; ++failed) EXPECT_EQ(api->ReqQryInvestor(&q, 7), -1);
  // The count is used up after two failures, so the next request has to go out and be answered.
  EXPECT_EQ(api->ReqQryInvestor(&q, 8), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));

  // Set before the drop, so that the new connection already meets the late greeting.
  ASSERT_EQ(Control("no-connect 600"), "OK");
  ASSERT_EQ(Control("drop 10001"), "OK dropped 1");
  ASSERT_TRUE(spi.Next("OnFrontDisconnected", &e));
  auto dropped = std::chrono::steady_clock::now();
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e)) << "the library connects again";
  // The clock starts when the test sees the loss, slightly after the front dropped the session.
  // The limit of 550 leaves 50 ms of the 600 for that gap.
  EXPECT_GE(std::chrono::steady_clock::now() - dropped, std::chrono::milliseconds(550));
  ASSERT_EQ(Control("clear"), "OK");

  // The new connection knows nothing of the old login. Its OnFrontConnected has been taken above,
  // so LoginReply() is used.
  ASSERT_EQ(LoginReply(api, &spi, "10001").error, 0);
  ASSERT_EQ(Control("delay 400"), "OK");
  // Taken before the request leaves, so the time measured covers the whole delay; 390 allows 10 ms
  // for clock differences.
  auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(api->ReqQryInvestor(&q, 9), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(390));
  ASSERT_EQ(Control("clear"), "OK");
}

// Exercise, quote, self-close and combination requests come back as the
// exchange acknowledges them: each its push in X-One's record (a refusal
// instead would show its X-One text).
TEST_F(XOneFrontTest, OtherOrderRequestsComeBackAsTheExchangeAcknowledgesThem) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  Confirm(api, &spi);
  // send makes the request when the loop reaches the case, so the requests go out one after
  // another, each after the outcome of the one before.
  struct Case {
    const char* what;
    std::function<int()> send;
    const char* push;
    const char* refusal;
    size_t pushBytes;  // the X-One record's size
  };
  // The lambdas hold api by reference and run inside this test body, while it is still in scope.
  // Most sizes are plain numbers and not sizeof, so they also check the declared layout of the
  // record.
  const std::vector<Case> cases = {
      {"exercise",
       [&] {
         CThostFtdcInputExecOrderField r{};
         std::strcpy(r.BrokerID, "9999");
         std::strcpy(r.InvestorID, "10001");
         std::strcpy(r.UserID, "10001");
         std::strcpy(r.InstrumentID, "m2309-C-3000");
         std::strcpy(r.ExecOrderRef, "1");
         std::strcpy(r.ExchangeID, "DCE");
         r.Volume = 1;
         r.OffsetFlag = '1';
         r.HedgeFlag = '1';
         r.ActionType = '1';
         r.PosiDirection = '2';
         return api->ReqExecOrderInsert(&r, 11);
       },
       "OnRtnExecOrder", "OnRspExecOrderInsert", 680},
      {"quote",
       [&] {
         CThostFtdcInputQuoteField r{};
         std::strcpy(r.BrokerID, "9999");
         std::strcpy(r.InvestorID, "10001");
         std::strcpy(r.UserID, "10001");
         std::strcpy(r.InstrumentID, "m2309-C-3000");
         std::strcpy(r.QuoteRef, "2");
         std::strcpy(r.ExchangeID, "DCE");
         r.AskPrice = 900;
         r.BidPrice = 700;
         r.AskVolume = r.BidVolume = 1;
         r.AskOffsetFlag = r.BidOffsetFlag = '0';
         r.AskHedgeFlag = r.BidHedgeFlag = '1';
         return api->ReqQuoteInsert(&r, 12);
       },
       "OnRtnQuote", "OnRspQuoteInsert", 808},
      {"self-close",
       [&] {
         CThostFtdcInputOptionSelfCloseField r{};
         std::strcpy(r.BrokerID, "9999");
         std::strcpy(r.InvestorID, "10001");
         std::strcpy(r.UserID, "10001");
         std::strcpy(r.InstrumentID, "m2309-C-3000");
         std::strcpy(r.OptionSelfCloseRef, "3");
         std::strcpy(r.ExchangeID, "DCE");
         r.Volume = 1;
         r.HedgeFlag = '1';
         r.OptSelfCloseFlag = '1';
         return api->ReqOptionSelfCloseInsert(&r, 13);
       },
       "OnRtnOptionSelfClose", "OnRspOptionSelfCloseInsert", 676},
      {"combination",
       [&] {
         CThostFtdcInputCombActionField r{};
         std::strcpy(r.BrokerID, "9999");
         std::strcpy(r.InvestorID, "10001");
         std::strcpy(r.UserID, "10001");
         std::strcpy(r.InstrumentID, "SP a2305&a2309");
         std::strcpy(r.CombActionRef, "4");
         std::strcpy(r.ExchangeID, "DCE");
         r.Direction = '0';
         r.Volume = 1;
         r.CombDirection = '1';
         r.HedgeFlag = '1';
         return api->ReqCombActionInsert(&r, 14);
       },
       "OnRtnCombAction", "OnRspCombActionInsert", sizeof(CThostFtdcCombActionField)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.send(), 0);
    Event e;
    // Takes whichever comes first of the push and the reply named as refusal. For the requests
    // here an accepted one must not bring that reply ahead of its push, or the name check below
    // fails.
    ASSERT_TRUE(spi.NextOf(c.push, c.refusal, &e));
    EXPECT_EQ(e.name, c.push) << e.error << " " << e.text;
    // A refusal brings a record of another type, so the size is compared only when the push came.
    if (e.name == c.push) EXPECT_EQ(e.record.size(), c.pushBytes);
  }
}

// A request for quote: every trader hears the for-quote answer.
TEST_F(XOneFrontTest, ARequestForQuoteIsAnsweredToTheTraders) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Login(api, &spi);
  CThostFtdcInputForQuoteField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "10001");
  std::strcpy(q.UserID, "10001");
  std::strcpy(q.InstrumentID, "m2309-C-3000");
  std::strcpy(q.ForQuoteRef, "1");
  std::strcpy(q.ExchangeID, "DCE");
  // No reply to the request is awaited; the answer arrives as a push without a request id and is
  // recognised by its contract.
  ASSERT_EQ(api->ReqForQuoteInsert(&q, 2), 0);
  Event e;
  ASSERT_TRUE(spi.Next("OnRtnForQuoteRsp", &e));
  // The size as a plain number guards the layout of the pushed record.
  EXPECT_EQ(e.record.size(), 138u);
  EXPECT_STREQ(e.As<CThostFtdcForQuoteRspField>().InstrumentID, "m2309-C-3000");
}

// An account of its own settings: a GBK name, an X-One AppID to check, and
// enough positions that its settlement text needs several pieces.
class XOneAccountTest : public XOneFrontTest {
 protected:
  // SetUp() calls this after it has made dir_ and before simfront starts, so the file is complete
  // when simfront reads it; ini closes it when the function returns.
  std::vector<std::string> ExtraArgs() override {
    std::string path = dir_ + "/simfront.ini";
    // Binary mode writes the bytes as they stand, which the GBK name needs to arrive intact.
    std::ofstream ini(path, std::ios::binary);
    ini << "[Account.30001]\nBrokerID=9999\nPassword=sim123456\n"
        << "Name=\xc4\xa3\xc4\xe2\xbd\xbb\xd2\xd7\xd4\xb1\n"  // 模拟交易员 in GBK
        << "AuthCode=1234567890123456\nAppID=client_korvane_9.5\nXOneAppID=hlxhfqyu_lilhlwv_6.5\n";
    // % binds tighter than <<, so the last digit of the price varies: i = 1 writes 67501 and i =
    // 10 writes 67500. The sixteen entries make the settlement text longer than one piece holds.
    for (int i = 1; i <= 16; ++i) ini << "History" << i << "=cu@1,0," << i << ",6750" << i % 10 << ",-2\n";
    // This account has a CTP AppID but none for X-One, which is the case where any id is to pass.
    ini << "[Account.30002]\nBrokerID=9999\nPassword=sim123456\nName=Plain\n"
        << "AuthCode=1234567890123456\nAppID=client_korvane_9.5\n";
    // No AuthCode here, so the test can log this account in without authenticating.
    ini << "[Account.30003]\nBrokerID=9999\nPassword=sim123456\nOpenDate=20190315\nFundPassword=fund8888\n";
    return {"--settings", path};
  }
  // Returns the answer whatever its number, so the same helper serves the refused and the accepted
  // id.
  Event Authenticate(CThostFtdcTraderApi* api, Spi* spi, const char* user, const char* appId) {
    CThostFtdcReqAuthenticateField a{};
    std::strcpy(a.BrokerID, "9999");
    std::strcpy(a.UserID, user);
    std::strcpy(a.AuthCode, "1234567890123456");
    std::strcpy(a.AppID, appId);
    EXPECT_EQ(api->ReqAuthenticate(&a, ++requestId_), 0);
    Event e;
    EXPECT_TRUE(spi->Next("OnRspAuthenticate", &e));
    return e;
  }
};

TEST_F(XOneAccountTest, TheXOneAppIdIsCheckedWhenSetAndAnyPassesWithout) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Event e;
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e));
  e = Authenticate(api, &spi, "30001", "client_korvane_9.5");  // the CTP AppID is not X-One's
  EXPECT_EQ(e.error, 63);
  EXPECT_TRUE(ValidUtf8(e.text));
  // The refused authentication must not count as one: with the right password the login still
  // fails.
  EXPECT_NE(LoginReply(api, &spi, "30001").error, 0) << "not authenticated";
  // A second attempt on the same connection is allowed, so the refusal neither drops nor blocks
  // the session.
  e = Authenticate(api, &spi, "30001", "hlxhfqyu_lilhlwv_6.5");
  EXPECT_EQ(e.error, 0) << e.text;
  e = LoginReply(api, &spi, "30001");
  EXPECT_EQ(e.error, 0) << e.text;

  // The second account gets a connection of its own, as the first session is already logged in as
  // 30001.
  Spi& other = NewSpi();
  CThostFtdcTraderApi* plain = Open(&other, XOneAddress());
  ASSERT_TRUE(other.Next("OnFrontConnected", &e));
  e = Authenticate(plain, &other, "30002", "any_app_id");  // its AppID is the CTP front's alone
  EXPECT_EQ(e.error, 0) << e.text;
  EXPECT_EQ(LoginReply(plain, &other, "30002").error, 0);
}

// The account's name is GBK in the settings file, so both the investor answer and the settlement
// text have to be converted on their way here.
TEST_F(XOneAccountTest, AGbkNamedAccountsTextsArriveAsUtf8) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Event e;
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e));
  ASSERT_EQ(Authenticate(api, &spi, "30001", "hlxhfqyu_lilhlwv_6.5").error, 0);
  ASSERT_EQ(LoginReply(api, &spi, "30001").error, 0);
  const std::string name = "\xe6\xa8\xa1\xe6\x8b\x9f\xe4\xba\xa4\xe6\x98\x93\xe5\x91\x98";  // 模拟交易员
  CThostFtdcQryInvestorField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "30001");
  ASSERT_EQ(api->ReqQryInvestor(&q, 2), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  auto investor = e.As<CThostFtdcInvestorField>();
  EXPECT_EQ(std::string(investor.InvestorName), name);
  // The settings of this account give no OpenDate, so this is the value simfront fills in.
  EXPECT_STREQ(investor.OpenDate, "20200101");

  CThostFtdcQrySettlementInfoField s{};
  std::strcpy(s.BrokerID, "9999");
  std::strcpy(s.InvestorID, "30001");
  ASSERT_EQ(api->ReqQrySettlementInfo(&s, 3), 0);
  std::vector<Event> replies;
  ASSERT_TRUE(spi.Replies("OnRspQrySettlementInfo", &replies));
  EXPECT_GT(replies.size(), 1u) << "a text over 500 bytes comes in pieces";
  std::string text;
  // Chinese characters take three bytes here, so a cut at exactly 500 could fall inside one. The
  // pieces may be shorter for that reason, and only the upper limit is checked.
  for (const Event& r : replies) {
    std::string piece = r.As<CThostFtdcSettlementInfoField>().Content;
    EXPECT_LE(piece.size(), 500u);
    EXPECT_TRUE(ValidUtf8(piece)) << "each piece ends at a whole character";
    text += piece;
  }
  EXPECT_NE(text.find("name " + name), std::string::npos) << text;
  EXPECT_GT(text.size(), 500u);
}

// The shared account keys of the investor and fund answers: OpenDate, and a
// FundPassword that the account-password update and the transfers check.
TEST_F(XOneAccountTest, OpenDateAndTheFundPassword) {
  Spi& spi = NewSpi();
  CThostFtdcTraderApi* api = Open(&spi, XOneAddress());
  Event e;
  ASSERT_TRUE(spi.Next("OnFrontConnected", &e));
  // This account was set up without an AuthCode, so it logs in with no authentication before it.
  ASSERT_EQ(LoginReply(api, &spi, "30003").error, 0);
  CThostFtdcQryInvestorField q{};
  std::strcpy(q.BrokerID, "9999");
  std::strcpy(q.InvestorID, "30003");
  ASSERT_EQ(api->ReqQryInvestor(&q, 2), 0);
  ASSERT_TRUE(spi.Next("OnRspQryInvestor", &e));
  EXPECT_STREQ(e.As<CThostFtdcInvestorField>().OpenDate, "20190315");

  // The cases build on one another: the wrong old password changes nothing, fund8888 becomes
  // fund9999, fund8888 is then refused as outdated, and fund9999 becomes y. Their order must stay.
  struct Case {
    const char* old;
    const char* now;
    int error;
  } cases[] = {{"wrong", "fund9999", 14}, {"fund8888", "fund9999", 0}, {"fund8888", "x", 14}, {"fund9999", "y", 0}};
  // Raised before each use: the four password changes take 11 to 14 and the two transfers 15 and
  // 16.
  int id = 10;
  for (const Case& c : cases) {
    CThostFtdcTradingAccountPasswordUpdateField u{};
    std::strcpy(u.BrokerID, "9999");
    std::strcpy(u.AccountID, "30003");
    std::strcpy(u.OldPassword, c.old);
    std::strcpy(u.NewPassword, c.now);
    ASSERT_EQ(api->ReqTradingAccountPasswordUpdate(&u, ++id), 0);
    ASSERT_TRUE(spi.Next("OnRspTradingAccountPasswordUpdate", &e));
    EXPECT_EQ(e.error, c.error) << c.old;
    EXPECT_STREQ(e.As<CThostFtdcTradingAccountPasswordUpdateField>().OldPassword, "") << "not echoed";
  }
  // The fund password is now "y": a transfer with another is refused.
  for (const char* password : {"fund8888", "y"}) {
    CThostFtdcReqTransferField t{};
    std::strcpy(t.BrokerID, "9999");
    std::strcpy(t.AccountID, "30003");
    std::strcpy(t.Password, password);
    std::strcpy(t.BankPassWord, "sim123456");
    std::strcpy(t.BankID, "1");
    std::strcpy(t.CurrencyID, "CNY");
    t.TradeAmount = 100;
    ASSERT_EQ(api->ReqFromBankToFutureByFuture(&t, ++id), 0);
    ASSERT_TRUE(spi.Next("OnRspFromBankToFutureByFuture", &e));
    // The old fund password is refused with 121, which differs from the 14 of the password change;
    // the current one lets the transfer through.
    EXPECT_EQ(e.error, std::string(password) == "y" ? 0 : 121) << password;
  }
}

}  // namespace
}  // namespace XOneTradePlatform
