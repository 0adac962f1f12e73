// The plug-in's message form: four threads post while the UI thread adds
// and removes receivers; each block reaches its receiver once or is freed,
// none reaches a receiver removed (or replaced at the same address) before
// delivery, and every copy, of refused posts too, is freed (the
// sanitizer's leak check).
#include <atomic>
#include <thread>

#include "MessageForm.h"
#include "PanelFixture.h"

namespace qdtest {
namespace {

struct Counter : quantdesk::IMsgCtrl {
  std::atomic<int> got{0};
  std::atomic<int> bad{0};
  void OnMessage(unsigned id, void* data) override {
    ++got;
    if (!data || *static_cast<unsigned*>(data) != id) ++bad;
  }
};

class MessageFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vorntest::Prepare(); }
};

TEST_F(MessageFormTest, PostsFromFourThreadsArriveOnceAndNotAfterRemoval) {
  auto* form = new quantdesk::QMsgFrom();
  Counter kept, removed, churned;
  form->AddReceiver(&kept);
  form->AddReceiver(&removed);
  std::atomic<int> accepted{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (unsigned i = 0; i < 300; ++i) {
        const unsigned id = 1024 + unsigned(t) * 1000 + i;
        quantdesk::IMsgCtrl* to = i % 3 == 0 ? &kept : i % 3 == 1 ? &removed : &churned;
        if (form->PostMsg(id, to, &id, sizeof id)) ++accepted;
      }
    });
  // The UI thread meanwhile registers and drops a receiver over and over
  // and delivers what is queued.
  std::thread joiner([&] {
    for (auto& th : threads) th.join();
    done = true;
  });
  while (!done) {
    form->AddReceiver(&churned);
    vorntest::RunUntilIdle();
    form->RemoveReceiver(&churned);
  }
  joiner.join();
  const int churnedBefore = churned.got.load();
  form->RemoveReceiver(&removed);
  vorntest::RunUntilIdle();
  EXPECT_EQ(kept.bad.load() + removed.bad.load() + churned.bad.load(), 0);
  EXPECT_EQ(churned.got.load(), churnedBefore) << "nothing after its removal";
  EXPECT_EQ(accepted.load(), 1200);
  EXPECT_EQ(kept.got.load(), 400);
  EXPECT_LE(removed.got.load(), 400);
  EXPECT_EQ(form->PendingCount(), 0u);
  // Posts still queued when the form goes are freed with it.
  form->PostMsg(1024, &kept, "x", 1);
  delete form;
}

TEST_F(MessageFormTest, AReceiverAddedLaterAtTheSameAddressGetsNothingMeantForTheOldOne) {
  auto* form = new quantdesk::QMsgFrom();
  auto* first = new Counter();
  form->AddReceiver(first);
  const unsigned id = 2000;
  ASSERT_TRUE(form->PostMsg(id, first, &id, sizeof id));
  form->RemoveReceiver(first);
  form->AddReceiver(first);  // a new registration of that address
  vorntest::RunUntilIdle();
  EXPECT_EQ(first->got.load(), 0);
  ASSERT_TRUE(form->PostMsg(id, first, &id, sizeof id));
  vorntest::RunUntilIdle();
  EXPECT_EQ(first->got.load(), 1);
  form->RemoveReceiver(first);
  delete first;
  delete form;
}

TEST_F(MessageFormTest, APostRefusedByAFullQueueFreesItsCopy) {
  auto* form = new quantdesk::QMsgFrom();
  Counter kept;
  form->AddReceiver(&kept);
  // More posts than the toolkit's queue holds, with the UI thread away.
  std::atomic<int> refused{0}, accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (unsigned i = 0; i < 14000; ++i) {
        const unsigned id = 1024 + i;
        if (form->PostMsg(id, &kept, &id, sizeof id))
          ++accepted;
        else
          ++refused;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(form->PendingCount(), std::size_t(accepted.load()));
  struct Wait {
    Counter* kept;
    int want;
  } wait{&kept, accepted.load()};
  vorntest::RunUntil([](void* w) { return static_cast<Wait*>(w)->kept->got.load() >= static_cast<Wait*>(w)->want; },
                     &wait, 60000);
  EXPECT_EQ(kept.got.load(), accepted.load());
  EXPECT_EQ(form->PendingCount(), 0u);
  delete form;
}

}  // namespace
}  // namespace qdtest
