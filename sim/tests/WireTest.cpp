// The frame format between the stand-ins and simfront, the checks on what
// arrives, front addresses, and the day's flow file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "DayFlow.h"
#include "Net.h"
#include "SimFrontProcess.h"
#include "T2Wire.h"
#include "Wire.h"

namespace sim {
namespace {

TEST(Wire, GoldenBytesOfAFrame) {
  CThostFtdcRspInfoField rsp{};
  rsp.ErrorID = 16;
  CThostFtdcSpecificInstrumentField rec{};
  CopyText(rec.InstrumentID, "cu2309");
  std::vector<uint8_t> f = EncodeFrame(Msg::OnRspSubMarketData, 0x01020304, true, &rsp, &rec, sizeof rec);
  ASSERT_EQ(f.size(), 16 + sizeof rsp + sizeof rec);
  uint32_t length = 12 + sizeof rsp + sizeof rec;
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 4),
            (std::vector<uint8_t>{uint8_t(length), uint8_t(length >> 8), 0, 0}));
  uint16_t msg = static_cast<uint16_t>(Msg::OnRspSubMarketData);
  EXPECT_EQ(f[4], uint8_t(msg));
  EXPECT_EQ(f[6], kHasRspInfo | kHasRecord | kIsLast);
  EXPECT_EQ((std::vector<uint8_t>(f.begin() + 8, f.begin() + 12)), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(f[12], sizeof rec);
  EXPECT_EQ(f[16], 16);  // ErrorID
  EXPECT_EQ(f[16 + sizeof rsp], 'c');
  // The message ids are the wire: they are only ever appended.
  EXPECT_EQ(static_cast<int>(Msg::ReqAuthenticate), 65);
}

TEST(Wire, DepthRecordGoldenOffsets) {
  CThostFtdcDepthMarketDataField d{};
  CopyText(d.InstrumentID, "IF2306");
  d.BidPrice1 = 1.5;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 401)), "IF2306");
  double bid;
  std::memcpy(&bid, p + 224, 8);
  EXPECT_EQ(bid, 1.5);
}

struct BadFrame {
  const char* name;
  std::vector<uint8_t> bytes;
};

class MalformedFrames : public ::testing::TestWithParam<BadFrame> {};

TEST_P(MalformedFrames, AreRefusedWithAReason) {
  FrameReader reader;
  std::string error;
  int calls = 0;
  const auto& b = GetParam().bytes;
  EXPECT_FALSE(reader.Feed(b.data(), b.size(), [&](const Frame&) { ++calls; }, &error));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(error.empty());
}

std::vector<uint8_t> WithRecordSize(Msg msg, uint32_t size) {
  std::vector<uint8_t> rec(size);
  std::vector<uint8_t> f = EncodeFrame(msg, 1, true, nullptr, rec.data(), size);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedFrames,
    ::testing::Values(BadFrame{"TooLong", {0, 0, 2, 0, 1, 0, 0, 0}}, BadFrame{"TooShort", {4, 0, 0, 0, 1, 0, 0, 0}},
                      BadFrame{"UnknownMessage", {12, 0, 0, 0, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      BadFrame{"WrongRecordSize", WithRecordSize(Msg::ReqOrderInsert, 10)},
                      BadFrame{"RecordSizeBeyondLength", {12, 0, 0, 0, 65, 0, 2, 0, 0, 0, 0, 0, 99, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wire, PartialFramesWaitForTheirRest) {
  CThostFtdcQryInvestorField q{};
  CopyText(q.BrokerID, "9999");
  std::vector<uint8_t> a = EncodeFrame(Msg::ReqQryInvestor, 3, true, nullptr, &q, sizeof q);
  std::vector<uint8_t> two = a;
  two.insert(two.end(), a.begin(), a.end());
  FrameReader reader;
  std::string error;
  int calls = 0;
  for (uint8_t byte : two) {
    ASSERT_TRUE(reader.Feed(&byte, 1, [&](const Frame& f) {
      CThostFtdcQryInvestorField got;
      ASSERT_TRUE(f.RecordAs(&got));
      EXPECT_STREQ(got.BrokerID, "9999");
      EXPECT_EQ(f.requestId, 3);
      ++calls;
    }, &error));
  }
  EXPECT_EQ(calls, 2);
}

// Frames go to the socket on the sender's thread when nothing waits, and
// through Run's thread otherwise (a full socket, a batch without wake, or
// frames Run holds that are not all written). The peer must see them in the
// order of the Send calls, and received frames still reach the handler on
// Run's thread only.
TEST(Wire, FramesKeepTheirOrderWhetherSentDirectlyOrQueued) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const int small = 4096;  // a small socket buffer: direct sends often stop half way
  ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  SetNonBlocking(pair[0]);
  auto conn = std::make_shared<Connection>(pair[0], nullptr);
  std::atomic<int> handled{0}, foreignCalls{0};
  std::thread::id runThread;
  std::thread run([&] {
    runThread = std::this_thread::get_id();
    std::string error;
    conn->Run([&](const Frame&) {
      if (std::this_thread::get_id() != runThread) ++foreignCalls;
      ++handled;
    }, &error);
  });

  constexpr int kFrames = 20000;
  constexpr int kPeerFrames = 50;
  constexpr int kWindow = 200;  // frames in flight: the senders stay busy while Run's thread drains
  std::atomic<int> sent{0}, received{0};
  std::atomic<bool> readFailed{false};
  std::vector<int32_t> seen;
  std::string readError;
  std::thread peer([&] {
    // Small reads: the socket stays nearly full, so Run's thread often holds
    // frames it could not write yet while the senders go on.
    FrameReader reader;
    uint8_t buf[700];
    while (static_cast<int>(seen.size()) < kFrames) {
      const ssize_t n = ::recv(pair[1], buf, sizeof buf, 0);
      if (n <= 0) break;
      const bool ok = reader.Feed(buf, static_cast<size_t>(n), [&](const Frame& f) { seen.push_back(f.requestId); },
                                  &readError);
      received.store(static_cast<int>(seen.size()));
      if (!ok) break;
    }
    readFailed = static_cast<int>(seen.size()) < kFrames;
    // Some frames the other way, for the handler.
    CThostFtdcQryInvestorField q{};
    for (int i = 0; i < kPeerFrames; ++i) {
      const std::vector<uint8_t> f = EncodeFrame(Msg::ReqQryInvestor, i, true, nullptr, &q, sizeof q);
      if (::send(pair[1], f.data(), f.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(f.size())) break;
    }
  });

  // Two senders interleave: each one's frames keep their order, and the
  // peer sees every frame once.
  CThostFtdcDepthMarketDataField depth{};
  CThostFtdcQryInvestorField query{};
  auto sender = [&](int first, int count) {
    for (int i = first; i < first + count; ++i) {
      while (sent.load() - received.load() > kWindow && !readFailed.load() && !conn->IsClosed())
        std::this_thread::yield();
      const bool wake = i % 7 != 0;  // every seventh waits for the next flush or send
      if (i % 3 == 0) {
        conn->Send(Msg::OnRtnDepthMarketData, i, true, nullptr, &depth, sizeof depth, wake);
      } else {
        conn->Send(Msg::ReqQryInvestor, i, true, nullptr, &query, sizeof query, wake);
      }
      ++sent;
    }
    conn->Flush();
  };
  std::thread second(sender, kFrames / 2, kFrames / 2);
  sender(0, kFrames / 2);
  second.join();
  peer.join();
  // The peer's frames reach the handler (bounded, so a fault fails instead of hanging).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (handled.load() < kPeerFrames && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  conn->Close();
  run.join();
  ::close(pair[1]);

  EXPECT_EQ(readError, "");
  ASSERT_EQ(static_cast<int>(seen.size()), kFrames);
  int32_t lastOf[2] = {-1, kFrames / 2 - 1};
  std::vector<bool> once(kFrames, false);
  for (int32_t id : seen) {
    ASSERT_GE(id, 0);
    ASSERT_LT(id, kFrames);
    EXPECT_FALSE(once[id]) << "frame " << id << " twice";
    once[id] = true;
    int32_t& last = lastOf[id < kFrames / 2 ? 0 : 1];
    EXPECT_EQ(id, last + 1) << "frame " << id << " after " << last;
    last = id;
  }
  EXPECT_EQ(handled.load(), kPeerFrames);
  EXPECT_EQ(foreignCalls.load(), 0);
}

struct AddressCase {
  const char* text;
  bool ok;
  const char* host;
  int port;
  bool tls;
  bool ipv6;
};

class FrontAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FrontAddresses, Parse) {
  const AddressCase& k = GetParam();
  FrontAddress a;
  std::string error;
  ASSERT_EQ(ParseFrontAddress(k.text, &a, &error), k.ok) << error;
  if (!k.ok) return;
  EXPECT_EQ(a.host, k.host);
  EXPECT_EQ(a.port, k.port);
  EXPECT_EQ(a.tls, k.tls);
  EXPECT_EQ(a.ipv6, k.ipv6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontAddresses,
    ::testing::Values(AddressCase{"tcp://127.0.0.1:41205", true, "127.0.0.1", 41205, false, false},
                      AddressCase{"ssl://front.example:443", true, "front.example", 443, true, false},
                      AddressCase{"tcp6://[::1]:41205", true, "::1", 41205, false, true},
                      AddressCase{"tcp6://::1:7", true, "::1", 7, false, true},
                      AddressCase{"smi://cert.example:8443/127.0.0.1:41206", true, "127.0.0.1", 41206, true, false},
                      AddressCase{"tcp://host", false, "", 0, false, false}, AddressCase{"host:1", false, "", 0, false, false},
                      AddressCase{"udp://h:1", false, "", 0, false, false}, AddressCase{"tcp://h:99999", false, "", 0, false, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DayFlow, DamagedTailIsCutAndRecordsBeforeItKept) {
  std::string dir = simtest::MakeTempDir();
  std::string path = dir + "/flow.bin";
  {
    simfront::DayFlow flow;
    std::vector<simfront::FlowRecord> none;
    std::string error;
    ASSERT_TRUE(flow.Open(path, &none, &error)) << error;
    ASSERT_TRUE(flow.Append(7, "abc", 3));
    ASSERT_TRUE(flow.Append(8, "defg", 4));
  }
  {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out.write("\x05\x00\x00\x00\x09\x00\x00\x00xy", 10);  // a record cut short
  }
  for (int round = 0; round < 2; ++round) {
    simfront::DayFlow flow;
    std::vector<simfront::FlowRecord> records;
    std::string error;
    ASSERT_TRUE(flow.Open(path, &records, &error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].kind, 8);
    EXPECT_EQ(std::string(records[1].bytes.begin(), records[1].bytes.end()), "defg");
  }
  simtest::RemoveTree(dir);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Random bytes, and valid headers with random sizes and flags, never get
// past the checks into a handler with a record of the wrong size.
TEST(Wire, RandomInputIsRefusedOrDeliveredWhole) {
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes(next() % 200);
    for (auto& b : bytes) b = static_cast<uint8_t>(next());
    if (round % 2 == 0 && bytes.size() >= 16) {
      FrameHeader h{};
      h.length = static_cast<uint32_t>(bytes.size() - 4);
      h.msg = static_cast<uint16_t>(next() % static_cast<uint32_t>(Msg::End));
      h.flags = static_cast<uint8_t>(next() % 8);
      h.recordSize = next() % 2 ? static_cast<uint32_t>(bytes.size() - 16) : next();
      std::memcpy(bytes.data(), &h, sizeof h);
    }
    FrameReader reader;
    std::string error;
    reader.Feed(bytes.data(), bytes.size(), [&](const Frame& f) {
      // A T2 business message has a size of its own (its lengths are read by
      // the T2 session); every other record has its message's size.
      ASSERT_TRUE(f.record == nullptr || f.recordSize == ExpectedRecordSize(f.msg) ||
                  (f.msg == Msg::T2Variable && f.recordSize >= kT2VariableMinimum));
    }, &error);
  }
}

}  // namespace
}  // namespace sim
