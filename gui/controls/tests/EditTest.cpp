// The edit box on a real form, driven through the window layer's synthetic
// input: a table of editing and movement cases, text rules (length, case,
// lines, password), the clipboard, the mouse, focus with the input method,
// scrolling, and the drawn tip text, selection and caret.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCEdit.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace window = platform::window;
namespace gfx = platform::gfx;

namespace {

// One bit for each modifier, so a table row can OR them together and Do can test each with &:
// kShift | kCtrl is 3, which presses both.
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;

// Exposes the panel's shown text and layout.
class Edit : public VCEdit {
 public:
  // Reads through the panel's GetText, bypassing VCEdit's own. With a password character set this
  // gives the stars on screen, while EditTextOf still gives the real text.
  std::wstring Shown() const {
    wchar_t buf[256];
    VCPanel::GetText(buf, 256);
    return buf;
  }
  using VCPanel::GetTxtLayout;
  using VCPanel::GetPagePos;
};

// Reads through VCEdit, so it returns the stored text even when the box masks it; compare with
// Edit::Shown.
std::wstring EditTextOf(const VCEdit* e) {
  wchar_t buf[512];
  e->GetText(buf, 512);
  return buf;
}

// One input step. When vkey is 0, Do types the text and ignores mods; otherwise it sends the key
// and ignores text.
struct Op {
  unsigned mods;
  unsigned vkey;       // 0: type `text`
  std::wstring text;
};

Op K(unsigned vkey, unsigned mods = 0) { return {mods, vkey, L""}; }
Op T(const std::wstring& text) { return {0, 0, text}; }

// Builds a fresh form with one focused edit box for each test. The box sits at (10, 10), and the
// coordinate sums in PointOf and the pixel tests repeat that 10, so moving the box means changing
// them too.
class EditTest : public ::testing::Test {
 protected:
  // The focus is set after the form is shown, and the queue is drained so that a test starts with
  // the focus change already handled. Input is sent to the form and reaches whichever control has
  // the focus.
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(320, 140);
    edit = new Edit();
    edit->SetPos(10, 10);
    edit->SetSize(200, 24);
    form->AddInline(edit);
    form->Show();
    edit->SetFocus();
    vorntest::RunUntilIdle();
  }
  // Deleting the form also destroys the controls added to it, including any second box a test
  // adds, so tests must not delete those themselves.
  void TearDown() override {
    delete form;
    vorntest::RunUntilIdle();
  }
  // Plays one step and drains the queue, so the caller can check the result at once. Modifiers go
  // down before the key and come up after it, in reverse order.
  void Do(const Op& op) {
    if (op.vkey == 0) {
      vorntest::TypeText(form, op.text);
    } else {
      if (op.mods & kShift) vorntest::KeyDown(form, VK_SHIFT);
      if (op.mods & kCtrl) vorntest::KeyDown(form, VK_CONTROL);
      if (op.mods & kAlt) vorntest::KeyDown(form, VK_MENU);
      vorntest::KeyDown(form, op.vkey);
      // Modifier state is read as the key is handled: release after it.
      vorntest::RunUntilIdle();
      vorntest::KeyUp(form, op.vkey);
      if (op.mods & kAlt) vorntest::KeyUp(form, VK_MENU);
      if (op.mods & kCtrl) vorntest::KeyUp(form, VK_CONTROL);
      if (op.mods & kShift) vorntest::KeyUp(form, VK_SHIFT);
    }
    vorntest::RunUntilIdle();
  }
  // The selection is an anchor plus a signed length, and the caret is at their sum. Anchor 5 with
  // length -3 covers positions 2 to 5 with the caret at 2; a length of 0 is a bare caret.
  void ExpectSel(unsigned anchor, int length, const std::string& what = "") {
    unsigned a;
    int l;
    edit->GetSelect(a, l);
    EXPECT_EQ(a, anchor) << what;
    EXPECT_EQ(l, length) << what;
  }
  // Form point of a text position's leading edge plus dx, mid-line.
  void PointOf(unsigned pos, float dx, int& x, int& y) {
    float lx, ly, px, py;
    gfx::HitTestMetrics m;
    // The hit test answers in layout coordinates. Adding the page position gives a point in the
    // box, and adding 10 gives a point in the form, which is what the mouse helpers take.
    edit->GetTxtLayout()->HitTestTextPosition(pos, false, &lx, &ly, &m);
    edit->GetPagePos(px, py);
    x = int(std::lround(10 + px + lx + dx));
    y = int(10 + py + ly + m.height / 2);
  }
  // Width of the character at pos, which lets a test aim at a fraction of it whatever font is in
  // use.
  float CharWidth(unsigned pos) {
    float lx, ly;
    gfx::HitTestMetrics m;
    edit->GetTxtLayout()->HitTestTextPosition(pos, false, &lx, &ly, &m);
    return m.width;
  }
  VLForm* form = nullptr;
  Edit* edit = nullptr;
};

// All rows run on the same box, so a row must leave no mode behind. Word steps stop at the end of
// a word: in "ab cd" both Ctrl+Left from 5 and Ctrl+Right from 0 land on 2, before the space.
// Plain Left moves from the caret end, so anchor 1 with length 3 goes from 4 to 3.
TEST_F(EditTest, EditingAndMovementTable) {
  struct Case {
    const char* name;
    std::wstring text;
    unsigned anchor;
    int length;
    std::vector<Op> ops;
    std::wstring expect;
    unsigned expectAnchor;
    int expectLength;
    // Left out by most rows, which then run with 0. Only with 1 does the Insert key switch to
    // overwriting; with 0 the typed Z is inserted and "abc" becomes "aZbc".
    char switchMode = 0;
  } cases[] = {
      {"ctrl+left from the end", L"ab cd", 5, 0, {K(VK_LEFT, kCtrl)}, L"ab cd", 2, 0},
      {"ctrl+right from 0", L"ab cd", 0, 0, {K(VK_RIGHT, kCtrl)}, L"ab cd", 2, 0},
      {"shift+ctrl+left selects the word", L"ab cd", 5, 0, {K(VK_LEFT, kShift | kCtrl)}, L"ab cd", 5, -3},
      {"ctrl+backspace at the end", L"ab cd", 5, 0, {K(VK_BACK, kCtrl)}, L"ab", 2, 0},
      {"ctrl+delete from 0", L"ab cd", 0, 0, {K(VK_DELETE, kCtrl)}, L" cd", 0, 0},
      {"backspace at 0", L"abc", 0, 0, {K(VK_BACK)}, L"abc", 0, 0},
      {"delete at the end", L"abc", 3, 0, {K(VK_DELETE)}, L"abc", 3, 0},
      {"shift+backspace does nothing", L"abc", 3, 0, {K(VK_BACK, kShift)}, L"abc", 3, 0},
      {"backspace", L"abc", 2, 0, {K(VK_BACK)}, L"ac", 1, 0},
      {"delete", L"abc", 1, 0, {K(VK_DELETE)}, L"ac", 1, 0},
      {"delete a selection", L"abcd", 3, -2, {K(VK_DELETE)}, L"ad", 1, 0},
      {"shift+right three times", L"abcdef", 1, 0, {K(VK_RIGHT, kShift), K(VK_RIGHT, kShift), K(VK_RIGHT, kShift)},
       L"abcdef", 1, 3},
      {"left clears the selection", L"abcdef", 1, 3, {K(VK_LEFT)}, L"abcdef", 3, 0},
      {"right at the end collapses to the anchor", L"abc", 1, 2, {K(VK_RIGHT)}, L"abc", 1, 0},
      {"left at 0 keeps a selection", L"abc", 2, -2, {K(VK_LEFT)}, L"abc", 2, -2},
      {"alt+left does nothing", L"abc", 2, 0, {K(VK_LEFT, kAlt)}, L"abc", 2, 0},
      {"typing inserts", L"abc", 1, 0, {T(L"xy")}, L"axybc", 3, 0},
      {"typing replaces a selection", L"abc", 1, 1, {T(L"Z")}, L"aZc", 2, 0},
      {"typing replaces a backward selection", L"abc", 2, -1, {T(L"Z")}, L"aZc", 2, 0},
      {"overwrite mode", L"abc", 1, 0, {K(VK_INSERT), T(L"Z")}, L"aZc", 2, 0, 1},
      {"insert key without switch mode", L"abc", 1, 0, {K(VK_INSERT), T(L"Z")}, L"aZbc", 2, 0},
      {"overwrite at the end appends", L"abc", 3, 0, {K(VK_INSERT), T(L"Z")}, L"abcZ", 4, 0, 1},
      {"end and home", L"abc", 1, 0, {K(VK_END)}, L"abc", 3, 0},
      {"home", L"abc", 2, 0, {K(VK_HOME)}, L"abc", 0, 0},
      {"shift+end", L"abc", 1, 0, {K(VK_END, kShift)}, L"abc", 1, 2},
      {"ctrl+home", L"abc", 2, 0, {K(VK_HOME, kCtrl)}, L"abc", 0, 0},
      {"shift+ctrl+end", L"abc", 1, 0, {K(VK_END, kShift | kCtrl)}, L"abc", 1, 2},
      {"esc drops the selection", L"abcd", 1, 2, {K(VK_ESCAPE)}, L"abcd", 1, 0},
      {"ctrl+a", L"abcd", 1, 0, {K('A', kCtrl)}, L"abcd", 0, 4},
      {"ctrl+z does nothing", L"abcd", 4, 0, {K('Z', kCtrl)}, L"abcd", 4, 0},
      {"enter in a single line", L"ab", 2, 0, {K(VK_RETURN)}, L"ab", 2, 0},
      {"up and down in a single line", L"ab", 1, 0, {K(VK_UP), K(VK_DOWN)}, L"ab", 1, 0},
  };
  for (const Case& c : cases) {
    edit->SetSwitchInputMode(c.switchMode);
    // The text must be set before the selection, because SetText resets the selection when the
    // length changes.
    edit->SetText(c.text.c_str());
    edit->SetSelect(c.anchor, c.length);
    for (const Op& op : c.ops) Do(op);
    EXPECT_EQ(EditTextOf(edit), c.expect) << c.name;
    ExpectSel(c.expectAnchor, c.expectLength, c.name);
    // Runs while this row's switch mode is still set. Once the next row has set it to 0 the Insert
    // key would no longer switch back, and later rows would overwrite.
    if (!edit->GetInsertMode()) Do(K(VK_INSERT));  // back to insert mode
  }
}

TEST_F(EditTest, TextRules) {
  EXPECT_EQ(edit->GetMaxLength(), 4294967295u);
  // A single-line box cuts the text at the first line break, so only "ab" is stored.
  edit->SetText(L"ab\r\ncd");
  EXPECT_EQ(EditTextOf(edit), L"ab");
  // A null text empties the box. GetText with no buffer returns the length, here 0.
  edit->SetText(nullptr);
  EXPECT_EQ(edit->GetText(nullptr, 0), 0u);

  edit->SetText(L"hello");
  // Lowering the limit also cuts text that is already there: "hello" becomes "hel".
  edit->SetMaxLength(3);
  EXPECT_EQ(EditTextOf(edit), L"hel");
  Do(T(L"x"));  // full box: typing is ignored without a selection
  EXPECT_EQ(EditTextOf(edit), L"hel");
  // Replacing one of three characters leaves the length at 3, so the full box accepts the J.
  edit->SetSelect(0, 1);
  Do(T(L"J"));  // a selection can be replaced
  EXPECT_EQ(EditTextOf(edit), L"Jel");
  // A limit of 0 means no limit: the 18 characters that follow are all kept.
  edit->SetMaxLength(0);
  edit->SetText(L"a much longer text");
  EXPECT_EQ(EditTextOf(edit), L"a much longer text");

  edit->SetText(L"aB1");
  // The case rule rewrites the stored text, not just its display. Switching to lower case next
  // gives "ab1" and not the "aB1" first set, and the Q typed later is stored as q.
  edit->SetCharCase(VC_CHAR_CASE_UPPER);
  EXPECT_EQ(EditTextOf(edit), L"AB1");
  edit->SetCharCase(VC_CHAR_CASE_LOWER);
  EXPECT_EQ(EditTextOf(edit), L"ab1");
  Do(K(VK_END));
  Do(T(L"Q"));
  EXPECT_EQ(EditTextOf(edit), L"ab1q");

  // The selection resets only when the text changed length.
  edit->SetText(L"abcd");
  edit->SetSelect(2, 1);
  // Same length as "abcd", so the selection stays; "wx" below is shorter and resets it to 0.
  edit->SetText(L"wxyz");
  ExpectSel(2, 1);
  edit->SetText(L"wx");
  ExpectSel(0, 0);
}

TEST_F(EditTest, MultiLine) {
  edit->SetSize(200, 80);
  edit->SetMultilineMode(1);
  edit->SetText(L"ab\r\ncd");
  EXPECT_EQ(EditTextOf(edit), L"ab\r\ncd");
  // Position 2 is just before the CR LF, so the new CR goes in front of that pair.
  edit->SetSelect(2, 0);
  Do(K(VK_RETURN));  // Enter types a CR
  EXPECT_EQ(EditTextOf(edit), L"ab\r\r\ncd");
  edit->SetText(L"ab cd\nef");
  // In "ab cd\nef" the break is at 5 and the second line starts at 6. The column reached by Up and
  // Down depends on glyph widths, so the checks below only test which line the caret is on.
  edit->SetSelect(3, 0);
  Do(K(VK_DOWN));
  unsigned a;
  int l;
  edit->GetSelect(a, l);
  EXPECT_GE(a, 6u);  // on the second line
  Do(K(VK_UP));
  edit->GetSelect(a, l);
  EXPECT_LE(a, 5u);
  edit->SetSelect(1, 0);
  Do(K(VK_END));
  ExpectSel(5, 0);  // before the line break
  // Leaving multi-line mode keeps the first line.
  edit->SetMultilineMode(0);
  EXPECT_EQ(EditTextOf(edit), L"ab cd");
}

TEST_F(EditTest, PasswordCopiesNothingAndTurnsTheInputMethodOff) {
  // Switched on first, so that the 0 read back below proves that setting a password character
  // turned it off.
  edit->SetImmEnable(1);
  edit->SetText(L"secret");
  edit->SetPasswordChar(L'*');
  EXPECT_EQ(edit->GetImmEnable(), 0);
  EXPECT_EQ(EditTextOf(edit), L"secret");
  EXPECT_EQ(edit->Shown(), L"******");
  // A known text goes on the clipboard first; finding it unchanged afterwards shows that neither
  // copy nor cut wrote to it.
  window::SetClipboardText(L"keep");
  Do(K('A', kCtrl));
  Do(K('C', kCtrl));
  std::wstring clip;
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"keep");
  edit->SetSelect(0, 3);
  // Cut on a password box still deletes: "secret" without its first three characters is "ret", and
  // the caret is left at 0, where the next character goes in.
  Do(K('X', kCtrl));
  EXPECT_EQ(EditTextOf(edit), L"ret");
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"keep");
  Do(T(L"!"));
  EXPECT_EQ(EditTextOf(edit), L"!ret");
  EXPECT_EQ(edit->Shown(), L"****");
  // Setting 0 ends the masking and shows the stored text again.
  edit->SetPasswordChar(0);
  EXPECT_EQ(edit->Shown(), L"!ret");
}

TEST_F(EditTest, ClipboardThroughTheWindowLayer) {
  edit->SetText(L"hello world");
  edit->SetSelect(6, 5);
  Do(K('C', kCtrl));
  std::wstring clip;
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"world");
  edit->SetSelect(0, 5);
  // The paste replaces the selected "hello" and leaves a bare caret behind the inserted text, at
  // 5.
  Do(K('V', kCtrl));
  EXPECT_EQ(EditTextOf(edit), L"world world");
  ExpectSel(5, 0);
  // Length 6 from position 5 takes the space as well, so the clipboard receives " world" with its
  // leading space.
  edit->SetSelect(5, 6);
  Do(K('X', kCtrl));
  EXPECT_EQ(EditTextOf(edit), L"world");
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L" world");

  window::SetClipboardText(L"one\r\ntwo");
  // The box holds "world" and the paste goes in front of it, yet only "one" remains: the cut at
  // the line break also drops what followed the caret.
  edit->SetSelect(0, 0);
  Do(K('V', kCtrl));  // a single-line box keeps the first line
  EXPECT_EQ(EditTextOf(edit), L"one");
  ExpectSel(3, 0);

  edit->SetPasteEnable(0);
  window::SetClipboardText(L"zz");
  Do(K('V', kCtrl));
  EXPECT_EQ(EditTextOf(edit), L"one");
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"zz");

  edit->SetPasteEnable(1);
  edit->SetReadOnly(1);
  // With everything selected, a paste, cut, typed character or Backspace that got through would
  // visibly change the text. The selection also has to survive these attempts, because the copy
  // below relies on it.
  edit->SelectAll();
  Do(K('V', kCtrl));
  Do(K('X', kCtrl));
  Do(T(L"q"));
  Do(K(VK_BACK));
  EXPECT_EQ(EditTextOf(edit), L"one");
  Do(K('C', kCtrl));  // copying still works
  ASSERT_TRUE(window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"one");
}

TEST_F(EditTest, KeyCharHandlerCanClearTheCharacter) {
  struct Filter : VCCallback {
    // The character arrives by reference, so the handler can change it before the box uses it.
    // Setting it to 0 drops it.
    void OnChar(void*, wchar_t& ch) {
      if (ch == L'x') ch = 0;
    }
  } filter;
  // The cast turns a pointer to a Filter method into the VCCallback method type the setter takes,
  // which requires Filter to derive from VCCallback.
  edit->SetOnKeyChar(&filter, static_cast<VCOnKeyChar>(&Filter::OnChar));
  Do(T(L"axb"));
  EXPECT_EQ(EditTextOf(edit), L"ab");
}

TEST_F(EditTest, MousePlacesTheCaretAndDragsSelect) {
  edit->SetText(L"abcd");
  // Only on the last character can a click land behind it: 0.9 of the way across character 3 gives
  // 4, while 0.7 across character 1 gives 1, not 2.
  float w3 = CharWidth(3), w1 = CharWidth(1);
  int x, y;
  PointOf(3, w3 * 0.9f, x, y);  // past 75 % of the last character
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  vorntest::RunUntilIdle();
  ExpectSel(4, 0, "end");
  PointOf(1, w1 * 0.7f, x, y);  // right half of another character: before it
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  vorntest::RunUntilIdle();
  ExpectSel(1, 0, "before b");

  int x0, y0;
  PointOf(0, 1, x0, y0);
  vorntest::MouseDown(form, x0, y0);
  // The button is held from here on. A small move, 8 across or then 20 down, must not start a
  // selection.
  vorntest::MouseMove(form, x0 + 8, y0);
  vorntest::RunUntilIdle();
  ExpectSel(0, 0, "8 units: no drag");
  vorntest::MouseMove(form, x0 + 8, y0 + 20);
  vorntest::RunUntilIdle();
  ExpectSel(0, 0, "20 down: no drag");
  PointOf(3, 1, x, y);
  // Far enough to count as a drag. The selection starts where the button went down, not where the
  // drag was recognised, so it runs from 0 to 3.
  vorntest::MouseMove(form, x, y0);
  vorntest::MouseUp(form, x, y0);
  vorntest::RunUntilIdle();
  unsigned a;
  int l;
  edit->GetSelect(a, l);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(l, 3);
}

TEST_F(EditTest, DoubleClickSelectsWordOrAll) {
  edit->SetText(L"ab cd");
  int x, y;
  PointOf(3, 1, x, y);
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  // The trailing 2 marks this press as the second of a double click; it follows a complete single
  // click, as with a real mouse.
  vorntest::MouseDown(form, x, y, 1, 2);
  vorntest::MouseUp(form, x, y);
  vorntest::RunUntilIdle();
  ExpectSel(0, 5, "single line: all");

  edit->SetSize(200, 60);
  edit->SetMultilineMode(1);
  // Each entry pairs a text with the expected anchor and length: in "ab cd" the word at 3 is "cd",
  // so (3, 2); "abc" is one word, so (0, 3).
  for (const auto& c : {std::make_pair(std::wstring(L"ab cd"), std::make_pair(3u, 2)),
                        std::make_pair(std::wstring(L"abc"), std::make_pair(0u, 3))}) {
    edit->SetText(c.first.c_str());
    // The length 5 identifies "ab cd", clicked on its c. For "abc" the click is on the b, so the
    // selection has to reach back to the start of the word.
    PointOf(c.first.size() == 5 ? 3 : 1, 1, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    vorntest::MouseDown(form, x, y, 1, 2);
    vorntest::MouseUp(form, x, y);
    vorntest::RunUntilIdle();
    ExpectSel(c.second.first, c.second.second, "multi-line word");
  }
}

TEST_F(EditTest, FocusCollapsesSelectionAndAutoSelect) {
  auto* other = new Edit();
  other->SetPos(10, 60);
  other->SetSize(100, 24);
  form->AddInline(other);
  edit->SetText(L"abcdef");
  edit->SetSelect(1, 3);
  // Losing the focus collapses the selection to its caret end: anchor 1 plus length 3 gives 4.
  other->SetFocus();
  vorntest::RunUntilIdle();
  ExpectSel(4, 0, "collapsed to the caret end");

  edit->SetAutoSel(1);
  int x, y;
  PointOf(2, 1, x, y);
  // The other box has the focus, so this click brings it here and selects all six characters
  // instead of placing the caret.
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  vorntest::RunUntilIdle();
  ExpectSel(0, 6, "focus with auto-select");
  // The same point again, but the box now has the focus, so the click places the caret at 2.
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  vorntest::RunUntilIdle();
  ExpectSel(2, 0, "the next click places the caret");
}

TEST_F(EditTest, InputMethodStaysOffUntilEnabled) {
  window::Window* w = form->GetHwnd();
  EXPECT_FALSE(w->IsImeOpen());  // the box has the focus and the flag off
  auto* other = new Edit();
  other->SetPos(10, 60);
  other->SetSize(100, 24);
  other->SetImmEnable(1);
  form->AddInline(other);
  other->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(w->IsImeOpen());  // attached again when the box lost the focus
  edit->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_FALSE(w->IsImeOpen());
  // Changing the flag on the focused box takes effect at once, without a focus change or a run of
  // the queue.
  edit->SetImmEnable(1);
  EXPECT_TRUE(w->IsImeOpen());
  // Composition text is the input method's to show: the box draws none and
  // its text stays as it was until characters are committed.
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::Composition;
  e.window = w;
  e.text = L"zh";
  window::InjectEvent(e);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditTextOf(edit), L"");
  // Stands for the commit: the character arrives as ordinary typed text and only now enters the
  // box.
  vorntest::TypeText(form, L"中");
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditTextOf(edit), L"中");
}

TEST_F(EditTest, CaretShapeAndBlink) {
  edit->SetText(L"abc");
  edit->SetSelect(1, 0);
  D2D_RECT_F r;
  edit->GetCaretRect(r);
  // While inserting, the caret is a vertical bar one unit wide.
  EXPECT_EQ(r.right - r.left, 1);
  EXPECT_GT(r.bottom - r.top, 5);
  edit->SetSwitchInputMode(1);
  // The Insert key works here because switch mode was set just before.
  Do(K(VK_INSERT));
  edit->GetCaretRect(r);
  EXPECT_EQ(r.bottom - r.top, 1);  // a line under the character
  EXPECT_GT(r.right - r.left, 1);
  Do(K(VK_END));
  edit->GetCaretRect(r);
  // No character follows the caret at the end of the text, so the underline has a fixed width of
  // 6.
  EXPECT_EQ(r.right - r.left, 6);
  // Back to inserting, so the pixel checks below look at the vertical bar.
  Do(K(VK_INSERT));

  // The caret blinks: painted in the caret colour, then hidden, then back.
  edit->SetSelect(1, 0);
  edit->GetCaretRect(r);
  // The caret rectangle is relative to the box, so its offset of 10 is added. The bar is only one
  // unit wide, so x has to be its left edge.
  int px = int(std::lround(10 + r.left)), py = int(10 + (r.top + r.bottom) / 2);
  const D3DCOLORVALUE caret{1, 0.6f, 0, 1}, back{0, 0, 0, 1};
  struct Probe {
    VLForm* form;
    int x, y;
    D3DCOLORVALUE c;
  };
  Probe shown{form, px, py, caret}, hidden{form, px, py, back};
  // Captures nothing; the form, point and wanted colour all come through the pointer, so the same
  // check serves both the shown and the hidden phase.
  auto match = [](void* p) {
    auto* probe = static_cast<Probe*>(p);
    return vorntest::ColorNear(vorntest::Pixel(probe->form, probe->x, probe->y), probe->c, 3);
  };
  // Setting the selection must leave the caret in its shown phase, since nothing waits for a blink
  // before this check.
  EXPECT_TRUE(match(&shown)) << vorntest::Describe(vorntest::Pixel(form, px, py));
  EXPECT_TRUE(vorntest::RunUntil(match, &hidden, 3000));
  EXPECT_TRUE(vorntest::RunUntil(match, &shown, 3000));
}

TEST_F(EditTest, DrawsTipTextAndTranslucentSelection) {
  // Takes the focus away from the first box, because the tip is drawn only while that box is empty
  // and unfocused.
  auto* other = new Edit();
  other->SetPos(10, 60);
  other->SetSize(100, 24);
  form->AddInline(other);
  other->SetFocus();
  edit->SetTipText(L"\u2588\u2588\u2588");  // full blocks: ink at the middle of the line
  vorntest::RunUntilIdle();
  form->Redraw();
  float lx, ly;
  gfx::HitTestMetrics m;
  edit->GetTxtLayout()->HitTestTextPosition(0, false, &lx, &ly, &m);
  // The same point serves three checks: the tip's ink, the bare background once the tip is gone,
  // and the selection fill.
  int x = 10 + 3 + 4, y = int(10 + 2 + m.height / 2);
  const D3DCOLORVALUE tip{0.41f, 0.41f, 0.41f, 1};
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, x, y), tip, 8)) << vorntest::Describe(vorntest::Pixel(form, x, y));
  edit->SetFocus();  // focusing hides the tip
  vorntest::RunUntilIdle();

  form->Redraw();

  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, x, y), {0, 0, 0, 1}, 3))
      << vorntest::Describe(vorntest::Pixel(form, x, y));

  // Spaces carry no ink: the selected run shows the fill over the black back.
  edit->SetText(L"    ");
  edit->SelectAll();
  form->Redraw();
  // The fill is half transparent over black, so each channel is halved: green 0.4 shows as 0.2.
  const D3DCOLORVALUE fill{0.15f * 0.5f, 0.4f * 0.5f, 0.7f * 0.5f, 1};
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, x, y), fill, 3)) << vorntest::Describe(vorntest::Pixel(form, x, y));
}

TEST_F(EditTest, MultiLineScrollBarsAndWheel) {
  edit->SetSize(120, 60);
  edit->SetMultilineMode(1);
  EXPECT_FALSE(edit->IsShowScroll(0));
  edit->SetText(L"short");
  EXPECT_FALSE(edit->IsShowScroll(0));
  EXPECT_FALSE(edit->IsShowScroll(1));
  // The caret goes to the end first so that the typing extends the line. Index 0 is the horizontal
  // bar and index 1 the vertical one.
  Do(K(VK_END));
  Do(T(L" and a much longer line that runs past the right edge"));
  EXPECT_TRUE(edit->IsShowScroll(0));
  EXPECT_GT(edit->GetScrollPos(0), 0);
  D2D_RECT_F r;
  edit->GetCaretRect(r);
  float pw, ph;
  edit->GetPageSize(pw, ph);
  EXPECT_LE(r.left, 3 + pw + 1);  // the caret stays in view

  edit->SetText(L"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  EXPECT_TRUE(edit->IsShowScroll(1));
  // Starts from the top, so the wheel steps below can be compared with whole multiples of a line.
  edit->SetScrollPos(1, 0, 1);
  float lx, ly;
  gfx::HitTestMetrics m;
  edit->GetTxtLayout()->HitTestTextPosition(0, false, &lx, &ly, &m);
  // A wheel step is the line height with its fraction dropped: a height of 15.9 would scroll by
  // 15.
  float line = std::trunc(m.height);
  edit->DoMsgMouseWheel(0, -120);
  EXPECT_FLOAT_EQ(edit->GetScrollPos(1), line);
  edit->DoMsgMouseWheel(0, -360);  // one line per message whatever the delta
  EXPECT_FLOAT_EQ(edit->GetScrollPos(1), 2 * line);
  // Three steps up from two lines down: the last one must stop at 0 and not go negative.
  edit->DoMsgMouseWheel(0, 120);
  edit->DoMsgMouseWheel(0, 120);
  edit->DoMsgMouseWheel(0, 120);
  EXPECT_FLOAT_EQ(edit->GetScrollPos(1), 0);

  // PgDn scrolls a page and moves the caret down with it; PgUp comes back.
  edit->SetSelect(0, 0);
  Do(K(VK_NEXT));
  unsigned a;
  int l;
  edit->GetSelect(a, l);
  EXPECT_GT(edit->GetScrollPos(1), 0);
  EXPECT_GT(a, 0u);
  EXPECT_EQ(l, 0);
  Do(K(VK_NEXT, kShift));  // Shift extends from the anchor
  unsigned a2;
  edit->GetSelect(a2, l);
  EXPECT_EQ(a2, a);
  EXPECT_GT(l, 0);
  // One more PgUp than there were PgDn presses, so the view and the caret must both stop at the
  // start.
  Do(K(VK_PRIOR));
  Do(K(VK_PRIOR));
  Do(K(VK_PRIOR));
  EXPECT_FLOAT_EQ(edit->GetScrollPos(1), 0);
  edit->GetSelect(a, l);
  EXPECT_EQ(a, 0u);

  edit->SetMultilineMode(0);
  edit->SetText(L"x");
  edit->DoMsgMouseWheel(0, -120);  // a single-line box ignores the wheel
  EXPECT_FLOAT_EQ(edit->GetScrollPos(1), 0);
}

}  // namespace
