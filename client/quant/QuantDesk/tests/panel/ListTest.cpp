// The strategy list over the store: the tree's shape after a rebuild, the
// double click, the context menu's items and states, reordering by drag and
// drop, clicks that must not change the current strategy, the commands
// (moves past the 21st partition among them) and a theme change drawn.
#include "PanelFixture.h"

namespace qdtest {
namespace {

using quantdesk::StrategyEntry;
using quantdesk::StrategyListCtrl;

// Drives the strategy list through its own handlers and checks that store, tree, config file and
// QuantLink calls agree afterwards. Tests fill manager_ with entries, open the panel so that the
// tree is built from them, then send clicks, drags or menu commands to a row found by its text.
// Questions are recorded in asked_ and answered from answer_, and calls to QuantLink are read from
// quant_. Rows shift when nodes move, so they are looked up again for each action.
class ListTest : public PanelTest {
 protected:
  StrategyListCtrl* List() { return panel_->List(); }
  void DblClick(int row) { List()->OnNodeDblClick(nullptr, 1, 60, RowY(List(), row)); }
  void Click(int row, unsigned short keys = 1) { List()->OnNodeClick(nullptr, keys, 60, RowY(List(), row)); }
  std::wstring Part(int n) { return Default(n); }
  int MenuIndexOf(VCMenu& menu, unsigned id) { return menu.GetMenuInd(id); }
  std::vector<unsigned> MenuIds(VCMenu& menu) {
    std::vector<unsigned> ids;
    // A separator is listed as ~0u, so a comparison covers the grouping as well as the ids.
    for (unsigned i = 0; i < menu.GetCount(); ++i) ids.push_back(menu.IsSeparator(int(i)) ? ~0u : menu.GetMenuId(int(i)));
    return ids;
  }
};

TEST_F(ListTest, RebuildExpandsOnlyPartitionsWithStrategies) {
  manager_.ApplyLoadedConfig(nullptr);
  Add(Part(1), L"Alpha", false);
  OpenPanel(1200, 700, false);
  auto* root = List()->Tree()->GetRootNode();
  ASSERT_EQ(root->GetChildCount(), 3u);
  EXPECT_TRUE(root->IsExpanded());
  EXPECT_FALSE(root->GetChild(0)->IsExpanded());
  EXPECT_TRUE(root->GetChild(1)->IsExpanded());
  EXPECT_FALSE(root->GetChild(2)->IsExpanded());
  // ViewTexts shows the rows in view: Alpha appears under its expanded partition, and the empty
  // partitions are one row each.
  EXPECT_EQ(ViewTexts(), (std::vector<std::wstring>{Part(0), Part(1), L"Alpha", Part(2)}));
  Shot("list-rebuilt");
  // No text of the drawn panel is cut.
  EXPECT_EQ(vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(form_)), "");
}

TEST_F(ListTest, DoubleClickStartsStoppedAndFailedAndAsksBeforeStopping) {
  manager_.ApplyLoadedConfig(nullptr);
  StrategyEntry* stopped = Add(Part(0), L"Stopped", false);
  StrategyEntry* failed = Add(Part(0), L"Failed", true);
  StrategyEntry* running = Add(Part(0), L"Running", true);
  OpenPanel(1200, 700, false);
  // The entry was added as running; its state is set by hand to '3', failed, without an event from
  // QuantLink.
  failed->state = '3';
  const int creates = quant_.Calls("CreateStrategy");
  DblClick(RowOf(L"Stopped"));
  DblClick(RowOf(L"Failed"));
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(stopped->state, '0');
  EXPECT_EQ(failed->state, '0');
  // Both the stopped and the failed entry go through CreateStrategy and end in state '0', running,
  // without a question.
  EXPECT_EQ(quant_.Calls("CreateStrategy"), creates + 2);
  answer_ = 1;  // Cancel
  DblClick(RowOf(L"Running"));
  // Question 295 has been asked once, and the cancel leaves the strategy running. The second
  // double click is answered with 0 and sends 'P' to QuantLink.
  EXPECT_EQ(asked_, (std::vector<int>{295}));
  EXPECT_EQ(running->state, '0');
  answer_ = 0;
  quant_.ClearJournal();
  DblClick(RowOf(L"Running"));
  EXPECT_EQ(running->state, '2');
  ASSERT_FALSE(quant_.Journal().empty());
  EXPECT_EQ(quant_.Journal().back().letter, 'P');
  EXPECT_EQ(quant_.Journal().back().id, running->id);
  Shot("list-states");
}

TEST_F(ListTest, TheMenuFollowsTheNodeAndItsState) {
  manager_.ApplyLoadedConfig(nullptr);
  StrategyEntry* e = Add(Part(0), L"Alpha", false);
  OpenPanel(1200, 700, false);
  VCMenu& menu = List()->Menu();
  List()->PrepareMenu(0);
  EXPECT_EQ(MenuIds(menu), (std::vector<unsigned>{0, 9, 10, ~0u, 1, 5, 4}));
  struct Case {
    char state;
    unsigned first;
    // Running ('0') and failed ('3') share the first item, 2, while stopped ('2') has 3. Item 40
    // is enabled unless the strategy runs; item 7, the move submenu, is enabled only when it is
    // stopped.
    bool settings, move;
  } cases[] = {{'0', 2, false, false}, {'2', 3, true, true}, {'3', 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    e->state = c.state;
    List()->PrepareMenu(RowOf(L"Alpha"));
    ASSERT_EQ(menu.GetCount(), 10u);
    EXPECT_EQ(menu.GetMenuId(0), c.first);
    EXPECT_EQ(menu.GetEnabled(MenuIndexOf(menu, 40)), c.settings);
    EXPECT_EQ(menu.GetEnabled(MenuIndexOf(menu, 7)), c.move);
    VCMenu* move = menu.GetSubMenu(MenuIndexOf(menu, 7));
    ASSERT_NE(move, nullptr);
    // The move items are numbered from 11 in partition order, so three partitions give 11 to 13,
    // the strategy's own one included.
    EXPECT_EQ(MenuIds(*move), (std::vector<unsigned>{11, 12, 13}));
    EXPECT_EQ(MenuIds(*menu.GetSubMenu(MenuIndexOf(menu, 32))), (std::vector<unsigned>{34, 35, 36}));
    EXPECT_EQ(MenuIds(*menu.GetSubMenu(MenuIndexOf(menu, 33))), (std::vector<unsigned>{37, 38, 39}));
  }
  wchar_t text[64] = {};
  menu.GetMenuName(MenuIndexOf(menu, 40), text, 64);
  EXPECT_EQ(std::wstring(text), manager_.Text(26));
}

TEST_F(ListTest, DropsReorderOnlyWithinThePartition) {
  manager_.ApplyLoadedConfig(nullptr);
  for (const wchar_t* n : {L"A", L"B", L"C"}) Add(Part(0), n, false);
  Add(Part(1), L"X", false);
  OpenPanel(1200, 700, false);
  // Plays one whole drag by calling the three handlers in turn. accept starts at 0, so the 1 must
  // come from OnDragBegin; after the end the drop row has to be back at -1, whether or not
  // anything moved.
  auto drag = [&](const std::wstring& from, int toRow) {
    char accept = 0;
    List()->OnDragBegin(nullptr, 0, 0, 60, RowY(List(), RowOf(from)), accept);
    EXPECT_EQ(accept, 1);
    List()->OnDragOver(nullptr, 60, RowY(List(), toRow));
    List()->OnDragEnd(nullptr, 60, RowY(List(), toRow));
    EXPECT_EQ(List()->DropRow(), -1);
  };
  const std::vector<std::wstring> before{L"A", L"B", L"C"};
  drag(L"C", RowOf(L"X"));  // another partition's strategy
  drag(L"C", RowOf(Part(0)));  // a partition row
  drag(L"C", RowOf(L"C"));  // itself
  EXPECT_EQ(Names(Part(0)), before);
  EXPECT_EQ(Names(Part(1)), (std::vector<std::wstring>{L"X"}));
  // Dropping on a strategy of the same partition puts the dragged one in front of it: A, B, C
  // becomes C, A, B.
  drag(L"C", RowOf(L"A"));  // the first strategy
  EXPECT_EQ(Names(Part(0)), (std::vector<std::wstring>{L"C", L"A", L"B"}));
  EXPECT_EQ(ViewTexts(), (std::vector<std::wstring>{Part(0), L"C", L"A", L"B", Part(1), L"X", Part(2)}));
  EXPECT_NE(FileText().find("\"C\""), std::string::npos);
}

TEST_F(ListTest, ClickingAStoppedStrategyOfTheCurrentPartitionKeepsTheCurrentOne) {
  manager_.ApplyLoadedConfig(nullptr);
  Add(Part(0), L"Run", true);
  Add(Part(0), L"Idle", false);
  OpenPanel(1200, 700, false);
  Click(RowOf(L"Run"));
  ASSERT_EQ(manager_.SelectedName(), L"Run");
  const std::uint32_t id = manager_.SelectedId();
  // The click goes to a stopped strategy, so name and id must both stay those of the running one
  // selected before.
  Click(RowOf(L"Idle"));
  EXPECT_EQ(manager_.SelectedName(), L"Run");
  EXPECT_EQ(manager_.SelectedId(), id);
  EXPECT_EQ(manager_.CurrentPartition(), Part(0));
}

TEST_F(ListTest, ADefaultPartitionIsNotDeleted) {
  OpenPanel();
  Command(RowOf(Part(1)), quantdesk::kCmdDeletePartition);
  // Both questions, 161 and 162, are asked before the partition turns out to be kept.
  EXPECT_EQ(asked_, (std::vector<int>{161, 162}));
  EXPECT_EQ(manager_.Partitions().size(), 3u);
  EXPECT_EQ(RowOf(Part(1)), 1);
}

TEST_F(ListTest, MovesPastTheTwentyFirstPartitionKeepTheirOwnIds) {
  manager_.ApplyLoadedConfig(nullptr);
  // Twenty names, P4 to P23, join the three defaults, which makes 23 partitions with indices 0 to
  // 22.
  for (int i = 3; i < 23; ++i) manager_.AddPartition(L"P" + std::to_wstring(i + 1));
  StrategyEntry* e = Add(Part(0), L"Alpha", false);
  OpenPanel(1200, 700, false);
  List()->PrepareMenu(RowOf(L"Alpha"));
  VCMenu* move = List()->Menu().GetSubMenu(List()->Menu().GetMenuInd(7u));
  ASSERT_EQ(move->GetCount(), 23u);
  // Up to index 20 the id is 11 + index, which ends at 31. Ids 32 to 40 belong to other items, so
  // from index 21 on the id is 1000 + index: 1021 and 1022.
  EXPECT_EQ(move->GetMenuId(20), 31u);
  EXPECT_EQ(move->GetMenuId(21), 1021u);
  EXPECT_EQ(move->GetMenuId(22), 1022u);
  // 32 to 40 still bind, unbind and open the settings.
  std::strcpy(e->config.UserNo[0], "U1");
  Command(RowOf(L"Alpha"), 37);
  EXPECT_STREQ(e->config.UserNo[0], "");
  // Id 1022 stands for index 22, the last partition, P23.
  Command(RowOf(L"Alpha"), 1022);
  EXPECT_TRUE(Names(Part(0)).empty());
  EXPECT_EQ(Names(L"P23"), (std::vector<std::wstring>{L"Alpha"}));
  EXPECT_EQ(RowOf(L"Alpha"), RowOf(L"P23") + 1);
}

TEST_F(ListTest, MovingANameHeldTwiceMovesBothNodes) {
  manager_.ApplyLoadedConfig(nullptr);
  StrategyEntry* a1 = Add(Part(0), L"Twin", false);
  Add(Part(0), L"Other", false);
  // A second entry of the same name, as an older file can hold.
  auto second = Entry(L"Twin");
  // The raw pointer is taken before the move, since the unique owner is empty afterwards.
  StrategyEntry* a2 = second.get();
  manager_.AddStrategy(Part(0), std::move(second), false);
  // The name is set again after adding, so the store holds two entries called Twin whatever
  // AddStrategy does with a name already in use.
  quantdesk::SetEntryName(*a2, L"Twin");
  OpenPanel(1200, 700, false);

  List()->Rebuild();
  ASSERT_EQ(ViewTexts()[1], L"Twin");
  Command(RowOf(L"Twin"), 12);  // to the second partition
  EXPECT_EQ(ViewTexts(), (std::vector<std::wstring>{Part(0), L"Other", Part(1), L"Twin", L"Twin", Part(2)}));
  auto* target = List()->Tree()->GetViewNode(RowOf(Part(1)));
  // Both nodes arrive in their former order, a1 before a2, and point to the same entries as
  // before; the last one is selected.
  EXPECT_EQ(target->GetChild(0)->GetData(), a1);
  EXPECT_EQ(target->GetChild(1)->GetData(), a2);
  EXPECT_TRUE(target->GetChild(1)->GetSelected());
}

TEST_F(ListTest, CommandsChangeStoreAndTreeTogether) {
  manager_.ApplyLoadedConfig(nullptr);
  StrategyEntry* a = Add(Part(0), L"A", false);
  StrategyEntry* b = Add(Part(0), L"B", true);
  StrategyEntry* c = Add(Part(1), L"C", true);
  OpenPanel(1200, 700, false);
  std::strcpy(b->config.UserNo[0], "U1");
  std::strcpy(c->config.UserNo[0], "U2");

  int creates = quant_.Calls("CreateStrategy");
  Command(RowOf(L"A"), quantdesk::kCmdStart);
  EXPECT_EQ(quant_.Calls("CreateStrategy"), creates + 1);
  EXPECT_EQ(a->state, '0');

  // Stopping a partition asks 151 once and reaches both of its running strategies; C, in the next
  // partition, keeps running.
  Command(RowOf(Part(0)), quantdesk::kCmdStopPartition);
  EXPECT_EQ(asked_.back(), 151);
  EXPECT_EQ(a->state, '2');
  EXPECT_EQ(b->state, '2');
  EXPECT_EQ(c->state, '0');

  quant_.ClearJournal();
  Command(RowOf(L"C"), quantdesk::kCmdUnbindAll);
  EXPECT_STREQ(b->config.UserNo[0], "");
  EXPECT_STREQ(c->config.UserNo[0], "");
  // Unbinding crosses partitions: the accounts of B and C are both cleared although the command
  // came from C's row. B is stopped by now, so QuantLink is told about C alone.
  ASSERT_EQ(quant_.Journal().size(), 1u);  // only the running one hears of it
  EXPECT_EQ(quant_.Journal()[0].operation, "SwitchAccount");
  EXPECT_EQ(quant_.Journal()[0].id, c->id);

  // Run settings once the dialog says OK: the id ReloadStrategy hands out.
  List()->SetDialog([](unsigned command) { return command == quantdesk::kCmdRunSettings; });
  quant_.SetNextId(500);
  Command(RowOf(L"B"), quantdesk::kCmdRunSettings);
  EXPECT_EQ(b->id, 500u);

  answer_ = 1;
  Command(RowOf(L"A"), quantdesk::kCmdDelete);
  EXPECT_EQ(asked_.back(), 300);
  EXPECT_EQ(Names(Part(0)).size(), 2u);
  answer_ = 0;
  Command(RowOf(L"A"), quantdesk::kCmdDelete);
  EXPECT_EQ(Names(Part(0)), (std::vector<std::wstring>{L"B"}));
  EXPECT_EQ(RowOf(L"A"), -1);

  Command(RowOf(Part(0)), quantdesk::kCmdClearPartition);
  EXPECT_EQ(asked_.back(), 152);
  EXPECT_TRUE(Names(Part(0)).empty());
  EXPECT_EQ(ViewTexts(), (std::vector<std::wstring>{Part(0), Part(1), L"C", Part(2)}));
  // The file is checked as well as the tree, so clearing a partition must also have been saved.
  EXPECT_EQ(FileJson().dump().find("\"B\""), std::string::npos);
}

TEST_F(ListTest, ACommandWithoutItsDialogLogsOnceAndChangesNothing) {
  OpenPanel();
  const std::size_t partitions = manager_.Partitions().size();
  Command(0, quantdesk::kCmdAddPartition);
  Command(0, quantdesk::kCmdAddPartition);
  Command(0, quantdesk::kCmdAddStrategy);
  EXPECT_EQ(manager_.Partitions().size(), partitions);
  const std::string log = LogText();
  const auto first = log.find("add partition: dialog not built");
  ASSERT_NE(first, std::string::npos) << log;
  // The command was sent twice, so a second search from behind the first match shows that the
  // message is logged once.
  EXPECT_EQ(log.find("add partition: dialog not built", first + 1), std::string::npos);
  EXPECT_NE(log.find("add strategy: dialog not built"), std::string::npos);
  // With the dialog (it adds the name to the store): a node, and the file.
  List()->SetDialog([this](unsigned) { return manager_.AddPartition(L"Night") == 1; });
  Command(0, quantdesk::kCmdAddPartition);
  EXPECT_EQ(ViewTexts().back(), L"Night");
  EXPECT_NE(FileText().find("Night"), std::string::npos);
}

TEST_F(ListTest, AThemeChangeRepaintsTheTree) {
  OpenPanel();
  // Called for the full draw it performs; its result is dropped. The pixel is read from the drawn
  // form, so the same call is needed again after the colours change.
  vorntest::CutTextsOfFullDraw(form_);
  const uint32_t light = vorntest::Pixel(form_, 150, 400);
  EXPECT_TRUE(vorntest::ColorNear(light, D3DCOLORVALUE{1, 1, 1, 1})) << vorntest::Describe(light);
  quantdesk::SetQuantDarkColours();
  panel_->ApplyColours();
  vorntest::CutTextsOfFullDraw(form_);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form_, 150, 400), quantdesk::QuantColour(quantdesk::kSlotTreeBack)))
      << vorntest::Describe(vorntest::Pixel(form_, 150, 400));
  EXPECT_EQ(quantdesk::QuantPalette[quantdesk::kSlotTreeBack], 0x1D1F28u);
  // Text ink of the first partition's name in the dark text colour.
  int ink = 0;
  // Counts pixels near the text colour inside the first row. A tolerance of 24 takes in part of
  // the smoothed glyph edges, and more than ten hits show that the name is really drawn.
  for (int y = 5; y < 25; ++y)
    for (int x = 30; x < 90; ++x)
      if (vorntest::ColorNear(vorntest::Pixel(form_, x, y), quantdesk::QuantColour(quantdesk::kSlotTreeText), 24)) ++ink;
  EXPECT_GT(ink, 10);
  Shot("list-dark");
  // The palette is shared by the whole process, so the light colours are put back for the tests
  // that follow. The EXPECT checks above do not leave the test on failure, so this line is still
  // reached.
  quantdesk::SetQuantLightColours();
}

TEST(QuantPaletteTest, BothSettersFillEverySlot) {
  quantdesk::SetQuantDarkColours();
  EXPECT_EQ(quantdesk::QuantPalette[0], 0x1D1F28u);
  EXPECT_EQ(quantdesk::QuantPalette[14], 0xE6E8ECu);
  EXPECT_EQ(quantdesk::QuantPalette[80], 0xEE7798u);
  quantdesk::SetQuantLightColours();
  EXPECT_EQ(quantdesk::QuantPalette[21], 0xFFFFFFu);
  EXPECT_EQ(quantdesk::QuantPalette[70], 0xE0E1E2u);
  EXPECT_EQ(quantdesk::QuantPalette[80], 0x5A8809u);
  // A palette entry holds red in the high byte, then green, then blue. For 0xF5A623 red is 245 ÷
  // 255, about 0.961; alpha is not stored and comes out as 1.
  const D3DCOLORVALUE c = quantdesk::QuantColour(57);
  EXPECT_FLOAT_EQ(c.r, 0xF5 / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 0xA6 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0x23 / 255.0f);
  EXPECT_EQ(c.a, 1.0f);
}

}  // namespace
}  // namespace qdtest
