// The spread quote view base and the combination quotes: the key file, the
// subscription limits, the remove command and the context menu, the quote
// page (its name, fields, contracts, pushes and scrolling), the cells, the
// "SynContract" clicks and the server's spread changes arriving on a reader
// thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CombQuote.h"
#include "DataView.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "QuoteView.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using tradeviews::TCombQuote;
using tradeviews::TQuoteView;

// Runs combination views on a main form between a fake link, which records the requests made of
// it, and the message bus, whose command texts a global list collects. Keys travel from the key
// file into the view's list and on to the page's contracts and subscriptions; cells come back
// through the link and are read from the grid. A view loads its keys when it is built, so a test
// writes the key file before creating the view. After a push, Pump() has to run before results are
// checked.
constexpr const char* kCombSpread = "DCE|S|A|2305|2309";
constexpr const char* kCombCopper = "SHFE|F|CU|2309";
const char* const kCombKeyFile = "TradeViews.SelfSpread.pri";

// Global because the bus takes a plain function as its receiver; SetUp empties it so that no test
// sees another's texts.
std::vector<std::string> g_combCommands;  // "SynContract" texts heard on the bus

// Other senders and commands are dropped here, so a test can count the list's entries directly.
// Each text is copied into a string and does not depend on the caller's buffer.
void HearCombCommand(void*, void*, const char* sender, const char* command, const char* text) {
  if (std::strcmp(sender, "CombQuote") == 0 && std::strcmp(command, "SynContract") == 0) g_combCommands.push_back(text);
}

class CombQuoteTest : public TradeViewsTest {
 protected:
  // Start() runs inside this method, so a derived fixture must set options such as withAutoOrder_
  // before calling it. The contract and the spread are given to the link first, because keys
  // unknown to the link are dropped when a key file is loaded.
  void SetUp() override {
    TradeViewsTest::SetUp();
    g_combCommands.clear();
    link_.SetCommodityTerms("SHFE|F|CU", 1, 10, 1, 5);
    link_.AddContract(kCombCopper);
    link_.AddCommodity("DCE|S|A", "A spread", 1);
    link_.AddSpreadDef(kCombSpread);
    link_.AddSpreadConfig(SpreadConfig(kCombSpread, "豆一价差"));
    Start();
    shell_.bus.SetReceiver(&listener_, 0, &HearCombCommand);
  }
  void TearDown() override {
    // The data view and the form both hold the view's pointer, so it leaves both before it is
    // deleted, and all this comes before the base fixture is taken down. A test that deletes the
    // view itself must set view_ to null, or it would be freed twice here.
    if (view_ != nullptr) {
      tradeviews::GetDataView().RemoveView(view_);
      mainForm_->DelInline(view_);
      delete view_;
    }
    TradeViewsTest::TearDown();
  }
  static korvane::TSpreadConfig SpreadConfig(const std::string& key, const std::string& name) {
    korvane::TSpreadConfig c{};
    // The structure is zeroed and at most size - 1 bytes are copied, so both texts stay terminated
    // even when the source is too long.
    std::strncpy(c.SpreadKey, key.c_str(), sizeof c.SpreadKey - 1);
    std::strncpy(c.SpreadName, name.c_str(), sizeof c.SpreadName - 1);
    c.LegCount = 2;
    c.ByteValue = 1;
    return c;
  }
  // A shown combination view on the main form, registered with the data view.
  TCombQuote& Make(float height = 300) {
    // view_ is overwritten without freeing an earlier view, so a test that calls Make() again must
    // first remove and delete the previous one.
    view_ = new TCombQuote(0);
    mainForm_->AddInline(view_);
    view_->SetPos(0, 0);
    view_->SetSize(700, height);
    tradeviews::GetDataView().AddView(view_);
    mainForm_->Show();
    Pump();
    return *view_;
  }
  // Returns copies in the order the calls were made; tests use ClearPageCalls() beforehand when
  // only later requests count.
  std::vector<fakes::FakeClientLink::PageCall> Calls(const std::string& op) const {
    std::vector<fakes::FakeClientLink::PageCall> out;
    for (const auto& call : link_.PageCalls())
      if (call.op == op) out.push_back(call);
    return out;
  }
  // A page of cells: (page row, field position) -> value and move mark.
  struct CellSpec {
    int row, field;
    double value;
    char mark = '2';
    bool integer = false;
  };
  // A cell takes 16 bytes and a page row 64 cells, or 1024 bytes, so row 1, field 2 starts at byte
  // 1056. Cells not named stay zero and count as having no value. The default is 64 * 64 = 4096
  // cells; a caller may ask for more to exceed a page.
  static std::vector<std::uint8_t> Page(const std::vector<CellSpec>& specs, std::size_t cells = 64 * 64) {
    std::vector<std::uint8_t> page(cells * 16, 0);
    for (const CellSpec& s : specs) {
      std::uint8_t* cell = page.data() + std::size_t(s.row) * 1024 + std::size_t(s.field) * 16;
      cell[korvane::kGridCellValueKind] = 1;
      if (s.integer) {
        // Quantities travel as 64-bit integers in the same 8 bytes that otherwise hold a double,
        // so the value must be converted before its bytes are copied.
        const std::int64_t v = std::int64_t(s.value);
        std::memcpy(cell + korvane::kGridCellValue, &v, 8);
      } else {
        std::memcpy(cell + korvane::kGridCellValue, &s.value, 8);
      }
      cell[korvane::kGridCellDirection] = std::uint8_t(s.mark);
    }
    return page;
  }
  // An empty key means the view's own page; another key imitates cells meant for someone else. The
  // grid is redrawn and the messages are pumped, so callers can read the cell texts straight away.
  void Push(TCombQuote& view, const std::vector<std::uint8_t>& page, const std::string& key = "") {
    link_.PushGridCells(key.empty() ? view.PageKey() : key, page.data(), std::uint32_t(page.size() / 16), true);
    view.Grid()->Redraw();
    Pump();
  }
  // Tests name columns by id, but the grid addresses them by position, which depends on the
  // layout.
  int Column(TCombQuote& view, int id) const { return view.ColumnPosition(id); }

  // Owned by the fixture; null means that there is nothing for TearDown to free.
  TCombQuote* view_ = nullptr;
  // Only its address matters: it identifies the receiver on the bus.
  int listener_ = 0;
};

TEST_F(CombQuoteTest, TheKeyFileKeepsTheKeysClientLinkKnows) {
  struct Case {
    const char* file;
    std::vector<std::string> keys;
  };
  // Besides the cases noted beside them, the second shows that "\r\n" endings leave no carriage
  // return in a key, and the last that blank lines are skipped.
  const Case cases[] = {
      {"#SHFE|F|CU|2309\nX\nSHFE|F|XX|2309\n", {}},  // a comment, a short line, an unknown key
      {"SHFE|F|CU|2309\r\nDCE|S|A|2305|2309\r\n", {kCombCopper, kCombSpread}},
      {"SHFE|F|CU|2309\nSHFE|F|CU|2309", {kCombCopper, kCombCopper}},  // repeats stay; the last line has no end
      {"\n\r\nSHFE|F|CU|2309\n", {kCombCopper}},
  };
  for (const Case& c : cases) {
    WriteFile(kCombKeyFile, c.file);
    TQuoteView view(0);
    EXPECT_EQ(view.Keys(), c.keys) << c.file;
  }
  // No file: the list stays as it was.
  std::remove(ConfigFile(kCombKeyFile).c_str());
  // With the file gone, construction leaves the list empty and an explicit load reports false.
  TQuoteView view(0);
  EXPECT_TRUE(view.Keys().empty());
  EXPECT_FALSE(view.LoadKeys());
}

TEST_F(CombQuoteTest, TheBaseSubscribesAtMost64KeysTheCombinationsAll) {
  std::set<std::string> keys;
  // The 70 keys run from 2300 to 2369 and the set keeps them sorted, so the base view's limit of
  // 64 passes 2300 to 2363 and leaves out the last six.
  for (int i = 0; i < 70; ++i) keys.insert("SHFE|F|CU|" + std::to_string(2300 + i));
  TQuoteView base(0);
  link_.ClearPageCalls();
  base.Subscribe(keys);
  // An empty set must not produce a request at all, which the empty "Unsubscribe" list below
  // confirms.
  base.Unsubscribe({});
  auto sent = Calls("Subscribe");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items, std::vector<std::string>(keys.begin(), std::next(keys.begin(), 64)));
  EXPECT_TRUE(Calls("Unsubscribe").empty());
  TCombQuote& view = Make();
  // Cleared after Make(), because showing the view can already send requests that would spoil the
  // count.
  link_.ClearPageCalls();
  view.Subscribe(keys);
  sent = Calls("Subscribe");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items.size(), 70u);
}

TEST_F(CombQuoteTest, RemovingAskBeforeAUserSpreadGoesAndNeverForAContract) {
  // Giving the spread a name is what makes the removal ask; copper is a contract and goes without
  // a question.
  link_.SetSpreadName(kCombSpread, "A-B", 1);  // a named definition: the user's spread
  struct Case {
    const char* key;
    int answer;
    bool removed, asked, deletedOnServer;
  };
  const Case cases[] = {
      {kCombCopper, 0, true, false, false},
      {kCombSpread, 4, false, true, false},  // the question closed
      {kCombSpread, 0, true, true, false},   // the list entry only
      {kCombSpread, 1, true, true, true},    // the server's definition too
  };
  for (const Case& c : cases) {
    // Written anew for each case, since a successful removal also rewrites the file without the
    // key.
    WriteFile(kCombKeyFile, std::string(kCombCopper) + "\n" + kCombSpread + "\n");
    TCombQuote& view = Make();
    const std::size_t boxes = panels_.BoxTexts().size();
    link_.ClearPageCalls();
    if (c.asked) panels_.ScriptBoxAnswer(c.answer);
    // Grid rows count from 1, so copper, the first key in the file, is row 1 and the spread row 2.
    view.Grid()->SelectRow(std::string(c.key) == kCombCopper ? 1 : 2);
    view.RunCommand(44);
    EXPECT_EQ(panels_.BoxTexts().size() > boxes, c.asked) << c.key << " " << c.answer;
    const bool listed = std::find(view.Keys().begin(), view.Keys().end(), c.key) != view.Keys().end();
    EXPECT_EQ(listed, !c.removed) << c.key << " " << c.answer;
    EXPECT_EQ(ReadFile(kCombKeyFile).find(c.key) == std::string::npos, c.removed) << c.key;
    EXPECT_EQ(Calls("SpreadConfigDel").size(), c.deletedOnServer ? 1u : 0u) << c.answer;
    // Each case needs a fresh view built from the fresh file, so this one is taken down
    // completely; clearing view_ keeps TearDown from freeing it again.
    tradeviews::GetDataView().RemoveView(view_);
    mainForm_->DelInline(view_);
    delete view_;
    view_ = nullptr;
  }
}

TEST_F(CombQuoteTest, TheMenuGreysRowCommandsOffTheRows) {
  WriteFile(kCombKeyFile, std::string(kCombCopper) + "\n");
  TCombQuote& view = Make();
  VCMenu* menu = view.Menu();
  ASSERT_NE(menu, nullptr);
  // The menu looks items up by index, so the command id is translated first.
  auto enabled = [menu](unsigned id) { return menu->GetEnabled(menu->GetMenuInd(id)) != 0; };
  view.Grid()->Selection.clear();
  // Notification 3 opens the context menu. Row 0 is not a row of the list, and with the selection
  // cleared the commands 42 and 44 have nothing to act on.
  view.OnNotify(3, tradeviews::GridPair(0, 1), 10, 10);
  EXPECT_FALSE(enabled(42));
  EXPECT_FALSE(enabled(44));
  EXPECT_TRUE(enabled(41));
  EXPECT_TRUE(enabled(43));  // choosing contracts needs no row
  menu->Hide();
  view.Grid()->SelectRow(1);
  view.OnNotify(3, tradeviews::GridPair(1, 1), 10, 40);
  EXPECT_TRUE(enabled(42));
  EXPECT_TRUE(enabled(44));
  menu->Hide();
  // Without AutoOrder a new spread only logs.
  view.RunCommand(41);
  view.RunCommand(42);
}

// With AutoOrder loaded, command 41 opens its spread window for a new
// spread and 42 for the selected row's spread, by its key; 42 on a row that
// is no spread, or without a row, opens nothing.
class CombQuoteAutoOrderTest : public CombQuoteTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which calls Start().
    withAutoOrder_ = true;
    CombQuoteTest::SetUp();
  }
};

TEST_F(CombQuoteAutoOrderTest, TheSpreadCommandsOpenAutoOrdersSpreadWindow) {
  WriteFile(kCombKeyFile, std::string(kCombCopper) + "\n" + kCombSpread + "\n");
  TCombQuote& view = Make();
  struct Case {
    int selected;  // 0: none
    unsigned command;
    std::vector<std::string> calls;
  };
  // A new spread ignores the selection, so command 41 gives the same call with row 2 selected as
  // with none. Command 42 appends the key of the selected spread.
  const Case cases[] = {
      {0, 41, {"ShowSpreadConfigWin 1"}},
      {2, 41, {"ShowSpreadConfigWin 1"}},
      {2, 42, {std::string("ShowSpreadConfigWin 1 ") + kCombSpread}},
      {1, 42, {}},  // copper is no spread
      {0, 42, {}},
  };
  for (const Case& c : cases) {
    // Both the selection and the current row are reset, or the row of the previous case would
    // still count as chosen.
    view.Grid()->Selection.clear();
    view.Grid()->CurrentRow = 0;
    if (c.selected != 0) view.Grid()->SelectRow(c.selected);
    const std::size_t before = autoOrder_.Calls().size();
    view.RunCommand(c.command);
    const std::vector<std::string> all = autoOrder_.Calls();
    // The fake keeps the calls of all cases, so only those added after "before" are compared.
    EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(before), all.end()), c.calls)
        << c.command << " on row " << c.selected;
  }
}

TEST_F(CombQuoteTest, ThePageIsNamedByTheViewAndCarriesTheQuoteFields) {
  WriteFile(kCombKeyFile, std::string(kCombSpread) + "\n" + kCombCopper + "\n");
  TCombQuote& view = Make();
  const std::string name = view.TableName();
  // rfind with position 0 finds a match only at the start, so this checks the prefix "tv".
  EXPECT_EQ(name.rfind("tv", 0), 0u);
  EXPECT_EQ(std::string(view.PageKey()), name);
  const auto created = Calls("CreatePage");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].key, name);
  const auto fields = Calls("SetPageFields");
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.back().fields, (std::vector<std::uint8_t>{4, 17, 18, 19, 20}));
  // The resize brought the list back through the data view: both rows on
  // the page and subscribed.
  const auto contracts = Calls("SetPageContracts");
  ASSERT_FALSE(contracts.empty());
  // The page takes the contracts in the order of the file, and each tag is the row's index in that
  // order.
  EXPECT_EQ(contracts.back().items, (std::vector<std::string>{kCombSpread, kCombCopper}));
  EXPECT_EQ(contracts.back().tags, (std::vector<std::uint32_t>{0, 1}));
  const auto subscribed = Calls("Subscribe");
  ASSERT_EQ(subscribed.size(), 1u);
  // Compared as sets, because the order inside a subscription does not matter to this test.
  EXPECT_EQ(std::set<std::string>(subscribed[0].items.begin(), subscribed[0].items.end()),
            (std::set<std::string>{kCombSpread, kCombCopper}));
  // Deleting the view must free its page exactly once, under the name it was created with, and
  // withdraw its sinks from the link.
  tradeviews::GetDataView().RemoveView(view_);
  mainForm_->DelInline(view_);
  delete view_;
  view_ = nullptr;
  const auto freed = Calls("FreePage");
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].key, name);
  EXPECT_TRUE(link_.Registered(korvane::kSpiQuoteDataCenter).empty());
  EXPECT_TRUE(link_.Registered(korvane::kSpiConfig).size() == 1u);  // the plug-in's own sink only
}

TEST_F(CombQuoteTest, PushedCellsFillTheRowsOfTheirPageOnly) {
  WriteFile(kCombKeyFile, std::string(kCombSpread) + "\n" + kCombCopper + "\n");
  TCombQuote& view = Make();
  const int last = Column(view, 2), bidQty = Column(view, 4);
  EXPECT_EQ(view.CellText(1, Column(view, 0)), L"豆一价差");
  EXPECT_EQ(view.CellText(1, last), L"--");
  // Page rows count from 0 and grid rows from 1: page row 0 fills grid row 1, the spread, and page
  // row 1 fills copper in grid row 2. Field position 0 lands in column id 2 and position 2 in
  // column id 4.
  Push(view, Page({{0, 0, 12.5, '0'}, {0, 2, 30, '2', true}, {1, 0, 68010, '1'}}));
  EXPECT_EQ(view.CellText(1, last), L"12.5");
  EXPECT_EQ(view.CellText(1, bidQty), L"30");
  EXPECT_EQ(view.CellText(2, last), L"68010.0");
  // The move mark colours the price: '0' rise, '1' fall.
  const D3DCOLORVALUE rise = tradeviews::ThemeColour(4, false), fall = tradeviews::ThemeColour(5, false);
  EXPECT_EQ(view.DrawnCell(1, last).textColour.r, rise.r);
  EXPECT_EQ(view.DrawnCell(1, last).textColour.g, rise.g);
  EXPECT_EQ(view.DrawnCell(2, last).textColour.r, fall.r);
  EXPECT_EQ(view.DrawnCell(2, last).textColour.g, fall.g);
  // The picture is saved only when the environment variable is set and plays no part in the
  // result.
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-combination-quotes.png");
  // Another page's cells are not this view's.
  Push(view, Page({{0, 0, 99.5}}), "tvother");
  EXPECT_EQ(view.CellText(1, last), L"12.5");
  // More than a page of cells empties it.
  Push(view, Page({{0, 0, 99.5}}, 4097));
  EXPECT_EQ(view.CellText(1, last), L"--");
}

TEST_F(CombQuoteTest, AnUnknownCombinationShowsEmptyCellsNotDashes) {
  TCombQuote& view = Make();
  view.SetKeys({"DCE|S|ZZ|2305|2309"}, 1);
  // The pushed page does hold values for this row, so the empty texts come from the unknown key
  // and not from missing data.
  Push(view, Page({{0, 0, 12.5}, {0, 2, 30, '2', true}}));
  for (int id = 0; id < TCombQuote::kColumns; ++id) EXPECT_EQ(view.CellText(1, Column(view, id)), L"") << id;
  // A plain contract is shown as a two-legged "A-B".
  view.SetKeys({kCombCopper}, 1);
  // The row now has a known key, so its price column without a value shows dashes again instead of
  // an empty text.
  EXPECT_EQ(view.CellText(1, Column(view, 0)), L"A-B");
  EXPECT_EQ(view.CellText(1, Column(view, 6)), L"--");
}

TEST_F(CombQuoteTest, ScrollingOneRowMovesTheSubscriptionByThatRow) {
  std::string file;
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) {
    keys.push_back("SHFE|F|CU|" + std::to_string(2400 + i));
    // Every key must be known to the link, or loading the file would drop it and the list would
    // have fewer than 40 rows.
    link_.AddContract(keys.back());
    file += keys.back() + "\n";
  }
  WriteFile(kCombKeyFile, file);
  TCombQuote& view = Make(300);
  const int n = view.GetVisibleRowCount();
  ASSERT_GT(n, 2);
  // There must be rows beyond the visible ones, because keys[n] is expected to scroll in below.
  ASSERT_LT(n, 40);
  ASSERT_EQ(view.Subscribed().size(), std::size_t(n));
  link_.ClearPageCalls();
  // The grid is moved first and the view is told afterwards with notification 8, as it works out
  // the new range from the grid's top row. Rows 0 to n - 1 become 1 to n: with n = 10, contract
  // 2400 leaves and 2410 arrives.
  view.Grid()->ScrollRow = 1;
  ASSERT_EQ(view.GetTopRow(), 1);
  view.OnNotify(8, 1, 0, 0);
  std::vector<std::string> moves;
  for (const auto& call : link_.PageCalls())
    if (call.op == "Subscribe" || call.op == "Unsubscribe")
      moves.push_back(call.op + " " + (call.items.size() == 1 ? call.items[0] : "?"));
  // A request with more than one key is recorded as "?", so subscribing the whole range again
  // would fail here, as would the wrong order.
  EXPECT_EQ(moves, (std::vector<std::string>{"Unsubscribe " + keys[0], "Subscribe " + keys[std::size_t(n)]}));
  const auto page = Calls("SetPageContracts");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].items.front(), keys[1]);
}

TEST_F(CombQuoteTest, AClickNamesTheCombinationSideAndPrice) {
  link_.AddSpreadDef("DCE|S|A|2309|2401");
  link_.AddSpreadConfig(SpreadConfig("DCE|S|A|2309|2401", "A-B"));
  WriteFile(kCombKeyFile, std::string(kCombSpread) + "\nDCE|S|A|2309|2401\n" + kCombCopper + "\n");
  TCombQuote& view = Make();
  // Only page row 0 gets values: 2.5 in position 1 is the price sent with direct=B, and 3.0 in
  // position 3 the one sent with direct=S.
  Push(view, Page({{0, 1, 2.5}, {0, 2, 7, '2', true}, {0, 3, 3.0}}));
  struct Case {
    int row, columnId;
    const char* text;  // none: nothing sent
  };
  // The clicked column decides the side: ids 3 and 4 send B, while ids 6 and 0 send S. The price
  // comes from that side whichever of its columns was clicked.
  const Case cases[] = {
      {1, 4, "contractid=DCE|S|A|2305|2309;direct=B;price=2.5;"},
      {1, 3, "contractid=DCE|S|A|2305|2309;direct=B;price=2.5;"},
      {1, 6, "contractid=DCE|S|A|2305|2309;direct=S;price=3.0;"},
      {1, 0, "contractid=DCE|S|A|2305|2309;direct=S;price=3.0;"},
      {2, 4, "contractid=DCE|S|A|2309|2401;direct=B;price=;"},  // no value on its row
      {3, 4, nullptr},  // a futures contract is no combination to trade here
      {4, 4, nullptr},  // below the list
  };
  for (const Case& c : cases) {
    g_combCommands.clear();
    view.OnNotify(2, tradeviews::GridPair(c.row, Column(view, c.columnId)), 0, 0);
    if (c.text == nullptr) {
      EXPECT_TRUE(g_combCommands.empty()) << c.row;
      continue;
    }
    ASSERT_EQ(g_combCommands.size(), 1u) << c.row << " " << c.columnId;
    EXPECT_EQ(g_combCommands[0], c.text);
    // The click also has to select its row, besides sending the text.
    EXPECT_TRUE(view.Grid()->IsSelected(c.row));
  }
}

TEST_F(CombQuoteTest, ServerSpreadChangesReachTheListOnTheUiThread) {
  WriteFile(kCombKeyFile, std::string("# mine\n") + kCombCopper + "\n");
  TCombQuote& view = Make();
  const korvane::TSpreadConfig added = SpreadConfig("DCE|S|M|2309|2401", "M");
  // A deletion carries just the key in a 101-byte buffer, whereas an addition carries the whole
  // TSpreadConfig.
  char other[101] = "DCE|S|Y|2309|2401";
  // Not listed: a deletion changes nothing, the file keeps its comment.
  link_.PushSpreadConfig(other, 'd', 0);
  // The push arrives on a reader thread and the list changes on the UI thread, so nothing can be
  // checked until the messages are pumped.
  Pump();
  EXPECT_NE(ReadFile(kCombKeyFile).find("# mine"), std::string::npos);
  // Added twice with flag 1: listed once; with another flag not at all.
  link_.PushSpreadConfig(&added, 'a', 0);
  Pump();
  EXPECT_EQ(view.Keys(), (std::vector<std::string>{kCombCopper}));
  link_.PushSpreadConfig(&added, 'a', 1);
  link_.PushSpreadConfig(&added, 'a', 1);
  Pump();
  EXPECT_EQ(view.Keys(), (std::vector<std::string>{kCombCopper, "DCE|S|M|2309|2401"}));
  // Adding a key writes the file again from the list alone, which is why the "# mine" line, still
  // there after the ignored deletion, is now gone.
  EXPECT_EQ(ReadFile(kCombKeyFile), std::string(kCombCopper) + "\nDCE|S|M|2309|2401\n");
  char deleted[101] = "DCE|S|M|2309|2401";
  link_.PushSpreadConfig(deleted, 'd', 0);
  Pump();
  EXPECT_EQ(view.Keys(), (std::vector<std::string>{kCombCopper}));
}

TEST_F(CombQuoteTest, TheFactoryMakesTheCombinationViewWithItsSinks) {
  tradeviews::TDisplayFactory factory;
  korvane::ITradeView* handle = factory.CreateView(korvane::kViewComboQuotes, 0, nullptr, 0);
  // The factory returns the interface pointer; the cast confirms the concrete class and gives
  // access to its own methods.
  auto* view = dynamic_cast<TCombQuote*>(handle);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ColumnCount(), 7);
  EXPECT_EQ(view->Section(), L"TCombQuote");
  EXPECT_EQ(link_.Registered(korvane::kSpiQuoteDataCenter).size(), 1u);
  // DestroyView does not free the object, so the test deletes it afterwards. This view was never
  // stored in view_, and TearDown leaves it alone.
  factory.DestroyView(korvane::kViewComboQuotes, handle);
  delete view;
  EXPECT_TRUE(link_.Registered(korvane::kSpiQuoteDataCenter).empty());
}

}  // namespace
}  // namespace tvtest
