// The dialogs' themed controls in a test form: the drop list's items, its
// disabled state and its owner's own list, the number edit's range, the
// radio box that stays checked, the date and time edit's value, and the
// buttons' focus frame drawn.
#include "DialogCtrls.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "TimeEdit.h"

namespace qdtest {
namespace {

// Records what the drop list tells its owner. Selections and openings are kept apart, so a test
// can check that one came without the other.
struct ComboOwner final : quantdesk::ComboBoxSpi {
  std::vector<int> selected, dropDowns;
  void OnSelect(int, int index, void*) override { selected.push_back(index); }
  void OnDropDown(int id) override { dropDowns.push_back(id); }
};

class DialogCtrlsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
  }
  // Gives the control a place in the form and shows it. The cast makes the lookup of Show start at
  // VLCtrl, whatever T declares under that name. The test still owns the control and hands it to
  // Remove at its end.
  template <typename T>
  T* Place(T* ctrl, float x, float y, float w, float h) {
    ctrl->SetPos(x, y);
    ctrl->SetSize(w, h);
    form_->AddInline(ctrl);
    static_cast<VLCtrl*>(ctrl)->Show();
    return ctrl;
  }
  // Taken out of the form before the delete, so that the form is not left with a pointer to a dead
  // control.
  void Remove(VLCtrl* ctrl) {
    form_->DelInline(ctrl);
    delete ctrl;
  }
};

TEST_F(DialogCtrlsTest, TheDropListAppendsOpensAndStaysShutWhenDisabled) {
  ComboOwner owner;
  auto* combo = Place(new quantdesk::ComboBoxCtrl(7, &owner), 20, 20, 160, 26);
  combo->SetItem(0, L"1 minute", nullptr);
  combo->SetItem(1, L"5 minutes", nullptr);
  combo->SetItem(5, L"Day", nullptr);  // past the end: appended
  // Index 1 exists, so its text is replaced and the count stays at three; "Day", asked for at 5,
  // stands at index 2.
  combo->SetItem(1, L"3 minutes", nullptr);
  ASSERT_EQ(combo->Items().size(), 3u);
  EXPECT_EQ(combo->Items()[1].text, L"3 minutes");
  EXPECT_EQ(combo->Items()[2].text, L"Day");
  combo->selected = 0;
  vorntest::RunUntilIdle();
  // A point on the arrow: 12 pixels in from the right edge at 180, so x 168, and half way down the
  // 26 pixels of height, y 33.
  const int ax = 20 + 160 - 12, ay = 33;

  combo->SetEnabled(0);
  vorntest::MouseMove(form_, ax, ay);
  vorntest::MouseDown(form_, ax, ay);
  vorntest::MouseUp(form_, ax, ay);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(combo->Hovered());
  EXPECT_EQ(combo->OpenList(), nullptr);

  combo->SetEnabled(1);
  // Without a list of its own the control only tells the owner, by its id 7, and OpenList stays
  // null.
  combo->ownList = false;
  // One pixel beside the last position, so the pointer really moves now that the control is
  // enabled.
  vorntest::MouseMove(form_, ax - 1, ay);
  vorntest::MouseDown(form_, ax, ay);
  vorntest::MouseUp(form_, ax, ay);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(combo->Hovered());
  EXPECT_EQ(owner.dropDowns, std::vector<int>{7});
  EXPECT_EQ(combo->OpenList(), nullptr);

  combo->ownList = true;
  vorntest::MouseDown(form_, ax, ay);
  vorntest::MouseUp(form_, ax, ay);
  vorntest::RunUntilIdle();
  quantdesk::QMenuForm* list = combo->OpenList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->List()->items.size(), 3u);
  // The control's width of 160 less 2.
  EXPECT_FLOAT_EQ(list->List()->itemWidth, 158);
  Shot("combo-open");
  // A second press on the arrow shuts it; a third opens it again.
  vorntest::MouseDown(form_, ax, ay);
  vorntest::MouseUp(form_, ax, ay);
  vorntest::RunUntilIdle();
  EXPECT_EQ(combo->OpenList(), nullptr);
  // Opening and shutting by the arrow is no choice, so OnSelect has not been called yet.
  EXPECT_TRUE(owner.selected.empty());
  vorntest::MouseDown(form_, ax, ay);
  vorntest::MouseUp(form_, ax, ay);
  vorntest::RunUntilIdle();
  list = combo->OpenList();
  ASSERT_NE(list, nullptr);
  // The third row chosen: stored, then told.
  vorntest::MouseMove(list, 30, 2 * 25 + 12);
  // The press alone chooses, without a release. With rows 25 high, y is 2 * 25 + 12 = 62, inside
  // the third row, which runs from 50 to 75.
  vorntest::MouseDown(list, 30, 2 * 25 + 12);
  vorntest::RunUntilIdle();
  EXPECT_EQ(combo->selected, 2);
  // One entry for the whole test: setting selected = 0 directly at the start told the owner
  // nothing.
  EXPECT_EQ(owner.selected, std::vector<int>{2});
  EXPECT_EQ(combo->OpenList(), nullptr);
  Remove(combo);
}

TEST_F(DialogCtrlsTest, EditsRadiosAndTheTimeEditKeepTheirRules) {
  auto* num = Place(new quantdesk::NumEdit(3), 20, 80, 100, 26);
  num->rangeCheck = true;
  num->minimum = 1;
  num->maximum = 100;
  int changes = 0;
  num->changeContext = &changes;
  // A call with an id other than 3 would add 100, so the one total checks both the number of calls
  // and the id.
  num->onChange = [](void* context, int id) { *static_cast<int*>(context) += id == 3 ? 1 : 100; };
  num->SetFocus();
  // The letter is refused while the digits around it are kept, which leaves 15.
  vorntest::TypeText(form_, L"1x5");
  vorntest::RunUntilIdle();
  wchar_t text[32] = {};
  num->GetText(text, 32);
  EXPECT_EQ(std::wstring(text), L"15");
  // The added 0 would make 150; that is above the maximum, so the text becomes 100.
  vorntest::TypeText(form_, L"0");
  vorntest::RunUntilIdle();
  num->GetText(text, 32);
  EXPECT_EQ(std::wstring(text), L"100");
  // Three keys of "1x5" and the later "0" make four; putting the text back to 100 adds no call of
  // its own.
  EXPECT_EQ(changes, 4);  // every key, the refused one too

  int grouped = 0;
  auto* radio = Place(new quantdesk::QRadioBox(), 20, 120, 120, 24);
  radio->SetText(L"Minutes");
  radio->groupContext = &grouped;
  radio->onGroup = [](void* context, quantdesk::QRadioBox*) { ++*static_cast<int*>(context); };
  vorntest::RunUntilIdle();
  // The second click hits a box that is already checked: it must stay checked and must not call
  // onGroup again, hence the count of 1 below.
  for (int i = 0; i < 2; ++i) {
    vorntest::MouseDown(form_, 30, 132);
    vorntest::MouseUp(form_, 30, 132);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(radio->GetChecked()) << "click " << i;
  }
  EXPECT_EQ(grouped, 1);

  auto* time = Place(new quantdesk::CFTimeEditCtrl(true), 20, 160, 280, 26);
  SYSTEMTIME t;
  t.wYear = 2025;
  t.wMonth = 6;
  t.wDay = 13;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 7;
  time->SetDateTime(t);
  // The parts are packed as decimal digits, year first and two digits for each later part: 2025 06
  // 13 09 05 07.
  EXPECT_EQ(time->GetDateTimeValue(), 20250613090507LL);
  // The February rows cover the leap year rule: 1900 divides by 100 but not by 400 and has 28
  // days, while 2000 divides by 400 and 2024 by 4 alone, so both have 29.
  const struct {
    int year, month, days;
  } months[] = {{1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2025, 4, 30}, {2025, 12, 31}};
  for (const auto& m : months) {
    t.wYear = std::uint16_t(m.year);
    t.wMonth = std::uint16_t(m.month);
    // Day 1 exists in every month, so each date set here is a valid one.
    t.wDay = 1;
    time->SetDateTime(t);
    EXPECT_EQ(time->DaysInMonth(), m.days) << m.year << "-" << m.month;
  }
  // The placeholder of an empty edit without the focus, an underlined label
  // and a themed spin edit, drawn beside them.
  auto* search = Place(new quantdesk::QEditCtrl(), 20, 200, 200, 26);
  search->SetPlaceholder(L"Contract code or initials");
  auto* label = Place(new quantdesk::StaticCtrl(), 20, 240, 200, 20);
  label->SetText(L"Strategy folder");
  label->textColour = quantdesk::QuantColour(quantdesk::kRoleLinkText);
  label->align = quantdesk::StaticCtrl::kMiddle;
  auto* spin = Place(new quantdesk::SpinEdit(), 20, 270, 100, 26);
  quantdesk::ApplyQSpinEditColours(spin);
  spin->SetLimitValue(1, 500);
  spin->SetValue(20);
  vorntest::RunUntilIdle();
  // The placeholder is looked for among the texts of a full draw, since it is drawn by the edit
  // and is not its content.
  const auto runs = vorntest::TextRunsOfFullDraw(form_);
  bool placeholder = false;
  for (const auto& run : runs) placeholder = placeholder || run.text == L"Contract code or initials";
  EXPECT_TRUE(placeholder);
  // An empty description means that no text in the form was cut off.
  EXPECT_EQ(vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(form_)), "");
  Shot("dialog-controls");
  search->SetFocus();
  vorntest::RunUntilIdle();
  placeholder = false;
  for (const auto& run : vorntest::TextRunsOfFullDraw(form_)) placeholder = placeholder || run.text == L"Contract code or initials";
  EXPECT_FALSE(placeholder) << "not while the edit has the focus";
  Remove(spin);
  Remove(label);
  Remove(search);
  Remove(time);
  Remove(radio);
  Remove(num);
}

TEST_F(DialogCtrlsTest, AFocusedButtonDrawsItsFocusFrame) {
  auto* button = Place(new VCButton(), 40, 40, 80, 30);
  button->SetBackColor(quantdesk::QuantColour(quantdesk::kRoleButtonBack), VC_STATUS_ALL);
  // With the button's own frame at weight 0, focus colour on its edge can only come from the
  // installed focus frame.
  button->SetFrameWeight(0);
  button->SetText(L"OK");
  quantdesk::InstallFocusFrame(button);
  auto* other = Place(new quantdesk::QEditCtrl(), 40, 100, 80, 26);
  const D3DCOLORVALUE focus = quantdesk::QuantColour(quantdesk::kRoleFocusFrame);
  // The focus goes elsewhere first, so that the unfocused look is checked before the focused one.
  other->SetFocus();
  vorntest::RunUntilIdle();
  // Called for the drawing itself, so that Pixel reads the current state; the returned runs are
  // not used.
  vorntest::TextRunsOfFullDraw(form_);
  EXPECT_FALSE(vorntest::ColorNear(vorntest::Pixel(form_, 40, 55), focus)) << vorntest::Describe(vorntest::Pixel(form_, 40, 55));
  button->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::TextRunsOfFullDraw(form_);
  // The button covers x 40 to 120 and y 40 to 70, so (40, 55) is the middle of its left edge and
  // (80, 40) the middle of its top edge.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 40, 55), focus)) << vorntest::Describe(vorntest::Pixel(form_, 40, 55));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 80, 40), focus)) << vorntest::Describe(vorntest::Pixel(form_, 80, 40));
  Remove(other);
  Remove(button);
}

}  // namespace
}  // namespace qdtest
