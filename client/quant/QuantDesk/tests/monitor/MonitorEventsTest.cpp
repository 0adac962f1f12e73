// The quant events the grid and the monitor hear, from QuantLink's threads:
// a trigger of the selected strategy posts one log refresh until it is
// handled, its log lines reach the store, a run-information change sets the
// grid's rows, and the UI thread may switch the selection meanwhile.
#include <cstring>
#include <atomic>
#include <thread>

#include "LogListCtrl.h"
#include "MonitorFixture.h"
#include "PositionMonitor.h"

namespace qdtest {
namespace {

// Raises events through the fake QuantLink and checks two moments apart: what is posted once Raise
// returns, and what has changed after poster_.Deliver() hands the messages on. Started() opens the
// panel with strategy 1 selected, and the Deliver() after it empties the queue, so later counts
// start at zero. Some events come from threads of the test, while clicks and deliveries stay on
// the test's own thread, which plays the UI thread.
class MonitorEventsTest : public MonitorTest {
 protected:
  int Posted(unsigned id) {
    const auto ids = poster_.Ids();
    return int(std::count(ids.begin(), ids.end(), id));
  }
};

TEST_F(MonitorEventsTest, TriggersOfTheSelectedStrategyPostOneRefreshAtATime) {
  Started(2);
  poster_.Deliver();
  // Not the selected strategy: nothing.
  quant_.Raise(quant_.Head(korvane::kQuantBarsDone, 2), nullptr);
  EXPECT_EQ(Posted(quantdesk::kMsgRefreshLogs), 0);
  // A burst from another thread posts one refresh.
  std::thread burst([&] {
    for (int i = 0; i < 100; ++i) quant_.Raise(quant_.Head(korvane::kQuantBarsDone, 1), nullptr);
  });
  burst.join();
  // The first of the 100 events takes the permit and it stays taken until delivery, so the other
  // 99 post nothing. The join above makes the count final.
  EXPECT_EQ(Posted(quantdesk::kMsgRefreshLogs), 1);
  EXPECT_FALSE(panel_->RefreshPermit());
  poster_.Deliver();
  EXPECT_TRUE(panel_->RefreshPermit());
  quant_.Raise(quant_.Head(korvane::kQuantBarsDone, 1), nullptr);
  EXPECT_EQ(Posted(quantdesk::kMsgRefreshLogs), 1);
}

TEST_F(MonitorEventsTest, LogLinesOfTheSelectedStrategyReachTheStoreAndTheLists) {
  Started(2);
  poster_.Deliver();
  // The flags differ for 'U': its line enters the store but list 0 is not reloaded. With k lines
  // before, 'U' makes k+1 and leaves the rows alone, then 'E' makes k+2 and the list jumps to k+2.
  const struct {
    std::uint32_t id;
    char level;
    bool posted;
    bool listReloaded;
  } cases[] = {{1, 'U', true, false}, {1, 'E', true, true}, {1, 'Y', true, true}, {2, 'E', false, false}};
  for (const auto& c : cases) {
    const std::size_t before = manager_.UserLogCount();
    const unsigned rowsBefore = Monitor()->Log(0)->GetRowCount();
    const korvane::QuantLogRecord record = fakes::FakeQuantLink::Log(c.level, "line");
    quant_.Raise(quant_.Head(korvane::kQuantLog, c.id), &record);
    EXPECT_EQ(Posted(quantdesk::kMsgLog), c.posted ? 1 : 0) << c.level;
    poster_.Deliver();
    EXPECT_EQ(manager_.UserLogCount(), before + (c.posted ? 1 : 0)) << c.level;
    EXPECT_EQ(Monitor()->Log(0)->GetRowCount(), c.listReloaded ? unsigned(manager_.UserLogCount()) : rowsBefore)
        << c.level;
  }
}

TEST_F(MonitorEventsTest, RunInformationSetsTheGridRowsAndPositionsRefreshThePositionMonitor) {
  Started(2);
  poster_.Deliver();
  EXPECT_EQ(Grid()->GetRowCount(), 2u);
  Add(Default(0), L"s3", true);
  Add(Default(0), L"s4", true);
  // One event for id 3 brings in s4 as well: the row count follows the store's list, not the id in
  // the event.
  quant_.Raise(quant_.Head(korvane::kQuantInfo, 3), nullptr);
  EXPECT_EQ(Posted(quantdesk::kMsgInfo), 1);
  poster_.Deliver();
  EXPECT_EQ(Grid()->GetRowCount(), 4u);

  korvane::PositionSummary held{};
  std::strcpy(held.UserNo, "10001");
  held.AccountQty = 2;
  quant_.SetPositionSummaries({held, held});
  quant_.Raise(quant_.Head(korvane::kQuantPositions, 1), nullptr);
  quant_.Raise(quant_.Head(korvane::kQuantPositions, 1), nullptr);
  // Position events are not merged as log refreshes are. Delivering both still gives 2 rows, not
  // 4, since a refresh replaces the rows.
  EXPECT_EQ(Posted(quantdesk::kMsgPositions), 2);
  EXPECT_EQ(panel_->Positions()->List()->GetRowCount(), 0u) << "only on the UI thread's delivery";
  poster_.Deliver();
  EXPECT_EQ(panel_->Positions()->List()->GetRowCount(), 2u);
}

TEST_F(MonitorEventsTest, EventsFromTwoThreadsWhileTheSelectionChanges) {
  Started(3);
  poster_.Deliver();
  const korvane::QuantLogRecord record = fakes::FakeQuantLink::Log('Y', "tick");
  std::atomic<int> running{2};
  auto raise = [&](std::uint32_t id) {
    for (int i = 0; i < 300; ++i) {
      quant_.Raise(quant_.Head(korvane::kQuantBarsDone, id), nullptr);
      quant_.Raise(quant_.Head(korvane::kQuantLog, id), &record);
    }
    --running;
  };
  std::thread a(raise, 1), b(raise, 2);
  // Clicks walk over rows 0, 1 and 2 while a thread still raises, and for at least 20 rounds if
  // both finish early.
  for (int i = 0; running.load() > 0 || i < 20; ++i) {
    Grid()->OnRunningClick(nullptr, 1, 100, GridRowY(i % 3));
    poster_.Deliver();
  }
  a.join();
  b.join();
  poster_.Deliver();
  EXPECT_TRUE(panel_->RefreshPermit());
  // The selection the UI thread left hears its strategy's lines.
  const std::size_t before = manager_.UserLogCount();
  // Which row was clicked last depends on timing, so the id is asked of the store.
  quant_.Raise(quant_.Head(korvane::kQuantLog, manager_.SelectedId()), &record);
  poster_.Deliver();
  EXPECT_EQ(manager_.UserLogCount(), before + 1);
}

}  // namespace
}  // namespace qdtest
