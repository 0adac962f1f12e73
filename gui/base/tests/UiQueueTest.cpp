// The deferred-work ring: capacity, order, refusal when full, merging of
// redraws, posts from other threads, forms destroyed before delivery.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ErrorTrace.h"
#include "Internals.h"
#include "TestForms.h"
#include "UiQueue.h"

using vorntest::PaintCtrl;

namespace {

class RecordingForm : public VLForm {
 public:
  RecordingForm() : VLForm(nullptr) {}
  std::vector<uint64_t> received;
  std::thread::id thread;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t) override {
    received.push_back(p1);
    thread = std::this_thread::get_id();
  }
};

class UiQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    vorntest::RunUntilIdle();
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(UiQueueTest, HoldsAtMost49999AndRefusesTheNext) {
  auto* form = new RecordingForm();
  // The sentinel of RunUntilIdle needs one slot: fill up to the brim.
  for (uint64_t i = 0; i < 49999; ++i) ASSERT_EQ(form->PostUserMsg(2000, int64_t(i), 0), 1) << i;
  EXPECT_EQ(form->PostUserMsg(2000, 49999, 0), 0);
  EXPECT_EQ(form->PostUserMsg(2000, 50000, 0), 0);
  std::string trace = ReadFile(vorn::ErrorTracePath());
  EXPECT_EQ(CountOf(trace, "queue full"), 1) << "one line per overflow episode:\n" << trace;

  // Drain by running the loop until the last message came.
  struct Ctx {
    RecordingForm* f;
  } ctx{form};
  ASSERT_TRUE(vorntest::RunUntil([](void* a) { return static_cast<Ctx*>(a)->f->received.size() >= 49999; }, &ctx));
  ASSERT_EQ(form->received.size(), 49999u);
  for (uint64_t i = 0; i < 49999; ++i) ASSERT_EQ(form->received[i], i);
  EXPECT_EQ(form->thread, std::this_thread::get_id());

  // A new episode after the ring had room again gets its own line.
  for (int i = 0; i < 49999; ++i) form->PostUserMsg(2000, 0, 0);
  EXPECT_EQ(form->PostUserMsg(2000, 0, 0), 0);
  EXPECT_EQ(CountOf(ReadFile(vorn::ErrorTracePath()), "queue full"), 2);
  delete form;
  vorntest::RunUntilIdle();  // entries of the destroyed form are dropped
}

TEST_F(UiQueueTest, IdsBelow1024AreRefused) {
  auto* form = new RecordingForm();
  EXPECT_EQ(form->PostUserMsg(1023, 0, 0), 0);
  EXPECT_EQ(form->PostUserMsg(1024, 7, 0), 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(form->received, std::vector<uint64_t>{7});
  delete form;
}

// Counts user messages reaching any form of this kind, also one deleted.
int g_countedMessages = 0;
class CountingForm : public VLForm {
 public:
  CountingForm() : VLForm(nullptr) {}

 protected:
  void OnUserMsg(unsigned int, uint64_t, uint64_t) override { ++g_countedMessages; }
};

TEST_F(UiQueueTest, MessagesForADestroyedFormAreDropped) {
  g_countedMessages = 0;
  auto* doomed = new CountingForm();
  const size_t before = vorn::UiQueue::Instance().Count();
  ASSERT_EQ(doomed->PostUserMsg(3000, 1, 0), 1);
  ASSERT_EQ(vorn::UiQueue::Instance().Count(), before + 1);
  delete doomed;
  // A form made now may take the freed address: the old entry is still not
  // its message.
  auto* next = new CountingForm();
  ASSERT_EQ(next->PostUserMsg(3000, 2, 0), 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(g_countedMessages, 1) << "only the live form's message is delivered";
  delete next;
}

TEST_F(UiQueueTest, RedrawsMergePerFormAndControl) {
  auto* form = new VLForm(nullptr);
  form->SetSize(50, 50);
  form->Show();
  vorntest::RunUntilIdle();
  auto* c = new PaintCtrl();
  c->SetSize(10, 10);
  form->AddInline(c);
  size_t before = vorn::UiQueue::Instance().Count();
  c->RedrawLater();
  c->RedrawLater();
  EXPECT_EQ(vorn::UiQueue::Instance().Count(), before + 1);
  form->RedrawLater();
  EXPECT_EQ(vorn::UiQueue::Instance().Count(), before + 2);
  c->draws = 0;
  vorntest::RunUntilIdle();
  EXPECT_EQ(c->draws, 2) << "one control redraw and one whole-form redraw";
  // Hidden controls queue nothing.
  c->Hide();
  c->RedrawLater();
  EXPECT_EQ(vorn::UiQueue::Instance().Count(), before);
  delete form;
}

TEST_F(UiQueueTest, OtherThreadsPostAndTheLoopDelivers) {
  auto* form = new RecordingForm();
  form->SetSize(40, 40);
  form->Show();
  auto* c = new PaintCtrl();
  c->SetSize(10, 10);
  form->AddInline(c);
  vorntest::RunUntilIdle();
  c->draws = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([form, c, t] {
      for (int i = 0; i < 500; ++i) {
        form->PostUserMsg(4000, t * 1000 + i, 0);
        c->RedrawLater();  // off the UI thread: only posts
      }
    });
  }
  for (auto& th : threads) th.join();
  struct Ctx {
    RecordingForm* f;
  } ctx{form};
  ASSERT_TRUE(vorntest::RunUntil([](void* a) { return static_cast<Ctx*>(a)->f->received.size() >= 2000; }, &ctx));
  EXPECT_EQ(form->received.size(), 2000u);
  EXPECT_GE(c->draws, 1);
  EXPECT_EQ(form->thread, std::this_thread::get_id());
  // Each thread's messages keep their order.
  std::vector<int> last(4, -1);
  for (uint64_t v : form->received) {
    int t = int(v / 1000), i = int(v % 1000);
    EXPECT_GT(i, last[size_t(t)]);
    last[size_t(t)] = i;
  }
  delete form;
}

TEST_F(UiQueueTest, OffThreadRedrawOfADestroyedControlIsDropped) {
  auto* form = new VLForm(nullptr);
  form->SetSize(40, 40);
  form->Show();
  auto* c = new PaintCtrl();
  c->SetSize(10, 10);
  form->AddInline(c);
  vorntest::RunUntilIdle();
  const size_t before = vorn::UiQueue::Instance().Count();
  std::thread([c] { c->RedrawLater(); }).join();
  ASSERT_EQ(vorn::UiQueue::Instance().Count(), before + 1);
  form->DelInline(c);
  delete c;
  // Another control on the form at whatever address: only its own redraws
  // may reach it.
  auto* other = new PaintCtrl();
  other->SetSize(10, 10);
  form->AddInline(other);
  other->draws = 0;
  vorntest::RunUntilIdle();
  EXPECT_EQ(other->draws, 0) << "the destroyed control's redraw reached another control";
  EXPECT_EQ(vorn::UiQueue::Instance().Count(), before);
  delete form;
}

// A user message handler that runs a nested loop level and ends it: the
// entries behind stay in the ring for the outer level.
class NestingForm : public VLForm {
 public:
  NestingForm() : VLForm(nullptr) {}
  std::vector<uint64_t> order;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t) override {
    order.push_back(p1);
    if (p1 == 1) {
      VL_MsgLoop();  // nested: takes 2, which quits it
      order.push_back(100);
    }
    if (p1 == 2) VL_QuitLoop();
  }
};

TEST_F(UiQueueTest, QuitWhileDrainingLeavesTheRestForTheOuterLevel) {
  auto* form = new NestingForm();
  for (int i = 1; i <= 4; ++i) form->PostUserMsg(5000, i, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(form->order, (std::vector<uint64_t>{1, 2, 100, 3, 4}));
  delete form;
}

TEST(VLMainThread, TrueOnAnyThreadBeforeTheFirstLoop) {
  // Run in a fresh process (gtest runs each case alone under ctest).
  if (vorn::LoopHasRun()) GTEST_SKIP() << "a loop already ran in this process";
  char other = 0;
  std::thread([&] { other = VL_IsMainThread(); }).join();
  EXPECT_EQ(other, 1);
  EXPECT_EQ(VL_IsMainThread(), 1);
  vorntest::Prepare();
  vorntest::RunUntilIdle();
  std::thread([&] { other = VL_IsMainThread(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(VL_IsMainThread(), 1);
}

}  // namespace
