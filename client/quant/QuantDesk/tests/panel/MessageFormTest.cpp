// The plug-in's message form: posts from several threads reach their
// receivers on the UI thread once each, none reaches a receiver removed
// before delivery, and every copy is freed (the sanitizer's leak check).
#include <atomic>
#include <thread>

#include "MessageForm.h"
#include "PanelFixture.h"

namespace qdtest {
namespace {

struct Counter : quantdesk::IMsgCtrl {
  int got = 0;
  int bad = 0;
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
  auto* form = new quantdesk::MessageForm();
  Counter kept, removed;
  form->AddReceiver(&kept);
  form->AddReceiver(&removed);
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (unsigned i = 0; i < 100; ++i) {
        const unsigned id = unsigned(t) * 1000 + i;
        if (form->PostToUi(id, i % 2 ? &kept : &removed, &id, sizeof id)) ++accepted;
      }
    });
  for (auto& th : threads) th.join();
  form->RemoveReceiver(&removed);
  vorntest::RunUntilIdle();
  EXPECT_EQ(kept.bad, 0);
  EXPECT_EQ(removed.got, 0);
  ASSERT_EQ(accepted.load(), 400);
  EXPECT_EQ(kept.got, 200);
  // Posts still queued when the form goes are freed with it.
  form->PostToUi(1, &kept, "x", 1);
  delete form;
}

}  // namespace
}  // namespace qdtest
