// The drop-down box and the combo box on real forms: where the pop-up opens,
// the button and the focus watch, colour hand-over, the pop-up window's close
// request going through the box's close path, and the combo box's list.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Buttons.h"
#include "TestForms.h"
#include "korvane/vorn/VCDropDown.h"
#include "korvane/vorn/VCListCtrl.h"
#include "platform/window/Window.h"

namespace window = platform::window;

namespace {

struct Events : VCCallback {
  int shows = 0;
  std::vector<int> hides;  // cancelled flags
  VLCtrl* lastCtrl = nullptr;
  void OnShow(void*, VLCtrl* c) {
    ++shows;
    lastCtrl = c;
  }
  void OnHide(void*, VLCtrl* c, char cancelled) {
    hides.push_back(cancelled);
    lastCtrl = c;
  }
};

class Pane : public VCFrameCtrl {};

std::wstring TextOf(const VCEdit* e) {
  wchar_t buf[128];
  e->GetText(buf, 128);
  return buf;
}

bool Same(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class DropDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    // Size before position: a move queued with the old size would echo it
    // back against the new one (reported to the window layer).
    form->SetSize(300, 200);
    form->SetPos(40, 30);
    box = new VCDownBox();
    box->SetPos(20, 10);
    box->SetSize(120, 24);
    form->AddInline(box);
    other = new VCEdit();
    other->SetPos(20, 120);
    other->SetSize(100, 24);
    form->AddInline(other);
    pane = new Pane();
    pane->SetSize(80, 50);
    box->SetDownCtrl(pane);
    box->SetOnShowDown(&events, static_cast<VCOnShowDown>(&Events::OnShow));
    box->SetOnHideDown(&events, static_cast<VCOnHideDown>(&Events::OnHide));
    form->Show();
    box->SetFocus();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    delete box;
    delete other;
    delete form;
    delete pane;  // the caller's
    vorntest::RunUntilIdle();
  }
  void ClickButton() {
    float bx, by, bw, bh;
    box->GetButton()->GetPos(bx, by);
    box->GetButton()->GetSize(bw, bh);
    int x = int(20 + bx + bw / 2), y = int(10 + by + bh / 2);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
  }
  VLForm* form = nullptr;
  VCDownBox* box = nullptr;
  VCEdit* other = nullptr;
  Pane* pane = nullptr;
  Events events;
};

bool Closed(void* b) { return !static_cast<VCDownBox*>(b)->IsDown(); }

// Runs the loop for that long: what the desktop says of its windows' focus
// (mapped, unmapped, focused) comes in meanwhile, as late as it may.
void RunFor(int ms) {
  struct Wait {
    int64_t until;
  } wait{0};
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  wait.until = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + ms;
  vorntest::RunUntil(
      [](void* arg) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 >= static_cast<Wait*>(arg)->until;
      },
      &wait);
}

TEST_F(DropDownTest, OpensUnderTheBoxAtLeastAsWide) {
  struct Case {
    float paneW;
    VC_H_ALIGN align;
    int expectX;  // screen x of the pop-up
    unsigned expectW;
  } cases[] = {
      {80, VC_H_ALIGN_LEFT, 40 + 20, 120},          // narrower: as wide as the box
      {200, VC_H_ALIGN_LEFT, 40 + 20, 200},
      {200, VC_H_ALIGN_CENTER, 40 + 20 - 40, 200},
      {200, VC_H_ALIGN_RIGHT, 40 + 20 - 80, 200},  // right edges aligned
  };
  for (const Case& c : cases) {
    pane->SetSize(c.paneW, 50);
    box->SetDownAlign(c.align);
    box->ShowDown();
    vorntest::RunUntilIdle();
    int x, y;
    box->GetDownForm()->GetPos(x, y);
    unsigned w, h;
    box->GetDownForm()->GetSize(w, h);
    EXPECT_EQ(x, c.expectX) << c.paneW << " " << c.align;
    EXPECT_EQ(y, 30 + 10 + 24 + 1);  // the box's bottom plus 1
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, 50u);
    box->HideDown(1);
  }
}

TEST_F(DropDownTest, ShowDownKeepsTheFocusAndPressesTheButton) {
  box->ShowDown();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(box->IsDown());
  EXPECT_TRUE(box->GetDownForm()->IsShow());
  EXPECT_TRUE(box->IsFocus());
  EXPECT_TRUE(box->GetButton()->GetSwitchOn());
  EXPECT_EQ(events.shows, 1);
  EXPECT_EQ(events.lastCtrl, pane);
  vorntest::TypeText(form, L"ab");  // typing goes on in the box
  vorntest::RunUntilIdle();
  EXPECT_EQ(TextOf(box), L"ab");
  box->HideDown(0);
  EXPECT_FALSE(box->IsDown());
  EXPECT_FALSE(box->GetDownForm()->IsShow());
  EXPECT_FALSE(box->GetButton()->GetSwitchOn());
  EXPECT_EQ(events.hides, std::vector<int>{0});
}

TEST_F(DropDownTest, ButtonOpensIntoTheControlAndFocusLossCloses) {
  ClickButton();
  ASSERT_TRUE(box->IsDown());
  EXPECT_TRUE(pane->IsFocus());
  EXPECT_TRUE(box->GetButton()->GetSwitchOn());
  // Elsewhere: the other edit takes the focus; the 50 ms watch closes.
  other->SetFocus();
  ASSERT_TRUE(vorntest::RunUntil(Closed, box, 3000));
  EXPECT_EQ(events.hides, std::vector<int>{1});
  EXPECT_FALSE(box->GetButton()->GetSwitchOn());
  EXPECT_TRUE(box->IsTimerKilled());

  ClickButton();  // opens again
  ASSERT_TRUE(box->IsDown());
  ClickButton();  // and closes, cancelled, focus back to the box
  EXPECT_FALSE(box->IsDown());
  EXPECT_FALSE(box->GetButton()->GetSwitchOn());
  EXPECT_EQ(events.hides, (std::vector<int>{1, 1}));
  EXPECT_TRUE(box->IsFocus());
}

TEST_F(DropDownTest, FrameColourComesBackAfterClosing) {
  D3DCOLORVALUE before, pressed, during, after;
  box->GetFrameColor(before, VC_STATUS_NORMAL);
  box->GetFrameColor(pressed, VC_STATUS_DOWN);
  box->ShowDown();
  box->GetFrameColor(during, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(during, pressed));
  box->ShowDown();  // opening an open drop-down again
  box->HideDown(1);
  box->GetFrameColor(after, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(after, before));
  box->HideDown(1);  // closing a closed one gives nothing back twice
  box->GetFrameColor(after, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(after, before));
  D3DCOLORVALUE paneBack, boxBack;
  pane->GetBackColor(paneBack, VC_STATUS_HOVER);
  box->GetBackColor(boxBack, VC_STATUS_NORMAL);
  EXPECT_TRUE(Same(paneBack, boxBack));
}

// A drop-down whose control took the keyboard, closed by a pick (as a list
// does on a click or Enter in it), hands the keyboard back to the form of
// its box: the keys typed next, at once or once the desktop's late notices
// of the list window came in, reach the control the form had focused. On
// an X server without a window manager nobody else gives it back.
TEST_F(DropDownTest, APickThatClosesTheDropDownGivesTheKeyboardBackToTheForm) {
  // The form focuses its last focused control again when it gets the keyboard.
  form->SetFormStyle(2);
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "after the desktop's notices" : "at once");
    box->SetText(L"");
    ClickButton();
    ASSERT_TRUE(box->IsDown());
    ASSERT_TRUE(pane->IsFocus());
    ASSERT_FALSE(form->GetHwnd()->HasFocus());
    box->HideDown(0);
    EXPECT_TRUE(form->GetHwnd()->HasFocus());
    if (late) RunFor(500);
    EXPECT_TRUE(form->GetHwnd()->HasFocus());
    vorntest::TypeText(form, L"61220");
    vorntest::RunUntilIdle();
    EXPECT_TRUE(box->IsFocus());
    EXPECT_EQ(TextOf(box), L"61220");
  }
  // Closed after another form took the keyboard: that form keeps it.
  auto* elsewhere = new VLForm(nullptr);
  elsewhere->SetSize(60, 40);
  elsewhere->SetPos(400, 30);
  ClickButton();
  ASSERT_TRUE(box->IsDown());
  elsewhere->Show();
  vorntest::RunUntilIdle();
  ASSERT_TRUE(elsewhere->GetHwnd()->HasFocus());
  box->HideDown(0);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(elsewhere->GetHwnd()->HasFocus());
  EXPECT_FALSE(form->GetHwnd()->HasFocus());
  delete elsewhere;
}

// A close request to the pop-up window never deletes it: the box closes it,
// cancelled, and keeps the same form for the next opening.
TEST_F(DropDownTest, CloseRequestToThePopupGoesThroughTheBox) {
  D3DCOLORVALUE before, after;
  box->GetFrameColor(before, VC_STATUS_NORMAL);
  VLForm* popup = box->GetDownForm();
  ASSERT_NE(popup, nullptr);
  enum class Request { Desktop, CloseCall };
  int expectedHides = 0;
  for (Request request : {Request::Desktop, Request::CloseCall}) {
    SCOPED_TRACE(int(request));
    ClickButton();
    ASSERT_TRUE(box->IsDown());
    ASSERT_TRUE(popup->IsShow());
    if (request == Request::Desktop) {
      window::InputEvent e;
      e.kind = window::InputEvent::Kind::Close;
      e.window = popup->GetHwnd();
      window::InjectEvent(e);
    } else {
      popup->Close();
    }
    vorntest::RunUntilIdle();
    ++expectedHides;
    EXPECT_EQ(box->GetDownForm(), popup);
    EXPECT_FALSE(popup->IsShow());
    EXPECT_FALSE(box->IsDown());
    EXPECT_EQ(events.hides, std::vector<int>(size_t(expectedHides), 1));
    EXPECT_FALSE(box->GetButton()->GetSwitchOn());
    EXPECT_TRUE(box->IsTimerKilled());
    box->GetFrameColor(after, VC_STATUS_NORMAL);
    EXPECT_TRUE(Same(after, before));
    EXPECT_EQ(pane->GetOwnerForm(), popup);  // still hosted, on the same form
    EXPECT_EQ(box->GetDownCtrl(), pane);
  }

  // A close request to the closed drop-down changes nothing.
  popup->Close();
  vorntest::RunUntilIdle();
  EXPECT_EQ(box->GetDownForm(), popup);
  EXPECT_FALSE(box->IsDown());
  EXPECT_EQ(events.hides.size(), size_t(expectedHides));

  box->ShowDown();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(box->IsDown());
  EXPECT_TRUE(popup->IsShow());
  // TearDown destroys the box while it is open.
}

TEST_F(DropDownTest, BoxDestroyedOpenOrClosedFreesItsPopup) {
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    Pane hosted;
    hosted.SetSize(80, 50);
    auto* b = new VCDownBox();
    b->SetPos(20, 50);
    b->SetSize(120, 24);
    form->AddInline(b);
    b->SetDownCtrl(&hosted);
    b->SetFocus();
    b->ShowDown();
    vorntest::RunUntilIdle();
    ASSERT_TRUE(b->IsDown());
    VLForm* popup = b->GetDownForm();
    if (open) {
      popup->Close();  // still queued when the box goes
    } else {
      window::InputEvent e;
      e.kind = window::InputEvent::Kind::Close;
      e.window = popup->GetHwnd();
      window::InjectEvent(e);
      vorntest::RunUntilIdle();
      ASSERT_FALSE(b->IsDown());
      ASSERT_EQ(b->GetDownForm(), popup);
    }
    delete b;
    vorntest::RunUntilIdle();
    EXPECT_EQ(hosted.GetOwnerForm(), nullptr);  // the caller's control is detached, not freed
  }
}

TEST_F(DropDownTest, HidingTheButtonWidensTheText) {
  float w1, h1, w2, h2;
  box->GetPageSize(w1, h1);
  box->HideButton();
  box->SetSize(120, 25);
  box->GetPageSize(w2, h2);
  EXPECT_GT(w2, w1);
  EXPECT_FALSE(box->IsShowButton());
}

TEST_F(DropDownTest, NoControlMeansNoEvents) {
  box->SetDownCtrl(nullptr);
  EXPECT_EQ(pane->GetOwnerForm(), nullptr);
  box->ShowDown();
  EXPECT_FALSE(box->IsDown());
  box->HideDown(1);
  EXPECT_EQ(events.shows, 0);
  EXPECT_TRUE(events.hides.empty());
}

class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(300, 200);
    combo = new VCComboBox();
    combo->SetPos(10, 10);
    combo->SetSize(120, 24);
    form->AddInline(combo);
    for (const wchar_t* t : {L"IF2406", L"IF2409", L"IC2406", L"IH2406"}) combo->InsertString(99, t);
    form->Show();
    combo->SetFocus();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    delete combo;
    delete form;
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::RunUntilIdle();
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  VLForm* form = nullptr;
  VCComboBox* combo = nullptr;
};

TEST_F(ComboBoxTest, ListDefaultsAndOperations) {
  float w, h;
  combo->GetListSize(w, h);
  EXPECT_EQ(w, 75);
  EXPECT_EQ(h, 80);
  EXPECT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->FindIndex(L"IC2406"), 2);
  EXPECT_EQ(combo->LikeIndex(L"IH"), 3);
  wchar_t buf[16];
  EXPECT_EQ(combo->GetString(1, buf, 16), 6u);
  EXPECT_EQ(std::wstring(buf), L"IF2409");
  combo->DeleteString(0);
  EXPECT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetDownCtrl(), combo->GetList());
}

TEST_F(ComboBoxTest, ReadOnlyClicksToggleAndARowIsChosen) {
  combo->SetReadOnly(1);
  combo->SetText(L"IC2406");
  vorntest::MouseDown(form, 30, 20);
  vorntest::MouseUp(form, 30, 20);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(combo->IsDown());
  EXPECT_TRUE(combo->GetList()->IsSelected(2));  // the box's text is found and selected
  vorntest::MouseDown(form, 30, 20);
  vorntest::MouseUp(form, 30, 20);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(combo->IsDown());
  EXPECT_EQ(TextOf(combo), L"IC2406");  // cancelled: nothing taken

  vorntest::MouseDown(form, 30, 20);
  vorntest::MouseUp(form, 30, 20);
  vorntest::RunUntilIdle();
  ASSERT_TRUE(combo->IsDown());
  // Click the last row of the list in the pop-up, wherever the list scrolled it.
  VLForm* popup = combo->GetDownForm();
  float rh = combo->GetRowHeight();
  int y = int(2 + 3 * rh - combo->GetList()->GetScrollPos() + rh / 2);
  vorntest::MouseDown(popup, 10, y);
  vorntest::MouseUp(popup, 10, y);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(combo->IsDown());
  EXPECT_EQ(TextOf(combo), L"IH2406");
  EXPECT_TRUE(combo->IsFocus());
}

// The pop-up shows without taking the keyboard: on a real desktop, a list
// window that took the focus made the box lose it, and the box's 50 ms focus
// watch closed the list at once.
TEST_F(ComboBoxTest, EditableComboKeepsItsListOpenAndTheCaretInTheBox) {
  combo->ShowDown();
  ASSERT_TRUE(combo->IsDown());
  // Let the desktop map the list window and the focus watch run a few times.
  RunFor(300);
  EXPECT_TRUE(combo->IsDown());
  EXPECT_TRUE(combo->GetDownForm()->IsShow());
  EXPECT_EQ(combo->GetDownForm()->GetHwnd()->GetKind(), window::WindowKind::Popup);
  EXPECT_TRUE(form->GetHwnd()->HasFocus());
  EXPECT_EQ(form->GetFocusCtrl(), combo);
  vorntest::TypeText(form, L"IF");
  vorntest::RunUntilIdle();
  EXPECT_EQ(TextOf(combo), L"IF");
  EXPECT_TRUE(combo->IsDown());
}

TEST_F(ComboBoxTest, UpAndDownInTheBoxStepThroughTheRows) {
  combo->SetText(L"IF2406");
  combo->ShowDown();
  vorntest::RunUntilIdle();
  Key(VK_DOWN);
  EXPECT_EQ(TextOf(combo), L"IF2409");
  Key(VK_DOWN);
  EXPECT_EQ(TextOf(combo), L"IC2406");
  Key(VK_UP);
  EXPECT_EQ(TextOf(combo), L"IF2409");
  EXPECT_TRUE(combo->IsDown());  // taken without closing
  Key(VK_BACK);  // the edit's own keys do not run in a combo box
  EXPECT_EQ(TextOf(combo), L"IF2409");
}

TEST_F(ComboBoxTest, EnterAndEscInTheList) {
  combo->SetText(L"IF2409");
  struct Case {
    unsigned key;
    std::wstring expect;
  } cases[] = {{VK_ESCAPE, L"IF2409"}, {VK_RETURN, L"IF2406"}};
  for (const Case& c : cases) {
    combo->SetText(L"IF2409");
    float bx, by, bw, bh;
    combo->GetButton()->GetPos(bx, by);
    combo->GetButton()->GetSize(bw, bh);
    vorntest::MouseDown(form, int(10 + bx + bw / 2), int(10 + by + bh / 2));
    vorntest::MouseUp(form, int(10 + bx + bw / 2), int(10 + by + bh / 2));
    vorntest::RunUntilIdle();
    ASSERT_TRUE(combo->IsDown());
    ASSERT_TRUE(combo->GetList()->IsFocus());
    VLForm* popup = combo->GetDownForm();
    vorntest::KeyDown(popup, VK_UP);  // the list's own key: row 0
    vorntest::KeyUp(popup, VK_UP);
    vorntest::KeyDown(popup, c.key);
    vorntest::KeyUp(popup, c.key);
    vorntest::RunUntilIdle();
    EXPECT_FALSE(combo->IsDown());
    EXPECT_EQ(TextOf(combo), c.expect) << c.key;
    EXPECT_TRUE(combo->IsFocus());
  }
}

TEST_F(ComboBoxTest, ListTakesTheBoxColoursWhenOpening) {
  D3DCOLORVALUE sel{0.2f, 0.3f, 0.4f, 0.5f};
  combo->SetSelBackColor(sel);
  combo->ShowDown();
  D3DCOLORVALUE got;
  combo->GetList()->GetSelBackColor(got);
  EXPECT_FLOAT_EQ(got.a, 1);
  EXPECT_FLOAT_EQ(got.r, 0.2f);
  D3DCOLORVALUE text, listText;
  combo->GetTextColor(text, VC_STATUS_NORMAL);
  combo->GetList()->GetTextColor(listText, VC_STATUS_HOVER);
  EXPECT_TRUE(Same(text, listText));
  combo->HideDown(1);
}

}  // namespace
