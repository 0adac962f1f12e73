// The dispatchers under faults, against a real ServiceHost with the fake
// MarketFeed: a handler that throws costs its own request only, a slow
// request on the quote queue does not hold up the fast quote queue, and a
// contract text that fills its field is handed on terminated.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <korvane/QuotePipeRecords.h>

#include "QuoteHostFixture.h"
#include "fakes/FakeQuoteData.h"

namespace servicehost::quotetest {
namespace {

korvane::THisQuoteReq Held(int32_t count) {
  korvane::THisQuoteReq req{};
  std::strcpy(req.ContractNo, quotefake::kHeldContract);
  req.KLineType = 'M';
  req.KLineSlice = 1;
  req.Count = count;
  return req;
}

korvane::THisQuote1204Req Bars(const std::string& contract, int32_t count) {
  korvane::THisQuote1204Req req{};
  std::memcpy(req.ContractNo, contract.data(), std::min(contract.size(), sizeof(req.ContractNo)));
  req.KLineType = 'D';
  req.KLineSlice = 1;
  req.Count = count;
  return req;
}

TEST_F(QuoteHost, AHandlerThatThrowsCostsOnlyItsOwnRequest) {
  Start({"MarketFeed", "AccessGateway"});
  for (const char* contract : {"THROW|bad_alloc", "THROW|feed broke"}) {
    korvane::THisQuoteReq failing = Held(10);
    std::strcpy(failing.ContractNo, contract);
    Send('H', 0x1201, Bytes(&failing, sizeof(failing)), sizeof(failing), 1, 50);
  }
  // The same (fast quote) queue goes on.
  const auto held = Held(10);
  Send('H', 0x1201, Bytes(&held, sizeof(held)), sizeof(held), 1, 51);
  Frame same = Read(kRequestChannel);
  EXPECT_EQ(same.header.ProtocolId, 0x1202);
  EXPECT_EQ(same.header.Sequence, 51u);
  EXPECT_EQ(same.header.RecordCount, 10);
  // And so does another queue (quote).
  const auto bars = Bars(quotefake::ContractNo(3), 4);
  Send('H', 0x1204, Bytes(&bars, sizeof(bars)), sizeof(bars), 1, 52);
  Frame other = Read(kRequestChannel);
  EXPECT_EQ(other.header.ProtocolId, 0x1205);
  EXPECT_EQ(other.header.Sequence, 52u);
  EXPECT_EQ(other.header.RecordCount, 4);
  const std::string log = ServerLog();
  EXPECT_NE(log.find("0x1201"), std::string::npos);
  EXPECT_NE(log.find("std::bad_alloc"), std::string::npos);
  EXPECT_NE(log.find("feed broke"), std::string::npos);
}

// A broken connection's signal does not end the server: a plug-in writing
// to a peer that went away (SharedServices' cloud link over TLS) had ended
// ServiceHost silently in the middle of a session.
TEST_F(QuoteHost, ABrokenConnectionsSignalLeavesTheServerAnswering) {
  Start({"MarketFeed", "AccessGateway"});
  ASSERT_EQ(::kill(static_cast<pid_t>(host->pid()), SIGPIPE), 0);
  const auto held = Held(2);
  Send('H', 0x1201, Bytes(&held, sizeof(held)), sizeof(held), 1, 60);
  const Frame answer = Read(kRequestChannel);
  EXPECT_EQ(answer.header.ProtocolId, 0x1202);
  EXPECT_TRUE(host->IsRunning());
}

// The history worker answers MarketFeed's callbacks; a task that throws
// costs that answer only.
TEST_F(QuoteHost, AHistoryAnswerThatThrowsCostsOnlyItself) {
  Start({"MarketFeed", "AccessGateway"});
  korvane::THisQuoteReq failing = Held(10);
  std::strcpy(failing.ContractNo, "LATETHROW|1");
  Send('H', 0x1201, Bytes(&failing, sizeof(failing)), sizeof(failing), 1, 80);
  ASSERT_TRUE(WaitTrace("MarketFeed GetHisQuote LATETHROW|1"));
  korvane::THisQuoteReq later = Held(10);
  std::strcpy(later.ContractNo, quotefake::ContractNo(6).c_str());
  Send('H', 0x1201, Bytes(&later, sizeof(later)), sizeof(later), 1, 81);
  Frame answer = Read(kQuoteChannel);
  EXPECT_EQ(answer.header.ProtocolId, 0x1202);
  EXPECT_EQ(answer.header.Sequence, 81u);
  EXPECT_NE(ServerLog().find("bars lost"), std::string::npos);
}

TEST_F(QuoteHost, TheFastQuoteQueueAnswersWhileASlowBarRequestHoldsTheQuoteQueue) {
  const std::string gate = test::MakeTempFolder("gate") + "/gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  ::setenv("KORVANE_FAKE_GATE", gate.c_str(), 1);
  Start({"MarketFeed", "AccessGateway"});
  ::unsetenv("KORVANE_FAKE_GATE");
  const auto slow = Bars("SLOW|1", 3);
  Send('H', 0x1204, Bytes(&slow, sizeof(slow)), sizeof(slow), 1, 60);
  ASSERT_TRUE(WaitTrace("MarketFeed GetHisQuote SLOW|1"));
  // MarketFeed holds the quote dispatcher in 0x1204 until the gate opens.
  const auto held = Held(5);
  Send('H', 0x1201, Bytes(&held, sizeof(held)), sizeof(held), 1, 61);
  Frame fast = Read(kRequestChannel);
  EXPECT_EQ(fast.header.ProtocolId, 0x1202);
  EXPECT_EQ(fast.header.Sequence, 61u);
  // Opening and closing the gate lets the slow request finish.
  const int fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  Frame late = Read(kRequestChannel);
  EXPECT_EQ(late.header.ProtocolId, 0x1205);
  EXPECT_EQ(late.header.Sequence, 60u);
  test::RemoveTree(gate.substr(0, gate.size() - 5));
}

TEST_F(QuoteHost, ABarRequestWhoseContractFillsItsFieldHandsMarketFeedATerminatedText) {
  Start({"MarketFeed", "AccessGateway"});
  const auto req = Bars(std::string(101, 'X'), 2);
  Send('H', 0x1204, Bytes(&req, sizeof(req)), sizeof(req), 1, 70);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1205);
  EXPECT_TRUE(TraceHas("MarketFeed GetHisQuote " + std::string(100, 'X')));
}

}  // namespace
}  // namespace servicehost::quotetest
