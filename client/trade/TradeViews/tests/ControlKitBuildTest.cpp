// TradeViews' builds of the kit's edits, lists, combos and check box on a
// shown form: what typing, the wheel, focus changes and clicks do and what
// the owners hear.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "Edits.h"
#include "KitBuild.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "ThemeControls.h"

namespace tvtest {
namespace {

using korvane::kit::TCheck;
using korvane::kit::TComBox;
using korvane::kit::TEdit;
using korvane::kit::TFractEdit;
using korvane::kit::TListCtrl;
using korvane::kit::TNumberEdit;

void NoteCode(void* owner, TEdit*, int code) { static_cast<std::vector<int>*>(owner)->push_back(code); }

struct FractSeen {
  int calls = 0;
};

class KitBuildTest : public ControlsTest {
 protected:
  TNumberEdit* NumberAt(int x, int y) {
    TNumberEdit* edit = tradeviews::CreateThemeNumberEdit(nullptr, false);
    edit->SetPos(float(x), float(y));
    edit->SetSize(120, 24);
    form->AddInline(edit);
    edit->Owner = &notes;
    edit->OnNotify = &NoteCode;
    return edit;
  }
  // Owners outlive their controls, as a view does: the teardown still runs
  // the loop, where the form losing the desktop focus tells the focused
  // control, and the control its owner.
  std::vector<int> notes;
  FractSeen seen;
};

TEST_F(KitBuildTest, NumberEditTakesOnlyWhatItsRuleAllows) {
  struct Case {
    const char* what;
    const wchar_t* text;
    unsigned anchor;
    int length;  // the selection, negative when dragged right to left
    bool minus, decimals;
    int mode, maximum;
    const wchar_t* typed;
    const wchar_t* after;
  } cases[] = {
      {"a full stop without decimals", L"1", 1, 0, false, false, 1, 9999, L".", L"1"},
      {"a full stop with decimals", L"1", 1, 0, false, true, 2, 9999, L".", L"1."},
      {"a minus without minus", L"", 0, 0, false, false, 2, 9999, L"-", L""},
      {"a minus after 12 even with minus", L"12", 2, 0, true, false, 2, 9999, L"-", L"12"},
      {"a minus leading with minus", L"12", 0, 0, true, false, 2, 9999, L"-", L"-12"},
      {"a fifth digit on 9999 in range mode 1", L"9999", 4, 0, false, false, 1, 9999, L"9", L"9999"},
      {"the same in range mode 2", L"9999", 4, 0, false, false, 2, 99999, L"9", L"99999"},
      {"a selected digit replaced within range", L"4000", 0, 1, false, false, 1, 5000, L"5", L"5000"},
      {"a selected digit replaced past the range", L"4000", 0, 1, false, false, 1, 5000, L"6", L"4000"},
      {"right to left, within range", L"4000", 1, -1, false, false, 1, 5000, L"5", L"5000"},
      {"right to left, past the range", L"4000", 1, -1, false, false, 1, 5000, L"6", L"4000"},
  };
  TNumberEdit* edit = NumberAt(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit->AllowMinus = c.minus;
    edit->AllowDecimal = c.decimals;
    edit->RangeCheck = c.mode;
    edit->MaxValue = c.maximum;
    edit->SetText(c.text);
    edit->SetFocus();
    Pump();
    edit->SetSelect(c.anchor, c.length);
    Type(c.typed);
    EXPECT_EQ(TextOf(edit), c.after);
  }
}

TEST_F(KitBuildTest, WheelDownFromTheMinimumStopsInModesOneAndThree) {
  struct Case {
    int mode;
    const wchar_t* after;
  } cases[] = {{1, L"2"}, {2, L"1"}, {3, L"2"}};
  TNumberEdit* edit = NumberAt(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    edit->MinValue = 2;
    edit->RangeCheck = c.mode;
    edit->SetText(L"2");
    WheelOn(form, 40, 20, -1);
    EXPECT_EQ(TextOf(edit), c.after);
  }
  edit->SetText(L"9999");
  WheelOn(form, 40, 20, 1);
  EXPECT_EQ(TextOf(edit), L"9999");
}

TEST_F(KitBuildTest, OwnersHearTypedDigitsTwiceAndKeysOnce) {
  TNumberEdit* number = NumberAt(10, 10);
  number->SetText(L"1");
  number->SetFocus();
  Pump();
  number->SetSelect(1, 0);
  notes.clear();
  Type(L"5");
  EXPECT_EQ(notes, (std::vector<int>{'5', '5'})) << "edit layer and number layer";
  notes.clear();
  Key(VK_BACK);
  EXPECT_EQ(notes, std::vector<int>{8});
  EXPECT_EQ(TextOf(number), L"1") << "an emptied box is not filled back";

  TEdit* text = tradeviews::CreateThemeEdit(nullptr, false);
  text->SetPos(10, 50);
  text->SetSize(120, 24);
  form->AddInline(text);
  text->Owner = &notes;
  text->OnNotify = &NoteCode;
  text->SetText(L"");
  text->SetFocus();
  Pump();
  notes.clear();
  Type(L".");
  Key(VK_RETURN);
  EXPECT_EQ(notes, (std::vector<int>{'.', 13})) << "a full stop as typed, Return once from key-down";
  notes.clear();
  text->SetText(L"abc");
  EXPECT_EQ(notes, std::vector<int>{0}) << "a change while focused";
  number->SetFocus();
  Pump();
  notes.clear();
  text->SetText(L"x");
  EXPECT_TRUE(notes.empty()) << "not while another box has the focus";
}

// The trade views' number boxes have no key handling of their own, but a
// paste is still checked whole: letters never reach a price or lot box.
TEST_F(KitBuildTest, APasteIntoANumberBoxIsCheckedWhole) {
  TNumberEdit* edit = NumberAt(10, 10);
  struct Case {
    const wchar_t* clip;
    const wchar_t* after;
  } cases[] = {{L"12a", L"5"}, {L"99999", L"5"}, {L"12", L"512"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.clip, c.clip + std::wcslen(c.clip)));
    edit->SetText(L"5");
    edit->SetFocus();
    Pump();
    edit->SetSelect(1, 0);
    ASSERT_TRUE(platform::window::SetClipboardText(c.clip));
    vorntest::KeyDown(form, VK_CONTROL);
    vorntest::KeyDown(form, 'V');
    Pump();
    vorntest::KeyUp(form, 'V');
    vorntest::KeyUp(form, VK_CONTROL);
    Pump();
    EXPECT_EQ(TextOf(edit), c.after);
  }
}

TEST_F(KitBuildTest, FractionEditHidesItsNumeratorAndTellsOnceFocusLeftAllParts) {
  TFractEdit* fract = tradeviews::NewTvFractEdit(false);
  fract->SetPos(10, 10);
  fract->SetSize(140, 26);
  form->AddInline(fract);
  fract->SetFontSize(13);
  fract->SetDenominator(8);
  TNumberEdit* other = NumberAt(10, 60);
  fract->Owner = &seen;
  fract->OnChanged = [](void* owner, TFractEdit*) { ++static_cast<FractSeen*>(owner)->calls; };

  fract->SetInteger(12);
  fract->SetNumerator(3);
  wchar_t text[64] = {};
  fract->GetText(text, 64);
  EXPECT_STREQ(text, L"12+3");

  fract->IntPart->SetFocus();
  Pump();
  fract->NumPart->SetFocus();
  Pump();
  EXPECT_EQ(seen.calls, 0) << "the focus moved within the edit";
  other->SetFocus();
  Pump();
  EXPECT_EQ(seen.calls, 1);

  fract->IntPart->SetText(L"");
  fract->IntPart->SetFocus();
  Pump();
  other->SetFocus();
  Pump();
  EXPECT_FALSE(fract->NumPart->IsShow()) << "an empty integer part left hides the numerator";
  fract->GetText(text, 64);
  EXPECT_STREQ(text, L"");
  fract->IntPart->SetFocus();
  Pump();
  EXPECT_TRUE(fract->NumPart->IsShow());
}

class OwnerMessages final : public korvane::kit::baseproc {
 public:
  std::vector<int> messages;
  void OnMessage(int msg, std::int64_t, std::int64_t) override { messages.push_back(msg); }
};

TEST_F(KitBuildTest, ComboRowsTextsAndValues) {
  TComBox* box = tradeviews::CreateThemeDownBox(form->GetInline(), 13);
  box->SetPos(10, 10);
  box->SetSize(120, 24);
  OwnerMessages owner;
  box->Owner = &owner;
  box->AddItem(L"A", 0, L"first");
  box->AddItem(L"B", 0, L"second");
  box->AddItem(L"A", 0, L"third");
  Pump();
  EXPECT_EQ(box->List->Strings, (std::vector<std::wstring>{L"A", L"B"}));
  box->List->OnSelect(box->List->SelectOwner, box->List, 1);  // the drop list's choice of row 1
  EXPECT_EQ(box->Text, L"B");
  EXPECT_EQ(owner.messages, std::vector<int>{1039}) << "1039 alone, after the choice";
  wchar_t value[16] = {};
  box->SetCurSel(2);
  box->GetCurValue(value, 16);
  EXPECT_STREQ(value, L"first") << "the map keeps the first A";
  box->Text = L"Z";
  box->GetCurValue(value, 16);
  EXPECT_STREQ(value, L"");
  float w = 0, h = 0;
  box->List->GetSize(w, h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
}

TEST_F(KitBuildTest, ListScrollsOnlyWhenRowsPassTheVisibleOnes) {
  TListCtrl* list = tradeviews::NewTvListCtrl(false);
  list->SetPos(10, 10);
  list->SetSize(150, 77);
  form->AddInline(list);
  int picked = -1;
  list->SelectOwner = &picked;
  list->OnSelect = [](void* owner, TListCtrl*, int row) { *static_cast<int*>(owner) = row; };
  for (const wchar_t* t : {L"one", L"two", L"three"}) list->AddText(t);
  EXPECT_FALSE(list->ThumbShown);
  WheelOn(form, 50, 30, -1);
  EXPECT_EQ(list->TopRow, 0) << "no bar: the wheel is ignored";

  for (int i = 3; i < 10; ++i) list->AddText(L"row " + std::to_wstring(i));
  ASSERT_TRUE(list->ThumbShown);
  EXPECT_EQ(list->ThumbRect.right - list->ThumbRect.left, 12);
  for (int i = 0; i < 12; ++i) WheelOn(form, 50, 30, -1);
  EXPECT_EQ(list->TopRow, 7) << "10 rows, 3 visible";
  for (int i = 0; i < 12; ++i) WheelOn(form, 50, 30, 1);
  EXPECT_EQ(list->TopRow, 0);

  // A press on the thumb drags it and picks nothing.
  const int tx = 10 + int((list->ThumbRect.left + list->ThumbRect.right) / 2);
  const int ty = 10 + int((list->ThumbRect.top + list->ThumbRect.bottom) / 2);
  vorntest::MouseMove(form, tx, ty);
  vorntest::MouseDown(form, tx, ty);
  vorntest::MouseMove(form, tx, ty + 40);
  vorntest::MouseUp(form, tx, ty + 40);
  Pump();
  EXPECT_GT(list->TopRow, 0);
  EXPECT_EQ(picked, -1);
  EXPECT_EQ(list->CurRow, -1);
  // A press on a row picks it.
  Click(40, 10 + 25 + 12);
  EXPECT_EQ(picked, list->TopRow + 1);
  wchar_t text[260];
  list->GetCurText(text);
  EXPECT_EQ(std::wstring(text), list->Strings[std::size_t(picked)]);
}

TEST_F(KitBuildTest, CheckBoxDrawsItsStateAndTogglesOnDoubleClicks) {
  TCheck* check = tradeviews::CreateThemeCheck(form->GetInline(), L"Confirm", false);
  check->SetPos(10, 10);
  check->SetSize(140, 25);
  OwnerMessages owner;
  check->Owner = &owner;
  Pump();
  // The box's left edge lies near x = 4 of the control: t = (25 - 1 - 16) / 2.
  auto edgeIs = [&](const D3DCOLORVALUE& colour) {
    for (int x = 12; x <= 16; ++x)
      if (vorntest::ColorNear(Px(x, 22), colour, 12)) return true;
    return false;
  };
  EXPECT_TRUE(edgeIs(tradeviews::ThemeColour(9, false))) << "the frame colour";
  check->SetEnabled(0);
  EXPECT_TRUE(edgeIs(tradeviews::ThemeColour(7, false))) << "the disabled frame colour";
  Click(70, 22, 2);
  EXPECT_EQ(check->GetChecked(), 0) << "disabled";
  check->SetEnabled(1);
  Pump();
  Click(70, 22);
  Click(70, 22, 2);
  EXPECT_EQ(check->GetChecked(), 0) << "a click and a double click: two toggles";
  EXPECT_EQ(owner.messages, (std::vector<int>{1329, 1329})) << "1329 only, after each toggle";
}

// The trade views' boxes keep their text on one line across the whole box
// and draw text and arrow in the normal state's colours, also while the
// mouse is over them.
TEST_F(KitBuildTest, DownBoxesDrawOneLineInTheirNormalColours) {
  using korvane::kit::TDownBox;
  const D3DCOLORVALUE hover{0.9f, 0.1f, 0.1f, 1};
  struct Case {
    const char* what;
    TDownBox* (*make)(VLCtrl* parent);
    int back;  // the box's back colour id
  };
  const Case cases[] = {
      {"read-only box", [](VLCtrl* p) { return tradeviews::CreateThemeDownBoxRO(p, L"", false); }, 11},
      {"combo", [](VLCtrl* p) -> TDownBox* { return tradeviews::CreateThemeDownBox(p, 13); }, 3},
  };
  int y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDownBox* box = c.make(form->GetInline());
    box->SetPos(10, float(y));
    box->SetSize(120, 24);
    box->Text = L"Shanghai Futures Exchange";  // wider than the box
    box->SetTextColor(hover, VC_STATUS_HOVER);
    box->SetBtnForeColor(hover, VC_STATUS_HOVER);
    vorntest::MouseMove(form, 60, y + 12);
    Pump();
    const Ink ink = InkIn(11, y + 1, 129, y + 23, tradeviews::ThemeColour(c.back, false));
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.bottom - ink.top, 14) << "one line of SimSun 13";
    EXPECT_LT(ink.left, 14) << "the text runs from the left edge";
    int hovered = 0, arrow = 0;
    for (int py = y + 1; py < y + 23; ++py)
      for (int px = 11; px < 129; ++px) {
        const std::uint32_t p = vorntest::Pixel(form, px, py);
        hovered += vorntest::ColorNear(p, hover, 60);
        arrow += px > 110 && vorntest::ColorNear(p, tradeviews::ThemeColour(6, c.back == 3), 40);
      }
    EXPECT_EQ(hovered, 0) << "nothing in the hover colours";
    EXPECT_GT(arrow, 0) << "the arrow in the normal colour";
    y += 40;
  }
}

// The spin edit's arrow button: 15 wide in TradeViews' build, 16 in the
// kit's, both at the left of the 17-wide column.
TEST_F(KitBuildTest, TheSpinArrowButtonIsFifteenWide) {
  using korvane::kit::TSpinEdit;
  struct Case {
    const char* what;
    TSpinEdit* spin;
    float width;
  };
  const Case cases[] = {
      {"trade views", tradeviews::CreateThemeSpinEdit(form->GetInline()), 15},
      {"kit", new TSpinEdit(14), 16},
  };
  form->GetInline()->AddChild(cases[1].spin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spin->SetPos(10, 10);
    c.spin->SetSize(140, 24);
    float x = 0, top = 0, w = 0, h = 0;
    c.spin->Buttons->GetPos(x, top);
    c.spin->Buttons->GetSize(w, h);
    EXPECT_EQ(x, 140 - 17);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, 22);
    c.spin->Edit->GetSize(w, h);
    EXPECT_EQ(w, 140 - 17) << "the number edit";
  }
}

}  // namespace
}  // namespace tvtest
