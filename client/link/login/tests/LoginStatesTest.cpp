// Login states and users as the server pushes them: the refused login
// request, stored login records, the ready login's follow-up requests on the
// real management pipe, the user records with the current account, the
// bank accounts of ready logins, the paging of the tables, frames whose
// records do not fit, and subscribers reading the tables from callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/TradeApi.h>

#include "LoginRecords.h"
#include "LoginTestSupport.h"

namespace clientlink {
namespace {

using namespace logintest;
using test::MakeFrame;

class LoginStates : public ::testing::Test, public LinkFixture {
 protected:
  std::vector<std::string> Logins(const char* user, const char* sign, int max, bool next) {
    const korvane::TLoginInfo* out[8] = {};
    const int n = link->GetLogins(user, sign, out, max, next);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(At(out[i], 0, 21) + "/" + At(out[i], 21, 21));
    return keys;
  }
  std::vector<std::string> Users(const char* user, const char* sign, int max, bool next) {
    const void* out[8] = {};
    const int n = link->GetUsers(user, sign, out, max, next);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(At(out[i], 0, 21) + "/" + At(out[i], 21, 21));
    return keys;
  }
};

TEST_F(LoginStates, RefusedLoginRequestGivesAStateThirteenNoticeOnly) {
  korvane::TLoginResult refused{};
  Put(refused.UserNo, "trader1");
  refused.Result = -5;
  Deliver(TradeFrame(0x3001, std::vector<korvane::TLoginResult>{refused}));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"notice trader1 13 -5"}));
  EXPECT_EQ(link->GetLoginCount(), 0);  // not stored

  recorder.Clear();
  korvane::TLoginResult accepted{};
  Put(accepted.UserNo, "trader1");
  Deliver(TradeFrame(0x3001, std::vector<korvane::TLoginResult>{accepted}));
  Deliver(TradeFrame(0x3001, std::vector<korvane::TLoginResult>{}));
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(LoginStates, LoginRecordsArePublishedAsNewCopiesAndNotified) {
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("u2", "s1", 2, false),
                                                               LoginRecord("u1", "s1", 2, false)}));
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "u1", "a")}));
  recorder.Clear();
  ASSERT_EQ(link->GetLoginCount(), 2);
  const korvane::TLoginInfo* before[1] = {};
  ASSERT_EQ(link->GetLogins("u1", "s1", before, 1, false), 1);

  korvane::TLoginInfo update = LoginRecord("u1", "s1", 5, true, 77);
  std::memset(update.UserText, 'x', sizeof update.UserText);  // no terminator
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{update}));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"notice u1 5 77"}));
  // The record handed out before stays as it was: the update is a new copy,
  // which the subscriber got and the table now hands out.
  const korvane::TLoginInfo* after[1] = {};
  ASSERT_EQ(link->GetLogins("u1", "s1", after, 1, false), 1);
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(before[0]->LoginState, 2);
  EXPECT_EQ(before[0]->IsReady, 0);
  ASSERT_EQ(recorder.Noticed().size(), 1u);
  EXPECT_EQ(recorder.Noticed()[0], after[0]);
  EXPECT_EQ(link->GetLoginCount(), 2);
  EXPECT_EQ(after[0]->LoginState, 5);
  EXPECT_EQ(after[0]->UserText[40], 0);
  EXPECT_EQ(At(after[0]->UserText, 0, 41), std::string(40, 'x'));
  // The login's user record follows it.
  const void* user = link->GetUserRecord("acc1");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(+static_cast<const korvane::TUserRecord*>(user)->Login, after[0]);
  // The same record again publishes nothing new.
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{update}));
  const korvane::TLoginInfo* again[1] = {};
  ASSERT_EQ(link->GetLogins("u1", "s1", again, 1, false), 1);
  EXPECT_EQ(again[0], after[0]);
  const std::string log = Log();
  EXPECT_NE(log.find("登录状态 u1 5 1"), std::string::npos);
  EXPECT_NE(log.find("OnLoginStateNotice CTClientTrade End"), std::string::npos);
}

TEST_F(LoginStates, StateTenUpdatesUsersAndReportsTheLogin) {
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "s1", 10, false)}));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"notice u1 10 0", "userinfo", "login u1 10"}));
  const std::string log = Log();
  EXPECT_LT(log.find("OnUserInfoUpdate Start"), log.find("OnUserInfoUpdate End"));
  EXPECT_NE(log.find("OnLoginStateNotice CTSwtTradeSpi End"), std::string::npos);
}

TEST_F(LoginStates, LoginTableGetterPagesByUserAndSign) {
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{
                                 LoginRecord("b", "s1", 2, true), LoginRecord("a", "s2", 2, true),
                                 LoginRecord("a", "s1", 2, true), LoginRecord("c", "s1", 2, true)}));
  struct Case {
    const char* user;
    const char* sign;
    int max;
    bool next;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"", "", 10, true, {"a/s1", "a/s2", "b/s1", "c/s1"}},
      {nullptr, nullptr, 2, true, {"a/s1", "a/s2"}},
      {"", "", 10, false, {"a/s1"}},
      {"b", "s1", 10, false, {"b/s1"}},
      {"a", "s2", 10, true, {"b/s1", "c/s1"}},
      {"c", "s1", 10, true, {}},
      {"x", "s1", 10, true, {}},
      {"x", "s1", 10, false, {}},
      {"b", "", 1, true, {"a/s1"}},  // one key text empty: from the first
      {"", "", 0, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Logins(c.user, c.sign, c.max, c.next), c.keys) << (c.user ? c.user : "null") << c.max << c.next;
}

class ReadyLogin : public LoginStates {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  // The ids of the frames that follow, until none comes for a while.
  std::vector<std::uint16_t> FramesSent(std::vector<Bytes>* frames = nullptr) {
    std::vector<std::uint16_t> ids;
    for (Bytes f = server->ReadFrame(1000); !f.empty(); f = server->ReadFrame(300)) {
      ids.push_back(test::IdOf(f));
      if (frames) frames->push_back(f);
    }
    return ids;
  }
  std::unique_ptr<test::FakeServer> server;
};

TEST_F(ReadyLogin, StateEightAsksForListsAndUsersListAOnlyOnce) {
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  std::vector<Bytes> frames;
  EXPECT_EQ(FramesSent(&frames), (std::vector<std::uint16_t>{0x3150, 0x3152, 0x3160, 0x3170, 0x3010}));
  std::set<std::uint32_t> sequences;
  for (const Bytes& f : frames) {
    const korvane::TFrameHeader h = test::HeaderOf(f);
    EXPECT_EQ(+h.Kind, 'T');
    EXPECT_EQ(+h.Channel, 5u);
    sequences.insert(+h.Sequence);
    const Bytes body = test::BodyOf(f);
    if (test::IdOf(f) == 0x3010) {
      ASSERT_EQ(body.size(), 42u);
      EXPECT_EQ(At(body.data(), 0, 21), "u1");
      EXPECT_EQ(At(body.data(), 21, 21), "sign1");
    } else {
      ASSERT_EQ(body.size(), 21u);
      EXPECT_EQ(At(body.data(), 0, 21), "sign1");
    }
  }
  EXPECT_EQ(sequences.size(), 5u);  // a fresh request id each
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"notice u1 8 0", "login u1 8"}));

  // List A is still empty: asked again. Once it has the sign, it is not.
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{0x3150, 0x3152, 0x3160, 0x3170, 0x3010}));
  Deliver(RawFrame(0x3151, 32, {TextRecord(32, {{0, "sign1"}, {21, "C1"}})}));
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{0x3160, 0x3170, 0x3010}));
  // Another login's sign has its own list.
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u2", "sign2", 8, true)}));
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{0x3150, 0x3152, 0x3160, 0x3170, 0x3010}));
}

// The server answers a ready login's currency question from what its trade
// hub knows then; the gateways report a login's currency with its funds,
// after readiness, so the first answer may lack it. A funds record of a
// currency the list lacks asks again, once per currency until the next
// ready state; a listed currency asks nothing. Only an answer asked for
// after the funds that still lacks the currency logs it as missing. The
// list is judged only once the question's answer is in: a funds record
// that comes while it is open waits for its last frame.
class CurrencyQuestions : public ReadyLogin {
 protected:
  static korvane::TMoneyData Money(const char* sign, const char* currency) {
    korvane::TMoneyData m{};
    Put(m.UserNo, "acc1");
    Put(m.Sign, sign);
    Put(m.CurrencyNo, currency);
    return m;
  }
  void Push(std::uint16_t id, const char* sign, const char* currency) {
    Deliver(TradeFrame(id, std::vector<korvane::TMoneyData>{Money(sign, currency)}));
  }
  // The answer to the question `asked` (a 0x3160 frame the link sent).
  void Answer(const Bytes& asked, std::vector<Bytes> rows, std::uint8_t more = 0) {
    Bytes body;
    for (const Bytes& r : rows) body.insert(body.end(), r.begin(), r.end());
    Deliver(test::MakeFrame({.kind = 'T', .id = 0x3161, .sequence = test::SequenceOf(asked), .more = more,
                             .recordSize = 42, .recordCount = static_cast<std::uint16_t>(rows.size()),
                             .body = body}));
  }
  static Bytes Row(const char* sign, const char* currency) { return TextRecord(42, {{0, sign}, {21, currency}}); }
  // The frame of `id` among those sent next.
  Bytes SentFrame(std::uint16_t id, std::vector<std::uint16_t>* ids = nullptr) {
    std::vector<Bytes> frames;
    const std::vector<std::uint16_t> sent = FramesSent(&frames);
    if (ids) *ids = sent;
    for (const Bytes& f : frames)
      if (test::IdOf(f) == id) return f;
    return {};
  }
};

TEST_F(CurrencyQuestions, AFundsRecordOfAnUnlistedCurrencyAsksForTheCurrenciesAgainOnce) {
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  Deliver(RawFrame(0x3151, 32, {TextRecord(32, {{0, "sign1"}, {21, "C1"}})}));
  std::vector<std::uint16_t> ids;
  const Bytes first = SentFrame(0x3160, &ids);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x3150, 0x3152, 0x3160, 0x3170, 0x3010}));
  Answer(first, {Row("sign1", "CNY")});

  Push(0x3022, "sign1", "CNY");  // listed: nothing
  Push(0x3022, "sign1", "USD");  // asks
  Push(0x3021, "sign1", "USD");  // waits for that answer, then asked already
  Push(0x3022, "", "EUR");       // no sign: nothing
  std::vector<Bytes> frames;
  EXPECT_EQ(FramesSent(&frames), (std::vector<std::uint16_t>{0x3160}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(test::BodyOf(frames[0]).size(), 21u);
  EXPECT_EQ(At(test::BodyOf(frames[0]).data(), 0, 21), "sign1");
  EXPECT_EQ(test::HeaderOf(frames[0]).Channel, 5u);
  EXPECT_EQ(test::Occurrences(Log(), "资金币种 sign1 USD 未列出,重新查询币种"), 1u);

  // The answer lists it (the server had learnt it after its first answer):
  // no fault, no more questions for it; another login's currency asks for
  // that login.
  Answer(frames[0], {Row("sign1", "USD")});
  Push(0x3022, "sign1", "USD");
  Push(0x3021, "sign2", "USD");
  frames.clear();
  EXPECT_EQ(FramesSent(&frames), (std::vector<std::uint16_t>{0x3160}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(At(test::BodyOf(frames[0]).data(), 0, 21), "sign2");
  EXPECT_EQ(Log().find("不在币种列表中"), std::string::npos) << Log();

  // An answer asked for after the funds that still lacks the currency is
  // the fault, logged once; the currency is asked for again after the
  // login's next ready state (once its question is answered), not before.
  Push(0x3022, "sign1", "EUR");
  Push(0x3022, "sign1", "EUR");
  const Bytes eur = SentFrame(0x3160, &ids);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x3160}));
  Answer(eur, {Row("sign1", "CNY")});
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
  EXPECT_EQ(test::Occurrences(Log(), "不在币种列表中"), 1u) << Log();
  EXPECT_EQ(test::Occurrences(Log(), "资金币种 sign1 EUR 不在币种列表中"), 1u) << Log();
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  const Bytes again = SentFrame(0x3160, &ids);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x3160, 0x3170, 0x3010}));
  Push(0x3022, "sign1", "EUR");
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
  Answer(again, {});
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{0x3160}));
  EXPECT_EQ(link->GetTradeCurrencyCount("sign1"), 2);
}

// At login the funds answer may come before the currency answer: the
// currency that answer then lists asks nothing and logs nothing; one it
// lacks asks once, after the answer's last frame.
TEST_F(CurrencyQuestions, FundsBeforeTheCurrencyAnswerWaitForIt) {
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "sign1", 8, true)}));
  const Bytes asked = SentFrame(0x3160);
  ASSERT_FALSE(asked.empty());
  Push(0x3021, "sign1", "CNY");
  Push(0x3022, "sign1", "USD");
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
  Answer(asked, {Row("sign1", "CNY")}, 1);  // more follows: still open
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
  Answer(asked, {});
  std::vector<Bytes> frames;
  EXPECT_EQ(FramesSent(&frames), (std::vector<std::uint16_t>{0x3160}));
  const std::string log = Log();
  EXPECT_EQ(log.find("资金币种 sign1 CNY"), std::string::npos) << log;
  EXPECT_EQ(test::Occurrences(log, "资金币种 sign1 USD 未列出,重新查询币种"), 1u);
  EXPECT_EQ(log.find("不在币种列表中"), std::string::npos) << log;
  // Its own answer closes it, still without USD: missing; the currency was
  // asked for already.
  Answer(frames[0], {Row("sign1", "CNY")});
  Push(0x3021, "sign1", "USD");
  EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
  EXPECT_EQ(test::Occurrences(Log(), "资金币种 sign1 USD 不在币种列表中"), 1u) << Log();
}

// Funds answers come on the trade answers' pipe and login states on the
// notice pipe, each read by a thread of its own: a funds record may be read
// while its sign's login is known but not ready, or while the ready state
// is handled, before that state's currency question has left (its
// subscribers, which ask for funds, are told first). Neither judges the
// list that has not come: nothing is asked or logged until the ready
// state's answer is in; then a currency it lists asks nothing and one it
// lacks is asked for once.
TEST_F(CurrencyQuestions, FundsReadBeforeTheReadyStatesCurrencyAnswerWaitForIt) {
  struct Case {
    const char* name;
    std::uint16_t knownBy;  // the not-ready login record before the ready state; 0: none
    bool duringReadyNotice;  // the funds read while the ready state's subscribers are told
  };
  const Case cases[] = {
      {"a not-ready login state, then funds", 0x3006, false},
      {"a not-ready login from the login answer, then funds", 0x3005, false},
      {"funds while the ready state's subscribers are told", 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = "u" + std::to_string(++n), sign = "race" + std::to_string(n);
    auto funds = [&] {
      // Read by the answer pipe's reader.
      for (const char* currency : {"CNY", "USD"})
        Deliver(TradeFrame(0x3021, std::vector<korvane::TMoneyData>{Money(sign.c_str(), currency)}), 5);
    };
    if (c.knownBy != 0) {
      Deliver(TradeFrame(c.knownBy, std::vector<korvane::TLoginInfo>{LoginRecord(user.c_str(), sign.c_str(), 2, false)}));
      funds();
      EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{}));
    }
    if (c.duringReadyNotice)
      recorder.onNotice = [&](const korvane::TLoginInfo& login) {
        if (login.LoginState == 8) funds();
      };
    Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord(user.c_str(), sign.c_str(), 8, true)}));
    recorder.onNotice = nullptr;
    std::vector<std::uint16_t> ids;
    const Bytes asked = SentFrame(0x3160, &ids);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x3150, 0x3152, 0x3160, 0x3170, 0x3010})) << "only the ready state's";
    EXPECT_EQ(Log().find("资金币种 " + sign), std::string::npos) << Log();

    Answer(asked, {Row(sign.c_str(), "CNY")});
    std::vector<Bytes> again;
    EXPECT_EQ(FramesSent(&again), (std::vector<std::uint16_t>{0x3160}));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(At(test::BodyOf(again[0]).data(), 0, 21), sign);
    const std::string log = Log();
    EXPECT_EQ(log.find("资金币种 " + sign + " CNY"), std::string::npos) << log;
    EXPECT_EQ(test::Occurrences(log, "资金币种 " + sign + " USD 未列出,重新查询币种"), 1u) << log;
    // Judged from now on as they come.
    Answer(again[0], {Row(sign.c_str(), "USD")});
    Deliver(TradeFrame(0x3021, std::vector<korvane::TMoneyData>{Money(sign.c_str(), "EUR")}), 5);
    EXPECT_EQ(FramesSent(), (std::vector<std::uint16_t>{0x3160}));
    EXPECT_EQ(test::Occurrences(Log(), "资金币种 " + sign + " EUR 未列出,重新查询币种"), 1u);
    EXPECT_EQ(Log().find("资金币种 " + sign + " USD 不在"), std::string::npos) << Log();
  }
}

TEST_F(ReadyLogin, UserInformationSetsUsersAndAccountThenAsksForBankAccounts) {
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("L1", "s1", 2, true)}));
  // Two frames: the notices come once, after the last.
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "", "张三"), UserInfo("acc2", "s1", "L1", "李四")}, 1));
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_EQ(std::string(link->Core().CurrentAccount().user), "acc2");
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc3", "s1", "L9", "王五")}));
  // The login user remembered is that of the last frame's first record
  // that names one.
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"userinfo", "users L9 s1"}));
  const TLinkCore::TAccount account = link->Core().CurrentAccount();
  EXPECT_EQ(std::string(account.user), "acc3");
  EXPECT_EQ(std::string(account.sign), "s1");

  std::vector<Bytes> frames;
  EXPECT_EQ(FramesSent(&frames), (std::vector<std::uint16_t>{0x30C0}));
  const Bytes query = test::BodyOf(frames[0]);
  EXPECT_EQ(query, Bytes(143, 0));  // every login's bank accounts

  ASSERT_EQ(link->GetUserCount(), 3);
  EXPECT_EQ(Users("", "", 10, true), (std::vector<std::string>{"acc1/s1", "acc2/s1", "acc3/s1"}));
  const void* out[1] = {};
  ASSERT_EQ(link->GetUsers("acc2", "s1", out, 1, false), 1);
  const auto* user = static_cast<const korvane::TUserRecord*>(out[0]);
  EXPECT_EQ(At(user->Name, 0, 41), "李四");
  const korvane::TLoginInfo* login[1] = {};
  ASSERT_EQ(link->GetLogins("L1", "s1", login, 1, false), 1);
  EXPECT_EQ(+user->Login, login[0]);
  ASSERT_EQ(link->GetUsers("acc1", "s1", out, 1, false), 1);
  EXPECT_EQ(+static_cast<const korvane::TUserRecord*>(out[0])->Login, nullptr);

  // A repeated record refreshes the name and finds its login once known.
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "L1", "新名")}));
  ASSERT_EQ(link->GetUsers("acc1", "s1", out, 1, false), 1);
  EXPECT_EQ(+static_cast<const korvane::TUserRecord*>(out[0])->Login, login[0]);
  EXPECT_EQ(At(static_cast<const korvane::TUserRecord*>(out[0])->Name, 0, 41), "新名");
  EXPECT_EQ(link->GetUserCount(), 3);
}

// The trade reader stores login, user and bank-account records while a
// client thread reads what it was handed: every record read whole is one
// that was sent, never a mix of two.
TEST_F(LoginStates, RecordsHandedOutDoNotChangeUnderTheirReader) {
  auto state = [](int round) { return static_cast<std::uint8_t>(round % 2 ? 8 : 2); };
  auto text = [](int round) { return std::string(40, static_cast<char>('a' + round % 26)); };
  auto record = [&](int round) {
    korvane::TLoginInfo l = LoginRecord("u1", "s1", state(round), round % 2 == 1);
    std::memcpy(l.UserText, text(round).data(), 40);
    return l;
  };
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{record(1)}));
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "u1", "name")}));
  constexpr int kRounds = 400;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int round = 2; round < kRounds; ++round) {
      Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{record(round)}));
      Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "u1", round % 2 ? "odd" : "even")}));
    }
    done = true;
  });
  int mixed = 0;
  while (!done) {
    const korvane::TLoginInfo* login[1] = {};
    if (link->GetLogins("u1", "s1", login, 1, false) != 1) continue;
    const korvane::TLoginInfo copy = *login[0];
    const char first = copy.UserText[0];
    const int round = first - 'a';
    if (At(copy.UserText, 0, 41) != std::string(40, first) || copy.LoginState != state(round)) ++mixed;
    const void* users[1] = {};
    if (link->GetUsers("acc1", "s1", users, 1, false) == 1) {
      const korvane::TUserRecord user = *static_cast<const korvane::TUserRecord*>(users[0]);
      const std::string name = At(user.Name, 0, 41);
      if (name != "name" && name != "odd" && name != "even") ++mixed;
    }
  }
  reader.join();
  EXPECT_EQ(mixed, 0);
}

TEST_F(LoginStates, UserRecordNeedsAReadyLogin) {
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("L1", "s1", 2, false),
                                                               LoginRecord("L2", "s2", 2, true)}));
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc", "s1", "L1", "a"), UserInfo("acc", "s2", "L2", "b"),
                                 UserInfo("other", "s3", "", "c")}));
  const void* record = link->GetUserRecord("acc");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(At(record, 21, 21), "s2");
  EXPECT_EQ(link->GetUserRecord("other"), nullptr);
  EXPECT_EQ(link->GetUserRecord(nullptr), nullptr);
  // The first login becomes ready: its user now comes first in key order.
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("L1", "s1", 2, true)}));
  EXPECT_EQ(At(link->GetUserRecord("acc"), 21, 21), "s1");
}

korvane::TBankAccountData BankAccount(const char* user, const char* sign, const char* bank, const char* account) {
  korvane::TBankAccountData a{};
  Put(a.UserNo, user);
  Put(a.Sign, sign);
  Put(a.BankNo, bank);
  Put(a.BankAccount, account);
  Put(a.CurrencyNo, "CNY");
  return a;
}

TEST_F(LoginStates, BankAccountsCountOnlyForReadyLogins) {
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("L1", "s1", 2, true),
                                                               LoginRecord("L2", "s2", 2, false)}));
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc1", "s1", "L1", "a"), UserInfo("acc2", "s2", "L2", "b")}));
  recorder.Clear();
  Deliver(TradeFrame(0x30C1, std::vector<korvane::TBankAccountData>{
                                 BankAccount("acc1", "s1", "B1", "111"), BankAccount("acc2", "s2", "B1", "222"),
                                 BankAccount("acc1", "s1", "B2", "333")}));
  Deliver(TradeFrame(0x30C9, std::vector<korvane::TBankAccountData>{BankAccount("acc9", "s1", "B1", "999"),
                                                                     BankAccount("acc1", "s1", "B1", "111")}));
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_EQ(link->GetBankAccountCount(), 2);

  auto accounts = [&](const korvane::TBankAccountData* key, int max, bool next) {
    const void* out[8] = {};
    const int n = link->GetBankAccounts(key, out, max, next);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(At(out[i], 0, 21) + "_" + At(out[i], 42, 11));
    return keys;
  };
  EXPECT_EQ(accounts(nullptr, 10, true), (std::vector<std::string>{"acc1_B1", "acc1_B2"}));
  EXPECT_EQ(accounts(nullptr, 1, true), (std::vector<std::string>{"acc1_B1"}));
  const korvane::TBankAccountData first = BankAccount("acc1", "s1", "B1", "111");
  EXPECT_EQ(accounts(&first, 10, true), (std::vector<std::string>{"acc1_B2"}));
  EXPECT_EQ(accounts(&first, 10, false), (std::vector<std::string>{"acc1_B1"}));
  const korvane::TBankAccountData notReady = BankAccount("acc2", "s2", "B1", "222");
  EXPECT_TRUE(accounts(&notReady, 10, false).empty());  // one entry examined, and it fails
  const korvane::TBankAccountData unknown = BankAccount("acc1", "s1", "B7", "111");
  EXPECT_TRUE(accounts(&unknown, 10, true).empty());
}

TEST_F(LoginStates, UserTradeSiteComesFromTheLastLoginRequest) {
  // Two trade addresses, stored under "company_site" (texts at 0 and 62).
  auto site = [](const char* company, const char* siteNo) {
    Bytes r(747, 0);
    std::memcpy(r.data(), company, std::strlen(company));
    std::memcpy(r.data() + 62, siteNo, std::strlen(siteNo));
    return r;
  };
  Deliver(RawFrame(0x2052, 747, {site("C1", "S1"), site("C2", "S2")}));
  ASSERT_EQ(link->GetTradeAddressCount(), 2);

  korvane::TTradeLoginInfo request{};
  Put(request.CompanyNo, "C2");
  Put(request.SiteNo, "S2");
  Put(request.UserNo, "acc1");
  link->TradeLogin(&request);  // not connected: kept all the same
  Put(request.UserNo, "acc2");
  Put(request.CompanyNo, "C1");
  Put(request.SiteNo, "S9");
  link->TradeLogin(&request);

  Bytes out(747, 0xEE);
  auto* siteOut = reinterpret_cast<korvane::TSiteInfo*>(out.data());
  ASSERT_TRUE(link->GetUserTradeSite(siteOut, "acc1"));
  EXPECT_EQ(out, site("C2", "S2"));
  EXPECT_FALSE(link->GetUserTradeSite(siteOut, "acc2"));  // no such address
  EXPECT_FALSE(link->GetUserTradeSite(siteOut, "nobody"));
  EXPECT_FALSE(link->GetUserTradeSite(nullptr, "acc1"));
  // No user: the first ready login whose user has a request.
  EXPECT_FALSE(link->GetUserTradeSite(siteOut, ""));
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("acc0", "s", 2, true),
                                                               LoginRecord("acc1", "s", 2, false),
                                                               LoginRecord("acc2", "s", 2, true)}));
  EXPECT_FALSE(link->GetUserTradeSite(siteOut, ""));
  Deliver(TradeFrame(0x3005, std::vector<korvane::TLoginInfo>{LoginRecord("acc1", "s", 2, true)}));
  std::fill(out.begin(), out.end(), 0);
  ASSERT_TRUE(link->GetUserTradeSite(siteOut, nullptr));
  EXPECT_EQ(out, site("C2", "S2"));
}

TEST_F(LoginStates, FramesWhoseRecordsDoNotFitAreDropped) {
  // Counts beyond the body are dropped by the intake; records shorter than
  // the login part's records by the part.
  Deliver(MakeFrame({.kind = 'T', .id = 0x3006, .recordSize = 729, .recordCount = 2,
                     .body = test::RecordBytes(LoginRecord("u1", "s1", 8, true))}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3005, .recordSize = 100, .recordCount = 1, .body = Bytes(100, 'x')}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3001, .recordSize = 20, .recordCount = 1, .body = Bytes(20, 'x')}));
  Deliver(RawFrame(0x3011, 60, {Bytes(60, 'y')}));
  Deliver(RawFrame(0x30C1, 100, {Bytes(100, 'z')}));
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_EQ(link->GetLoginCount(), 0);
  EXPECT_EQ(link->GetUserCount(), 0);
  EXPECT_EQ(link->GetBankAccountCount(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x3005 记录大小:100"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x3011 记录大小:60"), std::string::npos);
  // Longer records are read at their stride.
  Bytes wide(800, 0);
  const Bytes login = test::RecordBytes(LoginRecord("u1", "s1", 2, true));
  std::copy(login.begin(), login.end(), wide.begin());
  Deliver(RawFrame(0x3005, 800, {wide, wide}));
  EXPECT_EQ(link->GetLoginCount(), 1);
}

// A subscriber that reads the tables back from inside its callbacks, as
// LoginDesk does: no table lock may be held while it is called.
class ReadingBack : public korvane::IClientTradeSpi, public korvane::ISwtTradeSpi {
 public:
  explicit ReadingBack(TDataManagerApi& link) : link_(link) {}
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override {
    const korvane::TLoginInfo* out[1] = {};
    reads.push_back(link_.GetLogins(login->UserNo, login->Sign, out, 1, false) == 1 && out[0] == login);
  }
  void OnUserInfoUpdate() override {
    reads.push_back(link_.GetUserCount() >= 0 && link_.GetBankAccountCount() >= 0);
    reads.push_back(link_.GetTrade3151Count("s1") >= 0 && link_.Core().CurrentAccount().user[0] != '\1');
  }
  void OnLogin(const korvane::TLoginInfo* login) override {
    char codes[4][11];
    reads.push_back(link_.GetTrade3151Codes(login->Sign, "", codes[0], 4, true) >= 0);
  }
  void OnUserInfo(const char* user, const char* sign) override {
    reads.push_back(link_.GetUserRecord(user) == nullptr || link_.GetTradeCurrencyCount(sign) >= 0);
  }
  std::vector<bool> reads;

 private:
  TDataManagerApi& link_;
};

TEST_F(LoginStates, SubscribersMayReadTheTablesFromTheirCallbacks) {
  ReadingBack reader(*link);
  link->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&reader));
  link->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&reader));
  Deliver(RawFrame(0x3151, 32, {TextRecord(32, {{0, "s1"}, {21, "C1"}})}));
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "s1", 8, true)}));
  Deliver(TradeFrame(0x3006, std::vector<korvane::TLoginInfo>{LoginRecord("u1", "s1", 10, true)}));
  Deliver(RawFrame(0x3011, 104, {UserInfo("acc", "s1", "u1", "n")}));
  EXPECT_EQ(reader.reads, std::vector<bool>(9, true));
  link->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&reader));
  link->UnregisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&reader));
}

}  // namespace
}  // namespace clientlink
