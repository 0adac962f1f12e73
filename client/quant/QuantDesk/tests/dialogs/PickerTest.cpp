// The contract picker over the fakes: the bar series it appends (bytes of
// the record the strategy process reads), the kind and period lists, the
// refusals, the exchange tree with its contract rows, the search list and
// the focus-loss close.
#include <cstring>

#include "AddContractDlg.h"
#include "DialogFixture.h"
#include "korvane/ClientLinkRefData.h"

namespace qdtest {
namespace {

// Exercises the contract picker as an open, non-modal dialog over faked client data and reads the
// outcome in three places: the series appended to a StrategyConfig, the message box texts and the
// flags reported back. Flag 0 follows an append and flag 1 a cancel. The fixture keeps a raw
// pointer to the open picker; the dialog closes itself after a successful OK, a cancel or a focus
// loss, and the tests must clear the pointer then. A derived fixture adds exchanges, commodities
// and contracts for the tree and the search list.
struct PickerSeen {
  std::vector<int> flags;
  static void Record(void* owner, int flag) { static_cast<PickerSeen*>(owner)->flags.push_back(flag); }
};

// The record is zeroed and each copy stops one byte short of its field, so the texts stay
// terminated. Passing another kind gives an entry the search must leave out.
korvane::TMacroRecord ContractMacro(const char* key, const char* contract, int kind = korvane::kMacroContract) {
  korvane::TMacroRecord r{};
  std::strncpy(r.Key, key, sizeof r.Key - 1);
  std::strncpy(r.ShownKey, key, sizeof r.ShownKey - 1);
  std::strncpy(r.ContractId, contract, sizeof r.ContractId - 1);
  r.Kind = kind;
  return r;
}

// Most input calls the picker's handlers directly; real key presses are used where closing
// matters. picker_ must be null once the dialog has closed itself, because TearDown would
// otherwise call Close on a dead object.
class PickerTest : public DialogTest {
 public:  // the refusal cases arrange through a reference
  void SetUp() override {
    DialogTest::SetUp();
    config_ = korvane::DefaultStrategyConfig();
    form_->Show();
  }
  void TearDown() override {
    if (picker_) picker_->Close();
    vorntest::RunUntilIdle();
    DialogTest::TearDown();
  }
  quantdesk::AddContractDlg* Open(korvane::StrategyConfig* config) {
    picker_ = new quantdesk::AddContractDlg(form_, config, &seen_, &PickerSeen::Record);
    picker_->ShowAt(400, 200);
    vorntest::RunUntilIdle();
    return picker_;
  }
  quantdesk::AddContractCtrl* C() { return picker_->Content(); }
  void Select(quantdesk::ComboBoxCtrl* list, int index) {
    // The selection is set by hand, so the handler is called by hand too, with 1 for the kind list
    // and 2 for whatever other list is passed, here the period list.
    list->selected = index;
    C()->OnSelect(list == C()->kindList ? 1 : 2, index, nullptr);
  }
  void SetContract(const char* code) {
    // Clearing the whole field first keeps a shorter code from leaving the tail of a longer one.
    // At most 100 characters are copied; the series kind follows at byte 101, so one byte remains
    // for the terminator.
    std::memset(C()->slot.ContractNo, 0, sizeof C()->slot.ContractNo);
    std::strncpy(C()->slot.ContractNo, code, 100);
  }
  void Mode(int box) { quantdesk::AddContractCtrl::OnModeBox(C(), C()->modeBox[box]); }
  static SYSTEMTIME At(int y, int mo, int d, int h = 0) {
    SYSTEMTIME t{};
    t.wYear = std::uint16_t(y), t.wMonth = std::uint16_t(mo), t.wDay = std::uint16_t(d), t.wHour = std::uint16_t(h);
    return t;
  }
  std::wstring PeriodShown() {
    const auto& items = C()->periodList->Items();
    const int i = C()->periodList->selected;
    return i >= 0 && std::size_t(i) < items.size() ? items[std::size_t(i)].text : L"?";
  }
  std::wstring FindText() { return quantdesk::EditText(C()->find, 127); }
  std::vector<std::wstring> Boxes() { return funcs_.BoxTexts(); }

  korvane::StrategyConfig config_{};
  PickerSeen seen_;
  quantdesk::AddContractDlg* picker_ = nullptr;
};

TEST_F(PickerTest, TheAppendedSeriesHasTheRecordsBytes) {
  Open(&config_);
  SetContract("ZCE|F|AP|605");
  Select(C()->kindList, 2);
  Select(C()->periodList, 3);  // "5"
  ASSERT_TRUE(picker_->Confirm());
  ASSERT_EQ(config_.ContCount, 1u);
  const auto* b = reinterpret_cast<const unsigned char*>(&config_.ContValue[0]);
  EXPECT_STREQ(reinterpret_cast<const char*>(b), "ZCE|F|AP|605");
  auto i32 = [&](int at) {
    std::int32_t v;
    // The fields follow one another without padding, so numbers start at offsets such as 102 and
    // 123, which are not multiples of 4. Copying the bytes avoids an unaligned read.
    std::memcpy(&v, b + at, 4);
    return v;
  };
  EXPECT_EQ(b[101], 'M');
  EXPECT_EQ(i32(102), 5);
  EXPECT_EQ(b[106], 'Q');
  EXPECT_EQ(i32(123), 2000);
  EXPECT_EQ(i32(127), 200);
  EXPECT_EQ(quantdesk::SlotKey(config_.ContValue[0]), "ZCE|F|AP|605^M^5");

  // History from a date: the start as yyyymmddhhmmss times 1000.
  Mode(1);
  C()->startEdit->SetDateTime(At(2024, 1, 2, 9));
  // Another period keeps this series from being refused as a duplicate of the first. Confirm
  // leaves the dialog open, so one picker can append twice.
  Select(C()->periodList, 0);
  ASSERT_TRUE(picker_->Confirm());
  std::uint64_t from;
  // The 8-byte start lies at offset 107, right behind the one-byte start type at 106. 09:00 on 2
  // January 2024 gives 20240102090000, then times 1000.
  std::memcpy(&from, reinterpret_cast<const char*>(&config_.ContValue[1]) + 107, 8);
  EXPECT_EQ(from, 20240102090000000ull);
  EXPECT_EQ(config_.ContValue[1].KLineStartType, 'D');
  EXPECT_EQ(Boxes().size(), 0u);
}

TEST_F(PickerTest, TheKindDecidesThePeriodList) {
  Open(&config_);
  SetContract("ZCE|F|AP|605");
  Select(C()->periodList, 5);  // "15"
  C()->countEdit->SetText(L"300");
  korvane::BarSeriesSlot s{};
  // Kind 0 has the single period "0" in a disabled list. Going on to kind 3 brings nine periods,
  // but the choice starts at "1" and the earlier 15 is not restored.
  Select(C()->kindList, 0);
  EXPECT_FALSE(C()->periodList->Enabled());
  EXPECT_EQ(C()->periodList->Items().size(), 1u);
  EXPECT_EQ(PeriodShown(), L"0");
  ASSERT_EQ(C()->BuildSlot(&s), 0);
  EXPECT_EQ(s.KLineType, 'T');
  EXPECT_EQ(s.KLineSlice, 0);
  Select(C()->kindList, 3);
  EXPECT_TRUE(C()->periodList->Enabled());
  EXPECT_EQ(C()->periodList->Items().size(), 9u);
  EXPECT_EQ(PeriodShown(), L"1");
  ASSERT_EQ(C()->BuildSlot(&s), 0);
  EXPECT_EQ(s.KLineType, 'D');
  EXPECT_EQ(s.KLineSlice, 1);
  EXPECT_EQ(s.KLineCount, 300u);  // the other fields keep their values
  EXPECT_EQ(s.KLineStartType, 'Q');
  // Item 2 is the period 3, and the change from kind 3 to kind 1 keeps it. Kind 1 writes 'T' just
  // as kind 0 does, so the slice tells them apart in the record: 3 here, 0 for kind 0.
  Select(C()->periodList, 2);
  Select(C()->kindList, 1);
  ASSERT_EQ(C()->BuildSlot(&s), 0);
  EXPECT_EQ(s.KLineType, 'T');
  EXPECT_EQ(s.KLineSlice, 3);
  EXPECT_EQ(DialogShot(picker_, "contract-picker"), "");
}

TEST_F(PickerTest, RefusalsShowTheirTextAndKeepTheDialogOpen) {
  const auto slotOf = [](const char* code, char kind, int period) {
    korvane::BarSeriesSlot s{};
    std::strncpy(s.ContractNo, code, 100);
    s.KLineType = kind;
    s.KLineSlice = period;
    return s;
  };
  struct Case {
    const char* name;
    std::function<void(PickerTest&)> arrange;
    bool appended;
    int text;  // -1: no message at all
  } cases[] = {
      {"the same contract, kind and period", [](PickerTest&) {}, false, 311},
      {"another period", [](PickerTest& t) { t.Select(t.C()->periodList, 5); }, true, 0},
      {"an eleventh contract",
       [&](PickerTest& t) {
         // Periods 101 to 109 fill the other nine slots without matching the 15 chosen next. The
         // refusal thus comes from the full list of ten and not from a duplicate, though both show
         // text 311.
         for (int i = 1; i < 10; ++i) t.config_.ContValue[i] = slotOf("ZCE|F|AP|605", 'M', 100 + i);
         t.config_.ContCount = 10;
         t.Select(t.C()->periodList, 5);
       },
       false, 311},
      {"an end before the start",
       [](PickerTest& t) {
         t.Mode(1);
         t.Select(t.C()->periodList, 5);
         t.C()->startEdit->SetDateTime(At(2024, 1, 2));
         t.C()->endEdit->SetDateTime(At(2024, 1, 1));
       },
       false, 313},
      {"an end equal to the start",
       [](PickerTest& t) {
         t.Mode(1);
         t.Select(t.C()->periodList, 5);
         // Equal dates pass; the refusal needs an end strictly before the start.
         t.C()->startEdit->SetDateTime(At(2024, 1, 2));
         t.C()->endEdit->SetDateTime(At(2024, 1, 2));
       },
       true, 0},
      {"no start",
       [](PickerTest& t) {
         t.Mode(1);
         t.C()->startEdit->SetDateTime(SYSTEMTIME{});
       },
       false, 141},
      {"no bar count", [](PickerTest& t) { t.C()->countEdit->SetText(L"0"); }, false, 142},
      {"a one-letter contract", [](PickerTest& t) { t.SetContract("A"); }, false, 140},
      {"no message box",
       [](PickerTest& t) {
         t.SetContract("A");
         // A refusal with no message box service: the dialog must stay open and append nothing.
         // The end of each round restores the pointer for the next case.
         quantdesk::Globals().funcPanels = nullptr;
       },
       false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_ = korvane::DefaultStrategyConfig();
    // Slot 0 equals what the picker is set to below: item 3 is period 5, and the kind keeps its
    // initial 'M'. A case that arranges nothing is therefore a duplicate, and the others change
    // something from that starting point.
    config_.ContValue[0] = slotOf("ZCE|F|AP|605", 'M', 5);
    config_.ContCount = 1;
    Open(&config_);
    SetContract("ZCE|F|AP|605");
    Select(C()->periodList, 3);
    const std::size_t boxesBefore = Boxes().size();
    c.arrange(*this);
    // Read after arrange, because the case with ten contracts changes the count itself.
    const std::uint32_t before = config_.ContCount;
    // OK as the user presses it: the dialog closes only after an append.
    picker_->OkButton()->SetFocus();
    vorntest::KeyDown(picker_, 0x0D);
    vorntest::RunUntilIdle();
    EXPECT_EQ(config_.ContCount, before + (c.appended ? 1 : 0));
    const auto boxes = Boxes();
    if (c.text > 0) {
      ASSERT_EQ(boxes.size(), boxesBefore + 1);
      EXPECT_EQ(boxes.back(), Text(c.text));
    } else {
      EXPECT_EQ(boxes.size(), boxesBefore);
    }
    if (c.appended) {
      EXPECT_EQ(seen_.flags, std::vector<int>{0});
      picker_ = nullptr;  // it closed itself
    } else {
      EXPECT_TRUE(seen_.flags.empty());
      picker_->Close();
      picker_ = nullptr;
    }
    vorntest::RunUntilIdle();
    seen_.flags.clear();
    quantdesk::Globals().funcPanels = funcs_.Api();
  }
  // Without a configuration nothing is appended and an empty message shows.
  Open(nullptr);
  SetContract("ZCE|F|AP|605");
  EXPECT_FALSE(picker_->Confirm());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), L"");
}

TEST_F(PickerTest, EscapeAndCancelCallBackWithOne) {
  // Escape is pressed with OK focused and Enter with Cancel focused: Escape cancels from either
  // button, while Enter presses the one that has the focus.
  for (int key : {0x1B, 0x0D}) {
    Open(&config_);
    picker_->CancelButton()->SetFocus();
    if (key == 0x1B) picker_->OkButton()->SetFocus();  // Escape on either button
    vorntest::KeyDown(picker_, unsigned(key));
    vorntest::RunUntilIdle();
    EXPECT_EQ(seen_.flags, std::vector<int>{1}) << key;
    seen_.flags.clear();
    picker_ = nullptr;
  }
  EXPECT_EQ(config_.ContCount, 0u);
}

// Fills the fake client before a dialog opens. The entries arrive in another order than the tree
// shows them, TVFI before TVCI for example, so the order checked later is the picker's own. SPD
// has a commodity but no exchange entry, and DCE the reverse.
class PickerTreeTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    client_.AddExchange("ZCE", "\xD6\xA3\xC9\xCC\xCB\xF9");  // 郑商所 in GBK
    client_.AddExchange("SHFE", "SHFE");
    client_.AddExchange("DCE", "DCE");      // no commodities: left out
    client_.AddExchange("SGX*", "SGX delayed");
    client_.AddExchange("TVFI", "TVFI");
    client_.AddExchange("TVCI", "TVCI");
    client_.AddExchange("ZZZ", "Other");
    client_.AddCommodity("ZZZ|F|XX", 'F', "XX");
    client_.AddCommodity("TVFI|F|A", 'F', "A");
    client_.AddCommodity("TVCI|F|B", 'F', "B");
    client_.AddCommodity("SGX*|F|CN", 'F', "CN");
    client_.AddCommodity("SHFE|F|CU", 'F', "CU");
    client_.AddCommodity("ZCE|F|AP", 'F', "AP");
    client_.AddCommodity("ZCE|O|AP", 'O', "AP");
    client_.AddCommodity("ZCE|D|AP", 'D', "AP combos");
    client_.AddCommodity("ZCE|G|AP", 'G', "AP combos 2");
    client_.AddCommodity("SPD|S|AP", 'S', "AP spread");
    client_.AddContract("ZCE|F|AP|605");
    client_.AddContract("ZCE|F|AP|610");
    client_.AddContract("SPD|S|AP|605|610");
    client_.SetCodeInfo("SPD|S|AP|605|610", "SPD|S|AP|AP605/AP610");
    client_.SetVirtual("ZCE|Z|AP|MAIN", "ZCE|F|AP|605");
    client_.AddSeries("ZCE|O|AP|2605", "ZCE|O|AP");
    client_.AddSeries("ZCE|O|AP|605", "ZCE|O|AP");
    client_.AddSeries("ZCE|O|AP|2613", "ZCE|O|AP");
    client_.AddStrike("ZCE|O|AP|2605", 8000, "8000", "ZCE|O|AP|2605C8000", "ZCE|O|AP|2605P8000");
  }
  fakes::FakeTradeSelContract* OpenTree() {
    C()->OnDropDown(0);
    const auto trees = funcs_.TradeSelectors();
    return trees.empty() ? nullptr : trees.back();
  }
  static std::vector<std::wstring> Level(const fakes::FakeTradeSelContract* t, int level) {
    std::vector<std::wstring> out;
    for (const auto& n : t->tree)
      if (n.level == level) out.push_back(n.text);
    return out;
  }
  static int NodeByData(const fakes::FakeTradeSelContract* t, const std::string& data) {
    for (std::size_t i = 0; i < t->tree.size(); ++i)
      if (t->tree[i].data == data) return int(i);
    return -1;
  }
};

TEST_F(PickerTreeTest, ExchangesInTheirOrderWithTheirCommodities) {
  Open(&config_);
  fakes::FakeTradeSelContract* tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->kind, 0);
  EXPECT_EQ(tree->treeEnds, 1);
  EXPECT_EQ(tree->shown, 1);
  // SPD is known through its spread commodity.
  const std::vector<std::wstring> top{L"SPD\x3010\x3011", L"ZCE\x3010\x90D1\x5546\x6240\x3011", L"SHFE\x3010SHFE\x3011", L"ZZZ\x3010Other\x3011",
                                      Text(92), L"TVCI\x3010TVCI\x3011", L"TVFI\x3010TVFI\x3011"};
  // SPD leads with nothing between its brackets, as no exchange entry gives it a name. The TV pair
  // comes last, behind the delayed group.
  EXPECT_EQ(Level(tree, 1), top);
  // The delayed exchange only under text 92, its commodities a level down.
  const int delayed = NodeByData(tree, "SGX*");
  ASSERT_GE(delayed, 0);
  EXPECT_EQ(tree->tree[std::size_t(delayed)].level, 2);
  EXPECT_EQ(tree->tree[std::size_t(delayed) + 1].level, 3);
  // Commodities of ZCE: futures and options with their kind texts, no
  // combinations; the option series under the option commodity.
  const int zce = NodeByData(tree, "ZCE");
  ASSERT_GE(zce, 0);
  std::vector<std::string> zceData;
  // The tree is a flat list in display order, so the descendants of ZCE are the entries after it
  // up to the next one on level 1.
  for (std::size_t i = std::size_t(zce) + 1; i < tree->tree.size() && tree->tree[i].level > 1; ++i) zceData.push_back(tree->tree[i].data);
  // The D and G commodities are dropped, and the series stand in text order, which puts 605 after
  // 2613.
  EXPECT_EQ(zceData, (std::vector<std::string>{"ZCE|F|AP", "ZCE|O|AP", "ZCE|O|AP|2605", "ZCE|O|AP|2613", "ZCE|O|AP|605"}));
  EXPECT_EQ(tree->tree[std::size_t(zce) + 1].text, L"AP" + Text(85));
  EXPECT_EQ(tree->tree[std::size_t(zce) + 2].text, L"AP" + Text(86));
  EXPECT_EQ(tree->tree[std::size_t(zce) + 3].text, L"2605");
  // The shown position: right below the search box.
  int fx = 0, fy = 0;
  picker_->GetPos(fx, fy);
  EXPECT_EQ(tree->shownX, fx + 1 + 90);
  EXPECT_EQ(tree->shownY, fy + 30 + 10 + 25);
}

TEST_F(PickerTreeTest, EnglishSeriesNamesTheMonth) {
  const struct {
    const char* series;
    bool english;
    const wchar_t* shown;
  } cases[] = {
      {"ZCE|O|AP|2605", true, L" MAY26"}, {"ZCE|O|AP|605", true, L" MAY6"}, {"ZCE|O|AP|2613", true, L"26"},
      {"ZCE|O|AP|2605", false, L"2605"},  {"ZCE|O|AP|605", false, L"605"},  {"CME|O|ES|2612", true, L" DEC26"},
  };
  // The last two digits are the month and those before them the year: 2605 gives " MAY26" and 605
  // gives " MAY6". Month 13 has no name, so 2613 shows the year alone, without the leading space.
  // With english false the number stays as it is.
  for (const auto& c : cases) EXPECT_EQ(quantdesk::SeriesNodeText(c.series, c.english), c.shown) << c.series;
  lang_.SetType(2);
  Open(&config_);
  fakes::FakeTradeSelContract* tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->tree[std::size_t(NodeByData(tree, "ZCE|O|AP|2605"))].text, L" MAY26");
  lang_.SetType(0);
}

TEST_F(PickerTreeTest, TheRowsOfANodeAndWhatAChosenRowStores) {
  Open(&config_);
  fakes::FakeTradeSelContract* tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  tree->Press(NodeByData(tree, "ZCE|F|AP"));
  ASSERT_EQ(tree->rows.size(), 2u);
  EXPECT_EQ(tree->rows[0].text, L"605");
  // SetUp mapped the virtual code ZCE|Z|AP|MAIN to 605, which is why this row and not 610 carries
  // the mark.
  EXPECT_EQ(tree->rows[0].mark, "1");  // the main contract
  EXPECT_EQ(tree->rows[1].mark, "0");
  // An option series: call then put of each strike.
  tree->Press(NodeByData(tree, "ZCE|O|AP|2605"));
  ASSERT_EQ(tree->rows.size(), 2u);
  EXPECT_EQ(tree->rows[0].text, L"2605C8000");
  EXPECT_EQ(tree->rows[1].text, L"2605P8000");
  // A top node lists nothing.
  tree->Press(NodeByData(tree, "ZCE"));
  EXPECT_TRUE(tree->rows.empty());
  // The kind becomes Z and the contract number MAIN. ZCE|F|AP has no number to replace, so the
  // result is empty.
  EXPECT_EQ(quantdesk::MainContractCode("ZCE|F|AP|605"), "ZCE|Z|AP|MAIN");
  EXPECT_EQ(quantdesk::MainContractCode("ZCE|F|AP"), "");
}

TEST_F(PickerTreeTest, SpreadRowsShowTheirCodeAndKeepTheRawNumber) {
  Open(&config_);
  fakes::FakeTradeSelContract* tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->tree[0].data, "SPD");  // first of the fixed exchanges
  tree->Press(NodeByData(tree, "SPD|S|AP"));
  ASSERT_EQ(tree->rows.size(), 1u);
  EXPECT_EQ(tree->rows[0].text, L"AP605/AP610");
  tree->Choose(0);
  // A tree choice keeps two forms: the slot, which goes into the record, gets the raw 605|610,
  // while the search box shows the converted code.
  EXPECT_EQ(std::string(C()->slot.ContractNo), "SPD|S|AP|605|610");
  EXPECT_EQ(FindText(), L"SPD|S|AP|AP605/AP610");
  EXPECT_EQ(C()->find->GetCharCase(), VC_CHAR_CASE_NORMAL);
  // The selector's event 10 ends the drop-down, and the holder must forget its pointer so that
  // nothing reaches the closed tree later.
  tree->Fire(10);
  EXPECT_EQ(C()->holder.tree, nullptr);
}

TEST_F(PickerTreeTest, SearchListsContractsAndStoresTheCode) {
  // The macro source must be ready and filled before anything is typed. All three keys begin with
  // "SP", so it is the kind that keeps SPX out of the list.
  macros_.SetReady(true);
  macros_.Put(ContractMacro("SPAP", "SPD|S|AP|605|610"));
  macros_.Put(ContractMacro("SPX", "SPX", korvane::kMacroIndicator));  // not a contract
  macros_.Put(ContractMacro("SPAQ", "ZCE|F|AP|610"));
  Open(&config_);
  C()->find->SetFocus();
  vorntest::TypeText(picker_, L"sp");
  vorntest::RunUntilIdle();
  EXPECT_EQ(FindText(), L"SP");
  quantdesk::QMenuForm* list = C()->searchList;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->List()->items.size(), 2u);
  EXPECT_EQ(list->List()->items[0]->text, L"SPAP");
  EXPECT_FALSE(list->List()->menuMode);
  EXPECT_FLOAT_EQ(list->List()->itemWidth, 120);
  // Keys in the box reach the list: Down moves, Enter chooses.
  vorntest::KeyDown(picker_, 0x28);
  vorntest::RunUntilIdle();
  EXPECT_EQ(list->List()->selected, 1);
  // Down had moved to row 1; Up returns to row 0, so Enter takes SPAP and closes the list.
  vorntest::KeyDown(picker_, 0x26);
  vorntest::KeyDown(picker_, 0x0D);
  vorntest::RunUntilIdle();
  EXPECT_EQ(C()->searchList, nullptr);
  // The search stores the converted code, not the number.
  EXPECT_EQ(std::string(C()->slot.ContractNo), "SPD|S|AP|AP605/AP610");
  // Box and slot hold the same converted text here, unlike after a choice in the tree.
  EXPECT_EQ(FindText(), L"SPD|S|AP|AP605/AP610");
  // Without MacroKeys a search pops up an empty list.
  quantdesk::Globals().macroKeys = nullptr;
  C()->Search();
  ASSERT_NE(C()->searchList, nullptr);
  EXPECT_TRUE(C()->searchList->List()->items.empty());
}

TEST_F(PickerTreeTest, LosingTheFocusToAnotherWindowCancels) {
  Open(&config_);
  // The pointer inside the dialog: kept.
  int x = 0, y = 0;
  picker_->GetPos(x, y);
  ComSetCursorPos(x + 10, y + 10);
  C()->OnChildKillFocus(nullptr);
  EXPECT_TRUE(seen_.flags.empty());
  // Outside while the tree opens: kept.
  ComSetCursorPos(x - 50, y - 50);
  // Opening the tree takes the focus from the picker's own control. Without this flag the picker
  // would cancel itself as its list appears. It is reset below because the last part needs the
  // cancel to happen.
  C()->opening = true;
  C()->OnChildKillFocus(nullptr);
  EXPECT_TRUE(seen_.flags.empty());
  C()->opening = false;
  // Another window takes the activation: the focused child loses the focus
  // with the pointer outside, and the picker cancels.
  C()->find->SetFocus();
  vorntest::RunUntilIdle();
  auto* other = new VLForm(nullptr);
  other->SetPos(1300, 100);
  other->SetSize(200, 100);
  other->ShowTop(1, nullptr);
  vorntest::RunUntilIdle();
  EXPECT_EQ(seen_.flags, std::vector<int>{1});
  picker_ = nullptr;  // it closed itself
  other->Close();
}

}  // namespace
}  // namespace qdtest

namespace qdtest {
namespace {

// Every language's texts fit their places in the picker.
TEST_F(PickerTest, EachLanguagesTextsFit) {
  // The language is set before each picker opens, and the idle run lets the old dialog finish
  // closing before the next round. An empty result from DialogShot means it found nothing to
  // report.
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    lang_.SetType(type);
    Open(&config_);
    EXPECT_EQ(DialogShot(picker_, "contract-picker-" + std::to_string(type)), "");
    picker_->Close();
    picker_ = nullptr;
    vorntest::RunUntilIdle();
  }
  lang_.SetType(0);
}

}  // namespace
}  // namespace qdtest
