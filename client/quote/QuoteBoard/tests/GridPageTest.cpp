// The base quote grid on the ClientLink fake: the page it asks for as its
// size, plate and scroll position change, its subscriptions, the sort
// answers and cell pushes that arrive on the fake's thread, what each cell
// shows, and what the paint puts on a real form.
#include <atomic>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "D2dPainter.h"
#include "DataDealTimer.h"
#include "GridControl.h"
#include "GridSkin.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "TestForms.h"
#include "platform/gfx/Gfx.h"

namespace boardtest {
namespace {

using fakes::FakeClientLink;
using quoteboard::GridControl;
using quoteboard::PlateInfo;

// The facade's stand-in: takes 2038 on the UI thread and rebuilds, as the
// facade does, noting the flag and the first page row it then shows.
class GridHost final : public quoteboard::GridOwner, public quoteboard::IMsgCtrl {
 public:
  GridHost() { quoteboard::RelayAddReceiver(this); }
  ~GridHost() { quoteboard::RelayRemoveReceiver(this); }
  quoteboard::IMsgCtrl* GridReceiver() override { return this; }
  bool IsQuotePlateFrame() override { return quotePlate; }
  std::uint32_t GetFrameColour() override { return 0xFF00FF; }
  void OnMessage(unsigned int id, const void* block) override {
    if (id != quoteboard::kMsgGridRefresh) return;
    flags.push_back(*static_cast<const std::uint8_t*>(block));
    if (grid) {
      grid->RebuildPage();
      const auto rows = grid->PageRows();
      firstRows.push_back(rows.empty() || !rows[0].contract ? "" : rows[0].contract->ContractNo);
    }
  }
  GridControl* grid = nullptr;
  bool quotePlate = false;
  std::vector<int> flags;
  std::vector<std::string> firstRows;
};

korvane::TGridCell MakeCell(std::uint32_t rowTag, int field, std::uint8_t valueKind, double value, char direction = '2',
                            std::uint8_t changed = 0) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellChanged] = changed;
  c.Bytes[korvane::kGridCellValueKind] = valueKind;
  std::memcpy(c.Bytes + korvane::kGridCellValue, &value, 8);
  c.Bytes[korvane::kGridCellDirection] = static_cast<std::uint8_t>(direction);
  std::memcpy(c.Bytes + korvane::kGridCellRowTag, &rowTag, 4);
  c.Bytes[korvane::kGridCellFieldId] = static_cast<std::uint8_t>(field);
  return c;
}
korvane::TGridCell IntCell(std::uint32_t rowTag, int field, std::uint8_t valueKind, std::int64_t value) {
  korvane::TGridCell c = MakeCell(rowTag, field, valueKind, 0);
  std::memcpy(c.Bytes + korvane::kGridCellValue, &value, 8);
  return c;
}

korvane::PlateColumn Column(int field, int width, const char16_t* title = u"T") {
  korvane::PlateColumn c{};
  c.FieldId = static_cast<std::uint8_t>(field);
  c.Width = static_cast<std::uint16_t>(width);
  c.Flag = 2;
  c.Visible = 1;
  for (int i = 0; i < 20 && title[i]; ++i) c.Name[i] = title[i];
  return c;
}

class GridPageTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    skin.dark().SizeSetting = skin.light().SizeSetting = 20;
    skin.ApplyActive();
    link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 2);  // GBK for 铜
    for (int i = 0; i < 100; ++i) AddRow(plate_, "SHFE|F|CU|" + std::to_string(2000 + i));
    quoteboard::CopyKey(plate_.Key, sizeof(plate_.Key), "SHFE");
    for (auto c : {Column(4, 80, u"Last"), Column(12, 60, u"Volume"), Column(120, 40), Column(125, 110),
                   Column(31, 70), Column(122, 90)})
      plate_.Columns[plate_.ColumnCount++] = c;
  }
  void TearDown() override {
    if (form_) {
      if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/grid-page-failed.png");
      form_->Close();
    }
    delete grid_;
    grid_ = nullptr;
    Pump();
    quoteboard::QuoteSkinConfig::Instance().SetDefaults();
    quoteboard::QuoteSkinConfig::Instance().ApplyActive();
    BoardTest::TearDown();
  }
  void AddRow(PlateInfo& plate, const std::string& code) {
    quoteboard::PlateRow row{};
    row.Contract = link_.AddContract(code);
    row.Index = plate.Rows.size();
    plate.Rows.push_back(row);
  }
  GridControl* MakeGrid(float height, PlateInfo* plate, quoteboard::GridOwner* owner = nullptr) {
    auto* grid = GridControl::Make<GridControl>('G', owner);
    quoteboard::SetCtrlSize(grid, 600, height);
    if (plate) grid->SetPlate(plate, false);
    return grid;
  }
  std::vector<FakeClientLink::PageCall> Calls(const std::string& op) {
    std::vector<FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == op) out.push_back(c);
    return out;
  }
  void PushCells(const std::string& key, const std::vector<korvane::TGridCell>& cells, bool redraw = false) {
    link_.PushGridCells(key, cells.data(), static_cast<std::uint32_t>(cells.size()), redraw);
  }
  // One sort row per plate row, value = the given function of its index.
  void PushSort(GridControl* grid, const PlateInfo& plate, double (*value)(int), int drop = 0) {
    std::vector<korvane::TSortRow> rows;
    for (std::size_t i = 0; i + drop < plate.Rows.size(); ++i) {
      korvane::TSortRow r{};
      std::strncpy(r.ContractNo, static_cast<const korvane::TContractEntry*>(plate.Rows[i].Contract)->ContractNo, 100);
      const double v = value(static_cast<int>(i));
      std::memcpy(r.Value, &v, 8);
      rows.push_back(r);
    }
    link_.PushGridRows(grid->pageKey(), rows.data(), static_cast<std::uint32_t>(rows.size()));
    Pump();
  }
  void ShowOnForm(GridControl* grid, float width, float height) {
    form_ = new VLForm(nullptr);
    form_->SetSize(width, height);
    form_->AddInline(grid);
    form_->Show();
    Pump();
  }
  // The plate's grid on a 600 x 236 form with changed cells filled, no row
  // selected.
  void ShowFilledGrid(GridHost& host) {
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    skin.light().Switches[1] = skin.dark().Switches[1] = 1;  // fill changed cells
    skin.ApplyActive();
    grid_ = GridControl::Make<GridControl>('G', &host);
    host.grid = grid_;
    ShowOnForm(grid_, 600, 236);
    quoteboard::SetCtrlSize(grid_, 600, 236);
    grid_->SetPlate(&plate_, false);
    grid_->SetSelectedRow(-1);
  }
  std::uint32_t Pixel(int x, int y) {
    grid_->Redraw();
    Pump();
    return vorntest::BackBuffer(form_)->ReadPixel(x, y) & 0xFFFFFF;
  }

  // Magenta ink (the host's frame colour) in the header's first 15 pixels.
  bool HeaderMarkInk() {
    for (int y = 2; y < 26; ++y)
      for (int x = 0; x < 15; ++x) {
        const std::uint32_t p = vorntest::BackBuffer(form_)->ReadPixel(x, y) & 0xFFFFFF;
        if ((p >> 16) > 180 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) > 180) return true;
      }
    return false;
  }

  PlateInfo plate_;
  GridControl* grid_ = nullptr;
  VLForm* form_ = nullptr;
};

TEST_F(GridPageTest, ThePageFollowsTheHeight) {
  struct Row {
    float height;
    std::size_t rows;
  } rows[] = {{236, 11}, {35, 0}, {36, 1}, {2000, 64}};
  for (const Row& r : rows) {
    link_.ClearPageCalls();
    grid_ = MakeGrid(r.height, &plate_);
    const auto pages = Calls("SetPageContracts");
    ASSERT_EQ(pages.size(), 1u) << r.height;
    EXPECT_EQ(pages[0].items.size(), r.rows) << r.height;
    for (std::size_t i = 0; i < pages[0].tags.size(); ++i) EXPECT_EQ(pages[0].tags[i], i);
    const auto subscribed = Calls("Subscribe");
    EXPECT_EQ(subscribed.empty() ? 0 : subscribed[0].items.size(), r.rows) << r.height;
    delete grid_;
    grid_ = nullptr;
  }
  // An empty plate: no rows, nothing subscribed, no bar.
  PlateInfo empty;
  link_.ClearPageCalls();
  grid_ = MakeGrid(400, &empty);
  ASSERT_EQ(Calls("SetPageContracts").size(), 1u);
  EXPECT_TRUE(Calls("SetPageContracts")[0].items.empty());
  EXPECT_TRUE(Calls("Subscribe").empty());
  EXPECT_FALSE(grid_->verticalBar().IsNeeded());
}

TEST_F(GridPageTest, ScrollingOneRowMovesOneSubscription) {
  grid_ = MakeGrid(236, &plate_);
  link_.ClearPageCalls();
  grid_->ScrollToRow(1);
  grid_->RefreshRows(false);
  ASSERT_EQ(Calls("Subscribe").size(), 1u);
  EXPECT_EQ(Calls("Subscribe")[0].items, std::vector<std::string>{"SHFE|F|CU|2011"});
  ASSERT_EQ(Calls("Unsubscribe").size(), 1u);
  EXPECT_EQ(Calls("Unsubscribe")[0].items, std::vector<std::string>{"SHFE|F|CU|2000"});
  EXPECT_EQ(Calls("SetPageContracts")[0].tags.front(), 1u);
}

TEST_F(GridPageTest, BarDragsWithinOnePeriodSendTheNetChange) {
  struct Case {
    const char* name;
    std::vector<int> tops;  // successive top rows from 0, one drag step each
    std::vector<std::string> subscribed, unsubscribed;
  } cases[] = {
      {"out-in: nothing", {1, 0}, {}, {}},
      // Row 11's code comes in, goes out and comes in; row 0's goes out, in and out.
      {"in-out-in and out-in-out", {1, 0, 1}, {"SHFE|F|CU|2011"}, {"SHFE|F|CU|2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_ = MakeGrid(236, &plate_);
    link_.ClearPageCalls();
    for (int top : c.tops) {
      grid_->ScrollToRow(top);
      grid_->RefreshRows(true);
    }
    EXPECT_TRUE(Calls("Subscribe").empty());  // nothing before the flush
    grid_->refreshTimer()->Flush();
    const auto in = Calls("Subscribe"), out = Calls("Unsubscribe");
    EXPECT_EQ(in.empty() ? std::vector<std::string>{} : in[0].items, c.subscribed);
    EXPECT_EQ(out.empty() ? std::vector<std::string>{} : out[0].items, c.unsubscribed);
    EXPECT_LE(in.size(), 1u);
    EXPECT_LE(out.size(), 1u);
    link_.ClearPageCalls();
    grid_->refreshTimer()->Flush();  // nothing pending: nothing sent
    EXPECT_TRUE(link_.PageCalls().empty());
    delete grid_;
    grid_ = nullptr;
  }
}

TEST_F(GridPageTest, WideColumnsSendTheFixedOneAndTheOneCrossingTheEdge) {
  PlateInfo wide;
  wide.Rows = plate_.Rows;
  for (auto c : {Column(122, 100), Column(4, 200), Column(12, 200), Column(20, 200)}) wide.Columns[wide.ColumnCount++] = c;
  link_.ClearPageCalls();
  grid_ = GridControl::Make<GridControl>('G', nullptr);
  quoteboard::SetCtrlSize(grid_, 250, 236);
  grid_->SetPlate(&wide, false);
  ASSERT_EQ(Calls("SetPageFields").size(), 1u);
  EXPECT_EQ(Calls("SetPageFields")[0].fields, (std::vector<std::uint8_t>{122, 4}));
}

TEST_F(GridPageTest, DestructionUnregistersUnsubscribesThenFreesThePage) {
  grid_ = MakeGrid(96, &plate_);  // rows at 0, 20, 40, 60: four contracts
  const std::string key = grid_->pageKey();
  link_.ClearPageCalls();
  delete grid_;
  grid_ = nullptr;
  std::vector<std::string> ops;
  for (const auto& c : link_.PageCalls()) ops.push_back(c.op + (c.items.empty() ? "" : " " + c.items[0]) + c.key);
  EXPECT_EQ(ops, (std::vector<std::string>{"Unregister2", "Unsubscribe SHFE|F|CU|2000", "Unsubscribe SHFE|F|CU|2001",
                                           "Unsubscribe SHFE|F|CU|2002", "Unsubscribe SHFE|F|CU|2003",
                                           "FreePage" + key}));
  EXPECT_TRUE(link_.Registered(korvane::kSpiQuoteDataCenter).empty());
}

TEST_F(GridPageTest, TwoGridsOnOnePlateKeepTheirOwnPages) {
  grid_ = MakeGrid(236, &plate_);
  GridControl* other = MakeGrid(236, &plate_);
  EXPECT_NE(grid_->pageKey(), other->pageKey());
  grid_->CopyIncomingCells();
  other->CopyIncomingCells();
  PushCells(grid_->pageKey(), {MakeCell(0, 4, 1, 61250)});
  grid_->CopyIncomingCells();
  other->CopyIncomingCells();
  EXPECT_EQ(grid_->CellText(0, 0), L"61250.00");
  EXPECT_EQ(other->CellText(0, 0), L"----");
  delete other;
}

TEST_F(GridPageTest, SortKeysAndAnswers) {
  grid_ = MakeGrid(236, &plate_);
  grid_->SetSortTimeout(std::chrono::milliseconds(0));
  struct Key {
    int field;
    char key;
  } keys[] = {{11, '0'}, {27, '1'}, {12, '2'}, {114, '3'}, {112, '5'}, {113, '6'}, {4, 0}, {125, 0}};
  for (const Key& k : keys) {
    link_.ClearPageCalls();
    EXPECT_EQ(grid_->SortBy(k.field), k.key != 0) << k.field;
    const auto sorts = Calls("SortPage");
    ASSERT_EQ(sorts.size(), k.key ? 1u : 0u) << k.field;
    if (k.key) {
      EXPECT_EQ(sorts[0].sortKey, k.key);
      EXPECT_EQ(sorts[0].items.size(), 100u);
      EXPECT_EQ(sorts[0].items[3], "SHFE|F|CU|2003");
    }
  }
}

TEST_F(GridPageTest, ATakenAnswerIsPostedFlaggedAfterTheRowsChanged) {
  GridHost host;
  grid_ = MakeGrid(236, &plate_, &host);
  host.grid = grid_;
  grid_->SetSortState(2);
  ASSERT_TRUE(grid_->SortBy(112));
  PushSort(grid_, plate_, [](int i) { return double(i % 10); });  // descending: a value 9 first
  ASSERT_EQ(host.flags, std::vector<int>{1});
  EXPECT_EQ(host.firstRows, std::vector<std::string>{"SHFE|F|CU|2009"});
  EXPECT_EQ(grid_->HeaderText(0), L"Last");  // field 4: no arrow
  grid_->SetSortState(1);
  ASSERT_TRUE(grid_->SortBy(112));
  PushSort(grid_, plate_, [](int i) { return double(100 - i); });  // ascending: the last row first
  EXPECT_EQ(host.firstRows.back(), "SHFE|F|CU|2099");
  // Values that are not numbers sort lowest.
  grid_->SetSortState(2);
  ASSERT_TRUE(grid_->SortBy(112));
  PushSort(grid_, plate_, [](int i) { return i % 2 ? double(i) : std::nan(""); });
  EXPECT_EQ(host.flags.back(), 1);
  EXPECT_EQ(host.firstRows.back(), "SHFE|F|CU|2099");
  // An answer for fewer rows than the plate holds: back to plate order.
  ASSERT_TRUE(grid_->SortBy(112));
  PushSort(grid_, plate_, [](int i) { return double(i); }, 1);
  EXPECT_EQ(host.flags.back(), 0);
  EXPECT_EQ(grid_->sortState(), 0);
  EXPECT_EQ(host.firstRows.back(), "SHFE|F|CU|2000");
}

TEST_F(GridPageTest, AnAnswerThatNeverComesTimesOut) {
  grid_ = MakeGrid(236, &plate_);
  grid_->SetSortTimeout(std::chrono::milliseconds(50));
  link_.ClearPageCalls();
  ASSERT_TRUE(grid_->SortBy(12));
  EXPECT_FALSE(grid_->SortBy(12));  // the answer is out
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the time-out itself is what is awaited
  EXPECT_TRUE(grid_->SortBy(12));
  EXPECT_EQ(Calls("SortPage").size(), 2u);
}

TEST_F(GridPageTest, GroupingByCommodityListsAContractOfTwoTabsTwiceAndDropsOneOfNone) {
  link_.AddCommodity("DCE|F|M", "M");
  link_.AddCommodity("DCE|F|MA", "MA");
  link_.AddCommodity("DCE|F|HID", "HID");
  PlateInfo dce;
  quoteboard::CopyKey(dce.Key, sizeof(dce.Key), "DCE");
  dce.Columns[dce.ColumnCount++] = Column(4, 80);
  for (const char* code : {"DCE|F|M|2105", "DCE|F|MA|2105", "DCE|F|HID|2105"}) AddRow(dce, code);
  quoteboard::PlateManager::Instance().hiddenCommodities()["DCE"] = {"DCE|F|HID"};
  dce.BuildCommodityTabs();
  ASSERT_EQ(dce.CommodityTabCount, 2);
  korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
  block.Base.bSortInCommodity = 1;
  quoteboard::SetQuoteSettings(&block);
  GridHost host;
  grid_ = MakeGrid(236, &dce, &host);
  host.grid = grid_;
  grid_->SetSortState(1);
  ASSERT_TRUE(grid_->SortBy(12));
  PushSort(grid_, dce, [](int i) { return double(i); });
  ASSERT_EQ(host.flags, std::vector<int>{1});
  std::vector<std::string> shown;
  for (const auto& r : grid_->PageRows()) shown.push_back(r.contract ? r.contract->ContractNo : "");
  // Tab M takes M and MA (its key holds "DCE|F|M"); tab MA takes MA again.
  EXPECT_EQ(shown, (std::vector<std::string>{"DCE|F|M|2105", "DCE|F|MA|2105", "DCE|F|MA|2105"}));
}

TEST_F(GridPageTest, CellTexts) {
  link_.SetContractTexts("SHFE|F|CU|2000", "\xCD\xAD" "2000", "cu2000");
  grid_ = MakeGrid(236, &plate_);
  grid_->CopyIncomingCells();
  EXPECT_EQ(grid_->CellText(0, 2), L"1");  // field 120 on an empty first row
  EXPECT_EQ(grid_->CellText(0, 3), L"00:00:00 000");
  EXPECT_EQ(grid_->CellText(0, 0), L"----");
  PushCells(grid_->pageKey(), {MakeCell(0, 4, 1, 61250.5), IntCell(0, 12, 2, 7), MakeCell(0, 120, 0, 0),
                               IntCell(0, 125, 1, 93005123), MakeCell(0, 31, 1, 0.0123), MakeCell(0, 122, 1, 0)});
  grid_->CopyIncomingCells();
  struct Shown {
    int column;
    const wchar_t* text;
  } shown[] = {{0, L"61250.50"}, {1, L"*7"}, {2, L"1"}, {3, L"09:30:05 123"}, {4, L"1.23%"}, {5, L"\u94dc2000"}};
  for (const Shown& s : shown) EXPECT_EQ(grid_->CellText(0, s.column), s.text) << s.column;
  // A cell whose row tag is another row's never shows: not here, not there.
  std::vector<korvane::TGridCell> page(64 * 64);
  page[0] = MakeCell(5, 4, 1, 1.0);
  page[64] = MakeCell(1, 4, 1, 2.0);
  PushCells(grid_->pageKey(), page);
  grid_->CopyIncomingCells();
  EXPECT_EQ(grid_->CellText(0, 0), L"----");
  EXPECT_EQ(grid_->CellText(1, 0), L"2.00");
  EXPECT_EQ(grid_->CellText(5, 0), L"----");
  // More than a page of cells clears it.
  std::vector<korvane::TGridCell> tooMany(4097, MakeCell(1, 4, 1, 3.0));
  PushCells(grid_->pageKey(), tooMany);
  grid_->CopyIncomingCells();
  EXPECT_EQ(grid_->CellText(1, 0), L"----");
}

TEST_F(GridPageTest, HeaderArrowsAndTheTitleCut) {
  plate_.Columns[1] = Column(12, 60, u"ABCDEFGHIJKLMNOPQRST");  // 20 characters
  grid_ = MakeGrid(236, &plate_);
  grid_->SetSortState(2);
  ASSERT_TRUE(grid_->SortBy(12));
  EXPECT_EQ(grid_->HeaderText(1), L"ABCDEFGHIJKLMNOPQRST");  // the arrow does not fit
  plate_.Columns[1] = Column(12, 60, u"Vol");
  grid_->RebuildPage();
  EXPECT_EQ(grid_->HeaderText(1), L"Vol\u2193 ");
  EXPECT_EQ(grid_->HeaderText(0), L"Last");
}

TEST_F(GridPageTest, NeighboursWrapAndSelectionScrolls) {
  grid_ = MakeGrid(236, &plate_);
  grid_->SetSelectedRow(98);
  GridControl::ContractEntry102 out[4];
  ASSERT_EQ(grid_->GetNextContracts(out, 4), 4);
  std::vector<std::string> next;
  for (const auto& e : out) next.push_back(e.IsText ? e.Text : e.Contract->ContractNo);
  EXPECT_EQ(next, (std::vector<std::string>{"SHFE|F|CU|2098", "SHFE|F|CU|2099", "SHFE|F|CU|2000", "SHFE|F|CU|2001"}));
  EXPECT_EQ(grid_->selectedRow(), 1);
  // Selecting a contract far below scrolls it onto the page.
  const auto* target = static_cast<const korvane::TContractEntry*>(plate_.Rows[50].Contract);
  ASSERT_TRUE(grid_->SelectContract(target, false));
  EXPECT_EQ(grid_->selectedRow(), 50);
  const auto rows = grid_->PageRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.front().rowTag, 50);
  EXPECT_GE(rows.back().rowTag, 50);
  std::uint64_t a = 7, b = 7;
  grid_->GetSelectedRowExtras(&a, &b);
  EXPECT_EQ(a + b, 0u);
}

TEST_F(GridPageTest, AutoFitSavesTheWidthsItMeasured) {
  quoteboard::CopyKey(plate_.Key, sizeof(plate_.Key), "SELF3");
  grid_ = MakeGrid(236, &plate_);
  PushCells(grid_->pageKey(), {MakeCell(0, 4, 1, 1234567.25)});
  grid_->CopyIncomingCells();
  grid_->AutoFitColumns();
  EXPECT_GT(plate_.Columns[0].Width, 16);
  EXPECT_NE(plate_.Columns[0].Width, 80);
  const std::string saved = ReadFile(ConfigFile("QuoteField.SELF3.pri"));
  EXPECT_EQ(saved.substr(0, saved.find("\r\n")),
            "\"4\",\"" + std::to_string(plate_.Columns[0].Width) + "\",\"2\",\"1\"");
}

TEST_F(GridPageTest, PaintedColours) {
  GridHost host;
  host.quotePlate = true;
  const quoteboard::GridColours colours = quoteboard::CurrentGridColours();
  korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
  block.Base.bHignLightUpDownLimit = 1;
  quoteboard::SetQuoteSettings(&block);
  ShowFilledGrid(host);
  // Zebra by row tag in the mark column; the header's mark in the frame's colour.
  EXPECT_EQ(Pixel(2, 28 + 2), colours.rowEven);
  EXPECT_EQ(Pixel(2, 48 + 2), colours.rowOdd);
  EXPECT_TRUE(HeaderMarkInk());
  host.quotePlate = false;  // no "QuotePlate" frame: no mark
  grid_->InvalidateAll();
  Pixel(0, 0);
  EXPECT_FALSE(HeaderMarkInk());
  // Row 0 at the upper limit, row 1 changed downwards: filled cells.
  PushCells(grid_->pageKey(), {MakeCell(0, 4, 1, 61250, '3')}, true);
  std::vector<korvane::TGridCell> page(65);
  page[0] = MakeCell(0, 4, 1, 61250, '3');
  page[64] = MakeCell(1, 4, 1, 61240, '1', 1);
  PushCells(grid_->pageKey(), page, true);
  EXPECT_EQ(Pixel(15 + 3, 28 + 3), colours.up);
  EXPECT_EQ(Pixel(15 + 3, 48 + 3), colours.down);
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-grid.png");
}

// The server marks a cell changed on every push until its highlight
// fades: a paint draws a marked cell again only when its bytes differ from
// those it was last drawn with. Between paints the cell's pixels are
// overwritten with a stain; a paint that draws the cell removes it.
TEST_F(GridPageTest, AMarkedCellIsDrawnAgainOnlyWhenItsBytesChanged) {
  GridHost host;
  const quoteboard::GridColours colours = quoteboard::CurrentGridColours();
  ShowFilledGrid(host);
  Pixel(0, 0);
  constexpr std::uint32_t kStain = 0x7F00FF;
  const int x = 15 + 3, y = 48 + 3;  // row 1's last price
  auto stain = [&] {
    platform::gfx::RenderTarget* back = vorntest::BackBuffer(form_);
    back->BeginDraw();
    quoteboard::D2dPainter(back).FillRect({15 + 1, 48 + 1, 15 + 79, 48 + 19}, kStain);
    back->EndDraw();
    ASSERT_EQ(back->ReadPixel(x, y) & 0xFFFFFF, kStain);
  };
  auto push = [&](double last, char direction, std::uint8_t changed) {
    std::vector<korvane::TGridCell> page(65);
    page[64] = MakeCell(1, 4, 1, last, direction, changed);
    PushCells(grid_->pageKey(), page);
  };
  const std::uint32_t rowBack = colours.rowOdd;
  struct Step {
    const char* what;
    double last;
    char direction;
    std::uint8_t changed;
    std::uint32_t shown;  // what the cell's fill shows after the paint
  } steps[] = {
      {"a new price, highlighted", 61240, '1', 1, colours.down},
      {"the same bytes again", 61240, '1', 1, kStain},
      {"the highlight fades", 61240, '1', 2, rowBack},
      {"faded, the same bytes again", 61240, '1', 2, kStain},
      {"the same price, now up", 61240, '0', 2, rowBack},
      {"a new price up, highlighted", 61250, '0', 1, colours.up},
      {"no mark: not drawn", 61260, '0', 0, kStain},
  };
  for (const Step& step : steps) {
    stain();
    push(step.last, step.direction, step.changed);
    EXPECT_EQ(Pixel(x, y), step.shown) << step.what;
  }
  // A full repaint draws every cell, marked or not.
  stain();
  grid_->InvalidateAll();
  EXPECT_EQ(Pixel(x, y), rowBack);
}

// Other bytes that give the cell the look it was last drawn with (text,
// colours, font, box) leave its pixels as they are: a volume whose
// direction turned, or whose highlight came back with volumes not
// flashing, shows the same text in the same colours.
TEST_F(GridPageTest, AMarkedCellWhoseNewBytesLookTheSameIsNotDrawnAgain) {
  GridHost host;
  auto& skin = quoteboard::QuoteSkinConfig::Instance();
  skin.light().Switches[2] = skin.dark().Switches[2] = 0;  // volumes do not flash
  ShowFilledGrid(host);
  Pixel(0, 0);
  constexpr std::uint32_t kStain = 0x7F00FF;
  const D2D_RECT_F inner{95 + 1, 48 + 1, 95 + 59, 48 + 19};  // row 1's volume, inside its lines
  auto stain = [&] {
    platform::gfx::RenderTarget* back = vorntest::BackBuffer(form_);
    back->BeginDraw();
    quoteboard::D2dPainter(back).FillRect(inner, kStain);
    back->EndDraw();
  };
  // Some stained pixel the paint put back: the cell was drawn.
  auto drawn = [&] {
    grid_->Redraw();
    Pump();
    platform::gfx::RenderTarget* back = vorntest::BackBuffer(form_);
    for (int y = static_cast<int>(inner.top); y < static_cast<int>(inner.bottom); ++y)
      for (int x = static_cast<int>(inner.left); x < static_cast<int>(inner.right); ++x)
        if ((back->ReadPixel(x, y) & 0xFFFFFF) != kStain) return true;
    return false;
  };
  struct Step {
    const char* what;
    std::int64_t volume;
    char direction;
    std::uint8_t changed;
    bool drawn;
  } steps[] = {
      {"a new volume", 1500, '0', 1, true},
      {"the same volume, its direction turned", 1500, '1', 2, false},
      {"and turned back, highlighted", 1500, '0', 1, false},
      {"another volume", 1510, '0', 1, true},
      {"the first volume again", 1500, '1', 2, true},
  };
  for (const Step& step : steps) {
    stain();
    std::vector<korvane::TGridCell> page(66);
    page[65] = IntCell(1, 12, 1, step.volume);
    page[65].Bytes[korvane::kGridCellDirection] = static_cast<std::uint8_t>(step.direction);
    page[65].Bytes[korvane::kGridCellChanged] = step.changed;
    PushCells(grid_->pageKey(), page);
    EXPECT_EQ(drawn(), step.drawn) << step.what;
  }
  // A full repaint draws it whatever it last showed.
  stain();
  grid_->InvalidateAll();
  EXPECT_TRUE(drawn());
}

// The scroll bars lie over the grid's right and bottom edges: a paint draws
// a bar again when it drew a cell over the bar's place or the bar moved,
// not for every changed cell elsewhere.
TEST_F(GridPageTest, AScrollBarIsDrawnAgainOnlyWhenCoveredOrMoved) {
  GridHost host;
  ShowFilledGrid(host);
  Pixel(0, 0);
  ASSERT_TRUE(grid_->verticalBar().IsNeeded());  // 100 rows, 11 shown
  constexpr std::uint32_t kStain = 0x7F00FF;
  const D2D_RECT_F track{600 - 8, 180, 600, 200};  // below the thumb at the top
  platform::gfx::RenderTarget* back = vorntest::BackBuffer(form_);
  auto stain = [&] {
    back->BeginDraw();
    quoteboard::D2dPainter(back).FillRect(track, kStain);
    back->EndDraw();
  };
  double last = 61240;
  auto pushRowOne = [&] {
    std::vector<korvane::TGridCell> page(65);
    page[64] = MakeCell(1, 4, 1, last += 10, '0', 1);
    PushCells(grid_->pageKey(), page);
  };
  const int x = 600 - 4, y = 190;
  stain();
  pushRowOne();
  EXPECT_EQ(Pixel(x, y), kStain) << "a changed cell away from the bar";
  stain();
  grid_->verticalBar().SetThumbPos(100);
  pushRowOne();
  EXPECT_NE(Pixel(x, y), kStain) << "the thumb moved";
  stain();
  pushRowOne();
  EXPECT_EQ(Pixel(x, y), kStain) << "drawn where it is";
  stain();
  grid_->InvalidateAll();
  EXPECT_NE(Pixel(x, y), kStain) << "a full repaint";
}

// A cell's text comes from the grid's cache of the layouts it drew before.
// Its pixels are those the painter draws for the same text, a text drawn
// again from the cache among them, and a font changed in place (the
// skin's formats are the cache's key) is not drawn with the layouts made
// for the old one.
TEST_F(GridPageTest, ACellTextDrawnFromTheLayoutCacheHasThePaintersPixels) {
  GridHost host;
  ShowFilledGrid(host);
  const quoteboard::GridColours colours = quoteboard::CurrentGridColours();
  const quoteboard::GridFonts fonts = quoteboard::CurrentGridFonts();
  platform::gfx::TextFormat* number = quoteboard::CurrentGridSwitches().useAltFonts ? fonts.numberAlt : fonts.number;
  ASSERT_NE(number, nullptr);
  const platform::gfx::TextFormat saved = *number;
  Pixel(0, 0);
  const D2D_RECT_F inner{15 + 1, 48 + 1, 15 + 79, 48 + 19};  // row 1's last price
  const D2D_RECT_F box{inner.left + 8, inner.top, inner.right - 8, inner.bottom};
  platform::gfx::RenderTarget* back = vorntest::BackBuffer(form_);
  auto cellPixels = [&] {
    std::vector<std::uint32_t> pixels;
    for (int y = static_cast<int>(inner.top); y < static_cast<int>(inner.bottom); ++y)
      for (int x = static_cast<int>(inner.left); x < static_cast<int>(inner.right); ++x)
        pixels.push_back(back->ReadPixel(x, y) & 0xFFFFFF);
    return pixels;
  };
  // The same cell as the painter draws it, on the same buffer.
  auto paintersPixels = [&] {
    std::uint32_t colour = 0;
    const std::wstring text = grid_->CellText(1, 0, &colour);
    back->BeginDraw();
    quoteboard::D2dPainter painter(back);
    painter.FillRect(inner, colours.rowOdd);
    painter.DrawText(text, number, box, 2 | 4, colour, false, false, 20 * 3 / 5 + 1);
    back->EndDraw();
    return cellPixels();
  };
  struct Step {
    const char* what;
    double last;
    char direction;
    bool bold;  // the number font made bold in place before the push
  } steps[] = {
      {"a price drawn the first time", 61240, '1', false},
      {"another price", 61250, '0', false},
      {"the first price again, from the cache", 61240, '1', false},
      {"the number font made bold", 61250, '0', true},
      {"bold, the first price again", 61240, '1', false},
  };
  for (const Step& step : steps) {
    if (step.bold)
      *number = platform::gfx::TextFormat(saved.GetFontFamilyName(), static_cast<DWRITE_FONT_WEIGHT>(700),
                                          saved.GetFontStyle(), saved.GetFontStretch(), saved.GetFontSize(),
                                          saved.GetLocaleName());
    std::vector<korvane::TGridCell> page(65);
    page[64] = MakeCell(1, 4, 1, step.last, step.direction, 2);
    PushCells(grid_->pageKey(), page);
    grid_->Redraw();
    Pump();
    const std::vector<std::uint32_t> drawn = cellPixels();
    const std::vector<std::uint32_t> painters = paintersPixels();
    ASSERT_EQ(drawn.size(), painters.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != painters[i];
    EXPECT_EQ(differing, 0u) << step.what;
    std::size_t ink = 0;
    for (std::uint32_t p : drawn) ink += p != colours.rowOdd;
    EXPECT_GT(ink, 20u) << step.what;
  }
  *number = saved;
}

TEST_F(GridPageTest, TheLoginPromptOnlyForARowWithoutQuoteRightsAndValues) {
  GridHost host;
  grid_ = GridControl::Make<GridControl>('G', &host);
  ShowOnForm(grid_, 600, 300);
  quoteboard::SetCtrlSize(grid_, 600, 300);
  grid_->SetPlate(&plate_, false);
  grid_->SetSelectedRow(0);
  Pixel(0, 0);
  EXPECT_FALSE(grid_->loginPromptShown());  // the rights cover it
  link_.SetOutsideQuoteRights("SHFE|F|CU");
  Pixel(0, 0);
  EXPECT_TRUE(grid_->loginPromptShown());
  const quoteboard::GridColours colours = quoteboard::CurrentGridColours();
  // The box is centred below the header: its title band 220 wide.
  const int left = (600 - 220) / 2, top = 28 + (300 - 28 - 130) / 2;
  EXPECT_EQ(Pixel(left + 150, top + 2), colours.promptTitleBack);
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-grid-login.png");
  PushCells(grid_->pageKey(), {MakeCell(0, 4, 1, 61250)});
  Pixel(0, 0);
  EXPECT_FALSE(grid_->loginPromptShown());
}

TEST_F(GridPageTest, PushesFromTheFakesThreadWhileTheUiThreadWorks) {
  std::atomic<bool> stop{false};
  std::vector<korvane::TGridCell> page(64 * 64, MakeCell(0, 4, 1, 1.0));
  std::vector<std::string> keys;
  std::mutex keysLock;
  std::thread pusher([&] {
    std::vector<korvane::TSortRow> rows(100);
    while (!stop) {
      std::vector<std::string> snapshot;
      {
        std::lock_guard<std::mutex> guard(keysLock);
        snapshot = keys;
      }
      for (const std::string& key : snapshot) {
        link_.PushGridCells(key, page.data(), static_cast<std::uint32_t>(page.size()), true);
        link_.PushGridRows(key, rows.data(), static_cast<std::uint32_t>(rows.size()));
      }
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 20; ++round) {
    GridControl* grid = MakeGrid(236, &plate_);
    {
      std::lock_guard<std::mutex> guard(keysLock);
      keys.push_back(grid->pageKey());
    }
    for (int step = 0; step < 5; ++step) {
      grid->ScrollToRow(step);
      grid->RefreshRows(step % 2 == 0);
      quoteboard::SetCtrlSize(grid, 600, 200 + step * 20);
      grid->RebuildPage();
      grid->CopyIncomingCells();
      (void)grid->CellText(0, 0);
      grid->RebindPlate();
    }
    delete grid;
  }
  stop = true;
  pusher.join();
  Pump();
  EXPECT_TRUE(link_.Registered(korvane::kSpiQuoteDataCenter).empty());
}

}  // namespace
}  // namespace boardtest
