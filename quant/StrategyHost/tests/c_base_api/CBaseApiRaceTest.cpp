// c_base_api's readers in a real StrategyHost while QuantLink's end streams
// bars and quotes: the script reads the bar lists, the copied bar records
// and the quote record in a loop on the strategy thread while the pipe
// thread stores what arrives (run under ThreadSanitizer by the race run).
#include <gtest/gtest.h>

#include <cstring>

#include "../python/PyHostRig.h"

namespace korvane::strategyhost {
namespace {

using namespace testing;

constexpr const char* kRaceContract = "SHFE|F|CU|2309";

TEST(CBaseApiRace, ReadersMeetTheStreamedBarsAndQuotes) {
  PyInstallation inst;
  const std::string out = inst.root + "/race.out";
  const std::string strategy = inst.Put("Strategy/race.py",
                                        "import c_base_api as api\n"
                                        "seen = [0, 0]\n"
                                        "def handle_data(context):\n"
                                        "    for _ in range(20):\n"
                                        "        closes = api.E_Close('')\n"
                                        "        info = api.E_HisBarsInfo('', '', 0, 50)\n"
                                        "        last = api.E_Q_Last('')\n"
                                        "        seen[0] += 1\n"
                                        "        seen[1] = max(seen[1], len(closes), len(info))\n"
                                        "        assert isinstance(last, float)\n"
                                        "def exit_callback(context):\n"
                                        "    with open(" + std::string("r'") + out + "'" +
                                            ", 'w') as f:\n"
                                        "        f.write('calls %d bars %d' % (seen[0] > 0, seen[1] > 0))\n");
  QuantLinkEnd ql(3850);
  ASSERT_TRUE(ql.Spawn(inst.program, strategy, 2));
  ASSERT_TRUE(ql.WaitForLine("InitModule", kPyWait));
  ASSERT_TRUE(ql.WaitConnected(kPyWait));
  StrategyConfig c = ConfigOf({Slot(kRaceContract, 'M', 1)}, kTriggerBars | kTriggerSnapshot | kTriggerSnapshotUnchanged);
  ASSERT_TRUE(ql.SendConfig(c));
  ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, kPyWait));
  ASSERT_TRUE(ql.SendBars(StrategyMsg::BarHistory, Series(kRaceContract, 'M', 1), MinuteBars(300, 20230901090000000ULL, 20230901)));
  ASSERT_TRUE(ql.SendContracts({Contract(kRaceContract, 1)}));
  // Live bars (a new trade date each, so none is taken for an old one) and
  // quotes while the back-test runs and after it.
  auto live = MinuteBars(60, 20230904090000000ULL, 20230904);
  for (std::size_t i = 0; i < live.size(); ++i) {
    live[i].Index = static_cast<std::uint32_t>(301 + i);
    live[i].TotalQty = 100000 + i;
    ASSERT_TRUE(ql.SendBars(StrategyMsg::BarPush, Series(kRaceContract, 'M', 1), {live[i]}));
    TContractQuoteHead q;
    std::memset(&q, 0, sizeof q);
    std::snprintf(q.ContractNo, sizeof q.ContractNo, "%s", kRaceContract);
    const double price = 100.0 + static_cast<double>(i);
    q.Snapshot.Fields[4].Set = 1;
    std::memcpy(q.Snapshot.Fields[4].Value, &price, 8);
    q.BidDepth.Levels[0] = {price, i + 1};
    ASSERT_TRUE(ql.SendSnapshot(q, {4}));
  }
  ASSERT_TRUE(ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(ql));
  ASSERT_TRUE(ql.SendControl('P'));
  ASSERT_TRUE(ql.WaitForLine("state=2", kPyWait)) << Joined(LogTexts(ql));
  EXPECT_EQ(ReadFile(out), "calls 1 bars 1");
  std::size_t errors = 0;
  for (const auto& l : LogTexts(ql)) errors += l[0] == 'E';
  EXPECT_EQ(errors, 0u) << Joined(LogTexts(ql));
  ql.CloseStrategyEnd();
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
}

}  // namespace
}  // namespace korvane::strategyhost
