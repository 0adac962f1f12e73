// The control tree: attaching, detaching, hit testing, geometry, focus and
// capture entries, timers without a form.
#include <gtest/gtest.h>

#include "Internals.h"
#include "LiveRegistry.h"
#include "TestForms.h"

using vorntest::PaintCtrl;

namespace {

class ControlTree : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 100);
  }
  void TearDown() override { delete form; }
  VLForm* form = nullptr;
};

TEST_F(ControlTree, AttachLimitsAndRefusals) {
  VLCtrl parent;
  std::vector<VLCtrl*> kids;
  for (int i = 0; i < 16; ++i) {
    kids.push_back(new VLCtrl());
    ASSERT_EQ(parent.AddChild(kids.back()), 1) << i;
  }
  VLCtrl extra;
  EXPECT_EQ(parent.AddChild(&extra), 0);
  EXPECT_EQ(extra.GetParentCtrl(), nullptr);
  EXPECT_EQ(parent.AddChild(kids[3]), 0) << "adding twice";
  EXPECT_EQ(parent.AddChild(nullptr), 0);

  VLCtrl* onForm = new VLCtrl();
  ASSERT_EQ(form->AddInline(onForm), 1);
  EXPECT_EQ(onForm->GetOwnerForm(), form);
  VLCtrl other;
  EXPECT_EQ(other.AddChild(onForm), 0) << "a control that still belongs to a form";

  VLCtrl* got[16];
  EXPECT_EQ(parent.GetChildCtrls(got, 4), 4);
  EXPECT_EQ(got[0], kids[0]);
  EXPECT_EQ(parent.GetChildCtrls(got, 0), 0);
  EXPECT_EQ(parent.GetChildCtrls(nullptr, 16), 16);
}

TEST_F(ControlTree, OwnerAndDepthFollowTheSubtree) {
  auto* a = new VLCtrl();
  auto* b = new VLCtrl();
  auto* c = new VLCtrl();
  ASSERT_TRUE(b->AddChild(c));
  ASSERT_TRUE(a->AddChild(b));
  EXPECT_EQ(c->GetOwnerForm(), nullptr);
  ASSERT_TRUE(form->AddInline(a));
  EXPECT_EQ(c->GetOwnerForm(), form);
  EXPECT_EQ(c->GetTopCtrl(), form->GetInline());
  // Detaching leaves the whole subtree without a form, so it can go elsewhere.
  ASSERT_TRUE(form->DelInline(a));
  EXPECT_EQ(a->GetOwnerForm(), nullptr);
  EXPECT_EQ(c->GetOwnerForm(), nullptr);
  EXPECT_EQ(form->DelInline(a), 0);
  delete a;
}

TEST_F(ControlTree, HitTestExcludesRightAndBottomEdges) {
  auto* a = new PaintCtrl();
  a->SetPos(10, 10);
  a->SetSize(50, 20);
  auto* inner = new PaintCtrl();
  inner->SetPos(5, 5);
  inner->SetSize(10, 10);
  a->AddChild(inner);
  form->AddInline(a);
  VLCtrl* root = form->GetInline();
  EXPECT_EQ(root->GetCtrlByFormPos(10, 10), a);
  EXPECT_EQ(root->GetCtrlByFormPos(59.9f, 29.9f), a);
  EXPECT_EQ(root->GetCtrlByFormPos(60, 15), root) << "right edge misses";
  EXPECT_EQ(root->GetCtrlByFormPos(15, 30), root) << "bottom edge misses";
  EXPECT_EQ(root->GetCtrlByFormPos(16, 16), inner);
  EXPECT_EQ(a->PosInRect({10, 10, 60, 30}), 1) << "edges count as inside";
  EXPECT_EQ(a->PosInRect({10, 10, 59, 30}), 0);
  a->Hide();
  EXPECT_EQ(root->GetCtrlByFormPos(16, 16), root) << "a hidden control hides its subtree";
  float x = -1, y = -1;
  EXPECT_EQ(inner->GetFormPos(x, y), 1);
  EXPECT_FLOAT_EQ(x, 15);
  VLCtrl loose;
  EXPECT_EQ(loose.GetFormPos(x, y), 0);
  EXPECT_EQ(loose.GetCtrlByFormPos(0, 0), nullptr);
}

TEST_F(ControlTree, LaterChildLiesAbove) {
  auto* under = new PaintCtrl();
  under->SetSize(50, 50);
  auto* over = new PaintCtrl();
  over->SetSize(50, 50);
  form->AddInline(under);
  form->AddInline(over);
  EXPECT_EQ(form->GetInline()->GetCtrlByFormPos(5, 5), over);
}

TEST_F(ControlTree, SizeNeverNegative) {
  VLCtrl c;
  c.SetSize(-5, 7);
  float w, h;
  c.GetSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 7);
}

TEST_F(ControlTree, DetachingAnAncestorClearsFocusCaptureAndHover) {
  form->Show();
  auto* outer = new PaintCtrl();
  outer->SetSize(100, 50);
  auto* leaf = new PaintCtrl();
  leaf->SetSize(10, 10);
  outer->AddChild(leaf);
  form->AddInline(outer);
  vorntest::RunUntilIdle();
  leaf->SetFocus();
  EXPECT_EQ(form->GetFocusCtrl(), leaf);
  EXPECT_EQ(leaf->IsFocus(), 1);
  leaf->SetCapture();
  EXPECT_EQ(vorn::Internals::Capture(form), leaf);
  form->DelInline(outer);
  EXPECT_EQ(vorn::Internals::Focus(form), nullptr);
  EXPECT_EQ(vorn::Internals::Capture(form), nullptr);
  EXPECT_EQ(vorn::Internals::LastFocus(form), nullptr);
  delete outer;
}

TEST_F(ControlTree, DestroyingAnAttachedControlDetachesIt) {
  auto* a = new PaintCtrl();
  form->AddInline(a);
  a->SetFocus();
  delete a;
  EXPECT_EQ(form->GetInline()->GetChildCtrls(nullptr, 16), 0);
  EXPECT_EQ(vorn::Internals::Focus(form), nullptr);
}

TEST_F(ControlTree, FocusMovesWithNotices) {
  form->Show();
  vorntest::RunUntilIdle();
  std::string journal;
  auto* a = new PaintCtrl();
  auto* b = new PaintCtrl();
  a->name = "A";
  b->name = "B";
  a->journal = b->journal = &journal;
  form->AddInline(a);
  form->AddInline(b);
  a->SetFocus();
  b->SetFocus();
  b->SetFocus();
  EXPECT_EQ(journal, "A.setfocus A.killfocus B.setfocus ");
  b->KillFocus();
  EXPECT_EQ(vorn::Internals::LastFocus(form), b);
  EXPECT_EQ(form->GetFocusCtrl(), nullptr);
}

TEST_F(ControlTree, TimerWithoutFormOrTimer) {
  VLCtrl loose;
  EXPECT_EQ(loose.SetTimer(100), 0);
  EXPECT_EQ(loose.SetTimer(0), 0);
  EXPECT_EQ(loose.IsTimerKilled(), 1);
  auto* c = new VLCtrl();
  form->AddInline(c);
  EXPECT_EQ(c->SetTimer(0), 0) << "no timer runs";
  EXPECT_EQ(c->SetTimer(50), 1);
  EXPECT_EQ(c->IsTimerKilled(), 0);
  EXPECT_EQ(c->SetTimer(0), 1);
  EXPECT_EQ(c->IsTimerKilled(), 1);
}

// A control detached while its timer runs stops it with SetTimer(0), though
// the call reports 0 without an owner form; the tick no longer comes.
TEST_F(ControlTree, StoppingTheTimerOfADetachedControlKillsIt) {
  auto* c = new PaintCtrl();
  form->AddInline(c);
  form->Show();
  ASSERT_EQ(c->SetTimer(20), 1);
  ASSERT_TRUE(vorntest::RunUntil([](void* p) { return static_cast<PaintCtrl*>(p)->timers > 0; }, c));
  form->DelInline(c);
  EXPECT_EQ(c->SetTimer(0), 0);
  EXPECT_EQ(c->IsTimerKilled(), 1);
  // The window's timer is gone: attached again, the control hears no tick.
  form->AddInline(c);
  const int before = c->timers;
  auto* probe = new PaintCtrl();  // a second timer paces the wait
  form->AddInline(probe);
  ASSERT_EQ(probe->SetTimer(20), 1);
  ASSERT_TRUE(vorntest::RunUntil([](void* p) { return static_cast<PaintCtrl*>(p)->timers >= 5; }, probe));
  EXPECT_EQ(c->timers, before);
  probe->SetTimer(0);
}

// Destroying a form whose controls leave its subscriber set in their
// destructors (a subscribed control, a control that clears its children)
// reads only live state; AddressSanitizer reports the use after free this
// guards against.
TEST(FormTeardown, ControlsLeaveTheSubscriberSetBeforeItGoes) {
  vorntest::Prepare();
  auto* f = new VLForm(nullptr);
  f->SetSize(200, 100);
  auto* subscriber = new PaintCtrl();
  f->AddInline(subscriber);
  ASSERT_TRUE(f->RegEvent(subscriber));
  struct Clearing : VLCtrl {
    ~Clearing() override {
      VLCtrl* kid = nullptr;
      while (GetChildCtrls(&kid, 1) == 1) {
        DelChild(kid);
        delete kid;
      }
    }
  };
  auto* parent = new Clearing();
  f->AddInline(parent);
  parent->AddChild(new PaintCtrl());
  auto* other = new PaintCtrl();
  f->AddPopup(other);
  ASSERT_TRUE(f->RegEvent(other));
  delete f;
  vorntest::RunUntilIdle();
  EXPECT_FALSE(vorn::IsCtrlAlive(subscriber));
  EXPECT_FALSE(vorn::IsCtrlAlive(parent));
  EXPECT_FALSE(vorn::IsCtrlAlive(other));
}

// A subscribed control leaves the set when its subtree is detached and when
// it is destroyed, whichever form it subscribed to: left behind, its entry
// would hand its user messages to the next control made at its address.
TEST(FormTeardown, DetachedOrDestroyedSubscribersLeaveEverySet) {
  vorntest::Prepare();
  auto* f = new VLForm(nullptr);
  auto* other = new VLForm(nullptr);
  auto* root = new PaintCtrl();
  auto* child = new PaintCtrl();
  auto* grandchild = new PaintCtrl();
  f->AddInline(root);
  root->AddChild(child);
  child->AddChild(grandchild);
  ASSERT_TRUE(f->RegEvent(child));
  ASSERT_TRUE(f->RegEvent(grandchild));
  ASSERT_TRUE(other->RegEvent(grandchild));  // a control may follow another form's messages

  ASSERT_TRUE(root->DelChild(child));
  EXPECT_FALSE(vorn::Internals::Subscribed(f, child));
  EXPECT_FALSE(vorn::Internals::Subscribed(f, grandchild)) << "the detached subtree's grandchild stayed subscribed";
  EXPECT_TRUE(vorn::Internals::Subscribed(other, grandchild)) << "detaching from f leaves other's set alone";

  delete child;  // and with it the grandchild
  EXPECT_FALSE(vorn::Internals::Subscribed(other, grandchild)) << "a destroyed control stayed in another form's set";
  delete other;
  delete f;
}

// Whatever address a new control takes, it never receives a user message
// because a destroyed control at that address had subscribed.
TEST(FormTeardown, UserMessagesReachOnlyTheControlThatSubscribed) {
  vorntest::Prepare();
  struct Listener : VLCtrl {
    int got = 0;
    void OnUserMsg(unsigned int, uint64_t, uint64_t) override { ++got; }
  };
  auto* f = new VLForm(nullptr);
  auto* first = new Listener();
  f->AddInline(first);
  ASSERT_TRUE(f->RegEvent(first));
  delete first;
  // Reuse is what a build without AddressSanitizer does at once; here the
  // next few allocations of the same size stand in for it.
  std::vector<Listener*> later;
  for (int i = 0; i < 8; ++i) {
    later.push_back(new Listener());
    f->AddInline(later.back());
  }
  f->DoUserMsg(5000, 0, 0);
  for (Listener* l : later) EXPECT_EQ(l->got, 0);
  delete f;
}

}  // namespace
