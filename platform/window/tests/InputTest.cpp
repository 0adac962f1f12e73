// Synthetic input through the same translation as desktop input: virtual-key
// codes, key-message bits, left/right modifiers, characters, input-method
// composition, mouse buttons and wheel, capture, hover leave, focus routing.
#include <algorithm>
#include <thread>

#include "WindowFixture.h"

namespace platform::window {
namespace {

class InputTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    w_ = Make(100, 100, 300, 200);
    w_->Show(SW_SHOW);
    Drain();
  }
  void Key(unsigned vk, bool down, bool extended = false, bool repeat = false) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.window = w_;
    e.vkey = vk;
    e.extended = extended;
    e.repeat = repeat;
    InjectEvent(e);
  }
  void Text(const std::wstring& text, InputEvent::Kind kind = InputEvent::Kind::Text, int cursor = 0) {
    InputEvent e;
    e.kind = kind;
    e.window = w_;
    e.text = text;
    e.cursor = cursor;
    InjectEvent(e);
  }
  void Mouse(InputEvent::Kind kind, int x, int y, int button = 1, int clicks = 1, Window* on = nullptr) {
    InputEvent e;
    e.kind = kind;
    e.window = on ? on : w_;
    e.x = x;
    e.y = y;
    e.button = button;
    e.clicks = clicks;
    InjectEvent(e);
  }
  Window* w_ = nullptr;
};

TEST_F(InputTest, KeysBecomeVirtualKeysWithWindowsBits) {
  struct Case {
    unsigned vk;
    bool extended;
    unsigned scan;
    bool wantChar;
  } cases[] = {
      {'A', false, 0x1E, false},       {'7', false, 0x08, false},        {VK_F5, false, 0x3F, false},
      {VK_LEFT, true, 0x4B, false},    {VK_DELETE, true, 0x53, false},   {VK_ESCAPE, false, 0x01, false},
      {VK_BACK, false, 0x0E, false},   {VK_TAB, false, 0x0F, false},     {VK_RETURN, false, 0x1C, true},
      {VK_RETURN, true, 0x1C, true},   {VK_NUMPAD7, false, 0x47, false}, {VK_OEM_COMMA, false, 0x33, false},
  };
  for (const Case& c : cases) {
    Key(c.vk, true, c.extended);
    Key(c.vk, false, c.extended);
    auto msgs = Drain();
    auto keys = Only(msgs, {WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 2u) << c.vk;
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[0].window, w_);
    EXPECT_EQ(keys[0].wParam, c.vk);
    const uint64_t lp = static_cast<uint64_t>(keys[0].lParam);
    EXPECT_EQ(lp & 0xFFFF, 1u);
    EXPECT_EQ((lp >> 16) & 0xFF, c.scan) << c.vk;
    EXPECT_EQ((lp >> 24) & 1, c.extended ? 1u : 0u) << c.vk;
    EXPECT_EQ(lp >> 31, 0u);
    const uint64_t up = static_cast<uint64_t>(keys[1].lParam);
    EXPECT_EQ(keys[1].message, WM_KEYUP);
    EXPECT_EQ((up >> 30) & 3, 3u);
    auto chars = Only(msgs, {WM_CHAR});
    EXPECT_EQ(chars.size(), c.wantChar ? 1u : 0u) << c.vk;
    if (c.wantChar) {
      EXPECT_EQ(chars[0].wParam, 13u);
    }
  }
  Key('B', true, false, true);
  auto rep = Only(Drain(), {WM_KEYDOWN});
  ASSERT_EQ(rep.size(), 1u);
  EXPECT_EQ((static_cast<uint64_t>(rep[0].lParam) >> 30) & 1, 1u);  // previously down
  Key('B', false);
  Drain();
}

TEST_F(InputTest, LeftAndRightModifiersAreTrackedApart) {
  Key(VK_LCONTROL, true);
  auto msgs = Only(Drain(), {WM_KEYDOWN});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wParam, VK_CONTROL);
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(IsKeyDown(VK_LCONTROL));
  EXPECT_FALSE(IsKeyDown(VK_RCONTROL));
  EXPECT_EQ(GetMouseKeyFlags() & MK_CONTROL, MK_CONTROL);
  Key(VK_RCONTROL, true, true);
  Key(VK_LCONTROL, false);
  Drain();
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));  // the right one is still down
  Key(VK_RCONTROL, false, true);
  Drain();
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));

  Key(VK_RSHIFT, true);
  Drain();
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  EXPECT_TRUE(IsKeyDown(VK_RSHIFT));
  EXPECT_FALSE(IsKeyDown(VK_LSHIFT));
  EXPECT_EQ(GetMouseKeyFlags() & MK_SHIFT, MK_SHIFT);
  Key(VK_RSHIFT, false);
  Drain();
}

TEST_F(InputTest, AltMakesSystemKeysAndCtrlBlocksCharacters) {
  Key(VK_RMENU, true, true);
  Key('F', true);
  auto msgs = Drain();
  auto sys = Only(msgs, {WM_SYSKEYDOWN});
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, VK_MENU);
  EXPECT_EQ((static_cast<uint64_t>(sys[0].lParam) >> 24) & 1, 1u);
  EXPECT_EQ(sys[1].wParam, static_cast<uint64_t>('F'));
  EXPECT_EQ((static_cast<uint64_t>(sys[1].lParam) >> 29) & 1, 1u);
  Key('F', false);
  Key(VK_RMENU, false, true);
  EXPECT_EQ(Only(Drain(), {WM_SYSKEYUP}).size(), 2u);

  Key(VK_F10, true);
  EXPECT_EQ(Only(Drain(), {WM_SYSKEYDOWN}).size(), 1u);
  Key(VK_F10, false);

  Key(VK_LCONTROL, true);
  Text(L"a");
  Key(VK_RETURN, true);
  msgs = Drain();
  EXPECT_EQ(Count(msgs, WM_CHAR), 0);
  Key(VK_RETURN, false);
  Key(VK_LCONTROL, false);
  Text(L"a");
  msgs = Drain();
  ASSERT_EQ(Count(msgs, WM_CHAR), 1);
}

TEST_F(InputTest, TextArrivesAsCharactersInOrder) {
  const std::wstring text = L"价格a\U00020BB7一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";  // more than one event's worth
  Text(text);
  auto chars = Only(Drain(), {WM_CHAR});
  ASSERT_EQ(chars.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(chars[i].wParam, static_cast<uint64_t>(text[i])) << i;
}

TEST_F(InputTest, CompositionThenCommit) {
  Text(L"jia", InputEvent::Kind::Composition, 3);
  Text(L"jiage", InputEvent::Kind::Composition, 5);
  Text(L"价格");
  auto msgs = Only(Drain(), {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR});
  ASSERT_EQ(msgs.size(), 6u);
  EXPECT_EQ(msgs[0].message, WM_IME_STARTCOMPOSITION);
  EXPECT_EQ(msgs[1].message, WM_IME_COMPOSITION);
  EXPECT_EQ(msgs[1].text, L"jia");
  EXPECT_EQ(msgs[1].wParam, 3u);
  EXPECT_EQ(msgs[2].text, L"jiage");
  EXPECT_EQ(msgs[3].message, WM_IME_ENDCOMPOSITION);
  EXPECT_EQ(msgs[4].wParam, static_cast<uint64_t>(L'价'));
  EXPECT_EQ(msgs[5].wParam, static_cast<uint64_t>(L'格'));

  // With the input method closed for the window, only committed text shows.
  w_->SetImeOpen(false);
  Text(L"jia", InputEvent::Kind::Composition, 3);
  Text(L"价");
  msgs = Drain();
  EXPECT_EQ(Count(msgs, WM_IME_STARTCOMPOSITION) + Count(msgs, WM_IME_COMPOSITION), 0);
  EXPECT_EQ(Count(msgs, WM_CHAR), 1);
}

TEST_F(InputTest, MouseButtonsWheelAndDoubleClicks) {
  Mouse(InputEvent::Kind::MouseMove, 10, 20);
  Mouse(InputEvent::Kind::MouseDown, 10, 20, 1);
  Mouse(InputEvent::Kind::MouseUp, 10, 20, 1);
  Mouse(InputEvent::Kind::MouseDown, 11, 20, 1, 2);
  Mouse(InputEvent::Kind::MouseUp, 11, 20, 1, 2);
  Mouse(InputEvent::Kind::MouseDown, 12, 21, 2);
  Mouse(InputEvent::Kind::MouseUp, 12, 21, 2);
  auto msgs = Drain();
  const unsigned expect[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                             WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
  ASSERT_EQ(msgs.size(), std::size(expect));
  for (size_t i = 0; i < msgs.size(); ++i) EXPECT_EQ(msgs[i].message, expect[i]) << i;
  EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), 20);
  EXPECT_EQ(msgs[0].pt.x, 10);
  EXPECT_EQ(msgs[1].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(msgs[2].wParam & MK_LBUTTON, 0u);
  EXPECT_EQ(msgs[5].wParam & MK_RBUTTON, MK_RBUTTON);

  InputEvent wheel;
  wheel.kind = InputEvent::Kind::MouseWheel;
  wheel.window = w_;
  wheel.wheelY = 1;
  InjectEvent(wheel);
  wheel.wheelY = -2;
  InjectEvent(wheel);
  auto wheels = Only(Drain(), {WM_MOUSEWHEEL});
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -240);
  EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 112);  // screen: window at 100 + 12
}

TEST_F(InputTest, CaptureRoutesMouseToTheCapturingWindow) {
  Window* other = Make(500, 100, 100, 100, WindowKind::Tool);
  other->Show(SW_SHOWNA);
  Drain();
  w_->SetCapture();
  EXPECT_EQ(GetCaptureWindow(), w_);
  Mouse(InputEvent::Kind::MouseMove, 10, 10, 1, 1, other);
  auto msgs = Only(Drain(), {WM_MOUSEMOVE});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, w_);
  EXPECT_EQ(msgs[0].pt.x, 410);  // 500 + 10 - 100
  ReleaseCapture();
  Mouse(InputEvent::Kind::MouseMove, 10, 10, 1, 1, other);
  msgs = Only(Drain(), {WM_MOUSEMOVE});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, other);
  EXPECT_EQ(msgs[0].pt.x, 10);
}

TEST_F(InputTest, MouseLeaveOnlyWhileTracked) {
  w_->TrackMouseLeave();  // the pointer is not inside: told at once
  EXPECT_EQ(Count(Drain(), WM_MOUSELEAVE, w_), 1);
  Mouse(InputEvent::Kind::MouseMove, 5, 5);
  Drain();
  w_->TrackMouseLeave();
  EXPECT_EQ(Count(Drain(), WM_MOUSELEAVE), 0);
  Mouse(InputEvent::Kind::MouseLeave, 0, 0);
  EXPECT_EQ(Count(Drain(), WM_MOUSELEAVE, w_), 1);
  Mouse(InputEvent::Kind::MouseMove, 5, 5);
  Mouse(InputEvent::Kind::MouseLeave, 0, 0);  // not tracked any more
  EXPECT_EQ(Count(Drain(), WM_MOUSELEAVE), 0);
}

TEST_F(InputTest, KeysGoToTheFocusWindowAndDisabledWindowsHearNothing) {
  Window* popup = Make(120, 120, 50, 50, WindowKind::Popup, w_);
  popup->Show(SW_SHOWNA);
  EXPECT_TRUE(w_->HasFocus());  // a pop-up shown does not take the focus
  popup->SetFocus();
  auto msgs = Drain();
  EXPECT_EQ(Count(msgs, WM_KILLFOCUS, w_), 1);
  EXPECT_EQ(Count(msgs, WM_SETFOCUS, popup), 1);
  EXPECT_EQ(GetActiveWindow(), w_);
  Key('X', true);  // the desktop names the top level; the focus decides
  msgs = Only(Drain(), {WM_KEYDOWN});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, popup);
  Key('X', false);

  // Losing the desktop focus on the top level takes it from its pop-up too.
  InputEvent lost;
  lost.kind = InputEvent::Kind::FocusLost;
  lost.window = w_;
  InjectEvent(lost);
  EXPECT_EQ(Count(Drain(), WM_KILLFOCUS, popup), 1);
  EXPECT_EQ(GetFocusWindow(), nullptr);

  w_->SetFocus();
  w_->Enable(false);
  Drain();
  Key('Y', true);
  Key('Y', false);
  Mouse(InputEvent::Kind::MouseDown, 5, 5);
  Mouse(InputEvent::Kind::MouseUp, 5, 5);
  InputEvent close;
  close.kind = InputEvent::Kind::Close;
  close.window = w_;
  InjectEvent(close);
  msgs = Drain();
  EXPECT_TRUE(msgs.empty());
  for (const Message& m : msgs) ADD_FAILURE() << "unexpected message 0x" << std::hex << m.message;
  EXPECT_FALSE(IsKeyDown('Y'));  // the key state still follows the keyboard
  w_->Enable(true);
  InjectEvent(close);
  msgs = Only(Drain(), {WM_SYSCOMMAND});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wParam, SC_CLOSE);
}

// A window that is not shown (a main window held back behind a modal login
// window, a form built before it appears) asking for the focus leaves the
// keyboard with the shown window it is on: what the user types there keeps
// arriving there. Shown, that window takes the focus as usual.
TEST_F(InputTest, AHiddenWindowAskingForTheFocusLeavesTheTypingWindowItsKeys) {
  Window* hidden = Make(50, 50, 200, 150);
  ASSERT_TRUE(w_->HasFocus());
  Drain();
  Text(L"sim");
  hidden->SetFocus();  // between two characters the user typed
  Text(L"123");
  auto msgs = Drain();
  EXPECT_TRUE(w_->HasFocus());
  EXPECT_EQ(Count(msgs, WM_KILLFOCUS, w_), 0);
  EXPECT_EQ(Count(msgs, WM_SETFOCUS, hidden), 0);
  std::wstring typed;
  for (const Message& m : Only(msgs, {WM_CHAR})) {
    EXPECT_EQ(m.window, w_);
    typed += static_cast<wchar_t>(m.wParam);
  }
  EXPECT_EQ(typed, L"sim123");

  hidden->Show(SW_SHOW);
  msgs = Drain();
  EXPECT_TRUE(hidden->HasFocus());
  EXPECT_EQ(Count(msgs, WM_KILLFOCUS, w_), 1);
  EXPECT_EQ(Count(msgs, WM_SETFOCUS, hidden), 1);
  hidden->Show(SW_HIDE);
  w_->SetFocus();
  Drain();
}

// A window shown without taking the keyboard (a drop-down list or tip over
// the form typed into, a form shown without activation) and gone again
// leaves the typing window its keys: on an X server without a window
// manager, mapping a window would hand it the desktop's input focus, and
// once it went nobody would hold the keys.
TEST_F(InputTest, AWindowShownWithoutTheKeyboardAndGoneLeavesTheTypingWindowItsKeys) {
  struct Case {
    const char* name;
    WindowKind kind;
  };
  for (const Case& c : {Case{"drop-down", WindowKind::Popup}, Case{"tip", WindowKind::Tooltip},
                        Case{"form shown without activation", WindowKind::TopLevel}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(w_->HasFocus());
    Window* quiet = Make(150, 150, 80, 60, c.kind, w_);
    quiet->Show(SW_SHOWNA);
    Drain();
    EXPECT_TRUE(w_->HasFocus()) << "shown";
    windows_.erase(std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p.get() == quiet; }));
    // What the desktop said of its focus until now is read in (a round trip).
    (void)w_->IsCovered();
    Drain();
    Text(L"cu2309");
    std::wstring typed;
    for (const Message& m : Only(Drain(), {WM_CHAR})) {
      EXPECT_EQ(m.window, w_);
      typed += static_cast<wchar_t>(m.wParam);
    }
    EXPECT_EQ(typed, L"cu2309");
    EXPECT_TRUE(w_->HasFocus()) << "gone";
    w_->SetFocus();
    Drain();
  }
}

TEST_F(InputTest, InjectionFromAnotherThreadWakesTheWait) {
  std::thread injector([this] {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.window = w_;
    e.text = L"z";
    InjectEvent(e);
  });
  Message m;
  bool got = false;
  for (int i = 0; i < 100 && !got; ++i) {
    ASSERT_NE(WaitMessage(5000), WaitResult::Timeout);
    while (PeekMessage(m))
      if (m.message == WM_CHAR) got = m.wParam == L'z';
  }
  injector.join();
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace platform::window
