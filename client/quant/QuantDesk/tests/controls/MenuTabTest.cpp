// The pop-up menu in list mode (keyboard scrolling within its bounds) and
// menu mode (two columns wide, only the first ten rows drawn and chosen),
// and the tab strip's selection, notification and turned texts.
#include "Globals.h"
#include "PanelFixture.h"
#include "QMenuForm.h"
#include "QTabCtrl.h"

namespace qdtest {
namespace {

// Keeps the id of each chosen item, not its pointer, so the record can still be read after the
// menu has closed.
struct MenuRecord final : quantdesk::QMenuSpi {
  std::vector<int> chosen;
  int closes = 0;
  void OnMenuItem(quantdesk::QMenuItem* item) override { chosen.push_back(item->id); }
  void OnMenuClose() override { ++closes; }
};

// Each entry pairs the control's id with the tab's, in the order the strip told them.
struct TabRecord final : quantdesk::ITabSpi {
  std::vector<std::pair<int, int>> selected;
  void OnTabSelect(int control, int tab) override { selected.emplace_back(control, tab); }
};

// Counts draws on their way to the real strip, so that a test can tell a redraw from none where
// the picture would look the same.
class CountingTabs final : public quantdesk::QTabCtrl {
 public:
  using QTabCtrl::QTabCtrl;
  int draws = 0;

 protected:
  void OnDraw(void* target, char full) override {
    ++draws;
    QTabCtrl::OnDraw(target, full);
  }
};

class MenuTabTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
  }
};

TEST_F(MenuTabTest, AListModeMenuScrollsByKeysWithinItsItems) {
  MenuRecord record;
  // The test doesn't delete the menu: the form closes itself once an item is chosen or a press
  // ends it, and the pointer must not be used after that.
  auto* menu = new quantdesk::QMenuForm(form_, &record);
  quantdesk::QMenuCtrl* list = menu->List();
  list->menuMode = false;
  list->itemWidth = 120;
  // In list mode this is the height of the whole visible list: 250 at 25 a row shows ten of the
  // thirty items.
  list->itemHeight = 250;
  for (int i = 0; i < 30; ++i) menu->AddItem(i, (L"IF25" + std::to_wstring(i)).c_str(), nullptr);
  menu->Popup(200, 200);
  vorntest::RunUntilIdle();
  EXPECT_FLOAT_EQ(list->thumbPos, 1);
  // The thumb takes the visible share of the track: 250 of 750 pixels of rows, so about 83.3 of
  // 250.
  EXPECT_NEAR(list->thumbLength, 250.0f * 250.0f / 750.0f, 0.01);
  for (int k = 1; k <= 29; ++k) {
    list->OnKey(0x28);
    EXPECT_EQ(list->selected, k);
    // Scrolling starts once selected + first visible reaches ten, and stops at n - 10.
    const int expected = k < 10 ? 0 : std::min(k - 9, 20);
    // Nine downs still leave item 9 on the tenth visible row, so nothing scrolls; the tenth gives
    // 1, and the 29th gives 20, with items 20 to 29 in view.
    EXPECT_EQ(list->firstVisible, expected) << "after " << k << " downs";
    EXPECT_LE(list->firstVisible, 20);
  }
  list->OnKey(0x28);  // at the last item: nothing more
  EXPECT_EQ(list->selected, 29);
  EXPECT_EQ(list->firstVisible, 20);
  // 20 of 30 items lie above the view, so the thumb starts at about 167.7; with its length of 83.3
  // it ends at 251, the end of the track after the 1 pixel offset.
  EXPECT_FLOAT_EQ(list->thumbPos, 20.0f / 30.0f * 250.0f + 1);
  vorntest::TextRunsOfFullDraw(menu);
  // The picture is saved only when the environment names a folder for it; the checks don't depend
  // on it.
  if (const char* dir = std::getenv("QUANTDESK_SHOTS")) vorntest::BackBuffer(menu)->SavePng(std::string(dir) + "/menu-list.png");
  list->OnKey(0x0D);
  // Ids were given equal to the indexes, so 29 is the last item, the one selected by the keys.
  EXPECT_EQ(record.chosen, std::vector<int>{29});
  EXPECT_EQ(record.closes, 1);
  vorntest::RunUntilIdle();  // the menu form closes itself
}

TEST_F(MenuTabTest, AMenuModePopupOfTwelveShowsAndTakesOnlyItsFirstTen) {
  MenuRecord record;
  auto* menu = new quantdesk::QMenuForm(form_, &record);
  for (int i = 0; i < 12; ++i) menu->AddItem(100 + i, (L"Item " + std::to_wstring(i)).c_str(), nullptr);
  menu->Popup(100, 100);
  vorntest::RunUntilIdle();
  unsigned w = 0, h = 0;
  menu->GetSize(w, h);
  // Two columns of 134 and ten rows of 25, each with 2 more for the border: 270 by 252.
  EXPECT_EQ(w, 2u * 134u + 2u);
  EXPECT_EQ(h, 10u * 25u + 2u);
  // Ten items fill a column from the top, so item 11 is the second one of column two: x 1 + 134
  // and y 1 + 25. It has a place although it is not drawn.
  EXPECT_FLOAT_EQ(menu->List()->items[11]->x, 135);
  EXPECT_FLOAT_EQ(menu->List()->items[11]->y, 26);
  const auto runs = vorntest::TextRunsOfFullDraw(menu);
  int drawn = 0;
  for (const auto& run : runs)
    if (run.text.rfind(L"Item ", 0) == 0) ++drawn;
  EXPECT_EQ(drawn, 10);
  if (const char* dir = std::getenv("QUANTDESK_SHOTS")) vorntest::BackBuffer(menu)->SavePng(std::string(dir) + "/menu-columns.png");
  // A press where item 11 stands in the second column chooses nothing and
  // ends the menu.
  vorntest::MouseDown(menu, 134 + 40, 25 + 12);
  vorntest::RunUntilIdle();
  // The press at (174, 37) lies inside the cell of item 11, yet only the closing is told.
  EXPECT_TRUE(record.chosen.empty());
  EXPECT_EQ(record.closes, 1);
}

TEST_F(MenuTabTest, TheSelectedTabPressedAgainChangesNothingButSelectTab0Always) {
  TabRecord record;
  auto* tabs = new CountingTabs(90, 30, 5, false, false);
  tabs->spi = &record;
  tabs->AddTab(0, L"Logs");
  tabs->AddTab(1, L"Trades");
  tabs->AddTab(2, L"Parameters");
  tabs->SetPos(10, 10);
  tabs->SetSize(270, 30);
  form_->AddInline(tabs);
  vorntest::RunUntilIdle();
  // The first tab added is selected by itself, without a word to the spi.
  EXPECT_TRUE(tabs->Tabs()[0]->selected);
  // This first click takes in any redraw that the pointer's arrival causes; the count is read
  // after it, so the second click is measured alone.
  vorntest::MouseDown(form_, 10 + 45, 25);  // tab 0, already selected
  vorntest::MouseUp(form_, 10 + 45, 25);
  vorntest::RunUntilIdle();
  const int drawsBefore = tabs->draws;
  vorntest::MouseDown(form_, 10 + 45, 25);
  vorntest::MouseUp(form_, 10 + 45, 25);
  vorntest::RunUntilIdle();
  EXPECT_TRUE(record.selected.empty());
  EXPECT_EQ(tabs->draws, drawsBefore);
  // Tabs are 90 wide from x 10, so 145 is the middle of tab 1, which runs from 100 to 190.
  vorntest::MouseDown(form_, 10 + 90 + 45, 25);
  vorntest::MouseUp(form_, 10 + 90 + 45, 25);
  vorntest::RunUntilIdle();
  EXPECT_EQ(record.selected, (std::vector<std::pair<int, int>>{{5, 1}}));
  EXPECT_EQ(tabs->CurrentTab(), 1);
  EXPECT_FALSE(tabs->Tabs()[0]->selected);
  EXPECT_TRUE(tabs->Tabs()[1]->selected);
  tabs->SelectTab0();
  const int afterFirst = tabs->draws;
  tabs->SelectTab0();  // tab 0 is current already: told and drawn again
  // One from the click on tab 1 and one from each SelectTab0, the repeated call included.
  EXPECT_EQ(record.selected.size(), 3u);
  EXPECT_EQ(record.selected.back(), std::make_pair(5, 0));
  // No idle run lies between the two counts, so SelectTab0 draws before it returns.
  EXPECT_GT(tabs->draws, afterFirst);
  EXPECT_EQ(vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(form_)), "");
  Shot("tabs");
  form_->DelInline(tabs);
  delete tabs;
}

TEST_F(MenuTabTest, AVerticalTextStripTurnsItsTextsOnlyOutsideChinese) {
  quantdesk::Globals().lang = &lang_;
  // Stands in for an English installation: it answers type 2 and fetches every text as type 2
  // whatever the caller asks, while the rest goes to the wrapped pack, which must outlive it.
  struct English final : ::ILangPack {
    ::ILangPack* texts;
    explicit English(::ILangPack* t) : texts(t) {}
    bool SetModule(const wchar_t* s) override { return texts->SetModule(s); }
    int GetLangId() override { return 1033; }
    int GetLangType() override { return 2; }
    const wchar_t* GetLangName() override { return L"ENU"; }
    const wchar_t* GetString(int id, int) override { return texts->GetString(id, 2); }
    int LangIdToType(int id) override { return texts->LangIdToType(id); }
    int LangTypeToId(int type) override { return texts->LangTypeToId(type); }
  } english(&lang_);
  // Each row after the first changes one thing from the row before: English turns the text, and
  // icons in its place stop the turning.
  const struct {
    const char* name;
    ::ILangPack* lang;
    bool icons, rotated;
  } cases[] = {{"simplified text", &lang_, false, false},
               {"English text", &english, false, true},
               {"English icons", &english, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the strip is built, so it counts whether the constructor or RotatesText reads it.
    quantdesk::Globals().lang = c.lang;
    quantdesk::QTabCtrl tabs(30, 90, 1, true, c.icons);
    EXPECT_EQ(tabs.RotatesText(), c.rotated);
  }
  // Drawn: the English strip's text runs along the tab's height.
  quantdesk::Globals().lang = &english;
  auto* tabs = new quantdesk::QTabCtrl(30, 90, 1, true, false);
  tabs->AddTab(0, L"Logs");
  tabs->AddTab(1, L"Trades");
  tabs->SetPos(10, 10);
  tabs->SetSize(30, 180);
  form_->AddInline(tabs);
  vorntest::RunUntilIdle();
  vorntest::TextRunsOfFullDraw(form_);
  Shot("tabs-vertical");
  // Ink of "Trades" lies in a column narrower than the text is long.
  int inkTop = 1000, inkBottom = -1;
  // The second tab covers y 100 to 190 and the strip x 10 to 40; the scan stays a few pixels
  // inside, so that edges don't count as ink.
  for (int y = 103; y < 186; ++y)
    for (int x = 14; x < 36; ++x)
      if (!vorntest::ColorNear(vorntest::Pixel(form_, x, y), quantdesk::QuantColour(quantdesk::kSlotTabBack), 40)) {
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  // Taller than the strip is wide, so the word runs down the tab and not across it.
  EXPECT_GT(inkBottom - inkTop, 30);
  form_->DelInline(tabs);
  delete tabs;
  // The pack is a local of this test, so the global pointer must be cleared before it goes; the
  // strip is deleted first, while the pack is still there.
  quantdesk::Globals().lang = nullptr;
}

}  // namespace
}  // namespace qdtest
