// QuantLink's test end sends what QuantLink sends: every frame passes the
// engine's splitter as a whole, lists cut as QuantLink cuts them.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::QuantLinkEnd;
using testing::RecordingSupport;

// An engine whose dispatcher records what reaches it.
class RecordingEngine : public CStrategy {
 public:
  using CStrategy::CStrategy;
  // The pipe ends' threads stop before this object's members go.
  ~RecordingEngine() { Shutdown(); }
  // Runs on the engine's side while the test thread waits, so the bytes are copied under the lock
  // and can be examined after the call has returned.
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.emplace_back(frame, frame + length);
    changed_.notify_all();
  }
  // Returns true at once if n frames are already there and false on timeout. More than n also
  // counts as success, so a test that needs an exact number checks the size afterwards.
  bool WaitFrames(std::size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return frames_.size() >= n; });
  }
  // Returns a copy, so the caller can read it without the lock while further frames arrive.
  std::vector<std::vector<std::uint8_t>> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::uint8_t>> frames_;
};

// Copies the head out because the bytes of a vector need not be aligned for it. The frame must
// hold at least a whole head.
FrameHead HeadOf(const std::vector<std::uint8_t>& f) {
  FrameHead h;
  std::memcpy(&h, f.data(), sizeof h);
  return h;
}

// The member order matters: engine is declared after ql, support and api, so it is destroyed
// before them, and its threads stop while those still exist. api receives engine's address before
// engine is constructed and must not use it until then.
struct FixtureRig {
  ~FixtureRig() { std::filesystem::remove_all(dir); }
  QuantLinkEnd ql{601};
  RecordingSupport support;
  ScriptedStrategyApi api{&engine};
  RecordingEngine engine{api, support};
  std::string dir = testing::MakeTempDir();
};

TEST(QuantLinkEndFixture, ConfigurationContractsAndCsvBarsArriveAsQuantLinkSendsThem) {
  FixtureRig rig;
  QuantLinkEnd& ql = rig.ql;
  RecordingEngine& engine = rig.engine;
  const std::string& dir = rig.dir;
  const std::string scenario = dir + "/MA.py";
  testing::WriteFile(scenario, "[I]\n");
  std::string csv = "Index,TradeDate,DateTimeStamp,TotalQty,PositionQty,Close,Qty,Open,High,Low,Average\n";
  // Close is 7800 plus the index, from 7801 to 8450, so each bar can be recognised on arrival.
  for (int i = 1; i <= 650; ++i) {
    csv += std::to_string(i) + ",20261229," + std::to_string(20261229093000000ULL + i * 60000ULL) +
           ",100,200," + std::to_string(7800 + i) + ",5,7800,7900,7700,7850\n";
  }
  testing::WriteFile(dir + "/bars.csv", csv);
  // The engine runs inside this test process, hence its own process id. Listening and the token
  // come before Start, which begins the connection.
  ASSERT_TRUE(ql.Listen(static_cast<int>(getpid())));
  engine.SetToken(ql.Token());
  ASSERT_TRUE(engine.Start(ql.CommandLine(scenario, 2)));
  ASSERT_TRUE(ql.WaitConnected(20000));

  StrategyConfig config = DefaultStrategyConfig();
  // A value set by the test, so that the configuration can be recognised in the received frame.
  config.TimeInterVal = 1500;
  ASSERT_TRUE(ql.SendConfig(config));
  std::vector<ContractRecord> contracts(35);
  for (std::size_t i = 0; i < contracts.size(); ++i) {
    std::memset(&contracts[i], 0, sizeof contracts[i]);
    std::snprintf(contracts[i].ContractNo, sizeof contracts[i].ContractNo, "ZCE|F|AP|%zu", 600 + i);
  }
  ASSERT_TRUE(ql.SendContracts(contracts));
  SeriesDesc series{};
  std::strcpy(series.ContractNo, "ZCE|F|AP|605");
  series.KLineType = 'M';
  series.KLineSlice = 1;
  ASSERT_EQ(ql.SendCsvBars(dir + "/bars.csv", series), 650);
  const std::uint8_t raw[3] = {1, 2, 3};
  ASSERT_TRUE(ql.SendRaw(raw, sizeof raw));  // a partial head: held, not a frame

  // One configuration frame, two for the 35 contracts and three for the 650 bars.
  ASSERT_TRUE(engine.WaitFrames(6, 20000));
  auto frames = engine.Frames();
  ASSERT_EQ(frames.size(), 6u);
  FrameHead h = HeadOf(frames[0]);
  EXPECT_EQ(h.ProtocolId, StrategyMsg::ConfigRequest);
  EXPECT_EQ(h.ProtocolVer, kQuantLinkProtocolVer);
  EXPECT_EQ(h.Length, 25u + sizeof(StrategyConfig));
  StrategyConfig got;
  std::memcpy(&got, frames[0].data() + 25, sizeof got);
  EXPECT_EQ(got.TimeInterVal, 1500);
  // Contracts: 30 a frame.
  EXPECT_EQ(HeadOf(frames[1]).FieldCount, 30u);
  // Chain is 1 while more frames of the same list follow and 0 on the last one.
  EXPECT_EQ(HeadOf(frames[1]).Chain, 1u);
  EXPECT_EQ(HeadOf(frames[2]).FieldCount, 5u);
  EXPECT_EQ(HeadOf(frames[2]).Chain, 0u);
  // Bars: 300 a frame behind the series.
  const std::uint16_t counts[] = {300, 300, 50};
  // Runs on across the three frames, so a bar lost, repeated or swapped at a cut is noticed.
  std::uint32_t next = 1;
  for (int i = 0; i < 3; ++i) {
    FrameHead b = HeadOf(frames[3 + i]);
    EXPECT_EQ(b.ProtocolId, StrategyMsg::BarHistory);
    EXPECT_EQ(b.FieldCount, counts[i]);
    EXPECT_EQ(b.Chain, i < 2 ? 1u : 0u);
    SeriesDesc s;
    std::memcpy(&s, frames[3 + i].data() + 25, sizeof s);
    EXPECT_STREQ(s.ContractNo, "ZCE|F|AP|605");
    for (std::uint16_t k = 0; k < b.FieldCount; ++k) {
      CltHisQuoteData bar;
      // Bars are packed 96 bytes apart behind the 25-byte head and the series, which each frame
      // repeats. Bar k = 2 starts 192 bytes after the series.
      std::memcpy(&bar, frames[3 + i].data() + 25 + sizeof s + 96 * k, sizeof bar);
      ASSERT_EQ(bar.Index, next);
      EXPECT_EQ(bar.Close, 7800.0 + next);
      ++next;
    }
  }
}

}  // namespace
}  // namespace korvane::strategyhost
