// Trade answers and pushes written by a stand-in server to the client's
// trade reply pipe, as the subscribers of categories 8 and 1 receive them:
// which callback, the count, the request id, the last flag and the record
// bytes; empty answers; and malformed frames dropped without a call.
#include <gtest/gtest.h>

#include "DataManager.h"
#include "LinkTestSupport.h"
#include "TradeRecorder.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

constexpr std::uint32_t kTradePipe = 5;

Bytes Records(std::size_t size, int count, std::uint8_t seed = 1) {
  Bytes b(size * static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13);
  return b;
}

class TradeAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&calls));
    link->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&calls));
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
    // The first trade request creates the trade reply pipe.
    ASSERT_EQ(link->QryOrder("U1", "S1", "", nullptr), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x3030);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  void Send(std::uint16_t id, std::uint16_t size, std::uint16_t count, const Bytes& body, std::uint32_t sequence = 9,
            std::uint8_t more = 0) {
    ASSERT_TRUE(server->Send(kTradePipe, MakeFrame({.kind = 'T', .id = id, .sequence = sequence, .more = more,
                                                    .recordSize = size, .recordCount = count, .body = body})));
  }
  // Sends a frame that must be dropped, then a good push: when the push
  // arrives, the frame before it has been handled.
  void ExpectDropped(std::uint16_t id, std::uint16_t size, std::uint16_t count, const Bytes& body) {
    calls.Clear();
    Send(id, size, count, body);
    Send(0x3022, 460, 1, Records(460, 1));
    ASSERT_TRUE(calls.WaitFor("money"));
    EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"money 1 seq 9 last 0"})) << std::hex << id;
  }

  test::TempInstall install;
  test::TradeRecorder calls;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(TradeAnswers, AnOrderAnswerOverThreeFramesIsLastOnlyOnTheThird) {
  const Bytes body = Records(959, 3);
  Send(0x3031, 959, 2, Bytes(body.begin(), body.begin() + 2 * 959), 21, 1);
  Send(0x3031, 959, 1, Bytes(body.begin() + 2 * 959, body.end()), 21, 1);
  Send(0x3031, 959, 0, {}, 21, 0);
  Send(0x3042, 959, 1, Records(959, 1, 5), 0, 0);
  ASSERT_TRUE(calls.WaitForCount(4));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"order 2 seq 21 last 0", "order 1 seq 21 last 0",
                                                     "order 0 seq 21 last 1", "order 1 seq 0 last 0"}));
  const auto c = calls.Calls();
  EXPECT_EQ(c[0].records, Bytes(body.begin(), body.begin() + 2 * 959));
  EXPECT_EQ(c[1].records, Bytes(body.begin() + 2 * 959, body.end()));
  EXPECT_TRUE(c[2].nullRecords);
  EXPECT_EQ(c[3].records, Records(959, 1, 5));
}

TEST_F(TradeAnswers, ListAnswersAndPushesReachTheirCallbacks) {
  const struct {
    std::uint16_t id;
    std::uint16_t size;
    const char* expected;
  } cases[] = {
      {0x3051, 477, "match 2 seq 9 last 1"},   {0x3052, 477, "match 2 seq 9 last 0"},
      {0x3061, 457, "position 2 seq 9 last 1"}, {0x3062, 457, "position 2 seq 9 last 0"},
      {0x3197, 210, "t3196 2 seq 9 last 1"},   {0x3198, 210, "t3196 2 seq 9 last 0"},
      {0x3141, 276, "calc 2 seq 9 last 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    calls.Clear();
    Send(c.id, c.size, 2, Records(c.size, 2));
    ASSERT_TRUE(calls.WaitForCount(1));
    ASSERT_EQ(calls.Lines(), (std::vector<std::string>{c.expected}));
    EXPECT_EQ(calls.Calls()[0].records, Records(c.size, 2));
  }
}

TEST_F(TradeAnswers, EmptyListAnswersStillCallWithANullRecordPointer) {
  const struct {
    std::uint16_t id;
    std::uint16_t size;
    const char* expected;
  } cases[] = {
      {0x3031, 959, "order 0 seq 9 last 1"}, {0x3051, 477, "match 0 seq 9 last 1"},
      {0x3061, 457, "position 0 seq 9 last 1"}, {0x3021, 460, "money 0 seq 9 last 1"},
      {0x3197, 210, "t3196 0 seq 9 last 1"}, {0x3141, 276, "calc 0 seq 9 last 1"},
      {0x3081, 96, "state 0 seq 9 last 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    calls.Clear();
    Send(c.id, c.size, 0, {});
    ASSERT_TRUE(calls.WaitForCount(1));
    ASSERT_EQ(calls.Lines(), (std::vector<std::string>{c.expected}));
    EXPECT_TRUE(calls.Calls()[0].nullRecords);
  }
}

TEST_F(TradeAnswers, FundsAnswerGoesRecordByRecordToCategoryOneFirst) {
  const Bytes body = Records(460, 2);
  Send(0x3021, 460, 2, body, 30);
  ASSERT_TRUE(calls.WaitForCount(3));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"cmoney", "cmoney", "money 2 seq 30 last 1"}));
  const auto c = calls.Calls();
  EXPECT_EQ(c[0].records, Bytes(body.begin(), body.begin() + 460));
  EXPECT_EQ(c[1].records, Bytes(body.begin() + 460, body.end()));
  calls.Clear();
  Send(0x3022, 460, 1, Records(460, 1), 0);
  ASSERT_TRUE(calls.WaitForCount(1));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"money 1 seq 0 last 0"}));
}

TEST_F(TradeAnswers, ExchangeStatesGoToBothCategoriesWhenThereAreAny) {
  Send(0x3082, 96, 1, Records(96, 1), 0, 0);
  Send(0x3081, 96, 2, Records(96, 2), 12, 1);
  ASSERT_TRUE(calls.WaitForCount(4));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"state 1 seq 0 last 1", "cstate 1 seq 0",
                                                     "state 2 seq 12 last 0", "cstate 2 seq 12"}));
}

TEST_F(TradeAnswers, TheInsertAnswerCarriesOrderIdAndError) {
  Bytes result(8, 0);
  const std::int32_t orderId = 42;
  std::memcpy(result.data(), &orderId, 4);
  Send(0x3033, 8, 1, result, 17);
  const std::int32_t noSession = 953002;
  std::memset(result.data(), 0, 4);
  std::memcpy(result.data() + 4, &noSession, 4);
  Send(0x3033, 8, 1, result, 18);
  // An answer without its record is a failed insert, not an order id read
  // past the frame.
  Send(0x3033, 8, 0, {}, 19);
  ASSERT_TRUE(calls.WaitForCount(3));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"insert 42 seq 17 error 0", "insert 0 seq 18 error 953002",
                                                     "insert 0 seq 19 error -1"}));
}

TEST_F(TradeAnswers, TradeNoticesOfCategoryOne) {
  // 0x30B1: a 207-byte head whose i32 at 202 counts the data after it.
  Bytes notice = Records(207 + 10, 1);
  const std::int32_t length = 10;
  std::memcpy(notice.data() + 202, &length, 4);
  Send(0x30B1, 207, 1, notice, 40, 1);
  Send(0x30B1, 207, 0, {}, 40, 0);
  Send(0x30D1, 244, 2, Records(244, 2), 41);
  Send(0x30D1, 244, 0, {}, 41);
  Send(0x3181, 247, 1, Records(247, 1));
  Send(0x304E, 272, 1, Records(272, 1));
  const Bytes direct = Records(248, 2), ntf31B1 = Records(195, 2);
  Send(0x31A1, 248, 2, direct);
  Send(0x31B1, 195, 2, ntf31B1);
  Send(0x31C1, 244, 1, Records(244, 1));
  Send(0x31C3, 248, 1, Records(248, 1));
  Send(0x31C3, 248, 0, {});
  Send(0x3071, 316, 1, Records(316, 1));
  Send(0x3072, 316, 1, Records(316, 1));
  Send(0x3022, 460, 1, Records(460, 1));  // the end marker
  ASSERT_TRUE(calls.WaitFor("money"));
  EXPECT_EQ(calls.Lines(), (std::vector<std::string>{"t30B0 seq 40", "t30D0 2 seq 41", "n3181", "event 3", "event 2",
                                                     "event 2", "event 4", "event 5", "event 6",
                                                     "money 1 seq 9 last 0"}));
  const auto c = calls.Calls();
  EXPECT_EQ(c[0].records, notice);
  EXPECT_EQ(c[1].records, Records(244, 2));
  EXPECT_EQ(c[4].records, Bytes(direct.begin(), direct.begin() + 248));
  EXPECT_EQ(c[5].records, Bytes(direct.begin() + 248, direct.end()));
  EXPECT_EQ(c[6].records, Bytes(ntf31B1.begin(), ntf31B1.begin() + 195));
}

TEST_F(TradeAnswers, MalformedFramesAreDroppedWithALogLine) {
  // A record size other than the record's.
  ExpectDropped(0x3042, 958, 1, Records(958, 1));
  ExpectDropped(0x3031, 960, 1, Records(960, 1));
  ExpectDropped(0x3033, 4, 1, Records(4, 1));
  ExpectDropped(0x3021, 400, 1, Records(400, 1));
  ExpectDropped(0x3141, 100, 1, Records(100, 1));
  ExpectDropped(0x31A1, 200, 1, Records(200, 1));
  ExpectDropped(0x3181, 10, 1, Records(10, 1));
  // A count larger than the body holds.
  ExpectDropped(0x3042, 959, 3, Records(959, 1));
  ExpectDropped(0x3061, 457, 65535, Records(457, 2));
  ExpectDropped(0x3033, 8, 2, Records(8, 1));
  // A 0x30B1 record whose own length runs past the frame, or is negative.
  Bytes notice = Records(207 + 4, 1);
  std::int32_t length = 5;
  std::memcpy(notice.data() + 202, &length, 4);
  ExpectDropped(0x30B1, 207, 1, notice);
  length = -1;
  std::memcpy(notice.data() + 202, &length, 4);
  ExpectDropped(0x30B1, 207, 1, notice);
  const std::string log = test::DataLogText(install.root);
  EXPECT_NE(log.find("协议号:0x3042 记录大小:958 应为:959"), std::string::npos) << log;
}

}  // namespace
}  // namespace clientlink
