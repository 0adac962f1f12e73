// The spread-order options pop-up: its settings in a real SettingsStore.pri,
// the server's three values through block 4, the enabled states, the
// edits' rules and the ways it hides and saves.
#include <algorithm>
#include <iterator>

#include "SpreadOptionsFixture.h"
#include "platform/window/Window.h"

namespace autoorder_spread_options_test {

using autoorder::PriorityTypeCtrl;

// Adds nothing to the fixture but a suite name. Each case gets its own form, block and settings
// folder from SetUp, so no case sees another's file.
class AutoOrderSpreadOptions : public SpreadOptionsFixture {};

TEST_F(AutoOrderSpreadOptions, WithoutASpreadSectionTheDefaultsLoadAndTheWholeSectionIsWritten) {
  WriteOtherSection();
  // Kept to compare the file's bytes after the load has written its own section.
  const std::string before = FileText();
  GiveBlock();
  // Made without the load, so that Loaded() can be seen false before the message arrives.
  Make(false);
  EXPECT_FALSE(popup->Loaded());
  popup->Post(autoorder::kMsgAdvancedConfig);
  // The checks after a Post need the message handled first, hence this call after each one in
  // these cases.
  vorntest::RunUntilIdle();
  ASSERT_TRUE(popup->Loaded());
  const autoorder::TSpreadOptions& r = popup->Options();
  EXPECT_EQ(r.IncTick, 5u);
  EXPECT_EQ(r.DecTick, 5u);
  EXPECT_EQ(r.ValidRange, 100u);
  EXPECT_EQ(r.LockSpreadQty, 1);
  EXPECT_EQ(r.AutoCancelMode + r.CancelInterval + r.AutoCover + r.CoverInterval + r.PriceType + r.OverPriceTicks +
                r.SplitOrder + r.ValidTime + r.LongTime + r.Fishing + r.SameDirect,
            0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.BeginTime[i] + r.EndTime[i], 0) << i;
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kIncTickEdit)), L"5");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kValidRangeEdit)), L"100");
  EXPECT_NE(Ui().boxes[PriorityTypeCtrl::kLockQtyBox]->GetChecked(), 0);
  // The server's values from block 4, in their rows.
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kTrigLimitEdit)), L"3");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kCancelCountEdit)), L"20");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kQuoteQtyEdit)), L"2");
  // The load saved the section; the other section kept every byte.
  EXPECT_EQ(Key("uValidRange"), "100");
  EXPECT_EQ(Key("bLockSpreadQty"), "1");
  // The windows count from 0, so this is the end of the fourth and last one.
  EXPECT_EQ(Key("tEndTime3"), "0");
  const std::string after = FileText();
  // The old text must be an exact prefix of the new one: the [Spread] section goes behind it, and
  // the note, the spaces around '=' and the line ends of the other section stay as they were.
  EXPECT_EQ(after.substr(0, before.size()), before);
  // The load does save, but the three server values still equal those of the block, so there is
  // nothing to send.
  EXPECT_EQ(BlockSends(), 0) << "nothing changed";

  // A second block 4 message reads nothing.
  platform::ProfileWriteString(Settings(), "Spread", "uIncTick", "9");
  popup->Post(autoorder::kMsgAdvancedConfig);
  vorntest::RunUntilIdle();
  EXPECT_EQ(popup->Options().IncTick, 5u);
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kIncTickEdit)), L"5");
}

TEST_F(AutoOrderSpreadOptions, ASavedSectionComesBackIntoTheControlsAndTheRecord) {
  // Every value here differs from the default checked in the case above, so a key that is not read
  // shows up in the record.
  const char* const keys[][2] = {
      {"bAutoCancelOrder", "1"}, {"iCancelTimeInterval", "12"}, {"bAutoCoverOrder", "1"},
      {"iCoverTimeInterval", "4"}, {"bSplitOrder", "1"},        {"iPriceType", "2"},
      {"iOverPriceDot", "3"},    {"bValidTime", "1"},          {"tBeginTime1", "93000"},
      {"tEndTime1", "113000"},   {"bLongTime", "1"},           {"bFishing", "1"},
      {"uIncTick", "2"},         {"uDecTick", "7"},            {"uValidRange", "40"},
      {"bGetSameDirect", "1"},   {"bLockSpreadQty", "0"}};
  // Written before Make, because only the first message loads the section.
  for (const auto& k : keys) platform::ProfileWriteString(Settings(), "Spread", k[0], k[1]);
  Make();
  const autoorder::TSpreadOptions& r = popup->Options();
  EXPECT_EQ(r.AutoCancelMode, 1);
  EXPECT_EQ(r.CancelInterval, 12);
  EXPECT_EQ(r.AutoCover, 1);
  EXPECT_EQ(r.CoverInterval, 4);
  EXPECT_EQ(r.SplitOrder, 1);
  EXPECT_EQ(r.PriceType, 2);
  EXPECT_EQ(r.OverPriceTicks, 3);
  EXPECT_EQ(r.ValidTime, 1);
  // The times are HHMMSS as a plain number, so 09:30:00 has no leading zero and reads 93000.
  EXPECT_EQ(r.BeginTime[1], 93000);
  EXPECT_EQ(r.EndTime[1], 113000);
  EXPECT_EQ(r.LongTime + r.Fishing + r.SameDirect, 3);
  EXPECT_EQ(r.IncTick, 2u);
  EXPECT_EQ(r.DecTick, 7u);
  EXPECT_EQ(r.ValidRange, 40u);
  EXPECT_EQ(r.LockSpreadQty, 0);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 1);
  EXPECT_EQ(Ui().priceType->GetCurSel(), 2);
  EXPECT_EQ(Text(Ui().overPrice), L"3");
  EXPECT_EQ(Ui().begin[1]->GetTimeValue(), 93000);
  EXPECT_EQ(Ui().end[1]->GetTimeValue(), 113000);
  // Written back as read, in decimal text.
  for (const auto& k : keys) EXPECT_EQ(Key(k[0]), k[1]) << k[0];
}

TEST_F(AutoOrderSpreadOptions, TheListsEnableTheIntervalAndTheOverPriceSpin) {
  Make();
  struct Row {
    bool cancelList;
    int item;
    bool enabled;
  };
  // The rows build on each other: cancel item 1 turns the interval on and item 2 must turn it off
  // again, and likewise price item 3 turns the over-price edit off and item 0 turns it back on.
  const Row rows[] = {{true, 1, true}, {true, 2, false}, {true, 0, false}, {true, 3, false},
                      {false, 3, false}, {false, 0, true}, {false, 2, true}};
  for (const Row& row : rows) {
    (row.cancelList ? Ui().autoCancel : Ui().priceType)->SetCurSel(row.item);
    // The two edits are of different classes; the casts give both branches of the conditional one
    // common type.
    VCBaseCtrl* target = row.cancelList ? static_cast<VCBaseCtrl*>(Edit(PriorityTypeCtrl::kCancelIntervalEdit))
                                        : static_cast<VCBaseCtrl*>(Ui().overPrice);
    EXPECT_EQ(target->GetEnabled() != 0, row.enabled) << (row.cancelList ? "cancel item " : "price item ") << row.item;
  }
}

TEST_F(AutoOrderSpreadOptions, StepsNeverFallBelowOneWhileTheRangeTakesZero) {
  WriteOtherSection();
  Make();
  // The rule works in SetText itself: both 0 and the empty text read back as 1 below, before any
  // save.
  Edit(PriorityTypeCtrl::kIncTickEdit)->SetText(L"0");
  Edit(PriorityTypeCtrl::kDecTickEdit)->SetText(L"");
  Edit(PriorityTypeCtrl::kValidRangeEdit)->SetText(L"0");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kIncTickEdit)), L"1");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kDecTickEdit)), L"1");
  EXPECT_EQ(Text(Edit(PriorityTypeCtrl::kValidRangeEdit)), L"0");
  // A text that is no number is written as it stands and counts 0.
  Edit(PriorityTypeCtrl::kCoverIntervalEdit)->SetText(L"x");
  popup->SaveConfig();
  EXPECT_EQ(Key("uIncTick"), "1");
  EXPECT_EQ(Key("uDecTick"), "1");
  EXPECT_EQ(Key("uValidRange"), "0");
  EXPECT_EQ(popup->Options().ValidRange, 0u);
  EXPECT_EQ(Key("iCoverTimeInterval"), "x");
  EXPECT_EQ(popup->Options().CoverInterval, 0);
  // The entry was written with spaces around its '=' and still reads as 3 after the save of the
  // other section.
  EXPECT_EQ(platform::ProfileGetString(Settings(), "TradeSet", "uiSwapPriceType", ""), "3");
}

TEST_F(AutoOrderSpreadOptions, TheWheelStepsByOneWithinZeroTo99999) {
  Make();
  popup->ShowPopup();
  vorntest::RunUntilIdle();
  struct Row {
    PriorityTypeCtrl::Edit edit;
    const wchar_t* before;
    int notches;
    const wchar_t* after;
  };
  // The first two rows push past either end and stay put. The third lands exactly on 99999, which
  // shows that the upper end itself is allowed.
  const Row rows[] = {{PriorityTypeCtrl::kValidRangeEdit, L"99999", 1, L"99999"},
                      {PriorityTypeCtrl::kValidRangeEdit, L"0", -1, L"0"},
                      {PriorityTypeCtrl::kValidRangeEdit, L"99998", 1, L"99999"},
                      {PriorityTypeCtrl::kCancelCountEdit, L"7", -1, L"6"},
                      {PriorityTypeCtrl::kCoverIntervalEdit, L"0", 1, L"1"},
                      // The step edits: one down from 1 comes back as 1.
                      {PriorityTypeCtrl::kDecTickEdit, L"1", -1, L"1"}};
  for (const Row& row : rows) {
    autoorder::CFEditCtrl* e = Edit(row.edit);
    // Set afresh for each row, since three rows use the same edit and must not start from each
    // other's result.
    e->SetText(row.before);
    float x = 0, y = 0;
    e->GetFormPos(x, y);
    // The wheel is sent to a point, not to a control, so the offsets from the edit's corner put
    // the pointer inside the edit.
    vorntest::MouseWheel(popup, int(x) + 20, int(y) + 12, row.notches);
    vorntest::RunUntilIdle();
    EXPECT_EQ(Text(e), row.after) << "edit " << int(row.edit) << " from " << autoorder::WStringToUtf8(row.before);
  }
}

TEST_F(AutoOrderSpreadOptions, APressInsideKeepsItOpenAndOneOutsideHidesItAndSaves) {
  WriteOtherSection();
  GiveBlock();
  Make();
  popup->ShowPopup();
  vorntest::RunUntilIdle();
  ASSERT_TRUE(popup->IsShown());
  // 77 is a marker. The pop-up itself holds 5, so the key stays 77 until a save writes over it,
  // and that makes the moment of the save visible.
  platform::ProfileWriteString(Settings(), "Spread", "uIncTick", "77");
  // Focus moving to another of its controls keeps it open.
  Edit(PriorityTypeCtrl::kCancelCountEdit)->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(popup->IsShown());
  // The title control's edge takes the press and keeps the pointer; a
  // second press inside stays with it.
  vorntest::MouseDown(popup, 200, 375);
  vorntest::MouseUp(popup, 200, 375);
  vorntest::MouseDown(popup, 200, 150);
  vorntest::MouseUp(popup, 200, 150);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(popup->IsShown());
  EXPECT_EQ(Key("uIncTick"), "77") << "nothing saved yet";
  // Gives the save something to send: the block holds 20, so 7 leads to the single send counted at
  // the end.
  Edit(PriorityTypeCtrl::kCancelCountEdit)->SetText(L"7");
  vorntest::MouseDown(popup, 600, 500);
  vorntest::MouseUp(popup, 600, 500);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(popup->IsShown());
  // The press outside has saved: the pop-up's own 5 has replaced the marker.
  EXPECT_EQ(Key("uIncTick"), "5");
  EXPECT_EQ(platform::ProfileGetString(Settings(), "TradeSet", "bSaveClickTraderPos", ""), "1");
  EXPECT_EQ(BlockSends(), 1);
}

// Another program's window taking the keyboard hides and saves it, unless
// the pointer is over the pop-up.
TEST_F(AutoOrderSpreadOptions, LosingTheFocusToAnotherWindowHidesAndSavesUnlessThePointerIsOverIt) {
  Make();
  // The form is 1000 by 700, so with the pop-up here the point 900, 650 used below is still on the
  // form but away from the pop-up.
  popup->SetPos(150, 100);
  // The desktop's notice that the keyboard went to another program's
  // window, or came back to the pop-up.
  auto desktopFocus = [&](bool gained) {
    platform::window::InputEvent e;
    e.kind = gained ? platform::window::InputEvent::Kind::FocusGained : platform::window::InputEvent::Kind::FocusLost;
    e.window = popup->GetHwnd();
    platform::window::InjectEvent(e);
    vorntest::RunUntilIdle();
  };
  struct Row {
    bool pointerOver;
    bool shownAfter;
  };
  // The row that hides the pop-up comes last; in the first one it stays open, and the second
  // ShowPopup finds it still shown.
  for (const Row row : {Row{true, true}, Row{false, false}}) {
    popup->ShowPopup();
    vorntest::RunUntilIdle();
    // The focus is given first, so that the later notice is a real change from having it to losing
    // it.
    desktopFocus(true);
    ASSERT_TRUE(popup->IsShown());
    platform::ProfileWriteString(Settings(), "Spread", "uDecTick", "77");
    // The pointer has to be in place before the focus goes, because its position at that moment
    // decides between staying and hiding.
    if (row.pointerOver) vorntest::MouseMove(popup, 60, 60);
    else vorntest::MouseMove(form, 900, 650);
    vorntest::RunUntilIdle();
    desktopFocus(false);
    EXPECT_EQ(popup->IsShown(), row.shownAfter) << "pointer over it " << row.pointerOver;
    // Staying open must not save either, so the marker 77 survives in the first row and gives way
    // to the pop-up's 5 in the second.
    EXPECT_EQ(Key("uDecTick"), row.shownAfter ? "77" : "5") << "pointer over it " << row.pointerOver;
  }
}

TEST_F(AutoOrderSpreadOptions, OnlyAChangedServerValueSendsBlockFourAndOnlyThatValueChanges) {
  GiveBlock();
  Make();
  EXPECT_EQ(BlockSends(), 0) << "the load changed nothing";
  // An explicit save with untouched edits: the section is written, but block 4 goes out only when
  // one of its values differs.
  popup->SaveConfig();
  EXPECT_EQ(BlockSends(), 0) << "a save without changes";
  Edit(PriorityTypeCtrl::kCancelCountEdit)->SetText(L"7");
  popup->SaveConfig();
  const auto calls = link.ConfigCalls();
  ASSERT_EQ(BlockSends(), 1);
  // The changed save was the last thing done on the link, so its call is the last one kept.
  const auto& sent = calls.back();
  EXPECT_EQ(sent.type, 4);
  ASSERT_EQ(sent.bytes.size(), sizeof block);
  // The given block with one field changed. Comparing all bytes also covers fields the pop-up has
  // no control for, such as iDrawLineOverPoint, which the fixture sets to a value other than zero.
  korvane::TAdvancedCfg expected = block;
  expected.iCancelCountLimit = 7;
  EXPECT_EQ(std::memcmp(sent.bytes.data(), &expected, sizeof expected), 0);
  // Pins the field to byte 87 of the block. The comparison above cannot show a shifted layout, as
  // both of its sides use the same struct. The value is copied out because 87 is no aligned
  // address for a 32-bit integer.
  std::int32_t at87 = 0;
  std::memcpy(&at87, sent.bytes.data() + 87, 4);
  EXPECT_EQ(at87, 7);
}

TEST_F(AutoOrderSpreadOptions, WithoutABlockTheServerEditsShowZeroAndNothingIsSent) {
  Make();
  for (PriorityTypeCtrl::Edit e :
       {PriorityTypeCtrl::kTrigLimitEdit, PriorityTypeCtrl::kCancelCountEdit, PriorityTypeCtrl::kQuoteQtyEdit})
    EXPECT_EQ(Text(Edit(e)), L"0");
  // With a block this change would be sent, as in the case before. Without one there is no full
  // record to put the value into, and the count stays 0.
  Edit(PriorityTypeCtrl::kQuoteQtyEdit)->SetText(L"9");
  popup->SaveConfig();
  EXPECT_EQ(BlockSends(), 0);
}

TEST_F(AutoOrderSpreadOptions, OptionsHandedBackRestoreTheCancelItemChosenBefore) {
  Make();
  // Item 2 is chosen and saved, which makes it the item to come back to below.
  Ui().autoCancel->SetCurSel(2);
  popup->SaveConfig();
  // A reference to the pop-up's own record and not a copy, so r shows what later calls do to it.
  autoorder::TSpreadOptions& r = popup->Options();
  // Mode 0 is taken as it stands and saved, but item 2 is not forgotten by it.
  r.AutoCancelMode = 0;
  ASSERT_TRUE(popup->ApplyOptions(&r));
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 0);
  EXPECT_EQ(Key("bAutoCancelOrder"), "0");
  // A copy of the caller's own: its mode is replaced there too.
  autoorder::TSpreadOptions copy = r;
  // A 1 handed in comes out as the remembered 2, in the caller's copy, the record, the list and
  // the file alike, while the split flag is taken over unchanged.
  copy.AutoCancelMode = 1;
  copy.SplitOrder = 1;
  ASSERT_TRUE(popup->ApplyOptions(&copy));
  EXPECT_EQ(copy.AutoCancelMode, 2);
  EXPECT_EQ(r.AutoCancelMode, 2);
  EXPECT_EQ(Ui().autoCancel->GetCurSel(), 2);
  EXPECT_NE(Ui().boxes[PriorityTypeCtrl::kSplitBox]->GetChecked(), 0);
  EXPECT_EQ(Key("bAutoCancelOrder"), "2");
  EXPECT_EQ(Key("bSplitOrder"), "1");
}

TEST_F(AutoOrderSpreadOptions, UserInformationRefillsThePanelsAndASaveReloadsTheArbitrageTab) {
  CountingPanel arbitrage, option;
  // The slots hold plain pointers to these two local panels, so they must be emptied before the
  // case ends; TearDown clears the slots only after the panels are gone.
  autoorder::SetSlot(autoorder::Window::kArbitragePanel, &arbitrage);
  autoorder::SetSlot(autoorder::Window::kOptionPanel, &option);
  Make();
  EXPECT_EQ(arbitrage.reloads, 1) << "the load's save";
  popup->Post(autoorder::kMsgUserInfo);
  vorntest::RunUntilIdle();
  EXPECT_EQ(arbitrage.fills, 1);
  EXPECT_EQ(option.fills, 1);
  popup->SaveConfig();
  EXPECT_EQ(arbitrage.reloads, 2);
  // The option panel takes part in the user list only; neither the load nor the save asks it to
  // reload.
  EXPECT_EQ(option.reloads, 0);
  autoorder::SetSlot(autoorder::Window::kArbitragePanel, nullptr);
  autoorder::SetSlot(autoorder::Window::kOptionPanel, nullptr);
  // The same message and save with both slots empty. There is nothing to count here: the case
  // passes if the pop-up gets by without its panels.
  popup->Post(autoorder::kMsgUserInfo);
  vorntest::RunUntilIdle();
  popup->SaveConfig();
}

TEST_F(AutoOrderSpreadOptions, DrawnItShowsEveryTextWholeWithoutOverlapsInEachLanguage) {
  GiveBlock();
  // Simplified Chinese first: the table cannot go back to it.
  for (int language : {2052, 1028, 1033}) {
    // Set before the pop-up is made again, so that it is built and drawn in this language from the
    // start.
    table.SetLanguage(language);
    delete popup;
    // Nulled because TearDown deletes whatever this still points to, and a stop before the next
    // Make would otherwise delete it twice.
    popup = nullptr;
    Make();
    popup->ShowPopup();
    vorntest::RunUntilIdle();
    popup->Redraw();
    // The price list's first item and the ticks unit are texts the
    // condition windows share, their English wording longer than the room
    // this layout gives them: left out of the English check.
    auto cut = vorntest::CutTextsOfFullDraw(popup);
    if (language == 1033) {
      // Looked up in the current language, so the filter compares with the wording that was really
      // drawn.
      const std::wstring shared[] = {autoorder::GetLangText(5), autoorder::GetLangText(9)};
      // Drops a run only when its whole text equals one of the two shared ones; any other cut text
      // still fails the English pass.
      std::erase_if(cut, [&](const auto& run) {
        return std::find(std::begin(shared), std::end(shared), run.text) != std::end(shared);
      });
    }
    EXPECT_TRUE(cut.empty()) << language << ": " << vorntest::DescribeCutTexts(cut);
    // Overlaps get no exception for English: a shared text may be cut, but it may not run into its
    // neighbour.
    const std::string overlaps = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(popup));
    EXPECT_TRUE(overlaps.empty()) << language << ": " << overlaps;
    // Group 3's top line in entry 2 across its width (the aliased line
    // falls on the pixel row above or below y = 2).
    float gx = 0, gy = 0;
    // The groups count from 0, so index 2 is the third.
    Ui().groups[2]->GetFormPos(gx, gy);
    // Points near the left, in the middle and towards the right, so a line that stops short is
    // noticed.
    for (int x : {10, 200, 400}) {
      const bool drawn = Near(popup, int(gx) + x, int(gy) + 1, autoorder::ThemeColors::Color(2)) ||
                         Near(popup, int(gx) + x, int(gy) + 2, autoorder::ThemeColors::Color(2));
      EXPECT_TRUE(drawn) << "x " << x;
    }
    Shot(popup, "spread-options-" + std::to_string(language));
  }
}

}  // namespace autoorder_spread_options_test
