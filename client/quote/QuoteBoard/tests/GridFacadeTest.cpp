// The grid facade made by QuoteBoard's factory: plates shown through the
// plate bar (bar heights, the option and hot-spot plates, the frame view
// the hot-spot plate turns off), the frame's messages and colour, the sort
// answer's rows-changed notice, the shared chart counts, adding to user
// plates and spreads, the neighbour queries, the watch-list notice, and a
// plate switch while ClientLink's thread pushes.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "GridControl.h"
#include "GridFrameRecorders.h"
#include "PlateManager.h"
#include "QuotationControl.h"
#include "QuoteBoardFactory.h"
#include "HotSpotGridControl.h"
#include "QuoteSkin.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using quoteboard::PlateInfo;
using quoteboard::QuotationControl;

// Plays the frame that holds the facade. Its name decides IsQuotePlateFrame, and its address is
// what messages must carry as their window.
class TestZone final : public VLCtrlZone {
 public:
  std::wstring name = L"QuoteFrame";
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  // The pointer leads into name, so it holds only until a test assigns another name.
  const wchar_t* GetZoneName() override { return name.c_str(); }
  VLCtrl* GetCtrl() override { return nullptr; }
};

// Keeps the packed points of mark clicks and ignores the other notices.
class MarkSink final : public korvane::QGridUserSink {
 public:
  std::vector<std::int64_t> points;
  void OnMenuChoice(int) override {}
  void Reserved1() override {}
  void Reserved2() override {}
  void OnMarkIconClick(std::int64_t point, VLCtrlZone*) override { points.push_back(point); }
};

// One facade, made by the factory, in a 600 x 300 area over four plates. The tests drive it
// through api_ as the frame would and look inside through facade_; both point to the same object.
// What it does outwards is recorded by spi_, shell_ and link_.
class GridFacadeTest : public BoardTest {
 protected:
  // The plates are filed before the facade is made, and the spi and zone are set before the first
  // rectangle, so nothing the facade does later runs without them.
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    UseRowHeight20();
    link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
    quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
    shfe_ = Plate("SHFE", 4);
    hotSpot_ = Plate("HOTSPOT", 3);
    option_ = Plate("OPTION", 2);
    self_ = Plate("SELF1", 0);
    // The plates go straight into the class lists. PlateCommand finds them by group number: 1 for
    // the user plates, 2 for futures, 3 for options.
    manager.classes()[quoteboard::kClassSelf] = {self_};
    manager.classes()[quoteboard::kClassFutures] = {shfe_, hotSpot_};
    manager.classes()[quoteboard::kClassOption] = {option_};
    quoteboard::QuoteBoardFactory factory;
    api_ = factory.CreateGridCtrl();
    ASSERT_NE(api_, nullptr);
    // The factory hands out only the interface; the cast opens grid(), plateBar() and the calls
    // the plate bar makes.
    facade_ = static_cast<QuotationControl*>(api_);
    api_->SetSpi(&spi_);
    api_->SetClient(&zone_);
    api_->SetRect(0, 0, 600, 300);
  }
  // Deleting the control ends the facade, and Pump then runs what was still queued. The chart
  // count is shared by all facades, so it goes back to 6 for the next test.
  void TearDown() override {
    delete api_->GetCtrl();
    Pump();
    quoteboard::SetMultiContractCount(6);
    BoardTest::TearDown();
  }
  // Codes start at 2000 on each plate, so row i is contract 2000 + i and the plates share their
  // first contracts. A plate of 0 rows has columns only.
  PlateInfo* Plate(const std::string& key, int rows) {
    PlateInfo* p = quoteboard::PlateManager::Instance().AddPlate(key, std::wstring(key.begin(), key.end()), "", true);
    for (int i = 0; i < rows; ++i) {
      quoteboard::PlateRow row{};
      row.Contract = link_.AddContract("SHFE|F|CU|" + std::to_string(2000 + i));
      // Taken before the row is appended, so it equals the row's position, from 0.
      row.Index = p->Rows.size();
      p->Rows.push_back(row);
    }
    for (auto c : {GridColumn(4, 80), GridColumn(12, 60), GridColumn(122, 90)})
      p->Columns[p->ColumnCount++] = c;
    return p;
  }
  float Height(VLCtrl* c) {
    float w, h;
    c->GetSize(w, h);
    return h;
  }
  // Copies the messages with this command in the order they were sent.
  std::vector<Sent> Bus(const std::string& command) {
    std::vector<Sent> out;
    for (const Sent& s : shell_.sent)
      if (s.command == command) out.push_back(s);
    return out;
  }
  // Later calls overwrite earlier ones, so this is the first row of the newest page. It is empty
  // if that page is empty or none was set.
  std::string FirstPageRow() {
    std::string first;
    for (const auto& c : link_.PageCalls())
      if (c.op == "SetPageContracts") first = c.items.empty() ? "" : c.items[0];
    return first;
  }
  // Counts from the start of the record, so tests compare it with an earlier reading.
  int PageBuilds() {
    int n = 0;
    for (const auto& c : link_.PageCalls()) n += c.op == "SetPageContracts";
    return n;
  }

  TestZone zone_;
  SpiRecorder spi_;
  korvane::QGridCtrlApi* api_ = nullptr;
  QuotationControl* facade_ = nullptr;
  PlateInfo *shfe_ = nullptr, *hotSpot_ = nullptr, *option_ = nullptr, *self_ = nullptr;
};

// Before its first plate a facade must answer queries without touching the caller's buffers, which
// is why key starts out as a known text.
TEST_F(GridFacadeTest, EachCallMakesANewFacadeThatAnswersWithoutAGrid) {
  quoteboard::QuoteBoardFactory factory;
  korvane::QGridCtrlApi* other = factory.CreateGridCtrl();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, api_);
  EXPECT_EQ(other->GetSelectedContract(), nullptr);
  char text[101] = "untouched";
  EXPECT_FALSE(other->GetSelectedContractText(text));
  char key[21] = "untouched";
  other->GetPlateKey(key);
  EXPECT_STREQ(key, "untouched");
  EXPECT_FALSE(other->SelectNextRow());
  korvane::QGridContractEntry entries[2];
  EXPECT_EQ(other->GetNextContracts(entries, 2), 0);
  // The shared chart counts: 6, and unchanged without a grid.
  EXPECT_EQ(other->GetMultiContractCount(), 6);
  // The setter returns the count in force, so a refused 4 comes back as 6.
  EXPECT_EQ(other->SetMultiContractCount(4), 6);
  EXPECT_EQ(other->GetMultiContractCount(), 6);
  EXPECT_EQ(other->SetMultiPeriodCount(4), 6);
  delete other->GetCtrl();
  api_->PlateCommand(2, "SHFE", "");
  // The first facade has a grid by now, so the same call is accepted and changes the shared count.
  EXPECT_EQ(api_->SetMultiContractCount(4), 4);
  EXPECT_EQ(quoteboard::MultiContractCount(), 4);
}

TEST_F(GridFacadeTest, BarHeightsByPlate) {
  struct Case {
    int group;
    const char* key;
    float barHeight;  // 0: the bar hidden
    float gridHeight;
  } cases[] = {
      {2, "SHFE", 50, 250},     // two tabs in the group
      {2, "HOTSPOT", 25, 275},  // always 25
      {3, "OPTION", 0, 300},    // no bar, the whole height
      {1, "SELF1", 25, 275},    // one tab
  };
  for (const Case& c : cases) {
    api_->PlateCommand(c.group, c.key, "");
    // The grid is fetched again after each command, because a plate switch may replace it.
    ASSERT_NE(facade_->grid(), nullptr) << c.key;
    ASSERT_EQ(facade_->grid()->plate(), quoteboard::PlateManager::Instance().FindPlate(c.key)) << c.key;
    EXPECT_EQ(Height(facade_->grid()), c.gridHeight) << c.key;
    EXPECT_EQ(facade_->plateBar()->IsShow() != 0, c.barHeight > 0) << c.key;
    if (c.barHeight > 0) {
      EXPECT_EQ(Height(facade_->plateBar()), c.barHeight) << c.key;
      float x, y;
      facade_->plateBar()->GetPos(x, y);
      // The bar sits at the bottom: with 50 of 300 it starts at 250, just where the grid ends.
      EXPECT_EQ(y, 300 - c.barHeight) << c.key;
    }
  }
  char key[21] = {};
  api_->GetPlateKey(key);
  EXPECT_STREQ(key, "SELF1");
}

TEST_F(GridFacadeTest, ASortAnswerTakenRebuildsAndTellsTheFrameOnce) {
  api_->PlateCommand(2, "SHFE", "");
  spi_.calls.clear();
  // Read once and used for both answers, so the key has to survive the rebuild that the first
  // answer causes.
  const std::string key = facade_->grid()->pageKey();
  auto answer = [&](std::size_t count) {
    std::vector<korvane::TSortRow> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::memset(&rows[i], 0, sizeof(rows[i]));
      // Rows run backwards from 2003, the reverse of the plate's order, so a page that starts with
      // 2003 must have taken the answer.
      std::snprintf(rows[i].ContractNo, sizeof(rows[i].ContractNo), "SHFE|F|CU|%zu", 2003 - i);
    }
    link_.PushGridRows(key, rows.data(), static_cast<std::uint32_t>(count));
  };
  facade_->SetGridSortState(2);  // as the plate bar's sort tabs ask
  api_->SortBy(12);
  // Read after SortBy, so that only the rebuild caused by the answer is counted.
  int builds = PageBuilds();
  answer(4);
  EXPECT_EQ(spi_.Count("OnSelectionChanged"), 0);  // nothing on the reader thread
  Pump();
  EXPECT_EQ(PageBuilds(), builds + 1);
  EXPECT_EQ(spi_.Count("OnSelectionChanged"), 1);
  EXPECT_EQ(FirstPageRow(), "SHFE|F|CU|2003");  // the answer's order
  // An answer of another count is not taken: rebuilt in plate order, no notice.
  api_->SortBy(12);
  builds = PageBuilds();
  answer(3);
  Pump();
  EXPECT_EQ(PageBuilds(), builds + 1);
  EXPECT_EQ(FirstPageRow(), "SHFE|F|CU|2000");
  EXPECT_EQ(spi_.Count("OnSelectionChanged"), 1);
}

TEST_F(GridFacadeTest, TheFramesColourMessagesAndSink) {
  shell_.themeColour[0] = 0.5f;
  shell_.themeColour[1] = 0.25f;
  shell_.themeColour[2] = 1.0f;
  // Each part is scaled by 255 and cut, not rounded: 0.5 gives 127 (7F), 0.25 gives 63 (3F), 1.0
  // gives FF. The first part lands in the highest byte.
  EXPECT_EQ(facade_->GetFrameColour(), 0x7F3FFFu);
  EXPECT_FALSE(facade_->IsQuotePlateFrame());
  zone_.name = L"QuotePlate";
  EXPECT_TRUE(facade_->IsQuotePlateFrame());

  api_->PlateCommand(2, "SHFE", "");
  facade_->grid()->SetSelectedRow(2);
  // Acts on the selected row, so the alert must name contract 2002.
  facade_->grid()->OnMenuCommand(nullptr, 32);
  auto alerts = Bus("PriceAlert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].text, "contractid=SHFE|F|CU|2002;");
  EXPECT_EQ(alerts[0].sender, "QuoteFrames");
  EXPECT_EQ(alerts[0].window, static_cast<void*>(&zone_));

  // The plate bar's choice: the grid scrolls to the tab and tells the guide.
  facade_->ApplyPlate();
  auto guide = Bus("AdjustGuide");
  ASSERT_EQ(guide.size(), 1u);
  // Row 2 was selected just before, yet the guide gets 2000, the first row of the tab.
  EXPECT_EQ(guide[0].text, "contractid=SHFE|F|CU|2000;field=126;src=grid");
  EXPECT_EQ(guide[0].group, 0);

  // Group messages go to the frame's link group; option links to 7 or 1.
  shell_.linkGroup = 3;
  facade_->SendLinkMsg("SetActiveWindow", "false", true);
  facade_->SendOptionLink("SHFE|O|CU|2000", true);
  facade_->SendOptionLink("SHFE|O|CU|2000", false);
  const auto& sent = shell_.sent;
  // The calls above have already left messages in the list, so the last three are counted from its
  // end.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[sent.size() - 3].group, 3);
  EXPECT_EQ(sent[sent.size() - 2].group, 7);
  EXPECT_EQ(sent[sent.size() - 2].sender, "OptionLink");
  EXPECT_EQ(sent[sent.size() - 2].command, "SHFE|O|CU|2000");
  EXPECT_EQ(sent[sent.size() - 2].window, static_cast<void*>(&zone_));
  EXPECT_EQ(sent[sent.size() - 1].group, 1);
  // The false flag changes the window as well as the group: this message carries none.
  EXPECT_EQ(sent[sent.size() - 1].window, nullptr);

  MarkSink sink;
  api_->SetUserData(&sink);
  facade_->CallUserSink3(7, 12);
  // The second argument fills the upper 32 bits and the first the lower: 12 and 7 make
  // 51539607559.
  EXPECT_EQ(sink.points, (std::vector<std::int64_t>{(std::int64_t{12} << 32) | 7}));
}

// The forced view must be undone on leaving the plate, so frameViewForced is checked in both
// directions.
TEST_F(GridFacadeTest, TheHotSpotPlateTurnsTheFrameViewOffInGroupTwoAndBack) {
  spi_.sideViewSize = 5;
  api_->PlateCommand(2, "SHFE", "");
  spi_.calls.clear();
  api_->PlateCommand(2, "HOTSPOT", "");
  EXPECT_EQ(spi_.calls, (std::vector<std::string>{"SelectSideView 0"}));  // no selection notice either
  EXPECT_TRUE(facade_->frameViewForced());
  spi_.calls.clear();
  api_->PlateCommand(2, "SHFE", "");
  // The comparison covers the order too: the selection notice comes before the view is switched
  // back.
  EXPECT_EQ(spi_.calls, (std::vector<std::string>{"OnSelectionChanged", "SelectSideView 2"}));
  EXPECT_FALSE(facade_->frameViewForced());
  // Not in group 2: the view is left alone.
  spi_.calls.clear();
  // The plate has to be filed in the outer class as well, so that group 4 can show it.
  quoteboard::PlateManager::Instance().classes()[quoteboard::kClassOuter] = {hotSpot_};
  api_->PlateCommand(4, "HOTSPOT", "");
  EXPECT_EQ(spi_.Count("SelectSideView 0"), 0);
}

TEST_F(GridFacadeTest, AClickOnTheHotSpotTabOpensTheHotSpotView) {
  // Filed as the plate manager files them: both in group 2, the hot-spot
  // plate last though it came first.
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  // Drops the order filed by SetUp, so that AssignPlateClass alone decides where the hot-spot
  // plate goes.
  manager.classes()[quoteboard::kClassFutures].clear();
  manager.AssignPlateClass(hotSpot_, "");
  manager.AssignPlateClass(shfe_, "CHN");
  ASSERT_EQ(manager.classes()[quoteboard::kClassFutures], (std::vector<PlateInfo*>{shfe_, hotSpot_}));
  auto* form = new VLForm(nullptr);
  form->SetSize(600, 300);
  // Mouse presses need a real form to pass through, so this test places the facade in one.
  form->AddInline(facade_);
  form->Show();
  spi_.sideViewSize = 5;
  api_->PlateCommand(2, "SHFE", "");
  Pump();
  ASSERT_EQ(facade_->plateBar()->current(), shfe_);
  // Two tabs: the bar is 50 high at the bottom, the plate row its lower half.
  const float barHeight = Height(facade_->plateBar());
  ASSERT_EQ(barHeight, 50.0f);
  // The first tab is NameWidth + 20 wide, so 5 more lies inside the second. A y of 288 is in the
  // lower row, which spans 275 to 300.
  const int x = static_cast<int>(shfe_->NameWidth + 20 + 5), y = 300 - 12;
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  Pump();
  EXPECT_EQ(facade_->plateBar()->current(), hotSpot_);
  EXPECT_NE(dynamic_cast<quoteboard::HotSpotGridControl*>(facade_->grid()), nullptr);
  EXPECT_EQ(Height(facade_->plateBar()), 25.0f) << "the hot-spot plate's bar is one row";
  EXPECT_TRUE(facade_->frameViewForced());
  char key[21] = {};
  api_->GetPlateKey(key);
  EXPECT_STREQ(key, "HOTSPOT");
  // Its tab now lies in the bar's only row; the exchange's tab goes back.
  vorntest::MouseDown(form, 5, 300 - 12);
  vorntest::MouseUp(form, 5, 300 - 12);
  Pump();
  EXPECT_EQ(facade_->plateBar()->current(), shfe_);
  EXPECT_FALSE(facade_->frameViewForced());
  // TearDown deletes the facade itself, so it has to leave the form before the form is deleted.
  form->DelInline(facade_);
  delete form;
}

TEST_F(GridFacadeTest, SelfSpreadsAloneAndAddedByText) {
  api_->PlateCommand(2, "SHFE", "");
  // Grids told apart by their page keys (a new grid may take a freed address).
  const std::string before = facade_->grid()->pageKey();
  api_->PlateCommand(9, "", "");  // no "SELFSPREAD" plate: the old grid stays
  EXPECT_EQ(facade_->grid()->pageKey(), before);

  PlateInfo* spreads = quoteboard::PlateManager::Instance().AddPlate("SELFSPREAD", L"S", "", false);
  ASSERT_NE(spreads, nullptr);
  link_.AddSpreadDef("SPD|s|A");
  link_.AddSpreadDef("SPD|s|C");
  // Only the part after "contractId=" counts, with codes split at colons. B has no definition, and
  // skipping it must not end the loop before C.
  api_->AddSelfSpreads("AddToSelf;contractId=SPD|s|A:SPD|s|B:SPD|s|C");
  ASSERT_EQ(spreads->Rows.size(), 2u);  // the unknown second is skipped, the third added
  EXPECT_STREQ(spreads->Rows[0].SpreadCode, "SPD|s|A");
  EXPECT_STREQ(spreads->Rows[1].SpreadCode, "SPD|s|C");
  // The row file holds each code in quotes on a line of its own, ended by CR LF.
  EXPECT_EQ(ReadFile(quoteboard::RowFilePath(*spreads)), "\"SPD|s|A\"\r\n\"SPD|s|C\"\r\n");
  api_->AddSelfSpreads("contractId=SPD|s|A");  // already there: nothing added
  EXPECT_EQ(spreads->Rows.size(), 2u);
  api_->AddSelfSpreads("SPD|s|C");  // no "contractId=": nothing
  EXPECT_EQ(spreads->Rows.size(), 2u);

  spi_.calls.clear();
  api_->PlateCommand(9, "", "");
  EXPECT_NE(facade_->grid()->pageKey(), before);
  EXPECT_EQ(facade_->grid()->plate(), spreads);
  EXPECT_FALSE(facade_->plateBar()->IsShow());
  EXPECT_EQ(Height(facade_->grid()), 300);
  EXPECT_EQ(spi_.Count("OnSelectionChanged"), 1);
}

// The first add writes the file. It is then removed, so a second write would show as the file
// coming back.
TEST_F(GridFacadeTest, AddingAKnownContractToTheUserPlateWritesNothingButSelectsIt) {
  api_->PlateCommand(2, "SHFE", "");
  const auto* known = static_cast<const korvane::TContractEntry*>(shfe_->Rows[1].Contract);
  api_->AddToUserPlate(known);
  ASSERT_EQ(self_->Rows.size(), 1u);
  const std::string file = quoteboard::RowFilePath(*self_);
  EXPECT_EQ(ReadFile(file), "\"SHFE|F|CU|2001\"\r\n");
  std::filesystem::remove(file);
  // Returns to the exchange's tab, otherwise the user plate would already be current and the last
  // check would prove nothing.
  facade_->plateBar()->SetCurrent(shfe_, 0);
  api_->AddToUserPlate(known);
  EXPECT_EQ(self_->Rows.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(facade_->plateBar()->current(), self_);
}

// A reload builds a new grid with a new page key, so a changed key means a reload and an equal key
// means none.
TEST_F(GridFacadeTest, AWatchListNoticeReloadsOnlyAPlainPlate) {
  // Grids told apart by their page keys (a new grid may take a freed address).
  api_->PlateCommand(3, "OPTION", "");
  std::string grid = facade_->grid()->pageKey();
  link_.PushNotify(3);
  Pump();
  EXPECT_EQ(facade_->grid()->pageKey(), grid);  // ignored over the option plate
  api_->PlateCommand(2, "SHFE", "");
  grid = facade_->grid()->pageKey();
  link_.PushNotify(2);  // another kind: ignored
  Pump();
  EXPECT_EQ(facade_->grid()->pageKey(), grid);
  link_.PushNotify(3);
  Pump();
  EXPECT_NE(facade_->grid()->pageKey(), grid);
  EXPECT_EQ(facade_->grid()->plate(), shfe_);
}

TEST_F(GridFacadeTest, NeighbourQueriesWrapAndMoveTheSelection) {
  api_->PlateCommand(2, "SHFE", "");  // 4 rows
  // An entry holds either a text or a contract pointer; IsText says which one may be read.
  auto texts = [](const korvane::QGridContractEntry* e, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(e[i].IsText ? e[i].Text : e[i].Contract->ContractNo);
    return out;
  };
  korvane::QGridContractEntry entries[6];
  facade_->grid()->SetSelectedRow(2);
  int n = api_->GetNextContracts(entries, 3);
  // Starts with the selected row itself and wraps after the last: rows 2, 3, 0.
  EXPECT_EQ(texts(entries, n), (std::vector<std::string>{"SHFE|F|CU|2002", "SHFE|F|CU|2003", "SHFE|F|CU|2000"}));
  EXPECT_EQ(facade_->grid()->selectedRow(), 0);  // the last one given
  // Capped at the row count, so wrapping never gives the same row twice.
  n = api_->GetNextContracts(entries, 6);  // 6 asked of 4 rows
  EXPECT_EQ(n, 4);
  facade_->grid()->SetSelectedRow(3);
  n = api_->GetPrevContracts(entries, 2);  // starts 2 x 2 - 2 rows up
  // From row 3, two rows up is row 1; the answer then runs downwards through rows 1 and 2.
  EXPECT_EQ(texts(entries, n), (std::vector<std::string>{"SHFE|F|CU|2001", "SHFE|F|CU|2002"}));
}

// The pusher thread plays ClientLink's reader while this thread switches plates and pumps
// messages, so pushes meet grids that are being replaced.
TEST_F(GridFacadeTest, PlateSwitchesWhileClientLinkPushes) {
  // Guards only the key, the one variable both threads read and write that is not atomic.
  std::mutex keyLock;
  std::string key;
  api_->PlateCommand(2, "SHFE", "");
  {
    std::lock_guard<std::mutex> guard(keyLock);
    key = facade_->grid()->pageKey();
  }
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    std::vector<korvane::TGridCell> cells(64);
    std::vector<korvane::TSortRow> rows(4);
    std::memset(rows.data(), 0, rows.size() * sizeof(rows[0]));
    while (!stop) {
      std::string k;
      {
        std::lock_guard<std::mutex> guard(keyLock);
        // Copied so that the pushes run without the lock. The key may therefore belong to a grid
        // already replaced, which is the case under test.
        k = key;
      }
      link_.PushGridCells(k, cells.data(), static_cast<std::uint32_t>(cells.size()), true);
      // Four rows match the SHFE plate's count but not the three of HOTSPOT, so both kinds of
      // answer arrive.
      link_.PushGridRows(k, rows.data(), 4);
    }
  });
  for (int i = 0; i < 30; ++i) {
    // Odd steps show SHFE; the last step is 29, which is why the final check expects that plate.
    api_->PlateCommand(2, i % 2 ? "SHFE" : "HOTSPOT", "");
    api_->SortBy(12);
    {
      std::lock_guard<std::mutex> guard(keyLock);
      key = facade_->grid()->pageKey();
    }
    Pump();
  }
  stop = true;
  // Joined before the last Pump, so nothing new can be queued while the remaining messages run.
  pusher.join();
  Pump();
  EXPECT_EQ(facade_->grid()->plate(), shfe_);
}

}  // namespace
}  // namespace boardtest
