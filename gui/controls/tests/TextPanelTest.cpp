// The text panel: defaults, text and font rules, format settings that wait
// for the next rebuild, page geometry, the scroll range of top-aligned text,
// and its text drawn into a form's back buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "TestForms.h"
#include "TextPanel.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

namespace {

// Publishes the protected operations and counts redraws of the panel.
class Panel : public VCPanel {
 public:
  using VCPanel::GetChar;
  using VCPanel::GetHAlign;
  using VCPanel::GetReadDirect;
  using VCPanel::GetTextMargin;
  using VCPanel::GetVAlign;
  using VCPanel::GetWordWarp;
  using VCPanel::SetHAlign;
  using VCPanel::SetReadDirect;
  using VCPanel::SetTextMargin;
  using VCPanel::SetVAlign;
  using VCPanel::SetWordWarp;
  int draws = 0;

 protected:
  void MsgDraw(void* target) override {
    ++draws;
    VCPanel::MsgDraw(target);
  }
};

class TextPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    form = new VLForm(nullptr);
    form->SetSize(200, 100);
    panel = new Panel();
    panel->SetPos(10, 10);
    panel->SetSize(120, 40);
    form->AddInline(panel);
    form->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    form->DelInline(panel);
    delete panel;
    delete form;
  }
  // Pixels of the panel's page that differ from its background colour.
  int InkPixels(int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!vorntest::ColorNear(vorntest::Pixel(form, x, y), {0.18f, 0.18f, 0.19f, 1}, 30)) ++ink;
    return ink;
  }
  VLForm* form;
  Panel* panel;
};

TEST_F(TextPanelTest, NewPanelDefaults) {
  EXPECT_EQ(panel->GetText(nullptr, 0), 0u);
  VC_MARGIN m;
  panel->GetTextMargin(m);
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.top, 1);
  EXPECT_EQ(m.right, 1);
  EXPECT_EQ(m.bottom, 1);
  wchar_t family[64];
  EXPECT_FLOAT_EQ(panel->GetFont(family, 64), 11.0f);
  EXPECT_STREQ(family, L"Times");
  EXPECT_EQ(panel->GetHAlign(), VC_H_ALIGN_CENTER);
  EXPECT_EQ(panel->GetVAlign(), VC_V_ALIGN_CENTER);
  EXPECT_EQ(panel->GetWordWarp(), 0);
  EXPECT_EQ(panel->GetReadDirect(), VC_READ_LEFT_TO_RIGHT);
  EXPECT_EQ(panel->GetTxtFormat()->GetLocaleName(), L"zh-CN");
  EXPECT_EQ(panel->GetTxtFormat()->GetFontWeight(), DWRITE_FONT_WEIGHT_NORMAL);
  ASSERT_NE(panel->GetTxtLayout(), nullptr);
}

TEST_F(TextPanelTest, SetTextRebuildsAndRedrawsOnlyOnChange) {
  int before = panel->draws;
  EXPECT_EQ(panel->SetText(L"abc"), 1);
  EXPECT_GT(panel->draws, before);
  EXPECT_EQ(panel->GetTxtLayout()->GetText(), L"abc");
  before = panel->draws;
  EXPECT_EQ(panel->SetText(L"abc"), 0);
  EXPECT_EQ(panel->draws, before);
  // An empty text on a panel showing text: true, an empty layout, no redraw.
  EXPECT_EQ(panel->SetText(L""), 1);
  EXPECT_EQ(panel->draws, before);
  EXPECT_EQ(panel->GetTxtLayout()->GetText(), L"");
  EXPECT_EQ(panel->SetText(L""), 1) << "empty on empty still rebuilds";
  EXPECT_EQ(panel->SetText(L"x"), 1);
  EXPECT_EQ(panel->SetText(nullptr), 1);
  EXPECT_EQ(panel->GetText(nullptr, 0), 0u);
}

TEST_F(TextPanelTest, GetTextCopiesWithinTheBuffer) {
  panel->SetText(L"hello");
  struct Case {
    unsigned size;
    const wchar_t* expect;
  };
  const Case cases[] = {{1, L""}, {2, L"h"}, {5, L"hell"}, {6, L"hello"}, {64, L"hello"}};
  for (const Case& c : cases) {
    wchar_t buf[64];
    buf[0] = L'?';
    EXPECT_EQ(panel->GetText(buf, c.size), 5u);
    EXPECT_STREQ(buf, c.expect) << c.size;
  }
  wchar_t untouched[2] = {L'?', 0};
  EXPECT_EQ(panel->GetText(untouched, 0), 5u);
  EXPECT_EQ(untouched[0], L'?');
  EXPECT_EQ(panel->GetChar(4), L'o');
  EXPECT_EQ(panel->GetChar(5), 0);
}

TEST_F(TextPanelTest, SetFontRules) {
  gfx::TextFormat* before = panel->GetTxtFormat();
  panel->SetFont(L"Times", 11.0f, DWRITE_FONT_WEIGHT_BOLD);  // only the weight differs
  EXPECT_EQ(panel->GetTxtFormat(), before);
  EXPECT_EQ(panel->GetTxtFormat()->GetFontWeight(), DWRITE_FONT_WEIGHT_NORMAL);
  panel->SetFont(L"SimSun", 0, DWRITE_FONT_WEIGHT_NORMAL);
  panel->SetFont(nullptr, 14, DWRITE_FONT_WEIGHT_NORMAL);
  wchar_t family[64];
  EXPECT_FLOAT_EQ(panel->GetFont(family, 64), 11.0f);
  EXPECT_STREQ(family, L"Times");

  panel->SetHAlign(VC_H_ALIGN_RIGHT);
  panel->SetVAlign(VC_V_ALIGN_TOP);
  panel->SetWordWarp(1);
  panel->SetReadDirect(VC_READ_TOP_TO_BOTTOM);
  EXPECT_EQ(panel->GetTxtFormat()->GetFlowDirection(), gfx::FlowDirection::RightToLeft);
  panel->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_BOLD);
  EXPECT_FLOAT_EQ(panel->GetFont(family, 64), 14.0f);
  EXPECT_STREQ(family, L"SimSun");
  EXPECT_EQ(panel->GetTxtFormat()->GetFontWeight(), DWRITE_FONT_WEIGHT_BOLD);
  EXPECT_EQ(panel->GetHAlign(), VC_H_ALIGN_RIGHT);
  EXPECT_EQ(panel->GetVAlign(), VC_V_ALIGN_TOP);
  EXPECT_EQ(panel->GetWordWarp(), 1);
  EXPECT_EQ(panel->GetReadDirect(), VC_READ_LEFT_TO_RIGHT);
  EXPECT_EQ(panel->GetTxtFormat()->GetFlowDirection(), gfx::FlowDirection::TopToBottom);
  EXPECT_EQ(panel->GetFont(family, 3), 14.0f) << "a small buffer still gives the size";
}

TEST_F(TextPanelTest, AlignmentValuesMapBothWays) {
  struct Case {
    int set;
    VC_H_ALIGN h;
    VC_V_ALIGN v;
  };
  const Case cases[] = {{0, VC_H_ALIGN_LEFT, VC_V_ALIGN_TOP},
                        {1, VC_H_ALIGN_CENTER, VC_V_ALIGN_CENTER},
                        {2, VC_H_ALIGN_RIGHT, VC_V_ALIGN_BOTTOM},
                        {7, VC_H_ALIGN_CENTER, VC_V_ALIGN_CENTER},
                        {-1, VC_H_ALIGN_CENTER, VC_V_ALIGN_CENTER}};
  for (const Case& c : cases) {
    panel->SetHAlign(static_cast<VC_H_ALIGN>(c.set));
    panel->SetVAlign(static_cast<VC_V_ALIGN>(c.set));
    EXPECT_EQ(panel->GetHAlign(), c.h) << c.set;
    EXPECT_EQ(panel->GetVAlign(), c.v) << c.set;
  }
  panel->GetTxtFormat()->SetTextAlignment(gfx::TextAlignment::Justified);
  EXPECT_EQ(panel->GetHAlign(), VC_H_ALIGN_CENTER);
}

TEST_F(TextPanelTest, AlignmentShowsAtTheNextRebuildOnly) {
  panel->SetText(L"Wide");
  panel->SetHAlign(VC_H_ALIGN_RIGHT);
  EXPECT_EQ(panel->GetTxtLayout()->GetTextAlignment(), gfx::TextAlignment::Center);
  panel->SetSize(121, 40);
  EXPECT_EQ(panel->GetTxtLayout()->GetTextAlignment(), gfx::TextAlignment::Trailing);
}

TEST_F(TextPanelTest, PageGeometryNeverNegative) {
  struct Case {
    float w, h, weight;
    VC_MARGIN m;
    float px, py, pw, ph;
  };
  const Case cases[] = {
      {120, 40, 1, {1, 1, 1, 1}, 2, 2, 116, 36},
      {120, 40, 2, {10, 0, 5, 1}, 12, 2, 101, 35},
      {3, 3, 1, {1, 1, 1, 1}, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    panel->SetFrameWeight(c.weight);
    panel->SetTextMargin(c.m);
    panel->SetSize(c.w, c.h);
    float x, y, w, h;
    panel->GetPagePos(x, y);
    panel->GetPageSize(w, h);
    EXPECT_EQ(x, c.px);
    EXPECT_EQ(y, c.py);
    EXPECT_EQ(w, c.pw);
    EXPECT_EQ(h, c.ph);
  }
}

TEST_F(TextPanelTest, TopAlignedTextScrollsUntilItsLastLineIsAtTheTop) {
  panel->SetVAlign(VC_V_ALIGN_TOP);
  panel->SetWordWarp(1);
  panel->SetText(L"one");
  gfx::HitTestMetrics hit;
  float hx, hy;
  panel->GetTxtLayout()->HitTestTextPosition(0, false, &hx, &hy, &hit);
  float line = hit.height;
  ASSERT_GT(line, 0);
  // A page one line high with three lines of text.
  panel->SetSize(120, std::ceil(line) + 4);
  panel->SetText(L"one\ntwo\nthree");
  gfx::TextMetrics metrics;
  panel->GetTxtLayout()->GetMetrics(metrics);
  ASSERT_EQ(metrics.lineCount, 3u);
  EXPECT_NEAR(panel->GetMaxScrool(1), metrics.height - line, 0.01);
  // Centred text gets no scroll room beyond its height.
  panel->SetVAlign(VC_V_ALIGN_CENTER);
  panel->SetText(L"one\ntwo\nthree!");
  float w, h;
  panel->GetPageSize(w, h);
  panel->GetTxtLayout()->GetMetrics(metrics);
  EXPECT_NEAR(panel->GetMaxScrool(1), metrics.height - h, 0.01);
}

TEST_F(TextPanelTest, WideTextIsLaidOutAsWideAsItIs) {
  panel->SetSize(30, 20);
  panel->SetText(L"a rather long text that does not fit");
  float w, h;
  panel->GetPageSize(w, h);
  EXPECT_GT(panel->GetTxtLayout()->GetMaxWidth(), w);
  EXPECT_GT(panel->GetMaxScrool(0), 0);
}

TEST_F(TextPanelTest, DrawsItsTextInsideThePage) {
  form->Redraw();
  EXPECT_EQ(InkPixels(12, 12, 128, 48), 0);
  panel->SetText(L"Hello");
  form->Redraw();
  EXPECT_GT(InkPixels(12, 12, 128, 48), 10);
  // The frame stays the frame colour; nothing is drawn outside the control.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 10, 30), {0.25f, 0.25f, 0.25f, 1}));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, 150, 30), {1, 1, 1, 1}));
}

TEST(TextPanelConstants, SlantsAreComputedAtLoad) {
  EXPECT_NEAR(vorn::kTabSlantA, 1.6778f, 0.0005f);
  EXPECT_NEAR(vorn::kTabSlantB, 3.6311f, 0.0005f);
  EXPECT_NEAR(vorn::kTabSlantC, 6.2546f, 0.0005f);
}

}  // namespace
