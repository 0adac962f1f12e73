// Table rows reaching the trade-view subscribers: answers frame by frame,
// pushes at the header's record size, resets and the two summary records,
// and frames whose counts do not fit their bodies, which are dropped.
#include <gtest/gtest.h>

#include "TableTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Concat;
using test::Le;
using test::MakeFrame;
using test::Pattern;

// Rows numbered from `first`: each starts with its u32 number.
Bytes Rows(std::uint32_t first, std::uint32_t count, std::size_t size) {
  // The number overwrites the first four bytes of the pattern, so `size` must be at least 4. A row
  // depends only on its number and size, which lets a test rebuild one row of a larger set.
  Bytes rows;
  for (std::uint32_t i = 0; i < count; ++i) {
    Bytes row = Pattern(size, static_cast<std::uint8_t>(first + i));
    const std::uint32_t number = first + i;
    std::memcpy(row.data(), &number, 4);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// A table answer as the server sends it: the row count in the body, the
// header's record count 0.
Bytes Answer(std::uint16_t id, const char* table, std::int32_t total, std::int32_t echo, std::uint32_t count,
             const Bytes& rows, std::uint16_t rowSize, std::uint8_t more = 0) {
  // The fixed part takes 21 + 4 + 4 + 4 = 33 bytes, with total ahead of echo, and the rows follow
  // unpadded. `count` is written as given and not derived from `rows`, so a test can make the two
  // disagree.
  return MakeFrame({.kind = 'T', .id = id, .more = more, .recordSize = rowSize, .recordCount = 0,
                    .body = Concat({test::Text(table, 21), Le(total), Le(echo), Le(count), rows})});
}

// A push has 21 + 4 + 4 = 29 bytes before its rows. Its row count is signed and sits in the body,
// while `headerCount` is a separate number that the tests vary on its own.
Bytes Push(std::uint16_t id, const char* table, std::int32_t kind, std::int32_t count, const Bytes& rows,
           std::uint16_t recordSize, std::uint16_t headerCount = 1) {
  return MakeFrame({.kind = 'T', .id = id, .recordSize = recordSize, .recordCount = headerCount,
                    .body = Concat({test::Text(table, 21), Le(kind), Le(count), rows})});
}

std::uint32_t NumberOf(const Bytes& row) {
  std::uint32_t n;
  std::memcpy(&n, row.data(), 4);
  return n;
}

using TableRows = test::TableLinkTest;

TEST_F(TableRows, AnAnswerOverThreeFramesGivesThreeCallsWithTheSameEchoAndTotal) {
  // The recorder copies this many bytes of each row. The whole row is wanted here because the
  // bytes behind the number are compared too.
  spi.SetCopyBytes(959);
  for (std::uint32_t first : {0u, 50u, 100u}) {
    // 50 + 50 + 20 rows make up the total of 120, and only the last frame has its more flag at 0.
    const std::uint32_t count = first == 100 ? 20 : 50;
    Deliver(Answer(0x4101, "orders", 120, 7, count, Rows(first, count, 959), 959, first == 100 ? 0 : 1));
  }
  const auto calls = spi.CallsOf("data");
  ASSERT_EQ(calls.size(), 3u);
  std::uint32_t next = 0;
  for (const test::TableCall& c : calls) {
    EXPECT_EQ(c.table, "orders");
    EXPECT_EQ(c.a, 7);
    EXPECT_EQ(c.b, 120);
    ASSERT_EQ(c.rows.size(), c.count);
    for (const Bytes& row : c.rows) {
      // Only the bytes from offset 4 can match the pattern, since the row number replaced the
      // first four. `next` runs on across the calls, so a lost, repeated or reordered row shows
      // up.
      const Bytes pattern = Pattern(959, std::uint8_t(next));
      EXPECT_EQ(NumberOf(row), next);
      EXPECT_EQ(Bytes(row.begin() + 4, row.end()), Bytes(pattern.begin() + 4, pattern.end()));
      ++next;
    }
  }
  EXPECT_EQ(next, 120u);
}

TEST_F(TableRows, EachAnswerIdUsesTheRowSizeOfItsKind) {
  struct Case {
    std::uint16_t id;
    std::size_t rowSize;
  };
  const Case cases[] = {{0x4148, 591}, {0x4105, 457}, {0x410B, 477}, {0x4113, 296}, {0x4111, 316},
                        {0x411B, 1042}, {0x411F, 234}, {0x4131, 460}, {0x4127, 669}, {0x413B, 1578},
                        {0x4145, 386},  {0x414C, 272}, {0x4151, 617}, {0x4153, 617}, {0x4133, 2254}};
  // Four bytes are enough to read a row's number, the only part this test looks at.
  spi.SetCopyBytes(4);
  for (const Case& c : cases) {
    spi.Clear();
    // Three rows: the third is read at 2 x row size from the rows' start.
    Deliver(Answer(c.id, "t", 3, 0, 3, Rows(0, 3, c.rowSize), std::uint16_t(c.rowSize)));
    const auto calls = spi.CallsOf("data");
    ASSERT_EQ(calls.size(), 1u) << std::hex << c.id;
    ASSERT_EQ(calls[0].rows.size(), 3u);
    // For 0x4148 the third row starts 2 x 591 = 1182 bytes into the rows. With another row size
    // the read would land on pattern bytes instead of the number 2.
    EXPECT_EQ(NumberOf(calls[0].rows[2]), 2u) << std::hex << c.id;
  }
}

TEST_F(TableRows, AnEmptyAnswerIsDeliveredWithNoRows) {
  Deliver(Answer(0x4109, "positions", 0, 3, 0, {}, 457));
  const auto calls = spi.CallsOf("data");
  ASSERT_EQ(calls.size(), 1u);
  // Zero rows still produce a call, and the echo comes with it, so a subscriber can tell that its
  // query was answered.
  EXPECT_EQ(calls[0].count, 0u);
  EXPECT_TRUE(calls[0].rows.empty());
  EXPECT_EQ(calls[0].a, 3);
}

TEST_F(TableRows, AnswersOfKindsElevenAndTwelveAreNotDelivered) {
  // Both bodies hold exactly the one row they announce, so it is the id and not a length check
  // that keeps them from the subscriber.
  Deliver(Answer(0x4117, "t", 1, 0, 1, Bytes(100), 100));
  Deliver(Answer(0x4119, "t", 1, 0, 1, Bytes(262), 262));
  EXPECT_TRUE(spi.Calls().empty());
}

TEST_F(TableRows, AnswersWhoseCountsDoNotFitTheirBodiesAreDropped) {
  const Bytes twoRows = Rows(0, 2, 959);
  // Three rows would need 33 + 3 x 959 = 2910 bytes, but the body has 1951. Deliver also asserts
  // that the link reports the full frame size as consumed, which holds for dropped frames too.
  Deliver(Answer(0x4101, "t", 3, 0, 3, twoRows, 959));             // one row missing
  Deliver(Answer(0x4101, "t", 3, 0, 0xFFFFFFFF, twoRows, 959));    // a count that would wrap
  Deliver(Answer(0x4101, "t", 3, 0, 2, Bytes(twoRows.begin(), twoRows.end() - 1), 959));
  // 32 bytes is one short of the fixed part, so the row count itself is incomplete. That is why
  // the log line expected for this frame gives a length but no count.
  Deliver(MakeFrame({.kind = 'T', .id = 0x4101, .recordSize = 959, .body = Bytes(32, 0)}));  // no count
  EXPECT_TRUE(spi.Calls().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4101 记录数:3 记录大小:959 数据长度:1951"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4101 数据长度:32"), std::string::npos);
  // The link goes on: a sound frame after them is delivered.
  Deliver(Answer(0x4101, "t", 3, 0, 2, twoRows, 959));
  EXPECT_EQ(spi.CallsOf("data").size(), 1u);
}

TEST_F(TableRows, AnUnterminatedTableNameStaysInsideItsField) {
  // The name fills all 21 bytes and leaves no room for a terminating zero, while the subscriber
  // builds its string from a plain char pointer.
  const Bytes name(21, 'x');
  Deliver(MakeFrame({.kind = 'T', .id = 0x4101, .recordSize = 959,
                     .body = Concat({name, Le(std::int32_t(0)), Le(std::int32_t(0)), Le(std::uint32_t(0))})}));
  const auto calls = spi.CallsOf("data");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].table, std::string(21, 'x'));
}

TEST_F(TableRows, PushesUseTheHeaderRecordSize) {
  // This must not exceed the record size, because the recorder copies that many bytes without
  // knowing where a row ends.
  spi.SetCopyBytes(51);
  for (std::uint16_t id : {0x4221, 0x4222}) {
    spi.Clear();
    Deliver(Push(id, "orders", 4, 3, Rows(10, 3, 51), 51));
    const auto calls = spi.CallsOf("changed");
    ASSERT_EQ(calls.size(), 1u) << std::hex << id;
    EXPECT_EQ(calls[0].table, "orders");
    EXPECT_EQ(calls[0].a, 4);
    ASSERT_EQ(calls[0].rows.size(), 3u);
    // Rows start at number 10, so the third is number 12 and equals a single row built from 12.
    EXPECT_EQ(calls[0].rows[2], Bytes(Rows(12, 1, 51)));
  }
}

TEST_F(TableRows, APushWithHeaderCountZeroCallsNobody) {
  // The two rows fit the body, so the header count of 0 alone silences the push, and without a
  // length complaint in the log. Answers differ: they carry a header count of 0 and are delivered.
  Deliver(Push(0x4222, "orders", 0, 2, Rows(0, 2, 51), 51, 0));
  EXPECT_TRUE(spi.Calls().empty());
  EXPECT_EQ(Log().find("帧长度异常"), std::string::npos);
}

TEST_F(TableRows, APushOfNoRowsIsDelivered) {
  // The server says one record in the header for an empty list.
  Deliver(Push(0x4222, "orders", 1, 0, {}, 51));
  const auto calls = spi.CallsOf("changed");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].rows.empty());
}

TEST_F(TableRows, PushesWhoseCountsDoNotFitTheirBodiesAreDropped) {
  const Bytes rows = Rows(0, 2, 51);
  Deliver(Push(0x4222, "t", 0, 3, rows, 51));      // one row missing
  Deliver(Push(0x4222, "t", 0, -1, rows, 51));     // negative count
  // Two rows of size 0 need no bytes, so a check of count times size against the body would pass.
  // A nonzero count with no record size has to be refused separately.
  Deliver(Push(0x4222, "t", 0, 2, rows, 0));       // rows without a size
  // 0x7FFFFFFF x 51 does not fit in 32 bits, so the needed length has to be worked out in a wider
  // type or checked by division.
  Deliver(Push(0x4221, "t", 0, 0x7FFFFFFF, rows, 51));
  // 28 bytes is one short of the 29 in front of the rows.
  Deliver(MakeFrame({.kind = 'T', .id = 0x4222, .recordSize = 51, .recordCount = 1, .body = Bytes(28, 0)}));
  EXPECT_TRUE(spi.Calls().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4222 记录数:3 记录大小:51"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4222 记录数:-1"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4222 数据长度:28"), std::string::npos);
}

TEST_F(TableRows, ResetAndSummaryRecordsReachTheSubscribers) {
  Deliver(MakeFrame({.kind = 'T', .id = 0x4006, .recordSize = 21, .recordCount = 1, .body = test::Text("fills", 21)}));
  const Bytes r4140 = Pattern(73, 1), r4146 = Pattern(37, 2);
  Deliver(MakeFrame({.kind = 'T', .id = 0x4140, .recordSize = 73, .recordCount = 1, .body = r4140}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x4146, .recordSize = 37, .recordCount = 1, .body = r4146}));
  // Deliver hands frames over on the test's own thread and the calls are read without waiting, so
  // the test relies on callbacks having run by the time it returns.
  const auto calls = spi.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "clear");
  EXPECT_EQ(calls[0].table, "fills");
  EXPECT_EQ(calls[1].what, "4140");
  EXPECT_EQ(calls[1].rows[0], r4140);
  EXPECT_EQ(calls[2].what, "4146");
  EXPECT_EQ(calls[2].rows[0], r4146);
}

TEST_F(TableRows, ShortResetAndSummaryFramesAreDropped) {
  // Each body is one byte short of what its record needs: 20 of 21, 72 of 73 and 36 of 37. The
  // header's record size agrees with the body, so the link must hold the frame against the
  // record's own size.
  Deliver(MakeFrame({.kind = 'T', .id = 0x4006, .recordSize = 20, .recordCount = 1, .body = Bytes(20, 'a')}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x4140, .recordSize = 72, .recordCount = 1, .body = Bytes(72, 1)}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x4146, .recordSize = 36, .recordCount = 1, .body = Bytes(36, 1)}));
  EXPECT_TRUE(spi.Calls().empty());
  EXPECT_NE(Log().find("帧长度异常,丢弃 协议号:0x4140 数据长度:72"), std::string::npos);
}

// The same checks on the real reply pipe: bad frames between good ones are
// dropped and the reader goes on with the frames behind them.
TEST_F(TableRows, BadCountsOnTheReplyPipeAreDroppedAndReadingGoesOn) {
  // This replaces the link made in SetUp with one that is started against the fake server, and it
  // reads the link's first frame, so the next one read is the query.
  StartWithServer();
  ASSERT_EQ(link->QryConfigList(3), 0);  // the request names reply pipe 5
  ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x6054);
  const Bytes rows = Rows(0, 2, 51);
  // The push claims 1000 x 51 bytes and has 102, the answer claims 50 rows and has 49, and the
  // 0x6055 frame claims nine records in its header with a body of one. All go out in one send, so
  // the reader must still find each frame's end after dropping its content.
  const Bytes stream = Concat({Push(0x4222, "bad", 0, 1000, rows, 51),
                               Answer(0x4105, "bad", 9, 0, 50, Rows(0, 49, 457), 457),
                               MakeFrame({.kind = 'T', .id = 0x6055, .recordSize = 113, .recordCount = 9,
                                          .body = Bytes(113, 'x')}),
                               Push(0x4222, "good", 6, 2, rows, 51)});
  ASSERT_TRUE(server->Send(5, stream));
  // The good push is last in the stream. Once it arrives the three bad frames have been handled,
  // so the checks that they left nothing behind do not race the reader.
  ASSERT_TRUE(spi.WaitFor("changed"));
  const auto calls = spi.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].table, "good");
  EXPECT_EQ(calls[0].rows.size(), 2u);
  EXPECT_EQ(link->GetConfigListCount(3), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4222 记录数:1000"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x4105 记录数:50"), std::string::npos);
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x6055 记录数:9"), std::string::npos);
}

}  // namespace
}  // namespace clientlink
