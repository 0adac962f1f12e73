// VCTimer and its hidden owner form: attach on start, detach on stop, the
// growing host tree, ticks on the UI thread.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestForms.h"
#include "TimerOwner.h"
#include "korvane/VornCtrl.h"

namespace {

// Runs VCTimer through SetTimer and watches the shared owner through VFTimerOwner::Current(),
// which is non-null while a timer runs and null again after the last one stops. Ticks is the
// callback target that records how often it was called and by which sender. The null checks hold
// only when no other timer in the process is running, so each test ends with its timers stopped or
// destroyed.
class Ticks : public VCCallback {
 public:
  int count = 0;
  void* sender = nullptr;
  void OnTick(void* s) {
    ++count;
    sender = s;
  }
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { vorntest::Prepare(); }
};

TEST_F(TimerTest, StartStopAttachesAndDetaches) {
  {
    VCTimer idle;
    EXPECT_EQ(VFTimerOwner::Current(), nullptr) << "a timer that never ran makes no owner";
  }
  VCTimer t;
  t.SetTimer(256);
  EXPECT_EQ(t.IsWorking(), 1);
  ASSERT_NE(VFTimerOwner::Current(), nullptr);
  EXPECT_EQ(VFTimerOwner::Current()->CarrierCount(), 1u);
  t.SetTimer(100);
  EXPECT_EQ(VFTimerOwner::Current()->CarrierCount(), 1u) << "a new interval does not attach twice";
  t.SetTimer(0);
  EXPECT_EQ(t.IsWorking(), 0);
  EXPECT_EQ(VFTimerOwner::Current(), nullptr) << "the last stop destroys the owner";
  t.SetTimer(50);
  EXPECT_NE(VFTimerOwner::Current(), nullptr) << "a new start makes a new owner";
  t.SetTimer(0);
}

TEST_F(TimerTest, FortyTimersGrowTheHostTree) {
  std::vector<std::unique_ptr<VCTimer>> timers;
  for (int i = 0; i < 40; ++i) {
    timers.push_back(std::make_unique<VCTimer>());
    timers.back()->SetTimer(1000);
  }
  VFTimerOwner* owner = VFTimerOwner::Current();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->CarrierCount(), 40u);
  // Destroys running timers without SetTimer(0), so the destructor has to detach them. owner
  // dangles from here on, hence the fresh Current() call.
  timers.clear();
  EXPECT_EQ(VFTimerOwner::Current(), nullptr);
}

TEST_F(TimerTest, TicksReachTheHandlerWithTheTimerAsSender) {
  VCTimer t;
  Ticks ticks;
  t.SetOnTimer(&ticks, static_cast<VCOnNotify>(&Ticks::OnTick));
  t.SetTimer(10);
  // The lambda captures nothing, so the counter reaches it through the void* context.
  struct Ctx {
    Ticks* t;
  } ctx{&ticks};
  ASSERT_TRUE(vorntest::RunUntil([](void* a) { return static_cast<Ctx*>(a)->t->count >= 2; }, &ctx));
  EXPECT_EQ(ticks.sender, &t);
  t.SetTimer(0);
}

}  // namespace
