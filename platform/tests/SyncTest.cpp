/*
 * Tests events, waits on several events, a lock held by one process at a time, and named events
 * shared between processes. The in-process tests use threads that wait without a timeout and are
 * joined, so a lost wake-up appears as a hang. The tests across processes start a peer program and
 * talk to it over a pipe: the pipe server is created first, then the peer is spawned and its
 * connection accepted, and single characters carry commands and answers. Closing that connection
 * tells the peer to finish.
 */
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <poll.h>
#include <sys/stat.h>

#include "helpers/PlatformTestSupport.h"
#include "platform/Pipe.h"
#include "platform/Process.h"

namespace platform {
namespace {

using test::PeerProgram;
using test::TempPipeDir;
using test::UniquePipeName;

// The zero timeout asks for the state at this moment. poll takes nothing from the descriptor, so
// looking does not use up an auto-reset signal.
bool Readable(int fd) {
  pollfd pfd{fd, POLLIN, 0};
  return poll(&pfd, 1, 0) == 1;
}

// IsSet and the descriptor must agree after every step, since code that polls the descriptor
// relies on it in place of Wait.
TEST(EventTest, StateAndPollFdFollowSetAndReset) {
  for (bool manual : {true, false}) {
    Event initiallySet(manual, true);
    EXPECT_TRUE(initiallySet.IsSet());
    EXPECT_TRUE(Readable(initiallySet.pollFd()));

    Event e(manual);
    ASSERT_GE(e.pollFd(), 0);
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(Readable(e.pollFd()));
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set();  // setting twice is still one signal
    EXPECT_TRUE(Readable(e.pollFd()));
    // This wait takes the signal of an auto-reset event and leaves a manual one set. If the two
    // Set calls above were counted, the auto-reset event would still be set afterwards.
    EXPECT_TRUE(e.Wait(0));
    EXPECT_EQ(e.IsSet(), manual) << "only an auto-reset event is consumed by a wait";
    EXPECT_EQ(Readable(e.pollFd()), manual);
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(Readable(e.pollFd()));
    EXPECT_FALSE(e.Wait(10));
  }
}

// Waiters of every kind (Wait, WaitForAny, WaitForAll) on one event.
class EventWaiters {
 public:
  // Starts three threads per round, so perKind 3 gives 9 waiters. The event must outlive this
  // object, because the threads use it until they are joined.
  EventWaiters(Event* event, int perKind) {
    for (int i = 0; i < perKind; ++i) {
      threads_.emplace_back([this, event] { Done(event->Wait(kInfinite)); });
      threads_.emplace_back([this, event] { Done(WaitForAny({event}, kInfinite) == 0); });
      threads_.emplace_back([this, event] { Done(WaitForAll({event}, kInfinite)); });
    }
  }
  // The waits have no timeout, so this returns only if the test has set the event often enough to
  // release each waiter.
  ~EventWaiters() {
    for (auto& t : threads_) t.join();
  }
  int count() const { return static_cast<int>(threads_.size()); }
  // Blocks until `woken` waiters have returned.
  void AwaitWoken(int woken) {
    // The count is tested under the lock before sleeping, so waiters that returned before this
    // call are not missed.
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return woken_ >= woken; });
  }
  int woken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return woken_;
  }
  // Takes no lock, so call it after AwaitWoken(count()) has returned; by then each Done has made
  // its update.
  bool allOk() const { return ok_; }

 private:
  void Done(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One failed wait keeps this false for good.
    ok_ = ok_ && ok;
    ++woken_;
    cv_.notify_all();
  }
  std::mutex mutex_;  // guards woken_, ok_
  std::condition_variable cv_;
  int woken_ = 0;
  bool ok_ = true;
  std::vector<std::thread> threads_;
};

TEST(EventTest, ManualResetReleasesEveryWaiter) {
  Event e(true);
  EventWaiters waiters(&e, 3);
  // A single Set is enough for all 9 threads: one that has not begun its wait yet finds the event
  // still set.
  e.Set();
  waiters.AwaitWoken(waiters.count());
  EXPECT_TRUE(waiters.allOk());
  EXPECT_TRUE(e.IsSet());
}

TEST(EventTest, AutoResetWakesExactlyOneWaiterPerSet) {
  Event e(false);
  EventWaiters waiters(&e, 2);
  // With perKind 2 there are 6 waiters and 6 rounds. Each round waits for its thread before the
  // next Set, because two Sets with no wait between them merge into one signal and would leave a
  // waiter asleep for good.
  for (int i = 1; i <= waiters.count(); ++i) {
    e.Set();
    waiters.AwaitWoken(i);
    // The signal went to that one waiter: nothing is left for the others.
    EXPECT_FALSE(e.IsSet());
    EXPECT_EQ(waiters.woken(), i);
  }
  EXPECT_TRUE(waiters.allOk());
}

TEST(WaitForAnyTest, IndexTimeoutAndFailures) {
  Event a(false), b(true), c(false);
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 0), kWaitTimeout);
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 20), kWaitTimeout);
  c.Set();
  b.Set();
  // Only the reported event is consumed. c was set too and must keep its signal, which the later
  // wait that returns 2 confirms.
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 0), 1) << "the lowest signalled index wins";
  EXPECT_TRUE(b.IsSet());
  b.Reset();
  EXPECT_EQ(WaitForAny({&a, &b, &c}, kInfinite), 2);
  EXPECT_FALSE(c.IsSet()) << "auto-reset consumed";
  // An empty list or a null entry is an error and is reported at once, not as a timeout.
  EXPECT_EQ(WaitForAny({}, 0), kWaitFailed);
  EXPECT_EQ(WaitForAny({&a, nullptr}, 0), kWaitFailed);
}

TEST(WaitForAnyTest, WokenBySetOnAnotherThread) {
  Event a(false), b(false), c(false);
  Event waiting(true);
  // Starts at a value that the test does not expect, so an index left unwritten is noticed. The
  // main thread reads it only after the join.
  int index = -5;
  std::thread waiter([&] {
    waiting.Set();
    index = WaitForAny({&a, &b, &c}, kInfinite);
  });
  waiting.Wait();
  // The waiter may not have reached its wait yet. That does no harm, as the signal stays until the
  // wait takes it.
  c.Set();
  waiter.join();
  EXPECT_EQ(index, 2);
}

TEST(WaitForAllTest, NeedsAllAtOnceAndConsumesTogether) {
  Event manual(true), autoA(false), autoB(false);
  manual.Set();
  autoA.Set();
  EXPECT_FALSE(WaitForAll({&manual, &autoA, &autoB}, 0));
  EXPECT_FALSE(WaitForAll({&manual, &autoA, &autoB}, 20));
  // Taking autoA while autoB was still missing would lose its signal for other waiters.
  EXPECT_TRUE(autoA.IsSet()) << "a failed wait takes nothing";

  std::thread setter([&] { autoB.Set(); });
  EXPECT_TRUE(WaitForAll({&manual, &autoA, &autoB}, kInfinite));
  setter.join();
  EXPECT_TRUE(manual.IsSet());
  EXPECT_FALSE(autoA.IsSet());
  EXPECT_FALSE(autoB.IsSet());

  autoA.Set();
  // Handled as two separate events, the second would find the signal already taken by the first.
  EXPECT_TRUE(WaitForAll({&autoA, &autoA}, 0)) << "a repeated event counts once";
  // An empty list fails; it does not count as "all set".
  EXPECT_FALSE(WaitForAll({}, 0));
}

TEST(WaitForAllTest, SetsArrivingOneByOneFromThreads) {
  std::vector<std::unique_ptr<Event>> events;
  std::vector<Event*> list;
  for (int i = 0; i < 8; ++i) {
    // Even positions are manual-reset and odd ones auto-reset, four of each. The vector of
    // unique_ptr owns the events, and list only borrows them.
    events.push_back(std::make_unique<Event>(i % 2 == 0));
    list.push_back(events.back().get());
  }
  std::vector<std::thread> setters;
  for (Event* e : list) setters.emplace_back([e] { e->Set(); });
  EXPECT_TRUE(WaitForAll(list, kInfinite));
  for (auto& t : setters) t.join();
}

// A second holder of a lock in another process reads "held", until the
// holder releases it or dies.
class InstanceLockTest : public ::testing::Test {
 protected:
  // Starts a peer that tries the lock and reports over a pipe; returns its
  // answer ('H' held, 'B' busy) and keeps it holding until ReleasePeer.
  char StartPeer(const std::string& lockName) {
    // Uses EXPECT with an early return because ASSERT cannot be used in a function that returns a
    // value. '?' matches neither real answer, so the caller's comparison fails too.
    std::string error;
    const std::string report = UniquePipeName("lockreport");
    // The pipe has to exist before the peer is started, as the peer connects to it by name.
    auto server = PipeServer::Create(report, 1, &error);
    EXPECT_TRUE(server) << error;
    if (!server) return '?';
    peer_ = Process::Spawn(PeerProgram(), {"lock", lockName, report}, "", &error);
    EXPECT_TRUE(peer_) << error;
    if (!peer_) return '?';
    peerLink_ = server->Accept(&error);
    EXPECT_TRUE(peerLink_) << error;
    char state = '?';
    if (peerLink_) {
      EXPECT_TRUE(peerLink_->ReadAll(&state, 1));
    }
    return state;
  }
  // Call this before the next StartPeer, which overwrites both members. The wait makes sure that
  // the old peer is gone, and its lock with it, before the test goes on.
  void ReleasePeer() {
    peerLink_.reset();
    ASSERT_TRUE(peer_->Wait(kInfinite));
    EXPECT_EQ(peer_->ExitCode(), 0);
  }

  TempPipeDir dir_;
  // The process id keeps test runs at the same time from contending for one lock. The backslashes
  // are there for the separator check.
  const std::string name_ = "KorvaneServiceHost" + std::to_string(getpid()) + "\\opt\\korvane\\server";
  std::unique_ptr<Process> peer_;
  std::unique_ptr<PipeConnection> peerLink_;
};

TEST_F(InstanceLockTest, SecondProcessSeesItHeldUntilReleased) {
  // Starts as the opposite of the expected answer, so the check below shows that Acquire really
  // wrote it.
  bool held = true;
  std::string error;
  auto lock = InstanceLock::Acquire(name_, &held, &error);
  ASSERT_TRUE(lock) << error;
  EXPECT_FALSE(held);
  EXPECT_EQ(StartPeer(name_), 'B');
  ReleasePeer();

  bool heldHere = false;
  EXPECT_FALSE(InstanceLock::Acquire(name_, &heldHere));
  EXPECT_TRUE(heldHere) << "a second acquire in the same process is refused too";

  // The same name written with other separators is the same lock.
  EXPECT_EQ(StartPeer("KorvaneServiceHost" + std::to_string(getpid()) + "/opt//korvane/server"), 'B');
  ReleasePeer();
  EXPECT_EQ(StartPeer(name_ + "X"), 'H') << "other names are other locks";
  ReleasePeer();

  lock.reset();
  EXPECT_EQ(StartPeer(name_), 'H');
  ReleasePeer();
}

TEST_F(InstanceLockTest, ReleasedWhenHolderDies) {
  ASSERT_EQ(StartPeer(name_), 'H');
  bool held = false;
  EXPECT_FALSE(InstanceLock::Acquire(name_, &held));
  EXPECT_TRUE(held);
  // The peer gets no chance to release the lock itself, so the lock must go away with its process.
  // The wait comes before the new Acquire because termination takes a moment.
  ASSERT_TRUE(peer_->Terminate());
  ASSERT_TRUE(peer_->Wait(kInfinite));
  auto lock = InstanceLock::Acquire(name_, &held);
  EXPECT_TRUE(lock);
  EXPECT_FALSE(held);
}

TEST_F(InstanceLockTest, RefusesAnUnsafeFolder) {
  const std::string open = dir_.path() + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // mkdir applies the process mask to its mode, so the open mode has to be set in a separate step.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  setenv("KORVANE_PIPE_DIR", open.c_str(), 1);
  bool held = true;
  std::string error;
  EXPECT_FALSE(InstanceLock::Acquire(name_, &held, &error));
  // Tells a refusal because of the folder from a lock that is busy; the error text then names the
  // mode.
  EXPECT_FALSE(held);
  EXPECT_NE(error.find("mode 0777"), std::string::npos) << error;
}

// A second process holding a handle of a named event, driven over a pipe.
class NamedEventTest : public ::testing::Test {
 protected:
  // Each call opens a handle of its own, even for a name that this process already has open.
  std::unique_ptr<NamedEvent> OpenHere() {
    std::string error;
    auto event = NamedEvent::Open(name_, &error);
    EXPECT_TRUE(event) << error;
    return event;
  }
  // Starts the peer; returns the state it found the event in on opening.
  char StartPeer() {
    std::string error;
    const std::string report = UniquePipeName("eventpeer");
    auto server = PipeServer::Create(report, 1, &error);
    EXPECT_TRUE(server) << error;
    if (!server) return '?';
    peer_ = Process::Spawn(PeerProgram(), {"event", name_, report}, "", &error);
    EXPECT_TRUE(peer_) << error;
    if (!peer_) return '?';
    link_ = server->Accept(&error);
    EXPECT_TRUE(link_) << error;
    // The first character from the peer is the event's state as it found it, '0' or '1'.
    return link_ ? Answer() : '?';
  }
  // 'q' asks for the state, 's' sets the event and is answered 'S', and 'w' starts a wait. The 'W'
  // for a wait arrives only once the peer has woken, so read it before expecting other answers.
  void Send(char command) { ASSERT_TRUE(link_->WriteAll(&command, 1)); }
  char Answer() {
    char c = '?';
    EXPECT_TRUE(link_->ReadAll(&c, 1));
    return c;
  }
  void EndPeer() {
    link_.reset();
    ASSERT_TRUE(peer_->Wait(kInfinite));
    EXPECT_EQ(peer_->ExitCode(), 0);
    peer_.reset();
  }

  TempPipeDir dir_;
  const std::string name_ = "EditorResponse" + std::to_string(getpid());
  std::unique_ptr<Process> peer_;
  std::unique_ptr<PipeConnection> link_;
};

TEST_F(NamedEventTest, OneSetWakesTheWaitersOfBothProcesses) {
  auto here = OpenHere();
  ASSERT_TRUE(here);
  ASSERT_EQ(StartPeer(), '0');
  Send('w');
  // A waiter here on a handle of its own, beside the peer's.
  int local = 1;
  std::thread waiter([&] {
    auto mine = NamedEvent::Open(name_);
    local = mine ? mine->Wait(kInfinite) : kWaitFailed;
  });
  // Either waiter may still be on its way to sleep. The event is manual-reset and stays set, so a
  // late one returns at once.
  here->Set();
  waiter.join();
  EXPECT_EQ(local, 0);
  EXPECT_EQ(Answer(), 'W');
  Send('q');
  EXPECT_EQ(Answer(), '1') << "manual reset: it stays set";
  // Clears the event for the second half; otherwise the waiter there would return without the
  // peer's Set.
  here->Reset();
  Send('q');
  EXPECT_EQ(Answer(), '0');
  EXPECT_EQ(here->Wait(20), kWaitTimeout);

  // The other way: the peer sets, a waiter here wakes.
  std::thread setWaiter([&] { local = here->Wait(kInfinite); });
  Send('s');
  EXPECT_EQ(Answer(), 'S');
  setWaiter.join();
  EXPECT_EQ(local, 0);
  EndPeer();
}

TEST_F(NamedEventTest, LivesWhileAnyHandleIsOpen) {
  {
    // Both handles close at the end of this block, and the event goes with them.
    auto first = OpenHere();
    ASSERT_TRUE(first);
    first->Set();
    auto second = OpenHere();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsSet()) << "an open event is shared, not made anew";
  }
  auto fresh = OpenHere();
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->IsSet()) << "the last handle closed: a new event begins non-signalled";

  // A handle in another process keeps it alive.
  ASSERT_EQ(StartPeer(), '0');
  fresh->Set();
  // The peer now has the only handle, so the state found by the next open must have been kept
  // alive by the other process.
  fresh.reset();
  auto again = OpenHere();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsSet());
  EndPeer();
  again.reset();
  // Another name is another event.
  auto other = NamedEvent::Open(name_ + "X");
  ASSERT_TRUE(other);
  // No handle of the plain name is open at this point, so it must begin clear even while its near
  // namesake is set.
  other->Set();
  auto same = OpenHere();
  EXPECT_FALSE(same->IsSet());
}

TEST_F(NamedEventTest, CancelEndsOnlyThatHandlesWaits) {
  auto cancelled = OpenHere();
  auto kept = OpenHere();
  ASSERT_TRUE(cancelled && kept);
  std::atomic<int> keptResult{1};
  std::thread keptWaiter([&] { keptResult = kept->Wait(kInfinite); });
  std::vector<std::thread> waiters;
  std::atomic<int> cancelledCount{0};
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (cancelled->Wait(kInfinite) == kWaitCancelled) ++cancelledCount;
    });
  // Cancelling lasts, so a thread that reaches its wait after this call ends as well and the joins
  // cannot hang.
  cancelled->Cancel();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(cancelledCount, 3);
  EXPECT_EQ(cancelled->Wait(kInfinite), kWaitCancelled) << "a cancelled handle's later waits end at once";
  EXPECT_EQ(keptResult, 1) << "the other handle still waits";
  // A cancelled handle can still set the event; only its own waits are over. This is what releases
  // the kept waiter.
  cancelled->Set();
  keptWaiter.join();
  EXPECT_EQ(keptResult, 0);
}

TEST_F(NamedEventTest, ASetResetAtOnceStillWakesAWaiter) {
  // Two handles, so that a cancel can end the waiter without touching the one that pulses.
  auto event = OpenHere();
  auto waiting = OpenHere();
  ASSERT_TRUE(event && waiting);
  std::atomic<bool> woken{false};
  std::thread waiter([&] { woken = waiting->Wait(kInfinite) == 0; });
  // The waiter may not be asleep yet at the first pulse; it wakes at the
  // first one after it began (a level test alone would sleep through them).
  WaitDeadline deadline(20000);
  while (!woken && !deadline.Expired()) {
    event->Set();
    event->Reset();
    // With no descriptors this is a sleep of one millisecond, which gives the waiter time to fall
    // asleep between pulses.
    poll(nullptr, 0, 1);
  }
  // After the deadline this lets the join return. The wait then gives kWaitCancelled and not 0, so
  // woken stays false and the test fails instead of hanging.
  if (!woken) waiting->Cancel();
  waiter.join();
  EXPECT_TRUE(woken);
  EXPECT_FALSE(event->IsSet());
}

}  // namespace
}  // namespace platform
