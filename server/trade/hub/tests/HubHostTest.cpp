// NativeGateway inside a real ServiceHost, this test as the client on the
// real pipes of a test installation, the shared fake adapter scripted over
// its control socket, the AccessGateway stand-in and LogServer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <platform/Pipe.h>
#include <platform/Process.h>

#include "HubSupport.h"
#include "TestSupport.h"
#include "korvane/RawTradeApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace korvane::hub::hosttest {
namespace {

namespace fs = std::filesystem;
using servicehost::test::HeaderOf;
using servicehost::test::IdOf;
using servicehost::test::MakeFrame;
using servicehost::test::ReplyPipe;

constexpr int kWaitMs = 20000;
// Numbers of this client's two reply pipes. Answers to its requests come on the first, and pushes
// on the second once Start has registered it.
constexpr std::uint32_t kAnswers = 1, kNotices = 2;

// Each test gets its own host process, installation folder and pipe folder. Requests go out
// through the manager pipe, and answers and pushes come back on two separate reply pipes. A test
// can therefore wait for a push without losing an answer, and the other way round. The fake
// adapter is driven past the hub, over its own socket.
class HubHost : public ::testing::Test {
 protected:
  void SetUp() override {
    pipes = servicehost::test::UsePrivatePipeFolder();
    root = servicehost::test::MakeTempFolder("hubhost");
    server = servicehost::test::InstallServer(root);
    // The process id names the reply pipes and is repeated in each frame, so the host can tell
    // which client to answer.
    pid = static_cast<std::uint32_t>(::getpid());
    ::setenv("KORVANE_FAKE_GATEWAY_DIR", root.c_str(), 1);
    auto install = [&](const std::string& from, const char* name) {
      servicehost::test::InstallPlugin(server, from, name);
    };
    // Read here rather than in a constructor, so a derived fixture can still choose another source
    // while it is being constructed.
    install(ledgerFrom, "TradeLedger");
    for (const char* name : {"SettingsStore", "PriceWatch", "SharedServices"}) install(TRADE_FAKE_PLUGINS, name);
    for (const char* name : {"MarketFeed", "QuoteHub"}) install(SERVICEHOST_FAKE_PLUGINS, name);
    for (const char* name : {"AccessGateway", "LogServer", "NativeGateway"}) install(std::string(KORVANE_DIST) + "/server/plugins", name);
    for (const char* name : {"CtpTestGateway", "DolveGateway"}) install(FAKE_GATEWAYS, name);
    fs::create_directories(server + "/config/AccessGateway");
    // Address, both ports and the adapter name must match the arguments that the tests give
    // SessionSign. Otherwise the sign they expect would differ from the hub's.
    std::ofstream(server + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n"
        << "[Site.1]\nCompanyNo=0001\nSiteAddrNo=S1\nTradeApi=CtpTestGateway\nAddress=127.0.0.1\nPort=41205\nPort2=1\n"
        << "SiteAuth=site-auth\n";
    fs::create_directories(server + "/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      const std::string file = std::string("tradeapi.errormap.") + lang + ".pub";
      fs::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file, server + "/config/tradeapi/" + file);
    }
    // Comes last because the plug-ins and configuration have to be on disk before the host process
    // starts.
    Start();
  }

  void TearDown() override {
    if (control >= 0) ::close(control);
    // The host is stopped and waited for before its folders are removed, so it can't use or write
    // files in them during the removal. The pointer is null when the spawn failed.
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(kWaitMs);
    ::unsetenv("KORVANE_FAKE_GATEWAY_DIR");
    servicehost::test::RemoveTree(root);
    servicehost::test::RemoveTree(pipes);
  }

  void Start() {
    // The reply pipes exist before the first request goes out, so the host has somewhere to write
    // its answer.
    answers = std::make_unique<ReplyPipe>(server, pid, kAnswers);
    notices = std::make_unique<ReplyPipe>(server, pid, kNotices);
    std::string error;
    host = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
    ASSERT_TRUE(host) << error;
    // The pipe name is built from the installation path, which keeps hosts of different tests
    // apart. The process has only just been spawned, so the connect gets the full waiting time.
    manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
    ASSERT_TRUE(manager) << error;
    std::vector<std::uint8_t> access(24, 0);
    // The access record has 24 bytes: 12 of text at the start, zeros up to byte 20, and the
    // language number in bytes 21 and 22.
    std::memcpy(access.data(), "korvane v9.5", 12);
    const std::uint16_t language = 1033;
    std::memcpy(access.data() + 21, &language, 2);
    Send(MakeFrame({.kind = 'A', .id = 0x0001, .sequence = 1, .pid = pid, .channel = kAnswers, .recordSize = 24,
                    .recordCount = 1, .body = access}));
    const auto answer = answers->ReadFrame();
    ASSERT_EQ(IdOf(answer), 0x0002);
    // Asks for pushes of kind 'T' on the second channel. It is sent only after the access answer
    // 0x0002 has arrived, and its own answer is awaited too, so no test starts before pushes can
    // reach it.
    std::vector<std::uint8_t> regs = {'T', kNotices, 0, 0, 0};
    Send(MakeFrame({.kind = 'A', .id = 0x0006, .sequence = 2, .pid = pid, .channel = kAnswers, .recordSize = 5,
                    .recordCount = 1, .body = regs}));
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0007);
  }

  // The assertion ends only this function, not the test. A failed write therefore shows up as a
  // recorded failure, and then usually as a missing answer.
  void Send(const std::vector<std::uint8_t>& frame) { ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size())); }

  // 0x3000: open through the access service's site; the answer's result.
  int Open(const char* user) {
    TTradeLoginReq req{};
    std::snprintf(req.CompanyNo, sizeof req.CompanyNo, "0001");
    std::snprintf(req.SiteAddrNo, sizeof req.SiteAddrNo, "S1");
    std::snprintf(req.UserNo, sizeof req.UserNo, "%s", user);
    const std::string password = "pw-123";
    // The password goes out in the client's form, each byte raised by 128: 'p' is 112 and becomes
    // 240. The terminating zero comes from the zeroed record and is not shifted.
    for (std::size_t i = 0; i < password.size(); ++i) req.Password[i] = static_cast<char>(password[i] + 128);
    req.LoginFlag = 'N';
    std::vector<std::uint8_t> body(sizeof req);
    std::memcpy(body.data(), &req, sizeof req);
    Send(MakeFrame({.kind = 'T', .id = 0x3000, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = static_cast<std::uint16_t>(sizeof req), .recordCount = 1, .body = body}));
    for (;;) {
      const auto frame = answers->ReadFrame();
      // An empty frame means that no answer came, and -999 stands for that. Frames with other ids
      // are dropped until the answer to the open arrives.
      if (frame.empty()) return -999;
      if (IdOf(frame) != 0x3001) continue;
      std::int32_t result = 0;
      // The result follows 21 bytes into the record, behind the 31-byte frame head, so it starts
      // at byte 52. It is copied out because that position need not suit an aligned 32-bit read.
      std::memcpy(&result, frame.data() + 31 + 21, 4);
      return result;
    }
  }

  // One command to the fake adapter plug-in over its control socket.
  std::string Cmd(const std::string& line) {
    // Connects on the first command and keeps the connection for the rest of the test. The socket
    // may not exist yet at that point, so the connect is repeated every 10 ms until the time is
    // up. Each attempt uses a new socket, since one whose connect failed can't be relied on for
    // another try.
    if (control < 0) {
      const std::string path = root + "/CtpTestGateway.sock";
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (control < 0 && std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
          control = fd;
        } else {
          ::close(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (control < 0) return "no control socket";
    }
    const std::string out = line + "\n";
    if (::write(control, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return "write failed";
    std::string reply;
    char c;
    // A reply ends with a line holding a single dot, so "ok\n.\n" comes back as "ok". Reading one
    // byte at a time makes sure that nothing of a later reply is taken. If the connection closes
    // early, the part read so far is returned.
    while (reply.size() < 3 || reply.compare(reply.size() - 3, 3, "\n.\n") != 0) {
      if (::read(control, &c, 1) != 1) return reply;
      reply += c;
    }
    return reply.substr(0, reply.size() - 3);
  }

  // The next login-state notice (0x3006) on the trade channel.
  std::vector<std::uint8_t> NextLoginState() {
    // Pushes of other kinds are dropped on the way, so a test that needs one of them must read it
    // before calling this. An empty result means that no notice came.
    for (;;) {
      auto frame = notices->ReadFrame();
      if (frame.empty() || IdOf(frame) == 0x3006) return frame;
    }
  }

  std::string pipes, root, server;
  // Where TradeLedger comes from: its fake unless a fixture names the real one.
  std::string ledgerFrom = TRADE_FAKE_PLUGINS;
  std::uint32_t pid = 0, sequence = 10;
  int control = -1;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::unique_ptr<ReplyPipe> answers, notices;
};

TEST_F(HubHost, OpenReachesTheAdapterAndItsLoginReachesTheClient) {
  ASSERT_EQ(Open("u1"), 0);
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  const std::string trace = Cmd("trace");
  // The trace shows the password in plain form, so the shift applied in Open was undone before the
  // adapter got it. The number 1 is the adapter that later commands address.
  EXPECT_NE(trace.find("#1 Open u1 " + sign + " api=CtpTestGateway pass=pw-123"), std::string::npos) << trace;
  // Sent while the adapter has not yet answered the first login, so the hub reports the session as
  // pending.
  EXPECT_EQ(Open("u1"), kHubPending);  // a second open within the guard
  EXPECT_EQ(Cmd("login 1 0"), "ok");
  const auto state = NextLoginState();
  ASSERT_FALSE(state.empty());
  const std::int32_t error = HeaderOf(state).ErrorCode;
  EXPECT_EQ(error, 0);
}

// The broker refuses the password: the adapter's login answer carries its
// code and text, and the client's login-state notice must too, with the
// login not logged in.
TEST_F(HubHost, ARefusedLoginReachesTheClientWithTheBrokersCodeAndText) {
  ASSERT_EQ(Open("u1"), 0);
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  ASSERT_EQ(Cmd("connect 1"), "ok");
  // The connection produces a login-state notice of its own. It has to be read here, or the next
  // call would take it for the refusal.
  const auto connected = NextLoginState();
  ASSERT_FALSE(connected.empty());
  // Byte 115 of the record is the login state: 0 after the connection, and 2 after the refusals
  // below.
  EXPECT_EQ(connected[31 + 115], 0);
  TLogin refused{};
  std::snprintf(refused.UserNo, sizeof refused.UserNo, "u1");
  std::snprintf(refused.Sign, sizeof refused.Sign, "%s", sign.c_str());
  std::snprintf(refused.TradeApi, sizeof refused.TradeApi, "CtpTestGateway");
  refused.LoginOk = 'N';
  refused.ErrorCode = 3;
  std::snprintf(refused.ErrorText, sizeof refused.ErrorText, "CTP:invalid login");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&refused);
  std::string hex;
  for (std::size_t i = 0; i < sizeof refused; ++i) hex += FormatText("%02x", bytes[i]);
  // Sends the record as event 5 of adapter 1: its size, 'Y', the error 3, then its bytes in hex.
  // The error is given twice, in the command and in the record.
  ASSERT_EQ(Cmd("raw 1 5 " + std::to_string(sizeof refused) + " Y 3 " + hex), "ok");
  const auto state = NextLoginState();
  // The length is checked first, because the copies and reads below rely on a complete record.
  ASSERT_GE(state.size(), 31 + sizeof(TLoginInfo));
  TLoginInfo info;
  std::memcpy(&info, state.data() + 31, sizeof info);
  EXPECT_EQ(std::string(info.UserNo), "u1");
  EXPECT_EQ(info.LoginState, 2);
  EXPECT_EQ(info.IsLoginOk, 0);
  std::int32_t error = 0;
  // The code takes bytes 209 to 212 of the record, and the text follows at 213. Copying avoids an
  // unaligned read.
  std::memcpy(&error, state.data() + 31 + 209, sizeof error);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data() + 31 + 213)), "CTP:invalid login");
  // The fake adapter's own answer form (no text) gives the same code.
  ASSERT_EQ(Cmd("login 1 3"), "ok");
  const auto again = NextLoginState();
  ASSERT_GE(again.size(), 31 + sizeof(TLoginInfo));
  std::memcpy(&error, again.data() + 31 + 209, sizeof error);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(again[31 + 115], 2);
}

// Sends each event code from 0 to 255 in four sizes, once with bytes and once without, 2048
// commands in all. Afterwards a login must still go through and the host process must still be
// running.
TEST_F(HubHost, MalformedEventsLeaveTheHubServing) {
  ASSERT_EQ(Open("u1"), 0);
  for (int code = 0; code < 256; ++code) {
    for (int size : {0, 1, 64, 1653}) {
      std::string hex;
      // Fills the record with a repeatable pattern, so a failure can be run again with the same
      // bytes. For code 10 and byte 5 the sum is 310 + 35 = 345, which leaves 89, or hex 59.
      for (int i = 0; i < size; ++i) hex += FormatText("%02x", (code * 31 + i * 7) & 0xFF);
      // These two kinds carry text lengths that the pattern would fill with arbitrary numbers, so
      // only the stated size is sent.
      if (code == 25 || code == 36) hex.clear();  // text lengths have their own cases
      ASSERT_EQ(Cmd("raw 1 " + std::to_string(code) + " " + std::to_string(size) + " Y 0 " + hex), "ok");
      ASSERT_EQ(Cmd("rawnull 1 " + std::to_string(code) + " " + std::to_string(size) + " N 1"), "ok");
    }
  }
  EXPECT_EQ(Cmd("login 1 0"), "ok");
  EXPECT_FALSE(NextLoginState().empty());
  EXPECT_TRUE(host->IsRunning());
}

// ---- lists through the real ServiceHost ----

class HubLists : public HubHost {
 protected:
  // Reports one record as if adapter 1 had sent it. T must be a plain record without pointers,
  // since its memory image is what goes out as hex.
  template <class T>
  std::string Raw(int code, const T& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    std::string hex;
    for (std::size_t i = 0; i < sizeof record; ++i) hex += FormatText("%02x", bytes[i]);
    return Cmd("raw 1 " + std::to_string(code) + " " + std::to_string(sizeof record) + " Y 0 " + hex);
  }
  // A list request and the records of every answer frame up to the last.
  template <class Req>
  std::vector<std::vector<std::uint8_t>> Query(std::uint16_t id, const Req& req) {
    std::vector<std::uint8_t> body(sizeof req);
    std::memcpy(body.data(), &req, sizeof req);
    Send(MakeFrame({.kind = 'T', .id = id, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = static_cast<std::uint16_t>(sizeof req), .recordCount = 1, .body = body}));
    std::vector<std::vector<std::uint8_t>> records;
    for (;;) {
      const auto frame = answers->ReadFrame();
      if (frame.empty()) return records;
      // An answer carries the request's id plus one, so 0x3060 is answered by 0x3061. Anything
      // else on this channel is skipped.
      if (IdOf(frame) != id + 1) continue;
      const TFrameHeader h = HeaderOf(frame);
      for (std::uint16_t i = 0; i < h.RecordCount; ++i) {
        // Records follow the frame head without gaps: record i starts at the head's size plus i
        // times RecordSize. The check below stops at a record that the frame doesn't hold
        // completely.
        const std::size_t at = sizeof(TFrameHeader) + static_cast<std::size_t>(i) * h.RecordSize;
        if (at + h.RecordSize > frame.size()) break;
        records.emplace_back(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + h.RecordSize));
      }
      // A long list arrives in several frames, and zero here marks the last. When no further frame
      // comes, the records collected so far are returned, and the caller's row count shows the
      // loss.
      if (h.MoreFollows == 0) return records;
    }
  }
  // Logs u1's session in; its records are then taken in while it loads.
  std::string LoggedIn() {
    // These are EXPECT checks because a function that returns a value can't use ASSERT. No
    // progress command follows, so the session stays in its loading phase until the test sends
    // one.
    EXPECT_EQ(Open("u1"), 0);
    EXPECT_EQ(Cmd("login 1 0"), "ok");
    return SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  }
  // An empty user leaves UserNo blank, which the close list below treats as every user of the
  // sign.
  TTradeQryReq QueryOf(const char* user, const std::string& sign) {
    TTradeQryReq req{};
    std::snprintf(req.UserNo, sizeof req.UserNo, "%s", user);
    std::snprintf(req.Sign, sizeof req.Sign, "%s", sign.c_str());
    return req;
  }
  template <class T>
  static T As(const std::vector<std::uint8_t>& bytes) {
    // Copies the bytes into a properly aligned value. A short row leaves the rest of the record
    // zero, and a longer one is cut at the record's size.
    T out{};
    std::memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof out));
    return out;
  }
};

TEST_F(HubLists, PositionFundsAndCurrencyListsCarryTheHubsDerivedValues) {
  ASSERT_EQ(Open("u1"), 0);
  ASSERT_EQ(Cmd("login 1 0"), "ok");
  ASSERT_EQ(Cmd("progress 1 26"), "ok");
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  TLegKey leg{};
  std::snprintf(leg.ExchangeNo, sizeof leg.ExchangeNo, "DCE");
  leg.CommodityType = 'F';
  std::snprintf(leg.CommodityNo, sizeof leg.CommodityNo, "m");
  std::snprintf(leg.ContractNo1, sizeof leg.ContractNo1, "2409");
  leg.CallOrPutFlag1 = 'N';
  // The two positions differ only in their number. Contract, direction and hedge are the same, so
  // the hub has to add them up in its totals.
  for (const char* no : {"P1", "P2"}) {
    TPosition p{};
    std::snprintf(p.Sign, sizeof p.Sign, "%s", sign.c_str());
    p.Contract = leg;
    std::snprintf(p.PositionNo, sizeof p.PositionNo, "%s", no);
    std::snprintf(p.UserNo, sizeof p.UserNo, "u1");
    p.Direct = 'B';
    p.Hedge = 'T';
    p.OpenPrice = 100;
    p.PositionQty = 2;
    p.PositionType = 'D';
    ASSERT_EQ(Raw(31, p), "ok");
  }
  for (const char* currency : {"CNY", "USD"}) {
    TUserCurrency c{};
    std::snprintf(c.Sign, sizeof c.Sign, "%s", sign.c_str());
    std::snprintf(c.UserNo, sizeof c.UserNo, "u1");
    std::snprintf(c.CurrencyNo, sizeof c.CurrencyNo, "%s", currency);
    ASSERT_EQ(Raw(18, c), "ok");
  }
  TMoney money{};
  std::snprintf(money.Sign, sizeof money.Sign, "%s", sign.c_str());
  std::snprintf(money.UserNo, sizeof money.UserNo, "u1");
  std::snprintf(money.CurrencyNo, sizeof money.CurrencyNo, "CNY");
  // The deposit is above zero while the equity is zero, which is the case where a plain division
  // would have no finite result.
  money.Deposit = 50;  // equity 0
  ASSERT_EQ(Raw(35, money), "ok");

  struct Case {
    char kind;
    std::size_t rows;
    std::int32_t qty;  // of each row
  } cases[] = {{'D', 2, 2}, {'S', 1, 4}, {'T', 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TPositionQryReq req{};
    std::snprintf(req.Query.UserNo, sizeof req.Query.UserNo, "u1");
    std::snprintf(req.Query.Sign, sizeof req.Query.Sign, "%s", sign.c_str());
    req.PositionKind = c.kind;
    const auto rows = Query(0x3060, req);
    ASSERT_EQ(rows.size(), c.rows);
    for (const auto& row : rows) {
      // The check macros bind their arguments by reference, which a packed field doesn't allow, so
      // the value is copied into a local variable first.
      const std::int32_t qty = As<TPositionData>(row).PositionQty;  // packed: by value
      EXPECT_EQ(qty, c.qty);
    }
    if (c.kind == 'T') {
      const std::int32_t closable = As<TPositionData>(rows[0]).PositionNumber2;
      EXPECT_EQ(closable, 4);  // nothing working against it
    }
  }
  TMoneyQryReq funds{};
  std::snprintf(funds.UserNo, sizeof funds.UserNo, "u1");
  std::snprintf(funds.Sign, sizeof funds.Sign, "%s", sign.c_str());
  std::snprintf(funds.Currency, sizeof funds.Currency, "CNY");
  const auto moneyRows = Query(0x3020, funds);
  ASSERT_EQ(moneyRows.size(), 1u);
  const double riskRate = As<TMoneyData>(moneyRows[0]).RiskRate;  // packed: by value
  // The expected number is the largest finite double, which the hub gives as the risk rate when
  // there is a deposit but no equity.
  EXPECT_EQ(riskRate, 1.7976931348623157e308);

  TTradeQryReq currencies{};
  // This request carries the sign in its UserNo field and leaves Sign empty, unlike the other list
  // requests in this test.
  std::snprintf(currencies.UserNo, sizeof currencies.UserNo, "%s", sign.c_str());  // the login's sign
  const auto currencyRows = Query(0x3160, currencies);
  ASSERT_EQ(currencyRows.size(), 2u);
  std::set<std::string> seen;
  // FieldText only views the row that As returned. That row lives until the end of the statement,
  // by which time insert has made its own copy.
  for (const auto& row : currencyRows) seen.insert(FieldText(As<TCurrencyRow>(row).Currency, 21).data());
  // Comparing sets leaves the order of the rows open.
  EXPECT_EQ(seen, (std::set<std::string>{"CNY", "USD"}));
}

// Funds the adapter reports reach the client as 0x3022 pushes carrying what
// the hub derived (the risk rate, the net profit), one push per report.
TEST_F(HubLists, FundsPushesCarryTheHubsDerivedValues) {
  ASSERT_EQ(Open("u1"), 0);
  ASSERT_EQ(Cmd("login 1 0"), "ok");
  ASSERT_EQ(Cmd("progress 1 26"), "ok");
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  struct Case {
    double deposit, frozen, equity;
    double riskRate;
  } cases[] = {{300, 100, 1000, 0.4}, {500, 0, 1000, 0.5}, {50, 0, 0, 1.7976931348623157e308}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deposit);
    TMoney money{};
    std::snprintf(money.Sign, sizeof money.Sign, "%s", sign.c_str());
    std::snprintf(money.UserNo, sizeof money.UserNo, "u1");
    std::snprintf(money.CurrencyNo, sizeof money.CurrencyNo, "USD");
    money.Deposit = c.deposit;
    money.FrozenDeposit = c.frozen;
    money.Equity = c.equity;
    money.CoverProfit = 20;
    money.Fee = 5;
    ASSERT_EQ(Raw(35, money), "ok");
    std::vector<std::uint8_t> frame;
    // Each round reads up to the first funds push. A second push for the same report would be read
    // in the next round, whose values differ, and fail there.
    for (;;) {
      frame = notices->ReadFrame();
      if (frame.empty() || IdOf(frame) == 0x3022) break;
    }
    ASSERT_FALSE(frame.empty()) << "no funds push";
    ASSERT_GE(frame.size(), sizeof(TFrameHeader) + sizeof(TMoneyData));
    const TMoneyData pushed = As<TMoneyData>(std::vector<std::uint8_t>(frame.begin() + sizeof(TFrameHeader), frame.end()));
    const double riskRate = pushed.RiskRate, netProfit = pushed.NetProfit, equity = pushed.Equity;  // packed: by value
    EXPECT_EQ(riskRate, c.riskRate);
    // The net profit is the cover profit less the fee, 20 - 5 = 15, in each of the three cases.
    EXPECT_DOUBLE_EQ(netProfit, 15);
    EXPECT_DOUBLE_EQ(equity, c.equity);
    EXPECT_EQ(FieldText(pushed.UserNo, sizeof pushed.UserNo), "u1");
  }
}

// The close, bank-account and bank-transfer lists of the client carry what
// the adapter reported for the user asked about.
TEST_F(HubLists, CloseBankAccountAndBankTransferListsCarryTheAdaptersRecords) {
  const std::string sign = LoggedIn();
  // Here the session is ready before the records arrive, so they reach the hub as live reports and
  // not during loading.
  ASSERT_EQ(Cmd("progress 1 26"), "ok");
  struct Close {
    const char* no;
    const char* user;
    std::int32_t live;
  } closes[] = {{"C1", "u1", 1}, {"C2", "u2", 1}, {"C3", "u1", 0}};
  for (const Close& c : closes) {
    TClose r{};
    std::snprintf(r.Key.Sign, sizeof r.Key.Sign, "%s", sign.c_str());
    std::snprintf(r.Text67, sizeof r.Text67, "%s", c.no);
    std::snprintf(r.UserNo, sizeof r.UserNo, "%s", c.user);
    r.Value169 = c.live;
    ASSERT_EQ(Raw(34, r), "ok");
  }
  // Both accounts share sign, user, bank and currency and differ only in the account number. The
  // hub must not merge them into one.
  for (const char* account : {"6222-1", "6222-2"}) {
    TBankAccount a{};
    std::snprintf(a.Sign, sizeof a.Sign, "%s", sign.c_str());
    std::snprintf(a.UserNo, sizeof a.UserNo, "u1");
    std::snprintf(a.BankNo, sizeof a.BankNo, "B1");
    std::snprintf(a.BankAccount, sizeof a.BankAccount, "%s", account);
    std::snprintf(a.CurrencyNo, sizeof a.CurrencyNo, "CNY");
    ASSERT_EQ(Raw(13, a), "ok");
  }
  for (std::int32_t serial : {7, 8}) {
    TBankTransfer t{};
    std::snprintf(t.Sign, sizeof t.Sign, "%s", sign.c_str());
    std::snprintf(t.UserNo, sizeof t.UserNo, "u1");
    t.TransferSerialNo = serial;
    // The amount is derived from the serial number, 700 for 7 and 800 for 8, so the check below
    // also notices fields taken from the wrong record.
    t.TransferAmount = 100.0 * serial;
    ASSERT_EQ(Raw(15, t), "ok");
  }

  const auto closeRows = Query(0x3070, QueryOf("u1", sign));
  // Only C1 remains: C2 fails on the user and C3 on its zero Value169.
  ASSERT_EQ(closeRows.size(), 1u);
  const TCloseData close = As<TCloseData>(closeRows[0]);
  EXPECT_EQ(FieldText(close.Text0, 21), "C1");
  EXPECT_EQ(FieldText(close.UserNo, 21), "u1");
  // Without a user the query returns C1 and C2. C3 stays out, so its absence above is not due to
  // the user filter.
  EXPECT_EQ(Query(0x3070, QueryOf("", sign)).size(), 2u);

  std::set<std::string> accounts;
  for (const auto& row : Query(0x30C0, QueryOf("u1", sign)))
    accounts.insert(std::string(FieldText(As<TBankAccountData>(row).BankAccount, 51)));
  EXPECT_EQ(accounts, (std::set<std::string>{"6222-1", "6222-2"}));
  // A user without accounts gets an empty list, although the sign is the same.
  EXPECT_TRUE(Query(0x30C0, QueryOf("u2", sign)).empty());

  std::set<std::int32_t> serials;
  for (const auto& row : Query(0x30C6, QueryOf("u1", sign))) {
    const TBankTransferData t = As<TBankTransferData>(row);
    const std::int32_t serial = t.TransferSerialNo;  // packed: by value
    const double amount = t.TransferAmount;
    EXPECT_EQ(amount, 100.0 * serial);
    serials.insert(serial);
  }
  EXPECT_EQ(serials, (std::set<std::int32_t>{7, 8}));
}

// ---- the real TradeLedger over the real hub ----

class HubLedger : public HubLists {
 protected:
  // Runs before SetUp, so the installation receives the built TradeLedger in place of its fake.
  HubLedger() { ledgerFrom = std::string(KORVANE_DIST) + "/server/plugins"; }
  // The record is the kind in byte 0 and the table's name from byte 1, ended by the zeros behind
  // it. The name given here is what Rows and SetParent use later. No answer is awaited.
  void OpenTable(const char* name, std::uint8_t kind) {
    std::vector<std::uint8_t> body(32, 0);
    body[0] = kind;
    std::memcpy(body.data() + 1, name, std::strlen(name));
    Send(MakeFrame({.kind = 'T', .id = 0x4000, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = 32, .recordCount = 1, .body = body}));
  }
  // The child table of one parent record (filter item 14: the parent's id).
  void SetParent(const char* name, double parentId) {
    // A head of 25 bytes and one filter item of 105 make the 130 bytes sent. The head holds the
    // name, which must stay within 20 characters, and the item count at byte 21. The item starts
    // with its number at byte 25, and the parent's id follows at byte 29 as a double.
    std::vector<std::uint8_t> body(25 + 105, 0);
    std::memcpy(body.data(), name, std::strlen(name));
    const std::uint32_t count = 1, item = 14;
    std::memcpy(body.data() + 21, &count, 4);
    std::memcpy(body.data() + 25, &item, 4);
    std::memcpy(body.data() + 29, &parentId, 8);
    Send(MakeFrame({.kind = 'T', .id = 0x4002, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = 130, .recordCount = 1, .body = body}));
  }
  // The rows of a table (after its 33-byte page head) once it holds `want`
  // rows; every query is answered, so nothing waits on time.
  std::vector<std::vector<std::uint8_t>> Rows(std::uint16_t id, const char* name, std::size_t want) {
    std::vector<std::vector<std::uint8_t>> rows;
    // The table fills at a time the test can't see, so it is asked again until it holds enough
    // rows. Waiting for each answer paces the loop without a sleep. After 2000 attempts the last
    // result is returned, and the caller's row count fails.
    for (int attempt = 0; attempt < 2000; ++attempt) {
      std::vector<std::uint8_t> query(30, 0);
      std::memcpy(query.data() + 1, name, std::strlen(name));
      const std::uint32_t count = 50;
      // The requested number of rows sits at byte 26, behind the name that starts at byte 1.
      std::memcpy(query.data() + 26, &count, 4);
      Send(MakeFrame({.kind = 'T', .id = id, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                      .recordSize = 30, .recordCount = 1, .body = query}));
      // Each attempt starts afresh; otherwise rows of earlier answers would be counted again.
      rows.clear();
      for (;;) {
        const auto frame = answers->ReadFrame();
        if (frame.empty()) return rows;
        if (IdOf(frame) != id + 1) continue;
        const TFrameHeader h = HeaderOf(frame);
        std::int32_t n = 0;
        // The page's row count is the last field of its 33-byte head, at bytes 29 to 32. The rows
        // follow directly, each RecordSize bytes long.
        std::memcpy(&n, frame.data() + sizeof(TFrameHeader) + 29, 4);
        for (std::int32_t i = 0; i < n; ++i) {
          const std::size_t at = sizeof(TFrameHeader) + 33 + static_cast<std::size_t>(i) * h.RecordSize;
          if (at + h.RecordSize > frame.size()) break;
          rows.emplace_back(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + h.RecordSize));
        }
        if (h.MoreFollows == 0) break;
      }
      if (rows.size() >= want) return rows;
    }
    return rows;
  }
};

// Records taken in while the login loads reach the ledger only through its
// reload when the login becomes ready: the closes (kind 10), both extension
// families (24, 28) with their child orders (27, 29) and the bank transfers
// (25); the text report names the broker's date of a three-month contract.
TEST_F(HubLedger, ARefreshedLedgerShowsTheRecordsTheAdapterReportedWhileTheLoginLoaded) {
  // The session is logged in but not ready. Everything reported from here to the progress command
  // therefore belongs to the loading phase.
  const std::string sign = LoggedIn();
  TClose close{};
  std::snprintf(close.Key.Sign, sizeof close.Key.Sign, "%s", sign.c_str());
  std::snprintf(close.Text67, sizeof close.Text67, "C1");
  std::snprintf(close.UserNo, sizeof close.UserNo, "u1");
  close.Value169 = 1;
  ASSERT_EQ(Raw(34, close), "ok");
  TBankTransfer transfer{};
  std::snprintf(transfer.Sign, sizeof transfer.Sign, "%s", sign.c_str());
  std::snprintf(transfer.UserNo, sizeof transfer.UserNo, "u1");
  transfer.TransferSerialNo = 7;
  ASSERT_EQ(Raw(15, transfer), "ok");
  // The child orders of the two extension records: K1 is linked to E1 and K2 to P2 by the events
  // below.
  for (const char* no : {"K1", "K2"}) {
    TOrder o{};
    std::snprintf(o.Insert.Sign, sizeof o.Insert.Sign, "%s", sign.c_str());
    std::snprintf(o.Insert.UserNo, sizeof o.Insert.UserNo, "u1");
    std::snprintf(o.OrderNo, sizeof o.OrderNo, "%s", no);
    o.Insert.Direct = 'B';
    o.OrderState = '4';
    ASSERT_EQ(Raw(28, o), "ok");
  }
  TExt1Record e1{};
  std::snprintf(e1.Insert.Text0, sizeof e1.Insert.Text0, "%s", sign.c_str());
  std::snprintf(e1.KeyText, sizeof e1.KeyText, "E1");
  // The record has two keys. The child list refers to it by KeyText "E1", while the ledger's child
  // table is opened with the record id 4.
  e1.Insert.RecordId = 4;
  ASSERT_EQ(Raw(86, e1), "ok");
  std::array<char, kExt1ChildListSize> children{};
  std::memcpy(children.data(), "E1", 2);
  // The list starts with two 21-byte texts, the parent's key and the sign. A 16-bit count follows
  // at byte 42 and the order numbers from byte 44. The sign has at most 20 characters, so a zero
  // remains behind it.
  std::memcpy(children.data() + 21, sign.data(), sign.size());
  const std::uint16_t count = 1;
  std::memcpy(children.data() + 42, &count, 2);
  std::memcpy(children.data() + 44, "K1", 2);
  ASSERT_EQ(Raw(87, children), "ok");
  TExt2Record e2{};
  std::snprintf(e2.Insert.Sign, sizeof e2.Insert.Sign, "%s", sign.c_str());
  e2.RecordId = 9;
  std::snprintf(e2.KeyText, sizeof e2.KeyText, "P2");
  ASSERT_EQ(Raw(92, e2), "ok");
  std::array<char, kExt2ChildSize> child{};
  std::memcpy(child.data(), "P2", 2);
  std::memcpy(child.data() + 21, sign.data(), sign.size());
  // This family reports one child per event, so the order number stands at byte 42, where the
  // other family has its count.
  std::memcpy(child.data() + 42, "K2", 2);
  ASSERT_EQ(Raw(93, child), "ok");
  // A previous position in the three-month contract, and the broker's date
  // for it (kept under the report record's leading text, which is empty).
  TPosition previous{};
  std::snprintf(previous.Sign, sizeof previous.Sign, "%s", sign.c_str());
  std::snprintf(previous.Contract.ExchangeNo, sizeof previous.Contract.ExchangeNo, "LME");
  previous.Contract.CommodityType = 'F';
  std::snprintf(previous.Contract.CommodityNo, sizeof previous.Contract.CommodityNo, "CA");
  std::snprintf(previous.Contract.ContractNo1, sizeof previous.Contract.ContractNo1, "3M");
  previous.Contract.CallOrPutFlag1 = 'N';
  std::snprintf(previous.PositionNo, sizeof previous.PositionNo, "H1");
  std::snprintf(previous.UserNo, sizeof previous.UserNo, "u1");
  previous.Direct = 'B';
  previous.PositionQty = 3;
  ASSERT_EQ(Raw(48, previous), "ok");
  std::array<char, kEvent24Size> threeMonth{};
  std::memcpy(threeMonth.data() + 21, "20270317", 8);
  ASSERT_EQ(Raw(24, threeMonth), "ok");

  // The tables are opened, and the child tables given their parents, before the session becomes
  // ready. They are empty until the reload, so the rows checked below must come from it.
  OpenTable("closes", 10);
  OpenTable("ext1", 24);
  OpenTable("transfers", 25);
  OpenTable("ext2", 28);
  OpenTable("ext1kids", 27);
  OpenTable("ext2kids", 29);
  // These are the record ids set above, 4 for E1 and 9 for P2, not the key texts.
  SetParent("ext1kids", 4);
  SetParent("ext2kids", 9);
  ASSERT_EQ(Cmd("progress 1 26"), "ok");  // ready: the ledger reloads from the hub

  const auto closes = Rows(0x4110, "closes", 1);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(FieldText(As<TCloseData>(closes[0]).Text0, 21), "C1");
  const auto transfers = Rows(0x4144, "transfers", 1);
  ASSERT_EQ(transfers.size(), 1u);
  const std::int32_t serial = As<TBankTransferData>(transfers[0]).TransferSerialNo;  // packed: by value
  EXPECT_EQ(serial, 7);
  const auto ext1 = Rows(0x413A, "ext1", 1);
  ASSERT_EQ(ext1.size(), 1u);
  EXPECT_EQ(FieldText(As<TExt1Data>(ext1[0]).KeyText, 21), "E1");
  const auto ext2 = Rows(0x4147, "ext2", 1);
  ASSERT_EQ(ext2.size(), 1u);
  EXPECT_EQ(FieldText(As<TExt2Data>(ext2[0]).KeyText, 21), "P2");
  struct Kids {
    const char* table;
    const char* orderNo;
  } kids[] = {{"ext1kids", "K1"}, {"ext2kids", "K2"}};
  // Each child table must show only the order linked to its own parent, although both orders
  // belong to the same user and session.
  for (const Kids& k : kids) {
    SCOPED_TRACE(k.table);
    const auto rows = Rows(0x4100, k.table, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(FieldText(As<TOrderData>(rows[0]).OrderNo, sizeof(TOrderData::OrderNo)), k.orderNo);
  }

  const std::string path = root + "/report.txt";
  std::vector<std::uint8_t> body(2070, 0);
  std::memcpy(body.data(), "closes", 6);
  // The table name takes bytes 0 to 20 and the path starts at byte 21. The last byte of the
  // record, 2069, selects the form of the export.
  std::memcpy(body.data() + 21, path.data(), path.size());
  body[2069] = 1;  // the text report
  Send(MakeFrame({.kind = 'T', .id = 0x4210, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                  .recordSize = 2070, .recordCount = 1, .body = body}));
  // The export's own answer is not awaited. Once this query has been answered, the report has been
  // written and can be read.
  Query(0x3122, TTradeQryReq{});  // answered after the export on the same queue
  const std::string report = servicehost::test::ReadFile(path);
  EXPECT_NE(report.find("20270317"), std::string::npos) << report;
  // The date must stand in place of the contract's code, not beside it. The spaces around the code
  // keep the search from matching part of a longer word.
  EXPECT_EQ(report.find(" 3M "), std::string::npos) << report;
}

}  // namespace
}  // namespace korvane::hub::hosttest
