// The contract-code edit's drop-down button and FuncPanels' chooser over
// the shared fakes: where the chooser opens, the tree's exchange order and
// its GBK names shown as Chinese characters, the commodity labels, the
// "SPD" exchange in mode 1 only, and what each click shows and reports
// (contracts, strikes of a series, LME and FOREX commodities, spreads,
// mode 2's commodity and exchange); an event after the edit is gone does
// nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "CodeEditFixture.h"

namespace autoorder_code_edit_test {

using autoorder::CFComboPopCode;
using Node = fakes::FakeTradeSelContract::Node;

// Fills the fake ClientLink once per test, so every edit a test creates sees the same exchanges,
// commodities and contracts. The expected trees, rows and reported texts below are all derived
// from SetUp; an added exchange or commodity that the chooser lists changes them too.
class AutoOrderChooser : public CodeEditForm {
 protected:
  // The base SetUp has to run first: it makes the form and puts the fakes in the services. The
  // exchanges are then added in an order the tree does not keep: ZCE, DCE, LME and FOREX are
  // expected to move to the front, while ZZX, SPD and AAA stay in the order added here.
  void SetUp() override {
    CodeEditForm::SetUp();
    // GBK names, as ClientLink hands them out.
    link.AddExchange("ZZX", "\xD0\xC2\xBD\xBB\xD2\xD7\xCB\xF9");        // 新交易所
    link.AddExchange("DCE", "\xB4\xF3\xC9\xCC\xCB\xF9");                  // 大商所
    link.AddExchange("ZCE", "\xD6\xA3\xC9\xCC\xCB\xF9");                  // 郑商所
    link.AddExchange("SPD", "\xCC\xD7\xC0\xFB");                          // 套利
    link.AddExchange("LME", "\xC2\xD7\xBD\xF0\xCB\xF9");                  // 伦金所
    link.AddExchange("FOREX", "\xCD\xE2\xBB\xE3");                        // 外汇
    link.AddExchange("AAA", "AAA");
    link.AddCommodity("ZCE|F|SR", 'F', "\xB0\xD7\xCC\xC7");               // 白糖
    link.AddContract("ZCE|F|SR|105");
    link.AddContract("ZCE|F|SR|109");
    // The literal is split before the digits because a hex escape takes in every hex digit that
    // follows; written in one piece, "\xC7105" would be read as a single escape that is too large.
    link.SetContractTexts("ZCE|F|SR|105", "\xB0\xD7\xCC\xC7" "105", "SR105");
    link.SetContractTexts("ZCE|F|SR|109", "\xB0\xD7\xCC\xC7" "109", "SR109");
    link.SetMainContract("ZCE|F|SR", "ZCE|F|SR|105");
    link.AddCommodity("ZCE|O|SR", 'O', "\xB0\xD7\xCC\xC7");
    link.AddSeries("ZCE|O|SR|105", "ZCE|O|SR");
    // 5100 is added before 5000, yet the click cases expect C5000 and P5000 first, so rows simply
    // following this order would not pass.
    link.AddStrike("ZCE|O|SR|105", 5100, "5100", "ZCE|O|SR|105C5100", "ZCE|O|SR|105P5100");
    link.AddStrike("ZCE|O|SR|105", 5000, "5000", "ZCE|O|SR|105C5000", "ZCE|O|SR|105P5000");
    link.AddCommodity("ZCE|S|SR", 'S', "\xB0\xD7\xCC\xC7");
    // The cover mode decides whether a type 'S' commodity gets a tree item: with 'N' this one is
    // listed, and AP with 'C' below is not.
    link.SetCoverMode("ZCE|S|SR", 'N');
    link.AddCommodity("ZCE|S|AP", 'S', "AP");  // carries an open/close flag: not listed
    link.SetCoverMode("ZCE|S|AP", 'C');
    link.AddCommodity("ZCE|Z|SR", 'Z', "\xB0\xD7\xCC\xC7");
    link.AddCommodity("ZCE|R|SR", 'R', "other");  // a type the chooser does not list
    link.AddCommodity("DCE|F|M", 'F', "\xB6\xB9\xC6\xC9");              // 豆粕
    link.AddCommodity("LME|F|CA", 'F', "\xCD\xAD");                      // 铜
    link.AddCommodity("FOREX|I|EURUSD", 'I', "EURUSD");
    link.AddCommodity("SPD|s|SR", 's', "\xB0\xD7\xCC\xC7");
    link.AddContract("SPD|s|SR|105|109");
    link.SetContractTexts("SPD|s|SR|105|109", "SR105/109", "");
    link.AddSpreadDef("SELF|SR105-CF105");
    link.SetContractTexts("SELF|SR105-CF105", "\xCE\xD2\xB5\xC4\xBC\xDB\xB2\xEE", "");  // 我的价差
  }
  // Presses the drop-down button and answers the chooser it opened.
  fakes::FakeTradeSelContract* OpenChooser(CFComboPopCode* edit) {
    // The fake keeps every chooser opened during the test, so a loop that opens several has to
    // compare with the count before the press; the newest one is at the back.
    const std::size_t before = funcs.TradeSelectors().size();
    // AddEdit puts the edit at (40, 40) with a size of 160 x 24, so this press lands 150 into its
    // width, on the button, and at half its height.
    Click(form, 40 + 150, 40 + 12);
    EXPECT_EQ(funcs.TradeSelectors().size(), before + 1);
    // EXPECT_EQ does not leave the function, and back() on an empty vector is undefined, so a
    // failed opening returns null. Callers check it with ASSERT_NE before they use the chooser.
    if (funcs.TradeSelectors().size() != before + 1) return nullptr;
    (void)edit;
    return funcs.TradeSelectors().back();
  }
  static std::vector<std::wstring> Rows(const fakes::FakeTradeSelContract* c) {
    std::vector<std::wstring> out;
    for (const auto& r : c->rows) out.push_back(r.text);
    return out;
  }
  // Drops the id each code was reported with; the click cases check the id separately.
  std::vector<std::wstring> Reported() const {
    std::vector<std::wstring> out;
    for (const auto& r : owner.codes) out.push_back(r.second);
    return out;
  }
};

// Turns each tree item into one line, "level data text", so that a mismatch prints readably. A
// character outside ASCII becomes its code in hex: the item of ZCE with its three Chinese
// characters reads "1 ZCE ZCE[<90D1><5546><6240>]".
std::vector<std::string> Describe(const std::vector<Node>& tree) {
  std::vector<std::string> out;
  for (const Node& n : tree) {
    std::string line = std::to_string(n.level) + " " + n.data + " ";
    for (wchar_t c : n.text) {
      if (c < 0x80) {
        line.push_back(char(c));
      } else {
        // Twelve bytes hold even an eight-digit code: two brackets, eight digits and the
        // terminator make eleven.
        char buf[12];
        std::snprintf(buf, sizeof buf, "<%04X>", unsigned(c));
        line += buf;
      }
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(AutoOrderChooser, TheTreeInTheFixedExchangeOrderWithChineseNamesAndTheSpreadExchangeInModeOne) {
  // The order matters as well as the content. ZCE|S|AP and ZCE|R|SR were added to the link but
  // have no line here, and the option series is the only item on level 3, below its commodity.
  const std::vector<std::string> common = {
      "1 ZCE ZCE[<90D1><5546><6240>]",
      "2 ZCE|F|SR SR[<767D><7CD6>]",
      "2 ZCE|O|SR SR[<767D><7CD6><671F><6743>]",
      "3 ZCE|O|SR|105 SR 105",
      "2 ZCE|S|SR SR[<767D><7CD6><8DE8><671F><5957><5229>]",
      "2 ZCE|Z|SR SR[<767D><7CD6> Index]",
      "1 DCE DCE[<5927><5546><6240>]",
      "2 DCE|F|M M[<8C46><7C95>]",
      "1 LME LME[<4F26><91D1><6240>]",
      "2 LME|F|CA CA[<94DC>]",
      "1 FOREX FOREX[<5916><6C47>]",
      "2 FOREX|I|EURUSD EURUSD[EURUSD]",
      "1 ZZX ZZX[<65B0><4EA4><6613><6240>]",
  };
  // Both modes run in one test, so each round must remove its edit before the next puts another at
  // the same place, where the press has to reach the new one.
  for (int mode : {0, 1}) {
    CFComboPopCode* edit = AddEdit(mode);
    fakes::FakeTradeSelContract* chooser = OpenChooser(edit);
    ASSERT_NE(chooser, nullptr);
    std::vector<std::string> expected = common;
    if (mode == 1) {
      // SPD takes its place among the remaining exchanges, after ZZX and before AAA. Its first
      // child, SELFSPREAD, is no commodity of the link; it stands for the spreads defined by the
      // user and comes before the SPD commodities.
      expected.push_back("1 SPD SPD[<5957><5229>]");
      expected.push_back("2 SELFSPREAD <81EA><5B9A><4E49><5957><5229>");
      expected.push_back("2 SPD|s|SR SR[<767D><7CD6>]");
    }
    expected.push_back("1 AAA AAA[AAA]");
    EXPECT_EQ(Describe(chooser->tree), expected) << "mode " << mode;
    EXPECT_EQ(chooser->treeEnds, 1);
    EXPECT_EQ(chooser->kind, 0);
    EXPECT_EQ(chooser->owner, form);
    EXPECT_EQ(chooser->shown, 1);
    // The chooser is placed in screen coordinates, hence the form's own position plus the edit's
    // 40; the line below adds the edit's height of 24 as well.
    EXPECT_EQ(chooser->shownX, kFormX + 40) << "left-aligned with the edit";
    EXPECT_EQ(chooser->shownY, kFormY + 40 + 24) << "under it";
    // The form has to let go of the edit before it is deleted, or it would keep a pointer to a
    // control that no longer exists.
    form->DelInline(edit);
    delete edit;
  }
  // No exchange at all: no item.
  fakes::FakeClientLink empty;
  // Replaces the filled link before the edit is made and the chooser opened, so the tree is built
  // from a link without exchanges. The chooser still opens, only without items.
  autoorder::GetServices().clientLink = empty.Api();
  CFComboPopCode* edit = AddEdit(0);
  fakes::FakeTradeSelContract* chooser = OpenChooser(edit);
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->tree.empty());
}

TEST_F(AutoOrderChooser, ClicksShowAndReportWhatWasPicked) {
  // Each case presses one tree item, may then choose a row, and states what the edit shows, what
  // the owner hears and how often the chooser was hidden. Shown and reported texts are equal for
  // display codes such as "ZCE SR 109" but differ for spreads, which show their name and report
  // their key.
  const struct {
    const char* what;
    int mode;
    std::string node;           // the tree item pressed (by id)
    bool tab;                   // a double click (event 9) instead
    std::vector<std::wstring> rows;
    // -1 is a real call, a click that hits no row, and must change nothing; -2 means that Choose
    // is not called at all.
    int choose;                 // row chosen afterwards, -2 none
    std::wstring shown;         // the edit's text afterwards
    std::vector<std::wstring> reported;
    // 1 where the tree item is itself the pick, as with LME, FOREX and the mode 2 cases that
    // report; 0 where a row is picked or nothing happens.
    int hidden;
  } cases[] = {
      {"an exchange clears the list", 0, "ZCE", false, {}, -2, L"", {}, 0},
      {"a contract row", 0, "ZCE|F|SR", false, {L"\u767D\u7CD6" L"105", L"\u767D\u7CD6" L"109"}, 1, L"ZCE SR 109",
       {L"ZCE SR 109"}, 0},
      {"an empty spot of the list", 0, "ZCE|F|SR", false, {L"\u767D\u7CD6" L"105", L"\u767D\u7CD6" L"109"}, -1, L"",
       {}, 0},
      {"an option commodity lists nothing itself", 0, "ZCE|O|SR", false, {}, -2, L"", {}, 0},
      {"a series' strikes, calls before puts", 0, "ZCE|O|SR|105", false, {L"C5000", L"P5000", L"C5100", L"P5100"},
       3, L"ZCE SR 105 P5100", {L"ZCE SR 105 P5100"}, 0},
      {"an LME commodity", 0, "LME|F|CA", false, {}, -2, L"LME CA 3M", {L"LME CA 3M"}, 1},
      {"a FOREX pair", 1, "FOREX|I|EURUSD", false, {}, -2, L"FOREX EURUSD", {L"FOREX EURUSD"}, 1},
      {"a self-defined spread", 1, "SELFSPREAD", false, {L"\u6211\u7684\u4EF7\u5DEE"}, 0, L"\u6211\u7684\u4EF7\u5DEE",
       {L"SELF|SR105-CF105"}, 0},
      {"a contract of the SPD exchange", 1, "SPD|s|SR", false, {L"SR105/109"}, 0, L"SR105/109",
       {L"SPD|s|SR|105|109"}, 0},
      {"mode 2: a commodity", 2, "ZCE|F|SR", false, {}, -2, L"ZCE|F|SR", {L"ZCE|F|SR"}, 1},
      {"mode 2: an exchange double-clicked", 2, "ZCE", true, {}, -2, L"ZCE", {L"ZCE"}, 1},
      {"mode 0: a double click does nothing", 0, "ZCE", true, {}, -2, L"", {}, 0},
      {"mode 2: a commodity double-clicked does nothing", 2, "ZCE|F|SR", true, {}, -2, L"", {}, 0},
  };
  for (const auto& c : cases) {
    CFComboPopCode* edit = AddEdit(c.mode);
    // The owner is shared by all cases, so the codes of the previous one have to go before this
    // one is compared.
    owner.codes.clear();
    fakes::FakeTradeSelContract* chooser = OpenChooser(edit);
    ASSERT_NE(chooser, nullptr) << c.what;
    int node = -1;
    // Starts from -1, so an item absent from the tree fails the assertion below instead of
    // pressing a wrong one.
    for (std::size_t i = 0; i < chooser->tree.size(); ++i)
      if (chooser->tree[i].data == c.node) node = int(i);
    ASSERT_GE(node, 0) << c.what;
    // A leftover row makes clearing visible: without it, a press that should empty the list would
    // pass even if it did nothing.
    chooser->rows.push_back({L"stale", 0, ""});
    if (c.tab)
      chooser->Tab(node);
    else
      chooser->Press(node);
    // Rows are compared only where the press should fill or clear the list. Double clicks and
    // commodities picked directly, such as LME|F|CA, are left out, so the stale row may remain
    // there.
    if (!c.tab && (c.rows.size() || c.choose != -2 || c.node == "ZCE" || c.node == "ZCE|O|SR")) {
      EXPECT_EQ(Rows(chooser), c.rows) << c.what;
    }
    if (c.choose != -2) chooser->Choose(c.choose);
    EXPECT_EQ(TextOf(edit), c.shown) << c.what;
    EXPECT_EQ(Reported(), c.reported) << c.what;
    EXPECT_EQ(chooser->hidden, c.hidden) << c.what;
    if (!owner.codes.empty()) {
      EXPECT_EQ(owner.codes[0].first, 7) << c.what;
    }
    form->DelInline(edit);
    delete edit;
  }
}

TEST_F(AutoOrderChooser, TheMainContractRowIsMarked) {
  CFComboPopCode* edit = AddEdit(0);
  fakes::FakeTradeSelContract* chooser = OpenChooser(edit);
  ASSERT_NE(chooser, nullptr);
  // In mode 0 only ZCE|F|SR has exactly this text, as the option, spread and index items add words
  // inside the brackets. In mode 1 SPD|s|SR would have it too.
  chooser->Press(chooser->NodeByText(L"SR[\u767D\u7CD6]"));
  ASSERT_EQ(chooser->rows.size(), 2u);
  EXPECT_EQ(chooser->rows[0].mark, "1");
  EXPECT_EQ(chooser->rows[1].mark, "");
  EXPECT_NE(chooser->rows[0].data, 0u) << "the contract's record";
}

// The chooser belongs to the FuncPanels fake and so outlives the edit, which lets the test send
// events to it after the deletion.
TEST_F(AutoOrderChooser, AnEventAfterTheEditWasDeletedDoesNothing) {
  CFComboPopCode* edit = AddEdit(0);
  fakes::FakeTradeSelContract* chooser = OpenChooser(edit);
  ASSERT_NE(chooser, nullptr);
  form->DelInline(edit);
  delete edit;
  // A new edit, likely at the same address, is not the one asked for.
  CFComboPopCode* other = AddEdit(0, 9);
  // With a living edit this press would set and report "LME CA 3M" and hide the chooser, and the
  // next one would fill two rows. The checks on codes, text, rows and hidden each cover one of
  // these effects.
  chooser->Press(chooser->NodeByText(L"CA[\u94DC]"));
  chooser->Press(chooser->NodeByText(L"SR[\u767D\u7CD6]"));
  chooser->Choose(0);
  chooser->Fire(10);
  EXPECT_TRUE(owner.codes.empty());
  EXPECT_EQ(TextOf(other), L"");
  EXPECT_TRUE(chooser->rows.empty());
  EXPECT_EQ(chooser->hidden, 0);
}

TEST_F(AutoOrderChooser, WithoutFuncPanelsOrOffTheButtonNoChooserOpens) {
  CFComboPopCode* edit = AddEdit(0);
  Click(form, 40 + 100, 40 + 12);
  EXPECT_TRUE(funcs.TradeSelectors().empty()) << "a press on the text";
  // The button begins right of 136, which is 24 short of the edit's width of 160; the edge itself
  // still counts as text.
  Click(form, 40 + 136, 40 + 12);
  EXPECT_TRUE(funcs.TradeSelectors().empty()) << "on the button's left edge";
  // The next press is on the spot that opens a chooser in the other tests, so only the absent
  // service can keep it from opening.
  autoorder::GetServices().funcPanels = nullptr;
  Click(form, 40 + 150, 40 + 12);
  EXPECT_TRUE(funcs.TradeSelectors().empty());
  (void)edit;
}

}  // namespace autoorder_code_edit_test
