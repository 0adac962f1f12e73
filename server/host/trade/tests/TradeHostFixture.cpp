#include "TradeHostFixture.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ReplyChannels.h"

namespace servicehost::tradetest {

namespace fs = std::filesystem;
using test::MakeFrame;

std::vector<uint8_t> Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

std::string TextAt(const std::vector<uint8_t>& frame, size_t bodyOffset) {
  if (frame.size() <= 31 + bodyOffset) return {};
  const char* text = reinterpret_cast<const char*>(frame.data() + 31 + bodyOffset);
  return std::string(text, strnlen(text, frame.size() - 31 - bodyOffset));
}

void TradeHost::SetUp() {
  pipes = test::UsePrivatePipeFolder();
  root = test::MakeTempFolder("tradehost");
  serverFolder = test::InstallServer(root);
  pid = static_cast<uint32_t>(::getpid());
  trace = root + "/trace.txt";
  Env("KORVANE_TRADE_TRACE", trace);
}

void TradeHost::TearDown() {
  if (host && host->IsRunning()) host->Terminate();
  if (host) host->Wait(kWaitMs);
  for (const auto& name : envNames) ::unsetenv(name.c_str());
  test::RemoveTree(root);
  test::RemoveTree(pipes);
}

void TradeHost::Env(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
  envNames.emplace_back(name);
}

void TradeHost::Start(const char* product) {
  auto install = [&](const std::string& from, const char* name) { test::InstallPlugin(serverFolder, from, name); };
  install(HUB_FAKE_PLUGINS, "NativeGateway");
  install(ledgerFrom, "TradeLedger");
  for (const char* name : {"SettingsStore", "PriceWatch", "SharedServices"}) install(TRADE_FAKE_PLUGINS, name);
  for (const char* name : {"MarketFeed", "QuoteHub"}) install(SERVICEHOST_FAKE_PLUGINS, name);
  install(std::string(KORVANE_DIST) + "/server/plugins", "AccessGateway");

  answers = std::make_unique<ReplyPipe>(serverFolder, pid, kAnswerChannel);
  notices = std::make_unique<ReplyPipe>(serverFolder, pid, kTradeChannel);
  tables = std::make_unique<ReplyPipe>(serverFolder, pid, kTableChannel);
  fixed = std::make_unique<ReplyPipe>(serverFolder, pid, kFixedChannel);
  quotes = std::make_unique<ReplyPipe>(serverFolder, pid, kQuoteChannel);

  std::string error;
  host = platform::Process::Spawn(serverFolder + "/ServiceHost", {}, serverFolder, &error);
  ASSERT_TRUE(host) << error;
  manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
  ASSERT_TRUE(manager) << error;

  std::vector<uint8_t> access(24, 0);
  std::memcpy(access.data(), product, std::strlen(product));
  const uint16_t language = 2052;
  std::memcpy(access.data() + 21, &language, 2);
  Send(MakeFrame({.kind = 'A', .id = 0x0001, .sequence = 1, .pid = pid, .channel = kAnswerChannel,
                  .recordSize = 24, .recordCount = 1, .body = access}));
  const auto accessAnswer = answers->ReadFrame();
  ASSERT_EQ(test::IdOf(accessAnswer), 0x0002);
  const int32_t accessError = test::HeaderOf(accessAnswer).ErrorCode;
  ASSERT_EQ(accessError, 0);
  std::vector<uint8_t> regs = {'T', kTradeChannel, 0, 0, 0, 'R', kTableChannel, 0, 0, 0, 'Q', kQuoteChannel, 0, 0, 0};
  Send(MakeFrame({.kind = 'A', .id = 0x0006, .sequence = 2, .pid = pid, .channel = kAnswerChannel,
                  .recordSize = 5, .recordCount = 3, .body = regs}));
  ASSERT_EQ(test::IdOf(answers->ReadFrame()), 0x0007);
}

void TradeHost::Send(const std::vector<uint8_t>& frame) {
  ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size()));
}

void TradeHost::Request(uint16_t id, std::vector<uint8_t> body, uint32_t sequence, uint32_t channel,
                        uint16_t recordCount) {
  const uint16_t size = static_cast<uint16_t>(body.size());
  Send(MakeFrame({.kind = 'T', .id = id, .sequence = sequence, .pid = pid, .channel = channel, .recordSize = size,
                  .recordCount = recordCount, .body = std::move(body)}));
}

void TradeHost::Emit(const char* event) {
  std::vector<uint8_t> body(42, 0);
  std::memcpy(body.data(), "emit", 4);
  std::memcpy(body.data() + 21, event, std::min<size_t>(std::strlen(event), 20));
  Request(0x3066, body);
}

void TradeHost::SyncOrderEntry() {
  const uint32_t sequence = ++syncSequence;
  Request(0x3038, std::vector<uint8_t>(4, 0), sequence);
  const auto answer = answers->ReadFrame();
  ASSERT_EQ(test::IdOf(answer), 0x3039);
  ASSERT_EQ(test::SequenceOf(answer), sequence);
}

void TradeHost::SyncTradeQueue() {
  const uint32_t sequence = ++syncSequence;
  Request(0x3122, std::vector<uint8_t>(143, 0), sequence);
  const auto answer = answers->ReadFrame();
  ASSERT_EQ(test::IdOf(answer), 0x3123);
  ASSERT_EQ(test::SequenceOf(answer), sequence);
}

std::vector<std::vector<uint8_t>> TradeHost::ReadList(ReplyPipe& pipe) {
  std::vector<std::vector<uint8_t>> frames;
  for (;;) {
    auto frame = pipe.ReadFrame();
    if (frame.empty()) break;
    const bool more = test::HeaderOf(frame).MoreFollows != 0;
    frames.push_back(std::move(frame));
    if (!more) break;
  }
  return frames;
}

std::string TradeHost::Trace() { return test::ReadFile(trace); }

std::string TradeHost::ServerLog() {
  std::string all;
  for (const auto& name : test::ListFolder(serverFolder + "/log/Server")) {
    all += test::ReadFile(serverFolder + "/log/Server/" + name);
  }
  return all;
}

}  // namespace servicehost::tradetest
