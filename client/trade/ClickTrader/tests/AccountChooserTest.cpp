// The account chooser's drop-down: its thumb and wheel, the type-ahead of
// its search edit, Enter and Esc, and how a batch group is shown.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "GridChoosers.h"
#include "MouseLogic.h"
#include "TestForms.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SettingsStoreApi.h"

namespace clicktest {
namespace {

using clicktrader::TAccountChoice;
using clicktrader::TLegelCombox;
using clicktrader::TLegelList;

constexpr int kChooserBatchCfg = 61;

// The box keeps the pointers passed to AddAccount, so the records behind them live in users_ and
// choices_ here. sink_ is the box's Owner and records the messages it sends.
class AccountChooserTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    box_ = new TLegelCombox();
    mainForm_->AddInline(box_);
    box_->SetPos(20, 20);
    box_->SetSize(150, 25);
    box_->Owner = &sink_;
    mainForm_->Show();
    Pump();
  }
  // Accounts named as given, each with a user record of its own.
  void Fill(const std::vector<std::string>& names) {
    // Both vectors get their full size before any address is taken; growing them inside the loop
    // would move the elements and leave the box with dangling pointers.
    users_.assign(names.size(), korvane::TUserRecord{});
    choices_.assign(names.size(), TAccountChoice{});
    box_->ClearAccounts();
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::strncpy(users_[i].User, names[i].c_str(), 20);
      std::strncpy(users_[i].Name, ("holder " + names[i]).c_str(), 40);
      choices_[i] = {1, &users_[i], nullptr};
      box_->AddAccount(std::wstring(names[i].begin(), names[i].end()), &choices_[i]);
    }
    box_->ItemsChanged = true;
  }
  void Open() {
    box_->ShowDown();
    Pump();
  }
  // Sends one character at a time and pumps after each, so the type-ahead runs on every prefix:
  // "demo0" is searched as "d", "de" and so on. The drop-down must have been opened first.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) {
      vorntest::TypeText(box_->GetDownForm(), std::wstring(1, c));
      Pump();
    }
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(box_->GetDownForm(), vkey);
    vorntest::KeyUp(box_->GetDownForm(), vkey);
    Pump();
  }

  RecordingSink sink_;
  TLegelCombox* box_ = nullptr;
  std::vector<korvane::TUserRecord> users_;
  std::vector<TAccountChoice> choices_;
};

TEST_F(AccountChooserTest, FiveAccountsShowNoThumbAndSixScrollARowAWheelStep) {
  struct Step {
    short delta;
    int top;
  };
  struct Case {
    int count;
    bool thumb;
    std::vector<Step> steps;
  };
  // Five rows are visible, so the last top row is count - 5: 1 for six accounts, 4 for nine. The
  // repeated values at the ends check that further wheel steps stop there.
  const Case cases[] = {
      {5, false, {{-120, 0}, {120, 0}}},
      {6, true, {{-120, 1}, {-120, 1}, {120, 0}, {120, 0}}},
      {9, true, {{-120, 1}, {-120, 2}, {-120, 3}, {-120, 4}, {-120, 4}, {120, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int i = 0; i < c.count; ++i) names.push_back("U" + std::to_string(10001 + i));
    Fill(names);
    Open();
    TLegelList* list = box_->List();
    EXPECT_EQ(list->ItemCount, c.count);
    EXPECT_EQ(list->ThumbShown, c.thumb) << c.count;
    for (const Step& s : c.steps) {
      list->OnListWheel(list, 0, s.delta);
      EXPECT_EQ(list->TopRow, s.top) << c.count << " " << s.delta;
    }
    float w = 0, h = 0;
    list->GetSize(w, h);
    // The same size is expected for every count, so the list does not shrink or grow with its
    // rows.
    EXPECT_EQ(w, 187);
    EXPECT_EQ(h, 159);
    if (c.thumb) EXPECT_LE(list->ThumbRect.bottom, h - list->GetFrameWeight()) << "the thumb stays in the list";
    box_->HideDown(1);
    Pump();
  }
  // The wheel over the search edit turns the list too.
  Open();
  // The nine accounts of the last case are still loaded, so 3 is a valid top row. TopRow is set
  // directly, so PlaceThumb has to bring the thumb into line.
  box_->List()->TopRow = 3;
  box_->List()->PlaceThumb();
  box_->List()->Search->DoMsgMouseWheel(0, 120);
  EXPECT_EQ(box_->List()->TopRow, 2);
}

// Dragging the thumb moves the rows as far as the thumb moves: a press and
// release where it stands leaves the rows, a drag to the list's end shows
// the last ones.
TEST_F(AccountChooserTest, TheThumbDragsTheRowsWithIt) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("U" + std::to_string(10001 + i));
  Fill(names);
  Open();
  TLegelList* list = box_->List();
  ASSERT_TRUE(list->ThumbShown);
  // A top row in the middle of the range, so an unwanted move in either direction would show.
  list->TopRow = 6;
  list->PlaceThumb();
  float lx = 0, ly = 0, w = 0, h = 0;
  ASSERT_TRUE(list->GetFormPos(lx, ly));
  list->GetSize(w, h);
  VLForm* form = box_->GetDownForm();
  // ThumbRect is relative to the list while the mouse helpers work on the form, so the list's
  // position is added to reach the thumb's centre.
  const int x = int(lx + (list->ThumbRect.left + list->ThumbRect.right) / 2);
  const int y = int(ly + (list->ThumbRect.top + list->ThumbRect.bottom) / 2);
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  Pump();
  EXPECT_EQ(list->TopRow, 6) << "a press on the thumb moves nothing";
  vorntest::MouseDown(form, x, y);
  // Drags to the list's lower edge, further than the thumb can go, so the rows stop at the limit:
  // 20 - 5 = 15.
  vorntest::MouseMove(form, x, int(ly + h));
  vorntest::MouseUp(form, x, int(ly + h));
  Pump();
  EXPECT_EQ(list->TopRow, 15);
  EXPECT_LE(list->ThumbRect.bottom, h - list->GetFrameWeight());
  EXPECT_TRUE(sink_.Of(1039).empty()) << "dragging picks nothing";
}

TEST_F(AccountChooserTest, LowerCaseTypingSelectsAndScrollsToTheFirstAccountItBegins) {
  Fill({"SIM001", "SIM002", "DEMO01", "DEMO02", "TEST01", "TEST02", "TEST03", "ZED01"});
  Open();
  TLegelList* list = box_->List();
  struct Step {
    const wchar_t* typed;  // appended to what is there
    int selected, top;
  };
  // TEST01 is row 4, but with eight accounts and five visible rows the top row cannot pass 3, so
  // the list does not scroll it to the top.
  const Step steps[] = {
      {L"t", 4, 3},   // limited to count - visible
      {L"e", 4, 3},
      {L"x", 4, 3},   // "TEX" begins none: the list stays as it was
  };
  for (const Step& s : steps) {
    Type(s.typed);
    EXPECT_EQ(list->SelectedRow, s.selected) << s.typed;
    EXPECT_EQ(list->TopRow, s.top) << s.typed;
  }
  list->Search->SetText(L"");
  box_->OnSearchChange();
  EXPECT_EQ(list->SelectedRow, 0) << "an emptied search takes the first";
  list->Search->SetText(L"");
  // Both DEMO01 and DEMO02 begin this way and the first wins. Row 2 is within the scroll limit of
  // 3, so it becomes the top row.
  Type(L"demo0");
  EXPECT_EQ(list->SelectedRow, 2);
  EXPECT_EQ(list->TopRow, 2);
  EXPECT_TRUE(sink_.Of(1039).empty()) << "typing picks nothing";
  // Enter picks the row the typing selected.
  Key(VK_RETURN);
  // Typing moves only the list's SelectedRow; Enter turns it into the box's CurSel and sends one
  // 1039, with the box's address in w.
  ASSERT_EQ(sink_.Of(1039).size(), 1u);
  EXPECT_EQ(sink_.Of(1039)[0].w, reinterpret_cast<std::int64_t>(box_));
  EXPECT_EQ(box_->CurSel, 2);
  EXPECT_EQ(box_->Text, L"DEMO01");
  EXPECT_EQ(box_->CurrentAccount(), &choices_[2]);
  EXPECT_FALSE(box_->IsDown());
  // Esc closes without a pick; the selection stays.
  Open();
  Type(L"z");
  Key(VK_ESCAPE);
  EXPECT_FALSE(box_->IsDown());
  // Still the one message from the Enter above: leaving with Esc adds none, whatever the typing
  // had selected in the list.
  EXPECT_EQ(sink_.Of(1039).size(), 1u);
  EXPECT_EQ(box_->CurSel, 2);
}

TEST_F(AccountChooserTest, ABatchGroupIsShownAsGroupAndName) {
  Fill({"U10001"});
  korvane::TBatchGroupRow group{};
  std::strcpy(group.GroupNo, "G7");
  std::strcpy(group.GroupName, "Desk");
  // Kind 2 carries a group and no user, the reverse of the kind 1 entries made by Fill.
  TAccountChoice batch{2, nullptr, &group};
  box_->AddAccount(L"G7", &batch);
  box_->ItemsChanged = true;
  // The expected text is "#61:G7", built from GroupNo.
  const std::wstring shown = L"#" + std::to_wstring(kChooserBatchCfg) + L":G7";
  EXPECT_EQ(box_->DisplayText(1), shown);
  // Lower-case "g7" matches too, and the box then shows the entry's own spelling, not the one
  // searched for.
  EXPECT_TRUE(box_->SelectByText(L"#" + std::to_wstring(kChooserBatchCfg) + L":g7"));
  EXPECT_EQ(box_->Text, shown);
  EXPECT_EQ(box_->CurrentAccount(), &batch);
  EXPECT_FALSE(box_->SelectByText(L"G7")) << "the box shows the group with its prefix";
  // Type-ahead goes by what the box shows.
  Open();
  Type(L"#");
  // Row 0 is U10001, so only the group in row 1 begins with "#".
  EXPECT_EQ(box_->List()->SelectedRow, 1);
  // Out-of-range choices are ignored.
  box_->SetCurSel(5);
  // With two entries, 5 is past the end and -1 before the start; the selection made by
  // SelectByText stays.
  box_->SetCurSel(-1);
  EXPECT_EQ(box_->CurSel, 1);
  // Pick has to work without an owner to notify, and still change the selection.
  box_->Owner = nullptr;
  box_->Pick(0);
  EXPECT_EQ(box_->CurSel, 0);
  // Saves a picture of the drop-down for viewing; nothing is checked against it.
  vorntest::BackBuffer(box_->GetDownForm())->SavePng(vorntest::InstallDir() + "/account-chooser.png");
}

}  // namespace
}  // namespace clicktest
