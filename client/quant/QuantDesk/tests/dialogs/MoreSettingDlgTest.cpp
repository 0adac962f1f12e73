// The run settings: each page's load and save of the record (the trigger
// bits, the time list, the order limits, the funds, the parameter grid's
// editor), the dialog's OK, Cancel, Escape and close box, the reload, the
// save as default, and the monitor's parameter pane over a stored entry.
#include <cstring>

#include "FundViewCtrl.h"
#include "Globals.h"
#include "LiveRegistry.h"
#include "MoreSettingDlg.h"
#include "PanelFixture.h"
#include "ParamModifyCtrl.h"
#include "ParamViewCtrl.h"
#include "StrategyMonitor.h"
#include "korvane_test/ModalSteps.h"

namespace qdtest {
namespace {

using korvane::StrategyConfig;
using quantdesk::MoreSettingDlg;

// Drives the run-settings pages and their dialog with simulated input and compares the
// StrategyConfig record before and after. The fixture owns one record and lends its raw pointer to
// pages and dialogs; a page fills its controls from the record and writes it on Save, so the
// checks look at both sides. Single pages sit on the test form, while whole dialogs run modally:
// their steps are queued first, and DoModal then plays them in order. The last tests work on
// entries stored in the strategy manager instead of the fixture's record.
korvane::StrategyParam IntParam(const char* key, int value) {
  korvane::StrategyParam p{};
  p.KeyType = 2;
  std::strncpy(p.Key.Text, key, 50);
  p.ValueType = 0;
  p.Value.Int = value;
  return p;
}

// Starts from an integer 0 and changes just the type tag, so a caller that wants another value
// sets the matching member itself, as the "ratio" row does with 0.25. Tag 0 is read through Int, 1
// through Double and 3 through Bool.
korvane::StrategyParam TypedParam(const char* key, std::uint8_t type) {
  korvane::StrategyParam p = IntParam(key, 0);
  p.ValueType = type;
  return p;
}

class RunSettingsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
    // The global is a plain pointer to the fixture's own lang_. It must be set before a page looks
    // up its texts and cleared in TearDown, or it would dangle after the test.
    quantdesk::Globals().lang = &lang_;
    record_ = std::make_unique<StrategyConfig>(korvane::DefaultStrategyConfig());
    form_->SetPos(100, 100);
  }
  void TearDown() override {
    // Each page comes off the form before it is deleted, so the form keeps no pointer to a dead
    // control; the base fixture, which has the form, is torn down afterwards.
    for (VLCtrl* c : placed_) {
      form_->DelInline(c);
      delete c;
    }
    quantdesk::Globals().lang = nullptr;
    PanelTest::TearDown();
  }
  // A page on the test form at (x, y) with the page size.
  template <class T>
  T* Place(T* page, float x = 10, float y = 10) {
    // Takes ownership: the page is remembered for TearDown, so a test must not delete it. The idle
    // run at the end lets posted work finish before the first click.
    form_->AddInline(page);
    page->SetPos(x, y);
    page->SetSize(500, 285);
    page->Show();
    placed_.push_back(page);
    vorntest::RunUntilIdle();
    return page;
  }
  // The centre of a control (or a point in it) in form coordinates.
  static POINT At(VLCtrl* c, float dx = -1, float dy = -1) {
    // GetPos is relative to the parent, so the positions of the control and all its parents are
    // added up. A negative dx or dy means the middle on that axis, otherwise it is an offset from
    // the top left corner: for a page at (10, 10) directly on the form, At(page, 400, 250) gives
    // (410, 260).
    float x = 0, y = 0, w = 0, h = 0;
    for (VLCtrl* p = c; p; p = p->GetParentCtrl()) {
      float px = 0, py = 0;
      p->GetPos(px, py);
      x += px;
      y += py;
    }
    c->GetSize(w, h);
    return POINT{int(x + (dx < 0 ? w / 2 : dx)), int(y + (dy < 0 ? h / 2 : dy))};
  }
  // Inside a modal run (settle false) the posted work is left to the
  // modal loop: running the loop from there would end the wrong level.
  static void Click(VLForm* form, POINT p, bool settle = true) {
    vorntest::MouseMove(form, p.x, p.y);
    vorntest::MouseDown(form, p.x, p.y);
    vorntest::MouseUp(form, p.x, p.y);
    if (settle) vorntest::RunUntilIdle();
  }
  // Copies the whole object with any padding, so a comparison is meaningful for one record before
  // and after, not for two records with equal fields.
  std::string Bytes(const StrategyConfig& c) { return std::string(reinterpret_cast<const char*>(&c), sizeof c); }

  std::unique_ptr<StrategyConfig> record_;
  std::vector<VLCtrl*> placed_;
  korvane_test::ModalSteps steps_{true};
};

TEST_F(RunSettingsTest, TriggerBoxesStandForTheirBitsAndSavingReplacesTheWholeSet) {
  // The record starts with 0x704 and boxes 2 and 3 show as checked. With box 4 added, Save leaves
  // 0x194: 0x200 and 0x400 are gone, 0x80 and 0x10 are new. The set is built from the boxes and
  // not merged into the old bits.
  record_->TriggerWay = 0x04 | 0x200 | 0x400 | 0x100;
  record_->TimeInterVal = 500;
  auto* page = Place(new quantdesk::BasicViewCtrl(record_.get()));
  const bool checked[6] = {false, false, true, true, false, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page->Box(i)->GetChecked() != 0, checked[i]) << i;
  wchar_t period[16] = {};
  page->Period()->GetText(period, 16);
  EXPECT_STREQ(period, L"500");
  page->Box(4)->SetChecked(1);
  page->Period()->SetText(L"fast");
  page->Save();
  EXPECT_EQ(record_->TriggerWay, 0x84u | 0x100u | 0x10u);
  EXPECT_EQ(record_->TimeInterVal, 0) << "text that is not a number reads as 0";
}

TEST_F(RunSettingsTest, TheTimeListHoldsTenAndAnAddedTimeIsCommittedWhenTheFocusLeaves) {
  record_->TimeCount = 1;
  record_->TimeValue[0] = 90507;
  auto* page = Place(new quantdesk::BasicViewCtrl(record_.get()));
  auto* times = page->Times();
  times->now = [] {
    SYSTEMTIME t;
    t.wYear = 2026, t.wMonth = 12, t.wDay = 30, t.wHour = 9, t.wMinute = 5, t.wSecond = 7;
    return t;
  };
  ASSERT_EQ(times->Labels().size(), 1u);
  EXPECT_EQ(times->Labels()[0]->text, L"90507") << "a stored time is its plain number";
  Click(form_, At(times->AddButton()));
  EXPECT_TRUE(times->Editor()->IsShow());
  Click(form_, At(page, 400, 250));  // elsewhere on the page
  EXPECT_FALSE(times->Editor()->IsShow());
  ASSERT_EQ(times->Labels().size(), 2u);
  EXPECT_EQ(times->Labels()[1]->text, L"090507");
  EXPECT_TRUE(times->Labels()[1]->IsShow());
  page->Save();
  // "90507" and "090507" both save as the number 90507, and the list keeps the duplicate.
  EXPECT_EQ(record_->TimeCount, 2u);
  EXPECT_EQ(record_->TimeValue[0], 90507u);
  EXPECT_EQ(record_->TimeValue[1], 90507u);

  // Eight more values, 100002 to 100009, fill the list, so label i holds 100000 + i from index 2
  // on. Removing index 3 below therefore drops 100003 and moves 100004 into its place.
  for (int i = 2; i < 10; ++i) times->AddStored(100000 + i);
  EXPECT_FALSE(times->AddButton()->IsShow()) << "ten times";
  Shot("run-settings-times");
  // A click on the fourth label's remove glyph.
  quantdesk::TimeLabel* fourth = times->Labels()[3];
  Click(form_, At(fourth, 71 - 10));
  ASSERT_EQ(times->Labels().size(), 9u);
  EXPECT_TRUE(times->AddButton()->IsShow());
  float x = 0, y = 0;
  times->AddButton()->GetPos(x, y);
  // Slots are 75 wide, five to a row. With nine labels left the button takes index 9, column 4 of
  // the second row: x = 300, y = 29.
  EXPECT_EQ(x, 4 * 75);
  EXPECT_EQ(y, 29) << "the tenth slot";
  page->Save();
  EXPECT_EQ(record_->TimeCount, 9u);
  EXPECT_EQ(record_->TimeValue[3], 100004u);
}

TEST_F(RunSettingsTest, OrderLimitsOffShowOneAndTheSwitchesWriteYesOrNo) {
  record_->OrderWay = 2;
  record_->RunMode = 0x05;
  record_->OpenCounts = 0;
  record_->SingleCounts = 4;
  record_->ForbidOpen = 'Y';
  auto* page = Place(new quantdesk::OrderViewCtrl(record_.get()));
  EXPECT_FALSE(page->Radio(0)->GetChecked());
  EXPECT_TRUE(page->Radio(1)->GetChecked());
  EXPECT_TRUE(page->Option(0)->GetChecked());
  EXPECT_FALSE(page->Option(1)->GetChecked());
  EXPECT_TRUE(page->Option(2)->GetChecked());
  EXPECT_FALSE(page->Limit(0)->GetChecked());
  wchar_t text[16] = {};
  page->LimitEdit(0)->GetText(text, 16);
  // A stored 0 means the limit is off, yet its edit offers 1. Checking the limit without typing is
  // then enough to turn OpenCounts from 0 into 1.
  EXPECT_STREQ(text, L"1");
  EXPECT_TRUE(page->Limit(1)->GetChecked());
  // The user checks the first limit and picks the first radio box.
  Click(form_, At(page->Limit(0), 8));
  Click(form_, At(page->Radio(0), 8));
  EXPECT_FALSE(page->Radio(1)->GetChecked()) << "one of the pair";
  // An unchecked limit is saved as 0 whatever its edit still shows, so the stored 4 is lost here.
  page->Limit(1)->SetChecked(0);
  page->Save();
  EXPECT_EQ(record_->OpenCounts, 1);
  EXPECT_EQ(record_->SingleCounts, 0);
  EXPECT_EQ(record_->OrderWay, 1);
  EXPECT_EQ(record_->RunMode, 0x05);
  EXPECT_EQ(record_->ForbidBack, 'N');
  EXPECT_EQ(record_->ForbidOpen, 'Y');
}

TEST_F(RunSettingsTest, FundsAreReadLenientlyAndTheQuantityModeKeepsTheOtherFields) {
  record_->QtyMode = 'Q';
  record_->QtyValue = 3;
  record_->MoneyValue = 5000;
  record_->OpenFeeMode = 2;
  record_->OpenFeeValue = 0.0001;
  auto* page = Place(new quantdesk::FundViewCtrl(record_.get(), true));
  using F = quantdesk::FundViewCtrl;
  wchar_t text[32] = {};
  page->Edit(F::kInitialFunds)->GetText(text, 32);
  EXPECT_STREQ(text, L"1000000.00");
  page->Edit(F::kMarginRate)->GetText(text, 32);
  EXPECT_STREQ(text, L"8");
  page->Edit(F::kOpenFee)->GetText(text, 32);
  EXPECT_STREQ(text, L"0.000100");
  EXPECT_EQ(page->Unit(3), L"");
  EXPECT_EQ(page->Unit(5), L"%");
  page->Edit(F::kInitialFunds)->SetText(L"12.5");
  page->Edit(F::kMarginRate)->SetText(L"7");
  // Combo 1 to its third item ('M'), as the list's choice reports it.
  page->Combo(F::kQuantityMode)->selected = 2;
  page->OnSelect(F::kQuantityMode, 2, nullptr);
  EXPECT_EQ(page->Unit(3), std::wstring(lang_.GetString(131, -1)));
  page->Edit(F::kQuantity)->SetText(L"2500.5");
  page->Edit(F::kSlippage)->SetText(L"x");
  page->Save();
  // Each field parses in its own way: the funds "12.5" keep the whole part 12, the quantity
  // "2500.5" keeps its fraction, the rate 7 is divided by 100, and the slippage "x" counts as 0.
  EXPECT_EQ(record_->Balance, 12.0);
  EXPECT_DOUBLE_EQ(record_->DepositRate, 0.07);
  EXPECT_EQ(record_->QtyMode, 'M');
  EXPECT_EQ(record_->MoneyValue, 2500.5);
  // One quantity box serves several modes. In mode 'M' it writes MoneyValue, 5000 becoming 2500.5,
  // and leaves alone the 3 that belongs to mode 'Q'.
  EXPECT_EQ(record_->QtyValue, 3) << "kept";
  EXPECT_EQ(record_->OpenFeeMode, 2);
  EXPECT_DOUBLE_EQ(record_->OpenFeeValue, 0.0001);
  EXPECT_EQ(record_->MoveTick, 0);
}

TEST_F(RunSettingsTest, OnlyTheValueCellOfAListedRowOpensTheEditorAndValuesParseByType) {
  record_->ParamCount = 3;
  record_->Param[0] = IntParam("fast", 5);
  record_->Param[1] = TypedParam("on", 3);
  record_->Param[2] = TypedParam("ratio", 1);
  record_->Param[2].Value.Double = 0.25;
  std::strncpy(record_->Param[0].KeyNote, "\xe5\xbf\xab\xe7\xba\xbf", 50);  // UTF-8 "快线"
  auto* grid = Place(new quantdesk::ParamSettingGrid(record_.get(), true), 10, 10);
  grid->SetSize(462, 226);
  vorntest::RunUntilIdle();
  EXPECT_EQ(grid->CellText(0, 0), L"fast");
  EXPECT_EQ(grid->CellText(0, 1), L"5");
  EXPECT_EQ(grid->CellText(0, 2), L"int");
  EXPECT_EQ(grid->CellText(0, 3), L"\x5feb\x7ebf");
  EXPECT_EQ(grid->CellText(2, 1), L"0.25");
  EXPECT_EQ(grid->CellText(3, 0), L"");
  // Cells by the grid's own geometry: header 25, rows 25, columns 96 wide.
  auto cell = [&](int row, int col) {
    // GetCellRect answers relative to the grid, which stands at (10, 10) on the form, hence the
    // added 10.
    char visible = 0;
    D2D_RECT_F r{};
    grid->GetCellRect(row, col, visible, r);
    return POINT{int(10 + (r.left + r.right) / 2), int(10 + (r.top + r.bottom) / 2)};
  };
  // Rows 3 and 5 lie past the ParamCount of 3; the other cells are in listed rows but in the key,
  // type and note columns. EditedRow stays -1 for all of them.
  for (auto [row, col] : {std::pair{3, 1}, {5, 1}, {0, 0}, {0, 2}, {0, 3}}) {
    Click(form_, cell(row, col));
    EXPECT_EQ(grid->EditedRow(), -1) << row << "," << col;
    EXPECT_FALSE(grid->Editor()->IsShow());
  }
  // The text typed and the text shown can differ by type: a Bool turns any non-zero number into 1,
  // so "2" shows 1, and "abc" reads as 0. Each edit is committed when a click on a blank cell
  // takes the focus away, which puts the parsed value in the grid's own copy.
  const struct {
    int row;
    const wchar_t* typed;
    const wchar_t* shown;
  } edits[] = {{1, L"2", L"1"}, {1, L"abc", L"0"}, {0, L"42", L"42"}, {2, L"1.5", L"1.5"}};
  for (const auto& e : edits) {
    Click(form_, cell(e.row, 1));
    ASSERT_EQ(grid->EditedRow(), e.row);
    ASSERT_TRUE(grid->Editor()->IsShow());
    grid->Editor()->SetText(e.typed);
    Click(form_, cell(6, 0));  // the editor loses the focus
    EXPECT_FALSE(grid->Editor()->IsShow());
    EXPECT_EQ(grid->CellText(unsigned(e.row), 1), e.shown) << e.row;
  }
  EXPECT_EQ(record_->Param[0].Value.Int, 5) << "only Save writes the record";
  grid->Save();
  EXPECT_EQ(record_->Param[0].Value.Int, 42);
  EXPECT_EQ(record_->Param[1].Value.Bool, 0);
  EXPECT_EQ(record_->Param[2].Value.Double, 1.5);
}

TEST_F(RunSettingsTest, CancelEscapeAndTheCloseBoxLeaveTheRecordAsItWas) {
  record_->ParamCount = 1;
  record_->Param[0] = IntParam("fast", 5);
  const std::string before = Bytes(*record_);
  for (int how = 0; how < 3; ++how) {
    auto* dialog = new MoreSettingDlg(form_, record_.get(), L"/s/ma.py", &manager_);
    // DoModal blocks, so the step is queued before it. Capturing how by reference works because
    // the step runs before the loop moves on.
    steps_.Then([&, dialog] {
      dialog->Basic()->Box(0)->SetChecked(0);
      dialog->Basic()->Period()->SetText(L"9");
      dialog->Funds()->Edit(quantdesk::FundViewCtrl::kInitialFunds)->SetText(L"5");
      if (how == 0) {
        Click(dialog, At(dialog->CancelButton()), false);
      } else if (how == 1) {
        // The focus sits on OK to show that Escape cancels even from there.
        dialog->OkButton()->SetFocus();
        vorntest::KeyDown(dialog, 27);
      } else {
        const D2D_RECT_F close = dialog->TitleBar()->CloseRect();
        Click(dialog, POINT{int((close.left + close.right) / 2), 15}, false);
      }
    });
    EXPECT_FALSE(quantdesk::BaseDlg::DoModal(dialog)) << how;
    EXPECT_EQ(Bytes(*record_), before) << how;
  }
}

TEST_F(RunSettingsTest, OkWritesEveryPageAndAReloadDiscardsTheGridsEdits) {
  record_->ParamCount = 1;
  record_->Param[0] = IntParam("fast", 5);
  // The strategy file differs from the record: "fast" is 10 instead of 5 and "slow" is new. The
  // values found at the end thus tell which source they came from.
  StrategyConfig file{};
  file.ParamCount = 2;
  file.Param[0] = IntParam("fast", 10);
  file.Param[1] = IntParam("slow", 30);
  quant_.SetStrategyFile(file, 1);
  auto* dialog = new MoreSettingDlg(form_, record_.get(), L"/s/ma.py", &manager_);
  std::string cut, overlaps;
  for (int page = 0; page < 4; ++page) {
    // Tabs are 125 wide, so 125 * page + 60 falls near the middle of each, at 310 for page 2. The
    // click and the checks are separate steps because the modal loop handles the page change in
    // between.
    steps_.Then([&, page] { Click(dialog, At(dialog->Tabs(), 125 * float(page) + 60, 37), false); });
    steps_.Then([&, page] {
      EXPECT_EQ(dialog->Tabs()->selected, page);
      const auto runs = vorntest::TextRunsOfFullDraw(dialog);
      cut += vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(dialog));
      overlaps += vorntest::OverlappingTextRuns(runs);
      if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
        vorntest::BackBuffer(dialog)->SavePng(std::string(dir) + "/run-settings-" + std::to_string(page) + ".png");
    });
  }
  steps_.Then([&] {
    auto* grid = dialog->Params()->Grid();
    // The editor still holds 99 when reload is clicked. The grid must then show the file's 10, so
    // neither the open edit nor the old 5 survives.
    ASSERT_TRUE(grid->BeginEdit(0, 1));
    grid->Editor()->SetText(L"99");
    Click(dialog, At(dialog->Params()->ReloadButton()), false);
  });
  steps_.Then([&] {
    auto* grid = dialog->Params()->Grid();
    EXPECT_EQ(grid->Count(), 2u);
    EXPECT_EQ(grid->CellText(0, 1), L"10");
    dialog->Orders()->Limit(0)->SetChecked(1);
    dialog->Funds()->Edit(quantdesk::FundViewCtrl::kMarginRate)->SetText(L"12");
    Click(dialog, At(dialog->OkButton()), false);
  });
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(dialog));
  EXPECT_EQ(cut, "");
  EXPECT_EQ(overlaps, "");
  EXPECT_EQ(record_->ParamCount, 2u);
  EXPECT_EQ(record_->Param[0].Value.Int, 10);
  EXPECT_EQ(record_->Param[1].Value.Int, 30);
  EXPECT_EQ(record_->OpenCounts, 1);
  EXPECT_DOUBLE_EQ(record_->DepositRate, 0.12);
  EXPECT_EQ(quant_.Calls("LoadStrategyFile"), 1);

  // A reload, then Cancel: the record as OK left it.
  const std::string before = Bytes(*record_);
  auto* again = new MoreSettingDlg(form_, record_.get(), L"/s/ma.py", &manager_);
  steps_.Then([&] { Click(again, At(again->Params()->ReloadButton()), false); });
  steps_.Then([&] { Click(again, At(again->CancelButton()), false); });
  EXPECT_FALSE(quantdesk::BaseDlg::DoModal(again));
  EXPECT_EQ(Bytes(*record_), before);
}

TEST_F(RunSettingsTest, InEachLanguageNoPageCutsItsTexts) {
  for (int type : {0, 1, 2}) {
    lang_.SetType(type);
    auto* dialog = new MoreSettingDlg(form_, record_.get(), L"/s/ma.py", &manager_);
    std::string cut;
    for (int page = 0; page < 4; ++page) {
      steps_.Then([&, dialog, page] { dialog->ShowPage(page); });
      steps_.Then([&, dialog, page, type] {
        cut += vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(dialog));
        if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
          vorntest::BackBuffer(dialog)->SavePng(std::string(dir) + "/run-settings-lang" + std::to_string(type) + "-" +
                                                std::to_string(page) + ".png");
      });
    }
    // Ending with 1 makes DoModal return false, as a cancel does, so the next language starts from
    // the same record.
    steps_.Then([dialog] { dialog->EndDialog(1); });
    EXPECT_FALSE(quantdesk::BaseDlg::DoModal(dialog));
    EXPECT_EQ(cut, "") << "language " << type;
  }
  lang_.SetType(0);
}

TEST_F(RunSettingsTest, SavingAsDefaultDropsContractsParametersAndAccountsAndRewritesTheFile) {
  OpenPanel();
  record_->ContCount = 2;
  std::strcpy(record_->ContValue[0].ContractNo, "SHFE|F|RB|2405");
  std::strcpy(record_->ContValue[1].ContractNo, "SHFE|F|CU|2405");
  std::strcpy(record_->UserNo[0], "10001");
  std::strcpy(record_->Sign[0], "sim");
  record_->ParamCount = 1;
  record_->Param[0] = IntParam("fast", 5);
  record_->Balance = 300000;
  // Noted before the save: a file replaced by a new one has another inode, whereas writing into
  // the existing file would keep it. The last check depends on that difference.
  const ino_t file = FileInode();
  auto* dialog = new MoreSettingDlg(form_, record_.get(), L"/s/ma.py", &manager_);
  steps_.Then([&] { Click(dialog, At(dialog->SaveDefault(), 8), false); });
  steps_.Then([&] {
    EXPECT_TRUE(dialog->SaveDefault()->GetChecked());
    Click(dialog, At(dialog->OkButton()), false);
  });
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(dialog));
  const StrategyConfig& d = manager_.DefaultConfig();
  EXPECT_EQ(d.Balance, 300000);
  // The contract slots return to their defaults and are not simply zeroed: the number is empty,
  // but DataMaxLen is 2000.
  EXPECT_EQ(d.ContCount, 0u);
  EXPECT_STREQ(d.ContValue[0].ContractNo, "");
  EXPECT_EQ(d.ContValue[0].DataMaxLen, 2000u);
  EXPECT_STREQ(d.UserNo[0], "");
  EXPECT_STREQ(d.Sign[0], "");
  EXPECT_EQ(d.ParamCount, 0u);
  EXPECT_STREQ(d.Param[0].Key.Text, "");
  EXPECT_EQ(record_->ContCount, 2u) << "the strategy keeps its own";
  EXPECT_STREQ(record_->UserNo[0], "10001");
  EXPECT_NE(FileInode(), file) << "the file was written anew";
}

TEST_F(RunSettingsTest, TheListsRunSettingsEditTheStoredEntryUnderItsOwnTitle) {
  OpenPanel();
  quantdesk::StrategyEntry* entry = Add(Default(0), L"ma", false);
  entry->config.TimeInterVal = 200;
  std::wstring title;
  MoreSettingDlg* running = nullptr;
  steps_.Then([&] {
    // RunEntrySettings builds the dialog itself and hands out no pointer, so the step finds it
    // among the live forms.
    for (VLForm* f : vorn::LiveForms())
      if (auto* d = dynamic_cast<MoreSettingDlg*>(f)) running = d;
    ASSERT_NE(running, nullptr);
    title = running->TitleBar()->Title();
    running->Basic()->Period()->SetText(L"500");
    Click(running, At(running->OkButton()), false);
  });
  EXPECT_TRUE(quantdesk::RunEntrySettings(form_, entry, &manager_));
  EXPECT_EQ(title, std::wstring(lang_.GetString(26, -1)));
  EXPECT_EQ(entry->config.TimeInterVal, 500);
  EXPECT_FALSE(quantdesk::RunEntrySettings(form_, nullptr, &manager_));
}

TEST_F(RunSettingsTest, TheParameterPaneSavesIntoTheStoredEntryAndSendsNothing) {
  OpenPanel();
  quantdesk::StrategyEntry* entry = Add(Default(0), L"ma", true);
  entry->config.ParamCount = 1;
  entry->config.Param[0] = IntParam("fast", 5);
  manager_.SelectStrategy(L"ma", false);
  ASSERT_EQ(manager_.SelectedName(), L"ma");
  // The pane is built for the strategy selected at that moment, so the selection comes first.
  // After a later rebuild the pointer is fetched again, since the old one may no longer be the
  // pane in use.
  panel_->Monitor()->RebuildParamPane();
  auto* pane = panel_->Monitor()->ParamPane();
  ASSERT_EQ(pane->Entry(), entry);
  pane->Funds()->Edit(quantdesk::FundViewCtrl::kInitialFunds)->SetText(L"20000");
  ASSERT_TRUE(pane->Grid()->BeginEdit(0, 1));
  pane->Grid()->Editor()->SetText(L"8");
  pane->Grid()->EndEdit();
  quant_.ClearJournal();
  pane->Save();
  EXPECT_EQ(entry->config.Balance, 20000);
  EXPECT_EQ(entry->config.Param[0].Value.Int, 8);
  EXPECT_TRUE(quant_.Journal().empty());
  // Shown by the chart/parameter switch in the monitor's chart area.
  panel_->Monitor()->OnTabChange(0, 1);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(pane->IsShow());
  Shot("parameter-pane");

  // Another partition without that strategy: nothing shown, nothing saved.
  manager_.SetCurrentPartition(Default(1));
  panel_->Monitor()->RebuildParamPane();
  auto* empty = panel_->Monitor()->ParamPane();
  // Without an entry the pane still takes input, but Save has nowhere to write: "ma" keeps its
  // 20000 although 1 was typed.
  EXPECT_EQ(empty->Entry(), nullptr);
  empty->Funds()->Edit(quantdesk::FundViewCtrl::kInitialFunds)->SetText(L"1");
  empty->Save();
  EXPECT_EQ(entry->config.Balance, 20000);
}

}  // namespace
}  // namespace qdtest
