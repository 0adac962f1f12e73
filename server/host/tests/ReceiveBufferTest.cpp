#include <gtest/gtest.h>

#include <cstring>

#include "FrameSplitter.h"
#include "ManagerPipeReader.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

// Consumes whole frames through the real splitter and counts them.
class CountingRecv : public IDataRecv, public IFrameSink {
 public:
  std::vector<uint32_t> lengths;
  std::vector<uint32_t> counts;  // what each call was offered
  int OnRecvData(const uint8_t* bytes, uint32_t count) override {
    counts.push_back(count);
    return SplitFrames(bytes, count, *this);
  }
  uint32_t RegisteredClient() const override { return 0; }
  void OnFrame(int, const uint8_t* frame, uint32_t length) override {
    lengths.push_back(length);
    EXPECT_EQ(frame[length - 1], 0xEE) << "frame not whole";
  }
  void OnUnknownKind(const uint8_t*, uint32_t) override {}
};

std::vector<uint8_t> BodyFrame(uint32_t length) {
  std::vector<uint8_t> body(length - 31, 0x11);
  body.back() = 0xEE;
  return test::MakeFrame({.kind = 'T', .id = 0x3004, .body = body});
}

void Receive(ReceiveBuffer& buffer, CountingRecv& recv, const uint8_t* bytes, uint32_t n) {
  uint32_t room = 0;
  uint8_t* target = buffer.ReadTarget(&room);
  ASSERT_LE(n, room);
  std::memcpy(target, bytes, n);
  ASSERT_GE(buffer.Deliver(n, recv), 0);
}

TEST(ReceiveBuffer, AFrameSplitAcrossReadsIsDeliveredWholeAfterTheSecondRead) {
  ReceiveBuffer buffer;
  CountingRecv recv;
  auto frame = BodyFrame(100);
  Receive(buffer, recv, frame.data(), 40);
  EXPECT_TRUE(recv.lengths.empty());
  EXPECT_EQ(buffer.fill(), 40u);
  Receive(buffer, recv, frame.data() + 40, 60);
  EXPECT_EQ(recv.lengths, std::vector<uint32_t>{100});
  EXPECT_EQ(buffer.fill(), 0u);  // all consumed: both offsets back to 0
  EXPECT_EQ(buffer.start(), 0u);
}

TEST(ReceiveBuffer, NothingMovesBelowSixteenMegabytes) {
  ReceiveBuffer buffer;
  CountingRecv recv;
  auto frame = BodyFrame(1000);
  std::vector<uint8_t> bytes(frame);
  bytes.insert(bytes.end(), frame.begin(), frame.begin() + 500);
  Receive(buffer, recv, bytes.data(), bytes.size());
  EXPECT_EQ(buffer.start(), 1000u);
  EXPECT_EQ(buffer.fill(), 1500u);
}

TEST(ReceiveBuffer, APartialFrameBeyondSixteenMegabytesMovesToTheFront) {
  ReceiveBuffer buffer;
  CountingRecv recv;
  auto frame = BodyFrame(0x1FFFF);
  // Reads of whole frames plus a trailing half frame, until past 16 MB.
  std::vector<uint8_t> stream;
  while (stream.size() < ReceiveBuffer::kCompactAt + 0x40000) stream.insert(stream.end(), frame.begin(), frame.end());
  stream.resize(stream.size() - 0x10000);  // the last frame is incomplete
  size_t sent = 0;
  bool compacted = false;
  while (sent < stream.size()) {
    uint32_t room = 0;
    buffer.ReadTarget(&room);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, stream.size() - sent));
    Receive(buffer, recv, stream.data() + sent, n);
    sent += n;
    if (buffer.start() == 0 && buffer.fill() != 0 && buffer.fill() < 0x20000) compacted = true;
  }
  EXPECT_TRUE(compacted);
  // The rest of the last frame completes it.
  Receive(buffer, recv, frame.data() + frame.size() - 0x10000, 0x10000);
  EXPECT_EQ(recv.lengths.size() * frame.size(), stream.size() + 0x10000);
  EXPECT_EQ(buffer.fill(), 0u);
}

}  // namespace
}  // namespace servicehost
