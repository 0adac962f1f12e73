// The hot-key page on a shown form: its grid over the settings file, the
// key menu, the bindings' checks and stores, ProfitN and the fast-key
// block through ClientLink's fake.
#include <cstring>

#include "FastOrderFixture.h"
#include "ThemeColors.h"

namespace fastorder_test {

using AutoOrderHotKeyPage = FastOrderFixture;

// Rows count from 0 in the order HotKeyActionAt gives the actions. The same number comes back as
// the first field of a HotKeyChange, so a change at kRowPendingBuy starts with 4.
constexpr int kRowOpenClose = 0, kRowPendingBuy = 4, kRowPending2Buy = 5, kRowPending3Buy = 6, kRowPendingSell = 9,
              kRowBuyInLine = 14, kRowMarketBuy = 30, kRowMarketSell = 31;
// Places in the key list, where entry 0 means no key. Entry 1 is A and is stored as code 65, so a
// letter's code is its entry plus 64.
constexpr int kEntryA = 1, kEntryB = 2, kEntryC = 3, kEntryD = 4;

// Takes capital letters only: P gives 16, which the page stores as 80.
int EntryOf(wchar_t letter) { return letter - L'A' + 1; }

TEST_F(AutoOrderHotKeyPage, GridListsTheActionsInOrderWithTheStoredKeys) {
  WriteSettings("iPendingSell=66\r\niMarketSell=300\r\niOpenClose=112\r\nProfitN=3\r\n");
  MakePage();
  ASSERT_EQ(page->Ui().grid->GetRowCount(), 55);
  for (int row = 0; row < 55; ++row) EXPECT_EQ(Cell(row, 0), Text(autoorder::HotKeyActionAt(row).label)) << row;
  EXPECT_EQ(Cell(kRowPendingSell, 1), L"B");
  EXPECT_EQ(Cell(kRowMarketSell, 1), Text(826));  // a code outside the key list
  // A name absent from the file shows the same text as a code the key list does not hold.
  EXPECT_EQ(Cell(kRowPendingBuy, 1), Text(826));
  EXPECT_EQ(page->OpenCloseKey(), 112);
  EXPECT_EQ(page->GetProfitN(), 3);
  wchar_t shown[8] = {};
  page->Ui().profit->GetText(shown, 8);
  EXPECT_STREQ(shown, L"3");
  Shot(main, "page");
}

// White in the light skins, black in skin 2; the hint in the rise colour.
TEST_F(AutoOrderHotKeyPage, ThePageFollowsTheSkin) {
  struct Case {
    int skin;
    std::uint32_t back;
  } cases[] = {{0, 0xFFFFFF}, {1, 0xFFFFFF}, {2, 0x000000}};
  MakePage();
  for (const Case& c : cases) {
    // The skin is switched first, then the page takes its colours and the form is redrawn; a pixel
    // read before the redraw would still show the former skin.
    UseSkin(c.skin);
    page->ApplyTheme();
    main->Redraw();
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(main, 20 + 880, 40 + 390), autoorder::MakeColorF(c.back)))
        << c.skin << " " << vorntest::Describe(vorntest::Pixel(main, 20 + 880, 40 + 390));
    const D3DCOLORVALUE hint = page->Ui().hint->TextColor();
    const D3DCOLORVALUE rise = autoorder::ThemeColors::Color(59);
    // Only the three colour channels are compared; the alpha is left out.
    EXPECT_TRUE(hint.r == rise.r && hint.g == rise.g && hint.b == rise.b) << c.skin;
  }
  Shot(main, "skin2");
}

// No text of the page is cut, in any language.
TEST_F(AutoOrderHotKeyPage, EveryTextFitsInEachLanguage) {
  // Windows language ids: simplified Chinese, traditional Chinese and US English.
  for (int language : {2052, 1028, 1033}) {
    UseLanguage(language);
    MakePage();
    const auto cut = vorntest::CutTextsOfFullDraw(main);
    EXPECT_TRUE(cut.empty()) << language << ": " << vorntest::DescribeCutTexts(cut);
    Shot(main, "page-" + std::to_string(language));
    // Each language needs a page built after the switch. The pointer is cleared with the delete so
    // that nothing reaches the freed page before the next MakePage.
    delete page;
    page = nullptr;
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderHotKeyPage, ABindingIsStoredAndToldOnceAndAKeyInUseIsRefused) {
  MakePage();
  Choose(kRowPendingBuy, kEntryA);
  EXPECT_EQ(Stored("iPendingBuy"), 65);
  ASSERT_EQ(fast.changes.size(), 1u);
  // The fields run row, old code, new code, then a flag. The old code is 0 because the row had no
  // key before.
  EXPECT_EQ(fast.changes[0], (HotKeyChange{4, 0, 65, true}));
  EXPECT_EQ(Cell(kRowPendingBuy, 1), L"A");

  Choose(kRowPendingBuy, kEntryA);  // the same key again: nothing changes
  EXPECT_EQ(fast.changes.size(), 1u);
  EXPECT_TRUE(Boxes().empty());

  Choose(kRowMarketBuy, kEntryA);  // another action's key
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], Text(889));
  EXPECT_EQ(funcs.BoxTitles()[0], Text(113));
  // Stored gives -1 for a name the file does not have, which tells a refused binding from a chosen
  // "no key", written as 0.
  EXPECT_EQ(Stored("iMarketBuy"), -1);
  EXPECT_EQ(Cell(kRowMarketBuy, 1), Text(826));
  EXPECT_EQ(fast.changes.size(), 1u);

  Choose(kRowPending2Buy, 0);  // no key, twice: never a conflict
  Choose(kRowPending3Buy, 0);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(StoredText("iPending2Buy"), "0");
  EXPECT_EQ(StoredText("iPending3Buy"), "0");

  Choose(kRowPendingBuy, kEntryB);  // moved to another key: old and new told
  // Two changes in all, so the two no-key choices above told the listener nothing: those rows went
  // from no key to no key.
  ASSERT_EQ(fast.changes.size(), 2u);
  EXPECT_EQ(fast.changes[1], (HotKeyChange{4, 65, 66, true}));
}

TEST_F(AutoOrderHotKeyPage, TheOpenCloseKeyRefusesTheWindowsOwnLetters) {
  MakePage();
  for (wchar_t letter : std::wstring(L"MOQRWX")) {
    Choose(kRowOpenClose, EntryOf(letter));
    EXPECT_EQ(Stored("iOpenClose"), -1) << char(letter);
    // The same letter on another row is accepted, which shows that the refusal belongs to the
    // open-close row and not to the letter. M is entry 13 and is stored as 65 + 13 - 1 = 77.
    Choose(kRowBuyInLine, EntryOf(letter));
    EXPECT_EQ(Stored("iBuyInLine"), 65 + EntryOf(letter) - 1) << char(letter);
  }
  const std::vector<std::wstring> boxes = Boxes();
  // Six letters were tried on two rows each, and only the open-close row raised a box.
  ASSERT_EQ(boxes.size(), 6u);
  for (const std::wstring& box : boxes) EXPECT_EQ(box, Text(965));
  EXPECT_EQ(Cell(kRowOpenClose, 1), Text(826));
  Choose(kRowOpenClose, EntryOf(L'P'));
  EXPECT_EQ(Stored("iOpenClose"), 80);
  EXPECT_EQ(page->OpenCloseKey(), 80) << "the show key answers to the new binding at once";
  EXPECT_EQ(Boxes().size(), 6u);
}

TEST_F(AutoOrderHotKeyPage, ARatioKeyOfTheFastOrderWindowIsRefused) {
  // 67 is the code of entry C. No action holds it in the settings, so the refusal below can come
  // only from the listener's ratio keys.
  fast.ratioKeys = {67};
  MakePage();
  Choose(kRowPendingBuy, kEntryC);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], Text(889));
  EXPECT_EQ(Stored("iPendingBuy"), -1);
  EXPECT_TRUE(fast.changes.empty());
}

// The file refuses the write: the binding stays the stored one, in the
// file, for the listener and in the grid alike.
TEST_F(AutoOrderHotKeyPage, AFailedWriteKeepsTheStoredKeyEverywhere) {
  WriteSettings("iPendingBuy=66\r\n");
  MakePage();
  // Where the file cannot be made unwritable the write would succeed and the checks below would
  // fail for the wrong reason, so the test is skipped.
  if (!MakeUnwritable(FastSettings(), true)) GTEST_SKIP() << "no way to make a file unwritable here";
  Choose(kRowPendingBuy, kEntryD);
  // Writable again before the checks, so the file is not left locked for the fixture's clean-up.
  MakeUnwritable(FastSettings(), false);
  EXPECT_EQ(Stored("iPendingBuy"), 66);
  EXPECT_TRUE(fast.changes.empty());
  EXPECT_EQ(Cell(kRowPendingBuy, 1), L"B");
}

TEST_F(AutoOrderHotKeyPage, TheKeyMenuOpensUnderTheRowAndColumnZeroOpensNothing) {
  MakePage();
  autoorder::CFGridCtrl* grid = page->Ui().grid;
  // Column 0 holds the action's name; the key is in column 1, and a single click there on a real
  // row opens the menu.
  page->OnGridClick(grid, false, 3, 0, 1);
  EXPECT_EQ(page->KeyMenu(), nullptr);
  page->OnGridClick(grid, true, -1, 1, 1);
  EXPECT_EQ(page->KeyMenu(), nullptr);
  page->OnGridDBClick(grid, false, 3, 1, 1);
  EXPECT_EQ(page->KeyMenu(), nullptr);

  // The second case scrolls by 240, ten rows of 24, to show that the menu follows the row's place
  // on screen and not its index.
  struct Case {
    int row;
    unsigned scroll;
  } cases[] = {{3, 0}, {20, 240}};
  for (const Case& c : cases) {
    if (c.scroll != 0) {
      grid->SetScrollPos(1, c.scroll, 1);
      vorntest::RunUntilIdle();
    }
    // Without a visible scroll bar the offset counts as 0.
    const float scroll = grid->IsShowScroll(1) ? grid->GetScrollPos(1) : 0;
    page->OnGridClick(grid, false, c.row, 1, 1);
    autoorder::CFMenuForm* menu = page->KeyMenu();
    ASSERT_NE(menu, nullptr) << c.row;
    int gx = 0, gy = 0;
    ASSERT_TRUE(autoorder::CtrlToScreen(grid, gx, gy));
    int mx = 0, my = 0;
    menu->GetPos(mx, my);
    EXPECT_EQ(mx - gx, 182) << c.row;
    // Row 3 unscrolled gives 4 * 24 + 26 - 1 = 121. Row 20 scrolled by 240 gives (21 - 10) * 24 +
    // 26 - 1 = 289.
    EXPECT_EQ(my - gy, int((c.row + 1 - scroll / 24) * 24 + 26) - 1) << c.row << " scroll " << scroll;
    EXPECT_EQ(page->EditedRow(), c.row);
    // Closed in each round, so the next click starts without an open menu.
    menu->Close();
    page->OnMenuClose();
    vorntest::RunUntilIdle();
  }
}

TEST_F(AutoOrderHotKeyPage, ProfitNWheelsWithinZeroAndIsStoredAtFocusLoss) {
  MakePage();
  // A second edit box whose one use is to take the focus away from ProfitN later on.
  auto* other = new autoorder::CFEditCtrl(nullptr);
  other->SetPos(20, 500);
  other->SetSize(60, 25);
  main->AddInline(other);
  vorntest::RunUntilIdle();
  const int x = 20 + 560 + 20, y = 40 + 198 + 11;
  auto shown = [&] {
    wchar_t text[8] = {};
    page->Ui().profit->GetText(text, 8);
    return std::wstring(text);
  };
  // One notch down from 0 must stay at 0 and not go negative.
  vorntest::MouseWheel(main, x, y, -1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(shown(), L"0");
  vorntest::MouseWheel(main, x, y, 1);
  vorntest::MouseWheel(main, x, y, 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(shown(), L"2");
  // The wheel has changed the box alone; the file and GetProfitN keep the former value until the
  // focus leaves.
  EXPECT_EQ(StoredText("ProfitN"), "<none>");
  EXPECT_EQ(page->GetProfitN(), 0);
  // The box has to hold the focus before it can lose it, and the loss is what stores the value.
  page->Ui().profit->SetFocus();
  vorntest::RunUntilIdle();
  other->SetFocus();
  vorntest::RunUntilIdle();
  EXPECT_EQ(StoredText("ProfitN"), "2");
  EXPECT_EQ(page->GetProfitN(), 2);
}

// Builds an 89-byte block in which the pattern i * 3 + 1, cut to a byte, gives each place its own
// value: byte 1 is 4, byte 85 wraps to 0. A byte moved or overwritten by mistake then shows up.
// The places the tests read as fields get fixed values afterwards.
std::vector<unsigned char> PatternBlock() {
  std::vector<unsigned char> block(89);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 3 + 1);
  // The flag byte starts at 0 so that a test can see a write raise it to 1.
  block[13] = 0;
  block[11] = 0, block[12] = 0;  // uiQuickCoverWay 0
  block[15] = 2, block[16] = 0;  // uiQuickOpenQtyType 2
  block[87] = 0, block[88] = 0, block[9] = 1;
  return block;
}

// Copies the two bytes out because the fields lie at odd offsets such as 11 and 15, where a direct
// 16-bit read would be misaligned. The caller keeps at + 2 within the string.
std::uint16_t U16At(const std::string& bytes, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

TEST_F(AutoOrderHotKeyPage, ADropDownWritesItsFieldAndTheFlagAndKeepsEveryOtherByte) {
  const std::vector<unsigned char> block = PatternBlock();
  GiveBlock(block);
  MakePage();
  // The block starts with quantity type 2, so selecting 1 is a real change and sends one block.
  page->Ui().openQty->SetCurSel(1);
  const std::vector<std::string> sent = Blocks();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 89u);
  EXPECT_EQ(U16At(sent[0], 15), 1);
  EXPECT_EQ(sent[0][13], 1);
  // Byte 13 is the flag, and 15 and 16 are the two bytes of the changed field; the other 86 must
  // come back as they were given.
  for (std::size_t i = 0; i < 89; ++i)
    if (i != 13 && i != 15 && i != 16) {
      EXPECT_EQ(static_cast<unsigned char>(sent[0][i]), block[i]) << i;
    }
  page->Ui().coverWay->SetCurSel(1);
  ASSERT_EQ(Blocks().size(), 2u);
  EXPECT_EQ(U16At(Blocks()[1], 11), 1);
  EXPECT_EQ(Blocks()[1][13], 1);
}

TEST_F(AutoOrderHotKeyPage, TheRatioClearBoxSetsItsByteFromAClick) {
  GiveBlock(PatternBlock());
  MakePage();
  // A whole click sent through the form, so the hit test and the box's own toggling are covered
  // along with the page's handler.
  vorntest::MouseMove(main, 20 + 390 + 8, 40 + 318 + 12);
  vorntest::MouseDown(main, 20 + 390 + 8, 40 + 318 + 12);
  vorntest::MouseUp(main, 20 + 390 + 8, 40 + 318 + 12);
  vorntest::RunUntilIdle();
  ASSERT_EQ(Blocks().size(), 1u);
  // Byte 88 went from 0 to 1, while 87 and 9, the bytes behind the other two check boxes, keep
  // their values.
  EXPECT_EQ(Blocks()[0][88], 1);
  EXPECT_EQ(Blocks()[0][87], 0);
  EXPECT_EQ(Blocks()[0][9], 1);
  EXPECT_EQ(page->Ui().clearRatioQty->GetChecked(), 1);
}

TEST_F(AutoOrderHotKeyPage, APushedBlockIsShownAndWrittenBackOnceWhileVisible) {
  std::vector<unsigned char> block = PatternBlock();
  block[87] = 1;
  GiveBlock(block);
  MakePage();
  page->Hide();
  vorntest::RunUntilIdle();
  // A hidden page still takes the pushed values into its controls; it just sends nothing back.
  page->ApplyFastKeyConfig(block.data());
  EXPECT_EQ(page->Ui().openQty->GetCurSel(), 2);
  EXPECT_EQ(page->Ui().cancelSameDirect->GetChecked(), 1);
  EXPECT_EQ(page->Ui().clearPosCancel->GetChecked(), 1);
  EXPECT_TRUE(Blocks().empty());  // hidden: nothing written
  page->Ui().openQty->SetCurSel(0);
  EXPECT_TRUE(Blocks().empty());

  page->Show();
  vorntest::RunUntilIdle();
  // The pushed block has its flag byte at 0, so the visible page writes it back once with the flag
  // set to 1.
  page->ApplyFastKeyConfig(block.data());
  ASSERT_EQ(Blocks().size(), 1u);
  const std::string written = Blocks()[0];
  EXPECT_EQ(written[13], 1);
  // The selection of 0 made while hidden is gone: the second push put the block's own 2 back.
  EXPECT_EQ(U16At(written, 15), 2);
  // ClientLink now holds and pushes what was written: nothing further.
  GiveBlock(std::vector<unsigned char>(written.begin(), written.end()));
  page->ApplyFastKeyConfig(written.data());
  EXPECT_EQ(Blocks().size(), 1u);

  std::vector<unsigned char> odd(written.begin(), written.end());
  odd[11] = 5;  // uiQuickCoverWay outside its two choices
  // Set to 1 first, so the check below can tell a kept selection from one reset to 0.
  page->Ui().coverWay->SetCurSel(1);
  page->ApplyFastKeyConfig(odd.data());
  EXPECT_EQ(page->Ui().coverWay->GetCurSel(), 1);
}

TEST_F(AutoOrderHotKeyPage, WithoutAKnownBlockNothingIsWritten) {
  // No GiveBlock before this, so the page has no block to change and must not make one up from its
  // controls.
  MakePage();
  page->Ui().openQty->SetCurSel(1);
  page->OnCtrlClick(page->Ui().cancelSameDirect);
  EXPECT_TRUE(Blocks().empty());
}

TEST_F(AutoOrderHotKeyPage, TheSlotHandsThePageItsListenerAndRights) {
  WriteSettings("iOpenClose=80\r\n");
  // Built without MakePage: the stored open-close key is known before a listener is set.
  autoorder::ChurningHotKeyWindow window;
  EXPECT_EQ(window.OpenCloseKey(), 80);
  window.SetFastOrder(&fast);
  window.EnablePage(false);
  EXPECT_EQ(window.Churning()->GetEnabled(), 0);
  window.EnablePage(true);
  EXPECT_NE(window.Churning()->GetEnabled(), 0);
  // Index and key code convert both ways, and the pair 62 and 110 must agree in each direction.
  EXPECT_EQ(window.KeyCodeOfIndex(62), 110);
  EXPECT_EQ(window.IndexOfKeyCode(110), 62);
  std::set<std::wstring> used;
  window.CollectUsedKeyNames(used);
  // Only iOpenClose is bound, so rows without a key add no name to the set.
  EXPECT_EQ(used, (std::set<std::wstring>{L"P"}));
}

}  // namespace fastorder_test
