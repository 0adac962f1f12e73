// What the README tells a newcomer to look for after the start command:
// the logs it names, in an installation started as the start command does
// (simfront on its shipped settings, ServiceHost, the client), say what it
// says they say.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Chain.h"
#include "platform/Codepage.h"

namespace {

namespace fs = std::filesystem;
using ReadmeLogs = e2e::Chain;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A UTF-16 log (with its byte-order mark) in the narrow code page the
// texts of this file are compiled to.
std::string FromUtf16(const std::string& bytes) {
  std::wstring wide;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const wchar_t unit = wchar_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    if (unit != 0xFEFF) wide += unit;
  }
  return platform::FromWide(wide.c_str());
}

// The first file of `folder` whose name ends with `suffix`.
fs::path FileEnding(const fs::path& folder, const std::string& suffix) {
  if (!fs::exists(folder)) return {};
  for (const auto& f : fs::directory_iterator(folder)) {
    const std::string name = f.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return f.path();
  }
  return {};
}

// Waits (the loggers write from their own threads) until `read` holds every
// text of `wanted`; the missing ones otherwise.
template <class Read>
std::string Missing(Read read, const std::vector<std::string>& wanted) {
  std::string missing;
  for (int round = 0; round < 100; ++round) {
    const std::string text = read();
    missing.clear();
    for (const std::string& w : wanted) {
      if (text.find(w) == std::string::npos) missing += "[" + w + "] ";
    }
    if (missing.empty()) return missing;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return missing;
}

TEST_F(ReadmeLogs, TheLogsTheReadmeNamesShowThePluginsTheAccessTheQuoteLoginAndTheBaseData) {
  const fs::path root = inst.root();
  // Every server plug-in loaded.
  std::vector<std::string> plugins;
  for (const char* name : {"AccessGateway", "TradeLedger", "QuoteHub", "SharedServices", "SettingsStore", "PriceWatch",
                           "MarketFeed", "NativeGateway", "CtpV6Gateway", "CtpGateway"})
    plugins.push_back(std::string("载入插件 [ ") + name + " ] 成功");
  plugins.push_back("插件 [ CtpV6Gateway ] 调用 [ NativeGateway");
  plugins.push_back("插件 [ NativeGateway ] 调用 [ MarketFeed");
  EXPECT_EQ(Missing([&] { return FromUtf16(ReadFile(root / "server/log/ModuleLoader.log")); }, plugins), "")
      << inst.Logs();

  // The client's access and the quote login at simfront's quote server.
  EXPECT_EQ(Missing([&] { return ReadFile(root / "server/log/AccessGateway.log"); },
                    {"access for package 000105", "quote login at 127.0.0.1:" + std::to_string(inst.QuotePort())}),
            "")
      << inst.Logs();

  // The quote source: logged on, base data of the eight exchanges and the
  // fund-flow index TVFI, the contracts, the end of the queries; the
  // history link's templates.
  EXPECT_EQ(Missing([&] { return ReadFile(FileEnding(root / "server/log/MarketFeed", ".Quote.log")); },
                    {"OnLogonQ ErrorCode:0", "base data: 10 exchanges, ", "contracts: ", "OnQryComplete"}),
            "")
      << inst.Logs();
  EXPECT_EQ(Missing([&] { return ReadFile(FileEnding(root / "server/log/MarketFeed", ".HisQuote.log")); },
                    {"HisQuote Ready"}),
            "")
      << inst.Logs();

  // The client's side (GBK, as the texts here): the quote and access data
  // ready. ClientLink writes that line, flushed, just before it tells its
  // sinks the ready state (the probe's "lk state 10"); its wording names
  // whichever of the two came last, which the pipes' timing decides.
  ASSERT_TRUE(inst.WaitFor("lk state 10", inst.RunStart())) << inst.Logs();
  const std::string client = ReadFile(FileEnding(root / "log/ClientLink", ".txt"));
  EXPECT_NE(client.find("接入数据请求完成!"), std::string::npos) << client;
  EXPECT_NE(client.find("行情数据准备就绪"), std::string::npos) << client;
  EXPECT_TRUE(client.find("] 行情和接入数据准备就绪\r\n") != std::string::npos ||
              client.find("] 接入数据和行情数据准备就绪!\r\n") != std::string::npos)
      << client;
}

}  // namespace
