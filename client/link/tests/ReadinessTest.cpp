// Readiness: the access side (end of the configuration switches) and the
// quote side (end of the spread configurations) each complete once; the one
// that completes second raises state 10, exactly once, whatever the order
// and even when both complete at the same moment on two reader threads.
#include <gtest/gtest.h>

#include <thread>

#include "LinkCore.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

// Drives a core in process, without pipes: Deliver feeds it the frame that ends the quote side,
// and a direct call to OnAccessDataComplete ends the access side. The outcome is read from the
// texts the event spi records and from the data log in the temporary install. A completed side
// stays completed, so a test that needs both sides open again builds a new core with Make, which
// also registers the spi again.
class Readiness : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  void Make() {
    // reset destroys the old core before the next one is built on the same folder; the assignment
    // alone would build the new core while the old one still lived.
    core.reset();
    core = std::make_unique<TLinkCore>(TLinkOptions{.clientFolder = install.root});
    core->Callbacks().Register(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
  }
  void Deliver(const Bytes& frame) {
    ASSERT_EQ(core->OnRecvData(frame.data(), static_cast<std::uint32_t>(frame.size()), 4, 0),
              static_cast<int>(frame.size()));
  }
  // The last (empty) frame of the spread-configuration answer.
  static Bytes LastSpreadFrame() { return MakeFrame({.kind = 'T', .id = 0x60A5, .recordSize = 749, .recordCount = 0}); }
  std::string Log() { return test::DataLogText(install.root); }

  // Members are destroyed in reverse order, so the core goes first, while the spi it was given and
  // its folder still exist.
  test::TempInstall install;
  test::RecordingEventSpi events;
  std::unique_ptr<TLinkCore> core;
};

TEST_F(Readiness, QuoteSideFirstThenAccessSideRaisesReadyOnce) {
  Deliver(LastSpreadFrame());
  EXPECT_TRUE(events.Calls().empty());
  core->OnAccessDataComplete();
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"state 10"}));
  const std::string log = Log();
  const std::size_t quote = log.find("] 行情数据准备就绪\r\n");
  const std::size_t access = log.find("] 接入数据请求完成!\r\n");
  const std::size_t both = log.find("] 接入数据和行情数据准备就绪!\r\n");
  EXPECT_TRUE(quote < access && access < both) << log;
  // The log text depends on which side came second, so the text for the other order must be
  // missing.
  EXPECT_EQ(log.find("行情和接入数据准备就绪"), std::string::npos);
}

TEST_F(Readiness, AccessSideFirstThenQuoteSideRaisesReadyOnce) {
  core->OnAccessDataComplete();
  EXPECT_TRUE(events.Calls().empty());
  // Frames with more to follow do not complete the quote side.
  Deliver(MakeFrame({.kind = 'T', .id = 0x60A5, .more = 1, .recordSize = 749, .recordCount = 0}));
  EXPECT_TRUE(events.Calls().empty());
  Deliver(LastSpreadFrame());
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"state 10"}));
  EXPECT_NE(Log().find("] 行情和接入数据准备就绪\r\n"), std::string::npos);
}

TEST_F(Readiness, ReadyWhileTheQuoteLinkIsDownAlsoRaisesQuoteLost) {
  korvane::TQuoteAddr address{};
  address.ConnectFlag = 'e';
  core->SetQuoteAddress(false, address);
  core->OnAccessDataComplete();
  Deliver(LastSpreadFrame());
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"state 10", "state 11"}));
  EXPECT_NE(Log().find("] 行情断线\r\n"), std::string::npos);
}

TEST_F(Readiness, QuoteReconnectionRaisesReadyAgainOnlyWhenBothSidesAreComplete) {
  EXPECT_FALSE(core->OnQuoteReconnected());
  core->OnAccessDataComplete();
  EXPECT_FALSE(core->OnQuoteReconnected());
  Deliver(LastSpreadFrame());
  // With no side complete and with one side complete the answer was false; now it is true, and
  // this call accounts for the second state 10 below.
  EXPECT_TRUE(core->OnQuoteReconnected());
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"state 10", "state 10"}));
  EXPECT_NE(Log().find("] 行情重连成功\r\n"), std::string::npos);
}

TEST_F(Readiness, BothSidesCompletingTogetherRaiseReadyExactlyOnce) {
  for (int round = 0; round < 40; ++round) {
    test::RecordingEventSpi spi;
    core->Callbacks().Unregister(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
    core->Callbacks().Register(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&spi));
    const Bytes last = LastSpreadFrame();
    std::thread quote([&] { core->OnRecvData(last.data(), static_cast<std::uint32_t>(last.size()), 2, 0); });
    std::thread access([&] { core->OnAccessDataComplete(); });
    quote.join();
    access.join();
    ASSERT_EQ(spi.CountOf("state 10"), 1) << round;
    // The spi lives for one round, so it must leave the core before its scope ends. Make then
    // gives the next round a core with both sides open.
    core->Callbacks().Unregister(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&spi));
    Make();
  }
}

TEST_F(Readiness, ServiceExitRaisesServerGoneOnce) {
  const Bytes exit = MakeFrame({.id = 0x0005});
  Deliver(exit);
  Deliver(exit);
  // Two exit frames and this call make three reports, yet a single event 18 is recorded.
  core->OnServerGone();
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 18"}));
  EXPECT_NE(Log().find("] 服务退出,客户端退出 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace clientlink
