// The spread grid on the ClientLink fake: its card and table views, where a
// press on a card lands, the cards' geometry and scroll range, the name
// splitter, the card linkage, deleting a spread with its question, and the
// server's add and delete notices reaching every open spread grid.
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "FakeAutoOrder.h"
#include "GridSkin.h"
#include "GridFrameRecorders.h"
#include "PlateManager.h"
#include "QMenuForm.h"
#include "QuotationControl.h"
#include "QuoteBoardFactory.h"
#include "SpreadGridControl.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::PlateInfo;
using quoteboard::SpreadGridControl;

// Gives a distinct code for each i: 0 is SPD|s|CU|2001|2002 and 7 is SPD|s|CU|2008|2009.
std::string SpreadTextOf(int i) { return "SPD|s|CU|" + std::to_string(2001 + i) + "|" + std::to_string(2002 + i); }

// The rows live in the PlateManager's SELFSPREAD plate, which all spread grids share, while grid_
// is just the one grid a test makes for itself. Tests that need several grids get them from the
// factory and leave grid_ null.
class SpreadGridTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The installation's icon font, for the strip's and the panels' glyphs.
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    frame_.emplace();
    UseRowHeight20();
    // The shared context keeps a pointer into this fixture's fake, so TearDown must reset it
    // before the fixture is destroyed.
    quoteboard::Context().autoOrder = autoOrder_.Api();
    spreads_ = quoteboard::PlateManager::Instance().AddPlate("SELFSPREAD", L"Spreads", "", false);
    ASSERT_TRUE(spreads_->IsSelfSpread);
    for (auto c : {GridColumn(124, 120), GridColumn(4, 80), GridColumn(17, 80)})
      spreads_->Columns[spreads_->ColumnCount++] = c;
  }
  // The grid goes first, then Pump delivers the remaining notices while the frame still exists,
  // and the context's pointer is cleared only after both are gone.
  void TearDown() override {
    if (frame_) frame_->grid = nullptr;  // a notice still queued finds no grid
    delete grid_;
    grid_ = nullptr;
    Pump();
    frame_.reset();
    quoteboard::Context().autoOrder = nullptr;
    BoardTest::TearDown();
  }
  // Numbering starts at 0 on each call, so a second call repeats the same codes; clear the rows
  // first, as the delete notice test does.
  void AddSpreads(int n) {
    for (int i = 0; i < n; ++i) {
      link_.AddSpreadDef(SpreadTextOf(i));
      quoteboard::PlateRow row{};
      std::snprintf(row.SpreadCode, sizeof(row.SpreadCode), "%s", SpreadTextOf(i).c_str());
      row.IsSpread = 1;
      row.Index = spreads_->Rows.size();
      spreads_->Rows.push_back(row);
    }
  }
  // The default height leaves 420 pixels for cards, and at 52 pixels a card that is room for 8.
  SpreadGridControl* MakeGrid(float width = 1000, float height = 446) {
    grid_ = quoteboard::GridControl::Make<SpreadGridControl>(&*frame_);
    frame_->grid = grid_;
    quoteboard::SetCtrlSize(grid_, width, height);
    grid_->SetPlate(spreads_, false);
    return grid_;
  }
  // Keeps the latest field request, as each one replaces the page's earlier set; empty if none was
  // made.
  std::vector<std::uint8_t> LastFields() {
    std::vector<std::uint8_t> fields;
    for (const auto& c : link_.PageCalls())
      if (c.op == "SetPageFields") fields = c.fields;
    return fields;
  }
  // A point inside card `card`'s slot, `below` pixels under its top.
  int CardY(int card, int below) { return 51 + 52 * card + below; }

  fakes::FakeAutoOrder autoOrder_;
  std::optional<FrameRecorder> frame_;  // made once the relay runs
  PlateInfo* spreads_ = nullptr;
  SpreadGridControl* grid_ = nullptr;
};

// The card view asks for a fixed set of ten fields whatever the plate's columns are, while the
// table asks for just the plate's three. With 20 spreads and room for 8 cards, row 3 is a valid
// top row, so the 0 found after the switch is a real reset.
TEST_F(SpreadGridTest, AFreshGridShowsCardsAndTheListItemSwitchesToTheTableAtTheTop) {
  AddSpreads(20);
  MakeGrid();
  EXPECT_EQ(grid_->displayMode(), 0);
  EXPECT_EQ(LastFields(), (std::vector<std::uint8_t>{124, 11, 16, 4, 5, 6, 17, 18, 19, 20}));
  grid_->ScrollToRow(3);
  grid_->RefreshRows(false);
  ASSERT_EQ(grid_->topRow(), 3);
  quoteboard::QMenuItem list;
  list.Id = 1;
  grid_->OnMenuItem(&list);
  EXPECT_EQ(grid_->displayMode(), 1);
  EXPECT_EQ(grid_->topRow(), 0);
  EXPECT_EQ(LastFields(), (std::vector<std::uint8_t>{124, 4, 17}));
  quoteboard::QMenuItem cards;
  cards.Id = 0;
  grid_->OnMenuItem(&cards);
  EXPECT_EQ(grid_->displayMode(), 0);
}

TEST_F(SpreadGridTest, TheViewPopUpNamesTheCardViewByATextOfItsOwn) {
  AddSpreads(1);
  MakeGrid();
  const D2D_RECT_F& button = grid_->modeButtonRect();
  grid_->OnMouseDown(MK_LBUTTON, static_cast<int>((button.left + button.right) / 2),
                     static_cast<int>((button.top + button.bottom) / 2));
  // The pop-up is there only after the queued messages have run.
  Pump();
  ASSERT_NE(grid_->modeMenu(), nullptr);
  auto* menu = const_cast<quoteboard::QMenuForm*>(grid_->modeMenu());
  const auto& items = menu->ctrl()->items();
  ASSERT_EQ(items.size(), 2u);
  // Text 66 is the book's "1 level" elsewhere in the plug-in.
  EXPECT_STREQ(items[0]->Text, quoteboard::Text(126));
  EXPECT_STRNE(items[0]->Text, quoteboard::Text(66));
  EXPECT_STREQ(items[1]->Text, quoteboard::Text(127));
  // The first item chosen, as the pop-up reports it, then closed: the
  // cards stay.
  grid_->OnMenuItem(items[0].get());
  menu->Close();
  Pump();
  EXPECT_EQ(grid_->modeMenu(), nullptr);
  EXPECT_EQ(grid_->displayMode(), 0);
}

// Slot 1 starts at y 51 + 52 = 103. Presses at 103 to 107 hit the gap above the card, and 108 is
// the first pixel that selects it.
TEST_F(SpreadGridTest, APressInTheFirstFivePixelsOfASlotSelectsNothing) {
  AddSpreads(3);
  MakeGrid();
  const int x = static_cast<int>(grid_->BlockLeft(1)) + 50;  // the detail block
  grid_->SetSelectedRow(-1);
  for (int below = 0; below < 5; ++below) {
    grid_->OnMouseDown(MK_LBUTTON, x, CardY(1, below));
    EXPECT_EQ(grid_->selectedRow(), -1) << below;
  }
  grid_->OnMouseDown(MK_LBUTTON, x, CardY(1, 5));
  EXPECT_EQ(grid_->selectedRow(), 1);
  EXPECT_EQ(grid_->selectedBlock(), 1);
  // Below the last card: nothing.
  grid_->OnMouseDown(MK_LBUTTON, x, CardY(3, 20));
  // y 51 + 3 * 52 + 20 = 227 lies in a fourth slot that has no card; the earlier selection is
  // kept, not cleared.
  EXPECT_EQ(grid_->selectedRow(), 1);
}

// The block's action runs on the press and the menu opens on the release, so the linkage has been
// sent for the clicked card by the time the menu appears.
TEST_F(SpreadGridTest, ARightClickRunsTheBlocksActionBeforeTheMenu) {
  AddSpreads(2);
  MakeGrid();
  const int bid = static_cast<int>(grid_->BlockLeft(2)) + 20;
  grid_->OnMouseDown(MK_RBUTTON, bid, CardY(1, 20));
  ASSERT_EQ(frame_->Named("LButtonDown").size(), 1u);
  // rfind with position 0 tests whether the text starts with this string; the values after it are
  // left open.
  EXPECT_EQ(frame_->Named("LButtonDown")[0].text.rfind("contractid=" + SpreadTextOf(1) + ";field=17;src=grid;", 0), 0u);
  EXPECT_EQ(grid_->menu(), nullptr);  // not yet
  grid_->OnMouseUp(MK_RBUTTON, bid, CardY(1, 20));
  ASSERT_NE(grid_->menu(), nullptr);
  EXPECT_GT(grid_->menu()->GetCount(), 0u);
  // The name block opens the spread's definition.
  grid_->OnMouseDown(MK_RBUTTON, static_cast<int>(grid_->BlockLeft(0)) + 10, CardY(0, 20));
  // The list holds this single call, so the right click on the bid block before it did not open
  // the definition.
  EXPECT_EQ(autoOrder_.Calls(), std::vector<std::string>{"ShowSpreadConfigWin 0 " + SpreadTextOf(0)});
}

// Six pixels left of the bid block is the space between two blocks. The press still selects the
// card, but as it names no block, block 2 stays selected and its action is sent again for the new
// card, with field 17.
TEST_F(SpreadGridTest, APressBesideTheBlocksKeepsTheBlockAndRepeatsItsAction) {
  AddSpreads(2);
  MakeGrid();
  grid_->OnMouseDown(MK_LBUTTON, static_cast<int>(grid_->BlockLeft(2)) + 20, CardY(0, 20));
  ASSERT_EQ(grid_->selectedBlock(), 2);
  // Between the detail and the bid block.
  grid_->OnMouseDown(MK_LBUTTON, static_cast<int>(grid_->BlockLeft(2)) - 6, CardY(1, 20));
  EXPECT_EQ(grid_->selectedRow(), 1);
  EXPECT_EQ(grid_->selectedBlock(), 2);
  const auto sent = frame_->Named("LButtonDown");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].text.find("contractid=" + SpreadTextOf(1) + ";field=17;"), std::string::npos);
}

TEST_F(SpreadGridTest, TheCardLinkageFillsOnlyThePressedBlocksValues) {
  AddSpreads(1);
  MakeGrid();
  grid_->OnMouseDown(MK_LBUTTON, static_cast<int>(grid_->BlockLeft(3)) + 20, CardY(0, 20));
  const auto sent = frame_->Named("LButtonDown");
  ASSERT_EQ(sent.size(), 1u);
  // No cell values yet: the ask's price is 0 formatted by ClientLink, its
  // volume "0"; the other blocks keep their defaults.
  EXPECT_EQ(sent[0].text, "contractid=" + SpreadTextOf(0) + ";field=19;src=grid;LastP=0.0;BidP=0.0;BidV=0;AskP=0;AskV=0;");
}

TEST_F(SpreadGridTest, TheScrollRangeAndTheDetailWidthFollowTheSize) {
  AddSpreads(100);
  MakeGrid(1000, 446);  // usable 420: room for 8 cards
  EXPECT_EQ(grid_->SelfRows().size(), 8u);
  // The first 92 of 100 cards can scroll off, as 8 fit: 92 * 52 + 420 = 5204. Less the visible
  // 420, the furthest position is 4784, which puts card 92 on top and card 99 last.
  EXPECT_EQ(grid_->verticalBar().total(), 92.0f * 52 + 420);
  EXPECT_EQ(grid_->verticalBar().visible(), 420.0f);
  struct Case {
    float width;
    // At 1000 the other parts take 354 pixels. The same sum would give 1646 at 2000 and a negative
    // width at 300, so the 866 and 250 expected there are the block's limits.
    int detail;
  } cases[] = {{1000, 646}, {2000, 866}, {300, 250}};
  for (const Case& c : cases) {
    quoteboard::SetCtrlSize(grid_, c.width, 446);
    EXPECT_EQ(grid_->detailBlockWidth(), c.detail) << c.width;
  }
}

// A move that would leave the range is ignored rather than clamped: 47 leaves the width at 78 and
// 579 leaves it at 48. Both limits themselves are accepted.
TEST_F(SpreadGridTest, TheNameSplitterRefusesWidthsOutside48To578) {
  AddSpreads(1);
  MakeGrid();
  const int y = 40;  // inside the card header
  // The splitter sits 20 pixels right of the name width, here at 98, and each pixel of movement
  // changes the width by one.
  int x = 78 + 20;
  grid_->OnMouseDown(MK_LBUTTON, x, y);
  grid_->OnMouseMove(MK_LBUTTON, x - 31, y);  // 47
  EXPECT_EQ(grid_->nameBlockWidth(), 78);
  grid_->OnMouseMove(MK_LBUTTON, x - 30, y);  // 48
  EXPECT_EQ(grid_->nameBlockWidth(), 48);
  // The splitter now stands at 68 for width 48, so x + 530 stands for width 578.
  x -= 30;
  grid_->OnMouseMove(MK_LBUTTON, x + 531, y);  // 579
  EXPECT_EQ(grid_->nameBlockWidth(), 48);
  grid_->OnMouseMove(MK_LBUTTON, x + 530, y);  // 578
  EXPECT_EQ(grid_->nameBlockWidth(), 578);
  // Each of the two accepted widths saves the layout during the drag, before the button is
  // released.
  EXPECT_GE(frame_->spi.Count("SaveLayout"), 2);
  grid_->OnMouseUp(MK_LBUTTON, x + 530, y);
  int width = 0;
  EXPECT_TRUE(grid_->GetNameBlockWidth(&width));
  EXPECT_EQ(width, 578);
}

// Traced over the rows 0, 1, 2: the closed box changes nothing, the second button removes 1, and
// the first button then removes 0 and sends the server request, leaving 2. The answer has to be
// scripted before each call, because the question is answered within it.
TEST_F(SpreadGridTest, DeletingASpreadAsksAndTheFirstButtonDeletesItOnTheServer) {
  AddSpreads(3);
  MakeGrid();
  grid_->SetSelectedRow(1);
  panels_.ScriptBoxAnswer(4);  // closed: nothing changes
  grid_->DeleteSelectedContract();
  EXPECT_EQ(spreads_->Rows.size(), 3u);
  panels_.ScriptBoxAnswer(1);  // second button: the row goes, the definition stays
  grid_->DeleteSelectedContract();
  EXPECT_EQ(spreads_->Rows.size(), 2u);
  panels_.ScriptBoxAnswer(0);
  grid_->SetSelectedRow(0);
  grid_->DeleteSelectedContract();
  ASSERT_EQ(spreads_->Rows.size(), 1u);
  EXPECT_STREQ(spreads_->Rows[0].SpreadCode, SpreadTextOf(2).c_str());
  std::vector<std::string> deleted;
  for (const auto& c : link_.PageCalls())
    if (c.op == "SpreadConfigDel") deleted.push_back(c.items.at(0));
  // Just one request went out, so the second button's removal of spread 1 stayed local.
  EXPECT_EQ(deleted, std::vector<std::string>{SpreadTextOf(0)});
  EXPECT_EQ(ReadFile(ConfigFile("PlateRow.SELFSPREAD.pri")), "\"" + SpreadTextOf(2) + "\"\r\n");
  // The server's answer later removes nothing more.
  char key[101] = {};
  std::snprintf(key, sizeof(key), "%s", SpreadTextOf(0).c_str());
  // The row was already taken out when the button was pressed, so the notice for the same code
  // must find nothing to remove and must not touch spread 2.
  link_.PushSpreadConfig(key, 'd', 0);
  Pump();
  EXPECT_EQ(spreads_->Rows.size(), 1u);
}

// For a delete notice the result code is not looked at: a nonzero one still removes the row. An
// add notice is different and counts only with the result 0.
TEST_F(SpreadGridTest, ADeleteNoticeRemovesTheRowsWhateverItsResult) {
  AddSpreads(2);
  MakeGrid();
  char key[101] = {};
  std::snprintf(key, sizeof(key), "%s", SpreadTextOf(1).c_str());
  link_.PushSpreadConfig(key, 'd', 950001);
  Pump();
  ASSERT_EQ(spreads_->Rows.size(), 1u);
  EXPECT_STREQ(spreads_->Rows[0].SpreadCode, SpreadTextOf(0).c_str());
  // An add notice goes to the facade; one with an error does not.
  char config[749] = {};
  // The code occupies the first 101 bytes of the record, terminator included; the rest stays zero.
  std::snprintf(config, 101, "%s", SpreadTextOf(5).c_str());
  link_.PushSpreadConfig(config, 'a', 1);
  link_.PushSpreadConfig(config, 'a', 0);
  Pump();
  // Exactly one entry: the notice with result 1 was dropped and the one with 0 was passed on.
  EXPECT_EQ(frame_->spreadsAdded, std::vector<std::string>{SpreadTextOf(5)});
}

// Notices are posted and handled later, so a grid can be deleted while one is on its way. The
// counts are taken before the grid exists, because other parts may be registered too, and must be
// the same again once it is gone.
TEST_F(SpreadGridTest, TeardownLeavesBothRegistrationsAndDropsPendingNotices) {
  AddSpreads(1);
  const std::size_t quote = link_.Registered(korvane::kSpiQuoteDataCenter).size();
  const std::size_t config = link_.Registered(korvane::kSpiConfig).size();
  MakeGrid();
  EXPECT_EQ(link_.Registered(korvane::kSpiConfig).size(), config + 1);
  char key[101] = {};
  std::snprintf(key, sizeof(key), "%s", SpreadTextOf(0).c_str());
  link_.PushSpreadConfig(key, 'd', 0);  // posted, not yet delivered
  delete grid_;
  grid_ = nullptr;
  EXPECT_EQ(link_.Registered(korvane::kSpiConfig).size(), config);
  EXPECT_EQ(link_.Registered(korvane::kSpiQuoteDataCenter).size(), quote);
  Pump();  // the notice finds no receiver
  // The spread's row is still there, so the pending delete was dropped and not carried out on the
  // shared plate.
  EXPECT_EQ(spreads_->Rows.size(), 1u);
}

// Both grids hear the same notice. The first adds the row to the shared plate; the second must
// find it there and add no duplicate, yet still refresh its own page.
TEST_F(SpreadGridTest, AnAddedSpreadShowsInEveryOpenSpreadGrid) {
  AddSpreads(1);
  quoteboard::QuoteBoardFactory factory;
  korvane::QGridCtrlApi* first = factory.CreateGridCtrl();
  korvane::QGridCtrlApi* second = factory.CreateGridCtrl();
  for (auto* facade : {first, second}) {
    facade->SetRect(0, 0, 1000, 446);
    facade->PlateCommand(9, "", "");
  }
  // The facade is cast to its implementation to reach the grid; the dynamic cast gives null if the
  // command opened another kind of grid, which the asserts catch.
  auto* a = dynamic_cast<SpreadGridControl*>(static_cast<quoteboard::QuotationControl*>(first)->grid());
  auto* b = dynamic_cast<SpreadGridControl*>(static_cast<quoteboard::QuotationControl*>(second)->grid());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  link_.AddSpreadDef(SpreadTextOf(7));
  char config[749] = {};
  std::snprintf(config, 101, "%s", SpreadTextOf(7).c_str());
  link_.PushSpreadConfig(config, 'a', 0);
  Pump();
  ASSERT_EQ(spreads_->Rows.size(), 2u);  // one row, however many grids heard it
  for (auto* grid : {a, b}) {
    const auto rows = grid->SelfRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].spreadText, SpreadTextOf(7));
  }
  // A facade from CreateGridCtrl is ended by deleting its control; the facade is not freed
  // separately.
  delete first->GetCtrl();
  delete second->GetCtrl();
  Pump();
}

// The grids share one plate: the first grid to hear the notice takes the
// rows out of it, the others must still drop them from their pages, also
// when the plate is left empty.
TEST_F(SpreadGridTest, ADeleteNoticeLeavesEveryOpenSpreadGrid) {
  // One spread leaves the plate empty after the notice, three leave two rows; the empty case needs
  // its own check that the pages are cleared as well.
  for (const int spreads : {1, 3}) {
    // The plate outlives each round, and AddSpreads starts again at code 0, so rows left over
    // would become duplicates.
    spreads_->Rows.clear();
    AddSpreads(spreads);
    quoteboard::QuoteBoardFactory factory;
    korvane::QGridCtrlApi* first = factory.CreateGridCtrl();
    korvane::QGridCtrlApi* second = factory.CreateGridCtrl();
    std::vector<SpreadGridControl*> grids;
    for (auto* facade : {first, second}) {
      facade->SetRect(0, 0, 1000, 446);
      facade->PlateCommand(9, "", "");
      grids.push_back(dynamic_cast<SpreadGridControl*>(static_cast<quoteboard::QuotationControl*>(facade)->grid()));
      ASSERT_NE(grids.back(), nullptr);
      ASSERT_EQ(grids.back()->SelfRows().size(), static_cast<std::size_t>(spreads));
    }
    char key[101] = {};
    std::snprintf(key, sizeof(key), "%s", SpreadTextOf(0).c_str());
    link_.PushSpreadConfig(key, 'd', 0);
    Pump();
    EXPECT_EQ(spreads_->Rows.size(), static_cast<std::size_t>(spreads - 1)) << spreads;
    for (SpreadGridControl* grid : grids) {
      const auto rows = grid->SelfRows();
      EXPECT_EQ(rows.size(), static_cast<std::size_t>(spreads - 1)) << spreads;
      for (const auto& row : rows) EXPECT_NE(row.spreadText, SpreadTextOf(0)) << spreads;
    }
    // Grids left from the first round would still receive the second round's notice and change the
    // shared plate.
    delete first->GetCtrl();
    delete second->GetCtrl();
    Pump();
  }
}

TEST_F(SpreadGridTest, CardsArePaintedWithTheirNameDetailBidAndAskBlocks) {
  AddSpreads(3);
  link_.SetSpreadName(SpreadTextOf(0), "CU spread", 1);
  MakeGrid(1000, 300);
  VLForm* form = new VLForm(nullptr);
  form->SetSize(1000, 300);
  form->AddInline(grid_);
  form->Show();
  Pump();
  // Selects card 0, while the pixels are read from card 1, so the selection's colours cannot
  // disturb the comparison.
  grid_->OnMouseDown(MK_LBUTTON, static_cast<int>(grid_->BlockLeft(2)) + 20, CardY(0, 20));
  grid_->Redraw();
  Pump();
  auto* buffer = vorntest::BackBuffer(form);
  const quoteboard::PanelSkin skin = quoteboard::CurrentPanelSkin();
  const int middle = CardY(1, 28);
  // The mask drops the top byte of the pixel, leaving the three colour bytes to compare with the
  // skin.
  EXPECT_EQ(buffer->ReadPixel(static_cast<int>(grid_->BlockLeft(2)) + 3, middle) & 0xFFFFFF, skin.bidBack);
  EXPECT_EQ(buffer->ReadPixel(static_cast<int>(grid_->BlockLeft(3)) + 107, middle) & 0xFFFFFF, skin.askBack);
  EXPECT_EQ(buffer->ReadPixel(static_cast<int>(grid_->BlockLeft(1)) + 3, middle) & 0xFFFFFF, skin.panelBack);
  EXPECT_EQ(buffer->ReadPixel(5, 12) & 0xFFFFFF, skin.panelBack);  // the tool strip
  buffer->SavePng(vorntest::InstallDir() + "/quoteboard-spread-cards.png");
  if (HasFailure()) buffer->SavePng(vorntest::InstallDir() + "/spread-grid-failed.png");
  quoteboard::QMenuItem list;
  list.Id = 1;
  grid_->OnMenuItem(&list);
  Pump();
  // The buffer is fetched again after the view change instead of reusing the earlier pointer.
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/quoteboard-spread-list.png");
  // Takes the grid out of the form before the form closes, since TearDown still has to delete it.
  form->DelInline(grid_);
  form->Close();
  Pump();
}

}  // namespace
}  // namespace boardtest
