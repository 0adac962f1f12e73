// VLBaseFrm: the client's place and size, the close mark by kind (hide with
// 2024, close with 16 and free, end a modal run), and PostUserMsg from
// several threads.
#include <atomic>
#include <thread>

#include "BaseFrame.h"
#include "Harness.h"

namespace {

using funcpanels::BaseFrame;

// A content that records what the frame tells it.
class Content : public korvane::IBaseCtrl {
 public:
  Content() { ctrl.SetBgColor({0.2f, 0.4f, 0.8f, 1}); }
  void SetSize(float w, float h) override { width = w, height = h, ++sizes; }
  VLCtrl* GetCtrl() override { return &ctrl; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override {
    messages.push_back(msg);
    if (msg == 5000) {
      sum += a;
      if (b != a * 2) ++bad;
    }
  }
  vorntest::PaintCtrl ctrl;
  float width = 0, height = 0;
  int sizes = 0;
  std::vector<unsigned> messages;
  std::int64_t sum = 0;
  int bad = 0;
};

class BaseFrameTest : public fptest::Test {};

void ClickClose(BaseFrame* frame) {
  const D2D_RECT_F r = frame->Bar()->MarkRect(funcpanels::TitleBar::kClose);
  float x, y;
  fptest::FormPos(frame->Bar(), x, y);
  const int cx = int(x + (r.left + r.right) / 2), cy = int(y + (r.top + r.bottom) / 2);
  vorntest::MouseMove(frame, cx, cy);
  vorntest::MouseDown(frame, cx, cy);
  vorntest::MouseUp(frame, cx, cy);
}

// A content that is a control laying its children out when its size
// changes (a settings page, a position dialog): it sees every size the frame
// gives it.
class LaidOutContent : public korvane::IBaseCtrl, public VCBaseCtrl {
 public:
  void SetSize(float w, float h) override { VCBaseCtrl::SetSize(w, h); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}
  std::vector<std::pair<float, float>> laidOut;

 protected:
  void MsgSize(float w, float h) override { laidOut.push_back({w, h}); }
};

TEST_F(BaseFrameTest, AClientControlLaysItselfOutAtEverySizeTheFrameGivesIt) {
  auto* frame = new BaseFrame(nullptr, korvane::kFrameResizable);
  frame->SetSize(320, 360);
  auto* content = new LaidOutContent;
  ASSERT_TRUE(frame->SetClient(content));
  ASSERT_FALSE(content->laidOut.empty()) << "placed in the frame without a layout";
  EXPECT_EQ(content->laidOut.back(), (std::pair<float, float>{310, 322}));
  frame->SetSize(400, 200);
  EXPECT_EQ(content->laidOut.back(), (std::pair<float, float>{390, 162}));
  frame->RemoveClient();
  delete content;
  frame->Destroy();
  vorntest::RunUntilIdle();
  EXPECT_EQ(funcpanels::LiveFrames(), 0);
}

TEST_F(BaseFrameTest, ClientFillsTheFrameBelowTheTitleAfterEveryResize) {
  auto* frame = new BaseFrame(nullptr, korvane::kFrameResizable);
  Content content;
  ASSERT_TRUE(frame->SetClient(&content));
  EXPECT_FALSE(frame->SetClient(&content)) << "one client only";
  frame->SetTitle(L"Positions");
  frame->SetPos(50, 60);
  const std::pair<int, int> sizes[] = {{400, 300}, {640, 480}, {120, 90}};
  for (auto [w, h] : sizes) {
    frame->SetSize(w, h);
    int fw = 0, fh = 0;
    frame->GetSize(&fw, &fh);
    EXPECT_EQ(fw, std::max(w, 100));
    EXPECT_EQ(fh, std::max(h, 100)) << "minimum 100 x 100";
    float x, y, cw, ch;
    content.ctrl.GetPos(x, y);
    content.ctrl.GetSize(cw, ch);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 33);
    EXPECT_EQ(cw, float(fw - 10));
    EXPECT_EQ(ch, float(fh - 38));
    EXPECT_EQ(content.width, cw);
    EXPECT_EQ(content.height, ch);
  }
  frame->SetSize(480, 320);
  frame->Show();
  vorntest::RunUntilIdle();
  fptest::Shot(frame, "frame");
  frame->RemoveClient();
  frame->Destroy();
  vorntest::RunUntilIdle();
  EXPECT_EQ(funcpanels::LiveFrames(), 0);
}

TEST_F(BaseFrameTest, CloseMarkHidesWith2024OrClosesWith16AndFrees) {
  {
    auto* frame = new BaseFrame(nullptr, korvane::kFrameHideOnClose);
    Content content, title;
    frame->SetClient(&content);
    frame->SetTitleCtrl(&title);
    frame->SetSize(300, 200);
    frame->Show();
    frame->SetTitleCtrl(nullptr);
    frame->RemoveTitleCtrl();
    vorntest::RunUntilIdle();
    frame->SetTitleCtrl(&title);
    frame->RemoveTitleCtrl();  // back to the frame's own title bar
    vorntest::RunUntilIdle();
    ClickClose(frame);
    vorntest::RunUntilIdle();
    EXPECT_EQ(content.messages, std::vector<unsigned>{korvane::kFrameMsgHidden});
    EXPECT_FALSE(frame->IsShow());
    EXPECT_EQ(funcpanels::LiveFrames(), 1) << "only hidden";
    frame->RemoveClient();
    frame->Destroy();
    vorntest::RunUntilIdle();
  }
  {
    auto* frame = new BaseFrame(nullptr, 0);
    Content content;
    frame->SetClient(&content);
    frame->SetSize(300, 200);
    frame->Show();
    vorntest::RunUntilIdle();
    ClickClose(frame);
    vorntest::RunUntilIdle();
    vorntest::RunUntilIdle();  // the frame goes on the turn after its close
    EXPECT_EQ(content.messages, std::vector<unsigned>{korvane::kFrameMsgClose});
    EXPECT_EQ(funcpanels::LiveFrames(), 0) << "closed and freed";
    EXPECT_EQ(content.ctrl.GetParentCtrl(), nullptr) << "the content is handed back, not freed";
  }
}

TEST_F(BaseFrameTest, ModalCloseOnlyEndsTheRunThenTheCallerReleases) {
  auto* frame = new BaseFrame(nullptr, korvane::kFrameModal);
  Content content;
  frame->SetClient(&content);
  frame->SetSize(300, 200);
  struct Closer : VLForm {
    Closer() : VLForm(nullptr) {}
    BaseFrame* frame = nullptr;
    void OnUserMsg(unsigned, uint64_t, uint64_t) override { ClickClose(frame); }
  } closer;
  closer.frame = frame;
  closer.PostUserMsg(6001, 0, 0);
  frame->Show();  // returns when the close mark ended the run
  EXPECT_FALSE(frame->IsShow());
  EXPECT_TRUE(content.messages.empty());
  EXPECT_EQ(funcpanels::LiveFrames(), 1);
  frame->RemoveClient();
  frame->Destroy();
  vorntest::RunUntilIdle();
  EXPECT_EQ(funcpanels::LiveFrames(), 0);
}

TEST_F(BaseFrameTest, PostUserMsgFromFourThreadsArrivesWhole) {
  auto* frame = new BaseFrame(nullptr, 0);
  EXPECT_FALSE(frame->PostUserMsg(5000, 1, 2)) << "no client, no message";
  Content content;
  frame->SetClient(&content);
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  std::atomic<int> refused{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 1; i <= kEach; ++i) {
        const std::int64_t a = t * kEach + i;
        if (!frame->PostUserMsg(5000, a, a * 2)) ++refused;
      }
    });
  }
  for (auto& t : threads) t.join();
  struct Wait {
    Content* c;
    size_t want;
  } wait{&content, size_t(kThreads * kEach - refused)};
  EXPECT_TRUE(vorntest::RunUntil([](void* p) {
    auto* w = static_cast<Wait*>(p);
    return w->c->messages.size() >= w->want;
  }, &wait));
  EXPECT_EQ(refused, 0);
  const std::int64_t n = kThreads * kEach;
  EXPECT_EQ(content.sum, n * (n + 1) / 2);
  EXPECT_EQ(content.bad, 0);
  frame->RemoveClient();
  frame->Destroy();
  vorntest::RunUntilIdle();
}

}  // namespace
