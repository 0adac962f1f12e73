// The account answers handed to the trade callbacks: trade errors and the
// password-change result (also without a whole record, then as a failure),
// bills gathered over their frames, and the answers delivered per record or
// only with a record.
#include <gtest/gtest.h>

#include "LoginTestSupport.h"

namespace clientlink {
namespace {

using namespace logintest;
using test::MakeFrame;

class AccountNotices : public ::testing::Test, public LinkFixture {};

TEST_F(AccountNotices, ErrorAndPasswordResultsPassTheRecord) {
  Bytes error = TextRecord(269, {{0, "u1"}, {21, "s1"}});
  const std::int32_t code = 77;
  std::memcpy(error.data() + 64, &code, 4);
  Deliver(RawFrame(0x3007, 269, {error}));
  Bytes password = TextRecord(47, {{0, "u1"}, {21, "s1"}});  // error 0: changed
  Deliver(RawFrame(0x3091, 47, {password}));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"error u1 77", "password u1 0"}));
}

TEST_F(AccountNotices, ErrorAndPasswordResultsWithoutARecordReadAsFailures) {
  // Count 0 with an empty body, count 0 with the account texts only, and a
  // record shorter than the answer's: never a read past the frame, never a
  // record whose error field says success.
  Deliver(MakeFrame({.kind = 'T', .id = 0x3091, .recordSize = 47, .recordCount = 0}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3091, .recordSize = 47, .recordCount = 0,
                     .body = TextRecord(42, {{0, "u2"}, {21, "s2"}})}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3091, .recordSize = 30, .recordCount = 1,
                     .body = TextRecord(30, {{0, "u3"}})}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3007, .recordSize = 269, .recordCount = 0}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x3007, .recordSize = 269, .recordCount = 1,
                     .body = TextRecord(50, {{0, "u4"}})}));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"password  -1", "password u2 -1", "password u3 -1",
                                                        "error  -1", "error u4 -1"}));
  EXPECT_NE(Log().find("修改密码应答无完整记录"), std::string::npos);
}

TEST_F(AccountNotices, BillOverThreeFramesArrivesOnceWhole) {
  auto piece = [](const char* text, std::uint8_t more, std::uint32_t sequence) {
    Bytes body = TextRecord(59, {{0, "u1"}, {21, "s1"}, {43, "20260101"}});
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
    std::memcpy(body.data() + 55, &length, 4);
    body.insert(body.end(), text, text + length);
    return MakeFrame({.kind = 'T', .id = 0x30A1, .sequence = sequence, .more = more, .recordSize = 60,
                      .recordCount = 1, .body = body});
  };
  Deliver(piece("first-", 1, 0));
  Deliver(piece("second-", 1, 0));
  EXPECT_TRUE(recorder.Calls().empty());
  Deliver(piece("third", 0, 0));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"bill 18 first-second-third"}));
  // The next bill, with the same request id, starts from an empty text.
  recorder.Clear();
  Deliver(piece("only", 0, 0));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"bill 4 only"}));
  // A bill of another request drops what an unfinished one had gathered.
  recorder.Clear();
  Deliver(piece("lost", 1, 5));
  Deliver(piece("new-", 1, 6));
  Deliver(piece("end", 0, 6));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"bill 7 new-end"}));
}

TEST_F(AccountNotices, ABillThatNeverFitsIsDroppedWholeAndTheNextArrives) {
  // 130 frames of 130,000 text bytes pass the 16 MiB a bill may gather.
  const std::string chunk(130000, 'b');
  auto piece = [](const std::string& text, std::uint8_t more, std::uint32_t sequence) {
    Bytes body = TextRecord(59, {{0, "u1"}, {21, "s1"}});
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::memcpy(body.data() + 55, &length, 4);
    body.insert(body.end(), text.begin(), text.end());
    return MakeFrame({.kind = 'T', .id = 0x30A1, .sequence = sequence, .more = more, .recordSize = 60,
                      .recordCount = 1, .body = body});
  };
  for (int i = 0; i < 130; ++i) Deliver(piece(chunk, 1, 3));
  Deliver(piece("tail", 0, 3));
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_NE(Log().find("账单过长,丢弃 请求号:3"), std::string::npos);
  Deliver(piece("next-", 1, 3));
  Deliver(piece("bill", 0, 3));
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"bill 9 next-bill"}));
}

TEST_F(AccountNotices, BillWhoseTextLengthPassesTheFrameIsDropped) {
  Bytes body = TextRecord(59, {{0, "u1"}});
  const std::uint32_t length = 1000;
  std::memcpy(body.data() + 55, &length, 4);
  body.resize(59 + 10, 'x');
  Deliver(MakeFrame({.kind = 'T', .id = 0x30A1, .recordSize = 60, .recordCount = 1, .body = body}));
  Deliver(MakeFrame({.kind = 'T', .id = 0x30A1, .recordSize = 60, .recordCount = 1, .body = Bytes(40, 0)}));
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_NE(Log().find("账单帧长度异常,丢弃 数据长度:69 文本长度:1000"), std::string::npos);
}

TEST_F(AccountNotices, AnswersPerRecordOrOnlyWithARecord) {
  struct Case {
    std::uint16_t id;
    std::size_t size;
    int count;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0x30B4, 57, 2, {"event 1", "event 1"}},
      {0x30B4, 57, 0, {}},
      {0x30C3, 338, 1, {"balance"}},
      {0x30C3, 338, 0, {}},
      {0x30C7, 386, 2, {"transfer 2 9", "transfer 2 9"}},
      {0x30C8, 386, 1, {"transfer 1 9"}},
      {0x30D3, 55, 1, {"vcode"}},
      {0x30D3, 55, 0, {}},
      {0x30E1, 243, 1, {"qrcode"}},
      {0x30E1, 243, 0, {}},
      {0x30E1, 100, 1, {}},  // shorter than the answer's record
      {0x30C3, 200, 1, {}},
  };
  for (const Case& c : cases) {
    recorder.Clear();
    Deliver(MakeFrame({.kind = 'T', .id = c.id, .sequence = 9, .recordSize = static_cast<std::uint16_t>(c.size),
                       .recordCount = static_cast<std::uint16_t>(c.count),
                       .body = Bytes(c.size * static_cast<std::size_t>(c.count), 'r')}));
    EXPECT_EQ(recorder.Calls(), c.calls) << std::hex << c.id << " " << c.count;
  }
}

}  // namespace
}  // namespace clientlink
