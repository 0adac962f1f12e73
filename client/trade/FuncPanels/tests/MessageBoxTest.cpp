// The shared message box: answers by style and action, texts cut, placement,
// the owner dimmed while it runs, nesting, order details, and refusal off the
// UI thread.
#include <thread>

#include "Harness.h"
#include "MessageBox.h"

namespace {

using funcpanels::DialogForm;
using funcpanels::MessageForm;

class MessageBoxTest : public fptest::Test {
 protected:
  // The call blocks while the box runs and returns its answer, so a step that closes the box has
  // to be queued with fptest::Then beforehand.
  int Show(int style, const void* extra = nullptr, int count = 0, VLForm* owner = nullptr,
           const POINT* pos = nullptr, const wchar_t* text = L"Close every position?") {
    return funcpanels::SharedMessageBox()->Show(owner, text, L"Confirm", pos, style, extra, count);
  }
};

enum Action { kClickFirst, kClickSecond, kClickThird, kEnter, kEsc, kCloseMark };

struct BoxCase {
  int style;
  Action action;
  int answer;
  size_t buttons;
};

TEST_F(MessageBoxTest, AnswerFollowsStyleAndAction) {
  static const wchar_t* const kThree[] = {L"Buy", L"Sell", L"Later"};
  // In these rows a clicked button answers with its index, Enter with 0 and the close mark with 4.
  // Esc answers 0 when there is one button and 1 when there are two. The styles 0x10001 and
  // 0x20001 still give the two buttons of style 1, so their upper bits do not change the count.
  const BoxCase cases[] = {
      {0, kClickFirst, 0, 1},   {0, kEnter, 0, 1},        {0, kEsc, 0, 1},     {0, kCloseMark, 4, 1},
      {1, kClickFirst, 0, 2},   {1, kClickSecond, 1, 2},  {1, kEnter, 0, 2},   {1, kEsc, 1, 2},
      {1, kCloseMark, 4, 2},    {2, kClickSecond, 1, 2},  {2, kEsc, 1, 2},     {8, kClickThird, 2, 3},
      {0x10001, kClickFirst, 0, 2}, {0x20001, kEsc, 1, 2},
  };
  for (const BoxCase& c : cases) {
    size_t buttons = 0;
    fptest::Then([&](DialogForm* form) {
      auto* box = dynamic_cast<MessageForm*>(form);
      ASSERT_NE(box, nullptr);
      buttons = box->buttonCtrls.size();
      switch (c.action) {
        case kClickFirst: fptest::Click(box->buttonCtrls.at(0)); break;
        case kClickSecond: fptest::Click(box->buttonCtrls.at(1)); break;
        case kClickThird: fptest::Click(box->buttonCtrls.at(2)); break;
        case kEnter: fptest::Key(box, VK_RETURN); break;
        case kEsc: fptest::Key(box, VK_ESCAPE); break;
        case kCloseMark: {
          // MarkRect is relative to the title bar while the mouse helpers take form positions, so
          // the bar's own position is added. With the bar at x 0 and a mark from 370 to 400, the
          // click lands at 385.
          const D2D_RECT_F r = box->Bar()->MarkRect(funcpanels::TitleBar::kClose);
          float x, y;
          fptest::FormPos(box->Bar(), x, y);
          const int cx = int(x + (r.left + r.right) / 2), cy = int(y + (r.top + r.bottom) / 2);
          vorntest::MouseMove(box, cx, cy);
          vorntest::MouseDown(box, cx, cy);
          vorntest::MouseUp(box, cx, cy);
          break;
        }
      }
    });
    // Only style 8 takes its button texts from the caller: three pointers and the count 3. The
    // other styles get null and 0.
    EXPECT_EQ(Show(c.style, c.style == 8 ? kThree : nullptr, c.style == 8 ? 3 : 0), c.answer)
        << "style " << c.style << " action " << c.action;
    EXPECT_EQ(buttons, c.buttons) << "style " << c.style;
  }
}

TEST_F(MessageBoxTest, QuestionButtonsCarryTextsHundredAndHundredOne) {
  std::wstring first, second;
  fptest::Then([&](DialogForm* form) {
    auto* box = dynamic_cast<MessageForm*>(form);
    wchar_t buf[32];
    box->buttonCtrls.at(0)->GetText(buf, 32);
    first = buf;
    box->buttonCtrls.at(1)->GetText(buf, 32);
    second = buf;
    fptest::Shot(box, "message_question");
    // Enter ends the box. Without it Show(2) below would not return and the texts could not be
    // compared.
    fptest::Key(box, VK_RETURN);
  });
  Show(2);
  EXPECT_EQ(first, funcpanels::Text(100, L"Yes"));
  EXPECT_EQ(second, funcpanels::Text(101, L"No"));
}

TEST_F(MessageBoxTest, LongTextIsCutTo1023AndCaptionTo255) {
  const std::wstring text(2000, L'x');
  const std::wstring caption(400, L'c');
  size_t shownText = 0, shownCaption = 0;
  fptest::Then([&](DialogForm* form) {
    shownText = dynamic_cast<MessageForm*>(form)->text.size();
    shownCaption = form->Title().size();
    fptest::Key(form, VK_RETURN);
  });
  // Called directly because the fixture's Show always passes the caption "Confirm".
  funcpanels::SharedMessageBox()->Show(nullptr, text.c_str(), caption.c_str(), nullptr, 0, nullptr, 0);
  EXPECT_EQ(shownText, 1023u);
  EXPECT_EQ(shownCaption, 255u);
}

TEST_F(MessageBoxTest, CentredOnPointElseOwnerAndOwnerDimmed) {
  auto* owner = new VLForm(nullptr);
  owner->SetPos(100, 80);
  owner->SetSize(600, 400);
  // A white owner makes the dimming measurable: black at 0.15 over 255 leaves about 217 (0xD9),
  // which lies between the bounds 0xC8 and 0xF0 checked below.
  owner->SetInlineBgColor({1, 1, 1, 1});
  owner->Show();
  vorntest::RunUntilIdle();
  owner->Redraw();
  const uint32_t before = vorntest::Pixel(owner, 10, 10);

  int cx = 0, cy = 0;
  uint32_t during = 0;
  fptest::Then([&](DialogForm* form) {
    int x, y;
    unsigned w, h;
    form->GetPos(x, y);
    form->GetSize(w, h);
    cx = x + int(w) / 2, cy = y + int(h) / 2;
    // The owner is drawn again while the box is up, so the pixel shows its present state and not
    // the frame from before.
    owner->Redraw();
    during = vorntest::Pixel(owner, 10, 10);
    fptest::Shot(owner, "message_owner_dimmed");
    fptest::Key(form, VK_RETURN);
  });
  Show(0, nullptr, 0, owner);
  // The owner's centre is (100 + 600 / 2, 80 + 400 / 2) = (400, 280). The tolerance of 1 absorbs
  // the halving of odd box sizes.
  EXPECT_NEAR(cx, 100 + 300, 1);
  EXPECT_NEAR(cy, 80 + 200, 1);
  EXPECT_EQ(before & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_LT(during & 0xFF, 0xF0u) << "the owner is darkened: " << vorntest::Describe(during);
  EXPECT_GT(during & 0xFF, 0xC8u) << "by black at 0.15 only: " << vorntest::Describe(during);
  owner->Redraw();
  EXPECT_EQ(vorntest::Pixel(owner, 10, 10) & 0xFFFFFF, 0xFFFFFFu) << "undimmed after the box";

  // Lies well away from the owner's centre at (400, 280), so the result shows that a given point
  // wins over the owner.
  const POINT at{700, 500};
  fptest::Then([&](DialogForm* form) {
    int x, y;
    unsigned w, h;
    form->GetPos(x, y);
    form->GetSize(w, h);
    cx = x + int(w) / 2, cy = y + int(h) / 2;
    fptest::Key(form, VK_RETURN);
  });
  Show(0, nullptr, 0, owner, &at);
  EXPECT_NEAR(cx, 700, 1);
  EXPECT_NEAR(cy, 500, 1);
  delete owner;
}

TEST_F(MessageBoxTest, BoxesNest) {
  // Starts at a value that no case expects, so the final 1 must have come from the inner box.
  int inner = -1;
  fptest::Then([&](DialogForm* outer) {
    // Queued from inside the outer box's step and before the inner Show, which blocks in turn. The
    // outer button is clicked only after the inner box has returned.
    fptest::Then([](DialogForm* form) { fptest::Key(form, VK_ESCAPE); });
    inner = funcpanels::SharedMessageBox()->Show(outer, L"Inner", L"Inner", nullptr, 1, nullptr, 0);
    fptest::Click(dynamic_cast<MessageForm*>(outer)->buttonCtrls.at(0));
  });
  EXPECT_EQ(Show(1), 0);
  EXPECT_EQ(inner, 1);
}

TEST_F(MessageBoxTest, BuyCellsShowAsLabelValueRows) {
  // A flat run of label, value, label, value. The count passed to Show is of cells, so 4 cells
  // become 2 rows.
  wchar_t cells[4][21] = {L"Contract", L"cu2601", L"Price", L"71250"};
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  D3DCOLORVALUE side{};
  fptest::Then([&](DialogForm* form) {
    auto* box = dynamic_cast<MessageForm*>(form);
    rows = box->rows;
    side = box->side;
    fptest::Shot(box, "message_buy");
    fptest::Key(box, VK_RETURN);
  });
  EXPECT_EQ(Show(0x10001, cells, 4), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, L"Contract");
  EXPECT_EQ(rows[0].second, L"cu2601");
  EXPECT_EQ(rows[1].second, L"71250");
  EXPECT_GT(side.r, side.g) << "a buy is marked red";
}

TEST_F(MessageBoxTest, ShowOffTheUiThreadIsRefused) {
  vorntest::RunUntilIdle();  // the loop has run: the UI thread is known
  int answer = -1;
  // Nothing is queued to close a box here, so Show has to return by itself or the join would hang.
  // The join also makes it safe to read the answer afterwards.
  std::thread other([&] { answer = Show(1); });
  other.join();
  // The same answer as the close mark gives, so a caller that handles a closed box handles the
  // refusal too.
  EXPECT_EQ(answer, 4);
  EXPECT_TRUE(funcpanels::LiveDialogs().empty());
  bool logged = false;
  for (const std::string& line : fptest::LogLines()) logged |= line.find("off the UI thread") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
