// The frame intake: how OnRecvData walks, checks and dispatches the bytes a
// reply pipe delivered.
#include <gtest/gtest.h>

#include "LinkCore.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

constexpr std::uint16_t kProbeId = 0x7F01;     // records checked by the intake
constexpr std::uint16_t kOwnBodyId = 0x7F02;   // handler checks its own body

class FrameIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    core = std::make_unique<TLinkCore>(TLinkOptions{.clientFolder = install.root});
    core->Dispatch().Register(kProbeId, [this](const TFrame& f) { seen.push_back(f.Sequence()); });
    core->Dispatch().Register(kOwnBodyId, [this](const TFrame& f) { seen.push_back(f.Sequence()); }, TBodyCheck::Own);
  }
  int Deliver(const Bytes& bytes) { return core->OnRecvData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, 0); }
  static Bytes Probe(std::uint32_t sequence, std::uint16_t id = kProbeId, std::uint16_t count = 1) {
    return MakeFrame({.kind = 'Q', .id = id, .sequence = sequence, .recordSize = 4, .recordCount = count,
                      .body = Bytes(4u * count, 0)});
  }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  std::unique_ptr<TLinkCore> core;
  std::vector<std::uint32_t> seen;
};

TEST_F(FrameIntake, TwoFramesAndHalfAThirdTakeTheTwoAndKeepTheRest) {
  Bytes bytes = Probe(1);
  const Bytes second = Probe(2);
  const Bytes third = Probe(3);
  bytes.insert(bytes.end(), second.begin(), second.end());
  const std::size_t two = bytes.size();
  bytes.insert(bytes.end(), third.begin(), third.begin() + 20);
  EXPECT_EQ(Deliver(bytes), static_cast<int>(two));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
  // The reader hands the kept half in again, completed.
  EXPECT_EQ(Deliver(third), static_cast<int>(third.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(FrameIntake, ShortReadsAreKeptAndANullBufferStopsTheReader) {
  const Bytes frame = Probe(1);
  EXPECT_EQ(Deliver(Bytes(frame.begin(), frame.begin() + 30)), 0);
  EXPECT_EQ(Deliver(Bytes(frame.begin(), frame.begin() + 1)), 0);
  EXPECT_EQ(core->OnRecvData(nullptr, 40, 1, 0), -1);
  EXPECT_TRUE(seen.empty());
}

TEST_F(FrameIntake, BadMarkAndBadLengthsStopTheReaderWithOneLogLine) {
  struct Case {
    std::uint32_t length;
    char mark;
    int result;
    const char* line;
  };
  const Case cases[] = {
      {35, '$', -1, "检查帧头标志异常，管理管道退出 "},
      {0, '#', -2, "数据大小异常，管理管道退出 "},
      {1, '#', -2, "数据大小异常，管理管道退出 "},
      {30, '#', -2, "数据大小异常，管理管道退出 "},
      {131072, '#', -2, "数据大小异常，管理管道退出 "},
  };
  for (const Case& c : cases) {
    Bytes bytes = MakeFrame({.id = kProbeId, .body = Bytes(4, 0)});
    std::memcpy(bytes.data() + 1, &c.length, 4);
    bytes[0] = static_cast<std::uint8_t>(c.mark);
    EXPECT_EQ(Deliver(bytes), c.result) << c.length;
  }
  const std::string log = Log();
  std::size_t lengthLines = 0;
  for (std::size_t at = 0; (at = log.find("数据大小异常", at)) != std::string::npos; ++at) ++lengthLines;
  EXPECT_EQ(lengthLines, 4u);
  EXPECT_NE(log.find("] 检查帧头标志异常，管理管道退出 \r\n"), std::string::npos);
  EXPECT_TRUE(seen.empty());
}

TEST_F(FrameIntake, UnknownIdsAreTakenWithoutEffect) {
  Bytes bytes = Probe(1);
  const Bytes unknown = Probe(9, 0x7FEE);
  const Bytes last = Probe(2);
  bytes.insert(bytes.end(), unknown.begin(), unknown.end());
  bytes.insert(bytes.end(), last.begin(), last.end());
  EXPECT_EQ(Deliver(bytes), static_cast<int>(bytes.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(FrameIntake, RecordsThatDoNotFitTheFrameAreLoggedAndDropped) {
  // Header says 3 records of 4 bytes, the body holds 4 bytes.
  Bytes liar = MakeFrame({.id = kProbeId, .sequence = 1, .recordSize = 4, .recordCount = 3, .body = Bytes(4, 0)});
  Bytes good = Probe(2);
  Bytes bytes = liar;
  bytes.insert(bytes.end(), good.begin(), good.end());
  EXPECT_EQ(Deliver(bytes), static_cast<int>(bytes.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2}));
  EXPECT_NE(Log().find("帧长度异常,丢弃 协议号:0x7F01 记录数:3 记录大小:4 数据长度:4"), std::string::npos);
}

TEST_F(FrameIntake, MessagesWithTheirOwnBodyLayoutReachTheirHandler) {
  // A count over several frames, as the deal ticks carry it.
  Bytes frame = MakeFrame({.id = kOwnBodyId, .sequence = 7, .recordSize = 28, .recordCount = 500, .body = Bytes(28, 0)});
  EXPECT_EQ(Deliver(frame), static_cast<int>(frame.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{7}));
}

TEST_F(FrameIntake, AFrameWithAHandlerThatThrowsIsLoggedAndTheWalkGoesOn) {
  core->Dispatch().Register(0x7F03, [](const TFrame&) { throw std::runtime_error("boom"); });
  Bytes bytes = Probe(1, 0x7F03);
  const Bytes next = Probe(2);
  bytes.insert(bytes.end(), next.begin(), next.end());
  EXPECT_EQ(Deliver(bytes), static_cast<int>(bytes.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{2}));
  EXPECT_NE(Log().find("处理异常 协议号:0x7F03 boom"), std::string::npos);
}

}  // namespace
}  // namespace clientlink

namespace clientlink {
namespace {

TEST_F(FrameIntake, ListsThatCountOverSeveralFramesAreLeftToTheirHandler) {
  // Deal ticks: the header's count is the total over all frames.
  core->Dispatch().Register(0x5503, [this](const TFrame& f) { seen.push_back(f.Sequence()); });
  const Bytes frame = MakeFrame({.id = 0x5503, .sequence = 4, .recordSize = 28, .recordCount = 900, .body = Bytes(56, 0)});
  EXPECT_EQ(Deliver(frame), static_cast<int>(frame.size()));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{4}));
}

}  // namespace
}  // namespace clientlink
