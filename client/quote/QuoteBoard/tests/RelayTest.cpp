// The UI-thread relay: delivery to the registration a block was posted for,
// copies per receiver, blocks freed on every road, posts from many threads.
#include <atomic>
#include <new>
#include <thread>

#include "BoardFixture.h"
#include "MsgRelay.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::IMsgCtrl;
using quoteboard::QMsgFrom;

struct Probe final : IMsgCtrl {
  std::vector<std::pair<unsigned, std::string>> got;
  void OnMessage(unsigned int id, const void* block) override {
    // A message without data arrives as a null block. Otherwise exactly 3 bytes are copied out, so
    // a test must post 3 bytes or none to a Probe.
    got.emplace_back(id, block ? std::string(static_cast<const char*>(block), 3) : std::string());
  }
};

struct CountProbe final : IMsgCtrl {
  std::atomic<int> count{0};
  void OnMessage(unsigned int, const void*) override { ++count; }
};

class RelayTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    relay_ = new QMsgFrom();
  }
  // Pumps while the relay still exists, so that messages a test left queued are dealt with before
  // it is deleted.
  void TearDown() override {
    Pump();
    delete relay_;
    BoardTest::TearDown();
  }
  QMsgFrom* relay_ = nullptr;
};

TEST_F(RelayTest, DeliversCopiesAndFreesEveryBlock) {
  Probe a, b, c;
  relay_->AddReceiver(&a);
  relay_->AddReceiver(&b);
  relay_->AddReceiver(&c);
  char data[4] = "abc";
  ASSERT_TRUE(relay_->PostMsg(2041, &b, data, 3));
  ASSERT_TRUE(relay_->PostMsg(2037, &a, nullptr, 0));  // zero bytes: still one delivery
  ASSERT_TRUE(relay_->Broadcast(2039, data, 3));
  data[0] = 'x';  // the relay holds its own copies
  // One block for each delivery: 1 for b, 1 for a although it has no bytes, and 3 broadcast copies
  // make 5.
  EXPECT_EQ(relay_->PendingCount(), 5u);
  Pump();
  EXPECT_EQ(relay_->PendingCount(), 0u);
  ASSERT_EQ(a.got.size(), 2u);
  // The post to a was queued before the broadcast, and delivery keeps that order.
  EXPECT_EQ(a.got[0].first, 2037u);
  EXPECT_EQ(a.got[1], std::make_pair(2039u, std::string("abc")));
  ASSERT_EQ(b.got.size(), 2u);
  EXPECT_EQ(b.got[0], std::make_pair(2041u, std::string("abc")));
  EXPECT_EQ(c.got.size(), 1u);
}

TEST_F(RelayTest, AReceiverRegisteredTwiceAndOneRemoval) {
  Probe a;
  relay_->AddReceiver(&a);
  relay_->AddReceiver(&a);
  relay_->PostMsg(2040, &a, "abc", 3);
  // A broadcast makes a copy for each registration, while a post makes one for its target, however
  // often it is registered: 1 + 2 = 3.
  relay_->Broadcast(2039, "abc", 3);
  Pump();
  EXPECT_EQ(a.got.size(), 3u);  // one post, two broadcast copies
  // One removal ends both registrations; were one left, the broadcast below would leave a pending
  // copy.
  relay_->RemoveReceiver(&a);
  EXPECT_TRUE(relay_->Broadcast(2039, "abc", 3));  // nobody: nothing copied, still true
  EXPECT_EQ(relay_->PendingCount(), 0u);
  relay_->PostMsg(2040, &a, "abc", 3);
  Pump();
  EXPECT_EQ(a.got.size(), 3u);
}

TEST_F(RelayTest, AReceiverGoneWithMessagesQueuedGetsNoneNorDoesANewOneAtItsAddress) {
  // Placement new in fixed storage ensures that both probes have the same address. A relay that
  // matched receivers by pointer alone would hand the old messages to the new probe.
  alignas(Probe) unsigned char storage[sizeof(Probe)];
  Probe* old = new (storage) Probe();
  relay_->AddReceiver(old);
  relay_->PostMsg(2041, old, "abc", 3);
  relay_->Broadcast(2039, "abc", 3);
  relay_->RemoveReceiver(old);
  old->~Probe();
  // A new receiver at the very same address registers before delivery.
  Probe* fresh = new (storage) Probe();
  relay_->AddReceiver(fresh);
  Pump();
  EXPECT_TRUE(fresh->got.empty());
  EXPECT_EQ(relay_->PendingCount(), 0u);  // the blocks were freed (ASan checks no leak)
  relay_->PostMsg(2041, fresh, "def", 3);
  Pump();
  EXPECT_EQ(fresh->got.size(), 1u);
  relay_->RemoveReceiver(fresh);
  fresh->~Probe();
}

TEST_F(RelayTest, FourPostersWhileReceiversComeAndGo) {
  CountProbe stable;
  relay_->AddReceiver(&stable);
  constexpr int kPosts = 2000;
  std::atomic<int> refused{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&, t] {
      const unsigned char block[148] = {static_cast<unsigned char>(t)};
      for (int i = 0; i < kPosts; ++i) {
        if (!(i % 2 ? relay_->PostMsg(2041, &stable, block, sizeof(block)) : relay_->Broadcast(2039, block, sizeof(block))))
          ++refused;
      }
    });
  }
  int churn = 0;
  // The posters are joined on a thread of their own, so that this one can go on delivering and
  // changing receivers while they post. stop is set after the last of them has ended.
  std::thread stopper([&] {
    for (auto& p : posters) p.join();
    stop = true;
  });
  while (!stop) {
    // Lives for one round and is removed before it dies, often with broadcast copies still queued
    // for it; those must be dropped, not delivered to a dead object.
    CountProbe passing;
    relay_->AddReceiver(&passing);
    vorntest::RunUntilIdle();
    relay_->RemoveReceiver(&passing);
    ++churn;
  }
  stopper.join();
  // Delivers what was posted after the loop's last run, without which the total could fall short
  // of 8000.
  Pump();
  EXPECT_GT(churn, 0);
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(stable.count.load(), 4 * kPosts);  // each poster: kPosts / 2 posts and as many broadcast copies
  EXPECT_EQ(relay_->PendingCount(), 0u);
}

TEST_F(RelayTest, ThePluginRelayDropsPostsOnceItIsGone) {
  Probe a;
  quoteboard::CreateRelay();
  quoteboard::RelayAddReceiver(&a);
  EXPECT_TRUE(quoteboard::RelayPost(2041, &a, "abc", 3));
  quoteboard::DestroyRelay();  // the queued message and its block go with it
  EXPECT_FALSE(quoteboard::RelayPost(2041, &a, "abc", 3));
  EXPECT_FALSE(quoteboard::RelayBroadcast(2039, "abc", 3));
  Pump();
  EXPECT_TRUE(a.got.empty());
}

struct SizedCtrl final : quoteboard::QBaseCtrl {
  // Counts layouts, so that setting an unchanged size can be seen to lay out again.
  int resized = 0;
  void OnResized() override { ++resized; }
};

TEST_F(RelayTest, ScreenConversionsRoundTripAndSetCtrlSizeAlwaysLaysOut) {
  VLForm* form = new VLForm(nullptr);
  form->SetPos(40, 30);
  form->SetSize(200, 100);
  SizedCtrl* ctrl = new SizedCtrl();
  form->AddInline(ctrl);
  ctrl->SetPos(12, 7);
  int x = 5, y = 6;
  ASSERT_TRUE(quoteboard::CtrlToScreen(ctrl, x, y));
  // Adds the point, the control's place in the form and the form's place on the screen: 5 + 12 +
  // 40 = 57 across and 6 + 7 + 30 = 43 down.
  EXPECT_EQ(x, 5 + 12 + 40);
  EXPECT_EQ(y, 6 + 7 + 30);
  POINT pt{x, y};
  ASSERT_TRUE(quoteboard::ScreenToCtrl(ctrl, pt));
  EXPECT_EQ(pt.x, 5);
  EXPECT_EQ(pt.y, 6);
  quoteboard::SetCtrlSize(ctrl, 50, 20);
  quoteboard::SetCtrlSize(ctrl, 50, 20);
  EXPECT_EQ(ctrl->resized, 2);
  // A control that is in no form has no screen position, so the conversion must report failure.
  SizedCtrl loose;
  int lx = 1, ly = 1;
  EXPECT_FALSE(quoteboard::CtrlToScreen(&loose, lx, ly));
  form->Close();
  Pump();
}

}  // namespace
}  // namespace boardtest

#include "PageKey.h"

namespace boardtest {
namespace {

TEST(PageKeyTest, KeysNeverRepeatAndFitTheirField) {
  std::set<std::string> keys;
  for (int i = 0; i < 1000; ++i) {
    const std::string key = quoteboard::NextPageKey();
    EXPECT_LE(key.size(), 20u);
    // insert returns false in second for a key already in the set, so each key is checked against
    // all those before it.
    EXPECT_TRUE(keys.insert(key).second) << key;
  }
}

}  // namespace
}  // namespace boardtest
