// QuantLink's events reaching the panel from a thread of their own: the run
// state (6) and the reload request (14) are copied and posted, and change
// the entries only when the UI thread delivers them.
#include <thread>

#include "PanelFixture.h"

namespace qdtest {
namespace {

// Raises QuantLink events from a second thread and checks that the entries change only when the
// poster delivers on the UI thread. HeadOf builds an event, RaiseFromThread sends it, the panel's
// receiver posts a copy, and poster_.Deliver() applies what was posted. Tests therefore wait with
// WaitFor before they deliver, and compare the state before and after that call.
class EventsTest : public PanelTest {
 protected:
  korvane::QuantEventHead HeadOf(std::int32_t type, std::uint32_t id, char state) {
    korvane::QuantEventHead head{};
    head.EventType = type;
    head.Status.StrategyId = id;
    // The state letter is written by byte offset, at 165 from the start of the head.
    reinterpret_cast<char*>(&head)[165] = state;
    return head;
  }
  // Raises the heads from a thread of its own, as QuantLink does.
  void RaiseFromThread(const std::vector<korvane::QuantEventHead>& heads) {
    std::thread t([&] {
      for (const auto& h : heads) quant_.Raise(h, nullptr);
    });
    // Joining here keeps the vector, which the thread holds by reference, alive for as long as it
    // is read. It also means that all heads have been raised when the call returns.
    t.join();
  }
};

TEST_F(EventsTest, ARunStateReachesEveryEntryOfThatIdOnlyOnTheUiThread) {
  quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
  quantdesk::StrategyEntry* beta = Add(Default(0), L"Beta", true);
  OpenPanel();
  ASSERT_NE(alpha->id, 0u);
  ASSERT_EQ(alpha->state, '0');
  RaiseFromThread({HeadOf(korvane::kQuantState, alpha->id, '3'), HeadOf(korvane::kQuantState, 9999, '2'),
                   HeadOf(korvane::kQuantBarsDone, alpha->id, '2')});
  quant_.Raise(HeadOf(korvane::kQuantState, alpha->id, '2'), nullptr);  // not delivered yet
  // Four events are raised but three are posted: the bars-done event is not passed on here, while
  // the state for the unknown id 9999 is.
  ASSERT_TRUE(poster_.WaitFor(3));
  EXPECT_EQ(poster_.Ids(), (std::vector<unsigned>{2025, 2025, 2025}));
  EXPECT_EQ(alpha->state, '0') << "changed on QuantLink's thread";
  panel_->OnQuantNotify(nullptr, nullptr);  // ignored
  panel_->OnMessage(2025, nullptr);         // no data: ignored
  poster_.Deliver();
  // Posts are applied in the order raised: alpha goes to '3' and then to '2'. The bars-done head
  // carries '2' as well but was never posted.
  EXPECT_EQ(alpha->state, '2');
  EXPECT_EQ(beta->state, '0');
  Shot("events-state");
}

TEST_F(EventsTest, AFailedStateShowsTheOrangeIcon) {
  quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
  OpenPanel();
  RaiseFromThread({HeadOf(korvane::kQuantState, alpha->id, '3')});
  ASSERT_TRUE(poster_.WaitFor(1));
  poster_.Deliver();
  ASSERT_EQ(alpha->state, '3');
  form_->RedrawFull();
  vorntest::RunUntilIdle();
  Shot("events-failed");
  // Orange ink in the icon box of the strategy's row (row 1, x 24 to 40).
  const int row = RowOf(L"Alpha");
  ASSERT_GE(row, 0);
  int orange = 0;
  // Rows are 30 pixels high, and five are left out at the top and bottom. More than ten matching
  // pixels are asked for, within a colour distance of 40, because smoothed edges differ from the
  // pure colour.
  for (int y = row * 30 + 5; y < row * 30 + 25; ++y)
    for (int x = 22; x < 42; ++x)
      if (vorntest::ColorNear(vorntest::Pixel(form_, x, y), quantdesk::QuantColour(quantdesk::kSlotFailed), 40)) ++orange;
  EXPECT_GT(orange, 10);
}

TEST_F(EventsTest, AReloadStopsAndStartsTheEntryAgainInItsPlace) {
  Add(Default(0), L"First", false);
  quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
  Add(Default(0), L"Last", false);
  OpenPanel();
  const std::uint32_t old = alpha->id;
  quant_.SetNextId(77);
  // Adding a running strategy has already called CreateStrategy, so the journal is emptied to
  // leave just what the reload does.
  quant_.ClearJournal();
  const int createdBefore = quant_.Calls("CreateStrategy");
  RaiseFromThread({HeadOf(korvane::kQuantReload, old, '0'), HeadOf(korvane::kQuantReload, 4242, '0')});
  ASSERT_TRUE(poster_.WaitFor(2));
  EXPECT_EQ(quant_.Calls("CreateStrategy"), createdBefore) << "started on QuantLink's thread";
  poster_.Deliver();
  const auto journal = quant_.Journal();
  // Two calls in this order: 'P' for the old id, then a create that hands out 77. The reload for
  // the unknown id 4242 adds nothing.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].operation, "OperateStrategy");
  EXPECT_EQ(journal[0].id, old);
  EXPECT_EQ(journal[0].letter, 'P');
  EXPECT_EQ(journal[1].operation, "CreateStrategy");
  const auto created = quant_.CreatedStrategies();
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created.back().modulePath, std::wstring(alpha->modulePath));
  EXPECT_EQ(created.back().config.Balance, alpha->config.Balance);
  EXPECT_EQ(alpha->id, 77u);
  EXPECT_EQ(alpha->state, '0');
  EXPECT_EQ(Names(Default(0)), (std::vector<std::wstring>{L"First", L"Alpha", L"Last"}));
}

TEST_F(EventsTest, TheDestructorLeavesQuantLinkAndThePoster) {
  OpenPanel();
  EXPECT_EQ(quant_.Receivers(), 1);
  EXPECT_EQ(poster_.Receivers(), 1);
  ClosePanel();
  EXPECT_EQ(quant_.Receivers(), 0);
  EXPECT_EQ(poster_.Receivers(), 0);
}

TEST_F(EventsTest, StreamedEventsPostWhileTheUiThreadDelivers) {
  quantdesk::StrategyEntry* alpha = Add(Default(0), L"Alpha", true);
  quantdesk::StrategyEntry* beta = Add(Default(0), L"Beta", true);
  OpenPanel();
  const std::vector<korvane::QuantEventHead> heads{HeadOf(korvane::kQuantState, alpha->id, '3'),
                                                   HeadOf(korvane::kQuantState, beta->id, '3')};
  quant_.StartStream(heads, nullptr, std::chrono::microseconds(50));
  // The UI thread delivers while QuantLink's thread keeps posting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (quant_.Streamed() < 200 && std::chrono::steady_clock::now() < deadline) poster_.Deliver();
  // The stream has to stop before the last Deliver; otherwise events could still be posted behind
  // it.
  quant_.StopStream();
  poster_.Deliver();
  EXPECT_GE(quant_.Streamed(), 200u);
  EXPECT_EQ(alpha->state, '3');
  EXPECT_EQ(beta->state, '3');
}

}  // namespace
}  // namespace qdtest
