// The radar settings window drawn on a shown main form: its settings
// files, the exchange cells and their scrolling, the records a start sends
// as ClientLink receives them, its refusals, the server's states and the
// quote login answers.
#include <cmath>

#include "RadarFixture.h"
#include "platform/Profile.h"

namespace autoorder_radar_test {
namespace {

using AutoOrderRadarSettings = RadarFixture;

// The exchange list's place in the window, and a cell's box centre in the
// window's coordinates (the list not scrolled).
constexpr int kListX = 20, kListY = 85;
int BoxX(int cell) { return kListX + (cell % 5) * 130 + 9 + 11; }
int BoxY(int cell, int offset = 0) { return kListY + (cell / 5) * 25 + 12 + 12 - offset; }

std::vector<std::string> Codes(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("X" + std::to_string(100 + i));
  return out;
}

TEST_F(AutoOrderRadarSettings, EveryKeyIsSavedAndReloaded) {
  ShipExchanges({"SHFE", "DCE"});
  link.AddExchange("SHFE", "\xc9\xcf\xc6\xda\xcb\xf9");
  link.AddContract("SHFE|F|CU|2105");
  Make();
  // The defaults of a window without files.
  const int defaults[14] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(win->Ui().boxes[i]->GetChecked() != 0, defaults[i] != 0) << "box " << i;
  const int rateDefaults[5] = {0, 0, 2, 0, 0};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(win->Ui().rates[j]->GetCurSel(), rateDefaults[j]) << "list " << j;
  EXPECT_NE(win->Ui().contractsOnly->GetChecked(), 0);
  EXPECT_NE(win->Ui().sound->GetChecked(), 0);
  EXPECT_EQ(win->Cells()[0].label, L"\u4e0a\u671f\u6240 SHFE");
  EXPECT_EQ(win->Cells()[1].label, L"");  // ClientLink knows no DCE

  // Every box the other way round, box 7 (huge traded quantity) apart from
  // box 2 (huge bid quantity).
  for (int i = 0; i < 14; ++i) win->Ui().boxes[i]->SetChecked(defaults[i] != 0 ? 0 : 1);
  win->Ui().boxes[2]->SetChecked(0);
  for (int j = 0; j < 5; ++j) win->Ui().rates[j]->SetCurSel(9 - j);
  win->Ui().mode->SetCurSel(1);
  win->Ui().contractsOnly->SetChecked(0);
  win->Ui().sound->SetChecked(0);
  win->Ui().soundPath->SetText(L"/sounds/\u96f7\u8fbe.wav");
  win->ClickExchanges(150, 20);  // DCE, in the list's coordinates
  korvane::SelContractItem item = fakes::FakeSelContract::Item(L"x", 0, "SHFE|F|CU|2105", true);
  win->OnCodeSelected(&item, 1);
  Close();

  const std::string f = ConfigFile("DavevudiDezid.RadarConfig.pri");
  EXPECT_EQ(platform::ProfileGetInt(f, "RadarConfig", "bHugeMatchQty", -1), 1);
  EXPECT_EQ(platform::ProfileGetInt(f, "RadarConfig", "bHugeBidQty", -1), 0);
  EXPECT_EQ(platform::ProfileGetInt(f, "RadarConfig", "RiseRate", -1), 10);
  EXPECT_EQ(platform::ProfileGetInt(f, "RadarConfig", "QuickFallRate", -1), 6);
  EXPECT_EQ(platform::ProfileGetInt(f, "RadarConfig", "bMultipleTimes", -1), 1);
  // GBK in the file.
  EXPECT_EQ(platform::ProfileGetString(f, "RadarConfig", "SoundPath", ""), "/sounds/\xc0\xd7\xb4\xef.wav");
  EXPECT_EQ(ReadFile("DavevudiDezid.RadarExchange.pri"), "DCE\n");
  EXPECT_EQ(ReadFile("DavevudiDezid.RadarContract.pri"), "SHFE|F|CU|2105\n");

  Make();
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(win->Ui().boxes[i]->GetChecked() != 0, i != 2 && defaults[i] == 0) << "box " << i;
  for (int j = 0; j < 5; ++j) EXPECT_EQ(win->Ui().rates[j]->GetCurSel(), 9 - j) << "list " << j;
  EXPECT_EQ(win->Ui().mode->GetCurSel(), 1);
  EXPECT_EQ(win->Ui().contractsOnly->GetChecked(), 0);
  EXPECT_EQ(win->Ui().sound->GetChecked(), 0);
  EXPECT_EQ(EditOf(win->Ui().soundPath), L"/sounds/\u96f7\u8fbe.wav");
  EXPECT_FALSE(win->Cells()[0].ticked);
  EXPECT_TRUE(win->Cells()[1].ticked);
  EXPECT_EQ(win->WatchedCodes(), (std::vector<std::string>{"SHFE|F|CU|2105"}));
}

TEST_F(AutoOrderRadarSettings, RatesOutsideTheListsAndUnknownContractsFallBack) {
  WriteFile("DavevudiDezid.RadarConfig.pri",
            "[RadarConfig]\r\nRiseRate=0\r\nFallRate=11\r\nTurnoverRate=-3\r\nQuickRiseRate=10\r\nQuickFallRate=x\r\n");
  // Written by hand with CR LF; a contract ClientLink no longer knows.
  WriteFile("DavevudiDezid.RadarContract.pri", "SHFE|F|CU|2105\r\nSHFE|F|CU|1901\r\n");
  link.AddContract("SHFE|F|CU|2105");
  Make();
  const int expected[5] = {0, 0, 2, 9, 0};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(win->Ui().rates[j]->GetCurSel(), expected[j]) << "list " << j;
  EXPECT_EQ(win->WatchedCodes(), (std::vector<std::string>{"SHFE|F|CU|2105"}));
}

TEST_F(AutoOrderRadarSettings, CellsRowsAndTheScrollCanvas) {
  for (const auto& [count, canvas] : {std::pair{12, 75.f}, std::pair{10, 75.f}, std::pair{4, 25.f}, std::pair{0, 25.f}}) {
    ShipExchanges(Codes(count));
    Make();
    ASSERT_EQ(win->Cells().size(), std::size_t(count));
    EXPECT_EQ(win->Ui().scroll->GetCanvasSize(), canvas) << count;
    if (count == 12) {
      const D2D_RECT_F last = win->Cells()[11].rect;
      EXPECT_EQ(last.left, 130 + 9);
      EXPECT_EQ(last.top, 2 * 25 + 12);
      EXPECT_EQ(last.right, 260);
      EXPECT_EQ(last.bottom, 2 * 25 + 12 + 24);
    }
    Close();
  }
}

// The fifth row (top 112) is neither drawn nor clickable before the list
// is scrolled by 25; then the first row is gone.
TEST_F(AutoOrderRadarSettings, TheFifthRowShowsOnlyWhenScrolled) {
  ShipExchanges(Codes(25));
  Make();
  ShowWin();
  // An unticked box shows its outline, a ticked one its fill.
  const D3DCOLORVALUE unticked = autoorder::ThemeColors::Color(10), ticked = autoorder::ThemeColors::Color(20);
  // Row 0's box is there, row 4's place is empty list background.
  EXPECT_GT(Count(win, BoxX(0) - 8, BoxY(0) - 8, BoxX(0) + 8, BoxY(0) + 8, unticked, 4), 20);
  EXPECT_EQ(Count(win, BoxX(20) - 8, BoxY(20) - 8, BoxX(20) + 8, kListY + 129, unticked, 4), 0);
  Click(win, BoxX(20), std::min(BoxY(20), kListY + 128));
  for (const auto& cell : win->Cells()) EXPECT_FALSE(cell.ticked) << cell.code;

  win->ScrollTo(37);  // a position between rows moves by whole rows
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->ScrollOffset(), 25);
  Click(win, BoxX(20), BoxY(20, 25));
  EXPECT_TRUE(win->Cells()[20].ticked);
  EXPECT_FALSE(win->Cells()[15].ticked);
  win->Redraw();
  vorntest::RunUntilIdle();
  EXPECT_GT(Count(win, BoxX(20) - 4, BoxY(20, 25) - 4, BoxX(20) + 4, BoxY(20, 25) + 4, ticked, 4), 10);
  // Row 0 is above the list now: a click at its old place is row 1's.
  Click(win, BoxX(0), BoxY(0));
  EXPECT_FALSE(win->Cells()[0].ticked);
  EXPECT_TRUE(win->Cells()[5].ticked);  // row 1 moved up to row 0's place
}

// Exchange mode: one batch per started group of 50 ticked exchanges, then
// the conditions, as ClientLink receives them.
TEST_F(AutoOrderRadarSettings, AStartSendsTheBatchesThenTheConditions) {
  account.user = "8001";
  for (int ticked : {50, 51}) {
    ShipExchanges(Codes(60));
    std::string pri;
    for (const std::string& c : Codes(ticked)) pri += c + "\n";
    WriteFile("DavevudiDezid.RadarExchange.pri", pri);
    link.ClearAlertCalls();
    Make();
    EXPECT_EQ(EditOf(win->Ui().account), L"8001");
    win->Ui().contractsOnly->SetChecked(0);
    // Boxes 0-13 ticked in a pattern; the lists at 1-5.
    const bool on[14] = {true, false, true, false, true, true, false, true, false, true, true, false, true, false};
    for (int i = 0; i < 14; ++i) win->Ui().boxes[i]->SetChecked(on[i] ? 1 : 0);
    for (int j = 0; j < 5; ++j) win->Ui().rates[j]->SetCurSel(j);
    win->Ui().mode->SetCurSel(1);
    Press(win->Ui().start);
    const std::vector<std::string> expectedNames =
        ticked == 50 ? std::vector<std::string>{"SendPriceAlert5A15", "SendPriceAlert5A17"}
                     : std::vector<std::string>{"SendPriceAlert5A15", "SendPriceAlert5A15", "SendPriceAlert5A17"};
    ASSERT_EQ(SentNames(), expectedNames) << ticked;
    const auto batches = Sent("SendPriceAlert5A15");
    const std::vector<std::string> codes = Codes(ticked);
    for (std::size_t b = 0; b < batches.size(); ++b) {
      ASSERT_EQ(batches[b].size(), 5092u);
      EXPECT_EQ(std::string(batches[b].data()), "8001");
      EXPECT_EQ(batches[b][21], 0);
      for (std::size_t k = 0; k < 50; ++k) {
        const std::size_t index = b * 50 + k;
        const std::string field(batches[b].data() + 42 + k * 101, 101);
        const std::string expected = index < codes.size() ? codes[index] : "";
        EXPECT_EQ(std::string(field.c_str()), expected) << "batch " << b << " field " << k;
        EXPECT_EQ(field.find_first_not_of('\0', expected.size()), std::string::npos);
      }
    }
    const std::string c = Sent("SendPriceAlert5A17").at(0);
    ASSERT_EQ(c.size(), 195u);
    EXPECT_EQ(std::string(c.data()), "8001");
    EXPECT_EQ(c[42], 1);  // the second alert mode
    // Flags 43-51 from boxes 0, 1, 2, 3, 7, 8, 9, 10, 11.
    const int flagBoxes[9] = {0, 1, 2, 3, 7, 8, 9, 10, 11};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(c[43 + k], on[flagBoxes[k]] ? 1 : 0) << "flag " << k;
    // Rates 52-68: Rise (box 4), Fall (5), QuickRise (12), QuickFall (13), Turnover (6).
    const std::int32_t rates[5] = {1, 2, 4, 0, 0};
    for (int k = 0; k < 5; ++k) {
      std::int32_t v;
      std::memcpy(&v, c.data() + 52 + 4 * k, 4);
      EXPECT_EQ(v, rates[k]) << "rate " << k;
    }
    EXPECT_EQ(c.find_first_not_of('\0', 72), std::string::npos);
    EXPECT_TRUE(win->Running());
    EXPECT_EQ(win->Ui().leftPanel->GetEnabled(), 0);
    EXPECT_EQ(win->Ui().exchanges->GetEnabled(), 0);
    EXPECT_NE(win->Ui().start->GetEnabled(), 0);
    Close();
  }
}

TEST_F(AutoOrderRadarSettings, AnUntickedRateGoesOutAsZeroButKeepsItsKey) {
  account.user = "8001";
  link.AddContract("SHFE|F|CU|2105");
  WriteFile("DavevudiDezid.RadarContract.pri", "SHFE|F|CU|2105\n");
  Make();
  win->Ui().boxes[4]->SetChecked(0);
  win->Ui().rates[0]->SetCurSel(6);
  Press(win->Ui().start);
  const auto batches = Sent("SendPriceAlert5A15");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(std::string(batches[0].data() + 42), "SHFE|F|CU|2105");
  const std::string c = Sent("SendPriceAlert5A17").at(0);
  std::int32_t rise;
  std::memcpy(&rise, c.data() + 52, 4);
  EXPECT_EQ(rise, 0);
  // Stop sends the user and key back and frees the controls.
  Press(win->Ui().start);
  const auto stops = Sent("SendPriceAlert5A19");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], std::string("8001") + std::string(38, '\0'));
  EXPECT_FALSE(win->Running());
  EXPECT_NE(win->Ui().leftPanel->GetEnabled(), 0);
  EXPECT_EQ(win->Ui().account->GetEnabled(), 0);
  Close();
  EXPECT_EQ(platform::ProfileGetInt(ConfigFile("DavevudiDezid.RadarConfig.pri"), "RadarConfig", "RiseRate", -1), 7);
}

TEST_F(AutoOrderRadarSettings, AStartWithoutWhatItNeedsIsRefused) {
  ShipExchanges({"SHFE"});
  link.AddContract("SHFE|F|CU|2105");
  struct Case {
    const char* name;
    std::string user;
    bool contractsOnly, haveContract, tickExchange;
    unsigned text;
  } cases[] = {
      {"no account", "", false, true, true, 1832},
      {"no contract", "8001", true, false, true, 1833},
      {"no exchange", "8001", false, true, false, 1834},
  };
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    account.user = c.user;
    WriteFile("DavevudiDezid.RadarContract.pri", c.haveContract ? "SHFE|F|CU|2105\n" : "");
    WriteFile("DavevudiDezid.RadarExchange.pri", c.tickExchange ? "SHFE\n" : "");
    link.ClearAlertCalls();
    Make();
    win->Ui().contractsOnly->SetChecked(c.contractsOnly ? 1 : 0);
    Press(win->Ui().start);
    EXPECT_TRUE(SentNames().empty()) << c.name;
    EXPECT_FALSE(win->Running()) << c.name;
    ASSERT_EQ(funcs.BoxTexts().size(), ++boxes) << c.name;
    EXPECT_EQ(funcs.BoxTexts().back(), Text(c.text)) << c.name;
    Close();
  }
}

TEST_F(AutoOrderRadarSettings, StatesOfItsOwnUserShowAndOthersChangeNothing) {
  account.user = "8001";
  ShipExchanges({"SHFE"});
  WriteFile("DavevudiDezid.RadarExchange.pri", "SHFE\n");
  Make();
  win->Ui().contractsOnly->SetChecked(0);
  Press(win->Ui().start);
  PushState("8002", 0, "other");
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), L"");
  PushState("8001", -1, "\xc0\xd7\xb4\xef");  // GBK 雷达
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), L"\u96f7\u8fbe");
  auto same = [](const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
    return std::abs(a.r - b.r) < 1e-3 && std::abs(a.g - b.g) < 1e-3 && std::abs(a.b - b.b) < 1e-3;
  };
  EXPECT_TRUE(same(win->Ui().state->TextColor(), autoorder::ThemeColors::Color(59)));
  PushState("8001", 0, "ok");
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), L"ok");
  EXPECT_TRUE(same(win->Ui().state->TextColor(), autoorder::ThemeColors::Color(60)));
  PushState("8002", -1, "other");
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), L"ok");
}

TEST_F(AutoOrderRadarSettings, QuoteLoginAnswersAndTheLoggedInRule) {
  account.user = "8001";
  account.loggedIn = false;
  ShipExchanges({"SHFE"});
  WriteFile("DavevudiDezid.RadarExchange.pri", "SHFE\n");
  Make();
  // Stored but not logged in: nothing in the edit at first.
  EXPECT_EQ(EditOf(win->Ui().account), L"");
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), L"");
  link.PushQuoteLogin(1, 5);  // a failed login changes nothing
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(win->Ui().account), L"");
  link.PushQuoteLogin(1, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(win->Ui().account), L"8001");
  link.PushQuoteLogin(2, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(win->Ui().account), L"");
  EXPECT_EQ(std::wstring(win->Ui().state->GetText()), Text(1831));
  link.PushQuoteLogin(1, 0);
  vorntest::RunUntilIdle();
  win->Ui().contractsOnly->SetChecked(0);
  Press(win->Ui().start);
  ASSERT_TRUE(win->Running());
  account.user = "9009";
  link.PushQuoteLogin(2, 0);
  link.PushQuoteLogin(1, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(win->Ui().account), L"8001");
}

// LoginDesk learns of a quote login from a notice of its own in the UI
// queue: a window made while that notice still waits shows the account
// once LoginDesk has taken it.
class QueuedLoginNotice final : public VLForm {
 public:
  explicit QueuedLoginNotice(QuoteAccount& account) : VLForm(nullptr), account_(account) {}
  void OnUserMsg(unsigned int, uint64_t, uint64_t) override { account_.loggedIn = true; }

 private:
  QuoteAccount& account_;
};

TEST_F(AutoOrderRadarSettings, ALoginLoginDeskTakesAfterTheWindowWasMadeShowsTheAccount) {
  account.user = "8001";
  account.loggedIn = false;
  QueuedLoginNotice notice(account);
  ASSERT_TRUE(notice.PostUserMsg(1024, 0, 0));
  Make();
  EXPECT_TRUE(account.loggedIn);
  EXPECT_EQ(EditOf(win->Ui().account), L"8001");
}

TEST_F(AutoOrderRadarSettings, BrowseReplacesThePathAndACancelKeepsIt) {
  Make();
  win->Ui().soundPath->SetText(L"/old.wav");
  funcs.ScriptPath(L"");
  Press(win->Ui().browse);
  EXPECT_EQ(EditOf(win->Ui().soundPath), L"/old.wav");
  funcs.ScriptPath(L"/new.wav");
  Press(win->Ui().browse);
  EXPECT_EQ(EditOf(win->Ui().soundPath), L"/new.wav");
}

// The window as the trader sees it: no text cut off or run into another.
TEST_F(AutoOrderRadarSettings, TheWindowDrawnShowsEveryTextWhole) {
  ShipExchanges({"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX", "SSE", "SZSE"});
  const std::pair<const char*, const char*> names[] = {
      {"ZCE", "\xd6\xa3\xc9\xcc\xcb\xf9"}, {"DCE", "\xb4\xf3\xc9\xcc\xcb\xf9"}, {"SHFE", "\xc9\xcf\xc6\xda\xcb\xf9"},
      {"INE", "\xc9\xcf\xc4\xdc\xd4\xb4"}, {"CFFEX", "\xd6\xd0\xbd\xf0\xcb\xf9"}, {"GFEX", "\xb9\xe3\xc6\xda\xcb\xf9"},
      {"SSE", "\xc9\xcf\xbd\xbb\xcb\xf9"}, {"SZSE", "\xc9\xee\xbd\xbb\xcb\xf9"}};
  for (const auto& [code, name] : names) link.AddExchange(code, name);
  WriteFile("DavevudiDezid.RadarExchange.pri", "SHFE\nDCE\n");
  account.user = "8001";
  for (int language : {2052, 1028, 1033}) {
    table.SetLanguage(language);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(table);
    autoorder::SetLangPack(lang.get());
    Make();
    ShowWin();
    const auto cut = vorntest::CutTextsOfFullDraw(win);
    EXPECT_TRUE(cut.empty()) << language << "\n" << vorntest::DescribeCutTexts(cut);
    const std::string overlaps = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(win));
    EXPECT_TRUE(overlaps.empty()) << language << "\n" << overlaps;
    Shot(win, "drawn-" + std::to_string(language));
    Close();
  }
}

}  // namespace
}  // namespace autoorder_radar_test
