// AutoOrder's account report in the whole chain: after 10001's login the
// report's menu command is in the main window's 功能 menu; a report of seven
// days asks simfront's statements through ServiceHost and CtpV6Gateway day
// by day, today's figures through the funds query, writes the page and its
// data under the installation's log folder and hands the page's address to
// the desktop's opener (a recording xdg-open first on the client's PATH).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Chain.h"

namespace {

namespace fs = std::filesystem;

// Data as the page's script reads it: the single-quoted string assigned to
// Data, its line continuations and escapes taken as a script takes them.
nlohmann::json ScriptData(const std::string& file) {
  const std::size_t open = file.find("Data='"), close = file.rfind('\'');
  if (open == std::string::npos || close <= open) return {};
  std::string value;
  for (std::size_t i = open + 6; i < close; ++i) {
    if (file[i] != '\\') {
      value += file[i];
    } else if (file[++i] != '\n') {
      value += file[i];
    }
  }
  return nlohmann::json::parse(value, nullptr, false);
}

class AccountReportChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    StartSuite([](e2e::Installation& inst) {
      inst.UsePluginBuild("AutoOrder", AUTOORDER_CHAIN_PLUGIN);
      // simfront's trading day follows the clock, as the report's days do:
      // the days before today are its earlier days.
      inst.SetSimfrontOptions({"--trading-day", ""});
      const fs::path bin = inst.root() / "bin";
      fs::create_directories(bin);
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (inst.root() / "opened.txt").string()
                                      << "\"\n";
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
      const char* path = std::getenv("PATH");
      oldPath_ = path != nullptr ? path : "";
      ::setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
      // The gateway's queries a tenth of a second apart, not a second.
      ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    });
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("KORVANE_GATEWAY_PAUSE_MS");
  }
  static inline std::string oldPath_;
};

TEST_F(AccountReportChain, ASevenDayReportOfSimfrontsStatementsOpensInTheBrowser) {
  const std::string sign = TradeLogin("10001", "sim123456");
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  // The ready CTP login added the command to 功能.
  std::string shown;
  for (int i = 0; i < 100 && shown.find(e2e::Utf8(u8"|账户报告")) == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    inst.Send(e2e::Utf8(u8"open 功能"));
    shown = Ask("menuitems", "menuitems");
  }
  EXPECT_NE((shown + "|").find(e2e::Utf8(u8"|账户报告|")), std::string::npos) << shown;

  // The window the plug-in made at set-up, its account list filled once
  // ClientLink told it of the account.
  EXPECT_EQ(Ask("ao show account-report", "ao "), "ao shown 1");
  const std::string ready = AskUntil("ao report state", "ao report", [](const std::string& l) {
    return l.find(" accounts=1 ") != std::string::npos;
  });
  ASSERT_NE(ready.find(" accounts=1 "), std::string::npos) << ready << Recent();
  EXPECT_EQ(Ask("ao report choose 1", "ao report"), "ao report chosen 1");
  EXPECT_EQ(Ask("ao report query", "ao report"), "ao report queried 7");
  const std::string done = AskUntil("ao report state", "ao report", [](const std::string& l) {
    return l.find(" view=1 ") != std::string::npos;
  }, 600);
  ASSERT_NE(done.find(" view=1 "), std::string::npos) << done << Recent() << inst.Logs();
  EXPECT_NE(done.find(" choices=1 "), std::string::npos) << done;
  EXPECT_NE(done.find(" progress=1,100 "), std::string::npos) << done;

  // The page's address went to the opener as one argument.
  const fs::path page = inst.root() / "log/report.html";
  std::string opened;
  for (int i = 0; i < 100 && opened.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    opened = e2e::FileText(inst.root() / "opened.txt");
  }
  EXPECT_EQ(opened, "file://" + page.string() + "\n");
  const std::string html = e2e::FileText(page);
  EXPECT_EQ(html.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u);
  EXPECT_NE(html.find("<script src=\"file://" + (inst.root() / "config/TradeViews.JqueryMin.pub").string() + "\">"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(inst.root() / "config/TradeViews.JqueryMin.pub"));
  EXPECT_TRUE(fs::exists(inst.root() / "config/TradeViews.AccountReport.pub"));

  // The data: the account, the seven days' period, a point for each day
  // that had a statement or today's funds (no weekend day).
  const nlohmann::json data = ScriptData(e2e::FileText(inst.root() / "log/data.tmp"));
  ASSERT_TRUE(data.is_array()) << e2e::FileText(inst.root() / "log/data.tmp");
  const nlohmann::json& report = data[0];
  EXPECT_EQ(report["LoginName"], "10001");
  const std::size_t at = done.find(" first="), to = done.find(" last=");
  ASSERT_NE(at, std::string::npos);
  const std::string firstDate = done.substr(at + 7, 10), lastDate = done.substr(to + 6, 10);
  ASSERT_TRUE(report["Date"].is_array());
  ASSERT_FALSE(report["Date"].empty());
  // Any seven days hold five weekdays, each answered with a labelled
  // statement; today is there by its funds on a weekend too.
  EXPECT_GE(report["Date"].size(), 5u) << report.dump();
  EXPECT_LE(report["Date"].size(), 7u);
  EXPECT_EQ(report["Date"].size(), report["Value"].size());
  EXPECT_EQ(report["Date"].back(), lastDate);
  EXPECT_GE(report["Date"].front().get<std::string>(), firstDate);
  EXPECT_EQ(report["Time"], report["Date"].front().get<std::string>() + "/" + lastDate);

  // Today's figures are the funds view's; every earlier weekday's statement
  // carried simfront's labels: its start balance is the account's, not 0.
  const std::size_t asked = inst.Seen().size();
  const std::string query = Ask("lk tquery 10001 " + sign, "lk tquery");
  ASSERT_TRUE(inst.WaitFor("lk fundsrow answer CNY ", asked, true)) << query << Recent();
  const std::string row = Lines("lk fundsrow answer CNY ", asked).back();
  const double available = std::stod(e2e::Field(row, "available")), equity = std::stod(e2e::Field(row, "equity"));
  const double prebalance = std::stod(e2e::Field(row, "prebalance"));
  EXPECT_NEAR(std::stod(report["Available"].get<std::string>()), available, 0.006) << row;
  EXPECT_NEAR(std::stod(report["EndBalance"].get<std::string>()), equity, 0.006) << row;
  for (std::size_t i = 0; i < report["Value"].size(); ++i)
    EXPECT_NEAR(report["Value"][i].get<double>(), prebalance, 0.006) << report["Date"][i];
  EXPECT_GT(prebalance, 0);
}

}  // namespace
