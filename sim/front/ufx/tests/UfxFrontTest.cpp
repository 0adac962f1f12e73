// simfront's UFX front through the T2 stand-in library, as the Hundsun
// gateways reach it: the look-through login functions, the counter's
// settlement flag, the site query, the control commands, a broken message
// and the stand-in's close and drop callbacks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "SimFrontProcess.h"
#include "UfxCodec.h"
#include "Wire.h"
#include "t2/t2sdkWrapper.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Library {
  NewWrapperConfigFn config = nullptr;
  NewWrapperConnectionFn connection = nullptr;
  NewWrapperPackerFn packer = nullptr;
  NewWrapperBizMessageFn message = nullptr;
  // Tries all four lookups even if an early one fails and judges them together at the end, so a
  // false result means at least one pointer is null and none of them should be used.
  bool Load(std::string* error) {
    config = reinterpret_cast<NewWrapperConfigFn>(simtest::LoadStandIn("t2sdkWrapper", "NewWrapperConfig", error));
    connection =
        reinterpret_cast<NewWrapperConnectionFn>(simtest::LoadStandIn("t2sdkWrapper", "NewWrapperConnection", error));
    packer = reinterpret_cast<NewWrapperPackerFn>(simtest::LoadStandIn("t2sdkWrapper", "NewWrapperPacker", error));
    message =
        reinterpret_cast<NewWrapperBizMessageFn>(simtest::LoadStandIn("t2sdkWrapper", "NewWrapperBizMessage", error));
    return config && connection && packer && message;
  }
};

// A copy of one received message, taken inside the callback so that the test thread can read it
// after the library's message object is out of reach. Both answers to requests and pushes are kept
// in this form.
struct Answer {
  int handle = 0;
  int function = 0;
  int issue = 0;
  int errorNo = 0;
  std::string errorText;
  std::vector<simfront::ufx::Dataset> sets;
  std::string Field(const std::string& name) const { return sets.empty() ? "<none>" : sets[0].Text(0, name); }
  // Asks whether the field is there at all, which Field cannot tell from its text. It is false
  // when no dataset came, so it also serves to check for an answer without data.
  bool Has(const std::string& name) const { return !sets.empty() && sets[0].Find(0, name) != nullptr; }
};

// One T2 connection of the stand-in with its callbacks.
class Client : public CWrapperCallbackInterface {
 public:
  // Keeps a reference to the library, not a copy, so the Library must outlive the client. The
  // fixture's lib_ does, since the clients are locals of the test bodies.
  explicit Client(const Library& lib) : lib_(lib) {}
  // Releases the connection before the config it was made from. The release runs in the
  // destructor's body, while the mutex and the answer list still exist for a late callback. Both
  // pointers stay null if Connect was not called, hence the checks.
  ~Client() override {
    if (connection_) connection_->Release();
    if (config_) config_->Release();
  }
  int QueryInterface(const char*, IKnown**) override { return 0; }
  // The test owns this object, on the stack or in a unique_ptr, so the reference counting calls do
  // nothing and cannot delete it.
  unsigned long AddRef() override { return 0; }
  unsigned long Release() override { return 0; }

  bool Connect(int port, bool gm = false, const char* checkCert = "0") {
    config_ = lib_.config();
    config_->SetString("t2sdk", "servers", ("127.0.0.1:" + std::to_string(port)).c_str());
    config_->SetString("safe", "check_server_cert", checkCert);
    connection_ = lib_.connection(config_);
    // Connecting is tried only when the create call returned 0. The gm flag picks the create call,
    // and both take this object as the receiver of the callbacks.
    return (gm ? connection_->CreateForGm(this) : connection_->Create(this)) == 0 && connection_->Connect(5000) == 0;
  }
  // Packs the fields as one row of strings and sends them without waiting. The returned handle is
  // the only link to the answer, which arrives later in OnReceivedBizMsg; Ask uses it to find its
  // own answer among others.
  int Send(int function, const Fields& fields, int issue = 0) {
    CWrapperPackerInterface* p = lib_.packer(2);
    p->BeginPack();
    // All columns are declared before the first value, and values go to columns by position. Both
    // loops must therefore walk the same list in the same order, or values would land under the
    // wrong names.
    for (const auto& f : fields) p->AddField(f.first.c_str(), 'S', 255, 4);
    for (const auto& f : fields) p->AddStr(f.second.c_str());
    p->EndPack();
    CWrapperBizMessageInterface* m = lib_.message();
    m->SetFunction(function);
    m->SetPacketType(kT2Request);
    // A subscription carries its fields in the key together with the issue type, while a plain
    // request carries them in the content. An issue of 0 means a plain request.
    if (issue != 0) {
      m->SetIssueType(issue);
      m->SetKeyInfo(p->GetPackBuf(), p->GetPackLen());
    } else {
      m->SetContent(p->GetPackBuf(), p->GetPackLen());
    }
    const int handle = connection_->SendBizMsg(m, 1);
    m->Release();
    p->Release();
    return handle;
  }
  // Sends and waits for the answer carrying the same handle.
  Answer Ask(int function, const Fields& fields, int issue = 0) {
    // Sent without holding the mutex, so the answer may arrive before the wait starts. That loses
    // nothing: the callback stores it in answers_, and the wait checks the list before it sleeps.
    const int handle = Send(function, fields, issue);
    EXPECT_GT(handle, 0);
    std::unique_lock<std::mutex> l(mutex_);
    Answer a;
    // After a timeout errorNo is still 0 and would look like success. The -1 makes the function
    // check below fail as well, since the requests here use positive function numbers.
    a.function = -1;
    // The condition also takes the match out of the list. It does so only when it returns true,
    // which ends the wait, so one answer is consumed once, and messages for other handles or
    // pushes stay for whoever waits for them.
    EXPECT_TRUE(cv_.wait_for(l, 20s, [&] {
      for (auto it = answers_.begin(); it != answers_.end(); ++it)
        if (it->handle == handle) {
          a = *it;
          answers_.erase(it);
          return true;
        }
      return false;
    })) << "no answer to " << function;
    EXPECT_EQ(a.function, function);
    return a;
  }
  // Waits for a push of that issue type.
  Answer WaitPush(int issue) {
    // Pushes are matched by function 620003 and issue type, not by handle. The search starts at
    // the oldest entry and removes it, so two pushes of the same type are handed out in the order
    // they arrived, whether they came before or after this call.
    std::unique_lock<std::mutex> l(mutex_);
    Answer a;
    EXPECT_TRUE(cv_.wait_for(l, 20s, [&] {
      for (auto it = answers_.begin(); it != answers_.end(); ++it)
        if (it->function == 620003 && it->issue == issue) {
          a = *it;
          answers_.erase(it);
          return true;
        }
      return false;
    })) << "no push of " << issue;
    return a;
  }
  // Gives false if no close was reported within 20 seconds. The count is not reset, so a close
  // that happened before the call satisfies it at once.
  bool WaitClosed() {
    std::unique_lock<std::mutex> l(mutex_);
    return cv_.wait_for(l, 20s, [&] { return closes_ > 0; });
  }
  void OnClose(CWrapperConnectionInterface*) override {
    std::lock_guard<std::mutex> g(mutex_);
    ++closes_;
    // Kept so that a test can compare it with the thread that delivered messages and with its own.
    closeThread_ = std::this_thread::get_id();
    cv_.notify_all();
  }
  void OnReceivedBizMsg(CWrapperConnectionInterface*, int handle, CWrapperBizMessageInterface* m) override {
    Answer a;
    a.handle = handle;
    a.function = m->GetFunction();
    a.issue = m->GetIssueType();
    a.errorNo = m->GetErrorNo();
    a.errorText = m->GetErrorInfo();
    int n = 0;
    const void* c = m->GetContent(&n);
    std::string why;
    if (c != nullptr) simfront::ufx::ReadPack(static_cast<const uint8_t*>(c), static_cast<size_t>(n), &a.sets, &why);
    callbackThread_ = std::this_thread::get_id();
    if (closeInside_ && a.function == closeInside_) {
      // Close must be called here without the mutex held: OnClose runs on this same thread before
      // Close returns and locks that mutex, so holding it would deadlock. A closeInside_ of 0
      // switches this branch off.
      connection_->Close();
      std::lock_guard<std::mutex> g(mutex_);
      closedInsideReturned_ = true;
    }
    std::lock_guard<std::mutex> g(mutex_);
    answers_.push_back(std::move(a));
    cv_.notify_all();
  }

  CWrapperConnectionInterface* connection_ = nullptr;
  int closeInside_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  int closes_ = 0;
  bool closedInsideReturned_ = false;
  std::thread::id closeThread_, callbackThread_;

 private:
  const Library& lib_;
  CWrapperConfigInterface* config_ = nullptr;
  std::vector<Answer> answers_;
};

// Gives the HMAC-SHA256 of the text in lowercase hex, 64 characters for the 32 bytes. The "%02x"
// keeps leading zeros, so byte 0x0a becomes "0a"; the three-byte buffer holds two digits and the
// terminator.
std::string Hmac(const std::string& key, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &n);
  std::string out;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", mac[i]);
    out += two;
  }
  return out;
}

// Gives each test its own front process, settings folder and loaded library. Changed passwords,
// moved funds, request counts and record numbers therefore start afresh, and the tests rely on
// that when they expect the first number to be 1.
class UfxFront : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = simtest::MakeTempDir();
    const std::string ini = folder_ + "/simfront.ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the front is started with it. The tests depend on the differences between accounts:
    // 10001 has no AuthCode but a password risk flag, 10002 has both AuthCode and AppID, and 20001
    // and 20004 are on the option counter, with carried positions for 20004 only.
    std::ofstream(ini) << "[T2]\nSites=127.0.0.1:1,127.0.0.1:2\nGmSites=127.0.0.1:3|127.0.0.1:9|1,127.0.0.1:4\n"
                       << "[Account.10001]\nBrokerID=9999\nPassword=sim123456\nPasswordRisk=1\n"
                       << "[Account.10002]\nBrokerID=9999\nPassword=sim123456\nAuthCode=0000000000000000\n"
                       << "AppID=client_korvane_9.5\n"
                       << "[Account.20001]\nBrokerID=2001\nPassword=sim123456\nUfxCounter=O\n"
                       << "[Account.20004]\nBrokerID=2001\nPassword=sim123456\nUfxCounter=O\nBalance=500000\n"
                       << "History1=10005001,1,3,0.1500,-1,R\nHistory2=10005002,0,2,0.0400,-1\n";
    front_ = std::make_unique<simtest::SimFrontProcess>("", std::vector<std::string>{"--settings", ini});
    std::string error;
    // Ports are read only after the start succeeded. A failed ASSERT in SetUp makes gtest skip the
    // test body, so no test runs against a front or library that is not there.
    ASSERT_TRUE(front_->Start(&error)) << error;
    ASSERT_GT(front_->ports().ufx, 0);
    ASSERT_TRUE(lib_.Load(&error)) << error;
  }
  void TearDown() override {
    // The process object goes first, so the folder with its settings is removed only afterwards.
    // TearDown runs even when SetUp failed, and resetting an empty pointer does no harm.
    front_.reset();
    simtest::RemoveTree(folder_);
  }
  std::unique_ptr<Client> Connect() {
    auto c = std::make_unique<Client>(lib_);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns one.
    // The client is handed back even if connecting failed; the test is marked as failed by then.
    EXPECT_TRUE(c->Connect(front_->ports().ufx));
    return c;
  }
  // The user goes in "account_content", unlike the other requests here, which name the account in
  // "fund_account". The default password is the one SetUp writes for the accounts.
  static Fields Login(const std::string& user, const std::string& password = "sim123456") {
    return {{"op_entrust_way", "7"}, {"op_station", "127.0.0.1:02005E000001"}, {"input_content", "1"},
            {"account_content", user}, {"content_type", "0"}, {"password", password}};
  }

  std::string folder_;
  std::unique_ptr<simtest::SimFrontProcess> front_;
  Library lib_;
};

// Walks the login steps in order on one connection: 331480 gives a session id, 331481 proves
// knowledge of the AuthCode by signing that id, 331482 hands in the system information, and 331100
// logs the client in.
TEST_F(UfxFront, LookThroughLoginOfAnAccountWithAuthCode) {
  auto c = Connect();
  Answer s = c->Ask(331480, {{"fund_account", "10002"}, {"password", "sim123456"}, {"password_type", "2"}});
  ASSERT_EQ(s.errorNo, 0);
  const std::string id = s.Field("session_id");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(s.Field("error_no"), "0");

  // A wrong AuthCode or AppID is refused with 63, in the message and the content.
  for (const auto& [key, app] : {std::pair<std::string, std::string>{"1111111111111111", "client_korvane_9.5"},
                                 {"0000000000000000", "other_app"}}) {
    // One pair changes only the key that signs the session id, the other only the app_id, so each
    // check is seen to refuse by itself. The error must show both in the message header and in the
    // content's error_no.
    Answer bad = c->Ask(331481, {{"fund_account", "10002"}, {"app_id", app}, {"session_id", id},
                                 {"encrypted_session_id", Hmac(key, id)}});
    EXPECT_EQ(bad.errorNo, 63) << key << " " << app;
    EXPECT_EQ(bad.Field("error_no"), "63");
    EXPECT_FALSE(bad.errorText.empty());
  }
  // Before the client login the trade functions answer an error.
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10002"}}).errorNo, 9001);

  // Uses the same session id that the two refused attempts used, so a refusal must not use up the
  // id.
  Answer auth = c->Ask(331481, {{"fund_account", "10002"}, {"app_id", "client_korvane_9.5"}, {"session_id", id},
                                {"encrypted_session_id", Hmac("0000000000000000", id)}});
  EXPECT_EQ(auth.errorNo, 0) << auth.errorText;
  // Refused with 9002 for its app_sys_info; the next request on the same connection supplies it
  // and passes, so the refusal leaves the session able to go on.
  EXPECT_EQ(c->Ask(331482, {{"fund_account", "10002"}, {"session_id", id}, {"app_sys_info", ""}}).errorNo, 9002);
  EXPECT_EQ(c->Ask(331482, {{"fund_account", "10002"}, {"session_id", id}, {"app_sys_info", "linux|terminal"},
                            {"app_sys_info_integrity", "x"}, {"app_abnormal_type", "0"}})
                .errorNo,
            0);
  Answer login = c->Ask(331100, Login("10002"));
  ASSERT_EQ(login.errorNo, 0) << login.errorText;
  EXPECT_EQ(login.Field("init_date"), "20230601");
  EXPECT_EQ(login.Field("branch_no"), "1");
  EXPECT_EQ(login.Field("fund_account"), "10002");
  EXPECT_EQ(login.Field("client_id"), "10002");
  EXPECT_FALSE(login.Field("user_token").empty());
  EXPECT_GT(std::atoi(login.Field("session_no").c_str()), 0);
  EXPECT_EQ(login.Field("password_risk_tips"), "0");
  EXPECT_EQ(c->Ask(338401, {{"fund_account", "10002"}, {"client_os_type", "Linux 6"}}).errorNo, 0);
  // A function number the front does not accept gets an error answer, and the connection is not
  // simply left waiting.
  EXPECT_EQ(c->Ask(339999, {{"fund_account", "10002"}}).errorNo, 9003);
}

// The settlement flag has opposite senses on the two counters. On account 10001 it goes from "1"
// to "0" once 331851 has confirmed, on account 20001 from "0" to "1".
TEST_F(UfxFront, AnAccountWithoutAuthCodeLogsInAndTheCountersFlagTheSettlement) {
  {
    auto c = Connect();
    Answer s = c->Ask(331480, {{"fund_account", "10001"}, {"password", "sim123456"}, {"password_type", "2"}});
    EXPECT_EQ(s.errorNo, 0);
    // Without an AuthCode there is no session id to sign, so this account goes straight to 331100
    // and skips the two steps between.
    EXPECT_FALSE(s.Has("session_id"));
    EXPECT_EQ(c->Ask(331100, Login("10001", "wrong")).errorNo, 3);
    // The password is right this time, so the 3 must come from the control command. After "clear"
    // the same login has to succeed.
    ASSERT_EQ(front_->Control("refuse-login 10001 3"), "OK");
    EXPECT_EQ(c->Ask(331100, Login("10001")).errorNo, 3);
    ASSERT_EQ(front_->Control("clear"), "OK");
    Answer login = c->Ask(331100, Login("10001"));
    ASSERT_EQ(login.errorNo, 0) << login.errorText;
    EXPECT_EQ(login.Field("tabconfirm_flag"), "1");  // futures counter: unconfirmed
    EXPECT_EQ(login.Field("password_risk_tips"), "1");
    Answer confirm = c->Ask(331851, {{"fund_account", "10001"}});
    EXPECT_EQ(confirm.errorNo, 0);
    EXPECT_EQ(confirm.Field("bill_flag"), "1");
  }
  // Asked on a new connection after the first one is gone, which shows that the front keeps the
  // confirmation with the account and not with the session.
  EXPECT_EQ(Connect()->Ask(331100, Login("10001")).Field("tabconfirm_flag"), "0");

  // The option counter flags a confirmed settlement instead.
  auto o = Connect();
  EXPECT_EQ(o->Ask(331100, Login("20001")).Field("tabconfirm_flag"), "0");
  EXPECT_EQ(o->Ask(331851, {{"fund_account", "20001"}}).errorNo, 0);
  EXPECT_EQ(Connect()->Ask(331100, Login("20001")).Field("tabconfirm_flag"), "1");
}

// The stock-option counter's holdings and reference answers: the carried
// option positions (a covered short, a long without margin), the lock
// positions after a lock, the stock exchanges' states and clocks.
TEST_F(UfxFront, TheOptionCounterAnswersItsPositionsLocksAndExchanges) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("20004")).errorNo, 0);
  const Fields account{{"fund_account", "20004"}};
  Answer positions = c->Ask(338023, account);
  ASSERT_EQ(positions.errorNo, 0) << positions.errorText;
  ASSERT_EQ(positions.sets.size(), 1u);
  const simfront::ufx::Dataset& rows = positions.sets[0];
  ASSERT_EQ(rows.rows.size(), 2u);
  std::map<std::string, size_t> byCode;
  // Rows are found by option code, so the checks do not depend on the order in which the front
  // lists positions.
  for (size_t i = 0; i < rows.rows.size(); ++i) byCode[rows.Text(i, "option_code")] = i;
  // Checked before the lookups below, because operator[] on a map inserts a missing code with
  // index 0 and would quietly point at the first row.
  ASSERT_EQ(byCode.count("10005001"), 1u);
  ASSERT_EQ(byCode.count("10005002"), 1u);
  const size_t covered = byCode["10005001"], held = byCode["10005002"];
  // These values follow from the account's History1 line in SetUp: 3 contracts at 0.1500. The
  // price comes back as "0.15", without trailing zeros, and the covered position shows as type "2"
  // where the plain long below shows "0".
  EXPECT_EQ(rows.Text(covered, "opthold_type"), "2");
  EXPECT_EQ(rows.Text(covered, "current_amount"), "3");
  EXPECT_EQ(rows.Text(covered, "opt_cost_price"), "0.15");
  EXPECT_EQ(rows.Text(covered, "optcontract_id"), "510050C2306M02700");
  EXPECT_EQ(rows.Text(covered, "stock_code"), "510050");
  EXPECT_EQ(rows.Text(covered, "exchange_type"), "1");
  EXPECT_GT(std::strtod(rows.Text(covered, "real_hold_margin").c_str(), nullptr), 0.0);
  EXPECT_EQ(rows.Text(held, "opthold_type"), "0");
  EXPECT_EQ(rows.Text(held, "current_amount"), "2");
  EXPECT_EQ(rows.Text(held, "real_hold_margin"), "0");
  EXPECT_EQ(rows.Text(held, "position_str").size(), 10u);

  // Locked shares are unlockable; the lockable side has no rows.
  Fields unlockable = account, lockable = account;
  unlockable.push_back({"lock_direction", "2"});
  lockable.push_back({"lock_direction", "1"});
  const Answer before = c->Ask(338030, unlockable);
  EXPECT_FALSE(before.Has("stock_code"));
  // Only with the account's own stock account.
  EXPECT_EQ(c->Ask(338031, {{"fund_account", "20004"}, {"option_account", ""}, {"stock_code", "510050"},
                            {"exchange_type", "1"}, {"entrust_amount", "20000"}, {"lock_direction", "1"}})
                .errorNo,
            9005);
  Answer lock = c->Ask(338031, {{"fund_account", "20004"}, {"option_account", "A20004"}, {"stock_code", "510050"},
                                {"exchange_type", "1"}, {"entrust_amount", "20000"}, {"lock_direction", "1"}});
  ASSERT_EQ(lock.errorNo, 0) << lock.errorText;
  Answer locks = c->Ask(338030, unlockable);
  ASSERT_FALSE(locks.sets.empty());
  ASSERT_EQ(locks.sets[0].rows.size(), 1u);
  EXPECT_EQ(locks.Field("stock_code"), "510050");
  // Exactly 20000 and not 40000: the refused lock before it, for the same amount, must have left
  // nothing behind.
  EXPECT_EQ(locks.Field("enable_amount"), "20000");
  EXPECT_EQ(locks.Field("lock_direction"), "2");
  Answer none = c->Ask(338030, lockable);
  EXPECT_FALSE(none.Has("stock_code"));

  for (int function : {338313, 330852}) {
    Answer a = c->Ask(function, account);
    ASSERT_EQ(a.sets.size(), 1u) << function;
    ASSERT_EQ(a.sets[0].rows.size(), 2u) << function;
    EXPECT_EQ(a.sets[0].Text(0, "exchange_type"), "1") << function;
    EXPECT_EQ(a.sets[0].Text(1, "exchange_type"), "2") << function;
  }
  // HHMMSSmmm of the front's clock.
  const std::string t = c->Ask(330852, account).Field("curr_time");
  ASSERT_FALSE(t.empty());
  // An upper bound and not an exact length, because a time sent as a number loses its leading
  // zero: 09:30:00.000 is 93000000, eight digits. The latest time of a day, 235959999, is below
  // the limit of the next check.
  EXPECT_LE(t.size(), 9u);
  EXPECT_LT(std::atoll(t.c_str()), 240000000LL);

  // A state change of a stock exchange's product as push 33105: the
  // exchange type, the state as "exch_status", six bytes on the product.
  EXPECT_EQ(c->Ask(620001, {{"fund_account", "20004"}, {"issue_type", "33105"}}, 33105).errorNo, 0);
  ASSERT_EQ(front_->Control("status SSE 510050 2"), "OK");
  const Answer push = c->WaitPush(33105);
  const std::string qh = push.Field("QH");
  // Guards the substr(8) below, which throws if the text is shorter than that.
  ASSERT_GE(qh.size(), 8u) << qh;
  // The literal is split because a hex escape takes all hex digits that follow: "\x013" would be
  // read as one escape, not as the separator and a "3". The state is at index 2 and the product
  // six bytes on, at index 8.
  EXPECT_EQ(qh.substr(0, 3), std::string("1\x01") + "3");
  EXPECT_EQ(qh.substr(8), "510050");
}

// The stock-option counter's other order functions: an exercise by 338011
// and its cancel, a request for quote, a two-sided quote and its cancel, an
// offset setting and its cancel; options named by id or by code text.
TEST_F(UfxFront, TheOptionCounterTakesExercisesQuotesAndOffsetSettings) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("20004")).errorNo, 0);
  // Names the option by its id and exercises 1 of the 2 contracts the account carries. The number
  // in the answer is what the cancel must quote.
  Answer exercise = c->Ask(338011, {{"fund_account", "20004"}, {"option_code", "10005002"}, {"entrust_bs", "2"},
                                    {"entrust_oc", "X"}, {"entrust_amount", "1"},
                                    {"entrust_reference", "0000000041"}});
  ASSERT_EQ(exercise.errorNo, 0) << exercise.errorText;
  EXPECT_EQ(exercise.Field("entrust_reference"), "0000000041");
  const std::string exerciseNo = exercise.Field("entrust_no");
  EXPECT_GT(std::atoi(exerciseNo.c_str()), 0);
  EXPECT_EQ(c->Ask(338206, {{"fund_account", "20004"}, {"exercise_no", exerciseNo}}).errorNo, 0);
  // The same cancel a second time gets 26, so a cancelled exercise stays known and is told apart
  // from one that can still be cancelled.
  EXPECT_EQ(c->Ask(338206, {{"fund_account", "20004"}, {"exercise_no", exerciseNo}}).errorNo, 26);

  EXPECT_EQ(c->Ask(338015, {{"fund_account", "20004"}, {"option_code", "510050M2306C02700"}}).errorNo, 0);
  // The same product and month with a strike that must not be found. Only the refusal matters
  // here, so no particular error number is asked for.
  EXPECT_NE(c->Ask(338015, {{"fund_account", "20004"}, {"option_code", "510050M2306C09999"}}).errorNo, 0);
  Answer quote = c->Ask(338219, {{"fund_account", "20004"}, {"option_code", "510050M2306C02700"},
                                 {"buy_entrust_oc", "O"}, {"buy_hedge_type", "0"}, {"buy_quote_price", "0.14"},
                                 {"buy_quote_amount", "1"}, {"sell_entrust_oc", "O"}, {"sell_hedge_type", "0"},
                                 {"sell_quote_price", "0.16"}, {"sell_quote_amount", "1"},
                                 {"quote_reference", "0000000042"}});
  ASSERT_EQ(quote.errorNo, 0) << quote.errorText;
  EXPECT_EQ(quote.Field("quote_reference"), "0000000042");
  const std::string quoteNo = quote.Field("quote_no");
  EXPECT_GT(std::atoi(quoteNo.c_str()), 0);
  EXPECT_EQ(c->Ask(338220, {{"fund_account", "20004"}, {"quote_no", quoteNo}}).errorNo, 0);

  const Fields setting{{"fund_account", "20004"}, {"exchange_type", "1"}, {"option_code", "510050M2306P02700"},
                       {"entrust_amount", "2"}, {"offset_type", "0"}};
  Answer set = c->Ask(338225, setting);
  ASSERT_EQ(set.errorNo, 0) << set.errorText;
  // Offset settings have a count of their own: this is "1" although the exercise above already
  // received a number greater than 0.
  EXPECT_EQ(set.Field("entrust_no"), "1");
  EXPECT_EQ(c->Ask(338226, setting).errorNo, 0);
  EXPECT_EQ(c->Ask(338226, setting).errorNo, 26);  // cancelled already
  Fields other = setting;
  // Index 4 is offset_type, so this line depends on the order of the fields in setting. The
  // changed type was not set before and gives 25, while the repeated cancel of a known setting
  // gives 26.
  other[4].second = "2";
  EXPECT_EQ(c->Ask(338226, other).errorNo, 25);  // none set
}

// The stock-option counter pushes an offset setting and its cancel as 33117
// and a quote and its cancel as 33301 (both to the subscribers of the order
// pushes), by position, under the numbers their answers gave; the
// one-character positions are exactly one character.
TEST_F(UfxFront, TheOptionCounterPushesOffsetSettingsAndQuotes) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("20004")).errorNo, 0);
  // Both come with the order pushes' subscription.
  ASSERT_EQ(c->Ask(620001, {{"fund_account", "20004"}, {"issue_type", "33012"}}, 33012).errorNo, 0);
  // Splits the text at the 0x01 separators and keeps empty pieces, so an index matches the field's
  // position: "a", two separators and "b" give "a", "" and "b". Starting with one piece makes
  // back() valid from the first character on.
  auto positions = [](const std::string& qh) {
    std::vector<std::string> v(1);
    for (char ch : qh) {
      if (ch == '\x01')
        v.emplace_back();
      else
        v.back().push_back(ch);
    }
    return v;
  };

  const Fields setting{{"fund_account", "20004"}, {"exchange_type", "1"}, {"option_code", "510050M2306P02700"},
                       {"entrust_amount", "2"}, {"offset_type", "2"}};
  Answer set = c->Ask(338225, setting);
  ASSERT_EQ(set.errorNo, 0) << set.errorText;
  EXPECT_EQ(set.Field("offset_action_type"), "0");
  // The push may come before or after the answer to the request. Either order works, because Ask
  // leaves pushes in the list and WaitPush leaves answers there.
  std::vector<std::string> p = positions(c->WaitPush(33117).Field("QH"));
  // The size is asserted before the fixed positions are read, since indexing a vector past its end
  // is undefined.
  ASSERT_GE(p.size(), 10u);
  EXPECT_EQ(p[0], "20004");
  EXPECT_EQ(p[2], set.Field("entrust_no"));
  EXPECT_EQ(p[3], "1");
  // The request named the option by its code text, the push names it by its id, so the front must
  // have resolved the one to the other.
  EXPECT_EQ(p[4], "10005002");
  EXPECT_EQ(p[5], "2");
  EXPECT_EQ(p[6], "2");
  EXPECT_EQ(p[7].size(), 1u);
  EXPECT_EQ(p[8], "0");
  EXPECT_EQ(c->Ask(338226, setting).Field("offset_action_type"), "1");
  // The first 33117 was taken out of the list above, so this one belongs to the cancel. It carries
  // the same number, with position 8 gone from "0" to "1", as offset_action_type did in the two
  // answers.
  p = positions(c->WaitPush(33117).Field("QH"));
  ASSERT_GE(p.size(), 10u);
  EXPECT_EQ(p[2], set.Field("entrust_no"));
  EXPECT_EQ(p[8], "1");
  EXPECT_FALSE(p[9].empty());

  // The two sides differ in open or close, in price and in amount, 3 against 4, so a push with buy
  // and sell exchanged would fail the checks below.
  Answer quote = c->Ask(338219, {{"fund_account", "20004"}, {"option_code", "510050M2306C02700"},
                                 {"buy_entrust_oc", "O"}, {"buy_hedge_type", "0"}, {"buy_quote_price", "0.14"},
                                 {"buy_quote_amount", "3"}, {"sell_entrust_oc", "C"}, {"sell_hedge_type", "0"},
                                 {"sell_quote_price", "0.16"}, {"sell_quote_amount", "4"},
                                 {"quote_reference", "0000000043"}});
  ASSERT_EQ(quote.errorNo, 0) << quote.errorText;
  p = positions(c->WaitPush(33301).Field("QH"));
  ASSERT_GE(p.size(), 19u);
  EXPECT_EQ(p[0], "1");
  EXPECT_EQ(p[1], "10005001");
  EXPECT_EQ(p[2], "O");
  EXPECT_EQ(p[3], "0");
  EXPECT_EQ(p[5], "3");
  EXPECT_EQ(p[6], "C");
  EXPECT_EQ(p[7], "0");
  EXPECT_EQ(p[9], "4");
  EXPECT_EQ(p[10], quote.Field("quote_no"));
  EXPECT_EQ(p[11], "20004");
  EXPECT_EQ(p[15], "2");
  EXPECT_EQ(p[17].size(), 8u);
  EXPECT_NE(p[18], "");
  ASSERT_EQ(c->Ask(338220, {{"fund_account", "20004"}, {"quote_no", quote.Field("quote_no")}}).errorNo, 0);
  // The cancel comes as a second 33301 under the same quote number; only position 15 tells the two
  // apart, "2" before and "6" now.
  p = positions(c->WaitPush(33301).Field("QH"));
  ASSERT_GE(p.size(), 16u);
  EXPECT_EQ(p[10], quote.Field("quote_no"));
  EXPECT_EQ(p[15], "6");
}

// The rows of a transfer records answer by field name (an empty answer's row
// left out).
std::vector<std::map<std::string, std::string>> RecordRowsOf(const Answer& a) {
  EXPECT_EQ(a.errorNo, 0) << a.errorText;
  std::vector<std::map<std::string, std::string>> rows;
  // The check for an empty list stands in the loop condition so that sets[0] is not touched when
  // the answer had no dataset; the result is then an empty list.
  for (size_t i = 0; !a.sets.empty() && i < a.sets[0].rows.size(); ++i) {
    // Rows without a position_str are not records. Skipping them lets the callers compare sizes
    // with the number of records filed.
    if (a.sets[0].Find(i, "position_str") == nullptr) continue;
    std::map<std::string, std::string> row;
    for (const std::string& name : a.sets[0].names) row[name] = a.sets[0].Text(i, name);
    rows.push_back(row);
  }
  return rows;
}

// The bank and password functions on the account data the CTP front checks
// and moves: the linked bank account, transfers (the bank card's refusal a
// failed record, the other refusals the request's error), the balance
// request's record, the records by number and by page, and both password
// changes, whose new passwords hold for the run.
TEST_F(UfxFront, BankTransfersRecordsAndPasswordChanges) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  Answer accounts = c->Ask(331157, {{"fund_account", "10001"}});
  ASSERT_EQ(accounts.errorNo, 0);
  EXPECT_EQ(accounts.Field("bank_no"), "1");
  EXPECT_EQ(accounts.Field("bank_name"), "Simulated Bank");
  EXPECT_EQ(accounts.Field("bank_account"), "6222000000000000");
  EXPECT_EQ(accounts.Field("money_type"), "0");
  EXPECT_EQ(accounts.Field("fund_account"), "10001");

  // Taken before the transfers so that the later check looks only at the change and does not
  // depend on the starting balance.
  const double before = front_->SettledBalance("10001");
  ASSERT_GT(before, 0) << front_->Control("funds 10001");
  auto transfer = [&](const char* direction, const char* amount, const char* fund, const char* bank) {
    return c->Ask(332200, {{"fund_account", "10001"}, {"money_type", "0"}, {"bank_no", "1"},
                           {"transfer_direction", direction}, {"occur_balance", amount}, {"fund_password", fund},
                           {"bank_password", bank}});
  };
  struct Case {
    const char* what;
    const char* direction;
    const char* amount;
    const char* fund;
    const char* bank;
    int error;  // of the request; 0: accepted with its number
  };
  // A wrong bank card password has error 0 here because the request itself is accepted and
  // numbered; the refusal shows only in the record, as status "3" with error 122. The other
  // refusals fail the request and file no record.
  const Case cases[] = {
      {"in", "1", "1000.00", "sim123456", "sim123456", 0},
      {"the bank card's password wrong", "2", "500", "sim123456", "wrong", 0},
      {"the fund password wrong", "1", "500", "wrong", "sim123456", 121},
      {"no amount", "1", "-5", "sim123456", "sim123456", 15},
      {"not a number", "1", "5x", "sim123456", "sim123456", 15},
      {"out beyond the funds", "2", "100000000000", "sim123456", "sim123456", 31},
      {"no direction", "3", "5", "sim123456", "sim123456", 9004},
  };
  int number = 0;
  for (const Case& k : cases) {
    Answer a = transfer(k.direction, k.amount, k.fund, k.bank);
    EXPECT_EQ(a.errorNo, k.error) << k.what << ": " << a.errorText;
    if (k.error != 0) continue;
    // Counts accepted requests only, since a refused one must not use up a number. The first two
    // cases get 1 and 2, and the balance request further down gets 3.
    ++number;
    EXPECT_EQ(a.Field("entrust_no"), std::to_string(number)) << k.what;
  }
  // Only the first transfer moves money. The second was accepted too, but failed at the bank, so
  // its 500 must not be taken off.
  EXPECT_NEAR(front_->SettledBalance("10001"), before + 1000, 1e-6);
  Answer asked = c->Ask(332253, {{"fund_account", "10001"}, {"money_type", "0"}, {"bank_no", "1"}});
  ASSERT_EQ(asked.errorNo, 0);
  EXPECT_EQ(asked.Field("entrust_no"), "3");

  // An actionIn of "1" selects by number, from entrustNo on; "0" takes all records. The last
  // argument is the position after which the list goes on, empty for the start.
  auto records = [&](const char* actionIn, const char* entrustNo, const char* after) {
    return RecordRowsOf(c->Ask(332250, {{"fund_account", "10001"}, {"action_in", actionIn}, {"entrust_no", entrustNo},
                                        {"position_str", after}, {"request_num", "50"}}));
  };
  auto all = records("0", "0", "");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["business_type"], "1");
  EXPECT_EQ(all[0]["bktrans_status"], "2");
  EXPECT_EQ(all[0]["occur_balance"], "1000.00");
  EXPECT_EQ(all[0]["position_str"], "0000000001");
  EXPECT_EQ(all[1]["business_type"], "2");
  EXPECT_EQ(all[1]["bktrans_status"], "3");
  EXPECT_EQ(all[1]["error_no"], "122");
  EXPECT_FALSE(all[1]["bank_error_info"].empty());
  EXPECT_EQ(all[2]["business_type"], "3");
  EXPECT_EQ(all[2]["occur_balance"], "1000000.00");
  EXPECT_EQ(all[2]["position_str"], "0000000003");
  // By number (from it on) and after a position.
  auto fromTwo = records("1", "2", "");
  // Selecting by number includes the number given, so from 2 on there are records 2 and 3. Going
  // on after a position leaves that position out, so after "0000000002" only the third remains.
  ASSERT_EQ(fromTwo.size(), 2u);
  EXPECT_EQ(fromTwo[0]["entrust_no"], "2");
  EXPECT_EQ(records("0", "0", "0000000002").size(), 1u);
  // 50 a page, the positions rising.
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(c->Ask(332253, {{"fund_account", "10001"}, {"money_type", "0"}, {"bank_no", "1"}}).errorNo, 0);
  auto first = records("0", "0", "");
  // There are now 3 + 50 = 53 records, so the first page is full with 50 and the page after its
  // last position holds the other 3.
  ASSERT_EQ(first.size(), 50u);
  // Comparing the positions as text works because they are padded to ten digits: "0000000009"
  // sorts before "0000000010", while "9" would sort after "10".
  for (size_t i = 1; i < first.size(); ++i) EXPECT_LT(first[i - 1]["position_str"], first[i]["position_str"]);
  EXPECT_EQ(records("0", "0", first.back()["position_str"].c_str()).size(), 3u);

  // The fund password: the login password until changed.
  auto change = [&](const char* type, const char* old, const char* fresh) {
    return c->Ask(331101, {{"fund_account", "10001"}, {"password", old}, {"new_password", fresh},
                           {"password_type", type}}).errorNo;
  };
  // The refused change must leave the password alone: the next call still gives the old one and
  // succeeds.
  EXPECT_EQ(change("1", "wrong", "fund777"), 14);
  EXPECT_EQ(change("1", "sim123456", "fund777"), 0);
  // Type "1" changes only the fund password. The old one is now refused in a transfer, while the
  // bank card's password still holds.
  EXPECT_EQ(transfer("1", "10", "sim123456", "sim123456").errorNo, 121);
  EXPECT_EQ(transfer("1", "10", "fund777", "sim123456").errorNo, 0);
  // The trade password: the next login takes the new one only.
  EXPECT_EQ(change("2", "wrong", "trade888"), 14);
  EXPECT_EQ(change("2", "sim123456", "trade888"), 0);
  // Both logins use new connections, which shows that the change belongs to the account and not to
  // the session that asked for it.
  EXPECT_EQ(Connect()->Ask(331100, Login("10001")).errorNo, 3);
  EXPECT_EQ(Connect()->Ask(331100, Login("10001", "trade888")).errorNo, 0);
  // The control lines count the requests and hide their passwords.
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331101"), "OK 4");
  const std::string fields = front_->Control("ufx-fields 10001 331101");
  EXPECT_NE(fields.find("new_password=***"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("trade888"), std::string::npos) << fields;
  const std::string sent = front_->Control("ufx-fields 10001 332200");
  EXPECT_NE(sent.find("fund_password=*** bank_password=***"), std::string::npos) << sent;
}

// A balance request carrying the passwords is refused as the CTP front's
// bank query is (the fund password first, then the bank card's), and files
// no record then; the transfers the bank starts are among the records, once
// each, after those filed before them.
TEST_F(UfxFront, BalancePasswordsCheckedAndBankStartedTransfersRecorded) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  auto balance = [&](Fields extra) {
    Fields f{{"fund_account", "10001"}, {"money_type", "0"}, {"bank_no", "1"}};
    f.insert(f.end(), extra.begin(), extra.end());
    return c->Ask(332253, f);
  };
  struct Case {
    const char* what;
    Fields passwords;
    int error;
  };
  // With no passwords the request passes unchecked, but once the fund password is carried, a
  // missing bank card password counts as wrong and gives 122. Two of the five cases are accepted,
  // which gives the two records expected below.
  const Case cases[] = {
      {"both right", {{"fund_password", "sim123456"}, {"bank_password", "sim123456"}}, 0},
      {"the fund password wrong", {{"fund_password", "wrong"}, {"bank_password", "sim123456"}}, 121},
      {"the bank card's password wrong", {{"fund_password", "sim123456"}, {"bank_password", "wrong"}}, 122},
      {"the bank card's password missing", {{"fund_password", "sim123456"}}, 122},
      {"none carried", {}, 0},
  };
  for (const Case& k : cases) {
    Answer a = balance(k.passwords);
    EXPECT_EQ(a.errorNo, k.error) << k.what << ": " << a.errorText;
    if (k.error != 0) {
      EXPECT_FALSE(a.errorText.empty()) << k.what;
    }
  }
  auto records = [&]() {
    return RecordRowsOf(c->Ask(332250, {{"fund_account", "10001"}, {"action_in", "0"}, {"position_str", ""}}));
  };
  ASSERT_EQ(records().size(), 2u);  // the two accepted balance requests

  const double before = front_->SettledBalance("10001");
  ASSERT_EQ(front_->Control("bank-push 10001 in 700"), "OK");
  ASSERT_EQ(front_->Control("bank-push 10001 out 200"), "OK");
  // 700 in and 200 out make 500. The two transfers the bank started then follow the two balance
  // requests as records 3 and 4.
  EXPECT_NEAR(front_->SettledBalance("10001"), before + 500, 1e-6);
  auto rows = records();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2]["business_type"], "1");
  EXPECT_EQ(rows[2]["occur_balance"], "700.00");
  EXPECT_EQ(rows[2]["bktrans_status"], "2");
  EXPECT_EQ(rows[2]["bank_no"], "1");
  EXPECT_EQ(rows[2]["money_type"], "0");
  EXPECT_EQ(rows[2]["position_str"], "0000000003");
  EXPECT_NE(rows[2]["entrust_time"], "0");
  EXPECT_EQ(rows[3]["business_type"], "2");
  EXPECT_EQ(rows[3]["occur_balance"], "200.00");
  EXPECT_EQ(rows[3]["entrust_no"], "4");
  // Read again, and from a second session: the same records, none twice;
  // a later request of this front is numbered after them.
  EXPECT_EQ(records().size(), 4u);
  auto other = Connect();
  ASSERT_EQ(other->Ask(331100, Login("10001")).errorNo, 0);
  // Reads by number from 3 on, in another session, and expects records 3 and 4 only. Reading must
  // not file the bank's transfers a second time.
  Answer again = other->Ask(332250, {{"fund_account", "10001"}, {"action_in", "1"}, {"entrust_no", "3"}});
  ASSERT_EQ(again.errorNo, 0);
  ASSERT_FALSE(again.sets.empty());
  EXPECT_EQ(again.sets[0].rows.size(), 2u);
  // Sent on the first connection, yet it follows the bank's record 4, so requests and bank
  // transfers share one count for the account.
  EXPECT_EQ(balance({}).Field("entrust_no"), "5");
}

TEST_F(UfxFront, ControlCommandsCountFaultAndShowTheRequests) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  // Both logins went over the same connection, so it is requests that are counted, not sessions. A
  // function that was not asked for counts 0 here, whereas ufx-fields answers with an error for
  // it.
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331100"), "OK 2");
  EXPECT_EQ(front_->Control("request-count 10001 ufx:331851"), "OK 0");
  const std::string fields = front_->Control("ufx-fields 10001 331100");
  EXPECT_NE(fields.find("account_content=10001"), std::string::npos) << fields;
  EXPECT_NE(fields.find("password=***"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("sim123456"), std::string::npos) << fields;
  // rfind with position 0 can match only at the start of the text, so a result of 0 means that the
  // reply begins with "ERR".
  EXPECT_EQ(front_->Control("ufx-fields 10001 331851").rfind("ERR", 0), 0u);

  // The last argument limits the fault to one request: the next 331851 fails with 77 and the one
  // after it succeeds.
  ASSERT_EQ(front_->Control("query-error ufx:331851 77 1"), "OK");
  Answer failed = c->Ask(331851, {{"fund_account", "10001"}});
  EXPECT_EQ(failed.errorNo, 77);
  EXPECT_EQ(failed.Field("error_no"), "77");
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10001"}}).errorNo, 0);
  EXPECT_EQ(front_->Control("query-error ufx:x 1").rfind("ERR", 0), 0u);
  // The exchange's own commands still work beside them.
  EXPECT_EQ(front_->Control("request-count 10001 ReqUserLogin"), "OK 2");
}

// rsp-error names a UFX request by its function: the user's next one is
// answered with the error (90 unless given), once.
TEST_F(UfxFront, RspErrorAnswersTheUsersNextSuchFunctionOnce) {
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  // A fault set for another user must stay out of this session, which the next request on 10001
  // shows before the same fault is set for 10001 itself.
  ASSERT_EQ(front_->Control("rsp-error 10002 ufx:331851 55"), "OK");
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10001"}}).errorNo, 0);  // 10002's is not 10001's
  ASSERT_EQ(front_->Control("rsp-error 10001 ufx:331851 55"), "OK");
  Answer failed = c->Ask(331851, {{"fund_account", "10001"}});
  EXPECT_EQ(failed.errorNo, 55);
  EXPECT_EQ(failed.Field("error_no"), "55");
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10001"}}).errorNo, 0);
  ASSERT_EQ(front_->Control("rsp-error 10001 ufx:331851"), "OK");
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10001"}}).errorNo, 90);
  // The exchange requests a function makes are not the user's CTP requests.
  ASSERT_EQ(front_->Control("rsp-error 10001 ReqSettlementInfoConfirm"), "OK");
  EXPECT_EQ(c->Ask(331851, {{"fund_account", "10001"}}).errorNo, 0);
}

TEST_F(UfxFront, SiteQueryListsThePlainAndTheGmSites) {
  auto c = Connect();
  // Asked without a login on this connection, and it still has to be answered.
  Answer a = c->Ask(338415, {{"op_entrust_way", "7"}, {"fund_account", "10001"}, {"ar_type", "0"}});
  ASSERT_EQ(a.errorNo, 0);
  ASSERT_EQ(a.sets.size(), 1u);
  const auto& d = a.sets[0];
  ASSERT_EQ(d.rows.size(), 4u);
  EXPECT_EQ(d.Text(0, "ar_server"), "127.0.0.1:1");
  EXPECT_EQ(d.Text(0, "ssl_version"), "");
  EXPECT_EQ(d.Text(2, "ar_server"), "127.0.0.1:3");
  EXPECT_EQ(d.Text(2, "ssl_version"), "gergmssl");
  EXPECT_EQ(d.Text(2, "sks_server"), "127.0.0.1:9");
  EXPECT_EQ(d.Text(2, "check_server_cert"), "1");
  EXPECT_EQ(d.Text(3, "check_server_cert"), "0");
  EXPECT_NE(d.Text(2, "ar_name"), d.Text(3, "ar_name"));
}

// Talks to the front over a bare socket, because a message whose lengths do not add up has to be
// built by hand.
TEST_F(UfxFront, ABrokenMessageDropsTheConnection) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(front_->ports().ufx));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  sim::HelloRecord hello{};
  std::memcpy(hello.magic, sim::kHelloMagic, sizeof hello.magic);
  hello.kind = static_cast<uint8_t>(sim::SessionKind::T2Quote);
  // The hello record goes first to open the session as a T2 one. The broken frame follows in the
  // same buffer, so both leave in one send.
  std::vector<uint8_t> out = sim::EncodeFrame(sim::Msg::Hello, 0, true, nullptr, &hello, sizeof hello);
  // Lengths that claim more content than the record holds.
  std::vector<uint8_t> bad(40, 0);
  // The record is 40 bytes in all, so after offset 36 there is no room for the 200 bytes this
  // length claims.
  bad[36] = 200;
  const auto frame = sim::EncodeFrame(sim::Msg::T2Variable, 1, true, nullptr, bad.data(), bad.size());
  out.insert(out.end(), frame.begin(), frame.end());
  ASSERT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
  // Keeps the test from hanging if the front leaves the connection open. recv then gives -1 after
  // 20 seconds, while an orderly close gives 0, and the check after the loop tells them apart.
  timeval tv{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  uint8_t buf[256];
  ssize_t n;
  size_t total = 0;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) total += static_cast<size_t>(n);
  EXPECT_EQ(n, 0) << "the front should close the connection";
  // Exactly one frame header, so the front sent one frame without a body and no answer to the
  // broken message.
  EXPECT_EQ(total, sizeof(sim::FrameHeader));  // FrontReady, then nothing
  ::close(fd);
}

TEST_F(UfxFront, CloseAndDropCallOnCloseOnTheLinkThread) {
  // Close from another thread: OnClose came on the link thread before Close returned.
  {
    auto c = Connect();
    // The login answer sets callbackThread_, which the comparison below needs; without a received
    // message there would be no link thread to compare with.
    ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
    c->connection_->Close();
    std::lock_guard<std::mutex> g(c->mutex_);
    // Checked without waiting, since OnClose must have run by the time Close returns.
    EXPECT_EQ(c->closes_, 1);
    EXPECT_EQ(c->closeThread_, c->callbackThread_);
    EXPECT_NE(c->closeThread_, std::this_thread::get_id());
  }
  // Close inside a callback: OnClose at once on the same thread.
  {
    auto c = Connect();
    // Set before the request goes out, so the callback is sure to see it. The request is sent with
    // Send because the test waits for the close and not for the answer.
    c->closeInside_ = 331100;
    c->Send(331100, Login("10001"));
    ASSERT_TRUE(c->WaitClosed());
    std::lock_guard<std::mutex> g(c->mutex_);
    EXPECT_EQ(c->closes_, 1);
    EXPECT_EQ(c->closeThread_, c->callbackThread_);
  }
  // drop: the front closes the session and the stand-in reports it once.
  auto c = Connect();
  ASSERT_EQ(c->Ask(331100, Login("10001")).errorNo, 0);
  ASSERT_EQ(front_->Control("drop 10001").rfind("OK", 0), 0u);
  ASSERT_TRUE(c->WaitClosed());
  // The front has already ended this connection, so closing it again must not call OnClose a
  // second time; the count stays at 1.
  c->connection_->Close();
  std::lock_guard<std::mutex> g(c->mutex_);
  EXPECT_EQ(c->closes_, 1);
}

TEST_F(UfxFront, StandInScriptsCreatesAndTestsSites) {
  // Commas separate the results of successive create calls, slashes the code, the last error and
  // its text. For "-74/-10013" the two numbers differ; with only "-78", or with 0 in second place,
  // the last error is expected to equal the code. After the fourth entry a create succeeds again,
  // as the fifth case checks.
  setenv("SIM_T2_CREATE_FAULTS", "-78,0,-74/-10013,-1/0/cert expired", 1);
  struct Want {
    int code, last;
    std::string text;
  };
  for (const Want& w : {Want{-78, -78, ""}, Want{0, 0, ""}, Want{-74, -10013, ""}, Want{-1, -1, "cert expired"},
                        Want{0, 0, ""}}) {
    // Serves only as the callback object. Its own Connect is not called, so its pointers stay null
    // and its destructor releases nothing.
    Client c(lib_);
    CWrapperConfigInterface* config = lib_.config();
    CWrapperConnectionInterface* conn = lib_.connection(config);
    // Each round makes a new connection, yet the script moves on by one entry, so the position in
    // it is kept outside the connection.
    EXPECT_EQ(conn->CreateForGm(&c), w.code);
    if (w.code != 0) {
      EXPECT_EQ(conn->GetLastError(), w.last);
      char text[16];
      // Passes the size of the buffer in. With 16 bytes at most 15 characters and the terminator
      // fit, which is why the expected text is cut at 15; "cert expired" has 12 and comes whole.
      int length = sizeof text;
      EXPECT_EQ(conn->GetLastErrorText(w.code, 0, text, &length), w.last);
      EXPECT_EQ(std::string(text), w.text.substr(0, 15));
    }
    conn->Release();
    config->Release();
  }
  // Removed before the next connection is made. The loop uses only EXPECT, so a failed check there
  // cannot return early and leave the variable set for later tests.
  unsetenv("SIM_T2_CREATE_FAULTS");

  auto c = Connect();
  // Start at -1 so that a call which returns 0 without filling in the time is caught by the check
  // below.
  int ms = -1, score = -1;
  EXPECT_EQ(c->connection_->SpeedTest("127.0.0.1", front_->ports().ufx, 5000, &ms, &score), 0);
  EXPECT_GE(ms, 0);
  // The score falls by one for each millisecond and stops at 1: 20 ms give 980, and 1500 ms would
  // give 1.
  EXPECT_EQ(score, std::max(1, 1000 - ms));
  EXPECT_NE(c->connection_->SpeedTest("127.0.0.1", 1, 1000, &ms, &score), 0);
  EXPECT_EQ(std::string(c->connection_->GetLocalAddress()).rfind("127.0.0.1:", 0), 0u);
  const std::string mac = c->connection_->GetHardwareAddress();
  // Twelve uppercase hex digits without separators, that is, the six bytes of a hardware address.
  EXPECT_EQ(mac.size(), 12u);
  EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos) << mac;
}

TEST_F(UfxFront, GmConnectionsAreTlsToTheTlsPortAndVerifiedWhenAsked) {
  {
    // Asked to verify without a certificate to verify against: no connection.
    unsetenv("SIMFRONT_CA_FILE");
    Client c(lib_);
    // The variable is removed first because the environment of the test run might carry one. With
    // the check on and no certificate to check against, connecting has to fail.
    EXPECT_FALSE(c.Connect(front_->ports().tls, true, "1"));
  }
  // The front's own certificate serves as the one to verify against, so the connection with the
  // check on can succeed. The loop then shows that the same port also works with the check off.
  setenv("SIMFRONT_CA_FILE", front_->ports().cert.c_str(), 1);
  for (const char* check : {"1", "0"}) {
    auto c = std::make_unique<Client>(lib_);
    ASSERT_TRUE(c->Connect(front_->ports().tls, true, check)) << check;
    // A login over the link shows that messages pass in both directions, not only that the
    // connection was set up.
    EXPECT_EQ(c->Ask(331100, Login("10001")).errorNo, 0) << check;
  }
  unsetenv("SIMFRONT_CA_FILE");
}

}  // namespace
