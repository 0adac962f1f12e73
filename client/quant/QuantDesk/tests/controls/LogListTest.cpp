// The strategy log lists over the manager's lists, and the grid helpers:
// error lines in the error colour, copy and clear from the context menu,
// a view at the end that stays there, the theme's slots on the grid.
#include "Globals.h"
#include "GridHelpers.h"
#include "LogListCtrl.h"
#include "PanelFixture.h"
#include "platform/window/Window.h"

namespace qdtest {
namespace {

// Log lists placed in the panel's form over the fixture's manager_. The language pack is reached
// through the Globals, which outlive each test, so SetUp and TearDown must stay a pair.
class LogListTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
    quantdesk::Globals().lang = &lang_;
  }
  void TearDown() override {
    // Cleared while lang_ is still alive, so that no later test finds a pointer into this fixture.
    quantdesk::Globals().lang = nullptr;
    PanelTest::TearDown();
  }
  // At (0, 0) the list's rows have the same coordinates as the form's pixels, which InkOfRow
  // relies on. The caller takes the list out of the form and deletes it.
  quantdesk::LogListCtrl* Place(int kind) {
    auto* list = new quantdesk::LogListCtrl(kind, &manager_);
    list->SetPos(0, 0);
    list->SetSize(800, 300);
    form_->AddInline(list);
    return list;
  }
  void Log(char level, const char* time, const char* text) {
    korvane::QuantLogRecord r{};
    // Fields not set here stay zero, and snprintf cuts an overlong text and still ends it with a
    // null.
    r.Level = level;
    std::snprintf(r.Time, sizeof r.Time, "%s", time);
    std::snprintf(r.Text, sizeof r.Text, "%s", text);
    manager_.AddLog(&r);
  }
  // Pixels of a row's text band in that colour.
  int InkOfRow(int row, const D3DCOLORVALUE& colour) {
    // Rows are 25 high, and the band leaves out 4 pixels at the top and bottom: row 1 is read from
    // y 29 to 45. Colours within a tolerance of 30 count as a match.
    int n = 0;
    for (int x = 4; x < 300; ++x)
      for (int y = row * 25 + 4; y < row * 25 + 21; ++y)
        if (vorntest::ColorNear(vorntest::Pixel(form_, x, y), colour, 30)) ++n;
    return n;
  }
};

TEST_F(LogListTest, ErrorLinesAreDrawnInTheErrorColourAndCopyAndClearWork) {
  const auto entry = Add(Default(0), L"ma", true);
  manager_.SetCurrentPartition(Default(0));
  manager_.SelectStrategy(L"ma", false);
  // The escapes are UTF-8 bytes; the space after the last one also ends the hex escape, which
  // would otherwise go on into any following hex digit.
  Log('E', "06-13 09:05:07", "\xE4\xB8\x8B\xE5\x8D\x95\xE5\xA4\xB1\xE8\xB4\xA5 margin");  // 下单失败
  Log('Y', "06-13 09:05:08", "strategy started");
  Log('S', "06-13 09:05:09", "buy 1 IF2506");
  auto* list = Place(0);
  list->Refresh(true);
  // Three lines were logged, but 'S' belongs to the system list, so kind 0 shows the 'E' and 'Y'
  // lines only.
  EXPECT_EQ(list->GetRowCount(), 2u);
  std::wstring text;
  bool error = false;
  ASSERT_TRUE(list->RowText(0, text, error));
  EXPECT_EQ(text, L"06-13 09:05:07 下单失败 margin");
  EXPECT_TRUE(error);
  vorntest::RunUntilIdle();
  vorntest::TextRunsOfFullDraw(form_);
  Shot("log-list");
  const D3DCOLORVALUE errorColour = quantdesk::QuantColour(quantdesk::kSlotLogError);
  const D3DCOLORVALUE normal = quantdesk::QuantColour(quantdesk::kRoleAltText);
  EXPECT_GT(InkOfRow(0, errorColour), 20);
  // No pixel at all may match here, so the error colour must not spill from row 0 into the next.
  EXPECT_EQ(InkOfRow(1, errorColour), 0);
  EXPECT_GT(InkOfRow(1, normal), 20);

  // Clear: the user list here and in QuantLink (letter 'Y'); the 'S' list
  // of kind 1 with 'S'.
  quant_.ClearJournal();
  list->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdClear);
  EXPECT_EQ(list->GetRowCount(), 0u);
  EXPECT_EQ(manager_.UserLogCount(), 0u);
  // Clearing the user list leaves the 'S' line alone.
  EXPECT_EQ(manager_.SystemLogCount(), 1u);
  auto* system = Place(1);
  system->Refresh(false);
  EXPECT_EQ(system->GetRowCount(), 1u);
  system->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdClear);
  EXPECT_EQ(manager_.SystemLogCount(), 0u);
  std::vector<std::pair<std::uint32_t, char>> cleared;
  for (const auto& call : quant_.Journal())
    if (call.operation == "ClearLogs") cleared.emplace_back(call.id, call.letter);
  // Exactly one request for each clear, in the order of the commands, with the id of the selected
  // strategy.
  EXPECT_EQ(cleared, (std::vector<std::pair<std::uint32_t, char>>{{entry->id, 'Y'}, {entry->id, 'S'}}));

  form_->DelInline(system);
  delete system;
  form_->DelInline(list);
  delete list;
}

// Only the list and the manager's count are checked: the local lines must go whatever QuantLink
// makes of the request.
TEST_F(LogListTest, ClearingALogOfAStrategyQuantLinkNoLongerKnowsStillEmptiesTheList) {
  Add(Default(0), L"gone", false);  // stopped: QuantLink never heard of it
  manager_.SetCurrentPartition(Default(0));
  manager_.SelectStrategy(L"gone", false);
  Log('Y', "06-13 10:00:00", "old line");
  auto* list = Place(0);
  list->Refresh(true);
  ASSERT_EQ(list->GetRowCount(), 1u);
  list->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdClear);
  EXPECT_EQ(list->GetRowCount(), 0u);
  EXPECT_EQ(manager_.UserLogCount(), 0u);
  form_->DelInline(list);
  delete list;
}

TEST_F(LogListTest, AViewAtTheEndFollowsNewRowsAndTheThemeReachesTheGrid) {
  auto* grid = new VCGridCtrl();
  VC_COLUMN_INFO column{};
  column.width = 300;
  grid->InsertColumn(0, L"Log", column);
  grid->HideHead();
  grid->SetRowHeight(25);
  grid->ShowScroll(1);
  grid->SetPos(0, 0);
  grid->SetSize(400, 250);
  form_->AddInline(grid);
  quantdesk::SetQuantDarkColours();
  quantdesk::ApplyGridColours(grid);
  // With true as the last argument the view goes to the end, the starting point for the next step.
  quantdesk::SetRowCountScrolled(grid, 100, true);
  vorntest::RunUntilIdle();
  const float atEnd = grid->GetScrollPos(1);
  EXPECT_GT(atEnd, 0);
  quantdesk::SetRowCountScrolled(grid, 110, false);
  // The view stood at the end, so it follows the ten new rows: 10 * 25 = 250 further down.
  EXPECT_FLOAT_EQ(grid->GetScrollPos(1), atEnd + 250);
  // Away from the end the view must stay where the user left it, here at the top, though ten more
  // rows arrive.
  grid->SetScrollPos(1, 0, 1);
  quantdesk::SetRowCountScrolled(grid, 120, false);
  EXPECT_FLOAT_EQ(grid->GetScrollPos(1), 0);
  vorntest::TextRunsOfFullDraw(form_);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 200, 200), quantdesk::QuantColour(13)))
      << vorntest::Describe(vorntest::Pixel(form_, 200, 200));
  Shot("grid-dark");
  // The palette is shared by the whole process, so the light colours are set again for the tests
  // that follow.
  quantdesk::SetQuantLightColours();
  form_->DelInline(grid);
  delete grid;
}

// The desktop's clipboard: a real X server (the x11 phase); skipped where
// there is none.
class QuantDeskClipboard : public LogListTest {};

TEST_F(QuantDeskClipboard, CopyPutsTheLineThereAndAnEmptyListEmptiesIt) {
  // Both a probe for a clipboard and a known old content: a copy that did nothing would leave
  // "left over" to be read below.
  if (!platform::window::SetClipboardText(L"left over")) GTEST_SKIP() << "no clipboard on this desktop";
  Log('Y', "06-13 09:05:08", "strategy started");
  Log('E', "06-13 09:05:09", "\xE5\xA7\x94\xE6\x89\x98 refused");  // 委托
  auto* list = Place(0);
  list->Refresh(true);
  // Row 1 is the second line logged, so the copy has to follow the selection and not just take the
  // first row.
  list->SelectCell(1, 0);
  list->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdCopy);
  std::wstring clip;
  ASSERT_TRUE(platform::window::GetClipboardText(clip));
  EXPECT_EQ(clip, L"06-13 09:05:09 委托 refused");
  list->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdClear);
  list->OnMenuCommand(nullptr, quantdesk::LogListCtrl::kCmdCopy);
  // A marker that differs from the expected empty text, so a read that leaves clip untouched fails
  // the check.
  clip = L"?";
  platform::window::GetClipboardText(clip);
  EXPECT_EQ(clip, L"");
  form_->DelInline(list);
  delete list;
}

}  // namespace
}  // namespace qdtest
