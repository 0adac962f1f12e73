// The radar results list in FuncPanels' real frame and the radar status
// item: hits from ClientLink's reader thread, their rows and colours, the
// chart commands on the bus, and the glyph's colour by the link state.
#include <cmath>

#include "RadarFixture.h"

namespace autoorder_radar_test {
namespace {

using autoorder::CRadarResult;
using autoorder::RadarStatusBarCtrl;

class AutoOrderRadarResults : public RadarFixture {
 protected:
  std::wstring Cell(int row, int column) {
    wchar_t buf[101] = {};
    if (!results->Ui().grid->GetCellText(row, column, buf, 101)) return L"<none>";
    return buf;
  }
  // Pixels of a cell near a colour (its text's ink), in the frame's form.
  int InkOf(int row, int column, const D3DCOLORVALUE& colour) {
    char visible = 0;
    D2D_RECT_F r{};
    results->Ui().grid->GetCellRect(row, column, visible, r);
    if (!visible) return -1;
    VLForm* f = ResultsForm();
    float gx = 0, gy = 0;
    results->Ui().grid->GetFormPos(gx, gy);
    ResultsForm()->Redraw();
    vorntest::RunUntilIdle();
    return Count(f, int(gx + r.left) + 1, int(gy + r.top) + 1, int(gx + r.right) - 1, int(gy + r.bottom) - 1, colour, 40);
  }
  // A real click in the middle of a control of the frame.
  void PressIn(VLCtrl* ctrl) {
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(ctrl->GetFormPos(x, y));
    ctrl->GetSize(w, h);
    Click(ResultsForm(), int(x + w / 2), int(y + h / 2));
  }
  static D3DCOLORVALUE TextColour() {
    D3DCOLORVALUE c{};
    autoorder::GetTextColor(c);
    return c;
  }
};

TEST_F(AutoOrderRadarResults, TheFrameTitleSizeAndPlace) {
  MakeResults();
  ASSERT_NE(results->Frame(), nullptr);
  int w = 0, h = 0, x = 0, y = 0;
  results->Frame()->GetSize(&w, &h);
  results->Frame()->GetPos(&x, &y);
  EXPECT_EQ(w, 430);
  EXPECT_EQ(h, 300);
  EXPECT_EQ(x, kFormX + 1200 - 430 - 2);
  EXPECT_EQ(y, kFormY + 700 - 300 - 21);
  EXPECT_FALSE(results->IsShown());
  EXPECT_EQ(results->Ui().grid->GetColCount(), 4u);
}

TEST_F(AutoOrderRadarResults, HitsListNewestFirstWithTheirTimesAndShowTheList) {
  link.AddContract("SHFE|F|CU|2105");
  link.SetContractTexts("SHFE|F|CU|2105", "\xcd\xad 2105", "");
  MakeResults();
  const std::pair<std::int64_t, const wchar_t*> times[] = {{93005, L"09:30:05"}, {0, L"00:00:00"}, {235959, L"23:59:59"}};
  for (const auto& [t, text] : times) {
    PushHit("SHFE|F|CU|2105", t, "\xb4\xf3\xb5\xa5", 'B');  // GBK 大单
    EXPECT_EQ(Cell(0, 1), text);
  }
  // Shown by its first hit.
  EXPECT_TRUE(results->IsShown());
  PushHit("DCE|F|M|2109", 100000, "x", 'S');
  EXPECT_EQ(results->Ui().grid->GetRowCount(), 4);
  EXPECT_EQ(Cell(0, 0), L"DCE|F|M|2109");  // no name: the code
  EXPECT_EQ(Cell(0, 3), L"DCE|F|M|2109");
  EXPECT_EQ(Cell(1, 0), L"\u94dc 2105");
  EXPECT_EQ(Cell(1, 2), L"\u5927\u5355");
  EXPECT_EQ(Cell(3, 1), L"09:30:05");
  // Clear, and the next hit starts a list.
  PressIn(results->Ui().clear);
  EXPECT_EQ(results->Ui().grid->GetRowCount(), 0);
  results->Hide();
  vorntest::RunUntilIdle();
  PushHit("SHFE|F|CU|2105", 93005, "y", 0);
  EXPECT_EQ(results->Ui().grid->GetRowCount(), 1);
  EXPECT_TRUE(results->IsShown());
}

TEST_F(AutoOrderRadarResults, ANewHitKeepsTheRowsInViewWhenScrolled) {
  MakeResults();
  results->ShowWin();
  for (int i = 0; i < 30; ++i) PushHit("SHFE|F|CU|2105", i, "x", 'B');
  autoorder::CFGridCtrl* grid = results->Ui().grid;
  const float row = float(grid->GetRowHeight());
  grid->SetScrollPos(1, unsigned(3 * row), 1);
  vorntest::RunUntilIdle();
  const std::wstring topTime = Cell(3, 1);
  PushHit("SHFE|F|CU|2105", 120000, "new", 'S');
  EXPECT_EQ(grid->GetScrollPos(1), 4 * row);
  EXPECT_EQ(Cell(4, 1), topTime);
  grid->SetScrollPos(1, 0, 1);
  vorntest::RunUntilIdle();
  PushHit("SHFE|F|CU|2105", 130000, "newer", 'S');
  EXPECT_EQ(grid->GetScrollPos(1), 0.f);
  EXPECT_EQ(Cell(0, 2), L"newer");
}

TEST_F(AutoOrderRadarResults, DirectionColoursAndASkinChange) {
  MakeResults();
  results->ShowWin();
  PushHit("SHFE|F|CU|2105", 1, "SELL", 'S');
  PushHit("SHFE|F|CU|2105", 2, "NONE", 'X');
  PushHit("SHFE|F|CU|2105", 3, "BUY", 'B');
  const D3DCOLORVALUE rise = autoorder::ThemeColors::Color(59), fall = autoorder::ThemeColors::Color(60);
  const D3DCOLORVALUE text = TextColour();
  EXPECT_GT(InkOf(0, 2, rise), 3);
  EXPECT_EQ(InkOf(0, 2, fall), 0);
  EXPECT_GT(InkOf(0, 0, text), 3);
  EXPECT_EQ(InkOf(0, 0, rise), 0);
  EXPECT_GT(InkOf(2, 2, fall), 3);
  // Neither 'B' nor 'S': every cell in the text colour.
  EXPECT_GT(InkOf(1, 2, text), 3);
  EXPECT_EQ(InkOf(1, 2, rise) + InkOf(1, 2, fall), 0);

  // The dark skin: names and times take its text colour, the hit texts
  // keep the colour they came with.
  autoorder_controls_test::UseSkin(2);
  autoorder::BuildPalette();
  results->ApplyTheme();
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE darkText = TextColour();
  EXPECT_GT(InkOf(0, 0, darkText), 3);
  EXPECT_GT(InkOf(0, 2, rise), 3);
  EXPECT_GT(InkOf(2, 2, fall), 3);
  autoorder_controls_test::UseSkin(0);
  autoorder::BuildPalette();
}

TEST_F(AutoOrderRadarResults, ChartCommandsGoOutOnlyForASelectedKnownContract) {
  link.AddContract("SHFE|F|CU|2105");
  MakeResults();
  results->ShowWin();
  PushHit("DCE|F|M|2109", 1, "unknown", 'B');
  PushHit("SHFE|F|CU|2105", 2, "known", 'B');
  // No row selected: nothing.
  results->Ui().grid->ClearSelect();
  PressIn(results->Ui().timeLine);
  PressIn(results->Ui().kLine);
  EXPECT_TRUE(radarShell.sent.empty());
  results->Ui().grid->SelectCell(0, 0);
  PressIn(results->Ui().timeLine);
  PressIn(results->Ui().kLine);
  ASSERT_EQ(radarShell.sent.size(), 2u);
  EXPECT_EQ(radarShell.sent[0].sender, "CRadarResult");
  EXPECT_EQ(radarShell.sent[0].command, "TLINE");
  EXPECT_EQ(radarShell.sent[0].text, "SHFE|F|CU|2105");
  EXPECT_EQ(radarShell.sent[1].command, "KLINE");
  // The unknown contract: nothing.
  results->Ui().grid->SelectCell(1, 0);
  PressIn(results->Ui().kLine);
  EXPECT_EQ(radarShell.sent.size(), 2u);

  // A double click chooses by byte 1 of configuration block 5.
  for (const auto& [flag, command] : {std::pair{1, "KLINE"}, std::pair{0, "TLINE"}}) {
    unsigned char block[154] = {};
    block[1] = std::uint8_t(flag);
    link.SetConfigBlock(5, block, sizeof block);
    radarShell.sent.clear();
    char visible = 0;
    D2D_RECT_F r{};
    results->Ui().grid->GetCellRect(0, 0, visible, r);
    ASSERT_TRUE(visible);
    float gx = 0, gy = 0;
    results->Ui().grid->GetFormPos(gx, gy);
    DoubleClick(ResultsForm(), int(gx + (r.left + r.right) / 2), int(gy + (r.top + r.bottom) / 2));
    ASSERT_EQ(radarShell.sent.size(), 1u) << command;
    EXPECT_EQ(radarShell.sent[0].command, command);
    EXPECT_EQ(radarShell.sent[0].text, "SHFE|F|CU|2105");
  }
}

TEST_F(AutoOrderRadarResults, TheListDrawnShowsEveryTextWhole) {
  link.AddContract("SHFE|F|CU|2105");
  link.SetContractTexts("SHFE|F|CU|2105", "\xcd\xad 2105", "");
  for (int language : {2052, 1033}) {
    table.SetLanguage(language);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(table);
    autoorder::SetLangPack(lang.get());
    MakeResults();
    results->ShowWin();
    PushHit("SHFE|F|CU|2105", 93005, "\xb4\xf3\xb5\xa5", 'B');
    PushHit("SHFE|F|CU|2105", 93010, "\xb4\xf3\xb5\xa5", 'S');
    const auto cut = vorntest::CutTextsOfFullDraw(ResultsForm());
    EXPECT_TRUE(cut.empty()) << language << "\n" << vorntest::DescribeCutTexts(cut);
    Shot(ResultsForm(), "results-" + std::to_string(language));
    delete results;
    results = nullptr;
    vorntest::RunUntilIdle();
  }
}

// The glyph: grey until a state, then red or green for a state of any user.
TEST_F(AutoOrderRadarResults, TheStatusGlyphFollowsEveryState) {
  // The glyph is the icon font's own, never a substitute's box.
  EXPECT_EQ(platform::gfx::ResolveFontFamily(L"iconfont", L"\uE602"), "iconfont");
  auto* item = new RadarStatusBarCtrl();
  item->SetPos(300, 300);
  form->AddInline(item);
  vorntest::RunUntilIdle();
  auto ink = [&](std::uint32_t rgb) {
    form->Redraw();
    vorntest::RunUntilIdle();
    return Count(form, 300, 300, 320, 320, autoorder::MakeColorF(rgb), 48);
  };
  float w = 0, h = 0;
  item->GetSize(w, h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 20);
  EXPECT_GT(ink(RadarStatusBarCtrl::kGrey), 5);
  EXPECT_EQ(ink(RadarStatusBarCtrl::kRed), 0);
  Shot(form, "status");
  PushState("someone-else", -1, "refused");
  EXPECT_EQ(item->GlyphColour(), RadarStatusBarCtrl::kRed);
  EXPECT_GT(ink(RadarStatusBarCtrl::kRed), 5);
  EXPECT_EQ(ink(RadarStatusBarCtrl::kGrey), 0);
  PushState("", 0, "running");
  EXPECT_GT(ink(RadarStatusBarCtrl::kGreen), 5);
  EXPECT_EQ(link.Registered(korvane::kSpiPriceAlert).size(), 1u);
  form->DelInline(item);
  delete item;
  EXPECT_TRUE(link.Registered(korvane::kSpiPriceAlert).empty());
}

}  // namespace
}  // namespace autoorder_radar_test
