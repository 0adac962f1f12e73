// A real ServiceHost with the real NativeGateway, AccessGateway, LogServer
// and the broker gateway plug-ins built here (CTP, the UFX builds), a simfront
// process behind the broker library stand-ins, and the test as the client on
// the real pipes. The sites are the shipped AccessGateway.pub's, pointed at
// this simfront's ports (its CTP front's and its UFX front's).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <platform/Pipe.h>
#include <platform/Process.h>

#include "SimFrontProcess.h"
#include "TestSupport.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace gatewayhost {

namespace fs = std::filesystem;
using servicehost::test::IdOf;
using servicehost::test::MakeFrame;
using servicehost::test::ReplyPipe;

constexpr std::uint32_t kAnswers = 1, kNotices = 2, kOrderAnswers = 4;
constexpr std::uint8_t kReadyState = 8, kDisconnectedState = 10;

// The body of a notice frame as its record (zeroed when the frame is short).
template <class Record>
Record BodyAs(const std::vector<std::uint8_t>& frame) {
  Record record{};
  if (frame.size() >= 31 + sizeof record) std::memcpy(&record, frame.data() + 31, sizeof record);
  return record;
}

// The error code at byte 209 of a login-state notice.
inline std::int32_t StateError(const std::vector<std::uint8_t>& frame) {
  std::int32_t error = 0;
  if (frame.size() >= 31 + 213) std::memcpy(&error, frame.data() + 31 + 209, sizeof error);
  return error;
}

class GatewayHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    ::setenv("KORVANE_GATEWAY_WATCHDOG_MS", "5000", 1);
    std::string error;
    sim = std::make_unique<simtest::SimFrontProcess>("", simArgs);
    ASSERT_TRUE(sim->Start(&error)) << error;
    pipes = servicehost::test::UsePrivatePipeFolder();
    root = servicehost::test::MakeTempFolder("gatewayhost");
    server = servicehost::test::InstallServer(root);
    pid = static_cast<std::uint32_t>(::getpid());
    for (const char* name : {"TradeLedger", "SettingsStore", "PriceWatch", "SharedServices"})
      servicehost::test::InstallPlugin(server, TRADE_FAKE_PLUGINS, name);
    for (const char* name : {"MarketFeed", "QuoteHub"})
      servicehost::test::InstallPlugin(server, SERVICEHOST_FAKE_PLUGINS, name);
    for (const char* name : {"AccessGateway", "LogServer", "NativeGateway"})
      servicehost::test::InstallPlugin(server, std::string(KORVANE_DIST) + "/server/plugins", name);
    // The gateways with their broker library stand-ins.
    for (const char* gateway : {"CtpEtfGateway", "CtpV6Gateway", "HundsunGateway", "UfxEtfGateway"})
      if (fs::exists((std::string(KORVANE_DIST) + "/server/plugins/") + gateway))
        fs::copy((std::string(KORVANE_DIST) + "/server/plugins/") + gateway, server + "/plugins/" + gateway,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The shipped sites, every one pointed at this simfront.
    fs::create_directories(server + "/config/AccessGateway");
    std::ifstream shipped(std::string(KORVANE_SOURCE_DIR) + "/shell/config/AccessGateway/AccessGateway.pub", std::ios::binary);
    std::stringstream sites;
    sites << shipped.rdbuf();
    ASSERT_NE(sites.str().find("[Site.1]"), std::string::npos);
    std::string text = sites.str();
    const std::string shippedPort = "\nPort=41205";
    for (std::size_t at = text.find(shippedPort); at != std::string::npos; at = text.find(shippedPort, at + 1))
      text.replace(at, shippedPort.size(), "\nPort=" + std::to_string(sim->ports().front));
    const std::string shippedUfxPort = "\nPort=41213";
    for (std::size_t at = text.find(shippedUfxPort); at != std::string::npos; at = text.find(shippedUfxPort, at + 1))
      text.replace(at, shippedUfxPort.size(), "\nPort=" + std::to_string(sim->ports().ufx));
    std::ofstream(server + "/config/AccessGateway/AccessGateway.pub", std::ios::binary) << text;
    fs::create_directories(server + "/config/tradeapi");
    for (const char* prefix : {"tradeapi", "ctpetfgateway", "ctpclassicgateway", "hundsungateway"})
      for (const char* lang : {"chs", "cht", "enu"}) {
        const std::string file = std::string(prefix) + ".errormap." + lang + ".pub";
        if (fs::exists(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file))
          fs::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file,
                        server + "/config/tradeapi/" + file);
      }
    answers = std::make_unique<ReplyPipe>(server, pid, kAnswers);
    notices = std::make_unique<ReplyPipe>(server, pid, kNotices);
    orderAnswers = std::make_unique<ReplyPipe>(server, pid, kOrderAnswers);
    host = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
    ASSERT_TRUE(host) << error;
    manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", 20000, &error);
    ASSERT_TRUE(manager) << error;
    std::vector<std::uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    const std::uint16_t language = 1033;
    std::memcpy(access.data() + 21, &language, 2);
    Send(0x0001, 'A', access);
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0002);
    Send(0x0006, 'A', {'T', kNotices, 0, 0, 0});
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0007);
  }

  void TearDown() override {
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(20000);
    sim.reset();
    for (const std::string& folder : leftovers) servicehost::test::RemoveTree(folder);
    servicehost::test::RemoveTree(root);
    servicehost::test::RemoveTree(pipes);
  }

  template <class Record>
  void SendRecord(std::uint16_t id, const Record& record) {
    std::vector<std::uint8_t> body(sizeof record);
    std::memcpy(body.data(), &record, sizeof record);
    Send(id, 'T', body, static_cast<std::uint16_t>(sizeof record));
  }
  void Send(std::uint16_t id, char kind, const std::vector<std::uint8_t>& body, std::uint16_t recordSize = 0) {
    const auto frame = MakeFrame({.kind = kind, .id = id, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                                  .recordSize = recordSize != 0 ? recordSize : static_cast<std::uint16_t>(body.size()),
                                  .recordCount = 1, .body = body});
    ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size()));
  }
  // The first frame of that id on the pipe (others skipped); empty on timeout.
  static std::vector<std::uint8_t> Next(ReplyPipe& pipe, std::uint16_t id) {
    for (;;) {
      auto frame = pipe.ReadFrame();
      if (frame.empty() || IdOf(frame) == id) return frame;
    }
  }

  // Sends the login of the user at the site (with the client's app id when
  // one is given); the open answer's result.
  std::int32_t SendLogin(const char* siteAddrNo, const char* userNo, const std::string& password,
                         const char* appId = "") {
    korvane::TTradeLoginReq login{};
    std::snprintf(login.AppId, sizeof login.AppId, "%s", appId);
    std::snprintf(login.CompanyNo, sizeof login.CompanyNo, "SIM");
    std::snprintf(login.SiteAddrNo, sizeof login.SiteAddrNo, "%s", siteAddrNo);
    std::snprintf(login.UserNo, sizeof login.UserNo, "%s", userNo);
    for (std::size_t i = 0; i < password.size() && i + 1 < sizeof login.Password; ++i)
      login.Password[i] = static_cast<char>(password[i] + 128);
    login.LoginFlag = 'N';
    SendRecord(0x3000, login);
    auto opened = Next(*answers, 0x3001);
    if (opened.empty()) return -1000;
    std::int32_t result = -1;
    std::memcpy(&result, opened.data() + 31 + 21, sizeof result);
    return result;
  }

  // Every notice read so far stays here, so that a wait for one kind loses
  // none of the others. Await scans from `from` and reads on until a frame
  // of that id passes the check; its index, or -1 after the wait.
  int Await(std::uint16_t id, const std::function<bool(const std::vector<std::uint8_t>&)>& check,
            std::size_t from = 0, int waitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (std::size_t i = from;; ++i) {
      while (i >= seen.size()) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        if (left <= 0) return -1;
        auto frame = notices->ReadFrame(left);
        if (frame.empty()) return -1;
        seen.push_back(std::move(frame));
      }
      if (IdOf(seen[i]) == id && check(seen[i])) return static_cast<int>(i);
    }
  }
  std::size_t Mark() const { return seen.size(); }

  // Login states from `from` on up to ready; the states in order, and the
  // ready one's record. An error state fails the test.
  ::testing::AssertionResult AwaitReady(std::size_t from, korvane::TLoginInfo* ready,
                                        std::vector<int>* states = nullptr) {
    for (std::size_t i = from;;) {
      const int at = Await(0x3006, [](const std::vector<std::uint8_t>&) { return true; }, i);
      if (at < 0) return ::testing::AssertionFailure() << "no ready state";
      const auto info = BodyAs<korvane::TLoginInfo>(seen[at]);
      if (states != nullptr) states->push_back(info.LoginState);
      if (StateError(seen[at]) != 0)
        return ::testing::AssertionFailure() << "state " << int(info.LoginState) << " error " << StateError(seen[at])
                                             << ": " << reinterpret_cast<const char*>(seen[at].data() + 31 + 213);
      if (info.LoginState == kReadyState) {
        if (ready != nullptr) *ready = info;
        return ::testing::AssertionSuccess();
      }
      i = static_cast<std::size_t>(at) + 1;
    }
  }

  // Waits for a state notice of the exchange and checks that it was stamped
  // at this machine's clock between `since` and now (a counter's own clock
  // may run on its simulated day).
  void ExpectStateStampedSince(const std::string& exchange, std::time_t since) {
    const int at = Await(0x3082, [&](const std::vector<std::uint8_t>& f) {
      return std::string(BodyAs<korvane::TExchangeStateData>(f).ExchangeNo) == exchange;
    });
    ASSERT_GE(at, 0) << "no state of " << exchange;
    const auto state = BodyAs<korvane::TExchangeStateData>(seen[at]);
    std::tm stamp{};
    ASSERT_NE(strptime(state.StateTime, "%Y-%m-%d %H:%M:%S", &stamp), nullptr) << state.StateTime;
    stamp.tm_isdst = -1;
    const std::time_t when = std::mktime(&stamp);
    EXPECT_GE(when, since - 1) << exchange << " " << state.StateTime;
    EXPECT_LE(when, std::time(nullptr) + 1) << exchange << " " << state.StateTime;
  }

  // Sends an order; its id from the insert answer (0 when none came).
  std::int32_t Insert(const korvane::TOrderInsertReq& order) {
    SendRecord(0x3032, order);
    auto sent = Next(*orderAnswers, 0x3033);
    std::int32_t orderId = 0;
    if (sent.size() >= 31u + 4u) std::memcpy(&orderId, sent.data() + 31, sizeof orderId);
    return orderId;
  }
  // The first order notice of that order from `from` on that passes the check.
  int AwaitOrder(std::int32_t orderId, const std::function<bool(const korvane::TOrderData&)>& check,
                 std::size_t from = 0, korvane::TOrderData* out = nullptr) {
    const int at = Await(
        0x3042,
        [&](const std::vector<std::uint8_t>& f) {
          const auto data = BodyAs<korvane::TOrderData>(f);
          return data.OrderId == orderId && check(data);
        },
        from);
    if (at >= 0 && out != nullptr) *out = BodyAs<korvane::TOrderData>(seen[at]);
    return at;
  }
  // The same for the first notice in one of the states.
  int AwaitOrder(std::int32_t orderId, const std::string& states, std::size_t from = 0,
                 korvane::TOrderData* out = nullptr) {
    return AwaitOrder(
        orderId, [&](const korvane::TOrderData& d) { return states.find(d.OrderState) != std::string::npos; }, from,
        out);
  }

  std::unique_ptr<simtest::SimFrontProcess> sim;
  std::vector<std::string> simArgs;  // simfront's further options, set before SetUp
  std::string pipes, root, server;
  std::uint32_t pid = 0, sequence = 10;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::unique_ptr<ReplyPipe> answers, notices, orderAnswers;
  std::vector<std::vector<std::uint8_t>> seen;
  std::vector<std::string> leftovers;  // folders removed once simfront has ended
};

}  // namespace gatewayhost
