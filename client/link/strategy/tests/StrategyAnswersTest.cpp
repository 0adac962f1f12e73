// The strategy-order answers written to the client's reply pipe: the
// order-with-check answers, the function rights (stored before the
// callbacks run), the spread-order detail gathered over 0x6261 and 0x6262,
// the answers that call nobody, and malformed frames that are dropped.
#include <gtest/gtest.h>

#include <unistd.h>

#include "DataManager.h"
#include "LinkTestSupport.h"
#include "StrategySpy.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return b;
}

Bytes Legs(std::size_t count, std::uint8_t first) {
  Bytes b;
  for (std::size_t i = 0; i < count; ++i) {
    Bytes leg(220, static_cast<std::uint8_t>(first + i));
    b.insert(b.end(), leg.begin(), leg.end());
  }
  return b;
}

class StrategyAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    spy.Subscribe(*link);
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
    // A request naming reply channel 5 opens that reply pipe.
    ASSERT_EQ(link->QryAutoOrders621C(), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x621C);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  void Send(std::uint16_t id, std::uint32_t sequence, std::uint16_t recordSize, std::uint16_t recordCount, Bytes body,
            std::uint8_t more = 0) {
    ASSERT_TRUE(server->Send(5, MakeFrame({.kind = 'T', .id = id, .sequence = sequence,
                                           .pid = static_cast<std::uint32_t>(::getpid()), .channel = 5, .more = more,
                                           .recordSize = recordSize, .recordCount = recordCount,
                                           .body = std::move(body)})));
  }
  // A last 0x6262 with no legs: reports the kept detail as it stands.
  void SendDetailEnd(std::uint32_t sequence) { Send(0x6262, sequence, 220, 0, {}); }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  test::StrategySpy spy;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(StrategyAnswers, OrderWithCheckAnswersReachTheCommonUISubscribers) {
  Bytes ex = Pattern(642, 1);
  const std::uint32_t value = 77;
  std::memcpy(ex.data() + 437, &value, 4);
  std::memset(ex.data() + 441, 0, 201);
  std::memcpy(ex.data() + 441, "held", 4);
  Send(0x6151, 0x1234, 642, 1, ex);
  // The server ends its text with a NUL; one that does not still reaches the
  // subscriber terminated after its 201 bytes.
  Bytes check = Pattern(652, 2);
  const std::uint32_t result = 2;
  std::memcpy(check.data() + 447, &result, 4);
  std::memset(check.data() + 451, 'x', 201);
  Send(0x6154, 0x1235, 652, 1, check);
  ASSERT_TRUE(spy.WaitCalls(2));
  const auto orders = spy.Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_FALSE(orders[0].check);
  EXPECT_EQ(orders[0].record, Bytes(ex.begin(), ex.begin() + 437));
  EXPECT_EQ(orders[0].sequence, 0x1234u);
  EXPECT_EQ(orders[0].value, 77u);
  EXPECT_EQ(orders[0].text, "held");
  EXPECT_TRUE(orders[1].check);
  EXPECT_EQ(orders[1].record, Bytes(check.begin(), check.begin() + 447));
  EXPECT_EQ(orders[1].sequence, 0x1235u);
  EXPECT_EQ(orders[1].value, 2u);
  EXPECT_EQ(orders[1].text, std::string(201, 'x'));
}

TEST_F(StrategyAnswers, RightsAreStoredBeforeTheCallbacksRun) {
  EXPECT_EQ(link->GetFunctionRights(), 0u);
  Send(0x6201, 9, 4, 1, test::U32(0x11));
  Send(0x6202, 0, 4, 1, test::U32(0xCAFE0022));
  ASSERT_TRUE(spy.WaitCalls(2));
  const auto rights = spy.RightsCalls();
  ASSERT_EQ(rights.size(), 2u);
  EXPECT_EQ(rights[0].word, 0x11u);
  EXPECT_EQ(rights[0].readInside, 0x11u);
  EXPECT_EQ(rights[1].word, 0xCAFE0022u);
  EXPECT_EQ(rights[1].readInside, 0xCAFE0022u);
  EXPECT_EQ(link->GetFunctionRights(), 0xCAFE0022u);
}

TEST_F(StrategyAnswers, SpreadOrderDetailIsReportedOnceAfterItsLastLegFrame) {
  std::uint32_t id = 0;
  ASSERT_EQ(link->Req6260(42, &id), 0);
  ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x6260);
  const Bytes record = Pattern(1042, 3);
  Send(0x6261, id, 1042, 1, record);
  Send(0x6262, id, 220, 3, Legs(3, 1), 1);
  Send(0x6262, id, 220, 2, Legs(2, 4), 0);
  ASSERT_TRUE(spy.WaitCalls(1));
  const auto spreads = spy.Spreads();
  ASSERT_EQ(spreads.size(), 1u);
  EXPECT_EQ(spy.Calls(), 1u);
  EXPECT_EQ(spreads[0].record, record);
  EXPECT_EQ(spreads[0].sequence, id);
  ASSERT_EQ(spreads[0].legs.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(spreads[0].legs[i], Bytes(220, static_cast<std::uint8_t>(i + 1)));
}

TEST_F(StrategyAnswers, ADetailWithoutARecordReportsAZeroRecordAndOnlyItsOwnLegs) {
  Send(0x6261, 1, 1042, 1, Pattern(1042, 4));
  Send(0x6262, 1, 220, 2, Legs(2, 9));
  // The next detail carries no record: the kept one is zeroed and the old
  // legs go.
  Send(0x6261, 2, 1042, 0, {});
  SendDetailEnd(2);
  ASSERT_TRUE(spy.WaitCalls(2));
  const auto spreads = spy.Spreads();
  ASSERT_EQ(spreads.size(), 2u);
  EXPECT_EQ(spreads[1].record, Bytes(1042, 0));
  EXPECT_TRUE(spreads[1].legs.empty());
  EXPECT_EQ(spreads[1].sequence, 2u);
}

TEST_F(StrategyAnswers, LegsWithoutADetailHeadJoinWhatIsKept) {
  Send(0x6262, 8, 220, 1, Legs(1, 1));
  ASSERT_TRUE(spy.WaitCalls(1));
  Send(0x6262, 8, 220, 1, Legs(1, 2));
  ASSERT_TRUE(spy.WaitCalls(2));
  const auto spreads = spy.Spreads();
  EXPECT_EQ(spreads[0].record, Bytes(1042, 0));
  EXPECT_EQ(spreads[0].legs.size(), 1u);
  EXPECT_EQ(spreads[1].legs.size(), 2u);
}

TEST_F(StrategyAnswers, LegsStopGrowingAtTheirBound) {
  // 17 frames of 595 legs (the most one frame holds) without a last one,
  // then the end: the detail carries 10,000 legs and a log line says why.
  for (int i = 0; i < 17; ++i) Send(0x6262, 4, 220, 595, Legs(595, 7), 1);
  SendDetailEnd(4);
  ASSERT_TRUE(spy.WaitCalls(1));
  EXPECT_EQ(spy.Spreads()[0].legs.size(), 10000u);
  EXPECT_NE(Log().find("价差单腿数超限,丢弃"), std::string::npos);
}

TEST_F(StrategyAnswers, AnswersToTheOrderRequestsCallNobody) {
  for (std::uint16_t id : {0x6101, 0x6103, 0x6105, 0x6107, 0x6109, 0x610B, 0x6111, 0x6113, 0x6121, 0x6211, 0x6219,
                           0x621D, 0x6231, 0x6239, 0x623F, 0x6251, 0x6254, 0x6256, 0x6264, 0x6266}) {
    Send(id, 3, 4, 1, test::U32(1));
  }
  Send(0x6202, 0, 4, 1, test::U32(5));  // a sentinel that does call
  ASSERT_TRUE(spy.WaitCalls(1));
  EXPECT_EQ(spy.Calls(), 1u);
  EXPECT_EQ(spy.RightsCalls().size(), 1u);
}

TEST_F(StrategyAnswers, MalformedFramesAreLoggedAndDropped) {
  const Bytes record = Pattern(1042, 5);
  Send(0x6261, 1, 1042, 1, record);
  Send(0x6201, 1, 4, 1, test::U32(0x77));
  ASSERT_TRUE(spy.WaitCalls(1));

  struct Case {
    const char* what;
    std::uint16_t id;
    std::uint16_t recordSize;
    std::uint16_t recordCount;
    Bytes body;
  };
  const Case cases[] = {
      {"order answer one byte short", 0x6151, 642, 1, Pattern(641, 1)},
      {"check answer one byte short", 0x6154, 652, 1, Pattern(651, 1)},
      {"rights of three bytes", 0x6202, 4, 1, Bytes(3, 0xFF)},
      {"rights with no body", 0x6201, 4, 1, {}},
      {"detail record cut short", 0x6261, 1042, 1, Pattern(1000, 6)},
      {"detail record of another size", 0x6261, 1000, 1, Pattern(1042, 6)},
      {"two detail records", 0x6261, 1042, 2, Pattern(2084, 6)},
      {"more legs than the body holds", 0x6262, 220, 3, Legs(2, 50)},
      {"legs of another size", 0x6262, 219, 1, Bytes(219, 60)},
  };
  for (const Case& c : cases) Send(c.id, 1, c.recordSize, c.recordCount, c.body);
  SendDetailEnd(1);
  ASSERT_TRUE(spy.WaitCalls(2));
  EXPECT_EQ(spy.Calls(), 2u);
  EXPECT_TRUE(spy.Orders().empty());
  const auto spreads = spy.Spreads();
  ASSERT_EQ(spreads.size(), 1u);
  EXPECT_EQ(spreads[0].record, record);
  EXPECT_TRUE(spreads[0].legs.empty());
  EXPECT_EQ(link->GetFunctionRights(), 0x77u);
  const std::string log = Log();
  for (const char* line : {"帧长度异常,丢弃 协议号:0x6151 数据长度:641",
                           "帧长度异常,丢弃 协议号:0x6154 数据长度:651",
                           "帧长度异常,丢弃 协议号:0x6202 数据长度:3",
                           "帧长度异常,丢弃 协议号:0x6261 记录数:1 记录大小:1042 数据长度:1000",
                           "帧长度异常,丢弃 协议号:0x6261 记录数:2",
                           "帧长度异常,丢弃 协议号:0x6262 记录数:3",
                           "帧长度异常,丢弃 协议号:0x6262 记录大小:219"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The link still serves the pipe.
  Send(0x6202, 0, 4, 1, test::U32(0x78));
  ASSERT_TRUE(spy.WaitCalls(3));
  EXPECT_EQ(link->GetFunctionRights(), 0x78u);
}

}  // namespace
}  // namespace clientlink
