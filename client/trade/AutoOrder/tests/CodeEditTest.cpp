// The contract-code edit typed through the window layer over ClientLink's
// fake: the commodity path narrowing and refilling, the fall-back to the
// exchange path and staying on it, the list's columns, size, place and
// keyboard highlight, picks by Enter and by the mouse, closes without a
// pick, the characters taken and dropped, the index built once, mode 2,
// and an edit deleted with its list open or by its owner during a pick.
#include <string>
#include <vector>

#include "CodeEditFixture.h"
#include "ContractCodes.h"

namespace autoorder_code_edit_test {

using autoorder::CFComboPopCode;

// Windows virtual-key codes, as Key passes them to the form.
constexpr unsigned kVkBack = 0x08, kVkReturn = 0x0D, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                   kVkDown = 0x28;

// One row stands for a run of contracts: key is exchange, type and commodity, and the contract
// numbers go from first to first + count - 1. ZCE|F|SR with 101 and 11 gives 101 to 111.
struct Commodity {
  const char* key;
  const char* name;
  int first, count;
};

// Exchanges ZCE, DCE and SHFE in that order; each commodity's contracts
// numbered from `first`. 'S' has 57 futures contracts, 'A' 23, 'C' 60.
const Commodity kCommodities[] = {
    {"ZCE|F|AP", "\xC6\xBB\xB9\xFB", 601, 23},  // GBK 苹果
    {"ZCE|F|CF", "cotton", 701, 60},           {"ZCE|F|SR", "sugar", 101, 11},
    {"ZCE|F|SA", "soda", 201, 10},             {"ZCE|F|SF", "silicon", 301, 12},
    {"ZCE|F|SM", "manganese", 401, 12},        {"DCE|F|ZC", "coal", 605, 2},
    {"SHFE|F|SN", "tin", 501, 12},
};

// Adds a fixed set of futures contracts to the link and offers Expected, which works out the list
// from the same table, so that most item lists need not be written out.
class AutoOrderCodeEdit : public CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    link.AddExchange("ZCE", "ZCE");
    link.AddExchange("DCE", "DCE");
    link.AddExchange("SHFE", "SHFE");
    // Contracts enter the link in table order, and Expected walks the same table. The rows of one
    // exchange must therefore stay together and follow the order in which the exchanges were
    // added.
    for (const Commodity& c : kCommodities) {
      link.AddCommodity(c.key, 'F', c.name);
      for (int i = 0; i < c.count; ++i) link.AddContract(std::string(c.key) + "|" + std::to_string(c.first + i));
    }
    // Options and spreads are never indexed.
    link.AddCommodity("ZCE|O|SR", 'O', "sugar option");
    link.AddSeries("ZCE|O|SR|105", "ZCE|O|SR");
    link.AddStrike("ZCE|O|SR|105", 5000, "5000", "ZCE|O|SR|105C5000", "ZCE|O|SR|105P5000");
    link.AddCommodity("ZCE|S|SR", 'S', "sugar calendar");
    link.AddContract("ZCE|S|SR|105|109");
  }
  // Display codes of the index in its order whose (blank-free) text
  // begins with the prefix, at most 50.
  static std::vector<std::wstring> Expected(const std::string& commodityPrefix, const std::string& exchangePrefix) {
    // A non-empty commodityPrefix selects the commodity path and the second argument is then
    // ignored; to get the exchange path the first has to be empty.
    std::vector<std::wstring> out;
    for (const Commodity& c : kCommodities)
      for (int i = 0; i < c.count && out.size() < 50; ++i) {
        const std::string key = c.key;
        const std::string exchange = key.substr(0, key.find('|')), commodityNo = key.substr(key.rfind('|') + 1);
        const std::string number = std::to_string(c.first + i);
        // rfind with position 0 tests only the beginning of the text. On the exchange path "ZCES"
        // fits "ZCESR101" but not "ZCEAP601"; on the commodity path "SR" is compared with "SR101",
        // without the exchange.
        const bool match = commodityPrefix.empty() ? (exchange + commodityNo + number).rfind(exchangePrefix, 0) == 0
                                                   : (commodityNo + number).rfind(commodityPrefix, 0) == 0;
        std::string code;
        autoorder::ContractIdToCode(key + "|" + number, code);
        // Copying char by char into a wide string is enough here, since the codes built from this
        // table are plain ASCII.
        if (match) out.push_back(std::wstring(code.begin(), code.end()));
      }
    return out;
  }
};

TEST_F(AutoOrderCodeEdit, CommodityPathNarrowsRefillsAndFallsBackToTheExchangePath) {
  CFComboPopCode* edit = AddEdit(0);
  // The steps share one edit and build on each other, so they cannot be reordered: "ZC" lists the
  // DCE commodity when typed from empty, but contracts of ZCE when reached by Backspace from
  // "ZCE".
  const struct {
    const char* what;
    const wchar_t* typed;  // L"\b" a Backspace
    const wchar_t* text;
    std::vector<std::wstring> items;
  } steps[] = {
      {"'s' upper-cased, the first 50 'S' contracts", L"s", L"S", Expected("S", "")},
      {"'SR' narrows to short codes 'SR...'", L"R", L"SR", Expected("SR", "")},
      {"Backspace refills from the 'S' candidates", L"\b", L"S", Expected("S", "")},
      {"back to empty", L"\b", L"", {}},
      {"'Z': the commodity 'ZC' of DCE", L"Z", L"Z", {L"DCE ZC 605", L"DCE ZC 606"}},
      {"'ZC': still the commodity, not the exchange ZCE", L"C", L"ZC", {L"DCE ZC 605", L"DCE ZC 606"}},
      {"'ZCE' matches no commodity: exchange path", L"E", L"ZCE", Expected("", "ZCE")},
      {"'ZCES': ZCE's S contracts", L"S", L"ZCES", Expected("", "ZCES")},
      {"Backspace to 'ZCE' stays on the exchange path", L"\b", L"ZCE", Expected("", "ZCE")},
      {"Backspace to 'ZC' too", L"\b", L"ZC", Expected("", "ZC")},
      {"'ZC 1': blanks do not count", L" 1", L"ZC 1", {}},
  };
  // Shows that the limit really applies: SR, SA, SF and SM give 11 + 10 + 12 + 12 = 45 contracts,
  // so only 5 of the 12 SN contracts still fit.
  ASSERT_EQ(Expected("S", "").size(), 50u);
  ASSERT_EQ(Expected("S", "").front(), L"ZCE SR 101");
  for (const auto& s : steps) {
    if (s.typed[0] == L'\b')
      Key(kVkBack);
    else
      Type(s.typed);
    EXPECT_EQ(TextOf(edit), s.text) << s.what;
    // The list form exists after every step, even where no contract fits or the text is empty;
    // only its items are gone.
    ASSERT_NE(edit->GetListForm(), nullptr) << s.what;
    EXPECT_EQ(Items(edit), s.items) << s.what;
    for (const std::wstring& item : Items(edit)) EXPECT_EQ(item.find(L"C5000"), std::wstring::npos) << s.what;
  }
  // The sum of the counts in the table: 23 + 60 + 11 + 10 + 12 + 12 + 2 + 12. The option strikes
  // and the calendar spread added in SetUp would raise it.
  EXPECT_EQ(edit->Index().Size(), 142u) << "futures contracts only";
  Shot(form, "list");
}

TEST_F(AutoOrderCodeEdit, TheListSitsUnderTheEditInColumnsAsWideAsTheEditTenRowsHigh) {
  // Columns hold ten rows of 25 each and are as wide as the edit. 23 items need three columns, so
  // 480 x 250; 50 need five; 2 items make one column only 50 high.
  const struct {
    const wchar_t* typed;
    std::size_t items;
    unsigned width, height;
  } cases[] = {{L"A", 23, 3 * 160, 250}, {L"C", 50, 5 * 160, 250}, {L"SA", 10, 160, 250}, {L"ZC", 2, 160, 50}};
  for (const auto& c : cases) {
    CFComboPopCode* edit = AddEdit(0);
    Type(c.typed);
    autoorder::CFComboPopListForm* list = edit->GetListForm();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(edit).size(), c.items);
    unsigned w = 0, h = 0;
    list->GetSize(w, h);
    EXPECT_EQ(w, c.width) << Items(edit).size();
    EXPECT_EQ(h, c.height);
    int x = 0, y = 0;
    list->GetPos(x, y);
    EXPECT_EQ(x, kFormX + 40) << "left-aligned with the edit";
    EXPECT_EQ(y, kFormY + 40 + 24) << "under the edit";
    EXPECT_TRUE(list->IsShow());
    EXPECT_NE(edit->IsFocus(), 0) << "the keyboard stays with the edit";
    // Item 12 of a 23-item list: column 1, row 2.
    if (c.items == 23) {
      const autoorder::CFComboPopListItem* item = list->GetListCtrl()->Item(12);
      EXPECT_EQ(item->x, 160);
      EXPECT_EQ(item->y, 50);
      list->Redraw();
      Shot(list, "columns");
    }
    form->DelInline(edit);
    delete edit;
    // Deleting the edit only hides its list at once; the list is deleted when the message loop
    // runs, so this clears it away before the next case.
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderCodeEdit, TheHighlightMovesWithinTheListAndEnterPicksIt) {
  CFComboPopCode* edit = AddEdit(0);
  Type(L"A");
  ASSERT_EQ(Items(edit).size(), 23u);
  // Each move starts from where the one before ended. Left and Right jump by ten, Up and Down by
  // one within a column, and a move without a target leaves the highlight: from 20 Right stays,
  // and from 19 Down does not go on to 20.
  const struct {
    unsigned key;
    int highlighted;
  } moves[] = {
      {kVkUp, 0},    {kVkLeft, 0},   {kVkRight, 10}, {kVkRight, 20}, {kVkRight, 20},  // no fourth column
      {kVkDown, 21}, {kVkDown, 22},  {kVkDown, 22},                                   // a last column of 3
      {kVkLeft, 12}, {kVkDown, 13},  {kVkDown, 14},  {kVkDown, 15},  {kVkDown, 16},  {kVkDown, 17},
      {kVkDown, 18}, {kVkDown, 19},  {kVkDown, 19},  {kVkUp, 18},                     // row 9 is the last
  };
  EXPECT_EQ(Highlighted(edit), 0) << "the first item after a refresh";
  for (const auto& m : moves) {
    Key(m.key);
    EXPECT_EQ(Highlighted(edit), m.highlighted) << "key " << m.key;
  }
  owner.codes.clear();
  Key(kVkReturn);
  EXPECT_EQ(edit->GetListForm(), nullptr);
  // The highlight ended on item 18, and the AP contracts start at 601, so Enter picks 601 + 18 =
  // 619.
  EXPECT_EQ(TextOf(edit), L"ZCE AP 619");
  EXPECT_EQ(owner.codes, (std::vector<std::pair<int, std::wstring>>{{7, L"ZCE AP 619"}}));
  Key(kVkReturn);
  EXPECT_EQ(owner.codes.size(), 1u) << "Enter without a list does nothing";

  // Ten items have one column: Right stays; eleven reach item 10.
  edit->SetText(L"");
  Type(L"SA");
  ASSERT_EQ(Items(edit).size(), 10u);
  Key(kVkRight);
  EXPECT_EQ(Highlighted(edit), 0);
  // Goes back from "SA" to "S", so that the R typed next gives "SR" and its eleven contracts, the
  // smallest number with a second column.
  Key(kVkBack);
  Type(L"R");
  ASSERT_EQ(Items(edit).size(), 11u);
  Key(kVkRight);
  EXPECT_EQ(Highlighted(edit), 10);
  // A refresh puts the highlight back on the first item; Enter picks it.
  Type(L"1");
  // The highlight stood on item 10 before the "1" was typed. All eleven contracts still fit "SR1",
  // so it is the refresh, not a shorter list, that moves it back.
  EXPECT_EQ(Highlighted(edit), 0);
  owner.codes.clear();
  Key(kVkReturn);
  EXPECT_EQ(owner.codes, (std::vector<std::pair<int, std::wstring>>{{7, L"ZCE SR 101"}}));
}

TEST_F(AutoOrderCodeEdit, PressesOnTheListPickUnderALeftPressAndOtherwiseOnlyClose) {
  // A point is turned into an item by columns of 160 and rows of 25: (170, 60) is column 1, row 2,
  // so item 12 and contract 613. (330, 100) is column 2, row 4, which would be item 24 of 23, so
  // nothing is picked.
  const struct {
    const char* what;
    const wchar_t* typed;
    int x, y, button;  // in the list form; (20, -12) is over the edit
    std::vector<std::wstring> reported;
  } cases[] = {
      {"left on item 1", L"A", 20, 30, 1, {L"ZCE AP 602"}},
      {"left on item 12", L"A", 170, 60, 1, {L"ZCE AP 613"}},
      {"right on item 1", L"A", 20, 30, 2, {}},
      {"left below the last item of column 3", L"A", 330, 100, 1, {}},
      {"left over the edit", L"A", 20, -12, 1, {}},
      {"an empty list still holds the capture", L"*", 20, -12, 1, {}},
  };
  for (const auto& c : cases) {
    CFComboPopCode* edit = AddEdit(0);
    owner.codes.clear();
    Type(c.typed);
    autoorder::CFComboPopListForm* list = edit->GetListForm();
    ASSERT_NE(list, nullptr) << c.what;
    // Fetched before the press, because afterwards the edit no longer knows its list and the check
    // that the control is gone still needs the pointer.
    autoorder::CFComboPopListCtrl* ctrl = list->GetListCtrl();
    if (c.typed[0] == L'*') {
      EXPECT_TRUE(Items(edit).empty());
      // Starts from 9 so that a GetSize that wrote nothing could not pass for a size of 0 x 0.
      unsigned w = 9, h = 9;
      list->GetSize(w, h);
      EXPECT_EQ(w + h, 0u) << "0 x 0";
    }
    vorntest::MouseMove(list, c.x, c.y);
    vorntest::MouseDown(list, c.x, c.y, c.button);
    vorntest::MouseUp(list, c.x, c.y, c.button);
    vorntest::RunUntilIdle();
    EXPECT_EQ(edit->GetListForm(), nullptr) << c.what << ": the edit forgot the list";
    EXPECT_EQ(VL_CtrlSerial(ctrl), 0u) << c.what << ": the list deleted itself";
    std::vector<std::wstring> reported;
    for (const auto& r : owner.codes) reported.push_back(r.second);
    EXPECT_EQ(reported, c.reported) << c.what;
    // Without a pick the typed text has to stay in the edit; with one it is replaced by the code
    // reported.
    EXPECT_EQ(TextOf(edit), c.reported.empty() ? std::wstring(c.typed) : c.reported[0]) << c.what;
    EXPECT_NE(edit->IsFocus(), 0) << c.what << ": the focus back on the edit";
    EXPECT_TRUE(funcs.TradeSelectors().empty()) << c.what << ": the press opened no chooser";
    form->DelInline(edit);
    delete edit;
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderCodeEdit, CharactersTakenDroppedUpperCasedAndCutAt25) {
  CFComboPopCode* edit = AddEdit(0);
  Type(L"a-/.p");
  // The dash, the slash and the dot are dropped while the letters around them are kept, so the
  // list is that of "AP" with its 23 contracts.
  EXPECT_EQ(TextOf(edit), L"AP");
  EXPECT_EQ(Items(edit).size(), 23u);
  Type(L"6011111111111111111111111");  // 27 characters in all
  // "AP" plus the first 23 digits make 25 characters; the last two are refused.
  EXPECT_EQ(TextOf(edit), L"AP60111111111111111111111");
  EXPECT_NE(edit->GetListForm(), nullptr) << "the refused character still refreshed the list";
  EXPECT_TRUE(Items(edit).empty());
  // Delete leaves the list as it was.
  edit->SetText(L"");
  Type(L"A");
  edit->SetSelect(0, 0);
  // 0x2E is the Delete key. With the caret at the start it removes the "A", but unlike Backspace
  // it does not refresh the list, so the 23 items remain.
  Key(0x2E);
  EXPECT_EQ(TextOf(edit), L"");
  EXPECT_EQ(Items(edit).size(), 23u);
}

TEST_F(AutoOrderCodeEdit, TheIndexIsBuiltOnceAtTheFirstRefresh) {
  CFComboPopCode* early = AddEdit(0, 1);
  fakes::FakeClientLink empty;
  // The index is filled from whatever link is in the services at the first refresh, so the empty
  // one has to be in place before anything is typed.
  autoorder::GetServices().clientLink = empty.Api();
  Type(L"S");
  EXPECT_TRUE(early->Index().Built());
  EXPECT_EQ(early->Index().Size(), 0u);
  autoorder::GetServices().clientLink = link.Api();
  Key(kVkBack);
  Type(L"S");
  EXPECT_TRUE(Items(early).empty()) << "an edit that found no exchange keeps its empty index";
  form->DelInline(early);
  delete early;

  CFComboPopCode* edit = AddEdit(0, 2);
  Type(L"SR");
  EXPECT_EQ(Items(edit).size(), 11u);
  link.AddContract("ZCE|F|SR|199");
  Key(kVkBack);
  Type(L"R");
  EXPECT_EQ(Items(edit).size(), 11u) << "learnt later, not offered by this edit";
  // Every edit has an index of its own. This one is first refreshed after contract 199 was added
  // and so offers 12, while the older edit stays at 11. It moves to y = 120 so that the two do not
  // overlap.
  CFComboPopCode* later = AddEdit(0, 3);
  later->SetPos(40, 120);
  later->SetFocus();
  vorntest::RunUntilIdle();
  Type(L"SR");
  EXPECT_EQ(Items(later).size(), 12u);
}

TEST_F(AutoOrderCodeEdit, ModeTwoOpensNoList) {
  CFComboPopCode* edit = AddEdit(2);
  Type(L"sr");
  EXPECT_EQ(TextOf(edit), L"SR");
  EXPECT_EQ(edit->GetListForm(), nullptr);
  Key(kVkBack);
  EXPECT_EQ(edit->GetListForm(), nullptr);
  // Typing in mode 2 still changes the text but never refreshes a list, and without a refresh the
  // index is not built.
  EXPECT_FALSE(edit->Index().Built());
}

TEST_F(AutoOrderCodeEdit, AnEditGoneBeforeItsListLeavesTheListReportingToNobody) {
  CFComboPopCode* edit = AddEdit(0);
  Type(L"A");
  // Both pointers are taken while the edit lives, since it is the only way to reach the list,
  // which stays in existence until the message loop runs.
  autoorder::CFComboPopListForm* list = edit->GetListForm();
  ASSERT_NE(list, nullptr);
  autoorder::CFComboPopListCtrl* ctrl = list->GetListCtrl();
  form->DelInline(edit);
  delete edit;
  EXPECT_FALSE(list->IsShow()) << "hidden at once";
  vorntest::RunUntilIdle();
  EXPECT_EQ(VL_CtrlSerial(ctrl), 0u) << "and deleted when the loop turned";
  EXPECT_TRUE(owner.codes.empty());

  // The owner deleting the edit while a pick is reported: by Enter and by a
  // press on an item.
  for (bool byEnter : {true, false}) {
    CFComboPopCode* victim = AddEdit(0);
    // The owner deletes the edit inside OnCodeSelected and sets victim to null through this
    // pointer, so the edit is gone before the call that reported the pick returns.
    owner.deleteOnReport = &victim;
    owner.form = form;
    Type(L"A");
    ASSERT_NE(victim->GetListForm(), nullptr);
    autoorder::CFComboPopListForm* open = victim->GetListForm();
    autoorder::CFComboPopListCtrl* openCtrl = open->GetListCtrl();
    if (byEnter) {
      Key(kVkReturn);
    } else {
      // (20, 5) lies on item 0, which is also the item highlighted after a refresh, so both ways
      // pick contract 601.
      vorntest::MouseDown(open, 20, 5);
      vorntest::MouseUp(open, 20, 5);
      vorntest::RunUntilIdle();
    }
    EXPECT_EQ(victim, nullptr) << (byEnter ? "Enter" : "press");
    EXPECT_EQ(VL_CtrlSerial(openCtrl), 0u);
    ASSERT_FALSE(owner.codes.empty());
    // The codes are not cleared between the two rounds, so only the last entry belongs to this
    // one.
    EXPECT_EQ(owner.codes.back().second, L"ZCE AP 601");
    // victim lives for one round only; the owner must not keep its address beyond that.
    owner.deleteOnReport = nullptr;
  }
}

}  // namespace autoorder_code_edit_test
