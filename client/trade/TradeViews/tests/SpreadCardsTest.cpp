// The spread tab's order cards (working, with fills, finished) on 1,042-byte
// rows: the cards only follow leg-line counts that fit the table, the
// filter boxes, the menu's states, the buttons (cancel asks first for a
// held order, follow and repair hand the row over MainShell's board), the
// bar's layout in English and the finished view's widths.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "Globals.h"
#include "PendView.h"
#include "ShapedGrid.h"
#include "SmallCtrls.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using korvane::TSpreadOrderData;
using tradeviews::GetDataView;
using tradeviews::TPendView;
using tradeviews::TSpdMatchView;
using tradeviews::TSpdScrapView;

struct CardSpec {
  std::int32_t id = 31;
  char state = '2';
  std::uint32_t qty = 2;
  std::int32_t filled = 0;
  bool twoConditions = false;
  std::uint32_t legTrigger = 1;
};

std::string CardRow(const CardSpec& s) {
  TSpreadOrderData row{};
  std::strcpy(row.Order.SpreadNo, "SP a2305&a2309");
  std::strcpy(row.Order.LegContractNo[0], "DCE|F|A|2305");
  std::strcpy(row.Order.LegContractNo[1], "DCE|F|A|2309");
  row.Order.LegDirect[0] = 'B';
  row.Order.LegDirect[1] = 'S';
  std::strcpy(row.Order.LegUserNo[0], "L0001");
  std::strcpy(row.Order.LegUserNo[1], "L0002");
  row.Order.LegCount = 2;
  row.Order.LegPriceType[0] = s.legTrigger;
  row.Order.LegPriceType[1] = 3;
  row.Order.LegPriceOffset[0] = 7;
  row.Order.LegPriceOffset[1] = 8;
  row.Order.OrderQty = s.qty;
  row.Order.TriggerCondition = 'G';
  row.Order.TriggerPrice = 12;
  row.Order.SecondTrigger = s.twoConditions ? 1 : 0;
  row.Id = s.id;
  row.Byte967 = std::uint8_t(s.state);
  row.Value970 = s.filled;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// The 51-byte value entries of a list push.
struct PushedValues {
  explicit PushedValues(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      std::string entry(51, '\0');
      std::memcpy(entry.data(), t.data(), std::min<std::size_t>(t.size(), 50));
      entries.push_back(entry);
    }
    for (const std::string& e : entries) rows.Add(e.data());
  }
  std::vector<std::string> entries;
  FrameRows rows;
};

std::vector<std::string> g_cardCommands;  // "<command> <text>" heard on the bus

void HearCardCommand(void*, void*, const char* sender, const char* command, const char* text) {
  if (std::strcmp(sender, "TradeViews") == 0) g_cardCommands.push_back(std::string(command) + " " + text);
}

class SpreadCardsTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    g_cardCommands.clear();
    Start();
    shell_.bus.SetReceiver(&listener_, 0, &HearCardCommand);
  }
  void TearDown() override {
    shell_.bus.RemoveReceiver(&listener_);
    for (auto& view : views_) {
      GetDataView().RemoveView(view.get());
      mainForm_->DelInline(view.get());
    }
    views_.clear();
    TradeViewsTest::TearDown();
  }
  template <class View, class... Args>
  View* Make(Args... args) {
    auto view = std::make_unique<View>(args...);
    View* raw = view.get();
    mainForm_->AddInline(raw);
    raw->SetPos(0, 0);
    raw->SetSize(1000, 500);
    GetDataView().AddView(raw);
    views_.push_back(std::move(view));
    return raw;
  }
  void PushCounts(TPendView* view, const std::vector<std::string>& counts) {
    PushedValues values(counts);
    const std::string table = view->TableName();
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(table.c_str(), 0, &values.rows); });
    Pump();
  }
  void Load(TPendView* view, const std::vector<std::string>& rows, const std::vector<std::string>& counts) {
    PushCounts(view, counts);
    Deliver(view->TableName(), 0, rows, std::int32_t(rows.size()));
    Pump();
  }
  static std::wstring Text(TPendView* view, int row, int column) {
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({row, column});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  }
  static std::vector<std::wstring> Lines(TPendView* view, int row) {
    std::vector<std::wstring> out;
    const auto* cell = static_cast<const tradeviews::TGridShapedData*>(view->Grid()->FindCell({row, 1}));
    if (cell == nullptr || cell->kind != tradeviews::kCellShaped) return out;
    for (int i = 0; i < cell->lineCount; ++i) out.emplace_back(cell->lines[i].first);
    return out;
  }
  static std::uint16_t Glyph(TPendView* view, int row, int column) {
    const auto* cell = static_cast<const tradeviews::TGridIconData*>(view->Grid()->FindCell({row, column}));
    return cell != nullptr && cell->kind == tradeviews::kCellIcon ? cell->glyph : 0;
  }
  static void ClickButton(TPendView* view, int row, int column) { view->OnButton(row, column); }
  int listener_ = 0;
  std::vector<std::unique_ptr<TPendView>> views_;
};

// The cards scrolled down in the window shrink to one card while
// ClientLink's reader keeps pushing line counts: the grid's scroll notice
// (it asks the data view for the page) comes while the cards are rebuilt,
// and the reader holds the data view's lock while it hands the counts
// over. Neither waits for the other for good; a deadlock ends the run at
// the deadline.
TEST_F(SpreadCardsTest, ScrolledCardsShrinkWhileCountsArrive) {
  TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
  mainForm_->Show();
  Pump();
  std::vector<std::string> many, counts;
  for (int i = 0; i < 30; ++i) {
    CardSpec card;
    card.id = 100 + i;
    many.push_back(CardRow(card));
    counts.push_back("2");
  }
  Deadline deadline("the cards' rebuild while counts arrive", 60);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Load(view, many, counts);
    float gx = 0, gy = 0, gw = 0, gh = 0;
    view->Grid()->GetFormPos(gx, gy);
    view->Grid()->GetSize(gw, gh);
    for (int i = 0; i < 6; ++i) vorntest::MouseWheel(mainForm_, int(gx + gw / 2), int(gy + gh / 2), -3);
    Pump();
    ASSERT_GT(view->Grid()->ScrollRow, 0);
    // The reader pushes in bursts the test hands it: a burst runs while the
    // UI thread takes the server's answer and rebuilds the cards, and no
    // push notice of an earlier burst waits in the queue to ask again ahead
    // of that answer (its request would make the answer an old one).
    std::mutex gate;
    std::condition_variable turn;
    int burst = 0;
    bool stop = false;
    const std::string table = view->TableName();
    std::thread reader([&] {
      PushedValues one({"2"});
      std::unique_lock<std::mutex> guard(gate);
      for (;;) {
        turn.wait(guard, [&] { return stop || burst > 0; });
        if (stop) return;
        while (burst > 0) {
          guard.unlock();
          link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(table.c_str(), 0, &one.rows); });
          guard.lock();
          --burst;
        }
        turn.notify_all();
      }
    });
    // The server's answer from the scrolled top row: the table holds one
    // order now, no rows from there. The cards shrink and scroll back.
    for (int i = 0; i < 20 && view->Grid()->ScrollRow != 0; ++i) {
      {
        std::unique_lock<std::mutex> guard(gate);
        turn.wait(guard, [&] { return burst == 0; });
      }
      Pump();
      const std::int32_t top = view->GetTopRow();
      GetDataView().RequestTable(table.c_str(), false);
      Deliver(table, top, {}, 1);
      {
        std::lock_guard<std::mutex> guard(gate);
        burst = 50;
      }
      turn.notify_all();
      Pump();
    }
    {
      std::lock_guard<std::mutex> guard(gate);
      stop = true;
    }
    turn.notify_all();
    reader.join();
    Pump();
    // The view asks from the top now; that answer brings the card.
    GetDataView().RequestTable(table.c_str(), false);
    Deliver(table, 0, {many[7]}, 1);
    Pump();
    EXPECT_EQ(view->Grid()->RowCount, 1);
    EXPECT_EQ(view->Grid()->ScrollRow, 0);
    EXPECT_EQ(Text(view, 0, 0), L"107\n(#565)");
  }
}

TEST_F(SpreadCardsTest, CardsFollowOnlyLineCountsThatFitTheTable) {
  TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
  CardSpec first;
  CardSpec second;
  second.id = 32;
  second.legTrigger = 3;
  second.twoConditions = true;
  Load(view, {CardRow(first), CardRow(second)}, {"2", "2"});
  ASSERT_EQ(view->Grid()->RowCount, 2);
  EXPECT_EQ(Text(view, 0, 0), L"31\n(#565)");
  EXPECT_EQ(Text(view, 1, 0), L"32") << "a two-condition order shows its id alone";
  const std::vector<std::wstring> lines = Lines(view, 0);
  ASSERT_EQ(lines.size(), 3u) << "the order's line and one per leg";
  EXPECT_NE(lines[1].find(L"+7"), std::wstring::npos) << lines[1];
  EXPECT_EQ(lines[2].find(L"+"), std::wstring::npos) << "trigger type 3 has no \"+\": " << lines[2];
  EXPECT_EQ(view->Grid()->RowUnits.at(0), 3);
  EXPECT_EQ(Glyph(view, 0, 2), 0xE649);
  EXPECT_EQ(Glyph(view, 0, 3), 0xE65C);
  EXPECT_EQ(Glyph(view, 0, 4), 0xE6A0);

  // Counts of three rows over a table of two: the cards stay as they were.
  CardSpec changed;
  changed.id = 99;
  PushCounts(view, {"1", "1", "1"});
  Deliver(view->TableName(), 0, {CardRow(changed), CardRow(second)}, 2);
  Pump();
  EXPECT_EQ(Text(view, 0, 0), L"31\n(#565)");
  // A count from the server past what a card holds is held to 16 lines.
  PushCounts(view, {"4000000000", "1"});
  EXPECT_EQ(Text(view, 0, 0), L"99\n(#565)");
  EXPECT_EQ(view->Grid()->RowUnits.at(0), 17);
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
    PushCounts(view, {"2", "2"});
    mainForm_->Show();
    mainForm_->Redraw();
    Pump();
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-cards.png");
  }
}

TEST_F(SpreadCardsTest, TheBoxesAndTheModeGoOutAsTheFilter) {
  struct Case {
    int viewType;
    bool checked[3];
    std::string expected;  // value[0] of types 21, 22, 23 and 20
  };
  const Case cases[] = {{2, {true, true, true}, std::string("\1\1\1\1", 4)},
                        {4, {false, false, false}, std::string("\0\0\0\3", 4)},
                        {3, {true, false, true}, std::string("\1\0\1\2", 4)}};
  for (const Case& c : cases) {
    TPendView* view = c.viewType == 3 ? static_cast<TPendView*>(Make<TSpdMatchView>(nullptr))
                      : c.viewType == 4 ? static_cast<TPendView*>(Make<TSpdScrapView>(nullptr))
                                        : Make<TPendView>(true, 2, 5, nullptr);
    for (int i = 0; i < 3; ++i) view->Box(i)->SetChecked(c.checked[i] ? 1 : 0);
    link_.ClearTableCalls();
    view->SendStateFilter();
    const auto filters = WholeFiltersSent();
    ASSERT_EQ(filters.size(), 4u) << c.viewType;
    std::string got;
    const std::uint32_t types[4] = {21, 22, 23, 20};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(filters[i].first, types[i]) << c.viewType;
      got += filters[i].second[0];
    }
    EXPECT_EQ(got, c.expected) << c.viewType;
  }
}

TEST_F(SpreadCardsTest, TheMenuFollowsTheRowStateAndActsOnTheRow) {
  TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
  CardSpec waiting;
  CardSpec suspended;
  suspended.id = 32;
  suspended.state = 'D';
  Load(view, {CardRow(waiting), CardRow(suspended)}, {"2", "2"});
  VCMenu* menu = view->Menu();
  auto enabled = [&](unsigned id) { return menu->GetEnabled(menu->GetMenuInd(id)) != 0; };
  struct Case {
    int row;
    bool e49, e50, e51;
  };
  for (const Case& c : {Case{0, true, false, true}, Case{1, false, true, true}, Case{-1, false, false, false}}) {
    view->PrepareMenu(c.row);
    EXPECT_EQ(enabled(49), c.e49) << c.row;
    EXPECT_EQ(enabled(50), c.e50) << c.row;
    EXPECT_EQ(enabled(51), c.e51) << c.row;
  }
  view->Grid()->CurrentRow = 0;
  link_.ClearTableCalls();
  view->RunCommand(49);
  view->RunCommand(50);  // not a suspended order: nothing
  view->RunCommand(53);
  const std::vector<std::string> op = TableCallBytes("SpreadOrderOp6258");
  ASSERT_EQ(op.size(), 1u);
  EXPECT_STREQ(op[0].c_str(), "L0001");
  std::int32_t id = 0;
  std::memcpy(&id, op[0].data() + 21, 4);
  EXPECT_EQ(id, 31);
  EXPECT_TRUE(TableCallBytes("SpreadOrderOp625A").empty());
  const std::vector<std::string> action = TableCallBytes("SendTable4200");
  ASSERT_EQ(action.size(), 1u);
  EXPECT_EQ(std::string(action[0].c_str()), view->TableName());
  EXPECT_EQ(action[0][21], 4);
}

// The menu's row commands act on the order whose card the trader chose,
// kept by its id while cards come and go above it, and on nothing once it
// has left the table.
TEST_F(SpreadCardsTest, TheMenuActsOnTheChosenOrderWhileCardsComeAndGoAboveIt) {
  TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
  auto card = [](std::int32_t id) {
    CardSpec spec;
    spec.id = id;
    return CardRow(spec);
  };
  auto cancelled = [&]() {
    std::vector<std::uint32_t> ids;
    for (const std::string& bytes : TableCallBytes("CancelSpreadOrder")) {
      std::uint32_t id = 0;
      std::memcpy(&id, bytes.data(), 4);
      ids.push_back(id);
    }
    link_.ClearTableCalls();
    return ids;
  };
  Load(view, {card(31), card(32)}, {"2", "2"});
  link_.ClearTableCalls();
  view->RunCommand(51);
  EXPECT_TRUE(cancelled().empty()) << "nothing chosen yet";
  // The right click on 32's card, then a new order above it.
  view->Grid()->CurrentRow = 1;
  view->PrepareMenu(1);
  Load(view, {card(33), card(31), card(32)}, {"2", "2", "2"});
  EXPECT_EQ(view->Grid()->CurrentRow, 2);
  view->RunCommand(51);
  EXPECT_EQ(cancelled(), std::vector<std::uint32_t>{32});
  // A page whose cards cannot be built yet: the cards shown stay, and so
  // does the order they name.
  Load(view, {card(34), card(33), card(31), card(32)}, {"2", "2", "2"});
  view->RunCommand(51);
  EXPECT_EQ(cancelled(), std::vector<std::uint32_t>{32});
  // Gone from the whole table: nothing is chosen, nothing cancelled.
  Load(view, {card(33), card(31)}, {"2", "2"});
  EXPECT_EQ(view->Grid()->CurrentRow, -1);
  view->RunCommand(51);
  EXPECT_TRUE(cancelled().empty());
  // A click on a card chooses again.
  view->Grid()->CurrentRow = 0;
  view->RunCommand(51);
  EXPECT_EQ(cancelled(), std::vector<std::uint32_t>{33});
}

TEST_F(SpreadCardsTest, AHeldOrderIsCancelledOnlyAfterTheUserAgrees) {
  TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
  CardSpec held;
  held.state = 'H';
  CardSpec waiting;
  waiting.id = 32;
  Load(view, {CardRow(held), CardRow(waiting)}, {"2", "2"});
  link_.ClearTableCalls();
  panels_.ScriptBoxAnswer(1);  // declined
  ClickButton(view, 0, 2);
  EXPECT_TRUE(TableCallBytes("CancelSpreadOrder").empty());
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#642");
  panels_.ScriptBoxAnswer(0);
  ClickButton(view, 0, 2);
  ClickButton(view, 1, 2);  // not held: no question
  EXPECT_EQ(panels_.BoxTexts().size(), 2u);
  const std::vector<std::string> cancels = TableCallBytes("CancelSpreadOrder");
  ASSERT_EQ(cancels.size(), 2u);
  std::uint32_t ids[2] = {};
  for (int i = 0; i < 2; ++i) std::memcpy(&ids[i], cancels[std::size_t(i)].data(), 4);
  EXPECT_EQ(ids[0], 31u);
  EXPECT_EQ(ids[1], 32u);
}

TEST_F(SpreadCardsTest, FollowAndRepairHandTheRowOverTheBoard) {
  TSpdMatchView* view = Make<TSpdMatchView>(nullptr);
  CardSpec whole;
  whole.filled = 2;
  CardSpec partly;
  partly.id = 32;
  partly.filled = 1;
  CardSpec twoPartly = partly;
  twoPartly.id = 33;
  twoPartly.twoConditions = true;
  const std::vector<std::string> rows = {CardRow(whole), CardRow(partly), CardRow(twoPartly)};
  Load(view, rows, {"2", "2", "2"});
  EXPECT_EQ(Glyph(view, 0, 2), 0xE65C) << "filled: follow";
  EXPECT_EQ(Glyph(view, 1, 2), 0xE656) << "partly filled: repair";
  EXPECT_EQ(Glyph(view, 2, 2), 0xE65C) << "two conditions: follow";
  EXPECT_EQ(Glyph(view, 0, 3), 0xE6A0);
  ClickButton(view, 0, 2);
  ClickButton(view, 1, 2);
  ASSERT_EQ(g_cardCommands.size(), 2u);
  const std::string names[2] = {"Synchronize ", "RepairSpread "};
  for (int i = 0; i < 2; ++i) {
    const std::string& heard = g_cardCommands[std::size_t(i)];
    ASSERT_EQ(heard.rfind(names[i] + "datapointer=", 0), 0u) << heard;
    const long long id = std::atoll(heard.c_str() + names[i].size() + 12);
    EXPECT_GT(id, 0) << "a board id, never an address: " << heard;
    std::string copy(sizeof(TSpreadOrderData), '\0');
    ASSERT_EQ(shell_.board.Get(id, copy.data(), int(copy.size())), int(copy.size()));
    EXPECT_EQ(copy, rows[std::size_t(i)]);
  }
  // Without the spread tab's panel the detail button does nothing.
  ClickButton(view, 0, 3);
  EXPECT_EQ(g_cardCommands.size(), 2u);
}

TEST_F(SpreadCardsTest, TheBarAndTheColumnsAreLaidOutByLanguageAndWidth) {
  for (int language : {2052, 1033}) {
    tradeviews::GetDisplayGlobals().languageId = language;
    TPendView* view = Make<TPendView>(true, 2, 5, nullptr);
    float w = 0, h = 0, x = 0, y = 0;
    view->Box(1)->GetSize(w, h);
    view->Box(1)->GetPos(x, y);
    EXPECT_FLOAT_EQ(w, language == 1033 ? 115 : 90);
    EXPECT_FLOAT_EQ(x, 127);
    EXPECT_FLOAT_EQ(y, 500 - 26 + 1);
    ASSERT_NE(view->ActionField(), nullptr);
    view->ActionField()->GetSize(w, h);
    view->ActionField()->GetPos(x, y);
    EXPECT_FLOAT_EQ(w, language == 1033 ? 135 : 90);
    EXPECT_FLOAT_EQ(x, 1000 - w - 10);
  }
  tradeviews::GetDisplayGlobals().languageId = 2052;
  // The finished view: column 1 takes what is left beyond 220, never below 500.
  TSpdScrapView* scrap = Make<TSpdScrapView>(nullptr);
  for (const auto& [width, expected] : {std::pair{600, 500}, std::pair{900, 680}}) {
    scrap->SetSize(float(width), 400);
    EXPECT_EQ(scrap->Grid()->GetColumnWidth(1), expected) << width;
    EXPECT_EQ(scrap->Grid()->GetColumnWidth(0), 100);
    EXPECT_EQ(scrap->Grid()->GetColumnWidth(3), 43);
  }
}

// A row as the server sends it back: the order exactly as the client sent
// it (0x6250), the id and the states SharedServices added behind it.
std::string ServerRow(std::int32_t id, char orderState, char listState) {
  TSpreadOrderData row{};
  korvane::TSpreadOrder& order = row.Order;
  std::strcpy(order.SpreadNo, "SP a2305&a2309");
  order.Direct = 'B';
  order.LegDirect[0] = 'B';
  order.LegDirect[1] = 'S';
  std::strcpy(order.LegContractNo[0], "DCE|F|A|2305");
  std::strcpy(order.LegContractNo[1], "DCE|F|A|2309");
  order.LegCount = 2;
  order.LegPriceType[0] = order.LegPriceType[1] = 3;
  order.SpreadMode = 1;
  order.OrderQty = 1;
  order.TriggerCondition = 'G';
  order.TriggerPrice = 12;
  row.Id = id;
  row.Byte967 = std::uint8_t(orderState);
  row.Byte968 = std::uint8_t(listState);
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

// The working and the finished page on the rows the server sends: each card
// names the spread by its whole contract text and shows the order's state
// beside its id.
TEST_F(SpreadCardsTest, CardsShowTheSpreadsContractTextAndTheOrdersState) {
  struct Case {
    bool finished;
    char orderState;
    char listState;
    const wchar_t* idCell;
  };
  const std::wstring cancelled = tradeviews::GetDisplayLang().OrderStateText('9', 'N');
  ASSERT_FALSE(cancelled.empty());
  for (const Case& c : {Case{false, '2', 'A', L"41\n(#565)"}, Case{true, '9', 'E', nullptr}}) {
    TPendView* view = c.finished ? static_cast<TPendView*>(Make<TSpdScrapView>(nullptr))
                                 : Make<TPendView>(true, 2, 5, nullptr);
    Load(view, {ServerRow(41, c.orderState, c.listState)}, {"2"});
    ASSERT_EQ(view->Grid()->RowCount, 1) << c.finished;
    EXPECT_EQ(Text(view, 0, 0), c.idCell != nullptr ? std::wstring(c.idCell) : L"41\n(" + cancelled + L")");
    const std::vector<std::wstring> lines = Lines(view, 0);
    ASSERT_EQ(lines.size(), 3u) << c.finished;
    EXPECT_EQ(lines[0].rfind(L"SP a2305&a2309(", 0), 0u) << std::string(lines[0].begin(), lines[0].end());
    if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr) {
      mainForm_->Show();
      mainForm_->Redraw();
      Pump();
      vorntest::BackBuffer(mainForm_)->SavePng(c.finished ? "tradeviews-spread-finished.png"
                                                          : "tradeviews-spread-working.png");
    }
    GetDataView().RemoveView(view);
    mainForm_->DelInline(view);
    views_.pop_back();
  }
}

}  // namespace
}  // namespace tvtest
