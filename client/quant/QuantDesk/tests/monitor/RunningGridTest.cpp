// The running-strategy grid: the cells as QuantLink and ClientLink know the
// run, rows drawn with their stripes, state and alignment (read from the
// drawn text runs), the menu's enabled commands, column fitting and the
// click that selects a strategy for the whole panel.
#include <algorithm>
#include <cmath>

#include "MonitorFixture.h"
#include "Painter.h"

namespace qdtest {
namespace {

// Checks the grid from two sides: CellText gives a cell's string without drawing, and a full draw
// gives text runs and pixels to hold against it. Tests that need special run information or states
// call Started(n, false), change the fake or the store, and open the panel afterwards;
// RefreshRunning then sets the row count. Clicks go straight into OnRunningClick, with y worked
// out from the grid's body and its row height of 25.
class RunningGridTest : public MonitorTest {};

// The shipped texts with the pair format replaced (a language file edited
// by hand).
class PairFormatLang final : public ::ILangPack {
 public:
  PairFormatLang(::ILangPack* base, const wchar_t* format) : base_(base), format_(format) {}
  bool SetModule(const wchar_t* m) override { return base_->SetModule(m); }
  int GetLangId() override { return base_->GetLangId(); }
  int GetLangType() override { return base_->GetLangType(); }
  const wchar_t* GetLangName() override { return base_->GetLangName(); }
  // Replaces text 159 whatever the type asked for; other ids keep the shipped text.
  const wchar_t* GetString(int id, int type) override { return id == 159 ? format_ : base_->GetString(id, type); }
  int LangIdToType(int id) override { return base_->LangIdToType(id); }
  int LangTypeToId(int type) override { return base_->LangTypeToId(type); }

 private:
  ::ILangPack* base_;
  // Borrowed like base_, not copied: both must outlive this object.
  const wchar_t* format_;
};

TEST_F(RunningGridTest, CellsShowTheRunAsQuantLinkAndClientLinkKnowIt) {
  Started(5, false);
  std::vector<quantdesk::StrategyEntry*> list;
  manager_.GetCurrentList(list);
  ASSERT_EQ(list.size(), 5u);
  // s1: minute 5 with a short name; s2: ticks; s3: day 0; s4: unknown to
  // QuantLink; s5: stopped, so it leaves the grid.
  client_.SetContractTexts("ZCE|F|SR|2501", platform::FromWide(L"白糖2501"), "SR501");
  quant_.SetInfo(Info(list[1]->id, "10002", "ZCE|F|SR|2501", 'T', 0, '0', 'H'));
  quant_.SetInfo(Info(list[2]->id, "10003", "ZCE|F|SR|2501", 'D', 0, '3', 'P'));
  quant_.RemoveInfo(list[3]->id);
  // Set before the refresh below, which therefore counts 4 rows out of 5 strategies.
  list[4]->state = quantdesk::kStateStopped;
  OpenPanel(1200, 700, false);
  panel_->RefreshRunning(true);
  EXPECT_EQ(Grid()->GetRowCount(), 4u);

  // Column 7 is LongQty/ShortQty (3/1), column 9 StrategyLong/StrategyShort (2/0), and 987654.321
  // is shown with two decimals. Row 3 has no run information: its id reads 0 and its contract and
  // period stay empty, while the name still comes from the store. Row 4 lies past the end of the
  // list and yields empty text.
  const struct {
    unsigned row, col;
    std::wstring text;
  } cases[] = {
      {0, 0, L"1"},       {0, 1, L"10001"},   {0, 2, L"白糖2501"}, {0, 3, L"5" + T(77)},
      {0, 4, L"s1"},      {0, 5, T(148)},     {0, 6, T(157)},      {0, 7, L"3/1"},
      {0, 8, L"0/0"},     {0, 9, L"2/0"},     {0, 10, L"1000000.00"}, {0, 11, L"987654.32"},
      {0, 12, L"0.00"},   {0, 13, L"12.50"},  {1, 3, T(75)},       {1, 6, T(156)},
      {2, 3, L""},        {2, 5, T(149)},     {2, 6, T(155)},      {3, 0, L"0"},
      {3, 5, T(149)},     {3, 6, T(155)},     {3, 3, L""},         {3, 4, L"s4"},
      {3, 2, L""},        {4, 0, L""},        {4, 4, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Grid()->CellText(c.row, c.col), c.text) << c.row << "," << c.col;

  // Without ClientLink the contract column stays empty.
  quantdesk::StrategyRunning bare(panel_, &manager_, nullptr);
  EXPECT_EQ(bare.CellText(0, 2), L"");
  EXPECT_EQ(bare.CellText(0, 1), L"10001");
}

TEST_F(RunningGridTest, ThePairFormatComesFromTheLanguageFileAndIsNeverHandedToPrintf) {
  // The quantities are 3 and 1. Each %d takes the next one and everything else is copied as it
  // stands: "%d %s" uses up the 3, keeps "%s" as text and drops the 1.
  const struct {
    const wchar_t* format;
    std::wstring shown;
  } cases[] = {{L"%d/%d", L"3/1"}, {L"%d-%d手", L"3-1手"}, {L"%s%n", L"%s%n"}, {L"%d %s", L"3 %s"}};
  for (const auto& c : cases) {
    PairFormatLang lang(&lang_, c.format);
    quantdesk::StrategyManager manager(&lang, quant_.Api(), folder_.path());
    manager.ApplyLoadedConfig(nullptr);
    auto e = Entry(L"pair");
    // Taken before the move below empties e; the id is read through it once the manager holds the
    // entry.
    auto* raw = e.get();
    manager.AddStrategy(Default(0), std::move(e), true);
    manager.SetCurrentPartition(Default(0));
    quant_.SetInfo(Info(raw->id, "10001", "ZCE|F|SR|2501", 'M', 5));
    // Declared after the manager and the language it reads through, so it is destroyed before
    // them.
    quantdesk::StrategyRunning grid(nullptr, &manager, nullptr);
    EXPECT_EQ(grid.CellText(0, 7), c.shown) << platform::FromWide(c.format);
  }
}

TEST_F(RunningGridTest, FieldsWithoutTerminatorEndAtTheirWidth) {
  Started(1, false);
  korvane::StrategyInfo info = Info(1, "", "", 'M', 1);
  // Done after Info(), whose strncpy leaves a terminator in the field.
  std::memset(info.UserNo, '7', sizeof info.UserNo);  // no NUL: runs into Sign
  std::memset(info.Sign, 'X', sizeof info.Sign);
  quant_.SetInfo(info);
  OpenPanel(1200, 700, false);
  // UserNo is 21 bytes wide, so 21 sevens and no X show that the reading stopped at the field's
  // end.
  EXPECT_EQ(Grid()->CellText(0, 1), std::wstring(21, L'7'));
}

TEST_F(RunningGridTest, RowsDrawTheirStateStripesAndAlignments) {
  Started(3, false);
  std::vector<quantdesk::StrategyEntry*> list;
  manager_.GetCurrentList(list);
  list[1]->state = quantdesk::kStateFailed;
  client_.SetContractTexts("ZCE|F|SR|2501", platform::FromWide(L"白糖2501"), "SR501");
  // Wide enough for every column.
  form_->SetSize(1700, 700);
  OpenPanel(1700, 700, false);
  panel_->RefreshRunning(true);
  // The list shrinks under a row count set before: row 2 draws its stripe only.
  list[2]->state = quantdesk::kStateStopped;
  vorntest::RunUntilIdle();
  const auto runs = vorntest::TextRunsOfFullDraw(form_);
  Shot("running-grid");

  float gx = 0, gy = 0;
  Grid()->GetPos(gx, gy);
  D2D_RECT_F body{};
  Grid()->GetGridRect(body);
  // Window coordinates: the grid's own position, plus the top of its body, plus 25 for each row
  // above.
  auto rowTop = [&](int r) { return gy + body.top + 25.0f * float(r); };
  // The failed row's background and the orange glyph in column 0.
  const auto failedBack = quantdesk::QuantColour(68);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, int(gx + 300), int(rowTop(1) + 2)), failedBack, 3))
      << vorntest::Describe(vorntest::Pixel(form_, int(gx + 300), int(rowTop(1) + 2)));
  // Counts pixels near the glyph's colour in the strip left of the id text. The wide tolerance of
  // 40 lets blended edge pixels count too.
  int orange = 0;
  for (int x = int(gx + 5); x < int(gx + 22); ++x)
    for (int y = int(rowTop(1)); y < int(rowTop(2)); ++y)
      if (vorntest::ColorNear(vorntest::Pixel(form_, x, y), quantdesk::QuantColour(57), 40)) ++orange;
  EXPECT_GT(orange, 5);
  // Evaluates to colour 59, the stripe of even rows, so it serves for rows 0 and 2. Row 1 shows
  // the failed background instead.
  const auto stripe = quantdesk::QuantColour(0 % 2 ? 58 : 59);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, int(gx + 300), int(rowTop(0) + 2)), stripe, 3));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, int(gx + 300), int(rowTop(2) + 2)), stripe, 3));

  // Runs inside the grid's row band of a row, by their text.
  auto runsOfRow = [&](int r) {
    std::vector<platform::gfx::CutTextRun> out;
    for (const auto& run : runs) {
      const float mid = (run.ink.top + run.ink.bottom) / 2;
      // The left bound drops text drawn to the left of the grid; the middle of the ink decides the
      // row.
      if (run.ink.left >= gx && mid > rowTop(r) && mid < rowTop(r + 1)) out.push_back(run);
    }
    return out;
  };
  EXPECT_TRUE(runsOfRow(2).empty()) << vorntest::DescribeCutTexts(runsOfRow(2));
  const auto row0 = runsOfRow(0);
  ASSERT_FALSE(row0.empty());
  // Column edges are summed up from the widths, starting left of the grid by the amount it is
  // scrolled.
  float left = gx - Grid()->GetScrollPos(0);
  int checked = 0;
  for (unsigned c = 0; c < 14; ++c) {
    VC_COLUMN_INFO info{};
    Grid()->GetColumnInfo(c, info);
    const float right = left + float(info.width);
    const std::wstring text = Grid()->CellText(0, c);
    if (text.empty() || right > gx + body.right) {  // partly scrolled out: no text
      left = right;
      continue;
    }
    // Matches by text and by place, with one pixel of slack, so the same text in another column
    // cannot stand in.
    auto it = std::find_if(row0.begin(), row0.end(), [&](const auto& r) {
      return r.text == text && r.ink.left >= left - 1 && r.ink.right <= right + 1;
    });
    ASSERT_NE(it, row0.end()) << "column " << c;
    ++checked;
    // Columns from 10 on are right-aligned, column 0 starts 22 in to leave room for the state
    // glyph, and the rest are centred: edges at 100 and 180 put the middle at 140.
    if (c >= 10) {
      EXPECT_NEAR(it->ink.right, right, 3) << "column " << c;
    } else if (c == 0) {
      EXPECT_NEAR(it->ink.left, left + 22, 3);
    } else {
      EXPECT_NEAR((it->ink.left + it->ink.right) / 2, (left + right) / 2, 3) << "column " << c;
    }
    left = right;
  }
  // Empty or cut-off columns are skipped quietly above, so this count proves that none was.
  EXPECT_EQ(checked, 14);
}

TEST_F(RunningGridTest, MenuBelowTheRowsWithoutSelectionOffersOnlyFitting) {
  Started(2);
  // Started() selected s1, so the selection is cleared first; otherwise the commands checked below
  // could be enabled by it.
  Grid()->SetSelectedRow(-1);
  D2D_RECT_F body{};
  Grid()->GetGridRect(body);
  // Body top plus 125 falls on row index 5, while the rows are 0 and 1.
  Grid()->OnRunningClick(nullptr, 2, 100, int(body.top + 25 * 5));
  EXPECT_EQ(Grid()->SelectedRow(), -1);
  for (unsigned id = 0; id < 3; ++id) EXPECT_FALSE(Grid()->MenuEnabled(id)) << id;
  EXPECT_TRUE(Grid()->MenuEnabled(quantdesk::StrategyRunning::kCmdFitColumns));
  Grid()->Menu().Hide();
}

TEST_F(RunningGridTest, FittingGivesTheWidestVisibleTextPlusSixteen) {
  Started(2, false);
  quant_.SetInfo(Info(1, "", "ZCE|F|SR|2501", 'M', 5));
  quant_.SetInfo(Info(2, "", "ZCE|F|SR|2501", 'M', 15));
  OpenPanel(1200, 700, false);
  panel_->RefreshRunning(true);
  Grid()->AutoFitColumns();
  auto width = [](const std::wstring& t) {
    // The measured width is rounded down before the margin is added: 40.7 gives 40 + 16 = 56.
    return unsigned(std::floor(korvane::kit::MeasureText(t.c_str(), quantdesk::Globals().text13).width)) + 16;
  };
  VC_COLUMN_INFO info{};
  // GetColumnInfo returns the heading and fills in the width. With no account text in either row,
  // the heading alone decides.
  const wchar_t* head = Grid()->GetColumnInfo(1, info);  // every account empty
  EXPECT_EQ(info.width, width(head));
  head = Grid()->GetColumnInfo(3, info);
  // Row 1 has period 15 and row 0 has 5, so the longer text of the second row must win over the
  // first.
  EXPECT_EQ(info.width, std::max(width(head), width(L"15" + T(77))));
  head = Grid()->GetColumnInfo(10, info);
  EXPECT_EQ(info.width, std::max(width(head), width(L"1000000.00")));
}

TEST_F(RunningGridTest, AClickSelectsTheRowsStrategyForThePanel) {
  Started(3);
  ASSERT_NE(LoadQuoteBoard(), nullptr) << ::dlerror();
  // Drops the calls made while opening, so that the GetLogs found below can come from this click
  // alone.
  quant_.ClearJournal();
  Grid()->OnRunningClick(nullptr, 1, 100, GridRowY(2));
  EXPECT_EQ(Grid()->SelectedRow(), 2);
  EXPECT_EQ(manager_.SelectedName(), L"s3");
  EXPECT_EQ(manager_.SelectedId(), 3u);
  bool logsOf3 = false;
  for (const auto& call : quant_.Journal())
    if (call.operation == "GetLogs" && call.id == 3) logsOf3 = true;
  EXPECT_TRUE(logsOf3);
  ASSERT_FALSE(Monitor()->Charts().Holders().empty());
  ASSERT_NE(Monitor()->Charts().Holders().front()->Chart(), nullptr);
  EXPECT_EQ(Monitor()->Charts().Holders().front()->Chart()->GetStrategyId(), 3);
  // Guards the lookup below, which needs a valid row of the strategy list.
  ASSERT_GE(RowOf(L"s3"), 0);
  EXPECT_TRUE(panel_->List()->Tree()->GetViewNode(RowOf(L"s3"))->GetSelected());

  // A second click on the same row changes nothing.
  quant_.ClearJournal();
  auto* chart = Monitor()->Charts().Holders().front();
  Grid()->OnRunningClick(nullptr, 1, 100, GridRowY(2));
  EXPECT_TRUE(quant_.Journal().empty());
  // The same holder pointer shows that the charts were not rebuilt, as the empty journal shows
  // that QuantLink was not asked again.
  EXPECT_EQ(Monitor()->Charts().Holders().front(), chart);
}

}  // namespace
}  // namespace qdtest
