// The ratio-quantity dialog over the settings file, and the chase-price
// dialog over a ClickTrader double that makes a page per call.
#include <cwchar>

#include "ChasePriceSettingWin.h"
#include "FastOrderFixture.h"
#include "FastRatioQtyWin.h"

namespace fastorder_test {

// Runs the ratio dialog without its modal loop, so a test can drive it line by line. Open makes it
// on the main form and Close deletes it, which is also what saves it; a test that checks the file
// or the listener must therefore call Close first.
class AutoOrderRatioWindow : public FastOrderFixture {
 protected:
  void TearDown() override {
    // A dialog still open goes before the base fixture tears down, because it was made on the
    // fixture's main form.
    if (win != nullptr) Close();
    FastOrderFixture::TearDown();
  }
  // Shown (not modal) on the main form, as the page opens it.
  autoorder::FastRatioQtyWin* Open() {
    win = new autoorder::FastRatioQtyWin(main);
    win->SetSize(320, 400);
    win->SetTitle(Text(952).c_str());
    win->SetPos(100, 100);
    win->Show();
    vorntest::RunUntilIdle();
    return win;
  }
  // Destroyed as a close does: it stores its grid.
  void Close() {
    delete win;
    win = nullptr;
    vorntest::RunUntilIdle();
  }
  // Hides the fixture's function of the same name: within these tests Cell reads the dialog's
  // grid, not the hot-key page's.
  std::wstring Cell(int row, int column) {
    wchar_t text[102] = {};
    win->Ui().grid->GetCellText(row, column, text, 102);
    return text;
  }
  std::wstring EditText(autoorder::CFEditCtrl* edit) {
    wchar_t text[102] = {};
    edit->GetText(text, 102);
    return text;
  }
  // Does what the trader does by hand: a key captured in the key box, a ratio typed, the row
  // added. AddRow may refuse, so a row is not certain.
  void Add(int code, const wchar_t* ratio) {
    win->CaptureKey(code);
    win->Ui().ratio->SetText(ratio);
    win->AddRow();
  }
  autoorder::FastRatioQtyWin* win = nullptr;
};

TEST_F(AutoOrderRatioWindow, LoadsTheStoredTableSkippingBrokenEntries) {
  struct Case {
    const char* stored;
    std::vector<std::pair<std::wstring, std::wstring>> rows;
  };
  const std::wstring keypad1 = autoorder::KeyLabel(49);
  // In the second case "66" has no ratio and "67=1=2" has one sign too many, so only 65 stays. The
  // third shows rows ordered by key code, and a last entry read without its semicolon. In the
  // fourth the first of two entries for one key wins.
  const Case cases[] = {
      {"65=2.0;97=0.5;", {{L"A", L"2.0"}, {keypad1, L"0.5"}}},
      {"65=2;66;67=1=2;", {{L"A", L"2.0"}}},
      {"97=0.5;65=2.0", {{L"A", L"2.0"}, {keypad1, L"0.5"}}},
      {"65=1.5;65=3.0;", {{L"A", L"1.5"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    WriteSettings(std::string("RatioInfo=") + c.stored + "\r\n");
    Open();
    ASSERT_EQ(win->Ui().grid->GetRowCount(), int(c.rows.size())) << c.stored;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(Cell(int(r), 0), c.rows[r].first) << c.stored;
      EXPECT_EQ(Cell(int(r), 1), c.rows[r].second) << c.stored;
    }
    // No RatioStep is stored, and the box then shows 1.
    EXPECT_EQ(EditText(win->Ui().step), L"1");
    Close();
  }
}

// Opened by the page's button as the trader opens it: modal over the
// page's form, 320 x 400, titled 952; every text whole in each language.
TEST_F(AutoOrderRatioWindow, ThePageButtonOpensItModallyWithEveryTextWhole) {
  WriteSettings("RatioInfo=65=2.0;97=0.5;\r\n");
  for (int language : {2052, 1028, 1033}) {
    UseLanguage(language);
    MakePage();
    // The click below does not return until the dialog is closed, so the checks are queued
    // beforehand and run inside the modal loop.
    korvane_test::ModalSteps steps;
    bool looked = false;
    steps.Then([&] {
      autoorder::FastRatioQtyWin* open = autoorder::FastRatioQtyWin::Current();
      ASSERT_NE(open, nullptr);
      looked = true;
      unsigned w = 0, h = 0;
      open->GetSize(w, h);
      EXPECT_EQ(w, 320u);
      EXPECT_EQ(h, 400u);
      EXPECT_EQ(open->GetTitleCtrl()->GetTitle(), Text(952));
      EXPECT_EQ(open->GetTitleCtrl()->GetIconGlyph(), 0xE622);
      EXPECT_EQ(open->Ui().grid->GetRowCount(), 2);
      const auto cut = vorntest::CutTextsOfFullDraw(open);
      EXPECT_TRUE(cut.empty()) << language << ": " << vorntest::DescribeCutTexts(cut);
      EXPECT_EQ(vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(open)), "") << language;
      Shot(open, "ratio-" + std::to_string(language));
      // Closing ends the modal loop; without it the click would not return.
      open->Close();
    });
    page->OnCtrlClick(page->Ui().ratio);
    vorntest::RunUntilIdle();
    // Shows that the queued step did run; otherwise its checks would be passed over in silence.
    EXPECT_TRUE(looked);
    EXPECT_EQ(autoorder::FastRatioQtyWin::Current(), nullptr);
    delete page;
    page = nullptr;
  }
  // One replacement for each of the three languages, as each close hands the table to the listener
  // even when nothing was edited.
  EXPECT_EQ(fast.replaced.size(), 3u);
  // The table is unchanged after three rounds of loading and saving, although the rows were read
  // back from names shown in three languages.
  EXPECT_EQ(StoredText("RatioInfo"), "65=2.0;97=0.5;");
}

TEST_F(AutoOrderRatioWindow, AddingAnExistingKeyReplacesItsRatioAsTyped) {
  WriteSettings("RatioInfo=65=2.0;\r\n");
  Open();
  Add(65, L"2");
  ASSERT_EQ(win->Ui().grid->GetRowCount(), 1);
  // The typed text stays in the grid as "2"; one decimal is added only on saving, as the file's
  // 2.0 shows.
  EXPECT_EQ(Cell(0, 1), L"2");
  Add(66, L".25");
  ASSERT_EQ(win->Ui().grid->GetRowCount(), 2);
  EXPECT_EQ(Cell(1, 0), L"B");
  // A ratio of .25 is cut to one decimal, and the listener gets the same 0.2 as the file.
  EXPECT_EQ(Cell(1, 1), L"0.2");
  Close();
  EXPECT_EQ(StoredText("RatioInfo"), "65=2.0;66=0.2;");
  ASSERT_EQ(fast.replaced.size(), 1u);
  EXPECT_EQ(fast.replaced[0], (std::map<int, double>{{65, 2.0}, {66, 0.2}}));
}

TEST_F(AutoOrderRatioWindow, AKeyCapturedFromTheKeypadComesBackAsItsCode) {
  Open();
  // The key box must have the focus, since the key press is sent to the window and not to the box.
  win->Ui().key->SetFocus();
  vorntest::RunUntilIdle();
  vorntest::KeyDown(win, 103);  // keypad 7
  vorntest::KeyUp(win, 103);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditText(win->Ui().key), Text(954) + L" 7");
  vorntest::TypeText(win, L"x");  // typed characters are discarded
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditText(win->Ui().key), Text(954) + L" 7");
  win->Ui().ratio->SetText(L"3");
  win->AddRow();
  Close();
  EXPECT_EQ(StoredText("RatioInfo"), "103=3.0;");
  // Opened again to follow the way back: code 103 from the file must give the name shown when the
  // key was captured.
  Open();
  ASSERT_EQ(win->Ui().grid->GetRowCount(), 1);
  EXPECT_EQ(Cell(0, 0), Text(954) + L" 7");
}

TEST_F(AutoOrderRatioWindow, RefusesANonPositiveRatioAnEmptyKeyAndABoundKey) {
  WriteSettings("iPendingBuy=67\r\n");
  Open();
  // Each case breaks one rule. The first two have a good key but a zero or an empty ratio, code
  // 112 is refused with text 956 although its ratio is good, and 67 is already bound to
  // iPendingBuy.
  struct Case {
    int code;
    const wchar_t* ratio;
    unsigned text;
  } cases[] = {{65, L"0", 955}, {65, L"", 955}, {112, L"2", 956}, {67, L"2", 957}};
  for (const Case& c : cases) Add(c.code, c.ratio);
  const std::vector<std::wstring> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i], Text(cases[i].text)) << i;
  EXPECT_EQ(win->Ui().grid->GetRowCount(), 0);
}

TEST_F(AutoOrderRatioWindow, ClosingEmptyStoresAnEmptyTableAndAZeroStepShowsAsOne) {
  WriteSettings("RatioInfo=65=2.0;\r\nRatioStep=2\r\n");
  Open();
  EXPECT_EQ(EditText(win->Ui().step), L"2");
  // DeleteSelected works on the grid's selection, so a cell of the row is selected first.
  win->Ui().grid->SelectCell(0, 0);
  win->DeleteSelected();
  EXPECT_EQ(win->Ui().grid->GetRowCount(), 0);
  win->DeleteSelected();  // nothing selected: nothing happens
  win->Ui().step->SetText(L"0");
  Close();
  EXPECT_EQ(StoredText("RatioInfo"), "");
  // The zero is saved and told to the listener as it is; only the box turns it into 1 on the next
  // opening.
  EXPECT_EQ(StoredText("RatioStep"), "0");
  ASSERT_EQ(fast.replaced.size(), 1u);
  EXPECT_TRUE(fast.replaced[0].empty());
  EXPECT_EQ(fast.steps[0], 0);
  Open();
  EXPECT_EQ(EditText(win->Ui().step), L"1");
}

TEST_F(AutoOrderRatioWindow, ARowWhoseNameIsNoKeyLabelIsDroppedOnSaving) {
  Open();
  const D3DCOLORVALUE plain{0, 0, 0, 1};
  // Put straight into the grid, past the checks of AddRow, to give saving a name it cannot turn
  // back into a key code.
  win->Ui().grid->InsertRow(0, L"F13", plain);
  win->Ui().grid->SetCellText(0, 1, L"2.0", plain);
  Add(65, L"1");
  Close();
  EXPECT_EQ(StoredText("RatioInfo"), "65=1.0;");
}

// Makes a page for each call with flag 0 and returns null for other flags. The list only records
// the pages for the test and does not free them.
class PageMakingClickTrader final : public korvane::stubs::IClickTraderParamStub {
 public:
  VLCtrl* CreatePriceSeekPage(int flag) override {
    if (flag != 0) return nullptr;
    auto* page = new VLCtrl();
    made.push_back(page);
    return page;
  }
  std::vector<VLCtrl*> made;
};

using AutoOrderChaseDialog = FastOrderFixture;

TEST_F(AutoOrderChaseDialog, HostsANewPageEachTimeAndHidesItWhenClosed) {
  PageMakingClickTrader clickTrader;
  autoorder::GetServices().clickTrader = &clickTrader;
  for (int round = 0; round < 2; ++round) {
    bool gone = false;
    auto* dlg = new autoorder::ChasePriceSettingWin(main);
    // The flag tells that the dialog is destroyed. After ShowDlg the test looks at the flag and no
    // longer at dlg, which is freed by then.
    dlg->SetGoneFlag(&gone);
    dlg->SetSize(750, 350);
    dlg->SetTitle(Text(1940).c_str());
    korvane_test::ModalSteps steps;
    VLCtrl* page = nullptr;
    steps.Then([&] {
      page = dlg->Page();
      ASSERT_NE(page, nullptr);
      float x = 0, y = 0, w = 0, h = 0;
      page->GetPos(x, y);
      page->GetSize(w, h);
      // The page fills the dialog inside a margin of 2 at the left, right and bottom, under a
      // title of 30: 750 - 4 = 746 wide and 350 - 30 - 2 = 318 high.
      EXPECT_EQ(x, 2);
      EXPECT_EQ(y, 30);
      EXPECT_EQ(w, 746);
      EXPECT_EQ(h, 318);
      EXPECT_TRUE(page->IsVisible());
      Shot(dlg, "chase");
      dlg->Close();
    });
    dlg->ShowDlg();
    vorntest::RunUntilIdle();
    EXPECT_TRUE(gone);
    ASSERT_EQ(clickTrader.made.size(), std::size_t(round + 1));
    // A page made for each opening (the first is freed with its dialog, so
    // the second may well take its address).
    EXPECT_EQ(clickTrader.made.back(), page);
  }
}

TEST_F(AutoOrderChaseDialog, WithoutClickTraderTheDialogOpensEmpty) {
  autoorder::GetServices().clickTrader = nullptr;
  bool gone = false;
  auto* dlg = new autoorder::ChasePriceSettingWin(main);
  dlg->SetGoneFlag(&gone);
  dlg->SetSize(750, 350);
  korvane_test::ModalSteps steps;
  steps.Then([&] {
    // With no service to ask, the dialog still opens and can be closed; it just has no page.
    EXPECT_EQ(dlg->Page(), nullptr);
    dlg->Close();
  });
  dlg->ShowDlg();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(gone);
  // The missing page has to leave a line in the plug-in's log, as the trader sees no more than an
  // empty dialog.
  const std::string log = settings_test::ReadWhole(vorntest::InstallDir() + "/log/AutoOrder.log");
  EXPECT_NE(log.find("chase-price page"), std::string::npos);
}

}  // namespace fastorder_test
