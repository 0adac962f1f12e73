// The spread definition dialog on a shown main form, over ClientLink's
// shared fake (an exchange-listed spread SP a2305&a2309, a user spread of the
// same legs, the store's requests kept with their bytes), FuncPanels' fake
// answering the message boxes, and the installation's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CodeEditFixture.h"
#include "ContractCodes.h"
#include "Palette.h"
#include "PriceAlertList.h"
#include "SpreadConfigWin.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane_test/ModalSteps.h"

namespace spreaddef_test {

constexpr char kA2305[] = "DCE|F|A|2305";
constexpr char kA2309[] = "DCE|F|A|2309";
constexpr char kA2401[] = "DCE|F|A|2401";
// Known to ClientLink as a contract of kind 'S', so as a leg it is found and then refused for
// being a combination.
constexpr char kCombo[] = "DCE|S|A|2305&2309";
constexpr char kExchangeSpread[] = "SP a2305&a2309";
// The key of a user spread is its formula with each letter replaced by that leg's contract; this
// one comes from A-B.
constexpr char kUserKey[] = "DCE|F|A|2305-DCE|F|A|2309";

// Holds at most one dialog at a time in win. Tests that loop delete it and clear the pointer
// before they make the next, and TearDown removes the one left while the form that owns it still
// stands.
class SpreadDialogFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1000, 600);
    autoorder::Services& s = autoorder::GetServices();
    s.messageBox = s.funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    link.AddCommodity("DCE|F|A", "\xb6\xb9\xd2\xbb", 0);
    link.SetCommodityTerms("DCE|F|A", 0, 1, 0, 10, 1);
    link.SetCoverMode("DCE|F|A", 'T');
    for (const char* c : {kA2305, kA2309, kA2401}) link.AddContract(c);
    link.AddContract(kCombo, 'S');
    ASSERT_TRUE(link.AddSpreadDef(kExchangeSpread, {{kA2305, 'B', 1}, {kA2309, 'S', 1}}, 'T', 1, 1, "A-B"));
    link.SetSpreadKind(kExchangeSpread, 'E');
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "spread-dialog");
      delete win;
      win = nullptr;
    }
    vorntest::RunUntilIdle();
    CodeEditForm::TearDown();
  }

  // The tag travels with each request to the store and comes back as the key of the recorded call.
  autoorder::SpreadConfigWin* MakeNew(int tag = 7) {
    win = new autoorder::SpreadConfigWin(form, tag);
    win->SetSize(autoorder::kSpreadConfigWidth, autoorder::kSpreadConfigHeight);
    win->InitNew();
    return win;
  }
  // SetSpread takes the place of InitNew here: it loads the stored values and puts the dialog in
  // edit mode.
  autoorder::SpreadConfigWin* MakeEdit(const char* key, int tag = 7) {
    win = new autoorder::SpreadConfigWin(form, tag);
    win->SetSize(autoorder::kSpreadConfigWidth, autoorder::kSpreadConfigHeight);
    win->SetSpread(key);
    return win;
  }
  // The code as a user would see it in the entry. Widening it char by char is enough for the plain
  // ASCII codes used here.
  static std::wstring Code(const char* contract) {
    std::string code;
    autoorder::ContractIdToCode(contract, code);
    return std::wstring(code.begin(), code.end());
  }
  const autoorder::SpreadConfigWin::LegRow& Leg(int i) const { return win->Ui().legs[i]; }
  // A null contract empties the code, but the ratio is still written, "1" unless given.
  void SetLeg(int i, const char* contract, const wchar_t* ratio = L"1") {
    Leg(i).code->SetText(contract == nullptr ? L"" : Code(contract).c_str());
    Leg(i).ratio->SetText(ratio);
  }
  // A leg entry holding the contract text itself (no display form).
  void SetLegText(int i, const char* text) {
    const std::string t = text;
    Leg(i).code->SetText(std::wstring(t.begin(), t.end()).c_str());
  }
  void Named(const wchar_t* name = L"ab") { win->Ui().name->SetText(name); }
  void Formula(const wchar_t* formula) { win->Ui().formula->SetText(formula); }
  // A two-leg definition that passes every check.
  void Valid() {
    // The formula is not set, because InitNew has already filled in A-B; the rows that need
    // another one call Formula after this.
    Named();
    SetLeg(0, kA2305);
    SetLeg(1, kA2309);
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  std::wstring LastBox() const {
    const std::vector<std::wstring> boxes = funcs.BoxTexts();
    return boxes.empty() ? L"" : boxes.back();
  }
  std::vector<fakes::FakeClientLink::PageCall> StoreCalls() const {
    std::vector<fakes::FakeClientLink::PageCall> out;
    // ClientLink's fake records other page calls too; these three are the ones that would change a
    // stored definition.
    for (const auto& c : link.PageCalls())
      if (c.op == "SpreadConfigAdd" || c.op == "SpreadConfigDel" || c.op == "AddLocalSpreadConfig") out.push_back(c);
    return out;
  }
  // The stored form of kUserKey: two legs at ratio 1 under the name "user ab". Its name and its
  // key can each collide with a new definition, which two of the refusal rows use.
  static korvane::TSpreadConfig UserConfig() {
    korvane::TSpreadConfig c{};
    std::strcpy(c.SpreadKey, kUserKey);
    std::strcpy(c.SpreadName, "user ab");
    c.LegDirection[0] = 'B';
    c.LegDirection[1] = 'S';
    std::strcpy(c.LegContract[0], kA2305);
    std::strcpy(c.LegContract[1], kA2309);
    c.LegCode[0] = c.LegCode[1] = 1;
    c.LegValue[0] = c.LegValue[1] = 1;
    c.LegCount = 2;
    c.ShortValue = 9;
    std::strcpy(c.Formula, "A-B");
    c.ByteValue = 2;
    return c;
  }
  void AddUserSpread() {
    // Both parts are needed: the configuration supplies what the dialog loads, and the definition
    // of kind 'S' marks the spread as the user's own, which keeps its formula open for editing.
    // Kind 'E' locks it.
    link.AddSpreadConfig(UserConfig());
    ASSERT_TRUE(link.AddSpreadDef(kUserKey, {{kA2305, 'B', 1}, {kA2309, 'S', 1}}, 'T', 1, 1, "A-B"));
    link.SetSpreadKind(kUserKey, 'S');
  }

  autoorder::SpreadConfigWin* win = nullptr;
};

using AutoOrderSpreadDialog = SpreadDialogFixture;

// One row per check of a new definition: what the case changes on a valid
// two-leg definition, and the one text the refusal shows.
TEST_F(AutoOrderSpreadDialog, NewDefinitionChecksRefuseInOrder) {
  struct Row {
    const char* name;
    std::function<void()> change;
    std::function<std::wstring()> text;
  };
  // Returns a function, so the text is looked up when its row is checked and not while the table
  // is built.
  const auto text = [](unsigned n) { return [n] { return Text(n); }; };
  // The rows follow the order of the checks. The first spoils name and legs at once and gets the
  // name's text, so the name comes first. Priorities 3 and 7 need leg C, 4 and 8 leg D. Formula
  // "A" makes a key equal to leg A's contract. "A-B*2" gives a key other than the stored one, so
  // that row collides by name alone; the last row keeps the name "ab" and collides by key.
  const std::vector<Row> rows = {
      {"unchanged, no name", [this] { Named(L""); SetLeg(0, nullptr); SetLeg(1, nullptr); },
       text(1036)},
      {"unchanged with a name", [this] { SetLeg(0, nullptr); SetLeg(1, nullptr); },
       text(1039)},
      {"no formula", [this] { Formula(L""); }, text(1038)},
      {"unknown leg B", [this] { SetLegText(1, "DCE|F|A|2312"); },
       [] { return Text(1088) + L"B" + Text(1041); }},
      {"combination leg", [this] { SetLegText(1, kCombo); }, text(1055)},
      {"same contract twice", [this] { SetLeg(1, kA2305); }, text(1043)},
      {"C without leg C", [this] { Formula(L"A-B+C"); }, text(1046)},
      {"legs A B D, C empty",
       [this] { SetLeg(3, kA2401); Formula(L"A-B+D"); }, text(1047)},
      {"division by zero", [this] { Formula(L"A/(B-B)"); }, text(1048)},
      {"letter after letter", [this] { Formula(L"AB"); }, text(1048)},
      {"all ratios 0", [this] { SetLeg(0, kA2305, L"0"); SetLeg(1, kA2309, L"0"); },
       text(1049)},
      {"two legs, priority 3", [this] { win->Ui().priority->SetCurSel(3); }, text(1050)},
      {"two legs, priority 4", [this] { win->Ui().priority->SetCurSel(4); }, text(1050)},
      {"two legs, priority 7", [this] { win->Ui().priority->SetCurSel(7); }, text(1050)},
      {"two legs, priority 8", [this] { win->Ui().priority->SetCurSel(8); }, text(1050)},
      {"three legs, priority 4",
       [this] { SetLeg(2, kA2401); win->Ui().priority->SetCurSel(4); }, text(1051)},
      {"three legs, priority 8",
       [this] { SetLeg(2, kA2401); win->Ui().priority->SetCurSel(8); }, text(1051)},
      {"leading leg A at ratio 0",
       [this] { SetLeg(0, kA2305, L"0"); SetLeg(1, kA2309, L"2"); win->Ui().priority->SetCurSel(1); },
       text(1052)},
      {"key is a contract", [this] { Formula(L"A"); }, text(1053)},
      {"name stored already",
       [this] { link.AddSpreadConfig(UserConfig()); Named(L"user ab"); Formula(L"A-B*2"); },
       text(1037)},
      {"key stored already", [this] { link.AddSpreadConfig(UserConfig()); }, text(1054)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = funcs.BoxTexts().size();
    link.ClearPageCalls();
    MakeNew();
    // The change comes after Valid, which would otherwise write its values over it.
    Valid();
    row.change();
    EXPECT_FALSE(win->OnConfirm());
    // One box per attempt: the first check that fails ends OnConfirm.
    ASSERT_EQ(funcs.BoxTexts().size(), before + 1);
    EXPECT_EQ(LastBox(), row.text());
    EXPECT_EQ(funcs.BoxTitles().back(), Text(1035));
    // Style 0 is the plain notice; the question asked before an edit is stored shows style 1.
    EXPECT_EQ(funcs.BoxStyles().back(), 0);
    EXPECT_TRUE(StoreCalls().empty());
    delete win;
    win = nullptr;
  }
}

TEST_F(AutoOrderSpreadDialog, PrioritiesThatNameAnExistingLegPass) {
  struct Row {
    int legs, choice;
    const wchar_t* ratioA;
  };
  // The first row is the counterpart of the refused leading leg at ratio 0: leg A is 0 again, but
  // choice 2 leads with leg B, whose ratio is 2. Choices 3 and 7, refused with two legs, pass once
  // leg C is set, and 0 and 9 pass with either count.
  for (const Row& r : {Row{2, 2, L"0"}, Row{2, 0, L"1"}, Row{2, 9, L"1"}, Row{2, 5, L"1"}, Row{3, 3, L"1"},
                       Row{3, 7, L"1"}, Row{3, 9, L"1"}}) {
    SCOPED_TRACE(testing::Message() << r.legs << " legs, choice " << r.choice);
    const std::size_t before = funcs.BoxTexts().size();
    link.ClearPageCalls();
    MakeNew();
    Valid();
    SetLeg(0, kA2305, r.ratioA);
    SetLeg(1, kA2309, L"2");
    if (r.legs == 3) SetLeg(2, kA2401);
    win->Ui().priority->SetCurSel(r.choice);
    EXPECT_TRUE(win->OnConfirm());
    EXPECT_EQ(funcs.BoxTexts().size(), before);
    // The two-leg rows share one name and one key, so they pass only as long as a sent request
    // does not land among the stored configurations.
    EXPECT_EQ(StoreCalls().size(), 1u);
    delete win;
    win = nullptr;
  }
}

// The record as it crosses the pipe, byte for byte.
TEST_F(AutoOrderSpreadDialog, ANewDefinitionGoesToTheServerWithTheTag) {
  // An unusual tag, so that its text "41" in the recorded call cannot be a default.
  MakeNew(41);
  Named(L"A-B");
  SetLeg(0, kA2305);
  SetLeg(1, kA2309);
  Leg(0).direction->SetCurSel(0);
  Leg(1).direction->SetCurSel(1);
  // Price and priority are stored one above their list entry, so entry 1 becomes 2 and entry 9
  // becomes 10. The precision is stored as the entry itself, 2 for 2.
  Leg(0).price->SetCurSel(1);
  Leg(0).offset->SetValue(-3);
  Leg(0).flag->SetChecked(true);
  Leg(0).ticks->SetText(L"5");
  win->Ui().priority->SetCurSel(9);
  win->Ui().precision->SetCurSel(2);
  ASSERT_TRUE(win->OnConfirm());
  const auto calls = StoreCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "SpreadConfigAdd");
  EXPECT_EQ(calls[0].key, "41");
  ASSERT_EQ(calls[0].bytes.size(), 749u);
  // Zeros to begin with, so the two unused legs and any gap between fields must also arrive as
  // zeros.
  std::string want(749, '\0');
  auto put = [&](std::size_t at, const std::string& s) { want.replace(at, s.size(), s); };
  auto putInt = [&](std::size_t at, auto v) { std::memcpy(&want[at], &v, sizeof v); };
  // The key is built by the dialog from the formula and the legs; the name "A-B" given above plays
  // no part in it.
  put(0, "DCE|F|A|2305-DCE|F|A|2309");
  put(101, "A-B");
  put(152, "BS");
  put(156, kA2305);
  put(257, kA2309);
  want[560] = 2;  // queue price
  // Leg B's price was never touched: entry 0, stored as 1.
  want[561] = 1;
  putInt(564, std::int32_t(-3));
  want[580] = 1;
  putInt(584, std::int32_t(5));
  putInt(600, std::int64_t(1));
  putInt(608, std::int64_t(1));
  putInt(636, std::uint64_t(2));
  putInt(644, std::uint16_t(10));
  put(647, "A-B");
  want[748] = 2;
  // Compared as unsigned numbers, so a failure names the first differing byte and shows both
  // values between 0 and 255.
  for (std::size_t i = 0; i < 749; ++i) ASSERT_EQ(int(std::uint8_t(calls[0].bytes[i])), int(std::uint8_t(want[i]))) << "byte " << i;
}

TEST_F(AutoOrderSpreadDialog, ANameIsCutToFiftyBytesAtACharacterBoundary) {
  EXPECT_EQ(autoorder::CutUtf8("abc", 50), "abc");
  const std::string han = "\xe4\xb8\xad";  // three bytes
  std::string seventeen;
  // 17 characters of three bytes are 51, one over the limit. Cutting at 50 would split the last
  // one, so 16 remain, 48 bytes. With an "a" in front, 1 + 48 = 49 fit.
  for (int i = 0; i < 17; ++i) seventeen += han;  // 51 bytes
  EXPECT_EQ(autoorder::CutUtf8(seventeen, 50).size(), 48u);
  EXPECT_EQ(autoorder::CutUtf8("a" + seventeen, 50).size(), 49u);
  MakeNew();
  Valid();
  // The same 17 characters typed into the name field, to show that the dialog applies the cut
  // before it sends.
  std::wstring name(17, L'\x4e2d');
  win->Ui().name->SetText(name.c_str());
  ASSERT_TRUE(win->OnConfirm());
  const std::string bytes = StoreCalls().at(0).bytes;
  // The name starts at byte 101 and is read up to its zero. The next field starts at 152, which
  // leaves 50 bytes and the terminator.
  EXPECT_EQ(std::string(bytes.data() + 101), seventeen.substr(0, 48));
}

TEST_F(AutoOrderSpreadDialog, AnExchangeSpreadsNewRatioIsStoredOnlyLocally) {
  MakeEdit(kExchangeSpread);
  EXPECT_TRUE(win->EditMode());
  // What defines an exchange spread is locked: formula, codes, name and precision. The ratio stays
  // open, and that is what the test changes.
  EXPECT_FALSE(win->Ui().formula->GetEnabled());
  EXPECT_FALSE(win->Ui().legs[0].code->GetEnabled());
  EXPECT_FALSE(win->Ui().name->GetEnabled());
  EXPECT_FALSE(win->Ui().precision->GetEnabled());
  EXPECT_EQ(TextOf(Leg(0).ratio), std::wstring(L"1"));
  Leg(1).ratio->SetText(L"2");
  funcs.ScriptBoxAnswer(1);
  EXPECT_FALSE(win->OnConfirm()) << "the second button keeps the dialog open";
  EXPECT_TRUE(StoreCalls().empty());
  funcs.ScriptBoxAnswer(0);
  // The same dialog is confirmed twice, so the declined question must leave the new ratio in
  // place; the second box is the one examined below.
  EXPECT_TRUE(win->OnConfirm());
  const std::vector<std::wstring> boxes = funcs.BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], Text(1056) + Text(1058));
  EXPECT_EQ(funcs.BoxTitles()[1], Text(1045));
  EXPECT_EQ(funcs.BoxStyles()[1], 1);
  const auto calls = StoreCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "AddLocalSpreadConfig");
  // Read as a C string, the record begins with its key. A changed ratio does not touch the key, so
  // the local configuration is found under the listed spread.
  EXPECT_EQ(std::string(calls[0].bytes.data()), kExchangeSpread) << "the loaded key stays";
}

TEST_F(AutoOrderSpreadDialog, AUserSpreadsNewFormulaDeletesTheOldKeyFirst) {
  AddUserSpread();
  MakeEdit(kUserKey, 12);
  EXPECT_TRUE(win->Ui().formula->GetEnabled());
  EXPECT_EQ(TextOf(win->Ui().name), std::wstring(L"user ab"));
  EXPECT_EQ(win->Ui().precision->GetCurSel(), 2);
  // A new formula means a new key, so the stored entry cannot simply be overwritten: the old key
  // is deleted and the definition added under the new one.
  Formula(L"A-2*B");
  Leg(1).ratio->SetText(L"3");
  ASSERT_TRUE(win->OnConfirm());
  // The question is put together from parts that depend on what changed, here both the formula and
  // a ratio.
  EXPECT_EQ(LastBox(), Text(1059) + Text(1060) + Text(1062));
  const auto calls = StoreCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The deletion goes first and names the old key, and both requests carry the dialog's tag.
  EXPECT_EQ(calls[0].op, "SpreadConfigDel");
  EXPECT_EQ(calls[0].items.at(0), kUserKey);
  EXPECT_EQ(calls[0].key, "12");
  EXPECT_EQ(calls[1].op, "SpreadConfigAdd");
  EXPECT_EQ(calls[1].key, "12");
  // A-2*B with the contracts in place of the letters; the number in the formula stays as typed.
  EXPECT_EQ(std::string(calls[1].bytes.data()), "DCE|F|A|2305-2*DCE|F|A|2309");
}

// Edit mode runs the checks of what it can change: ratios, formula and
// priority never reach the server unchecked.
TEST_F(AutoOrderSpreadDialog, EditModeChecksRatiosFormulaAndPriority) {
  AddUserSpread();
  struct Row {
    const char* name;
    std::function<void()> change;
    unsigned text;
  };
  const std::vector<Row> rows = {
      {"all ratios 0", [this] { Leg(0).ratio->SetText(L"0"); Leg(1).ratio->SetText(L"0"); },
       1049},
      {"bad formula", [this] { Formula(L"A*(B"); }, 1048},
      {"priority of leg C", [this] { win->Ui().priority->SetCurSel(3); }, 1050},
      {"new key is a contract", [this] { Formula(L"A"); }, 1053},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = funcs.BoxTexts().size();
    link.ClearPageCalls();
    MakeEdit(kUserKey);
    // One loaded value is spoiled per row. The stored spread is shared by all rows, which works
    // because a refused edit sends nothing to the store.
    row.change();
    EXPECT_FALSE(win->OnConfirm());
    ASSERT_EQ(funcs.BoxTexts().size(), before + 1);
    EXPECT_EQ(LastBox(), Text(row.text));
    EXPECT_TRUE(StoreCalls().empty());
    delete win;
    win = nullptr;
  }
  // Unchanged, the stored key is not its own duplicate.
  const std::size_t before = funcs.BoxTexts().size();
  MakeEdit(kUserKey);
  EXPECT_TRUE(win->OnConfirm());
  // No question either: without a change there is nothing to confirm, and OnConfirm still reports
  // success.
  EXPECT_EQ(funcs.BoxTexts().size(), before);
}

TEST_F(AutoOrderSpreadDialog, TheWheelKeepsRatiosAndTicksInRange) {
  MakeNew();
  // The handler is told which control the wheel turned over and picks the range from it: ratios
  // run from 0 to 999, ticks from -999 to 99999.
  auto wheel = [&](VCEdit* edit, short delta) { win->OnNumberWheel(static_cast<VCBaseCtrl*>(edit), 0, delta); };
  Leg(0).ratio->SetText(L"0");
  wheel(Leg(0).ratio, -120);
  EXPECT_EQ(TextOf(Leg(0).ratio), std::wstring(L"0"));
  wheel(Leg(0).ratio, 120);
  EXPECT_EQ(TextOf(Leg(0).ratio), std::wstring(L"1"));
  wheel(Leg(0).ratio, 0);
  EXPECT_EQ(TextOf(Leg(0).ratio), std::wstring(L"1"));
  // One step above the lower end: the first notch reaches -999 and the second has to stay there.
  Leg(1).ticks->SetText(L"-998");
  wheel(Leg(1).ticks, -120);
  EXPECT_EQ(TextOf(Leg(1).ticks), std::wstring(L"-999"));
  wheel(Leg(1).ticks, -120);
  EXPECT_EQ(TextOf(Leg(1).ticks), std::wstring(L"-999"));
  // Three digits: 999 stays rather than becoming a cut "100".
  Leg(2).ratio->SetText(L"999");
  wheel(Leg(2).ratio, 120);
  EXPECT_EQ(TextOf(Leg(2).ratio), std::wstring(L"999"));
  Leg(2).ticks->SetText(L"99999");
  wheel(Leg(2).ticks, 120);
  EXPECT_EQ(TextOf(Leg(2).ticks), std::wstring(L"99999"));
}

// The same leg is switched to choice 3 and back, since the offset has to become usable again as
// well.
TEST_F(AutoOrderSpreadDialog, PriceChoiceThreeDisablesTheOffset) {
  MakeNew();
  Leg(2).price->SetCurSel(3);
  EXPECT_FALSE(Leg(2).offset->GetEnabled());
  Leg(2).price->SetCurSel(1);
  EXPECT_TRUE(Leg(2).offset->GetEnabled());
}

TEST_F(AutoOrderSpreadDialog, AChosenCodeTakesItsTicksFromTheSettings) {
  // A settings value is a block of bytes with the tick number as a 32-bit integer at offset 105.
  // It is copied in because that offset is not aligned.
  std::string value(113, '\0');
  const std::int32_t ticks = 4;
  std::memcpy(&value[105], &ticks, sizeof ticks);
  link.SetConfigValue(3, kA2309, value);
  MakeNew();
  // The setting is stored under the contract id while the dialog is handed the display code, so
  // the code has to be turned back into the id before the lookup.
  win->OnCodeSelected(1, Code(kA2309));
  EXPECT_EQ(TextOf(Leg(1).ticks), std::wstring(L"4"));
  win->OnCodeSelected(0, Code(kA2401));
  EXPECT_EQ(TextOf(Leg(0).ticks), std::wstring(L"")) << "no setting: nothing changes";
}

// Through the plug-in object's factory: false after a save, true after Esc.
TEST_F(AutoOrderSpreadDialog, ShowDlgIsFalseAfterASaveAndTrueAfterEsc) {
  autoorder::RegisterSpreadConfigWindow();
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "esc");
    autoorder::WindowArgs args;
    args.owner = form;
    args.width = autoorder::kSpreadConfigWidth;
    args.height = autoorder::kSpreadConfigHeight;
    args.titleText = 1000;
    // The mode of the window arguments becomes the dialog's tag.
    args.mode = 5;
    auto* role = autoorder::Make<autoorder::SpreadConfigRole>(autoorder::Window::kSpreadConfig, args);
    ASSERT_NE(role, nullptr);
    role->NewDefinition();
    // The role exposes no controls, so the test needs the concrete dialog to fill in its fields.
    auto* dialog = dynamic_cast<autoorder::SpreadConfigWin*>(role->Form());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Tag(), 5);
    korvane_test::ModalSteps steps;
    // ShowDlg returns when the dialog ends, so what happens inside it has to be queued beforehand.
    steps.Then([&] {
      Shot(dialog, save ? "new-spread" : "new-spread-esc");
      if (save) {
        dialog->Ui().name->SetText(L"ab");
        dialog->Ui().legs[0].code->SetText(Code(kA2305).c_str());
        dialog->Ui().legs[1].code->SetText(Code(kA2309).c_str());
        dialog->OnButtonClick(dialog->Ui().confirm, 1, 0, 0);
      } else {
        // The virtual key code of Esc, delivered through the cancel button's key handler.
        unsigned char key = 0x1B;
        unsigned flags = 0;
        dialog->OnButtonKeyDown(dialog->Ui().cancel, key, flags);
      }
    });
    EXPECT_EQ(role->ShowDlg(), save ? 0 : 1);
    // The dialog was made by the factory and is not in win, so it is released here through its
    // role and not by TearDown.
    role->Release();
    vorntest::RunUntilIdle();
    // The calls are not cleared between the rounds: the save sends one, and after Esc the count
    // must still be one.
    EXPECT_EQ(StoreCalls().size(), 1u);
  }
  // Takes the factory out again, so that the registration does not outlast this test.
  autoorder::SetWindowFactory(autoorder::Window::kSpreadConfig, nullptr);
}

}  // namespace spreaddef_test
