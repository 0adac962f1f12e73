// The option chips: which chips each spread mode shows and where, their
// colours drawn, their tips from the pop-up's options (LangPack formats
// through the checked formatter), hovering, and clicks that switch an
// option and hand it to the pop-up.
#include <vector>

#include "CSpreadSetTip.h"
#include "SpreadOptionsFixture.h"
#include "ThemeColors.h"
#include "WideFormat.h"

namespace autoorder_spread_options_test {

using autoorder::CSpreadSetTip;
using autoorder::PriorityTypeCtrl;

// Each test builds its own strip with Strip, reads chips back through Shown, Types and Chip, and
// calls the mouse handlers directly, so no real pointer takes part.
class AutoOrderSpreadTip : public SpreadOptionsFixture {
 protected:
  // The strip leaves the form before it is deleted, so the form keeps no pointer to a dead
  // control. Both steps come before the base TearDown because they still use the form.
  void TearDown() override {
    if (strip != nullptr) {
      form->DelInline(strip);
      delete strip;
      strip = nullptr;
    }
    SpreadOptionsFixture::TearDown();
  }
  // The strip on the main form at (40, 300), placed as the tab places it.
  CSpreadSetTip* Strip(std::uint16_t mode = 5, const std::wstring& formula = L"A-B", int legs = 2) {
    strip = new CSpreadSetTip();
    strip->SetPos(kStripX, kStripY);
    form->AddInline(strip);
    Place(mode, formula, legs);
    return strip;
  }
  // The mode goes first because it decides which chips show, and the width asked for in the next
  // step follows from them. Pending work then runs, so the tests see a settled form.
  void Place(std::uint16_t mode, const std::wstring& formula, int legs) {
    strip->SetSpreadMode(mode, formula, legs);
    strip->SetStripSize(strip->GetStripWidth(), 25);
    vorntest::RunUntilIdle();
  }
  std::vector<int> Types() const {
    std::vector<int> out;
    for (const autoorder::SpreadOptionChip* c : strip->Shown()) out.push_back(c->type);
    return out;
  }
  // The shown chip of a type; null when it does not show.
  const autoorder::SpreadOptionChip* Shown(int type) const {
    for (const autoorder::SpreadOptionChip* c : strip->Shown())
      if (c->type == type) return c;
    return nullptr;
  }
  // Aims 12 pixels in from the chip's left edge, near the middle of its 25 pixels; dx shifts the
  // point while staying on the same chip if it is small.
  void Move(const autoorder::SpreadOptionChip* c, int dx = 0) {
    strip->OnMouseMove(0, int(c->rect[0]) + 12 + dx, 12);
  }
  // The release alone is the click: no press is sent before it.
  void Click(const autoorder::SpreadOptionChip* c) { strip->OnMouseUp(0, int(c->rect[0]) + 12, 12); }
  // Builds an expected tip from the text number, so the tests hold whatever wording or language
  // the text has.
  static std::wstring Formatted(unsigned number, autoorder::FormatArgs args) {
    wchar_t out[autoorder::kTextSize] = {};
    autoorder::FormatText(out, autoorder::GetLangText(number), args);
    return out;
  }

  static constexpr int kStripX = 40, kStripY = 300;
  CSpreadSetTip* strip = nullptr;
};

TEST_F(AutoOrderSpreadTip, EachModeShowsItsChipsPlacedSideBySide) {
  Make();
  Strip();
  struct Row {
    std::uint16_t mode;
    const wchar_t* formula;
    int legs;
    std::vector<int> types;
    int width;
  };
  // The width is 27 for each chip less 1: five chips give 134, four give 107 and one gives 26.
  // Chip 5 depends on the formula as well as the mode: mode 1 shows it for A-B but not for A-C.
  const Row rows[] = {{1, L"A-B", 2, {1, 2, 3, 4, 5}, 134}, {1, L"A-C", 2, {1, 2, 3, 4}, 107},
                      {3, L"A-B", 3, {1, 2, 3, 4}, 107},    {4, L"A-B", 2, {1, 2, 3, 4, 5}, 134},
                      {5, L"A-B", 2, {0, 1, 2, 3, 4}, 134}, {8, L"2*A-B", 3, {0, 1, 2, 3, 4}, 134},
                      {9, L"A-B", 2, {1, 2, 3, 4}, 107},    {10, L"A-B", 2, {1}, 26}};
  for (const Row& row : rows) {
    Place(row.mode, row.formula, row.legs);
    EXPECT_EQ(Types(), row.types) << "mode " << row.mode;
    EXPECT_EQ(strip->GetStripWidth(), row.width) << "mode " << row.mode;
    // Chips are 25 wide with 2 pixels between them. The fifth (k = 4) runs from 109 to 134, so its
    // right edge is the strip's width.
    for (std::size_t k = 0; k < strip->Shown().size(); ++k) {
      const autoorder::SpreadOptionChip* c = strip->Shown()[k];
      EXPECT_EQ(c->rect[0], 27.0f * k + 1) << "mode " << row.mode << " chip " << k;
      EXPECT_EQ(c->rect[2], 27.0f * k + 26);
      EXPECT_EQ(c->rect[1], 1);
      EXPECT_EQ(c->rect[3], 25);
    }
  }
  // Modes outside 1..10 leave the chips as they were.
  Place(1, L"A-B", 2);
  // In the table above, A-C takes chip 5 away from mode 1. Five chips here therefore show that the
  // call was ignored as a whole, not that the old mode was worked out again with the new formula.
  for (std::uint16_t mode : {0, 11}) {
    Place(mode, L"A-C", 4);
    EXPECT_EQ(Types(), (std::vector<int>{1, 2, 3, 4, 5})) << "mode " << mode;
  }
  // The stored mode holds over a refresh.
  strip->Refresh();
  EXPECT_EQ(Types(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(AutoOrderSpreadTip, ChipsTakeTheirStateAndTipsFromThePopupsOptions) {
  GiveBlock();
  Make();
  // This is a reference to the pop-up's own options, so the writes below change them without
  // touching its controls, and the chips follow at the next Refresh.
  autoorder::TSpreadOptions& r = popup->Options();
  struct Row {
    int cancelMode;
    bool on;
    std::wstring tip;
  };
  // Modes 2 and 3 have fixed texts of their own, while 1 and 0 share the text with the interval.
  // Off therefore differs from mode 1 in the chip's state, not in its tip.
  const Row rows[] = {{2, true, autoorder::GetLangText(1440)},
                      {3, true, autoorder::GetLangText(1441)},
                      {1, true, Formatted(1967, {12})},
                      {0, false, Formatted(1967, {12})}};
  Strip();
  for (const Row& row : rows) {
    r.AutoCancelMode = std::uint8_t(row.cancelMode);
    r.CancelInterval = 12;
    strip->Refresh();
    EXPECT_EQ(strip->Chip(0).on != 0, row.on) << "mode " << row.cancelMode;
    EXPECT_EQ(std::wstring(strip->Chip(0).tip), row.tip) << "mode " << row.cancelMode;
  }
  r.AutoCover = 1;
  r.CoverInterval = 45;
  r.IncTick = 2;
  r.DecTick = 3;
  r.ValidRange = 40;
  r.LongTime = 1;
  strip->Refresh();
  EXPECT_NE(strip->Chip(1).on, 0);
  EXPECT_EQ(std::wstring(strip->Chip(1).tip), Formatted(1968, {45}));
  // Chip reaches a chip by its type even when the mode hides it: the strip is in mode 5, which
  // does not show chip 5, yet its tip is kept up to date.
  EXPECT_EQ(std::wstring(strip->Chip(5).tip), Formatted(1969, {2, 3, 40}));
  // Looks for the plain number too, since the comparison above would also pass if both sides had
  // failed to format in the same way.
  EXPECT_NE(std::wstring(strip->Chip(5).tip).find(L"40"), std::wstring::npos);
  EXPECT_EQ(std::wstring(strip->Chip(2).tip), autoorder::GetLangText(266));
  EXPECT_EQ(std::wstring(strip->Chip(3).tip), autoorder::GetLangText(1966));
  EXPECT_EQ(std::wstring(strip->Chip(4).tip), autoorder::GetLangText(270));
  // LongTime was set above and belongs to chip 3; chip 4 follows ValidTime, which this test leaves
  // alone.
  EXPECT_NE(strip->Chip(3).on, 0);
  EXPECT_EQ(strip->Chip(4).on, 0);
}

TEST_F(AutoOrderSpreadTip, LabelsKeepNineCharactersAndFormatsShowForeignConversionsAsText) {
  overriding->texts[1970] = L"ABCDEFGHIJKL";
  overriding->texts[1969] = L"F %s %u/%u";
  overriding->texts[1968] = std::wstring(150, L'x') + L"%d";
  Make();
  popup->Options().IncTick = 4;
  popup->Options().DecTick = 6;
  Strip();
  // The text has twelve letters, A to L, and the label ends after the ninth.
  EXPECT_EQ(std::wstring(strip->Chip(0).label), L"ABCDEFGHI");
  // %s against a number shows as it stands; the others take their values.
  EXPECT_EQ(std::wstring(strip->Chip(5).tip), L"F %s 6/100");
  // The tip is cut at 100 characters, so the %d after 150 letters never comes into view.
  EXPECT_EQ(std::wstring(strip->Chip(1).tip), std::wstring(100, L'x'));
}

TEST_F(AutoOrderSpreadTip, OnChipsAndOffChipsAreDrawnInTheirColours) {
  Make();
  // With one option on, the same picture holds a chip of each state: chip 1 on and chip 2 off.
  popup->Options().AutoCover = 1;
  Strip(5);
  strip->Refresh();
  form->Redraw();
  using autoorder::ThemeColors;
  const autoorder::SpreadOptionChip* on = Shown(1);
  const autoorder::SpreadOptionChip* off = Shown(2);
  ASSERT_TRUE(on != nullptr && off != nullptr);
  // Turns an offset from a chip's top left corner into a point on the form, since chip rectangles
  // are relative to the strip.
  auto at = [&](const autoorder::SpreadOptionChip* c, int dx, int dy) {
    return Px(form, kStripX + int(c->rect[0]) + dx, kStripY + int(c->rect[1]) + dy);
  };
  EXPECT_TRUE(vorntest::ColorNear(at(on, 1, 1), ThemeColors::Color(104))) << vorntest::Describe(at(on, 1, 1));
  EXPECT_TRUE(vorntest::ColorNear(at(off, 1, 1), ThemeColors::Color(106))) << vorntest::Describe(at(off, 1, 1));
  // The gap between chips is the strip's background.
  EXPECT_TRUE(vorntest::ColorNear(at(on, 26, 10), ThemeColors::Color(47))) << vorntest::Describe(at(on, 26, 10));
  const int x0 = kStripX, y0 = kStripY;
  // One pixel in the label's colour is enough; where the glyphs lie inside the chip is not
  // checked.
  EXPECT_GT(Count(form, x0 + int(on->rect[0]), y0 + 1, x0 + int(on->rect[2]), y0 + 25, ThemeColors::Color(105), 40), 0)
      << "the on chip's label";
  EXPECT_GT(Count(form, x0 + int(off->rect[0]), y0 + 1, x0 + int(off->rect[2]), y0 + 25, ThemeColors::Color(107), 40),
            0)
      << "the off chip's label";
  Shot(form, "chips");
}

TEST_F(AutoOrderSpreadTip, HoveringShowsTheTipEndingAtTheChipsMiddleAndRedrawsOncePerChip) {
  Make();
  Strip(5);
  // Taken after the strip is placed, so the redraws of the set-up do not count.
  const int before = strip->Redraws();
  const autoorder::SpreadOptionChip* first = strip->Shown()[0];
  const autoorder::SpreadOptionChip* second = strip->Shown()[1];
  Move(first);
  Move(first, 3);
  EXPECT_EQ(strip->Redraws(), before + 1);
  EXPECT_EQ(strip->Hover(), 0);
  ASSERT_TRUE(strip->TipShown());
  EXPECT_EQ(std::wstring(strip->Tip()->GetTipText()), std::wstring(first->tip));
  int fx = 0, fy = 0, tx = 0, ty = 0;
  form->GetPos(fx, fy);
  strip->Tip()->GetOwnerForm()->GetPos(tx, ty);
  // The first chip runs from 1 to 26, so its middle is 13.5, cut to 13; the strip's and the form's
  // own positions bring it to the screen.
  const int middle = fx + kStripX + int((first->rect[0] + first->rect[2]) / 2);
  const int tipRight = tx + strip->Tip()->GetTipWidth();
  // One pixel of slack covers that cut half.
  EXPECT_LE(std::abs(tipRight - middle), 1) << "tip " << tx << "+" << strip->Tip()->GetTipWidth() << " middle " << middle;
  EXPECT_EQ(ty, fy + kStripY + 25);
  Move(second);
  EXPECT_EQ(strip->Redraws(), before + 2);
  EXPECT_EQ(strip->Hover(), 1);
  // Between chips: no chip, the tip goes.
  strip->OnMouseMove(0, int(second->rect[2]) + 1, 12);
  EXPECT_EQ(strip->Hover(), -1);
  EXPECT_FALSE(strip->TipShown());
  // Brings the tip back first, so that leaving the strip has something to hide.
  Move(second);
  strip->OnMouseLeave();
  EXPECT_EQ(strip->Hover(), -1);
  EXPECT_FALSE(strip->TipShown());
}

TEST_F(AutoOrderSpreadTip, AChipWithoutATipShowsNoPopup) {
  // Text 266 is the tip of chip 2. It is emptied before the strip exists, so the chip never gets a
  // tip.
  overriding->texts[266] = L"";
  Make();
  Strip(5);
  const autoorder::SpreadOptionChip* split = Shown(2);
  ASSERT_NE(split, nullptr);
  Move(split);
  // The chip still counts as hovered; just the pop-up stays away.
  EXPECT_EQ(strip->Hover(), 2);
  EXPECT_FALSE(strip->TipShown());
}

TEST_F(AutoOrderSpreadTip, AClickSwitchesItsOptionAndThePopupShowsAndSavesIt) {
  Make();
  Strip(5);
  autoorder::TSpreadOptions& r = popup->Options();
  // Off: 1 goes to the pop-up (nothing remembered but item 0).
  Click(Shown(0));
  EXPECT_EQ(r.AutoCancelMode, 1);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 1);
  EXPECT_EQ(Key("bAutoCancelOrder"), "1");
  // Refresh brings the chip's state in line with the options, so it comes before the chip is read.
  strip->Refresh();
  ASSERT_NE(Shown(0)->on, 0);
  // On: 0.
  Click(Shown(0));
  EXPECT_EQ(r.AutoCancelMode, 0);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 0);
  strip->Refresh();
  // The other chips switch their flags alike.
  Click(Shown(4));
  EXPECT_EQ(r.ValidTime, 1);
  EXPECT_NE(Ui().boxes[PriorityTypeCtrl::kValidTimeBox]->GetChecked(), 0);
  EXPECT_EQ(Key("bValidTime"), "1");
  // A click beside every chip still hands the options over (and saves).
  platform::ProfileWriteString(Settings(), "Spread", "bValidTime", "0");
  // The stored value was set to 0 behind the pop-up's back. At x = 139, past the 134 of the strip,
  // the click hits no chip, so the 1 read next can come just from saving the unchanged options.
  strip->OnMouseUp(0, strip->GetStripWidth() + 5, 12);
  EXPECT_EQ(Key("bValidTime"), "1");
}

TEST_F(AutoOrderSpreadTip, CancelSwitchedOffAndOnFromTheChipBringsBackTheListsItem) {
  Make();
  // Choosing the item and saving puts mode 2 into the options before the strip is made, so the
  // chip starts switched on.
  Ui().autoCancel->SetCurSel(2);
  popup->SaveConfig();
  Strip(5);
  ASSERT_NE(Shown(0)->on, 0);
  EXPECT_EQ(std::wstring(Shown(0)->tip), autoorder::GetLangText(1440));
  Click(Shown(0));
  strip->Refresh();
  EXPECT_EQ(Shown(0)->on, 0);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 0);
  // Switching on again yields 2 and not the 1 of the test before, because the list's last item
  // other than 0 is remembered while the option is off.
  Click(Shown(0));
  strip->Refresh();
  EXPECT_EQ(popup->Options().AutoCancelMode, 2);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 2);
  EXPECT_EQ(Key("bAutoCancelOrder"), "2");
  EXPECT_NE(Shown(0)->on, 0);
}

TEST_F(AutoOrderSpreadTip, WithoutThePopupTheChipsShowAndClicksChangeNothing) {
  // Make is not called here, so there is no pop-up to read options from or to hand them to.
  Strip(5);
  EXPECT_EQ(Types(), (std::vector<int>{0, 1, 2, 3, 4}));
  for (const autoorder::SpreadOptionChip* c : strip->Shown()) EXPECT_EQ(c->on, 0);
  Click(Shown(1));
  strip->Refresh();
  EXPECT_EQ(Shown(1)->on, 0);
}

}  // namespace autoorder_spread_options_test
