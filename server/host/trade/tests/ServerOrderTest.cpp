// Server-side order requests handed to the SharedServices fake, over the
// real pipes.
#include <korvane/PipeRecords.h>

#include "TradeHostFixture.h"

namespace servicehost::tradetest {
namespace {

using test::IdOf;

std::vector<uint16_t> OrderCounts(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint16_t> counts;
  for (const auto& f : frames) counts.push_back(CountOf(f));
  return counts;
}

using ServerOrders = TradeHost;

TEST_F(ServerOrders, AStopLossOf440BytesIsEchoedWithTheAdjustedOrderValues) {
  Start();
  std::vector<uint8_t> body(440, 0);  // what ClientLink sends
  korvane::TOrderInsertReq order{};
  Put(order.UserNo, "U000");
  Put(order.Sign, "S000");
  Put(order.ContractNo, "ZCE|F|AP|605");
  order.Direct = 'B';
  order.OrderQty = 3;
  std::memcpy(body.data() + 1, &order, sizeof(order));
  body[439] = 9;
  Request(0x610A, body, 3);
  const auto answer = answers->ReadFrame();
  ASSERT_EQ(IdOf(answer), 0x610B);
  ASSERT_EQ(answer.size(), 31u + 646);
  EXPECT_EQ(At<int32_t>(answer, 441), 2);
  EXPECT_EQ(TextAt(answer, 445), "adjusted");
  EXPECT_EQ(At<char>(answer, 168), 'S');
  EXPECT_EQ(At<char>(answer, 169), 'C');
  EXPECT_EQ(At<double>(answer, 171), 99.5);
  EXPECT_EQ(At<int32_t>(answer, 179), 7);
  EXPECT_EQ(At<uint8_t>(answer, 440), 0);  // the byte the client does not send reads as 0
  EXPECT_NE(Trace().find("SharedServices StopLossInsert U000 B 3 0 9 0\n"), std::string::npos) << Trace();
}

TEST_F(ServerOrders, StrategyOrderRequestsAnswerTheirOwnIds) {
  Start();
  std::vector<uint8_t> body(25, 0);
  const uint32_t id = 12;
  std::memcpy(body.data() + 21, &id, 4);
  Request(0x6218, body, 4);
  const auto answer = answers->ReadFrame();
  EXPECT_EQ(IdOf(answer), 0x6219);
  EXPECT_EQ(SizeOf(answer), 205);
  EXPECT_EQ(At<int32_t>(answer, 0), 61);
  Request(0x6200, std::vector<uint8_t>{}, 5, kAnswerChannel, 0);
  EXPECT_EQ(IdOf(answers->ReadFrame()), 0x6201);
}

TEST_F(ServerOrders, StrategyOrderPagesGoWithoutMoreFollowsAndAnEmptyListSendsNothing) {
  Env("FAKE_AUTOORDERS", "120");
  Start();
  Request(0x621C, std::vector<uint8_t>{}, 6, kAnswerChannel, 0);
  std::vector<std::vector<uint8_t>> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(answers->ReadFrame());
  EXPECT_EQ(OrderCounts(pages), (std::vector<uint16_t>{50, 50, 20}));
  for (const auto& p : pages) EXPECT_EQ(MoreOf(p), 0);
  EXPECT_EQ(TextAt(pages[1], 202), "K0050");
}

TEST_F(ServerOrders, ASpreadOrderListOfExactlyOnePageEndsWithAHeaderOnlyFrame) {
  Env("FAKE_SPREADORDERS", "50");
  Start();
  Request(0x6255, std::vector<uint8_t>(21, 0), 7);
  auto frames = ReadList(*answers);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(OrderCounts(frames), (std::vector<uint16_t>{50, 0}));
  EXPECT_EQ(MoreOf(frames[0]), 1);
  EXPECT_EQ(frames[1].size(), 31u);
}

TEST_F(ServerOrders, ABatchClearOfAGroupSettingsStoreKnowsListsItsMembers) {
  Start();
  std::vector<uint8_t> body(23, 0);
  std::memcpy(body.data(), "NOPE", 4);
  body[21] = 'B';
  Request(0x6112, body, 8);
  std::memcpy(body.data(), "G1\0\0", 4);
  body[22] = 1;
  Request(0x6112, body, 9);
  Request(0x6200, std::vector<uint8_t>{}, 10, kAnswerChannel, 0);  // same queue: both served before
  ASSERT_EQ(IdOf(answers->ReadFrame()), 0x6201);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("SharedServices BatchGroupClear B ^ZCE|F|AP|605^SHFE|F|CU|2607^ 1\n"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("BatchGroupClear B ^ 0"), std::string::npos);
  EXPECT_NE(ServerLog().find("批量下单一键清仓无效组号"), std::string::npos);
}

}  // namespace
}  // namespace servicehost::tradetest
