/*
 * Runs a ServiceHost process with fake plug-ins and talks to it as a client: requests go out on
 * one manager pipe, answers and pushes come back on reply pipes, one per channel. SetUp only
 * prepares folders and the trace variable, so a test must call Start before Send or Read; Start
 * spawns the process, connects and does the two opening exchanges. The calls that reached the
 * plug-ins are read back from the trace file, so a test can check both the wire and what happened
 * behind it.
 */
#include "QuoteHostFixture.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ReplyChannels.h"

namespace servicehost::quotetest {

namespace fs = std::filesystem;
using test::MakeFrame;

std::vector<uint8_t> Bytes(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + n);
}

// At most size - 1 characters are copied, so the text stays zero-terminated: a 21-byte key holds
// 20. size must be at least 1, because size - 1 is unsigned.
std::vector<uint8_t> TextBody(const std::string& text, size_t size) {
  std::vector<uint8_t> body(size, 0);
  std::memcpy(body.data(), text.data(), std::min(text.size(), size - 1));
  return body;
}

void QuoteHost::SetUp() {
  pipes = test::UsePrivatePipeFolder();
  root = test::MakeTempFolder("quotehost");
  serverFolder = test::InstallServer(root);
  tracePath = root + "/trace.txt";
  ::setenv("KORVANE_FAKE_TRACE", tracePath.c_str(), 1);
  pid = static_cast<uint32_t>(::getpid());
}

void QuoteHost::TearDown() {
  replies.clear();
  manager.reset();
  // The null checks are needed because gtest also runs TearDown after an ASSERT stopped Start
  // halfway.
  if (host && host->IsRunning()) host->Terminate();
  if (host) host->Wait(kWaitMs);
  test::RemoveTree(root);
  test::RemoveTree(pipes);
}

void QuoteHost::Start(std::initializer_list<const char*> quoteFakes, uint8_t quoteSourceType) {
  auto install = [&](const std::string& from, const char* name) { test::InstallPlugin(serverFolder, from, name); };
  for (const char* name : quoteFakes) install(QUOTE_FAKE_PLUGINS, name);
  for (const char* name : {"TradeLedger", "NativeGateway"}) install(SERVICEHOST_FAKE_PLUGINS, name);
  // The reply pipes are made before the process is spawned, so they exist by its first answer.
  // Read uses at(), which throws for a channel outside 1 to 5.
  for (uint32_t channel = 1; channel <= kRequestChannel; ++channel) {
    replies[channel] = std::make_unique<ReplyPipe>(serverFolder, pid, channel);
  }
  std::string error;
  host = platform::Process::Spawn(serverFolder + "/ServiceHost", {}, serverFolder, &error);
  ASSERT_TRUE(host) << error;
  manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
  ASSERT_TRUE(manager) << error;
  std::vector<uint8_t> access(24, 0);
  std::memcpy(access.data(), "korvane v9.5", 12);
  const uint16_t language = 2052;
  std::memcpy(access.data() + 21, &language, 2);
  access[23] = quoteSourceType;
  Send('A', 0x0001, access, 24);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x0002);
  Send('A', 0x0006, {'A', 1, 0, 0, 0, 'Q', 2, 0, 0, 0, 'U', 3, 0, 0, 0, 'T', 4, 0, 0, 0}, 5, 4);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x0007);
}

void QuoteHost::Send(char kind, uint16_t id, const std::vector<uint8_t>& body, uint16_t recordSize,
                     uint16_t recordCount, uint32_t seq, uint8_t moreFollows, uint32_t length) {
  // A seq of 0 takes the next number. Start uses up 1001 and 1002, so a test's first request gets
  // 1003.
  std::vector<uint8_t> frame = MakeFrame({.kind = kind, .id = id, .sequence = seq != 0 ? seq : ++sequence, .pid = pid,
                                          .channel = kRequestChannel, .recordSize = recordSize,
                                          .recordCount = recordCount, .body = body, .length = length});
  frame[22] = moreFollows;  // MoreFollows follows Channel
  SendRaw(frame);
}

void QuoteHost::SendRaw(const std::vector<uint8_t>& frame) { ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size())); }

Frame QuoteHost::Read(uint32_t channel, int waitMs) {
  Frame frame;
  frame.bytes = replies.at(channel)->ReadFrame(waitMs);
  // With fewer than 31 bytes the header stays zero, so a check of the protocol id fails instead of
  // reading past the end.
  if (frame.bytes.size() >= 31) {
    korvane::TFrameHeader h;
    std::memcpy(&h, frame.bytes.data(), 31);
    frame.header = Header{h.Length, h.Kind, h.ProtocolId, h.Sequence, h.ClientProcessId, h.Channel,
                          h.MoreFollows, h.RecordSize, h.RecordCount, h.ErrorCode};
  }
  return frame;
}

std::vector<Frame> QuoteHost::ReadAll(uint32_t channel) {
  std::vector<Frame> frames;
  for (;;) {
    Frame f = Read(channel);
    if (f.empty()) break;
    const bool more = f.header.MoreFollows != 0;
    frames.push_back(std::move(f));
    if (!more) break;
  }
  return frames;
}

std::string QuoteHost::Trace() { return test::ReadFile(tracePath); }

// The added newline makes the match reach the line's end, but the start is not anchored.
bool QuoteHost::TraceHas(const std::string& line) { return Trace().find(line + "\n") != std::string::npos; }

bool QuoteHost::WaitTrace(const std::string& line) {
  for (int i = 0; i < kWaitMs / 10; ++i) {
    if (TraceHas(line)) return true;
    platform::Event pause(true);
    pause.Wait(10);
  }
  return false;
}

std::string QuoteHost::ServerLog() {
  std::string all;
  for (const auto& name : test::ListFolder(serverFolder + "/log/Server")) {
    all += test::ReadFile(serverFolder + "/log/Server/" + name);
  }
  return all;
}

}  // namespace servicehost::quotetest
