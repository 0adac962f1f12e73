// The logs of a clean start, a login, an exit and a restart of the
// installation as the start command leaves it: the login window first, the
// account logged in from it, page 2 with the account's views left open at
// exit, so that the next start opens those views before ClientLink reaches
// ServiceHost. No log line of ClientLink or ServiceHost reports a fault on
// the way: no write to a pipe that is not open, no table set-up that failed,
// no funds currency missing from a currency list that had not come yet, no
// failed read at exit.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"

namespace cleanlogs {
namespace fs = std::filesystem;

// The installation as shipped: the login window at start, no frame, menu
// command or tool button of the probe's in the windows.
void ShippedStart(e2e::Installation& inst) {
  fs::remove(inst.root() / "config/MainShell/Options.ini");
  ::setenv("KORVANE_PROBE_PLAIN", "1", 1);  // the client inherits it
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of `folder` (GBK, as the texts of this file), named and joined.
std::string Files(const fs::path& folder) {
  std::string all;
  if (!fs::exists(folder)) return all;
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(folder))
    if (f.is_regular_file()) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) all += "---- " + f.filename().string() + "\n" + ReadFile(f);
  return all;
}

// The lines of `text` that hold any of the fault texts.
std::string FaultLines(const std::string& text) {
  static const char* const kFaults[] = {"无效写管道", "表格列设置发送失败", "不在币种列表中", "异步读操作失败",
                                        "连接写管道失败", "读数据管道创建失败"};
  std::string found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const char* fault : kFaults)
      if (line.find(fault) != std::string::npos) {
        found += line + "\n";
        break;
      }
  return found;
}

class CleanLogsChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&ShippedStart); }

  // The login window's password typed and its login button pressed (the
  // edit at (159, 236) of the window, the button at (159, 334)); true once
  // 10001's login is ready and the main window shows.
  bool LogInFromTheWindow(std::size_t since) {
    const std::string window = SingleTradeLoginWindow();
    const std::string edits = e2e::Field(window, "edits");
    EXPECT_EQ(edits.substr(0, edits.find('|')), "10001") << window;
    EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
    EXPECT_EQ(Ask("ld text sim123456", "ld text"), "ld text sent");
    EXPECT_EQ(Ask("ld click 327 349", "ld click"), "ld click sent");
    if (!inst.WaitFor("lk loginstate 10001 ", since, true)) return false;
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && inst.Until("lk loginstate 10001 ").empty()) return false;
      const std::string& line = inst.Seen()[i];
      if (line.rfind("lk loginstate 10001 ", 0) == 0 && line.find(" 8 ") != std::string::npos) break;
    }
    return AskUntil("mainstate", "mainstate", [](const std::string& l) {
             return l.rfind("mainstate shown 1", 0) == 0;
           }).rfind("mainstate shown 1", 0) == 0;
  }
  // A real click on page 2's tab; true once it is the page shown.
  bool ShowPageTwo() {
    std::istringstream captions(Ask("buttons", "buttons"));
    for (std::string c; std::getline(captions, c, '|');)
      if (c.size() > 2 && c.compare(c.size() - 2, 2, " 2") == 0) inst.Send("open " + c);
    return AskUntil("mainstate", "mainstate", [](const std::string& l) {
             return l.find(" page 2") != std::string::npos;
           }).find(" page 2") != std::string::npos;
  }
  // ClientLink's pipe and data logs; ServiceHost's data logs.
  std::string ClientLinkLogs() { return Files(inst.root() / "log/ClientLink"); }
  std::string ServerLogs() { return Files(inst.root() / "server/log/Server"); }
};

TEST_F(CleanLogsChain, AStartALoginAnExitAndARestartLogNoFault) {
  // ---- A clean start: the login window, the login, page 2.
  ASSERT_TRUE(LogInFromTheWindow(0)) << Recent() << inst.Logs();
  ASSERT_TRUE(ShowPageTwo()) << Recent();
  // The ready login is in the data log before the exit.
  for (int i = 0; i < 200 && ClientLinkLogs().find("登录状态 10001 8 1") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

  // ---- The exit: closing the main window ends the client and the server.
  inst.Stop();
  ASSERT_TRUE(inst.ClientEndedItself());
  EXPECT_EQ(FaultLines(ClientLinkLogs()), "") << ClientLinkLogs();
  EXPECT_EQ(FaultLines(ServerLogs()), "") << ServerLogs();

  // ---- The restart: page 2's views open before ClientLink is connected.
  const std::size_t since = inst.Seen().size();
  std::string error;
  ASSERT_TRUE(inst.Start(&error)) << error << inst.Logs();
  ASSERT_TRUE(inst.WaitFor("lk state 10", since)) << inst.Logs();
  ASSERT_TRUE(LogInFromTheWindow(since)) << Recent() << inst.Logs();
  EXPECT_EQ(AskUntil("mainstate", "mainstate", [](const std::string& l) { return l.find(" page 2") != std::string::npos; }),
            "mainstate shown 1 page 2");
  inst.Stop();
  ASSERT_TRUE(inst.ClientEndedItself());
  const std::string client = ClientLinkLogs();
  EXPECT_EQ(FaultLines(client), "") << client;
  EXPECT_EQ(FaultLines(ServerLogs()), "") << ServerLogs();
  // The restart's early requests went out once the server accepted the
  // client, and every view's table was opened (TradeViews names a table it
  // could not open).
  EXPECT_NE(client.find("发送接入前的请求"), std::string::npos) << client;
  EXPECT_EQ(ReadFile(inst.root() / "log/TradeViews.log").find("not opened"), std::string::npos)
      << ReadFile(inst.root() / "log/TradeViews.log");
}

}  // namespace cleanlogs
