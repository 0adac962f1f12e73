// Where the trade data store's threads meet: the reader thread storing,
// purging and renaming while the strategy thread takes events and reads the
// look-ups and the main loop publishes the trade positions. Run under the
// race detector; elsewhere every reader must still see whole records.
#include <gtest/gtest.h>

#include <thread>

#include "StrategyHostRig.h"
#include "TradeRecords.h"

namespace korvane::strategyhost {
namespace {

using testing::Order;
using testing::Position;
using testing::RecordingSupport;

TEST(TradeStoreRace, ReadersCopyWholeRecordsWhilePushesPurgesAndRenamesWrite) {
  RecordingSupport support;
  ScriptedStrategyApi api(nullptr);  // no script call reaches it
  CStrategy engine(api, support);
  std::strcpy(engine.Config().UserNo[0], "A001");
  engine.SetTriggers(kTriggerTrade, 0, nullptr, 0);
  constexpr int kRounds = 300;
  const char* cu = "SHFE|F|CU|2309";
  engine.OnContractData(testing::Contract(cu));  // a known contract: the look-ups log nothing
  std::atomic<bool> torn{false};

  std::thread reader([&] {  // the dispatcher
    for (int i = 0; i < kRounds; ++i) {
      // Every field of a record carries the round: a reader seeing two
      // rounds in one record saw it torn.
      LiveOrderRecord o = Order(1, '4', "A001", cu, 'S', 'C', static_cast<std::uint32_t>(i) + 10,
                                static_cast<std::uint32_t>(i), "N1");
      engine.PostOrderEvent(engine.StoreOrder(o));
      engine.StorePosition(Position("A001", cu, 'B', i + 10, 0, 'T', i));
      if (i % 7 == 0) engine.PurgeAccount("");
      if (i % 11 == 0) engine.RenameAccountInStore(i % 2 ? "B002" : "A001", i % 2 ? "A001" : "B002");
    }
  });
  std::thread strategy([&] {  // the strategy thread
    for (int i = 0; i < kRounds; ++i) {
      LiveOrderRecord o;
      if (engine.FindOrderById(1, &o) && o.OrderQty != o.MatchQty + 10) torn = true;
      StrategyPositionRecord p;
      if (engine.FindAccountPosition("", cu, 'B', 'T', &p) && p.PositionQty != p.PrePositionQty + 10) torn = true;
      engine.CalcCanCoverQty("", cu, 'B', 'T');
      std::set<std::string> symbols;
      engine.GetAllPositionSymbols(&symbols);
      TradePosition t;
      std::memset(&t, 0, sizeof t);
      std::strcpy(t.UserNo, i % 2 ? "A001" : "B002");
      std::strcpy(t.Cont, cu);
      t.Hedge = 'T';
      t.LongQty = t.ShortQty = static_cast<std::uint64_t>(i);
      engine.StoreTradePosition(t);
    }
  });
  std::thread mainLoop([&] {  // the flush of the main loop
    for (int i = 0; i < kRounds; ++i) {
      engine.PublishTradePositions();
      TradePosition t;
      if (engine.FindTradePosition("A001", cu, 'T', &t) && t.LongQty != t.ShortQty) torn = true;
    }
  });
  reader.join();
  strategy.join();
  mainLoop.join();
  // The held events are taken as the strategy thread takes them.
  // All of them in the one buffer they were pushed into.
  std::size_t taken = 0;
  quant::EventQueue::Batch batch = engine.StrategyQueue().Take();
  quant::EventQueue::ForEach(batch, [&](std::uint32_t kind, const std::uint8_t* payload, std::size_t) {
    EXPECT_EQ(kind, kEventOrder);
    const void* address;
    std::memcpy(&address, payload, sizeof address);
    LiveOrderRecord o;
    EXPECT_TRUE(engine.TakeHeldRecord(address, &o, sizeof o));
    EXPECT_EQ(o.OrderQty, o.MatchQty + 10);
    ++taken;
  });
  EXPECT_EQ(taken, static_cast<std::size_t>(kRounds));
  EXPECT_EQ(engine.HeldRecords(), 0u);
  EXPECT_FALSE(torn.load());
}

}  // namespace
}  // namespace korvane::strategyhost
