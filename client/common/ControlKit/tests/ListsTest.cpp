// The kit's list and combo box: rows of unique texts over all items, the
// scroll thumb and the wheel, the list width, and a click in the open
// drop-down telling the owner 1360 before and 1039 after the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lists.h"
#include "Painter.h"
#include "KitFormTest.h"
#include "platform/gfx/Gfx.h"

namespace {

using korvane::kit::TComBox;
using korvane::kit::TListCtrl;

// Stands in as the box's owner and copies the text during the call, since by the end of a click
// the earlier text is gone. It takes the first argument to be the TComBox, so it fits only
// messages that carry one.
class Recorder : public korvane::kit::baseproc {
 public:
  struct Got {
    int msg;
    std::wstring text;  // the box's text as the message arrived
  };
  std::vector<Got> got;
  void OnMessage(int msg, std::int64_t w, std::int64_t) override {
    got.push_back({msg, reinterpret_cast<TComBox*>(w)->Text});
  }
};

class ListsTest : public KitFormTest {};

TEST_F(ListsTest, RepeatedTextsShareOneRowAndTheFirstItemKeepsTheText) {
  auto* box = new TComBox();
  form->AddInline(box);
  box->AddItem(L"A", 1, L"first");
  box->AddItem(L"B", 2, nullptr);
  box->AddItem(L"A", 3, L"second");
  // The rows hold unique texts while Items keeps all three entries. The lookup by text keeps the
  // first "A" with data 1, but selecting "A" gives index 2, the last one.
  EXPECT_EQ(box->List->Strings, (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(box->Items().size(), 3u);
  EXPECT_EQ(box->ItemsByText().at(L"A").data, 1u);
  box->SelectText(L"A");
  EXPECT_EQ(box->CurSel, 2) << "the last equal item wins";
  wchar_t second[101];
  box->FindByText(second);
  EXPECT_STREQ(second, L"first");
  box->SetCurSel(7);
  EXPECT_EQ(box->CurSel, 2) << "an index out of range is ignored";
  box->Clear();
  EXPECT_TRUE(box->Text.empty());
  EXPECT_EQ(box->List->RowCount, 0);
  // The buffer still holds "first" from before, so this also shows that a failed search empties
  // it.
  box->FindByText(second);
  EXPECT_STREQ(second, L"");
}

TEST_F(ListsTest, ListWidthAddsRoomForTheThumbFromFourItems) {
  auto* box = new TComBox();
  form->AddInline(box);
  platform::gfx::TextFormat format(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL, platform::gfx::FontStyle::Normal,
                                   platform::gfx::FontStretch::Normal, 13, L"en-us");
  box->MeasureFormat = &format;
  EXPECT_EQ(box->GetListWidth(), 0);
  for (const wchar_t* t : {L"Limit", L"Market price", L"Best"}) box->AddItem(t, 0, nullptr);
  const int widest = int(korvane::kit::MeasureText(L"Market price", &format).width);
  // Three items get exactly the widest text's width.
  EXPECT_EQ(box->GetListWidth(), widest);
  box->AddItem(L"Queue", 0, nullptr);
  // "Queue" is narrower than the widest text, so the extra 15 comes from the count reaching four
  // and not from the text.
  EXPECT_EQ(box->GetListWidth(), widest + 15);
}

TEST_F(ListsTest, ThumbAndWheelOfALongList) {
  auto* list = new TListCtrl();
  list->SetPos(10, 10);
  form->AddInline(list);
  // Five rows of 25 plus 2 for the frame, so 5 of the 12 rows are visible.
  list->SetSize(150, 25 * 5 + 2);
  std::vector<std::wstring> rows;
  for (int i = 0; i < 12; ++i) rows.push_back(L"row " + std::to_wstring(i));
  list->SetStrings(rows);
  ASSERT_TRUE(list->ThumbShown);
  const float inner = 25 * 5 + 2 - 2 * list->GetFrameWeight();
  // The thumb takes the visible share of the inner height: with a frame weight of 1 that is 5/12
  // of 125, cut to 52.
  EXPECT_EQ(list->ThumbLength, int(5 / 12.0001 * inner));
  // Ten notches are more than the 7 (12 rows less 5 visible) that can be scrolled, so the stop is
  // really reached.
  for (int i = 0; i < 10; ++i) WheelOn(form, 60, 50, -1);
  EXPECT_EQ(list->TopRow, 7) << "the wheel stops with the last row at the bottom";
  WheelOn(form, 60, 50, 1);
  EXPECT_EQ(list->TopRow, 6);

  rows.resize(5);
  // The list stands at row 6 here; with five rows left it must return to the top and ignore the
  // wheel.
  list->SetStrings(rows);
  EXPECT_FALSE(list->ThumbShown) << "five rows fit";
  WheelOn(form, 60, 50, -1);
  EXPECT_EQ(list->TopRow, 0);
}

TEST_F(ListsTest, AClickInTheOpenListChoosesAndTellsTheOwnerTwice) {
  auto* box = new TComBox();
  box->SetPos(20, 20);
  form->AddInline(box);
  box->SetSize(160, 24);
  Recorder owner;
  box->Owner = &owner;
  for (const wchar_t* t : {L"Limit", L"Market", L"Best"}) box->AddItem(t, 0, nullptr);
  // The list is sized after the items are in and before it opens.
  box->ResizeList();
  box->ShowDown();
  vorntest::RunUntilIdle();
  ASSERT_TRUE(box->IsDown());
  VLForm* down = box->GetDownForm();
  ASSERT_NE(down, nullptr);
  float lx = 0, ly = 0;
  // The list's position is within the drop-down form, which is where the clicks go. Adding 25 + 12
  // lands in the middle of the second row, which spans 25 to 50.
  box->List->GetFormPos(lx, ly);
  // The second row.
  vorntest::MouseMove(down, int(lx + 30), int(ly + 25 + 12));
  vorntest::MouseDown(down, int(lx + 30), int(ly + 25 + 12));
  vorntest::MouseUp(down, int(lx + 30), int(ly + 25 + 12));
  vorntest::RunUntilIdle();
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[0].msg, 1360);
  EXPECT_EQ(owner.got[0].text, L"") << "1360 comes before the choice";
  EXPECT_EQ(owner.got[1].msg, 1039);
  EXPECT_EQ(owner.got[1].text, L"Market");
  EXPECT_EQ(box->CurSel, 1);
  // Choosing a row also closes the drop-down.
  EXPECT_FALSE(box->IsDown());
}

}  // namespace
