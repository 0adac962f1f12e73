// Input routed from a form to its controls through the platform's real
// event path: hover order in the two layers, the popup layer taking every
// click, capture, the tab-stop key, Esc, characters, timers, user messages,
// close requests a form may refuse.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Internals.h"
#include "TestForms.h"

using vorntest::PaintCtrl;

namespace {

// Each test injects platform events into a shown form of 200 by 100 and runs the loop until idle
// before it checks what the controls recorded. Most use the fixture's form and PaintCtrl children,
// which write into one shared journal and keep counters of their own. Tests about closing or
// resizing make separate forms that note their destruction or their OnSize calls. Since handling
// happens in the loop, a check made before RunUntilIdle would see the state from before the event.
class FormInput : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 100);
    form->Show();
    // Handles whatever showing the form has queued before a test adds its controls.
    vorntest::RunUntilIdle();
  }
  // Controls still attached go with the form, so a test deletes only those it has detached.
  void TearDown() override {
    if (form) delete form;
  }
  // Every control added here writes to the same journal, which is what lets a test compare the
  // order of calls across controls.
  PaintCtrl* Add(VLCtrl* parent, const char* name, float x, float y, float w, float h) {
    auto* c = new PaintCtrl();
    c->name = name;
    c->journal = &journal;
    c->SetPos(x, y);
    c->SetSize(w, h);
    parent->AddChild(c);
    return c;
  }
  VLForm* form = nullptr;
  std::string journal;
};

TEST_F(FormInput, InlineHoverHearsTheNewControlFirst) {
  Add(form->GetInline(), "A", 0, 0, 50, 50);
  Add(form->GetInline(), "B", 60, 0, 50, 50);
  vorntest::MouseMove(form, 10, 10);
  vorntest::RunUntilIdle();
  // Drops the entries of entering A, so that only the crossing from A to B is compared.
  journal.clear();
  vorntest::MouseMove(form, 70, 10);
  vorntest::RunUntilIdle();
  // 70 lies in B, which spans 60 to 110. In this layer B hears the move and the cursor request
  // before A hears that it was left.
  EXPECT_EQ(journal, "B.move B.cursor A.leave ");
}

TEST_F(FormInput, PopupHoverHearsTheOldControlFirst) {
  // The layer has to be shown before it takes part in the hover.
  form->GetPopup()->Show();
  Add(form->GetPopup(), "A", 0, 0, 50, 50);
  Add(form->GetPopup(), "B", 60, 0, 50, 50);
  vorntest::MouseMove(form, 10, 10);
  vorntest::RunUntilIdle();
  journal.clear();
  vorntest::MouseMove(form, 70, 10);
  vorntest::RunUntilIdle();
  // The reverse of the inline order: A is left before B hears anything.
  EXPECT_EQ(journal, "A.leave B.move B.cursor ");
}

TEST_F(FormInput, AVisiblePopupLayerTakesEveryClick) {
  PaintCtrl* under = Add(form->GetInline(), "under", 0, 0, 200, 100);
  form->GetPopup()->Show();
  PaintCtrl* pop = Add(form->GetPopup(), "pop", 0, 0, 20, 20);
  // The point is inside under but outside the 20 by 20 pop. The click is swallowed, not passed
  // down to the inline layer.
  vorntest::MouseDown(form, 100, 50);
  vorntest::MouseUp(form, 100, 50);
  vorntest::RunUntilIdle();
  EXPECT_EQ(under->downs, 0);
  EXPECT_EQ(pop->downs, 0);
  vorntest::MouseDown(form, 5, 6);
  vorntest::RunUntilIdle();
  EXPECT_EQ(pop->downs, 1);
  EXPECT_EQ(pop->lastX, 5);
  EXPECT_EQ(pop->lastY, 6);
}

TEST_F(FormInput, LocalCoordinatesAndCapture) {
  PaintCtrl* a = Add(form->GetInline(), "A", 20, 10, 50, 50);
  PaintCtrl* b = Add(form->GetInline(), "B", 100, 10, 50, 50);
  vorntest::MouseMove(form, 25, 17);
  vorntest::RunUntilIdle();
  // Controls get positions relative to their own corner: 25 - 20 is 5 and 17 - 10 is 7.
  EXPECT_EQ(a->lastX, 5);
  EXPECT_EQ(a->lastY, 7);
  a->SetCapture();
  vorntest::MouseMove(form, 120, 20);
  vorntest::MouseUp(form, 120, 20);
  vorntest::RunUntilIdle();
  EXPECT_EQ(b->moves, 0) << "the capture control takes every mouse event";
  EXPECT_EQ(a->ups, 1);
  // 120 - 20 is 100, beyond A's width of 50: captured positions are not limited to the control's
  // bounds.
  EXPECT_EQ(a->lastX, 100);
  a->KillCapture();
  vorntest::MouseMove(form, 120, 20);
  vorntest::RunUntilIdle();
  // The first move B hears, as the earlier one at the same point went to A.
  EXPECT_EQ(b->moves, 1);
}

TEST_F(FormInput, TabStopKeyMovesAmongSiblings) {
  PaintCtrl* a = Add(form->GetInline(), "A", 0, 0, 10, 10);
  PaintCtrl* b = Add(form->GetInline(), "B", 20, 0, 10, 10);
  PaintCtrl* c = Add(form->GetInline(), "C", 40, 0, 10, 10);
  a->SetTabStop(1);
  c->SetTabStop(1);
  // B is no tab stop itself, yet the search starts from its place among the siblings.
  b->SetFocus();
  vorntest::KeyDown(form, VK_TAB);
  vorntest::KeyUp(form, VK_TAB);
  vorntest::RunUntilIdle();
  // C is the next tab stop after B.
  EXPECT_EQ(form->GetFocusCtrl(), c);
  vorntest::KeyDown(form, VK_TAB);
  vorntest::KeyUp(form, VK_TAB);
  vorntest::RunUntilIdle();
  // From the last sibling the search wraps round to A.
  EXPECT_EQ(form->GetFocusCtrl(), a);
  EXPECT_EQ(a->keys, 0) << "the tab-stop key does not reach the control";
  // An ordinary key shows that A does receive keys, so the zero above is due to Tab alone.
  vorntest::KeyDown(form, 'Q');
  vorntest::KeyUp(form, 'Q');
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->keys, 1);
  EXPECT_EQ(a->lastKey, uint64_t('Q'));
}

TEST_F(FormInput, CharactersFollowTheToolkitRules) {
  PaintCtrl* a = Add(form->GetInline(), "A", 0, 0, 10, 10);
  a->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(form, VK_RETURN);
  vorntest::KeyUp(form, VK_RETURN);
  vorntest::RunUntilIdle();
  // The Return key alone yields character 13; no text event was injected.
  EXPECT_EQ(a->chars, 1);
  EXPECT_EQ(a->lastChar, 13u);
  for (unsigned key : {VK_ESCAPE, VK_TAB, VK_BACK}) {
    vorntest::KeyDown(form, key);
    vorntest::KeyUp(form, key);
  }
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->chars, 1) << "Esc, Tab and Backspace type nothing";
  vorntest::TypeText(form, L"x");
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->chars, 2);
  EXPECT_EQ(a->lastChar, uint64_t(L'x'));
  // Ctrl goes down first and up last, so both the Return and the typed y fall while it is held and
  // the count stays at 2.
  vorntest::KeyDown(form, VK_CONTROL);
  vorntest::KeyDown(form, VK_RETURN);
  vorntest::TypeText(form, L"y");
  vorntest::KeyUp(form, VK_RETURN);
  vorntest::KeyUp(form, VK_CONTROL);
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->chars, 2) << "nothing is typed with Ctrl held";
}

// A form that notes its own destruction.
class NotingForm : public VLForm {
 public:
  // The flag belongs to the test and must outlive the form, whose destructor writes to it.
  explicit NotingForm(bool* gone) : VLForm(nullptr), gone_(gone) {}
  ~NotingForm() override { *gone_ = true; }
  unsigned sizes = 0;

 protected:
  void OnSize(unsigned int, unsigned int) override { ++sizes; }

 private:
  bool* gone_;
};

TEST_F(FormInput, EscClosesOnlyWithStyleBit0) {
  bool gone = false;
  auto* f = new NotingForm(&gone);
  f->SetSize(50, 50);
  f->Show();
  auto* c = new PaintCtrl();
  c->SetSize(10, 10);
  f->AddInline(c);
  c->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(f, VK_ESCAPE);
  vorntest::KeyUp(f, VK_ESCAPE);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(gone);
  // With style 0 Esc is a plain key and reaches the focused control.
  EXPECT_EQ(c->keys, 1);
  // Bit 0 makes the same key close the form. The loop then deletes it, so this test has no delete
  // of its own.
  f->SetFormStyle(1);
  vorntest::KeyDown(f, VK_ESCAPE);
  vorntest::KeyUp(f, VK_ESCAPE);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(gone);
}

// A form that answers close requests as told and counts them.
class AnsweringForm : public NotingForm {
 public:
  // Zero refuses the close and any other answer allows it.
  AnsweringForm(bool* gone, char answer) : NotingForm(gone), answer_(answer) {}
  int queries = 0;
  char OnCloseQuery() override {
    ++queries;
    return answer_;
  }

 private:
  char answer_;
};

// Three ways of asking, each with both answers, must lead to the same result: the form is deleted
// exactly when the answer is not zero.
TEST_F(FormInput, CloseQueryDecidesWhetherTheFormIsDeleted) {
  enum class Request { Desktop, CloseCall, Esc };
  struct Case {
    Request request;
    char answer;
  } cases[] = {{Request::Desktop, 0}, {Request::Desktop, 1}, {Request::CloseCall, 0},
               {Request::CloseCall, 1}, {Request::Esc, 0},     {Request::Esc, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.request) << " answer " << int(c.answer));
    bool gone = false;
    auto* f = new AnsweringForm(&gone, c.answer);
    f->SetSize(50, 50);
    // Needed for the Esc cases, which would otherwise send no close request.
    f->SetFormStyle(1);
    f->Show();
    vorntest::RunUntilIdle();
    // The event goes to the window itself, so the request starts at the platform and not in a call
    // on the form.
    if (c.request == Request::Desktop) {
      platform::window::InputEvent e;
      e.kind = platform::window::InputEvent::Kind::Close;
      e.window = f->GetHwnd();
      platform::window::InjectEvent(e);
    } else if (c.request == Request::CloseCall) {
      f->Close();
    } else {
      vorntest::KeyDown(f, VK_ESCAPE);
      vorntest::KeyUp(f, VK_ESCAPE);
    }
    vorntest::RunUntilIdle();
    EXPECT_EQ(gone, c.answer != 0);
    // After an accepted close f points to a deleted form and must not be touched.
    if (gone) continue;
    // Refused: the form and its window still work and it is deleted by its owner.
    EXPECT_EQ(f->queries, 1);
    f->Show();
    vorntest::RunUntilIdle();
    EXPECT_TRUE(f->IsShow());
    // A refusal binds only close requests; the owner can still delete the form.
    delete f;
    EXPECT_TRUE(gone);
  }
}

TEST_F(FormInput, SizeAndStyleSettings) {
  bool gone = false;
  auto* f = new NotingForm(&gone);
  f->SetSize(80, 40);
  // OnSize is called for a form that has not been shown yet.
  EXPECT_EQ(f->sizes, 1u);
  f->SetSize(80, 40);
  EXPECT_EQ(f->sizes, 1u) << "the present size calls no OnSize";
  EXPECT_EQ(f->SetAutoFocus(1), 1);
  EXPECT_EQ(f->GetFormStyle(), 0);
  unsigned w = 0, h = 0;
  f->GetSize(w, h);
  // The size reads back in the units it was set in.
  EXPECT_EQ(w, 80u);
  EXPECT_EQ(h, 40u);
  delete f;
  EXPECT_TRUE(gone);
}

TEST_F(FormInput, SubscribersHearUserMessagesOnce) {
  PaintCtrl* a = Add(form->GetInline(), "A", 0, 0, 10, 10);
  EXPECT_TRUE(form->RegEvent(a));
  // Registering again succeeds but adds no second entry, so the message below arrives once.
  EXPECT_TRUE(form->RegEvent(a));
  form->PostUserMsg(2048, 1, 2);
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->userMsgs, 1);
  EXPECT_TRUE(form->UnregEvent(a));
  // The first removal took the only entry, so a second finds nothing and reports false.
  EXPECT_FALSE(form->UnregEvent(a));
  form->PostUserMsg(2048, 1, 2);
  vorntest::RunUntilIdle();
  EXPECT_EQ(a->userMsgs, 1);
}

TEST_F(FormInput, TimersTickOnTheUiThread) {
  PaintCtrl* a = Add(form->GetInline(), "A", 0, 0, 10, 10);
  // Static, so that the lambda can write to it without a capture.
  static std::thread::id tickThread;
  a->onTimer = [](PaintCtrl* c) {
    tickThread = std::this_thread::get_id();
    // The timer is stopped from inside its own tick.
    if (c->timers >= 3) c->SetTimer(0);
  };
  ASSERT_EQ(a->SetTimer(10), 1);
  ASSERT_TRUE(vorntest::RunUntil([](void* p) { return static_cast<PaintCtrl*>(p)->timers >= 3; }, a));
  // RunUntil drives the loop on the test's thread, so the ticks must carry that thread's id.
  EXPECT_EQ(tickThread, std::this_thread::get_id());
  EXPECT_EQ(a->IsTimerKilled(), 1);
}

TEST_F(FormInput, TimerOfADestroyedControlStops) {
  PaintCtrl* a = Add(form->GetInline(), "A", 0, 0, 10, 10);
  ASSERT_EQ(a->SetTimer(10), 1);
  // Detached before it is deleted, while its timer has not been stopped.
  form->DelInline(a);
  delete a;
  PaintCtrl* b = Add(form->GetInline(), "B", 0, 0, 10, 10);
  // Whatever is made at the same address next gets no stray ticks.
  vorntest::RunUntil([](void*) { return false; }, nullptr, 60);
  EXPECT_EQ(b->timers, 0);
}

// The key-down and mouse-down hooks see the message before the form: they
// may change it, or consume it (non-zero).
namespace hooks {
// The hooks are plain functions with no object to hold state, so their counters and settings are
// globals that the test sets before use.
int keys = 0, downs = 0;
bool consume = false;
int moveToX = -1;  // client pixels the mouse hook moves a press to
char KeyHook(platform::window::Message& m) {
  ++keys;
  // The message is changed in place, and later handling sees the new key.
  if (m.wParam == 'A') m.wParam = 'B';
  return consume ? 1 : 0;
}
char MouseHook(platform::window::Message& m) {
  ++downs;
  // Only x is replaced; a negative moveToX leaves the press where it was.
  if (moveToX >= 0) m.pt.x = moveToX;
  return consume ? 1 : 0;
}
}  // namespace hooks

TEST_F(FormInput, KeyDownAndMouseDownHooksSeeMessagesFirst) {
  PaintCtrl* left = Add(form->GetInline(), "left", 0, 0, 100, 100);
  PaintCtrl* right = Add(form->GetInline(), "right", 100, 0, 100, 100);
  left->SetFocus();
  vorntest::RunUntilIdle();
  hooks::keys = hooks::downs = 0;
  hooks::consume = false;
  SetKeyDownHook(&hooks::KeyHook);
  SetMouseDownHook(&hooks::MouseHook);
  vorntest::KeyDown(form, 'A');
  vorntest::KeyUp(form, 'A');
  vorntest::RunUntilIdle();
  EXPECT_EQ(hooks::keys, 1);
  EXPECT_EQ(left->keys, 1);
  EXPECT_EQ(left->lastKey, uint64_t('B')) << "the hook changed the key";

  // Hooks see pixels, hence the scaling: at scale 1.25 this gives 187, about 149.6 in form units.
  // That is inside right, which begins at 100, while the injected press at 10 would hit left.
  hooks::moveToX = int(150 * vorn::ScaleX());
  vorntest::MouseDown(form, 10, 10);
  vorntest::MouseUp(form, 10, 10);
  vorntest::RunUntilIdle();
  EXPECT_EQ(hooks::downs, 1);
  EXPECT_EQ(left->downs, 0);
  EXPECT_EQ(right->downs, 1) << "the press goes where the hook moved it";
  // Back to no move, so the next presses aim at left and its count shows whether they were
  // consumed.
  hooks::moveToX = -1;

  hooks::consume = true;
  vorntest::KeyDown(form, 'C');
  vorntest::MouseDown(form, 10, 10);
  vorntest::MouseUp(form, 10, 10);
  vorntest::RunUntilIdle();
  // The hooks still run and count when they consume a message; only the control's counters stand
  // still.
  EXPECT_EQ(hooks::keys, 2);
  EXPECT_EQ(hooks::downs, 2);
  EXPECT_EQ(left->keys, 1) << "consumed by the hook";
  EXPECT_EQ(left->downs, 0);

  // The hooks are set outside any form, so they are taken out here and do not reach into later
  // tests.
  SetKeyDownHook(nullptr);
  SetMouseDownHook(nullptr);
  vorntest::KeyDown(form, 'C');
  vorntest::MouseDown(form, 10, 10);
  vorntest::MouseUp(form, 10, 10);
  vorntest::RunUntilIdle();
  EXPECT_EQ(hooks::keys, 2);
  // One key from the first round and this one; the consumed key between them never counted.
  EXPECT_EQ(left->keys, 2);
  EXPECT_EQ(left->downs, 1);
}

// Maximising fills the work area of the form's monitor and tells OnSize;
// restoring gives the size back.
class SizedForm : public VLForm {
 public:
  SizedForm() : VLForm(nullptr) {}
  std::vector<std::pair<unsigned, unsigned>> sizes;

 protected:
  // Keeps every size in order, so a test can look at the last one and allow for steps on the way.
  void OnSize(unsigned int w, unsigned int h) override { sizes.push_back({w, h}); }
};

TEST_F(FormInput, ShowMaxFillsTheWorkAreaAndShowRestoreGivesTheSizeBack) {
  auto* f = new SizedForm();
  f->SetSize(300, 200);
  f->SetPos(50, 40);
  f->Show();
  vorntest::RunUntilIdle();
  // Forgets the sizes reported while setting up, so that the check after ShowMax cannot pass on an
  // old entry.
  f->sizes.clear();
  f->ShowMax();
  vorntest::RunUntilIdle();
  EXPECT_EQ(f->IsMax(), 1);
  auto monitors = platform::window::GetMonitors();
  ASSERT_FALSE(monitors.empty());
  const RECT work = monitors[0].work;
  unsigned w = 0, h = 0;
  f->GetSize(w, h);
  // The work area is in pixels and the form's size in DIPs, with fractions cut off: 1920 pixels at
  // scale 1.5 are 1280.
  EXPECT_EQ(w, unsigned((work.right - work.left) / vorn::ScaleX()));
  EXPECT_EQ(h, unsigned((work.bottom - work.top) / vorn::ScaleY()));
  ASSERT_FALSE(f->sizes.empty());
  // The last OnSize must agree with GetSize.
  EXPECT_EQ(f->sizes.back(), std::make_pair(w, h));
  f->ShowRestore();
  vorntest::RunUntilIdle();
  EXPECT_EQ(f->IsMax(), 0);
  f->GetSize(w, h);
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
  EXPECT_EQ(f->sizes.back(), std::make_pair(300u, 200u));
  // The position set before maximising must come back along with the size.
  int x = 0, y = 0;
  f->GetPos(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 40);
  delete f;
}

// ShowTop: without flags 1 and 2 the form leaves the keyboard focus where it
// is; flag 1 or 2 activates it. Flag 4 keeps its task-bar button, so it is a
// top level whether activated or not; without flag 4 it is a tool window when
// activated and a pop-up when not.
TEST_F(FormInput, ShowTopFlagsChooseTheKindAndActivation) {
  namespace pw = platform::window;
  struct Case {
    char flags;
    pw::WindowKind kind;
    bool takesFocus;
  } cases[] = {
      {0, pw::WindowKind::Popup, false},    {4, pw::WindowKind::TopLevel, false},
      {1, pw::WindowKind::Tool, true},      {2, pw::WindowKind::Tool, true},
      {1 | 4, pw::WindowKind::TopLevel, true},
  };
  for (const Case& c : cases) {
    form->Show();
    vorntest::RunUntilIdle();
    // The base for the checks below: only if form starts with the focus can they tell whether top
    // took it.
    ASSERT_TRUE(form->GetHwnd()->HasFocus());
    auto* top = new VLForm(form);
    top->SetSize(40, 30);
    top->ShowTop(c.flags, form);
    vorntest::RunUntilIdle();
    EXPECT_EQ(top->IsShow(), 1) << int(c.flags);
    EXPECT_TRUE(top->GetHwnd()->IsVisible()) << int(c.flags);
    EXPECT_EQ(top->GetHwnd()->GetKind(), c.kind) << int(c.flags);
    // SDL's X11 backend gives the keyboard to every top level it maps: there
    // only a pop-up is sure to leave it where it was.
    const bool desktopDecides = c.kind == pw::WindowKind::TopLevel && !c.takesFocus && pw::VideoDriver() == "x11";
    if (!desktopDecides) {
      EXPECT_EQ(top->GetHwnd()->HasFocus(), c.takesFocus) << int(c.flags);
      // The focus is in exactly one of the two windows, so form keeps it just when top does not
      // take it.
      EXPECT_EQ(form->GetHwnd()->HasFocus(), !c.takesFocus) << int(c.flags);
    }
    // Removed and drained in each round, so the next case starts without this window.
    delete top;
    vorntest::RunUntilIdle();
  }
}

}  // namespace
