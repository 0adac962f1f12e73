// The frame format between the stand-ins and simfront, the checks on what
// arrives, front addresses, and the day's flow file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "DayFlow.h"
#include "Net.h"
#include "SimFrontProcess.h"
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
      ASSERT_TRUE(f.record == nullptr || f.recordSize == ExpectedRecordSize(f.msg));
    }, &error);
  }
}

}  // namespace
}  // namespace sim
