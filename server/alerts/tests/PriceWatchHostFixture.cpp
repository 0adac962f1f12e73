/*
 * Builds a throwaway server installation, runs the real host process in it and speaks to it as a
 * client. SetUp only lays out the files; StartHost spawns the process, opens the session and
 * prepares the marker contract, and must come before any request. Requests leave through Send with
 * a rising sequence number, and their answers are read from channel 5, while pushes gather on
 * channel 3 until DrainPushes collects them. StopHost leaves the installation in place, so a
 * second StartHost finds the files the first run stored.
 */
#include "PriceWatchHostFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <platform/Codepage.h>
#include <platform/Sync.h>

namespace pricewatch::test {

namespace fs = std::filesystem;
using servicehost::test::MakeFrame;

// Stops at the first zero unit or after the given number of units, so a full field without a
// terminator is not overrun. Units are two bytes each: 201 units cover 402 bytes. The copy through
// memcpy allows a field at an odd address.
std::string Utf16Field(const uint8_t* field, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, field + 2 * i, 2);
    if (c == 0) break;
    text.push_back(c);
  }
  return platform::FromWide(platform::Utf16ToWide(text), platform::kCodePageUtf8);
}

void PriceWatchHost::SetUp() {
  pipes = servicehost::test::UsePrivatePipeFolder();
  root = servicehost::test::MakeTempFolder("pricewatch");
  serverFolder = servicehost::test::InstallServer(root);
  fakeFolder = root + "/feed";
  fs::create_directories(fakeFolder);
  ::setenv("KORVANE_MARKETFEED_FAKE_DIR", fakeFolder.c_str(), 1);
  ::setenv("KORVANE_FAKE_TRACE", (root + "/trace.txt").c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The reply pipes are made with this process id and each frame sent carries it, so both must use
  // the same value.
  pid = static_cast<uint32_t>(::getpid());
  auto install = [&](const std::string& from, const char* name) {
    servicehost::test::InstallPlugin(serverFolder, from, name);
  };
  for (const char* name : {"AccessGateway", "QuoteHub", "SettingsStore", "SharedServices"}) install(QUOTE_FAKE_PLUGINS, name);
  for (const char* name : {"TradeLedger", "NativeGateway"}) install(SERVICEHOST_FAKE_PLUGINS, name);
  // Both libraries are copied to plugins/name/name.so, whatever their built files are called; the
  // feed's fake thus stands under the name MarketFeed.
  for (const auto& [name, so] : {std::pair{"PriceWatch", PRICEWATCH_SO}, std::pair{"MarketFeed", MARKETFEED_FAKE_SO}}) {
    fs::create_directories(serverFolder + "/plugins/" + name);
    fs::copy_file(so, serverFolder + "/plugins/" + name + "/" + name + ".so");
  }
  // The shipped files PriceWatch reads.
  fs::create_directories(serverFolder + "/config/PriceWatch");
  fs::create_directories(serverFolder + "/config/SharedServices");
  // copy_file throws when the source is missing, so a file absent from the distribution fails the
  // test here and not later in the server.
  fs::copy_file(std::string(KORVANE_DIST) + "/server/config/PriceWatch/PriceAlert.Address.pub",
                serverFolder + "/config/PriceWatch/PriceAlert.Address.pub");
  fs::copy_file(std::string(KORVANE_DIST) + "/server/config/SharedServices/Blocked.wav",
                serverFolder + "/config/SharedServices/Blocked.wav");
}

// Runs after a failed or stopped test too, so the host may be null or already ended. The client's
// ends are closed first, and the folders go last, once the process has been waited for.
void PriceWatchHost::TearDown() {
  replies.clear();
  manager.reset();
  feed.reset();
  if (host && host->IsRunning()) host->Terminate();
  if (host) host->Wait(kWaitMs);
  servicehost::test::RemoveTree(root);
  servicehost::test::RemoveTree(pipes);
}

void PriceWatchHost::StartHost() {
  // On a restart the old pipes must be gone before new ones are made for the same channels. All
  // five exist before the host is spawned, so no answer can come too early.
  replies.clear();
  for (uint32_t channel = 1; channel <= kRequestChannel; ++channel) {
    replies[channel] = std::make_unique<servicehost::test::ReplyPipe>(serverFolder, pid, channel);
  }
  std::string error;
  host = platform::Process::Spawn(serverFolder + "/ServiceHost", {}, serverFolder, &error);
  ASSERT_TRUE(host) << error;
  manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
  ASSERT_TRUE(manager) << error;
  // The text fills bytes 0 to 11 and the language bytes 21 and 22; the rest stays zero. Offset 21
  // is odd, hence memcpy.
  std::vector<uint8_t> access(24, 0);
  std::memcpy(access.data(), "korvane v9.5", 12);
  const uint16_t language = 2052;
  std::memcpy(access.data() + 21, &language, 2);
  Send(0x0001, access, 24);
  const Frame accessAnswer = Read(kRequestChannel);
  ASSERT_EQ(accessAnswer.id, 0x0002);
  ASSERT_EQ(accessAnswer.errorCode, 0) << "access refused (950004: a plug-in was not obtained)";
  // Four records of five bytes, each a letter and a 32-bit channel, low byte first. 'U' gets 3,
  // which is kPushChannel. Channel 5 is not listed: it travels in the header of each request.
  Send(0x0006, {'A', 1, 0, 0, 0, 'Q', 2, 0, 0, 0, 'U', 3, 0, 0, 0, 'T', 4, 0, 0, 0}, 5, 4);
  ASSERT_EQ(Read(kRequestChannel).id, 0x0007);
  feed = std::make_unique<korvane::testing::FakeMarketFeedControl>(fakeFolder);
  // The marker needs a commodity, a contract and a quote, in this order, before DrainPushes can
  // ask for its price.
  ASSERT_TRUE(feed->Send("commodity SHFE|F|CU 0 10 Copper"));
  ASSERT_TRUE(feed->Send(std::string("contract SHFE|F|CU ") + kMarker));
  ASSERT_TRUE(feed->Send(std::string("quote ") + kMarker + " 1=70000"));
  ASSERT_TRUE(feed->Sync());
}

void PriceWatchHost::StopHost() {
  Send(0x0003, {0}, 1);
  EXPECT_EQ(Read(kRequestChannel).id, 0x0004);
  ASSERT_TRUE(host->Wait(kWaitMs));
  // Reset so that TearDown does not handle the ended process again.
  host.reset();
  manager.reset();
  feed.reset();
}

void PriceWatchHost::Send(uint16_t id, const std::vector<uint8_t>& body, uint16_t recordSize, uint16_t recordCount) {
  // The kind follows from the id: 0x0006 goes out as 'A', 0x5A00 as 'Q'.
  const char kind = id < 0x0100 ? 'A' : 'Q';
  const std::vector<uint8_t> frame =
      MakeFrame({.kind = kind, .id = id, .sequence = ++sequence, .pid = pid, .channel = kRequestChannel,
                 .recordSize = recordSize, .recordCount = recordCount, .body = body});
  ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size()));
}

Frame PriceWatchHost::Read(uint32_t channel, int waitMs) {
  Frame frame;
  frame.bytes = replies.at(channel)->ReadFrame(waitMs);
  // A frame shorter than the 31-byte header keeps its zero fields, so a caller's check of the id
  // fails.
  if (frame.bytes.size() >= 31) {
    const korvane::TFrameHeader h = servicehost::test::HeaderOf(frame.bytes);
    frame.id = h.ProtocolId;
    frame.recordCount = h.RecordCount;
    frame.recordSize = h.RecordSize;
    frame.moreFollows = h.MoreFollows;
    frame.errorCode = h.ErrorCode;
  }
  return frame;
}

// Reads pages until one says that no more follow: 120 messages come as 50, 50 and 20. Reading on
// after the last page would cost a full timeout. If a page does not come, those read so far are
// returned.
std::vector<Frame> PriceWatchHost::ReadAll(uint32_t channel) {
  std::vector<Frame> frames;
  for (;;) {
    Frame f = Read(channel);
    if (f.empty()) break;
    const bool more = f.moreFollows != 0;
    frames.push_back(std::move(f));
    if (!more) break;
  }
  return frames;
}

int32_t PriceWatchHost::AddAlert(const korvane::TPriceAlert& alert) {
  std::vector<uint8_t> body(sizeof alert);
  std::memcpy(body.data(), &alert, sizeof alert);
  Send(0x5A00, body, sizeof alert);
  const Frame echo = Read(kRequestChannel);
  if (echo.id != 0x5A01) return -1;
  return echo.errorCode;
}

std::vector<korvane::TPriceAlert> PriceWatchHost::QueryAlerts() {
  Send(0x5A04, {0}, 1, 0);
  std::vector<korvane::TPriceAlert> alerts;
  for (const Frame& f : ReadAll(kRequestChannel)) {
    EXPECT_EQ(f.id, 0x5A05);
    // The count in the header is not enough: a record is taken only if it lies wholly within the
    // body. Records are copied out because they start at byte 31, which is not aligned.
    for (uint16_t i = 0; i < f.recordCount && (i + 1u) * sizeof(korvane::TPriceAlert) <= f.bodySize(); ++i) {
      korvane::TPriceAlert a;
      std::memcpy(&a, f.body() + i * sizeof a, sizeof a);
      alerts.push_back(a);
    }
  }
  return alerts;
}

std::vector<korvane::TAlertMessage> PriceWatchHost::QueryMessages(std::vector<Frame>* frames) {
  Send(0x5A12, {0}, 1, 0);
  std::vector<korvane::TAlertMessage> messages;
  const std::vector<Frame> all = ReadAll(kRequestChannel);
  for (const Frame& f : all) {
    EXPECT_EQ(f.id, 0x5A13);
    for (uint16_t i = 0; i < f.recordCount && (i + 1u) * sizeof(korvane::TAlertMessage) <= f.bodySize(); ++i) {
      korvane::TAlertMessage m;
      std::memcpy(&m, f.body() + i * sizeof m, sizeof m);
      messages.push_back(m);
    }
  }
  // Handed out even when there are no messages, as an empty list still has its one frame.
  if (frames != nullptr) *frames = all;
  return messages;
}

void PriceWatchHost::Quote(const std::string& line) {
  ASSERT_TRUE(feed->Send("quote " + line));
  ASSERT_TRUE(feed->Sync());
}

// Works by order on the push channel: the marker's answer comes there too, behind the pushes
// already sent, so no fixed pause is needed.
std::vector<Frame> PriceWatchHost::DrainPushes() {
  std::vector<uint8_t> key(101, 0);
  std::memcpy(key.data(), kMarker, std::strlen(kMarker));
  Send(0x5A20, key, 101);
  std::vector<Frame> pushes;
  for (;;) {
    Frame f = Read(kPushChannel);
    if (f.empty()) {
      ADD_FAILURE() << "the marker's reference price did not come";
      break;
    }
    // Only the marker's own answer ends the loop; a reference price of another contract is
    // returned with the pushes.
    if (f.id == 0x5A21 && std::string(reinterpret_cast<const char*>(f.body())) == kMarker) break;
    pushes.push_back(std::move(f));
  }
  return pushes;
}

std::string PriceWatchHost::Log() { return servicehost::test::ReadFile(serverFolder + "/log/PriceWatch.log"); }

bool PriceWatchHost::WaitLog(const std::string& text) {
  // Up to 2000 rounds of 10 ms, each reading the whole log again. Nobody signals the event, so it
  // serves as a sleep. Text logged before the call matches at once.
  for (int i = 0; i < kWaitMs / 10; ++i) {
    if (Log().find(text) != std::string::npos) return true;
    platform::Event pause(true);
    pause.Wait(10);
  }
  return false;
}

korvane::TPriceAlert PriceWatchHost::NewAlert(const std::string& contract) {
  korvane::TPriceAlert a{};
  // Cut at 100 bytes; shorter names are followed by the zeros of the cleared record.
  std::memcpy(a.ContractNo, contract.data(), std::min<size_t>(contract.size(), 100));
  // Unset has its own constants, so a test sets just the conditions it wants to fire. LimitUp and
  // LimitDown are left at 0, and FireTwentyEach turns them on with 1.
  a.UpperPrice1 = a.LowerPrice1 = a.UpperPrice2 = a.LowerPrice2 = korvane::kAlertUnsetPrice;
  a.RiseRatio = a.FallRatio = a.Field110Above = a.Field110Below = korvane::kAlertUnsetPrice;
  a.Field17Above = a.Field17Below = a.Field19Above = a.Field19Below = korvane::kAlertUnsetPrice;
  a.LastVolume = a.TotalVolume = a.OpenIntAbove = a.OpenIntBelow = korvane::kAlertUnsetInt;
  a.Field18Above = a.Field20Above = korvane::kAlertUnsetInt;
  a.RepeatCount = korvane::kAlertRepeatAlways;
  a.Enabled = 1;
  return a;
}

}  // namespace pricewatch::test
