// The spin edit on a real form: limits and the SetText range check as a
// table, stepping by keys, wheel and arrows, the typing filter, and the
// spin button's place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestForms.h"
#include "korvane/vorn/VCScrollBar.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace {

std::wstring SpinTextOf(const VCEdit* e) {
  wchar_t buf[128];
  e->GetText(buf, 128);
  return buf;
}

class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 60);
    spin = new VCSpinEdit();
    spin->SetPos(10, 10);
    spin->SetSize(100, 24);
    form->AddInline(spin);
    form->Show();
    spin->SetFocus();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    // The box goes first: a form that deletes two such boxes itself trips
    // over its stale focus entry (reported to VornLib).
    delete spin;
    delete form;
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::RunUntilIdle();
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  uint64_t Hash(int x0, int y0, int x1, int y1) {
    uint64_t h = 1469598103934665603ull;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) h = (h ^ vorntest::Pixel(form, x, y)) * 1099511628211ull;
    return h;
  }
  VLForm* form = nullptr;
  VCSpinEdit* spin = nullptr;
};

TEST_F(SpinEditTest, ShowsZeroThenOneAfterUp) {
  EXPECT_EQ(SpinTextOf(spin), L"0");
  form->Redraw();
  uint64_t zero = Hash(11, 11, 60, 33);
  Key(VK_UP);
  EXPECT_EQ(SpinTextOf(spin), L"1");
  EXPECT_EQ(spin->GetValue(), 1);
  form->Redraw();
  EXPECT_NE(Hash(11, 11, 60, 33), zero);
  Key(VK_DOWN);
  Key(VK_DOWN);  // at the minimum: refused, no clamping
  EXPECT_EQ(SpinTextOf(spin), L"0");
}

TEST_F(SpinEditTest, LimitsAndRangeCheck) {
  struct Case {
    const char* name;
    int min, max;
    std::wstring start;
    std::function<void(VCSpinEdit*)> act;
    std::wstring expect;
  } cases[] = {
      {"up at the maximum", 0, 100, L"100", [](VCSpinEdit* s) { s->DoMsgMouseWheel(0, 120); }, L"100"},
      {"set value outside", 0, 100, L"5", [](VCSpinEdit* s) { s->SetValue(200); }, L"5"},
      {"equal limits ignored", 0, 100, L"50", [](VCSpinEdit* s) { s->SetLimitValue(5, 5); s->SetValue(100); }, L"100"},
      {"reversed limits ignored", 0, 100, L"50", [](VCSpinEdit* s) { s->SetLimitValue(9, 1); s->SetValue(0); }, L"0"},
      {"zero inside", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L"0"); }, L"0"},
      {"zero outside", 5, 10, L"7", [](VCSpinEdit* s) { s->SetText(L"0"); }, L"7"},
      {"minus zero", -5, 10, L"7", [](VCSpinEdit* s) { s->SetText(L"-0"); }, L"7"},
      {"letters", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L"abc"); }, L"7"},
      {"leading zeros kept", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L"007"); }, L"007"},
      {"trailing letters kept", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L"12abc"); }, L"12abc"},
      {"empty", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L""); }, L""},
      {"lone minus", 0, 100, L"7", [](VCSpinEdit* s) { s->SetText(L"-"); }, L"-"},
      {"null", 0, 100, L"7", [](VCSpinEdit* s) { EXPECT_EQ(s->SetText(nullptr), 0); }, L"7"},
      {"overflow", -2147483647 - 1, 2147483647, L"7", [](VCSpinEdit* s) { s->SetText(L"99999999999"); }, L"7"},
      {"int max reads as overflow", 0, 2147483647, L"7", [](VCSpinEdit* s) { s->SetText(L"2147483647"); }, L"7"},
      {"down into negatives", -10, 10, L"0", [](VCSpinEdit* s) { s->DoMsgMouseWheel(0, -120); }, L"-1"},
      {"step 5", 0, 100, L"10", [](VCSpinEdit* s) { s->SetStep(5); s->DoMsgMouseWheel(0, 120); }, L"15"},
      {"up past the top never wraps", 0, 2147483646, L"2147483646",
       [](VCSpinEdit* s) { s->DoMsgMouseWheel(0, 120); }, L"2147483646"},
  };
  for (const Case& c : cases) {
    auto* s = new VCSpinEdit();
    form->AddInline(s);
    s->SetLimitValue(c.min, c.max);
    ASSERT_EQ(s->SetText(c.start.c_str()), 1) << c.name;
    c.act(s);
    EXPECT_EQ(SpinTextOf(s), c.expect) << c.name;
    form->DelInline(s);
    delete s;
  }
}

TEST_F(SpinEditTest, TypingFilter) {
  spin->SetText(L"12");
  spin->SetSelect(1, 0);
  vorntest::TypeText(form, L"-x");
  vorntest::RunUntilIdle();
  EXPECT_EQ(SpinTextOf(spin), L"12");
  spin->SetSelect(0, 0);
  vorntest::TypeText(form, L"-");
  vorntest::RunUntilIdle();
  EXPECT_EQ(SpinTextOf(spin), L"-12");

  // Typed text is not range-tested; the next step is.
  spin->SetText(L"");
  vorntest::TypeText(form, L"999");
  vorntest::RunUntilIdle();
  EXPECT_EQ(SpinTextOf(spin), L"999");
  Key(VK_UP);
  EXPECT_EQ(SpinTextOf(spin), L"999");
}

TEST_F(SpinEditTest, ArrowsStepAndTakeTheFocus) {
  auto* other = new VCSpinEdit();
  other->SetPos(120, 10);
  other->SetSize(60, 24);
  form->AddInline(other);
  other->SetFocus();
  vorntest::RunUntilIdle();
  float bx, by, bw, bh;
  VCSpinButton* button = spin->GetSpinButton();
  button->GetPos(bx, by);
  button->GetSize(bw, bh);
  int x = int(10 + bx + bw / 2);
  int upY = int(10 + by + 2), downY = int(10 + by + bh - 2);
  vorntest::MouseDown(form, x, upY);
  vorntest::MouseUp(form, x, upY);
  vorntest::RunUntilIdle();
  EXPECT_EQ(SpinTextOf(spin), L"1");
  EXPECT_TRUE(spin->IsFocus());
  vorntest::MouseDown(form, x, downY);
  vorntest::MouseUp(form, x, downY);
  vorntest::RunUntilIdle();
  EXPECT_EQ(SpinTextOf(spin), L"0");
}

TEST_F(SpinEditTest, ButtonPlacement) {
  // Frame 1 and margins 2, 1, 1, 1: a box 24 high has a page 20 high.
  float x, y, w, h;
  spin->GetSpinButton()->GetPos(x, y);
  spin->GetSpinButton()->GetSize(w, h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(x + w, 1 + 2 + (100 - 2 - 3));  // at the page's right end
  EXPECT_EQ(y, 2);
  spin->SetBtnVert(0);
  spin->GetSpinButton()->GetSize(w, h);
  EXPECT_EQ(w, 30);
  float pw, ph;
  spin->GetPageSize(pw, ph);
  EXPECT_EQ(pw, 95 - 30 - 4);
}

}  // namespace
